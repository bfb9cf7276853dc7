// The map tools through the project window: the tool table, changing tools, selecting, dragging and
// drawing with the mouse, rubber bands on the view's overlay, placing objects, the keyboard, the pointer
// status, the wheel and the auto-scroll.
#include "../mapobjects/FormRecorder.h"
#include "../mapobjects/RecordObjects.h"
#include "MapToolFixtures.h"

#include "mapobjects/TConnector.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TRotationPoint.h"
#include "project/TSession.h"

#include <QImage>

#include <functional>
#include <utility>

using vortisan::test::MapToolFixture;
using vortisan::test::TBoxObject;
using vortisan::test::TPlacedObject;

namespace {

class TMapToolsTest : public MapToolFixture
{
protected:
    // A cable shown on the map from a sender at (100, 100) to a receiver at (300, 200): down to its run at
    // y 215, along it to x 300, up to the receiver.
    TConnector* CableAlongY215()
    {
        View.SetMenuItemChecked("VDCMI", true);
        TBoxObject* sender = Box(TPoint{100, 100}, "Sender", 8);
        TBoxObject* receiver = Box(TPoint{300, 200}, "Receiver", 8);
        return CreateConnector(Project.get(), sender->GetDataBus().FindChannel("Output"),
                               receiver->GetDataBus().FindChannel("Input (m/s)"));
    }
};

// A kind of the test's own whose record gives it a trait, for as long as the guard lives; its code is one
// that no record uses.
class TTraitKind
{
public:
    explicit TTraitKind(TKindTrait trait)
    {
        while (TKindRegistry::Instance().Find(Kind) != nullptr)
            ++Kind;
        TKindRecord record;
        record.Kind = static_cast<TKind>(Kind);
        record.ClassName = "TTraitProbe";
        TKindRegistry::Instance().RegisterTestRecord(record.With({trait}));
    }
    ~TTraitKind() { TKindRegistry::Instance().RemoveTestRecord(Kind); }
    TTraitKind(const TTraitKind&) = delete;
    TTraitKind& operator=(const TTraitKind&) = delete;
    uint8_t Kind = vortisan::test::TTestObject::TestKind + 1;
};

// ---- The table --------------------------------------------------------------------------------------

TEST(TMapToolsTableTest, NamesAndCursorsOfTheTools)
{
    struct TRow
    {
        uint8_t Code;
        const char* Name;
        int Cursor;
    };
    // Cursor numbers: 1 to 22 the program's own, 0 the default, -20 the help cursor.
    const TRow rows[] = {{1, "Pointer", 0},
                         {2, "Object Info", -20},
                         {3, "Rotate", 0},
                         {5, "Paint Can", 2},
                         {8, "Tape Measure", 3},
                         {9, "Zoom in", 19},
                         {12, "Free Line", 1},
                         {20, "Map Grid", 0},
                         {21, "Point Source", 4},
                         {23, "Instrument Truck", 15},
                         {33, "Data Connector", 13},
                         {43, "Pressure Sensor", 17},
                         {46, "Wind Stat. Sensor", 8},
                         {52, "Sonic Anemometer", 22},
                         {54, "Cup Anemometer", 20},
                         {61, "Multi-point C. Sensor", 3}};
    for (const TRow& row : rows) {
        const TMapToolInfo* info = FindMapTool(row.Code);
        ASSERT_NE(info, nullptr) << int(row.Code);
        EXPECT_STREQ(info->PaletteName, row.Name);
        EXPECT_EQ(GetToolCursor(row.Code), row.Cursor) << row.Name;
    }
    // The codes no control selects, and the code after the last tool.
    const uint8_t afterLast = static_cast<uint8_t>(ToolCode(MapTools().back().Code) + 1);
    for (uint8_t code : {uint8_t{0}, uint8_t{6}, uint8_t{7}, uint8_t{35}, uint8_t{36}, uint8_t{38}, uint8_t{40},
                         uint8_t{51}, uint8_t{56}, afterLast}) {
        EXPECT_EQ(FindMapTool(code), nullptr) << int(code);
        EXPECT_EQ(GetToolCursor(code), 3) << "codes without a tool take the cross";
        EXPECT_FALSE(IsMapToolAvailable(code));
    }
}

// The placing tools are the kind records' (core/CoreKinds.cpp): each is one row of the table, with the
// record's kind, its palette name and its placing kind, and no two records place with one tool.
TEST(TMapToolsTableTest, EveryToolARecordPlacesWithIsOneRowOfTheTableWithTheRecordsKind)
{
    std::set<uint8_t> tools;
    for (const TKindRecord* record : TKindRegistry::Instance().ProductionRecords())
        for (const TKindRecord::TToolPlacer& placer : record->Tools) {
            const uint8_t code = ToolCode(placer.Tool);
            EXPECT_TRUE(tools.insert(code).second) << "tool " << int(code) << " is placed by two records";
            const TMapToolInfo* info = FindMapTool(code);
            ASSERT_NE(info, nullptr) << record->ClassName;
            EXPECT_EQ(info->Kind, record->Kind) << placer.Name;
            EXPECT_STREQ(info->PaletteName, placer.Name);
            EXPECT_NE(info->Placing, TPlacingKind::None) << placer.Name;
        }
    const std::vector<TMapToolInfo>& table = MapTools();
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(ToolCode(table[i - 1].Code), ToolCode(table[i].Code)) << "one row per tool, by ascending code";
}

// A box that counts how often the pointer is tested against it.
class TCountingBox : public TBoxObject
{
public:
    using TBoxObject::TBoxObject;
    bool HitTestPoint(TPoint point) const override
    {
        ++Tests;
        return TBoxObject::HitTestPoint(point);
    }
    mutable int Tests = 0;
};

// What the pointer is over is searched for again when it moves, and when an object appears under it;
// adding an object elsewhere tests no other object (a large project is made in linear time).
TEST_F(TMapToolsTest, AnObjectAddedAwayFromThePointerTestsNoOtherObject)
{
    Project->PointerPos = TPoint{300, 300};
    auto* under = new TCountingBox(Project.get(), TPoint{300, 300}, "Under");
    auto* other = new TCountingBox(Project.get(), TPoint{500, 500}, "Other");
    under->Tests = other->Tests = 0;
    Box(TPoint{100, 100}, "Away");
    EXPECT_EQ(under->Tests + other->Tests, 0);
    Move(TPoint{302, 301});
    EXPECT_EQ(Project->HoverObject, under);
}

TEST_F(TMapToolsTest, APlacingToolIsAvailableOnlyWhenItsObjectCanBeMadeAndReadBack)
{
    for (uint8_t code : {1, 2, 3, 4, 5, 8, 9, 10, 20, 33})
        EXPECT_TRUE(IsMapToolAvailable(code)) << int(code);
    EXPECT_TRUE(IsMapToolAvailable(11)) << "the imported image is built";
    // A kind whose class can be neither placed nor read, as the image's was before it was built.
    TKindRecord unbuilt;
    unbuilt.Kind = TKind::ImportedImage;
    unbuilt.ClassName = "TImportedImage";
    TKindRegistry::Instance().RegisterTestRecord(unbuilt);
    EXPECT_FALSE(IsMapToolAvailable(11)) << "no class";
    PlaceWith(11);
    EXPECT_FALSE(IsMapToolAvailable(11)) << "kind 40 cannot be read from a file";
    Readable(40); // replaces the record of no class; removed with the fixture
    EXPECT_TRUE(IsMapToolAvailable(11));
    for (uint8_t code : {26, 27, 45})
        EXPECT_TRUE(IsMapToolAvailable(code)) << "the grid plots and the flux sensor are built: " << int(code);
    EXPECT_FALSE(IsMapToolAvailable(28)) << "condition-number plots come only from files";

    EXPECT_TRUE(IsMapToolAvailable(37)) << "the standard anemometer and the tower that may carry it are built";
    EXPECT_TRUE(IsMapToolAvailable(22));
    EXPECT_TRUE(IsMapToolAvailable(39));
}

// ---- Changing tools ---------------------------------------------------------------------------------

TEST_F(TMapToolsTest, ChangingTheToolDeselectsSetsTheCursorAndTellsTheObjects)
{
    TBoxObject* a = Box(TPoint{300, 300}, "A");
    a->SetSelected(true);
    SetTool(9);
    EXPECT_TRUE(a->Selected) << "zooming keeps the selection";
    EXPECT_EQ(View.Cursor, 19);
    SetTool(1);
    a->SetSelected(true);
    SetTool(15);
    EXPECT_FALSE(a->Selected);
    EXPECT_FALSE(a->Visible) << "objects follow the tool";
    EXPECT_EQ(Project->PreviousMapTool, 1);
    EXPECT_EQ(View.Cursor, 3);

    View.InfoVisible = true;
    SetTool(2);
    EXPECT_TRUE(View.InfoVisible) << "the query tool keeps the information panel";
    EXPECT_EQ(View.Cursor, -20);
    SetTool(3);
    EXPECT_FALSE(View.InfoVisible);
    EXPECT_EQ(View.Angle, 0.0);
    EXPECT_FALSE(View.AngleEditable);

    SetTool(8);
    Project->ProcessMessages();
    SetTool(1);
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_REPAINT), 1u) << "the tape line goes with a redraw";
}

