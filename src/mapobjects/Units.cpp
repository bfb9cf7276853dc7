/*
 * Converts units and does the small geometry that map objects share. Unit conversions look up a
 * factor by name in a table and fall back to 1.0; temperatures need an offset and have their own
 * branches. Point functions work on whole pixels or on doubles, and RoundHalfAway is the way from
 * the second to the first. Angles are in radians, and the distance and hit tests widen their
 * integers before squaring. The functions keep no state, so they can be called in any order.
 */
#include "mapobjects/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------------------------
const TUnitEntry* FindUnit(std::span<const TUnitEntry> table, std::string_view unitName)
{
    // The entry's name need only occur somewhere in unitName, and the first match wins. Table
    // order therefore matters: if an entry "m" stood before "km", the text "km" would find "m".
    // Longer names must come before the names they contain.
    for (const TUnitEntry& entry : table)
        if (unitName.find(entry.Name) != std::string_view::npos)
            return &entry;
    return nullptr;
}

namespace {
double FactorOf(std::span<const TUnitEntry> table, std::string_view unitName)
{
    const TUnitEntry* entry = FindUnit(table, unitName);
    // An unknown unit gives 1.0, so values pass through unchanged and the inverse never divides by
    // a missing factor.
    return entry ? entry->Factor : 1.0;
}
} // namespace

double SpeedUnitFactor(std::string_view unitName)
{
    return FactorOf(SpeedUnitTable, unitName);
}
double InverseSpeedUnitFactor(std::string_view unitName)
{
    return 1.0 / FactorOf(SpeedUnitTable, unitName);
}
double LengthUnitFactor(std::string_view unitName)
{
    return FactorOf(LengthUnitTable, unitName);
}
double AreaUnitFactor(std::string_view unitName)
{
    return FactorOf(AreaUnitTable, unitName);
}
double VolumeUnitFactor(std::string_view unitName)
{
    return FactorOf(VolumeUnitTable, unitName);
}
double MassUnitFactor(std::string_view unitName)
{
    return FactorOf(MassUnitTable, unitName);
}
double TimeUnitFactor(std::string_view unitName)
{
    return FactorOf(TimeUnitTable, unitName);
}

double PressureUnitToPa(double value, std::string_view unitName)
{
    return value * FactorOf(PressureUnitTable, unitName);
}

double PaToPressureUnit(double pascals, std::string_view unitName)
{
    // Divides by the factor that PressureUnitToPa multiplies by, so both directions rest on one
    // table entry.
    return pascals / FactorOf(PressureUnitTable, unitName);
}

namespace {
bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}
} // namespace

double TemperatureToCelsius(double t, std::string_view unitName)
{
    // The letters are sought anywhere in the name, in upper case only, and C is tried before K and
    // F. A name with none of them gives 0.0 whatever the temperature. For example, 212 in F
    // becomes 180 * 5 / 9 = 100.
    if (Contains(unitName, "C"))
        return t;
    if (Contains(unitName, "K"))
        return t - KelvinOffset;
    if (Contains(unitName, "F"))
        return (t - 32.0) * 5.0 / 9.0;
    return 0.0;
}

double CelsiusToTemperatureUnit(double celsius, std::string_view unitName)
{
    if (Contains(unitName, "C"))
        return celsius;
    if (Contains(unitName, "K"))
        return celsius + KelvinOffset;
    // The reverse of the step above: 100 * 1.8 + 32 = 212.
    if (Contains(unitName, "F"))
        return celsius * 1.8 + 32.0;
    return 0.0;
}

double MixingRatioToMassConcentration(std::string_view unitName, double pressure, double temperature,
                                      double molecularWeight)
{
    // The ideal gas law gives pressure / (R * temperature) moles per volume; the molecular weight
    // turns moles into mass and 1e-9 is the share of one part per billion. With pascals, kelvins
    // and grams per mole, the 1000 makes it kilograms per cubic metre: 101325, 298.15 and 48 give
    // about 1.96e-9. The temperature must not be zero.
    if (Contains(unitName, "ppbv"))
        return 1e-9 * pressure * molecularWeight / (1000.0 * UniversalGasConstant * temperature);
    if (Contains(unitName, "ppmv"))
        return 1e-6 * pressure * molecularWeight / (1000.0 * UniversalGasConstant * temperature);
    // Any other unit gets the neutral factor 1.0.
    return 1.0;
}

