/*
 * Keeps the point sources of a numbered group alike: modes, units, rates, jet settings and tracers
 * set on the group are pushed to the members. A change made on one member arrives in ObjectChanged
 * and runs through the same setters, so it reaches the others; while the group itself pushes, the
 * Changing flag makes it ignore the members' replies. Rates are held in kg/s in two forms, per
 * member and for the whole group, tied by the member count. Groups stand in a list of the session,
 * are created by AddSource for a first member and go when RemoveSource takes the last. After
 * loading, ResolveLinks collects the members and FinishLoading brings older channels into the
 * current layout.
 */
#include "dispersion/TPointSourceGroup.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dispersion/EmissionRateUnits.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <cmath>

namespace U = EmissionRateUnits;

namespace {
// Has the same value as Green in TPointSource::WriteSummary, whose list receives the group's lines
// as well.
constexpr int GroupGreenLineTag = 4;
inline const std::string DashedLine = " ------------------------------------------------------";
inline const std::string MemberErrorText = ": data of one or more sources in group is not valid.";

const TPointSourceDefaults& GroupDefaults()
{
    return Session().Program.Defaults.PointSource;
}
int GroupDefaultMassUnit()
{
    // A program default that is no known unit is replaced by a fixed one, so the index handed on
    // to U::RateFactor is a valid mass unit. The time unit below is treated alike.
    return U::IsMassUnit(GroupDefaults().MassUnits) ? GroupDefaults().MassUnits : 3;
}
int GroupDefaultTimeUnit()
{
    return U::IsTimeUnit(GroupDefaults().TimeUnits) ? GroupDefaults().TimeUnits : 1;
}
double GroupDefaultRate()
{
    // The program keeps its default rate as a number in the default units; the factor turns it
    // into the kg/s that the tracers hold.
    return GroupDefaults().EmissionRate * U::RateFactor(GroupDefaultMassUnit(), GroupDefaultTimeUnit());
}

// Holds a flag for the life of the guard: the group's own pushes to its members do not come back to it.
class TFlagGuard
{
public:
    // The earlier value is remembered, not assumed false, because guards nest: AddMember holds one
    // while AddTracer opens another, and the flag must still be set when the inner one ends.
    explicit TFlagGuard(bool& flag) : Flag(flag), Old(flag) { Flag = true; }
    ~TFlagGuard() { Flag = Old; }
    // A copy would put the old value back a second time, possibly in the middle of another guard's
    // life.
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    // A reference, so the flag has to outlive the guard; here it is a field of the group and the
    // guard is a local.
    bool& Flag;
    bool Old;
};

TLSAlgebraEngine* AlgebraEngineOf(TProject* project)
{
    // A missing link, or an engine of another type, gives null, and the caller then works without
    // suspending anything.
    return project != nullptr && project->Atmosphere != nullptr && project->Atmosphere->ConcentrationField != nullptr
        ? dynamic_cast<TLSAlgebraEngine*>(project->Atmosphere->ConcentrationField->AlgebraEngine)
        : nullptr;
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------------------

void TPointSourceGroup::SetIdentity()
{
    // Shared by the three constructors. A group cannot be selected or deleted by itself, since it
    // comes and goes with its members.
    Kind = KindCode(TKind::PointSourceGroup);
    Layer = TPointSource::LayerCode;
    Selectable = false;
    Deletable = false;
    GivenModeAllowed = true;
    BaseName = TypeName;
}

double TPointSourceGroupTracer::UnitFactor() const
{
    // Size of one rate unit in kg/s: setters that take units multiply by it and getters divide.
    // With a factor of 0.5 an entered 10 is stored as 5 and read back as 10.
    return U::RateFactor(MassUnit, TimeUnit);
}

// The third rate is left as it is.
void TPointSourceGroup::SetTracerDefaults(int tracer)
{
    TPointSourceGroupTracer& entry = Tracers[ToIndex(tracer)];
    // Clears the Emits flag without lowering TracerCountEmitted; RemoveTracer does that itself,
    // and the loading constructors set the count afterwards.
    entry.Emits = entry.Detected = entry.EngineMark = 0;
    entry.MassUnit = static_cast<uint8_t>(GroupDefaultMassUnit());
    entry.TimeUnit = static_cast<uint8_t>(GroupDefaultTimeUnit());
    entry.SourceRate = GroupDefaultRate();
    entry.CountMembers(MemberCount());
}

void TPointSourceGroup::Register()
{
    auto& groups = Session().Project.PointSourceGroups;
    // The search prevents a second entry, which would make the counting methods count this group
    // twice.
    if (std::find(groups.begin(), groups.end(), this) == groups.end())
        groups.push_back(this);
}

TPointSourceGroup::TPointSourceGroup(TProject* project, TPointSource* source, int number)
    : TMoveableMapObject(project, source->Position)
{
    // Builds the group from its first member: the settings are copied from the source, so that
    // AddMember, which pushes group settings to a newcomer, hands it back its own values.
    SetIdentity();
    GroupNumber = number;
    Name = TypeName + " " + std::to_string(number);
    ShowGroupIndex = true;
    TracerCountEmitted = 0;
    DialogPage = source->DialogPage;
    GivenMode = source->GivenMode;
    IconSize = source->IconSize;
    JetRelease = source->JetRelease;
    JetSpeedUnit = source->JetSpeedUnit;
    JetSpeed = source->JetSpeed;
    for (int t = 0; t < TracerCount; ++t) {
        TPointSourceGroupTracer& entry = Tracers[ToIndex(t)];
        // Units and rates are taken for all tracers, but none is marked as emitting yet; AddMember
        // does that through AddTracer for those the source emits.
        entry = TPointSourceGroupTracer{};
        entry.MassUnit = static_cast<uint8_t>(source->GetMassUnit(t));
        entry.TimeUnit = static_cast<uint8_t>(source->GetTimeUnit(t));
        entry.SourceRate = entry.GroupRate = source->GetEmissionRate(t);
    }
    Register();
    AddToProject(true);
    // Has to come last, since it uses the number, settings and tracer entries filled in above.
    AddMember(source);
}

TPointSourceGroup::TPointSourceGroup(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    // Reads the old layout, which knows a single tracer. The reads have no field numbers, so their
    // order is the format and must stay as it is.
    SetIdentity();
    for (int t = 0; t < TracerCount; ++t) {
        SetTracerDefaults(t);
        Tracers[ToIndex(t)].SourceRate = Tracers[ToIndex(t)].GroupRate = 0.0;
    }
    // The units are read into locals and checked further down, so a unit number outside the known
    // range leaves the default in place.
    uint8_t detected = 0, mark = 0, iconSize = 0, massUnit = Tracers[0].MassUnit, timeUnit = Tracers[0].TimeUnit;
    uint8_t speedUnit = U::DefaultSpeedUnit;
    legacy.ReadInt32(GroupNumber);
    legacy.ReadBool(ShowGroupIndex);
    legacy.ReadByte(detected);
    legacy.ReadByte(mark);
    legacy.ReadBool(JetRelease);
    legacy.ReadByte(iconSize);
    legacy.ReadByte(massUnit);
    legacy.ReadByte(timeUnit);
    legacy.ReadByte(speedUnit);
    legacy.ReadDouble(Tracers[0].SourceRate);
    legacy.ReadDouble(Tracers[0].GroupRate);
    legacy.ReadDouble(Tracers[0].ThirdRate);
    legacy.ReadDouble(JetSpeed);
    ReadObjectEndMark(legacy);
    Tracers[0].Detected = detected != 0 ? 1 : 0;
    Tracers[0].EngineMark = mark != 0 ? 1 : 0;
    IconSize = iconSize <= TPointSource::TinyIcon ? iconSize : 0;
    if (U::IsMassUnit(massUnit))
        Tracers[0].MassUnit = massUnit;
    if (U::IsTimeUnit(timeUnit))
        Tracers[0].TimeUnit = timeUnit;
    JetSpeedUnit = U::IsSpeedUnit(speedUnit) ? speedUnit : U::DefaultSpeedUnit;
    // The one tracer goes into entry 0 for now; FinishLoading moves it when the project's species
    // code names another.
    Tracers[0].Emits = 1;
    TracerCountEmitted = 1;
    Name = TypeName + " " + std::to_string(GroupNumber);
    Register();
    AddLoadedToProject();
}

TPointSourceGroup::TPointSourceGroup(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    // Reads numbered fields, each with a default for files that lack it. The numbers must match
    // those in Write.
    SetIdentity();
    for (int t = 0; t < TracerCount; ++t)
        SetTracerDefaults(t);
    const std::array<uint8_t, TracerCount> none{};
    const std::array<double, TracerCount> zero{};
    std::array<uint8_t, TracerCount> massUnits{}, timeUnits{};
    // A column needs a default per tracer, hence whole arrays filled with the program's units and
    // rate.
    massUnits.fill(static_cast<uint8_t>(GroupDefaultMassUnit()));
    timeUnits.fill(static_cast<uint8_t>(GroupDefaultTimeUnit()));
    std::array<double, TracerCount> rates{};
    rates.fill(GroupDefaultRate());
    stream.SetClassID(TPointSourceGroup::ClassID);
    stream.ReadColumnDefault(0, Tracers, &TPointSourceGroupTracer::Emits, none);
    stream.ReadColumnDefault(1, Tracers, &TPointSourceGroupTracer::Detected, none);
    stream.ReadColumnDefault(2, Tracers, &TPointSourceGroupTracer::EngineMark, none);
    stream.ReadBoolDefault(3, JetRelease, false);
    stream.ReadInt32Default(4, GroupNumber, 1);
    stream.ReadInt32Default(5, TracerCountEmitted, 0);
    stream.ReadBoolDefault(6, ShowGroupIndex, true);
    stream.ReadByteDefault(7, IconSize, 0);
    stream.ReadColumnDefault(8, Tracers, &TPointSourceGroupTracer::MassUnit, massUnits);
    stream.ReadColumnDefault(9, Tracers, &TPointSourceGroupTracer::TimeUnit, timeUnits);
    stream.ReadByteDefault(10, JetSpeedUnit, U::DefaultSpeedUnit);
    stream.ReadColumnDefault(11, Tracers, &TPointSourceGroupTracer::SourceRate, rates);
    stream.ReadColumnDefault(12, Tracers, &TPointSourceGroupTracer::GroupRate, zero);
    stream.ReadColumnDefault(13, Tracers, &TPointSourceGroupTracer::ThirdRate, zero);
    stream.ReadDoubleDefault(14, JetSpeed, 0.0);
    // Brings the loaded values into range: flags become exactly 0 or 1, which the count below
    // relies on, and unknown units fall back to the defaults.
    for (TPointSourceGroupTracer& entry : Tracers) {
        entry.Emits = entry.Emits != 0 ? 1 : 0;
        entry.Detected = entry.Detected != 0 ? 1 : 0;
        entry.EngineMark = entry.EngineMark != 0 ? 1 : 0;
        if (!U::IsMassUnit(entry.MassUnit))
            entry.MassUnit = static_cast<uint8_t>(GroupDefaultMassUnit());
        if (!U::IsTimeUnit(entry.TimeUnit))
            entry.TimeUnit = static_cast<uint8_t>(GroupDefaultTimeUnit());
    }
    // Replaces the count read from field 5 by one taken from the flags, so that the two cannot
    // disagree.
    TracerCountEmitted = static_cast<int32_t>(std::count_if(
        Tracers.begin(), Tracers.end(), [](const TPointSourceGroupTracer& entry) { return entry.Emits == 1; }));
    if (!U::IsSpeedUnit(JetSpeedUnit))
        JetSpeedUnit = U::DefaultSpeedUnit;
    if (IconSize > TPointSource::TinyIcon)
        IconSize = 0;
    Name = TypeName + " " + std::to_string(GroupNumber);
    // Files of earlier versions name the confidence interval in a style of its own.
    const std::string olderInterval = " Group Q Confidence Interval (95%)";
    // Looks for labels that end in the older text. The size test comes first because the
    // subtraction is unsigned and would wrap for a shorter label; it also demands something in
    // front, the tracer's name. "A Group Q Confidence Interval (95%)" becomes "A Group " plus the
    // current text, just as ChannelLabel builds it.
    for (TDataChannel* channel : DataBus->GetChannels())
        if (const std::string& label = channel->Label; label.size() > olderInterval.size() &&
            label.compare(label.size() - olderInterval.size(), olderInterval.size(), olderInterval) == 0) {
            channel->Label = label.substr(0, label.size() - olderInterval.size()) + " Group " + ConfidenceIntervalText;
            // The label is assigned directly here, not through SetLabel, so the short label is
            // derived anew by hand.
            channel->ShortLabel = TDataChannel::DeriveShortLabel(channel->Label);
        }
    Register();
    AddLoadedToProject();
}

TPointSourceGroup::~TPointSourceGroup()
{
    // Leaves the list and clears the members' pointers, so neither Find nor a member can reach a
    // deleted group. A member that already belongs to another group keeps its pointer.
    auto& groups = Session().Project.PointSourceGroups;
    groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
    for (TPointSource* member : MemberList)
        if (member->Group == this)
            member->Group = nullptr;
    MemberList.clear();
}

void TPointSourceGroup::Fail() const
{
    // Only marks the load as failed; the caller still has to finish its own steps.
    if (Project != nullptr)
        Project->LoadOK = false;
}

void TPointSourceGroup::Write(TProjectStream& stream) const
{
    // The base class writes its fields first, under its own class. The field numbers below are the
    // ones the reading constructor asks for; a change on one side alone would load values into the
    // wrong fields.
    TMoveableMapObject::Write(stream);
    stream.SetClassID(TPointSourceGroup::ClassID);
    stream.WriteColumn(0, Tracers, &TPointSourceGroupTracer::Emits);
    stream.WriteColumn(1, Tracers, &TPointSourceGroupTracer::Detected);
    stream.WriteColumn(2, Tracers, &TPointSourceGroupTracer::EngineMark);
    stream.WriteBool(3, JetRelease);
    stream.WriteInt32(4, GroupNumber);
    stream.WriteInt32(5, TracerCountEmitted);
    stream.WriteBool(6, ShowGroupIndex);
    stream.WriteByte(7, IconSize);
    stream.WriteColumn(8, Tracers, &TPointSourceGroupTracer::MassUnit);
    stream.WriteColumn(9, Tracers, &TPointSourceGroupTracer::TimeUnit);
    stream.WriteByte(10, JetSpeedUnit);
    stream.WriteColumn(11, Tracers, &TPointSourceGroupTracer::SourceRate);
    stream.WriteColumn(12, Tracers, &TPointSourceGroupTracer::GroupRate);
    stream.WriteColumn(13, Tracers, &TPointSourceGroupTracer::ThirdRate);
    stream.WriteDouble(14, JetSpeed);
}

void TPointSourceGroup::ResolveLinks()
{
    TMoveableMapObject::ResolveLinks();
    // A second group of the same number (a damaged file) stays without members and goes away.
    if (Find(GroupNumber) != this) {
        // Find returns the first group entered with a number, so the later one sees another group
        // here and drops out before it can claim sources.
        RequestDeletion(true);
        return;
    }
    // Sources are matched by the number they carry. Those that already have a group pointer are
    // passed over.
    for (TPointSource* source : TPointSource::AllSources())
        if (source->GroupIndex == GroupNumber && source->Group == nullptr)
            AddMember(source);
    if (MemberList.empty())
        RequestDeletion(true);
}

void TPointSourceGroup::FinishLoading()
{
    // With SetUpDone set, the base class alone finishes the object. What follows rebuilds the
    // channels of an older file, and its steps depend on each other's order.
    if (SetUpDone) {
        TMoveableMapObject::FinishLoading();
        return;
    }
    // An older file held one tracer, named by its concentration sensors (only known when the project has
    // the background sensor): tracer 0's settings move to it.
    const int legacy = TracerIndexFromLegacyCode(static_cast<int8_t>(Session().Project.LegacySpeciesCode));
    if (legacy > 0 && legacy < TracerCount && Tracers[0].Emits != 0 &&
        FindMapObjectOfKind(TKind::BGConcentrationSensor) != nullptr) {
        // The whole entry is copied, flags included, so the number of emitting tracers stays the
        // same. SetTracerDefaults leaves ThirdRate alone, which is why it is cleared separately.
        Tracers[ToIndex(legacy)] = Tracers[0];
        SetTracerDefaults(0);
        Tracers[0].ThirdRate = 0.0;
    }
    // The old layout held the four channels of tracer 0 and the jet speed channel: the jet speed goes last,
    // the other tracers' channels are added and everything stands in the current layout.
    TDataChannel* jet = nullptr;
    // The channel is found by the start of its label, since the unit behind the bracket varies
    // from file to file.
    for (TDataChannel* channel : DataBus->GetChannels())
        if (channel->Label.rfind("Jet Speed (", 0) == 0)
            jet = channel;
    // First emitting tracer, or 0 when none is marked; it decides whose labels the four loaded
    // channels receive.
    const int f = [this] {
        for (int t = 0; t < TracerCount; ++t)
            if (Tracers[ToIndex(t)].Emits != 0)
                return t;
        return 0;
    }();
    // The rebuilding below counts on exactly four tracer channels and one jet speed channel. With
    // anything else the load is marked as failed and the channels stay as they are.
    if (DataBus->Count() != 5 || jet == nullptr) {
        Fail();
        TMoveableMapObject::FinishLoading();
        return;
    }
    // With the jet speed at the end, positions 0 to 3 are surely the tracer's channels. For f = 2
    // they then take the labels of indices 8 to 11.
    DataBus->MoveChannel(jet, DataBus->Count() - 1);
    for (int k = 0; k < 4; ++k)
        DataBus->GetChannel(k)->SetLabel(ChannelLabel(4 * f + k));
    jet->SetLabel(ChannelLabel(JetSpeedChannel));
    for (int t = 0; t < TracerCount; ++t) {
        if (t == f)
            continue;
        DataBus->AddChannel(ChannelMode::GivenOrCalculated, ChannelLabel(4 * t), true);
        for (int k = 1; k < 4; ++k)
            DataBus->AddChannel(ChannelMode::CalculatedOutput, ChannelLabel(4 * t + k), true);
    }
    // Sorts by label: going upwards, each channel found is put in its final place and later moves
    // take from behind it. Afterwards bus position and layout index agree, which calls such as
    // GetChannel(4 * tracer) need. The labels must have been renewed before this.
    for (int index = 0; index <= JetSpeedChannel; ++index)
        if (TDataChannel* channel = DataBus->FindChannel(ChannelLabel(index)))
            DataBus->MoveChannel(channel, index);
    TMoveableMapObject::FinishLoading();
}

// ---- Registry -----------------------------------------------------------------------------------------------

const std::vector<TPointSourceGroup*>& TPointSourceGroup::Groups()
{
    return Session().Project.PointSourceGroups;
}

TPointSourceGroup* TPointSourceGroup::Find(int number)
{
    // Numbers are expected to be unique; should two groups share one, the first in the list wins.
    for (TPointSourceGroup* group : Groups())
        if (group->GroupNumber == number)
            return group;
    return nullptr;
}

void TPointSourceGroup::AddSource(TPointSource* source, int number)
{
    // Group numbers start at 1, so 0 and below mean no group and nothing happens.
    if (source == nullptr || number < 1)
        return;
    if (TPointSourceGroup* group = Find(number))
        group->AddMember(source);
    else
        new TPointSourceGroup(source->GetProject(), source, number);
}

void TPointSourceGroup::RemoveSource(TPointSource* source, int number)
{
    // The source's own pointer goes before the number, which may already have changed or belong to
    // another group.
    TPointSourceGroup* group = source != nullptr && source->Group != nullptr ? source->Group : Find(number);
    if (group == nullptr)
        return;
    group->RemoveMember(source);
    if (!group->MemberList.empty() || group->BeingDestroyed)
        return;
    auto& groups = Session().Project.PointSourceGroups;
    // Taken from the list before deletion, so Find cannot hand out an empty group that is about to
    // go. The destructor erases again and then finds nothing.
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
    TProject* project = group->GetProject();
    // While the project itself is going, it deletes the group in its turn.
    if (project == nullptr)
        delete group;
    else if (!project->Destroying)
        project->DeleteObject(group, true);
}

namespace {
template <class Test> int CountGroups(Test test)
{
    return static_cast<int>(
        std::count_if(TPointSourceGroup::Groups().begin(), TPointSourceGroup::Groups().end(), test));
}
template <class Test> int SumMembers(Test test)
{
    // Adds up the enabled members of the groups that pass the test. With 3 enabled members in a
    // matching group and 2 in another, the sum is 3.
    int sum = 0;
    for (const TPointSourceGroup* group : TPointSourceGroup::Groups())
        if (test(group))
            sum += group->EnabledMemberCount;
    return sum;
}
} // namespace

int TPointSourceGroup::CountEmitting(int tracer)
{
    // Counts groups, not sources: a group with five members counts as one. CountMembersEmitting
    // gives the number of sources.
    return CountGroups([tracer](const TPointSourceGroup* g) { return g->Enabled && g->EmitsTracer(tracer); });
}

int TPointSourceGroup::CountUnknownEmitting(int tracer)
{
    return CountGroups(
        [tracer](const TPointSourceGroup* g) { return g->Enabled && g->GivenMode != 0 && g->EmitsTracer(tracer); });
}

int TPointSourceGroup::CountMembersEmitting(int tracer)
{
    // Enabled is not tested because disabled members are not in the sum to begin with.
    return SumMembers([tracer](const TPointSourceGroup* g) { return g->EmitsTracer(tracer); });
}

int TPointSourceGroup::CountUnknownMembersEmitting(int tracer)
{
    return SumMembers([tracer](const TPointSourceGroup* g) { return g->GivenMode != 0 && g->EmitsTracer(tracer); });
}

void TPointSourceGroup::ClearEngineMarks()
{
    for (TPointSourceGroup* group : Groups())
        for (TPointSourceGroupTracer& entry : group->Tracers)
            entry.EngineMark = 0;
}

// ---- Members ------------------------------------------------------------------------------------------------

void TPointSourceGroup::AddMember(TPointSource* source)
{
    // Null and a source already in the list are ignored, so a repeated call cannot raise the
    // member count.
    if (source == nullptr || std::find(MemberList.begin(), MemberList.end(), source) != MemberList.end())
        return;
    {
        // The source points to this group from here on, so without the guard its change notices
        // would be taken as user changes and sent round the members again.
        TFlagGuard guard(Changing);
        source->Group = this;
        source->GroupIndex = GroupNumber;
        source->SetGivenMode(GivenMode);
        source->ShowGroupIndex = ShowGroupIndex;
        source->SetJetRelease(JetRelease);
        source->SetIconSize(IconSize);
        source->SetJetSpeedUnits(JetSpeedUnit);
        source->SetJetSpeed(JetSpeed);
        // Entered before the tracers are handled, so that MemberCount includes the newcomer and
        // AddTracer reaches it.
        MemberList.push_back(source);
        // The tracers are united in two passes: the source first gets what the group emits, then
        // the group takes over what just the source emits and passes it to the other members.
        for (int t = 0; t < TracerCount; ++t)
            if (EmitsTracer(t) && !source->EmitsTracer(t))
                source->AddTracer(t, Tracers[ToIndex(t)].MassUnit, Tracers[ToIndex(t)].TimeUnit,
                                  GetSourceRateInUnits(t));
        for (int t = 0; t < TracerCount; ++t)
            if (source->EmitsTracer(t) && !EmitsTracer(t))
                AddTracer(t, source->GetMassUnit(t), source->GetEmissionRateInUnits(t), source->GetTimeUnit(t));
        // The members share the group's rates; the group rate counts the newcomer.
        for (int t = 0; t < TracerCount; ++t)
            if (EmitsTracer(t)) {
                source->SetEmissionRate(t, Tracers[ToIndex(t)].SourceRate);
                Tracers[ToIndex(t)].CountMembers(MemberCount());
            }
    }
    RecountEnabledMembers();
    // The newcomer may bring errors of its own, which then make the whole group's channels
    // invalid.
    CheckMembers();
    if (MemberList.size() == 1)
        FollowFirstMember();
}

void TPointSourceGroup::RemoveMember(TPointSource* source)
{
    const auto found = std::find(MemberList.begin(), MemberList.end(), source);
    // A null pointer or a stranger is not found, so nothing changes.
    if (found == MemberList.end())
        return;
    MemberList.erase(found);
    if (source->Group == this)
        source->Group = nullptr;
    // An empty group has no first member to follow; RemoveSource sees to its deletion.
    if (MemberList.empty())
        return;
    // The rate per member stays, and the group rate is adjusted to the smaller number of members.
    for (TPointSourceGroupTracer& entry : Tracers)
        entry.CountMembers(MemberCount());
    // The one removed may have been the first, in which case the group moves to the next in the
    // list.
    FollowFirstMember();
    RecountEnabledMembers();
    CheckMembers();
}

void TPointSourceGroup::FollowFirstMember()
{
    // The group has no place of its own and takes that of the member who joined earliest among
    // those still in it.
    if (MemberList.empty())
        return;
    const TPointSource* first = MemberList.front();
    Position = first->Position;
    ExactPosition = first->GetMapPosition();
    UpdateScreenPosition();
    // No notice goes out while the project holds back changes.
    if (Project != nullptr && Project->NotifyChanges)
        MarkChanged(ChangeCode::Moved, true);
}

void TPointSourceGroup::RecountEnabledMembers()
{
    // Only counts; whether the group itself is switched on or off is decided in ObjectChanged.
    EnabledMemberCount = static_cast<int32_t>(
        std::count_if(MemberList.begin(), MemberList.end(), [](const TPointSource* s) { return s->Enabled; }));
}

void TPointSourceGroup::CheckMembers()
{
    const bool bad =
        std::any_of(MemberList.begin(), MemberList.end(), [](const TPointSource* s) { return s->HasErrors(); });
    // Passing the result either way also clears the error once the last faulty member is put
    // right.
    SetErrorCode(MemberError, bad);
}

// ---- Per tracer ---------------------------------------------------------------------------------------------

bool TPointSourceGroup::EmitsTracer(int tracer) const
{
    // The range test comes first, so a number that is no tracer simply does not emit and callers
    // need no check of their own.
    return IsTracerIndex(tracer) && Tracers[ToIndex(tracer)].Emits != 0;
}

void TPointSourceGroup::SetDetected(int tracer, bool detected)
{
    // Acts only when the group's own flag changes, and then sets the members' flags to match.
    if (!IsTracerIndex(tracer) || (Tracers[ToIndex(tracer)].Detected != 0) == detected)
        return;
    Tracers[ToIndex(tracer)].Detected = detected ? 1 : 0;
    for (TPointSource* member : MemberList)
        member->SetDetected(tracer, detected);
}

bool TPointSourceGroup::IsDetected(int tracer) const
{
    return IsTracerIndex(tracer) && Tracers[ToIndex(tracer)].Detected != 0;
}

void TPointSourceGroup::SetEngineMark(int tracer, bool mark)
{
    // The mark belongs to the group alone and is not passed on to the members.
    if (IsTracerIndex(tracer))
        Tracers[ToIndex(tracer)].EngineMark = mark ? 1 : 0;
}

bool TPointSourceGroup::GetEngineMark(int tracer) const
{
    return IsTracerIndex(tracer) && Tracers[ToIndex(tracer)].EngineMark != 0;
}

void TPointSourceGroup::AddTracer(int tracer, int massUnit, double rateInUnits, int timeUnit)
{
    // Note the order of arguments: the rate stands before the time unit here, but after it in
    // TPointSource::AddTracer. Since int and double convert into each other, a mix-up would
    // compile.
    if (!IsTracerIndex(tracer))
        return;
    // Tracer 0 does not stay beside another one: it is removed from the group and the members
    // before the new tracer comes in.
    if (EmitsTracer(0) && tracer != 0)
        RemoveTracer(0);
    // A tracer that is already emitted skips this part and just gets the units and rates below.
    if (!EmitsTracer(tracer)) {
        Tracers[ToIndex(tracer)].Emits = 1;
        Tracers[ToIndex(tracer)].Detected = 0;
        ++TracerCountEmitted;
        {
            TFlagGuard guard(Changing);
            for (TPointSource* member : MemberList)
                member->AddTracer(tracer, massUnit, timeUnit, rateInUnits);
        }
        // Set before the notices, because it tells the listeners which tracer they are about.
        CurrentChannelIndex = tracer;
        MarkChanged(TPointSource::TracerAdded, true);
        MarkChanged(TPointSource::TracerRemoved, true);
    }
    // Units come before rates, since the rate setters convert with the units stored at that
    // moment.
    SetMassUnit(tracer, massUnit);
    SetTimeUnit(tracer, timeUnit);
    SetSourceRateInUnits(tracer, rateInUnits);
    // SetSourceRate returns early when the rate is unchanged and then leaves the group rate alone,
    // so it is set here as well: 3 members at 2 give 6.
    SetGroupRateInUnits(tracer, static_cast<double>(MemberCount()) * rateInUnits);
}

void TPointSourceGroup::RemoveTracer(int tracer)
{
    if (!EmitsTracer(tracer))
        return;
    // This resets the units too, so the rate label has to be rebuilt after it and not before.
    SetTracerDefaults(tracer);
    if (TDataChannel* channel = DataBus->GetChannel(4 * tracer))
        channel->SetLabel(ChannelLabel(4 * tracer));
    // Connections are cut because the channels stay on the bus after the tracer has gone; they are
    // just no longer offered.
    for (int k = 0; k < 4; ++k)
        if (TDataChannel* channel = DataBus->GetChannel(4 * tracer + k))
            channel->DisconnectAll();
    --TracerCountEmitted;
    {
        TFlagGuard guard(Changing);
        // The group's flag is already cleared at this point, and the guard keeps the members'
        // notices from starting further changes.
        for (TPointSource* member : MemberList)
            member->RemoveTracer(tracer);
    }
    CurrentChannelIndex = tracer;
    // Both codes are sent for adding and for removing alike. ObjectChanged hears TracerAdded alone
    // and compares the two sides to see what happened.
    MarkChanged(TPointSource::TracerAdded, true);
    MarkChanged(TPointSource::TracerRemoved, true);
}

void TPointSourceGroup::SetSourceRate(int tracer, double kgPerSecond)
{
    // A rate that is practically the same ends the call, which also stops an endless exchange
    // between group and members.
    if (!IsTracerIndex(tracer) || std::fabs(kgPerSecond - Tracers[ToIndex(tracer)].SourceRate) < 1e-35)
        return;
    Tracers[ToIndex(tracer)].SourceRate = kgPerSecond;
    {
        TFlagGuard guard(Changing);
        for (TPointSource* member : MemberList)
            member->SetEmissionRate(tracer, kgPerSecond);
    }
    // The group rate follows the members: 4 members at 0.5 kg/s make 2 kg/s.
    Tracers[ToIndex(tracer)].GroupRate = static_cast<double>(MemberCount()) * kgPerSecond;
    CurrentChannelIndex = tracer;
    MarkChanged(TPointSource::RateChanged, true);
}

void TPointSourceGroup::SetGroupRate(int tracer, double kgPerSecond)
{
    // Works the other way round from SetSourceRate: the total is given and shared out evenly, so 2
    // kg/s over 4 members is 0.5 kg/s for each.
    if (!IsTracerIndex(tracer) || std::fabs(kgPerSecond - Tracers[ToIndex(tracer)].GroupRate) < 1e-35)
        return;
    Tracers[ToIndex(tracer)].GroupRate = kgPerSecond;
    // Without members the group rate stands alone; the members' rate is the share of each.
    if (!MemberList.empty())
        Tracers[ToIndex(tracer)].SourceRate = kgPerSecond / static_cast<double>(MemberCount());
    {
        TFlagGuard guard(Changing);
        // Without members the loop does nothing and SourceRate keeps its old value, which avoids a
        // division by zero above.
        for (TPointSource* member : MemberList)
            member->SetEmissionRate(tracer, Tracers[ToIndex(tracer)].SourceRate);
    }
    CurrentChannelIndex = tracer;
    MarkChanged(TPointSource::RateChanged, true);
}

void TPointSourceGroup::SetSourceRateInUnits(int tracer, double value)
{
    // The range test must be made here already, because the unit factor is read from the tracer's
    // entry.
    if (IsTracerIndex(tracer))
        SetSourceRate(tracer, value * Tracers[ToIndex(tracer)].UnitFactor());
}

void TPointSourceGroup::SetGroupRateInUnits(int tracer, double value)
{
    if (IsTracerIndex(tracer))
        SetGroupRate(tracer, value * Tracers[ToIndex(tracer)].UnitFactor());
}

double TPointSourceGroup::GetSourceRate(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].SourceRate : 0.0;
}

double TPointSourceGroup::GetSourceRateInUnits(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].SourceRate / Tracers[ToIndex(tracer)].UnitFactor() : 0.0;
}

