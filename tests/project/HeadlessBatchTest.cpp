// The unattended run of `vortisan --batch`: its exit codes and its logs. These tests link the core
// alone, without Qt Widgets, so the run cannot make a widget; they also check that it opens no window.
#include "TestApp.h"

#include "project/ExampleProjects.h"
#include "devices/TInputDataFile.h"
#include "project/HeadlessBatch.h"
#include "project/TBatchRunner.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using vortisan::test::EnsureGuiApp;

namespace {

// Two new projects with maps of two sizes, as the examples the batch file lists.
std::vector<TExtraExample> PlainProjects()
{
    std::vector<TExtraExample> examples;
    for (const auto& [name, width, height] : {std::tuple{"Example1.vsx", 800, 600}, std::tuple{"Example2.vsx", 1200, 900}})
        examples.push_back({{name}, [name, width, height](const std::string& folder, std::string& error) {
                                TProject project(width, height);
                                return SaveProjectFile(project, folder + "/" + name, &error);
                            }});
    return examples;
}

QByteArray ReadFileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HeadlessBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        ASSERT_TRUE(Home.isValid());
        Session().Reset();
        Folder = Home.path().toStdString() + "/";
        Configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(Folder + "settings.ini"),
                                                         std::vector<std::string>{}, Folder + "home/");
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(WriteExampleProjects(Folder, written, error, PlainProjects())) << error;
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
        std::ofstream(batch, std::ios::binary) << lines;
        return RunHeadlessBatch(*Configuration, batch);
    }
    QTemporaryDir Home;
    std::string Folder;
    std::unique_ptr<TConfiguration> Configuration;
};

TEST_F(HeadlessBatchTest, AnyProjectThatCannotRunMakesTheExitCodeNonZero)
{
    struct Case
    {
        const char* Lines;
        int ExitCode;
    };
    const Case cases[] = {
        {"Example1.vsx\r\nExample2.vsx\r\n", TBatchResult::AllStepsRan},
        {"Example1.vsx\nMissing.vsx\n", 2}, // the file is not there
        {"Broken.vsx\nExample1.vsx\n", 2}, // the file is no project
        {"Example1.vsx\nnot a project line\n", 2}, // the line names no project file
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.Lines), c.ExitCode) << c.Lines;
}

// A batch file saved as UTF-8 names a project under "dossier é" or "雪" as the file system does; an older
// one in Latin-1 still names its projects.
TEST_F(HeadlessBatchTest, ABatchFileNamesProjectsUnderFoldersWithAccentsAndOtherScripts)
{
    for (const char* folder : {"dossier \xC3\xA9", "\xE9\x9B\xAA"}) {
        ASSERT_TRUE(QDir(Home.path()).mkpath(QString::fromUtf8(folder)));
        TProject project(640, 480);
        std::string error;
        ASSERT_TRUE(SaveProjectFile(project,
                                    Folder + folder +
                                        "/S\xC3\xBC"
                                        "d.vsx",
                                    &error))
            << error;
    }
    Session().Reset();
    const struct
    {
        const char* What;
        std::string Lines;
        int Runs;
    } cases[] = {
        {"UTF-8, a full path and a relative one",
         Folder +
             "dossier \xC3\xA9/S\xC3\xBC"
             "d.vsx\r\n\xE9\x9B\xAA/S\xC3\xBC"
             "d.vsx\r\n",
         2},
        {"Latin-1, as older batch files were saved",
         Folder +
             "dossier \xE9/S\xFC"
             "d.vsx\r\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Run(c.Lines), TBatchResult::AllStepsRan);
        EXPECT_EQ(ReadFileBytes(Folder + "BatchFileLog.dat").count("Running project '"), c.Runs);
    }
}

// The lines of a log file, each ending with CR LF.
std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    const QByteArray bytes = ReadFileBytes(path);
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.chopped(line.endsWith('\r') ? 1 : 0).toStdString());
    return lines;
}

TEST_F(HeadlessBatchTest, EveryBadLineAndFailedProjectIsNamedWithItsReasonInBothLogs)
{
    QDir(QString::fromStdString(Folder)).mkdir(QStringLiteral("Folder.vsx"));
    ASSERT_EQ(Run("Example1.vsx\nMissing.vsx\nFolder.vsx\nBroken.vsx\nnot a project line\n"), 2);
    // "not a project at all" is 20 bytes: too short for a label, so the file is no project.
    const std::vector<std::string> named = {
        "Problem running file 'Missing.vsx'; skipping.",
        "    '" + Folder + "Missing.vsx': no such file.",
        "Problem running file 'Folder.vsx'; skipping.",
        "    '" + Folder + "Folder.vsx': it is a folder.",
        "Unable to run project 'Broken.vsx'.",
        "    '" + Folder + "Broken.vsx': it is not a Vortisan project file.",
        "Not a project file name; skipping the line 'not a project line'.",
    };
    const std::vector<std::string> batchLog = FileLines(Folder + "BatchFileLog.dat");
    const std::vector<std::string> simulationLog = FileLines(Folder + "SimulationLog.log");
    for (const std::string& line : named) {
        EXPECT_EQ(std::count(batchLog.begin(), batchLog.end(), line), 1) << line;
        EXPECT_EQ(std::count(simulationLog.begin(), simulationLog.end(), line), 1) << line;
    }
    // The bad files are those that could not be read; the file that is no project was read.
    EXPECT_EQ(batchLog.back(), "Encountered two bad files out of a total of four specified.");
    EXPECT_EQ(std::count(simulationLog.begin(), simulationLog.end(), "Simulation completed."), 1);
    ASSERT_GE(simulationLog.size(), 2u);
    EXPECT_EQ(
        simulationLog[simulationLog.size() - 2],
        "Vortisan: Batch run completed.  Encountered one bad lines in the list of files.  Check log for details.");
    EXPECT_EQ(simulationLog.back(), "Batch summary: 0 failed steps; 3 of 4 projects did not run.");
}

