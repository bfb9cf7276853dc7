#include "sensors/SonicStatistics.h"

#include "atmosphere/SimilarityCases.h"
#include "atmosphere/SurfaceLayerSimilarity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using SonicStatistics::ComputeParameters;
using SonicStatistics::EstimateStatistics;

TSonicStatistics AtHeight(double z)
{
    TSonicStatistics s;
    s.Z = z;
    return s;
}

// The default moments are those of a neutral 1 m/s wind from the north with u* = sqrt(|<uw>|) and
// sigma ratios 2.5, 2.0, 1.25. Rotated into the wind: U = 1, var_u = <vv> - 1 = (2.5 u*)^2,
// var_v = <uu> = (2.0 u*)^2, w'T' = 0 so L = 100000 and phi = 4.8 z/L. Zo solves
// ln(z/Zo) - 4.8 Zo/L = 0.4 U/u* - 4.8 z/L; the Zo/L term (1e-7) is far below the scan's step.
TEST(SonicStatisticsTest, TheDefaultMomentsAtOneAndAHalfMetresGiveANeutralWindFromTheNorth)
{
    TSonicStatistics s = AtHeight(1.5);
    ASSERT_EQ(ComputeParameters(s, true), TSonicStatus::Complete);
    const double uStar = std::sqrt(0.0063726783456);
    EXPECT_TRUE(s.Valid);
    EXPECT_NEAR(s.WindSpeed, 1.0, 1e-12);
    EXPECT_EQ(s.WindDirection, 0.0);
    EXPECT_NEAR(s.UStar, uStar, 1e-12);
    EXPECT_NEAR(s.UStar, 0.079829057, 1e-9);
    EXPECT_EQ(s.L, 100000.0);
    EXPECT_NEAR(s.InverseL, 1e-5, 1e-20);
    EXPECT_NEAR(s.TStar, 293.15 * uStar * uStar / (3.9224 * 100000.0), 1e-15);
    EXPECT_NEAR(s.Zo, 1.5 * std::exp(-(0.4 / uStar - 4.8 * 1.5 / 100000.0)), 2e-7);
    EXPECT_NEAR(s.Zo, 0.01, 1e-5);
    EXPECT_NEAR(s.SigmaURatio, 2.5, 1e-6);
    EXPECT_NEAR(s.SigmaVRatio, 2.0, 1e-6);
    EXPECT_NEAR(s.SigmaWRatio, 1.25, 1e-6);
    EXPECT_EQ(s.ZenithAngle, 0.0);
    EXPECT_EQ(s.HeatFlux, 0.0);
}

// The direction the wind comes from: 270 - atan2(v, u) in degrees, plus the offset, in [0, 360).
TEST(SonicStatisticsTest, TheDirectionIsWhereTheWindComesFromWithTheOffsetWrapped)
{
    struct TCase
    {
        double U, V, Offset, Direction;
    };
    const TCase cases[] = {
        {0.0, 0.0, 370.0, 10.0}, // calm: the offset alone
        {1.0, 0.0, 0.0, 270.0}, // blowing east: from the west
        {-1.0, 0.0, 0.0, 90.0}, // blowing west: from the east
        {0.0, 1.0, 0.0, 180.0}, // blowing north: from the south
        {0.0, -1.0, 20.0, 20.0}, // from the north, turned by 20
        {0.0, -1.0, -0.0000000001, 0.0} // just below 360: snapped to 0
    };
    for (const TCase& c : cases) {
        TSonicStatistics s = AtHeight(1.5);
        s.MeanU = c.U;
        s.MeanV = c.V;
        s.DirectionOffset = c.Offset;
        ComputeParameters(s, true);
        EXPECT_NEAR(s.WindDirection, c.Direction, 1e-9) << c.U << " " << c.V << " " << c.Offset;
    }
}

// Each failure leaves Valid false; what was reached before it is kept.
TEST(SonicStatisticsTest, InconsistentOrDegenerateMomentsLeaveTheComputationNotValid)
{
    TSonicStatistics calm = AtHeight(1.5);
    calm.UW = 0.0; // no momentum flux
    EXPECT_EQ(ComputeParameters(calm, true), TSonicStatus::NoMomentumFlux);
    EXPECT_FALSE(calm.Valid);
    EXPECT_EQ(calm.SigmaURatio, 2.5) << "the ratios keep their values";

    TSonicStatistics inconsistent = AtHeight(1.5);
    inconsistent.VV = 0.5; // below <v>^2
    EXPECT_EQ(ComputeParameters(inconsistent, true), TSonicStatus::NegativeVariance);
    EXPECT_FALSE(inconsistent.Valid);

    // 100 m/s over u* = 0.05: 0.4 U/u* = 800 and exp(800) is beyond a double.
    TSonicStatistics fast = AtHeight(1.5);
    fast.MeanV = -100.0;
    fast.VV = 10000.0 + 0.01;
    fast.UW = -0.0025;
    EXPECT_EQ(ComputeParameters(fast, true), TSonicStatus::ProfileOverflow);
    EXPECT_FALSE(fast.Valid);
    EXPECT_EQ(fast.Zo, 1e-7);
}

