#include "project/TConfiguration.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/Units.h"
#include "platform/OwnerLock.h"
#include "platform/ProcessPriority.h"
#include "platform/ProgramHome.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>

namespace {

// Message boxes "captioned with the program name" carry the bare name.
const std::string ProgramNameCaption = "Vortisan";

constexpr const char* NormalTerminationName = "NMLTERM";
constexpr const char* ExtraCatalogFolderName = "ExtraCatalogFolder";
constexpr int FileHistoryLength = 5;
// The catalog set of the transfer question, for the progress bar.

// Why a yes-or-no value was not taken.
constexpr const char* NotYesOrNoText = "not a yes-or-no value, which is a whole number: 0 for no, 1 for yes";

// One stored value and the setting it fills. Booleans and integers are stored as 32-bit integers,
// one-byte settings as integers read back into the byte, the delimiter as a one-character text.
using TSettingRef = std::variant<bool*, std::int32_t*, std::uint8_t*, double*, std::string*, char*>;

// The range a stored number must lie in to be taken (a double must also be finite); beyond it the
// setting keeps what it had, as for a value of the wrong kind. A hand-edited or damaged settings file
// must not give a new object what no dialog could: a unit beyond its list, a grid spacing of 0, a map
// origin a saved project could not be opened with.
struct TSettingRange
{
    double Low = -std::numeric_limits<double>::max();
    double High = std::numeric_limits<double>::max();
};

struct TBinding
{
    const char* Name;
    TSettingRef Setting;
    TSettingRange Range = {};
};

// Unit lists: the index of the last entry.
constexpr TSettingRange LengthUnitRange{0, 5};
constexpr TSettingRange LengthUnitWithMicrometresRange{0, 6};
constexpr TSettingRange GridUnitRange{0, 9};
constexpr TSettingRange SpeedUnitRange{0, 7};
constexpr TSettingRange MassUnitRange{0, 10};
constexpr TSettingRange PerTimeUnitRange{0, 5};
constexpr TSettingRange PerVolumeUnitRange{0, 9};
constexpr TSettingRange TemperatureUnitRange{0, 2};
constexpr TSettingRange NotNegativeRange{0.0};
// A position on the map that a saved project may hold.
constexpr TSettingRange MapPositionRange{-FileCoordinateLimit, FileCoordinateLimit};
// The delimiters an output file may have.
constexpr std::string_view ColumnDelimiters = " \t;,:";

std::string FolderText(const QString& folder)
{
    QString text = QDir::cleanPath(folder);
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text.toStdString();
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

// Makes the folder when it is not there; false, with the system's reason in `problem`, when it cannot be.
bool EnsureFolder(const std::string& folder, std::string& problem)
{
    const QString path = QString::fromStdString(folder);
    if (QFileInfo(path).isDir())
        return true;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder), error);
    if (QFileInfo(path).isDir())
        return true;
    problem = error ? error.message() : std::string("it is not a folder");
    return false;
}

