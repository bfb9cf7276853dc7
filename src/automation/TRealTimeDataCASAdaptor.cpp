#include "automation/TRealTimeDataCASAdaptor.h"

#include "devices/TRealTimeAutomationServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <optional>
#include <string>

namespace RT = RealTimeDataCAS;

TRealTimeDataCASAdaptor::TRealTimeDataCASAdaptor(TRealTimeDataCASObject* host)
    : QDBusAbstractAdaptor(host), Host(*host)
{
    setAutoRelaySignals(false);
}

bool TRealTimeDataCASAdaptor::Reply(TAutomationAnswer answer)
{
    if (answer == TAutomationAnswer::Done)
        return true;
    // Outside a bus call (a direct call) there is nobody to reply to.
    if (!Host.calledFromDBus())
        return false;
    switch (answer) {
    case TAutomationAnswer::NoServer:
        Host.sendErrorReply(ErrorNoServer, QStringLiteral("The current project has no enabled real-time data server."));
        break;
    case TAutomationAnswer::NotReady:
        Host.sendErrorReply(ErrorNotReady, QStringLiteral("Vortisan is performing a simulation step; try again when it "
                                                     "is ready."));
        break;
    case TAutomationAnswer::Refused:
        Host.sendErrorReply(ErrorRefused, QStringLiteral("The real-time data server refused the request."));
        break;
    case TAutomationAnswer::TextTooLong:
        Host.sendErrorReply(ErrorRefused,
                            QStringLiteral("The text is too long: a name takes at most %1 characters, a value at most "
                                           "%2.")
                                .arg(TRealTimeAutomationServer::MaxNameLength)
                                .arg(TRealTimeAutomationServer::MaxValueLength));
        break;
    case TAutomationAnswer::TextWithControlCharacter:
        Host.sendErrorReply(ErrorRefused, QStringLiteral("The text holds a control character (a line break or "
                                                         "tab, say), which would break a line of the output files."));
        break;
    case TAutomationAnswer::AnotherClient:
        Host.sendErrorReply(ErrorAnotherClient,
                            QStringLiteral("A run of another client is under way; it is that client's until it calls "
                                           "Done or leaves the bus (then its run is ended as Done ends it)."));
        break;
    case TAutomationAnswer::AnotherClientGone:
        Host.sendErrorReply(ErrorAnotherClient,
                            QStringLiteral("A run of another client is under way; that client has left the bus, and "
                                           "its run is being ended as Done ends it. Try again once it has ended."));
        break;
    case TAutomationAnswer::Ending:
        Host.sendErrorReply(ErrorEnding, QStringLiteral("Vortisan is ending: it begins, steps and changes no run any "
                                                        "more."));
        break;
    default:
        Host.sendErrorReply(ErrorFailed, QStringLiteral("An internal error occurred while the request was carried out."));
        break;
    }
    return false;
}

std::string TRealTimeDataCASAdaptor::Caller() const
{
    return Host.calledFromDBus() ? Host.message().service().toStdString() : std::string();
}

void TRealTimeDataCASAdaptor::WatchRunOwner()
{
    if (!Host.calledFromDBus())
        return;
    const std::optional<std::string> owner = RT::RunOwner();
    if (!owner || owner->empty())
        return;
    const QString name = QString::fromStdString(*owner);
    if (Watcher == nullptr) {
        Watcher = new QDBusServiceWatcher(this);
        Watcher->setConnection(Host.connection());
        Watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(Watcher, &QDBusServiceWatcher::serviceUnregistered, this, &TRealTimeDataCASAdaptor::OwnerLeft);
    }
    if (Watcher->watchedServices().contains(name))
        return;
    Watcher->addWatchedService(name);
    // A client that left before the watch began is told by the bus now rather than never.
    if (QDBusConnectionInterface* bus = Host.connection().interface(); bus != nullptr) {
        const QDBusReply<bool> registered = bus->isServiceRegistered(name);
        if (registered.isValid() && !registered.value())
            OwnerLeft(name);
    }
}

void TRealTimeDataCASAdaptor::OwnerLeft(const QString& client)
{
    if (Watcher != nullptr)
        Watcher->removeWatchedService(client);
    RT::ClientLeft(client.toStdString());
}

void TRealTimeDataCASAdaptor::Cancel()
{
    Reply(RT::Cancel(Caller()));
}

void TRealTimeDataCASAdaptor::Done()
{
    Reply(RT::Done(Caller()));
}

int TRealTimeDataCASAdaptor::GetChannelCount()
{
    int32_t count = -1;
    Reply(RT::GetChannelCount(count));
    return count;
}

QString TRealTimeDataCASAdaptor::GetChannelName(int index)
{
    std::string name;
    Reply(RT::GetChannelName(index, name));
    return QString::fromStdString(name);
}

QString TRealTimeDataCASAdaptor::GetChannelValue(int index)
{
    std::string value;
    Reply(RT::GetChannelValue(index, value));
    return QString::fromStdString(value);
}

void TRealTimeDataCASAdaptor::SetChannelCount(int count)
{
    Reply(RT::SetChannelCount(count, Caller()));
}

void TRealTimeDataCASAdaptor::SetChannelName(int index, const QString& name)
{
    Reply(RT::SetChannelName(index, name.toStdString(), Caller()));
}

void TRealTimeDataCASAdaptor::SetChannelValue(int index, const QString& value)
{
    if (Reply(RT::SetChannelValue(index, value.toStdString(), Caller())))
        WatchRunOwner();
}

void TRealTimeDataCASAdaptor::Step()
{
    if (Reply(RT::Step(Caller())))
        WatchRunOwner();
}

int TRealTimeDataCASAdaptor::GetCalculationState()
{
    int32_t state = 0;
    Reply(RT::GetCalculationState(state));
    return state;
}

void TRealTimeDataCASAdaptor::Start()
{
    if (Reply(RT::Start(Caller())))
        WatchRunOwner();
}
