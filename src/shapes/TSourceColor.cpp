/*
 * Manages emission sources that hold one rate record per tracer and publish them on a data bus.
 * Rates are stored independently of the display units; RateFactor converts on the way in and out.
 * The bus has a fixed layout of six channels per species in species order, then area, fraction and
 * the enabled switch, and SpeciesChannel, RelabelSpecies and WriteSummary compute positions from
 * it. Session-wide lists sort the enabled sources into given (GivenMode 0) and unknown ones, so a
 * change of mode or state has to update them too. Loading an old file rebuilds its single-tracer
 * channels into this layout before the source is used.
 */
#include "shapes/TSourceColor.h"

#include "atmosphere/TAlgebraSolutionReadout.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/Prompter.h"
#include "project/TModel.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "shapes/TMapShape.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Records store the index and the factor functions look up the text, so neither the order nor the
// spelling can change alone.
constexpr std::array<std::string_view, TSourceColor::MassUnitCount> SourceMassUnitNames{"ng", "ug",  "mg",  "g",   "kg",
                                                                                        "T",  "oz.", "lb.", "tons"};
constexpr std::array<std::string_view, TSourceColor::TimeUnitCount> SourceTimeUnitNames{"/ms",  "/s",   "/min.",
                                                                                        "/hr.", "/day", "/year"};
// The values the tagged record keeps per species: 52 flags, units or doubles.
using TFlags = std::array<bool, TracerCount>;
using TBytes = std::array<uint8_t, TracerCount>;
using TDoubles = std::array<double, TracerCount>;

// The plain number text that travels on the data bus (up to 15 significant digits).
std::string NumberText(double value)
{
    char buffer[64];
    // to_chars writes no terminating zero, so the string is cut at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

bool Contains(const std::string& text, char c)
{
    return text.find(c) != std::string::npos;
}

} // namespace

std::string_view TSourceColor::MassUnitName(int index)
{
    // An index outside the table gives "ug".
    return index >= 0 && index < MassUnitCount ? SourceMassUnitNames[static_cast<std::size_t>(index)]
                                               : SourceMassUnitNames[1];
}

std::string_view TSourceColor::TimeUnitName(int index)
{
    // An index outside the table gives "/s".
    return index >= 0 && index < TimeUnitCount ? SourceTimeUnitNames[static_cast<std::size_t>(index)]
                                               : SourceTimeUnitNames[1];
}

std::size_t TSourceColor::Index(int species)
{
    // Clamps instead of failing: -1 reads entry 0 and a number that is too large reads the last
    // entry. Code that must tell a bad species from a real one uses EmitsSpecies.
    return static_cast<std::size_t>(std::clamp(species, 0, TracerCount - 1));
}

// ---- Class-wide lists -------------------------------------------------------------------------------

std::vector<TMapObject*>& TSourceColor::AllSources()
{
    // TProjectColor::LinkShape searches this same list for a source of a shape's colour, so a
    // source missing from it would get a second key beside it.
    return Session().Project.AreaSources;
}
std::vector<TMapObject*>& TSourceColor::EnabledSources()
{
    return Session().Project.EnabledAreaSources;
}
std::vector<TMapObject*>& TSourceColor::GivenSources()
{
    return Session().Project.GivenAreaSources;
}
std::vector<TMapObject*>& TSourceColor::UnknownSources()
{
    return Session().Project.UnknownAreaSources;
}

// Files the source under its GivenMode at the moment of the call, so callers set the mode first. A
// source already listed is not added twice.
void TSourceColor::AddToLists(TSourceColor* source, bool toAll, bool toEnabled)
{
    const auto add = [source](std::vector<TMapObject*>& list) {
        if (std::find(list.begin(), list.end(), source) == list.end())
            list.push_back(source);
    };
    if (toAll)
        add(AllSources());
    if (toEnabled) {
        add(EnabledSources());
        add(source->GivenMode == 0 ? GivenSources() : UnknownSources());
    }
}

void TSourceColor::RemoveFromLists(TSourceColor* source, bool fromAll)
{
    if (fromAll)
        std::erase(AllSources(), source);
    // Both mode lists are cleared, so the call works whatever GivenMode holds by now. Without
    // fromAll the source remains findable by colour.
    std::erase(EnabledSources(), source);
    std::erase(GivenSources(), source);
    std::erase(UnknownSources(), source);
}

namespace {
int CountEmitting(const std::vector<TMapObject*>& list, int species)
{
    int n = 0;
    for (const TMapObject* object : list)
        if (const auto* source = dynamic_cast<const TSourceColor*>(object);
            source != nullptr && source->EmitsSpecies(species))
            ++n;
    return n;
}

TSourceColor* NthEmitting(const std::vector<TMapObject*>& list, int species, int n)
{
    // The count n goes down only at sources that emit the species, because && stops at the first
    // false part. With n = 1 the second such source is returned; with too few of them, or a
    // negative n, the result is null.
    for (TMapObject* object : list)
        if (auto* source = dynamic_cast<TSourceColor*>(object);
            source != nullptr && source->EmitsSpecies(species) && n-- == 0)
            return source;
    return nullptr;
}
} // namespace

int TSourceColor::CountKnownSources(int species)
{
    // The given and unknown lists hold enabled sources, so disabled ones are not counted. The
    // result is the upper bound for n in GetKnownSource, which runs from 0 to one less.
    return CountEmitting(GivenSources(), species);
}
int TSourceColor::CountUnknownSources(int species)
{
    return CountEmitting(UnknownSources(), species);
}
TSourceColor* TSourceColor::GetKnownSource(int species, int n)
{
    return NthEmitting(GivenSources(), species, n);
}
TSourceColor* TSourceColor::GetUnknownSource(int species, int n)
{
    return NthEmitting(UnknownSources(), species, n);
}

