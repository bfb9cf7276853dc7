/*
 * Turns the inputs of a source into constants and follows its particles in blocks, on one or more
 * threads, to crossing sums that are then scaled to concentrations. BuildForwardConstants has to
 * succeed first: the layer keeps a reference to its constants, and the tracking loop asks that
 * layer for a sample at each step. Steps that pass near the volumes' box go to CountCrossings,
 * which writes slots numbered by group and by the volume's place in the caller's list.
 * RunForwardParticles gives each block its own result, so workers share little but counters and a
 * cancel flag, and adds the results up on the calling thread. NormaliseForwardSums comes last,
 * with the same constants and volumes.
 */
#include "dispersion/ForwardKernel.h"

#include "dispersion/KernelCubeRoot.h"
#include "dispersion/TUnstablePsiTable.h"
#include "platform/WorkerCount.h"

#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <thread>

using namespace Forward;

double SurfaceLayerPsi(double z, double moLength)
{
    return PsiMomentumForMOLength(z, moLength);
}

// Returns early with the failing Status and default constants, so a caller has to test IsValid
// before using them. The divisions below, by L, r a, sigma_v^2 and sigma_u^2 a^2 - 1, rely on that
// check.
TForwardSetup BuildForwardConstants(const TForwardInput& input)
{
    TForwardSetup setup;
    // The same conditions as a catalog's: the kernels share the surface layer and the closure.
    setup.Status = CheckTrajectoryInput(TTrajectoryInput{.Zc = input.Zs,
                                                         .Zo = input.Zo,
                                                         .MOLength = input.MOLength,
                                                         .TimeScaleRatio = input.TimeScaleRatio,
                                                         .TrackingDistance = input.StopDistance,
                                                         .SigmaU = input.SigmaU,
                                                         .SigmaV = input.SigmaV,
                                                         .SigmaWn = input.SigmaWn,
                                                         .SecondRatio = input.SecondRatio});
    if (!setup.IsValid())
        return setup;
    const double a = input.SigmaWn, timeScaleRatio = input.TimeScaleRatio;
    TForwardConstants& k = setup.Constants;
    k.Zs = input.Zs;
    k.Zo = input.Zo;
    k.MOLength = input.MOLength;
    k.SigmaU = input.SigmaU;
    k.SigmaV = input.SigmaV;
    k.A = a;
    k.TimeScaleRatio = timeScaleRatio;
    k.SecondRatio = input.SecondRatio;
    k.StopDistance = input.StopDistance;
    k.ParticleCount = input.ParticleCount;
    // At least one group, because NormaliseForwardSums divides by this count and
    // RunForwardParticles sizes the accumulators with it.
    k.GroupCount = std::max(1, input.GroupCount);
    k.Stable = input.MOLength > 0.0;
    k.InverseL = 1.0 / input.MOLength;
    k.A2 = a * a;
    k.A4 = k.A2 * k.A2;
    // For a = 1.25 and r = 1, a^4 = 2.4414 and C0 = 0.8 x 3.4414/1.25 = 2.2025.
    k.C0 = 2.0 * VonKarmanConstant * (1.0 + k.A4) / (input.SecondRatio * a);
    k.PsiZo = SurfaceLayerPsi(input.Zo, input.MOLength);
    k.SigmaU2 = input.SigmaU * input.SigmaU;
    k.InverseSigmaV2 = 1.0 / (input.SigmaV * input.SigmaV);
    k.SqrtTwoRatio = std::sqrt(2.0 * timeScaleRatio);
    // Stable air: sigma_w = a everywhere.
    k.StableNoise = a * k.SqrtTwoRatio;
    // Half the square of StableNoise: drift and noise must keep this ratio, C0 eps dt/2 against
    // sqrt(C0 eps dt), for the turbulence to hold its variance.
    k.StableDrift = timeScaleRatio * k.A2;
    // With sigma_u = 2.5 and a = 1.25 this is 1/(6.25 x 1.5625 - 1) = 0.114. It grows without
    // bound as sigma_u a comes down to 1.
    k.StableInverseD = 1.0 / (k.SigmaU2 * k.A2 - 1.0);
    // dt = mu 2 a^2 k z/(C0 (1 + 5 z/L)) = factor z/(1 + 5 z/L).
    k.StableDtFactor = timeScaleRatio * 2.0 * k.A2 * VonKarmanConstant / k.C0;
    // Unstable air: dt = mu 2 a^2 F^2 k z/(C0 phi_eps) = factor z (1 - 3z/L) (1 - 6z/L)^(1/4)/(1 + a^4 F^4).
    k.UnstableDtFactor = timeScaleRatio * 2.0 * k.A2 * VonKarmanConstant * (1.0 + k.A4) / k.C0;
    // Positive for L < 0, as sigma_w grows with height there: a = 1.25 and L = -10 m give 0.15625.
    k.UnstableGradientFactor = -k.InverseL * k.A2;
    // This and the two factors like it carry the sign of L. For L = -10 m it is -0.3, so 1 - 3z/L
    // at z = 2 m is 1.6, and the roots of unstable air are taken of numbers above 1.
    k.ThreeInverseL = SigmaWUnstableFactor * k.InverseL;
    k.SixInverseL = DissipationUnstableFactor * k.InverseL;
    k.SigmaU2A2 = k.SigmaU2 * k.A2;
    k.SixteenInverseL = UnstableProfileFactor * k.InverseL;
    return setup;
}

