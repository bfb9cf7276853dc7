#include "sensors/TBGConcentrationSensor.h"

#include "atmosphere/TAtmosphere.h"
#include "mapobjects/TObjectList.h"

void TBGConcentrationSensor::SetIdentity()
{
    Kind = KindCode(TKind::BGConcentrationSensor);
    Family = FamilyCode::Sensor;
    Deletable = false;
    GivenModeAllowed = true;
    BaseName = Name = "Background Concentration";
}

TBGConcentrationSensor::TBGConcentrationSensor(TProject* project, TMapObject* platform, bool)
    : TMapObject(project), Platform(platform)
{
    SetIdentity();
    AddToProject(true);
}

TBGConcentrationSensor::TBGConcentrationSensor(TProject* project, TLegacyStream& legacy) : TMapObject(project, legacy)
{
    AddLoadedToProject();
}

TBGConcentrationSensor::TBGConcentrationSensor(TProject* project, TProjectStream& stream)
    : TMapObject(project, stream)
{
    AddLoadedToProject();
}

void TBGConcentrationSensor::ResolveLinks()
{
    TMapObject::ResolveLinks();
    if (const auto* atmosphere = dynamic_cast<const TAtmosphere*>(FindMapObjectOfKind(TKind::Atmosphere)))
        Platform = FindMapObjectById(atmosphere->PointPlatformId);
}

void TBGConcentrationSensor::SetPlatform(TMapObject* platform)
{
    if (platform == Platform)
        return;
    Platform = platform;
    MarkChanged(ChangeCode::Moved, true);
}

int TBGConcentrationSensor::CountSpeciesUsers(int) const
{
    return 0;
}

bool TBGConcentrationSensor::MeasuresSpecies(int) const
{
    return false;
}

uint8_t TBGConcentrationSensor::GetConcentrationUnits(int) const
{
    return 0;
}

bool TBGConcentrationSensor::UsesMixingRatioUnits() const
{
    return false;
}
