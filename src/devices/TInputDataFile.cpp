/*
 * Feeds a run from a delimited text file, one usable line a step and one field a channel. OpenFile
 * passes over the header, then the clock drives the rest: one pass reads on to the next usable
 * line and sends its fields, a later pass closes the file once nothing is left. Devices enter
 * themselves in session-wide lists of existing, enabled and open files, which the class-wide
 * answers read, so a change of state must change the lists too. Loading a project ends in a common
 * step that repairs counts and looks for a missing file. Column counts, previews and names for the
 * dialog come from separate readings of the file.
 */
#include "devices/TInputDataFile.h"

#include "devices/DeviceSymbols.h"
#include "devices/TDataLogger.h"
#include "devices/TDeviceLists.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TPathResolver.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <exception>

namespace {

// The class's number, written with every object of the class and set by every one read.
int32_t& InputFileClassValue()
{
    return Session().Project.KindStates.Of<TKindNumber<TInputDataFile>>().Value;
}

const TInputDataFileDefaults& InputFileDefaults()
{
    return Session().Program.Defaults.InputDataFile;
}

const std::string InputFileTypeName = "Input Data File";
const std::string EndOfFileText = ": reached end of file.";
// Lines that CountFileColumns and PreviewFile look at.
constexpr int CountedLines = 128;
constexpr int PreviewedLines = 100;
// Rows that PreviewFile hands out. It reads on to PreviewedLines only to find the column count
// behind a longer header.
constexpr int PreviewRows = 10;

// Joining twice leaves one entry, so enabling an enabled file or reopening an open one does no
// harm. The order of joining is kept.
void Join(std::vector<TInputDataFile*>& list, TInputDataFile* file)
{
    if (std::find(list.begin(), list.end(), file) == list.end())
        list.push_back(file);
}

bool IsRegularFile(const std::string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TInputDataFile::SetIdentity()
{
    SetDeviceIdentity(TKind::InputDataFile, ClockedKindCode::DataSource, 1, InputFileTypeName);
}

// Called before the loading constructors read their fields, so a value that an old project does
// not hold, such as the missing data symbol before version 16, keeps the program's default.
void TInputDataFile::TakeProgramDefaults()
{
    SkipLineIfMissing = InputFileDefaults().SkipLineOnMissingData;
    MissingDataSymbol = InputFileDefaults().MissingDataTag;
    SkipSymbol = InputFileDefaults().ForcedSkipSymbol;
    ProcessSymbol = InputFileDefaults().ForcedProcessSymbol;
}

TInputDataFile::TInputDataFile(TProject* project, TPoint position) : TFileDataDevice(project, position)
{
    SetIdentity();
    TakeProgramDefaults();
    Name = UniqueObjectName(InputFileTypeName);
    // A new device joins both lists at once; a loaded one joins the enabled list in FinishLoad
    // only if it was stored as enabled.
    Join(SessionDeviceLists().InputFiles, this);
    Join(SessionDeviceLists().EnabledInputFiles, this);
    AddToProject(true);
}

TInputDataFile::TInputDataFile(TProject* project, TLegacyStream& legacy) : TFileDataDevice(project, legacy)
{
    SetIdentity();
    TakeProgramDefaults();
    legacy.ReadInt32(InputFileClassValue());
    legacy.ReadBool(HeaderSkipOff);
    legacy.ReadInt32(HeaderLineCount);
    FinishLoad();
}

TInputDataFile::TInputDataFile(TProject* project, TProjectStream& stream) : TFileDataDevice(project, stream)
{
    SetIdentity();
    TakeProgramDefaults();
    stream.SetClassID(TInputDataFile::ClassID);
    // The numbers 0 to 8 identify the fields under this class's ID. They and their types must
    // agree with Write, or saved projects are read wrongly.
    stream.ReadInt32(0, InputFileClassValue());
    stream.ReadBool(1, HeaderSkipOff);
    stream.ReadInt32(2, HeaderLineCount);
    stream.ReadBool(3, SkipLineIfMissing);
    stream.ReadString(4, MissingDataSymbol);
    stream.ReadString(5, SkipSymbol);
    stream.ReadString(6, ProcessSymbol);
    stream.ReadInt32(7, KeyColumn);
    stream.ReadStruct(8, Delimiters);
    FinishLoad();
}

// Common end of both loading constructors; it needs the base class's channels and file path
// already read. The device enters the project last, when its lists and error state are settled.
void TInputDataFile::FinishLoad()
{
    // Whatever the project stored, the flag is true after loading. How many lines OpenFile passes
    // over depends on HeaderLineCount.
    HeaderSkipOff = true;
    // Counts from a damaged file: no negative header count, no key column below "none".
    HeaderLineCount = std::max(HeaderLineCount, 0);
    KeyColumn = std::max(KeyColumn, -1);
    ChannelCount = DataBus->Count();
    // Comes before the error code is set, because a search without success clears FullPath, and
    // that must count as a missing file name.
    LocateMissingFile();
    Join(SessionDeviceLists().InputFiles, this);
    if (Enabled)
        Join(SessionDeviceLists().EnabledInputFiles, this);
    SetErrorCode(NoFileNameError, FullPath.empty());
    UpdateErrorList();
    AddLoadedToProject();
}

// The session lists hold plain pointers, so the device leaves all three here; an entry left behind
// would point to a destroyed object.
TInputDataFile::~TInputDataFile()
{
    Stream.reset();
    std::erase(SessionDeviceLists().InputFiles, this);
    std::erase(SessionDeviceLists().EnabledInputFiles, this);
    std::erase(SessionDeviceLists().OpenInputFiles, this);
}

void TInputDataFile::Write(TProjectStream& stream) const
{
    TFileDataDevice::Write(stream);
    stream.SetClassID(TInputDataFile::ClassID);
    stream.WriteInt32(0, InputFileClassValue());
    stream.WriteBool(1, HeaderSkipOff);
    stream.WriteInt32(2, HeaderLineCount);
    stream.WriteBool(3, SkipLineIfMissing);
    stream.WriteString(4, MissingDataSymbol);
    stream.WriteString(5, SkipSymbol);
    stream.WriteString(6, ProcessSymbol);
    stream.WriteInt32(7, KeyColumn);
    stream.WriteStruct(8, Delimiters);
}

// Reads the settings that later versions added after the ones in the legacy constructor. The
// groups add up: a version 22 project has the first two and keeps KeyColumn as it was constructed.
void TInputDataFile::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TFileDataDevice::FinishLegacyRead(legacy, version);
    if (version >= 16) {
        legacy.ReadBool(SkipLineIfMissing);
        legacy.ReadString(MissingDataSymbol);
        ReadObjectEndMark(legacy);
    }
    if (version >= 22) {
        // Read and dropped, to bring the stream to the symbols that follow.
        uint8_t ignored = 0;
        legacy.ReadByte(ignored);
        legacy.ReadString(SkipSymbol);
        legacy.ReadString(ProcessSymbol);
        ReadObjectEndMark(legacy);
    }
    if (version >= 23) {
        legacy.ReadInt32(KeyColumn);
        // FinishLoad ran in the constructor, before this value was read, so the lower limit is
        // applied again.
        KeyColumn = std::max(KeyColumn, -1);
        ReadObjectEndMark(legacy);
    }
}

// ---- The missing file of a loaded project -----------------------------------------------------------

void TInputDataFile::LocateMissingFile()
{
    // A device with no file assigned has nothing to search for; FinishLoad flags an empty path
    // itself.
    if (TrimDataText(Folder).empty() || TrimDataText(FileName).empty())
        return;
    const std::string path = PathFromProjectFolder(Project, Folder + FileName);
    if (IsRegularFile(path))
        return;
    // In batch mode nobody can answer: the project does not load, and the reason is what stands at the
    // file's place (nothing, a folder, a FIFO, a device), named by its path.
    if (!MayAskAboutMissingPlace("the data file \"" + ShownDataFilePath(path) + "\" of " + Name + " " +
                                 DataFileProblem(path)))
        return;
    const int answer =
        CurrentPrompter().MessageBox("The data file associated with " + Name + " is missing.  Search for new location?",
                                     WarningCaption, Prompter::Buttons::YesNo, Prompter::Icon::Warning);
    // After a no, the stored path stays as it is. If the file is still missing when a run starts,
    // OpenFile reports it and stops the run.
    if (answer != IDYES) {
        MarkChanged(SettingsChanged, false);
        return;
    }
    // Only the name is searched for: a name from the file never leads out of the folders searched.
    const std::string name = FileName.substr(FileName.find_last_of("/\\") + 1);
    std::vector<std::string> folders;
    if (const TConfiguration* configuration = Session().Program.Configuration) {
        folders = {configuration->ProgramFolder, configuration->ProjectsFolder, configuration->ProgramFolder,
                   configuration->OutputFolder};
    }
    const TRememberedFolders& remembered = Session().Program.Folders;
    for (const std::string* folder :
         {&remembered.ProjectFolder, &remembered.BatchFileFolder, &remembered.DataInputFolder,
          &remembered.DataOutputFolder, &remembered.ImageInputFolder, &remembered.ImageOutputFolder})
        folders.push_back(*folder);
    folders.push_back(QDir::currentPath().toStdString());
    std::string found;
    // The order of the folders decides: the first one holding a file of that name wins, and its
    // contents are not compared with anything.
    for (const std::string& folder : folders) {
        // A blank folder must be passed over, since QDir takes an empty path for the current
        // folder, which has its own place at the end of the list.
        if (TrimDataText(folder).empty() || name.empty())
            continue;
        const QString candidate = QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name));
        if (QFileInfo(candidate).isFile()) {
            found = QDir::cleanPath(candidate).toStdString();
            break;
        }
    }
    if (!found.empty()) {
        FullPath = found;
        SplitFullPath();
        CurrentPrompter().MessageBox("File has been located.", NoticeCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Information);
    } else {
        CurrentPrompter().MessageBox("Could not locate file.", WarningCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Warning);
        // All three parts go together, so the device counts as one without a file. The error code
        // keeps pass 2 of OnClockEvent from reading.
        Folder.clear();
        FileName.clear();
        FullPath.clear();
        SetErrorCode(NoFileNameError, true);
        UpdateErrorList();
    }
    MarkChanged(SettingsChanged, true);
}

