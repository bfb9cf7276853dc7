/*
 * Ties a two-point line on the map to a transect platform that holds its sensor locations, and
 * turns that platform's heights, distances and sensor values into channel text, step files and
 * drawing. A new plot makes its platform at once, while a loaded one has just an id until
 * ResolveLinks finds the object, so most methods check Platform first. Changes reach the plot
 * through ObjectChanged, which rebuilds channels or value counts before the results window is
 * refreshed. During a run, clock pass 33 updates the window and then writes the step's files,
 * numbered by the platform's file index. SampleRange is the common source for how many values each
 * channel states and delivers.
 */
#include "platforms/TTransectPlot.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platform/TCheckedFile.h"
#include "platforms/PathSensorParts.h"
#include "platforms/TTransectPlatform.h"
#include "project/TClock.h"
#include "project/TPathResolver.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// Both constructors call this before anything else of their own, since these values are not among
// the fields this class writes and the unique name is built from BaseName.
void TTransectPlot::SetIdentity()
{
    Kind = KindCode(TKind::TransectPlot);
    Deletable = true;
    BaseName = "Transect Plot";
    Layer = 8;
    GivenModeAllowed = false;
    Width = Height = 32;
    // The middle of the 32 by 32 box, so that box lies centred on an end point; Draw relies on
    // this for the frame of a disabled plot.
    HotSpot = TPoint{16, 16};
    HandleSize = 9;
}

// An arc plot starts with its location marks on, a straight one with them off. The plot joins the
// project last, once its name, platform and platform id are set.
TTransectPlot::TTransectPlot(TProject* project, bool arc, TPoint start, TPoint end)
    : TTwoPointMapObject(project, start, end)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    DrawLocations = arc ? 1 : 0;
    Platform = new TTransectPlatform(project, this, arc);
    PlatformId = Platform->ObjectId;
    AddToProject(true);
}

// Reads the keys in the block that Write fills, so the two must stay in step. Keys 5 and 6 have
// defaults, so a file without them loads with no label and no location marks. Platform stays null
// here; only its id is known until ResolveLinks runs.
TTransectPlot::TTransectPlot(TProject* project, TProjectStream& stream) : TTwoPointMapObject(project, stream)
{
    SetIdentity();
    stream.SetClassID(TTransectPlot::ClassID);
    stream.ReadInt32(0, PlatformId);
    Window.ReadBounds(stream, 1);
    stream.ReadStringDefault(5, LabelText, "");
    stream.ReadByteDefault(6, DrawLocations, 0);
    AddLoadedToProject();
}

// The plot owns its platform, but deletes it only while the project itself lives on; when the
// project is being destroyed, the platform is left to it. The window is freed first, before the
// platform it shows goes.
TTransectPlot::~TTransectPlot()
{
    Window.Free();
    // The member is cleared before the delete, so that a call coming back to the plot meanwhile
    // finds no platform instead of one half destroyed. Clearing Carrier below cuts the link in the
    // other direction.
    TTransectPlatform* platform = Platform;
    Platform = nullptr;
    if (platform == nullptr || Project == nullptr || Project->Destroying)
        return;
    // The platform goes with its plot, and the platform's sensors with it.
    platform->Carrier = nullptr;
    Project->DeleteObject(platform, true);
}

// The class id is set again after the base class has written its own fields, because the keys that
// follow belong to this class's block.
void TTransectPlot::Write(TProjectStream& stream) const
{
    TTwoPointMapObject::Write(stream);
    stream.SetClassID(TTransectPlot::ClassID);
    // If the link was never resolved, the id read from the file is written back, so saving does
    // not lose the reference.
    stream.WriteInt32(0, Platform != nullptr ? Platform->ObjectId : PlatformId);
    Window.WriteBounds(stream, 1);
    stream.WriteString(5, LabelText);
    stream.WriteByte(6, DrawLocations);
}

