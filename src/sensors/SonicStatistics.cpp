/*
 * Turns the moments of one averaging period into surface-layer parameters, and builds such moments
 * for a modelled layer. ComputeParameters rotates the stored means and products into the wind,
 * centres them, then derives u*, L and Zo in that order, as each needs the one before.
 * EstimateStatistics starts from a model sample, tilts its moments, derives the same parameters
 * and writes the moments back. Both work in place on one TSonicStatistics, so a run that fails
 * leaves it partly updated and Valid has to be read first.
 */
#include "sensors/SonicStatistics.h"

#include "atmosphere/SurfaceLayerSimilarity.h"

#include <cmath>
#include <numbers>

namespace SonicStatistics {

namespace {

constexpr double Degrees = 180.0 / std::numbers::pi;

// Minus the stability function at the measurement height (step 13 uses the full-precision pi/2).
double StabilityTerm(double z, double L)
{
    // L must not be 0 here; both callers stop at a zero length before they ask. The 100000 used
    // for zero heat flux takes this branch and gives a term close to 0.
    if (L > 0.0)
        return StableProfileSlope * z / L;
    return -UnstablePsiMomentum(UnstableProfileFactor * z / L, HalfPi);
}

// The candidate between 0.7 and 1.3 times the first estimate, in steps of `fraction` of it, that best
// satisfies ln(z/c) + psi(c) = target; the earliest wins a tie.
double ScanRoughness(double zo0, double fraction, double z, double target, double inverseL)
{
    double best = zo0;
    double bestError = 1e20;
    const double step = fraction * zo0;
    // The range spans 0.6 of the estimate, so a fraction of 1e-5 tries about 60,000 candidates and
    // 1e-4 about 6,000. An estimate of 0 or infinity never enters the loop and is returned
    // unchanged, for the callers' limits to catch.
    for (double c = 0.7 * zo0; c < 1.3 * zo0; c += step) {
        const double r = target - (std::log(z / c) + StabilityFunctionM(c, inverseL));
        if (r * r < bestError) {
            best = c;
            bestError = r * r;
        }
    }
    return best;
}

double WrapDirection(double degrees)
{
    while (degrees < 0.0)
        degrees += 360.0;
    while (degrees > 359.99999999)
        degrees -= 360.0;
    // The loop above can leave a tiny negative remainder: 359.999999995 becomes -0.000000005,
    // which is snapped to 0 here.
    return std::fabs(degrees) < 1e-7 ? 0.0 : degrees;
}

} // namespace

double StabilityFunctionM(double h, double inverseL)
{
    return PsiMomentum(h, inverseL, StoredHalfPi);
}

double NeutralSigmaWRatio(double sigmaWRatio, double z, double L)
{
    if (L >= 0.0)
        return sigmaWRatio;
    return sigmaWRatio * NeutralSigmaWCorrection(SigmaWUnstableFactor * z / L);
}

TSonicStatus ComputeParameters(TSonicStatistics& s, bool pitchRotation)
{
    // Cleared first, so that every early return below leaves the result marked invalid.
    s.Valid = false;
    const double mu = s.MeanU, mv = s.MeanV, mw = s.MeanW, mt = s.MeanT;
    // 1. Direction the mean wind comes from.
    const bool calm = mu == 0.0 && mv == 0.0;
    // Turns the mathematical angle the wind blows towards into the compass direction it comes
    // from. For U = 0 and V = -1 the angle is -90, 270 + 90 = 360, and that wraps to 0, north. In
    // calm air only the offset remains.
    s.WindDirection = WrapDirection((calm ? 0.0 : 270.0 - Degrees * std::atan2(mv, mu)) + s.DirectionOffset);

    // 2. Raw second moments of (u, v, w) and the raw wind-temperature moments.
    const auto raw = [&](double stored, double a, double b) { return s.InputRawProducts ? stored : a * b + stored; };
    // The rotations below hold for raw products, so centred input first gets the product of its
    // means added back: <uw> = u'w' + <u><w>.
    double m11 = raw(s.UU, mu, mu), m22 = raw(s.VV, mv, mv), m33 = raw(s.WW, mw, mw);
    double m12 = raw(s.UV, mu, mv), m13 = raw(s.UW, mu, mw), m23 = raw(s.VW, mv, mw);
    double v1 = raw(s.UT, mu, mt), v2 = raw(s.VT, mv, mt), v3 = raw(s.WT, mw, mt);

    // 3. Horizontal rotation into the mean wind.
    const double a = calm ? 0.0 : std::atan2(mv, mu);
    const double ca = std::cos(a), sa = std::sin(a);
    const double U = mu * ca + mv * sa;
    const double V = -mu * sa + mv * ca;
    const double W = mw;
    {
        // The new moments go into temporaries because each formula still needs the unrotated
        // values. The turn is about the vertical axis, so m33 and v3 stay as they are.
        const double n11 = ca * ca * m11 + sa * sa * m22 + 2.0 * sa * ca * m12;
        const double n22 = sa * sa * m11 + ca * ca * m22 - 2.0 * sa * ca * m12;
        const double n12 = (m22 - m11) * sa * ca + (ca * ca - sa * sa) * m12;
        const double n13 = ca * m13 + sa * m23;
        const double n23 = -sa * m13 + ca * m23;
        const double w1 = ca * v1 + sa * v2;
        const double w2 = -sa * v1 + ca * v2;
        m11 = n11, m22 = n22, m12 = n12, m13 = n13, m23 = n23, v1 = w1, v2 = w2;
    }

    // 4. Pitch rotation in the along-wind/vertical plane.
    const double b = pitchRotation && !(U == 0.0 && W == 0.0) ? std::atan2(W, U) : 0.0;
    s.ZenithAngle = Degrees * b;
    const double cb = std::cos(b), sb = std::sin(b);
    const double U2 = U * cb + W * sb;
    const double W2 = -U * sb + W * cb;
    {
        const double n11 = cb * cb * m11 + sb * sb * m33 + 2.0 * sb * cb * m13;
        const double n33 = sb * sb * m11 + cb * cb * m33 - 2.0 * sb * cb * m13;
        const double n13 = (cb * cb - sb * sb) * m13 + (m33 - m11) * sb * cb;
        const double n12 = cb * m12 + sb * m23;
        const double n23 = -sb * m12 + cb * m23;
        const double w1 = cb * v1 + sb * v3;
        const double w3 = -sb * v1 + cb * v3;
        m11 = n11, m33 = n33, m13 = n13, m12 = n12, m23 = n23, v1 = w1, v3 = w3;
    }

    // 5. Variances and fluxes in the rotated frame.
    const double varU = m11 - U2 * U2, varV = m22 - V * V, varW = m33 - W2 * W2;
    const double uw = m13 - U2 * W2, vw = m23 - V * W2, wT = v3 - W2 * mt;
    s.WindSpeed = std::sqrt(U2 * U2 + V * V);
    s.MomentumFlux = std::sqrt(uw * uw + vw * vw);
    // u* is the root of the flux magnitude, so both stress components count: a flux of 0.0063727
    // gives 0.079829 m/s. The limit below protects the later divisions by u*.
    s.UStar = std::sqrt(s.MomentumFlux);
    if (s.UStar < 1e-5)
        return TSonicStatus::NoMomentumFlux;
    // Set before the variance checks, so it is available even when a later step fails; HeatFlux
    // changes only on a complete run.
    s.HeatFluxEstimate = 1000.0 * wT;
    if (varU < 0.0)
        return TSonicStatus::NegativeVariance;
    s.SigmaU = std::sqrt(varU);
    if (varV < 0.0)
        return TSonicStatus::NegativeVariance;
    s.SigmaV = std::sqrt(varV);
    if (varW < 0.0)
        return TSonicStatus::NegativeVariance;
    s.SigmaW = std::sqrt(varW);

    // 6. Monin-Obukhov length and temperature scale.
    const double kelvin = mt + Kelvin;
    // An upward heat flux (wT above 0) makes L negative, the unstable case. Zero flux would divide
    // by zero, so a very long L stands for neutral air.
    s.L = wT == 0.0 ? 100000.0 : -kelvin * s.UStar * s.UStar * s.UStar / (VonKarmanGravity * wT);
    if (s.L == 0.0)
        return TSonicStatus::ZeroMOLength;
    s.InverseL = 1.0 / s.L;
    s.TStar = s.UStar > 0.0 ? kelvin * s.UStar * s.UStar / (VonKarmanGravity * s.L) : 0.0;

    // 7. Roughness length from the log-linear profile at z, refined by a scan of 60,000 candidates.
    const double phi = StabilityTerm(s.Z, s.L);
    const double ratio = s.WindSpeed / s.UStar;
    if (ratio > 10000.0)
        return TSonicStatus::SpeedRatioTooLarge;
    // Solves the log profile for z/Zo. With z = 1.5 m, speed 1 m/s and u* = 0.079829 the exponent
    // is about 5.01 and e about 150, so the first estimate of Zo is 0.01 m. In near-neutral air
    // the exponential overflows once the ratio passes about 1774.
    const double e = std::exp(VonKarmanConstant * ratio - phi);
    if (std::isinf(e)) {
        s.Zo = 1e-7;
        return TSonicStatus::ProfileOverflow;
    }
    if (e <= 1e-40)
        return TSonicStatus::ProfileUnderflow;
    const double zo0 = s.Z / e;
    // The first estimate leaves out the stability function at Zo itself. The scan includes it, and
    // its target already holds the term at z.
    s.Zo = ScanRoughness(zo0, 1e-5, s.Z, VonKarmanConstant * ratio - phi, s.InverseL);
    if (s.Zo > 1.0) {
        // The replacement lies just inside the accepted range, but Valid stays false.
        s.Zo = 0.99999;
        return TSonicStatus::RoughnessTooLarge;
    }
    if (s.Zo < 1e-7) {
        s.Zo = 1e-7;
        return TSonicStatus::RoughnessTooSmall;
    }

    // 8. Normalised sigmas and the heat flux.
    const bool hasUStar = s.UStar > 0.0;
    // The ratios change only when every check has passed; after a failure they still belong to an
    // earlier run.
    s.SigmaURatio = hasUStar ? s.SigmaU / s.UStar : 0.0;
    s.SigmaVRatio = hasUStar ? s.SigmaV / s.UStar : 0.0;
    s.SigmaWRatio = hasUStar ? s.SigmaW / s.UStar : 0.0;
    s.HeatFlux = 1000.0 * wT;
    s.Valid = true;
    return TSonicStatus::Complete;
}

TSonicStatus EstimateStatistics(TSonicStatistics& s, const TSonicModelSample& model, bool fromModel,
                                bool storeGeographic, bool measuredMode)
{
    s.Valid = false;
    // 1. Wind-following moments of the modelled layer.
    if (fromModel) {
        s.WindSpeed = model.WindSpeed;
        s.UStar = model.UStar;
        s.TStar = model.TStar;
        s.MeanT = model.Temperature;
        double direction = Degrees * model.Direction + s.DirectionOffset;
        while (direction < 0.0)
            direction += 360.0;
        while (direction > 360.0)
            direction -= 360.0;
        s.WindDirection = direction;
        // In wind-following axes the whole speed lies along U and the mean of V is 0.
        s.MeanU = model.WindSpeed;
        s.MeanV = 0.0;
        s.MeanW = model.MeanW;
        // Raw product from mean and variance: a speed of 5 m/s with a variance of 1 gives 26.
        s.UU = s.MeanU * s.MeanU + model.VarianceU;
        s.VV = s.MeanV * s.MeanV + model.VarianceV;
        s.WW = s.MeanW * s.MeanW + model.VarianceW;
        s.UV = s.MeanU * s.MeanV;
        s.UW = s.MeanU * s.MeanW + model.CovarianceUW;
        s.VW = s.MeanV * s.MeanW + model.CovarianceVW;
        s.TT = s.MeanT * s.MeanT;
        // The model sample has no horizontal heat flux and no temperature variance, so UT, VT and
        // TT are plain products of means.
        s.UT = s.MeanU * s.MeanT;
        s.VT = s.MeanV * s.MeanT;
        // The vertical heat flux is -u* T*, so a negative T* (unstable air) adds an upward flux.
        s.WT = s.MeanW * s.MeanT - model.UStar * model.TStar;
    }

    // 2. Tilt of the instrument by the zenith angle in the along-wind/vertical plane.
    const double b = fromModel ? std::fabs(s.ZenithAngle) / Degrees : 0.0;
    const double sn = std::sin(b), c = std::cos(b);
    // The inverse of the pitch rotation in ComputeParameters: at 30 degrees a level wind of 5 m/s
    // reads as U = 4.33 and W = 2.5.
    const double U = s.MeanU * c - s.MeanW * sn, V = s.MeanV, W = s.MeanU * sn + s.MeanW * c;
    const double uu = s.UU * c * c - 2.0 * s.UW * sn * c + s.WW * sn * sn;
    const double ww = s.UU * sn * sn + 2.0 * s.UW * sn * c + s.WW * c * c;
    const double vv = s.VV;
    const double uv = s.UV * c - s.VW * sn;
    const double vw = s.UV * sn + s.VW * c;
    const double uw = (s.UU - s.WW) * sn * c + (c * c - sn * sn) * s.UW;
    const double uT = s.UT * c - s.WT * sn, vT = s.VT, wT = s.UT * sn + s.WT * c;

    // 3. Parameters of the tilted moments.
    TSonicStatus status = TSonicStatus::Complete;
    const double varU = uu - U * U, varV = vv - V * V, varW = ww - W * W;
    const double covWT = wT - W * s.MeanT;
    const double covUW = uw - U * W, covVW = vw - V * W;
    s.MomentumFlux = std::sqrt(covUW * covUW + covVW * covVW);
    const double uStar = std::sqrt(s.MomentumFlux);
    if (varU < 0.0 || varV < 0.0 || varW < 0.0) {
        // Stored moments that are not consistent: no sigma, no parameters, not valid.
        status = TSonicStatus::NegativeVariance;
    } else {
        s.SigmaU = std::sqrt(varU);
        s.SigmaV = std::sqrt(varV);
        s.SigmaW = std::sqrt(varW);
        s.HeatFluxEstimate = 1000.0 * covWT;
        s.UStar = uStar;
        if (s.UStar < 1e-5)
            return TSonicStatus::NoMomentumFlux;
        const double kelvin = s.MeanT + Kelvin;
        s.L = covWT == 0.0 ? 100000.0 : -kelvin * s.UStar * s.UStar * s.UStar / (VonKarmanGravity * covWT);
        if (std::fabs(s.L) <= 1e-10) {
            status = TSonicStatus::ZeroMOLength;
        } else {
            s.InverseL = 1.0 / s.L;
            s.TStar = s.UStar > 0.0 ? kelvin * s.UStar * s.UStar / (VonKarmanGravity * s.L) : 0.0;
            const double phi = StabilityTerm(s.Z, s.L);
            // WindSpeed is not derived from the moments here: it is the model's, or the value
            // already stored when fromModel is clear.
            const double ratio = s.WindSpeed / s.UStar;
            if (ratio >= 10000.0) {
                status = TSonicStatus::SpeedRatioTooLarge;
            } else {
                const double e = std::exp(VonKarmanConstant * ratio - phi);
                if (std::isinf(e)) {
                    s.Zo = 1e-7;
                    status = TSonicStatus::ProfileOverflow;
                } else {
                    // Ten times coarser than in ComputeParameters. For a positive z, an
                    // exponential of 0 makes the estimate infinite, and the upper limit below
                    // catches it.
                    s.Zo = ScanRoughness(s.Z / e, 1e-4, s.Z, VonKarmanConstant * ratio - phi, s.InverseL);
                    if (s.Zo >= 1.0) {
                        s.Zo = 0.99999;
                        status = TSonicStatus::RoughnessTooLarge;
                    } else if (s.Zo <= 1e-7) {
                        s.Zo = 1e-7;
                        status = TSonicStatus::RoughnessTooSmall;
                    } else {
                        const bool hasUStar = s.UStar > 0.0;
                        s.SigmaURatio = hasUStar ? s.SigmaU / s.UStar : 0.0;
                        s.SigmaVRatio = hasUStar ? s.SigmaV / s.UStar : 0.0;
                        s.SigmaWRatio = hasUStar ? s.SigmaW / s.UStar : 0.0;
                        s.HeatFlux = 1000.0 * covWT;
                        s.Valid = true;
                    }
                }
            }
        }
    }

    // 4. Storing: geographic (rotated by the model direction) or as the tilted wind-following moments.
    if (storeGeographic || measuredMode) {
        // The constant is 270 degrees in radians; the model direction is used even when fromModel
        // is clear. For a north wind (0) the sine is -1 and the cosine 0, so U ends up in MeanV as
        // -U, a wind blowing south.
        const double g = 4.71238898038469 - model.Direction;
        const double sg = std::sin(g), cg = std::cos(g);
        s.MeanU = U * cg - V * sg;
        s.MeanV = U * sg + V * cg;
        s.MeanW = W;
        s.UU = uu * cg * cg - 2.0 * uv * sg * cg + vv * sg * sg;
        s.VV = uu * sg * sg + 2.0 * uv * sg * cg + vv * cg * cg;
        s.UV = (cg * cg - sg * sg) * uv + (uu - vv) * sg * cg;
        // Turning about the vertical leaves WW, WT and MeanW as the tilt left them.
        s.WW = ww;
        s.UW = uw * cg - vw * sg;
        s.VW = uw * sg + vw * cg;
        s.UT = uT * cg - vT * sg;
        s.VT = uT * sg + vT * cg;
        s.WT = wT;
    } else {
        s.MeanU = U, s.MeanV = V, s.MeanW = W;
        s.UU = uu, s.VV = vv, s.WW = ww, s.UV = uv, s.UW = uw, s.VW = vw;
        s.UT = uT, s.VT = vT, s.WT = wT;
    }
    return status;
}

} // namespace SonicStatistics
