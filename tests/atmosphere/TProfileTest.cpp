// The surface-layer profile of a tower: what it can calculate from its sensors, its settings and
// messages, its record, its Richardson estimate and fit at pass 4, whose residual reaches the model, and
// the model running from it as its speed-profile source.
#include "ProfileTestDoubles.h"

#include "../mapobjects/RecordRoundTrip.h"
#include "../project/ClockFixtures.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "project/TClock.h"

#include <algorithm>

using namespace vortisan::test;

// The fixture has external linkage, as the tests derived from it do.
class TProfileTest : public AtmosphereFixture
{
protected:
    // Looks for the very same object, not for one with equal settings.
    static bool Contains(const std::vector<TProfile*>& list, const TProfile* profile)
    {
        return std::find(list.begin(), list.end(), profile) != list.end();
    }
    // Gives the first summary line, or an empty string when there is none, so a missing summary
    // fails the comparison instead of reading past the end of the list.
    static std::string SummaryOf(const TProfile& profile)
    {
        TStringList lines;
        profile.WriteSummary(lines);
        return lines.Empty() ? std::string() : lines.Text(0);
    }
};

namespace {

using Levels = std::vector<std::pair<double, double>>;

// Four anemometers and four thermometers of a slightly unstable afternoon.
const Levels FourWinds{{1.0, 2.0}, {2.0, 2.6}, {4.0, 3.3}, {8.0, 3.9}};
// The pairs are height in m and temperature in C. The fall of 0.65 C over 7 m is far steeper than
// the adiabatic rate of about 0.01 C per m, which is what makes the layer unstable and the
// Monin-Obukhov length negative.
const Levels FourTemperatures{{1.0, 20.0}, {2.0, 19.7}, {4.0, 19.5}, {8.0, 19.35}};

} // namespace

TEST_F(TProfileTest, WhatAProfileCanCalculateFollowsTheSensorsOfItsTower)
{
    // The cases sit on both sides of the limits. Three wind levels are too few for a speed fit and
    // four are enough, while two levels of wind and temperature allow a bulk Richardson estimate.
    // Four anemometers do not help when two of them stand at 2 and 2.005 m, which counts as a
    // repeated height, or when all speeds are zero. Four levels of each serve both methods, so
    // that profile belongs in both lists.
    const struct
    {
        const char* Name;
        Levels Winds;
        Levels Temperatures;
        int8_t Mode;
        bool Active;
        bool FitCapable;
        bool RiCapable;
        const char* Summary;
    } cases[] = {
        {"three anemometers",
         {{1, 2}, {2, 3}, {4, 4}},
         {},
         ProfileMode::None,
         false,
         false,
         false,
         " Insufficient sensors for profile"},
        {"four anemometers",
         {{1, 2}, {2, 3}, {4, 4}, {8, 5}},
         {},
         ProfileMode::SpeedFit,
         true,
         true,
         false,
         " Profile can determine parameters"},
        {"two anemometers 5 mm apart",
         {{1, 2}, {2, 3}, {2.005, 3}, {8, 5}},
         {},
         ProfileMode::None,
         false,
         false,
         false,
         " Repeated sensor heights; no profile calculation"},
        {"all speeds zero",
         {{1, 0}, {2, 0}, {4, 0}, {8, 0}},
         {},
         ProfileMode::None,
         false,
         false,
         false,
         " All wind speeds are zero"},
        {"two levels of each",
         {{2, 3}, {8, 4.5}},
         {{2, 15}, {8, 14}},
         ProfileMode::BulkRichardson,
         true,
         false,
         true,
         " Bulk Ri calculation possible"},
        {"four levels of each", FourWinds, FourTemperatures, ProfileMode::FullFit, true, true, true,
         " Profile can determine parameters"},
    };
    for (const auto& c : cases) {
        TTowerRig rig(Project.get(), "Tower", c.Winds, c.Temperatures);
        const TProfile& profile = *rig.Profile;
        EXPECT_EQ(profile.Mode, c.Mode) << c.Name;
        EXPECT_EQ(profile.Active, c.Active) << c.Name;
        // The lists are asked about this one profile, so profiles of other towers in them would
        // not disturb the result.
        EXPECT_EQ(Contains(FitCapableProfiles(), &profile), c.FitCapable) << c.Name;
        EXPECT_EQ(Contains(RiCapableProfiles(), &profile), c.RiCapable) << c.Name;
        EXPECT_EQ(SummaryOf(profile), c.Summary) << c.Name;
    }
}

