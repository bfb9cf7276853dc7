#pragma once
// The temperature field: the physical field that supplies the air temperature.
//
// The screen temperature (1.5 m) is the user's value, or, while given-mode thermometers or sonic
// anemometers exist, the wind model's estimate of each step. The working temperature (AirTemperature) is
// the mean of the measured temperatures, or the screen temperature without sensors, or the mean of the
// model profile over the lowest 20 m when the concentration field adjusts for sensor height. For the wind
// model with directly specified stability it computes the temperature scale T* and the surface
// temperature that follows from it (written to the map surface).
//
// Temperatures are in degrees C unless stated.
#include "atmosphere/TPhysicalField.h"
#include "mapobjects/Units.h"

#include <cstdint>
#include <string>

class TSensorLocation;
class TMOSurfaceLayerModel;

class TTemperatureField : public TPhysicalField
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 86;
    // Status codes.
    static constexpr int ScreenTemperatureError = 51; // error: the specified screen temperature
    static constexpr int SensorDataError = 116; // error: a given-mode temperature sensor
    static constexpr int UnlikelyTemperatureWarning = 51;
    static constexpr int NoSensorsWarning = 10; // temperatures needed but no given-mode sensor
    static constexpr int DataNotUsedNotice = 10; // given-mode sensor data nobody needs
    // Change codes.
    static constexpr uint8_t TemperatureChanged = 51;
    static constexpr uint8_t UnitsChanged = 52;
    static constexpr uint8_t ValidityChanged = 99;

    // The height of the screen temperature (m) and the absolute zero of the scale (degrees C).
    static constexpr double ScreenHeight = 1.5;
    static constexpr double AbsoluteZero = -KelvinOffset;
    // A screen temperature of at least this magnitude is unlikely (warning 51).
    static constexpr double UnlikelyTemperature = 80.0;

    // A new field (defaults of the program settings); without `legacy` it looks at the sensors.
    TTemperatureField(TProject* project, TAtmosphere* atmosphere, bool legacy);
    TTemperatureField(TProject* project, TProjectStream& stream);
    ~TTemperatureField() override;

    // ---- Overrides, in slot order ----
    void DefineChannels() override;
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void AppendNoticeMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TTemperatureField>();
    void WriteSummary(TStringList& list) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;

    // ---- Setters ----
    void SetScreenTemperature(double celsius);
    void SetScreenTemperatureInUnits(double value);
    double GetScreenTemperatureInUnits() const;
    void SetScreenTemperatureValid(bool valid);
    void SetTemperatureUnits(uint8_t units);
    void SetGivenSensorCount(int32_t count);
    void SetUseSensors(uint8_t use);

    // ---- Queries ----
    double GetTemperature() const { return AirTemperature; }
    // The wind model's temperature at z while the concentration field adjusts for sensor height,
    // otherwise the working temperature.
    double GetTemperatureAtHeight(double z) const;
    // GetTemperatureAtHeight in kelvins (the ppbv and ppmv conversions of concentration sensors).
    double GetAbsoluteTemperature(double z) const;
    // The wind model's temperature at the location's height, always.
    double GetTemperatureAt(const TSensorLocation& location) const;
    std::string GetUnitName() const;

    // ---- Computations for the wind model ----
    // T* from u*, Zo and L (m); sets the map surface's temperature as well. Returns the new TStar.
    double ComputeTStar(double uStar, double zo, double moLength);
    // The surface temperature that fits the screen temperature or the given-mode sensors on the profile
    // of TStar; written to the map surface, and returned.
    double ComputeSurfaceTemperature(double zo, double moLength);

    // Counts the sensors and the needs of the project and sets the flags and codes that follow.
    // `arriving` is a sensor that announced itself but is not in the object list yet.
    void UpdateSensors(TMapObject* arriving = nullptr);
    void UpdateAirTemperature();

    // ---- Fields (stream field number) ----
    double AirTemperature = 20.0; // 0
    int32_t GivenSensorCount = 0; // 1
    uint8_t UseSensors = 0; // 2: the channel's given flag
    uint8_t TemperatureUnits = 0; // 3: index into the temperature units "C", "K", "F"
    double ScreenTemperature = 20.0; // 4
    bool ScreenTemperatureValid = true; // 5
    double TStar = 0.0; // 6: K
    TDataChannel* Channel = nullptr; // "Screen (1.5 m) Temperature (" + unit + ")"

private:
    void SetIdentity();
    std::string ChannelLabel() const;
    TMOSurfaceLayerModel* WindModel() const;
    bool AdjustsForSensorHeight() const;
    // Whether a surface-layer profile that the wind model uses as a source reads temperatures.
    bool ProfilesUseTemperatures() const;
};

template <> TChangeInterest HeardChangesOf<TTemperatureField>();
