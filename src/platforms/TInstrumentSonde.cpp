#include "platforms/TInstrumentSonde.h"

#include "mapobjects/TProjectStream.h"
#include "platforms/TPointPlatform.h"
#include "project/TSession.h"

namespace {

int32_t& Counter()
{
    return Session().Program.SondeCounter;
}

} // namespace

void TInstrumentSonde::SetIdentity()
{
    Kind = KindCode(TKind::InstrumentSonde);
    Deletable = true;
    BaseName = "Instrument Sonde";
    SetPictures("SONDE", TPoint{-1, 10});
}

TInstrumentSonde::TInstrumentSonde(TProject* project, TPoint position) : TIconInstrument(project, position)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    CreatePointPlatform(NewPlatformHeight);
    AddToProject(true);
}

TInstrumentSonde::TInstrumentSonde(const TInstrumentSonde& source) : TIconInstrument(source)
{
    ++Counter();
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    SetPlatform(new TPointPlatform(Project, this));
    AddToProject(false);
}

TInstrumentSonde::TInstrumentSonde(TProject* project, TLegacyStream& legacy) : TIconInstrument(project, legacy)
{
    legacy.ReadInt32(Counter());
    SetIdentity();
    AddLoadedToProject();
}

TInstrumentSonde::TInstrumentSonde(TProject* project, TProjectStream& stream) : TIconInstrument(project, stream)
{
    SetIdentity();
    stream.SetClassID(ClassIDs::TInstrumentSonde);
    stream.ReadInt32Default(0, Counter(), Counter());
    AddLoadedToProject();
}

TInstrumentSonde::~TInstrumentSonde() = default;

void TInstrumentSonde::Write(TProjectStream& stream) const
{
    TIconInstrument::Write(stream);
    stream.SetClassID(ClassIDs::TInstrumentSonde);
    stream.WriteInt32(0, Counter());
}

TMapObject* TInstrumentSonde::Clone() const
{
    return new TInstrumentSonde(*this);
}
