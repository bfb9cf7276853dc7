// The surface layer as the wind model publishes it, the road by which Zo reaches the LS models, and
// the one roughness limit both Zo forms call.
#include "AtmosphereTestDoubles.h"

#include "atmosphere/TSurfaceLayerState.h"
#include "mapobjects/TGroundSurface.h"

namespace vortisan::test {
namespace {

class TSurfaceLayerStateTest : public AtmosphereFixture
{};

TEST_F(TSurfaceLayerStateTest, TheStateCarriesTheGroundsZoAndTheModelsFit)
{
    ASSERT_TRUE(Surface().SetZo(0.05));
    Model->SetUStar(0.3);
    Model->SetMOLength(-10.0);
    Model->Calculate(0.0f);
    ASSERT_TRUE(Model->IsValid());
    const TSurfaceLayerState state = SurfaceLayerStateOf(Project.get());
    EXPECT_TRUE(state.Modelled);
    EXPECT_TRUE(state.Valid);
    EXPECT_DOUBLE_EQ(state.Zo, 0.05);
    EXPECT_DOUBLE_EQ(state.UStar, 0.3);
    EXPECT_DOUBLE_EQ(state.MOLength, -10.0);
    // Ratios that follow L, with zi = 1000 m: q = (zi / (-k L))^(2/3) = 250^(2/3) = 39.6850;
    // sigma_u/u* = sqrt(0.35 q + 6.25) = 4.487734, sigma_v/u* = sqrt(0.35 q + 4) = 4.229629.
    EXPECT_NEAR(state.SigmaURatioFor(-10.0), 4.487734, 1e-6);
    EXPECT_NEAR(state.SigmaVRatioFor(-10.0), 4.229629, 1e-6);
    // A given ratio holds at any L.
    TSurfaceLayerState given = state;
    given.SigmaUGiven = given.SigmaVGiven = true;
    given.SigmaURatio = 3.1;
    given.SigmaVRatio = 2.7;
    EXPECT_DOUBLE_EQ(given.SigmaURatioFor(-10.0), 3.1);
    EXPECT_DOUBLE_EQ(given.SigmaVRatioFor(-10.0), 2.7);

    // A new roughness on the ground reaches the state through the model, before the next fit.
    ASSERT_TRUE(Surface().SetZo(0.02));
    EXPECT_DOUBLE_EQ(SurfaceLayerStateOf(Project.get()).Zo, 0.02);
}

// Zo that a model fits is the published one: the ground holding (or being given) another while the
// roughness is unknown changes nothing until the next calculation.
TEST_F(TSurfaceLayerStateTest, WhileZoIsFittedTheStateKeepsThePublishedZoAndNotTheGrounds)
{
    ASSERT_TRUE(Surface().SetZo(0.05));
    Model->SetUStar(0.3);
    Model->SetMOLength(-10.0);
    Model->Calculate(0.0f);
    Surface().SetRoughnessUnknown(true);
    ASSERT_TRUE(Surface().SetZo(0.02));
    EXPECT_DOUBLE_EQ(SurfaceLayerStateOf(Project.get()).Zo, 0.05);
}

TEST_F(TSurfaceLayerStateTest, TheStateOfACalculationHoldsUntilTheNextOne)
{
    Model->SetUStar(0.3);
    Model->SetMOLength(-10.0);
    Model->Calculate(0.0f);
    ASSERT_TRUE(Model->IsValid());

    // New settings outdate the model; the consumers go on reading the period's layer until it runs.
    Model->SetUStar(0.5);
    Model->SetMOLength(-50.0);
    TSurfaceLayerState state = SurfaceLayerStateOf(Project.get());
    EXPECT_DOUBLE_EQ(state.UStar, 0.3);
    EXPECT_DOUBLE_EQ(state.MOLength, -10.0);

    Model->Calculate(0.0f);
    state = SurfaceLayerStateOf(Project.get());
    EXPECT_DOUBLE_EQ(state.UStar, 0.5);
    EXPECT_DOUBLE_EQ(state.MOLength, -50.0);
}

TEST(TSurfaceLayerStateWithoutModelTest, WithoutAProjectTheStateIsNeutralOverTheDefaultZo)
{
    const TSurfaceLayerState state = SurfaceLayerStateOf(nullptr);
    EXPECT_FALSE(state.Modelled);
    EXPECT_FALSE(state.Valid);
    EXPECT_DOUBLE_EQ(state.Zo, 0.01);
    EXPECT_DOUBLE_EQ(state.MOLength, 100000.0);
    EXPECT_DOUBLE_EQ(GroundZo(nullptr), 0.01);
}

TEST(TGroundSurfaceRuleTest, TheRoughnessLimitIsFifteenCentimetresUnlessOverridden)
{
    struct TCase
    {
        double Zo;
        bool Overridden;
        bool Above;
        double Shown;
    };
    const TCase cases[] = {
        {0.15, false, false, 0.15}, {0.1500001, false, true, 0.15}, {0.5, false, true, 0.15},
        {0.5, true, false, 0.5},    {0.001, false, false, 0.001},
        // 15 cm read back through a unit's factor, a rounding above: still at the limit.
        {0.15 * (1.0 + 1e-12), false, false, 0.15 * (1.0 + 1e-12)},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TGroundSurface::ZoAboveLimit(c.Zo, c.Overridden), c.Above) << c.Zo << " " << c.Overridden;
        EXPECT_DOUBLE_EQ(TGroundSurface::ZoWithinLimit(c.Zo, c.Overridden), c.Shown) << c.Zo << " " << c.Overridden;
    }
    EXPECT_TRUE(TGroundSurface::IsZoChange(TGroundSurface::ZoChanged));
    EXPECT_TRUE(TGroundSurface::IsZoChange(TGroundSurface::ZoUnitChanged));
    EXPECT_FALSE(TGroundSurface::IsZoChange(35)) << "the surface type's code";
}

} // namespace
} // namespace vortisan::test
