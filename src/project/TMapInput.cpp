// The map's mouse and keys: the control's handlers of every tool, point inputs ended or cancelled, rubber
// bands on the view's overlay, and the keyboard on the map.
#include "project/TMapInput.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TConnectPanel.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TRotationPoint.h"
#include "platform/ShellView.h"
#include "project/TMapTools.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Turns the map control's mouse and key messages into actions of the current tool. ControlMessage
// sends them to the handlers; press, move and release each look up the tool's placing gesture and
// hand the work to it, or fall back on their own branches for tools without one. A press stores
// the state that the following moves and the release depend on, such as AnchorPos and
// SurfaceUnderPress. Rubber bands are lists of marks in control pixels, drawn once to show and a
// second time to remove. Tab and the arrow keys go through SelectNextObject, which moves the
// selection and HoverObject together.
constexpr intptr_t VK_TAB_KEY = 9;
constexpr intptr_t VK_RETURN_KEY = 13;
constexpr intptr_t VK_CONTROL_KEY = 17;
constexpr intptr_t VK_DELETE_KEY = 46;
// Virtual-key codes of letters equal their upper-case ASCII codes, so these match whether or not
// Shift is held.
constexpr intptr_t KeyD = 'D';
constexpr intptr_t KeyT = 'T';

// The difference of two comparisons gives -1, 0 or 1: for -7 it is 0 - 1 = -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// The paint can's cursor over the object under the pointer: the can over the map or a shape it colours.
int PaintCanCursor(const TMapObject* hover)
{
    return hover == nullptr || KindHasTrait(hover->Kind, TKindTrait::Paintable) ? MapCursor::PaintCan : MapCursor::No;
}

// Orders the corners so that left <= right and top <= bottom: {50, 40, 10, 90} becomes {10, 40,
// 50, 90}.
TRect Normalised(const TRect& r)
{
    return TRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

} // namespace

// ---- The control's mouse handlers -------------------------------------------------------------------

void TMapInput::ControlMessage(const TMessage& message)
{
    const int x = LParamX(message.LParam);
    const int y = LParamY(message.LParam);
    switch (message.Msg) {
    case WM_MOUSEMOVE: MapMouseMove(message.WParam, x, y); break;
    case WM_LBUTTONDOWN: MapMouseDown(TMouseButton::Left, message.WParam, x, y); break;
    // The second press of a quick right double click comes as WM_RBUTTONDBLCLK; taken as a plain
    // press, it fills the menu again for the release that follows.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: MapMouseDown(TMouseButton::Right, message.WParam, x, y); break;
    case WM_LBUTTONUP: MapMouseUp(TMouseButton::Left, message.WParam, x, y); break;
    case WM_RBUTTONUP: MapMouseUp(TMouseButton::Right, message.WParam, x, y); break;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click: the double click, then the press itself.
        MapDblClick();
        // MapMouseDown reads Project.MapTool afresh, so the press acts with whatever tool
        // MapDblClick has left selected.
        MapMouseDown(TMouseButton::Left, message.WParam, x, y);
        break;
    // For a key, LParam carries the MK_ bits rather than a position; x and y mean nothing here.
    case WM_KEYDOWN: MapKeyDown(message.WParam, message.LParam); break;
    default: break;
    }
}

// Drops the collected points without calling the gesture's DoubleClick, so nothing is finished
// from them. The tool itself stays selected.
void TMapInput::CancelPointInput()
{
    Project.PointsCollecting = false;
    Project.PointList.clear();
    EraseRubberBand();
    Project.SendMessage(WM_USER_REPAINT);
}

