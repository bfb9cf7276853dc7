/*
 * Evaluates the surface-layer relations: wind and temperature from logarithmic profiles with
 * stability corrections, the same profiles solved for u* or the surface temperature, the mean wind
 * direction, and the turbulence sigmas. The functions keep no state, so callers pass in u*, L and
 * roughness that belong together; some take L, some 1/L, and one takes both. Where a status is
 * returned, Rejected means the input was outside the relation's domain and Failed that the
 * arithmetic gave a value that is not finite.
 */
#include "atmosphere/SurfaceLayerRelations.h"

#include <cmath>
#include <initializer_list>

double WindSpeedAtHeight(double z, double uStar, double inverseL, double zo)
{
    if (z <= zo)
        return 0.0;
    return LogProfileWindSpeed(std::log(z / zo), PsiMomentum(z, inverseL), PsiMomentum(zo, inverseL),
                               uStar / VonKarmanConstant);
}

double NotValidWindSpeed(double z, double zo)
{
    if (z <= zo)
        return 0.0;
    // This is a fixed neutral profile with u* = 0.5 and a roughness of 0.01 m, since ln(100 z) =
    // ln(z/0.01). The zo argument only decides where the speed is zero.
    return std::log(100.0 * z) * 0.5 / VonKarmanConstant;
}

double ProfileSpeed(double z, double uStar, double inverseL, double inverseZo, double psiMZo)
{
    // The caller supplies 1/Zo and psi at Zo so that they need not be worked again for each
    // height; both must belong to the same Zo and 1/L. Unlike WindSpeedAtHeight, there is no test
    // for heights at or below Zo.
    return LogProfileWindSpeed(std::log(z * inverseZo), PsiMomentum(z, inverseL), psiMZo, uStar / VonKarmanConstant);
}

double PresentConditionsWindSpeed(double uStar, double inverseL, double zs)
{
    // Taken from the model's current u* and 1/L rather than from its answer to a wind-speed question,
    // which is the fixed not-valid fallback whenever this runs before the step has made the model valid.
    return WindSpeedAtHeight(ScreenHeight, uStar, inverseL, zs);
}

double ConditionsWindSpeedAt10m(double uStar, double moLength, double zs)
{
    const double psi10 = PsiMomentumForMOLength(10.0, moLength);
    const double psi0 = PsiMomentumForMOLength(zs, moLength);
    return (uStar / VonKarmanConstant) * (std::log(10.0 / zs) - psi10 + psi0);
}

TSurfaceLayerValue UStarFromSpeed(double z, double windSpeed, double zo, double inverseL)
{
    // z = Zo is rejected as well as z < Zo: the logarithm would be zero and u* infinite.
    if (!(z > zo) || !(windSpeed >= MinimumWindSpeed) || !(windSpeed <= MaximumWindSpeed))
        return {0.0, SurfaceLayerStatus::Rejected};
    // Solves the logarithmic profile for u*. With both corrections zero, z = 10, zo = 0.1 and a
    // speed of 5, the divisor is ln 100 = 4.605 and u* is 1.086 k.
    const double uStar =
        windSpeed * VonKarmanConstant / (std::log(z / zo) - PsiMomentum(z, inverseL) + PsiMomentum(zo, inverseL));
    // The corrections can still cancel the logarithm and make the divisor zero, which the height
    // test cannot see.
    if (!std::isfinite(uStar))
        return {0.0, SurfaceLayerStatus::Failed};
    return {uStar, SurfaceLayerStatus::Valid};
}

bool UStarInRange(double uStar)
{
    return uStar >= MinimumUStar && uStar <= MaximumUStar;
}

bool MOLengthInRange(double moLength)
{
    // Strict, so an L exactly at the minimum is out of range, as is a NaN; an infinite L of either
    // sign is in range.
    return std::fabs(moLength) > MinimumMOLength;
}

TInverseMOLength InverseMOLengthMultiples(double moLength)
{
    TInverseMOLength result;
    if (moLength == 0.0 || std::isnan(moLength)) {
        result.Status = SurfaceLayerStatus::Rejected;
        return result;
    }
    const double inverse = 1.0 / moLength;
    // A tiny L such as 1e-310 is not zero, yet its reciprocal overflows. An infinite L passes with
    // 1/L = 0, which is neutral.
    if (!std::isfinite(inverse)) {
        result.Status = SurfaceLayerStatus::Failed;
        return result;
    }
    result.InverseL = inverse;
    result.InverseL66 = 6.6 * inverse;
    result.InverseL16 = UnstableProfileFactor * inverse;
    result.InverseLStable = -StableProfileSlope * inverse;
    return result;
}

