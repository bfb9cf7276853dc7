#pragma once
// The combo of the eleven key colours (the ten drawing colours and the Base Map colour): each item is
// a blank text with a swatch of its colour, the first chosen.
#include <QColor>

class QComboBox;
class QWidget;

QColor KeySwatchColor(int index);
QComboBox* MakeSwatchCombo(QWidget* parent, const char* name);
