/*
 * Carries what devices with one data file per run have in common: loading and saving the settings,
 * opening and closing the file, moving column texts and drawing the symbol. Each constructor
 * enters the device in the session's list, and UpdateErrorList maintains the second list, of
 * enabled devices with errors, so it has to run after Enabled or the error codes change.
 * OnRunEvent drives the file through virtual functions that derived classes can replace. An input
 * device takes lines from ReadCountedLine and passes the split fields to TransmitFields, which
 * sends them through the channels that SetChannelCount had built on the DataBus.
 */
#include "devices/TFileDataDevice.h"

#include "devices/DeviceSymbols.h"

#include "devices/TDeviceLists.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "project/TClock.h"
#include "project/TPathResolver.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <algorithm>
#include <exception>

namespace {

const TFileDataDeviceDefaults& FileDeviceDefaults()
{
    return Session().Program.Defaults.FileDataDevice;
}

// Appended directly to the device's name, hence the leading colon: a device named "Logger 1" gives
// "Logger 1: file name is unspecified."
const std::string NoFileNameText = ": file name is unspecified.";
const std::string FilesInactiveText = "data files have been inactivated.";

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TFileDataDevice::Enter()
{
    SessionDeviceLists().FileDevices.push_back(this);
}

TFileDataDevice::TFileDataDevice(TProject* project, TPoint position) : TDataDevice(project, position)
{
    KeepConnections = FileDeviceDefaults().KeepConnections;
    ColumnDelimiter = FileDeviceDefaults().ColumnDelimiter;
    Selectable = true;
    // A new device follows the "Use files" switch.
    if (!SessionDeviceLists().UseFiles) {
        Active = false;
        SetWarningCode(InactiveWarning, true);
    }
    // A new device has no path yet, so it starts with the error and, if enabled, goes into the
    // error list below until SetFileName brings a path.
    SetErrorCode(NoFileNameError, true);
    Enter();
    UpdateErrorList();
}

// Copies the settings and the column texts but not the open file: Stream and Output start empty,
// and LineCounter and the flags of the run take their defaults. The copy has to enter the lists
// itself, because they hold pointers to single devices.
TFileDataDevice::TFileDataDevice(const TFileDataDevice& source)
    : TDataDevice(source), KeepConnections(source.KeepConnections), ColumnDelimiter(source.ColumnDelimiter),
      ChannelCount(source.ChannelCount), FileMode(source.FileMode), Folder(source.Folder), FileName(source.FileName),
      FullPath(source.FullPath), Values(source.Values)
{
    Enter();
    UpdateErrorList();
}

// The legacy format has no keys, so the order of these reads is the format. The switch is read
// only to get past its place; EnterLoaded turns it on whatever was stored. No file mode is read
// here, which leaves the default, overwrite.
TFileDataDevice::TFileDataDevice(TProject* project, TLegacyStream& legacy) : TDataDevice(project, legacy)
{
    bool useFiles = true;
    uint8_t delimiter = static_cast<uint8_t>(' ');
    legacy.ReadBool(useFiles);
    legacy.ReadByte(delimiter);
    legacy.ReadString(Folder);
    legacy.ReadString(FileName);
    legacy.ReadString(FullPath);
    ColumnDelimiter = static_cast<char>(delimiter);
    EnterLoaded();
}

TFileDataDevice::TFileDataDevice(TProject* project, TProjectStream& stream) : TDataDevice(project, stream)
{
    // Keys 0 to 5 count within this class ID and must match those in Write. The file mode has a
    // default for projects that do not hold key 5.
    stream.SetClassID(ClassIDs::TFileDataDevice);
    bool useFiles = true;
    uint8_t delimiter = static_cast<uint8_t>(' ');
    stream.ReadBool(0, useFiles);
    stream.ReadByte(1, delimiter);
    stream.ReadString(2, Folder);
    stream.ReadString(3, FileName);
    stream.ReadString(4, FullPath);
    stream.ReadStructDefault(5, FileMode, OverwriteMode);
    ColumnDelimiter = static_cast<char>(delimiter);
    EnterLoaded();
}

void TFileDataDevice::EnterLoaded()
{
    // Paths written on another system may use backslashes; a damaged file mode means overwrite.
    Folder = NormalizePath(Folder);
    FileName = NormalizePath(FileName);
    FullPath = NormalizePath(FullPath);
    // Only the two known modes may remain: 2 stays append, while a stored 7, for example, becomes
    // 0xFFFF.
    if (FileMode != AppendMode)
        FileMode = OverwriteMode;
    KeepConnections = FileDeviceDefaults().KeepConnections;
    Selectable = true;
    // A loaded project always starts with its files in use.
    SessionDeviceLists().UseFiles = true;
    Active = true;
    SetWarningCode(InactiveWarning, false);
    Enter();
}

TFileDataDevice::~TFileDataDevice()
{
    Stream.reset();
    Output.reset();
    // The device leaves both lists before the clock updates the Run controls; otherwise the clock
    // could still count it, and the lists would keep a dangling pointer.
    std::erase(SessionDeviceLists().FileDevices, this);
    std::erase(SessionDeviceLists().ErrorList, this);
    if (Project != nullptr && !Project->Destroying && Project->NotifyChanges && Project->Clock != nullptr)
        Project->Clock->UpdateRunControls();
}

void TFileDataDevice::Write(TProjectStream& stream) const
{
    TDataDevice::Write(stream);
    stream.SetClassID(ClassIDs::TFileDataDevice);
    // The switch belongs to the session, so every file device of a project stores the same value.
    stream.WriteBool(0, SessionDeviceLists().UseFiles);
    stream.WriteByte(1, static_cast<uint8_t>(ColumnDelimiter));
    stream.WriteString(2, Folder);
    stream.WriteString(3, FileName);
    stream.WriteString(4, FullPath);
    stream.WriteStruct(5, FileMode);
}

// ---- The lists and the switch -----------------------------------------------------------------------

void TFileDataDevice::UpdateErrorList()
{
    // Compares where the device is with where it belongs, so repeated calls neither add it twice
    // nor remove it wrongly. The Run controls are updated even when the list stays the same, but
    // not while the project is being destroyed or has its notifications off.
    auto& list = SessionDeviceLists().ErrorList;
    const bool member = std::find(list.begin(), list.end(), this) != list.end();
    const bool belongs = Enabled && !ErrorCodes.Empty();
    if (belongs && !member)
        list.push_back(this);
    else if (!belongs && member)
        std::erase(list, this);
    if (Project != nullptr && Project->NotifyChanges && !Project->Destroying && Project->Clock != nullptr)
        Project->Clock->UpdateRunControls();
}

void TFileDataDevice::SetUseFiles(bool on)
{
    SessionDeviceLists().UseFiles = on;
    // The loop runs over a copy, so a device added to the list during SetActive cannot invalidate
    // the iteration. The switch is set first, so code called from there already reads the new
    // value.
    const std::vector<TFileDataDevice*> devices = SessionDeviceLists().FileDevices;
    for (TFileDataDevice* device : devices)
        device->SetActive(on);
}

bool TFileDataDevice::UseFiles()
{
    return SessionDeviceLists().UseFiles;
}

const std::vector<TFileDataDevice*>& TFileDataDevice::FileDevices()
{
    return SessionDeviceLists().FileDevices;
}

const std::vector<TFileDataDevice*>& TFileDataDevice::DevicesWithErrors()
{
    return SessionDeviceLists().ErrorList;
}

void TFileDataDevice::RememberFolders()
{
    auto& folders = Session().Program.Folders;
    bool input = false;
    bool output = false;
    for (const TFileDataDevice* device : SessionDeviceLists().FileDevices) {
        // A folder named relative to the project file is remembered as the folder it names.
        const std::string folder = PathFromProjectFolder(device->Project, device->Folder);
        // A device whose folder is empty or gone is passed over, so a later device can still
        // supply the folder. If none can, the remembered folder stays as it was.
        if (folder.empty() || !FolderExists(folder))
            continue;
        if (!input && KindHasTrait(device->Kind, TKindTrait::FeedsAnyInput)) {
            folders.DataInputFolder = folder;
            input = true;
        } else if (!output && KindHasTrait(device->Kind, TKindTrait::DataRecorder) &&
                   KindHasTrait(device->Kind, TKindTrait::ProjectDataFile)) {
            folders.DataOutputFolder = folder;
            output = true;
        }
    }
}

// ---- Settings ---------------------------------------------------------------------------------------

void TFileDataDevice::SplitFullPath()
{
    Folder = FullPath.empty() ? std::string() : ExtractDirectory(FullPath);
    // Both separators are accepted: "runs/a.txt" and "runs\a.txt" each give the file name "a.txt".
    // A path without a separator is the file name as a whole.
    const auto separator = FullPath.find_last_of("/\\");
    FileName = separator == std::string::npos ? FullPath : FullPath.substr(separator + 1);
}

bool TFileDataDevice::WriteFileStateLines(TStringList& list) const
{
    // The order decides which line appears: a disabled device without a file gets only the "not
    // enabled" line.
    if (!Enabled) {
        list.Add(BlankText + NotEnabledText, NotEnabledLineTag);
        return false;
    }
    if (!Active) {
        list.Add(BlankText + "Not activated", PlainLineTag);
        return false;
    }
    if (FullPath.empty()) {
        list.Add(BlankText + "No file specified", PlainLineTag);
        return false;
    }
    return true;
}

bool TFileDataDevice::MayAskAboutMissingPlace(const std::string& refusal)
{
    if (CurrentShellView().BatchMode()) {
        if (Project != nullptr) {
            Project->LoadOK = false;
            // The first refusal is kept, so with two missing places the reason given is the one
            // met first.
            if (Project->LoadRefusal.empty())
                Project->LoadRefusal = refusal;
        }
        return false;
    }
    if (Project != nullptr)
        Project->NoteMessageShown();
    return true;
}

std::string TFileDataDevice::PathOnDisc() const
{
    return KindHasTrait(Kind, TKindTrait::ReadsDataFile) ? PathFromProjectFolder(Project, FullPath)
                                                          : OutputPathFromProjectFolder(Project, FullPath);
}

std::string TFileDataDevice::ShownFileName() const
{
    const bool untitled = Project != nullptr && Project->PathResolver().ProjectFile().empty();
    return untitled && !KindHasTrait(Kind, TKindTrait::ReadsDataFile) ? PathOnDisc() : FullPath;
}

void TFileDataDevice::SetFileName(const std::string& path)
{
    if (path == FullPath)
        return;
    FullPath = path;
    SplitFullPath();
    // The error follows the new path and has to be set before UpdateErrorList, which decides by
    // the error codes whether the device holds up Run.
    SetErrorCode(NoFileNameError, FullPath.empty());
    UpdateErrorList();
    MarkChanged(FileNameChanged, true);
}

void TFileDataDevice::SetFolder(const std::string& folder)
{
    if (folder == Folder)
        return;
    // Only the folder changes here. FullPath keeps its value, and a later SetFileName with a
    // different path replaces this folder through SplitFullPath.
    Folder = folder;
    Session().Program.Folders.DataOutputFolder = folder;
    MarkChanged(FileNameChanged, true);
}

void TFileDataDevice::SetColumnDelimiter(char delimiter)
{
    if (delimiter == ColumnDelimiter)
        return;
    ColumnDelimiter = delimiter;
    MarkChanged(DelimiterChanged, true);
}

void TFileDataDevice::SetFileMode(uint16_t mode)
{
    if (mode == FileMode)
        return;
    FileMode = mode;
    MarkChanged(SettingsChanged, true);
}

void TFileDataDevice::SetChannelCount(int count)
{
    if (Project != nullptr && Project->Destroying)
        return;
    // Redefining stays true from the clearing until the new channels exist, so code called in
    // between can recognise a rebuild. ChannelCount is set before DefineChannels so that the new
    // count is in place for it; a negative count becomes 0. The same count again still rebuilds
    // the channels.
    Redefining = true;
    DataBus->Clear();
    ChannelCount = std::max(count, 0);
    DefineChannels();
    Redefining = false;
}

void TFileDataDevice::SetEnabled(bool enabled)
{
    // The base goes first, because UpdateErrorList reads Enabled.
    TDataDevice::SetEnabled(enabled);
    UpdateErrorList();
}

// ---- The file ---------------------------------------------------------------------------------------

void TFileDataDevice::CloseFile()
{
    Stream.reset();
    CloseOutput();
}

void TFileDataDevice::FinishOutput()
{
    CloseFile();
}

void TFileDataDevice::OnRunEvent(int event, int argument)
{
    // The base hears every event, but a disabled or inactive device leaves its file alone. A
    // stopped run goes through FinishOutput, which a derived class can override to treat an
    // unfinished file differently from a completed one.
    TDataDevice::OnRunEvent(event, argument);
    if (!Enabled || !Active)
        return;
    switch (event) {
    case RunEvent::Initialised: OpenFile(); break;
    case RunEvent::Started:
        // The overwrite question and its answer lie in the session, shared by the file devices, so
        // they are put back at the start of a run; an answer from the last run would otherwise
        // carry over.
        Session().Project.DeviceOverwriteAsked = false;
        Session().Project.DeviceOverwriteAnswer = IDOK;
        break;
    case RunEvent::Stopped: FinishOutput(); break;
    case RunEvent::Completed: CloseFile(); break;
    default: break;
    }
}

// ---- Reading input files ----------------------------------------------------------------------------

bool TFileDataDevice::ReadCountedLine(TDataLineReader& reader, std::string& line, std::string* recent)
{
    // Example: an empty line, a line too long and then "1 2" give one BadLine event, raise
    // LineCounter by 2 and return "1 2". The empty line is not counted, though `recent` receives
    // it too.
    while (reader.DataRemain()) {
        const TDataLineReader::TResult result = reader.ReadLine(line);
        if (recent != nullptr)
            *recent = line;
        if (result == TDataLineReader::TResult::TooLong) {
            // The event goes out before the count rises, so a receiver that reads LineCounter
            // during it does not yet find this line included.
            BroadcastDataSourceEvent(this, DataSourceEvent::BadLine, 0);
            if (Session().Program.Defaults.InputDataFile.BeepOnBadData)
                CurrentShellView().Beep(SystemSound::Information);
            ++LineCounter;
            continue;
        }
        if (line.empty())
            continue;
        ++LineCounter;
        return true;
    }
    return false;
}

bool TFileDataDevice::ColumnConnected(std::size_t column) const
{
    // Columns count from 0, so with a ChannelCount of 3 column 3 is already outside.
    if (column >= static_cast<std::size_t>(ChannelCount))
        return false;
    const TDataChannel* channel = DataBus->GetChannel(static_cast<int>(column));
    return channel != nullptr && channel->GetOutputCount() > 0;
}

void TFileDataDevice::TransmitFields(const std::vector<std::string>& fields, const std::string& missingSymbol)
{
    // The channels set the number of rounds, not the fields: with 4 channels and 3 fields the last
    // channel is given an empty text to test against the missing mark, and surplus fields are
    // ignored. If a column fails, those before it have already been sent and those after it are
    // not.
    for (int c = 0; c < ChannelCount; ++c) {
        try {
            const auto index = static_cast<std::size_t>(c);
            // The field as text, converted from the file's bytes once, before it meets the missing mark.
            const std::string field = index < fields.size() ? TextFromFile(TrimDataText(fields[index])) : std::string();
            TDataChannel* channel = DataBus->GetChannel(c);
            if (channel != nullptr && !IsMissingDataField(field, missingSymbol))
                channel->WriteValue(field);
        } catch (const std::exception&) {
            if (Project != nullptr)
                Project->ReportError(this, 5, "", 2);
            return;
        }
    }
}

// ---- Channels ---------------------------------------------------------------------------------------

std::string TFileDataDevice::GetChannelText(TDataChannel* channel, TMapObject*)
{
    const int index = DataBus->IndexOf(channel);
    if (index < 0) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return {};
    }
    // Values may be shorter than the row of channels, since SetChannelCount does not resize it;
    // such a column answers with the unknown-value text instead of reading past the end.
    if (static_cast<std::size_t>(index) >= Values.size())
        return UnknownValueText;
    return Values[static_cast<std::size_t>(index)];
}

