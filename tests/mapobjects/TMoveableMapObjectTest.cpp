// Moveable objects: rounding onto map pixels, dragging kept on the map, Ctrl and the arrow keys, the
// outline on the window at several zooms, and the place of fixed objects after the map shrinks.
#include "GeometryFixtures.h"
#include "mapobjects/TMapTool.h"

#include <cmath>

using namespace vortisan::test;

namespace {

class TMoveableMapObjectTest : public GeometryFixture
{
protected:
    TTestObject* Make(TPoint at, int width = 20, int height = 10)
    {
        auto* object = new TTestObject(Project.get(), at);
        object->Width = width;
        object->Height = height;
        return object;
    }
    // The number of change notices with code 11 that `sender` sent, as another object saw them.
    int MovesSeenFrom(const TMapObject* sender) const
    {
        int n = 0;
        for (const TChangeSeen& seen : Seen)
            n += (seen.Sender == sender && seen.Code == ChangeCode::Moved) ? 1 : 0;
        return n;
    }
    void Watch()
    {
        auto* watcher = new TTestObject(Project.get(), TPoint{400, 400}, "Watcher");
        watcher->Log = &Seen;
    }
    std::vector<TChangeSeen> Seen;
};

TEST_F(TMoveableMapObjectTest, PositionsRoundHalfAwayFromZeroAndTheBaseDragSnapsToWholePixels)
{
    TTestObject* object = Make(TPoint{0, 0});
    object->SetPosition(2.5, -2.5);
    EXPECT_EQ(object->Position, (TPoint{3, -3}));
    EXPECT_EQ(object->ScreenPosition, object->Position);
    object->SetPosition(10.4, 20.6);
    EXPECT_EQ(object->Position, (TPoint{10, 21}));
    ExpectNear(object->GetMapPosition(), TDoublePoint{10.4, 20.6});

    // Pointer at (10, 20), 0.4 and 0.6 short of the exact position; five pixels to the right.
    SelectOnly({object});
    Press(TPoint{10, 20});
    MoveTo(TPoint{15, 20});
    EXPECT_EQ(object->Position, (TPoint{15, 20})) << "trunc(15 + 0.4), trunc(20 + 0.6)";
    EXPECT_EQ(object->GetMapPosition(), (TDoublePoint{15.0, 20.0})) << "the exact position follows the pixel";
    ExpectNear(object->PreviousPosition, TDoublePoint{10.4, 20.6});
}

TEST_F(TMoveableMapObjectTest, ADragStopsAtTheMapEdgesAndMarksOneMoveOnRelease)
{
    TTestObject* object = Make(TPoint{100, 100});
    Watch();
    SelectOnly({object});
    Press(TPoint{105, 105});
    MoveTo(TPoint{2000, 105});
    EXPECT_EQ(object->Position.x, Project->MapWidth - object->Width) << "right edge: map width - Width";
    MoveTo(TPoint{-300, 5000});
    EXPECT_EQ(object->Position, (TPoint{0, Project->MapHeight - object->Height}));
    EXPECT_TRUE(object->Moved);
    EXPECT_EQ(MovesSeenFrom(object), 0) << "no change while the button is held";
    Release(TPoint{-300, 5000});
    EXPECT_FALSE(object->Moved);
    EXPECT_EQ(MovesSeenFrom(object), 1);

    // Only the pointer tool drags the base class.
    SetTool(ToolCode(TMapTool::TapeMeasure));
    const TPoint before = object->Position;
    Drag(TPoint{5, 595}, TPoint{50, 500});
    EXPECT_EQ(object->Position, before);
}

TEST_F(TMoveableMapObjectTest, CtrlAndAnArrowMoveOnePixelPerPressAndMarkOneMovePerRelease)
{
    TTestObject* object = Make(TPoint{100, 100});
    Watch();
    SelectOnly({object});

    struct Case
    {
        intptr_t Key;
        TPoint Step;
    };
    for (const Case& c :
         {Case{VK_RIGHT, {1, 0}}, Case{VK_LEFT, {-1, 0}}, Case{VK_DOWN, {0, 1}}, Case{VK_UP, {0, -1}}}) {
        const TPoint start = object->Position;
        const int movesBefore = MovesSeenFrom(object);
        // Three presses (auto-repeat) and one release.
        for (int i = 0; i < 3; ++i)
            Key(c.Key, MK_CONTROL, false);
        EXPECT_EQ(object->Position, (TPoint{start.x + 3 * c.Step.x, start.y + 3 * c.Step.y})) << c.Key;
        EXPECT_EQ(MovesSeenFrom(object), movesBefore) << c.Key;
        Project->SendMessage(WM_KEYUP, c.Key, MK_CONTROL);
        EXPECT_EQ(MovesSeenFrom(object), movesBefore + 1) << c.Key;
    }

    const TPoint before = object->Position;
    Key(VK_RIGHT, 0);
    Key(VK_RIGHT, MK_SHIFT);
    EXPECT_EQ(object->Position, before) << "an arrow without Ctrl does nothing here";

    object->SetSelected(false);
    Key(VK_RIGHT, MK_CONTROL);
    EXPECT_EQ(object->Position, before) << "keys reach selected objects only";
}

// Each step asks for a repaint, so that the person sees it. A window system may report the arrow's
// release after Ctrl's, without Ctrl: the release still ends the series and marks its move, once.
TEST_F(TMoveableMapObjectTest, EachKeyStepAsksForARepaintAndTheArrowsReleaseMarksTheMoveWithoutCtrl)
{
    TTestObject* object = Make(TPoint{100, 100});
    Watch();
    SelectOnly({object});
    Project->ProcessMessages();
    for (int i = 1; i <= 2; ++i) {
        Key(VK_RIGHT, MK_CONTROL, false);
        EXPECT_EQ(Project->GetQueue().Count(WM_USER_REPAINT), 1u) << "step " << i;
        Project->ProcessMessages();
    }
    EXPECT_EQ(MovesSeenFrom(object), 0);
    Project->SendMessage(WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(object->Position, (TPoint{102, 100}));
    EXPECT_EQ(MovesSeenFrom(object), 1);
    EXPECT_FALSE(object->Moved);
    Project->SendMessage(WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(MovesSeenFrom(object), 1) << "a second release has nothing to mark";
}

TEST_F(TMoveableMapObjectTest, TheWindowOutlineScalesWithTheZoom)
{
    // Worked by hand from h = trunc(z / 2), a = 1 above zoom 1: (l z + h, t z + h) - (r z - h + a, b z - h + a).
    struct Case
    {
        float Zoom;
        TRect Expected;
        int Pen;
    };
    const TRect map{9, 19, 31, 41};
    for (const Case& c : {Case{1.0f, {9, 19, 31, 41}, 1}, Case{2.0f, {19, 39, 62, 82}, 2},
                          Case{4.0f, {38, 78, 123, 163}, 4}, Case{0.5f, {4, 9, 15, 20}, 1}}) {
        EXPECT_EQ(ZoomedFrameRect(map.left, map.top, map.right, map.bottom, c.Zoom), c.Expected) << c.Zoom;
        EXPECT_EQ(ZoomedPenWidth(c.Zoom), c.Pen) << c.Zoom;
    }
    // The marks on the window at zoom 2 around map pixel (10, 20): centre (21, 41), 36 to 52 pixels out.
    const auto marks = ZoomedCrossMarkLines(TPoint{10, 20}, 2.0f);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0], (std::pair<TPoint, TPoint>{{21, 41 - 52}, {21, 41 - 36}}));
    EXPECT_EQ(marks[3], (std::pair<TPoint, TPoint>{{21 + 36, 41}, {21 + 52, 41}}));
}

TEST_F(TMoveableMapObjectTest, ASelectedObjectIsFramedOnePixelOutsideItsRectangle)
{
    TTestObject* object = Make(TPoint{100, 100});
    TInvertedPixels expected;
    expected.Rectangle(99, 99, 121, 111);
    EXPECT_EQ(SelectionMarks({object}), expected.Pixels);

    object->SetShown(false);
    object->SetShown(true);
    object->SetSelected(true);
    object->HotSpot = TPoint{10, 5}; // the rectangle lies around the position
    const QImage before = Redrawn();
    object->SetSelected(false);
    TInvertedPixels frame;
    frame.Rectangle(89, 94, 111, 106);
    EXPECT_EQ(InvertedBetween(Redrawn(), before), frame.Pixels);
}

TEST_F(TMoveableMapObjectTest, TheDragFrameOnTheWindowCoversTheFrameOfTheRedrawnMap)
{
    // At zoom 1 and 2 a key move erases the frame where the map showed it and draws it one pixel on: the
    // screen then shows what a full redraw after the move shows.
    for (const float zoom : {1.0f, 2.0f}) {
        TTestObject* object = Make(TPoint{100, 100});
        Project->SetZoom(zoom);
        SelectOnly({object});
        Project->RedrawMap();
        Key(VK_RIGHT, MK_CONTROL, false);
        ASSERT_EQ(object->Position, (TPoint{101, 100}));
        const QImage dragged = Project->ComposeScreen();
        ASSERT_FALSE(dragged.isNull());
        Project->RedrawMap();
        EXPECT_EQ(dragged, Project->ComposeScreen()) << zoom;
        Project->DeleteObject(object, true);
        Project->SetZoom(1.0f);
    }
}

TEST_F(TMoveableMapObjectTest, AfterTheMapShrinksOnlyFixedObjectsComeBackOntoIt)
{
    TTestObject* fixed = Make(TPoint{700, 550});
    fixed->SetDeletable(false);
    TTestObject* free = Make(TPoint{700, 550});
    Project->SendMessage(WM_USER_MAP_RESIZED, 600, 500);
    EXPECT_EQ(fixed->Position, (TPoint{600 - 20, 500 - 10}));
    EXPECT_EQ(free->Position, (TPoint{700, 550}));
}

} // namespace
