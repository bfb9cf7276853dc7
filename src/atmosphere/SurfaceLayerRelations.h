#pragma once
// Monin-Obukhov similarity relations of the surface-layer wind model, as pure functions: the stability
// corrections, the wind and temperature profiles, the temperature scale, the default turbulence
// statistics and the formula steps of the parameter calculation.
//
// The similarity functions themselves (psi_m, psi_h, U(z), ...) are in SurfaceLayerSimilarity.h.
// Several of these are operations of TMOSurfaceLayerModel (PsiMomentum, PsiHeat, GetTemperatureAt,
// SurfaceTemperatureFrom, GetSigmaWAtScreenHeight, SigmaURatioForL, SigmaVRatioForL). They keep their
// names here as free functions that take the model's fields (InverseL, MixingHeight, ...) as parameters,
// so that the model and the dispersion models share one implementation.
//
// The literals (0.25, 0.33333333, 0.66666667, 3.9224, 1.570796) are the ones the stored results were
// computed with; keep them as they are. Nothing here throws: floating-point failures are found with
// std::isfinite and returned as a status.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "atmosphere/SurfaceLayerSimilarity.h"
#include "mapobjects/Units.h"

// k * g with g = 9.806 m/s^2, written as the literal the stored results used.
inline constexpr double VonKarmanGravity = 3.9224;
// 1/k, used where the formulas multiply by it instead of dividing by k.

// True when no value is NaN or infinite.
inline bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Range of a usable friction velocity (m/s).
inline constexpr double MinimumUStar = 1e-16;
inline constexpr double MaximumUStar = 1000.0;
// Smallest u* with which the unstable default statistics are computed.
inline constexpr double MinimumStatisticsUStar = 1e-20;
// |L| at or below this is not a usable Obukhov length (m).
inline constexpr double MinimumMOLength = 1e-8;
// Range of a usable measured wind speed (m/s).
inline constexpr double MinimumWindSpeed = 1e-16;
inline constexpr double MaximumWindSpeed = 1000.0;
// Height of the present-conditions wind speed and of the screen sigma_w (m).
inline constexpr double ScreenHeight = 1.5;
// sigma_w/u* given when the model's u* is not positive and sigma_w comes from a sensor.
inline constexpr double UnboundedSigmaWRatio = 10000.0;

// Default-model ratios sigma/u* of neutral and stable air.
inline constexpr double DefaultSigmaURatio = 2.5;
inline constexpr double DefaultSigmaVRatio = 2.0;
inline constexpr double DefaultSigmaWRatio = 1.25;

// Outcome of a calculation step.
enum class SurfaceLayerStatus : std::uint8_t
{
    Valid, // the result is usable
    Rejected, // the inputs cannot give a result: the step fails (CalculationFailed), nothing reported
    Failed // a floating-point failure (result not finite): run-time error 23
};

struct TSurfaceLayerValue
{
    double Value = 0.0;
    SurfaceLayerStatus Status = SurfaceLayerStatus::Valid;
    bool IsValid() const { return Status == SurfaceLayerStatus::Valid; }
};

// --- Wind profile ----------------------------------------------------------------------------------

// Mean wind speed at height z over roughness zo: 0 when z <= zo, else
// (ln(z/zo) - psi_m(z) + psi_m(zo)) u*/k.
double WindSpeedAtHeight(double z, double uStar, double inverseL, double zo);

// Wind speed the model answers while its results are not valid (neutral, u* = 0.5 m/s, Zo = 0.01 m):
// 0 when z <= zo, else ln(100 z) 0.5/k.
double NotValidWindSpeed(double z, double zo);

// Profile speed with the model's own roughness (no test of z): (ln(z inverseZo) - psi_m(z) + psiMZo) u*/k.
double ProfileSpeed(double z, double uStar, double inverseL, double inverseZo, double psiMZo);

// Wind speed at 1.5 m from which the present-conditions class is taken, computed from the model's current
// u* and 1/L over the map surface's roughness zs (0 when 1.5 <= zs). It must not ask the model for its
// wind speed: while the model is still invalid that answers the fixed fallback, and the class would never
// follow the wind.
double PresentConditionsWindSpeed(double uStar, double inverseL, double zs);

// Wind speed at 10 m of one step of the present-conditions iteration: (u*/k)(ln(10/zs) - psi10 + psi0),
// with both corrections from PsiMomentumForMOLength.
double ConditionsWindSpeedAt10m(double uStar, double moLength, double zs);

// --- Calculation steps ------------------------------------------------------------------------------

// u* from one wind speed windSpeed measured at height z over roughness zo, for 1/L = inverseL:
// U k / (ln(z/zo) - psi_m(z) + psi_m(zo)). Rejected when z <= zo (a sensor at Zo would divide by zero),
// or when U < 1e-16 or U > 1000; Failed when the result is not finite.
TSurfaceLayerValue UStarFromSpeed(double z, double windSpeed, double zo, double inverseL);

// 1e-16 <= u* <= 1000.
bool UStarInRange(double uStar);
// |L| > 1e-8.
bool MOLengthInRange(double moLength);

