#pragma once
// The real-time automation server: the data device through which another program feeds a simulation
// one step at a time over the automation interface. It offers a number of sending channels; the client
// writes one text value into each, the device sends it at once along the cables to whatever the user
// connected, and asks for a step. While an enabled server is on the map the clock runs in real-time
// mode and steps only on request. The device keeps the last value of each channel for the map, the
// information panel and the client.
//
// At most one works at a time: the project keeps one pointer to its server, and while one exists the
// tools that place data sources are locked.
//
// The server functions (RealTime...) are what the automation interface calls; each answers whether it
// did what was asked. They never run a step or a run inside the call: a step is posted to the project
// window and begins once the client's call has returned.
#include "devices/TDataDevice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TRealTimeAutomationServer : public TDataDevice
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 72;
    // The most channels a client or a file may ask for.
    static constexpr int32_t MaxChannels = 1000;
    static constexpr std::size_t MaxNameLength = 2055;
    // The longest value a client may set: far beyond any number, and short enough that a refused value
    // quoted in a message costs nothing.
    static constexpr std::size_t MaxValueLength = 4096;
    // Why a client's name or value cannot be taken.
    enum class TTextFault : uint8_t
    {
        None,
        NotLatin1, // a character beyond Latin-1, which output files cannot hold
        TooLong, // more characters than the limit
        ControlCharacter // a line break, tab, DEL or C1 character, which would split a file's line
    };
    // The fault of a text (UTF-8) of at most `limit` characters, the first found.
    static TTextFault TextFault(const std::string& text, std::size_t limit);
    static constexpr uint8_t SettingsChanged = 67;

    TRealTimeAutomationServer(TProject* project, TPoint position);
    TRealTimeAutomationServer(TProject* project, TLegacyStream& legacy);
    TRealTimeAutomationServer(TProject* project, TProjectStream& stream);
    ~TRealTimeAutomationServer() override;

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void Draw(QPainter* canvas) override;
    void DefineChannels() override;
    void UpdateScreenPosition() override;
    void OnResetRequest() override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void OnRunEvent(int event, int argument) override;
    // At the pass in which data sources read (2): a step of a run in which a cabled channel has had no
    // value fails, naming the channels; a new run starts without the values of the last one.
    void OnClockEvent(float time, uint8_t pass) override;
    void WriteSummary(TStringList& list) const override;
    bool HasChannels(TMapObject* other) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;

    // ---- For the property dialog ----
    // Each marks change 67 when the value changes.
    void SetNamedInFile(bool named);
    void SetNameFile(const std::string& path);
    // What the person changed in the dialog, channel by channel: the count when it was changed, the names
    // given (entries as the dialog shows them, "k: name"), and the cables taken off and made.
    struct TChannelEdit
    {
        std::optional<int32_t> Count;
        std::vector<std::pair<int32_t, std::string>> Names;
        std::vector<std::pair<int32_t, TDataChannel*>> Cut;
        std::vector<std::pair<int32_t, TDataChannel*>> Made;
        bool Empty() const { return !Count && Names.empty() && Cut.empty() && Made.empty(); }
    };
    // Applies the edit to the channels as they stand now, and nothing else: what a client changed while
    // the dialog was open (a name, the count, the cables the count took) stays, and an empty edit changes
    // nothing. A name is the entry's trimmed text after its first ':'. The channels kept by a new count
    // keep their names and cables; the count changes only at rest. Data loggers keep their columns while
    // cables move, then drop those left without a source. Returns the cables it could not make, their
    // channel being none of the server's.
    std::vector<std::pair<int32_t, TDataChannel*>> ApplyChannelEdit(const TChannelEdit& edit);
    // Locks or unlocks the tools that place data sources.
    void LockInputTools(bool lock);

    // ---- Server functions ----
    int32_t RealTimeGetChannelCount() const { return ChannelCount; }
    // The name or the last value of a channel; empty for an index out of range.
    std::string RealTimeGetChannelName(int32_t index) const;
    std::string RealTimeGetChannelValue(int32_t index) const;
    // In edit mode, a count from 0 to 1000 that differs from the present one. The channels kept keep
    // their cables; every name becomes a single blank. The cables of the channels that go go with them:
    // what their receivers hold came from an earlier run, and a step that reads one of them fails until
    // another cable feeds it (see OnClockEvent).
    bool RealTimeSetChannelCount(int32_t count);
    // In edit mode, for a channel of the server, a name of at most MaxNameLength characters (the longest
    // line of a names file), all of them Latin-1 and none a control character: a client's longer name
    // would make a project too large to open again, and a character Latin-1 lacks could not head an
    // output file's column.
    bool RealTimeSetChannelName(int32_t index, const std::string& name);
    // While no step is being performed, a value Latin-1 holds, of at most MaxValueLength characters and
    // without control characters: it goes at once through the channel's cables. An exception on the way is reported to the project (error 5), which stops the run.
    bool RealTimeSetChannelValue(int32_t index, const std::string& value);
    // 1 when the client may write values and ask for a step, 0 while a step is asked for or performed.
    int32_t RealTimeIsReady() const;
    // Presses Run once the call has returned (a posted request).
    bool RealTimeStart();
    // Posts one real-time step to the project window; the step is pending until it has ended.
    bool RealTimeStep();
    // Completes the run and rewinds it once the steps asked for before have run (a posted request);
    // nothing in edit mode. A step on the stack abandons its remaining passes and unwinds first.
    void RealTimeDone();
    // Abandons the step in progress.
    void RealTimeCancel();
    // From a Step's post to the end of that step.
    bool StepPending() const;

    // ---- The client whose run it is ----
    // A run belongs to the automation client (its bus name) whose call first set a value, asked for a
    // step or started it, until the run has completed or been rewound. Another client may read, but
    // not change values, step, start, cancel or end it.
    enum class TClientStanding : uint8_t
    {
        Free, // no client's run is under way
        Own, // the run is the caller's
        Another, // the run is another client's
        AnotherGone // the run was another client's, which left the bus; it is being ended
    };
    TClientStanding StandingOf(const std::string& client) const;
    // The run is the client's from now on, unless it is another's already.
    void ClaimRun(const std::string& client);
    // Before the call that claims a free server: a channel not set since the last run ended reads blank.
    void BeginClientRun();
    // The client left the bus. When the run was its own, the run is ended as Done ends it (the steps it
    // asked for that have begun are finished, the output files closed, the project rewound) and the
    // server is free again once it has; a Start or Step it asked for that had not begun is dropped.
    void ClientLeft(const std::string& client);
    // The client whose run is under way, if any.
    const std::optional<std::string>& RunOwner() const { return Owner; }

    // ---- Fields ----
    bool NamedInFile = false;
    bool RecentInput = false;
    int32_t ChannelCount = 0;
    int32_t Reserved = 0;
    int32_t IconWidth = 0;
    int32_t IconHeight = 0;
    std::string NameFile = " ";
    std::vector<std::string> ChannelNames;
    std::vector<std::string> RecentInputs;