void TMapInput::MapMouseDown(TMouseButton button, intptr_t keys, int x, int y)
{
    ShellView& view = CurrentShellView();
    view.SetMapHints(false);
    view.HideHistoryPanel();
    // PressPos is set by a press of either button, while AnchorPos below is set only once the
    // press is known to belong to the tool.
    Project.PointerPos = PressPos = PreviousPointerPos = TPoint{x, y};
    if (button == TMouseButton::Left)
        PointerLeftPress = false;
    // Map pixels times Zoom give control pixels, cut towards zero: a press at x = 101 with zoom
    // 1.5 gives 151. Without a drag this remains the shape's corner.
    ShapeCorner =
        TPoint{TruncToInt(x * static_cast<double>(Project.Zoom)), TruncToInt(y * static_cast<double>(Project.Zoom))};
    if (button == TMouseButton::Right) {
        // The object under the press fills the menu afresh; the release shows it.
        Project.ClearPopupMenu();
        Project.HoverObject = Project.ObjectUnderPoint(Project.PointerPos);
    }
    const uint8_t tool = Project.MapTool;
    const TMapToolInfo info = PlacingOfTool(tool);
    const TPlacingGesture* gesture = FindPlacingGesture(info.Placing);
    // A right press goes further only for a gesture that can be dragged with the right button. For
    // any other tool it ends here, after cancelling a point input if the tool has one.
    if (button != TMouseButton::Left && (gesture == nullptr || gesture->RightDrag == nullptr)) {
        if (gesture != nullptr && gesture->PointInput)
            CancelPointInput();
        return;
    }
    view.FocusMap();
    ShiftAtPress = (keys & MK_SHIFT) != 0;
    Project.AnchorPos = Project.PointerPos;
    // Judged by HoverObject as it was before the press acts, since a gesture or a zoom below may
    // change what lies under the pointer; the last line of this method looks it up again.
    SurfaceUnderPress = Project.HoverObject != nullptr && Project.MapSurface != nullptr &&
        Project.HoverObject == &Project.MapSurface->AsMapObject();
    // On the bare surface drawing is always allowed; over anything else, holding Ctrl forbids it.
    DrawingAllowed = SurfaceUnderPress || (keys & MK_CONTROL) == 0;
    if (gesture != nullptr) {
        if (gesture->Press != nullptr)
            gesture->Press(Project, info, keys);
    } else {
        switch (static_cast<TMapTool>(tool)) {
        case TMapTool::Rotate:
        case TMapTool::Rescale: {
            // The angle or factor can be typed only while there is an active rotation point.
            // Without one the field is also set to 0, so that no value of an earlier turn is left
            // standing.
            const bool active = Project.RotationPoint != nullptr && Project.RotationPoint->Active;
            const TMeasureField field =
                tool == TMapTool::Rotate ? TMeasureField::RotationAngle : TMeasureField::RescaleFactor;
            view.SetMeasureEnabled(field, active);
            if (!active)
                view.SetMeasureValue(field, 0.0);
            break;
        }
        case TMapTool::TapeMeasure:
            view.SetMeasureValue(TMeasureField::Distance, 0.0);
            // The last tape line and its end marks are no longer in Band, so EraseRubberBand
            // cannot remove them; only a redraw does.
            Project.SendMessage(WM_USER_REPAINT);
            break;
        case TMapTool::ZoomIn: Project.ZoomIn(); break;
        case TMapTool::ZoomOut: Project.ZoomOut(); break;
        default: break;
        }
    }
    Project.HoverObject = Project.ObjectUnderPoint(Project.PointerPos);
}