// The psi(Zo) term makes the wind vanish at Zo, where the logarithm is 0 and the two psi values
// cancel.
double ForwardWindSpeed(const TForwardConstants& k, double z)
{
    return LogProfileWindSpeed(std::log(z / k.Zo), SurfaceLayerPsi(z, k.MOLength), k.PsiZo, InverseVonKarmanConstant);
}

double ForwardWindShear(const TForwardConstants& k, double z)
{
    return WindShear(z, k.InverseL);
}

// Fills whatever length it is given, but TableWind reads up to entry WindTableSize - 1, so a table
// meant for the layer needs that many entries. Entry 150, for example, is the wind 1.5 m above Zo.
void FillForwardWindTable(double zo, double moLength, std::span<double> table)
{
    if (table.empty())
        return;
    table[0] = 0.0;
    const double psiZo = SurfaceLayerPsi(zo, moLength);
    for (std::size_t i = 1; i < table.size(); ++i) {
        const double z = zo + WindTableStep * static_cast<double>(i);
        table[i] = LogProfileWindSpeed(std::log(z / zo), SurfaceLayerPsi(z, moLength), psiZo, InverseVonKarmanConstant);
    }
}

// Fills both tables to the length of the shorter one and leaves anything beyond it untouched.
// Entry 5000 lies 1 m above Zo. As entry 0 is zero in both, wind and shear interpolated within the
// first 0.0002 m rise from zero.
void FillForwardProfileTables(const TForwardConstants& k, std::span<double> wind, std::span<double> shear)
{
    const std::size_t n = std::min(wind.size(), shear.size());
    if (n == 0)
        return;
    wind[0] = shear[0] = 0.0;
    for (std::size_t j = 1; j < n; ++j) {
        const double z = static_cast<double>(j) * ProfileStep + k.Zo;
        wind[j] = ForwardWindSpeed(k, z);
        shear[j] = ForwardWindShear(k, z);
    }
}

int32_t ForwardGroupOf(int64_t particle, int64_t particleCount, int32_t groupCount)
{
    if (particleCount <= 0 || groupCount <= 1)
        return 0;
    // The product is taken in 64 bits before the division, so large runs do not overflow. With N =
    // 10 and G = 3, particles 1 to 4 give group 0, 5 to 7 group 1 and 8 to 10 group 2: groups
    // differ in size when G does not divide N.
    const int64_t g = std::max<int64_t>(particle - 1, 0) * groupCount / particleCount;
    return static_cast<int32_t>(std::min<int64_t>(groupCount - 1, g));
}

// ---- The layer ---------------------------------------------------------------------------------------

TForwardSurfaceLayer::TForwardSurfaceLayer(const TForwardConstants& k, const double* windTable)
    : K(k), WindTable(windTable), PsiTable(TUnstablePsiTable::Instance())
{}

// The tables are kept as plain pointers and the constants by reference, so all of them must
// outlive the layer. A non-null ProfileWind is what switches At to interpolation and
// FluctuationAtStart to true; WindTable stays null, so Wind works from the formulas.
TForwardSurfaceLayer::TForwardSurfaceLayer(const TForwardConstants& k, const double* profileWind,
                                           const double* profileShear)
    : K(k), ProfileWind(profileWind), ProfileShear(profileShear), PsiTable(TUnstablePsiTable::Instance())
{}

