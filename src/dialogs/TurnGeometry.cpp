/*
 * Takes a snapshot of an object's geometry and of its project's pivot, and puts it back on
 * request. Take and Restore walk the same field lists, with a copy function that sets the
 * direction. Restore compares a fresh snapshot with the one from construction, writes back what
 * differs, then has the shape, the screen position and the followers worked out again. The object
 * is held by reference and must outlive the snapshot.
 */
#include "dialogs/TurnGeometry.h"

#include "mapobjects/TMultiPointMapObject.h"
#include "mapobjects/TRotationPoint.h"
#include "mapobjects/TTwoPointMapObject.h"
#include "project/TProject.h"
#include "shapes/T2DMapObject.h"
#include "shapes/TBasicShape.h"

namespace {

// Each part's fields beside where they live: one list per part, read by a taking (kept = live) and
// written back by a restore (live = kept), so the two cannot drift apart.
template <class Kept, class Live, class Copy> void PlaceFields(Kept& kept, Live& live, Copy copy)
{
    // The reference position is not in this list, because the pivot shares it and only
    // ObjectFields copies one. In a pivot's snapshot that field keeps its default, so it never
    // makes two snapshots differ.
    copy(kept.Position, live.Position);
    copy(kept.Exact, live.ExactPosition);
    copy(kept.Previous, live.PreviousPosition);
}

// A field added to the snapshot must be named in its list as well, or it is neither taken nor
// restored.
template <class Kept, class Live, class Copy> void ObjectFields(Kept& kept, Live& live, Copy copy)
{
    PlaceFields(kept.Place, live, copy);
    copy(kept.Place.Reference, live.ReferencePosition);
    copy(kept.Turn.Angle, live.Angle);
    copy(kept.Turn.ReferenceAngle, live.ReferenceAngle);
    copy(kept.Turn.Scale, live.Scale);
    copy(kept.Turn.ReferenceScale, live.ReferenceScale);
}

template <class Kept, class Live, class Copy> void EndFields(Kept& kept, Live& line, Copy copy)
{
    copy(kept.Point, line.EndPoint);
    copy(kept.Exact, line.ExactEndPoint);
    copy(kept.Previous, line.PreviousEndPoint);
    copy(kept.Reference, line.ReferenceEndPoint);
    copy(kept.Length, line.Length);
}

// Cosine and sine are copied, not worked out from the angle, so they come back bit for bit.
template <class Kept, class Live, class Copy> void FrameFields(Kept& kept, Live& area, Copy copy)
{
    copy(kept.Width, area.AreaWidth);
    copy(kept.Height, area.AreaHeight);
    copy(kept.ReferenceWidth, area.ReferenceWidth);
    copy(kept.ReferenceHeight, area.ReferenceHeight);
    copy(kept.Cosine, area.Cosine);
    copy(kept.Sine, area.Sine);
    copy(kept.Anchor, area.Anchor);
}

template <class Kept, class Live, class Copy> void PivotFields(Kept& kept, Live& pivot, Copy copy)
{
    PlaceFields(kept.Place, pivot, copy);
    copy(kept.BaseAngle, pivot.BaseAngle);
    copy(kept.DeltaAngle, pivot.DeltaAngle);
    copy(kept.Angle, pivot.Angle);
    copy(kept.CosAngle, pivot.CosAngle);
    copy(kept.SinAngle, pivot.SinAngle);
    copy(kept.BaseScale, pivot.BaseScale);
    copy(kept.ScaleRatio, pivot.ScaleRatio);
    copy(kept.Scale, pivot.Scale);
}

// The source is const in both functions, so using one in the wrong direction does not compile.
constexpr auto Taking = [](auto& kept, const auto& live) { kept = live; };
constexpr auto WritingBack = [](const auto& kept, auto& live) { live = kept; };

} // namespace

// Take reads Object, so Object must stay declared before AtOpening in the class: members are
// initialized in declaration order.
TTurnGeometry::TTurnGeometry(TMultiPointMapObject& object) : Object(object), AtOpening(Take()) {}

// Null when the object has no project or the project has no pivot. It is looked up at each use,
// not kept, so a pivot made or replaced meanwhile is the one found.
TRotationPoint* TTurnGeometry::Pivot() const
{
    const TProject* project = Object.GetProject();
    return project != nullptr ? project->RotationPoint : nullptr;
}

// End and Frame stay empty for objects of other kinds, and an empty optional compares equal to
// another empty one, so one comparison serves all kinds.
TTurnGeometry::TTaken TTurnGeometry::Take() const
{
    TTaken taken;
    ObjectFields(taken, Object, Taking);
    if (const auto* line = dynamic_cast<const TTwoPointMapObject*>(&Object))
        EndFields(taken.End.emplace(), *line, Taking);
    if (const auto* area = dynamic_cast<const T2DMapObject*>(&Object))
        FrameFields(taken.Frame.emplace(), *area, Taking);
    if (const TRotationPoint* pivot = Pivot())
        PivotFields(taken.Pivot.emplace(), *pivot, Taking);
    return taken;
}

void TTurnGeometry::Restore()
{
    // Numbers such as the angle are compared exactly: a turn there and back that leaves 1e-13
    // where 0 stood counts as a change and is undone.
    const TTaken now = Take();
    if (now == AtOpening)
        return;
    const TTaken& was = AtOpening;
    // A pivot that did not exist at the taking has nothing to go back to and is left as it is.
    if (now.Pivot != was.Pivot && was.Pivot) {
        // Placed back without a reset: a reset would have the selected objects take their geometry
        // afresh, as a pivot placed by the user does.
        if (TRotationPoint* pivot = Pivot()) {
            PivotFields(*was.Pivot, *pivot, WritingBack);
            pivot->UpdateScreenPosition();
        }
    }
    // If only the pivot differed, the object is done: no shape is rebuilt and no move is
    // announced.
    if (now.Place == was.Place && now.Turn == was.Turn && now.End == was.End && now.Frame == was.Frame)
        return;
    ObjectFields(was, Object, WritingBack);
    if (auto* line = dynamic_cast<TTwoPointMapObject*>(&Object); line != nullptr && was.End)
        EndFields(*was.End, *line, WritingBack);
    // The frame goes back before anything is derived from it; the outline and region follow from
    // the restored fields.
    if (auto* area = dynamic_cast<T2DMapObject*>(&Object); area != nullptr && was.Frame) {
        FrameFields(*was.Frame, *area, WritingBack);
        if (auto* shape = dynamic_cast<TBasicShape*>(area))
            shape->UpdateScaledGeometry();
        area->ComputeOutline();
        area->BuildRegion();
    }
    // Announced last, so that followers work from geometry that is already complete.
    Object.UpdateScreenPosition();
    // What follows the object (a platform and its locations) is worked out again from it.
    Object.MarkChanged(ChangeCode::Moved, true);
}