// A project that loads but cannot run is logged as not run and is no bad file; the summary counts the
// bad files alone, in words below ten, and the exit code still says that not every project ran.
TEST_F(HeadlessBatchTest, AProjectThatLoadsButCannotRunIsNoBadFile)
{
    {
        // An input data file named after a folder: the project loads, and its run stops before its first
        // step.
        ASSERT_TRUE(QDir(QString::fromStdString(Folder)).mkdir(QStringLiteral("data")));
        TProject project(640, 480);
        auto* input = new TInputDataFile(&project, TPoint{100, 100});
        input->SetFileName(Folder + "data/");
        input->SetChannelCount(1);
        ASSERT_TRUE(SaveProjectFile(project, Folder + "Unrunnable.vsx"));
    }
    Session().Reset();
    EXPECT_EQ(Run("Example1.vsx\nMissing.vsx\nUnrunnable.vsx\n"), TBatchResult::SomeProjectsDidNotRun);
    const std::vector<std::string> batchLog = FileLines(Folder + "BatchFileLog.dat");
    EXPECT_EQ(std::count(batchLog.begin(), batchLog.end(), "Unable to run project 'Unrunnable.vsx'."), 1);
    EXPECT_EQ(std::count(batchLog.begin(), batchLog.end(), "Problem running file 'Missing.vsx'; skipping."), 1);
    EXPECT_EQ(batchLog.back(), "Encountered one bad files out of a total of three specified.");
    const std::vector<std::string> simulationLog = FileLines(Folder + "SimulationLog.log");
    ASSERT_GE(simulationLog.size(), 2u);
    EXPECT_EQ(simulationLog[simulationLog.size() - 2],
              "Vortisan: Batch run completed.  Encountered one bad files out of a total of three specified.  "
              "Check log for details.");
    EXPECT_EQ(simulationLog.back(), "Batch summary: 0 failed steps; 2 of 3 projects did not run.");
}

class HeadlessBatchExamplesTest : public ::testing::Test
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
    }
    void TearDown() override
    {
        Configuration.reset();
        Session().Reset();
    }
    QTemporaryDir Home;
    std::string HomePath;
    std::unique_ptr<TConfiguration> Configuration;
};

TEST_F(HeadlessBatchExamplesTest, TheExamplesRunAndAMissingProjectFailsTheRun)
{
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(HomePath + "examples", written, error, PlainProjects())) << error;
    ASSERT_EQ(written.size(), 3u);
    const std::string batch = HomePath + "examples/" + ExampleBatchFileName;
    EXPECT_EQ(written.back(), batch);
    EXPECT_EQ(RunHeadlessBatch(*Configuration, batch), 0);
    const QByteArray log = ReadFileBytes(HomePath + "examples/BatchFileLog.dat");
    EXPECT_TRUE(log.contains("Running project '" + QByteArray::fromStdString(HomePath) + "examples/Example2.vsx'."));
    const QByteArray simulation = ReadFileBytes(HomePath + "examples/SimulationLog.log");
    EXPECT_EQ(simulation.count("Simulation completed.\r\n"), 2);
    EXPECT_TRUE(simulation.contains("Vortisan: Batch run completed."));

    // Relative names resolve against the batch file's folder; a missing project fails the run.
    {
        std::ofstream file(HomePath + "examples/missing.vsq", std::ios::binary);
        file << "Example1.vsx\nNotThere.vsx\n";
    }
    EXPECT_EQ(RunHeadlessBatch(*Configuration, HomePath + "examples/missing.vsq"), 2);
    EXPECT_EQ(RunHeadlessBatch(*Configuration, HomePath + "examples/none.vsq"), 1);
    EXPECT_EQ(Configuration->LastActiveFile, "*") << "a run without a window leaves the last active project";
}

TEST_F(HeadlessBatchExamplesTest, TheRunOpensNoWindow)
{
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(HomePath + "examples", written, error, PlainProjects())) << error;
    EXPECT_EQ(RunHeadlessBatch(*Configuration, HomePath + "examples/" + ExampleBatchFileName), 0);
    EXPECT_TRUE(QGuiApplication::topLevelWindows().isEmpty());
}

} // namespace