// ---- Settings ---------------------------------------------------------------------------------------

void TInputDataFile::SetSkipLineIfMissing(bool skip)
{
    // Setting the same value again does not mark the project as changed; the setters down to
    // SetProcessSymbol keep the same rule.
    if (skip == SkipLineIfMissing)
        return;
    SkipLineIfMissing = skip;
    MarkChanged(SettingsChanged, true);
}

void TInputDataFile::SetDelimiter(int slot, char delimiter)
{
    if (slot < 0 || slot >= static_cast<int>(Delimiters.size()))
        return;
    char& stored = Delimiters[static_cast<std::size_t>(slot)];
    if (stored == delimiter)
        return;
    stored = delimiter;
    MarkChanged(SettingsChanged, true);
}

char TInputDataFile::GetDelimiter(int slot) const
{
    // A slot out of range answers 0 instead of reading past the array; SetDelimiter ignores such a
    // slot.
    if (slot < 0 || slot >= static_cast<int>(Delimiters.size()))
        return 0;
    return Delimiters[static_cast<std::size_t>(slot)];
}

void TInputDataFile::SetKeyColumn(int32_t column)
{
    // Limited before the comparison, so -5 on a device without a key column is no change. There is
    // no upper limit here: ReadDataLine ignores a key column at or beyond ChannelCount.
    column = std::max(column, -1);
    if (column == KeyColumn)
        return;
    KeyColumn = column;
    MarkChanged(SettingsChanged, true);
}

