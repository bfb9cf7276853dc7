// The forward example as --write-examples writes it: a copy of its folder, run without a person, writes
// its predictions and its profile plot's per-step file beside itself.
#include "TestApp.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "core/ForwardExample.h"
#include "core/ProgramHomeFixture.h"
#include "core/SmallForwardExample.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TForwardLSModel.h"
#include "platform/SettingsStore.h"
#include "platform/ShellView.h"
#include "project/ExampleProjects.h"
#include "project/HeadlessBatch.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

class ForwardExampleTest : public ProgramHomeFixture
{};

TEST_F(ForwardExampleTest, ACopiedForwardExampleWritesItsPredictionsAndProfilesBesideItself)
{
    const std::string original = Folder + "examples", copy = Folder + "copy";
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(original, written, error, {ForwardExample()})) << error;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(copy)));
    for (const std::string& name : {ForwardExampleProjectName, ForwardExampleDataName, ExampleBatchFileName})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(original + "/" + name), QString::fromStdString(copy + "/" + name)));
    ASSERT_TRUE(QDir(QString::fromStdString(original)).removeRecursively());

    // Fewer particles keep the test quick: the copy is opened, given 2,000 and saved again.
    const std::string project = copy + "/" + ForwardExampleProjectName;
    {
        HeadlessShellView view;
        ShellViewScope scope(view);
        std::unique_ptr<TProject> opened = OpenProjectFile(project, &error);
        ASSERT_NE(opened, nullptr) << error;
        auto* model = dynamic_cast<TForwardLSModel*>(opened->Atmosphere->ConcentrationField->ForwardModel);
        ASSERT_NE(model, nullptr);
        model->SetParticleNumber(2000);
        ASSERT_TRUE(SaveProjectFile(*opened, project, &error)) << error;
        opened.reset();
        Session().Reset();
    }
    EXPECT_EQ(RunHeadlessBatch(*Configuration, copy + "/" + ExampleBatchFileName, true), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(original))) << "nothing is written to the original";

    // Every period gives the line sensor more than the background over its 100 m path (1200 ug/m^3 x
    // 100 m): it spans the plumes whichever way the wind swings; the tower sensor never less than the
    // background.
    const auto steps = ForwardStepLines(copy + "/" + ForwardExampleOutputName);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(ForwardExamplePeriods));
    for (std::size_t k = 0; k < steps.size(); ++k) {
        ASSERT_EQ(steps[k].size(), 3u) << "period " << k + 1;
        EXPECT_EQ(steps[k][0], static_cast<double>(k + 1));
        EXPECT_GT(steps[k][1], 1200.0 * 100.0) << "period " << k + 1;
        EXPECT_GE(steps[k][2], 1200.0) << "period " << k + 1;
    }
    // The profile plot's file: a block per step.
    std::ifstream profile(copy + "/" + ForwardExampleProfileName, std::ios::binary);
    ASSERT_TRUE(profile.is_open());
    int blocks = 0;
    for (std::string line; std::getline(profile, line);)
        blocks += line.rfind("Step ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(blocks, ForwardExamplePeriods);
    Session().Reset();
}

// The file without the lines that say when it was written and from which project file.
std::string WithoutDateAndProject(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string text;
    for (std::string line; std::getline(file, line);)
        if (line.rfind("Date: ", 0) != 0 && line.rfind("Originating project file: ", 0) != 0)
            text += line + "\n";
    return text;
}

// A multimeter cabled to the tower sensor's prediction only shows it: the sensor's value is not valid
// from the start of each step until the LS algebra has solved it, and the meter hears of the sensor's
// changes in between. The run with the meter writes every period's line, and its output and profile
// files are those of the run without it (the same seed: the same bytes, but the date and
// the project file named).
TEST_F(ForwardExampleTest, AMultimeterOnTheTowerSensorsConcentrationLeavesEveryPeriodAsTheExampleGivesIt)
{
    const std::string plain = Folder + "plain", metered = Folder + "metered";
    WriteSmallForwardExample(plain, false);
    ASSERT_FALSE(HasFatalFailure());
    WriteSmallForwardExample(metered, true);
    ASSERT_FALSE(HasFatalFailure());
    for (const std::string& folder : {plain, metered}) {
        EXPECT_EQ(RunHeadlessBatch(*Configuration, folder + "/" + ExampleBatchFileName, true), 0) << folder;
        Session().Reset();
    }

    const std::string output = metered + "/" + ForwardExampleOutputName;
    const auto steps = ForwardStepLines(output);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(ForwardExamplePeriods)) << WithoutDateAndProject(output);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        ASSERT_EQ(steps[k].size(), 3u) << "period " << k + 1;
        EXPECT_EQ(steps[k][0], static_cast<double>(k + 1));
        EXPECT_GE(steps[k][2], 1200.0) << "period " << k + 1 << ": the background at least";
    }
    EXPECT_EQ(WithoutDateAndProject(output).find("Object error reported"), std::string::npos);
    EXPECT_EQ(WithoutDateAndProject(output), WithoutDateAndProject(plain + "/" + ForwardExampleOutputName));
    EXPECT_EQ(WithoutDateAndProject(metered + "/" + ForwardExampleProfileName),
              WithoutDateAndProject(plain + "/" + ForwardExampleProfileName));
}

// Two writes of the example, at two moments, hold the same seed: their runs predict the same numbers.
TEST_F(ForwardExampleTest, TheExampleIsWrittenWithTheSameSeedEveryTime)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::vector<uint32_t> seeds;
    for (uint32_t clock : {11u, 22u}) {
        Session().Reset();
        // Where a new project takes its seed from otherwise: the moment it is made.
        TProject::SetSeedSource([clock] { return clock; });
        const std::string folder = home.path().toStdString() + "/examples" + std::to_string(clock);
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(WriteExampleProjects(folder, written, error, {ForwardExample()})) << error;
        std::unique_ptr<TProject> opened = OpenProjectFile(folder + "/" + ForwardExampleProjectName, &error);
        ASSERT_NE(opened, nullptr) << error;
        seeds.push_back(opened->GetRandomSeed());
    }
    TProject::SetSeedSource({});
    Session().Reset();
    EXPECT_EQ(seeds[0], seeds[1]);
    EXPECT_NE(seeds[0], 11u);
}

} // namespace
} // namespace vortisan::test
