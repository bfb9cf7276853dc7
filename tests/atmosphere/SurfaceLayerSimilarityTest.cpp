/*
 * Holds each form of the surface-layer relations to one shared table of reference cases: the
 * stability corrections, the mean wind and its shear, sigma w, and the dissipation rate. The tests
 * loop over the table, take 1/L from the case and call the forms in turn, so forms that answer the
 * same question are held to the same number and thereby to each other. Forms that apply to one
 * sign of L are called in a branch on that sign. Some forms carry pi/2 rounded to six decimals,
 * and their expected psi_m is shifted to match. The tests share nothing but the constant table and
 * can run in any order.
 */
#include "atmosphere/SimilarityCases.h"

#include "atmosphere/ProfileFit.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/SurfaceLayerSimilarity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vortisan::test::SimilarityCaseA;
using vortisan::test::SimilarityCases;
using vortisan::test::SimilarityCaseZo;
using vortisan::test::SimilarityTolerance;
using vortisan::test::TSimilarityCase;

// psi_m of a case as the forms with pi/2 written 1.570796 give it.
double StoredPsiM(double psiM, double moLength)
{
    // Pi/2 is an added term of the unstable psi_m and is absent from the stable one, so a positive
    // L leaves the value as it is. With 1.570796 for 1.5707963268 the unstable value drops by
    // about 3.3e-7.
    return moLength > 0.0 ? psiM : psiM + (StoredHalfPi - HalfPi);
}

TEST(SurfaceLayerSimilarityTest, EveryFormOfTheStabilityCorrectionsAgreesWithTheReferenceCases)
{
    for (const TSimilarityCase& c : SimilarityCases) {
        const double inverseL = 1.0 / c.L;
        const double stored = StoredPsiM(c.PsiM, c.L);
        EXPECT_NEAR(PsiMomentum(c.Z, inverseL), c.PsiM, SimilarityTolerance(c.PsiM)) << c.What;
        EXPECT_NEAR(PsiMomentum(c.Z, inverseL, StoredHalfPi), stored, SimilarityTolerance(stored)) << c.What;
        EXPECT_NEAR(PsiMomentumForMOLength(c.Z, c.L), stored, SimilarityTolerance(stored)) << c.What;
        EXPECT_NEAR(PsiHeat(c.Z, inverseL), c.PsiH, SimilarityTolerance(c.PsiH)) << c.What;
        if (c.L < 0.0) {
            // The unstable forms take this one product in place of height and length, so they may
            // be called for a negative L alone.
            const double t = UnstableProfileFactor * c.Z / c.L;
            EXPECT_NEAR(UnstablePsiMomentum(t, HalfPi), c.PsiM, SimilarityTolerance(c.PsiM)) << c.What;
            EXPECT_NEAR(UnstablePsiHeat(t), c.PsiH, SimilarityTolerance(c.PsiH)) << c.What;
        }
    }
}

TEST(SurfaceLayerSimilarityTest, EveryFormOfTheMeanWindAndItsShearAgreesWithTheReferenceCases)
{
    const double zo = SimilarityCaseZo;
    for (const TSimilarityCase& c : SimilarityCases) {
        const double inverseL = 1.0 / c.L;
        // The profile uses the difference of the corrections at z and at Zo. Both come from the
        // form with the default pi/2, so that constant cancels.
        const double psiZo = PsiMomentum(zo, inverseL);
        EXPECT_NEAR(LogProfileWindSpeed(std::log(c.Z / zo), PsiMomentum(c.Z, inverseL), psiZo, InverseVonKarmanConstant),
                    c.U, SimilarityTolerance(c.U))
            << c.What;
        // The wind model's profile at u* = 0.3 m/s is 0.3 times the case's.
        EXPECT_NEAR(WindSpeedAtHeight(c.Z, 0.3, inverseL, zo), 0.3 * c.U, SimilarityTolerance(c.U)) << c.What;
        EXPECT_NEAR(WindShear(c.Z, inverseL), c.Shear, SimilarityTolerance(c.Shear)) << c.What;
        EXPECT_NEAR(WindShearByPower(c.Z, inverseL), c.Shear, SimilarityTolerance(c.Shear)) << c.What;
        if (c.L > 0.0) {
            EXPECT_NEAR(StableWindShear(c.Z, inverseL), c.Shear, SimilarityTolerance(c.Shear)) << c.What;
        } else {
            // The base stays above 1 because L is negative in this branch. The root is worked out
            // once and handed to both folded forms.
            const double x = std::pow(1.0 - UnstableProfileFactor * c.Z / c.L, 0.25);
            EXPECT_NEAR(UnstableWindShearOfX(c.Z, x), c.Shear, SimilarityTolerance(c.Shear)) << c.What;
            // The folded form takes psi_m(Zo) as written with 1.570796, whose constant it subtracts.
            EXPECT_NEAR(UnstableWindSpeedOfX(c.Z, x, 1.0 / zo, PsiMomentum(zo, inverseL, StoredHalfPi)), c.U,
                        SimilarityTolerance(c.U))
                << c.What;
        }
    }
}

