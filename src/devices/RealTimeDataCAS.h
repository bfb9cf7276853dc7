#pragma once
// The calls of the automation interface, without the transport: each looks up the current project's
// real-time server afresh (it keeps no state of its own), checks readiness where the interface asks
// for it, and calls the server function. The D-Bus adaptor turns the answers into replies and errors.
//
// Every call answers at once; steps and runs are posted to the project window and begin after the call
// has returned.
//
// `client` names the caller (its unique bus name; empty for a call from within the program). A run
// belongs to the client whose call first set a value, asked for a step or started it: while it is under
// way, the calls of any other client that would change it (set the count, a name or a value, Step,
// Start, Cancel, Done) are refused with AnotherClient, or AnotherClientGone once its client has left
// the bus and the run is being ended (ClientLeft). Reading calls answer everyone.
//
// A run driven by a client is the client's, not an edit of the project: nothing a client's call changes
// marks the project modified. Once the program is ending, the calls that would begin, step or change a
// run (Start, Step, SetChannelCount, SetChannelName, SetChannelValue) are refused with Ending, also after
// the ending has closed the project, until the copy is gone; Done and Cancel still end one.
#include <cstdint>
#include <optional>
#include <string>

class TRealTimeAutomationServer;

enum class TAutomationAnswer : uint8_t
{
    Done,
    NoServer, // no enabled real-time server in the current project
    NotReady, // a step is asked for or being performed
    Refused, // the server function refused (wrong mode, index or count; a character beyond Latin-1)
    TextTooLong, // a name or value longer than the server takes
    TextWithControlCharacter, // a name or value with a line break, tab or other control character
    Failed, // an exception
    AnotherClient, // a run of another client is under way
    AnotherClientGone, // the run of a client that left the bus is being ended
    Ending // the program is ending: it begins, steps and changes no run any more
};

namespace RealTimeDataCAS {

// The current project's enabled real-time server, or null.
TRealTimeAutomationServer* CurrentServer();

TAutomationAnswer Cancel(const std::string& client = {});
TAutomationAnswer Done(const std::string& client = {});
// Without a server the count is -1.
TAutomationAnswer GetChannelCount(int32_t& count);
// The name and the last value of a channel (UTF-8); empty for an index out of range.
TAutomationAnswer GetChannelName(int32_t index, std::string& name);
TAutomationAnswer GetChannelValue(int32_t index, std::string& value);
TAutomationAnswer SetChannelCount(int32_t count, const std::string& client = {});
TAutomationAnswer SetChannelName(int32_t index, const std::string& name, const std::string& client = {});
TAutomationAnswer SetChannelValue(int32_t index, const std::string& value, const std::string& client = {});
TAutomationAnswer Step(const std::string& client = {});
// 1 ready, 0 not ready.
TAutomationAnswer GetCalculationState(int32_t& state);
TAutomationAnswer Start(const std::string& client = {});

// The client whose run is under way (its bus name), if any: the transport watches it leave the bus.
std::optional<std::string> RunOwner();
// The client left the bus: a run of its own is ended as Done ends it, and the server is free again.
void ClientLeft(const std::string& client);

} // namespace RealTimeDataCAS