// ---- Construction -----------------------------------------------------------------------------------

void TSourceColor::SetIdentity()
{
    Kind = KindCode(TKind::SourceColor);
    // Without this SetGivenMode would return at once.
    GivenModeAllowed = true;
    ColorClassValue = ColorClass::Source;
    BaseName = TypeLabel;
}

TSourceColorTracer TSourceColor::DefaultTracer()
{
    TSourceColorTracer tracer;
    tracer.MassUnit = DefaultMassUnit;
    tracer.RateAreaUnit = DefaultAreaUnit;
    tracer.TimeUnit = DefaultTimeUnit;
    return tracer;
}

void TSourceColor::SetSpeciesDefaults()
{
    Tracers.fill(DefaultTracer());
    GroupSolutions.fill(0.0);
    TouchedPixels = 0;
    TouchdownFraction = 0.0;
    ActiveSpeciesCount = 0;
}

TSourceColor::TSourceColor(TProject* project, TMapShape* shape) : TProjectColor(project, shape)
{
    SetIdentity();
    // Replaces the mode set by the base constructor. It has to stand before the lines below, since
    // RateValid, CheckZeroRates and AddToLists depend on it.
    GivenMode = shape != nullptr ? shape->GivenMode : 0;
    // A shape of colour 0x008000 gives "Green Area Source".
    Name = std::string(KeyColorName(IndexOfColor(Color))) + " Area Source";
    SetSpeciesDefaults();
    // The default species is held to the table, so exactly one tracer starts out active.
    const int species = std::min<int>(Session().Program.Defaults.Tracer.Species, TracerCount - 1);
    Tracers[Index(species)].Active = true;
    Tracers[Index(species)].RateValid = GivenMode == 0;
    ActiveSpeciesCount = 1;
    CheckZeroRates();
    AddToLists(this, true, true);
    AddToProject(true);
}

TSourceColor::TSourceColor(TProject* project, TLegacyStream& legacy) : TProjectColor(project, legacy)
{
    // An old record describes one tracer, which goes into entry 0; ConvertLegacySpecies may move
    // it once the whole file is loaded.
    SetIdentity();
    SetSpeciesDefaults();
    ReadFromLegacy = true;
    int32_t unused = 0;
    uint8_t mass = DefaultMassUnit, area = DefaultAreaUnit, time = DefaultTimeUnit;
    legacy.ReadBool(Tracers[0].RateValid);
    // The value is not kept, but it has to be read to bring the stream to the unit bytes.
    legacy.ReadInt32(unused);
    legacy.ReadByte(mass);
    legacy.ReadByte(area);
    legacy.ReadByte(time);
    legacy.ReadDouble(Tracers[0].EmissionRate);
    legacy.ReadDouble(Tracers[0].RateStdDev);
    // Unit bytes are checked against their tables before they are used as indices.
    Tracers[0].MassUnit = mass < MassUnitCount ? mass : DefaultMassUnit;
    Tracers[0].RateAreaUnit = area < AreaUnitCount ? area : DefaultAreaUnit;
    Tracers[0].TimeUnit = time < TimeUnitCount ? time : DefaultTimeUnit;
    // The old record has one area unit, which serves both the rate and the measured area.
    AreaUnit = Tracers[0].RateAreaUnit;
    Tracers[0].Active = true;
    ActiveSpeciesCount = 1;
    if (project != nullptr && project->LoadOK) {
        // Positions 4 and 7 are those of the old eight-channel layout described in
        // ConvertLegacyChannels.
        AreaChannel = DataBus->GetChannel(4);
        FractionChannel = DataBus->GetChannel(7);
    }
    AddToLists(this, true, Enabled);
    AddLoadedToProject();
}

TSourceColor::TSourceColor(TProject* project, TProjectStream& stream) : TProjectColor(project, stream)
{
    SetIdentity();
    // The defaults come before the reads, which would otherwise be overwritten. GroupSolutions has
    // no tag here and stays at zero.
    SetSpeciesDefaults();
    stream.SetClassID(TSourceColor::ClassID);
    stream.ReadColumn(0, Tracers, &TSourceColorTracer::Active);
    stream.ReadColumn(1, Tracers, &TSourceColorTracer::RateValid);
    stream.ReadColumn(2, Tracers, &TSourceColorTracer::Detected);
    stream.ReadInt32(3, ActiveSpeciesCount);
    stream.ReadColumn(4, Tracers, &TSourceColorTracer::MassUnit);
    stream.ReadColumn(5, Tracers, &TSourceColorTracer::RateAreaUnit);
    stream.ReadColumn(6, Tracers, &TSourceColorTracer::TimeUnit);
    stream.ReadColumn(7, Tracers, &TSourceColorTracer::EmissionRate);
    stream.ReadColumn(8, Tracers, &TSourceColorTracer::RateStdDev);
    stream.ReadColumn(9, Tracers, &TSourceColorTracer::AreaIntegratedRate);
    stream.ReadColumn(10, Tracers, &TSourceColorTracer::AreaIntegratedStdDev);
    stream.ReadInt32(11, TouchedPixels);
    stream.ReadDouble(12, TouchdownFraction);
    // Unit indices from outside are held to their tables; the count follows the flags.
    for (TSourceColorTracer& entry : Tracers) {
        if (entry.MassUnit >= MassUnitCount)
            entry.MassUnit = DefaultMassUnit;
        if (entry.RateAreaUnit >= AreaUnitCount)
            entry.RateAreaUnit = DefaultAreaUnit;
        if (entry.TimeUnit >= TimeUnitCount)
            entry.TimeUnit = DefaultTimeUnit;
    }
    // Replaces the count read above: with three flags set it is 3 whatever the record says, and
    // RemoveSpecies can count down from it correctly.
    ActiveSpeciesCount = static_cast<int32_t>(
        std::count_if(Tracers.begin(), Tracers.end(), [](const TSourceColorTracer& entry) { return entry.Active; }));
    CheckZeroRates();
    // A disabled source enters just the list of all sources.
    AddToLists(this, true, Enabled);
    AddLoadedToProject();
}

