/*
 * Carries D-Bus calls over to the RT functions and turns their TAutomationAnswer into a reply or a
 * named error. Each interface method first offers itself to Held: while HoldTimer exists, a bus
 * call is stored with its message and connection instead of being run. LetCallsThrough later runs
 * the same method again, with Replaying standing in for the bus context, whereas EndHeldCalls and
 * PassHeldCallsOn answer the stored calls with an error. Calls that may begin a run also have the
 * owner's bus name watched, so that RT hears when that client leaves.
 */
#include "automation/TRealTimeDataCASAdaptor.h"

#include "devices/TRealTimeAutomationServer.h"
#include "mapobjects/Strings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QTimer>

#include <optional>
#include <string>

namespace RT = RealTimeDataCAS;

namespace {

// The answer of a copy that has given the name up while it held calls.
const QString CallAgainText =
    QStringLiteral("Another copy of Vortisan serves Vortisan.RealTimeDataCAS now; call again to reach it.");

} // namespace

// The host is both the parent, which is how Qt finds the adaptor when the host is exported, and
// the source of the call context (message, connection, delayed reply).
TRealTimeDataCASAdaptor::TRealTimeDataCASAdaptor(TRealTimeDataCASObject* host)
    : QDBusAbstractAdaptor(host), Host(*host)
{
    setAutoRelaySignals(false);
}

TRealTimeDataCASAdaptor::~TRealTimeDataCASAdaptor()
{
    // A client waiting for a held call is told why it gets no answer.
    const auto ending = ErrorOf(TAutomationAnswer::Ending);
    // Whatever emptied HeldCalls earlier has already answered those calls, so no client gets two
    // replies.
    for (const THeldCall& call : HeldCalls)
        call.Bus.send(call.Message.createErrorReply(ending->first, ending->second));
}

// A non-null HoldTimer is itself the sign that calls are held. A second call keeps the running
// timer, so it does not lengthen the wait.
void TRealTimeDataCASAdaptor::HoldCalls()
{
    if (HoldTimer != nullptr)
        return;
    HoldTimer = new QTimer(this);
    HoldTimer->setSingleShot(true);
    // The time limit frees the clients even when nobody else ends the holding.
    connect(HoldTimer, &QTimer::timeout, this, &TRealTimeDataCASAdaptor::LetCallsThrough);
    HoldTimer->start(MaxHoldSeconds * 1000);
}

void TRealTimeDataCASAdaptor::LetCallsThrough()
{
    if (HoldTimer == nullptr)
        return;
    // This may run from the timer's own timeout signal, so the timer is deleted later and not
    // while it is still emitting. Clearing the pointer first means the methods replayed below are
    // not held again.
    HoldTimer->deleteLater();
    HoldTimer = nullptr;
    // Carrying a call out posts what it asks for and pumps no events: no call comes in between.
    std::vector<THeldCall> calls = std::move(HeldCalls);
    // A moved-from vector is only guaranteed to be valid, not empty.
    HeldCalls.clear();
    for (const THeldCall& call : calls) {
        // While this is set, Reply stores its error in ReplayError and Caller names the client
        // that sent the held call. The reset keeps one call's error from being sent for the next.
        Replaying = &call;
        ReplayError.reset();
        QVariant result;
        try {
            result = call.CarryOut();
        } catch (...) {
            // An exception becomes an error reply to this client alone; the calls after it are
            // still carried out and answered.
            ReplayError = ErrorOf(TAutomationAnswer::Failed);
        }
        Replaying = nullptr;
        // The error goes first because a failed getter still returns a value, which must not reach
        // the client as a result. An invalid QVariant comes from the methods without a result and
        // gives an empty reply.
        if (ReplayError)
            call.Bus.send(call.Message.createErrorReply(ReplayError->first, ReplayError->second));
        else if (result.isValid())
            call.Bus.send(call.Message.createReply(result));
        else
            call.Bus.send(call.Message.createReply());
    }
}

// Ends the holding without running anything. A call that arrives afterwards is not held; it goes
// straight to RT, whose answer decides.
void TRealTimeDataCASAdaptor::EndHeldCalls()
{
    if (HoldTimer == nullptr)
        return;
    HoldTimer->deleteLater();
    HoldTimer = nullptr;
    const auto ending = ErrorOf(TAutomationAnswer::Ending);
    std::vector<THeldCall> calls = std::move(HeldCalls);
    HeldCalls.clear();
    for (const THeldCall& call : calls)
        call.Bus.send(call.Message.createErrorReply(ending->first, ending->second));
}

void TRealTimeDataCASAdaptor::PassHeldCallsOn()
{
    if (HoldTimer == nullptr)
        return;
    HoldTimer->deleteLater();
    HoldTimer = nullptr;
    // Held tests this flag before the timer, so bus calls that arrive after the holding has ended
    // get the same answer as the held ones.
    PassingOn = true;
    std::vector<THeldCall> calls = std::move(HeldCalls);
    HeldCalls.clear();
    for (const THeldCall& call : calls)
        call.Bus.send(call.Message.createErrorReply(ErrorNotReady, CallAgainText));
}

