// Point-source groups: shared rates, the group's life with its members, the statistics worked out by hand,
// the channels offered and valid, the report lines and the group surviving save and open with its members.
#include "dispersion/TPointSourceGroup.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "project/TProjectFile.h"
#include "shapes/TMapSurface.h"
#include "project/TSession.h"
#include "project/TracerIndices.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vortisan::test {
namespace {

// The sources here are made by Member, which leaves the creation of the group to the source that
// joins it.
class TPointSourceGroupTest : public ProjectFixture
{
protected:
    // Makes a source and puts it in a group; group 0 means none. A value of 1 for unknown makes a
    // source whose rate is to be solved for. Nothing here creates the group: the first source to
    // name a number brings it into being.
    TPointSource* Member(int group, uint8_t unknown = 0)
    {
        // Each new source stands 30 further right than the one before (x = 100, 130, 160), so that
        // no two lie on the same spot.
        auto* s = new TPointSource(
            Project.get(), TPoint{100 + 30 * static_cast<int>(TPointSource::AllSources().size()), 100}, unknown);
        // The tracer comes before the group, so that the first member already emits CH4 when its
        // group is formed.
        s->AddTracer(CH4, 4, 1, 1.0); // kg/s
        s->SetGroupIndex(group);
        return s;
    }
    // Keeps the order of the menu, so the comparisons also check the order in which channels are
    // offered.
    static std::vector<std::string> Labels(const TChannelMenu& menu)
    {
        std::vector<std::string> labels;
        for (const TChannelMenuItem& item : menu)
            labels.push_back(item.Name);
        return labels;
    }
};

TEST_F(TPointSourceGroupTest, MembersShareOneRateAndTheGroupRateCountsThem)
{
    TPointSource* a = Member(3);
    TPointSource* b = Member(3);
    TPointSource* c = Member(3);
    TPointSourceGroup* group = TPointSourceGroup::Find(3);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name, "Point Source Group 3");
    EXPECT_EQ(group->MemberCount(), 3);
    EXPECT_EQ(CountOfKind(KindCode(TKind::PointSourceGroup)), 1);
    // A group rate is shared out evenly: 3.0 kg/s over three members is 1.0 kg/s each.
    group->SetGroupRate(CH4, 3.0);
    for (TPointSource* s : {a, b, c})
        EXPECT_DOUBLE_EQ(s->GetEmissionRate(CH4), 1.0);
    // Setting the rate of one member sets it for the others too, and the group rate follows as 3 x
    // 2.0 = 6.0 kg/s.
    b->SetEmissionRate(CH4, 2.0);
    for (TPointSource* s : {a, b, c})
        EXPECT_DOUBLE_EQ(s->GetEmissionRate(CH4), 2.0);
    EXPECT_DOUBLE_EQ(group->GetGroupRate(CH4), 6.0);
    // Shared settings reach every member.
    a->SetJetRelease(true);
    EXPECT_TRUE(group->JetRelease && b->JetRelease && c->JetRelease);
    // A tracer added to one member spreads in the same way; the one that adds it is not the one
    // checked.
    c->AddTracer(CO2, 3, 1, 5.0);
    EXPECT_TRUE(a->EmitsTracer(CO2) && b->EmitsTracer(CO2));
    // The engine counts the group once.
    EXPECT_EQ(TPointSource::CountEmitting(CH4), 3);
    // Three sources emit, but since they share one rate there is just one quantity to solve for.
    EXPECT_EQ(TPointSource::CountIndependent(CH4), 1);
}

TEST_F(TPointSourceGroupTest, AGroupLivesExactlyAsLongAsItHasMembers)
{
    TPointSource* a = Member(2);
    TPointSource* b = Member(2);
    // Index 0 takes the source out of its group. The group stays, because the other member still
    // holds it.
    a->SetGroupIndex(0);
    EXPECT_EQ(TPointSourceGroup::Find(2)->MemberCount(), 1);
    // Deleting the last member must remove the group object as well, and not merely leave an empty
    // group behind.
    Project->DeleteObject(b, true);
    EXPECT_EQ(TPointSourceGroup::Find(2), nullptr);
    EXPECT_EQ(CountOfKind(KindCode(TKind::PointSourceGroup)), 0);
    // The number can be used again. The new group counts one member: the source that left earlier
    // is not drawn back in.
    Member(2);
    ASSERT_NE(TPointSourceGroup::Find(2), nullptr);
    EXPECT_EQ(TPointSourceGroup::Find(2)->MemberCount(), 1);
}

