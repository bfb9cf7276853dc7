/*
 * Turns the chosen sources into surface layer parameters (friction velocity, roughness,
 * Monin-Obukhov length, direction, turbulence) and answers wind and temperature queries from them.
 * Calculate runs parameters, direction and statistics in that order, because later steps read what
 * earlier ones stored. The steps report through CalculationFailed and five validity flags, which
 * are joined into one validity; while that is false, speed and sigma queries fall back on a fixed
 * neutral profile. Setters store a value, announce it and, where it is an input, make the results
 * not valid. Roughness and surface temperature are shared with the map surface.
 */
#include "atmosphere/Tmosurfacelayermodel.h"

#include "atmosphere/Stabilityclasses.h"
#include "atmosphere/Surfacelayerrelations.h"
#include "atmosphere/Tatmosphere.h"
#include "atmosphere/Tprofileresults.h"
#include "atmosphere/Ttemperaturefield.h"
#include "atmosphere/Twindfield.h"
#include "mapobjects/Mapicons.h"
#include "mapobjects/Tcanvas.h"
#include "mapobjects/Tobjectlist.h"
#include "mapobjects/Tprojectstream.h"
#include "platform/Dialogservice.h"
#include "platform/Shellview.h"
#include "project/Tproject.h"
#include "project/Tsession.h"
#include "sensors/Tsensorinterfaces.h"
#include "shapes/Tmapsurface.h"


#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The kind by which the map surface is searched for when the project holds no pointer to it.
constexpr uint8_t MapSurfaceKind = 6;
// An error code of the map surface, not of this model. RefreshZo stops the calculation while the
// surface has it.
constexpr int ZoNotUsableError = 36;
constexpr double TwoPi = 2.0 * Pi;

// The not-valid answers: a neutral profile with u* = 0.5 m/s over Zo = 0.01 m.
constexpr double NotValidUStar = 0.5;
// The three sigmas are fixed multiples of u* = 0.5: 2.5 x 0.5 = 1.25, 2.0 x 0.5 = 1.0 and 1.25 x
// 0.5 = 0.625.
constexpr double NotValidSigmaU = 1.25;
constexpr double NotValidSigmaV = 1.0;
constexpr double NotValidSigmaW = 0.625;
constexpr double NotValidTurbulentKineticEnergy = 1.515625;

std::string SpeedUnitName(uint8_t index)
{
    // The unit byte is read from the project file without a range check, so an index past the
    // table has to give a usable name here.
    return index < SpeedUnitTable.size() ? std::string(SpeedUnitTable[index].Name) : std::string("m/s");
}

std::string AngleUnitName(uint8_t index)
{
    // An index past the table falls back on the first name, as it does for temperature units
    // below.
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
    // Modes 3 and 4 are given as a number, the Monin-Obukhov length and the Richardson number.
    // Modes 0 to 2 are given as a class, so their channel is not numeric.
    return mode == 3 || mode == 4;
}

bool AllFinite(std::initializer_list<double> values)
{
    // Lets the calculation divide first and test afterwards: one infinity or NaN among the values
    // is enough for false.
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

TMapObject* FirstOf(const std::vector<TMapObject*>& list)
{
    // The first entry can itself be null after its object was deleted, so callers get null both
    // for an empty list and for a lost source.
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
    // This runs while the base class is being initialised, before the model has members to use,
    // which is why it is a free function. Without an atmosphere the icon goes one spacing to the
    // right of the home position.
    if (project != nullptr && project->Atmosphere != nullptr)
        return project->Atmosphere->GetModelIconPosition(AtmosphereKind::SurfaceLayerModel);
    return TPoint{TAtmosphere::HomePosition.x + TAtmosphere::ModelIconSpacing, TAtmosphere::HomePosition.y};
}

} // namespace

void TMOSurfaceLayerModel::SetIdentity()
{
    Kind = AtmosphereKind::SurfaceLayerModel;
    BaseName = Name = "Surface Layer Model";
    // The base class subtracts Width when it places the icon at the right edge, so the size must
    // be known before the map is resized.
    Width = Icon().width();
    Height = Icon().height();
}

TMOSurfaceLayerModel::TMOSurfaceLayerModel(TProject* project) : TWindModel(project, NewModelPosition(project))
{
    // The rest of the constructor builds a neutral starting state from the default wind speed and
    // the surface roughness, so that the model can answer queries before its first calculation.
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
    // The neutral log law solved for u*, with the default wind speed taken at 10 m. For Zo = 0.01
    // m the logarithm is ln(10 x 100) = 6.908.
    UStar = VonKarmanConstant * DefaultWindSpeed / std::log(10.0 * InverseZo);
    UStar2 = UStar * UStar;
    SigmaURatio = DefaultSigmaURatio;
    SigmaVRatio = DefaultSigmaVRatio;
    SigmaWRatio = DefaultSigmaWRatio;
    // In neutral air the actual and the neutral ratio are the same. They can part once a
    // calculation brings in stability.
    SigmaWRatioNeutral = SigmaWRatio;
    SigmaU = DefaultSigmaURatio * UStar;
    SigmaV = DefaultSigmaVRatio * UStar;
    SigmaW = DefaultSigmaWRatio * UStar;
    SigmaU2 = SigmaU * SigmaU;
    SigmaV2 = SigmaV * SigmaV;
    SigmaW2 = SigmaW * SigmaW;
    CovarianceUW = 0.0;
    // The starting stress lies wholly along the v axis with size u* squared. CalculateSigmaW later
    // replaces both covariances with values for the actual direction or from a sonic.
    CovarianceVW = -UStar2;
    // 1/L = 0 is the neutral limit, so the three multiples below start at zero as well.
    // PrepareSpecifiedPath or CheckMOLength fills them from MOLength.
    InverseL = 0.0;
    InverseL66 = 6.6 * InverseL;
    InverseL16 = 16.0 * InverseL;
    InverseLStable = -4.8 * InverseL;
    if (const TMapSurface* surface = GetMapSurface())
        AirTemperature = surface->Temperature;
    // A roughness the map surface should never hold (10 m or more) would leave no usable u*.
    UStarValid = UStarInRange(UStar);
    SetErrorCode(UStarRangeError, !UStarValid);

    // The anemometer is only entered as a candidate. UStarSource decides whether its speed is
    // used.
    if (TMapObject* anemometer = FirstMeasuredAnemometer())
        UStarSensors.push_back(anemometer);
    // Tells the user that the stability is still the default. MarkSpecified takes the notice away
    // as soon as a stability value or mode is given.
    SetNoticeCode(StabilityDefaultNotice, true);
    CheckSpecifiedStability();
    // Undoes the not valid state left by the base constructor, since the starting values above are
    // complete.
    SetValid(true);
    SetWarningCode(UStarSpecifiedWarning, UStarSource == 0);
    SetWarningCode(DirectionSpecifiedWarning, DirectionSource == 0);
    // Comes last, when identity, values and validity are in place for whatever looks at the model
    // once it is in the project.
    AddToProject(true);
}

