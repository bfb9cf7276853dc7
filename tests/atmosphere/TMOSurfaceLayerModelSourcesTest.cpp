// The surface-layer model's choice of data sources, its reset of invalid parameters, its messages and
// its channels, with stand-in sensors and profiles.
#include "AtmosphereTestDoubles.h"

#include "atmosphere/TProfile.h"
#include "mapobjects/Strings.h"
#include "platform/DialogService.h"
#include "project/TClock.h"

#include <algorithm>
#include <string>

using namespace vortisan::test;

namespace {

// Places sensor and profile doubles in the project and checks which of them the surface-layer
// model takes as its sources. The model reacts to a new, changed or deleted double at once, so the
// tests mostly read its source fields right after the change, without an update call. Where a
// double's field is assigned directly, the test has to announce it with MarkChanged or call the
// model's update itself. Messages are checked twice over, as codes in the model's error, warning
// and notice sets and as the text that the append methods write.
class TMOSurfaceLayerModelSourcesTest : public AtmosphereFixture
{
protected:
    // Making the double is enough to bring it to the model's notice; the tests see a new selection
    // right after this call.
    TWindSensorDouble* Sensor(uint8_t kind) { return new TWindSensorDouble(Project.get(), kind, 10.0); }
    // Mode and ZoGiven are set after construction, when the model may already have looked at the
    // profile. MarkChanged makes it choose again with the final values; without it the selection
    // would rest on the profile as first constructed.
    TProfileDouble* Profile(int8_t mode, bool zoGiven = false)
    {
        auto* profile = new TProfileDouble(Project.get());
        profile->Mode = mode;
        profile->ZoGiven = zoGiven;
        profile->MarkChanged(TProfile::ModeChanged, false);
        return profile;
    }
    // Takes the append method as a member pointer, so that errors, warnings and notices go through
    // the same code.
    std::vector<std::string> Lines(void (TMOSurfaceLayerModel::*append)(TStringList&) const)
    {
        TStringList list;
        (Model->*append)(list);
        std::vector<std::string> lines;
        for (const TTextLine& line : list)
            lines.push_back(line.Text);
        return lines;
    }
    // Compares whole lines, so the text passed in has to start with the colon and carry the exact
    // ending: \": MO length is small.\" looks for \"Surface Layer Model: MO length is small.\"
    bool HasLine(void (TMOSurfaceLayerModel::*append)(TStringList&) const, const std::string& text)
    {
        const auto lines = Lines(append);
        return std::find(lines.begin(), lines.end(), "Surface Layer Model" + text) != lines.end();
    }
};

// Adds sources from the lowest priority to the highest: none is 0, a speed sensor 1, a Richardson
// profile 2, a speed profile 3 and a sonic 4. The lower ones stay on the map throughout, so the
// way back down can show each of them taking over again.
TEST_F(TMOSurfaceLayerModelSourcesTest, AutomaticParameterSourcesFollowTheirPriority)
{
    ASSERT_TRUE(Model->AutoParameterSources);
    EXPECT_EQ(Model->ActiveParameterSource, 0);
    auto* anemometer = Sensor(KindCode(TKind::StandardAnemometer));
    EXPECT_EQ(Model->ActiveParameterSource, 1);
    EXPECT_EQ(Model->GetUStarSensor(), anemometer);
    auto* ri = Profile(ProfileMode::BulkRichardson);
    EXPECT_EQ(Model->ActiveParameterSource, 2);
    EXPECT_EQ(Model->GetRiProfile(), ri);
    auto* speed = Profile(ProfileMode::FullFit);
    EXPECT_EQ(Model->ActiveParameterSource, 3);
    EXPECT_EQ(Model->GetSpeedProfile(), speed);
    // The profile was made without a given Zo, so it supplies Zo as well; with a given one the
    // model would take path 5.
    EXPECT_EQ(Model->ZoSource, 1);
    // Moves the mode away from 3 first, so that the 3 found below must come from choosing the
    // sonic.
    Model->SetStabilityMode(0);
    auto* sonic = Sensor(KindCode(TKind::SonicAnemometer));
    EXPECT_EQ(Model->ActiveParameterSource, 4);
    EXPECT_EQ(Model->GetSonicAnemometer(), sonic);
    EXPECT_EQ(Model->GetStabilityMode(), 3) << "a sonic gives L";
    EXPECT_EQ(Model->GetSigmaUSensor(), sonic);
    EXPECT_EQ(Model->SigmaWSource, 2);

    // Off, deleted, calculated: each step falls back by one place.
    sonic->SetEnabled(false);
    // The speed profile is still on the map and takes over. No other sensor gives statistics, so
    // sigma u goes back to source 0.
    EXPECT_EQ(Model->ActiveParameterSource, 3);
    EXPECT_EQ(Model->SigmaUSource, 0);
    Project->DeleteObject(speed, true);
    EXPECT_EQ(Model->ActiveParameterSource, 2);
    Project->DeleteObject(ri, true);
    EXPECT_EQ(Model->ActiveParameterSource, 1);
    // GivenMode is assigned directly and then announced. The anemometer stays on the map and
    // enabled, but once it is no longer in given mode it does not count as a source.
    anemometer->GivenMode = 1;
    anemometer->MarkChanged(ChangeCode::GivenModeSwitched, false);
    EXPECT_EQ(Model->ActiveParameterSource, 0);
    EXPECT_EQ(Model->GetUStarSensor(), nullptr);
    EXPECT_TRUE(Model->WarningCodes.Has(TMOSurfaceLayerModel::UStarSpecifiedWarning));
}

// Automatic selection follows each change by itself: what is in use stays unless it went.
TEST_F(TMOSurfaceLayerModelSourcesTest, LosingTheSonicPrefersTheSpeedAndTemperatureProfile)
{
    // The order of creation is the point here: with the sonic first, neither profile is picked on
    // arrival, and with the speed-only profile before the full one, taking the first on the map
    // would give the wrong answer.
    auto* sonic = Sensor(KindCode(TKind::SonicAnemometer));
    Profile(ProfileMode::SpeedFit);
    auto* full = Profile(ProfileMode::FullFit);
    ASSERT_EQ(Model->ActiveParameterSource, 4);
    ASSERT_EQ(Model->GetSpeedProfile(), nullptr) << "profiles placed while the sonic is in use are not selected";
    Project->DeleteObject(sonic, true);
    EXPECT_EQ(Model->ActiveParameterSource, 3);
    EXPECT_EQ(Model->GetSpeedProfile(), full) << "the speed-only profile comes first on the map, yet second here";
}

// With u* from one speed sensor, the others are ignored unless a speed profile fits them.
TEST_F(TMOSurfaceLayerModelSourcesTest, SpeedSensorsThatASpeedProfileFitsAreNotIgnored)
{
    // The first speed sensor is selected and the second one adds nothing to u*, which raises the
    // warning about ignored sensors.
    auto* used = Sensor(KindCode(TKind::StandardAnemometer));
    auto* fitted = Sensor(KindCode(TKind::StandardAnemometer));
    ASSERT_EQ(Model->GetUStarSensor(), used);
    ASSERT_TRUE(Model->WarningCodes.Has(TMOSurfaceLayerModel::SpeedSensorSourceCode));
    // By hand the speed sensor stays the source when a profile comes.
    Model->SetAutoParameterSources(false);
    TProfileDouble* profile = Profile(ProfileMode::SpeedFit);
    // Filling the profile's sensor list tells the model nothing, so the warnings are brought up to
    // date by hand. Both anemometers now belong to the profile, and the warning goes although the
    // profile is not the selected source.
    profile->Sensors = {used, fitted};
    Model->UpdateIgnoredWarnings();
    ASSERT_EQ(Model->GetUStarSensor(), used);
    EXPECT_FALSE(Model->WarningCodes.Has(TMOSurfaceLayerModel::SpeedSensorSourceCode)) << "the second anemometer is the profile's";
    auto* alone = Sensor(KindCode(TKind::CupAnemometer));
    Model->UpdateIgnoredWarnings();
    EXPECT_TRUE(Model->WarningCodes.Has(TMOSurfaceLayerModel::SpeedSensorSourceCode)) << "the cup is in no profile";
    // With the cup gone, the warning that returns below can have no cause but the profile's mode;
    // its sensor list still names both anemometers.
    Project->DeleteObject(alone, true);
    // A profile that gives only a Richardson number fits no speeds.
    profile->Mode = ProfileMode::BulkRichardson;
    Model->UpdateIgnoredWarnings();
    EXPECT_TRUE(Model->WarningCodes.Has(TMOSurfaceLayerModel::SpeedSensorSourceCode));
}

// The second sonic takes over when the first is switched off, and the return of the first is no
// reason to change back: a sonic in use keeps its place over another of equal rank.
TEST_F(TMOSurfaceLayerModelSourcesTest, ASonicComingBackLeavesTheSonicInUse)
{
    auto* first = Sensor(KindCode(TKind::SonicAnemometer));
    auto* second = Sensor(KindCode(TKind::SonicAnemometer));
    ASSERT_EQ(Model->GetSonicAnemometer(), first);
    first->SetEnabled(false);
    ASSERT_EQ(Model->GetSonicAnemometer(), second);
    first->SetEnabled(true);
    EXPECT_EQ(Model->ActiveParameterSource, 4);
    EXPECT_EQ(Model->GetSonicAnemometer(), second);
    EXPECT_EQ(Model->DirectionSensors, (std::vector<TMapObject*>{second}));
    EXPECT_TRUE(Model->WarningCodes.Has(TMOSurfaceLayerModel::SonicSourceCode)) << "the other sonic is ignored";
}

// Averaging takes in the vane and the anemometer until a sonic arrives; then the list shrinks from
// two members to the sonic alone, while the source number stays 1 for sensors.
TEST_F(TMOSurfaceLayerModelSourcesTest, ANewSonicAloneGivesTheDirectionEvenWhenAveraging)
{
    Sensor(KindCode(TKind::WindVane));
    Sensor(KindCode(TKind::StandardAnemometer));
    Model->SetAverageDirection(true);
    ASSERT_EQ(Model->DirectionSensors.size(), 2u);
    auto* sonic = Sensor(KindCode(TKind::SonicAnemometer));
    EXPECT_EQ(Model->DirectionSensors, (std::vector<TMapObject*>{sonic}));
    EXPECT_EQ(Model->DirectionSource, 1);
    EXPECT_TRUE(Model->WarningCodes.Has(TMOSurfaceLayerModel::DirectionSensorSourceCode)) << "the vane and the anemometer are ignored";
}

// A source chosen by hand may have nothing on the map behind it. The model keeps the choice, and
// the listing marks the three values that depend on the profile as missing.
TEST_F(TMOSurfaceLayerModelSourcesTest, AMissingProfileIsNamedInTheDataSources)
{
    Model->SetAutoParameterSources(false);
    Model->SetActiveParameterSource(3);
    ASSERT_EQ(Model->GetSpeedProfile(), nullptr);
    TStringList list;
    Model->WriteDataSources(list);
    std::vector<std::string> lines;
    for (const TTextLine& line : list)
        lines.push_back(line.Text);
    for (const char* expected :
         {"     u*: Speed profile (missing)", "     Zo: Speed profile (missing)", "     L: Speed profile (missing)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

// Differs from the full priority test in one point: the profile's Zo is given. u* and L still come
// from the profile, but Zo stays with source 0, which moves the active path from 3 to 5.
TEST_F(TMOSurfaceLayerModelSourcesTest, AProfileWithTheMapSurfacesZoLeadsToPathFive)
{
    Profile(ProfileMode::SpeedFit, true);
    EXPECT_EQ(Model->ActiveParameterSource, 5);
    EXPECT_EQ(Model->UStarSource, 3);
    EXPECT_EQ(Model->ZoSource, 0);
    EXPECT_EQ(Model->StabilitySource, 2);
}

// Makes two changes that would each alter the selection at rest, a sonic of higher priority and
// the loss of the sensor in use, and expects neither to have an effect before the run is over.
TEST_F(TMOSurfaceLayerModelSourcesTest, SourcesStayFixedWhileARunIsInProgress)
{
    auto* first = Sensor(KindCode(TKind::StandardAnemometer));
    ASSERT_EQ(Model->GetUStarSensor(), first);
    ASSERT_EQ(Model->GetDirectionSensor(), first);
    Project->Clock->Idle = false; // between Run and Stop, pauses included
    auto* sonic = Sensor(KindCode(TKind::SonicAnemometer));
    first->SetEnabled(false);
    EXPECT_EQ(Model->ActiveParameterSource, 1);
    EXPECT_EQ(Model->GetUStarSensor(), first);
    EXPECT_EQ(Model->GetDirectionSensor(), first);
    Project->Clock->Idle = true; // after Stop or Rewind the selection follows the map again
    // Setting Idle by hand sends no event, so the model has not chosen again yet. Switching the
    // sonic off and on supplies the change that makes it do so.
    sonic->SetEnabled(false);
    sonic->SetEnabled(true);
    EXPECT_EQ(Model->ActiveParameterSource, 4);
    EXPECT_EQ(Model->GetDirectionSensor(), sonic);
}

TEST_F(TMOSurfaceLayerModelSourcesTest, DirectionSourcesSingleAndAveraged)
{
    auto* anemometer = Sensor(KindCode(TKind::StandardAnemometer));
    auto* vane = Sensor(KindCode(TKind::WindVane));
    EXPECT_EQ(Model->DirectionSource, 1);
    // Asserted before the list is indexed. The vane was placed second, so its place here comes
    // from its kind and not from the order on the map.
    ASSERT_EQ(Model->DirectionSensors.size(), 1u);
    EXPECT_EQ(Model->DirectionSensors[0], vane) << "a vane before a standard anemometer";
    EXPECT_TRUE(Model->WarningCodes.Has(TMOSurfaceLayerModel::DirectionSensorSourceCode));
    EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendWarningMessages, ": one direction sensor is being ignored."));
    // Averaging uses both sensors, with the vane still in front. None is ignored any more, so the
    // same code moves from the warnings to the notices.
    Model->SetAverageDirection(true);
    EXPECT_EQ(Model->DirectionSensors, (std::vector<TMapObject*>{vane, anemometer}));
    EXPECT_TRUE(Model->NoticeCodes.Has(TMOSurfaceLayerModel::DirectionSensorSourceCode));
    EXPECT_FALSE(Model->WarningCodes.Has(TMOSurfaceLayerModel::DirectionSensorSourceCode));

    // Manual: deleting both leaves the source on sensors and sets error 80.
    Model->SetAutoDirectionSources(false);
    // With automatic selection off, a deleted sensor still leaves the list, but no other takes its
    // place and the source stays on sensors. The error comes when the list runs empty.
    Project->DeleteObject(vane, true);
    EXPECT_EQ(Model->DirectionSensors, (std::vector<TMapObject*>{anemometer}));
    Project->DeleteObject(anemometer, true);
    EXPECT_TRUE(Model->DirectionSensors.empty());
    EXPECT_EQ(Model->DirectionSource, 1);
    EXPECT_TRUE(Model->ErrorCodes.Has(TMOSurfaceLayerModel::DirectionSensorSourceCode));
    EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendErrorMessages,
                        ": no valid direction sensors on map; required by present mode."));
}

