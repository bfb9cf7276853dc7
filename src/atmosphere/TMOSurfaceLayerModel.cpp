/*
 * Holds the surface-layer parameters (u*, roughness Zo, length L, direction, sigmas) and turns
 * them into wind, turbulence and temperature at a height. They come from defaults, a project file,
 * an old file or text written to a data channel; the three constructors each publish a snapshot
 * before the model joins the project, and other objects read that copy through SurfaceLayerState.
 * A loaded model needs ResolveLinks to bind its channel flags and turn stored ids into pointers.
 * Speeds and sigmas come from the parameters only while the model is valid and from fixed
 * fallbacks otherwise. ResetInvalidParameters brings failed parameters back to usable values on
 * stops, rewinds and resets.
 */
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TMOSurfaceLayerModelDetail.h"

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TProfileResults.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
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

using namespace SurfaceLayerModelDetail;

const QImage& TMOSurfaceLayerModel::Icon()
{
    return MapIcon("MOWINDMODEL");
}

// ---- Construction -----------------------------------------------------------------------------------

namespace {

// A free function because its result is an argument of the base constructor, when no member of the
// model exists yet. Without an atmosphere the icon goes one spacing to the right of the home
// position: 80 + 35 = 115, at height 5.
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
    // The size on the map is that of the icon picture, so a changed picture needs no change here.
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

    // Has to come first: the next line needs the InverseZo of the ground.
    TakeGroundZo();
    // The neutral log law solved for u*, taking the default speed at 10 m: u* = k U / ln(10 / Zo).
    // With Zo = 0.1 m the divisor is ln 100, about 4.6.
    UStar = VonKarmanConstant * DefaultWindSpeed / std::log(10.0 * InverseZo);
    UStar2 = UStar * UStar;
    UseDefaultStatistics();
    CovarianceUW = 0.0;
    // The whole stress lies on the v component, which is what the formula in
    // ResetInvalidParameters gives for a direction of 0.
    CovarianceVW = -UStar2;
    // 1/L = 0 means neutral air. The three products below are stored multiples of 1/L and have to
    // be renewed whenever it changes.
    InverseL = 0.0;
    InverseL66 = 6.6 * InverseL;
    InverseL16 = 16.0 * InverseL;
    InverseLStable = -4.8 * InverseL;
    if (const TGroundSurface* surface = GetMapSurface())
        AirTemperature = surface->Temperature;
    // A roughness the map surface should never hold (10 m or more) would leave no usable u*.
    UStarValid = UStarInRange(UStar);
    SetErrorCode(UStarRangeError, !UStarValid);

    // The list gets at most one anemometer here; without a measured one it stays empty.
    if (TMapObject* anemometer = FirstMeasuredAnemometer())
        UStarSensors.push_back(anemometer);
    SetNoticeCode(StabilityDefaultNotice, true);
    CheckSpecifiedStability();
    // Nothing has been calculated yet: the first step calculates, as it does for a model just read,
    // so that T* and the derived values never stay at their placeholders.
    SetValid(false);
    SetWarningCode(UStarSpecifiedWarning, UStarSource == TUStarSource::Given);
    SetWarningCode(DirectionSpecifiedWarning, DirectionSource == TDirectionSource::Given);
    // Published before the model is added to the project, so objects that hear of its arrival read
    // a filled snapshot.
    PublishSurfaceLayer();
    AddToProject(true);
}