void TFileDataDevice::ResolveLinks()
{
    TDataDevice::ResolveLinks();
    if (Project == nullptr || !Project->LoadOK)
        return;
    // Columns carry any text.
    for (TDataChannel* channel : DataBus->GetChannels())
        channel->SetNumeric(this, false);
}

template <> TChangeInterest HeardChangesOf<TFileDataDevice>()
{
    // Extends the set of the map object by the one code that ObjectChanged handles below; a
    // further code handled there belongs here as well.
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    heard.Hear({ChangeCode::ErrorSetChanged});
    return heard;
}

void TFileDataDevice::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TDataDevice::ObjectChanged(sender, code);
    // Only the device's own errors decide its place in the error list, so changes of other senders
    // are ignored.
    if (sender == this && code == ChangeCode::ErrorSetChanged)
        UpdateErrorList();
}

// ---- Messages ---------------------------------------------------------------------------------------

void TFileDataDevice::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(NoFileNameError))
        list.AddObject(Name + NoFileNameText, this);
}

void TFileDataDevice::AppendWarningMessages(TStringList& list) const
{
    // One line for all the file devices that "Use files" switched off, said by the first of them.
    TMoveableMapObject::AppendWarningMessages(list);
    const auto& devices = SessionDeviceLists().FileDevices;
    if (!devices.empty() && devices.front() == this && Enabled && WarningCodes.Has(InactiveWarning))
        list.AddObject(FilesInactiveText, this);
}

