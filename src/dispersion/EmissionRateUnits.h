#pragma once
// The display-unit name tables of point sources and point-source groups, whose indices the objects keep
// in their fields and project files, and the conversion of an emission rate between kg/s and its display
// units.
//
// Emission rates are masses per time: the mass-unit table of the sensors ends with the mixing ratios
// "ppbv" and "ppmv" (indices 9 and 10), which are no masses and would be taken with factor 1. They are
// left out here, so they are never offered; a stored index outside the table falls back on the default.
#include <array>
#include <string_view>

namespace EmissionRateUnits {

inline constexpr std::array<std::string_view, 9> MassUnitNames = {"ng",     "ug",  "mg",  "g",   "kg",
                                                                  "Tonnes", "oz.", "lb.", "tons"};
inline constexpr std::array<std::string_view, 6> TimeUnitNames = {"/ms", "/s", "/min.", "/hr.", "/day", "/year"};
inline constexpr std::array<std::string_view, 6> HeightUnitNames = {"mm", "cm", "m", "in.", "ft.", "yd."};
inline constexpr std::array<std::string_view, 8> SpeedUnitNames = {"mm/s", "cm/s", "m/s", "kph",
                                                                   "in/s", "ft/s", "mph", "knots"};

// Defaults of the fixed settings: "m" for heights, "m/s" for jet speeds.
inline constexpr int DefaultHeightUnit = 2;
inline constexpr int DefaultSpeedUnit = 2;

bool IsMassUnit(int index);
bool IsTimeUnit(int index);
bool IsHeightUnit(int index);
bool IsSpeedUnit(int index);
// The names; empty for an index outside the table.
std::string_view MassUnitName(int index);
std::string_view TimeUnitName(int index);
std::string_view HeightUnitName(int index);
std::string_view SpeedUnitName(int index);
// kg/s of one display unit: the mass unit's factor over the time unit's (1 kg/min = 1/60 kg/s).
double RateFactor(int massUnit, int timeUnit);
// m of one height unit; m/s of one speed unit.
double HeightFactor(int heightUnit);
double SpeedFactor(int speedUnit);

} // namespace EmissionRateUnits
