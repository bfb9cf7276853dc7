#pragma once
// The pictures that the core's objects draw, kept as resources of the core: the compass rose
// ("SHOWCOMPASS"), the glyph of the text-box tool ("TEXTBOXTOOL"), the data cable ("CABLEICON", on an
// olive background that its owner floods with the map colour), the clock's map symbol and list icon
// ("CLOCKSYMBOL", "SHOWCLOCK"), the project status's ("STATUS", "STATUSICON"), and the icons of the
// atmosphere ("ATMOSPHERE") and the surface-layer wind model ("MOWINDMODEL").
#include <QImage>

// The named picture, loaded once; a null image for an unknown name.
const QImage& MapIcon(const char* name);
