#include "dispersion/ForwardKernel.h"
#include "dispersion/KernelInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using vortisan::test::ForwardConstantsFor;
using vortisan::test::TypicalForwardInput;

// ---- The surface layer -------------------------------------------------------------------------------

// Worked with a calculator from the formulas:
//   L = -16, z = 1: x = 2^(1/4) = 1.18920712; psi = 2 ln(1.09460356) - 2 atan(1.18920712)
//                   + ln(1.20710678) + 1.570796 = 0.19658458
//   L = 50, z = 10: psi = -4.8 10/50 = -0.96
TEST(ForwardKernelTest, TheSimilarityFunctionTakesItsBranchBySignOfL)
{
    EXPECT_NEAR(SurfaceLayerPsi(1.0, -16.0), 0.19658458149, 1e-10);
    EXPECT_DOUBLE_EQ(SurfaceLayerPsi(10.0, 50.0), -0.96);
    // L = 0 and L not a number take the unstable branch, whose value is then not a number.
    EXPECT_FALSE(std::isfinite(SurfaceLayerPsi(1.0, std::nan(""))));
}

// Zo = 0.05 m, L = -16 m, z = 2 m: U = (ln 40 - psi(2) + psi(0.05))/0.4 = 8.41773651 u*;
// dU/dz = 2.5/(2 (1 + 2)^(1/4)) = 0.94979461 u*/m. Neutral (L = 1e5) at 1 m over Zo 0.01: ln(100)/0.4.
TEST(ForwardKernelTest, TheMeanWindAndItsShearFollowTheProfile)
{
    TForwardInput input = TypicalForwardInput();
    input.Zo = 0.05;
    input.MOLength = -16.0;
    const TForwardConstants k = ForwardConstantsFor(input);
    EXPECT_NEAR(ForwardWindSpeed(k, 2.0), 8.41773651083, 1e-9);
    EXPECT_NEAR(ForwardWindShear(k, 2.0), 0.94979460706, 1e-9);
    const TForwardConstants neutral = ForwardConstantsFor(TypicalForwardInput());
    EXPECT_NEAR(ForwardWindSpeed(neutral, 1.0), std::log(100.0) / 0.4, 1e-3);
}

// The mean wind starts at Zo, not at the first whole centimetre: the table holds U(Zo + 0.01 i), and the
// wind the loop reads just above Zo is the profile's, not 0.
TEST(ForwardKernelTest, TheWindTableStartsAtTheRoughnessLength)
{
    TForwardInput input = TypicalForwardInput();
    input.Zo = 0.05;
    const TForwardConstants k = ForwardConstantsFor(input);
    std::vector<double> table(Forward::WindTableSize);
    FillForwardWindTable(k.Zo, k.MOLength, table);
    EXPECT_EQ(table[0], 0.0);
    EXPECT_NEAR(table[1], std::log(0.06 / 0.05) / 0.4, 1e-4);
    const TForwardSurfaceLayer layer(k, table.data());
    for (const double z : {0.055, 0.3, 1.5, 7.777, 480.0, 800.0})
        EXPECT_NEAR(layer.Wind(z), ForwardWindSpeed(k, z), 1e-4) << z;
}

// One height's step quantities, worked with a calculator (a = 1.25, r = 0.5, mu = 0.02, sigma_u = 2.5,
// z = 2 m). C0 = 2 0.4 (1 + a^4)/(r a) = 4.405.
//   L = -16: c = (1 + 6/16)^(1/3) = 1.11199005, phi = (1 + a^4 c^4)/((1 + a^4) c (1 + 12/16)^(1/4))
//   = 1.07529800, C0 eps = C0 phi/(0.4 z), dt = mu 2 (a c)^2/(C0 eps) = 0.01305260,
//   s = sqrt(C0 eps dt) = 0.27799751, C0 eps dt/2 = 0.03864131, (d sigma_w^2/dz)/2 dt = 0.00114629,
//   1/D = 0.09029012, dU/dz dt = 0.01239729.
//   L = 50: phi = 1 + 10/50, dt = 0.00945895, dU/dz dt = 2.5 (1/2 + 4.8/50) dt = 0.01409383.
TEST(ForwardKernelTest, TheLayerGivesEachStepItsTimeStepDriftAndNoise)
{
    TForwardInput input = TypicalForwardInput();
    input.Zo = 0.05;
    input.MOLength = -16.0;
    const TForwardConstants unstable = ForwardConstantsFor(input);
    const TForwardLayerSample s = TForwardSurfaceLayer(unstable, nullptr).At(2.0);
    EXPECT_NEAR(s.Dt, 0.013052600656, 1e-11);
    EXPECT_NEAR(s.Noise, 0.277997511321, 1e-11);
    EXPECT_NEAR(s.Drift, 0.038641308150, 1e-11);
    EXPECT_NEAR(s.HalfGradient, 0.001146294464, 1e-11);
    EXPECT_NEAR(s.InverseD, 0.090290120963, 1e-11);
    EXPECT_NEAR(s.Shear, 0.012397289711, 1e-11);

    input.MOLength = 50.0;
    const TForwardConstants stable = ForwardConstantsFor(input);
    const TForwardLayerSample t = TForwardSurfaceLayer(stable, nullptr).At(2.0);
    EXPECT_NEAR(t.Dt, 0.009458948165, 1e-11);
    EXPECT_NEAR(t.Shear, 0.014093832766, 1e-11);
    EXPECT_EQ(t.HalfGradient, 0.0);
    EXPECT_DOUBLE_EQ(t.SigmaW2, 1.25 * 1.25);
}