void TMapInput::MapMouseMove(intptr_t keys, int x, int y)
{
    ShellView& view = CurrentShellView();
    Project.PointerPos = TPoint{x, y};
    // Once set, this holds until the next left press, even if the pointer comes back to PressPos.
    if (PointsDiffer(Project.PointerPos, PressPos))
        PointerLeftPress = true;
    view.UpdateMagnifier(x, y);
    Project.UpdatePointerStatus(true);
    // During a simulation the magnifier and the status still follow the pointer, but nothing is
    // dragged or drawn.
    if (!Session().Project.SimulationAtRest)
        return;
    const uint8_t tool = Project.MapTool;
    const TMapToolInfo info = PlacingOfTool(tool);
    const TPlacingGesture* gesture = FindPlacingGesture(info.Placing);
    if ((keys & MK_LBUTTON) != 0) {
        if (gesture != nullptr) {
            if (gesture->Drag != nullptr)
                gesture->Drag(Project, info, keys);
        } else if (IsOneOfTools(tool, {TMapTool::Pointer, TMapTool::Rotate, TMapTool::Rescale, TMapTool::MapGrid})) {
            // A drag that began on an object draws no selection band; only one that began on the
            // surface does.
            if (SurfaceUnderPress)
                DrawRubberShape(false, false, keys, false);
        } else if (tool == TMapTool::TapeMeasure) {
            // Without a map grid there is no scale to measure by, and the distance shown is 0.
            view.SetMeasureValue(
                TMeasureField::Distance,
                Project.MapGrid != nullptr ? Project.MapGrid->MapDistance(Project.AnchorPos, Project.PointerPos) : 0.0);
            DrawRubberLine(1);
        }
    }
    // This does not ask for a held button: between the clicks of a point input the line follows
    // the free pointer from AnchorPos.
    if (gesture != nullptr && gesture->PointInput) {
        if (Project.PointsCollecting)
            DrawRubberLine((info.Options & PlacingOption::LineWidth) != 0 ? Project.LineWidth : 1);
    } else if (gesture != nullptr && gesture->RightDrag != nullptr && (keys & MK_RBUTTON) != 0) {
        gesture->RightDrag(Project, info, keys);
    } else if (tool == TMapTool::DataConnector) {
        if (ConnectPanel().FirstChosen())
            DrawThinRubberLine();
    } else if (tool == TMapTool::PaintCan) {
        view.SetMapCursor(PaintCanCursor(Project.HoverObject));
    }
    // Set last, so that it still holds the position of the earlier move while this one is handled.
    PreviousPointerPos = Project.PointerPos;
}

void TMapInput::MapMouseUp(TMouseButton button, intptr_t keys, int x, int y)
{
    ShellView& view = CurrentShellView();
    const uint8_t tool = Project.MapTool;
    const TMapToolInfo info = PlacingOfTool(tool);
    const TPlacingGesture* gesture = FindPlacingGesture(info.Placing);
    view.SetMapHints(MapHintsInTool(tool));
    // The menu was filled at the press. Returning here leaves the press state and the tool
    // untouched.
    if (button == TMouseButton::Right && (tool == TMapTool::Pointer || tool == TMapTool::MapGrid)) {
        Project.ShowPopupMenu();
        return;
    }
    const bool rightDrags = gesture != nullptr && gesture->RightDrag != nullptr;
    if (button != TMouseButton::Left && !rightDrags && tool != TMapTool::Pointer && tool != TMapTool::MapGrid)
        return;
    Project.ReleasePos = Project.PointerPos = TPoint{x, y};
    // Tells the gesture whether this was a drag or a click: a release exactly on AnchorPos gives
    // false.
    const bool differs = PointsDiffer(Project.ReleasePos, Project.AnchorPos);
    if (button != TMouseButton::Middle) {
        if (gesture != nullptr) {
            if (gesture->Release != nullptr)
                gesture->Release(Project, info, button, keys, differs);
        } else {
            switch (static_cast<TMapTool>(tool)) {
            case TMapTool::Pointer:
            case TMapTool::Rotate:
            case TMapTool::Rescale:
            case TMapTool::MapGrid:
                if (SurfaceUnderPress) {
                    // Cleared first, so that one press can lead to one selection only.
                    SurfaceUnderPress = false;
                    // Dragged up or to the left, the band's corners come reversed: the objects are asked
                    // about the rectangle itself.
                    TRect rect = Normalised(DrawRubberShape(false, false, keys, true));
                    // EraseRubberBand changes the overlay without showing it, so the erased band
                    // would stay visible until this call.
                    Project.PaintToScreen();
                    TMessage message;
                    message.Msg = WM_USER_SELECT_RECT;
                    // The message points at a local variable, so it has to be sent and handled
                    // before this block ends; a posted one would find the rectangle gone.
                    message.Data = &rect;
                    Project.SendMessage(message);
                }
                break;
            case TMapTool::DataConnector:
                EraseRubberBand();
                Project.PaintToScreen();
                break;
            case TMapTool::TapeMeasure:
                // The tape line stays until the next redraw, with its two end marks.
                Band.clear();
                // With Band already empty, neither these circles nor the line are inverted away
                // when the next band is drawn.
                DrawCircleMark(Project.AnchorPos);
                DrawCircleMark(Project.PointerPos);
                Project.PaintToScreen();
                break;
            case TMapTool::ObjectInfo:
                if (Session().Program.Defaults.Project.AutoHideQueryInfo)
                    view.HideInfoPanel();
                break;
            default: break;
            }
        }
    }
    // A placing tool is used once, unless Shift is held; of the project's own tools only the zoom goes.
    const bool stays = gesture != nullptr
        ? gesture->KeepsTool
        : IsOneOfTools(tool,
                       {TMapTool::Pointer, TMapTool::ObjectInfo, TMapTool::Rotate, TMapTool::Rescale,
                        TMapTool::PaintCan, TMapTool::TapeMeasure, TMapTool::MapGrid, TMapTool::DataConnector});
    if ((keys & MK_SHIFT) == 0 && !stays)
        Project.SelectMapTool(ToolCode(TMapTool::Pointer));
    // A point input runs over many clicks, so its points and DrawingAllowed must outlive the
    // release. The gesture was looked up before the tool could change above, so it is still that
    // of the released tool.
    if (gesture == nullptr || !gesture->PointInput) {
        DrawingAllowed = false;
        Project.PointsCollecting = false;
        Project.PointList.clear();
    }
}

