/*
 * Keeps one emitter on the map: its height, its jet, and for each tracer the units, the rate and
 * the solution flags. Values are stored in metres, kilograms per second, metres per second and
 * radians; the chosen units only scale what is typed and shown. Setters store the value, clear
 * Tracked where earlier tracking no longer fits, and announce the change last. The session's lists
 * sort sources into enabled, given and unknown, and must follow every switch of Enabled or
 * GivenMode. A source from an older file is completed in steps, by its constructor,
 * FinishLegacyRead, FinishLoading and OnResetRequest.
 */
#include "dispersion/TPointSource.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dispersion/EmissionRateUnits.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "dispersion/TLSModel.h"
#include "dispersion/TPointSourceGroup.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "shapes/TMapSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace U = EmissionRateUnits;

namespace {
inline const std::string BaseNameText = "Point Source";
inline const std::string HeightErrorText = ": source height must be above Zo.";
inline const std::string ZeroRateWarningText = ": one or more specified emission rates are zero or negative.";

const TPointSourceDefaults& Defaults()
{
    return Session().Program.Defaults.PointSource;
}

// A stored default may lie outside its table. This helper and the three after it check the index
// and fall back to a fixed one, so that a new source starts with units and a tracer the tables
// know.
int DefaultHeightUnit()
{
    const int unit = Defaults().HeightUnits;
    return U::IsHeightUnit(unit) ? unit : U::DefaultHeightUnit;
}
int DefaultMassUnit()
{
    const int unit = Defaults().MassUnits;
    return U::IsMassUnit(unit) ? unit : 3;
}
int DefaultTimeUnit()
{
    const int unit = Defaults().TimeUnits;
    return U::IsTimeUnit(unit) ? unit : 1;
}
int DefaultTracer()
{
    const int tracer = Session().Program.Defaults.Tracer.Species;
    return IsTracerIndex(tracer) ? tracer : 0;
}
double DefaultRate()
{
    // The default rate is held in the default units, so it is multiplied into kilograms per second
    // here.
    return Defaults().EmissionRate * U::RateFactor(DefaultMassUnit(), DefaultTimeUnit());
}

// ---- Icons ----------------------------------------------------------------------------------------------
// A stack seen from above: a dark disc with a light rim and a red core. The mask is white where the map
// shows through and black under the symbol; the symbol is black where the map shows through.
constexpr std::array<int, 3> SymbolSizes = {15, 11, 7};

struct TIconPair
{
    QImage Mask;
    QImage Symbol;
};

TIconPair MakeIcon(int size)
{
    TIconPair pair{QImage(size, size, QImage::Format_RGB32), QImage(size, size, QImage::Format_RGB32)};
    pair.Mask.fill(Qt::white);
    pair.Symbol.fill(Qt::black);
    // Distances are measured from the centre of the pixel grid. For size 7, c is 3 and r is 3.5:
    // pixels beyond 3.25 stay transparent, those beyond 2.0 form the rim, those nearer than 1.4
    // the red core, and the rest is dark. The corner (0, 0) lies 4.24 away and lets the map show
    // through.
    const double c = (size - 1) / 2.0;
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > r - 0.25)
                continue;
            pair.Mask.setPixel(x, y, qRgb(0, 0, 0));
            QRgb colour = qRgb(64, 64, 64);
            if (d > r - 1.5)
                colour = qRgb(224, 224, 224);
            else if (d < r / 2.5)
                colour = qRgb(255, 0, 0);
            pair.Symbol.setPixel(x, y, colour);
        }
    return pair;
}

const TIconPair& Icon(int size)
{
    // Loaded once per program run.
    static const std::array<TIconPair, 3> icons = {MakeIcon(SymbolSizes[0]), MakeIcon(SymbolSizes[1]),
                                                   MakeIcon(SymbolSizes[2])};
    return icons[ToIndex(std::clamp(size, 0, 2))];
}

// Mask with "and", then symbol with "or", top-left corner at (x, y).
void DrawMaskedIcon(QPainter& painter, int x, int y, int size)
{
    const TIconPair& icon = Icon(size);
    // The order matters. "And" leaves the map under white and blackens it under the symbol; "or"
    // then fills the black part with the symbol's colours and leaves the rest alone. The painter's
    // former mode is put back, because the caller goes on drawing with it.
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(x, y, icon.Mask);
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(x, y, icon.Symbol);
    painter.setCompositionMode(mode);
}

void RemoveFrom(std::vector<TPointSource*>& list, const TPointSource* source)
{
    list.erase(std::remove(list.begin(), list.end(), source), list.end());
}