TMOSurfaceLayerModel::TMOSurfaceLayerModel(TProject* project, TProjectStream& stream) : TWindModel(project, stream)
{
    stream.SetClassID(TMOSurfaceLayerModel::ClassID);
    // The numbers are the file format: each must match the same number in Write, and 29 is used by
    // neither. Fields read with a default may be missing from the file.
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
    // Signed in memory but stored as an unsigned byte: 255 in the file becomes -1. The member
    // keeps its initial value when the byte cannot be read.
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
    // Eight lists, two fields each: list 0 has its count at 72 and its ids at 73, list 7 at 86 and
    // 87. The ids wait in PendingSourceIds, because the objects they name may not have been read
    // yet.
    for (int list = 0; list < 8; ++list)
        ReadSourceList(stream, 72 + 2 * list, PendingSourceIds[static_cast<std::size_t>(list)]);
    // Comes after the base has read its part, so kind, name and icon size are the fixed ones
    // whatever the file held.
    SetIdentity();
    PublishSurfaceLayer();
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
    UStarSource = SourceCode(TUStarSource::SpeedSensor);
    ZoSource = StabilitySource = SourceCode(TStabilitySource::Given);
    DirectionSource = SourceCode(TDirectionSource::Sensors);
    SigmaUSource = SigmaVSource = SigmaWSource = SourceCode(TSigmaSource::Ratios);
    ActiveParameterSource = SourceCode(TParameterSource::Given);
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
    // The order of this array is the order of the values in the old file, not a free choice;
    // moving an entry would load the numbers into the wrong fields.
    double* const fields[] = {&InverseZo, &InverseL66, &InverseL16,      &InverseLStable, &SigmaU,       &SigmaU2,
                              &SigmaV,    &SigmaV2,    &SigmaW,          &SigmaW2,        &CovarianceUW, &CovarianceVW,
                              &UStar,     &UStar2,     &ReservedValue14, &WStar2};
    legacy.Skip(4);
    for (double* field : fields)
        legacy.ReadDouble(*field);
    legacy.Skip(4);
    // The old file holds only 1/Zo. A value of 10 gives Zo = 0.1 m; zero or a value that is not
    // finite would give no usable roughness, so the default is taken.
    Zo = InverseZo != 0.0 && std::isfinite(InverseZo) ? 1.0 / InverseZo : TGroundSurface::DefaultZo;
    UStarValid = ZoValid = MOLengthValid = DirectionValid = StatisticsValid = true;
    SetIdentity();
    // With this flag off, ResolveLinks leaves the channels unbound; the old layout differs from
    // the one LinkChannels expects.
    SetUpDone = false;
    PublishSurfaceLayer();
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
    // A list takes two fields: the count in `field` and the ids in the one after it. A null entry
    // is stored as 0 so that the count still matches, and an empty list writes its count alone.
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
    // A missing count reads as 0 and leaves the list empty, which is not an error.
    int32_t count = 0;
    stream.ReadInt32Default(field, count, 0);
    if (count == 0 || !stream.Ok)
        return;
    // The count comes from the file: it must be positive and its ids must all be present in the id
    // field, or the record is damaged and the load fails.
    const uint16_t key = stream.KeyOf(field + 1);
    std::size_t available = 0;
    // Looks up the length of the id field without consuming it, so ReadField below can still find
    // it. The length stays 0 when the field is absent.
    for (const TDataField& data : stream.Fields())
        if (data.Key == key && !data.Consumed) {
            available = data.Length;
            break;
        }
    // A field of 12 bytes holds three ids, so a count of 3 passes and 4 fails. The test stands
    // before the resize, so that a damaged count cannot ask for a huge block of memory.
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
    stream.SetClassID(TMOSurfaceLayerModel::ClassID);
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
    // A value of -1 is written as 255; the reading constructor turns it back.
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
    // The numbers step by two because each list also fills the one after. Richardson profiles come
    // before speed profiles here; the reading loop and the array in ResolveLinks depend on the
    // same order.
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
    // After a failed load the pointers are not looked up; the base may just have found a missing
    // object itself.
    if (Project != nullptr && !Project->LoadOK)
        return;
    if (SetUpDone)
        LinkChannels();
    // The lists in the order of their fields: u*, direction, sigma u, v, w, sonic, Richardson, speed.
    std::vector<TMapObject*>* lists[] = {&UStarSensors,  &DirectionSensors, &SigmaUSensors, &SigmaVSensors,
                                         &SigmaWSensors, &SonicAnemometers, &RiProfiles,    &SpeedProfiles};
    // Entry i of this array belongs to PendingSourceIds[i]. The ids are dropped once they are
    // resolved.
    for (std::size_t i = 0; i < 8; ++i) {
        lists[i]->clear();
        for (int32_t id : PendingSourceIds[i]) {
            TMapObject* object = FindMapObjectById(id);
            // An id without an object fails the whole load. The loop still goes on, so the
            // remaining entries are linked and no null gets into a list.
            if (object == nullptr) {
                if (Project != nullptr)
                    Project->LoadOK = false;
                continue;
            }
            lists[i]->push_back(object);
        }
        PendingSourceIds[i].clear();
    }
    // The ground is read after the model: its given Zo is the state's from now on.
    PublishGivenGroundZo();
}

