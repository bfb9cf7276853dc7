// The profile fit against a plain transcription of the profile's own procedure: the trial values written
// into fields that the corrections read, every pair's logarithm and corrections computed afresh at every
// evaluation, the refinement grids laid out around the moving best by the running sums, then the Zo and
// surface-temperature scans. The kernels cache, bound and split that work; their answer must be this
// one bit for bit, sequential and parallel.
#include "atmosphere/ProfileFit.h"
#include "atmosphere/SimilarityReference.h"
#include "mapobjects/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vortisan::test::PsiHeatOf;
using vortisan::test::PsiMomentumOf;
using vortisan::test::SameBits;

// The procedure as the profile states it, on its fields.
struct TLiteralProfile
{
    // Points (speed point 0 is the surface point when ZoGiven).
    std::vector<double> z, U, zT, T;
    bool ZoGiven = false;
    // Settings.
    double SpeedWeight = 400.0;
    double TemperatureWeight = 100.0;
    double MinimumSpeed = 0.25;
    uint8_t TemperatureWeighting = 1;
    bool ZoLimited = false;
    double ZoMinimum = 1e-6;
    double ZoMaximum = 1.0;
    double SurfaceZo = 0.01;
    // Working terms and results.
    double TemperatureScale = 0.0;
    // SetTrial writes all of these together for one trial pair, and PsiM, PsiH and the scans read
    // them, so they always describe the last trial and not necessarily the best one.
    double MOLength = 0.0, InverseL = 0.0, UStarOverK = 0.0, TStarOverK = 0.0;
    double UnstableCoefficient = 0.0, StableCoefficient = 0.0;
    // UStar, TStar and Residual hold the best pair found so far; Residual is also the bound that
    // the next trial must beat.
    double UStar = 0.0, TStar = 0.0, Residual = 0.0, Zo = 0.0, SurfaceTemperature = 0.0;

    explicit TLiteralProfile(const TProfilePoints& points, const TProfileFitSettings& settings)
        : z(points.SpeedHeights), U(points.Speeds), zT(points.TemperatureHeights), T(points.Temperatures),
          ZoGiven(points.ZoGiven), SpeedWeight(settings.SpeedWeight), TemperatureWeight(settings.TemperatureWeight),
          MinimumSpeed(settings.MinimumSpeed), TemperatureWeighting(settings.TemperatureWeighting),
          ZoLimited(settings.ZoLimited), ZoMinimum(settings.ZoMinimum), ZoMaximum(settings.ZoMaximum),
          SurfaceZo(settings.SurfaceZo)
    {
        // Mean of the temperatures above -100 C, (mean + 273.15)/(k g).
        double sum = 0.0;
        int count = 0;
        for (double t : T)
            if (t > -100.0) {
                sum += t;
                ++count;
            }
        // Scaled by a multiplication, since the test compares this with the kernel's scale bit for
        // bit and a division could round differently. A mean of 18 C gives 291.15 * 0.254946 =
        // 74.23. With no usable reading the mean is 0 C here, whereas Settings() passes 20 C as
        // its fallback, so a reference tower needs at least one thermometer.
        TemperatureScale = ((count > 0 ? sum / count : 0.0) + 273.15) * 0.25494595145829085;
    }

