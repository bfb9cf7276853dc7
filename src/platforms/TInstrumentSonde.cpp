#include "platforms/TInstrumentSonde.h"

#include "mapobjects/TProjectStream.h"
#include "platforms/TPointPlatform.h"
#include "project/TSession.h"

namespace {

int32_t& SondeCounter()
{
    return Session().Program.KindStates.Of<TKindNumber<TInstrumentSonde>>().Value;
}

} // namespace

void TInstrumentSonde::SetIdentity()
{
    Kind = KindCode(TKind::InstrumentSonde);
    Deletable = true;
    BaseName = "Instrument Sonde";
    SetPictures("SONDE", TPoint{-1, 10});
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
