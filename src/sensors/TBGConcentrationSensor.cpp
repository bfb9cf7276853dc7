/*
 * Keeps one background concentration per gas, each either given or solved for by the algebra
 * engine, in step with the gases that the project's sources and LS sensors use. Change messages
 * arrive in ObjectChanged, which recounts the users and adds or drops gases, mostly through
 * SyncSpecies. SpeciesUnknown is the shared state: the channels hold pointers into it, so
 * LinkChannelFlags has to run again once loading has rebuilt or reordered the channel list. A
 * channel's index encodes gas and quantity as 4 * species + position, and the defining, lookup,
 * summary and old-file code all rely on that layout.
 */
#include "sensors/TBGConcentrationSensor.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/Prompter.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"
#include "atmosphere/TAlgebraSolutionReadout.h"
#include "sensors/TLSConcentrationSensor.h"

// Walks two lists, the map objects for emitters and the LS sensors' own list for measurers. An
// object adds one per gas however strongly it uses it: two sources emitting the gas and one LS
// sensor measuring it give 3.
int CountSpeciesUsers(int species, const TMapObject* arriving)
{
    int users = 0;
    const auto count = [&](const TMapObject* object) {
        // An object being destroyed no longer counts, so its gas can be dropped even while the
        // object is still in the list.
        if (object->BeingDestroyed)
            return;
        if (const auto* source = dynamic_cast<const TEmissionReadout*>(object);
            source != nullptr && source->EmitsSpecies(species))
            ++users;
    };
    for (const TMapObject* object : MapObjectList().Items())
        count(object);
    // The registration test keeps a source that has already entered the list from being counted
    // twice.
    if (arriving != nullptr && !arriving->IsRegistered())
        count(arriving);
    for (const TMapObject* object : TLSConcentrationSensor::AllSensors())
        if (const auto* sensor = dynamic_cast<const TLSConcentrationSensor*>(object);
            sensor != nullptr && sensor->MeasuresSpecies(species))
            ++users;
    return users;
}

void TBGConcentrationSensor::SetIdentity()
{
    Kind = KindCode(TKind::BGConcentrationSensor);
    SensorKind = SensorKindIndex::BackgroundConcentration;
    Deletable = false;
    GivenModeAllowed = true;
}

TBGConcentrationSensor::TBGConcentrationSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TConcentrationSensor(project, platform, mode)
{
    SetIdentity();
    // The passed mode goes to the base constructor, but a new background starts out as given for
    // each gas. Names and flags are set before AddToProject, so the object is complete when it
    // joins the project.
    GivenMode = 0;
    BaseName = Name = DefaultName;
    SpeciesUnknown.fill(0);
    AddToProject(true);
}

TBGConcentrationSensor::TBGConcentrationSensor(TProject* project, TLegacyStream& legacy)
    : TConcentrationSensor(project, legacy)
{
    // This format supplies one mode for the whole sensor, so it is spread over all the gases: a
    // nonzero GivenMode marks each of them unknown.
    SpeciesUnknown.fill(GivenMode != 0 ? 1 : 0);
    BaseName = Name = DefaultName;
    Valid = GivenMode == 0;
    LinkChannelFlags();
    AddLoadedToProject();
}

TBGConcentrationSensor::TBGConcentrationSensor(TProject* project, TProjectStream& stream)
    : TConcentrationSensor(project, stream)
{
    stream.SetClassID(TBGConcentrationSensor::ClassID);
    stream.ReadStruct(0, SpeciesUnknown);
    // Any nonzero byte from the file becomes 1, so the flags hold just 0 or 1 from here on.
    for (uint8_t& flag : SpeciesUnknown)
        flag = flag != 0 ? 1 : 0;
    Calculated = false;
    Valid = GivenMode == 0;
    LinkChannelFlags();
    AddLoadedToProject();
}

void TBGConcentrationSensor::Write(TProjectStream& stream) const
{
    TConcentrationSensor::Write(stream);
    stream.SetClassID(TBGConcentrationSensor::ClassID);
    stream.WriteStruct(0, SpeciesUnknown);
}

void TBGConcentrationSensor::ResolveLinks()
{
    // Calls TSensor's version directly, passing over the one of the concentration sensor. The two
    // channel pointers are then cleared because this sensor has no height or "Enabled" channel for
    // them to refer to.
    TSensor::ResolveLinks();
    HeightChannel = nullptr;
    EnabledChannel = nullptr;
    LinkChannelFlags();
}

