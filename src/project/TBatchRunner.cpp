#include "project/TBatchRunner.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TStringList.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platform/TTerminationSignals.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Plain messages carry the program's title.
const std::string ProgramTitle = "Vortisan";

// Characters of a batch-file line too many for one name; such lines are bad lines.
constexpr std::size_t MaxBatchLine = 4096;
// No character takes more than four bytes of UTF-8: lines are read in pieces of this many bytes.
constexpr std::size_t MaxBatchLineBytes = 4 * MaxBatchLine;
// Longest part of a bad line that the logs repeat.
constexpr std::size_t MaxShownLine = 200;

// Passes every question and message on, and keeps the texts of the messages: those shown while a project
// is read (a file that ends without its last values, a data file not found) are repeated in the batch
// log, whose reader may never open the simulation log.
class TMessageRecorder final : public Prompter
{
public:
    explicit TMessageRecorder(Prompter& next) : Next(next) {}
    int MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override
    {
        Texts.push_back(text);
        return Next.MessageBox(text, caption, buttons, icon);
    }
    bool OpenFileName(TFileQuestion& question) override { return Next.OpenFileName(question); }
    bool SaveFileName(TFileQuestion& question) override { return Next.SaveFileName(question); }
    std::vector<std::string> Texts;

private:
    Prompter& Next;
};

// Counts below ten as words, others in digits.
std::string CountText(int count)
{
    return count >= 0 && count < 10 ? NumberWords[static_cast<std::size_t>(count)] : std::to_string(count);
}

std::string TrimBatchLine(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// One line of a batch file as the runner takes it.
struct TBatchLine
{
    std::string Line; // as read
    std::string Name; // trimmed
    bool Blank = false; // names nothing, and is no mistake
    bool TooLong = false;
    bool Project = false; // names a project file
};

TBatchLine ReadBatchLine(std::istream& batch)
{
    TBatchLine read;
    bool fits = ReadTextLine(batch, read.Line, MaxBatchLineBytes);
    bool cut = false;
    while (!fits) {
        // The rest of an over-long line is read and dropped: such a line names no file.
        std::string rest;
        fits = ReadTextLine(batch, rest, MaxBatchLineBytes);
        cut = true;
    }
    read.Name = TrimBatchLine(read.Line);
    // A blank line names nothing and is no mistake (only the first line of a file can be one).
    read.Blank = !cut && read.Name.empty();
    read.TooLong = cut || CharacterCount(read.Line) >= MaxBatchLine;
    // A NUL or another control character (DEL and the C1 characters too) belongs to no file name.
    const bool controls = FirstControlCharacter(read.Name).has_value();
    read.Project = !read.Blank && !read.TooLong && !controls &&
        (FindIgnoringCase(read.Line, ".vsp") != std::string::npos ||
         FindIgnoringCase(read.Line, ".vsx") != std::string::npos);
    return read;
}

// The simulation log's last line: the failed steps, the projects that did not run (those a stop kept from
// beginning among them) and the data lines skipped.
std::string BatchSummaryLine(const TBatchResult& result)
{
    std::string text = "Batch summary: " + std::to_string(result.FailedSteps) + " failed steps";
    if (result.FailedSteps > 0)
        text += " in " + std::to_string(result.ProjectsWithFailedSteps) + " of " + std::to_string(result.Ran) +
            " projects that ran";
    text += "; " + std::to_string(result.BadFiles + result.NotRunnable + result.NotBegun) + " of " +
        std::to_string(result.ProjectLines + result.NotBegun) + " projects did not run";
    if (result.NotBegun > 0)
        text += " (" + std::to_string(result.NotBegun) + " not begun)";
    if (result.RunsCutShort > 0)
        text += "; " + std::to_string(result.RunsCutShort) + " stopped by a failure before their data ended";
    text += "; " + std::to_string(result.SkippedDataLines) + " data lines skipped";
    // Whoever reads only this line learns that the projects after the stop never ran.
    if (result.Stopped)
        text += "; the batch was stopped" + (result.StopSignal.empty() ? std::string() : " (" + result.StopSignal + ")");
    return text + ".";
}

} // namespace

TBatchRunner::TBatchRunner(TBatchHost& host, TConfiguration& configuration) : Host(host), Configuration(configuration)
{}

