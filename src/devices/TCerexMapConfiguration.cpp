// The instrument-file device's arrangement of the map: the sonic anemometer, pressure sensor and
// output data file it links, the cables to them, the sources' gases, the backward model's settings, the
// placing tools and cables of the main window, and the configuration errors with their messages.
#include "devices/TCerexDataFile.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TSensorInterfaces.h"
#include "devices/TCerexSensorFileData.h"
#include "devices/TDataLogger.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TLinearPlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorFactory.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "shapes/TSourceColor.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PpbvUnit = 9;
// The sonic's receiving channels 1..14 take the device's columns 2..15.
constexpr int SonicFirstInput = 1;
// Fourteen is StandardColumnCount less the first two columns, the time stamp and the error flag,
// which go to the output file but not to the sonic.
constexpr int SonicInputCount = 14;
// Channel 0 lies before SonicFirstInput, so no file column is cabled to it, yet it leads the
// sonic's part of the output file.
constexpr int HeightChannel = 0;
// The sonic's channels the output file records after the time stamp and the error flag.
constexpr std::array<int, 11> SonicOutputChannels = {HeightChannel, 15, 16, 4, 17, 20, 19, 24, 25, 26, 27};
// Columns 0 and 1 hold the time stamp and the error flag and the 11 entries of SonicOutputChannels
// fill 2..12, so the concentrations start at 13. A change to that array's length must change this
// number too.
constexpr int FirstConcentrationOutput = 13;

// A null object counts as not measured, so callers need no test of their own. GivenMode 0 is
// measured mode; the messages below treat 1 as find mode.
bool EnabledMeasured(const TMapObject* object)
{
    return object != nullptr && object->Enabled && object->GivenMode == 0;
}

// The enabled objects of a kind in measured mode, in the order they joined (the first is the one taken).
std::vector<TMapObject*> MeasuredOfKind(TKind kind)
{
    std::vector<TMapObject*> found;
    for (TMapObject* object : MapObjectList().Items())
        if (object->Kind == kind && EnabledMeasured(object))
            found.push_back(object);
    // Callers take front() as the sensor to link, so the sort decides which one wins when several
    // qualify. An empty result means that none does.
    SortByJoinOrder(found);
    return found;
}

// Whether the kind's record says it measures the wind's speed, direction or statistics.
bool MeasuresWind(uint8_t kind)
{
    return SensorKindMeasures(kind, TMeasured::WindSpeed) || SensorKindMeasures(kind, TMeasured::WindDirection) ||
        SensorKindMeasures(kind, TMeasured::WindStatistics);
}

// A measured wind sensor of the map other than a sonic anemometer: the device's wind comes from its sonic.
bool AnyConflictingWindSensor()
{
    for (TMapObject* object : MapObjectList().Items()) {
        // The cast leaves out every sonic, linked or not. Surplus sonics are found separately, by
        // the count of measured ones in UpdateConfigurationErrors.
        if (MeasuresWind(object->Kind) && dynamic_cast<const TSonicAnemometer*>(object) == nullptr &&
            EnabledMeasured(object))
            return true;
    }
    return false;
}

// Null when the map holds no such model, so the result must be tested before use.
TMOSurfaceLayerModel* SurfaceLayerModel()
{
    return dynamic_cast<TMOSurfaceLayerModel*>(FindMapObjectOfKind(TKind::MOSurfaceLayerModel));
}

// The mode the backward model's catalog settings amount to.
uint8_t CatalogModeOf(const TBackwardLSModel& model)
{
    // The use switch is tested first because the standard flag only matters while catalogs are in
    // use. With use on and standard off the answer is SpecifiedCatalogMode.
    if (!model.GetUseCatalogs())
        return TCerexDataFile::NoCatalogMode;
    return model.GetStandardCatalogs() ? TCerexDataFile::StandardCatalogMode : TCerexDataFile::SpecifiedCatalogMode;
}

// The cables are shown while the View item "Data Connections" is checked.
void ShowCables(TProject* project, bool show)
{
    // The menu item's check mark stands for the current state, so the layer is switched only when
    // that differs from the wish. Without a project nothing happens.
    if (project != nullptr && CurrentShellView().IsMenuItemChecked("VDCMI") != show)
        project->SetLayerVisible(TConnector::ConnectorLayer, show);
}

} // namespace

