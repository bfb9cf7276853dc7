#pragma once
// The trajectory kernel of the forward LS model: particles released at a point source and followed
// forward in time through a horizontally homogeneous Monin-Obukhov surface layer (the well-mixed model
// for Gaussian inhomogeneous turbulence with u'w' = -u*^2), counted where they cross the collection
// volumes around the sensor locations.
//
// Units: velocities in u* (u* = 1), so a time is time x u* in metres; heights, distances, Zo and L in
// metres. The model rescales to the real u* at the end (ForwardNormalisation).
//
// Surface layer (the functions of SurfaceLayerSimilarity.h: psi by PsiMomentumForMOLength; in unstable air
// below the wind table from TUnstablePsiTable, to rounding), with k = 0.4,
// a = neutral sigma_w/u*, sigma_u, sigma_v the ratios sigma/u*:
//   psi(z)  = -4.8 z/L (L > 0); else with x = (1 - 16 z/L)^(1/4):
//             2 ln((1 + x)/2) - 2 atan(x) + ln((x^2 + 1)/2) + 1.570796
//   U(z)    = (ln(z/Zo) - psi(z) + psi(Zo))/k                                  [u*]
//   dU/dz   = 2.5/(z (1 - 16 z/L)^(1/4)) (L <= 0); 2.5 (1/z + 4.8/L) (L > 0)   [u*/m]
//   c(z)    = (1 - 3 z/L)^(1/3) (L <= 0); 1 (L > 0);  sigma_w = a c
//   phi     = (1 + a^4 c^4)/((1 + a^4) c (1 - 6 z/L)^(1/4)) (L <= 0); 1 + 5 z/L (L > 0)
//   eps     = phi/(k z)                                                           [u*^3/m]
//   d sigma_w^2/dz = -2 a^2/(L c) (L <= 0); 0 (L > 0)                           [u*^2/m]
//   C0      = 2 k (1 + a^4)/(r a);  dt = mu 2 sigma_w^2/(C0 eps);  D = 1/(sigma_u^2 sigma_w^2 - 1)
// Each step, with the velocities u' = u - U, v, w of the start of the step and s = sqrt(C0 eps dt):
//   u += [dU/dz w - C0 eps/2 D (sigma_w^2 u' + w)] dt + s q1
//   v += [-C0 eps/2 v/sigma_v^2] dt + s q2
//   w += [-C0 eps/2 D (sigma_u^2 w + u') + (d sigma_w^2/dz)/2 (1 + D w (sigma_u^2 w + u'))] dt + s q3
//   x += u dt, y += v dt, z += w dt; below Zo the particle is reflected (z -> 2 Zo - z, w -> -w, u' -> -u').
// Because dt is mu times the Lagrangian time scale, C0 eps dt = 2 mu sigma_w^2: the noise is
// sigma_w sqrt(2 mu) and the drift factor C0 eps dt/2 is mu sigma_w^2, which in stable air are constants.
//
// A crossing of the plane x = X[i] of a collection volume counts when the crossing point lies within the
// volume's half height and half width of (Y[i], Z[i]); it adds 1/|u| to the volume's sum for the particle's
// group. The volumes are sorted along the wind, so a step tests only the volumes whose planes lie between
// its ends.
#include "dispersion/ForwardCarriedRoots.h"
#include "mapobjects/Units.h"
#include "dispersion/TGaussianGenerator.h"
#include "dispersion/TRandomTable.h"
#include "dispersion/TUnstablePsiTable.h"
#include "dispersion/TouchdownKernel.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Forward {

// The just-in-time wind table: U at Zo + 0.01 m i, i = 0 .. 49,999.
inline constexpr int32_t WindTableSize = 50000;
inline constexpr double WindTableStep = 0.01;
// Below this height above Zo the wind is always taken from the formula: the profile bends too sharply
// there for a linear interpolation at 0.01 m.
inline constexpr double WindTableFloor = 1.0;
// The precalculated profile tables: entry j at Zo + 0.0002 m j.
inline constexpr double ProfileStep = 0.0002;
inline constexpr double InverseProfileStep = 5000.0;
inline constexpr double ProfileTop = ProfileStep * (TRandomTable::ProfileSize - 1);
// Particles per block of the parallel run; each block has its own random stream.
inline constexpr int32_t BlockSize = 128;

} // namespace Forward

