/*
 * Drives a simulation from a delimited text file: a header line, then records whose leading
 * columns are standard wind and temperature statistics and whose further columns belong to
 * concentration sensors. ApplyFile checks a chosen file, rebuilds one output channel per column
 * and ties the file's instruments to sensors on the map. In a run, OpenFile passes the header,
 * clock pass 2 reads and transmits one usable record, and pass 37 closes the file once nothing
 * remains. Values holds the latest record and ChannelCount the number of columns it must have. The
 * open file and the device's existence are also noted in the session's Cerex state.
 */
#include "devices/TCerexDataFile.h"

#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TSensorInterfaces.h"
#include "devices/DeviceSymbols.h"
#include "devices/TCerexSensorFileData.h"
#include "devices/TCerexState.h"
#include "devices/TDataLineReader.h"
#include "devices/TDataLogger.h"
#include "devices/TDeviceLists.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TPathResolver.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "mapobjects/ComparisonWriting.h"

#include <algorithm>
#include <exception>

namespace {

const std::string CerexTypeName = "Cerex Data File";
const std::string CerexEndOfFileText = ": reached end of file.";
// Reads in which the header line, and then the first record, must be found.
constexpr int SearchedReads = 200;
// Counts reads, header included; a read that yields no line uses one up, so the preview can hold
// fewer rows.
constexpr int PreviewReads = 12;

// Compared by position, as case-sensitive substrings: the third header only has to contain "u", so
// "<u>" fits as well. The order is therefore the required column order.
const std::array<const char*, 16> StandardNames = {"TimeStamp", "error_flag", "u",   "v",   "w",   "t",
                                                   "u*u",       "u*v",        "u*w", "v*v", "v*w", "w*w",
                                                   "u*t",       "v*t",        "w*t", "t*t"};
// Channel labels in the same order as StandardNames; an entry moved in one list has to move in the
// other.
const std::array<const char*, 16> StandardLabels = {"Time Stamp", "Error Flag", "<u>",   "<v>",   "<w>",   "<T>",
                                                    "<u*u>",      "<u*v>",      "<u*w>", "<v*v>", "<v*w>", "<w*w>",
                                                    "<u*T>",      "<v*T>",      "<w*T>", "<T*T>"};
// Indexed by HeaderStatus, so the order has to follow the CerexHeaderStatus codes.
const std::array<const char*, 8> StatusTexts = {"no error",
                                                "missing column headers",
                                                "too few column headers",
                                                "incorrect standard column header(s)",
                                                "missing or bad data",
                                                "incorrect concentration sensor header(s)",
                                                "too many user-defined gases",
                                                "same gas specified more than once for sensor"};

TDelimiterSlots CommaSlots(char delimiter)
{
    // Only the first slot carries a delimiter; the zeros fill the others.
    return TDelimiterSlots{delimiter, 0, 0, 0, 0, 0};
}

// A record is valid only when its error flag reads as the number 0 ("0", "00"; not "10").
bool IsZeroFlag(const std::string& flag)
{
    // Text that is not a number gives no value, so such a flag makes the record invalid instead of
    // passing as "no error".
    const auto value = ParseNumber(TrimDataText(flag));
    return value && *value == 0.0;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TCerexDataFile::SetIdentity()
{
    // Run first by both constructors, so a new and a loaded device get the same kind, clock role
    // and symbol.
    Kind = KindCode(TKind::CerexDataFile);
    ClockedKind = ClockedKindCode::DataSource;
    InputDevice = 1;
    BaseName = CerexTypeName;
    FitSymbol();
}

// A new device copies its tracking distance from the program's backward LS settings and its update
// mode from the last one chosen in the session. DeviceExists is raised before the device joins the
// project.
TCerexDataFile::TCerexDataFile(TProject* project, TPoint position) : TFileDataDevice(project, position)
{
    SetIdentity();
    Name = UniqueObjectName(CerexTypeName);
    ColumnDelimiter = ',';
    ChannelCount = StandardColumnCount;
    const TBackwardLSSettings& model = Session().Program.BackwardLS;
    UserTrackingDistance = model.UserTrackingDistance;
    TrackingDistance = model.TrackingDistance;
    UpdateMode = SessionCerexState().LastUpdateMode;
    MissingMarker = Session().Program.Defaults.InputDataFile.MissingDataTag;
    SessionCerexState().DeviceExists = true;
    AddToProject(true);
    EnableMainWindowTools(false);
    UpdateConfigurationErrors();
}

// The numbers are field keys that pair with those in Write; changing one on a single side would
// misread stored projects. Sensors and logger arrive as ids only, and ResolveLinks turns them into
// pointers.
TCerexDataFile::TCerexDataFile(TProject* project, TProjectStream& stream) : TFileDataDevice(project, stream)
{
    SetIdentity();
    ColumnDelimiter = ',';
    const TBackwardLSSettings& model = Session().Program.BackwardLS;
    stream.SetClassID(TCerexDataFile::ClassID);
    stream.ReadByte(0, Reserved0);
    stream.ReadBool(1, UsePressureSensor);
    stream.ReadByte(2, Reserved2);
    stream.ReadField(3, SpeciesFlags.data(), sizeof SpeciesFlags);
    stream.ReadBool(4, RecordFound);
    stream.ReadBool(5, SkipMissingLines);
    stream.ReadField(6, Reserved6.data(), sizeof Reserved6);
    stream.ReadInt32(7, Reserved7);
    stream.ReadInt32(8, GasCount);
    stream.ReadString(12, MissingMarker);
    stream.ReadInt32(15, SonicId);
    stream.ReadInt32(16, PressureSensorId);
    stream.ReadInt32(17, OutputFileId);
    stream.ReadBool(18, AutoConfigure);
    stream.ReadBool(19, LogEmissionRates);
    // Read and then dropped: a device being loaded exists by definition, so the session flag is
    // set to true below whatever was stored.
    bool exists = true;
    stream.ReadBool(21, exists);
    stream.ReadByte(22, CatalogMode);
    stream.ReadBoolDefault(29, UserTrackingDistance, model.UserTrackingDistance);
    stream.ReadDoubleDefault(31, TrackingDistance, model.TrackingDistance);
    // The stream handles unsigned bytes while the result can be -1, which is stored as 255; the
    // cast back to int8_t restores it.
    uint8_t checkResult = 0;
    stream.ReadByteDefault(47, checkResult, 0);
    CheckResult = static_cast<int8_t>(checkResult);
    stream.ReadByteDefault(48, HeaderStatus, 0);
    stream.ReadInt32Default(50, FilePage, 0);
    stream.ReadByteDefault(51, UpdateMode, SessionCerexState().LastUpdateMode);
    stream.ReadInt32Default(52, RequiredSensorCount, 0);
    stream.ReadBoolDefault(53, AutoSourceSpecies, true);
    stream.ReadBoolDefault(54, CreateOutputFile, true);
    // Values from a damaged file stay in their ranges.
    CatalogMode = std::min<uint8_t>(CatalogMode, NoCatalogMode);
    HeaderStatus = std::min<uint8_t>(HeaderStatus, CerexHeaderStatus::RepeatedGas);
    UpdateMode = std::min<uint8_t>(UpdateMode, 1);
    RequiredSensorCount = std::max(RequiredSensorCount, 0);
    // The count follows the channels on the bus and is not a stored field of its own.
    ChannelCount = DataBus->Count();
    // An anemometer id of 1 or more marks a project whose map was already set up; ApplyFile then
    // leaves out SetupMap.
    ConfiguredOnLoad = SonicId >= 1;
    // Unlike a new device, which turns the tools off in any case, a loaded one does so only with
    // AutoConfigure on.
    EnableMainWindowTools(!AutoConfigure);
    SessionCerexState().DeviceExists = true;
    SetErrorCode(NoFileNameError, FullPath.empty());
    UpdateErrorList();
    AddLoadedToProject();
}

// The session flags and the sensor header outlive this object, so they are reset here; otherwise
// AnyFileOpen could still report an open file after the device is gone.
TCerexDataFile::~TCerexDataFile()
{
    Stream.reset();
    SessionCerexState().FileOpen = false;
    SessionCerexState().DeviceExists = false;
    AssignedSensors.clear();
    ResetCerexSensorHeader();
    // The tools come back also when the project closes; the cables only matter while it stays.
    if (Project != nullptr && !Project->Destroying)
        EnableMainWindowTools(true);
    else
        EnablePlacingTools(true);
}

// Writes the same keys that the loading constructor reads. A check result of -1 goes out as 255
// and is cast back on loading.
void TCerexDataFile::Write(TProjectStream& stream) const
{
    TFileDataDevice::Write(stream);
    stream.SetClassID(TCerexDataFile::ClassID);
    stream.WriteByte(0, Reserved0);
    stream.WriteBool(1, UsePressureSensor);
    stream.WriteByte(2, Reserved2);
    stream.WriteData(3, SpeciesFlags.data(), sizeof SpeciesFlags);
    stream.WriteBool(4, RecordFound);
    stream.WriteBool(5, SkipMissingLines);
    stream.WriteData(6, Reserved6.data(), sizeof Reserved6);
    stream.WriteInt32(7, Reserved7);
    stream.WriteInt32(8, GasCount);
    stream.WriteString(12, MissingMarker);
    stream.WriteInt32(15, SonicId);
    stream.WriteInt32(16, PressureSensorId);
    stream.WriteInt32(17, OutputFileId);
    stream.WriteBool(18, AutoConfigure);
    stream.WriteBool(19, LogEmissionRates);
    stream.WriteBool(21, SessionCerexState().DeviceExists);
    stream.WriteByte(22, CatalogMode);
    stream.WriteBool(29, UserTrackingDistance);
    stream.WriteDouble(31, TrackingDistance);
    stream.WriteByte(47, static_cast<uint8_t>(CheckResult));
    stream.WriteByte(48, HeaderStatus);
    stream.WriteInt32(50, TComparisonWriting::NoSetting(FilePage));
    stream.WriteByte(51, UpdateMode);
    stream.WriteInt32(52, RequiredSensorCount);
    stream.WriteBool(53, AutoSourceSpecies);
    stream.WriteBool(54, CreateOutputFile);
}

// An id that leads to an object of another type becomes null through the dynamic_cast, so the link
// is left unset instead of pointing at the wrong kind.
void TCerexDataFile::ResolveLinks()
{
    TFileDataDevice::ResolveLinks();
    Sonic = dynamic_cast<TSonicAnemometer*>(FindMapObjectById(SonicId));
    PressureSensor = dynamic_cast<TSensor*>(FindMapObjectById(PressureSensorId));
    OutputFile = dynamic_cast<TDataLogger*>(FindMapObjectById(OutputFileId));
}

// Checks the file again at each reset, since it may have changed on disc; passing this as owner
// also refreshes Values with the first record. Map sensors are scanned and attached only when the
// check gives 1.
void TCerexDataFile::OnResetRequest()
{
    TFileDataDevice::OnResetRequest();
    RefreshAssignedSensors();
    ResetAssignedSensorUnits();
    CheckResult = CheckFile(PathOnDisc(), this, nullptr);
    if (CheckResult == 1) {
        ScanAllMapSensors();
        AttachFromConnections(this);
    }
    SetErrorCode(NoFileNameError, FullPath.empty());
    UpdateConfigurationErrors();
    // Zero means that no number of instruments is known yet, so the sensors assigned now become
    // the required number that WriteSummary compares with.
    if (RequiredSensorCount == 0)
        RequiredSensorCount = static_cast<int32_t>(AssignedSensors.size());
}

// ---- The dialog and the wizard ----------------------------------------------------------------------

void TCerexDataFile::ShowPropertiesDialog(bool forced)
{
    // Without force, the dialog opens only while the pointer tool is selected.
    if (!forced && !PointerToolOn())
        return;
    TBusy busy(*this);
    // Lowered before the dialog, so that only a file put forward during this showing is applied,
    // and again afterwards, so that a cancelled choice does not linger.
    FilePending = false;
    const bool accepted = CurrentDialogService().Execute(KindFormName(Kind), *this, forced);
    if (accepted && FilePending)
        ApplyFile(TrimDataText(FullPath), true, nullptr);
    FilePending = false;
    UpdateConfigurationErrors();
}

void TCerexDataFile::RunSensorWizard(bool runWizard)
{
    // Lowered first and tested after the call: if it is still false, the wizard did not appear and
    // the automatic assignment below takes over.
    WizardShown = false;
    CurrentDialogService().Execute("TCerexMapAnalysisForm", *this, runWizard);
    if (!WizardShown) {
        // Nobody to ask: every instrument takes the map sensor of its name and type, the others get new
        // sensors, and the one measuring sonic anemometer of the map is linked.
        const std::vector<TCerexSensorFileData*> files = CerexFileSensors();
        for (TCerexSensorFileData* file : files) {
            if (file->AssignedSensor != nullptr)
                continue;
            // The type is settled before a sensor is assigned or created, so neither step works
            // with an unspecified one.
            if (file->SensorType == TCerexSensorFileData::UnspecifiedType)
                file->SetSensorType(TCerexSensorFileData::LineType);
            if (file->MatchedSensor != nullptr)
                file->AssignMapSensor(file->MatchedSensor);
            else
                file->CreateMapSensor();
        }
        if (Sonic == nullptr)
            if (const auto sonics = EnabledSensorsOfKind(TKind::SonicAnemometer, 0); !sonics.empty())
                SetSonicAnemometer(dynamic_cast<TSonicAnemometer*>(sonics.front()));
    }
    // Counts the instruments in the file, not the sensors assigned. With 3 instruments and 2
    // assigned sensors, WriteSummary reports that one is still lacking.
    RequiredSensorCount = static_cast<int32_t>(CerexFileSensors().size());
    RefreshAssignedSensors();
    UpdateConfigurationErrors();
}

// ---- Checking and applying a file -------------------------------------------------------------------

int8_t TCerexDataFile::CheckFile(const std::string& fileName, TCerexDataFile* owner,
                                 std::vector<std::vector<std::string>>* preview)
{
    // Returns 1 when the header and the first record fit, 0 for an empty path or unfit contents,
    // and -1 when opening or reading fails. HeaderStatus names the fault in the contents. It
    // starts as MissingHeaders, so a file in which no header line turns up needs no branch of its
    // own.
    HeaderStatus = CerexHeaderStatus::MissingHeaders;
    int8_t result = 0;
    const std::string path = TrimDataText(fileName);
    if (path.empty()) {
        HeaderStatus = CerexHeaderStatus::NoError;
        return 0;
    }
    const TDelimiterSlots slots = CommaSlots(ColumnDelimiter);
    std::vector<std::string> fields;
    std::fstream stream;
    try {
        // The throw leads to the catch below, so a file that does not open gives the same -1 as
        // one that fails while being read.
        if (!OpenDataFileForReading(stream, path))
            throw std::runtime_error("cannot open");
        TDataLineReader reader(stream);
        std::string line;
        // The header: the first line that fits, within 200 reads.
        bool header = false;
        // Blank lines and reads that yield no line count against the limit too, so the search ends
        // early even in a huge file of blanks.
        for (int reads = 0; reads < SearchedReads && reader.DataRemain(); ++reads)
            if (reader.ReadLine(line) == TDataLineReader::TResult::Line && !TrimDataText(line).empty()) {
                fields = SplitDataFields(line, slots);
                header = true;
                break;
            }
        if (header) {
            HeaderStatus = CerexHeaderStatus::NoError;
            // A header with nothing but the standard columns is refused as well: at least one
            // sensor column has to follow them. Passing this test also means that the loop below
            // finds a field for each standard name.
            if (fields.size() <= static_cast<std::size_t>(StandardColumnCount)) {
                HeaderStatus = CerexHeaderStatus::TooFewHeaders;
            } else {
                for (std::size_t i = 0; i < StandardNames.size(); ++i)
                    if (fields[i].find(StandardNames[i]) == std::string::npos) {
                        HeaderStatus = CerexHeaderStatus::BadStandardHeaders;
                        break;
                    }
            }
            if (HeaderStatus == CerexHeaderStatus::NoError && !ReadCerexSensorHeader(owner, fields)) {
                // Any error other than the two named here becomes BadSensorHeaders, so every
                // failed sensor header leaves a status that stops the check.
                const uint8_t error = GetCerexHeaderError();
                HeaderStatus = error == CerexHeaderError::RepeatedGas        ? CerexHeaderStatus::RepeatedGas
                               : error == CerexHeaderError::TooManyUserGases ? CerexHeaderStatus::TooManyUserGases
                                                                             : CerexHeaderStatus::BadSensorHeaders;
            }
            if (HeaderStatus == CerexHeaderStatus::NoError) {
                // The columns are the first record's: one that does not match the header would leave
                // the gas columns unread and every later record refused for its column count.
                const std::size_t headerColumns = fields.size();
                bool record = false;
                for (int reads = 0; reads < SearchedReads && reader.DataRemain(); ++reads)
                    if (reader.ReadLine(line) == TDataLineReader::TResult::Line && !TrimDataText(line).empty()) {
                        fields = SplitDataFields(line, slots);
                        record = true;
                        break;
                    }
                // If no record was found, fields still holds the header, which could pass this
                // test; that is why the record flag is tested as well. One blank field is enough
                // to refuse the record. So is a different width, for example 19 fields under 20
                // headers.
                const bool blankField = std::any_of(fields.begin(), fields.end(), [](const std::string& field) {
                    return TrimDataText(field).empty();
                });
                if (record && !blankField && fields.size() == headerColumns) {
                    // A caller that passes no owner gets the verdict without any device's Values
                    // being replaced.
                    if (owner != nullptr)
                        owner->Values = fields;
                    result = 1;
                } else {
                    HeaderStatus = CerexHeaderStatus::BadData;
                }
            }
        }
    } catch (const std::exception&) {
        // The status is cleared so that a failure to read is told by -1 alone and not also as a
        // header fault.
        result = -1;
        HeaderStatus = CerexHeaderStatus::NoError;
    }
    // The preview reads from the top through a second stream, because the first has already moved
    // past the header. It is filled for refused files too, as long as a line was split; otherwise
    // the caller's rows stay as they were.
    if (preview != nullptr && !fields.empty()) {
        preview->clear();
        std::fstream again;
        if (OpenDataFileForReading(again, path)) {
            TDataLineReader reader(again);
            std::string line;
            for (int reads = 0; reads < PreviewReads && reader.DataRemain(); ++reads) {
                if (reader.ReadLine(line) != TDataLineReader::TResult::Line)
                    continue;
                std::vector<std::string> row = SplitDataFields(line, slots);
                for (std::string& cell : row)
                    cell = TextFromFile(TrimDataText(cell));
                preview->push_back(std::move(row));
            }
        }
    }
    return result;
}

int8_t TCerexDataFile::ApplyFile(const std::string& fileName, bool runWizard,
                                 std::vector<std::vector<std::string>>* preview)
{
    // Has to come first: the check fills Values with the first record, and the channel count and
    // the column channels below are taken from it.
    CheckResult = CheckFile(PathFromProjectFolder(Project, fileName), this, preview);
    if (CheckResult != 1) {
        // The remembered folders stay as they are.
        Folder.clear();
        SetFileName("");
        FileName.clear();
        SetErrorCode(NoFileNameError, true);
        UpdateErrorList();
        return CheckResult;
    }
    SetFileName(TrimDataText(fileName));
    // The user-defined gases and the particulates take their default names and weights again.
    auto* field = dynamic_cast<TConcentrationField*>(FindMapObjectOfKind(TKind::ConcentrationField));
    for (int k = FirstUserTracer; k < TracerCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        // With a concentration field on the map, names and weights go through its setters; without
        // one, the shared tables are written directly.
        if (field != nullptr) {
            field->SetTracerName(k, std::string(DefaultTracerNames[index]));
            field->SetMolecularWeight(k, DefaultMolecularWeights[index]);
        } else {
            TracerNames()[index] = DefaultTracerNames[index];
            MolecularWeights()[index] = DefaultMolecularWeights[index];
        }
    }
    ChannelCount = static_cast<int32_t>(Values.size());
    GasCount = CountFileGases();
    // Drops the link made for an earlier file. The automatic part of RunSensorWizard looks for an
    // anemometer only while this is null.
    Sonic = nullptr;
    CopyGasesToDevice(this);
    ScanAllMapSensors();
    DefineColumnChannels();
    RunSensorWizard(runWizard);
    if (AutoSourceSpecies)
        ApplySourceSpecies();
    // A project loaded with an anemometer id already has its map laid out, so applying another
    // file does not set it up again.
    if (!ConfiguredOnLoad)
        SetupMap();
    ConnectSonicAnemometer();
    SetupOutputFile();
    RefreshFromMap();
    return CheckResult;
}

void TCerexDataFile::ClearFile()
{
    // The channels stay on the bus and only their outputs are disconnected. With ChannelCount at
    // 0, GetChannelText answers "-9999" for each of them.
    ChannelCount = 0;
    GasCount = 0;
    Sonic = nullptr;
    Folder.clear();
    FileName.clear();
    FullPath.clear();
    Values.clear();
    DataBus->DisconnectAllOutputs();
}

std::string TCerexDataFile::GetHeaderStatusText() const
{
    // A status beyond the table gives an empty text instead of reading past its end.
    return HeaderStatus < StatusTexts.size() ? StatusTexts[HeaderStatus] : std::string();
}

void TCerexDataFile::DefineColumnChannels()
{
    // Raised for the whole rebuild, during which the bus holds fewer channels than ChannelCount
    // says.
    Redefining = true;
    DataBus->Clear();
    ChannelCount = static_cast<int32_t>(Values.size());
    for (int i = 0; i < ChannelCount; ++i) {
        // The labels count from 1 while i counts from 0: the column at index 16, the first after
        // the 16 standard ones, becomes "Column 17".
        const std::string label = i < StandardColumnCount ? StandardLabels[static_cast<std::size_t>(i)]
                                                          : "Column " + std::to_string(i + 1);
        DataBus->AddChannel(ChannelMode::Output, label, false);
    }
    Redefining = false;
}

// ---- Gases and settings -----------------------------------------------------------------------------

std::string TCerexDataFile::GetTracerName(int index)
{
    // Particulates are refused like indexes out of range, and the answer is the same "-9999" text
    // that GetChannelText uses for no value.
    if (index < 0 || index >= FirstParticulateTracer)
        return "-9999";
    return TracerNames()[static_cast<std::size_t>(index)];
}

void TCerexDataFile::SetUserGasName(int index, const std::string& name)
{
    // Only the user-defined gases can be renamed here; the fixed species below this range and the
    // particulates above it keep their names.
    if (index < FirstUserTracer || index >= FirstParticulateTracer)
        return;
    const std::string trimmed = TrimDataText(name);
    auto* field = dynamic_cast<TConcentrationField*>(FindMapObjectOfKind(TKind::ConcentrationField));
    // A user gas whose name holds a fixed species' name ("CH4 (site)") takes that species' weight.
    double weight = 0.0;
    // The first match wins, so a name that holds two fixed names takes the weight of the one with
    // the lower index. The search is case-sensitive, and a name without a match gets weight 0.
    for (int k = 0; k < FirstUserTracer; ++k)
        if (trimmed.find(TracerNames()[static_cast<std::size_t>(k)]) != std::string::npos) {
            weight = MolecularWeights()[static_cast<std::size_t>(k)];
            break;
        }
    const auto slot = static_cast<std::size_t>(index);
    if (field != nullptr) {
        field->SetTracerName(index, trimmed);
        field->SetMolecularWeight(index, weight);
    } else {
        TracerNames()[slot] = trimmed;
        MolecularWeights()[slot] = weight;
    }
}

// The flags are bytes and any value but 0 counts as set: a stored 2 is already on, so switching it
// on leaves the byte alone and marks no change.
void TCerexDataFile::SetSpeciesFlag(int index, bool on)
{
    if (index < 0 || index >= TracerCount)
        return;
    uint8_t& flag = SpeciesFlags[static_cast<std::size_t>(index)];
    if ((flag != 0) == on)
        return;
    flag = on ? 1 : 0;
    MarkChanged(SettingsChanged, true);
}

void TCerexDataFile::SetUpdateMode(uint8_t mode)
{
    // Remembered before the early return, so that choosing the mode already in force still makes
    // it the default of the next new device.
    SessionCerexState().LastUpdateMode = mode;
    if (mode == UpdateMode)
        return;
    UpdateMode = mode;
    MarkChanged(SettingsChanged, true);
}

void TCerexDataFile::SetFilePage(int32_t page)
{
    if (page == FilePage)
        return;
    FilePage = page;
    MarkChanged(SettingsChanged, true);
}

// ---- The run ----------------------------------------------------------------------------------------

void TCerexDataFile::OpenFile()
{
    if (FullPath.empty())
        return;
    LineCounter = 0;
    RecordFound = false;
    // Kept in a local until opening succeeds, so the Stream member never holds a stream that
    // failed to open.
    auto stream = std::make_unique<std::fstream>();
    if (!OpenDataFileForReading(*stream, PathOnDisc())) {
        Stream.reset();
        SessionCerexState().FileOpen = false;
        ReportProblem("Could not open the data file specified for " + Name + ".", FileErrorCaption);
        // The run cannot go on without its data, so the file is dropped from the device and the
        // run is stopped.
        SetFileName("");
        StopRun();
        return;
    }
    Stream = std::move(stream);
    SessionCerexState().FileOpen = true;
    // The column headers.
    TDataLineReader reader(*Stream);
    std::string line;
    // The header counts as a line, so LineCounter stands at 1 before the first record is read.
    if (reader.ReadLine(line) != TDataLineReader::TResult::End)
        ++LineCounter;
    // The file drives the steps: the main window counts them beside its progress bar.
    CurrentShellView().SetRunPanelVisible(TRunPanel::StepDisplay, true);
}

void TCerexDataFile::CloseFile()
{
    // Noted before the base class closes the stream, since IsFileOpen would be false afterwards.
    // The step display is thus hidden only by the call that really closed a file.
    const bool wasOpen = IsFileOpen();
    TFileDataDevice::CloseFile();
    SessionCerexState().FileOpen = false;
    // Stopped, completed or at its end, the file no longer drives the steps.
    if (wasOpen)
        CurrentShellView().SetRunPanelVisible(TRunPanel::StepDisplay, false);
}

void TCerexDataFile::FinishOutput()
{
    CloseFile();
}

void TCerexDataFile::CloseAtEndOfData()
{
    CloseFile();
    LogLine(CerexEndOfFileText);
}

// Reads on until one line passes every test, so a single call can use up many lines. Blank lines
// go by silently; the others that are refused are announced with an event. The tests run in order
// and the first to fail ends them, so a line with several faults is announced once.
void TCerexDataFile::ReadNextRecord()
{
    RecordFound = false;
    // A new reader is made for each call, so the reading position has to live in the stream and
    // not in the reader.
    TDataLineReader reader(*Stream);
    const TDelimiterSlots slots = CommaSlots(ColumnDelimiter);
    std::string line;
    while (ReadCountedLine(reader, line)) {
        if (TrimDataText(line).empty())
            continue;
        Values = SplitDataFields(line, slots);
        // A marker in a connected column skips the line; in other columns it does no harm.
        bool missing = false;
        for (std::size_t c = 0; c < Values.size() && !missing; ++c)
            missing = ColumnConnected(c) && IsMissingDataField(Values[c], MissingMarker);
        if (missing) {
            // The line is passed over in either case; SkipMissingLines only travels along as the
            // event's argument.
            BroadcastDataSourceEvent(this, DataSourceEvent::MissingData, SkipMissingLines ? 1 : 0);
            continue;
        }
        if (Values.size() != static_cast<std::size_t>(ChannelCount)) {
            BroadcastDataSourceEvent(this, DataSourceEvent::ColumnCount, 0);
            continue;
        }
        // The size is tested first because ChannelCount, which the line has just matched, may
        // itself be below 2, and then there is no flag to read.
        if (Values.size() < 2 || !IsZeroFlag(Values[1])) {
            BroadcastDataSourceEvent(this, DataSourceEvent::InvalidLine, 0);
            continue;
        }
        RecordFound = true;
        break;
    }
    // After the last record nothing remains but RecordFound is true: the file stays open so that
    // the record is still transmitted, and pass 37 closes it. Only a file that ends without
    // another usable record is closed here.
    if (reader.DataRemain())
        BroadcastDataSourceEvent(this, DataSourceEvent::LineRead, LineCounter);
    else if (!RecordFound)
        CloseAtEndOfData();
}

void TCerexDataFile::OnClockEvent(float time, uint8_t pass)
{
    TFileDataDevice::OnClockEvent(time, pass);
    // Stands before the test for Enabled and Active, so the info panel is also refreshed for a
    // device that is switched off.
    if (pass == 3 && CurrentShellView().InfoPanelVisible() && CurrentShellView().InfoPanelObject() == this)
        CurrentShellView().UpdateInfo();
    if (!Enabled || !Active)
        return;
    // ReadNextRecord may close the file itself, so the outcome is judged by RecordFound and not by
    // whether the file is still open.
    if (pass == 2 && IsFileOpen()) {
        try {
            ReadNextRecord();
        } catch (const std::exception&) {
            // An exception raised before a record is accepted leaves RecordFound false, so the
            // step then ends without data; clearing Values keeps a half-read record from being
            // shown.
            BroadcastObjectChanged(this, ReadFailed);
            Values.clear();
        }
        if (RecordFound) {
            // With a clock present, each pass 2 on an open file gives it one of two answers: data
            // was delivered, or the step ends without data.
            if (Project != nullptr && Project->Clock != nullptr)
                Project->Clock->NoteDataDelivered();
            TransmitFields(Values, MissingMarker);
        } else if (Project != nullptr && Project->Clock != nullptr) {
            Project->Clock->EndStepWithoutData();
        }
    } else if (pass == 37 && IsFileOpen()) {
        // Closes the file in the step that used its last record, so the next step does not try to
        // read from an exhausted file.
        TDataLineReader reader(*Stream);
        if (!reader.DataRemain())
            CloseAtEndOfData();
    }
}

// ---- Channels ---------------------------------------------------------------------------------------

bool TCerexDataFile::IsValidChannel(TDataChannel*) const
{
    // The channels share one file, so they are valid or invalid together.
    return IsFileOpen();
}

std::string TCerexDataFile::GetChannelText(TDataChannel* channel, TMapObject*)
{
    // Both limits are needed: ChannelCount describes the expected columns, while Values can be
    // shorter, for instance empty after a failed read. Either miss is reported to the project and
    // answered with "-9999".
    const int index = DataBus->IndexOf(channel);
    if (index < 0 || index >= ChannelCount || static_cast<std::size_t>(index) >= Values.size()) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return "-9999";
    }
    return TextFromFile(Values[static_cast<std::size_t>(index)]);
}

std::string TCerexDataFile::GetChannelTextDefault(TDataChannel* channel)
{
    const int index = DataBus->IndexOf(channel);
    // The first two columns, time stamp and error flag, are shown as they stand in the file
    // instead of being formatted as numbers. Bad indexes, including the -1 of an unknown channel,
    // take the same way so that GetChannelText reports them.
    if (index < 2 || index >= ChannelCount || static_cast<std::size_t>(index) >= Values.size())
        return GetChannelText(channel, nullptr);
    const std::string field = Values[static_cast<std::size_t>(index)];
    const auto value = ParseNumber(TrimDataText(field));
    return value ? FormatValue(*value) : TextFromFile(field);
}

void TCerexDataFile::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    // Only loggers and multimeters list the file's columns.
    if (other != nullptr && KindHasTrait(other->Kind, TKindTrait::DataRecorder))
        TFileDataDevice::AddChannelMenuItems(other, owner, includeConnected, tag);
}