void TBatchRunner::WriteSimulationLog(const std::string& line)
{
    // Each line goes to the disc at once: the log tells how far a batch got, however it ends. A control
    // character (a name from a damaged file may hold any) is shown as '?', so that the log keeps its lines
    // and a terminal showing it is not steered.
    if (SimulationLog != nullptr && SimulationLog->IsOpen()) {
        WriteTextLine(SimulationLog->Stream(), ControlsAsQuestionMarks(line));
        SimulationLog->Flush();
    }
}

void TBatchRunner::WriteBatchLog(const std::string& line)
{
    // Controls as '?', as in the simulation log.
    if (BatchLog != nullptr) {
        WriteTextLine(BatchLog->Stream(), ControlsAsQuestionMarks(line));
        BatchLog->Flush();
    }
}

void TBatchRunner::Report(const std::string& line)
{
    WriteBatchLog(line);
    CurrentShellView().AddLogLine(line);
}

void TBatchRunner::StopForSignal(const std::string& signalName)
{
    // A signal before the batch began keeps it from beginning.
    if (Signal.empty())
        Signal = signalName;
    Running = false;
    if (TClock* clock = Host.ProjectClock(); clock != nullptr && !Session().Project.SimulationAtRest)
        clock->StopForSignal(signalName);
}

std::vector<std::string> ProjectRunProblems(const TProject* project)
{
    if (project == nullptr)
        return {"it did not load"};
    std::vector<std::string> lines;
    if (Session().Project.SimulationDone)
        lines.push_back("its simulation has completed");
    else
        lines.push_back("it is not ready to run");
    if (project->ProjectStatus != nullptr) {
        TStringList errors;
        project->ProjectStatus->ListErrorMessages(errors);
        for (const TTextLine& error : errors)
            lines.push_back(error.Text);
    }
    return lines;
}