// psi(z) of the surface layer; L <= 0 and an L that is not a number take the unstable branch.
double SurfaceLayerPsi(double z, double moLength);

// The inputs of a forward run from one source.
struct TForwardInput
{
    double Zs = 0.0; // release height [m]
    double Zo = 0.0; // roughness length [m]
    double MOLength = 0.0; // Obukhov length L [m]
    double SigmaU = 0.0; // sigma_u/u* [1]
    double SigmaV = 0.0; // sigma_v/u* [1]
    double SigmaWn = 0.0; // neutral sigma_w/u* (a) [1]
    double TimeScaleRatio = 0.0; // time step / Lagrangian time scale (mu) [1]
    double SecondRatio = 0.0; // r of C0 = 2 k (1 + a^4)/(r a) [1]
    double StopDistance = 0.0; // |x| at which a trajectory ends [m]
    int32_t ParticleCount = 0;
    int32_t GroupCount = 1; // values below 1 count as 1
};

// What a forward run needs, computed once per source.
struct TForwardConstants
{
    // Inputs.
    double Zs = 0.0, Zo = 0.0, MOLength = 0.0;
    double SigmaU = 0.0, SigmaV = 0.0, A = 0.0; // sigma_u/u*, sigma_v/u*, neutral sigma_w/u*
    double TimeScaleRatio = 0.0, SecondRatio = 0.0;
    double StopDistance = 0.0; // |x| at which a trajectory ends (m)
    int32_t ParticleCount = 0, GroupCount = 1;
    // Derived.
    bool Stable = false; // L > 0
    double InverseL = 0.0, C0 = 0.0, A2 = 0.0, A4 = 0.0, PsiZo = 0.0;
    double SigmaU2 = 0.0, InverseSigmaV2 = 0.0, SqrtTwoRatio = 0.0;
    double StableNoise = 0.0, StableDrift = 0.0, StableInverseD = 0.0, StableDtFactor = 0.0;
    // Unstable air: dt = factor z (1 - 3z/L) (1 - 6z/L)^(1/4)/(1 + a^4 F^4), and the products of constants
    // the step needs.
    double UnstableDtFactor = 0.0;
    double UnstableGradientFactor = 0.0; // -a^2/L: (d sigma_w^2/dz)/2 dt = factor dt/F
    double ThreeInverseL = 0.0, SixInverseL = 0.0; // 3/L, 6/L
    double SigmaU2A2 = 0.0; // sigma_u^2 a^2: 1/D = 1/(factor F^2 - 1)
    double SixteenInverseL = 0.0; // 16/L
};

// The constants of a forward run, or why there are none.
struct TForwardSetup
{
    TTrajectoryInputStatus Status = TTrajectoryInputStatus::Valid;
    TForwardConstants Constants; // all zero unless Status is Valid
    bool IsValid() const { return Status == TTrajectoryInputStatus::Valid; }
};

// Checks what would make the trajectories run away or turn into NaN (sigma_u sigma_w <= u*^2 anywhere,
// ratios that are not positive, L that is 0 or not a number, a release height at or below Zo, a stop
// distance that is not finite) before anything runs and, when the inputs are valid, derives the constants.
TForwardSetup BuildForwardConstants(const TForwardInput& input);

// U(z) and dU/dz(z) by the formulas (u* = 1; z > 0).
double ForwardWindSpeed(const TForwardConstants& k, double z);
double ForwardWindShear(const TForwardConstants& k, double z);
// Fills the just-in-time wind table for roughness Zo [m] and Obukhov length L [m]: entry i = U(Zo + 0.01 i)
// [u*], entry 0 = 0.
void FillForwardWindTable(double zo, double moLength, std::span<double> table);
// Fills the precalculated profile tables: entry j = U and dU/dz at Zo + 0.0002 j, entry 0 = 0.
void FillForwardProfileTables(const TForwardConstants& k, std::span<double> wind, std::span<double> shear);

