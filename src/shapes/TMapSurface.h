#pragma once
// The map surface: the map's background object covering the whole map, with the roughness length, the
// surface temperature and the elevation that the wind model and other objects read. This is a stand-in
// until the surfaces arrive: it keeps those values and writes and reads the root, bus and moveable
// record; the real class replaces it under the same name and kind code.
#include "mapobjects/TMoveableMapObject.h"

#include <cstdint>

class TMapSurface : public TMoveableMapObject
{
public:
    static constexpr int ZoNotUsableError = 36;
    static constexpr double MaximumZo = 0.15; // metres, unless the user overrides the limit

    TMapSurface(TProject* project, int mapWidth, int mapHeight);
    TMapSurface(TProject* project, TLegacyStream& legacy);
    TMapSurface(TProject* project, TProjectStream& stream);
    ~TMapSurface() override;

    // Stores a new roughness length; a value above 0.15 m is refused unless the override is set.
    // Returns whether it was taken.
    bool SetZo(double zo);
    void SetZoValid(bool valid);
    void SetRoughnessUnknown(bool unknown);
    void SetTemperature(double celsius);
    void SetTemperatureValid(bool valid);
    void SetColor(uint32_t color);

    // The map surface is never selected; a press on it clears the selection (in the query tool it shows
    // itself in the information panel).
    void SetSelected(bool selected) override;
    void OnButtonDown(TMessage& message) override;
    // The whole map in the surface's colour: the background every other object is drawn on.
    void Draw(QPainter* canvas) override;

    uint32_t MapColor = 0xD0FFFF;    // 0x00BBGGRR
    double Zo = 0.01;                // metres
    uint8_t RoughnessUnknown = 0;    // 1 while a model calculates Zo
    bool ZoOverride = false;         // the user lifted the 0.15 m limit
    double Temperature = 20.0;       // degrees C
    bool TemperatureValid = true;
    double Elevation = 0.0;          // metres
    int32_t ElevationUnit = 0;       // index in the length-unit table
    std::string ElevationLabel = "Elevation (m)";

private:
    void SetIdentity();
};
