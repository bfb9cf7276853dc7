/*
 * Writes lines of column values to an output file as the clock runs. The data bus holds the
 * columns first and the "File name" channel last; ChannelCount counts the columns alone, and
 * Values and PreviousValues run parallel to them, so a change of columns must keep all of these in
 * step. OpenFile starts the output and its header, and OnClockEvent leads to WriteStepLine. A name
 * arriving on the "File name" channel passes through TakeChannelFileName to SetFileName, which can
 * switch files during a run. The session's device lists hold plain pointers, so a logger must
 * leave them when it is destroyed.
 */
#include "devices/TDataLogger.h"

#include "devices/DeviceSymbols.h"
#include "devices/OutputDataFormat.h"
#include "devices/TDeviceLists.h"
#include "devices/TInputDataFile.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/FileViewer.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TPathResolver.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The class's number, written with every object of the class and set by every one read.
int32_t& LoggerClassValue()
{
    return Session().Project.KindStates.Of<TKindNumber<TDataLogger>>().Value;
}

const TDataLoggerDefaults& LoggerDefaults()
{
    return Session().Program.Defaults.DataLogger;
}

const std::string LoggerTypeName = "Output File";

// Keeps a logger in a list once at most, so that SetEnabled may be called again with the same
// value without a second entry.
void Join(std::vector<TDataLogger*>& list, TDataLogger* logger)
{
    if (std::find(list.begin(), list.end(), logger) == list.end())
        list.push_back(logger);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TDataLogger::SetIdentity()
{
    SetDeviceIdentity(TKind::DataLogger, ClockedKindCode::OutputDevice, 0, LoggerTypeName);
}

// Runs before any stored settings are read. A legacy project below version 21 brings none of them
// in FinishLegacyRead, so these values then stand.
void TDataLogger::TakeProgramDefaults()
{
    InlineMessages = LoggerDefaults().InLineMessages;
    FixedSignificantFigures = LoggerDefaults().FixedSignificantFigures;
    SignificantFigures = LoggerDefaults().SignificantFigures;
    NumberFormat = LoggerDefaults().NumberFormat;
}

// The number settings are checked as a set, because a change to one can matter to the others; the
// setters below therefore store first and check afterwards.
void TDataLogger::CheckSettings()
{
    CheckNumberSettings(NumberFormat, FixedSignificantFigures, SignificantFigures, NumberPattern);
}

TDataLogger::TDataLogger(TProject* project, TPoint position) : TFileDataDevice(project, position)
{
    SetIdentity();
    TakeProgramDefaults();
    CheckSettings();
    Name = UniqueObjectName(LoggerTypeName);
    // A new logger joins both lists at once, whereas FinishLoad adds a loaded one to the enabled
    // list only when its Enabled flag is set.
    Join(SessionDeviceLists().Loggers, this);
    Join(SessionDeviceLists().EnabledLoggers, this);
    AddToProject(true);
}

TDataLogger::TDataLogger(TProject* project, TLegacyStream& legacy) : TFileDataDevice(project, legacy)
{
    SetIdentity();
    TakeProgramDefaults();
    // The number belongs to the class and not to the object, so with several loggers in a project
    // the last one read decides it.
    legacy.ReadInt32(LoggerClassValue());
    FinishLoad();
}

TDataLogger::TDataLogger(TProject* project, TProjectStream& stream) : TFileDataDevice(project, stream)
{
    SetIdentity();
    TakeProgramDefaults();
    stream.SetClassID(TDataLogger::ClassID);
    stream.ReadInt32(0, LoggerClassValue());
    stream.ReadBool(1, InlineMessages);
    stream.ReadBool(2, FixedSignificantFigures);
    stream.ReadBool(3, InlineMessages);
    stream.ReadByte(4, NumberFormat);
    stream.ReadInt32(5, SignificantFigures);
    stream.ReadString(6, NumberPattern);
    FinishLoad();
}

// The common end of both loading constructors. It needs the bus as the base class has read it, and
// puts the channel pointer, the column count and the value lists in agreement with it.
void TDataLogger::FinishLoad()
{
    HeaderNeeded = false;
    CheckSettings();
    FileNameChannel = DataBus->FindChannel(FileNameLabel);
    // A project whose bus lacks the "File name" channel gets one here, so the code after this can
    // count on it.
    if (FileNameChannel == nullptr)
        FileNameChannel = DataBus->AddChannel(ChannelMode::Input, FileNameLabel, false);
    // The "File name" channel stands last, after the columns.
    DataBus->MoveChannel(FileNameChannel, DataBus->Count() - 1);
    // A bus with three columns and the "File name" channel counts 4, which gives 3 columns at
    // indexes 0 to 2. RebuildValueLists takes its size from this, so it must come after.
    ChannelCount = DataBus->Count() - 1;
    RebuildValueLists();
    Join(SessionDeviceLists().Loggers, this);
    if (Enabled)
        Join(SessionDeviceLists().EnabledLoggers, this);
    // Comes before the error check because the user may choose a new path here, and the check
    // looks at FullPath.
    LocateMissingFolder();
    EvaluateFileNameError();
    AddLoadedToProject();
}

TDataLogger::~TDataLogger()
{
    Stream.reset();
    Output.reset();
    // Channels set aside by OnChannelDisconnected are no longer on the bus, so they are freed from
    // their own list.
    FreeRemovedChannels();
    std::erase(SessionDeviceLists().Loggers, this);
    std::erase(SessionDeviceLists().EnabledLoggers, this);
}

void TDataLogger::Write(TProjectStream& stream) const
{
    TFileDataDevice::Write(stream);
    stream.SetClassID(TDataLogger::ClassID);
    stream.WriteInt32(0, LoggerClassValue());
    stream.WriteBool(1, InlineMessages);
    stream.WriteBool(2, FixedSignificantFigures);
    stream.WriteBool(3, InlineMessages);
    stream.WriteByte(4, NumberFormat);
    stream.WriteInt32(5, SignificantFigures);
    stream.WriteString(6, NumberPattern);
}

void TDataLogger::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TFileDataDevice::FinishLegacyRead(legacy, version);
    // The legacy stream is read in sequence, so the order of these calls is the file format and
    // must not change.
    if (version >= 21) {
        legacy.ReadBool(InlineMessages);
        legacy.ReadBool(FixedSignificantFigures);
        legacy.ReadBool(InlineMessages);
        legacy.ReadByte(NumberFormat);
        legacy.ReadInt32(SignificantFigures);
        legacy.ReadString(NumberPattern);
        ReadObjectEndMark(legacy);
    }
    // The constructor checked the settings before these values were read, so they are checked
    // again.
    CheckSettings();
}

