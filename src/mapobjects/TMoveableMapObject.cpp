/*
 * Turns mouse, key and project messages into changes of a map object's position and selection. A
 * press fixes the offset between pointer and object, each move erases the inverted outline, shifts
 * the object and draws the outline again, and the release reports the move. Ctrl with an arrow key
 * is rewritten as such a press and move, so both ways share one path. The position is held as an
 * exact double, a whole map pixel and a screen copy, which have to be updated together. Selection
 * changes run through one setter that keeps the project's count and the object list in step.
 */
#include "mapobjects/TMapTool.h"
#include "mapobjects/TMoveableMapObject.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TProjectStream.h"
#include "platform/ShellView.h"
#include "project/TProject.h"

#include <algorithm>
#include <cmath>

TMoveableMapObject::TMoveableMapObject(TProject* project, TPoint position) : TMapObject(project)
{
    Shown = true;
    Selectable = true;
    Position = position;
    ExactPosition = ToDoublePoint(position);
    PreviousPosition = ExactPosition;
    // During construction a virtual call runs this class's version, so a descendant's override is
    // not reached from here.
    UpdateScreenPosition();
}

// PreviousPosition starts from the source's ExactPosition, not from its PreviousPosition, so going
// back cannot send the copy to a place where only the source has been.
TMoveableMapObject::TMoveableMapObject(const TMoveableMapObject& source)
    : TMapObject(source), Shown(source.Shown), Moved(source.Moved), Reserved(source.Reserved), Width(source.Width),
      Height(source.Height), Position(source.Position), HotSpot(source.HotSpot), DragOffset(source.DragOffset),
      ExactPosition(source.ExactPosition), PreviousPosition(source.ExactPosition)
{
    // Selectable belongs to the base class and so cannot stand in the initialiser list above.
    Selectable = source.Selectable;
    UpdateScreenPosition();
}

// The reads carry no field numbers, so their order alone ties each value to its field and must not
// change.
TMoveableMapObject::TMoveableMapObject(TProject* project, TLegacyStream& legacy) : TMapObject(project, legacy)
{
    legacy.ReadBool(Shown);
    legacy.ReadBool(Moved);
    legacy.ReadBool(Reserved);
    legacy.ReadInt32(Width);
    legacy.ReadInt32(Height);
    legacy.ReadPoint(Position);
    legacy.ReadPoint(HotSpot);
    legacy.ReadDoublePoint(DragOffset);
    legacy.ReadDoublePoint(ExactPosition);
    PreviousPosition = ExactPosition;
    // Checked once all fields are read. The constructors of descendants still run after a failure,
    // so the values are zeroed as well as the stream being marked as failed.
    if (!HasFileGeometry()) {
        legacy.Ok = false;
        ForgetFileGeometry();
    }
}

TMoveableMapObject::TMoveableMapObject(TProject* project, TProjectStream& stream) : TMapObject(project, stream)
{
    // Field numbers count from 0 within each class, and descendants reuse the same numbers, so the
    // class has to be named before the first read.
    stream.SetClassID(ClassIDs::TMoveableMapObject);
    stream.ReadBool(0, Shown);
    stream.ReadBool(1, Moved);
    stream.ReadBool(2, Reserved);
    stream.ReadInt32(3, Width);
    stream.ReadInt32(4, Height);
    stream.ReadPoint(5, Position);
    stream.ReadPoint(6, HotSpot);
    stream.ReadDoublePoint(7, DragOffset);
    stream.ReadDoublePoint(8, ExactPosition);
    PreviousPosition = ExactPosition;
    if (!HasFileGeometry()) {
        stream.Ok = false;
        ForgetFileGeometry();
    }
}

// A selected object still counts in the project's total. Without this step the tests for exactly
// one selected object would go on counting a deleted one.
TMoveableMapObject::~TMoveableMapObject()
{
    if (Selected && Project != nullptr)
        Project->SetSelectionCount(Project->GetSelectionCount() - 1, this);
}

