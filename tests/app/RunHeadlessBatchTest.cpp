// The exit code of an unattended batch run for each kind of line that keeps a project from running.
#include "app/ExampleProjects.h"
#include "app/HeadlessBatch.h"
#include "app/UiTestApp.h"
#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class RunHeadlessBatchTest : public ::testing::Test
{
protected:
    // A failed assertion here skips the test's body, but TearDown still runs, and resetting an
    // empty Configuration does nothing.
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(Home.isValid());
        Session().Reset();
        // The slash belongs to Folder because file names are appended to it directly.
        Folder = Home.path().toStdString() + "/";
        Configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(Folder + "settings.ini"),
                                                         std::vector<std::string>{}, Folder + "home/");
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(WriteExampleProjects(Folder, written, error)) << error;
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before a run reads them.
        std::ofstream(Folder + "Broken.vsx", std::ios::binary) << "not a project at all";
    }
    void TearDown() override
    {
        Configuration.reset();
        Session().Reset();
    }
    int Run(const std::string& lines)
    {
        const std::string batch = Folder + "run.vsq";
        // Each run overwrites the same list, beside the projects it names without a folder. Binary
        // mode keeps CR LF and LF just as the case gives them.
        std::ofstream(batch, std::ios::binary) << lines;
        return RunHeadlessBatch(*Configuration, batch);
    }
    QTemporaryDir Home;
    std::string Folder;
    std::unique_ptr<TConfiguration> Configuration;
};

TEST_F(RunHeadlessBatchTest, AnyProjectThatCannotRunMakesTheExitCodeNonZero)
{
    struct Case
    {
        const char* Lines;
        int ExitCode;
    };
    // Each failing list also holds Example1.vsx, which can run, before or after the bad line: one
    // failure is enough for exit code 2, whichever comes first.
    const Case cases[] = {
        {"Example1.vsx\r\nExample2.vsx\r\n", 0},
        {"Example1.vsx\nMissing.vsx\n", 2},          // the file is not there
        {"Broken.vsx\nExample1.vsx\n", 2},           // the file is no project
        {"Example1.vsx\nnot a project line\n", 2},  // the line names no project file
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.Lines), c.ExitCode) << c.Lines;
}

} // namespace
