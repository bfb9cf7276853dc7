/*
 * Moves an object about the project's pivot and along with the mouse pointer. Rotate and rescale
 * messages, and group drags in the matching tools, ask the pivot to map ReferencePosition, store
 * the answer in ExactPosition and round it into Position. The result depends on the pivot's
 * current angle or scale, so the pivot has to be updated before its objects. PreviousPosition
 * holds the point from which the next pointer step is measured.
 */
#include "mapobjects/TMapTool.h"
#include "mapobjects/TRotatableMapObject.h"

#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "project/TProject.h"

TRotatableMapObject::TRotatableMapObject(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    PreviousPosition = ExactPosition;
    ReferencePosition = ExactPosition;
}

TRotatableMapObject::TRotatableMapObject(const TRotatableMapObject& source)
    : TMoveableMapObject(source), ReferencePosition(source.ReferencePosition)
{
    PreviousPosition = source.PreviousPosition;
}

TRotatableMapObject::TRotatableMapObject(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    // Unlike the project stream below, these reads carry no field number, so their order matters.
    legacy.ReadDoublePoint(ReferencePosition);
    legacy.ReadDoublePoint(PreviousPosition);
}

TRotatableMapObject::TRotatableMapObject(TProject* project, TProjectStream& stream)
    : TMoveableMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TRotatableMapObject);
    stream.ReadDoublePoint(0, ReferencePosition);
    stream.ReadDoublePoint(1, PreviousPosition);
}

TRotatableMapObject::~TRotatableMapObject() = default;

void TRotatableMapObject::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    // The field numbers belong to this class ID, which is set after the base class has written its
    // own part. The stream constructor must use the same ID and numbers.
    stream.SetClassID(ClassIDs::TRotatableMapObject);
    stream.WriteDoublePoint(0, ReferencePosition);
    stream.WriteDoublePoint(1, PreviousPosition);
}

TRotationPoint* TRotatableMapObject::Pivot() const
{
    return Project != nullptr ? Project->RotationPoint : nullptr;
}

// ---- Added operations -------------------------------------------------------------------------------

