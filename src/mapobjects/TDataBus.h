#pragma once
// Each object's data bus: its ordered list of named data channels. Values travel between channels as
// text through connector cables (TConnector): a producer pushes a value into its channel (WriteValue,
// or its owner's SendChannelValue), the channel hands it through every cable that leaves it to the
// receiving channels, and each receiving owner accepts or refuses the text. A consumer pulls a value
// (ReadValue): the request travels upstream through data devices to the channel that produces it.
//
// The channel registry and the channel id counter live in the session's project state. Channels only
// refer to their cables; the project owns them, and a channel asks the project to delete a cable.
#include "mapobjects/OneOrMore.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TMapObject;
class TConnector;
class TProjectStream;
class TLegacyStream;
class TStringList;

// Connection modes of a channel.
namespace ChannelMode {
constexpr uint8_t Input = 0; // the owner consumes the value
constexpr uint8_t GivenOrCalculated = 1; // an input while given, the owner's result while calculated
constexpr uint8_t Output = 2; // the owner produces the value
constexpr uint8_t CalculatedOutput = 3; // offered for connection only while calculated
} // namespace ChannelMode

// The kind code of a connector cable; a channel passes values on when its owner is a cable or a data
// device.

// The caption of the plain message boxes of the data bus, its cables and the project files.
inline const std::string PlainMessageCaption = "Vortisan";
// Shows the text in a plain message box with an OK button.
void ShowPlainMessage(const std::string& text);

class TDataChannel
{
public:
    // A new channel: takes the next id and enters the registry. `givenFlag` null follows the owner's
    // given-mode byte.
    TDataChannel(TMapObject* owner, uint8_t mode, const std::string& label, bool numeric, uint8_t* givenFlag,
                 uint16_t valueCount);
    // A copy for another owner: a new id, the source's label, mode, flags and value count, no
    // connections; it follows the new owner's given-mode byte.
    TDataChannel(TMapObject* owner, const TDataChannel& source);
    // A channel read from a file is made empty and filled by Read or ReadLegacy.
    explicit TDataChannel(TMapObject* owner);
    TDataChannel(const TDataChannel&) = delete;
    TDataChannel& operator=(const TDataChannel&) = delete;
    // Deletes every cable that touches the channel; a cable the project cannot delete now is cut loose
    // from the channel, so no cable is left pointing at it. Then leaves the registry.
    ~TDataChannel();

    // The registered channel with this id, or null.
    static TDataChannel* FindById(int32_t id);

    // Short label: the label trimmed; from its first ':' on when it has one; before its first '('; trimmed.
    static std::string DeriveShortLabel(const std::string& label);

    // ---- Settings ----
    // The byte the channel follows: its own flag when set, else the owner's given-mode byte.
    bool IsCalculated() const;
    // Follows another flag byte (null: the owner's byte again); tells the owner when the value changed.
    void SetGivenFlag(uint8_t* flag);
    void SetLabel(const std::string& label);
    // Only the owner may change these.
    void SetNumeric(const TMapObject* caller, bool numeric);
    void SetMode(const TMapObject* caller, uint8_t mode);
    void SetValueCount(uint16_t count) { ValueCount = count; }
    // Moves the channel into another object's bus at the index and tells the objects at its other ends.
    void SetOwner(TMapObject* owner, int index);

    // ---- Transfer ----
    // Pushes a value into the channel. An input (mode 0 or 1) tests the text (a numeric channel takes
    // only a number) and offers it to its owner; a refused text marks the channel bad and invalidates
    // everything downstream. A channel of a cable or a data device passes the text on to its receivers
    // whatever happened. Returns whether the value was taken (for devices: whether every receiver took it).
    bool WriteValue(const std::string& text);
    // Asks for the channel's current value: through a device the request goes upstream; otherwise the
    // owner sends its value to every receiver of the channel (SendChannelValue).
    bool ReadValue(TMapObject* requester);
    // Hands the text to every output cable; true when every receiver accepted it (true without cables).
    bool Transmit(const std::string& text);
    // Marks the value unusable: an input tells its owner, and everything downstream is invalidated.
    void Invalidate();

    // ---- Connections ----
    // Whether this channel may be joined with the other one (already chosen, or null).
    bool CanConnectTo(const TDataChannel* other) const;
    // Adds a cable from this channel to the receiver; false when one exists or the receiver is the
    // owner's own.
    bool ConnectTo(TDataChannel* receiver);
    // Replaces the cable that feeds this channel by one from the sender (through CreateConnector and
    // its checks); false when the sender feeds it already or the cable is refused.
    bool ConnectFrom(TDataChannel* sender);
    // Called by a new cable that ends or starts here.
    void AttachInputConnector(TConnector* connector);
    void AttachOutputConnector(TConnector* connector);
    // Called by a cable that is being destroyed.
    void DetachConnector(TConnector* connector);
    void DisconnectInput();
    void DisconnectOutputs();
    void DisconnectOutput(TDataChannel* receiver);
    void DisconnectAll();
    // The channel at the other end of the input cable, or null.
    TDataChannel* GetInputSource() const;
    int GetOutputCount() const { return static_cast<int>(OutputConnectors.size()); }
    // The channel at the other end of output cable i, or null for an index out of range.
    TDataChannel* GetOutputTarget(int index) const;
    bool IsConnectedToChannel(const TDataChannel* channel) const;
    bool IsConnectedToObject(const TMapObject* object) const;
    bool IsConnectedToKind(uint8_t kind) const;
    // Drops the connections that no longer fit a changed given-mode byte (null: the owner's byte).
    void ApplyGivenMode(const uint8_t* flag);
    // Whether ApplyGivenMode(flag) would cut the cables that carry this channel's values away.
    bool GivenModeCutsOutputs(const uint8_t* flag) const;
    // Whether the value the channel sends on now is its owner's result rather than a reading or a given
    // value.
    bool SendsSolvedValue() const { return Mode != ChannelMode::Input && IsCalculated(); }
    // One line of the information panel for this channel.
    void AddInfoLine(TStringList& lines);

    // ---- Persistence ----
    void Write(TProjectStream& stream) const;
    // Reads the channel's fields; false when a required field is missing.
    bool Read(TProjectStream& stream);
    bool ReadLegacy(TLegacyStream& legacy);

    const uint8_t* GivenFlagPointer() const { return GivenFlag; }
    TMapObject* GetOwner() const { return Owner; }

    bool Numeric = false;
    bool Bad = false;
    bool NonNumeric = false;
    // Why the last value of a numeric channel was no number ("'1e309' is beyond the range of numbers");
    // empty while its value is good.
    std::string Refusal;
    uint16_t ValueCount = 1;
    int32_t Id = 0;
    uint8_t Mode = ChannelMode::Input;
    TConnector* InputConnector = nullptr;
    std::vector<TConnector*> OutputConnectors; // owned by the project, not by the channel
    std::string Label;
    std::string ShortLabel;
    // The order in which the channel entered the registry.
    uint64_t RegistrySerial = 0;

private:
    void Register();
    // Files the channel under its id in the session's index, and takes it out again.
    void IndexId();
    void UnindexId();
    // Asks the project to delete the cable; when it is still attached afterwards (the project could
    // not delete it now), cuts it loose from this channel directly.
    void DropConnector(TConnector* connector);
    bool OwnerPassesValuesOn() const;
    bool OwnerNotifies() const;
    // Set while the channel passes a value, a request or an invalidation on: a cycle of cables between
    // data devices ends where it meets itself instead of recursing without end.
    bool Transmitting = false;
    bool Requesting = false;
    bool Invalidating = false;
    uint8_t* GivenFlag = nullptr; // null: the owner's given-mode byte
    TMapObject* Owner = nullptr;
};

