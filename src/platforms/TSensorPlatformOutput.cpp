// The per-step data file of a sensor platform: its settings, the triggers of the run, and the profile
// layout (one row per location and one column per chosen channel).
#include "platforms/TSensorPlatform.h"

#include "mapobjects/Strings.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TPathResolver.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"
#include "sensors/TSensor.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The session's project state. The overwrite answer kept in it is shared by the platforms, and
// DataFileFailed reads from it whether a run is still going.
TProjectState& State()
{
    return Session().Project;
}

// A missing project or clock counts as no stop requested. The methods below ask this before they
// open a file, write a step block or show an error, so a run that is already stopping gets none of
// these.
bool StopRequestedOf(const TProject* project)
{
    const TClock* clock = project != nullptr ? project->Clock : nullptr;
    return clock != nullptr && (clock->StopRequested || clock->CancelStep);
}

// Does nothing once a stop is pending, so several platforms failing in one run do not ask for it
// again. Batch mode stops the simulation directly; otherwise the stop goes through the stop
// button.
void StopRunOf(TProject* project)
{
    if (project == nullptr || StopRequestedOf(project))
        return;
    if (CurrentShellView().BatchMode())
        project->StopSimulation();
    else
        project->PressStopButton();
}

} // namespace

// ---- Settings ---------------------------------------------------------------------------------------

void TSensorPlatform::SetSaveDataEachStep(uint8_t on)
{
    if (on == SaveDataEachStep)
        return;
    SaveDataEachStep = on;
    // Turning saving off also drops the selection, so turning it on again does not bring the
    // earlier channels back.
    if (on == 0)
        SelectedChannels.clear();
    SetWarningCode(SavingWarning, on != 0);
    // Has to follow the changes to the flag and the selection, because SavesNoData reads both.
    UpdateNoDataWarning();
    MarkChanged(OutputSettingsChanged, true);
}

void TSensorPlatform::SetDelimiter(char delimiter)
{
    if (delimiter != Delimiter) {
        Delimiter = delimiter;
        MarkChanged(OutputSettingsChanged, true);
    }
}

void TSensorPlatform::SetOutputFolder(const std::string& folder)
{
    if (folder != DataFolder) {
        DataFolder = folder;
        // The folder is remembered for the session as well: a new transect platform takes its
        // first DataFolder from there.
        Session().Program.Folders.DataOutputFolder = folder;
        MarkChanged(OutputSettingsChanged, true);
    }
}

void TSensorPlatform::SetImageFolder(const std::string& folder)
{
    if (folder != ImageFolder) {
        ImageFolder = folder;
        Session().Program.Folders.ImageOutputFolder = folder;
        MarkChanged(OutputSettingsChanged, true);
    }
}

void TSensorPlatform::SetDataFileName(const std::string& path)
{
    if (path == DataFileName)
        return;
    DataFileName = path;
    const QFileInfo info(QString::fromStdString(path));
    DataFileDisplayName = info.fileName().toStdString();
    // The folder is kept with a trailing slash: "C:/out/run1.dat" gives the name "run1.dat" and
    // the folder "C:/out/". A file directly under the root already yields "/" and gets no second
    // slash; a bare file name gives "./".
    std::string folder = info.path().toStdString();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    SetOutputFolder(folder);
    MarkChanged(OutputSettingsChanged, true);
}

void TSensorPlatform::ClearDataFileName()
{
    if (DataFileName.empty() && DataFileDisplayName.empty() && DataFolder.empty())
        return;
    // DataFolder is cleared directly, because SetOutputFolder would blank the folder remembered
    // for the session too.
    DataFileName.clear();
    DataFileDisplayName.clear();
    DataFolder.clear();
    MarkChanged(OutputSettingsChanged, true);
}

void TSensorPlatform::SelectData(TDataChannel* channel, bool selected)
{
    // Adding needs a channel of an attached sensor that is not yet chosen; removing only asks
    // whether the channel is in the list. Unlike SetSelectedData, this sends no
    // OutputSettingsChanged.
    const bool has = IsDataSelected(channel);
    if (selected && !has && IsAttachedSensorChannel(channel))
        SelectedChannels.push_back(channel);
    else if (!selected && has)
        std::erase(SelectedChannels, channel);
    UpdateNoDataWarning();
}