// Every stored value of the program in reading order ("NMLTERM", the file history and the
// priority class are handled on their own). "DPSHU" and "PSHU" hold the same setting.
std::vector<TBinding> Bindings(TConfiguration& c, TProgramState& p)
{
    TProgramDefaults& d = p.Defaults;
    return {
        // Program, windows and start-up.
        {"SHOWHINTS", &c.ShowHints},
        {"SHOWSPLASH", &c.ShowSplash},
        {"LLAF", &c.LoadLastActiveFile},
        {"LAFN", &c.LastActiveFile},
        {"QOFU", &c.MarkOlderProjectsModified},
        {"UFSL", &c.DialogsAtLastPosition},
        {"WTPL", &c.PriorityClass},
        {"RWTPL", &c.RememberPriority},
        {"ShowOLF", &d.MainForm.ShowObjectList},
        {"ShowMOF", &d.MainForm.ShowMapOverview},
        {"OLFSPX", &d.MainForm.ObjectListLeft},
        {"OLFSPY", &d.MainForm.ObjectListTop},
        {"OLFSW", &d.MainForm.ObjectListWidth},
        {"OLFSH", &d.MainForm.ObjectListHeight},
        {"POFSPX", &d.MainForm.OverviewLeft},
        {"POFSPY", &d.MainForm.OverviewTop},
        {"MagStartX", &d.MainForm.MagnifierLeft},
        {"MagStartY", &d.MainForm.MagnifierTop},
        {"StatusWrite", &d.ProjectStatus.WriteLog},
        {"MaxLines", &d.ProjectStatus.MaxLines},
        {"SoundOnStep", &p.Sound.OnStep},
        {"SoundOnDone", &p.Sound.OnDone},
        {"TPAHQP", &d.Project.AutoHideQueryInfo},
        {"ASATP", &d.Project.AddStandardAnemometer},
        {"PSWD", &d.MainForm.SaveWorkingFolders},
        {"CMEQM", &d.CatalogManager.ExitMode, {0, 2}},
        {ExtraCatalogFolderName, &c.ExtraCatalogFolder},
        // Remembered folders.
        {"PWPD", &p.Folders.ProjectFolder},
        {"PWBFD", &p.Folders.BatchFileFolder},
        {"PWDID", &p.Folders.DataInputFolder},
        {"PWDOD", &p.Folders.DataOutputFolder},
        {"PWIID", &p.Folders.ImageInputFolder},
        {"PWIOD", &p.Folders.ImageOutputFolder},
        // Data files.
        {"WriteHeader", &d.DataLogger.WriteHeader},
        {"WDLCNTF", &d.DataLogger.WriteColumnNumbers},
        {"WriteWarnings", &d.DataLogger.WriteWarnings},
        {"QueryOverwrite", &d.SensorPlatform.QueryOverwrite},
        {"CFVOFC", &d.FileDataDevice.CloseFileViewers},
        {"TDLDIOF", &d.DataLogger.DeleteIncompleteOutput},
        {"TFDDARSOAF", &d.FileDataDevice.SharedReadAccess},
        {"SOBD", &d.InputDataFile.BeepOnBadData},
        {"DMDKS", &d.InputDataFile.MissingDataTag},
        {"DSLOMD", &d.InputDataFile.SkipLineOnMissingData},
        {"DSLFS", &d.InputDataFile.ForcedSkipSymbol},
        {"DPLFS", &d.InputDataFile.ForcedProcessSymbol},
        {"DColDel", &d.FileDataDevice.ColumnDelimiter},
        {"DNumberF", &d.DataLogger.NumberFormat, {0, 3}},
        {"DFSigFig", &d.DataLogger.FixedSignificantFigures},
        {"DSIM", &d.DataLogger.InLineMessages},
        {"DSCONC", &d.FileDataDevice.KeepConnections},
        // Camera.
        {"TCDHOR", &d.Camera.HideDuringRun},
        {"TCDAPFN", &d.Camera.StampFileName},
        {"TCDATS", &d.Camera.StampTime},
        {"TCDAFD", &d.Camera.StampFileData},
        {"TCDDSAB", &d.Camera.StampAtBottom},
        {"TCDSL", &d.Camera.StampLeft},
        {"TCDFT", &d.Camera.FileType, {0, 1}},
        // Map.
        {"MapColor", &d.MapSurface.Color, {0, 0xFFFFFF}},
        {"GridSpacing", &d.MapGrid.Spacing, {2, MaximumMapSize}},
        {"GridUnits", &d.MapGrid.Units, GridUnitRange},
        {"DefaultGridScale", &d.MapGrid.Scale, {0.00001}},
        {"OriginX", &d.MapGrid.OriginX, MapPositionRange},
        {"OriginY", &d.MapGrid.OriginY, MapPositionRange},
        {"Zo", &d.MapSurface.Zo, {std::numeric_limits<double>::min(), TGroundSurface::MaximumZo}},
        {"ZoUnits", &d.MapSurface.ZoUnits, LengthUnitWithMicrometresRange},
        // Sensors, sources and atmosphere.
        {"SASHV", &d.Anemometer.Height, NotNegativeRange},
        {"SASHU", &d.Anemometer.HeightUnits, LengthUnitRange},
        {"SAWSV", &d.Anemometer.WindSpeed, NotNegativeRange},
        {"SAWSU", &d.Anemometer.WindSpeedUnits, SpeedUnitRange},
        // In radians, not degrees: every version has stored it so (the options window shows degrees), and
        // a settings file written before is read as it was meant.
        {"SAWDAV", &d.Anemometer.WindDirection},
        {"TCSDMU", &d.ConcentrationSensor.MassUnits, MassUnitRange},
        {"TCSDVU", &d.ConcentrationSensor.VolumeUnits, PerVolumeUnitRange},
        {"TCSDC", &d.ConcentrationSensor.Concentration},
        {"DTST", &d.Tracer.Species, {0, 41}},
        {"TFDMST", &d.TemperatureField.ScreenTemperature, {-KelvinOffset}},
        {"TFDSTU", &d.TemperatureField.TemperatureUnits, TemperatureUnitRange},
        {"DPSRH", &d.PointSource.ReleaseHeight, NotNegativeRange},
        {"DPSHU", &d.PointSource.HeightUnits, LengthUnitRange},
        {"PSHU", &d.PointSource.HeightUnits, LengthUnitRange},
        {"DPSER", &d.PointSource.EmissionRate, NotNegativeRange},
        {"PSMU", &d.PointSource.MassUnits, MassUnitRange},
        {"PSTU", &d.PointSource.TimeUnits, PerTimeUnitRange},
        // Models.
        {"TMOSLMRCM", &d.SurfaceLayerModel.ShowDataSourceInfo},
        {"TMOSLMSWOPR", &d.SurfaceLayerModel.ShowResetNotice},
        {"TMOSLMADS", &d.SurfaceLayerModel.AverageDirection},
        {"TMOSLMPUM", &d.SurfaceLayerModel.AutoParameterSources},
        {"TMOSLMDUM", &d.SurfaceLayerModel.AutoDirectionSources},
        {"TMOSLMSUM", &d.SurfaceLayerModel.AutoStatisticsSources},
        {"LSMDRNG", &d.LSModel.PrecalculatedRandomNumbers},
        {"LSMTSR", &d.LSModel.TimeScaleRatio},
        {"LSMAP", &d.LSModel.SecondRatio},
        {"BLSMDPN", &d.BackwardLSModel.ParticleNumber, {100}},
        {"BLSMDUC", &d.BackwardLSModel.UseStoredCatalogs},
        {"BLSMDUSC", &d.BackwardLSModel.UseStandardCatalogs},
        {"BLSMDMHTD", &d.BackwardLSModel.TrackingDistance, NotNegativeRange},
        {"BLSMDZCT", &d.BackwardLSModel.ZcTolerance, NotNegativeRange},
        {"BLSMDZOT", &d.BackwardLSModel.ZoTolerance, NotNegativeRange},
        {"BLSMDLT", &d.BackwardLSModel.LTolerance, NotNegativeRange},
        {"BLSMDSUT", &d.BackwardLSModel.SigmaUTolerance, NotNegativeRange},
        {"BLSMDSVT", &d.BackwardLSModel.SigmaVTolerance, NotNegativeRange},
        {"BLSMDSWT", &d.BackwardLSModel.SigmaWTolerance, NotNegativeRange},
        {"FLSMUFCA", &d.ForwardLSModel.FixedCollectionVolume},
        {"FLSMFCW", &d.ForwardLSModel.FixedHalfWidth, {0.0005}},
        {"FLSMFCH", &d.ForwardLSModel.FixedHalfHeight, {0.0005}},
        {"FLSMCWR", &d.ForwardLSModel.HalfWidthRatio, {0.0005}},
        {"FLSMCHR", &d.ForwardLSModel.HalfHeightRatio, {0.0005}},
    };
}