// Numbers and types must match the stream constructor. PreviousPosition is not written, because
// loading sets it from ExactPosition.
void TMoveableMapObject::Write(TProjectStream& stream) const
{
    TMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TMoveableMapObject);
    stream.WriteBool(0, Shown);
    stream.WriteBool(1, Moved);
    stream.WriteBool(2, Reserved);
    stream.WriteInt32(3, Width);
    stream.WriteInt32(4, Height);
    stream.WritePoint(5, Position);
    stream.WritePoint(6, HotSpot);
    stream.WriteDoublePoint(7, DragOffset);
    stream.WriteDoublePoint(8, ExactPosition);
}

bool IsFileCoordinate(TPoint point)
{
    // Comparing with both limits avoids an absolute value, which overflows for the smallest
    // int32_t. 24000 and -24000 pass, 24001 does not.
    const auto within = [](int32_t v) { return v >= -FileCoordinateLimit && v <= FileCoordinateLimit; };
    return within(point.x) && within(point.y);
}

bool IsFileCoordinate(TDoublePoint point)
{
    // Written so that NaN fails too.
    return std::fabs(point.x) <= FileCoordinateLimit && std::fabs(point.y) <= FileCoordinateLimit;
}

bool IsFileSize(int32_t size)
{
    // Zero is allowed, so the values set by ForgetFileGeometry pass this test too.
    return size >= 0 && size <= FileCoordinateLimit;
}

// PreviousPosition needs no test of its own, since both loading constructors copy it from
// ExactPosition.
bool TMoveableMapObject::HasFileGeometry() const
{
    return IsFileCoordinate(Position) && IsFileCoordinate(HotSpot) && IsFileSize(Width) && IsFileSize(Height) &&
        IsFileCoordinate(ExactPosition) && IsFileCoordinate(DragOffset);
}

void TMoveableMapObject::ForgetFileGeometry()
{
    // The load fails; until the object is deleted with it, its own classes compute with these.
    Width = Height = 0;
    Position = HotSpot = TPoint{};
    ExactPosition = PreviousPosition = DragOffset = TDoublePoint{};
}

TRect TMoveableMapObject::GetRect() const
{
    // Works from the whole-pixel Position, not the exact one. Position (100, 50), HotSpot (10, 5)
    // and size 40 x 20 give left 90, top 45, right 130, bottom 65.
    const int left = Position.x - HotSpot.x;
    const int top = Position.y - HotSpot.y;
    return TRect{left, top, left + Width, top + Height};
}

uint8_t TMoveableMapObject::CurrentTool() const
{
    return Project != nullptr ? Project->MapTool : 0;
}

int32_t TMoveableMapObject::SelectionCount() const
{
    return Project != nullptr ? Project->GetSelectionCount() : 0;
}

// ---- Added operations -------------------------------------------------------------------------------

void TMoveableMapObject::SetShown(bool shown)
{
    if (shown == Shown)
        return;
    Shown = shown;
    // Selectable follows the shown flag in both directions, so showing an object makes it
    // selectable whatever the flag was before.
    Selectable = shown;
    // A hidden object ignores the messages for selected objects, so it must not stay selected and
    // counted.
    if (!shown)
        SetSelected(false);
    if (Project != nullptr && Project->NotifyChanges)
        Project->PostMessage(WM_USER_REPAINT);
}

void TMoveableMapObject::SetPosition(double x, double y)
{
    // Compared with the exact position on both axes. A difference below 1e-8 counts as rounding
    // noise and marks no change.
    if (std::fabs(x - ExactPosition.x) < 1e-8 && std::fabs(y - ExactPosition.y) < 1e-8)
        return;
    ExactPosition = TDoublePoint{x, y};
    // The fraction survives in ExactPosition: x = 10.6 gives pixel 11 while 10.6 is kept. No map
    // limits are applied here, unlike in DragClamped.
    Position = RoundDoublePoint(ExactPosition);
    UpdateScreenPosition();
    // Marked last, when the exact, whole and screen positions agree again.
    MarkChanged(ChangeCode::Moved, true);
}

// OnButtonDown sends this request before it selects the clicked object, so the earlier selection
// is cleared first.
void TMoveableMapObject::OnSelectRequest(TMessage&)
{
    SetSelected(false);
}