void TMapInput::MapDblClick()
{
    // Without collected points in progress a double click does nothing here, and ControlMessage
    // goes on to the ordinary press.
    if (!DrawingAllowed || !Project.PointsCollecting)
        return;
    DoubleClickDone = true;
    DrawingAllowed = false;
    Project.PointsCollecting = false;
    EraseRubberBand();
    const TMapToolInfo info = PlacingOfTool(Project.MapTool);
    const TPlacingGesture* gesture = FindPlacingGesture(info.Placing);
    // PointList is still full at this call and is emptied only after it, so the gesture can build
    // its object from the points.
    if (gesture != nullptr && gesture->DoubleClick != nullptr)
        gesture->DoubleClick(Project, info);
    Project.PointList.clear();
    Project.PostMessage(WM_USER_REPAINT); // the lines of the input go
    // A sensor path gives up its tool after one input; the other point inputs keep theirs for the
    // next.
    if ((info.Options & PlacingOption::SensorPath) != 0)
        Project.SelectMapTool(ToolCode(TMapTool::Pointer));
}

// ---- Rubber bands -----------------------------------------------------------------------------------

const std::vector<TRubberMark>& TMapInput::RubberBand()
{
    // Marks drawn before a redraw must be forgotten: inverting them again on a fresh overlay would
    // draw them instead of removing them.
    if (BandGeneration != Project.OverlayGeneration)
        Band.clear(); // the overlay was cleared by a redraw: the band is gone with it
    return Band;
}

// Draws with an inverting pen, so the same call shows marks on the first pass and removes them on
// the second. That works only if both passes use the same marks and the same zoom, which sets the
// pen width.
void TMapInput::DrawMarks(const std::vector<TRubberMark>& marks)
{
    if (marks.empty())
        return;
    TCanvas* canvas = Project.WindowCanvas();
    if (canvas == nullptr)
        return;
    // Pen widths grow with the zoom but never fall below one pixel: zoom 0.3 still gives 1, zoom 3
    // gives 3.
    const int scale = std::max(1, RoundSingle(Project.Zoom));
    canvas->SetPenMode(TPenMode::Not);
    canvas->SetBrushClear();
    for (const TRubberMark& mark : marks) {
        canvas->SetPen(Qt::black, scale * mark.Width, mark.Dashed ? TPenStyle::Dot : TPenStyle::Solid);
        const TRect& b = mark.Box;
        switch (mark.Shape) {
        case TRubberMark::TShape::Rectangle: canvas->Rectangle(b.left, b.top, b.right, b.bottom); break;
        case TRubberMark::TShape::Ellipse: canvas->Ellipse(b.left, b.top, b.right, b.bottom); break;
        case TRubberMark::TShape::Line: canvas->Line(b.left, b.top, b.right, b.bottom); break;
        case TRubberMark::TShape::Arc:
            // Qt counts arc angles in sixteenths of a degree, so a half turn of 180 degrees is
            // passed as 2880.
            if (b.Width() > 0 && b.Height() > 0)
                canvas->Painter().drawArc(QRect(b.left, b.top, b.Width(), b.Height()),
                                          TruncToInt(mark.StartAngle * 16.0), TruncToInt(mark.SpanAngle * 16.0));
            break;
        }
    }
    // Put back so that later drawing on this canvas does not invert as well.
    canvas->SetPenMode(TPenMode::Copy);
    // The canvas belongs to the overlay: what it drew stays there until the next redraw.
    BandGeneration = Project.OverlayGeneration;
}

