/*
 * Records the numbers arriving at its inputs as one series per input, for a chart window and
 * optionally a text file. OpenFile empties the series and writes the header; in each step
 * OnClockEvent opens the Storing gate, reads the connected inputs so that WriteChannel appends
 * their values, then updates the window and writes a line. CloseFile keeps the series for viewing,
 * while FinishOutput discards them. The loading constructor and Write share one numbering of
 * fields, which must change together. Mouse handling delays the chart of a single click so that a
 * double click can cancel it.
 */
#include "devices/TChartRecorder.h"

#include "devices/DeviceSymbols.h"
#include "devices/OutputDataFormat.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/ResultWindowService.h"
#include "platforms/GridPlotParts.h"
#include "platform/ShellView.h"
#include "platform/TPopupMenu.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

const std::string RecorderTypeName = "Chart Recorder";
constexpr int8_t SelectionGroup = 14;

// The recorder has no defaults of its own and starts from those of the data logger.
const TDataLoggerDefaults& RecorderLoggerDefaults()
{
    return Session().Program.Defaults.DataLogger;
}

// Guards every use of an input index before it is cast to std::size_t, where -1 would become a
// huge index.
bool ValidInput(int input)
{
    return input >= 0 && input < TChartRecorder::InputCount;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TChartRecorder::SetIdentity()
{
    SetDeviceIdentity(TKind::ChartRecorder, ClockedKindCode::OutputDevice, 0, RecorderTypeName);
}

void TChartRecorder::CheckSettings()
{
    // The four number settings are checked as a group, so both constructors and each setter of one
    // of them end up here.
    CheckNumberSettings(NumberFormat, FixedSignificantFigures, SignificantFigures, NumberPattern);
}

TChartRecorder::TChartRecorder(TProject* project, TPoint position) : TFileDataDevice(project, position)
{
    SetIdentity();
    AutoScale.fill(true);
    LogScaleAllowed.fill(true);
    AxisMaximum.fill(10.0);
    FixedSignificantFigures = RecorderLoggerDefaults().FixedSignificantFigures;
    InlineMessages = RecorderLoggerDefaults().InLineMessages;
    SignificantFigures = RecorderLoggerDefaults().SignificantFigures;
    NumberFormat = RecorderLoggerDefaults().NumberFormat;
    CheckSettings();
    // A new recorder has no file yet: saving is switched on where a name is given, not promised without one.
    SaveToFile = false;
    Name = UniqueObjectName(RecorderTypeName);
    // A recorder is useful without a file, so a missing name is no error; EvaluateFileWarning
    // raises a warning only when saving is asked for.
    SetErrorCode(NoFileNameError, false);
    UpdateErrorList();
    EvaluateFileWarning();
    // Comes last, so the project receives the recorder with its settings complete.
    AddToProject(true);
}

TChartRecorder::TChartRecorder(TProject* project, TProjectStream& stream) : TFileDataDevice(project, stream)
{
    SetIdentity();
    stream.SetClassID(TChartRecorder::ClassID);
    // The flags are stored as bytes and converted below, since a byte other than 0 or 1 must not
    // be copied straight into a bool.
    std::array<uint8_t, InputCount> autoScale{};
    std::array<uint8_t, InputCount> logScale{};
    std::array<uint8_t, InputCount> logAllowed{};
    stream.ReadBool(0, ShowAllSteps);
    stream.ReadBool(1, SaveToFile);
    stream.ReadBool(2, ShowLine);
    stream.ReadBool(3, ShowMarkers);
    stream.ReadBool(4, ShowLabels);
    stream.ReadBool(5, ShowGrid);
    // In the file this field is the number of input slots to read, up to the last connected one,
    // not the number of connections. Recount later replaces it with the real count.
    stream.ReadInt32(6, ConnectedInputs);
    stream.ReadInt32(7, CurrentInput);
    stream.ReadInt32(8, ScrollSteps);
    for (int i = 0; i < 4; ++i)
        stream.ReadInt32(9 + i, ColorChoices[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 4; ++i)
        stream.ReadInt32(13 + i, Colors[static_cast<std::size_t>(i)]);
    stream.ReadBool(17, FixedSignificantFigures);
    stream.ReadByte(18, NumberFormat);
    stream.ReadInt32(19, SignificantFigures);
    stream.ReadField(20, autoScale.data(), autoScale.size());
    stream.ReadField(21, logScale.data(), logScale.size());
    stream.ReadField(22, logAllowed.data(), logAllowed.size());
    stream.ReadField(23, StoredCounts.data(), sizeof StoredCounts);
    stream.ReadField(24, AxisMinimum.data(), sizeof AxisMinimum);
    stream.ReadField(25, AxisMaximum.data(), sizeof AxisMaximum);
    stream.ReadString(26, NumberPattern);
    for (int i = 0; i < InputCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        AutoScale[k] = autoScale[k] != 0;
        LogScale[k] = logScale[k] != 0;
        LogScaleAllowed[k] = logAllowed[k] != 0;
    }
    // The value sets both the loop below and the number of the last field, so it must be in range
    // before either is used.
    if (ConnectedInputs < 0 || ConnectedInputs > InputCount) {
        if (Project != nullptr)
            Project->LoadOK = false;
        ConnectedInputs = 0;
    }
    for (int i = 0; i < ConnectedInputs && stream.Ok; ++i) {
        const int32_t count = StoredCounts[static_cast<std::size_t>(i)];
        // A count outside the range marks the load as failed and ends the reading of series; the
        // remaining ones stay empty.
        if (count < 0 || count > EmptySeriesCount) {
            if (Project != nullptr)
                Project->LoadOK = false;
            break;
        }
        // Both values mean an empty series, for which no field is read.
        if (count == 0 || count == EmptySeriesCount)
            continue;
        std::vector<uint8_t> bytes;
        // Series i is in field 27 + i, whichever earlier series were empty.
        stream.ReadNestedObject(27 + i, bytes);
        // The series holds what the field holds, never more than its count says.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), bytes.size() / sizeof(double));
        auto& series = SeriesValues[static_cast<std::size_t>(i)];
        series.resize(n);
        if (n > 0)
            std::memcpy(series.data(), bytes.data(), n * sizeof(double));
    }
    // Every count is its series' length: the file writer writes as many values as the count says.
    for (int i = 0; i < InputCount; ++i)
        StoredCounts[static_cast<std::size_t>(i)] = static_cast<int32_t>(SeriesValues[static_cast<std::size_t>(i)].size());
    // This field follows the series: with three slots they take 27 to 29 and it is field 30.
    stream.ReadBoolDefault(27 + ConnectedInputs, InlineMessages, RecorderLoggerDefaults().InLineMessages);
    // The index and the scroll step come from the file, so they are brought back to what the
    // setters would allow: -1 for no input, and at least one step.
    if (!ValidInput(CurrentInput))
        CurrentInput = -1;
    ScrollSteps = std::max(ScrollSteps, 1);
    CheckSettings();
    AddLoadedToProject();
}

TChartRecorder::~TChartRecorder()
{
    // The window goes with its recorder, and so does a chart a click has yet to show.
    ClickChartTimer.reset();
    ResultsWindow.reset();
}

void TChartRecorder::Write(TProjectStream& stream) const
{
    TFileDataDevice::Write(stream);
    stream.SetClassID(TChartRecorder::ClassID);
    stream.WriteBool(0, ShowAllSteps);
    stream.WriteBool(1, SaveToFile);
    stream.WriteBool(2, ShowLine);
    stream.WriteBool(3, ShowMarkers);
    stream.WriteBool(4, ShowLabels);
    stream.WriteBool(5, ShowGrid);
    // The count of inputs whose series follow; an input connected above an unconnected one keeps its
    // series too, so the count reaches up to the last connected input.
    const int32_t span = SavedInputSpan();
    // The span is stored in place of ConnectedInputs, and the reader uses it to find the series
    // and the field after them.
    stream.WriteInt32(6, span);
    stream.WriteInt32(7, CurrentInput);
    stream.WriteInt32(8, ScrollSteps);
    for (int i = 0; i < 4; ++i)
        stream.WriteInt32(9 + i, ColorChoices[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 4; ++i)
        stream.WriteInt32(13 + i, Colors[static_cast<std::size_t>(i)]);
    stream.WriteBool(17, FixedSignificantFigures);
    stream.WriteByte(18, NumberFormat);
    stream.WriteInt32(19, SignificantFigures);
    std::array<uint8_t, InputCount> autoScale{};
    std::array<uint8_t, InputCount> logScale{};
    std::array<uint8_t, InputCount> logAllowed{};
    // The reader takes back at most MaxSavedValues values of a series: each keeps its newest ones, and the
    // window says so when the project is saved (SavingLeavesOut).
    std::array<int32_t, InputCount> counts{};
    for (int i = 0; i < InputCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        autoScale[k] = AutoScale[k] ? 1 : 0;
        logScale[k] = LogScale[k] ? 1 : 0;
        logAllowed[k] = LogScaleAllowed[k] ? 1 : 0;
        // The length is limited before the cast, so a very long series cannot turn into a negative
        // count.
        const auto length = static_cast<int32_t>(std::min<std::size_t>(SeriesValues[k].size(), INT32_MAX));
        counts[k] = std::min(length, MaxSavedValues);
    }
    stream.WriteData(20, autoScale.data(), autoScale.size());
    stream.WriteData(21, logScale.data(), logScale.size());
    stream.WriteData(22, logAllowed.data(), logAllowed.size());
    stream.WriteData(23, counts.data(), sizeof counts);
    stream.WriteData(24, AxisMinimum.data(), sizeof AxisMinimum);
    stream.WriteData(25, AxisMaximum.data(), sizeof AxisMaximum);
    stream.WriteString(26, NumberPattern);
    for (int i = 0; i < span; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const auto count = static_cast<std::size_t>(counts[k]);
        if (count > 0)
            stream.WriteData(27 + i, SeriesValues[k].data() + (SeriesValues[k].size() - count), count * sizeof(double));
    }
    // Its number must be computed from the same span that went into field 6, or the reader would
    // look for it in the wrong place.
    stream.WriteBool(27 + span, InlineMessages);
}

std::string TChartRecorder::SavingLeavesOut() const
{
    std::vector<std::string> inputs;
    // Uses the same span and limit as Write, so the message names exactly the series that are
    // shortened; the two must stay in step.
    for (int i = 0; i < SavedInputSpan(); ++i) {
        const std::size_t length = SeriesValues[static_cast<std::size_t>(i)].size();
        if (length <= static_cast<std::size_t>(MaxSavedValues))
            continue;
        const TDataChannel* input = Input(i);
        // Each entry tells how many values are dropped of how many, so 120 values against a limit
        // of 100 would read "(20 of 120)".
        inputs.push_back((input != nullptr ? input->Label : "Input " + std::to_string(i + 1)) + " (" +
                         std::to_string(length - static_cast<std::size_t>(MaxSavedValues)) + " of " +
                         std::to_string(length) + ")");
    }
    if (inputs.empty())
        return {};
    std::string listed;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == inputs.size() ? " and " : ", ") + inputs[i];
    return GetDisplayName() + ": a project file keeps the newest " + std::to_string(MaxSavedValues) +
        " values of each series; the oldest values of " + listed + " are not in the saved project.";
}

// ---- Settings ---------------------------------------------------------------------------------------

void TChartRecorder::SetFlag(bool& field, bool on)
{
    // An unchanged value returns early, so setting it again does not announce a change.
    if (field == on)
        return;
    field = on;
    MarkChanged(SettingsChanged, true);
}

void TChartRecorder::SetChoice(int32_t& field, int32_t value)
{
    if (field == value)
        return;
    field = value;
    MarkChanged(SettingsChanged, true);
}

void TChartRecorder::SetShowAllSteps(bool on)
{
    SetFlag(ShowAllSteps, on);
}

void TChartRecorder::SetSaveToFile(bool on)
{
    SetFlag(SaveToFile, on);
    // The warning depends on this flag and on the path, so both setters evaluate it again.
    EvaluateFileWarning();
}

void TChartRecorder::SetShowLine(bool on)
{
    SetFlag(ShowLine, on);
}

void TChartRecorder::SetShowMarkers(bool on)
{
    SetFlag(ShowMarkers, on);
}

void TChartRecorder::SetShowLabels(bool on)
{
    SetFlag(ShowLabels, on);
}

void TChartRecorder::SetShowGrid(bool on)
{
    SetFlag(ShowGrid, on);
}

void TChartRecorder::SetInlineMessages(bool on)
{
    SetFlag(InlineMessages, on);
}

void TChartRecorder::SetFixedSignificantFigures(bool on)
{
    SetFlag(FixedSignificantFigures, on);
    CheckSettings();
}

void TChartRecorder::SetSignificantFigures(int32_t count)
{
    // A count outside the limits is moved to the nearest limit, not refused.
    SetChoice(SignificantFigures, std::clamp(count, MinimumFigures, MaximumFigures));
    CheckSettings();
}

void TChartRecorder::SetNumberFormat(uint8_t format)
{
    if (format == NumberFormat)
        return;
    // The format is a byte, so SetChoice, which takes an int32_t reference, cannot serve it; the
    // same early return is written out here.
    NumberFormat = format;
    CheckSettings();
    MarkChanged(SettingsChanged, true);
}

void TChartRecorder::SetAutoScale(int input, bool on)
{
    if (ValidInput(input))
        SetFlag(AutoScale[static_cast<std::size_t>(input)], on);
}

void TChartRecorder::SetLogScale(int input, bool on)
{
    if (ValidInput(input))
        SetFlag(LogScale[static_cast<std::size_t>(input)], on);
}

void TChartRecorder::SetLogScaleAllowed(int input, bool on)
{
    if (ValidInput(input))
        SetFlag(LogScaleAllowed[static_cast<std::size_t>(input)], on);
}

namespace {

bool StoreAxisValue(double& field, double value)
{
    // Differences below 1e-15 count as no change. The negated comparison also turns away NaN, for
    // which every comparison is false, so it can never become an axis limit through a setter.
    if (!(std::fabs(field - value) >= 1e-15))
        return false;
    field = value;
    return true;
}

} // namespace

void TChartRecorder::SetAxisMinimum(int input, double value)
{
    if (ValidInput(input) && StoreAxisValue(AxisMinimum[static_cast<std::size_t>(input)], value))
        MarkChanged(SettingsChanged, true);
}

void TChartRecorder::SetAxisMaximum(int input, double value)
{
    if (ValidInput(input) && StoreAxisValue(AxisMaximum[static_cast<std::size_t>(input)], value))
        MarkChanged(SettingsChanged, true);
}

void TChartRecorder::SetCurrentChannel(int32_t input)
{
    // Any index out of range is stored as -1, the one value that stands for no current input.
    SetChoice(CurrentInput, ValidInput(input) ? input : -1);
}

void TChartRecorder::SetScrollSteps(int32_t steps)
{
    SetChoice(ScrollSteps, std::max(steps, 1));
}

void TChartRecorder::SetLineColor(int32_t choice)
{
    SetChoice(ColorChoices[0], choice);
}

void TChartRecorder::SetBackgroundColor(int32_t choice)
{
    SetChoice(ColorChoices[1], choice);
}

void TChartRecorder::SetFontColor(int32_t choice)
{
    SetChoice(ColorChoices[2], choice);
}

void TChartRecorder::SetGridColor(int32_t choice)
{
    SetChoice(ColorChoices[3], choice);
}

bool TChartRecorder::GetAutoScale(int input) const
{
    // All getters accept any index and answer false or 0.0 for one out of range, so -1 may be
    // passed in.
    return ValidInput(input) && AutoScale[static_cast<std::size_t>(input)];
}

bool TChartRecorder::GetLogScale(int input) const
{
    return ValidInput(input) && LogScale[static_cast<std::size_t>(input)];
}

bool TChartRecorder::GetLogScaleAllowed(int input) const
{
    return ValidInput(input) && LogScaleAllowed[static_cast<std::size_t>(input)];
}

double TChartRecorder::GetAxisMinimum(int input) const
{
    return ValidInput(input) ? AxisMinimum[static_cast<std::size_t>(input)] : 0.0;
}

double TChartRecorder::GetAxisMaximum(int input) const
{
    return ValidInput(input) ? AxisMaximum[static_cast<std::size_t>(input)] : 0.0;
}

// ---- Series -----------------------------------------------------------------------------------------

const std::vector<double>& TChartRecorder::Series(int input) const
{
    // A reference must refer to something that outlives the call, so bad indexes share this one
    // empty vector.
    static const std::vector<double> none;
    return ValidInput(input) ? SeriesValues[static_cast<std::size_t>(input)] : none;
}

TDataChannel* TChartRecorder::Input(int index) const
{
    // Null for a bad index, so callers test the channel before asking for its source.
    return ValidInput(index) ? DataBus->GetChannel(index) : nullptr;
}

int TChartRecorder::GetStoredValueCount() const
{
    const TDataChannel* input = Input(CurrentInput);
    // An unconnected input reports no values even if its series still holds some from before.
    if (input == nullptr || input->GetInputSource() == nullptr)
        return 0;
    return static_cast<int>(Series(CurrentInput).size());
}

double TChartRecorder::GetStoredValue(int step) const
{
    const std::vector<double>& series = Series(CurrentInput);
    // Outside the series the answer is 0.0, which may also be a recorded value, so callers must
    // take the limit from the count.
    return step >= 0 && static_cast<std::size_t>(step) < series.size() ? series[static_cast<std::size_t>(step)] : 0.0;
}

void TChartRecorder::ClearSeries()
{
    for (auto& series : SeriesValues)
        series.clear();
    // The counts mirror the lengths of the series and are cleared with them.
    StoredCounts.fill(0);
}

// ---- Channels ---------------------------------------------------------------------------------------

void TChartRecorder::DefineChannels()
{
    // Labels count from 1 and indexes from 0, so "Input 1" is channel 0. The order matters,
    // because a channel's index on the bus is also the index of its series.
    for (int i = 1; i <= InputCount; ++i)
        DataBus->AddChannel(ChannelMode::Input, "Input " + std::to_string(i), false);
}

void TChartRecorder::SetChannelCount(int count)
{
    // The number itself is not used: zero removes all cables, and any other value derives the
    // state again from the cables present. Nothing is refreshed while the project is being
    // destroyed.
    if (count == 0) {
        DataBus->DisconnectAllInputs();
    } else if (Project == nullptr || !Project->Destroying) {
        CurrentInput = FirstConnectedInput();
        Recount();
    }
}

int TChartRecorder::FirstConnectedInput() const
{
    for (int i = 0; i < InputCount; ++i)
        if (const TDataChannel* input = Input(i); input != nullptr && input->GetInputSource() != nullptr)
            return i;
    return -1;
}

// With inputs 0 and 3 connected the count is 2 but the span is 4, so slot 3 is saved under its own
// number and slots 1 and 2 keep their places between.
int32_t TChartRecorder::SavedInputSpan() const
{
    for (int i = InputCount - 1; i >= 0; --i)
        if (const TDataChannel* input = Input(i); input != nullptr && input->GetInputSource() != nullptr)
            return i + 1;
    return 0;
}

void TChartRecorder::Recount()
{
    int count = 0;
    for (int i = 0; i < InputCount; ++i)
        if (const TDataChannel* input = Input(i); input != nullptr && input->GetInputSource() != nullptr)
            ++count;
    // Counted afresh from the cables each time rather than stepped up and down, so it cannot
    // drift.
    ConnectedInputs = count;
    if (ResultsWindow != nullptr)
        ResultsWindow->UpdateSensorList();
}

void TChartRecorder::OnChannelConnected(TDataChannel* channel)
{
    TFileDataDevice::OnChannelConnected(channel);
    const int index = DataBus->IndexOf(channel);
    if (ValidInput(index))
        CurrentInput = index;
    Recount();
}

void TChartRecorder::OnChannelDisconnected(TDataChannel* channel)
{
    TFileDataDevice::OnChannelDisconnected(channel);
    // During teardown the cables come off one by one, and neither a new current input nor a window
    // update is wanted then.
    if (BeingDestroyed || (Project != nullptr && Project->Destroying))
        return;
    // The current input falls back to the lowest one still connected, or to -1, even when the
    // removed cable belonged to another input.
    CurrentInput = FirstConnectedInput();
    Recount();
}

template <> TChangeInterest HeardChangesOf<TChartRecorder>()
{
    TChangeInterest heard = HeardChangesOf<TFileDataDevice>();
    // These are the two codes ObjectChanged acts on, added to those the base class hears; a code
    // handled there must be listed here as well.
    heard.Hear({ChangeCode::ChannelLabel, ChangeCode::ChannelMode});
    return heard;
}

void TChartRecorder::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TFileDataDevice::ObjectChanged(sender, code);
    // A source's channels relabelled or switched: its list of values (a plot's locations) changed.
    if (Project == nullptr || !Project->NotifyChanges || ConnectedInputs == 0 ||
        (code != ChangeCode::ChannelLabel && code != ChangeCode::ChannelMode))
        return;
    for (int i = 0; i < InputCount; ++i) {
        const TDataChannel* source = Input(i) != nullptr ? Input(i)->GetInputSource() : nullptr;
        // One hit is enough, since Recount refreshes the whole list even if the sender feeds
        // several inputs.
        if (source != nullptr && source->GetOwner() == sender) {
            Recount();
            return;
        }
    }
}

bool TChartRecorder::WriteChannel(TDataChannel* channel, const std::string& value)
{
    // Outside the recording pass every value is taken and dropped.
    if (!Storing)
        return true;
    const int index = DataBus->IndexOf(channel);
    const std::optional<double> number = ParseNumber(value);
    // A value that is no valid number is refused and leaves no gap marker. A position in a series
    // therefore counts recorded values, not steps, and the series of two inputs may differ in
    // length.
    if (!ValidInput(index) || !IsValidNumber(value) || !number)
        return false;
    SeriesValues[static_cast<std::size_t>(index)].push_back(*number);
    return true;
}

void TChartRecorder::OnChannelUpdated(TDataChannel*)
{
    // The recorder only records: a value it could not take is missing from the series, and the step
    // goes on (objects that compute with a value end it).
}

std::string TChartRecorder::GetChannelText(TDataChannel* channel, TMapObject*)
{
    const int index = DataBus->IndexOf(channel);
    if (index < 0) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return {};
    }
    // The text is the newest recorded value in general form; the output file's own format is
    // applied later in WriteStepLine.
    const std::vector<double>& series = Series(index);
    return series.empty() ? BlankText : GeneralNumberText(series.back());
}

