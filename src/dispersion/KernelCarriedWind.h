#pragma once
// The mean wind U(z)/u* of the backward LS kernel's unstable step, carried along a trajectory from one
// step to the next instead of worked afresh from a logarithm and an arc tangent at every step.
//
// With X = (1 - 16 z/L)^(1/4) and Y = (X - 1)/(X + 1) = (-16 z/L)/((1 + X)^2 (1 + X^2)) (as X^4 - 1 =
// -16 z/L), the form of UnstableWindSpeedOfX, (ln(8 z/(Zo (1+X)^2 (1+X^2))) + 2 atan X - pi/2 + psi(Zo))/k,
// is (ln Y + 2 atan Y + constant)/k: the logarithm's argument is Y (-L)/(2 Zo), and atan X = pi/4 + atan Y.
// From one height to the next U therefore changes by (2/k)(atanh s + atan d), with
//   s = (Y1 - Y0)/(Y1 + Y0)   (ln(Y1/Y0) = 2 atanh s),   d = (Y1 - Y0)/(1 + Y0 Y1)   (atan Y1 - atan Y0 = atan d),
// both from one division of pairs. When |s| < 1e-2, Y1 - Y0 is exact (the two lie within 2 % of each
// other), so the increments telescope: their sum is the change of ln Y + 2 atan Y between the Y's as
// stored, and the rounding of each Y does not add up along the trajectory; |d| <= |s| (Y < 1), and the
// series to the seventh power leave out less than s^9/9 < 1.2e-19. The increments are summed with the
// rounding error of each sum kept (TwoSum), and every 64 steps, or when |s| is larger, U is worked afresh
// by UnstableWindSpeedOfX, so that U stays within a few units in the last place of the direct form.
#include "atmosphere/SurfaceLayerSimilarity.h"
#include "dispersion/KernelCarriedRoots.h"

#include <cmath>

class TCarriedUnstableWind
{
public:
    // Carried steps before U is worked afresh.
    static constexpr int RefreshSteps = 64;

    // U(z)/u* [1] (`wind`) and dU/dz/u* [1/m] (`shear`, bit for bit UnstableWindShearOfX) at height z [m]
    // with x = (1 - 16 z/L)^(1/4) [1], for minusSixteenInverseL = -16/L [1/m], inverseZo = 1/Zo [1/m] and
    // psiZo = psi_m(Zo) [1]; the first call of a trajectory, and any call far from the last height, gives
    // U as UnstableWindSpeedOfX does.
    void At(double z, double x, double minusSixteenInverseL, double inverseZo, double psiZo, double& wind,
            double& shear)
    {
        const double onePlusX = 1.0 + x;
        const TKernelPair quotients = TKernelPair{InverseVonKarmanConstant, minusSixteenInverseL * z} /
            TKernelPair{z * x, onePlusX * onePlusX * (1.0 + x * x)};
        shear = quotients[0];
        const double y = quotients[1];
        const double dy = y - Y;
        const TKernelPair sd = TKernelPair{dy, dy} / TKernelPair{y + Y, 1.0 + Y * y};
        Y = y;
        if (std::fabs(sd[0]) < 1e-2 && Steps < RefreshSteps) {
            // atanh s = s + s^3/3 + s^5/5 + s^7/7 and atan d = d - d^3/3 + d^5/5 - d^7/7 as one series of
            // pairs in t = (s^2, -d^2).
            const TKernelPair t = sd * sd * TKernelPair{1.0, -1.0};
            const TKernelPair series = sd + sd * t * (1.0 / 3.0 + t * (1.0 / 5.0 + t * (1.0 / 7.0)));
            const double increment = 2.0 * InverseVonKarmanConstant * (series[0] + series[1]);
            const double sum = Wind + increment;
            const double carried = sum - Wind;
            Error += (Wind - (sum - carried)) + (increment - carried);
            Wind = sum;
            ++Steps;
            wind = sum + Error;
            return;
        }
        Wind = UnstableWindSpeedOfX(z, x, inverseZo, psiZo);
        Error = 0.0;
        Steps = 0;
        wind = Wind;
    }

private:
    double Y = 0.0; // Y at the last height
    double Wind = 0.0, Error = 0.0; // U at the last height is Wind + Error
    int Steps = RefreshSteps; // carried steps since U was last worked afresh
};
