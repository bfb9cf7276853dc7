// Group rotation and rescaling about the pivot: the pivot's place for a selection, drags that turn or
// scale every selected object from its saved reference, Ctrl drags that move the references along, the
// arrow keys, deletion of objects left off the map, and the records of both classes.
#include "GeometryFixtures.h"
#include "mapobjects/TMapTool.h"

#include <cmath>

using namespace vortisan::test;

namespace {

class TRotatableMapObjectTest : public GeometryFixture
{
protected:
    TTestRotatable* Make(TPoint at) { return new TTestRotatable(Project.get(), at); }
};

TEST_F(TRotatableMapObjectTest, AQuarterTurnDragTurnsTwoObjectsAboutTheCentreOfTheirBox)
{
    TTestRotatable* a = Make(TPoint{100, 100});
    TTestRotatable* b = Make(TPoint{200, 100});
    SetTool(RotateTool);
    SelectOnly({a, b});
    ASSERT_TRUE(Pivot().Active);
    EXPECT_TRUE(Pivot().Shown);
    ExpectNear(Pivot().ExactPosition, TDoublePoint{150, 100});

    // From east of the pivot to south of it: a quarter turn clockwise on the map.
    Drag(TPoint{250, 100}, TPoint{150, 180});
    EXPECT_NEAR(Pivot().Angle, 0.5 * Pi, 1e-12);
    EXPECT_EQ(a->Position, (TPoint{150, 50}));
    EXPECT_EQ(b->Position, (TPoint{150, 150}));
    EXPECT_NEAR(View.Angle, 0.5 * Pi, 1e-12) << "the main window shows the group's angle";

    // A second quarter turn gives a half turn of the references, not of the intermediate places.
    Drag(TPoint{250, 100}, TPoint{150, 180});
    EXPECT_NEAR(Pivot().Angle, Pi, 1e-12);
    ExpectNear(a->ExactPosition, TDoublePoint{200, 100});
    ExpectNear(b->ExactPosition, TDoublePoint{100, 100});
}

TEST_F(TRotatableMapObjectTest, ManySmallStepsEndWhereOneStepEnds)
{
    // Each mouse step recomputes from the references, so rounding never accumulates.
    TTestRotatable* a = Make(TPoint{100, 103});
    TTestRotatable* b = Make(TPoint{217, 100});
    SetTool(RotateTool);
    SelectOnly({a, b});
    const TDoublePoint pivot = Pivot().ExactPosition;
    Press(TPoint{400, 100});
    for (int step = 1; step <= 90; ++step) {
        const double turn = step * Pi / 180.0; // one degree per step
        MoveTo(TPoint{static_cast<int>(pivot.x + 1000 * std::cos(turn)),
                      static_cast<int>(pivot.y + 1000 * std::sin(turn))});
    }
    Release(TPoint{0, 0});
    // Where one turn of the references by the final angle puts them (about a quarter turn: the press lay
    // slightly above the pivot's horizontal).
    const double angle = Pivot().BaseAngle;
    EXPECT_NEAR(angle, 0.5 * Pi, 0.01);
    const auto turned = [&](TDoublePoint p) {
        const double dx = p.x - pivot.x;
        const double dy = p.y - pivot.y;
        return TDoublePoint{pivot.x + dx * std::cos(angle) - dy * std::sin(angle),
                            pivot.y + dx * std::sin(angle) + dy * std::cos(angle)};
    };
    ExpectNear(a->ExactPosition, turned(TDoublePoint{100, 103}), 1e-9);
    ExpectNear(b->ExactPosition, turned(TDoublePoint{217, 100}), 1e-9);
}

TEST_F(TRotatableMapObjectTest, DoublingThePointersDistanceDoublesEveryDistanceFromTheTopLeftPivot)
{
    TTestRotatable* a = Make(TPoint{100, 100});
    TTestRotatable* b = Make(TPoint{300, 200});
    SetTool(RescaleTool);
    SelectOnly({a, b});
    ExpectNear(Pivot().ExactPosition, TDoublePoint{100, 100});
    EXPECT_TRUE(Pivot().Shown) << "two objects selected in the rescale tool";

    Drag(TPoint{200, 100}, TPoint{300, 100});
    EXPECT_DOUBLE_EQ(Pivot().Scale, 2.0);
    EXPECT_EQ(a->Position, (TPoint{100, 100}));
    EXPECT_EQ(b->Position, (TPoint{500, 300}));

    // From 200 pixels to 1 pixel away would give 2 x 0.005; the pointer cannot scale below 0.02.
    Drag(TPoint{300, 100}, TPoint{101, 100});
    EXPECT_DOUBLE_EQ(Pivot().Scale, 0.02);
}

TEST_F(TRotatableMapObjectTest, ACtrlDragMovesObjectsAndReferencesSoALaterTurnStartsFromTheNewPlaces)
{
    TTestRotatable* a = Make(TPoint{100, 100});
    TTestRotatable* b = Make(TPoint{200, 100});
    SetTool(RotateTool);
    SelectOnly({a, b});
    Drag(TPoint{100, 100}, TPoint{100, 150}, MK_CONTROL);
    EXPECT_EQ(a->Position, (TPoint{100, 150}));
    EXPECT_EQ(b->Position, (TPoint{200, 150}));
    EXPECT_DOUBLE_EQ(Pivot().Angle, 0.0) << "Ctrl moves, it does not turn";
    ExpectNear(Pivot().ExactPosition, TDoublePoint{150, 100});

    Drag(TPoint{250, 100}, TPoint{150, 180});
    EXPECT_EQ(a->Position, (TPoint{100, 50}));
    EXPECT_EQ(b->Position, (TPoint{100, 150}));
}

TEST_F(TRotatableMapObjectTest, WithOneObjectSelectedTheRotateToolMovesIt)
{
    TTestRotatable* a = Make(TPoint{100, 100});
    SetTool(RotateTool);
    SelectOnly({a});
    EXPECT_FALSE(Pivot().Active) << "one point does not make a group";
    Drag(TPoint{100, 100}, TPoint{130, 90});
    EXPECT_EQ(a->Position, (TPoint{130, 90}));
}

TEST_F(TRotatableMapObjectTest, ArrowKeysTurnByTwoDegreesOrHalfADegreeAndScaleByTwoHundredths)
{
    TTestRotatable* a = Make(TPoint{100, 100});
    TTestRotatable* b = Make(TPoint{200, 100});
    // The key as the project's broadcast hands it to the pivot (the map's own key handling, which may
    // change the selection first, is not the pivot's business).
    const auto key = [this](intptr_t code, intptr_t modifiers) {
        Pivot().HandleMessageWrapper(WM_KEYDOWN, code, modifiers);
        Pivot().HandleMessageWrapper(WM_KEYUP, code, modifiers);
    };
    SetTool(RotateTool);
    SelectOnly({a, b});
    key(VK_RIGHT, 0);
    EXPECT_NEAR(Pivot().Angle, 2.0 * Pi / 180.0, 1e-12);
    key(VK_UP, MK_SHIFT);
    EXPECT_NEAR(Pivot().Angle, 1.5 * Pi / 180.0, 1e-12);
    EXPECT_NEAR(View.Angle, Pivot().Angle, 1e-12);

    SetTool(RescaleTool);
    SelectOnly({a, b});
    key(VK_DOWN, 0);
    EXPECT_NEAR(Pivot().Scale, 1.02, 1e-12);
    key(VK_LEFT, MK_SHIFT);
    EXPECT_NEAR(Pivot().Scale, 1.015, 1e-12);
    Pivot().Scale = 0.021;
    key(VK_LEFT, 0);
    EXPECT_DOUBLE_EQ(Pivot().Scale, 0.02) << "never below 0.02";

    SetTool(ToolCode(TMapTool::Pointer));
    key(VK_LEFT, 0);
    EXPECT_DOUBLE_EQ(Pivot().Scale, 0.02) << "the pivot takes keys only in its tools";
}

TEST_F(TRotatableMapObjectTest, TypedValuesRotateAndRescaleTheGroupFromItsReferences)
{
    TTestRotatable* a = Make(TPoint{100, 100});
    TTestRotatable* b = Make(TPoint{200, 100});
    SetTool(RotateTool);
    SelectOnly({a, b});
    double angle = Pi;
    TMessage rotate;
    rotate.Msg = WM_USER_ROTATE_SELECTED;
    rotate.Data = &angle;
    Project->SendMessage(rotate);
    EXPECT_EQ(a->Position, (TPoint{200, 100}));
    EXPECT_EQ(b->Position, (TPoint{100, 100}));

    SetTool(RescaleTool);
    SelectOnly({a, b});
    double scale = 0.01; // below the edit's limit of 0.05
    TMessage rescale;
    rescale.Msg = WM_USER_RESCALE_SELECTED;
    rescale.Data = &scale;
    Project->SendMessage(rescale);
    EXPECT_DOUBLE_EQ(Pivot().Scale, 0.05);
    ExpectNear(a->ExactPosition, TDoublePoint{100 + 0.05 * 100, 100}); // 100 pixels right of the pivot
    ExpectNear(b->ExactPosition, TDoublePoint{100, 100});
}

TEST_F(TRotatableMapObjectTest, DeselectingAnObjectTurnedOffTheMapDeletesIt)
{
    TTestRotatable* a = Make(TPoint{20, 300});
    TTestRotatable* b = Make(TPoint{780, 300});
    TTestRotatable* stays = Make(TPoint{400, 500});
    SetTool(RotateTool);
    SelectOnly({a, b});
    ExpectNear(Pivot().ExactPosition, TDoublePoint{400, 300});
    Drag(TPoint{500, 300}, TPoint{400, 400}); // a quarter turn: a goes to y = -80, b to y = 680
    EXPECT_EQ(a->Position, (TPoint{400, -80}));
    Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    EXPECT_EQ(CountOfKind(RotatableKind), 3) << "deleted at the next safe point, not at once";
    Project->ProcessMessages();
    EXPECT_EQ(CountOfKind(RotatableKind), 1);
    EXPECT_TRUE(List().Contains(stays));
}

TEST_F(TRotatableMapObjectTest, ASingleSelectionIsMarkedWithTicksAndTheActivePivotWithItsCross)
{
    TTestRotatable* a = Make(TPoint{100, 100});
    TInvertedPixels single;
    single.Rectangle(94, 94, 106, 106);
    single.CrossMarks(TPoint{100, 100});
    EXPECT_EQ(SelectionMarks({a}), single.Pixels);

    TTestRotatable* b = Make(TPoint{300, 100});
    TInvertedPixels group; // no ticks with two objects selected
    group.Rectangle(94, 94, 106, 106);
    group.Rectangle(294, 94, 306, 106);
    EXPECT_EQ(SelectionMarks({a, b}), group.Pixels);

    // In the rotate tool the pivot shows its cross at the centre of the group, over the frames.
    SetTool(RotateTool);
    group.Line(TPoint{194, 100}, TPoint{207, 100});
    group.Line(TPoint{200, 94}, TPoint{200, 107});
    EXPECT_EQ(SelectionMarks({a, b}), group.Pixels);
}

TEST_F(TRotatableMapObjectTest, RotatableObjectsAndThePivotSurviveSaveAndOpen)
{
    TTestRotatable* a = Make(TPoint{100, 100});
    a->SetPosition(101.25, 99.5);
    a->ReferencePosition = TDoublePoint{7.5, -3.25};
    a->PreviousPosition = TDoublePoint{1.0, 2.0};
    TRotationPoint& pivot = Pivot();
    pivot.SetPosition(321.5, 123.25);
    pivot.BaseAngle = 0.25;
    pivot.DeltaAngle = 0.5;
    pivot.Angle = 0.75;
    pivot.CosAngle = std::cos(0.75);
    pivot.SinAngle = std::sin(0.75);
    pivot.BaseScale = 1.5;
    pivot.ScaleRatio = 2.0;
    pivot.Scale = 3.0;

    ASSERT_TRUE(SaveAndOpen());
    auto* readA = FindOfKind<TTestRotatable>(RotatableKind);
    ASSERT_NE(readA, nullptr);
    ExpectNear(readA->ExactPosition, TDoublePoint{101.25, 99.5});
    EXPECT_EQ(readA->Position, (TPoint{101, 100}));
    ExpectNear(readA->ReferencePosition, TDoublePoint{7.5, -3.25});
    ExpectNear(readA->PreviousPosition, TDoublePoint{1.0, 2.0});

    ASSERT_NE(Project->RotationPoint, nullptr);
    const TRotationPoint& read = *Project->RotationPoint;
    EXPECT_EQ(read.Kind, 7);
    EXPECT_EQ(read.Layer, 17);
    EXPECT_EQ(read.Name, "Pivot/Rescale Point");
    ExpectNear(read.ExactPosition, TDoublePoint{321.5, 123.25});
    EXPECT_EQ(read.BaseAngle, 0.25);
    EXPECT_EQ(read.DeltaAngle, 0.5);
    EXPECT_EQ(read.Angle, 0.75);
    EXPECT_EQ(read.CosAngle, std::cos(0.75));
    EXPECT_EQ(read.SinAngle, std::sin(0.75));
    EXPECT_EQ(read.BaseScale, 1.5);
    EXPECT_EQ(read.ScaleRatio, 2.0);
    EXPECT_EQ(read.Scale, 3.0);
    EXPECT_FALSE(read.Active);
    EXPECT_FALSE(read.Shown);
}

} // namespace
