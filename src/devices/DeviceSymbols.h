#pragma once
// The pictures of the data devices, drawn in code in one style. Each device draws its own map symbol and
// list icon from these (once, in its own source file), so that a new device needs no entry here.
#include <QImage>

class QPainter;
struct TRect;
struct TPoint;
class QColor;

// A page of the size with a folded corner, its text lines, and the arrow in the colour: into the page
// for a file that is read, out of it for one that is written (the file devices).
QImage DrawDataPage(int width, int height, bool reading, const QColor& arrowColor);
// A plug on a cable: a program outside that feeds the simulation (the real-time server's icon).
QImage DrawServerIcon();
// A framed box with a trace across it: a sine, or a zig-zag (the generator, the recorder, the meter).
QImage DrawTraceBox(int width, int height, bool sine, const QColor& trace);
// A camera: body, lens and viewfinder.
QImage DrawCamera(int width, int height);

// The symbol in its rectangle, with a red frame 2 pixels outside when `framed`: solid, or dotted for
// a device that is switched on but inactive.
void DrawDeviceSymbol(QPainter* painter, const TRect& rect, const QImage& symbol, bool framed, bool dotted = false);
// The list icon: its area in the map colour, the icon at the offset.
void DrawDeviceIcon(QPainter* painter, const TRect& rect, const QColor& mapColor, const QImage& icon, TPoint offset);