TMOSurfaceLayerModel::TMOSurfaceLayerModel(TProject* project, TProjectStream& stream) : TWindModel(project, stream)
{
    // The numbers below are the file format and must match Write in number and type. 29 and 64 to
    // 71 are not used, and the source lists start at 72. A field read with a default takes that
    // value when the record lacks it.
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
    // The default height is 2 / ln 3 = 1.82 m.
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
    // The source is signed but stored as a byte: -1, for no combined choice, is written as 255 and
    // the cast turns it back into -1. If the field cannot be read, the member keeps its initial
    // value.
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
    // List i has its count in field 72 + 2i and its ids in the field after it, so list 3 uses 78
    // and 79. Only ids are kept here, because the objects they name may not be loaded yet;
    // ResolveLinks looks them up.
    for (int list = 0; list < 8; ++list)
        ReadSourceList(stream, 72 + 2 * list, PendingSourceIds[static_cast<std::size_t>(list)]);
    SetIdentity();
    AddLoadedToProject();
}

TMOSurfaceLayerModel::~TMOSurfaceLayerModel()
{
    // The lists point to objects they do not own, so clearing them deletes nothing.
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
    // The count has a field of its own, so an empty list is written as a plain 0 with no id field,
    // and ReadSourceList stops at that 0.
    stream.WriteInt32(field, static_cast<int32_t>(ids.size()));
    if (!ids.empty())
        stream.WriteData(field + 1, ids.data(), ids.size() * sizeof(int32_t));
}

void TMOSurfaceLayerModel::ReadSourceList(TProjectStream& stream, int field, std::vector<int32_t>& ids)
{
    ids.clear();
    int32_t count = 0;
    stream.ReadInt32Default(field, count, 0);
    // An empty list, or a stream that has already failed, leaves ids empty and does not touch the
    // id field.
    if (count == 0 || !stream.Ok)
        return;
    // The count comes from the file: it must be positive and its ids must all be present in the id
    // field, or the record is damaged and the load fails.
    const uint16_t key = stream.KeyOf(field + 1);
    // Looks up the length of the id field without consuming it, so that the count can be tested
    // before memory is set aside for it. If the field is absent the length stays 0 and a positive
    // count is refused.
    std::size_t available = 0;
    for (const TDataField& data : stream.Fields())
        if (data.Key == key && !data.Consumed) {
            available = data.Length;
            break;
        }
    // A count of 3 needs 12 bytes; a field of 8 bytes gives 8 / 4 = 2, and the record is refused.
    // Dividing the length rather than multiplying the count leaves nothing to overflow.
    if (count < 0 || static_cast<std::size_t>(count) > available / sizeof(int32_t)) {
        stream.Ok = false;
        return;
    }
    ids.resize(static_cast<std::size_t>(count));
    stream.ReadField(field + 1, ids.data(), ids.size() * sizeof(int32_t));
}

void TMOSurfaceLayerModel::Write(TProjectStream& stream) const
{
    // The base part goes first, in the order in which the loading constructors run.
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
    // The Richardson profiles come before the speed profiles here. ResolveLinks lists them in the
    // same order, which differs from that of the loops in the destructor and in ObjectChanged, so
    // the lists there cannot be copied over.
    WriteSourceList(stream, 84, RiProfiles);
    WriteSourceList(stream, 86, SpeedProfiles);
}

void TMOSurfaceLayerModel::ResolveLinks()
{
    TWindModel::ResolveLinks();
    // After a failed load the objects may be incomplete, so no links are made.
    if (Project != nullptr && !Project->LoadOK)
        return;
    // Channels can only be fetched from the data bus after set-up.
    if (SetUpDone)
        LinkChannels();
    // The lists in the order of their fields: u*, direction, sigma u, v, w, sonic, Richardson, speed.
    std::vector<TMapObject*>* lists[] = {&UStarSensors,  &DirectionSensors, &SigmaUSensors, &SigmaVSensors,
                                         &SigmaWSensors, &SonicAnemometers, &RiProfiles,    &SpeedProfiles};
    for (std::size_t i = 0; i < 8; ++i) {
        lists[i]->clear();
        // An unknown id fails the load, but the loop goes on, so the pending ids of every list are
        // still used up.
        for (int32_t id : PendingSourceIds[i]) {
            TMapObject* object = FindMapObjectById(id);
            if (object == nullptr) {
                if (Project != nullptr)
                    Project->LoadOK = false;
                continue;
            }
            lists[i]->push_back(object);
        }
        // The ids serve once. A second call would clear the lists and have nothing to fill them
        // with.
        PendingSourceIds[i].clear();
    }
}

// ---- Channels ---------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::DefineChannels()
{
    TMapSurface* surface = GetMapSurface();
    // The flag for the roughness channel lives in the map surface, so the channel and the surface
    // share one byte. Without a surface the channel gets no flag.
    uint8_t* zoFlag = surface != nullptr ? &surface->RoughnessUnknown : nullptr;
    // LinkChannels later fetches the channels by number, so the order of these calls has to agree
    // with the channel index constants.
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
    // A project may hold no length channel, in which case it is added here so that the index can
    // still be used.
    if (Channels[MOLengthChannelIndex] == nullptr)
        Channels[MOLengthChannelIndex] =
            DataBus->AddChannel(ChannelMode::Output, "MO Length (m)", true, &StabilityChannelComputed);
    TMapSurface* surface = GetMapSurface();
    // The channels work on addresses of flags inside this object and the map surface. Addresses do
    // not survive saving, so they are bound again after loading. T*, the residual and the length
    // are outputs that get no flag in this table.
    const std::pair<int, uint8_t*> bindings[] = {
        {UStarChannelIndex, &UStarChannelComputed},
        {StabilityChannelIndex, &StabilityChannelComputed},
        {ZoChannelIndex, surface != nullptr ? &surface->RoughnessUnknown : nullptr},
        {DirectionChannelIndex, &DirectionChannelComputed},
        {SigmaUChannelIndex, &SigmaUChannelComputed},
        {SigmaVChannelIndex, &SigmaVChannelComputed},
        {SigmaWChannelIndex, &SigmaWChannelComputed}};
    // A channel that the bus does not hold is null and is passed over.
    for (const auto& [index, flag] : bindings)
        if (TDataChannel* channel = Channels[static_cast<std::size_t>(index)])
            channel->SetGivenFlag(flag);
}

TDataChannel* TMOSurfaceLayerModel::GetModelChannel(int index) const
{
    // Gives null for an index out of range as well as for a channel that has not been made, so
    // callers need one test.
    return index >= 0 && index < ChannelCount ? Channels[static_cast<std::size_t>(index)] : nullptr;
}

// ---- Reactions ----------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::ObjectChanged(TMapObject* sender, uint8_t code)
{
    // The base class looks at standard anemometers only. The part below deals with removed objects
    // of all kinds, since profiles and other sensors can be sources too.
    TWindModel::ObjectChanged(sender, code);
    if (code != ChangeCode::Removed || sender == nullptr || sender == this)
        return;
    // A deleted source leaves an empty entry, never a dangling one: the calculation reports it missing.
    for (auto* list : {&UStarSensors, &DirectionSensors, &SigmaUSensors, &SigmaVSensors, &SigmaWSensors,
                       &SonicAnemometers, &SpeedProfiles, &RiProfiles})
        std::replace(list->begin(), list->end(), sender, static_cast<TMapObject*>(nullptr));
}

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
    // With another map tool active the dialog opens only if flag is set.
    if (Project == nullptr || (Project->MapTool != PointerTool && !flag))
        return;
    // Lives until the method returns, so it covers the call that runs the dialog.
    TBusy busy(*this);
    CurrentDialogService().Execute("TMOSurfaceLayerModelForm", *this, flag);
}

