// The map tools of the main window, offscreen, by the objectNames of the controls and synthetic mouse
// and key events on the map view: tool buttons, the Draw menu, option controls, editing commands,
// rotation and rescaling through the option controls, the status bar and the connect panel.
#include "MainFormFixture.h"
#include "ScratchFiles.h"

#include "app/TConnectPanelForm.h"
#include "app/TMapToolBar.h"
#include "app/TProjectView.h"
#include "app/TUiRegistry.h"
#include "controls/ScreenCursors.h"
#include "controls/TNumberEdit.h"
#include "mapobjects/GeometryFixtures.h"
#include "mapobjects/TConnectPanel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "platform/DialogService.h"
#include "platform/QtEventPump.h"
#include "project/MapToolFixtures.h"
#include "shapes/ImagePicture.h"
#include "shapes/TImportedImage.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTabWidget>
#include <QWheelEvent>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <cstdlib>
#include <set>
#include <stdexcept>

using vortisan::test::MapViewFixture;
using vortisan::test::TBoxObject;
using vortisan::test::TTestRotatable;

namespace {

class TMapToolBarTest : public MapViewFixture
{
protected:
    void TearDown() override
    {
        for (uint8_t tool : Placers)
            TKindRegistry::Instance().RemoveTestPlacer(tool);
        for (uint8_t kind : Kinds)
            TKindRegistry::Instance().RemoveTestKind(kind);
        MapViewFixture::TearDown();
    }
    // Every placing tool can be used: test creators, kinds that read back.
    void MakeEveryToolAvailable()
    {
        for (const TMapToolInfo& info : MapTools()) {
            if (info.Placing == TPlacingKind::None)
                continue;
            TKindRegistry::Instance().RegisterTestPlacer(ToolCode(info.Code), [](const TPlacement& p) {
                return new TBoxObject(p.Project, p.First, "Placed", 100);
            });
            Placers.insert(ToolCode(info.Code));
            if (!TKindRegistry::Instance().CanCreateTagged(KindCode(info.Kind))) {
                TKindRegistry::Instance().RegisterTestKind(KindCode(info.Kind),
                                                           [](TProject*, TProjectStream&) { return nullptr; });
                Kinds.insert(KindCode(info.Kind));
            }
        }
        Tools().RefreshToolAvailability();
    }

    std::vector<TMapObject*> Selection() const { return vortisan::test::SelectedObjects(); }

