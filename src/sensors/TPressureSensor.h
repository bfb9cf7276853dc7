#pragma once
// A pressure sensor (sensor kind 6, kind code 30): the air pressure at its height. Measured readings are
// checked against the barometric pressure the pressure field expects there; in Unknown mode the sensor
// reports the field's pressure. Old files kept the site elevation here: loading them hands it on.
#include "sensors/TSensor.h"

class TPressureSensor : public TSensor, public TPressureReadout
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

    void DefineChannels() override;
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void FinishLoading() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TPressureSensor>();
    void SetHeightInUnits(double height) override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector) override;
    bool SelectUnits(TDataChannel* channel, int selector, int index) override;
    bool OwnsChannel(TDataChannel* channel, int selector) const override;
    double GetValueAt(int channelIndex, int j, int k) override;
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
    std::string ChannelText(TDataChannel* channel, bool display);

    TDataChannel* PressureChannel = nullptr;
};

template <> TChangeInterest HeardChangesOf<TPressureSensor>();
