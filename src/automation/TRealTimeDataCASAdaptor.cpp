#include "automation/TRealTimeDataCASAdaptor.h"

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
    default:
        Host.sendErrorReply(ErrorFailed, QStringLiteral("An internal error occurred while the request was carried out."));
        break;
    }
    return false;
}

void TRealTimeDataCASAdaptor::Cancel()
{
    Reply(RT::Cancel());
}

void TRealTimeDataCASAdaptor::Done()
{
    Reply(RT::Done());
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
    Reply(RT::SetChannelCount(count));
}

void TRealTimeDataCASAdaptor::SetChannelName(int index, const QString& name)
{
    Reply(RT::SetChannelName(index, name.toStdString()));
}

void TRealTimeDataCASAdaptor::SetChannelValue(int index, const QString& value)
{
    Reply(RT::SetChannelValue(index, value.toStdString()));
}

void TRealTimeDataCASAdaptor::Step()
{
    Reply(RT::Step());
}

int TRealTimeDataCASAdaptor::GetCalculationState()
{
    int32_t state = 0;
    Reply(RT::GetCalculationState(state));
    return state;
}

void TRealTimeDataCASAdaptor::Start()
{
    Reply(RT::Start());
}