    std::set<uint8_t> Placers;
    std::set<uint8_t> Kinds;
};

// ---- Tool buttons and the Draw menu -------------------------------------------------------------------

// The Draw menu as the window has always shown it: each submenu's entries in order (a submenu by its
// name in brackets), the tools' items among them built from the tools' records.
TEST_F(TMapToolBarTest, TheDrawMenuHoldsEveryToolsItemInItsSubmenuAtItsPlace)
{
    const std::vector<std::pair<const char*, std::vector<std::string>>> menus{
        {"DrawMI",
         {"[DrawPlatformMI]", "[DrawSensorMI]", "[DrawMiscellaneousMI]", "[DrawDataMI]", "[DrawToolsMI]", "DrawSep1",
          "[DrawLinesMI]", "[DrawShapesMI]", "DrawSep2", "DrawGivenModeMI", "DrawFindModeMI"}},
        {"DrawPlatformMI", {"DrawTowerMI", "DrawTruckMI", "[DrawPlotMI]"}},
        {"DrawPlotMI",
         {"DrawProfileMI", "DrawContourMI", "DrawCrossSectionMI", "DrawTransectMI", "DrawCurvedTransectMI"}},
        {"DrawSensorMI", {"[DrawConcentrationMI]", "[DrawAnemometersMI]", "DrawPressureMI", "DrawThermometerMI"}},
        {"DrawConcentrationMI",
         {"DrawPointConcentrationMI", "DrawLineSensorMI", "DIHFMI", "DrawMultiPathConcentrationMI"}},
        {"DrawAnemometersMI",
         {"DrawAnemometerMI", "DrawCupAnemometerMI", "DrawSonicAnemometerMI", "DrawWindStatisticsMI",
          "DrawWindVaneMI"}},
        {"DrawMiscellaneousMI", {"DPSMI", "DLLMI", "DrawTextBoxMI", "DBIMI", "DIPMI"}},
        {"DrawDataMI",
         {"DrawIFMI", "DrawDLMI", "DMMMI", "DrawCameraMI", "DrawRealtimeCOMServerMI", "DrawCerexDataMI",
          "DrawSignalGeneratorMI", "DrawChartRecorderMI"}},
        {"DrawToolsMI",
         {"DrawPointerMI", "DrawQueryMI", "DrawPaintCanMI", "DrawTapeMI", "DrawRotateMI", "DrawRescaleMI"}},
        {"DrawLinesMI", {"DrawFreeLineMI", "DrawPolyLineMI"}},
        {"DrawShapesMI",
         {"DrawPolygonMI", "DrawFreeShapeMI", "DrawSquareMI", "DrawRectangleMI", "DrawCircleMI", "DrawEllipseMI"}},
    };
    // A tool's item that the lists do not name (a kind added since) is its record's: it stands in its
    // record's submenu, and every tool's item follows the places of the records.
    std::set<std::string> listed;
    for (const auto& [name, items] : menus)
        listed.insert(items.begin(), items.end());
    const auto recordOf = [](const std::string& item) -> const TToolUiRecord* {
        for (const TToolUiRecord& record : TUiRegistry::Instance().Tools())
            if (item == record.Draw.Item)
                return &record;
        return nullptr;
    };
    for (const auto& [name, expected] : menus) {
        auto* menu = Form->findChild<QMenu*>(QString::fromLatin1(name));
        ASSERT_NE(menu, nullptr) << name;
        std::vector<std::string> shown;
        int lastPlace = 0;
        for (QAction* action : menu->actions()) {
            const std::string item = action->menu() != nullptr
                ? "[" + action->menu()->objectName().toStdString() + "]"
                : action->objectName().toStdString();
            if (const TToolUiRecord* record = recordOf(item)) {
                EXPECT_STREQ(record->Draw.Menu, name) << item;
                EXPECT_GE(record->Draw.Place, lastPlace) << item << " stands before its place";
                lastPlace = record->Draw.Place;
            }
            if (listed.contains(item) || recordOf(item) == nullptr)
                shown.push_back(item);
        }
        EXPECT_EQ(shown, expected) << name;
    }
    const std::pair<const char*, const char*> captions[] = {
        {"DrawCerexDataMI", "Cere&x Data File"}, {"DIHFMI", "&IHF Sensor"},
        {"DrawPaintCanMI", "Paint &Can"},        {"DrawDLMI", "&Output File"},
        {"DBIMI", "&Bitmap Image..."},           {"DrawPointerMI", "&Pointer"}};
    for (const auto& [item, caption] : captions)
        EXPECT_EQ(Action(item)->text().toStdString(), caption) << item;
    // The two items without a button of their own do nothing; every other tool item presses its button.
    Tools().RefreshToolAvailability();
    EXPECT_FALSE(Action("DrawMultiPathConcentrationMI")->isEnabled());
    EXPECT_EQ(Action("DrawCerexDataMI")->isEnabled(), Button("CerexDataSB")->isEnabled());
}

TEST_F(TMapToolBarTest, PlacingButtonsStayDisabledUntilTheirClassIsBuilt)
{
    for (const char* name : {"RotateSB", "RescaleSB", "MapGridSB", "TapeSB", "PaintCanSB", "LocationLabelSB",
                             "TextBoxSB", "DeleteSB", "FrontSB", "LockSB", "TowerSB", "ConcentrationSensorSB"})
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    for (const char* name : {"RectangleSB", "EllipseSB", "PolygonSB", "PolyLineSB", "InputFileSB", "DataLoggerSB"})
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    EXPECT_TRUE(Button("StandardAnemometerSB")->isEnabled());
    EXPECT_TRUE(Button("CameraSB")->isEnabled());
    EXPECT_TRUE(Button("ContourSB")->isEnabled());
    EXPECT_TRUE(Button("BitmapSB")->isEnabled());
    // A kind that no file could give back, as the image was before its class was built.
    TKindRecord unbuilt;
    unbuilt.Kind = TKind::ImportedImage;
    unbuilt.ClassName = "TImportedImage";
    TKindRegistry::Instance().RegisterTestRecord(unbuilt);
    Tools().RefreshToolAvailability();
    EXPECT_FALSE(Button("BitmapSB")->isEnabled());
    EXPECT_FALSE(Action("DBIMI")->isEnabled());
    EXPECT_TRUE(Action("DrawContourMI")->isEnabled());
    EXPECT_TRUE(Action("DrawTextBoxMI")->isEnabled());
    EXPECT_TRUE(Action("DrawPointerMI")->isEnabled());
    TKindRegistry::Instance().RemoveTestRecord(KindCode(TKind::ImportedImage));
    MakeEveryToolAvailable();
    EXPECT_TRUE(Button("BitmapSB")->isEnabled());
    EXPECT_TRUE(Action("DBIMI")->isEnabled());
    EXPECT_FALSE(Action("DrawCurvedTransectMI")->isEnabled()) << "an item without action";
}

TEST_F(TMapToolBarTest, EachToolButtonSetsItsToolAndItsNameInTheStatusBar)
{
    MakeEveryToolAvailable();
    auto* pages = Control<QTabWidget>("PageControl");
    for (const TMapToolBar::TToolRow& row : TMapToolBar::ToolRows()) {
        if (*row.Button == '\0' || row.Tool == 11 || row.Tool == 47)
            continue; // the imports ask for a file first (below)
        pages->setCurrentIndex(row.Tab);
        Click(row.Button);
        EXPECT_EQ(Project().MapTool, row.Tool) << row.Button;
        EXPECT_EQ(Text("ToolTypePanel"), row.Name) << row.Button;
        EXPECT_TRUE(Button(row.Button)->isChecked()) << row.Button;
        EXPECT_FALSE(Button("PointerSB")->isChecked()) << row.Button;
    }
    pages->setCurrentIndex(TMapToolBar::ShapesTab);
    Click("RectangleSB");
    Click("RectangleSB");
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::Pointer)) << "the active button pressed again gives the pointer";
    EXPECT_EQ(Text("ToolTypePanel"), "Pointer");
    EXPECT_FALSE(Button("RectangleSB")->isChecked());

    pages->setCurrentIndex(TMapToolBar::ViewTab);
    Click("QuerySB");
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::ObjectInfo));
    EXPECT_EQ(Text("ToolTypePanel"), "Object Info");
    Click("PointerSB");
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::Pointer));
    EXPECT_TRUE(Button("PointerSB")->isChecked());
    EXPECT_FALSE(Button("QuerySB")->isChecked());

    // An image import that is cancelled gives the pointer back; a chosen image keeps the tool.
    pages->setCurrentIndex(TMapToolBar::MiscellaneousTab);
    Click("BitmapSB");
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::Pointer));
    EXPECT_EQ(Text("ToolTypePanel"), "Pointer");
    Prompts.ScriptFileName(PathOf("map.bmp"));
    Click("BitmapSB");
    EXPECT_EQ(Project().MapTool, 11);
    EXPECT_EQ(Text("ToolTypePanel"), "Imported Bitmap");
    EXPECT_EQ(Project().ImageFileName, PathOf("map.bmp"));
}