TEST_F(TMapToolsTest, SelectingAToolPressesItsButtonAndWithoutAWindowSetsItDirectly)
{
    TBoxObject* a = Box(TPoint{300, 300}, "A");
    a->SetSelected(true);
    Project->SelectMapTool(20);
    EXPECT_EQ(View.PressedToolButtons, (std::vector<uint8_t>{20}));
    EXPECT_EQ(Project->MapTool, 20);
    EXPECT_TRUE(a->Selected) << "a tool pressed for the project keeps the selection";
    EXPECT_FALSE(Project->SelectingTool);
    Project->SelectMapTool(37);
    EXPECT_EQ(Project->MapTool, 1) << "a tool without a button of its own gives the pointer";
}

// ---- Selecting and dragging -------------------------------------------------------------------------

TEST_F(TMapToolsTest, AClickSelectsTheObjectUnderThePointerAndADragMovesIt)
{
    TBoxObject* a = Box(TPoint{300, 300}, "A");
    TBoxObject* b = Box(TPoint{400, 300}, "B");
    Click(TPoint{302, 298});
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{a}));
    Click(TPoint{401, 301});
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{b}));
    Drag(TPoint{400, 300}, TPoint{430, 340});
    EXPECT_EQ(b->Position, (TPoint{430, 340}));
    EXPECT_TRUE(Project->RubberBand().empty()) << "a press on an object starts no rectangle";
}

// The map surface (layer 1) is hit anywhere, but it lies under every object: those of layer -1 (towers,
// data files, the atmosphere), listed before it, were never found under the pointer, so they could be
// neither clicked nor given a sensor.
TEST_F(TMapToolsTest, AnObjectOfTheLowestLayerIsUnderThePointerAboveTheMapSurface)
{
    ASSERT_NE(Project->MapSurface, nullptr);
    TBoxObject* low = Box(TPoint{300, 300}, "Low", -1);
    EXPECT_EQ(Project->ObjectUnderPoint(TPoint{302, 298}), low);
    EXPECT_EQ(Project->ObjectUnderPoint(TPoint{500, 500}), &Project->MapSurface->AsMapObject());
    Click(TPoint{302, 298});
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{low}));

    PlaceWith(37);
    auto* tower = new TBoxObject(Project.get(), TPoint{400, 300}, "Tower", -1, 19, true);
    SetTool(37);
    Click(TPoint{402, 302});
    ASSERT_EQ(Placed.size(), 1u);
    EXPECT_EQ(Placed[0]->Placement.Carrier, tower);
}