TEST_F(TProfileTest, SensorsAreSortedByHeightAndASonicStandsInBothLists)
{
    TTowerRig rig(Project.get(), "Tower", {{8.0, 4.0}, {1.0, 2.0}, {4.0, 3.0}}, {{6.0, 18.0}});
    auto* sonic = new TWindSensorDouble(Project.get(), KindCode(TKind::SonicAnemometer), 3.0);
    sonic->Speed = 2.8;
    sonic->MeanTemperature = 18.5;
    // A sensor in calculated mode is no measurement.
    auto* calculated = new TWindSensorDouble(Project.get(), KindCode(TKind::CupAnemometer), 2.0);
    // If this sensor were taken, its height of 2.0 would show up in the list of wind heights
    // below.
    calculated->GivenMode = 1;
    rig.Platform->Sensors.push_back(sonic);
    rig.Platform->Sensors.push_back(calculated);
    // The two sensors were put into the platform's list by hand, so the profile has to read that
    // list again before its own lists and mode are right.
    rig.Profile->RefreshSensors();

    std::vector<double> windHeights;
    for (const TMapObject* sensor : rig.Profile->GetWindSensors())
        windHeights.push_back(dynamic_cast<const TSensorReadout*>(sensor)->GetHeight());
    // The rig gave 8, 1 and 4 in that order, and the sonic at 3 m has to be sorted in between.
    EXPECT_EQ(windHeights, (std::vector<double>{1.0, 3.0, 4.0, 8.0}));
    ASSERT_EQ(rig.Profile->GetTemperatureSensorCount(), 2);
    // The sonic at 3 m comes before the rig's thermometer at 6 m, so this list is sorted by height
    // as well.
    EXPECT_EQ(rig.Profile->GetTemperatureSensors().front(), sonic);
    EXPECT_TRUE(rig.Profile->IsProfileSensor(sonic));
    EXPECT_FALSE(rig.Profile->IsProfileSensor(calculated));
    // The sonic brings the wind levels to four, enough for a speed fit. There are also two levels
    // of each quantity, as a bulk Richardson estimate needs, but the fit goes first.
    EXPECT_EQ(rig.Profile->Mode, ProfileMode::SpeedFit);
}

TEST_F(TProfileTest, SettingsRaiseTheirWarningsAndSwitchingZoLimitsOffResetsThem)
{
    TTowerRig rig(Project.get(), "North Tower", FourWinds, {});
    TProfile& profile = *rig.Profile;
    // Set by hand so that the next line has something to clear: results worked out with the old
    // uncertainty no longer count as calculated.
    profile.Calculated = true;
    profile.SetSpeedUncertainty(0.6);
    EXPECT_FALSE(profile.Calculated);
    EXPECT_TRUE(profile.WarningCodes.Has(TProfile::SpeedSettingsWarning));
    // Unit 2 is Fahrenheit. An uncertainty is a difference, so it is converted by the factor 1.8
    // alone, without the offset of 32.
    profile.SetTemperatureUncertaintyUnits(2);
    profile.SetTemperatureUncertaintyInUnits(1.8); // 1.8 F = 1 C
    EXPECT_DOUBLE_EQ(profile.TemperatureUncertainty, 1.0);
    EXPECT_DOUBLE_EQ(profile.GetTemperatureUncertaintyInUnits(), 1.8);
    TStringList warnings;
    profile.AppendWarningMessages(warnings);
    ASSERT_EQ(warnings.Count(), 2u);
    EXPECT_EQ(warnings.Text(0), rig.Tower->Name + ": specified profile speed uncertainty exceeds 0.5 m/s.");
    // The message leads to the tower, the object that stands on the map, and not to the profile.
    EXPECT_EQ(warnings[0].Object, rig.Tower);
    EXPECT_EQ(warnings.Text(1), rig.Tower->Name + ": specified profile temperature uncertainty exceeds 0.5C.");

    profile.SetSpeedUncertainty(0.05);
    EXPECT_FALSE(profile.WarningCodes.Has(TProfile::SpeedSettingsWarning));
    profile.SetMinimumSpeedUnits(3); // kph
    profile.SetMinimumSpeedInUnits(4.0); // 4 kph = 1.11 m/s
    // The minimum speed shares its warning code with the speed uncertainty, so the code is back
    // although the uncertainty is now within bounds.
    EXPECT_TRUE(profile.WarningCodes.Has(TProfile::SpeedSettingsWarning));

    profile.SetZoLimited(true);
    profile.SetZoMinimum(0.01);
    profile.SetZoMaximum(0.05);
    profile.SetZoLimited(false);
    // The narrower limits of 0.01 and 0.05 are lost when limiting is switched off. The wide range
    // from 1e-6 to 1 takes their place.
    EXPECT_EQ(profile.ZoMinimum, 1e-6);
    EXPECT_EQ(profile.ZoMaximum, 1.0);
}

