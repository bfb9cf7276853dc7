#pragma once
// The calls of the automation interface, without the transport: each looks up the current project's
// real-time server afresh (it keeps no state of its own), checks readiness where the interface asks
// for it, and calls the server function. The D-Bus adaptor turns the answers into replies and errors.
//
// Every call answers at once; steps and runs are posted to the project window and begin after the call
// has returned.
#include <cstdint>
#include <string>

class TRealTimeAutomationServer;

enum class TAutomationAnswer : uint8_t
{
    Done,
    NoServer, // no enabled real-time server in the current project
    NotReady, // a step is asked for or being performed
    Refused, // the server function refused (wrong mode, index or count)
    Failed // an exception
};

namespace RealTimeDataCAS {

// The current project's enabled real-time server, or null.
TRealTimeAutomationServer* CurrentServer();

TAutomationAnswer Cancel();
TAutomationAnswer Done();
// Without a server the count is -1.
TAutomationAnswer GetChannelCount(int32_t& count);
// The name and the last value of a channel (UTF-8); empty for an index out of range.
TAutomationAnswer GetChannelName(int32_t index, std::string& name);
TAutomationAnswer GetChannelValue(int32_t index, std::string& value);
TAutomationAnswer SetChannelCount(int32_t count);
TAutomationAnswer SetChannelName(int32_t index, const std::string& name);
TAutomationAnswer SetChannelValue(int32_t index, const std::string& value);
TAutomationAnswer Step();
// 1 ready, 0 not ready.
TAutomationAnswer GetCalculationState(int32_t& state);
TAutomationAnswer Start();

} // namespace RealTimeDataCAS
