// The profile fit's kernels: the objective by hand, synthetic towers fitted back, the parallel searches
// equal to the sequential scans, the Zo limits and the Richardson estimate by hand.
#include "atmosphere/ProfileFit.h"
#include "atmosphere/SimilarityReference.h"
#include "mapobjects/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vortisan::test::PsiHeatOf;
using vortisan::test::PsiMomentumOf;
using vortisan::test::SameBits;

// ---- A synthetic tower, written from the similarity profiles -----------------------------------------

struct TSyntheticTower
{
    TProfilePoints Points;
    double MOLength = 0.0;
};

// Speeds u(z) = (u*/k)(ln(z/Zo) - psi_m(z/L) + psi_m(Zo/L)) and temperatures
// T(z) = Ts + (T*/k)(ln(z/Zo) - psi_h(z/L) + psi_h(Zo/L)), with L = u*^2 (Tmean + 273.15)/(k g T*) and
// Tmean the mean of the tower's own temperatures (found by iterating: it moves L very little).
TSyntheticTower MakeTower(double uStar, double tStar, double zo, double surfaceTemperature,
                          std::vector<double> speedHeights, std::vector<double> temperatureHeights, bool zoGiven)
{
    TSyntheticTower tower;
    double moLength = uStar * uStar * (surfaceTemperature + 273.15) / (0.4 * 9.806 * tStar);
    std::vector<double> temperatures;
    for (int round = 0; round < 50; ++round) {
        temperatures.clear();
        double sum = 0.0;
        for (double z : temperatureHeights) {
            temperatures.push_back(surfaceTemperature +
                                   (tStar / 0.4) *
                                       (std::log(z / zo) - PsiHeatOf(z / moLength) + PsiHeatOf(zo / moLength)));
            sum += temperatures.back();
        }
        const double mean = sum / static_cast<double>(temperatures.size());
        moLength = uStar * uStar * (mean + 273.15) / (0.4 * 9.806 * tStar);
    }
    tower.MOLength = moLength;
    if (zoGiven) {
        tower.Points.SpeedHeights.push_back(zo);
        tower.Points.Speeds.push_back(0.0);
    }
    for (double z : speedHeights) {
        tower.Points.SpeedHeights.push_back(z);
        tower.Points.Speeds.push_back((uStar / 0.4) *
                                      (std::log(z / zo) - PsiMomentumOf(z / moLength) + PsiMomentumOf(zo / moLength)));
    }
    tower.Points.TemperatureHeights = temperatureHeights;
    tower.Points.Temperatures = temperatures;
    tower.Points.ZoGiven = zoGiven;
    return tower;
}

TProfileFitSettings SettingsFor(const TProfilePoints& points, double surfaceZo)
{
    TProfileFitSettings settings;
    settings.TemperatureScale = FitTemperatureScale(FitMeanTemperature(points.Temperatures, 20.0));
    settings.SurfaceZo = surfaceZo;
    return settings;
}

const std::vector<double> FiveAnemometers{1.0, 2.0, 4.0, 8.0, 16.0};
const std::vector<double> FourThermometers{1.0, 2.0, 4.0, 8.0};

} // namespace

// ---- The objective ---------------------------------------------------------------------------------

TEST(ProfileFitTest, TheResidualOfATrialMatchesAHandCalculation)
{
    // Zo given (0.1 m): the surface point (speed 0) pairs with the sensor at 10 m (5 m/s). T* = 0 gives
    // L = 1e20, so the corrections are about 1e-19 and vanish. With u* = 0.4, u*/k = 1:
    //   d = 5 - ln(10/0.1) = 0.3948298140119082, speed term 400 d^2 = 62.35623281307121.
    // Thermometers at 1 and 3 m reading 20 and 19.5 C: r = -0.5 and dz = 2, weighted by 100:
    //   constant 100 * 0.25 = 25, 1/Z 100 * 0.25/2 = 12.5, 1/Z^2 100 * (0.5/2)^2 = 6.25.
    TProfilePoints points;
    points.ZoGiven = true;
    points.SpeedHeights = {0.1, 10.0};
    points.Speeds = {0.0, 5.0};
    points.TemperatureHeights = {1.0, 3.0};
    points.Temperatures = {20.0, 19.5};
    const struct
    {
        uint8_t Weighting;
        double TemperatureTerm;
    } cases[] = {{0, 25.0}, {1, 12.5}, {2, 6.25}};
    for (const auto& c : cases) {
        TProfileFitSettings settings;
        settings.TemperatureScale = FitTemperatureScale(19.75);
        settings.TemperatureWeighting = c.Weighting;
        EXPECT_NEAR(TProfileResidual(points, settings).Evaluate(0.4, 0.0), 62.35623281307121 + c.TemperatureTerm, 1e-9)
            << "weighting " << int(c.Weighting);
    }
}

