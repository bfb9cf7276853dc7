/*
 * Keeps a rectangle on the map that can be turned, resized by handles and rescaled. Its exact
 * corner, two sides and the cosine and sine of its angle are the source; the eight outline points,
 * the screen centre and the hit region are derived from them. ComputeOutline must therefore run
 * after a change to the source, and BuildRegion after that. Mouse drags refresh only the outline
 * at each step, and the region catches up when the drag ends. The reference sides hold the size
 * that a scale factor is applied to.
 */
#include "shapes/T2DMapObject.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "project/TProject.h"

#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The size-all cursor shown over a grab handle.
constexpr int SizeAllCursor = -22;
// How far from a handle (pixels, each way) a press still grabs it.
constexpr int HandleReach = 3;

QPolygon PolygonOf(const std::array<TPoint, 8>& outline, int count)
{
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(outline[static_cast<std::size_t>(i)].x, outline[static_cast<std::size_t>(i)].y);
    return polygon;
}

} // namespace

// The two points may be any opposite corners: the position becomes the smaller x and y, the sides
// the distances, raised to MinimumSide. Points (50, 10) and (20, 40) give the corner (20, 10) and
// sides of 30, if the minimum is no larger.
T2DMapObject::T2DMapObject(TProject* project, int x2, int y2, int x1, int y1)
    : TMultiPointMapObject(project, TPoint{x1, y1})
{
    ExactPosition = TDoublePoint{static_cast<double>(std::min(x1, x2)), static_cast<double>(std::min(y1, y2))};
    Position = RoundDoublePoint(ExactPosition);
    PreviousPosition = ReferencePosition = ExactPosition;
    AreaWidth = std::max(MinimumSide, static_cast<double>(std::abs(x2 - x1)));
    AreaHeight = std::max(MinimumSide, static_cast<double>(std::abs(y2 - y1)));
    ReferenceWidth = AreaWidth;
    ReferenceHeight = AreaHeight;
    // A call from a constructor cannot reach a derived override, and the class name makes that
    // plain. The region is built from the outline, so the order matters.
    T2DMapObject::ComputeOutline();
    T2DMapObject::BuildRegion();
}

// The copy starts without a handle drag even if the source is in the middle of one. Outline and
// region are worked out afresh from the copied sides and turn.
T2DMapObject::T2DMapObject(const T2DMapObject& source)
    : TMultiPointMapObject(source), HandleDragActive(false), AreaWidth(source.AreaWidth), AreaHeight(source.AreaHeight),
      ReferenceWidth(source.ReferenceWidth), ReferenceHeight(source.ReferenceHeight), MinimumSide(source.MinimumSide),
      Cosine(source.Cosine), Sine(source.Sine), Outline(source.Outline), Anchor(source.Anchor)
{
    T2DMapObject::ComputeOutline();
    T2DMapObject::BuildRegion();
}

T2DMapObject::T2DMapObject(TProject* project, TLegacyStream& legacy) : TMultiPointMapObject(project, legacy)
{
    // These values are read without keys, so their order alone tells them apart and must not
    // change.
    legacy.ReadDouble(AreaWidth);
    legacy.ReadDouble(AreaHeight);
    legacy.ReadDouble(ReferenceWidth);
    legacy.ReadDouble(ReferenceHeight);
    legacy.ReadDouble(MinimumSide);
    legacy.ReadDouble(Cosine);
    legacy.ReadDouble(Sine);
    legacy.ReadDoublePoint(Anchor);
    HandleDragActive = false;
    // Checked before the outline is computed, so that NaN or enormous sides do not reach the
    // rounding to whole pixels.
    if (!HasFileSides()) {
        legacy.Ok = false;
        ForgetFileSides();
    }
    T2DMapObject::ComputeOutline();
    T2DMapObject::BuildRegion();
}

