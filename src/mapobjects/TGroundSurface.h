#pragma once
// The ground of the map as the model and the atmosphere see it: the roughness length, the surface
// temperature, the elevation and the map colour, with the setters that keep their notices right. The
// map surface (shapes/TMapSurface) is the one object that is a ground surface; the project and the
// atmosphere hold it through this class, so that they need nothing of the shapes.
//
// It is not a map object itself (the map surface is one through its colour key): AsMapObject gives the
// map object it is. The map surface enters itself as the project's map surface and leaves on deletion.
#include <cstdint>
#include <string>

class TMapObject;

class TGroundSurface
{
public:
    static constexpr int ZoNotUsableError = 36;
    static constexpr double DefaultZo = 0.01; // metres, where nothing better is known
    static constexpr double MaximumZo = 0.15; // metres, unless the user overrides the limit
    static inline const std::string ZoLimitText = "Maximum Zo is 15 cm unless you override the limit.";
    // Change codes of the roughness length, which the models and sensors that depend on it hear.
    static constexpr uint8_t ZoChanged = 36;
    static constexpr uint8_t ZoUnitChanged = 37;
    // The elevation changed, which the pressure field follows.
    static constexpr uint8_t ElevationChanged = 97;

    // The one roughness limit: whether `zo` (metres) is above it with the override as given, and the
    // value a form shows instead (the limit itself). 15 cm typed in another unit and read back through
    // the unit's factor may come out a rounding above it, and still passes.
    static bool ZoAboveLimit(double zo, bool overridden) { return zo > MaximumZo * (1.0 + 1e-9) && !overridden; }
    static double ZoWithinLimit(double zo, bool overridden) { return ZoAboveLimit(zo, overridden) ? MaximumZo : zo; }
    // The surface's roughness length, or the default one where there is no surface.
    static double ZoOrDefault(const TGroundSurface* surface) { return surface != nullptr ? surface->Zo : DefaultZo; }
    // Whether a change code of the surface says that its roughness length (or its unit) changed.
    static bool IsZoChange(uint8_t code) { return code == ZoChanged || code == ZoUnitChanged; }

    virtual ~TGroundSurface() = default;

    // The map object that is this surface.
    virtual TMapObject& AsMapObject() = 0;
    virtual const TMapObject& AsMapObject() const = 0;

    // Stores a new roughness length (metres); while no run is busy, a value above 0.15 m is refused
    // unless the override is set. Returns whether it was taken.
    virtual bool SetZo(double zo) = 0;
    virtual void SetZoValid(bool valid) = 0;
    virtual void SetRoughnessUnknown(bool unknown) = 0;
    virtual void SetTemperature(double celsius) = 0;
    virtual void SetTemperatureValid(bool valid) = 0;
    // The map colour, 0x00BBGGRR.
    virtual uint32_t GetMapColor() const = 0;
    // The label of the elevation, with its unit ("Surface elevation (m)").
    virtual std::string GetElevationLabel() const = 0;

    double Zo = DefaultZo; // metres
    uint8_t RoughnessUnknown = 0; // 1 while a model calculates Zo
    bool ZoOverride = false; // the user lifted the 0.15 m limit
    bool ZoValid = true;
    double Temperature = 20.0; // degrees C
    bool TemperatureValid = true;
    double Elevation = 0.0; // metres
    uint8_t ElevationUnit = 0; // index in the elevation-unit table ("m", "ft.")

protected:
    TGroundSurface() = default;
    TGroundSurface(const TGroundSurface&) = default;
    TGroundSurface& operator=(const TGroundSurface&) = default;
};