// ---- Helpers ----------------------------------------------------------------------------------------

TMapSurface* TMOSurfaceLayerModel::GetMapSurface() const
{
    // The project's own pointer is the quick way. The search by kind serves when that pointer is
    // not set.
    if (Project != nullptr && Project->MapSurface != nullptr)
        return Project->MapSurface;
    return dynamic_cast<TMapSurface*>(FindMapObjectOfKind(MapSurfaceKind));
}

double TMOSurfaceLayerModel::SurfaceZo() const
{
    const TMapSurface* surface = GetMapSurface();
    // Without a map surface the roughness is 0.01 m, the same value the not-valid profile stands
    // on.
    return surface != nullptr ? surface->Zo : 0.01;
}

void TMOSurfaceLayerModel::ReportCalculationError()
{
    // Without a project there is nowhere to report to, and the failure shows in the flags alone.
    if (Project != nullptr)
        Project->ReportError(this, CalculationRunError, "", CalculationRunSeverity);
}

// ---- The wind-profile interface ---------------------------------------------------------------------

double TMOSurfaceLayerModel::GetWindDirection() const
{
    // Direction may hold more than one turn, and this takes whole turns off. The sign is kept: 5
    // pi / 2 gives pi / 2, while -pi / 2 stays -pi / 2.
    return std::fmod(Direction, TwoPi);
}

double TMOSurfaceLayerModel::GetWindDirectionAt(const double&) const
{
    return std::fmod(Direction, TwoPi);
}

double TMOSurfaceLayerModel::GetWindSpeed(const double& height) const
{
    // Takes the surface's present roughness at each call, while GetProfileSpeed below works with
    // the InverseZo and PsiMZo stored by the last calculation.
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
    // The factor 100 is 1 / Zo for Zo = 0.01 m. At z = 10 the logarithm is ln 1000 = 6.908, at z =
    // 0.01 the speed is 0, and below that it turns negative.
    return std::log(100.0 * z) * NotValidUStar / VonKarmanConstant;
}

double TMOSurfaceLayerModel::GetWindComponentU(const double& height) const
{
    return GetWindSpeed(height) * std::sin(Direction);
}

double TMOSurfaceLayerModel::GetWindComponentV(const double& height) const
{
    // With Direction 0 the whole speed lies in v with a negative sign and u is 0. With pi / 2 it
    // lies in u and v is 0 but for rounding. Sine and cosine repeat, so whole turns need not be
    // taken off first.
    return -GetWindSpeed(height) * std::cos(Direction);
}

double TMOSurfaceLayerModel::GetWindComponentW(const double&) const
{
    // The layer is taken as horizontally homogeneous, so there is no mean vertical wind.
    return 0.0;
}

double TMOSurfaceLayerModel::GetCovarianceUW(const double&) const
{
    // The stress is taken as constant with height. This is the value last stored, also while the
    // model is not valid; a query through GetQuantity gives 0 then.
    return CovarianceUW;
}

double TMOSurfaceLayerModel::GetCovarianceVW(const double&) const
{
    return CovarianceVW;
}

double TMOSurfaceLayerModel::GetSigmaU(const double&) const
{
    // Sigma u and sigma v do not change with height in this model, unlike sigma w.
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
    // Starts from the neutral ratio, because stability changes sigma w with height. The stored
    // SigmaW is not used here.
    return SigmaWAtHeight(height, UStar, SigmaWRatioNeutral, MOLength, InverseL);
}

double TMOSurfaceLayerModel::GetTurbulentKineticEnergy(const double& height) const
{
    if (!IsValid())
        return NotValidTurbulentKineticEnergy;
    // Sigma w is taken at the height asked for, so the energy varies with height through it alone.
    // Sigmas of 1.0, 0.8 and 0.5 give 0.5 x (1 + 0.64 + 0.25) = 0.945.
    const double sigmaW = GetSigmaW(height);
    return 0.5 * (SigmaU * SigmaU + SigmaV * SigmaV + sigmaW * sigmaW);
}

double TMOSurfaceLayerModel::GetQuantity(const int& code, const double& height) const
{
    // A query by code gives 0 while the model is not valid, where a direct call such as
    // GetWindSpeed answers from the fallback profile. The two routes therefore agree only for a
    // valid model.
    return IsValid() ? TWindModel::GetQuantity(code, height) : 0.0;
}

// ---- Stability functions, temperature profile -------------------------------------------------------

double TMOSurfaceLayerModel::PsiMomentum(const double& z) const
{
    // The leading colons reach the free function. Without them the name would mean this
    // one-argument method and the call would not compile.
    return ::PsiMomentum(z, InverseL);
}

double TMOSurfaceLayerModel::PsiHeat(const double& z) const
{
    return ::PsiHeat(z, InverseL);
}

double TMOSurfaceLayerModel::GetTemperatureAt(const double& z) const
{
    const TMapSurface* surface = GetMapSurface();
    // Without valid results the answer does not depend on z. The order of choice is the screen
    // temperature of the temperature field, then the surface temperature, then the model's own air
    // temperature.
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
    const auto* surface = dynamic_cast<const TMapSurface*>(FindMapObjectOfKind(MapSurfaceKind));
    const double zs = surface != nullptr ? surface->Zo : 0.01;
    // Works with the present T* and 1/L, so the answer fits the reading only if both belong to the
    // same conditions as the temperature passed in.
    return ::SurfaceTemperatureFrom(temperature, z, zs, TStar, InverseL);
}

double TMOSurfaceLayerModel::GetSigmaWAtScreenHeight() const
{
    return ::GetSigmaWAtScreenHeight(UStar, SigmaWRatioNeutral, MOLength);
}

double TMOSurfaceLayerModel::SigmaURatioForL(double moLength) const
{
    // The length is a parameter, so a caller can ask about another stability than the model's. The
    // mixing height remains the model's own.
    return ::SigmaURatioForL(moLength, MixingHeight);
}

double TMOSurfaceLayerModel::SigmaVRatioForL(double moLength) const
{
    return ::SigmaVRatioForL(moLength, MixingHeight);
}

// ---- Clock events and the calculation ---------------------------------------------------------------

void TMOSurfaceLayerModel::OnClockEvent(float time, uint8_t pass)
{
    // IsReady refuses while the model has errors. A statistics error from the last calculation
    // would therefore block the next one, which is the only thing that could find the statistics
    // in order again, so it is cleared at the first pass.
    if (pass == 0) {
        if (ErrorCodes.Has(StatisticsError))
            SetErrorCode(StatisticsError, false);
    } else if (pass == 5) {
        CalculateIfReady(time);
    }
}

