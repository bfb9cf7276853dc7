/*
 * Keeps an angle and a scale for objects made of several points and combines them with the
 * project's pivot. Saving the geometry in the rotate or rescale tool stores reference values, and
 * each later step computes the angle or scale from them and the pivot, so errors do not build up.
 * With exactly one object selected, a message supplies the absolute value instead, and the current
 * one is sent back through the project for display. The drag and drawing helpers serve descendants
 * that have grab points.
 */
#include "mapobjects/TMapTool.h"
#include "mapobjects/TMultiPointMapObject.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "platform/ShellView.h"
#include "project/TProject.h"

#include <cmath>

double BearingOf(TDoublePoint first, TDoublePoint last)
{
    // Taking off a quarter turn makes map north the zero direction. The points go in as last, then
    // first, because the bearing runs from the last point to the first.
    const double bearing = DoubleAzimuth(last.x, last.y, first.x, first.y) - 0.5 * Pi;
    // Removes rounding noise of either sign around north, so a result such as -1e-16 becomes 0.
    return std::fabs(bearing) < 1e-12 ? 0.0 : bearing;
}

TMultiPointMapObject::TMultiPointMapObject(TProject* project, TPoint position) : TRotatableMapObject(project, position)
{}

TMultiPointMapObject::TMultiPointMapObject(const TMultiPointMapObject& source)
    : TRotatableMapObject(source), SelectedPoint(source.SelectedPoint), Angle(source.Angle),
      ReferenceAngle(source.ReferenceAngle), Scale(source.Scale), ReferenceScale(source.ReferenceScale)
{}

TMultiPointMapObject::TMultiPointMapObject(TProject* project, TLegacyStream& legacy)
    : TRotatableMapObject(project, legacy)
{
    // The order is the file's, not that of the class, where ReferenceAngle comes before Scale.
    // Sorting these reads to match the class would swap the two values.
    legacy.ReadDouble(Angle);
    legacy.ReadDouble(Scale);
    legacy.ReadDouble(ReferenceAngle);
    legacy.ReadDouble(ReferenceScale);
}

TMultiPointMapObject::TMultiPointMapObject(TProject* project, TProjectStream& stream)
    : TRotatableMapObject(project, stream)
{
    // Numbers start at 0 again under this class, so it must be set after the base has read its
    // fields and before the first read here.
    stream.SetClassID(ClassIDs::TMultiPointMapObject);
    stream.ReadDouble(0, Angle);
    stream.ReadDouble(1, Scale);
    stream.ReadDouble(2, ReferenceAngle);
    stream.ReadDouble(3, ReferenceScale);
}

TMultiPointMapObject::~TMultiPointMapObject() = default;

// SelectedPoint is not stored; a loaded object starts with no point picked.
void TMultiPointMapObject::Write(TProjectStream& stream) const
{
    TRotatableMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TMultiPointMapObject);
    stream.WriteDouble(0, Angle);
    stream.WriteDouble(1, Scale);
    stream.WriteDouble(2, ReferenceAngle);
    stream.WriteDouble(3, ReferenceScale);
}

void TMultiPointMapObject::ShowAngle()
{
    if (Project == nullptr)
        return;
    TMessage message;
    message.Msg = WM_USER_ROTATION_ANGLE;
    // Data points at the field itself, not at a copy.
    message.Data = &Angle;
    Project->SendMessage(message);
}

void TMultiPointMapObject::ShowScale()
{
    if (Project == nullptr)
        return;
    TMessage message;
    message.Msg = WM_USER_RESCALE_FACTOR;
    message.Data = &Scale;
    Project->SendMessage(message);
}

// ---- Added operations -------------------------------------------------------------------------------

void TMultiPointMapObject::SetAngle(double angle)
{
    // Stores the value only. Turning the position is left to RotateTo and ApplyRotation, which
    // call this.
    if (angle != Angle)
        Angle = angle;
}