void AddOnce(std::vector<TPointSource*>& list, TPointSource* source)
{
    // A source already in the list is not added again, so the list functions may be called more
    // than once for the same source.
    if (std::find(list.begin(), list.end(), source) == list.end())
        list.push_back(source);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------------

void TPointSource::SetIdentity()
{
    // Every constructor calls this after the base part has been built, copied or read, so these
    // values replace whatever the base brought along.
    Kind = KindCode(TKind::PointSource);
    Layer = LayerCode;
    Selectable = true;
    GivenModeAllowed = true;
    InClipRegion = true;
}

double TPointSourceTracer::UnitFactor() const
{
    // This is what one shown unit is worth in kilograms per second: multiply to store, divide to
    // show. With a factor of 0.001, a typed 5 is stored as 0.005.
    return U::RateFactor(MassUnit, TimeUnit);
}

void TPointSource::SetTracerDefaults(int tracer)
{
    // The whole entry is replaced, so activity, flags and deviation go along with the rate;
    // RemoveTracer relies on this to make the tracer inactive. The index is not checked and must
    // be valid.
    TPointSourceTracer& entry = Tracers[ToIndex(tracer)];
    entry = TPointSourceTracer{};
    entry.MassUnit = static_cast<uint8_t>(DefaultMassUnit());
    entry.TimeUnit = static_cast<uint8_t>(DefaultTimeUnit());
    entry.EmissionRate = DefaultRate();
}

TPointSource::TPointSource(TProject* project, TPoint position, uint8_t rateUnknown)
    : TRotatableMapObject(project, position)
{
    SetIdentity();
    BaseName = BaseNameText;
    Name = UniqueObjectName(BaseName);
    GivenMode = rateUnknown != 0 ? 1 : 0;
    ShowGroupIndex = true;
    JetRelease = false;
    IconSize = LargeIcon;
    HeightUnit = static_cast<uint8_t>(DefaultHeightUnit());
    JetSpeedUnit = U::DefaultSpeedUnit;
    for (int t = 0; t < TracerCount; ++t)
        SetTracerDefaults(t);
    // The default height is given in the default height unit, hence the factor.
    ReleaseHeight = Defaults().ReleaseHeight * U::HeightFactor(HeightUnit);
    const int tracer = DefaultTracer();
    Tracers[ToIndex(tracer)].Active = 1;
    // A given rate is valid from the start, an unknown one only once it has been solved.
    Tracers[ToIndex(tracer)].RateValid = GivenMode == 0 ? 1 : 0;
    ActiveTracerCount = 1;
    CheckZeroRates();
    CheckHeight();
    UpdateIconGeometry();
    // GivenMode must be set by now, because it decides whether the source joins the given or the
    // unknown list.
    AddToLists(this, true, Enabled);
    AddToProject(true);
}

TPointSource::TPointSource(const TPointSource& source)
    : TRotatableMapObject(source), Tracked(0), Tracers(source.Tracers), JetRelease(source.JetRelease),
      ShowGroupIndex(source.ShowGroupIndex), LegacyRecordVersion(1), GroupIndex(source.GroupIndex),
      ActiveTracerCount(source.ActiveTracerCount), ReleaseHeight(source.ReleaseHeight), JetSpeed(source.JetSpeed),
      JetAltitude(source.JetAltitude), JetAzimuth(source.JetAzimuth), IconSize(source.IconSize),
      HeightUnit(source.HeightUnit), JetSpeedUnit(source.JetSpeedUnit)
{
    // A copy has solved nothing and detected nothing yet.
    for (TPointSourceTracer& entry : Tracers)
        entry.RateValid = entry.Detected = 0;
    SetIdentity();
    // The copy gets a name of its own, made from the base name it shares with the original.
    Name = UniqueObjectName(BaseName);
    UpdateIconGeometry();
    // The channel is looked up by its label in this copy's own bus, since a pointer taken from the
    // original would lead to the other object's channel.
    EnabledChannel = DataBus->FindChannel(EnabledLabel);
    AddToLists(this, true, Enabled);
    AddToProject(false);
    // The initialiser list copies the group's index but not the link to it; joining the group here
    // makes that link.
    if (GroupIndex > 0)
        TPointSourceGroup::AddSource(this, GroupIndex);
    UpdateScreenPosition();
}

TPointSource::TPointSource(TProject* project, TLegacyStream& legacy) : TRotatableMapObject(project, legacy)
{
    SetIdentity();
    for (int t = 0; t < TracerCount; ++t)
        SetTracerDefaults(t);
    IconSize = LargeIcon;
    HeightUnit = static_cast<uint8_t>(DefaultHeightUnit());
    // The reads follow the order of the legacy record, and this value is read only to keep the
    // place in it.
    int32_t dropped = 0;
    // The unit bytes go into local variables first, so that one outside its table cannot reach the
    // members.
    uint8_t heightUnit = HeightUnit, massUnit = Tracers[0].MassUnit, timeUnit = Tracers[0].TimeUnit;
    legacy.ReadByte(Tracked);
    legacy.ReadInt32(LegacyRecordVersion);
    legacy.ReadInt32(dropped);
    legacy.ReadByte(heightUnit);
    legacy.ReadByte(massUnit);
    legacy.ReadByte(timeUnit);
    legacy.ReadDouble(ReleaseHeight);
    legacy.ReadDouble(Tracers[0].EmissionRate);
    legacy.ReadDouble(Tracers[0].RateStdDev);
    // A unit byte outside its table would name no unit: the default stands in.
    if (U::IsHeightUnit(heightUnit))
        HeightUnit = heightUnit;
    if (U::IsMassUnit(massUnit))
        Tracers[0].MassUnit = massUnit;
    if (U::IsTimeUnit(timeUnit))
        Tracers[0].TimeUnit = timeUnit;
    // The legacy record knows one tracer, which is held in entry 0 for now; FinishLoading moves it
    // to the right entry when the project names another.
    Tracers[0].Active = 1;
    ActiveTracerCount = 1;
    Tracked = 0;
    UpdateIconGeometry();
    AddToLists(this, true, Enabled);
    AddLoadedToProject();
}

TPointSource::TPointSource(TProject* project, TProjectStream& stream) : TRotatableMapObject(project, stream)
{
    SetIdentity();
    for (int t = 0; t < TracerCount; ++t)
        SetTracerDefaults(t);
    // Each column default needs one value per tracer, so the single default unit is spread over an
    // array.
    const auto defaultUnits = [](int unit) {
        std::array<uint8_t, TracerCount> units{};
        units.fill(static_cast<uint8_t>(unit));
        return units;
    };
    std::array<double, TracerCount> rates{};
    rates.fill(DefaultRate());
    const std::array<uint8_t, TracerCount> none{};
    // The field numbers are those of Write and must stay in step with it.
    stream.SetClassID(TPointSource::ClassID);
    stream.ReadByteDefault(0, Tracked, 0);
    stream.ReadColumnDefault(1, Tracers, &TPointSourceTracer::RateValid, none);
    stream.ReadColumnDefault(2, Tracers, &TPointSourceTracer::Active, none);
    stream.ReadColumnDefault(3, Tracers, &TPointSourceTracer::Detected, none);
    stream.ReadInt32Default(4, ActiveTracerCount, 1);
    stream.ReadByteDefault(5, HeightUnit, static_cast<uint8_t>(DefaultHeightUnit()));
    stream.ReadColumnDefault(6, Tracers, &TPointSourceTracer::MassUnit, defaultUnits(DefaultMassUnit()));
    stream.ReadColumnDefault(7, Tracers, &TPointSourceTracer::TimeUnit, defaultUnits(DefaultTimeUnit()));
    stream.ReadDoubleDefault(8, ReleaseHeight, Defaults().ReleaseHeight * U::HeightFactor(DefaultHeightUnit()));
    stream.ReadColumnDefault(9, Tracers, &TPointSourceTracer::EmissionRate, rates);
    stream.ReadColumnDefault(10, Tracers, &TPointSourceTracer::RateStdDev, std::array<double, TracerCount>{});
    stream.ReadBoolDefault(11, ShowGroupIndex, true);
    stream.ReadBoolDefault(12, JetRelease, false);
    stream.ReadByteDefault(13, IconSize, LargeIcon);
    stream.ReadInt32Default(14, GroupIndex, 0);
    stream.ReadByteDefault(15, JetSpeedUnit, U::DefaultSpeedUnit);
    stream.ReadDoubleDefault(16, JetSpeed, 0.0);
    stream.ReadDoubleDefault(17, JetAltitude, 0.0);
    stream.ReadDoubleDefault(18, JetAzimuth, 0.0);
    // Bytes from a file are bounded to what they may mean: flags to 0 or 1, units to their tables (a
    // mixing-ratio mass unit included, which an emission rate cannot have), the count to the flags.
    for (TPointSourceTracer& entry : Tracers) {
        entry.RateValid = entry.RateValid != 0 ? 1 : 0;
        entry.Active = entry.Active != 0 ? 1 : 0;
        entry.Detected = entry.Detected != 0 ? 1 : 0;
        if (!U::IsMassUnit(entry.MassUnit))
            entry.MassUnit = static_cast<uint8_t>(DefaultMassUnit());
        if (!U::IsTimeUnit(entry.TimeUnit))
            entry.TimeUnit = static_cast<uint8_t>(DefaultTimeUnit());
    }
    // The count from the file is replaced by the number of active entries, so the two cannot
    // disagree.
    ActiveTracerCount = static_cast<int32_t>(std::count_if(
        Tracers.begin(), Tracers.end(), [](const TPointSourceTracer& entry) { return entry.Active == 1; }));
    if (!U::IsHeightUnit(HeightUnit))
        HeightUnit = static_cast<uint8_t>(DefaultHeightUnit());
    if (!U::IsSpeedUnit(JetSpeedUnit))
        JetSpeedUnit = U::DefaultSpeedUnit;
    if (IconSize > TinyIcon)
        IconSize = LargeIcon;
    // Only the index is restored here. If no group has been linked by then, OnResetRequest joins
    // the group or has it made again.
    if (GroupIndex < 0)
        GroupIndex = 0;
    // The stored flag is read but not used: a loaded source has to be tracked again.
    Tracked = 0;
    LegacyRecordVersion = 1;
    UpdateIconGeometry();
    AddToLists(this, true, Enabled);
    AddLoadedToProject();
}

TPointSource::~TPointSource()
{
    // The group is left first, while the index still tells which one it is.
    if (GroupIndex > 0 || Group != nullptr)
        TPointSourceGroup::RemoveSource(this, GroupIndex);
    Group = nullptr;
    // The source has to be off the lists before the test below, which asks whether it was the last
    // one. The menu message is skipped while the project itself is being destroyed.
    RemoveFromLists(this, true);
    if (Project != nullptr && Project->NotifyChanges && !Project->Destroying && AllSources().empty())
        Project->SendMessage(WM_USER_UPDATE_MENUS, 0, 0, this);
}

TMapObject* TPointSource::Clone() const
{
    return new TPointSource(*this);
}

void TPointSource::Fail() const
{
    // A failure is only noted in the project; the caller carries on, so code after this call still
    // runs.
    if (Project != nullptr)
        Project->LoadOK = false;
}

// ---- Persistence ------------------------------------------------------------------------------------------

void TPointSource::Write(TProjectStream& stream) const
{
    // The base writes its own fields before the class number is set. A new field needs a new
    // number here and a matching default read in the stream constructor, so that files without it
    // still load.
    TRotatableMapObject::Write(stream);
    stream.SetClassID(TPointSource::ClassID);
    stream.WriteByte(0, Tracked);
    stream.WriteColumn(1, Tracers, &TPointSourceTracer::RateValid);
    stream.WriteColumn(2, Tracers, &TPointSourceTracer::Active);
    stream.WriteColumn(3, Tracers, &TPointSourceTracer::Detected);
    stream.WriteInt32(4, ActiveTracerCount);
    stream.WriteByte(5, HeightUnit);
    stream.WriteColumn(6, Tracers, &TPointSourceTracer::MassUnit);
    stream.WriteColumn(7, Tracers, &TPointSourceTracer::TimeUnit);
    stream.WriteDouble(8, ReleaseHeight);
    stream.WriteColumn(9, Tracers, &TPointSourceTracer::EmissionRate);
    stream.WriteColumn(10, Tracers, &TPointSourceTracer::RateStdDev);
    stream.WriteBool(11, ShowGroupIndex);
    stream.WriteBool(12, JetRelease);
    stream.WriteByte(13, IconSize);
    stream.WriteInt32(14, GroupIndex);
    stream.WriteByte(15, JetSpeedUnit);
    stream.WriteDouble(16, JetSpeed);
    stream.WriteDouble(17, JetAltitude);
    stream.WriteDouble(18, JetAzimuth);
}

void TPointSource::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    // The source's own trailing fields take the place of the root's end mark.
    if (version > 5) {
        uint8_t valid = 0;
        if (legacy.ReadByte(valid))
            Tracers[0].RateValid = valid != 0 ? 1 : 0;
    }
    // Later versions end with the solutions of the particle groups, and the end mark comes after
    // them.
    if (version > 7) {
        legacy.ReadStruct(GroupSolutions);
        ReadObjectEndMark(legacy);
    }
    if (version < 10) {
        // Files before version 10 have no position channels. They are added at the end, behind
        // height and the four tracer channels, which is where FinishLoading expects them.
        DataBus->AddChannel(ChannelMode::Input, ChannelLabel(XChannel), true);
        DataBus->AddChannel(ChannelMode::Input, ChannelLabel(YChannel), true);
    }
    if (version < 11)
        Selectable = true;
    // The record version was read in the legacy constructor. Below 1 the file has no trailing jet
    // and group fields, so they take defaults and the three jet channels are added. The order
    // speed, azimuth, altitude matters: it completes the ten channels that FinishLoading
    // rearranges.
    if (LegacyRecordVersion < 1) {
        Tracers[0].Detected = 0;
        ShowGroupIndex = true;
        JetRelease = false;
        IconSize = LargeIcon;
        LegacyRecordVersion = 1;
        GroupIndex = 0;
        JetSpeedUnit = U::DefaultSpeedUnit;
        JetSpeed = JetAltitude = JetAzimuth = 0.0;
        Group = nullptr;
        DataBus->AddChannel(ChannelMode::Input, ChannelLabel(JetSpeedChannel), true);
        DataBus->AddChannel(ChannelMode::Input, ChannelLabel(JetAzimuthChannel), true);
        DataBus->AddChannel(ChannelMode::Input, ChannelLabel(JetAltitudeChannel), true);
    } else {
        // Bytes with a limited range are read into local variables and checked before they reach
        // the members; an unknown icon size becomes large and an unknown speed unit the default.
        uint8_t detected = 0, iconSize = IconSize, speedUnit = JetSpeedUnit;
        legacy.ReadByte(detected);
        legacy.ReadBool(ShowGroupIndex);
        legacy.ReadBool(JetRelease);
        legacy.ReadByte(iconSize);
        legacy.ReadInt32(GroupIndex);
        legacy.ReadByte(speedUnit);
        legacy.ReadDouble(JetSpeed);
        legacy.ReadDouble(JetAltitude);
        legacy.ReadDouble(JetAzimuth);
        Tracers[0].Detected = detected != 0 ? 1 : 0;
        IconSize = iconSize <= TinyIcon ? iconSize : LargeIcon;
        JetSpeedUnit = U::IsSpeedUnit(speedUnit) ? speedUnit : U::DefaultSpeedUnit;
        if (GroupIndex < 0)
            GroupIndex = 0;
        // The icon size may differ from the one the constructor assumed, so the extent and hot
        // spot are worked out again.
        UpdateIconGeometry();
    }
}