void TTransectPlot::ResolveLinks()
{
    TTwoPointMapObject::ResolveLinks();
    // The cast gives null both for an id that is not found and for an object of another type;
    // either way the load is marked as failed.
    Platform = dynamic_cast<TTransectPlatform*>(FindMapObjectById(PlatformId));
    if (Platform == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

void TTransectPlot::AfterLinksResolved()
{
    TTwoPointMapObject::AfterLinksResolved();
    if (Platform == nullptr)
        return;
    // Channels already on the bus are kept, and the standard set is built only for an empty one.
    // The value counts are set in both cases, since they depend on the platform's sample range,
    // which can be read only after the links are resolved.
    if (DataBus->Count() == 0)
        DefineChannels();
    DataBus->SetValueCounts(static_cast<uint16_t>(SampleCount()));
}

// ---- Channels ---------------------------------------------------------------------------------------

void TTransectPlot::SampleRange(int& first, int& last) const
{
    const int n = Platform != nullptr ? Platform->GetLocationCount() : 0;
    last = Platform != nullptr ? std::clamp(Platform->LastSample, 0, std::max(n - 1, 0)) : -1;
    first = Platform != nullptr ? std::clamp(Platform->FirstSample, 0, std::max(last, 0)) : 0;
}

// Never less than 1: the empty range 0 to -1 counts as 0 and is raised to 1, so a channel still
// states one value.
int TTransectPlot::SampleCount() const
{
    int first = 0;
    int last = 0;
    SampleRange(first, last);
    return std::max(last - first + 1, 1);
}

void TTransectPlot::DefineChannels()
{
    if (Platform == nullptr)
        return;
    const std::string height(UnitName(HeightUnitNames, Platform->HeightUnit));
    // The order of the two labels matters: GetChannelText answers index 0 with heights and index 1
    // with distances, and counts the sensor channels from 2.
    DefinePlotChannels(*this, *Platform,
                       {"Height (" + height + ")", "Distance from start (" + Platform->GetLengthUnitName() + ")"}, true,
                       SampleCount());
}

bool TTransectPlot::HasChannels(TMapObject* other) const
{
    return PlotServesDevice(other);
}

// Accepts the call and ignores the value: the plot's channels are results and take no input from
// devices.
bool TTransectPlot::WriteChannel(TDataChannel*, const std::string&)
{
    return true;
}

// Gives one channel's values over the sample range as a single line, joined by the delimiter that
// suits the requester. Where no values can be had, an error is reported to the project and
// placeholders are returned instead.
std::string TTransectPlot::GetChannelText(TDataChannel* channel, TMapObject* requester)
{
    const char delimiter = PlotDelimiter(requester);
    int first = 0;
    int last = 0;
    SampleRange(first, last);
    const int k = DataBus->IndexOf(channel);
    std::vector<double> values;
    if (Platform != nullptr && (k == 0 || k == 1)) {
        for (int i = first; i <= last; ++i)
            values.push_back(k == 0 ? Platform->GetLocationHeightInUnits(i) : Platform->GetLocationDistance(i));
        return JoinPlotValues(values, delimiter);
    }
    if (Platform != nullptr && k >= 2) {
        // The first two channels are the plot's own, so bus index 4 is entry 2 of this list. That
        // holds only while the list has the same order as when the channels were defined; an index
        // past its end falls through to the error below.
        const std::vector<TPlotEntry> entries = PlotSensorChannels(*Platform, true);
        const auto entry = static_cast<std::size_t>(k - 2);
        if (entry < entries.size() && SensorChannelValues(*Platform, entries[entry].Channel, first, last, values))
            return JoinPlotValues(values, delimiter);
    }
    if (Project != nullptr)
        Project->ReportError(this, 1, "", 0);
    // As many as the channel states, so that a logger's columns stay in step.
    return MissingPlotValues(SampleCount(), delimiter);
}

// ---- Steps, runs and changes ------------------------------------------------------------------------

void TTransectPlot::OnClockEvent(float time, uint8_t pass)
{
    TTwoPointMapObject::OnClockEvent(time, pass);
    if (pass != 33 || Platform == nullptr)
        return;
    // An image is drawn by a window, shown or not.
    if (Enabled && Platform->SaveImagesEachStep != 0)
        Window.Ensure(*this);
    if (ResultWindow* window = Window.Get())
        window->UpdateResults();
    if (Enabled)
        SaveStepFiles();
}

// The columns are gathered once and used for both the heading and the rows, so labels and values
// cannot drift apart. Without a platform the text is empty.
std::string TTransectPlot::StepTable() const
{
    if (Platform == nullptr)
        return {};
    const std::string d(1, Platform->Delimiter);
    const auto join = [&d](const std::vector<std::string>& fields) {
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i > 0 ? d : std::string()) + TrimBlanksAndControls(fields[i]);
        return line + "\r\n";
    };
    // Every attached sensor's active channels but its height, in platform and bus order.
    struct TColumn
    {
        TSensor* Sensor;
        int Channel;
    };
    std::vector<TColumn> columns;
    std::vector<std::string> heading{"X", "Y", "Height"};
    for (TSensor* sensor : Platform->GetSensors()) {
        const auto& channels = sensor->GetDataBus().GetChannels();
        for (std::size_t c = 0; c < channels.size(); ++c) {
            // The table already has a height column of its own, so a sensor's height channel would
            // only repeat it.
            if (channels[c] == sensor->GetHeightChannel() || !sensor->IsChannelActive(static_cast<int>(c)))
                continue;
            columns.push_back(TColumn{sensor, static_cast<int>(c)});
            heading.push_back(channels[c]->ShortLabel);
        }
    }
    std::string table = TSensorPlatform::DataFileDateText() + "\r\n\r\n" + join(heading);
    // Runs over every location of the platform, not the sample range: with 30 locations and a
    // range of 5 to 9, a channel delivers 5 values but the table has 30 rows.
    for (int i = 0; i < Platform->GetLocationCount(); ++i) {
        const TDoublePoint at = Platform->GetLocationMapPoint(i);
        std::vector<std::string> row{FormatValue(at.x), FormatValue(at.y),
                                     FormatValue(Platform->GetLocationHeightInUnits(i))};
        for (const TColumn& column : columns)
            row.push_back(FormatValue(column.Sensor->GetValueAt(column.Channel, i, 0)));
        table += join(row);
    }
    return table;
}

// Needs a platform, which OnClockEvent has checked. A failed save returns before the index is
// advanced, and a failed table also skips the image.
void TTransectPlot::SaveStepFiles()
{
    TTransectPlatform& platform = *Platform;
    // Taken once, so both files of a step carry the same number. At index 7 with both options on,
    // table and image are both numbered 7 and the index then moves to 8 a single time.
    const std::string number = std::to_string(platform.FileIndex);
    if (platform.SaveDataEachStep != 0) {
        const std::string path =
            OutputPathFromProjectFolder(Project, platform.DataFolder + platform.FilePrefix + number + platform.DataExtension);
        // Written whole or not at all: no step's file is left cut.
        std::string problem;
        if (!ReplaceFile(path, StepTable(), problem)) {
            ReportSaveFailure(": unable to save data to file", path, problem);
            return;
        }
        // With images on as well, the image's number is the same and its save advances it.
        if (platform.SaveImagesEachStep == 0)
            platform.IncrementFileIndex();
    }
    if (platform.SaveImagesEachStep != 0) {
        const std::string path = OutputPathFromProjectFolder(
            Project, platform.ImageFolder + platform.FilePrefix + number + platform.ImageExtension);
        ResultWindow* window = Window.Ensure(*this);
        if (window == nullptr || !window->SaveImage(path)) {
            ReportSaveFailure(": unable to save plot image to file", path,
                              window != nullptr ? window->SaveProblem() : "no window draws it");
            return;
        }
        platform.IncrementFileIndex();
    }
}

// Reports the failure in two places, the clock and the prompter, and then stops the run.
void TTransectPlot::ReportSaveFailure(const std::string& text, const std::string& path, const std::string& reason)
{
    const std::string why = " '" + path + "'" + (reason.empty() ? std::string() : " (" + reason + ")") + ".";
    // The step fails and the run stops; the files of the steps before stay.
    TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    if (clock != nullptr)
        clock->ReportFileFailure(GetDisplayName() + " could not write the file" + why, true);
    // Without a person (a batch run) the prompter writes the text to the run's log.
    CurrentPrompter().MessageBox(GetDisplayName() + text + why, PlainMessageCaption, Prompter::Buttons::OK,
                                 Prompter::Icon::Error);
    // The stop is asked for only if none is pending. A batch run is stopped directly, an
    // interactive one by way of the stop button.
    if (Project != nullptr && clock != nullptr && !clock->StopRequested) {
        if (CurrentShellView().BatchMode())
            Project->StopSimulation();
        else
            Project->PressStopButton();
    }
}

// Run events go on to the window only while the project sends change notices and the plot is not
// being destroyed.
void TTransectPlot::OnRunEvent(int event, int argument)
{
    TTwoPointMapObject::OnRunEvent(event, argument);
    if (Project != nullptr && Project->NotifyChanges && !BeingDestroyed)
        Window.PassRunEvent(event);
}

template <> TChangeInterest HeardChangesOf<TTransectPlot>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // Its plot window follows every change of the platform.
    heard.HearEverything();
    return heard;
}