// The cursor of each tool as the tool table gives it: the platform's arrow or help cursor, or one of the
// program's 22 drawn cursors, by number.
const char* const ToolCursorNames[] = {"PENCILCURSOR", "PAINTCURSOR", "CROSSCURSOR", "PTSRCCURSOR", "CRECTCURSOR",
                                       "TOWERCURSOR",  "ANCURSOR",    "FACURSOR",    "CSCURSOR",    "FSCURSOR",
                                       "TSCURSOR",     "HFCURSOR",    "CABLECURSOR", "PLIERSCURSOR", "TRUCKCURSOR",
                                       "SONDECURSOR",  "PSCURSOR",    "XCURSOR",     "ZOOMCURSOR",  "CUPCURSOR",
                                       "WVANECURSOR",  "SONICCURSOR"};
constexpr int ArrowCursorNumber = 0;
constexpr int HelpCursorNumber = -20;
// Tool code and cursor number; the tools not listed (the shapes, plots and line sensors drawn point by
// point, the tape measure) take the cross, 3, and those of kinds added since their records' cursors.
const std::pair<int, int> ToolCursorTable[] = {
    {1, ArrowCursorNumber}, {2, HelpCursorNumber}, {3, ArrowCursorNumber}, {4, ArrowCursorNumber}, {5, 2},
    {9, 19}, {10, 19}, {11, 5}, {12, 1}, {17, 1}, {20, ArrowCursorNumber}, {21, 4}, {22, 6}, {23, 15}, {24, 16},
    {25, 6}, {29, 5}, {30, 5}, {31, 5}, {32, 5}, {33, 13}, {34, 5}, {37, 7}, {39, 9}, {41, 11}, {42, 12},
    {43, 17}, {46, 8}, {47, 5}, {48, 5}, {49, 5}, {50, 5}, {52, 22}, {53, 21}, {54, 20}, {55, 5}, {57, 5}};
int ExpectedToolCursor(int tool)
{
    for (const auto& [code, cursor] : ToolCursorTable)
        if (code == tool)
            return cursor;
    // A tool the table does not list (a kind added since) shows the cursor its kind's record names.
    for (const TKindRecord* record : TKindRegistry::Instance().ProductionRecords())
        for (const TKindRecord::TToolPlacer& placer : record->Tools)
            if (ToolCode(placer.Tool) == tool)
                return placer.Cursor;
    return 3;
}

TEST_F(TMapToolBarTest, EachToolShowsItsOwnCursorOverTheMap)
{
    MakeEveryToolAvailable();
    auto* pages = Control<QTabWidget>("PageControl");
    std::set<int> seen;
    const auto expectCursor = [&](const char* button, int tool) {
        const int number = ExpectedToolCursor(tool);
        const QCursor cursor = View().cursor();
        if (number == ArrowCursorNumber || number == HelpCursorNumber) {
            EXPECT_EQ(cursor.shape(), number == ArrowCursorNumber ? Qt::ArrowCursor : Qt::WhatsThisCursor) << button;
            return;
        }
        seen.insert(number);
        const TProgramCursor& drawn = ProgramCursors()[static_cast<size_t>(number - 1)];
        EXPECT_STREQ(drawn.Resource, ToolCursorNames[number - 1]) << button;
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << button;
        EXPECT_EQ(cursor.hotSpot(), QPoint(drawn.HotX, drawn.HotY)) << button;
        EXPECT_EQ(cursor.pixmap().toImage(), ScreenCursor(number).pixmap().toImage()) << button;
    };
    for (const TMapToolBar::TToolRow& row : TMapToolBar::ToolRows()) {
        if (row.Tool == TMapTool::None || row.Tool == 11 || row.Tool == 47)
            continue; // the imports ask for a file first (below)
        if (*row.Button == '\0') {
            Project().SetMapTool(ToolCode(row.Tool)); // a tool without a button of its own
        } else {
            pages->setCurrentIndex(row.Tab);
            Click(row.Button);
        }
        QTest::qWait(1);
        ASSERT_EQ(Project().MapTool, row.Tool) << row.Name;
        expectCursor(row.Name, ToolCode(row.Tool));
    }
    pages->setCurrentIndex(TMapToolBar::ViewTab);
    for (const char* zoom : {"ZoomInSB", "ZoomOutSB"}) {
        Click(zoom);
        QTest::qWait(1);
        expectCursor(zoom, Project().MapTool);
    }
    // A chosen image is placed by the next press, under the placing cursor.
    pages->setCurrentIndex(TMapToolBar::MiscellaneousTab);
    Prompts.ScriptFileName(PathOf("map.bmp"));
    Click("BitmapSB");
    QTest::qWait(1);
    ASSERT_EQ(Project().MapTool, 11);
    expectCursor("BitmapSB", 11);
    // Every tool cursor the tools name is among those drawn.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20, 21, 22}));
}

