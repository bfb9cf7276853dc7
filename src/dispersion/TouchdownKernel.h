#pragma once
// The trajectory kernel of the touchdown catalogs: backward three-dimensional Lagrangian stochastic
// trajectories in a horizontally homogeneous Monin-Obukhov surface layer (the well-mixed model for
// Gaussian inhomogeneous turbulence with u'w' = -u*^2). Velocities are in units of u* (u* = 1), heights,
// distances, Zo, Zc and L in metres.
//
// Surface layer (the functions of SurfaceLayerSimilarity.h, with pi/2 written 1.570796), with k = 0.4 and
// a = sigma_w_n/u*:
//   psi(z) = -4.8 z/L (L > 0); else with X = (1 - 16 z/L)^(1/4):
//            2 ln((1+X)/2) + ln((1+X^2)/2) - 2 atan(X) + 1.570796
//   U(z) = (ln(z/Zo) - psi(z) + psi(Zo))/k;  dU/dz = (1/z + 4.8/L)/k (L > 0), (1 - 16 z/L)^(-1/4)/(k z)
//   L > 0: sigma_w = a, d(sigma_w^2)/dz = 0, phi_eps = 1 + 5 z/L
//   L < 0: F = (1 - 3 z/L)^(1/3), sigma_w = a F, d(sigma_w^2)/dz = -(2/L) a^2/F,
//          phi_eps = (1 + a^4 F^4) / ((1 + a^4) F (1 - 6 z/L)^(1/4))
//   eps = phi_eps/(k z);  C0 = 2 k (1 + a^4)/(r a);  TL = 2 sigma_w^2/(C0 eps);  D = sigma_u^2 sigma_w^2 - 1
// Each step: Delta = ratio TL, dt = -Delta; with the random increment xi sqrt(C0 eps) sqrt(Delta)
//   u += xi.. + [(C0 eps/2)(sigma_w^2 u' + w)/D + (dU/dz) w] dt,  x += u dt
//   v += xi.. + [(C0 eps/2) v/sigma_v^2] dt,                      y += v dt
//   w += xi.. + [(C0 eps/2) c/D + (1 + c w/D) (d sigma_w^2/dz)/2] dt with c = u' + sigma_u^2 w,  z += w dt
//   u' = u - U(z at the start of the step)
// and below Zo a touchdown (recorded while |x| at the start of the step is within the tracking
// distance) followed by reflection. The trajectory ends when |x| reaches Zo 100 + the tracking distance.
//
// The step is written with the products that are constant hoisted out of the loop: sqrt(C0 eps Delta) is
// sigma_w sqrt(2 ratio) and (C0 eps/2) Delta is ratio sigma_w^2, so in stable and neutral air the only
// per-step work besides the random numbers is one logarithm and one division.
#include "atmosphere/SurfaceLayerSimilarity.h"
#include "dispersion/TRandomTable.h"
#include "dispersion/TTouchdown.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Why a set of trajectory parameters cannot be tracked.
enum class TTrajectoryInputStatus : uint8_t
{
    Valid,
    NonPositiveRatio, // a sigma ratio, the second ratio or the time-scale ratio is not a positive number
    NoCorrelation, // sigma_u sigma_w <= u*^2 at some height: the u'w' correlation would exceed 1
    BadGeometry, // Zo, Zc or the tracking distance is not positive and finite, or Zc <= Zo
    BadMOLength, // L is 0 or not a number
    BadParticleCount // fewer than 0 particles
};

// The text of a status for the messages that refuse a catalog.
const char* TrajectoryInputStatusText(TTrajectoryInputStatus status);

// Everything a trajectory needs, computed once per catalog.
struct TTrajectoryConstants
{
    // Inputs.
    double Zc = 0.0, Zo = 0.0, MOLength = 0.0, TimeScaleRatio = 0.0, TrackingDistance = 0.0;
    double SigmaU = 0.0, SigmaV = 0.0, SigmaWn = 0.0, SecondRatio = 0.0;
    // Derived.
    bool Stable = true; // L > 0
    double EndDistance = 0.0; // Zo 100 + tracking distance
    double InverseL = 0.0;
    double InverseZo = 0.0;
    double C0 = 0.0;
    double PsiZo = 0.0;
    double Uc = 0.0, InverseUc = 0.0;
    double SigmaU2 = 0.0, SigmaV2 = 0.0, A2 = 0.0, A4 = 0.0;
    double SqrtTwoRatio = 0.0;
    // Stable air: sigma_w is constant, and so is everything but Delta and (dU/dz) Delta.
    double StableNoise = 0.0; // sigma_w sqrt(2 ratio)
    double StableDriftFactor = 0.0; // ratio sigma_w^2
    double StableInverseD = 0.0; // 1/D
    double StableDeltaFactor = 0.0; // Delta = factor z/(1 + 5 z/L)
    double StableShearFactor = 0.0; // (dU/dz) Delta = factor (1 + 4.8 z/L)/(1 + 5 z/L)
    // Unstable air: Delta = factor z (1 - 3z/L) (1 - 6z/L)^(1/4)/(1 + a^4 F^4), and the products of
    // constants the step needs.
    double UnstableDeltaFactor = 0.0;
    double UnstableGradientFactor = 0.0; // -a^2/L: (d sigma_w^2/dz)/2 Delta = factor Delta/F
    double ThreeInverseL = 0.0, SixInverseL = 0.0; // 3/L, 6/L
    double SigmaU2A2 = 0.0; // sigma_u^2 a^2: D = factor F^2 - 1
    double MinusSixteenInverseL = 0.0; // -16/L: (X - 1)/(X + 1) = -16 (z/L)/((1 + X)^2 (1 + X^2))
};

