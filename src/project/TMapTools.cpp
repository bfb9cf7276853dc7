// The map tools of the project: the tool table, the placing factory, changing tools, the control's
// mouse handlers for every tool, point inputs, rubber bands on the view's overlay, hover and the pointer
// status, the auto-scroll and the wheel, and the keyboard on the map.
#include "project/TMapTools.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TConnectPanel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TRotationPoint.h"
#include "mapobjects/TTwoPointMapObject.h"
#include "mapobjects/Strings.h"
#include "platform/ProgramHome.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "mapobjects/TGroundSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

// ---- The tool table ---------------------------------------------------------------------------------

const std::vector<TMapToolInfo>& MapTools()
{
    static const std::vector<TMapToolInfo> tools = [] {
        using P = TPlacingKind;
        // The project's own tools, which place no object of a kind.
        std::vector<TMapToolInfo> table{
            {TMapTool::Pointer, "Pointer", MapCursor::Default, TKind{}, P::None},
            {TMapTool::ObjectInfo, "Object Info", MapCursor::Help, TKind{}, P::None},
            {TMapTool::Rotate, "Rotate", MapCursor::Default, TKind{}, P::None},
            {TMapTool::Rescale, "Rescale", MapCursor::Default, TKind{}, P::None},
            {TMapTool::PaintCan, "Paint Can", MapCursor::PaintCan, TKind{}, P::None, PlacingOption::InOutputMode},
            {TMapTool::TapeMeasure, "Tape Measure", MapCursor::Cross, TKind{}, P::None},
            {TMapTool::ZoomIn, "Zoom in", MapCursor::Zoom, TKind{}, P::None},
            {TMapTool::ZoomOut, "Zoom out", MapCursor::Zoom, TKind{}, P::None},
            {TMapTool::MapGrid, "Map Grid", MapCursor::Default, TKind{}, P::None},
            {TMapTool::DataConnector, "Data Connector", MapCursor::Cable, TKind{}, P::None},
            // The condition-number plot's tool draws its rubber band, but no record places with it: the
            // plots come from project files only, so the tool stays unavailable.
            {TMapTool::ConditionNumberPlot, "Condition Number Plot", MapCursor::Cross, TKind::ConditionNumberPlot,
             P::PlotBox},
        };
        // The tools the kind records place with.
        for (const TKindRecord* record : TKindRegistry::Instance().ProductionRecords())
            for (const TKindRecord::TToolPlacer& tool : record->Tools)
                table.push_back({tool.Tool, tool.Name, tool.Cursor, record->Kind, tool.How, tool.Options});
        std::stable_sort(table.begin(), table.end(), [](const TMapToolInfo& a, const TMapToolInfo& b) {
            return ToolCode(a.Code) < ToolCode(b.Code);
        });
        return table;
    }();
    return tools;
}

const TMapToolInfo* FindMapTool(uint8_t code)
{
    for (const TMapToolInfo& info : MapTools())
        if (info.Code == code)
            return &info;
    return nullptr;
}

int GetToolCursor(uint8_t code)
{
    const TMapToolInfo* info = FindMapTool(code);
    return info != nullptr ? info->Cursor : MapCursor::Cross;
}

bool IsMapToolAvailable(uint8_t code)
{
    const TMapToolInfo* info = FindMapTool(code);
    if (info == nullptr)
        return false;
    if (info->Placing == TPlacingKind::None)
        return true;
    // A placed object must be readable from the file it will be saved in.
    const TKindRegistry& registry = TKindRegistry::Instance();
    if (!registry.CanPlace(code) || !registry.CanCreateTagged(KindCode(info->Kind)))
        return false;
    // A project holds one camera at most.
    if (KindHasTrait(KindCode(info->Kind), TKindTrait::OnePerProject) && FindMapObjectOfKind(info->Kind) != nullptr)
        return false;
    return info->Placing != TPlacingKind::Sensor || IsMapToolAvailable(ToolCode(TMapTool::InstrumentTower));
}

// ---- Helpers ----------------------------------------------------------------------------------------

namespace {

constexpr intptr_t VK_TAB_KEY = 9;
constexpr intptr_t VK_RETURN_KEY = 13;
constexpr intptr_t VK_CONTROL_KEY = 17;
constexpr intptr_t VK_DELETE_KEY = 46;
constexpr intptr_t KeyD = 'D';
constexpr intptr_t KeyT = 'T';

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

bool ShowHints()
{
    const TConfiguration* configuration = Session().Program.Configuration;
    return configuration == nullptr || configuration->ShowHints;
}

bool OneOf(uint8_t tool, std::initializer_list<TMapTool> tools)
{
    return std::find(tools.begin(), tools.end(), tool) != tools.end();
}

// The paint can's cursor over the object under the pointer: the can over the map or a shape it colours.
int PaintCanCursor(const TMapObject* hover)
{
    return hover == nullptr || KindHasTrait(hover->Kind, TKindTrait::Paintable) ? MapCursor::PaintCan : MapCursor::No;
}

TRect Normalised(const TRect& r)
{
    return TRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

} // namespace

// ---- The placing gestures ---------------------------------------------------------------------------

// What the mouse does for each placing kind: when the tool is selected, at the press, while the left
// button drags (and the right one, for a gesture it drags too), at the release and at a double click. The
// handlers below act by the placing kind of the tool's row; the project's own tools, which place nothing,
// they handle by the tool.
class TPlacingGestures
{
public:
    using TTool = const TMapToolInfo&;
    struct TGesture
    {
        void (*Select)(TProject&, TTool) = nullptr;
        void (*Press)(TProject&, TTool, intptr_t keys) = nullptr;
        void (*Drag)(TProject&, TTool, intptr_t keys) = nullptr;
        void (*RightDrag)(TProject&, TTool, intptr_t keys) = nullptr; // set: the right button drags too
        void (*Release)(TProject&, TTool, TMouseButton button, intptr_t keys, bool differs) = nullptr;
        void (*DoubleClick)(TProject&, TTool) = nullptr;
        bool PointInput = false; // a series of presses: another button cancels it, and it keeps the tool
        bool KeepsTool = false; // the tool stays after an object, Shift or not
    };