// ---- Channels ---------------------------------------------------------------------------------------

bool TBGConcentrationSensor::SpeciesOfChannel(int index, int& species, int& position) const
{
    // Splits a channel index into gas and quantity: index 6 gives species 1 and position 2, its
    // standard deviation. An index out of range, such as -1 for a channel not found, returns false
    // and leaves both outputs untouched.
    if (index < 0 || index >= 4 * TracerCount)
        return false;
    species = index / 4;
    position = index % 4;
    return true;
}

bool TBGConcentrationSensor::IsSpeciesComputed(int species) const
{
    return IsTracerIndex(species) && SpeciesUnknown[ToIndex(species)] != 0;
}

void TBGConcentrationSensor::LinkChannelFlags()
{
    // The channels only learn which flag they follow: what the file says of the changes stays.
    const TCodeSet changes = ChangeCodes;
    const uint8_t lastChange = LastChange;
    const bool modified = Modified;
    // Channels 0 to 3 follow flag 0, channels 4 to 7 flag 1, and so on. The bus may hold fewer
    // channels than the full layout while an old file loads, hence the double bound. The channels
    // keep the address of the flag, so the array must outlive them.
    for (int i = 0; i < DataBus->Count() && i < 4 * TracerCount; ++i)
        DataBus->GetChannel(i)->SetGivenFlag(&SpeciesUnknown[ToIndex(i / 4)]);
    ChangeCodes = changes;
    LastChange = lastChange;
    Modified = modified;
}

void TBGConcentrationSensor::DefineChannels()
{
    // Every gas gets its four channels, measured or not, which keeps the index arithmetic
    // independent of the current selection. The order of the four calls fixes the positions 0 to
    // 3. The concentration alone can be an input; the other three are calculated outputs.
    for (int species = 0; species < TracerCount; ++species) {
        const std::string prefix = SpeciesPrefix(species);
        uint8_t* flag = &SpeciesUnknown[ToIndex(species)];
        DataBus->AddChannel(ChannelMode::GivenOrCalculated,
                            prefix + "Concentration (" + GetSpeciesUnitsText(species) + ")", true, flag);
        DataBus->AddChannel(ChannelMode::CalculatedOutput, prefix + "Confidence Interval", true, flag);
        DataBus->AddChannel(ChannelMode::CalculatedOutput, prefix + "Standard Deviation", true, flag);
        DataBus->AddChannel(ChannelMode::CalculatedOutput, prefix + "Standard Deviation / Mean", true, flag);
    }
}

void TBGConcentrationSensor::OnResetRequest()
{
    TMapObject::OnResetRequest();
    for (auto& record : Records)
        record->Reset();
}

bool TBGConcentrationSensor::HasChannels(TMapObject* other) const
{
    if (!TSensor::HasChannels(other))
        return false;
    // A data feeder supplies values, so it needs at least one measured gas that is given. If all
    // the measured gases are solved for, there is nothing for it to feed and the answer is false.
    const bool feeder = other != nullptr && KindHasTrait(other->Kind, TKindTrait::DataFeeder);
    if (!feeder)
        return true;
    for (int species = 0; species < TracerCount; ++species)
        if (MeasuresSpecies(species) && !IsSpeciesComputed(species))
            return true;
    return false;
}

bool TBGConcentrationSensor::IsValidChannel(TDataChannel* channel) const
{
    int species = 0;
    int position = 0;
    if (channel == nullptr || !SpeciesOfChannel(DataBus->IndexOf(channel), species, position))
        return false;
    if (!ErrorCodes.Empty())
        return false;
    // A solution from the engine makes all four channels of the gas valid. Without one, a given
    // gas is still valid and an unknown gas is not. Errors on the sensor rule out both cases
    // beforehand.
    if (const TAlgebraSolutionReadout* engine = AlgebraEngine(); engine != nullptr && engine->HasSolution(species))
        return true;
    return !IsSpeciesComputed(species);
}

// ---- Species ----------------------------------------------------------------------------------------

