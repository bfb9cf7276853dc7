#include "atmosphere/TMOSurfaceLayerModel.h"

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TAtmosphereParts.h"
#include "atmosphere/TProfileResults.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TGroundSurface.h"


#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int ZoNotUsableError = 36;
constexpr double TwoPi = 2.0 * Pi;

// The not-valid answers: a neutral profile with u* = 0.5 m/s over Zo = 0.01 m.
constexpr double NotValidUStar = 0.5;
constexpr double NotValidSigmaU = 1.25;
constexpr double NotValidSigmaV = 1.0;
constexpr double NotValidSigmaW = 0.625;
constexpr double NotValidTurbulentKineticEnergy = 1.515625;

std::string SpeedUnitName(uint8_t index)
{
    return index < SpeedUnitTable.size() ? std::string(SpeedUnitTable[index].Name) : std::string("m/s");
}

std::string AngleUnitName(uint8_t index)
{
    return std::string(index < AngleUnitNames.size() ? AngleUnitNames[index] : AngleUnitNames[0]);
}

std::string TemperatureUnitName(uint8_t index)
{
    return std::string(index < TemperatureUnitNames.size() ? TemperatureUnitNames[index] : TemperatureUnitNames[0]);
}

std::string StabilityChannelLabel(uint8_t mode)
{
    return "Stability " + std::string(mode < StabilityModeNames.size() ? StabilityModeNames[mode] : "");
}

bool StabilityChannelNumeric(uint8_t mode)
{
    return mode == 3 || mode == 4;
}

bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

TMapObject* FirstOf(const std::vector<TMapObject*>& list)
{
    return list.empty() ? nullptr : list.front();
}

} // namespace

const QImage& TMOSurfaceLayerModel::Icon()
{
    return MapIcon("MOWINDMODEL");
}

// ---- Construction -----------------------------------------------------------------------------------

namespace {

TPoint NewModelPosition(TProject* project)
{
    if (project != nullptr && project->Atmosphere != nullptr)
        return project->Atmosphere->GetModelIconPosition(KindCode(TKind::MOSurfaceLayerModel));
    return TPoint{TAtmosphere::HomePosition.x + TAtmosphere::ModelIconSpacing, TAtmosphere::HomePosition.y};
}

} // namespace

void TMOSurfaceLayerModel::SetIdentity()
{
    Kind = KindCode(TKind::MOSurfaceLayerModel);
    BaseName = Name = "Surface Layer Model";
    Width = Icon().width();
    Height = Icon().height();
}

TMOSurfaceLayerModel::TMOSurfaceLayerModel(TProject* project) : TWindModel(project, NewModelPosition(project))
{
    SetIdentity();
    const TSurfaceLayerModelDefaults& defaults = Session().Program.Defaults.SurfaceLayerModel;
    AutoParameterSources = defaults.AutoParameterSources != 0;
    AutoDirectionSources = defaults.AutoDirectionSources != 0;
    AutoStatisticsSources = defaults.AutoStatisticsSources != 0;
    AverageDirection = defaults.AverageDirection;
    ShowDataSources = defaults.ShowDataSourceInfo;
    MOLength = DefaultMOLength;
    Direction = DefaultWindDirection;

    Zo = SurfaceZo();
    InverseZo = 1.0 / Zo;
    UStar = VonKarmanConstant * DefaultWindSpeed / std::log(10.0 * InverseZo);
    UStar2 = UStar * UStar;
    SigmaURatio = DefaultSigmaURatio;
    SigmaVRatio = DefaultSigmaVRatio;
    SigmaWRatio = DefaultSigmaWRatio;
    SigmaWRatioNeutral = SigmaWRatio;
    SigmaU = DefaultSigmaURatio * UStar;
    SigmaV = DefaultSigmaVRatio * UStar;
    SigmaW = DefaultSigmaWRatio * UStar;
    SigmaU2 = SigmaU * SigmaU;
    SigmaV2 = SigmaV * SigmaV;
    SigmaW2 = SigmaW * SigmaW;
    CovarianceUW = 0.0;
    CovarianceVW = -UStar2;
    InverseL = 0.0;
    InverseL66 = 6.6 * InverseL;
    InverseL16 = 16.0 * InverseL;
    InverseLStable = -4.8 * InverseL;
    if (const TGroundSurface* surface = GetMapSurface())
        AirTemperature = surface->Temperature;
    // A roughness the map surface should never hold (10 m or more) would leave no usable u*.
    UStarValid = UStarInRange(UStar);
    SetErrorCode(UStarRangeError, !UStarValid);

    if (TMapObject* anemometer = FirstMeasuredAnemometer())
        UStarSensors.push_back(anemometer);
    SetNoticeCode(StabilityDefaultNotice, true);
    CheckSpecifiedStability();
    // Nothing has been calculated yet: the first step calculates, as it does for a model just read,
    // so that T* and the derived values never stay at their placeholders.
    SetValid(false);
    SetWarningCode(UStarSpecifiedWarning, UStarSource == TUStarSource::Given);
    SetWarningCode(DirectionSpecifiedWarning, DirectionSource == TDirectionSource::Given);
    AddToProject(true);
}

TMOSurfaceLayerModel::TMOSurfaceLayerModel(TProject* project, TProjectStream& stream) : TWindModel(project, stream)
{
    stream.SetClassID(ClassIDs::TMOSurfaceLayerModel);
    stream.ReadDouble(0, InverseZo);
    stream.ReadDouble(1, InverseL66);
    stream.ReadDouble(2, InverseL16);
    stream.ReadDouble(3, InverseLStable);
    stream.ReadDouble(4, SigmaU);
    stream.ReadDouble(5, SigmaU2);
    stream.ReadDouble(6, SigmaV);
    stream.ReadDouble(7, SigmaV2);
    stream.ReadDouble(8, SigmaW);
    stream.ReadDouble(9, SigmaW2);
    stream.ReadDouble(10, CovarianceUW);
    stream.ReadDouble(11, CovarianceVW);
    stream.ReadDouble(12, UStar);
    stream.ReadDouble(13, UStar2);
    stream.ReadDouble(14, ReservedValue14);
    stream.ReadDouble(15, WStar2);
    stream.ReadByteDefault(16, StabilityMode, 3);
    stream.ReadByteDefault(17, ConditionsClass, 3);
    stream.ReadByteDefault(18, GeneralClass, 3);
    stream.ReadByteDefault(19, PGClass, 3);
    stream.ReadDoubleDefault(20, MOLength, NeutralMOLength);
    stream.ReadDoubleDefault(21, ReservedValue21, 0.0);
    stream.ReadDoubleDefault(22, MixingHeight, 1000.0);
    stream.ReadBoolDefault(23, RiClamped, false);
    stream.ReadDoubleDefault(24, RichardsonNumber, 0.0);
    stream.ReadDoubleDefault(25, RichardsonHeight, 2.0 / std::log(3.0));
    stream.ReadBoolDefault(26, StabilitySpecified, true);
    stream.ReadByteDefault(27, StabilityChannelComputed, 0);
    stream.ReadByteDefault(28, UStarChannelComputed, 1);
    stream.ReadDoubleDefault(30, ReservedValue30, 0.0);
    stream.ReadDoubleDefault(31, TStar, 0.0);
    stream.ReadDoubleDefault(32, AirTemperature, 20.0);
    stream.ReadDoubleDefault(33, Direction, 0.0);
    stream.ReadDoubleDefault(34, SurfacePressure, StandardPressure);
    stream.ReadByte(35, ZoSource);
    stream.ReadByte(36, StabilitySource);
    stream.ReadByte(37, UStarSource);
    stream.ReadByte(38, SigmaUSource);
    stream.ReadByte(39, SigmaVSource);
    stream.ReadByte(40, SigmaWSource);
    stream.ReadByte(41, DirectionSource);
    stream.ReadByte(42, UStarUnits);
    stream.ReadBool(43, PrecalculateAverageZo);
    stream.ReadBool(44, AutoParameterSources);
    stream.ReadBool(45, AutoDirectionSources);
    stream.ReadBool(46, AutoStatisticsSources);
    uint8_t active = 0;
    if (stream.ReadByte(47, active))
        ActiveParameterSource = static_cast<int8_t>(active);
    stream.ReadBool(48, AverageDirection);
    stream.ReadBool(49, ShowDataSources);
    stream.ReadByte(50, DirectionChannelComputed);
    stream.ReadByte(51, TemperatureUnits);
    stream.ReadDouble(52, Residual);
    stream.ReadByte(53, SigmaUChannelComputed);
    stream.ReadByte(54, SigmaVChannelComputed);
    stream.ReadByte(55, SigmaWChannelComputed);
    stream.ReadByte(56, DirectionUnits);
    stream.ReadDouble(57, Zo);
    stream.ReadBool(58, UStarValid);
    stream.ReadBool(59, ZoValid);
    stream.ReadBool(60, MOLengthValid);
    stream.ReadBool(61, DirectionValid);
    stream.ReadBool(62, StatisticsValid);
    stream.ReadBool(63, CalculationFailed);
    for (int list = 0; list < 8; ++list)
        ReadSourceList(stream, 72 + 2 * list, PendingSourceIds[static_cast<std::size_t>(list)]);
    SetIdentity();
    AddLoadedToProject();
}

TMOSurfaceLayerModel::TMOSurfaceLayerModel(TProject* project, TLegacyStream& legacy) : TWindModel(project, legacy)
{
    // What an old file does not hold: the settings of a new model, and the sources of the old layout
    // (u* from the wind-speed sensor, the direction from sensors). The conversion settles the rest.
    const TSurfaceLayerModelDefaults& defaults = Session().Program.Defaults.SurfaceLayerModel;
    AutoParameterSources = defaults.AutoParameterSources != 0;
    AutoDirectionSources = defaults.AutoDirectionSources != 0;
    AutoStatisticsSources = defaults.AutoStatisticsSources != 0;
    AverageDirection = defaults.AverageDirection;
    ShowDataSources = defaults.ShowDataSourceInfo;
    CalculationFailed = PrecalculateAverageZo = false;
    UStarSource  = SourceCode(TUStarSource::SpeedSensor);
    ZoSource = StabilitySource  = SourceCode(TStabilitySource::Given);
    DirectionSource  = SourceCode(TDirectionSource::Sensors);
    SigmaUSource = SigmaVSource = SigmaWSource  = SourceCode(TSigmaSource::Ratios);
    ActiveParameterSource  = SourceCode(TParameterSource::Given);
    UStarChannelComputed = 1;
    StabilityChannelComputed = DirectionChannelComputed = 0;
    SigmaUChannelComputed = SigmaVChannelComputed = SigmaWChannelComputed = 1;
    UStarUnits = 2;
    TemperatureUnits = DirectionUnits = 0;
    ReservedValue30 = TStar = Residual = 0.0;
    Direction = DefaultWindDirection;
    if (const TGroundSurface* surface = GetMapSurface())
        AirTemperature = surface->Temperature;
    MOLength = DefaultMOLength;
    double* const fields[] = {&InverseZo, &InverseL66, &InverseL16, &InverseLStable, &SigmaU,   &SigmaU2,
                              &SigmaV,    &SigmaV2,    &SigmaW,     &SigmaW2,        &CovarianceUW, &CovarianceVW,
                              &UStar,     &UStar2,     &ReservedValue14, &WStar2};
    legacy.Skip(4);
    for (double* field : fields)
        legacy.ReadDouble(*field);
    legacy.Skip(4);
    Zo = InverseZo != 0.0 && std::isfinite(InverseZo) ? 1.0 / InverseZo : 0.01;
    UStarValid = ZoValid = MOLengthValid = DirectionValid = StatisticsValid = true;
    SetIdentity();
    SetUpDone = false;
    AddLoadedToProject();
}

TMOSurfaceLayerModel::~TMOSurfaceLayerModel()
{
    for (auto* list : {&UStarSensors, &DirectionSensors, &SigmaUSensors, &SigmaVSensors, &SigmaWSensors,
                       &SonicAnemometers, &SpeedProfiles, &RiProfiles})
        list->clear();
}

// ---- Persistence ------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::WriteSourceList(TProjectStream& stream, int field,
                                           const std::vector<TMapObject*>& list) const
{
    std::vector<int32_t> ids;
    ids.reserve(list.size());
    for (const TMapObject* object : list)
        ids.push_back(object != nullptr ? object->ObjectId : 0);
    stream.WriteInt32(field, static_cast<int32_t>(ids.size()));
    if (!ids.empty())
        stream.WriteData(field + 1, ids.data(), ids.size() * sizeof(int32_t));
}

void TMOSurfaceLayerModel::ReadSourceList(TProjectStream& stream, int field, std::vector<int32_t>& ids)
{
    ids.clear();
    int32_t count = 0;
    stream.ReadInt32Default(field, count, 0);
    if (count == 0 || !stream.Ok)
        return;
    // The count comes from the file: it must be positive and its ids must all be present in the id
    // field, or the record is damaged and the load fails.
    const uint16_t key = stream.KeyOf(field + 1);
    std::size_t available = 0;
    for (const TDataField& data : stream.Fields())
        if (data.Key == key && !data.Consumed) {
            available = data.Length;
            break;
        }
    if (count < 0 || static_cast<std::size_t>(count) > available / sizeof(int32_t)) {
        stream.Ok = false;
        return;
    }
    ids.resize(static_cast<std::size_t>(count));
    stream.ReadField(field + 1, ids.data(), ids.size() * sizeof(int32_t));
}

void TMOSurfaceLayerModel::Write(TProjectStream& stream) const
{
    TWindModel::Write(stream);
    stream.SetClassID(ClassIDs::TMOSurfaceLayerModel);
    stream.WriteDouble(0, InverseZo);
    stream.WriteDouble(1, InverseL66);
    stream.WriteDouble(2, InverseL16);
    stream.WriteDouble(3, InverseLStable);
    stream.WriteDouble(4, SigmaU);
    stream.WriteDouble(5, SigmaU2);
    stream.WriteDouble(6, SigmaV);
    stream.WriteDouble(7, SigmaV2);
    stream.WriteDouble(8, SigmaW);
    stream.WriteDouble(9, SigmaW2);
    stream.WriteDouble(10, CovarianceUW);
    stream.WriteDouble(11, CovarianceVW);
    stream.WriteDouble(12, UStar);
    stream.WriteDouble(13, UStar2);
    stream.WriteDouble(14, ReservedValue14);
    stream.WriteDouble(15, WStar2);
    stream.WriteByte(16, StabilityMode);
    stream.WriteByte(17, ConditionsClass);
    stream.WriteByte(18, GeneralClass);
    stream.WriteByte(19, PGClass);
    stream.WriteDouble(20, MOLength);
    stream.WriteDouble(21, ReservedValue21);
    stream.WriteDouble(22, MixingHeight);
    stream.WriteBool(23, RiClamped);
    stream.WriteDouble(24, RichardsonNumber);
    stream.WriteDouble(25, RichardsonHeight);
    stream.WriteBool(26, StabilitySpecified);
    stream.WriteByte(27, StabilityChannelComputed);
    stream.WriteByte(28, UStarChannelComputed);
    stream.WriteDouble(30, ReservedValue30);
    stream.WriteDouble(31, TStar);
    stream.WriteDouble(32, AirTemperature);
    stream.WriteDouble(33, Direction);
    stream.WriteDouble(34, SurfacePressure);
    stream.WriteByte(35, ZoSource);
    stream.WriteByte(36, StabilitySource);
    stream.WriteByte(37, UStarSource);
    stream.WriteByte(38, SigmaUSource);
    stream.WriteByte(39, SigmaVSource);
    stream.WriteByte(40, SigmaWSource);
    stream.WriteByte(41, DirectionSource);
    stream.WriteByte(42, UStarUnits);
    stream.WriteBool(43, PrecalculateAverageZo);
    stream.WriteBool(44, AutoParameterSources);
    stream.WriteBool(45, AutoDirectionSources);
    stream.WriteBool(46, AutoStatisticsSources);
    stream.WriteByte(47, static_cast<uint8_t>(ActiveParameterSource));
    stream.WriteBool(48, AverageDirection);
    stream.WriteBool(49, ShowDataSources);
    stream.WriteByte(50, DirectionChannelComputed);
    stream.WriteByte(51, TemperatureUnits);
    stream.WriteDouble(52, Residual);
    stream.WriteByte(53, SigmaUChannelComputed);
    stream.WriteByte(54, SigmaVChannelComputed);
    stream.WriteByte(55, SigmaWChannelComputed);
    stream.WriteByte(56, DirectionUnits);
    stream.WriteDouble(57, Zo);
    stream.WriteBool(58, UStarValid);
    stream.WriteBool(59, ZoValid);
    stream.WriteBool(60, MOLengthValid);
    stream.WriteBool(61, DirectionValid);
    stream.WriteBool(62, StatisticsValid);
    stream.WriteBool(63, CalculationFailed);
    WriteSourceList(stream, 72, UStarSensors);
    WriteSourceList(stream, 74, DirectionSensors);
    WriteSourceList(stream, 76, SigmaUSensors);
    WriteSourceList(stream, 78, SigmaVSensors);
    WriteSourceList(stream, 80, SigmaWSensors);
    WriteSourceList(stream, 82, SonicAnemometers);
    WriteSourceList(stream, 84, RiProfiles);
    WriteSourceList(stream, 86, SpeedProfiles);
}

