// The truck and the sonde: their platforms' heights, names, the truck's coordinate channels, and their
// records in both file formats.
#include "sensors/SensorFixtures.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapTool.h"
#include "platforms/TInstrumentSonde.h"
#include "platforms/TInstrumentTruck.h"
#include "project/LegacyProjectBytes.h"
#include "project/TMapTools.h"
#include "project/TSession.h"

namespace vortisan::test {
namespace {

// Supplies trucks and sondes built directly in the fixture's project. The default points differ,
// so the two kinds do not start on the same spot.
class TInstrumentTruckTest : public SensorFixture
{
protected:
    // The default y of 300 is relied on by the test that moves the truck upwards and compares its
    // screen position with 300.
    TInstrumentTruck* NewTruck(TPoint at = TPoint{300, 300}) { return new TInstrumentTruck(Project.get(), at); }
    TInstrumentSonde* NewSonde(TPoint at = TPoint{200, 200}) { return new TInstrumentSonde(Project.get(), at); }
};

TEST_F(TInstrumentTruckTest, NewPlatformsStandAtTheirClassHeightsAndACopyAtThePlatformDefault)
{
    TInstrumentTruck* truck = NewTruck();
    TInstrumentSonde* sonde = NewSonde();
    EXPECT_DOUBLE_EQ(truck->GetPlatform()->Height, 5.0);
    EXPECT_DOUBLE_EQ(sonde->GetPlatform()->Height, 1000.0);
    // A temporary platform without a carrier supplies the default height, so the test follows the
    // class if that number changes. The temporary is gone at the end of this statement.
    const double platformDefault = TPointPlatform(Project.get(), nullptr).Height;
    auto* copy = dynamic_cast<TInstrumentTruck*>(truck->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetPlatform(), truck->GetPlatform());
    // The 5 m a new truck gives its platform does not reach the copy: cloning makes a separate
    // platform that keeps the platform class's own default.
    EXPECT_DOUBLE_EQ(copy->GetPlatform()->Height, platformDefault);
    EXPECT_EQ(copy->GetPlatform()->Carrier, copy);
}

TEST_F(TInstrumentTruckTest, OneSensorJoinsTheListNameButTheDisplayNameStaysTheOwn)
{
    // Both vehicles go through their common base class, so one set of checks holds for the two
    // kinds.
    for (TInstrumentPlatform* carrier : {static_cast<TInstrumentPlatform*>(NewTruck()),
                                         static_cast<TInstrumentPlatform*>(NewSonde())}) {
        TLSConcentrationSensor* sensor = NewSensor(carrier->GetPlatform());
        // A carrier "V" with a sensor listed as "S" gives "V: S". Unlike a tower, it keeps its own
        // display name even with a single sensor.
        EXPECT_EQ(carrier->GetListName(), carrier->Name + ": " + sensor->GetListName());
        EXPECT_EQ(carrier->GetDisplayName(), carrier->Name);
        NewSensor(carrier->GetPlatform());
        // The second sensor ends the single-sensor case, and the list name returns to the bare
        // name.
        EXPECT_EQ(carrier->GetListName(), carrier->Name);
    }
    EXPECT_EQ(CountOfKind(KindCode(TKind::InstrumentTruck)), 1);
}

TEST_F(TInstrumentTruckTest, WritingYMovesTheTruckVerticallyAndPostsARepaint)
{
    TInstrumentTruck* truck = NewTruck();
    ASSERT_EQ(Labels(*truck), (std::vector<std::string>{"X Coordinate (" + Project->MapGrid->GetUnitName() + ")",
                                                        "Y Coordinate (" + Project->MapGrid->GetUnitName() + ")"}));
    const TMapGrid& grid = *Project->MapGrid;
    // ExactPosition is in pixels while the channels speak in map units, so positions are converted
    // through the grid before they are compared.
    const TDoublePoint before = grid.PixelToMap(truck->ExactPosition);
    // The queue may already hold repaints from making the truck, so the test looks for an increase
    // and not for a fixed number.
    const std::size_t repaints = Project->GetQueue().Count(WM_USER_REPAINT);
    // The value goes through text, so it is written with high precision; a rounded number would
    // miss the tolerance of 1e-9 checked below.
    ASSERT_TRUE(truck->GetChannel(1)->WriteValue(FormatValuePrecise(before.y + 12.5)));
    const TDoublePoint after = grid.PixelToMap(truck->ExactPosition);
    EXPECT_DOUBLE_EQ(after.x, before.x);
    EXPECT_NEAR(after.y, before.y + 12.5, 1e-9);
    EXPECT_LT(truck->ScreenPosition.y, 300) << "map y grows upwards";
    EXPECT_GT(Project->GetQueue().Count(WM_USER_REPAINT), repaints);
    EXPECT_EQ(truck->GetChannelText(truck->GetChannel(1), nullptr), FormatSignificant(15, after.y));
    // The platform's sensors follow their carrier.
    TLSConcentrationSensor* sensor = NewSensor(truck->GetPlatform());
    // The written value is an absolute coordinate, not a step: "3" puts the truck at map x 3. The
    // sensor was added before this write, so its location has to move with the carrier.
    ASSERT_TRUE(truck->GetChannel(0)->WriteValue("3"));
    EXPECT_DOUBLE_EQ(grid.PixelToMap(truck->ExactPosition).x, 3.0);
    EXPECT_DOUBLE_EQ(truck->GetPlatform()->GetLocation(sensor, 0, 0)->x, truck->ExactPosition.x);
}

TEST_F(TInstrumentTruckTest, AChannelPastYRecordsErrorOneAndGivesTheMissingValue)
{
    TInstrumentTruck* truck = NewTruck();
    TInstrumentTruck* other = NewTruck();
    // The error code belongs to the session, so it is cleared first; the 1 found afterwards then
    // comes from the call below.
    Session().Program.LastErrorCode = 0;
    // Channel 0 of the other truck is a real channel, but this truck does not own it. What counts
    // is whose channel it is, not its number.
    EXPECT_EQ(truck->GetChannelText(other->GetChannel(0), nullptr), "-9999");
    EXPECT_EQ(Session().Program.LastErrorCode, 1);
    EXPECT_EQ(Session().Program.LastErrorText, "attempt to write to invalid data channel");
    EXPECT_EQ(truck->GetChannelTextDefault(nullptr), "-9999");
}

TEST_F(TInstrumentTruckTest, TheirToolsPlaceThem)
{
    TPlacement placement;
    placement.Project = Project.get();
    placement.First = TPoint{120, 80};
    placement.Tool = ToolCode(TMapTool::InstrumentTruck);
    EXPECT_NE(dynamic_cast<TInstrumentTruck*>(TKindRegistry::Instance().Place(placement)), nullptr);
    // The rest of the placement is reused, so the tool code alone decides which vehicle is made.
    placement.Tool = ToolCode(TMapTool::InstrumentSonde);
    EXPECT_NE(dynamic_cast<TInstrumentSonde*>(TKindRegistry::Instance().Place(placement)), nullptr);
}

// The counter is the class's, set by every record read.
TEST_F(TInstrumentTruckTest, RecordsSurviveSaveAndOpenAndSetTheClassCounter)
{
    TInstrumentTruck* truck = NewTruck();
    TInstrumentSonde* sonde = NewSonde();
    NewSensor(truck->GetPlatform());
    delete truck->Clone();
    Project->ProcessMessages();
    // Read after the clone has come and gone, so a number taken by the clone is already included
    // in the value the record should hold.
    const int32_t trucks = Session().Program.KindStates.Of<TKindNumber<TInstrumentTruck>>().Value;
    const std::string truckBytes = Save(*truck);
    const std::string sondeBytes = Save(*sonde);
    // Without this change the counter would already have the expected value, and a load that
    // ignored it would pass.
    Session().Program.KindStates.Of<TKindNumber<TInstrumentTruck>>().Value = 77;
    bool ok = false;
    auto* truckCopy = Load<TInstrumentTruck>(truckBytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Session().Program.KindStates.Of<TKindNumber<TInstrumentTruck>>().Value, trucks);
    EXPECT_EQ(Save(*truckCopy), truckBytes);
    auto* sondeCopy = Load<TInstrumentSonde>(sondeBytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Save(*sondeCopy), sondeBytes);
    // The record refers to the platform by id, so before links are resolved the copy names the
    // original's platform.
    EXPECT_EQ(truckCopy->PlatformId, truck->GetPlatform()->ObjectId);
}

TEST_F(TInstrumentTruckTest, OldRecordsReadTheirCounterAfterTheInstrumentPart)
{
    // The two kinds share this record layout, so the same bytes serve both and only the kind code
    // differs.
    for (TKind kind : {TKind::InstrumentTruck, TKind::InstrumentSonde}) {
        TLegacyBytes w;
        w.Object(KindCode(kind), 41, "Old Vehicle", TPoint{50, 60}, {});
        w.Value(TDoublePoint{50, 60}); // reference position
        w.Value(TDoublePoint{50, 60}); // previous position
        w.Value(int32_t{42}); // platform id
        w.Text("C");
        w.Value(int32_t{9}); // class counter
        w.Value('V'); // end mark
        // A marker behind the record: if the reader takes a byte too few or too many, the next
        // byte fetched is not 0xEE.
        w.Value(uint8_t{0xEE});
        std::stringstream bytes(w.Bytes);
        TLegacyStream legacy(Project.get(), bytes);
        auto* made = dynamic_cast<TInstrumentPlatform*>(ReadLegacyObject(Project.get(), legacy));
        ASSERT_NE(made, nullptr);
        // Reading is finished in a second step, so the stream position and the counter are checked
        // only after this call.
        made->FinishLegacyRead(legacy, 12);
        ASSERT_TRUE(legacy.Ok);
        EXPECT_EQ(bytes.get(), 0xEE);
        EXPECT_EQ(made->PlatformId, 42);
        EXPECT_EQ(made->LabelText, "C");
        TKindStates& states = Session().Program.KindStates;
        // The counters are looked up by type, which must be known at compile time, hence one
        // branch for each kind. The 9 differs from the ids 41 and 42, so a value read from the
        // wrong place is noticed.
        EXPECT_EQ(kind == TKind::InstrumentTruck ? states.Of<TKindNumber<TInstrumentTruck>>().Value
                                                 : states.Of<TKindNumber<TInstrumentSonde>>().Value,
                  9);
    }
}

TEST_F(TInstrumentTruckTest, AMissingPlatformFailsTheLoad)
{
    TInstrumentSonde* sonde = NewSonde();
    // Saved while the platform still exists, so the record carries an id that was valid. Deleting
    // the sonde and processing the queue then leaves that id without an object.
    const std::string bytes = Save(*sonde);
    Delete(sonde);
    Project->ProcessMessages();
    bool ok = false;
    auto* copy = Load<TInstrumentSonde>(bytes, ok);
    ASSERT_NE(copy, nullptr);
    // Set to true just before the links are resolved, so that a false afterwards can come only
    // from ResolveLinks failing to find the platform.
    Project->LoadOK = true;
    copy->ResolveLinks();
    EXPECT_FALSE(Project->LoadOK);
}

} // namespace
} // namespace vortisan::test
