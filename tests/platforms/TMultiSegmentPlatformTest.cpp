// The multi-path and multi-point sensors and their platforms: where the measuring points lie along a
// chain, the node heights and channels, node edits, the file records and the damaged counts a file may
// hold.
#include "PathSensorFixtures.h"

#include "platforms/TLaser.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <algorithm>

#include <cmath>
#include <cstring>

namespace vortisan::test {
namespace {

// Exercises chains of nodes through two helpers, each of which builds a sensor in the fixture's
// project; the test then reaches the platform through GetPlatform. The sensor holds the nodes and
// the platform holds the heights and locations derived from them, so many tests change one object
// and read the result from the other. Data channels give a second way to write the same state. The
// record tests save an object to bytes and load them as a separate object, whose link to its
// platform is made afterwards by ResolveLinks.
class TMultiSegmentPlatformTest : public PathSensorFixture
{
protected:
    TMultiPathSensor* NewPath(const std::vector<TPoint>& nodes)
    {
        return new TMultiPathSensor(Project.get(), nodes, true);
    }
    TMultiPointSensor* NewPoints(const std::vector<TPoint>& nodes)
    {
        return new TMultiPointSensor(Project.get(), nodes, true);
    }
    // Channel 0 is the node count and node n takes channels 1 + 3n to 3 + 3n, for X, Y and height,
    // so channel 3 is the height of node 0. A multi-path platform adds its location count as the
    // last channel.
    static TDataChannel* Channel(TMapObject* object, int index) { return object->GetDataBus().GetChannel(index); }
};

// Through (0, 0), (30, 40), (30, 100) at 1 m/px the chain is 50 + 60 = 110 m. Twelve locations are
// 110 / 11 = 10 m apart: location 1 lies 10 m along the first segment, at 0.2 of (30, 40), i.e. (6, 8);
// location 5 at 50 m is node 1; location 6 at 60 m is 10 m down the second segment, (30, 50), at
// 1 + (3 - 1) * 10/60 = 1.3333 m with node heights 1, 1, 3 m.
TEST_F(TMultiSegmentPlatformTest, AMultiPathSpreadsItsLocationsEvenlyAlongTheChain)
{
    SetScale(1.0);
    TMultiPathPlatform* platform = NewPath({{0, 0}, {30, 40}, {30, 100}})->GetPlatform();
    // Equal heights keep the chain level while its length is read. Node 2 is raised later, yet
    // location 6 is still expected at y = 50, so the spacing is measured in plan and a slope does
    // not shift the locations.
    platform->SetNodeHeights({1.0, 1.0, 1.0});
    EXPECT_DOUBLE_EQ(platform->GetPathLength(), 110.0);
    platform->SetLocationCount(12);
    platform->SetNodeHeights({1.0, 1.0, 3.0});
    // Must stop the test on a wrong count, because the lambda below dereferences the location
    // pointer without a check.
    ASSERT_EQ(platform->GetLocationCount(), 12);
    const auto at = [platform](int i) { return *platform->GetLocationByIndex(i); };
    EXPECT_NEAR(at(1).x, 6.0, 1e-9);
    EXPECT_NEAR(at(1).y, 8.0, 1e-9);
    EXPECT_NEAR(at(5).x, 30.0, 1e-9);
    EXPECT_NEAR(at(5).y, 40.0, 1e-9);
    EXPECT_NEAR(at(6).x, 30.0, 1e-9);
    EXPECT_NEAR(at(6).y, 50.0, 1e-9);
    EXPECT_NEAR(at(6).z, 1.0 + 2.0 * 10.0 / 60.0, 1e-9);
    EXPECT_NEAR(at(11).y, 100.0, 1e-9);
    EXPECT_NEAR(at(11).z, 3.0, 1e-12);
    // The sensor keeps one record per location.
    EXPECT_EQ(FirstSensor(platform)->GetRecordCount(), 12);
}

// Two nodes 100 px apart at 1 m/px with 50 locations: one every 100/49 m, both nodes included.
TEST_F(TMultiSegmentPlatformTest, TwoNodesCarryFiftyLocationsOneHundredFortyNinthsApart)
{
    SetScale(1.0);
    TMultiPathPlatform* platform = NewPath({{10, 20}, {110, 20}})->GetPlatform();
    // No count has been set, so 50 is what a new multi-path platform starts with.
    ASSERT_EQ(platform->GetLocationCount(), 50);
    for (int i : {0, 1, 24, 49})
        EXPECT_NEAR(platform->GetLocationByIndex(i)->x, 10.0 + i * 100.0 / 49.0, 1e-9) << i;
    const std::vector<TPathPoint> points = platform->GetPathPoints();
    ASSERT_EQ(points.size(), 50u);
    // The weight divides by the 50 points, not by the 49 gaps between them: 1/50 = 0.02, so fifty
    // such weights add up to 1.
    EXPECT_DOUBLE_EQ(points[7].Weight, 1.0 / 50.0);
}

// Segments of zero length are the edge case for interpolation, where a plain division by the
// segment length would give no usable position. The length expected of the two empty segments is
// 0.0002 rather than 0, which comes to 0.0001 for each.
TEST_F(TMultiSegmentPlatformTest, CoincidentNodesPutEveryLocationOnThePoint)
{
    TMultiPathPlatform* platform = NewPath({{40, 40}, {40, 40}, {40, 40}})->GetPlatform();
    for (int i = 0; i < platform->GetLocationCount(); ++i)
        EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(i)->x, 40.0);
    EXPECT_DOUBLE_EQ(platform->GetPathLength(), 0.0002);
}

// A multi-point platform does not interpolate: location i is node i, so the heights 1 to 4 come
// back as i + 1 and the sensor holds four records.
TEST_F(TMultiSegmentPlatformTest, FourMultiPointNodesGiveFourLocationsAtTheirNodeHeights)
{
    TMultiPointPlatform* platform = NewPoints({{0, 0}, {50, 0}, {50, 50}, {0, 50}})->GetPlatform();
    platform->SetNodeHeights({1.0, 2.0, 3.0, 4.0});
    ASSERT_EQ(platform->GetLocationCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(i)->z, i + 1.0);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(2)->x, 50.0);
    EXPECT_EQ(FirstSensor(platform)->GetRecordCount(), 4);
}