// A cable runs across whatever lies between its ends: the object under the pointer wins over it, whatever
// its layer, and only the map's backdrop (a kind marked so, as the grid and an imported picture are)
// leaves the cable to be picked.
TEST_F(TMapToolsTest, AnObjectUnderThePointerWinsOverACableThatCrossesIt)
{
    TConnector* cable = CableAlongY215();
    ASSERT_NE(cable, nullptr);
    TBoxObject* crossed = Box(TPoint{200, 215}, "Crossed", 8);
    TBoxObject* tower = Box(TPoint{250, 215}, "Tower", -1);
    TBoxObject* area = Box(TPoint{150, 215}, "Area", 3);
    const TTraitKind backdrop(TKindTrait::Backdrop);
    new TBoxObject(Project.get(), TPoint{175, 215}, "Backdrop", 3, backdrop.Kind);
    EXPECT_EQ(Project->ObjectUnderPoint(TPoint{202, 216}), crossed);
    EXPECT_EQ(Project->ObjectUnderPoint(TPoint{252, 214}), tower);
    EXPECT_EQ(Project->ObjectUnderPoint(TPoint{150, 215}), area) << "in the shapes' layer";
    EXPECT_EQ(Project->ObjectUnderPoint(TPoint{175, 215}), cable) << "over the backdrop";
    EXPECT_EQ(Project->ObjectUnderPoint(TPoint{125, 215}), cable) << "over the bare map";
    Click(TPoint{198, 215});
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{crossed}));
}

// A double click in the middle of a lagoon that a logger's cable crosses opens the lagoon's dialog, as it
// does beside the cable: every shape a tool draws, of each colour class (an area source, a surface, a
// shape of the base map), wins over the cable, which is still picked where it crosses the bare map.
TEST_F(TMapToolsTest, ADoubleClickOnAShapeThatACableCrossesOpensTheShapesDialog)
{
    vortisan::test::TFormRecorder dialogs;
    SetCurrentDialogService(&dialogs);
    std::vector<uint8_t> shapeTools;
    for (const uint8_t tool : vortisan::test::DragPlacingTools())
        if (KindHasTrait(KindCode(FindMapTool(tool)->Kind), TKindTrait::Paintable))
            shapeTools.push_back(tool);
    ASSERT_FALSE(shapeTools.empty());
    for (const uint8_t tool : shapeTools)
        for (const uint8_t colourClass : {ColorClass::Source, ColorClass::Surface, ColorClass::BaseMap}) {
            const std::string shown = std::string(FindMapTool(tool)->PaletteName) + ", colour class " +
                std::to_string(colourClass);
            Project.reset();
            Session().Reset();
            Project = std::make_unique<TProject>(640, 480);
            TConnector* cable = CableAlongY215();
            ASSERT_NE(cable, nullptr) << shown;
            Project->ColorMode = colourClass;
            // From (180, 195) to (220, 230): across the cable's run.
            TMapObject* shape = vortisan::test::PlaceByDrag(*Project, *FindMapTool(tool), tool, TPoint{180, 195});
            ASSERT_NE(shape, nullptr) << shown;
            TPoint crossing{-1, -1};
            for (int x = 150; x <= 260 && crossing.x < 0; ++x)
                for (int y = 210; y <= 220 && crossing.x < 0; ++y)
                    if (shape->HitTestPoint(TPoint{x, y}) && cable->HitTestPoint(TPoint{x, y}))
                        crossing = TPoint{x, y};
            ASSERT_GE(crossing.x, 0) << shown << ": the cable crosses the shape";
            // What the shape's own double click opens.
            Project->SelectMapTool(ToolCode(TMapTool::Pointer));
            shape->ShowPropertiesDialog(false);
            const std::vector<std::string> forms = dialogs.Forms;
            const std::vector<TMapObject*> objects = dialogs.Objects;
            ASSERT_FALSE(forms.empty()) << shown;
            dialogs.Clear();

            EXPECT_EQ(Project->ObjectUnderPoint(crossing), shape) << shown;
            // A double click: a click, then the second press and its release.
            Click(crossing);
            Mouse(WM_LBUTTONDBLCLK, crossing, MK_LBUTTON);
            Release(crossing);
            EXPECT_EQ(dialogs.Forms, forms) << shown;
            EXPECT_EQ(dialogs.Objects, objects) << shown;
            EXPECT_TRUE(shape->Selected) << shown;
            EXPECT_FALSE(cable->Selected) << shown;
            dialogs.Clear();

            EXPECT_EQ(Project->ObjectUnderPoint(TPoint{125, 215}), cable) << shown << ": over the bare map";
            Click(TPoint{125, 215});
            EXPECT_TRUE(cable->Selected) << shown;
        }
    SetCurrentDialogService(nullptr);
}

TEST_F(TMapToolsTest, ARectangleFromTheMapSurfaceSelectsWhatItTouchesInEitherDirection)
{
    TBoxObject* a = Box(TPoint{300, 300}, "A");
    TBoxObject* b = Box(TPoint{400, 300}, "B");
    TBoxObject* c = Box(TPoint{300, 400}, "C");
    Drag(TPoint{250, 250}, TPoint{350, 320});
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{a}));
    Drag(TPoint{420, 420}, TPoint{295, 295});
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{a, b, c})) << "dragged up and to the left";
    Drag(TPoint{500, 450}, TPoint{520, 460});
    EXPECT_TRUE(Selection().empty());
}