std::string TChartRecorder::GetChannelTextDefault(TDataChannel* channel)
{
    // An unknown channel has a negative index, for which Series gives the empty vector and so a
    // blank text.
    const std::vector<double>& series = Series(DataBus->IndexOf(channel));
    return series.empty() ? BlankText : FormatValue(series.back());
}

// ---- The run ----------------------------------------------------------------------------------------

void TChartRecorder::OnClockEvent(float time, uint8_t pass)
{
    TFileDataDevice::OnClockEvent(time, pass);
    // Recording belongs to this one pass of the step; the base class has already seen the event.
    if (pass != 35 || !Enabled)
        return;
    for (int i = 0; i < InputCount; ++i) {
        TDataChannel* input = Input(i);
        if (input == nullptr || input->GetInputSource() == nullptr)
            continue;
        // The gate is open only while this input is read. Values that reach WriteChannel at any
        // other moment are dropped, so a source that pushes its values cannot add extra entries.
        Storing = true;
        input->ReadValue(this);
        Storing = false;
        StoredCounts[static_cast<std::size_t>(i)] = static_cast<int32_t>(SeriesValues[static_cast<std::size_t>(i)].size());
    }
    // The window and the file come after the loop, when all inputs have their value of this step.
    if (ResultsWindow != nullptr)
        ResultsWindow->UpdateResults();
    // Recording needs only an enabled recorder, while writing a line also needs an active one.
    if (Active)
        WriteStepLine();
}

