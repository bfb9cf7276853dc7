#pragma once
// A row of locations between a start height and an end height: every attached sensor is measured (or
// computed) at every location, so one sensor yields a whole profile. The base of the profile, line,
// multi-segment and transect platforms. Never placed by itself.
#include "platforms/TSensorPlatform.h"

class T1DPlatform : public TSensorPlatform
{
public:
    static constexpr int EndHeightError = 14;
    // Location counts below this become it; a file or a channel that sets more fails the load or is
    // refused (every location is made at the end of the load).
    static constexpr int32_t MinimumLocationCount = 2;
    static constexpr int32_t MaximumLocationCount = 10000;

    ~T1DPlatform() override;

    // ---- Added virtual operations, in slot order ----
    virtual void DistributeLocations();
    virtual void SetStartHeightInUnits(double value);
    virtual void SetEndHeightInUnits(double value);

    // ---- Overrides ----
    void Write(TProjectStream& stream) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<T1DPlatform>();
    void SetLocationCount(int count) override;
    void CreateLocations() override;
    int LocationIndexOf(const TSensor* sensor, int j, int k) const override;
    TSensorLocation* GetLocation(const TSensor* sensor, int j, int k) override;

    // ---- Non-virtual operations ----
    double GetStartHeightInUnits() const { return StartHeight / HeightUnitFactor(); }
    double GetEndHeightInUnits() const { return EndHeight / HeightUnitFactor(); }
    double HeightUnitFactor() const;

    uint8_t ReservedByte = 0;
    double StartHeight = 0.0;
    double EndHeight = 0.0;

protected:
    T1DPlatform(TProject* project, TMapObject* carrier);
    T1DPlatform(TProject* project, TLegacyStream& legacy);
    T1DPlatform(TProject* project, TProjectStream& stream);

    // The height setters without units: store a change above 1e-8, redistribute, set or clear the
    // error (13 start, 14 end), change 13.
    void StoreStartHeight(double height);
    void StoreEndHeight(double height);
    // Every attached sensor matches its records to the new locations.
    void TellSensorsLocationsChanged();

private:
    // Fails the load when the count read is above MaximumLocationCount.
    void RefuseTooManyLocations();
};

template <> TChangeInterest HeardChangesOf<T1DPlatform>();
