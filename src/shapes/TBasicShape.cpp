/*
 * Gives map shapes and images their shared behaviour on top of a rotated frame. BuildRegion ends
 * in UpdateScaledGeometry, which derives the four coefficients that carry reference points onto
 * the map. A shape with an owner leaves outline, frame and dragging to that owner and is deleted
 * once the owner is removed. The link is held twice: as an id, which files store, and as a
 * pointer, which ResolveLinks finds again after a load. The static methods walk the session's
 * shape list, and the destructor takes the shape off it.
 */
#include "shapes/TBasicShape.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "shapes/TMapShape.h"
#include "shapes/TShapeMessage.h"

#include <algorithm>
#include <cmath>

TBasicShape::TBasicShape(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1)
    : T2DMapObject(project, x2, y2, x1, y1), Owner(owner)
{
    ShowsNotEnabledNotice = false;
    FollowsMapGrid = true;
    OwnerId = owner != nullptr ? owner->ObjectId : -1;
    // The reference sides start equal to the area, so a new shape has scale 1; later resizing
    // changes the area and leaves these as the yardstick.
    ShapeReferenceWidth = AreaWidth;
    ShapeReferenceHeight = AreaHeight;
    TBasicShape::ComputeOutline();
    TBasicShape::BuildRegion();
}

// A copy has no owner, even when its source had one, so it must compute an outline of its own.
// Keeping the source's reference sides keeps its scale.
TBasicShape::TBasicShape(const TBasicShape& source)
    : T2DMapObject(source), FollowsMapGrid(true), OwnerId(-1), ShapeReferenceWidth(source.ShapeReferenceWidth),
      ShapeReferenceHeight(source.ShapeReferenceHeight), A11(source.A11), A21(source.A21), A12(source.A12),
      A22(source.A22), Owner(nullptr)
{
    TBasicShape::ComputeOutline();
}

TBasicShape::TBasicShape(TProject* project, TLegacyStream& legacy) : T2DMapObject(project, legacy)
{
    OwnerId = -1;
    ShapeReferenceWidth = AreaWidth;
    ShapeReferenceHeight = AreaHeight;
    TBasicShape::ComputeOutline();
}

TBasicShape::TBasicShape(TProject* project, TProjectStream& stream) : T2DMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TBasicShape);
    stream.ReadInt32Default(0, OwnerId, -1);
    ShapeReferenceWidth = AreaWidth;
    ShapeReferenceHeight = AreaHeight;
    TBasicShape::ComputeOutline();
}

TBasicShape::~TBasicShape()
{
    // Without this the list would hold a pointer to a dead object. For a shape that never joined,
    // nothing is found and nothing happens.
    LeaveShapeList();
}

void TBasicShape::Write(TProjectStream& stream) const
{
    T2DMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TBasicShape);
    stream.WriteInt32(0, OwnerId);
}

void TBasicShape::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    T2DMapObject::FinishLegacyRead(legacy, version);
    // The owner's id is in the file from version 24 on, followed by an end mark; older files give
    // a shape without an owner.
    if (version >= 24) {
        legacy.ReadInt32(OwnerId);
        ReadObjectEndMark(legacy);
    } else {
        OwnerId = -1;
    }
}

void TBasicShape::ResolveLinks()
{
    T2DMapObject::ResolveLinks();
    if (OwnerId < 0 || Project == nullptr)
        return;
    // An id that names no object, or an object that is not a TBasicShape, fails the whole load.
    Owner = dynamic_cast<TBasicShape*>(FindMapObjectById(OwnerId));
    if (Owner == nullptr)
        Project->LoadOK = false;
}

// ---- The shape list ---------------------------------------------------------------------------------

std::vector<TMapObject*>& TBasicShape::ShapeList()
{
    return Session().Project.Shapes;
}

void TBasicShape::ResetStatics()
{
    ShapeList().clear();
}

