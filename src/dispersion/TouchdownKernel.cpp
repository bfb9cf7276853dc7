/*
 * Follows particles backward in time from the release height through the surface layer and appends
 * a record for each ground contact within the tracking distance. BuildTrajectoryConstants comes
 * first: it checks the input and works out every factor the steps use. TrackBlock then chooses the
 * source of random deviates and the stable or unstable code, RunBlock goes through the particles
 * and polls the stop function, and Track does the stepping. Velocities are in units of u*, which
 * is why the shear stress appears as 1.
 */
#include "dispersion/TouchdownKernel.h"

#include "dispersion/ForwardKernel.h"
#include "dispersion/KernelCarriedRoots.h"
#include "dispersion/KernelCarriedWind.h"

#include <cmath>

namespace {

// The forward kernel runs in the same surface layer, with the same profile tables.
using Forward::InverseProfileStep;
using Forward::ProfileStep;
using Forward::ProfileTop;

// The finite test also turns away a NaN, so callers need no separate check for one.
bool PositiveFinite(double x)
{
    return std::isfinite(x) && x > 0.0;
}

// Holds a reference, so the generator runs on from one particle to the next. The three draws are
// separate statements because their order decides which velocity component gets which deviate.
template <class Gaussians> struct TJustInTime
{
    Gaussians& Random;
    void Start(double& a, double& b, double& c) { Step(a, b, c); }
    void Step(double& a, double& b, double& c)
    {
        a = Random.Next();
        b = Random.Next();
        c = Random.Next();
    }
};

// Owns its reader of the table. Start and Step stay distinct here because the reader has a call of
// its own for each, unlike the generated deviates.
struct TFromTable
{
    TTableDeviates Deviates;
    void Start(double& a, double& b, double& c) { Deviates.Start(a, b, c); }
    void Step(double& a, double& b, double& c) { Deviates.Step(a, b, c); }
};

// The height enters as z - Zo, so the wind is zero at z = Zo without a separate term for psi at
// Zo.
inline double StableWind(const TTrajectoryConstants& k, double z)
{
    return (std::log(z * k.InverseZo) + StableProfileSlope * k.InverseL * (z - k.Zo)) * InverseVonKarmanConstant;
}

// Returns the number of steps taken. Stability and the use of tables are template parameters so
// that the inner loop does not test them at run time. The constants must come from a valid setup
// and the release height must lie above Zo.
template <bool Stable, bool Profiles, class Source>
int64_t Track(const TTrajectoryConstants& k, int32_t particle, Source& random, const TBlockTables& tables,
              std::vector<TTouchdown>& out)
{
    double g1, g2, g3;
    random.Start(g1, g2, g3);
    const double sigmaWc = Stable ? k.SigmaWn : k.SigmaWn * SigmaWFactor(k.Zc, k.InverseL);
    double up = g1 * k.SigmaU; // u'
    double v = g2 * k.SigmaV;
    // Correlates w with u' so that their mean product is rho sigma_u sigma_w = -1. With sigma_u =
    // 2.5 and sigma_w = 1.25, rho is -0.32, and u' = 2.5 gives w a mean of -0.4.
    // CheckTrajectoryInput keeps |rho| below 1, which the square root below needs.
    const double rho = -1.0 / (k.SigmaU * sigmaWc);
    double w = rho * (sigmaWc / k.SigmaU) * up + g3 * sigmaWc * std::sqrt(1.0 - rho * rho);
    double u = k.Uc + up;
    double x = 0.0, y = 0.0, z = k.Zc;
    const double inverseSigmaV2 = 1.0 / k.SigmaV2;
    double cubeRootEstimate = 0.0; // (1 - 3z/L)^(-1/3) of the last step, none yet
    TCarriedUnstableWind carriedWind;
    int64_t steps = 0;

    // The loop runs on past the tracking distance to EndDistance, so a particle that strays into
    // the margin can come back and still be recorded. The absolute value ends it on either side of
    // the release point.
    while (std::fabs(x) < k.EndDistance) {
        // The surface layer at the height where the step starts.
        double wind, delta, shearDelta, noise, drift, inverseD, sigmaW2, halfGradientDelta;
        if constexpr (Stable) {
            const double inverseDenominator = 1.0 / StableDissipationPhi(z, k.InverseL);
            delta = k.StableDeltaFactor * z * inverseDenominator;
            if (Profiles && z - k.Zo < ProfileTop) {
                // z is never below Zo here, so the index cannot be negative. Position 2.25 reads
                // entries 2 and 3 and takes a quarter of the way between them; the tables must
                // therefore hold one entry beyond the last cell below ProfileTop.
                const double position = (z - k.Zo) * InverseProfileStep;
                const auto i = static_cast<std::size_t>(position);
                const double f = position - static_cast<double>(i);
                wind = tables.Wind[i] + f * (tables.Wind[i + 1] - tables.Wind[i]);
                shearDelta = (tables.Shear[i] + f * (tables.Shear[i + 1] - tables.Shear[i])) * delta;
            } else {
                wind = StableWind(k, z);
                // The height in Delta cancels the 1/z of the shear, leaving a ratio near one: at
                // z/L = 0.2 it is 1.96/2 = 0.98.
                shearDelta = k.StableShearFactor * (1.0 + StableProfileSlope * z * k.InverseL) * inverseDenominator;
            }
            // In stable air sigma_w does not change with height, so these factors are fixed for
            // the whole trajectory and the gradient term vanishes.
            noise = k.StableNoise;
            drift = k.StableDriftFactor;
            inverseD = k.StableInverseD;
            sigmaW2 = k.A2;
            halfGradientDelta = 0.0;
        } else {
            // Each power of the height once: F = (1 - 3z/L)^(1/3) and F^2, (1 - 6z/L)^(1/4); with F^3 = 1 - 3z/L
            // Delta = ratio 2 a^2 F^2/(C0 phi_eps/(k z)) = factor z (1 - 3z/L) (1 - 6z/L)^(1/4)/(1 + a^4 F^4)
            // and (d sigma_w^2/dz)/2 Delta = -(a^2/L) Delta/F = -(a^2/L) factor z F^2 (1 - 6z/L)^(1/4)/(1 + a^4 F^4).
            // Each step waits on the chain from z through F and the division to the next z: the roots and
            // the divisions go two at a time, and (1 - 6z/L)^(1/4), which takes two square roots, joins
            // after the division.
            const double a3 = 1.0 - z * k.ThreeInverseL;
            // Must come before f2 and the divisions: the call also leaves F^-1 in
            // cubeRootEstimate, which they read. For a3 = 8, F is 2, F^-1 is 0.5 and f2 is 8 x 0.5
            // = 4.
            const double f = KernelCubeRootPaired(a3, cubeRootEstimate);
            const double f2 = a3 * cubeRootEstimate; // (1 - 3z/L) F^-1
            sigmaW2 = k.A2 * f2;
            // (1 - 6z/L)^(1/4) and X = (1 - 16z/L)^(1/4) of U(z) and dU/dz.
            const TKernelPair roots = KernelSqrtPair(
                KernelSqrtPair(TKernelPair{1.0 - z * k.SixInverseL, 1.0 - UnstableProfileFactor * z * k.InverseL}));
            const double q = roots[0];
            // factor z/(1 + a^4 F^4) with a^4 F^4 = a^4 (1 - 3z/L) F, and 1/D with D = sigma_u^2 a^2 F^2 - 1.
            const TKernelPair quotients = TKernelPair{k.UnstableDeltaFactor * z, 1.0} /
                TKernelPair{1.0 + k.A4 * a3 * f, k.SigmaU2A2 * a3 * cubeRootEstimate - 1.0};
            // D stays positive because the input check demands sigma_u sigma_w > 1 at Zo, where
            // sigma_w is smallest.
            inverseD = quotients[1];
            delta = quotients[0] * (a3 * q);
            halfGradientDelta = quotients[0] * (k.UnstableGradientFactor * f2 * q);
            if (Profiles && z - k.Zo < ProfileTop) {
                const double position = (z - k.Zo) * InverseProfileStep;
                const auto i = static_cast<std::size_t>(position);
                const double t = position - static_cast<double>(i);
                wind = tables.Wind[i] + t * (tables.Wind[i + 1] - tables.Wind[i]);
                shearDelta = (tables.Shear[i] + t * (tables.Shear[i + 1] - tables.Shear[i])) * delta;
            } else {
                // Above the tables, or without them, wind and shear come from one call, which is
                // given the root X already found.
                double shear;
                carriedWind.At(z, roots[1], k.MinusSixteenInverseL, k.InverseZo, k.PsiZo, wind, shear);
                shearDelta = shear * delta;
            }
            noise = k.StableNoise * f; // sqrt(2 ratio) sigma_w
            drift = k.TimeScaleRatio * sigmaW2;
        }

        random.Step(g1, g2, g3);
        // Kept because x moves before the ground test, which decides by where the step began.
        const double xStart = x;
        // The drift terms take u', v and w as they were at the start of the step.
        const double c = up + k.SigmaU2 * w;
        u += g1 * noise - drift * (sigmaW2 * up + w) * inverseD - shearDelta * w;
        // Positions are reduced by velocity times Delta because time runs backward, and they use
        // the velocity just updated. The update of w follows that of u, which still needs the old
        // w.
        x -= u * delta;
        v += g2 * noise - drift * v * inverseSigmaV2;
        y -= v * delta;
        if constexpr (Stable)
            w += g3 * noise - drift * c * inverseD - (1.0 + c * w * inverseD) * halfGradientDelta;
        else // the same terms, with (1 + c w/D) (d sigma_w^2/dz)/2 Delta multiplied out: fewer steps after 1/D
            w = ((w + g3 * noise) - halfGradientDelta - drift * c * inverseD) - c * w * inverseD * halfGradientDelta;
        z -= w * delta;
        up = u - wind;
        ++steps;

        // One test of the sum catches a NaN or infinity in any of the five before a contact could
        // be recorded from it. The trajectory ends there, but its earlier records stay and the
        // step is counted.
        if (!std::isfinite(x + y + z + u + w))
            break;
        if (z < k.Zo) {
            // The record is made before the reflection, so it holds the w that carried the
            // particle to the ground, scaled by the wind at Zc. Signs are turned: a contact at x =
            // -12 is stored as 12.
            if (std::fabs(xStart) < k.TrackingDistance)
                out.emplace_back(particle, static_cast<float>(-x), static_cast<float>(-y),
                                 static_cast<float>(w * k.InverseUc));
            // Mirrors the height about Zo: with Zo = 0.01, z = 0.004 becomes 0.016. Both w and u'
            // change sign, which keeps the sign of their product and so their correlation. u is
            // then rebuilt from the wind at the new height, since the next step starts from their
            // sum.
            z = 2.0 * k.Zo - z;
            w = -w;
            up = -up;
            if constexpr (Stable)
                u = KernelWindSpeed(k, z) + up;
            else
                u = UnstableWindSpeedOfX(z, std::sqrt(std::sqrt(1.0 - UnstableProfileFactor * z * k.InverseL)),
                                         k.InverseZo, k.PsiZo) +
                    up;
        }
    }
    return steps;
}

// All particles of the block draw from the same source, so each one's path depends on those before
// it in the block. The completed pointer must not be null here; TrackBlock passes its own flag.
template <bool Stable, bool Profiles, class Source>
int64_t RunBlock(const TTrajectoryConstants& k, int32_t first, int32_t count, Source& random,
                 const TBlockTables& tables, std::vector<TTouchdown>& out, const std::function<bool()>& stop,
                 bool* completed)
{
    int64_t steps = 0;
    for (int32_t n = first; n < first + count; ++n) {
        // Polled only between trajectories, so after a stop the output holds whole trajectories.
        // An empty function means the block cannot be stopped.
        if (stop && stop()) {
            *completed = false;
            return steps;
        }
        steps += Track<Stable, Profiles>(k, n, random, tables, out);
    }
    *completed = true;
    return steps;
}

} // namespace

