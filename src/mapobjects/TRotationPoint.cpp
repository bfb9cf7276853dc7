/*
 * Keeps the centre, angle and scale by which selected objects are turned or resized. A change of
 * selection places the centre through UpdateFromSelection; drags, arrow keys and messages then
 * alter Angle or Scale, and objects obtain their new places from RotatePoint and RescalePoint.
 * BaseAngle and BaseScale hold the value a drag starts from, DeltaAngle and ScaleRatio the part
 * added by the drag in progress. When the centre moves, angle or scale returns to neutral and
 * WM_USER_SAVE_GEOMETRY is posted, so that objects measure from their present positions.
 */
#include "mapobjects/TRotationPoint.h"

#include "mapobjects/ComparisonWriting.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotatableMapObject.h"
#include "platform/ShellView.h"
#include "project/TProject.h"

#include <algorithm>
#include <cmath>

namespace {
// The smallest scale that the pointer and the keys can reach, and the smallest typed scale.
constexpr double MinimumDragScale = 0.02;
constexpr double MinimumTypedScale = 0.05;
} // namespace

void TRotationPoint::SetIdentity()
{
    Kind = KindCode(TKind::RotationPoint);
    Layer = 17;
    BaseName = Name = "Pivot/Rescale Point";
    Deletable = false;
    Shown = false;
    Selectable = false;
    ShowsNotEnabledNotice = false;
    GivenModeAllowed = false;
    Width = 10;
    Height = 10;
    // Half the width and height, which puts the hot spot in the middle.
    HotSpot = TPoint{5, 5};
}

TRotationPoint::TRotationPoint(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    SetIdentity();
    Active = false;
    MovedWithCtrl = false;
    BaseScale = ScaleRatio = Scale = 1.0;
    DeltaAngle = 0.0;
    ResetAngles();
    if (project != nullptr)
        project->RotationPoint = this;
    AddToProject(true);
}

TRotationPoint::TRotationPoint(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    Active = false;
    Shown = false;
    MovedWithCtrl = false;
    // These reads have no field numbers, so the sequence from BaseAngle to Scale must stay as it
    // is.
    legacy.ReadDouble(BaseAngle);
    legacy.ReadDouble(DeltaAngle);
    legacy.ReadDouble(Angle);
    legacy.ReadDouble(CosAngle);
    legacy.ReadDouble(SinAngle);
    legacy.ReadDouble(BaseScale);
    legacy.ReadDouble(ScaleRatio);
    legacy.ReadDouble(Scale);
    if (project != nullptr)
        project->RotationPoint = this;
    AddLoadedToProject();
}

TRotationPoint::TRotationPoint(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    stream.SetClassID(TRotationPoint::ClassID);
    stream.ReadDoubleDefault(0, BaseAngle, 0.0);
    stream.ReadDoubleDefault(1, DeltaAngle, 0.0);
    stream.ReadDoubleDefault(2, Angle, 0.0);
    // The defaults together form the neutral state: angle 0 has cosine 1 and sine 0, and scale 1
    // changes nothing. The cosine and sine are loaded as stored, not computed from Angle.
    stream.ReadDoubleDefault(3, CosAngle, 1.0);
    stream.ReadDoubleDefault(4, SinAngle, 0.0);
    stream.ReadDoubleDefault(5, BaseScale, 1.0);
    stream.ReadDoubleDefault(6, ScaleRatio, 1.0);
    stream.ReadDoubleDefault(7, Scale, 1.0);
    // Active is not written to the stream. It starts false and is worked out again from the
    // selection.
    Active = false;
    Shown = false;
    MovedWithCtrl = false;
    if (project != nullptr)
        project->RotationPoint = this;
    AddLoadedToProject();
}

TRotationPoint::~TRotationPoint()
{
    Selected = false; // the pivot never counts in the project's selection
    Points.clear();
    // Another pivot may have registered itself since, and its pointer must not be cleared.
    if (Project != nullptr && Project->RotationPoint == this)
        Project->RotationPoint = nullptr;
}