void TInputDataFile::SetMissingDataSymbol(const std::string& symbol)
{
    if (symbol == MissingDataSymbol)
        return;
    MissingDataSymbol = symbol;
    MarkChanged(SettingsChanged, true);
}

void TInputDataFile::SetSkipSymbol(const std::string& symbol)
{
    if (symbol == SkipSymbol)
        return;
    SkipSymbol = symbol;
    MarkChanged(SettingsChanged, true);
}

void TInputDataFile::SetProcessSymbol(const std::string& symbol)
{
    if (symbol == ProcessSymbol)
        return;
    ProcessSymbol = symbol;
    MarkChanged(SettingsChanged, true);
}

void TInputDataFile::SetFolder(const std::string& folder)
{
    TFileDataDevice::SetFolder(folder);
    // Takes the member as the base class left it, not the argument. LocateMissingFile searches
    // this folder for lost files.
    Session().Program.Folders.DataInputFolder = Folder;
}

void TInputDataFile::SetEnabled(bool enabled)
{
    // The list is updated before the base class acts, so whatever asks InputFilesActive from there
    // gets the new state.
    if (enabled)
        Join(SessionDeviceLists().EnabledInputFiles, this);
    else
        std::erase(SessionDeviceLists().EnabledInputFiles, this);
    TFileDataDevice::SetEnabled(enabled);
}

