// The automation interface over a real session bus (each test runs on a bus of its own, see
// own-bus.sh): a client drives a run that a data logger records, readiness right after Step, Done
// during a long step, the answers without a server, the service file that --regserver writes and the
// bus uses to start the program, and the Python example.
#include "BusProjectFixture.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "automation/TAutomationServer.h"
#include "automation/TRealTimeDataCASAdaptor.h"
#include "core/AutomationExample.h"
#include "devices/OutputDataFormat.h"
#include "devices/TDataLogger.h"
#include "devices/TRealTimeAutomationServer.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/TMoveableMapObject.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"
#include "platform/QtEventPump.h"
#include "platform/SettingsStore.h"
#include "platform/ShellView.h"
#include "project/ExampleProjects.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

namespace vortisan::test {
namespace {

const QString Service = QString::fromLatin1(TAutomationServer::ServiceName);
const QString Path = QString::fromLatin1(TAutomationServer::ObjectPath);
const QString Interface = QString::fromLatin1(TAutomationServer::InterfaceName);
constexpr int MaxRounds = BusMaxRounds;

bool RunUntil(const std::function<bool()>& done)
{
    return RunEventsUntil(done);
}

// Calls a step in one pass (a long computation that pumps the events meanwhile) and records passes and
// run events.
class TStepWitness : public TMoveableMapObject
{
public:
    explicit TStepWitness(TProject* project) : TMoveableMapObject(project, TPoint{300, 300})
    {
        Kind = 203;
        BaseName = Name = "Witness";
        AddToProject(true);
    }
    void OnClockEvent(float, uint8_t pass) override
    {
        Seen.push_back("pass " + std::to_string(pass));
        if (pass == 10 && InPass) {
            auto call = std::move(InPass);
            InPass = nullptr;
            call();
        }
    }
    void OnRunEvent(int event, int) override
    {
        Seen.push_back("event " + std::to_string(event));
        if (event == RunEvent::Completed)
            CompletedOnTheStack = Project->Clock->IsBusyRunning();
    }
    bool Saw(const std::string& what) const { return std::find(Seen.begin(), Seen.end(), what) != Seen.end(); }
    std::function<void()> InPass;
    std::vector<std::string> Seen;
    bool CompletedOnTheStack = true;
};

class TRealTimeDataCASAdaptorTest : public TBusProjectFixture
{
protected:
    void SetUp() override
    {
        TBusProjectFixture::SetUp();
        Client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client")));
        ASSERT_TRUE(Client->isConnected());
    }
    void TearDown() override
    {
        TBusProjectFixture::TearDown();
        Client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
    // A method call from the client, answered while the event loop runs; `timeout` in milliseconds.
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {}, int timeout = -1)
    {
        return CallFrom(*Client, method, arguments, timeout);
    }
    int Ready() { return Call(QStringLiteral("GetCalculationState")).arguments().value(0).toInt(); }

    std::string FilePath(const char* name) const { return Folder.filePath(QString::fromLatin1(name)).toStdString(); }
    static std::vector<std::string> LastLines(const std::string& path, std::size_t count)
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        if (lines.size() > count)
            lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
        return lines;
    }

    std::unique_ptr<QDBusConnection> Client;
    QTemporaryDir Folder;
};

TEST_F(TRealTimeDataCASAdaptorTest, AClientDrivesARunThatALoggerRecords)
{
    const std::string file = FilePath("out.dat");
    ServerWithLogger(file);
    StartAutomation();
    EXPECT_EQ(ErrorOf(Call(QStringLiteral("SetChannelCount"), {2})), TRealTimeDataCASAdaptor::ErrorRefused)
        << "the present count";
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("SetChannelName"), {0, QStringLiteral("u")})), QString());
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("SetChannelName"), {1, QStringLiteral("v")})), QString());
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("Start"))), QString());
    const std::vector<std::pair<QString, QString>> periods = {{"1.5", "2.5"}, {"3", "4"}, {"5", "6"}};
    for (const auto& [u, v] : periods) {
        ASSERT_TRUE(RunUntil([this] { return Ready() == 1; }));
        ASSERT_EQ(ErrorOf(Call(QStringLiteral("SetChannelValue"), {0, u})), QString());
        ASSERT_EQ(ErrorOf(Call(QStringLiteral("SetChannelValue"), {1, v})), QString());
        ASSERT_EQ(ErrorOf(Call(QStringLiteral("Step"))), QString());
    }
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("Done"))), QString());
    ASSERT_TRUE(RunUntil([this] { return EditMode(); })) << "Done rewinds the project";
    EXPECT_EQ(Project->Clock->StepCount, 3);
    EXPECT_EQ(LastLines(file, 3), (std::vector<std::string>{"1.5 2.5", "3 4", "5 6"}));
    EXPECT_EQ(Call(QStringLiteral("GetChannelName"), {0}).arguments().value(0).toString(), QStringLiteral("u"));
    EXPECT_EQ(Call(QStringLiteral("GetChannelValue"), {1}).arguments().value(0).toString(), QStringLiteral("6"));
}

