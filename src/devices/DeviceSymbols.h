#pragma once
// The pictures of the data devices, drawn once in code: the map symbol and the list icon of the input
// data file ("INPUTFILE", "FILEICON") and of the data logger ("DATALOGGER", "LOGGERICON"), and the small
// icon of the real-time automation server ("RTASICON"). A page with
// lines of text; an arrow into the page for a file that is read, out of it for one that is written.
#include <QImage>

// The named picture; a null image for an unknown name.
const QImage& DeviceSymbol(const char* name);
