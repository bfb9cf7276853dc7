/*
 * Shows the project's composed map picture and turns Qt input into Win32-style messages and calls
 * on the project. Buttons and moves go through SendMouse, keys through SendKey, while the wheel
 * and pointer entering or leaving call the project directly. Pointer work runs inside Guarded,
 * which turns an exception into an aborted simulation. The project pointer is only borrowed and
 * may be null, so it must be replaced before the project is freed.
 */
#include "app/TProjectView.h"

#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "project/TProject.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// Builds the key state that Win32 mouse messages carry: left button with Shift gives MK_LBUTTON |
// MK_SHIFT. A middle button or Alt leaves no bit.
intptr_t MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    intptr_t keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

} // namespace

TProjectView::TProjectView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectView"));
    // Without tracking Qt reports moves only while a button is held, and the project would miss
    // plain hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background first, so paintEvent has to cover every pixel of the
    // exposed region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Null is allowed: the view then keeps its old size and repaints as plain background.
void TProjectView::SetProject(TProject* project)
{
    Project = project;
    FitToMap();
    update();
}

void TProjectView::FitToMap()
{
    if (Project == nullptr)
        return;
    // A zoom of zero or below counts as 1. Sizes are cut, not rounded: a width of 333 at zoom 1.5
    // is 499.5 and becomes 499.
    const double zoom = Project->Zoom > 0.0f ? Project->Zoom : 1.0;
    resize(static_cast<int>(std::trunc(Project->MapWidth * zoom)),
           static_cast<int>(std::trunc(Project->MapHeight * zoom)));
}

void TProjectView::SetMapColor(uint32_t color)
{
    // Red sits in the lowest byte: 0x00D0FFFF gives red 0xFF, green 0xFF and blue 0xD0, the same
    // as the initial Background.
    Background = QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                        static_cast<int>((color >> 16) & 0xFF));
    update();
}

void TProjectView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QImage screen;
    QPoint origin;
    // A project being torn down is not asked to compose; the null image then leads to the plain
    // fill below.
    if (Project != nullptr && !Project->Destroying) {
        // The project composes the visible part of the control: the map stretched by the zoom with the
        // marks of its overlay.
        screen = Project->ComposeScreen();
        const QWidget* viewport = parentWidget();
        // Scrolling moves the view to a negative position: at (-120, -40) the first visible pixel
        // is (120, 40), and the composed image belongs there. A positive position is clamped to 0.
        if (viewport != nullptr)
            origin = QPoint(std::max(0, -pos().x()), std::max(0, -pos().y()));
    }
    if (screen.isNull()) {
        painter.fillRect(event->rect(), Background);
        return;
    }
    const QRect shown(origin, screen.size());
    for (const QRect& part : (QRegion(event->rect()) - shown))
        painter.fillRect(part, Background);
    painter.drawImage(origin, screen);
}

void TProjectView::SendMouse(unsigned msg, QMouseEvent* event)
{
    if (Project == nullptr)
        return;
    const QPoint point = event->position().toPoint();
    TMessage message;
    message.Msg = msg;
    // On a release Qt's buttons() already lacks the released button, so button() is added for all
    // messages and the branches below take it out again for the two releases. Letting go of the
    // left button while the right is held thus sends MK_RBUTTON alone.
    message.WParam = MouseKeys(event->buttons() | event->button(), event->modifiers());
    if (msg == WM_LBUTTONUP)
        message.WParam &= ~MK_LBUTTON;
    else if (msg == WM_RBUTTONUP)
        message.WParam &= ~MK_RBUTTON;
    message.LParam = MakeLParam(point.x(), point.y());
    Guarded([&] { Project->SendMessage(message); });
}

// The work runs before this returns, so callers may capture their locals by reference.
void TProjectView::Guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        CurrentShellView().AbortSimulation(UnexpectedPointerErrorText);
    }
}

void TProjectView::mousePressEvent(QMouseEvent* event)
{
    // Any button takes the focus, even one that is not passed on, and does so before the project
    // handles the press.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONDOWN, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(WM_RBUTTONDOWN, event);
}

void TProjectView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONUP, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(WM_RBUTTONUP, event);
}

// Qt sends this in place of the second press, so the project sees down, up, double click, up.
void TProjectView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONDBLCLK, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(WM_RBUTTONDBLCLK, event);
}

void TProjectView::mouseMoveEvent(QMouseEvent* event)
{
    SendMouse(WM_MOUSEMOVE, event);
}

void TProjectView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (Project != nullptr)
        Guarded([this] { Project->CMMouseEnter(); });
}

void TProjectView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (Project != nullptr)
        Guarded([this] { Project->CMMouseLeave(); });
}

void TProjectView::wheelEvent(QWheelEvent* event)
{
    // A purely horizontal turn is left to the parent; a vertical one is accepted below so that the
    // scroll box does not scroll as well.
    if (Project == nullptr || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    Guarded([&] { Project->MapMouseWheel(MouseKeys(event->buttons(), event->modifiers()), event->angleDelta().y()); });
    event->accept();
}

intptr_t TProjectView::VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9; // Qt reports Shift+Tab as its own key
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Delete: return 46;
    default: break;
    }
    // Qt's codes for digits and letters equal the Win32 virtual keys, so they pass unchanged;
    // Key_A is 0x41 with or without Shift.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    return 0;
}

void TProjectView::SendKey(unsigned msg, QKeyEvent* event)
{
    const intptr_t key = VirtualKey(event->key());
    if (Project == nullptr || key == 0) {
        event->ignore();
        return;
    }
    intptr_t modifiers = 0;
    // Tab and Backtab share virtual key 9, so this bit alone tells the project to step backwards.
    if ((event->modifiers() & Qt::ShiftModifier) || event->key() == Qt::Key_Backtab)
        modifiers |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        modifiers |= MK_CONTROL;
    Project->SendMessage(msg, key, modifiers);
}

void TProjectView::keyPressEvent(QKeyEvent* event)
{
    SendKey(WM_KEYDOWN, event);
}

void TProjectView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key repeats its press alone: the map hears the release once, when the key is let go, so that
    // a held Ctrl and arrow moves at each repeat and marks the move once.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    SendKey(WM_KEYUP, event);
}
