// The Project menu's Map items that act on the map itself, Origin and Orientation..., the "Show hints"
// option reaching the open map, and the pointer's selection clicks as its help page tells them, each
// through the shown window and its event loop.
#include "MainFormFixture.h"

#include "app/TUiRegistry.h"
#include "app/TMapToolBar.h"
#include "devices/TChartRecorder.h"
#include "mapobjects/TCanvas.h"
#include "platform/QtEventPump.h"
#include "shapes/TMapShape.h"
#include "shapes/TPolygon.h"
#include "shapes/TProjectColor.h"
#include "shapes/TSourceColor.h"
#include "platform/ResultWindowService.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TTextBox.h"
#include "platform/DialogService.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

class TMainFormMapCommandsTest : public MapViewWithDialogsFixture
{
protected:
    bool MapMenuEnabled() const { return Form->findChild<QMenu*>(QStringLiteral("MapMI"))->isEnabled(); }
    QPoint CompassCentre() const
    {
        const TRect r = Project().Compass->GetRect();
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The hint the view shows when the pointer rests at the point, after a move from the bare map onto it.
    // The pointer comes onto the map from outside.
    void EnterMap()
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(View().mapTo(Form.get(), QPoint(5, 5))),
                          QPointF(View().mapToGlobal(QPoint(5, 5))));
        QApplication::sendEvent(&View(), &enter);
    }
    // The hint shown when the pointer, on the map, moves from the bare map onto the point and rests.
    std::string HintAfterHoverAt(QPoint at)
    {
        MoveTo(QPoint(5, 5));
        MoveTo(at);
        QTest::qWait(1);
        QHelpEvent rest(QEvent::ToolTip, at, View().mapToGlobal(at));
        QApplication::sendEvent(&View(), &rest);
        QTest::qWait(1);
        const std::string shown = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
        QToolTip::hideText();
        return shown;
    }
    // Sets "Show object names on pointer over" in the options window opened from the Tools menu.
    void SetShowHints(bool on)
    {
        const std::string shown = InModalDialog([this] { Trigger("EnvironmentMI"); }, [on](QWidget* options) {
            FindControl<QListWidget>(options, "MiscellaneousCLB")->item(1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            FindControl<QPushButton>(options, "OKButton")->click();
        });
        EXPECT_EQ(shown, "EnvironmentOptionsForm");
    }
};

TEST_F(TMainFormMapCommandsTest, OriginPutsTheGridToolDownAndADragOnTheMapMovesTheOrigin)
{
    EXPECT_TRUE(MapMenuEnabled());
    ASSERT_TRUE(Action("OriginMI")->isEnabled());
    TMapGrid& grid = *Project().MapGrid;
    // A new grid's origin on a fresh home, on the lines of its 20-pixel spacing.
    ASSERT_EQ(grid.GetOrigin(), (TPoint{80, 340}));
    ASSERT_EQ(grid.GridSpacingPixels, 20);

    Trigger("OriginMI");
    EXPECT_TRUE(Button("MapGridSB")->isChecked());
    EXPECT_FALSE(Button("PointerSB")->isChecked());
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::MapGrid));
    EXPECT_EQ(Text("ToolTypePanel"), "Map Grid");
    // Pressed again, the item keeps the tool (it is not the button's second press, which gives it up).
    Trigger("OriginMI");
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::MapGrid));

    // Three grid steps right and two up: the origin follows by whole steps, (80 + 60, 340 - 40), and the
    // pointer comes back after the release.
    Drag(QPoint(300, 200), QPoint(360, 160));
    EXPECT_EQ(grid.GetOrigin(), (TPoint{140, 300}));
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::Pointer));
    EXPECT_TRUE(Button("PointerSB")->isChecked());
}