TEST_F(TMapToolBarTest, AHandleOfTheSelectedShapeShowsTheMoveCursor)
{
    auto* pages = Control<QTabWidget>("PageControl");
    pages->setCurrentIndex(TMapToolBar::ShapesTab);
    Click("RectangleSB");
    Drag(QPoint(100, 100), QPoint(200, 160));
    pages->setCurrentIndex(TMapToolBar::ViewTab);
    Click("PointerSB");
    ClickMap(QPoint(150, 100));
    ASSERT_EQ(Selection().size(), 1u) << "the rectangle, picked by its edge";
    MoveTo(QPoint(150, 130));
    QTest::qWait(1);
    EXPECT_EQ(View().cursor().shape(), Qt::PointingHandCursor) << "inside, away from the handles: the object's hand";
    MoveTo(QPoint(200, 160));
    QTest::qWait(1);
    EXPECT_EQ(View().cursor().shape(), Qt::SizeAllCursor) << "over the lower right handle";
}

// A kind that arrives with its class, one core record (kind, class, creator, tool and placer) and one UI
// record (its dialog): nothing else names it.
class TTestCamera : public TBoxObject
{
public:
    TTestCamera(TProject* project, TPoint at) : TBoxObject(project, at, "Test camera", 100, KindCode(TKind::Camera)) {}
    void ShowPropertiesDialog(bool flag) override { CurrentDialogService().Execute("TTestCameraForm", *this, flag); }
};

TEST_F(TMapToolBarTest, AKindWithOneCoreAndOneUiRecordIsPlacedByItsToolAndOpensItsDialog)
{
    TKindRecord core;
    core.Kind = TKind::Camera;
    core.ClassName = "TTestCamera";
    core.Tagged = TKindRegistry::Tagged<vortisan::test::TTestObject>;
    core.PlacedBy(TMapTool::Camera, [](const TPlacement& p) { return new TTestCamera(p.Project, p.First); });
    TKindRegistry::Instance().RegisterTestRecord(core);
    int dialogs = 0;
    TUiRegistry::Instance().RegisterTestKind({TKind::Camera, "TTestCameraForm", [&dialogs](TMapObject&, bool) {
                                                  ++dialogs;
                                                  return true;
                                              }});
    RegistryDialogService service;
    TUiRegistry::Instance().InstallDialogs(service);
    SetCurrentDialogService(&service);

    auto* pages = Control<QTabWidget>("PageControl");
    Tools().RefreshToolAvailability();
    pages->setCurrentIndex(TMapToolBar::DataTab);
    ASSERT_TRUE(Button("CameraSB")->isEnabled());
    Click("CameraSB");
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::Camera));
    EXPECT_EQ(Text("ToolTypePanel"), "Camera");
    Mouse(QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(300, 200), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    auto* camera = dynamic_cast<TTestCamera*>(FindMapObjectOfKind(TKind::Camera));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Position, (TPoint{300, 200}));
    camera->ShowPropertiesDialog(false);
    EXPECT_EQ(dialogs, 1);

    SetCurrentDialogService(nullptr);
    TUiRegistry::Instance().RemoveTestKind(KindCode(TKind::Camera));
    TKindRegistry::Instance().RemoveTestRecord(KindCode(TKind::Camera));
    Tools().RefreshToolAvailability();
    EXPECT_FALSE(Button("CameraSB")->isEnabled()) << "a project holds one camera";
}

TEST_F(TMapToolBarTest, TheDrawMenuPressesTheButtonOfItsToolAndKeepsAnActiveTool)
{
    MakeEveryToolAvailable();
    auto* pages = Control<QTabWidget>("PageControl");
    Trigger("DrawRectangleMI");
    EXPECT_EQ(pages->currentIndex(), TMapToolBar::ShapesTab);
    EXPECT_TRUE(Button("RectangleSB")->isChecked());
    EXPECT_EQ(Project().MapTool, 15);
    Trigger("DrawRectangleMI");
    EXPECT_EQ(Project().MapTool, 15) << "chosen again from the menu, the tool stays";
    Trigger("DrawThermometerMI");
    EXPECT_EQ(pages->currentIndex(), TMapToolBar::SensorsTab);
    EXPECT_EQ(Text("ToolTypePanel"), "Thermometer");
    Trigger("DrawPointerMI");
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::Pointer));
    EXPECT_EQ(pages->currentIndex(), TMapToolBar::ViewTab);

    // Either item inverts both marks; the output-mode box and the project follow the find mark.
    const bool found = Action("DrawFindModeMI")->isChecked();
    Trigger("DrawFindModeMI");
    EXPECT_EQ(Action("DrawFindModeMI")->isChecked(), !found);
    EXPECT_EQ(Action("DrawGivenModeMI")->isChecked(), found);
    EXPECT_EQ(Control<QComboBox>("OutputModeComboBox")->currentIndex(), found ? 0 : 1);
    EXPECT_EQ(Project().OutputMode, found ? 0 : 1);
    Trigger("DrawGivenModeMI");
    EXPECT_EQ(Project().OutputMode, found ? 1 : 0);
}

