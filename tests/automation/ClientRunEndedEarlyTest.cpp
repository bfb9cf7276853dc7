// A client's run that ends while its last step is being performed (the client calls Done at once after
// its Step, or its process ends): the step is cut off part way, some of the sensors already placed in
// that period's wind. The next client's run must not take any of that for its own: each run's rates
// follow from its own values alone. Real client processes on a bus of the test's own (own-bus.sh); the
// program's side cuts the step where some sensors have their ratios and others not.
#include "BusProjectFixture.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "core/AutomationExample.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TCatalogManager.h"
#include "platform/SettingsStore.h"
#include "project/ExampleProjects.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProjectFile.h"
#include "sensors/TLSConcentrationSensor.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fstream>
#include <sstream>

namespace vortisan::test::client_run_ended_early {
namespace {

// Lets a test act at a point of a step: the hook runs at every pump of the events until it says it
// acted.
class THookedPump : public QtEventPump
{
public:
    void ProcessMessages() override
    {
        if (Hook && Hook())
            Hook = nullptr;
        QtEventPump::ProcessMessages();
    }
    void PumpOnly() { QtEventPump::ProcessMessages(); }
    std::function<bool()> Hook;
};

// A client that starts a run, sends the values of one period of the CSV file (row 1 the first period)
// and asks for a step; then, at the word on its input, calls Done at once ("done") or ends ("exit").
const char* const OnePeriodClient = R"(
import csv, sys, time, dbus
rows = [r for r in csv.reader(open(sys.argv[1], newline="")) if r]
server = dbus.Interface(dbus.SessionBus().get_object("Vortisan.RealTimeDataCAS", "/Vortisan/RealTimeDataCAS"),
                        "Vortisan.IRealTimeDataCAS")
server.Start()
while server.GetCalculationState() != 1:
    time.sleep(0.01)
for index, value in enumerate(rows[int(sys.argv[2])]):
    server.SetChannelValue(index, value.strip())
server.Step()
if sys.stdin.readline().strip() == "done":
    server.Done()
)";

// A client that carries out the words given after the CSV file, in order: "count:N" sets the channel
// count (N -1: as many as the file's columns), "names" names the channels, "start", "values:R" sets the
// values of row R, "step", "ready" waits until the last step has been performed (a Done during a step
// cuts it off), "done", "wait" waits for a line on its input, "long:N:I" sets channel I to a
// value of N nines; "try:" before a word keeps an error reply from ending the client (it prints the
// error's name and text).
const char* const SequenceClient = R"(
import csv, sys, time, dbus
rows = [r for r in csv.reader(open(sys.argv[1], newline="")) if r]
server = dbus.Interface(dbus.SessionBus().get_object("Vortisan.RealTimeDataCAS", "/Vortisan/RealTimeDataCAS"),
                        "Vortisan.IRealTimeDataCAS")
def ready():
    while server.GetCalculationState() != 1:
        time.sleep(0.01)
def act(word, argument):
    if word == "count":
        server.SetChannelCount(len(rows[0]) if int(argument) < 0 else int(argument))
    elif word == "names":
        for index, name in enumerate(rows[0]):
            server.SetChannelName(index, name.strip())
    elif word == "start":
        server.Start()
    elif word == "values":
        ready()
        for index, value in enumerate(rows[int(argument)]):
            server.SetChannelValue(index, value.strip())
    elif word == "step":
        ready()
        server.Step()
    elif word == "ready":
        ready()
    elif word == "done":
        server.Done()
    elif word == "wait":
        sys.stdin.readline()
    elif word == "long":
        length, index = argument.split(":")
        server.SetChannelValue(int(index), "9" * int(length))
for command in sys.argv[2:]:
    tried = command.startswith("try:")
    word, _, argument = command[4 if tried else 0:].partition(":")
    try:
        act(word, argument)
    except dbus.DBusException as error:
        if not tried:
            raise
        print(error.get_dbus_name() + ": " + error.get_dbus_message())
)";

