/*
 * Puts an arrow over another override cursor on construction and takes it off again on
 * destruction.
 */
#include "platform/TAskingCursor.h"

#include <QCursor>
#include <QGuiApplication>

TAskingCursor::TAskingCursor()
{
    // Without a window system nobody sees a cursor.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (shown == nullptr || shown->shape() == Qt::ArrowCursor)
        return;
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    // Qt stacks override cursors, so the destructor may pop only what was pushed here.
    Pushed = true;
}

TAskingCursor::~TAskingCursor()
{
    if (Pushed)
        QGuiApplication::restoreOverrideCursor();
}