double TPointSourceGroup::GetGroupRate(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].GroupRate : 0.0;
}

void TPointSourceGroup::SetMassUnit(int tracer, int unit)
{
    // The stored rate stays in kg/s, so a new unit changes the number shown and the label but not
    // the amount released.
    if (!IsTracerIndex(tracer) || !U::IsMassUnit(unit) || unit == Tracers[ToIndex(tracer)].MassUnit)
        return;
    Tracers[ToIndex(tracer)].MassUnit = static_cast<uint8_t>(unit);
    // The bus position equals the layout index, so 4 * tracer is the rate channel, the one tracer
    // label that names a unit.
    if (TDataChannel* channel = DataBus->GetChannel(4 * tracer))
        channel->SetLabel(ChannelLabel(4 * tracer));
    {
        TFlagGuard guard(Changing);
        for (TPointSource* member : MemberList)
            member->SetMassUnit(tracer, unit);
    }
    CurrentChannelIndex = tracer;
    MarkChanged(TPointSource::MassUnitChanged, true);
}

void TPointSourceGroup::SetTimeUnit(int tracer, int unit)
{
    if (!IsTracerIndex(tracer) || !U::IsTimeUnit(unit) || unit == Tracers[ToIndex(tracer)].TimeUnit)
        return;
    Tracers[ToIndex(tracer)].TimeUnit = static_cast<uint8_t>(unit);
    if (TDataChannel* channel = DataBus->GetChannel(4 * tracer))
        channel->SetLabel(ChannelLabel(4 * tracer));
    {
        TFlagGuard guard(Changing);
        for (TPointSource* member : MemberList)
            member->SetTimeUnit(tracer, unit);
    }
    // Tells the listeners which tracer the new time unit belongs to.
    CurrentChannelIndex = tracer;
    MarkChanged(TPointSource::TimeUnitChanged, true);
}