// What a whole number of the range is: "a whole number from 0 to 9", "a whole number of at least 100".
std::string WholeNumberText(const TSettingRange& range)
{
    const auto whole = [](double value) { return SettingsStore::Int32Text(static_cast<std::int32_t>(value)); };
    const bool low = range.Low >= std::numeric_limits<std::int32_t>::min();
    const bool high = range.High <= std::numeric_limits<std::int32_t>::max();
    if (low && high)
        return "a whole number from " + whole(range.Low) + " to " + whole(range.High);
    if (low)
        return "a whole number of at least " + whole(range.Low);
    return "a whole number";
}

// Reads the setting from the store; a value that is there but that the setting cannot take leaves the
// setting as it was, and the result says what the setting takes. Empty when the value was taken or is
// not there.
std::string ReadSetting(const SettingsStore& store, const TBinding& binding)
{
    const std::string name = binding.Name;
    if (!store.ReadString(name))
        return {};
    return std::visit(
        [&](auto* setting) -> std::string {
            using T = std::remove_pointer_t<decltype(setting)>;
            const auto within = [&binding](double value) {
                return std::isfinite(value) && value >= binding.Range.Low && value <= binding.Range.High;
            };
            if constexpr (std::is_same_v<T, bool>) {
                const auto value = store.ReadBool(name);
                if (!value)
                    return NotYesOrNoText;
                *setting = *value;
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                const auto value = store.ReadInt32(name);
                if (!value || !within(*value))
                    return "not " + WholeNumberText(binding.Range);
                *setting = *value;
            } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                // A value that does not fit the byte (a unit index, a mode) keeps the setting.
                const TSettingRange range{std::max(binding.Range.Low, 0.0), std::min(binding.Range.High, 255.0)};
                const auto value = store.ReadInt32(name);
                if (!value || *value < range.Low || *value > range.High)
                    return "not " + WholeNumberText(range);
                *setting = static_cast<std::uint8_t>(*value);
            } else if constexpr (std::is_same_v<T, double>) {
                const auto value = store.ReadDouble(name);
                if (!value)
                    return std::string("not a number");
                if (!within(*value))
                    return std::string("a number outside the values the setting takes");
                *setting = *value;
            } else if constexpr (std::is_same_v<T, std::string>) {
                *setting = *store.ReadString(name);
            } else {
                // The first character counts; an empty text or one that is not a delimiter keeps the
                // setting.
                const auto value = store.ReadString(name);
                if (value->empty() || (*value)[0] == '\0' ||
                    ColumnDelimiters.find((*value)[0]) == std::string_view::npos)
                    return std::string("not a column delimiter: a blank, a tab, \";\", \",\" or \":\"");
                *setting = (*value)[0];
            }
            return {};
        },
        binding.Setting);
}