void TMoveableMapObject::OnMouseMove(TMessage& message)
{
    if ((message.WParam & MK_LBUTTON) == 0)
        return;
    bool alsoWindow = true;
    // This has to come before DragTo: the outline can be erased only at the position where it was
    // drawn.
    DrawOutline(alsoWindow); // drawing twice erases
    DragTo(message);
    // DrawOutline takes the flag by reference and an override may change it, so it is set afresh
    // for the second drawing.
    alsoWindow = true;
    DrawOutline(alsoWindow);
    // CanvasMouseUp reports a move only when this is set, so a plain click marks no change.
    Moved = true;
}

void TMoveableMapObject::OnKeyDown(TMessage& message)
{
    // The codes of the left, up, right and down arrows are consecutive, so the range test matches
    // just these four.
    if (message.WParam < VK_LEFT || message.WParam > VK_DOWN || !KeyCtrl(message))
        return;
    // A press at the rounded position starts the move, so the drag offset is only the rounding remainder.
    TMessage down;
    down.Msg = WM_LBUTTONDOWN;
    // Key messages carry Ctrl and Shift in lParam, while the mouse handlers look in wParam, so the
    // bits are carried over.
    down.WParam = MK_LBUTTON | MK_CONTROL | (KeyShift(message) ? MK_SHIFT : 0);
    const TPoint at = RoundDoublePoint(ExactPosition);
    down.LParam = MakeLParam(at.x, at.y);
    // Replaces the offset left by an earlier mouse drag. With an exact x of 10.3 the press is at
    // 10 and the offset -0.3; the right arrow then points at 11, and 11.3 is cut to 11.
    CanvasMouseDown(down);
    TMessage move = KeyToMoveMessage(message);
    OnMouseMove(move);
    // Each step shows at once: without a redraw the screen would show nothing of it until the release.
    if (Project != nullptr && Project->NotifyChanges)
        Project->PostMessage(WM_USER_REPAINT);
}

void TMoveableMapObject::OnKeyUp(TMessage& message)
{
    // The arrow's release ends a series of key moves whether Ctrl is still down or was let go first, as a
    // window system may report it.
    if (message.WParam < VK_LEFT || message.WParam > VK_DOWN || !(KeyCtrl(message) || Moved))
        return;
    // CanvasMouseUp does nothing unless Moved is set, so a release without a preceding nudge has
    // no effect.
    TMessage move = KeyToMoveMessage(message);
    CanvasMouseUp(move);
}

void TMoveableMapObject::DrawFrame(int& left, int& top, int& right, int& bottom)
{
    TCanvas* window = WindowCanvas();
    if (window == nullptr)
        return;
    const float zoom = WindowZoom();
    const TRect frame = ZoomedFrameRect(left, top, right, bottom, zoom);
    // The pen grows with the zoom, so an outline one map pixel wide covers about one zoomed pixel.
    SetInvertingPen(*window, ZoomedPenWidth(zoom));
    window->Rectangle(frame.left, frame.top, frame.right, frame.bottom);
}

void TMoveableMapObject::DragTo(TMessage& message)
{
    if (PointerToolOn())
        DragClamped(MessagePoint(message));
}

void TMoveableMapObject::DragClamped(TPoint pointer)
{
    if (Project == nullptr)
        return;
    // The offset is subtracted before the fraction is cut. With offset 7.5 a pointer at 60 gives
    // 52.5 and so 52; on a map 400 wide an object 40 wide stops at 360.
    const int x = ClampInt(static_cast<int>(std::trunc(pointer.x - DragOffset.x)), 0, Project->MapWidth - Width);
    const int y = ClampInt(static_cast<int>(std::trunc(pointer.y - DragOffset.y)), 0, Project->MapHeight - Height);
    // Has to be saved before the new position is stored, as ChangeFinished goes back to it.
    PreviousPosition = ExactPosition;
    Position = TPoint{x, y};
    // The exact position drops its fraction here, so after a drag both positions are the same
    // whole pixel.
    ExactPosition = ToDoublePoint(Position);
    UpdateScreenPosition();
}