TBatchResult TBatchRunner::Run(const std::string& batchPath)
{
    TBatchResult result;
    const QFileInfo batchInfo(QString::fromStdString(batchPath));
    // The log and relative project names belong to the batch file's folder.
    const QDir batchFolder = batchInfo.absoluteDir();
    std::ifstream batch;
    if (batchInfo.isFile())
        batch.open(batchPath, std::ios::binary);
    result.BatchFileOpened = batch.is_open() && batch.good();
    if (!result.BatchFileOpened)
        CurrentPrompter().MessageBox("Unable to open the specified batch file.", ProgramTitle, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
    const std::string logPath = batchFolder.filePath(QString::fromStdString(BatchLogName)).toStdString();
    TCheckedFile log;
    result.LogFileCreated = log.Open(logPath, TCheckedFile::TMode::Replace);
    if (!result.LogFileCreated) {
        result.BatchLogProblem = "'" + logPath + "' cannot be created (" + log.Problem() + ")";
        CurrentPrompter().MessageBox("Unable to create batch logfile.", ProgramTitle, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
    }

    TCheckedFile simulationLog;
    const std::string simulationLogPath =
        batchFolder.filePath(QString::fromStdString(SimulationLogName)).toStdString();
    if (result.BatchFileOpened && result.LogFileCreated) {
        BatchLog = &log;
        if (simulationLog.Open(simulationLogPath, TCheckedFile::TMode::Replace)) {
            SimulationLog = &simulationLog;
            result.SimulationLogPath = simulationLogPath;
        } else {
            result.SimulationLogProblem = "'" + simulationLogPath + "' cannot be created (" + simulationLog.Problem() + ")";
        }
        // The projects' output files may not take the place of the batch's own logs.
        Session().Program.BatchLogFiles = {logPath, simulationLogPath};
        for (const std::string& line : OpeningLines)
            CurrentShellView().AddLogLine(line);
        WriteBatchLog("Processing batch file '" + batchPath + "'.");
        WriteBatchLog("");
        // A signal that came before the batch began (while the program started, or while it waited for
        // the settings) keeps it from beginning, also when the event loop has not told the runner yet; one
        // that comes while a project is read stops the batch before that project runs.
        const auto askedToEnd = [this] {
            if (TerminationRequested())
                StopForSignal(TerminationSignalReceived());
            return !Signal.empty();
        };
        Running = !askedToEnd();
        while (Running && batch.peek() != std::char_traits<char>::eof()) {
            const TBatchLine read = ReadBatchLine(batch);
            if (read.Blank)
                continue;
            const std::string& line = read.Line;
            const std::string& name = read.Name;
            const bool tooLong = read.TooLong;
            if (!read.Project) {
                ++result.BadLines;
                // Cut between characters, never inside one; a control character is shown as '?', so that
                // the logs keep their lines.
                std::size_t shownLength = std::min(line.size(), MaxShownLine);
                while (shownLength < line.size() && shownLength > 0 &&
                       (static_cast<unsigned char>(line[shownLength]) & 0xC0) == 0x80)
                    --shownLength;
                const std::string shown =
                    ControlsAsQuestionMarks(line.substr(0, shownLength)) + (shownLength < line.size() ? "..." : "");
                Report(tooLong ? "The line is too long for a project file name (at most " +
                                     std::to_string(MaxBatchLine - 1) + " characters); skipping the line '" + shown + "'."
                               : "Not a project file name; skipping the line '" + shown + "'.");
                if (result.BadLines > 100) {
                    CurrentPrompter().MessageBox(
                        "Bad data found.  File must contain only valid project file names, one per line.", ProgramTitle,
                        Prompter::Buttons::OK, Prompter::Icon::Error);
                    Running = false;
                }
                continue;
            }
            ++result.ProjectLines;
            const std::string remembered = Host.CurrentFileName();
            const QString resolved = QDir::cleanPath(batchFolder.absoluteFilePath(QString::fromStdString(name)));
            const std::string fileName = resolved.toStdString();
            Host.SetFileName(fileName);
            Session().Program.Folders.ProjectFolder = ExtractDirectory(fileName);
            Configuration.ProjectsFolder = ExtractDirectory(fileName);
            std::string problem;
            try {
                std::ifstream stream;
                if (QFileInfo(resolved).isFile())
                    stream.open(fileName, std::ios::binary);
                if (!stream.is_open() || !stream.good())
                    throw std::runtime_error(FileAccessProblem(fileName));
                TMessageRecorder loadMessages(CurrentPrompter());
                {
                    PrompterScope recording(loadMessages);
                    Host.LoadProject(stream);
                }
                // A project that failed to load leaves the host without a file name.
                const std::string loaded = Host.CurrentFileName();
                const auto logLoadMessages = [&] {
                    if (TrimBatchLine(loaded).empty())
                        return;
                    for (const std::string& text : loadMessages.Texts) {
                        std::istringstream lines(text);
                        for (std::string part; std::getline(lines, part);)
                            WriteBatchLog("    " + part);
                    }
                };
                if (askedToEnd()) {
                    // Its reading may have stopped at the signal: it is neither damaged nor unable to run.
                    ++result.NotRunnable;
                    Report("Unable to run project '" + line + "'.");
                    Report("    '" + fileName + "': the program was asked to end (" + Signal + ") before it ran.");
                } else if (!TrimBatchLine(loaded).empty() && Host.CanRun()) {
                    WriteBatchLog("Running project '" + loaded + "'.");
                    logLoadMessages();
                    const bool ran = Host.Run();
                    const TClock* clock = Host.ProjectClock();
                    if (clock != nullptr)
                        result.SkippedDataLines += clock->SkippedDataLines;
                    const bool cutShort = clock != nullptr && clock->StopCause == TClock::TStopCause::Failure;
                    if (!ran) {
                        // Stopped at its start (its reason is in the simulation log): it did not run.
                        Report("Unable to run project '" + line + "'.");
                        Report("    '" + fileName + "': its run stopped before its first step" +
                               (cutShort ? ": " + clock->StopReason : std::string(".")));
                        ++result.NotRunnable;
                    } else {
                        ++result.Ran;
                        // A run whose steps failed is no clean run: both logs say how many.
                        if (const int failed = Host.FailedSteps(); failed > 0) {
                            result.FailedSteps += failed;
                            ++result.ProjectsWithFailedSteps;
                            Report("    '" + fileName + "': " + std::to_string(failed) + " of " +
                                   std::to_string(Host.StepsRun()) +
                                   " steps produced no results (see the simulation log).");
                        }
                        // A run a failure stopped has results for its first steps only: its files say
                        // where they end, and so does the log.
                        if (cutShort) {
                            ++result.RunsCutShort;
                            Report("    '" + fileName + "': its run stopped after step " +
                                   std::to_string(Host.StepsRun()) + ", before its data ended: " + clock->StopReason);
                        }
                    }
                } else {
                    ++result.NotRunnable;
                    const std::vector<std::string> why = TrimBatchLine(loaded).empty()
                        ? std::vector<std::string>{Host.LoadProblem()}
                        : ProjectRunProblems(Host.LoadedProject());
                    Report("Unable to run project '" + line + "'.");
                    Report("    '" + fileName + "': " + why.front() + ".");
                    for (std::size_t i = 1; i < why.size(); ++i)
                        Report("    " + why[i]);
                    logLoadMessages();
                }
            } catch (const std::exception& error) {
                problem = error.what();
                if (problem.empty())
                    problem = "it cannot be read";
            }
            if (!problem.empty()) {
                ++result.BadFiles;
                Report("Problem running file '" + line + "'; skipping.");
                Report("    '" + fileName + "': " + problem + ".");
                Host.RestoreFileName(remembered);
            }
        }
        // The projects that a stop kept from beginning are counted, never read.
        while (!Running && batch.peek() != std::char_traits<char>::eof())
            if (ReadBatchLine(batch).Project)
                ++result.NotBegun;
        // The bad files are the project lines whose file could not be read; a project that loaded but
        // could not run is logged as such and not counted here.
        const std::string badFiles = "Encountered " + CountText(result.BadFiles) + " bad files out of a total of " +
            CountText(result.ProjectLines) + " specified.";
        if (!result.SimulationLogPath.empty())
            WriteBatchLog("Simulation log: '" + result.SimulationLogPath + "'.");
        // Whoever reads the end of the batch's message learns that a log is incomplete.
        const auto logsNote = [&] {
            std::string note;
            if (log.Failed())
                note += "  The batch log could not be written (" + log.Problem() + ").";
            if (simulationLog.Failed())
                note += "  The simulation log could not be written (" + simulationLog.Problem() + ").";
            return note.empty() ? std::string("  Check log for details.") : note;
        };
        // What is done at the end (the catalog list written, perhaps after a wait for another copy's lock)
        // comes before the end is told: a signal meanwhile ends the wait and makes the batch a stopped one.
        if (Closing)
            Closing();
        // A signal that ended a wait there has not reached the event loop yet.
        if (Running && TerminationRequested())
            StopForSignal(TerminationSignalReceived());
        if (Running) {
            WriteBatchLog("");
            WriteBatchLog("Completed processing batch file '" + batchPath + "'.");
            if (result.BadFiles > 0)
                WriteBatchLog(badFiles);
            std::string text = "Batch run completed.";
            if (result.BadLines > 0)
                text += "  Encountered " + CountText(result.BadLines) + " bad lines in the list of files.";
            else if (result.BadFiles > 0)
                text += "  " + badFiles;
            text += logsNote();
            CurrentPrompter().MessageBox(text, ProgramTitle, Prompter::Buttons::OK, Prompter::Icon::Information);
        } else {
            result.Stopped = true;
            result.StopSignal = Signal;
            WriteBatchLog("");
            WriteBatchLog("Stopped processing batch file  '" + batchPath + "' on request.");
            if (!Signal.empty())
                WriteBatchLog("    The program was asked to end (" + Signal + ").");
            const std::string note = logsNote();
            const std::string text = note == "  Check log for details." ? "Batch run stopped.  Check log for details of run."
                                                                        : "Batch run stopped." + note;
            CurrentPrompter().MessageBox(text, ProgramTitle, Prompter::Buttons::OK, Prompter::Icon::Information);
        }
        // The simulation log ends with what the batch produced: whoever reads only its last line learns
        // whether any step of the projects that ran failed, and whether every project ran.
        CurrentShellView().AddLogLine(BatchSummaryLine(result));
    }
    batch.close();
    if (result.LogFileCreated && !log.Close() && result.BatchLogProblem.empty())
        result.BatchLogProblem = "'" + logPath + "' could not be written (" + log.Problem() + ")";
    Running = false;
    Host.BatchFinished();
    BatchLog = nullptr;
    SimulationLog = nullptr;
    Session().Program.BatchLogFiles.clear();
    if (!result.SimulationLogPath.empty() && !simulationLog.Close())
        result.SimulationLogProblem =
            "'" + simulationLogPath + "' could not be written (" + simulationLog.Problem() + ")";
    return result;
}