void TMOSurfaceLayerModel::ResolveLinks()
{
    TWindModel::ResolveLinks();
    if (Project != nullptr && !Project->LoadOK)
        return;
    if (SetUpDone)
        LinkChannels();
    // The lists in the order of their fields: u*, direction, sigma u, v, w, sonic, Richardson, speed.
    std::vector<TMapObject*>* lists[] = {&UStarSensors,  &DirectionSensors, &SigmaUSensors, &SigmaVSensors,
                                         &SigmaWSensors, &SonicAnemometers, &RiProfiles,    &SpeedProfiles};
    for (std::size_t i = 0; i < 8; ++i) {
        lists[i]->clear();
        for (int32_t id : PendingSourceIds[i]) {
            TMapObject* object = FindMapObjectById(id);
            if (object == nullptr) {
                if (Project != nullptr)
                    Project->LoadOK = false;
                continue;
            }
            lists[i]->push_back(object);
        }
        PendingSourceIds[i].clear();
    }
}

// ---- Channels ---------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::DefineChannels()
{
    TGroundSurface* surface = GetMapSurface();
    uint8_t* zoFlag = surface != nullptr ? &surface->RoughnessUnknown : nullptr;
    Channels[UStarChannelIndex] = DataBus->AddChannel(ChannelMode::GivenOrCalculated,
                                                      "U* (" + SpeedUnitName(UStarUnits) + ")", true,
                                                      &UStarChannelComputed);
    Channels[StabilityChannelIndex] = DataBus->AddChannel(
        ChannelMode::GivenOrCalculated, StabilityChannelLabel(StabilityMode), StabilityChannelNumeric(StabilityMode),
        &StabilityChannelComputed);
    Channels[ZoChannelIndex] = DataBus->AddChannel(ChannelMode::Output, "Zo (m)", true, zoFlag);
    Channels[DirectionChannelIndex] = DataBus->AddChannel(ChannelMode::GivenOrCalculated,
                                                          "Direction angle (" + AngleUnitName(DirectionUnits) + ")",
                                                          true, &DirectionChannelComputed);
    Channels[SigmaUChannelIndex] = DataBus->AddChannel(ChannelMode::Output, "Sigma_U/U*", true, &SigmaUChannelComputed);
    Channels[SigmaVChannelIndex] = DataBus->AddChannel(ChannelMode::Output, "Sigma_V/U*", true, &SigmaVChannelComputed);
    Channels[SigmaWChannelIndex] = DataBus->AddChannel(ChannelMode::Output, "Sigma_W/U*", true, &SigmaWChannelComputed);
    Channels[TStarChannelIndex] =
        DataBus->AddChannel(ChannelMode::Output, "T* (" + TemperatureUnitName(TemperatureUnits) + ")", true);
    Channels[ResidualChannelIndex] = DataBus->AddChannel(ChannelMode::Output, "Residual value", true);
    Channels[MOLengthChannelIndex] = DataBus->AddChannel(ChannelMode::Output, "MO Length (m)", true);
}

void TMOSurfaceLayerModel::LinkChannels()
{
    for (int i = 0; i < ChannelCount; ++i)
        Channels[static_cast<std::size_t>(i)] = DataBus->GetChannel(i);
    if (Channels[MOLengthChannelIndex] == nullptr)
        Channels[MOLengthChannelIndex] =
            DataBus->AddChannel(ChannelMode::Output, "MO Length (m)", true, &StabilityChannelComputed);
    TGroundSurface* surface = GetMapSurface();
    const std::pair<int, uint8_t*> bindings[] = {
        {UStarChannelIndex, &UStarChannelComputed},
        {StabilityChannelIndex, &StabilityChannelComputed},
        {ZoChannelIndex, surface != nullptr ? &surface->RoughnessUnknown : nullptr},
        {DirectionChannelIndex, &DirectionChannelComputed},
        {SigmaUChannelIndex, &SigmaUChannelComputed},
        {SigmaVChannelIndex, &SigmaVChannelComputed},
        {SigmaWChannelIndex, &SigmaWChannelComputed}};
    for (const auto& [index, flag] : bindings)
        if (TDataChannel* channel = Channels[static_cast<std::size_t>(index)])
            channel->SetGivenFlag(flag);
}

TDataChannel* TMOSurfaceLayerModel::GetModelChannel(int index) const
{
    return index >= 0 && index < ChannelCount ? Channels[static_cast<std::size_t>(index)] : nullptr;
}

// ---- Reactions ----------------------------------------------------------------------------------------


// ---- Drawing and dialog -----------------------------------------------------------------------------

void TMOSurfaceLayerModel::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.Draw(Position.x, Position.y, Icon());
}

void TMOSurfaceLayerModel::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.Draw(rect.left - 4, rect.top - 9, Icon());
}

void TMOSurfaceLayerModel::ShowPropertiesDialog(bool flag)
{
    if (Project == nullptr || (Project->MapTool != TMapTool::Pointer && !flag))
        return;
    TBusy busy(*this);
    CurrentDialogService().Execute("TMOSurfaceLayerModelForm", *this, flag);
}

// ---- Helpers ----------------------------------------------------------------------------------------

TGroundSurface* TMOSurfaceLayerModel::GetMapSurface() const
{
    if (Project != nullptr && Project->MapSurface != nullptr)
        return Project->MapSurface;
    return dynamic_cast<TGroundSurface*>(FindMapObjectOfKind(TKind::MapSurface));
}

double TMOSurfaceLayerModel::SurfaceZo() const
{
    const TGroundSurface* surface = GetMapSurface();
    return surface != nullptr ? surface->Zo : 0.01;
}

void TMOSurfaceLayerModel::ReportCalculationError()
{
    if (Project != nullptr)
        Project->ReportError(this, CalculationRunError, "", CalculationRunSeverity);
}

// ---- The wind-profile interface ---------------------------------------------------------------------

double TMOSurfaceLayerModel::GetWindDirection() const
{
    return std::fmod(Direction, TwoPi);
}

double TMOSurfaceLayerModel::GetWindDirectionAt(const double&) const
{
    return std::fmod(Direction, TwoPi);
}

double TMOSurfaceLayerModel::GetWindSpeed(const double& height) const
{
    const double zm = SurfaceZo();
    if (!IsValid())
        return NotValidWindSpeed(height, zm);
    return WindSpeedAtHeight(height, UStar, InverseL, zm);
}

double TMOSurfaceLayerModel::GetProfileSpeed(const double& height) const
{
    if (!IsValid())
        return NotValidProfileSpeed(height);
    return ProfileSpeed(height, UStar, InverseL, InverseZo, PsiMZo);
}

double TMOSurfaceLayerModel::NotValidProfileSpeed(double z)
{
    return std::log(100.0 * z) * NotValidUStar / VonKarmanConstant;
}

double TMOSurfaceLayerModel::GetWindComponentU(const double& height) const
{
    return GetWindSpeed(height) * std::sin(Direction);
}

double TMOSurfaceLayerModel::GetWindComponentV(const double& height) const
{
    return -GetWindSpeed(height) * std::cos(Direction);
}

double TMOSurfaceLayerModel::GetWindComponentW(const double&) const
{
    return 0.0;
}

double TMOSurfaceLayerModel::GetCovarianceUW(const double&) const
{
    return CovarianceUW;
}

double TMOSurfaceLayerModel::GetCovarianceVW(const double&) const
{
    return CovarianceVW;
}

double TMOSurfaceLayerModel::GetSigmaU(const double&) const
{
    return IsValid() ? SigmaU : NotValidSigmaU;
}

double TMOSurfaceLayerModel::GetSigmaV(const double&) const
{
    return IsValid() ? SigmaV : NotValidSigmaV;
}

double TMOSurfaceLayerModel::GetSigmaW(const double& height) const
{
    if (!IsValid())
        return NotValidSigmaW;
    return SigmaWAtHeight(height, UStar, SigmaWRatioNeutral, MOLength, InverseL);
}

double TMOSurfaceLayerModel::GetTurbulentKineticEnergy(const double& height) const
{
    if (!IsValid())
        return NotValidTurbulentKineticEnergy;
    const double sigmaW = GetSigmaW(height);
    return 0.5 * (SigmaU * SigmaU + SigmaV * SigmaV + sigmaW * sigmaW);
}

double TMOSurfaceLayerModel::GetQuantity(const int& code, const double& height) const
{
    return IsValid() ? TWindModel::GetQuantity(code, height) : 0.0;
}

// ---- Stability functions, temperature profile -------------------------------------------------------

double TMOSurfaceLayerModel::PsiMomentum(const double& z) const
{
    return ::PsiMomentum(z, InverseL);
}

double TMOSurfaceLayerModel::PsiHeat(const double& z) const
{
    return ::PsiHeat(z, InverseL);
}

double TMOSurfaceLayerModel::GetTemperatureAt(const double& z) const
{
    const TGroundSurface* surface = GetMapSurface();
    if (!IsValid() || surface == nullptr) {
        const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
        if (atmosphere != nullptr && atmosphere->TemperatureField != nullptr)
            return atmosphere->TemperatureField->ScreenTemperature;
        return surface != nullptr ? surface->Temperature : AirTemperature;
    }
    return ::GetTemperatureAt(z, surface->Temperature, surface->Zo, TStar, InverseZo, InverseL);
}

double TMOSurfaceLayerModel::SurfaceTemperatureFrom(double temperature, double z) const
{
    const auto* surface = dynamic_cast<const TGroundSurface*>(FindMapObjectOfKind(TKind::MapSurface));
    const double zs = surface != nullptr ? surface->Zo : 0.01;
    return ::SurfaceTemperatureFrom(temperature, z, zs, TStar, InverseL);
}

double TMOSurfaceLayerModel::GetSigmaWAtScreenHeight() const
{
    return ::GetSigmaWAtScreenHeight(UStar, SigmaWRatioNeutral, MOLength);
}

double TMOSurfaceLayerModel::SigmaURatioForL(double moLength) const
{
    return ::SigmaURatioForL(moLength, MixingHeight);
}

double TMOSurfaceLayerModel::SigmaVRatioForL(double moLength) const
{
    return ::SigmaVRatioForL(moLength, MixingHeight);
}

// ---- Clock events and the calculation ---------------------------------------------------------------

void TMOSurfaceLayerModel::OnClockEvent(float time, uint8_t pass)
{
    if (pass == 0) {
        if (ErrorCodes.Has(StatisticsError))
            SetErrorCode(StatisticsError, false);
    } else if (pass == 5) {
        CalculateIfReady(time);
    }
}

bool TMOSurfaceLayerModel::IsReady() const
{
    auto usable = [](const TMapObject* object) { return object != nullptr && !object->HasErrors(); };
    if (HasErrors())
        return false;
    if (const TGroundSurface* surface = GetMapSurface(); surface != nullptr && surface->AsMapObject().HasErrors())
        return false;
    switch (static_cast<TUStarSource>(UStarSource)) {
    case TUStarSource::SpeedSensor:
        if (!usable(GetUStarSensor()))
            return false;
        break;
    case TUStarSource::RichardsonProfile:
        if (!usable(GetRiProfile()))
            return false;
        break;
    case TUStarSource::SpeedProfile:
        if (!usable(GetSpeedProfile()))
            return false;
        break;
    case TUStarSource::Sonic:
        if (!usable(GetSonicAnemometer()))
            return false;
        break;
    default:
        break;
    }
    if ((ZoSource == TZoSource::SpeedProfile && !usable(GetSpeedProfile())) || (ZoSource == TZoSource::Sonic && !usable(GetSonicAnemometer())))
        return false;
    if ((StabilitySource == TStabilitySource::RichardsonProfile && !usable(GetRiProfile())) || (StabilitySource == TStabilitySource::SpeedProfile && !usable(GetSpeedProfile())) ||
        (StabilitySource == TStabilitySource::Sonic && !usable(GetSonicAnemometer())))
        return false;
    if ((SigmaUSource != TSigmaSource::Ratios && !usable(GetSigmaUSensor())) || (SigmaVSource != TSigmaSource::Ratios && !usable(GetSigmaVSensor())) ||
        (SigmaWSource != TSigmaSource::Ratios && !usable(GetSigmaWSensor())))
        return false;
    if (DirectionSource == TDirectionSource::Sensors)
        for (const TMapObject* sensor : DirectionSensors)
            if (sensor != nullptr && sensor->HasErrors())
                return false;
    return true;
}

void TMOSurfaceLayerModel::Calculate(float)
{
    try {
        CalculationFailed = false;
        UStarValid = ZoValid = MOLengthValid = DirectionValid = StatisticsValid = true;
        CalculateParameters();
        CalculateDirection();
        CalculateStatistics();
        const bool valid =
            !CalculationFailed && UStarValid && ZoValid && MOLengthValid && DirectionValid && StatisticsValid;
        // The validity notice goes out after every calculation, whether or not the validity changed.
        Valid = !valid;
        SetValid(valid);
        ShellView& view = CurrentShellView();
        if (view.InfoPanelVisible() && view.InfoPanelObject() == this)
            view.UpdateInfo();
    } catch (const std::exception&) {
        SetValid(false);
        ReportCalculationError();
    }
}

void TMOSurfaceLayerModel::CalculateParameters()
{
    enum class Path { None, Direct, Speed, Richardson, Profile, Sonic };
    Path path = Path::None;
    if (!AutoParameterSources) {
        const int triple = SourceTriple(static_cast<TUStarSource>(UStarSource), static_cast<TZoSource>(ZoSource),
                                        static_cast<TStabilitySource>(StabilitySource));
        switch (triple) {
        case SourceTriple(TUStarSource::Given, TZoSource::Given, TStabilitySource::Given):
            path = Path::Direct;
            break;
        case SourceTriple(TUStarSource::SpeedSensor, TZoSource::Given, TStabilitySource::Given):
            path = Path::Speed;
            break;
        case SourceTriple(TUStarSource::RichardsonProfile, TZoSource::Given, TStabilitySource::RichardsonProfile):
            path = Path::Richardson;
            break;
        case SourceTriple(TUStarSource::SpeedProfile, TZoSource::SpeedProfile, TStabilitySource::SpeedProfile):
        case SourceTriple(TUStarSource::SpeedProfile, TZoSource::Given, TStabilitySource::SpeedProfile):
            path = Path::Profile;
            break;
        case SourceTriple(TUStarSource::Sonic, TZoSource::Sonic, TStabilitySource::Sonic):
            path = Path::Sonic;
            break;
        default:
            UStarValid = ZoValid = MOLengthValid = false;
            return;
        }
    } else {
        switch (static_cast<TParameterSource>(ActiveParameterSource)) {
        case TParameterSource::Given:
            path = Path::Direct;
            break;
        case TParameterSource::SpeedSensor:
            path = Path::Speed;
            break;
        case TParameterSource::RichardsonProfile:
            path = Path::Richardson;
            break;
        case TParameterSource::SpeedProfile:
        case TParameterSource::SpeedProfileGivenZo:
            path = Path::Profile;
            break;
        case TParameterSource::Sonic:
            path = Path::Sonic;
            break;
        default:
            return;
        }
    }
    switch (path) {
    case Path::Direct:
        CalculateDirectlySpecified();
        break;
    case Path::Speed:
        CalculateFromSpeedSensor();
        break;
    case Path::Richardson:
        CalculateFromRichardsonProfile();
        break;
    case Path::Profile:
        CalculateFromSpeedProfile();
        break;
    case Path::Sonic:
        CalculateFromSonic();
        break;
    case Path::None:
        break;
    }
}