// ---- Channels ---------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::DefineChannels()
{
    // This flag lives in the map surface, not in the model, so the Zo channel refers to memory of
    // another object. Without a surface it gets null.
    TGroundSurface* surface = GetMapSurface();
    uint8_t* zoFlag = surface != nullptr ? &surface->RoughnessUnknown : nullptr;
    // The order of these calls matters: LinkChannels later fetches the channels from the bus by
    // their index, so the n-th channel added has to be the one its index constant names.
    Channels[UStarChannelIndex] = DataBus->AddChannel(
        ChannelMode::GivenOrCalculated, "U* (" + SpeedUnitName(UStarUnits) + ")", true, &UStarChannelComputed);
    Channels[StabilityChannelIndex] =
        DataBus->AddChannel(ChannelMode::GivenOrCalculated, StabilityChannelLabel(StabilityMode),
                            StabilityChannelNumeric(StabilityMode), &StabilityChannelComputed);
    Channels[ZoChannelIndex] = DataBus->AddChannel(ChannelMode::Output, "Zo (m)", true, zoFlag);
    Channels[DirectionChannelIndex] =
        DataBus->AddChannel(ChannelMode::GivenOrCalculated, "Direction angle (" + AngleUnitName(DirectionUnits) + ")",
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
    // The bus came with the file and already holds the channels; only this model's pointers to
    // them have to be set again.
    for (int i = 0; i < ChannelCount; ++i)
        Channels[static_cast<std::size_t>(i)] = DataBus->GetChannel(i);
    // A file whose bus lacks the length channel gets it here, at the end of the bus.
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
    // Addresses cannot be stored in a file, so the channels of a loaded project are given the
    // addresses of the flags anew. A channel that the bus does not hold is skipped.
    for (const auto& [index, flag] : bindings)
        if (TDataChannel* channel = Channels[static_cast<std::size_t>(index)])
            channel->SetGivenFlag(flag);
}

// An index outside the range gives null, and so does a channel that was not found on the bus.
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
    // Needs a project, and then either the pointer tool or `flag`; with `flag` set the dialog
    // opens whichever tool is active.
    if (Project == nullptr || (!PointerToolOn() && !flag))
        return;
    TBusy busy(*this);
    CurrentDialogService().Execute("TMOSurfaceLayerModelForm", *this, flag);
}

// ---- Helpers ----------------------------------------------------------------------------------------

TGroundSurface* TMOSurfaceLayerModel::GetMapSurface() const
{
    // The project's own link is preferred. The search by kind serves while that link is not set,
    // and the result can still be null, so callers have to test it.
    if (Project != nullptr && Project->MapSurface != nullptr)
        return Project->MapSurface;
    return dynamic_cast<TGroundSurface*>(FindMapObjectOfKind(TKind::MapSurface));
}

double TMOSurfaceLayerModel::SurfaceZo() const
{
    return TGroundSurface::ZoOrDefault(GetMapSurface());
}

