// The field example from its writing to its output file: written into a scratch folder with the other
// examples, run without a person, and its output file holding the rate it was made with.
#include "TestApp.h"

#include "core/FieldExample.h"
#include "core/ProgramHomeFixture.h"
#include "core/SmallFieldExample.h"
#include "sensors/TBGConcentrationSensor.h"
#include "dispersion/TCatalogManager.h"
#include "platform/SettingsStore.h"
#include "project/ExampleProjects.h"
#include "project/HeadlessBatch.h"
#include "project/TBatchRunner.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

// A step line of the output file: the period, the rate (ug m^-2 s^-1), its confidence interval, its
// standard deviation and the background found (ug/m^3).
struct TSolution
{
    double Period = 0.0;
    double Rate = 0.0;
    double Interval = 0.0;
    double Deviation = 0.0;
    double Background = 0.0;
};

std::vector<TSolution> StepLines(const std::string& path)
{
    std::vector<TSolution> lines;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    // The step lines follow the line of column numbers.
    while (std::getline(file, line) && line.rfind("1 2 3 4 5", 0) != 0) {
    }
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        TSolution s;
        std::string rest;
        if (fields >> s.Period >> s.Rate >> s.Interval >> s.Deviation >> s.Background && !(fields >> rest))
            lines.push_back(s);
    }
    return lines;
}

class FieldExampleTest : public ProgramHomeFixture
{};

// The data were made by the forward LS model (a grid of point sources standing in for the area source);
// the backward LS model at its default 50,000 particles solves them. The two models describe one surface
// layer, so over the periods the rate found must average to the true 50 ug m^-2 s^-1 within 10 %; the
// upwind sensor, outside the plume, gives the background of 1200 ug/m^3. The example is run as a copy of
// its folder, the original gone: it reads and writes its own files.
TEST_F(FieldExampleTest, ACopiedExampleRecoversTheRateOfTheForwardModelsData)
{
    const std::string original = Folder + "examples";
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(original, written, error, {FieldExample()})) << error;
    EXPECT_EQ(written.size(), 3u) << "the field example, its data file and the batch file";
    const std::string copy = Folder + "copy";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(copy)));
    for (const std::string& name : {FieldExampleProjectName, FieldExampleDataName, ExampleBatchFileName})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(original + "/" + name), QString::fromStdString(copy + "/" + name)));
    ASSERT_TRUE(QDir(QString::fromStdString(original)).removeRecursively());

    EXPECT_EQ(RunHeadlessBatch(*Configuration, copy + "/" + ExampleBatchFileName, true), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(original))) << "nothing is written to the original";
    const std::vector<TSolution> steps = StepLines(copy + "/" + FieldExampleOutputName);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(FieldExamplePeriods));
    double sum = 0.0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const TSolution& s = steps[k];
        EXPECT_EQ(s.Period, static_cast<double>(k + 1));
        EXPECT_GT(s.Interval, 0.0) << "period " << s.Period;
        EXPECT_NEAR(s.Background, 1200.0, 1.0) << "period " << s.Period;
        sum += s.Rate;
    }
    EXPECT_NEAR(sum / FieldExamplePeriods, FieldExampleRate, 0.1 * FieldExampleRate);
}

// Writes the field example into the folder with a catalog of 2,000 particles (the catalog's fate is what
// these tests follow, not the rate), runs it once so that its catalog is made and listed, and gives the
// folder's catalog manager back closed, "list.dat" written.
void WriteAndRunSmallFieldExample(TConfiguration& configuration, const std::string& folder,
                                  std::unique_ptr<TCatalogManager>& catalogs)
{
    WriteSmallFieldExample(folder);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(RunHeadlessBatch(configuration, folder + "/" + ExampleBatchFileName), TBatchResult::AllStepsRan);
    catalogs.reset(); // writes "list.dat"
}

// The one catalog of the field example's folder, after its first run made it.
std::string OnlyCatalogIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".tdc")
            found.push_back(entry.path().string());
    EXPECT_EQ(found.size(), 1u) << folder;
    return found.empty() ? std::string() : found.front();
}

std::vector<std::string> OutputTextLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    return lines;
}