// The group of particle number p (counted from 1) of N in G groups: min(G - 1, max(p - 1, 0) G / N) in
// integer arithmetic. Particle N/G is the last of group 0 when G divides N, and every group then holds N/G.
int32_t ForwardGroupOf(int64_t particle, int64_t particleCount, int32_t groupCount);

// The surface layer at one height, as one step uses it.
struct TForwardLayerSample
{
    double SigmaW2 = 0.0; // sigma_w^2 [u*^2]
    double Dt = 0.0; // the time step [m/u*]
    double Noise = 0.0; // sqrt(C0 eps dt) [u*]
    double Drift = 0.0; // C0 eps dt/2 = mu sigma_w^2 [u*^2]
    double InverseD = 0.0; // 1/(sigma_u^2 sigma_w^2 - 1)
    double HalfGradient = 0.0; // (d sigma_w^2/dz)/2 dt [u*]
    double Shear = 0.0; // dU/dz dt [1]
    double Wind = 0.0; // U(z) [u*], when the layer has it from a table (else 0)
};

// The Monin-Obukhov layer of the kernel, from the formulas (just in time: the wind of the fluctuation
// u' = u - U comes from the table above Zo + 1 m, else the formula) or from the precalculated profile
// tables (wind and shear interpolated; the fluctuation taken at the height where the step starts).
class TForwardSurfaceLayer
{
public:
    // Just in time; `windTable` may be null (the formula everywhere).
    TForwardSurfaceLayer(const TForwardConstants& k, const double* windTable);
    // Precalculated: the two profile tables of ProfileSize entries.
    TForwardSurfaceLayer(const TForwardConstants& k, const double* profileWind, const double* profileShear);

    TForwardLayerSample At(double z) const;
    // The same, with the roots (1 - 3z/L)^(1/3), (1 - 6z/L)^(1/4) and (1 - 16z/L)^(1/4) of unstable air
    // taken from estimates that a trajectory carries from step to step (ForwardCarriedRoots.h; within a
    // few units in the last place).
    TForwardLayerSample At(double z, TForwardCarriedRoots& roots) const;
    // The same carrying the cube root's estimate alone.
    TForwardLayerSample At(double z, double& cubeRootEstimate) const;
    // U at a height above Zo; in unstable air where the wind table does not reach with psi from
    // TUnstablePsiTable (to rounding).
    double Wind(double z) const;
    // Whether the fluctuation of a step is taken at the height where it starts (precalculated) or ends.
    bool FluctuationAtStart() const { return ProfileWind != nullptr; }

private:
    // U from the just-in-time table at `above` = z - Zo; false where the table does not reach.
    bool TableWind(double above, double& wind) const;

    const TForwardConstants& K;
    const double* WindTable = nullptr;
    const double* ProfileWind = nullptr;
    const double* ProfileShear = nullptr;
    const TUnstablePsiTable& PsiTable;
};

// The collection volumes of one source, sorted along the wind. Index gives each volume's place in the
// list it was made from (the order of the results).
struct TCollectionVolumes
{
    std::vector<double> X, Y, Z, HalfHeight, HalfWidth;
    std::vector<int32_t> Index;
    // The box of all volumes, enlarged as the crossing test needs it.
    double XMin = 1e18, XMax = -1e18, YMin = 1e18, YMax = -1e18, ZMin = 1e18, ZMax = 0.0;
    std::size_t Count() const { return X.size(); }
};

// One sensor location in the source's wind frame (m): along the wind, across it, height.
struct TVolumeCentre
{
    double X = 0.0, Y = 0.0, Z = 0.0;
};

// The volumes around the centres. Fixed volumes: half height h and half width w. Scaled volumes: half
// height max(rhoH Z, 0.1 m) and half width rhoW X (negative upwind of the source, so such a volume never
// counts). The box: X extended by 20 m each way; fixed: Y by 1.2 w, Z by 1.2 h; scaled: the volumes'
// own extents; the Z minimum never below Zo.
TCollectionVolumes MakeCollectionVolumes(std::span<const TVolumeCentre> centres, bool fixed, double h, double w,
                                         double rhoH, double rhoW, double zo);

// The area (m^2) of volume i's face across the wind, cut at Zo.
double CollectionArea(const TCollectionVolumes& volumes, std::size_t i, double zo);

