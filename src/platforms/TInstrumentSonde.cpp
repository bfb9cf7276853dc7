/*
 * Draws the sonde's symbol and mask and hands them, with the class counter, to the shared icon
 * base. Every constructor sets the identity before the object joins the project. New sondes and
 * copies make their own platform, while loaded ones find theirs by id when links are resolved.
 */
#include "platforms/TInstrumentSonde.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TPointPlatform.h"
#include "project/TSession.h"

#include <QPainter>

namespace {

// The value lives in the session, keyed by the class, and not in a static variable.
int32_t& SondeCounter()
{
    return Session().Program.KindStates.Of<TKindNumber<TInstrumentSonde>>().Value;
}

// A balloon with a line down to the instrument box it carries.
QImage DrawSonde(bool mask)
{
    const QColor black(0, 0, 0);
    QImage image = BlankPicture(20, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(mask ? black : QColor(255, 255, 255));
    p.drawEllipse(2, 0, 16, 18);
    p.setPen(black);
    p.drawLine(10, 18, 10, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(mask ? black : Red);
    p.drawRect(7, 24, 7, 6);
    // A one-pixel pen adds a pixel to each dimension, so 15 x 17 outlines the 16 x 18 balloon
    // exactly.
    if (!mask) {
        p.setPen(black);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(2, 0, 15, 17);
    }
    return image;
}

const TInstrumentPictures& SondePictures()
{
    // Built on the first call; the objects keep a pointer to it, so it must outlive them.
    static const TInstrumentPictures pictures = MakeInstrumentPictures(DrawSonde);
    return pictures;
}

} // namespace

void TInstrumentSonde::SetIdentity()
{
    Kind = KindCode(TKind::InstrumentSonde);
    Deletable = true;
    BaseName = "Instrument Sonde";
    // By the rule at SetPictures, the 20 x 30 mask gives a 24 x 34 box and reference point (9,
    // 25).
    SetPictures(SondePictures(), TPoint{-1, 10});
}

TInstrumentSonde::TInstrumentSonde(TProject* project, TPoint position)
    : TIconInstrument(project, position, SondeCounter, TInstrumentSonde::ClassID)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    CreatePointPlatform(NewPlatformHeight);
    AddToProject(true);
}

TInstrumentSonde::TInstrumentSonde(const TInstrumentSonde& source) : TIconInstrument(source)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // Nothing of the source's platform is passed on, nor is NewPlatformHeight.
    SetPlatform(new TPointPlatform(Project, this));
    AddToProject(false);
}

TInstrumentSonde::TInstrumentSonde(TProject* project, TLegacyStream& legacy)
    : TIconInstrument(project, legacy, SondeCounter, TInstrumentSonde::ClassID)
{
    SetIdentity();
    AddLoadedToProject();
}

TInstrumentSonde::TInstrumentSonde(TProject* project, TProjectStream& stream)
    : TIconInstrument(project, stream, SondeCounter, TInstrumentSonde::ClassID)
{
    SetIdentity();
    AddLoadedToProject();
}

TInstrumentSonde::~TInstrumentSonde() = default;

TMapObject* TInstrumentSonde::Clone() const
{
    return new TInstrumentSonde(*this);
}