// Member deviations 0.3 and 0.4 kg/s at 1 kg/s each: R = 2, SD = sqrt(0.09 + 0.16) = 0.5,
// CI = sqrt(0.75^2 x 0.25) = 0.375, SD/mean = 0.25.
TEST_F(TPointSourceGroupTest, StatisticsCombineTheMembersDeviations)
{
    TPointSource* a = Member(1);
    TPointSource* b = Member(1);
    a->SetRateStdDev(CH4, 0.3);
    b->SetRateStdDev(CH4, 0.4);
    TPointSourceGroup* group = TPointSourceGroup::Find(1);
    const auto s = group->GetStatistics(CH4);
    EXPECT_DOUBLE_EQ(s.Rate, 2.0);
    EXPECT_DOUBLE_EQ(s.Deviation, 0.5);
    EXPECT_DOUBLE_EQ(s.Confidence, 0.375);
    EXPECT_DOUBLE_EQ(s.Relative, 0.25);
    TDataBus& bus = group->GetDataBus();
    // 209 channels are four for each of the 52 tracers plus one for the jet speed. The four of a
    // tracer start at 4 x its index: rate, confidence interval, standard deviation and deviation
    // over mean.
    EXPECT_EQ(bus.Count(), 209);
    EXPECT_EQ(group->GetChannelText(bus.GetChannel(4 * CH4), nullptr), "2");
    EXPECT_EQ(group->GetChannelText(bus.GetChannel(4 * CH4 + 1), nullptr), "0.375");
    // So small a rate counts as none, and the ratio is given as 0 instead of being divided by a
    // number next to zero.
    group->SetGroupRate(CH4, 1e-21);
    EXPECT_EQ(group->GetStatistics(CH4).Relative, 0.0);
}

TEST_F(TPointSourceGroupTest, WithTwoTracersTheDeviationChannelsAreNeitherOfferedNorReported)
{
    TPointSource* a = Member(1);
    a->AddTracer(CO2, 3, 1, 1.0);
    TPointSourceGroup* group = TPointSourceGroup::Find(1);
    TChannelMenu list;
    group->ListChannels(list);
    // With two tracers just the rates are left, each in the unit of its own tracer: kg/s from
    // Member, g/s from the call above.
    EXPECT_EQ(Labels(list),
              (std::vector<std::string>{"CH4 Group Emission Rate (kg/s)", "CO2 Group Emission Rate (g/s)"}));
    TStringList report;
    a->WriteSummary(report);
    std::vector<std::string> lines;
    for (const TTextLine& line : report)
        lines.push_back(line.Text);
    // The group's part closes the report of a member, so the last five lines are cut off for the
    // comparison. The lines before them are the source's own and are not looked at here.
    const std::vector<std::string> tail(lines.end() - 5, lines.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{
                  " ------------------------------------------------------", " Member of Group 1 (1 members in total)",
                  " ------------------------------------------------------",
                  " CH4 Group Emission Rate (kg/s): 1.0  (given)", " CO2 Group Emission Rate (g/s): 1.0  (given)"}));
}

TEST_F(TPointSourceGroupTest, UnknownRatesAreValidOnlyWhenEveryMemberHasOne)
{
    TPointSource* a = Member(5, 1);
    TPointSource* b = Member(5, 1);
    TPointSourceGroup* group = TPointSourceGroup::Find(5);
    // The group takes its mode from the members that form it.
    EXPECT_EQ(group->GivenMode, 1);
    // One valid member is not enough: the group's rate and its statistics are built from the
    // members together, so all four channels show the missing-value text until the second is valid
    // too.
    a->SetRateValid(CH4, true);
    b->SetRateValid(CH4, false);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(group->GetChannelText(group->GetDataBus().GetChannel(4 * CH4 + k), nullptr), MissingValueText) << k;
    b->SetRateValid(CH4, true);
    EXPECT_NE(group->GetChannelText(group->GetDataBus().GetChannel(4 * CH4), nullptr), MissingValueText);
    // One member's mode change takes the whole group along.
    a->SetGivenMode(0);
    EXPECT_EQ(group->GivenMode, 0);
    // The change was made on the other member, so this one can have got it only by way of the
    // group.
    EXPECT_EQ(b->GivenMode, 0);
}

TEST_F(TPointSourceGroupTest, ARenamedUserSpeciesRelabelsTheChannelsOfSourceAndGroup)
{
    TPointSource* a = Member(6);
    // Tracer 37 is not emitted by the source, yet its channels exist and must be relabelled,
    // because the bus holds four channels for each tracer whether it is emitted or not.
    Project->Atmosphere->ConcentrationField->SetTracerName(37, "Ethylene");
    EXPECT_EQ(a->GetDataBus().GetChannel(4 * 37)->Label, "Ethylene Emission Rate (g/s)");
    EXPECT_EQ(TPointSourceGroup::Find(6)->GetDataBus().GetChannel(4 * 37 + 2)->Label,
              "Ethylene Group Standard Deviation");
}