TForwardLayerSample TForwardSurfaceLayer::At(double z) const
{
    double noEstimate = 0.0;
    return At(z, noEstimate);
}

// Only the cube root profits from the caller's estimate. The two fourth roots start from 0 at each
// call, which sends ForwardFourthRoot to its square roots.
TForwardLayerSample TForwardSurfaceLayer::At(double z, double& cubeRootEstimate) const
{
    TForwardCarriedRoots roots;
    roots.Cube = cubeRootEstimate;
    const TForwardLayerSample s = At(z, roots);
    cubeRootEstimate = roots.Cube;
    return s;
}

TForwardLayerSample TForwardSurfaceLayer::At(double z, TForwardCarriedRoots& roots) const
{
    TForwardLayerSample s;
    double shear = 0.0;
    // Heights from ProfileTop up take the shear from the formula, because the interpolation also
    // reads entry j + 1.
    const bool fromProfile = ProfileWind != nullptr && z - K.Zo < ProfileTop;
    if (fromProfile) {
        const double position = (z - K.Zo) * InverseProfileStep;
        // The clamp keeps a height a rounding below Zo from turning into a huge unsigned index; f
        // is then slightly negative and extends the first interval. For z - Zo = 0.0005 m,
        // position is 2.5, so j = 2 and f = 0.5.
        const auto j = static_cast<std::size_t>(std::max(position, 0.0));
        const double f = position - static_cast<double>(j);
        s.Wind = ProfileWind[j] + f * (ProfileWind[j + 1] - ProfileWind[j]);
        shear = ProfileShear[j] + f * (ProfileShear[j + 1] - ProfileShear[j]);
    }
    // Stable air needs no roots, so the carried estimates are left as they came.
    if (K.Stable) {
        s.SigmaW2 = K.A2;
        // The step levels off with height instead of growing in proportion to it: for L = 50 m, z
        // = 10 m gives 5 times the factor, and no height gives more than L/5 = 10 times.
        s.Dt = K.StableDtFactor * z / StableDissipationPhi(z, K.InverseL);
        s.Noise = K.StableNoise;
        s.Drift = K.StableDrift;
        s.InverseD = K.StableInverseD;
        s.HalfGradient = 0.0;
        if (!fromProfile)
            shear = StableWindShear(z, K.InverseL);
        s.Shear = shear * s.Dt;
        return s;
    }
    // Each power of the height once, as in the catalogs' kernel: F = (1 - 3z/L)^(1/3) and F^2,
    // Q = (1 - 6z/L)^(1/4), X = (1 - 16z/L)^(1/4); with F^3 = 1 - 3z/L and
    // phi_eps = (1 + a^4 F^4)/((1 + a^4) F Q), dt = mu 2 a^2 F^2 k z/(C0 phi_eps) = factor z (1 - 3z/L) Q/n
    // with n = 1 + a^4 F^4, (d sigma_w^2/dz)/2 dt = -(a^2/L) dt/F = -(a^2/L) factor z F^2 Q/n and
    // dU/dz dt = 2.5/(z X) dt = 2.5 factor (1 - 3z/L) Q/(X n). The products of constants and z come first:
    // each step waits on the chain from z through the roots and the divisions to the next z.
    const double a3 = 1.0 - z * K.ThreeInverseL;
    // The estimate in roots.Cube is read and renewed here. For z = 2 m and L = -10 m, a3 = 1.6, c
    // = 1.170 and c2 = 1.368, so sigma_w^2 is 1.368 times its neutral value.
    const double c = KernelCubeRoot(a3, roots.Cube);
    const double c2 = c * c;
    const double q = ForwardFourthRoot(1.0 - z * K.SixInverseL, roots.Dissipation);
    // a^4 F^4 = a^4 (1 - 3z/L) F
    const double inverseN = 1.0 / (1.0 + (K.A4 * a3) * c);
    s.SigmaW2 = K.A2 * c2;
    s.Dt = ((K.UnstableDtFactor * z * a3) * q) * inverseN;
    s.Noise = K.StableNoise * c; // sqrt(2 mu) sigma_w
    s.Drift = K.TimeScaleRatio * K.A2 * c2;
    // For L < 0, c2 is at least 1 and grows with height, so the denominator is smallest near the
    // ground; a positive neutral value there keeps it positive at all heights.
    s.InverseD = 1.0 / (K.SigmaU2A2 * c2 - 1.0);
    s.HalfGradient = ((K.UnstableGradientFactor * K.UnstableDtFactor * z) * c2 * q) * inverseN;
    if (fromProfile) {
        s.Shear = shear * s.Dt;
    } else {
        // The returned root is dropped on purpose: the call is made for roots.Profile, which it
        // renews to 1/X, the very factor the shear needs, and so a division is saved. For z = 2 m
        // and L = -10 m, X = 4.2^(1/4) = 1.432 and roots.Profile = 0.699.
        ForwardFourthRoot(1.0 - z * K.SixteenInverseL, roots.Profile);
        s.Shear = ((InverseVonKarmanConstant * K.UnstableDtFactor * a3) * roots.Profile * q) * inverseN;
    }
    return s;
}

