/*
 * Computes frame rectangles that fit a work area and moves windows to them. The geometry functions
 * (FitFrameInto, PlaceDialog, PlaceBesideMap) touch no window; the functions that place a window
 * by a point end in the PlaceWindow that takes a rectangle, which turns the frame into the
 * inside's size by the expected margins. Where the system's frame is not there yet, that call
 * leaves a watcher on the window, which fits it again once real margins appear.
 */
#include "controls/WindowPlacement.h"

#include "platform/DesktopWorkArea.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

namespace {

bool FramedBySystem(const QWidget& window)
{
    return window.isWindow() && !window.windowFlags().testFlag(Qt::FramelessWindowHint) &&
        window.windowType() != Qt::Popup && window.windowType() != Qt::ToolTip &&
        window.windowType() != Qt::SplashScreen;
}

QMargins OwnFrameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    // right() and bottom() are the last pixels inside a rectangle, so that offset cancels in the
    // differences. All four margins are 0 until the window has a frame.
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

// Pulls the window within the work area once the window manager has framed it (its frame then differs
// from its inside), then goes.
class TFramedWatcher : public QObject
{
public:
    explicit TFramedWatcher(QWidget& window) : QObject(&window), Window(&window)
    {
        setObjectName(QString::fromLatin1(Name));
        window.installEventFilter(this);
    }
    static constexpr const char* Name = "FramedWatcher";
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != Window || (event->type() != QEvent::Move && event->type() != QEvent::Resize &&
                                  event->type() != QEvent::Show))
            return false;
        if (OwnFrameMargins(*Window).isNull())
            return false;
        const QRect frame = Window->frameGeometry();
        const QRect fitted = FitFrameInto(frame, WorkAreaAt(frame.center()));
        // Removed before placing, because PlaceWindow resizes and moves the window and would enter
        // this filter again. The deletion is deferred, as the watcher is still running its own
        // method.
        Window->removeEventFilter(this);
        deleteLater();
        if (fitted != frame)
            PlaceWindow(*Window, fitted);
        return false;
    }

private:
    QPointer<QWidget> Window;
};

} // namespace

QRect FitFrameInto(const QRect& frame, const QRect& area)
{
    // The size is cut first, so that the upper bounds below never fall under the lower ones, which
    // std::clamp requires. A frame 400 wide at left 1800 in an area 1920 wide from 0 goes to 1920
    // - 400 = 1520.
    const QSize size = frame.size().boundedTo(area.size());
    const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - size.width());
    const int top = std::clamp(frame.top(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(left, top), size};
}

QMargins ExpectedFrameMargins(const QWidget& window)
{
    if (!FramedBySystem(window))
        return {};
    if (const QMargins own = OwnFrameMargins(window); !own.isNull())
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || !FramedBySystem(*other))
            continue;
        if (const QMargins theirs = OwnFrameMargins(*other); !theirs.isNull())
            return theirs;
    }
    return {};
}

QSize ExpectedFrameSize(const QWidget& window)
{
    const QMargins margins = ExpectedFrameMargins(window);
    return window.size().grownBy(margins);
}