T2DMapObject::T2DMapObject(TProject* project, TProjectStream& stream) : TMultiPointMapObject(project, stream)
{
    // The keys 0 to 7 count within this class ID, so it is set before the first read. Write uses
    // the same ID and the same numbers, and both must change together.
    stream.SetClassID(ClassIDs::T2DMapObject);
    stream.ReadDouble(0, AreaWidth);
    stream.ReadDouble(1, AreaHeight);
    stream.ReadDouble(2, ReferenceWidth);
    stream.ReadDouble(3, ReferenceHeight);
    stream.ReadDouble(4, MinimumSide);
    stream.ReadDouble(5, Cosine);
    stream.ReadDouble(6, Sine);
    stream.ReadDoublePoint(7, Anchor);
    HandleDragActive = false;
    if (!HasFileSides()) {
        stream.Ok = false;
        ForgetFileSides();
    }
    T2DMapObject::ComputeOutline();
    T2DMapObject::BuildRegion();
}

T2DMapObject::~T2DMapObject() = default;

void T2DMapObject::Write(TProjectStream& stream) const
{
    // The base part is written before this class's block. Outline and region are not stored, since
    // loading computes them again.
    TMultiPointMapObject::Write(stream);
    stream.SetClassID(ClassIDs::T2DMapObject);
    stream.WriteDouble(0, AreaWidth);
    stream.WriteDouble(1, AreaHeight);
    stream.WriteDouble(2, ReferenceWidth);
    stream.WriteDouble(3, ReferenceHeight);
    stream.WriteDouble(4, MinimumSide);
    stream.WriteDouble(5, Cosine);
    stream.WriteDouble(6, Sine);
    stream.WriteDoublePoint(7, Anchor);
}

bool T2DMapObject::HasFileSides() const
{
    // Written so that NaN fails too.
    const auto side = [](double v) { return v >= 0.0 && v <= FileCoordinateLimit; };
    // The slack lets through a cosine or sine that rounding has put just beyond 1.
    const auto turn = [](double v) { return std::fabs(v) <= 1.0 + 1e-9; };
    return side(AreaWidth) && side(AreaHeight) && side(ReferenceWidth) && side(ReferenceHeight) &&
        side(MinimumSide) && turn(Cosine) && turn(Sine);
}

void T2DMapObject::ForgetFileSides()
{
    // The load fails; until the object is deleted with it, its outline stays a small square.
    AreaWidth = AreaHeight = ReferenceWidth = ReferenceHeight = MinimumSide = DefaultMinimumSide;
    Cosine = 1.0;
    Sine = 0.0;
}

// ---- Geometry ---------------------------------------------------------------------------------------

TDoublePoint T2DMapObject::LocalToMapDoublePoint(double x, double y) const
{
    // Local x runs along the width and y along the height, both from outline point 0. At a quarter
    // turn (cosine 0, sine 1) the local point (10, 0) lands 10 further in map y and at the same
    // map x.
    return TDoublePoint{ExactPosition.x + x * Cosine - y * Sine, ExactPosition.y + x * Sine + y * Cosine};
}

TPoint T2DMapObject::LocalToMapPoint(double x, double y) const
{
    return RoundDoublePoint(LocalToMapDoublePoint(x, y));
}

void T2DMapObject::ComputeOutlineFor(double w, double h)
{
    // Points run round the rectangle from the position corner: even numbers are corners, odd ones
    // the middles of sides, and point i + 4 (mod 8) lies opposite point i. The handle code relies
    // on this numbering.
    const double half[8][2] = {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}};
    for (std::size_t i = 0; i < 8; ++i)
        Outline[i] = LocalToMapPoint(half[i][0] * w, half[i][1] * h);
}

void T2DMapObject::ComputeOutline()
{
    ComputeOutlineFor(AreaWidth, AreaHeight);
    UpdateScreenPosition();
}