TEST(ProfileFitTest, TheLowestSensorTakesNoPartWhenZoIsFittedAndSlowSpeedsOpenNoPair)
{
    // Sensors at 1, 2 and 4 m with 3, 0.2 and 4 m/s, no thermometers, T* = 0, u*/k = 1.
    TProfileFitSettings settings;
    settings.TemperatureScale = FitTemperatureScale(20.0);
    TProfilePoints fitted;
    fitted.SpeedHeights = {1.0, 2.0, 4.0};
    fitted.Speeds = {3.0, 0.2, 4.0};
    // Zo fitted: pairs start at point 1, and (1, 2) fails since 0.2 m/s is below the minimum: no pair.
    EXPECT_EQ(TProfileResidual(fitted, settings).Evaluate(0.4, 0.0), 0.0);
    // Zo given (0.01 m): the surface point opens pairs without the minimum test: (0, 1) and (0, 3) give
    // 3 - ln 100 and 4 - ln 400; the lowest sensor now pairs with the top one, (4 - 3) - ln 4; every
    // pair with the 0.2 m/s sensor fails. Times 400.
    TProfilePoints given = fitted;
    given.ZoGiven = true;
    given.SpeedHeights.insert(given.SpeedHeights.begin(), 0.01);
    given.Speeds.insert(given.Speeds.begin(), 0.0);
    const double a = 3.0 - std::log(100.0);
    const double b = 4.0 - std::log(400.0);
    const double c = 1.0 - std::log(4.0);
    EXPECT_NEAR(TProfileResidual(given, settings).Evaluate(0.4, 0.0), 400.0 * (a * a + b * b + c * c), 1e-9);
}

TEST(ProfileFitTest, ABoundedResidualIsExactBelowItsBoundAndNeverFallsBelowItAbove)
{
    // What keeps the searches exact when they skip the rest of a trial's sums.
    TProfilePoints points = MakeTower(0.3, 0.12, 0.03, 18.0, FiveAnemometers, FourThermometers, false).Points;
    points.Speeds[3] += 0.05;
    const TProfileResidual residual(points, SettingsFor(points, 0.03));
    std::vector<double> scratch(residual.ScratchSize());
    for (double u : {0.05, 0.3, 1.2})
        for (double t : {-2.0, -0.1, 0.0, 0.12, 1.5}) {
            const double full = residual.Evaluate(u, t, scratch);
            for (double bound : {full * 0.5, full, full * 2.0 + 1.0}) {
                const double bounded = residual.EvaluateBelow(u, t, bound, scratch);
                if (full < bound)
                    EXPECT_TRUE(SameBits(bounded, full)) << u << " " << t;
                else
                    EXPECT_GE(bounded, bound) << u << " " << t;
            }
        }
}