void TBasicShape::JoinShapeList()
{
    // Joining twice leaves one entry, so a shape is not drawn or messaged twice.
    auto& list = ShapeList();
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void TBasicShape::LeaveShapeList()
{
    std::erase(ShapeList(), this);
}

void TBasicShape::MoveSelectedShapesFirst()
{
    auto& list = ShapeList();
    // A stable bubble sort from the back: only an unselected shape directly before a selected one
    // is exchanged, so each group keeps its order. With capitals selected, a B c D becomes B a D c
    // after the first pass and B D a c after the second. An empty list never enters the loop, so
    // size() - 1 cannot wrap.
    for (std::size_t pass = 0; pass < list.size(); ++pass)
        for (std::size_t j = list.size() - 1; j > 0; --j) {
            TMapObject* before = list[j - 1];
            TMapObject* after = list[j];
            if (after->Selected && !before->Selected) {
                std::swap(list[j - 1], list[j]);
                before->MarkChanged(ChangeCode::Moved, false);
                after->MarkChanged(ChangeCode::Moved, false);
            }
        }
}

void TBasicShape::RenderAllMasks(TCanvas& canvas, TPoint origin, bool hatch, double scale)
{
    // Walks a copy, so a change to the list during drawing does not disturb the loop.
    const std::vector<TMapObject*> list = ShapeList();
    for (TMapObject* object : list)
        if (auto* shape = dynamic_cast<TBasicShape*>(object); shape != nullptr && !shape->BeingDestroyed)
            shape->RenderMask(canvas, origin, scale, hatch);
}

void TBasicShape::BroadcastShapeMessage(const TShapeMessage& message)
{
    // The copy keeps the loop valid while handlers change the list; the search in the live list
    // must come before the cast, which would otherwise read a deleted object.
    const std::vector<TMapObject*> list = ShapeList();
    for (TMapObject* object : list) {
        // A shape deleted by an earlier one's change is skipped.
        if (std::find(ShapeList().begin(), ShapeList().end(), object) == ShapeList().end())
            continue;
        if (auto* shape = dynamic_cast<TMapShape*>(object); shape != nullptr && !shape->BeingDestroyed)
            shape->HandleShapeMessage(message);
    }
}

TPoint TBasicShape::MapToReferencePoint(TPoint mapPoint, TPoint origin) const
{
    // Undoes the rotation, then the scale, and cuts the fraction off. With cosine 0, sine 1,
    // reference 100 x 50 and area 200 x 50, the offset (0, 40) gives u = 40 * 100 / 200 = 20 and v
    // = 0.
    const double dx = mapPoint.x - origin.x;
    const double dy = mapPoint.y - origin.y;
    return TPoint{static_cast<int32_t>((dx * Cosine + dy * Sine) * ShapeReferenceWidth / AreaWidth),
                  static_cast<int32_t>((dy * Cosine - dx * Sine) * ShapeReferenceHeight / AreaHeight)};
}

// ---- Geometry ---------------------------------------------------------------------------------------

void TBasicShape::UpdateScaledGeometry()
{
    // A reference side of zero counts as scale 1 instead of dividing by zero. Reference 100 x 50
    // and area 200 x 50 at angle 0 give A11 = 2, A12 = 1 and A21 = A22 = 0.
    const double sx = ShapeReferenceWidth > 0.0 ? AreaWidth / ShapeReferenceWidth : 1.0;
    const double sy = ShapeReferenceHeight > 0.0 ? AreaHeight / ShapeReferenceHeight : 1.0;
    A11 = sx * Cosine;
    A21 = sx * Sine;
    A12 = sy * Cosine;
    A22 = sy * Sine;
    if (Owner == nullptr)
        UpdateScreenPosition();
}

void TBasicShape::GridChangedHook()
{}

void TBasicShape::RenderMask(TCanvas&, TPoint, double, bool)
{}

uint32_t TBasicShape::GetPixelColor(int, int) const
{
    return 0;
}

void TBasicShape::BuildRegion()
{
    T2DMapObject::BuildRegion();
    // The coefficients are refreshed with the region, so callers that change size or angle need
    // just the one call.
    UpdateScaledGeometry();
}

void TBasicShape::ComputeOutline()
{
    if (Owner != nullptr)
        return;
    // The frame runs through the shape's outermost pixels, one inside its size.
    ComputeOutlineFor(AreaWidth - 1.0, AreaHeight - 1.0);
    UpdateScreenPosition();
}

TPoint TBasicShape::GetOutlinePoint(int index) const
{
    return Owner != nullptr ? Owner->GetOutlinePoint(index) : T2DMapObject::GetOutlinePoint(index);
}

// ---- Slots ------------------------------------------------------------------------------------------

void TBasicShape::DrawOutline(bool& alsoWindow)
{
    if (Owner != nullptr)
        return;
    T2DMapObject::DrawOutline(alsoWindow);
    if (CurrentTool() != TMapTool::Pointer)
        return;
    if (TCanvas* map = MapCanvas()) {
        const TPoint p = ScreenPosition;
        map->Line(p.x - 5, p.y, p.x + 6, p.y);
        map->Line(p.x, p.y - 5, p.x, p.y + 6);
    }
}

bool TBasicShape::IsVisibleInCurrentMode() const
{
    const uint8_t tool = CurrentTool();
    // 6 and 7 are tool codes that no control selects.
    return T2DMapObject::IsVisibleInCurrentMode() || tool == TMapTool::PaintCan || tool == 6 || tool == 7;
}

template <> TChangeInterest HeardChangesOf<TBasicShape>()
{
    // Must name the codes that ObjectChanged below acts on; add a code here when adding a reaction
    // there.
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    heard.Hear({TMapGrid::UnitChanged, TMapGrid::ScaleChanged, TMapGrid::SpacingChanged, ChangeCode::Removed});
    return heard;
}

void TBasicShape::ObjectChanged(TMapObject* sender, uint8_t code)
{
    T2DMapObject::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this)
        return;
    if (FollowsMapGrid && sender->Kind == TKind::MapGrid &&
        (code == TMapGrid::UnitChanged || code == TMapGrid::ScaleChanged || code == TMapGrid::SpacingChanged))
        GridChangedHook();
    // The link is cut before the deletion is posted, so the shape no longer points at the removed
    // owner while it waits. With NotifyChanges off, nothing happens here.
    if (sender == Owner && code == ChangeCode::Removed && Project != nullptr && Project->NotifyChanges) {
        Owner = nullptr;
        OwnerId = -1;
        Project->PostMessage(WM_USER_DELETE_OBJECT, 0, 0, this);
    }
}

