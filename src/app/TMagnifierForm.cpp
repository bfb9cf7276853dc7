/*
 * Shows an enlarged square of a map image in a small frameless window that is dragged by its
 * surface. UpdateView copies the pixels round a point into ZoomBitmap, Compose enlarges them into
 * Shown and adds the centre frame, and paintEvent only draws Shown. The window's corner lives in
 * the session's main form defaults: it is written after a drag, on deactivation and on closing,
 * and read when the window is shown.
 */
#include "app/TMagnifierForm.h"

#include "controls/ToolWindows.h"
#include "controls/WindowHelp.h"
#include "controls/WindowPlacement.h"
#include "project/TSession.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>
#include <QPainter>

namespace {

TMainFormDefaults& Placement()
{
    return Session().Program.Defaults.MainForm;
}

} // namespace

TMagnifierForm::TMagnifierForm(QWidget* owner, const QColor& colour)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), OffMapColour(colour),
      ZoomBitmap(Pixels, Pixels, QImage::Format_RGB32), Shown(ClientSize, ClientSize, QImage::Format_RGB32)
{
    MakeToolWindow(*this, owner, Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("MagnifierForm"));
    setAccessibleName(QStringLiteral("Magnifying glass"));
    // Part of the main window's view, described on its page; never the active tool's page.
    SetWindowHelp(this, "IDH_MAINWINDOW");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(ClientSize, ClientSize);
    setMouseTracking(true);
    ZoomBitmap.fill(OffMapColour);
    Shown.fill(OffMapColour);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("MagnifierPopupMenu"));
    CloseMI = PopupMenu->addAction(QStringLiteral("&Close"));
    CloseMI->setObjectName(QStringLiteral("CloseMI"));
    connect(CloseMI, &QAction::triggered, this, [this] { CloseMIClick(); });
}

void TMagnifierForm::UpdateView(const QImage& map, QPoint point)
{
    // The given point lands in cell (half, half), the one Compose frames. Cells beyond the image
    // edge take the off-map colour, so a point at the border or outside the map needs no special
    // case.
    const int half = Pixels / 2;
    for (int row = 0; row < Pixels; ++row) {
        const int y = point.y() - half + row;
        for (int column = 0; column < Pixels; ++column) {
            const int x = point.x() - half + column;
            const bool onMap = x >= 0 && y >= 0 && x < map.width() && y < map.height();
            ZoomBitmap.setPixel(column, row, onMap ? map.pixel(x, y) : OffMapColour.rgb());
        }
    }
    Compose();
}

void TMagnifierForm::ClearView()
{
    ZoomBitmap.fill(palette().color(QPalette::Button));
    Compose();
}

void TMagnifierForm::Compose()
{
    for (int y = 0; y < ClientSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(Shown.scanLine(y));
        // Integer division repeats each source pixel over a block of Scale by Scale. The row index
        // stays inside ZoomBitmap only while ClientSize is at most Pixels * Scale.
        const auto* source = reinterpret_cast<const QRgb*>(ZoomBitmap.constScanLine(y / Scale));
        for (int x = 0; x < ClientSize; ++x)
            line[x] = source[x / Scale] | 0xFF000000u;
    }
    // The frame round the centre pixel inverts what lies under it, so it shows on any colour.
    const int first = (Pixels / 2) * Scale;
    const int last = first + Scale - 1;
    auto invert = [this](int x, int y) { Shown.setPixel(x, y, (~Shown.pixel(x, y) & 0x00FFFFFFu) | 0xFF000000u); };
    for (int i = first; i <= last; ++i) {
        invert(i, first);
        invert(i, last);
        // The two calls above have already inverted the corners; a second inversion would restore
        // their old colour.
        if (i != first && i != last) {
            invert(first, i);
            invert(last, i);
        }
    }
    update();
}

void TMagnifierForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Shown);
}

// ---- Placement and the window's life ----------------------------------------------------------------

void TMagnifierForm::RememberCorner() const
{
    Placement().MagnifierLeft = x();
    Placement().MagnifierTop = y();
}

void TMagnifierForm::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window, and must not move the glass.
    if (event->spontaneous()) {
        QWidget::showEvent(event);
        return;
    }
    const TMainFormDefaults& placement = Placement();
    const QRect area = MapArea ? MapArea() : QRect();
    // Only -1000 in both coordinates means that no corner is stored; a single -1000 still counts
    // as a position.
    const bool stored = !(placement.MagnifierLeft == -1000 && placement.MagnifierTop == -1000);
    // A stored corner must lie at least 20 pixels before the right and bottom ends of the map
    // area. With left 0 and width 800, 780 is accepted and 781 falls back to the default corner.
    if (stored && area.isValid() && placement.MagnifierLeft <= area.left() + area.width() - 20 &&
        placement.MagnifierTop <= area.top() + area.height() - 20)
        PlaceWindow(*this, QPoint(placement.MagnifierLeft, placement.MagnifierTop));
    else
        PlaceWindow(*this, QPoint(DefaultCorner, DefaultCorner));
    QWidget::showEvent(event);
}

void TMagnifierForm::closeEvent(QCloseEvent* event)
{
    // The corner is saved before the callback runs, so Closed already finds it in the defaults.
    RememberCorner();
    if (Closed)
        Closed();
    QWidget::closeEvent(event);
}

void TMagnifierForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        RememberCorner();
    QWidget::changeEvent(event);
}

void TMagnifierForm::CloseMIClick()
{
    // With a CloseCommand set, closing is left entirely to it.
    if (CloseCommand)
        CloseCommand();
    else
        close();
}

// ---- Mouse ------------------------------------------------------------------------------------------

void TMagnifierForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press anywhere takes the glass along.
    Dragging = true;
    DragStart = event->globalPosition().toPoint();
    CornerAtStart = pos();
}

void TMagnifierForm::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (Dragging && (event->buttons() & Qt::LeftButton)) {
        // Global coordinates are used because the window moves under the pointer. With the corner
        // at (100, 100) and a press at (150, 120), a move to (160, 125) puts the corner at (110,
        // 105).
        move(CornerAtStart + global - DragStart);
        return;
    }
    if (MouseTarget == nullptr)
        return;
    // Without a drag, the move is passed on in the target's own coordinates, so the widget under
    // the glass can keep following the pointer.
    QMouseEvent moved(QEvent::MouseMove, QPointF(MouseTarget->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                      event->buttons(), event->modifiers());
    QApplication::sendEvent(MouseTarget, &moved);
}

void TMagnifierForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && Dragging) {
        Dragging = false;
        RememberCorner();
    }
    QWidget::mouseReleaseEvent(event);
}

void TMagnifierForm::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu->popup(event->globalPos());
}
