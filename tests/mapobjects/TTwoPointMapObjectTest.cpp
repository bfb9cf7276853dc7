// Two-point objects: length and bearing, the grab squares of the ends and their exact edges, moving one
// end, the pivot placed on the opposite end for a rescale, single-object rescale and typed angle, group
// rotation of both ends, and the record.
#include "GeometryFixtures.h"

#include <cmath>

using namespace vortisan::test;

namespace {

class TTwoPointMapObjectTest : public GeometryFixture
{
protected:
    TTestTwoPoint* Make(TPoint start, TPoint end) { return new TTestTwoPoint(Project.get(), start, end); }
};

TEST_F(TTwoPointMapObjectTest, LengthAndBearingFromTheEndToTheStart)
{
    struct Case
    {
        TPoint Start, End;
        double Length, Angle;
    };
    // The angle is the bearing of end -> start, clockwise from map north (up).
    for (const Case& c : {Case{{100, 100}, {200, 100}, 100.0, 1.5 * Pi}, // west to east: end -> start points west
                          Case{{100, 200}, {100, 100}, 100.0, Pi}, // pointing north: end -> start south
                          Case{{200, 100}, {100, 100}, 100.0, 0.5 * Pi}, Case{{100, 100}, {100, 200}, 100.0, 0.0},
                          Case{{0, 0}, {30, 40}, 50.0, 2 * Pi - std::atan2(3.0, 4.0)}}) {
        TTestTwoPoint* line = Make(c.Start, c.End);
        EXPECT_DOUBLE_EQ(line->Length, c.Length);
        EXPECT_NEAR(line->GetAngle(), c.Angle, 1e-12) << c.End.x << "," << c.End.y;
        EXPECT_EQ(line->ScreenPosition, c.Start);
        EXPECT_EQ(line->GetScreenRects(), (std::vector<TPoint>{c.Start, c.End}));
    }
}

TEST_F(TTwoPointMapObjectTest, TheGrabSquareOfAnEndHasItsFarEdgesOutside)
{
    TTestTwoPoint* line = Make(TPoint{100, 100}, TPoint{200, 100});
    struct Case
    {
        TPoint At;
        uint8_t Picked;
    };
    for (const Case& c : {Case{{207, 100}, NoPointSelected}, // exactly 7 right of the end: outside
                          Case{{200, 107}, NoPointSelected}, // exactly 7 below it
                          Case{{193, 100}, EndPointSelected}, Case{{200, 93}, EndPointSelected},
                          Case{{93, 93}, StartPointSelected}, Case{{150, 100}, NoPointSelected}}) {
        Click(line, c.At);
        EXPECT_EQ(line->SelectedPoint, c.Picked) << c.At.x << "," << c.At.y;
    }
}

TEST_F(TTwoPointMapObjectTest, DraggingAnEndMovesOnlyThatEndAndResetsTheScale)
{
    TTestTwoPoint* line = Make(TPoint{100, 100}, TPoint{200, 100});
    line->Scale = line->ReferenceScale = 2.0;
    Click(line, TPoint{195, 100});
    ASSERT_EQ(line->SelectedPoint, EndPointSelected);
    Drag(TPoint{195, 100}, TPoint{195, 150});
    EXPECT_EQ(line->Position, (TPoint{100, 100}));
    EXPECT_EQ(line->EndPoint, (TPoint{200, 150}));
    EXPECT_DOUBLE_EQ(line->Length, std::hypot(100.0, 50.0));
    EXPECT_NEAR(line->Angle, 1.5 * Pi + std::atan2(50.0, 100.0), 1e-12) << "end -> start points west and up";
    EXPECT_EQ(line->Scale, 1.0);

    // A press outside both squares picks nothing: the drag moves the whole object.
    Click(line, TPoint{150, 125});
    ASSERT_EQ(line->SelectedPoint, NoPointSelected);
    Drag(TPoint{150, 125}, TPoint{160, 145});
    EXPECT_EQ(line->Position, (TPoint{110, 120}));
    EXPECT_EQ(line->EndPoint, (TPoint{210, 170}));
}

TEST_F(TTwoPointMapObjectTest, RescalingOneObjectKeepsTheOppositeEndAndItsDirection)
{
    TTestTwoPoint* line = Make(TPoint{100, 100}, TPoint{200, 100});
    SetTool(RescaleTool);
    Click(line, TPoint{100, 100}); // on the start
    ASSERT_EQ(line->SelectedPoint, StartPointSelected);
    ExpectNear(Pivot().ExactPosition, TDoublePoint{200, 100}); // the pivot goes onto the end
    Project->ProcessMessages();

    // From 100 to 150 pixels away from the pivot: one and a half times as long, the end fixed.
    Drag(TPoint{100, 100}, TPoint{50, 100});
    ExpectNear(line->ExactPosition, TDoublePoint{50, 100});
    EXPECT_EQ(line->EndPoint, (TPoint{200, 100}));
    EXPECT_NEAR(line->Length, 150.0, 1e-9);
    EXPECT_NEAR(line->Angle, 1.5 * Pi, 1e-12);
    EXPECT_DOUBLE_EQ(line->Scale, 1.5);

    // A typed scale moves the start only when the start was the pick before the last press; here the end
    // moves, along the line, to the length times the scale from the start.
    Click(line, TPoint{125, 130}); // picks nothing; the earlier pick was the start
    ASSERT_EQ(line->PickedBefore, StartPointSelected);
    Click(line, TPoint{125, 130});
    ASSERT_EQ(line->PickedBefore, NoPointSelected);
    double scale = 2.0;
    TMessage rescale;
    rescale.Msg = WM_USER_RESCALE_SELECTED;
    rescale.Data = &scale;
    Project->SendMessage(rescale);
    ExpectNear(line->ExactPosition, TDoublePoint{50, 100});
    ExpectNear(line->ExactEndPoint, TDoublePoint{350, 100}, 1e-9);
    EXPECT_NEAR(line->Length, 300.0, 1e-9);
}

TEST_F(TTwoPointMapObjectTest, ATypedAngleTurnsBothEndsByTheDifference)
{
    TTestTwoPoint* line = Make(TPoint{100, 100}, TPoint{200, 100});
    SetTool(RotateTool);
    SelectOnly({line});
    ExpectNear(Pivot().ExactPosition, TDoublePoint{150, 100});
    double angle = Pi; // from 3 pi / 2: a quarter turn anticlockwise
    TMessage rotate;
    rotate.Msg = WM_USER_ROTATE_SELECTED;
    rotate.Data = &angle;
    Project->SendMessage(rotate);
    ExpectNear(line->ExactPosition, TDoublePoint{150, 150}, 1e-9);
    ExpectNear(line->ExactEndPoint, TDoublePoint{150, 50}, 1e-9);
    EXPECT_NEAR(line->Angle, Pi, 1e-12) << "recomputed from the points";
    EXPECT_DOUBLE_EQ(line->ReferenceAngle, line->Angle);
    ExpectNear(line->ReferenceEndPoint, line->ExactEndPoint);
    EXPECT_NEAR(View.Angle, Pi, 1e-12);
}

TEST_F(TTwoPointMapObjectTest, AGroupTurnMovesBothEndsAndAddsTheTurnToTheAngle)
{
    TTestTwoPoint* line = Make(TPoint{100, 100}, TPoint{200, 100});
    auto* other = new TTestRotatable(Project.get(), TPoint{150, 300});
    SetTool(RotateTool);
    SelectOnly({line, other});
    ExpectNear(Pivot().ExactPosition, TDoublePoint{150, 200});
    Drag(TPoint{250, 200}, TPoint{150, 280}); // a quarter turn clockwise
    ExpectNear(line->ExactPosition, TDoublePoint{250, 150}, 1e-9);
    ExpectNear(line->ExactEndPoint, TDoublePoint{250, 250}, 1e-9);
    EXPECT_NEAR(line->Angle, 2.0 * Pi, 1e-12) << "3 pi / 2 plus the quarter turn";
    EXPECT_EQ(other->Position, (TPoint{50, 200}));
}

TEST_F(TTwoPointMapObjectTest, HitTestsUseTheSquaresUntilSelectedThenTheRectangles)
{
    TTestTwoPoint* line = Make(TPoint{100, 100}, TPoint{200, 100});
    EXPECT_TRUE(line->HitTest(193, 93));
    EXPECT_FALSE(line->HitTest(206, 100)) << "c + HandleSize - 1 is outside";
    EXPECT_FALSE(line->HitTest(150, 100)) << "the line between the ends is not hit";
    line->SetSelected(true);
    EXPECT_TRUE(line->HitTest(195, 95));
    EXPECT_FALSE(line->HitTest(193, 100)) << "a selected object answers with its 10 x 10 rectangles";
    EXPECT_TRUE(line->IntersectsRect(TRect{198, 98, 199, 99}));
    EXPECT_FALSE(line->IntersectsRect(TRect{140, 90, 160, 110}));
}

TEST_F(TTwoPointMapObjectTest, TheOutlineFramesBothEndsJoinsThemAndCrossesTheMiddle)
{
    TTestTwoPoint* line = Make(TPoint{100, 100}, TPoint{200, 100});
    TInvertedPixels expected;
    for (const TPoint c : {TPoint{100, 100}, TPoint{200, 100}}) {
        expected.Rectangle(c.x - 6, c.y - 6, c.x + 6, c.y + 6); // the 10 x 10 rectangle, one pixel out
        expected.CrossMarks(c); // one object selected
        expected.Rectangle(c.x - 7, c.y - 7, c.x + 8, c.y + 8); // the grab square
    }
    expected.Line(TPoint{100, 100}, TPoint{200, 100});
    expected.Line(TPoint{150, 95}, TPoint{150, 106}); // the middle, in the pointer tool
    expected.Line(TPoint{145, 100}, TPoint{156, 100});
    EXPECT_EQ(SelectionMarks({line}), expected.Pixels);
}

TEST_F(TTwoPointMapObjectTest, TwoPointObjectsSurviveSaveAndOpen)
{
    TTestTwoPoint* line = Make(TPoint{100, 100}, TPoint{200, 150});
    line->SetEndPoint(210.25, 149.75);
    line->Angle = 1.25;
    line->Scale = 1.75;
    line->ReferenceAngle = 0.5;
    line->ReferenceScale = 3.0;
    line->HandleSize = 9;
    line->PreviousEndPoint = TDoublePoint{1.5, 2.5};
    line->ReferenceEndPoint = TDoublePoint{-3.5, 4.5};
    line->EndDragOffset = TDoublePoint{0.125, -0.25};
    line->PickedBefore = 9;
    const double length = line->Length;

    ASSERT_TRUE(SaveAndOpen());
    auto* read = FindOfKind<TTestTwoPoint>(TwoPointKind);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Position, (TPoint{100, 100}));
    EXPECT_EQ(read->EndPoint, (TPoint{210, 150}));
    EXPECT_EQ(read->ExactEndPoint, (TDoublePoint{210.25, 149.75}));
    EXPECT_EQ(read->Angle, 1.25);
    EXPECT_EQ(read->Scale, 1.75);
    EXPECT_EQ(read->ReferenceAngle, 0.5);
    EXPECT_EQ(read->ReferenceScale, 3.0);
    EXPECT_EQ(read->HandleSize, 9);
    EXPECT_EQ(read->Length, length);
    EXPECT_EQ(read->PreviousEndPoint, (TDoublePoint{1.5, 2.5}));
    EXPECT_EQ(read->ReferenceEndPoint, (TDoublePoint{-3.5, 4.5}));
    EXPECT_EQ(read->EndDragOffset, (TDoublePoint{0.125, -0.25}));
    EXPECT_EQ(read->PickedBefore, -1) << "not stored";
    EXPECT_EQ(read->SelectedPoint, NoPointSelected);
}

} // namespace
