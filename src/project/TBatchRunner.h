#pragma once
// The batch runner: runs the projects a batch file names, one per line, and writes the batch log beside
// the batch file. It shows nothing itself: the host it is given loads and runs each project, the main
// window (its Batch Run command) or the headless run (`vortisan --batch`).
#include "platform/TCheckedFile.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

class TClock;
class TConfiguration;
class TProject;

// What a batch run did (the headless run turns it into an exit code).
struct TBatchResult
{
    // Exit codes of an unattended batch.
    static constexpr int AllStepsRan = 0;
    // The batch file could not be opened, or a log of the batch could not be made or written.
    static constexpr int NotStarted = 1;
    // A project could not be read or run, a run was stopped by a failure before its data ended, a line
    // named no project file, or the batch was stopped.
    static constexpr int SomeProjectsDidNotRun = 2;
    static constexpr int SomeStepsFailed = 3; // every project ran, but some steps produced no results

    bool BatchFileOpened = false;
    bool LogFileCreated = false;
    int ProjectLines = 0;
    int Ran = 0; // projects that loaded and ran
    // A project line whose file could not be opened or read: the bad files that the log and the message
    // count.
    int BadFiles = 0;
    // A project that did not load, or loaded but could not run, or whose run stopped before its first
    // step: logged as not run, not counted as a bad file.
    int NotRunnable = 0;
    int BadLines = 0; // lines that name no project file
    // Project lines after the stop of a stopped batch: their projects were not begun (and are not counted
    // in ProjectLines).
    int NotBegun = 0;
    // Steps of the projects that ran that produced no results, and the projects they belong to.
    int FailedSteps = 0;
    int ProjectsWithFailedSteps = 0;
    // Runs that a failure (a file that could not be written) stopped before their data ended.
    int RunsCutShort = 0;
    // Data lines the projects' data sources skipped.
    int SkippedDataLines = 0;
    bool Stopped = false; // Stop was pressed, a signal asked the program to end, or too many bad lines
    // The signal that stopped the batch ("SIGTERM"), when one did.
    std::string StopSignal;
    std::string SimulationLogPath; // the batch's simulation log, when one was written
    // Why the batch log or the simulation log could not be made or written completely (the file and the
    // system's reason); empty while all is well.
    std::string BatchLogProblem;
    std::string SimulationLogProblem;
    bool Completed() const { return BatchFileOpened && LogFileCreated && !Stopped; }
    // Every project line named a project that ran to its end (its steps may still have failed).
    bool AllRan() const
    {
        return Completed() && BadFiles == 0 && NotRunnable == 0 && BadLines == 0 && RunsCutShort == 0;
    }
    int ExitCode() const
    {
        if (!BatchFileOpened || !LogFileCreated || !BatchLogProblem.empty() || !SimulationLogProblem.empty())
            return NotStarted;
        if (!AllRan())
            return SomeProjectsDidNotRun;
        return FailedSteps > 0 ? SomeStepsFailed : AllStepsRan;
    }
};

// What the runner asks of whoever holds the projects.
class TBatchHost
{
public:
    virtual ~TBatchHost() = default;
    // The host's current project file, and a new one for the project about to load.
    virtual std::string CurrentFileName() const = 0;
    virtual void SetFileName(const std::string& fileName) = 0;
    // Replaces the current project with the one in the stream; a project that fails to load leaves the
    // host with no file name.
    virtual void LoadProject(std::istream& stream) = 0;
    // Why the last load left no project ("damaged at byte 40"); asked only after a load failed.
    virtual std::string LoadProblem() const = 0;
    // The project loaded last (null when none did), for the reasons it cannot run.
    virtual const TProject* LoadedProject() const = 0;
    // Whether the loaded project can run now, and the run itself (it returns when the run has ended):
    // false when the run stopped before its first step (a data file that could not be opened).
    virtual bool CanRun() const = 0;
    virtual bool Run() = 0;
    // The steps the last run performed, and how many of them produced no results.
    virtual int StepsRun() const = 0;
    virtual int FailedSteps() const = 0;
    // The clock of the project loaded last (null when none), for what its run did beyond the counts.
    virtual TClock* ProjectClock() const = 0;
    // A project line failed: the host goes back to the file it had before.
    virtual void RestoreFileName(const std::string& fileName) = 0;
    // The batch has ended.
    virtual void BatchFinished() {}
};

class TBatchRunner
{
public:
    // The batch log's name, in the batch file's folder.
    static inline const std::string BatchLogName = "BatchFileLog.dat";
    // The simulation log of the whole batch, written beside the batch log.
    static inline const std::string SimulationLogName = "SimulationLog.log";

    TBatchRunner(TBatchHost& host, TConfiguration& configuration);
    TBatchResult Run(const std::string& batchPath);
    // Ends the batch after the current project.
    void Stop() { Running = false; }
    // A signal asks the program to end (`signalName`, "SIGTERM"): the current run stops as by Stop, its
    // output files kept and marked, and the batch ends after it.
    void StopForSignal(const std::string& signalName);
    bool IsRunning() const { return Running; }
    // Lines that open the batch's simulation log: what happened before the batch began.
    std::vector<std::string> OpeningLines;
    // Called once the projects have run, while the simulation log is still open, so that what is done
    // at the end (the catalog list written, a lock waited for) reaches the log.
    std::function<void()> Closing;
    // Writes a line of the simulation log to the batch's simulation log file while the batch runs; the
    // host sends every line its log gets here.
    void WriteSimulationLog(const std::string& line);

private:
    // A line for both logs: the batch log and the simulation log (through the shell, which shows it
    // and hands it back to WriteSimulationLog).
    void Report(const std::string& line);
    // A line of the batch log alone.
    void WriteBatchLog(const std::string& line);

    TBatchHost& Host;
    TConfiguration& Configuration;
    bool Running = false;
    std::string Signal;
    TCheckedFile* BatchLog = nullptr;
    TCheckedFile* SimulationLog = nullptr;
};

// Why a loaded project cannot run: a first line, then the error messages of its objects.
std::vector<std::string> ProjectRunProblems(const TProject* project);