TSurfaceLayerValue TStarFromTemperature(double temperature, double uStar, double moLength)
{
    // The definition of L solved for T*, so T* takes the sign of L for temperatures above absolute
    // zero. L = 0 is caught by the finite test below.
    const double tStar = (temperature + KelvinOffset) * (uStar * uStar) / (VonKarmanGravity * moLength);
    if (!std::isfinite(tStar))
        return {0.0, SurfaceLayerStatus::Failed};
    return {tStar, SurfaceLayerStatus::Valid};
}

TSurfaceLayerValue MeanWindDirection(std::span<const double> directions)
{
    if (directions.empty())
        return {0.0, SurfaceLayerStatus::Rejected};
    for (double d : directions)
        if (!std::isfinite(d))
            return {0.0, SurfaceLayerStatus::Rejected};

    // Averaging the raw numbers would put the mean of 350 and 10 degrees at 180. Each value is first
    // moved by whole turns next to the first one; values that need no move enter unchanged, so the
    // mean is the plain mean whenever nothing wraps.
    const double d0 = directions.front();
    double sum = 0.0;
    for (double d : directions) {
        const double offset = std::remainder(d - d0, TwoPi); // in [-pi, pi]
        // d is used as it stands when no turn was taken out, because d0 + (d - d0) can differ from
        // d in the last bit. For 350 and 10 degrees the offset is 20, the second value becomes 370
        // and the mean 360, which wraps to 0.
        double moved = (offset == d - d0) ? d : d0 + offset;
        // An offset of exactly minus half a turn is counted as plus half a turn, so opposite
        // directions are handled on one side.
        if (moved - d0 <= -Pi)
            moved += TwoPi;
        sum += moved;
    }
    double mean = std::fmod(sum / static_cast<double>(directions.size()), TwoPi);
    // fmod keeps the sign of the sum, so a negative mean needs one turn added. For a tiny negative
    // mean that addition can round to exactly 2 pi, which the next test turns into 0, keeping the
    // result in [0, 2 pi).
    if (mean < 0.0)
        mean += TwoPi;
    if (mean >= TwoPi)
        mean = 0.0;
    return {mean, SurfaceLayerStatus::Valid};
}

double GetTemperatureAt(double z, double surfaceTemperature, double zs, double tStar, double inverseZo, double inverseL)
{
    if (z <= zs)
        return surfaceTemperature;
    // inverseZo must be 1/zs; only then does the bracket vanish at zs and the profile meet the
    // surface temperature without a step.
    return surfaceTemperature +
        (tStar / VonKarmanConstant) * (std::log(z * inverseZo) - PsiHeat(z, inverseL) + PsiHeat(zs, inverseL));
}

double SurfaceTemperatureFrom(double temperature, double z, double zs, double tStar, double inverseL)
{
    // The inverse of GetTemperatureAt above zs: the same bracket is subtracted, so a change to one
    // must be made in the other.
    return temperature -
        (tStar / VonKarmanConstant) * (std::log(z / zs) - PsiHeat(z, inverseL) + PsiHeat(zs, inverseL));
}

double ConvectiveVelocityScale2(double mixingHeight, double uStar, double moLength)
{
    // Needs a negative L: a negative base with this fractional exponent would give NaN.
    return std::pow(mixingHeight * uStar * (uStar * uStar) / (-moLength * VonKarmanConstant), 0.66666667);
}

namespace {

TSigmaResult DefaultHorizontalSigma(double uStar, double moLength, double mixingHeight, double stableRatio)
{
    TSigmaResult r;
    // The stable branch needs no lower limit on u*, since the ratio is given and not divided out:
    // ratio 2 and u* = 0.3 give sigma 0.6.
    if (moLength > 0.0) {
        r.Ratio = stableRatio;
        r.Sigma = stableRatio * uStar;
        r.Sigma2 = r.Sigma * r.Sigma;
    } else if (moLength < 0.0 && uStar > MinimumStatisticsUStar) {
        r.WStar2 = ConvectiveVelocityScale2(mixingHeight, uStar, moLength);
        // Shear and convective parts add as variances. The ratio is then found by dividing by u*,
        // which is why the branch demands a minimum u*.
        r.Sigma2 = stableRatio * stableRatio * (uStar * uStar) + 0.35 * r.WStar2;
        r.Sigma = std::sqrt(r.Sigma2);
        r.Ratio = r.Sigma / uStar;
    } else {
        r.Status = SurfaceLayerStatus::Rejected;
        return r;
    }
    if (!AllFinite({r.Sigma, r.Sigma2, r.Ratio, r.WStar2}))
        r.Status = SurfaceLayerStatus::Failed;
    return r;
}

} // namespace