// A trajectory carries its cube root (1 - 3z/L)^(1/3) from step to step; the layer it gives stays that of
// the cube root worked afresh (std::cbrt) to 4e-15 (a few units in the last place of each factor), as
// the height climbs slowly and when it jumps.
TEST(ForwardKernelTest, TheCarriedCubeRootGivesTheLayerOfTheLibrarysCubeRoot)
{
    TForwardInput input = TypicalForwardInput();
    input.Zo = 0.05;
    input.MOLength = -16.0;
    const TForwardConstants k = ForwardConstantsFor(input);
    const TForwardSurfaceLayer layer(k, nullptr);
    double estimate = 0.0;
    for (int i = 0; i < 400; ++i) {
        const double z = i < 300 ? 0.06 + 0.01 * i : 0.06 + 3.0 * (i - 300);
        const TForwardLayerSample carried = layer.At(z, estimate);
        const double c = std::cbrt(1.0 - 3.0 * z / -16.0);
        EXPECT_NEAR(carried.SigmaW2, 1.25 * 1.25 * c * c, 4e-15 * carried.SigmaW2) << z;
        EXPECT_NEAR(carried.Noise, std::sqrt(2.0 * 0.02) * 1.25 * c, 4e-15 * carried.Noise) << z;
        const TForwardLayerSample fresh = layer.At(z);
        EXPECT_NEAR(carried.Dt, fresh.Dt, 4e-15 * fresh.Dt) << z;
        EXPECT_NEAR(carried.HalfGradient, fresh.HalfGradient, 4e-15 * fresh.HalfGradient) << z;
    }
}

// The same for every root a trajectory carries (the cube root, (1 - 6z/L)^(1/4) and (1 - 16z/L)^(1/4)):
// each quantity of the layer stays that of the roots worked afresh (the library's cube and square roots)
// to 1e-14, a few units in the last place of each factor, as the height climbs slowly, jumps, and
// wanders for a long time; with the wind table above 1 m and the profile's formula below.
TEST(ForwardKernelTest, TheCarriedRootsGiveTheLayerOfTheLibrarysRoots)
{
    TForwardInput input = TypicalForwardInput();
    input.MOLength = -20.0;
    const TForwardConstants k = ForwardConstantsFor(input);
    const TForwardSurfaceLayer layer(k, nullptr);
    std::vector<double> heights;
    for (int i = 0; i < 3000; ++i)
        heights.push_back(0.011 + 0.001 * i);
    for (const double jump : {300.0, 0.02, 45.0, 0.5})
        heights.push_back(jump);
    double z = 0.3;
    for (int i = 0; i < 200000; ++i) {
        z = std::max(0.0101, z * (1.0 + 0.004 * std::sin(0.37 * i) * std::cos(0.011 * i)));
        heights.push_back(z);
    }
    TForwardCarriedRoots roots;
    for (const double h : heights) {
        const TForwardLayerSample carried = layer.At(h, roots);
        const TForwardLayerSample fresh = layer.At(h);
        for (const auto& [value, expected] : {std::pair{carried.SigmaW2, fresh.SigmaW2}, {carried.Dt, fresh.Dt},
                                              {carried.Noise, fresh.Noise}, {carried.Drift, fresh.Drift},
                                              {carried.InverseD, fresh.InverseD},
                                              {carried.HalfGradient, fresh.HalfGradient},
                                              {carried.Shear, fresh.Shear}})
            ASSERT_NEAR(value, expected, 1e-14 * std::fabs(expected)) << h;
    }
}

