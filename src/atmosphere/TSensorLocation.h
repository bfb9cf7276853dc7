#pragma once
// One measurement point of a sensor platform: a map position in pixels and a height in metres, with the
// sensor it was made for. The platform owns its locations; every sensor of a platform shares them, and
// the atmosphere and the dispersion models read x, y and z through the sensors (TSensorReadout).
#include <cstdint>

class TMapObject;
class TProjectStream;
class TLegacyStream;

class TSensorLocation
{
public:
    TSensorLocation() = default;
    // A location of one sensor (point platforms): its object id is kept with it.
    TSensorLocation(TMapObject* sensor, double height, double east, double north);
    // A location without a sensor (profiles, lines, grids).
    TSensorLocation(double height, double east, double north);
    // Read from a file: the sensor link stays null until the platform attaches the sensor.
    explicit TSensorLocation(TLegacyStream& legacy);
    explicit TSensorLocation(TProjectStream& stream);
    TSensorLocation(const TSensorLocation&) = default;
    TSensorLocation& operator=(const TSensorLocation&) = default;
    virtual ~TSensorLocation() = default;

    // Class ID -3: fields 0 x, 1 y, 2 z (doubles), 3 sensor id.
    void Write(TProjectStream& stream) const;
    // 0 x, 1 y, 2 z; any other index changes nothing.
    void SetCoordinate(int index, double value);

    int32_t SensorId = 0;
    double x = 0.0; // map pixels
    double y = 0.0; // map pixels
    double z = 0.0; // metres above the ground
    TMapObject* Sensor = nullptr; // the sensor; not owned, not stored
};