TEST_F(TMapToolsTest, TheSelectionRectangleIsDrawnOnTheOverlayAndLeavesNoTrace)
{
    Box(TPoint{300, 300}, "A");
    Project->SetZoom(2.0f);
    Project->RedrawMap();
    const QImage map = Project->MapBitmap.copy();
    const QImage before = Project->ComposeScreen();
    Press(TPoint{100, 100});
    Move(TPoint{150, 130}, MK_LBUTTON);
    ASSERT_EQ(Project->RubberBand().size(), 1u);
    EXPECT_EQ(Project->RubberBand()[0].Box, (TRect{200, 200, 300, 260})) << "control pixels at zoom 2";
    EXPECT_EQ(Project->MapBitmap, map) << "the map bitmap is not touched";
    const QImage during = Project->ComposeScreen();
    EXPECT_EQ(during.pixel(200, 230), before.pixel(200, 230) ^ 0x00FFFFFFu) << "the band's left edge inverts";
    EXPECT_EQ(during.pixel(250, 230), before.pixel(250, 230)) << "inside stays";

    Project->RedrawMap(); // a redraw meanwhile wipes the overlay
    Move(TPoint{160, 140}, MK_LBUTTON);
    Release(TPoint{160, 140});
    EXPECT_TRUE(Project->RubberBand().empty());
    Project->RedrawMap();
    EXPECT_EQ(Project->ComposeScreen(), before) << "no trace of the band";
}

TEST_F(TMapToolsTest, CtrlArrowsNudgeTheSelectionAndLockedPositionsStopEveryMove)
{
    TBoxObject* a = Box(TPoint{300, 300}, "A");
    Click(TPoint{300, 300});
    Key(VK_RIGHT, MK_CONTROL);
    Key(VK_DOWN, MK_CONTROL);
    EXPECT_EQ(a->Position, (TPoint{301, 301}));
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{a})) << "Ctrl+arrow keeps the selection";

    Project->SetLockPositions(true);
    Key(VK_RIGHT, MK_CONTROL);
    Drag(TPoint{301, 301}, TPoint{350, 350});
    EXPECT_EQ(a->Position, (TPoint{301, 301}));
}

// The right button ends in the popup menu in the pointer and map-grid tools; any other tool that does
// not drag with it ignores it.
TEST_F(TMapToolsTest, TheRightButtonOpensThePopupMenuInThePointerAndGridToolsOnly)
{
    const struct
    {
        uint8_t Tool;
        bool Opens;
    } cases[] = {{1, true}, {20, true}, {8, false}, {2, false}};
    for (const auto& c : cases) {
        SetTool(c.Tool);
        View.PopupsShown = 0;
        Mouse(WM_RBUTTONDOWN, TPoint{200, 200}, MK_RBUTTON);
        Mouse(WM_RBUTTONUP, TPoint{200, 200}, 0);
        EXPECT_EQ(View.PopupsShown > 0, c.Opens) << int(c.Tool);
        EXPECT_EQ(Project->MapTool, c.Tool) << "the right button changes no tool";
    }
}

// An object whose class adds items after the root's, as a tower, a plot or a meter does.
class TMenuBox : public TBoxObject
{
public:
    using TBoxObject::TBoxObject;
    void BuildPopupMenu() override
    {
        TBoxObject::BuildPopupMenu();
        AddPopupMenuItem(SeparatorItem, true);
        AddPopupMenuItem("&Own item", true);
    }
};

// A right click on an object shows its menu once, as the button comes up, with the items its own class
// added after the root's; again on a second click; and in a tool that shows no menu, not at the press
// either.
TEST_F(TMapToolsTest, ARightClickShowsTheObjectsWholeMenuOnceAsTheButtonComesUp)
{
    new TMenuBox(Project.get(), TPoint{200, 200}, "Box");
    const struct
    {
        uint8_t Tool;
        int Shown;
    } cases[] = {{1, 1}, {1, 1}, {8, 0}, {2, 0}};
    for (const auto& c : cases) {
        SetTool(c.Tool);
        View.PopupsShown = 0;
        View.ShownPopup.clear();
        Mouse(WM_RBUTTONDOWN, TPoint{200, 200}, MK_RBUTTON);
        EXPECT_EQ(View.PopupsShown, 0) << "tool " << int(c.Tool) << ": nothing shows while the button is down";
        Mouse(WM_RBUTTONUP, TPoint{200, 200}, 0);
        EXPECT_EQ(View.PopupsShown, c.Shown) << int(c.Tool);
        if (c.Shown == 0)
            continue;
        std::vector<std::string> model;
        for (const TPopupMenuItem& item : Project->GetPopupMenu().GetItems())
            model.push_back(item.Caption);
        EXPECT_EQ(View.ShownPopup, model);
        ASSERT_FALSE(View.ShownPopup.empty());
        EXPECT_EQ(View.ShownPopup.front(), "Box" + PropertiesItemSuffix);
        EXPECT_EQ(View.ShownPopup.back(), "&Own item");
    }
}

// A square dragged with the right button is made as the left button makes it.
TEST_F(TMapToolsTest, ASquareDraggedWithTheRightButtonIsMadeFromItsBand)
{
    PlaceWith(14);
    SetTool(14);
    Mouse(WM_RBUTTONDOWN, TPoint{100, 100}, MK_RBUTTON);
    Move(TPoint{140, 170}, MK_RBUTTON);
    ASSERT_EQ(Project->RubberBand().size(), 3u) << "the square and the cross at its middle";
    Mouse(WM_RBUTTONUP, TPoint{140, 170}, 0);
    ASSERT_EQ(Placed.size(), 1u);
    // Side 40, the smaller extent, from the press point towards the pointer.
    EXPECT_EQ(Placed[0]->Placement.First, (TPoint{100, 100}));
    EXPECT_EQ(Placed[0]->Placement.Second, (TPoint{140, 140}));
    EXPECT_TRUE(Project->RubberBand().empty());
}

