#pragma once
// Where a property dialog comes up. Each dialog class remembers where its last instance closed; with
// the setting "Display editor forms at their most recent location" on, the next one opens there.
// Otherwise it is centred on the mouse pointer, kept inside the desktop work area, with its top edge
// never closer than 100 pixels to the top of the screen.
#include <QPoint>
#include <QRect>
#include <QSize>

// The position of a class that has not closed a dialog yet in this run.
inline constexpr QPoint NoLastPosition{-100, -100};

// The top-left corner of a dialog of the size (its frame). Halves round toward zero.
QPoint PlaceDialog(const QRect& workArea, QPoint pointer, QSize size, QPoint lastPosition, bool atLastPosition);