// Channels and counts are brought up to date before the window is refreshed at the end, so the
// window never redraws against the old set. Changes from senders other than the platform skip both
// blocks but still reach the refresh.
void TTransectPlot::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TTwoPointMapObject::ObjectChanged(sender, code);
    if (sender == nullptr || Project == nullptr || !Project->NotifyChanges || BeingDestroyed)
        return;
    if (sender == Platform && code == TSensorPlatform::SensorsChanged) {
        LabelText = Platform->GetSensorLabel();
        DefineChannels();
    }
    if (sender == Platform && code == TSensorPlatform::LocationsChanged) {
        // New locations can change how many samples fit the range, so the stated counts follow.
        // The change is then passed on under the plot's own name, for listeners that know the plot
        // and not its platform.
        DataBus->SetValueCounts(static_cast<uint16_t>(SampleCount()));
        MarkChanged(TSensorPlatform::LocationsChanged, true);
    }
    RefreshPlotWindow(Window.Get(), sender, code, Platform, true);
}

// ---- Selection, menus, dialogs and the information panel --------------------------------------------

void TTransectPlot::ShowLength()
{
    // Without a platform an empty optional is passed, which is distinct from a length of zero.
    ShowLengthMeasurement(*this, Platform != nullptr ? std::optional(Platform->GetLengthInUnits()) : std::nullopt);
}