// The text the setting is stored as.
std::string SettingText(const TBinding& binding)
{
    return std::visit(
        [](auto* setting) -> std::string {
            using T = std::remove_pointer_t<decltype(setting)>;
            if constexpr (std::is_same_v<T, bool>)
                return *setting ? "1" : "0";
            else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint8_t>)
                return SettingsStore::Int32Text(*setting);
            else if constexpr (std::is_same_v<T, double>)
                return SettingsStore::DoubleText(*setting);
            else if constexpr (std::is_same_v<T, std::string>)
                return *setting;
            else
                return std::string(1, *setting);
        },
        binding.Setting);
}

} // namespace

TConfiguration::TConfiguration(std::unique_ptr<SettingsStore> registry, std::vector<std::string> arguments,
                               std::string homeFolder)
    : Store(std::move(registry)), Arguments(std::move(arguments)), HomeFolder(std::move(homeFolder))
{
    Session().Program.Configuration = this;
    CheckProgramFolders();
    Copies = std::make_unique<RunningCopies>(ProgramFolder);
    ReadRegistry();
    SetDefaultFolders();
}

TConfiguration::~TConfiguration()
{
    WriteRegistry();
    if (Session().Program.Configuration == this)
        Session().Program.Configuration = nullptr;
}

void TConfiguration::CheckProgramFolders()
{
    ProgramFolder = HomeFolder.empty() ? ProgramHomeFolder() : FolderText(QString::fromStdString(HomeFolder));

    ArgumentCount = static_cast<std::int32_t>(Arguments.size());
    CommandLine.clear();
    for (const std::string& argument : Arguments)
        CommandLine += " " + argument;
    CommandLine = QString::fromStdString(CommandLine).trimmed().toStdString();

    ProjectsFolder = ProgramFolder + "Projects/";
    OutputFolder = ProgramFolder + "Output/";
    CatalogsFolder = ProgramFolder + "Catalogs/";
    DataFolder = ProgramFolder;
    HelpFolder = ProgramFolder + "Help/";

    // The extra catalog folder is a setting, so it is needed before the settings are read.
    if (const auto folder = Store->ReadString(ExtraCatalogFolderName))
        ExtraCatalogFolder = *folder;
    if (!FindCDCatalogFolder())
        CatalogSourceFolder = CatalogsFolder;

    // The folders are made on the first start; one that cannot be made falls back to the
    // program folder, and all such are named in one warning.
    std::string missing;
    for (std::string* folder : {&ProjectsFolder, &OutputFolder, &DataFolder, &CatalogsFolder, &HelpFolder}) {
        std::string problem;
        if (EnsureFolder(*folder, problem))
            continue;
        missing += *folder + " (" + problem + ")\n";
        *folder = ProgramFolder;
    }
    if (!missing.empty())
        CurrentPrompter().MessageBox("The following directories could not be created:\n" + missing +
                                         "The program folder is used in their place.  This could cause Vortisan to "
                                         "function incorrectly.",
                                     WarningCaption, Prompter::Buttons::OK, Prompter::Icon::Warning);
}

