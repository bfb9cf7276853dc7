// The trajectory kernel: what it refuses, the surface layer it uses, and the statistics of its
// touchdowns against the well-mixed theory it implements.
#include "dispersion/StreamSeeds.h"
#include "dispersion/TouchdownKernel.h"
#include "dispersion/KernelInputs.h"
#include "mapobjects/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using vortisan::test::TrajectoryConstantsFor;
using vortisan::test::TypicalTrajectoryInput;

using vortisan::test::NaN;

TEST(TouchdownKernelTest, InputThatWouldRunAwayIsRefused)
{
    struct Row
    {
        const char* what;
        double zc, zo, l, ratio, distance, su, sv, sw, r;
        TTrajectoryInputStatus status;
    };
    using S = TTrajectoryInputStatus;
    const Row rows[] = {
        {"default", 1.5, 0.01, 100000, 0.02, 500, 2.5, 2.0, 1.25, 0.5, S::Valid},
        {"unstable", 1.5, 0.01, -20, 0.02, 500, 2.5, 2.0, 1.25, 0.5, S::Valid},
        // sigma_u sigma_w = 0.8 x 1.25 = 1: the correlation of u' and w would be -1.
        {"su sw = 1", 1.5, 0.01, 100, 0.02, 500, 0.8, 2.0, 1.25, 0.5, S::NoCorrelation},
        {"su sw < 1", 1.5, 0.01, 100, 0.02, 500, 0.5, 2.0, 1.25, 0.5, S::NoCorrelation},
        // Unstable air raises sigma_w above a: at Zo, F = (1 + 3 x 0.01/20)^(1/3) = 1.0005, so
        // 0.8 x 1.25 x 1.0005 > 1 is allowed.
        {"unstable su sw just above 1", 1.5, 0.01, -20, 0.02, 500, 0.8, 2.0, 1.25, 0.5, S::Valid},
        {"sigma_v 0", 1.5, 0.01, 100, 0.02, 500, 2.5, 0.0, 1.25, 0.5, S::NonPositiveRatio},
        {"negative sigma_w", 1.5, 0.01, 100, 0.02, 500, 2.5, 2.0, -1.25, 0.5, S::NonPositiveRatio},
        {"r 0", 1.5, 0.01, 100, 0.02, 500, 2.5, 2.0, 1.25, 0.0, S::NonPositiveRatio},
        {"ratio 0", 1.5, 0.01, 100, 0.0, 500, 2.5, 2.0, 1.25, 0.5, S::NonPositiveRatio},
        {"NaN ratio", 1.5, 0.01, 100, NaN, 500, 2.5, 2.0, 1.25, 0.5, S::NonPositiveRatio},
        {"Zc below Zo", 0.005, 0.01, 100, 0.02, 500, 2.5, 2.0, 1.25, 0.5, S::BadGeometry},
        {"Zo 0", 1.5, 0.0, 100, 0.02, 500, 2.5, 2.0, 1.25, 0.5, S::BadGeometry},
        {"infinite distance", 1.5, 0.01, 100, 0.02, INFINITY, 2.5, 2.0, 1.25, 0.5, S::BadGeometry},
        {"L 0", 1.5, 0.01, 0, 0.02, 500, 2.5, 2.0, 1.25, 0.5, S::BadMOLength},
        {"L NaN", 1.5, 0.01, NaN, 0.02, 500, 2.5, 2.0, 1.25, 0.5, S::BadMOLength},
    };
    for (const Row& row : rows) {
        const TTrajectorySetup setup = BuildTrajectoryConstants({.Zc = row.zc,
                                                                 .Zo = row.zo,
                                                                 .MOLength = row.l,
                                                                 .TimeScaleRatio = row.ratio,
                                                                 .TrackingDistance = row.distance,
                                                                 .SigmaU = row.su,
                                                                 .SigmaV = row.sv,
                                                                 .SigmaWn = row.sw,
                                                                 .SecondRatio = row.r});
        EXPECT_EQ(setup.Status, row.status) << row.what;
        // No constants come from inputs the check refuses.
        if (!setup.IsValid())
            EXPECT_EQ(setup.Constants.C0, 0.0) << row.what;
        else
            EXPECT_GT(setup.Constants.C0, 0.0) << row.what;
    }
}