// The rotate and rescale tools' edits take values only while the pivot is active: a press with none
// disables the edit and puts 0 in it.
TEST_F(TMapToolsTest, APressOfTheRotateOrRescaleToolDisablesItsEditWithoutAnActivePivot)
{
    ASSERT_NE(Project->RotationPoint, nullptr);
    ASSERT_FALSE(Project->RotationPoint->Active);
    for (const auto& [tool, field] :
         {std::pair{3, TMeasureField::RotationAngle}, std::pair{4, TMeasureField::RescaleFactor}}) {
        SetTool(static_cast<uint8_t>(tool));
        View.MeasureEnabled[field] = true;
        View.MeasureValues[field] = 7.0;
        Click(TPoint{200, 200});
        EXPECT_FALSE(View.MeasureEnabled[field]) << tool;
        EXPECT_EQ(View.MeasureValues[field], 0.0) << tool;
    }
}

TEST_F(TMapToolsTest, TheObjectInfoToolHidesItsPanelAtTheReleaseOnlyWhenAskedTo)
{
    SetTool(2);
    for (const bool autoHide : {false, true}) {
        Session().Program.Defaults.Project.AutoHideQueryInfo = autoHide;
        View.InfoVisible = true;
        Click(TPoint{500, 400});
        EXPECT_EQ(View.InfoVisible, !autoHide) << autoHide;
    }
}

// While a run exists a move only follows the pointer: no band, no free-hand point.
TEST_F(TMapToolsTest, DuringARunAMoveWithTheButtonHeldDrawsNothing)
{
    Press(TPoint{100, 100});
    Session().Project.SimulationAtRest = false;
    Move(TPoint{150, 130}, MK_LBUTTON);
    EXPECT_EQ(Project->PointerPos, (TPoint{150, 130}));
    EXPECT_TRUE(Project->RubberBand().empty());
    Session().Project.SimulationAtRest = true;
    Move(TPoint{160, 140}, MK_LBUTTON);
    EXPECT_EQ(Project->RubberBand().size(), 1u) << "at rest again the band follows";
    Release(TPoint{160, 140});

    PlaceWith(12);
    SetTool(12);
    Press(TPoint{10, 10});
    Session().Project.SimulationAtRest = false;
    Move(TPoint{20, 15}, MK_LBUTTON);
    Session().Project.SimulationAtRest = true;
    Release(TPoint{30, 25});
    ASSERT_EQ(Placed.size(), 1u);
    EXPECT_EQ(Placed[0]->Placement.Points, (std::vector<TPoint>{{10, 10}})) << "the press point only";
}

// Over an object the paint can does not colour, its cursor says so, on a move and when Ctrl goes down.
TEST_F(TMapToolsTest, ThePaintCanShowsTheNoCursorOverAnObjectItCannotColour)
{
    Box(TPoint{300, 300}, "A");
    SetTool(5);
    Move(TPoint{300, 300});
    Move(TPoint{301, 301}); // the object under the pointer is found after the control's handler
    EXPECT_EQ(View.Cursor, MapCursor::No);
    View.Cursor = MapCursor::PaintCan;
    Key(17);
    EXPECT_EQ(View.Cursor, MapCursor::No);
}

// ---- Keyboard ---------------------------------------------------------------------------------------

TEST_F(TMapToolsTest, TabMovesTheSelectionCtrlTabAddsAndShiftTabGoesBack)
{
    TBoxObject* a = Box(TPoint{300, 300}, "A");
    TBoxObject* b = Box(TPoint{350, 300}, "B");
    TBoxObject* c = Box(TPoint{400, 300}, "C");
    a->SetSelected(true);
    Key(9);
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{b}));
    EXPECT_EQ(Project->HoverObject, b);
    EXPECT_EQ(Project->PointerPos, b->GetPosition());
    Key(9, MK_CONTROL);
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{b, c}));
    Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    c->SetSelected(true);
    Key(9, MK_SHIFT);
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{b}));
}

TEST_F(TMapToolsTest, AnArrowSelectsTheNearestObjectThatWay)
{
    // (dx, dy) of the second object from the first; whether Right reaches it.
    const struct
    {
        int Dx;
        int Dy;
        bool Reached;
    } cases[] = {{30, 20, true}, {30, 60, false}, {30, -49, true}, {-30, 0, false}};
    for (const auto& c : cases) {
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        TBoxObject* from = Box(TPoint{300, 300}, "From");
        TBoxObject* to = Box(TPoint{300 + c.Dx, 300 + c.Dy}, "To");
        from->SetSelected(true);
        Key(VK_RIGHT);
        EXPECT_EQ(Selection(), (std::vector<TMapObject*>{c.Reached ? to : from})) << c.Dx << "," << c.Dy;
        Project->DeleteObject(from, true);
        Project->DeleteObject(to, true);
    }
}

// A plain arrow picks the next object; with Shift, or in the map-grid tool (whose arrows move the grid),
// it picks none.
TEST_F(TMapToolsTest, AnArrowWithShiftOrInTheGridToolSelectsNothingNew)
{
    const struct
    {
        uint8_t Tool;
        intptr_t Keys;
        bool Moves;
    } cases[] = {{1, 0, true}, {1, MK_SHIFT, false}, {20, 0, false}};
    for (const auto& c : cases) {
        SetTool(c.Tool);
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        TBoxObject* from = Box(TPoint{300, 300}, "From");
        TBoxObject* to = Box(TPoint{330, 300}, "To");
        from->SetSelected(true);
        Key(VK_RIGHT, c.Keys);
        EXPECT_EQ(Selection(), (std::vector<TMapObject*>{c.Moves ? to : from})) << int(c.Tool) << "," << c.Keys;
        Project->DeleteObject(from, true);
        Project->DeleteObject(to, true);
    }
}

