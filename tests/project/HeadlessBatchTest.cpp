// The unattended run of `vortisan --batch`: its exit codes and its logs. These tests link the core
// alone, without Qt Widgets, so the run cannot make a widget; they also check that it opens no window.
#include "TestApp.h"

#include "project/ConfiguredHomeFixture.h"
#include "project/ExampleProjects.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "platform/TCheckedFile.h"
#include "platform/TTerminationSignals.h"
#include "project/TClock.h"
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
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <csignal>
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

class HeadlessBatchTest : public vortisan::test::ConfiguredHomeFixture
{
protected:
    void SetUp() override
    {
        ConfiguredHomeFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(WriteExampleProjects(Folder, written, error, PlainProjects())) << error;
        std::ofstream(Folder + "Broken.vsx", std::ios::binary) << "not a project at all";
    }
    int Run(const std::string& lines)
    {
        const std::string batch = Folder + "run.vsq";
        std::ofstream(batch, std::ios::binary) << lines;
        return RunHeadlessBatch(*Configuration, batch);
    }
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
        {"Example3.VSX\n", TBatchResult::AllStepsRan}, // the extension in capitals names a project too
    };
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Folder + "Example1.vsx"), QString::fromStdString(Folder + "Example3.VSX")));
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
    EXPECT_EQ(simulationLog.back(), "Batch summary: 0 failed steps; 3 of 4 projects did not run; 0 data lines skipped.");
}

// A line with a NUL names no file: one message for it, with '?' where the NUL was, and no NUL in the
// logs. A project path too long for a line says so rather than that it names no project.
TEST_F(HeadlessBatchTest, ALineWithANulOrAPathTooLongIsSkippedWithItsOwnReason)
{
    const std::string longPath = Folder + std::string(4275, 'd') + "/Example1.vsx";
    ASSERT_EQ(Run(std::string("Exam\0ple1.vsx\n", 14) + longPath + "\n"), 2);
    const QByteArray batchLog = ReadFileBytes(Folder + "BatchFileLog.dat");
    const QByteArray simulationLog = ReadFileBytes(Folder + "SimulationLog.log");
    for (const QByteArray& log : {batchLog, simulationLog}) {
        EXPECT_FALSE(log.contains('\0'));
        EXPECT_EQ(log.count("Not a project file name; skipping the line 'Exam?ple1.vsx'."), 1) << log.toStdString();
        EXPECT_EQ(log.count("The line is too long for a project file name (at most 4095 characters); skipping the line '" +
                            QByteArray::fromStdString(longPath.substr(0, 200)) + "...'."),
                  1);
    }
}

// DEL and the C1 characters (U+0085 is a line end to some readers) are control characters as a NUL is:
// their lines name no file and reach neither log raw. The limit of a line counts characters: 3,004 of
// them in 6,004 bytes are a name, whose file is looked for.
TEST_F(HeadlessBatchTest, ALineWithDelOrAC1CharacterNamesNoFileAndTheLineLimitCountsCharacters)
{
    std::string accents;
    for (int i = 0; i < 3000; ++i)
        accents += "\xc3\xa9";
    ASSERT_EQ(Run("Exam\x7fple1.vsx\nExam\xc2\x85ple1.vsx\nExam\xc2\x9fple1.vsx\n" + accents + ".vsx\n"), 2);
    for (const char* name : {"BatchFileLog.dat", "SimulationLog.log"}) {
        const QByteArray log = ReadFileBytes(Folder + name);
        for (const char raw : {'\x7f', '\x85', '\x9f'})
            EXPECT_FALSE(log.contains(raw)) << name << ": " << int(static_cast<unsigned char>(raw));
        EXPECT_EQ(log.count("Not a project file name; skipping the line 'Exam?ple1.vsx'."), 3) << log.toStdString();
        EXPECT_EQ(log.count("too long"), 0) << name;
        EXPECT_EQ(log.count("Problem running file '"), 1) << name;
    }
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
    EXPECT_EQ(simulationLog.back(), "Batch summary: 0 failed steps; 2 of 3 projects did not run; 0 data lines skipped.");
}

// A project of a data file and a data logger that writes its one column, saved under the name.
void SaveLoggingProject(const std::string& folder, const std::string& name, const std::string& data, int headerLines,
                        const std::string& output)
{
    {
        // The project and its objects go before the session is reset.
        TProject project(640, 480);
        auto* input = new TInputDataFile(&project, TPoint{100, 100});
        input->SetFileName(folder + data);
        input->HeaderLineCount = headerLines;
        input->SetChannelCount(1);
        auto* logger = new TDataLogger(&project, TPoint{200, 100});
        logger->SetFileName(output);
        logger->InsertColumn(0)->ConnectFrom(input->GetDataBus().GetChannel(0));
        EXPECT_TRUE(SaveProjectFile(project, folder + name));
    }
    Session().Reset();
}