// ---- Settings ---------------------------------------------------------------------------------------

void TCerexDataFile::SetAutoConfigure(bool on)
{
    if (on == AutoConfigure)
        return;
    AutoConfigure = on;
    // Switching automatic configuration off takes emission logging with it; switching it on again
    // does not bring the logging back.
    if (!on)
        SetLogEmissionRates(false);
    // The placing tools are the inverse of the automatic mode: they are disabled while the device
    // arranges the map itself.
    EnableMainWindowTools(!on);
    MarkChanged(ConfigurationChanged, true);
}

// Only the setting changes here. The sources already on the map keep their gases until
// ApplySourceSpecies runs, for example when ObjectChanged hears of a new source.
void TCerexDataFile::SetAutoSourceSpecies(bool on)
{
    if (on == AutoSourceSpecies)
        return;
    AutoSourceSpecies = on;
    MarkChanged(ConfigurationChanged, true);
}

// SetupMap reads this setting; switching it neither creates nor deletes a logger here.
void TCerexDataFile::SetCreateOutputFile(bool on)
{
    if (on == CreateOutputFile)
        return;
    CreateOutputFile = on;
    MarkChanged(ConfigurationChanged, true);
}

// The output file's columns are not rebuilt here; SetupOutputFile reads the setting the next time
// it runs.
void TCerexDataFile::SetLogEmissionRates(bool on)
{
    if (on == LogEmissionRates)
        return;
    LogEmissionRates = on;
    MarkChanged(SettingsChanged, true);
}

// With AutoConfigure on, this also links or creates a sensor, or asks the project to delete the
// linked one. With it off, only the setting changes.
void TCerexDataFile::SetUsePressureSensor(bool on)
{
    if (on == UsePressureSensor)
        return;
    // The setting must be stored before the sensor is made: CreatePressureSensor returns at once
    // while it is off, and an Added notice that calls this setter again ends at the test above.
    UsePressureSensor = on;
    if (AutoConfigure) {
        if (on) {
            const std::vector<TMapObject*> pressure = MeasuredOfKind(TKind::PressureSensor);
            if (!pressure.empty()) {
                PressureSensor = dynamic_cast<TSensor*>(pressure.front());
                PressureSensorId = pressure.front()->ObjectId;
            } else {
                CreatePressureSensor();
            }
        } else if (PressureSensor != nullptr) {
            // The link is cleared before deletion is requested, so that a Removed notice for this
            // sensor no longer matches PressureSensor in ObjectChanged and does not start the
            // removal again.
            TSensor* sensor = PressureSensor;
            PressureSensor = nullptr;
            PressureSensorId = -1;
            if (Project != nullptr)
                Project->SendMessage(WM_USER_DELETE_OBJECT, 0, 1, sensor);
        }
    }
    MarkChanged(ConfigurationChanged, true);
}

void TCerexDataFile::SetHideCables(bool on)
{
    if (on == HideCables)
        return;
    HideCables = on;
    ShowCables(Project, !on);
    MarkChanged(SettingsChanged, true);
}

void TCerexDataFile::SetUserTrackingDistance(bool on)
{
    if (on == UserTrackingDistance)
        return;
    // The field is stored before the model is told. When the model reports the change,
    // ObjectChanged calls this setter with the same value and the test above ends the round trip.
    UserTrackingDistance = on;
    if (auto* model = dynamic_cast<TBackwardLSModel*>(FindMapObjectOfKind(TKind::BackwardLSModel)))
        model->SetUserTrackingDistance(on);
    MarkChanged(SettingsChanged, true);
}

void TCerexDataFile::SetTrackingDistance(double metres)
{
    // The tolerance takes the place of an exact comparison of doubles. A distance handed back by
    // the model ends here, while a step from 500.0 to 500.1 goes through.
    if (std::fabs(metres - TrackingDistance) < 1e-12)
        return;
    TrackingDistance = metres;
    if (auto* model = dynamic_cast<TBackwardLSModel*>(FindMapObjectOfKind(TKind::BackwardLSModel)))
        model->SetTrackingDistance(metres);
    MarkChanged(TrackingDistanceChanged, true);
}