double PressureAtElevation(double height, double temperature)
{
    // The barometric formula for air of one temperature: height 0 gives StandardPressure, and
    // greater heights lower it exponentially. The temperature is absolute and must not be zero.
    return StandardPressure * std::exp(-Gravity * height / (GasConstantDryAir * temperature));
}

// ---------------------------------------------------------------------------------------------
// Point arithmetic
// ---------------------------------------------------------------------------------------------
namespace {
std::int32_t Truncate(double v)
{
    // Cuts toward zero, so (7, -7) divided by 2 gives (3, -3). Unlike RoundHalfAway it does not
    // hold the value in range: the result must fit 32 bits, and a divisor must not be zero.
    return static_cast<std::int32_t>(std::trunc(v));
}
} // namespace

TPoint AddPoints(TPoint a, TPoint b)
{
    return {a.x + b.x, a.y + b.y};
}
TPoint SubtractPoints(TPoint a, TPoint b)
{
    return {a.x - b.x, a.y - b.y};
}
TPoint DividePoint(TPoint p, double d)
{
    return {Truncate(p.x / d), Truncate(p.y / d)};
}
TPoint MultiplyPoint(TPoint p, double d)
{
    return {Truncate(p.x * d), Truncate(p.y * d)};
}
TPoint ScalePoint(double d, TPoint p)
{
    return MultiplyPoint(p, d);
}
bool PointsDiffer(TPoint a, TPoint b)
{
    return a.x != b.x || a.y != b.y;
}
bool PointsEqual(TPoint a, TPoint b)
{
    return a.x == b.x && a.y == b.y;
}

bool DoublePointsDiffer(TDoublePoint a, TDoublePoint b)
{
    // The tolerance is absolute and applies to each axis alone; a difference of exactly 1e-8 still
    // counts as equal.
    return std::abs(a.x - b.x) > 1e-8 || std::abs(a.y - b.y) > 1e-8;
}

TDoublePoint AddDoublePoints(TDoublePoint a, TDoublePoint b)
{
    return {a.x + b.x, a.y + b.y};
}
TDoublePoint SubtractDoublePoints(TDoublePoint a, TDoublePoint b)
{
    return {a.x - b.x, a.y - b.y};
}
TDoublePoint DivideDoublePoint(TDoublePoint p, double d)
{
    return {p.x / d, p.y / d};
}
TDoublePoint MultiplyDoublePoint(TDoublePoint p, double d)
{
    return {p.x * d, p.y * d};
}
TDoublePoint ScaleDoublePoint(double d, TDoublePoint p)
{
    return {p.x * d, p.y * d};
}

TDoublePoint RotateDoublePoint(TDoublePoint p, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The angle is in radians and the centre is the origin, so rotating about another point means
    // subtracting it first and adding it back. (1, 0) turned by Pi / 2 becomes (0, 1), up to
    // rounding.
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

TDoublePoint MakeDoublePoint(double x, double y)
{
    return {x, y};
}
TDoublePoint ToDoublePoint(TPoint p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}
TPoint RoundDoublePoint(TDoublePoint p)
{
    return {RoundHalfAway(p.x), RoundHalfAway(p.y)};
}

// ---------------------------------------------------------------------------------------------
// Numbers and angles
// ---------------------------------------------------------------------------------------------
std::int32_t RoundHalfAway(double x)
{
    // NaN would pass through the clamp below, and converting it to an integer is undefined.
    if (std::isnan(x))
        return 0;
    // Looks at the fraction instead of adding 0.5 to x, since that sum can itself round up:
    // 0.49999999999999994 + 0.5 is 1.0 in doubles. Halves go away from zero: 2.5 gives 3 and -2.5
    // gives -3.
    double r = std::trunc(x);
    if (x >= 0.0) {
        if (x - r >= 0.5)
            r += 1.0;
    } else {
        if (x - r <= -0.5)
            r -= 1.0;
    }
    // Converting a value outside the 32-bit range would be undefined: hold it at the ends.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(r, lo, hi));
}

std::int32_t RoundSingle(float x)
{
    if (std::isnan(x))
        return 0;
    // Widening to double is exact, and a double holds both 32-bit limits exactly, which a float
    // cannot do for 2147483647.
    const double v = x;
    double r = std::trunc(v);
    if (v - r >= 0.5)
        r += 1.0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(r, lo, hi));
}