// Derives the sigmas from the current u*, which must be set before the call: a ratio of 2.5 and u*
// = 0.4 m/s give sigma 1.0 m/s. The covariances also depend on the direction and are left to the
// caller.
void TMOSurfaceLayerModel::UseDefaultStatistics()
{
    SigmaURatio = DefaultSigmaURatio;
    SigmaVRatio = DefaultSigmaVRatio;
    SigmaWRatio = DefaultSigmaWRatio;
    SigmaWRatioNeutral = DefaultSigmaWRatio;
    UStar2 = UStar * UStar;
    SigmaU = SigmaURatio * UStar;
    SigmaV = SigmaVRatio * UStar;
    SigmaW = SigmaWRatio * UStar;
    SigmaU2 = SigmaU * SigmaU;
    SigmaV2 = SigmaV * SigmaV;
    SigmaW2 = SigmaW * SigmaW;
}

void TMOSurfaceLayerModel::PublishSurfaceLayer()
{
    // Other objects see this copy, not the members, so a changed parameter stays unseen until this
    // method runs again.
    TSurfaceLayerState& state = Published;
    state.Modelled = true;
    // Only u*, Zo and L count here; an invalid direction or invalid statistics do not make the
    // published state invalid.
    state.Valid = UStarValid && ZoValid && MOLengthValid;
    state.UStar = UStar;
    state.Zo = Zo;
    state.MOLength = MOLength;
    state.MixingHeight = MixingHeight;
    state.SigmaUGiven = SigmaUSource != 0;
    state.SigmaVGiven = SigmaVSource != 0;
    state.SigmaURatio = SigmaURatio;
    state.SigmaVRatio = SigmaVRatio;
    state.SigmaWRatioNeutral = SigmaWRatioNeutral;
    PublishGivenGroundZo();
}

TSurfaceLayerState TMOSurfaceLayerModel::SurfaceLayerState() const
{
    return Published;
}

void TMOSurfaceLayerModel::ReportCalculationError()
{
    if (Project != nullptr)
        Project->ReportError(this, CalculationRunError, "", CalculationRunSeverity);
}

// ---- The wind-profile interface ---------------------------------------------------------------------

double TMOSurfaceLayerModel::GetWindDirection() const
{
    // fmod keeps the sign, so the result lies between minus and plus one turn: 7 rad gives about
    // 0.717, while -0.5 stays -0.5. ChannelValue adds the missing turn for display.
    return std::fmod(Direction, TwoPi);
}

double TMOSurfaceLayerModel::GetWindDirectionAt(const double&) const
{
    return std::fmod(Direction, TwoPi);
}

double TMOSurfaceLayerModel::GetWindSpeed(const double& height) const
{
    const double zm = Zo;
    // While the model is not valid the speed does not depend on its u* or L; only its roughness is
    // still used.
    if (!IsValid())
        return NotValidWindSpeed(height, zm);
    return WindSpeedAtHeight(height, UStar, InverseL, zm);
}

double TMOSurfaceLayerModel::GetProfileSpeed(const double& height) const
{
    if (!IsValid())
        return NotValidProfileSpeed(height);
    // Works from the stored InverseZo and PsiMZo instead of computing them for each height, so
    // both have to be in step with Zo and L.
    return ProfileSpeed(height, UStar, InverseL, InverseZo, PsiMZo);
}

double TMOSurfaceLayerModel::NotValidProfileSpeed(double z)
{
    // The neutral log law for a roughness of 0.01 m: at 0.01 m the speed is 0, at 10 m it is ln
    // 1000, about 6.9, times NotValidUStar / k. Heights below 0.01 m give a negative result and z
    // must be above 0.
    return std::log(100.0 * z) * NotValidUStar / VonKarmanConstant;
}

double TMOSurfaceLayerModel::GetWindComponentU(const double& height) const
{
    // A direction of 0 with a speed of 5 gives u = 0 and v = -5; a quarter turn gives u = 5 and v
    // = 0. The direction need not be reduced to one turn first, since sine and cosine repeat.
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
    // Returned as stored, without a validity test and the same at each height; GetCovarianceVW
    // does likewise.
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
    // Unlike sigma u and v, sigma w varies with height, so it is computed from the neutral ratio
    // and L and the stored SigmaW is not used.
    return SigmaWAtHeight(height, UStar, SigmaWRatioNeutral, MOLength, InverseL);
}