TPoint T2DMapObject::GetOutlinePoint(int index) const
{
    // The mask wraps the index round the outline: 8 gives point 0, and -1 gives point 7.
    return Outline[static_cast<std::size_t>(index & 7)];
}

void T2DMapObject::BuildRegion()
{
    // Seven points are enough: point 7 is the middle of the side from 6 back to 0, which closing
    // the polygon draws anyway.
    Region = QRegion(PolygonOf(Outline, 7), Qt::WindingFill);
}

void T2DMapObject::UpdateScreenPosition()
{
    // Points 0 and 4 are opposite corners, so their midpoint is the centre at any angle.
    const TPoint a = GetOutlinePoint(0);
    const TPoint b = GetOutlinePoint(4);
    // In doubles: outline corners of an imported shape may lie anywhere in the 32-bit range.
    ScreenPosition = TPoint{static_cast<int32_t>((static_cast<double>(a.x) + b.x) * 0.5),
                            static_cast<int32_t>((static_cast<double>(a.y) + b.y) * 0.5)};
}

void T2DMapObject::SetWidth(double width)
{
    if (width == AreaWidth)
        return;
    // The reference side follows, so that a later rescale starts from this width. Corner 0 stays
    // in place and the far side moves.
    AreaWidth = ReferenceWidth = std::max(MinimumSide, width);
    ComputeOutline();
    BuildRegion();
    // Reported last, when outline and region already agree with the new width.
    MarkChanged(ChangeCode::Moved, true);
}

void T2DMapObject::SetHeight(double height)
{
    if (height == AreaHeight)
        return;
    AreaHeight = ReferenceHeight = std::max(MinimumSide, height);
    ComputeOutline();
    BuildRegion();
    MarkChanged(ChangeCode::Moved, true);
}

void T2DMapObject::MovePivotToCentre()
{
    TRotationPoint* pivot = Pivot();
    if (pivot == nullptr)
        return;
    // Starting from the extremes makes the first point set all four bounds. The pivot goes to the
    // middle of the bounding box, halves kept: 10 and 21 give 15.5.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (int i = 0; i < 8; ++i) {
        const TPoint p = GetOutlinePoint(i);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    pivot->Reset((maxX + minX) / 2.0, (maxY + minY) / 2.0);
}

double T2DMapObject::ClampScale(double scale) const
{
    // One factor serves both sides, so the larger of the two lower bounds decides. With reference
    // sides 100 and 40 and a minimum of 8 the bounds are 0.08 and 0.2, and a scale of 0.1 becomes
    // 0.2.
    scale = std::max(MinimumSide / ReferenceWidth, scale);
    return std::max(MinimumSide / ReferenceHeight, scale);
}

// ---- Tests ------------------------------------------------------------------------------------------

bool T2DMapObject::HitTest(int x, int y) const
{
    if (!Visible)
        return false;
    if (Region.contains(QPoint(x, y)))
        return true;
    // Handles reach a few pixels outside the region, so a selected object is also hit there.
    // PickPointAt records the handle in SelectedPoint, hence the cast: this test does change the
    // object.
    if (Selected && (CurrentTool() == TMapTool::Pointer || CurrentTool() == TMapTool::Rescale)) {
        int px = x, py = y;
        return const_cast<T2DMapObject*>(this)->PickPointAt(px, py) != 0;
    }
    return false;
}