void TChartRecorder::WriteHeader()
{
    // Every connected input has its column, whichever slot it is in.
    FileInputs.clear();
    std::vector<TOutputColumn> columns;
    for (int i = 0; i < InputCount; ++i)
        if (TDataChannel* source = Input(i) != nullptr ? Input(i)->GetInputSource() : nullptr) {
            // FileInputs fixes the columns for the run. WriteStepLine follows it, so an input
            // connected later gets no column and the lines keep matching the header.
            FileInputs.push_back(i);
            columns.push_back({source, 1});
        }
    WriteOutputHeader(columns, InlineMessages);
}

void TChartRecorder::WriteStepLine()
{
    if (!IsFileOpen() || FileInputs.empty() || StopRequested())
        return;
    std::string line;
    for (std::size_t k = 0; k < FileInputs.size(); ++k) {
        // The delimiter stands only between values: inputs 0 and 3 give two values and one
        // delimiter, with nothing for slots 1 and 2.
        if (k > 0)
            line += ColumnDelimiter;
        TDataChannel* input = Input(FileInputs[k]);
        // An input whose source went during the run keeps its column, blank: its last value is old.
        const std::string text =
            input != nullptr && input->GetInputSource() != nullptr ? GetChannelText(input, this) : BlankText;
        line += FormatOutputValue(text, NumberFormat, FixedSignificantFigures, SignificantFigures, NumberPattern);
    }
    WriteOutputLine(line);
    // Messages follow the line of the step they belong to.
    if (InlineMessages)
        WriteOutputStepMessages();
    FlushOutput();
}