void TDataLogger::LocateMissingFolder()
{
    // A blank folder is not a missing one, and an existing one needs no question. The folder is
    // resolved against the project folder first, so a relative one is not looked for in the
    // program's current directory.
    if (TrimDataText(Folder).empty() || QDir(QString::fromStdString(OutputPathFromProjectFolder(Project, Folder))).exists())
        return;
    // In batch mode nobody can choose another folder: the project is refused, and the reason is the folder.
    if (!MayAskAboutMissingPlace("the output folder \"" + Folder + "\" of " + Name + " does not exist"))
        return;
    const int answer =
        CurrentPrompter().MessageBox("The directory associated with " + Name + " is missing. Specify new location?",
                                     WarningCaption, Prompter::Buttons::YesNo, Prompter::Icon::Warning);
    bool chosen = false;
    if (answer == IDYES) {
        TFileQuestion question;
        question.Title = "Output File Name";
        question.InitialFolder = Session().Program.Folders.DataOutputFolder;
        question.FileName = FileName;
        if (CurrentPrompter().SaveFileName(question) && !question.FileName.empty()) {
            FullPath = question.FileName;
            // Splitting comes first, since the line after it stores the Folder part of the path
            // just chosen as the starting folder for later questions.
            SplitFullPath();
            Session().Program.Folders.DataOutputFolder = Folder;
            CurrentPrompter().MessageBox("File name has been updated.", NoticeCaption, Prompter::Buttons::OK,
                                         Prompter::Icon::Information);
            chosen = true;
        }
    }
    if (!chosen)
        EvaluateFileNameError();
    MarkChanged(SettingsChanged, true);
}

