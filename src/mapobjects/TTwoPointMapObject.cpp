/*
 * Carries an object drawn as a line between two points: the base class looks after the start, and
 * this code adds the end and keeps length and angle in step with both. Each end has an exact
 * position, from which the rounded one is taken, and a saved reference copy. A button press picks
 * an end, DragTo can then move that end alone, and TrackMouse moves both. Group rotation and
 * rescaling start from what SaveGeometry stored and apply the pivot's cumulative angle or scale to
 * it, so the geometry has to be saved before they run.
 */
#include "mapobjects/TMapTool.h"
#include "mapobjects/TTwoPointMapObject.h"

#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "project/TProject.h"

#include <cmath>

TTwoPointMapObject::TTwoPointMapObject(TProject* project, TPoint start, TPoint end)
    : TMultiPointMapObject(project, start)
{
    EndPoint = end;
    ExactEndPoint = PreviousEndPoint = ReferenceEndPoint = ToDoublePoint(end);
    EndDragOffset = TDoublePoint{};
    HandleSize = 7;
    Angle = ComputeAngle();
    UpdateLength();
    PickedBefore = -1;
}

// The fields are listed by hand, so a new field that copies should share must be added here.
// PickedBefore starts afresh at -1, as in the other constructors.
TTwoPointMapObject::TTwoPointMapObject(const TTwoPointMapObject& source)
    : TMultiPointMapObject(source), HandleSize(source.HandleSize), Length(source.Length), PickedBefore(-1),
      EndPoint(source.EndPoint), ExactEndPoint(source.ExactEndPoint), PreviousEndPoint(source.PreviousEndPoint),
      ReferenceEndPoint(source.ReferenceEndPoint), EndDragOffset(source.EndDragOffset)
{}

TTwoPointMapObject::TTwoPointMapObject(TProject* project, TLegacyStream& legacy) : TMultiPointMapObject(project, legacy)
{
    // These reads carry no field numbers, so their order is the file format itself.
    legacy.ReadInt32(HandleSize);
    legacy.ReadDouble(Length);
    legacy.ReadPoint(EndPoint);
    legacy.ReadDoublePoint(ExactEndPoint);
    legacy.ReadDoublePoint(PreviousEndPoint);
    legacy.ReadDoublePoint(ReferenceEndPoint);
    legacy.ReadDoublePoint(EndDragOffset);
    PickedBefore = -1;
}

TTwoPointMapObject::TTwoPointMapObject(TProject* project, TProjectStream& stream)
    : TMultiPointMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TTwoPointMapObject);
    stream.ReadInt32(0, HandleSize);
    stream.ReadDouble(1, Length);
    stream.ReadPoint(2, EndPoint);
    stream.ReadDoublePoint(3, ExactEndPoint);
    stream.ReadDoublePoint(4, PreviousEndPoint);
    stream.ReadDoublePoint(5, ReferenceEndPoint);
    stream.ReadDoublePoint(6, EndDragOffset);
    PickedBefore = -1;
}

TTwoPointMapObject::~TTwoPointMapObject() = default;

void TTwoPointMapObject::Write(TProjectStream& stream) const
{
    TMultiPointMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TTwoPointMapObject);
    stream.WriteInt32(0, HandleSize);
    stream.WriteDouble(1, Length);
    stream.WritePoint(2, EndPoint);
    stream.WriteDoublePoint(3, ExactEndPoint);
    stream.WriteDoublePoint(4, PreviousEndPoint);
    stream.WriteDoublePoint(5, ReferenceEndPoint);
    stream.WriteDoublePoint(6, EndDragOffset);
}

void TTwoPointMapObject::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TMultiPointMapObject::FinishLegacyRead(legacy, version);
    if (version < 11)
        Shown = Selectable = true; // older files did not keep the flag
}

void TTwoPointMapObject::UpdateLength()
{
    Length = DoublePointDistance(ExactPosition.x, ExactPosition.y, ExactEndPoint.x, ExactEndPoint.y);
}

// ---- Geometry ---------------------------------------------------------------------------------------