void TConfiguration::ReadRegistry()
{
    TProgramState& program = Session().Program;
    StoredTexts.clear();
    for (const TBinding& binding : Bindings(*this, program)) {
        StoredTexts[binding.Name] = Store->ReadString(binding.Name);
        if (const std::string why = ReadSetting(*Store, binding); !why.empty())
            Store->PassOverValue(binding.Name, why);
        if (std::string_view(binding.Name) != "ShowMOF")
            continue;
        // Normal termination: read, then marked false in the store at once, so that a run that
        // never reaches WriteRegistry leaves false behind for the next start.
        std::optional<bool> normal = Store->ReadBool(NormalTerminationName);
        if (!normal && Store->Contains(NormalTerminationName))
            Store->PassOverValue(NormalTerminationName, NotYesOrNoText);
        // Every copy stores false while it runs: the copies' locks tell a copy still running from one
        // that died. A dead copy's lock tells of an unexpected end even to a settings file that has never
        // been written (a node's first start beside a home that other nodes share).
        if (Copies != nullptr && Copies->Entered()) {
            if (Copies->EndedUncleanly() > 0)
                normal = false;
            else if (normal)
                normal = true;
        }
        if (normal) {
            NormalTermination = *normal;
            if (!NormalTermination)
                CurrentPrompter().MessageBox("The last program termination was unexpected.", ProgramNameCaption,
                                             Prompter::Buttons::OK, Prompter::Icon::Information);
        }
        Store->WriteBool(NormalTerminationName, false);
        Store->Flush();
    }
    // Told once every value was read: the note names the values no setting could take.
    if (Copies != nullptr)
        StartNotes = Copies->Notes();
    for (std::string& note : Store->TakeLockNotes())
        StartNotes.push_back(std::move(note));

    for (int i = 0; i < FileHistoryLength; ++i) {
        const std::string name = "FHIST" + std::to_string(i);
        const auto entry = Store->ReadString(name);
        StoredTexts[name] = entry;
        if (entry && *entry != "*")
            program.FileHistory.push_back(*entry);
    }
    HistoryAsRead = program.FileHistory;

    // The program always starts at normal priority.
    PriorityClass = NormalPriorityClass;
}