void TPointSource::ResolveLinks()
{
    TRotatableMapObject::ResolveLinks();
    if (Project == nullptr || Project->LoadOK)
        EnabledChannel = DataBus->FindChannel(EnabledLabel);
}

void TPointSource::FinishLoading()
{
    // When the set-up is already done, the channels have their present layout and only the base
    // has work to do.
    if (SetUpDone) {
        TRotatableMapObject::FinishLoading();
        return;
    }
    // Tracer migration: an older file held one tracer, named by its concentration sensors (only known when
    // the project has the background sensor). Everything of tracer 0 moves to that tracer.
    const int legacy = TracerIndexFromLegacyCode(static_cast<int8_t>(Session().Project.LegacySpeciesCode));
    // A code of 0 needs no move, since the data is already in entry 0. After a move entry 0 goes
    // back to its inactive default, so there is still one active tracer.
    if (legacy > 0 && legacy < TracerCount && FindMapObjectOfKind(TKind::BGConcentrationSensor) != nullptr) {
        Tracers[ToIndex(legacy)] = Tracers[0];
        SetTracerDefaults(0);
    }
    // Channel rebuild: from the old layout (height, the four tracer channels, X, Y, jet speed, jet
    // azimuth, jet altitude) to the current one.
    while (DataBus->Count() > 10) {
        TDataChannel* victim = DataBus->GetChannel(10);
        if (victim == EnabledChannel)
            EnabledChannel = nullptr;
        DataBus->DeleteChannel(victim);
    }
    // Without an active tracer the four old channels are given to tracer 0.
    const int f = std::max(FirstActiveTracer(), 0);
    if (DataBus->Count() == 10) {
        // Index 0 is still the height, so the old tracer channels are at 1 to 4. In the new
        // numbering tracer t owns labels 4t to 4t + 3.
        for (int k = 0; k < 4; ++k)
            DataBus->GetChannel(1 + k)->SetLabel(ChannelLabel(4 * f + k));
        const uint8_t modes[4] = {ChannelMode::GivenOrCalculated, ChannelMode::CalculatedOutput,
                                  ChannelMode::CalculatedOutput, ChannelMode::CalculatedOutput};
        // The other tracers' channels are appended in rising order, leaving a gap only where
        // tracer f belongs.
        for (int t = 0; t < TracerCount; ++t) {
            if (t == f)
                continue;
            for (int k = 0; k < 4; ++k)
                DataBus->AddChannel(modes[k], ChannelLabel(4 * t + k), true);
        }
        // Height to the end, the first tracer's four channels behind it, then the height back in
        // front of the fixed channels: the tracer channels of f land at 4f .. 4f + 3.
        DataBus->MoveChannelAt(0, DataBus->Count() - 1);
        // The five are X, Y and the three jet channels. Each move closes the gap, so the next one
        // is again at index 4, and they arrive behind the height in their old order.
        for (int k = 0; k < 5; ++k)
            DataBus->MoveChannelAt(4, DataBus->Count() - 1);
        // Each move takes the front channel of tracer f to index 4f + 3, and four moves keep their
        // order. For f = 1 the targets are index 7 each time: tracer 0 slides down to 0 to 3 and
        // tracer 1 ends at 4 to 7. For f = 0 the four channels rotate once round and stand as
        // before.
        for (int k = 0; k < 4; ++k)
            DataBus->MoveChannelAt(0, 4 * f + 3);
        // The moves above leave the layout as built now; put every channel in place by its label.
        for (int index = 0; index < EnabledChannelIndex && index < DataBus->Count(); ++index)
            if (TDataChannel* channel = DataBus->FindChannel(ChannelLabel(index)))
                DataBus->MoveChannel(channel, index);
    } else {
        // Fewer than ten channels fit no layout handled here, so the load is marked as failed; the
        // base still finishes its part.
        Fail();
    }
    TRotatableMapObject::FinishLoading();
}