void TTwoPointMapObject::SetPosition(double x, double y)
{
    // A call with the position already held, to within 1e-8, marks no change and leaves the scale
    // as it is.
    if (std::fabs(x - ExactPosition.x) < 1e-8 && std::fabs(y - ExactPosition.y) < 1e-8)
        return;
    ExactPosition = TDoublePoint{x, y};
    Position = RoundDoublePoint(ExactPosition);
    ScreenPosition = Position;
    Angle = ComputeAngle();
    Scale = ReferenceScale = 1.0;
    UpdateLength();
    MarkChanged(ChangeCode::Moved, true);
}

void TTwoPointMapObject::SetEndPoint(double x, double y)
{
    if (std::fabs(x - ExactEndPoint.x) < 1e-8 && std::fabs(y - ExactEndPoint.y) < 1e-8)
        return;
    ExactEndPoint = TDoublePoint{x, y};
    EndPoint = RoundDoublePoint(ExactEndPoint);
    Angle = ComputeAngle();
    Scale = ReferenceScale = 1.0;
    UpdateLength();
    MarkChanged(ChangeCode::Moved, true);
}

// ---- Picking and hit tests --------------------------------------------------------------------------

int TTwoPointMapObject::PickPointAt(int& x, int& y)
{
    const uint8_t tool = CurrentTool();
    // When these conditions are not met, the earlier pick stays as it was. The return value is 0
    // in every case; the result is left in SelectedPoint.
    if (Moved || SelectionCount() != 1 || (tool != TMapTool::Pointer && tool != RescaleTool))
        return 0;
    // The square is half open: with HandleSize 7 and an end at x 100 it takes 93 to 106. The start
    // is tested first, so it wins where both squares overlap.
    const auto inHandle = [&](TPoint c) {
        return c.x - HandleSize <= x && x < c.x + HandleSize && c.y - HandleSize <= y && y < c.y + HandleSize;
    };
    if (inHandle(Position))
        SelectedPoint = StartPointSelected;
    else if (inHandle(EndPoint))
        SelectedPoint = EndPointSelected;
    else
        SelectedPoint = NoPointSelected;
    return 0;
}

std::vector<TPoint> TTwoPointMapObject::GetScreenRects() const
{
    Ends = {Position, EndPoint};
    return {Ends.begin(), Ends.end()};
}

bool TTwoPointMapObject::IntersectsRect(const TRect& rect) const
{
    if (TMultiPointMapObject::IntersectsRect(rect))
        return true;
    // The overlap must have some area: with HotSpot.x 10 and Width 20, an end at x 100 covers 90
    // to 110, and a rect whose right side is 90 gives left 90 and right 90, which is no hit.
    const int left = std::max(EndPoint.x - HotSpot.x, rect.left);
    const int top = std::max(EndPoint.y - HotSpot.y, rect.top);
    const int right = std::min(EndPoint.x - HotSpot.x + Width, rect.right);
    const int bottom = std::min(EndPoint.y - HotSpot.y + Height, rect.bottom);
    return left < right && top < bottom;
}

bool TTwoPointMapObject::HitTest(int x, int y) const
{
    if (!Visible)
        return false;
    const TPoint p{x, y};
    if (PointNearChain(p, DrawnLine(), LinePickReach))
        return true;
    // An enabled object that is not selected answers only to its line and the two grab squares;
    // otherwise the base test and the box around the end count too.
    if (!Selected && Enabled)
        return PointInSquareAround(p, Position, HandleSize) || PointInSquareAround(p, EndPoint, HandleSize);
    const int w = RoundHalfAway(Width / 2.0);
    const int h = RoundHalfAway(Height / 2.0);
    return TMultiPointMapObject::HitTest(x, y) || PointInBoxAround(p, EndPoint, w, h);
}

// ---- Mouse ------------------------------------------------------------------------------------------

void TTwoPointMapObject::CanvasMouseDown(TMessage& message)
{
    TMultiPointMapObject::CanvasMouseDown(message);
    const TPoint pointer = MessagePoint(message);
    // The distance from end to pointer is kept so that the end does not jump when dragged: pressed
    // at 103 with the end at 100, a pointer at 113 puts the end at 110.
    EndDragOffset = TDoublePoint{pointer.x - ExactEndPoint.x, pointer.y - ExactEndPoint.y};
    PreviousEndPoint = ExactEndPoint;
}

