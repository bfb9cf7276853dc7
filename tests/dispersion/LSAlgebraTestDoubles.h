/*
 * Stands in for the LS algebra engine's data with in-memory objects, so a test can fill the
 * inputs, hand them to the engine and then inspect what was written. TLSTestInputs gathers raw
 * pointers to the other doubles and owns none of them, so the test must keep those objects alive
 * as long as the inputs are used. Setters write straight into public members, with no validation
 * and no link between related values. Tracer and group numbers index fixed arrays unchecked, so
 * they must lie within those arrays; the sensor's ratio lookups are the exception and check their
 * indexes.
 */
#pragma once
// Test doubles of the objects the LS algebra engine reads and writes: sources, LS concentration sensors
// with their records, the background sensor and the inputs that gather them. Plain values that a test
// sets and reads back; out-of-table reads answer false as a short table would.
#include "dispersion/TLSAlgebraInputs.h"
#include "mapobjects/Strings.h"
#include "project/TTracerSpecies.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vortisan::test {

// The flags and the numbers are independent: a rate can be stored for a tracer the source does not
// emit, or for a source whose rate is not unknown. Tracer rates and group rates are also separate,
// so setting one leaves the other as it was.
class TLSTestSource : public TLSAlgebraSource
{
public:
    TLSTestSource(std::string name, bool unknown, std::vector<int> tracers, int group = 0)
        : Name(std::move(name)), Unknown(unknown), Group(group)
    {
        // Tracers not listed stay false from the member initializer; a repeated tracer has no
        // further effect.
        for (int t : tracers)
            Emits[static_cast<size_t>(t)] = true;
    }
    std::string GetDisplayName() const override { return Name; }
    bool EmitsTracer(int t) const override { return Emits[static_cast<size_t>(t)]; }
    bool IsRateUnknown() const override { return Unknown; }
    int GetGroupIndex() const override { return Group; }
    double GetEmissionRate(int t) const override { return Rate[static_cast<size_t>(t)]; }
    void SetEmissionRate(int t, double rate) override { Rate[static_cast<size_t>(t)] = rate; }
    void SetRateStdDev(int t, double sd) override { StdDev[static_cast<size_t>(t)] = sd; }
    void SetRateValid(int t, bool valid) override { Valid[static_cast<size_t>(t)] = valid; }
    void SetDetected(int t, bool detected) override { Detected[static_cast<size_t>(t)] = detected; }
    double GetGroupRate(int g) const override { return Groups[static_cast<size_t>(g)]; }
    void SetGroupRate(int g, double rate) override { Groups[static_cast<size_t>(g)] = rate; }

    std::string Name;
    bool Unknown = false;
    int Group = 0;
    std::array<bool, TracerCount> Emits{};
    std::array<double, TracerCount> Rate{};
    std::array<double, TracerCount> StdDev{};
    std::array<bool, TracerCount> Valid{};
    std::array<bool, TracerCount> Detected{};
    TGroupValues Groups{};
};

// The same value for every group.
inline TGroupValues Flat(double value)
{
    TGroupValues v;
    v.fill(value);
    return v;
}

class TLSTestSensor : public TLSAlgebraSensor
{
public:
    // Both ratio tables start empty, so a new record answers false to every ratio lookup until the
    // test adds rows.
    struct TRecord
    {
        double Height = 2.0;
        std::vector<TGroupValues> Area; // per enabled area source
        std::vector<TGroupValues> Point; // per enabled point source
        TGroupValues Samples{};
        std::array<double, TracerCount> Concentration{};
        std::array<double, TracerCount> Deviation{};
        bool Calculated = false;
    };

    // The record count must not be negative, because the cast would turn it into a huge size. With
    // 0 there are no records: ratio lookups answer false, but the other record accessors must not
    // be called.
    TLSTestSensor(std::vector<int> tracers, bool unknownMode, int records = 1) : UnknownMode(unknownMode)
    {
        for (int t : tracers)
            Measures[static_cast<size_t>(t)] = true;
        Records.resize(static_cast<size_t>(records));
    }
    std::string GetDisplayName() const override { return Name; }
    bool MeasuresTracer(int t) const override { return Measures[static_cast<size_t>(t)]; }
    bool IsUnknownMode() const override { return UnknownMode; }
    int GetRecordCount() const override { return static_cast<int>(Records.size()); }
    // Reads the sensor's own input value, not the records: SetRecordConcentration writes elsewhere
    // and never changes this answer.
    double GetConcentration(int t) const override { return Measured[static_cast<size_t>(t)]; }
    // In ug/m^3, as a new sensor shows it.
    std::string ConcentrationText(int, double c) const override { return FormatValue(c * 1e9) + " ug/m^3"; }
    double GetRecordHeight(int r) const override { return Records[static_cast<size_t>(r)].Height; }
    bool GetAreaRatios(int r, int k, TGroupValues& ratios) const override
    {
        return Lookup(r, k, &TRecord::Area, ratios);
    }
    bool GetPointRatios(int r, int p, TGroupValues& ratios) const override
    {
        return Lookup(r, p, &TRecord::Point, ratios);
    }
    double GetGroupValue(int r, int g) const override
    {
        return Records[static_cast<size_t>(r)].Samples[static_cast<size_t>(g)];
    }
    void SetGroupValue(int r, int g, double v) override
    {
        Records[static_cast<size_t>(r)].Samples[static_cast<size_t>(g)] = v;
    }
    void SetRecordConcentration(int r, int t, double c) override
    {
        Records[static_cast<size_t>(r)].Concentration[static_cast<size_t>(t)] = c;
    }
    void SetRecordDeviation(int r, int t, double sd) override
    {
        Records[static_cast<size_t>(r)].Deviation[static_cast<size_t>(t)] = sd;
    }
    void SetRecordCalculated(int r, bool calculated) override
    {
        Records[static_cast<size_t>(r)].Calculated = calculated;
    }
    // Counts calls whatever the argument, so a test can check that a refresh happened.
    void RefreshUnits(int) override { ++Refreshes; }

