// The pieces every property dialog is built of: where a dialog (and a window opening by itself) comes up, the species rule of the check
// list, the tower picture's box layout, and the one close path (a typed number is committed before OK
// writes; a refused number keeps the dialog open; an object that went meanwhile is not written into).
#include "DialogFixtures.h"

#include "controls/WindowPlacement.h"
#include "dialogs/TConcentrationSensorDataForm.h"
#include "dialogs/TSensorPicture.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TSpeciesCheckList.h"
#include "mapobjects/DataBusFixtures.h"

#include <QMimeData>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

// Work area 0,0 1024x738; a 300 x 200 dialog.
TEST(DialogPlacementTest, ADialogComesUpAtItsLastPlaceOrCentredOnThePointerInsideTheWorkArea)
{
    const QRect area(0, 0, 1024, 738);
    const QSize size(301, 201);
    struct Case
    {
        QPoint Pointer;
        QPoint Last;
        bool AtLast;
        QPoint Expected;
    };
    const Case cases[] = {
        // Centred: 500 - 301/2 = 500 - 150 = 350; 400 - 201/2 = 300.
        {{500, 400}, NoLastPosition, true, {350, 300}},
        // Near the top: 50 - 100 = -50 lifts to the 100-pixel floor, not to the work area's 0.
        {{500, 50}, NoLastPosition, false, {350, 100}},
        // Near the right and bottom edges: 1024 - 301 = 723; 738 - 201 = 537.
        {{1020, 730}, NoLastPosition, false, {723, 537}},
        // Left edge: 10 - 150 < 0.
        {{10, 400}, NoLastPosition, false, {0, 300}},
        // The last place wins only with the setting on and a place stored.
        {{500, 400}, {40, 60}, true, {40, 60}},
        {{500, 400}, {40, 60}, false, {350, 300}},
        {{500, 400}, {-100, 60}, true, {350, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceDialog(area, c.Pointer, size, c.Last, c.AtLast), c.Expected)
            << c.Pointer.x() << "," << c.Pointer.y();
}

// A window that opens by itself: work area 0,0 1600x1000 (right 1599, bottom 999); a 300 x 200 frame.
// Over the map it takes the corner farthest from the pointer that hides no object on the map; where every
// corner hides one, it goes nowhere.
TEST(DialogPlacementTest, AWindowOpeningByItselfGoesBesideTheMainWindowElseToAFreeMapCornerAwayFromThePointer)
{
    const QRect area(0, 0, 1600, 1000);
    const QSize size(300, 200);
    struct Case
    {
        const char* Name;
        QRect MainFrame;
        QRect Map;
        QPoint Pointer;
        std::vector<QPoint> Objects; // screen points of objects on the map
        std::optional<QPoint> Expected;
    };
    const QRect full(0, 0, 1600, 1000);
    const QRect map(10, 100, 1580, 890);
    const Case cases[] = {
        // Right of the frame: 1599 - 1099 = 500 >= 300, at x 1100, the map's top 150.
        {"room on the right", {100, 50, 1000, 800}, {110, 150, 980, 690}, {500, 400}, {}, QPoint{1100, 150}},
        // No room right (1599 - 1449 = 150); left of the frame 350 >= 300: x 350 - 300 = 50.
        {"room on the left", {350, 50, 1100, 800}, {360, 150, 1080, 690}, {500, 400}, {}, QPoint{50, 150}},
        // The frame fills the area. Map 10..1589 x 100..989. Corners: 10 or 1590 - 300 = 1290 across, 100 or
        // 990 - 200 = 790 down. Pointer up left: the bottom right corner is farthest.
        {"pointer up left", full, map, {200, 200}, {}, QPoint{1290, 790}},
        {"pointer down right", full, map, {1400, 900}, {}, QPoint{10, 100}},
        {"pointer up right", full, map, {1400, 200}, {}, QPoint{10, 790}},
        // A map larger than the screen: its part on the screen, 10..1599 x 100..999.
        {"map past the screen", {0, 0, 1800, 1200}, {10, 100, 1780, 1090}, {200, 200}, {}, QPoint{1300, 800}},
        // Pointer (200, 900); the frames' centres (159, 199), (1439, 199), (159, 889), (1439, 889) lie about
        // 702, 1423, 42 and 1239 pixels away: top right, bottom right, top left in that order (the bottom
        // left frame holds the pointer).
        {"the farthest corner holds an object", full, map, {200, 900}, {{1500, 150}}, QPoint{1290, 790}},
        {"two corners hold objects", full, map, {200, 900}, {{1500, 150}, {1500, 950}}, QPoint{10, 100}},
        {"every corner but the pointer's holds one", full, map, {200, 900}, {{1500, 150}, {1500, 950}, {50, 150}},
         std::nullopt},
        // An object just outside a corner's frame hides nothing: (1289, 150) is left of 1290.
        {"an object beside the corner", full, map, {200, 900}, {{1289, 150}}, QPoint{1290, 100}},
    };
    for (const Case& c : cases) {
        const auto hides = [&c](const QRect& frame) {
            return std::any_of(c.Objects.begin(), c.Objects.end(), [&frame](QPoint p) { return frame.contains(p); });
        };
        const std::optional<QPoint> corner = PlaceBesideMap(area, c.MainFrame, c.Map, c.Pointer, size, hides);
        EXPECT_EQ(corner, c.Expected) << c.Name;
        if (corner) {
            EXPECT_FALSE(QRect(*corner, size).contains(c.Pointer)) << c.Name;
        }
    }
}

TEST(SpeciesRuleTest, TheListIsEitherTracerAloneOrNamedGasesAndNeverEmpty)
{
    TSpeciesChecks tracer{};
    tracer[0] = true;
    // Checking CO2 while Tracer is checked unchecks Tracer.
    TSpeciesChecks checks = tracer;
    checks[4] = true;
    ApplySpeciesRule(checks, 4);
    EXPECT_FALSE(checks[0]);
    EXPECT_TRUE(checks[4]);
    // Unchecking the last gas checks Tracer again.
    checks[4] = false;
    ApplySpeciesRule(checks, 4);
    EXPECT_EQ(checks, tracer);
    // Checking Tracer unchecks every gas.
    checks = {};
    checks[4] = checks[19] = checks[39] = true;
    checks[0] = true;
    ApplySpeciesRule(checks, 0);
    EXPECT_EQ(checks, tracer);
    // Unchecking one of two gases leaves the other alone.
    checks = {};
    checks[4] = checks[19] = true;
    checks[19] = false;
    ApplySpeciesRule(checks, 19);
    EXPECT_TRUE(checks[4]);
    EXPECT_FALSE(checks[0]);
}

TEST(SensorPictureLayoutTest, BoxesStandInTwoColumnsOfEightRowsOrHalfTheSensorsPlusOne)
{
    EXPECT_EQ(SensorRowsPerColumn(1), 8);
    EXPECT_EQ(SensorRowsPerColumn(16), 8);
    EXPECT_EQ(SensorRowsPerColumn(17), 9);
    EXPECT_EQ(SensorRowsPerColumn(60), 31);
    // 9 rows x 30 + 7.
    EXPECT_EQ(SensorPictureHeight(9), 277);
    // Width 329: half = 329/2 - 10 = 154. Left column 6..143, right column 184..323; row r at 30r + 11.
    EXPECT_EQ(SensorBoxRect(0, 8, 329), QRect(QPoint(6, 11), QPoint(143, 29)));
    EXPECT_EQ(SensorBoxRect(7, 8, 329), QRect(QPoint(6, 221), QPoint(143, 239)));
    EXPECT_EQ(SensorBoxRect(8, 8, 329), QRect(QPoint(184, 11), QPoint(323, 29)));
    EXPECT_EQ(SensorBoxRect(16, 9, 329), QRect(QPoint(184, 221), QPoint(323, 239)));
}

// Rows worked by hand on 8 rows, row = round((1 - h / top) x 7): 1.5 m of 100 m gives round(6.895) = 7,
// the foot; 90, 50 and 1.5 m give round(0.7) = 1, round(3.5) = 4 and 7. Three sensors at 2, 1.5 and 1 m
// all want row 7 (6.86, 6.895, 6.93): they stack upward from the foot, 5, 6, 7. Three at the top all want
// row 0 and stack downward. A sensor above the top counts as the top.
TEST(SensorPictureLayoutTest, BoxesStandAtTheRowsOfTheirSensorsHeightsOnTheMast)
{
    struct TCase
    {
        std::vector<double> Heights;
        double Top;
        std::vector<int> Rows;
    };
    const TCase cases[] = {
        {{1.5}, 100.0, {7}},
        {{90.0, 50.0, 1.5}, 100.0, {1, 4, 7}},
        {{2.0, 1.5, 1.0}, 100.0, {5, 6, 7}},
        {{100.0, 100.0, 99.0}, 100.0, {0, 1, 2}},
        {{120.0}, 100.0, {0}},
        {{8, 7, 6, 5, 4, 3, 2, 1}, 100.0, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SensorRowsByHeight(c.Heights, c.Top, 8), c.Rows) << ::testing::PrintToString(c.Heights);
}

class TPropertyDialogTest : public DialogFixture
{};

TEST_F(TPropertyDialogTest, OKCommitsANumberStillBeingTypedBeforeWritingIt)
{
    TInstrumentTower* tower = NewTower();
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    TConcentrationSensorDataForm form(nullptr, sensor);
    Show(&form);
    Type(&form, "HNE", QStringLiteral("7.25"));
    Press(&form, "OKButton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_DOUBLE_EQ(sensor->GetHeightInUnits(), 7.25);
}

TEST_F(TPropertyDialogTest, ARefusedNumberShowsTheSystemsMessageAndKeepsTheDialogOpen)
{
    TInstrumentTower* tower = NewTower();
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    const double height = sensor->GetHeightInUnits();
    TConcentrationSensorDataForm form(nullptr, sensor);
    Show(&form);
    auto* edit = Control<TNumberEdit>(&form, "HNE");
    // As a paste that slipped past the key rules would leave it.
    edit->setText(QStringLiteral("1.2.3"));
    edit->setModified(true);
    Press(&form, "OKButton");
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(EditMessages.size(), 1u);
    EXPECT_EQ(EditMessages.front(), "'1.2.3' is not a valid number.");
    EXPECT_DOUBLE_EQ(sensor->GetHeightInUnits(), height);
    Press(&form, "CancelButton");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(TPropertyDialogTest, OKWritesNothingIntoASensorThatWasDeletedMeanwhile)
{
    TInstrumentTower* tower = NewTower();
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    const std::string name = sensor->Name;
    {
        TMapObject::TBusy busy(*sensor);
        TConcentrationSensorDataForm form(nullptr, sensor);
        Show(&form);
        Type(&form, "NameEdit", QStringLiteral("Renamed"));
        Project->DeleteObject(sensor, true);
        ASSERT_TRUE(sensor->IsDeletionPending());
        Press(&form, "OKButton");
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(sensor->Name, name);
    }
    Project->ProcessMessages();
    EXPECT_FALSE(MapObjectList().Contains(sensor)) << "the sensor went once the dialog let it go";
}

TEST_F(TPropertyDialogTest, EachDialogClassRemembersWhereItsLastDialogClosed)
{
    TInstrumentTower* tower = NewTower();
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    {
        TConcentrationSensorDataForm form(nullptr, sensor);
        Show(&form);
        form.move(180, 220);
        Press(&form, "CancelButton");
    }
    EXPECT_EQ(TPropertyDialog::LastPosition("TConcentrationSensorDataForm"), QPoint(180, 220));
    EXPECT_EQ(TPropertyDialog::LastPosition("TSensorDataForm"), NoLastPosition);
}

TEST_F(TPropertyDialogTest, TheChannelTreeOffersEachObjectsChannelsAndDragsOnlyChannels)
{
    TInstrumentTower* tower = NewTower();
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    auto* device = new TTestObject(Project.get(), TPoint{50, 50}, "Device");
    TChannelTreeModel model;
    model.Fill(device, true);
    QModelIndex top;
    for (int row = 0; row < model.rowCount(); ++row)
        if (TChannelTreeModel::ObjectAt(model.index(row, 0)) == sensor)
            top = model.index(row, 0);
    ASSERT_TRUE(top.isValid()) << "the sensor offers its channels";
    EXPECT_EQ(top.data().toString().toStdString(), sensor->GetDisplayName());
    ASSERT_GT(model.rowCount(top), 0);
    const QModelIndex child = model.index(0, 0, top);
    TDataChannel* channel = TChannelTreeModel::ChannelAt(child);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetOwner(), sensor);
    EXPECT_FALSE(model.flags(top) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(child) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(model.mimeData({top}), nullptr);
    std::unique_ptr<QMimeData> data(model.mimeData({child}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(TChannelTreeModel::ChannelMimeType).toInt(), channel->Id);
    EXPECT_EQ(TChannelTreeModel::ConnectionText(channel), sensor->GetDisplayName() + ": " + channel->Label);
    EXPECT_EQ(TChannelTreeModel::ConnectionText(nullptr), "  Disconnected");
}

// A data device offers to connect from what it puts out, whatever else it does: one that takes a value
// and puts one out (a source flag of 0) keeps its output in the tree and drops what it takes, and one
// that only takes goes, as does the device whose tree it is.
TEST_F(TPropertyDialogTest, TheChannelTreeOffersOfEachDataDeviceWhatItPutsOut)
{
    auto* both = new TProbe(
        Project.get(), "Alarm",
        {TChannelSpec{ChannelMode::Input, "Watched", false}, TChannelSpec{ChannelMode::Output, "Above", false}},
        FamilyCode::DataDevice);
    auto* taking = new TProbe(Project.get(), "Meter", {TChannelSpec{ChannelMode::Input, "Input", false}},
                              FamilyCode::DataDevice);
    auto* device = new TProbe(Project.get(), "Logger", {TChannelSpec{ChannelMode::Input, "Column 1", false}},
                              FamilyCode::DataDevice);
    for (TProbe* probe : {both, taking, device})
        probe->InputDevice = 0;
    TChannelTreeModel model;
    model.Fill(device, true);
    model.RemoveDeviceInputs(device);
    std::map<std::string, std::vector<std::string>> offered;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex top = model.index(row, 0);
        std::vector<std::string>& channels = offered[top.data().toString().toStdString()];
        for (int c = 0; c < model.rowCount(top); ++c)
            channels.push_back(model.index(c, 0, top).data().toString().toStdString());
    }
    EXPECT_EQ(offered["Alarm"], std::vector<std::string>{"Above"});
    EXPECT_EQ(offered.count("Meter"), 0u);
    EXPECT_EQ(offered.count("Logger"), 0u);
}

} // namespace
