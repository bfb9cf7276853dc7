#pragma once
// Where the program puts a window or a dialog: wholly within the work area of its screen, frame and title
// bar included, so that no part of it (its buttons, its bottom edge) lies below the screen or under a
// panel. A window manager frames a window only after it is first shown; until then the frame of another
// framed window of the program stands in (frames of one screen are alike), and once the window's own
// frame is known the window is pulled within the work area again.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

// The frame moved, and where it is larger than the area shrunk, so that it lies wholly within the area.
QRect FitFrameInto(const QRect& frame, const QRect& area);
// The margins the frame adds around the window's inside: its own once framed, else those of a shown,
// framed window of the program, else none. A frameless window has none.
QMargins ExpectedFrameMargins(const QWidget& window);
// The size of the window's frame, as far as it is known (ExpectedFrameMargins).
QSize ExpectedFrameSize(const QWidget& window);
// The work area of the screen at the point (the primary screen's where no screen is there).
QRect WorkAreaAt(QPoint point);
// Puts the window with its frame's top-left corner at the point, pulled (and, where larger, shrunk) so
// that the whole frame lies within the work area of the screen at the point; again once the window
// manager has framed it.
void PlaceWindow(QWidget& window, QPoint frameTopLeft);
// Puts the window's frame at the rectangle (size included), within the work area as PlaceWindow does.
void PlaceWindow(QWidget& window, const QRect& frame);
// Centres the window's frame on the work area of the window's screen.
void CentreWindow(QWidget& window);

// Where a dialog (a property dialog, the status window, the algebra summary) comes up. Each dialog class
// remembers where its last instance closed; with the setting "Display editor forms at their most recent
// location" on, the next one opens there. Otherwise it is centred on the mouse pointer, kept inside the
// desktop work area, with its top edge never closer than 100 pixels to the top of the screen.
// The position of a class that has not closed a dialog yet in this run.
inline constexpr QPoint NoLastPosition{-100, -100};
// The top-left corner of a dialog of the size (its frame). Halves round toward zero.
QPoint PlaceDialog(const QRect& workArea, QPoint pointer, QSize size, QPoint lastPosition, bool atLastPosition);
// Places the dialog's frame as PlaceDialog gives, in the desktop work area at the pointer, pulled wholly
// within the work area (a last position included).
void PlaceDialogWindow(QWidget& dialog, QPoint lastPosition, bool atLastPosition);

// Where a window that opens by itself (not asked for) comes up so that it hides nothing being worked on:
// beside the main window's frame where the work area has room for it (right, else left), its top at the
// map's top; otherwise inside the part of the map on the screen, in a corner where its frame would hide
// neither the pointer nor anything on the map (`hidesMapObject`, given the frame in screen pixels), the
// corner farthest from the pointer first. The top-left corner of its frame of the size; none where every
// corner would hide something (a maximised main window over a full map): the window then waits until the
// person asks for it.
std::optional<QPoint> PlaceBesideMap(const QRect& workArea, const QRect& mainFrame, const QRect& map, QPoint pointer,
                                     QSize size, const std::function<bool(const QRect&)>& hidesMapObject);