void TBGConcentrationSensor::SetSpeciesUnknown(int species, bool unknown)
{
    // Setting the flag to the state it already has ends here, so no cables are touched and no
    // change is announced.
    if (!IsTracerIndex(species) || (SpeciesUnknown[ToIndex(species)] != 0) == unknown)
        return;
    SpeciesUnknown[ToIndex(species)] = unknown ? 1 : 0;
    ApplyGivenModeTelling(&SpeciesUnknown[ToIndex(species)],
                          "the " + TracerNames()[ToIndex(species)] +
                              " background is now measured, so it is no longer solved for");
    // Listeners learn from CurrentChannelIndex which gas switched, so it must be set before
    // MarkChanged. It holds a species number here, not a channel index.
    CurrentChannelIndex = species;
    MarkChanged(ChangeCode::GivenModeSwitched, true);
}

bool TBGConcentrationSensor::IsSpeciesUnknown(int species) const
{
    return IsSpeciesComputed(species);
}

double TBGConcentrationSensor::GetBackgroundConcentration(int species, double height) const
{
    if (!IsTracerIndex(species) || Records.empty())
        return 0.0;
    // A given mixing ratio is converted afresh for the caller's height instead of reading the
    // stored record, since the same ratio means a different mass per volume at another temperature
    // and pressure. Mass units need no such conversion and return the record as it is. An invalid
    // species or a sensor without records gives 0.
    const int units = ConcentrationUnits[ToIndex(species)];
    const double k = MixingRatioFactor(species, height);
    if (units == ConcentrationUnit::Ppbv)
        return k * GivenPpbv[ToIndex(species)];
    if (units == ConcentrationUnit::Ppmv)
        return k * GivenPpmv[ToIndex(species)];
    return Records.front()->Concentration[ToIndex(species)];
}

void TBGConcentrationSensor::AddSpecies(int species, int units, bool unknown, double value, int volumeUnits)
{
    if (!IsTracerIndex(species))
        return;
    if (!MeasuresSpecies(species))
        StartMeasuring(species);
    // The units go in before the value, because SetConcentrationInUnits reads the number in the
    // units then in force. For an unknown gas the value argument is ignored. A gas that is already
    // measured still takes over the new units and flag.
    SetConcentrationUnits(species, units);
    SetVolumeUnits(species, volumeUnits);
    SetSpeciesUnknown(species, unknown);
    if (!unknown)
        SetConcentrationInUnits(species, value);
    SetCalculated(false);
}

int TBGConcentrationSensor::CountSpeciesUsers(int species) const
{
    // Arriving is null except while ObjectChanged handles an added object, so at other times just
    // the listed objects count.
    return ::CountSpeciesUsers(species, Arriving);
}

TMapObject* TBGConcentrationSensor::GetPlatformObject() const
{
    return Platform != nullptr ? Platform->AsMapObject() : nullptr;
}

void TBGConcentrationSensor::SetPlatformObject(TMapObject* platform)
{
    SetPlatform(dynamic_cast<TSensorPlatformInterface*>(platform));
}

void TBGConcentrationSensor::SyncSpecies()
{
    // The wanted set first, the generic tracer when nobody uses any gas: only real differences are
    // added or removed, so that a source that brings nothing new changes nothing.
    const auto& defaults = Session().Program.Defaults.ConcentrationSensor;
    std::array<bool, TracerCount> wanted{};
    bool any = false;
    for (int species = 0; species < TracerCount; ++species) {
        wanted[ToIndex(species)] = CountSpeciesUsers(species) > 0;
        any = any || wanted[ToIndex(species)];
    }
    if (!any)
        wanted[0] = true;
    // Gases are added before others are removed, so the sensor does not pass through a state with
    // none. If gas 0 is measured and gas 1 is the only one wanted, 1 is added first and 0 removed
    // afterwards. A new gas enters as given, with value 0 in the default units.
    for (int species = 0; species < TracerCount; ++species)
        if (wanted[ToIndex(species)] && !MeasuresSpecies(species))
            AddSpecies(species, defaults.MassUnits, false, 0.0, defaults.VolumeUnits);
    for (int species = 0; species < TracerCount; ++species)
        if (!wanted[ToIndex(species)] && MeasuresSpecies(species))
            RemoveSpecies(species);
}