// ---- Class-wide answers -----------------------------------------------------------------------------

bool TCerexDataFile::AnyFileOpen()
{
    // Answers without an instance, from session state alone; a file left open does not count while
    // the use of files is switched off.
    return SessionDeviceLists().UseFiles && SessionCerexState().FileOpen;
}

bool TCerexDataFile::CerexFilesActive()
{
    // An error in any file device, not only this kind, makes the answer false.
    return TFileDataDevice::DevicesWithErrors().empty() && FindMapObjectOfKind(TKind::CerexDataFile) != nullptr &&
        SessionDeviceLists().UseFiles;
}

// ---- Presentation -----------------------------------------------------------------------------------

const QImage& TCerexDataFile::Symbol() const
{
    // Drawn on first use and then shared by all instances.
    static const QImage symbol = DrawDataPage(28, 32, true, QColor(0, 0, 160));
    return symbol;
}

const QImage& TCerexDataFile::ListIcon() const
{
    static const QImage icon = DrawDataPage(16, 16, true, QColor(0, 0, 160));
    return icon;
}

std::string TCerexDataFile::GetListName() const
{
    return Name + (FullPath.empty() ? std::string(": [no file assigned]") : ": " + FullPath);
}

void TCerexDataFile::WriteSummary(TStringList& list) const
{
    constexpr int Green = 4;
    const std::string indent = "     ";
    list.Add(BlankText + Name, HeadingLineTag);
    if (!Enabled) {
        list.Add(BlankText + NotEnabledText, NotEnabledLineTag);
        return;
    }
    if (!Active) {
        list.Add(BlankText + "Not activated", PlainLineTag);
        return;
    }
    list.Add(BlankText + "File data:", StateLineTag);
    list.Add(indent + "File name: " + (FullPath.empty() ? std::string("unspecified") : FullPath), PlainLineTag);
    if (Sonic != nullptr) {
        list.Add(indent + "Sonic anemometer height (" + Sonic->GetHeightUnitName() +
                     "): " + FormatByPattern(Sonic->GetHeightInUnits(), "0.00"),
                 PlainLineTag);
        // DirectionOffset is in radians: an offset of pi/2 appears as 90.0.
        list.Add(indent + "Sonic anemometer offset angle (degrees): " +
                     FormatByPattern(Sonic->DirectionOffset * 180.0 / 3.14159265358979323846, "0.0"),
                 PlainLineTag);
        if (Sonic->VerticalRotation)
            list.Add(indent + "Adjusting zenith angle to ensure <w> is zero", Green);
    } else {
        list.Add(indent + "Sonic anemometer is not yet assigned", NotEnabledLineTag);
    }
    // One line stands for any number of missing sensors; with 3 required and 1 assigned it still
    // appears once.
    if (static_cast<int32_t>(AssignedSensors.size()) < RequiredSensorCount)
        list.Add(indent + "A concentration sensor is not yet assigned", NotEnabledLineTag);
    if (!FullPath.empty() && !Session().Project.SimulationAtRest) {
        list.Add(BlankText + "Input data parameters:", StateLineTag);
        // Bounded by both counts, because ChannelCount is set separately from the bus and may be
        // the larger of the two.
        for (int c = 0; c < ChannelCount && c < DataBus->Count(); ++c) {
            TDataChannel* channel = DataBus->GetChannel(c);
            // The cast is needed because GetChannelTextDefault is not const: it can report an
            // error to the project while fetching the text.
            list.Add(indent + channel->Label + ": " +
                         const_cast<TCerexDataFile*>(this)->GetChannelTextDefault(channel),
                     PlainLineTag);
        }
    }
}