    std::array<bool, TracerCount> Measures{};
    bool UnknownMode = false;
    std::string Name = "LS Sensor";
    std::array<double, TracerCount> Measured{};
    std::vector<TRecord> Records;
    int Refreshes = 0;

private:
    // The member pointer picks the table, so area and point lookups share the same bounds checks.
    // With one record holding two area rows, (0, 1) copies the second row, while (0, 2) and (1, 0)
    // answer false and leave the caller's ratios untouched.
    bool Lookup(int r, int index, std::vector<TGroupValues> TRecord::*table, TGroupValues& ratios) const
    {
        // Must come before the record is indexed below, since the vector's operator[] does not
        // check its range.
        if (r < 0 || r >= GetRecordCount())
            return false;
        const std::vector<TGroupValues>& values = Records[static_cast<size_t>(r)].*table;
        // The size is cast to int to keep the comparison signed; the negative test comes first so
        // that the later cast to size_t is valid.
        if (index < 0 || index >= static_cast<int>(values.size()))
            return false;
        ratios = values[static_cast<size_t>(index)];
        return true;
    }
};

class TLSTestBackground : public TLSAlgebraBackground
{
public:
    // The two lists are independent: a tracer named only in the second is unknown yet not
    // measured, so a test that wants both must list it twice.
    explicit TLSTestBackground(std::vector<int> tracers, std::vector<int> unknown = {})
    {
        for (int t : tracers)
            Measures[static_cast<size_t>(t)] = true;
        for (int t : unknown)
            Unknown[static_cast<size_t>(t)] = true;
    }
    std::string GetDisplayName() const override { return "Background Sensor"; }
    bool MeasuresTracer(int t) const override { return Measures[static_cast<size_t>(t)]; }
    bool IsSpeciesUnknown(int t) const override { return Unknown[static_cast<size_t>(t)]; }
    // A set Profile takes precedence over the stored value. If Profile returns 2e-9 and
    // SetConcentration stores 5e-9 for the same tracer, this returns 2e-9 while GetConcentration
    // returns 5e-9.
    double GetBackgroundConcentration(int t, double height) const override
    {
        return Profile ? Profile(t, height) : Concentration[static_cast<size_t>(t)];
    }
    double GetConcentration(int t) const override { return Concentration[static_cast<size_t>(t)]; }
    void SetConcentration(int t, double c) override { Concentration[static_cast<size_t>(t)] = c; }
    void SetDeviation(int t, double sd) override { Deviation[static_cast<size_t>(t)] = sd; }
    double GetGroupValue(int g) const override { return Samples[static_cast<size_t>(g)]; }
    void SetGroupValue(int g, double v) override { Samples[static_cast<size_t>(g)] = v; }
    void RefreshUnits(int) override { ++Refreshes; }
    void NotifyDataChanged() override { ++DataChanges; }

    std::array<bool, TracerCount> Measures{};
    std::array<bool, TracerCount> Unknown{};
    std::array<double, TracerCount> Concentration{};
    std::array<double, TracerCount> Deviation{};
    TGroupValues Samples{};
    // A given background that depends on height; the record-0 value when empty.
    std::function<double(int, double)> Profile;
    int Refreshes = 0;
    int DataChanges = 0;
};

class TLSTestInputs : public TLSAlgebraInputs
{
public:
    TLSAlgebraBackground* GetBackground() override
    {
        // Logged before the pointer is returned, so a fetch counts even when Background is null.
        if (Log != nullptr)
            Log->push_back(13);
        return Background;
    }
    // Returns a copy of the list: a caller may reorder it without changing the inputs, but the
    // pointers still lead to the same sources.
    std::vector<TLSAlgebraSource*> GetAreaSources() override { return AreaSources; }
    std::vector<TLSAlgebraSource*> GetPointSources() override { return PointSources; }
    std::vector<TLSAlgebraSensor*> GetSensors() override { return Sensors; }
    bool IsWindModelValid() const override { return WindValid; }
    // Without a Wind function the speed is the same at all heights, 1.0 by default. WindValid is
    // not consulted here.
    double GetWindSpeed(double height) const override { return Wind ? Wind(height) : WindSpeed; }
    void SetGroupDetected(int group, int t, bool detected) override { GroupDetected[{group, t}] = detected; }
    std::string GetGroupDisplayName(int group) const override { return "Group " + std::to_string(group); }

    TLSAlgebraBackground* Background = nullptr;
    std::vector<TLSAlgebraSource*> AreaSources;
    std::vector<TLSAlgebraSource*> PointSources;
    std::vector<TLSAlgebraSensor*> Sensors;
    bool WindValid = true;
    double WindSpeed = 1.0;
    std::function<double(double)> Wind;
    // Keyed by group, then tracer; a later report overwrites an earlier one. A missing key means
    // nothing was reported, which differs from a stored false, so look it up with find or count:
    // operator[] would insert false.
    std::map<std::pair<int, int>, bool> GroupDetected;
    // When set, each fetch of the background is logged as the engine's kind code, 13.
    std::vector<uint8_t>* Log = nullptr;
};

} // namespace vortisan::test