// Covers heights from 1 m to just under 499.99 m above Zo; the upper limit keeps entry i + 1
// inside the table. At 12.345 m, position is 1234.5, halfway between entries 1234 and 1235. When
// the answer is false, including for a height that is not a number, `wind` is left unchanged.
bool TForwardSurfaceLayer::TableWind(double above, double& wind) const
{
    if (WindTable != nullptr && above >= WindTableFloor) {
        const double position = above * (1.0 / WindTableStep);
        if (position < WindTableSize - 1) {
            const auto i = static_cast<std::size_t>(position);
            const double f = position - static_cast<double>(i);
            wind = WindTable[i] + f * (WindTable[i + 1] - WindTable[i]);
            return true;
        }
    }
    return false;
}

// Tries the cheapest source first: the wind table, then the psi polynomials in unstable air, then
// the full formula. The tracking loop calls this for the start, for reflections and, without
// profile tables, after every step.
double TForwardSurfaceLayer::Wind(double z) const
{
    double wind = 0.0;
    if (TableWind(z - K.Zo, wind))
        return wind;
    // Unstable air: psi from the polynomials of its table (one logarithm left, and no root), to rounding.
    double psi = 0.0;
    if (!K.Stable && PsiTable.Psi(1.0 - z * K.SixteenInverseL, psi))
        return (std::log(z / K.Zo) - psi + K.PsiZo) * InverseVonKarmanConstant;
    return ForwardWindSpeed(K, z);
}

// ---- Collection volumes ------------------------------------------------------------------------------

TCollectionVolumes MakeCollectionVolumes(std::span<const TVolumeCentre> centres, bool fixed, double h, double w,
                                         double rhoH, double rhoW, double zo)
{
    TCollectionVolumes v;
    const std::size_t n = centres.size();
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // CountCrossings searches X by bisection and so needs this order. The stable sort keeps
    // volumes at equal X in list order, which makes the order of their crossings reproducible.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return centres[static_cast<std::size_t>(a)].X < centres[static_cast<std::size_t>(b)].X;
    });
    for (const int32_t i : order) {
        const TVolumeCentre& c = centres[static_cast<std::size_t>(i)];
        // With rhoH = 0.1, a centre at 2 m gets a half height of 0.2 m, and one at 0.5 m gets the
        // floor of 0.1 m instead of 0.05 m.
        const double halfHeight = fixed ? h : std::max(rhoH * c.Z, 0.1);
        const double halfWidth = fixed ? w : rhoW * c.X;
        v.X.push_back(c.X);
        v.Y.push_back(c.Y);
        v.Z.push_back(c.Z);
        v.HalfHeight.push_back(halfHeight);
        v.HalfWidth.push_back(halfWidth);
        v.Index.push_back(i);
        v.XMin = std::min(v.XMin, c.X);
        v.XMax = std::max(v.XMax, c.X);
        if (fixed) {
            v.YMin = std::min(v.YMin, c.Y);
            v.YMax = std::max(v.YMax, c.Y);
            v.ZMin = std::min(v.ZMin, c.Z);
            v.ZMax = std::max(v.ZMax, c.Z);
        } else {
            v.YMin = std::min(v.YMin, c.Y - halfWidth);
            v.YMax = std::max(v.YMax, c.Y + halfWidth);
            v.ZMin = std::max(zo, std::min(v.ZMin, c.Z - halfHeight));
            v.ZMax = std::max(v.ZMax, c.Z + halfHeight);
        }
    }
    // Without centres the box stays inverted, XMin = 1e18 above XMax = -1e18, so no step passes
    // the test in front of CountCrossings.
    if (n == 0)
        return v;
    v.XMin -= 20.0;
    v.XMax += 20.0;
    if (fixed) {
        // Fixed volumes entered the box by their centres alone, so their extent is added here,
        // with a fifth to spare: w = 5 m widens it by 6 m on each side.
        v.YMin -= 1.2 * w;
        v.YMax += 1.2 * w;
        v.ZMin = std::max(zo, v.ZMin - 1.2 * h);
        v.ZMax += 1.2 * h;
    }
    return v;
}

