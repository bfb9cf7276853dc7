#pragma once
// The font and colour questions of the annotation dialogs. The UI asks them with the system's font and
// colour dialogs; tests install answers of their own.
#include "mapobjects/TCanvas.h"

#include <QColor>

#include <functional>

class QWidget;

struct TStyleQuestions
{
    // Each starts from the value given and changes it only when answered with OK.
    std::function<bool(QWidget* parent, TFont& font)> Font;
    std::function<bool(QWidget* parent, QColor& color)> Color;
};

bool AskFont(QWidget* parent, TFont& font);
bool AskColor(QWidget* parent, QColor& color);
// Installs answers; an empty member puts back the system's dialog. Returns what was in use.
TStyleQuestions SetStyleQuestions(TStyleQuestions questions);
