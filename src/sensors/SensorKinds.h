#pragma once
// The sensor kinds: the index each sensor keeps in its files; a kind's names, symbol and class are on its
// record of the kind registry (TSensorKind), and the number of indices is the records' (SensorKindCount in
// mapobjects/TKindRegistry.h). Also the display-unit name tables whose indices objects keep in their
// fields and files.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// Sensor-kind indices. Indices 1 (fast anemometer) and 9 (condition number) name kinds without a class.
namespace SensorKindIndex {
constexpr uint8_t StandardAnemometer = 0;
constexpr uint8_t FastAnemometer = 1;
constexpr uint8_t Concentration = 2;
constexpr uint8_t ScalarFlux = 3;
constexpr uint8_t Thermometer = 4;
constexpr uint8_t HeatFlux = 5;
constexpr uint8_t Pressure = 6;
constexpr uint8_t BackgroundConcentration = 7;
constexpr uint8_t Stability = 8;
constexpr uint8_t ConditionNumber = 9;
constexpr uint8_t WindStatistics = 10;
constexpr uint8_t SonicAnemometer = 11;
constexpr uint8_t CupAnemometer = 12;
constexpr uint8_t WindVane = 13;
constexpr uint8_t None = 255;
} // namespace SensorKindIndex

// The symbol of a kind on the platforms' map labels; empty for an index without a record.
std::string_view SensorKindSymbol(int kind);

// Display-unit names. Indices 9 and 10 of the mass table are the mixing ratios. The angle and
// temperature names are the surface-layer model's (AngleUnitNames, TemperatureUnitNames).
inline constexpr std::array<std::string_view, 11> MassUnitNames = {"ng",  "ug",  "mg",   "g",    "kg",  "Tonnes",
                                                                   "oz.", "lb.", "tons", "ppbv", "ppmv"};
inline constexpr std::array<std::string_view, 8> PathLengthUnitNames = {"mm",  "cm",  "m",   "km",
                                                                        "in.", "ft.", "yd.", "mi."};
inline constexpr std::array<std::string_view, 6> HeightUnitNames = {"mm", "cm", "m", "in.", "ft.", "yd."};
inline constexpr std::array<std::string_view, 2> ElevationUnitNames = {"m", "ft."};
inline constexpr std::array<std::string_view, 10> VolumeUnitNames = {"/mm^3", "/cm^3", "/ml",   "/litre", "/m^3",
                                                                     "/km^3", "/in^3", "/ft^3", "/yd^3",  "/mi^3"};
inline constexpr std::array<std::string_view, 6> TimeUnitNames = {"/ms", "/s", "/min.", "/hr.", "/day", "/year"};
inline constexpr std::array<std::string_view, 10> PressureUnitNames = {"Pa",   "kPa",  "mb",  "bar",   "atm",
                                                                       "torr", "mmHg", "psi", "inH2O", "inHg"};
inline constexpr std::array<std::string_view, 8> SpeedUnitNames = {"mm/s", "cm/s", "m/s", "kph",
                                                                   "in/s", "ft/s", "mph", "knots"};
inline constexpr std::array<std::string_view, 11> WindStatisticsChannelNames = {
    "Speed", "Direction", "U", "V", "W", "Sigma U", "Sigma V", "Sigma W", "u'w'", "v'w'", "TKE"};

// The name at an index of a table; empty outside it (a damaged file may hold any byte).
std::string_view UnitName(std::span<const std::string_view> table, int index);

// The sensor kind a placing tool (mapobjects/TMapTool.h) makes; -1 for a tool that places no sensor.
int SensorKindForTool(uint8_t tool);