// For a half height of 1 m, z = 0.5 m and Zo = 0.1 m, the lower edge would lie below Zo, so the
// height counted is 1 + 0.5 - 0.1 = 1.4 m and not 2 m.
double CollectionArea(const TCollectionVolumes& volumes, std::size_t i, double zo)
{
    const double hz = volumes.HalfHeight[i];
    const double width = 2.0 * volumes.HalfWidth[i];
    const double z = volumes.Z[i];
    return (hz + zo <= z ? 2.0 * hz : hz + z - zo) * width;
}

// Needs dx other than 0, which TrackForwardParticle tests before the call, and the displacement dz
// as it was before any reflection. Crossings of one step are appended by increasing X, also when
// the particle moves upwind.
void CountCrossings(const TCollectionVolumes& volumes, double x, double y, double z, double dx, double dy, double dz,
                    double weight, double zo, int32_t slotBase, std::vector<TCrossing>& out)
{
    const double lo = std::min(x, x + dx);
    const double hi = std::max(x, x + dx);
    // The planes strictly between the ends of the step: a step that starts or ends on one crosses none.
    const auto first = std::upper_bound(volumes.X.begin(), volumes.X.end(), lo);
    const auto last = std::lower_bound(first, volumes.X.end(), hi);
    const double inverseDx = 1.0 / dx;
    for (auto it = first; it != last; ++it) {
        const auto i = static_cast<std::size_t>(it - volumes.X.begin());
        // The fraction of the step at which the plane is reached: from x = 9.5 with dx = 1, a
        // plane at 10 gives t = 0.5, and height and crosswind position are interpolated with it.
        const double t = (volumes.X[i] - x) * inverseDx;
        double zc = z + dz * t;
        if (zc < zo)
            zc = 2.0 * zo - zc;
        const double yc = y + dy * t;
        if (std::fabs(zc - volumes.Z[i]) < volumes.HalfHeight[i] && std::fabs(yc - volumes.Y[i]) < volumes.HalfWidth[i])
            out.push_back(TCrossing{slotBase + volumes.Index[i], weight});
    }
}

// ---- Blocks and the parallel run ---------------------------------------------------------------------

namespace {

// One random stream serves all particles of the block in turn, so each trajectory depends on the
// ones before it, and changing the order or the block size changes the results. If something
// throws, *completed keeps the value the caller gave it.
template <class Random>
int64_t RunBlock(const TForwardConstants& k, const TForwardSurfaceLayer& layer, const TCollectionVolumes& volumes,
                 const TForwardBlockInput& block, Random& random, std::vector<TCrossing>& out,
                 const std::function<bool()>& stop, bool* completed, int32_t traceEvery,
                 std::vector<TForwardPath>* paths)
{
    int64_t steps = 0;
    const auto m = static_cast<int32_t>(volumes.Count());
    for (int32_t p = block.First; p < block.First + block.Count; ++p) {
        // Asked between trajectories only, so one that has begun runs to its end, and crossings
        // already appended stay in `out`.
        if (stop && stop()) {
            *completed = false;
            return steps;
        }
        // The group rule counts particles from 1; p counts from 0.
        const int32_t group = ForwardGroupOf(static_cast<int64_t>(p) + 1, k.ParticleCount, k.GroupCount);
        std::vector<TForwardPathPoint>* path = nullptr;
        // `path` points into the last element of `paths` and is used only for this particle, since
        // the next push_back may move the elements.
        if (traceEvery > 0 && paths != nullptr && p > 0 && p % traceEvery == 0) {
            paths->push_back(TForwardPath{p, {}});
            path = &paths->back().Points;
        }
        // With 4 volumes, group 2 starts at slot 8, and the volume at list index 3 counts in slot
        // 11.
        steps += TrackForwardParticle(k, layer, volumes, group * m, random, out, path);
    }
    *completed = true;
    return steps;
}

// Written by the one worker that claimed the block; the calling thread reads Paths once Done is
// true and the rest after all work has ended. The atomic member makes the type immovable, so the
// vector of blocks is created at its final size.
struct TBlockResult
{
    std::vector<TCrossing> Crossings;
    std::vector<TForwardPath> Paths;
    int64_t Steps = 0;
    bool Completed = false;
    std::atomic<bool> Done{false};
};

} // namespace