TEST_F(TMapToolBarTest, TheOptionControlsFollowTheTool)
{
    MakeEveryToolAvailable();
    auto* pages = Control<QTabWidget>("PageControl");
    pages->setCurrentIndex(TMapToolBar::EditTab);
    Click("RotateSB");
    EXPECT_FALSE(Control<QWidget>("RotationPanel")->isHidden());
    EXPECT_EQ(Control<QLabel>("RotationUnitLabel")->text(), QString(QChar(0x00B0))) << "the degree sign";
    EXPECT_TRUE(Control<QWidget>("RescalePanel")->isHidden());
    Click("RescaleSB");
    EXPECT_TRUE(Control<QWidget>("RotationPanel")->isHidden());
    EXPECT_FALSE(Control<QWidget>("RescalePanel")->isHidden());
    Click("TapeSB");
    EXPECT_FALSE(Control<QWidget>("TapeMeasurePanel")->isHidden());
    EXPECT_EQ(Text("TapeMeasureCaption"), " Distance:");
    Click("PaintCanSB");
    EXPECT_FALSE(Control<QWidget>("ColorComboBox")->isHidden());

    pages->setCurrentIndex(TMapToolBar::ShapesTab);
    const struct
    {
        const char* Button;
        const char* Caption;
        bool Height;
    } shapes[] = {{"RectangleSB", " (W,H):", true},
                  {"EllipseSB", " (W,H):", true},
                  {"CircleSB", " Diameter:", false},
                  {"SquareSB", " Sides:", false}};
    for (const auto& shape : shapes) {
        Click(shape.Button);
        EXPECT_EQ(Text("TapeMeasureCaption"), shape.Caption) << shape.Button;
        EXPECT_EQ(!Control<QWidget>("HeightNE")->isHidden(), shape.Height) << shape.Button;
    }
    Click("FreeLineSB");
    EXPECT_FALSE(Control<QWidget>("LineWidthNE")->isHidden());
    EXPECT_TRUE(Control<QWidget>("TapeMeasurePanel")->isHidden());
    Control<TNumberEdit>("LineWidthNE")->setFocus();
    Type("LineWidthNE", "4");
    EXPECT_EQ(Project().LineWidth, 4);

    pages->setCurrentIndex(TMapToolBar::SensorsTab);
    Click("IHFSensorSB");
    auto* mode = Control<QComboBox>("OutputModeComboBox");
    EXPECT_FALSE(mode->isHidden());
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_EQ(mode->currentText().toStdString(), "Unknown");
    EXPECT_EQ(mode->toolTip().toStdString(), "Sensor output mode");
    Click("ConcentrationSensorSB");
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_EQ(mode->currentText().toStdString(), "Measured");
}

TEST_F(TMapToolBarTest, TheColourSwatchesShowTheKeyColoursOfTheProject)
{
    auto* colors = Control<QComboBox>("ColorComboBox");
    ASSERT_EQ(colors->count(), 11);
    std::set<QRgb> distinct;
    for (int i = 0; i < colors->count(); ++i) {
        const QImage swatch = colors->itemIcon(i).pixmap(40, 12).toImage();
        ASSERT_FALSE(swatch.isNull()) << i;
        EXPECT_EQ(swatch.pixelColor(20, 6).rgb(), Project().GetDrawingColor(i).rgb()) << i;
        distinct.insert(swatch.pixelColor(20, 6).rgb());
    }
    EXPECT_GE(distinct.size(), 10u);
}

TEST_F(TMapToolBarTest, EndingAZoomGivesBackTheToolInUseBeforeIt)
{
    MakeEveryToolAvailable();
    auto* pages = Control<QTabWidget>("PageControl");
    struct TCase
    {
        int Tab;
        const char* Button;
        TMapTool Tool;
    };
    const TCase cases[] = {
        {TMapToolBar::ViewTab, "PointerSB", TMapTool::Pointer},
        {TMapToolBar::ViewTab, "QuerySB", TMapTool::ObjectInfo},
        {TMapToolBar::EditTab, "TapeSB", TMapTool::TapeMeasure},
        {TMapToolBar::EditTab, "RotateSB", TMapTool::Rotate},
        {TMapToolBar::EditTab, "RescaleSB", TMapTool::Rescale},
        {TMapToolBar::EditTab, "PaintCanSB", TMapTool::PaintCan},
        {TMapToolBar::ShapesTab, "RectangleSB", TMapTool::Pointer}, // a placing tool is not taken up again
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        pages->setCurrentIndex(c.Tab);
        Click(c.Button);
        Click("ZoomInSB");
        ASSERT_EQ(Project().MapTool, ToolCode(TMapTool::ZoomIn));
        ClickMap(QPoint(200, 200));
        EXPECT_FLOAT_EQ(Project().Zoom, 2.0f);
        EXPECT_EQ(Project().MapTool, ToolCode(c.Tool));
        Click("ZoomOutSB");
        ClickMap(QPoint(200, 200));
        EXPECT_FLOAT_EQ(Project().Zoom, 1.0f);
        EXPECT_EQ(Project().MapTool, ToolCode(c.Tool));
        if (c.Tool != TMapTool::Pointer && c.Tool != TMapTool::ObjectInfo) {
            EXPECT_TRUE(Button(c.Button)->isChecked());
        }
    }
}

// ---- Rotation and rescaling through the option controls ------------------------------------------------

