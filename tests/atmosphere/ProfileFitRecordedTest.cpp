// The whole profile fit of a table of measured towers, pinned to the last bit. The expected values are
// NOT worked out independently: they are what the fit gave, as exact hexadecimal doubles, before its
// searches were reorganised for speed (blocks of trials, probes against the bound). The searches must
// keep finding the same grid points, and so the same u*, T*, L, Zo, surface temperature and residual,
// whatever is done to make them faster; the accuracy of those values is the business of the other
// profile-fit tests. The readings are literal (to 0.01 m/s and 0.01 C, as instruments give them), so
// that nothing but the fit decides the results.
#include "atmosphere/ProfileFit.h"
#include "mapobjects/TestNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vortisan::test::SameBits;

struct TRecordedFit
{
    double UStar, TStar, MOLength, Zo, SurfaceTemperature, Residual;
};

// The best point of the coarse search alone, with its residual: a residual of the coarse grid worked
// with other rounding would show here even where the refinement still ends on the same point.
struct TRecordedCoarse
{
    double UStar, TStar, Residual;
};

struct TRecordedTower
{
    const char* Name;
    TProfilePoints Points;
    TProfileFitSettings Settings;
    TRecordedCoarse Coarse;
    TRecordedFit Fit;
};

void PrintTo(const TRecordedTower& c, std::ostream* out)
{
    *out << c.Name;
}

TProfilePoints RecordedPoints(bool zoGiven, std::vector<double> speedHeights, std::vector<double> speeds,
                              std::vector<double> temperatureHeights, std::vector<double> temperatures)
{
    TProfilePoints points;
    points.ZoGiven = zoGiven;
    points.SpeedHeights = std::move(speedHeights);
    points.Speeds = std::move(speeds);
    points.TemperatureHeights = std::move(temperatureHeights);
    points.Temperatures = std::move(temperatures);
    return points;
}

// Defaults apart from the weighting; the scale from the readings' mean, a screen temperature of 20 C.
TProfileFitSettings RecordedSettings(const TProfilePoints& points, uint8_t weighting)
{
    TProfileFitSettings settings;
    settings.TemperatureScale = FitTemperatureScale(FitMeanTemperature(points.Temperatures, 20.0));
    settings.TemperatureWeighting = weighting;
    return settings;
}

