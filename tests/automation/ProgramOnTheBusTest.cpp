// The program as a real process on a bus of the test's own (own-bus.sh), with real client processes:
// the copy the user started serves its project to clients, also when a client's call had the bus start
// another copy first; and a window asked to end while a client drives its run ends, keeping the run's
// files, whatever the client does.
#include "TestApp.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "automation/TAutomationServer.h"
#include "automation/TRealTimeDataCASAdaptor.h"
#include "core/AutomationExample.h"
#include "core/FieldExample.h"
#include "dispersion/TBackwardLSModel.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TTextBox.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "platform/ShellView.h"
#include "project/ExampleProjects.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vortisan::test::program_on_the_bus {
namespace {

const QString Service = QString::fromLatin1(TAutomationServer::ServiceName);

// Lets the event loop run until the condition holds, for at most a minute.
bool WaitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 60000);
}

// Objects of the large project: as many as the largest projects users open, whose opening takes the
// program seconds.
constexpr int LargeProjectObjects = 60000;

// The view while the large project is made: it lists no objects (the headless view's own list, made
// for a few objects, would search itself for each).
class TUnlistingView : public HeadlessShellView
{
public:
    void ClearObjectLists() override {}
    void AddOrRemoveListedObject(TMapObject*, bool) override {}
};

// Saves a project of `count` text boxes and location labels, half each, spread over the map.
void SaveLargeProject(const std::string& path, int count)
{
    TUnlistingView view;
    ShellViewScope viewScope(view);
    Session().Reset();
    auto project = std::make_unique<TProject>(800, 600);
    for (int i = 0; i < count / 2; ++i)
        new TTextBox(project.get(), TPoint{20 + (i * 37) % 760, 20 + (i * 53) % 560});
    for (int i = count / 2; i < count; ++i)
        new TLocationLabel(project.get(), TPoint{30 + (i * 41) % 740, 30 + (i * 29) % 540});
    project->ProcessMessages();
    std::string error;
    ASSERT_TRUE(SaveExampleProject(std::move(project), path, error)) << error;
    Session().Reset();
}

// The settings that make the next start open `project` as the last active one.
void OpenAtTheNextStart(const std::string& project)
{
    SettingsStore settings(SettingsStore::DefaultFilePath());
    settings.WriteBool("LLAF", true);
    settings.WriteString("LAFN", project);
}

class ProgramOnTheBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        ASSERT_TRUE(Folder.isValid());
        Client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("program-client")));
        ASSERT_TRUE(Client->isConnected()) << "the test runs on a bus of its own";
        // The automation example, its backward model at 5,000 particles so that its catalog is soon made.
        Session().Reset();
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(WriteExampleProjects(Folder.path().toStdString(), written, error, {AutomationExample()})) << error;
        const std::string path = Example(AutomationExampleProjectName).toStdString();
        std::unique_ptr<TProject> project = OpenProjectFile(path, &error);
        ASSERT_NE(project, nullptr) << error;
        auto* bls = dynamic_cast<TBackwardLSModel*>(project->Atmosphere->ConcentrationField->BackwardModel);
        ASSERT_NE(bls, nullptr);
        bls->SetParticleNumber(5000);
        ASSERT_TRUE(SaveExampleProject(std::move(project), path, error)) << error;
        Session().Reset();
    }
    void TearDown() override
    {
        for (QProcess* program : {&UserCopy})
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(-1);
            }
        Client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("program-client"));
    }
    static int RunProgram(const QStringList& arguments)
    {
        QProcess program;
        program.start(QStringLiteral(VORTISAN_PROGRAM), arguments);
        if (!program.waitForFinished(-1))
            return -1;
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }
    QString Example(const std::string& name) const { return Folder.filePath(QString::fromStdString(name)); }
    // A call of the interface, on its way to the program that owns the name.
    static QDBusPendingCall CallOn(QDBusConnection& client, const QString& method)
    {
        return client.asyncCall(QDBusMessage::createMethodCall(Service, QString::fromLatin1(TAutomationServer::ObjectPath),
                                                               QString::fromLatin1(TAutomationServer::InterfaceName),
                                                               method),
                                60000);
    }
    // Whether the process has ended (a copy the bus started is no child of the test).
    static bool Ended(qint64 pid) { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }
    // A call to the program that owns the name, answered while the event loop runs.
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            Service, QString::fromLatin1(TAutomationServer::ObjectPath),
            QString::fromLatin1(TAutomationServer::InterfaceName), method);
        message.setArguments(arguments);
        QDBusPendingCall pending = Client->asyncCall(message, 60000);
        WaitFor([&pending] { return pending.isFinished(); });
        return pending.reply();
    }
    // The process that owns the name, or 0.
    qint64 NameOwner() const
    {
        const QDBusReply<uint> pid = Client->interface()->servicePid(Service);
        return pid.isValid() ? static_cast<qint64>(pid.value()) : 0;
    }
    // The copy a user starts on the automation example (its window offscreen), until it serves the
    // example's project: the server's 20 channels.
    void StartUserCopy()
    {
        UserCopy.setProcessChannelMode(QProcess::MergedChannels);
        UserCopy.start(QStringLiteral(VORTISAN_PROGRAM), {Example(AutomationExampleProjectName)});
        ASSERT_TRUE(UserCopy.waitForStarted());
        ASSERT_TRUE(WaitFor([this] {
            if (NameOwner() != UserCopy.processId())
                return false;
            const QDBusMessage reply = Call(QStringLiteral("GetChannelCount"));
            return reply.type() == QDBusMessage::ReplyMessage &&
                reply.arguments().value(0).toInt() == FieldExampleColumnCount;
        })) << "the user's copy serves its project: " << UserCopy.readAll().toStdString();
    }

    HeadlessShellView View;
    ShellViewScope ViewScope{View};
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    QTemporaryDir Folder;
    std::unique_ptr<QDBusConnection> Client;
    QProcess UserCopy;
};