int TPointSourceGroup::GetMassUnit(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].MassUnit : 0;
}
int TPointSourceGroup::GetTimeUnit(int tracer) const
{
    return IsTracerIndex(tracer) ? Tracers[ToIndex(tracer)].TimeUnit : 0;
}

// ---- Shared settings ----------------------------------------------------------------------------------------

void TPointSourceGroup::SetJetRelease(bool release)
{
    // Equal values end the call, so a member's notice that repeats the group's state goes no
    // further.
    if (release == JetRelease)
        return;
    JetRelease = release;
    {
        TFlagGuard guard(Changing);
        for (TPointSource* member : MemberList)
            member->SetJetRelease(release);
    }
    // The jet speed channel is offered for jet releases alone, so its connections are cut when the
    // group stops being one.
    if (!release)
        if (TDataChannel* channel = DataBus->GetChannel(JetSpeedChannel))
            channel->DisconnectAll();
    MarkChanged(TPointSource::JetReleaseChanged, true);
}

void TPointSourceGroup::SetShowGroupIndex(bool show)
{
    if (show == ShowGroupIndex)
        return;
    ShowGroupIndex = show;
    {
        TFlagGuard guard(Changing);
        for (TPointSource* member : MemberList)
            member->SetShowGroupIndex(show);
    }
    MarkChanged(TPointSource::ShowGroupIndexChanged, true);
}