TSourceColor::~TSourceColor()
{
    // The session lists hold plain pointers, so the source has to leave all four before it is
    // gone.
    RemoveFromLists(this, true);
}

void TSourceColor::Write(TProjectStream& stream) const
{
    TProjectColor::Write(stream);
    // Tags and columns have to match the stream constructor one for one. Tag 3 is written although
    // the reader counts the flags anew.
    stream.SetClassID(TSourceColor::ClassID);
    stream.WriteColumn(0, Tracers, &TSourceColorTracer::Active);
    stream.WriteColumn(1, Tracers, &TSourceColorTracer::RateValid);
    stream.WriteColumn(2, Tracers, &TSourceColorTracer::Detected);
    stream.WriteInt32(3, ActiveSpeciesCount);
    stream.WriteColumn(4, Tracers, &TSourceColorTracer::MassUnit);
    stream.WriteColumn(5, Tracers, &TSourceColorTracer::RateAreaUnit);
    stream.WriteColumn(6, Tracers, &TSourceColorTracer::TimeUnit);
    stream.WriteColumn(7, Tracers, &TSourceColorTracer::EmissionRate);
    stream.WriteColumn(8, Tracers, &TSourceColorTracer::RateStdDev);
    stream.WriteColumn(9, Tracers, &TSourceColorTracer::AreaIntegratedRate);
    stream.WriteColumn(10, Tracers, &TSourceColorTracer::AreaIntegratedStdDev);
    stream.WriteInt32(11, TouchedPixels);
    stream.WriteDouble(12, TouchdownFraction);
}

void TSourceColor::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TProjectColor::FinishLegacyRead(legacy, version);
    // From version 8 on the record goes on with the results and ends in a mark, which has to be
    // consumed so that the next object starts at the right place.
    if (version >= 8) {
        legacy.ReadInt32(TouchedPixels);
        legacy.ReadDouble(TouchdownFraction);
        legacy.ReadDouble(Tracers[0].AreaIntegratedRate);
        legacy.ReadDouble(Tracers[0].AreaIntegratedStdDev);
        for (double& value : GroupSolutions)
            legacy.ReadDouble(value);
        ReadObjectEndMark(legacy);
        return;
    }
    // An older file lacks the last four channels. They are appended in the order area, integrated
    // rate, integrated deviation, fraction, which completes the layout that ConvertLegacyChannels
    // expects.
    const std::string mass(MassUnitName(Tracers[0].MassUnit));
    const std::string time(TimeUnitName(Tracers[0].TimeUnit));
    const std::string area(AreaUnitName(AreaUnit));
    // substr(1) drops the slash, so "/m^2" gives "Area (m^2)".
    AreaChannel = DataBus->AddChannel(ChannelMode::Output, "Area (" + area.substr(1) + ")", true);
    DataBus->AddChannel(ChannelMode::Output, "Area-integrated Emission Rate (" + mass + time + ")", true);
    DataBus->AddChannel(ChannelMode::CalculatedOutput, "Area-integrated Std. Dev. (" + mass + time + ")", true);
    FractionChannel = DataBus->AddChannel(ChannelMode::Output, FractionLabel, true);
}

void TSourceColor::ResolveLinks()
{
    TProjectColor::ResolveLinks();
    // A source from an old file gets its channel pointers in the legacy constructor,
    // FinishLegacyRead and ConvertLegacyChannels instead.
    if (Project == nullptr || !Project->LoadOK || ReadFromLegacy)
        return;
    // Too many channels make the whole load count as failed.
    if (DataBus->Count() >= TDataBus::MaxStoredChannels) {
        Project->LoadOK = false;
        return;
    }
    // The pointers are found again through the labels. The fraction label is fixed, but the area
    // label changes with its unit, so the area channel is taken as the one just before the
    // fraction.
    FractionChannel = DataBus->FindChannel(FractionLabel);
    const int fraction = DataBus->IndexOf(FractionChannel);
    AreaChannel = fraction > 0 ? DataBus->GetChannel(fraction - 1) : nullptr;
    // This can be null when the file has no such channel; AddEnabledChannel then adds it.
    EnabledChannel = DataBus->FindChannel(EnabledLabel);
}

void TSourceColor::AfterLinksResolved()
{
    TProjectColor::AfterLinksResolved();
    // A source without shapes has no place on the map. The deletion is posted rather than done
    // here, so it does not happen in the middle of resolving links.
    if (Shapes.empty() && Project != nullptr)
        Project->PostMessage(WM_USER_DELETE_OBJECT, 0, 1, this);
}

void TSourceColor::FinishLoading()
{
    if (ReadFromLegacy && Project != nullptr && Project->LoadOK) {
        // The species goes first, because the channel conversion builds its labels and positions
        // from the active species.
        ConvertLegacySpecies();
        ConvertLegacyChannels();
        if (DialogPage == 1)
            DialogPage = 2;
    }
    TProjectColor::FinishLoading();
}

void TSourceColor::ConvertLegacySpecies()
{
    // An old file names its one tracer through its concentration sensors; without the background sensor
    // the source keeps the first tracer.
    if (FindMapObjectOfKind(TKind::BGConcentrationSensor) == nullptr)
        return;
    const int tracer = TracerIndexFromLegacyCode(static_cast<int8_t>(Session().Project.LegacySpeciesCode));
    // Code 0 means that the tracer is already in its place, and a code outside the table is
    // ignored.
    if (tracer <= 0 || tracer >= TracerCount)
        return;
    // An old file's record knows nothing of detection: its one tracer moves over whole.
    Tracers[Index(tracer)] = Tracers[0];
    // Entry 0 has to be cleared after the copy, or the source would emit two tracers while
    // ActiveSpeciesCount says one.
    Tracers[0] = DefaultTracer();
}

