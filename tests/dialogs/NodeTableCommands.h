#pragma once
// The node commands of a chain sensor's dialog, chosen as the user chooses them: the node table's popup
// opened on a node's row, then the command.
#include "app/UiTestApp.h"

#include <QAction>
#include <QApplication>
#include <QTableWidget>
#include <QTest>

namespace vortisan::test {

inline void ChooseNodeCommand(QWidget* form, const char* command, int node)
{
    auto* table = FindControl<QTableWidget>(form, "StringGrid");
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, table->visualItemRect(table->item(node, 1)).center());
    QTest::qWait(1);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    form->findChild<QAction*>(QString::fromLatin1(command))->trigger();
    QTest::qWait(1);
}

} // namespace vortisan::test
