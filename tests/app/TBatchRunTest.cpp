// Batch runs of the window: the log lines, the counts, the messages and the save question before a batch.
#include "MainFormFixture.h"

#include "project/ExampleProjects.h"
#include "app/TProjectStatusForm.h"
#include "devices/TInputDataFile.h"
#include "project/TProjectFile.h"

#include <QFileInfo>

#include <algorithm>
#include <fstream>

using namespace vortisan::test;

namespace {

// The log's lines, each of which must end with CR LF.
std::vector<std::string> LogLines(const QByteArray& bytes)
{
    std::vector<std::string> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", start);
        if (end < 0) {
            ADD_FAILURE() << "a line without CR LF: " << bytes.mid(start).toStdString();
            break;
        }
        lines.push_back(bytes.mid(start, end - start).toStdString());
        start = end + 2;
    }
    return lines;
}

} // namespace

class TBatchRunTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // The projects are written before the window has one.
        WriteProjectFile(PathOf("good1.vsx"));
        WriteProjectFile(PathOf("good2.vsx"), 1000, 700);
        WriteBytes(PathOf("broken.vsx"), QByteArray("\x12\x00\x00\x00Vortisan Project \x00garbage", 29));
        {
            // A project whose input file has two columns where it is set for one: no line can be used.
            WriteBytes(PathOf("bad.txt"), QByteArray("1,2\n3,4\n"));
            TProject project(800, 600);
            auto* input = new TInputDataFile(&project, TPoint{100, 100});
            input->SetFileName(PathOf("bad.txt"));
            input->SetChannelCount(1);
            std::string why;
            ASSERT_TRUE(SaveProjectFile(project, PathOf("badlines.vsx"), &why)) << why;
        }
        Form->FormActivate();
        Prompts.Clear();
    }
    std::string WriteBatch(const std::string& name, const std::string& text) const
    {
        const std::string path = PathOf(name);
        std::ofstream file(path, std::ios::binary);
        file << text;
        return path;
    }
    std::vector<std::string> BatchLog() const { return LogLines(ReadBytes(PathOf("BatchFileLog.dat"))); }
};

TEST_F(TBatchRunTest, GoodMissingInvalidAndBadLinesAreLoggedAndCounted)
{
    const std::string batch = WriteBatch("list.vsq",
                                         "good1.vsx\r\n"
                                         "missing.vsx\r\n"
                                         "\r\n"
                                         "a line that names no project\n"
                                         "broken.vsx\n" +
                                             PathOf("good2.vsx") + "\n");
    const TBatchResult result = Form->RunBatchFile(batch);
    // Each failure is named with its reason; the summary counts the project lines whose file could not
    // be read, not a file that was read but is no project it can run. The broken file is the 29 bytes of a
    // label and a cut header: reading stops at its end.
    const std::vector<std::string> named = {
        "Problem running file 'missing.vsx'; skipping.",
        "    '" + PathOf("missing.vsx") + "': no such file.",
        "Not a project file name; skipping the line 'a line that names no project'.",
        "Unable to run project 'broken.vsx'.",
        "    '" + PathOf("broken.vsx") + "': damaged at byte 29.",
    };
    std::vector<std::string> expected = {
        "Processing batch file '" + batch + "'.",
        "",
        "Running project '" + PathOf("good1.vsx") + "'.",
    };
    expected.insert(expected.end(), named.begin(), named.end());
    expected.insert(expected.end(),
                    {
                        "Running project '" + PathOf("good2.vsx") + "'.",
                        "Simulation log: '" + PathOf("SimulationLog.log") + "'.",
                        "",
                        "Completed processing batch file '" + batch + "'.",
                        "Encountered one bad files out of a total of four specified.",
                    });
    EXPECT_EQ(BatchLog(), expected);
    EXPECT_EQ(result.ProjectLines, 4);
    EXPECT_EQ(result.Ran, 2);
    EXPECT_EQ(result.BadFiles, 1);
    EXPECT_EQ(result.NotRunnable, 1);
    EXPECT_EQ(result.BadLines, 1);
    EXPECT_FALSE(result.AllRan());
    EXPECT_TRUE(result.Completed());
    EXPECT_EQ(result.ExitCode(), TBatchResult::SomeProjectsDidNotRun);
    // No question and no "not a valid project" message during the batch; one message at its end, which
    // names the bad lines first (the bad files are in the log).
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text,
              "Batch run completed.  Encountered one bad lines in the list of files.  Check log for details.");
    EXPECT_FALSE(Form->IsBatchRunning());
    EXPECT_TRUE(Session().Project.SimulationAtRest) << "each run was rewound for the next project";
    // The log of the runs is kept across the projects of the batch, shown and written beside the batch log.
    const QStringList shown = Form->StatusForm()->LogLines();
    EXPECT_EQ(shown.count(QStringLiteral("Simulation completed.")), 2);
    const std::vector<std::string> written = LogLines(ReadBytes(PathOf("SimulationLog.log")));
    EXPECT_EQ(std::count(written.begin(), written.end(), "Simulation completed."), 2);
    for (const std::string& line : named) {
        EXPECT_TRUE(shown.contains(QString::fromStdString(line))) << line;
        EXPECT_EQ(std::count(written.begin(), written.end(), line), 1) << line;
    }
    // Its last line counts the failed steps and the projects that did not run.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "Batch summary: 0 failed steps; 2 of 4 projects did not run; 0 data lines skipped.");
    // The user's untitled project is back.
    EXPECT_EQ(Title(), "Vortisan - [untitled project]");
    EXPECT_TRUE(Form->GetFileName().empty());
}

