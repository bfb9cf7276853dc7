#pragma once
// The map surface: the base map, the colour key of class 2 that every project owns. It paints the whole
// map in its colour as the background and holds the site's roughness length Zo (metres), the surface
// temperature (degrees C) and the elevation (metres), on three data channels. Zo is given (typed, or
// chosen from the surface-type table) or unknown (derived by the wind model); so is the temperature.
#include "mapobjects/TGroundSurface.h"
#include "shapes/TProjectColor.h"
#include "shapes/TSurfaceType.h"

#include <cstdint>
#include <string>

// The project and the atmosphere reach it through TGroundSurface (Project->MapSurface).
class TMapSurface : public TProjectColor, public TGroundSurface
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 48;
    static constexpr int ElevationError = 97;
    static constexpr int TemperatureWarning = 51;
    static constexpr int SurfaceTypeNotice = 35;
    static constexpr double MaximumOverriddenZo = 1.0;
    static inline const std::string TypeLabel = "Map Surface";
    // Change codes.
    static constexpr uint8_t SurfaceTypeChanged = 35;
    // ZoChanged, ZoUnitChanged and ElevationChanged are the ground surface's.
    static constexpr uint8_t TemperatureChanged = 51;
    static constexpr uint8_t TemperatureUnitChanged = 52;
    static constexpr uint8_t ElevationUnitChanged = 55;
    static constexpr uint8_t UnknownChanged = 88;
    static constexpr uint8_t ZoValidChanged = 98;
    static constexpr uint8_t TemperatureValidChanged = 99;
    static constexpr uint8_t OverrideChanged = 120;

    static std::string_view TemperatureUnitName(int index); // "C", "K", "F"
    static std::string_view ElevationUnitName(int index); // "m", "ft."
    // The project's map surface, or null.
    static TMapSurface* OfProject(const TProject* project);

    TMapSurface(TProject* project, int mapWidth, int mapHeight);
    TMapSurface(TProject* project, TLegacyStream& legacy);
    TMapSurface(TProject* project, TProjectStream& stream);
    ~TMapSurface() override;

    // ---- Setters ----
    // Every typed, measured or derived Zo (metres). While no run is busy, more than 0.15 m is refused
    // without the override, with a message. Returns whether the value was taken.
    bool SetZo(double zo) override;
    void SetZoInUnits(double value);
    double GetZoInUnits() const;
    void SetSurfaceType(int index);
    void SetZoByValue(bool byValue);
    void SetZoUnits(uint8_t index);
    void SetOverrideMaxZo(bool override);
    void SetZoValid(bool valid) override;
    void SetTemperatureValid(bool valid) override;
    void SetRoughnessUnknown(bool unknown) override;
    void SetTemperatureUnknown(bool unknown);
    void SetTemperature(double celsius) override;
    void SetTemperatureInUnits(double value);
    double GetTemperatureInUnits() const;
    void SetTemperatureUnits(uint8_t index);
    void SetElevation(double metres);
    void SetElevationInUnits(double value);
    double GetElevation() const { return Elevation; }
    double GetElevationInUnits() const;
    uint8_t GetElevationUnits() const { return ElevationUnit; }
    void SetElevationUnits(uint8_t index);
    std::string GetElevationLabel() const override;
    void SetColor(uint32_t color);
    // The user picks the base map colour; the colour now in force.
    uint32_t PickColor(bool keepTable);

    // ---- Overrides ----
    void SetSelected(bool selected) override;
    void SetGivenMode(uint8_t mode) override;
    void CanvasResized(int width, int height) override;
    void OnButtonDown(TMessage& message) override;
    void BuildPopupMenu() override;
    void ShowPropertiesDialog(bool flag) override;
    void MapResized(int width, int height) override;
    void Draw(QPainter* canvas) override;
    void DefineChannels() override;
    void UpdateScreenPosition() override;
    void OnResetRequest() override;
    bool IsVisibleInCurrentMode() const override;
    bool HitTest(int x, int y) const override;
    std::string GetQualifiedName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void FinishLoading() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void AppendNoticeMessages(TStringList& list) const override;
    void EditProperties(void* caller, bool flag) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TMapSurface>();
    void WriteSummary(TStringList& list) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;

    // ---- TGroundSurface ----
    TMapObject& AsMapObject() override { return *this; }
    const TMapObject& AsMapObject() const override { return *this; }
    uint32_t GetMapColor() const override { return Color; }

    // ---- Fields (Zo, RoughnessUnknown, ZoOverride, ZoValid, Temperature, TemperatureValid, Elevation
    // and ElevationUnit are the ground values of TGroundSurface) ----
    bool SpareFlag = true;
    int32_t MapWidth = 800;
    int32_t MapHeight = 600;
    uint8_t SpareMode = 0;
    uint8_t TemperatureUnknown = 1;
    bool ZoByValue = true;
    uint8_t ZoUnit = 2;
    uint8_t SurfaceType = 5;
    uint8_t TemperatureUnit = 0;
    double SpareValue = 0.0;
    TRect MapRectangle;
    // The colour the colour dialog left (0x00BBGGRR), preset to the configured map colour.
    uint32_t PickedColor = 0;

private:
    void SetIdentity();
    void FollowSurfaceType();
    bool ZoOutOfRange() const;
    void UpdateZoError();
    std::string ZoLabel() const;
    std::string ChannelValue(TDataChannel* channel, bool display) const;
    void AddValueLine(TStringList& list, TDataChannel* channel, bool unknown, bool valid) const;
    TDataChannel* ZoChannel = nullptr;
    TDataChannel* TemperatureChannel = nullptr;
    TDataChannel* ElevationChannel = nullptr;
    bool ReadFromLegacy = false;
};

template <> TChangeInterest HeardChangesOf<TMapSurface>();