TSigmaResult DefaultSigmaU(double uStar, double moLength, double mixingHeight)
{
    // 2.5^2 = 6.25 exactly, the coefficient of u*^2 in the unstable form.
    return DefaultHorizontalSigma(uStar, moLength, mixingHeight, DefaultSigmaURatio);
}

TSigmaResult DefaultSigmaV(double uStar, double moLength, double mixingHeight)
{
    // 2.0^2 = 4.0 exactly.
    return DefaultHorizontalSigma(uStar, moLength, mixingHeight, DefaultSigmaVRatio);
}

TSigmaWResult DefaultSigmaW(double uStar, double moLength)
{
    TSigmaWResult r;
    r.RatioNeutral = DefaultSigmaWRatio;
    if (moLength > 0.0) {
        r.Ratio = DefaultSigmaWRatio;
        r.SigmaW = DefaultSigmaWRatio * uStar;
    } else if (moLength < 0.0 && uStar > MinimumStatisticsUStar) {
        // The stability factor enters Ratio but not RatioNeutral, so the two differ only in
        // unstable air.
        r.SigmaW = DefaultSigmaWRatio * uStar * StatisticsSigmaWFactor(SigmaWUnstableFactor * ScreenHeight / moLength);
        r.Ratio = r.SigmaW / uStar;
    } else {
        r.Status = SurfaceLayerStatus::Rejected;
        return r;
    }
    r.SigmaW2 = r.SigmaW * r.SigmaW;
    if (!AllFinite({r.SigmaW, r.SigmaW2, r.Ratio}))
        r.Status = SurfaceLayerStatus::Failed;
    return r;
}

TSigmaWResult SigmaWFromNeutralRatio(double uStar, double sigmaWRatioNeutral, double moLength)
{
    TSigmaWResult r;
    r.RatioNeutral = sigmaWRatioNeutral;
    r.SigmaW = GetSigmaWAtScreenHeight(uStar, sigmaWRatioNeutral, moLength);
    // A u* of zero or below takes a fixed ratio in place of the division; a NaN u* goes on to the
    // division and ends as Failed.
    r.Ratio = uStar <= 0.0 ? UnboundedSigmaWRatio : r.SigmaW / uStar;
    r.SigmaW2 = r.SigmaW * r.SigmaW;
    if (!AllFinite({r.SigmaW, r.SigmaW2, r.Ratio, r.RatioNeutral}))
        r.Status = SurfaceLayerStatus::Failed;
    return r;
}

double GetSigmaWAtScreenHeight(double uStar, double sigmaWRatioNeutral, double moLength)
{
    // Unlike DefaultSigmaW, L = 0 is not rejected but treated as neutral.
    if (moLength < 0.0)
        return uStar * sigmaWRatioNeutral * StatisticsSigmaWFactor(SigmaWUnstableFactor * ScreenHeight / moLength);
    return uStar * sigmaWRatioNeutral;
}

double SigmaWAtHeight(double z, double uStar, double sigmaWRatioNeutral, double moLength, double inverseL)
{
    // moLength chooses the branch and inverseL sets the factor, so both must describe the same L.
    if (moLength < 0.0)
        return uStar * sigmaWRatioNeutral * StatisticsSigmaWFactor(SigmaWUnstableFactor * z * inverseL);
    return uStar * sigmaWRatioNeutral;
}

TMomentumCovariances MomentumCovariances(double uStar, double direction)
{
    const double uStar2 = uStar * uStar;
    // The two parts always combine to a magnitude of u*^2: u* = 0.3 and a direction of pi/2 give
    // -0.09 and nearly 0.
    return {-uStar2 * std::sin(direction), -uStar2 * std::cos(direction)};
}

bool SchwartzInequalityHolds(double sigmaURatio, double sigmaWRatio, double sigmaWRatioNeutral)
{
    // The covariance of magnitude u*^2 cannot exceed sigma_u sigma_w, so the product of the ratios
    // to u* must reach 1: 2.5 and 0.3 give 0.75 and fail.
    return sigmaURatio * sigmaWRatio >= 1.0 && sigmaURatio * sigmaWRatioNeutral >= 1.0;
}

double SigmaURatioForL(double moLength, double mixingHeight)
{
    if (moLength < 0.0)
        return std::sqrt(0.35 * std::pow(mixingHeight / (-moLength * VonKarmanConstant), 0.66666667) + 6.25);
    return DefaultSigmaURatio;
}

double SigmaVRatioForL(double moLength, double mixingHeight)
{
    if (moLength < 0.0)
        return std::sqrt(0.35 * std::pow(mixingHeight / (-moLength * VonKarmanConstant), 0.66666667) + 4.0);
    return DefaultSigmaVRatio;
}