bool T2DMapObject::IntersectsRect(const TRect& rect) const
{
    return Region.intersects(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

std::vector<TPoint> T2DMapObject::GetScreenRects() const
{
    std::vector<TPoint> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(GetOutlinePoint(i));
    return points;
}

int T2DMapObject::PickPointAt(int& x, int& y)
{
    // During a drag the grabbed handle is kept, even when the pointer has left its reach.
    if (Moved || HandleDragActive)
        return SelectedPoint != NoPointSelected ? SizeAllCursor : 0;
    const uint8_t tool = CurrentTool();
    if (SelectionCount() == 1 && (tool == TMapTool::Pointer || tool == TMapTool::Rescale)) {
        SelectedPoint = NoPointSelected;
        // Rescaling offers the corners only, which are the even points; the pointer tool offers
        // the middles of the sides too.
        const int step = tool == TMapTool::Rescale ? 2 : 1;
        for (int i = 0; i < 8; i += step) {
            const TPoint p = GetOutlinePoint(i);
            if (std::abs(x - p.x) <= HandleReach && std::abs(y - p.y) <= HandleReach) {
                SelectedPoint = static_cast<uint8_t>(i);
                break;
            }
        }
    }
    return SelectedPoint != NoPointSelected ? SizeAllCursor : 0;
}

// ---- Moving, resizing, rotating ---------------------------------------------------------------------

void T2DMapObject::SetPosition(double x, double y)
{
    // A move too small to matter ends here, without new geometry or a change notice.
    if (std::fabs(x - ExactPosition.x) <= 1e-8 && std::fabs(y - ExactPosition.y) <= 1e-8)
        return;
    ExactPosition = TDoublePoint{x, y};
    Position = RoundDoublePoint(ExactPosition);
    ComputeOutline();
    BuildRegion();
    MarkChanged(ChangeCode::Moved, true);
}

void T2DMapObject::OnButtonDown(TMessage& message)
{
    TMultiPointMapObject::OnButtonDown(message);
    if (SelectionCount() == 1 && CurrentTool() == TMapTool::Rescale && SelectedPoint != NoPointSelected) {
        // The corner opposite the grabbed one becomes the pivot and so the fixed point of the
        // rescale: grabbing 2 anchors 6.
        const TPoint anchor = GetOutlinePoint((SelectedPoint + 4) % 8);
        Anchor = ToDoublePoint(anchor);
        HandleDragActive = true;
        if (TRotationPoint* pivot = Pivot())
            pivot->Reset(Anchor.x, Anchor.y);
    }
}

void T2DMapObject::CanvasMouseUp(TMessage& message)
{
    // Cleared even when nothing moved, or PickPointAt would go on holding the old handle after a
    // mere click.
    HandleDragActive = false;
    if (Moved) {
        TMultiPointMapObject::CanvasMouseUp(message);
        BuildRegion();
    }
}

void T2DMapObject::DragTo(TMessage& message)
{
    // Ctrl turns the rotate and rescale tools into a plain move. Without it, rescaling a single
    // object needs a grabbed handle, while several selected objects rescale about the pivot.
    const bool ctrl = MouseCtrl(message);
    switch (static_cast<TMapTool>(CurrentTool())) {
    case TMapTool::Pointer:
        if (SelectedPoint != NoPointSelected)
            DragHandle(message);
        else
            TrackMouse(message);
        break;
    case TMapTool::Rotate:
        if (!ctrl)
            ApplyRotation();
        else
            TrackMouse(message);
        break;
    case TMapTool::Rescale:
        if (ctrl || (SelectedPoint == NoPointSelected && SelectionCount() == 1))
            TrackMouse(message);
        else
            RescaleAboutPivot();
        break;
    default: break;
    }
}

void T2DMapObject::TrackMouse(TMessage& message)
{
    const TPoint pointer = MessagePoint(message);
    const TDoublePoint old = PreviousPosition;
    ExactPosition = TDoublePoint{pointer.x - DragOffset.x, pointer.y - DragOffset.y};
    Position = RoundDoublePoint(ExactPosition);
    const TPoint from = RoundDoublePoint(old);
    // The outline is shifted by the difference of the rounded positions instead of being computed
    // again, so its shape cannot change by a pixel while it moves. From 10.4 to 12.6 the positions
    // round to 10 and 13, a shift of 3.
    const TPoint delta{Position.x - from.x, Position.y - from.y};
    for (TPoint& p : Outline)
        p = TPoint{p.x + delta.x, p.y + delta.y};
    ReferencePosition = AddDoublePoints(ReferencePosition, SubtractDoublePoints(ExactPosition, old));
    PreviousPosition = ExactPosition;
    UpdateScreenPosition();
}

void T2DMapObject::DragHandle(TMessage& message)
{
    const TPoint pointer = MessagePoint(message);
    const double dx = pointer.x - ExactPosition.x;
    const double dy = pointer.y - ExactPosition.y;
    // The pointer in local coordinates, by the inverse of the turn in LocalToMapDoublePoint, so
    // that each side can be resized on its own at any angle.
    const double u = dx * Cosine + dy * Sine;
    const double v = dy * Cosine - dx * Sine;
    double sx = 0.0, sy = 0.0;
    const int h = SelectedPoint;
    // Handles on the side of the position corner move that corner and leave the far side in place.
    // With width 100 and minimum 8, u = 30 gives sx = 30 and width 70; u = 95 is held at sx = 92
    // and width 8, so the far side stays at 100. The shift is taken before the width changes.
    if (h == 0 || h == 6 || h == 7) {
        sx = std::min(AreaWidth - MinimumSide, u);
        AreaWidth = std::max(MinimumSide, AreaWidth - u);
    } else if (h >= 2 && h <= 4) {
        AreaWidth = std::max(MinimumSide, u);
    }
    // The same for the height; handles 3 and 7 fall in neither branch and leave it alone.
    if (h >= 0 && h <= 2) {
        sy = std::min(AreaHeight - MinimumSide, v);
        AreaHeight = std::max(MinimumSide, AreaHeight - v);
    } else if (h >= 4 && h <= 6) {
        AreaHeight = std::max(MinimumSide, v);
    }
    // The shift is still measured from the old corner, which the call reads before the assignment
    // replaces it.
    ExactPosition = LocalToMapDoublePoint(sx, sy);
    Position = RoundDoublePoint(ExactPosition);
    // The dragged size becomes the new basis for rescaling, so the scale starts again from 1.
    ReferenceWidth = AreaWidth;
    ReferenceHeight = AreaHeight;
    Scale = 1.0;
    ComputeOutline();
    Moved = true;
}

void T2DMapObject::RescaleAboutPivot()
{
    double scale = ReferenceScale;
    if (TRotationPoint* pivot = Pivot())
        scale = pivot->Scale * ReferenceScale;
    Scale = ClampScale(scale);
    if (SelectionCount() == 1)
        ShowScale();
    // Always taken from the reference sides, not the current ones, so repeated drag steps do not
    // multiply up.
    AreaWidth = ReferenceWidth * Scale;
    AreaHeight = ReferenceHeight * Scale;
    TRotatableMapObject::RescaleAboutPivot();
    // Comes after the base step, so that the outline takes in any move of the position as well as
    // the new sides.
    ComputeOutline();
}

void T2DMapObject::SetScaleValue(double& scale)
{
    Scale = ClampScale(scale);
    ShowScale();
    // The pivot is put on the position corner, about which the sides grow here.
    if (TRotationPoint* pivot = Pivot())
        pivot->Reset(ExactPosition.x, ExactPosition.y);
    AreaWidth = ReferenceWidth * Scale;
    AreaHeight = ReferenceHeight * Scale;
    ComputeOutline();
    // Built at once, as no mouse release follows a scale that is set by value.
    BuildRegion();
    if (Project != nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

void T2DMapObject::ApplyRotation()
{
    TMultiPointMapObject::ApplyRotation();
    ComputeOutline();
}

void T2DMapObject::SetAngle(double angle)
{
    if (angle == Angle)
        return;
    // Only the angle and its cosine and sine change here; whoever sets the angle must compute
    // outline and region afterwards.
    Angle = angle;
    Cosine = std::cos(angle);
    Sine = std::sin(angle);
}

void T2DMapObject::RotateTo(double& angle)
{
    TMultiPointMapObject::RotateTo(angle);
    ComputeOutline();
    BuildRegion();
}

void T2DMapObject::Rotate(TMessage& message)
{
    TMultiPointMapObject::Rotate(message);
    // Here and in Rescale the region is brought up to date, since ApplyRotation and
    // RescaleAboutPivot renew only the outline.
    BuildRegion();
}

void T2DMapObject::Rescale(TMessage& message)
{
    TMultiPointMapObject::Rescale(message);
    BuildRegion();
}

void T2DMapObject::AttachToProject(TMessage& message)
{
    TMultiPointMapObject::AttachToProject(message);
    ComputeOutline();
    BuildRegion();
}

// ---- Outlines ---------------------------------------------------------------------------------------

void T2DMapObject::DrawOutline(bool& alsoWindow)
{
    if (TCanvas* map = MapCanvas()) {
        SetInvertingPen(*map);
        // The first seven points and then point 0 again, as a polyline does not close itself.
        std::vector<TPoint> points(Outline.begin(), Outline.begin() + 7);
        points.push_back(Outline[0]);
        map->Polyline(points);
    }
    if (alsoWindow) {
        // DrawFrame takes four numbers by reference, but this class's version ignores them.
        int l = 0, t = 0, r = 0, b = 0;
        DrawFrame(l, t, r, b);
    }
    DrawSelection(alsoWindow);
}

void T2DMapObject::DrawFrame(int&, int&, int&, int&)
{
    TCanvas* window = WindowCanvas();
    if (window == nullptr)
        return;
    const float zoom = WindowZoom();
    // The line is as thick as one zoomed map pixel, at least 1, and shifted by half of that to run
    // through pixel centres: zoom 4 gives width 4 and shift 2, zoom 0.25 gives width 1 and shift
    // 0.
    SetInvertingPen(*window, std::max(1, static_cast<int>(std::floor(zoom + 0.5f))));
    const int shift = static_cast<int>(zoom / 2.0f);
    std::vector<TPoint> points;
    for (int i = 0; i < 7; ++i) {
        const TPoint p = ScalePoint(zoom, GetOutlinePoint(i));
        points.push_back(TPoint{p.x + shift, p.y + shift});
    }
    points.push_back(points.front());
    window->Polyline(points);
}

void T2DMapObject::DrawSelection(bool alsoWindow)
{
    const uint8_t tool = CurrentTool();
    // Handles appear under the same tools and for the same single selection as PickPointAt
    // accepts, so those drawn are those that can be grabbed.
    if ((tool != TMapTool::Pointer && tool != TMapTool::Rescale) || SelectionCount() != 1)
        return;
    const int step = tool == TMapTool::Rescale ? 2 : 1;
    if (TCanvas* map = MapCanvas()) {
        map->SetPenMode(TPenMode::Copy);
        map->SetBrush(Qt::black);
        map->SetPen(Qt::black);
        for (int i = 0; i < 8; i += step) {
            const TPoint p = GetOutlinePoint(i);
            map->Rectangle(p.x - 3, p.y - 3, p.x + 4, p.y + 4);
        }
    }
    if (alsoWindow)
        DrawGrabHandles(step);
}

void T2DMapObject::DrawGrabHandles(int step)
{
    TCanvas* window = WindowCanvas();
    if (window == nullptr)
        return;
    const double z = WindowZoom();
    window->SetPen(Qt::black);
    window->SetBrush(Qt::black);
    for (int i = 0; i < 8; i += step) {
        const TPoint p = GetOutlinePoint(i);
        // The square is scaled as a whole, so handles grow with the zoom: at zoom 2 a point at x =
        // 10 gives 14 to 28.
        window->Rectangle(static_cast<int>((p.x - 3) * z), static_cast<int>((p.y - 3) * z),
                          static_cast<int>((p.x + 4) * z), static_cast<int>((p.y + 4) * z));
    }
}
