/*
 * Keeps a chain of nodes in parallel lists with one entry per node: whole-pixel positions for
 * drawing and hit tests, exact positions as the geometry, and previous, reference and drag-offset
 * values for mouse work. A mouse press records offsets and picks a node, and dragging then
 * rewrites the exact positions and rounds them. Rotation and rescaling through the pivot start
 * from the reference positions stored by SaveGeometry, so they need that call first. Any edit that
 * changes the number of nodes must change all the lists and NodeCount together, because the loops
 * index every list up to NodeCount. Segment lengths are derived from the exact positions and are
 * rebuilt, never edited in place.
 */
#include "mapobjects/TMapTool.h"
#include "mapobjects/TNPointMapObject.h"

#include "mapobjects/TProjectStream.h"
#include "mapobjects/WideFieldNumbers.h"
#include "mapobjects/TRotationPoint.h"
#include "platform/TPopupMenu.h"
#include "project/TProject.h"

#include <algorithm>
#include <cmath>

namespace {

// The chain's field numbers run past the 199 of one class level (two per node).
int SelectNodeField(TProjectStream& stream, int fieldNumber)
{
    return SelectWideField(stream, ClassIDs::TNPointMapObject, fieldNumber);
}

// The number of fields of the record being read whose keys lie in first..last under the class ID.
int CountFieldsInRange(const TProjectStream& stream, int first, int last)
{
    // A key is the class ID times the multiplier plus the field number, so subtracting this base
    // gives the field number back, also for numbers beyond one class level.
    const int base = ClassIDs::TNPointMapObject * TProjectStream::FieldKeyMultiplier;
    int count = 0;
    for (const TDataField& field : stream.Fields()) {
        const int number = static_cast<int>(field.Key) - base;
        // Fields already consumed are left out, so only values that can still be read count
        // towards the total.
        if (!field.Consumed && number >= first && number <= last)
            ++count;
    }
    return count;
}

TDoublePoint Midpoint(TDoublePoint a, TDoublePoint b)
{
    return TDoublePoint{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
}

} // namespace

// ---- Construction and persistence -------------------------------------------------------------------

TNPointMapObject::TNPointMapObject(TProject* project, const std::vector<TPoint>& points)
    : TMultiPointMapObject(project, points.empty() ? TPoint{} : points.front())
{
    // The list is never left empty, because SyncNodeLists takes front() and back() of it without a
    // check.
    Nodes = points.empty() ? std::vector<TPoint>{TPoint{}} : points;
    NodeCount = static_cast<int32_t>(Nodes.size());
    ExactNodes.clear();
    for (const TPoint& p : Nodes)
        ExactNodes.push_back(ToDoublePoint(p));
    // During construction a virtual call cannot reach an override in a derived class; the
    // qualified name makes that plain. A derived class with its own lists must complete them in
    // its own constructor.
    TNPointMapObject::SyncNodeLists();
}

// The copy takes over the whole geometry, including offsets and reference positions, but starts
// with no grabbed node, since a grab belongs to a mouse press on the source.
TNPointMapObject::TNPointMapObject(const TNPointMapObject& source)
    : TMultiPointMapObject(source), GrabbedNode(-1), HandleSize(source.HandleSize), NodeCount(source.NodeCount),
      Nodes(source.Nodes), ExactNodes(source.ExactNodes), PreviousNodes(source.PreviousNodes),
      ReferenceNodes(source.ReferenceNodes), NodeDragOffsets(source.NodeDragOffsets),
      SegmentLengths(source.SegmentLengths)
{
    UpdateScreenPosition();
}

TNPointMapObject::TNPointMapObject(TProject* project, TProjectStream& stream) : TMultiPointMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TNPointMapObject);
    int32_t count = 0;
    // Starting from 0 makes a count that was never set fail the test for at least one node. As an
    // example, a count of 1000000 in a record with six node fields finds at most six matches and
    // is refused.
    stream.ReadInt32(0, count);
    // The count comes from the file: it must name at least one node and no more nodes than the record
    // holds, before anything is allocated for it.
    const bool countValid = stream.Ok && count >= 1 && count <= CountFieldsInRange(stream, 1, count);
    if (!countValid) {
        stream.Ok = false;
        if (project != nullptr)
            project->LoadOK = false;
        // A refused record still gives a usable chain: one node at the position read by the base
        // class, so the code below and later calls to front() stay valid.
        Nodes = {Position};
        ExactNodes = {ExactPosition};
        NodeCount = 1;
    } else {
        NodeCount = count;
        Nodes.assign(static_cast<std::size_t>(count), TPoint{});
        ExactNodes.assign(static_cast<std::size_t>(count), TDoublePoint{});
        // Field 0 holds the count, so node i is in field i + 1.
        for (int i = 0; i < count; ++i)
            stream.ReadPoint(SelectNodeField(stream, i + 1), Nodes[i]);
        for (int i = 0; i < count; ++i) {
            // The count check covers only the whole-pixel fields. Each exact node is therefore
            // preset from its rounded one before its own field is read. With 3 nodes the rounded
            // ones use fields 1 to 3 and the exact ones 4 to 6.
            ExactNodes[i] = ToDoublePoint(Nodes[i]);
            stream.ReadDoublePoint(SelectNodeField(stream, (count + i) % 65536 + 1), ExactNodes[i]);
        }
    }
    // Returns the stream to this class's own ID after the node fields, so that what follows does
    // not depend on the last field selected.
    stream.SetClassID(ClassIDs::TNPointMapObject);
    TNPointMapObject::SyncNodeLists();
}

