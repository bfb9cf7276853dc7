// Runs after runs: each run of a sequence (runs, Rewinds, changes, a client's count changes between its
// runs) gives the output of the same run on the project freshly opened, words and values alike. What a
// run concluded about its data (a reading far off the fit, a refused solution) is not in the next run's
// file; a value that came over a cable a change of the channel count removed is not data of a later run.
#include "core/HeadlessRunSequences.h"

#include "core/AutomationExample.h"
#include "devices/RealTimeDataCAS.h"
#include "devices/TRealTimeAutomationServer.h"
#include "platform/SettingsStore.h"
#include "project/ExampleProjects.h"
#include "project/TConfiguration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace vortisan::test {
namespace {

using A = TAutomationAnswer;

class RunSequencesTest : public HeadlessRunSequences
{
protected:
    void TearDown() override
    {
        Project.reset();
        SiteCatalogs.reset();
        Catalogs.reset();
        Configuration.reset();
        HeadlessRunSequences::TearDown();
    }

    std::string RunOutput() override
    {
        std::istringstream lines(ReadFile(OutputFile));
        std::string line, output;
        while (std::getline(lines, line))
            if (line.rfind("Date: ", 0) != 0)
                output += line + "\n";
        std::remove(OutputFile.c_str());

        return output + "failed steps: " + std::to_string(Project->Clock->FailedSteps) + "\n";
    }

    // ---- The automation example, driven as a client drives it ----
    void WriteTheAutomationExample()
    {
        const std::string examples = PathOf("examples");
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(WriteExampleProjects(examples, written, error, {AutomationExample()})) << error;
        Session().Reset();
        Configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(PathOf("settings.ini")),
                                                         std::vector<std::string>{}, PathOf("home") + "/");
        Catalogs = std::make_unique<TCatalogManager>();
        ProjectFile = examples + "/" + AutomationExampleProjectName;
        OutputFile = examples + "/" + AutomationExampleOutputName;
        // A small catalog keeps the runs quick.
        AfterOpening = [this] {
            auto* bls = dynamic_cast<TBackwardLSModel*>(Project->Atmosphere->ConcentrationField->BackwardModel);
            ASSERT_NE(bls, nullptr);
            bls->SetParticleNumber(2000);
        };
        std::istringstream file(ReadFile(examples + "/" + AutomationExamplePeriodsName));
        for (std::string line; std::getline(file, line);) {
            std::vector<std::string> row;
            std::istringstream fields(line);
            for (std::string field; std::getline(fields, field, ',');) {
                const auto first = field.find_first_not_of(" \t\r");
                const auto last = field.find_last_not_of(" \t\r");
                row.push_back(first == std::string::npos ? std::string() : field.substr(first, last - first + 1));
            }
            if (!row.empty())
                Rows.push_back(row);
        }
        ASSERT_EQ(Rows.size(), static_cast<std::size_t>(AutomationExamplePeriods + 1));
    }
    void Drain() { Project->ProcessMessages(); }
    // As the example's client: it names the channels, starts, sends each period's values and asks for a
    // step, and ends the run with Done.
    TAct ClientRun()
    {
        return RunBy("a client's full run", [this] {
            for (std::size_t i = 0; i < Rows[0].size(); ++i)
                ASSERT_EQ(RealTimeDataCAS::SetChannelName(static_cast<int32_t>(i), Rows[0][i]), A::Done) << i;
            ASSERT_EQ(RealTimeDataCAS::Start(), A::Done);
            Drain();
            for (std::size_t r = 1; r < Rows.size(); ++r) {
                for (std::size_t i = 0; i < Rows[r].size(); ++i)
                    ASSERT_EQ(RealTimeDataCAS::SetChannelValue(static_cast<int32_t>(i), Rows[r][i]), A::Done) << i;
                ASSERT_EQ(RealTimeDataCAS::Step(), A::Done);
                Drain();
            }
            ASSERT_EQ(Project->Clock->StepCount, AutomationExamplePeriods);
            ASSERT_EQ(RealTimeDataCAS::Done(), A::Done);
            Drain();
            ASSERT_TRUE(Session().Project.SimulationAtRest);
        });
    }
    static TAct ChannelCount(int32_t count)
    {
        return Change("the channel count set to " + std::to_string(count),
                      [count] { ASSERT_EQ(RealTimeDataCAS::SetChannelCount(count), A::Done); });
    }

    std::string OutputFile;
    std::unique_ptr<TConfiguration> Configuration;
    std::unique_ptr<TCatalogManager> Catalogs;
    std::vector<std::vector<std::string>> Rows;
};

TEST_F(RunSequencesTest, EveryRunAfterRunsRewindsAndChangesGivesTheOutputOfTheSameRunOnTheProjectOpenedAfresh)
{
    WriteAlgebraSite(PathOf("site") + "/");
    ASSERT_FALSE(HasFatalFailure());
    ProjectFile = AlgebraSiteFile();
    OutputFile = AlgebraSiteOutput();
    CheckSequences(AlgebraSiteSequences());
}

// The example's server has 20 channels; a client sets the count to 10 and back to 20 (or to 1 and back):
// the channels that went took their cables to the sonic, the temperature sensor and the concentration
// sensors with them, and those hold the last run's values. Every step of the next client's run reads
// them: it fails and names them, as it does on the example opened afresh with the same count changes.
TEST_F(RunSequencesTest, EveryClientRunAfterCountChangesGivesTheOutputOfTheSameRunOnTheProjectOpenedAfresh)
{
    WriteTheAutomationExample();
    ASSERT_FALSE(HasFatalFailure());
    const std::string cut = "a change of the channel count removed the cables to ";
    CheckSequences({
        {"a client's run after a client's run", {ClientRun(), ClientRun()}, "failed steps: 0", cut},
        {"counts 10 and 20 between two client runs", {ClientRun(), ChannelCount(10), ChannelCount(20), ClientRun()},
         cut, ""},
        {"counts 1 and 20 between two client runs", {ClientRun(), ChannelCount(1), ChannelCount(20), ClientRun()},
         cut, ""},
    });
}

} // namespace
} // namespace vortisan::test
