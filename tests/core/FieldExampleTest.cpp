// The field example from its writing to its output file: written into a scratch folder with the other
// examples, run without a person, and its output file holding the rate it was made with.
#include "TestApp.h"

#include "core/FieldExample.h"
#include "dispersion/TCatalogManager.h"
#include "platform/SettingsStore.h"
#include "project/ExampleProjects.h"
#include "project/HeadlessBatch.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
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

class FieldExampleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        ASSERT_TRUE(Home.isValid());
        Session().Reset();
        HomePath = Home.path().toStdString() + "/";
        Configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(HomePath + "settings.ini"),
                                                         std::vector<std::string>{}, HomePath + "home/");
        Catalogs = std::make_unique<TCatalogManager>();
    }
    void TearDown() override
    {
        Catalogs.reset();
        Configuration.reset();
        Session().Reset();
    }
    QTemporaryDir Home;
    std::string HomePath;
    std::unique_ptr<TConfiguration> Configuration;
    std::unique_ptr<TCatalogManager> Catalogs;
};

// The data were made by the forward LS model (a grid of point sources standing in for the area source);
// the backward LS model at its default 50,000 particles solves them. The two models describe one surface
// layer, so over the periods the rate found must average to the true 50 ug m^-2 s^-1 within 10 %; the
// upwind sensor, outside the plume, gives the background of 1200 ug/m^3. The example is run as a copy of
// its folder, the original gone: it reads and writes its own files.
TEST_F(FieldExampleTest, ACopiedExampleRecoversTheRateOfTheForwardModelsData)
{
    const std::string original = HomePath + "examples";
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(original, written, error, {FieldExample()})) << error;
    EXPECT_EQ(written.size(), 3u) << "the field example, its data file and the batch file";
    const std::string copy = HomePath + "copy";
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

TEST_F(FieldExampleTest, NoExampleIsWrittenOverTheFieldExamplesDataFile)
{
    const std::string folder = HomePath + "examples";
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