TEST_F(TMOSurfaceLayerModelSourcesTest, StatisticsSourcesAndTheirMessages)
{
    auto* stats = Sensor(KindCode(TKind::WindStatisticsSensor));
    // The entry at index 2 goes with sigma w: after the change sigma u and v use the sensor and
    // sigma w falls back to source 0. The array is written directly, so MarkChanged has to follow.
    stats->Unknown[2] = true;
    stats->MarkChanged(ChangeCode::EnabledSwitched, false);
    EXPECT_EQ(Model->SigmaUSource, 1);
    EXPECT_EQ(Model->SigmaVSource, 1);
    EXPECT_EQ(Model->SigmaWSource, 0);
    EXPECT_FALSE(Model->WarningCodes.Has(TMOSurfaceLayerModel::StatisticsSensorSourceCode)) << "each given statistic is used";

    // Two sources on sensors and no sensor on the map: two lines about the map, none about selections.
    Model->SetAutoStatisticsSources(false);
    // The sources keep the values 1, 1 and 0 from the automatic choice. Sigma u and sigma v
    // therefore lack a sensor, which makes two error lines; sigma w needs none.
    Project->DeleteObject(stats, true);
    EXPECT_TRUE(Model->ErrorCodes.Has(TMOSurfaceLayerModel::StatisticsSensorSourceCode));
    const auto errors = Lines(&TMOSurfaceLayerModel::AppendErrorMessages);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& l) { return l.ends_with("on map; required by present mode."); }),
              2);
    EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendErrorMessages,
                        ": no valid Sigma U sensor on map; required by present mode."));
    EXPECT_TRUE(std::none_of(errors.begin(), errors.end(),
                             [](const std::string& l) { return l.find("selected") != std::string::npos; }));

    Model->SetSigmaUSource(2);
    Model->SetSigmaVSource(2);
    Model->SetSigmaWSource(2);
    EXPECT_TRUE(Model->ErrorCodes.Has(TMOSurfaceLayerModel::SonicSourceCode)) << "sonic statistics with no sonic";
}