TEST_F(TMapToolBarTest, TheAngleAndScaleFieldsTurnAndRescaleTheSelection)
{
    auto* a = new TTestRotatable(&Project(), TPoint{100, 100});
    auto* b = new TTestRotatable(&Project(), TPoint{200, 100});
    Control<QTabWidget>("PageControl")->setCurrentIndex(TMapToolBar::EditTab);
    Click("RotateSB");
    Drag(QPoint(80, 80), QPoint(220, 120)); // a selection rectangle round both
    Project().ProcessMessages(); // idle: the objects save their geometry about the pivot
    ASSERT_EQ(Selection().size(), 2u);
    ASSERT_TRUE(Project().RotationPoint->Active);
    EXPECT_TRUE(Control<TNumberEdit>("RotationAngleNumberEdit")->isEnabled());
    Type("RotationAngleNumberEdit", "90");
    // A quarter turn clockwise about the group's centre (150, 100).
    EXPECT_EQ(a->Position, (TPoint{150, 50}));
    EXPECT_EQ(b->Position, (TPoint{150, 150}));
    Type("RotationAngleNumberEdit", "400");
    EXPECT_DOUBLE_EQ(Control<TNumberEdit>("RotationAngleNumberEdit")->GetValue(), 40.0) << "the field's modulus";
    EXPECT_NEAR(Project().RotationPoint->Angle, 40.0 * Pi / 180.0, 1e-9);

    Click("RescaleSB");
    Drag(QPoint(60, 30), QPoint(240, 170));
    Project().ProcessMessages();
    ASSERT_EQ(Selection().size(), 2u);
    const TDoublePoint before = a->ExactPosition;
    const TDoublePoint pivot = Project().RotationPoint->ExactPosition;
    Type("RescaleNumberEdit", "2");
    EXPECT_NEAR(a->ExactPosition.x - pivot.x, 2.0 * (before.x - pivot.x), 1e-6);
    EXPECT_NEAR(a->ExactPosition.y - pivot.y, 2.0 * (before.y - pivot.y), 1e-6);
}

// ---- Editing commands ---------------------------------------------------------------------------------

TEST_F(TMapToolBarTest, DeleteFrontBackAndLockPositions)
{
    TBoxObject* a = new TBoxObject(&Project(), TPoint{300, 300}, "A");
    TBoxObject* b = new TBoxObject(&Project(), TPoint{350, 300}, "B");
    TBoxObject* c = new TBoxObject(&Project(), TPoint{400, 300}, "C");
    auto order = [] {
        std::string names;
        for (const TMapObject* object : MapObjectList().Items())
            if (object->Kind == TBoxObject::TestKind)
                names += object->Name;
        return names;
    };
    ClickMap(QPoint(300, 300));
    Click("FrontSB");
    EXPECT_EQ(order(), "BCA");
    Click("BackSB");
    EXPECT_EQ(order(), "ABC");

    Click("LockSB");
    EXPECT_TRUE(Action("EditLockMI")->isChecked());
    EXPECT_TRUE(Project().LockPositions);
    EXPECT_EQ(Button("LockSB")->toolTip().toStdString(), "Unlock object positions");
    EXPECT_EQ(Button("LockSB")->property("Glyph").toString().toStdString(), "UNLOCK");
    Drag(QPoint(300, 300), QPoint(320, 330));
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(a->Position, (TPoint{300, 300})) << "locked";
    Trigger("EditLockMI");
    EXPECT_FALSE(Project().LockPositions);
    EXPECT_EQ(Button("LockSB")->toolTip().toStdString(), "Lock object positions");

    ClickMap(QPoint(350, 300));
    ClickMap(QPoint(400, 300), Qt::ShiftModifier);
    b->SetSelected(true);
    c->SetSelected(true);
    Click("DeleteSB");
    EXPECT_FALSE(MapObjectList().Contains(b));
    EXPECT_FALSE(MapObjectList().Contains(c));
    EXPECT_TRUE(MapObjectList().Contains(a));
}

// ---- The map view: mouse, keys, status bar, wheel ---------------------------------------------------------

TEST_F(TMapToolBarTest, MouseAndKeysOnTheMapSelectDragAndNavigate)
{
    TBoxObject* a = new TBoxObject(&Project(), TPoint{300, 300}, "A");
    TBoxObject* b = new TBoxObject(&Project(), TPoint{350, 300}, "B");
    ClickMap(QPoint(301, 302));
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{a}));
    Drag(QPoint(300, 300), QPoint(310, 320));
    EXPECT_EQ(a->Position, (TPoint{310, 320}));
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(a->Position, (TPoint{311, 320}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{b}));
    Key(Qt::Key_Backtab, Qt::ShiftModifier); // Shift+Tab steps back
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{a}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{b}));
    Drag(QPoint(250, 250), QPoint(420, 420)); // from the bare map: a rectangle
    EXPECT_EQ(Selection(), (std::vector<TMapObject*>{a, b}));
    Key(Qt::Key_Delete);
    EXPECT_FALSE(MapObjectList().Contains(a));
    EXPECT_FALSE(MapObjectList().Contains(b));
}

// An object whose icon cannot be drawn: the status bar's legend fails under the pointer.
class TMapToolBarFailingIcon : public TBoxObject
{
public:
    using TBoxObject::TBoxObject;
    void DrawIcon(QPainter*, const TRect&) override { throw std::runtime_error("no icon"); }
};

// A failure while the pointer moves over the map reaches the user as the window's message for an
// unexpected error, once per failure, and the window goes on taking the mouse.
TEST_F(TMapToolBarTest, AFailureUnderThePointerIsToldAsAnUnspecifiedInternalError)
{
    auto* failing = new TMapToolBarFailingIcon(&Project(), TPoint{300, 300}, "Failing");
    Project().HoverObject = failing;
    MoveTo(QPoint(301, 301));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Sorry, an unspecified internal error occurred."});
    Project().HoverObject = nullptr;
    Project().DeleteObject(failing, true);
    MoveTo(QPoint(100, 100));
    EXPECT_EQ(MessageTexts().size(), 1u);
}

