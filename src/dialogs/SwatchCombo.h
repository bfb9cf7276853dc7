#pragma once
// The combo of the eleven key colours (the ten drawing colours and the Base Map colour): each item is
// a blank text with a swatch of its colour.
#include <QComboBox>
#include <QIcon>

QColor KeySwatchColor(int index);
QIcon KeySwatch(int index);
QComboBox* MakeSwatchCombo(QWidget* parent, const char* name);