// ---- Class-wide lists ---------------------------------------------------------------------------------------

const std::vector<TPointSource*>& TPointSource::AllSources()
{
    return Session().Project.PointSources;
}
const std::vector<TPointSource*>& TPointSource::EnabledSources()
{
    return Session().Project.EnabledPointSources;
}
const std::vector<TPointSource*>& TPointSource::GivenSources()
{
    return Session().Project.GivenPointSources;
}
const std::vector<TPointSource*>& TPointSource::UnknownSources()
{
    return Session().Project.UnknownPointSources;
}

void TPointSource::AddToLists(TPointSource* source, bool toAll, bool toEnabled)
{
    // The full list also holds disabled sources. An enabled source is in the enabled list and in
    // exactly one of the given and unknown lists, chosen by its mode at the time of the call.
    TProjectState& state = Session().Project;
    if (toAll)
        AddOnce(state.PointSources, source);
    if (toEnabled) {
        AddOnce(state.EnabledPointSources, source);
        AddOnce(source->IsRateUnknown() ? state.UnknownPointSources : state.GivenPointSources, source);
    }
}

void TPointSource::RemoveFromLists(TPointSource* source, bool fromAll)
{
    TProjectState& state = Session().Project;
    if (fromAll)
        RemoveFrom(state.PointSources, source);
    // The source is taken out of both rate lists whatever its mode, so no stale entry can remain.
    // Removing one that is not listed does nothing.
    RemoveFrom(state.EnabledPointSources, source);
    RemoveFrom(state.GivenPointSources, source);
    RemoveFrom(state.UnknownPointSources, source);
}

