#include "devices/TDataLogger.h"

#include "devices/DeviceSymbols.h"
#include "devices/OutputDataFormat.h"
#include "devices/TInputDataFile.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

TDeviceLists& Lists()
{
    return Session().Project.Devices;
}

const TDataLoggerDefaults& Defaults()
{
    return Session().Program.Defaults.DataLogger;
}

const std::string TypeName = "Output File";
const std::string Indent = "     ";
constexpr int MinimumFigures = 1;
constexpr int MaximumFigures = 17;

void Join(std::vector<TDataLogger*>& list, TDataLogger* logger)
{
    if (std::find(list.begin(), list.end(), logger) == list.end())
        list.push_back(logger);
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Whether two paths name the same file: the same file on disc when both exist, else the same
// absolute path.
bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    const QFileInfo first(Q(a));
    const QFileInfo second(Q(b));
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

// The number of values a column's source carries (a plot channel carries one per location).
int ValueCountOf(const TDataChannel* source)
{
    return source != nullptr ? std::max<int>(source->ValueCount, 1) : 1;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TDataLogger::SetIdentity()
{
    Kind = KindCode(TKind::DataLogger);
    ClockedKind = ClockedKindCode::OutputDevice;
    InputDevice = 0;
    BaseName = TypeName;
    FitSymbol();
}

void TDataLogger::TakeProgramDefaults()
{
    InlineMessages = Defaults().InLineMessages;
    FixedSignificantFigures = Defaults().FixedSignificantFigures;
    SignificantFigures = Defaults().SignificantFigures;
    NumberFormat = Defaults().NumberFormat;
}

void TDataLogger::CheckSettings()
{
    // Settings from a file are bounded to what they may mean.
    SignificantFigures = std::clamp<int32_t>(SignificantFigures, MinimumFigures, MaximumFigures);
    if (NumberFormat != OutputNumberFormat::General && NumberFormat != OutputNumberFormat::Scientific &&
        NumberFormat != OutputNumberFormat::None)
        NumberFormat = OutputNumberFormat::General;
    NumberPattern = BuildNumberPattern(NumberFormat, FixedSignificantFigures, SignificantFigures);
}

TDataLogger::TDataLogger(TProject* project, TPoint position) : TFileDataDevice(project, position)
{
    SetIdentity();
    TakeProgramDefaults();
    CheckSettings();
    Name = UniqueObjectName(TypeName);
    Join(Lists().Loggers, this);
    Join(Lists().EnabledLoggers, this);
    AddToProject(true);
}

TDataLogger::TDataLogger(TProject* project, TLegacyStream& legacy) : TFileDataDevice(project, legacy)
{
    SetIdentity();
    TakeProgramDefaults();
    legacy.ReadInt32(Lists().LoggerClassValue);
    FinishLoad();
}

TDataLogger::TDataLogger(TProject* project, TProjectStream& stream) : TFileDataDevice(project, stream)
{
    SetIdentity();
    TakeProgramDefaults();
    stream.SetClassID(ClassIDs::TDataLogger);
    stream.ReadInt32(0, Lists().LoggerClassValue);
    stream.ReadBool(1, InlineMessages);
    stream.ReadBool(2, FixedSignificantFigures);
    stream.ReadBool(3, InlineMessages);
    stream.ReadByte(4, NumberFormat);
    stream.ReadInt32(5, SignificantFigures);
    stream.ReadString(6, NumberPattern);
    FinishLoad();
}

void TDataLogger::FinishLoad()
{
    HeaderNeeded = false;
    CheckSettings();
    FileNameChannel = DataBus->FindChannel(FileNameLabel);
    if (FileNameChannel == nullptr)
        FileNameChannel = DataBus->AddChannel(ChannelMode::Input, FileNameLabel, false);
    // The "File name" channel stands last, after the columns.
    DataBus->MoveChannel(FileNameChannel, DataBus->Count() - 1);
    ChannelCount = DataBus->Count() - 1;
    RebuildValueLists();
    Join(Lists().Loggers, this);
    if (Enabled)
        Join(Lists().EnabledLoggers, this);
    LocateMissingFolder();
    EvaluateFileNameError();
    AddLoadedToProject();
}

TDataLogger::~TDataLogger()
{
    Stream.reset();
    FreeRemovedChannels();
    std::erase(Lists().Loggers, this);
    std::erase(Lists().EnabledLoggers, this);
}

void TDataLogger::Write(TProjectStream& stream) const
{
    TFileDataDevice::Write(stream);
    stream.SetClassID(ClassIDs::TDataLogger);
    stream.WriteInt32(0, Lists().LoggerClassValue);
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
    if (version >= 21) {
        legacy.ReadBool(InlineMessages);
        legacy.ReadBool(FixedSignificantFigures);
        legacy.ReadBool(InlineMessages);
        legacy.ReadByte(NumberFormat);
        legacy.ReadInt32(SignificantFigures);
        legacy.ReadString(NumberPattern);
        ReadObjectEndMark(legacy);
    }
    CheckSettings();
}

void TDataLogger::LocateMissingFolder()
{
    if (TrimDataText(Folder).empty() || QDir(Q(Folder)).exists())
        return;
    if (CurrentShellView().BatchMode()) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    if (Project != nullptr)
        Project->NoteMessageShown();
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
        Join(Lists().EnabledLoggers, this);
    else
        std::erase(Lists().EnabledLoggers, this);
    TFileDataDevice::SetEnabled(enabled);
}

void TDataLogger::OnResetRequest()
{
    TFileDataDevice::OnResetRequest();
    EvaluateFileNameError();
}

void TDataLogger::EvaluateFileNameError()
{
    const bool fed = FileNameChannel != nullptr && FileNameChannel->GetInputSource() != nullptr;
    SetErrorCode(NoFileNameError, FullPath.empty() && !fed);
    UpdateErrorList();
}

void TDataLogger::SetFileName(const std::string& path)
{
    if (path == FullPath)
        return;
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

void TDataLogger::DefineChannels()
{
    for (int i = 0; i < ChannelCount; ++i)
        DataBus->AddChannel(ChannelMode::Input, "Column " + std::to_string(i + 1), false);
    FileNameChannel = DataBus->AddChannel(ChannelMode::Input, FileNameLabel, false);
    RebuildValueLists();
}

void TDataLogger::RebuildValueLists()
{
    Values.assign(static_cast<std::size_t>(std::max(ChannelCount, 0)), BlankText);
    PreviousValues = Values;
}

void TDataLogger::RenumberColumns()
{
    for (int i = 0; i < ChannelCount; ++i)
        if (TDataChannel* channel = ColumnChannel(i))
            channel->SetLabel("Column " + std::to_string(i + 1));
}

void TDataLogger::SetChannelCount(int count)
{
    FreeRemovedChannels();
    FileNameChannel = nullptr;
    TFileDataDevice::SetChannelCount(count);
    ChannelCount = DataBus->Count() - 1;
    EvaluateFileNameError();
}

TDataChannel* TDataLogger::InsertColumn(int index)
{
    FreeRemovedChannels();
    const int at = index >= 0 && index < ChannelCount ? index : ChannelCount;
    TDataChannel* channel = DataBus->InsertChannel(ChannelMode::Input, "Column", false, at);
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
        const int at = std::clamp(removed->Index, 0, ChannelCount);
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
    const bool busy =
        BeingDestroyed || Redefining || Lists().SuspendColumnRemoval || (Project != nullptr && Project->Destroying);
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
    removed.swap(RemovedColumns);
    for (const TRemovedColumn& column : removed)
        delete column.Channel;
}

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
    const std::vector<TDataLogger*> loggers = Lists().Loggers;
    for (TDataLogger* logger : loggers)
        if (std::find(Lists().Loggers.begin(), Lists().Loggers.end(), logger) != Lists().Loggers.end())
            logger->CompactColumns();
}

const std::vector<TDataLogger*>& TDataLogger::Loggers()
{
    return Lists().Loggers;
}

// ---- Channels ---------------------------------------------------------------------------------------

bool TDataLogger::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel != nullptr && channel == FileNameChannel)
        return TakeChannelFileName(value);
    if (!IsColumn(channel))
        return false;
    const auto index = static_cast<std::size_t>(DataBus->IndexOf(channel));
    if (index >= Values.size())
        Values.resize(index + 1, BlankText);
    Values[index] = value;
    return true;
}

std::string TDataLogger::GetChannelText(TDataChannel* channel, TMapObject* requester)
{
    if (channel != nullptr && channel == FileNameChannel)
        return FullPath;
    return TFileDataDevice::GetChannelText(channel, requester);
}

void TDataLogger::OnChannelUpdated(TDataChannel* channel)
{
    // A source that became invalid: the column is missing until a new value arrives.
    if (!IsColumn(channel))
        return;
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
    return !(other->Kind == TKind::DataLogger || other->Kind == TKind::MultiMeter ||
             other->Kind == TKind::SignalGenerator);
}

void TDataLogger::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    if (other == nullptr || other->Family != FamilyCode::DataDevice) {
        TFileDataDevice::AddChannelMenuItems(other, owner, includeConnected, tag);
        return;
    }
    if (other->Kind == TKind::RealTimeAutomationServer && FileNameChannel != nullptr &&
        !FileNameChannel->IsConnectedToObject(other))
        owner.Add(FileNameChannel->Label, FileNameChannel, tag);
}

// ---- The "File name" channel ------------------------------------------------------------------------

std::string TDataLogger::RefusalReason(const std::string& path) const
{
    if (QFileInfo(Q(path)).isDir())
        return "it is a folder";
    if (SameFile(path, CurrentShellView().CurrentProjectFileName()))
        return "it is the project file";
    for (const TInputDataFile* input : TInputDataFile::InputFiles())
        if (SameFile(path, input->FullPath))
            return "it is the data file of " + input->Name;
    return {};
}

bool TDataLogger::TakeChannelFileName(const std::string& text)
{
    const std::string path = NormalizePath(TrimDataText(text));
    if (path == FullPath)
        return true;
    std::string reason;
    if (path.empty() || path == MissingValueText)
        reason = "it names no file";
    else
        reason = RefusalReason(path);
    if (!reason.empty()) {
        ReportProblem("The output file name '" + path + "' for " + Name + " was refused: " + reason + ".",
                      FileErrorCaption);
        return false;
    }
    LogLine(": output file switched to '" + path + "'.");
    SetFileName(path);
    return true;
}

// ---- The file ---------------------------------------------------------------------------------------

void TDataLogger::OpenFailed()
{
    Stream.reset();
    CreatedThisRun = false;
    ReportProblem("Could not create output file:\n'" + FullPath + "'\n specified for " + Name + ".", FileErrorCaption);
    StopRun();
}

void TDataLogger::OpenFile()
{
    LineWritten = false;
    CreatedThisRun = false;
    AwaitingFileName = false;
    if (StopRequested())
        return;
    if (FullPath.empty()) {
        AwaitingFileName = FileNameChannel != nullptr && FileNameChannel->GetInputSource() != nullptr;
        return;
    }
    // The project's own file, an input file or a folder is never written over.
    if (!RefusalReason(FullPath).empty()) {
        OpenFailed();
        return;
    }
    const QFileInfo info(Q(FullPath));
    const bool exists = info.exists();
    // One question per run start covers every output file.
    const bool fed = FileNameChannel != nullptr && FileNameChannel->GetInputSource() != nullptr;
    auto& lists = Lists();
    if (!CurrentShellView().BatchMode() && !fed && Session().Program.Defaults.SensorPlatform.QueryOverwrite &&
        FileMode == OverwriteMode && !lists.OverwriteAsked) {
        if (exists) {
            lists.OverwriteAsked = true;
            lists.OverwriteAnswer = CurrentPrompter().MessageBox("Overwrite existing output file?", QueryCaption,
                                                                 Prompter::Buttons::YesNo, Prompter::Icon::Warning);
            if (lists.OverwriteAnswer == IDNO) {
                StopRun();
                return;
            }
        } else if (lists.OverwriteAnswer == IDNO) {
            StopRun();
            return;
        }
    }
    if (!QDir(info.absolutePath()).exists()) {
        OpenFailed();
        return;
    }
    auto stream = std::make_unique<std::fstream>();
    if (FileMode == OverwriteMode || !exists) {
        stream->open(FullPath, std::ios::out | std::ios::trunc | std::ios::binary);
        HeaderNeeded = FileMode == OverwriteMode;
        CreatedThisRun = FileMode == OverwriteMode;
    } else {
        stream->open(FullPath, std::ios::in | std::ios::out | std::ios::binary);
        stream->seekp(0, std::ios::end);
        HeaderNeeded = false;
    }
    if (!stream->is_open() || !stream->good()) {
        OpenFailed();
        return;
    }
    Stream = std::move(stream);
    WriteHeader();
    if (!Stream->good())
        OpenFailed();
}

void TDataLogger::CloseFile()
{
    if (Stream != nullptr)
        Stream->flush();
    TFileDataDevice::CloseFile();
}

void TDataLogger::FinishOutput()
{
    TFileDataDevice::CloseFile();
    // Only the file that this run created goes: an older file the run never reached stays.
    const bool remove = Defaults().DeleteIncompleteOutput && FileMode == OverwriteMode && CreatedThisRun &&
        !(Project != nullptr && Project->Clock != nullptr && Project->Clock->RealTimeMode) &&
        QFileInfo(Q(FullPath)).isFile();
    CreatedThisRun = false;
    if (remove && !QFile::remove(Q(FullPath)))
        ReportProblem("Couldn't delete output file.", FileErrorCaption);
}

void TDataLogger::WriteLine(const std::string& text)
{
    if (Stream != nullptr)
        WriteTextLine(*Stream, text);
}

void TDataLogger::WriteHeader()
{
    if (!HeaderNeeded)
        return;
    const TDataLoggerDefaults& options = Defaults();
    const std::string d(1, ColumnDelimiter);
    if (options.WriteHeader) {
        WriteLine(std::string(25, ' ') + "Vortisan Simulation Results");
        WriteLine("");
        WriteLine("Originating project file: " + CurrentShellView().CurrentProjectFileName());
        WriteLine("Date: " + OutputDateText());
        if (options.WriteWarnings) {
            TStringList warnings;
            TStringList notices;
            if (Project != nullptr && Project->ProjectStatus != nullptr) {
                Project->ProjectStatus->ListWarningMessages(warnings);
                Project->ProjectStatus->ListNoticeMessages(notices);
            }
            if (!warnings.Empty()) {
                WriteLine("The following warnings exist:");
                for (const TTextLine& line : warnings)
                    WriteLine(Indent + line.Text);
            }
            if (!InlineMessages)
                WriteLine(Indent + "In-line file error messages suppressed; only valid steps are saved");
            WriteLine("");
            if (!notices.Empty()) {
                WriteLine("The following notices exist:");
                for (const TTextLine& line : notices)
                    WriteLine(Indent + line.Text);
            }
            WriteLine("");
        }
        WriteLine("Column Legend:");
        int k = 1;
        for (int i = 0; i < ChannelCount; ++i) {
            const TDataChannel* column = ColumnChannel(i);
            const TDataChannel* source = column != nullptr ? column->GetInputSource() : nullptr;
            const TMapObject* owner = source != nullptr ? source->GetOwner() : nullptr;
            const int n = ValueCountOf(source);
            const std::string numbers =
                n > 1 ? std::to_string(k) + " - " + std::to_string(k + n - 1) : std::to_string(k);
            if (owner == nullptr)
                WriteLine(Indent + numbers + ": " + NotConnectedText);
            else
                WriteLine(Indent + numbers + ": " + owner->GetDisplayName() + ": " + source->Label);
            k += n;
        }
        WriteLine("");
    }
    if (options.WriteColumnNumbers && ChannelCount > 0) {
        std::string line;
        int k = 1;
        for (int i = 0; i < ChannelCount; ++i) {
            const TDataChannel* column = ColumnChannel(i);
            const int n = ValueCountOf(column != nullptr ? column->GetInputSource() : nullptr);
            for (int j = 0; j < n; ++j, ++k)
                line += (line.empty() ? "" : d) + std::to_string(k);
        }
        WriteLine(line);
        WriteLine("");
    }
    Stream->flush();
}

std::string TDataLogger::FormatValue(const std::string& text) const
{
    return FormatOutputValue(text, NumberFormat, FixedSignificantFigures, SignificantFigures, NumberPattern);
}

void TDataLogger::WriteStepLine()
{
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
    WriteLine(line);
    PreviousValues = Values;
    LineWritten = true;
    if (InlineMessages && GetProjectErrorCount() > 0 && Project != nullptr && Project->ProjectStatus != nullptr) {
        TStringList errors;
        Project->ProjectStatus->ListErrorMessages(errors);
        for (const TTextLine& error : errors)
            WriteLine("       Error: " + error.Text);
    }
    Stream->flush();
    if (!Stream->good()) {
        // The disc is full or gone: the results of the following steps would be lost unseen.
        Stream.reset();
        ReportProblem("Could not write to output file:\n'" + FullPath + "'\n specified for " + Name + ".",
                      FileErrorCaption);
        StopRun();
    }
}