private:
    void SetIdentity();
    // Reads the count and the names (both formats), then enters the project.
    void FinishLoad(int32_t count, bool countOK);
    void TakeIconSize();
    TDataChannel* AddServerChannel(int index);
    // The clock's state as the server functions see it.
    bool EditMode() const;
    bool RunLoopActive() const;
    bool RunCompleted() const;
    // A run that never left edit mode ends (its client left or called Done): its owner, what it asked
    // for and the values it set go.
    void DropRunBeforeItBegan();
    // The clock's count of ended steps when the pending step was posted.
    bool Pending = false;
    uint64_t PendingSince = 0;
    std::optional<std::string> Owner;
    bool OwnerGone = false;
    // Done was asked for the run under way: its end is on its way.
    bool EndAsked = false;
    // Per channel: a value was set since the last run ended.
    std::vector<bool> SetInRun;
    // The ids of the channels whose cable from this server a change of the count removed, in the order
    // removed; one leaves the list once another cable feeds it or it has gone.
    std::vector<int32_t> CutReceivers;
    // Drops from CutReceivers the channels that are fed again or gone; the names of the owners of those
    // left that still read what they hold (enabled, the channel an input, no data device, which passes on
    // only what it is fed), each once.
    std::vector<std::string> ReadCutReceivers();
};
