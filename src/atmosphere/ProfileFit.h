#pragma once
// The numerical side of a tower's surface-layer profile, as pure kernels: the weighted least-squares fit
// of the Monin-Obukhov speed and temperature profiles in u* and T* by exhaustive grid searches refined
// around the best point, the one-dimensional scans for Zo and for the temperature at Zo, and the bulk
// Richardson estimate from two levels.
//
// Exactness: the grids, their running sums, the strict comparisons, the order in which ties are broken
// and the literals (1e20, 1e30, 1.570796; k g and 1/(k g) of mapobjects/Units.h) are those with which
// stored results were computed; the argmin is the first grid point, in scan order, with the smallest
// residual. The coarse search and the first stable pass have fixed bounds, so they are split into fixed
// blocks (one u row each) that may run in parallel: each block keeps its own first minimum and the
// blocks are reduced in scan order with the same strict comparison, which gives the sequential argmin
// bit for bit whatever the number of threads. The refinement passes lay out their grid around a best
// point that moves while they run, so they stay sequential. Within a row, the trials whose corrections
// are linear are worked a block at a time, sum by sum in the pairs' order; a trial is skipped only where
// a share of its sums already reaches the best residual of the moment, so that it cannot win.
//
// Units: heights in metres, speeds in m/s, temperatures in degrees C, T* in kelvin, Zo and L in metres.
// Nothing here throws or touches an object: the caller passes copies of its points and settings and a
// control through which it pumps events and asks to stop.

#include "mapobjects/Units.h"

#include <cstdint>
#include <span>
#include <vector>

// 1/(k g): T* -> L through L = u*^2 (T + 273.15)/(k g T*).
inline constexpr double ProfileTemperatureScaleFactor = InverseVonKarmanGravity;

// The points of one fit, each list lowest first. When `ZoGiven`, speed point 0 is the surface point
// (height = the map surface's Zo, speed 0) and the sensors follow; otherwise the sensors start at 0.
struct TProfilePoints
{
    std::vector<double> SpeedHeights;
    std::vector<double> Speeds;
    std::vector<double> TemperatureHeights;
    std::vector<double> Temperatures;
    bool ZoGiven = false;
};

// The settings of one fit.
struct TProfileFitSettings
{
    double SpeedWeight = 400.0; // 1/uncertainty^2, or 1 for a non-positive uncertainty
    double TemperatureWeight = 100.0;
    double MinimumSpeed = 0.25; // m/s; speeds at or below it open or close no pair
    uint8_t TemperatureWeighting = 1; // 0 constant, 1 1/dz, 2 1/dz^2
    double TemperatureScale = 0.0; // (mean T + 273.15)/(k g), see FitTemperatureScale
    // Limits of the Zo scans. Without `ZoLimited`, or with a minimum at or above the maximum (the
    // dialog sets the two one at a time), the scans run over 1e-6 to 1 m.
    bool ZoLimited = false;
    double ZoMinimum = 1e-6;
    double ZoMaximum = 1.0;
    double SurfaceZo = 0.01; // the map surface's, used when Zo is given
    double SurfaceTemperature = 20.0; // the map surface's, used without temperature points
    bool Parallel = true; // the coarse search and the first stable pass over threads
};

// The working terms of a trial u*, T*: L = u*^2 scale / T* (1e20 for T* = 0), 1/L (1e40 for L = 0),
// u*/k, T*/k, 16/L and -4.8/L, each computed as the stored results were.
struct TProfileTerms
{
    double MOLength = 0.0;
    double InverseL = 0.0;
    double UStarOverK = 0.0;
    double TStarOverK = 0.0;
    double UnstableCoefficient = 0.0;
    double StableCoefficient = 0.0;
};
TProfileTerms ProfileTerms(double uStar, double tStar, double temperatureScale);
// The terms after a stop restored u*, T* and L: only u*/k, T*/k and 1/L (1e20 for L = 0) are renewed.
TProfileTerms RestoredProfileTerms(double uStar, double tStar, double moLength, const TProfileTerms& current);

// psi_m(z) with the terms' coefficients: StableCoefficient z for 1/L >= 0, else with
// x = (1 - UnstableCoefficient z)^0.25: 2 ln((1+x)/2) + ln((1+x^2)/2) - 2 atan(x) + 1.570796.
double ProfilePsiM(double z, const TProfileTerms& terms);
// psi_h(z): StableCoefficient z for 1/L >= 0, else 2 ln((1 + sqrt(1 - UnstableCoefficient z))/2).
double ProfilePsiH(double z, const TProfileTerms& terms);

// The mean temperature of a fit: the mean of the temperatures above -100 C (0 when none); when that is
// below -50, the second point's temperature (m >= 2), and when that is below -50 too, the third
// point's (m > 2). Without temperature points: the screen temperature.
double FitMeanTemperature(std::span<const double> temperatures, double screenTemperature);
// (mean + 273.15) * 0.25494595145829085.
double FitTemperatureScale(double meanTemperature);

