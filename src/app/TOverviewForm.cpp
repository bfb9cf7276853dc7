/*
 * Shows a shrunken map picture and marks the visible part of the map with an inverted frame.
 * RepaintMap builds the picture, ComputeFrame derives the frame from the scroll position, and
 * Picture joins the two for painting. Mouse handling works the other way: a drag of the frame
 * becomes a scroll position, from which the frame is computed again. The window's corner goes into
 * the session's settings, from which the next showing places it.
 */
#include "app/TOverviewForm.h"

#include "controls/ToolWindows.h"
#include "controls/WindowPlacement.h"
#include "controls/WindowHelp.h"
#include "mapobjects/Units.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A reference into the session, so what RememberCorner writes is what showEvent reads later, even
// from another instance of the window.
TMainFormDefaults& OverviewPlacement()
{
    return Session().Program.Defaults.MainForm;
}

// Cuts towards zero: 79.9 gives 79 and -0.5 gives 0.
int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

TOverviewForm::TOverviewForm(QWidget* owner, TProject* project)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), Project(project)
{
    MakeToolWindow(*this, owner, Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("OverviewForm"));
    setAccessibleName(QStringLiteral("Map overview"));
    SetWindowHelp(this, "IDH_OVERVIEW");
    // Closing also deletes the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Painting covers every pixel, as the picture has the window's size, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const int width = project != nullptr ? Trunc(project->MapWidth * Shrink) : 80;
    const int height = project != nullptr ? Trunc(project->MapHeight * Shrink) : 60;
    // A map side below 10 would truncate to 0, so each side is held at 1 or more.
    setFixedSize(std::max(1, width), std::max(1, height));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("OverviewPopupMenu"));
    CloseMI = PopupMenu->addAction(QStringLiteral("&Close"));
    CloseMI->setObjectName(QStringLiteral("CloseMI"));
    connect(CloseMI, &QAction::triggered, this, [this] { CloseMIClick(); });
    RepaintMap();
}

void TOverviewForm::RepaintMap()
{
    if (Project == nullptr || Project->MapBitmap.isNull()) {
        Shrunk = QImage(size(), QImage::Format_RGB32);
        Shrunk.fill(Project != nullptr ? Project->MapColor : QColor(Qt::white));
    } else {
        // The picture takes exactly the window's size, whatever small change of proportion the
        // truncated sides bring. The 32-bit format lets Picture write whole colour values into
        // single pixels.
        Shrunk = Project->MapBitmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                     .convertToFormat(QImage::Format_RGB32);
    }
    ComputeFrame();
    update();
}

void TOverviewForm::ComputeFrame()
{
    // The last frame stays when there is no project or it is being torn down.
    if (Project == nullptr || Project->Destroying)
        return;
    const ShellView& view = CurrentShellView();
    int scrollX = 0;
    int scrollY = 0;
    // The view's own scroll position comes first; the one stored in the project stands in when the
    // view has none to give.
    if (!view.GetMapScrollPosition(scrollX, scrollY)) {
        scrollX = Project->ScrollX;
        scrollY = Project->ScrollY;
    }
    // At least 1, since both values are divisors below.
    const double mapWidth = std::max(1, Project->ControlRect.Width());
    const double mapHeight = std::max(1, Project->ControlRect.Height());
    const int w = width();
    const int h = height();
    // With a map 2000 wide in a window 200 wide, a scroll position of 500 puts the left side at
    // 50, and a visible width of 801 gives 80.1, cut to 80.
    const int left = RoundSingle(static_cast<float>(scrollX * w / mapWidth));
    const int top = RoundSingle(static_cast<float>(scrollY * h / mapHeight));
    const int frameWidth = Trunc(w * view.VisibleMapWidth() / mapWidth);
    const int frameHeight = Trunc(h * view.VisibleMapHeight() / mapHeight);
    Frame = QRect(left, top, frameWidth, frameHeight);
}

void TOverviewForm::UpdateViewRect()
{
    // The frame is drawn over the picture at every paint, so moving it needs no erasing.
    ComputeFrame();
    update();
}

