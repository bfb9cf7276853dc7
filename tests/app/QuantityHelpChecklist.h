#pragma once
// The kind checklist's item for a sensor of one quantity (TScalarSensor): the help page its dialog opens
// (Help and F1 in the shared sensor dialog) names the quantity by its row's caption, so that a reader of
// the page finds the row the dialog shows. The page itself, and its link from the contents, are the
// checklist's other items (tests/app/TUiKindChecklistTest.cpp).
#include "app/TUiRegistry.h"
#include "mapobjects/TKindRegistry.h"
#include "sensors/TScalarQuantity.h"

#include <QFile>
#include <QString>

#include <string>
#include <vector>

namespace vortisan::test {

// The text of one of the program's help pages; empty when it has none of that keyword.
inline QString HelpPageText(const std::string& page)
{
    QFile file(QStringLiteral(":/help/") + QString::fromStdString(page) + QStringLiteral(".html"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the help lacks for the one quantity of the record's sensors: the quantity named on the page of the
// kind's dialog by its row's caption, without the colon, in any case ("Pressure:" is <b>Pressure</b>).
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
        HelpPageText(page).contains(QString::fromStdString(caption).toHtmlEscaped(), Qt::CaseInsensitive))
        return {};
    return {"its quantity's row \"" + caption + "\" named on its help page " + page + " (src/app/help/" + page +
            ".html)"};
}

} // namespace vortisan::test