// Builds a pointer one pixel beside Position, with y growing downwards. Only the left button is
// set, which OnMouseMove requires; Ctrl is left out, so handlers do not take the nudge for a Ctrl
// drag.
TMessage TMoveableMapObject::KeyToMoveMessage(const TMessage& key)
{
    TMessage move;
    move.Msg = WM_MOUSEMOVE;
    move.WParam = MK_LBUTTON;
    TPoint p = Position;
    switch (key.WParam) {
    case VK_LEFT: --p.x; break;
    case VK_UP: --p.y; break;
    case VK_RIGHT: ++p.x; break;
    case VK_DOWN: ++p.y; break;
    default: break;
    }
    move.LParam = MakeLParam(p.x, p.y);
    return move;
}

bool TMoveableMapObject::IntersectsRect(const TRect& rect) const
{
    const TRect own = GetRect();
    const int left = std::max(own.left, rect.left);
    const int top = std::max(own.top, rect.top);
    const int right = std::min(own.right, rect.right);
    const int bottom = std::min(own.bottom, rect.bottom);
    // Strict comparisons leave out rectangles that merely touch: 10 to 20 and 20 to 30 give left
    // 20 and right 20. An object of zero width or height meets nothing.
    return left < right && top < bottom;
}

std::vector<TPoint> TMoveableMapObject::GetScreenRects() const
{
    return {Position};
}

// ---- Overrides --------------------------------------------------------------------------------------

void TMoveableMapObject::SetSelected(bool selected)
{
    // Repeated calls with the same state end here, so one object is not counted twice.
    if (selected == Selected)
        return;
    Selected = selected;
    if (Project != nullptr && Project->NotifyChanges)
        Project->SetSelectionCount(Project->GetSelectionCount() + (selected ? 1 : -1), this);
    ShellView& view = CurrentShellView();
    if (view.ObjectListExists() && Project != nullptr) {
        if (Selected && !Visible)
            Project->SelectMapTool(ToolCode(TMapTool::Pointer)); // the pointer tool shows every selectable object
        // When a deselection brings the count down to one, the object left over is not this one,
        // so neither branch runs and the list stays as it is.
        if (Project->GetSelectionCount() == 1 && Selected)
            view.SelectListedObject(this);
        else if (Project->GetSelectionCount() != 1)
            view.SelectListedObject(nullptr);
    }
    MarkChanged(ChangeCode::Selection, true);
}

void TMoveableMapObject::HandleProjectMessage(TMessage& message)
{
    // The two parameters of this message are object pointers, and it ends here without reaching
    // the base handler.
    if (message.Msg == WM_USER_UPDATE_CURSOR) {
        if (Shown)
            UpdateCursor(reinterpret_cast<TMapObject*>(message.WParam), reinterpret_cast<TMapObject*>(message.LParam));
        return;
    }
    TMapObject::HandleProjectMessage(message);
    // Requests go to shown objects only, but the layer message must reach hidden ones, or they
    // could not be shown again. A negative wParam means all layers; otherwise its low byte is
    // compared with Layer, so 0x0102 means layer 2.
    if (message.Msg == WM_USER_SELECT_REQUEST && Shown)
        OnSelectRequest(message);
    else if (message.Msg == WM_USER_SHOW_LAYER &&
             (message.WParam < 0 || static_cast<int8_t>(message.WParam & 0xFF) == Layer))
        SetShown(message.LParam != 0);
}

void TMoveableMapObject::HandleMouseMessage(TMessage& message)
{
    if (!Shown)
        return;
    TMapObject::HandleMouseMessage(message);
    // The rectangle also deselects: a selected object outside it loses its selection.
    if (message.Msg == WM_USER_SELECT_RECT && message.Data != nullptr)
        SetSelected(IntersectsRect(*static_cast<const TRect*>(message.Data)));
}

void TMoveableMapObject::HandleSelectedMessage(TMessage& message)
{
    if (!Shown)
        return;
    TMapObject::HandleSelectedMessage(message);
    if (message.Msg == WM_KEYDOWN)
        OnKeyDown(message);
    else if (message.Msg == WM_KEYUP)
        OnKeyUp(message);
    else if (message.Msg == WM_MOUSEMOVE)
        OnMouseMove(message);
}