TNPointMapObject::~TNPointMapObject() = default;

void TNPointMapObject::Write(TProjectStream& stream) const
{
    TMultiPointMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TNPointMapObject);
    // The numbering must match the loading constructor: the count in field 0, then all rounded
    // nodes, then all exact ones. Where the exact fields begin depends on the count, so the count
    // has to be the same number that drives both loops.
    stream.WriteInt32(0, NodeCount);
    for (int i = 0; i < NodeCount; ++i)
        stream.WritePoint(SelectNodeField(stream, i + 1), Nodes[i]);
    for (int i = 0; i < NodeCount; ++i)
        stream.WriteDoublePoint(SelectNodeField(stream, (NodeCount + i) % 65536 + 1), ExactNodes[i]);
    stream.SetClassID(ClassIDs::TNPointMapObject);
}

// ---- Node lists -------------------------------------------------------------------------------------

void TNPointMapObject::SyncNodeLists()
{
    // Each node starts with its own position as previous and reference position.
    PreviousNodes = ExactNodes;
    // Needs Nodes, ExactNodes and NodeCount to be set already, with at least one node; everything
    // else per node is derived from them here.
    ReferenceNodes = ExactNodes;
    NodeDragOffsets.assign(ExactNodes.size(), TDoublePoint{});
    ComputeSegmentLengths();
    HandleSize = 8;
    Angle = BearingOf(ToDoublePoint(Nodes.front()), ToDoublePoint(Nodes.back()));
    GrabbedNode = -1;
    UpdateScreenPosition();
}

void TNPointMapObject::DeleteNode(int index)
{
    if (NodeCount <= MinimumNodeCount || !IsNode(index))
        return;
    // The same index goes from every parallel list. Segment lengths are recomputed instead,
    // because removing an inner node joins two segments into one new length.
    Nodes.erase(Nodes.begin() + index);
    ExactNodes.erase(ExactNodes.begin() + index);
    PreviousNodes.erase(PreviousNodes.begin() + index);
    ReferenceNodes.erase(ReferenceNodes.begin() + index);
    NodeDragOffsets.erase(NodeDragOffsets.begin() + index);
    NodeCount = static_cast<int32_t>(Nodes.size());
    ComputeSegmentLengths(); // one length per node, always
    UpdateScreenPosition();
    MarkChanged(ChangeCode::NodesEdited, true);
}

