/*
 * Builds a measurement location from a sensor, from plain coordinates or from either of two file
 * formats, and writes it back in the numbered-field format. Reading restores only the coordinates
 * and the sensor's id.
 */
#include "atmosphere/TSensorLocation.h"

#include "mapobjects/TMapObject.h"
#include "mapobjects/TProjectStream.h"

TSensorLocation::TSensorLocation(TMapObject* sensor, double height, double east, double north)
    : SensorId(sensor != nullptr ? sensor->ObjectId : 0), x(east), y(north), z(height), Sensor(sensor)
{}

TSensorLocation::TSensorLocation(double height, double east, double north) : x(east), y(north), z(height)
{}

TSensorLocation::TSensorLocation(TLegacyStream& legacy)
{
    // The legacy format carries no field numbers, so these four reads must keep this order: x, y,
    // z, then the id.
    legacy.ReadDouble(x);
    legacy.ReadDouble(y);
    legacy.ReadDouble(z);
    legacy.ReadInt32(SensorId);
}

TSensorLocation::TSensorLocation(TProjectStream& stream)
{
    stream.SetClassID(ClassIDs::TSensorLocation);
    stream.ReadDouble(0, x);
    stream.ReadDouble(1, y);
    stream.ReadDouble(2, z);
    stream.ReadInt32(3, SensorId);
}

void TSensorLocation::Write(TProjectStream& stream) const
{
    stream.SetClassID(ClassIDs::TSensorLocation);
    stream.WriteDouble(0, x);
    stream.WriteDouble(1, y);
    stream.WriteDouble(2, z);
    stream.WriteInt32(3, SensorId);
}

void TSensorLocation::SetCoordinate(int index, double value)
{
    switch (index) {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    default: break;
    }
}