// The session's live channels by id (a file may repeat an id), built again first if it was dropped.
const std::unordered_map<int32_t, TOneOrMore<TDataChannel*>>& ChannelIdIndex();
// Before a closing project's channels go one by one: the id index is dropped at once instead of with
// each channel, and built again from the registry if anything looks a channel up meanwhile.
void DropChannelIdIndex();

class TDataBus
{
public:
    explicit TDataBus(TMapObject* owner) : Owner(owner) {}
    // A copy of every channel of the source object's bus, in order, for the new owner.
    TDataBus(TMapObject* owner, const TDataBus& source);
    TDataBus(const TDataBus&) = delete;
    TDataBus& operator=(const TDataBus&) = delete;
    ~TDataBus();

    // Creates a channel for the owner and appends it; every object creates its channels here.
    TDataChannel* AddChannel(uint8_t mode, const std::string& label, bool numeric, uint8_t* givenFlag = nullptr,
                             uint16_t valueCount = 1);
    // As AddChannel with value count 1, inserted at the index (clamped to the list).
    TDataChannel* InsertChannel(uint8_t mode, const std::string& label, bool numeric, int index);
    TDataChannel* InsertLinkedChannel(uint8_t mode, const std::string& label, bool numeric, uint8_t* givenFlag,
                                      int index);
    // Takes in a channel moved here from another bus and tells the owner.
    void AttachChannel(TDataChannel* channel, int index);
    // Removes the channel from the list without destroying it.
    void DetachChannel(TDataChannel* channel);
    // Destroys every channel, first to last.
    void Clear();
    // Removes and destroys one channel (null does nothing).
    void DeleteChannel(TDataChannel* channel);
    void DeleteChannelAt(int index);
    bool MoveChannel(TDataChannel* channel, int newIndex);
    void MoveChannelAt(int oldIndex, int newIndex);
    bool IsConnectedToObject(const TMapObject* object) const;
    bool AnyNonNumeric() const;
    void DisconnectAllInputs();
    void DisconnectAllOutputs();
    // Applies a changed given-mode byte to the channels (null: the owner's byte).
    void ApplyGivenMode(const uint8_t* flag);
    // A receiver ("owner: label") whose cable ApplyGivenMode would cut, and what the cable carried to it.
    struct TCutReceiver
    {
        std::string Receiver;
        bool Solved = false;
        bool Measured = false;
    };
    // The receivers whose cables ApplyGivenMode(flag) would cut, in channel order.
    std::vector<TCutReceiver> ReceiversCutByGivenMode(const uint8_t* flag) const;
    void SetValueCounts(uint16_t count);
    // The info line of every channel from the first index on.
    void AddInfoLines(TStringList& lines, int firstIndex) const;

    // Persistence: the count, then every channel. A stored count outside 0..1000 fails the load.
    static constexpr int32_t MaxStoredChannels = 1000;
    void Write(TProjectStream& stream) const;
    void Read(TProjectStream& stream);
    void ReadLegacy(TLegacyStream& legacy);

    int Count() const { return static_cast<int>(Channels.size()); }
    TDataChannel* GetChannel(int index) const;
    int IndexOf(const TDataChannel* channel) const;
    // The first channel whose label equals the text exactly, or null.
    TDataChannel* FindChannel(const std::string& label) const;
    TMapObject* GetOwner() const { return Owner; }
    const std::vector<TDataChannel*>& GetChannels() const { return Channels; }

private:
    TMapObject* Owner = nullptr;
    std::vector<TDataChannel*> Channels; // owned
};

// Channel entries offered for a connection or listed: (channel name, channel, tag).
struct TChannelMenuItem
{
    std::string Name;
    TDataChannel* Channel = nullptr;
    int Tag = 0;
};

class TChannelMenu
{
public:
    void Add(std::string name, TDataChannel* channel, int tag = 0)
    {
        Items.push_back(TChannelMenuItem{std::move(name), channel, tag});
    }
    std::size_t Count() const { return Items.size(); }
    const TChannelMenuItem& operator[](std::size_t i) const { return Items[i]; }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

private:
    std::vector<TChannelMenuItem> Items;
};