void TBGConcentrationSensor::UpdateGivenData()
{
    if (Records.empty())
        return;
    for (int species = 0; species < TracerCount; ++species) {
        const int units = ConcentrationUnits[ToIndex(species)];
        // Only mixing ratios are refreshed: there the ppbv or ppmv number is the reference and the
        // stored concentration is derived from it. In mass units the stored number needs no
        // conversion.
        if (!MeasuresSpecies(species) || (units != ConcentrationUnit::Ppbv && units != ConcentrationUnit::Ppmv))
            continue;
        const double given =
            units == ConcentrationUnit::Ppbv ? GivenPpbv[ToIndex(species)] : GivenPpmv[ToIndex(species)];
        const double c = ToInternal(species, given);
        double& stored = Records.front()->Concentration[ToIndex(species)];
        // The tiny threshold lets repeated calls with unchanged conditions pass without announcing
        // anything. The negative warning is updated before MarkChanged so that listeners find it
        // current.
        if (std::fabs(c - stored) > 1e-35) {
            stored = c;
            UpdateNegativeWarning();
            CurrentChannelIndex = species;
            MarkChanged(NewConcentration, true);
        }
    }
    UpdateNegativeWarning();
}

// ---- Changes ----------------------------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TBGConcentrationSensor>()
{
    // Extends the codes of the base class with those tested in ObjectChanged below; a new test
    // there needs its code added here too.
    TChangeInterest heard = HeardChangesOf<TConcentrationSensor>();
    heard.Hear({ChangeCode::Added, ChangeCode::Removed, TConcentrationReadout::SpeciesAddedOrRemoved,
                TEmissionReadout::EmittedSpeciesChanged, TConcentrationField::TracerNameChanged});
    return heard;
}

void TBGConcentrationSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TConcentrationSensor::ObjectChanged(sender, code);
    // Adding or removing a gas makes this sensor announce changes of its own; reacting to them
    // would start the synchronisation again from inside itself.
    if (sender == nullptr || sender == this)
        return;
    const auto& defaults = Session().Program.Defaults.ConcentrationSensor;
    const uint8_t kind = sender->Kind;
    if (kind == TKind::LSConcentrationSensor || kind == TKind::SourceColor || kind == TKind::PointSource ||
        kind == TKind::PointSourceGroup) {
        // LS sensors and sources report a changed gas selection under different codes, so the code
        // that counts depends on the sender's kind.
        const bool speciesChanged = kind == TKind::LSConcentrationSensor
            ? code == TConcentrationReadout::SpeciesAddedOrRemoved
            : code == TEmissionReadout::EmittedSpeciesChanged;
        if (code == ChangeCode::Added || code == ChangeCode::Removed || speciesChanged) {
            // A new source announces itself before it enters the object list.
            Arriving = code == ChangeCode::Added ? sender : nullptr;
            SyncSpecies();
            // Cleared at once, so that later counts neither include the source through this
            // pointer nor touch an object that may be gone.
            Arriving = nullptr;
        }
        return;
    }
    // Other senders name a single gas in CurrentChannelIndex, and a nonzero CurrentChannelMode
    // means it was added. On removal the gas stays as long as any source or LS sensor still uses
    // it.
    if (code == TConcentrationReadout::SpeciesAddedOrRemoved) {
        const int species = sender->CurrentChannelIndex;
        if (!IsTracerIndex(species))
            return;
        if (sender->CurrentChannelMode != 0 && !MeasuresSpecies(species))
            AddSpecies(species, defaults.MassUnits, false, 0.0, defaults.VolumeUnits);
        else if (sender->CurrentChannelMode == 0 && CountSpeciesUsers(species) == 0)
            RemoveSpecies(species);
    } else if (code == TConcentrationField::TracerNameChanged) {
        // The message is not examined for which name changed, so all user-defined tracers are
        // relabelled.
        for (int species = FirstUserTracer; species < TracerCount; ++species)
            RelabelSpeciesChannels(species);
    }
}

void TBGConcentrationSensor::EditProperties(void* caller, bool flag)
{
    if (Project == nullptr || Project->Atmosphere == nullptr)
        return;
    // The pages are chosen before the atmosphere's dialog opens, so that it comes up on the
    // background settings.
    Project->Atmosphere->SetDialogPage(0);
    Project->Atmosphere->SetInnerDialogPage(DialogPage);
    Project->Atmosphere->EditProperties(caller, flag);
}

// ---- Reports ----------------------------------------------------------------------------------------

void TBGConcentrationSensor::AppendWarningMessages(TStringList& list) const
{
    if (!Enabled || !WarningCodes.Has(NegativeConcentrationWarning) || Records.empty())
        return;
    // With a single gas its name would add nothing, so the text is general. With several, each
    // given gas below zero gets its own line, and solved ones are left out.
    if (SpeciesCount < 2) {
        list.AddObject(Name + ": given concentration is negative.", this);
        return;
    }
    for (int species = 0; species < TracerCount; ++species)
        if (MeasuresSpecies(species) && !IsSpeciesComputed(species) &&
            Records.front()->Concentration[ToIndex(species)] < 0.0)
            list.AddObject(Name + ": given " + TracerNames()[ToIndex(species)] + " concentration is negative.", this);
}

