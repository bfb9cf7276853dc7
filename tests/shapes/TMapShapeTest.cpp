// Drawn shapes in a project: what they keep through save and open, damaged records, merging and the
// paint can.
#include "ShapeFixtures.h"

#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "project/TMapTools.h"
#include "shapes/TEllipse.h"
#include "shapes/TMergeShape.h"
#include "shapes/TPolyLine.h"
#include "shapes/TPolygon.h"
#include "shapes/TRectangle.h"
#include "shapes/TShapeMessage.h"
#include "shapes/TSurfaceColor.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {

using namespace vortisan::test;

class TMapShapeTest : public ShapeFixture
{
protected:
    TMessage Click(int x, int y, intptr_t keys)
    {
        TMessage message;
        message.Msg = WM_LBUTTONDOWN;
        message.WParam = keys;
        message.LParam = MakeLParam(x, y);
        return message;
    }
};

TEST_F(TMapShapeTest, AnEllipseStartsAndEndsAtTheMiddleOfItsRightSide)
{
    Paint(Olive);
    auto* ellipse = new TEllipse(Project.get(), nullptr, 300, 250, 100, 150);
    const auto& points = ellipse->GetReferencePoints();
    ASSERT_EQ(points.size(), 400u);
    // a = 100, b = 50: (a (1 + cos 0), b (1 + sin 0)) = (200, 50).
    EXPECT_NEAR(points.front().x, 200.0, 1e-9);
    EXPECT_NEAR(points.front().y, 50.0, 1e-9);
    EXPECT_NEAR(points.back().x, 200.0, 1e-9);
    EXPECT_NEAR(points.back().y, 50.0, 1e-9);
    EXPECT_EQ(ellipse->GetScreenPoints().front(), (TPoint{300, 200}));
}