// A FIFO, a folder or a device where a project's data file should be: the project does not run, and the
// logs name the file by its whole path with what stands there, rather than call it missing.
TEST_F(HeadlessBatchTest, AFifoAFolderOrADeviceAsTheDataFileIsNamedForWhatItIs)
{
    ASSERT_EQ(::mkfifo((Folder + "data.fifo").c_str(), 0600), 0);
    ASSERT_TRUE(QDir(QString::fromStdString(Folder)).mkdir(QStringLiteral("data.dir")));
    struct Case
    {
        const char* Stored; // as the project keeps it: beside the project, or a whole path
        std::string Shown;
        const char* What;
    };
    const Case cases[] = {
        {"data.fifo", Folder + "data.fifo", "is a FIFO (a named pipe), not a file"},
        {"data.dir", Folder + "data.dir", "is a folder, not a file"},
        {"/dev/null", "/dev/null", "is a device, not a file"},
        {"gone.txt", Folder + "gone.txt", "does not exist"},
    };
    for (const Case& c : cases) {
        {
            TProject project(640, 480);
            auto* input = new TInputDataFile(&project, TPoint{100, 100});
            input->SetFileName(c.Stored);
            input->SetChannelCount(1);
            ASSERT_TRUE(SaveProjectFile(project, Folder + "Data.vsx"));
        }
        Session().Reset();
        EXPECT_EQ(Run("Data.vsx\n"), TBatchResult::SomeProjectsDidNotRun) << c.Stored;
        const std::vector<std::string> batchLog = FileLines(Folder + "BatchFileLog.dat");
        const std::string told = "    '" + Folder + "Data.vsx': the data file \"" + c.Shown + "\" of Input Data File 1 " +
            c.What + ".";
        EXPECT_EQ(std::count(batchLog.begin(), batchLog.end(), told), 1) << told;
    }
}

// An object's name from a damaged file may hold control characters (an escape sequence, a carriage
// return, the C1 character NEL): the lines that name it in the batch log and the simulation log show each as
// "?", as every other line of the logs does, so that no line is broken and no terminal showing a log is
// steered.
TEST_F(HeadlessBatchTest, AnObjectNameWithControlCharactersIsShownWithQuestionMarksInBothLogs)
{
    {
        TProject project(640, 480);
        auto* input = new TInputDataFile(&project, TPoint{100, 100});
        input->Name = "Input \x1b[31mred\r\xC2\x85";
        input->SetFileName("gone.txt");
        input->SetChannelCount(1);
        ASSERT_TRUE(SaveProjectFile(project, Folder + "Data.vsx"));
    }
    Session().Reset();
    EXPECT_EQ(Run("Data.vsx\n"), TBatchResult::SomeProjectsDidNotRun);
    const std::string told =
        "    '" + Folder + "Data.vsx': the data file \"" + Folder + "gone.txt\" of Input ?[31mred?? does not exist.";
    for (const char* log : {"BatchFileLog.dat", "SimulationLog.log"}) {
        SCOPED_TRACE(log);
        const QByteArray bytes = ReadFileBytes(Folder + log);
        for (const char* control : {"\x1b", "red\r", "\x85"})
            EXPECT_EQ(bytes.indexOf(control), -1) << ::testing::PrintToString(bytes.toStdString());
        const std::vector<std::string> lines = FileLines(Folder + log);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1) << ::testing::PrintToString(lines);
    }
}

// A data source that gives no usable line leaves its run without results: the exit code says so, and
// the simulation log's summary counts the lines it skipped.
TEST_F(HeadlessBatchTest, ARunWhoseDataGiveNoUsableLineIsAFailedRun)
{
    struct Case
    {
        const char* What;
        const char* Data;
        int ExitCode;
        const char* Summary;
    };
    const Case cases[] = {
        {"an empty file", "", TBatchResult::SomeStepsFailed, "Batch summary: 1 failed steps in 1 of 1 projects "
                                                             "that ran; 0 of 1 projects did not run; 0 data lines "
                                                             "skipped."},
        {"a header alone", "Reading\r\n", TBatchResult::SomeStepsFailed, nullptr},
        {"one good line after a bad one", "Reading\r\n1,2\r\n7\r\n", TBatchResult::AllStepsRan,
         "Batch summary: 0 failed steps; 0 of 1 projects did not run; 1 data lines skipped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::ofstream(Folder + "data.txt", std::ios::binary) << c.Data;
        SaveLoggingProject(Folder, "Data.vsx", "data.txt", 1, Folder + "out.dat");
        EXPECT_EQ(Run("Data.vsx\n"), c.ExitCode);
        const std::vector<std::string> log = FileLines(Folder + "SimulationLog.log");
        ASSERT_FALSE(log.empty());
        if (c.Summary != nullptr) {
            EXPECT_EQ(log.back(), c.Summary);
        }
        if (c.ExitCode != TBatchResult::AllStepsRan) {
            EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                    [](const std::string& line) {
                                        return line.starts_with("Step 1 produced no results: its data source ") &&
                                            line.ends_with(" no usable line.");
                                    }),
                      1);
        }
    }
}

