// The surface-layer model's choice of sources on its own: the candidates it reads from the map, what a
// change of one sensor means to it, and the priorities of automatic selection when it is asked directly.
#include "AtmosphereTestDoubles.h"

#include "atmosphere/TProfile.h"
#include "atmosphere/TSurfaceLayerSourceSelection.h"
#include "project/TClock.h"

#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

using Objects = std::vector<TMapObject*>;

// The tests put sensors and profiles on the map and then ask a selection object about them, or let
// it choose for the model. Choices made by the selection land in the model, so the results are
// read there. Tests that call it directly first switch off the model's own automatic selection;
// otherwise the model would already have chosen while the sensors were being created.
class TSurfaceLayerSourceSelectionTest : public AtmosphereFixture
{
protected:
    // The sensors stand at the same height, so kind and order of creation are what tells them
    // apart in a choice.
    TWindSensorDouble* Sensor(TKind kind) { return new TWindSensorDouble(Project.get(), KindCode(kind), 10.0); }
    // The mode is written directly instead of following from the sensors of a tower. The notice is
    // therefore sent by hand, to let the model sort the profile into the right list.
    TProfileDouble* Profile(int8_t mode)
    {
        auto* profile = new TProfileDouble(Project.get());
        profile->Mode = mode;
        profile->MarkChanged(TProfile::ModeChanged, false);
        return profile;
    }
};

TEST_F(TSurfaceLayerSourceSelectionTest, TheCandidatesAreTheEnabledGivenObjectsInTheOrderTheyJoined)
{
    // Created before the standard anemometers on purpose: the list of speed sensors must still put
    // it after them.
    auto* cup = Sensor(TKind::CupAnemometer);
    auto* first = Sensor(TKind::StandardAnemometer);
    auto* off = Sensor(TKind::StandardAnemometer);
    off->SetEnabled(false);
    auto* computed = Sensor(TKind::StandardAnemometer);
    computed->GivenMode = 1;
    auto* second = Sensor(TKind::StandardAnemometer);
    auto* speed = Profile(ProfileMode::SpeedFit);
    auto* full = Profile(ProfileMode::FullFit);
    auto* ri = Profile(ProfileMode::BulkRichardson);
    Profile(ProfileMode::None);
    auto* statistics = Sensor(TKind::WindStatisticsSensor);
    // Index 1 is sigma v. The sensor stays a statistics sensor and goes on giving sigma u; it
    // drops out of the answer for this one statistic.
    statistics->Unknown[1] = true;

    const TSurfaceLayerSourceSelection selection(*Model);
    EXPECT_EQ(selection.GivenSensors(TKind::StandardAnemometer), (Objects{first, second}));
    EXPECT_EQ(selection.GivenSpeedSensors(), (Objects{first, second, cup})) << "standard anemometers before cups";
    // A full fit counts as a speed profile here and is not offered as a Richardson profile too.
    // The profile without a mode is in neither list.
    EXPECT_EQ(selection.SpeedProfileList(), (Objects{speed, full}));
    EXPECT_EQ(selection.RiProfileList(), (Objects{ri}));
    EXPECT_EQ(selection.StatisticsSensors(), (Objects{statistics}));
    EXPECT_EQ(selection.StatisticsSensorsGiving(0), (Objects{statistics}));
    EXPECT_TRUE(selection.StatisticsSensorsGiving(1).empty()) << "sigma v unknown to the sensor";
}