TEST_F(TProfileTest, TheProfileAnswersWithItsTowersNameAndPositionAndOffersFiveChannels)
{
    TTowerRig rig(Project.get(), "Mast", FourWinds, FourTemperatures, TPoint{120, 80});
    TProfile& profile = *rig.Profile;
    EXPECT_EQ(profile.GetDisplayName(), "Profile on " + rig.Tower->Name);
    EXPECT_EQ(profile.GetPosition(), (TPoint{120, 80}));
    ASSERT_EQ(profile.GetDataBus().Count(), 5);
    EXPECT_EQ(profile.GetDataBus().GetChannel(3)->Label, "L (m)");
    // Written straight into the profile, with no pass in between: the channel text is made from
    // the value held at the time of asking.
    profile.MOLength = -42.5;
    EXPECT_EQ(profile.GetChannelTextDefault(profile.GetDataBus().GetChannel(3)), "-42.5");
    // A channel that is not one of the five reads as missing.
    EXPECT_EQ(profile.GetChannelText(rig.Tower->GetDataBus().GetChannel(0), nullptr), "-9999");
    EXPECT_TRUE(profile.HasChannels(nullptr));
}

TEST_F(TProfileTest, AProfileIsSavedAndReadBackWithItsSettingsAndResults)
{
    TTowerRig rig(Project.get(), "Tower", FourWinds, FourTemperatures);
    TProfile& profile = *rig.Profile;
    profile.SetTemperatureWeighting(2);
    profile.SetZoLimited(true);
    profile.SetZoMaximum(0.3);
    profile.UStar = 0.41;
    profile.MOLength = -23.0;
    // Any value other than zero will do here, as the copy has to come back with zero.
    profile.Residual = 7.0;
    profile.RichardsonHeight = 3.5;

    bool loadOK = false;
    TProfile* copy = RoundTrip<TProfile>(Project.get(), profile, loadOK);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(copy->TemperatureWeighting, 2);
    EXPECT_TRUE(copy->ZoLimited);
    EXPECT_EQ(copy->ZoMaximum, 0.3);
    EXPECT_EQ(copy->UStar, 0.41);
    EXPECT_EQ(copy->MOLength, -23.0);
    EXPECT_EQ(copy->RichardsonHeight, 3.5);
    EXPECT_EQ(copy->Mode, ProfileMode::FullFit);
    // The record holds the platform's id. It becomes a pointer when the links are resolved.
    EXPECT_EQ(copy->OwnerId, rig.Platform->ObjectId);
    // The residual is not kept.
    EXPECT_EQ(copy->Residual, 0.0);

    // The platform has to be in the project by now, since it is looked up by the id that was read.
    copy->ResolveLinks();
    EXPECT_EQ(copy->GetPlatform(), rig.Platform);
    EXPECT_TRUE(Project->LoadOK);
    // A profile whose platform is gone cannot stand: the project does not load.
    copy->OwnerId = 999999;
    // No object has this id. The flag was still true after the first call, so the failure comes
    // from this one.
    copy->ResolveLinks();
    EXPECT_FALSE(Project->LoadOK);
}

TEST_F(TProfileTest, TheRichardsonEstimateOfATowerTakesTheLevelsOfItsSensors)
{
    // The levels of the kernel's hand calculation: Ri = -0.09090677327771018 at 5 m over Zo = 0.05 m.
    ASSERT_TRUE(Surface().SetZo(0.05));
    // With two levels of each quantity the tower can give a Richardson estimate but no fit.
    TTowerRig rig(Project.get(), "Tower", {{2.0, 3.0}, {8.0, 4.5}}, {{2.0, 15.0}, {8.0, 14.0}});
    Model->UStarSource = 2;
    // Pass 4 is when a profile does its calculation; the test calls it directly, without running
    // the clock.
    rig.Profile->OnClockEvent(0.0F, 4);
    EXPECT_TRUE(rig.Profile->ResultsOK);
    EXPECT_TRUE(rig.Profile->Valid);
    EXPECT_TRUE(rig.Profile->Calculated);
    // The mean temperature is 14.5 C = 287.65 K, and 9.806 / 287.65 * (14 - 15) * (8 - 2) / (4.5 -
    // 3)^2 = -0.090907.
    EXPECT_NEAR(rig.Profile->RichardsonNumber, -0.09090677327771018, 1e-14);
    // In unstable air the length is the height over Ri: 5 / -0.090907 = -55.0014 m, where 5 m is
    // halfway between the two levels.
    EXPECT_NEAR(rig.Profile->MOLength, -55.00140220273302, 1e-9);
    EXPECT_NEAR(rig.Profile->UStar, 0.3593833810987459, 1e-7);
    // Compared exactly, because the roughness is taken over from the surface and not worked out.
    EXPECT_EQ(rig.Profile->Zo, 0.05);
}

