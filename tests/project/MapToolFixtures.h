#pragma once
// A headless project driven through its window procedure as the view drives it: mouse messages in view
// pixels (the project divides the zoom out), key messages with their modifiers; boxes that can be hit,
// and placing tools that record what they were asked to make.
#include "../mapobjects/MapObjectFixtures.h"

#include "mapobjects/TKindRegistry.h"
#include "project/TMapTools.h"

#include <cmath>
#include <set>

namespace vortisan::test {

// A square object of 20 x 20 pixels centred on its position; it counts its property dialogs.
class TBoxObject : public TTestObject
{
public:
    TBoxObject(TProject* project, TPoint at, const std::string& name, int8_t layer = 100, uint8_t kind = TestKind,
               bool alwaysVisible = false)
        : TTestObject(project, at, name, layer, false, kind), AlwaysVisible(alwaysVisible)
    {
        Width = Height = 20;
        HotSpot = TPoint{10, 10};
        Visible = IsVisibleInCurrentMode();
    }
    bool IsVisibleInCurrentMode() const override { return AlwaysVisible || TTestObject::IsVisibleInCurrentMode(); }
    void ShowPropertiesDialog(bool) override { ++DialogsOpened; }
    bool AlwaysVisible = false;
    int DialogsOpened = 0;
};

// An object made by a placing tool: it keeps the placement it was made from.
class TPlacedObject : public TTestObject
{
public:
    explicit TPlacedObject(const TPlacement& placement)
        : TTestObject(placement.Project, placement.First, "Placed", -1, true), Placement(placement)
    {}
    TPlacement Placement;
};

class MapToolFixture : public ProjectFixture
{
protected:
    void TearDown() override
    {
        for (uint8_t tool : TestPlacers)
            TKindRegistry::Instance().RemoveTestPlacer(tool);
        for (uint8_t kind : TestKinds)
            TKindRegistry::Instance().RemoveTestKind(kind);
        ProjectFixture::TearDown();
    }

    TBoxObject* Box(TPoint at, const std::string& name, int8_t layer = 100)
    {
        return new TBoxObject(Project.get(), at, name, layer);
    }

    // The tool makes a TPlacedObject (of the given kind) and records it.
    void PlaceWith(uint8_t tool, uint8_t kind = TTestObject::TestKind)
    {
        TKindRegistry::Instance().RegisterTestPlacer(tool, [this, kind](const TPlacement& placement) {
            auto* object = new TPlacedObject(placement);
            object->Kind = kind;
            Placed.push_back(object);
            return object;
        });
        TestPlacers.insert(tool);
    }
    // The object factory can read the kind back (a placing tool's second condition).
    void Readable(uint8_t kind)
    {
        TKindRegistry::Instance().RegisterTestKind(kind, [](TProject*, TProjectStream&) { return nullptr; });
        TestKinds.insert(kind);
    }

    void SetTool(uint8_t tool) { Project->SetMapTool(tool); }

    void Mouse(unsigned msg, TPoint at, intptr_t keys)
    {
        const double zoom = Project->Zoom;
        Project->SendMessage(
            msg, keys,
            MakeLParam(static_cast<int>(std::trunc(at.x * zoom)), static_cast<int>(std::trunc(at.y * zoom))));
    }
    void Move(TPoint at, intptr_t keys = 0) { Mouse(WM_MOUSEMOVE, at, keys); }
    void Press(TPoint at, intptr_t keys = 0)
    {
        Move(at, keys);
        Mouse(WM_LBUTTONDOWN, at, keys | MK_LBUTTON);
    }
    void Release(TPoint at, intptr_t keys = 0) { Mouse(WM_LBUTTONUP, at, keys); }
    void Click(TPoint at, intptr_t keys = 0)
    {
        Press(at, keys);
        Release(at, keys);
    }
    // Clicks at each point, the last one twice: a point input and the double click that ends it.
    void ClickPointsAndEnd(const std::vector<TPoint>& points)
    {
        for (const TPoint& point : points)
            Click(point);
        Mouse(WM_LBUTTONDBLCLK, points.back(), MK_LBUTTON);
        Release(points.back());
    }
    // Press, two moves with the button held (half way, then the end), release.
    void Drag(TPoint from, TPoint to, intptr_t keys = 0)
    {
        Press(from, keys);
        Move(TPoint{(from.x + to.x) / 2, (from.y + to.y) / 2}, keys | MK_LBUTTON);
        Move(to, keys | MK_LBUTTON);
        Release(to, keys);
    }
    void Key(intptr_t key, intptr_t modifiers = 0)
    {
        Project->SendMessage(WM_KEYDOWN, key, modifiers);
        Project->SendMessage(WM_KEYUP, key, modifiers);
    }
    std::vector<TMapObject*> Selection() const { return SelectedObjects(); }

    std::vector<TPlacedObject*> Placed;
    std::set<uint8_t> TestPlacers;
    std::set<uint8_t> TestKinds;
};

} // namespace vortisan::test
