/*
 * Keeps the ordered list of data channels of one map object and makes the channels findable by id
 * across the session. The bus creates, copies, loads and deletes them; a channel enters the
 * session's registry in its constructor and leaves it in its destructor. Whether a channel is
 * given or calculated is looked up on demand through a flag byte, and the connection rules, info
 * lines and owner callbacks depend on that answer. Loading also restores the session's id counter,
 * and a refused channel count is reported through the project's LoadOK.
 */
#include "mapobjects/Tdatabus.h"

#include "mapobjects/Strings.h"
#include "mapobjects/Tmapobject.h"
#include "mapobjects/Tprojectstream.h"
#include "project/Tproject.h"
#include "project/Tsession.h"

#include <algorithm>

namespace {

std::string TrimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    // Text of blanks alone ends here; substr with npos as its start would throw. Tabs and line
    // breaks are not trimmed.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Gate for the label and mode callbacks: they are held back while the owner or its project is
// being torn down, while the project has notices switched off, and when there is no owner or
// project.
bool ProjectNotifies(const TMapObject* owner)
{
    if (owner == nullptr || owner->BeingDestroyed)
        return false;
    const TProject* project = owner->GetProject();
    return project != nullptr && project->NotifyChanges && !project->Destroying;
}

} // namespace

// ---- TDataChannel -----------------------------------------------------------------------------------

TDataChannel::TDataChannel(TMapObject* owner, uint8_t mode, const std::string& label, bool numeric,
                           uint8_t* givenFlag, uint16_t valueCount)
    : Numeric(numeric), ValueCount(valueCount), Mode(mode), Label(label), GivenFlag(givenFlag), Owner(owner)
{
    // The counter is raised before it is used, so it holds the last id handed out: at 41, the new
    // channel gets 42 and the counter stays at 42.
    Id = ++Session().Project.ChannelIdCounter;
    ShortLabel = DeriveShortLabel(Label);
    Register();
}

// GivenFlag is deliberately left null: the source's pointer may lead into the source object, whose
// lifetime has nothing to do with the new owner's.
TDataChannel::TDataChannel(TMapObject* owner, const TDataChannel& source)
    : Numeric(source.Numeric), Bad(source.Bad), NonNumeric(source.NonNumeric), ValueCount(source.ValueCount),
      Mode(source.Mode), Label(source.Label), ShortLabel(source.ShortLabel), Owner(owner)
{
    Id = ++Session().Project.ChannelIdCounter;
    Register();
}

// The channel is registered with id 0 and keeps it until Read or ReadLegacy fills in the stored
// one.
TDataChannel::TDataChannel(TMapObject* owner) : Owner(owner)
{
    Register();
}

TDataChannel::~TDataChannel()
{
    // Cables that touch the channel are deleted through the project once connectors exist; the channel
    // only forgets them here.
    InputConnector = nullptr;
    OutputConnectors.clear();
    // The registry holds plain pointers, so a channel must leave it before its memory goes, or
    // FindById would walk over a dead one. The session's project state therefore has to outlive
    // every channel.
    std::erase(Session().Project.ChannelRegistry, this);
}

void TDataChannel::Register()
{
    Session().Project.ChannelRegistry.push_back(this);
}

// Linear search in order of registration; the first match wins.
TDataChannel* TDataChannel::FindById(int32_t id)
{
    for (TDataChannel* channel : Session().Project.ChannelRegistry)
        if (channel->Id == id)
            return channel;
    return nullptr;
}

// The colon itself stays. " Flow: Rate (m/s) " is trimmed, cut to ": Rate (m/s)", then to ": Rate
// " and trimmed again to ": Rate". The bracket is looked for after the colon cut, so one that
// stands before the colon has no effect.
std::string TDataChannel::DeriveShortLabel(const std::string& label)
{
    std::string s = TrimBlanks(label);
    if (const auto colon = s.find(':'); colon != std::string::npos)
        s = s.substr(colon);
    if (const auto bracket = s.find('('); bracket != std::string::npos)
        s = s.substr(0, bracket);
    return TrimBlanks(s);
}

// Any nonzero byte counts as calculated. The byte is read afresh on each call, so a flag must stay
// alive as long as the channel points to it. Without a flag and without an owner the answer is
// false.
bool TDataChannel::IsCalculated() const
{
    if (GivenFlag != nullptr)
        return *GivenFlag != 0;
    return Owner != nullptr && Owner->GivenMode != 0;
}

void TDataChannel::SetGivenFlag(uint8_t* flag)
{
    // Taken before the pointer changes, since IsCalculated reads through it. Moving from a flag
    // byte of 1 to one of 2 keeps the answer true and so sends no notice.
    const bool before = IsCalculated();
    GivenFlag = flag;
    if (ProjectNotifies(Owner) && IsCalculated() != before)
        Owner->OnChannelModeChanged(this);
}