void TInputDataFile::OnResetRequest()
{
    TFileDataDevice::OnResetRequest();
    SetErrorCode(NoFileNameError, FullPath.empty());
    UpdateErrorList();
}

// ---- Channels ---------------------------------------------------------------------------------------

void TInputDataFile::DefineChannels()
{
    // Labels count from 1 and channels from 0: channel 0 is "Column 1". KeyColumn counts from 0 as
    // well.
    for (int i = 0; i < ChannelCount; ++i)
        DataBus->AddChannel(ChannelMode::Output, "Column " + std::to_string(i + 1), false);
}

bool TInputDataFile::IsValidChannel(TDataChannel*) const
{
    // The channel itself plays no part: the columns are valid together, for as long as the file is
    // open.
    return IsFileOpen();
}

std::string TInputDataFile::GetRecentLine() const
{
    return TextFromFile(TrimDataText(RecentLine));
}

// ---- The file ---------------------------------------------------------------------------------------

void TInputDataFile::SetOpen(bool open)
{
    auto& list = SessionDeviceLists().OpenInputFiles;
    if (open)
        Join(list, this);
    else
        std::erase(list, this);
}

void TInputDataFile::OpenFile()
{
    if (FullPath.empty())
        return;
    LineCounter = 0;
    ValidLine = LineRead = false;
    RecentLine.clear();
    Fields.clear();
    Values.clear();
    // Values sent in an earlier run are no last good values for this one; ReadDataLine relies on
    // this when it meets missing data.
    ColumnsSent.clear();
    auto stream = std::make_unique<std::fstream>();
    if (!OpenDataFileForReading(*stream, PathOnDisc())) {
        Stream.reset();
        SetOpen(false);
        // At the run's start: the run stops before its first step, and the user hears why.
        ReportProblem("Could not open the data file specified for " + Name + ".", FileErrorCaption);
        StopRun();
        return;
    }
    Stream = std::move(stream);
    SetOpen(true);
    TDataLineReader reader(*Stream);
    std::string line;
    // A file shorter than its header ends the loop early. Header lines count in LineCounter, so
    // after a header of three lines it stands at 3 before the first data line.
    for (int32_t i = 0; i < HeaderLineCount; ++i) {
        const TDataLineReader::TResult result = reader.ReadLine(line);
        if (result == TDataLineReader::TResult::End)
            break;
        ++LineCounter;
        if (result == TDataLineReader::TResult::TooLong)
            break;
    }
    // The file drives the steps: the main window counts them beside its progress bar.
    CurrentShellView().SetRunPanelVisible(TRunPanel::StepDisplay, true);
}

void TInputDataFile::CloseFile()
{
    TFileDataDevice::CloseFile();
    // Without this AnyFileOpen would go on answering true after the file is closed.
    SetOpen(false);
    CurrentShellView().SetRunPanelVisible(TRunPanel::StepDisplay, false);
}

void TInputDataFile::FinishOutput()
{
    CloseFile();
}

// Reached in two ways: ReadDataLine found no usable line, or pass 37 of OnClockEvent found nothing
// behind the line just used.
void TInputDataFile::CloseAtEndOfData()
{
    CloseFile();
    LogLine(EndOfFileText);
}

// ---- Reading a step's line --------------------------------------------------------------------------