    void SetTrial(double u, double t)
    {
        // L follows from the trial pair: u* 0.35 and T* -0.2 with a scale of 74.23 give 0.1225 *
        // 74.23 / -0.2 = -45.5 m. A zero T* becomes a huge positive L, so neutral air takes the
        // stable branch with almost no correction.
        MOLength = t == 0.0 ? 1e20 : u * u * TemperatureScale / t;
        // L is zero when u* is zero; the substitute avoids the division and counts as extremely
        // stable.
        InverseL = MOLength == 0.0 ? 1e40 : 1.0 / MOLength;
        UStarOverK = 2.5 * u;
        TStarOverK = 2.5 * t;
        UnstableCoefficient = 16.0 * InverseL;
        StableCoefficient = -4.8 * InverseL;
    }
    double PsiM(double height) const
    {
        // Stable air has a linear correction: with L = 54 m, a height of 8 m gives -4.8 * 8 / 54 =
        // -0.71. Past this test InverseL is negative, so the base of the root below exceeds 1 for
        // a positive height.
        if (InverseL >= 0.0)
            return StableCoefficient * height;
        const double x = std::pow(1.0 - UnstableCoefficient * height, 0.25);
        // At x = 1 the logarithms vanish and the constant cancels 2 atan(1) to about 3e-7. More
        // digits in the constant would change the last bits of every unstable result.
        return 2.0 * std::log((1.0 + x) / 2.0) + std::log((1.0 + x * x) / 2.0) - 2.0 * std::atan(x) + 1.570796;
    }
    double PsiH(double height) const
    {
        if (InverseL >= 0.0)
            return StableCoefficient * height;
        return 2.0 * std::log((1.0 + std::sqrt(1.0 - UnstableCoefficient * height)) / 2.0);
    }
    double ProfileResidual(double u, double t)
    {
        // The trial stays in the fields after the return, which is why Refine must set the best
        // pair again when its searches end.
        SetTrial(u, t);
        double su = 0.0;
        // Index 0 enters the pairs only when Zo is given. It is then the surface point, whose zero
        // speed would fail the minimum, so the test below lets it through.
        for (std::size_t i = ZoGiven ? 0 : 1; i < U.size(); ++i)
            for (std::size_t j = i + 1; j < U.size(); ++j)
                if (U[j] > MinimumSpeed && ((ZoGiven && i == 0) || U[i] > MinimumSpeed)) {
                    const double p = UStarOverK * (std::log(z[j] / z[i]) - PsiM(z[j]) + PsiM(z[i]));
                    su += ((U[j] - U[i]) - p) * ((U[j] - U[i]) - p);
                }
        double st = 0.0;
        for (std::size_t i = 0; i < T.size(); ++i)
            for (std::size_t j = i + 1; j < T.size(); ++j)
                if (std::fabs(T[i]) < 500.0 && std::fabs(T[j]) < 500.0) {
                    // Only differences between two heights are fitted, so neither Zo nor the
                    // surface temperature is needed yet; both are found afterwards from the fitted
                    // pair.
                    const double p = TStarOverK * (std::log(zT[j] / zT[i]) - PsiH(zT[j]) + PsiH(zT[i]));
                    const double r = (T[j] - T[i]) - p;
                    // The height difference sets how much a pair counts. For a misfit of 0.3 C
                    // between 2 m and 8 m (dz = 6), the three weightings add 0.09, 0.015 and
                    // 0.0025.
                    const double dz = zT[j] - zT[i];
                    if (TemperatureWeighting == 0)
                        st += r * r;
                    else if (TemperatureWeighting == 1)
                        st += r * r / dz;
                    else
                        st += (r / dz) * (r / dz);
                }
        return TemperatureWeight * st + SpeedWeight * su;
    }
    void Try(double u, double t)
    {
        const double r = ProfileResidual(u, t);
        // Strictly less, so the first of equal trials wins and the scan order (u* outside, T*
        // inside) is part of the answer. A NaN residual is never taken.
        if (r < Residual) {
            Residual = r;
            UStar = u;
            TStar = t;
        }
    }
    void Refine()
    {
        // The starting pair's own residual has to be the first bound: Residual begins at 0, which
        // no trial could beat. The call also sets the MOLength that picks the branch below.
        Residual = ProfileResidual(UStar, TStar);
        if (MOLength > 0.0) {
            // The stable side first searches its whole range again, about 3000 by 2000 trials. The
            // values are running sums, so their accumulated rounding belongs to the grid;
            // computing start + i * step would give other bits.
            for (double u = 0.0001; u < 3.0; u += 0.001)
                for (double t = 0.0; t < 2.0; t += 0.001)
                    Try(u, t);
            for (double step : {0.0005, 0.0002, 0.00002, 0.000002, 0.0000005}) {
                const double w = 40 * step;
                // The upper limits are read again at every step and the T* start at every row, so
                // the window follows the best pair as Try moves it. With w = 0.02 and u* at 0.3
                // the rows run from 0.28 to 0.32, but a better u* of 0.31 extends them to 0.33.
                // Storing the limits beforehand would visit other points.
                for (double u = std::max(UStar - w, 0.0001); u < UStar + w; u += step)
                    for (double t = std::max(TStar - w, 0.0); t < TStar + w; t += step)
                        Try(u, t);
            }
        } else {
            const double steps[] = {0.001, 0.0002, 0.00005, 0.00002, 0.000002, 0.0000005};
            // Half-widths of the windows, one for each step: 200 steps in the first pass, then 40
            // or 30. There is no full-range search on this side.
            const double widths[] = {0.2, 40 * steps[1], 40 * steps[2], 30 * steps[3], 30 * steps[4], 30 * steps[5]};
            for (int pass = 0; pass < 6; ++pass) {
                const double step = steps[pass];
                const double w = widths[pass];
                for (double u = std::max(UStar - w, 0.0001); u < UStar + w; u += step)
                    for (double t = TStar - w; t < std::min(TStar + w, 0.0); t += step)
                        Try(u, t);
            }
        }
        // The last trial is rarely the best one, and the Zo and surface temperature scans read
        // these terms.
        SetTrial(UStar, TStar);
    }
    // One Zo scan; false when no point beat 1e30.
    bool ScanZo(double from, double to, double fine, double middle, double coarse, double& bestZo) const
    {
        double best = 1e30;
        bool found = false;
        for (double zz = from; zz <= to;) {
            double s = 0.0;
            for (std::size_t i = 1; i < U.size(); ++i)
                if (U[i] > 0.25) {
                    // The misfit is of the speed itself, not of a difference, with zz as the
                    // height where the profile reaches zero. In neutral air, u* 0.3 and zz 0.03
                    // predict 0.75 * ln(2 / 0.03) = 3.15 m/s at 2 m.
                    const double d = U[i] - UStarOverK * (std::log(z[i] / zz) - PsiM(z[i]) + PsiM(zz));
                    s += d * d;
                }
            // The lowest of equally good heights is kept. If no speed passes the test, the sum is
            // 0 at the first point and the scan returns its lower limit.
            if (s < best) {
                best = s;
                bestZo = zz;
                found = true;
            }
            // The step grows with height. The first scan over 1e-6 to 1 m takes about 20000 fine,
            // 8000 middle and 9000 coarse steps.
            zz += zz <= 0.02 ? fine : (zz <= 0.1 ? middle : coarse);
        }
        return found;
    }
    void EstimateZo()
    {
        // Both scans keep to the same limits; none, or an empty range, is 1e-6 to 1 m.
        const bool limited = ZoLimited && ZoMinimum < ZoMaximum;
        const double lo = limited ? ZoMinimum : 1e-6;
        const double hi = limited ? ZoMaximum : 1.0;
        double z1 = Zo;
        // A failed scan leaves Zo as it was.
        if (!ScanZo(lo, hi, 1e-6, 1e-5, 1e-4, z1))
            return;
        Zo = z1;
        double z2 = z1;
        // The second scan covers a tenth to ten times the first result with steps ten times finer.
        // For 0.03 m that is 0.003 to 0.3 m, cut to 0.01 to 0.05 m when those limits apply. Its
        // best starts afresh, so its result replaces the first without a comparison.
        if (ScanZo(std::max(0.1 * z1, lo), std::min(10.0 * z1, hi), 1e-7, 1e-6, 1e-5, z2))
            Zo = z2;
    }
    void EstimateSurfaceTemperature()
    {
        double best = 1e30;
        double bestT0 = 0.0;
        // About 160000 trial temperatures, again by running sum. The mean offset of the readings
        // would be quicker but would not land on the same grid value. With no usable reading the
        // first trial wins and the result is -80.
        for (double t0 = -80.0; t0 <= 80.0; t0 += 0.001) {
            double s = 0.0;
            for (std::size_t i = 0; i < T.size(); ++i)
                if (T[i] > -99.9) {
                    const double d = T[i] - (TStarOverK * (std::log(zT[i] / Zo) - PsiH(zT[i]) + PsiH(Zo)) + t0);
                    s += d * d;
                }
            if (s < best) {
                best = s;
                bestT0 = t0;
            }
        }
        SurfaceTemperature = bestT0;
    }
    // Everything after the coarse search, from its best pair.
    void FitFrom(double uStar, double tStar)
    {
        UStar = uStar;
        TStar = tStar;
        SetTrial(UStar, TStar);
        Refine();
        if (ZoGiven)
            Zo = SurfaceZo;
        else
            EstimateZo();
        // Must come last, because the profile is measured from Zo.
        EstimateSurfaceTemperature();
    }
};

