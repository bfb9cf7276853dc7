#pragma once
// The pictures that map objects draw as their list icons, kept as resources of the core: the compass
// rose ("SHOWCOMPASS"), the glyph of the text-box tool ("TEXTBOXTOOL") and the data cable
// ("CABLEICON", on an olive background that its owner floods with the map colour).
#include <QImage>

// The named picture, loaded once; a null image for an unknown name.
const QImage& AnnotationIcon(const char* name);