void TChartRecorder::OnDataSourceEvent(TDataDevice* sender, uint8_t code, int32_t data)
{
    if (InlineMessages)
        WriteDataSourceMessage(sender, code, data);
}

void TChartRecorder::SetFileName(const std::string& path)
{
    if (path == FullPath)
        return;
    FullPath = path;
    // The parts of the name are derived from FullPath, so they must be renewed before anyone hears
    // of the change.
    SplitFullPath();
    EvaluateFileWarning();
    MarkChanged(FileNameChanged, true);
}

void TChartRecorder::EvaluateFileWarning()
{
    // Raised only when saving is on and no path is given; either a name or switching saving off
    // clears it.
    SetWarningCode(NoFileToSaveWarning, SaveToFile && FullPath.empty());
}

void TChartRecorder::AppendWarningMessages(TStringList& list) const
{
    TFileDataDevice::AppendWarningMessages(list);
    // The code may stay set while the recorder is disabled, but it is not shown then.
    if (Enabled && WarningCodes.Has(NoFileToSaveWarning))
        list.AddObject(Name + ": \"Save data to file\" is ticked but no file name is given; the data will not be saved.",
                       this);
}

void TChartRecorder::OpenFile()
{
    // If the run is already to stop, the series of the previous run are left untouched.
    if (StopRequested())
        return;
    ClearSeries();
    // Without this, the column list of an earlier run would remain when no header is written.
    FileInputs.clear();
    if (ResultsWindow != nullptr)
        ResultsWindow->BeginRun();
    // Without a file the recorder only records.
    if (FullPath.empty())
        return;
    if (OpenOutputFile(true))
        WriteHeader();
}