TEST_F(TMapToolBarTest, ThePointerPositionIsShownInMapUnitsAfterAGridChange)
{
    TMapGrid& grid = *Project().MapGrid;
    const TDoublePoint origin = grid.ExactPosition;
    MoveTo(QPoint(static_cast<int>(origin.x) + 40, static_cast<int>(origin.y) - 20));
    EXPECT_EQ(Text("XPositionPanel"), "X: 4.0");
    EXPECT_EQ(Text("YPositionPanel"), "Y: 2.0");
    grid.SetGridSpacing(5.0); // 20 pixels are 5 m now
    MoveTo(QPoint(static_cast<int>(origin.x) + 42, static_cast<int>(origin.y) - 20));
    EXPECT_EQ(Text("XPositionPanel"), "X: 10.5");
    EXPECT_EQ(Text("YPositionPanel"), "Y: 5.0");
    EXPECT_EQ(Text("GridScalePanel"), grid.GridLabel());
}

// File > New shows the new grid's unit in the tape measure's unit box as on the status bar, whether the
// project it replaces had its grid in another unit or the default unit changed meanwhile.
TEST_F(TMapToolBarTest, ANewProjectsTapeMeasureTakesTheUnitOfItsGrid)
{
    struct Case
    {
        const char* name;
        int oldUnit; // the replaced project's grid
        uint8_t defaultUnit; // the new one's
        const char* unitName;
    };
    // Units 1 and 4 of the grid's list are metres and feet.
    const Case cases[] = {{"a project in feet replaced by one in metres", 4, 1, "m"},
                          {"the default unit changed to feet", 1, 4, "ft."}};
    uint8_t& defaultUnit = Session().Program.Defaults.MapGrid.Units;
    const uint8_t kept = defaultUnit;
    auto* tape = Control<QComboBox>("TapeCB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project().MapGrid->SetDistanceUnit(c.oldUnit);
        EXPECT_EQ(tape->currentIndex(), c.oldUnit);
        defaultUnit = c.defaultUnit;
        Project().SetModified(false);
        Trigger("FileNewMI");
        ASSERT_NE(Project().MapGrid, nullptr);
        ASSERT_EQ(Project().MapGrid->DistanceUnit, c.defaultUnit);
        EXPECT_EQ(tape->currentText().toStdString(), c.unitName);
        EXPECT_EQ(Text("GridScalePanel"), Project().MapGrid->GridLabel());
        EXPECT_EQ(Text("GridScalePanel").substr(Text("GridScalePanel").rfind(' ') + 1), c.unitName);
    }
    defaultUnit = kept;
}

TEST_F(TMapToolBarTest, TheWheelScrollsTheMapByOneGridSpacing)
{
    Project().ResizeMap(2400, 2000);
    QApplication::processEvents();
    auto* box = Control<QScrollArea>("ProjectScrollBox");
    ASSERT_GT(box->verticalScrollBar()->maximum(), 40);
    box->verticalScrollBar()->setValue(0);
    box->horizontalScrollBar()->setValue(0);
    auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(10, 10), QPointF(View().mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&View(), &event);
    };
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(box->verticalScrollBar()->value(), 20);
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(box->horizontalScrollBar()->value(), 20);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(box->verticalScrollBar()->value(), 20) << "Ctrl: no scrolling";
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
}

// ---- The connect panel ----------------------------------------------------------------------------------

TEST_F(TMapToolBarTest, TheConnectPanelJoinsATestDevicesOutputToAnotherObjectsChannel)
{
    // A data device (family 5) with one output channel (mode 2), registered as a kind by the test.
    constexpr uint8_t deviceKind = 212;
    TKindRegistry::Instance().RegisterTestKind(deviceKind, [](TProject*, TProjectStream&) { return nullptr; });
    Kinds.insert(deviceKind);
    auto* device = new TBoxObject(&Project(), TPoint{200, 200}, "Device", 100, deviceKind);
    device->Family = FamilyCode::DataDevice;
    device->GetDataBus().Clear();
    device->GetDataBus().AddChannel(ChannelMode::Output, "Column 1", true);
    TBoxObject* sensor = new TBoxObject(&Project(), TPoint{400, 200}, "Sensor");

    Project().SetMapTool(ToolCode(TMapTool::DataConnector));
    auto* panel = Control<TConnectPanelForm>("ConnectPanel");
    MoveTo(QPoint(195, 195));
    ClickMap(QPoint(200, 200));
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->TitlePanel->text().toStdString(), " Device");
    EXPECT_EQ(panel->ChannelBox->count(), 1);
    // Centred on the pointer: 260 x 96, half sizes rounded toward zero.
    EXPECT_EQ(panel->pos(), View().mapTo(panel->parentWidget(), QPoint(200, 200)) - QPoint(130, 48));
    panel->ConnectButton->click();
    EXPECT_FALSE(panel->isVisible());

    MoveTo(QPoint(395, 195));
    ClickMap(QPoint(400, 200));
    ASSERT_TRUE(panel->isVisible());
    const int input = panel->ChannelBox->findText(QStringLiteral("Input (m/s)"));
    ASSERT_GE(input, 0);
    panel->ChannelBox->setCurrentIndex(input);
    panel->ConnectButton->click();
    EXPECT_EQ(sensor->GetDataBus().FindChannel("Input (m/s)")->GetInputSource(),
              device->GetDataBus().FindChannel("Column 1"));

    ClickMap(QPoint(400, 200));
    ASSERT_TRUE(panel->isVisible());
    panel->CancelButton->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(ConnectPanel().FirstChosen());
}

