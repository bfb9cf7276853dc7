#pragma once
// The pictures of the data devices, drawn once in code: the map symbol and the list icon of the input
// data file ("INPUTFILE", "FILEICON") and of the data logger ("DATALOGGER", "LOGGERICON"): a page with
// lines of text, an arrow into the page for a file that is read, out of it for one that is written; the
// small icon of the real-time automation server ("RTASICON"); the signal generator ("SIGNALGENERATOR",
// "GENERATORICON"), the chart recorder ("CHARTRECORD", "CHARTICON") and the multimeter's list icon
// ("MULTIICON"): a box with a trace; the camera ("CAMERASYMBOL", "CAMERAICON").
#include <QImage>

// The named picture; a null image for an unknown name.
const QImage& DeviceSymbol(const char* name);

class QPainter;
struct TRect;
struct TPoint;
class QColor;

// The symbol in its rectangle, with a red frame 2 pixels outside when `framed`: solid, or dotted for
// a device that is switched on but inactive.
void DrawDeviceSymbol(QPainter* painter, const TRect& rect, const QImage& symbol, bool framed, bool dotted = false);
// The list icon: its area in the map colour, the icon at the offset.
void DrawDeviceIcon(QPainter* painter, const TRect& rect, const QColor& mapColor, const QImage& icon, TPoint offset);