// An output file may not take the place of the batch's logs, as it may not take the project's.
TEST_F(HeadlessBatchTest, AnOutputFileNamedAsALogOfTheBatchIsRefused)
{
    std::ofstream(Folder + "data.txt", std::ios::binary) << "Reading\r\n1\r\n2\r\n";
    for (const char* log : {"SimulationLog.log", "BatchFileLog.dat"}) {
        SCOPED_TRACE(log);
        SaveLoggingProject(Folder, "Logs.vsx", "data.txt", 1, Folder + log);
        EXPECT_EQ(Run("Logs.vsx\n"), TBatchResult::SomeProjectsDidNotRun);
        const std::vector<std::string> simulationLog = FileLines(Folder + "SimulationLog.log");
        const std::vector<std::string> batchLog = FileLines(Folder + "BatchFileLog.dat");
        ASSERT_FALSE(simulationLog.empty());
        ASSERT_FALSE(batchLog.empty());
        EXPECT_EQ(simulationLog.back().rfind("Batch summary: ", 0), 0u) << "the log is the batch's own";
        EXPECT_EQ(batchLog.front(), "Processing batch file '" + Folder + "run.vsq'.");
        EXPECT_NE(std::find_if(simulationLog.begin(), simulationLog.end(),
                               [](const std::string& line) {
                                   return line.find("(it is a log of the batch run)") != std::string::npos;
                               }),
                  simulationLog.end());
    }
}

TEST_F(HeadlessBatchTest, ABlankFirstLineIsNoBadLine)
{
    EXPECT_EQ(Run("\r\nExample1.vsx\r\n"), TBatchResult::AllStepsRan);
    EXPECT_EQ(Run("   \nExample1.vsx\n"), TBatchResult::AllStepsRan);
}

// The logs that cannot be written: the batch cannot tell what it did, so standard error tells, and the
// exit code is that of a batch whose logs failed.
TEST_F(HeadlessBatchTest, ALogThatCannotBeWrittenIsToldOnStandardErrorAndFailsTheBatch)
{
    {
        TSimulatedFullDisc disc(Folder + "SimulationLog.log", 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run("Example1.vsx\n"), TBatchResult::NotStarted);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("The simulation log '" + Folder + "SimulationLog.log' could not be written (No space "
                            "left on device)."),
                  std::string::npos)
            << told;
        EXPECT_EQ(FileLines(Folder + "BatchFileLog.dat").back(),
                  "Completed processing batch file '" + Folder + "run.vsq'.");
    }
    {
        // Room for part of the batch log's first line: the batch ran, and nothing claims that it did not.
        TSimulatedFullDisc disc(Folder + "BatchFileLog.dat", 40);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run("Example1.vsx\n"), TBatchResult::NotStarted);
        const std::string told = testing::internal::GetCapturedStderr();
        const std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_NE(told.find("The batch log '" + Folder + "BatchFileLog.dat' could not be written (No space left on "
                            "device)."),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find("could not run"), std::string::npos) << told;
        EXPECT_NE(shown.find("Batch run completed.  The batch log could not be written (No space left on device)."),
                  std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("Check log for details"), std::string::npos) << shown;
        const std::vector<std::string> simulationLog = FileLines(Folder + "SimulationLog.log");
        EXPECT_EQ(simulationLog.back().rfind("Batch summary: 0 failed steps;", 0), 0u);
    }
}