// A client calls while no copy runs: the bus starts one for it (--automation, no project), whose new
// project has no server. The user then starts the copy of the project the client is meant for: it takes
// the name, and the copy the bus started, with nothing done in it, gives it up and ends; a copy the bus
// starts after that ends at once.
TEST_F(ProgramOnTheBusTest, TheCopyTheUserStartsTakesTheNameFromACopyTheBusStartedWithoutAProject)
{
    ASSERT_EQ(RunProgram({QStringLiteral("--regserver")}), 0);
    EXPECT_EQ(Call(QStringLiteral("GetChannelCount")).errorName(), TRealTimeDataCASAdaptor::ErrorNoServer);
    const qint64 busStarted = NameOwner();
    ASSERT_NE(busStarted, 0);
    StartUserCopy();
    EXPECT_TRUE(WaitFor([busStarted] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(busStarted)); }))
        << "the copy the bus started has ended";
    // A copy the bus starts once the user's copy has the name (a client called while the user's copy was
    // starting) finds the name served: it ends at once, without a window, and the name stays.
    QProcess late;
    late.setProcessChannelMode(QProcess::MergedChannels);
    late.start(QStringLiteral(VORTISAN_PROGRAM), {QStringLiteral("--automation")});
    ASSERT_TRUE(late.waitForStarted());
    const bool ended = late.waitForFinished(30000);
    if (!ended) {
        late.kill();
        late.waitForFinished(-1);
    }
    EXPECT_TRUE(ended) << "the late copy stayed";
    EXPECT_EQ(late.exitCode(), 0);
    EXPECT_NE(late.readAll().toStdString().find("This copy, started for a client, ends."), std::string::npos);
    EXPECT_EQ(NameOwner(), UserCopy.processId());
    ASSERT_TRUE(QFile::remove(QString::fromStdString(TAutomationServer::ServiceFilePath())));
    UserCopy.terminate();
    EXPECT_TRUE(UserCopy.waitForFinished(60000));
}

// Four clients wait for the name and call the moment it appears, while the copy the user started is
// still building its window and has not opened its project yet: each is answered by that project (its
// server's 20 channels), none is told there is no server.
TEST_F(ProgramOnTheBusTest, ClientsCallingAsSoonAsTheNameAppearsAreAnsweredByTheProjectTheCopyOpens)
{
    std::vector<std::unique_ptr<QDBusConnection>> clients;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("early-client-%1").arg(i);
        clients.push_back(std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)));
        ASSERT_TRUE(clients.back()->isConnected());
    }
    UserCopy.setProcessChannelMode(QProcess::MergedChannels);
    UserCopy.start(QStringLiteral(VORTISAN_PROGRAM), {Example(AutomationExampleProjectName)});
    ASSERT_TRUE(UserCopy.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (NameOwner() != UserCopy.processId() && waited.elapsed() < 60000) {
    }
    ASSERT_EQ(NameOwner(), UserCopy.processId());
    std::vector<QDBusPendingCall> calls;
    for (const auto& client : clients)
        calls.push_back(client->asyncCall(QDBusMessage::createMethodCall(
                                              Service, QString::fromLatin1(TAutomationServer::ObjectPath),
                                              QString::fromLatin1(TAutomationServer::InterfaceName),
                                              QStringLiteral("GetChannelCount")),
                                          60000));
    ASSERT_TRUE(WaitFor([&calls] {
        return std::all_of(calls.begin(), calls.end(), [](const QDBusPendingCall& call) { return call.isFinished(); });
    }));
    for (const QDBusPendingCall& call : calls) {
        const QDBusMessage reply = call.reply();
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorName().toStdString();
        EXPECT_EQ(reply.arguments().value(0).toInt(), FieldExampleColumnCount);
    }
    clients.clear();
    for (int i = 0; i < 4; ++i)
        QDBusConnection::disconnectFromBus(QStringLiteral("early-client-%1").arg(i));
    UserCopy.terminate();
    EXPECT_TRUE(UserCopy.waitForFinished(60000));
}