// The logger's output file is there from an earlier run. Nobody sits at the program: a person asked
// whether to overwrite it would say No and stop the run. The client's Start takes the batch's answer
// (Yes) instead, the question and its answer go to the simulation log, and the run writes the file.
TEST_F(TRealTimeDataCASAdaptorTest, AClientsStartAnswersTheOverwriteQuestionAsABatchRunAndLogsIt)
{
    const std::string file = FilePath("out.dat");
    std::ofstream(file) << "an earlier run\n";
    ServerWithLogger(file);
    Session().Program.Defaults.SensorPlatform.QueryOverwrite = true;
    Prompts.ScriptAnswer(IDNO);
    StartAutomation();
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("Start"))), QString());
    ASSERT_TRUE(RunUntil([this] { return Ready() == 1; }));
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("SetChannelValue"), {0, QStringLiteral("1.5")})), QString());
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("SetChannelValue"), {1, QStringLiteral("2.5")})), QString());
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("Step"))), QString());
    ASSERT_TRUE(RunUntil([this] { return Ready() == 1; }));
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("Done"))), QString());
    ASSERT_TRUE(RunUntil([this] { return EditMode(); }));

    EXPECT_TRUE(Prompts.Messages().empty()) << "nobody was asked: " << Prompts.Messages().front().Text;
    EXPECT_EQ(Project->Clock->StepCount, 1);
    EXPECT_EQ(LastLines(file, 1), (std::vector<std::string>{"1.5 2.5"}));
    std::ifstream in(file);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.find("an earlier run"), std::string::npos);
    const auto question = std::find_if(View.Log.begin(), View.Log.end(), [](const std::string& line) {
        return line.find("Overwrite existing output file") != std::string::npos;
    });
    ASSERT_NE(question, View.Log.end()) << "the question is in the simulation log";
    ASSERT_NE(question + 1, View.Log.end());
    EXPECT_EQ(*(question + 1), "  Answered: Yes");
}

TEST_F(TRealTimeDataCASAdaptorTest, RightAfterStepTheClientWaitsForThatStep)
{
    ServerWithLogger(FilePath("out.dat"));
    StartAutomation();
    // The posted step waits in the project's queue until the event pump drains it again.
    Pump->SetQueue(nullptr);
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("Step"))), QString());
    EXPECT_EQ(Ready(), 0);
    EXPECT_EQ(ErrorOf(Call(QStringLiteral("Step"))), TRealTimeDataCASAdaptor::ErrorNotReady);
    EXPECT_EQ(ErrorOf(Call(QStringLiteral("SetChannelValue"), {0, QStringLiteral("1")})),
              TRealTimeDataCASAdaptor::ErrorNotReady);
    Pump->SetQueue(&Project->GetQueue());
    ASSERT_TRUE(RunUntil([this] { return Ready() == 1; }));
    EXPECT_EQ(Project->Clock->StepCount, 1) << "one step, not two";
}

TEST_F(TRealTimeDataCASAdaptorTest, DoneDuringALongStepCompletesAfterIt)
{
    ServerWithLogger(FilePath("out.dat"));
    auto* witness = new TStepWitness(Project.get());
    StartAutomation();
    QString answer = QStringLiteral("no answer");
    witness->InPass = [&] {
        // A long pass pumps the events: Done arrives and is answered in the middle of the step.
        QDBusPendingCall done =
            Client->asyncCall(QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Done")));
        for (int round = 0; round < MaxRounds && !done.isFinished(); ++round)
            CurrentEventPump().WaitAndProcess();
        answer = ErrorOf(done.reply());
    };
    for (int channel = 0; channel < 2; ++channel)
        ASSERT_EQ(ErrorOf(Call(QStringLiteral("SetChannelValue"), {channel, QStringLiteral("1")})), QString());
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("Step"))), QString());
    ASSERT_TRUE(RunUntil([&] { return witness->Saw("event 6"); }));
    EXPECT_EQ(answer, QString()) << "Done is answered at once";
    EXPECT_TRUE(witness->Saw("pass 10"));
    EXPECT_FALSE(witness->Saw("pass 11")) << "the rest of the step is abandoned";
    EXPECT_TRUE(witness->Saw("event 5")) << "the run is completed";
    EXPECT_FALSE(witness->CompletedOnTheStack) << "after the step has unwound";
    EXPECT_TRUE(EditMode());
}

