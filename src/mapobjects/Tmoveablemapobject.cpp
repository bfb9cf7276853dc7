/*
 * Gives map objects a rectangle, a shown flag, selection and a position that is kept twice:
 * ExactPosition holds the fractions, Position is its rounded pixel. SetPosition moves both
 * together and then refreshes the screen position. Project, mouse and key messages come in through
 * the Handle methods, which pass them to the base and then to the On... slots, several of them
 * empty here for derived classes to fill. SetSelected keeps the flag, the project's selection
 * count and the shell's object list in step.
 */
#include "mapobjects/Tmoveablemapobject.h"

#include "mapobjects/Tprojectstream.h"
#include "platform/Messagequeue.h"
#include "platform/Shellview.h"
#include "project/Tproject.h"

#include <cmath>

TMoveableMapObject::TMoveableMapObject(TProject* project, TPoint position) : TMapObject(project)
{
    Shown = true;
    Selectable = true;
    Position = position;
    ExactPosition = ToDoublePoint(position);
    PreviousPosition = ExactPosition;
    UpdateScreenPosition();
}

// The copy takes the source's current ExactPosition as its PreviousPosition, so going back from a
// move returns it to where it was copied, not to the source's earlier place.
TMoveableMapObject::TMoveableMapObject(const TMoveableMapObject& source)
    : TMapObject(source), Shown(source.Shown), Moved(source.Moved), Reserved(source.Reserved),
      Width(source.Width), Height(source.Height), Position(source.Position), HotSpot(source.HotSpot),
      DragOffset(source.DragOffset), ExactPosition(source.ExactPosition), PreviousPosition(source.ExactPosition)
{
    Selectable = source.Selectable;
    UpdateScreenPosition();
}

// These reads carry no field numbers: their order alone tells which value is which, so it must not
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
}

TMoveableMapObject::TMoveableMapObject(TProject* project, TProjectStream& stream) : TMapObject(project, stream)
{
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
}

TMoveableMapObject::~TMoveableMapObject()
{
    if (Selected && Project != nullptr)
        Project->SetSelectionCount(Project->GetSelectionCount() - 1);
}

// Field numbers 0 to 8 must stay matched, in number and type, with those in the stream
// constructor. The base writes first and the class ID is set after it, so that these numbers count
// under this class.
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

// With Position (100, 100), HotSpot (15, 15) and a size of 31 x 31 the rectangle is 85 to 116 on
// both axes, and 115 is the last pixel inside.
TRect TMoveableMapObject::GetRect() const
{
    const int left = Position.x - HotSpot.x;
    const int top = Position.y - HotSpot.y;
    return TRect{left, top, left + Width, top + Height};
}

// ---- Added operations -------------------------------------------------------------------------------

void TMoveableMapObject::SetShown(bool shown)
{
    if (shown == Shown)
        return;
    Shown = shown;
    // A hidden object must not stay selected: HandleProjectMessage passes the select request to
    // shown objects only, so it would miss the call that clears the selection.
    Selectable = shown;
    if (!shown)
        SetSelected(false);
    if (Project != nullptr && Project->NotifyChanges)
        Project->PostMessage(WM_USER_REPAINT);
}

