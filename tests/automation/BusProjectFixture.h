#pragma once
// What the automation tests share: a project whose run the event loop drives, on the D-Bus session bus
// of the test alone (own-bus.sh), a real-time server whose two channels a data logger writes, the
// program serving the bus, and the calls of a client.
#include "TestApp.h"

#include "automation/TAutomationServer.h"
#include "devices/OutputDataFormat.h"
#include "devices/TDataLogger.h"
#include "devices/TRealTimeAutomationServer.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"
#include "platform/QtEventPump.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

namespace vortisan::test {

// Bounds a wait in the event loop, so that a fault fails the test instead of hanging it.
constexpr int BusMaxRounds = 6000;

// Lets the event loop run (replies and posted steps arrive through it) until the condition holds; false
// when it never did.
inline bool RunEventsUntil(const std::function<bool()>& done)
{
    for (int round = 0; round < BusMaxRounds; ++round) {
        if (done())
            return true;
        QTest::qWait(5);
    }
    return done();
}

class TBusProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the test runs on a bus of its own";
        Session().Reset();
        Pump = std::make_unique<QtEventPump>();
        SetCurrentEventPump(Pump.get());
        Project = std::make_unique<TProject>(640, 480);
        Session().Program.OutputDateText = [] { return std::string("12/14/2025 4:39:00 PM"); };
        Project->ProjectStatus->SimulationReady = true;
    }
    void TearDown() override
    {
        Automation.reset();
        Project.reset();
        Session().Reset();
        SetCurrentEventPump(nullptr);
        Pump.reset();
    }
    void StartAutomation()
    {
        Automation = std::make_unique<TAutomationServer>();
        std::string problem;
        ASSERT_TRUE(Automation->Start(problem)) << problem;
    }
    // A server with two channels cabled to a logger that writes them raw, separated by a space.
    TDataLogger* ServerWithLogger(const std::string& file)
    {
        Server = new TRealTimeAutomationServer(Project.get(), TPoint{50, 50});
        EXPECT_TRUE(Server->RealTimeSetChannelCount(2));
        auto* logger = new TDataLogger(Project.get(), TPoint{200, 100});
        logger->SetFileName(file);
        logger->SetNumberFormat(OutputNumberFormat::None);
        logger->SetColumnDelimiter(' ');
        for (int i = 0; i < 2; ++i)
            logger->InsertColumn(logger->ChannelCount)->ConnectFrom(Server->GetDataBus().GetChannel(i));
        return logger;
    }
    // A method call of a client to the program, answered while the event loop runs; `timeout` in ms.
    static QDBusMessage CallFrom(QDBusConnection& client, const QString& method, const QVariantList& arguments = {},
                                 int timeout = -1)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(TAutomationServer::ServiceName), QString::fromLatin1(TAutomationServer::ObjectPath),
            QString::fromLatin1(TAutomationServer::InterfaceName), method);
        message.setArguments(arguments);
        QDBusPendingCall pending = client.asyncCall(message, timeout);
        RunEventsUntil([&pending] { return pending.isFinished(); });
        return pending.reply();
    }
    static QString ErrorOf(const QDBusMessage& reply)
    {
        return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
    }
    bool EditMode() const { return Session().Project.SimulationAtRest; }

    HeadlessShellView View;
    ShellViewScope ViewScope{View};
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    std::unique_ptr<QtEventPump> Pump;
    std::unique_ptr<TProject> Project;
    std::unique_ptr<TAutomationServer> Automation;
    TRealTimeAutomationServer* Server = nullptr;
};

} // namespace vortisan::test
