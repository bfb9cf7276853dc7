#pragma once
// What the surface-layer wind model reads of a surface-layer profile (the map object of kind 68 that an
// instrument tower creates): the results of its last fit or Richardson estimate, its type and whether
// its Zo is the map surface's. The profile inherits this beside its map-object base; the model reads it
// through dynamic_cast and takes the profile's valid flag and error codes from the map object.
#include <cstdint>

class TMapObject;

// Profile types (Mode).
namespace ProfileMode {
constexpr int8_t None = -1;
constexpr int8_t SpeedFit = 0;
constexpr int8_t FullFit = 2;
constexpr int8_t BulkRichardson = 3;
constexpr int8_t GradientRichardson = 4;
} // namespace ProfileMode

class TProfileResults
{
public:
    virtual ~TProfileResults() = default;
    virtual double GetUStar() const = 0; // m/s
    virtual double GetTStar() const = 0; // K, positive is stable
    virtual double GetZo() const = 0; // m, fitted or the map surface's
    virtual double GetMOLength() const = 0; // m
    virtual double GetSurfaceTemperature() const = 0; // degrees C, at height Zo
    virtual double GetRichardsonNumber() const = 0; // of the last Richardson estimate
    virtual double GetRichardsonHeight() const = 0; // m, the height the number refers to
    // 2 full fit, 0 speed-profile fit, 4 gradient Ri, 3 bulk Ri, -1 none.
    virtual int8_t GetMode() const = 0;
    // True while the profile's Zo is the map surface's.
    virtual bool IsZoGiven() const = 0;
    // Whether the sensor is one of those the profile fits.
    virtual bool IsProfileSensor(const TMapObject* sensor) const = 0;
};