class ClientRunEndedEarlyTest : public TBusProjectFixture
{
protected:
    void SetUp() override
    {
        TBusProjectFixture::SetUp();
        // The examples make projects of their own: the fixture's project goes first.
        Project.reset();
        Session().Reset();
        auto pump = std::make_unique<THookedPump>();
        Hooked = pump.get();
        Pump = std::move(pump);
        SetCurrentEventPump(Pump.get());
        Examples = Folder.path().toStdString() + "/examples";
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(WriteExampleProjects(Examples, written, error, {AutomationExample()})) << error;
        Configuration = std::make_unique<TConfiguration>(
            std::make_unique<SettingsStore>(Folder.filePath(QStringLiteral("settings.ini")).toStdString()),
            std::vector<std::string>{}, Folder.filePath(QStringLiteral("home")).toStdString() + "/");
        Catalogs = std::make_unique<TCatalogManager>();
        OpenTheExample();
        StartAutomation();
    }
    // The example as it was written, a catalog of 5,000 particles keeping the test quick.
    void OpenTheExample()
    {
        Project.reset();
        std::string error;
        Project = OpenProjectFile(Examples + "/" + AutomationExampleProjectName, &error);
        ASSERT_NE(Project, nullptr) << error;
        Project->ProjectStatus->SimulationReady = true;
        auto* bls = dynamic_cast<TBackwardLSModel*>(Project->Atmosphere->ConcentrationField->BackwardModel);
        ASSERT_NE(bls, nullptr);
        bls->SetParticleNumber(5000);
    }
    // Starts a client of the words given (see SequenceClient).
    void StartClient(QProcess& client, const std::vector<std::string>& words) const
    {
        QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(SequenceClient),
                              QString::fromStdString(PeriodsFile())};
        for (const std::string& word : words)
            arguments << QString::fromStdString(word);
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral("/usr/bin/python3"), arguments);
        EXPECT_TRUE(client.waitForStarted());
    }
    // Runs a client of the words given to its end; once it has gone, the server is free again (unless
    // another client holds it). Its output (the errors it tried and got).
    std::string RunClient(const std::vector<std::string>& words, bool untilFree = true)
    {
        QProcess client;
        StartClient(client, words);
        EXPECT_TRUE(RunEventsUntil([&client] { return client.state() == QProcess::NotRunning; }));
        const std::string output = client.readAll().toStdString();
        EXPECT_EQ(client.exitCode(), 0) << output;
        if (untilFree) {
            EXPECT_TRUE(RunEventsUntil([this] { return Free(); }));
        }
        return output;
    }
    // The output file's lines (its date line left out), and the run's failed steps.
    std::string OutputOfTheRun() const
    {
        std::ifstream output(Examples + "/" + AutomationExampleOutputName, std::ios::binary);
        std::string line, lines;
        while (std::getline(output, line))
            if (line.rfind("Date: ", 0) != 0)
                lines += line + "\n";
        return lines + "failed steps: " + std::to_string(Project->Clock->FailedSteps) + "\n";
    }
    void TearDown() override
    {
        Hooked->Hook = nullptr;
        Automation.reset();
        Project.reset();
        Catalogs.reset();
        Configuration.reset();
        TBusProjectFixture::TearDown();
    }
    std::string PeriodsFile() const { return Examples + "/" + AutomationExamplePeriodsName; }
    bool Free() const
    {
        const auto* server = dynamic_cast<const TRealTimeAutomationServer*>(Project->RealTimeServer);
        return EditMode() && server != nullptr && !server->RunOwner().has_value();
    }
    // The example's client sends every period and calls Done: the period and rate of each step line.
    std::vector<std::string> WholeRunOfTheExampleClient()
    {
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(VORTISAN_EXAMPLE), QString::fromStdString(PeriodsFile()),
                      QStringLiteral("--timeout"), QStringLiteral("1200")});
        EXPECT_TRUE(client.waitForStarted());
        EXPECT_TRUE(RunEventsUntil([&client] { return client.state() == QProcess::NotRunning; }));
        EXPECT_EQ(client.exitCode(), 0) << client.readAll().toStdString();
        EXPECT_TRUE(RunEventsUntil([this] { return Free(); }));
        std::ifstream output(Examples + "/" + AutomationExampleOutputName, std::ios::binary);
        std::string line;
        while (std::getline(output, line) && line.rfind("1 2 3 4 5", 0) != 0) {
        }
        std::vector<std::string> rates;
        while (std::getline(output, line)) {
            std::istringstream fields(line);
            std::string period, rate;
            if (fields >> period >> rate)
                rates.push_back(period + " " + rate);
        }
        return rates;
    }
    static int CalculatedRecords()
    {
        int count = 0;
        for (TMapObject* object : TLSConcentrationSensor::AllSensors())
            if (const auto* sensor = dynamic_cast<const TLSConcentrationSensor*>(object))
                for (int i = 0; i < sensor->GetRecordCount(); ++i)
                    count += sensor->GetRecord(i)->Calculated ? 1 : 0;
        return count;
    }
    // A client process sends the third period and asks for a step; once the step has placed its first
    // sensor, the client is told `word` ("done": it calls Done; "exit": it ends), and the program's side
    // pumps the events until the client's end of the run has cut the step off.
    void RunCutOffAfterItsFirstSensor(const char* word)
    {
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        bool cut = false;
        Hooked->Hook = [&] {
            if (CalculatedRecords() < 1 || !Project->Clock->IsBusyRunning())
                return false;
            client.write(QByteArray(word) + "\n");
            client.waitForBytesWritten();
            for (int round = 0; round < BusMaxRounds && Project->Clock->PassEventsOn; ++round) {
                Hooked->PumpOnly();
                QThread::msleep(5);
            }
            cut = !Project->Clock->PassEventsOn;
            return true;
        };
        client.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(OnePeriodClient), QString::fromStdString(PeriodsFile()),
                      QStringLiteral("3")});
        ASSERT_TRUE(client.waitForStarted());
        const bool ended = RunEventsUntil([&client] { return client.state() == QProcess::NotRunning; });
        Hooked->Hook = nullptr;
        ASSERT_TRUE(ended);
        EXPECT_EQ(client.exitCode(), 0) << client.readAll().toStdString();
        ASSERT_TRUE(RunEventsUntil([this] { return Free(); }));
        ASSERT_TRUE(cut) << "the step was cut off after its first sensor, before its last";
    }

    THookedPump* Hooked = nullptr;
    QTemporaryDir Folder;
    std::string Examples;
    std::unique_ptr<TConfiguration> Configuration;
    std::unique_ptr<TCatalogManager> Catalogs;
};