int TruncToInt(double value)
{
    // There is no range or NaN check, so the caller must pass a value that fits an int.
    return static_cast<int>(std::trunc(value));
}

int ClampInt(int value, int low, int high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

int SignOfInt(int v)
{
    // Zero counts as positive, so the result can be used as a factor without wiping out the
    // product.
    return v < 0 ? -1 : 1;
}
double SignOfDouble(double v)
{
    return v < 0.0 ? -1.0 : 1.0;
}
double RadToDeg(double x)
{
    return x / Pi * 180.0;
}
double DegToRad(double x)
{
    return x * Pi / 180.0;
}

double Azimuth(int x1, int y1, int x2, int y2)
{
    // Two equal points have no direction; 0.0 stands for that case and lies outside the range of
    // the formula below.
    if (x1 == x2 && y1 == y2)
        return 0.0;
    // With dx as its first argument, atan2 measures from the positive y axis. A target at larger x
    // gives Pi, at larger y 1.5 Pi, at smaller x 2 Pi and at smaller y Pi / 2. Results run from Pi
    // / 2 to 2.5 Pi and are not reduced to one turn.
    return 1.5 * Pi - std::atan2(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
}

double DoubleAzimuth(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (std::abs(dx) < 1e-8 && std::abs(dy) < 1e-8)
        return 0.0;
    return 1.5 * Pi - std::atan2(dx, dy);
}

double AngleBetween(int x0, int y0, int x1, int y1, int x2, int y2)
{
    // The corner is (x1, y1), and the angle runs from the leg to point 0 to the leg to point 2.
    // Legs toward larger x and larger y give 1.5 Pi - Pi = Pi / 2. The difference may be negative
    // or exceed half a turn.
    return Azimuth(x1, y1, x2, y2) - Azimuth(x1, y1, x0, y0);
}

// ---------------------------------------------------------------------------------------------
// Hit boxes, bounding corners and distances
// ---------------------------------------------------------------------------------------------
bool PointInSquareAround(TPoint p, TPoint c, int r)
{
    return PointInBoxAround(p, c, r, r);
}

bool PointInBoxAround(TPoint p, TPoint c, int rx, int ry)
{
    // The box is not symmetric: the near edge is inside, and the far side stops one pixel earlier
    // than an exclusive edge would. With c.x 100 and rx 5, x from 95 to 103 is a hit.
    return c.x - rx <= p.x && p.x < c.x + rx - 1 && c.y - ry <= p.y && p.y < c.y + ry - 1;
}

bool PointNearChain(TPoint p, std::span<const TPoint> chain, double reach)
{
    const auto near = [&](TPoint a, TPoint b) {
        // The distance to the nearest point of the segment, in doubles: the squares of map-wide
        // distances do not fit an int.
        const double dx = double(b.x) - a.x;
        const double dy = double(b.y) - a.y;
        const double px = double(p.x) - a.x;
        const double py = double(p.y) - a.y;
        const double length2 = dx * dx + dy * dy;
        // t is the place of the nearest point along the segment, held between its ends. For (0, 0)
        // to (10, 0) and p (12, 1) it is 1.2, held at 1, which leaves (2, 1) and a squared
        // distance of 5. A segment of no length takes t as 0 to avoid dividing by zero.
        const double t = length2 > 0.0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
        const double ex = px - t * dx;
        const double ey = py - t * dy;
        return ex * ex + ey * ey <= reach * reach;
    };
    // A single point forms no segment for the loop, so it is tested as a segment of no length. An
    // empty chain is never near.
    if (chain.size() == 1)
        return near(chain[0], chain[0]);
    for (std::size_t i = 1; i < chain.size(); ++i)
        if (near(chain[i - 1], chain[i]))
            return true;
    return false;
}

bool PointWithinRadius(TPoint p, TPoint c, int r)
{
    const std::int64_t dx = std::int64_t{p.x} - c.x;
    const std::int64_t dy = std::int64_t{p.y} - c.y;
    // Beyond r on either axis the point is outside; within it both squares are small.
    if (dx <= -r || dx >= r || dy <= -r || dy >= r)
        return false;
    // The circle itself is outside: with r 5, an offset of (3, 3) gives 18 < 25 and is a hit,
    // while (3, 4) gives 25 and is not. A radius of 0 or less was already refused above.
    return dx * dx + dy * dy < std::int64_t{r} * r;
}

namespace {
TPoint MinFrom(const TPoint* points, std::size_t count, std::int32_t start)
{
    // The start value is the result for an empty list and also a bound: the minimum never rises
    // above it, even when all points lie beyond. x and y are sought separately, so the corner need
    // not be one of the points.
    TPoint m{start, start};
    for (std::size_t i = 0; i < count; ++i) {
        m.x = std::min(m.x, points[i].x);
        m.y = std::min(m.y, points[i].y);
    }
    return m;
}

TPoint MaxFrom(const TPoint* points, std::size_t count, std::int32_t start)
{
    TPoint m{start, start};
    for (std::size_t i = 0; i < count; ++i) {
        m.x = std::max(m.x, points[i].x);
        m.y = std::max(m.y, points[i].y);
    }
    return m;
}
} // namespace

TPoint PointListMin(std::span<const TPoint> points)
{
    // The functions from here on differ only in start value, so an empty list gives a different
    // corner from each; they are not interchangeable where that can happen.
    return MinFrom(points.data(), points.size(), 2147483647);
}
TPoint PointListMax(std::span<const TPoint> points)
{
    return MaxFrom(points.data(), points.size(), -100000000);
}
TPoint ListMinCorner(std::span<const TPoint> points)
{
    return MinFrom(points.data(), points.size(), 1000000);
}
TPoint ListMaxCorner(std::span<const TPoint> points)
{
    return MaxFrom(points.data(), points.size(), -1000000);
}

TPoint ArrayMinCorner(const TPoint* points, int count)
{
    // A negative count is taken as 0, since as an unsigned size it would become huge and run past
    // the array.
    return MinFrom(points, count > 0 ? static_cast<std::size_t>(count) : 0, 1410065408);
}

TPoint ArrayMaxCorner(const TPoint* points, int count)
{
    return MaxFrom(points, count > 0 ? static_cast<std::size_t>(count) : 0, -1410065408);
}

double PointDistance(int x1, int y1, int x2, int y2)
{
    // Widened before subtracting, so far-apart points cannot overflow an int.
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double DoublePointDistance(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// ---------------------------------------------------------------------------------------------
// Grid and screen
// ---------------------------------------------------------------------------------------------
double BilinearInterpolate(const std::vector<std::vector<double>>& grid, int nx, int ny, int py, int px, int height,
                           int width)
{
    // nx and ny count grid nodes, one more than the cells between them, so both must be at least
    // 2. With width 100 and nx 11 a cell is 10 wide.
    const double cw = static_cast<double>(width) / (nx - 1);
    const double ch = static_cast<double>(height) / (ny - 1);
    // grid is indexed by column, then row. For px 25 and cells 10 wide, i is 2 and fx is 0.5,
    // halfway between columns 2 and 3. The next column and row are read too, so px must stay below
    // width and py below height, and neither may be negative.
    const auto i = static_cast<std::size_t>(std::trunc(px * (1.0 / cw)));
    const auto j = static_cast<std::size_t>(std::trunc(py * (1.0 / ch)));
    const double fx = std::fmod(static_cast<double>(px), cw) * (1.0 / cw);
    const double fy = std::fmod(static_cast<double>(py), ch) * (1.0 / ch);
    // The four weights add up to 1, so a grid of equal values gives that value back.
    return (1 - fx) * (1 - fy) * grid[i][j] + fx * (1 - fy) * grid[i + 1][j] + fx * fy * grid[i + 1][j + 1] +
        (1 - fx) * fy * grid[i][j + 1];
}