void TPointSourceGroup::SetIconSize(int size)
{
    // A size out of range is ignored and the old one stays, whereas the loading constructors
    // replace it by 0.
    if (size < 0 || size > TPointSource::TinyIcon || size == IconSize)
        return;
    IconSize = static_cast<uint8_t>(size);
    {
        TFlagGuard guard(Changing);
        for (TPointSource* member : MemberList)
            member->SetIconSize(size);
    }
    MarkChanged(TPointSource::IconSizeChanged, true);
}

void TPointSourceGroup::SetJetSpeedUnit(int unit)
{
    if (!U::IsSpeedUnit(unit) || unit == JetSpeedUnit)
        return;
    // The speed itself is untouched; the new unit shows in GetJetSpeedInUnits and in the label
    // renewed below.
    JetSpeedUnit = static_cast<uint8_t>(unit);
    {
        TFlagGuard guard(Changing);
        for (TPointSource* member : MemberList)
            member->SetJetSpeedUnits(unit);
    }
    if (TDataChannel* channel = DataBus->GetChannel(JetSpeedChannel))
        channel->SetLabel(ChannelLabel(JetSpeedChannel));
    MarkChanged(TPointSource::JetSpeedUnitChanged, true);
}

void TPointSourceGroup::SetJetSpeedInUnits(double value)
{
    // Converted with the group's unit first, so that comparison, storage and the members' setter
    // work with the same unit-free speed.
    const double speed = value * U::SpeedFactor(JetSpeedUnit);
    if (std::fabs(speed - JetSpeed) < 1e-30)
        return;
    JetSpeed = speed;
    {
        TFlagGuard guard(Changing);
        for (TPointSource* member : MemberList)
            member->SetJetSpeed(speed);
    }
    MarkChanged(TPointSource::JetSpeedChanged, true);
}