void TCerexDataFile::SetCatalogMode(uint8_t mode)
{
    // Values above NoCatalogMode, the highest mode, are ignored without a message.
    if (mode == CatalogMode || mode > NoCatalogMode)
        return;
    CatalogMode = mode;
    ApplyModelSettings(nullptr);
    MarkChanged(CatalogModeChanged, true);
}

void TCerexDataFile::SetSonicAnemometer(TSonicAnemometer* sonic)
{
    if (sonic == Sonic)
        return;
    // The link is set before the sonic's own setters run, so that a notice they cause finds it as
    // the assigned sonic. Null unlinks. No cables are drawn here; that is left to
    // ConnectSonicAnemometer.
    Sonic = sonic;
    if (sonic != nullptr) {
        sonic->SetGivenMode(0);
        sonic->SetHeightUnits(2);
        sonic->SetSpeedUnits(2);
        sonic->SetTemperatureUnits(0);
        SonicId = sonic->ObjectId;
    }
    // A missing sonic is itself a configuration error, so both linking and unlinking need a new
    // check.
    UpdateConfigurationErrors();
    MarkChanged(SonicChanged, true);
}

// ---- Setting up the map -----------------------------------------------------------------------------

void TCerexDataFile::SetupMap()
{
    if (Project == nullptr)
        return;
    // This step only hides cables. When HideCables is off, their present visibility is left alone.
    if (HideCables)
        ShowCables(Project, false);
    SetModelAutoSources();
    // The file drives the steps: an automation server would compete with it.
    if (TMapObject* server = FindMapObjectOfKind(TKind::RealTimeAutomationServer))
        Project->SendMessage(WM_USER_DELETE_OBJECT, 0, 1, server);
    CreatePressureSensor();
    if (CreateOutputFile)
        CreateOutputDataLogger();
}

void TCerexDataFile::SetModelAutoSources()
{
    if (!AutoConfigure)
        return;
    // The switches are set only on a model that is present at this moment. Nothing is remembered
    // for one added later, which would need another call.
    if (TMOSurfaceLayerModel* model = SurfaceLayerModel()) {
        model->SetAutoParameterSources(true);
        model->SetAutoDirectionSources(true);
        model->SetAutoStatisticsSources(true);
    }
}

void TCerexDataFile::CreatePressureSensor()
{
    if (!AutoConfigure || !UsePressureSensor || Project == nullptr)
        return;
    TSensor* sensor = nullptr;
    // A measured pressure sensor already on the map is preferred. Only without one is a new sensor
    // made, on the map's instrument tower or, if there is none, on a new tower at (100, 100).
    const std::vector<TMapObject*> pressure = MeasuredOfKind(TKind::PressureSensor);
    if (!pressure.empty()) {
        sensor = dynamic_cast<TSensor*>(pressure.front());
    } else {
        auto* tower = dynamic_cast<TInstrumentTower*>(FindMapObjectOfKind(TKind::InstrumentTower));
        if (tower == nullptr)
            tower = new TInstrumentTower(Project, TPoint{100, 100});
        sensor = CreateSensorForTool(ToolCode(TMapTool::PressureSensor), tower->GetPlatform(), 0);
        if (sensor != nullptr)
            PressureSensorId = sensor->ObjectId;
    }
    // When the cast or the creation gives nothing, the earlier link stays as it was.
    if (sensor == nullptr)
        return;
    PressureSensor = sensor;
    PressureSensorId = sensor->ObjectId;
    // This applies to a reused sensor as well, so a name the user gave it is replaced.
    sensor->SetName("Pressure Sensor");
    sensor->SetGivenMode(0);
}

std::string TCerexDataFile::OutputPathFor(const std::string& inputPath)
{
    if (inputPath.empty())
        return {};
    // Both kinds of slash are accepted, whichever one the path was written with.
    const auto separator = inputPath.find_last_of("/\\");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const auto dot = inputPath.rfind('.');
    // A dot before the start of the name belongs to a folder and is not an extension:
    // "data.v2/run" has its dot at 4 and its name at 8, so it becomes "data.v2/run.out". Only the
    // last extension goes: "site.a.csv" becomes "site.a.out".
    const std::string stem = dot != std::string::npos && dot >= nameStart ? inputPath.substr(0, dot) : inputPath;
    std::string output = stem + ".out";
    // Never the input itself.
    if (output == inputPath)
        output = stem + "_out.out";
    return output;
}