// The arrow keys move the origin of the grid tool by one spacing per press and leave the tool on; a
// release of the mouse ends it, unless Ctrl is held.
TEST_F(TMainFormMapCommandsTest, EachArrowPressMovesTheGridOriginOneSpacingAndKeepsTheGridTool)
{
    TMapGrid& grid = *Project().MapGrid;
    ASSERT_EQ(grid.GetOrigin(), (TPoint{80, 340}));
    ASSERT_EQ(grid.GridSpacingPixels, 20);
    Trigger("OriginMI");
    ASSERT_EQ(Project().MapTool, ToolCode(TMapTool::MapGrid));
    const struct
    {
        Qt::Key Pressed;
        TPoint Origin;
    } presses[] = {
        {Qt::Key_Right, {100, 340}}, {Qt::Key_Right, {120, 340}}, {Qt::Key_Up, {120, 320}},
        {Qt::Key_Down, {120, 340}},  {Qt::Key_Left, {100, 340}},
    };
    for (const auto& press : presses) {
        Key(press.Pressed);
        QTest::qWait(1);
        EXPECT_EQ(grid.GetOrigin(), press.Origin) << press.Pressed;
        EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::MapGrid)) << press.Pressed;
        EXPECT_TRUE(Button("MapGridSB")->isChecked());
    }
    // One step right with Ctrl held keeps the tool; without it the tool ends.
    Drag(QPoint(300, 200), QPoint(320, 200), Qt::ControlModifier);
    EXPECT_EQ(grid.GetOrigin(), (TPoint{120, 340}));
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::MapGrid));
    Drag(QPoint(300, 200), QPoint(320, 200));
    EXPECT_EQ(grid.GetOrigin(), (TPoint{140, 340}));
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::Pointer));
}

// In the pointer tool the cursor is the hand over an object and the default cursor over the bare map;
// another tool keeps its own cursor over an object.
TEST_F(TMainFormMapCommandsTest, ThePointerShowsTheHandOverAnObjectAndTheArrowOverTheBareMap)
{
    ASSERT_EQ(Project().MapTool, ToolCode(TMapTool::Pointer));
    auto* box = new TTextBox(&Project(), TPoint{400, 200});
    Project().RedrawMap();
    const TRect r = box->GetRect();
    const QPoint onBox((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const QPoint bare(600, 450);
    const struct
    {
        const char* Where;
        QPoint At;
        Qt::CursorShape Shape;
    } moves[] = {
        {"bare map", bare, Qt::ArrowCursor},       {"compass", CompassCentre(), Qt::PointingHandCursor},
        {"bare map again", bare, Qt::ArrowCursor}, {"text box", onBox, Qt::PointingHandCursor},
        {"back to the map", bare, Qt::ArrowCursor},
    };
    for (const auto& move : moves) {
        MoveTo(move.At);
        QTest::qWait(1);
        EXPECT_EQ(View().cursor().shape(), move.Shape) << move.Where;
    }
    Click("TapeSB");
    MoveTo(CompassCentre());
    QTest::qWait(1);
    EXPECT_NE(View().cursor().shape(), Qt::PointingHandCursor) << "the tape measure keeps its cursor";
}

// A double click on a chart recorder opens its dialog, and only that; a single click shows its chart once
// the time of a double click has passed.
TEST_F(TMainFormMapCommandsTest, ADoubleClickOnAChartRecorderOpensItsDialogAndAClickItsChart)
{
    RegistryResultWindowService windows;
    TUiRegistry::Instance().InstallResultWindows(windows);
    ResultWindowServiceScope windowScope(windows);
    auto* recorder = new TChartRecorder(&Project(), TPoint{400, 200});
    Project().RedrawMap();
    const TRect r = recorder->GetRect();
    const QPoint symbol((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const auto chartShown = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("TChartRecorderResultsForm") && window->isVisible())
                return true;
        return false;
    };
    const int interval = QApplication::doubleClickInterval();

    EXPECT_EQ(InModalDialog([&] { DoubleClickMap(symbol); },
                            [&](QWidget* dialog) {
                                EXPECT_FALSE(chartShown()) << "no chart over the dialog";
                                FindControl<QPushButton>(dialog, "CancelButton")->click();
                            }),
              "TChartRecorderForm");
    QTest::qWait(interval + 100);
    EXPECT_FALSE(chartShown()) << "the double click shows no chart afterwards either";

    ClickMap(symbol);
    EXPECT_FALSE(chartShown()) << "a second click may still come";
    QTest::qWait(interval + 100);
    EXPECT_TRUE(chartShown());
    EXPECT_NE(recorder->GetResultsWindow(), nullptr);
}

TEST_F(TMainFormMapCommandsTest, OrientationOpensTheCompassDialogWhoseOkTurnsNorthAndWhoseCancelKeepsIt)
{
    ASSERT_TRUE(Action("OrientationMI")->isEnabled());
    TCompass& compass = *Project().Compass;
    ASSERT_DOUBLE_EQ(compass.GetAngle(), 0.0);
    Click("TapeSB");
    ASSERT_NE(Project().MapTool, ToolCode(TMapTool::Pointer));

    const auto turnTo = [this](const char* degrees, const char* button) {
        return InModalDialog([this] { Trigger("OrientationMI"); }, [&](QWidget* dialog) {
            // The pointer is pressed before the dialog opens.
            EXPECT_TRUE(Button("PointerSB")->isChecked());
            auto* angle = FindControl<TNumberEdit>(dialog, "AngleNE");
            angle->setText(QString::fromLatin1(degrees));
            QTest::keyClick(angle, Qt::Key_Return);
            FindControl<QPushButton>(dialog, button)->click();
        });
    };
    EXPECT_EQ(turnTo("45", "OKButton"), "TCompassDataForm");
    EXPECT_NEAR(compass.GetAngle(), std::atan(1.0), 1e-12) << "45 degrees, pi/4";
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::Pointer));

    // Cancel puts back the angle the compass had, though it turned while the value was typed.
    EXPECT_EQ(turnTo("120", "CancelButton"), "TCompassDataForm");
    EXPECT_NEAR(compass.GetAngle(), std::atan(1.0), 1e-12);
}