const char* TrajectoryInputStatusText(TTrajectoryInputStatus status)
{
    switch (status) {
    case TTrajectoryInputStatus::Valid: return "";
    case TTrajectoryInputStatus::NonPositiveRatio:
        return "a turbulence ratio or the time scale ratio of the catalog is not a positive number.";
    case TTrajectoryInputStatus::NoCorrelation:
        return "the turbulence statistics of the catalog do not allow the shear stress (sigma_u sigma_w must exceed u*^2).";
    case TTrajectoryInputStatus::BadGeometry:
        return "the release height, roughness length or tracking distance of the catalog is not valid.";
    case TTrajectoryInputStatus::BadMOLength: return "the Obukhov length of the catalog is not valid.";
    case TTrajectoryInputStatus::BadParticleCount: return "the particle number of the catalog is not valid.";
    }
    // Reached only by a value that no case above handles.
    return "";
}

// Reports the first failure found. The order matters: the last test divides by the Obukhov length,
// so zero and non-finite lengths must be gone by then. The particle number is not part of this
// input and is not checked here.
TTrajectoryInputStatus CheckTrajectoryInput(const TTrajectoryInput& input)
{
    const double zc = input.Zc, zo = input.Zo, moLength = input.MOLength;
    if (!PositiveFinite(input.SigmaU) || !PositiveFinite(input.SigmaV) || !PositiveFinite(input.SigmaWn) ||
        !PositiveFinite(input.SecondRatio) || !PositiveFinite(input.TimeScaleRatio))
        return TTrajectoryInputStatus::NonPositiveRatio;
    if (!PositiveFinite(zo) || !PositiveFinite(zc) || !(zc > zo) || !std::isfinite(input.TrackingDistance) ||
        input.TrackingDistance < 0.0)
        return TTrajectoryInputStatus::BadGeometry;
    // The reciprocal is tested too, because a length as tiny as 1e-310 is finite while 1/L
    // overflows. An infinite length is refused, so neutral air has to be given as a very large
    // finite one.
    if (!std::isfinite(moLength) || moLength == 0.0 || !std::isfinite(1.0 / moLength))
        return TTrajectoryInputStatus::BadMOLength;
    // sigma_w is smallest at the ground (it is constant in stable air and grows with height in unstable).
    const double lowestSigmaW =
        moLength > 0.0 ? input.SigmaWn : input.SigmaWn * std::cbrt(1.0 - SigmaWUnstableFactor * zo / moLength);
    // Ratios of 2.5 and 1.25 give 3.125 and pass; 1.1 and 0.9 give 0.99 in stable air and are
    // refused. Track relies on this for its square root and for 1/D.
    if (!(input.SigmaU * lowestSigmaW > 1.0))
        return TTrajectoryInputStatus::NoCorrelation;
    return TTrajectoryInputStatus::Valid;
}