void TCerexDataFile::CreateOutputDataLogger()
{
    if (!AutoConfigure || Project == nullptr)
        return;
    // Only the device's own logger is reused: a logger of the user's keeps its name and its cables.
    OutputFile = dynamic_cast<TDataLogger*>(FindMapObjectById(OutputFileId));
    // An id of 0 or less means that no logger was recorded, so whatever the lookup returned is not
    // used and a new one is made.
    if (OutputFile == nullptr || OutputFileId <= 0) {
        const TRect rect = GetRect();
        OutputFile = new TDataLogger(Project, TPoint{rect.left + Width + 20, rect.top + 5});
        OutputFileId = OutputFile->ObjectId;
    }
    OutputFile->SetName(OutputFileName);
    OutputFile->SetFolder(Folder);
    // The logger's name, folder and path are set again for a reused logger too, so they follow the
    // device's present input file.
    OutputFile->SetFileName(OutputPathFor(FullPath));
    OutputFile->SetColumnDelimiter(',');
}

void TCerexDataFile::ConnectSonicAnemometer()
{
    if (Sonic == nullptr)
        return;
    // Old inputs are dropped first, so that no cable from an earlier source stays beside the
    // file's columns.
    Sonic->GetDataBus().DisconnectAllInputs();
    for (int i = 0; i < SonicInputCount; ++i) {
        // For i = 0 column 2 goes to input 1, and for i = 13 column 15 goes to input 14. A pair
        // with a null channel is skipped and that input stays unconnected.
        TDataChannel* column = DataBus->GetChannel(2 + i);
        TDataChannel* input = Sonic->GetDataBus().GetChannel(SonicFirstInput + i);
        if (column != nullptr && input != nullptr)
            column->ConnectTo(input);
    }
}

void TCerexDataFile::SetupOutputFile()
{
    // This stands before the early return, so the count is brought up to date even without an
    // output file or a sonic.
    ChannelCount = DataBus->Count();
    if (OutputFile == nullptr || Sonic == nullptr)
        return;
    OutputFile->SetFolder(Folder);
    OutputFile->SetFileName(OutputPathFor(FullPath));
    // The sources whose rates are solved for: two channels (rate and its deviation) per gas.
    std::vector<TDataChannel*> rateChannels;
    if (LogEmissionRates) {
        for (TMapObject* object : TSourceColor::UnknownSources())
            if (auto* source = dynamic_cast<TSourceColor*>(object))
                for (int k = 0; k < TracerCount; ++k)
                    if (source->EmitsSpecies(k)) {
                        // An area source has six channels per gas, so gas 2 uses channels 12 and
                        // 14. The point sources below have four per gas, where gas 2 uses 8 and
                        // 10.
                        rateChannels.push_back(source->GetDataBus().GetChannel(6 * k));
                        rateChannels.push_back(source->GetDataBus().GetChannel(6 * k + 2));
                    }
        for (TPointSource* source : TPointSource::UnknownSources())
            for (int k = 0; k < TracerCount; ++k)
                if (source->EmitsTracer(k)) {
                    rateChannels.push_back(source->GetDataBus().GetChannel(4 * k));
                    rateChannels.push_back(source->GetDataBus().GetChannel(4 * k + 2));
                }
    }
    // The channels after the 16 standard ones are the gas columns. The lower bound of 0 covers a
    // bus with fewer than 16 channels.
    const int concentrationCount = std::max(ChannelCount - StandardColumnCount, 0);
    // The columns must exist before they are connected. With 19 device channels and one unknown
    // source emitting two gases this gives 13 + 3 + 4 = 20 columns.
    OutputFile->SetChannelCount(FirstConcentrationOutput + concentrationCount + static_cast<int>(rateChannels.size()));
    const auto connect = [this](int column, TDataChannel* source) {
        TDataChannel* target = OutputFile->ColumnChannel(column);
        if (target != nullptr && source != nullptr)
            target->ConnectFrom(source);
    };
    connect(0, DataBus->GetChannel(0));
    connect(1, DataBus->GetChannel(1));
    // The 11 sonic channels land in columns 2..12, just below FirstConcentrationOutput.
    for (std::size_t i = 0; i < SonicOutputChannels.size(); ++i)
        connect(static_cast<int>(i) + 2, Sonic->GetDataBus().GetChannel(SonicOutputChannels[i]));
    int n = ConnectOutputChannels(OutputFile, FirstConcentrationOutput);
    // Species beyond the file's columns find no column of the logger.
    n = std::min(n, FirstConcentrationOutput + concentrationCount);
    for (TDataChannel* source : rateChannels)
        connect(n++, source);
}

