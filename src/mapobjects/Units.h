#pragma once
// Measurement units with their factors to SI, physical constants, point arithmetic, rounding,
// map angles, bounding corners, distances, bilinear interpolation and the desktop work area.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Points and rectangles
// ---------------------------------------------------------------------------------------------
// An integer point in map pixels (y grows downwards).
struct TPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// An exact position in map pixels.
struct TDoublePoint
{
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const TDoublePoint&, const TDoublePoint&) = default;
};

// A rectangle given by its edges; right and bottom lie just outside it.
struct TRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------
inline constexpr double Pi = 3.141592653589793;
inline constexpr double TwoPi = 2.0 * Pi;
// The number that stands for a missing or invalid value in data files and channels.
inline constexpr double MissingNumber = -9999.0;
inline constexpr double GasConstantDryAir = 287.05; // J/(kg K)
inline constexpr double UniversalGasConstant = 8.314; // J/(mol K)
inline constexpr double StandardPressure = 101325.0; // Pa
inline constexpr double KelvinOffset = 273.15; // 0 degrees C in K
inline constexpr double Gravity = 9.806; // m/s^2
inline constexpr double VonKarmanConstant = 0.4; // the one von Karman constant k
inline constexpr double InverseVonKarmanConstant = 1.0 / VonKarmanConstant;
// The kernels' stored results were made with 1/k = 2.5 exactly; the quotient rounds to it.
static_assert(InverseVonKarmanConstant == 2.5);
// k g. In decimals the product is 3.9224 exactly, but the product of the two binary factors lies one unit
// in the last place below it; rounded back to the four decimals that k and g carry between them, it is
// the value the stored results were made with.
inline constexpr double VonKarmanGravity =
    static_cast<double>(static_cast<long long>(VonKarmanConstant * Gravity * 1e4 + 0.5)) / 1e4;
static_assert(VonKarmanGravity == 3.9224);
static_assert(VonKarmanGravity - VonKarmanConstant * Gravity < 1e-15 * VonKarmanGravity &&
              VonKarmanConstant * Gravity - VonKarmanGravity < 1e-15 * VonKarmanGravity);
// 1/(k g), with which a temperature scale becomes an Obukhov length.
inline constexpr double InverseVonKarmanGravity = 1.0 / VonKarmanGravity;
static_assert(InverseVonKarmanGravity == 0.25494595145829085);

// ---------------------------------------------------------------------------------------------
// Unit tables: name and size of one unit in SI. Lookups take the first entry, in table order,
// whose name occurs inside the given name; the order keeps longer names ahead of the shorter
// names they contain.
// ---------------------------------------------------------------------------------------------
struct TUnitEntry
{
    std::string_view Name;
    double Factor;
};

inline constexpr std::array<TUnitEntry, 13> SpeedUnitTable = {{
    {"mm/s", 0.001},
    {"cm/s", 0.01},
    {"m/s", 1.0},
    {"kph", 0.277778},
    {"in./s", 0.0254},
    {"in/s", 0.0254},
    {"ft/s", 0.3048},
    {"fps", 0.3048},
    {"ft./s", 0.3048},
    {"yd/s", 0.9144},
    {"yd./s", 0.9144},
    {"mph", 0.44704},
    {"knots", 0.51444},
}};
inline constexpr std::array<TUnitEntry, 14> LengthUnitTable = {{
    {"um", 1e-6},
    {"mm", 0.001},
    {"cm", 0.01},
    {"dm", 0.1},
    {"km", 1000.0},
    {"in.", 0.0254},
    {"ft.", 0.3048},
    {"yd.", 0.9144},
    {"miles", 1609.344},
    {"rods", 5.0292},
    {"chains", 20.117},
    {"n. mi.", 1852.0},
    {"mi.", 1609.344},
    {"m", 1.0},
}};
inline constexpr std::array<TUnitEntry, 10> AreaUnitTable = {{
    {"mm^2", 1e-6},
    {"cm^2", 0.0001},
    {"km^2", 1000000.0},
    {"m^2", 1.0},
    {"Ha", 10000.0},
    {"in^2", 0.000645163},
    {"ft^2", 0.0929034},
    {"yd^2", 0.836127},
    {"acre", 4046.86},
    {"mi^2", 2589988.11},
}};
inline constexpr std::array<TUnitEntry, 10> VolumeUnitTable = {{
    {"mm^3", 1e-9},
    {"cm^3", 1e-6},
    {"ml", 1e-6},
    {"litre", 0.001},
    {"km^3", 1000000000.0},
    {"m^3", 1.0},
    {"in^3", 1.6387e-5},
    {"ft^3", 0.0283168},
    {"yd^3", 0.764555},
    {"mi^3", 4168200000.0},
}};
inline constexpr std::array<TUnitEntry, 10> MassUnitTable = {{
    {"ng", 1e-12},
    {"ug", 1e-9},
    {"mg", 1e-6},
    {"kg", 1.0},
    {"g", 0.001},
    {"Tonnes", 1000.0},
    {"T", 1000.0},
    {"oz.", 0.028349},
    {"lb.", 0.45359},
    {"tons", 907.185},
}};
inline constexpr std::array<TUnitEntry, 9> TimeUnitTable = {{
    {"us", 1e-6},
    {"ms", 0.001},
    {"s", 1.0},
    {"min", 60.0},
    {"hr", 3600.0},
    {"day", 86400.0},
    {"week", 604800.0},
    {"month", 2629743.84},
    {"year", 31556926.08},
}};
inline constexpr std::array<TUnitEntry, 10> PressureUnitTable = {{
    {"kPa", 1000.0},
    {"Pa", 1.0},
    {"mb", 100.0},
    {"bar", 100000.0},
    {"atm", 101325.0},
    {"torr", 133.22},
    {"mmHg", 133.22},
    {"psi", 6894.76},
    {"inH2O", 249.07},
    {"inHg", 3386.4},
}};