std::vector<TRecordedTower> RecordedTowers()
{
    std::vector<TRecordedTower> towers;
    {
        const TProfilePoints p = RecordedPoints(false, {1, 2, 4, 8, 16}, {3.03, 3.5, 4.1, 4.5, 4.97}, {1, 2, 4, 8},
                                                {16.32, 16.04, 15.8, 15.6});
        towers.push_back({"UnstableZoFitted",
                          p,
                          RecordedSettings(p, 1),
                          {0x1.72b020c49ba63p-2, -0x1.916872b01fd0fp-3, 0x1.97fa5e6ab7e1ap+2},
                          {0x1.72f6837f7be1ap-2, -0x1.93ce2089e2518p-3, -0x1.88749984bb5a2p+5, 0x1.25c846554d45cp-5,
                           0x1.1e5a1cac09594p+4, 0x1.97ecb73840396p+2}});
    }
    {
        const TProfilePoints p = RecordedPoints(false, {1, 2, 4, 8, 16}, {2.72, 3.23, 3.97, 4.7, 5.82}, {1, 2, 4, 8},
                                                {19.08, 19.31, 19.57, 19.89});
        towers.push_back({"StableZoFitted",
                          p,
                          RecordedSettings(p, 1),
                          {0x1.45a1cac08312bp-2, 0x1.0624dd2f1b94p-3, 0x1.7fbc4572ed9a5p+2},
                          {0x1.45ed288ce7048p-2, 0x1.0698bb4d4881p-3, 0x1.d788241f1ab8bp+5, 0x1.45114c589cac2p-5,
                           0x1.1ff7ced917b17p+4, 0x1.7f71620a34684p+2}});
    }
    {
        const TProfilePoints p = RecordedPoints(false, {1.5, 3, 6, 12, 24}, {3.85, 4.55, 5.41, 6.11, 6.93},
                                                {1.5, 3, 6, 12}, {17.92, 17.9, 17.88, 17.86});
        towers.push_back({"NearNeutralUnstable",
                          p,
                          RecordedSettings(p, 1),
                          {0x1.dd2f1a9fbe773p-2, -0x1.89374bc698af2p-7, 0x1.ae16c5ea6fd15p+2},
                          {0x1.dbb0a2ca9ac3ep-2, -0x1.76922d947e6c7p-7, -0x1.5e30d5d69f1f3p+10, 0x1.dd31692e96c7p-5,
                           0x1.203126e979ff9p+4, 0x1.acb075cb9d25fp+2}});
    }
    {
        const TProfilePoints p = RecordedPoints(false, {1, 2, 4, 8, 16}, {4.92, 5.71, 6.67, 7.49, 8.44}, {1, 2, 4, 8},
                                                {18.08, 18.09, 18.11, 18.12});
        towers.push_back({"NearNeutralStableConstantWeighting",
                          p,
                          RecordedSettings(p, 0),
                          {0x1.072b020c49ba9p-1, 0x1.0624dd2f29e04p-7, 0x1.78eb819b97025p+2},
                          {0x1.071a9fbe76c5fp-1, 0x1.dce7cd035375fp-8, 0x1.50cfb2435c45bp+11, 0x1.7c5b2fd17a969p-6,
                           0x1.20353f7ceebcp+4, 0x1.77da5d435ab81p+2}});
    }
    {
        // Zo given (the surface point first), a missing thermometer reading, a top speed below the
        // minimum, the speed weight from an uncertainty of 0.08 m/s.
        const TProfilePoints p = RecordedPoints(true, {0.1, 1, 2, 4, 8, 16}, {0, 2.89, 3.65, 4.56, 5.29, 0.2},
                                                {1, 2, 4, 8}, {17.72, -9999, 17.56, 17.48});
        TProfileFitSettings s = RecordedSettings(p, 0);
        s.SurfaceZo = 0.1;
        s.SpeedWeight = 1.0 / (0.08 * 0.08);
        towers.push_back({"UnstableZoGivenMissingReadingSlowTop",
                          p,
                          s,
                          {0x1.f9db22d0e560bp-2, -0x1.ba5e353f791dcp-5, 0x1.4bae100719b26p+2},
                          {0x1.f9fd1569f490fp-2, -0x1.c28b2a6b09c29p-5, -0x1.4910d0a85021ap+8, 0x1.999999999999ap-4,
                           0x1.20c8b439593bcp+4, 0x1.4b723092b5c14p+2}});
    }
    {
        // 1/dz^2 weighting, the temperature weight from an uncertainty of 0.2 C, Zo limited to 0.01..0.05 m.
        const TProfilePoints p = RecordedPoints(false, {1, 2, 4, 8, 16}, {2.72, 3.23, 3.97, 4.7, 5.82}, {1, 2, 4, 8},
                                                {19.08, 19.31, 19.57, 19.89});
        TProfileFitSettings s = RecordedSettings(p, 2);
        s.ZoLimited = true;
        s.ZoMinimum = 0.01;
        s.ZoMaximum = 0.05;
        s.TemperatureWeight = 1.0 / (0.2 * 0.2);
        towers.push_back({"StableHeightSquaredZoLimited",
                          p,
                          s,
                          {0x1.4189374bc6a83p-2, 0x1.0a3d70a3d7fe8p-3, 0x1.77ed2460e0837p+2},
                          {0x1.4289b951c5c66p-2, 0x1.0923a29c77961p-3, 0x1.c959a28bf3473p+5, 0x1.3877e0e22c13ap-5,
                           0x1.1f7ced91699c5p+4, 0x1.778ffae5e9894p+2}});
    }
    {
        // No thermometers: the screen temperature sets the scale, the map surface's the temperature at Zo.
        const TProfilePoints p = RecordedPoints(false, {2, 4, 8, 16, 32}, {3.65, 4.2, 4.88, 5.35, 5.9}, {}, {});
        TProfileFitSettings s = RecordedSettings(p, 1);
        s.SurfaceTemperature = 15.5;
        towers.push_back({"NoThermometers",
                          p,
                          s,
                          {0x1.e5604189374c3p-2, -0x1.624dd2f1a9823p-2, 0x1.bb3d0ee8990d6p+2},
                          {0x1.e3e681a9b8cc3p-2, -0x1.5a20578e5bd39p-2, -0x1.8b01eeab77c76p+5, 0x1.6f34f17954915p-4,
                           0x1.fp+3, 0x1.bb395c71ed2a2p+2}});
    }
    {
        // Very unstable, four anemometers and two thermometers, Zo limits with the minimum above the
        // maximum (so none).
        const TProfilePoints p =
            RecordedPoints(false, {2, 5, 10, 20}, {0.96, 1.16, 1.42, 1.51}, {2, 10}, {16.48, 15.97});
        TProfileFitSettings s = RecordedSettings(p, 1);
        s.ZoLimited = true;
        s.ZoMinimum = 0.05;
        s.ZoMaximum = 0.01;
        towers.push_back({"VeryUnstableEmptyZoRange",
                          p,
                          s,
                          {0x1.b645a1cac0837p-3, -0x1.916872b0204afp-2, 0x1.fec562cb10b2fp+1},
                          {0x1.b4484944ed6f5p-3, -0x1.8837b4a233212p-2, -0x1.17b5a9afba0a5p+3, 0x1.078429c5cd03p-2,
                           0x1.1c3d70a3d82f8p+4, 0x1.fea0d7e3dd4fbp+1}});
    }
    return towers;
}