void TDataChannel::SetLabel(const std::string& label)
{
    if (label != Label)
        Label = label;
    if (ProjectNotifies(Owner)) {
        ShortLabel = DeriveShortLabel(Label);
        Owner->OnChannelLabelChanged(this);
    }
}

bool TDataChannel::Transmit(const std::string&)
{
    // Every output cable hands the text on; a channel without cables has nobody to refuse it.
    return OutputConnectors.empty();
}

void TDataChannel::Invalidate()
{
    // Only a channel that currently takes its value from outside reports to the owner: a plain
    // input, or a GivenOrCalculated channel while its flag byte is 0.
    const bool input = Mode == ChannelMode::Input || (Mode == ChannelMode::GivenOrCalculated && !IsCalculated());
    if (Owner != nullptr && !Owner->BeingDestroyed && input)
        Owner->OnChannelUpdated(this);
}

bool TDataChannel::IsConnectedToChannel(const TDataChannel*) const
{
    // Joined only through cables; a channel without cables is joined with nothing.
    return false;
}

bool TDataChannel::IsConnectedToObject(const TMapObject*) const
{
    return false;
}

bool TDataChannel::CanConnectTo(const TDataChannel* other) const
{
    // Stands before the null test, so a calculated output whose object is not calculating is
    // refused even when no partner has been chosen yet.
    if (Mode == ChannelMode::CalculatedOutput && !IsCalculated())
        return false;
    if (other == nullptr)
        return true;
    if (IsConnectedToChannel(other))
        return false;
    switch (Mode) {
    case ChannelMode::Input:
        return other->Mode == ChannelMode::Output;
    case ChannelMode::GivenOrCalculated:
        // With a flag byte of 0 this channel accepts an Input or an Output as partner; once the
        // byte is 1 it accepts none, because the object then works the value out itself.
        return !IsCalculated() && (other->Mode == ChannelMode::Input || other->Mode == ChannelMode::Output);
    case ChannelMode::Output:
        return true;
    case ChannelMode::CalculatedOutput:
        return other->Mode == ChannelMode::Input;
    default:
        return false;
    }
}

void TDataChannel::ApplyGivenMode(const uint8_t*)
{
    // Dropping connections that no longer fit is the cables' business; without cables nothing changes.
}

void TDataChannel::AddInfoLine(TStringList& lines)
{
    // Outputs have a line only while they are calculated. Inputs and GivenOrCalculated channels
    // are listed in either state, with the missing-value text when the owner does not find the
    // channel valid.
    if ((Mode == ChannelMode::Output || Mode == ChannelMode::CalculatedOutput) && !IsCalculated())
        return;
    if (Owner != nullptr && Owner->IsValidChannel(this))
        lines.Add(IndentText + Label + NameSeparatorText + Owner->GetChannelTextDefault(this) +
                  (IsCalculated() ? CalculatedSuffixText : GivenSuffixText));
    else
        lines.Add(IndentText + Label + NameSeparatorText + MissingValueText);
}

void TDataChannel::Write(TProjectStream& stream) const
{
    stream.SetClassID(ClassIDs::TDataChannel);
    stream.WriteInt32(0, Session().Project.ChannelIdCounter);
    stream.WriteInt32(1, Id);
    stream.WriteBool(2, Numeric);
    stream.WriteBool(3, Bad);
    stream.WriteByte(4, Mode);
    stream.WriteString(5, Label);
    stream.WriteStruct(6, ValueCount);
}

bool TDataChannel::Read(TProjectStream& stream)
{
    stream.SetClassID(ClassIDs::TDataChannel);
    // Read into a local first, so that the session's counter is replaced only when the field was
    // really there. New channels then continue from the stored counter.
    int32_t counter = 0;
    if (stream.ReadInt32(0, counter))
        Session().Project.ChannelIdCounter = counter;
    stream.ReadInt32(1, Id);
    stream.ReadBool(2, Numeric);
    stream.ReadBool(3, Bad);
    stream.ReadByte(4, Mode);
    stream.ReadString(5, Label);
    // A record without field 6 gives a value count of 1.
    uint16_t one = 1;
    stream.ReadStructDefault(6, ValueCount, one);
    // The short label is not stored, so it is derived again from the label just read.
    ShortLabel = DeriveShortLabel(Label);
    return stream.Ok;
}

bool TDataChannel::ReadLegacy(TLegacyStream& legacy)
{
    int32_t counter = 0;
    if (legacy.ReadInt32(counter))
        Session().Project.ChannelIdCounter = counter;
    legacy.ReadInt32(Id);
    legacy.ReadBool(Numeric);
    legacy.ReadBool(Bad);
    legacy.ReadByte(Mode);
    legacy.ReadString(Label);
    // The legacy record is read without a value count or a NonNumeric flag, so both are set here.
    ValueCount = 1;
    NonNumeric = false;
    ShortLabel = DeriveShortLabel(Label);
    return legacy.Ok;
}