// The size of one degree of each temperature scale in degrees C. The scales' zeros differ, so a
// temperature converts with TemperatureToCelsius and CelsiusToTemperatureUnit, not by these factors.
inline constexpr std::array<TUnitEntry, 3> TemperatureUnitTable = {{
    {"C", 1.0},
    {"K", 1.0},
    {"F", 5.0 / 9.0},
}};

// The entry of a table whose name occurs first (in table order) inside `unitName`; null when none.
const TUnitEntry* FindUnit(std::span<const TUnitEntry> table, std::string_view unitName);

// The entries of a table whose names are `names`, exactly and in that order: a list of display units that
// keeps the table's own factors. A name the table lacks stops the build.
template <std::size_t TableSize, std::size_t Count>
consteval std::array<TUnitEntry, Count> UnitsByName(const std::array<TUnitEntry, TableSize>& table,
                                                    const std::array<std::string_view, Count>& names)
{
    std::array<TUnitEntry, Count> units{};
    for (std::size_t i = 0; i < Count; ++i) {
        bool found = false;
        for (const TUnitEntry& entry : table)
            if (!found && entry.Name == names[i]) {
                units[i] = entry;
                found = true;
            }
        if (!found)
            throw "a unit name that its table lacks";
    }
    return units;
}

// Size of one unit in SI; 1.0 for an unknown name.
double SpeedUnitFactor(std::string_view unitName);
double InverseSpeedUnitFactor(std::string_view unitName);
double LengthUnitFactor(std::string_view unitName);
double AreaUnitFactor(std::string_view unitName);
double VolumeUnitFactor(std::string_view unitName);
double MassUnitFactor(std::string_view unitName);
double TimeUnitFactor(std::string_view unitName);
// Pressure to and from pascals; an unknown name leaves the value unchanged.
double PressureUnitToPa(double value, std::string_view unitName);
double PaToPressureUnit(double pascals, std::string_view unitName);
inline double PascalToPressureUnit(double pascals, std::string_view unitName)
{
    return PaToPressureUnit(pascals, unitName);
}
// Temperatures by unit name ("C", "K", "F"); an unknown unit gives 0.0.
double TemperatureToCelsius(double t, std::string_view unitName);
double CelsiusToTemperatureUnit(double celsius, std::string_view unitName);
// kg/m^3 of one unit of a volume mixing ratio ("ppbv", "ppmv"); 1.0 for other units.
// Pressure in Pa, temperature in K, molecular weight in g/mol.
double MixingRatioToMassConcentration(std::string_view unitName, double pressure, double temperature,
                                      double molecularWeight);
// Isothermal barometric pressure (Pa) at a height above sea level (m) and a temperature (K).
double PressureAtElevation(double height, double temperature);