TEST_F(TMapToolsTest, DeleteEnterAndCtrlTActOnTheSelection)
{
    TBoxObject* a = Box(TPoint{300, 300}, "A");
    TBoxObject* b = Box(TPoint{350, 300}, "B");
    a->GivenModeAllowed = b->GivenModeAllowed = true;
    b->SetGivenMode(1);
    a->SetSelected(true);
    b->SetSelected(true);
    Key(13);
    EXPECT_EQ(a->DialogsOpened + b->DialogsOpened, 0) << "Enter opens nothing for two objects";
    Key('T', MK_CONTROL);
    EXPECT_EQ(a->GivenMode, 1);
    EXPECT_EQ(b->GivenMode, 0);
    EXPECT_FALSE(Project->TogglingGivenMode);
    b->SetSelected(false);
    Key('D', MK_CONTROL);
    EXPECT_EQ(a->DialogsOpened, 1);

    b->SetSelected(true);
    Key(46);
    EXPECT_FALSE(MapObjectList().Contains(a));
    EXPECT_FALSE(MapObjectList().Contains(b));
}

// A selected tower holds its platform and sensors selected too, uncounted: Enter and Ctrl+D open one
// dialog, the one a double click on the tower opens (its one sensor's, or its own for two), and nothing
// after it.
TEST_F(TMapToolsTest, EnterAndCtrlDOpenOneDialogForATowerWithItsSensors)
{
    vortisan::test::TFormRecorder dialogs;
    SetCurrentDialogService(&dialogs);
    // In a call of its own, so that the service goes back whatever fails.
    [&] {
        for (const int sensors : {1, 2}) {
            SCOPED_TRACE(sensors);
            auto* tower = new TInstrumentTower(Project.get(), TPoint{100 + 200 * sensors, 300});
            for (int i = 0; i < sensors; ++i)
                ASSERT_NE(CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0), nullptr);
            Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
            tower->SetSelected(true);
            ASSERT_EQ(Project->GetSelectionCount(), 1);
            ASSERT_TRUE(tower->GetPlatform()->GetSensor(0)->Selected);
            dialogs.Clear();
            tower->ShowPropertiesDialog(false);
            const std::vector<std::string> forms = dialogs.Forms;
            const std::vector<TMapObject*> objects = dialogs.Objects;
            ASSERT_EQ(forms.size(), 1u);
            EXPECT_EQ(objects.front(), sensors == 1 ? static_cast<TMapObject*>(tower->GetPlatform()->GetSensor(0))
                                                    : static_cast<TMapObject*>(tower->GetPlatform()));
            for (const auto& [key, keys] : {std::pair<intptr_t, intptr_t>{13, 0}, {'D', MK_CONTROL}}) {
                dialogs.Clear();
                Key(key, keys);
                EXPECT_EQ(dialogs.Forms, forms) << key;
                EXPECT_EQ(dialogs.Objects, objects) << key;
            }
        }
    }();
    SetCurrentDialogService(nullptr);
}

// ---- Placing and drawing ----------------------------------------------------------------------------

TEST_F(TMapToolsTest, RectangleAndSquareBandsGiveTheCornersOfTheirShapes)
{
    PlaceWith(15);
    PlaceWith(14);
    SetTool(15);
    Drag(TPoint{100, 100}, TPoint{150, 180});
    ASSERT_EQ(Placed.size(), 1u);
    EXPECT_EQ(Placed[0]->Placement.First, (TPoint{100, 100}));
    EXPECT_EQ(Placed[0]->Placement.Second, (TPoint{150, 180}));
    EXPECT_EQ(Project->MapTool, 1) << "the pointer comes back after one shape";

    SetTool(15);
    Click(TPoint{200, 200});
    EXPECT_EQ(Placed.size(), 1u) << "a click without moving makes nothing";

    // Side 40 = the smaller of the two extents; the square grows towards the pointer.
    const struct
    {
        TPoint To;
        TPoint First;
        TPoint Second;
    } squares[] = {{{140, 170}, {100, 100}, {140, 140}}, {{60, 170}, {60, 100}, {100, 140}}};
    for (const auto& square : squares) {
        SetTool(14);
        Press(TPoint{100, 100});
        Move(square.To, MK_LBUTTON);
        EXPECT_DOUBLE_EQ(View.MeasureValues[TMeasureField::Distance], 4.0) << "40 pixels at 0.1 m";
        Release(square.To);
        EXPECT_EQ(Placed.back()->Placement.First, square.First);
        EXPECT_EQ(Placed.back()->Placement.Second, square.Second);
    }
}

TEST_F(TMapToolsTest, ACircleWithShiftIsCentredOnThePressPoint)
{
    PlaceWith(18);
    SetTool(18);
    Press(TPoint{200, 200}, MK_SHIFT);
    EXPECT_EQ(Project->RubberBand().size(), 2u) << "the cross at the press point";
    Move(TPoint{230, 240}, MK_LBUTTON | MK_SHIFT);
    Release(TPoint{230, 240}, MK_SHIFT);
    ASSERT_EQ(Placed.size(), 1u);
    EXPECT_EQ(Placed[0]->Placement.First, (TPoint{150, 150})) << "radius 50 = the pointer's distance";
    EXPECT_EQ(Placed[0]->Placement.Second, (TPoint{250, 250}));
    EXPECT_EQ(Project->MapTool, 18) << "Shift keeps the tool";
}

TEST_F(TMapToolsTest, APolygonEndsWithADoubleClickWhoseSecondPressAddsNoPoint)
{
    PlaceWith(16);
    SetTool(16);
    const TPoint a{100, 100}, b{200, 100}, c{200, 200}, d{100, 200};
    Click(a);
    Click(b);
    Click(c);
    Click(d);
    Mouse(WM_LBUTTONDBLCLK, d, MK_LBUTTON);
    Release(d);
    ASSERT_EQ(Placed.size(), 1u);
    EXPECT_EQ(Placed[0]->Placement.Points, (std::vector<TPoint>{a, b, c, d}));
    EXPECT_FALSE(Project->PointsCollecting);
    EXPECT_TRUE(Project->PointList.empty()) << "no new polygon started";
    EXPECT_EQ(Project->MapTool, 16);
    Click(a);
    EXPECT_TRUE(Project->PointsCollecting) << "the next click starts the next polygon";
    Mouse(WM_RBUTTONDOWN, b, MK_RBUTTON);
    EXPECT_FALSE(Project->PointsCollecting) << "another button cancels the input";
}