// Opened from the Project menu and left by Cancel or Escape, the wind model's and the map grid's dialogs
// leave a project just saved as it was: unmodified, the grid's origin where it stood though a new spacing
// snapped it to its lines while the dialog was open.
TEST_F(TMainFormMapCommandsTest, TheWindAndMapGridDialogsLeftByCancelOrEscapeLeaveTheProjectAsItWas)
{
    TMapGrid& grid = *Project().MapGrid;
    grid.SnapOrigin(TPoint{145, 365}); // on a line of 20 pixels, none of 25
    const TDoublePoint origin = grid.GetMapPosition();
    const int spacing = grid.GridSpacingPixels;
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        const auto leave = [escape](QWidget* dialog) {
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                FindControl<QPushButton>(dialog, "CancelButton")->click();
        };
        Project().SetModified(false);
        EXPECT_EQ(InModalDialog([this] { Trigger("PWMMI"); },
                                [&](QWidget* dialog) {
                                    EXPECT_FALSE(Project().IsModified()) << "opening changed the project";
                                    leave(dialog);
                                }),
                  "TMOSurfaceLayerModelForm");
        EXPECT_FALSE(Project().IsModified());
        EXPECT_EQ(InModalDialog([this] { Trigger("MapGridMI"); },
                                [&](QWidget* dialog) {
                                    auto* edit = FindControl<QLineEdit>(dialog, "GridSpacingNumberEdit");
                                    edit->setText(QStringLiteral("25"));
                                    QTest::keyClick(edit, Qt::Key_Return);
                                    EXPECT_EQ(grid.GridSpacingPixels, 25) << "the grid redrawn live";
                                    EXPECT_NE(grid.GetMapPosition().x, origin.x) << "the origin snapped live";
                                    leave(dialog);
                                }),
                  "TMapGridDataForm");
        EXPECT_FALSE(Project().IsModified());
        EXPECT_EQ(grid.GetMapPosition().x, origin.x);
        EXPECT_EQ(grid.GetMapPosition().y, origin.y);
        EXPECT_EQ(grid.GridSpacingPixels, spacing);
        Click("PointerSB");
    }
}

TEST_F(TMainFormMapCommandsTest, WhileARunIsPausedTheMapMenuIsGreyedAndAfterRewindItIsUsableAgain)
{
    TTestSources sources;
    DataSourcesScope scope(sources);
    Project().Clock->UpdateRunControls();
    bool greyed = false;
    sources.BetweenSteps = [&](int steps) {
        if (steps != 1 || Session().Project.SimulationPaused || Pump.PendingActions() != 0)
            return;
        Pump.Script([&] {
            greyed = !MapMenuEnabled();
            Click("StopSpeedButton");
        });
        Click("PauseSpeedButton");
    };
    Click("RunSpeedButton");
    sources.BetweenSteps = nullptr;
    EXPECT_TRUE(greyed);
    Click("RewindSpeedButton");
    EXPECT_TRUE(MapMenuEnabled());
    EXPECT_TRUE(Action("OriginMI")->isEnabled());
    EXPECT_TRUE(Action("OrientationMI")->isEnabled());
}

