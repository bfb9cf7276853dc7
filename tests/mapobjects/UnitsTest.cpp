/*
 * Checks unit conversion factors, pressure and temperature conversions, air formulas, rounding,
 * angles and point helpers against fixed numbers. Inputs that share a shape sit in tables walked
 * by one loop, and the rest are single calls. The tests share no state, so they can run in any
 * order. EXPECT_DOUBLE_EQ allows four units in the last place; EXPECT_NEAR states its tolerance
 * where rounding error or a shortened expected value may exceed that.
 */
#include "mapobjects/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------------------------
TEST(UnitsTest, FactorLookupsTakeTheFirstNameInTableOrder)
{
    // One row holds the lookup to call, the unit text and the factor it must return, so a single
    // loop serves all six lookups.
    struct Case
    {
        // A lookup fits in the table only if it takes a string_view and returns a double; a
        // changed signature stops the table from compiling.
        double (*lookup)(std::string_view);
        const char* name;
        double factor;
    };
    // A factor is the size of the unit in SI, so 36 kph times 0.277778 is about 10 m/s. A name may
    // match inside a longer text, which makes the search order part of the result: "mm/s" contains
    // "m/s" and must still give 0.001. Text that matches no name, such as "furlongs", gives 1.0
    // and leaves a value as it was.
    const Case cases[] = {
        // speed
        {SpeedUnitFactor, "m/s", 1.0},
        {SpeedUnitFactor, "mm/s", 0.001},
        {SpeedUnitFactor, "cm/s", 0.01},
        {SpeedUnitFactor, "U (m/s)", 1.0},
        {SpeedUnitFactor, "kph", 0.277778},
        {SpeedUnitFactor, "in/s", 0.0254},
        {SpeedUnitFactor, "ft./s", 0.3048},
        {SpeedUnitFactor, "yd./s", 0.9144},
        {SpeedUnitFactor, "mph", 0.44704},
        {SpeedUnitFactor, "knots", 0.51444},
        {SpeedUnitFactor, "furlongs", 1.0},
        // length
        {LengthUnitFactor, "m", 1.0},
        {LengthUnitFactor, "mm", 0.001},
        {LengthUnitFactor, "um", 1e-6},
        {LengthUnitFactor, "dm", 0.1},
        {LengthUnitFactor, "km", 1000.0},
        {LengthUnitFactor, "n. mi.", 1852.0},
        {LengthUnitFactor, "mi.", 1609.344},
        {LengthUnitFactor, "miles", 1609.344},
        {LengthUnitFactor, "chains", 20.117},
        {LengthUnitFactor, "rods", 5.0292},
        {LengthUnitFactor, "ft", 1.0}, // only "ft." is a unit
        // area
        {AreaUnitFactor, "km^2", 1e6},
        {AreaUnitFactor, "m^2", 1.0},
        {AreaUnitFactor, "/m^2", 1.0},
        {AreaUnitFactor, "mm^2", 1e-6},
        {AreaUnitFactor, "Ha", 1e4},
        {AreaUnitFactor, "acre", 4046.86},
        {AreaUnitFactor, "mi^2", 2589988.11},
        {AreaUnitFactor, "ft^2", 0.0929034},
        {AreaUnitFactor, "sq ft", 1.0},
        // volume
        {VolumeUnitFactor, "m^3", 1.0},
        {VolumeUnitFactor, "km^3", 1e9},
        {VolumeUnitFactor, "ml", 1e-6},
        {VolumeUnitFactor, "litre", 0.001},
        {VolumeUnitFactor, "in^3", 1.6387e-5},
        {VolumeUnitFactor, "mi^3", 4168200000.0},
        {VolumeUnitFactor, "gallon", 1.0},
        // mass
        {MassUnitFactor, "tons", 907.185},
        {MassUnitFactor, "Tonnes", 1000.0},
        {MassUnitFactor, "T", 1000.0},
        {MassUnitFactor, "g", 0.001},
        {MassUnitFactor, "kg", 1.0},
        {MassUnitFactor, "ng", 1e-12},
        {MassUnitFactor, "ug", 1e-9},
        {MassUnitFactor, "mg/m^3", 1e-6},
        {MassUnitFactor, "lb.", 0.45359},
        {MassUnitFactor, "oz.", 0.028349},
        {MassUnitFactor, "stone", 1.0},
        // time
        {TimeUnitFactor, "hr", 3600.0},
        {TimeUnitFactor, "/hr.", 3600.0},
        {TimeUnitFactor, "min", 60.0},
        {TimeUnitFactor, "days", 1.0}, // "s" comes before "day"
        {TimeUnitFactor, "minutes", 1.0}, // and before "min"
        {TimeUnitFactor, "day", 86400.0},
        {TimeUnitFactor, "month", 2629743.84},
        {TimeUnitFactor, "year", 31556926.08},
        {TimeUnitFactor, "ms", 0.001},
        {TimeUnitFactor, "us", 1e-6},
        {TimeUnitFactor, "fortnight", 1.0},
    };
    for (const Case& c : cases) {
        // All rows fail on the same source line, so the trace tells which unit was being looked
        // up.
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.lookup(c.name), c.factor);
    }
    // The inverse is one over the factor, so an unknown unit stays at 1 here too.
    EXPECT_DOUBLE_EQ(InverseSpeedUnitFactor("mph"), 1.0 / 0.44704);
    EXPECT_DOUBLE_EQ(InverseSpeedUnitFactor("furlongs"), 1.0);
}