// ---- Towers ------------------------------------------------------------------------------------------

// A tower on the similarity profiles over Zo with L given, the surface at 18 C, plus the noise given.
TProfilePoints Tower(double uStar, double tStar, double zo, double moLength, bool zoGiven,
                     const std::vector<double>& speedNoise)
{
    // L is taken as given and not derived from u* and T*, so the two need not agree and the fit
    // need not return the values passed in.
    TProfilePoints points;
    points.ZoGiven = zoGiven;
    if (zoGiven) {
        points.SpeedHeights.push_back(zo);
        points.Speeds.push_back(0.0);
    }
    std::size_t k = 0;
    // The noise is counted by anemometer, so a surface point does not shift it; heights beyond the
    // end of the list get none.
    for (double height : {1.0, 2.0, 4.0, 8.0, 16.0}) {
        points.SpeedHeights.push_back(height);
        points.Speeds.push_back(
            (uStar / 0.4) * (std::log(height / zo) - PsiMomentumOf(height / moLength) + PsiMomentumOf(zo / moLength)) +
            (k < speedNoise.size() ? speedNoise[k] : 0.0));
        ++k;
    }
    for (double height : {1.0, 2.0, 4.0, 8.0}) {
        points.TemperatureHeights.push_back(height);
        points.Temperatures.push_back(
            18.0 + (tStar / 0.4) * (std::log(height / zo) - PsiHeatOf(height / moLength) + PsiHeatOf(zo / moLength)));
    }
    return points;
}