// The objective of a trial u*, T*, built once per fit: the pairs that take part, their speed and
// temperature differences, the logarithms of their height ratios, the heights at which the stability
// corrections are needed. Evaluating it writes nothing.
//   speed pairs i < j (i from 0 with the surface point, else from 1, so that the lowest sensor takes
//   part in no pair when Zo is fitted), speed_j > minimum and (i the surface point or speed_i > minimum):
//     S_u += ((speed_j - speed_i) - (u*/k)(ln(z_j/z_i) - psi_m(z_j) + psi_m(z_i)))^2
//   temperature pairs i < j with |T_i|, |T_j| < 500: r = (T_j - T_i) - (T*/k)(ln(z_j/z_i) - psi_h(z_j) +
//     psi_h(z_i)); S_T += r^2, r^2/(z_j - z_i) or (r/(z_j - z_i))^2 by the weighting
//   residual = TemperatureWeight S_T + SpeedWeight S_u
// Every sum runs over its pairs in this order, whichever way a trial is evaluated, so that a residual has
// the same bits however it was reached.
class TProfileResidual
{
public:
    TProfileResidual(const TProfilePoints& points, const TProfileFitSettings& settings);
    // The residual at u*, T*. `scratch` holds at least ScratchSize() doubles.
    double Evaluate(double uStar, double tStar, std::span<double> scratch) const;
    double Evaluate(double uStar, double tStar) const;
    // The residual when it is below `bound`; otherwise the residual or +infinity (the search only needs to
    // know that the trial cannot win, and skips the rest of its sums).
    double EvaluateBelow(double uStar, double tStar, double bound, std::span<double> scratch) const;
    std::size_t ScratchSize() const { return SpeedLevels.size() + TemperatureLevels.size(); }
    double TemperatureScale() const { return Scale; }

    // Working arrays of EvaluateRow, one column per trial of a block.
    struct TRowScratch
    {
        std::vector<double> MOLength; // the trials' terms, one array per term
        std::vector<double> InverseL;
        std::vector<double> TStarOverK;
        std::vector<double> UnstableCoefficient;
        std::vector<double> StableCoefficient;
        std::vector<double> Corrections; // psi at every level, level-major
        std::vector<double> ProbeCorrections; // psi_h at the temperature levels, of one trial
        std::vector<double> ProbeSums; // the probe's share of S_T
        std::vector<double> TemperatureSums;
        std::vector<double> SpeedSums;
    };
    // The residuals at u* and each of `tStars` whose corrections are cheap to work (1/L >= 0, where they
    // are linear in z), in one pass per pair over the whole block, and +infinity for the other trials
    // that a single share puts at or above `bound`; `settled[k]` says whether `residuals[k]` was set
    // (both spans at least as long as `tStars`). As with EvaluateBelow, each set residual has the bits
    // Evaluate gives when it is below `bound`, and is that or +infinity otherwise. Blocks of
    // RowBlockSize trials keep the working arrays in the first-level cache.
    static constexpr std::size_t RowBlockSize = 128;
    void EvaluateRow(double uStar, std::span<const double> tStars, double bound, std::span<double> residuals,
                     std::span<unsigned char> settled, TRowScratch& scratch) const;

private:
    struct TPair
    {
        int Lower = 0; // index into the level heights
        int Upper = 0;
        double Difference = 0.0; // speed_j - speed_i or T_j - T_i
        double LogRatio = 0.0; // ln(z_j/z_i)
        double HeightDifference = 0.0;
    };
    // S_T from the temperature pairs and psi_h at the temperature levels.
    double TemperatureSum(const TProfileTerms& terms, const double* psiH) const;
    // One pair's share of S_T or S_u.
    double TemperatureShare(const TPair& pair, double tStarOverK, const double* psiH) const;
    static double SpeedShare(const TPair& pair, double uStarOverK, const double* psiM);

    std::vector<double> SpeedLevels; // heights where psi_m is needed
    std::vector<double> TemperatureLevels; // heights where psi_h is needed
    std::vector<TPair> SpeedPairs;
    std::vector<TPair> TemperaturePairs;
    double SpeedWeight = 1.0;
    double TemperatureWeight = 1.0;
    double Scale = 0.0;
    uint8_t Weighting = 1;
    // The pairs whose share alone is tried against the bound before the other levels' corrections are
    // worked (-1: none), and whether a single share is a lower bound of the residual (see EvaluateBelow).
    int TemperatureProbe = -1;
    int SpeedProbe = -1;
    bool SharesBoundResidual = false;
};

// Asked by the searches on the calling thread, at most about 30 times a second and never while a
// block's evaluation is under way: pumps the waiting events and says whether the fit may go on.
class TProfileFitControl
{
public:
    virtual ~TProfileFitControl() = default;
    virtual bool KeepGoing() = 0;
};

