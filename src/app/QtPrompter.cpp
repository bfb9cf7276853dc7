/*
 * Puts the program's questions to the user in modal Qt dialogs and translates the terms both ways.
 * A message box takes its buttons and its answer codes from one table, so the two cannot drift
 * apart. Opening and saving share one routine, which sets up the dialog from the question and
 * writes the chosen name and filter back only when the user accepts; a cancelled question stays
 * unchanged.
 */
#include "app/QtPrompter.h"

#include "platform/TAskingCursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

QWidget* DialogParent()
{
    // An open modal dialog comes first, so that a new box stands above it and not behind it. With
    // no active window either, the result is null and the dialog has no parent.
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    return QApplication::activeWindow();
}

QMessageBox::Icon BoxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::Question: return QMessageBox::Question;
    case Prompter::Icon::Warning: return QMessageBox::Warning;
    case Prompter::Icon::Error: return QMessageBox::Critical;
    case Prompter::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct TButtonAnswer
{
    QMessageBox::StandardButton Button;
    int Answer;
};

// The order counts: MessageBox() makes the first entry the default button. The last return keeps
// the list from being empty for a value outside the enumeration, so front() is valid there.
std::vector<TButtonAnswer> ButtonAnswers(Prompter::Buttons buttons)
{
    switch (buttons) {
    case Prompter::Buttons::OK: return {{QMessageBox::Ok, IDOK}};
    case Prompter::Buttons::OKCancel: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case Prompter::Buttons::YesNo: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case Prompter::Buttons::YesNoCancel:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case Prompter::Buttons::RetryCancel: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    case Prompter::Buttons::AbortRetryIgnore:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    }
    return {{QMessageBox::Ok, IDOK}};
}

} // namespace

int QtPrompter::MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon)
{
    const std::vector<TButtonAnswer> answers = ButtonAnswers(buttons);
    QMessageBox::StandardButtons set;
    for (const TButtonAnswer& answer : answers)
        set |= answer.Button;
    QMessageBox box(BoxIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), set, DialogParent());
    box.setDefaultButton(answers.front().Button);
    TAskingCursor arrow;
    // exec() returns the value of the standard button pressed, which the table turns into the
    // caller's code.
    const int pressed = box.exec();
    for (const TButtonAnswer& answer : answers)
        if (pressed == answer.Button)
            return answer.Answer;
    // Closed with Escape or the close box: the box's cancelling answer.
    switch (buttons) {
    case Buttons::OK: return IDOK;
    case Buttons::YesNo: return IDNO;
    case Buttons::AbortRetryIgnore: return IDABORT;
    // The remaining sets, OKCancel, YesNoCancel and RetryCancel, each have a Cancel button.
    default: return IDCANCEL;
    }
}

QStringList QtPrompter::NameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Pieces go in pairs, and a last one without a partner is dropped: "Maps|*.m; *.n|All" has
    // three pieces, gives "Maps (*.m *.n)" and leaves out "All". simplified() removes the double
    // blank left by "; ".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
    }
    return filters;
}

bool QtPrompter::AskFileName(TFileQuestion& question, bool save)
{
    QFileDialog dialog(DialogParent(), QString::fromStdString(question.Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The descriptions already name their patterns; Qt's own copy of them would show them twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only an open question with MustExist insists on an existing file; a save must be able to
    // name a new one.
    dialog.setFileMode(save || !question.MustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !question.OverwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = NameFilters(question.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1. With two filters, 0 selects the first and 5 the second. The
        // check for an empty list is needed because clamp() requires a lower bound no greater than
        // the upper.
        const int index = std::clamp(question.FilterIndex, 1, static_cast<int>(filters.size())) - 1;
        dialog.selectNameFilter(filters[index]);
    }
    if (!question.DefaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(question.DefaultExtension));
    // The folder is set before the file name, so a FileName with a full path has the last word on
    // the folder shown.
    if (!question.InitialFolder.empty())
        dialog.setDirectory(QString::fromStdString(question.InitialFolder));
    if (!question.FileName.empty())
        dialog.selectFile(QString::fromStdString(question.FileName));
    TAskingCursor arrow;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    question.FileName = dialog.selectedFiles().front().toStdString();
    // indexOf() counts from 0 and gives -1 when nothing matches, which becomes 0 here and is
    // raised to 1 below. A question without filters therefore also comes back with 1.
    question.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (question.FilterIndex < 1)
        question.FilterIndex = 1;
    return true;
}

bool QtPrompter::OpenFileName(TFileQuestion& question)
{
    return AskFileName(question, false);
}

bool QtPrompter::SaveFileName(TFileQuestion& question)
{
    return AskFileName(question, true);
}
