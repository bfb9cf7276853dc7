/*
 * Asks for a font or a colour through an installed answer if there is one, else through Qt's
 * dialog; SetStyleQuestions swaps the answers held in one shared static.
 */
#include "dialogs/StyleQuestions.h"

#include <QColorDialog>
#include <QFontDialog>

namespace {
TStyleQuestions& Installed()
{
    static TStyleQuestions questions;
    return questions;
}
} // namespace

bool AskFont(QWidget* parent, TFont& font)
{
    if (Installed().Font)
        return Installed().Font(parent, font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font.ToQFont(), parent);
    if (!ok)
        return false;
    // The colour of the text is not the font dialog's: it stays.
    font.Name = chosen.family().toStdString();
    // pointSize() is -1 for a font sized in pixels; the old size then stays.
    font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : font.Size;
    font.Bold = chosen.bold();
    font.Italic = chosen.italic();
    font.Underline = chosen.underline();
    font.StrikeOut = chosen.strikeOut();
    return true;
}

bool AskColor(QWidget* parent, QColor& color)
{
    if (Installed().Color)
        return Installed().Color(parent, color);
    const QColor chosen = QColorDialog::getColor(color, parent);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

TStyleQuestions SetStyleQuestions(TStyleQuestions questions)
{
    // After the swap the parameter holds the former answers, so a caller can pass them back later
    // to restore them.
    std::swap(questions, Installed());
    return questions;
}