void TSourceColor::ConvertLegacyChannels()
{
    // Old layout: rate, confidence interval, standard deviation, standard deviation / mean, area,
    // area-integrated rate, area-integrated standard deviation, fraction.
    constexpr int OldChannelCount = 8;
    // Any other count is not the old layout, and moving channels by position would then mix them
    // up.
    if (DataBus->Count() != OldChannelCount)
        return;
    const int first = std::max(FirstActiveSpecies(), 0);
    const std::string prefix = first > 0 ? SpeciesPrefix(first) : std::string();
    // Both pointers are taken before anything moves, since the positions shift below.
    AreaChannel = DataBus->GetChannel(4);
    FractionChannel = DataBus->GetChannel(7);
    // Positions 4 and 7, area and fraction, belong to no species and get no prefix. Position 1
    // gets a new label below.
    for (int index : {0, 2, 3, 5, 6})
        DataBus->GetChannel(index)->SetLabel(prefix + DataBus->GetChannel(index)->Label);
    DataBus->GetChannel(1)->SetLabel(prefix + "Confidence Interval");
    // The other species have no channels yet, so each gets its six at the end, in species order.
    for (int s = 0; s < TracerCount; ++s)
        if (s != first)
            AddSpeciesChannels(s);
    // Area goes to the end first and fraction after it, which leaves area just before fraction, as
    // ResolveLinks expects.
    DataBus->MoveChannel(AreaChannel, DataBus->Count() - 1);
    DataBus->MoveChannel(FractionChannel, DataBus->Count() - 1);
    // The first species' six channels, still at the front, go to their place among the others.
    for (int moved = 0; moved < ChannelsPerSpecies; ++moved)
        DataBus->MoveChannelAt(0, first * ChannelsPerSpecies + ChannelsPerSpecies - 1);
    AreaChannel->SetLabel("Area (" + std::string(AreaUnitName(AreaUnit)).substr(1) + ")");
}

// ---- Channels ---------------------------------------------------------------------------------------

std::string TSourceColor::SpeciesPrefix(int species) const
{
    // The trailing blank is part of the prefix, and WriteSummary removes the prefix with it.
    return TracerNames()[Index(species)] + " ";
}

std::string TSourceColor::RateUnitText(int species) const
{
    const std::size_t s = Index(species);
    // Mass unit 1, area unit 2 and time unit 1 give "ug/m^2/s".
    return std::string(MassUnitName(Tracers[s].MassUnit)) + std::string(AreaUnitName(Tracers[s].RateAreaUnit)) +
        std::string(TimeUnitName(Tracers[s].TimeUnit));
}

void TSourceColor::DefineChannels()
{
    // The species blocks have to come first, because SpeciesChannel works out species and position
    // from the channel's index alone. Every species gets its block, active or not, so the indices
    // stay fixed when species come and go.
    for (int s = 0; s < TracerCount; ++s)
        AddSpeciesChannels(s);
    AreaChannel =
        DataBus->AddChannel(ChannelMode::Output, "Area (" + std::string(AreaUnitName(AreaUnit)).substr(1) + ")", true);
    FractionChannel = DataBus->AddChannel(ChannelMode::Output, FractionLabel, true);
    EnabledChannel = DataBus->AddChannel(ChannelMode::Input, EnabledLabel, false);
}

void TSourceColor::AddSpeciesChannels(int species)
{
    const std::string sp = SpeciesPrefix(species);
    const std::string mass(MassUnitName(Tracers[Index(species)].MassUnit));
    const std::string time(TimeUnitName(Tracers[Index(species)].TimeUnit));
    // The order of these six calls defines positions 0 to 5, which RelabelSpecies, ChannelValue
    // and WriteSummary use as plain numbers. A channel added or moved here has to be changed there
    // too.
    DataBus->AddChannel(ChannelMode::GivenOrCalculated, sp + "Emission Rate (" + RateUnitText(species) + ")", true);
    DataBus->AddChannel(ChannelMode::CalculatedOutput, sp + "Confidence Interval", true);
    DataBus->AddChannel(ChannelMode::CalculatedOutput, sp + "Standard Deviation", true);
    DataBus->AddChannel(ChannelMode::CalculatedOutput, sp + "Standard Deviation / Mean", true);
    DataBus->AddChannel(ChannelMode::Output, sp + "Area-integrated Emission Rate (" + mass + time + ")", true);
    DataBus->AddChannel(ChannelMode::CalculatedOutput, sp + "Area-integrated Std. Dev. (" + mass + time + ")", true);
}

void TSourceColor::AddEnabledChannel()
{
    // Serves sources loaded without this channel; the check prevents a second one at the next
    // reset.
    if (EnabledChannel == nullptr)
        EnabledChannel = DataBus->AddChannel(ChannelMode::Input, EnabledLabel, false);
}

void TSourceColor::RelabelSpecies(int species)
{
    const int first = species * ChannelsPerSpecies;
    // A bus without this species' full block is left alone: species 1 needs at least 12 channels,
    // so an old bus of eight is not touched for it.
    if (DataBus->Count() < first + ChannelsPerSpecies)
        return;
    const std::string sp = SpeciesPrefix(species);
    const std::string mass(MassUnitName(Tracers[Index(species)].MassUnit));
    const std::string time(TimeUnitName(Tracers[Index(species)].TimeUnit));
    // Only a label that changes is set: an unchanged one is no change of the source's.
    const auto relabel = [this, first](int k, const std::string& label) {
        TDataChannel* channel = DataBus->GetChannel(first + k);
        if (channel->Label != label)
            channel->SetLabel(label);
    };
    relabel(0, sp + "Emission Rate (" + RateUnitText(species) + ")");
    relabel(1, sp + "Confidence Interval");
    relabel(2, sp + "Standard Deviation");
    relabel(3, sp + "Standard Deviation / Mean");
    relabel(4, sp + "Area-integrated Emission Rate (" + mass + time + ")");
    relabel(5, sp + "Area-integrated Std. Dev. (" + mass + time + ")");
}

