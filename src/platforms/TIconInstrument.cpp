/*
 * Shows an instrument as a masked picture and maintains a counter shared by the instruments whose
 * constructors received the same function. That function returns a reference, so copying, loading
 * and saving act on one common value. SetPictures supplies the images and derives the box size and
 * hot spot that Draw relies on.
 */
#include "platforms/TIconInstrument.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TPointPlatform.h"
#include "sensors/TSensor.h"

#include <QPainter>

TIconInstrument::TIconInstrument(TProject* project, TPoint position, CounterOf counter, int16_t classId)
    : TInstrumentPlatform(project, position), ClassCounter(counter), CounterClassId(classId)
{}

TIconInstrument::TIconInstrument(const TIconInstrument& source)
    : TInstrumentPlatform(source), Pictures(source.Pictures), ClassCounter(source.ClassCounter),
      CounterClassId(source.CounterClassId)
{
    ++ClassCounter();
}

TIconInstrument::TIconInstrument(TProject* project, TLegacyStream& legacy, CounterOf counter, int16_t classId)
    : TInstrumentPlatform(project, legacy), ClassCounter(counter), CounterClassId(classId)
{
    // Overwrites the shared count, so the instrument read last decides it.
    legacy.ReadInt32(ClassCounter());
}

TIconInstrument::TIconInstrument(TProject* project, TProjectStream& stream, CounterOf counter, int16_t classId)
    : TInstrumentPlatform(project, stream), ClassCounter(counter), CounterClassId(classId)
{
    stream.SetClassID(CounterClassId);
    // The current count is its own default, so a file without the field leaves it unchanged.
    stream.ReadInt32Default(0, ClassCounter(), ClassCounter());
}

void TIconInstrument::Write(TProjectStream& stream) const
{
    TInstrumentPlatform::Write(stream);
    stream.SetClassID(CounterClassId);
    stream.WriteInt32(0, ClassCounter());
}

void TIconInstrument::SetPictures(const TInstrumentPictures& pictures, TPoint referenceOffset)
{
    // Only the address is kept, and copies share it, so the pictures must outlive the instruments
    // using them.
    Pictures = &pictures;
    const QImage& mask = Mask();
    Width = mask.width() + 4;
    Height = mask.height() + 4;
    // A 32 by 32 mask with offset (0, 4) gives a 36 by 36 box, two spare pixels on each side, and
    // hot spot (16, 20).
    HotSpot = TPoint{mask.width() / 2 + referenceOffset.x, mask.height() / 2 + referenceOffset.y};
}

void TIconInstrument::CreatePointPlatform(double height)
{
    auto* platform = new TPointPlatform(Project, this);
    SetPlatform(platform);
    platform->SetHeight(height);
}

const QImage& TIconInstrument::Mask() const
{
    static const QImage none;
    return Pictures != nullptr ? Pictures->Mask : none;
}

const QImage& TIconInstrument::Symbol() const
{
    static const QImage none;
    return Pictures != nullptr ? Pictures->Symbol : none;
}

void TIconInstrument::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    const TPoint corner{Position.x - HotSpot.x, Position.y - HotSpot.y};
    DrawMaskedPicture(painter, corner.x + 2, corner.y + 2, Mask(), Symbol());
    DrawLabel(painter, TPoint{Position.x + 7, Position.y + 7}, LabelText);
    // The frame lies one pixel outside the box: corner (84, 80) and size 36 by 36 give (83, 79) to
    // (121, 117).
    if (!Enabled) {
        TCanvas canvas(*painter);
        canvas.SetBrushClear();
        canvas.SetPen(QColor(255, 0, 0), 1, TPenStyle::Solid);
        canvas.Rectangle(corner.x - 1, corner.y - 1, corner.x + Width + 1, corner.y + Height + 1);
    }
}

std::string TIconInstrument::GetListName() const
{
    // With no sensor or several, the name stands alone.
    if (Platform != nullptr && Platform->GetSensorCount() == 1)
        return Name + ": " + Platform->GetSensor(0)->GetListName();
    return Name;
}

void TIconInstrument::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.SetBrush(Qt::white);
    // The tile is 20 by 20 whatever the size of rect, and stays plain white while no pictures are
    // set.
    canvas.FillRect(TRect{rect.left, rect.top, rect.left + 20, rect.top + 20});
    if (Pictures != nullptr)
        canvas.Draw(rect.left + 1, rect.top + 1, Pictures->Icon);
}