// Of three sonics one is in use, so two are ignored, written as a word. After nine more and with
// none selected, all twelve are ignored, written in digits.
TEST_F(TMOSurfaceLayerModelSourcesTest, WarningTextsCountIgnoredSensorsInWords)
{
    for (int i = 0; i < 3; ++i)
        Sensor(KindCode(TKind::SonicAnemometer));
    EXPECT_TRUE(
        HasLine(&TMOSurfaceLayerModel::AppendWarningMessages, ": two given-mode sonic anemometers are being ignored."));
    // Automatic choice has to go first, or it could fill the selection again after the sonic is
    // taken out below.
    Model->SetAutoParameterSources(false);
    Model->SetActiveParameterSource(4);
    for (int i = 0; i < 9; ++i)
        Sensor(KindCode(TKind::SonicAnemometer));
    Model->SetSonicAnemometer(nullptr);
    Model->UpdateSourceErrors();
    EXPECT_TRUE(
        HasLine(&TMOSurfaceLayerModel::AppendWarningMessages, ": 12 given-mode sonic anemometers are being ignored."));
    // Sonics do exist on the map, so the text speaks of none selected and not of none on the map.
    EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendErrorMessages,
                        ": no sonic anemometers selected; required by present mode."));
}

TEST_F(TMOSurfaceLayerModelSourcesTest, ManualGroupsAreNamedInWarning82)
{
    struct Case
    {
        bool Parameters, Direction, Statistics;
        const char* Text;
    };
    // A group is named when its flag is false: true, false, false leaves direction and statistics
    // to the user. Three manual groups are not listed one by one but become \"all\".
    const Case cases[] = {{true, true, false, "statistics"},
                          {false, true, true, "parameter"},
                          {false, false, true, "parameter and direction"},
                          {true, false, false, "direction and statistics"},
                          {false, true, false, "parameter and statistics"},
                          {false, false, false, "all"}};
    // Each round sets the three flags afresh, so the order of the rows does not matter. The state
    // with none manual is checked after the loop.
    for (const Case& c : cases) {
        Model->SetAutoParameterSources(c.Parameters);
        Model->SetAutoDirectionSources(c.Direction);
        Model->SetAutoStatisticsSources(c.Statistics);
        EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendWarningMessages,
                            std::string(": ") + c.Text + " data sources are selected by user."))
            << c.Text;
    }
    Model->SetAutoParameterSources(true);
    Model->SetAutoDirectionSources(true);
    Model->SetAutoStatisticsSources(true);
    EXPECT_FALSE(Model->WarningCodes.Has(TMOSurfaceLayerModel::ManualSourcesWarning));
}

