#pragma once
// The batch runner: runs the projects a batch file names, one per line, and writes the batch log beside
// the batch file. It shows nothing itself: the host it is given loads and runs each project, the main
// window (its Batch Run command) or the headless run (`vortisan --batch`).
#include <iosfwd>
#include <string>

class TConfiguration;

// What a batch run did (the headless run turns it into an exit code).
struct TBatchResult
{
    bool BatchFileOpened = false;
    bool LogFileCreated = false;
    int ProjectLines = 0;
    int BadFiles = 0;       // a project line whose file could not be read or run
    int NotRunnable = 0;    // a project that loaded but could not run, or whose run stopped before its first step
    int BadLines = 0;       // lines that name no project file
    bool Stopped = false;   // Stop was pressed, or too many bad lines
    bool Completed() const { return BatchFileOpened && LogFileCreated && !Stopped; }
    bool AllRan() const { return Completed() && BadFiles == 0 && NotRunnable == 0 && BadLines == 0; }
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
    // Whether the loaded project can run now, and the run itself (it returns when the run has ended):
    // false when the run stopped before its first step (a data file that could not be opened).
    virtual bool CanRun() const = 0;
    virtual bool Run() = 0;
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

    TBatchRunner(TBatchHost& host, TConfiguration& configuration);
    TBatchResult Run(const std::string& batchPath);
    // Ends the batch after the current project.
    void Stop() { Running = false; }
    bool IsRunning() const { return Running; }

private:
    TBatchHost& Host;
    TConfiguration& Configuration;
    bool Running = false;
};