void TTransectPlot::SetSelected(bool selected)
{
    // An unchanged state ends here, so the length display is not touched again by repeated calls.
    if (selected == Selected)
        return;
    TTwoPointMapObject::SetSelected(selected);
    ShowLength();
}

void TTransectPlot::CanvasMouseDown(TMessage& message)
{
    TTwoPointMapObject::CanvasMouseDown(message);
    ShowLength();
}

void TTransectPlot::DragTo(TMessage& message)
{
    TTwoPointMapObject::DragTo(message);
    // While several objects are dragged together, the length of this one is not shown.
    if (Selected && Project != nullptr && Project->GetSelectionCount() == 1)
        ShowLength();
}

void TTransectPlot::BuildPopupMenu()
{
    TTwoPointMapObject::BuildPopupMenu();
    AddPopupMenuItem(SeparatorItem, true);
    // The item is enabled only when the platform has at least one sensor, as there is nothing to
    // plot before that.
    AddPopupMenuItem(ViewPlotItem, Platform != nullptr && Platform->GetSensorCount() > 0);
}

void TTransectPlot::OnPopupCommand(const TPopupMenuItem& item)
{
    TTwoPointMapObject::OnPopupCommand(item);
    // Matches part of the caption, because the item's text carries an ampersand for its shortcut
    // key in front of these words.
    if (item.Caption.find("View Plot") != std::string::npos)
        ShowPlotWindow();
}