TEST_F(ClientRunEndedEarlyTest, TheNextRunAfterARunEndedWithItsStepHalfDoneGivesTheRatesOfARunAlone)
{
    const std::vector<std::string> alone = WholeRunOfTheExampleClient();
    ASSERT_EQ(alone.size(), static_cast<std::size_t>(AutomationExamplePeriods));
    for (const char* word : {"done", "exit"}) {
        SCOPED_TRACE(word);
        RunCutOffAfterItsFirstSensor(word);
        EXPECT_EQ(WholeRunOfTheExampleClient(), alone);
    }
}

// Sequences of clients before a run: each run's output is the output of the same run in a window that
// had no client before. The full run sends every period; a client's values left in edit mode, a run ended
// early, a count change that drops the cables, a second client while the first holds the server: none
// of it reaches the next run.
TEST_F(ClientRunEndedEarlyTest, EveryRunAfterAnyClientsBeforeItGivesTheOutputOfThatRunAlone)
{
    std::vector<std::string> fullRun{"names", "start"};
    for (int row = 1; row <= AutomationExamplePeriods; ++row) {
        fullRun.push_back("values:" + std::to_string(row));
        fullRun.push_back("step");
    }
    // As the example's client does: a Done while the last step is performed would cut it off.
    fullRun.push_back("ready");
    fullRun.push_back("done");
    std::vector<std::string> recounted{"count:0", "count:-1"};
    recounted.insert(recounted.end(), fullRun.begin(), fullRun.end());
    const std::vector<std::string> stepWithoutValues{"start", "step", "ready", "done"};
    struct TSequence
    {
        const char* What;
        std::vector<std::vector<std::string>> Before;
        std::vector<std::string> Run;
        // What the run alone gives: every period's rate, or a failed step naming why.
        std::string AloneHas;
    };
    const std::vector<TSequence> sequences = {
        {"a full run after a full run", {fullRun}, fullRun, "failed steps: 0"},
        {"a full run after a run ended without Done", {{"start", "values:1", "step", "values:2", "step"}}, fullRun,
         "failed steps: 0"},
        {"a count change after a full run", {fullRun}, recounted, "no channel is connected"},
        {"a step without values after a client set them in edit mode and left", {{"values:4"}}, stepWithoutValues,
         "no value was set in this run for Column 0, Column 1"},
        {"a step without values after a client set them in edit mode and called Done", {{"values:4", "done"}},
         stepWithoutValues, "no value was set in this run for Column 0, Column 1"},
    };
    for (const TSequence& sequence : sequences) {
        SCOPED_TRACE(sequence.What);
        OpenTheExample();
        RunClient(sequence.Run);
        const std::string alone = OutputOfTheRun();
        EXPECT_NE(alone.find(sequence.AloneHas), std::string::npos) << alone;
        OpenTheExample();
        for (const std::vector<std::string>& before : sequence.Before)
            RunClient(before);
        RunClient(sequence.Run);
        EXPECT_EQ(OutputOfTheRun(), alone);
    }
}

