#include "controls/ToolWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget>& MainToolWindowOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

// Held by the lent window (it goes with it) and watching the dialog: the dialog's own hide (it closes, or
// goes while shown) gives the window back before the dialog hides or frees its children with it.
class TDialogLoan : public QObject
{
public:
    TDialogLoan(QWidget& window, QWidget& dialog)
        : QObject(&window), Window(window), Dialog(&dialog), Former(window.parentWidget())
    {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Dialog && event->type() == QEvent::Hide && !event->spontaneous())
            GiveBack();
        return false;
    }

private:
    void GiveBack()
    {
        Dialog->removeEventFilter(this);
        if (Window.parentWidget() == Dialog) {
            QWidget* owner = Former != nullptr && Former->isVisible() ? Former.data() : nullptr;
            MakeToolWindow(Window, owner);
        }
        deleteLater();
    }

    QWidget& Window;
    QPointer<QWidget> Dialog;
    QPointer<QWidget> Former;
};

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

void LendToModalDialog(QWidget& window)
{
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || dialog == &window || window.isAncestorOf(dialog) || window.parentWidget() == dialog)
        return;
    new TDialogLoan(window, *dialog);
    MakeToolWindow(window, dialog);
}