void TSourceColor::OnResetRequest()
{
    TProjectColor::OnResetRequest();
    // Species labels depend on tracer names and units, so all of them are brought up to date here.
    for (int s = 0; s < TracerCount; ++s)
        RelabelSpecies(s);
    AddEnabledChannel();
}

bool TSourceColor::SpeciesChannel(const TDataChannel* channel, int& species, int& position) const
{
    const int index = DataBus->IndexOf(channel);
    // A channel that is not on the bus, or one of those after the species blocks, gives false and
    // leaves both outputs unchanged.
    if (index < 0 || index >= SpeciesChannelCount)
        return false;
    // Index 15 is species 2, position 3, since 15 = 2 * 6 + 3.
    species = index / ChannelsPerSpecies;
    position = index % ChannelsPerSpecies;
    return true;
}

bool TSourceColor::IsValidChannel(TDataChannel* channel) const
{
    int species = 0, position = 0;
    if (!SpeciesChannel(channel, species, position))
        return DataBus->IndexOf(channel) >= 0;
    // The channels of an inactive species exist on the bus but have no value to give.
    if (!Tracers[Index(species)].Active)
        return false;
    // A given source without errors is valid whatever RateValid says, which SetEnabled clears in
    // both modes. A calculated source depends on the flag.
    if (GivenMode == 0 && ErrorCodes.Empty())
        return true;
    return Tracers[Index(species)].RateValid;
}

bool TSourceColor::WriteChannel(TDataChannel* channel, const std::string& value)
{
    int species = 0, position = 0;
    if (SpeciesChannel(channel, species, position)) {
        // Only the rate itself can be written, and just while the source is given; the other five
        // channels are results.
        if (GivenMode != 0 || position != 0)
            return false;
        const std::optional<double> number = ParseNumber(value);
        if (!number)
            return false;
        SetEmissionRateInUnits(species, *number);
        return true;
    }
    // The null test matters because EnabledChannel can be null too, and the two would compare
    // equal.
    if (channel != nullptr && channel == EnabledChannel) {
        if (const std::optional<double> number = ParseNumber(value)) {
            // A number switches the source on when it is above the small threshold: 1 enables, 0
            // and negative values disable.
            SetEnabled(*number > 1e-8);
            return true;
        }
        // Text is judged by single letters, with f before t: "false" and "off" disable, "true"
        // enables, and "on" has neither letter and is refused.
        if (Contains(value, 'f') || Contains(value, 'F')) {
            SetEnabled(false);
            return true;
        }
        if (Contains(value, 't') || Contains(value, 'T')) {
            SetEnabled(true);
            return true;
        }
    }
    return false;
}

std::string TSourceColor::ChannelValue(TDataChannel* channel, bool display)
{
    // The same value goes out in two forms: formatted for reading, or with up to 15 digits for
    // other objects.
    const auto text = [display](double value) { return display ? FormatValue(value) : NumberText(value); };
    // Covers inactive species, missing results and channels of other objects, so the code below
    // deals with valid channels.
    if (!IsValidChannel(channel))
        return "-9999";
    int species = 0, position = 0;
    if (SpeciesChannel(channel, species, position)) {
        switch (position) {
        case 0: return text(GetEmissionRateInUnits(species));
        // The interval is 0.75 times the standard deviation: a deviation of 2 shows as 1.5.
        case 1: return text(0.75 * GetEmissionRateStdDevInUnits(species));
        case 2: return text(GetEmissionRateStdDevInUnits(species));
        case 3: {
            const double rate = GetEmissionRateInUnits(species);
            // A rate of zero would be divided by here, so the text stands in for the quotient.
            return rate == 0.0 ? "U.D." : text(GetEmissionRateStdDevInUnits(species) / rate);
        }
        // Both integrated values need the measured area and stay "T.B.D." until MeasureAreas has
        // run since the last change.
        case 4: return AreaValid ? text(GetAreaIntegratedRateInUnits(species)) : "T.B.D.";
        default: return AreaValid ? text(GetAreaIntegratedStdDevInUnits(species)) : "T.B.D.";
        }
    }
    if (channel == AreaChannel)
        return AreaValid ? text(GetAreaInUnits()) : "T.B.D.";
    if (channel == FractionChannel) {
        // The fraction divides by the pixel count, so it waits for the measurement as well.
        if (!AreaValid)
            return "T.B.D.";
        const double fraction = GetTouchdownFraction();
        return display ? FormatByPattern(fraction, "0.000") : NumberText(fraction);
    }
    if (channel == EnabledChannel)
        return Enabled ? "true" : "false";
    // Reached by a channel that is on the bus but has none of the known roles.
    CurrentPrompter().MessageBox(Name + ": attempt to read from invalid channel.", ErrorCaption, Prompter::Buttons::OK,
                                 Prompter::Icon::Error);
    return "-9999";
}

std::string TSourceColor::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelValue(channel, false);
}

std::string TSourceColor::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelValue(channel, true);
}

std::string TSourceColor::GetMissingValueText(TDataChannel*) const
{
    return "-9999";
}

