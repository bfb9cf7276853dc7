/*
 * Holds the backward and the forward kernel to one shared table of surface-layer cases, so both
 * must agree with the same numbers. For each case the Monin-Obukhov length goes into both inputs,
 * the constants are built anew, and the profile functions are evaluated at the case's height; no
 * trajectory is run.
 */
#include "atmosphere/SimilarityCases.h"
#include "dispersion/ForwardKernel.h"
#include "dispersion/KernelInputs.h"
#include "dispersion/TouchdownKernel.h"

#include <gtest/gtest.h>

namespace {

using vortisan::test::ForwardConstantsFor;
using vortisan::test::SimilarityCaseA;
using vortisan::test::SimilarityCases;
using vortisan::test::SimilarityCaseZo;
using vortisan::test::SimilarityTolerance;
using vortisan::test::TrajectoryConstantsFor;
using vortisan::test::TSimilarityCase;
using vortisan::test::TypicalForwardInput;
using vortisan::test::TypicalTrajectoryInput;

// Both kernels over the reference cases (Zo = 0.01 m, a = 1.25, u* = 1): psi with pi/2 written 1.570796,
// the mean wind, its shear, and the forward layer's sigma_w^2 and time step
// dt = mu 2 sigma_w^2/(C0 eps) with C0 = 2 k (1 + a^4)/(r a).
TEST(KernelSimilarityTest, BothKernelsFollowTheReferenceSurfaceLayer)
{
    const double a = SimilarityCaseA, mu = 0.02, r = 0.5;
    // With a = 1.25 and r = 0.5: 0.8 x (1 + 2.44140625) / 0.625 = 4.405.
    const double c0 = 2.0 * 0.4 * (1.0 + a * a * a * a) / (r * a);
    TTrajectoryInput backwardInput = TypicalTrajectoryInput();
    backwardInput.Zo = SimilarityCaseZo;
    backwardInput.TimeScaleRatio = mu;
    backwardInput.TrackingDistance = 100.0;
    backwardInput.SigmaWn = a;
    backwardInput.SecondRatio = r;
    TForwardInput forwardInput = TypicalForwardInput();
    forwardInput.Zs = 1.5;
    forwardInput.Zo = SimilarityCaseZo;
    forwardInput.SigmaWn = a;
    forwardInput.TimeScaleRatio = mu;
    forwardInput.SecondRatio = r;
    // No particle is released here, so the counts need only be accepted by BuildForwardConstants.
    forwardInput.ParticleCount = 10;
    forwardInput.GroupCount = 1;
    for (const TSimilarityCase& c : SimilarityCases) {
        // The unstable psi has pi/2 as a term, so the shorter constant moves it by about -3.3e-7;
        // the stable form has no such term. U needs no shift, because it takes the difference of
        // psi between z and Zo, where the constant cancels.
        const double stored = c.L > 0.0 ? c.PsiM : c.PsiM + (StoredHalfPi - HalfPi);
        backwardInput.MOLength = c.L;
        const TTrajectoryConstants b = TrajectoryConstantsFor(backwardInput);
        EXPECT_NEAR(SimilarityFunction(b, c.Z), stored, SimilarityTolerance(stored)) << c.What;
        EXPECT_NEAR(KernelWindSpeed(b, c.Z), c.U, SimilarityTolerance(c.U)) << c.What;
        EXPECT_NEAR(KernelWindShear(b, c.Z), c.Shear, SimilarityTolerance(c.Shear)) << c.What;

        forwardInput.MOLength = c.L;
        const TForwardConstants f = ForwardConstantsFor(forwardInput);
        EXPECT_NEAR(SurfaceLayerPsi(c.Z, c.L), stored, SimilarityTolerance(stored)) << c.What;
        EXPECT_NEAR(ForwardWindSpeed(f, c.Z), c.U, SimilarityTolerance(c.U)) << c.What;
        EXPECT_NEAR(ForwardWindShear(f, c.Z), c.Shear, SimilarityTolerance(c.Shear)) << c.What;
        const TForwardLayerSample s = TForwardSurfaceLayer(f, nullptr).At(c.Z);
        // With u* = 1, sigma_w is a times the case's factor F.
        const double sigmaW2 = a * a * c.F * c.F;
        const double dt = mu * 2.0 * sigmaW2 / (c0 * c.Eps);
        EXPECT_NEAR(s.SigmaW2, sigmaW2, SimilarityTolerance(sigmaW2)) << c.What;
        EXPECT_NEAR(s.Dt, dt, SimilarityTolerance(dt)) << c.What;
        // The sample's shear is already multiplied by its time step, unlike the result of
        // ForwardWindShear.
        EXPECT_NEAR(s.Shear, c.Shear * dt, SimilarityTolerance(c.Shear * dt)) << c.What;
    }
}

} // namespace