TEST_F(TSurfaceLayerSourceSelectionTest, WhatAChangeOfOneSensorMeans)
{
    struct TCase
    {
        const char* What;
        TKind Kind;
        uint8_t Code;
        bool Enabled;
        uint8_t GivenMode;
        int Channel; // the sensor's current channel and mode, for a change of statistic mode
        int Mode;
        bool Available, Unavailable;
        // The statistic is 0 for sigma u, 1 for sigma v and 2 for sigma w, or -1 when the change
        // does not concern one. Mode 0 fills the first of the two and mode 1 the second, so a
        // sonic with channel 10 in mode 1 gives -1 and 2.
        int StatisticGiven, StatisticCalculated;
    };
    // A sensor that was off was no candidate, so its removal takes nothing away, and a calculated
    // one adds nothing when it joins. Moving a sensor changes neither.
    const TCase cases[] = {
        {"added", TKind::StandardAnemometer, ChangeCode::Added, true, 0, 0, 0, true, false, -1, -1},
        {"added calculated", TKind::StandardAnemometer, ChangeCode::Added, true, 1, 0, 0, false, false, -1, -1},
        {"removed", TKind::WindVane, ChangeCode::Removed, true, 0, 0, 0, false, true, -1, -1},
        {"removed while off", TKind::WindVane, ChangeCode::Removed, false, 0, 0, 0, false, false, -1, -1},
        {"switched on", TKind::SonicAnemometer, ChangeCode::EnabledSwitched, true, 0, 0, 0, true, false, -1, -1},
        {"switched off", TKind::SonicAnemometer, ChangeCode::EnabledSwitched, false, 0, 0, 0, false, true, -1, -1},
        {"became calculated", TKind::CupAnemometer, ChangeCode::GivenModeSwitched, true, 1, 0, 0, false, true, -1,
         -1},
        {"became given", TKind::CupAnemometer, ChangeCode::GivenModeSwitched, true, 0, 0, 0, true, false, -1, -1},
        {"moved", TKind::StandardAnemometer, ChangeCode::Moved, true, 0, 0, 0, false, false, -1, -1},
        // A profile of another fit may leave one list and join another.
        {"profile fit changed", TKind::Profile, 76, true, 0, 0, 0, true, true, -1, -1},
        {"sigma v given", TKind::WindStatisticsSensor, 88, true, 0, 1, 0, false, false, 1, -1},
        {"sigma w calculated", TKind::WindStatisticsSensor, 88, true, 0, 2, 1, false, false, -1, 2},
        {"not a statistic", TKind::WindStatisticsSensor, 88, true, 0, 3, 0, false, false, -1, -1},
        // The sonic's channels of the three statistics are 5, 8 and 10.
        {"sonic sigma u given", TKind::SonicAnemometer, 88, true, 0, 5, 0, false, false, 0, -1},
        {"sonic sigma w calculated", TKind::SonicAnemometer, 88, true, 0, 10, 1, false, false, -1, 2},
        {"sonic other channel", TKind::SonicAnemometer, 88, true, 0, 6, 0, false, false, -1, -1},
    };
    const TSurfaceLayerSourceSelection selection(*Model);
    // A plain map object is enough, since the change is judged by the kind and the common members
    // set in the loop. No sensor of that kind has to exist.
    TMapObject probe(Project.get());
    for (const TCase& c : cases) {
        probe.Kind = KindCode(c.Kind);
        probe.Enabled = c.Enabled;
        probe.GivenMode = c.GivenMode;
        probe.CurrentChannelIndex = c.Channel;
        probe.CurrentChannelMode = c.Mode;
        const auto event = selection.ClassifyChange(&probe, c.Code);
        EXPECT_EQ(event.Available, c.Available) << c.What;
        EXPECT_EQ(event.Unavailable, c.Unavailable) << c.What;
        EXPECT_EQ(event.StatisticGiven, c.StatisticGiven) << c.What;
        EXPECT_EQ(event.StatisticCalculated, c.StatisticCalculated) << c.What;
    }
}