// ---- Settings ---------------------------------------------------------------------------------------

void TDataLogger::SetInlineMessages(bool on)
{
    if (on == InlineMessages)
        return;
    InlineMessages = on;
    MarkChanged(SettingsChanged, true);
}

void TDataLogger::SetFixedSignificantFigures(bool on)
{
    if (on == FixedSignificantFigures)
        return;
    FixedSignificantFigures = on;
    CheckSettings();
    MarkChanged(SettingsChanged, true);
}

void TDataLogger::SetSignificantFigures(int32_t count)
{
    // Clamping before the comparison means that a count beyond the limit leaves the project
    // unmarked when the setting already stands at that limit.
    count = std::clamp<int32_t>(count, MinimumFigures, MaximumFigures);
    if (count == SignificantFigures)
        return;
    SignificantFigures = count;
    CheckSettings();
    MarkChanged(SettingsChanged, true);
}

void TDataLogger::SetNumberFormat(uint8_t format)
{
    if (format == NumberFormat)
        return;
    NumberFormat = format;
    CheckSettings();
    MarkChanged(SettingsChanged, true);
}

void TDataLogger::SetEnabled(bool enabled)
{
    if (enabled)
        Join(SessionDeviceLists().EnabledLoggers, this);
    else
        std::erase(SessionDeviceLists().EnabledLoggers, this);
    TFileDataDevice::SetEnabled(enabled);
}

void TDataLogger::OnResetRequest()
{
    TFileDataDevice::OnResetRequest();
    EvaluateFileNameError();
}

// An empty path is no error while the "File name" channel has a source, since the name can still
// arrive during the run. This must be called after each change to the path or to that cable,
// because OnClockEvent writes no line while an error code is set.
void TDataLogger::EvaluateFileNameError()
{
    const bool fed = FileNameChannel != nullptr && FileNameChannel->GetInputSource() != nullptr;
    SetErrorCode(NoFileNameError, FullPath.empty() && !fed);
    UpdateErrorList();
}

void TDataLogger::SetFileName(const std::string& path)
{
    // The same name again must not close and reopen a file that is in use.
    if (path == FullPath)
        return;
    // Both states are noted before anything changes: an open file is replaced by the new one, and
    // a run that started without a name opens its first file now. In other cases the path is only
    // stored.
    const bool open = IsFileOpen();
    const bool awaited = AwaitingFileName;
    AwaitingFileName = false;
    FullPath = path;
    SplitFullPath();
    EvaluateFileNameError();
    MarkChanged(FileNameChanged, true);
    // Between steps of a run: the next lines go to the new file.
    if (open) {
        CloseFile();
        OpenFile();
    } else if (awaited && !FullPath.empty()) {
        OpenFile();
    }
}

// ---- Columns ----------------------------------------------------------------------------------------

TDataChannel* TDataLogger::ColumnChannel(int index) const
{
    // The "File name" channel normally stands at index ChannelCount and is already out of range;
    // the comparison below also covers moments when it stands elsewhere.
    if (index < 0 || index >= ChannelCount)
        return nullptr;
    TDataChannel* channel = DataBus->GetChannel(index);
    return channel != FileNameChannel ? channel : nullptr;
}

bool TDataLogger::IsColumn(const TDataChannel* channel) const
{
    const int index = DataBus->IndexOf(channel);
    return channel != nullptr && channel != FileNameChannel && index >= 0 && index < ChannelCount;
}

// ChannelCount must be set beforehand. On an empty bus a count of 2 gives "Column 1", "Column 2"
// and then the "File name" channel at index 2.
void TDataLogger::DefineChannels()
{
    for (int i = 0; i < ChannelCount; ++i)
        DataBus->AddChannel(ChannelMode::Input, "Column " + std::to_string(i + 1), false);
    FileNameChannel = DataBus->AddChannel(ChannelMode::Input, FileNameLabel, false);
    RebuildValueLists();
}

void TDataLogger::RebuildValueLists()
{
    // The lower bound of 0 matters because ChannelCount is computed as the bus count less 1: an
    // empty bus gives -1, which would turn into a huge size in the cast.
    Values.assign(static_cast<std::size_t>(std::max(ChannelCount, 0)), BlankText);
    PreviousValues = Values;
}