void TSensorPlatform::SetSelectedData(const std::vector<TDataChannel*>& channels)
{
    // The list is filtered before it is compared: {A, A, X}, with X not from an attached sensor,
    // becomes {A}, and if {A} is already selected nothing is marked changed. Order counts, so the
    // same channels in another order are a change.
    std::vector<TDataChannel*> chosen;
    for (TDataChannel* channel : channels)
        if (IsAttachedSensorChannel(channel) && std::find(chosen.begin(), chosen.end(), channel) == chosen.end())
            chosen.push_back(channel);
    if (chosen == SelectedChannels)
        return;
    SelectedChannels = std::move(chosen);
    UpdateNoDataWarning();
    MarkChanged(OutputSettingsChanged, true);
}

bool TSensorPlatform::SavesNoData() const
{
    if (SaveDataEachStep == 0 || !SavesSelectedData())
        return false;
    // The first sensor's height heads every row; it is no data column of its own.
    const std::vector<TListedColumn> columns = ListedColumns();
    // none_of is true for an empty list, so having no listed column counts as no data, just as a
    // list holding only height channels does.
    return std::none_of(columns.begin(), columns.end(), [](const TListedColumn& column) {
        return column.Sensor->GetDataBus().GetChannel(column.Channel) != column.Sensor->GetHeightChannel();
    });
}

void TSensorPlatform::UpdateNoDataWarning()
{
    SetWarningCode(NoDataStoredWarning, SavesNoData());
}

bool TSensorPlatform::IsDataSelected(const TDataChannel* channel) const
{
    return std::find(SelectedChannels.begin(), SelectedChannels.end(), channel) != SelectedChannels.end();
}

// ---- Triggers ---------------------------------------------------------------------------------------

void TSensorPlatform::OnRunEvent(int event, int argument)
{
    // The base class gets the event first, even when this platform is disabled or saves nothing.
    TMapObject::OnRunEvent(event, argument);
    if (!Enabled || SaveDataEachStep == 0)
        return;
    switch (event) {
    case RunEvent::Initialised: OpenDataFile(); break;
    case RunEvent::Started:
        // Forgets the shared answer, so that a later opening can ask again.
        State().PlatformOverwriteAsked = false;
        State().PlatformOverwriteAnswer = IDYES;
        break;
    // The note has to go out before CloseDataFile, since WriteDataLine drops its text once there
    // is no file.
    case RunEvent::Stopped:
        // A run stopped by a failure or a signal: whoever reads the file learns that its steps end early.
        if (DataFile != nullptr && Project != nullptr && Project->Clock != nullptr &&
            Project->Clock->KeepsIncompleteOutput())
            WriteDataLine(Project->Clock->StoppedRunNote());
        CloseDataFile();
        break;
    case RunEvent::Completed: CloseDataFile(); break;
    default: break;
    }
}

void TSensorPlatform::OnClockEvent(float time, uint8_t pass)
{
    TMapObject::OnClockEvent(time, pass);
    // Flushing after each block makes a failed write show up in the step it belongs to instead of
    // at the end of the run.
    if (pass == 35 && Enabled && SaveDataEachStep != 0 && DataFile != nullptr) {
        SaveStepOutput();
        FlushDataFile();
    }
}

