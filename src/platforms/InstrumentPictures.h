#pragma once
// The pictures of the truck, the sonde and the profile plot, drawn once in code: for each a mask
// (opaque where the picture is), the picture itself on a transparent ground, and the 18 x 18 icon of
// the object lists. Names: "TRUCKMASK", "TRUCKSYMBOL", "TRUCKICON", "SONDEMASK", "SONDESYMBOL",
// "SONDEICON", "PROFILESYMBOL", "LOCNSYMBOL", "LOCNMASK".
#include <QImage>

#include <string_view>

class QPainter;

// The named picture; a null image for an unknown name.
const QImage& InstrumentPicture(std::string_view name);
// A picture drawn through its mask at (x, y): the ground shows where the mask is clear.
void DrawMaskedPicture(QPainter* canvas, int x, int y, const QImage& mask, const QImage& picture);