double TPointSourceGroup::GetJetSpeedInUnits() const
{
    return JetSpeed / U::SpeedFactor(JetSpeedUnit);
}

void TPointSourceGroup::SetDialogPage(int page)
{
    if (page == DialogPage)
        return;
    TMoveableMapObject::SetDialogPage(page);
    TFlagGuard guard(Changing);
    for (TPointSource* member : MemberList)
        member->SetDialogPage(page);
}

void TPointSourceGroup::SetGivenMode(uint8_t mode)
{
    // Reduced to 0 or 1, because the comparison below and the members need one single value for
    // "unknown".
    mode = mode != 0 ? 1 : 0;
    if (mode == GivenMode)
        return;
    GivenMode = mode;
    // The engine classifies once for the whole group, not once per member.
    TLSAlgebraEngine* engine = AlgebraEngineOf(Project);
    // The earlier state is kept and put back later, so a caller that has already suspended the
    // engine does not find it released.
    const bool held = engine != nullptr && engine->ClassifySuspended;
    if (engine != nullptr)
        engine->SetClassifySuspended(true);
    {
        TFlagGuard guard(Changing);
        for (TPointSource* member : MemberList)
            member->SetGivenMode(mode);
    }
    // Released only after all members have the new mode; in between, the group would be part given
    // and part unknown.
    if (engine != nullptr)
        engine->SetClassifySuspended(held);
    ApplyGivenModeTelling(nullptr);
    MarkChanged(ChangeCode::GivenModeSwitched, true);
    // A given rate needs no solution, so the group is valid again as soon as it has no errors.
    if (GivenMode == 0)
        SetValid(ErrorCodes.Empty());
}