TEST_F(TMainFormMapCommandsTest, ShowHintsSwitchedInTheOptionsShowsAndHidesTheNextHoversHint)
{
    const QPoint compass = CompassCentre();
    const std::string name = Project().Compass->GetListName();
    ASSERT_FALSE(name.empty());
    // The pointer stays on the map from here on: the change must reach the map without a new entry.
    EnterMap();
    EXPECT_EQ(HintAfterHoverAt(compass), name);

    SetShowHints(false);
    EXPECT_EQ(HintAfterHoverAt(compass), "") << "the hint shown before the change stays away";

    SetShowHints(true);
    EXPECT_EQ(HintAfterHoverAt(compass), name);
}

TEST_F(TMainFormMapCommandsTest, ShiftClickTakesASelectedObjectOutAndLeavesAnUnselectedOneAsItIs)
{
    auto* a = new TTextBox(&Project(), TPoint{300, 300});
    auto* b = new TTextBox(&Project(), TPoint{450, 300});
    QTest::qWait(1);
    const auto centre = [](const TTextBox* box) {
        const TRect r = box->GetRect();
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    ClickMap(centre(a));
    EXPECT_TRUE(a->Selected);
    EXPECT_FALSE(b->Selected);
    ClickMap(centre(b), Qt::ShiftModifier);
    EXPECT_FALSE(b->Selected) << "Shift+click does not add to the selection";
    EXPECT_TRUE(a->Selected);
    ClickMap(centre(a), Qt::ShiftModifier);
    EXPECT_FALSE(a->Selected) << "Shift+click takes a selected object out";
    // Several objects: a rectangle dragged round them from the bare map.
    Drag(QPoint(250, 250), QPoint(600, 380));
    EXPECT_TRUE(a->Selected);
    EXPECT_TRUE(b->Selected);
}

// The map as the user sees it: the window runs with the program's own event pump, and nothing drains the
// project's messages but the event loop. On a screen, the window stays for a screenshot:
//   screenshot out.png 8 env VORTISAN_SCREEN_HOLD=10 vortisan_ui_tests --gtest_filter='TMainFormMapScreenTest.*'
class TMainFormMapScreenTest : public TMainFormMapCommandsTest
{
protected:
    void SetUp() override
    {
        if (std::getenv("VORTISAN_SCREEN_HOLD") != nullptr)
            EnsureScreenApp();
        TMainFormMapCommandsTest::SetUp();
    }
    void TearDown() override
    {
        if (const char* hold = std::getenv("VORTISAN_SCREEN_HOLD"))
            QTest::qWait(1000 * std::atoi(hold));
        TMainFormMapCommandsTest::TearDown();
    }
    EventPump& FixturePump() override { return QtPump; }
    QtEventPump QtPump;
};

// "Grid angle" of an area source's dialog turns its shape about its centre, whatever kind of shape the
// dialog opens on: the map shows it turned, and the models take it turned (its mask and the corners of
// its outline).
TEST_F(TMainFormMapScreenTest, AGridAngleTypedForAnAreaSourceTurnsItsShapeOnTheMapAndForTheModels)
{
    const QColor olive(0x80, 0x80, 0x00); // the file colour 0x008080
    Project().SetDrawingColor(olive);
    Project().ColorMode = ColorClass::Source;
    auto* pages = Control<QTabWidget>("PageControl");
    // Each shape 160 x 60 pixels about its centre: the rectangle and the ellipse drawn by their tools, the
    // polygon by its corners and the free shape by the points of a hand's path round them.
    const auto draw = [&](const char* kind, QPoint c) -> TMapShape* {
        const QPoint corners[] = {c + QPoint(-80, -30), c + QPoint(80, -30), c + QPoint(80, 30), c + QPoint(-80, 30)};
        std::vector<TPoint> points;
        const auto add = [&](QPoint p) { points.push_back(TPoint{p.x(), p.y()}); };
        if (std::string(kind) == "polygon") {
            for (const QPoint& corner : corners)
                add(corner);
        } else if (std::string(kind) == "free shape") {
            for (int side = 0; side < 4; ++side)
                for (int step = 0; step < 8; ++step)
                    add(corners[side] + (corners[(side + 1) % 4] - corners[side]) * step / 8);
        } else {
            pages->setCurrentIndex(TMapToolBar::ShapesTab);
            Click(std::string(kind) == "rectangle" ? "RectangleSB" : "EllipseSB");
            Drag(corners[0], corners[2]);
            QTest::qWait(1);
            return dynamic_cast<TMapShape*>(Session().Project.Shapes.back());
        }
        auto* polygon = new TPolygon(&Project(), points, nullptr);
        Project().PostMessage(WM_USER_REPAINT); // as the tools ask when they have placed a shape
        return polygon;
    };
    // A point of the long axis, 70 pixels from the centre, turned by 30 degrees as points turn about a pivot
    // (x' = x cos - y sin, y' = x sin + y cos; y grows downwards): (70 cos 30, 70 sin 30) = (60.6, 35.0).
    // It lies outside the shape before the turn (35 > 30) and inside after; the unturned point (70, 0) the
    // other way round ((60.6, -35.0) in the turned shape's frame).
    const QPoint turned(61, 35);
    const QPoint unturned(70, 0);
    const double turn = std::numbers::pi / 6.0;
    const QRgb sourcePixel = olive.rgb();
    const struct
    {
        const char* Kind;
        QPoint Centre;
    } shapes[] = {{"rectangle", {200, 150}}, {"ellipse", {500, 150}}, {"polygon", {200, 410}}, {"free shape", {500, 410}}};
    for (const auto& kind : shapes) {
        SCOPED_TRACE(kind.Kind);
        TMapShape* shape = draw(kind.Kind, kind.Centre);
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(dynamic_cast<TSourceColor*>(shape->GetColorKey()), nullptr);
        pages->setCurrentIndex(TMapToolBar::ViewTab);
        Click("PointerSB");
        QTest::qWait(50);
        const QImage before = View().grab().toImage();
        ASSERT_EQ(before.pixel(kind.Centre + unturned), sourcePixel);
        ASSERT_NE(before.pixel(kind.Centre + turned), sourcePixel);
        const double opening = shape->GetAngle();

        EXPECT_EQ(InModalDialog([&] { shape->ShowPropertiesDialog(true); },
                                [](QWidget* dialog) {
                                    auto* angle = FindControl<TNumberEdit>(dialog, "ANE");
                                    angle->setFocus();
                                    angle->setText(QStringLiteral("30"));
                                    QTest::keyClick(angle, Qt::Key_Return);
                                    FindControl<QPushButton>(dialog, "OKButton")->click();
                                }),
                  "TColorDataForm");
        QTest::qWait(50);
        EXPECT_NEAR(shape->GetAngle(), opening + turn, 1e-9);
        const QImage after = View().grab().toImage();
        EXPECT_NE(after.pixel(kind.Centre + unturned), sourcePixel) << "shown turned";
        EXPECT_EQ(after.pixel(kind.Centre + turned), sourcePixel) << "shown turned";

        // The models' mask of the shape: its outline, turned.
        QImage mask(Project().PaintedMap().size(), QImage::Format_ARGB32);
        mask.fill(Qt::white);
        {
            TCanvas canvas(mask);
            shape->RenderMask(canvas, TPoint{0, 0}, 1.0, false);
        }
        const auto outlineNear = [&](QPointF at) {
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    if (mask.pixel(qRound(at.x()) + dx, qRound(at.y()) + dy) == sourcePixel)
                        return true;
            return false;
        };
        // The end of the long axis, (80, 0), turned: (80 cos 30, 80 sin 30) = (69.3, 40.0); where it was
        // before, the turned outline is 10 pixels or more away.
        const QPointF centre(kind.Centre);
        EXPECT_TRUE(outlineNear(centre + QPointF(69.3, 40.0))) << "the mask is turned";
        EXPECT_FALSE(outlineNear(centre + QPointF(80.0, 0.0))) << "no mask where the shape was";
        // The corners of the outline, which bound the models' search upwind, lie on the turned frame.
        for (int i : {0, 2, 4, 6}) {
            const TPoint p = shape->GetOutlinePoint(i);
            const double dx = p.x - centre.x();
            const double dy = p.y - centre.y();
            // In the turned frame (turned back by 30 degrees) a corner is (+-80, +-30), give or take a pixel.
            const double u = dx * std::cos(turn) + dy * std::sin(turn);
            const double v = -dx * std::sin(turn) + dy * std::cos(turn);
            EXPECT_NEAR(std::fabs(u), 80.0, 2.0) << "outline point " << i;
            EXPECT_NEAR(std::fabs(v), 30.0, 2.0) << "outline point " << i;
        }
    }
}

} // namespace