// ---- A look at the real window ----------------------------------------------------------------------------

// Runs offscreen with the rest. On a display (a virtual one will do) it shows the real window; take a
// screenshot while it holds the window:
//   screenshot out.png 6 env VORTISAN_SCREEN_HOLD=10 vortisan_ui_tests --gtest_filter='TMapToolBarScreenTest.*'
// A text box and a location label are placed with their tools; the text box is dragged and both are then
// selected with a rectangle, so their outlines show. The window runs with the program's own event pump,
// and nothing drains the project's messages but the event loop.
class TMapToolBarScreenTest : public TMapToolBarTest
{
protected:
    void SetUp() override
    {
        if (std::getenv("VORTISAN_SCREEN_HOLD") != nullptr)
            EnsureScreenApp();
        TMapToolBarTest::SetUp();
    }
    EventPump& FixturePump() override { return QtPump; }
    // The event loop runs, as it does while the user looks at the window.
    static void Hold(int milliseconds) { QTest::qWait(milliseconds); }

    QtEventPump QtPump;
};

TEST_F(TMapToolBarScreenTest, PlacingAndDraggingAnObject)
{
    Form->resize(1200, 800);
    Hold(50);
    const QImage empty = View().grab().toImage();
    Control<QTabWidget>("PageControl")->setCurrentIndex(TMapToolBar::MiscellaneousTab);
    Click("TextBoxSB");
    ClickMap(QPoint(300, 220));
    Click("LocationLabelSB");
    ClickMap(QPoint(520, 330));
    Hold(50);
    auto* box = dynamic_cast<TMoveableMapObject*>(FindMapObjectOfKind(TKind::TextBox));
    ASSERT_NE(box, nullptr);
    const TRect rect = box->GetRect();
    const QPoint grab((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    Drag(grab, grab + QPoint(120, 60));
    EXPECT_EQ(box->GetRect().left, rect.left + 120);
    Drag(QPoint(200, 150), QPoint(700, 450));
    Hold(50);
    // The map shows the moved box at its new place.
    const QImage shot = View().grab().toImage();
    EXPECT_NE(shot.pixel(grab.x() + 120, grab.y() + 60), empty.pixel(grab.x() + 120, grab.y() + 60));
    const char* hold = std::getenv("VORTISAN_SCREEN_HOLD");
    if (hold != nullptr)
        Hold(1000 * std::atoi(hold));
}

// A site plan imported, turned by 30 degrees and one of its fields painted olive with Ctrl and the paint
// can: the map shows the turned picture inside its frame and the field in the key colour.
//   screenshot out.png 6 env VORTISAN_SCREEN_HOLD=10 vortisan_ui_tests
//     --gtest_filter='TMapToolBarScreenTest.ARotatedPaintedImage'
TEST_F(TMapToolBarScreenTest, ARotatedPaintedImage)
{
    Form->resize(1200, 800);
    // Grey ground, a white road cross, four green fields of two shades and a dark building.
    QImage plan(240, 160, QImage::Format_RGB32);
    plan.fill(qRgb(170, 170, 170));
    const QRgb fields[] = {qRgb(90, 160, 70), qRgb(130, 190, 90)};
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            if ((x >= 110 && x < 126) || (y >= 72 && y < 86))
                plan.setPixel(x, y, qRgb(255, 255, 255));
            else if (x % 120 > 8 && x % 120 < 102 && y % 86 > 8 && y % 86 < 64)
                plan.setPixel(x, y, fields[(x / 120 + y / 86) % 2]);
        }
    for (int y = 100; y < 130; ++y)
        for (int x = 150; x < 190; ++x)
            plan.setPixel(x, y, qRgb(60, 50, 70));
    const std::string file = ScratchPath("site-plan.bmp");
    const std::vector<uint8_t> bytes = EncodeBitmapFile(plan);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto* image = new TImportedImage(&Project(), file, TPoint{200, 120});
    std::remove(file.c_str());
    ASSERT_TRUE(image->IsLoaded());
    image->MovePivotToCentre();
    double angle = std::numbers::pi / 6.0;
    image->RotateTo(angle);
    // The field around picture point (50, 30), on the map.
    const TPoint field = image->LocalToMapPoint(50.0, 30.0);
    Project().SetDrawingColor(QColor(128, 128, 0));
    Control<QTabWidget>("PageControl")->setCurrentIndex(TMapToolBar::EditTab);
    Click("PaintCanSB");
    ClickMap(QPoint(field.x, field.y), Qt::ControlModifier);
    Click("PointerSB");
    Hold(100);
    EXPECT_EQ(image->GetPicture().pixel(50, 30), qRgb(128, 128, 0));
    const QImage shot = View().grab().toImage();
    EXPECT_EQ(shot.pixel(field.x, field.y), qRgb(128, 128, 0));
    EXPECT_EQ(shot.pixel(image->LocalToMapPoint(118.0, 40.0).x, image->LocalToMapPoint(118.0, 40.0).y),
              qRgb(255, 255, 255)) << "the road";
    const char* hold = std::getenv("VORTISAN_SCREEN_HOLD");
    if (hold != nullptr)
        Hold(1000 * std::atoi(hold));
}

} // namespace