void TNPointMapObject::InsertNode(int index)
{
    // The index is the place the new node will take, between the old nodes index - 1 and index.
    // Places 0 and NodeCount have a neighbour on one side only, so the chain cannot be extended at
    // its ends this way.
    if (NodeCount >= MaximumNodeCount || index < 1 || index >= NodeCount)
        return;
    const TPoint a = Nodes[index - 1];
    const TPoint b = Nodes[index];
    // The whole-pixel middle is cut toward zero, while the exact list keeps the fraction: between
    // (10, 10) and (21, 13) the node is drawn at (15, 11) and its exact position is (15.5, 11.5).
    const TPoint middle{static_cast<int>(std::trunc(0.5 * (a.x + b.x))),
                        static_cast<int>(std::trunc(0.5 * (a.y + b.y)))};
    Nodes.insert(Nodes.begin() + index, middle);
    const auto insertMidpoint = [index](std::vector<TDoublePoint>& list) {
        // The midpoint is computed before the list shifts, so both indices still mean the old
        // neighbours.
        list.insert(list.begin() + index, Midpoint(list[index - 1], list[index]));
    };
    insertMidpoint(ExactNodes);
    insertMidpoint(PreviousNodes);
    insertMidpoint(ReferenceNodes);
    // An offset is pointer minus node, so the mean of two neighbouring offsets is the offset of
    // their midpoint for the same pointer position.
    insertMidpoint(NodeDragOffsets);
    NodeCount = static_cast<int32_t>(Nodes.size());
    ComputeSegmentLengths(); // one length per node, always
    MarkChanged(ChangeCode::NodesEdited, true);
}

void TNPointMapObject::MoveNode(int index, double x, double y)
{
    if (!IsNode(index))
        return;
    // A move below 1e-8 on both axes counts as none, so setting a node to where it already is does
    // not mark the object as changed.
    if (std::fabs(x - ExactNodes[index].x) < 1e-8 && std::fabs(y - ExactNodes[index].y) < 1e-8)
        return;
    ExactNodes[index] = TDoublePoint{x, y};
    RoundNode(index);
    PreviousNodes[index] = ExactNodes[index];
    ComputeSegmentLengths(); // one length per node, always
    UpdateScreenPosition();
    MarkChanged(ChangeCode::NodesEdited, true);
}