std::string Hex(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

class ProfileFitRecordedTest : public ::testing::TestWithParam<TRecordedTower>
{};

TEST_P(ProfileFitRecordedTest, TheFitFindsTheRecordedGridPointsToTheLastBitSequentialAndParallel)
{
    const TRecordedTower& c = GetParam();
    TUninterruptedFit control;
    const TGridBest coarse = CoarseSearch(TProfileResidual(c.Points, c.Settings), false, control);
    EXPECT_TRUE(SameBits(coarse.UStar, c.Coarse.UStar)) << "coarse u* " << Hex(coarse.UStar);
    EXPECT_TRUE(SameBits(coarse.TStar, c.Coarse.TStar)) << "coarse T* " << Hex(coarse.TStar);
    EXPECT_TRUE(SameBits(coarse.Residual, c.Coarse.Residual)) << "coarse residual " << Hex(coarse.Residual);
    for (bool parallel : {false, true}) {
        TProfileFitSettings settings = c.Settings;
        settings.Parallel = parallel;
        const TProfileFitResults fit = FitProfile(c.Points, settings, TProfileFitResults{}, control);
        const std::string how = parallel ? "parallel " : "sequential ";
        ASSERT_FALSE(fit.Stopped) << how;
        EXPECT_TRUE(SameBits(fit.UStar, c.Fit.UStar)) << how << "u* " << Hex(fit.UStar);
        EXPECT_TRUE(SameBits(fit.TStar, c.Fit.TStar)) << how << "T* " << Hex(fit.TStar);
        EXPECT_TRUE(SameBits(fit.MOLength, c.Fit.MOLength)) << how << "L " << Hex(fit.MOLength);
        EXPECT_TRUE(SameBits(fit.Zo, c.Fit.Zo)) << how << "Zo " << Hex(fit.Zo);
        EXPECT_TRUE(SameBits(fit.SurfaceTemperature, c.Fit.SurfaceTemperature))
            << how << "T0 " << Hex(fit.SurfaceTemperature);
        EXPECT_TRUE(SameBits(fit.Residual, c.Fit.Residual)) << how << "residual " << Hex(fit.Residual);
    }
}

INSTANTIATE_TEST_SUITE_P(Towers, ProfileFitRecordedTest, ::testing::ValuesIn(RecordedTowers()),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