void TCerexDataFile::ApplySourceSpecies()
{
    for (TMapObject* object : TSourceColor::AllSources())
        if (auto* source = dynamic_cast<TSourceColor*>(object))
            for (int k = 0; k < TracerCount; ++k) {
                // The flags decide the whole set: a gas without its flag is removed, even one
                // added by hand. A gas already emitted is not added again, which would replace its
                // rate with 0.
                if (SpeciesFlags[static_cast<std::size_t>(k)] != 0) {
                    if (!source->EmitsSpecies(k))
                        source->AddSpecies(k, source->GetMassUnits(k), 0.0, source->GetTimeUnits(k),
                                           source->GetRateAreaUnits(k));
                } else if (source->EmitsSpecies(k)) {
                    source->RemoveSpecies(k);
                }
            }
    const std::vector<TPointSource*> points = TPointSource::AllSources();
    for (TPointSource* source : points)
        for (int k = 0; k < TracerCount; ++k) {
            if (SpeciesFlags[static_cast<std::size_t>(k)] != 0) {
                if (!source->EmitsTracer(k))
                    source->AddTracer(k, source->GetMassUnit(k), source->GetTimeUnit(k), 0.0);
            } else if (source->EmitsTracer(k)) {
                source->RemoveTracer(k);
            }
        }
}

void TCerexDataFile::RefreshFromMap()
{
    // The objects are copied out first, because the reactions below may change the map while it
    // would still be walked.
    std::vector<TMapObject*> objects;
    for (TMapObject* object : MapObjectList().Items())
        if (object->Kind == TKind::SourceColor || object->Kind == TKind::PointSource ||
            object->Kind == TKind::LSConcentrationSensor)
            objects.push_back(object);
    // Replaying Added makes ObjectChanged do the same work as for new objects. It has no effect
    // beyond the base class while the project's NotifyChanges is off.
    for (TMapObject* object : objects)
        ObjectChanged(object, ChangeCode::Added);
    ApplyModelSettings(nullptr);
}

void TCerexDataFile::ApplyModelSettings(TMapObject* model)
{
    auto* backward = dynamic_cast<TBackwardLSModel*>(model);
    // A null argument, or an object of another class, falls back to the map's own backward model.
    if (backward == nullptr)
        backward = dynamic_cast<TBackwardLSModel*>(FindMapObjectOfKind(TKind::BackwardLSModel));
    if (backward == nullptr)
        return;
    backward->SetUseCatalogs(CatalogMode != NoCatalogMode);
    backward->SetStandardCatalogs(CatalogMode == StandardCatalogMode);
    backward->SetUserTrackingDistance(UserTrackingDistance);
    backward->SetTrackingDistance(TrackingDistance);
}

void TCerexDataFile::EnableMainWindowTools(bool enable)
{
    EnablePlacingTools(enable);
    // The cables follow HideCables whatever the value of enable.
    ShowCables(Project, !HideCables);
}

void TCerexDataFile::EnablePlacingTools(bool enable)
{
    ShellView& view = CurrentShellView();
    for (const char* name : {"CerexDataSB", "InputFileSB", "RealTimeAutoServerSB", "SignalGeneratorSB",
                             "DrawCerexDataMI", "DrawIFMI", "DrawRealtimeCOMServerMI", "DrawSignalGeneratorMI"})
        view.SetMenuItemEnabled(name, enable);
}