// A control that never stops (tests, benchmarks, batch fits).
class TUninterruptedFit : public TProfileFitControl
{
public:
    bool KeepGoing() override { return true; }
};

// The best point of a search: the first, in scan order, with the smallest residual below the seed.
struct TGridBest
{
    double UStar = 0.0;
    double TStar = 0.0;
    double Residual = 1e20;
    bool Stopped = false;
};

// The coarse search: u* = 1e-20, then in steps of 0.002 while u* <= 3, and for each u* the T* from 3 in
// steps of -0.002 while T* >= -5; the best starts at 1e20 with u* = T* = 0.
TGridBest CoarseSearch(const TProfileResidual& residual, bool parallel, TProfileFitControl& control);

// The refinement around `start` (its residual included): six passes of shrinking steps, the stable
// ones when L > 0 (T* >= 0), the unstable ones otherwise (T* <= 0). The first stable pass covers
// u* 0.0001..3 and T* 0..2 in steps of 0.001 and may run in parallel; every other pass is laid out
// around the moving best.
TGridBest RefineStable(const TProfileResidual& residual, TGridBest start, bool parallel, TProfileFitControl& control);
TGridBest RefineUnstable(const TProfileResidual& residual, TGridBest start, TProfileFitControl& control);

// The Zo scans with u* and L fixed: scan 1 over the effective limits (steps 1e-6 up to 0.02 m, 1e-5 up to
// 0.1 m, 1e-4 above), scan 2 from max(Z1/10, lower limit) to min(10 Z1, upper limit) in steps ten
// times finer. Each sums, over the speed points from point 1 with a speed above 0.25 m/s,
// (speed - (u*/k)(ln(z/Zo) - psi_m(z) + psi_m(Zo)))^2. Both scans use the same effective limits; when
// scan 2 finds nothing scan 1's Zo stands, and when scan 1 finds nothing `previousZo` does.
struct TZoEstimate
{
    double Zo = 0.0;
    bool Stopped = false;
};
TZoEstimate EstimateZo(const TProfilePoints& points, const TProfileTerms& terms, const TProfileFitSettings& settings,
                       double previousZo, TProfileFitControl& control);

// The effective Zo limits of the scans.
struct TZoLimits
{
    double Minimum = 1e-6;
    double Maximum = 1.0;
};
TZoLimits EffectiveZoLimits(const TProfileFitSettings& settings);

// The temperature at Zo with T*, L and Zo fixed: T0 from -80 in steps of 0.001 while T0 <= 80, minimising
// the sum over the temperatures above -99.9 of (T - ((T*/k)(ln(z/Zo) - psi_h(z) + psi_h(Zo)) + T0))^2
// (best starting at 1e30, T0 = 0). Without temperature points: the map surface's temperature.
struct TSurfaceTemperatureEstimate
{
    double SurfaceTemperature = 0.0;
    bool Stopped = false;
};
TSurfaceTemperatureEstimate EstimateSurfaceTemperature(const TProfilePoints& points, const TProfileTerms& terms,
                                                       double zo, const TProfileFitSettings& settings,
                                                       TProfileFitControl& control);

// The results of a fit, or on entry the results of the last one.
struct TProfileFitResults
{
    double UStar = 0.0;
    double TStar = 0.0;
    double MOLength = 0.0;
    double Zo = 0.0;
    double SurfaceTemperature = 0.0;
    double Residual = 0.0;
    TProfileTerms Terms;
    // The fit was stopped: u*, T*, L, Zo and the surface temperature are those on entry; the residual
    // is the last one reached.
    bool Stopped = false;
};

// The whole fit: coarse search, refinement, Zo (unless given: then the map surface's), surface
// temperature. A stop ends it within the current block and restores the results on entry.
TProfileFitResults FitProfile(const TProfilePoints& points, const TProfileFitSettings& settings,
                              const TProfileFitResults& previous, TProfileFitControl& control);

// The bulk Richardson estimate from two speed and two temperature levels (the points hold the sensors
// only). `Ok` is false when the levels give no positive speed difference or height differences, L = 0,
// no speed above 0.25 m/s or no temperature above -98 C; the other fields then hold what was reached.
struct TRichardsonEstimate
{
    double RichardsonNumber = 0.0;
    double RichardsonHeight = 2.0;
    double MOLength = 0.0;
    double UStar = 0.0;
    double TStar = 0.0;
    double MeanTemperature = 0.0;
    double SurfaceTemperature = 0.0;
    bool SurfaceTemperatureSet = false;
    TProfileTerms Terms;
    bool Ok = false;
};
// previous: the results kept where the estimate stops early (u*, T*, L, surface temperature, terms).
TRichardsonEstimate EstimateRichardson(const TProfilePoints& points, double surfaceZo, double surfaceTemperature,
                                       const TRichardsonEstimate& previous);