void TInputDataFile::ReadDataLine()
{
    // Needs an open stream, which OnClockEvent checks. ValidLine tells whether a usable line was
    // found, with its fields left in Fields and Values; LineRead is set even when the lines read
    // were all skipped.
    ValidLine = LineRead = false;
    // A new reader for each call works because the place in the file is kept by the stream.
    TDataLineReader reader(*Stream);
    std::string line;
    bool substituted = false;
    while (ReadCountedLine(reader, line, &RecentLine)) {
        LineRead = true;
        // Blank lines are passed over without an event, unlike the faulty ones below.
        if (TrimDataText(line).empty())
            continue;
        Fields = SplitDataFields(line, Delimiters);
        // Values runs parallel to Fields: the same fields, trimmed and converted, for the
        // comparisons here. OnClockEvent sends the raw Fields.
        Values.clear();
        for (const std::string& field : Fields)
            Values.push_back(TextFromFile(TrimDataText(field)));
        // The key column may skip the line.
        if (KeyColumn >= 0 && KeyColumn < ChannelCount) {
            const auto key = static_cast<std::size_t>(KeyColumn);
            // A KeyColumn of 4 needs at least five fields. A shorter line is dropped before
            // Values[key] could read past the end.
            if (Fields.size() < key + 1) {
                BroadcastDataSourceEvent(this, DataSourceEvent::ColumnCount, 0);
                continue;
            }
            // The marks are compared as texts, both sides converted from the file's bytes once.
            if (Values[key] == SkipSymbol)
                continue;
        }
        // Missing data in a connected column: the line is skipped, or the last good values stand. A column
        // that has sent nothing yet has no last good value: its receivers would take their blank start
        // (a concentration of 0) for data, so such a line is skipped whatever the option.
        bool marked = false;
        bool unsubstitutable = false;
        for (std::size_t c = 0; c < Fields.size(); ++c)
            if (ColumnConnected(c) && IsMissingDataField(Values[c], MissingDataSymbol)) {
                marked = true;
                unsubstitutable = unsubstitutable || c >= ColumnsSent.size() || !ColumnsSent[c];
            }
        // Example with SkipLineIfMissing off and two connected columns: a first line "5,<missing>"
        // is skipped, as column 1 has sent nothing. After a line "5,7" has been sent, the same
        // text is accepted and the 7 stands.
        if (marked && (SkipLineIfMissing || unsubstitutable)) {
            BroadcastDataSourceEvent(this, DataSourceEvent::MissingData, 1);
            continue;
        }
        // The count must match exactly: with four channels, lines of three or five fields are
        // skipped. A line already skipped for missing data does not get here, so it raises one
        // event and not two.
        if (Fields.size() != static_cast<std::size_t>(ChannelCount)) {
            BroadcastDataSourceEvent(this, DataSourceEvent::ColumnCount, 0);
            continue;
        }
        substituted = marked;
        ValidLine = true;
        break;
    }
    // Sent for the accepted line alone and before its values go out, so that a message in an
    // output file stands ahead of that line's results.
    if (substituted)
        BroadcastDataSourceEvent(this, DataSourceEvent::MissingData, 0);
    // If the last line of the file is valid, neither branch applies and the file stays open.
    // IsValidChannel answers by the open file, so closing now would invalidate the columns before
    // their values are sent; pass 37 closes it instead.
    if (reader.DataRemain())
        BroadcastDataSourceEvent(this, DataSourceEvent::LineRead, LineCounter);
    else if (!ValidLine)
        CloseAtEndOfData();
}

// Pass 2 reads and sends a line, pass 37 closes a file that is used up. A disabled or inactive
// device does neither.
void TInputDataFile::OnClockEvent(float time, uint8_t pass)
{
    TFileDataDevice::OnClockEvent(time, pass);
    if (!Enabled || !Active)
        return;
    if (pass == 2 && ErrorCodes.Empty() && IsFileOpen()) {
        try {
            ReadDataLine();
        } catch (const std::exception&) {
            BroadcastObjectChanged(this, ReadFailed);
            // The exception may have left a line half split. Emptied and marked invalid, it is
            // handled below like a step without data.
            Values.clear();
            Fields.clear();
            ValidLine = false;
        }
        if (ValidLine) {
            if (Project != nullptr && Project->Clock != nullptr)
                Project->Clock->NoteDataDelivered();
            TransmitFields(Fields, MissingDataSymbol);
            // The list grows but does not shrink, so marks from earlier lines stay. A column is
            // marked once it has held real data, which lets ReadDataLine accept a missing value
            // there later.
            ColumnsSent.resize(std::max(ColumnsSent.size(), Fields.size()), false);
            for (std::size_t c = 0; c < Fields.size(); ++c)
                if (!IsMissingDataField(Values[c], MissingDataSymbol))
                    ColumnsSent[c] = true;
        } else if (Project != nullptr && Project->Clock != nullptr) {
            // No values went out in this step, so the clock has to be told.
            Project->Clock->EndStepWithoutData();
        }
    } else if (pass == 37 && IsFileOpen()) {
        // Looking ahead here ends the data with the step that used the last line; otherwise one
        // more step would start and find nothing.
        TDataLineReader reader(*Stream);
        if (!reader.DataRemain())
            CloseAtEndOfData();
    }
}

