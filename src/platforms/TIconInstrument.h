#pragma once
// The instruments drawn as one picture with the label beside it (the truck and the sonde): they draw no
// sensor glyphs, always show their own name, and list themselves with their one sensor's list name.
// Each keeps a class-wide copy counter, written with every object of the class.
#include "platforms/TInstrumentPlatform.h"

#include <QImage>

#include <string>

class TIconInstrument : public TInstrumentPlatform
{
public:
    void Draw(QPainter* canvas) override;
    std::string GetDisplayName() const override { return Name; }
    std::string GetListName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;

    const QImage& Mask() const;
    const QImage& Symbol() const;

protected:
    using TInstrumentPlatform::TInstrumentPlatform;
    // The pictures ("TRUCK" gives "TRUCKMASK", "TRUCKSYMBOL", "TRUCKICON") and the geometry from the
    // mask (w x h): icon box (w + 4) x (h + 4), reference point (w/2 + offset.x, h/2 + offset.y).
    void SetPictures(const std::string& stem, TPoint referenceOffset);
    // A new object's point platform, at the height (m) a new instrument of the class carries it.
    void CreatePointPlatform(double height);

    std::string PictureStem;
};
