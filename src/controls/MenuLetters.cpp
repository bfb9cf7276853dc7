#include "controls/MenuLetters.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

constexpr const char* AnswersLetters = "AnswersMenuLetters";

struct TBarMenu
{
    QMenuBar* Bar = nullptr;
    QAction* Menu = nullptr; // null: the key is the bar's, but its menu is greyed and opens nothing
};

// The window's own menu bar, if it answers its letters.
QMenuBar* BarOf(const QWidget* window)
{
    if (window == nullptr)
        return nullptr;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (bar->window() == window && bar->property(AnswersLetters).toBool() && bar->isVisible() && bar->isEnabled())
            return bar;
    return nullptr;
}

// The window whose keys Qt keeps working over a tool window.
QWidget* OwnerOf(const QWidget* window)
{
    if (window == nullptr || window->windowType() != Qt::Tool || window->parentWidget() == nullptr)
        return nullptr;
    return window->parentWidget()->window();
}

// The menu of the bar that the key names: Alt and its letter, or F10 for the first one.
TBarMenu MenuOfKey(QMenuBar* bar, const QKeySequence& pressed)
{
    if (bar == nullptr)
        return {};
    const bool first = pressed == QKeySequence(Qt::Key_F10);
    for (QAction* action : bar->actions()) {
        if (action->menu() == nullptr || !action->isVisible())
            continue;
        if (first && action->isEnabled())
            return {bar, action};
        if (!first && QKeySequence::mnemonic(action->text()) == pressed)
            return {bar, action->isEnabled() ? action : nullptr};
    }
    return {};
}

// Whether an enabled command of the window, or of its owner, has F10 for its key.
bool CommandTakesF10(const QWidget* window)
{
    for (const QWidget* w : {window, static_cast<const QWidget*>(OwnerOf(window))}) {
        if (w == nullptr)
            continue;
        for (const QAction* action : w->findChildren<QAction*>())
            if (action->isEnabled() && action->shortcuts().contains(QKeySequence(Qt::Key_F10)))
                return true;
    }
    return false;
}

TBarMenu ClaimedMenu(const QKeyEvent& key)
{
    // An open menu handles its own keys.
    if (QApplication::activePopupWidget() != nullptr)
        return {};
    QWidget* active = QApplication::activeWindow();
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        if (CommandTakesF10(active))
            return {};
        return MenuOfKey(BarOf(active), QKeySequence(Qt::Key_F10));
    }
    const bool letter = (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) ||
        (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9);
    if (modifiers != Qt::AltModifier || !letter)
        return {};
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key.key())));
    for (const QWidget* window : {static_cast<const QWidget*>(active), static_cast<const QWidget*>(OwnerOf(active))})
        if (const TBarMenu found = MenuOfKey(BarOf(window), pressed); found.Bar != nullptr)
            return found;
    return {};
}

// Opens the menu as its letter does: the menu dropped down with its first item lit, as the Down key lights
// it (a submenu stays closed until asked for).
void OpenMenu(const TBarMenu& claimed)
{
    if (claimed.Menu == nullptr)
        return;
    claimed.Bar->setActiveAction(claimed.Menu);
    QMenu* menu = claimed.Menu->menu();
    if (menu->isVisible() && menu->activeAction() == nullptr) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &down);
    }
}

// Sees every key before Qt's shortcuts: the override question first, then the key itself.
class TMenuLetterFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const TBarMenu claimed = ClaimedMenu(*static_cast<QKeyEvent*>(event));
        if (claimed.Bar == nullptr)
            return false;
        // Claimed at the override question, the key comes as a key press, where the menu opens.
        event->accept();
        if (type == QEvent::KeyPress)
            OpenMenu(claimed);
        return true;
    }
};

} // namespace

void AnswerMenuLetters(QMenuBar& bar)
{
    bar.setProperty(AnswersLetters, true);
    static QPointer<TMenuLetterFilter> filter;
    if (filter.isNull() && qApp != nullptr) {
        filter = new TMenuLetterFilter(qApp);
        qApp->installEventFilter(filter);
    }
}
