#pragma once
// What a surface-layer profile reads of the sensor platform it belongs to: the sensors mounted on it, in
// the platform's order, and the instrument that carries it (the tower), whose names and position the
// profile shows as its own. The tower's platform inherits this beside its map-object base; the profile
// finds it through dynamic_cast, and reads the sensors through atmosphere/TSensorInterfaces.h.
class TMapObject;

class TProfileOwner
{
public:
    virtual ~TProfileOwner() = default;
    virtual int GetSensorCount() const = 0;
    // The sensor at the index in attachment order; null for an index out of range.
    virtual TMapObject* GetSensor(int index) const = 0;
    // The instrument carrying the platform, or null.
    virtual TMapObject* GetInstrument() const = 0;
};