struct TReferenceCase
{
    const char* Name;
    TProfilePoints Points;
    TProfileFitSettings Settings;
};

// GoogleTest finds this by overload lookup and prints the name instead of the raw bytes of the
// case.
void PrintTo(const TReferenceCase& c, std::ostream* out)
{
    *out << c.Name;
}

TProfileFitSettings Settings(const TProfilePoints& points, uint8_t weighting, double surfaceZo)
{
    TProfileFitSettings settings;
    settings.TemperatureScale = FitTemperatureScale(FitMeanTemperature(points.Temperatures, 20.0));
    settings.TemperatureWeighting = weighting;
    settings.SurfaceZo = surfaceZo;
    return settings;
}

std::vector<TReferenceCase> ReferenceTowers()
{
    std::vector<TReferenceCase> cases;
    {
        const TProfilePoints p = Tower(0.35, -0.2, 0.03, -45.0, false, {0.01, -0.02, 0.015, -0.01, 0.02});
        cases.push_back({"UnstableZoFitted", p, Settings(p, 1, 0.03)});
    }
    {
        // Zo given, constant weighting, a missing thermometer reading and a top speed below the minimum.
        TProfilePoints p = Tower(0.5, -0.05, 0.1, -200.0, true, {0.07, 0.0, -0.05, 0.03});
        // Blanked before Settings() is called, so that the mean behind the temperature scale
        // leaves the reading out, as the literal profile does.
        p.Temperatures[1] = -9999.0;
        TProfileFitSettings s = Settings(p, 0, 0.1);
        s.MinimumSpeed = 0.25;
        // Below the minimum of 0.25, so every pair with the 16 m anemometer drops out.
        p.Speeds.back() = 0.2;
        s.SpeedWeight = 1.0 / (0.08 * 0.08);
        cases.push_back({"UnstableZoGivenMeasured", p, s});
    }
    {
        // Stable, 1/Z^2 weighting, Zo limited to 0.01..0.05 m.
        const TProfilePoints p = Tower(0.3, 0.12, 0.03, 54.0, false, {0.01, -0.02, 0.015, -0.01, 0.02});
        TProfileFitSettings s = Settings(p, 2, 0.03);
        s.ZoLimited = true;
        s.ZoMinimum = 0.01;
        s.ZoMaximum = 0.05;
        cases.push_back({"StableZoLimited", p, s});
    }
    return cases;
}

