#include "dispersion/ForwardCarriedRoots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// |value - reference| in units in the last place of the reference rounded to double.
double UlpsFromCarriedRootReference(double value, long double reference)
{
    const double r = static_cast<double>(reference);
    const double ulp = std::nextafter(std::fabs(r), std::numeric_limits<double>::infinity()) - std::fabs(r);
    return static_cast<double>(std::fabs(static_cast<long double>(value) - reference)) / ulp;
}

// The sequences of arguments a trajectory gives the roots: a slow climb, a random walk of a million steps
// of up to 0.5 % (the error must not grow along it), jumps that leave the estimate behind, and a start
// far from 1. The reference is the long double library: powl(a, 1/4) and powl(a, -1/4).
std::vector<double> CarriedRootArguments()
{
    std::vector<double> a;
    for (int i = 0; i < 20000; ++i)
        a.push_back(1.0 + 1e-4 * i);
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> step(-0.005, 0.005);
    double walk = 1.5;
    for (int i = 0; i < 1000000; ++i) {
        walk = std::max(1.0, walk * (1.0 + step(random)));
        a.push_back(walk);
    }
    for (const double jump : {2.0, 50.0, 1.02, 7e5, 1.0, 3.3, 1e-3, 0.8, 123.456})
        for (int i = 0; i < 3; ++i)
            a.push_back(jump * (1.0 + 1e-3 * i));
    return a;
}

TEST(ForwardCarriedRootsTest, TheFourthRootAndItsReciprocalStayWithinFiveUlpsWithoutDrift)
{
    const std::vector<double> arguments = CarriedRootArguments();
    double r = 0.0, worstRoot = 0.0, worstReciprocal = 0.0, worstLate = 0.0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const double a = arguments[i];
        const double root = ForwardFourthRoot(a, r);
        const long double la = a;
        const double rootError = UlpsFromCarriedRootReference(root, std::pow(la, 0.25L));
        const double reciprocalError = UlpsFromCarriedRootReference(r, std::pow(la, -0.25L));
        worstRoot = std::max(worstRoot, rootError);
        worstReciprocal = std::max(worstReciprocal, reciprocalError);
        if (i > arguments.size() * 9 / 10)
            worstLate = std::max(worstLate, std::max(rootError, reciprocalError));
    }
    EXPECT_LE(worstRoot, 5.0);
    EXPECT_LE(worstReciprocal, 5.0);
    // The last tenth of the walk is no worse than the bound: the estimate's rounding does not add up.
    EXPECT_LE(worstLate, 5.0);
}

// Arguments without a real root give what the library gives, and the next good argument its root.
TEST(ForwardCarriedRootsTest, ArgumentsWithoutARootGiveWhatTheLibraryGives)
{
    double r = 0.0;
    EXPECT_EQ(ForwardFourthRoot(16.0, r), 2.0);
    EXPECT_TRUE(std::isnan(ForwardFourthRoot(-1.0, r)));
    EXPECT_TRUE(std::isnan(ForwardFourthRoot(std::nan(""), r)));
    EXPECT_EQ(ForwardFourthRoot(0.0, r), 0.0);
    EXPECT_EQ(ForwardFourthRoot(81.0, r), 3.0);
}

} // namespace