// ---------------------------------------------------------------------------------------------
// Point arithmetic
// ---------------------------------------------------------------------------------------------
TPoint AddPoints(TPoint a, TPoint b);
TPoint SubtractPoints(TPoint a, TPoint b);
TPoint DividePoint(TPoint p, double d); // truncated toward zero
TPoint MultiplyPoint(TPoint p, double d); // truncated toward zero
TPoint ScalePoint(double d, TPoint p); // truncated toward zero
bool PointsDiffer(TPoint a, TPoint b);
bool PointsEqual(TPoint a, TPoint b);
bool DoublePointsDiffer(TDoublePoint a, TDoublePoint b); // by more than 1e-8 in x or y
TDoublePoint AddDoublePoints(TDoublePoint a, TDoublePoint b);
TDoublePoint SubtractDoublePoints(TDoublePoint a, TDoublePoint b);
TDoublePoint DivideDoublePoint(TDoublePoint p, double d);
TDoublePoint MultiplyDoublePoint(TDoublePoint p, double d);
TDoublePoint ScaleDoublePoint(double d, TDoublePoint p);
// A positive angle (radians) turns clockwise on the map.
TDoublePoint RotateDoublePoint(TDoublePoint p, double angle);
TDoublePoint MakeDoublePoint(double x, double y);
TDoublePoint ToDoublePoint(TPoint p);
TPoint RoundDoublePoint(TDoublePoint p); // each coordinate by RoundHalfAway

// ---------------------------------------------------------------------------------------------
// Numbers and angles
// ---------------------------------------------------------------------------------------------
// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3). Values beyond the 32-bit
// range are held at its ends and NaN gives 0.
std::int32_t RoundHalfAway(double x);
// Truncation plus 1 when the fraction is at least 0.5: negative values are only truncated.
std::int32_t RoundSingle(float x);
// The integer part, towards zero (2.7 -> 2, -2.7 -> -2).
int TruncToInt(double value);
// An index known to be non-negative, as the size type of the standard containers.
inline constexpr std::size_t ToIndex(int i)
{
    return static_cast<std::size_t>(i);
}
int ClampInt(int value, int low, int high);
int SignOfInt(int v);
double SignOfDouble(double v);
double RadToDeg(double x);
double DegToRad(double x);
// Map azimuth from (x1, y1) to (x2, y2): 0.5 pi up the map, pi right, 1.5 pi down, 2 pi left;
// 0 for equal points.
double Azimuth(int x1, int y1, int x2, int y2);
double DoubleAzimuth(double x1, double y1, double x2, double y2);
// The angle at (x1, y1) from the ray towards (x0, y0) to the ray towards (x2, y2).
double AngleBetween(int x0, int y0, int x1, int y1, int x2, int y2);

// ---------------------------------------------------------------------------------------------
// Hit boxes, bounding corners and distances
// ---------------------------------------------------------------------------------------------
bool PointInSquareAround(TPoint p, TPoint c, int r);
bool PointInBoxAround(TPoint p, TPoint c, int rx, int ry);
// Whether p lies closer to c than r pixels, for any two points (no square of a far distance overflows).
bool PointWithinRadius(TPoint p, TPoint c, int r);
// Whether p lies within `reach` pixels of the chain of segments through the points (a single point
// counts as a segment of no length; no points, no chain).
bool PointNearChain(TPoint p, std::span<const TPoint> chain, double reach);
TPoint PointListMin(std::span<const TPoint> points); // from (2147483647, 2147483647)
TPoint PointListMax(std::span<const TPoint> points); // from (-100000000, -100000000)
TPoint ListMinCorner(std::span<const TPoint> points); // from (1000000, 1000000)
TPoint ListMaxCorner(std::span<const TPoint> points); // from (-1000000, -1000000)
TPoint ArrayMinCorner(const TPoint* points, int count); // from (1410065408, 1410065408)
TPoint ArrayMaxCorner(const TPoint* points, int count); // from (-1410065408, -1410065408)
double PointDistance(int x1, int y1, int x2, int y2);
double DoublePointDistance(double x1, double y1, double x2, double y2);

// ---------------------------------------------------------------------------------------------
// Grid and screen
// ---------------------------------------------------------------------------------------------
// The value at pixel (px, py) of a width x height view over a grid of nx x ny nodes indexed
// grid[i][j], i along x. Callers keep 0 <= px < width, 0 <= py < height, nx, ny >= 2.
double BilinearInterpolate(const std::vector<std::vector<double>>& grid, int nx, int ny, int py, int px, int height,
                           int width);