// ---- Reacting to members ------------------------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TPointSourceGroup>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // Adds the codes that ObjectChanged acts on to the base set. The two belong together: a new
    // case there needs its code here.
    heard.Hear({TConcentrationField::TracerNameChanged, ChangeCode::EnabledSwitched, ChangeCode::GivenModeSwitched,
                ChangeCode::ErrorSetChanged, ChangeCode::Moved, TPointSource::RateChanged,
                TPointSource::MassUnitChanged, TPointSource::TimeUnitChanged, TPointSource::JetReleaseChanged,
                TPointSource::JetSpeedChanged, TPointSource::JetSpeedUnitChanged, TPointSource::ShowGroupIndexChanged,
                ChangeCode::DialogPage, TPointSource::IconSizeChanged, TPointSource::TracerAdded});
    return heard;
}

void TPointSourceGroup::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TMoveableMapObject::ObjectChanged(sender, code);
    // A user species got a new name: the channels of the user species follow it.
    if (code == TConcentrationField::TracerNameChanged && sender != nullptr) {
        // Handled before the Changing test, because the sender is not a point source and the
        // labels must follow in any case. The range runs from the first user tracer up to the jet
        // speed channel.
        for (int index = 4 * FirstUserTracer; index < JetSpeedChannel; ++index)
            if (TDataChannel* channel = DataBus->GetChannel(index))
                channel->SetLabel(ChannelLabel(index));
        return;
    }
    // Here the replies to the group's own pushes are dropped, as are notices from objects that are
    // not point sources.
    if (Changing || sender == nullptr || sender->Kind != TKind::PointSource)
        return;
    auto* source = static_cast<TPointSource*>(sender);
    // Pointer and number must both fit. A source that is just changing groups may still have one
    // of them from the old group and is left out.
    if (source->Group != this || source->GroupIndex != GroupNumber)
        return;
    const int t = source->ChangeTracer;
    switch (code) {
    case ChangeCode::EnabledSwitched:
        RecountEnabledMembers();
        // The group counts as enabled while at least one member is; it switches only when the last
        // goes off or the first comes on.
        if ((EnabledMemberCount > 0) != Enabled)
            SetEnabled(EnabledMemberCount > 0);
        break;
    case ChangeCode::GivenModeSwitched: SetGivenMode(source->GivenMode); break;
    case ChangeCode::ErrorSetChanged: CheckMembers(); break;
    case ChangeCode::Moved:
        // Other members may move freely, as the group stays with the first.
        if (!MemberList.empty() && MemberList.front() == source)
            FollowFirstMember();
        break;
    case TPointSource::RateChanged: SetSourceRate(t, source->GetEmissionRate(t)); break;
    case TPointSource::MassUnitChanged: SetMassUnit(t, source->GetMassUnit(t)); break;
    case TPointSource::TimeUnitChanged: SetTimeUnit(t, source->GetTimeUnit(t)); break;
    case TPointSource::JetReleaseChanged: SetJetRelease(source->JetRelease); break;
    // The setter expects the group's unit, so the speed is divided by the factor that the setter
    // multiplies by again.
    case TPointSource::JetSpeedChanged: SetJetSpeedInUnits(source->JetSpeed / U::SpeedFactor(JetSpeedUnit)); break;
    case TPointSource::JetSpeedUnitChanged: SetJetSpeedUnit(source->JetSpeedUnit); break;
    case TPointSource::ShowGroupIndexChanged: SetShowGroupIndex(source->ShowGroupIndex); break;
    case ChangeCode::DialogPage: SetDialogPage(source->DialogPage); break;
    case TPointSource::IconSizeChanged: SetIconSize(source->IconSize); break;
    case TPointSource::TracerAdded:
        // The code alone does not tell adding from removing, so the flags of source and group are
        // compared. If they agree, nothing is left to do.
        if (source->EmitsTracer(t) && !EmitsTracer(t))
            AddTracer(t, source->GetMassUnit(t), source->GetEmissionRateInUnits(t), source->GetTimeUnit(t));
        else if (!source->EmitsTracer(t) && EmitsTracer(t))
            RemoveTracer(t);
        break;
    default: break;
    }
}