TEST_F(TRealTimeDataCASAdaptorTest, WithoutAServerEveryCallGetsNoServer)
{
    StartAutomation();
    const std::vector<std::pair<QString, QVariantList>> calls = {
        {"Cancel", {}},
        {"Done", {}},
        {"GetChannelCount", {}},
        {"GetChannelName", {0}},
        {"GetChannelValue", {0}},
        {"SetChannelCount", {2}},
        {"SetChannelName", {0, QStringLiteral("u")}},
        {"SetChannelValue", {0, QStringLiteral("1")}},
        {"Step", {}},
        {"GetCalculationState", {}},
        {"Start", {}},
    };
    for (const auto& [method, arguments] : calls)
        EXPECT_EQ(ErrorOf(Call(method, arguments)), TRealTimeDataCASAdaptor::ErrorNoServer) << method.toStdString();
}

// Calls that come while the program opens its first project wait. Let through, they are carried out in
// the order they came, each answered as it would have been at once (a value or its error); calls still
// held when the program ends are told it is ending.
TEST_F(TRealTimeDataCASAdaptorTest, HeldCallsAreCarriedOutInTheirOrderOnceLetThroughAndToldTheEndOtherwise)
{
    ServerWithLogger(FilePath("out.dat"));
    StartAutomation();
    Automation->HoldCalls();
    const auto send = [this](const char* method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(TAutomationServer::ServiceName), QString::fromLatin1(TAutomationServer::ObjectPath),
            QString::fromLatin1(TAutomationServer::InterfaceName), QString::fromLatin1(method));
        message.setArguments(arguments);
        return Client->asyncCall(message);
    };
    const QDBusPendingCall named = send("SetChannelName", {0, QStringLiteral("u")});
    const QDBusPendingCall name = send("GetChannelName", {0});
    const QDBusPendingCall recount = send("SetChannelCount", {2});
    const QDBusPendingCall count = send("GetChannelCount", {});
    ASSERT_TRUE(RunUntil([this] { return Automation->HeldCallCount() == 4; }));
    EXPECT_FALSE(named.isFinished()) << "held";
    Automation->LetCallsThrough();
    ASSERT_TRUE(RunUntil([&] { return count.isFinished(); }));
    EXPECT_EQ(ErrorOf(named.reply()), QString());
    EXPECT_EQ(name.reply().arguments().value(0).toString(), QStringLiteral("u")) << "named before it was read";
    EXPECT_EQ(ErrorOf(recount.reply()), TRealTimeDataCASAdaptor::ErrorRefused) << "the present count";
    EXPECT_EQ(count.reply().arguments().value(0).toInt(), 2);
    EXPECT_EQ(ErrorOf(Call(QStringLiteral("SetChannelName"), {1, QStringLiteral("v")})), QString()) << "at once now";

    Automation->HoldCalls();
    const QDBusPendingCall late = send("GetChannelCount", {});
    ASSERT_TRUE(RunUntil([this] { return Automation->HeldCallCount() == 1; }));
    Automation.reset();
    ASSERT_TRUE(RunUntil([&] { return late.isFinished(); }));
    EXPECT_EQ(ErrorOf(late.reply()), TRealTimeDataCASAdaptor::ErrorEnding);
}

TEST_F(TRealTimeDataCASAdaptorTest, NamesAndValuesArriveAsSentOrAreRefusedWhenLatin1LacksACharacter)
{
    // Names head the columns of output files and values are written into them, as Latin-1: "été"
    // arrives as it was sent; a text with "€" or "α" is refused, never kept with '?' in its place.
    const std::string file = FilePath("out.dat");
    ServerWithLogger(file);
    StartAutomation();
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("SetChannelName"), {0, QStringLiteral("\u00e9t\u00e9")})), QString());
    EXPECT_EQ(Server->ChannelNames[0], "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(Call(QStringLiteral("GetChannelName"), {0}).arguments().value(0).toString(),
              QStringLiteral("\u00e9t\u00e9"));
    EXPECT_EQ(ErrorOf(Call(QStringLiteral("SetChannelName"), {0, QStringLiteral("\u00e9t\u00e9 \u20ac")})),
              TRealTimeDataCASAdaptor::ErrorRefused);
    EXPECT_EQ(Server->ChannelNames[0], "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(ErrorOf(Call(QStringLiteral("SetChannelValue"), {1, QStringLiteral("\u03b1")})),
              TRealTimeDataCASAdaptor::ErrorRefused);
    ASSERT_EQ(ErrorOf(Call(QStringLiteral("SetChannelValue"), {1, QStringLiteral("2.5")})), QString());
    EXPECT_EQ(Call(QStringLiteral("GetChannelValue"), {1}).arguments().value(0).toString(), QStringLiteral("2.5"));
}