// Unstable air below the wind table: U(z) = (ln(z/Zo) - psi(z) + psi(Zo))/k with psi from its table. The
// reference is the formula in long double (psi as PsiMomentumForMOLength writes it); U stays within 4
// units in the last place of it (of 1 where U < 1: the rounding of its three terms), from just above Zo
// to 500 m and for L from -2 to -2000 m (the formula in double, ForwardWindSpeed, is off by up to 9).
TEST(ForwardKernelTest, TheUnstableWindBelowTheTableFollowsTheProfileToRounding)
{
    const auto psi = [](long double z, long double moLength) {
        const long double x = std::pow(1.0L - 16.0L * z / moLength, 0.25L);
        return 2.0L * std::log((1.0L + x) / 2.0L) - 2.0L * std::atan(x) + std::log((1.0L + x * x) / 2.0L) +
            static_cast<long double>(StoredHalfPi);
    };
    // In units in the last place of U, and of 1 where U is smaller (just above Zo).
    const auto ulps = [](double value, long double reference) {
        const double r = std::max(1.0, std::fabs(static_cast<double>(reference)));
        return static_cast<double>(std::fabs(value - reference)) / (std::nextafter(r, 1e300) - r);
    };
    double worst = 0.0;
    for (const double moLength : {-2.0, -20.0, -2000.0}) {
        TForwardInput input = TypicalForwardInput();
        input.MOLength = moLength;
        const TForwardConstants k = ForwardConstantsFor(input);
        const TForwardSurfaceLayer layer(k, nullptr);
        for (double z = 0.0101; z < 500.0; z *= 1.01) {
            const long double reference =
                (std::log(static_cast<long double>(z) / k.Zo) - psi(z, moLength) + psi(k.Zo, moLength)) * 2.5L;
            worst = std::max(worst, ulps(layer.Wind(z), reference));
        }
    }
    EXPECT_LE(worst, 4.0);
}

TEST(ForwardKernelTest, InputThatWouldTurnTrajectoriesIntoNaNIsRefused)
{
    using S = TTrajectoryInputStatus;
    struct Case
    {
        double zs, zo, L, su, sv, a, mu, stop;
        S expected;
    };
    const Case cases[] = {
        {2.0, 0.01, -20.0, 2.5, 2.0, 1.25, 0.02, 100.0, S::Valid},
        {2.0, 0.01, -20.0, 0.7, 2.0, 1.25, 0.02, 100.0, S::NoCorrelation}, // 0.7 x 1.25 < 1
        {2.0, 0.01, 0.0, 2.5, 2.0, 1.25, 0.02, 100.0, S::BadMOLength},
        {2.0, 0.01, std::nan(""), 2.5, 2.0, 1.25, 0.02, 100.0, S::BadMOLength},
        {0.01, 0.01, -20.0, 2.5, 2.0, 1.25, 0.02, 100.0, S::BadGeometry}, // released at Zo
        {2.0, 0.01, -20.0, 2.5, 0.0, 1.25, 0.02, 100.0, S::NonPositiveRatio},
        {2.0, 0.01, -20.0, 2.5, 2.0, 1.25, 0.0, 100.0, S::NonPositiveRatio},
        {2.0, 0.01, -20.0, 2.5, 2.0, 1.25, 0.02, INFINITY, S::BadGeometry},
    };
    for (const Case& c : cases) {
        const TForwardSetup setup = BuildForwardConstants({.Zs = c.zs,
                                                           .Zo = c.zo,
                                                           .MOLength = c.L,
                                                           .SigmaU = c.su,
                                                           .SigmaV = c.sv,
                                                           .SigmaWn = c.a,
                                                           .TimeScaleRatio = c.mu,
                                                           .SecondRatio = 0.5,
                                                           .StopDistance = c.stop});
        EXPECT_EQ(setup.Status, c.expected) << c.zs << " " << c.L << " " << c.su;
        // No constants come from inputs the check refuses.
        EXPECT_EQ(setup.Constants.C0 > 0.0, setup.IsValid()) << c.zs << " " << c.L << " " << c.su;
    }
}