void TMoveableMapObject::CanvasMouseDown(TMessage& message)
{
    const TPoint pointer = MessagePoint(message);
    // Must run before the first move, or DragClamped would use an old offset and the object would
    // jump. A pointer at 57 on an exact x of 49.5 gives 7.5, kept unrounded.
    DragOffset = TDoublePoint{pointer.x - ExactPosition.x, pointer.y - ExactPosition.y};
}

void TMoveableMapObject::OnButtonDown(TMessage& message)
{
    if (Project == nullptr)
        return;
    if (Project->MapTool == TMapTool::TapeMeasure)
        return;
    if (Project->MapTool == TMapTool::ObjectInfo) {
        TMapObject::OnButtonDown(message);
        return;
    }
    const bool shift = MouseShift(message);
    // A plain click on a selected object changes nothing, so a selected group stays together for a
    // drag; with Shift the object leaves the selection.
    if (Selected) {
        SetSelected(!shift);
    } else if (!shift) {
        // The request deselects objects, so it must come before this one is selected; in reverse
        // order it would undo the click.
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        SetSelected(true);
    }
}

void TMoveableMapObject::CanvasMouseUp(TMessage&)
{
    if (!Moved)
        return;
    // Cleared so that a second release marks no further change.
    Moved = false;
    MarkChanged(ChangeCode::Moved, true);
}

void TMoveableMapObject::MapResized(int width, int height)
{
    TMapObject::MapResized(width, height);
    if (Deletable)
        return;
    // An object at x = 500 of width 40 goes to 360 when the map shrinks to 400.
    if (width < Position.x)
        Position.x = width - Width;
    if (height < Position.y)
        Position.y = height - Height;
    // ExactPosition still holds the old value, so SetPosition sees the change made to Position
    // above. Passing whole pixels also drops any fraction.
    SetPosition(Position.x, Position.y);
}

void TMoveableMapObject::DrawOutline(bool& alsoWindow)
{
    const TRect rect = GetRect();
    // One pixel larger on each side, so the border lies around the object: for columns 90 to 129
    // the inverted ones are 89 and 130.
    InvertFrame(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1, alsoWindow);
}

void TMoveableMapObject::SetInvertingPen(TCanvas& canvas, int width)
{
    canvas.SetPenMode(TPenMode::Not);
    canvas.SetPen(Qt::black, width, TPenStyle::Solid);
    // Without a clear brush the rectangle's inside would be painted as well as its border.
    canvas.SetBrushClear();
}

void TMoveableMapObject::InvertFrame(int left, int top, int right, int bottom, bool alsoWindow)
{
    if (TCanvas* map = MapCanvas()) {
        SetInvertingPen(*map);
        map->Rectangle(left, top, right, bottom);
    }
    // The four edges are this method's own copies, so a DrawFrame override may change them without
    // touching the caller's values.
    if (alsoWindow)
        DrawFrame(left, top, right, bottom);
}

void TMoveableMapObject::DrawCrossMarks(TPoint point, bool alsoWindow)
{
    if (TCanvas* map = MapCanvas()) {
        // The pen is set here too, so the marks do not depend on what was drawn before.
        SetInvertingPen(*map);
        for (const auto& [from, to] : CrossMarkLines(point))
            map->Line(from.x, from.y, to.x, to.y);
    }
    if (!alsoWindow)
        return;
    if (TCanvas* window = WindowCanvas()) {
        const float zoom = WindowZoom();
        SetInvertingPen(*window, ZoomedPenWidth(zoom));
        for (const auto& [from, to] : ZoomedCrossMarkLines(point, zoom))
            window->Line(from.x, from.y, to.x, to.y);
    }
}

void TMoveableMapObject::UpdateScreenPosition()
{
    ScreenPosition = Position;
}

void TMoveableMapObject::ChangeFinished(uint8_t code)
{
    TMapObject::ChangeFinished(code);
    // Going back uses SetPosition, which marks a change of its own unless the two positions
    // already agree.
    if (code == ChangeCode::Moved && LastChange == ChangeCode::Moved)
        SetPosition(PreviousPosition.x, PreviousPosition.y);
}