// Labels follow the position, so a column's label changes when one before it is inserted or
// removed; code that must keep hold of a column needs its channel and not its label.
void TDataLogger::RenumberColumns()
{
    for (int i = 0; i < ChannelCount; ++i)
        if (TDataChannel* channel = ColumnChannel(i))
            channel->SetLabel("Column " + std::to_string(i + 1));
}

void TDataLogger::SetChannelCount(int count)
{
    FreeRemovedChannels();
    // The pointer is dropped before the base class changes the bus, so that nothing compares with
    // or follows an old channel meanwhile. DefineChannels is where it is set again.
    FileNameChannel = nullptr;
    TFileDataDevice::SetChannelCount(count);
    ChannelCount = DataBus->Count() - 1;
    EvaluateFileNameError();
}

TDataChannel* TDataLogger::InsertColumn(int index)
{
    FreeRemovedChannels();
    // An index outside the columns means the end of them. With 3 columns, index 7 becomes 3, the
    // place of the "File name" channel, which moves on to 4 and so stays last.
    const int at = index >= 0 && index < ChannelCount ? index : ChannelCount;
    TDataChannel* channel = DataBus->InsertChannel(ChannelMode::Input, "Column", false, at);
    // Both lists get their blank at the same place as the channel, so the values of the columns
    // after it keep their owners.
    Values.insert(Values.begin() + at, BlankText);
    PreviousValues.insert(PreviousValues.begin() + at, BlankText);
    ++ChannelCount;
    RenumberColumns();
    return channel;
}

void TDataLogger::OnChannelConnected(TDataChannel* channel)
{
    // A column taken off when its source went gets its place back when it is fed again at once (a
    // source replaced by another).
    const auto removed = std::find_if(RemovedColumns.begin(), RemovedColumns.end(),
                                      [channel](const TRemovedColumn& column) { return column.Channel == channel; });
    if (removed != RemovedColumns.end() && channel->GetInputSource() != nullptr) {
        // Other columns may have gone since: a column taken from index 4 comes back at 2 when only
        // 2 are left, still before the "File name" channel.
        const int at = std::clamp(removed->Index, 0, ChannelCount);
        // The entry goes before the channel returns to the bus; if it stayed, FreeRemovedChannels
        // would later delete a channel in use.
        RemovedColumns.erase(removed);
        DataBus->AttachChannel(channel, at);
        ++ChannelCount;
        RebuildValueLists();
        RenumberColumns();
        return;
    }
    TFileDataDevice::OnChannelConnected(channel);
    if (channel == FileNameChannel)
        EvaluateFileNameError();
}

void TDataLogger::OnChannelDisconnected(TDataChannel* channel)
{
    TFileDataDevice::OnChannelDisconnected(channel);
    if (channel == FileNameChannel) {
        EvaluateFileNameError();
        return;
    }
    // In these states a cut cable does not take its column away, since that would change the bus
    // and ChannelCount in the middle of other work on them.
    const bool busy = BeingDestroyed || Redefining || SessionDeviceLists().SuspendColumnRemoval ||
        (Project != nullptr && Project->Destroying);
    if (busy || !IsColumn(channel) || channel->GetInputSource() != nullptr)
        return;
    // The column goes. Its channel may still be running the code that cut the cable, so it leaves the
    // bus now and is freed later.
    const int index = DataBus->IndexOf(channel);
    DataBus->DetachChannel(channel);
    RemovedColumns.push_back(TRemovedColumn{channel, index});
    --ChannelCount;
    RebuildValueLists();
    RenumberColumns();
}

void TDataLogger::FreeRemovedChannels()
{
    std::vector<TRemovedColumn> removed;
    // The list is emptied before the first delete, so a call back into the logger from a channel's
    // destructor finds nothing left to free twice.
    removed.swap(RemovedColumns);
    for (const TRemovedColumn& column : removed)
        delete column.Channel;
}

// Closes the gaps left by unfed columns: of three columns with only the first and third fed, two
// remain, fed by the same sources in the same order. The sources are collected first because
// changing the channel count can drop the cables, and the "File name" cable is restored last for
// the same reason.
void TDataLogger::CompactColumns()
{
    FreeRemovedChannels();
    std::vector<TDataChannel*> sources;
    for (int i = 0; i < ChannelCount; ++i)
        if (const TDataChannel* column = ColumnChannel(i))
            if (TDataChannel* source = column->GetInputSource())
                sources.push_back(source);
    TDataChannel* fileSource = FileNameChannel != nullptr ? FileNameChannel->GetInputSource() : nullptr;
    SetChannelCount(static_cast<int>(sources.size()));
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (TDataChannel* column = ColumnChannel(static_cast<int>(i)))
            column->ConnectFrom(sources[i]);
    if (fileSource != nullptr && FileNameChannel != nullptr)
        FileNameChannel->ConnectFrom(fileSource);
}

void TDataLogger::CompactAllLoggers()
{
    // Works on a copy, since compacting can set off changes to the list itself. Each pointer is
    // looked up in the live list before use, so a logger destroyed meanwhile is passed over.
    const std::vector<TDataLogger*> loggers = SessionDeviceLists().Loggers;
    for (TDataLogger* logger : loggers)
        if (std::find(SessionDeviceLists().Loggers.begin(), SessionDeviceLists().Loggers.end(), logger) !=
            SessionDeviceLists().Loggers.end())
            logger->CompactColumns();
}

const std::vector<TDataLogger*>& TDataLogger::Loggers()
{
    return SessionDeviceLists().Loggers;
}

// ---- Channels ---------------------------------------------------------------------------------------

bool TDataLogger::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel != nullptr && channel == FileNameChannel)
        return TakeChannelFileName(value);
    if (!IsColumn(channel))
        return false;
    const auto index = static_cast<std::size_t>(DataBus->IndexOf(channel));
    // The list can be shorter than the bus for a moment; it grows here so that the value is not
    // written past its end.
    if (index >= Values.size())
        Values.resize(index + 1, BlankText);
    // The text is kept as it came. FormatValue is applied only when a line or the summary is made,
    // so a changed number format also shows in the last values of the summary.
    Values[index] = value;
    return true;
}

std::string TDataLogger::GetChannelText(TDataChannel* channel, TMapObject* requester)
{
    // Gives the path in use, which after a refused name is still the earlier one and not the text
    // last sent.
    if (channel != nullptr && channel == FileNameChannel)
        return FullPath;
    return TFileDataDevice::GetChannelText(channel, requester);
}

void TDataLogger::OnChannelUpdated(TDataChannel* channel)
{
    // A source that became invalid: the column is missing until a new value arrives.
    if (!IsColumn(channel))
        return;
    // The missing mark lasts until WriteChannel stores a value at the same index.
    const auto index = static_cast<std::size_t>(DataBus->IndexOf(channel));
    if (index < Values.size())
        Values[index] = MissingValueText;
}

bool TDataLogger::IsValidChannel(TDataChannel* channel) const
{
    return DataBus->IndexOf(channel) >= 0;
}

bool TDataLogger::HasChannels(TMapObject* other) const
{
    if (other == nullptr)
        return false;
    // Its columns are no place for another recorder's data, nor for data a device makes itself.
    return !KindHasTrait(other->Kind, TKindTrait::DataRecorder) &&
        !KindHasTrait(other->Kind, TKindTrait::GeneratesData);
}

void TDataLogger::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    // Another data device gets no column items here: a real-time source is offered the "File name"
    // channel, unless it is already connected to it, and the rest get nothing.
    if (other == nullptr || other->Family != FamilyCode::DataDevice) {
        TFileDataDevice::AddChannelMenuItems(other, owner, includeConnected, tag);
        return;
    }
    if (KindHasTrait(other->Kind, TKindTrait::RealTimeSource) && FileNameChannel != nullptr &&
        !FileNameChannel->IsConnectedToObject(other))
        owner.Add(FileNameChannel->Label, FileNameChannel, tag);
}

// ---- The "File name" channel ------------------------------------------------------------------------

