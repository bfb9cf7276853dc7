#pragma once
// The instruments drawn as one picture with the label beside it (the truck and the sonde): they draw no
// sensor glyphs, always show their own name, and list themselves with their one sensor's list name.
// Each keeps a class-wide copy counter, written with every object of the class. A concrete class draws
// its pictures in its own source file (MakeInstrumentPictures, platforms/InstrumentPictures.h) and hands
// them over once; they live as long as the program.
#include "platforms/InstrumentPictures.h"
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
    // The instrument's fields, then the class's field 0: the class-wide counter.
    void Write(TProjectStream& stream) const override;

    const QImage& Mask() const;
    const QImage& Symbol() const;

protected:
    // The class-wide counter of the concrete class, and the class ID its field is written under.
    using CounterOf = int32_t& (*)();

    TIconInstrument(TProject* project, TPoint position, CounterOf counter, int16_t classId);
    // A copy counts itself in the class counter.
    TIconInstrument(const TIconInstrument& source);
    // Both formats read the counter after the instrument's part; a tagged file without it leaves it.
    TIconInstrument(TProject* project, TLegacyStream& legacy, CounterOf counter, int16_t classId);
    TIconInstrument(TProject* project, TProjectStream& stream, CounterOf counter, int16_t classId);
    // The class's pictures (kept for the program's life) and the geometry from the mask (w x h): icon box
    // (w + 4) x (h + 4), reference point (w/2 + offset.x, h/2 + offset.y).
    void SetPictures(const TInstrumentPictures& pictures, TPoint referenceOffset);
    // A new object's point platform, at the height (m) a new instrument of the class carries it.
    void CreatePointPlatform(double height);

private:
    const TInstrumentPictures* Pictures = nullptr;
    CounterOf ClassCounter;
    int16_t CounterClassId;
};