void TBasicShape::DrawFrame(int& left, int& top, int& right, int& bottom)
{
    if (Owner != nullptr)
        return;
    T2DMapObject::DrawFrame(left, top, right, bottom);
    if (CurrentTool() != TMapTool::Pointer)
        return;
    TCanvas* window = WindowCanvas();
    if (window == nullptr)
        return;
    // The same cross as in DrawOutline, scaled to window pixels and centred in the zoomed map
    // pixel by h. At zoom 1 the arms are a = 5 and b = 6, as on the map; at zoom 2, h = 1 and k =
    // 1 give a = 11 and b = 10.
    const double z = WindowZoom();
    const int h = static_cast<int>(z / 2.0);
    const int k = z <= 1.0 ? 0 : (std::fabs(z - 2.0) < 0.01 ? 1 : 2);
    const int x = static_cast<int>(ScreenPosition.x * z + h);
    const int y = static_cast<int>(ScreenPosition.y * z + h);
    const int a = static_cast<int>(5 * z + k);
    const int b = static_cast<int>(6 * z - k - h);
    window->Line(x, y - a, x, y + b);
    window->Line(x - a, y, x + b, y);
}

void TBasicShape::DragTo(TMessage& message)
{
    if (Owner != nullptr)
        return;
    T2DMapObject::DragTo(message);
    UpdateScreenPosition();
}
