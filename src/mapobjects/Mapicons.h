#pragma once
// The pictures that the core's objects draw, kept as resources of the core: the compass rose
// ("SHOWCOMPASS"), the glyph of the text-box tool ("TEXTBOXTOOL"), the data cable ("CABLEICON", on an
// olive background that its owner floods with the map colour), the clock's map symbol and list icon
// ("CLOCKSYMBOL", "SHOWCLOCK") and the project status's ("STATUS", "STATUSICON").
#include <QImage>

// The named picture, loaded once; a null image for an unknown name.
const QImage& MapIcon(const char* name);
