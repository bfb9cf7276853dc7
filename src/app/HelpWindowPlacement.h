#pragma once
// Where the help window goes when it opens from a window: beside that window and wholly on its screen,
// so that its title bar can always be reached and it hides nothing the user was working with. A pure
// function of rectangles in screen pixels, so that the rule is tested without a display.
#include <QRect>
#include <QSize>

// origin: the frame of the window the help was opened from; mayCover: the part of that window the help
// may lie over when there is no room beside it (the main window's map, not its menus and tool bars);
// screen: the available area of the origin's screen; frame: the help window's frame size. Answers the
// help window's frame: right of the origin when there is room, else left of it, else narrower on the side
// with more room; where neither side has room even for a narrower window, over the side of mayCover with
// more room around it, below mayCover's top. The frame keeps its size where the screen has room for it.
QRect PlaceHelpWindow(const QRect& origin, const QRect& mayCover, const QRect& screen, const QSize& frame);