void TTwoPointMapObject::OnButtonDown(TMessage& message)
{
    TMultiPointMapObject::OnButtonDown(message);
    const uint8_t tool = CurrentTool();
    if (SelectionCount() != 1 || (tool != TMapTool::Pointer && tool != RescaleTool))
        return;
    // This must precede PickPointAt, which can overwrite SelectedPoint. SetScaleValue later uses
    // the remembered value to choose the end to move.
    PickedBefore = SelectedPoint;
    TPoint pointer = MessagePoint(message);
    PickPointAt(pointer.x, pointer.y);
    if (tool == RescaleTool) {
        // The opposite end stays where it is.
        if (TRotationPoint* pivot = Pivot()) {
            // With no end picked the start is the fixed point, which matches RescaleAboutPivot,
            // where the end then moves. The pick above therefore has to be settled first.
            const TDoublePoint fixed = SelectedPoint == StartPointSelected ? ExactEndPoint : ExactPosition;
            pivot->Reset(fixed.x, fixed.y);
        }
    }
}

void TTwoPointMapObject::DragTo(TMessage& message)
{
    DragPoints(message, SelectedPoint != NoPointSelected, [this](TMessage& m) {
        if (SelectedPoint == EndPointSelected) {
            const TPoint pointer = MessagePoint(m);
            ExactEndPoint = TDoublePoint{pointer.x - EndDragOffset.x, pointer.y - EndDragOffset.y};
            EndPoint = RoundDoublePoint(ExactEndPoint);
        } else {
            // The base version is named because the override in this class would move the end as
            // well.
            TMultiPointMapObject::TrackMouse(m); // the start alone
        }
        Scale = ReferenceScale = 1.0;
        UpdateLength();
        Angle = ComputeAngle();
    });
    ScreenPosition = Position;
}

void TTwoPointMapObject::TrackMouse(TMessage& message)
{
    TMultiPointMapObject::TrackMouse(message);
    FollowPointer(MessagePoint(message), MouseCtrl(message), EndDragOffset, ExactEndPoint, EndPoint, PreviousEndPoint,
                  ReferenceEndPoint);
}

// ---- Rotation and rescaling -------------------------------------------------------------------------

void TTwoPointMapObject::SaveGeometry()
{
    TMultiPointMapObject::SaveGeometry();
    ReferenceEndPoint = ExactEndPoint;
}

void TTwoPointMapObject::ApplyRotation()
{
    TMultiPointMapObject::ApplyRotation();
    if (TRotationPoint* pivot = Pivot()) {
        // The pivot's angle is cumulative, so it is applied to the saved point: a drag that
        // reports 0.1 and then 0.2 ends at 0.2 and not at 0.3. Turning both ends keeps their
        // distance, so Length needs no update.
        ExactEndPoint = pivot->RotatePoint(ReferenceEndPoint.x, ReferenceEndPoint.y);
        EndPoint = RoundDoublePoint(ExactEndPoint);
    }
}

void TTwoPointMapObject::PlaceMovingEnd(bool moveStart, double distance, bool throughSetters)
{
    // The unit vector along the line from the end towards the start.
    const double direction = Angle - 0.5 * Pi;
    // At an Angle of Pi/2 this is (1, 0): with the end at (100, 50) and a distance of 40, the
    // start goes to (140, 50). Moving the end instead uses the opposite sign.
    const TDoublePoint unit{std::cos(direction), std::sin(direction)};
    if (moveStart) {
        const TDoublePoint start{ExactEndPoint.x + unit.x * distance, ExactEndPoint.y + unit.y * distance};
        // The setters also mark the change and reset both scales to 1.0; the direct path does
        // neither, so the scale of a running drag survives.
        if (throughSetters) {
            SetPosition(start.x, start.y);
            return;
        }
        ExactPosition = start;
        Position = RoundDoublePoint(ExactPosition);
    } else {
        const TDoublePoint end{ExactPosition.x - unit.x * distance, ExactPosition.y - unit.y * distance};
        if (throughSetters) {
            SetEndPoint(end.x, end.y);
            return;
        }
        ExactEndPoint = end;
        EndPoint = RoundDoublePoint(ExactEndPoint);
    }
    UpdateLength();
    Angle = ComputeAngle();
}