void TSourceColor::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    const bool otherDelivers = other != nullptr && other->Family == FamilyCode::DataDevice && other->InputDevice != 0;
    for (TDataChannel* channel : DataBus->GetChannels()) {
        int species = 0, position = 0;
        if (SpeciesChannel(channel, species, position)) {
            if (!Tracers[Index(species)].Active)
                continue;
            // With several species the menu is shortened to positions 0, 2 and 4: rate, standard
            // deviation and integrated rate. Six channels per species is an even number, so an odd
            // bus index is also an odd position.
            if (ActiveSpeciesCount > 1 && DataBus->IndexOf(channel) % 2 != 0)
                continue;
        }
        if (!includeConnected && channel->IsConnectedToObject(other))
            continue;
        if (otherDelivers) {
            // A device that delivers data can be connected just to channels that take a value:
            // plain inputs, and the rate while the source is given. This matches what WriteChannel
            // accepts.
            if (!(channel->Mode == ChannelMode::Input ||
                  (channel->Mode == ChannelMode::GivenOrCalculated && GivenMode == 0)))
                continue;
        } else if (channel->Mode == ChannelMode::CalculatedOutput && GivenMode == 0) {
            continue;
        }
        owner.Add(channel->Label, channel, tag);
    }
}

void TSourceColor::SetAreaUnits(uint8_t index)
{
    // The base call comes first, because the label is built from the new AreaUnit.
    TProjectColor::SetAreaUnits(index);
    if (AreaChannel != nullptr)
        AreaChannel->SetLabel("Area (" + std::string(AreaUnitName(AreaUnit)).substr(1) + ")");
}

// ---- Species and rates ------------------------------------------------------------------------------

bool TSourceColor::EmitsSpecies(int species) const
{
    // Checks the range instead of clamping, so species -1 is false and does not read as species 0.
    return species >= 0 && species < TracerCount && Tracers[static_cast<std::size_t>(species)].Active;
}

int TSourceColor::FirstActiveSpecies() const
{
    for (int s = 0; s < TracerCount; ++s)
        if (Tracers[static_cast<std::size_t>(s)].Active)
            return s;
    return -1;
}

void TSourceColor::AddSpecies(int species, uint8_t massUnit, double rateInUnits, uint8_t timeUnit, uint8_t areaUnit)
{
    if (species < 0 || species >= TracerCount)
        return;
    // Tracer 0 gives way to any other tracer that is added, so a new source that starts with it
    // does not keep it beside the chosen one.
    if (Tracers[0].Active && species != 0)
        RemoveSpecies(0);
    TSourceColorTracer& entry = Tracers[Index(species)];
    if (!entry.Active) {
        entry.Active = true;
        entry.Detected = false;
        // A given rate is valid at once; a calculated one has to wait for a solution.
        entry.RateValid = GivenMode == 0;
        ++ActiveSpeciesCount;
        // Listeners read these two fields: the species, and 1 for added where RemoveSpecies sets
        // 0. Both change codes go out in either case, so the fields have to be set before
        // MarkChanged.
        CurrentChannelIndex = species;
        CurrentChannelMode = 1;
        MarkChanged(SpeciesAdded, true);
        MarkChanged(SpeciesRemoved, true);
    }
    // The units have to be set before the rate, because SetEmissionRateInUnits converts with the
    // units in force.
    SetMassUnits(species, massUnit);
    SetRateAreaUnits(species, areaUnit);
    SetTimeUnits(species, timeUnit);
    if (GivenMode == 0)
        SetEmissionRateInUnits(species, rateInUnits);
}

void TSourceColor::RemoveSpecies(int species)
{
    if (!EmitsSpecies(species))
        return;
    // The standard deviations stay as the last solution left them.
    TSourceColorTracer& entry = Tracers[Index(species)];
    const double stdDev = entry.RateStdDev, areaStdDev = entry.AreaIntegratedStdDev;
    entry = DefaultTracer();
    entry.RateStdDev = stdDev;
    entry.AreaIntegratedStdDev = areaStdDev;
    // The reset brought back the default units, so the labels have to follow.
    RelabelSpecies(species);
    // The channels stay on the bus to keep the layout, and only their connections are cut.
    for (int k = 0; k < ChannelsPerSpecies; ++k)
        if (TDataChannel* channel = DataBus->GetChannel(species * ChannelsPerSpecies + k))
            channel->DisconnectAll();
    --ActiveSpeciesCount;
    CurrentChannelIndex = species;
    CurrentChannelMode = 0;
    // The removed tracer may have been the one with the zero rate, so the warning is worked out
    // anew.
    CheckZeroRates();
    MarkChanged(SpeciesAdded, true);
    MarkChanged(SpeciesRemoved, true);
}

void TSourceColor::SetMassUnits(int species, uint8_t index)
{
    if (index >= MassUnitCount || Tracers[Index(species)].MassUnit == index)
        return;
    // The stored rate does not change with the unit; the number shown does, and so do three of the
    // six labels.
    Tracers[Index(species)].MassUnit = index;
    RelabelSpecies(species);
    CurrentChannelIndex = species;
    CurrentChannelMode = index;
    MarkChanged(MassUnitChanged, true);
}

void TSourceColor::SetRateAreaUnits(int species, uint8_t index)
{
    if (index >= AreaUnitCount || Tracers[Index(species)].RateAreaUnit == index)
        return;
    Tracers[Index(species)].RateAreaUnit = index;
    RelabelSpecies(species);
    CurrentChannelIndex = species;
    CurrentChannelMode = index;
    MarkChanged(AreaUnitChanged, true);
}

void TSourceColor::SetTimeUnits(int species, uint8_t index)
{
    if (index >= TimeUnitCount || Tracers[Index(species)].TimeUnit == index)
        return;
    Tracers[Index(species)].TimeUnit = index;
    RelabelSpecies(species);
    CurrentChannelIndex = species;
    CurrentChannelMode = index;
    MarkChanged(TimeUnitChanged, true);
}