// The inputs of a catalog's trajectories.
struct TTrajectoryInput
{
    double Zc = 0.0; // release height [m]
    double Zo = 0.0; // roughness length [m]
    double MOLength = 0.0; // Obukhov length L [m]
    double TimeScaleRatio = 0.0; // time step / Lagrangian time scale [1]
    double TrackingDistance = 0.0; // touchdowns are kept within this |x| [m]
    double SigmaU = 0.0; // sigma_u/u* [1]
    double SigmaV = 0.0; // sigma_v/u* [1]
    double SigmaWn = 0.0; // neutral sigma_w/u* [1]
    double SecondRatio = 0.0; // r of C0 = 2 k (1 + a^4)/(r a) [1]
};

// The conditions under which trajectories can be tracked at all (the backward and the forward kernel
// share them): ratios positive and finite, 0 < Zo < Zc, a tracking distance >= 0, L finite and not 0,
// and sigma_u sigma_w > u*^2 at Zo, where sigma_w is smallest.
TTrajectoryInputStatus CheckTrajectoryInput(const TTrajectoryInput& input);

// The constants of a catalog's trajectories, or why there are none.
struct TTrajectorySetup
{
    TTrajectoryInputStatus Status = TTrajectoryInputStatus::Valid;
    TTrajectoryConstants Constants; // all zero unless Status is Valid
    bool IsValid() const { return Status == TTrajectoryInputStatus::Valid; }
};

// Checks the inputs (before any trajectory runs) and, when they are valid, derives the constants.
TTrajectorySetup BuildTrajectoryConstants(const TTrajectoryInput& input);

// psi(z), the mean wind U(z) [u*] and the shear dU/dz [u*/m] of the kernel (u* = 1).
double SimilarityFunction(const TTrajectoryConstants& k, double z);
double KernelWindSpeed(const TTrajectoryConstants& k, double z);
double KernelWindShear(const TTrajectoryConstants& k, double z);

// Fills the two profile tables of the precalculated kernel: entry i at z_i = Zo + 0.0002 i holds U(z_i)
// and dU/dz(z_i); entry 0 holds 0 in both.
void FillProfileTables(const TTrajectoryConstants& k, std::span<double> wind, std::span<double> shear);

// The tables of the precalculated kernel; all null for the just-in-time kernel.
struct TBlockTables
{
    const double* Deviates = nullptr; // the precalculated Gaussian deviates
    const double* Wind = nullptr; // U(z_i)
    const double* Shear = nullptr; // dU/dz(z_i)
};

// Tracks the particles first .. first + count - 1 of one block and appends their touchdowns, in particle
// order and, within a trajectory, in time order. With tables (the precalculated kernel) the deviates come
// from the table by indices drawn from a stream seeded with `seed`, and U and dU/dz are interpolated in
// the profile tables below Zo + 100 m; otherwise the deviates are drawn from a Gaussian stream seeded with
// `seed`. `stop` is asked before each trajectory; when it answers true the block ends there and
// *completed is false. A trajectory whose state stops being finite ends at once. Returns the number of
// time steps taken.
int64_t TrackBlock(const TTrajectoryConstants& k, int32_t first, int32_t count, int32_t seed,
                   const TBlockTables& tables, std::vector<TTouchdown>& out, const std::function<bool()>& stop,
                   bool* completed);

// The two kernels by name: just-in-time random numbers (A), and the precalculated table with the profile
// tables (B).
int64_t TouchdownKernelA(const TTrajectoryConstants& k, int32_t first, int32_t count, int32_t seed,
                         std::vector<TTouchdown>& out, const std::function<bool()>& stop, bool* completed);
int64_t TouchdownKernelB(const TTrajectoryConstants& k, int32_t first, int32_t count, int32_t seed,
                         const TBlockTables& tables, std::vector<TTouchdown>& out, const std::function<bool()>& stop,
                         bool* completed);

// One trajectory of the just-in-time kernel with a given Gaussian stream (tests and benchmarks).
int64_t TrackTrajectoryJustInTime(const TTrajectoryConstants& k, int32_t particle, TGaussianGenerator& random,
                                  std::vector<TTouchdown>& out);