bool TMOSurfaceLayerModel::PrepareSpecifiedPath()
{
    // L = 0 stops the path before anything divides by it.
    const TInverseMOLength inverse = InverseMOLengthMultiples(MOLength);
    if (inverse.Status != SurfaceLayerStatus::Valid) {
        CalculationFailed = true;
        UStarValid = MOLengthValid = StatisticsValid = false;
        if (inverse.Status == SurfaceLayerStatus::Failed)
            ReportCalculationError();
        return false;
    }
    InverseL = inverse.InverseL;
    InverseL66 = inverse.InverseL66;
    InverseL16 = inverse.InverseL16;
    InverseLStable = inverse.InverseLStable;
    Zo = SurfaceZo();
    InverseZo = 1.0 / Zo;
    PsiMZo = PsiMomentum(Zo);
    PsiHZo = PsiHeat(Zo);
    if (!(Zo > 0.0) || !AllFinite({InverseZo, PsiMZo, PsiHZo})) {
        CalculationFailed = true;
        ZoValid = false;
        ReportCalculationError();
        return false;
    }
    SynchronizeStability();
    return true;
}

void TMOSurfaceLayerModel::StoreSpecifiedTStar()
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    double tStar = 0.0;
    if (atmosphere != nullptr && atmosphere->TemperatureField != nullptr)
        tStar = atmosphere->TemperatureField->ComputeTStar(UStar, SurfaceZo(), MOLength);
    else
        tStar = TStarFromTemperature(AirTemperature, UStar, MOLength).Value;
    if (!std::isfinite(tStar)) {
        CalculationFailed = true;
        ReportCalculationError();
        return;
    }
    SetTStar(tStar);
}

void TMOSurfaceLayerModel::CalculateDirectlySpecified()
{
    if (!PrepareSpecifiedPath())
        return;
    CheckUStar();
    StoreSpecifiedTStar();
}

void TMOSurfaceLayerModel::CalculateFromSpeedSensor()
{
    if (!PrepareSpecifiedPath())
        return;
    CalculateUStarFromSpeed();
    if (!CalculationFailed)
        StoreSpecifiedTStar();
}

void TMOSurfaceLayerModel::CalculateUStarFromSpeed()
{
    if (CalculationFailed)
        return;
    TMapObject* sensor = GetUStarSensor();
    if (sensor == nullptr) {
        UStarValid = false;
        return;
    }
    const auto* speed = dynamic_cast<const TWindSpeedReadout*>(sensor);
    const auto* readout = dynamic_cast<const TSensorReadout*>(sensor);
    const bool speedKind = sensor->Kind == TKind::StandardAnemometer || sensor->Kind == TKind::CupAnemometer ||
                           sensor->Kind == TKind::SonicAnemometer;
    if (!speedKind || speed == nullptr || readout == nullptr) {
        CalculationFailed = true;
        return;
    }
    const double z = readout->GetLocation(0).z;
    const double windSpeed = speed->GetWindSpeed();
    // A sensor at the roughness length itself would divide by zero: it is refused like one below it.
    if (!(z > SurfaceZo()) || !(windSpeed >= MinimumWindSpeed) || !(windSpeed <= MaximumWindSpeed)) {
        CalculationFailed = true;
        return;
    }
    CheckMOLength();
    RefreshZo();
    if (CalculationFailed)
        return;
    const TSurfaceLayerValue uStar = UStarFromSpeed(z, windSpeed, Zo, InverseL);
    if (uStar.Status == SurfaceLayerStatus::Rejected) {
        CalculationFailed = true;
        return;
    }
    if (uStar.Status == SurfaceLayerStatus::Failed) {
        UStarValid = false;
        ReportCalculationError();
        return;
    }
    SetUStar(uStar.Value);
    CheckUStar();
}

void TMOSurfaceLayerModel::CalculateFromRichardsonProfile()
{
    TMapObject* object = GetRiProfile();
    const auto* profile = dynamic_cast<const TProfileResults*>(object);
    TGroundSurface* surface = GetMapSurface();
    if (profile == nullptr || !object->IsValid()) {
        CalculationFailed = true;
        UStarValid = MOLengthValid = false;
        if (surface != nullptr)
            surface->SetTemperatureValid(false);
        return;
    }
    Zo = SurfaceZo();
    InverseZo = 1.0 / Zo;
    RichardsonNumber = profile->GetRichardsonNumber();
    RichardsonHeight = profile->GetRichardsonHeight();
    SetUStar(profile->GetUStar());
    SetMOLength(profile->GetMOLength());
    CheckUStar();
    CheckMOLength();
    RefreshZo();
    SetTStar(profile->GetTStar());
    if (surface != nullptr)
        surface->SetTemperature(profile->GetSurfaceTemperature());
}

void TMOSurfaceLayerModel::CalculateFromSpeedProfile()
{
    TMapObject* object = GetSpeedProfile();
    const auto* profile = dynamic_cast<const TProfileResults*>(object);
    TGroundSurface* surface = GetMapSurface();
    if (profile == nullptr || !object->IsValid()) {
        CalculationFailed = true;
        UStarValid = MOLengthValid = false;
        if (surface != nullptr)
            surface->SetTemperatureValid(false);
        if (ZoSource == TZoSource::SpeedProfile) {
            ZoValid = false;
            if (surface != nullptr)
                surface->SetZoValid(false);
        }
        return;
    }
    SetUStar(profile->GetUStar());
    if (ZoSource == TZoSource::SpeedProfile) {
        Zo = profile->GetZo();
        InverseZo = 1.0 / Zo;
        // The map surface may refuse a roughness above its limit; RefreshZo then takes the surface's.
        if (surface != nullptr)
            surface->SetZo(Zo);
    } else {
        Zo = SurfaceZo();
        InverseZo = 1.0 / Zo;
    }
    SetMOLength(profile->GetMOLength());
    CheckUStar();
    CheckMOLength();
    RefreshZo();
    SetTStar(profile->GetTStar());
    if (surface != nullptr)
        surface->SetTemperature(profile->GetSurfaceTemperature());
}

void TMOSurfaceLayerModel::CalculateFromSonic()
{
    TMapObject* object = GetSonicAnemometer();
    const auto* sonic = dynamic_cast<const TSonicReadout*>(object);
    TGroundSurface* surface = GetMapSurface();
    if (sonic == nullptr || !sonic->AreStatisticsValid()) {
        CalculationFailed = true;
        UStarValid = ZoValid = MOLengthValid = false;
        if (surface != nullptr) {
            surface->SetZoValid(false);
            surface->SetTemperatureValid(false);
        }
        return;
    }
    SetUStar(sonic->GetFrictionVelocity());
    Zo = sonic->GetZo();
    InverseZo = 1.0 / Zo;
    if (surface != nullptr)
        surface->SetZo(Zo);
    SetMOLength(sonic->GetMOLength());
    CheckUStar();
    CheckMOLength();
    RefreshZo();
    if (CalculationFailed)
        return;
    const double meanTemperature = sonic->GetMeanTemperature();
    const TSurfaceLayerValue tStar = TStarFromTemperature(meanTemperature, UStar, MOLength);
    if (tStar.Status != SurfaceLayerStatus::Valid) {
        CalculationFailed = true;
        ReportCalculationError();
        return;
    }
    SetTStar(tStar.Value);
    const auto* readout = dynamic_cast<const TSensorReadout*>(object);
    const double z = readout != nullptr ? readout->GetHeight() : ScreenHeight;
    const double surfaceTemperature = ::SurfaceTemperatureFrom(meanTemperature, z, SurfaceZo(), TStar, InverseL);
    if (!std::isfinite(surfaceTemperature)) {
        CalculationFailed = true;
        ReportCalculationError();
        return;
    }
    if (surface != nullptr)
        surface->SetTemperature(surfaceTemperature);
}

void TMOSurfaceLayerModel::CheckUStar()
{
    if (CalculationFailed)
        return;
    UStarValid = UStarValid && UStarInRange(UStar);
    if (UStarSource == TUStarSource::Given)
        SetErrorCode(UStarRangeError, !UStarValid);
    if (UStarValid) {
        UStar2 = UStar * UStar;
        UStarOverK = UStar / VonKarmanConstant;
    }
}

void TMOSurfaceLayerModel::CheckMOLength()
{
    if (CalculationFailed)
        return;
    MOLengthValid = MOLengthInRange(MOLength);
    if (StabilitySource == TStabilitySource::Given) {
        SetErrorCode(StabilityError, !MOLengthValid);
        SetWarningCode(StabilityWarning,
                       std::fabs(MOLength) < 2.0 || (StabilityMode == 4 && RiClamped));
    }
    if (!MOLengthValid)
        return;
    const TInverseMOLength inverse = InverseMOLengthMultiples(MOLength);
    if (inverse.Status != SurfaceLayerStatus::Valid) {
        MOLengthValid = false;
        ReportCalculationError();
        return;
    }
    InverseL = inverse.InverseL;
    InverseL66 = inverse.InverseL66;
    InverseL16 = inverse.InverseL16;
    InverseLStable = inverse.InverseLStable;
    SynchronizeStability();
}

void TMOSurfaceLayerModel::RefreshZo()
{
    if (CalculationFailed)
        return;
    const TGroundSurface* surface = GetMapSurface();
    if (surface != nullptr && surface->AsMapObject().ErrorCodes.Has(ZoNotUsableError)) {
        CalculationFailed = true;
        ZoValid = false;
        return;
    }
    Zo = SurfaceZo();
    InverseZo = 1.0 / Zo;
    PsiMZo = PsiMomentum(Zo);
    PsiHZo = PsiHeat(Zo);
    if (!(Zo > 0.0) || !AllFinite({InverseZo, PsiMZo, PsiHZo})) {
        CalculationFailed = true;
        ZoValid = false;
        ReportCalculationError();
    }
}

void TMOSurfaceLayerModel::CalculateDirection()
{
    if (DirectionSource == TDirectionSource::Given) {
        DirectionValid = true;
        return;
    }
    if (CalculationFailed || DirectionSource != TDirectionSource::Sensors || DirectionSensors.empty()) {
        DirectionValid = false;
        return;
    }
    auto directionOf = [](const TMapObject* sensor) {
        const auto* readout = dynamic_cast<const TWindDirectionReadout*>(sensor);
        return readout != nullptr ? readout->GetWindDirection() : std::nan("");
    };
    if (DirectionSensors.size() == 1) {
        const TMapObject* sensor = DirectionSensors.front();
        if (sensor == nullptr) {
            CalculationFailed = true;
            DirectionValid = false;
            return;
        }
        double direction = std::nan("");
        if (sensor->Kind == TKind::StandardAnemometer || sensor->Kind == TKind::WindVane ||
            (sensor->Kind == TKind::SonicAnemometer && sensor->IsValid()))
            direction = directionOf(sensor);
        else {
            DirectionValid = false;
            return;
        }
        if (!std::isfinite(direction)) {
            DirectionValid = false;
            ReportCalculationError();
            return;
        }
        Direction = direction;
        return;
    }
    std::vector<double> directions;
    for (const TMapObject* sensor : DirectionSensors) {
        if (sensor == nullptr) {
            CalculationFailed = true;
            DirectionValid = false;
            break;
        }
        if (sensor->Kind == TKind::StandardAnemometer || sensor->Kind == TKind::WindVane)
            directions.push_back(directionOf(sensor));
        else if (sensor->Kind == TKind::SonicAnemometer) {
            if (sensor->GivenMode != 0 || !sensor->IsValid()) {
                DirectionValid = false;
                break;
            }
            directions.push_back(directionOf(sensor));
        }
        if (CalculationFailed)
            break;
    }
    if (directions.empty() || !DirectionValid) {
        DirectionValid = false;
        return;
    }
    // Directions on both sides of north average to north, not south.
    const TSurfaceLayerValue mean = MeanWindDirection(directions);
    if (!mean.IsValid()) {
        DirectionValid = false;
        ReportCalculationError();
        return;
    }
    Direction = mean.Value;
}

// ---- Statistics -------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::CalculateStatistics()
{
    SetWarningCode(StatisticsError, false);
    SetErrorCode(StatisticsError, false);
    WStar2 = 0.0;
    CalculateSigmaU();
    CalculateSigmaV();
    CalculateSigmaW();
    if (CalculationFailed) {
        StatisticsValid = false;
        return;
    }
    StatisticsValid = StatisticsValid && SchwartzInequalityHolds(SigmaURatio, SigmaWRatio, SigmaWRatioNeutral);
    SetErrorCode(StatisticsError, !StatisticsValid);
}

namespace {

// A wind statistics sensor that gives the statistic (0 sigma u, 1 sigma v, 2 sigma w), or null.
const TWindStatisticsReadout* GivenStatisticsSensor(const TMapObject* sensor, int component)
{
    if (sensor == nullptr || sensor->Kind != TKind::WindStatisticsSensor || !sensor->Enabled ||
        !sensor->IsValid())
        return nullptr;
    const auto* readout = dynamic_cast<const TWindStatisticsReadout*>(sensor);
    return readout != nullptr && !readout->IsComponentUnknown(component) ? readout : nullptr;
}

// A given-mode sonic anemometer with usable statistics, or null.
const TSonicReadout* UsableSonic(const TMapObject* sensor)
{
    if (sensor == nullptr || sensor->Kind != TKind::SonicAnemometer || !sensor->Enabled || !sensor->IsValid() ||
        sensor->GivenMode != 0)
        return nullptr;
    const auto* readout = dynamic_cast<const TSonicReadout*>(sensor);
    return readout != nullptr && readout->GetFrictionVelocity() > MinimumUStar ? readout : nullptr;
}

} // namespace

void TMOSurfaceLayerModel::CalculateHorizontalSigma(int component)
{
    if (CalculationFailed)
        return;
    const bool u = component == 0;
    double& ratio = u ? SigmaURatio : SigmaVRatio;
    double& sigma = u ? SigmaU : SigmaV;
    double& sigma2 = u ? SigmaU2 : SigmaV2;
    auto fail = [this] {
        CalculationFailed = true;
        StatisticsValid = false;
        ReportCalculationError();
    };
    auto take = [&](double newRatio, double newSigma) {
        if (!AllFinite({newRatio, newSigma, newSigma * newSigma}))
            return fail();
        ratio = newRatio;
        sigma = newSigma;
        sigma2 = newSigma * newSigma;
    };
    switch (static_cast<TSigmaSource>(u ? SigmaUSource : SigmaVSource)) {
    case TSigmaSource::Ratios: {
        const TSigmaResult result =
            u ? DefaultSigmaU(UStar, MOLength, MixingHeight) : DefaultSigmaV(UStar, MOLength, MixingHeight);
        if (result.Status != SurfaceLayerStatus::Valid)
            return fail();
        ratio = result.Ratio;
        sigma = result.Sigma;
        sigma2 = result.Sigma2;
        WStar2 = result.WStar2;
        return;
    }
    case TSigmaSource::StatisticsSensor: {
        const TWindStatisticsReadout* sensor = GivenStatisticsSensor(u ? GetSigmaUSensor() : GetSigmaVSensor(), component);
        if (sensor == nullptr)
            return fail();
        const double given = u ? sensor->GetSigmaURatio() : sensor->GetSigmaVRatio();
        return take(given, given * UStar);
    }
    case TSigmaSource::Sonic: {
        // The sonic's own sigma, not its ratio times the model's u*.
        const TSonicReadout* sonic = UsableSonic(u ? GetSigmaUSensor() : GetSigmaVSensor());
        if (sonic == nullptr)
            return fail();
        return u ? take(sonic->GetSigmaURatio(), sonic->GetSigmaU()) : take(sonic->GetSigmaVRatio(), sonic->GetSigmaV());
    }
    default:
        return fail();
    }
}

void TMOSurfaceLayerModel::CalculateSigmaU()
{
    CalculateHorizontalSigma(0);
}

void TMOSurfaceLayerModel::CalculateSigmaV()
{
    CalculateHorizontalSigma(1);
}