// A project that ran but whose step produced nothing is named with its failed steps in the batch log; the
// status window's log, and the simulation log written beside the batch log, end with the count.
TEST_F(TBatchRunTest, FailedStepsAreCountedInTheLogs)
{
    const std::string batch = WriteBatch("list.vsq", "good1.vsx\nbadlines.vsx\n");
    const TBatchResult result = Form->RunBatchFile(batch);
    EXPECT_EQ(result.Ran, 2);
    EXPECT_EQ(result.FailedSteps, 1);
    EXPECT_EQ(result.ExitCode(), TBatchResult::SomeStepsFailed);
    const std::vector<std::string> log = BatchLog();
    const auto running = std::find(log.begin(), log.end(), "Running project '" + PathOf("badlines.vsx") + "'.");
    ASSERT_NE(running, log.end());
    ASSERT_NE(running + 1, log.end());
    EXPECT_EQ(*(running + 1),
              "    '" + PathOf("badlines.vsx") + "': 1 of 1 steps produced no results (see the simulation log).");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Batch run completed.  Check log for details."});
    // Its line of two columns after the header line was skipped.
    const std::string last =
        "Batch summary: 1 failed steps in 1 of 2 projects that ran; 0 of 2 projects did not run; 1 data lines skipped.";
    const QStringList shown = Form->StatusForm()->LogLines();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back().toStdString(), last);
    const std::vector<std::string> written = LogLines(ReadBytes(PathOf("SimulationLog.log")));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), last);
    EXPECT_EQ(
        std::count(written.begin(), written.end(), "Step 1 produced no results: its data source found no usable line."),
        1);
}

TEST_F(TBatchRunTest, TheMessageNamesBadFilesWhenEveryLineNamesAProject)
{
    const std::string batch = WriteBatch("list.vsq", "good1.vsx\nmissing.vsx\ngood2.vsx\n");
    Form->RunBatchFile(batch);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text,
              "Batch run completed.  Encountered one bad files out of a total of three "
              "specified.  Check log for details.");
    Prompts.Clear();
    Form->RunBatchFile(WriteBatch("clean.vsq", "good1.vsx\n"));
    EXPECT_EQ(Prompts.Messages().at(0).Text, "Batch run completed.  Check log for details.");
    EXPECT_EQ(BatchLog().back(), "Completed processing batch file '" + PathOf("clean.vsq") + "'.");
}

TEST_F(TBatchRunTest, CountsFromTenOnAreWrittenInDigits)
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "no project here " + std::to_string(i) + "\n";
    text += "good1.vsx\n";
    Form->RunBatchFile(WriteBatch("list.vsq", text));
    EXPECT_EQ(Prompts.Messages().at(0).Text,
              "Batch run completed.  Encountered 12 bad lines in the list of files.  Check log for details.");
}

TEST_F(TBatchRunTest, MoreThanAHundredBadLinesStopTheBatch)
{
    std::string text;
    for (int i = 0; i < 101; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += "good1.vsx\n";
    const std::string batch = WriteBatch("list.vsq", text);
    const TBatchResult result = Form->RunBatchFile(batch);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.ProjectLines, 0);
    EXPECT_EQ(result.NotBegun, 1) << "the project after the bad lines";
    std::vector<std::string> expected = {"Processing batch file '" + batch + "'.", ""};
    for (int i = 0; i < 101; ++i)
        expected.push_back("Not a project file name; skipping the line 'line " + std::to_string(i) + "'.");
    expected.insert(expected.end(),
                    {"Simulation log: '" + PathOf("SimulationLog.log") + "'.", "",
                     "Stopped processing batch file  '" + batch + "' on request."});
    EXPECT_EQ(BatchLog(), expected);
    EXPECT_EQ(
        MessageTexts(),
        (std::vector<std::string>{"Bad data found.  File must contain only valid project file names, one per line.",
                                  "Batch run stopped.  Check log for details of run."}));
}