TEST(UnitsTest, PressureConversions)
{
    // Converting to pascals multiplies by the unit's size and converting from them divides by it:
    // 3 mmHg * 133.22 = 399.66 Pa, and 101325 Pa / 1000 = 101.325 kPa.
    EXPECT_DOUBLE_EQ(PressureUnitToPa(1.0, "atm"), 101325.0);
    EXPECT_DOUBLE_EQ(PressureUnitToPa(2.0, "bar"), 200000.0);
    EXPECT_DOUBLE_EQ(PressureUnitToPa(3.0, "mmHg"), 399.66);
    EXPECT_DOUBLE_EQ(PressureUnitToPa(1.0, "inHg"), 3386.4);
    EXPECT_DOUBLE_EQ(PaToPressureUnit(101325.0, "kPa"), 101.325);
    EXPECT_DOUBLE_EQ(PaToPressureUnit(1013.0, "mb"), 10.13);
    EXPECT_DOUBLE_EQ(PaToPressureUnit(6894.76, "psi"), 1.0);
    EXPECT_DOUBLE_EQ(PaToPressureUnit(5.0, "hPa"), 5.0); // contains "Pa"
    EXPECT_DOUBLE_EQ(PaToPressureUnit(5.0, "psf"), 5.0); // unknown: unchanged
    EXPECT_DOUBLE_EQ(PressureUnitToPa(5.0, "psf"), 5.0);
}

TEST(UnitsTest, Temperatures)
{
    // 300 - 273.15 cancels leading digits, and the leftover error is more than EXPECT_DOUBLE_EQ
    // allows, hence the tolerance.
    EXPECT_NEAR(TemperatureToCelsius(300.0, "K"), 26.85, 1e-12);
    // (212 - 32) / 1.8 = 100. The reading -40 is the same on both scales, so it catches an offset
    // applied on the wrong side of the scaling.
    EXPECT_DOUBLE_EQ(TemperatureToCelsius(212.0, "F"), 100.0);
    EXPECT_DOUBLE_EQ(TemperatureToCelsius(50.0, "F"), 10.0);
    EXPECT_DOUBLE_EQ(TemperatureToCelsius(-40.0, "F"), -40.0);
    EXPECT_DOUBLE_EQ(TemperatureToCelsius(21.5, "C"), 21.5);
    EXPECT_DOUBLE_EQ(CelsiusToTemperatureUnit(100.0, "F"), 212.0);
    EXPECT_DOUBLE_EQ(CelsiusToTemperatureUnit(0.0, "K"), 273.15);
    EXPECT_DOUBLE_EQ(CelsiusToTemperatureUnit(-40.0, "F"), -40.0);
    EXPECT_DOUBLE_EQ(CelsiusToTemperatureUnit(21.5, "C"), 21.5);
    // An "R" reading comes back as 0 in both directions, unlike an unknown pressure unit, which
    // leaves the value unchanged.
    EXPECT_DOUBLE_EQ(TemperatureToCelsius(300.0, "R"), 0.0);
    EXPECT_DOUBLE_EQ(CelsiusToTemperatureUnit(30.0, "R"), 0.0);
}