void TRotationPoint::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    stream.SetClassID(TRotationPoint::ClassID);
    stream.WriteDouble(0, BaseAngle);
    stream.WriteDouble(1, DeltaAngle);
    stream.WriteDouble(2, Angle);
    stream.WriteDouble(3, CosAngle);
    stream.WriteDouble(4, SinAngle);
    stream.WriteDouble(5, BaseScale);
    stream.WriteDouble(6, ScaleRatio);
    stream.WriteDouble(7, Scale);
}

// ---- Operations -------------------------------------------------------------------------------------

bool TRotationPoint::InRotateOrRescaleTool() const
{
    const uint8_t tool = CurrentTool();
    return tool == RotateTool || tool == RescaleTool;
}

// Must follow a change of Angle, because RotatePoint uses just the stored cosine and sine.
// ResetAngles sets the terms for angle 0 directly.
void TRotationPoint::SetAngleTerms()
{
    CosAngle = std::cos(Angle);
    SinAngle = std::sin(Angle);
}

void TRotationPoint::ShowAngle()
{
    // The angle is announced for groups only; with one object or none selected, no message goes
    // out.
    if (Project == nullptr || SelectionCount() <= 1)
        return;
    TMessage message;
    message.Msg = WM_USER_ROTATION_ANGLE;
    message.Data = &Angle;
    Project->SendMessage(message);
}

// The callers pass 1 when the scale starts afresh at 1.0 and 0 when a key, a drag or a message has
// changed it.
void TRotationPoint::ShowScale(intptr_t lParam)
{
    if (Project == nullptr || SelectionCount() <= 1)
        return;
    TMessage message;
    message.Msg = WM_USER_RESCALE_FACTOR;
    message.LParam = lParam;
    message.Data = &Scale;
    Project->SendMessage(message);
}

void TRotationPoint::Reset(double x, double y)
{
    // The comparison is exact. Asking for the present centre keeps the current angle and scale and
    // posts nothing.
    if (x == ExactPosition.x && y == ExactPosition.y)
        return;
    TChangeJournal::NoteObject(this);
    ExactPosition = TDoublePoint{x, y};
    Position = RoundDoublePoint(ExactPosition);
    UpdateScreenPosition();
    DeltaAngle = 0.0;
    ResetAngles();
    BaseScale = ScaleRatio = Scale = 1.0;
    // The objects' references belong to the old centre. They must be saved again before the next
    // rotation or rescale, or the objects would jump.
    if (Project != nullptr)
        Project->PostMessage(WM_USER_SAVE_GEOMETRY);
}

// Sets the total angle, not an increment. BaseAngle takes the same value, so a later drag
// continues from it: after 0.5 here, a drag of 0.2 gives 0.7.
void TRotationPoint::SetAngle(double angle)
{
    if (angle == Angle)
        return;
    TChangeJournal::NoteObject(this);
    DeltaAngle = 0.0;
    Angle = BaseAngle = angle;
    SetAngleTerms();
    ShowAngle();
}

// Leaves DeltaAngle alone; the callers clear it themselves.
void TRotationPoint::ResetAngles()
{
    TChangeJournal::NoteObject(this);
    BaseAngle = Angle = SinAngle = 0.0;
    CosAngle = 1.0;
}

void TRotationPoint::SetScale(double scale)
{
    if (scale == Scale)
        return;
    TChangeJournal::NoteObject(this);
    Scale = scale;
    ShowScale(0);
}