void TPointSource::ClearTrackedFlags()
{
    for (TPointSource* source : AllSources())
        source->Tracked = 0;
}

int TPointSource::CountEmitting(int tracer)
{
    return static_cast<int>(std::count_if(EnabledSources().begin(), EnabledSources().end(),
                                          [tracer](const TPointSource* s) { return s->EmitsTracer(tracer); }));
}

int TPointSource::CountUnknownEmitting(int tracer)
{
    return static_cast<int>(std::count_if(UnknownSources().begin(), UnknownSources().end(),
                                          [tracer](const TPointSource* s) { return s->EmitsTracer(tracer); }));
}

int TPointSource::CountIndependent(int tracer)
{
    // A group counts as one source, because its members share the group's rates. With five
    // emitting sources, three of them in one group, this gives 5 - 3 + 1 = 3.
    return CountEmitting(tracer) - TPointSourceGroup::CountMembersEmitting(tracer) +
        TPointSourceGroup::CountEmitting(tracer);
}

int TPointSource::CountIndependentUnknown(int tracer)
{
    // The same sum as CountIndependent, taken over the sources and groups with unknown rates.
    return CountUnknownEmitting(tracer) - TPointSourceGroup::CountUnknownMembersEmitting(tracer) +
        TPointSourceGroup::CountUnknownEmitting(tracer);
}

int TPointSource::CountIndependentGiven(int tracer)
{
    return CountIndependent(tracer) - CountIndependentUnknown(tracer);
}

namespace {
TPointSource* KthEmitting(const std::vector<TPointSource*>& list, int tracer, int k)
{
    // k counts from zero and is lowered only for a source that passes the tests before it, so k =
    // 1 finds the second match. Too large or negative a k gives null.
    for (TPointSource* source : list)
        if (source->Enabled && source->EmitsTracer(tracer) && k-- == 0)
            return source;
    return nullptr;
}
} // namespace

TPointSource* TPointSource::GetGivenEmitting(int tracer, int k)
{
    return KthEmitting(GivenSources(), tracer, k);
}
TPointSource* TPointSource::GetUnknownEmitting(int tracer, int k)
{
    return KthEmitting(UnknownSources(), tracer, k);
}

// ---- Setters ------------------------------------------------------------------------------------------------

void TPointSource::CheckHeight()
{
    const TGroundSurface* surface = Project != nullptr ? Project->MapSurface : nullptr;
    // A height equal to Zo is an error too. Without a ground surface there is nothing to compare
    // with, and the error is cleared.
    SetErrorCode(HeightError, surface != nullptr && ReleaseHeight <= surface->Zo);
    NotifyGroupOfErrors();
}

void TPointSource::NotifyGroupOfErrors()
{
    // The status codes change without a change notice: the group is told directly.
    if (Group != nullptr)
        Group->ObjectChanged(this, ChangeCode::ErrorSetChanged);
}

void TPointSource::CheckZeroRates()
{
    // Only active tracers of a source with a given rate count. The bound catches negative rates
    // along with zero, and a source with an unknown rate has the warning cleared.
    bool zero = false;
    if (GivenMode == 0)
        for (const TPointSourceTracer& entry : Tracers)
            zero = zero || (entry.Active != 0 && entry.EmissionRate < 1e-35);
    SetWarningCode(ZeroRateWarning, zero);
}

void TPointSource::SetHeight(double metres)
{
    // Differences below 1e-8 m count as no change, so writing back a value that has gone through a
    // unit conversion does not start a new calculation.
    if (std::fabs(metres - ReleaseHeight) < 1e-8)
        return;
    ReleaseHeight = metres;
    Tracked = 0;
    // The error is brought up to date before the announcement, so that listeners see the height
    // and its status together.
    CheckHeight();
    MarkChanged(HeightChanged, true);
}

void TPointSource::SetHeightInUnits(double value)
{
    SetHeight(value * U::HeightFactor(HeightUnit));
}
double TPointSource::GetHeightInUnits() const
{
    return ReleaseHeight / U::HeightFactor(HeightUnit);
}

void TPointSource::SetHeightUnits(int index)
{
    if (!U::IsHeightUnit(index) || index == HeightUnit)
        return;
    // The height in metres stays the same; only the number shown and the channel's label change.
    HeightUnit = static_cast<uint8_t>(index);
    RelabelChannel(HeightChannel);
    Tracked = 0;
    MarkChanged(HeightUnitChanged, true);
}

void TPointSource::SetEmissionRate(int tracer, double kgPerSecond)
{
    // The tolerance is tiny because real rates in kilograms per second can be very small.
    if (!IsTracerIndex(tracer) || std::fabs(kgPerSecond - Tracers[ToIndex(tracer)].EmissionRate) < 1e-35)
        return;
    Tracers[ToIndex(tracer)].EmissionRate = kgPerSecond;
    CheckZeroRates();
    // Listeners learn from these fields which tracer changed and to what, so they must be filled
    // before MarkChanged. Tracked is left alone, unlike after a change of height or jet.
    ChangeTracer = tracer;
    ChangeValue = GetEmissionRateInUnits(tracer);
    CurrentChannelIndex = tracer;
    MarkChanged(RateChanged, true);
}

void TPointSource::SetEmissionRateInUnits(int tracer, double value)
{
    // The value is converted with the units the tracer has now, so a change of unit has to come
    // before this call.
    if (IsTracerIndex(tracer))
        SetEmissionRate(tracer, value * Tracers[ToIndex(tracer)].UnitFactor());
}

double TPointSource::GetEmissionRate(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].EmissionRate : 0.0;
}