class ProfileFitReferenceTest : public ::testing::TestWithParam<TReferenceCase>
{};

} // namespace

TEST_P(ProfileFitReferenceTest, TheFitGivesTheProceduresOwnAnswerBitForBitSequentialAndParallel)
{
    const TReferenceCase& c = GetParam();
    TUninterruptedFit control;
    // The literal procedure refines from the coarse search's best pair, whose exactness the bounded
    // residual and the parallel-equals-sequential tests show.
    const TGridBest coarse = CoarseSearch(TProfileResidual(c.Points, c.Settings), false, control);
    TLiteralProfile literal(c.Points, c.Settings);
    // With different scales each trial would have a different L and the comparisons below would
    // say nothing about the searches.
    ASSERT_TRUE(SameBits(literal.TemperatureScale, c.Settings.TemperatureScale));
    literal.FitFrom(coarse.UStar, coarse.TStar);

    for (bool parallel : {false, true}) {
        TProfileFitSettings settings = c.Settings;
        settings.Parallel = parallel;
        const TProfileFitResults fit = FitProfile(c.Points, settings, TProfileFitResults{}, control);
        const std::string how = parallel ? "parallel" : "sequential";
        ASSERT_FALSE(fit.Stopped) << how;
        EXPECT_TRUE(SameBits(fit.UStar, literal.UStar)) << how << " " << fit.UStar << " " << literal.UStar;
        EXPECT_TRUE(SameBits(fit.TStar, literal.TStar)) << how << " " << fit.TStar << " " << literal.TStar;
        EXPECT_TRUE(SameBits(fit.Residual, literal.Residual)) << how << " " << fit.Residual << " " << literal.Residual;
        EXPECT_TRUE(SameBits(fit.MOLength, literal.MOLength)) << how;
        EXPECT_TRUE(SameBits(fit.Terms.InverseL, literal.InverseL)) << how;
        EXPECT_TRUE(SameBits(fit.Zo, literal.Zo)) << how << " " << fit.Zo << " " << literal.Zo;
        EXPECT_TRUE(SameBits(fit.SurfaceTemperature, literal.SurfaceTemperature)) << how;
    }
    // The answer is a fit, not an accident of the bookkeeping: L has the tower's sign, Zo keeps to its limits.
    EXPECT_EQ(literal.MOLength > 0.0, c.Points.Temperatures.back() > c.Points.Temperatures.front());
    // With Zo given the result is simply SurfaceZo, which the limits do not touch.
    if (c.Settings.ZoLimited && !c.Points.ZoGiven) {
        EXPECT_GE(literal.Zo, c.Settings.ZoMinimum);
        EXPECT_LE(literal.Zo, c.Settings.ZoMaximum);
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Towers, ProfileFitReferenceTest, ::testing::ValuesIn(ReferenceTowers()),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });
