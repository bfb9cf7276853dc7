/*
 * Carries values and requests between map objects through their data channels, and keeps each
 * object's channels in a bus that owns them. A value entering by WriteValue is offered to the
 * channel's owner and, where the owner passes values on, sent through the outgoing cables;
 * ReadValue climbs the incoming cable in the other direction. Channels register in the session's
 * project state, by which a saved id leads back to its channel. Cutting a cable goes through
 * DropConnector, which asks the project to delete it and unhooks it here if it survives. Owners
 * are called back during many of these steps and may change channels and cables meanwhile, so
 * several loops walk copies.
 */
#include "mapobjects/TDataBus.h"
#include "mapobjects/EraseFromBack.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TProjectStream.h"
#include "platform/Prompter.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "mapobjects/ComparisonWriting.h"

#include <algorithm>

namespace {

// Only the space character counts, not tabs. For two spaces, "a b" and one more space, first is 2
// and last is 4, so three characters are kept. A text of nothing but blanks gives an empty string
// before any arithmetic with npos.
std::string TrimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Stricter than OwnerNotifies: the project must also exist, have notifications on and not be going
// down itself.
bool ProjectNotifies(const TMapObject* owner)
{
    if (owner == nullptr || owner->BeingDestroyed)
        return false;
    const TProject* project = owner->GetProject();
    return project != nullptr && project->NotifyChanges && !project->Destroying;
}

// Sets a flag for the life of the scope.
class TFlagScope
{
public:
    explicit TFlagScope(bool& flag) : Flag(flag) { Flag = true; }
    // The flag is cleared on every way out, exceptions included. It is set to false and not to its
    // former value, so scopes on one flag must not nest; the callers test the flag before they
    // make one.
    ~TFlagScope() { Flag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& Flag;
};

bool Contains(const std::vector<TConnector*>& list, const TConnector* connector)
{
    return std::find(list.begin(), list.end(), connector) != list.end();
}

// A channel's cables mostly go first to last (a channel that goes drops them from the front) or last
// to first (a closed project, a deleted selection): both ends are looked at before the whole list.
std::vector<TConnector*>::iterator FindCable(std::vector<TConnector*>& list, const TConnector* connector)
{
    // For an empty list begin() equals end(), so the callers read this result correctly as not
    // found.
    if (list.empty() || list.front() == connector)
        return list.begin();
    const auto found = std::find(list.rbegin(), list.rend(), connector);
    // The base of a reverse iterator points one element further on. With the list A, B, C and B
    // found, found.base() is C, and stepping on once before taking the base gives B.
    return found == list.rend() ? list.end() : std::next(found).base();
}

// Whether the cable at `index` of a copy of the list is still in the list: where nothing changed it is
// still at its place, and only otherwise is the list searched.
bool StillListed(const std::vector<TConnector*>& list, std::size_t index, const TConnector* cable)
{
    // Only the pointers are compared, so the question may be asked about a cable that has been
    // deleted meanwhile.
    return (index < list.size() && list[index] == cable) || Contains(list, cable);
}

int ClampIndex(int index, int count)
{
    // The count itself is allowed, because the result is a place to insert at: with 4 channels, 9
    // becomes 4 and appends, while -3 becomes 0.
    return std::clamp(index, 0, count);
}

} // namespace

void ShowPlainMessage(const std::string& text)
{
    CurrentPrompter().MessageBox(text, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
}

// ---- TDataChannel: life ---------------------------------------------------------------------------------

TDataChannel::TDataChannel(TMapObject* owner, uint8_t mode, const std::string& label, bool numeric, uint8_t* givenFlag,
                           uint16_t valueCount)
    : Numeric(numeric), ValueCount(valueCount), Mode(mode), Label(label), GivenFlag(givenFlag), Owner(owner)
{
    // The id must be there before Register, which files the channel under it.
    Id = ++Session().Project.ChannelIdCounter;
    ShortLabel = DeriveShortLabel(Label);
    Register();
}

TDataChannel::TDataChannel(TMapObject* owner, const TDataChannel& source)
    : Numeric(source.Numeric), Bad(source.Bad), NonNumeric(source.NonNumeric), ValueCount(source.ValueCount),
      Mode(source.Mode), Label(source.Label), ShortLabel(source.ShortLabel), Owner(owner)
{
    // A copy is a channel of its own with a new id; cables refer to channels by id in the file, so
    // a shared one would make them ambiguous. The given flag and the cables of the source are not
    // taken over.
    Id = ++Session().Project.ChannelIdCounter;
    Register();
}

TDataChannel::TDataChannel(TMapObject* owner) : Owner(owner)
{
    // The id is not known yet at this point; Read and ReadLegacy file the channel anew once they
    // have it.
    Register();
}

TDataChannel::~TDataChannel()
{
    // Every cable that touches the channel goes. DropConnector always takes the cable off this channel,
    // deleted or not, so the loop ends and no cable is left pointing at a freed channel.
    DropConnector(InputConnector);
    InputConnector = nullptr;
    while (!OutputConnectors.empty())
        DropConnector(OutputConnectors.front());
    // Index and registry hold plain pointers, so the channel must leave both before its memory
    // goes, or a later FindById could return it. The cables went first, while the channel could
    // still be found.
    UnindexId();
    EraseFromBack(Session().Project.ChannelRegistry, this);
}

// The serial grows with each registration and is independent of the id. It lets FindById pick the
// earliest of several channels with one id without searching the registry.
void TDataChannel::Register()
{
    Session().Project.ChannelRegistry.push_back(this);
    RegistrySerial = ++Session().Project.ChannelSerial;
    IndexId();
}

const std::unordered_map<int32_t, TOneOrMore<TDataChannel*>>& ChannelIdIndex()
{
    auto& state = Session().Project;
    // After DropChannelIdIndex the map is filled again from the registry at the first use, so code
    // that looks up ids must come through this function and not read the map directly.
    if (state.ChannelsByIdDropped) {
        state.ChannelsByIdDropped = false;
        for (TDataChannel* channel : state.ChannelRegistry)
            state.ChannelsById[channel->Id].Add(channel);
    }
    return state.ChannelsById;
}

void DropChannelIdIndex()
{
    auto& state = Session().Project;
    state.ChannelsById.clear();
    state.ChannelsByIdDropped = true;
}

void TDataChannel::IndexId()
{
    ChannelIdIndex();
    Session().Project.ChannelsById[Id].Add(this);
}

// Looks the entry up by the current Id, so it must run before Id changes; afterwards the old entry
// could no longer be found. A dropped index holds nothing to remove.
void TDataChannel::UnindexId()
{
    if (Session().Project.ChannelsByIdDropped)
        return;
    auto& index = Session().Project.ChannelsById;
    const auto found = index.find(Id);
    if (found == index.end())
        return;
    found->second.Remove(this);
    if (found->second.Empty())
        index.erase(found);
}

void TDataChannel::DropConnector(TConnector* connector)
{
    if (connector == nullptr)
        return;
    // Asked before the request, because a cable that was never listed would otherwise look deleted
    // afterwards.
    const bool listed = IsListedConnector(connector);
    DeleteConnector(connector);
    // A deleted cable has left the list (and detached itself). The project may not have deleted it (not
    // in the connector list, or its code is on the stack and its deletion waits): then it is cut loose
    // from this channel here.
    const bool deleted = listed && !IsListedConnector(connector);
    // From here on the pointer may refer to a destroyed cable. It is compared freely, but used
    // only when the cable was not deleted. After a deletion the cable's destructor has usually
    // cleared both places through DetachConnector, and neither branch is entered.
    if (InputConnector == connector) {
        if (!deleted)
            connector->ForgetChannel(this);
        InputConnector = nullptr;
    }
    if (auto found = FindCable(OutputConnectors, connector); found != OutputConnectors.end()) {
        if (!deleted)
            connector->ForgetChannel(this);
        OutputConnectors.erase(found);
    }
}

TDataChannel* TDataChannel::FindById(int32_t id)
{
    // The first registered of the channels that carry the id.
    const auto& index = ChannelIdIndex();
    const auto found = index.find(id);
    if (found == index.end())
        return nullptr;
    // Ids can occur more than once, for instance while a file is being read, so the lowest serial
    // decides and the order within the entry does not matter.
    TDataChannel* first = nullptr;
    found->second.ForEach([&first](TDataChannel* channel) {
        if (first == nullptr || channel->RegistrySerial < first->RegistrySerial)
            first = channel;
    });
    return first;
}

std::string TDataChannel::DeriveShortLabel(const std::string& label)
{
    std::string s = TrimBlanks(label);
    if (const auto colon = s.find(':'); colon != std::string::npos)
        s = s.substr(colon);
    if (const auto bracket = s.find('('); bracket != std::string::npos)
        s = s.substr(0, bracket);
    // The second trim takes off the blank left in front of a cut bracket: "Flow (m3/s)" is first
    // cut to "Flow " and ends as "Flow".
    return TrimBlanks(s);
}

// ---- TDataChannel: settings ------------------------------------------------------------------------------

bool TDataChannel::IsCalculated() const
{
    // A byte of the channel's own takes precedence over the owner's GivenMode. It is read afresh
    // at each call, so it must outlive the channel or be replaced through SetGivenFlag.
    if (GivenFlag != nullptr)
        return *GivenFlag != 0;
    return Owner != nullptr && Owner->GivenMode != 0;
}

bool TDataChannel::OwnerPassesValuesOn() const
{
    return Owner != nullptr &&
        (Owner->Family == FamilyCode::DataDevice || KindHasTrait(Owner->Kind, TKindTrait::PassesValuesOn));
}

bool TDataChannel::OwnerNotifies() const
{
    return Owner != nullptr && !Owner->BeingDestroyed;
}

void TDataChannel::SetGivenFlag(uint8_t* flag)
{
    // The state is taken through the old pointer first, so that the owner hears only of a real
    // change and not of a new byte with the same meaning.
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

// Only the owner may change the setting, and it proves itself by passing its own pointer; another
// caller is ignored without a message. A null caller is refused even when the channel has no
// owner. SetMode follows the same rule.
void TDataChannel::SetNumeric(const TMapObject* caller, bool numeric)
{
    if (caller != nullptr && caller == Owner)
        Numeric = numeric;
}

void TDataChannel::SetMode(const TMapObject* caller, uint8_t mode)
{
    if (caller != nullptr && caller == Owner)
        Mode = mode;
}

// Moves the channel with its cables from one bus to another; DetachChannel does not delete it.
// Owner is set before AttachChannel, because the new owner is called back from there and may ask
// the channel whose it is.
void TDataChannel::SetOwner(TMapObject* owner, int index)
{
    if (Owner != nullptr)
        Owner->GetDataBus().DetachChannel(this);
    Owner = owner;
    // The byte belonged to the former owner's arrangement. Without it IsCalculated follows the new
    // owner's GivenMode until another flag is set.
    GivenFlag = nullptr;
    if (Owner != nullptr)
        Owner->GetDataBus().AttachChannel(this, index);
    // The new owner was told by AttachChannel; this and the loop below tell the objects at the far
    // ends of the cables, which now face another neighbour.
    if (TDataChannel* source = GetInputSource(); source != nullptr && source->Owner != nullptr)
        source->Owner->OnChannelConnected(this);
    for (int i = 0; i < GetOutputCount(); ++i)
        if (TDataChannel* target = GetOutputTarget(i); target != nullptr && target->Owner != nullptr)
            target->Owner->OnChannelConnected(this);
}

// ---- TDataChannel: transfer ------------------------------------------------------------------------------

bool TDataChannel::WriteValue(const std::string& text)
{
    // A value the run brings changes what the owner holds: a dialog open meanwhile takes it for the run's.
    if (TChangeJournal::FollowsRun())
        TChangeJournal::NoteObject(Owner);
    // Only the two receiving modes ask the owner. In the other modes Bad keeps its former state,
    // and the result reports that.
    if (Mode == ChannelMode::Input || Mode == ChannelMode::GivenOrCalculated) {
        const TNumberReading number = Numeric ? ReadNumber(text) : TNumberReading{};
        if (Numeric && !number) {
            // Not a number, or one no double holds: the owner is not asked.
            Bad = true;
            NonNumeric = true;
            Refusal = "'" + QuotedExcerpt(text) + "' " + NumberFaultText(number.Fault);
        } else {
            // A refusal by the owner sets Bad alone; NonNumeric is kept for text that could not be
            // read as a number. AnyNonNumeric relies on the difference.
            Bad = Owner == nullptr || !Owner->WriteChannel(this, text);
            NonNumeric = false;
            Refusal.clear();
        }
        if (Bad)
            Invalidate();
    }
    // Cables and data devices pass on whatever reached them.
    if (OwnerPassesValuesOn()) {
        // The text is sent on even when this channel found it bad. With "abc" on a numeric input
        // the receivers still get "abc", and the result is false whatever they answer.
        const bool delivered = Transmit(text);
        return delivered && !Bad;
    }
    return !Bad;
}

bool TDataChannel::ReadValue(TMapObject* requester)
{
    // A channel that merely passes values on has none of its own to offer while it is fed, so the
    // request moves up to its source. Without an incoming cable it answers through its owner like
    // the others.
    if (InputConnector != nullptr && OwnerPassesValuesOn()) {
        if (Requesting)
            return false; // the request came round a cycle of cables
        TFlagScope scope(Requesting);
        return InputConnector->RequestFromSender(requester);
    }
    if (Owner == nullptr || Owner->BeingDestroyed)
        return false;
    return Owner->SendChannelValue(this, requester);
}

bool TDataChannel::Transmit(const std::string& text)
{
    // The cables can form a ring: A feeds B and B feeds A. The second arrival at A ends here with
    // false, and the recursion stops.
    if (Transmitting)
        return false; // the value came round a cycle of cables
    TFlagScope scope(Transmitting);
    // One refusal does not stop the round; the remaining cables still get the value. A channel
    // without cables returns true.
    bool all = true;
    // A receiver may change the cables meanwhile: walk a copy, and skip cables that have left.
    const std::vector<TConnector*> cables = OutputConnectors;
    for (std::size_t i = 0; i < cables.size(); ++i) {
        TConnector* cable = cables[i];
        if (!StillListed(OutputConnectors, i, cable))
            continue;
        // Noted before the transfer, since the receiver's reaction may remove the cable.
        cable->NoteCarried(SendsSolvedValue());
        if (!cable->TransmitThroughConnector(text))
            all = false;
    }
    return all;
}

void TDataChannel::Invalidate()
{
    // Stops the notice from circling in a ring of cables, as Transmitting does for values.
    if (Invalidating)
        return;
    TFlagScope scope(Invalidating);
    // Only a channel that takes its value from elsewhere has news for its owner; a calculated one
    // gets its value from the owner itself. The notice goes on to the receivers in either case.
    const bool input = Mode == ChannelMode::Input || (Mode == ChannelMode::GivenOrCalculated && !IsCalculated());
    if (OwnerNotifies() && input)
        Owner->OnChannelUpdated(this);
    const std::vector<TConnector*> cables = OutputConnectors;
    for (std::size_t i = 0; i < cables.size(); ++i)
        if (StillListed(OutputConnectors, i, cables[i]))
            cables[i]->InvalidateReceiver();
}

// ---- TDataChannel: connections ---------------------------------------------------------------------------

bool TDataChannel::CanConnectTo(const TDataChannel* other) const
{
    if (Mode == ChannelMode::CalculatedOutput && !IsCalculated())
        return false;
    // With null the question is a general one: whether a cable may start here at all. The mode
    // table below is only for a known partner.
    if (other == nullptr)
        return true;
    if (IsConnectedToChannel(other))
        return false;
    switch (Mode) {
    case ChannelMode::Input: return other->Mode == ChannelMode::Output;
    case ChannelMode::GivenOrCalculated:
        return !IsCalculated() && (other->Mode == ChannelMode::Input || other->Mode == ChannelMode::Output);
    case ChannelMode::Output: return true;
    case ChannelMode::CalculatedOutput: return other->Mode == ChannelMode::Input;
    default: return false;
    }
}

bool TDataChannel::ConnectTo(TDataChannel* receiver)
{
    if (receiver == nullptr)
        return false;
    for (const TConnector* cable : OutputConnectors)
        if (cable->JoinsChannel(receiver))
            return false;
    // Owners are compared, not channels, so two different channels of one object are refused too.
    if (receiver->Owner == Owner) {
        CurrentPrompter().MessageBox(ChannelSelfConnectionText, PlainMessageCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::None);
        return false;
    }
    // The cable attaches itself to both channels.
    new TConnector(Owner != nullptr ? Owner->GetProject() : nullptr, this, receiver);
    if (OwnerNotifies())
        Owner->OnChannelConnected(this);
    Bad = false;
    return true;
}

bool TDataChannel::ConnectFrom(TDataChannel* sender)
{
    if (InputConnector != nullptr && InputConnector->JoinsChannel(sender))
        return false;
    // The old cable goes before the new one is requested. DropConnector ignores null, so an unfed
    // channel passes through here unharmed.
    DropConnector(InputConnector);
    InputConnector = nullptr;
    TConnector* cable = CreateConnector(Owner != nullptr ? Owner->GetProject() : nullptr, sender, this);
    if (cable == nullptr)
        return false; // refused: the channel stays unfed
    if (OwnerNotifies())
        Owner->OnChannelConnected(this);
    Bad = false;
    return true;
}

void TDataChannel::AttachInputConnector(TConnector* connector)
{
    if (connector == nullptr)
        return;
    // Keeps the rule that one cable at most feeds a channel. Attaching the same cable again
    // disconnects nothing.
    if (InputConnector != connector)
        DisconnectInput();
    InputConnector = connector;
    if (OwnerNotifies())
        Owner->OnChannelConnected(this);
    Bad = false;
}

// Called by the cable itself when it is made or its links are resolved. A repeated call is
// ignored, so the list holds a cable once and no value is sent through it twice.
void TDataChannel::AttachOutputConnector(TConnector* connector)
{
    if (connector == nullptr || Contains(OutputConnectors, connector))
        return;
    OutputConnectors.push_back(connector);
    // A cable made to record the channel records what it gives now.
    connector->NoteCarried(SendsSolvedValue());
    if (OwnerNotifies())
        Owner->OnChannelConnected(this);
    Bad = false;
}

// Called from the cable's destructor for both of its ends. A cable that this channel does not hold
// leaves the lists alone, and the owner is not told of a disconnection.
void TDataChannel::DetachConnector(TConnector* connector)
{
    if (connector == nullptr)
        return;
    Bad = false;
    if (connector == InputConnector) {
        InputConnector = nullptr;
        // The owner sends its own value again, now that nothing feeds the channel.
        if (ProjectNotifies(Owner))
            Owner->SendChannelValue(this, nullptr);
    } else {
        auto found = FindCable(OutputConnectors, connector);
        if (found == OutputConnectors.end())
            return;
        OutputConnectors.erase(found);
    }
    if (OwnerNotifies())
        Owner->OnChannelDisconnected(this);
}

void TDataChannel::DisconnectInput()
{
    if (InputConnector == nullptr)
        return;
    // Afterwards the channel is unfed whether or not the project deleted the cable, so the owner
    // can supply its own value again.
    DropConnector(InputConnector);
    InputConnector = nullptr;
    Bad = false;
    if (Owner != nullptr)
        Owner->SendChannelValue(this, nullptr);
}

void TDataChannel::DisconnectOutputs()
{
    // DropConnector always takes the cable off the list, so this ends.
    while (!OutputConnectors.empty())
        DropConnector(OutputConnectors.front());
    Bad = false;
}

void TDataChannel::DisconnectOutput(TDataChannel* receiver)
{
    for (TConnector* cable : OutputConnectors)
        if (cable->JoinsChannel(receiver)) {
            DropConnector(cable);
            // The loop must end here: DropConnector has taken an element out of the list being
            // walked, and its iterators no longer hold.
            break;
        }
    Bad = false;
}

void TDataChannel::DisconnectAll()
{
    DisconnectInput();
    DisconnectOutputs();
}

TDataChannel* TDataChannel::GetInputSource() const
{
    return InputConnector != nullptr ? InputConnector->GetSender() : nullptr;
}

TDataChannel* TDataChannel::GetOutputTarget(int index) const
{
    // Null also results, below, for a valid index whose cable has lost its receiver, so callers
    // check the pointer in both cases.
    if (index < 0 || index >= GetOutputCount())
        return nullptr;
    return OutputConnectors[static_cast<std::size_t>(index)]->GetReceiver();
}

bool TDataChannel::IsConnectedToChannel(const TDataChannel* channel) const
{
    if (channel == nullptr)
        return false;
    if (InputConnector != nullptr && InputConnector->JoinsChannel(channel))
        return true;
    return std::any_of(OutputConnectors.begin(), OutputConnectors.end(),
                       [channel](const TConnector* cable) { return cable->JoinsChannel(channel); });
}

bool TDataChannel::IsConnectedToObject(const TMapObject* object) const
{
    if (object == nullptr)
        return false;
    if (InputConnector != nullptr && InputConnector->JoinsObject(object))
        return true;
    return std::any_of(OutputConnectors.begin(), OutputConnectors.end(),
                       [object](const TConnector* cable) { return cable->JoinsObject(object); });
}

bool TDataChannel::IsConnectedToKind(uint8_t kind) const
{
    if (InputConnector != nullptr && InputConnector->JoinsKind(kind))
        return true;
    return std::any_of(OutputConnectors.begin(), OutputConnectors.end(),
                       [kind](const TConnector* cable) { return cable->JoinsKind(kind); });
}

namespace {
// What a changed given-mode byte takes from a channel.
enum class TGivenModeCut
{
    Nothing,
    Input,
    InputAndOutputs
};

// A null flag means the owner's GivenMode has changed, another pointer names the byte that did.
// With value 1 a given-or-calculated channel loses its input, and a plain input loses nothing.
// With value 0 both lose input and outputs, while a plain output is left as it is.
TGivenModeCut GivenModeCutOf(const TDataChannel& channel, const uint8_t* flag)
{
    uint8_t value = 0;
    if (flag == nullptr) {
        value = channel.GetOwner() != nullptr ? channel.GetOwner()->GivenMode : 0;
    } else {
        if (channel.GivenFlagPointer() != flag)
            return TGivenModeCut::Nothing; // the channel follows another byte
        value = *flag;
    }
    const uint8_t mode = channel.Mode;
    if (value != 0) {
        // Calculated: the owner produces the value; nothing may feed it.
        if (mode == ChannelMode::GivenOrCalculated || mode == ChannelMode::Output ||
            mode == ChannelMode::CalculatedOutput)
            return TGivenModeCut::Input;
    } else if (mode == ChannelMode::Input || mode == ChannelMode::GivenOrCalculated ||
               mode == ChannelMode::CalculatedOutput) {
        return TGivenModeCut::InputAndOutputs;
    }
    return TGivenModeCut::Nothing;
}
} // namespace

void TDataChannel::ApplyGivenMode(const uint8_t* flag)
{
    switch (GivenModeCutOf(*this, flag)) {
    case TGivenModeCut::Input: DisconnectInput(); break;
    case TGivenModeCut::InputAndOutputs:
        DisconnectInput();
        DisconnectOutputs();
        break;
    case TGivenModeCut::Nothing: break;
    }
}

// Answers in advance what ApplyGivenMode would do and cuts nothing. Both use GivenModeCutOf, so
// the forecast and the act cannot drift apart.
bool TDataChannel::GivenModeCutsOutputs(const uint8_t* flag) const
{
    return !OutputConnectors.empty() && GivenModeCutOf(*this, flag) == TGivenModeCut::InputAndOutputs;
}

void TDataChannel::AddInfoLine(TStringList& lines)
{
    // An output that is not calculated has no value worth a line and is left out altogether; other
    // channels without a valid value get a line saying that it is missing.
    if ((Mode == ChannelMode::Output || Mode == ChannelMode::CalculatedOutput) && !IsCalculated())
        return;
    if (Owner != nullptr && Owner->IsValidChannel(this))
        lines.Add(IndentText + Label + NameSeparatorText + Owner->GetChannelTextDefault(this) +
                  (IsCalculated() ? CalculatedSuffixText : GivenSuffixText));
    else
        lines.Add(IndentText + Label + NameSeparatorText + MissingValueText);
}

// ---- TDataChannel: persistence ---------------------------------------------------------------------------

void TDataChannel::Write(TProjectStream& stream) const
{
    // Keys 0 to 6 are the counterpart of Read. The given flag is a pointer into the running
    // program and is not stored, nor is the short label, which Read derives again.
    stream.SetClassID(ClassIDs::TDataChannel);
    stream.WriteInt32(0, TComparisonWriting::NoSetting(Session().Project.ChannelIdCounter));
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
    int32_t counter = 0;
    if (stream.ReadInt32(0, counter))
        Session().Project.ChannelIdCounter = counter;
    // The order of these three lines is fixed: leave the index under the old id, read the new one,
    // enter under it. Otherwise a stale entry would remain under the old id.
    UnindexId();
    stream.ReadInt32(1, Id);
    IndexId();
    stream.ReadBool(2, Numeric);
    stream.ReadBool(3, Bad);
    stream.ReadByte(4, Mode);
    stream.ReadString(5, Label);
    const uint16_t one = 1;
    // A file without this field gives one value per channel.
    stream.ReadStructDefault(6, ValueCount, one);
    ShortLabel = DeriveShortLabel(Label);
    return stream.Ok;
}

// Legacy fields have no keys, so the order of the reads is the layout of the record. The value
// count is not part of it and is set to 1.
bool TDataChannel::ReadLegacy(TLegacyStream& legacy)
{
    int32_t counter = 0;
    if (legacy.ReadInt32(counter))
        Session().Project.ChannelIdCounter = counter;
    UnindexId();
    legacy.ReadInt32(Id);
    IndexId();
    legacy.ReadBool(Numeric);
    legacy.ReadBool(Bad);
    legacy.ReadByte(Mode);
    legacy.ReadString(Label);
    ValueCount = 1;
    NonNumeric = false;
    ShortLabel = DeriveShortLabel(Label);
    return legacy.Ok;
}

// ---- TDataBus --------------------------------------------------------------------------------------------

TDataBus::TDataBus(TMapObject* owner, const TDataBus& source) : Owner(owner)
{
    // Each copy gets an id of its own and starts without cables. The new bus owns the copies and
    // deletes them in Clear.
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
    // The journal is told before the list changes, here and in the methods below that insert, move
    // or remove channels, so that it can still see the former state.
    TChangeJournal::NoteObject(Owner);
    auto* channel = new TDataChannel(Owner, mode, label, numeric, givenFlag, valueCount);
    Channels.push_back(channel);
    return channel;
}

TDataChannel* TDataBus::InsertChannel(uint8_t mode, const std::string& label, bool numeric, int index)
{
    return InsertLinkedChannel(mode, label, numeric, nullptr, index);
}

TDataChannel* TDataBus::InsertLinkedChannel(uint8_t mode, const std::string& label, bool numeric, uint8_t* givenFlag,
                                            int index)
{
    TChangeJournal::NoteObject(Owner);
    auto* channel = new TDataChannel(Owner, mode, label, numeric, givenFlag, 1);
    Channels.insert(Channels.begin() + ClampIndex(index, Count()), channel);
    return channel;
}

// The bus takes over ownership. A channel already in it is left where it is, since a second entry
// would be deleted twice.
void TDataBus::AttachChannel(TDataChannel* channel, int index)
{
    if (channel == nullptr || IndexOf(channel) >= 0)
        return;
    TChangeJournal::NoteObject(Owner);
    Channels.insert(Channels.begin() + ClampIndex(index, Count()), channel);
    if (Owner != nullptr && !Owner->BeingDestroyed)
        Owner->OnChannelConnected(channel);
}

// Takes the channel out without deleting it; whoever calls this must give it a new home, as
// SetOwner does, or delete it.
void TDataBus::DetachChannel(TDataChannel* channel)
{
    TChangeJournal::NoteObject(Owner);
    EraseFromBack(Channels, channel);
}

void TDataBus::Clear()
{
    // Destroyed first to last; the list shrinks as we go so that nobody sees a freed channel.
    if (!Channels.empty())
        TChangeJournal::NoteObject(Owner);
    while (!Channels.empty()) {
        TDataChannel* channel = Channels.front();
        Channels.erase(Channels.begin());
        delete channel;
    }
}

void TDataBus::DeleteChannel(TDataChannel* channel)
{
    if (channel == nullptr)
        return;
    auto found = std::find(Channels.begin(), Channels.end(), channel);
    if (found == Channels.end())
        return;
    TChangeJournal::NoteObject(Owner);
    // Off the list before it is destroyed: the destructor cuts cables and calls the owner back,
    // and the owner must not meet a half-destroyed channel in its bus.
    Channels.erase(found);
    delete channel;
}

void TDataBus::DeleteChannelAt(int index)
{
    // An index out of range yields null, which DeleteChannel ignores.
    DeleteChannel(GetChannel(index));
}

bool TDataBus::MoveChannel(TDataChannel* channel, int newIndex)
{
    const int oldIndex = IndexOf(channel);
    if (channel == nullptr || oldIndex < 0)
        return false;
    MoveChannelAt(oldIndex, newIndex);
    return true;
}

void TDataBus::MoveChannelAt(int oldIndex, int newIndex)
{
    TDataChannel* channel = GetChannel(oldIndex);
    if (channel == nullptr)
        return;
    TChangeJournal::NoteObject(Owner);
    Channels.erase(Channels.begin() + oldIndex);
    // The new index counts in the list without the channel. Moving A from 0 to 2 in A, B, C, D
    // first leaves B, C, D and then gives B, C, A, D, so A does end at 2. An index that is too
    // large puts it last.
    Channels.insert(Channels.begin() + ClampIndex(newIndex, Count()), channel);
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

bool TDataBus::IsConnectedToObject(const TMapObject* object) const
{
    return std::any_of(Channels.begin(), Channels.end(),
                       [object](const TDataChannel* channel) { return channel->IsConnectedToObject(object); });
}

bool TDataBus::AnyNonNumeric() const
{
    return std::any_of(Channels.begin(), Channels.end(), [](const TDataChannel* c) { return c->NonNumeric; });
}

void TDataBus::DisconnectAllInputs()
{
    // Over a copy: an owner told of a lost input may change its bus.
    const std::vector<TDataChannel*> channels = Channels;
    for (TDataChannel* channel : channels)
        if (IndexOf(channel) >= 0)
            channel->DisconnectInput();
}

void TDataBus::DisconnectAllOutputs()
{
    // Copied because cutting a cable calls owners back, and they may remove channels. IndexOf
    // compares pointers only, so a channel that has gone is skipped without being touched.
    // ApplyGivenMode below does the same.
    const std::vector<TDataChannel*> channels = Channels;
    for (TDataChannel* channel : channels)
        if (IndexOf(channel) >= 0)
            channel->DisconnectOutputs();
}

void TDataBus::ApplyGivenMode(const uint8_t* flag)
{
    const std::vector<TDataChannel*> channels = Channels;
    for (TDataChannel* channel : channels)
        if (IndexOf(channel) >= 0)
            channel->ApplyGivenMode(flag);
}

// To be asked before ApplyGivenMode, which removes the very cables listed here. There is one entry
// for each cable with a receiver, so an object fed by two of them appears twice. The carried marks
// come from the cable, not from the channel's present state.
std::vector<TDataBus::TCutReceiver> TDataBus::ReceiversCutByGivenMode(const uint8_t* flag) const
{
    std::vector<TCutReceiver> receivers;
    for (const TDataChannel* channel : Channels) {
        if (!channel->GivenModeCutsOutputs(flag))
            continue;
        for (const TConnector* cable : channel->OutputConnectors)
            if (const TDataChannel* target = cable->GetReceiver(); target != nullptr)
                receivers.push_back(
                    {(target->GetOwner() != nullptr ? target->GetOwner()->GetDisplayName() : std::string()) +
                         NameSeparatorText + target->Label,
                     cable->CarriedSolved, cable->CarriedMeasured});
    }
    return receivers;
}

void TDataBus::SetValueCounts(uint16_t count)
{
    for (TDataChannel* channel : Channels)
        channel->SetValueCount(count);
}

void TDataBus::AddInfoLines(TStringList& lines, int firstIndex) const
{
    for (int i = std::max(firstIndex, 0); i < Count(); ++i)
        Channels[static_cast<std::size_t>(i)]->AddInfoLine(lines);
}

void TDataBus::Write(TProjectStream& stream) const
{
    stream.SetClassID(ClassIDs::TDataBus);
    // The count comes before the channels, because Read needs it to know how many to make. Each
    // channel then switches to its own class id.
    stream.WriteInt32(0, Count());
    for (const TDataChannel* channel : Channels)
        channel->Write(stream);
}

namespace {
void RefuseBusCount(TMapObject* owner)
{
    if (owner != nullptr && owner->GetProject() != nullptr)
        owner->GetProject()->LoadOK = false;
}

// The smallest legacy channel: counter, id, three flag bytes and an empty label (length and NUL).
constexpr std::size_t MinimumLegacyChannelBytes = 4 + 4 + 1 + 1 + 1 + 4 + 1;
} // namespace

void TDataBus::Read(TProjectStream& stream)
{
    stream.SetClassID(ClassIDs::TDataBus);
    int32_t count = 0;
    if (!stream.ReadInt32(0, count))
        return;
    // Checked before anything is allocated, so a damaged count cannot lead to a huge number of
    // channels. A missing count is no error and leaves the bus as it was.
    if (count < 0 || count > MaxStoredChannels) {
        RefuseBusCount(Owner);
        stream.Ok = false;
        return;
    }
    for (int32_t i = 0; i < count && stream.Ok; ++i) {
        auto* channel = new TDataChannel(Owner);
        // In the bus before it is read: if the read fails, the channel already has an owner that
        // will delete it, and the loop ends at its next test.
        Channels.push_back(channel);
        channel->Read(stream);
    }
}

void TDataBus::ReadLegacy(TLegacyStream& legacy)
{
    int32_t count = 0;
    // The smallest channel comes to 16 bytes. ReadCount gets this size along with the allowed
    // range from 0 to MaxStoredChannels, and the project is marked as not loaded when it declines.
    if (!legacy.ReadCount(count, MinimumLegacyChannelBytes, 0, MaxStoredChannels)) {
        RefuseBusCount(Owner);
        return;
    }
    for (int32_t i = 0; i < count && legacy.Ok; ++i) {
        auto* channel = new TDataChannel(Owner);
        Channels.push_back(channel);
        channel->ReadLegacy(legacy);
    }
    // A failure inside one of the channels ends the loop quietly, so the project is marked here.
    if (!legacy.Ok)
        RefuseBusCount(Owner);
}
