#include "app/HelpWindowPlacement.h"

#include <algorithm>

namespace {

// Space left between the help window and the window beside it.
constexpr int HelpWindowGap = 4;
// The help window is made shorter to stay below the part it may not cover, but not shorter than this.
constexpr int HelpWindowLeastHeight = 240;

int ClampToScreen(int at, int extent, int screenStart, int screenExtent)
{
    return std::clamp(at, screenStart, screenStart + std::max(0, screenExtent - extent));
}

} // namespace

QRect PlaceHelpWindow(const QRect& origin, const QRect& mayCover, const QRect& screen, const QSize& frame)
{
    QSize size = frame.boundedTo(screen.size());
    const int rightX = origin.right() + 1 + HelpWindowGap;
    const int leftX = origin.left() - HelpWindowGap - size.width();
    const int besideY = ClampToScreen(origin.top(), size.height(), screen.top(), screen.height());
    if (rightX + size.width() <= screen.right() + 1)
        return {QPoint(rightX, besideY), size};
    if (leftX >= screen.left())
        return {QPoint(leftX, besideY), size};

    // No room beside: over the part of the window it may cover, at the side with more room.
    QRect cover = mayCover.intersected(origin).intersected(screen);
    if (cover.isEmpty())
        cover = origin.intersected(screen);
    if (cover.isEmpty())
        cover = screen;
    const bool rightSide = screen.right() - origin.right() >= origin.left() - screen.left();
    const int x = ClampToScreen(rightSide ? cover.right() + 1 - size.width() : cover.left(), size.width(),
                                screen.left(), screen.width());
    const int below = screen.bottom() + 1 - cover.top();
    if (below >= std::min(size.height(), HelpWindowLeastHeight)) {
        size.setHeight(std::min(size.height(), below));
        return {QPoint(x, cover.top()), size};
    }
    return {QPoint(x, ClampToScreen(cover.top(), size.height(), screen.top(), screen.height())), size};
}