// ---- The assigned sensors ---------------------------------------------------------------------------

void TCerexDataFile::RefreshAssignedSensors()
{
    // The list is rebuilt from the cables, not from the wizard's matches. It must be current
    // before UpdateConfigurationErrors, which compares its size with RequiredSensorCount. The
    // search keeps a sensor from being counted twice.
    AssignedSensors.clear();
    for (TMapObject* object : TLSConcentrationSensor::AllSensors())
        if (auto* sensor = dynamic_cast<TLSConcentrationSensor*>(object))
            if (DataBus->IsConnectedToObject(sensor) &&
                std::find(AssignedSensors.begin(), AssignedSensors.end(), sensor) == AssignedSensors.end())
                AssignedSensors.push_back(sensor);
}

void TCerexDataFile::ResetAssignedSensorUnits()
{
    for (TLSConcentrationSensor* sensor : AssignedSensors) {
        if (sensor->PlatformKind == 1)
            if (auto* linear = dynamic_cast<TLinearPlatform*>(sensor->GetPlatform()))
                linear->SetPathOption(0);
        // The unit is set for every gas, whether or not the sensor measures it.
        for (int k = 0; k < TracerCount; ++k)
            sensor->SetConcentrationUnits(k, PpbvUnit);
    }
}

// ---- Reactions and messages -------------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TCerexDataFile>()
{
    // The base class's interests are kept and extended. Kinds outside the full list, such as
    // sources and the backward model, are heard through the codes below, so a new reaction in
    // ObjectChanged may need its code added here.
    TChangeInterest heard = HeardChangesOf<TFileDataDevice>();
    // The path and wind sensors are checked again on every change.
    heard
        .HearAllFrom({TKind::Laser, TKind::LSConcentrationSensor, TKind::SonicAnemometer, TKind::StandardAnemometer,
                      TKind::CupAnemometer, TKind::WindVane, TKind::WindStatisticsSensor})
        .Hear({ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched, ChangeCode::GivenModeSwitched,
               TBackwardLSModel::ModelSettingChanged, TBackwardLSModel::StandardCatalogsChanged,
               TBackwardLSModel::CatalogUseChanged});
    return heard;
}

void TCerexDataFile::ObjectChanged(TMapObject* sender, uint8_t code)
{
    // The base class hears every notice, including those the next test drops for this device.
    TFileDataDevice::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this || Project == nullptr || !Project->NotifyChanges || Project->Destroying)
        return;
    switch (static_cast<TKind>(sender->Kind)) {
    case TKind::Laser: UpdateConfigurationErrors(); break;
    case TKind::LSConcentrationSensor:
        // A deleted sensor is forgotten by every instrument that held it, matched or offered.
        if (code == ChangeCode::Removed)
            for (TCerexSensorFileData* file : CerexFileSensors()) {
                if (file->AssignedSensor == sender)
                    file->AssignedSensor = nullptr;
                file->ReleaseMapSensor(sender);
            }
        // The list is refreshed before the check, which reads it.
        RefreshAssignedSensors();
        UpdateConfigurationErrors();
        break;
    case TKind::PressureSensor:
        if (sender == PressureSensor && code == ChangeCode::Removed) {
            // The link is cleared first, so that SetUsePressureSensor(false) finds no sensor and
            // does not request deletion of one that is already being removed.
            PressureSensor = nullptr;
            PressureSensorId = -1;
            SetUsePressureSensor(false);
        } else if (PressureSensor == nullptr && code == ChangeCode::Added) {
            SetUsePressureSensor(true);
        }
        break;
    case TKind::BackwardLSModel: {
        auto* model = dynamic_cast<TBackwardLSModel*>(sender);
        if (model == nullptr)
            break;
        // A model that joins the map takes the device's settings. For later changes the direction
        // is reversed and the device follows the model.
        if (code == ChangeCode::Added && AutoConfigure) {
            ApplyModelSettings(model);
        } else if (code == TBackwardLSModel::CatalogUseChanged || code == TBackwardLSModel::StandardCatalogsChanged) {
            // The model's own dialog changed it: follow without marking the device changed.
            CatalogMode = CatalogModeOf(*model);
        } else if (code == TBackwardLSModel::ModelSettingChanged) {
            SetUserTrackingDistance(model->GetUserTrackingDistance());
            SetTrackingDistance(model->GetTrackingDistance());
        }
        break;
    }
    case TKind::SourceColor:
    case TKind::PointSource:
        // The gases are applied first, so that the rate columns built below include those just
        // given to the new source.
        if (code == ChangeCode::Added && AutoSourceSpecies)
            ApplySourceSpecies();
        if (LogEmissionRates && DataBus->Count() > 0 &&
            (code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched ||
             code == ChangeCode::GivenModeSwitched))
            SetupOutputFile();
        break;
    case TKind::SonicAnemometer:
        // The sonic is given up when it is deleted, disabled or put into find mode. The check
        // after it also runs for other sonics, since a second measured one is an error.
        if (sender == Sonic && (code == ChangeCode::Removed || (code == ChangeCode::EnabledSwitched && !sender->Enabled) ||
                                (code == ChangeCode::GivenModeSwitched && sender->GivenMode == 1)))
            SetSonicAnemometer(nullptr);
        UpdateConfigurationErrors();
        break;
    default:
        // Any other wind sensor, by what its record says it measures, may conflict with the sonic.
        if (MeasuresWind(sender->Kind))
            UpdateConfigurationErrors();
        break;
    }
}

