// The surface-layer model's reset of invalid parameters while the simulation is at rest, and its
// reactions to a new roughness of the map surface and to the temperature field.
#include "AtmosphereTestDoubles.h"
#include "FieldFixtures.h"

#include "atmosphere/TTemperatureField.h"
#include "project/TClock.h"
#include "shapes/TMapSurface.h"

#include <functional>

namespace vortisan::test {
namespace {

class TMOSurfaceLayerModelResetTest : public AtmosphereFixture
{};

// Runs an action in one pass of every step; last in the list, so it sees what the passes before left.
class TPassProbe : public TMapObject
{
public:
    TPassProbe(TProject* project, uint8_t pass, std::function<void()> action)
        : TMapObject(project), Pass(pass), Action(std::move(action))
    {
        Kind = TTestObject::TestKind;
        BaseName = Name = "Pass Probe";
        AddToProject(true);
    }
    void OnClockEvent(float, uint8_t pass) override
    {
        if (pass == Pass)
            Action();
    }
    uint8_t Pass;
    std::function<void()> Action;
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

// With a given-mode thermometer the field writes the model's own screen-temperature estimate back in
// pass 17 of every step; that must not outdate the model for the passes after it. While the user gives
// the screen temperature, a new value does outdate it.
TEST_F(TMOSurfaceLayerModelResetTest, AGivenThermometerLeavesTheModelValidThroughAStep)
{
    TTemperatureField& field = *Project->Atmosphere->TemperatureField;
    new TTestThermometer(Project.get(), 0, 2.0, 12.0);
    ASSERT_EQ(field.UseSensors, 1);
    std::vector<bool> validInPass33;
    new TPassProbe(Project.get(), 33, [&] { validInPass33.push_back(Model->IsValid()); });
    Project->Clock->Step();
    ASSERT_EQ(validInPass33.size(), 1u) << "one step ran";
    EXPECT_TRUE(validInPass33[0]);
    EXPECT_DOUBLE_EQ(field.ScreenTemperature, Model->GetTemperatureAt(1.5)) << "the estimate was written back";
    Project->Clock->Rewind();

    Project->DeleteObject(MapObjectList().Items().back(), true); // the probe
    for (TMapObject* object : MapObjectList().Items())
        if (object->Kind == KindCode(TKind::Thermometer))
            object->SetGivenMode(1);
    ASSERT_EQ(field.UseSensors, 0);
    Model->SetValid(true);
    field.SetScreenTemperature(field.ScreenTemperature + 5.0);
    EXPECT_FALSE(Model->IsValid()) << "a screen temperature the user gives is the model's input";
}

} // namespace
} // namespace vortisan::test