// U(z) = (ln(z/Zo) - psi(z) + psi(Zo))/0.4. Neutral (L = 1e5): U(1.5) = (ln 150 + 4.8 x 1.49/1e5)/0.4
// = (5.0106353 + 0.0000715)/0.4 = 12.526767. Unstable L = -20 at z = 1.5: X = (1 + 1.2)^(1/4) = 1.2178833,
// psi = 2 ln(1.1089416) + ln(1.2416208) - 2 atan(1.2178833) + 1.570796 = 0.2068122 + 0.2164169 - 1.7666465
// + 1.570796 = 0.2273785.
// C0 = 2 x 0.4 x (1 + 1.25^4)/(0.5 x 1.25) = 0.8 x 3.4414063/0.625 = 4.4050000.
TEST(TouchdownKernelTest, SurfaceLayerOfTheKernel)
{
    const auto neutral = TrajectoryConstantsFor(TypicalTrajectoryInput());
    EXPECT_NEAR(neutral.Uc, 12.526767, 1e-6);
    EXPECT_NEAR(neutral.C0, 4.405, 1e-9);
    EXPECT_NEAR(KernelWindShear(neutral, 2.0), (0.5 + 4.8e-5) / 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(neutral.EndDistance, 501.0);

    TTrajectoryInput input = TypicalTrajectoryInput();
    input.MOLength = -20.0;
    const auto unstable = TrajectoryConstantsFor(input);
    EXPECT_NEAR(SimilarityFunction(unstable, 1.5), 0.2273785, 1e-6);
    EXPECT_NEAR(unstable.Uc, (5.0106353 - SimilarityFunction(unstable, 1.5) + SimilarityFunction(unstable, 0.01)) / 0.4,
                1e-6);
    // dU/dz = (1 - 16 z/L)^(-1/4)/(0.4 z) = 1/(0.4 x 1.5 x 1.2178833)
    EXPECT_NEAR(KernelWindShear(unstable, 1.5), 1.0 / (0.4 * 1.5 * 1.2178833), 1e-6);

    // The profile tables hold U and dU/dz at Zo + 0.0002 i, and 0 at i = 0.
    std::vector<double> wind(1000), shear(1000);
    FillProfileTables(neutral, wind, shear);
    EXPECT_EQ(wind[0], 0.0);
    EXPECT_EQ(shear[0], 0.0);
    EXPECT_DOUBLE_EQ(wind[500], KernelWindSpeed(neutral, 0.01 + 0.1));
    EXPECT_DOUBLE_EQ(shear[999], KernelWindShear(neutral, 0.01 + 0.0002 * 999));
}

// Touchdowns of a neutral catalog against the well-mixed theory: the velocities with which trajectories
// cross the ground are flux-weighted, p(w) ~ w exp(-w^2/(2 sigma_w^2)) for w > 0, so with sigma_w = 1.25
// mean w = sigma_w sqrt(pi/2) = 1.5666 and mean 1/w = sqrt(pi/2)/sigma_w = 1.00265; w0 = w/Uc with
// Uc = 12.52677 gives mean w0 = 0.12506 and mean 1/w0 = 12.5600.
// Whether a trajectory reaches the ground at all: in the diffusion limit z follows dz = k dt + sqrt(2 k z) dW
// (K = k u* z), a squared Bessel process of dimension 2, which reaches Zo before a height R with probability
// ln(R/Zc)/ln(R/Zo). Within 500 m (some 40 m/u* of travel) R is 10 to 30 m: 0.27 to 0.37 of the
// trajectories touch down, and those that do touch down a few times.
TEST(TouchdownKernelTest, NeutralTouchdownsFollowTheWellMixedTheory)
{
    const auto k = TrajectoryConstantsFor(TypicalTrajectoryInput());
    std::vector<TTouchdown> records;
    int64_t steps = 0;
    const int particles = 600;
    for (int32_t block = 0; block * CatalogBlockSize < particles; ++block) {
        bool completed = false;
        steps +=
            TrackBlock(k, block * CatalogBlockSize, std::min(CatalogBlockSize, particles - block * CatalogBlockSize),
                       1000 + block, {}, records, {}, &completed);
        EXPECT_TRUE(completed);
    }
    ASSERT_FALSE(records.empty());
    double sumW0 = 0.0, sumInverse = 0.0;
    std::vector<int> perParticle(particles, 0);
    int32_t previous = -1;
    for (const TTouchdown& r : records) {
        ASSERT_GT(r.W0, 0.0f);
        ASSERT_LT(r.X, 500.0f);
        ASSERT_GE(r.ParticleIndex, previous) << "records are in particle order";
        previous = r.ParticleIndex;
        ++perParticle[static_cast<std::size_t>(r.ParticleIndex)];
        sumW0 += r.W0;
        sumInverse += 1.0 / r.W0;
    }
    const double n = static_cast<double>(records.size());
    EXPECT_NEAR(sumW0 / n, 0.12506, 0.12506 * 0.08);
    EXPECT_NEAR(sumInverse / n, 12.56, 12.56 * 0.15);
    int reached = 0;
    for (int count : perParticle)
        reached += count > 0;
    EXPECT_GT(reached, particles * 20 / 100);
    EXPECT_LT(reached, particles * 45 / 100);
    const double perTrajectory = n / particles;
    EXPECT_GT(perTrajectory, 1.0);
    EXPECT_LT(perTrajectory, 20.0);
    EXPECT_GT(steps, 0);
}

// The same theory in unstable air (L = -20 m), where sigma_w grows with height: at the ground
// sigma_w = 1.25 (1 + 3 x 0.01/20)^(1/3) = 1.2506247, so mean w = 1.2506247 x 1.2533141 = 1.5674256; with
// psi(Zo) = 0.0019947 (X = 1.008^(1/4) = 1.0019940) Uc = (5.0106353 - 0.2273785 + 0.0019947)/0.4 = 11.963129,
// so mean w0 = 0.131021 and mean 1/w0 = 11.963129 x 1.2533141/1.2506247 = 11.98886.
TEST(TouchdownKernelTest, UnstableTouchdownsFollowTheWellMixedTheory)
{
    TTrajectoryInput input = TypicalTrajectoryInput();
    input.MOLength = -20.0;
    const auto k = TrajectoryConstantsFor(input);
    EXPECT_NEAR(k.Uc, 11.963129, 1e-5);
    std::vector<TTouchdown> records;
    const int particles = 600;
    for (int32_t block = 0; block * CatalogBlockSize < particles; ++block) {
        bool completed = false;
        TrackBlock(k, block * CatalogBlockSize, std::min(CatalogBlockSize, particles - block * CatalogBlockSize),
                   2000 + block, {}, records, {}, &completed);
        EXPECT_TRUE(completed);
    }
    ASSERT_GT(records.size(), 300u);
    double sumW0 = 0.0, sumInverse = 0.0;
    for (const TTouchdown& r : records) {
        ASSERT_GT(r.W0, 0.0f);
        sumW0 += r.W0;
        sumInverse += 1.0 / r.W0;
    }
    const double n = static_cast<double>(records.size());
    EXPECT_NEAR(sumW0 / n, 0.131021, 0.131021 * 0.08);
    EXPECT_NEAR(sumInverse / n, 11.98886, 11.98886 * 0.15);
}

// Constants as refused input would make them (sigma_u sigma_w = 0.625: sqrt(1 - rho^2) is not a number)
// reach the kernel only by mistake (the builder makes none); the trajectory then ends at its first step
// instead of looping for ever.
TEST(TouchdownKernelTest, ATrajectoryWhoseStateIsNotFiniteEndsAtOnce)
{
    auto k = TrajectoryConstantsFor(TypicalTrajectoryInput());
    k.SigmaU = 0.5;
    TGaussianGenerator random(-5);
    std::vector<TTouchdown> records;
    for (int32_t n = 0; n < 10; ++n)
        EXPECT_EQ(TrackTrajectoryJustInTime(k, n, random, records), 1);
    EXPECT_TRUE(records.empty());
}

TEST(TouchdownKernelTest, BlocksAreReproducibleAndStopBeforeATrajectory)
{
    TTrajectoryInput input = TypicalTrajectoryInput();
    input.Zc = 2.0;
    input.Zo = 0.05;
    input.MOLength = -20.0;
    input.TrackingDistance = 50.0;
    const auto k = TrajectoryConstantsFor(input);
    std::vector<TTouchdown> first, second, partial;
    bool completed = false;
    TrackBlock(k, 0, 40, 99, {}, first, {}, &completed);
    TrackBlock(k, 0, 40, 99, {}, second, {}, &completed);
    EXPECT_EQ(first, second);
    int asked = 0;
    TrackBlock(
        k, 0, 40, 99, {}, partial, [&] { return ++asked > 3; }, &completed);
    EXPECT_FALSE(completed);
    for (const TTouchdown& r : partial)
        EXPECT_LT(r.ParticleIndex, 3);
    // The first three trajectories are the same as in the whole block.
    EXPECT_EQ(partial, std::vector<TTouchdown>(first.begin(), first.begin() + static_cast<long>(partial.size())));
}

TEST(TouchdownKernelTest, PrecalculatedKernelUsesTheTableAndTheProfiles)
{
    TTrajectoryInput input = TypicalTrajectoryInput();
    input.TrackingDistance = 30.0;
    const auto k = TrajectoryConstantsFor(input);
    TGaussianGenerator source;
    TRandomTable table;
    table.Build(source);
    FillProfileTables(k, table.WindProfile, table.ShearProfile);
    const TBlockTables tables{table.Values(), table.WindProfile.data(), table.ShearProfile.data()};
    std::vector<TTouchdown> a, b, justInTime;
    bool completed = false;
    TrackBlock(k, 0, 50, 7, tables, a, {}, &completed);
    TrackBlock(k, 0, 50, 7, tables, b, {}, &completed);
    TrackBlock(k, 0, 50, 7, {}, justInTime, {}, &completed);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, justInTime);
    for (const TTouchdown& r : a)
        EXPECT_GT(r.W0, 0.0f);
}

} // namespace
