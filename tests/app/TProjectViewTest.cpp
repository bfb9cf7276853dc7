// The map view follows every edit at once: objects are placed, dragged and deleted with the mouse
// pressed through the window, the real event loop runs with the program's own event pump, and the
// view's grabbed pixels show the result without a save, a dialog or a run in between.
#include "MainFormFixture.h"

#include "app/TMapToolBar.h"
#include "app/TProjectView.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "platform/QtEventPump.h"
#include "project/TProject.h"

#include <QKeyEvent>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

using vortisan::test::MainFormFixture;

namespace {

class TProjectViewTest : public MainFormFixture
{
protected:
    EventPump& FixturePump() override { return QtPump; }
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Form->resize(1100, 800);
        Form->FormActivate();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_NE(Form->GetProject(), nullptr);
        Settle();
        Empty = Shot();
    }

    TProjectView& View() const { return *Form->ProjectView(); }
    // Lets the event loop run, as it does between two things a user does.
    static void Settle() { QTest::qWait(20); }
    QImage Shot() const { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The mouse, pressed through the window at view pixels (map pixels at zoom 1).
    QPoint InWindow(QPoint at) const { return View().mapTo(Form.get(), at); }
    QWindow* Window() const { return Form->windowHandle(); }
    void ClickMap(QPoint at)
    {
        QTest::mouseMove(Window(), InWindow(at));
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(at));
        Settle();
    }
    void DragMap(QPoint from, QPoint to)
    {
        QTest::mouseMove(Window(), InWindow(from));
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(from));
        QTest::mouseMove(Window(), InWindow((from + to) / 2));
        QTest::mouseMove(Window(), InWindow(to));
        QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(to));
        Settle();
    }
    void ChooseTool(TMapToolBar::TTab tab, const char* button)
    {
        Form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentIndex(tab);
        QTest::mouseClick(Button(button), Qt::LeftButton);
        Settle();
    }
    // Places an object with its tool and returns it.
    TMoveableMapObject* Place(const char* button, TKind kind, QPoint at)
    {
        ChooseTool(TMapToolBar::MiscellaneousTab, button);
        ClickMap(at);
        return dynamic_cast<TMoveableMapObject*>(FindMapObjectOfKind(kind));
    }

    static QRect Area(const TRect& rect)
    {
        return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    }
    // Pixels in the area that differ between two shots.
    static int Differing(const QImage& a, const QImage& b, const QRect& area)
    {
        int count = 0;
        const QRect inside = area.intersected(a.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return count;
    }

    QtEventPump QtPump;
    QImage Empty; // the map before anything was placed
};

TEST_F(TProjectViewTest, APlacedTextBoxShowsOnTheMapAtOnce)
{
    TMoveableMapObject* box = Place("TextBoxSB", TKind::TextBox, QPoint(300, 220));
    ASSERT_NE(box, nullptr);
    const QRect area = Area(box->GetRect());
    ASSERT_TRUE(area.contains(300, 220)) << "placed at the press";
    // Most of the box (its background, border and text) now covers the map.
    EXPECT_GT(Differing(Empty, Shot(), area), area.width() * area.height() / 2);
    EXPECT_TRUE(Title().ends_with(" [Modified]"));
}

TEST_F(TProjectViewTest, ATextBoxDraggedFromWhereItWasJustPlacedMovesInsteadOfDrawingASelectionBand)
{
    TMoveableMapObject* box = Place("TextBoxSB", TKind::TextBox, QPoint(300, 220));
    ASSERT_NE(box, nullptr);
    const TRect before = box->GetRect();
    DragMap(QPoint(300, 220), QPoint(420, 280));
    EXPECT_EQ(box->GetRect().left, before.left + 120);
    EXPECT_EQ(box->GetRect().top, before.top + 60);
    EXPECT_TRUE(Form->GetProject()->RubberBand().empty());
    EXPECT_EQ(Differing(Empty, Shot(), Area(before).adjusted(-2, -2, 2, 2)), 0) << "nothing left behind";
}