void TChartRecorder::CloseFile()
{
    // The series are not cleared here, so the chart can still be viewed after the run.
    TFileDataDevice::CloseFile();
    if (ResultsWindow != nullptr)
        ResultsWindow->EndRun();
}

void TChartRecorder::FinishOutput()
{
    // Must come before UpdateResults below, so that the window draws the emptied series.
    ClearSeries();
    DeleteIncompleteOutput(true, InlineMessages);
    if (ResultsWindow != nullptr) {
        ResultsWindow->EndRun();
        ResultsWindow->UpdateResults();
    }
}

// ---- Presentation -----------------------------------------------------------------------------------

const QImage& TChartRecorder::Symbol() const
{
    // Drawn at the first call and shared by all recorders from then on.
    static const QImage symbol = DrawTraceBox(36, 32, false, QColor(255, 0, 0));
    return symbol;
}

const QImage& TChartRecorder::ListIcon() const
{
    static const QImage icon = DrawTraceBox(16, 20, false, QColor(255, 0, 0));
    return icon;
}

void TChartRecorder::ShowResultsWindow()
{
    // The window is made when first wanted and kept afterwards. Create may give none, hence the
    // second test.
    if (ResultsWindow == nullptr)
        ResultsWindow = CurrentResultWindowService().Create(ResultsWindowClass, *this);
    if (ResultsWindow != nullptr) {
        // Connections may have changed since the window was last shown, so its list is renewed
        // before it appears.
        ResultsWindow->UpdateSensorList();
        ResultsWindow->Show();
    }
}