double TMOSurfaceLayerModel::GetTurbulentKineticEnergy(const double& height) const
{
    if (!IsValid())
        return NotValidTurbulentKineticEnergy;
    // Half the sum of the three variances, with sigma w taken at this height. Sigmas of 2, 1.5 and
    // 1 give 0.5 (4 + 2.25 + 1) = 3.625.
    const double sigmaW = GetSigmaW(height);
    return 0.5 * (SigmaU * SigmaU + SigmaV * SigmaV + sigmaW * sigmaW);
}

double TMOSurfaceLayerModel::GetQuantity(const int& code, const double& height) const
{
    // An invalid model answers 0 here, whatever the quantity, instead of the fallbacks of the
    // single getters.
    return IsValid() ? TWindModel::GetQuantity(code, height) : 0.0;
}

// ---- Stability functions, temperature profile -------------------------------------------------------

double TMOSurfaceLayerModel::PsiMomentum(const double& z) const
{
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function. The wrappers below do the same.
    return ::PsiMomentum(z, InverseL);
}

double TMOSurfaceLayerModel::PsiHeat(const double& z) const
{
    return ::PsiHeat(z, InverseL);
}

double TMOSurfaceLayerModel::GetTemperatureAt(const double& z) const
{
    const TGroundSurface* surface = GetMapSurface();
    // Without a valid model or a surface there is no profile. The first temperature at hand is
    // then returned for each height: the temperature field's screen temperature, then the surface
    // temperature, then the model's own air temperature.
    if (!IsValid() || surface == nullptr) {
        const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
        if (atmosphere != nullptr && atmosphere->TemperatureField != nullptr)
            return atmosphere->TemperatureField->ScreenTemperature;
        return surface != nullptr ? surface->Temperature : AirTemperature;
    }
    return ::GetTemperatureAt(z, surface->Temperature, Zo, TStar, InverseZo, InverseL);
}