// The first three lines are looked for before anything is set, so they describe a new model with
// an empty map. An L of 1.5 m is used with a warning, while 1e-9 is refused as an error.
TEST_F(TMOSurfaceLayerModelSourcesTest, FixedMessageTexts)
{
    EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendNoticeMessages, ": stability not changed from default."));
    EXPECT_TRUE(
        HasLine(&TMOSurfaceLayerModel::AppendWarningMessages, ": U* is directly specified; no sensor data available."));
    EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendWarningMessages,
                        ": wind direction is directly specified; no sensor data available."));
    Model->SetMOLength(1.5);
    EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendWarningMessages, ": MO length is small."));
    Model->SetMOLength(1e-9);
    EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendErrorMessages, ": specified stability is not valid."));
    Model->SetUStar(2000.0);
    EXPECT_TRUE(HasLine(&TMOSurfaceLayerModel::AppendErrorMessages, ": U* outside allowed range"));
}

TEST_F(TMOSurfaceLayerModelSourcesTest, ResetAtRewindShowsTheNoticeOnceAndRestoresUStar)
{
    RegistryDialogService dialogs;
    int shown = 0;
    // Counts the notices in place of a user and answers true, so the test can tell a silent reset
    // from one that is shown.
    dialogs.Register("TUserMessageForm", [&](TMapObject& object, bool) {
        EXPECT_EQ(&object, Model);
        ++shown;
        return true;
    });
    SetCurrentDialogService(&dialogs);
    Model->SetUStar(0.0);
    ASSERT_TRUE(Model->ErrorCodes.Has(TMOSurfaceLayerModel::UStarRangeError));
    // Stopping and rewinding take different paths: after a stop the u* of 0 given by the user
    // stays invalid, and the rewind is what replaces it and shows the notice.
    Model->OnRunEvent(RunEvent::Stopped, 0);
    EXPECT_EQ(shown, 0) << "a stop resets without notice, and a directly specified u* stays";
    EXPECT_FALSE(Model->UStarValid);
    Model->OnRunEvent(RunEvent::Rewound, 0);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Model->UStarValid);
    // u* is taken back from sigma u by the ratio 2.5, as long as the statistics are valid.
    EXPECT_DOUBLE_EQ(Model->UStar, Model->SigmaU / 2.5);
    EXPECT_FALSE(Model->ErrorCodes.Has(TMOSurfaceLayerModel::UStarRangeError));

    // Nothing invalid: nothing shown. The option off: nothing shown either.
    Model->OnRunEvent(RunEvent::Rewound, 0);
    EXPECT_EQ(shown, 1);
    Session().Program.Defaults.SurfaceLayerModel.ShowResetNotice = false;
    // The reset itself still takes place, only without the notice. With the statistics invalid too
    // there is no sigma u to start from, so u* becomes 0.5 and sigma u follows as 2.5 * 0.5 =
    // 1.25.
    Model->SetUStar(0.0);
    Model->StatisticsValid = false;
    Model->OnRunEvent(RunEvent::Rewound, 0);
    EXPECT_EQ(shown, 1);
    EXPECT_DOUBLE_EQ(Model->UStar, 0.5) << "no valid statistics: 0.5 m/s";
    EXPECT_DOUBLE_EQ(Model->SigmaU, 1.25);
    // The service is a local object that ends with the test, so the global pointer to it must be
    // cleared here.
    SetCurrentDialogService(nullptr);
}

