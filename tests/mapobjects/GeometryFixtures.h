#pragma once
// Concrete test classes of the geometry chain, and a fixture that drives them through the project window
// as the view does: mouse messages in map pixels, key messages with their modifiers.
#include "MapObjectFixtures.h"

#include "mapobjects/TNPointMapObject.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotatableMapObject.h"
#include "mapobjects/TRotationPoint.h"
#include "mapobjects/TTwoPointMapObject.h"

#include <QImage>

#include <set>
#include <sstream>
#include <utility>

namespace vortisan::test {

// Kind codes no production class uses.
constexpr uint8_t RotatableKind = 201;
constexpr uint8_t TwoPointKind = 202;
constexpr uint8_t NPointKind = 203;

class TTestRotatable : public TRotatableMapObject
{
public:
    TTestRotatable(TProject* project, TPoint position) : TRotatableMapObject(project, position)
    {
        Kind = RotatableKind;
        Width = Height = 10;
        HotSpot = TPoint{5, 5};
        BaseName = "Rotatable";
        Name = UniqueObjectName(BaseName);
        AddToProject(true);
    }
    TTestRotatable(TProject* project, TProjectStream& stream) : TRotatableMapObject(project, stream)
    {
        AddLoadedToProject();
    }
};

class TTestTwoPoint : public TTwoPointMapObject
{
public:
    TTestTwoPoint(TProject* project, TPoint start, TPoint end) : TTwoPointMapObject(project, start, end)
    {
        Kind = TwoPointKind;
        Width = Height = 10;
        HotSpot = TPoint{5, 5};
        BaseName = "Line";
        Name = UniqueObjectName(BaseName);
        AddToProject(true);
    }
    TTestTwoPoint(TProject* project, TProjectStream& stream) : TTwoPointMapObject(project, stream)
    {
        AddLoadedToProject();
    }
    TTestTwoPoint(TProject* project, TLegacyStream& legacy) : TTwoPointMapObject(project, legacy)
    {
        AddLoadedToProject();
    }
};

class TTestNPoint : public TNPointMapObject
{
public:
    TTestNPoint(TProject* project, const std::vector<TPoint>& points) : TNPointMapObject(project, points)
    {
        Kind = NPointKind;
        Width = Height = 6;
        HotSpot = TPoint{3, 3};
        BaseName = "Chain";
        Name = UniqueObjectName(BaseName);
        AddToProject(true);
    }
    TTestNPoint(const TTestNPoint& source) : TNPointMapObject(source) { AddToProject(false); }
    TTestNPoint(TProject* project, TProjectStream& stream) : TNPointMapObject(project, stream) { AddLoadedToProject(); }
};

// A project read back from a stream: no owned objects of its own.
class TReadProject : public TProject
{
public:
    TReadProject() : TProject(800, 600, NoOwnedObjects{}) {}
};

// A set of pixels toggled as a pen of mode "not" toggles them: drawing twice removes a pixel again.
class TInvertedPixels
{
public:
    void Toggle(int x, int y)
    {
        if (!Pixels.erase({x, y}))
            Pixels.insert({x, y});
    }
    // The border of the box (left, top)-(right, bottom), right and bottom outside.
    void Rectangle(int left, int top, int right, int bottom)
    {
        for (int x = left; x < right; ++x) {
            Toggle(x, top);
            Toggle(x, bottom - 1);
        }
        for (int y = top + 1; y < bottom - 1; ++y) {
            Toggle(left, y);
            Toggle(right - 1, y);
        }
    }
    // A horizontal or vertical line without its last pixel.
    void Line(TPoint a, TPoint b)
    {
        const int dx = (b.x > a.x) - (b.x < a.x);
        const int dy = (b.y > a.y) - (b.y < a.y);
        for (TPoint p = a; p != b; p = TPoint{p.x + dx, p.y + dy})
            Toggle(p.x, p.y);
    }
    // The four ticks around a point that mark a single selection.
    void CrossMarks(TPoint c)
    {
        for (const auto& [from, to] : CrossMarkLines(c))
            Line(from, to);
    }
    std::set<std::pair<int, int>> Pixels;
};

// The pixels that differ between two images of the same size; each must be the other's inverse.
inline std::set<std::pair<int, int>> InvertedBetween(const QImage& before, const QImage& after)
{
    std::set<std::pair<int, int>> changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                EXPECT_EQ(after.pixel(x, y) & 0xFFFFFFu, ~before.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
                changed.insert({x, y});
            }
    return changed;
}

class GeometryFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        auto& factory = TKindRegistry::Instance();
        factory.RegisterTestKind(RotatableKind, TKindRegistry::Tagged<TTestRotatable>);
        factory.RegisterTestKind(TwoPointKind, TKindRegistry::Tagged<TTestTwoPoint>,
                                 TKindRegistry::Legacy<TTestTwoPoint>);
        factory.RegisterTestKind(NPointKind, TKindRegistry::Tagged<TTestNPoint>);
    }
    void TearDown() override
    {
        auto& factory = TKindRegistry::Instance();
        for (uint8_t kind : {RotatableKind, TwoPointKind, NPointKind})
            factory.RemoveTestKind(kind);
        ProjectFixture::TearDown();
    }

    TRotationPoint& Pivot() { return *Project->RotationPoint; }

    void SetTool(uint8_t tool)
    {
        Project->MapTool = tool;
        Project->SendMessage(WM_USER_TOOL_CHANGED, tool, 0);
    }
    // Selects the objects as one group (a click on the first, Shift-less; then the others added).
    void SelectOnly(std::initializer_list<TMapObject*> objects)
    {
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        for (TMapObject* object : objects)
            object->SetSelected(true);
        Project->ProcessMessages(); // the objects save their geometry about the pivot
    }

    // A drag as the view reports it: press, moves with the left button held, release.
    void Press(TPoint at, intptr_t keys = 0)
    {
        Project->AnchorPos = at;
        Project->SendMessage(WM_USER_CANVAS_MOUSE_DOWN, MK_LBUTTON | keys, MakeLParam(at.x, at.y));
    }
    void MoveTo(TPoint to, intptr_t keys = 0)
    {
        Project->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, MakeLParam(to.x, to.y));
    }
    void Release(TPoint at, intptr_t keys = 0)
    {
        Project->SendMessage(WM_USER_CANVAS_MOUSE_UP, keys, MakeLParam(at.x, at.y));
        Project->ProcessMessages();
    }
    void Drag(TPoint from, TPoint to, intptr_t keys = 0)
    {
        Press(from, keys);
        MoveTo(to, keys);
        Release(to, keys);
    }
    // A click on an object: the button-down reaches the object under the pointer.
    void Click(TMapObject* object, TPoint at, unsigned msg = WM_LBUTTONDOWN, intptr_t keys = 0)
    {
        object->HandleMessageWrapper(msg, keys, MakeLParam(at.x, at.y));
    }
    void Key(intptr_t key, intptr_t modifiers, bool release = true)
    {
        Project->SendMessage(WM_KEYDOWN, key, modifiers);
        if (release)
            Project->SendMessage(WM_KEYUP, key, modifiers);
    }

    // Writes the objects of the kinds built here and the pivot, closes the project and reads them back into
    // a new one; the other owned objects are not the business of these tests.
    bool SaveAndOpen(std::stringstream* bytes = nullptr)
    {
        std::vector<TMapObject*> objects;
        for (TMapObject* object : List().Items())
            if (object->Kind == RotatableKind || object->Kind == TwoPointKind || object->Kind == NPointKind ||
                object == Project->RotationPoint)
                objects.push_back(object);
        std::stringstream file;
        {
            TProjectStream stream(Project.get(), file);
            stream.WriteProject(objects);
        }
        if (bytes != nullptr)
            *bytes << file.str();
        return Open(file.str());
    }
    bool Open(const std::string& bytes)
    {
        Project.reset();
        Project = std::make_unique<TReadProject>();
        std::stringstream file(bytes);
        TProjectStream stream(Project.get(), file);
        bool loadOK = true;
        stream.ReadProject(
            [](TProjectStream& s, uint8_t kind) { return CreateObjectOfKind(s.Project, s, kind) != nullptr; }, loadOK);
        return loadOK && Project->LoadOK;
    }
    // The map bitmap after a full redraw.
    QImage Redrawn()
    {
        Project->RedrawMap();
        return Project->MapBitmap.copy();
    }
    // The pixels that the selection marks of the objects invert on the map.
    std::set<std::pair<int, int>> SelectionMarks(std::initializer_list<TMapObject*> objects)
    {
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        const QImage before = Redrawn();
        for (TMapObject* object : objects)
            object->SetSelected(true);
        Project->ProcessMessages();
        return InvertedBetween(before, Redrawn());
    }
    template <class T> T* FindOfKind(uint8_t kind) { return dynamic_cast<T*>(FindMapObjectOfKind(kind)); }
};

inline void ExpectNear(TDoublePoint actual, TDoublePoint expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace vortisan::test