// The bus starts a copy for a client while the settings' last active project is gone: the copy's calls
// are let through before it tells the user so (its box stays up until someone answers), so the client
// is answered at the box, well before the longest hold; a signal then ends the copy, its box answered.
TEST_F(ProgramOnTheBusTest, ACopyTheBusStartedAnswersAtItsFirstBoxAndEndsAtASignalWithTheBoxUp)
{
    {
        SettingsStore settings(SettingsStore::DefaultFilePath());
        settings.WriteBool("LLAF", true);
        settings.WriteString("LAFN", Example("Gone.vsx").toStdString());
    }
    ASSERT_EQ(RunProgram({QStringLiteral("--regserver")}), 0);
    QElapsedTimer answered;
    answered.start();
    EXPECT_EQ(Call(QStringLiteral("GetChannelCount")).errorName(), TRealTimeDataCASAdaptor::ErrorNoServer);
    EXPECT_LT(answered.elapsed(), TRealTimeDataCASAdaptor::MaxHoldSeconds * 1000)
        << "answered at the box, not at the end of the hold";
    const qint64 busStarted = NameOwner();
    ASSERT_NE(busStarted, 0);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(TAutomationServer::ServiceFilePath())));
    ::kill(static_cast<pid_t>(busStarted), SIGTERM);
    EXPECT_TRUE(WaitFor([busStarted] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(busStarted)); }))
        << "the copy the bus started ended at the signal";
    if (QFileInfo::exists(QStringLiteral("/proc/%1").arg(busStarted)))
        ::kill(static_cast<pid_t>(busStarted), SIGKILL);
    // The next copies start from no settings again.
    QFile::remove(QString::fromStdString(SettingsStore::DefaultFilePath()));
}