// Checks T* for an ordinary L and for one of zero. With u* = 0.5 and L = -50, for example, T* is
// 0.25 * 293.15 / (3.9224 * -50), about -0.374; a negative L makes T* negative.
TEST_F(TMOSurfaceLayerModelSourcesTest, ResetTStarNeedsAUsableL)
{
    Model->SetUStar(0.3);
    Model->SetMOLength(-50.0);
    Model->UStarValid = false;
    Model->ResetInvalidParameters(true);
    // u* from sigma u / 2.5 of the new model; T* = u*^2 * 293.15 / (3.9224 L).
    const double u = Model->UStar;
    EXPECT_NEAR(Model->TStar, u * u * 293.15 / (3.9224 * -50.0), 1e-12);
    Model->SetMOLength(0.0);
    Model->StabilitySource = 1; // a stop must not touch a stability the user gives directly
    Model->UStarValid = false;
    // Written past the setter, with the valid flag forced on: the reset then meets an L that is
    // marked valid yet would divide by zero.
    Model->MOLength = 0.0;
    Model->MOLengthValid = true;
    Model->StabilitySource = 0;
    Model->ResetInvalidParameters(false);
    EXPECT_TRUE(std::isfinite(Model->TStar));
}

// The same stability channel reads its text by the current mode. In mode 1 \"mu\" is accepted in
// lower case and shown as \"MU\"; in mode 0 a class number is expected, so 2.5 is refused with an
// error and 0 is shown by its name.
TEST_F(TMOSurfaceLayerModelSourcesTest, ChannelsReadAndWriteByStabilityMode)
{
    TDataChannel* stability = Model->GetModelChannel(TMOSurfaceLayerModel::StabilityChannelIndex);
    Model->SetStabilityMode(1);
    EXPECT_TRUE(Model->WriteChannel(stability, "mu"));
    EXPECT_EQ(Model->GetGeneralClass(), 1);
    EXPECT_EQ(Model->GetChannelTextDefault(stability), "MU");
    Model->SetStabilityMode(0);
    EXPECT_FALSE(Model->WriteChannel(stability, "2.5"));
    EXPECT_TRUE(Model->ErrorCodes.Has(TMOSurfaceLayerModel::StabilityError));
    EXPECT_TRUE(Model->WriteChannel(stability, "0"));
    EXPECT_EQ(Model->GetChannelTextDefault(stability), "Bright sun");

    TDataChannel* direction = Model->GetModelChannel(TMOSurfaceLayerModel::DirectionChannelIndex);
    // A direction outside the circle is accepted and brought into range: -90 + 360 = 270.
    EXPECT_TRUE(Model->WriteChannel(direction, "-90"));
    EXPECT_EQ(Model->GetChannelTextDefault(direction), FormatValue(270.0));

    // Channels 4, 5 and 6 have no value to show when u* is zero and give -9999 instead. The field
    // is set directly, since the setter would record a range error as well.
    Model->UStar = 0.0;
    for (int index : {4, 5, 6})
        EXPECT_EQ(Model->GetChannelTextDefault(Model->GetModelChannel(index)), "-9999");
    EXPECT_FALSE(Model->WriteChannel(Model->GetModelChannel(TMOSurfaceLayerModel::TStarChannelIndex), "1"));
}

TEST_F(TMOSurfaceLayerModelSourcesTest, SummaryListsChannelsAndDataSources)
{
    TStringList list;
    Model->WriteSummary(list);
    std::vector<std::string> lines;
    for (const TTextLine& line : list)
        lines.push_back(line.Text);
    // Asserted because fixed positions are read next. The heading and the title of the values must
    // stand at places 0 and 2; the lines after that are looked for anywhere in the list.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], " Surface Layer Model: ");
    EXPECT_EQ(list[0].Tag, HeadingLineTag);
    EXPECT_EQ(lines[2], "Parameter values:");
    const auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    // A new model starts in stability mode 3 with an L of 100000 m, and the summary marks it as
    // given.
    EXPECT_TRUE(has("     Stability (MO Length, m): " + FormatValue(100000.0) + "  (given)"));
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("     MO Length (m)") || l.starts_with("     Residual value");
    })) << "L is on the stability line in mode 3; no residual with u* directly specified";
    EXPECT_TRUE(has("Data sources: "));
    EXPECT_TRUE(has("     u*: Directly specified"));
    EXPECT_TRUE(has("     Zo: Directly specified (Map Surface)"));
    EXPECT_TRUE(has("     Sigma W: Default model"));
}

} // namespace