TEST_F(TProjectViewTest, ATextBoxDraggedAfterPlacingALabelMovesAndTheMapShowsBothWhereTheyWereLeft)
{
    TMoveableMapObject* box = Place("TextBoxSB", TKind::TextBox, QPoint(300, 220));
    ASSERT_NE(box, nullptr);
    TMoveableMapObject* label = Place("LocationLabelSB", TKind::LocationLabel, QPoint(520, 330));
    ASSERT_NE(label, nullptr);
    const TRect before = box->GetRect();
    const QRect labelArea = Area(label->GetRect());

    ChooseTool(TMapToolBar::ViewTab, "PointerSB");
    const QPoint grip((before.left + before.right) / 2, (before.top + before.bottom) / 2);
    DragMap(grip, grip + QPoint(120, 60));
    const TRect after = box->GetRect();
    EXPECT_EQ(after.left, before.left + 120) << "moved, not a selection band";
    EXPECT_EQ(after.top, before.top + 60);

    const QImage shot = Shot();
    // The old place shows the bare map again (a margin for the selection marks round the new place),
    // the new place shows the box and the label stayed where it was put.
    EXPECT_EQ(Differing(Empty, shot, Area(before).adjusted(-2, -2, 2, 2)), 0);
    EXPECT_GT(Differing(Empty, shot, Area(after)), Area(after).width() * Area(after).height() / 2);
    EXPECT_GT(Differing(Empty, shot, labelArea), 0);
}

// Pressed and typed through the window: a band dragged over the bare map selects the box it covers and
// not the one outside it, and Ctrl with an arrow then moves the selection by one map pixel.
TEST_F(TProjectViewTest, ABandOverTheBareMapSelectsWhatItCoversAndCtrlArrowNudgesIt)
{
    TMoveableMapObject* inside = Place("TextBoxSB", TKind::TextBox, QPoint(300, 220));
    ASSERT_NE(inside, nullptr);
    ChooseTool(TMapToolBar::MiscellaneousTab, "TextBoxSB");
    ClickMap(QPoint(600, 450));
    TMoveableMapObject* outside = nullptr;
    for (TMapObject* object : MapObjectList().Items())
        if (object->Kind == TKind::TextBox && object != inside)
            outside = dynamic_cast<TMoveableMapObject*>(object);
    ASSERT_NE(outside, nullptr);
    const TRect before = inside->GetRect();
    ASSERT_LT(before.right + 20, outside->GetRect().left);
    ChooseTool(TMapToolBar::ViewTab, "PointerSB");
    DragMap(QPoint(before.left - 20, before.top - 20), QPoint(before.right + 10, before.bottom + 10));
    EXPECT_TRUE(inside->Selected);
    EXPECT_FALSE(outside->Selected);
    EXPECT_TRUE(Form->GetProject()->RubberBand().empty()) << "the band goes with the release";

    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&View(), Qt::Key_Down, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(inside->GetRect().left, before.left + 1);
    EXPECT_EQ(inside->GetRect().top, before.top + 1);
    EXPECT_TRUE(inside->Selected);
    EXPECT_FALSE(outside->Selected);
}