// ---- TDataBus ---------------------------------------------------------------------------------------

TDataBus::TDataBus(TMapObject* owner, const TDataBus& source) : Owner(owner)
{
    // The copies take new ids in the order of the source, so an index means the same channel on
    // both buses.
    for (const TDataChannel* channel : source.Channels)
        Channels.push_back(new TDataChannel(owner, *channel));
}

TDataBus::~TDataBus()
{
    Clear();
}

TDataChannel* TDataBus::AddChannel(uint8_t mode, const std::string& label, bool numeric, uint8_t* givenFlag,
                                   uint16_t valueCount)
{
    auto* channel = new TDataChannel(Owner, mode, label, numeric, givenFlag, valueCount);
    Channels.push_back(channel);
    return channel;
}

void TDataBus::Clear()
{
    // Destroyed first to last; the list shrinks as we go so that nobody sees a freed channel.
    while (!Channels.empty()) {
        TDataChannel* channel = Channels.front();
        // Taken off the list before it is deleted, so the list never holds a dead pointer while
        // the destructor runs.
        Channels.erase(Channels.begin());
        delete channel;
    }
}

void TDataBus::DeleteChannel(TDataChannel* channel)
{
    if (channel == nullptr)
        return;
    // A channel that is not on this bus is left alone, not deleted: it belongs to another bus.
    auto found = std::find(Channels.begin(), Channels.end(), channel);
    if (found == Channels.end())
        return;
    Channels.erase(found);
    delete channel;
}

TDataChannel* TDataBus::GetChannel(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return Channels[static_cast<std::size_t>(index)];
}

int TDataBus::IndexOf(const TDataChannel* channel) const
{
    auto found = std::find(Channels.begin(), Channels.end(), channel);
    return found == Channels.end() ? -1 : static_cast<int>(found - Channels.begin());
}

TDataChannel* TDataBus::FindChannel(const std::string& label) const
{
    for (TDataChannel* channel : Channels)
        if (channel->Label == label)
            return channel;
    return nullptr;
}

void TDataBus::ApplyGivenMode(const uint8_t* flag)
{
    for (TDataChannel* channel : Channels)
        channel->ApplyGivenMode(flag);
}

void TDataBus::AddInfoLines(TStringList& lines, int firstIndex) const
{
    for (int i = std::max(firstIndex, 0); i < Count(); ++i)
        Channels[static_cast<std::size_t>(i)]->AddInfoLine(lines);
}

void TDataBus::Write(TProjectStream& stream) const
{
    stream.SetClassID(ClassIDs::TDataBus);
    stream.WriteInt32(0, Count());
    for (const TDataChannel* channel : Channels)
        channel->Write(stream);
}

namespace {
// Marks the whole project load as failed. With no owner or no project there is nowhere to record
// it, and nothing happens.
void RefuseBusCount(TMapObject* owner)
{
    if (owner != nullptr && owner->GetProject() != nullptr)
        owner->GetProject()->LoadOK = false;
}
} // namespace

void TDataBus::Read(TProjectStream& stream)
{
    stream.SetClassID(ClassIDs::TDataBus);
    int32_t count = 0;
    // The count must be read before the channels, because reading a channel switches the stream to
    // the channel class. Without a count the bus is left as it was.
    if (!stream.ReadInt32(0, count))
        return;
    if (count < 0 || count > MaxStoredChannels) {
        RefuseBusCount(Owner);
        stream.Ok = false;
        return;
    }
    for (int32_t i = 0; i < count && stream.Ok; ++i) {
        auto* channel = new TDataChannel(Owner);
        // Put on the bus before it is read, so the bus owns and later frees it even when the read
        // fails halfway. The loop stops after the channel that failed.
        Channels.push_back(channel);
        channel->Read(stream);
    }
}

void TDataBus::ReadLegacy(TLegacyStream& legacy)
{
    int32_t count = 0;
    // Each legacy channel takes at least 4 + 4 + 1 + 1 + 1 + 4 bytes.
    if (!legacy.ReadCount(count, 15, 0, MaxStoredChannels)) {
        RefuseBusCount(Owner);
        return;
    }
    for (int32_t i = 0; i < count && legacy.Ok; ++i) {
        auto* channel = new TDataChannel(Owner);
        Channels.push_back(channel);
        channel->ReadLegacy(legacy);
    }
    // A stream that breaks off within the channels fails the load just as a bad count does; the
    // channels read so far stay on the bus.
    if (!legacy.Ok)
        RefuseBusCount(Owner);
}