void TChartRecorder::BuildPopupMenu()
{
    TFileDataDevice::BuildPopupMenu();
    AddPopupMenuItem(SeparatorItem, true);
    AddPopupMenuItem(ViewPlotItem, ConnectedInputs > 0);
}

void TChartRecorder::OnPopupCommand(const TPopupMenuItem& item)
{
    TFileDataDevice::OnPopupCommand(item);
    // The command is recognised by its caption, so the item's text must go on containing these
    // words.
    if (item.Caption.find("View Plot") != std::string::npos)
        ShowResultsWindow();
}

void TChartRecorder::HandleMouseMessage(TMessage& message)
{
    // A double click arrives as press, release, double-click press, release. The first release
    // starts the timer, the second press stops it and sets the flag, and the last release uses the
    // flag up. The state is set before the base class gets the message, because its handling may
    // open the dialog.
    if (message.Msg == WM_LBUTTONDOWN) {
        ReleaseEndsDoubleClick = false;
    } else if (message.Msg == WM_LBUTTONDBLCLK) {
        // The second press of a double click: the dialog opens, the first click's chart does not come.
        ReleaseEndsDoubleClick = true;
        if (ClickChartTimer != nullptr)
            ClickChartTimer->stop();
    }
    TFileDataDevice::HandleMouseMessage(message);
}

