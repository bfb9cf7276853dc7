#pragma once
// Monin-Obukhov similarity of the surface layer as pure functions: the stability corrections psi_m and
// psi_h, the mean wind U(z) and its shear dU/dz, sigma_w(z) and the dissipation rate. The wind model, the
// profile fit, both LS kernels, the sonic statistics and the dialogs take these formulas from here.
//
// Businger-Dyer forms, with k = 0.4, s = z/L, a = neutral sigma_w/u*:
//   L > 0: psi_m = psi_h = -4.8 s;  dU/dz = (u*/k)(1/z + 4.8/L);  sigma_w = a u*;  phi_eps = 1 + 5 s
//   L < 0: x = (1 - 16 s)^(1/4);  psi_m = 2 ln((1+x)/2) + ln((1+x^2)/2) - 2 atan(x) + pi/2;
//          psi_h = 2 ln((1 + x^2)/2);  dU/dz = u*/(k z x);  F = (1 - 3 s)^(1/3), sigma_w = a u* F;
//          phi_eps = (1 + a^4 F^4)/((1 + a^4) F (1 - 6 s)^(1/4))
//   U(z) = (u*/k)(ln(z/Zo) - psi_m(z) + psi_m(Zo));  eps = u*^3 phi_eps/(k z)
//
// Stored catalogs, forward results and saved models were computed with particular ways of writing some
// of these (pi/2 as 1.570796, the order of the terms of psi_m, a fourth root by pow or by two square
// roots). Where users differ that way, each form is kept here under its own name with the users it
// serves, so that every result stays what it was to the last bit; they agree to rounding, which the
// reference table of the tests checks for every form.
//
// Units: heights z, Zo in m; 1/L in 1/m; L in m; velocities in m/s or, in the LS kernels, in units of u*.
// The functions the LS kernels call at every step are defined inline here. Nothing here checks its
// arguments: 1 - 16 z/L below 0 or z <= 0 give NaN or infinities as the library functions do.

#include "mapobjects/Units.h"

#include <cmath>

// psi_m = psi_h = -4.8 z/L in stable air.
inline constexpr double StableProfileSlope = 4.8;
// x = (1 - 16 z/L)^(1/4) of psi_m and (1 - 16 z/L)^(1/2) of psi_h in unstable air.
inline constexpr double UnstableProfileFactor = 16.0;
// The constant term of the unstable psi_m.
inline constexpr double HalfPi = Pi / 2.0;
// pi/2 as the LS kernels, the profile fit and the present-conditions iteration write it; their stored
// results depend on it (it differs from pi/2 by 3.3e-7).
inline constexpr double StoredHalfPi = 1.570796;
// sigma_w = a u* (1 - 3 z/L)^(1/3) in unstable air.
inline constexpr double SigmaWUnstableFactor = 3.0;
// phi_eps = 1 + 5 z/L in stable air.
inline constexpr double DissipationStableSlope = 5.0;
// The factor (1 - 6 z/L)^(1/4) of phi_eps in unstable air.
inline constexpr double DissipationUnstableFactor = 6.0;

// --- Stability corrections [1] ----------------------------------------------------------------------

// Unstable psi_m from t = 16 z/L [1] (t < 0): with x = (1 - t)^0.25,
// 2 ln((1+x)/2) + ln((1+x^2)/2) - 2 atan(x) + halfPi.
double UnstablePsiMomentum(double sixteenZOverL, double halfPi);

// psi_m(z) [1] for height z [m] and 1/L = inverseL [1/m]: -4.8 z/L when 1/L >= 0, else the unstable form
// with t = 16 z (1/L). The wind model takes pi/2 exactly; the backward LS kernel and the sonic statistics
// take StoredHalfPi.
double PsiMomentum(double z, double inverseL, double halfPi = HalfPi);

// psi_m(z) [1] from L [m] itself, with StoredHalfPi and the terms summed as
// 2 ln((1+x)/2) - 2 atan(x) + ln((1+x^2)/2) + pi/2: the form of the forward LS kernel and of the
// present-conditions iteration. L > 0 gives -4.8 z/L; L <= 0 and an L that is not a number the unstable
// form.
double PsiMomentumForMOLength(double z, double moLength);

// Unstable psi_h from t = 16 z/L [1]: 2 ln((1 + (1 - t)^0.5)/2).
double UnstablePsiHeat(double sixteenZOverL);