// Rebuilds the device with count channels and connects column c to the receivers in targets[c].
// The receivers are collected first, because the old connections are cut before the new ones are
// made.
void TInputDataFile::ApplyColumnConnections(const std::vector<std::vector<TDataChannel*>>& targets, int count)
{
    // The file's own channels go with the rebuild: a column that names one is the key column.
    int32_t key = -1;
    std::vector<std::vector<TDataChannel*>> others(targets.size());
    for (std::size_t c = 0; c < targets.size(); ++c)
        for (TDataChannel* target : targets[c]) {
            if (target == nullptr)
                continue;
            if (target->GetOwner() == this)
                key = static_cast<int32_t>(c);
            else
                others[c].push_back(target);
        }
    auto& lists = SessionDeviceLists();
    // Stays up from the disconnection until the new connections stand, and the loggers are
    // compacted once afterwards, when the final connections are known.
    lists.SuspendColumnRemoval = true;
    DataBus->DisconnectAllOutputs();
    SetChannelCount(count);
    for (int c = 0; c < ChannelCount && c < static_cast<int>(others.size()); ++c)
        if (TDataChannel* column = DataBus->GetChannel(c))
            for (TDataChannel* target : others[static_cast<std::size_t>(c)])
                column->ConnectTo(target);
    // A key column beyond the new count is lost: with five target columns, a count of 3 and the
    // key in column 4, the result is -1. If several columns name the device's own channels, the
    // last one counts.
    KeyColumn = key < ChannelCount ? key : -1;
    lists.SuspendColumnRemoval = false;
    TDataLogger::CompactAllLoggers();
    MarkChanged(SettingsChanged, true);
}

// ---- Class-wide answers -----------------------------------------------------------------------------

bool TInputDataFile::AnyFileOpen()
{
    return SessionDeviceLists().UseFiles && !SessionDeviceLists().OpenInputFiles.empty();
}

bool TInputDataFile::InputFilesActive()
{
    return SessionDeviceLists().ErrorList.empty() && !SessionDeviceLists().EnabledInputFiles.empty() &&
        SessionDeviceLists().UseFiles;
}

// This is the live list, not a copy: creating or destroying an input file while going through it
// invalidates the iteration.
const std::vector<TInputDataFile*>& TInputDataFile::InputFiles()
{
    return SessionDeviceLists().InputFiles;
}

// ---- For the dialog ---------------------------------------------------------------------------------