void TPointSourceGroup::AppendErrorMessages(TStringList& list) const
{
    // One line stands for the group, however many members have errors.
    if (ErrorCodes.Has(MemberError))
        list.AddObject(Name + MemberErrorText, this);
}

// ---- Map ----------------------------------------------------------------------------------------------------

void TPointSourceGroup::Draw(QPainter*)
{}
void TPointSourceGroup::DrawIcon(QPainter*, const TRect&)
{}
// Hit tests fail for any point or rectangle, in keeping with the empty drawing methods and
// Selectable being false.
bool TPointSourceGroup::HitTest(int, int) const
{
    return false;
}
bool TPointSourceGroup::HitTestPoint(TPoint) const
{
    return false;
}
bool TPointSourceGroup::IntersectsRect(const TRect&) const
{
    return false;
}

// ---- Channels -----------------------------------------------------------------------------------------------

std::string TPointSourceGroup::ChannelLabel(int index) const
{
    // Asked first, since the jet speed lies behind the tracer blocks and index / 4 would name no
    // tracer.
    if (index == JetSpeedChannel)
        return "Jet Speed (" + std::string(U::SpeedUnitName(JetSpeedUnit)) + ")";
    const int t = index / 4;
    // The negative index needs its own test: -1 / 4 is 0 in C++ and would pass for tracer 0.
    if (!IsTracerIndex(t) || index < 0)
        return {};
    const std::string& name = TracerNames()[ToIndex(t)];
    switch (index % 4) {
    case 0:
        return name + " Group " + EmissionRateText + std::string(U::MassUnitName(Tracers[ToIndex(t)].MassUnit)) +
            std::string(U::TimeUnitName(Tracers[ToIndex(t)].TimeUnit)) + ")";
    case 1: return name + " Group " + ConfidenceIntervalText;
    case 2: return name + " Group Standard Deviation";
    default: return name + " Group Standard Deviation / Mean";
    }
}

// Adds four channels per tracer and the jet speed last, the order in which FinishLoading also
// arranges older files. LayoutIndex takes the bus position as the index, so nothing may be added
// in between.
void TPointSourceGroup::DefineChannels()
{
    for (int t = 0; t < TracerCount; ++t) {
        DataBus->AddChannel(ChannelMode::GivenOrCalculated, ChannelLabel(4 * t), true);
        for (int k = 1; k < 4; ++k)
            DataBus->AddChannel(ChannelMode::CalculatedOutput, ChannelLabel(4 * t + k), true);
    }
    DataBus->AddChannel(ChannelMode::Input, ChannelLabel(JetSpeedChannel), true);
}

int TPointSourceGroup::LayoutIndex(const TDataChannel* channel) const
{
    return channel != nullptr ? DataBus->IndexOf(channel) : -1;
}

TPointSourceGroup::TStatistics TPointSourceGroup::GetStatistics(int tracer) const
{
    TStatistics s;
    if (MemberList.empty() || !IsTracerIndex(tracer))
        return s;
    // The members' deviations are combined as the root of the sum of their squares. Two members at
    // rate 10 with deviations 3 and 4 give rate 20, deviation 5, interval 3.75 and relative
    // deviation 0.25.
    double sumSquares = 0.0;
    for (const TPointSource* member : MemberList) {
        const double sd = member->GetRateStdDevInUnits(tracer);
        sumSquares += sd * sd;
    }
    // The members share one rate, so the first stands for all and is multiplied by their number.
    s.Rate = MemberList.front()->GetEmissionRateInUnits(tracer) * static_cast<double>(MemberCount());
    s.Deviation = std::sqrt(sumSquares);
    s.Confidence = std::sqrt(0.75 * 0.75 * sumSquares);
    // A rate next to zero gives 0 instead of a huge quotient or a division by zero.
    s.Relative = std::fabs(s.Rate) >= 1e-20 ? s.Deviation / s.Rate : 0.0;
    return s;
}

bool TPointSourceGroup::HasChannels(TMapObject* other) const
{
    // A recorder is offered channels in any case. Other objects need something to write to: a
    // given rate of an emitted tracer, or the jet speed.
    if (other != nullptr && KindHasTrait(other->Kind, TKindTrait::DataRecorder))
        return true;
    return (TracerCountEmitted > 0 && GivenMode == 0) || JetRelease;
}