double TMOSurfaceLayerModel::SurfaceTemperatureFrom(double temperature, double z) const
{
    // Goes the other way, from an air temperature at z to the surface. It uses the current T* and
    // L without a validity test, so the caller has to make sure they are set.
    return ::SurfaceTemperatureFrom(temperature, z, Zo, TStar, InverseL);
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

// ---- Reset of invalid parameters, clock, run and reset events ----------------------------------------

void TMOSurfaceLayerModel::ResetInvalidParameters(bool showNotice)
{
    // Parameters are repaired one by one, in an order that matters: L and u* before T*, u* and
    // direction before the statistics derived from them. `showNotice` does more than allow the
    // message: it also lets values given by the user be replaced, which otherwise stay as they
    // are.
    const bool allValid = UStarValid && ZoValid && MOLengthValid && DirectionValid && StatisticsValid;
    const bool resetErrors = ErrorCodes.Has(StatisticsError) || ErrorCodes.Has(UStarRangeError) || ErrorCodes.Has(51) ||
        ErrorCodes.Has(StabilityError);
    if (allValid && !resetErrors)
        return;
    TSurfaceLayerModelDefaults& defaults = Session().Program.Defaults.SurfaceLayerModel;
    if (defaults.ShowResetNotice && showNotice && !CurrentShellView().BatchMode()) {
        // The notice's check box writes the option back; headless and batch runs show nothing, so that
        // a run nobody watches never waits for a person.
        TBusy busy(*this);
        CurrentDialogService().Execute("TUserMessageForm", *this, false);
    }
    // The default roughness is written to the map surface, which holds the Zo of the ground. A
    // given roughness is replaced only with `showNotice`.
    if (!ZoValid && (ZoSource != TZoSource::Given || showNotice)) {
        if (TGroundSurface* surface = GetMapSurface())
            surface->SetZo(TGroundSurface::DefaultZo);
        ZoValid = true;
    }
    if ((ErrorCodes.Has(StabilityError) || !MOLengthValid) &&
        (StabilitySource != TStabilitySource::Given || showNotice)) {
        MOLength = NeutralMOLength;
        MOLengthValid = true;
        SetErrorCode(StabilityError, false);
        SetWarningCode(StabilityWarning, false);
        // Besides L, the quantity the stability is entered by is put back, so it does not keep the
        // value that failed. Mode 3 enters L itself and needs nothing more.
        switch (StabilityMode) {
        case 0: SetConditionsClass(3); break;
        case 1: SetGeneralClass(3); break;
        case 2: SetPGClass(3); break;
        case 4: SetRichardsonNumber(0.0); break;
        default: break;
        }
    }
    if ((ErrorCodes.Has(UStarRangeError) || !UStarValid) && (UStarSource != TUStarSource::Given || showNotice)) {
        // Used when the statistics are invalid or no ratio is positive. Otherwise u* is worked
        // back from the first usable sigma: 1.25 / 2.5 = 0.5 m/s. Testing the ratio for being
        // above 0 avoids a division by zero.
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
    SetTStar(std::fabs(MOLength) > 1e-8 ? UStar * UStar * 293.15 / (VonKarmanGravity * MOLength) : 0.0);
    if (!DirectionValid && (DirectionSource != TDirectionSource::Given || showNotice)) {
        SetDirection(0.0);
        DirectionValid = true;
    }
    // Stands after the repair of u* and direction because it uses both. With a direction of 0 the
    // stress lies wholly on v; at a quarter turn it lies on u.
    if (!StatisticsValid) {
        UseDefaultStatistics();
        CovarianceUW = -UStar2 * std::sin(Direction);
        CovarianceVW = -UStar2 * std::cos(Direction);
        StatisticsValid = true;
    }
    CalculateDirectlySpecified();
    PublishSurfaceLayer();
    for (int code : {StatisticsError, StabilityError, UStarRangeError, 51})
        SetErrorCode(code, false);
    // The values set here are starting points, not results, so the model stays not valid until it
    // has calculated again.
    SetValid(false);
}

void TMOSurfaceLayerModel::ClearChangeSet()
{
    // Parameters are repaired only while the simulation is at rest, so a running one keeps its
    // failures visible. Passing false shows no message and keeps given values. The repair comes
    // before the base clears the change set.
    if (Session().Project.SimulationAtRest)
        ResetInvalidParameters(false);
    TWindModel::ClearChangeSet();
}

void TMOSurfaceLayerModel::OnRunEvent(int event, int argument)
{
    // A stop repairs only what the model derives from sources; a rewind also replaces values given
    // by the user and may show the notice.
    if (event == RunEvent::Stopped)
        ResetInvalidParameters(false);
    else if (event == RunEvent::Rewound)
        ResetInvalidParameters(true);
    TWindModel::OnRunEvent(event, argument);
}

void TMOSurfaceLayerModel::OnResetRequest()
{
    TWindModel::OnResetRequest();
    // Mode 4 works with a Richardson number and mode 3 with L, as WriteChannel shows. A given
    // stability keeps the mode the user chose.
    if (StabilitySource == TStabilitySource::RichardsonProfile)
        SetStabilityMode(4);
    else if (StabilitySource != TStabilitySource::Given)
        SetStabilityMode(3);
    // With automatic sources a sonic anemometer takes precedence: mode 3 replaces the mode 4 that
    // a Richardson profile may have set just above.
    if (AutoParameterSources && !SourceSelection.GivenSensors(TKind::SonicAnemometer).empty())
        SetStabilityMode(3);
    // An anemometer that was there before the reset sends no arrival notice of its own, so it is
    // handled as if it had just been added. This lets a measured source take the place of a given
    // u*.
    if (UStarSource == TUStarSource::Given && AutoParameterSources)
        if (TMapObject* anemometer = FirstMeasuredAnemometer())
            OnSensorChanged(anemometer, ChangeCode::Added);
    // The errors have to be current before the reset, because ResetInvalidParameters decides by
    // them.
    UpdateSourceErrors();
    ResetInvalidParameters(false);
    // Needed although ResetInvalidParameters publishes too: it returns early when nothing is
    // invalid, and the mode or sources may have changed above.
    PublishSurfaceLayer();
}

// ---- Channels -----------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::ConvertLegacyChannels()
{
    // These steps work by position, so their order is fixed. The deletion moves the later channels
    // down by one: the old channels 2 to 5 are the ones numbered 1 to 4 in the loop below. The
    // direction channel is inserted only after that loop, since it would shift them again.
    DataBus->DeleteChannelAt(1);
    if (TDataChannel* channel = DataBus->GetChannel(0))
        channel->SetMode(this, ChannelMode::GivenOrCalculated);
    for (int index = 1; index <= 4; ++index)
        if (TDataChannel* channel = DataBus->GetChannel(index))
            channel->SetMode(this, ChannelMode::Output);
    DataBus->InsertLinkedChannel(ChannelMode::GivenOrCalculated,
                                 "Direction angle (" + AngleUnitName(DirectionUnits) + ")", true,
                                 &DirectionChannelComputed, 2);
    // Added at the end, in the same order as in DefineChannels. The length channel is not made
    // here; LinkChannels adds it when the bus lacks it.
    DataBus->AddChannel(ChannelMode::Output, "T* (" + TemperatureUnitName(TemperatureUnits) + ")", true);
    DataBus->AddChannel(ChannelMode::Output, "Residual value", true);
}

bool TMOSurfaceLayerModel::HasChannels(TMapObject* other) const
{
    // An input data file may feed the results it gives when one is given.
    if (other == nullptr || !KindHasTrait(other->Kind, TKindTrait::FeedsAnyInput))
        return true;
    // True as long as at least one of u*, stability and direction is given, that is, has a flag of
    // 0. Flags of 1, 0, 1 give true; 1, 1, 1 give false.
    return !(UStarChannelComputed != 0 && StabilityChannelComputed != 0 && DirectionChannelComputed != 0);
}

void TMOSurfaceLayerModel::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    // The base fills a list of its own first, so that the residual can be left out while copying.
    // The comparison relies on the order of the source codes: those up to RichardsonProfile count
    // as having no residual.
    TChannelMenu all;
    TWindModel::AddChannelMenuItems(other, all, includeConnected, tag);
    for (const TChannelMenuItem& item : all)
        if (!(item.Channel == Channels[ResidualChannelIndex] &&
              UStarSource <= SourceCode(TUStarSource::RichardsonProfile)))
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
    // T* is computed from u* and L and is only as good as both.
    if (channel == Channels[TStarChannelIndex])
        return UStarValid && MOLengthValid;
    // A residual exists only where u* comes from a speed profile or a sonic anemometer, and only
    // after a valid calculation.
    if (channel == Channels[ResidualChannelIndex])
        return IsValid() && (UStarSource == TUStarSource::SpeedProfile || UStarSource == TUStarSource::Sonic);
    return false;
}

bool TMOSurfaceLayerModel::WriteChannel(TDataChannel* channel, const std::string& value)
{
    // A text that is no number changes nothing: the channel is marked bad.
    const std::optional<double> read = ParseNumber(value);
    if (channel != nullptr && channel == Channels[UStarChannelIndex]) {
        if (!read)
            return false;
        SetUStarInUnits(*read);
        return true;
    }
    if (channel != nullptr && channel == Channels[StabilityChannelIndex]) {
        switch (StabilityMode) {
        case 0:
            // A bad category does not return at once: it raises the stability error, which the
            // return below the switch turns into a failure.
            if (!IsValidInteger(value) || !read) {
                SetErrorCode(StabilityError, true);
            } else {
                const double category = *read;
                // Values outside a byte become 255, because converting such a double is undefined
                // and might land on a real class. An input of 300 gives 255, and so does -1.
                SetConditionsClass(category >= 0.0 && category <= 255.0 ? static_cast<uint8_t>(category) : 255);
            }
            break;
        case 1: {
            const int token = GeneralClassFromToken(value);
            // An unknown word gives a negative token and is passed on as 255, which ChannelValue
            // shows as missing. The next case treats its letters the same way.
            SetGeneralClass(token < 0 ? 255 : static_cast<uint8_t>(token));
            break;
        }
        case 2: {
            const int token = PGClassFromToken(value);
            SetPGClass(token < 0 ? 255 : static_cast<uint8_t>(token));
            break;
        }
        case 3:
        case 4:
            if (!read)
                return false;
            if (StabilityMode == 3)
                SetMOLength(*read);
            else
                SetRichardsonNumber(*read);
            break;
        default: break;
        }
        // The setters return no verdict here; success is read from the stability error they leave
        // behind.
        return !ErrorCodes.Has(StabilityError);
    }
    if (channel != nullptr && channel == Channels[DirectionChannelIndex]) {
        if (!read)
            return false;
        // The direction is kept in radians: with unit 0 an input of 90 is stored as about 1.571,
        // with another unit the number is taken as it is.
        SetDirection(DirectionUnits == 0 ? DegToRad(*read) : *read);
        return true;
    }
    // Reached for null and for channels that are outputs, such as T* or the sigma ratios; nothing
    // is stored.
    if (Project != nullptr)
        Project->ReportError(this, 1, "", 0);
    return false;
}

std::string TMOSurfaceLayerModel::ChannelValue(TDataChannel* channel, bool brief)
{
    const auto format = [&](double value) { return brief ? FormatValue(value) : FormatSignificant(15, value); };
    // The null test comes first because Channels may itself hold null entries, and a null argument
    // would then be found among them.
    const bool known = channel != nullptr && std::find(Channels.begin(), Channels.end(), channel) != Channels.end();
    if (!known) {
        CurrentPrompter().MessageBox(Name + ": attempt to read from invalid channel.", ErrorCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Error);
        return MissingValueText;
    }
    if (!IsValidChannel(channel))
        return MissingValueText;
    const auto pick = [](const auto& table, uint8_t index) {
        // A class code beyond its table, such as the 255 stored for bad input, reads as a missing
        // value instead of indexing past the end.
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
        return format(Zo);
    if (channel == Channels[DirectionChannelIndex]) {
        // Brings the angle into one positive turn: a stored -90 degrees is shown as 270. The brief
        // format is used even when the full one was asked for.
        double direction = std::fmod(Direction, TwoPi);
        if (direction < 0.0)
            direction += TwoPi;
        return FormatValue(DirectionUnits == 0 ? RadToDeg(direction) : direction);
    }
    const std::pair<int, double> ratios[] = {
        {SigmaUChannelIndex, SigmaURatio}, {SigmaVChannelIndex, SigmaVRatio}, {SigmaWChannelIndex, SigmaWRatio}};
    // The ratios are relative to u*, so with u* = 0 they have no meaning and are shown as missing.
    for (const auto& [index, ratio] : ratios)
        if (channel == Channels[static_cast<std::size_t>(index)])
            return UStar == 0.0 ? MissingValueText : format(ratio);
    if (channel == Channels[TStarChannelIndex])
        return format(TStar);
    if (channel == Channels[ResidualChannelIndex])
        return format(Residual);
    // Only the length channel is left at this point, since unknown channels were turned away at
    // the top. It shows L whatever the stability mode is.
    return format(MOLength);
}

std::string TMOSurfaceLayerModel::GetChannelText(TDataChannel* channel, TMapObject*)
{
    // The full form keeps 15 significant digits, so a number read back from the text loses very
    // little.
    return ChannelValue(channel, false);
}

std::string TMOSurfaceLayerModel::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelValue(channel, true);
}