QImage TOverviewForm::Picture() const
{
    // The frame is drawn into a copy, so Shrunk stays unmarked and the frame can move without a
    // new scaling.
    QImage picture = Shrunk.copy();
    if (Frame.isNull())
        return picture;
    // The frame inverts the picture under it; the part of it that lies beyond the window is drawn on the
    // window's edge, so all four sides show when the whole map is visible.
    const QRect shown = Frame.intersected(picture.rect());
    if (shown.isEmpty())
        return picture;
    auto invert = [&picture](int x, int y) {
        // Flips the three colour bytes and sets the top byte to full. A second call on the same
        // pixel would restore it, so the loops below must visit each pixel of the outline once.
        picture.setPixel(x, y, (~picture.pixel(x, y) & 0x00FFFFFFu) | 0xFF000000u);
    };
    for (int x = shown.left(); x <= shown.right(); ++x) {
        invert(x, shown.top());
        if (shown.bottom() != shown.top())
            invert(x, shown.bottom());
    }
    // The corners were done with the top and bottom rows, so the sides start one row in and end
    // one row early. The test inside keeps a frame one pixel wide from being inverted twice.
    for (int y = shown.top() + 1; y < shown.bottom(); ++y) {
        invert(shown.left(), y);
        if (shown.right() != shown.left())
            invert(shown.right(), y);
    }
    return picture;
}

void TOverviewForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

// ---- Placement and the window's life ----------------------------------------------------------------

void TOverviewForm::RememberCorner() const
{
    OverviewPlacement().OverviewLeft = x();
    OverviewPlacement().OverviewTop = y();
}

void TOverviewForm::showEvent(QShowEvent* event)
{
    // A show that comes from the window system, as after minimising, leaves the window where it
    // is.
    if (event->spontaneous()) {
        QWidget::showEvent(event);
        return;
    }
    const TMainFormDefaults& placement = OverviewPlacement();
    const QRect area = MapArea ? MapArea() : QRect();
    const bool remembered = !(placement.OverviewLeft == -1000 && placement.OverviewTop == -1000);
    // The stored corner is used only if it lies at least 20 pixels before the right and bottom
    // ends of the map area: with left 100 and width 800, up to 880. The pair -1000, -1000 stands
    // for no stored corner, and without MapArea the area is invalid. In those cases the window
    // goes to the lower left of its owner, 20 pixels in.
    if (remembered && area.isValid() && placement.OverviewLeft <= area.left() + area.width() - 20 &&
        placement.OverviewTop <= area.top() + area.height() - 20) {
        PlaceWindow(*this, QPoint(placement.OverviewLeft, placement.OverviewTop));
    } else if (QWidget* owner = parentWidget()) {
        const QRect main = owner->frameGeometry();
        PlaceWindow(*this, QPoint(main.left() + 20, main.top() + main.height() - height() - 20));
    }
    RepaintMap();
    QWidget::showEvent(event);
}

void TOverviewForm::closeEvent(QCloseEvent* event)
{
    RememberCorner();
    QWidget::closeEvent(event);
}

void TOverviewForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        RememberCorner();
    QWidget::changeEvent(event);
}

void TOverviewForm::CloseMIClick()
{
    // The callback runs first, because close leads to the deletion of this object.
    if (ViewItemUnchecked)
        ViewItemUnchecked();
    close();
}

// ---- Mouse ------------------------------------------------------------------------------------------

void TOverviewForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // With Ctrl the frame is taken, when the press lies inside it.
        PressPoint = event->position().toPoint();
        // The distance from the frame's corner to the pointer is kept through the drag, so the
        // frame does not jump to the pointer. A press at (60, 30) on a frame at (50, 20) gives
        // (10, 10).
        GrabOffset = PressPoint - Frame.topLeft();
        Dragging = Frame.contains(PressPoint);
        return;
    }
    // Without Ctrl the press takes the window along.
    Moving = true;
    // Screen coordinates, because positions relative to the window would shift as the window
    // itself moves.
    MoveStart = event->globalPosition().toPoint();
    CornerAtStart = pos();
}

void TOverviewForm::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (Moving) {
        move(CornerAtStart + event->globalPosition().toPoint() - MoveStart);
        return;
    }
    if (!Dragging || Project == nullptr)
        return;
    const QPoint at = event->position().toPoint();
    // The reverse of the scaling in ComputeFrame: pointer at 70, offset 10, window 200 and map
    // 2000 wide give a scroll position of 600.
    const double mapWidth = Project->ControlRect.Width();
    const double mapHeight = Project->ControlRect.Height();
    Project->ScrollMapTo(Trunc((at.x() - GrabOffset.x()) * mapWidth / width()),
                         Trunc((at.y() - GrabOffset.y()) * mapHeight / height()));
    // The frame is computed from the scroll position that results, not from the pointer.
    UpdateViewRect();
}

void TOverviewForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (Moving)
            RememberCorner();
        Dragging = false;
        Moving = false;
    }
    QWidget::mouseReleaseEvent(event);
}

void TOverviewForm::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu->popup(event->globalPos());
}