TEST_F(TPointSourceGroupTest, AMembersErrorMarksTheGroup)
{
    TPointSource* a = Member(4);
    TPointSourceGroup* group = TPointSourceGroup::Find(4);
    // Half of Zo lies below the lowest permitted height, so the member has a height error, and the
    // group must learn of it without being asked to check.
    a->SetHeight(Project->MapSurface->Zo / 2);
    EXPECT_TRUE(group->ErrorCodes.Has(TPointSourceGroup::MemberError));
    TStringList errors;
    group->AppendErrorMessages(errors);
    EXPECT_EQ(errors.Text(0), "Point Source Group 4: data of one or more sources in group is not valid.");
    EXPECT_FALSE(group->IsValidChannel(group->GetDataBus().GetChannel(0)));
    // Putting the member right clears the group's mark as well.
    a->SetHeight(5.0);
    EXPECT_FALSE(group->ErrorCodes.Has(TPointSourceGroup::MemberError));
}

TEST_F(TPointSourceGroupTest, GroupsAndMembersSurviveSaveAndOpen)
{
    Member(7);
    // The rate is shared, so this call sets both members of group 7 to 0.5 kg/s, and the group
    // rate after loading is 1.0.
    Member(7)->SetEmissionRate(CH4, 0.5);
    // A source outside any group, so that loading has to keep three sources but make just one
    // group.
    Member(0);
    std::stringstream file;
    ASSERT_TRUE(WriteProjectToStream(*Project, file));
    // The old project goes before the new one is read. The lists of sources and groups are
    // class-wide, and with both projects alive the counts below would take in the old objects too.
    Project.reset();
    Project = ReadProjectFromStream(file);
    ASSERT_NE(Project, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    ASSERT_EQ(TPointSource::AllSources().size(), 3u);
    TPointSourceGroup* group = TPointSourceGroup::Find(7);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(TPointSourceGroup::Groups().size(), 1u);
    EXPECT_EQ(group->MemberCount(), 2);
    EXPECT_DOUBLE_EQ(group->GetGroupRate(CH4), 1.0);
    for (TPointSource* s : group->Members()) {
        // The link is checked in both directions: the group lists the member and the member points
        // back to the group.
        EXPECT_EQ(s->GetGroup(), group);
        EXPECT_DOUBLE_EQ(s->GetEmissionRate(CH4), 0.5);
        EXPECT_NE(s->GetEnabledChannel(), nullptr);
    }
}

// A group of an older file: tracer 0 and the old layout of its four channels and the jet speed. With the
// project's legacy species code 1 (CH4) the settings and the four channels belong to CH4.
TEST_F(TPointSourceGroupTest, AnOlderFilesTracerBecomesTheTracerItsSensorsNamed)
{
    // Made without Member, so that the source and its group keep tracer 0, the one an older file
    // would carry.
    auto* member = new TPointSource(Project.get(), TPoint{100, 100}, 0);
    member->SetGroupIndex(5);
    TPointSourceGroup* group = TPointSourceGroup::Find(5);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->EmitsTracer(0));
    TDataBus& bus = group->GetDataBus();
    // Deleting at index 4 moves the rest down by one, so the loop always removes the fifth channel
    // until the four of tracer 0 are left.
    while (bus.Count() > 4)
        bus.DeleteChannelAt(4);
    // The pointers of the rate and jet channels are kept, to show later that these very channels
    // were moved and not replaced by new ones.
    TDataChannel* rate = bus.GetChannel(0);
    TDataChannel* jet = bus.AddChannel(ChannelMode::Input, "Jet Speed (m/s)", true);
    const double sourceRate = group->GetSourceRate(0);
    // A value that no default gives, so that its move from tracer 0 to CH4 can be followed.
    group->Tracers[0].ThirdRate = 0.5;
    // The flag goes back to false so that the group stands like one just read when FinishLoading
    // is called.
    group->SetUpDone = false;
    Session().Project.LegacySpeciesCode = 1;
    group->FinishLoading();

    EXPECT_TRUE(group->EmitsTracer(CH4));
    EXPECT_FALSE(group->EmitsTracer(0));
    // The tracer is moved, not copied: CH4 takes the rate and settings, tracer 0 gives them up,
    // and the count stays at one.
    EXPECT_EQ(group->TracerCountEmitted, 1);
    EXPECT_EQ(group->GetSourceRate(CH4), sourceRate);
    EXPECT_EQ(group->Tracers[CH4].ThirdRate, 0.5);
    EXPECT_EQ(group->Tracers[0].ThirdRate, 0.0);
    ASSERT_EQ(bus.Count(), 209);
    // The four old channels go from indices 0 to 3 to the places of CH4, and the jet channel goes
    // from index 4 to its place behind the tracers. The rest of the 209 is filled up around them.
    EXPECT_EQ(bus.GetChannel(4 * CH4), rate);
    // The unit comes along with the settings: tracer 0 had g/s, so CH4 has g/s here and not the
    // kg/s that Member would give.
    EXPECT_EQ(rate->Label, "CH4 Group Emission Rate (g/s)");
    EXPECT_EQ(bus.GetChannel(TPointSourceGroup::JetSpeedChannel), jet);
}