void TTransectPlot::ShowPlotWindow()
{
    Window.Show(*this);
}

void TTransectPlot::SetDrawLocations(uint8_t on)
{
    if (on != DrawLocations) {
        DrawLocations = on;
        MarkChanged(PlotSettingsChanged, true);
    }
}

void TTransectPlot::ShowPropertiesDialog(bool flag)
{
    // Without the flag, the dialog opens only while the pointer tool is on. EditProperties has no
    // such condition.
    if (!flag && !PointerToolOn())
        return;
    TBusy busy(*this);
    CurrentDialogService().Execute(DialogForm, *this, true);
}

void TTransectPlot::EditProperties(void* caller, bool)
{
    // The sensor is chosen from the caller before the dialog opens, so the dialog starts with that
    // choice in place.
    if (Platform != nullptr)
        SelectPlatformSensor(*Platform, caller);
    TBusy busy(*this);
    CurrentDialogService().Execute(DialogForm, *this, true);
}

void TTransectPlot::ShowInInfoPanel(TPoint point)
{
    if (!ShowPlotForInfo(*this, Window, Platform))
        TTwoPointMapObject::ShowInInfoPanel(point);
}

void TTransectPlot::UpdateInfoPanel(TPoint point)
{
    // Calls the TMapObject version by name, which passes over both the two-point version and this
    // class's ShowInInfoPanel, so an update does not go through ShowPlotForInfo again.
    TMapObject::ShowInInfoPanel(point);
}

void TTransectPlot::WriteSummary(TStringList& list) const
{
    list.Add(" " + Name + ": ", HeadingLineTag);
    // A disabled plot gets its heading and this one line; the platform's summary is left out.
    if (!Enabled) {
        list.Add(" Not enabled", NotEnabledLineTag);
        return;
    }
    if (Project != nullptr && Project->Clock != nullptr && Project->Clock->IsBusyRunning())
        list.Add(IndentText + "Model run is incomplete; new results pending", NotEnabledLineTag);
    if (Platform != nullptr)
        Platform->WriteSummary(list);
}

// Speaks up only when error code 13 is set. The start height is tested first, with anything below
// 1e-8 taken as zero; if it passes, the message names the end height. With both at zero, only the
// start is named.
void TTransectPlot::AppendErrorMessages(TStringList& list) const
{
    if (!ErrorCodes.Has(13))
        return;
    const bool startZero = Platform != nullptr && Platform->GetStartHeightInUnits() < 1e-8;
    list.AddObject(Name + (startZero ? ": start height is zero." : ": end height is zero."), this);
}

// ---- Drawing ----------------------------------------------------------------------------------------

bool TTransectPlot::IsVisibleInCurrentMode() const
{
    // Also visible while a sensor tool is chosen, whatever the base class says, so that there is a
    // plot on the map to put the sensor on.
    return TTwoPointMapObject::IsVisibleInCurrentMode() ||
        (Project != nullptr && SensorKindForTool(Project->MapTool) >= 0);
}

std::vector<TPoint> TTransectPlot::DrawnLine() const
{
    if (Platform == nullptr || Platform->Arc == 0)
        return {Position, EndPoint};
    // As Draw goes: from the start through the sampling points after the first.
    std::vector<TPoint> arc{Position};
    // Starts at 1 because Position already stands for the first location.
    for (int i = 1; i < Platform->GetLocationCount(); ++i)
        arc.push_back(Platform->GetLocationPoint(i));
    return arc;
}