// A signal that the program took while only its start listened (the event loop read it then, for no
// part that could stop anything) keeps the batch that begins afterwards from beginning: none of its
// projects is read or run, and both logs say that the batch was stopped at the signal.
TEST_F(HeadlessBatchTest, ASignalTakenBeforeTheBatchBeganKeepsItFromBeginning)
{
    TTerminationSignals program(nullptr);
    ASSERT_TRUE(program.Installed());
    std::raise(SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (program.Received().empty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(program.Received(), "SIGTERM");

    EXPECT_EQ(Run("Example1.vsx\nExample2.vsx\n"), TBatchResult::SomeProjectsDidNotRun);
    const std::vector<std::string> batchLog = FileLines(Folder + "BatchFileLog.dat");
    for (const std::string& line : batchLog)
        EXPECT_EQ(line.find("Example"), std::string::npos) << line;
    ASSERT_FALSE(batchLog.empty());
    EXPECT_EQ(batchLog.back(), "    The program was asked to end (SIGTERM).");
    const std::vector<std::string> simulationLog = FileLines(Folder + "SimulationLog.log");
    ASSERT_FALSE(simulationLog.empty());
    EXPECT_EQ(simulationLog.back(), "Batch summary: 0 failed steps; 2 of 2 projects did not run (2 not begun); 0 data "
                                    "lines skipped; the batch was stopped (SIGTERM).");
}

// SIGTERM (a scheduler's time limit) or Ctrl-C during a run: the run stops as Stop stops it, its output
// file stays with a last line that says where and why it ends, and the batch ends as a stopped batch.
TEST_F(HeadlessBatchTest, ASignalStopsTheRunAsStopDoesAndMarksItsFiles)
{
    // Lines enough for a run that outlasts a few rounds of the event loop.
    constexpr int lines = 5000;
    std::string data = "Reading\r\n";
    for (int i = 1; i <= lines; ++i)
        data += std::to_string(i) + "\r\n";
    std::ofstream(Folder + "data.txt", std::ios::binary) << data;
    SaveLoggingProject(Folder, "Long.vsx", "data.txt", 1, Folder + "out.dat");
    // The signal arrives once a step has ended.
    bool raised = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&raised] {
        const TProject* project = CurrentProject();
        if (!raised && project != nullptr && project->Clock != nullptr && project->Clock->StepCount >= 1) {
            raised = true;
            std::raise(SIGTERM);
        }
    });
    watch.start(0);
    EXPECT_EQ(Run("Long.vsx\nExample1.vsx\n"), TBatchResult::SomeProjectsDidNotRun);
    watch.stop();
    ASSERT_TRUE(raised);
    const std::vector<std::string> output = FileLines(Folder + "out.dat");
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back().rfind("Run stopped after step ", 0), 0u) << output.back();
    EXPECT_NE(output.back().find(" before its end: the program was asked to end (SIGTERM)."), std::string::npos)
        << output.back();
    EXPECT_LT(std::count_if(output.begin(), output.end(),
                            [](const std::string& line) { return !line.empty() && std::isdigit(line[0]) != 0; }),
              lines);
    const std::vector<std::string> batchLog = FileLines(Folder + "BatchFileLog.dat");
    EXPECT_EQ(batchLog.back(), "    The program was asked to end (SIGTERM).");
    const std::vector<std::string> simulationLog = FileLines(Folder + "SimulationLog.log");
    ASSERT_FALSE(simulationLog.empty());
    EXPECT_TRUE(simulationLog.back().ends_with("; the batch was stopped (SIGTERM).")) << simulationLog.back();
    EXPECT_EQ(std::count(batchLog.begin(), batchLog.end(), "Running project '" + Folder + "Example1.vsx'."), 0)
        << "the batch ends after the project the signal stopped";
}

class HeadlessBatchExamplesTest : public vortisan::test::ConfiguredHomeFixture
{
};

TEST_F(HeadlessBatchExamplesTest, TheExamplesRunAndAMissingProjectFailsTheRun)
{
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(Folder + "examples", written, error, PlainProjects())) << error;
    ASSERT_EQ(written.size(), 3u);
    const std::string batch = Folder + "examples/" + ExampleBatchFileName;
    EXPECT_EQ(written.back(), batch);
    EXPECT_EQ(RunHeadlessBatch(*Configuration, batch), 0);
    const QByteArray log = ReadFileBytes(Folder + "examples/BatchFileLog.dat");
    EXPECT_TRUE(log.contains("Running project '" + QByteArray::fromStdString(Folder) + "examples/Example2.vsx'."));
    const QByteArray simulation = ReadFileBytes(Folder + "examples/SimulationLog.log");
    EXPECT_EQ(simulation.count("Simulation completed.\r\n"), 2);
    EXPECT_TRUE(simulation.contains("Vortisan: Batch run completed."));

    // Relative names resolve against the batch file's folder; a missing project fails the run.
    {
        std::ofstream file(Folder + "examples/missing.vsq", std::ios::binary);
        file << "Example1.vsx\nNotThere.vsx\n";
    }
    EXPECT_EQ(RunHeadlessBatch(*Configuration, Folder + "examples/missing.vsq"), 2);
    EXPECT_EQ(RunHeadlessBatch(*Configuration, Folder + "examples/none.vsq"), 1);
    EXPECT_EQ(Configuration->LastActiveFile, "*") << "a run without a window leaves the last active project";
}

TEST_F(HeadlessBatchExamplesTest, TheRunOpensNoWindow)
{
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(Folder + "examples", written, error, PlainProjects())) << error;
    EXPECT_EQ(RunHeadlessBatch(*Configuration, Folder + "examples/" + ExampleBatchFileName), 0);
    EXPECT_TRUE(QGuiApplication::topLevelWindows().isEmpty());
}

} // namespace