// The group's statistics read as a source's do, each with "Group" after the tracer's name, in one style
// with its rate; a group saved by an earlier version, which named its confidence interval otherwise,
// reads the same once opened.
TEST_F(TPointSourceGroupTest, TheGroupsStatisticsAreLabelledInTheStyleOfItsRateAndOfASource)
{
    TPointSource* member = Member(3);
    TPointSourceGroup* group = TPointSourceGroup::Find(3);
    ASSERT_NE(group, nullptr);
    // Reads the four labels of one tracer, starting at its rate channel; it serves for the group
    // and for a source because both lay their channels out alike.
    const auto labels = [](const TMapObject& object, int first) {
        std::vector<std::string> four;
        for (int k = 0; k < 4; ++k)
            four.push_back(object.GetDataBus().GetChannel(first + k)->Label);
        return four;
    };
    const std::vector<std::string> expected{"CH4 Group Emission Rate (kg/s)", "CH4 Group Confidence Interval",
                                            "CH4 Group Standard Deviation", "CH4 Group Standard Deviation / Mean"};
    EXPECT_EQ(labels(*group, 4 * CH4), expected);
    EXPECT_EQ(labels(*member, 4 * CH4),
              (std::vector<std::string>{"CH4 Emission Rate (kg/s)", "CH4 Confidence Interval", "CH4 Standard Deviation",
                                        "CH4 Standard Deviation / Mean"}));

    // Writes the earlier wording into the label before saving, so the file carries it. If loading
    // took the label as stored, the comparison after opening would fail.
    group->GetDataBus().GetChannel(4 * CH4 + 1)->Label = "CH4 Group Q Confidence Interval (95%)";
    std::stringstream file;
    ASSERT_TRUE(WriteProjectToStream(*Project, file));
    // From here on the pointers to the group and its member are dead, so the group is looked up
    // again after loading.
    Project.reset();
    Project = ReadProjectFromStream(file);
    ASSERT_NE(Project, nullptr);
    ASSERT_NE(TPointSourceGroup::Find(3), nullptr);
    EXPECT_EQ(labels(*TPointSourceGroup::Find(3), 4 * CH4), expected);
    EXPECT_EQ(TPointSourceGroup::Find(3)->GetDataBus().GetChannel(4 * CH4 + 1)->ShortLabel, "CH4 Group Confidence Interval");
}

TEST_F(TPointSourceGroupTest, EveryFieldOfTheRecordSurvivesSaveAndOpen)
{
    Member(4);
    TPointSourceGroup* group = TPointSourceGroup::Find(4);
    // The arguments stand in another order than for a source: here the rate comes before the time
    // unit, there after it.
    group->AddTracer(CO2, 3, 2.0, 3); // 2 g/hr.
    group->SetJetRelease(true);
    group->SetJetSpeedUnit(6);
    // The speed is given in the unit chosen just before, so the order of the two calls matters.
    // The stored speed is therefore compared with the original's and not with 10.
    group->SetJetSpeedInUnits(10.0);
    group->SetShowGroupIndex(false);
    group->SetIconSize(2);
    group->SetDetected(CO2, true);
    group->SetEngineMark(CH4, true);
    group->Tracers[CO2].ThirdRate = 0.125;
    bool ok = false;
    TPointSourceGroup* copy = RoundTrip<TPointSourceGroup>(Project.get(), *group, ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(copy->GroupNumber, 4);
    // Compares the whole table of tracers at once, which covers the units, the marks and the third
    // rate set above.
    EXPECT_EQ(copy->Tracers, group->Tracers);
    EXPECT_EQ(copy->TracerCountEmitted, 2);
    EXPECT_TRUE(copy->JetRelease);
    EXPECT_EQ(copy->JetSpeedUnit, 6);
    EXPECT_DOUBLE_EQ(copy->JetSpeed, group->JetSpeed);
    EXPECT_FALSE(copy->ShowGroupIndex);
    EXPECT_EQ(copy->IconSize, 2);
    // The copy has the same group number as the original and stands in the same project, so it is
    // taken out before the fixture clears up.
    Project->DeleteObject(copy, true);
}

} // namespace
} // namespace vortisan::test