// ---- Groups ------------------------------------------------------------------------------------------

TEST(ForwardKernelTest, AParticleBelongsToItsGroupByItsIndexAndNeverPastTheLast)
{
    struct Case
    {
        int64_t p, n;
        int32_t g, expected;
    };
    const Case cases[] = {
        {0, 50000, 10, 0},     {1, 50000, 10, 0},     {5000, 50000, 10, 0},  {5001, 50000, 10, 1},
        {49999, 50000, 10, 9}, {50000, 50000, 10, 9}, {60000, 50000, 10, 9}, {3, 7, 3, 0},
        {4, 7, 3, 1},          {6, 7, 3, 2},          {5, 7, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForwardGroupOf(c.p, c.n, c.g), c.expected) << c.p << " of " << c.n << " in " << c.g;
}

// The particles of a run are numbered from 0, the group rule from 1: particle index p is number p + 1.
// Each particle is tracked alone through one volume so large that it cannot miss it (its plane 5 m
// downwind, 200 m high and wide), so the slot of its crossings names its group. With N = 10 and G = 10
// each index is its own group; with N = 50,000 index 4999 (number 5000) is the last of group 0, index
// 5000 the first of group 1, index 49,999 the last of group 9: every group holds N/G = 5000.
TEST(ForwardKernelTest, RunParticlesFallIntoGroupsOfEqualSize)
{
    const TVolumeCentre centres[] = {{5.0, 0.0, 2.0}};
    const TCollectionVolumes volumes = MakeCollectionVolumes(centres, true, 100.0, 100.0, 0.05, 0.05, 0.01);
    struct Case
    {
        int32_t n, index, group;
    };
    std::vector<Case> cases;
    for (int32_t p = 0; p < 10; ++p)
        cases.push_back({10, p, p});
    for (const Case c : {Case{50000, 0, 0}, Case{50000, 4999, 0}, Case{50000, 5000, 1}, Case{50000, 9999, 1},
                         Case{50000, 10000, 2}, Case{50000, 44999, 8}, Case{50000, 45000, 9}, Case{50000, 49999, 9}})
        cases.push_back(c);
    TForwardInput input = TypicalForwardInput();
    input.MOLength = -30.0;
    input.StopDistance = 30.0;
    for (const Case& c : cases) {
        input.ParticleCount = c.n;
        const TForwardConstants k = ForwardConstantsFor(input);
        const TForwardSurfaceLayer layer(k, nullptr);
        std::vector<TCrossing> crossings;
        TrackForwardBlock(k, layer, volumes, TForwardBlockInput{c.index, 1, 17 + c.index}, nullptr, crossings, {},
                          nullptr);
        ASSERT_FALSE(crossings.empty()) << c.index;
        for (const TCrossing& crossing : crossings)
            EXPECT_EQ(crossing.Slot, c.group) << "particle " << c.index << " of " << c.n;
    }
    // A whole run of ten particles in ten groups leaves no group empty.
    input.ParticleCount = 10;
    const TForwardConstants k = ForwardConstantsFor(input);
    const TForwardSurfaceLayer layer(k, nullptr);
    std::vector<double> sums;
    ASSERT_TRUE(RunForwardParticles(k, layer, volumes, nullptr, [](int32_t) { return 5; }, 1, sums, {}).Completed);
    ASSERT_EQ(sums.size(), 10u);
    for (std::size_t g = 0; g < sums.size(); ++g)
        EXPECT_GT(sums[g], 0.0) << "group " << g;
}

// ---- Collection volumes and crossings ----------------------------------------------------------------

TEST(ForwardKernelTest, CollectionVolumesAreSortedAlongTheWindAndBoxed)
{
    const TVolumeCentre centres[] = {{50.0, 1.0, 2.0}, {10.0, -3.0, 1.0}, {30.0, 0.0, 4.0}};
    const TCollectionVolumes fixed = MakeCollectionVolumes(centres, true, 0.1, 1.0, 0.05, 0.05, 0.01);
    EXPECT_EQ(fixed.X, (std::vector<double>{10.0, 30.0, 50.0}));
    EXPECT_EQ(fixed.Index, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_DOUBLE_EQ(fixed.XMin, -10.0);
    EXPECT_DOUBLE_EQ(fixed.XMax, 70.0);
    EXPECT_DOUBLE_EQ(fixed.YMin, -3.0 - 1.2);
    EXPECT_DOUBLE_EQ(fixed.YMax, 1.0 + 1.2);
    EXPECT_DOUBLE_EQ(fixed.ZMin, 1.0 - 0.12);
    EXPECT_DOUBLE_EQ(fixed.ZMax, 4.0 + 0.12);

    // Scaled: a location at 0.5 m gets the 0.1 m floor of the half height; the box never reaches below Zo.
    const TVolumeCentre low[] = {{40.0, 0.0, 0.5}};
    const TCollectionVolumes scaled = MakeCollectionVolumes(low, false, 0.1, 1.0, 0.05, 0.05, 0.45);
    EXPECT_DOUBLE_EQ(scaled.HalfHeight[0], 0.1);
    EXPECT_DOUBLE_EQ(scaled.HalfWidth[0], 2.0);
    EXPECT_DOUBLE_EQ(scaled.ZMin, 0.45);
    EXPECT_DOUBLE_EQ(scaled.ZMax, 0.6);
    EXPECT_DOUBLE_EQ(scaled.YMin, -2.0);
    // The face of a box cut at Zo: (h + Z - Zo) 2w.
    EXPECT_DOUBLE_EQ(CollectionArea(scaled, 0, 0.45), (0.1 + 0.05) * 4.0);
    EXPECT_DOUBLE_EQ(CollectionArea(fixed, 0, 0.01), 0.2 * 2.0);
}

TEST(ForwardKernelTest, ACrossingCountsOnlyWhenTheStepPassesThroughTheFace)
{
    const TVolumeCentre centres[] = {{10.0, 0.0, 1.0}, {20.0, 0.0, 1.0}};
    const TCollectionVolumes v = MakeCollectionVolumes(centres, true, 0.1, 1.0, 0.05, 0.05, 0.01);
    std::vector<TCrossing> out;
    // From x = 9 to 11 at height 1: crosses volume 0 half way (y 0.5, z 1.05).
    CountCrossings(v, 9.0, 0.0, 1.0, 2.0, 1.0, 0.1, 0.25, 0.01, 20, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Slot, 20);
    EXPECT_EQ(out[0].Weight, 0.25);
    // Passing beside the face, or above it, counts nothing.
    out.clear();
    CountCrossings(v, 9.0, 1.5, 1.0, 2.0, 0.0, 0.0, 1.0, 0.01, 0, out);
    CountCrossings(v, 9.0, 0.0, 1.2, 2.0, 0.0, 0.0, 1.0, 0.01, 0, out);
    EXPECT_TRUE(out.empty());
    // A step that ends exactly on the plane counts nothing, nor does the next one that starts on it.
    CountCrossings(v, 9.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.01, 0, out);
    CountCrossings(v, 10.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.01, 0, out);
    EXPECT_TRUE(out.empty());
    // Backwards through both planes: both count, in the volumes' own order of the list.
    CountCrossings(v, 25.0, 0.0, 1.0, -20.0, 0.0, 0.0, 1.0, 0.01, 0, out);
    EXPECT_EQ(out.size(), 2u);
}

TEST(ForwardKernelTest, AScaledVolumeUpwindOfTheSourceNeverCounts)
{
    const TVolumeCentre centres[] = {{-10.0, 0.0, 1.0}};
    const TCollectionVolumes v = MakeCollectionVolumes(centres, false, 0.1, 1.0, 0.5, 0.5, 0.01);
    EXPECT_LT(v.HalfWidth[0], 0.0);
    std::vector<TCrossing> out;
    CountCrossings(v, -11.0, 0.0, 1.0, 2.0, 0.0, 0.0, 1.0, 0.01, 0, out);
    EXPECT_TRUE(out.empty());
}

// A step that dips below the ground crosses at the mirror image of its straight path: from z = 0.19 by
// dz = -0.4 (Zo 0.01) the straight path is at -0.01 half way, whose image 0.03 lies in the box
// 0.005 .. 0.065 (the straight path's point does not).
TEST(ForwardKernelTest, ACrossingBelowTheGroundIsTakenAtItsMirrorImage)
{
    const TVolumeCentre centres[] = {{10.0, 0.0, 0.035}};
    const TCollectionVolumes v = MakeCollectionVolumes(centres, true, 0.03, 1.0, 0.05, 0.05, 0.01);
    std::vector<TCrossing> out;
    CountCrossings(v, 9.0, 0.0, 0.19, 2.0, 0.0, -0.4, 1.0, 0.01, 0, out);
    EXPECT_EQ(out.size(), 1u);
}

// The table is read three entries a step from where the last step ended, and after ten steps from a
// freshly drawn index.
TEST(ForwardKernelTest, TableDeviatesMoveOnByThreeAndJumpAfterTenSteps)
{
    std::vector<double> table(static_cast<std::size_t>(TRandomTable::Size));
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<double>(i);
    TForwardTableDeviates deviates(table.data(), 99);
    double a, b, c;
    deviates.Start(a, b, c);
    EXPECT_EQ(b, a + 1.0);
    EXPECT_EQ(c, a + 2.0);
    for (int step = 1; step <= 10; ++step) {
        const double last = c;
        deviates.Step(a, b, c);
        EXPECT_EQ(a, last + 1.0) << step;
        EXPECT_EQ(deviates.CurrentCounter(), step);
    }
    const double last = c;
    deviates.Step(a, b, c);
    EXPECT_EQ(deviates.CurrentCounter(), 0);
    EXPECT_NE(a, last + 1.0);
    EXPECT_EQ(c, a + 2.0);
}

// ---- Whole trajectories in homogeneous turbulence and a uniform wind ------------------------------------

// Homogeneous turbulence (sigma_w, the Lagrangian time scales and the shear stress u'w' = -1 the same at
// every height) in a uniform wind U, far above the ground: the kernel's step with constant coefficients.
// C0 eps = 1 u*^3/m, so T_L,v = 2 sigma_v^2 and T_L,w = 2 sigma_w^2 (m/u*); dt = 0.01 T_L,w.
class THomogeneousLayer
{
public:
    THomogeneousLayer(const TForwardConstants& k, double wind, double sigmaW) : U(wind)
    {
        const double c0Eps = 1.0;
        Sample.SigmaW2 = sigmaW * sigmaW;
        Sample.Dt = 0.01 * 2.0 * Sample.SigmaW2 / c0Eps;
        Sample.Noise = std::sqrt(c0Eps * Sample.Dt);
        Sample.Drift = 0.5 * c0Eps * Sample.Dt;
        Sample.InverseD = 1.0 / (k.SigmaU2 * Sample.SigmaW2 - 1.0);
        Sample.Wind = wind;
    }
    TForwardLayerSample At(double) const { return Sample; }
    double Wind(double) const { return U; }
    bool FluctuationAtStart() const { return true; }

    TForwardLayerSample Sample;
    double U;
};

struct THomogeneousRun
{
    std::vector<double> Sums;
    int32_t Particles = 0;
};

// A release far above the ground, in one group, tracked a quarter beyond the plane at `distance` [m].
TForwardInput HomogeneousPlumeInput(double sigmaU, double sigmaV, double sigmaW, double distance, int32_t particles)
{
    TForwardInput input = TypicalForwardInput();
    input.Zs = 1000.0;
    input.SigmaU = sigmaU;
    input.SigmaV = sigmaV;
    input.SigmaWn = sigmaW;
    input.StopDistance = 1.25 * distance;
    input.ParticleCount = particles;
    input.GroupCount = 1;
    return input;
}

THomogeneousRun RunHomogeneous(const TForwardConstants& k, const THomogeneousLayer& layer,
                               const TCollectionVolumes& volumes, int32_t particles)
{
    THomogeneousRun run;
    run.Particles = particles;
    run.Sums.assign(volumes.Count(), 0.0);
    std::vector<TCrossing> crossings;
    TForwardGaussianDeviates random(4711);
    for (int32_t p = 0; p < particles; ++p) {
        crossings.clear();
        TrackForwardParticle(k, layer, volumes, 0, random, crossings);
        for (const TCrossing& c : crossings)
            run.Sums[static_cast<std::size_t>(c.Slot)] += c.Weight;
    }
    return run;
}

// Theory: the crosswind velocity is an Ornstein-Uhlenbeck process, so at travel time T = X/U
// (Taylor) sigma_y^2 = 2 sigma_v^2 T_L^2 (T/T_L - 1 + exp(-T/T_L)) with T_L = 2 sigma_v^2/(C0 eps). Far
// downwind the crosswind-integrated concentration of a steady source is Q/U (mass balance), so the
// sum over a plane covering the plume of C A = (1/N) sum 1/|u| is 1/U; the plume's crosswind mean is 0.
TEST(ForwardKernelTest, APlumeInHomogeneousTurbulenceHasTheAnalyticMassMeanAndSpread)
{
    const double sigmaU = 1.2, sigmaV = 1.5, sigmaW = 1.2, wind = 20.0, distance = 200.0;
    const int32_t particles = 20000;
    const TForwardConstants k = ForwardConstantsFor(HomogeneousPlumeInput(sigmaU, sigmaV, sigmaW, distance, particles));
    const THomogeneousLayer layer(k, wind, sigmaW);
    // Strips 1 m wide across the wind, each as tall as the plume can ever be.
    std::vector<TVolumeCentre> strips;
    for (int j = -60; j <= 60; ++j)
        strips.push_back({distance, static_cast<double>(j), 1000.0});
    const TCollectionVolumes volumes = MakeCollectionVolumes(strips, true, 1e6, 0.5, 0.05, 0.05, 0.01);
    const THomogeneousRun run = RunHomogeneous(k, layer, volumes, particles);

    double total = 0.0, first = 0.0, second = 0.0;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const double y = strips[i].Y;
        total += run.Sums[i];
        first += run.Sums[i] * y;
        second += run.Sums[i] * y * y;
    }
    EXPECT_NEAR(total / particles, 1.0 / wind, 0.02 / wind);
    const double mean = first / total;
    const double variance = second / total - mean * mean - 1.0 / 12.0; // less the strips' own width
    const double tl = 2.0 * sigmaV * sigmaV;
    const double t = distance / wind;
    const double taylor = 2.0 * sigmaV * sigmaV * tl * tl * (t / tl - 1.0 + std::exp(-t / tl));
    EXPECT_NEAR(mean, 0.0, 3.0 * std::sqrt(taylor / particles));
    EXPECT_NEAR(variance, taylor, 0.05 * taylor);
}

// The vertical spread of the same plume, from the coupled (u', w) process. With Sigma the covariance
// [[sigma_u^2, -1], [-1, sigma_w^2]] the velocities relax by A = (C0 eps/2) Sigma^-1; with the eigenvalues
// l_k and unit eigenvectors e_k of Sigma^-1, R_ww(t) = sum_k e_kw^2/l_k exp(-a_k t), a_k = (C0 eps/2) l_k,
// and sigma_z^2(T) = 2 int_0^T (T - t) R_ww(t) dt = sum_k 2 e_kw^2/l_k (T/a_k - (1 - exp(-a_k T))/a_k^2).
// (The plume's centre is not at the release height: through u'w' < 0 the particles that rose travel
// more slowly and weigh more at the plane.)
TEST(ForwardKernelTest, TheVerticalSpreadFollowsTheCoupledVelocityProcess)
{
    const double sigmaU = 1.2, sigmaV = 1.5, sigmaW = 1.2, wind = 20.0, distance = 200.0;
    const int32_t particles = 20000;
    const TForwardConstants k = ForwardConstantsFor(HomogeneousPlumeInput(sigmaU, sigmaV, sigmaW, distance, particles));
    const THomogeneousLayer layer(k, wind, sigmaW);
    std::vector<TVolumeCentre> slabs;
    for (int j = -60; j <= 60; ++j)
        slabs.push_back({distance, 0.0, 1000.0 + j});
    const TCollectionVolumes volumes = MakeCollectionVolumes(slabs, true, 0.5, 1e6, 0.05, 0.05, 0.01);
    const THomogeneousRun run = RunHomogeneous(k, layer, volumes, particles);
    double total = 0.0, first = 0.0, second = 0.0;
    for (std::size_t i = 0; i < slabs.size(); ++i) {
        const double z = slabs[i].Z - 1000.0;
        total += run.Sums[i];
        first += run.Sums[i] * z;
        second += run.Sums[i] * z * z;
    }
    const double mean = first / total;
    const double variance = second / total - mean * mean - 1.0 / 12.0;

    // Sigma^-1 = [[sw2, 1], [1, su2]]/(su2 sw2 - 1): eigenvalues and eigenvectors of the 2 x 2 matrix.
    const double su2 = sigmaU * sigmaU, sw2 = sigmaW * sigmaW, det = su2 * sw2 - 1.0;
    const double p = sw2 / det, q = 1.0 / det, r = su2 / det;
    const double mid = 0.5 * (p + r), half = std::sqrt(0.25 * (p - r) * (p - r) + q * q);
    const double t = distance / wind;
    double theory = 0.0;
    for (const double l : {mid + half, mid - half}) {
        // (Sigma^-1 - l) e = 0: e = (q, l - p) normalised.
        const double ew2 = (l - p) * (l - p) / (q * q + (l - p) * (l - p));
        const double a = 0.5 * l; // C0 eps = 1
        theory += 2.0 * ew2 / l * (t / a - (1.0 - std::exp(-a * t)) / (a * a));
    }
    EXPECT_NEAR(variance, theory, 0.05 * theory);
}

// ---- The parallel run --------------------------------------------------------------------------------

TEST(ForwardKernelTest, TheSumsDoNotDependOnTheNumberOfThreads)
{
    const int32_t particles = 3000;
    TForwardInput input = TypicalForwardInput();
    input.MOLength = -30.0;
    input.StopDistance = 60.0;
    input.ParticleCount = particles;
    const TForwardConstants k = ForwardConstantsFor(input);
    const TVolumeCentre centres[] = {{20.0, 0.0, 1.5}, {40.0, 2.0, 1.0}, {35.0, -1.0, 2.5}};
    const TCollectionVolumes volumes = MakeCollectionVolumes(centres, true, 0.5, 2.0, 0.05, 0.05, 0.01);
    const TForwardSurfaceLayer layer(k, nullptr);
    const auto seed = [](int32_t block) { return 1 + 7919 * block; };
    std::vector<double> one, eight;
    const TForwardRunResult a = RunForwardParticles(k, layer, volumes, nullptr, seed, 1, one, {});
    const TForwardRunResult b = RunForwardParticles(k, layer, volumes, nullptr, seed, 8, eight, {});
    ASSERT_TRUE(a.Completed && b.Completed);
    EXPECT_GT(a.Crossings, 0);
    EXPECT_EQ(a.Steps, b.Steps);
    EXPECT_EQ(one, eight);
}

// Every 100th particle's path (100, 200, ..., 2900 of 3000) reaches the drawing in particle order, the
// same on one thread and on eight; recording the paths changes no sum. A path ends with the step that
// took the particle past the stop distance of 60 m.
TEST(ForwardKernelTest, TheDrawnPathsComeInParticleOrderWhateverTheThreads)
{
    const int32_t particles = 3000;
    TForwardInput input = TypicalForwardInput();
    input.MOLength = -30.0;
    input.StopDistance = 60.0;
    input.ParticleCount = particles;
    const TForwardConstants k = ForwardConstantsFor(input);
    const TVolumeCentre centres[] = {{20.0, 0.0, 1.5}, {40.0, 2.0, 1.0}};
    const TCollectionVolumes volumes = MakeCollectionVolumes(centres, true, 0.5, 2.0, 0.05, 0.05, 0.01);
    const TForwardSurfaceLayer layer(k, nullptr);
    const auto seed = [](int32_t block) { return 1 + 7919 * block; };
    std::vector<double> plain;
    RunForwardParticles(k, layer, volumes, nullptr, seed, 1, plain, {});
    std::vector<std::vector<TForwardPath>> drawn(2);
    for (const int threads : {1, 8}) {
        std::vector<TForwardPath>& paths = drawn[threads == 1 ? 0 : 1];
        TForwardTrace trace;
        trace.Draw = [&](const TForwardPath& path) { paths.push_back(path); };
        std::vector<double> sums;
        const TForwardRunResult result =
            RunForwardParticles(k, layer, volumes, nullptr, seed, threads, sums, {}, [](double) {}, &trace);
        ASSERT_TRUE(result.Completed);
        EXPECT_EQ(sums, plain) << threads;
        ASSERT_EQ(paths.size(), 29u) << threads;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(paths[i].Particle, static_cast<int32_t>(100 * (i + 1)));
            ASSERT_GE(paths[i].Points.size(), 2u);
            EXPECT_GE(std::fabs(paths[i].Points.back().X), 60.0);
            EXPECT_LT(std::fabs(paths[i].Points[paths[i].Points.size() - 2].X), 60.0);
        }
    }
    for (std::size_t i = 0; i < drawn[0].size() && i < drawn[1].size(); ++i) {
        ASSERT_EQ(drawn[0][i].Points.size(), drawn[1][i].Points.size());
        EXPECT_EQ(drawn[0][i].Points.back().X, drawn[1][i].Points.back().X);
        EXPECT_EQ(drawn[0][i].Points.back().Y, drawn[1][i].Points.back().Y);
    }
}

} // namespace