TEST(SurfaceLayerSimilarityTest, SigmaWAndTheDissipationRateAgreeWithTheReferenceCases)
{
    const double a = SimilarityCaseA;
    for (const TSimilarityCase& c : SimilarityCases) {
        const double inverseL = 1.0 / c.L;
        EXPECT_NEAR(SigmaWFactor(c.Z, inverseL), c.F, SimilarityTolerance(c.F)) << c.What;
        if (c.L < 0.0) {
            // The exponent written 0.33333333 is short of 1/3 by 3.3e-9 and ln(1 - t) = 3 ln F, so F differs
            // from the case by the factor exp(-1e-8 ln F), (1 - 1e-8 ln F) to first order.
            const double t = SigmaWUnstableFactor * c.Z / c.L;
            // For F = 2 this is 1e-8 * 0.693 = 6.9e-9, far above the 1e-14 allowed below, so the
            // shift cannot be left out. The second-order term, about 2e-17, can.
            const double relative = 1e-8 * std::log(c.F);
            EXPECT_NEAR(StatisticsSigmaWFactor(t), c.F * (1.0 - relative), 1e-14 * c.F) << c.What;
            // This form gives the reciprocal of the factor, so the shift enters with the opposite
            // sign.
            EXPECT_NEAR(NeutralSigmaWCorrection(t), (1.0 + relative) / c.F, 1e-14 / c.F) << c.What;
        }
        EXPECT_NEAR(DissipationPhi(c.Z, inverseL, a), c.PhiEps, SimilarityTolerance(c.PhiEps)) << c.What;
        EXPECT_NEAR(DissipationRate(c.Z, inverseL, a, 1.0), c.Eps, SimilarityTolerance(c.Eps)) << c.What;
        // eps grows with u*^3.
        EXPECT_NEAR(DissipationRate(c.Z, inverseL, a, 2.0), 8.0 * c.Eps, 8.0 * SimilarityTolerance(c.Eps)) << c.What;
        // The stable form does without the constant a, while the unstable one takes its fourth
        // power ready made, together with the sigma w factor of the case.
        if (c.L > 0.0)
            EXPECT_NEAR(StableDissipationPhi(c.Z, inverseL), c.PhiEps, SimilarityTolerance(c.PhiEps)) << c.What;
        else
            EXPECT_NEAR(
                UnstableDissipationPhi(c.F, std::pow(1.0 - DissipationUnstableFactor * c.Z / c.L, 0.25), a * a * a * a),
                c.PhiEps, SimilarityTolerance(c.PhiEps))
                << c.What;
    }
}

TEST(SurfaceLayerSimilarityTest, TheProfileFitsCorrectionsAgreeWithTheReferenceCases)
{
    // The fit's terms for 1/L: u* = 1, T* = 1/L with a temperature scale of 1 gives L.
    for (const TSimilarityCase& c : SimilarityCases) {
        const TProfileTerms terms = ProfileTerms(1.0, 1.0 / c.L, 1.0);
        const double stored = StoredPsiM(c.PsiM, c.L);
        // The fit's psi_m is held to the shifted value because it carries the rounded pi/2. Its
        // psi_h has no such term and is held to the case itself.
        EXPECT_NEAR(ProfilePsiM(c.Z, terms), stored, SimilarityTolerance(stored)) << c.What;
        EXPECT_NEAR(ProfilePsiH(c.Z, terms), c.PsiH, SimilarityTolerance(c.PsiH)) << c.What;
    }
}

} // namespace