// A name or value with a control character is refused with the character named by its code, so that the
// client learns which of its characters (an invisible C1 one, say) is at fault.
TEST_F(TRealTimeDataCASAdaptorTest, ARefusedControlCharacterIsNamedByItsCode)
{
    ServerWithLogger(FilePath("out.dat"));
    StartAutomation();
    struct Case
    {
        const char* method;
        int index;
        QString text;
        const char* code;
    };
    const Case cases[] = {{"SetChannelName", 0, QStringLiteral("wind\u0085speed"), "U+0085"},
                          {"SetChannelValue", 1, QStringLiteral("2.5\u009f"), "U+009F"},
                          {"SetChannelValue", 1, QStringLiteral("2\u007f"), "U+007F"},
                          {"SetChannelName", 0, QStringLiteral("a\tb"), "U+0009"}};
    for (const Case& c : cases) {
        const QDBusMessage reply = Call(QString::fromLatin1(c.method), {c.index, c.text});
        EXPECT_EQ(ErrorOf(reply), TRealTimeDataCASAdaptor::ErrorRefused) << c.code;
        EXPECT_EQ(reply.errorMessage().toStdString(), "The text holds the control character " + std::string(c.code) +
                                                          ", which would break a line of the output files.");
    }
    EXPECT_NE(Server->ChannelNames[0], "wind\xc2\x85speed");
}

TEST_F(TRealTimeDataCASAdaptorTest, ASecondProgramCannotOwnTheNameAndSaysWhy)
{
    StartAutomation();
    // The second program's own connection to the bus.
    TAutomationServer second;
    std::string problem;
    EXPECT_FALSE(second.Start(problem, *Client));
    EXPECT_EQ(problem, "Automation is not available: another program serves Vortisan.RealTimeDataCAS.");
}

// ---- Registration and the start by the bus ----------------------------------------------------------

QString ServiceFile()
{
    return QString::fromStdString(TAutomationServer::ServiceFilePath());
}

int RunProgram(const QStringList& arguments)
{
    QProcess program;
    program.start(QStringLiteral(VORTISAN_PROGRAM), arguments);
    // No time limit: a busy machine may take long to start the program; a hang is ctest's to end.
    if (!program.waitForFinished(-1))
        return -1;
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

TEST_F(TRealTimeDataCASAdaptorTest, RegserverWritesTheServiceFileAndUnregserverRemovesIt)
{
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(ServiceFile(), data + QStringLiteral("/dbus-1/services/Vortisan.RealTimeDataCAS.service"));
    ASSERT_EQ(RunProgram({QStringLiteral("--regserver")}), 0);
    QFile file(ServiceFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString program = QFileInfo(QStringLiteral(VORTISAN_PROGRAM)).canonicalFilePath();
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("[D-BUS Service]\nName=Vortisan.RealTimeDataCAS\n"
                                                                "Exec=") +
                                                     program + QStringLiteral(" --automation\n"));
    file.close();
    ASSERT_EQ(RunProgram({QStringLiteral("/UNREGSERVER")}), 0);
    EXPECT_FALSE(QFileInfo::exists(ServiceFile()));
    EXPECT_EQ(RunProgram({QStringLiteral("--unregserver")}), 0) << "nothing to remove is no failure";
}

TEST_F(TRealTimeDataCASAdaptorTest, AClientCallStartsTheProgramFromTheServiceFile)
{
    ASSERT_EQ(RunProgram({QStringLiteral("--regserver")}), 0);
    // No program owns the name: the bus starts one from the service file, whose new project has no
    // real-time server.
    const QDBusMessage reply = Call(QStringLiteral("GetChannelCount"), {}, 60000);
    EXPECT_EQ(ErrorOf(reply), TRealTimeDataCASAdaptor::ErrorNoServer) << reply.errorMessage().toStdString();
    const QDBusReply<uint> pid = Client->interface()->servicePid(Service);
    ASSERT_TRUE(pid.isValid());
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid.value()));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    const QList<QByteArray> words = commandLine.readAll().split('\0');
    EXPECT_TRUE(words.contains("--automation"));
    commandLine.close();
    // The program the bus started for this test ends with it.
    ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
    EXPECT_TRUE(RunUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid.value())); }))
        << "the copy the bus started ended at the signal";
}