    static const TGesture* Find(TPlacingKind how)
    {
        using P = TPlacingKind;
        static const std::map<TPlacingKind, TGesture> gestures{
            {P::AtPress, {.Press = PlaceAtPress}},
            {P::Sensor, {.Press = [](TProject& p, TTool, intptr_t keys) { p.PlaceSensor(keys); }}},
            {P::Line, {.Press = StartDrag, .Drag = DragLine, .Release = ReleaseLine}},
            {P::Arc, {.Press = StartDrag, .Drag = DragArc, .Release = ReleaseLine}},
            {P::Box, {.Press = StartBox, .Drag = DragBox, .Release = ReleaseBox}},
            {P::SquareBox,
             {.Press = StartBox, .Drag = DragSquare, .RightDrag = RightDragSquare, .Release = ReleaseSquare}},
            {P::PlotBox, {.Drag = DragPlotBox, .Release = ReleasePlotBox}},
            {P::FreeHand,
             {.Press = StartFreeHand, .Drag = DragFreeHand, .Release = ReleaseFreeHand, .KeepsTool = true}},
            {P::Clicks, {.Press = Click, .DoubleClick = EndClicks, .PointInput = true, .KeepsTool = true}},
            {P::ImageAtPress,
             {.Select = [](TProject& p, TTool) { p.ImportImage(); },
              .Press = PlaceImage,
              .Drag = ShowImageCursor,
              .KeepsTool = true}},
            {P::Import, {.Select = Import, .Press = BackToPointer, .Drag = ShowImageCursor, .KeepsTool = true}},
        };
        const auto found = gestures.find(how);
        return found != gestures.end() ? &found->second : nullptr;
    }

private:
    static bool Has(TTool tool, uint8_t option) { return (tool.Options & option) != 0; }
    static uint8_t Flag(TTool tool) { return Has(tool, PlacingOption::Flagged) ? 1 : 0; }
    static int Width(const TProject& p, TTool tool) { return Has(tool, PlacingOption::LineWidth) ? p.LineWidth : 1; }
    // Whether a released drag makes its object: always, or for a tool made only by dragging, when the
    // release lies away from a press where drawing was allowed.
    static bool Made(const TProject& p, TTool tool, bool differs)
    {
        return !Has(tool, PlacingOption::OnlyDragged) || (p.DrawingAllowed && differs);
    }
    static double Measure(const TProject& p, TPoint a, TPoint b)
    {
        return p.MapGrid != nullptr ? p.MapGrid->MapDistance(a, b) : 0.0;
    }
    static TMapObject* Place(TProject& p, TTool tool, TPoint first, TPoint second)
    {
        return p.PlaceObject(ToolCode(tool.Code), first, second, Flag(tool));
    }
    // The band is gone: the object, or a redraw that takes the band's trace away.
    static void PlaceOrRepaint(TProject& p, TTool tool, bool made, TPoint first, TPoint second)
    {
        if (made)
            Place(p, tool, first, second);
        else
            p.PostMessage(WM_USER_REPAINT);
    }

    static void PlaceAtPress(TProject& p, TTool tool, intptr_t) { Place(p, tool, p.AnchorPos, p.AnchorPos); }
    static void PlaceImage(TProject& p, TTool tool, intptr_t)
    {
        Place(p, tool, p.AnchorPos, p.AnchorPos);
        p.SelectMapTool(ToolCode(TMapTool::Pointer));
    }
    static void BackToPointer(TProject& p, TTool, intptr_t) { p.SelectMapTool(ToolCode(TMapTool::Pointer)); }
    static void Import(TProject& p, TTool tool)
    {
        TPlacement placement;
        placement.Project = &p;
        placement.Tool = ToolCode(tool.Code);
        TKindRegistry::Instance().Place(placement);
        if (!CurrentShellView().SelectPointerTool())
            p.SetMapTool(ToolCode(TMapTool::Pointer));
    }
    static void ShowImageCursor(TProject& p, TTool, intptr_t)
    {
        if (p.ImageFileName.size() > 1)
            CurrentShellView().SetMapCursor(MapCursor::PlaceObject);
    }

    static void StartDrag(TProject&, TTool tool, intptr_t)
    {
        if (Has(tool, PlacingOption::Measured))
            CurrentShellView().SetMeasureValue(TMeasureField::Distance, 0.0);
    }
    static void DragLine(TProject& p, TTool tool, intptr_t)
    {
        if (Has(tool, PlacingOption::Measured))
            CurrentShellView().SetMeasureValue(TMeasureField::Distance, Measure(p, p.AnchorPos, p.PointerPos));
        p.DrawRubberLine(1);
    }
    static void DragArc(TProject& p, TTool tool, intptr_t)
    {
        if (Has(tool, PlacingOption::Measured))
            CurrentShellView().SetMeasureValue(TMeasureField::Distance, Measure(p, p.AnchorPos, p.PointerPos));
        p.DrawRubberArc(1);
    }
    static void ReleaseLine(TProject& p, TTool tool, TMouseButton, intptr_t, bool differs)
    {
        p.EraseRubberBand();
        p.PaintToScreen();
        PlaceOrRepaint(p, tool, Made(p, tool, differs), p.AnchorPos, p.PointerPos);
    }