bool TPointSourceGroup::IsValidChannel(TDataChannel* channel) const
{
    // MemberError is among these errors, so one faulty member makes the group's channels invalid,
    // the jet speed included.
    if (HasErrors())
        return false;
    if (GivenMode == 0)
        return true;
    const int index = LayoutIndex(channel);
    if (index < 0 || index >= JetSpeedChannel)
        return true;
    const int t = index / 4;
    // A solved total needs a valid rate from each member. The test for an empty list is necessary
    // because all_of is true for no elements.
    return !MemberList.empty() && std::all_of(MemberList.begin(), MemberList.end(), [t](const TPointSource* m) {
        return m->EmitsTracer(t) && m->IsRateValid(t);
    });
}

bool TPointSourceGroup::WriteChannel(TDataChannel* channel, const std::string& value)
{
    const int index = LayoutIndex(channel);
    const std::optional<double> number = ParseNumber(value);
    if (index >= 0 && index < JetSpeedChannel && index % 4 == 0) {
        if (!number)
            return false;
        // The number written is the total for the group: 12 with 4 members sets each to 3, in the
        // tracer's units.
        SetGroupRateInUnits(index / 4, *number);
        return true;
    }
    // The jet speed is accepted only while there are members to receive it; otherwise the write is
    // reported as an error, like one to a statistics channel.
    if (index == JetSpeedChannel && !MemberList.empty()) {
        if (!number)
            return false;
        SetJetSpeedInUnits(*number);
        return true;
    }
    if (Project != nullptr)
        Project->ReportError(this, 1, "", 0);
    return false;
}

std::string TPointSourceGroup::ChannelValue(int index, bool display) const
{
    const auto text = [display](double x) { return display ? FormatValue(x) : FormatDataValue(x); };
    // Must be settled before the statistics, which would take index / 4 for a tracer.
    if (index == JetSpeedChannel)
        return text(GetJetSpeedInUnits());
    // The rate shown is worked out from the members at each call and not read from the GroupRate
    // field.
    const TStatistics s = GetStatistics(index / 4);
    switch (index % 4) {
    case 0: return text(s.Rate);
    case 1: return text(s.Confidence);
    case 2: return text(s.Deviation);
    default: return text(s.Relative);
    }
}

std::string TPointSourceGroup::GetChannelText(TDataChannel* channel, TMapObject*)
{
    const int index = LayoutIndex(channel);
    // A channel outside the layout is reported and gives the missing-value text. The same text
    // without a report stands for a known channel that has no valid value.
    if (index < 0 || index > JetSpeedChannel) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return MissingValueText;
    }
    return IsValidChannel(channel) ? ChannelValue(index, false) : MissingValueText;
}

std::string TPointSourceGroup::GetChannelTextDefault(TDataChannel* channel)
{
    const int index = LayoutIndex(channel);
    if (index < 0 || index > JetSpeedChannel) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        // Unlike GetChannelText, a refused channel yields an empty string here.
        return {};
    }
    return IsValidChannel(channel) ? ChannelValue(index, true) : MissingValueText;
}

std::vector<int> TPointSourceGroup::OfferedIndices() const
{
    std::vector<int> indices;
    for (int index = 0; index < JetSpeedChannel; ++index) {
        const int t = index / 4;
        if (!EmitsTracer(t))
            continue;
        // With several tracers the rate and the interval remain and the two deviations go, so
        // tracers 1 and 2 offer 4, 5, 8 and 9. A single tracer offers all four.
        if (TracerCountEmitted != 1 && (index % 4 == 2 || index % 4 == 3))
            continue;
        indices.push_back(index);
    }
    if (JetRelease)
        indices.push_back(JetSpeedChannel);
    return indices;
}

namespace {
// Keeps of a menu the entries whose channel stands at one of the offered indices of the bus.
void KeepOffered(const TChannelMenu& all, const TDataBus& bus, const std::vector<int>& offered, TChannelMenu& out)
{
    for (const TChannelMenuItem& item : all)
        if (std::find(offered.begin(), offered.end(), bus.IndexOf(item.Channel)) != offered.end())
            out.Add(item.Name, item.Channel, item.Tag);
}
} // namespace

void TPointSourceGroup::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    // The base class fills a menu of its own first, so entries the caller already has in the owner
    // are neither filtered nor lost.
    TChannelMenu all;
    TMoveableMapObject::AddChannelMenuItems(other, all, includeConnected, tag);
    KeepOffered(all, *DataBus, OfferedIndices(), owner);
}

void TPointSourceGroup::ListChannels(TChannelMenu& list)
{
    TChannelMenu all;
    TMoveableMapObject::ListChannels(all);
    KeepOffered(all, *DataBus, OfferedIndices(), list);
}

void TPointSourceGroup::ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list)
{
    TChannelMenu all;
    TMoveableMapObject::ListChannelsLinkedTo(other, all);
    KeepOffered(all, *DataBus, OfferedIndices(), list);
}

// ---- Report -------------------------------------------------------------------------------------------------

void TPointSourceGroup::WriteSummary(TStringList& list) const
{
    // Called from TPointSource::WriteSummary, so these lines end a member's report. A disabled
    // group adds the membership line alone, without the dashed frame.
    if (Enabled)
        list.Add(DashedLine, StateLineTag);
    list.Add(" Member of Group " + std::to_string(GroupNumber) + " (" + std::to_string(MemberCount()) +
                 " members in total)",
             StateLineTag);
    if (!Enabled)
        return;
    list.Add(DashedLine, StateLineTag);
    const bool unknown = GivenMode != 0;
    auto* self = const_cast<TPointSourceGroup*>(this);
    for (int index : OfferedIndices()) {
        // With several tracers the odd indices, here the intervals, are left out, so the report
        // gives one rate line per tracer.
        if (TracerCountEmitted != 1 && index < JetSpeedChannel && index % 2 == 1)
            continue;
        TDataChannel* channel = DataBus->GetChannel(index);
        if (channel == nullptr)
            continue;
        const bool tracerChannel = index < JetSpeedChannel;
        // The two branches differ in kind, so the result is a temporary string, and binding it to
        // the reference keeps it alive for this pass of the loop.
        const std::string& name = tracerChannel ? TracerNames()[ToIndex(index / 4)] : std::string();
        if (unknown && tracerChannel && index % 4 == 0)
            list.Add(IndentText + name + NameSeparatorText, GroupGreenLineTag);
        // A given rate has no statistics to report; as in the source's report, this relies on the
        // order of the ChannelMode values.
        if (!unknown && channel->Mode > ChannelMode::GivenOrCalculated)
            continue;
        std::string label = channel->Label;
        // Under the tracer's sub-heading the name goes; the blank behind it stays.
        if (unknown && tracerChannel && label.rfind(name, 0) == 0)
            label = label.substr(name.size());
        std::string line = std::string(unknown ? " " + IndentText : " ") + label + NameSeparatorText;
        // Tested here as well as in GetChannelTextDefault, so that a missing value does not get a
        // "given" or "calculated" ending.
        if (IsValidChannel(channel))
            line += self->GetChannelTextDefault(channel) + (unknown ? CalculatedSuffixText : GivenSuffixText);
        else
            line += MissingValueText;
        list.Add(line, PlainLineTag);
    }
}