// One counted crossing: volume (group g, list index i) as g M + i, and 1/|u| [1/u*].
struct TCrossing
{
    int32_t Slot = 0;
    double Weight = 0.0;
};

// Adds the crossings of the step from (x, y, z) by (dx, dy, dz) to `out`: every volume whose plane
// x = X lies strictly between x and x + dx and whose face holds the crossing point. A crossing point
// below Zo is taken at its mirror image, where the reflected particle is. `slotBase` is g M.
void CountCrossings(const TCollectionVolumes& volumes, double x, double y, double z, double dx, double dy, double dz,
                    double weight, double zo, int32_t slotBase, std::vector<TCrossing>& out);

// Where a block's random numbers come from: a Gaussian stream, or the precalculated table read from
// indices of a uniform stream (TTableReader): a fresh index drawn at the table's end does not reset the
// step counter here.
using TForwardTableDeviates = TTableReader<TIndexWrap::KeepsCounter>;

class TForwardGaussianDeviates
{
public:
    explicit TForwardGaussianDeviates(int32_t seed) : Gaussians(seed) {}
    void Start(double& a, double& b, double& c) { Step(a, b, c); }
    void Step(double& a, double& b, double& c)
    {
        a = Gaussians.Next();
        b = Gaussians.Next();
        c = Gaussians.Next();
    }

private:
    TGaussianBatch Gaussians;
};

// A point of a trajectory drawn on the map: the particle's along-wind and crosswind position after a
// step (m, in the source's wind frame).
struct TForwardPathPoint
{
    double X = 0.0;
    double Y = 0.0;
};
struct TForwardPath
{
    int32_t Particle = 0;
    std::vector<TForwardPathPoint> Points;
};

// The layer at height z, through the carried roots when the layer takes them.
template <class Layer> TForwardLayerSample ForwardLayerAt(const Layer& layer, double z, TForwardCarriedRoots& roots)
{
    if constexpr (requires { layer.At(z, roots); })
        return layer.At(z, roots);
    else
        return layer.At(z);
}

// Follows one particle from the source until |x| reaches the stop distance, adding its crossings to
// `out` under `slotBase`. A trajectory whose state stops being finite ends at once. Returns the steps.
// The layer may be any class with At, Wind and FluctuationAtStart as TForwardSurfaceLayer has them. With
// `path` every step's end point is appended to it.
template <class Layer, class Random>
int64_t TrackForwardParticle(const TForwardConstants& k, const Layer& layer, const TCollectionVolumes& volumes,
                             int32_t slotBase, Random& random, std::vector<TCrossing>& out,
                             std::vector<TForwardPathPoint>* path = nullptr)
{
    double g1, g2, g3;
    random.Start(g1, g2, g3);
    double x = 0.0, y = 0.0, z = k.Zs;
    const double sigmaW = std::sqrt(layer.At(z).SigmaW2);
    double up = k.SigmaU * g1;
    double u = layer.Wind(z) + up;
    double v = k.SigmaV * g2;
    // u'w' = -u*^2: the correlation of u' and w is -1/(sigma_u sigma_w).
    const double rho = -1.0 / (k.SigmaU * sigmaW);
    double w = rho * (sigmaW / k.SigmaU) * up + std::sqrt(1.0 - rho * rho) * sigmaW * g3;
    const bool atStart = layer.FluctuationAtStart();
    TForwardCarriedRoots roots; // of the last step, none yet
    int64_t steps = 0;

    while (std::fabs(x) < k.StopDistance) {
        const TForwardLayerSample s = ForwardLayerAt(layer, z, roots);
        random.Step(g1, g2, g3);
        // Every drift term takes u', v and w as they were at the start of the step.
        const double c = k.SigmaU2 * w + up;
        const double un = u + s.Shear * w - s.Drift * s.InverseD * (s.SigmaW2 * up + w) + s.Noise * g1;
        const double vn = v - s.Drift * v * k.InverseSigmaV2 + s.Noise * g2;
        const double wn = w - s.Drift * s.InverseD * c + s.HalfGradient * (1.0 + s.InverseD * w * c) + s.Noise * g3;
        u = un;
        v = vn;
        w = wn;
        const double dx = u * s.Dt, dy = v * s.Dt, dz = w * s.Dt;
        double xn = x + dx, yn = y + dy, zn = z + dz;
        ++steps;
        if (zn >= k.Zo) {
            up = u - (atStart ? s.Wind : layer.Wind(zn));
        } else {
            // Reflection: the particle continues from its mirror image with w and u' reversed. The
            // fluctuation is taken where the reflected particle is (the wind below Zo has no meaning).
            zn = 2.0 * k.Zo - zn;
            const double wind = layer.Wind(zn);
            up = -(u - (atStart ? s.Wind : wind));
            u = wind + up;
            w = -w;
        }
        if (!std::isfinite(xn + yn + zn + u + v + w))
            break;
        if (dx != 0.0 && u != 0.0 && xn >= volumes.XMin - std::fabs(dx) && xn <= volumes.XMax + std::fabs(dx) &&
            yn >= volumes.YMin - std::fabs(dy) && yn <= volumes.YMax + std::fabs(dy) &&
            zn >= volumes.ZMin - std::fabs(dz) && zn <= volumes.ZMax + std::fabs(dz))
            CountCrossings(volumes, x, y, z, dx, dy, dz, 1.0 / std::fabs(u), k.Zo, slotBase, out);
        if (path != nullptr)
            path->push_back({xn, yn});
        x = xn;
        y = yn;
        z = zn;
    }
    return steps;
}

