// The connect panel: joining two channels by hand in the data connector tool, the direction a data
// device's channel gives, the cursor over objects, and picks that outlive their channels or project.
#include "MapToolFixtures.h"

#include "mapobjects/TConnectPanel.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TMapTool.h"

using vortisan::test::MapToolFixture;
using vortisan::test::TBoxObject;

namespace {

constexpr uint8_t DeviceKind = 210;

// A data device (family 5) with an output and an input channel.
class TTestDataDevice : public TBoxObject
{
public:
    TTestDataDevice(TProject* project, TPoint at) : TBoxObject(project, at, "Device", 100, DeviceKind)
    {
        // This body runs after the TBoxObject constructor, so whatever the base does while
        // constructing still sees the family it set itself.
        Family = FamilyCode::DataDevice;
        // The base registered the object with its own channels; a device has these.
        DataBus->Clear();
        // The order of these calls matters: the panel is expected to list "Column 1" at index 0
        // and "Logged" at index 1.
        DataBus->AddChannel(ChannelMode::Output, "Column 1", true);
        DataBus->AddChannel(ChannelMode::Input, "Logged", true);
    }
};

// An object without channels.
class TMuteObject : public TBoxObject
{
public:
    TMuteObject(TProject* project, TPoint at) : TBoxObject(project, at, "Mute", 100, 211) { DataBus->Clear(); }
};

// Each test starts with a device at (200, 200) and a plain box at (400, 200), far enough apart for
// pointer moves to reach one without the other. The tests drive the panel either through the map
// tool and mouse or directly with ShowFor.
class TConnectPanelTest : public MapToolFixture
{
protected:
    void SetUp() override
    {
        MapToolFixture::SetUp();
        // The reader returns null, so objects of this kind come only from the tests' own new,
        // never from a stream.
        TKindRegistry::Instance().RegisterTestKind(DeviceKind, [](TProject*, TProjectStream&) { return nullptr; });
        TestKinds.insert(DeviceKind);
        Device = new TTestDataDevice(Project.get(), TPoint{200, 200});
        Sensor = Box(TPoint{400, 200}, "Sensor");
    }
    TConnectPanel& Panel() { return ConnectPanel(); }
    // Reads the items afresh on each call, so a test can see the list shrink after an object is
    // deleted.
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const TConnectPanel::TItem& item : Panel().Items())
            labels.push_back(item.Label);
        return labels;
    }
    // Picks the item with the label and presses "Connect".
    void Pick(const std::string& label)
    {
        // The label must be in the list: without a match the index stays put and Connect acts on
        // the item selected before. With duplicate labels the last one wins.
        const auto& items = Panel().Items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].Label == label)
                Panel().SetItemIndex(static_cast<int>(i));
        Panel().ConnectButtonClick();
    }
    TDataChannel* Channel(TMapObject* object, const std::string& label)
    {
        return object->GetDataBus().FindChannel(label);
    }

    // Neither pointer is reset when a test deletes its object or the project, so they must not be
    // used after that.
    TTestDataDevice* Device = nullptr;
    TBoxObject* Sensor = nullptr;
};

TEST_F(TConnectPanelTest, ADevicesOutputIsJoinedToAnotherObjectsChannelOnTheMap)
{
    SetTool(ToolCode(TMapTool::DataConnector));
    Move(TPoint{195, 205});
    Move(TPoint{200, 200});
    EXPECT_EQ(View.Cursor, ConnectCursor);
    Click(TPoint{200, 200});
    ASSERT_TRUE(Panel().IsVisible());
    EXPECT_EQ(Panel().Title(), " Device");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Column 1", "Logged"}));
    EXPECT_EQ(Panel().ItemIndex(), 0);
    EXPECT_EQ(Panel().CentrePoint(), (TPoint{200, 200}));
    // The first pick joins nothing yet: it closes the panel and is remembered until a second
    // channel is picked.
    Pick("Column 1");
    EXPECT_FALSE(Panel().IsVisible());
    EXPECT_TRUE(Panel().FirstChosen());

    Move(TPoint{300, 200});
    ASSERT_EQ(Project->RubberBand().size(), 1u) << "a thin line from the first pick to the pointer";
    // The line runs from the device at (200, 200) to the pointer at (300, 200), hence a box of
    // zero height.
    EXPECT_EQ(Project->RubberBand()[0].Box, (TRect{200, 200, 300, 200}));
    Move(TPoint{400, 200});
    Move(TPoint{401, 201});
    EXPECT_EQ(View.Cursor, ConnectCursor);
    Click(TPoint{401, 201});
    ASSERT_TRUE(Panel().IsVisible());
    // The line goes as soon as the panel opens for the second object, before its channel is
    // picked.
    EXPECT_TRUE(Project->RubberBand().empty());
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Input (m/s)", "Output"}));
    Pick("Input (m/s)");
    EXPECT_FALSE(Panel().FirstChosen());
    // A join is recorded on the receiving side: the input channel points to its source.
    EXPECT_EQ(Channel(Sensor, "Input (m/s)")->GetInputSource(), Channel(Device, "Column 1"));
    EXPECT_EQ(CountOfKind(KindCode(TKind::Connector)), 1);
}