void TMultiPointMapObject::SetScaleValue(double& scale)
{
    // The reference changes too, so a later rescale builds on the entered value: after setting 2,
    // a pivot scale of 1.5 gives 3.
    Scale = ReferenceScale = scale;
    if (Project != nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

void TMultiPointMapObject::RotateTo(double& angle)
{
    // Turns by the difference, so this must come before SetAngle, after which the difference would
    // be 0. From 1.0 to 1.5 the position turns by 0.5. Without a pivot the position stays and only
    // the angle changes.
    if (TRotationPoint* pivot = Pivot())
        ExactPosition = pivot->RotatePointBy(angle - Angle, ExactPosition.x, ExactPosition.y);
    ReferencePosition = ExactPosition;
    Position = RoundDoublePoint(ExactPosition);
    SetAngle(angle);
    ReferenceAngle = Angle;
    ShowAngle();
}

int TMultiPointMapObject::PickPointAt(int&, int&)
{
    // This base has no grab points. The result 0 tells OnMouseMove to leave the cursor alone in
    // the pointer tool.
    SelectedPoint = NoPointSelected;
    return 0;
}

void TMultiPointMapObject::DragPoints(TMessage& message, bool picked, const std::function<void(TMessage&)>& movePicked)
{
    const bool ctrl = MouseCtrl(message);
    // A picked point matters in the pointer and rescale tools, not in the rotate tool. With other
    // tools nothing moves.
    switch (CurrentTool()) {
    case ToolCode(TMapTool::Pointer):
        if (picked && SelectionCount() <= 1)
            movePicked(message);
        else
            TrackMouse(message);
        break;
    case RotateTool: {
        const TRotationPoint* pivot = Pivot();
        if (pivot != nullptr && pivot->Active && !ctrl)
            ApplyRotation();
        else
            TrackMouse(message);
        break;
    }
    case RescaleTool:
        if (!ctrl && (picked || (SelectionCount() > 1 && !MouseShift(message))))
            RescaleAboutPivot();
        else
            TrackMouse(message);
        break;
    default: break;
    }
}

void TMultiPointMapObject::InvertPointChain(const std::vector<TPoint>& points, TPoint centre, bool alsoWindow)
{
    const bool pointerTool = CurrentTool() == TMapTool::Pointer;
    const auto draw = [&](TCanvas& canvas, float zoom) {
        const auto at = [zoom](TPoint p) { return ScalePoint(zoom, p); };
        // Written as i + 1 because size() - 1 would wrap round for an empty list. A single point
        // gives no line.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const TPoint a = at(points[i]);
            const TPoint b = at(points[i + 1]);
            // Line leaves out its end point, so at zoom 1 a joint between two lines is inverted
            // once; inverted twice, it would vanish.
            canvas.Line(a.x, a.y, b.x, b.y);
        }
        if (pointerTool) {
            const TPoint m = at(centre);
            // The arms reach 5 pixels each way, the 6 being the excluded end. Only the centre is
            // scaled, so the cross keeps its size at every zoom.
            canvas.Line(m.x, m.y - 5, m.x, m.y + 6);
            canvas.Line(m.x - 5, m.y, m.x + 6, m.y);
        }
    };
    if (TCanvas* map = MapCanvas()) {
        SetInvertingPen(*map);
        draw(*map, 1.0f);
    }
    if (!alsoWindow)
        return;
    if (TCanvas* window = WindowCanvas()) {
        const float zoom = WindowZoom();
        SetInvertingPen(*window, ZoomedPenWidth(zoom)); // the pen the frames left
        draw(*window, zoom);
    }
}

// ---- Overrides --------------------------------------------------------------------------------------

void TMultiPointMapObject::OnButtonDown(TMessage& message)
{
    // The base handler can change the selection, so the count is read after it.
    TRotatableMapObject::OnButtonDown(message);
    if (SelectionCount() != 1)
        return;
    // The main window shows this object's own angle or scale.
    if (CurrentTool() == RotateTool)
        ShowAngle();
    else if (CurrentTool() == RescaleTool)
        ShowScale();
}

void TMultiPointMapObject::OnMouseMove(TMessage& message)
{
    const uint8_t tool = CurrentTool();
    // Grab points are looked up here only while the button is up, so this step does not replace
    // the picked point in mid-drag.
    if ((message.WParam & MK_LBUTTON) == 0 && (tool == TMapTool::Pointer || tool == RescaleTool)) {
        TPoint pointer = MessagePoint(message);
        // In the pointer tool the project has set the cursor for the object under the pointer: only a
        // handle changes it.
        const int cursor = PickPointAt(pointer.x, pointer.y);
        // In the rescale tool a cursor of 0 is set as well, which takes away the one shown for a
        // grab point.
        if (cursor != 0 || tool != TMapTool::Pointer)
            CurrentShellView().SetMapCursor(cursor);
    }
    TRotatableMapObject::OnMouseMove(message);
}

void TMultiPointMapObject::SaveGeometry()
{
    TRotatableMapObject::SaveGeometry();
    // Only the active tool's reference is renewed. It is the fixed start from which ApplyRotation
    // and RescaleAboutPivot compute each step.
    if (CurrentTool() == RotateTool) {
        ReferenceAngle = Angle;
    } else if (CurrentTool() == RescaleTool) {
        ReferenceScale = Scale;
        PreviousPosition = ExactPosition;
    }
}

void TMultiPointMapObject::Rotate(TMessage& message)
{
    // For a single object Data holds an absolute angle as a double; otherwise the turn comes from
    // the pivot.
    if (SelectionCount() == 1) {
        if (message.Data != nullptr)
            RotateTo(*static_cast<double*>(message.Data));
    } else {
        ApplyRotation();
    }
    UpdateScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

void TMultiPointMapObject::Rescale(TMessage& message)
{
    if (SelectionCount() == 1) {
        if (message.Data != nullptr)
            SetScaleValue(*static_cast<double*>(message.Data));
    } else {
        RescaleAboutPivot();
    }
    UpdateScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

void TMultiPointMapObject::RescaleAboutPivot()
{
    // Multiplies the reference, not the current scale: with reference 2, pivot scales of 1.5 and
    // then 1.6 give 3 and 3.2, not 4.8.
    if (TRotationPoint* pivot = Pivot())
        Scale = pivot->Scale * ReferenceScale;
    if (SelectionCount() == 1)
        ShowScale();
    TRotatableMapObject::RescaleAboutPivot();
}

void TMultiPointMapObject::ApplyRotation()
{
    if (TRotationPoint* pivot = Pivot())
        SetAngle(ReferenceAngle + pivot->Angle);
    if (SelectionCount() == 1)
        ShowAngle();
    TRotatableMapObject::ApplyRotation();
}