// psi_h(z) [1]: -4.8 z/L when 1/L >= 0, else the unstable form with t = 16 z (1/L).
double PsiHeat(double z, double inverseL);

// --- Mean wind [m/s, or u* in the kernels] -----------------------------------------------------------

// U(z) from its parts: (ln(z/Zo) - psi_m(z) + psi_m(Zo)) u*/k, with logZOverZo = ln(z/Zo) and
// uStarOverK = u*/k [m/s] written as each user computes them.
double LogProfileWindSpeed(double logZOverZo, double psiZ, double psiZo, double uStarOverK);

// U(z)/u* in unstable air from x = (1 - 16 z/L)^(1/4) with the two logarithms of psi_m folded into one:
// (ln(8 z/(Zo (1+x)^2 (1+x^2))) + 2 atan(x) - StoredHalfPi + psi_m(Zo))/k. The form of the backward
// kernel's step; inverseZo = 1/Zo [1/m].
inline double UnstableWindSpeedOfX(double z, double x, double inverseZo, double psiZo)
{
    // 2 ln((1+x)/2) + ln((1+x^2)/2) = -ln(8/((1+x)^2 (1+x^2))): one logarithm instead of three.
    const double onePlusX = 1.0 + x;
    return (std::log(8.0 * z * inverseZo / (onePlusX * onePlusX * (1.0 + x * x))) + 2.0 * std::atan(x) - StoredHalfPi +
            psiZo) *
        InverseVonKarmanConstant;
}

// --- Wind shear dU/dz / u* [1/m] ---------------------------------------------------------------------

// Stable air: (1/z + 4.8/L)/k.
inline double StableWindShear(double z, double inverseL)
{
    return (1.0 / z + StableProfileSlope * inverseL) * InverseVonKarmanConstant;
}
// Unstable air from x = (1 - 16 z/L)^(1/4): 1/(k z x).
inline double UnstableWindShearOfX(double z, double x)
{
    return InverseVonKarmanConstant / (z * x);
}
// dU/dz/u* with x by two square roots (the forward kernel's and the backward kernel's step).
inline double WindShear(double z, double inverseL)
{
    if (inverseL >= 0.0)
        return StableWindShear(z, inverseL);
    return UnstableWindShearOfX(z, std::sqrt(std::sqrt(1.0 - UnstableProfileFactor * z * inverseL)));
}
// dU/dz/u* with x^-1 = (1 - 16 z/L)^-0.25 by pow: 2.5 x^-1/z (the backward kernel's profile tables).
double WindShearByPower(double z, double inverseL);

// --- Vertical velocity and dissipation ---------------------------------------------------------------

// F = sigma_w/(a u*) [1]: 1 when 1/L >= 0, else (1 - 3 z/L)^(1/3) by the cube root.
inline double SigmaWFactor(double z, double inverseL)
{
    if (inverseL >= 0.0)
        return 1.0;
    return std::cbrt(1.0 - SigmaWUnstableFactor * z * inverseL);
}

// The exponent 1/3 written 0.33333333, as the wind model's default statistics and the sensors' neutral
// ratios take it (their saved results depend on it).
inline constexpr double StatisticsOneThird = 0.33333333;
// F as the wind model's statistics write it, from t = 3 z/L [1]: (1 - t)^0.33333333.
double StatisticsSigmaWFactor(double threeZOverL);
// The factor that takes a measured sigma_w/u* to neutral, from t = 3 z/L [1]: (1 - t)^-0.33333333.
double NeutralSigmaWCorrection(double threeZOverL);

// phi_eps in stable air [1]: 1 + 5 z/L.
inline double StableDissipationPhi(double z, double inverseL)
{
    return 1.0 + DissipationStableSlope * z * inverseL;
}
// phi_eps in unstable air [1] from F = (1 - 3 z/L)^(1/3), Q = (1 - 6 z/L)^(1/4) and a^4 [1]:
// (1 + a^4 F^4)/((1 + a^4) F Q).
inline double UnstableDissipationPhi(double f, double q, double a4)
{
    const double f2 = f * f;
    return (1.0 + a4 * f2 * f2) / ((1.0 + a4) * f * q);
}
// phi_eps(z) [1] for a = neutral sigma_w/u* [1].
double DissipationPhi(double z, double inverseL, double a);
// The dissipation rate eps(z) [m^2/s^3] = u*^3 phi_eps/(k z) for u* [m/s] (in the kernels u* = 1).
double DissipationRate(double z, double inverseL, double a, double uStar);