bool TMOSurfaceLayerModel::IsReady() const
{
    // A source that was deleted, or not chosen, is null and counts as not usable.
    auto usable = [](const TMapObject* object) { return object != nullptr && !object->HasErrors(); };
    if (HasErrors())
        return false;
    // Having no map surface is no obstacle, since SurfaceZo then supplies a default. A surface
    // with errors is.
    if (const TMapSurface* surface = GetMapSurface(); surface != nullptr && surface->HasErrors())
        return false;
    // Source 0 is a given u* and needs no object. The others are 1 a speed sensor, 2 a Richardson
    // profile, 3 a speed profile and 4 a sonic anemometer.
    switch (UStarSource) {
    case 1:
        if (!usable(GetUStarSensor()))
            return false;
        break;
    case 2:
        if (!usable(GetRiProfile()))
            return false;
        break;
    case 3:
        if (!usable(GetSpeedProfile()))
            return false;
        break;
    case 4:
        if (!usable(GetSonicAnemometer()))
            return false;
        break;
    default:
        break;
    }
    // The numbers differ between parameters: 1 means the speed profile for Zo but the Richardson
    // profile for the stability below, and 2 means the sonic here but the speed profile there.
    if ((ZoSource == 1 && !usable(GetSpeedProfile())) || (ZoSource == 2 && !usable(GetSonicAnemometer())))
        return false;
    if ((StabilitySource == 1 && !usable(GetRiProfile())) || (StabilitySource == 2 && !usable(GetSpeedProfile())) ||
        (StabilitySource == 3 && !usable(GetSonicAnemometer())))
        return false;
    // Source 0 takes the default formulas and needs no sensor.
    if ((SigmaUSource != 0 && !usable(GetSigmaUSensor())) || (SigmaVSource != 0 && !usable(GetSigmaVSensor())) ||
        (SigmaWSource != 0 && !usable(GetSigmaWSensor())))
        return false;
    // Empty entries and an empty list pass this test. CalculateDirection deals with them and marks
    // the direction not valid.
    if (DirectionSource == 1)
        for (const TMapObject* sensor : DirectionSensors)
            if (sensor != nullptr && sensor->HasErrors())
                return false;
    return true;
}

void TMOSurfaceLayerModel::Calculate(float)
{
    try {
        // The flags start out true and the steps lower them. Without the reset one failure would
        // carry over into later calculations.
        CalculationFailed = false;
        UStarValid = ZoValid = MOLengthValid = DirectionValid = StatisticsValid = true;
        // The order matters: a failure here makes the direction not valid and stops the
        // statistics, and the statistics need the new u*, the length and the direction for the
        // covariances.
        CalculateParameters();
        CalculateDirection();
        CalculateStatistics();
        const bool valid =
            !CalculationFailed && UStarValid && ZoValid && MOLengthValid && DirectionValid && StatisticsValid;
        // The validity notice goes out after every calculation, whether or not the validity changed.
        Valid = !valid;
        SetValid(valid);
        ShellView& view = CurrentShellView();
        // The panel is redrawn only if it shows this model.
        if (view.InfoPanelVisible() && view.InfoPanelObject() == this)
            view.UpdateInfo();
    } catch (const std::exception&) {
        // An exception can leave the parameters half updated, so the flags are not consulted and
        // the model is simply not valid.
        SetValid(false);
        ReportCalculationError();
    }
}

