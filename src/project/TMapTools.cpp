// The map tools of the project: the tool table, the placing gestures, changing tools, placing objects,
// hover and the pointer status, the auto-scroll and the wheel. The press, drag, release and keys that
// drive them are TMapInput's.
#include "project/TMapTools.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TTwoPointMapObject.h"
#include "mapobjects/Strings.h"
#include "platform/ProgramHome.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QPainter>

#include <algorithm>
#include <map>

// ---- The tool table ---------------------------------------------------------------------------------

const std::vector<TMapToolInfo>& MapTools()
{
    // The table is built once, at the first call, and is not changed afterwards, so the row
    // pointers that FindMapTool hands out stay valid. A record added to the registry after that
    // first call gets no row here.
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
        // The sort is stable: if a record placed with a code that the project's own tools already
        // use, the project's row would stay first, and FindMapTool returns the first match.
        std::stable_sort(table.begin(), table.end(), [](const TMapToolInfo& a, const TMapToolInfo& b) {
            return ToolCode(a.Code) < ToolCode(b.Code);
        });
        return table;
    }();
    return tools;
}

const TMapToolInfo* FindMapTool(uint8_t code)
{
    // A plain walk over the rows; a code without a row gives null, which every caller in this file
    // tests for.
    for (const TMapToolInfo& info : MapTools())
        if (info.Code == code)
            return &info;
    return nullptr;
}

int GetToolCursor(uint8_t code)
{
    // Only the table is asked here, not the registry as in PlacingOfTool, so a tool known solely
    // from a test's record shows the cross.
    const TMapToolInfo* info = FindMapTool(code);
    return info != nullptr ? info->Cursor : MapCursor::Cross;
}

bool IsMapToolAvailable(uint8_t code)
{
    const TMapToolInfo* info = FindMapTool(code);
    if (info == nullptr)
        return false;
    // A tool that places nothing needs no record, so it passes before the registry is asked.
    if (info->Placing == TPlacingKind::None)
        return true;
    // A placed object must be readable from the file it will be saved in.
    const TKindRegistry& registry = TKindRegistry::Instance();
    // Two separate conditions: some record must place with this tool code, and the registry must
    // be able to create the row's kind from its tag when a file is read. Either one missing makes
    // the tool unavailable.
    if (!registry.CanPlace(code) || !registry.CanCreateTagged(KindCode(info->Kind)))
        return false;
    // A project holds one camera at most.
    if (KindHasTrait(KindCode(info->Kind), TKindTrait::OnePerProject) && FindMapObjectOfKind(info->Kind) != nullptr)
        return false;
    // A sensor pressed on empty map first gets a new tower in PlaceSensor, so sensors are
    // available only while the tower is. The call goes one level deep as long as the tower's own
    // row does not place as a Sensor.
    return info->Placing != TPlacingKind::Sensor || IsMapToolAvailable(ToolCode(TMapTool::InstrumentTower));
}

// ---- Helpers ----------------------------------------------------------------------------------------

bool MapHintsInTool(uint8_t tool)
{
    // Without a configuration the hints count as wanted.
    const TConfiguration* configuration = Session().Program.Configuration;
    const bool wanted = configuration == nullptr || configuration->ShowHints;
    return wanted && (tool == TMapTool::Pointer || tool == TMapTool::ObjectInfo);
}

// ---- The placing gestures ---------------------------------------------------------------------------

// The gesture of each placing kind. The map's mouse handlers (TMapInput) act by the placing kind of the
// tool's row; the project's own tools, which place nothing, they handle by the tool.
class TPlacingGestures
{
public:
    using TTool = TPlacingGesture::TTool;