// 1/L and the multiples the model keeps (6.6/L, 16/L, -4.8/L).
struct TInverseMOLength
{
    double InverseL = 0.0;
    double InverseL66 = 0.0;
    double InverseL16 = 0.0;
    double InverseLStable = 0.0;
    SurfaceLayerStatus Status = SurfaceLayerStatus::Valid;
};
// Rejected when L is zero or not a number; Failed when 1/L is not finite.
TInverseMOLength InverseMOLengthMultiples(double moLength);

// Temperature scale from an air temperature (degrees C): T* = (T + 273.15) u*^2 / (3.9224 L).
// Failed when not finite (L = 0).
TSurfaceLayerValue TStarFromTemperature(double temperature, double uStar, double moLength);

// Mean of wind directions (radians). Each direction is first brought into (d0 - pi, d0 + pi] of the
// first one, so that directions on both sides of north average to north and not to south; the mean is
// wrapped to [0, 2 pi). Rejected when empty or when a direction is not finite.
TSurfaceLayerValue MeanWindDirection(std::span<const double> directions);

// --- Temperature profile ---------------------------------------------------------------------------

// Air temperature (degrees C) at height z on the model's profile while its results are valid: the
// surface temperature when z <= zs, else Ts + (T*/k)(ln(z inverseZo) - psi_h(z) + psi_h(zs)).
// zs and Ts are the map surface's roughness and temperature, inverseZo the model's 1/Zo.
double GetTemperatureAt(double z, double surfaceTemperature, double zs, double tStar, double inverseZo,
                        double inverseL);

// Surface temperature that puts temperature T (degrees C) at height z on the profile over roughness zs:
// T - (T*/k)(ln(z/zs) - psi_h(z) + psi_h(zs)).
double SurfaceTemperatureFrom(double temperature, double z, double zs, double tStar, double inverseL);

// --- Turbulence statistics -------------------------------------------------------------------------

// Square of the convective velocity scale, (zi u* u*^2 / (-L k))^0.66666667, for L < 0.
double ConvectiveVelocityScale2(double mixingHeight, double uStar, double moLength);

// One horizontal component of the default model.
struct TSigmaResult
{
    double Sigma = 0.0;
    double Sigma2 = 0.0;
    double Ratio = 0.0; // Sigma / u*
    double WStar2 = 0.0; // 0 unless unstable
    SurfaceLayerStatus Status = SurfaceLayerStatus::Valid;
};

// Default sigma_u: L > 0 gives 2.5 u*; L < 0 with u* > 1e-20 gives sigma_u^2 = 6.25 u*^2 + 0.35 w*^2.
// L = 0 or not a number, or unstable with u* <= 1e-20, is Rejected; a non-finite result Failed.
// The model treats both as a failure of the statistics.
TSigmaResult DefaultSigmaU(double uStar, double moLength, double mixingHeight);
// Default sigma_v: as DefaultSigmaU with 2.0 and 4.0 u*^2.
TSigmaResult DefaultSigmaV(double uStar, double moLength, double mixingHeight);

struct TSigmaWResult
{
    double SigmaW = 0.0;
    double SigmaW2 = 0.0;
    double Ratio = 0.0; // effective sigma_w/u* at 1.5 m
    double RatioNeutral = 0.0; // neutral sigma_w/u*
    SurfaceLayerStatus Status = SurfaceLayerStatus::Valid;
};

// Default sigma_w at 1.5 m: L > 0 gives 1.25 u*; L < 0 with u* > 1e-20 gives
// 1.25 u* (1 - 3 * 1.5/L)^0.33333333. Failures as DefaultSigmaU.
TSigmaWResult DefaultSigmaW(double uStar, double moLength);

// sigma_w at 1.5 m from a measured neutral ratio (wind statistics sensor or sonic anemometer): sigma_w =
// GetSigmaWAtScreenHeight, its ratio to u* or 10000 when u* <= 0. Failed when not finite.
TSigmaWResult SigmaWFromNeutralRatio(double uStar, double sigmaWRatioNeutral, double moLength);

// sigma_w at 1.5 m: u* r for L >= 0, u* r (1 - 4.5/L)^0.33333333 for L < 0.
double GetSigmaWAtScreenHeight(double uStar, double sigmaWRatioNeutral, double moLength);

// sigma_w at height z: u* r when L >= 0, u* r (1 - 3 z/L)^0.33333333 when L < 0 (1/L = inverseL).
double SigmaWAtHeight(double z, double uStar, double sigmaWRatioNeutral, double moLength, double inverseL);

// Momentum covariances from u* and the wind direction (radians): u'w' = -u*^2 sin(d), v'w' = -u*^2 cos(d).
struct TMomentumCovariances
{
    double UW = 0.0;
    double VW = 0.0;
};
TMomentumCovariances MomentumCovariances(double uStar, double direction);

// Schwartz inequality on the ratios: sigma_u/u* sigma_w/u* >= 1 with both the effective and the neutral
// sigma_w/u*.
bool SchwartzInequalityHolds(double sigmaURatio, double sigmaWRatio, double sigmaWRatioNeutral);

// sigma_u/u* and sigma_v/u* of the default model for L with mixing height zi: for L < 0
// sqrt(0.35 (zi/(-L k))^0.66666667 + 6.25) (+ 4.0 for v), otherwise 2.5 (2.0 for v).
double SigmaURatioForL(double moLength, double mixingHeight);
double SigmaVRatioForL(double moLength, double mixingHeight);