void TConfiguration::WriteChanged(const std::string& name, const std::string& text)
{
    auto& stored = StoredTexts[name];
    if (stored == text)
        return;
    Store->WriteString(name, text);
    stored = text;
}

bool TConfiguration::WriteRegistry()
{
    TProgramState& program = Session().Program;
    for (const TBinding& binding : Bindings(*this, program)) {
        if (std::string_view(binding.Name) == "LAFN" && LastActiveFile.empty())
            WriteChanged("LAFN", "*");
        else
            WriteChanged(binding.Name, SettingText(binding));
    }
    Store->WriteBool(NormalTerminationName, true);

    // Only the first entries are ever read back. A history this copy changed is written whole.
    const bool historyChanged = program.FileHistory != HistoryAsRead;
    for (int i = 0; i < FileHistoryLength; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const std::string name = "FHIST" + std::to_string(i);
        const std::string entry = index < program.FileHistory.size() ? program.FileHistory[index] : std::string("*");
        if (historyChanged)
            StoredTexts[name].reset();
        WriteChanged(name, entry);
    }
    HistoryAsRead = program.FileHistory;
    return Store->Flush();
}

void TConfiguration::SetDefaultFolders()
{
    TRememberedFolders& folders = Session().Program.Folders;
    const std::pair<std::string*, const std::string*> defaults[] = {
        {&folders.ProjectFolder, &ProjectsFolder}, {&folders.BatchFileFolder, &DataFolder},
        {&folders.DataInputFolder, &DataFolder},   {&folders.DataOutputFolder, &OutputFolder},
        {&folders.ImageInputFolder, &DataFolder},  {&folders.ImageOutputFolder, &OutputFolder},
    };
    for (const auto& [folder, fallback] : defaults)
        if (IsBlank(*folder))
            *folder = *fallback;
}

void TConfiguration::SetShowHints(bool show)
{
    if (show == ShowHints)
        return;
    ShowHints = show;
    if (ShowHintsChanged)
        ShowHintsChanged(show);
}

bool TConfiguration::FindCDCatalogFolder()
{
    CatalogSourceFolder.clear();
    if (IsBlank(ExtraCatalogFolder))
        return false;
    const QString folder = QString::fromStdString(ExtraCatalogFolder);
    if (!QFileInfo(folder).isDir())
        return false;
    CatalogSourceFolder = FolderText(folder);
    return true;
}

void TConfiguration::TransferCatalogsFromCD(TCatalogCopyProgress* progress)
{
    if (!FindCDCatalogFolder())
        return;
    const int answer = CurrentPrompter().MessageBox(
        "Would you like to transfer the precalculated touchdown catalogs (~686 MB) from the CD to your hard drive?",
        ProgramNameCaption, Prompter::Buttons::YesNo, Prompter::Icon::Question);
    if (answer == IDYES) {
        const QDir source(QString::fromStdString(CatalogSourceFolder));
        const QString target = QString::fromStdString(CatalogsFolder);
        const QStringList names = source.entryList({QStringLiteral("*.tdc")}, QDir::Files, QDir::Name);
        // The bar runs to the end exactly when the last file is copied.
        if (progress)
            progress->SetProgressMax(static_cast<int>(names.size()));
        for (const QString& name : names) {
            // QFile::copy never replaces an existing file; a failed copy leaves the file as it was.
            QFile::copy(source.filePath(name), target + name);
            if (progress) {
                progress->StepProgress();
                if (progress->Cancelled())
                    break;
            }
        }
    }
    // The catalog manager lists the catalogs afresh.
    QFile::remove(QString::fromStdString(CatalogsFolder) + QStringLiteral("list.dat"));
}

bool TConfiguration::ApplyPriorityClass(std::int32_t priorityClass)
{
    if (!SetProcessPriorityClass(priorityClass)) {
        CurrentPrompter().MessageBox(
            "The priority could not be changed: the system allows a higher priority only with extra privileges.",
            NoticeCaption, Prompter::Buttons::OK, Prompter::Icon::Information);
        return false;
    }
    PriorityClass = priorityClass;
    return true;
}