// True means the call has been dealt with, and the method must return at once; what it returns
// then is dropped. Direct calls and replays do not come from the bus, so they get false and run.
bool TRealTimeDataCASAdaptor::Held(std::function<QVariant()> carryOut)
{
    if (PassingOn && Host.calledFromDBus()) {
        Host.sendErrorReply(ErrorNotReady, CallAgainText);
        return true;
    }
    if (HoldTimer == nullptr || !Host.calledFromDBus())
        return false;
    // Without this Qt would send the method's placeholder return value as the reply as soon as it
    // returns. The message is kept because the later reply is built from it.
    Host.setDelayedReply(true);
    HeldCalls.push_back({Host.message(), Host.connection(), std::move(carryOut)});
    return true;
}

// Gives nothing only for Done; an answer without a case of its own falls to the internal error at
// the end. The text matters only for naming a control character.
std::optional<std::pair<QString, QString>> TRealTimeDataCASAdaptor::ErrorOf(TAutomationAnswer answer,
                                                                             const std::string& text)
{
    switch (answer) {
    case TAutomationAnswer::Done: return std::nullopt;
    case TAutomationAnswer::NoServer:
        return std::pair{ErrorNoServer, QStringLiteral("The current project has no enabled real-time data server.")};
    case TAutomationAnswer::NotReady:
        return std::pair{ErrorNotReady,
                         QStringLiteral("Vortisan is performing a simulation step; try again when it is ready.")};
    case TAutomationAnswer::Refused:
        return std::pair{ErrorRefused, QStringLiteral("The real-time data server refused the request.")};
    case TAutomationAnswer::TextTooLong:
        return std::pair{ErrorRefused,
                         QStringLiteral("The text is too long: a name takes at most %1 characters, a value at most "
                                        "%2.")
                             .arg(TRealTimeAutomationServer::MaxNameLength)
                             .arg(TRealTimeAutomationServer::MaxValueLength)};
    case TAutomationAnswer::TextWithControlCharacter: {
        const std::optional<char32_t> control = FirstControlCharacter(text);
        const QString which = control ? QStringLiteral("the control character ") +
                QString::fromStdString(CharacterCode(*control))
                                      : QStringLiteral("a control character");
        return std::pair{ErrorRefused,
                         QStringLiteral("The text holds %1, which would break a line of the output files.").arg(which)};
    }
    case TAutomationAnswer::AnotherClient:
        return std::pair{ErrorAnotherClient,
                         QStringLiteral("A run of another client is under way; it is that client's until it calls "
                                        "Done or leaves the bus (then its run is ended as Done ends it).")};
    case TAutomationAnswer::AnotherClientGone:
        return std::pair{ErrorAnotherClient,
                         QStringLiteral("A run of another client is under way; that client has left the bus, and its "
                                        "run is being ended as Done ends it. Try again once it has ended.")};
    case TAutomationAnswer::Ending:
        return std::pair{ErrorEnding,
                         QStringLiteral("Vortisan is ending: it begins, steps and changes no run any more.")};
    default: break;
    }
    return std::pair{ErrorFailed, QStringLiteral("An internal error occurred while the request was carried out.")};
}

// True only for success, which lets callers do follow-up work such as WatchRunOwner. An error goes
// to the live bus call if there is one, otherwise to the call being replayed.
bool TRealTimeDataCASAdaptor::Reply(TAutomationAnswer answer, const std::string& text)
{
    const std::optional<std::pair<QString, QString>> error = ErrorOf(answer, text);
    if (!error)
        return true;
    if (Host.calledFromDBus())
        Host.sendErrorReply(error->first, error->second);
    else if (Replaying != nullptr)
        ReplayError = error;
    // Outside a bus call (a direct call) there is nobody to reply to.
    return false;
}

// A call that comes in while a held one is carried out is its own call.
const QDBusMessage* TRealTimeDataCASAdaptor::CallMessage() const
{
    // The pointer belongs to the current call, live or replayed, and must not be kept beyond it.
    if (Host.calledFromDBus())
        return &Host.message();
    return Replaying != nullptr ? &Replaying->Message : nullptr;
}

// Outside both a bus call and a replay the host has no call to take a connection from, so
// WatchRunOwner checks CallMessage first.
QDBusConnection TRealTimeDataCASAdaptor::CallBus() const
{
    return Host.calledFromDBus() || Replaying == nullptr ? Host.connection() : Replaying->Bus;
}

// The sender's unique bus name, such as ":1.42", by which RT tells clients apart; empty for a
// direct call.
std::string TRealTimeDataCASAdaptor::Caller() const
{
    const QDBusMessage* message = CallMessage();
    return message != nullptr ? message->service().toStdString() : std::string();
}

