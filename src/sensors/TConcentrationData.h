#pragma once
// The data of one measurement point of a concentration sensor: the given or computed concentration of
// every species, its standard deviation, and per source and particle group the concentration-to-emission
// ratios that the backward (area sources) and forward (point sources) models store, with the per-group
// concentrations of the LS algebra engine. Record j of a sensor belongs to location j of its platform.
#include "mapobjects/TKind.h"
#include "project/TTracerSpecies.h"

#include <array>
#include <cstdint>
#include <vector>

class TConcentrationSensor;
class TProjectStream;
class TLegacyStream;

// The number of particle groups of every per-group array.
inline constexpr int GroupCount = 10;
using TGroupValues = std::array<double, GroupCount>;
using TSpeciesValues = std::array<double, TracerCount>;

class TConcentrationData
{
public:
    // Sources counted when a file is read beyond this make the load fail: no project holds so many,
    // and the ratio arrays are sized by them.
    static constexpr int32_t MaxSourceCount = 65536;

    // A record made for the sources of the project now: every array zeroed.
    explicit TConcentrationData(TConcentrationSensor* sensor);

    // Remakes the ratio and sample arrays for the current sources, all 0, and clears the calculated flag.
    void Reset();
    void RebuildAreaSourceRatios();
    void RebuildPointSourceRatios();

    // Class ID -5: 0 area-source count, 1 point-source count, 2 the 52 concentrations.
    void Write(TProjectStream& stream) const;
    // Reads those fields; a source count outside 0..MaxSourceCount fails (false) and allocates nothing.
    bool Read(TProjectStream& stream);
    // The record of an old file for one species; its ratio arrays are skipped. False when the record
    // is cut short or its counts do not fit into the bytes that remain.
    bool ReadLegacy(TLegacyStream& legacy, int species);

    // The enabled area sources and point sources of the project now.
    static int32_t CountEnabledAreaSources();
    static int32_t CountEnabledPointSources();

    int32_t AreaSourceCount = 0;
    int32_t PointSourceCount = 0;
    bool Calculated = false;
    TSpeciesValues Concentration{};
    TSpeciesValues StandardDeviation{};
    std::vector<TGroupValues> AreaSourceRatios;
    std::vector<TGroupValues> PointSourceRatios;
    TGroupValues Samples{};
    TConcentrationSensor* Sensor = nullptr; // the owner
};