TEST_F(TMultiSegmentPlatformTest, NodeChannelsAreLabelledAndWrittenInTheirUnits)
{
    TMultiPathPlatform* platform = NewPath({{0, 0}, {100, 0}})->GetPlatform();
    const std::vector<std::string> labels = Labels(*platform);
    // One node count, three channels for each of the two nodes and one location count make 8.
    ASSERT_EQ(labels.size(), 1u + 3u * 2u + 1u);
    EXPECT_EQ(labels[0], "Node count");
    EXPECT_EQ(labels[1], "Node 0: X Coordinate (m)");
    EXPECT_EQ(labels[2], "Node 0: Y Coordinate  (m)");
    EXPECT_EQ(labels[6], "Node 1: Height (m)");
    EXPECT_EQ(labels.back(), "Sensor point count");
    // 150 in cm is 1.5 m.
    platform->SetHeightUnits(1);
    // The label must follow the unit at once, and a written text is read in that same unit while
    // GetNodeHeight stays in metres.
    EXPECT_EQ(Channel(platform, 3)->Label, "Node 0: Height (cm)");
    EXPECT_TRUE(platform->WriteChannel(Channel(platform, 3), "150"));
    EXPECT_DOUBLE_EQ(platform->GetNodeHeight(0), 1.5);
    EXPECT_EQ(platform->GetChannelText(Channel(platform, 0), nullptr), "2");
    // Index 5 is beyond the two nodes; the getter answers with the MissingHeight marker instead of
    // reading past the heights.
    EXPECT_DOUBLE_EQ(platform->GetNodeHeight(5), TMultiSegmentPlatform::MissingHeight);
}

// Node 0 at 0 m raises error 13; setting another node keeps it while node 0 stays low.
TEST_F(TMultiSegmentPlatformTest, ALowNodeKeepsTheHeightErrorWhileAnotherNodeChanges)
{
    for (bool path : {true, false}) {
        // The two arms have different pointer types, and the conditional operator needs a common
        // one. Casting the first arm to the base class lets the second convert to it.
        TMultiSegmentPlatform* platform = path
            ? static_cast<TMultiSegmentPlatform*>(NewPath({{0, 0}, {100, 0}})->GetPlatform())
            : NewPoints({{0, 0}, {100, 0}})->GetPlatform();
        platform->SetNodeHeight(0, 0.0);
        platform->SetNodeHeight(1, 2.0);
        EXPECT_TRUE(platform->ErrorCodes.Has(TSensorPlatform::HeightError)) << path;
        TStringList errors;
        platform->AppendErrorMessages(errors);
        ASSERT_EQ(errors.Count(), 1);
        EXPECT_NE(Lines(errors)[0].find(": one or more measurement heights is zero or negative."), std::string::npos);
        // The error may clear only now that both nodes are above zero, so each change has to judge
        // the heights of the whole chain and not just the node being set.
        platform->SetNodeHeight(0, 1.0);
        EXPECT_FALSE(platform->ErrorCodes.Has(TSensorPlatform::HeightError)) << path;
    }
}

