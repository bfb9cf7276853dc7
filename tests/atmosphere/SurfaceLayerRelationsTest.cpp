// Stability classes, similarity relations and default turbulence statistics of the surface-layer model.
// Expected values are worked out from the formulas by hand (working in the comments); k = 0.4.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "mapobjects/TestNumbers.h"

namespace {

using vortisan::test::Degree;
using vortisan::test::NaN;

// ------------------------------------------------------------------------------------------------
// StabilityClassTest
// ------------------------------------------------------------------------------------------------

// 1/L = a Zo^b. At Zo = 0.01: Zo^b = 10^(-2b).
//   A: 10^0.205 = 1.603245, 1/L = -0.1135 * 1.603245 = -0.181968, L = -5.49546
//   B: 10^0.342 = 2.197860, 1/L = -0.0385 * 2.197860 = -0.0846176, L = -11.81787
//   C: 10^0.609 = 4.064433, 1/L = -0.0081 * 4.064433 = -0.0329219, L = -30.37491
//   D: a = 0, |1/L| <= 1e-5, L = 100000; E, F, G mirror C, B, A.
// At Zo = 0.1: Zo^b = 10^(-b): A 10^0.1025 = 1.266139 -> L = -6.95832; B 10^0.171 = 1.482518 ->
//   L = -17.52021; C 10^0.3045 = 2.016201 -> L = -61.23715.
// At Zo = 0 the roughness counts as 1e-16: A: (1e-16)^-0.1025 = 10^1.64 = 43.65158, 1/L = -4.954455,
//   L = -0.201839; B: 10^2.736 = 544.5027, 1/L = -20.96335, L = -0.0477023; C: 10^4.872 = 74473.20,
//   1/L = -603.2329, L = -0.00165773.
TEST(StabilityClassTest, MOLengthOfEachPGClass)
{
    struct Row
    {
        double zo;
        double l[7];
    };
    const Row rows[] = {
        {0.01, {-5.4955, -11.8179, -30.3749, 100000.0, 30.3749, 11.8179, 5.4955}},
        {0.1, {-6.95832, -17.52021, -61.23715, 100000.0, 61.23715, 17.52021, 6.95832}},
        {0.0, {-0.201839, -0.0477023, -0.00165773, 100000.0, 0.00165773, 0.0477023, 0.201839}},
    };
    for (const Row& row : rows) {
        for (std::uint8_t c = 0; c < 7; ++c) {
            const double l = MOLengthFromPGClass(c, row.zo);
            EXPECT_NEAR(l, row.l[c], 5e-5 * std::fabs(row.l[c])) << "class " << int(c) << " Zo " << row.zo;
        }
    }
    // Unstable and stable classes mirror each other exactly; every L is finite even at Zo <= 0.
    for (double zo : {0.0, -1.0, 1e-5, 0.05, 2.0}) {
        for (std::uint8_t c = 0; c < 3; ++c)
            EXPECT_EQ(MOLengthFromPGClass(c, zo), -MOLengthFromPGClass(static_cast<std::uint8_t>(6 - c), zo));
        for (std::uint8_t c = 0; c < 7; ++c)
            EXPECT_TRUE(std::isfinite(MOLengthFromPGClass(c, zo)));
        EXPECT_EQ(MOLengthFromPGClass(PGClassD, zo), NeutralMOLength);
    }
    // A class outside A..G is neutral rather than a read past the table.
    EXPECT_EQ(MOLengthFromPGClass(255, 0.01), NeutralMOLength);
}

TEST(StabilityClassTest, NearestClassAndNeutralCutOff)
{
    struct Row
    {
        double l;
        double zo;
        std::uint8_t nearest;
        std::uint8_t fromLength;
    };
    // At Zo = 0.01 the class lengths are -5.50, -11.82, -30.37, 1e5, 30.37, 11.82, 5.50.
    const Row rows[] = {
        {-8.0, 0.01, 0, 0}, // |-8 + 5.50| = 2.50 < |-8 + 11.82| = 3.82
        {-9.0, 0.01, 1, 1}, // 3.50 > 2.82
        {25.0, 0.01, 4, 4}, // E
        {999.9, 0.01, 4, 4}, // 969.5 from E, 99000 from D; the cut-off is strictly above 999.9
        {-999.9, 0.01, 2, 2}, // C
        {1000.0, 0.01, 4, 3}, // above the cut-off: D
        {-5000.0, 0.01, 2, 3}, //
        {60000.0, 0.01, 3, 3}, // nearer D than E
        {0.0, 0.01, 0, 0}, // tie between A and G (same distance): the lower class wins
        {NaN, 0.01, 3, 3}, // no distance is smaller than the largest double: neutral
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NearestPGClass(row.l, row.zo), row.nearest) << row.l;
        EXPECT_EQ(PGClassFromMOLength(row.l, row.zo), row.fromLength) << row.l;
    }
}

