#include "controls/ToolWindows.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget>& MainToolWindowOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

} // namespace

void SetToolWindowOwner(QWidget* mainWindow)
{
    MainToolWindowOwner() = mainWindow;
}

QWidget* ToolWindowOwner()
{
    return MainToolWindowOwner().data();
}

void MakeToolWindow(QWidget& window, QWidget* owner, Qt::WindowFlags extra)
{
    QWidget* parent = owner != nullptr ? owner : ToolWindowOwner();
    if (parent == &window)
        parent = nullptr;
    const Qt::WindowFlags flags = (Qt::Tool | extra) & ~Qt::WindowStaysOnTopHint;
    if (window.parentWidget() == parent && window.windowFlags() == flags)
        return;
    // A new parent hides the window and may move it: both are put back.
    const bool shown = window.isVisible();
    const QPoint place = window.pos();
    window.setParent(parent, flags);
    window.move(place);
    if (shown)
        window.show();
}