TEST_F(TMultiSegmentPlatformTest, TheSensorPointCountChannelTakesOnlyCountsInRange)
{
    TMultiPathPlatform* platform = NewPath({{0, 0}, {100, 0}})->GetPlatform();
    TDataChannel* count = Channel(platform, platform->GetDataBus().Count() - 1);
    struct TCase
    {
        const char* Text;
        bool Accepted;
        int Count;
    };
    // The cases share one platform and depend on their order: after 12 is accepted, the three
    // refused texts must leave 12 in place. 2 and 10000 are the accepted limits, 1 and 10001 the
    // values just outside them.
    for (const TCase& c : {TCase{"12", true, 12}, TCase{"1", false, 12}, TCase{"10001", false, 12},
                           TCase{"abc", false, 12}, TCase{"10000", true, 10000}, TCase{"2", true, 2}}) {
        EXPECT_EQ(platform->WriteChannel(count, c.Text), c.Accepted) << c.Text;
        EXPECT_EQ(platform->GetLocationCount(), c.Count) << c.Text;
    }
}

// Node edits: insertion halfway along a segment from index 1 on, up to 2048 nodes; deletion while three
// or more remain. The platform's heights and locations and the sensor's records follow.
TEST_F(TMultiSegmentPlatformTest, NodeInsertionAndDeletionKeepTheirLimitsAndThePlatformInStep)
{
    TMultiPointSensor* chain = NewPoints({{0, 0}, {100, 0}});
    TMultiPointPlatform* platform = chain->GetPlatform();
    platform->SetNodeHeights({1.0, 3.0});
    chain->DeleteNode(0);
    EXPECT_EQ(chain->NodeCount, 2) << "two nodes stay";
    chain->InsertNode(0);
    chain->InsertNode(2);
    EXPECT_EQ(chain->NodeCount, 2) << "no insertion before the first or after the last";
    // Index 1 is the only valid place in a chain of two nodes. The new node lies midway between
    // its neighbours, at x = (0 + 100) / 2 = 50 and height (1 + 3) / 2 = 2.
    chain->InsertNode(1);
    ASSERT_EQ(chain->NodeCount, 3);
    EXPECT_EQ(platform->NodeCount, 3);
    EXPECT_DOUBLE_EQ(chain->ExactNodes[1].x, 50.0);
    EXPECT_DOUBLE_EQ(platform->GetNodeHeight(1), 2.0);
    EXPECT_EQ(platform->GetLocationCount(), 3);
    EXPECT_EQ(FirstSensor(platform)->GetRecordCount(), 3);
    // 1 + 3 * 3 = 10 channels. A multi-point platform has no location count channel, since its
    // locations are its nodes.
    EXPECT_EQ(Labels(*platform).size(), 1u + 3u * 3u);
    // Deletion works now that there are three nodes. The inserted node moves down to index 0,
    // which is why height 2 and x = 50 are expected there.
    chain->DeleteNode(0);
    ASSERT_EQ(chain->NodeCount, 2);
    EXPECT_DOUBLE_EQ(platform->GetNodeHeight(0), 2.0);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(0)->x, 50.0);
    EXPECT_EQ(FirstSensor(platform)->GetRecordCount(), 2);

    std::vector<TPoint> many;
    // Lays the nodes out in rows of 600 so that no two coincide; the last, i = 2047, is at (247,
    // 3).
    for (int i = 0; i < TMultiSegmentPlatform::MaximumNodeCount; ++i)
        many.push_back(TPoint{i % 600, i / 600});
    TMultiPointSensor* full = NewPoints(many);
    // Index 5 would be valid in a shorter chain, so only the node limit can refuse this insertion.
    full->InsertNode(5);
    EXPECT_EQ(full->NodeCount, TMultiSegmentPlatform::MaximumNodeCount);
}

