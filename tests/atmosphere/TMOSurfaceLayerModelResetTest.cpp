// The surface-layer model's reset of invalid parameters while the simulation is at rest, and its
// reaction to a new roughness of the map surface.
#include "AtmosphereTestDoubles.h"

#include "shapes/TMapSurface.h"

namespace vortisan::test {
namespace {

class TMOSurfaceLayerModelResetTest : public AtmosphereFixture
{
};

// An L of 0 stops every path before it divides by L: the reset leaves no temperature scale behind,
// neither an infinite one nor a stale one.
TEST_F(TMOSurfaceLayerModelResetTest, AnObukhovLengthOfZeroGivesNoTemperatureScale)
{
    for (bool showNotice : {false, true}) {
        Session().Program.Defaults.SurfaceLayerModel.ShowResetNotice = false;
        Model->StabilitySource = 0;
        Model->TStar = 5.0;
        Model->MOLength = 0.0;
        Model->MOLengthValid = true;
        Model->SetErrorCode(TMOSurfaceLayerModel::StabilityError, false);
        Model->UStarValid = false;
        Model->ResetInvalidParameters(showNotice);
        EXPECT_EQ(Model->TStar, 0.0) << "notice " << showNotice;
    }
}

// Clearing the change set at rest resets what a sensor source left invalid; during a run it does not.
TEST_F(TMOSurfaceLayerModelResetTest, ClearingTheChangeSetAtRestResetsAnInvalidUStar)
{
    struct Case
    {
        bool AtRest;
        bool Reset;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        Session().Project.SimulationAtRest = c.AtRest;
        Model->UStarSource = 1;
        Model->UStar = 7.0;
        Model->UStarValid = false;
        Model->ClearChangeSet();
        EXPECT_EQ(Model->UStarValid, c.Reset) << "at rest " << c.AtRest;
        if (c.Reset)
            EXPECT_DOUBLE_EQ(Model->UStar, Model->SigmaU / Model->SigmaURatio);
        else
            EXPECT_EQ(Model->UStar, 7.0);
    }
    Session().Project.SimulationAtRest = true;
}

// A new Zo of the map surface makes the results out of date, unless a model is computing Zo.
TEST_F(TMOSurfaceLayerModelResetTest, ANewZoOfTheMapSurfaceMakesTheModelNotValid)
{
    for (bool roughnessUnknown : {false, true}) {
        Surface().SetRoughnessUnknown(roughnessUnknown);
        Model->SetValid(true);
        ASSERT_TRUE(Surface().SetZo(Surface().Zo == 0.05 ? 0.02 : 0.05));
        EXPECT_EQ(Model->IsValid(), roughnessUnknown) << "roughness unknown " << roughnessUnknown;
    }
}

} // namespace
} // namespace vortisan::test