void TDataLogger::OnClockEvent(float time, uint8_t pass)
{
    TFileDataDevice::OnClockEvent(time, pass);
    if (pass == 35 && ErrorCodes.Empty() && Enabled && Active)
        WriteStepLine();
}

void TDataLogger::OnRunEvent(int event, int argument)
{
    FreeRemovedChannels();
    TFileDataDevice::OnRunEvent(event, argument);
    if (event == RunEvent::Stopped || event == RunEvent::Completed)
        AwaitingFileName = false;
    if (event == RunEvent::StepCancelled && Enabled && Active && InlineMessages && IsFileOpen()) {
        WriteLine("Object error reported: " + GetLastProjectErrorText() + "; skipped line (see log for details)");
        Stream->flush();
    }
}

void TDataLogger::OnDataSourceEvent(TDataDevice* sender, uint8_t code, int32_t data)
{
    if (!InlineMessages || !IsFileOpen() || sender == nullptr)
        return;
    if (sender->Kind != TKind::InputDataFile && sender->Kind != TKind::CerexDataFile &&
        sender->Kind != TKind::RealTimeAutomationServer)
        return;
    switch (code) {
    case DataSourceEvent::BadLine: WriteLine("Bad data encountered in input file; skipped line."); break;
    case DataSourceEvent::InvalidLine: WriteLine("Invalid data encountered in input file; skipped line."); break;
    case DataSourceEvent::MissingData:
        WriteLine(std::string("Missing data encountered in input file; ") +
                  (data != 0 ? "skipped line." : "substituting last good data; output is on following line."));
        break;
    case DataSourceEvent::ColumnCount: WriteLine("Incorrect column count in input file; skipped line."); break;
    default: break;
    }
}

// ---- Presentation -----------------------------------------------------------------------------------

const QImage& TDataLogger::Symbol() const
{
    return DeviceSymbol("DATALOGGER");
}

const QImage& TDataLogger::ListIcon() const
{
    return DeviceSymbol("LOGGERICON");
}

void TDataLogger::ShowPropertiesDialog(bool flag)
{
    if (flag || PointerToolOn())
        CurrentDialogService().Execute("TDataLoggerForm", *this, flag);
}

std::string TDataLogger::GetListName() const
{
    return Name + ": " + (TrimDataText(FileName).empty() ? std::string("[unassigned]") : FileName);
}

void TDataLogger::ShowInInfoPanel(TPoint point)
{
    // After a run the logger shows its file (in the text file viewer, once there is one) instead of the
    // information panel.
    if (Session().Project.SimulationDone && Enabled && Active) {
        ShellView& view = CurrentShellView();
        view.HideInfoPanel();
        view.SelectListedObject(this);
        return;
    }
    TFileDataDevice::ShowInInfoPanel(point);
}

void TDataLogger::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name + BlankText, HeadingLineTag);
    if (!Enabled) {
        list.Add(BlankText + NotEnabledText, NotEnabledLineTag);
        return;
    }
    if (!Active) {
        list.Add(BlankText + "Not activated", PlainLineTag);
        return;
    }
    if (FullPath.empty()) {
        list.Add(BlankText + "No file specified", PlainLineTag);
        return;
    }
    if (!IsFileOpen()) {
        list.Add(BlankText + "FileName: " + FullPath, PlainLineTag);
        list.Add(BlankText + "Specified columns: " + std::to_string(ChannelCount), PlainLineTag);
        return;
    }
    list.Add(BlankText + "File name: " + FullPath, PlainLineTag);
    if (!LineWritten) {
        list.Add(BlankText + Indent + "[no object data written to file]", PlainLineTag);
        return;
    }
    list.Add(BlankText + "Present output:", PlainLineTag);
    const std::string separator = ColumnDelimiter == '\t' ? std::string("  ") : std::string(1, ColumnDelimiter);
    std::string text = "\"";
    for (const std::string& value : PreviousValues)
        text += FormatValue(value) + separator;
    text += "\"";
    constexpr std::size_t FirstPiece = 70;
    constexpr std::size_t SecondPiece = 65;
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