TEST(UnitsTest, MixingRatiosAndBarometricPressure)
{
    // Methane at 20 C: 1e-6 * 101325 * 16.04 / (1000 * 8.314 * 293.15) = 6.66839e-7 kg/m^3 per ppmv.
    EXPECT_NEAR(MixingRatioToMassConcentration("ppmv", 101325.0, 293.15, 16.04), 6.66839e-7, 1e-12);
    // Air-weight tracer at 300 K: 1e-9 * 101325 * 28.97 / (1000 * 8.314 * 300) = 1.176884e-9.
    EXPECT_NEAR(MixingRatioToMassConcentration("ppbv", 101325.0, 300.0, 28.97), 1.176884e-9, 1e-15);
    // This unit is already a mass per volume, so the factor is 1 and not the gas-law value.
    EXPECT_DOUBLE_EQ(MixingRatioToMassConcentration("mg/m3", 101325.0, 293.15, 16.04), 1.0);

    // At elevation 0 the exponent is 0 and exp(0) = 1, so the temperature drops out and both calls
    // give the standard pressure.
    EXPECT_DOUBLE_EQ(PressureAtElevation(0.0, 250.0), 101325.0);
    EXPECT_DOUBLE_EQ(PressureAtElevation(0.0, 310.0), 101325.0);
    // 101325 * exp(-9.806 * 1000 / (287.05 * 288.15)) = 101325 * exp(-0.118554) = 89997.27 Pa.
    EXPECT_NEAR(PressureAtElevation(1000.0, 288.15), 89997.27, 0.01);
}

TEST(UnitsTest, Constants)
{
    EXPECT_DOUBLE_EQ(Pi, std::acos(-1.0));
    // 0.4 * 9.806 = 3.9224.
    EXPECT_DOUBLE_EQ(VonKarmanConstant * Gravity, 3.9224);
    EXPECT_DOUBLE_EQ(KelvinOffset, 273.15);
    EXPECT_DOUBLE_EQ(StandardPressure, 101325.0);
}

// ---------------------------------------------------------------------------------------------
// Rounding, angles and points
// ---------------------------------------------------------------------------------------------
TEST(GeometryTest, RoundHalfAway)
{
    // Halves move away from zero on both sides. 0.49999999999999994 is the largest double below
    // 0.5: adding 0.5 to it rounds to 1.0, so a plain add-and-truncate would give 1 instead of 0.
    // Values beyond the 32-bit range stop at its limits, and NaN gives 0.
    const std::pair<double, int> cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.49, 2},
        {-2.51, -3},
        {0.5, 1},
        {-0.5, -1},
        {-0.0, 0},
        {1.0, 1},
        {0.49999999999999994, 0},
        {-1.4999999, -1},
        {1e12, std::numeric_limits<std::int32_t>::max()},
        {-1e12, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), 0},
    };
    for (const auto& [x, r] : cases)
        EXPECT_EQ(RoundHalfAway(x), r) << x;

    // The single-precision version follows another rule, in line with adding 0.5 and cutting off
    // the fraction: -2.7 + 0.5 = -2.2 gives -2, where RoundHalfAway would give -3. The two are not
    // interchangeable for negative values.
    const std::pair<float, int> singles[] = {{2.5f, 3}, {-2.5f, -2}, {-2.7f, -2}, {2.49f, 2}, {0.5f, 1}};
    for (const auto& [x, r] : singles)
        EXPECT_EQ(RoundSingle(x), r) << x;

    // The -3 shows that points use the half-away rule; the single-precision rule would give -2.
    EXPECT_EQ(RoundDoublePoint({2.5, -2.5}), (TPoint{3, -3}));
}