// On refused input the constants are not worked out, so the caller must test IsValid before using
// them.
TTrajectorySetup BuildTrajectoryConstants(const TTrajectoryInput& input)
{
    TTrajectorySetup setup;
    setup.Status = CheckTrajectoryInput(input);
    if (!setup.IsValid())
        return setup;
    const double zc = input.Zc, zo = input.Zo, moLength = input.MOLength, timeScaleRatio = input.TimeScaleRatio;
    const double sigmaWn = input.SigmaWn;
    TTrajectoryConstants& k = setup.Constants;
    k.Zc = zc;
    k.Zo = zo;
    k.MOLength = moLength;
    k.TimeScaleRatio = timeScaleRatio;
    k.TrackingDistance = input.TrackingDistance;
    k.SigmaU = input.SigmaU;
    k.SigmaV = input.SigmaV;
    k.SigmaWn = sigmaWn;
    k.SecondRatio = input.SecondRatio;
    k.Stable = moLength > 0.0;
    // With Zo = 0.01 and a tracking distance of 100 the trajectories end at 101.
    k.EndDistance = zo * 100.0 + input.TrackingDistance;
    k.InverseL = 1.0 / moLength;
    k.InverseZo = 1.0 / zo;
    k.A2 = sigmaWn * sigmaWn;
    k.A4 = k.A2 * k.A2;
    k.C0 = 2.0 * VonKarmanConstant * (1.0 + k.A4) / (input.SecondRatio * sigmaWn);
    // The order counts from here: SimilarityFunction reads InverseL, KernelWindSpeed also needs
    // InverseZo and PsiZo, and InverseUc needs Uc.
    k.PsiZo = SimilarityFunction(k, zo);
    k.Uc = KernelWindSpeed(k, zc);
    k.InverseUc = 1.0 / k.Uc;
    k.SigmaU2 = input.SigmaU * input.SigmaU;
    k.SigmaV2 = input.SigmaV * input.SigmaV;
    k.SqrtTwoRatio = std::sqrt(2.0 * timeScaleRatio);
    k.StableNoise = sigmaWn * k.SqrtTwoRatio;
    k.StableDriftFactor = timeScaleRatio * k.A2;
    k.StableInverseD = 1.0 / (k.SigmaU2 * k.A2 - 1.0);
    // Delta = ratio 2 a^2/(C0 eps) with eps = (1 + 5 z/L)/(k z).
    k.StableDeltaFactor = timeScaleRatio * 2.0 * k.A2 * VonKarmanConstant / k.C0;
    // (dU/dz) Delta = (1/z + 4.8/L)/k Delta = factor (1 + 4.8 z/L)/(1 + 5 z/L).
    k.StableShearFactor = k.StableDeltaFactor * InverseVonKarmanConstant;
    // Unstable air: Delta = factor z (1 - 3z/L) (1 - 6z/L)^(1/4)/(1 + a^4 F^4).
    k.UnstableDeltaFactor = timeScaleRatio * 2.0 * k.A2 * VonKarmanConstant * (1.0 + k.A4) / k.C0;
    // Positive in unstable air, where L is negative. The unstable factors are filled in for stable
    // air as well, but the stable steps read none of them.
    k.UnstableGradientFactor = -k.InverseL * k.A2;
    k.ThreeInverseL = SigmaWUnstableFactor * k.InverseL;
    k.SixInverseL = DissipationUnstableFactor * k.InverseL;
    k.SigmaU2A2 = k.SigmaU2 * k.A2;
    k.MinusSixteenInverseL = -UnstableProfileFactor * k.InverseL;
    return setup;
}

