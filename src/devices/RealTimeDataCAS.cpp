#include "devices/RealTimeDataCAS.h"

#include "devices/TRealTimeAutomationServer.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"

namespace RealTimeDataCAS {

namespace {

using A = TAutomationAnswer;

// Runs a call on the current server; an exception becomes Failed. What the call changes is the client's
// run, not the user's edit.
template <class Call> A WithServer(Call&& call)
{
    TRealTimeAutomationServer* server = CurrentServer();
    if (server == nullptr)
        return A::NoServer;
    try {
        const TRunAtWork clientsRun;
        return call(*server);
    } catch (...) {
        return A::Failed;
    }
}

// A call that would begin, step or change a run, once the program is ending: refused, also once the
// ending has closed the project, until the copy is gone.
template <class Call> A UnlessEnding(Call&& call)
{
    if (Session().Program.Ending)
        return A::Ending;
    return WithServer(std::forward<Call>(call));
}

A Answer(bool done)
{
    return done ? A::Done : A::Refused;
}

// A client's name or value the server cannot take, refused at once with the reason.
A TextAnswer(const std::string& text, std::size_t limit)
{
    switch (TRealTimeAutomationServer::TextFault(text, limit)) {
    case TRealTimeAutomationServer::TTextFault::NotLatin1: return A::Refused;
    case TRealTimeAutomationServer::TTextFault::TooLong: return A::TextTooLong;
    case TRealTimeAutomationServer::TTextFault::ControlCharacter: return A::TextWithControlCharacter;
    default: return A::Done;
    }
}

// Done when the client may change the run (no other client's run is under way), else the refusal.
A Standing(const TRealTimeAutomationServer& server, const std::string& client)
{
    switch (server.StandingOf(client)) {
    case TRealTimeAutomationServer::TClientStanding::Another: return A::AnotherClient;
    case TRealTimeAutomationServer::TClientStanding::AnotherGone: return A::AnotherClientGone;
    default: return A::Done;
    }
}

// A call that changes the run: refused for another client's run; when done, the run is the client's.
template <class Call> A ClaimingCall(TRealTimeAutomationServer& server, const std::string& client, Call&& call)
{
    if (const A standing = Standing(server, client); standing != A::Done)
        return standing;
    if (server.StandingOf(client) == TRealTimeAutomationServer::TClientStanding::Free)
        server.BeginClientRun();
    const A answer = call();
    if (answer == A::Done)
        server.ClaimRun(client);
    return answer;
}

} // namespace

TRealTimeAutomationServer* CurrentServer()
{
    TProject* project = CurrentProject();
    if (project == nullptr || project->RealTimeServer == nullptr || !project->RealTimeServer->Enabled)
        return nullptr;
    return dynamic_cast<TRealTimeAutomationServer*>(project->RealTimeServer);
}

A Cancel(const std::string& client)
{
    return WithServer([&client](TRealTimeAutomationServer& server) {
        if (const A standing = Standing(server, client); standing != A::Done)
            return standing;
        server.RealTimeCancel();
        return A::Done;
    });
}

A Done(const std::string& client)
{
    return WithServer([&client](TRealTimeAutomationServer& server) {
        if (const A standing = Standing(server, client); standing != A::Done)
            return standing;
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

A SetChannelCount(int32_t count, const std::string& client)
{
    return UnlessEnding([&](TRealTimeAutomationServer& server) {
        if (const A standing = Standing(server, client); standing != A::Done)
            return standing;
        if (server.RealTimeIsReady() == 0)
            return A::NotReady;
        return Answer(server.RealTimeSetChannelCount(count));
    });
}

A SetChannelName(int32_t index, const std::string& name, const std::string& client)
{
    return UnlessEnding([&](TRealTimeAutomationServer& server) {
        if (const A standing = Standing(server, client); standing != A::Done)
            return standing;
        if (server.RealTimeIsReady() == 0)
            return A::NotReady;
        if (const A text = TextAnswer(name, TRealTimeAutomationServer::MaxNameLength); text != A::Done)
            return text;
        return Answer(server.RealTimeSetChannelName(index, name));
    });
}

A SetChannelValue(int32_t index, const std::string& value, const std::string& client)
{
    // A text the server cannot take is refused before anything else is looked at: it claims no run.
    if (const A text = TextAnswer(value, TRealTimeAutomationServer::MaxValueLength); text != A::Done)
        return CurrentServer() != nullptr ? text : Session().Program.Ending ? A::Ending : A::NoServer;
    return UnlessEnding([&](TRealTimeAutomationServer& server) {
        return ClaimingCall(server, client, [&] {
            if (server.RealTimeIsReady() == 0)
                return A::NotReady;
            if (index >= server.RealTimeGetChannelCount())
                return A::Refused;
            return Answer(server.RealTimeSetChannelValue(index, value));
        });
    });
}

A Step(const std::string& client)
{
    return UnlessEnding([&client](TRealTimeAutomationServer& server) {
        return ClaimingCall(server, client, [&server] {
            if (server.RealTimeIsReady() == 0)
                return A::NotReady;
            return Answer(server.RealTimeStep());
        });
    });
}

A GetCalculationState(int32_t& state)
{
    return WithServer([&state](TRealTimeAutomationServer& server) {
        state = server.RealTimeIsReady();
        return A::Done;
    });
}

A Start(const std::string& client)
{
    return UnlessEnding([&client](TRealTimeAutomationServer& server) {
        return ClaimingCall(server, client, [&server] { return Answer(server.RealTimeStart()); });
    });
}

std::optional<std::string> RunOwner()
{
    const TRealTimeAutomationServer* server = CurrentServer();
    return server != nullptr ? server->RunOwner() : std::nullopt;
}

void ClientLeft(const std::string& client)
{
    if (TRealTimeAutomationServer* server = CurrentServer())
        server->ClientLeft(client);
}

} // namespace RealTimeDataCAS
