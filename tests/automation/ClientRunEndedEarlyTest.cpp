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
        Project = OpenProjectFile(Examples + "/" + AutomationExampleProjectName, &error);
        ASSERT_NE(Project, nullptr) << error;
        Project->ProjectStatus->SimulationReady = true;
        // A catalog of 5,000 particles keeps the test quick.
        auto* bls = dynamic_cast<TBackwardLSModel*>(Project->Atmosphere->ConcentrationField->BackwardModel);
        ASSERT_NE(bls, nullptr);
        bls->SetParticleNumber(5000);
        StartAutomation();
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

} // namespace
} // namespace vortisan::test::client_run_ended_early
