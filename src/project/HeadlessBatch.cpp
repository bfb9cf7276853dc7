/*
 * Runs a batch of projects without a window and returns the exit code for the process.
 * RunHeadlessBatch puts a prompter, an event pump and a shell view in place, then hands a batch
 * runner the host that loads, runs and deletes one project at a time. Log lines from the view and
 * messages from the prompter flow through the view's sink into the runner's simulation log. The
 * callbacks hold references to local objects, so the order in which these are declared and
 * released matters. After the run the results are reported on the standard streams.
 */
#include "project/HeadlessBatch.h"

#include "mapobjects/Strings.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"
#include "platform/QtEventPump.h"
#include "platform/ShellView.h"
#include "platform/TTerminationSignals.h"
#include "project/TBatchPrompter.h"
#include "project/TBatchRunner.h"
#include "project/TClock.h"
#include "mapobjects/TProjectSizeLimits.h"
#include "mapobjects/TProjectStream.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSimulationLog.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// The shell of an unattended run: it shows nothing and sends every line of the simulation log to the
// log file.
class TBatchShellView : public HeadlessShellView
{
public:
    // The three callbacks are filled in after the view is made, so each use first tests that its
    // function is set.
    std::function<void(const std::string&)> LogSink;
    std::function<std::string()> ProjectFileName;
    std::function<bool()> Running;

    // The other log methods of this class send their lines through here, so the sink is their
    // single way out.
    void AddLogLine(const std::string& text) override
    {
        if (LogSink)
            LogSink(text);
    }
    void LogRunEvent(int event, int) override
    {
        for (const std::string& line : RunEventLogLines(event, ProjectFileName ? ProjectFileName() : std::string()))
            AddLogLine(line);
    }
    void LogMapObjects(bool force) override
    {
        for (const std::string& line : MapObjectsLogLines(force))
            AddLogLine(line);
    }
    void LogObjectData(TMapObject* object) override
    {
        for (const std::string& line : ObjectDataLogLines(object))
            AddLogLine(line);
    }
    // False until the callback is set, and after that true only while the runner says it is
    // running.
    bool BatchMode() const override { return Running && Running(); }
    bool ShowsMap() const override { return false; }
};

// The projects of an unattended run, loaded and run in the core.
class THeadlessBatchHost : public TBatchHost
{
public:
    ~THeadlessBatchHost() override { DeleteProject(); }
    std::string CurrentFileName() const override { return FileName; }
    void SetFileName(const std::string& fileName) override { FileName = fileName; }
    void LoadProject(std::istream& stream) override
    {
        // The previous project goes before the next is read, so there are never two alive in this
        // host and an old problem text cannot stick to a new file.
        DeleteProject();
        Problem.clear();
        try {
            // Files this large are no projects.
            const std::streampos start = stream.tellg();
            // The size is measured from the present position to the end, and the stream is then
            // put back where it was. A negative size skips the reading and leaves Project null.
            stream.seekg(0, std::ios::end);
            const std::streamoff size = stream.tellg() - start;
            stream.seekg(start);
            if (size >= MaxProjectFileSize())
                Problem = "it is larger than any project";
            else if (size >= 0 && ReadProjectTypeLabel(stream))
                Project = new TProject(stream, FileName);
            // The reason has to be asked for while a partly loaded project still exists, because
            // the block below deletes it. A size problem already noted is kept.
            if (Problem.empty() && (Project == nullptr || !Project->LoadOK))
                Problem = ProjectLoadProblem(Project);
        } catch (const std::exception&) {
            // If the constructor throws, Project was never assigned and stays null, so the
            // clean-up below has nothing to delete.
            Problem = "it is damaged";
        }
        // After a failed load the host holds neither a project nor a file name, while Problem
        // keeps the reason for LoadProblem.
        if (Project == nullptr || !Project->LoadOK) {
            DeleteProject();
            FileName.clear();
        }
    }
    std::string LoadProblem() const override { return Problem; }
    const TProject* LoadedProject() const override { return Project; }
    bool CanRun() const override
    {
        // The tests run from left to right, so the clock is touched only when there is a project
        // and it has one.
        return Project != nullptr && Project->NotifyChanges && !Project->Destroying && Project->Clock != nullptr &&
            Project->Clock->CanRun();
    }
    bool Run() override
    {
        // Needs a loaded project, so CanRun has to be true before this is called. The result tells
        // whether at least one step was made, not whether the run reached its end; failed steps
        // are counted separately.
        Project->RunOrStep(false);
        return Project->Clock != nullptr && Project->Clock->StepCount > 0;
    }
    int StepsRun() const override
    {
        return Project != nullptr && Project->Clock != nullptr ? Project->Clock->StepCount : 0;
    }
    int FailedSteps() const override
    {
        return Project != nullptr && Project->Clock != nullptr ? Project->Clock->FailedSteps : 0;
    }
    TClock* ProjectClock() const override { return Project != nullptr ? Project->Clock : nullptr; }
    void RestoreFileName(const std::string& fileName) override { FileName = fileName; }

private:
    void DeleteProject()
    {
        // The member is cleared before the deletion, so code that asks the host for its project
        // during the destructor gets null and not a dying object.
        TProject* project = Project;
        Project = nullptr;
        delete project;
    }
    TProject* Project = nullptr;
    std::string FileName;
    std::string Problem;
};

} // namespace

