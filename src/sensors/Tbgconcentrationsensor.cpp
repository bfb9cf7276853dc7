/*
 * Registers a map object that has little beyond its fixed identity, made new on a platform or read
 * from either kind of stream.
 */
#include "sensors/Tbgconcentrationsensor.h"

void TBGConcentrationSensor::SetIdentity()
{
    Kind = 25;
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

// Neither loading constructor calls SetIdentity, and Platform keeps its null default.
TBGConcentrationSensor::TBGConcentrationSensor(TProject* project, TLegacyStream& legacy) : TMapObject(project, legacy)
{
    AddLoadedToProject();
}

TBGConcentrationSensor::TBGConcentrationSensor(TProject* project, TProjectStream& stream)
    : TMapObject(project, stream)
{
    AddLoadedToProject();
}