// With an upward heat flux w'T' = 0.1 K m/s at 20 C: L = -(293.15) u*^3 / (3.9224 * 0.1) and the heat
// flux is 1000 w'T' = 100 W/m^2.
TEST(SonicStatisticsTest, AnUpwardHeatFluxGivesANegativeObukhovLength)
{
    TSonicStatistics s = AtHeight(3.0);
    s.WT = 0.1;
    ComputeParameters(s, true);
    const double uStar = std::sqrt(0.0063726783456);
    EXPECT_NEAR(s.L, -293.15 * uStar * uStar * uStar / (3.9224 * 0.1), 1e-9);
    EXPECT_TRUE(s.Valid);
    EXPECT_NEAR(s.HeatFlux, 100.0, 1e-9);
}

// (1 - 3 * 10 / -10)^(-1/3) = 4^(-1/3).
TEST(SonicStatisticsTest, TheNeutralSigmaWRatioCorrectsOnlyUnstableAir)
{
    EXPECT_NEAR(SonicStatistics::NeutralSigmaWRatio(1.25, 10.0, -10.0), 1.25 * std::pow(4.0, -0.33333333), 1e-12);
    EXPECT_EQ(SonicStatistics::NeutralSigmaWRatio(1.25, 10.0, 50.0), 1.25);
    EXPECT_EQ(SonicStatistics::StabilityFunctionM(2.0, 0.01), -0.096);
}

// The stability function of the Zo scan over the reference cases, with pi/2 written 1.570796.
TEST(SonicStatisticsTest, TheStabilityFunctionFollowsTheReferenceCases)
{
    for (const vortisan::test::TSimilarityCase& c : vortisan::test::SimilarityCases) {
        const double stored = c.L > 0.0 ? c.PsiM : c.PsiM + (StoredHalfPi - HalfPi);
        EXPECT_NEAR(SonicStatistics::StabilityFunctionM(c.Z, 1.0 / c.L), stored,
                    vortisan::test::SimilarityTolerance(stored))
            << c.What;
    }
}

// A neutral model wind of 5 m/s from the north, u* = 0.3, at 10 m: the estimate measures what the model
// gives, u* = sqrt(|u'w'|) = 0.3, the ratios 2.5, 2.0, 1.25, and Zo = 10 / exp(0.4 * 5 / 0.3 - 4.8e-4).
// Stored geographically (g = 3 pi / 2) the mean wind is <u> = 0, <v> = -5.
TEST(SonicStatisticsTest, AnEstimateFromANeutralModelMeasuresTheModelsLayer)
{
    TSonicModelSample model;
    model.WindSpeed = 5.0;
    model.UStar = 0.3;
    model.Temperature = 20.0;
    model.VarianceU = 0.75 * 0.75;
    model.VarianceV = 0.6 * 0.6;
    model.VarianceW = 0.375 * 0.375;
    model.CovarianceUW = -0.09;
    for (bool geographic : {false, true}) {
        TSonicStatistics s = AtHeight(10.0);
        ASSERT_EQ(EstimateStatistics(s, model, true, geographic, false), TSonicStatus::Complete);
        EXPECT_TRUE(s.Valid);
        EXPECT_NEAR(s.UStar, 0.3, 1e-12);
        EXPECT_EQ(s.L, 100000.0);
        EXPECT_NEAR(s.SigmaURatio, 2.5, 1e-12);
        EXPECT_NEAR(s.SigmaVRatio, 2.0, 1e-12);
        EXPECT_NEAR(s.SigmaWRatio, 1.25, 1e-12);
        EXPECT_NEAR(s.Zo, 10.0 / std::exp(0.4 * 5.0 / 0.3 - 4.8e-4), 1e-4 * s.Zo);
        EXPECT_NEAR(s.MeanU, geographic ? 0.0 : 5.0, 1e-12);
        EXPECT_NEAR(s.MeanV, geographic ? -5.0 : 0.0, 1e-12);
    }
}

} // namespace
