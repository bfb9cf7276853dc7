#include "app/HelpWindowPlacement.h"

#include <algorithm>

namespace {

// Space left between the help window and the window beside it.
constexpr int HelpWindowGap = 4;
// The help window is made narrower to stand beside its window, or shorter to stay below the part it may
// not cover, but not narrower or shorter than this.
constexpr int HelpWindowLeastWidth = 360;
constexpr int HelpWindowLeastHeight = 240;

int ClampHelpWindowEdge(int at, int extent, int screenStart, int screenExtent)
{
    return std::clamp(at, screenStart, screenStart + std::max(0, screenExtent - extent));
}

} // namespace

QRect PlaceHelpWindow(const QRect& origin, const QRect& mayCover, const QRect& screen, const QSize& frame)
{
    QSize size = frame.boundedTo(screen.size());
    const int roomRight = screen.right() - origin.right() - HelpWindowGap;
    const int roomLeft = origin.left() - screen.left() - HelpWindowGap;
    const int besideY = ClampHelpWindowEdge(origin.top(), size.height(), screen.top(), screen.height());
    const auto right = [&](int width) { return QRect(origin.right() + 1 + HelpWindowGap, besideY, width, size.height()); };
    const auto left = [&](int width) { return QRect(origin.left() - HelpWindowGap - width, besideY, width, size.height()); };
    if (roomRight >= size.width())
        return right(size.width());
    if (roomLeft >= size.width())
        return left(size.width());
    // Narrower beside it, on the side with more room, while the pages can still be read there.
    if (std::max(roomRight, roomLeft) >= HelpWindowLeastWidth)
        return roomRight >= roomLeft ? right(roomRight) : left(roomLeft);

    // No room beside: over the part of the window it may cover, at the side with more room.
    QRect cover = mayCover.intersected(origin).intersected(screen);
    if (cover.isEmpty())
        cover = origin.intersected(screen);
    if (cover.isEmpty())
        cover = screen;
    const int x = ClampHelpWindowEdge(roomRight >= roomLeft ? cover.right() + 1 - size.width() : cover.left(), size.width(),
                                screen.left(), screen.width());
    const int below = screen.bottom() + 1 - cover.top();
    if (below >= std::min(size.height(), HelpWindowLeastHeight)) {
        size.setHeight(std::min(size.height(), below));
        return {QPoint(x, cover.top()), size};
    }
    return {QPoint(x, ClampHelpWindowEdge(cover.top(), size.height(), screen.top(), screen.height())), size};
}