TEST_F(TProfileTest, TwoTowersEachKeepTheirOwnResidualAndOnlyTheModelsSourceWritesTheModels)
{
    TTowerRig first(Project.get(), "West", FourWinds, FourTemperatures);
    TTowerRig second(Project.get(), "East", {{1.0, 1.5}, {2.0, 2.3}, {4.0, 2.7}, {8.0, 3.6}},
                     {{1.0, 21.0}, {2.0, 20.6}, {4.0, 20.5}, {8.0, 20.1}}, TPoint{400, 200});
    Model->SetSpeedProfile(first.Profile);
    ASSERT_EQ(Model->GetSpeedProfile(), first.Profile);
    // A fit gives up its results when the clock is not passing events on, so the flag has to be
    // set for these direct calls.
    Project->Clock->PassEventsOn = true;

    first.Profile->DeriveParameters(false);
    EXPECT_TRUE(first.Profile->ResultsOK);
    EXPECT_GT(first.Profile->Residual, 0.0);
    EXPECT_EQ(Model->Residual, first.Profile->Residual);

    // The second tower fits and fills its own channel, but the model's residual stays the first's.
    second.Profile->DeriveParameters(false);
    EXPECT_TRUE(second.Profile->ResultsOK);
    // The readings of the towers differ so that their residuals do too. With equal residuals the
    // next check could not tell whose value the model holds.
    EXPECT_NE(second.Profile->Residual, first.Profile->Residual);
    EXPECT_EQ(Model->Residual, first.Profile->Residual);
    // The channel shows the tower's own residual, written with 15 significant digits.
    EXPECT_EQ(second.Profile->GetChannelText(second.Profile->GetDataBus().GetChannel(TProfile::ResidualChannelIndex),
                                             nullptr),
              FormatSignificant(15, second.Profile->Residual));
    Project->Clock->PassEventsOn = false;
}

TEST_F(TProfileTest, AFitAfterTheRunStoppedKeepsTheLastResults)
{
    TTowerRig rig(Project.get(), "Tower", FourWinds, FourTemperatures);
    // Made-up results that a fit to these readings would not give back exactly, so any overwriting
    // would show.
    rig.Profile->UStar = 0.77;
    rig.Profile->Zo = 0.02;
    Project->Clock->PassEventsOn = false;
    rig.Profile->DeriveParameters(false);
    EXPECT_EQ(rig.Profile->UStar, 0.77);
    EXPECT_EQ(rig.Profile->Zo, 0.02);
    // The flag comes out true although nothing was fitted, so it does not tell a new result from a
    // kept one.
    EXPECT_TRUE(rig.Profile->ResultsOK);
}

// ---- The model running from a tower -----------------------------------------------------------------

class TProfileRunTest : public ClockFixture
{};

TEST_F(TProfileRunTest, TheWindModelRunsStepsFromATowerAsItsSpeedProfileSource)
{
    TMOSurfaceLayerModel* model = Project->Atmosphere->SurfaceLayerModel;
    TTowerRig rig(Project.get(), "Tower", FourWinds, FourTemperatures);
    // Has to come before the choices below. With automatic selection on, the model picks its
    // sources itself and could replace them.
    model->SetAutoParameterSources(false);
    model->SetUStarSource(3);
    model->SetZoSource(1);
    model->SetStabilitySource(2);
    model->SetSpeedProfile(rig.Profile);
    Sources.GeneratorSteps = 2;
    Sources.GeneratorPresent = true;

    // The model's results right after its pass (later passes may put them out of date for the next step).
    bool validAfterModel = false;
    auto* probe = Make("probe");
    // The probe takes part in the passes of the step and notes at pass 6 whether the model is
    // valid, before later passes can change that.
    probe->OnPass = [&](int, uint8_t pass) {
        if (pass == 6)
            validAfterModel = model->Valid;
    };
    for (int step = 1; step <= 2; ++step) {
        // Without this reset a second step that did not reach pass 6 would pass on the result of
        // the first.
        validAfterModel = false;
        Project->RunOrStep(true);
        ASSERT_EQ(Clock().StepCount, step);
        EXPECT_TRUE(rig.Profile->ResultsOK) << "step " << step;
        EXPECT_TRUE(validAfterModel) << "step " << step;
        // The comparisons are exact: the model has to take over the tower's results and not work
        // out its own.
        EXPECT_EQ(model->UStar, rig.Profile->UStar) << "step " << step;
        EXPECT_EQ(model->MOLength, rig.Profile->MOLength) << "step " << step;
        EXPECT_EQ(model->Residual, rig.Profile->Residual) << "step " << step;
        // An unstable afternoon: u* of a few tenths, L negative.
        EXPECT_GT(rig.Profile->UStar, 0.1);
        // The speeds grow by half after a step, but the temperatures stay as they are and still
        // fall with height, so the sign of L must hold in both steps.
        EXPECT_LT(rig.Profile->MOLength, 0.0);
        // A windier next period.
        for (TWindSensorDouble* sensor : rig.Anemometers)
            sensor->Speed *= 1.5;
    }
}