void TCerexDataFile::UpdateConfigurationErrors()
{
    // One code stands for all these causes, and AppendErrorMessages repeats the tests to name
    // them, so a cause added here needs its message there. With three sensors required and two
    // assigned, the size test alone sets it.
    const bool incomplete = MeasuredOfKind(TKind::SonicAnemometer).size() > 1 || Sonic == nullptr ||
                            (Sonic != nullptr && Sonic->GivenMode == 1) || AnyConflictingWindSensor() ||
                            static_cast<int32_t>(AssignedSensors.size()) < RequiredSensorCount ||
                            CountConflictingSensors() > 0 || CountUnusedMapSensors() > 0;
    SetErrorCode(ConfigurationIncompleteError, incomplete);
    const bool findMode = std::any_of(AssignedSensors.begin(), AssignedSensors.end(),
                                      [](const TLSConcentrationSensor* sensor) { return sensor->GivenMode == 1; });
    SetErrorCode(SensorInFindModeError, findMode);
    UpdateErrorList();
}

void TCerexDataFile::AppendErrorMessages(TStringList& list) const
{
    TFileDataDevice::AppendErrorMessages(list);
    const auto add = [&](const std::string& text) { list.AddObject(Name + text, this); };
    // The code is the gate: the causes are worked out again from the map, but only after
    // UpdateConfigurationErrors has recorded the error.
    if (ErrorCodes.Has(ConfigurationIncompleteError)) {
        if (MeasuredOfKind(TKind::SonicAnemometer).size() > 1)
            add(": excessive sonic anemometers are present on the map.");
        if (Sonic == nullptr)
            add(": no sonic anemometer has been assigned.");
        else if (Sonic->GivenMode == 1)
            add(": assigned sonic anemometer is in find mode.");
        if (AnyConflictingWindSensor())
            add(": conflicting wind sensors are present on the map.");
        // The size is cast to int so that a surplus gives a negative number and no message. Five
        // required and three assigned leave 2, written with NumberWords[2]; above 10 the number
        // appears in digits.
        const int missing = RequiredSensorCount - static_cast<int>(AssignedSensors.size());
        if (missing > 0) {
            if (AssignedSensors.empty())
                add(": no concentrations sensors have been assigned.");
            else if (missing == 1)
                add(": one required concentration sensor has not been assigned.");
            else
                add(": " + (missing <= 10 ? NumberWords[static_cast<std::size_t>(missing)] : std::to_string(missing)) +
                    " required concentration sensors have not been assigned.");
        }
        if (CountConflictingSensors() > 0)
            add(": conflicting concentration sensors are present on the map.");
        if (CountUnusedMapSensors() > 0)
            add(": unused concentration sensors are present on the map.");
    }
    if (ErrorCodes.Has(SensorInFindModeError))
        add(": one or more assigned concentration sensors is in find mode.");
}