TEST_F(TMultiSegmentPlatformTest, SummariesAndListNames)
{
    SetScale(1.0);
    TMultiPathSensor* path = NewPath({{0, 0}, {30, 40}, {30, 100}});
    TLSConcentrationSensor* sensor = FirstSensor(path->GetPlatform());
    // Clears whatever gases the new sensor starts with, so that the list name shows just the two
    // added below. CO2 is added first but CH4 is expected first, so the name does not follow the
    // order of adding.
    for (int species = 0; species < TracerCount; ++species)
        sensor->RemoveSpecies(species);
    sensor->AddSpecies(Species("CO2"), 0, 0.0, 0);
    sensor->AddSpecies(Species("CH4"), 0, 0.0, 0);
    EXPECT_EQ(path->GetListName(), path->Name + " (CH4, CO2)");
    TStringList summary;
    path->WriteSummary(summary);
    const std::vector<std::string> lines = Lines(summary);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " " + path->Name + ": ");
    EXPECT_EQ(lines[1], " Vertex count: 3");
    EXPECT_EQ(lines[2], " Path length (m): 110.0 ");
    EXPECT_EQ(lines[3], " Subdivisions: 50");

    TMultiPointSensor* points = NewPoints({{0, 0}, {50, 0}});
    points->SetEnabled(false);
    TStringList disabled;
    points->WriteSummary(disabled);
    // Comparing the whole list also proves that a disabled sensor writes nothing after these two
    // lines.
    EXPECT_EQ(Lines(disabled), (std::vector<std::string>{" " + points->Name + ": ", " Not enabled"}));
}

// In the simulation log the block of a path sensor's platform opens with the sensor's name, as the
// sensor's summary does in the information panel, and then gives the platform's lines.
TEST_F(TMultiSegmentPlatformTest, APathSensorsLogBlockStartsWithItsName)
{
    SetScale(1.0);
    Session().Program.Defaults.ProjectStatus.WriteLog = true;
    TMultiPathSensor* path = NewPath({{0, 0}, {30, 40}, {30, 100}});
    TMultiPointSensor* points = NewPoints({{0, 0}, {50, 0}});
    auto* line = new TLaser(Project.get(), 1, TPoint{0, 0}, TPoint{100, 0});
    const std::vector<std::string> log = MapObjectsLogLines(true);
    // Gives the line after the first match of a heading. A heading that is absent or is the last
    // line yields a marker text, which fails the comparison without reading past the end of the
    // log.
    const auto after = [&log](const std::string& heading) {
        const auto at = std::find(log.begin(), log.end(), heading);
        return at == log.end() || at + 1 == log.end() ? std::string("[no block]") : *(at + 1);
    };
    EXPECT_EQ(after(" " + path->Name + ": "), " Vertex count: 3");
    EXPECT_EQ(after(" " + points->Name + ": "), " Vertex count:2");
    EXPECT_EQ(after(" " + line->Name + ": "), " Start height (m): 1.5");
    // Guards against the name being written twice, once by the sensor and once by its platform.
    EXPECT_EQ(std::count(log.begin(), log.end(), " " + path->Name + ": "), 1) << "one block";
}

// A copy of a multi-path sensor must not share (and later delete twice) the original's platform.
TEST_F(TMultiSegmentPlatformTest, ACopiedMultiPathGetsItsOwnPlatformBuiltFromItsNodes)
{
    TMultiPathSensor* path = NewPath({{0, 0}, {100, 0}, {100, 100}});
    auto* copy = dynamic_cast<TMultiPathSensor*>(path->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetPlatform(), nullptr);
    EXPECT_NE(copy->GetPlatform(), path->GetPlatform());
    EXPECT_EQ(copy->GetPlatform()->NodeCount, 3);
    // Only the chain is rebuilt for the copy; the sensors carried by the original's platform do
    // not come along.
    EXPECT_EQ(copy->GetPlatform()->GetSensorCount(), 0);
    // The id is taken before the deletion so that the platform can be looked up afterwards without
    // touching a pointer that would dangle if the two sensors shared it.
    const int32_t copyPlatform = copy->GetPlatform()->ObjectId;
    Delete(path);
    EXPECT_NE(FindMapObjectById(copyPlatform), nullptr);
    EXPECT_EQ(copy->GetPlatform()->Carrier, copy);
}