// Two clients: the first sets its values in edit mode and holds the server; the second is refused and
// changes nothing; once the first has gone, a run of the second is made of its own values alone.
TEST_F(ClientRunEndedEarlyTest, AClientRefusedWhileAnotherHeldTheServerGetsARunOfItsOwnValuesAlone)
{
    const std::vector<std::string> stepWithoutValues{"start", "step", "ready", "done"};
    RunClient(stepWithoutValues);
    const std::string alone = OutputOfTheRun();
    OpenTheExample();
    QProcess first;
    StartClient(first, {"values:4", "wait"});
    ASSERT_TRUE(RunEventsUntil([this] {
        const auto* server = dynamic_cast<const TRealTimeAutomationServer*>(Project->RealTimeServer);
        return server != nullptr && server->RunOwner().has_value();
    }));
    const std::string refused = RunClient({"try:values:2", "try:start", "try:step"}, false);
    std::istringstream lines(refused);
    int refusals = 0;
    for (std::string line; std::getline(lines, line); ++refusals)
        EXPECT_EQ(line.rfind("Vortisan.Error.AnotherClient: ", 0), 0u) << line;
    EXPECT_EQ(refusals, 3) << refused;
    first.write("go\n");
    ASSERT_TRUE(RunEventsUntil([&first] { return first.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(RunEventsUntil([this] { return Free(); }));
    RunClient(stepWithoutValues);
    EXPECT_EQ(OutputOfTheRun(), alone);
}

// A value of ten million characters is refused at once with the reason, and the window goes on as
// before; the longest value taken that is no number fails its step, and the reason quotes its start,
// not the whole of it.
TEST_F(ClientRunEndedEarlyTest, AValueLongerThanAnyValueIsRefusedAtOnceAndALongNonNumberIsQuotedShort)
{
    const std::string refused = RunClient({"try:long:10000000:17"});
    EXPECT_EQ(refused.rfind("Vortisan.Error.Refused: The text is too long: a name takes at most 2055 characters, a "
                            "value at most 4096.",
                            0),
              0u)
        << refused;
    const auto* server = dynamic_cast<const TRealTimeAutomationServer*>(Project->RealTimeServer);
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(server->RunOwner().has_value()) << "a refused value claims no run";
    // 4,096 nines are a number beyond any double: the step fails and says so with the value's first 64.
    EXPECT_EQ(RunClient({"start", "values:1", "long:4096:17", "step", "ready", "done"}), "");
    const std::string output = OutputOfTheRun();
    EXPECT_NE(output.find("'" + std::string(64, '9') + "... (4096 characters)' "), std::string::npos) << output;
    EXPECT_EQ(output.find(std::string(65, '9')), std::string::npos) << "the value is quoted short";
}

} // namespace
} // namespace vortisan::test::client_run_ended_early