// A client drives three periods of the automation example through the window of the user's copy, which
// is then asked to end (SIGTERM), and the client asks for one more step. The client's run marked
// nothing modified, so nothing is asked: the window stops the run, the output file keeps the three
// periods and ends with the line that says where and why the run stopped, the late step is refused (or
// finds the program gone), and the program ends with exit code 2 through its clean-up.
TEST_F(ProgramOnTheBusTest, AWindowAskedToEndDuringAClientsRunEndsKeepingTheRunsFiles)
{
    StartUserCopy();
    // Once it has ended, a call must not have the bus start another copy.
    QFile::remove(QString::fromStdString(TAutomationServer::ServiceFilePath()));
    QProcess client;
    client.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import csv, sys, time, dbus
rows = [r for r in csv.reader(open(sys.argv[1], newline="")) if r]
server = dbus.Interface(dbus.SessionBus().get_object("Vortisan.RealTimeDataCAS", "/Vortisan/RealTimeDataCAS"),
                        "Vortisan.IRealTimeDataCAS")
def ready():
    while server.GetCalculationState() != 1:
        time.sleep(0.01)
server.Start()
for row in rows[1:4]:
    ready()
    for index, value in enumerate(row):
        server.SetChannelValue(index, value.strip())
    server.Step()
ready()
print("sent", flush=True)
sys.stdin.readline()
try:
    for index, value in enumerate(rows[4]):
        server.SetChannelValue(index, value.strip())
    server.Step()
    print("stepped", flush=True)
except dbus.exceptions.DBusException as error:
    print(error.get_dbus_name(), flush=True)
)"),
                                                                Example(AutomationExamplePeriodsName)});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(WaitFor([&client] { return client.canReadLine() || client.state() == QProcess::NotRunning; }));
    ASSERT_EQ(client.readLine().trimmed().toStdString(), "sent") << client.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(UserCopy.processId()), SIGTERM);
    client.write("go\n");
    ASSERT_TRUE(UserCopy.waitForFinished(60000)) << "the window ended without asking anything: "
                                                 << UserCopy.readAll().toStdString();
    EXPECT_EQ(UserCopy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(UserCopy.exitCode(), 2);
    ASSERT_TRUE(client.waitForFinished(60000));
    const std::string late = client.readAll().trimmed().toStdString();
    EXPECT_TRUE(late == TRealTimeDataCASAdaptor::ErrorEnding.toStdString() ||
                late == "org.freedesktop.DBus.Error.ServiceUnknown" || late == "org.freedesktop.DBus.Error.NoReply")
        << "the late step was refused: " << late;

    std::ifstream output(Example(AutomationExampleOutputName).toStdString(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    const auto columns = std::find(lines.begin(), lines.end(), "1 2 3 4 5");
    ASSERT_NE(columns, lines.end());
    std::vector<std::string> periods;
    for (auto line = columns + 1; line != lines.end(); ++line)
        if (!line->empty() && std::isdigit(static_cast<unsigned char>(line->front())) != 0)
            periods.push_back(line->substr(0, line->find(' ')));
    EXPECT_EQ(periods, (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Run stopped after step 3 before its end: the program was asked to end (SIGTERM).");
    const QString running = QString::fromLocal8Bit(qgetenv("VORTISAN_HOME")) + QStringLiteral("/Running");
    EXPECT_TRUE(QDir(running).isEmpty()) << "the copy removed its lock";
}

// A user opens a large project, and a client calls the moment the name appears: its call is held while
// the project opens. The window is asked to end (SIGTERM) meanwhile: it stops reading at once, the held
// call is told that the program is ending (not answered from a project half read), and the program ends
// through its clean-up with exit code 2 long before the open would have ended (it takes the program some
// ten seconds). The settings keep the project as the last active one: the next start opens it again.
TEST_F(ProgramOnTheBusTest, AWindowAskedToEndWhileItOpensALargeProjectEndsAtOnceTellingHeldCallsItIsEnding)
{
    const std::string large = Example("Large.vsx").toStdString();
    SaveLargeProject(large, LargeProjectObjects);
    UserCopy.setProcessChannelMode(QProcess::MergedChannels);
    UserCopy.start(QStringLiteral(VORTISAN_PROGRAM), {QString::fromStdString(large)});
    ASSERT_TRUE(UserCopy.waitForStarted());
    ASSERT_TRUE(WaitFor([this] { return NameOwner() == UserCopy.processId(); }));
    QDBusPendingCall held = CallOn(*Client, QStringLiteral("GetChannelCount"));
    QTest::qWait(1500);
    EXPECT_FALSE(held.isFinished()) << "the call is held while the project opens";

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(UserCopy.processId()), SIGTERM);
    ASSERT_TRUE(UserCopy.waitForFinished(60000));
    const qint64 ending = sinceSignal.elapsed();
    EXPECT_EQ(UserCopy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(UserCopy.exitCode(), 2) << UserCopy.readAll().toStdString();
    EXPECT_LT(ending, 5000) << "the program ended only when the open had ended";
    ASSERT_TRUE(WaitFor([&held] { return held.isFinished(); }));
    EXPECT_EQ(held.reply().errorName(), TRealTimeDataCASAdaptor::ErrorEnding) << held.reply().errorMessage().toStdString();
    {
        SettingsStore settings(SettingsStore::DefaultFilePath());
        EXPECT_EQ(settings.ReadString("LAFN").value_or(""), large);
    }
    QFile::remove(QString::fromStdString(SettingsStore::DefaultFilePath()));
}

// A client calls while no copy runs, and the bus starts a copy for it, which opens the settings' last
// active project, a large one; the user starts the copy of the automation example meanwhile, which takes
// the name. The copy the bus started holds the client's call through its opening and then finds the name
// gone: it does not answer from its project (which has no server) but tells the client to call again,
// and the call again is served by the user's copy.
TEST_F(ProgramOnTheBusTest, AClientCallingAsTheUserStartsTheWindowIsServedByItOrToldToCallAgain)
{
    const std::string large = Example("Large.vsx").toStdString();
    SaveLargeProject(large, LargeProjectObjects);
    OpenAtTheNextStart(large);
    ASSERT_EQ(RunProgram({QStringLiteral("--regserver")}), 0);
    QDBusPendingCall early = CallOn(*Client, QStringLiteral("GetChannelCount"));
    ASSERT_TRUE(WaitFor([this] { return NameOwner() != 0; }));
    const qint64 busStarted = NameOwner();
    UserCopy.setProcessChannelMode(QProcess::MergedChannels);
    UserCopy.start(QStringLiteral(VORTISAN_PROGRAM), {Example(AutomationExampleProjectName)});
    ASSERT_TRUE(UserCopy.waitForStarted());
    ASSERT_TRUE(WaitFor([this] { return NameOwner() == UserCopy.processId(); }));
    ASSERT_TRUE(WaitFor([&early] { return early.isFinished(); }));
    const QDBusMessage answer = early.reply();
    if (answer.type() == QDBusMessage::ReplyMessage)
        EXPECT_EQ(answer.arguments().value(0).toInt(), FieldExampleColumnCount);
    else
        EXPECT_EQ(answer.errorName(), TRealTimeDataCASAdaptor::ErrorNotReady)
            << "told to call again, not refused: " << answer.errorMessage().toStdString();
    EXPECT_TRUE(WaitFor([this] {
        const QDBusMessage reply = Call(QStringLiteral("GetChannelCount"));
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toInt() == FieldExampleColumnCount;
    })) << "the user's copy serves the call again";
    EXPECT_TRUE(WaitFor([busStarted] { return Ended(busStarted); })) << "the copy the bus started has ended";
    if (!Ended(busStarted))
        ::kill(static_cast<pid_t>(busStarted), SIGKILL);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(TAutomationServer::ServiceFilePath())));
    UserCopy.terminate();
    EXPECT_TRUE(UserCopy.waitForFinished(60000));
    QFile::remove(QString::fromStdString(SettingsStore::DefaultFilePath()));
}

// The service file is installed; three clients call while no copy runs, and the bus starts a copy for
// them, which opens a new project (no server). The user starts the copy of the automation example the
// moment the name appears. Each client is answered by the user's project or told to call again, never
// refused by the copy that leaves; the user's copy ends up with the name and serves the calls again.
TEST_F(ProgramOnTheBusTest, ClientsCallingTheMomentTheUserStartsTheWindowAreServedByItOrToldToCallAgain)
{
    ASSERT_EQ(RunProgram({QStringLiteral("--regserver")}), 0);
    std::vector<std::unique_ptr<QDBusConnection>> clients;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("racing-client-%1").arg(i);
        clients.push_back(std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)));
        ASSERT_TRUE(clients.back()->isConnected());
    }
    std::vector<QDBusPendingCall> calls;
    for (const auto& client : clients)
        calls.push_back(CallOn(*client, QStringLiteral("GetChannelCount")));
    QElapsedTimer waited;
    waited.start();
    while (NameOwner() == 0 && waited.elapsed() < 60000) {
    }
    const qint64 busStarted = NameOwner();
    ASSERT_NE(busStarted, 0);
    UserCopy.setProcessChannelMode(QProcess::MergedChannels);
    UserCopy.start(QStringLiteral(VORTISAN_PROGRAM), {Example(AutomationExampleProjectName)});
    ASSERT_TRUE(UserCopy.waitForStarted());
    ASSERT_TRUE(WaitFor([&calls] {
        return std::all_of(calls.begin(), calls.end(), [](const QDBusPendingCall& call) { return call.isFinished(); });
    }));
    for (const QDBusPendingCall& call : calls) {
        const QDBusMessage answer = call.reply();
        if (answer.type() == QDBusMessage::ReplyMessage)
            EXPECT_EQ(answer.arguments().value(0).toInt(), FieldExampleColumnCount);
        else
            EXPECT_EQ(answer.errorName(), TRealTimeDataCASAdaptor::ErrorNotReady)
                << "told to call again, not refused: " << answer.errorMessage().toStdString();
    }
    EXPECT_TRUE(WaitFor([this] {
        const QDBusMessage reply = Call(QStringLiteral("GetChannelCount"));
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toInt() == FieldExampleColumnCount;
    })) << "the user's copy serves the calls again";
    EXPECT_EQ(NameOwner(), UserCopy.processId());
    EXPECT_TRUE(WaitFor([busStarted] { return Ended(busStarted); })) << "the copy the bus started has ended";
    if (!Ended(busStarted))
        ::kill(static_cast<pid_t>(busStarted), SIGKILL);
    clients.clear();
    for (int i = 0; i < 3; ++i)
        QDBusConnection::disconnectFromBus(QStringLiteral("racing-client-%1").arg(i));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(TAutomationServer::ServiceFilePath())));
    UserCopy.terminate();
    EXPECT_TRUE(UserCopy.waitForFinished(60000));
}

} // namespace
} // namespace vortisan::test::program_on_the_bus