TEST_F(TConnectPanelTest, TheDevicesChannelDecidesTheDirectionAndWithoutADeviceNothingIsJoined)
{
    // The device's input picked first, then the sensor's output: the device receives.
    Panel().ShowFor(Device);
    Pick("Logged");
    Panel().ShowFor(Sensor);
    Pick("Output");
    EXPECT_EQ(Channel(Device, "Logged")->GetInputSource(), Channel(Sensor, "Output"));

    TBoxObject* other = Box(TPoint{300, 300}, "Other");
    // Output to input would fit by mode, but both objects are plain boxes. The count below stays
    // at 1, the connector from the first join.
    Panel().ShowFor(Sensor);
    Pick("Output");
    Panel().ShowFor(other);
    Pick("Input (m/s)");
    EXPECT_EQ(Channel(other, "Input (m/s)")->GetInputSource(), nullptr);
    EXPECT_EQ(CountOfKind(KindCode(TKind::Connector)), 1);
}

TEST_F(TConnectPanelTest, TheCursorRefusesObjectsWithoutChannelsAndTheFirstPicksKind)
{
    TMuteObject* mute = new TMuteObject(Project.get(), TPoint{300, 300});
    auto* secondDevice = new TTestDataDevice(Project.get(), TPoint{300, 400});
    EXPECT_EQ(Panel().CursorFor(mute), TConnectPanel::NoCursor);
    EXPECT_EQ(Panel().CursorFor(secondDevice), ConnectCursor);
    Panel().ShowFor(Device);
    Pick("Column 1");
    // It was accepted before the pick. Now it is refused despite its channels, because it is the
    // same sort of object as the one picked first.
    EXPECT_EQ(Panel().CursorFor(secondDevice), TConnectPanel::NoCursor);
    EXPECT_EQ(Panel().CursorFor(Sensor), ConnectCursor);

    SetTool(ToolCode(TMapTool::DataConnector));
    Move(TPoint{295, 295});
    Move(TPoint{300, 300});
    EXPECT_EQ(View.Cursor, TConnectPanel::NoCursor);
    Click(TPoint{300, 300});
    EXPECT_FALSE(Panel().IsVisible()) << "no panel over an object without channels";

    // Cancel drops the first pick even though the panel is not showing at this point.
    Panel().CancelButtonClick();
    EXPECT_FALSE(Panel().FirstChosen());
    EXPECT_EQ(Panel().CursorFor(secondDevice), ConnectCursor) << "Cancel starts again";
}

TEST_F(TConnectPanelTest, APickWhoseChannelIsGoneIsForgotten)
{
    Panel().ShowFor(Device);
    Pick("Column 1");
    ASSERT_TRUE(Panel().FirstChosen());
    Project->DeleteObject(Device, true);
    EXPECT_FALSE(Panel().FirstChosen());
    EXPECT_EQ(Panel().FirstChannel(), nullptr);
    EXPECT_EQ(Panel().CursorFor(Sensor), ConnectCursor);

    // The panel shows the sensor's channels when the sensor goes: nothing is left to pick.
    Panel().ShowFor(Sensor);
    Project->DeleteObject(Sensor, true);
    EXPECT_TRUE(Labels().empty());
    // With an empty list Connect must do nothing, rather than remember a channel that went with
    // the sensor.
    Panel().ConnectButtonClick();
    EXPECT_FALSE(Panel().FirstChosen());
}

TEST_F(TConnectPanelTest, ANewProjectClearsThePicks)
{
    Panel().ShowFor(Device);
    Pick("Column 1");
    Panel().ShowFor(Sensor);
    // Resetting first destroys the old project before the new one is built; a plain assignment
    // would construct the new one while the old still exists. At this point the panel holds a
    // first pick and is also open for the sensor, so both have to be cleared.
    Project.reset();
    Project = std::make_unique<TProject>(640, 480);
    EXPECT_FALSE(Panel().FirstChosen());
    EXPECT_FALSE(Panel().IsVisible());
    EXPECT_TRUE(Labels().empty());
}

} // namespace
