/*
 * Puts a kind, a name and one stored number on top of TTemperatureSensor and leaves the measuring
 * to it. The number belongs to the class, not the object, and lives in the session's project
 * state, so saving any sensor writes the current shared value.
 */
#include "sensors/THeatFluxSensor.h"

#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

namespace {

// The class's number, written with every object of the class and set by every one read.
int32_t& HeatFluxSensorCopies()
{
    // Returned by reference so that callers can raise it or read a stored value straight into it.
    return Session().Project.KindStates.Of<TKindNumber<THeatFluxSensor>>().Value;
}

} // namespace

THeatFluxSensor::THeatFluxSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TTemperatureSensor(project, platform, mode)
{
    Kind = KindCode(TKind::HeatFluxSensor);
    SensorKind = SensorKindIndex::HeatFlux;
    BaseName = "Heat Flux Sensor";
    Name = UniqueObjectName(BaseName);
    AddToProject(true);
}

THeatFluxSensor::THeatFluxSensor(const THeatFluxSensor& source) : TTemperatureSensor(source)
{
    // A copy raises the shared number, from 3 to 4 for example; the constructor of a new sensor
    // leaves it alone.
    ++HeatFluxSensorCopies();
    Name = UniqueObjectName(BaseName);
    AddToProject(false);
}

THeatFluxSensor::THeatFluxSensor(TProject* project, TLegacyStream& legacy) : TTemperatureSensor(project, legacy)
{
    legacy.ReadInt32(HeatFluxSensorCopies());
    AddLoadedToProject();
}

THeatFluxSensor::THeatFluxSensor(TProject* project, TProjectStream& stream) : TTemperatureSensor(project, stream)
{
    stream.SetClassID(THeatFluxSensor::ClassID);
    stream.ReadInt32(0, HeatFluxSensorCopies());
    AddLoadedToProject();
}

void THeatFluxSensor::Write(TProjectStream& stream) const
{
    TTemperatureSensor::Write(stream);
    stream.SetClassID(THeatFluxSensor::ClassID);
    stream.WriteInt32(0, HeatFluxSensorCopies());
}

TMapObject* THeatFluxSensor::Clone() const
{
    return new THeatFluxSensor(*this);
}
