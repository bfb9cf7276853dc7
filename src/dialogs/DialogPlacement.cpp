/*
 * Reuses a remembered corner, or else centres the dialog on the pointer and clamps it to the work
 * area.
 */
#include "dialogs/DialogPlacement.h"

#include <algorithm>

QPoint PlaceDialog(const QRect& workArea, QPoint pointer, QSize size, QPoint lastPosition, bool atLastPosition)
{
    if (atLastPosition && lastPosition.x() > -100)
        return lastPosition;
    const int right = workArea.left() + workArea.width();
    const int bottom = workArea.top() + workArea.height();
    // The outer max wins: a dialog wider than the work area is aligned to its left edge.
    const int left = std::max(workArea.left(), std::min(right - size.width(), pointer.x() - size.width() / 2));
    const int top = std::max(100, std::min(bottom - size.height(), pointer.y() - size.height() / 2));
    return {left, top};
}