double TPointSource::GetEmissionRateInUnits(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].EmissionRate / Tracers[ToIndex(tracer)].UnitFactor() : 0.0;
}

void TPointSource::SetMassUnit(int tracer, int index)
{
    if (!IsTracerIndex(tracer) || !U::IsMassUnit(index) || index == Tracers[ToIndex(tracer)].MassUnit)
        return;
    // The stored rate stays in kilograms per second, so a new unit changes the number shown and
    // not the emission. Channel 4 * tracer is the tracer's rate, and its label is made again.
    Tracers[ToIndex(tracer)].MassUnit = static_cast<uint8_t>(index);
    RelabelChannel(4 * tracer);
    ChangeTracer = tracer;
    ChangeValue = index;
    CurrentChannelIndex = tracer;
    MarkChanged(MassUnitChanged, true);
}

void TPointSource::SetTimeUnit(int tracer, int index)
{
    if (!IsTracerIndex(tracer) || !U::IsTimeUnit(index) || index == Tracers[ToIndex(tracer)].TimeUnit)
        return;
    Tracers[ToIndex(tracer)].TimeUnit = static_cast<uint8_t>(index);
    RelabelChannel(4 * tracer);
    ChangeTracer = tracer;
    ChangeValue = index;
    CurrentChannelIndex = tracer;
    MarkChanged(TimeUnitChanged, true);
}

int TPointSource::GetMassUnit(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].MassUnit : 0;
}
int TPointSource::GetTimeUnit(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].TimeUnit : 0;
}

void TPointSource::AddTracer(int tracer, int massUnit, int timeUnit, double rateInUnits)
{
    if (!IsTracerIndex(tracer))
        return;
    // Any other tracer displaces tracer 0, which is removed with its own notices before the new
    // one is added.
    if (Tracers[0].Active != 0 && tracer != 0)
        RemoveTracer(0);
    TPointSourceTracer& entry = Tracers[ToIndex(tracer)];
    // For a tracer that is already active this part is skipped, and the call only updates its
    // units and rate.
    if (entry.Active == 0) {
        Tracked = 0;
        entry.Active = 1;
        entry.Detected = 0;
        entry.RateValid = GivenMode == 0 ? 1 : 0;
        ++ActiveTracerCount;
        ChangeTracer = tracer;
        CurrentChannelIndex = tracer;
        // Both codes are sent for an addition as well as for a removal, so a listener to either
        // one hears of both; ChangeTracer names the tracer.
        MarkChanged(TracerAdded, true);
        MarkChanged(TracerRemoved, true);
    }
    // The units must be set before the rate, because the rate is converted with the factor of the
    // units then in force. In unknown mode the rate passed in is ignored.
    SetMassUnit(tracer, massUnit);
    SetTimeUnit(tracer, timeUnit);
    if (GivenMode == 0)
        SetEmissionRateInUnits(tracer, rateInUnits);
    CheckZeroRates();
}

void TPointSource::RemoveTracer(int tracer)
{
    if (!IsTracerIndex(tracer) || Tracers[ToIndex(tracer)].Active == 0)
        return;
    Tracked = 0;
    // The entry is inactive from here on, before anyone is told. Its units may have gone back to
    // the defaults, which is why the rate label is made again.
    SetTracerDefaults(tracer);
    RelabelChannel(4 * tracer);
    DisconnectTracerChannels(tracer);
    --ActiveTracerCount;
    CheckZeroRates();
    ChangeTracer = tracer;
    CurrentChannelIndex = tracer;
    MarkChanged(TracerAdded, true);
    MarkChanged(TracerRemoved, true);
}

bool TPointSource::EmitsTracer(int tracer) const
{
    return IsTracerIndex(tracer) && Tracers[ToIndex(tracer)].Active != 0;
}

int TPointSource::FirstActiveTracer() const
{
    // The lowest active index wins; -1 means that every tracer has been removed.
    for (int t = 0; t < TracerCount; ++t)
        if (Tracers[ToIndex(t)].Active != 0)
            return t;
    return -1;
}

void TPointSource::SetGroupIndex(int index)
{
    if (index < 0)
        index = 0;
    // The same index is no change only if the link exists as well; a source that has an index but
    // no group goes on and joins it.
    if (index == GroupIndex && (index == 0 || Group != nullptr))
        return;
    // The old group is left while GroupIndex still names it; only then is the new index stored.
    TPointSourceGroup::RemoveSource(this, GroupIndex);
    GroupIndex = index;
    Tracked = 0;
    if (index > 0) {
        // A member takes its rates and its jet speed from the group.
        for (int t = 0; t < TracerCount; ++t)
            DisconnectChannel(4 * t);
        DisconnectChannel(JetSpeedChannel);
        TPointSourceGroup::AddSource(this, index);
    }
    MarkChanged(GroupIndexChanged, true);
}

void TPointSource::SetShowGroupIndex(bool show)
{
    // A source without a group has no index to show, so the setting is left as it is.
    if (GroupIndex <= 0 || show == ShowGroupIndex)
        return;
    ShowGroupIndex = show;
    MarkChanged(ShowGroupIndexChanged, true);
}

void TPointSource::SetIconSize(int size)
{
    if (size < LargeIcon || size > TinyIcon || size == IconSize)
        return;
    IconSize = static_cast<uint8_t>(size);
    // The icon's extent depends on its size, so it is worked out before the change is announced.
    UpdateIconGeometry();
    MarkChanged(IconSizeChanged, true);
}

void TPointSource::SetJetRelease(bool release)
{
    if (release == JetRelease)
        return;
    JetRelease = release;
    // Without a jet, speed and angles go to zero and the speed error loses its cause. The channels
    // are disconnected so that no data source can set the values again.
    if (!release) {
        JetSpeed = JetAltitude = JetAzimuth = 0.0;
        SetErrorCode(JetSpeedError, false);
        DisconnectChannel(JetSpeedChannel);
        DisconnectChannel(JetAzimuthChannel);
        DisconnectChannel(JetAltitudeChannel);
    }
    Tracked = 0;
    MarkChanged(JetReleaseChanged, true);
}

void TPointSource::SetJetSpeed(double metresPerSecond)
{
    // A negative speed is stored and then marked as an error. The check runs even when nothing
    // changed, and it forgives rounding: -1e-9 passes, -0.5 does not.
    if (std::fabs(metresPerSecond - JetSpeed) >= 1e-30) {
        JetSpeed = metresPerSecond;
        Tracked = 0;
        MarkChanged(JetSpeedChanged, true);
    }
    SetErrorCode(JetSpeedError, JetSpeed < -1e-8);
    NotifyGroupOfErrors();
}