void TRotatableMapObject::AttachToProject(TMessage& message)
{
    // A zero WParam keeps the project the object already has.
    if (message.WParam != 0)
        Project = reinterpret_cast<TProject*>(message.WParam);
    if (Project == nullptr || message.Data == nullptr)
        return;
    // Pasted copies keep their arrangement: the group's smallest corner goes to the paste point.
    const TPoint corner = *static_cast<const TPoint*>(message.Data);
    // With the corner at (40, 30) and the anchor at (100, 100), an object at (55, 30) moves to
    // (115, 100), still 15 to the right of the corner.
    Position.x += Project->AnchorPos.x - corner.x;
    Position.y += Project->AnchorPos.y - corner.y;
    ExactPosition = ToDoublePoint(Position);
    UpdateScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

void TRotatableMapObject::SaveGeometry()
{
    ReferencePosition = ExactPosition;
}

// The angle in the message is not read here. The pivot takes it from the same message and must
// have done so before this call, or the old angle is applied.
void TRotatableMapObject::Rotate(TMessage&)
{
    ApplyRotation();
    UpdateScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

void TRotatableMapObject::Rescale(TMessage&)
{
    RescaleAboutPivot();
    UpdateScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

void FollowPointer(TPoint pointer, bool ctrl, TDoublePoint dragOffset, TDoublePoint& exact, TPoint& rounded,
                   TDoublePoint& previous, TDoublePoint& reference)
{
    exact = TDoublePoint{pointer.x - dragOffset.x, pointer.y - dragOffset.y};
    rounded = RoundDoublePoint(exact);
    // The step is measured from the previous point, so this must come before previous is
    // overwritten. If exact.x goes from 50 to 53, a reference.x of 20 becomes 23.
    if (ctrl)
        reference = AddDoublePoints(reference, SubtractDoublePoints(exact, previous));
    previous = exact;
}

void TRotatableMapObject::TrackMouse(TMessage& message)
{
    FollowPointer(MessagePoint(message), MouseCtrl(message), DragOffset, ExactPosition, Position, PreviousPosition,
                  ReferencePosition);
}

// Without a pivot the position stays as it is. The screen position is left to the callers, which
// update it afterwards.
void TRotatableMapObject::RescaleAboutPivot()
{
    if (TRotationPoint* pivot = Pivot()) {
        ExactPosition = pivot->RescalePoint(ReferencePosition.x, ReferencePosition.y);
        Position = RoundDoublePoint(ExactPosition);
    }
}

void TRotatableMapObject::ApplyRotation()
{
    if (TRotationPoint* pivot = Pivot()) {
        ExactPosition = pivot->RotatePoint(ReferencePosition.x, ReferencePosition.y);
        Position = RoundDoublePoint(ExactPosition);
    }
}

// ---- Overrides --------------------------------------------------------------------------------------

void TRotatableMapObject::SetSelected(bool selected)
{
    if (selected == Selected)
        return;
    TMoveableMapObject::SetSelected(selected);
    // The check below is for deselection only, and needs a project that is not being torn down,
    // since it reads the map size and posts a message.
    if (selected || Project == nullptr || Project->Destroying)
        return;
    // An object left entirely outside the map is deleted, at the project's next safe point.
    if (!IntersectsRect(TRect{0, 0, Project->MapWidth, Project->MapHeight}))
        Project->PostMessage(WM_USER_DELETE_OBJECT, DELETE_LEFT_OFF_MAP, 0, this);
}

void TRotatableMapObject::HandleProjectMessage(TMessage& message)
{
    TMoveableMapObject::HandleProjectMessage(message);
    if (message.Msg == WM_USER_ATTACH_PASTED)
        AttachToProject(message);
}

void TRotatableMapObject::HandleSelectedMessage(TMessage& message)
{
    TMoveableMapObject::HandleSelectedMessage(message);
    switch (message.Msg) {
    case WM_USER_ROTATE_SELECTED: Rotate(message); break;
    case WM_USER_RESCALE_SELECTED: Rescale(message); break;
    case WM_USER_SAVE_GEOMETRY: SaveGeometry(); break;
    default: break;
    }
}

void TRotatableMapObject::CanvasMouseDown(TMessage& message)
{
    TMoveableMapObject::CanvasMouseDown(message);
    // Makes the first step of a drag start at the object's position at the press, not at the end
    // of an earlier move.
    PreviousPosition = ExactPosition;
}

void TRotatableMapObject::DrawOutline(bool& alsoWindow)
{
    TMoveableMapObject::DrawOutline(alsoWindow);
    if (SelectionCount() == 1)
        DrawCrossMarks(Position, alsoWindow);
}

bool TRotatableMapObject::IsVisibleInCurrentMode() const
{
    const uint8_t tool = CurrentTool();
    return TMoveableMapObject::IsVisibleInCurrentMode() || tool == RotateTool || tool == RescaleTool;
}

void TRotatableMapObject::OnSelectRequest(TMessage& message)
{
    // A zero LParam matches every layer. Otherwise the low byte is read as a signed layer number,
    // so 0xFF means -1 and 0x100 means layer 0. A request for another layer deselects the object.
    const bool layerMatches = message.LParam == 0 || static_cast<int8_t>(message.LParam & 0xFF) == Layer;
    SetSelected(message.WParam != 0 && layerMatches);
}

void TRotatableMapObject::DragTo(TMessage& message)
{
    const bool single = SelectionCount() == 1;
    const bool ctrl = MouseCtrl(message);
    switch (CurrentTool()) {
    case ToolCode(TMapTool::Pointer): TrackMouse(message); break;
    case RotateTool:
        // A group without Ctrl turns about the pivot, using the angle the pivot holds at this
        // moment. A single object, or any selection with Ctrl, follows the pointer instead.
        if (!single && !ctrl)
            ApplyRotation();
        else
            TrackMouse(message);
        break;
    case RescaleTool:
        if (!single && !ctrl)
            RescaleAboutPivot();
        else
            TrackMouse(message);
        break;
    default: break;
    }
    UpdateScreenPosition();
}
