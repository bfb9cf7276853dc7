/*
 * Computes the stability corrections, profile wind, shear, sigma_w factors and dissipation that
 * the header declares without inlining them. PsiMomentum, PsiHeat, WindShearByPower and
 * DissipationPhi choose a stable or unstable form by the sign of 1/L, while PsiMomentumForMOLength
 * goes by L itself. No state is kept, so calls may come in any order.
 */
#include "atmosphere/SurfaceLayerSimilarity.h"

#include <cmath>

double UnstablePsiMomentum(double sixteenZOverL, double halfPi)
{
    // For 16 z/L = -15, x = 16^0.25 = 2 and the result is 0.811 + 0.916 - 2.214 + 1.571 = 1.084.
    // At 0, x is 1 and the terms cancel.
    const double x = std::pow(1.0 - sixteenZOverL, 0.25);
    return 2.0 * std::log((1.0 + x) / 2.0) + std::log((1.0 + x * x) / 2.0) - 2.0 * std::atan(x) + halfPi;
}

double PsiMomentum(double z, double inverseL, double halfPi)
{
    // Neutral air (1/L = 0) belongs to this branch and gets a zero correction.
    if (inverseL >= 0.0)
        return -StableProfileSlope * z * inverseL;
    return UnstablePsiMomentum(UnstableProfileFactor * z * inverseL, halfPi);
}

double PsiMomentumForMOLength(double z, double moLength)
{
    if (moLength > 0.0)
        return -StableProfileSlope * z / moLength;
    // The same terms as UnstablePsiMomentum in the order the forward results were computed with.
    const double x = std::pow(1.0 - UnstableProfileFactor * z / moLength, 0.25);
    return 2.0 * std::log((1.0 + x) / 2.0) - 2.0 * std::atan(x) + std::log((1.0 + x * x) / 2.0) + StoredHalfPi;
}

double UnstablePsiHeat(double sixteenZOverL)
{
    return 2.0 * std::log((1.0 + std::sqrt(1.0 - sixteenZOverL)) / 2.0);
}

double PsiHeat(double z, double inverseL)
{
    if (inverseL < 0.0)
        return UnstablePsiHeat(UnstableProfileFactor * z * inverseL);
    return -StableProfileSlope * z * inverseL;
}

double LogProfileWindSpeed(double logZOverZo, double psiZ, double psiZo, double uStarOverK)
{
    return (logZOverZo - psiZ + psiZo) * uStarOverK;
}

double WindShearByPower(double z, double inverseL)
{
    if (inverseL >= 0.0)
        return StableWindShear(z, inverseL);
    return InverseVonKarmanConstant * std::pow(1.0 - UnstableProfileFactor * z * inverseL, -0.25) / z;
}

double StatisticsSigmaWFactor(double threeZOverL)
{
    return std::pow(1.0 - threeZOverL, StatisticsOneThird);
}

double NeutralSigmaWCorrection(double threeZOverL)
{
    // Reciprocal of StatisticsSigmaWFactor: for 3 z/L = -7 it is 8^-0.33333333, about 0.5.
    return std::pow(1.0 - threeZOverL, -StatisticsOneThird);
}

double DissipationPhi(double z, double inverseL, double a)
{
    if (inverseL >= 0.0)
        return StableDissipationPhi(z, inverseL);
    // Squared twice, since UnstableDissipationPhi expects a^4.
    const double a2 = a * a;
    return UnstableDissipationPhi(SigmaWFactor(z, inverseL),
                                  std::sqrt(std::sqrt(1.0 - DissipationUnstableFactor * z * inverseL)), a2 * a2);
}

double DissipationRate(double z, double inverseL, double a, double uStar)
{
    return uStar * uStar * uStar * DissipationPhi(z, inverseL, a) / (VonKarmanConstant * z);
}