void TMOSurfaceLayerModel::CalculateSigmaW()
{
    if (CalculationFailed)
        return;
    auto fail = [this] {
        CalculationFailed = true;
        StatisticsValid = false;
        ReportCalculationError();
    };
    auto take = [this](const TSigmaWResult& result) {
        SigmaW = result.SigmaW;
        SigmaW2 = result.SigmaW2;
        SigmaWRatio = result.Ratio;
        SigmaWRatioNeutral = result.RatioNeutral;
    };
    switch (static_cast<TSigmaSource>(SigmaWSource)) {
    case TSigmaSource::Ratios: {
        const TSigmaWResult result = DefaultSigmaW(UStar, MOLength);
        if (result.Status != SurfaceLayerStatus::Valid)
            return fail();
        const TMomentumCovariances covariances = MomentumCovariances(UStar, Direction);
        if (!AllFinite({covariances.UW, covariances.VW}))
            return fail();
        take(result);
        CovarianceUW = covariances.UW;
        CovarianceVW = covariances.VW;
        return;
    }
    case TSigmaSource::StatisticsSensor: {
        const TWindStatisticsReadout* sensor = GivenStatisticsSensor(GetSigmaWSensor(), 2);
        if (sensor == nullptr)
            return fail();
        const TSigmaWResult result = SigmaWFromNeutralRatio(UStar, sensor->GetNeutralSigmaWRatio(MOLength), MOLength);
        const TMomentumCovariances covariances = MomentumCovariances(UStar, Direction);
        if (result.Status != SurfaceLayerStatus::Valid || !AllFinite({covariances.UW, covariances.VW}))
            return fail();
        take(result);
        CovarianceUW = covariances.UW;
        CovarianceVW = covariances.VW;
        return;
    }
    case TSigmaSource::Sonic: {
        const TSonicReadout* sonic = UsableSonic(GetSigmaWSensor());
        if (sonic == nullptr)
            return fail();
        const TSigmaWResult result = SigmaWFromNeutralRatio(UStar, sonic->GetSigmaWRatio(), MOLength);
        const double uw = sonic->GetCovarianceUW();
        const double vw = sonic->GetCovarianceVW();
        if (result.Status != SurfaceLayerStatus::Valid || !AllFinite({uw, vw}))
            return fail();
        take(result);
        CovarianceUW = uw;
        CovarianceVW = vw;
        return;
    }
    default:
        return fail();
    }
}

// ---- Stability descriptions -------------------------------------------------------------------------