bool TDataLogger::TakeChannelFileName(const std::string& text)
{
    const std::string path = NormalizePath(TrimDataText(text));
    // Comparing after normalizing lets a source send the same name at every step without a log
    // line or a reopened file. An empty text also ends here when no name is set yet, so it is not
    // reported as refused.
    if (path == FullPath)
        return true;
    std::string reason;
    if (path.empty() || path == MissingValueText)
        reason = "it names no file";
    else
        reason = OutputRefusalReason(path);
    // A refused name leaves FullPath and the open file alone, so the output goes on in the earlier
    // file.
    if (!reason.empty()) {
        ReportProblem("The output file name '" + path + "' for " + Name + " was refused: " + reason + ".",
                      FileErrorCaption);
        return false;
    }
    // Logged before the switch, so that whatever opening the new file reports comes after it in
    // the log.
    LogLine(": output file switched to '" + path + "'.");
    SetFileName(path);
    return true;
}

// ---- The file ---------------------------------------------------------------------------------------

void TDataLogger::OpenFile()
{
    // These flags are reset before the early returns, so that a file that is not opened leaves
    // nothing over from the one before it.
    LineWritten = false;
    CreatedThisRun = false;
    AwaitingFileName = false;
    if (StopRequested())
        return;
    const bool fed = FileNameChannel != nullptr && FileNameChannel->GetInputSource() != nullptr;
    if (FullPath.empty()) {
        // Without a path the logger waits only if the channel can bring one; SetFileName then sees
        // this flag and calls OpenFile again.
        AwaitingFileName = fed;
        return;
    }
    // A file name brought by the channel is not asked about.
    if (OpenOutputFile(!fed))
        WriteHeader();
}

void TDataLogger::CloseFile()
{
    TFileDataDevice::CloseFile();
}

void TDataLogger::FinishOutput()
{
    DeleteIncompleteOutput(false, InlineMessages);
}

void TDataLogger::WriteHeader()
{
    std::vector<TOutputColumn> columns;
    for (int i = 0; i < ChannelCount; ++i) {
        const TDataChannel* column = ColumnChannel(i);
        // An unfed column still gets an entry of width 1, because WriteStepLine writes a missing
        // value in its place and the header must match. A source with a ValueCount of 5 takes 5,
        // and one with 0 takes 1.
        const TDataChannel* source = column != nullptr ? column->GetInputSource() : nullptr;
        // A plot channel carries one value per location.
        columns.push_back({source, source != nullptr ? std::max<int>(source->ValueCount, 1) : 1});
    }
    WriteOutputHeader(columns, InlineMessages);
}

std::string TDataLogger::FormatValue(const std::string& text) const
{
    return FormatOutputValue(text, NumberFormat, FixedSignificantFigures, SignificantFigures, NumberPattern);
}

void TDataLogger::WriteStepLine()
{
    // The values are read even when no line will be written. The tests that follow come after the
    // reads, so a stop requested during one of them keeps the line out of the file.
    for (int i = 0; i < ChannelCount; ++i) {
        TDataChannel* column = ColumnChannel(i);
        const auto index = static_cast<std::size_t>(i);
        if (index >= Values.size())
            Values.resize(index + 1, BlankText);
        // A column without a source is missing; the others take their source's present value.
        if (column == nullptr || column->GetInputSource() == nullptr)
            Values[index] = MissingValueText;
        else
            column->ReadValue(this);
    }
    if (!IsFileOpen() || ChannelCount == 0 || StopRequested())
        return;
    std::string line;
    for (int i = 0; i < ChannelCount; ++i) {
        if (i > 0)
            line += ColumnDelimiter;
        line += FormatValue(Values[static_cast<std::size_t>(i)]);
    }
    WriteOutputLine(line);
    // WriteSummary shows this copy, so it holds the line last written and not values that arrived
    // since.
    PreviousValues = Values;
    LineWritten = true;
    // The messages follow the data line of the step they belong to, and both are flushed together.
    if (InlineMessages)
        WriteOutputStepMessages();
    FlushOutput();
}

void TDataLogger::OnClockEvent(float time, uint8_t pass)
{
    TFileDataDevice::OnClockEvent(time, pass);
    // The base class handles the event first, so an error it sets in this call already holds back
    // the line. The pass test keeps the other passes of a step from writing lines of their own.
    if (pass == 35 && ErrorCodes.Empty() && Enabled && Active)
        WriteStepLine();
}