void TChartRecorder::OnButtonUp(TMessage& message)
{
    TFileDataDevice::OnButtonUp(message);
    // exchange reads the flag and clears it in one go, so only one release is swallowed. If an
    // earlier condition already returns, the flag stays set until the next plain press clears it.
    if (!Enabled || Session().Project.SimulationRunning || std::exchange(ReleaseEndsDoubleClick, false))
        return;
    ShellView& view = CurrentShellView();
    view.HideInfoPanel();
    ShowChartAfterClick();
    view.SelectListedObject(this);
}

void TChartRecorder::ShowChartAfterClick()
{
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Waits for as long as the system still accepts a second click. Without a GUI application the
    // wait is 0 and the window is shown at once.
    const int wait = gui != nullptr ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 0;
    if (wait <= 0) {
        ShowResultsWindow();
        return;
    }
    // One timer serves all clicks; starting it while it runs begins the wait anew, so quick clicks
    // lead to one chart.
    if (ClickChartTimer == nullptr) {
        ClickChartTimer = std::make_unique<QTimer>();
        ClickChartTimer->setSingleShot(true);
        // The conditions are tested again when the time is up, since a run may have started or the
        // recorder been disabled meanwhile. The callback holds this, which is valid because the
        // recorder owns the timer.
        QObject::connect(ClickChartTimer.get(), &QTimer::timeout, [this] {
            if (Enabled && !Session().Project.SimulationRunning)
                ShowResultsWindow();
        });
    }
    ClickChartTimer->start(wait);
}