TEST(StabilityClassTest, PGClassFromInsolationTable)
{
    // Speeds straddling each row boundary: below 2, [2,3), [3,5), [5,6), 6 and up.
    const double speeds[] = {0.0, 1.99, 2.0, 2.99, 3.0, 4.99, 5.0, 5.99, 6.0, 20.0};
    const int rowOfSpeed[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    // Columns: categories 0 "Bright sun", 1 "Mod.sun", 2 "Slight sun", 4 "PC night", 5 "MC night".
    const char* expected[5] = {"ABBFF", "BBCEF", "BBCDE", "CCDDD", "CDDDD"};
    const std::uint8_t categories[] = {0, 1, 2, 4, 5};
    for (int s = 0; s < 10; ++s) {
        for (int col = 0; col < 5; ++col) {
            const std::uint8_t pg = PGClassFromInsolation(categories[col], speeds[s]);
            EXPECT_EQ(pg, expected[rowOfSpeed[s]][col] - 'A')
                << "category " << int(categories[col]) << " u " << speeds[s];
        }
        EXPECT_EQ(PGClassFromInsolation(ConditionsClassOvercast, speeds[s]), PGClassD);
        EXPECT_EQ(PGClassFromInsolation(255, speeds[s]), PGClassD); // no category
    }
}

TEST(StabilityClassTest, ConditionsClassFromLengthAndWind)
{
    const double speeds[] = {0.5, 2.0, 2.5, 3.0, 4.99, 5.0, 5.5, 6.0, 9.0};
    const int rowOfSpeed[] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
    // Columns A, B, C, E, F, G; entries are categories.
    const int expected[5][6] = {
        {0, 2, 2, 4, 4, 5}, {2, 2, 2, 4, 4, 4}, {2, 2, 2, 5, 5, 5}, {2, 2, 2, 3, 3, 3}, {0, 0, 0, 3, 3, 3},
    };
    const std::uint8_t classes[] = {0, 1, 2, 4, 5, 6};
    for (double zo : {0.01, 0.1}) {
        for (int s = 0; s < 9; ++s) {
            for (int col = 0; col < 6; ++col) {
                const double l = MOLengthFromPGClass(classes[col], zo);
                const std::uint8_t k = ConditionsClassFromMOLengthAndWind(l, zo, speeds[s]);
                EXPECT_EQ(k, expected[rowOfSpeed[s]][col]) << "class " << int(classes[col]) << " u " << speeds[s];
                EXPECT_NE(k, 1);
            }
            EXPECT_EQ(ConditionsClassFromMOLengthAndWind(NeutralMOLength, zo, speeds[s]), ConditionsClassOvercast);
            EXPECT_EQ(ConditionsClassFromMOLengthAndWind(-2000.0, zo, speeds[s]), ConditionsClassOvercast);
        }
    }
}

TEST(StabilityClassTest, RichardsonConversions)
{
    struct Row
    {
        double ri;
        double z;
        double l;
        bool clamped;
    };
    const Row rows[] = {
        {0.25, 2.0, 0.5263157894736842, true}, // limited to 0.19: (1 - 0.95) 2 / 0.19
        {0.19, 2.0, 0.5263157894736842, false}, // the critical value itself is not limited
        {0.1, 2.0, 10.0, false}, // (1 - 0.5) 2 / 0.1
        {0.0, 2.0, 100000.0, false},
        {-0.1, 2.0, -20.0, false}, // 2 / -0.1
        {-0.5, 10.0, -20.0, false},
        {0.1, 0.0, 100000.0, false}, // no height
        {0.3, -1.0, 100000.0, true},
    };
    for (const Row& row : rows) {
        bool clamped = !row.clamped;
        EXPECT_NEAR(MOLengthFromRichardson(row.ri, row.z, clamped), row.l, 1e-12 * std::fabs(row.l)) << row.ri;
        EXPECT_EQ(clamped, row.clamped) << row.ri;
    }

    // Ri = z/L unstable, z/(5z + L) otherwise.
    EXPECT_DOUBLE_EQ(RichardsonFromMOLength(-10.0, 2.0), -0.2);
    EXPECT_DOUBLE_EQ(RichardsonFromMOLength(50.0, 2.0), 2.0 / 60.0);
    EXPECT_NEAR(RichardsonFromMOLength(NeutralMOLength, 2.0), 1.999800019998e-5, 1e-17);
    EXPECT_DOUBLE_EQ(RichardsonFromMOLength(0.0, 2.0), 0.2);

    // Below the critical value the two are inverse: Ri > 0 gives z / (5z + (1 - 5Ri) z/Ri) = Ri.
    for (double ri : {-1.0, -0.3, -0.01, 0.01, 0.1, 0.19}) {
        for (double z : {0.5, 1.82, 10.0}) {
            bool clamped = true;
            EXPECT_NEAR(RichardsonFromMOLength(MOLengthFromRichardson(ri, z, clamped), z), ri, 1e-12);
            EXPECT_FALSE(clamped);
        }
    }
}

TEST(StabilityClassTest, StandardCatalogValues)
{
    const std::pair<double, double> zo[] = {
        {0.0, 0.0001},  {0.000316, 0.0001}, {0.0004, 0.001}, {0.00147, 0.001}, {0.0015, 0.002}, {0.00316, 0.002},
        {0.005, 0.005}, {0.0147, 0.01},     {0.02, 0.02},    {0.0681, 0.05},   {0.07, 0.1},     {1.0, 0.1},
    };
    for (const auto& [in, out] : zo)
        EXPECT_EQ(StandardCatalogZo(in), out) << in;

    const std::pair<double, double> l[] = {
        {-10.0, -5.0}, {10.5, 20.0},    {-300.1, 100000.0}, {0.0, 5.0},           {-0.0, 5.0},
        {40.0, 20.0},  {-41.0, -100.0}, {300.0, 100.0},     {100000.0, 100000.0}, {-100000.0, 100000.0},
    };
    for (const auto& [in, out] : l)
        EXPECT_EQ(StandardCatalogMOLength(in), out) << in;
}

TEST(StabilityClassTest, ClassTokens)
{
    const std::pair<std::string, int> general[] = {
        {" ms ", 5}, {"vu", 0}, {"N", 3}, {"\tss\r\n", 4}, {"Vs", 6},
        {"VSX", -1}, {"X", -1}, {"", -1}, {"  ", -1},      {"n n", -1},
    };
    for (const auto& [text, index] : general)
        EXPECT_EQ(GeneralClassFromToken(text), index) << text;

    const std::pair<std::string, int> pg[] = {
        {" a ", 0},
        {"g", 6},
        {"D", 3},
        {"AB", -1},
        {"H", -1},
        {"", -1},
        {"\x01"
         "c\x1f",
         2},
        {"d ", 3},
    };
    for (const auto& [text, index] : pg)
        EXPECT_EQ(PGClassFromToken(text), index) << text;
}

// ------------------------------------------------------------------------------------------------
// SurfaceLayerRelationsTest
// ------------------------------------------------------------------------------------------------

// Unstable, with s = -z/L:
//   x = (1 + 16 s)^0.25, psi_m = 2 ln((1+x)/2) + ln((1+x^2)/2) - 2 atan(x) + pi/2
//   y = (1 + 16 s)^0.5,  psi_h = 2 ln((1+y)/2)
// z/L = -1:   x = 17^0.25 = 2.0305432, atan x = 1.1131836;
//             psi_m = 2 ln 1.5152716 + ln 2.5615528 - 2.2263671 + 1.5707963 = 1.1162322
//             y = 4.1231056, psi_h = 2 ln 2.5615528 = 1.8812273
// z/L = -0.1: x = 2.6^0.25 = 1.2698234 -> psi_m = 0.2836137; y = 1.6124515 -> psi_h = 0.5342838
// z/L = -10:  x = 161^0.25 = 3.5621030 -> psi_m = 2.5492679; y = 12.688578 -> psi_h = 3.8468291
// Stable: psi_m = psi_h = -4.8 z/L.
TEST(SurfaceLayerRelationsTest, StabilityCorrections)
{
    struct Row
    {
        double z;
        double inverseL;
        double psiM;
        double psiH;
    };
    const Row rows[] = {
        {1.0, -1.0, 1.1162322498, 1.8812272842},
        {2.0, -0.5, 1.1162322498, 1.8812272842},
        {2.0, -1.0 / 20.0, 0.2836137112, 0.5342837819},
        {10.0, -1.0, 2.5492678941, 3.8468290967},
        {1.0, 1.0, -4.8, -4.8},
        {5.0, 1.0 / 50.0, -0.48, -0.48},
        {0.0, -0.1, 0.0, 0.0}, // zero at the ground ...
        {10.0, 0.0, 0.0, 0.0}, // ... and in neutral air
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(PsiMomentum(row.z, row.inverseL), row.psiM, 1e-9) << row.z << " " << row.inverseL;
        EXPECT_NEAR(PsiHeat(row.z, row.inverseL), row.psiH, 1e-9) << row.z << " " << row.inverseL;
    }

    // The present-conditions form takes L and keeps pi/2 as 1.570796: at z = 0 it is off by exactly
    // 1.570796 - pi/2 = -3.2679489666e-7; stable it equals -4.8 z/L.
    EXPECT_NEAR(PsiMomentumForMOLength(0.0, -10.0), 1.570796 - 1.5707963267948966, 1e-15);
    EXPECT_NEAR(PsiMomentumForMOLength(10.0, -10.0), 1.1162322498 + (1.570796 - 1.5707963267948966), 1e-9);
    EXPECT_DOUBLE_EQ(PsiMomentumForMOLength(10.0, 30.0), -1.6);
}

// u* = U k / (ln(z/Zo) - psi_m(z) + psi_m(Zo)), z = 10 m, U = 5 m/s, Zo = 0.01 m, ln 1000 = 6.9077553.
//   L = 1e5:  denominator 6.9077553 + 4.8e-4 - 4.8e-7 = 6.9082353, u* = 2/6.9082353 = 0.2895096
//   L = -10:  psi_m(10) = 1.1162322 (z/L = -1), psi_m(0.01) = 0.0039802 (z/L = -0.001),
//             denominator 5.7955032, u* = 0.3450951
//   L = 50:   denominator 6.9077553 + 0.96 - 0.00096 = 7.8667953, u* = 0.2542331
//   U = 1 m/s, 1/L = 0: u* = 0.4/ln 1000 = 0.0579059 (the u* of a new model)
TEST(SurfaceLayerRelationsTest, UStarFromOneAnemometer)
{
    struct Row
    {
        double z, u, zo, l, uStar;
    };
    const Row rows[] = {
        {10.0, 5.0, 0.01, 1e5, 0.2895095575},
        {10.0, 5.0, 0.01, -10.0, 0.3450951428},
        {10.0, 5.0, 0.01, 50.0, 0.2542331317},
        {10.0, 1.0, 0.01, std::numeric_limits<double>::infinity(), 0.0579059309},
        {10.0, 1000.0, 0.01, 1e5, 200.0 * 0.2895095575}, // exactly 1000 m/s is accepted
    };
    for (const Row& row : rows) {
        const TSurfaceLayerValue r = UStarFromSpeed(row.z, row.u, row.zo, 1.0 / row.l);
        ASSERT_TRUE(r.IsValid()) << row.l;
        EXPECT_NEAR(r.Value, row.uStar, 1e-9 * row.uStar / 0.3) << row.l;
        // The wind profile through this u* gives the measured speed back at the sensor height.
        EXPECT_NEAR(WindSpeedAtHeight(row.z, r.Value, 1.0 / row.l, row.zo), row.u, 1e-12 * row.u);
    }

    struct Bad
    {
        double z, u, zo;
        SurfaceLayerStatus status;
    };
    const Bad bad[] = {
        {0.01, 5.0, 0.01, SurfaceLayerStatus::Rejected}, // sensor at Zo: ln(z/Zo) = 0
        {0.005, 5.0, 0.01, SurfaceLayerStatus::Rejected}, // below Zo
        {10.0, 0.0, 0.01, SurfaceLayerStatus::Rejected},       {10.0, 0.99e-16, 0.01, SurfaceLayerStatus::Rejected},
        {10.0, 1000.0001, 0.01, SurfaceLayerStatus::Rejected}, {10.0, -5.0, 0.01, SurfaceLayerStatus::Rejected},
        {NaN, 5.0, 0.01, SurfaceLayerStatus::Rejected},        {10.0, NaN, 0.01, SurfaceLayerStatus::Rejected},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(UStarFromSpeed(b.z, b.u, b.zo, 0.0).Status, b.status) << b.z << " " << b.u;
    EXPECT_TRUE(UStarFromSpeed(10.0, 1e-16, 0.01, 0.0).IsValid());
    // A corrupt 1/L is a numeric failure, not a value.
    EXPECT_EQ(UStarFromSpeed(10.0, 5.0, 0.01, NaN).Status, SurfaceLayerStatus::Failed);
}

// Valid profile: (ln(z/Zo) - psi_m(z) + psi_m(Zo)) u*/k.
//   z = 2, u* = 0.3, L = -20, Zo = 0.05: ln 40 = 3.6888795, psi_m(2) = 0.2836137 (z/L = -0.1),
//     psi_m(0.05) = 0.0098774 (z/L = -0.0025): (3.6888795 - 0.2836137 + 0.0098774) 0.75 = 2.5613574
//   z = 1.5, u* = 0.3, L = 50, Zo = 0.01: (ln 150 + 0.144 - 0.00096) 0.75 = (5.0106353 + 0.14304) 0.75
//     = 3.8652565
// Not valid: ln(100 z) 0.5/0.4: z = 10 -> 6.9077553 * 1.25 = 8.6346941; z = 1.5 -> ln 150 * 1.25 = 6.2632941.
TEST(SurfaceLayerRelationsTest, WindProfile)
{
    EXPECT_NEAR(WindSpeedAtHeight(2.0, 0.3, -1.0 / 20.0, 0.05), 2.5613573877, 1e-9);
    EXPECT_NEAR(WindSpeedAtHeight(1.5, 0.3, 1.0 / 50.0, 0.01), 3.8652564706, 1e-9);
    EXPECT_EQ(WindSpeedAtHeight(0.05, 0.3, -0.05, 0.05), 0.0); // at Zo
    EXPECT_EQ(WindSpeedAtHeight(0.01, 0.3, -0.05, 0.05), 0.0); // below Zo

    EXPECT_NEAR(NotValidWindSpeed(10.0, 0.01), 8.6346940987, 1e-9);
    EXPECT_NEAR(NotValidWindSpeed(1.5, 0.01), 6.2632941176, 1e-9);
    EXPECT_EQ(NotValidWindSpeed(0.01, 0.01), 0.0);
    EXPECT_EQ(NotValidWindSpeed(0.005, 0.01), 0.0);

    // The profile speed uses the model's own Zo terms and does not test z: below Zo it is negative,
    // neutral u* = 0.3 at z = Zo/2: ln 0.5 * 0.75 = -0.5198604.
    EXPECT_NEAR(ProfileSpeed(0.005, 0.3, 0.0, 100.0, 0.0), -0.5198603854, 1e-9);
    const double inverseL = -1.0 / 20.0;
    EXPECT_NEAR(ProfileSpeed(2.0, 0.3, inverseL, 1.0 / 0.05, PsiMomentum(0.05, inverseL)), 2.5613573877, 1e-9);
}

// The present-conditions class follows the model's own wind at 1.5 m.
//   u* = 0.3, neutral, Zs = 0.01: ln 150 * 0.75 = 3.7579765 m/s; in "Bright sun" that is class B,
//     where the not-valid fallback of 6.2633 m/s would always have given C.
//   u* = 0.3, L = -20, Zs = 0.05: (ln 30 - psi_m(1.5) + psi_m(0.05)) 0.75
//     = (3.4011974 - 0.2273789 + 0.0098774) 0.75 = 2.3877720
TEST(SurfaceLayerRelationsTest, PresentConditionsWindSpeed)
{
    const double neutral = PresentConditionsWindSpeed(0.3, 0.0, 0.01);
    EXPECT_NEAR(neutral, 3.7579764706, 1e-9);
    EXPECT_EQ(PGClassFromInsolation(0, neutral), 1);
    EXPECT_EQ(PGClassFromInsolation(0, NotValidWindSpeed(1.5, 0.01)), 2);

    EXPECT_NEAR(PresentConditionsWindSpeed(0.3, -1.0 / 20.0, 0.05), 2.3877719598, 1e-9);
    EXPECT_EQ(PresentConditionsWindSpeed(0.3, 0.0, 1.5), 0.0); // 1.5 m is not above the roughness
    EXPECT_EQ(PresentConditionsWindSpeed(0.3, 0.0, 2.0), 0.0);

    // One step of the 10 m iteration, u* = 0.3, Zs = 0.01, pi/2 written as 1.570796:
    //   class C, L = -30.374909: psi10 = 0.6280958, psi0 = 0.0013143 -> (6.9077553 - 0.6266...) 0.75
    //   = 4.7107305
    //   class E, L = 30.374909: (6.9077553 + 48/L - 0.048/L) 0.75 = 6.3648200
    EXPECT_NEAR(ConditionsWindSpeedAt10m(0.3, MOLengthFromPGClass(2, 0.01), 0.01), 4.7107304699, 1e-9);
    EXPECT_NEAR(ConditionsWindSpeedAt10m(0.3, MOLengthFromPGClass(4, 0.01), 0.01), 6.3648200183, 1e-9);
}

TEST(SurfaceLayerRelationsTest, ValidityRangesAndInverseLength)
{
    const std::pair<double, bool> uStar[] = {
        {1e-16, true},      {0.99e-16, false}, {0.3, true},   {1000.0, true},
        {1000.0001, false}, {0.0, false},      {-0.3, false}, {NaN, false},
    };
    for (const auto& [u, ok] : uStar)
        EXPECT_EQ(UStarInRange(u), ok) << u;

    const std::pair<double, bool> length[] = {
        {1e-9, false}, {-1e-8, false}, {1.1e-8, true}, {-1.1e-8, true}, {0.0, false}, {NaN, false}, {1e5, true},
    };
    for (const auto& [l, ok] : length)
        EXPECT_EQ(MOLengthInRange(l), ok) << l;

    const TInverseMOLength m = InverseMOLengthMultiples(-10.0);
    ASSERT_EQ(m.Status, SurfaceLayerStatus::Valid);
    EXPECT_DOUBLE_EQ(m.InverseL, -0.1);
    EXPECT_DOUBLE_EQ(m.InverseL66, -0.66);
    EXPECT_DOUBLE_EQ(m.InverseL16, -1.6);
    EXPECT_DOUBLE_EQ(m.InverseLStable, 0.48);
    EXPECT_EQ(InverseMOLengthMultiples(0.0).Status, SurfaceLayerStatus::Rejected);
    EXPECT_EQ(InverseMOLengthMultiples(NaN).Status, SurfaceLayerStatus::Rejected);
    EXPECT_EQ(InverseMOLengthMultiples(1e-320).Status, SurfaceLayerStatus::Failed); // 1/L overflows
}

// T* = (T + 273.15) u*^2 / (3.9224 L):
//   T = 20, u* = 0.3, L = -10: 293.15 * 0.09 / -39.224 = -0.6726367 K
//   T = 20, u* = 0.5, L = 40:  293.15 * 0.25 / 156.896 = 0.4671088 K
TEST(SurfaceLayerRelationsTest, TemperatureScale)
{
    EXPECT_NEAR(TStarFromTemperature(20.0, 0.3, -10.0).Value, -0.6726366510, 1e-9);
    EXPECT_NEAR(TStarFromTemperature(20.0, 0.5, 40.0).Value, 0.4671087854, 1e-9);
    EXPECT_NEAR(TStarFromTemperature(-273.15, 0.5, 40.0).Value, 0.0, 1e-15);
    EXPECT_EQ(TStarFromTemperature(20.0, 0.3, 0.0).Status, SurfaceLayerStatus::Failed);
    EXPECT_EQ(TStarFromTemperature(NaN, 0.3, -10.0).Status, SurfaceLayerStatus::Failed);
}

// T(z) = Ts + (T*/k)(ln(z/Zo) - psi_h(z) + psi_h(Zs)).
//   Unstable, Ts = 15, Zo = Zs = 0.01, L = -10, T* = -0.6726367, z = 10:
//     ln 1000 - psi_h(10) + psi_h(0.01) = 6.9077553 - 1.8812273 + 0.0079761 = 5.0345041;
//     15 - 1.6815916 * 5.0345041 = 6.5340599
//   Stable, Ts = 14.8, Zs = 0.05, L = 40, T* = 0.4671088, z = 10:
//     ln 200 + 1.2 - 0.006 = 6.4923171; 14.8 + 1.1677720 * 6.4923171 = 22.3815462
// Surface temperature from T = 20 at z = 2 over Zs = 0.01, L = -10, T* = -0.6726367:
//     ln 200 - psi_h(2) + psi_h(0.01) = 5.2983174 - 0.8243460 + 0.0079761 = 4.4819475;
//     20 + 1.6815916 * 4.4819475 = 27.5044069
TEST(SurfaceLayerRelationsTest, TemperatureProfile)
{
    const double tStarUnstable = -0.6726366510299815;
    const double tStarStable = 0.4671087854374872;
    EXPECT_NEAR(GetTemperatureAt(10.0, 15.0, 0.01, tStarUnstable, 100.0, -0.1), 6.5340598816, 1e-9);
    EXPECT_NEAR(GetTemperatureAt(10.0, 14.8, 0.05, tStarStable, 20.0, 1.0 / 40.0), 22.3815461994, 1e-9);
    EXPECT_EQ(GetTemperatureAt(0.01, 15.0, 0.01, tStarUnstable, 100.0, -0.1), 15.0); // at Zs exactly
    EXPECT_EQ(GetTemperatureAt(0.001, 15.0, 0.01, tStarUnstable, 100.0, -0.1), 15.0);

    EXPECT_NEAR(SurfaceTemperatureFrom(20.0, 2.0, 0.01, tStarUnstable, -0.1), 27.5044068518, 1e-9);
    EXPECT_NEAR(SurfaceTemperatureFrom(20.0, 3.0, 0.05, tStarStable, 1.0 / 40.0), 14.8053479358, 1e-9);

    // The two are inverse when the model's Zo is the surface's.
    for (double z : {0.5, 2.0, 30.0}) {
        for (double inverseL : {-0.1, 0.0, 0.025}) {
            const double ts = SurfaceTemperatureFrom(18.0, z, 0.03, tStarUnstable, inverseL);
            EXPECT_NEAR(GetTemperatureAt(z, ts, 0.03, tStarUnstable, 1.0 / 0.03, inverseL), 18.0, 1e-12);
        }
    }
}

TEST(SurfaceLayerRelationsTest, MeanWindDirection)
{
    struct Row
    {
        std::vector<double> degrees;
        double mean;
    };
    const std::vector<Row> rows = {
        {{350.0, 10.0}, 0.0}, // across north: north, not south
        {{10.0, 350.0}, 0.0},
        {{355.0, 5.0, 15.0}, 5.0},
        {{170.0, 190.0}, 180.0},
        {{5.7, 11.5}, 8.6}, // no wrap: the plain mean
        {{90.0, 180.0, 270.0}, 180.0}, // 270 lies exactly pi from 90: kept at d0 + pi
        {{270.0, 90.0}, 0.0}, // 90 lies exactly -pi from 270: moved to d0 + pi = 450
        {{-30.0, 30.0}, 0.0},
        {{730.0}, 10.0}, // one value: wrapped to one turn
        {{-28.6478897565}, 331.3521102435},
    };
    for (const Row& row : rows) {
        std::vector<double> radians;
        for (double d : row.degrees)
            radians.push_back(d * Degree);
        const TSurfaceLayerValue r = MeanWindDirection(radians);
        ASSERT_TRUE(r.IsValid());
        EXPECT_GE(r.Value, 0.0);
        EXPECT_LT(r.Value, 2.0 * 3.141592653589793);
        const double off = std::remainder(r.Value - row.mean * Degree, 2.0 * 3.141592653589793);
        EXPECT_NEAR(off, 0.0, 1e-12) << row.degrees.front() << " gives " << r.Value / Degree;
    }
    // The plain mean is kept bit for bit when nothing wraps.
    const std::vector<double> plain = {0.1, 0.2, 0.35};
    EXPECT_EQ(MeanWindDirection(plain).Value, (0.1 + 0.2 + 0.35) / 3.0);
    // 350 and 10 degrees give 0, not a value just below 360.
    const std::vector<double> north = {350.0 * Degree, 10.0 * Degree};
    EXPECT_EQ(MeanWindDirection(north).Value, 0.0);

    EXPECT_EQ(MeanWindDirection({}).Status, SurfaceLayerStatus::Rejected);
    const std::vector<double> withNaN = {1.0, NaN};
    EXPECT_EQ(MeanWindDirection(withNaN).Status, SurfaceLayerStatus::Rejected);
}

// ------------------------------------------------------------------------------------------------
// TurbulenceStatisticsTest
// ------------------------------------------------------------------------------------------------

// Unstable default model:
//   w*^2 = (zi u*^3 / (-L k))^0.66666667
//   sigma_u^2 = 6.25 u*^2 + 0.35 w*^2, sigma_v^2 = 4 u*^2 + 0.35 w*^2, sigma_w = 1.25 u* (1 - 4.5/L)^0.33333333
// L = -10, zi = 1000, u* = 0.3: zi u*^3/(-L k) = 27/4 = 6.75, w*^2 = 6.75^(2/3) = 3.5716524;
//   sigma_u^2 = 0.5625 + 1.2500783 = 1.8125783, sigma_u = 1.3463203; sigma_v^2 = 0.36 + 1.2500783,
//   sigma_v = 1.2688886; sigma_w = 0.375 * 1.45^(1/3) = 0.375 * 1.1318512 = 0.4244442
// L = -100, zi = 800, u* = 0.5: 800 * 0.125 / 40 = 2.5, w*^2 = 2.5^(2/3) = 1.8420158;
//   sigma_u = sqrt(1.5625 + 0.6447055) = 1.4856667, sigma_v = sqrt(1 + 0.6447055) = 1.2824607,
//   sigma_w = 0.625 * 1.045^(1/3) = 0.6342378
TEST(TurbulenceStatisticsTest, DefaultModel)
{
    struct Row
    {
        double uStar, l, zi;
        double wStar2, sigmaU, sigmaV, sigmaW;
    };
    const Row rows[] = {
        {0.4, 1e5, 1000.0, 0.0, 1.0, 0.8, 0.5}, // neutral: 2.5, 2.0, 1.25 times u*
        {0.3, 50.0, 1000.0, 0.0, 0.75, 0.6, 0.375},
        {0.3, -10.0, 1000.0, 3.5716523897, 1.3463202949, 1.2688886225, 0.4244441980},
        {0.5, -100.0, 800.0, 1.8420157549, 1.4856666902, 1.2824607262, 0.6342377884},
    };
    for (const Row& row : rows) {
        const TSigmaResult u = DefaultSigmaU(row.uStar, row.l, row.zi);
        const TSigmaResult v = DefaultSigmaV(row.uStar, row.l, row.zi);
        const TSigmaWResult w = DefaultSigmaW(row.uStar, row.l);
        ASSERT_EQ(u.Status, SurfaceLayerStatus::Valid);
        ASSERT_EQ(v.Status, SurfaceLayerStatus::Valid);
        ASSERT_EQ(w.Status, SurfaceLayerStatus::Valid);
        EXPECT_NEAR(u.WStar2, row.wStar2, 1e-9) << row.l;
        EXPECT_NEAR(v.WStar2, row.wStar2, 1e-9) << row.l;
        EXPECT_NEAR(u.Sigma, row.sigmaU, 1e-9) << row.l;
        EXPECT_NEAR(v.Sigma, row.sigmaV, 1e-9) << row.l;
        EXPECT_NEAR(w.SigmaW, row.sigmaW, 1e-9) << row.l;
        EXPECT_NEAR(u.Sigma2, row.sigmaU * row.sigmaU, 1e-9);
        EXPECT_NEAR(w.SigmaW2, row.sigmaW * row.sigmaW, 1e-9);
        EXPECT_NEAR(u.Ratio, row.sigmaU / row.uStar, 1e-8);
        EXPECT_NEAR(w.Ratio, row.sigmaW / row.uStar, 1e-8);
        EXPECT_EQ(w.RatioNeutral, 1.25);
        EXPECT_TRUE(SchwartzInequalityHolds(u.Ratio, w.Ratio, w.RatioNeutral)); // neutral: 3.125
    }
    EXPECT_NEAR(ConvectiveVelocityScale2(1000.0, 0.3, -10.0), 3.5716523897, 1e-9);
}

TEST(TurbulenceStatisticsTest, DefaultModelFailures)
{
    struct Row
    {
        double uStar, l;
        SurfaceLayerStatus status;
    };
    const Row rows[] = {
        {0.3, 0.0, SurfaceLayerStatus::Rejected}, // L = 0
        {0.3, NaN, SurfaceLayerStatus::Rejected},
        {1e-20, -10.0, SurfaceLayerStatus::Rejected}, // unstable needs u* > 1e-20
        {0.0, -10.0, SurfaceLayerStatus::Rejected},
        {0.0, 50.0, SurfaceLayerStatus::Valid}, // stable takes any u*
        {NaN, 50.0, SurfaceLayerStatus::Failed},
        {std::numeric_limits<double>::infinity(), -10.0, SurfaceLayerStatus::Failed},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DefaultSigmaU(row.uStar, row.l, 1000.0).Status, row.status) << row.uStar << " " << row.l;
        EXPECT_EQ(DefaultSigmaV(row.uStar, row.l, 1000.0).Status, row.status) << row.uStar << " " << row.l;
        EXPECT_EQ(DefaultSigmaW(row.uStar, row.l).Status, row.status) << row.uStar << " " << row.l;
    }
    EXPECT_TRUE(DefaultSigmaU(2e-20, -10.0, 1000.0).Status == SurfaceLayerStatus::Valid);
}

// sigma_u/u* = sqrt(0.35 (zi/(-L k))^0.66666667 + 6.25), sigma_v/u* with 4.0:
//   L = -10, zi = 1000: (250)^(2/3) = 39.685026, 0.35 * that = 13.889759 -> 4.4877343, 4.2296288
//   L = -100, zi = 800: 20^(2/3) = 7.3680630, * 0.35 = 2.5788221 -> 2.9713334, 2.5649215
TEST(TurbulenceStatisticsTest, RatiosForL)
{
    struct Row
    {
        double l, zi, ratioU, ratioV;
    };
    const Row rows[] = {
        {-10.0, 1000.0, 4.4877343349, 4.2296287615},
        {-100.0, 800.0, 2.9713333833, 2.5649214559},
        {50.0, 1000.0, 2.5, 2.0},
        {1e5, 1000.0, 2.5, 2.0},
        {0.0, 1000.0, 2.5, 2.0},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(SigmaURatioForL(row.l, row.zi), row.ratioU, 1e-9) << row.l;
        EXPECT_NEAR(SigmaVRatioForL(row.l, row.zi), row.ratioV, 1e-9) << row.l;
    }
    // They agree with the default model divided by u* (the exponent 0.66666667 leaves a difference
    // of order 1e-8 ln u*).
    for (double uStar : {0.05, 0.3, 1.2}) {
        for (double l : {-3.0, -40.0, -900.0, 20.0}) {
            EXPECT_NEAR(DefaultSigmaU(uStar, l, 1200.0).Ratio, SigmaURatioForL(l, 1200.0), 1e-7);
            EXPECT_NEAR(DefaultSigmaV(uStar, l, 1200.0).Ratio, SigmaVRatioForL(l, 1200.0), 1e-7);
        }
    }
}

// Measured neutral ratio r: sigma_w = u* r (1 - 4.5/L)^0.33333333 for L < 0.
//   u* = 0.3, r = 1.1, L = -10: 0.33 * 1.45^(1/3) = 0.33 * 1.1318512 = 0.3735109, ratio 1.2450363
// sigma_w at height z: u* r (1 - 3 z/L)^0.33333333:
//   z = 10, L = -10: 4^(1/3) = 1.5874011 -> ratio 1.25 * 1.5874011 = 1.9842513
//   z = 20, L = -50, u* = 0.3, r = 1.25: 0.375 * 2.2^(1/3) = 0.375 * 1.3005914 = 0.4877218
TEST(TurbulenceStatisticsTest, SigmaWFromSensorsAndHeights)
{
    const TSigmaWResult measured = SigmaWFromNeutralRatio(0.3, 1.1, -10.0);
    ASSERT_EQ(measured.Status, SurfaceLayerStatus::Valid);
    EXPECT_NEAR(measured.SigmaW, 0.3735108942, 1e-9);
    EXPECT_NEAR(measured.Ratio, 1.2450363140, 1e-9);
    EXPECT_EQ(measured.RatioNeutral, 1.1);
    EXPECT_NEAR(SigmaWFromNeutralRatio(0.3, 1.1, 50.0).SigmaW, 0.33, 1e-15);
    // Without a positive u* of the model the ratio is unbounded.
    EXPECT_EQ(SigmaWFromNeutralRatio(0.0, 1.1, -10.0).Ratio, 10000.0);
    EXPECT_EQ(SigmaWFromNeutralRatio(-0.1, 1.1, -10.0).Ratio, 10000.0);
    EXPECT_EQ(SigmaWFromNeutralRatio(NaN, 1.1, -10.0).Status, SurfaceLayerStatus::Failed);

    EXPECT_NEAR(SigmaWAtHeight(10.0, 1.0, 1.25, -10.0, -0.1), 1.9842513058, 1e-9);
    EXPECT_NEAR(SigmaWAtHeight(10.0, 0.3, 1.25, 50.0, 0.02), 0.375, 1e-15);
    EXPECT_NEAR(SigmaWAtHeight(20.0, 0.3, 1.25, -50.0, -0.02), 0.4877217913, 1e-9);
    // At the screen height both forms agree.
    EXPECT_NEAR(SigmaWAtHeight(1.5, 0.3, 1.1, -10.0, -0.1), GetSigmaWAtScreenHeight(0.3, 1.1, -10.0), 1e-15);
}

TEST(TurbulenceStatisticsTest, CovariancesAndSchwartzCheck)
{
    // u'w' = -u*^2 sin d, v'w' = -u*^2 cos d with u* = 0.5 (u*^2 = 0.25).
    struct Row
    {
        double degrees, uw, vw;
    };
    const Row rows[] = {
        {0.0, 0.0, -0.25},
        {90.0, -0.25, 0.0},
        {30.0, -0.125, -0.2165063509}, // sin 30 = 0.5, cos 30 = 0.8660254
        {180.0, 0.0, 0.25},
    };
    for (const Row& row : rows) {
        const TMomentumCovariances c = MomentumCovariances(0.5, row.degrees * Degree);
        EXPECT_NEAR(c.UW, row.uw, 1e-10) << row.degrees;
        EXPECT_NEAR(c.VW, row.vw, 1e-10) << row.degrees;
    }

    EXPECT_TRUE(SchwartzInequalityHolds(2.5, 1.25, 1.25)); // 3.125
    EXPECT_FALSE(SchwartzInequalityHolds(0.5, 1.25, 1.25)); // 0.625
    EXPECT_TRUE(SchwartzInequalityHolds(1.0, 1.0, 1.0)); // exactly 1 passes
    EXPECT_FALSE(SchwartzInequalityHolds(1.0, 1.2, 0.99)); // the neutral product alone fails
    EXPECT_FALSE(SchwartzInequalityHolds(1.0, 0.99, 1.2));
}

} // namespace
