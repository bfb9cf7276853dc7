#include "atmosphere/SurfaceLayerSimilarity.h"
#include "dispersion/TUnstablePsiTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

// psi(a) by the formula in long double: x = a^(1/4), 2 ln((1+x)/2) - 2 atan(x) + ln((1+x^2)/2) + pi/2
// as the kernels write it (StoredHalfPi). Near a = 1 the terms cancel to about 3e-19.
long double PsiTableReference(long double a)
{
    const long double x = std::pow(a, 0.25L);
    return 2.0L * std::log((1.0L + x) / 2.0L) - 2.0L * std::atan(x) + std::log((1.0L + x * x) / 2.0L) +
        static_cast<long double>(StoredHalfPi);
}

// Every octave of the table: each cell's ends (the last double below an end included), its midpoint and
// random points, and a million random points over the whole range.
std::vector<double> PsiTableArguments()
{
    std::vector<double> a;
    for (int octave = 0; octave < TUnstablePsiTable::Octaves; ++octave)
        for (int m = 0; m <= TUnstablePsiTable::CellsPerOctave; ++m) {
            const double edge = std::ldexp(1.0 + m / 64.0, octave);
            if (edge < std::ldexp(1.0, TUnstablePsiTable::Octaves))
                a.push_back(edge);
            a.push_back(std::nextafter(edge, 0.0));
            if (m < TUnstablePsiTable::CellsPerOctave)
                a.push_back(std::ldexp(1.0 + (m + 0.5) / 64.0, octave));
        }
    std::mt19937_64 random(62);
    std::uniform_real_distribution<double> exponent(0.0, TUnstablePsiTable::Octaves);
    std::uniform_real_distribution<double> nearOne(0.0, 0.05);
    for (int i = 0; i < 500000; ++i) {
        a.push_back(std::min(std::exp2(exponent(random)), std::nextafter(std::ldexp(1.0, 32), 0.0)));
        a.push_back(1.0 + nearOne(random));
    }
    return a;
}

// Within 2 units in the last place of psi wherever |psi| >= 0.01, and within 2e-18 below (where psi
// passes 0 near a = 1 its own last place means nothing; the formula in double is off by up to 7e-16 there).
TEST(TUnstablePsiTableTest, ThePolynomialsGivePsiToRoundingOverTheWholeTable)
{
    const TUnstablePsiTable& table = TUnstablePsiTable::Instance();
    double worstUlps = 0.0, worstSmall = 0.0;
    for (const double a : PsiTableArguments()) {
        if (a < 1.0)
            continue;
        double psi = 0.0;
        ASSERT_TRUE(table.Psi(a, psi)) << a;
        const long double reference = PsiTableReference(a);
        const double error = static_cast<double>(std::fabs(psi - reference));
        const double r = std::fabs(static_cast<double>(reference));
        if (r >= 1e-2)
            worstUlps = std::max(worstUlps, error / (std::nextafter(r, 1e300) - r));
        else
            worstSmall = std::max(worstSmall, error);
    }
    EXPECT_LE(worstUlps, 2.0);
    EXPECT_LE(worstSmall, 2e-18);
}

// By hand: a = 2 (z = 1 m, L = -16 m) gives x = 2^(1/4) and psi = 0.19658458149 (the value the forward
// kernel's test works with a calculator); a = 1 gives x = 1 and psi = StoredHalfPi - pi/2 (in long double:
// the double pi/2 is off by 6e-17).
TEST(TUnstablePsiTableTest, TheTableGivesTheWorkedValues)
{
    const TUnstablePsiTable& table = TUnstablePsiTable::Instance();
    double psi = 0.0;
    ASSERT_TRUE(table.Psi(2.0, psi));
    EXPECT_NEAR(psi, 0.19658458149, 1e-10);
    ASSERT_TRUE(table.Psi(1.0, psi));
    EXPECT_NEAR(psi, static_cast<double>(StoredHalfPi - std::numbers::pi_v<long double> / 2.0L), 1e-18);
}

// Outside [1, 2^32) the caller takes the formula.
TEST(TUnstablePsiTableTest, ArgumentsOutsideTheTableAreRefused)
{
    const TUnstablePsiTable& table = TUnstablePsiTable::Instance();
    double psi = 7.0;
    for (const double a : {std::nextafter(1.0, 0.0), 0.5, 0.0, -2.0, std::ldexp(1.0, 32), 1e300,
                           std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(table.Psi(a, psi)) << a;
    EXPECT_EQ(psi, 7.0);
    EXPECT_TRUE(table.Psi(std::nextafter(std::ldexp(1.0, 32), 0.0), psi));
}

} // namespace