void TRotationPoint::SetActive(bool active)
{
    if (active == Active)
        return;
    Active = active;
    if (Project != nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

// Rebuilds the pivot from the selected objects, and does nothing outside the two tools. It
// discards the angle or scale reached so far, since that applied to the former selection and
// centre.
void TRotationPoint::UpdateFromSelection()
{
    if (Project == nullptr || !InRotateOrRescaleTool())
        return;
    const uint8_t tool = CurrentTool();
    Points.clear();
    for (TMapObject* object : MapObjectList().Items()) {
        if (!object->Selected)
            continue;
        // Only moveable objects can supply screen points; other selected objects do not affect the
        // centre.
        if (const auto* moveable = dynamic_cast<const TMoveableMapObject*>(object)) {
            const std::vector<TPoint> points = moveable->GetScreenRects();
            Points.insert(Points.end(), points.begin(), points.end());
        }
    }
    // A single point has no extent to turn or resize, so at least two are needed. The code below
    // relies on this when it calls front() on the list.
    SetActive(Points.size() > 1);
    // One object with several points can be turned, but rescaling needs two selected objects
    // before the pivot is shown.
    Shown = Active && (tool == RotateTool || (tool == RescaleTool && SelectionCount() >= 2));
    if (Active) {
        TPoint low = Points.front();
        TPoint high = Points.front();
        for (const TPoint& p : Points) {
            low = TPoint{std::min(low.x, p.x), std::min(low.y, p.y)};
            high = TPoint{std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        if (tool == RotateTool) {
            // Rotation uses the middle of the bounding box. Dividing by 2.0 keeps halves: 10 and
            // 15 give 12.5, where integer division would shift the centre to 12.
            ExactPosition = TDoublePoint{(low.x + high.x) / 2.0, (low.y + high.y) / 2.0};
            DeltaAngle = 0.0;
            ResetAngles();
            ShowAngle();
        } else {
            // Rescaling uses the corner with the smallest coordinates, so that corner stays fixed
            // while the rest moves away from it or towards it.
            ExactPosition = ToDoublePoint(low);
            ScaleRatio = Scale = BaseScale = 1.0;
            ShowScale(1);
        }
        Position = RoundDoublePoint(ExactPosition);
        UpdateScreenPosition();
        Project->PostMessage(WM_USER_SAVE_GEOMETRY);
    }
    if (Project->NotifyChanges)
        Project->PostMessage(WM_USER_REPAINT);
    ShellView& view = CurrentShellView();
    if (tool == RescaleTool)
        view.ShowRescaleFactor(Active ? Scale : 0.0, Active);
    else
        view.ShowRotationAngle(Angle, Active);
}

// Turns the offset from the centre by the total angle. About (10, 10) with a quarter turn, cosine
// 0 and sine 1, the point (15, 10) has offset (5, 0) and lands on (10, 15).
TDoublePoint TRotationPoint::RotatePoint(double x, double y) const
{
    const double dx = x - ExactPosition.x;
    const double dy = y - ExactPosition.y;
    return TDoublePoint{ExactPosition.x + dx * CosAngle - dy * SinAngle,
                        ExactPosition.y + dx * SinAngle + dy * CosAngle};
}

// Turns by the given angle alone. Unlike RotatePoint it alters the pivot: the stored angle is set
// to 0 first, and a group is told of that change.
TDoublePoint TRotationPoint::RotatePointBy(double angle, double x, double y)
{
    SetAngle(0.0);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = x - ExactPosition.x;
    const double dy = y - ExactPosition.y;
    return TDoublePoint{ExactPosition.x + dx * c - dy * s, ExactPosition.y + dx * s + dy * c};
}

// Multiplies the distance from the centre on each axis. With the centre at x 10 and Scale 1.5, x
// 30 becomes 10 + 1.5 * 20 = 40.
TDoublePoint TRotationPoint::RescalePoint(double x, double y) const
{
    return TDoublePoint{ExactPosition.x + Scale * (x - ExactPosition.x),
                        ExactPosition.y + Scale * (y - ExactPosition.y)};
}

// Moves the drag's share into the base. Angle needs no change, because it already holds the sum of
// the two.
void TRotationPoint::CommitRotation()
{
    TChangeJournal::NoteObject(this);
    BaseAngle += DeltaAngle;
    DeltaAngle = 0.0;
}

// ---- Overrides --------------------------------------------------------------------------------------

void TRotationPoint::SetSelected(bool selected)
{
    // An inactive pivot ignores both selecting and deselecting. The flag is set here directly,
    // without the base class's SetSelected.
    if (!Active || selected == Selected)
        return;
    Selected = selected;
    if (Project != nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

void TRotationPoint::HandleMessage(TMessage& message)
{
    // Project messages are handled in every tool, so the angle and scale stay current; mouse and
    // key handling is limited to the two tools.
    HandleProjectMessage(message);
    if (!InRotateOrRescaleTool())
        return;
    // The pivot follows the pointer in these tools whether or not the user grabbed it.
    HandleMouseMessage(message);
    HandleSelectedMessage(message);
}

void TRotationPoint::HandleProjectMessage(TMessage& message)
{
    TMapObject::HandleProjectMessage(message);
    switch (message.Msg) {
    // A new selection request makes the old angle and scale meaningless, so both return to neutral
    // without being announced.
    case WM_USER_SELECT_REQUEST:
        DeltaAngle = 0.0;
        ScaleRatio = BaseScale = Scale = 1.0;
        ResetAngles();
        break;
    case WM_USER_ROTATE_SELECTED:
        if (message.Data != nullptr)
            SetAngle(*static_cast<const double*>(message.Data));
        break;
    case WM_USER_RESCALE_SELECTED:
        if (message.Data != nullptr) {
            ScaleRatio = 1.0;
            // A given scale replaces the total, and 0.01 is raised to 0.05. Storing it in
            // BaseScale as well lets the next drag multiply from it.
            Scale = BaseScale = std::max(*static_cast<const double*>(message.Data), MinimumTypedScale);
            ShowScale(0);
        }
        break;
    default: break;
    }
}

void TRotationPoint::HandleSelectedMessage(TMessage& message)
{
    if (!Active)
        return;
    TMapObject::HandleSelectedMessage(message);
    switch (message.Msg) {
    case WM_KEYDOWN: OnKeyDown(message); break;
    case WM_KEYUP: OnKeyUp(message); break;
    case WM_MOUSEMOVE: OnMouseMove(message); break;
    default: break;
    }
}

void TRotationPoint::OnButtonDown(TMessage&)
{
    if (Project == nullptr || Project->LockPositions)
        return;
    SetSelected(true);
    // Only the pivot moves while the user drags it.
    Project->SetTemporaryPositionLock(true);
}

void TRotationPoint::OnMouseMove(TMessage& message)
{
    if ((message.WParam & MK_LBUTTON) == 0)
        return;
    const bool outline = Selected || MouseCtrl(message);
    bool alsoWindow = true;
    if (outline)
        DrawOutline(alsoWindow);
    DragTo(message);
    // DrawOutline takes the flag by reference and may have changed it, so it is set again before
    // the second call.
    alsoWindow = true;
    if (outline)
        DrawOutline(alsoWindow);
    Moved = true;
}

void TRotationPoint::CanvasMouseUp(TMessage& message)
{
    if (Project == nullptr)
        return;
    // Selected means the user dragged the pivot itself. Otherwise the drag turned, resized or
    // moved the objects, and its result is kept as the base for the next one.
    if (Selected) {
        SetSelected(false);
        Moved = false;
        Project->SetTemporaryPositionLock(false);
        // The pivot moved: angle or scale start afresh, and the objects save their geometry about it.
        if (CurrentTool() != RotateTool) {
            ScaleRatio = Scale = BaseScale = 1.0;
            ShowScale(1);
        } else {
            DeltaAngle = 0.0;
            ResetAngles();
            ShowAngle();
        }
        Project->PostMessage(WM_USER_SAVE_GEOMETRY);
        Project->PostMessage(WM_USER_REPAINT);
    } else if (Active) {
        if (!MovedWithCtrl)
            BaseAngle += DeltaAngle;
        MovedWithCtrl = false;
        // Cleared once it has been added, or the next release would count it twice. A base of 0.3
        // and a drag of 0.2 leave 0.5 and 0.
        DeltaAngle = 0.0;
        // Makes successive drags multiply: one that ends at 1.5 followed by one with ratio 2 gives
        // 3.0.
        BaseScale = Scale;
        TMoveableMapObject::CanvasMouseUp(message);
    }
}

void TRotationPoint::OnKeyDown(TMessage& message)
{
    // The four arrow keys have consecutive codes in the order left, up, right, down, so one range
    // test covers them.
    if (message.WParam < VK_LEFT || message.WParam > VK_DOWN)
        return;
    // The step is in degrees for rotation and in hundredths for the scale. One press turns by 2
    // degrees or takes Scale from 1.00 to 1.02; with Shift it is 0.5 degrees or 1.005.
    double step = KeyShift(message) ? 0.5 : 2.0;
    if (message.WParam == VK_LEFT || message.WParam == VK_UP)
        step = -step;
    if (CurrentTool() == RotateTool)
        SetAngle(Angle + DegToRad(step));
    else if (CurrentTool() == RescaleTool)
        SetScale(std::max(Scale + 0.01 * step, MinimumDragScale));
}

void TRotationPoint::UpdateVisibility()
{
    // The base class goes first so that the pivot's own rule, the same as in UpdateFromSelection,
    // has the last word.
    TMoveableMapObject::UpdateVisibility();
    const uint8_t tool = CurrentTool();
    SetShown(Active && (tool == RotateTool || (tool == RescaleTool && SelectionCount() > 1)));
}

void TRotationPoint::DragTo(TMessage& message)
{
    if (Project == nullptr)
        return;
    const TPoint pointer = MessagePoint(message);
    if (Selected) {
        // The user grabbed the pivot: it moves like any object, kept on the map, in any tool.
        DragClamped(pointer);
        return;
    }
    if (!Active)
        return;
    // Ctrl moves things instead of turning them. The flag tells CanvasMouseUp not to add
    // DeltaAngle to the base.
    if (MouseCtrl(message)) {
        MovedWithCtrl = true;
        TMoveableMapObject::DragTo(message);
        return;
    }
    if (Project->LockPositions)
        return;
    const TPoint press = Project->AnchorPos;
    if (CurrentTool() == RotateTool) {
        // The angle is measured from the press, not from the last mouse move, so small errors do
        // not add up. A press at azimuth 0.5 and a pointer at 0.8 give 0.3; with a BaseAngle of
        // 0.2, Angle is 0.5.
        DeltaAngle = DoubleAzimuth(ExactPosition.x, ExactPosition.y, pointer.x, pointer.y) -
            DoubleAzimuth(ExactPosition.x, ExactPosition.y, press.x, press.y);
        Angle = BaseAngle + DeltaAngle;
        SetAngleTerms();
        ShowAngle();
    } else if (CurrentTool() == RescaleTool) {
        const double now = DoublePointDistance(ExactPosition.x, ExactPosition.y, pointer.x, pointer.y);
        const double atPress = DoublePointDistance(ExactPosition.x, ExactPosition.y, press.x, press.y);
        // The lower bound of 1 prevents a division by zero when the press is on the centre.
        // Pressing 40 away and dragging to 60 gives 1.5, which turns a BaseScale of 2.0 into 3.0.
        ScaleRatio = now / std::max(atPress, 1.0);
        // With the pointer on the centre the ratio is 0, and the bound keeps the objects from
        // collapsing into one point.
        Scale = std::max(MinimumDragScale, BaseScale * ScaleRatio);
        ShowScale(0);
    }
}

bool TRotationPoint::IsVisibleInCurrentMode() const
{
    return InRotateOrRescaleTool();
}

void TRotationPoint::Draw(QPainter* canvas)
{
    DrawPivotCross(canvas, Position);
}

void TRotationPoint::DrawIcon(QPainter* canvas, const TRect& rect)
{
    DrawPivotCross(canvas, TPoint{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2});
}

void TRotationPoint::DrawOutline(bool& alsoWindow)
{
    TMoveableMapObject::DrawOutline(alsoWindow);
    DrawCrossMarks(Position, alsoWindow);
}

template <> TChangeInterest HeardChangesOf<TRotationPoint>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // ObjectChanged below acts on these two codes, so the two places must be kept in step.
    heard.Hear({ChangeCode::Selection, ChangeCode::Removed});
    return heard;
}

void TRotationPoint::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TMoveableMapObject::ObjectChanged(sender, code);
    // The pivot's own changes must not make it recompute its centre.
    if (sender == this)
        return;
    // A removal matters only while the pivot is active, because its centre may then rest on points
    // of the removed object.
    if (code == ChangeCode::Selection || (code == ChangeCode::Removed && Active))
        UpdateFromSelection();
}

void DrawPivotCross(QPainter* painter, TPoint c)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    // This mode inverts what is already on the canvas, so the cross stands out on both light and
    // dark ground.
    canvas.SetPenMode(TPenMode::Not);
    canvas.SetPen(Qt::black, 1, TPenStyle::Solid);
    canvas.Line(c.x - 6, c.y, c.x + 7, c.y);
    canvas.Line(c.x, c.y - 6, c.x, c.y + 7);
}