TEST_F(TMapToolsTest, MultiPointSensorsReturnToThePointerAndFreeLinesTakeEveryPoint)
{
    PlaceWith(61);
    PlaceWith(12);
    SetTool(61);
    Click(TPoint{100, 100});
    Click(TPoint{150, 100});
    Mouse(WM_LBUTTONDBLCLK, TPoint{150, 100}, MK_LBUTTON);
    Release(TPoint{150, 100});
    ASSERT_EQ(Placed.size(), 1u);
    EXPECT_EQ(Placed[0]->Placement.Flag, 1);
    EXPECT_EQ(Project->MapTool, 1);

    SetTool(12);
    Press(TPoint{10, 10});
    Move(TPoint{20, 15}, MK_LBUTTON);
    Move(TPoint{30, 25}, MK_LBUTTON);
    Release(TPoint{30, 25});
    ASSERT_EQ(Placed.size(), 2u);
    EXPECT_EQ(Placed[1]->Placement.Points, (std::vector<TPoint>{{10, 10}, {20, 15}, {30, 25}}));
    EXPECT_EQ(Project->MapTool, 12) << "free-hand tools stay";
}

TEST_F(TMapToolsTest, ObjectsPlacedAtThePressReturnToThePointerUnlessShiftIsHeld)
{
    PlaceWith(22, 19);
    SetTool(22);
    Click(TPoint{300, 200}, MK_SHIFT);
    EXPECT_EQ(Project->MapTool, 22);
    Click(TPoint{350, 200});
    EXPECT_EQ(Project->MapTool, 1);
    ASSERT_EQ(Placed.size(), 2u);
    EXPECT_EQ(Placed[0]->Placement.First, (TPoint{300, 200}));
    EXPECT_EQ(Placed[1]->Placement.First, (TPoint{350, 200}));
}

TEST_F(TMapToolsTest, ASensorGoesOnTheTowerUnderThePointerOrWithCtrlOnANewOne)
{
    PlaceWith(22, 19);
    PlaceWith(37);
    auto* tower = new TBoxObject(Project.get(), TPoint{300, 300}, "Tower", 100, 19, true);
    SetTool(37);
    Click(TPoint{302, 302});
    ASSERT_EQ(Placed.size(), 1u);
    EXPECT_EQ(Placed[0]->Placement.Carrier, tower);

    SetTool(37);
    Click(TPoint{302, 302}, MK_CONTROL);
    ASSERT_EQ(Placed.size(), 3u) << "a new tower, then the sensor";
    EXPECT_EQ(Placed[1]->Kind, 19);
    EXPECT_EQ(Placed[2]->Placement.Carrier, Placed[1]);
}

// A new kind's tool is placed by the placing kind its record gives, whatever the tool: every gesture
// the mouse handlers know makes the object from its points. The kind and tool codes are the first that
// no record and no row of the tool table use.
TEST_F(TMapToolsTest, ANewKindsToolPlacesByItsRecordsPlacingKind)
{
    const TKindRegistry& registry = TKindRegistry::Instance();
    int kind = 1;
    while (registry.Find(static_cast<uint8_t>(kind)) != nullptr)
        ++kind;
    int tool = 1;
    while (FindMapTool(static_cast<uint8_t>(tool)) != nullptr || registry.FindPlacing(static_cast<uint8_t>(tool)))
        ++tool;
    ASSERT_LT(kind, 256);
    ASSERT_LT(tool, 256);
    const TPoint a{100, 100}, b{160, 140};
    using P = TPlacingKind;
    struct TCase
    {
        TPlacingKind How;
        std::function<void()> Gesture;
        TPoint First;
        TPoint Second;
        std::vector<TPoint> Points;
    };
    const TCase cases[] = {
        {P::AtPress, [&] { Click(a); }, a, a, {}},
        {P::Line, [&] { Drag(a, b); }, a, b, {}},
        {P::Arc, [&] { Drag(a, b); }, a, b, {}},
        {P::Box, [&] { Drag(a, b); }, a, b, {}},
        // The square's side is the smaller extent, 40, towards the pointer.
        {P::SquareBox, [&] { Drag(a, b); }, a, TPoint{140, 140}, {}},
        // A plot box ends on the pixel before the release point.
        {P::PlotBox, [&] { Drag(a, b); }, TPoint{159, 139}, a, {}},
        {P::FreeHand, [&] { Drag(a, b); }, a, b, {a, TPoint{130, 120}, b}},
        // Clicks end with a double click: the points clicked, the last press the first point.
        {P::Clicks, [&] { ClickPointsAndEnd({a, b}); }, b, b, {a, b}},
    };
    for (const TCase& c : cases) {
        TKindRecord record;
        record.Kind = static_cast<TKind>(kind);
        record.ClassName = "TProbeMarker";
        record.PlacedBy(static_cast<TMapTool>(tool), [this](const TPlacement& placement) {
            Placed.push_back(new TPlacedObject(placement));
            return Placed.back();
        });
        record.Tools.back().How = c.How;
        TKindRegistry::Instance().RegisterTestRecord(record);
        Placed.clear();
        SetTool(1);
        SetTool(static_cast<uint8_t>(tool));
        c.Gesture();
        TKindRegistry::Instance().RemoveTestRecord(static_cast<uint8_t>(kind));
        ASSERT_EQ(Placed.size(), 1u) << "placing kind " << int(c.How);
        EXPECT_EQ(Placed[0]->Placement.First, c.First) << int(c.How);
        EXPECT_EQ(Placed[0]->Placement.Second, c.Second) << int(c.How);
        EXPECT_EQ(Placed[0]->Placement.Points, c.Points) << int(c.How);
        EXPECT_TRUE(MapMouseKnowsPlacing(c.How));
        Project->DeleteObject(Placed[0], true);
    }
    EXPECT_FALSE(MapMouseKnowsPlacing(P::None)) << "a tool that places nothing has no gesture";
}

