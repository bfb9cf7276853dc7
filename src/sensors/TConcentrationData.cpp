/*
 * Keeps the data of one sensor location in step with the project's sources and carries it to and
 * from project files. The constructor and Reset size both ratio tables from the session's enabled
 * lists, while Read sizes them from the counts in the file. Both readers check their input before
 * they change a member, and both leave the record marked as not calculated, because the ratios
 * themselves are not restored.
 */
#include "sensors/TConcentrationData.h"

#include "mapobjects/TProjectStream.h"
#include "project/TSession.h"

#include <cmath>

// The sources' own enabled lists, which index every ratio table: a new source is in its list before it
// announces itself, while it joins the object list only afterwards, and a deleted one has left its list
// before it says it is gone.
int32_t TConcentrationData::CountEnabledAreaSources()
{
    return static_cast<int32_t>(Session().Project.EnabledAreaSources.size());
}

int32_t TConcentrationData::CountEnabledPointSources()
{
    return static_cast<int32_t>(Session().Project.EnabledPointSources.size());
}

TConcentrationData::TConcentrationData(TConcentrationSensor* sensor) : Sensor(sensor)
{
    Reset();
}

void TConcentrationData::RebuildAreaSourceRatios()
{
    AreaSourceCount = CountEnabledAreaSources();
    AreaSourceRatios.assign(static_cast<std::size_t>(AreaSourceCount), TGroupValues{});
}

void TConcentrationData::RebuildPointSourceRatios()
{
    PointSourceCount = CountEnabledPointSources();
    PointSourceRatios.assign(static_cast<std::size_t>(PointSourceCount), TGroupValues{});
}

void TConcentrationData::Reset()
{
    RebuildAreaSourceRatios();
    RebuildPointSourceRatios();
    // Concentration and StandardDeviation are left alone, so given concentrations survive a reset.
    Samples.fill(0.0);
    Calculated = false;
}

// The ratios, samples, deviations and the calculated flag are not stored. Read has to use the same
// three field numbers.
void TConcentrationData::Write(TProjectStream& stream) const
{
    stream.SetClassID(ClassIDs::TConcentrationData);
    stream.WriteInt32(0, AreaSourceCount);
    stream.WriteInt32(1, PointSourceCount);
    stream.WriteStruct(2, Concentration);
}

bool TConcentrationData::Read(TProjectStream& stream)
{
    stream.SetClassID(ClassIDs::TConcentrationData);
    int32_t areaSources = 0;
    int32_t pointSources = 0;
    TSpeciesValues concentration{};
    const bool read =
        stream.ReadInt32(0, areaSources) && stream.ReadInt32(1, pointSources) && stream.ReadStruct(2, concentration);
    if (!read)
        return false;
    if (areaSources < 0 || areaSources > MaxSourceCount || pointSources < 0 || pointSources > MaxSourceCount)
        return false;
    AreaSourceCount = areaSources;
    PointSourceCount = pointSources;
    // Zeros in the sizes the file names, which may differ from the session's lists until the
    // tables are rebuilt.
    AreaSourceRatios.assign(static_cast<std::size_t>(AreaSourceCount), TGroupValues{});
    PointSourceRatios.assign(static_cast<std::size_t>(PointSourceCount), TGroupValues{});
    Concentration = concentration;
    Calculated = false;
    return true;
}

bool TConcentrationData::ReadLegacy(TLegacyStream& legacy, int species)
{
    uint8_t calculated = 0;
    double concentration = 0.0;
    double deviation = 0.0;
    int32_t areaSources = 0;
    int32_t pointSources = 0;
    // Each source brings two doubles in the record; the counts must fit into what remains.
    constexpr std::size_t BytesPerSource = 2 * sizeof(double);
    if (!(legacy.ReadByte(calculated) && legacy.ReadDouble(concentration) && legacy.ReadDouble(deviation) &&
          legacy.ReadInt32(areaSources) && legacy.ReadInt32(pointSources)))
        return false;
    if (areaSources < 0 || pointSources < 0 || areaSources > MaxSourceCount || pointSources > MaxSourceCount)
        return false;
    const std::int64_t remaining = legacy.BytesRemaining();
    // With 3 area and 2 point sources this is 16 * 5 = 80 bytes. Both counts are capped above, so
    // their int sum cannot overflow.
    const auto needed = static_cast<std::int64_t>(BytesPerSource) * (areaSources + pointSources);
    if (remaining >= 0 && needed > remaining)
        return false;
    if (!legacy.Skip(static_cast<std::size_t>(needed)))
        return false;
    // NaN fails both comparisons and needs its own test: 1e-60, 1e60 and NaN are all stored as 0.
    const double magnitude = std::fabs(concentration);
    if (species >= 0 && species < TracerCount)
        Concentration[static_cast<std::size_t>(species)] =
            (magnitude < 1e-50 || magnitude > 1e50 || std::isnan(concentration)) ? 0.0 : concentration;
    Calculated = false;
    return true;
}