// Closes a file still open, then prepares the one for this run. With a stop pending or no file
// name it returns without a message. A refused overwrite stops the run, and so does a failed
// opening when the project has a clock.
void TSensorPlatform::OpenDataFile()
{
    CloseDataFile();
    if (StopRequestedOf(Project) || DataFileName.empty())
        return;
    const std::string path = OutputPathFromProjectFolder(Project, DataFileName);
    // One question per run start covers every platform.
    auto& state = State();
    // In batch mode, or with the query setting off, an existing file is replaced without a
    // question. A platform whose file does not exist yet leaves the question to the next one.
    if (!CurrentShellView().BatchMode() && Session().Program.Defaults.SensorPlatform.QueryOverwrite &&
        !state.PlatformOverwriteAsked && QFileInfo::exists(QString::fromStdString(path))) {
        state.PlatformOverwriteAsked = true;
        state.PlatformOverwriteAnswer = CurrentPrompter().MessageBox(OverwriteQuestion(path), QueryCaption,
                                                                     Prompter::Buttons::YesNo, Prompter::Icon::Warning);
    }
    // A No given for another platform's file counts here too, even if this platform's own file
    // does not exist.
    if (state.PlatformOverwriteAsked && state.PlatformOverwriteAnswer == IDNO) {
        StopRunOf(Project);
        return;
    }
    // Stands when the folder test fails, which includes an empty DataFolder; a failed Open
    // replaces it with the file's own reason.
    std::string reason = "its folder does not exist";
    if (!DataFolder.empty() && QDir(QString::fromStdString(OutputPathFromProjectFolder(Project, DataFolder))).exists()) {
        auto file = std::make_unique<TCheckedFile>();
        if (file->Open(path, TCheckedFile::TMode::Replace)) {
            // The file has to become DataFile before WriteDataFile runs, because the header is
            // written through WriteDataLine, which knows only DataFile.
            DataFile = std::move(file);
            WriteDataFile();
            // A header that did not reach the disc has been reported.
            FlushDataFile();
            return;
        }
        reason = file->Problem();
    }
    DataFile.reset();
    if (Project != nullptr && Project->Clock != nullptr && !StopRequestedOf(Project)) {
        CurrentPrompter().MessageBox("Could not create output file:\n'" + DataFileName + "'\n specified for " +
                                         GetDisplayName() + ".\n(" + reason + ")",
                                     FileErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        StopRunOf(Project);
    }
}

// With no file open it returns false without reporting anything.
bool TSensorPlatform::FlushDataFile()
{
    if (DataFile == nullptr)
        return false;
    if (DataFile->Flush())
        return true;
    DataFileFailed();
    return false;
}

void TSensorPlatform::CloseDataFile()
{
    // A write error may surface only on closing, so the result is checked. DataFileFailed has then
    // already let go of the file and the reset below changes nothing.
    if (DataFile != nullptr && !DataFile->Close())
        DataFileFailed();
    DataFile.reset();
}

void TSensorPlatform::DataFileFailed()
{
    // The reason is copied first because the reset destroys the object that holds it. With
    // DataFile empty from here on, a Stopped event that follows can neither write to the failed
    // file nor close it twice.
    const std::string reason = DataFile != nullptr ? DataFile->Problem() : std::string();
    DataFile.reset();
    // The step fails and the run stops; the file keeps the steps written before.
    if (Project != nullptr && Project->Clock != nullptr)
        Project->Clock->ReportFileFailure(GetDisplayName() + " could not write its data file '" +
                                              OutputPathFromProjectFolder(Project, DataFileName) + "' (" + reason + ").",
                                          true);
    // When a stop is already pending the message box is left out; the clock has been given the
    // failure by then.
    if (!StopRequestedOf(Project))
        CurrentPrompter().MessageBox("Could not write to output file:\n'" + DataFileName + "'\n specified for " +
                                         GetDisplayName() + ".\n(" + reason + ")",
                                     FileErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
    // A file that failed as it was closed at the run's end leaves nothing to stop.
    if (!State().SimulationAtRest && !State().SimulationDone)
        StopRunOf(Project);
}

std::string TSensorPlatform::DataFileDateText()
{
    if (const auto& source = Session().Program.OutputDateText)
        return source();
    return SystemTimeText();
}

void TSensorPlatform::WriteDataLine(const std::string& text)
{
    if (DataFile != nullptr)
        DataFile->WriteLine(text);
}

// ---- The profile layout -----------------------------------------------------------------------------

std::vector<TSensorPlatform::TListedColumn> TSensorPlatform::ListedColumns() const
{
    // Columns follow the order of the sensors and their channels, not that of the selection. Two
    // sensors with three active, selected channels each give 3 + 2 = 5 columns, as the second
    // one's channel 0 is skipped. Legend and rows both take their columns from here, so a changed
    // filter affects both alike.
    std::vector<TListedColumn> columns;
    for (std::size_t s = 0; s < Sensors.size(); ++s) {
        TSensor* sensor = Sensors[s];
        const auto& channels = sensor->GetDataBus().GetChannels();
        for (std::size_t c = 0; c < channels.size(); ++c) {
            if (c == 0 && s > 0)
                continue;
            if (sensor->IsChannelActive(static_cast<int>(c)) && IsDataSelected(channels[c]))
                columns.push_back(TListedColumn{sensor, static_cast<int>(c)});
        }
    }
    return columns;
}

bool TSensorPlatform::BlockDue() const
{
    // The tests for sensors and selection match those in WriteColumnLegend: where the header would
    // say that nothing is stored, no step block follows.
    return DataFile != nullptr && !StopRequestedOf(Project) && !Sensors.empty() && !SelectedChannels.empty();
}

void TSensorPlatform::WriteHeaderStart()
{
    const std::string carrierName = Carrier != nullptr ? Carrier->GetDisplayName() : GetDisplayName();
    WriteDataLine(carrierName + " sensor data");
    WriteDataLine("");
    WriteDataLine("Date: " + DataFileDateText());
    WriteDataLine("");
}

void TSensorPlatform::WriteColumnLegend(const std::string& firstColumn)
{
    if (Sensors.empty() || SelectedChannels.empty()) {
        WriteDataLine("No data was specified for storage.");
        return;
    }
    WriteDataLine("Column Legend:");
    WriteDataLine("     1: " + firstColumn);
    // Number 1 is the value that WriteStepRows puts ahead of the listed columns, so five listed
    // columns are numbered 2 to 6.
    int n = 2;
    for (const TListedColumn& column : ListedColumns()) {
        const TDataChannel* channel = column.Sensor->GetDataBus().GetChannel(column.Channel);
        WriteDataLine("     " + std::to_string(n++) + ": " + column.Sensor->GetDisplayName() + ": " + channel->Label +
                      (column.Channel == 0 ? "  (given)" : "  (calculated)"));
    }
}

void TSensorPlatform::WriteStepHeading()
{
    // Without a project or clock the heading reads step 1.
    const int step = Project != nullptr && Project->Clock != nullptr ? Project->Clock->GetStepNumber() : 1;
    WriteDataLine("");
    WriteDataLine("Step " + std::to_string(step) + ": ");
    WriteDataLine("");
}

void TSensorPlatform::WriteProfileHeader()
{
    WriteHeaderStart();
    // The empty label used when there are no sensors does not reach the file, since
    // WriteColumnLegend then writes its note instead.
    const TDataChannel* height = Sensors.empty() ? nullptr : Sensors.front()->GetDataBus().GetChannel(0);
    WriteColumnLegend(height != nullptr ? height->Label : std::string());
}

void TSensorPlatform::WriteStepRows(const std::function<double(int)>& firstValue)
{
    if (!BlockDue())
        return;
    WriteStepHeading();
    const std::vector<TListedColumn> columns = ListedColumns();
    const std::string delimiter(1, Delimiter);
    for (int i = 0; i < LocationCount; ++i) {
        // The row's values joined by the delimiter; none follows the last.
        std::string row = FormatValuePrecise(firstValue(i));
        for (const TListedColumn& column : columns)
            row += delimiter + FormatValuePrecise(column.Sensor->GetValueAt(column.Channel, i, 0));
        WriteDataLine(row);
    }
}

void TSensorPlatform::WriteProfileBlock()
{
    // WriteStepRows would also stop on an empty list, but front() on an empty vector is undefined
    // and comes before that call.
    if (Sensors.empty())
        return;
    TSensor* first = Sensors.front();
    WriteStepRows([first](int i) { return first->GetValueAt(0, i, 0); });
}