// Asked directly (as the model does when its selection is switched to automatic), the parameters come
// from a sonic first, then a speed profile, a Richardson profile, a speed sensor, else they are given.
TEST_F(TSurfaceLayerSourceSelectionTest, AutomaticParametersTakeTheSourceOfHighestPriority)
{
    // Keeps the objects created below from being chosen as they join, so that each choice comes
    // from the calls in the loop.
    Model->SetAutoParameterSources(false);
    Model->SetActiveParameterSource(0);
    auto* anemometer = Sensor(TKind::StandardAnemometer);
    auto* ri = Profile(ProfileMode::BulkRichardson);
    auto* speed = Profile(ProfileMode::SpeedFit);
    auto* sonic = Sensor(TKind::SonicAnemometer);
    ASSERT_EQ(Model->ActiveParameterSource, 0) << "manual selection keeps the given parameters";

    TSurfaceLayerSourceSelection selection(*Model);
    // Each step switches off the source chosen in the step before, and the switches add up. The
    // next source in line has to take over until none is left and the parameters are given ones.
    const struct
    {
        TMapObject* SwitchedOff;
        int8_t Source;
        TMapObject* (TMOSurfaceLayerModel::*Selected)() const;
        TMapObject* Expected;
    } steps[] = {
        {nullptr, 4, &TMOSurfaceLayerModel::GetSonicAnemometer, sonic},
        {sonic, 3, &TMOSurfaceLayerModel::GetSpeedProfile, speed},
        {speed, 2, &TMOSurfaceLayerModel::GetRiProfile, ri},
        {ri, 1, &TMOSurfaceLayerModel::GetUStarSensor, anemometer},
        {anemometer, 0, &TMOSurfaceLayerModel::GetUStarSensor, nullptr},
    };
    for (const auto& step : steps) {
        if (step.SwitchedOff != nullptr)
            step.SwitchedOff->SetEnabled(false);
        // The selection is off in the model, so switching a sensor off does not choose anew by
        // itself; it has to be asked.
        selection.AutoSelectParameterSources();
        EXPECT_EQ(Model->ActiveParameterSource, step.Source);
        EXPECT_EQ((Model->*step.Selected)(), step.Expected) << int(step.Source);
    }
    // Read after the last step, with all four sources switched off: the mode is still 3.
    EXPECT_EQ(Model->GetStabilityMode(), 3) << "the sonic gave L";
}

TEST_F(TSurfaceLayerSourceSelectionTest, NothingIsChosenWhileARunIsInProgress)
{
    Model->SetAutoDirectionSources(false);
    Model->SetAutoStatisticsSources(false);
    auto* vane = Sensor(TKind::WindVane);
    Sensor(TKind::WindStatisticsSensor);
    // Shows that the new sensors were not taken on creation, without which the checks below would
    // mean nothing.
    ASSERT_TRUE(Model->DirectionSensors.empty());
    TSurfaceLayerSourceSelection selection(*Model);
    Project->Clock->Idle = false;
    EXPECT_FALSE(selection.ClockIdle());
    selection.AutoSelectDirectionSources();
    selection.AutoSelectStatisticsSources();
    EXPECT_TRUE(Model->DirectionSensors.empty());
    EXPECT_EQ(Model->SigmaUSource, 0);

    // The same two calls now make their choice, so it was the busy clock that held them back.
    Project->Clock->Idle = true;
    selection.AutoSelectDirectionSources();
    selection.AutoSelectStatisticsSources();
    EXPECT_EQ(Model->DirectionSensors, (Objects{vane}));
    EXPECT_EQ(Model->SigmaUSource, 1) << "from the statistics sensor";
}

TEST_F(TSurfaceLayerSourceSelectionTest, ADeletedObjectLeavesEveryList)
{
    auto* sonic = Sensor(TKind::SonicAnemometer);
    // Automatic selection is left on here, so creating the sonic is enough to put it into the
    // lists. These checks make sure there is something to remove.
    ASSERT_EQ(Model->GetSonicAnemometer(), sonic);
    ASSERT_EQ(Model->DirectionSensors, (Objects{sonic}));
    ASSERT_EQ(Model->GetSigmaWSensor(), sonic);
    // Called directly while the sonic still exists, so the emptied lists are the work of this call
    // and not of a deletion.
    TSurfaceLayerSourceSelection(*Model).RemoveFromSourceLists(sonic);
    for (const Objects* list : {&Model->SonicAnemometers, &Model->DirectionSensors, &Model->SigmaUSensors,
                                &Model->SigmaVSensors, &Model->SigmaWSensors})
        EXPECT_TRUE(list->empty());
}

} // namespace