void TMOSurfaceLayerModel::CalculateParameters()
{
    enum class Path { None, Direct, Speed, Richardson, Profile, Sonic };
    Path path = Path::None;
    if (!AutoParameterSources) {
        // Packs the three sources into one decimal number: u* source 3, Zo source 1 and stability
        // source 2 give 312, a speed profile that supplies Zo too. 302 is the same profile with
        // the roughness left to the map surface.
        const int triple = UStarSource * 100 + ZoSource * 10 + StabilitySource;
        switch (triple) {
        case 0:
            path = Path::Direct;
            break;
        case 100:
            path = Path::Speed;
            break;
        case 201:
            path = Path::Richardson;
            break;
        case 312:
        case 302:
            path = Path::Profile;
            break;
        case 423:
            path = Path::Sonic;
            break;
        default:
            // Other combinations have no way of calculation, so the three parameters are marked
            // not valid without an error report.
            UStarValid = ZoValid = MOLengthValid = false;
            return;
        }
    } else {
        // With automatic sources one number names the whole combination. 3 and 5 share a path
        // because they differ in the Zo source alone, which CalculateFromSpeedProfile looks at
        // itself.
        switch (ActiveParameterSource) {
        case 0:
            path = Path::Direct;
            break;
        case 1:
            path = Path::Speed;
            break;
        case 2:
            path = Path::Richardson;
            break;
        case 3:
        case 5:
            path = Path::Profile;
            break;
        case 4:
            path = Path::Sonic;
            break;
        default:
            // No combination is chosen, so the parameters stay as they are.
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
        // A length that is merely refused shows in the flags. Only a failed computation is
        // reported as an error.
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
    // The psi values at the roughness height are formed from the member InverseL, so 1/L has to be
    // stored above first.
    PsiMZo = PsiMomentum(Zo);
    PsiHZo = PsiHeat(Zo);
    // Dividing by a zero roughness gives infinity, not an exception, so the test can follow the
    // division. The negated comparison also catches NaN.
    if (!(Zo > 0.0) || !AllFinite({InverseZo, PsiMZo, PsiHZo})) {
        CalculationFailed = true;
        ZoValid = false;
        ReportCalculationError();
        return false;
    }
    // Comes after 1/L is stored, because the wind speed used for the conditions class is worked
    // out from it.
    SynchronizeStability();
    return true;
}

void TMOSurfaceLayerModel::StoreSpecifiedTStar()
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    double tStar = 0.0;
    // With a temperature field T* follows from that field; otherwise from the model's own air
    // temperature. The finite test below covers both ways.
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
    // On this path u* is the given value: it is checked for range but not changed.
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
    // T* is formed from u*, so it has to wait for the new value and is left alone if the speed
    // gave none.
    if (!CalculationFailed)
        StoreSpecifiedTStar();
}

void TMOSurfaceLayerModel::CalculateUStarFromSpeed()
{
    if (CalculationFailed)
        return;
    TMapObject* sensor = GetUStarSensor();
    // A missing sensor lowers the u* flag alone, while a sensor of the wrong kind, below, fails
    // the whole calculation.
    if (sensor == nullptr) {
        UStarValid = false;
        return;
    }
    // The casts go from the map object across to the interfaces it may implement. Both are needed,
    // one for the speed and one for the height.
    const auto* speed = dynamic_cast<const TWindSpeedReadout*>(sensor);
    const auto* readout = dynamic_cast<const TSensorReadout*>(sensor);
    const bool speedKind = sensor->Kind == SensorKind::StandardAnemometer || sensor->Kind == SensorKind::CupAnemometer ||
                           sensor->Kind == SensorKind::SonicAnemometer;
    if (!speedKind || speed == nullptr || readout == nullptr) {
        CalculationFailed = true;
        return;
    }
    const double z = readout->GetLocation(0).z;
    const double windSpeed = speed->GetWindSpeed();
    // A sensor at the roughness length itself would divide by zero: it is refused like one below it.
    if (!(z > SurfaceZo()) || !(windSpeed >= MinimumWindSpeed) || !(windSpeed <= MaximumWindSpeed)) {
        // The tests above are written with a negation so that a NaN height or speed ends up here
        // too; a plain z <= Zo would let it pass.
        CalculationFailed = true;
        return;
    }
    // The length comes first because it sets 1/L, which RefreshZo uses for the psi values. Both
    // 1/L and Zo then go into the formula for u*.
    CheckMOLength();
    RefreshZo();
    if (CalculationFailed)
        return;
    const TSurfaceLayerValue uStar = UStarFromSpeed(z, windSpeed, Zo, InverseL);
    // Rejected means that the input was refused and ends the calculation quietly. Failed means
    // that the computation gave no usable number, which is reported and lowers the u* flag.
    if (uStar.Status == SurfaceLayerStatus::Rejected) {
        CalculationFailed = true;
        return;
    }
    if (uStar.Status == SurfaceLayerStatus::Failed) {
        UStarValid = false;
        ReportCalculationError();
        return;
    }
    // SetUStar stores and announces the value. CheckUStar then brings UStar2 and UStarOverK in
    // line with it.
    SetUStar(uStar.Value);
    CheckUStar();
}

void TMOSurfaceLayerModel::CalculateFromRichardsonProfile()
{
    TMapObject* object = GetRiProfile();
    const auto* profile = dynamic_cast<const TProfileResults*>(object);
    TMapSurface* surface = GetMapSurface();
    // The surface temperature would have come from this profile, so it becomes not valid together
    // with u* and the length.
    if (profile == nullptr || !object->IsValid()) {
        CalculationFailed = true;
        UStarValid = MOLengthValid = false;
        if (surface != nullptr)
            surface->SetTemperatureValid(false);
        return;
    }
    Zo = SurfaceZo();
    InverseZo = 1.0 / Zo;
    // Stored before SetMOLength, which may run SynchronizeStability, and that reads the height
    // and, in mode 4, the number. Direct assignment also avoids the limit of 0.2 in
    // SetRichardsonNumber.
    RichardsonNumber = profile->GetRichardsonNumber();
    RichardsonHeight = profile->GetRichardsonHeight();
    SetUStar(profile->GetUStar());
    SetMOLength(profile->GetMOLength());
    // CheckMOLength must run before RefreshZo, whose psi values need the 1/L it stores.
    CheckUStar();
    CheckMOLength();
    RefreshZo();
    SetTStar(profile->GetTStar());
    // The profile also yields the temperature at the surface, which is handed to the map surface
    // as the shared place for it.
    if (surface != nullptr)
        surface->SetTemperature(profile->GetSurfaceTemperature());
}

void TMOSurfaceLayerModel::CalculateFromSpeedProfile()
{
    TMapObject* object = GetSpeedProfile();
    const auto* profile = dynamic_cast<const TProfileResults*>(object);
    TMapSurface* surface = GetMapSurface();
    if (profile == nullptr || !object->IsValid()) {
        CalculationFailed = true;
        UStarValid = MOLengthValid = false;
        if (surface != nullptr)
            surface->SetTemperatureValid(false);
        // The roughness becomes not valid only if the profile was to supply it. With source 0 the
        // surface's own value still stands.
        if (ZoSource == 1) {
            ZoValid = false;
            if (surface != nullptr)
                surface->SetZoValid(false);
        }
        return;
    }
    SetUStar(profile->GetUStar());
    // With source 1 the roughness flows from the profile to the map surface; otherwise it flows
    // from the surface to the model.
    if (ZoSource == 1) {
        Zo = profile->GetZo();
        InverseZo = 1.0 / Zo;
        // The map surface may refuse a roughness above its limit; RefreshZo then takes the surface's.
        if (surface != nullptr)
            surface->SetZo(Zo);
    } else {
        Zo = SurfaceZo();
        InverseZo = 1.0 / Zo;
    }
    // SetMOLength does not make the model not valid here, because the stability source on this
    // path is not 0.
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
    TMapSurface* surface = GetMapSurface();
    // The sonic supplies all three parameters and the surface temperature, so without its
    // statistics both the model's and the surface's values become not valid.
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
    // Stops before T* if the roughness or the length could not be used, as T* and the surface
    // temperature rest on them.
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
    // A sonic without the general readout interface is taken to stand at screen height.
    const double z = readout != nullptr ? readout->GetHeight() : ScreenHeight;
    // Works back from the mean temperature at the sensor's height to the surface, with the T* and
    // 1/L just stored; both have to be set before this line.
    const double surfaceTemperature = ::SurfaceTemperatureFrom(meanTemperature, z, SurfaceZo(), TStar, InverseL);
    if (!std::isfinite(surfaceTemperature)) {
        CalculationFailed = true;
        ReportCalculationError();
        return;
    }
    // Handed over only after the finite test, so the surface keeps its old temperature when the
    // computation fails.
    if (surface != nullptr)
        surface->SetTemperature(surfaceTemperature);
}

void TMOSurfaceLayerModel::CheckUStar()
{
    if (CalculationFailed)
        return;
    // Can lower the flag but not raise it, so an earlier refusal in the same calculation stands.
    UStarValid = UStarValid && UStarInRange(UStar);
    if (UStarSource == 0)
        SetErrorCode(UStarRangeError, !UStarValid);
    // The derived values keep their last usable state while u* is out of range.
    if (UStarValid) {
        UStar2 = UStar * UStar;
        UStarOverK = UStar / VonKarmanConstant;
    }
}

void TMOSurfaceLayerModel::CheckMOLength()
{
    if (CalculationFailed)
        return;
    // Unlike the u* flag, this one is set afresh from the length.
    MOLengthValid = MOLengthInRange(MOLength);
    if (StabilitySource == 0) {
        SetErrorCode(StabilityError, !MOLengthValid);
        // Warns about very strong stability or instability, a length within 2 m of zero on either
        // side such as -1.5, and in mode 4 about a Richardson number that was cut to its limit.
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
    // 1/L and its multiples are stored together, since the profile functions assume that they
    // belong to the same length.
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
    const TMapSurface* surface = GetMapSurface();
    // While the surface refuses its roughness, its stored Zo must not be used, so this test comes
    // before it is read.
    if (surface != nullptr && surface->ErrorCodes.Has(ZoNotUsableError)) {
        CalculationFailed = true;
        ZoValid = false;
        return;
    }
    Zo = SurfaceZo();
    InverseZo = 1.0 / Zo;
    // Formed again from the surface's Zo and the present 1/L; GetProfileSpeed depends on PsiMZo
    // matching both.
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
    // A given direction stays as it is, even when the parameters have failed.
    if (DirectionSource == 0) {
        DirectionValid = true;
        return;
    }
    if (CalculationFailed || DirectionSource != 1 || DirectionSensors.empty()) {
        DirectionValid = false;
        return;
    }
    auto directionOf = [](const TMapObject* sensor) {
        const auto* readout = dynamic_cast<const TWindDirectionReadout*>(sensor);
        // A sensor without a direction yields NaN, so the one finite test further down covers this
        // case as well.
        return readout != nullptr ? readout->GetWindDirection() : std::nan("");
    };
    // One sensor is taken directly, with no averaging.
    if (DirectionSensors.size() == 1) {
        const TMapObject* sensor = DirectionSensors.front();
        if (sensor == nullptr) {
            CalculationFailed = true;
            DirectionValid = false;
            return;
        }
        double direction = std::nan("");
        // A standard anemometer or a vane is taken as it stands. A sonic must be valid, because
        // its direction is a result of its own processing.
        if (sensor->Kind == SensorKind::StandardAnemometer || sensor->Kind == SensorKind::WindVane ||
            (sensor->Kind == SensorKind::SonicAnemometer && sensor->IsValid()))
            direction = directionOf(sensor);
        else {
            // Other kinds give no direction. The flag tells so, without an error report.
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
            // One empty entry spoils the average: it means a chosen sensor was deleted, and
            // averaging the rest would hide that.
            CalculationFailed = true;
            DirectionValid = false;
            break;
        }
        if (sensor->Kind == SensorKind::StandardAnemometer || sensor->Kind == SensorKind::WindVane)
            directions.push_back(directionOf(sensor));
        else if (sensor->Kind == SensorKind::SonicAnemometer) {
            // One unusable sonic ends the averaging for the whole list, and the flag makes the
            // result not valid below.
            if (sensor->GivenMode != 0 || !sensor->IsValid()) {
                DirectionValid = false;
                break;
            }
            // Sensors of kinds not named here add nothing and do not stop the average.
            directions.push_back(directionOf(sensor));
        }
        if (CalculationFailed)
            break;
    }
    // Also covers a list that held sensors but none that gives a direction.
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
    // Stored directly rather than with SetDirection, so a calculated direction sends no change
    // notice from here.
    Direction = mean.Value;
}

// ---- Statistics -------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::CalculateStatistics()
{
    SetWarningCode(StatisticsError, false);
    SetErrorCode(StatisticsError, false);
    // Only the default formulas for sigma u and sigma v fill this in, so it stays 0 when both come
    // from sensors.
    WStar2 = 0.0;
    CalculateSigmaU();
    CalculateSigmaV();
    CalculateSigmaW();
    // A failure earlier in the calculation ends here too, as the three steps above return at once
    // when the flag is set.
    if (CalculationFailed) {
        StatisticsValid = false;
        return;
    }
    // The Schwarz inequality bounds a covariance by the product of the two sigmas. With a stress
    // of u* squared the ratios to u* must multiply to at least 1: 2.0 x 1.25 = 2.5 is possible,
    // 1.0 x 0.8 is not.
    StatisticsValid = StatisticsValid && SchwartzInequalityHolds(SigmaURatio, SigmaWRatio, SigmaWRatioNeutral);
    SetErrorCode(StatisticsError, !StatisticsValid);
}

namespace {

// A wind statistics sensor that gives the statistic (0 sigma u, 1 sigma v, 2 sigma w), or null.
const TWindStatisticsReadout* GivenStatisticsSensor(const TMapObject* sensor, int component)
{
    // A disabled or not valid sensor counts as missing.
    if (sensor == nullptr || sensor->Kind != SensorKind::WindStatisticsSensor || !sensor->Enabled ||
        !sensor->IsValid())
        return nullptr;
    const auto* readout = dynamic_cast<const TWindStatisticsReadout*>(sensor);
    // A sensor may know some of the three statistics and not others, so the test is made for the
    // component asked for.
    return readout != nullptr && !readout->IsComponentUnknown(component) ? readout : nullptr;
}

// A given-mode sonic anemometer with usable statistics, or null.
const TSonicReadout* UsableSonic(const TMapObject* sensor)
{
    if (sensor == nullptr || sensor->Kind != SensorKind::SonicAnemometer || !sensor->Enabled || !sensor->IsValid() ||
        sensor->GivenMode != 0)
        return nullptr;
    const auto* readout = dynamic_cast<const TSonicReadout*>(sensor);
    // The sigmas are used as ratios to u*, which mean little when u* is near zero.
    return readout != nullptr && readout->GetFrictionVelocity() > MinimumUStar ? readout : nullptr;
}

} // namespace

void TMOSurfaceLayerModel::CalculateHorizontalSigma(int component)
{
    if (CalculationFailed)
        return;
    // The references below pick the u or the v members, so one body serves both components and
    // they cannot drift apart.
    const bool u = component == 0;
    double& ratio = u ? SigmaURatio : SigmaVRatio;
    double& sigma = u ? SigmaU : SigmaV;
    double& sigma2 = u ? SigmaU2 : SigmaV2;
    // Sensor faults and numeric failures are treated alike: the statistics and the whole
    // calculation fail, and the error is reported.
    auto fail = [this] {
        CalculationFailed = true;
        StatisticsValid = false;
        ReportCalculationError();
    };
    auto take = [&](double newRatio, double newSigma) {
        // The square is tested too, as it can overflow when the sigma itself is finite. Nothing is
        // stored before the test, so a bad value leaves the three members as they were.
        if (!AllFinite({newRatio, newSigma, newSigma * newSigma}))
            return fail();
        ratio = newRatio;
        sigma = newSigma;
        sigma2 = newSigma * newSigma;
    };
    switch (u ? SigmaUSource : SigmaVSource) {
    case 0: {
        // The default formulas depend on stability and on the mixing height, and also yield the
        // convective term kept in WStar2.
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
    case 1: {
        const TWindStatisticsReadout* sensor = GivenStatisticsSensor(u ? GetSigmaUSensor() : GetSigmaVSensor(), component);
        if (sensor == nullptr)
            return fail();
        const double given = u ? sensor->GetSigmaURatio() : sensor->GetSigmaVRatio();
        // The sensor gives a ratio, which is scaled with the model's u*: a ratio of 2.0 and u* =
        // 0.4 give sigma 0.8 and a square of 0.64.
        return take(given, given * UStar);
    }
    case 2: {
        // The sonic's own sigma, not its ratio times the model's u*.
        const TSonicReadout* sonic = UsableSonic(u ? GetSigmaUSensor() : GetSigmaVSensor());
        if (sonic == nullptr)
            return fail();
        return u ? take(sonic->GetSigmaURatio(), sonic->GetSigmaU()) : take(sonic->GetSigmaVRatio(), sonic->GetSigmaV());
    }
    default:
        // An unknown source number, for example from a project file, is a failure and not a silent
        // default.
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
    // Stores the four values as a set. It is called after the tests for both sigma w and the
    // covariances, so a failure leaves the old set whole.
    auto take = [this](const TSigmaWResult& result) {
        SigmaW = result.SigmaW;
        SigmaW2 = result.SigmaW2;
        SigmaWRatio = result.Ratio;
        SigmaWRatioNeutral = result.RatioNeutral;
    };
    switch (SigmaWSource) {
    case 0: {
        const TSigmaWResult result = DefaultSigmaW(UStar, MOLength);
        if (result.Status != SurfaceLayerStatus::Valid)
            return fail();
        // Splits the stress by the wind direction, which is why CalculateDirection runs before the
        // statistics.
        const TMomentumCovariances covariances = MomentumCovariances(UStar, Direction);
        if (!AllFinite({covariances.UW, covariances.VW}))
            return fail();
        take(result);
        CovarianceUW = covariances.UW;
        CovarianceVW = covariances.VW;
        return;
    }
    case 1: {
        const TWindStatisticsReadout* sensor = GivenStatisticsSensor(GetSigmaWSensor(), 2);
        if (sensor == nullptr)
            return fail();
        // The sensor is asked for its neutral ratio at the model's length, and stability is put
        // back in by the formula with the same length.
        const TSigmaWResult result = SigmaWFromNeutralRatio(UStar, sensor->GetNeutralSigmaWRatio(MOLength), MOLength);
        const TMomentumCovariances covariances = MomentumCovariances(UStar, Direction);
        if (result.Status != SurfaceLayerStatus::Valid || !AllFinite({covariances.UW, covariances.VW}))
            return fail();
        take(result);
        CovarianceUW = covariances.UW;
        CovarianceVW = covariances.VW;
        return;
    }
    case 2: {
        const TSonicReadout* sonic = UsableSonic(GetSigmaWSensor());
        if (sonic == nullptr)
            return fail();
        const TSigmaWResult result = SigmaWFromNeutralRatio(UStar, sonic->GetSigmaWRatio(), MOLength);
        // The measured covariances are taken as they are, where the other two sources derive them
        // from u* and the direction.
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
    // StabilityMode names the description that is the input, and the others are derived from it: 0
    // the conditions class, 1 the general class, 2 the PG class, 3 the length, 4 the Richardson
    // number. An unknown mode changes nothing.
    switch (StabilityMode) {
    case 0: {
        // The conditions class needs the wind speed as well, so in this mode the length can change
        // with the wind although the user's input stays the same.
        const uint8_t pgClass = PGClassFromInsolation(ConditionsClass, u15);
        GeneralClass = PGClass = pgClass;
        MOLength = MOLengthFromPGClass(pgClass, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        break;
    }
    case 1:
        PGClass = GeneralClass;
        // A class covers a range of lengths, so the length becomes the one that stands for the
        // class at this roughness.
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
        // The length is kept exactly as given; the two classes are found from it by different
        // functions and need not be equal.
        GeneralClass = NearestPGClass(MOLength, zs);
        PGClass = PGClassFromMOLength(MOLength, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        ConditionsClass = ConditionsClassFromMOLengthAndWind(MOLength, zs, u15);
        break;
    case 4:
        // The length comes first, as the three classes after it are derived from it.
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
    // The class depends on the wind at 10 m, the wind on the length and the length on the class,
    // so the three are worked round in turn. The fixed number of rounds ends the loop even if two
    // neighbouring classes keep alternating.
    for (int round = 0; round < 10; ++round) {
        SetPGClass(PGClassFromInsolation(ConditionsClass, windSpeed));
        MOLength = MOLengthFromPGClass(PGClass, zs);
        windSpeed = ConditionsWindSpeedAt10m(UStar, MOLength, zs);
    }
    // Set once at the end, from the class of the last round.
    GeneralClass = PGClass;
}

// ---- Stability specification ------------------------------------------------------------------------

void TMOSurfaceLayerModel::CheckSpecifiedStability()
{
    MOLengthValid = MOLengthInRange(MOLength);
    if (MOLengthValid) {
        // Error and warning exclude each other: a length out of range shows the error and takes
        // the warning away.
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
    // The other descriptions are brought in line before the change is announced, so listeners find
    // values that agree.
    SynchronizeStability();
    MarkChanged(StabilityChanged, true);
    // The caller decides whether results are outdated. A calculation that stores its own length
    // must not undo the validity it is working towards.
    if (outdates)
        SetValid(false);
}

void TMOSurfaceLayerModel::SetStabilityMode(uint8_t mode)
{
    if (mode == StabilityMode)
        return;
    StabilityMode = mode;
    MarkSpecified();
    // The channel exists only once it has been made or linked, so the mode can also be set
    // earlier.
    if (TDataChannel* channel = Channels[StabilityChannelIndex]) {
        channel->Numeric = StabilityChannelNumeric(mode);
        channel->SetLabel(StabilityChannelLabel(mode));
    }
    // The stability values themselves are not touched here. The next SynchronizeStability starts
    // from the one that the new mode names.
    MarkChanged(StabilityModeChanged, true);
    if (StabilitySource == 0)
        SetValid(false);
}

void TMOSurfaceLayerModel::SetStabilityClass(uint8_t& stored, uint8_t value, bool valid)
{
    // stored refers to one of the three class members, so the new class is in place before
    // StabilityGiven derives the others from it.
    if (value != stored && valid) {
        stored = value;
        StabilityGiven(StabilitySource == 0);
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
    // Here and for the PG class, 255 is the one value refused.
    SetStabilityClass(GeneralClass, generalClass, generalClass != 255);
}

void TMOSurfaceLayerModel::SetPGClass(uint8_t pgClass)
{
    SetStabilityClass(PGClass, pgClass, pgClass != 255);
}

void TMOSurfaceLayerModel::SetMOLength(double moLength)
{
    // The tolerance keeps rounding differences from sending notices. A NaN fails the comparison as
    // well and is not stored.
    if (std::fabs(moLength - MOLength) > 1e-8) {
        MOLength = moLength;
        StabilityGiven(StabilitySource == 0);
    }
    // Runs for an unchanged length too, so error and warning match the present mode and length.
    CheckSpecifiedStability();
}

void TMOSurfaceLayerModel::SetRichardsonHeight(double height)
{
    if (std::fabs(height - RichardsonHeight) > 1e-8) {
        RichardsonHeight = height;
        StabilityGiven(true);
    }
    // A height below the roughness length lies outside the profile, so no length can be worked out
    // from it.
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
    // Larger values are cut to 0.2: 0.35 is stored as 0.2 with RiClamped set. The flag has to be
    // set first, as the next line reads it and StabilityGiven passes it on.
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
        // Calculations store their result through this setter as well, so only a given u* makes
        // the model not valid.
        if (UStarSource == 0)
            SetValid(false);
        MarkChanged(ParameterChanged, true);
    }
    // Outside the test above, so the flag and the error are renewed even when the value has not
    // changed.
    UStarValid = UStarInRange(UStar);
    SetErrorCode(UStarRangeError, !UStarValid);
}

void TMOSurfaceLayerModel::SetUStarInUnits(double value)
{
    // The factor turns the chosen unit into m/s: with a factor of 0.5, a value of 0.8 is stored as
    // 0.4. GetUStarInUnits divides by the same factor.
    SetUStar(value * SpeedUnitFactor(SpeedUnitName(UStarUnits)));
}

double TMOSurfaceLayerModel::GetUStarInUnits() const
{
    return UStar / SpeedUnitFactor(SpeedUnitName(UStarUnits));
}

void TMOSurfaceLayerModel::SetUStarUnits(uint8_t units)
{
    // An unknown unit is ignored, so the stored index stays within the table.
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
    // The negated comparison refuses NaN too. The angle is stored as given, and whole turns are
    // taken off when it is read.
    if (!(std::fabs(radians - Direction) > 1e-15))
        return;
    Direction = radians;
    if (DirectionSource == 0)
        SetValid(false);
    MarkChanged(DirectionChanged, true);
}

double TMOSurfaceLayerModel::GetDirectionInUnits() const
{
    const double direction = std::fmod(Direction, TwoPi);
    // Unit 0 is degrees and other units give radians, so pi / 2 reads as 90 or as 1.5708.
    return DirectionUnits == 0 ? RadToDeg(direction) : direction;
}

void TMOSurfaceLayerModel::SetDirectionUnits(uint8_t units)
{
    if (units == DirectionUnits || units >= AngleUnitNames.size())
        return;
    DirectionUnits = units;
    if (TDataChannel* channel = Channels[DirectionChannelIndex])
        channel->SetLabel("Wind direction (" + AngleUnitName(units) + ")");
    // The direction is held in radians whatever the unit, so the results stay valid.
    MarkChanged(DirectionUnitsChanged, true);
}

void TMOSurfaceLayerModel::SetTStar(double tStar)
{
    if (!(std::fabs(tStar - TStar) > 1e-15))
        return;
    // T* is a result, so changing it is announced but does not make the model not valid.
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
    // Changes how the next results are to be formed, so the present ones no longer count.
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
    // A source other than 0 makes the channel a computed one; with 0 the user's value is the given
    // one.
    SetUStarChannelComputed(source != 0 ? 1 : 0);
    SetWarningCode(UStarSpecifiedWarning, source == 0);
    UpdateSourceErrors();
    MarkChanged(ChannelComputedChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetZoSource(uint8_t source)
{
    if (source == ZoSource)
        return;
    // Stored before the switch: SetActiveParameterSource below calls this method again with the
    // same source, and the test at the top then ends the recursion.
    ZoSource = source;
    TMapSurface* surface = GetMapSurface();
    switch (source) {
    case 0:
        if (surface != nullptr)
            surface->SetRoughnessUnknown(false);
        // Combinations 3 and 5 are both the speed profile, with and without its own Zo. Switching
        // between them keeps the combined choice in agreement with the source set here.
        if (ActiveParameterSource == 3)
            SetActiveParameterSource(5);
        break;
    case 1:
        if (surface != nullptr && AutoParameterSources)
            surface->SetRoughnessUnknown(true);
        if (ActiveParameterSource == 5)
            SetActiveParameterSource(3);
        break;
    default:
        // The remaining sources supply the roughness themselves, so the surface's value counts as
        // unknown.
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
    // Uses the same rule as u*: 0 is given by the user, the other sources are computed.
    SetStabilityChannelComputed(source != 0 ? 1 : 0);
    UpdateSourceErrors();
    MarkChanged(SourceChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetDirectionSource(uint8_t source)
{
    if (source != DirectionSource) {
        DirectionSource = source;
        UpdateSourceErrors();
        SetWarningCode(DirectionSpecifiedWarning, source == 0);
        MarkChanged(SourceChanged, true);
        SetValid(false);
    }
    // Outside the test, because the flag follows the list of sensors and not the source: the list
    // can change while the source stays the same.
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
    // The default formulas (0) and the sonic (2) count as computed. Only a statistics sensor (1)
    // gives the ratio directly, so 1 turns the flag to 0.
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
    // Stored before the sources are set, so that SetZoSource finds the new combination and does
    // not switch it back.
    ActiveParameterSource = source;
    // u*, Zo and stability source of each combined choice.
    static constexpr uint8_t Sources[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 1, 2}, {4, 2, 3}, {3, 0, 2}};
    // Row 4, for example, sets the sources 4, 2 and 3, which is the manual combination 423 in
    // CalculateParameters. With -1 the sources stay as they are.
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
    // Turning the choice off sets -1, so the three separate sources remain as the user's starting
    // point and CalculateParameters goes by their combination.
    if (on)
        AutoSelectParameterSources();
    else
        SetActiveParameterSource(-1);
    ResetInvalidParameters(false);
    // One warning serves all three automatic choices, so each of the three setters works it out
    // from all of them. It goes away only when all are on.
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
        // The channel keeps the address of the flag, so the argument must be a member of this
        // object and not a temporary copy.
        channel->SetGivenFlag(&flag);
        // For the u* channel the mode is applied only while the project sends change notices; the
        // other channels apply it at once.
        if (channelIndex != UStarChannelIndex || (Project != nullptr && Project->NotifyChanges))
            DataBus->ApplyGivenMode(&flag);
    }
    MarkChanged(ChannelComputedChanged, true);
    // Whether a value is given or computed decides where the results come from, so the old ones no
    // longer count.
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
    // An object already in the list changes nothing: with A and B in the list, setting A keeps
    // both. Another object replaces the whole list, and null empties it.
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
    // With manual sources the sensor is entered in the list, but the choice of source stays with
    // the user.
    if (!AutoStatisticsSources)
        return;
    // The kind of sensor decides the source. No sensor, or one of another kind, falls back on 0,
    // the default formulas.
    uint8_t value = 0;
    if (sensor != nullptr && sensor->Kind == SensorKind::WindStatisticsSensor)
        value = 1;
    else if (sensor != nullptr && sensor->Kind == SensorKind::SonicAnemometer)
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
    // Announced with ParameterChanged, where the other lists use SourceListChanged.
    SetSourceList(RiProfiles, profile, ParameterChanged);
}

// These getters give the first entry, or null if the list is empty or the object was deleted. The
// direction is the one parameter that goes beyond the first entry, when it averages.
TMapObject* TMOSurfaceLayerModel::GetUStarSensor() const { return FirstOf(UStarSensors); }
TMapObject* TMOSurfaceLayerModel::GetDirectionSensor() const { return FirstOf(DirectionSensors); }
TMapObject* TMOSurfaceLayerModel::GetSigmaUSensor() const { return FirstOf(SigmaUSensors); }
TMapObject* TMOSurfaceLayerModel::GetSigmaVSensor() const { return FirstOf(SigmaVSensors); }
TMapObject* TMOSurfaceLayerModel::GetSigmaWSensor() const { return FirstOf(SigmaWSensors); }
TMapObject* TMOSurfaceLayerModel::GetSonicAnemometer() const { return FirstOf(SonicAnemometers); }
TMapObject* TMOSurfaceLayerModel::GetSpeedProfile() const { return FirstOf(SpeedProfiles); }
TMapObject* TMOSurfaceLayerModel::GetRiProfile() const { return FirstOf(RiProfiles); }

// ---- Source selection, errors and resets ------------------------------------------------------------
// The choice of sources, the errors for missing ones and the reset of invalid parameters follow the
// sensors on the map; they are filled in together with the source selection.

void TMOSurfaceLayerModel::UpdateSourceErrors() {}
void TMOSurfaceLayerModel::UpdateIgnoredWarnings() {}
void TMOSurfaceLayerModel::AutoSelectParameterSources() {}
void TMOSurfaceLayerModel::AutoSelectDirectionSources() {}
void TMOSurfaceLayerModel::AutoSelectStatisticsSources() {}
void TMOSurfaceLayerModel::ResetInvalidParameters(bool) {}