// The random numbers of a block: the Gaussian stream, or with `deviates` the precalculated table.
struct TForwardBlockInput
{
    int32_t First = 0; // first particle index of the block
    int32_t Count = 0;
    int32_t Seed = 1; // its stream's seed
};

// Tracks the particles of one block in order, appending their crossings. `stop` is asked before each
// trajectory; when it answers true the block ends and *completed is false. Returns the steps. With
// `traceEvery` > 0 the paths of the particles p > 0 with p mod traceEvery = 0 are appended to `paths`.
int64_t TrackForwardBlock(const TForwardConstants& k, const TForwardSurfaceLayer& layer,
                          const TCollectionVolumes& volumes, const TForwardBlockInput& block, const double* deviates,
                          std::vector<TCrossing>& out, const std::function<bool()>& stop, bool* completed,
                          int32_t traceEvery = 0, std::vector<TForwardPath>* paths = nullptr);

// Trajectories to draw while the particles run: every `Every`-th particle's path (particles p > 0 with
// p mod Every = 0) goes to `Draw`, on the calling thread, in particle order, as soon as its block and
// every block before it are done.
struct TForwardTrace
{
    int32_t Every = 100;
    std::function<void(const TForwardPath&)> Draw;
};

// Runs all particles in blocks of Forward::BlockSize over `threads` threads (0: every core) and sums the
// crossings into accumulators[g M + i] in block order, so the sums do not depend on the thread count.
// `seedOfBlock` gives each block's seed. `whileWaiting`, when given, runs on the calling thread every
// few milliseconds with the fraction of the blocks done; `stop` may be asked from any thread.
struct TForwardRunResult
{
    bool Completed = false;
    int64_t Steps = 0;
    int64_t Crossings = 0;
};
TForwardRunResult RunForwardParticles(const TForwardConstants& k, const TForwardSurfaceLayer& layer,
                                      const TCollectionVolumes& volumes, const double* deviates,
                                      const std::function<int32_t(int32_t)>& seedOfBlock, int threads,
                                      std::vector<double>& accumulators, const std::function<bool()>& stop,
                                      const std::function<void(double)>& whileWaiting = {},
                                      const TForwardTrace* trace = nullptr);

// C/Q (s/m^3) from the sums: accumulator / (area F), F = (N/G) u*, with u* = k Uref/(ln(zs/Zo) - psi(zs))
// from the wind speed Uref (m/s) at the release height.
double ForwardFrictionVelocity(double windSpeedAtSource, double zs, double zo, double moLength);
void NormaliseForwardSums(const TForwardConstants& k, const TCollectionVolumes& volumes, double uStar,
                          std::vector<double>& accumulators);