void TDataLogger::OnRunEvent(int event, int argument)
{
    FreeRemovedChannels();
    TFileDataDevice::OnRunEvent(event, argument);
    // Without this, a name set after the end of the run would make SetFileName open a file.
    if (event == RunEvent::Stopped || event == RunEvent::Completed)
        AwaitingFileName = false;
    if (event == RunEvent::StepCancelled && Enabled && Active && InlineMessages && IsFileOpen()) {
        // The step was cut short, no data line was skipped: the file says what the log and the window say.
        WriteOutputLine("Object error reported: " + GetLastProjectErrorText() +
                        "; this step produced no results (see log for details)");
        FlushOutput();
    }
}

void TDataLogger::OnDataSourceEvent(TDataDevice* sender, uint8_t code, int32_t data)
{
    if (InlineMessages)
        WriteDataSourceMessage(sender, code, data);
}

// ---- Presentation -----------------------------------------------------------------------------------

const QImage& TDataLogger::Symbol() const
{
    // Drawn at the first call and then shared by every logger, so the returned reference stays
    // valid; ListIcon works the same way.
    static const QImage symbol = DrawDataPage(28, 32, false, QColor(160, 0, 0));
    return symbol;
}

const QImage& TDataLogger::ListIcon() const
{
    static const QImage icon = DrawDataPage(16, 16, false, QColor(160, 0, 0));
    return icon;
}

std::string TDataLogger::GetListName() const
{
    return Name + ": " + (TrimDataText(FileName).empty() ? std::string("[unassigned]") : FileName);
}

void TDataLogger::ShowInInfoPanel(TPoint point)
{
    // After a run the logger shows its file in the text file viewer instead of the information panel.
    if (Session().Project.SimulationDone && Enabled && Active) {
        // The panel is closed and the logger selected before the viewer opens with the delimiter
        // that WriteStepLine puts between values.
        ShellView& view = CurrentShellView();
        view.HideInfoPanel();
        view.SelectListedObject(this);
        ViewTextFile(PathOnDisc(), ColumnDelimiter, ChannelCount);
        return;
    }
    TFileDataDevice::ShowInInfoPanel(point);
}

void TDataLogger::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name + BlankText, HeadingLineTag);
    if (!WriteFileStateLines(list))
        return;
    // Three cases follow: no open file gives the name and the number of columns, an open file
    // without a line gives a note, and otherwise the last line written is shown.
    if (!IsFileOpen()) {
        list.Add(BlankText + "FileName: " + ShownFileName(), PlainLineTag);
        list.Add(BlankText + "Specified columns: " + std::to_string(ChannelCount), PlainLineTag);
        return;
    }
    list.Add(BlankText + "File name: " + ShownFileName(), PlainLineTag);
    if (!LineWritten) {
        list.Add(BlankText + IndentText + "[no object data written to file]", PlainLineTag);
        return;
    }
    list.Add(BlankText + "Present output:", PlainLineTag);
    // A tab is shown as two spaces; the separator also follows the last value, unlike in the file.
    const std::string separator = ColumnDelimiter == '\t' ? std::string("  ") : std::string(1, ColumnDelimiter);
    std::string text = "\"";
    for (const std::string& value : PreviousValues)
        text += FormatValue(value) + separator;
    text += "\"";
    constexpr std::size_t FirstPiece = 70;
    constexpr std::size_t SecondPiece = 65;
    // Long text takes two lines at most. Of 150 characters the first 70 stand on one line, and the
    // remaining 80 are cut to 65 with "..." after them; up to 135 characters are shown in full.
    // The closing quotation mark is lost when the text is cut.
    if (text.size() <= FirstPiece) {
        list.Add(BlankText + text, PlainLineTag);
        return;
    }
    list.Add(BlankText + text.substr(0, FirstPiece), PlainLineTag);
    std::string rest = text.substr(FirstPiece);
    if (rest.size() > SecondPiece)
        rest = rest.substr(0, SecondPiece) + "...";
    list.Add(BlankText + "      " + rest, PlainLineTag);
}