    static const TPlacingGesture* Find(TPlacingKind how)
    {
        using P = TPlacingKind;
        // A handler left out of a row stays null, so callers must test each one before calling it,
        // as SetMapTool does with Select. Line and Arc share their press and release and differ
        // only in the band drawn during the drag.
        static const std::map<TPlacingKind, TPlacingGesture> gestures{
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
        // The map is static and never altered, so the pointer may be kept. None has no entry and
        // gives null.
        return found != gestures.end() ? &found->second : nullptr;
    }

private:
    // Options are single bits tested one at a time: options of 12 hold Flagged (4) and LineWidth
    // (8), so Flag gives 1 and Width gives the project's line width, while Measured (1) is not
    // set.
    static bool Has(TTool tool, uint8_t option) { return (tool.Options & option) != 0; }
    static uint8_t Flag(TTool tool) { return Has(tool, PlacingOption::Flagged) ? 1 : 0; }
    static int Width(const TProject& p, TTool tool) { return Has(tool, PlacingOption::LineWidth) ? p.LineWidth : 1; }
    // Whether a released drag makes its object: always, or for a tool made only by dragging, when the
    // release lies away from a press where drawing was allowed.
    static bool Made(const TProject& p, TTool tool, bool differs)
    {
        // Without OnlyDragged even a plain click makes the object. With it both conditions must
        // hold, so a real drag from a press where drawing was not allowed makes nothing.
        return !Has(tool, PlacingOption::OnlyDragged) || (p.MapInput.DrawingAllowed && differs);
    }
    static double Measure(const TProject& p, TPoint a, TPoint b)
    {
        // Without a grid there is no map distance to give, and the measure fields show 0.
        return p.MapGrid != nullptr ? p.MapGrid->MapDistance(a, b) : 0.0;
    }
    static TMapObject* Place(TProject& p, TTool tool, TPoint first, TPoint second)
    {
        // Only the two points and the flag are passed on; PlaceObject adds the collected points,
        // line width, output mode and image name from the project itself.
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
        // The object is placed first and the tool changed afterwards. The gesture keeps its tool,
        // so the return to the pointer has to be made here.
        Place(p, tool, p.AnchorPos, p.AnchorPos);
        p.SelectMapTool(ToolCode(TMapTool::Pointer));
    }
    static void BackToPointer(TProject& p, TTool, intptr_t) { p.SelectMapTool(ToolCode(TMapTool::Pointer)); }
    static void Import(TProject& p, TTool tool)
    {
        // Runs when the tool is selected, before any press, so the placement carries no points and
        // PlaceObject is bypassed. The result is not looked at: the pointer tool comes back
        // whether or not an object was made.
        TPlacement placement;
        placement.Project = &p;
        placement.Tool = ToolCode(tool.Code);
        TKindRegistry::Instance().Place(placement);
        // The view is asked first to select the pointer; when it reports that it did not, the
        // project changes the tool directly.
        if (!CurrentShellView().SelectPointerTool())
            p.SetMapTool(ToolCode(TMapTool::Pointer));
    }
    static void ShowImageCursor(TProject& p, TTool, intptr_t)
    {
        // A name of one character counts as no image, just like an empty one, and leaves the
        // cursor alone.
        if (p.ImageFileName.size() > 1)
            CurrentShellView().SetMapCursor(MapCursor::PlaceObject);
    }

    static void StartDrag(TProject&, TTool tool, intptr_t)
    {
        // Clears the length left from the previous drag, so a press without movement shows 0.
        if (Has(tool, PlacingOption::Measured))
            CurrentShellView().SetMeasureValue(TMeasureField::Distance, 0.0);
    }
    static void DragLine(TProject& p, TTool tool, intptr_t)
    {
        if (Has(tool, PlacingOption::Measured))
            CurrentShellView().SetMeasureValue(TMeasureField::Distance, Measure(p, p.AnchorPos, p.PointerPos));
        p.MapInput.DrawRubberLine(1);
    }
    static void DragArc(TProject& p, TTool tool, intptr_t)
    {
        if (Has(tool, PlacingOption::Measured))
            CurrentShellView().SetMeasureValue(TMeasureField::Distance, Measure(p, p.AnchorPos, p.PointerPos));
        p.MapInput.DrawRubberArc(1);
    }
    static void ReleaseLine(TProject& p, TTool tool, TMouseButton, intptr_t, bool differs)
    {
        // The band is taken away and the screen painted before the object is placed or the repaint
        // is posted. Lines and arcs both end here; the tool's code tells the registry which object
        // to make.
        p.MapInput.EraseRubberBand();
        p.PaintToScreen();
        PlaceOrRepaint(p, tool, Made(p, tool, differs), p.AnchorPos, p.PointerPos);
    }

    // A box starts afresh; with Shift it grows from the press point as its middle, marked by a cross.
    static void StartBox(TProject& p, TTool tool, intptr_t keys)
    {
        StartDrag(p, tool, keys);
        p.MapInput.EraseRubberBand();
        // The anchor is in map pixels, the mark in zoomed ones. With a zoom of 1.5, an anchor x of
        // 15 gives 22.5, cut to 22.
        if (p.MapInput.ShiftAtPress)
            p.MapInput.DrawCrossMark(TPoint{TruncToInt(p.AnchorPos.x * static_cast<double>(p.Zoom)),
                                            TruncToInt(p.AnchorPos.y * static_cast<double>(p.Zoom))});
    }
    static void DragBox(TProject& p, TTool tool, intptr_t keys)
    {
        // The flags of DrawRubberShape select the shape and the phase: the first is set for the
        // plot box, the second for the square, and the last at the release.
        const TRect r = p.MapInput.DrawRubberShape(false, false, keys, false);
        if (!Has(tool, PlacingOption::Measured))
            return;
        ShellView& view = CurrentShellView();
        // The width is measured along the top edge and the height along the left edge, each as a
        // map distance between two corners.
        view.SetMeasureValue(TMeasureField::Distance, Measure(p, TPoint{r.left, r.top}, TPoint{r.right, r.top}));
        view.SetMeasureValue(TMeasureField::Height, Measure(p, TPoint{r.left, r.top}, TPoint{r.left, r.bottom}));
    }
    static void ReleaseBox(TProject& p, TTool tool, TMouseButton, intptr_t keys, bool differs)
    {
        // The returned rectangle is not used: the object spans AnchorPos and PointerPos as they
        // stand after this call. ReleaseSquare differs, as it places by the rectangle.
        p.MapInput.DrawRubberShape(false, false, keys, true);
        p.PaintToScreen();
        PlaceOrRepaint(p, tool, Made(p, tool, differs), p.AnchorPos, p.PointerPos);
    }
    static void DragSquare(TProject& p, TTool tool, intptr_t keys)
    {
        // The sides are equal, so only the top edge is measured and no height is shown.
        const TRect r = p.MapInput.DrawRubberShape(false, true, keys, false);
        if (Has(tool, PlacingOption::Measured))
            CurrentShellView().SetMeasureValue(TMeasureField::Distance,
                                               Measure(p, TPoint{r.left, r.top}, TPoint{r.right, r.top}));
    }
    static void RightDragSquare(TProject& p, TTool, intptr_t keys)
    {
        p.MapInput.DrawRubberShape(false, true, keys, false);
    }
    // A square dragged with the right button is made from the press alone.
    static void ReleaseSquare(TProject& p, TTool tool, TMouseButton button, intptr_t keys, bool differs)
    {
        // The corners are put in order whichever way the square was dragged. With left 80 and
        // right 30, the first x is 30 and the second 80. With top and bottom both 40, the first y
        // is 39 and the second 40, so the height is at least one pixel.
        const TRect r = p.MapInput.DrawRubberShape(false, true, keys, true);
        p.PaintToScreen();
        // The right button counts as having moved, but a tool with OnlyDragged still needs
        // DrawingAllowed.
        PlaceOrRepaint(p, tool, Made(p, tool, differs || button == TMouseButton::Right),
                       TPoint{std::min(r.left, r.right), std::min(r.top, r.bottom - 1)},
                       TPoint{std::max(r.left, r.right), std::max(r.top, r.bottom)});
    }
    static void DragPlotBox(TProject& p, TTool, intptr_t keys) { p.MapInput.DrawRubberShape(true, false, keys, false); }
    static void ReleasePlotBox(TProject& p, TTool tool, TMouseButton, intptr_t keys, bool differs)
    {
        p.MapInput.DrawRubberShape(true, false, keys, true);
        p.PaintToScreen();
        // The release point comes first here and the press point second. A press at (10, 20)
        // released at (50, 60) places from (49, 59) to (10, 20).
        PlaceOrRepaint(p, tool, Made(p, tool, differs), TPoint{p.PointerPos.x - 1, p.PointerPos.y - 1}, p.AnchorPos);
    }

    // The press point is the first point of the trace. PlaceObject hands over the whole PointList,
    // so points left in it from an earlier input would become part of the new object.
    static void StartFreeHand(TProject& p, TTool, intptr_t) { p.PointList.push_back(p.PointerPos); }
    static void DragFreeHand(TProject& p, TTool tool, intptr_t)
    {
        // The last point is read before the new one is added, so each piece joins the end of the
        // trace. With an empty list the piece starts and ends at the pointer.
        const TPoint last = p.PointList.empty() ? p.PointerPos : p.PointList.back();
        p.PointList.push_back(p.PointerPos);
        p.DrawInputLine(last, p.PointerPos, p.DrawingColor, Width(p, tool));
    }
    static void ReleaseFreeHand(TProject& p, TTool tool, TMouseButton, intptr_t, bool)
    {
        // Whether the pointer moved is not asked, so a press and release without a drag also
        // places an object, from the points collected so far.
        if (p.MapInput.DrawingAllowed)
            Place(p, tool, p.AnchorPos, p.PointerPos);
        p.PostMessage(WM_USER_REPAINT); // the free-hand trace goes
    }

    // The second press of the double click that ended an input starts none.
    static void Click(TProject& p, TTool tool, intptr_t)
    {
        // The flag swallows exactly one press and is then cleared, so the press after it starts a
        // new input.
        if (p.MapInput.DoubleClickDone) {
            p.MapInput.DoubleClickDone = false;
            return;
        }
        p.MapInput.EraseRubberBand();
        // The first click only turns collecting on and stores its point; each later click draws a
        // piece from the last stored point. The new point is added after the drawing, because
        // back() must still be the previous one.
        if (p.PointsCollecting && !p.PointList.empty())
            p.DrawInputLine(p.PointList.back(), p.PointerPos,
                            Has(tool, PlacingOption::SensorPath) ? QColor(255, 0, 0) : p.DrawingColor, Width(p, tool));
        else
            p.PointsCollecting = true;
        p.PointList.push_back(p.PointerPos);
    }
    // The shape comes from PointList, which PlaceObject copies into the placement; the two points
    // are passed along as in the other gestures.
    static void EndClicks(TProject& p, TTool tool) { Place(p, tool, p.AnchorPos, p.PointerPos); }
};

TMapToolInfo PlacingOfTool(uint8_t tool)
{
    // A test's placer alone places as the program's record of the tool says.
    if (const TKindRecord* record = TKindRegistry::Instance().FindPlacing(tool))
        for (const TKindRecord::TToolPlacer& placer : record->Tools)
            if (tool == placer.Tool && placer.How != TPlacingKind::None)
                return TMapToolInfo{placer.Tool, placer.Name, placer.Cursor, record->Kind, placer.How, placer.Options};
    // Reached by the project's own tools and by the condition-number plot, whose PlotBox placing
    // stands only in the table. An unknown code gives an empty row with the placing None, which
    // has no gesture.
    const TMapToolInfo* info = FindMapTool(tool);
    return info != nullptr ? *info : TMapToolInfo{};
}

const TPlacingGesture* FindPlacingGesture(TPlacingKind how)
{
    return TPlacingGestures::Find(how);
}

bool MapMouseKnowsPlacing(TPlacingKind how)
{
    return FindPlacingGesture(how) != nullptr;
}

// ---- Changing tools ---------------------------------------------------------------------------------

void TProject::SetMapTool(uint8_t tool)
{
    // Selecting the current tool again does nothing, so an import tool does not ask for its file a
    // second time until another tool has been selected in between.
    if (tool == MapTool)
        return;
    ShellView& view = CurrentShellView();
    // The request goes out while MapTool still holds the old tool. The zoom tools send none, nor
    // does a change made through SelectMapTool, which holds SelectingTool set.
    if (tool != TMapTool::ZoomIn && tool != TMapTool::ZoomOut && !SelectingTool)
        SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    // Both fields must be set before the gesture's Select runs below: Import and a cancelled
    // ImportImage change to the pointer from inside it, and a later assignment here would
    // overwrite that.
    PreviousMapTool = MapTool;
    MapTool = tool;
    view.SetMapHints(MapHintsInTool(tool));
    view.SetMapCursor(GetToolCursor(tool));
    // A double click of the last tool's input stops no press of this one.
    MapInput.DoubleClickDone = false;
    const TMapToolInfo info = PlacingOfTool(tool);
    const TPlacingGesture* gesture = FindPlacingGesture(info.Placing);
    // The line width goes back to 1 for every tool except Rotate and those with a Select step,
    // which keep the width they find.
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
    // The old value is put back at the end instead of false, so a nested call does not clear the
    // mark for the call around it.
    const bool selecting = SelectingTool;
    SelectingTool = true;
    // When the view reports the button as pressed, the tool change is left to that press, and
    // SetMapTool is not called here.
    if (!CurrentShellView().PressMapToolButton(tool)) {
        // No window: the tool of the button that the window would press.
        const bool ownButton = IsOneOfTools(tool,
                                            {TMapTool::TapeMeasure, TMapTool::Rotate, TMapTool::Rescale,
                                             TMapTool::PaintCan, TMapTool::MapGrid, TMapTool::ObjectInfo});
        // So without a window TapeMeasure selects itself, while ZoomIn or a placing tool gives the
        // pointer.
        SetMapTool(ownButton ? tool : ToolCode(TMapTool::Pointer));
    }
    SelectingTool = selecting;
}

// ---- Placing objects --------------------------------------------------------------------------------

TMapObject* TProject::PlaceObject(uint8_t tool, TPoint first, TPoint second, uint8_t flag, TMapObject* carrier)
{
    // The placement is a snapshot of the project's input state. PointList is copied and not
    // emptied, so clearing it is up to the caller's side.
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
    // A failed placement returns null and leaves the server remembered from before; a successful
    // one replaces it.
    if (object != nullptr && tool == TMapTool::RealTimeServer)
        RealTimeServer = object;
    return object;
}

void TProject::PlaceSensor(intptr_t keys)
{
    TMapObject* carrier = nullptr;
    // Without Ctrl, a hovered object that takes sensors carries the new one. With Ctrl held, or
    // over anything else, a new tower is placed at the press point and becomes the carrier.
    if ((keys & MK_CONTROL) == 0 && HoverObject != nullptr &&
        KindHasTrait(HoverObject->Kind, TKindTrait::TakesPlacedSensors))
        carrier = HoverObject;
    else
        carrier = PlaceObject(ToolCode(TMapTool::InstrumentTower), AnchorPos, AnchorPos, 0);
    // No carrier, no sensor. MapTool is read only now, so placing the tower must not change the
    // current tool. The flag is 0 whatever the tool's options say.
    if (carrier != nullptr)
        PlaceObject(MapTool, AnchorPos, AnchorPos, 0, carrier);
}

void TProject::ImportImage()
{
    ShellView& view = CurrentShellView();
    // Cleared before the question, so that after a cancel no earlier picture's name remains.
    ImageFileName.clear();
    auto& folders = Session().Program.Folders;
    TFileQuestion question;
    question.Title = "Import Image";
    question.Filter = "Bitmap Image (*.bmp)|*.bmp|JPEG Image (*.jpg; *.jpeg)|*.jpg;*.jpeg";
    question.FilterIndex = ImageFilterIndex;
    question.MustExist = true;
    // The remembered folder is used only when working folders are saved and its name is longer
    // than one character; otherwise the dialog starts in the program's folder.
    if (Session().Program.Defaults.MainForm.SaveWorkingFolders && folders.ImageInputFolder.size() > 1) {
        question.InitialFolder = folders.ImageInputFolder;
    } else {
        const TConfiguration* configuration = Session().Program.Configuration;
        question.InitialFolder = configuration != nullptr ? configuration->ProgramFolder : ProgramHomeFolder();
    }
    // A cancelled question gives the tool up, by the view if it can and directly if not. The
    // filter index and the remembered folder keep their old values.
    if (!CurrentPrompter().OpenFileName(question)) {
        if (!view.SelectPointerTool())
            SetMapTool(ToolCode(TMapTool::Pointer));
        return;
    }
    // The folder is stored whether or not working folders are saved; that setting only decides if
    // it is read back above.
    folders.ImageInputFolder = ExtractDirectory(question.FileName);
    ImageFileName = question.FileName;
    ImageFilterIndex = question.FilterIndex;
    // SetMapTool has already set the cursor from the table before this Select step, so this one
    // replaces it.
    view.SetMapCursor(MapCursor::PlaceObject);
}

void TProject::CalibrateGrid(double length)
{
    if (MapGrid == nullptr)
        return;
    // With the tape measure the length belongs to the measured stretch, from press to release, and
    // the selected objects are not looked at.
    if (MapTool == TMapTool::TapeMeasure) {
        MapGrid->CalibrateSpacing(length, AnchorPos, ReleasePos);
        return;
    }
    // The first selected object in list order that has two points and a measured length sets the
    // spacing; further ones are ignored. If there is none, the grid stays as it is.
    for (TMapObject* object : MapObjectList().Items()) {
        auto* line = dynamic_cast<TTwoPointMapObject*>(object);
        if (!object->Selected || line == nullptr || !KindHasTrait(object->Kind, TKindTrait::MeasuredLength))
            continue;
        MapGrid->CalibrateSpacing(length, line->Position, line->EndPoint);
        return;
    }
}

void TProject::DrawInputLine(TPoint from, TPoint to, const QColor& color, int width)
{
    // Point and free-hand inputs draw straight into the map bitmap; the next redraw takes them away.
    if (MapBitmap.isNull())
        return;
    {
        // The block ends the canvas before PaintToScreen shows the bitmap. Widths below 1 are
        // drawn as 1.
        TCanvas canvas(PaintedMap());
        canvas.SetPenMode(TPenMode::Copy);
        canvas.SetPen(color, std::max(width, 1), TPenStyle::Solid);
        canvas.Line(from.x, from.y, to.x, to.y);
    }
    PaintToScreen();
}

// ---- Hover and the pointer status -------------------------------------------------------------------

void TProject::UpdatePointerStatus(bool inside)
{
    if (!NotifyChanges)
        return;
    // Gives the swatch a valid start, since a pointer outside the bitmap or over red leaves the
    // colour unchanged.
    if (!SwatchColor.isValid())
        SwatchColor = MapColor;
    // The swatch reads the map bitmap under the pointer; the red of point inputs leaves it alone.
    if (const QImage& map = PaintedMap(); map.valid(PointerPos.x, PointerPos.y)) {
        const QColor pixel = QColor::fromRgb(map.pixel(PointerPos.x, PointerPos.y)).toRgb();
        if (pixel != QColor(255, 0, 0)) {
            bool drawingColor = false;
            // The index runs up to and including MapColorIndex: with 3, the colours 0 to 3 are
            // compared. A pixel matching none of them, such as a blended edge, shows as the map
            // colour.
            for (int i = 0; i <= MapColorIndex && !drawingColor; ++i)
                drawingColor = GetDrawingColor(i).rgb() == pixel.rgb();
            SwatchColor = drawingColor ? pixel : MapColor;
        }
    }
    // The bitmap is made anew only when the legend's size changes, and is at least 1 by 1 so that
    // it can be painted. Its fresh content is undefined, which is why both branches below fill it
    // first.
    if (LegendBitmap.isNull() || LegendBitmap.width() != LegendWidth || LegendBitmap.height() != LegendHeight)
        LegendBitmap = QImage(std::max(LegendWidth, 1), std::max(LegendHeight, 1), QImage::Format_ARGB32);
    // The test relies on the order of the tool codes: up to ZoomOut the hovered object is named,
    // above it the text tells what the tool does. With nothing hovered the text is empty in any
    // tool.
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
        // The painter ends with this branch, before the bitmap is handed to the view.
        QPainter painter(&LegendBitmap);
        painter.setPen(Qt::black);
        HoverObject->DrawIcon(&painter, TRect{0, 0, LegendWidth, LegendHeight});
    }
    // Without a grid the status shows plain pixel coordinates.
    const TDoublePoint map = MapGrid != nullptr ? MapGrid->PointToMap(PointerPos) : ToDoublePoint(PointerPos);
    CurrentShellView().ShowPointerStatus(inside, map.x, map.y, ActionText, SwatchColor, LegendBitmap);
}

