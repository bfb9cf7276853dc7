#pragma once
// The pictures the annotations draw as their list icons, kept as resources of the core: the compass
// rose ("SHOWCOMPASS") and the glyph of the text-box tool ("TEXTBOXTOOL").
#include <QImage>

// The named picture, loaded once; a null image for an unknown name.
const QImage& AnnotationIcon(const char* name);
