/*
 * Turns unit indices into names and conversion factors. Each lookup goes through InTable, so an
 * index outside its table gives an empty name instead of a read past the end. The factor functions
 * do not report a bad index; the Is functions are there to test it first.
 */
#include "dispersion/EmissionRateUnits.h"

#include "mapobjects/Units.h"

#include <span>

namespace EmissionRateUnits {

namespace {

bool InTable(std::span<const std::string_view> table, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < table.size();
}

// The view points into the table's own text; nothing is copied.
std::string_view NameIn(std::span<const std::string_view> table, int index)
{
    return InTable(table, index) ? table[static_cast<std::size_t>(index)] : std::string_view{};
}

} // namespace

bool IsMassUnit(int index)
{
    return InTable(MassUnitNames, index);
}
bool IsTimeUnit(int index)
{
    return InTable(TimeUnitNames, index);
}
bool IsHeightUnit(int index)
{
    return InTable(HeightUnitNames, index);
}
bool IsSpeedUnit(int index)
{
    return InTable(SpeedUnitNames, index);
}

std::string_view MassUnitName(int index)
{
    return NameIn(MassUnitNames, index);
}
std::string_view TimeUnitName(int index)
{
    return NameIn(TimeUnitNames, index);
}
std::string_view HeightUnitName(int index)
{
    return NameIn(HeightUnitNames, index);
}
std::string_view SpeedUnitName(int index)
{
    return NameIn(SpeedUnitNames, index);
}

// Mass over time, so the time factor divides: a mass factor of 0.001 with a time factor of 3600
// gives about 2.78e-7.
double RateFactor(int massUnit, int timeUnit)
{
    return MassUnitFactor(MassUnitName(massUnit)) / TimeUnitFactor(TimeUnitName(timeUnit));
}

double HeightFactor(int heightUnit)
{
    return LengthUnitFactor(HeightUnitName(heightUnit));
}

double SpeedFactor(int speedUnit)
{
    return SpeedUnitFactor(SpeedUnitName(speedUnit));
}

} // namespace EmissionRateUnits