double TSourceColor::RateFactor(int species) const
{
    const std::size_t s = Index(species);
    // Stored rate = shown rate * factor. A mass factor of 1000, a time factor of 60 and an area
    // factor of 1 give 1000 / 60, about 16.7.
    return MassUnitFactor(MassUnitName(Tracers[s].MassUnit)) /
        (TimeUnitFactor(TimeUnitName(Tracers[s].TimeUnit)) * AreaUnitFactor(AreaUnitName(Tracers[s].RateAreaUnit)));
}

void TSourceColor::CheckZeroRates()
{
    // One active tracer with a zero rate is enough for the warning. Calculated sources clear it,
    // since their rates are not entered by hand.
    bool zero = false;
    if (GivenMode == 0)
        for (const TSourceColorTracer& entry : Tracers)
            zero = zero || (entry.Active && std::fabs(entry.EmissionRate) < 1e-35);
    SetWarningCode(ZeroRateWarning, zero);
}

void TSourceColor::SetEmissionRate(int species, double rate)
{
    const std::size_t s = Index(species);
    // Written as a negated ">" so that a NaN counts as no change and is dropped; a plain "<="
    // would let it through.
    if (!(std::fabs(rate - Tracers[s].EmissionRate) > 1e-35))
        return;
    Tracers[s].EmissionRate = rate;
    // Uses the area as last measured. The display functions multiply afresh, so they do not depend
    // on this product being current.
    Tracers[s].AreaIntegratedRate = rate * Area;
    CheckZeroRates();
    MarkChanged(RateChanged, true);
}

void TSourceColor::SetEmissionRateInUnits(int species, double value)
{
    SetEmissionRate(species, value * RateFactor(species));
}

double TSourceColor::GetEmissionRateInUnits(int species) const
{
    return Tracers[Index(species)].EmissionRate / RateFactor(species);
}

void TSourceColor::SetEmissionRateStdDev(int species, double value)
{
    const std::size_t s = Index(species);
    // An unchanged value returns early, which spares listeners a notice without a change.
    if (std::fabs(value - Tracers[s].RateStdDev) < 1e-35)
        return;
    Tracers[s].RateStdDev = value;
    Tracers[s].AreaIntegratedStdDev = value * Area;
    MarkChanged(StdDevChanged, true);
}

double TSourceColor::GetEmissionRateStdDevInUnits(int species) const
{
    return Tracers[Index(species)].RateStdDev / RateFactor(species);
}

double TSourceColor::GetAreaIntegratedRateInUnits(int species) const
{
    const std::size_t s = Index(species);
    // Computed from the stored rate and the present Area, so it is right after a new measurement
    // too. The area unit of the rate plays no part, since Area is in square metres. A stored rate
    // of 5, factors of 1000 and 60 and an area of 200 give 5 / 1000 * 60 * 200 = 60.
    return Tracers[s].EmissionRate / MassUnitFactor(MassUnitName(Tracers[s].MassUnit)) *
        TimeUnitFactor(TimeUnitName(Tracers[s].TimeUnit)) * Area;
}

double TSourceColor::GetAreaIntegratedStdDevInUnits(int species) const
{
    const std::size_t s = Index(species);
    return Tracers[s].RateStdDev / MassUnitFactor(MassUnitName(Tracers[s].MassUnit)) *
        TimeUnitFactor(TimeUnitName(Tracers[s].TimeUnit)) * Area;
}

double TSourceColor::GetTouchdownFraction()
{
    // 30 touched pixels of 120 give 0.25. Without pixels the result is -9999 rather than a
    // division by zero. The result is also stored for Write, which is why the method is not const.
    TouchdownFraction = PixelCount != 0 ? static_cast<double>(TouchedPixels) / PixelCount : -9999.0;
    return TouchdownFraction;
}

// ---- Modes and state --------------------------------------------------------------------------------

void TSourceColor::SetEnabled(bool enabled)
{
    if (enabled == Enabled)
        return;
    if (enabled) {
        Enabled = true; // the lists read the state
        AddToLists(this, false, true);
        // Put back because TProjectColor::SetEnabled returns at once when the state already
        // matches, and the shapes would then not be switched.
        Enabled = false;
    } else {
        // The source stays in the list of all sources, so a new shape of its colour still finds
        // it.
        RemoveFromLists(this, false);
    }
    TProjectColor::SetEnabled(enabled);
    // Old results do not carry over a switch: a calculated source reads -9999 until a rate is
    // marked valid again.
    for (TSourceColorTracer& entry : Tracers)
        entry.RateValid = false;
}

void TSourceColor::SetGivenMode(uint8_t mode)
{
    if (!GivenModeAllowed || mode == GivenMode)
        return;
    if (Enabled) {
        // The new mode is set just long enough for AddToLists to file the source under it, then
        // put back so that the base call makes the actual change. A disabled source is in neither
        // list and needs no move.
        RemoveFromLists(this, false);
        const uint8_t old = GivenMode;
        GivenMode = mode;
        AddToLists(this, false, true);
        GivenMode = old;
    }
    TProjectColor::SetGivenMode(mode);
    // While the project toggles modes, the selected shapes are left out here.
    const bool toggling = Project != nullptr && Project->TogglingGivenMode;
    // A copy, because switching a shape may change Shapes.
    const std::vector<TMapShape*> shapes = Shapes;
    for (TMapShape* shape : shapes)
        if (!(toggling && shape->Selected))
            shape->SetGivenMode(mode);
    CheckZeroRates();
    // A given source needs no calculation, so its validity depends on its error codes alone.
    if (GivenMode == 0)
        SetValid(ErrorCodes.Empty());
}