TEST_F(TMapShapeTest, EveryKindOfShapeAndKeySurvivesSaveAndOpen)
{
    Box(Olive, 100, 100, 200, 150);
    Box(Navy, 300, 100, 350, 160, ColorClass::Surface);
    Paint(Green);
    new TPolygon(Project.get(), {{400, 400}, {450, 420}, {420, 470}}, nullptr);
    new TPolyLine(Project.get(), {{500, 100}, {600, 150}, {650, 100}}, nullptr, 4);
    SourceOf(Olive)->AddSpecies(1, 1, 3.0, 1, 2);
    Project->MapSurface->SetZo(0.05);
    // The background sensor, made before the sources, sizes its ratio arrays for them only when a file is
    // read: the bytes are compared from the first opened copy on.
    ASSERT_NE(Open(Save()), nullptr);
    const std::string first = Save();

    ASSERT_NE(Open(first), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    const auto shapes = All<TMapShape>();
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(All<TSourceColor>().size(), 2u);
    EXPECT_EQ(All<TSurfaceColor>().size(), 1u);
    EXPECT_EQ(TBasicShape::ShapeList().size(), 4u);
    for (TMapShape* shape : shapes) {
        ASSERT_NE(shape->GetColorKey(), nullptr);
        EXPECT_EQ(shape->GetColorKey()->Color, shape->GetColor());
    }
    EXPECT_EQ(shapes[1]->GetColorClass(), ColorClass::Surface);
    EXPECT_TRUE(SourceOf(Olive)->EmitsSpecies(1));
    EXPECT_DOUBLE_EQ(Project->MapSurface->Zo, 0.05);
    // The polyline is a polyline again, with its width: it fills nothing, so the model's mask is unchanged.
    auto* line = dynamic_cast<TPolyLine*>(shapes[3]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetLineWidth(), 4);
    EXPECT_EQ(dynamic_cast<TPolyLine*>(shapes[2]), nullptr);
    const QImage mask = PaintAreaMask(Project.get());
    EXPECT_EQ(TProjectStream::ColorToFile(QColor(mask.pixel(600, 130))), Project->MapSurface->GetMapColor())
        << "inside the polyline's bend, off its line";
    // Saved again, the same bytes.
    const std::string again = Save();
    const auto [a, b] = std::mismatch(again.begin(), again.end(), first.begin(), first.end());
    const std::size_t at = static_cast<std::size_t>(a - again.begin());
    EXPECT_TRUE(a == again.end() && b == first.end())
        << "sizes " << again.size() << " and " << first.size() << ", first difference at " << at << " after \""
        << again.substr(at > 40 ? at - 40 : 0, std::min<std::size_t>(at, 40)) << "\"";
}

TEST_F(TMapShapeTest, AShapeRecordWhosePointCountDoesNotMatchItsPointsFailsTheLoad)
{
    Paint(Olive);
    auto* polygon = new TPolygon(Project.get(), {{400, 400}, {450, 420}, {420, 470}}, nullptr);
    const std::string good = WriteRecord(Project.get(), *polygon);
    // Field 0 of class 47 (the count), a short field: marker, key 9400 (two bytes), length 4, value.
    const uint16_t key = TProjectStream::MakeKey(TMapShape::ClassID, 0);
    const char header[] = {'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8), 4};
    const std::size_t at = good.find(std::string(header, 4));
    ASSERT_NE(at, std::string::npos);
    for (int32_t count : {4, 2, -1, 2000000}) {
        std::string bad = good;
        std::memcpy(bad.data() + at + 4, &count, 4);
        bool loadOK = true;
        std::unique_ptr<TMapShape> read(ReadRecord<TMapShape>(Project.get(), bad, loadOK));
        EXPECT_FALSE(loadOK) << count;
        if (read) {
            EXPECT_TRUE(read->GetReferencePoints().empty()) << count;
        }
    }
    bool loadOK = false;
    std::unique_ptr<TMapShape> read(ReadRecord<TMapShape>(Project.get(), good, loadOK));
    EXPECT_TRUE(loadOK);
}

// Filling the region of an outline spread over the whole int range takes minutes: sides, rotations and
// points beyond any map and its margin are bad data, and the shape read keeps a small outline.
TEST_F(TMapShapeTest, SidesRotationsAndPointsBeyondAnyMapFailTheLoad)
{
    struct TCase
    {
        const char* What;
        std::function<void(TMapShape&)> Change;
        bool Loads;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<TCase> cases{
        {"as placed", [](TMapShape&) {}, true},
        {"largest sides",
         [](TMapShape& s) {
             s.AreaWidth = s.ReferenceWidth = s.ShapeReferenceWidth = 24000.0;
             s.AreaHeight = s.ReferenceHeight = s.ShapeReferenceHeight = 24000.0;
         },
         true},
        // The old-format record that took over ten seconds: a sine of 1.165e111 turned a width of almost
        // nothing into corners at the int limits.
        {"sine far beyond one", [](TMapShape& s) { s.Sine = 1.1651775671435202e+111; }, false},
        {"cosine not a number", [nan](TMapShape& s) { s.Cosine = nan; }, false},
        {"width beyond", [](TMapShape& s) { s.AreaWidth = 24000.5; }, false},
        {"negative height", [](TMapShape& s) { s.AreaHeight = -1.0; }, false},
        {"minimum side beyond", [](TMapShape& s) { s.MinimumSide = 1e300; }, false},
        // 60 x 70 reference pixels drawn 1e6 times larger: points some 6e7 pixels away.
        {"points scaled beyond", [](TMapShape& s) { s.ShapeReferenceWidth = s.AreaWidth * 1e-6; }, false},
    };
    Paint(Olive);
    for (const TCase& c : cases) {
        auto* polygon = new TPolygon(Project.get(), {{400, 400}, {460, 420}, {420, 470}}, nullptr);
        c.Change(*polygon);
        const std::string bytes = WriteRecord(Project.get(), *polygon);
        Project->DeleteObject(polygon, true);
        bool loadOK = false;
        std::unique_ptr<TMapShape> read(ReadRecord<TMapShape>(Project.get(), bytes, loadOK));
        EXPECT_EQ(loadOK, c.Loads) << c.What;
        ASSERT_NE(read, nullptr) << c.What;
        if (!c.Loads) {
            // No larger than the shape as placed (60 x 70 pixels): the outline of the default minimum side
            // or the shape's own, its points dropped when they were what reached too far.
            const QRect bounds = read->GetRegion().boundingRect();
            EXPECT_LE(bounds.width(), 60) << c.What;
            EXPECT_LE(bounds.height(), 70) << c.What;
            for (const TPoint& p : read->GetScreenPoints())
                EXPECT_TRUE(IsFileCoordinate(p)) << c.What;
        }
    }
}

TEST_F(TMapShapeTest, MergedShapesActAsOneUntilUnmerged)
{
    TRectangle* a = Box(Olive, 100, 100, 200, 150);
    TRectangle* b = Box(Green, 300, 100, 350, 150);
    TRectangle* c = Box(Navy, 400, 100, 450, 150);
    a->SetSelected(true);
    b->SetSelected(true);
    Project->MergeSelection(true);
    ASSERT_EQ(All<TMergeShape>().size(), 1u);
    TMergeShape* group = All<TMergeShape>()[0];
    EXPECT_EQ(group->MemberCount(), 2);
    // Both take the first member's colour and key; the green key left with its last shape.
    EXPECT_EQ(b->GetColor(), Olive);
    EXPECT_EQ(SourceOf(Green), nullptr);
    EXPECT_EQ(SourceOf(Olive)->GetShapes().size(), 2u);
    // Selecting one selects the other; a new colour given to one reaches both.
    Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    EXPECT_FALSE(b->Selected);
    a->SetSelected(true);
    EXPECT_TRUE(b->Selected);
    EXPECT_FALSE(c->Selected);
    Paint(Navy);
    b->SetColor(Navy);
    EXPECT_EQ(a->GetColor(), Navy);

    // Reopened, the group is whole again.
    const std::string bytes = Save();
    ASSERT_NE(Open(bytes), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    group = All<TMergeShape>()[0];
    ASSERT_EQ(group->MemberCount(), 2);
    TMapShape* first = group->GetMember(0);
    TMapShape* second = group->GetMember(1);
    first->SetSelected(true);
    EXPECT_TRUE(second->Selected);

    Project->MergeSelection(false);
    Project->ProcessMessages();
    EXPECT_TRUE(All<TMergeShape>().empty());
    EXPECT_EQ(first->MergeGroup, 0);
    first->SetSelected(true);
    EXPECT_FALSE(second->Selected);
}

TEST_F(TMapShapeTest, ADeletedMemberLeavesItsGroup)
{
    TRectangle* a = Box(Olive, 100, 100, 200, 150);
    TRectangle* b = Box(Olive, 300, 100, 350, 150);
    TRectangle* c = Box(Olive, 400, 100, 450, 150);
    for (TRectangle* shape : {a, b, c})
        shape->SetSelected(true);
    Project->MergeSelection(true);
    TMergeShape* group = All<TMergeShape>()[0];
    Project->DeleteObject(b, false);
    ASSERT_EQ(group->MemberCount(), 2);
    EXPECT_EQ(group->GetMember(0), a);
    EXPECT_EQ(group->GetMember(1), c);
    group->Unmerge(); // walks the list: no freed member is touched
    Project->ProcessMessages();
    EXPECT_EQ(a->MergeGroup, 0);
    EXPECT_EQ(c->MergeGroup, 0);
}

TEST_F(TMapShapeTest, ThePaintCanRecoloursOneShapeOrEveryShapeOfAColourOrUnderThePoint)
{
    TRectangle* a = Box(Olive, 100, 100, 200, 150);
    TRectangle* b = Box(Olive, 300, 100, 350, 150);
    TRectangle* c = Box(Green, 150, 120, 250, 170);
    Project->MapTool = 5;
    Paint(Navy);
    TMessage plain = Click(110, 110, MK_LBUTTON);
    a->OnButtonDown(plain);
    EXPECT_EQ(a->GetColor(), Navy);
    EXPECT_EQ(b->GetColor(), Olive);
    // Ctrl: every shape of the clicked colour.
    Paint(Green);
    TMessage ctrl = Click(310, 110, MK_LBUTTON | MK_CONTROL);
    b->OnButtonDown(ctrl);
    EXPECT_EQ(b->GetColor(), Green);
    EXPECT_EQ(a->GetColor(), Navy);
    // Shift: every shape under the point, of whatever colour.
    Paint(Olive);
    TMessage shift = Click(160, 130, MK_LBUTTON | MK_SHIFT);
    c->OnButtonDown(shift);
    EXPECT_EQ(a->GetColor(), Olive);
    EXPECT_EQ(c->GetColor(), Olive);
    EXPECT_EQ(b->GetColor(), Green);
}

TEST_F(TMapShapeTest, EachShapeToolPlacesItsShapeThroughTheKindRegistry)
{
    Paint(Olive);
    EXPECT_TRUE(IsMapToolAvailable(ToolCode(TMapTool::ImportedPolygon)));
    struct Case
    {
        TMapTool Tool;
        bool (*IsItsShape)(const TMapObject*);
    };
    const auto rectangle = [](const TMapObject* o) { return dynamic_cast<const TRectangle*>(o) != nullptr; };
    const auto ellipse = [](const TMapObject* o) { return dynamic_cast<const TEllipse*>(o) != nullptr; };
    const auto polygon = [](const TMapObject* o) { return dynamic_cast<const TPolygon*>(o) != nullptr; };
    const auto polyline = [](const TMapObject* o) { return dynamic_cast<const TPolyLine*>(o) != nullptr; };
    const Case cases[] = {
        {TMapTool::Rectangle, rectangle}, {TMapTool::Square, rectangle},  {TMapTool::Ellipse, ellipse},
        {TMapTool::Circle, ellipse},      {TMapTool::Polygon, polygon},   {TMapTool::FreeShape, polygon},
        {TMapTool::PolyLine, polyline},   {TMapTool::FreeLine, polyline},
    };
    for (const Case& c : cases) {
        const uint8_t tool = ToolCode(c.Tool);
        EXPECT_TRUE(IsMapToolAvailable(tool)) << int(tool);
        TPlacement placement;
        placement.Project = Project.get();
        placement.Tool = tool;
        placement.First = TPoint{200, 200};
        placement.Second = TPoint{300, 250};
        placement.Points = {{100, 100}, {150, 100}, {150, 150}};
        TMapObject* placed = TKindRegistry::Instance().Place(placement);
        ASSERT_NE(placed, nullptr) << int(tool);
        EXPECT_EQ(placed->Kind, KindCode(TKind::MapShape)) << int(tool);
        EXPECT_TRUE(c.IsItsShape(placed)) << int(tool);
        // A point input that ended with no point makes nothing.
        if (c.Tool != TMapTool::Rectangle && c.Tool != TMapTool::Square && c.Tool != TMapTool::Ellipse &&
            c.Tool != TMapTool::Circle) {
            placement.Points.clear();
            EXPECT_EQ(TKindRegistry::Instance().Place(placement), nullptr) << int(tool);
        }
    }
    EXPECT_EQ(All<TMapShape>().size(), std::size(cases));
}

} // namespace