void TChartRecorder::ShowInInfoPanel(TPoint point)
{
    // At rest a connected recorder shows its chart instead.
    if (Enabled && ConnectedInputs > 0 && !Session().Project.SimulationRunning)
        return;
    TFileDataDevice::ShowInInfoPanel(point);
}

void TChartRecorder::UpdateInfoPanel(TPoint point)
{
    if (Enabled && ConnectedInputs > 0 && !Session().Project.SimulationRunning) {
        // An empty message sends the request down the same path as a released click, so the panel
        // is hidden, the chart shown and the recorder selected in the list.
        TMessage message{};
        OnButtonUp(message);
        return;
    }
    TFileDataDevice::UpdateInfoPanel(point);
}

void TChartRecorder::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name, HeadingLineTag);
    // At most one state line is written; a disabled recorder is not also reported as not
    // activated.
    if (!Enabled)
        list.Add(BlankText + NotEnabledText, NotEnabledLineTag);
    else if (!Active)
        list.Add(BlankText + "Not activated", PlainLineTag);
    for (int i = 0; i < InputCount; ++i) {
        TDataChannel* input = Input(i);
        const TDataChannel* source = input != nullptr ? input->GetInputSource() : nullptr;
        // Inputs without a source, or whose source has no owner to name, get no line.
        if (source == nullptr || source->GetOwner() == nullptr)
            continue;
        const std::vector<double>& series = Series(i);
        const std::string latest = series.empty() ? BlankText : FormatValue(series.back());
        // A line reads like Input 1: Meter: Speed ("3.2"), with the newest recorded value in the
        // quotes, or a blank before anything is recorded.
        list.Add(BlankText + input->Label + ": " + source->GetOwner()->GetDisplayName() + ": " + source->Label +
                     " (\"" + latest + "\")",
                 PlainLineTag);
    }
}