TEST(GeometryTest, SmallNumberHelpers)
{
    // The arguments are value, lowest and highest, and both bounds belong to the range.
    EXPECT_EQ(ClampInt(5, 0, 3), 3);
    EXPECT_EQ(ClampInt(-1, 0, 3), 0);
    EXPECT_EQ(ClampInt(2, 0, 3), 2);
    EXPECT_EQ(SignOfInt(-4), -1);
    // Zero counts as positive in the integer and the double version alike, so multiplying by the
    // sign does not wipe out a magnitude.
    EXPECT_EQ(SignOfInt(0), 1);
    EXPECT_DOUBLE_EQ(SignOfDouble(-0.1), -1.0);
    EXPECT_DOUBLE_EQ(SignOfDouble(0.0), 1.0);
    EXPECT_DOUBLE_EQ(RadToDeg(Pi), 180.0);
    EXPECT_DOUBLE_EQ(DegToRad(90.0), Pi / 2);
}

TEST(GeometryTest, AzimuthGrowsClockwiseFromUpTheMap)
{
    struct Case
    {
        int x1, y1, x2, y2;
        double azimuth;
    };
    // With y growing downwards, the expected angles equal Pi + atan2(y2 - y1, x2 - x1): straight
    // up is Pi - Pi/2 = Pi/2. Left comes out as 2 * Pi, not 0, while two equal points give 0.
    const Case cases[] = {
        {0, 0, 0, -10, 0.5 * Pi}, // up the map
        {0, 0, 10, 0, Pi}, // right
        {0, 0, 0, 10, 1.5 * Pi}, // down
        {0, 0, -10, 0, 2 * Pi}, // left
        {0, 0, 5, -5, 0.75 * Pi}, // up and right
        {3, 3, 3, 3, 0.0},        {10, 10, 10, 0, 0.5 * Pi},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Azimuth(c.x1, c.y1, c.x2, c.y2), c.azimuth, 1e-12) << c.x2 << "," << c.y2;
        EXPECT_NEAR(DoubleAzimuth(c.x1, c.y1, c.x2, c.y2), c.azimuth, 1e-12) << c.x2 << "," << c.y2;
    }
    // Offsets of 5e-9 count as the same point and give 0, while 2e-8 already has a direction. The
    // tolerance therefore lies between the two.
    EXPECT_DOUBLE_EQ(DoubleAzimuth(0, 0, 5e-9, -5e-9), 0.0);
    EXPECT_NEAR(DoubleAzimuth(0, 0, 2e-8, 0), Pi, 1e-12);
    // From the ray going up to the ray going right: a quarter turn clockwise.
    EXPECT_NEAR(AngleBetween(0, -10, 0, 0, 10, 0), 0.5 * Pi, 1e-12);
    // The middle point is the vertex. Swapping the two outer points flips the sign, so a
    // counterclockwise turn is negative.
    EXPECT_NEAR(AngleBetween(10, 0, 0, 0, 0, -10), -0.5 * Pi, 1e-12);
}

