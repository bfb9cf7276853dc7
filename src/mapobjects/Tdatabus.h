#pragma once
// Each object's data bus: its ordered list of named data channels. Values travel between channels as
// text through connector cables. This unit keeps the channel model, the channel registry and the channel
// id counter (both in the session's project state), creation, copying and clearing of channels; the
// transfer protocol, the connection rules and persistence build on it.
#include <cstdint>
#include <string>
#include <vector>

class TMapObject;
class TConnector;
class TProjectStream;
class TLegacyStream;
class TStringList;

// Connection modes of a channel.
namespace ChannelMode {
constexpr uint8_t Input = 0;
constexpr uint8_t GivenOrCalculated = 1;
constexpr uint8_t Output = 2;
constexpr uint8_t CalculatedOutput = 3;
} // namespace ChannelMode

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
    ~TDataChannel();

    // The registered channel with this id, or null.
    static TDataChannel* FindById(int32_t id);

    // Short label: the label trimmed; from its first ':' on when it has one; before its first '('; trimmed.
    static std::string DeriveShortLabel(const std::string& label);

    // The byte the channel follows: its own flag when set, else the owner's given-mode byte.
    bool IsCalculated() const;
    // Follows another flag byte (null: the owner's byte again); tells the owner when the value changed.
    void SetGivenFlag(uint8_t* flag);
    void SetLabel(const std::string& label);

    // Hands the text to every output cable; true when every receiver accepted it (true without cables).
    bool Transmit(const std::string& text);
    // Marks the value unusable: an input tells its owner, and everything downstream is invalidated.
    void Invalidate();
    // Whether this channel may be joined with the other one (already chosen, or null).
    bool CanConnectTo(const TDataChannel* other) const;
    bool IsConnectedToChannel(const TDataChannel* channel) const;
    bool IsConnectedToObject(const TMapObject* object) const;
    // Drops the connections that no longer fit a changed given-mode byte (null: the owner's byte).
    void ApplyGivenMode(const uint8_t* flag);
    // One line of the information panel for this channel.
    void AddInfoLine(TStringList& lines);

    void Write(TProjectStream& stream) const;
    // Reads the channel's fields; false when a required field is missing.
    bool Read(TProjectStream& stream);
    bool ReadLegacy(TLegacyStream& legacy);
    const uint8_t* GivenFlagPointer() const { return GivenFlag; }
    TMapObject* GetOwner() const { return Owner; }

    bool Numeric = false;
    bool Bad = false;
    bool NonNumeric = false;
    uint16_t ValueCount = 1;
    int32_t Id = 0;
    uint8_t Mode = ChannelMode::Input;
    TConnector* InputConnector = nullptr;
    std::vector<TConnector*> OutputConnectors; // owned by the project, not by the channel
    std::string Label;
    std::string ShortLabel;

private:
    void Register();
    uint8_t* GivenFlag = nullptr; // null: the owner's given-mode byte
    TMapObject* Owner = nullptr;
};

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
    // Destroys every channel, first to last.
    void Clear();
    // Removes and destroys one channel (null does nothing).
    void DeleteChannel(TDataChannel* channel);
    // Applies a changed given-mode byte to the channels (null: the owner's byte).
    void ApplyGivenMode(const uint8_t* flag);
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