void TPointSource::SetJetSpeedInUnits(double value)
{
    SetJetSpeed(value * U::SpeedFactor(JetSpeedUnit));
}
double TPointSource::GetJetSpeedInUnits() const
{
    return JetSpeed / U::SpeedFactor(JetSpeedUnit);
}

void TPointSource::SetJetSpeedUnits(int index)
{
    if (!U::IsSpeedUnit(index) || index == JetSpeedUnit)
        return;
    JetSpeedUnit = static_cast<uint8_t>(index);
    Tracked = 0;
    RelabelChannel(JetSpeedChannel);
    MarkChanged(JetSpeedUnitChanged, true);
}

void TPointSource::SetJetAltitude(double radians)
{
    if (std::fabs(radians - JetAltitude) < 1e-35)
        return;
    JetAltitude = radians;
    Tracked = 0;
    // Altitude and azimuth share one change code, so a listener cannot tell from it which angle
    // moved.
    MarkChanged(JetAngleChanged, true);
}

void TPointSource::SetJetAzimuth(double radians)
{
    if (std::fabs(radians - JetAzimuth) < 1e-35)
        return;
    JetAzimuth = radians;
    Tracked = 0;
    MarkChanged(JetAngleChanged, true);
}

void TPointSource::SetRateValid(int tracer, bool valid)
{
    // The result setters from here to SetGroupSolution send no notice. Listeners are told by
    // SolvedRatesChanged, which the source sends when the algebra engine reports that it has
    // calculated. An invalid tracer index is ignored, and the getters answer it with false or
    // zero.
    if (IsTracerIndex(tracer))
        Tracers[ToIndex(tracer)].RateValid = valid ? 1 : 0;
}
bool TPointSource::IsRateValid(int tracer) const
{
    return IsTracerIndex(tracer) && Tracers[ToIndex(tracer)].RateValid != 0;
}
void TPointSource::SetDetected(int tracer, bool detected)
{
    if (IsTracerIndex(tracer))
        Tracers[ToIndex(tracer)].Detected = detected ? 1 : 0;
}
bool TPointSource::IsDetected(int tracer) const
{
    return IsTracerIndex(tracer) && Tracers[ToIndex(tracer)].Detected != 0;
}
void TPointSource::SetRateStdDev(int tracer, double kgPerSecond)
{
    if (IsTracerIndex(tracer))
        Tracers[ToIndex(tracer)].RateStdDev = kgPerSecond;
}
double TPointSource::GetRateStdDev(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].RateStdDev : 0.0;
}
double TPointSource::GetRateStdDevInUnits(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].RateStdDev / Tracers[ToIndex(tracer)].UnitFactor() : 0.0;
}
double TPointSource::GetGroupSolution(int group) const
{
    return group >= 0 && group < GroupCount ? GroupSolutions[ToIndex(group)] : 0.0;
}
void TPointSource::SetGroupSolution(int group, double rate)
{
    if (group >= 0 && group < GroupCount)
        GroupSolutions[ToIndex(group)] = rate;
}

void TPointSource::SetPosition(double x, double y)
{
    // Only a move sends the source's particles elsewhere: put at the place it stands (a dialog's Cancel),
    // it keeps what the forward model tracked there.
    const TDoublePoint before = GetMapPosition();
    TRotatableMapObject::SetPosition(x, y);
    if (GetMapPosition().x != before.x || GetMapPosition().y != before.y)
        Tracked = 0;
}

void TPointSource::SetEnabled(bool enabled)
{
    // The lists are changed before the base takes over the new state. A disabled source leaves the
    // enabled, given and unknown lists but stays among all sources.
    if (enabled != Enabled) {
        if (enabled)
            AddToLists(this, false, true);
        else
            RemoveFromLists(this, false);
        Tracked = 0;
    }
    TRotatableMapObject::SetEnabled(enabled);
}

void TPointSource::SetGivenMode(uint8_t mode)
{
    mode = mode != 0 ? 1 : 0;
    // A disabled source is in neither rate list, so only an enabled one changes lists here; the
    // other is sorted by its mode when it is enabled again.
    if (mode != GivenMode && Enabled) {
        TProjectState& state = Session().Project;
        RemoveFrom(mode != 0 ? state.GivenPointSources : state.UnknownPointSources, this);
        AddOnce(mode != 0 ? state.UnknownPointSources : state.GivenPointSources, this);
    }
    // The old mode is remembered to find out whether the base really took the new one; Tracked is
    // cleared only on an actual switch to unknown.
    const uint8_t before = GivenMode;
    TRotatableMapObject::SetGivenMode(mode);
    if (GivenMode != before && GivenMode != 0)
        Tracked = 0;
    CheckZeroRates();
}

// ---- Reactions ----------------------------------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TPointSource>()
{
    // The filter goes by code alone; ObjectChanged then looks at the sender. A new reaction there
    // needs its code here.
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    heard.Hear({ChangeCode::Moved, TConcentrationField::TracerNameChanged, ChangeCode::ModelCalculated,
                TLSModel::RunStateChanged, TMapGrid::UnitChanged, TGroundSurface::ZoChanged,
                TGroundSurface::ZoUnitChanged});
    return heard;
}

void TPointSource::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TRotatableMapObject::ObjectChanged(sender, code);
    if (sender == nullptr)
        return;
    // Of the source's own notices only a move matters, and returning here keeps it from reacting
    // further to itself.
    if (sender == this) {
        if (code == ChangeCode::Moved)
            Tracked = 0;
        return;
    }
    if (code == TConcentrationField::TracerNameChanged) {
        // The labels of the user-defined tracers contain their names. Their channels run from 4 *
        // FirstUserTracer up to the height channel, which follows the last tracer.
        for (int index = 4 * FirstUserTracer; index < HeightChannel; ++index)
            RelabelChannel(index);
        return;
    }
    switch (static_cast<TKind>(sender->Kind)) {
    case TKind::LSAlgebraEngine:
        if (code == ChangeCode::ModelCalculated)
            MarkChanged(SolvedRatesChanged, true);
        break;
    case TKind::ForwardLSModel:
        // The forward model will recalculate everything: this source is tracked again. (The model marks
        // its other states with the same code; those leave the source's results alone.)
        if (code == TLSModel::RunStateChanged) {
            const auto* model = dynamic_cast<const TLSModel*>(sender);
            if (model == nullptr || model->RecalculationState == TLSModel::FullRecalculation)
                Tracked = 0;
        }
        break;
    case TKind::MapGrid:
        if (code == TMapGrid::UnitChanged) {
            RelabelChannel(XChannel);
            RelabelChannel(YChannel);
        }
        break;
    case TKind::MapSurface:
        // The height is compared with Zo, so a new Zo can set or clear the error although the
        // height is the same.
        if (TGroundSurface::IsZoChange(code))
            CheckHeight();
        break;
    default: break;
    }
}