int RunHeadlessBatch(TConfiguration& configuration, const std::string& batchArgument, bool quiet,
                     const std::vector<std::string>& openingLines, std::function<void()> closing)
{
    // The path is made absolute at the start, so the messages at the end name the same file even
    // if the working directory changes.
    const QFileInfo batchInfo(QString::fromStdString(batchArgument));
    const std::string batchPath = batchInfo.absoluteFilePath().toStdString();
    const QDir folder = batchInfo.absoluteDir();
    const std::string lastActive = configuration.LastActiveFile;

    // Lives outside the inner block because its collected messages are printed after the run.
    TBatchPrompter prompter;
    PrompterScope prompterScope(prompter);
    QtEventPump pump;
    SetCurrentEventPump(&pump);
    TBatchResult result;
    {
        // Locals are destroyed in reverse order: the signal handler goes first, then the view,
        // then the runner, and the host with its last project at the end. Each callback thus
        // refers to an object that outlives its holder.
        THeadlessBatchHost host;
        TBatchRunner runner(host, configuration);
        runner.OpeningLines = openingLines;
        // The closing function is moved into the runner and must not be used here afterwards.
        runner.Closing = std::move(closing);
        TBatchShellView view;
        ShellViewScope viewScope(view);
        // The whole simulation log of the batch goes to disc beside the batch log.
        view.LogSink = [&runner](const std::string& line) { runner.WriteSimulationLog(line); };
        view.ProjectFileName = [&host] { return host.CurrentFileName(); };
        view.Running = [&runner] { return runner.IsRunning(); };
        // Messages of the prompter take the same way as the shell's own lines and so end up in the
        // simulation log.
        prompter.Sink = [&view](const std::string& line) { view.AddLogLine(line); };
        // A scheduler's time limit or Ctrl-C stops the batch as Stop does: the run's files are kept and
        // marked, and the program ends through its clean-up.
        TTerminationSignals signals([&runner](const std::string& name) { runner.StopForSignal(name); });
        result = runner.Run(batchPath);
        // The prompter outlives the view that this callback refers to, so the callback is removed
        // before the block ends.
        prompter.Sink = nullptr;
    }
    // The pump is a local object, so it is withdrawn before it goes out of scope.
    SetCurrentEventPump(nullptr);
    // A run without a window leaves the program's last active project as it was.
    configuration.LastActiveFile = lastActive;

    // A log that could not be written cannot tell what the batch did: standard error does.
    if (result.BatchFileOpened && result.LogFileCreated) {
        if (!result.BatchLogProblem.empty())
            std::fprintf(stderr, "The batch log %s.\n", result.BatchLogProblem.c_str());
        if (!result.SimulationLogProblem.empty())
            std::fprintf(stderr, "The simulation log %s.\n", result.SimulationLogProblem.c_str());
    }
    // A quiet run ends here with its exit code, after the log problems above have been written.
    if (quiet)
        return result.ExitCode();
    for (const std::string& message : prompter.Messages)
        std::printf("%s\n", message.c_str());
    // The batch file is named first as the cause; the log is blamed only when that file did open.
    if (!result.BatchFileOpened || !result.LogFileCreated) {
        std::fprintf(stderr, "The batch could not run: %s\n",
                     !result.BatchFileOpened ? ("the batch file '" + batchPath + "' cannot be opened.").c_str()
                                             : ("the batch log " + result.BatchLogProblem + ".").c_str());
        return result.ExitCode();
    }
    std::printf("Batch log:       %s\n",
                folder.filePath(QString::fromStdString(TBatchRunner::BatchLogName)).toStdString().c_str());
    if (!result.SimulationLogPath.empty())
        std::printf("Simulation log:  %s\n", result.SimulationLogPath.c_str());
    std::string stopped;
    // Builds the tail of the summary line. A stop by SIGTERM with 2 projects left gives " (stopped
    // by SIGTERM, 2 projects not begun)"; without a signal name it begins " (stopped".
    if (result.Stopped) {
        stopped = result.StopSignal.empty() ? " (stopped" : " (stopped by " + result.StopSignal;
        if (result.NotBegun > 0)
            stopped += ", " + std::to_string(result.NotBegun) + " projects not begun";
        stopped += ")";
    }
    std::printf("Projects: %d, ran: %d, bad files: %d, not run: %d, bad lines: %d, failed steps: %d, runs stopped "
                "by a failure: %d, data lines skipped: %d%s\n",
                result.ProjectLines, result.Ran, result.BadFiles, result.NotRunnable, result.BadLines,
                result.FailedSteps, result.RunsCutShort, result.SkippedDataLines, stopped.c_str());
    // Standard output is usually buffered when it goes to a file or a pipe, so the summary is
    // pushed out before returning.
    std::fflush(stdout);
    return result.ExitCode();
}
