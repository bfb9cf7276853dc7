#pragma once
// The concentration sensor the user places on platforms (sensor kind 2, kind code 24). In Measured mode
// it gives the concentrations from which the LS algebra engine solves the emission rates; in Unknown
// mode the engine predicts its concentrations. The class lists (all, enabled, enabled in Measured mode,
// enabled in Unknown mode) live in the session's project state and are kept by the sensors.
#include "sensors/TConcentrationSensor.h"

#include <vector>

class TLSConcentrationSensor : public TConcentrationSensor
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 43;

    TLSConcentrationSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TLSConcentrationSensor(const TLSConcentrationSensor& source);
    TLSConcentrationSensor(TProject* project, TLegacyStream& legacy);
    TLSConcentrationSensor(TProject* project, TProjectStream& stream);
    ~TLSConcentrationSensor() override;

    void SetEnabled(bool enabled) override;
    void SetGivenMode(uint8_t mode) override;
    void OnResetRequest() override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TLSConcentrationSensor>();
    TMapObject* Clone() const override;

    // The class lists.
    static std::vector<TMapObject*>& AllSensors();
    static std::vector<TMapObject*>& EnabledSensors();
    static std::vector<TMapObject*>& MeasuredSensors();
    static std::vector<TMapObject*>& UnknownSensors();
    // The record counts of the enabled sensors together (the backward model's progress total).
    static int CountEnabledRecords();
    // Enabled sensors in Measured (Unknown) mode that measure the species.
    static int CountMeasuredSensors(int species);
    static int CountUnknownSensors(int species);
    // The n-th (from 0) enabled sensor in Measured mode that measures the species, or null.
    static TLSConcentrationSensor* GetMeasuredSensor(int species, int n);

private:
    void SetIdentity();
    void JoinLists();
    void LeaveModeLists();
};

template <> TChangeInterest HeardChangesOf<TLSConcentrationSensor>();
