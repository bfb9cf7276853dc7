#pragma once
// The ground of the map as the model and the atmosphere see it: the roughness length, the surface
// temperature, the elevation and the map colour, with the setters that keep their notices right. The
// map surface (shapes/TMapSurface) is the one object built on it; the project and the atmosphere hold
// it through this class, so that they need nothing of the shapes.
//
// Its constructors register nothing (the most-derived class does); each enters the object as the
// project's map surface.
#include "mapobjects/TMoveableMapObject.h"

#include <cstdint>
#include <string>

class TGroundSurface : public TMoveableMapObject
{
public:
    static constexpr int ZoNotUsableError = 36;
    static constexpr double MaximumZo = 0.15; // metres, unless the user overrides the limit

    ~TGroundSurface() override;

    // Stores a new roughness length; a value above 0.15 m is refused unless the override is set.
    // Returns whether it was taken.
    bool SetZo(double zo);
    void SetZoValid(bool valid);
    void SetRoughnessUnknown(bool unknown);
    void SetTemperature(double celsius);
    void SetTemperatureValid(bool valid);
    void SetColor(uint32_t color);

    uint32_t MapColor = 0xD0FFFF;    // 0x00BBGGRR
    double Zo = 0.01;                // metres
    uint8_t RoughnessUnknown = 0;    // 1 while a model calculates Zo
    bool ZoOverride = false;         // the user lifted the 0.15 m limit
    double Temperature = 20.0;       // degrees C
    bool TemperatureValid = true;
    double Elevation = 0.0;          // metres
    int32_t ElevationUnit = 0;       // index in the length-unit table
    std::string ElevationLabel = "Elevation (m)";

protected:
    TGroundSurface(TProject* project, TPoint position);
    TGroundSurface(TProject* project, TLegacyStream& legacy);
    TGroundSurface(TProject* project, TProjectStream& stream);

private:
    void EnterInProject();
};
