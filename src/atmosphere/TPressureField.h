#pragma once
// The pressure field: the physical field that supplies the air pressure at a height. Without given-mode
// pressure sensors it estimates the pressure from the map surface's elevation with a barometric formula;
// with them it takes the mean of their readings, renewed at every step. Pressures in pascal, heights and
// elevations in metres. The field has no channels of its own.
#include "atmosphere/TPhysicalField.h"

#include <cstdint>

class TSensorLocation;

class TPressureField : public TPhysicalField
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 63;
    // Status codes.
    static constexpr int SensorDataError = 116; // error: a given-mode pressure sensor
    static constexpr int FromElevationWarning = 59; // pressure needed and estimated from the elevation
    static constexpr int DataNotUsedNotice = 10; // given-mode sensor data nobody needs

    // The constants of the barometric formula: standard pressure p0 (Pa), reference temperature (K) and
    // molar mass of air (kg/mol), with the shared gas constant and gravity.
    static constexpr double ReferenceTemperature = 288.15;
    static constexpr double MolarMassOfAir = 0.028964;
    // H = R T / (M g), about 8434.87 m.
    static constexpr double BarometricScaleHeight =
        UniversalGasConstant * ReferenceTemperature / (MolarMassOfAir * Gravity);
    // The scale height of the reduction of a reading to sea level, and its inverse.
    static constexpr double DefaultScaleHeight = 8440.0;
    static constexpr double InverseDefaultScaleHeight = 1.0 / 8440.0;

    TPressureField(TProject* project, TAtmosphere* atmosphere, bool legacy);
    TPressureField(TProject* project, TProjectStream& stream);
    ~TPressureField() override;

    // ---- Overrides, in slot order ----
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void AppendNoticeMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TPressureField>();
    void WriteSummary(TStringList& list) const override;

    // p0 exp(-(z + E) / H), with E the map surface's elevation.
    double BarometricPressure(double z) const;
    // BarometricPressure while estimating from the elevation, else SurfacePressure at every height.
    double GetPressure(double z) const;
    double GetPressureAt(const TSensorLocation& location) const;
    void SetEstimateFromElevation(bool estimate);
    // ReferencePressure = p exp(z / 8440): a reading p at z metres above sea level.
    void SetReferenceFromReading(double z, double pressure);

    // Counts the sensors and the needs of the project and sets the flags and codes that follow.
    // `arriving` is a sensor that announced itself but is not in the object list yet.
    void UpdateSensors(TMapObject* arriving = nullptr);

    // ---- Fields (stream field number) ----
    double ReferencePressure = 101325.0; // 0: kept in the file only
    double ScaleHeight = DefaultScaleHeight; // 1
    double InverseScaleHeight = InverseDefaultScaleHeight; // 2
    bool EstimateFromElevation = true; // 3
    double SurfacePressure = 101325.0; // 4

private:
    void SetIdentity();
    double Elevation() const;
};

template <> TChangeInterest HeardChangesOf<TPressureField>();