std::string TSourceColor::GetListName() const
{
    std::string names;
    for (int s = 0; s < TracerCount; ++s)
        if (Tracers[static_cast<std::size_t>(s)].Active)
            names += (names.empty() ? "" : ", ") + TracerNames()[static_cast<std::size_t>(s)];
    return Name + " (" + names + ")";
}

void TSourceColor::AppendWarningMessages(TStringList& list) const
{
    TProjectColor::AppendWarningMessages(list);
    // The code can remain set on a disabled source, so the state is tested again here.
    if (Enabled && GivenMode == 0 && WarningCodes.Has(ZeroRateWarning))
        list.AddObject(Name + ": specified emission rate is zero.", this);
}

template <> TChangeInterest HeardChangesOf<TSourceColor>()
{
    // Starts from the base list, because ObjectChanged calls the base version, which needs those
    // codes to notice area changes.
    TChangeInterest heard = HeardChangesOf<TProjectColor>();
    heard.Hear({ChangeCode::ModelCalculated, TConcentrationField::TracerNameChanged});
    return heard;
}

void TSourceColor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TProjectColor::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this)
        return;
    // The engine's notice is passed on as the source's own, so objects that listen to the source
    // learn of the new results.
    if (sender->Kind == TKind::LSAlgebraEngine && code == ChangeCode::ModelCalculated)
        MarkChanged(ChangeCode::ModelCalculated, true);
    if (code == TConcentrationField::TracerNameChanged)
        for (int s = FirstUserTracer; s < TracerCount; ++s)
            RelabelSpecies(s);
}

const TAlgebraSolutionReadout* TSourceColor::AlgebraEngine() const
{
    if (Project == nullptr || Project->Atmosphere == nullptr || Project->Atmosphere->ConcentrationField == nullptr)
        return nullptr;
    // Null as well when the engine does not provide this readout, so callers test the result.
    return dynamic_cast<const TAlgebraSolutionReadout*>(Project->Atmosphere->ConcentrationField->AlgebraEngine);
}

void TSourceColor::WriteSummary(TStringList& list) const
{
    const std::string s1 = " ";
    const std::string s5 = "     ";
    list.Add(s1 + Name + ": ", HeadingLineTag);
    if (!Enabled) {
        list.Add(s1 + "Not enabled", NotEnabledLineTag);
        return;
    }
    const auto& state = Session().Project;
    const bool unknown = GivenMode != 0;
    if (unknown && (state.SimulationRunning || state.SimulationPaused))
        list.Add(s1 + "Model run is incomplete; new results pending", NotEnabledLineTag);
    // The text functions are not const, because the touchdown fraction is stored when it is read.
    auto* self = const_cast<TSourceColor*>(this);
    const TAlgebraSolutionReadout* engine = AlgebraEngine();
    // Bounded by the bus count too, since a source may have fewer channels than the full layout.
    for (int index = 0; index < SpeciesChannelCount && index < DataBus->Count(); ++index) {
        const int species = index / ChannelsPerSpecies;
        const int k = index % ChannelsPerSpecies;
        if (!Tracers[Index(species)].Active)
            continue;
        TDataChannel* channel = DataBus->GetChannel(index);
        // Position 0 comes first in each block, so the species heading is printed once, above its
        // values.
        if (unknown && k == 0)
            list.Add(s1 + TracerNames()[Index(species)] + ": ", 4);
        const bool several = ActiveSpeciesCount > 1;
        // With several species just the rate and the standard deviation are listed.
        if (several && k != 0 && k != 2)
            continue;
        if (!unknown && channel->Mode == ChannelMode::CalculatedOutput)
            continue;
        std::string label = channel->Label;
        const std::string prefix = SpeciesPrefix(species);
        // The heading already names the species, so the prefix is cut from the label. rfind with
        // position 0 tests for a match at the start only.
        if (unknown && label.rfind(prefix, 0) == 0)
            label = label.substr(prefix.size());
        const std::string indent = unknown ? s1 + s5 : s1;
        if (IsValidChannel(channel))
            list.Add(indent + label + ": " + self->GetChannelTextDefault(channel) +
                     (unknown ? "  (calculated)" : "  (given)"));
        else
            list.Add(indent + label + ": -9999");
        // The remark on the solution follows the species' last printed line, position 2 or 5. This
        // has to agree with the filter on several species above, or the remark would be lost.
        const bool last = several ? k == 2 : k == 5;
        if (last && unknown && state.SimulationDone) {
            // "Not detected" only after the engine looked at what the sensors see: a solution refused
            // before that leaves the flag as it was, and the engine says why.
            const bool checked = engine != nullptr && engine->DetectionChecked(species);
            if (checked && !Tracers[Index(species)].Detected)
                list.Add(s5 + " Source not detected by any " +
                             (species > 0 ? TracerNames()[Index(species)] + " " : std::string()) + "sensors.",
                         NotEnabledLineTag);
            else if (engine != nullptr && engine->GetSolutionState(species) == TAlgebraSolutionReadout::Inconsistent)
                list.Add(s1 + "Solution inconsistent; see LS Algebra Engine", NotEnabledLineTag);
            else if (const std::string misfit = engine != nullptr ? engine->MisfitText(species) : ""; !misfit.empty())
                list.Add(s1 + TAlgebraSolutionReadout::MisfitPanelLine(misfit), NotEnabledLineTag);
        }
    }
    // Area and fraction belong to the source as a whole and are listed in both modes.
    list.Add(s1 + "Area data:", StateLineTag);
    if (AreaChannel != nullptr)
        list.Add(s5 + AreaChannel->Label + ": " + self->GetChannelTextDefault(AreaChannel));
    if (FractionChannel != nullptr)
        list.Add(s5 + FractionChannel->Label + ": " + self->GetChannelTextDefault(FractionChannel) + "  (calculated)");
}