// A held key repeats as the window system reports it, a press and a release flagged as a repeat each time:
// Ctrl and the arrow move the box at every repeat and mark the move once, when the key is let go.
TEST_F(TProjectViewTest, AHeldCtrlArrowMovesAtEachRepeatAndMarksTheMoveOnce)
{
    TMoveableMapObject* box = Place("TextBoxSB", TKind::TextBox, QPoint(300, 220));
    ASSERT_NE(box, nullptr);
    ChooseTool(TMapToolBar::ViewTab, "PointerSB");
    ClickMap(QPoint(300, 220));
    ASSERT_TRUE(box->Selected);
    const TPoint from = box->Position;
    const auto key = [this](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_Right, Qt::ControlModifier, QString(), repeat);
        QApplication::sendEvent(&View(), &event);
    };
    const int32_t before = Form->GetProject()->ChangeCount;
    key(QEvent::KeyPress, false);
    for (int i = 0; i < 4; ++i) {
        key(QEvent::KeyRelease, true);
        key(QEvent::KeyPress, true);
    }
    EXPECT_EQ(Form->GetProject()->ChangeCount, before) << "a change marked before the key was let go";
    key(QEvent::KeyRelease, false);
    Settle();
    EXPECT_EQ(box->Position, (TPoint{from.x + 5, from.y}));
    // A text box's move is one change: its own.
    EXPECT_EQ(Form->GetProject()->ChangeCount, before + 1);
}

TEST_F(TProjectViewTest, ADeletedObjectLeavesTheMapAsItWas)
{
    TMoveableMapObject* box = Place("TextBoxSB", TKind::TextBox, QPoint(300, 220));
    ASSERT_NE(box, nullptr);
    const QRect area = Area(box->GetRect());
    ChooseTool(TMapToolBar::ViewTab, "PointerSB");
    ClickMap(QPoint(300, 220)); // where it was placed, the pointer not moved since
    ASSERT_TRUE(box->Selected);
    ASSERT_GT(Differing(Empty, Shot(), area), 0);

    Form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentIndex(TMapToolBar::EditTab);
    QTest::mouseClick(Button("DeleteSB"), Qt::LeftButton);
    Settle();
    EXPECT_EQ(FindMapObjectOfKind(TKind::TextBox), nullptr);
    EXPECT_EQ(Differing(Empty, Shot(), Empty.rect()), 0);
}

TEST_F(TProjectViewTest, TheStatusBarNamesTheObjectThePointerHasJustMovedOnto)
{
    TMoveableMapObject* box = Place("TextBoxSB", TKind::TextBox, QPoint(300, 220));
    ASSERT_NE(box, nullptr);
    QTest::mouseMove(Window(), InWindow(QPoint(100, 100)));
    Settle();
    EXPECT_EQ(Label("LegendLabel")->text().toStdString(), "Map Surface (Bare Soil)");
    QTest::mouseMove(Window(), InWindow(QPoint(302, 221))); // one move, from the bare map onto the box
    Settle();
    EXPECT_EQ(Label("LegendLabel")->text().toStdString(), box->GetQualifiedName());
}

// The largest map a resize gives, scrolled to its far corner: the window shows it at its full size, and
// the part in view holds the map's colour between the grid's dotted lines. A grid line every 20 pixels,
// silver on every other pixel, is worked out from the grid's spacing and its dotted pen.
TEST_F(TProjectViewTest, TheFarCornerOfTheLargestMapShowsTheMapAndItsGrid)
{
    TProject* project = Form->GetProject();
    project->ResizeMap(3000, 2400);
    Settle();
    ASSERT_EQ(project->MapWidth, 3000);
    ASSERT_EQ(project->MapHeight, 2400);
    EXPECT_EQ(View().size(), QSize(3000, 2400));
    project->ScrollMapTo(3000, 2400);
    Settle();
    const QImage shot = Shot();
    const QColor mapColor(255, 255, 208);
    const QColor silver(192, 192, 192);
    EXPECT_EQ(shot.pixelColor(2990, 2390), mapColor) << "inside a grid cell";
    EXPECT_EQ(shot.pixelColor(2950, 2350), mapColor);
    // A vertical grid line, over one cell's height.
    int onLine = 0;
    int between = 0;
    for (int y = 2360; y < 2380; ++y) {
        const QColor shown = shot.pixelColor(2980, y);
        onLine += shown == silver ? 1 : 0;
        between += shown == mapColor ? 1 : 0;
    }
    EXPECT_EQ(onLine, 10);
    EXPECT_EQ(between, 10);
}

} // namespace