int TInputDataFile::CountFileColumns(const std::string& fileName, const TDelimiterSlots& delimiters, int headerCount)
{
    std::fstream stream;
    if (!OpenDataFileForReading(stream, fileName)) {
        CurrentPrompter().MessageBox("Error while attempting to determine the number of file columns.",
                                     FileErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        return 0;
    }
    TDataLineReader reader(stream);
    std::string line;
    for (int i = 0; i < headerCount; ++i)
        if (reader.ReadLine(line) == TDataLineReader::TResult::End)
            return 0;
    // The first whole line that is not blank decides, within 128 lines after the header. The
    // answer 0 stands for a file that cannot be opened as well as for one without such a line.
    for (int i = 0; i < CountedLines; ++i) {
        const TDataLineReader::TResult result = reader.ReadLine(line);
        if (result == TDataLineReader::TResult::End)
            break;
        if (result == TDataLineReader::TResult::Line && !TrimDataText(line).empty())
            return static_cast<int>(SplitDataFields(line, delimiters).size());
    }
    return 0;
}

int TInputDataFile::PreviewFile(const std::string& fileName, const TDelimiterSlots& delimiters, int headerCount,
                                std::vector<std::vector<std::string>>& rows)
{
    rows.clear();
    std::fstream stream;
    if (!OpenDataFileForReading(stream, fileName)) {
        CurrentPrompter().MessageBox("Encountered problem with file: " + fileName + " cannot be opened.",
                                     FileErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        // -1 sets a file that cannot be opened apart from one without a data line, which gives 0.
        // rows is empty in this case.
        return -1;
    }
    TDataLineReader reader(stream);
    std::string line;
    int count = 0;
    bool counted = false;
    // Unlike in CountFileColumns, the header is part of the limit: a header of 100 lines leaves no
    // line to count, and the answer is 0.
    for (int index = 0; index < PreviewedLines; ++index) {
        const TDataLineReader::TResult result = reader.ReadLine(line);
        if (result == TDataLineReader::TResult::End)
            break;
        std::vector<std::string> fields = SplitDataFields(line, delimiters);
        // index starts at 0, so a headerCount of 2 makes the third line the first that can be
        // counted.
        if (!counted && index >= headerCount && result == TDataLineReader::TResult::Line &&
            !TrimDataText(line).empty()) {
            count = static_cast<int>(fields.size());
            counted = true;
        }
        // Header and blank lines get a row too, so row i shows line i + 1 of the file. The count
        // was taken above, before the fields are moved away.
        if (index < PreviewRows) {
            for (std::string& field : fields)
                field = TextFromFile(TrimDataText(field));
            rows.push_back(std::move(fields));
        }
    }
    return count;
}

// With a header, column 2 and the field "Wind" give "3 (Wind)". A field such as "12.5" gives plain
// "3", since a number is taken for data; the C locale makes that test independent of the user's
// settings.
std::string TInputDataFile::ColumnName(int column, const std::string& firstLineField, int headerLines)
{
    const std::string number = std::to_string(column + 1);
    const QString name = QString::fromStdString(firstLineField).trimmed();
    bool isNumber = false;
    QLocale::c().toDouble(name, &isNumber);
    return headerLines < 1 || name.isEmpty() || isNumber ? number : number + " (" + name.toStdString() + ")";
}

std::vector<std::string> TInputDataFile::ColumnNames() const
{
    std::vector<std::string> fields;
    std::fstream stream;
    std::string line;
    // The names come from the file's first line, however long the header is. If the file cannot be
    // read or the line has too few fields, the columns concerned get their numbers alone, without
    // a message.
    if (HeaderLineCount >= 1 && !FullPath.empty() && OpenDataFileForReading(stream, PathOnDisc()) &&
        TDataLineReader(stream).ReadLine(line) != TDataLineReader::TResult::End)
        fields = SplitDataFields(line, Delimiters);
    std::vector<std::string> names;
    for (int column = 0; column < DataBus->Count(); ++column) {
        const auto at = static_cast<std::size_t>(column);
        names.push_back(
            ColumnName(column, at < fields.size() ? TextFromFile(TrimDataText(fields[at])) : std::string(), HeaderLineCount));
    }
    return names;
}

// ---- Presentation -----------------------------------------------------------------------------------

const QImage& TInputDataFile::Symbol() const
{
    // Drawn at the first call and then shared by all devices of the class, so the returned
    // reference stays valid.
    static const QImage symbol = DrawDataPage(28, 32, true, QColor(0, 128, 0));
    return symbol;
}

const QImage& TInputDataFile::ListIcon() const
{
    static const QImage icon = DrawDataPage(16, 16, true, QColor(0, 128, 0));
    return icon;
}

std::string TInputDataFile::GetListName() const
{
    return Name + (ErrorCodes.Empty() ? ": " + FileName : std::string(": [no file assigned]"));
}

void TInputDataFile::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name, HeadingLineTag);
    if (!WriteFileStateLines(list))
        return;
    list.Add(BlankText + "File name: " + FullPath, PlainLineTag);
    if (!Session().Project.SimulationAtRest && LineRead) {
        list.Add(BlankText + "Recent input:", PlainLineTag);
        std::string text = GetRecentLine();
        // Tabs and quotes in the line become spaces, so that the pair of quotes added below marks
        // where the text begins and ends.
        std::replace(text.begin(), text.end(), '\t', ' ');
        std::replace(text.begin(), text.end(), '"', ' ');
        text = "\"" + text + "\"";
        // Pieces of 80 characters: six whole ones at most, a seventh cut to 80.
        constexpr std::size_t Piece = 80;
        // A line of 300 characters is 302 with its quotes and gives pieces of 80, 80, 80 and 62.
        // Beyond 560 characters the rest is left out, the closing quote with it.
        for (std::size_t i = 0, n = 0; i < text.size() && n < 7; i += Piece, ++n)
            list.Add(BlankText + text.substr(i, Piece), PlainLineTag);
    } else {
        list.Add(BlankText + "Available columns: " + std::to_string(ChannelCount), PlainLineTag);
    }
}