TEST(ProfileFitTest, ATrialWorkedInABlockOrSettledByOnePairHasTheBitsOfTheTrialWorkedAlone)
{
    // The searches work a row's cheap trials a block at a time and settle others from one pair's share;
    // either way a trial must come out as Evaluate gives it, or at or above the bound. Towers: each
    // weighting, Zo given, a missing reading, no thermometers, and thermometers out of height order (so
    // that shares divided by a negative height difference rule out settling by one share).
    std::vector<TProfilePoints> towers;
    TProfilePoints stable = MakeTower(0.3, 0.12, 0.03, 18.0, FiveAnemometers, FourThermometers, false).Points;
    stable.Speeds[3] += 0.05;
    towers.push_back(stable);
    towers.push_back(MakeTower(0.5, -0.05, 0.1, 25.0, FiveAnemometers, FourThermometers, true).Points);
    TProfilePoints missing = MakeTower(0.35, -0.2, 0.03, 18.0, FiveAnemometers, FourThermometers, false).Points;
    missing.Temperatures[1] = -9999.0;
    towers.push_back(missing);
    TProfilePoints bare = missing;
    bare.TemperatureHeights.clear();
    bare.Temperatures.clear();
    towers.push_back(bare);
    TProfilePoints shuffled = missing;
    shuffled.Temperatures[1] = 17.9;
    std::swap(shuffled.TemperatureHeights[0], shuffled.TemperatureHeights[1]);
    std::swap(shuffled.Temperatures[0], shuffled.Temperatures[1]);
    towers.push_back(shuffled);

    std::vector<double> tValues;
    for (double t = 1.5; t >= -2.0; t -= 0.05)
        tValues.push_back(t);
    tValues.push_back(0.0);
    // Bounds for a whole row, from its least residual, and for each trial, about its own residual.
    const auto check = [](double result, double full, double bound, const std::string& where) {
        if (full < bound)
            EXPECT_TRUE(SameBits(result, full)) << where;
        else
            EXPECT_FALSE(result < bound) << where;
    };
    for (std::size_t tower = 0; tower < towers.size(); ++tower)
        for (uint8_t weighting : {0, 1, 2}) {
            TProfileFitSettings settings = SettingsFor(towers[tower], 0.03);
            settings.TemperatureWeighting = weighting;
            const TProfileResidual residual(towers[tower], settings);
            std::vector<double> scratch(residual.ScratchSize());
            TProfileResidual::TRowScratch rowScratch;
            std::vector<double> residuals(tValues.size());
            std::vector<unsigned char> settled(tValues.size());
            for (double u : {1e-20, 0.05, 0.3, 1.2}) {
                const std::string where = "tower " + std::to_string(tower) + " weighting " + std::to_string(weighting) +
                    " u " + std::to_string(u);
                std::vector<double> full;
                double least = std::numeric_limits<double>::infinity();
                for (double t : tValues) {
                    full.push_back(residual.Evaluate(u, t, scratch));
                    least = std::min(least, full.back());
                }
                for (double bound : {std::numeric_limits<double>::infinity(), least, 1.5 * least, 4.0 * least}) {
                    residual.EvaluateRow(u, tValues, bound, residuals, settled, rowScratch);
                    for (std::size_t k = 0; k < tValues.size(); ++k)
                        if (settled[k] != 0)
                            check(residuals[k], full[k], bound, where + " row t " + std::to_string(tValues[k]));
                }
                for (std::size_t k = 0; k < tValues.size(); ++k) {
                    const double f = full[k];
                    for (double bound :
                         {0.5 * f, f, std::nextafter(f, std::numeric_limits<double>::infinity()), 2.0 * f + 1.0}) {
                        const std::string at =
                            where + " t " + std::to_string(tValues[k]) + " bound " + std::to_string(bound);
                        residual.EvaluateRow(u, std::span<const double>(&tValues[k], 1), bound, residuals, settled,
                                             rowScratch);
                        if (settled[0] != 0)
                            check(residuals[0], f, bound, at + " alone");
                        check(residual.EvaluateBelow(u, tValues[k], bound, scratch), f, bound, at + " bounded");
                    }
                }
            }
        }
}

TEST(ProfileFitTest, TrialTermsFollowTheDivisionGuards)
{
    // T* = 0 gives L = 1e20; u* = 0 and T* != 0 gives L = 0 and 1/L = 1e40.
    const TProfileTerms neutral = ProfileTerms(0.3, 0.0, 72.0);
    EXPECT_EQ(neutral.MOLength, 1e20);
    EXPECT_EQ(neutral.InverseL, 1e-20);
    EXPECT_EQ(neutral.StableCoefficient, -4.8e-20);
    const TProfileTerms zero = ProfileTerms(0.0, 0.1, 72.0);
    EXPECT_EQ(zero.MOLength, 0.0);
    EXPECT_EQ(zero.InverseL, 1e40);
    // L = 0.09 * 72 / 0.1 = 64.8 m.
    EXPECT_NEAR(ProfileTerms(0.3, 0.1, 72.0).MOLength, 64.8, 1e-12);
}