TEST_F(TMultiSegmentPlatformTest, SensorsAndPlatformsSurviveSaveAndOpen)
{
    TMultiPathSensor* path = NewPath({{0, 0}, {30, 40}, {30, 100}});
    path->SetShowIndices(false);
    TMultiPathPlatform* platform = path->GetPlatform();
    platform->SetNodeHeights({1.0, 2.0, 3.0});
    platform->SetLocationCount(12);
    bool ok = false;
    auto* platformCopy = Load<TMultiPathPlatform>(Save(*platform), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(platformCopy->NodeCount, 3);
    EXPECT_EQ(platformCopy->LocationCount, 12);
    EXPECT_EQ(platformCopy->NodeHeights, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(platformCopy->IsPath, 1);
    auto* pathCopy = Load<TMultiPathSensor>(Save(*path), ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(pathCopy->ShowIndices);
    EXPECT_EQ(pathCopy->NodeCount, 3);
    // The link is made from the stored platform id, so the loaded sensor finds the platform still
    // in the project, not platformCopy.
    pathCopy->ResolveLinks();
    EXPECT_EQ(pathCopy->GetPlatform(), platform);

    TMultiPointSensor* points = NewPoints({{0, 0}, {50, 0}});
    points->SetShowHeights(false);
    auto* pointsPlatform = Load<TMultiPointPlatform>(Save(*points->GetPlatform()), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(pointsPlatform->NodeCount, 2);
    auto* pointsCopy = Load<TMultiPointSensor>(Save(*points), ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(pointsCopy->ShowHeights);
    pointsCopy->PlatformId = 987654;
    // Set to true first, so that the false expected below can come only from ResolveLinks failing
    // to find the id.
    Project->LoadOK = true;
    pointsCopy->ResolveLinks();
    EXPECT_FALSE(Project->LoadOK) << "a missing platform fails the load";
}

// With fewer locations than nodes the record still holds one point per node: the chain's own nodes.
TEST_F(TMultiSegmentPlatformTest, ARecordWithFewerLocationsThanNodesWritesEveryNode)
{
    TMultiPathSensor* path = NewPath({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 7}});
    TMultiPathPlatform* platform = path->GetPlatform();
    platform->SetLocationCount(2);
    ASSERT_EQ(platform->LocationPoints.size(), 2u);
    bool ok = false;
    auto* copy = Load<TMultiPathPlatform>(Save(*platform), ok);
    ASSERT_TRUE(ok);
    // The live platform has two locations but the loaded one has five points. The last node's y of
    // 7 sets it apart from the others, which all lie on y = 0.
    ASSERT_EQ(copy->LocationPoints.size(), 5u);
    EXPECT_EQ(copy->LocationPoints[4], (TPoint{40, 7}));
}

// Counts read from a file are checked before anything is made: out of range, the load fails.
TEST_F(TMultiSegmentPlatformTest, DamagedCountsFailTheLoadCleanly)
{
    TMultiPathPlatform* platform = NewPath({{0, 0}, {100, 0}})->GetPlatform();
    const std::string bytes = Save(*platform);
    // Field 0 of class 105 (node count, 2) and field 1 (location count, 50): each a key, the length
    // byte 4 and the int32.
    const auto patch = [&bytes](int field, int32_t value) {
        const uint16_t key = TProjectStream::MakeKey(ClassIDs::TMultiSegmentPlatform, field);
        const int32_t stored = field == 0 ? 2 : 50;
        std::string pattern(reinterpret_cast<const char*>(&key), 2);
        pattern += '\x04';
        pattern.append(reinterpret_cast<const char*>(&stored), 4);
        std::string damaged = bytes;
        const std::size_t at = damaged.find(pattern);
        // ASSERT_NE cannot be used in a lambda that returns a value, so the condition below keeps
        // the copy from writing at npos.
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            std::memcpy(damaged.data() + at + 3, &value, sizeof value);
        return damaged;
    };
    struct TCase
    {
        int Field;
        int32_t Value;
        bool Loads;
    };
    // The values lie just outside the limits of 2 to 2048 nodes and 2 to 10000 locations, with a
    // negative count and the largest int32 as extremes. The last case, 10000, is on the limit and
    // must load.
    for (const TCase& c : {TCase{0, 1, false}, TCase{0, 2049, false}, TCase{0, -5, false}, TCase{0, 0x7FFFFFFF, false},
                           TCase{1, 1, false}, TCase{1, 10001, false}, TCase{1, 10000, true}}) {
        // Starts as true, so a case that should fail passes only if Load clears it.
        bool ok = true;
        Load<TMultiPathPlatform>(patch(c.Field, c.Value), ok);
        EXPECT_EQ(ok, c.Loads) << c.Field << " " << c.Value;
    }
}

} // namespace
} // namespace vortisan::test