void TRealTimeDataCASAdaptor::WatchRunOwner()
{
    if (CallMessage() == nullptr)
        return;
    const QDBusConnection bus = CallBus();
    // The owner is asked of RT and not assumed to be the caller. An empty name, as a direct call
    // gives, cannot be watched on the bus.
    const std::optional<std::string> owner = RT::RunOwner();
    if (!owner || owner->empty())
        return;
    const QString name = QString::fromStdString(*owner);
    if (Watcher == nullptr) {
        Watcher = new QDBusServiceWatcher(this);
        Watcher->setConnection(bus);
        Watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(Watcher, &QDBusServiceWatcher::serviceUnregistered, this, &TRealTimeDataCASAdaptor::OwnerLeft);
    }
    // Step and SetChannelValue come here after each success; a name already watched spares them
    // the blocking question to the bus.
    if (Watcher->watchedServices().contains(name))
        return;
    // Watching comes before asking: the other way round, a client leaving between the two would go
    // unnoticed.
    Watcher->addWatchedService(name);
    // A client that left before the watch began is told by the bus now rather than never.
    if (QDBusConnectionInterface* names = bus.interface(); names != nullptr) {
        const QDBusReply<bool> registered = names->isServiceRegistered(name);
        // A failed query says nothing about the client, so only a clear "not registered" counts as
        // having left.
        if (registered.isValid() && !registered.value())
            OwnerLeft(name);
    }
}

// Reached from the watcher's signal or from the direct check. Done does not remove the watch, so
// the client that leaves may have no run any more.
void TRealTimeDataCASAdaptor::OwnerLeft(const QString& client)
{
    if (Watcher != nullptr)
        Watcher->removeWatchedService(client);
    RT::ClientLeft(client.toStdString());
}

// The stored closure calls the method itself again, so a replay takes the same path as a live
// call, and Caller is worked out then from the stored message.
void TRealTimeDataCASAdaptor::Cancel()
{
    if (Held([this] { Cancel(); return QVariant(); }))
        return;
    Reply(RT::Cancel(Caller()));
}

void TRealTimeDataCASAdaptor::Done()
{
    if (Held([this] { Done(); return QVariant(); }))
        return;
    Reply(RT::Done(Caller()));
}

int TRealTimeDataCASAdaptor::GetChannelCount()
{
    if (Held([this] { return QVariant(GetChannelCount()); }))
        return 0;
    // A direct caller sees -1 if RT leaves the count unset; a bus client gets the error instead.
    int32_t count = -1;
    Reply(RT::GetChannelCount(count));
    return count;
}

QString TRealTimeDataCASAdaptor::GetChannelName(int index)
{
    if (Held([this, index] { return QVariant(GetChannelName(index)); }))
        return {};
    std::string name;
    Reply(RT::GetChannelName(index, name));
    return QString::fromStdString(name);
}

QString TRealTimeDataCASAdaptor::GetChannelValue(int index)
{
    if (Held([this, index] { return QVariant(GetChannelValue(index)); }))
        return {};
    std::string value;
    Reply(RT::GetChannelValue(index, value));
    return QString::fromStdString(value);
}

void TRealTimeDataCASAdaptor::SetChannelCount(int count)
{
    if (Held([this, count] { SetChannelCount(count); return QVariant(); }))
        return;
    Reply(RT::SetChannelCount(count, Caller()));
}

void TRealTimeDataCASAdaptor::SetChannelName(int index, const QString& name)
{
    // The name is captured by value, since the reference parameter is gone by the time a held call
    // is replayed.
    if (Held([this, index, name] { SetChannelName(index, name); return QVariant(); }))
        return;
    const std::string text = name.toStdString();
    // The text goes to Reply as well, so that a refusal can say which control character it holds.
    Reply(RT::SetChannelName(index, text, Caller()), text);
}

void TRealTimeDataCASAdaptor::SetChannelValue(int index, const QString& value)
{
    if (Held([this, index, value] { SetChannelValue(index, value); return QVariant(); }))
        return;
    const std::string text = value.toStdString();
    // The owner is looked up only after RT has accepted the value; a refused call changes nothing
    // about the watch.
    if (Reply(RT::SetChannelValue(index, text, Caller()), text))
        WatchRunOwner();
}

void TRealTimeDataCASAdaptor::Step()
{
    if (Held([this] { Step(); return QVariant(); }))
        return;
    if (Reply(RT::Step(Caller())))
        WatchRunOwner();
}

int TRealTimeDataCASAdaptor::GetCalculationState()
{
    if (Held([this] { return QVariant(GetCalculationState()); }))
        return 0;
    int32_t state = 0;
    Reply(RT::GetCalculationState(state));
    return state;
}

void TRealTimeDataCASAdaptor::Start()
{
    if (Held([this] { Start(); return QVariant(); }))
        return;
    if (Reply(RT::Start(Caller())))
        WatchRunOwner();
}
