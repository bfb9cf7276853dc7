#pragma once
// The screen's cursors by number, as the map objects and the project ask for them. 1 to 22 are the
// program's own pictures (PENCILCURSOR ... SONICCURSOR, kept as the resources :/cursors/<name>.svg and
// drawn at 32 x 32 pixels) with their hot spots; 0 and the negative numbers are the platform's stock
// cursors (arrow, hourglass, "no", help, hand, size-all). Collaborators: the main window sets the map
// view's cursor from here; the information panels take XCURSOR. Invariant: every program cursor's hot
// spot lies on an inked pixel of its picture.
#include <QCursor>

#include <array>

struct TProgramCursor
{
    int Number; // 1 to 22
    const char* Resource; // the resource's name, e.g. "PENCILCURSOR"
    int HotX; // the hot spot, in pixels from the picture's top left corner
    int HotY;
};

// The 22 program cursors in number order.
const std::array<TProgramCursor, 22>& ProgramCursors();
// The cursor of a number: a program cursor for 1 to 22, the platform's for 0 and the stock numbers
// (-11 hourglass, -18 "no", -20 help, -21 hand, -22 size-all); any other number gives the arrow.
QCursor ScreenCursor(int number);
