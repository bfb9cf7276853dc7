#pragma once
// A pressure sensor (sensor kind 6, kind code 30): the air pressure at its height. Measured readings are
// checked against the barometric pressure the pressure field expects there; in Unknown mode the sensor
// reports the field's pressure. Old files kept the site elevation here: loading them hands it on.
#include "sensors/TScalarSensor.h"

class TPressureSensor : public TScalarSensor, public TPressureReadout
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 64;
    // Error 56: outside 0.1 to 120000 Pa; warning 56: more than 20 % off the barometric pressure.
    static constexpr int PressureError = 56;
    static constexpr double LowestHeight = -408.0;
    static inline const std::string NameBase = "Pressure Sensor ";

    TPressureSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TPressureSensor(const TPressureSensor& source);
    TPressureSensor(TProject* project, TLegacyStream& legacy);
    TPressureSensor(TProject* project, TProjectStream& stream);

    void SetPressureUnits(int8_t units);
    void SetPressure(double pascals);
    void SetPressureInUnits(double value);
    double GetPressureInUnits() const;
    std::string GetPressureUnitName() const;
    double GetPressure() const override { return Pressure; }

    const TScalarQuantity& Quantity() const override;
    double Reading() const override { return Pressure; }
    void SetReading(double value) override { SetPressure(value); }
    int8_t ReadingUnits() const override { return PressureUnits; }

    void Write(TProjectStream& stream) const override;
    void FinishLoading() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TPressureSensor>();
    void SetHeightInUnits(double height) override;
    bool IsValidChannel(TDataChannel* channel) const override;
    void WriteSummary(TStringList& list) const override;
    TMapObject* Clone() const override;

    bool LegacyElevationFlag = false;
    double LegacyElevation = 0.0;
    double Pressure = 101305.994; // Pa
    int8_t PressureUnits = 0;
    int8_t LegacyElevationUnits = 0;

private:
    void SetIdentity();
    // Warning 56 by the 0.8/1.2 test against the barometric pressure at the sensor's height.
    void CheckAgainstBarometric();

protected:
    void StoreReadingUnits(int8_t units) override { PressureUnits = units; }
    bool FieldValid() const override;
    std::optional<double> FieldReadingAt(const TSensorLocation& location) const override;
};

template <> TChangeInterest HeardChangesOf<TPressureSensor>();