double SimilarityFunction(const TTrajectoryConstants& k, double z)
{
    return PsiMomentum(z, k.InverseL, StoredHalfPi);
}

double KernelWindSpeed(const TTrajectoryConstants& k, double z)
{
    return LogProfileWindSpeed(std::log(z * k.InverseZo), SimilarityFunction(k, z), k.PsiZo, InverseVonKarmanConstant);
}

double KernelWindShear(const TTrajectoryConstants& k, double z)
{
    return WindShearByPower(z, k.InverseL);
}

// Entry i belongs to the height Zo + i ProfileStep. The shorter span sets how many entries are
// filled, and anything beyond that is left as it was.
void FillProfileTables(const TTrajectoryConstants& k, std::span<double> wind, std::span<double> shear)
{
    if (wind.empty() || shear.empty())
        return;
    wind[0] = 0.0;
    shear[0] = 0.0;
    for (std::size_t i = 1; i < wind.size() && i < shear.size(); ++i) {
        const double z = k.Zo + ProfileStep * static_cast<double>(i);
        wind[i] = KernelWindSpeed(k, z);
        shear[i] = KernelWindShear(k, z);
    }
}

// One source of deviates, made from the seed, serves the whole block. The completed pointer may be
// null, as the result is first kept in a local flag.
int64_t TrackBlock(const TTrajectoryConstants& k, int32_t first, int32_t count, int32_t seed,
                   const TBlockTables& tables, std::vector<TTouchdown>& out, const std::function<bool()>& stop,
                   bool* completed)
{
    bool done = false;
    int64_t steps = 0;
    // The table path needs all three tables; if one is missing, the deviates are generated and the
    // winds come from the formulas.
    if (tables.Deviates != nullptr && tables.Wind != nullptr && tables.Shear != nullptr) {
        TFromTable random{TTableDeviates(tables.Deviates, seed)};
        steps = k.Stable ? RunBlock<true, true>(k, first, count, random, tables, out, stop, &done)
                         : RunBlock<false, true>(k, first, count, random, tables, out, stop, &done);
    } else {
        TGaussianBatch gaussian(seed);
        TJustInTime<TGaussianBatch> random{gaussian};
        steps = k.Stable ? RunBlock<true, false>(k, first, count, random, tables, out, stop, &done)
                         : RunBlock<false, false>(k, first, count, random, tables, out, stop, &done);
    }
    if (completed != nullptr)
        *completed = done;
    return steps;
}