void TMapInput::EraseRubberBand()
{
    // Drawing the same marks again inverts them back.
    std::vector<TRubberMark> marks = RubberBand();
    // The marks are copied before this, because RubberBand returns a reference to Band itself.
    Band.clear();
    DrawMarks(marks);
}

void TMapInput::SetRubberBand(std::vector<TRubberMark> marks)
{
    // The order matters: the old band is inverted away while Band still describes it, and the new
    // marks are drawn before the move below empties them.
    EraseRubberBand();
    DrawMarks(marks);
    Band = std::move(marks);
    // Set here too, because DrawMarks returns before doing so when there are no marks or no
    // canvas.
    BandGeneration = Project.OverlayGeneration;
    Project.PaintToScreen();
}

// Four shapes come from the same two points. With zoom 2, anchor (10, 10) and pointer (30, 25), a
// is (20, 20) and c is (60, 50). Plain gives {20, 20, 60, 50}; Shift centres it on the anchor,
// {-20, -10, 60, 50}; equalSided gives {20, 20, 50, 50}; equalSided with Shift takes the distance
// 50 as half side, {-30, -30, 70, 70}.
TRect TMapInput::DrawRubberShape(bool dashed, bool equalSided, intptr_t keys, bool eraseOnly)
{
    const double zoom = Project.Zoom;
    const TPoint a{TruncToInt(Project.AnchorPos.x * zoom), TruncToInt(Project.AnchorPos.y * zoom)};
    const TPoint c{TruncToInt(Project.PointerPos.x * zoom), TruncToInt(Project.PointerPos.y * zoom)};
    const bool shift = (keys & MK_SHIFT) != 0;
    if (ShiftAtPress && !shift) {
        // Shift let go: the band drawn about the press point gives way to a full redraw.
        ShiftAtPress = false;
        Project.SendMessage(WM_USER_REPAINT);
    }
    auto toMap = [this](const TRect& r) {
        const double inverse = Project.InverseZoom;
        return TRect{TruncToInt(r.left * inverse), TruncToInt(r.top * inverse), TruncToInt(r.right * inverse),
                     TruncToInt(r.bottom * inverse)};
    };
    if (eraseOnly) {
        EraseRubberBand();
        return toMap(BandRect);
    }
    TRect rect;
    if (!equalSided) {
        if (shift) {
            const int hx = std::abs(c.x - a.x);
            const int hy = std::abs(c.y - a.y);
            rect = TRect{a.x - hx, a.y - hy, a.x + hx, a.y + hy};
        } else {
            rect = TRect{a.x, a.y, c.x, c.y};
        }
    } else if (shift) {
        const int half = TruncToInt(std::hypot(static_cast<double>(c.x - a.x), static_cast<double>(c.y - a.y)));
        rect = TRect{a.x - half, a.y - half, a.x + half, a.y + half};
    } else {
        // The shorter side wins, and Sign keeps the direction of the drag: from (20, 20) to (-20,
        // 50) the side is 30 and the corner (-10, 50).
        const int side = std::min(std::abs(c.x - a.x), std::abs(c.y - a.y));
        ShapeCorner = TPoint{a.x + side * Sign(c.x - a.x), a.y + side * Sign(c.y - a.y)};
        rect = TRect{a.x, a.y, ShapeCorner.x, ShapeCorner.y};
    }
    std::vector<TRubberMark> marks;
    TRubberMark band;
    band.Shape = IsOneOfTools(Project.MapTool, {TMapTool::Circle, TMapTool::Ellipse}) ? TRubberMark::TShape::Ellipse
                                                                                      : TRubberMark::TShape::Rectangle;
    // Only the drawn box is put in order; BandRect and the result keep the corners as dragged,
    // which tell the direction.
    band.Box = Normalised(rect);
    band.Dashed = dashed;
    marks.push_back(band);
    if (IsOneOfTools(Project.MapTool, {TMapTool::Square, TMapTool::Rectangle, TMapTool::Circle, TMapTool::Ellipse})) {
        // With Shift the shape lies round the press point, so that is its centre; otherwise it is
        // the middle of the rectangle.
        const TPoint centre = shift ? a : TPoint{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        for (const TRubberMark& mark : CrossMarks(centre))
            marks.push_back(mark);
    }
    SetRubberBand(std::move(marks));
    BandRect = rect;
    return toMap(rect);
}

// The arms reach 5 map pixels before the point and 6 after it, scaled by the zoom: at zoom 2, a
// point at x = 50 gets a line from 40 to 62.
std::vector<TRubberMark> TMapInput::CrossMarks(TPoint point) const
{
    const int before = TruncToInt(5.0 * Project.Zoom);
    const int after = TruncToInt(6.0 * Project.Zoom);
    TRubberMark horizontal;
    horizontal.Shape = TRubberMark::TShape::Line;
    horizontal.Box = TRect{point.x - before, point.y, point.x + after, point.y};
    TRubberMark vertical = horizontal;
    vertical.Box = TRect{point.x, point.y - before, point.x, point.y + after};
    return {horizontal, vertical};
}

void TMapInput::DrawCrossMark(TPoint point)
{
    // A copy is needed: SetRubberBand clears Band while erasing, then draws the old marks again
    // together with the cross.
    std::vector<TRubberMark> marks = RubberBand();
    for (const TRubberMark& mark : CrossMarks(point))
        marks.push_back(mark);
    SetRubberBand(std::move(marks));
}

void TMapInput::DrawCircleMark(TPoint point)
{
    // A mark that stays until the next redraw: it is not part of the band.
    const double zoom = Project.Zoom;
    TRubberMark mark;
    mark.Shape = TRubberMark::TShape::Ellipse;
    mark.Box = TRect{TruncToInt((point.x - 5) * zoom), TruncToInt((point.y - 5) * zoom),
                     TruncToInt((point.x + 6) * zoom), TruncToInt((point.y + 6) * zoom)};
    // DrawMarks also stamps BandGeneration, so a band from before a redraw has to be dropped
    // first, or RubberBand would take it for one still shown.
    DrawMarks({mark});
}

void TMapInput::DrawRubberLine(int width)
{
    const double zoom = Project.Zoom;
    TRubberMark line;
    line.Shape = TRubberMark::TShape::Line;
    // The ends are not put in order as a rectangle's are: a line from (10, 40) to (50, 5) would
    // turn into the other diagonal, (10, 5) to (50, 40).
    line.Box = TRect{TruncToInt(Project.AnchorPos.x * zoom), TruncToInt(Project.AnchorPos.y * zoom),
                     TruncToInt(Project.PointerPos.x * zoom), TruncToInt(Project.PointerPos.y * zoom)};
    line.Width = std::max(width, 1);
    SetRubberBand({line});
    BandRect = line.Box;
}

void TMapInput::DrawThinRubberLine()
{
    DrawRubberLine(1);
}

// Draws a half circle whose diameter runs from the press point to the pointer. With zoom 1, press
// (0, 0) and pointer (10, 0), the centre is (5, 0), the radius 5 and the start angle 0, so the arc
// goes over the top back to the press point.
void TMapInput::DrawRubberArc(int width)
{
    const double zoom = Project.Zoom;
    const double ax = Project.AnchorPos.x * zoom;
    const double ay = Project.AnchorPos.y * zoom;
    const double px = Project.PointerPos.x * zoom;
    const double py = Project.PointerPos.y * zoom;
    const double cx = 0.5 * (ax + px);
    const double cy = 0.5 * (ay + py);
    const double radius = 0.5 * std::hypot(px - ax, py - ay);
    TRubberMark arc;
    arc.Shape = TRubberMark::TShape::Arc;
    arc.Box = TRect{TruncToInt(cx - radius), TruncToInt(cy - radius), TruncToInt(cx + radius), TruncToInt(cy + radius)};
    arc.Width = std::max(width, 1);
    // From the pointer, counter-clockwise on the screen (y down), half a turn to the press point.
    arc.StartAngle = std::atan2(-(py - cy), px - cx) * 180.0 / Pi;
    arc.SpanAngle = 180.0;
    SetRubberBand({arc});
}

// ---- Keyboard ---------------------------------------------------------------------------------------

void TMapInput::MapKeyDown(intptr_t key, intptr_t keys)
{
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    bool followUp = false;
    // Returns a copy, so the loops over it are not disturbed if handling an object changes the
    // object list or the selection.
    auto selected = [] {
        std::vector<TMapObject*> objects;
        for (TMapObject* object : MapObjectList().Items())
            if (object->Selected)
                objects.push_back(object);
        return objects;
    };
    auto editSelected = [&] {
        // One press opens one dialog: the selected object's that the selection counts. The sensors and
        // the platform of a carrier follow its selection uncounted, and their dialog is the one the
        // carrier opens.
        for (TMapObject* object : selected())
            if (dynamic_cast<TMoveableMapObject*>(object) != nullptr) {
                object->EditProperties(&Project, false);
                return;
            }
    };
    switch (key) {
    case VK_DELETE_KEY: Project.DeleteSelectedObjects(); break;
    case VK_CONTROL_KEY:
        if (Project.MapTool == TMapTool::PaintCan)
            CurrentShellView().SetMapCursor(PaintCanCursor(Project.HoverObject));
        break;
    case VK_TAB_KEY:
        // Shift steps backwards; Ctrl adds to the selection instead of replacing it.
        SelectNextObject(!shift, ctrl, key);
        followUp = true;
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // Arrow keys choose a neighbour only when pressed alone, and not while the map grid tool
        // is active.
        if (Project.MapTool != TMapTool::MapGrid && !ctrl && !shift) {
            SelectNextObject(true, false, key);
            followUp = true;
        }
        break;
    case VK_RETURN_KEY:
        if (Project.GetSelectionCount() == 1)
            editSelected();
        break;
    case KeyD:
        if (ctrl && Project.GetSelectionCount() == 1)
            editSelected();
        break;
    case KeyT:
        if (ctrl && Project.GetSelectionCount() >= 1) {
            Project.TogglingGivenMode = true;
            // Each object flips by its own mode: selected together, modes 0 and 1 become 1 and 0,
            // and any other value becomes 0.
            for (TMapObject* object : selected())
                object->SetGivenMode(object->GivenMode == 0 ? 1 : 0);
            Project.TogglingGivenMode = false;
            Project.UpdatePointerStatus(true);
            Project.PostMessage(WM_USER_REPAINT);
        }
        break;
    default: break;
    }
    if (!followUp)
        return;
    // The pointer position follows the newly chosen object, so what depends on PointerPos works as
    // if the mouse were over it.
    Project.PointerPos = Project.HoverObject != nullptr ? Project.HoverObject->GetPosition() : TPoint{0, 0};
    if (Project.MapTool == TMapTool::ObjectInfo && Project.HoverObject != nullptr)
        Project.HoverObject->ShowInInfoPanel(
            TPoint{TruncToInt(Project.PointerPos.x * static_cast<double>(Project.Zoom)),
                   TruncToInt(Project.PointerPos.y * static_cast<double>(Project.Zoom))});
}

// Tab walks the object list in its order and wraps round; an arrow key picks by screen position.
// Both start from the first selected moveable object, and the chosen one becomes HoverObject,
// which MapKeyDown uses afterwards.
void TMapInput::SelectNextObject(bool forward, bool ctrl, intptr_t key)
{
    const std::vector<TMapObject*> objects = MapObjectList().Items();
    const int count = static_cast<int>(objects.size());
    if (count == 0)
        return;
    auto candidate = [this](TMapObject* object) {
        return dynamic_cast<TMoveableMapObject*>(object) != nullptr && object->Selectable &&
            object != static_cast<TMapObject*>(Project.MapGrid);
    };
    // With nothing selected, the first candidate is selected to give the step below a place to
    // start from.
    if (Project.GetSelectionCount() == 0) {
        const auto first = std::find_if(objects.begin(), objects.end(), candidate);
        if (first != objects.end())
            (*first)->SetSelected(true);
    }
    int current = count;
    for (int i = 0; i < count; ++i)
        if (objects[static_cast<std::size_t>(i)]->Selected &&
            dynamic_cast<TMoveableMapObject*>(objects[static_cast<std::size_t>(i)]) != nullptr) {
            current = i;
            break;
        }
    // If no selected object was found, current is still count, and this turns it into 0, a valid
    // index since the list is not empty.
    current %= count;
    TMapObject* currentObject = objects[static_cast<std::size_t>(current)];
    TMapObject* choice = currentObject;
    if (key == VK_TAB_KEY) {
        // With Ctrl the request is left out, and the loop passes over objects already selected, so
        // each press adds one more.
        if (!ctrl)
            Project.SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        int index = current;
        do {
            // Adding count keeps the backward step from going negative: from 0 of 5 it gives 4.
            // The loop ends at the starting index at the latest, so it stops even when nothing
            // else fits.
            index = forward ? (index + 1) % count : (index - 1 + count) % count;
            TMapObject* object = objects[static_cast<std::size_t>(index)];
            if (candidate(object) && !(ctrl && object->Selected))
                break;
        } while (index != current);
        choice = objects[static_cast<std::size_t>(index)];
    } else {
        const TPoint from = currentObject->ScreenPosition;
        int best = 100000000;
        for (TMapObject* object : objects) {
            // The static_cast is valid because candidate has already found the object to be a
            // TMoveableMapObject.
            if (object == currentObject || !candidate(object) || !static_cast<TMoveableMapObject*>(object)->Shown)
                continue;
            const TPoint to = object->ScreenPosition;
            const int dx = to.x - from.x;
            const int dy = to.y - from.y;
            bool ahead = false;
            int across = 0;
            int along = 0;
            switch (key) {
            case VK_LEFT:
                ahead = to.x <= from.x;
                across = std::abs(dy);
                along = -dx;
                break;
            case VK_RIGHT:
                ahead = to.x >= from.x;
                across = std::abs(dy);
                along = dx;
                break;
            case VK_UP:
                ahead = to.y <= from.y;
                across = std::abs(dx);
                along = -dy;
                break;
            case VK_DOWN:
                ahead = to.y >= from.y;
                across = std::abs(dx);
                along = dy;
                break;
            default: break;
            }
            // Only objects less than 50 pixels off the axis count, and the nearest along it wins,
            // the earlier one on a tie. For the right arrow from (100, 100), (160, 130) is 60
            // away, (140, 90) wins with 40, and (120, 160) is out, being 60 off.
            if (ahead && across < 50 && along < best) {
                best = along;
                choice = object;
            }
        }
        // If nothing lies that way, choice is still the current object, which is selected again
        // below.
        currentObject->SetSelected(false);
    }
    // The fallback to index 0 can land on an object that is not moveable; it must not be selected.
    if (dynamic_cast<TMoveableMapObject*>(choice) == nullptr)
        return;
    choice->SetSelected(true);
    Project.HoverObject = choice;
}