bool TMoveableMapObject::HitTest(int x, int y) const
{
    const TRect rect = GetRect();
    // Right and bottom are outside, so an object with left 90 and width 40 is hit from 90 to 129.
    // Visible is tested here, Shown only in HitTestPoint.
    return Visible && rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

void TMoveableMapObject::Redraw(QPainter* canvas)
{
    if (Shown)
        Draw(canvas);
}

void TMoveableMapObject::RedrawOutline()
{
    if (Selected && Shown) {
        // The outline goes on the map bitmap alone here; OnMouseMove is what asks for the window
        // as well.
        bool alsoWindow = false;
        DrawOutline(alsoWindow);
    }
}

bool TMoveableMapObject::HitTestPoint(TPoint point) const
{
    return Shown && HitTest(point.x, point.y);
}

// ---- Geometry of the outline marks ------------------------------------------------------------------

namespace {
// Half a zoomed pixel, which centres map pixels in the window.
int HalfZoom(float zoom)
{
    // Cut, not rounded: zoom 3 gives 1, zoom 4 gives 2, zoom 1 gives 0.
    return TruncToInt(0.5 * zoom);
}
} // namespace

// Runs the border through the centres of the zoomed pixels. At zoom 4, left 10 becomes 42; right
// 20 becomes 80 - (2 - 1) = 79, one past 78, the centre of pixel 19. At zoom 1 the rectangle is
// unchanged.
TRect ZoomedFrameRect(int left, int top, int right, int bottom, float zoom)
{
    const double z = zoom;
    const int h = HalfZoom(zoom);
    const int a = zoom > 1.0f ? 1 : 0;
    return TRect{TruncToInt(left * z + h), TruncToInt(top * z + h), TruncToInt(right * z - (h - a)),
                 TruncToInt(bottom * z - (h - a))};
}

int ZoomedPenWidth(float zoom)
{
    // Small zooms round to 0, so the width is held at 1 or more.
    return std::max(1, RoundSingle(zoom));
}

std::vector<std::pair<TPoint, TPoint>> CrossMarkLines(TPoint p)
{
    // With the end point excluded, the ticks cover distances 18 to 26 on either side, nine pixels
    // each. That is why the numbers before and after the point differ by one.
    return {{{p.x, p.y - 26}, {p.x, p.y - 17}},
            {{p.x, p.y + 18}, {p.x, p.y + 27}},
            {{p.x - 26, p.y}, {p.x - 17, p.y}},
            {{p.x + 18, p.y}, {p.x + 27, p.y}}};
}

std::vector<std::pair<TPoint, TPoint>> ZoomedCrossMarkLines(TPoint p, float zoom)
{
    const double z = zoom;
    const int h = HalfZoom(zoom);
    // This correction shortens the ticks at the zoomed ends: none below zoom 1, 1 at about zoom 2,
    // otherwise 2. At zoom 4 (h = 2, e = 2) a and b are both 72 and c and d both 104, so opposite
    // ticks match.
    const int e = zoom < 1.0f ? 0 : (std::fabs(z - 2.0) < 0.01 ? 1 : 2);
    const int cx = TruncToInt(p.x * z + h);
    const int cy = TruncToInt(p.y * z + h);
    const int a = TruncToInt(17 * z + h + e);
    const int b = TruncToInt(18 * z);
    const int c = TruncToInt(26 * z);
    const int d = TruncToInt(27 * z - (h + e));
    return {{{cx, cy - c}, {cx, cy - a}},
            {{cx, cy + b}, {cx, cy + d}},
            {{cx - c, cy}, {cx - a, cy}},
            {{cx + b, cy}, {cx + d, cy}}};
}

// ---- Outline canvases -------------------------------------------------------------------------------

TCanvas* TMoveableMapObject::MapCanvas() const
{
    return Project != nullptr ? Project->MapCanvas : nullptr;
}

TCanvas* TMoveableMapObject::WindowCanvas() const
{
    return Project != nullptr ? Project->WindowCanvas() : nullptr;
}

float TMoveableMapObject::WindowZoom() const
{
    // Without a project there is no window canvas either, so the value 1 then scales nothing.
    return Project != nullptr ? Project->Zoom : 1.0f;
}