void TNPointMapObject::SetNodes(const std::vector<TDoublePoint>& points)
{
    if (points.empty())
        return; // a chain has at least one node
    // The nodes where they are: nothing moves.
    if (points == ExactNodes)
        return;
    // The new chain may have a different number of nodes, so every list is replaced, and NodeCount
    // is set before the segment lengths, which are computed up to it.
    ExactNodes = points;
    PreviousNodes = points;
    ReferenceNodes = points;
    NodeDragOffsets.assign(points.size(), TDoublePoint{});
    Nodes.clear();
    for (const TDoublePoint& p : points)
        Nodes.push_back(RoundDoublePoint(p));
    NodeCount = static_cast<int32_t>(Nodes.size());
    ComputeSegmentLengths();
    UpdateScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

double TNPointMapObject::ComputeAngle() const
{
    // Only the two end nodes matter; inner nodes can bend the chain without changing its angle.
    return BearingOf(ExactNodes.front(), ExactNodes.back());
}

void TNPointMapObject::ComputeSegmentLengths()
{
    // Entry 0 is a fixed 0 and entry i is the distance from node i - 1 to node i, which keeps the
    // list as long as the chain. Nodes (0, 0), (3, 4), (3, 10) give 0, 5, 6. NodeCount must be up
    // to date before this runs.
    SegmentLengths.assign(1, 0.0);
    for (int i = 0; i + 1 < NodeCount; ++i) {
        const TDoublePoint a = ExactNodes[i];
        const TDoublePoint b = ExactNodes[i + 1];
        SegmentLengths.push_back(DoublePointDistance(a.x, a.y, b.x, b.y));
    }
}

TDoublePoint TNPointMapObject::GetExactNode(int index) const
{
    return IsNode(index) ? ExactNodes[index] : TDoublePoint{};
}

void TNPointMapObject::PickNode(int x, int y)
{
    const uint8_t tool = CurrentTool();
    if (Moved || SelectionCount() != 1 || (tool != TMapTool::Pointer && tool != RescaleTool))
        return;
    // NodeCount stands for a press that hit no node, which later moves the whole chain; -1 means
    // that no pick was made and nothing moves.
    GrabbedNode = NodeCount;
    for (int i = 0; i < NodeCount; ++i) {
        const TPoint c = Nodes[i];
        // The square includes its left and top edges but not its right and bottom ones: with a
        // handle size of 8, a node at x = 100 is hit from 92 to 107. Where squares overlap, the
        // node earliest in the chain wins.
        if (c.x - HandleSize <= x && x < c.x + HandleSize && c.y - HandleSize <= y && y < c.y + HandleSize) {
            GrabbedNode = i;
            break;
        }
    }
}

void TNPointMapObject::MoveGrabbedNode(TPoint pointer)
{
    const auto follow = [&](int i) {
        // Subtracting the offset from the press keeps the node at the same distance from the
        // pointer instead of jumping to it. A node at 100.4 pressed at 103 has offset 2.6, so with
        // the pointer at 110 it lies at 107.4.
        ExactNodes[i] = TDoublePoint{pointer.x - NodeDragOffsets[i].x, pointer.y - NodeDragOffsets[i].y};
        RoundNode(i);
    };
    if (GrabbedNode >= NodeCount) {
        for (int i = 0; i < NodeCount; ++i)
            follow(i);
    } else if (GrabbedNode >= 0) {
        follow(GrabbedNode);
    }
    ComputeSegmentLengths();
    // Dragging a node changes the shape, so an earlier scale no longer describes it; the present
    // shape counts as scale 1.
    Scale = ReferenceScale = 1.0;
    Angle = ComputeAngle();
}

// ---- Mouse ------------------------------------------------------------------------------------------

void TNPointMapObject::CanvasMouseDown(TMessage& message)
{
    const TPoint pointer = MessagePoint(message);
    for (int i = 0; i < NodeCount; ++i) {
        // Offsets are stored for all nodes, not just one, because the drag may move either the
        // grabbed node or the whole chain.
        NodeDragOffsets[i] = TDoublePoint{pointer.x - ExactNodes[i].x, pointer.y - ExactNodes[i].y};
        PreviousNodes[i] = ExactNodes[i];
    }
}

void TNPointMapObject::OnButtonDown(TMessage& message)
{
    TMultiPointMapObject::OnButtonDown(message);
    const uint8_t tool = CurrentTool();
    if (SelectionCount() != 1 || (tool != TMapTool::Pointer && tool != RescaleTool))
        return;
    const TPoint pointer = MessagePoint(message);
    PickNode(pointer.x, pointer.y);
    // In the rescale tool the pivot jumps to the grabbed node, the same node that
    // RescaleAboutPivot holds still. A press that hit no node leaves the pivot where it was.
    if (tool == RescaleTool && IsNode(GrabbedNode)) {
        if (TRotationPoint* pivot = Pivot())
            pivot->Reset(ExactNodes[GrabbedNode].x, ExactNodes[GrabbedNode].y);
    }
}

void TNPointMapObject::TrackMouse(TMessage& message)
{
    const TPoint pointer = MessagePoint(message);
    const bool ctrl = MouseCtrl(message);
    for (int i = 0; i < NodeCount; ++i)
        FollowPointer(pointer, ctrl, NodeDragOffsets[i], ExactNodes[i], Nodes[i], PreviousNodes[i], ReferenceNodes[i]);
}

void TNPointMapObject::DragTo(TMessage& message)
{
    // The condition is also true when the press hit no node, since GrabbedNode is then NodeCount;
    // it is false only when no pick took place.
    DragPoints(message, GrabbedNode >= 0, [this](TMessage& m) { MoveGrabbedNode(MessagePoint(m)); });
    UpdateScreenPosition();
}

// ---- Rotation and rescaling -------------------------------------------------------------------------

void TNPointMapObject::SaveGeometry()
{
    TMultiPointMapObject::SaveGeometry();
    // These positions are the starting point for ApplyRotation and RescaleAboutPivot until the
    // next save.
    ReferenceNodes = ExactNodes;
}

void TNPointMapObject::ApplyRotation()
{
    TRotationPoint* pivot = Pivot();
    if (pivot == nullptr)
        return;
    for (int i = 0; i < NodeCount; ++i) {
        // Each step turns the saved positions by the pivot's whole angle, not the current ones by
        // a small one, so rounding errors do not build up. Turning keeps distances, so the segment
        // lengths stay valid.
        ExactNodes[i] = pivot->RotatePoint(ReferenceNodes[i].x, ReferenceNodes[i].y);
        RoundNode(i);
    }
    SetAngle(ReferenceAngle + pivot->Angle);
    if (SelectionCount() == 1)
        ShowAngle();
}

void TNPointMapObject::StraightenFrom(int anchor, const std::vector<TDoublePoint>& base, double angle, double factor)
{
    // Distances along the chain from its first node, and the unit vector from the last node to the first.
    std::vector<double> along(base.size(), 0.0);
    // base needs at least NodeCount points, since this list is later read for every node.
    for (std::size_t i = 1; i < base.size(); ++i)
        along[i] = along[i - 1] + DoublePointDistance(base[i - 1].x, base[i - 1].y, base[i].x, base[i].y);
    // Bearing 0 gives the unit vector (0, -1) and a bearing of half Pi gives (1, 0), hence the
    // quarter turn.
    const double direction = angle - 0.5 * Pi;
    const TDoublePoint unit{std::cos(direction), std::sin(direction)};
    const TDoublePoint origin = base[anchor];
    for (int i = 0; i < NodeCount; ++i) {
        // Nodes before the anchor get a positive offset, toward the first node's end, and nodes
        // after it a negative one. With distances 0, 5, 11, anchor 1 and factor 2 the offsets are
        // 10, 0 and -12, so the anchor keeps its place.
        const double offset = (along[anchor] - along[i]) * factor;
        ExactNodes[i] = TDoublePoint{origin.x + unit.x * offset, origin.y + unit.y * offset};
        RoundNode(i);
    }
    ComputeSegmentLengths();
    Angle = ComputeAngle();
}

void TNPointMapObject::RescaleAboutPivot()
{
    TRotationPoint* pivot = Pivot();
    if (pivot == nullptr)
        return;
    // Scale is the total shown to the user, while the geometry takes only the pivot's part,
    // because the saved positions already contain the reference scale. With a reference scale of 2
    // and a pivot scale of 1.5, Scale is 3 but lengths grow by 1.5.
    Scale = pivot->Scale * ReferenceScale;
    if (SelectionCount() == 1) {
        ShowScale();
        if (IsNode(GrabbedNode)) {
            // One chain, a node grabbed: it stays, and the chain is laid out along its direction with the
            // saved segment lengths times the pivot's scale (from the saved geometry, never step on step).
            StraightenFrom(GrabbedNode, ReferenceNodes, BearingOf(ReferenceNodes.front(), ReferenceNodes.back()),
                           pivot->Scale);
            return;
        }
        // No node grabbed: the chain is scaled about the pivot as in a group.
    }
    for (int i = 0; i < NodeCount; ++i) {
        ExactNodes[i] = pivot->RescalePoint(ReferenceNodes[i].x, ReferenceNodes[i].y);
        RoundNode(i);
    }
}

void TNPointMapObject::SetScaleValue(double& scale)
{
    const std::vector<TDoublePoint> base = ExactNodes;
    // The first node stays and the rest are laid out in a straight line along the present angle,
    // so any bends in the chain are lost. The factor applies to the lengths the chain has at this
    // moment.
    StraightenFrom(0, base, Angle, scale);
    Scale = ReferenceScale = scale;
    UpdateScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

void TNPointMapObject::RotateTo(double& angle)
{
    // The pivot is given the difference to the present angle: going from 0.5 to 0.8 turns every
    // node by 0.3.
    const double turn = angle - Angle;
    if (TRotationPoint* pivot = Pivot()) {
        for (int i = 0; i < NodeCount; ++i) {
            ExactNodes[i] = pivot->RotatePointBy(turn, ExactNodes[i].x, ExactNodes[i].y);
            RoundNode(i);
            // The reference follows at once, so that a later turn with the pivot starts from this
            // position and not from the one before it.
            ReferenceNodes[i] = ExactNodes[i];
        }
    }
    // The angle is measured from the nodes instead of copied from the argument; without a pivot
    // nothing has turned and the old direction remains.
    Angle = ComputeAngle();
    ReferenceAngle = Angle;
    ShowAngle();
}

// ---- Hit tests and points ---------------------------------------------------------------------------

bool TNPointMapObject::HitTest(int x, int y) const
{
    if (!Visible)
        return false;
    const TPoint p{x, y};
    // The line between nodes is tested first, so a click on a segment far from any node also hits.
    if (PointNearChain(p, DrawnLine(), LinePickReach))
        return true;
    // An enabled object that is not selected is hit within the handle squares; a selected or
    // disabled one within half its own width and height around each node.
    if (!Selected && Enabled)
        return std::any_of(Nodes.begin(), Nodes.end(), [&](TPoint c) { return PointInSquareAround(p, c, HandleSize); });
    const int w = RoundHalfAway(Width / 2.0);
    const int h = RoundHalfAway(Height / 2.0);
    return std::any_of(Nodes.begin(), Nodes.end(), [&](TPoint c) { return PointInBoxAround(p, c, w, h); });
}

bool TNPointMapObject::IntersectsRect(const TRect& rect) const
{
    return std::any_of(Nodes.begin(), Nodes.end(), [&](TPoint c) {
        const int left = c.x - HotSpot.x;
        const int top = c.y - HotSpot.y;
        // The comparison is strict, so boxes that merely touch do not intersect: a box from 10 to
        // 30 and a rectangle starting at 30 give 30 < 30. Only the boxes at the nodes count, not
        // the segments between them.
        return std::max(left, rect.left) < std::min(left + Width, rect.right) &&
            std::max(top, rect.top) < std::min(top + Height, rect.bottom);
    });
}

std::vector<TPoint> TNPointMapObject::GetScreenRects() const
{
    // These are the node positions themselves, not corners shifted by the hot spot as in
    // IntersectsRect.
    return Nodes;
}

void TNPointMapObject::UpdateScreenPosition()
{
    ScreenPosition = Nodes.empty() ? Position : Nodes.front();
}

// ---- Popup menu -------------------------------------------------------------------------------------

void TNPointMapObject::BuildPopupMenu()
{
    TMultiPointMapObject::BuildPopupMenu();
    // Both special values, -1 for no pick and NodeCount for a press beside the nodes, fail this
    // test, so the node items appear only for a real node.
    if (!IsNode(GrabbedNode))
        return;
    AddPopupMenuItem(SeparatorItem, true);
    // The conditions mirror the limits in DeleteNode and InsertNode: with the first of two nodes
    // grabbed, only inserting after it is offered.
    if (NodeCount > MinimumNodeCount)
        AddPopupMenuItem(DeleteNodeItem, true);
    if (GrabbedNode > 0)
        AddPopupMenuItem(InsertNodeBeforeItem, true);
    if (GrabbedNode < NodeCount - 1)
        AddPopupMenuItem(InsertNodeAfterItem, true);
}

void TNPointMapObject::OnPopupCommand(const TPopupMenuItem& item)
{
    TMultiPointMapObject::OnPopupCommand(item);
    // Items are recognised by their caption, so the menu and this method must use the same
    // constants.
    if (item.Caption == DeleteNodeItem)
        DeleteNode(GrabbedNode);
    else if (item.Caption == InsertNodeBeforeItem)
        InsertNode(GrabbedNode);
    else if (item.Caption == InsertNodeAfterItem)
        InsertNode(GrabbedNode + 1);
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TNPointMapObject::DrawOutline(bool& alsoWindow)
{
    // The object's rectangle at every node, one pixel larger; the ticks; the grab squares.
    for (const TPoint& c : Nodes) {
        // A node marks the hot spot, not the corner, so the hot spot is subtracted to find the top
        // left of the rectangle.
        const TPoint corner{c.x - HotSpot.x, c.y - HotSpot.y};
        InvertFrame(corner.x - 1, corner.y - 1, corner.x + Width + 1, corner.y + Height + 1, alsoWindow);
    }
    for (const TPoint& c : Nodes)
        DrawCrossMarks(c, alsoWindow);
    for (const TPoint& c : Nodes)
        InvertFrame(c.x - HandleSize, c.y - HandleSize, c.x + HandleSize + 1, c.y + HandleSize + 1, alsoWindow);
    // The chain, and in the pointer tool a small cross at the centroid of the nodes.
    TPoint sum{};
    for (const TPoint& c : Nodes)
        sum = AddPoints(sum, c);
    // The division relies on the chain having at least one node, which the constructors, SetNodes
    // and DeleteNode all maintain.
    InvertPointChain(Nodes, DividePoint(sum, NodeCount), alsoWindow);
}