void TBGConcentrationSensor::WriteSummary(TStringList& list) const
{
    // GetChannelTextDefault is not const, hence the cast in this const method.
    auto* self = const_cast<TBGConcentrationSensor*>(this);
    list.Add(" " + GetDisplayName() + ": ", StateLineTag);
    bool anyUnknown = false;
    for (int species = 0; species < TracerCount; ++species)
        anyUnknown = anyUnknown || (MeasuresSpecies(species) && IsSpeciesComputed(species));
    if (anyUnknown && SimulationBusyOrPaused())
        list.Add(IndentText + ModelPendingText, NotEnabledLineTag);
    for (int i = 0; i < DataBus->Count(); ++i) {
        int species = 0;
        int position = 0;
        if (!SpeciesOfChannel(i, species, position) || !MeasuresSpecies(species))
            continue;
        // With several gases the summary is shortened to concentration and standard deviation: for
        // species 1, channels 4 and 6.
        if (SpeciesCount > 1 && position != 0 && position != 2)
            continue;
        TDataChannel* channel = DataBus->GetChannel(i);
        if (position == 0)
            list.Add(IndentText + TracerNames()[ToIndex(species)] + ": ", 4);
        const bool computed = IsSpeciesComputed(species);
        // A given gas has no computed statistics to report, so its output channels are skipped.
        if (!computed && (channel->Mode == ChannelMode::Output || channel->Mode == ChannelMode::CalculatedOutput))
            continue;
        std::string label = channel->Label;
        const std::string prefix = SpeciesPrefix(species);
        // The gas already stands on a line of its own above, so its prefix is cut from the label,
        // but only where the label really begins with it.
        if (label.rfind(prefix, 0) == 0)
            label = label.substr(prefix.size());
        if (self->IsValidChannel(channel))
            list.Add(IndentText + IndentText + label + ": " + self->GetChannelTextDefault(channel) +
                     (computed ? "  (calculated)" : "  (given)"));
        else
            list.Add(IndentText + IndentText + label + ": -9999");
    }
}

// ---- Old files --------------------------------------------------------------------------------------

void TBGConcentrationSensor::FinishLoading()
{
    if (SetUpDone)
        return;
    const int species = LegacySpecies >= 0 ? LegacySpecies : 0;
    const std::string prefix = species == 0 ? std::string() : SpeciesPrefix(species);
    constexpr int LegacyChannelCount = 4;
    // A file with exactly four channels holds those of one gas. They are kept as objects,
    // relabelled and moved into the full layout, not replaced by new ones.
    if (DataBus->Count() == LegacyChannelCount) {
        static const std::array<std::string, 3> Words = {"Confidence Interval", "Standard Deviation",
                                                         "Standard Deviation / Mean"};
        DataBus->GetChannel(0)->SetLabel(prefix + "Concentration (" + GetSpeciesUnitsText(species) + ")");
        for (int position = 1; position < 4; ++position)
            DataBus->GetChannel(position)->SetLabel(prefix + Words[static_cast<std::size_t>(position - 1)]);
        DefineChannels();
        // DefineChannels appended a full set behind the four loaded channels, so the new channels
        // of this gas start at 4 + 4 * species. Deleting at the same index four times removes
        // them, as the rest move up. For species 1 that is index 8.
        for (int position = 0; position < 4; ++position)
            DataBus->DeleteChannelAt(LegacyChannelCount + 4 * species);
        // Each move takes the front channel to the last place of the gas's block, which keeps the
        // four in order. For species 1 the target is 7: the channels of species 0 slide down to 0
        // to 3 and the loaded ones end at 4 to 7. For species 0 the four simply rotate back to
        // where they were.
        for (int position = 0; position < 4; ++position)
            DataBus->MoveChannelAt(0, 4 * species + 3);
    } else {
        DataBus->Clear();
        DefineChannels();
    }
    // The constructor linked the four loaded channels to flag 0 by their old indices; now that
    // they have their final places, each must be tied to the flag of its own gas.
    LinkChannelFlags();
    RefreshUnits(species, true);
    TMapObject::FinishLoading();
}
