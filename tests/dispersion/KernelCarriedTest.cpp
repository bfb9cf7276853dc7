// What the backward kernel's unstable step carries from step to step, against the library functions in
// long double: the paired roots and quotients, the paired cube root, and the carried mean wind along long
// trajectories of heights.
#include "dispersion/KernelCarriedRoots.h"
#include "dispersion/KernelCarriedWind.h"
#include "dispersion/KernelCubeRoot.h"
#include "dispersion/TGaussianGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The error of `value` against `reference` in units in the last place of the double nearest the reference.
double UlpsFrom(double value, long double reference)
{
    const double nearest = static_cast<double>(reference);
    const double ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
    return static_cast<double>(std::fabs(static_cast<long double>(value) - reference) / ulp);
}

// The heights of a trajectory: relative steps of 0.6 % times a Gaussian deviate (the kernel's steps
// are about 0.57 % of the height times w), reflected at Zo, now and then a jump of a quarter of the height.
std::vector<double> HeightsOfATrajectory(double zo, double start, int count, int32_t seed)
{
    TGaussianGenerator random(seed);
    std::vector<double> heights;
    double z = start;
    for (int i = 0; i < count; ++i) {
        heights.push_back(z);
        z *= 1.0 + 0.006 * random.Next() + (i % 5000 == 4999 ? 0.25 : 0.0);
        if (z < zo)
            z = 2.0 * zo - z;
    }
    return heights;
}

TEST(KernelCarriedTest, PairsGiveTheScalarRootsAndQuotientsBitForBit)
{
    const double values[] = {1e-300, 3e-7, 0.5, 1.0, 1.0000000000000002, 2.0, 1.7e3, 9.9e299};
    for (double a : values)
        for (double b : values) {
            const TKernelPair roots = KernelSqrtPair(TKernelPair{a, b});
            EXPECT_EQ(roots[0], std::sqrt(a)) << a;
            EXPECT_EQ(roots[1], std::sqrt(b)) << b;
            const TKernelPair quotients = TKernelPair{a, 1.0} / TKernelPair{b, a};
            EXPECT_EQ(quotients[0], a / b);
            EXPECT_EQ(quotients[1], 1.0 / a);
        }
}

// Along the heights of a trajectory the paired cube root of (1 - 3 z/L) for L = -20 m and -3 m gives what
// KernelCubeRoot gives (root and carried estimate, bit for bit, on the carried steps and the fresh starts
// after the jumps), within the few units in the last place of cbrtl that KernelCubeRoot promises.
TEST(KernelCarriedTest, PairedCubeRootIsTheCarriedCubeRootBitForBit)
{
    for (double moLength : {-20.0, -3.0}) {
        double paired = 0.0, scalar = 0.0;
        double worst = 0.0;
        for (double z : HeightsOfATrajectory(0.01, 1.5, 100000, -7)) {
            const double a = 1.0 - 3.0 * z / moLength;
            const double root = KernelCubeRootPaired(a, paired);
            ASSERT_EQ(root, KernelCubeRoot(a, scalar)) << z;
            ASSERT_EQ(paired, scalar) << z;
            worst = std::max(worst, UlpsFrom(root, std::cbrt(static_cast<long double>(a))));
        }
        EXPECT_LE(worst, 4.0) << moLength;
    }
}

// U(z)/u* of the unstable step, (ln(8 z/(Zo (1+X)^2 (1+X^2))) + 2 atan X - 1.570796 + psi(Zo))/k with
// X = (1 - 16 z/L)^(1/4), worked in long double from the same double X as the kernel's.
long double ReferenceWind(double z, double x, double zo, double psiZo)
{
    const long double xl = x;
    return (std::log(8.0L * z / (zo * (1.0L + xl) * (1.0L + xl) * (1.0L + xl * xl))) + 2.0L * std::atan(xl) -
            static_cast<long double>(StoredHalfPi) + psiZo) *
        2.5L;
}

// Along 200,000 heights (reflections at Zo, jumps) the carried wind stays as close to U worked in long
// double as the direct form (one logarithm and one arc tangent per step) does: its worst error is within
// 1.5 units in the last place of the direct form's worst (about 3 units), and its mean within half a
// unit, so that nothing builds up over the carried steps or the trajectory. The shear is
// UnstableWindShearOfX's, bit for bit.
TEST(KernelCarriedTest, CarriedWindStaysWithTheDirectFormAlongLongTrajectories)
{
    const double zo = 0.01;
    for (double moLength : {-20.0, -3.0, -200.0}) {
        const double inverseL = 1.0 / moLength;
        const double psiZo = PsiMomentum(zo, inverseL, StoredHalfPi);
        const std::vector<double> heights = HeightsOfATrajectory(zo, 1.5, 200000, 11);
        TCarriedUnstableWind carried;
        double worstCarried = 0.0, worstDirect = 0.0, sumCarried = 0.0, sumDirect = 0.0;
        int differing = 0;
        for (const double z : heights) {
            const double x = std::sqrt(std::sqrt(1.0 - UnstableProfileFactor * z * inverseL));
            double wind = 0.0, shear = 0.0;
            carried.At(z, x, -UnstableProfileFactor * inverseL, 1.0 / zo, psiZo, wind, shear);
            ASSERT_EQ(shear, UnstableWindShearOfX(z, x)) << z;
            const double direct = UnstableWindSpeedOfX(z, x, 1.0 / zo, psiZo);
            differing += wind != direct;
            const long double reference = ReferenceWind(z, x, zo, psiZo);
            // Near Zo, U goes to 0 while its terms do not: errors are counted in units in the last place of
            // the larger of U and 1 (the logarithm's scale).
            const double scale = std::max(std::fabs(static_cast<double>(reference)), 1.0);
            const long double ulp = std::nextafter(scale, INFINITY) - scale;
            const double carriedError = static_cast<double>(std::fabs(wind - reference) / ulp);
            const double directError = static_cast<double>(std::fabs(direct - reference) / ulp);
            worstCarried = std::max(worstCarried, carriedError);
            worstDirect = std::max(worstDirect, directError);
            sumCarried += carriedError;
            sumDirect += directError;
        }
        const double n = static_cast<double>(heights.size());
        // Most values are carried (the direct form's bits would be the same only by chance).
        EXPECT_GT(differing, heights.size() / 4) << moLength;
        EXPECT_LE(worstCarried, worstDirect + 1.5) << moLength;
        EXPECT_LE(sumCarried / n, sumDirect / n + 0.5) << moLength;
    }
}

} // namespace