void TTransectPlot::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(Red, 1, TPenStyle::Solid);
    canvas.SetBrushClear();
    const TPoint s = Position;
    const TPoint e = EndPoint;
    // Zero without a platform, which keeps the marker loop below from reaching through a null
    // pointer.
    const int n = Platform != nullptr ? Platform->GetLocationCount() : 0;
    if (Platform != nullptr && Platform->Arc != 0) {
        TPoint from = s;
        // The arc is drawn as straight chords between neighbouring locations, so it looks smoother
        // the more locations there are.
        for (int i = 1; i < n; ++i) {
            const TPoint to = Platform->GetLocationPoint(i);
            canvas.Line(from.x, from.y, to.x, to.y);
            from = to;
        }
    } else {
        canvas.Line(s.x, s.y, e.x, e.y);
    }
    if (DrawLocations != 0)
        for (int i = 0; i < n; ++i) {
            const TPoint p = Platform->GetLocationPoint(i);
            canvas.Rectangle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
        }
    for (const TPoint p : {s, e}) {
        canvas.Line(p.x - 8, p.y - 8, p.x + 9, p.y + 9);
        canvas.Line(p.x + 8, p.y - 8, p.x - 9, p.y + 9);
        canvas.Rectangle(p.x - 8, p.y - 8, p.x + 9, p.y + 9);
    }
    TFont font;
    font.Size = 8;
    font.Color = Red;
    canvas.SetFont(font);
    canvas.TextOut(s.x + 8, s.y + 8, "start");
    canvas.TextOut(e.x + 8, e.y + 8, "end");
    if (!LabelText.empty())
        canvas.TextOut(s.x + 12, s.y - 20, LabelText);
    // A disabled plot gets a frame one pixel outside the icon box at each end: with the hot spot
    // at 16 and a size of 32, it runs from 17 before the point to 17 after it.
    if (!Enabled)
        for (const TPoint p : {s, e})
            canvas.Rectangle(p.x - HotSpot.x - 1, p.y - HotSpot.y - 1, p.x - HotSpot.x + Width + 1,
                             p.y - HotSpot.y + Height + 1);
}

// An arc transect's outline adds the whole circle its half circle belongs to (through both ends, centred
// on their midpoint) and a diagonal cross at the centre: an upright one would cancel the inverted cross
// the two-point outline already puts at the midpoint.
void TTransectPlot::DrawOutline(bool& alsoWindow)
{
    TTwoPointMapObject::DrawOutline(alsoWindow);
    if (Platform == nullptr || Platform->Arc == 0)
        return;
    // Kept as doubles, so that halving and zooming are rounded once, in the lambda below. Ends at
    // (100, 200) and (300, 200) give centre (200, 200) and radius 100; at zoom 1.5 the circle is
    // drawn around (300, 300) with radius 150.
    const double cx = 0.5 * (Position.x + EndPoint.x);
    const double cy = 0.5 * (Position.y + EndPoint.y);
    const double radius = 0.5 * std::hypot(static_cast<double>(EndPoint.x - Position.x),
                                           static_cast<double>(EndPoint.y - Position.y));
    // Shared by the map and the window, so both get the same figure. The cross arms keep their
    // length in pixels at any zoom; only the centre and the radius scale.
    const auto draw = [&](TCanvas& canvas, float zoom) {
        const auto at = [zoom](double v) { return static_cast<int>(std::lround(v * zoom)); };
        const int x = at(cx);
        const int y = at(cy);
        const int r = at(radius);
        canvas.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
        canvas.Line(x - 4, y - 4, x + 5, y + 5);
        canvas.Line(x - 4, y + 4, x + 5, y - 5);
    };
    if (TCanvas* map = MapCanvas()) {
        SetInvertingPen(*map);
        draw(*map, 1.0f);
    }
    if (!alsoWindow)
        return;
    if (TCanvas* window = WindowCanvas()) {
        const float zoom = WindowZoom();
        SetInvertingPen(*window, ZoomedPenWidth(zoom));
        draw(*window, zoom);
    }
}

// Draws a plain red square of 14 by 14 at a fixed offset from the rectangle's top left corner; the
// rectangle's own size is not used.
void TTransectPlot::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(Red, 1, TPenStyle::Solid);
    canvas.SetBrushClear();
    canvas.Rectangle(rect.left + 4, rect.top + 3, rect.left + 18, rect.top + 17);
}
