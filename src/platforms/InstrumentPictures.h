#pragma once
// The pictures of the instruments, drawn in code: the shared helpers with which an instrument drawn as
// one picture (the truck, the sonde) makes its pictures in its own source file, and the named pictures
// of the profile plot ("PROFILESYMBOL", "LOCNSYMBOL", "LOCNMASK").
#include <QImage>

#include <string_view>

class QPainter;

// The pictures of an instrument drawn as one picture: the mask (opaque where the picture is), the
// picture itself on a transparent ground, and the 18 x 18 icon of the object lists.
struct TInstrumentPictures
{
    QImage Mask;
    QImage Symbol;
    QImage Icon;
};

// The three pictures of a drawing: `draw(true)` draws the mask, `draw(false)` the picture, which shrunk
// onto a white square is the icon.
TInstrumentPictures MakeInstrumentPictures(QImage (*draw)(bool mask));
// A transparent picture of the size, to draw on.
QImage BlankPicture(int width, int height);

// The named picture; a null image for an unknown name.
const QImage& InstrumentPicture(std::string_view name);
// A picture drawn through its mask at (x, y): the ground shows where the mask is clear.
void DrawMaskedPicture(QPainter* canvas, int x, int y, const QImage& mask, const QImage& picture);