void TTwoPointMapObject::RescaleAboutPivot()
{
    TRotationPoint* pivot = Pivot();
    if (pivot == nullptr)
        return;
    if (SelectionCount() != 1) {
        TMultiPointMapObject::RescaleAboutPivot();
        ExactEndPoint = pivot->RescalePoint(ReferenceEndPoint.x, ReferenceEndPoint.y);
        EndPoint = RoundDoublePoint(ExactEndPoint);
        UpdateLength();
        return;
    }
    // One object: the end that was not grabbed stays, and the grabbed one slides along the line to the
    // saved length times the pivot's scale (from the saved geometry, so steps never compound).
    Scale = pivot->Scale * ReferenceScale;
    // With ReferenceScale 2 and a pivot scale of 1.5, Scale is now 3, while the length below takes
    // the pivot's 1.5 alone: a saved 100 becomes 150.
    ShowScale();
    const double savedLength =
        DoublePointDistance(ReferencePosition.x, ReferencePosition.y, ReferenceEndPoint.x, ReferenceEndPoint.y);
    // Passing false keeps the setters out, because they would put the Scale just computed back to
    // 1.0.
    PlaceMovingEnd(SelectedPoint == StartPointSelected, savedLength * pivot->Scale, false);
}

void TTwoPointMapObject::SetScaleValue(double& scale)
{
    Scale = ReferenceScale = scale;
    // The product is formed before the call, so it is not affected when the setters put Scale back
    // to 1.0. It builds on the current length: 80 with a scale of 1.5 becomes 120.
    PlaceMovingEnd(PickedBefore == StartPointSelected, Length * Scale, true);
}

void TTwoPointMapObject::RotateTo(double& angle)
{
    // RotatePointBy takes a turn and not a final angle: to get from 0.5 to 0.75 both ends turn by
    // 0.25. The difference is taken before the ends move.
    const double turn = angle - Angle;
    if (TRotationPoint* pivot = Pivot()) {
        ExactPosition = pivot->RotatePointBy(turn, ExactPosition.x, ExactPosition.y);
        ExactEndPoint = pivot->RotatePointBy(turn, ExactEndPoint.x, ExactEndPoint.y);
    }
    // The saved copies move along, so that a later group rotation starts from here. Angle is
    // worked out anew instead of copied from the argument, because without a pivot nothing has
    // turned.
    ReferencePosition = ExactPosition;
    Position = RoundDoublePoint(ExactPosition);
    ReferenceEndPoint = ExactEndPoint;
    EndPoint = RoundDoublePoint(ExactEndPoint);
    Angle = ComputeAngle();
    ReferenceAngle = Angle;
    ShowAngle();
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TTwoPointMapObject::DrawOutline(bool& alsoWindow)
{
    TMultiPointMapObject::DrawOutline(alsoWindow);
    DrawCrossMarks(EndPoint, alsoWindow);
    // The object's rectangle at the end, one pixel larger, and the grab squares of both ends.
    const TPoint endCorner{EndPoint.x - HotSpot.x, EndPoint.y - HotSpot.y};
    InvertFrame(endCorner.x - 1, endCorner.y - 1, endCorner.x + Width + 1, endCorner.y + Height + 1, alsoWindow);
    for (const TPoint& c : {EndPoint, Position})
        InvertFrame(c.x - HandleSize, c.y - HandleSize, c.x + HandleSize + 1, c.y + HandleSize + 1, alsoWindow);
    // The line between the ends, and in the pointer tool a small cross at its middle.
    const TPoint middle{static_cast<int>(std::trunc(0.5 * (Position.x + EndPoint.x))),
                        static_cast<int>(std::trunc(0.5 * (Position.y + EndPoint.y)))};
    // The middle is cut to whole pixels towards zero: ends at 100 and 105 give 102.
    InvertPointChain({Position, EndPoint}, middle, alsoWindow);
}