// The catalog that "list.dat" names is damaged on disc (its count made huge) while the list is trusted:
// the first period drops it, says so in the simulation log, makes a new one, and every period is solved.
TEST_F(FieldExampleTest, ACatalogDamagedBehindATrustedListIsReplacedAndEveryPeriodIsSolved)
{
    const std::string folder = Folder + "examples";
    const std::string catalogs = Catalogs->LocalFolder();
    WriteAndRunSmallFieldExample(*Configuration, folder, Catalogs);
    ASSERT_FALSE(HasFatalFailure());
    const std::string damaged = OnlyCatalogIn(catalogs);
    {
        std::fstream file(damaged, std::ios::binary | std::ios::in | std::ios::out);
        const int32_t huge = 0x7fffffff;
        file.seekp(85); // the touchdown count
        file.write(reinterpret_cast<const char*>(&huge), 4);
    }
    Catalogs = std::make_unique<TCatalogManager>(catalogs, std::string(), true);
    ASSERT_EQ(Catalogs->StoredCount(), 1u);

    EXPECT_EQ(RunHeadlessBatch(*Configuration, folder + "/" + ExampleBatchFileName), TBatchResult::AllStepsRan);
    EXPECT_EQ(StepLines(folder + "/" + FieldExampleOutputName).size(), static_cast<std::size_t>(FieldExamplePeriods));
    const std::vector<std::string> log = OutputTextLines(folder + "/SimulationLog.log");
    const std::string told = TCatalogManager::LogPrefix + "\"" + damaged +
        "\" is not used: the file length does not fit its touchdown count (an interrupted or foreign file). It was "
        "deleted.";
    EXPECT_EQ(std::count(log.begin(), log.end(), told), 1);
    EXPECT_FALSE(std::filesystem::exists(damaged));
    EXPECT_EQ(Catalogs->GeneratedCount(), 1u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Batch summary: 0 failed steps; 0 of 1 projects did not run; 0 data lines skipped.");
}

// The damaged catalog lies in the extra catalog folder and no catalog can be made (the local folder is
// gone): every period fails; its output line names the model and the reason, the exit code says that the
// projects ran but steps failed, and the simulation log's last line counts them.
TEST_F(FieldExampleTest, ACatalogThatCannotBeReplacedFailsEveryPeriodWithItsReason)
{
    const std::string folder = Folder + "examples";
    const std::string catalogs = Catalogs->LocalFolder();
    WriteAndRunSmallFieldExample(*Configuration, folder, Catalogs);
    ASSERT_FALSE(HasFatalFailure());
    const std::string extra = Folder + "extra/";
    std::filesystem::rename(catalogs, extra);
    const std::string damaged = OnlyCatalogIn(extra);
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) - 8);
    Catalogs = std::make_unique<TCatalogManager>(catalogs, extra, true);
    ASSERT_EQ(Catalogs->DiscCount(), 1u);

    EXPECT_EQ(RunHeadlessBatch(*Configuration, folder + "/" + ExampleBatchFileName), TBatchResult::SomeStepsFailed);
    const std::string reason = "Backward LS Model: the touchdown catalog could not be generated (the catalog file "
                               "cannot be created in " +
        catalogs + ": No such file or directory)";
    const std::vector<std::string> output = OutputTextLines(folder + "/" + FieldExampleOutputName);
    EXPECT_EQ(std::count(output.begin(), output.end(),
                         "Object error reported: " + reason + ".; this step produced no results (see log for details)"),
              FieldExamplePeriods);
    const std::vector<std::string> log = OutputTextLines(folder + "/SimulationLog.log");
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "Step 1 produced no results: it was cut short by an error (" + reason + ")."),
              1);
    EXPECT_TRUE(std::filesystem::exists(damaged)) << "the extra folder is only read";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(),
              "Batch summary: " + std::to_string(FieldExamplePeriods) +
                  " failed steps in 1 of 1 projects that ran; 0 of 1 projects did not run; 0 data lines skipped.");
}

// The background left "Measured, 0" where the upwind sensor reads 1200 ug/m^3: every period's fit puts
// the whole 1200 into the rate and leaves the upwind reading far off. The output file that a user keeps
// marks each of those periods with the engine's warning line right after its step line.
TEST_F(FieldExampleTest, AGivenBackgroundFarOffMarksEveryPeriodInTheOutputFile)
{
    const std::string folder = Folder + "examples";
    WriteSmallFieldExample(folder);
    ASSERT_FALSE(HasFatalFailure());
    {
        std::string error;
        HeadlessShellView view;
        ShellViewScope scope(view);
        std::unique_ptr<TProject> opened = OpenProjectFile(folder + "/" + FieldExampleProjectName, &error);
        ASSERT_NE(opened, nullptr) << error;
        auto* background = dynamic_cast<TBGConcentrationSensor*>(opened->Atmosphere->ConcentrationField->BackgroundSensor);
        ASSERT_NE(background, nullptr);
        background->AddSpecies(1, 1, false, 0.0, 4); // CH4, "Measured, 0 ug/m^3"
        ASSERT_TRUE(SaveProjectFile(*opened, folder + "/" + FieldExampleProjectName, &error)) << error;
    }
    Session().Reset();
    ASSERT_EQ(RunHeadlessBatch(*Configuration, folder + "/" + ExampleBatchFileName, true), 0);

    const std::vector<std::string> lines = OutputTextLines(folder + "/" + FieldExampleOutputName);
    const std::string fit = ": CH4 system is over-determined; least-squares solution; ";
    const std::string cause = " above the fit, far outside the models' scatter: the given background or that sensor "
                              "does not fit.";
    int steps = 0, marked = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] < '1' || lines[i][0] > '9' || lines[i].rfind("1 2 3", 0) == 0)
            continue;
        ++steps;
        ASSERT_LT(i + 1, lines.size()) << "period " << steps;
        const std::string& next = lines[i + 1];
        if (next.rfind("       Warning: ", 0) == 0 && next.find(fit) != std::string::npos && next.ends_with(cause))
            ++marked;
        else
            ADD_FAILURE() << "period " << steps << " is followed by: " << next;
    }
    EXPECT_EQ(steps, FieldExamplePeriods);
    EXPECT_EQ(marked, FieldExamplePeriods);
}

TEST_F(FieldExampleTest, NoExampleIsWrittenOverTheFieldExamplesDataFile)
{
    const std::string folder = Folder + "examples";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::ofstream(folder + "/" + FieldExampleDataName, std::ios::binary) << "the user's own data";
    std::vector<std::string> written;
    std::string error;
    EXPECT_FALSE(WriteExampleProjects(folder, written, error, {FieldExample()}));
    EXPECT_EQ(error,
              "The file '" + folder + "/" + FieldExampleDataName + "' is already there; no example was written.");
    std::ifstream kept(folder + "/" + FieldExampleDataName, std::ios::binary);
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "the user's own data");
}

} // namespace
} // namespace vortisan::test