TEST(GeometryTest, PointArithmetic)
{
    EXPECT_EQ(AddPoints({1, 2}, {3, -5}), (TPoint{4, -3}));
    EXPECT_EQ(SubtractPoints({1, 2}, {3, -5}), (TPoint{-2, 7}));
    EXPECT_EQ(DividePoint({7, -7}, 2.0), (TPoint{3, -3})); // truncated toward zero
    // -3 * 1.5 = -4.5 becomes -4 by the same truncation; RoundHalfAway would give -5.
    EXPECT_EQ(MultiplyPoint({3, -3}, 1.5), (TPoint{4, -4}));
    EXPECT_EQ(ScalePoint(1.5, {3, -3}), (TPoint{4, -4}));
    EXPECT_TRUE(PointsEqual({1, 2}, {1, 2}));
    EXPECT_FALSE(PointsDiffer({1, 2}, {1, 2}));
    EXPECT_TRUE(PointsDiffer({1, 2}, {1, 3}));
    // The double comparison has a tolerance between 5e-9 and 2e-8, and a difference in either
    // coordinate is enough.
    EXPECT_FALSE(DoublePointsDiffer({0, 0}, {5e-9, 0}));
    EXPECT_TRUE(DoublePointsDiffer({0, 0}, {2e-8, 0}));
    EXPECT_TRUE(DoublePointsDiffer({0, 0}, {0, -2e-8}));
    EXPECT_EQ(AddDoublePoints({0.5, 1}, {1, -2}), (TDoublePoint{1.5, -1}));
    EXPECT_EQ(SubtractDoublePoints({0.5, 1}, {1, -2}), (TDoublePoint{-0.5, 3}));
    EXPECT_EQ(DivideDoublePoint({3, -1}, 2), (TDoublePoint{1.5, -0.5}));
    EXPECT_EQ(MultiplyDoublePoint({3, -1}, 2), (TDoublePoint{6, -2}));
    EXPECT_EQ(ScaleDoublePoint(2, {3, -1}), (TDoublePoint{6, -2}));
    EXPECT_EQ(MakeDoublePoint(1.25, 2), (TDoublePoint{1.25, 2}));
    EXPECT_EQ(ToDoublePoint({-3, 4}), (TDoublePoint{-3, 4}));

    // A quarter turn clockwise on the map takes "right" to "down" (y grows downwards).
    const TDoublePoint r = RotateDoublePoint({1, 0}, Pi / 2);
    // Pi / 2 is not exact in a double, so its cosine is about 6e-17 and x does not come out as a
    // true 0.
    EXPECT_NEAR(r.x, 0.0, 1e-15);
    EXPECT_NEAR(r.y, 1.0, 1e-15);
    const TDoublePoint s = RotateDoublePoint({2, 1}, Pi);
    EXPECT_NEAR(s.x, -2.0, 1e-15);
    EXPECT_NEAR(s.y, -1.0, 1e-15);
}

TEST(GeometryTest, HitBoxesHaveAnExclusiveUpperBound)
{
    // Around 10 with reach 3 the square covers 7 to 11: 7 is inside, 6 and 12 are outside.
    EXPECT_TRUE(PointInSquareAround({10, 10}, {10, 10}, 3));
    EXPECT_FALSE(PointInSquareAround({12, 10}, {10, 10}, 3));
    EXPECT_TRUE(PointInSquareAround({11, 10}, {10, 10}, 3));
    EXPECT_TRUE(PointInSquareAround({7, 10}, {10, 10}, 3));
    EXPECT_FALSE(PointInSquareAround({6, 10}, {10, 10}, 3));
    EXPECT_TRUE(PointInBoxAround({11, 10}, {10, 10}, 3, 2));
    // x = 11 passed in the line before, so y = 11 alone puts this point outside: reach 2 ends at
    // 10.
    EXPECT_FALSE(PointInBoxAround({11, 11}, {10, 10}, 3, 2));
    EXPECT_FALSE(PointInBoxAround({12, 10}, {10, 10}, 3, 2));
}

