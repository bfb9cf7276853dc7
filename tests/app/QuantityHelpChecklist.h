#pragma once
// The kind checklist's item for a sensor of one quantity (TScalarSensor): the help page its dialog opens
// (Help and F1 in the shared sensor dialog) names the quantity by its row's caption, so that a reader of
// the page finds the row the dialog shows. The page itself, and its link from the contents, are the
// checklist's other items (tests/app/TUiKindChecklistTest.cpp).
#include "app/TUiRegistry.h"
#include "dialogs/HelpPageChecks.h"
#include "mapobjects/TKindRegistry.h"
#include "sensors/TScalarQuantity.h"

#include <QFile>
#include <QString>
#include <QTextDocument>

#include <string>
#include <vector>

namespace vortisan::test {

// The text one of the program's help pages shows (its markup, links and file names left out), with its
// blanks run together; empty when it has no page of that keyword.
inline QString ShownHelpPageText(const std::string& page)
{
    QFile file(QStringLiteral(":/help/") + QString::fromStdString(page) + QStringLiteral(".html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument shown;
    shown.setHtml(QString::fromUtf8(file.readAll()));
    return shown.toPlainText().simplified();
}

// What the help lacks for the one quantity of the record's sensors: the quantity named in the text the
// page of the kind's dialog shows, by its row's caption as words of their own, without the colon, in any
// case ("Pressure:" is <b>Pressure</b>; "Press:" is not named by "Pressure").
inline std::vector<std::string> QuantityHelpLacks(const TKindRecord& record, const TScalarQuantity& quantity,
                                                  const TUiRegistry& ui = TUiRegistry::Instance())
{
    const TKindUiRecord* dialog = ui.FindKind(KindCode(record.Kind));
    if (dialog == nullptr || *dialog->HelpPage == '\0' || std::string(dialog->HelpPage) == TKindUiRecord::NoHelpPage)
        return {};
    std::string caption = quantity.RowCaption;
    while (!caption.empty() && (caption.back() == ':' || caption.back() == ' '))
        caption.pop_back();
    const std::string page = dialog->HelpPage;
    if (!caption.empty() &&
        NamesAsWholeWords(ShownHelpPageText(page), QString::fromStdString(caption).simplified(), Qt::CaseInsensitive))
        return {};
    return {"its quantity's row \"" + caption + "\" named on its help page " + page + " (src/app/help/" + page +
            ".html)"};
}

} // namespace vortisan::test