TEST(ProfileFitTest, TheMeanTemperatureSkipsMissingReadingsAndFallsBackOnTheUpperPoints)
{
    EXPECT_DOUBLE_EQ(FitMeanTemperature(std::vector<double>{10.0, -9999.0, 14.0}, 5.0), 12.0);
    EXPECT_DOUBLE_EQ(FitMeanTemperature(std::vector<double>{}, 5.0), 5.0);
    // The mean -55 is below -50, so point 1 (-80, below -50 too) and then point 2 (10) stand in.
    EXPECT_DOUBLE_EQ(FitMeanTemperature(std::vector<double>{-95.0, -80.0, 10.0}, 5.0), 10.0);
    EXPECT_DOUBLE_EQ(FitMeanTemperature(std::vector<double>{-95.0, -80.0}, 5.0), -80.0);
    // No reading above -100: the mean is 0.
    EXPECT_DOUBLE_EQ(FitMeanTemperature(std::vector<double>{-9999.0, -9999.0}, 5.0), 0.0);
}

// ---- Synthetic towers fitted back ------------------------------------------------------------------

struct TFitBackCase
{
    const char* Name;
    double UStar;
    double TStar;
    double Zo;
    bool ZoGiven;
};

void PrintTo(const TFitBackCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ProfileFitBackTest : public ::testing::TestWithParam<TFitBackCase>
{};

TEST_P(ProfileFitBackTest, ASyntheticTowerIsFittedBackWithinTheGridResolution)
{
    const TFitBackCase& c = GetParam();
    const double surfaceTemperature = 18.0;
    const TSyntheticTower tower =
        MakeTower(c.UStar, c.TStar, c.Zo, surfaceTemperature, FiveAnemometers, FourThermometers, c.ZoGiven);
    TProfileFitSettings settings = SettingsFor(tower.Points, c.Zo);
    TUninterruptedFit control;
    const TProfileFitResults fit = FitProfile(tower.Points, settings, TProfileFitResults{}, control);

    EXPECT_FALSE(fit.Stopped);
    // The last refinement pass steps 5e-7; the exact profile has its minimum at the true values.
    EXPECT_NEAR(fit.UStar, c.UStar, 2e-5);
    EXPECT_NEAR(fit.TStar, c.TStar, 2e-5);
    EXPECT_NEAR(fit.MOLength / tower.MOLength, 1.0, 1e-3);
    EXPECT_LT(fit.Residual, 1e-4);
    // Zo: the second scan steps 1e-6 between 0.02 and 0.1 m.
    EXPECT_NEAR(fit.Zo, c.Zo, c.ZoGiven ? 0.0 : 2e-5);
    // The temperature at Zo: the scan steps 0.001 C.
    EXPECT_NEAR(fit.SurfaceTemperature, surfaceTemperature, 2e-3);
    EXPECT_EQ(fit.MOLength > 0.0, c.TStar > 0.0);
}

INSTANTIATE_TEST_SUITE_P(Towers, ProfileFitBackTest,
                         ::testing::Values(TFitBackCase{"UnstableZoFitted", 0.35, -0.2, 0.03, false},
                                           TFitBackCase{"UnstableZoGiven", 0.42, -0.15, 0.05, true},
                                           TFitBackCase{"StableZoFitted", 0.3, 0.12, 0.03, false},
                                           TFitBackCase{"StableZoGiven", 0.25, 0.08, 0.01, true}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// ---- Parallel equals sequential --------------------------------------------------------------------

struct TTowerCase
{
    const char* Name;
    TProfilePoints Points;
    uint8_t Weighting;
    bool WithStablePass; // also the first stable pass (the other parallel scan)
};

void PrintTo(const TTowerCase& c, std::ostream* out)
{
    *out << c.Name;
}

std::vector<TTowerCase> EqualityTowers()
{
    std::vector<TTowerCase> towers;
    towers.push_back(
        {"Unstable", MakeTower(0.35, -0.2, 0.03, 18.0, FiveAnemometers, FourThermometers, false).Points, 1, false});
    towers.push_back(
        {"Stable", MakeTower(0.3, 0.12, 0.03, 18.0, FiveAnemometers, FourThermometers, false).Points, 2, true});
    // Measured rather than exact: noise on the speeds, a missing thermometer reading, Zo given.
    TProfilePoints noisy = MakeTower(0.5, -0.05, 0.1, 25.0, FiveAnemometers, FourThermometers, true).Points;
    noisy.Speeds[2] += 0.07;
    noisy.Speeds[4] -= 0.05;
    noisy.Temperatures[1] = -9999.0;
    towers.push_back({"MeasuredZoGiven", noisy, 0, true});
    return towers;
}

class ProfileFitParallelTest : public ::testing::TestWithParam<TTowerCase>
{};

TEST_P(ProfileFitParallelTest, TheParallelSearchesEqualTheSequentialScanBitForBit)
{
    const TTowerCase& c = GetParam();
    TProfileFitSettings settings = SettingsFor(c.Points, 0.1);
    settings.TemperatureWeighting = c.Weighting;
    const TProfileResidual residual(c.Points, settings);
    TUninterruptedFit control;

    const TGridBest sequential = CoarseSearch(residual, false, control);
    const TGridBest parallel = CoarseSearch(residual, true, control);
    EXPECT_TRUE(SameBits(sequential.UStar, parallel.UStar));
    EXPECT_TRUE(SameBits(sequential.TStar, parallel.TStar));
    EXPECT_TRUE(SameBits(sequential.Residual, parallel.Residual));
    EXPECT_FALSE(parallel.Stopped);

    if (!c.WithStablePass)
        return;
    // The first stable pass is the other parallel scan; it runs from any start.
    TGridBest start = sequential;
    start.TStar = std::fabs(start.TStar);
    const TGridBest stableSequential = RefineStable(residual, start, false, control);
    const TGridBest stableParallel = RefineStable(residual, start, true, control);
    EXPECT_TRUE(SameBits(stableSequential.UStar, stableParallel.UStar));
    EXPECT_TRUE(SameBits(stableSequential.TStar, stableParallel.TStar));
    EXPECT_TRUE(SameBits(stableSequential.Residual, stableParallel.Residual));
}

INSTANTIATE_TEST_SUITE_P(Towers, ProfileFitParallelTest, ::testing::ValuesIn(EqualityTowers()),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ProfileFitTest, TiesGoToTheFirstPointInScanOrder)
{
    // Without pairs every residual is 0: the first grid point (u* = 1e-20, T* = 3) wins in both scans.
    TProfilePoints flat;
    flat.SpeedHeights = {1.0};
    flat.Speeds = {2.0};
    TProfileFitSettings settings = SettingsFor(flat, 0.1);
    const TProfileResidual residual(flat, settings);
    TUninterruptedFit control;
    for (bool parallel : {false, true}) {
        const TGridBest best = CoarseSearch(residual, parallel, control);
        EXPECT_EQ(best.UStar, 1e-20);
        EXPECT_EQ(best.TStar, 3.0);
        EXPECT_EQ(best.Residual, 0.0);
    }
}

// ---- Stopping --------------------------------------------------------------------------------------

namespace {

// Says stop at the first question.
class TStopAtOnce : public TProfileFitControl
{
public:
    bool KeepGoing() override
    {
        ++Questions;
        return false;
    }
    int Questions = 0;
};

} // namespace

TEST(ProfileFitTest, AStopDuringTheCoarseSearchRestoresTheResultsOfTheLastFit)
{
    const TSyntheticTower tower = MakeTower(0.35, -0.2, 0.03, 18.0, FiveAnemometers, FourThermometers, false);
    TProfileFitSettings settings = SettingsFor(tower.Points, 0.03);
    TProfileFitResults previous;
    previous.UStar = 0.5;
    previous.TStar = -0.1;
    previous.MOLength = -80.0;
    previous.Zo = 0.2;
    previous.SurfaceTemperature = 12.0;
    for (bool parallel : {false, true}) {
        settings.Parallel = parallel;
        TStopAtOnce control;
        const TProfileFitResults fit = FitProfile(tower.Points, settings, previous, control);
        EXPECT_TRUE(fit.Stopped);
        EXPECT_GE(control.Questions, 1);
        EXPECT_EQ(fit.UStar, 0.5);
        EXPECT_EQ(fit.TStar, -0.1);
        EXPECT_EQ(fit.MOLength, -80.0);
        EXPECT_EQ(fit.Zo, 0.2);
        EXPECT_EQ(fit.SurfaceTemperature, 12.0);
        EXPECT_EQ(fit.Terms.UStarOverK, 1.25);
        EXPECT_EQ(fit.Terms.InverseL, 1.0 / -80.0);
    }
}

TEST(ProfileFitTest, AStopIsHonouredWithinARowOfTheRefinementPasses)
{
    // Forty levels of each make every trial slow (1500 pairs); the unstable refinement's first pass (400
    // rows of up to 200 trials) asks its first question after its first row and stops there.
    TProfilePoints points;
    for (int k = 1; k <= 40; ++k) {
        const double z = k;
        points.SpeedHeights.push_back(z);
        points.Speeds.push_back(0.875 * std::log(z / 0.03));
        points.TemperatureHeights.push_back(z);
        points.Temperatures.push_back(18.0 - 0.5 * std::log(z / 0.03));
    }
    const TProfileResidual residual(points, SettingsFor(points, 0.03));
    TGridBest start;
    start.UStar = 0.3;
    start.TStar = -0.1;
    TStopAtOnce control;
    const TGridBest best = RefineUnstable(residual, start, control);
    EXPECT_TRUE(best.Stopped);
    EXPECT_EQ(control.Questions, 1);
    // What it reached is a point it evaluated, with that point's own residual.
    EXPECT_EQ(best.Residual, residual.Evaluate(best.UStar, best.TStar));
    EXPECT_LE(best.TStar, 0.0);
}

// ---- Zo ---------------------------------------------------------------------------------------------

TEST(ProfileFitTest, TheZoScansStayWithinTheLimitsAndFallBackOnNoLimitsForAnEmptyRange)
{
    // A neutral tower over Zo = 0.2 m: u = (0.4/0.4) ln(z/0.2).
    TProfilePoints points;
    for (double z : {1.0, 2.0, 4.0, 8.0}) {
        points.SpeedHeights.push_back(z);
        points.Speeds.push_back(std::log(z / 0.2));
    }
    const TProfileTerms terms = ProfileTerms(0.4, 0.0, 72.0);
    TUninterruptedFit control;
    TProfileFitSettings settings;

    // No limits: the scans find 0.2 m (scan 2 steps 1e-5 above 0.1 m).
    EXPECT_NEAR(EstimateZo(points, terms, settings, 0.0, control).Zo, 0.2, 1e-5);
    // Limits 0.01 to 0.05 m: the best within them is the upper limit (or within a step of it).
    settings.ZoLimited = true;
    settings.ZoMinimum = 0.01;
    settings.ZoMaximum = 0.05;
    const double limited = EstimateZo(points, terms, settings, 0.0, control).Zo;
    EXPECT_GE(limited, 0.01);
    EXPECT_LE(limited, 0.05);
    EXPECT_NEAR(limited, 0.05, 1e-6);
    // Minimum above maximum: no limits, so 0.2 m again rather than nothing (and Zo = 0).
    settings.ZoMinimum = 0.5;
    settings.ZoMaximum = 0.05;
    EXPECT_NEAR(EstimateZo(points, terms, settings, 0.0, control).Zo, 0.2, 1e-5);
}

TEST(ProfileFitTest, TheSecondZoScanUsesTheSameLimitsAsTheFirst)
{
    // Limits off but stored limits 0.5..0.6 m left by the dialog: scan 2 must not search them (it would
    // find nothing there around Z1 = 0.2 m and set Zo = 0).
    TProfilePoints points;
    for (double z : {1.0, 2.0, 4.0, 8.0}) {
        points.SpeedHeights.push_back(z);
        points.Speeds.push_back(std::log(z / 0.2));
    }
    TProfileFitSettings settings;
    settings.ZoLimited = false;
    settings.ZoMinimum = 3.0;
    settings.ZoMaximum = 5.0;
    TUninterruptedFit control;
    EXPECT_NEAR(EstimateZo(points, ProfileTerms(0.4, 0.0, 72.0), settings, 0.0, control).Zo, 0.2, 1e-5);
    EXPECT_EQ(EffectiveZoLimits(settings).Minimum, 1e-6);
    EXPECT_EQ(EffectiveZoLimits(settings).Maximum, 1.0);
}

// ---- The Richardson estimate ------------------------------------------------------------------------

TEST(ProfileFitTest, TheRichardsonEstimateMatchesAHandCalculation)
{
    // Anemometers: 2 m 3.0 m/s, 4 m -1 (invalid, no level), 8 m 4.5 m/s. Thermometers: 1 m -9999 (missing),
    // 2 m 15.0 C, 8 m 14.0 C. Map surface Zo = 0.05 m.
    //   Ri = 9.806 (-1/6) / ((14.5 + 273.15) (1.5/6)^2) = -0.09090677327771018 at (2 + 8)/2 = 5 m
    //   L = z/Ri = -55.00140220273302 m (unstable)
    //   u* = mean over 2 and 8 m of U 0.4/(ln(z/Zo) - psi_m(z) + psi_m(Zo)) = 0.3593833810987459
    //   T* = u*^2 (14.5 + 273.15)/(3.9224 L) = -0.1722085528132886
    //   Ts = 15 - 2.5 T* (ln(2/0.05) - psi_h(2) + psi_h(0.05)) = 16.48689854567119
    // (psi_m with pi/2 rather than 1.570796 moves u* by about 1e-8.)
    TProfilePoints points;
    points.SpeedHeights = {2.0, 4.0, 8.0};
    points.Speeds = {3.0, -1.0, 4.5};
    points.TemperatureHeights = {1.0, 2.0, 8.0};
    points.Temperatures = {-9999.0, 15.0, 14.0};
    const TRichardsonEstimate ri = EstimateRichardson(points, 0.05, 11.0, TRichardsonEstimate{});
    ASSERT_TRUE(ri.Ok);
    EXPECT_NEAR(ri.RichardsonNumber, -0.09090677327771018, 1e-14);
    EXPECT_NEAR(ri.RichardsonHeight, 5.0, 1e-14);
    EXPECT_NEAR(ri.MOLength, -55.00140220273302, 1e-9);
    EXPECT_NEAR(ri.UStar, 0.3593833810987459, 1e-7);
    EXPECT_NEAR(ri.TStar, -0.1722085528132886, 1e-7);
    EXPECT_NEAR(ri.SurfaceTemperature, 16.48689854567119, 1e-6);
}

TEST(ProfileFitTest, TheRichardsonEstimateFailsWithoutTwoUsableLevels)
{
    TProfilePoints equalSpeeds;
    equalSpeeds.SpeedHeights = {2.0, 8.0};
    equalSpeeds.Speeds = {4.0, 4.0};
    equalSpeeds.TemperatureHeights = {2.0, 8.0};
    equalSpeeds.Temperatures = {15.0, 14.0};
    TRichardsonEstimate previous;
    previous.UStar = 0.7;
    const TRichardsonEstimate ri = EstimateRichardson(equalSpeeds, 0.05, 11.0, previous);
    EXPECT_FALSE(ri.Ok);
    EXPECT_EQ(ri.RichardsonNumber, 0.0);
    EXPECT_EQ(ri.RichardsonHeight, 2.0);
    EXPECT_EQ(ri.UStar, 0.7);

    // Every temperature missing: no temperature level, the surface keeps the map surface's temperature.
    TProfilePoints noTemperatures = equalSpeeds;
    noTemperatures.Speeds = {3.0, 4.5};
    noTemperatures.Temperatures = {-9999.0, -9999.0};
    const TRichardsonEstimate missing = EstimateRichardson(noTemperatures, 0.05, 11.0, previous);
    EXPECT_FALSE(missing.Ok);
    EXPECT_TRUE(missing.SurfaceTemperatureSet);
    EXPECT_EQ(missing.SurfaceTemperature, 11.0);
}