void TMOSurfaceLayerModel::SynchronizeStability()
{
    const double zs = SurfaceZo();
    // The present-conditions wind speed comes from the model's own u* and 1/L, valid or not: the
    // model's answer while it is not valid is a fixed fallback that would never follow the wind.
    const double u15 = PresentConditionsWindSpeed(UStar, InverseL, zs);
    switch (StabilityMode) {
    case 0: {
        const uint8_t pgClass = PGClassFromInsolation(ConditionsClass, u15);
        GeneralClass = PGClass = pgClass;
        MOLength = MOLengthFromPGClass(pgClass, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        break;
    }
    case 1:
        PGClass = GeneralClass;
        MOLength = MOLengthFromPGClass(GeneralClass, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        ConditionsClass = ConditionsClassFromMOLengthAndWind(MOLength, zs, u15);
        break;
    case 2:
        GeneralClass = PGClass;
        MOLength = MOLengthFromPGClass(PGClass, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        ConditionsClass = ConditionsClassFromMOLengthAndWind(MOLength, zs, u15);
        break;
    case 3:
        GeneralClass = NearestPGClass(MOLength, zs);
        PGClass = PGClassFromMOLength(MOLength, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        ConditionsClass = ConditionsClassFromMOLengthAndWind(MOLength, zs, u15);
        break;
    case 4:
        MOLength = MOLengthFromRichardson(RichardsonNumber, RichardsonHeight, RiClamped);
        GeneralClass = NearestPGClass(MOLength, zs);
        PGClass = PGClassFromMOLength(MOLength, zs);
        ConditionsClass = ConditionsClassFromMOLengthAndWind(MOLength, zs, u15);
        break;
    default:
        break;
    }
}

void TMOSurfaceLayerModel::UpdateClassFromConditions()
{
    const double zs = SurfaceZo();
    double windSpeed = GetWindSpeed(10.0);
    for (int round = 0; round < 10; ++round) {
        SetPGClass(PGClassFromInsolation(ConditionsClass, windSpeed));
        MOLength = MOLengthFromPGClass(PGClass, zs);
        windSpeed = ConditionsWindSpeedAt10m(UStar, MOLength, zs);
    }
    GeneralClass = PGClass;
}

// ---- Stability setting ------------------------------------------------------------------------

void TMOSurfaceLayerModel::CheckSpecifiedStability()
{
    MOLengthValid = MOLengthInRange(MOLength);
    if (MOLengthValid) {
        SetErrorCode(StabilityError, false);
        SetWarningCode(StabilityWarning, std::fabs(MOLength) < 2.0 || (StabilityMode == 4 && RiClamped));
    } else {
        SetWarningCode(StabilityWarning, false);
        SetErrorCode(StabilityError, true);
    }
}

void TMOSurfaceLayerModel::MarkSpecified()
{
    StabilitySpecified = true;
    SetNoticeCode(StabilityDefaultNotice, false);
}

void TMOSurfaceLayerModel::StabilityGiven(bool outdates)
{
    MarkSpecified();
    SynchronizeStability();
    MarkChanged(StabilityChanged, true);
    if (outdates)
        SetValid(false);
}

void TMOSurfaceLayerModel::SetStabilityMode(uint8_t mode)
{
    if (mode == StabilityMode)
        return;
    StabilityMode = mode;
    MarkSpecified();
    if (TDataChannel* channel = Channels[StabilityChannelIndex]) {
        channel->Numeric = StabilityChannelNumeric(mode);
        channel->SetLabel(StabilityChannelLabel(mode));
    }
    MarkChanged(StabilityModeChanged, true);
    if (StabilitySource == TStabilitySource::Given)
        SetValid(false);
}

void TMOSurfaceLayerModel::SetStabilityClass(uint8_t& stored, uint8_t value, bool valid)
{
    if (value != stored && valid) {
        stored = value;
        StabilityGiven(StabilitySource == TStabilitySource::Given);
    }
    // Also when the value is the stored one: a valid value clears an earlier refusal.
    SetErrorCode(StabilityError, !valid);
}

void TMOSurfaceLayerModel::SetConditionsClass(uint8_t category)
{
    SetStabilityClass(ConditionsClass, category, category < ConditionsClassCount);
}

void TMOSurfaceLayerModel::SetGeneralClass(uint8_t generalClass)
{
    SetStabilityClass(GeneralClass, generalClass, generalClass != 255);
}

void TMOSurfaceLayerModel::SetPGClass(uint8_t pgClass)
{
    SetStabilityClass(PGClass, pgClass, pgClass != 255);
}

void TMOSurfaceLayerModel::SetMOLength(double moLength)
{
    if (std::fabs(moLength - MOLength) > 1e-8) {
        MOLength = moLength;
        StabilityGiven(StabilitySource == TStabilitySource::Given);
    }
    CheckSpecifiedStability();
}

void TMOSurfaceLayerModel::SetRichardsonHeight(double height)
{
    if (std::fabs(height - RichardsonHeight) > 1e-8) {
        RichardsonHeight = height;
        StabilityGiven(true);
    }
    if (SurfaceZo() > RichardsonHeight) {
        SetWarningCode(StabilityWarning, RiClamped);
        SetErrorCode(StabilityError, true);
    } else {
        SetErrorCode(StabilityError, false);
    }
}

void TMOSurfaceLayerModel::SetRichardsonNumber(double ri)
{
    if (!(std::fabs(ri - RichardsonNumber) > 1e-12))
        return;
    RiClamped = ri > 0.2;
    RichardsonNumber = RiClamped ? 0.2 : ri;
    SetWarningCode(RichardsonLimitedWarning, RiClamped);
    StabilityGiven(false);
}

// ---- Parameters -------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::SetUStar(double uStar)
{
    if (std::fabs(uStar - UStar) > 1e-15) {
        UStar = uStar;
        if (UStarSource == TUStarSource::Given)
            SetValid(false);
        MarkChanged(ParameterChanged, true);
    }
    UStarValid = UStarInRange(UStar);
    SetErrorCode(UStarRangeError, !UStarValid);
}

void TMOSurfaceLayerModel::SetUStarInUnits(double value)
{
    SetUStar(value * SpeedUnitFactor(SpeedUnitName(UStarUnits)));
}

double TMOSurfaceLayerModel::GetUStarInUnits() const
{
    return UStar / SpeedUnitFactor(SpeedUnitName(UStarUnits));
}

void TMOSurfaceLayerModel::SetUStarUnits(uint8_t units)
{
    if (units == UStarUnits || units >= SpeedUnitTable.size())
        return;
    UStarUnits = units;
    if (TDataChannel* channel = Channels[UStarChannelIndex])
        channel->SetLabel("U* (" + SpeedUnitName(units) + ")");
    SetValid(false);
    MarkChanged(UStarUnitsChanged, true);
}

void TMOSurfaceLayerModel::SetDirection(double radians)
{
    if (!(std::fabs(radians - Direction) > 1e-15))
        return;
    Direction = radians;
    if (DirectionSource == TDirectionSource::Given)
        SetValid(false);
    MarkChanged(DirectionChanged, true);
}

double TMOSurfaceLayerModel::GetDirectionInUnits() const
{
    const double direction = std::fmod(Direction, TwoPi);
    return DirectionUnits == 0 ? RadToDeg(direction) : direction;
}

void TMOSurfaceLayerModel::SetDirectionUnits(uint8_t units)
{
    if (units == DirectionUnits || units >= AngleUnitNames.size())
        return;
    DirectionUnits = units;
    if (TDataChannel* channel = Channels[DirectionChannelIndex])
        channel->SetLabel("Wind direction (" + AngleUnitName(units) + ")");
    MarkChanged(DirectionUnitsChanged, true);
}

void TMOSurfaceLayerModel::SetTStar(double tStar)
{
    if (!(std::fabs(tStar - TStar) > 1e-15))
        return;
    TStar = tStar;
    MarkChanged(ParameterChanged, true);
}

double TMOSurfaceLayerModel::GetTStarInUnits() const
{
    return CelsiusToTemperatureUnit(TStar, TemperatureUnitName(TemperatureUnits));
}

void TMOSurfaceLayerModel::SetPrecalculateAverageZo(bool on)
{
    if (on == PrecalculateAverageZo)
        return;
    PrecalculateAverageZo = on;
    SetValid(false);
    MarkChanged(PrecalculateChanged, true);
}

void TMOSurfaceLayerModel::SetAverageDirection(bool on)
{
    if (on == AverageDirection)
        return;
    AverageDirection = on;
    if (AutoDirectionSources)
        AutoSelectDirectionSources();
    else
        UpdateSourceErrors();
    SetValid(false);
    MarkChanged(ParameterChanged, true);
}

// ---- Data sources -----------------------------------------------------------------------------------

void TMOSurfaceLayerModel::SetUStarSource(uint8_t source)
{
    if (source == UStarSource)
        return;
    UStarSource = source;
    SetUStarChannelComputed(source != TUStarSource::Given ? 1 : 0);
    SetWarningCode(UStarSpecifiedWarning, source == TUStarSource::Given);
    UpdateSourceErrors();
    MarkChanged(ChannelComputedChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetZoSource(uint8_t source)
{
    if (source == ZoSource)
        return;
    ZoSource = source;
    TGroundSurface* surface = GetMapSurface();
    switch (static_cast<TZoSource>(source)) {
    case TZoSource::Given:
        if (surface != nullptr)
            surface->SetRoughnessUnknown(false);
        if (ActiveParameterSource == TParameterSource::SpeedProfile)
            SetActiveParameterSource(SourceCode(TParameterSource::SpeedProfileGivenZo));
        break;
    case TZoSource::SpeedProfile:
        if (surface != nullptr && AutoParameterSources)
            surface->SetRoughnessUnknown(true);
        if (ActiveParameterSource == TParameterSource::SpeedProfileGivenZo)
            SetActiveParameterSource(SourceCode(TParameterSource::SpeedProfile));
        break;
    default:
        if (surface != nullptr)
            surface->SetRoughnessUnknown(true);
        break;
    }
    UpdateSourceErrors();
    MarkChanged(SourceChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetStabilitySource(uint8_t source)
{
    if (source == StabilitySource)
        return;
    StabilitySource = source;
    SetStabilityChannelComputed(source != TStabilitySource::Given ? 1 : 0);
    UpdateSourceErrors();
    MarkChanged(SourceChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetDirectionSource(uint8_t source)
{
    if (source != DirectionSource) {
        DirectionSource = source;
        UpdateSourceErrors();
        SetWarningCode(DirectionSpecifiedWarning, source == TDirectionSource::Given);
        MarkChanged(SourceChanged, true);
        SetValid(false);
    }
    SetDirectionChannelComputed(DirectionSensors.empty() ? 0 : 1);
    UpdateIgnoredWarnings();
}

void TMOSurfaceLayerModel::SetSigmaSource(uint8_t& source, uint8_t value, uint8_t& computedFlag, int channelIndex)
{
    if (value == source)
        return;
    source = value;
    UpdateSourceErrors();
    MarkChanged(SourceChanged, true);
    SetComputedFlag(computedFlag, (value == 0 || value == 2) ? 1 : 0, channelIndex);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetSigmaUSource(uint8_t source)
{
    SetSigmaSource(SigmaUSource, source, SigmaUChannelComputed, SigmaUChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaVSource(uint8_t source)
{
    SetSigmaSource(SigmaVSource, source, SigmaVChannelComputed, SigmaVChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaWSource(uint8_t source)
{
    SetSigmaSource(SigmaWSource, source, SigmaWChannelComputed, SigmaWChannelIndex);
}

void TMOSurfaceLayerModel::SetActiveParameterSource(int8_t source)
{
    if (source == ActiveParameterSource)
        return;
    ActiveParameterSource = source;
    // u*, Zo and stability source of each combined choice.
    static constexpr uint8_t Sources[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 1, 2}, {4, 2, 3}, {3, 0, 2}};
    if (source >= 0 && source <= 5) {
        const uint8_t* row = Sources[source];
        SetUStarSource(row[0]);
        SetZoSource(row[1]);
        SetStabilitySource(row[2]);
    }
    UpdateSourceErrors();
    ResetInvalidParameters(false);
    SetValid(false);
    MarkChanged(ParameterChanged, true);
}

void TMOSurfaceLayerModel::SetAutoParameterSources(bool on)
{
    if (on == AutoParameterSources)
        return;
    AutoParameterSources = on;
    if (on)
        AutoSelectParameterSources();
    else
        SetActiveParameterSource(-1);
    ResetInvalidParameters(false);
    SetWarningCode(ManualSourcesWarning, !AutoParameterSources || !AutoDirectionSources || !AutoStatisticsSources);
    MarkChanged(AutoSourcesChanged, true);
}

void TMOSurfaceLayerModel::SetAutoDirectionSources(bool on)
{
    if (on == AutoDirectionSources)
        return;
    AutoDirectionSources = on;
    if (on) {
        DirectionSensors.clear();
        AutoSelectDirectionSources();
    }
    ResetInvalidParameters(false);
    SetWarningCode(ManualSourcesWarning, !AutoParameterSources || !AutoDirectionSources || !AutoStatisticsSources);
    MarkChanged(AutoSourcesChanged, true);
}

void TMOSurfaceLayerModel::SetAutoStatisticsSources(bool on)
{
    if (on == AutoStatisticsSources)
        return;
    AutoStatisticsSources = on;
    if (on)
        AutoSelectStatisticsSources();
    ResetInvalidParameters(false);
    SetWarningCode(ManualSourcesWarning, !AutoParameterSources || !AutoDirectionSources || !AutoStatisticsSources);
    MarkChanged(AutoSourcesChanged, true);
}

void TMOSurfaceLayerModel::SetComputedFlag(uint8_t& flag, uint8_t value, int channelIndex)
{
    if (value == flag)
        return;
    flag = value;
    if (TDataChannel* channel = Channels[static_cast<std::size_t>(channelIndex)]) {
        channel->SetGivenFlag(&flag);
        if (channelIndex != UStarChannelIndex || (Project != nullptr && Project->NotifyChanges))
            DataBus->ApplyGivenMode(&flag);
    }
    MarkChanged(ChannelComputedChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetUStarChannelComputed(uint8_t computed)
{
    SetComputedFlag(UStarChannelComputed, computed, UStarChannelIndex);
}

void TMOSurfaceLayerModel::SetStabilityChannelComputed(uint8_t computed)
{
    SetComputedFlag(StabilityChannelComputed, computed, StabilityChannelIndex);
}

void TMOSurfaceLayerModel::SetDirectionChannelComputed(uint8_t computed)
{
    SetComputedFlag(DirectionChannelComputed, computed, DirectionChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaUChannelComputed(uint8_t computed)
{
    SetComputedFlag(SigmaUChannelComputed, computed, SigmaUChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaVChannelComputed(uint8_t computed)
{
    SetComputedFlag(SigmaVChannelComputed, computed, SigmaVChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaWChannelComputed(uint8_t computed)
{
    SetComputedFlag(SigmaWChannelComputed, computed, SigmaWChannelIndex);
}

void TMOSurfaceLayerModel::SetSourceList(std::vector<TMapObject*>& list, TMapObject* object, uint8_t code)
{
    if (std::find(list.begin(), list.end(), object) != list.end())
        return;
    list.clear();
    if (object != nullptr)
        list.push_back(object);
    UpdateSourceErrors();
    MarkChanged(code, true);
}

void TMOSurfaceLayerModel::SetSigmaSensor(std::vector<TMapObject*>& list, TMapObject* sensor, uint8_t& source,
                                          uint8_t& computedFlag, int channelIndex)
{
    SetSourceList(list, sensor, SourceListChanged);
    if (!AutoStatisticsSources)
        return;
    uint8_t value = 0;
    if (sensor != nullptr && sensor->Kind == TKind::WindStatisticsSensor)
        value = 1;
    else if (sensor != nullptr && sensor->Kind == TKind::SonicAnemometer)
        value = 2;
    SetSigmaSource(source, value, computedFlag, channelIndex);
}

void TMOSurfaceLayerModel::SetUStarSensor(TMapObject* sensor)
{
    SetSourceList(UStarSensors, sensor, SourceListChanged);
}

void TMOSurfaceLayerModel::SetDirectionSensor(TMapObject* sensor)
{
    SetSourceList(DirectionSensors, sensor, SourceListChanged);
}

void TMOSurfaceLayerModel::SetSigmaUSensor(TMapObject* sensor)
{
    SetSigmaSensor(SigmaUSensors, sensor, SigmaUSource, SigmaUChannelComputed, SigmaUChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaVSensor(TMapObject* sensor)
{
    SetSigmaSensor(SigmaVSensors, sensor, SigmaVSource, SigmaVChannelComputed, SigmaVChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaWSensor(TMapObject* sensor)
{
    SetSigmaSensor(SigmaWSensors, sensor, SigmaWSource, SigmaWChannelComputed, SigmaWChannelIndex);
}

void TMOSurfaceLayerModel::SetSonicAnemometer(TMapObject* sensor)
{
    SetSourceList(SonicAnemometers, sensor, SourceListChanged);
}

void TMOSurfaceLayerModel::SetSpeedProfile(TMapObject* profile)
{
    SetSourceList(SpeedProfiles, profile, SourceListChanged);
}

void TMOSurfaceLayerModel::SetRiProfile(TMapObject* profile)
{
    SetSourceList(RiProfiles, profile, ParameterChanged);
}

TMapObject* TMOSurfaceLayerModel::GetUStarSensor() const { return FirstOf(UStarSensors); }
TMapObject* TMOSurfaceLayerModel::GetDirectionSensor() const { return FirstOf(DirectionSensors); }
TMapObject* TMOSurfaceLayerModel::GetSigmaUSensor() const { return FirstOf(SigmaUSensors); }
TMapObject* TMOSurfaceLayerModel::GetSigmaVSensor() const { return FirstOf(SigmaVSensors); }
TMapObject* TMOSurfaceLayerModel::GetSigmaWSensor() const { return FirstOf(SigmaWSensors); }
TMapObject* TMOSurfaceLayerModel::GetSonicAnemometer() const { return FirstOf(SonicAnemometers); }
TMapObject* TMOSurfaceLayerModel::GetSpeedProfile() const { return FirstOf(SpeedProfiles); }
TMapObject* TMOSurfaceLayerModel::GetRiProfile() const { return FirstOf(RiProfiles); }

// ---- The objects the source selection reads ---------------------------------------------------------

namespace {

constexpr uint8_t WindFieldSensorsChanged = 57;
constexpr uint8_t ProfileTypeChanged = 76;
constexpr uint8_t StatisticModeChanged = 88;
constexpr uint8_t StatisticSwitched = 19;

bool IsSpeedSensorKind(uint8_t kind)
{
    return kind == TKind::StandardAnemometer || kind == TKind::CupAnemometer;
}

int8_t ProfileModeOf(const TMapObject* object)
{
    if (object == nullptr || object->BeingDestroyed || object->Kind != TKind::Profile)
        return ProfileMode::None;
    const auto* profile = dynamic_cast<const TProfileResults*>(object);
    return profile != nullptr ? profile->GetMode() : ProfileMode::None;
}

bool IsSpeedProfile(const TMapObject* object)
{
    const int8_t mode = ProfileModeOf(object);
    return mode == ProfileMode::SpeedFit || mode == ProfileMode::FullFit;
}

bool IsRiProfile(const TMapObject* object)
{
    return ProfileModeOf(object) >= ProfileMode::BulkRichardson;
}

bool IsZoGivenProfile(const TMapObject* object)
{
    const auto* profile = object != nullptr && !object->BeingDestroyed ? dynamic_cast<const TProfileResults*>(object)
                                                                        : nullptr;
    return profile != nullptr && profile->IsZoGiven();
}

bool GivesStatistic(const TMapObject* object, int component)
{
    if (object == nullptr || object->BeingDestroyed || object->Kind != TKind::WindStatisticsSensor)
        return false;
    const auto* sensor = dynamic_cast<const TWindStatisticsReadout*>(object);
    return sensor != nullptr && !sensor->IsComponentUnknown(component);
}

bool Contains(const std::vector<TMapObject*>& list, const TMapObject* object)
{
    return object != nullptr && std::find(list.begin(), list.end(), object) != list.end();
}

TMapObject* FirstOtherThan(const std::vector<TMapObject*>& list, const TMapObject* other)
{
    for (TMapObject* object : list)
        if (object != other)
            return object;
    return nullptr;
}

// The count in words from zero to ten, larger counts in digits.
std::string CountText(long count)
{
    return count >= 0 && count < static_cast<long>(NumberWords.size()) ? NumberWords[static_cast<std::size_t>(count)]
                                                                        : std::to_string(count);
}

} // namespace

bool TMOSurfaceLayerModel::ClockIdle() const
{
    return Project == nullptr || Project->Clock == nullptr || Project->Clock->Idle;
}

std::vector<TMapObject*> TMOSurfaceLayerModel::EnabledObjects(TKind kind, bool (*accept)(const TMapObject*)) const
{
    std::vector<TMapObject*> objects;
    const auto matches = [&](const TMapObject* object) {
        return object->Kind == kind && object->Enabled && !object->BeingDestroyed && (accept == nullptr || accept(object));
    };
    for (TMapObject* object : MapObjectList().Items())
        if (matches(object))
            objects.push_back(object);
    if (Arriving != nullptr && !Arriving->IsRegistered() && matches(Arriving))
        objects.push_back(Arriving);
    return objects;
}

std::vector<TMapObject*> TMOSurfaceLayerModel::GivenSensors(TKind kind) const
{
    return EnabledObjects(kind, [](const TMapObject* object) { return object->GivenMode == 0; });
}

std::vector<TMapObject*> TMOSurfaceLayerModel::GivenSpeedSensors() const
{
    std::vector<TMapObject*> sensors = GivenSensors(TKind::StandardAnemometer);
    const std::vector<TMapObject*> cups = GivenSensors(TKind::CupAnemometer);
    sensors.insert(sensors.end(), cups.begin(), cups.end());
    return sensors;
}

std::vector<TMapObject*> TMOSurfaceLayerModel::SpeedProfileList() const
{
    return EnabledObjects(TKind::Profile, IsSpeedProfile);
}

std::vector<TMapObject*> TMOSurfaceLayerModel::RiProfileList() const
{
    return EnabledObjects(TKind::Profile, IsRiProfile);
}

std::vector<TMapObject*> TMOSurfaceLayerModel::StatisticsSensors() const
{
    return EnabledObjects(TKind::WindStatisticsSensor, nullptr);
}

std::vector<TMapObject*> TMOSurfaceLayerModel::StatisticsSensorsGiving(int component) const
{
    std::vector<TMapObject*> sensors;
    for (TMapObject* sensor : StatisticsSensors())
        if (GivesStatistic(sensor, component))
            sensors.push_back(sensor);
    return sensors;
}

// ---- Errors for missing sources, warnings for ignored ones ------------------------------------------

void TMOSurfaceLayerModel::UpdateSourceErrors()
{
    const bool noSpeedSensor = GetUStarSensor() == nullptr;
    const bool noRiProfile = GetRiProfile() == nullptr;
    const bool noProfile = GetSpeedProfile() == nullptr;
    const bool noSonic = GetSonicAnemometer() == nullptr;
    bool error73 = false, error74 = false, error75 = false, error77 = false;
    switch (static_cast<TUStarSource>(UStarSource)) {
    case TUStarSource::SpeedSensor: error73 = noSpeedSensor; break;
    case TUStarSource::RichardsonProfile: error74 = noRiProfile; break;
    case TUStarSource::SpeedProfile: error75 = noProfile; break;
    case TUStarSource::Sonic: error77 = noSonic; break;
    default: break;
    }
    if (ZoSource == TZoSource::SpeedProfile)
        error75 = noProfile;
    else if (ZoSource == TZoSource::Sonic)
        error77 = noSonic;
    if (StabilitySource == TStabilitySource::RichardsonProfile)
        error74 = noRiProfile;
    else if (StabilitySource == TStabilitySource::SpeedProfile)
        error75 = noProfile;
    else if (StabilitySource == TStabilitySource::Sonic)
        error77 = noSonic;
    // A sonic needed by a statistic and missing is an error 77 too; one needed by a parameter stays one.
    const std::pair<uint8_t, TMapObject*> statistics[] = {
        {SigmaUSource, GetSigmaUSensor()}, {SigmaVSource, GetSigmaVSensor()}, {SigmaWSource, GetSigmaWSensor()}};
    bool error78 = false;
    for (const auto& [source, sensor] : statistics) {
        if (source == TSigmaSource::StatisticsSensor && sensor == nullptr)
            error78 = true;
        if (source == TSigmaSource::Sonic && sensor == nullptr)
            error77 = true;
    }
    SetErrorCode(73, error73);
    SetErrorCode(74, error74);
    SetErrorCode(75, error75);
    SetErrorCode(77, error77);
    SetErrorCode(78, error78);
    SetErrorCode(80, DirectionSource == TDirectionSource::Sensors && DirectionSensors.empty());
    if (SigmaUSource == TSigmaSource::Sonic && SigmaVSource == TSigmaSource::Sonic && SigmaWSource == TSigmaSource::Sonic)
        SetErrorCode(StatisticsError, false);
    UpdateIgnoredWarnings();
}

void TMOSurfaceLayerModel::UpdateIgnoredWarnings()
{
    const std::vector<TMapObject*> speedSensors = GivenSpeedSensors();
    const std::vector<TMapObject*> sonics = GivenSensors(TKind::SonicAnemometer);
    const std::size_t vanesAndAnemometers =
        GivenSensors(TKind::WindVane).size() + GivenSensors(TKind::StandardAnemometer).size();

    // Speed sensors. (The sensors of a speed profile are its own; the profile does not yet tell which.)
    if (UStarSource == TUStarSource::SpeedSensor)
        SetWarningCode(73, std::any_of(speedSensors.begin(), speedSensors.end(),
                                       [&](const TMapObject* sensor) { return sensor != GetUStarSensor(); }));
    else if (UStarSource == TUStarSource::RichardsonProfile || UStarSource == TUStarSource::SpeedProfile)
        SetWarningCode(73, false);
    else
        SetWarningCode(73, !speedSensors.empty());

    SetWarningCode(80, sonics.size() + vanesAndAnemometers > DirectionSensors.size());
    SetNoticeCode(80, DirectionSensors.size() >= 2);

    bool statisticsIgnored = false;
    const uint8_t sources[] = {SigmaUSource, SigmaVSource, SigmaWSource};
    for (int component = 0; component < 3; ++component) {
        const std::size_t n = StatisticsSensorsGiving(component).size();
        if (n >= 2 || (n >= 1 && sources[component] != TSigmaSource::StatisticsSensor))
            statisticsIgnored = true;
    }
    SetWarningCode(78, statisticsIgnored);

    if (UStarSource != TUStarSource::Sonic && ZoSource != TZoSource::Sonic && StabilitySource != TStabilitySource::Sonic)
        SetWarningCode(77, !sonics.empty() && std::none_of(sonics.begin(), sonics.end(), [&](const TMapObject* sonic) {
                               return Contains(DirectionSensors, sonic);
                           }));
    else
        SetWarningCode(77, std::any_of(sonics.begin(), sonics.end(),
                                       [&](const TMapObject* sonic) { return sonic != GetSonicAnemometer(); }));

    const std::vector<TMapObject*> riProfiles = RiProfileList();
    if (UStarSource == TUStarSource::RichardsonProfile || StabilitySource == TStabilitySource::RichardsonProfile)
        SetWarningCode(74, std::any_of(riProfiles.begin(), riProfiles.end(),
                                       [&](const TMapObject* profile) { return profile != GetRiProfile(); }));
    else
        SetWarningCode(74, !riProfiles.empty());

    const std::vector<TMapObject*> speedProfiles = SpeedProfileList();
    if (UStarSource == TUStarSource::SpeedProfile || ZoSource == TZoSource::SpeedProfile || StabilitySource == TStabilitySource::SpeedProfile)
        SetWarningCode(75, std::any_of(speedProfiles.begin(), speedProfiles.end(),
                                       [&](const TMapObject* profile) { return profile != GetSpeedProfile(); }));
    else
        SetWarningCode(75, !speedProfiles.empty());
}

// ---- Automatic selection ----------------------------------------------------------------------------

void TMOSurfaceLayerModel::AutoSelectParameterSources()
{
    if (!ClockIdle())
        return;
    SonicAnemometers.clear();
    SpeedProfiles.clear();
    RiProfiles.clear();
    UStarSensors.clear();
    if (const auto sonics = GivenSensors(TKind::SonicAnemometer); !sonics.empty()) {
        SetSonicAnemometer(sonics.front());
        SetActiveParameterSource(SourceCode(TParameterSource::Sonic));
        SetStabilityMode(3);
    } else if (const auto profiles = SpeedProfileList(); !profiles.empty()) {
        SetSpeedProfile(profiles.front());
        SetActiveParameterSource(SourceCode(IsZoGivenProfile(profiles.front()) ? TParameterSource::SpeedProfileGivenZo
                                                                               : TParameterSource::SpeedProfile));
    } else if (const auto riProfiles = RiProfileList(); !riProfiles.empty()) {
        SetRiProfile(riProfiles.front());
        SetActiveParameterSource(SourceCode(TParameterSource::RichardsonProfile));
    } else if (const auto speedSensors = GivenSpeedSensors(); !speedSensors.empty()) {
        SetUStarSensor(speedSensors.front());
        SetActiveParameterSource(SourceCode(TParameterSource::SpeedSensor));
    } else {
        SetUStarSensor(nullptr);
        SetActiveParameterSource(SourceCode(TParameterSource::Given));
    }
    UpdateSourceErrors();
}

void TMOSurfaceLayerModel::AutoSelectDirectionSources()
{
    if (!ClockIdle())
        return;
    DirectionSensors.clear();
    const auto sonics = GivenSensors(TKind::SonicAnemometer);
    const auto vanes = GivenSensors(TKind::WindVane);
    const auto anemometers = GivenSensors(TKind::StandardAnemometer);
    for (const auto* group : {&sonics, &vanes, &anemometers}) {
        if (AverageDirection) {
            DirectionSensors.insert(DirectionSensors.end(), group->begin(), group->end());
        } else if (!group->empty()) {
            DirectionSensors.push_back(group->front());
            break;
        }
    }
    SetDirectionSource(SourceCode(DirectionSensors.empty() ? TDirectionSource::Given : TDirectionSource::Sensors));
    SetValid(false);
    UpdateSourceErrors();
}

void TMOSurfaceLayerModel::SetStatisticSensor(int component, TMapObject* sensor, uint8_t source)
{
    switch (component) {
    case 0:
        SetSigmaUSensor(sensor);
        SetSigmaUSource(source);
        break;
    case 1:
        SetSigmaVSensor(sensor);
        SetSigmaVSource(source);
        break;
    default:
        SetSigmaWSensor(sensor);
        SetSigmaWSource(source);
        break;
    }
}

void TMOSurfaceLayerModel::AutoSelectStatisticsSources()
{
    if (!ClockIdle())
        return;
    SigmaUSensors.clear();
    SigmaVSensors.clear();
    SigmaWSensors.clear();
    if (const auto sonics = GivenSensors(TKind::SonicAnemometer); !sonics.empty()) {
        for (int component = 0; component < 3; ++component)
            SetStatisticSensor(component, sonics.front(), 2);
        if (AutoParameterSources)
            SetStabilityMode(3);
    } else {
        for (int component = 0; component < 3; ++component) {
            const auto sensors = StatisticsSensorsGiving(component);
            SetStatisticSensor(component, sensors.empty() ? nullptr : sensors.front(), sensors.empty() ? 0 : 1);
        }
    }
    UpdateSourceErrors();
}

// ---- Incremental updates after a change of one sensor ------------------------------------------------

TMOSurfaceLayerModel::TSensorEvent TMOSurfaceLayerModel::ClassifyChange(const TMapObject* s, uint8_t c) const
{
    TSensorEvent event;
    const bool given = s->GivenMode == 0;
    event.Available = given && s->Enabled && !s->BeingDestroyed &&
                      (c == ChangeCode::Added || c == ChangeCode::EnabledSwitched || c == ChangeCode::GivenModeSwitched);
    event.Unavailable = (c == ChangeCode::Removed && given && s->Enabled) ||
                        (c == ChangeCode::EnabledSwitched && !s->Enabled && given) ||
                        (c == ChangeCode::GivenModeSwitched && !given && s->Enabled);
    // A profile that is no longer of the kind a list holds counts as gone from that list; one that became
    // of that kind as arrived. Both are decided by the lists themselves.
    if (s->Kind == TKind::Profile && c == ProfileTypeChanged && s->Enabled) {
        event.Available = true;
        event.Unavailable = true;
    }
    if (c == StatisticModeChanged && s->Enabled &&
        (s->Kind == TKind::WindStatisticsSensor || s->Kind == TKind::SonicAnemometer)) {
        int component = -1;
        if (s->Kind == TKind::WindStatisticsSensor && s->CurrentChannelIndex >= 0 && s->CurrentChannelIndex <= 2)
            component = s->CurrentChannelIndex;
        else if (s->Kind == TKind::SonicAnemometer)
            component = s->CurrentChannelIndex == 5 ? 0 : s->CurrentChannelIndex == 8 ? 1
                                                      : s->CurrentChannelIndex == 10 ? 2 : -1;
        if (component >= 0)
            (s->CurrentChannelMode == 0 ? event.StatisticGiven : event.StatisticCalculated) = component;
    }
    return event;
}

void TMOSurfaceLayerModel::FallBackFromSonic(const TMapObject* gone)
{
    // The selected profile first, then a speed and temperature profile before a speed-only one.
    TMapObject* profile = GetSpeedProfile();
    const auto speedProfiles = SpeedProfileList();
    if (profile == gone || !Contains(speedProfiles, profile))
        profile = nullptr;
    for (int8_t mode : {ProfileMode::FullFit, ProfileMode::SpeedFit})
        for (TMapObject* candidate : speedProfiles)
            if (profile == nullptr && candidate != gone && ProfileModeOf(candidate) == mode)
                profile = candidate;
    if (profile != nullptr) {
        SetSpeedProfile(profile);
        SetActiveParameterSource(SourceCode(IsZoGivenProfile(profile) ? TParameterSource::SpeedProfileGivenZo
                                                                      : TParameterSource::SpeedProfile));
        return;
    }
    TMapObject* riProfile = GetRiProfile();
    const auto riProfiles = RiProfileList();
    if (riProfile == gone || !Contains(riProfiles, riProfile))
        riProfile = FirstOtherThan(riProfiles, gone);
    if (riProfile != nullptr) {
        SetRiProfile(riProfile);
        SetActiveParameterSource(SourceCode(TParameterSource::RichardsonProfile));
        return;
    }
    TMapObject* speedSensor = GetUStarSensor();
    const auto speedSensors = GivenSpeedSensors();
    if (speedSensor == gone || !Contains(speedSensors, speedSensor))
        speedSensor = FirstOtherThan(speedSensors, gone);
    if (speedSensor != nullptr) {
        SetUStarSensor(speedSensor);
        SetActiveParameterSource(SourceCode(TParameterSource::SpeedSensor));
        return;
    }
    SetActiveParameterSource(SourceCode(TParameterSource::Given));
}

void TMOSurfaceLayerModel::UpdateParametersAutomatically(TMapObject* s, const TSensorEvent& event)
{
    if (IsSpeedSensorKind(s->Kind)) {
        if (event.Available) {
            if (ActiveParameterSource == TParameterSource::Given) {
                SetUStarSensor(s);
                SetActiveParameterSource(SourceCode(TParameterSource::SpeedSensor));
            }
            if (ActiveParameterSource == TParameterSource::SpeedSensor)
                SetWarningCode(73, GivenSpeedSensors().size() >= 2);
        } else if (event.Unavailable && ActiveParameterSource == TParameterSource::SpeedSensor) {
            SetWarningCode(73, GivenSpeedSensors().size() >= 2);
            if (s == GetUStarSensor()) {
                TMapObject* next = FirstOtherThan(GivenSpeedSensors(), s);
                SetUStarSensor(next);
                if (next == nullptr)
                    SetActiveParameterSource(SourceCode(TParameterSource::Given));
            }
        }
        UpdateSourceErrors();
        return;
    }
    if (s->Kind == TKind::SonicAnemometer) {
        // A sonic already in use stays in use: a second one is only noted as ignored.
        const auto sonics = GivenSensors(TKind::SonicAnemometer);
        if (event.Available) {
            if (ActiveParameterSource != TParameterSource::Sonic) {
                SetSonicAnemometer(s);
                SetActiveParameterSource(SourceCode(TParameterSource::Sonic));
            } else {
                SetWarningCode(77, sonics.size() >= 2);
            }
            SetStabilityMode(3);
        } else if (event.Unavailable && ActiveParameterSource == TParameterSource::Sonic) {
            SetWarningCode(77, sonics.size() >= 2);
            if (TMapObject* next = FirstOtherThan(sonics, s))
                SetSonicAnemometer(next);
            else
                FallBackFromSonic(s);
        }
        return;
    }
    // Profiles: a sonic in use keeps its place; otherwise the profiles and speed sensors by priority.
    if (ActiveParameterSource != TParameterSource::Sonic)
        AutoSelectParameterSources();
}

void TMOSurfaceLayerModel::UpdateDirectionAutomatically(TMapObject* s, const TSensorEvent& event)
{
    if (s->Kind == TKind::StandardAnemometer || s->Kind == TKind::WindVane) {
        if (event.Available) {
            if (DirectionSource == TDirectionSource::Given) {
                DirectionSensors.assign(1, s);
                SetDirectionSource(SourceCode(TDirectionSource::Sensors));
            } else {
                AutoSelectDirectionSources();
            }
        } else if (event.Unavailable && Contains(DirectionSensors, s)) {
            std::erase(DirectionSensors, s);
            if (!DirectionSensors.empty()) {
                SetValid(false);
                UpdateSourceErrors();
            } else {
                AutoSelectDirectionSources();
            }
            MarkChanged(SourceListChanged, true);
        }
        return;
    }
    if (s->Kind != TKind::SonicAnemometer)
        return;
    // The sonic that gives the parameters gives the direction too, alone, whether or not directions are
    // averaged.
    const auto sonics = GivenSensors(TKind::SonicAnemometer);
    TMapObject* parameterSonic = GetSonicAnemometer();
    if (parameterSonic == s && !Contains(sonics, s))
        parameterSonic = nullptr;
    const bool given = s->GivenMode == 0 && s->Enabled && !s->BeingDestroyed;
    if (event.Available) {
        TMapObject* sonic = parameterSonic != nullptr ? parameterSonic : s;
        DirectionSensors.assign(1, sonic);
        SetDirectionSource(SourceCode(TDirectionSource::Sensors));
        SetValid(false);
    } else if (event.Unavailable) {
        if (parameterSonic != nullptr) {
            DirectionSensors.assign(1, parameterSonic);
        } else {
            const auto vanes = GivenSensors(TKind::WindVane);
            const auto anemometers = GivenSensors(TKind::StandardAnemometer);
            if (vanes.size() + anemometers.size() < 2) {
                DirectionSensors.clear();
                for (const auto* group : {&sonics, &vanes, &anemometers})
                    if (DirectionSensors.empty())
                        if (TMapObject* first = FirstOtherThan(*group, s))
                            DirectionSensors.push_back(first);
            } else {
                AutoSelectDirectionSources();
            }
        }
        SetDirectionSource(SourceCode(DirectionSensors.empty() ? TDirectionSource::Given : TDirectionSource::Sensors));
        SetValid(false);
        MarkChanged(SourceListChanged, true);
    } else if (event.StatisticGiven >= 0) {
        if (given && DirectionSource == TDirectionSource::Given) {
            DirectionSensors.assign(1, s);
            SetDirectionSource(SourceCode(TDirectionSource::Sensors));
        } else if (given) {
            AutoSelectDirectionSources();
        }
    } else if (event.StatisticCalculated >= 0) {
        if (s->GivenMode != 0 && Contains(DirectionSensors, s))
            AutoSelectDirectionSources();
    }
    UpdateSourceErrors();
}

void TMOSurfaceLayerModel::UpdateParametersManually(TMapObject* s, const TSensorEvent& event)
{
    if (UStarSource == TUStarSource::SpeedSensor && IsSpeedSensorKind(s->Kind)) {
        if (event.Available && GetUStarSensor() == nullptr)
            SetUStarSensor(s);
        else if (event.Unavailable && s == GetUStarSensor())
            SetUStarSensor(FirstOtherThan(GivenSpeedSensors(), s));
    }
    if (s->Kind == TKind::Profile) {
        if (UStarSource == TUStarSource::RichardsonProfile || StabilitySource == TStabilitySource::RichardsonProfile) {
            const auto profiles = RiProfileList();
            if (GetRiProfile() == nullptr && Contains(profiles, s))
                SetRiProfile(s);
            else if (s == GetRiProfile() && !Contains(profiles, s))
                SetRiProfile(FirstOtherThan(profiles, s));
        }
        if (UStarSource == TUStarSource::SpeedProfile || ZoSource == TZoSource::SpeedProfile || StabilitySource == TStabilitySource::SpeedProfile) {
            const auto profiles = SpeedProfileList();
            if (GetSpeedProfile() == nullptr && Contains(profiles, s))
                SetSpeedProfile(s);
            else if (s == GetSpeedProfile() && !Contains(profiles, s))
                SetSpeedProfile(FirstOtherThan(profiles, s));
        }
    }
    if ((UStarSource == TUStarSource::Sonic || ZoSource == TZoSource::Sonic || StabilitySource == TStabilitySource::Sonic) && s->Kind == TKind::SonicAnemometer) {
        const auto sonics = GivenSensors(TKind::SonicAnemometer);
        if (event.Available && GetSonicAnemometer() == nullptr && Contains(sonics, s))
            SetSonicAnemometer(s);
        else if (event.Unavailable && s == GetSonicAnemometer())
            SetSonicAnemometer(FirstOtherThan(sonics, s));
    }
}

void TMOSurfaceLayerModel::UpdateDirectionManually(TMapObject* s, const TSensorEvent& event)
{
    if (DirectionSource != TDirectionSource::Sensors || !Contains(DirectionSensors, s))
        return;
    const bool sonicLost = s->Kind == TKind::SonicAnemometer && event.StatisticCalculated >= 0 && s->GivenMode != 0;
    if (!event.Unavailable && !sonicLost)
        return;
    std::erase(DirectionSensors, s);
    UpdateSourceErrors();
    SetValid(false);
    MarkChanged(SourceListChanged, true);
}

void TMOSurfaceLayerModel::UpdateStatisticsManually(TMapObject* s, const TSensorEvent& event)
{
    std::vector<TMapObject*>* lists[] = {&SigmaUSensors, &SigmaVSensors, &SigmaWSensors};
    const uint8_t sources[] = {SigmaUSource, SigmaVSource, SigmaWSource};
    bool removed = false;
    for (int component = 0; component < 3; ++component) {
        std::vector<TMapObject*>& list = *lists[component];
        if ((sources[component] == TSigmaSource::StatisticsSensor || sources[component] == TSigmaSource::Sonic) && FirstOf(list) == s &&
            (event.Unavailable || event.StatisticCalculated == component)) {
            std::erase(list, s);
            removed = true;
        }
    }
    if (!removed)
        return;
    UpdateSourceErrors();
    SetValid(false);
    MarkChanged(SourceListChanged, true);
}

void TMOSurfaceLayerModel::OnSensorChanged(TMapObject* s, uint8_t c)
{
    if (s == nullptr || !ClockIdle())
        return;
    const TSensorEvent event = ClassifyChange(s, c);
    if (!event.Available && !event.Unavailable && event.StatisticGiven < 0 && event.StatisticCalculated < 0)
        return;
    if (AutoParameterSources)
        UpdateParametersAutomatically(s, event);
    else
        UpdateParametersManually(s, event);
    if (AutoStatisticsSources)
        AutoSelectStatisticsSources();
    else
        UpdateStatisticsManually(s, event);
    if (AutoDirectionSources)
        UpdateDirectionAutomatically(s, event);
    else
        UpdateDirectionManually(s, event);
}

void TMOSurfaceLayerModel::ReactToSourceChange(TMapObject* s, uint8_t c, bool parameters, bool direction,
                                               bool statistics)
{
    const TSensorEvent event = ClassifyChange(s, c);
    if (!event.Available && !event.Unavailable && event.StatisticGiven < 0 && event.StatisticCalculated < 0)
        return;
    // Automatic selection follows one change at a time: what is in use stays unless it went.
    if (parameters) {
        if (AutoParameterSources)
            UpdateParametersAutomatically(s, event);
        else
            UpdateParametersManually(s, event);
    }
    if (statistics) {
        if (AutoStatisticsSources)
            AutoSelectStatisticsSources();
        else
            UpdateStatisticsManually(s, event);
    }
    if (direction) {
        if (AutoDirectionSources)
            UpdateDirectionAutomatically(s, event);
        else
            UpdateDirectionManually(s, event);
    }
    UpdateSourceErrors();
}

void TMOSurfaceLayerModel::RemoveFromSourceLists(const TMapObject* object)
{
    for (auto* list : {&UStarSensors, &DirectionSensors, &SigmaUSensors, &SigmaVSensors, &SigmaWSensors,
                       &SonicAnemometers, &SpeedProfiles, &RiProfiles})
        std::erase(*list, object);
}

// ---- Reactions to other objects ---------------------------------------------------------------------

void TMOSurfaceLayerModel::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TWindModel::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this)
        return;
    if (Project != nullptr && Project->NotifyChanges) {
        // Nested notices (the model's own setters notify) keep the sensor that is arriving.
        TMapObject* const outerArriving = Arriving;
        if (code == ChangeCode::Added)
            Arriving = sender;
        const bool editing = ClockIdle();
        const bool given = sender->GivenMode == 0;
        const bool outdating = code == ChangeCode::Moved || code == 13 || code == 16 || code == StatisticModeChanged;
        switch (static_cast<TKind>(sender->Kind)) {
        case TKind::StandardAnemometer:
        case TKind::CupAnemometer:
        case TKind::SonicAnemometer:
        case TKind::WindVane: {
            const uint8_t kind = sender->Kind;
            if (editing)
                ReactToSourceChange(sender, code, kind != TKind::WindVane,
                                    kind != TKind::CupAnemometer, kind == TKind::SonicAnemometer);
            if (!given)
                break;
            // A sensor the model reads is read again at once while editing; the results go out of date.
            if (code == DirectionChanged && kind != TKind::CupAnemometer) {
                if (DirectionSource == TDirectionSource::Sensors && Contains(DirectionSensors, sender)) {
                    if (editing)
                        CalculateDirection();
                    SetValid(false);
                }
            } else if ((code == 44 || code == 46) && kind != TKind::WindVane) {
                if (UStarSource == TUStarSource::SpeedSensor && sender == GetUStarSensor()) {
                    if (editing)
                        CalculateUStarFromSpeed();
                    SetValid(false);
                }
            } else if (outdating || (code == StatisticSwitched && kind == TKind::SonicAnemometer)) {
                SetValid(false);
            }
            break;
        }
        case TKind::WindStatisticsSensor:
            if (editing)
                ReactToSourceChange(sender, code, false, false, true);
            if (SigmaUSource == TSigmaSource::StatisticsSensor || SigmaVSource == TSigmaSource::StatisticsSensor || SigmaWSource == TSigmaSource::StatisticsSensor) {
                if (code == ChangeCode::GivenModeSwitched || outdating) {
                    SetValid(false);
                } else if (code == StatisticSwitched && sender->CurrentChannelIndex >= 103 &&
                           sender->CurrentChannelIndex <= 105 &&
                           GivesStatistic(sender, sender->CurrentChannelIndex - 103)) {
                    SetValid(false);
                }
                if (ErrorCodes.Has(StatisticsError)) {
                    StatisticsValid = SigmaURatio * SigmaWRatio >= 1.0;
                    SetValid(false);
                    SetErrorCode(StatisticsError, !StatisticsValid);
                }
            }
            break;
        case TKind::Profile:
            if (editing)
                ReactToSourceChange(sender, code, true, false, false);
            if ((code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched ||
                 code == WindFieldSensorsChanged || code == ProfileTypeChanged || code == ChangeCode::Moved) &&
                (UStarSource == TUStarSource::SpeedProfile || ZoSource == TZoSource::SpeedProfile || StabilitySource == TStabilitySource::SpeedProfile))
                SetValid(false);
            break;
        case TKind::MapSurface:
            if ((code == 36 || code == 37) && !sender->BeingDestroyed) {
                const auto* surface = dynamic_cast<const TGroundSurface*>(sender);
                if (surface != nullptr && surface->RoughnessUnknown == 0) {
                    SynchronizeStability();
                    MarkChanged(StabilityChanged, true);
                    SetValid(false);
                }
            }
            break;
        case TKind::Compass:
            if (code == DirectionChanged)
                SetValid(false);
            break;
        case TKind::TemperatureField: {
            // The screen temperature feeds the model only while the user gives it; while sensors are used
            // the field writes the model's own estimate back into it every step, which must not outdate
            // the model in the middle of that step.
            const auto* field = dynamic_cast<const TTemperatureField*>(sender);
            const bool screenGiven = field != nullptr && field->UseSensors == 0;
            if ((code == ChangeCode::ValidSwitched && !sender->IsValid()) ||
                ((code == 51 || code == 52 || code == 99) && screenGiven) ||
                (code == ChangeCode::GivenModeSwitched && sender->CurrentChannelIndex == 51))
                SetValid(false);
            break;
        }
        case TKind::WindField:
            if (code == WindFieldSensorsChanged)
                UpdateSourceErrors();
            break;
        default:
            break;
        }
        // The first measured anemometer drives the present-conditions class.
        if (StabilityMode == 0 && (code == 44 || code == 13 || code == 46 || code == 16) &&
            sender == FirstMeasuredAnemometer()) {
            UpdateClassFromConditions();
            MarkChanged(StabilityChanged, true);
            if (StabilitySource == TStabilitySource::Given)
                SetValid(false);
        }
        Arriving = outerArriving;
    }
    // A deleted object never stays in a list, even when it went during a run.
    if (code == ChangeCode::Removed)
        RemoveFromSourceLists(sender);
}

// ---- Reset of invalid parameters, clock, run and reset events ----------------------------------------

void TMOSurfaceLayerModel::ResetInvalidParameters(bool showNotice)
{
    const bool allValid = UStarValid && ZoValid && MOLengthValid && DirectionValid && StatisticsValid;
    const bool resetErrors = ErrorCodes.Has(StatisticsError) || ErrorCodes.Has(UStarRangeError) ||
                             ErrorCodes.Has(51) || ErrorCodes.Has(StabilityError);
    if (allValid && !resetErrors)
        return;
    TSurfaceLayerModelDefaults& defaults = Session().Program.Defaults.SurfaceLayerModel;
    if (defaults.ShowResetNotice && showNotice) {
        // The notice's check box writes the option back; headless runs show nothing.
        TBusy busy(*this);
        CurrentDialogService().Execute("TUserMessageForm", *this, false);
    }
    if (!ZoValid && (ZoSource != TZoSource::Given || showNotice)) {
        if (TGroundSurface* surface = GetMapSurface())
            surface->SetZo(0.01);
        ZoValid = true;
    }
    if ((ErrorCodes.Has(StabilityError) || !MOLengthValid) && (StabilitySource != TStabilitySource::Given || showNotice)) {
        MOLength = NeutralMOLength;
        MOLengthValid = true;
        SetErrorCode(StabilityError, false);
        SetWarningCode(StabilityWarning, false);
        switch (StabilityMode) {
        case 0: SetConditionsClass(3); break;
        case 1: SetGeneralClass(3); break;
        case 2: SetPGClass(3); break;
        case 4: SetRichardsonNumber(0.0); break;
        default: break;
        }
    }
    if ((ErrorCodes.Has(UStarRangeError) || !UStarValid) && (UStarSource != TUStarSource::Given || showNotice)) {
        double uStar = 0.5;
        if (StatisticsValid) {
            if (SigmaURatio > 0.0)
                uStar = SigmaU / SigmaURatio;
            else if (SigmaVRatio > 0.0)
                uStar = SigmaV / SigmaVRatio;
            else if (SigmaWRatio > 0.0)
                uStar = SigmaW / SigmaWRatio;
        }
        SetUStar(uStar);
        UStarValid = true;
    }
    // T* from u* and L; an L still at or near 0 gives no temperature scale rather than an infinite one.
    SetTStar(std::fabs(MOLength) > 1e-8 ? UStar * UStar * 293.15 / (3.9224 * MOLength) : 0.0);
    if (!DirectionValid && (DirectionSource != TDirectionSource::Given || showNotice)) {
        SetDirection(0.0);
        DirectionValid = true;
    }
    if (!StatisticsValid) {
        SigmaURatio = DefaultSigmaURatio;
        SigmaVRatio = DefaultSigmaVRatio;
        SigmaWRatio = DefaultSigmaWRatio;
        SigmaWRatioNeutral = DefaultSigmaWRatio;
        SigmaU = SigmaURatio * UStar;
        SigmaV = SigmaVRatio * UStar;
        SigmaW = SigmaWRatio * UStar;
        SigmaU2 = SigmaU * SigmaU;
        SigmaV2 = SigmaV * SigmaV;
        SigmaW2 = SigmaW * SigmaW;
        UStar2 = UStar * UStar;
        CovarianceUW = -UStar2 * std::sin(Direction);
        CovarianceVW = -UStar2 * std::cos(Direction);
        StatisticsValid = true;
    }
    CalculateDirectlySpecified();
    for (int code : {StatisticsError, StabilityError, UStarRangeError, 51})
        SetErrorCode(code, false);
    SetValid(false);
}

void TMOSurfaceLayerModel::ClearChangeSet()
{
    if (Session().Project.SimulationAtRest)
        ResetInvalidParameters(false);
    TWindModel::ClearChangeSet();
}

void TMOSurfaceLayerModel::OnRunEvent(int event, int argument)
{
    if (event == RunEvent::Stopped)
        ResetInvalidParameters(false);
    else if (event == RunEvent::Rewound)
        ResetInvalidParameters(true);
    TWindModel::OnRunEvent(event, argument);
}

void TMOSurfaceLayerModel::OnResetRequest()
{
    TWindModel::OnResetRequest();
    if (StabilitySource == TStabilitySource::RichardsonProfile)
        SetStabilityMode(4);
    else if (StabilitySource != TStabilitySource::Given)
        SetStabilityMode(3);
    if (AutoParameterSources && !GivenSensors(TKind::SonicAnemometer).empty())
        SetStabilityMode(3);
    if (UStarSource == TUStarSource::Given && AutoParameterSources)
        if (TMapObject* anemometer = FirstMeasuredAnemometer())
            OnSensorChanged(anemometer, ChangeCode::Added);
    UpdateSourceErrors();
    ResetInvalidParameters(false);
}

// ---- Messages -----------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::AppendErrorMessages(TStringList& list) const
{
    const auto add = [&](const std::string& text) { list.AddObject(Name + text, this); };
    if (ErrorCodes.Has(StatisticsError)) {
        if (!UStarValid)
            add(": U* not valid.");
        if (!ZoValid)
            add(": Zo not valid.");
        if (!MOLengthValid)
            add(": L  not valid.");
        if (!DirectionValid)
            add(": direction not valid.");
        if (!StatisticsValid)
            add(": Schwartz inequality violated in wind statistics.");
    }
    if (ErrorCodes.Has(78)) {
        static constexpr const char* Lower[] = {"sigma U", "sigma V", "sigma W"};
        static constexpr const char* Upper[] = {"Sigma U", "Sigma V", "Sigma W"};
        const uint8_t sources[] = {SigmaUSource, SigmaVSource, SigmaWSource};
        const TMapObject* selected[] = {GetSigmaUSensor(), GetSigmaVSensor(), GetSigmaWSensor()};
        bool missingOnMap[3] = {false, false, false};
        bool anyMissing = false;
        for (int i = 0; i < 3; ++i) {
            missingOnMap[i] = sources[i] == TSigmaSource::StatisticsSensor && StatisticsSensorsGiving(i).empty();
            anyMissing = anyMissing || missingOnMap[i];
        }
        if (!anyMissing) {
            bool any = false;
            for (int i = 0; i < 3; ++i)
                if (sources[i] == TSigmaSource::StatisticsSensor && selected[i] == nullptr) {
                    add(std::string(": no ") + Lower[i] + " sensor selected; required by present mode.");
                    any = true;
                }
            if (!any)
                add(": wind statistics mode not matched by available sensor(s).");
        } else {
            for (int i = 0; i < 3; ++i)
                if (missingOnMap[i])
                    add(std::string(": no valid ") + Upper[i] + " sensor on map; required by present mode.");
        }
    }
    if (ErrorCodes.Has(StabilityError))
        add(StabilityMode == 4 ? ": specified Zi must exceed Zo." : ": specified stability is not valid.");
    if (ErrorCodes.Has(UStarRangeError))
        add(": U* outside allowed range");
    if (ErrorCodes.Has(73))
        add(": no valid speed sensors on map; required by present mode.");
    if (ErrorCodes.Has(74))
        add(": no Richardson number profiles on map; required by present mode.");
    if (ErrorCodes.Has(75))
        add(": no valid profiles on map; required by present mode.");
    if (ErrorCodes.Has(77))
        add(GivenSensors(TKind::SonicAnemometer).empty()
                ? ": no valid sonic anemometers on map; required by present mode."
                : ": no sonic anemometers selected; required by present mode.");
    if (ErrorCodes.Has(80)) {
        const bool sensorsExist = !GivenSensors(TKind::SonicAnemometer).empty() ||
                                  !GivenSensors(TKind::StandardAnemometer).empty() ||
                                  !GivenSensors(TKind::WindVane).empty();
        add(!AutoDirectionSources && sensorsExist ? ": no direction sensors selected; required by present mode."
                                                  : ": no valid direction sensors on map; required by present mode.");
    }
}

void TMOSurfaceLayerModel::AppendWarningMessages(TStringList& list) const
{
    TWindModel::AppendWarningMessages(list);
    const auto add = [&](const std::string& text) { list.AddObject(Name + text, this); };
    const std::size_t sonics = GivenSensors(TKind::SonicAnemometer).size();
    const std::size_t anemometers = GivenSensors(TKind::StandardAnemometer).size();
    const std::size_t vanes = GivenSensors(TKind::WindVane).size();
    const std::size_t cups = GivenSensors(TKind::CupAnemometer).size();
    if (WarningCodes.Has(UStarSpecifiedWarning))
        add(std::string(": U* is directly specified") +
            (sonics + anemometers + cups == 0 ? "; no sensor data available." : ""));
    if (WarningCodes.Has(DirectionSpecifiedWarning))
        add(std::string(": wind direction is directly specified") +
            (sonics + anemometers + vanes == 0 ? "; no sensor data available." : ""));
    if (WarningCodes.Has(StabilityWarning)) {
        if (std::fabs(MOLength) < 2.0)
            add(": MO length is small.");
        else if (StabilityMode == 4)
            add(": specified Ri exceeded Ric; reset to 0.19.");
        else
            add(": specified MO Length (or equivalent) is unlikely to be valid.");
    }
    if (WarningCodes.Has(ManualSourcesWarning)) {
        std::string groups;
        if (!AutoParameterSources && !AutoDirectionSources && !AutoStatisticsSources)
            groups = "all";
        else if (!AutoParameterSources && !AutoDirectionSources)
            groups = "parameter and direction";
        else if (!AutoDirectionSources && !AutoStatisticsSources)
            groups = "direction and statistics";
        else if (!AutoParameterSources && !AutoStatisticsSources)
            groups = "parameter and statistics";
        else
            groups = !AutoParameterSources ? "parameter" : !AutoDirectionSources ? "direction" : "statistics";
        add(": " + groups + " data sources are selected by user.");
    }
    if (WarningCodes.Has(73))
        add(": one or more speed sensors are being ignored.");
    if (WarningCodes.Has(74))
        add(": one or more Richardson number profiles are being ignored.");
    if (WarningCodes.Has(75))
        add(": one or more wind speed profiles are being ignored.");
    if (WarningCodes.Has(77)) {
        const long n = static_cast<long>(sonics) - static_cast<long>(SonicAnemometers.size());
        add(n == 1 ? std::string(": one given-mode sonic anemometer is being ignored.")
                   : ": " + CountText(n) + " given-mode sonic anemometers are being ignored.");
    }
    if (WarningCodes.Has(78))
        add(": one or more wind statistics sensors are being ignored.");
    if (WarningCodes.Has(80) && anemometers + vanes > 0) {
        const long n = static_cast<long>(sonics + anemometers + vanes) - static_cast<long>(DirectionSensors.size());
        add(n == 1 ? std::string(": one direction sensor is being ignored.")
                   : ": " + CountText(n) + " direction sensors are being ignored.");
    }
}

void TMOSurfaceLayerModel::AppendNoticeMessages(TStringList& list) const
{
    TWindModel::AppendNoticeMessages(list);
    if (NoticeCodes.Has(StabilityDefaultNotice))
        list.AddObject(Name + ": stability not changed from default.", this);
    if (NoticeCodes.Has(80))
        list.AddObject(Name + ": direction calculated as average of data from specified sources.", this);
}

// ---- Summary ----------------------------------------------------------------------------------------

namespace {
constexpr int MissingSourceTag = 3;
constexpr int PresentSourceTag = 4;
} // namespace

void TMOSurfaceLayerModel::WriteSummary(TStringList& list) const
{
    list.Add(" " + GetDisplayName() + NameSeparatorText, HeadingLineTag);
    const TProjectState& flags = Session().Project;
    if (!flags.SimulationDone && !flags.SingleStepMode && !flags.StepCompleted) {
        if (flags.SimulationPaused)
            list.Add("Model is paused.", StateLineTag);
        else if (flags.SimulationRunning)
            list.Add("Model is running.", StateLineTag);
        else if (flags.SimulationAtRest)
            list.Add(ErrorCodes.Empty() ? "Model is ready." : "Model is not ready.", StateLineTag);
    } else if (IsValid()) {
        list.Add(RunCompletedText, StateLineTag);
    } else if (!flags.SimulationRunning) {
        list.Add(StepCancelledText + NameSeparatorText, NotEnabledLineTag);
    }
    list.Add("Parameter values:", StateLineTag);
    auto* self = const_cast<TMOSurfaceLayerModel*>(this);
    for (int index = 0; index < DataBus->Count(); ++index) {
        TDataChannel* channel = DataBus->GetChannel(index);
        if (channel == nullptr)
            continue;
        const bool output = channel->IsCalculated();
        std::string separator = NameSeparatorText;
        std::string marker = output ? CalculatedSuffixText : GivenSuffixText;
        if (channel == Channels[DirectionChannelIndex]) {
            const bool sonicListed = std::any_of(DirectionSensors.begin(), DirectionSensors.end(), [](const TMapObject* s) {
                return s != nullptr && s->Kind == TKind::SonicAnemometer;
            });
            marker = output && (sonicListed || DirectionSensors.size() != 1) ? CalculatedSuffixText : GivenSuffixText;
        } else if (channel == Channels[MOLengthChannelIndex]) {
            if (StabilityMode == 3)
                continue;
            marker = CalculatedSuffixText;
        } else if (channel == Channels[ResidualChannelIndex]) {
            if (UStarSource <= SourceCode(TUStarSource::RichardsonProfile))
                continue;
            marker = CalculatedSuffixText;
        } else if (channel == Channels[TStarChannelIndex]) {
            marker = CalculatedSuffixText;
        } else if (channel == Channels[SigmaWChannelIndex] && MOLength < 0.0) {
            separator = " @ 1.5m: ";
        }
        list.Add(IndentText + channel->Label + separator + self->GetChannelTextDefault(channel) + marker, PlainLineTag);
    }
    if (ShowDataSources)
        WriteDataSources(list);
}

std::string TMOSurfaceLayerModel::ProfileSourceText(const TMapObject* profile) const
{
    std::string text = ProfileModeOf(profile) == ProfileMode::FullFit ? "Speed & temperature profile" : "Speed profile";
    if (profile == nullptr)
        return text + std::string(MissingText);
    // The profile's display name reads "Profile on " + its tower's display name.
    const std::string name = profile->GetDisplayName();
    const std::string prefix = "Profile on ";
    return text + " on " + (name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name);
}

void TMOSurfaceLayerModel::WriteDataSources(TStringList& list) const
{
    list.Add("Data sources: ", StateLineTag);
    const std::string specified(DirectlySpecifiedText);
    const std::string missing(MissingText);
    const auto line = [&](const std::string& title, const std::string& source, bool present) {
        list.Add(IndentText + title + source, present ? PresentSourceTag : MissingSourceTag);
    };
    const auto named = [&](const TMapObject* object, const std::string& fallback) {
        return object != nullptr ? object->GetDisplayName() : fallback + missing;
    };
    const TMapObject* sonic = GetSonicAnemometer();
    const TMapObject* profile = GetSpeedProfile();
    const TMapObject* riProfile = GetRiProfile();
    const std::string riText = std::string("Richardson number profile") + (riProfile == nullptr ? missing : "");
    switch (static_cast<TUStarSource>(UStarSource)) {
    case TUStarSource::SpeedSensor: line("u*: ", named(GetUStarSensor(), " given-mode wind speed sensor"), GetUStarSensor() != nullptr); break;
    case TUStarSource::RichardsonProfile: line("u*: ", riText, riProfile != nullptr); break;
    case TUStarSource::SpeedProfile: line("u*: ", ProfileSourceText(profile), profile != nullptr); break;
    case TUStarSource::Sonic: line("u*: ", named(sonic, " a sonic anemometer"), sonic != nullptr); break;
    default: line("u*: ", specified, true); break;
    }
    switch (static_cast<TZoSource>(ZoSource)) {
    case TZoSource::SpeedProfile: line("Zo: ", ProfileSourceText(profile), profile != nullptr); break;
    case TZoSource::Sonic: line("Zo: ", named(sonic, "sonic anemometer"), sonic != nullptr); break;
    default: line("Zo: ", specified + " (Map Surface)", true); break;
    }
    switch (static_cast<TStabilitySource>(StabilitySource)) {
    case TStabilitySource::RichardsonProfile: line("L: ", riText, riProfile != nullptr); break;
    case TStabilitySource::SpeedProfile: line("L: ", ProfileSourceText(profile), profile != nullptr); break;
    case TStabilitySource::Sonic: line("L: ", named(sonic, "sonic anemometer"), sonic != nullptr); break;
    default: line("L: ", specified, true); break;
    }
    if (DirectionSource == TDirectionSource::Given)
        line("Wind direction: ", specified, true);
    else if (DirectionSensors.empty())
        line("Wind direction: ", "given-mode speed sensor" + missing, false);
    else if (DirectionSensors.size() == 1)
        line("Wind direction: ", DirectionSensors.front()->GetDisplayName(), true);
    else
        line("Wind direction: ", CountText(static_cast<long>(DirectionSensors.size())) + " given-mode direction sensors.",
             true);
    const std::pair<const char*, std::pair<uint8_t, const TMapObject*>> sigmas[] = {
        {"Sigma U: ", {SigmaUSource, GetSigmaUSensor()}},
        {"Sigma V: ", {SigmaVSource, GetSigmaVSensor()}},
        {"Sigma W: ", {SigmaWSource, GetSigmaWSensor()}}};
    for (const auto& [title, entry] : sigmas) {
        const auto [source, sensor] = entry;
        if (source == TSigmaSource::Ratios)
            line(title, std::string(DefaultModelText), true);
        else
            line(title, named(sensor, source == TSigmaSource::StatisticsSensor ? "wind statistics sensor" : "sonic anemometer"), sensor != nullptr);
    }
}

// ---- Channels -----------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::ConvertLegacyChannels()
{
    DataBus->DeleteChannelAt(1);
    if (TDataChannel* channel = DataBus->GetChannel(0))
        channel->SetMode(this, ChannelMode::GivenOrCalculated);
    for (int index = 1; index <= 4; ++index)
        if (TDataChannel* channel = DataBus->GetChannel(index))
            channel->SetMode(this, ChannelMode::Output);
    DataBus->InsertLinkedChannel(ChannelMode::GivenOrCalculated, "Direction angle (" + AngleUnitName(DirectionUnits) + ")",
                                 true, &DirectionChannelComputed, 2);
    DataBus->AddChannel(ChannelMode::Output, "T* (" + TemperatureUnitName(TemperatureUnits) + ")", true);
    DataBus->AddChannel(ChannelMode::Output, "Residual value", true);
}

bool TMOSurfaceLayerModel::HasChannels(TMapObject* other) const
{
    if (other == nullptr || other->Kind != TKind::InputDataFile)
        return true;
    return !(UStarChannelComputed != 0 && StabilityChannelComputed != 0 && DirectionChannelComputed != 0);
}

void TMOSurfaceLayerModel::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    TChannelMenu all;
    TWindModel::AddChannelMenuItems(other, all, includeConnected, tag);
    for (const TChannelMenuItem& item : all)
        if (!(item.Channel == Channels[ResidualChannelIndex] && UStarSource <= SourceCode(TUStarSource::RichardsonProfile)))
            owner.Add(item.Name, item.Channel, item.Tag);
}

bool TMOSurfaceLayerModel::IsValidChannel(TDataChannel* channel) const
{
    if (channel == nullptr)
        return false;
    if (channel == Channels[UStarChannelIndex])
        return UStarValid;
    if (channel == Channels[StabilityChannelIndex] || channel == Channels[MOLengthChannelIndex])
        return MOLengthValid;
    if (channel == Channels[ZoChannelIndex])
        return ZoValid;
    if (channel == Channels[DirectionChannelIndex])
        return DirectionValid;
    if (channel == Channels[SigmaUChannelIndex] || channel == Channels[SigmaVChannelIndex] ||
        channel == Channels[SigmaWChannelIndex])
        return StatisticsValid;
    if (channel == Channels[TStarChannelIndex])
        return UStarValid && MOLengthValid;
    if (channel == Channels[ResidualChannelIndex])
        return IsValid() && (UStarSource == TUStarSource::SpeedProfile || UStarSource == TUStarSource::Sonic);
    return false;
}

bool TMOSurfaceLayerModel::WriteChannel(TDataChannel* channel, const std::string& value)
{
    const auto number = [&]() { return ParseNumber(value).value_or(0.0); };
    if (channel != nullptr && channel == Channels[UStarChannelIndex]) {
        SetUStarInUnits(number());
        return true;
    }
    if (channel != nullptr && channel == Channels[StabilityChannelIndex]) {
        switch (StabilityMode) {
        case 0:
            if (!IsValidInteger(value)) {
                SetErrorCode(StabilityError, true);
            } else {
                const double category = number();
                SetConditionsClass(category >= 0.0 && category <= 255.0 ? static_cast<uint8_t>(category) : 255);
            }
            break;
        case 1: {
            const int token = GeneralClassFromToken(value);
            SetGeneralClass(token < 0 ? 255 : static_cast<uint8_t>(token));
            break;
        }
        case 2: {
            const int token = PGClassFromToken(value);
            SetPGClass(token < 0 ? 255 : static_cast<uint8_t>(token));
            break;
        }
        case 3: SetMOLength(number()); break;
        case 4: SetRichardsonNumber(number()); break;
        default: break;
        }
        return !ErrorCodes.Has(StabilityError);
    }
    if (channel != nullptr && channel == Channels[DirectionChannelIndex]) {
        SetDirection(DirectionUnits == 0 ? DegToRad(number()) : number());
        return true;
    }
    if (Project != nullptr)
        Project->ReportError(this, 1, "", 0);
    return false;
}

std::string TMOSurfaceLayerModel::ChannelValue(TDataChannel* channel, bool brief)
{
    const auto format = [&](double value) { return brief ? FormatValue(value) : FormatSignificant(15, value); };
    const bool known = channel != nullptr && std::find(Channels.begin(), Channels.end(), channel) != Channels.end();
    if (!known) {
        CurrentPrompter().MessageBox(Name + ": attempt to read from invalid channel.", ErrorCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Error);
        return MissingValueText;
    }
    if (!IsValidChannel(channel))
        return MissingValueText;
    const auto pick = [](const auto& table, uint8_t index) {
        return index < table.size() ? std::string(table[index]) : MissingValueText;
    };
    if (channel == Channels[UStarChannelIndex])
        return format(GetUStarInUnits());
    if (channel == Channels[StabilityChannelIndex]) {
        switch (StabilityMode) {
        case 0: return pick(ConditionsClassNames, ConditionsClass);
        case 1: return pick(GeneralClassTokens, GeneralClass);
        case 2: return pick(PGClassLetters, PGClass);
        case 3: return format(MOLength);
        default: return format(RichardsonNumber);
        }
    }
    if (channel == Channels[ZoChannelIndex])
        return format(SurfaceZo());
    if (channel == Channels[DirectionChannelIndex]) {
        double direction = std::fmod(Direction, TwoPi);
        if (direction < 0.0)
            direction += TwoPi;
        return FormatValue(DirectionUnits == 0 ? RadToDeg(direction) : direction);
    }
    const std::pair<int, double> ratios[] = {
        {SigmaUChannelIndex, SigmaURatio}, {SigmaVChannelIndex, SigmaVRatio}, {SigmaWChannelIndex, SigmaWRatio}};
    for (const auto& [index, ratio] : ratios)
        if (channel == Channels[static_cast<std::size_t>(index)])
            return UStar == 0.0 ? MissingValueText : format(ratio);
    if (channel == Channels[TStarChannelIndex])
        return format(TStar);
    if (channel == Channels[ResidualChannelIndex])
        return format(Residual);
    return format(MOLength);
}

std::string TMOSurfaceLayerModel::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelValue(channel, false);
}

std::string TMOSurfaceLayerModel::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelValue(channel, true);
}

// ---- Conversion of a model read from an old project file --------------------------------------------

void TMOSurfaceLayerModel::TakeOverFrictionVelocityAnemometer(TMapObject* anemometer,
                                                              const TFrictionVelocityReadout& legacy)
{
    UStar = legacy.GetLegacyFrictionVelocity();
    Direction = legacy.GetApparentDirection();
    TDataBus& bus = anemometer->GetDataBus();
    DataBus->DeleteChannelAt(0);
    if (TDataChannel* uStarChannel = bus.GetChannel(1))
        uStarChannel->SetOwner(this, 0);
    bus.InsertChannel(ChannelMode::GivenOrCalculated, "Wind Speed (" + legacy.GetSpeedUnitName() + ")", true, 1);
    LinkChannels();
    if (TDataChannel* channel = Channels[UStarChannelIndex])
        channel->SetLabel("U* (" + SpeedUnitName(UStarUnits) + ")");
    SetUStarSource(SourceCode(TUStarSource::Given));
    if (TMapObject* vane = NewWindVaneBeside(anemometer, Direction)) {
        if (TDataChannel* direction = bus.GetChannel(2); direction != nullptr && direction->Label != "Enabled")
            direction->SetOwner(vane, 1);
        DirectionSensors.push_back(vane);
    }
    anemometer->RequestDeletion(true);
}

void TMOSurfaceLayerModel::FinishLoading()
{
    if (SetUpDone)
        return;
    constexpr int ChannelLayoutVersion = 26;
    const int version = Project != nullptr ? Project->Version : ChannelLayoutVersion;
    // 1. Channels: the current set (its stability channel comes from step 4), or the old set rearranged.
    if (version < ChannelLayoutVersion) {
        DataBus->Clear();
        DefineChannels();
        DataBus->DeleteChannelAt(StabilityChannelIndex);
    } else {
        ConvertLegacyChannels();
    }
    Channels.fill(nullptr);
    // 2. Beside the atmosphere's icon.
    if (Project != nullptr && Project->Atmosphere != nullptr) {
        Position = TPoint{Project->Atmosphere->Position.x + 35, Project->Atmosphere->Position.y};
        ExactPosition = TDoublePoint{static_cast<double>(Position.x), static_cast<double>(Position.y)};
    }
    // 3. The sources of the old layout.
    ZoSource = StabilitySource  = SourceCode(TStabilitySource::Given);
    DirectionSource  = SourceCode(TDirectionSource::Sensors);
    UStarChannelComputed = 1;
    StabilityChannelComputed = 0;
    DirectionChannelComputed = 1;
    // 4. The stability: taken over from the old stability sensor, else a stability input channel.
    TMapObject* stabilitySensor = FindMapObjectOfKind(TKind::StabilitySensor);
    const auto* settings = dynamic_cast<const TLegacyStabilityReadout*>(stabilitySensor);
    if (stabilitySensor != nullptr && settings != nullptr) {
        const TLegacyStabilitySettings taken = settings->GetStabilitySettings();
        StabilitySpecified = taken.StabilitySpecified;
        RiClamped = taken.RiClamped;
        StabilityMode = taken.StabilityMode;
        ConditionsClass = taken.ConditionsClass;
        GeneralClass = taken.GeneralClass;
        PGClass = taken.PGClass;
        MOLength = taken.MOLength;
        ReservedValue21 = taken.ReservedValue;
        MixingHeight = taken.MixingHeight;
        RichardsonNumber = taken.RichardsonNumber;
        RichardsonHeight = taken.RichardsonHeight;
        StabilityChannelComputed = stabilitySensor->GivenMode;
        if (TDataChannel* channel = stabilitySensor->GetDataBus().GetChannel(0))
            channel->SetOwner(this, StabilityChannelIndex);
        stabilitySensor->RequestDeletion(true);
    } else {
        DataBus->InsertChannel(ChannelMode::Input, StabilityChannelLabel(StabilityMode),
                               StabilityChannelNumeric(StabilityMode), StabilityChannelIndex);
    }
    // 5. Wind speed and direction from the first measured anemometer. One that carried u* on its speed
    // channel hands the value and the channel to the model, and its direction to a new wind vane.
    if (TMapObject* anemometer = FirstMeasuredAnemometer()) {
        const auto* legacy = dynamic_cast<const TFrictionVelocityReadout*>(anemometer);
        if (legacy != nullptr && legacy->IsFrictionVelocityMode())
            TakeOverFrictionVelocityAnemometer(anemometer, *legacy);
        else {
            LinkChannels();
            SetUStarSource(SourceCode(TUStarSource::SpeedSensor));
            UStarSensors.push_back(anemometer);
            DirectionSensors.push_back(anemometer);
        }
    }
    // 6. Statistics from the first wind statistics sensor.
    SigmaUSource = SigmaVSource = SigmaWSource  = SourceCode(TSigmaSource::Ratios);
    if (const auto sensors = StatisticsSensors(); !sensors.empty()) {
        TMapObject* sensor = sensors.front();
        std::vector<TMapObject*>* lists[] = {&SigmaUSensors, &SigmaVSensors, &SigmaWSensors};
        uint8_t* sourcesOf[] = {&SigmaUSource, &SigmaVSource, &SigmaWSource};
        uint8_t* computed[] = {&SigmaUChannelComputed, &SigmaVChannelComputed, &SigmaWChannelComputed};
        const auto* statistics = dynamic_cast<const TWindStatisticsReadout*>(sensor);
        for (int i = 0; i < 3; ++i) {
            const bool unknown = statistics == nullptr || statistics->IsComponentUnknown(i);
            if (!unknown)
                lists[i]->push_back(sensor);
            *sourcesOf[i] = unknown ? 0 : 1;
            *computed[i] = unknown ? 1 : 0;
        }
    }
    // 7. Ratios and T* from the stored statistics.
    if (UStar > 0.0) {
        SigmaURatio = SigmaU / UStar;
        SigmaVRatio = SigmaV / UStar;
        SigmaWRatio = SigmaW / UStar;
        TStar = MOLength != 0.0 ? UStar * UStar * 293.15 / (3.9224 * MOLength) : 0.0;
    } else {
        SigmaURatio = DefaultSigmaURatio;
        SigmaVRatio = DefaultSigmaVRatio;
        SigmaWRatio = DefaultSigmaWRatio;
        TStar = 0.0;
    }
    SigmaWRatioNeutral = SigmaWRatio;
    // 8. and 9.
    ActiveParameterSource = UStarSource != TUStarSource::Given ? 1 : 0;
    LinkChannels();
    UpdateScreenPosition();
    SetUpDone = true;
}