TEST_F(TBatchRunTest, StopEndsTheBatchAfterTheCurrentProject)
{
    const std::string batch = WriteBatch("list.vsq", "good1.vsx\ngood2.vsx\n");
    // The projects get data for many steps; Stop is pressed in the second step of the first one.
    TTestSources sources;
    sources.Steps = 100;
    DataSourcesScope scope(sources);
    bool pauseOffered = true;
    sources.BetweenSteps = [&](int steps) {
        if (steps == 2 && Button("StopSpeedButton")->isEnabled()) {
            pauseOffered = Button("PauseSpeedButton")->isEnabled();
            Click("StopSpeedButton");
        }
    };
    const TBatchResult result = Form->RunBatchFile(batch);
    EXPECT_FALSE(pauseOffered) << "a batch cannot be paused";
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.ProjectLines, 1);
    const std::vector<std::string> expected = {"Processing batch file '" + batch + "'.",
                                               "",
                                               "Running project '" + PathOf("good1.vsx") + "'.",
                                               "Simulation log: '" + PathOf("SimulationLog.log") + "'.",
                                               "",
                                               "Stopped processing batch file  '" + batch + "' on request."};
    EXPECT_EQ(BatchLog(), expected);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Batch run stopped.  Check log for details of run."});
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    // The summary counts the project the stop kept from beginning among those that did not run.
    EXPECT_EQ(result.NotBegun, 1);
    const std::vector<std::string> written = LogLines(ReadBytes(PathOf("SimulationLog.log")));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "Batch summary: 0 failed steps; 1 of 2 projects did not run (1 not begun); 0 data "
                              "lines skipped; the batch was stopped.");
}

TEST_F(TBatchRunTest, AMissingBatchFileRunsNothing)
{
    const TBatchResult result = Form->RunBatchFile(PathOf("none.vsq"));
    EXPECT_FALSE(result.BatchFileOpened);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Unable to open the specified batch file."});
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(PathOf("BatchFileLog.dat"))) &&
                 !ReadBytes(PathOf("BatchFileLog.dat")).isEmpty());
}

TEST_F(TBatchRunTest, TheUsersProjectComesBackAfterTheBatchWithItsChangesAndWithoutAQuestion)
{
    // The user's own project, larger than the batch's, opened and then changed without being saved.
    Form->OpenProjectFile(PathOf("good2.vsx"));
    ASSERT_EQ(Form->GetFileName(), PathOf("good2.vsx"));
    const QByteArray onDisc = ReadBytes(PathOf("good2.vsx"));
    Form->GetProject()->ResizeMap(1300, 900);
    Form->GetProject()->SetModified(true);
    ASSERT_TRUE(Form->GetProject()->IsModified());

    Prompts.ScriptFileName(WriteBatch("list.vsq", "good1.vsx\nmissing.vsx\n"));
    Trigger("BatchRunMI");
    ASSERT_EQ(Prompts.FileQuestions().size(), 1u);
    const TFileQuestion& asked = Prompts.FileQuestions()[0];
    EXPECT_EQ(asked.Title, "Open Batch File");
    EXPECT_EQ(asked.Filter, "Vortisan batch file (*.*)|*.*");
    EXPECT_EQ(asked.DefaultExtension, "vsq");
    EXPECT_EQ(Session().Program.Folders.BatchFileFolder, HomePath);
    // No save question: nothing of the user's project is lost.
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"Batch run completed.  Encountered one bad files out of a total of "
                                       "two specified.  Check log for details."});
    ASSERT_NE(Form->GetProject(), nullptr);
    EXPECT_EQ(Form->GetFileName(), PathOf("good2.vsx"));
    EXPECT_EQ(Form->GetProject()->MapWidth, 1300);
    EXPECT_EQ(Form->GetProject()->MapHeight, 900);
    EXPECT_TRUE(Form->GetProject()->IsModified());
    EXPECT_EQ(Title(), "Vortisan - " + PathOf("good2.vsx") + " [Modified]");
    EXPECT_EQ(ReadBytes(PathOf("good2.vsx")), onDisc) << "the file itself is untouched";
}
