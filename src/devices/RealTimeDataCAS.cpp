#include "devices/RealTimeDataCAS.h"

#include "devices/TRealTimeAutomationServer.h"
#include "project/TProject.h"

namespace RealTimeDataCAS {

namespace {

using A = TAutomationAnswer;

// Runs a call on the current server; an exception becomes Failed.
template <class Call> A WithServer(Call&& call)
{
    TRealTimeAutomationServer* server = CurrentServer();
    if (server == nullptr)
        return A::NoServer;
    try {
        return call(*server);
    } catch (...) {
        return A::Failed;
    }
}

A Answer(bool done)
{
    return done ? A::Done : A::Refused;
}

} // namespace

TRealTimeAutomationServer* CurrentServer()
{
    TProject* project = CurrentProject();
    if (project == nullptr || project->RealTimeServer == nullptr || !project->RealTimeServer->Enabled)
        return nullptr;
    return dynamic_cast<TRealTimeAutomationServer*>(project->RealTimeServer);
}

A Cancel()
{
    return WithServer([](TRealTimeAutomationServer& server) {
        server.RealTimeCancel();
        return A::Done;
    });
}

A Done()
{
    return WithServer([](TRealTimeAutomationServer& server) {
        server.RealTimeDone();
        return A::Done;
    });
}

A GetChannelCount(int32_t& count)
{
    count = -1;
    return WithServer([&count](TRealTimeAutomationServer& server) {
        count = server.RealTimeGetChannelCount();
        return A::Done;
    });
}

A GetChannelName(int32_t index, std::string& name)
{
    name.clear();
    return WithServer([&](TRealTimeAutomationServer& server) {
        // An index beyond the channels is refused, not answered with an empty text.
        if (index < 0 || index >= server.RealTimeGetChannelCount())
            return A::Refused;
        name = server.RealTimeGetChannelName(index);
        return A::Done;
    });
}

A GetChannelValue(int32_t index, std::string& value)
{
    value.clear();
    return WithServer([&](TRealTimeAutomationServer& server) {
        // An index beyond the channels is refused, not answered with an empty text.
        if (index < 0 || index >= server.RealTimeGetChannelCount())
            return A::Refused;
        value = server.RealTimeGetChannelValue(index);
        return A::Done;
    });
}

A SetChannelCount(int32_t count)
{
    return WithServer([count](TRealTimeAutomationServer& server) {
        if (server.RealTimeIsReady() == 0)
            return A::NotReady;
        return Answer(server.RealTimeSetChannelCount(count));
    });
}

A SetChannelName(int32_t index, const std::string& name)
{
    return WithServer([&](TRealTimeAutomationServer& server) {
        if (server.RealTimeIsReady() == 0)
            return A::NotReady;
        return Answer(server.RealTimeSetChannelName(index, name));
    });
}

A SetChannelValue(int32_t index, const std::string& value)
{
    return WithServer([&](TRealTimeAutomationServer& server) {
        if (server.RealTimeIsReady() == 0)
            return A::NotReady;
        if (index >= server.RealTimeGetChannelCount())
            return A::Refused;
        return Answer(server.RealTimeSetChannelValue(index, value));
    });
}

A Step()
{
    return WithServer([](TRealTimeAutomationServer& server) {
        if (server.RealTimeIsReady() == 0)
            return A::NotReady;
        return Answer(server.RealTimeStep());
    });
}

A GetCalculationState(int32_t& state)
{
    return WithServer([&state](TRealTimeAutomationServer& server) {
        state = server.RealTimeIsReady();
        return A::Done;
    });
}

A Start()
{
    return WithServer([](TRealTimeAutomationServer& server) { return Answer(server.RealTimeStart()); });
}

} // namespace RealTimeDataCAS