int64_t TrackForwardBlock(const TForwardConstants& k, const TForwardSurfaceLayer& layer,
                          const TCollectionVolumes& volumes, const TForwardBlockInput& block, const double* deviates,
                          std::vector<TCrossing>& out, const std::function<bool()>& stop, bool* completed,
                          int32_t traceEvery, std::vector<TForwardPath>* paths)
{
    bool done = false;
    int64_t steps = 0;
    // The source of random numbers is chosen once per block and compiled into the loop, so the
    // steps do not have to ask which one is in use.
    if (deviates != nullptr) {
        TForwardTableDeviates random(deviates, block.Seed);
        steps = RunBlock(k, layer, volumes, block, random, out, stop, &done, traceEvery, paths);
    } else {
        TForwardGaussianDeviates random(block.Seed);
        steps = RunBlock(k, layer, volumes, block, random, out, stop, &done, traceEvery, paths);
    }
    if (completed != nullptr)
        *completed = done;
    return steps;
}

TForwardRunResult RunForwardParticles(const TForwardConstants& k, const TForwardSurfaceLayer& layer,
                                      const TCollectionVolumes& volumes, const double* deviates,
                                      const std::function<int32_t(int32_t)>& seedOfBlock, int threads,
                                      std::vector<double>& accumulators, const std::function<bool()>& stop,
                                      const std::function<void(double)>& whileWaiting, const TForwardTrace* trace)
{
    TForwardRunResult result;
    const std::size_t slots = static_cast<std::size_t>(k.GroupCount) * volumes.Count();
    accumulators.assign(slots, 0.0);
    const int32_t n = std::max(k.ParticleCount, 0);
    // Rounds up: 1000 particles make 8 blocks of 128, the last holding the remaining 104.
    const int32_t blockCount = (n + BlockSize - 1) / BlockSize;
    std::vector<TBlockResult> blocks(static_cast<std::size_t>(blockCount));
    std::atomic<int32_t> nextBlock{0};
    std::atomic<int32_t> doneBlocks{0};
    std::atomic<bool> cancelled{false};
    const int32_t traceEvery = trace != nullptr && trace->Draw && trace->Every > 0 ? trace->Every : 0;
    // Once one worker sees the stop, the flag ends the others at their next particle without
    // asking `stop` again. Relaxed order is enough, as the flag announces no other data.
    const auto stopNow = [&] {
        if (cancelled.load(std::memory_order_relaxed))
            return true;
        if (stop && stop()) {
            cancelled.store(true);
            return true;
        }
        return false;
    };
    // Each worker claims the next free block until none is left. After a cancel the remaining
    // blocks are still claimed and marked done, though without tracking, because the waiting loop
    // ends only when doneBlocks reaches blockCount. An exception from the tracking is turned into
    // a cancelled run.
    const auto work = [&] {
        for (int32_t b = nextBlock++; b < blockCount; b = nextBlock++) {
            TBlockResult& block = blocks[static_cast<std::size_t>(b)];
            const TForwardBlockInput input{b * BlockSize, std::min(BlockSize, n - b * BlockSize), seedOfBlock(b)};
            try {
                block.Steps = TrackForwardBlock(k, layer, volumes, input, deviates, block.Crossings, stopNow,
                                                &block.Completed, traceEvery, &block.Paths);
            } catch (...) {
                block.Completed = false;
                cancelled.store(true);
            }
            // Set after the results are written and before the count goes up, so a full count
            // means that every block can be read by drawFinished.
            block.Done.store(true);
            ++doneBlocks;
        }
    };
    // The paths of the finished blocks at the front, handed over on this thread in particle order.
    std::size_t drawnBlocks = 0;
    // Stops at the first unfinished block: with blocks 0 and 2 done, only block 0 is drawn until
    // block 1 is finished. The swap releases the memory of paths already drawn.
    const auto drawFinished = [&] {
        if (traceEvery == 0)
            return;
        for (; drawnBlocks < blocks.size() && blocks[drawnBlocks].Done.load(); ++drawnBlocks) {
            for (const TForwardPath& path : blocks[drawnBlocks].Paths)
                trace->Draw(path);
            std::vector<TForwardPath>().swap(blocks[drawnBlocks].Paths);
        }
    };

    const int workers = WorkerCount(threads);
    // Runs on the calling thread without any tasks; the paths are then drawn together after the
    // last block.
    if (workers == 1 && !whileWaiting) {
        work();
    } else {
        // The calling thread only waits (and pumps events through whileWaiting): one thread more than the
        // default limit, which counts the calling thread among the workers.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(workers) + 1);
        // No slot is reserved for the calling thread, so all of them are open to worker threads
        // while it waits outside.
        tbb::task_arena arena(workers, 0);
        tbb::task_group group;
        arena.execute([&] {
            for (int t = 0; t < workers; ++t)
                group.run(work);
        });
        // With no particles there are no blocks, and the loop, with its division by blockCount, is
        // not entered.
        while (doneBlocks.load() < blockCount) {
            // Events first: a repaint asked for before the run then cannot wipe paths already drawn, so the
            // picture does not depend on how soon the first blocks finish.
            if (whileWaiting)
                whileWaiting(static_cast<double>(doneBlocks.load()) / blockCount);
            drawFinished();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A full count does not mean the tasks have returned from `work`, which refers to locals
        // of this function, so they must be waited for before it goes on.
        arena.execute([&] { group.wait(); });
    }
    drawFinished();

    // The sums in block order, and within a block in particle and time order.
    result.Completed = !cancelled.load();
    // Blocks of a cancelled run are added too, so the accumulators then hold partial sums, and
    // Completed is what tells them apart.
    for (const TBlockResult& block : blocks) {
        result.Steps += block.Steps;
        result.Completed = result.Completed && block.Completed;
        result.Crossings += static_cast<int64_t>(block.Crossings.size());
        for (const TCrossing& crossing : block.Crossings)
            accumulators[static_cast<std::size_t>(crossing.Slot)] += crossing.Weight;
    }
    return result;
}

// Needs zs above Zo. For 5 m/s at 2 m, Zo = 0.1 m and L = 100 m, psi is -0.096 and u* = 0.4 x
// 5/(2.996 + 0.096) = 0.647 m/s.
double ForwardFrictionVelocity(double windSpeedAtSource, double zs, double zo, double moLength)
{
    return VonKarmanConstant * windSpeedAtSource / (std::log(zs / zo) - SurfaceLayerPsi(zs, moLength));
}

void NormaliseForwardSums(const TForwardConstants& k, const TCollectionVolumes& volumes, double uStar,
                          std::vector<double>& accumulators)
{
    // Every group is scaled by N/G particles, whatever the group holds.
    const double f = static_cast<double>(k.ParticleCount) / static_cast<double>(k.GroupCount) * uStar;
    const std::size_t m = volumes.Count();
    for (std::size_t sorted = 0; sorted < m; ++sorted) {
        // Areas are stored in sorted order but the sums in list order, so Index leads from one to
        // the other.
        const auto i = static_cast<std::size_t>(volumes.Index[sorted]);
        const double scale = CollectionArea(volumes, sorted, k.Zo) * f;
        for (int32_t g = 0; g < k.GroupCount; ++g) {
            double& value = accumulators[static_cast<std::size_t>(g) * m + i];
            // The scale is 0 without particles or for a face of no width, such as a scaled volume
            // at X = 0; the result is then 0 instead of a division by zero.
            value = scale != 0.0 ? value / scale : 0.0;
        }
    }
}