// ---- The Python example -------------------------------------------------------------------------------

TEST_F(TRealTimeDataCASAdaptorTest, ThePythonExampleDrivesARunFromACsvFile)
{
    const std::string out = FilePath("out.dat");
    ServerWithLogger(out);
    StartAutomation();
    const std::string csv = FilePath("periods.csv");
    std::ofstream(csv) << "u,v\n1.5,2.5\n3,4\n5,6\n";
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VORTISAN_EXAMPLE), QString::fromStdString(csv)});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(RunUntil([&client] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitCode(), 0) << client.readAll().toStdString();
    ASSERT_TRUE(RunUntil([this] { return EditMode() && Project->Clock->StepCount == 3; }));
    EXPECT_EQ(LastLines(out, 3), (std::vector<std::string>{"1.5 2.5", "3 4", "5 6"}));
    EXPECT_EQ(Server->ChannelNames, (std::vector<std::string>{"u", "v"}));
}

// The automation example as written: the Python client sends its periods through the real-time server
// to the sonic and the concentration sensors; each period the backward model and the algebra solve the
// source's rate, and the example's data logger (named beside the project) writes one line per period:
// the period, the rate (near the 50 ug m^-2 s^-1 its data were made with), its confidence interval and
// standard deviation, and the background (1200 ug/m^3 in the data).
TEST_F(TRealTimeDataCASAdaptorTest, ThePythonExampleDrivesTheAutomationExampleToOneRatePerPeriod)
{
    // Writing the examples makes projects of its own: the fixture's project goes first.
    Project.reset();
    Session().Reset();
    const std::string examples = Folder.path().toStdString() + "/examples";
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(examples, written, error, {AutomationExample()})) << error;
    const std::string projectPath = examples + "/" + AutomationExampleProjectName;
    ASSERT_EQ(written.front(), projectPath);

    TConfiguration configuration(std::make_unique<SettingsStore>(FilePath("settings.ini")), {}, FilePath("home") + "/");
    TCatalogManager catalogs;
    Project = OpenProjectFile(projectPath, &error);
    ASSERT_NE(Project, nullptr) << error;
    Project->ProjectStatus->SimulationReady = true;
    // A catalog of 5,000 particles keeps the test quick; the rates and backgrounds it gives are good to
    // some 10 % and 1 %.
    auto* bls = dynamic_cast<TBackwardLSModel*>(Project->Atmosphere->ConcentrationField->BackwardModel);
    ASSERT_NE(bls, nullptr);
    EXPECT_EQ(bls->ParticleNumber, 50000) << "the example keeps the default";
    bls->SetParticleNumber(5000);
    StartAutomation();

    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VORTISAN_EXAMPLE), QString::fromStdString(examples + "/" + AutomationExamplePeriodsName),
                  QStringLiteral("--timeout"), QStringLiteral("1200")});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(RunUntil([&client] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitCode(), 0) << client.readAll().toStdString();
    ASSERT_TRUE(RunUntil([this] { return EditMode() && Project->Clock->StepCount == AutomationExamplePeriods; }));

    // The step lines follow the line of column numbers.
    std::ifstream output(examples + "/" + AutomationExampleOutputName, std::ios::binary);
    ASSERT_TRUE(output.is_open());
    std::string line;
    while (std::getline(output, line) && line.rfind("1 2 3 4 5", 0) != 0) {
    }
    std::vector<std::vector<double>> steps;
    while (std::getline(output, line)) {
        std::istringstream fields(line);
        std::vector<double> values;
        for (double value = 0.0; fields >> value;)
            values.push_back(value);
        if (!values.empty())
            steps.push_back(values);
    }
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(AutomationExamplePeriods));
    for (std::size_t k = 0; k < steps.size(); ++k) {
        ASSERT_EQ(steps[k].size(), 5u) << "period " << k + 1;
        EXPECT_EQ(steps[k][0], static_cast<double>(k + 1));
        EXPECT_NEAR(steps[k][1], 50.0, 12.5) << "period " << k + 1;
        EXPECT_NEAR(steps[k][4], 1200.0, 12.0) << "period " << k + 1;
    }
}

} // namespace
} // namespace vortisan::test