// After a double click ended a sensor's path, whose tool hands over to the pointer, the next point input
// takes its first click.
TEST_F(TMapToolsTest, APolygonAfterAMultiPointSensorTakesItsFirstClick)
{
    PlaceWith(61);
    PlaceWith(16);
    SetTool(61);
    ClickPointsAndEnd({TPoint{100, 100}, TPoint{150, 100}});
    ASSERT_EQ(Placed.size(), 1u);
    SetTool(16);
    Click(TPoint{200, 200});
    EXPECT_TRUE(Project->PointsCollecting) << "the polygon's first click starts it";
    EXPECT_EQ(Project->PointList, (std::vector<TPoint>{{200, 200}}));
}

TEST_F(TMapToolsTest, TheTapeMeasureShowsTheDistanceAndCalibratesTheGrid)
{
    SetTool(8);
    Press(TPoint{100, 100});
    Move(TPoint{160, 180}, MK_LBUTTON);
    EXPECT_DOUBLE_EQ(View.MeasureValues[TMeasureField::Distance], 10.0) << "100 pixels at 0.1 m each";
    ASSERT_EQ(Project->RubberBand().size(), 1u);
    Release(TPoint{160, 180});
    Project->CalibrateGrid(50.0);
    EXPECT_DOUBLE_EQ(Project->MapGrid->MapDistance(TPoint{100, 100}, TPoint{160, 180}), 50.0);
}

TEST_F(TMapToolsTest, ZoomToolsStepTheZoom)
{
    SetTool(9);
    Click(TPoint{100, 100});
    EXPECT_FLOAT_EQ(Project->Zoom, 2.0f);
    SetTool(10);
    Click(TPoint{100, 100});
    EXPECT_FLOAT_EQ(Project->Zoom, 1.0f);
}

// ---- Pointer status, wheel, auto-scroll ---------------------------------------------------------------

TEST_F(TMapToolsTest, ThePointerStatusShowsMapUnitsBeforeAndAfterAGridChange)
{
    TMapGrid& grid = *Project->MapGrid;
    const TDoublePoint origin = grid.ExactPosition;
    Move(TPoint{200, 150});
    ASSERT_TRUE(View.PointerStatus.Inside);
    // Default grid: 20 pixels are 2 m; y grows upwards from the origin.
    EXPECT_NEAR(View.PointerStatus.X, (200 - origin.x) * 0.1, 1e-9);
    EXPECT_NEAR(View.PointerStatus.Y, (origin.y - 150) * 0.1, 1e-9);
    grid.SetGridSpacing(5.0);
    Move(TPoint{210, 150});
    EXPECT_NEAR(View.PointerStatus.X, (210 - origin.x) * 0.25, 1e-9);
    EXPECT_NEAR(View.PointerStatus.Y, (origin.y - 150) * 0.25, 1e-9);

    Box(TPoint{300, 300}, "A");
    // The object under the pointer is found after the status is shown: the next move shows it.
    Move(TPoint{300, 300});
    Move(TPoint{301, 301});
    EXPECT_EQ(View.PointerStatus.Text, "A");
    SetTool(15);
    Move(TPoint{301, 300});
    EXPECT_EQ(View.PointerStatus.Text, "Drawing shape on map");
    EXPECT_EQ(View.PointerStatus.Legend.pixelColor(3, 3), QColor(Qt::white));
    Project->CMMouseLeave();
    EXPECT_FALSE(View.PointerStatus.Inside);
}

TEST_F(TMapToolsTest, TheWheelScrollsByOneGridSpacing)
{
    View.ScrollBoxWidth = 300;
    View.ScrollBoxHeight = 200;
    Project->MapMouseWheel(0, -120);
    EXPECT_EQ(Project->ScrollY, 20);
    Project->MapMouseWheel(MK_SHIFT, -120);
    EXPECT_EQ(Project->ScrollX, 20);
    Project->MapMouseWheel(MK_SHIFT, 120);
    EXPECT_EQ(Project->ScrollX, 0);
    Project->MapMouseWheel(MK_CONTROL, -120);
    Project->MapMouseWheel(MK_LBUTTON, -120);
    EXPECT_EQ(Project->ScrollY, 20) << "Ctrl or a held button: no scrolling";
    Project->MapMouseWheel(0, 120);
    Project->MapMouseWheel(0, 120);
    EXPECT_EQ(Project->ScrollY, 0) << "never before the map's top";
}

TEST_F(TMapToolsTest, LeavingTheMapWithTheButtonHeldScrollsTenPixelsAStep)
{
    View.ScrollBoxWidth = 300;
    View.ScrollBoxHeight = 200; // 280 x 180 visible
    Project->CMMouseLeave();
    EXPECT_EQ(View.AutoScrollStarts, 0);
    View.LeftButtonDown = true;
    Project->CMMouseLeave();
    EXPECT_EQ(View.AutoScrollStarts, 1);
    View.CursorX = 290;
    View.CursorY = 50;
    EXPECT_TRUE(Project->AutoScrollStep());
    EXPECT_TRUE(Project->AutoScrollStep());
    EXPECT_EQ(Project->ScrollX, 20);
    EXPECT_EQ(Project->ScrollY, 0);
    View.CursorX = -3;
    EXPECT_TRUE(Project->AutoScrollStep());
    EXPECT_EQ(Project->ScrollX, 10);
    View.LeftButtonDown = false;
    EXPECT_FALSE(Project->AutoScrollStep());
    EXPECT_EQ(Project->ScrollX, 10);
}

} // namespace