// Empty tables send TrackBlock down the path of generated deviates.
int64_t TouchdownKernelA(const TTrajectoryConstants& k, int32_t first, int32_t count, int32_t seed,
                         std::vector<TTouchdown>& out, const std::function<bool()>& stop, bool* completed)
{
    return TrackBlock(k, first, count, seed, TBlockTables{}, out, stop, completed);
}

// Does not insist on its tables: with an incomplete set it runs just as TouchdownKernelA does.
int64_t TouchdownKernelB(const TTrajectoryConstants& k, int32_t first, int32_t count, int32_t seed,
                         const TBlockTables& tables, std::vector<TTouchdown>& out, const std::function<bool()>& stop,
                         bool* completed)
{
    return TrackBlock(k, first, count, seed, tables, out, stop, completed);
}

// Follows a single particle with the caller's generator, which is left advanced for the next call.
// It cannot be stopped midway, and the empty tables are never read because Profiles is false.
int64_t TrackTrajectoryJustInTime(const TTrajectoryConstants& k, int32_t particle, TGaussianGenerator& random,
                                  std::vector<TTouchdown>& out)
{
    TJustInTime<TGaussianGenerator> source{random};
    const TBlockTables none;
    return k.Stable ? Track<true, false>(k, particle, source, none, out)
                    : Track<false, false>(k, particle, source, none, out);
}