void TPointSource::OnResetRequest()
{
    TRotatableMapObject::OnResetRequest();
    // A file may hold a member without its group: the group is made again.
    if (GroupIndex > 0 && Group == nullptr)
        TPointSourceGroup::AddSource(this, GroupIndex);
    // A member's rates belong to its group, so they are fetched again once the link is certain to
    // exist.
    if (Group != nullptr)
        for (int t = 0; t < TracerCount; ++t)
            Tracers[ToIndex(t)].EmissionRate = Group->GetSourceRate(t);
    // FinishLoading may have dropped this channel together with the old layout.
    if (EnabledChannel == nullptr)
        CreateEnabledChannel();
    CheckHeight();
}

void TPointSource::ShowPropertiesDialog(bool flag)
{
    // With two or more sources selected, the form for several sources opens in place of the single
    // one.
    int selected = 0;
    for (const TPointSource* source : AllSources())
        selected += source->Selected ? 1 : 0;
    // Unless the flag is set, the dialog opens only while the pointer tool is on.
    if (Project == nullptr || (!PointerToolOn() && !flag))
        return;
    TBusy busy(*this);
    CurrentDialogService().Execute(selected < 2 ? "TPointSourceDataForm" : "TMultiplePointSourceDataForm", *this, flag);
}

// ---- Status -------------------------------------------------------------------------------------------------

void TPointSource::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(HeightError))
        list.AddObject(Name + HeightErrorText, this);
}

void TPointSource::AppendWarningMessages(TStringList& list) const
{
    TRotatableMapObject::AppendWarningMessages(list);
    if (Enabled && GivenMode == 0 && WarningCodes.Has(ZeroRateWarning))
        list.AddObject(Name + ZeroRateWarningText, this);
}

// ---- Icon and drawing ---------------------------------------------------------------------------------------

const QImage& TPointSource::IconMask(int size)
{
    return Icon(size).Mask;
}
const QImage& TPointSource::IconSymbol(int size)
{
    return Icon(size).Symbol;
}

void TPointSource::UpdateIconGeometry()
{
    const QImage& symbol = IconSymbol(IconSize);
    // The symbol gets a margin of two pixels on each side. The large one, 15 wide, gives a width
    // of 19 and a hot spot at 15 / 2 + 2 = 9, which is its middle pixel.
    Width = symbol.width() + 4;
    Height = symbol.height() + 4;
    HotSpot = TPoint{symbol.width() / 2 + 2, symbol.height() / 2 + 2};
    UpdateScreenPosition();
}

void TPointSource::Draw(QPainter* canvas)
{
    if (canvas == nullptr || !Shown)
        return;
    const int x = Position.x;
    const int y = Position.y;
    // The two pixels step over the margin: with a hot spot of 9 the large symbol starts at x - 7
    // and ends at x + 7, centred on the position.
    DrawMaskedIcon(*canvas, x - HotSpot.x + 2, y - HotSpot.y + 2, IconSize);
    TCanvas draw(*canvas);
    TFont font = draw.Font();
    font.Color = Qt::red;
    draw.SetFont(font);
    const bool showGroup = GroupIndex > 0 && ShowGroupIndex;
    const std::string number = std::to_string(GroupIndex);
    if (showGroup)
        draw.TextOut(x + Width / 2 + 2, y - 6, number);
    // An enabled source with a given rate needs no further mark.
    if (Enabled && GivenMode == 0)
        return;
    draw.SetPenMode(TPenMode::Copy);
    draw.SetPen(Qt::red, 1, TPenStyle::Solid);
    draw.SetBrushClear();
    // A red frame just outside the icon's extent marks a disabled source.
    if (!Enabled)
        draw.Rectangle(x - HotSpot.x - 1, y - HotSpot.y - 1, x - HotSpot.x + Width + 1, y - HotSpot.y + Height + 1);
    if (GivenMode != 0) {
        // The question mark for an unknown rate moves to the right by the width of the group
        // number, if one is shown, so that the two do not overlap.
        const int e = showGroup ? draw.TextWidth(number) + 3 : 0;
        draw.TextOut(x + Width / 2 + e, y - 6, "?");
    }
}

void TPointSource::DrawIcon(QPainter* canvas, const TRect&)
{
    if (canvas != nullptr)
        DrawMaskedIcon(*canvas, -5, -5, LargeIcon);
}

void TPointSource::DrawAllAtOffset(QPainter* canvas, TPoint offset)
{
    if (canvas == nullptr)
        return;
    // Only the icons are drawn, without number, frame or question mark, and for disabled sources
    // too. The offset is subtracted, so it is the map point that lands at the canvas origin.
    for (const TPointSource* source : AllSources())
        DrawMaskedIcon(*canvas, source->Position.x - source->HotSpot.x + 2 - offset.x,
                       source->Position.y - source->HotSpot.y + 2 - offset.y, source->IconSize);
}

std::string TPointSource::GetListName() const
{
    // A member of group 2 reads "Group 2 (A, B) (name)", with its active tracers in the first
    // brackets, while a source without a group reads "name (A, B)".
    std::string text = GroupIndex > 0 ? "Group " + std::to_string(GroupIndex) : Name;
    std::string tracers;
    for (int t = 0; t < TracerCount; ++t)
        if (Tracers[ToIndex(t)].Active != 0)
            tracers += (tracers.empty() ? "" : ", ") + TracerNames()[ToIndex(t)];
    text += " (" + tracers + ")";
    if (GroupIndex > 0)
        text += " (" + Name + ")";
    return text;
}
