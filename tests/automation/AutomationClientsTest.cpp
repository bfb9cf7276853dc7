// Several automation clients on one program (each test on a bus of its own, see own-bus.sh): a run
// belongs to the client that started it, another client's calls that would change it are refused with a
// clear error, and a client that leaves the bus without Done has its run ended as Done ends it, after
// which the next client's run may begin.
#include "BusProjectFixture.h"

#include "automation/TRealTimeDataCASAdaptor.h"
#include "project/TClock.h"

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <vector>

namespace vortisan::test::automation_clients {
namespace {

class AutomationClientsTest : public TBusProjectFixture
{
protected:
    void SetUp() override
    {
        TBusProjectFixture::SetUp();
        for (const QString& name : {QStringLiteral("first"), QStringLiteral("second")}) {
            Clients.push_back(
                std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)));
            ASSERT_TRUE(Clients.back()->isConnected());
        }
    }
    void TearDown() override
    {
        TBusProjectFixture::TearDown();
        Clients.clear();
        QDBusConnection::disconnectFromBus(QStringLiteral("first"));
        QDBusConnection::disconnectFromBus(QStringLiteral("second"));
    }
    QDBusConnection& First() { return *Clients[0]; }
    QDBusConnection& Second() { return *Clients[1]; }

    void ServeWithLogger()
    {
        ServerWithLogger(OutputPath());
        StartAutomation();
    }
    static QDBusMessage Call(QDBusConnection& client, const QString& method, const QVariantList& arguments = {})
    {
        return CallFrom(client, method, arguments);
    }
    static bool Ready(QDBusConnection& client)
    {
        return Call(client, QStringLiteral("GetCalculationState")).arguments().value(0).toInt() == 1;
    }
    // One period of a client: its values and the step, once the program is ready.
    static void Period(QDBusConnection& client, const QString& u, const QString& v)
    {
        ASSERT_TRUE(RunEventsUntil([&client] { return Ready(client); }));
        ASSERT_EQ(ErrorOf(Call(client, QStringLiteral("SetChannelValue"), {0, u})), QString());
        ASSERT_EQ(ErrorOf(Call(client, QStringLiteral("SetChannelValue"), {1, v})), QString());
        ASSERT_EQ(ErrorOf(Call(client, QStringLiteral("Step"))), QString());
    }
    bool Free() const { return EditMode() && !Server->RunOwner().has_value(); }
    std::string OutputPath() const { return Folder.filePath(QStringLiteral("out.dat")).toStdString(); }
    // The logger's step lines: those after the line of column numbers.
    std::vector<std::string> StepLines() const
    {
        std::ifstream in(OutputPath());
        std::vector<std::string> lines;
        bool steps = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (steps && !line.empty())
                lines.push_back(line);
            steps = steps || line.rfind("1 2", 0) == 0;
        }
        return lines;
    }
    std::size_t LogLinesWith(const std::string& text) const
    {
        return static_cast<std::size_t>(std::count_if(View.Log.begin(), View.Log.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    std::vector<std::unique_ptr<QDBusConnection>> Clients;
    QTemporaryDir Folder;
};

// Both clients start and send their periods. The second one's calls that would change the run of the
// first are refused before anything of theirs is taken; it may read meanwhile, and its own run may begin
// once the first's has ended.
TEST_F(AutomationClientsTest, ASecondClientCannotMixItsDataIntoTheRunOfTheFirst)
{
    ServeWithLogger();
    ASSERT_EQ(ErrorOf(Call(First(), QStringLiteral("Start"))), QString());
    const std::vector<std::pair<QString, QVariantList>> changes = {
        {QStringLiteral("Start"), {}},
        {QStringLiteral("SetChannelValue"), {0, QStringLiteral("99")}},
        {QStringLiteral("Step"), {}},
        {QStringLiteral("SetChannelCount"), {3}},
        {QStringLiteral("SetChannelName"), {0, QStringLiteral("x")}},
        {QStringLiteral("Cancel"), {}},
        {QStringLiteral("Done"), {}},
    };
    const auto secondIsRefused = [&] {
        for (const auto& [method, arguments] : changes) {
            const QDBusMessage reply = Call(Second(), method, arguments);
            EXPECT_EQ(ErrorOf(reply), TRealTimeDataCASAdaptor::ErrorAnotherClient) << method.toStdString();
            EXPECT_TRUE(reply.errorMessage().startsWith(QStringLiteral("A run of another client is under way")))
                << reply.errorMessage().toStdString();
        }
        EXPECT_EQ(ErrorOf(Call(Second(), QStringLiteral("GetChannelCount"))), QString()) << "reading is anyone's";
    };
    secondIsRefused();
    Period(First(), QStringLiteral("1.5"), QStringLiteral("2.5"));
    secondIsRefused();
    Period(First(), QStringLiteral("3"), QStringLiteral("4"));
    ASSERT_TRUE(RunEventsUntil([this] { return Ready(First()); }));
    secondIsRefused();
    ASSERT_EQ(ErrorOf(Call(First(), QStringLiteral("Done"))), QString());
    ASSERT_TRUE(RunEventsUntil([this] { return Free(); }));
    EXPECT_EQ(Project->Clock->StepCount, 2);
    EXPECT_EQ(StepLines(), (std::vector<std::string>{"1.5 2.5", "3 4"})) << "only the first client's periods";
    EXPECT_EQ(Server->ChannelCount, 2);

    ASSERT_EQ(ErrorOf(Call(Second(), QStringLiteral("Start"))), QString()) << "free again";
    EXPECT_EQ(ErrorOf(Call(First(), QStringLiteral("Step"))), TRealTimeDataCASAdaptor::ErrorAnotherClient);
    ASSERT_EQ(ErrorOf(Call(Second(), QStringLiteral("Done"))), QString());
    ASSERT_TRUE(RunEventsUntil([this] { return Free(); }));
}

// The client sends a period and leaves the bus (its connection closes, as when it crashes) without Done:
// its run is ended as Done ends it (its period is in the output file, the project is rewound), the log
// says so, and the next client's run may begin.
TEST_F(AutomationClientsTest, AClientThatLeavesTheBusMidRunHasItsRunEndedAsDoneEndsIt)
{
    ServeWithLogger();
    ASSERT_EQ(ErrorOf(Call(First(), QStringLiteral("Start"))), QString());
    Period(First(), QStringLiteral("1.5"), QStringLiteral("2.5"));
    ASSERT_TRUE(RunEventsUntil([this] { return Ready(Second()); }));
    const QString name = First().baseService();
    Clients[0].reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    ASSERT_TRUE(RunEventsUntil([this] { return Free(); }));
    EXPECT_EQ(StepLines(), (std::vector<std::string>{"1.5 2.5"}));
    EXPECT_EQ(LogLinesWith("the automation client " + name.toStdString() +
                           " left the bus without Done; its run is ended as Done ends it."),
              1u);
    ASSERT_EQ(ErrorOf(Call(Second(), QStringLiteral("Start"))), QString());
    ASSERT_EQ(ErrorOf(Call(Second(), QStringLiteral("Done"))), QString());
}

// Once the program is ending (a signal asked it to), a client's step is refused with an error that says
// so; Done still ends the client's run.
TEST_F(AutomationClientsTest, OnceTheProgramIsEndingAClientsStepIsRefusedWithAnErrorThatSaysSo)
{
    ServeWithLogger();
    ASSERT_EQ(ErrorOf(Call(First(), QStringLiteral("Start"))), QString());
    Period(First(), QStringLiteral("1.5"), QStringLiteral("2.5"));
    ASSERT_TRUE(RunEventsUntil([this] { return Ready(First()); }));
    Session().Program.Ending = true;
    const QDBusMessage refused = Call(First(), QStringLiteral("Step"));
    EXPECT_EQ(ErrorOf(refused), TRealTimeDataCASAdaptor::ErrorEnding);
    EXPECT_EQ(refused.errorMessage(), QStringLiteral("Vortisan is ending: it begins, steps and changes no run any more."));
    ASSERT_EQ(ErrorOf(Call(First(), QStringLiteral("Done"))), QString());
    ASSERT_TRUE(RunEventsUntil([this] { return Free(); }));
    EXPECT_EQ(StepLines(), (std::vector<std::string>{"1.5 2.5"}));
}

// A client process that calls Start and ends at once: its run never gets a step; it is ended, and the
// server is free for the next client.
TEST_F(AutomationClientsTest, AClientProcessThatEndsAfterStartLeavesTheServerFree)
{
    ServeWithLogger();
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                  QStringLiteral("--dest=%1").arg(QString::fromLatin1(TAutomationServer::ServiceName)),
                  QString::fromLatin1(TAutomationServer::ObjectPath),
                  QStringLiteral("%1.Start").arg(QString::fromLatin1(TAutomationServer::InterfaceName))});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(RunEventsUntil([&client] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitCode(), 0) << client.readAll().toStdString();
    ASSERT_TRUE(RunEventsUntil([this] { return Free(); })) << "the client's run ends with it";
    EXPECT_EQ(LogLinesWith("left the bus without Done"), 1u);
    EXPECT_EQ(Project->Clock->StepCount, 0);
    ASSERT_EQ(ErrorOf(Call(Second(), QStringLiteral("Start"))), QString());
    ASSERT_EQ(ErrorOf(Call(Second(), QStringLiteral("Done"))), QString());
    ASSERT_TRUE(RunEventsUntil([this] { return Free(); }));
}

} // namespace
} // namespace vortisan::test::automation_clients