QRect WorkAreaAt(QPoint point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void PlaceWindow(QWidget& window, const QRect& frame)
{
    const QMargins margins = ExpectedFrameMargins(window);
    // The frame's centre chooses the screen, so a frame across two screens goes wholly to the one
    // that holds its centre.
    const QRect fitted = FitFrameInto(frame, WorkAreaAt(frame.center()));
    // At least 1 by 1, as margins larger than the fitted frame would give a negative size.
    const QSize inside = fitted.size().shrunkBy(margins).expandedTo(QSize(1, 1));
    window.resize(inside);
    // A window's position is its frame's. Once its native window exists (a window placed as it is being
    // shown) and before the window manager has framed it, Qt takes a move for the inside's corner, which
    // would put the frame a title bar higher at every reopening: the native window is told that the
    // corner is the frame's, and the window manager puts the frame there, whatever frame it draws.
    window.move(fitted.topLeft());
    if (window.isWindow() && window.testAttribute(Qt::WA_WState_Created) && window.windowHandle() != nullptr &&
        FramedBySystem(window) && OwnFrameMargins(window).isNull())
        window.windowHandle()->setFramePosition(fitted.topLeft());
    // The watcher is looked up by its object name, so placing a window twice before it is framed
    // leaves one watcher. Its own call comes after the framing and adds none.
    if (FramedBySystem(window) && OwnFrameMargins(window).isNull() &&
        window.findChild<QObject*>(QString::fromLatin1(TFramedWatcher::Name), Qt::FindDirectChildrenOnly) == nullptr)
        new TFramedWatcher(window);
}

void PlaceWindow(QWidget& window, QPoint frameTopLeft)
{
    PlaceWindow(window, QRect(frameTopLeft, ExpectedFrameSize(window)));
}

void CentreWindow(QWidget& window)
{
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = ExpectedFrameSize(window);
    PlaceWindow(window, QPoint(area.left() + (area.width() - size.width()) / 2,
                               area.top() + (area.height() - size.height()) / 2));
}

QPoint PlaceDialog(const QRect& workArea, QPoint pointer, QSize size, QPoint lastPosition, bool atLastPosition)
{
    // The x of NoLastPosition is -100 and fails this test, so a class without a remembered place
    // falls through to the pointer.
    if (atLastPosition && lastPosition.x() > -100)
        return lastPosition;
    const int right = workArea.left() + workArea.width();
    const int bottom = workArea.top() + workArea.height();
    // The outer max is applied last, so a dialog wider than the area starts at its left edge and
    // runs over on the right.
    const int left = std::max(workArea.left(), std::min(right - size.width(), pointer.x() - size.width() / 2));
    // The 100 is a screen coordinate and wins over the bottom bound: a dialog 1000 high in an area
    // ending at 1040 gets 100, not 40. PlaceDialogWindow then has PlaceWindow fit it into the
    // area.
    const int top = std::max(100, std::min(bottom - size.height(), pointer.y() - size.height() / 2));
    return {left, top};
}

void PlaceDialogWindow(QWidget& dialog, QPoint lastPosition, bool atLastPosition)
{
    PlaceWindow(dialog,
                PlaceDialog(GetDesktopWorkArea(), QCursor::pos(), ExpectedFrameSize(dialog), lastPosition, atLastPosition));
}

std::optional<QPoint> PlaceBesideMap(const QRect& workArea, const QRect& mainFrame, const QRect& map, QPoint pointer,
                                     QSize size, const std::function<bool(const QRect&)>& hidesMapObject)
{
    const int top = std::clamp(map.top(), workArea.top(), std::max(workArea.top(), workArea.bottom() + 1 - size.height()));
    // right() is the last pixel, so the difference counts the free columns exactly: with ends at
    // 1919 and 1499, a window up to 420 wide fits, starting at 1500.
    if (workArea.right() - mainFrame.right() >= size.width())
        return QPoint{mainFrame.right() + 1, top};
    if (mainFrame.left() - workArea.left() >= size.width())
        return QPoint{mainFrame.left() - size.width(), top};
    // The corners of the part of the map on the screen, the farthest from the pointer first.
    const QRect shown = map.intersected(workArea).isEmpty() ? map : map.intersected(workArea);
    const int left = shown.left();
    const int right = shown.right() + 1 - size.width();
    const int upper = shown.top();
    const int lower = shown.bottom() + 1 - size.height();
    std::array<QRect, 4> corners = {QRect(QPoint(left, upper), size), QRect(QPoint(right, upper), size),
                                    QRect(QPoint(left, lower), size), QRect(QPoint(right, lower), size)};
    const auto distance = [pointer](const QRect& frame) {
        const QPoint d = frame.center() - pointer;
        return static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
    };
    // Equal distances keep the order of the array, upper left first. The squares are summed as
    // long long so that far apart screens cannot overflow an int.
    std::stable_sort(corners.begin(), corners.end(),
                     [&distance](const QRect& a, const QRect& b) { return distance(a) > distance(b); });
    for (const QRect& frame : corners)
        if (!frame.contains(pointer) && !(hidesMapObject && hidesMapObject(frame)))
            return frame.topLeft();
    return std::nullopt;
}