TEST(GeometryTest, CornersStartFromTheirStartValues)
{
    const std::vector<TPoint> pts{{3, -4}, {10, 2}, {-5, 7}};
    EXPECT_EQ(PointListMin(pts), (TPoint{-5, -4}));
    EXPECT_EQ(PointListMax(pts), (TPoint{10, 7}));
    EXPECT_EQ(ListMinCorner(pts), (TPoint{-5, -4}));
    EXPECT_EQ(ListMaxCorner(pts), (TPoint{10, 7}));
    EXPECT_EQ(ArrayMinCorner(pts.data(), 3), (TPoint{-5, -4}));
    // A count of 2 leaves out the third point, so the largest y is 2 and not 7.
    EXPECT_EQ(ArrayMaxCorner(pts.data(), 2), (TPoint{10, 2}));

    const std::vector<TPoint> none;
    // With no points the start value of the search is the answer, and each pair of functions has
    // its own. Code that tests for an empty result must use the value of the function it called.
    EXPECT_EQ(PointListMin(none), (TPoint{2147483647, 2147483647}));
    EXPECT_EQ(PointListMax(none), (TPoint{-100000000, -100000000}));
    EXPECT_EQ(ListMinCorner(none), (TPoint{1000000, 1000000}));
    EXPECT_EQ(ListMaxCorner(none), (TPoint{-1000000, -1000000}));
    // The pointer is null here, so a count of 0 must return before any element is read.
    EXPECT_EQ(ArrayMinCorner(nullptr, 0), (TPoint{1410065408, 1410065408}));
    EXPECT_EQ(ArrayMaxCorner(nullptr, 0), (TPoint{-1410065408, -1410065408}));

    const std::vector<TPoint> far{{2000000, 5}, {-3000000, -5}};
    EXPECT_EQ(ListMinCorner(far), (TPoint{-3000000, -5}));
    // The start value also limits the result: 2000000 is not below 1000000, so x stays at the
    // start value while y = 5 replaces it.
    EXPECT_EQ(ListMinCorner(std::vector<TPoint>{{2000000, 5}}), (TPoint{1000000, 5}));
    EXPECT_EQ(ListMaxCorner(std::vector<TPoint>{{-3000000, -5}}), (TPoint{-1000000, -5}));
}

TEST(GeometryTest, Distances)
{
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5.0);
    // The legs are 6 and 8, which gives 10 and shows that negative coordinates subtract correctly.
    EXPECT_DOUBLE_EQ(PointDistance(-1, -1, 5, 7), 10.0);
    EXPECT_DOUBLE_EQ(DoublePointDistance(1, 1, 4, 5), 5.0);
    EXPECT_DOUBLE_EQ(DoublePointDistance(0.5, 0, 0.5, -2.5), 2.5);
}

TEST(GeometryTest, BilinearInterpolate)
{
    // grid[i][j] = i over a 100 x 100 view: halfway along x gives 0.5.
    EXPECT_DOUBLE_EQ(BilinearInterpolate({{0, 0}, {1, 1}}, 2, 2, 0, 50, 100, 100), 0.5);

    // A plane g = i + 10 j is reproduced exactly: 3 x 2 nodes over 100 x 50 pixels, cells of 50 pixels.
    std::vector<std::vector<double>> plane(3, std::vector<double>(2));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            plane[i][j] = i + 10.0 * j;
    // The pixel's y comes before its x, and the view's height before its width. Three nodes across
    // 100 pixels make two cells, so x = 75 lies at i = 1.5; y = 20 of 50 lies at j = 0.4, which
    // adds 10 * 0.4 = 4.
    EXPECT_NEAR(BilinearInterpolate(plane, 3, 2, 20, 75, 50, 100), 1.5 + 4.0, 1e-12);
    EXPECT_NEAR(BilinearInterpolate(plane, 3, 2, 0, 0, 50, 100), 0.0, 1e-12);

    // g = i * j has only the corner node (1, 1): weight fx * fy = 0.3 * 0.4.
    EXPECT_NEAR(BilinearInterpolate({{0, 0}, {0, 1}}, 2, 2, 4, 3, 10, 10), 0.12, 1e-12);
}