void TMoveableMapObject::SetPosition(double x, double y)
{
    // A move under 1e-8 on both axes is no move, which avoids a needless change mark.
    if (std::fabs(x - ExactPosition.x) < 1e-8 && std::fabs(y - ExactPosition.y) < 1e-8)
        return;
    // The fractions stay in ExactPosition and Position is derived from it, so rounding does not
    // add up over many small moves. PreviousPosition is left alone for ChangeFinished.
    ExactPosition = TDoublePoint{x, y};
    Position = RoundDoublePoint(ExactPosition);
    UpdateScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

void TMoveableMapObject::OnSelectRequest(TMessage&)
{
    SetSelected(false);
}

void TMoveableMapObject::OnMouseMove(TMessage&) {}
void TMoveableMapObject::OnKeyDown(TMessage&) {}
void TMoveableMapObject::OnKeyUp(TMessage&) {}
void TMoveableMapObject::DrawFrame(int&, int&, int&, int&) {}
void TMoveableMapObject::DragTo(TMessage&) {}

// Turns a key press into the mouse move that a drag with the left button would send. From Position
// (100, 50), code 39 gives (101, 50); a key outside 37 to 40 gives a move to the present place.
TMessage TMoveableMapObject::KeyToMoveMessage(const TMessage& key)
{
    TMessage move;
    move.Msg = WM_MOUSEMOVE;
    move.WParam = MK_LBUTTON;
    TPoint p = Position;
    switch (key.WParam) {
    case 37: --p.x; break;
    case 38: --p.y; break;
    case 39: ++p.x; break;
    case 40: ++p.y; break;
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
    // Both comparisons are strict, so rectangles that only share an edge do not meet, and an empty
    // rectangle meets nothing.
    return left < right && top < bottom;
}

std::vector<TPoint> TMoveableMapObject::GetScreenRects() const
{
    return {Position};
}

// ---- Overrides --------------------------------------------------------------------------------------

void TMoveableMapObject::SetSelected(bool selected)
{
    if (selected == Selected)
        return;
    // The flag and the count must change before the object list is updated, as the choice below
    // reads both: a count of one lists this object, while a second selected object makes it two
    // and clears the list's selection.
    Selected = selected;
    if (Project != nullptr && Project->NotifyChanges)
        Project->SetSelectionCount(Project->GetSelectionCount() + (selected ? 1 : -1));
    ShellView& view = CurrentShellView();
    if (view.ObjectListExists() && Project != nullptr) {
        if (Selected && !Visible)
            Project->MapTool = PointerTool; // the pointer tool shows every selectable object
        if (Project->GetSelectionCount() == 1 && Selected)
            view.SelectListedObject(this);
        else if (Project->GetSelectionCount() != 1)
            view.SelectListedObject(nullptr);
    }
    MarkChanged(ChangeCode::Selection, true);
}

void TMoveableMapObject::HandleProjectMessage(TMessage& message)
{
    if (message.Msg == WM_USER_UPDATE_CURSOR) {
        if (Shown)
            UpdateCursor(reinterpret_cast<TMapObject*>(message.WParam), reinterpret_cast<TMapObject*>(message.LParam));
        return;
    }
    TMapObject::HandleProjectMessage(message);
    // Showing a layer is not tied to Shown, or a hidden object could never come back. A negative
    // WParam addresses every layer; otherwise its low byte must equal Layer.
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
    // The rectangle decides both ways: an object outside it loses its selection.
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
    // Keeps the grip point relative to the exact position: a press at x 105 on an object at 100.5
    // stores 4.5.
    DragOffset = TDoublePoint{LParamX(message.LParam) - ExactPosition.x, LParamY(message.LParam) - ExactPosition.y};
}

void TMoveableMapObject::OnButtonDown(TMessage& message)
{
    if (Project == nullptr)
        return;
    if (Project->MapTool == TapeMeasureTool)
        return;
    if (Project->MapTool == ObjectInfoTool) {
        TMapObject::OnButtonDown(message);
        return;
    }
    const bool shift = (message.WParam & MK_SHIFT) != 0;
    if (Selected) {
        SetSelected(!shift);
    } else if (!shift) {
        // The request makes shown objects drop their selection through OnSelectRequest. It must go
        // out before SetSelected(true), or this object would lose the selection again.
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        SetSelected(true);
    }
}

void TMoveableMapObject::CanvasMouseUp(TMessage&)
{
    // A press and release without a move leaves Moved unset and records no change.
    if (!Moved)
        return;
    Moved = false;
    MarkChanged(ChangeCode::Moved, true);
}

void TMoveableMapObject::MapResized(int width, int height)
{
    TMapObject::MapResized(width, height);
    // Only objects that cannot be deleted are pulled back inside the map. With a new width of 500,
    // an object 31 wide at x 600 goes to 469.
    if (Deletable)
        return;
    if (width < Position.x)
        Position.x = width - Width;
    if (height < Position.y)
        Position.y = height - Height;
    // ExactPosition still holds the old place here, so SetPosition sees the difference and brings
    // it into line.
    SetPosition(Position.x, Position.y);
}

void TMoveableMapObject::DrawOutline(bool&) {}

void TMoveableMapObject::UpdateScreenPosition()
{
    ScreenPosition = Position;
}

void TMoveableMapObject::ChangeFinished(uint8_t code)
{
    TMapObject::ChangeFinished(code);
    // SetPosition does not touch PreviousPosition, so it still holds the place to return to.
    if (code == ChangeCode::Moved && LastChange == ChangeCode::Moved)
        SetPosition(PreviousPosition.x, PreviousPosition.y);
}

bool TMoveableMapObject::HitTest(int x, int y) const
{
    const TRect rect = GetRect();
    // The right and bottom edges are outside, as in GetRect. Visible is tested here, while Shown
    // is added by HitTestPoint.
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
        bool alsoWindow = false;
        DrawOutline(alsoWindow);
    }
}

bool TMoveableMapObject::HitTestPoint(TPoint point) const
{
    return Shown && HitTest(point.x, point.y);
}