void TProject::CMMouseEnter()
{
    ShellView& view = CurrentShellView();
    view.SetMapHints(MapHintsInTool(MapTool));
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
    // When the view has no scroll position to give, the last one stored by ScrollMapTo stands in
    // for it.
    if (!CurrentShellView().GetMapScrollPosition(x, y)) {
        x = ScrollX;
        y = ScrollY;
    }
}

void TProject::ScrollMapTo(int x, int y)
{
    ShellView& view = CurrentShellView();
    // The furthest scroll leaves the map's end at the edge of the view: a control 1200 wide with
    // 800 visible scrolls to 400 at most. A map smaller than the view gives 0 and cannot scroll.
    const int maxX = std::max(0, ControlRect.Width() - view.VisibleMapWidth());
    const int maxY = std::max(0, ControlRect.Height() - view.VisibleMapHeight());
    // The stored values are the limited ones, so callers may pass positions beyond either end.
    ScrollX = ClampInt(x, 0, maxX);
    ScrollY = ClampInt(y, 0, maxY);
    view.SetMapScrollPosition(ScrollX, ScrollY);
}

void TProject::CentreOnObject(const TMapObject* object)
{
    if (object == nullptr)
        return;
    ShellView& view = CurrentShellView();
    // An object at x 300 with zoom 2 in a box 500 wide asks for 600 - 250 = 350. Near the map's
    // edges ScrollMapTo limits the result, and the object then lies off the middle.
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
    // False ends the scrolling: the button was let go, or the view has no cursor position to give.
    if (!view.LeftButtonHeld() || !view.CursorInScrollBox(cursorX, cursorY))
        return false;
    int x = 0;
    int y = 0;
    CurrentScroll(x, y);
    int newX = x;
    int newY = y;
    // With 800 pixels visible, a cursor at 800 or more moves 10 right, one at -1 moves 10 left,
    // and 0 to 799 moves nothing. The two axes are independent, so a corner scrolls diagonally.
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
    // True even when nothing moved, so a pointer that comes back over the map with the button
    // still held can leave it again and go on scrolling.
    return true;
}

void TProject::MapMouseWheel(intptr_t keys, int delta)
{
    // One wheel event moves by one grid cell, or by 20 pixels without a grid, however large the
    // delta is.
    const int step = MapGrid != nullptr ? MapGrid->GridSpacingPixels : 20;
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    const bool left = (keys & MK_LBUTTON) != 0;
    int x = 0;
    int y = 0;
    CurrentScroll(x, y);
    // Shift turns the wheel sideways, with or without Ctrl; Ctrl alone or a held left button
    // scrolls nothing. With a step of 20, a delta of 120 takes y from 100 to 80, or with Shift x
    // from 100 to 80.
    if (shift && !left)
        ScrollMapTo(delta >= 0 ? x - step : x + step, y);
    else if (!shift && !ctrl && !left)
        ScrollMapTo(x, delta < 0 ? y + step : y - step);
}