// ---- Position, drawing, selection -------------------------------------------------------------------

void TFileDataDevice::FitSymbol()
{
    // Symbol() is pure virtual in this class, so its constructors must not come here; a derived
    // class does so through SetDeviceIdentity, once its own override is in force. Halves are
    // rounded down: a width of 33 puts the hot spot at 16.
    const QImage& symbol = Symbol();
    Width = symbol.width();
    Height = symbol.height();
    HotSpot = TPoint{Width / 2, Height / 2};
}

void TFileDataDevice::SetDeviceIdentity(TKind kind, uint8_t clockedKind, uint8_t inputDevice,
                                        const std::string& baseName)
{
    Kind = KindCode(kind);
    ClockedKind = clockedKind;
    InputDevice = inputDevice;
    BaseName = baseName;
    FitSymbol();
}

void TFileDataDevice::UpdateScreenPosition()
{
    // The point lies in the middle of the width and 5 above the lower edge: a rectangle at left
    // 100, top 50, 32 wide and 40 high gives (116, 85).
    const TRect rect = GetRect();
    ScreenPosition = TPoint{rect.left + rect.Width() / 2, rect.top + rect.Height() - 5};
}

// Switched off outranks inactive: a disabled device passes true and false for the last two
// arguments, an enabled but inactive one true and true.
void TFileDataDevice::Draw(QPainter* painter)
{
    // Solid: switched off; dotted: inactive ("Use files" off).
    DrawDeviceSymbol(painter, GetRect(), Symbol(), !Enabled || !Active, Enabled && !Active);
}

void TFileDataDevice::DrawIcon(QPainter* painter, const TRect& rect)
{
    DrawDeviceIcon(painter, rect, Project != nullptr ? Project->MapColor : QColor(255, 255, 208), ListIcon(),
                   ListIconOffset());
}

void TFileDataDevice::OnSelectRequest(TMessage& message)
{
    Selectable = true;
    // The low byte of LParam is a signed layer number, so 0xFF reads as -1, and 0 addresses every
    // layer. A request for layer 3 also deselects a device on another layer, and a WParam of 0
    // deselects in any case.
    const int group = static_cast<int8_t>(message.LParam & 0xFF);
    SetSelected(message.WParam != 0 && (group == 0 || group == LayerCode));
}