    // A box starts afresh; with Shift it grows from the press point as its middle, marked by a cross.
    static void StartBox(TProject& p, TTool tool, intptr_t keys)
    {
        StartDrag(p, tool, keys);
        p.EraseRubberBand();
        if (p.ShiftAtPress)
            p.DrawCrossMark(TPoint{TruncToInt(p.AnchorPos.x * static_cast<double>(p.Zoom)),
                                   TruncToInt(p.AnchorPos.y * static_cast<double>(p.Zoom))});
    }
    static void DragBox(TProject& p, TTool tool, intptr_t keys)
    {
        const TRect r = p.DrawRubberShape(false, false, keys, false);
        if (!Has(tool, PlacingOption::Measured))
            return;
        ShellView& view = CurrentShellView();
        view.SetMeasureValue(TMeasureField::Distance, Measure(p, TPoint{r.left, r.top}, TPoint{r.right, r.top}));
        view.SetMeasureValue(TMeasureField::Height, Measure(p, TPoint{r.left, r.top}, TPoint{r.left, r.bottom}));
    }
    static void ReleaseBox(TProject& p, TTool tool, TMouseButton, intptr_t keys, bool differs)
    {
        p.DrawRubberShape(false, false, keys, true);
        p.PaintToScreen();
        PlaceOrRepaint(p, tool, Made(p, tool, differs), p.AnchorPos, p.PointerPos);
    }
    static void DragSquare(TProject& p, TTool tool, intptr_t keys)
    {
        const TRect r = p.DrawRubberShape(false, true, keys, false);
        if (Has(tool, PlacingOption::Measured))
            CurrentShellView().SetMeasureValue(TMeasureField::Distance,
                                               Measure(p, TPoint{r.left, r.top}, TPoint{r.right, r.top}));
    }
    static void RightDragSquare(TProject& p, TTool, intptr_t keys) { p.DrawRubberShape(false, true, keys, false); }
    // A square dragged with the right button is made from the press alone.
    static void ReleaseSquare(TProject& p, TTool tool, TMouseButton button, intptr_t keys, bool differs)
    {
        const TRect r = p.DrawRubberShape(false, true, keys, true);
        p.PaintToScreen();
        PlaceOrRepaint(p, tool, Made(p, tool, differs || button == TMouseButton::Right),
                       TPoint{std::min(r.left, r.right), std::min(r.top, r.bottom - 1)},
                       TPoint{std::max(r.left, r.right), std::max(r.top, r.bottom)});
    }
    static void DragPlotBox(TProject& p, TTool, intptr_t keys) { p.DrawRubberShape(true, false, keys, false); }
    static void ReleasePlotBox(TProject& p, TTool tool, TMouseButton, intptr_t keys, bool differs)
    {
        p.DrawRubberShape(true, false, keys, true);
        p.PaintToScreen();
        PlaceOrRepaint(p, tool, Made(p, tool, differs), TPoint{p.PointerPos.x - 1, p.PointerPos.y - 1}, p.AnchorPos);
    }

    static void StartFreeHand(TProject& p, TTool, intptr_t) { p.PointList.push_back(p.PointerPos); }
    static void DragFreeHand(TProject& p, TTool tool, intptr_t)
    {
        const TPoint last = p.PointList.empty() ? p.PointerPos : p.PointList.back();
        p.PointList.push_back(p.PointerPos);
        p.DrawInputLine(last, p.PointerPos, p.DrawingColor, Width(p, tool));
    }
    static void ReleaseFreeHand(TProject& p, TTool tool, TMouseButton, intptr_t, bool)
    {
        if (p.DrawingAllowed)
            Place(p, tool, p.AnchorPos, p.PointerPos);
        p.PostMessage(WM_USER_REPAINT); // the free-hand trace goes
    }

