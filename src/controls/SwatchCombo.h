#pragma once
// A drop-down list of colour swatches with empty texts, showing all of them: the colour choices of the
// dialogs and the chart window.
#include <QColor>

#include <span>

class QComboBox;
class QWidget;

// The list with the index selected (-1, or one outside the colours: none).
QComboBox* MakeSwatchCombo(QWidget* parent, const char* name, std::span<const QColor> colors, int selected);
