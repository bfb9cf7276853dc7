/*
 * Builds a wind-speed sensor on top of TAnemometer, new or from a project stream, and keeps one
 * extra number in a field block of its own. Loading and saving both let the base class go first.
 */
#include "sensors/TCupAnemometer.h"

#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "sensors/SensorKinds.h"

void TCupAnemometer::SetIdentity()
{
    Kind = KindCode(TKind::CupAnemometer);
    SensorKind = SensorKindIndex::CupAnemometer;
    BaseName = "Cup Anemometer";
}

TCupAnemometer::TCupAnemometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TAnemometer(project, platform, mode)
{
    // Must come before the naming, since the unique name is built from BaseName.
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    AddToProject(true);
    // The height default belongs to the standard anemometer; a cup stands at 10 m.
    SetUpNew(TAnemometer::MetreUnit, 10.0);
}

TCupAnemometer::TCupAnemometer(TProject* project, TProjectStream& stream) : TAnemometer(project, stream)
{
    SetIdentity();
    stream.SetClassID(TCupAnemometer::ClassID);
    stream.ReadDouble(0, CupParameter);
    AddLoadedToProject();
}

void TCupAnemometer::Write(TProjectStream& stream) const
{
    TAnemometer::Write(stream);
    stream.SetClassID(TCupAnemometer::ClassID);
    stream.WriteDouble(0, CupParameter);
}

std::string TCupAnemometer::GetUnitsText(int channelIndex) const
{
    if (channelIndex == 0)
        return TSensor::GetUnitsText(channelIndex);
    return channelIndex == 1 ? "m/s" : "????";
}