    // The second press of the double click that ended an input starts none.
    static void Click(TProject& p, TTool tool, intptr_t)
    {
        if (p.DoubleClickDone) {
            p.DoubleClickDone = false;
            return;
        }
        p.EraseRubberBand();
        if (p.PointsCollecting && !p.PointList.empty())
            p.DrawInputLine(p.PointList.back(), p.PointerPos,
                            Has(tool, PlacingOption::SensorPath) ? QColor(255, 0, 0) : p.DrawingColor, Width(p, tool));
        else
            p.PointsCollecting = true;
        p.PointList.push_back(p.PointerPos);
    }
    static void EndClicks(TProject& p, TTool tool) { Place(p, tool, p.AnchorPos, p.PointerPos); }
};

namespace {

// How the tool places: the placing of the record that places with it (a test's record first), else its row
// of the table (the project's own tools place nothing, and a test's placer alone places as the program's
// record of the tool says).
TMapToolInfo PlacingOfTool(uint8_t tool)
{
    if (const TKindRecord* record = TKindRegistry::Instance().FindPlacing(tool))
        for (const TKindRecord::TToolPlacer& placer : record->Tools)
            if (tool == placer.Tool && placer.How != TPlacingKind::None)
                return TMapToolInfo{placer.Tool, placer.Name, placer.Cursor, record->Kind, placer.How, placer.Options};
    const TMapToolInfo* info = FindMapTool(tool);
    return info != nullptr ? *info : TMapToolInfo{};
}

// The gesture of the tool's placing kind; null for the project's own tools.
const TPlacingGestures::TGesture* GestureOf(const TMapToolInfo& info)
{
    return TPlacingGestures::Find(info.Placing);
}

} // namespace

bool MapMouseKnowsPlacing(TPlacingKind how)
{
    return TPlacingGestures::Find(how) != nullptr;
}

// ---- Changing tools ---------------------------------------------------------------------------------

void TProject::SetMapTool(uint8_t tool)
{
    if (tool == MapTool)
        return;
    ShellView& view = CurrentShellView();
    if (tool != TMapTool::ZoomIn && tool != TMapTool::ZoomOut && !SelectingTool)
        SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    PreviousMapTool = MapTool;
    MapTool = tool;
    view.SetMapHints(ShowHints() && (tool == TMapTool::Pointer || tool == TMapTool::ObjectInfo));
    view.SetMapCursor(GetToolCursor(tool));
    // A double click of the last tool's input stops no press of this one.
    DoubleClickDone = false;
    const TMapToolInfo info = PlacingOfTool(tool);
    const TPlacingGestures::TGesture* gesture = GestureOf(info);
    if (tool == TMapTool::Rotate)
        view.ShowRotationAngle(0.0, false);
    else if (gesture != nullptr && gesture->Select != nullptr)
        gesture->Select(*this, info);
    else
        LineWidth = 1;
    if (tool != TMapTool::ObjectInfo)
        view.HideInfoPanel();
    SendMessage(WM_USER_TOOL_CHANGED, tool);
    if (PreviousMapTool == TMapTool::TapeMeasure)
        PostMessage(WM_USER_REPAINT);
}

void TProject::SelectMapTool(uint8_t tool)
{
    const bool selecting = SelectingTool;
    SelectingTool = true;
    if (!CurrentShellView().PressMapToolButton(tool)) {
        // No window: the tool of the button that the window would press.
        const bool ownButton = OneOf(tool,
                                     {TMapTool::TapeMeasure, TMapTool::Rotate, TMapTool::Rescale, TMapTool::PaintCan,
                                      TMapTool::MapGrid, TMapTool::ObjectInfo});
        SetMapTool(ownButton ? tool : ToolCode(TMapTool::Pointer));
    }
    SelectingTool = selecting;
}

// ---- Placing objects --------------------------------------------------------------------------------

TMapObject* TProject::PlaceObject(uint8_t tool, TPoint first, TPoint second, uint8_t flag, TMapObject* carrier)
{
    TPlacement placement;
    placement.Project = this;
    placement.Tool = tool;
    placement.First = first;
    placement.Second = second;
    placement.Points = PointList;
    placement.Flag = flag;
    placement.LineWidth = LineWidth;
    placement.OutputMode = OutputMode;
    placement.ImageFileName = ImageFileName;
    placement.Carrier = carrier;
    TMapObject* object = TKindRegistry::Instance().Place(placement);
    if (object != nullptr && tool == TMapTool::RealTimeServer)
        RealTimeServer = object;
    return object;
}

void TProject::PlaceSensor(intptr_t keys)
{
    TMapObject* carrier = nullptr;
    if ((keys & MK_CONTROL) == 0 && HoverObject != nullptr &&
        KindHasTrait(HoverObject->Kind, TKindTrait::TakesPlacedSensors))
        carrier = HoverObject;
    else
        carrier = PlaceObject(ToolCode(TMapTool::InstrumentTower), AnchorPos, AnchorPos, 0);
    if (carrier != nullptr)
        PlaceObject(MapTool, AnchorPos, AnchorPos, 0, carrier);
}

void TProject::ImportImage()
{
    ShellView& view = CurrentShellView();
    ImageFileName.clear();
    auto& folders = Session().Program.Folders;
    TFileQuestion question;
    question.Title = "Import Image";
    question.Filter = "Bitmap Image (*.bmp)|*.bmp|JPEG Image (*.jpg; *.jpeg)|*.jpg;*.jpeg";
    question.FilterIndex = ImageFilterIndex;
    question.MustExist = true;
    if (Session().Program.Defaults.MainForm.SaveWorkingFolders && folders.ImageInputFolder.size() > 1) {
        question.InitialFolder = folders.ImageInputFolder;
    } else {
        const TConfiguration* configuration = Session().Program.Configuration;
        question.InitialFolder = configuration != nullptr ? configuration->ProgramFolder : ProgramHomeFolder();
    }
    if (!CurrentPrompter().OpenFileName(question)) {
        if (!view.SelectPointerTool())
            SetMapTool(ToolCode(TMapTool::Pointer));
        return;
    }
    folders.ImageInputFolder = ExtractDirectory(question.FileName);
    ImageFileName = question.FileName;
    ImageFilterIndex = question.FilterIndex;
    view.SetMapCursor(MapCursor::PlaceObject);
}

void TProject::CalibrateGrid(double length)
{
    if (MapGrid == nullptr)
        return;
    if (MapTool == TMapTool::TapeMeasure) {
        MapGrid->CalibrateSpacing(length, AnchorPos, ReleasePos);
        return;
    }
    for (TMapObject* object : MapObjectList().Items()) {
        auto* line = dynamic_cast<TTwoPointMapObject*>(object);
        if (!object->Selected || line == nullptr || !KindHasTrait(object->Kind, TKindTrait::MeasuredLength))
            continue;
        MapGrid->CalibrateSpacing(length, line->Position, line->EndPoint);
        return;
    }
}

// ---- The control's mouse handlers -------------------------------------------------------------------

void TProject::ControlMessage(const TMessage& message)
{
    const int x = LParamX(message.LParam);
    const int y = LParamY(message.LParam);
    switch (message.Msg) {
    case WM_MOUSEMOVE: MapMouseMove(message.WParam, x, y); break;
    case WM_LBUTTONDOWN: MapMouseDown(TMouseButton::Left, message.WParam, x, y); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: MapMouseDown(TMouseButton::Right, message.WParam, x, y); break;
    case WM_LBUTTONUP: MapMouseUp(TMouseButton::Left, message.WParam, x, y); break;
    case WM_RBUTTONUP: MapMouseUp(TMouseButton::Right, message.WParam, x, y); break;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click: the double click, then the press itself.
        MapDblClick();
        MapMouseDown(TMouseButton::Left, message.WParam, x, y);
        break;
    case WM_KEYDOWN: MapKeyDown(message.WParam, message.LParam); break;
    default: break;
    }
}

void TProject::CancelPointInput()
{
    PointsCollecting = false;
    PointList.clear();
    EraseRubberBand();
    SendMessage(WM_USER_REPAINT);
}

void TProject::DrawInputLine(TPoint from, TPoint to, const QColor& color, int width)
{
    // Point and free-hand inputs draw straight into the map bitmap; the next redraw takes them away.
    if (MapBitmap.isNull())
        return;
    {
        TCanvas canvas(PaintedMap());
        canvas.SetPenMode(TPenMode::Copy);
        canvas.SetPen(color, std::max(width, 1), TPenStyle::Solid);
        canvas.Line(from.x, from.y, to.x, to.y);
    }
    PaintToScreen();
}

void TProject::MapMouseDown(TMouseButton button, intptr_t keys, int x, int y)
{
    ShellView& view = CurrentShellView();
    view.SetMapHints(false);
    view.HideHistoryPanel();
    PointerPos = PressPos = PreviousPointerPos = TPoint{x, y};
    ShapeCorner = TPoint{TruncToInt(x * static_cast<double>(Zoom)), TruncToInt(y * static_cast<double>(Zoom))};
    if (button == TMouseButton::Right)
        HoverObject = ObjectUnderPoint(PointerPos);
    const uint8_t tool = MapTool;
    const TMapToolInfo info = PlacingOfTool(tool);
    const TPlacingGestures::TGesture* gesture = GestureOf(info);
    if (button != TMouseButton::Left && (gesture == nullptr || gesture->RightDrag == nullptr)) {
        if (gesture != nullptr && gesture->PointInput)
            CancelPointInput();
        return;
    }
    view.FocusMap();
    ShiftAtPress = (keys & MK_SHIFT) != 0;
    AnchorPos = PointerPos;
    SurfaceUnderPress = HoverObject != nullptr && MapSurface != nullptr && HoverObject == &MapSurface->AsMapObject();
    DrawingAllowed = SurfaceUnderPress || (keys & MK_CONTROL) == 0;
    if (gesture != nullptr) {
        if (gesture->Press != nullptr)
            gesture->Press(*this, info, keys);
    } else {
        switch (static_cast<TMapTool>(tool)) {
        case TMapTool::Rotate:
        case TMapTool::Rescale: {
            const bool active = RotationPoint != nullptr && RotationPoint->Active;
            const TMeasureField field =
                tool == TMapTool::Rotate ? TMeasureField::RotationAngle : TMeasureField::RescaleFactor;
            view.SetMeasureEnabled(field, active);
            if (!active)
                view.SetMeasureValue(field, 0.0);
            break;
        }
        case TMapTool::TapeMeasure:
            view.SetMeasureValue(TMeasureField::Distance, 0.0);
            SendMessage(WM_USER_REPAINT);
            break;
        case TMapTool::ZoomIn: ZoomIn(); break;
        case TMapTool::ZoomOut: ZoomOut(); break;
        default: break;
        }
    }
    HoverObject = ObjectUnderPoint(PointerPos);
}

void TProject::MapMouseMove(intptr_t keys, int x, int y)
{
    ShellView& view = CurrentShellView();
    PointerPos = TPoint{x, y};
    view.UpdateMagnifier(x, y);
    UpdatePointerStatus(true);
    if (!Session().Project.SimulationAtRest)
        return;
    const uint8_t tool = MapTool;
    const TMapToolInfo info = PlacingOfTool(tool);
    const TPlacingGestures::TGesture* gesture = GestureOf(info);
    if ((keys & MK_LBUTTON) != 0) {
        if (gesture != nullptr) {
            if (gesture->Drag != nullptr)
                gesture->Drag(*this, info, keys);
        } else if (OneOf(tool, {TMapTool::Pointer, TMapTool::Rotate, TMapTool::Rescale, TMapTool::MapGrid})) {
            if (SurfaceUnderPress)
                DrawRubberShape(false, false, keys, false);
        } else if (tool == TMapTool::TapeMeasure) {
            view.SetMeasureValue(TMeasureField::Distance,
                                 MapGrid != nullptr ? MapGrid->MapDistance(AnchorPos, PointerPos) : 0.0);
            DrawRubberLine(1);
        }
    }
    if (gesture != nullptr && gesture->PointInput) {
        if (PointsCollecting)
            DrawRubberLine((info.Options & PlacingOption::LineWidth) != 0 ? LineWidth : 1);
    } else if (gesture != nullptr && gesture->RightDrag != nullptr && (keys & MK_RBUTTON) != 0) {
        gesture->RightDrag(*this, info, keys);
    } else if (tool == TMapTool::DataConnector) {
        if (ConnectPanel().FirstChosen())
            DrawThinRubberLine();
    } else if (tool == TMapTool::PaintCan) {
        view.SetMapCursor(PaintCanCursor(HoverObject));
    }
    PreviousPointerPos = PointerPos;
}

void TProject::MapMouseUp(TMouseButton button, intptr_t keys, int x, int y)
{
    ShellView& view = CurrentShellView();
    const uint8_t tool = MapTool;
    const TMapToolInfo info = PlacingOfTool(tool);
    const TPlacingGestures::TGesture* gesture = GestureOf(info);
    view.SetMapHints(ShowHints() && (tool == TMapTool::Pointer || tool == TMapTool::ObjectInfo));
    if (button == TMouseButton::Right && (tool == TMapTool::Pointer || tool == TMapTool::MapGrid)) {
        ShowPopupMenu();
        return;
    }
    const bool rightDrags = gesture != nullptr && gesture->RightDrag != nullptr;
    if (button != TMouseButton::Left && !rightDrags && tool != TMapTool::Pointer && tool != TMapTool::MapGrid)
        return;
    ReleasePos = PointerPos = TPoint{x, y};
    const bool differs = PointsDiffer(ReleasePos, AnchorPos);
    if (button != TMouseButton::Middle) {
        if (gesture != nullptr) {
            if (gesture->Release != nullptr)
                gesture->Release(*this, info, button, keys, differs);
        } else {
            switch (static_cast<TMapTool>(tool)) {
            case TMapTool::Pointer:
            case TMapTool::Rotate:
            case TMapTool::Rescale:
            case TMapTool::MapGrid:
                if (SurfaceUnderPress) {
                    SurfaceUnderPress = false;
                    // Dragged up or to the left, the band's corners come reversed: the objects are asked
                    // about the rectangle itself.
                    TRect rect = Normalised(DrawRubberShape(false, false, keys, true));
                    PaintToScreen();
                    TMessage message;
                    message.Msg = WM_USER_SELECT_RECT;
                    message.Data = &rect;
                    SendMessage(message);
                }
                break;
            case TMapTool::DataConnector:
                EraseRubberBand();
                PaintToScreen();
                break;
            case TMapTool::TapeMeasure:
                // The tape line stays until the next redraw, with its two end marks.
                Band.clear();
                DrawCircleMark(AnchorPos);
                DrawCircleMark(PointerPos);
                PaintToScreen();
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
        : OneOf(tool,
                {TMapTool::Pointer, TMapTool::ObjectInfo, TMapTool::Rotate, TMapTool::Rescale, TMapTool::PaintCan,
                 TMapTool::TapeMeasure, TMapTool::MapGrid, TMapTool::DataConnector});
    if ((keys & MK_SHIFT) == 0 && !stays)
        SelectMapTool(ToolCode(TMapTool::Pointer));
    if (gesture == nullptr || !gesture->PointInput) {
        DrawingAllowed = false;
        PointsCollecting = false;
        PointList.clear();
    }
}

void TProject::MapDblClick()
{
    if (!DrawingAllowed || !PointsCollecting)
        return;
    DoubleClickDone = true;
    DrawingAllowed = false;
    PointsCollecting = false;
    EraseRubberBand();
    const TMapToolInfo info = PlacingOfTool(MapTool);
    const TPlacingGestures::TGesture* gesture = GestureOf(info);
    if (gesture != nullptr && gesture->DoubleClick != nullptr)
        gesture->DoubleClick(*this, info);
    PointList.clear();
    PostMessage(WM_USER_REPAINT); // the lines of the input go
    if ((info.Options & PlacingOption::SensorPath) != 0)
        SelectMapTool(ToolCode(TMapTool::Pointer));
}

// ---- Rubber bands -----------------------------------------------------------------------------------

const std::vector<TRubberMark>& TProject::RubberBand()
{
    if (BandGeneration != OverlayGeneration)
        Band.clear(); // the overlay was cleared by a redraw: the band is gone with it
    return Band;
}

void TProject::DrawMarks(const std::vector<TRubberMark>& marks)
{
    if (marks.empty())
        return;
    TCanvas* canvas = WindowCanvas();
    if (canvas == nullptr)
        return;
    const int scale = std::max(1, RoundSingle(Zoom));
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
            if (b.Width() > 0 && b.Height() > 0)
                canvas->Painter().drawArc(QRect(b.left, b.top, b.Width(), b.Height()),
                                          TruncToInt(mark.StartAngle * 16.0), TruncToInt(mark.SpanAngle * 16.0));
            break;
        }
    }
    canvas->SetPenMode(TPenMode::Copy);
    // The canvas belongs to the overlay: what it drew stays there until the next redraw.
    BandGeneration = OverlayGeneration;
}

void TProject::EraseRubberBand()
{
    // Drawing the same marks again inverts them back.
    std::vector<TRubberMark> marks = RubberBand();
    Band.clear();
    DrawMarks(marks);
}

void TProject::SetRubberBand(std::vector<TRubberMark> marks)
{
    EraseRubberBand();
    DrawMarks(marks);
    Band = std::move(marks);
    BandGeneration = OverlayGeneration;
    PaintToScreen();
}

TRect TProject::DrawRubberShape(bool dashed, bool equalSided, intptr_t keys, bool eraseOnly)
{
    const double zoom = Zoom;
    const TPoint a{TruncToInt(AnchorPos.x * zoom), TruncToInt(AnchorPos.y * zoom)};
    const TPoint c{TruncToInt(PointerPos.x * zoom), TruncToInt(PointerPos.y * zoom)};
    const bool shift = (keys & MK_SHIFT) != 0;
    if (ShiftAtPress && !shift) {
        // Shift let go: the band drawn about the press point gives way to a full redraw.
        ShiftAtPress = false;
        SendMessage(WM_USER_REPAINT);
    }
    auto toMap = [this](const TRect& r) {
        const double inverse = InverseZoom;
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
        const int side = std::min(std::abs(c.x - a.x), std::abs(c.y - a.y));
        ShapeCorner = TPoint{a.x + side * Sign(c.x - a.x), a.y + side * Sign(c.y - a.y)};
        rect = TRect{a.x, a.y, ShapeCorner.x, ShapeCorner.y};
    }
    std::vector<TRubberMark> marks;
    TRubberMark band;
    band.Shape = OneOf(MapTool, {TMapTool::Circle, TMapTool::Ellipse}) ? TRubberMark::TShape::Ellipse
                                                                       : TRubberMark::TShape::Rectangle;
    band.Box = Normalised(rect);
    band.Dashed = dashed;
    marks.push_back(band);
    if (OneOf(MapTool, {TMapTool::Square, TMapTool::Rectangle, TMapTool::Circle, TMapTool::Ellipse})) {
        const TPoint centre = shift ? a : TPoint{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        for (const TRubberMark& mark : CrossMarks(centre))
            marks.push_back(mark);
    }
    SetRubberBand(std::move(marks));
    BandRect = rect;
    return toMap(rect);
}

std::vector<TRubberMark> TProject::CrossMarks(TPoint point) const
{
    const int before = TruncToInt(5.0 * Zoom);
    const int after = TruncToInt(6.0 * Zoom);
    TRubberMark horizontal;
    horizontal.Shape = TRubberMark::TShape::Line;
    horizontal.Box = TRect{point.x - before, point.y, point.x + after, point.y};
    TRubberMark vertical = horizontal;
    vertical.Box = TRect{point.x, point.y - before, point.x, point.y + after};
    return {horizontal, vertical};
}

void TProject::DrawCrossMark(TPoint point)
{
    std::vector<TRubberMark> marks = RubberBand();
    for (const TRubberMark& mark : CrossMarks(point))
        marks.push_back(mark);
    SetRubberBand(std::move(marks));
}

void TProject::DrawCircleMark(TPoint point)
{
    // A mark that stays until the next redraw: it is not part of the band.
    const double zoom = Zoom;
    TRubberMark mark;
    mark.Shape = TRubberMark::TShape::Ellipse;
    mark.Box = TRect{TruncToInt((point.x - 5) * zoom), TruncToInt((point.y - 5) * zoom),
                     TruncToInt((point.x + 6) * zoom), TruncToInt((point.y + 6) * zoom)};
    DrawMarks({mark});
}

void TProject::DrawRubberLine(int width)
{
    const double zoom = Zoom;
    TRubberMark line;
    line.Shape = TRubberMark::TShape::Line;
    line.Box = TRect{TruncToInt(AnchorPos.x * zoom), TruncToInt(AnchorPos.y * zoom), TruncToInt(PointerPos.x * zoom),
                     TruncToInt(PointerPos.y * zoom)};
    line.Width = std::max(width, 1);
    SetRubberBand({line});
    BandRect = line.Box;
}

void TProject::DrawThinRubberLine()
{
    DrawRubberLine(1);
}

void TProject::DrawRubberArc(int width)
{
    const double zoom = Zoom;
    const double ax = AnchorPos.x * zoom;
    const double ay = AnchorPos.y * zoom;
    const double px = PointerPos.x * zoom;
    const double py = PointerPos.y * zoom;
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

// ---- Hover and the pointer status -------------------------------------------------------------------

void TProject::UpdatePointerStatus(bool inside)
{
    if (!NotifyChanges)
        return;
    if (!SwatchColor.isValid())
        SwatchColor = MapColor;
    // The swatch reads the map bitmap under the pointer; the red of point inputs leaves it alone.
    if (const QImage& map = PaintedMap(); map.valid(PointerPos.x, PointerPos.y)) {
        const QColor pixel = QColor::fromRgb(map.pixel(PointerPos.x, PointerPos.y)).toRgb();
        if (pixel != QColor(255, 0, 0)) {
            bool drawingColor = false;
            for (int i = 0; i <= MapColorIndex && !drawingColor; ++i)
                drawingColor = GetDrawingColor(i).rgb() == pixel.rgb();
            SwatchColor = drawingColor ? pixel : MapColor;
        }
    }
    if (LegendBitmap.isNull() || LegendBitmap.width() != LegendWidth || LegendBitmap.height() != LegendHeight)
        LegendBitmap = QImage(std::max(LegendWidth, 1), std::max(LegendHeight, 1), QImage::Format_ARGB32);
    if (HoverObject == nullptr || MapTool > ToolCode(TMapTool::ZoomOut)) {
        if (HoverObject == nullptr)
            ActionText.clear();
        else if (MapTool == TMapTool::MapGrid)
            ActionText = "Editing map grid";
        else if (MapTool >= ToolCode(TMapTool::FreeLine) && MapTool <= ToolCode(TMapTool::Ellipse))
            ActionText = "Drawing shape on map";
        else
            ActionText = "Placing object on map";
        LegendBitmap.fill(Qt::white);
    } else {
        ActionText = HoverObject->GetQualifiedName();
        LegendBitmap.fill(SwatchColor);
        QPainter painter(&LegendBitmap);
        painter.setPen(Qt::black);
        HoverObject->DrawIcon(&painter, TRect{0, 0, LegendWidth, LegendHeight});
    }
    const TDoublePoint map = MapGrid != nullptr ? MapGrid->PointToMap(PointerPos) : ToDoublePoint(PointerPos);
    CurrentShellView().ShowPointerStatus(inside, map.x, map.y, ActionText, SwatchColor, LegendBitmap);
}

void TProject::CMMouseEnter()
{
    ShellView& view = CurrentShellView();
    view.SetMapHints(ShowHints() && (MapTool == TMapTool::Pointer || MapTool == TMapTool::ObjectInfo));
    UpdatePointerStatus(true);
    view.UpdateMagnifier(PointerPos.x, PointerPos.y);
}

void TProject::CMMouseLeave()
{
    ShellView& view = CurrentShellView();
    UpdatePointerStatus(false);
    view.ClearMagnifier();
    // Leaving the map with the button held scrolls towards the pointer, one step per tick of the
    // window's timer, until the button is let go.
    if (view.LeftButtonHeld())
        view.StartAutoScroll();
}

void TProject::CurrentScroll(int& x, int& y) const
{
    if (!CurrentShellView().GetMapScrollPosition(x, y)) {
        x = ScrollX;
        y = ScrollY;
    }
}

void TProject::ScrollMapTo(int x, int y)
{
    ShellView& view = CurrentShellView();
    const int maxX = std::max(0, ControlRect.Width() - view.VisibleMapWidth());
    const int maxY = std::max(0, ControlRect.Height() - view.VisibleMapHeight());
    ScrollX = ClampInt(x, 0, maxX);
    ScrollY = ClampInt(y, 0, maxY);
    view.SetMapScrollPosition(ScrollX, ScrollY);
}

void TProject::CentreOnObject(const TMapObject* object)
{
    if (object == nullptr)
        return;
    ShellView& view = CurrentShellView();
    const TPoint at = object->GetPosition();
    // Half the box, rounded towards zero.
    ScrollMapTo(TruncToInt(at.x * static_cast<double>(Zoom) - view.ScrollBoxClientWidth() / 2),
                TruncToInt(at.y * static_cast<double>(Zoom) - view.ScrollBoxClientHeight() / 2));
}

bool TProject::AutoScrollStep()
{
    ShellView& view = CurrentShellView();
    int cursorX = 0;
    int cursorY = 0;
    if (!view.LeftButtonHeld() || !view.CursorInScrollBox(cursorX, cursorY))
        return false;
    int x = 0;
    int y = 0;
    CurrentScroll(x, y);
    int newX = x;
    int newY = y;
    if (cursorX >= view.VisibleMapWidth())
        newX += 10;
    else if (cursorX < 0)
        newX -= 10;
    if (cursorY >= view.VisibleMapHeight())
        newY += 10;
    else if (cursorY < 0)
        newY -= 10;
    if (newX != x || newY != y)
        ScrollMapTo(newX, newY);
    return true;
}

void TProject::MapMouseWheel(intptr_t keys, int delta)
{
    const int step = MapGrid != nullptr ? MapGrid->GridSpacingPixels : 20;
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    const bool left = (keys & MK_LBUTTON) != 0;
    int x = 0;
    int y = 0;
    CurrentScroll(x, y);
    if (shift && !left)
        ScrollMapTo(delta >= 0 ? x - step : x + step, y);
    else if (!shift && !ctrl && !left)
        ScrollMapTo(x, delta < 0 ? y + step : y - step);
}

// ---- Keyboard ---------------------------------------------------------------------------------------

void TProject::MapKeyDown(intptr_t key, intptr_t keys)
{
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    bool followUp = false;
    auto selected = [] {
        std::vector<TMapObject*> objects;
        for (TMapObject* object : MapObjectList().Items())
            if (object->Selected)
                objects.push_back(object);
        return objects;
    };
    auto editSelected = [&] {
        // Each opens its dialog; a dialog may delete objects meanwhile.
        MapObjectList().ForEach([this](TMapObject* object) {
            if (object->Selected)
                object->EditProperties(this, false);
        });
    };
    switch (key) {
    case VK_DELETE_KEY: DeleteSelectedObjects(); break;
    case VK_CONTROL_KEY:
        if (MapTool == TMapTool::PaintCan)
            CurrentShellView().SetMapCursor(PaintCanCursor(HoverObject));
        break;
    case VK_TAB_KEY:
        SelectNextObject(!shift, ctrl, key);
        followUp = true;
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (MapTool != TMapTool::MapGrid && !ctrl && !shift) {
            SelectNextObject(true, false, key);
            followUp = true;
        }
        break;
    case VK_RETURN_KEY:
        if (SelectionCount == 1)
            editSelected();
        break;
    case KeyD:
        if (ctrl && SelectionCount == 1)
            editSelected();
        break;
    case KeyT:
        if (ctrl && SelectionCount >= 1) {
            TogglingGivenMode = true;
            for (TMapObject* object : selected())
                object->SetGivenMode(object->GivenMode == 0 ? 1 : 0);
            TogglingGivenMode = false;
            UpdatePointerStatus(true);
            PostMessage(WM_USER_REPAINT);
        }
        break;
    default: break;
    }
    if (!followUp)
        return;
    PointerPos = HoverObject != nullptr ? HoverObject->GetPosition() : TPoint{0, 0};
    if (MapTool == TMapTool::ObjectInfo && HoverObject != nullptr)
        HoverObject->ShowInInfoPanel(TPoint{TruncToInt(PointerPos.x * static_cast<double>(Zoom)),
                                            TruncToInt(PointerPos.y * static_cast<double>(Zoom))});
}

void TProject::SelectNextObject(bool forward, bool ctrl, intptr_t key)
{
    const std::vector<TMapObject*> objects = MapObjectList().Items();
    const int count = static_cast<int>(objects.size());
    if (count == 0)
        return;
    auto candidate = [this](TMapObject* object) {
        return dynamic_cast<TMoveableMapObject*>(object) != nullptr && object->Selectable &&
            object != static_cast<TMapObject*>(MapGrid);
    };
    if (SelectionCount == 0) {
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
    current %= count;
    TMapObject* currentObject = objects[static_cast<std::size_t>(current)];
    TMapObject* choice = currentObject;
    if (key == VK_TAB_KEY) {
        if (!ctrl)
            SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        int index = current;
        do {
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
            if (ahead && across < 50 && along < best) {
                best = along;
                choice = object;
            }
        }
        currentObject->SetSelected(false);
    }
    if (dynamic_cast<TMoveableMapObject*>(choice) == nullptr)
        return;
    choice->SetSelected(true);
    HoverObject = choice;
}
