#include "project/TBatchRunner.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TStringList.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

#include <QDir>
#include <QFileInfo>

#include <fstream>
#include <stdexcept>

namespace {

// Plain messages carry the program's title.
const std::string ProgramTitle = "Vortisan";

// Longest batch-file line taken as one name; longer lines are bad lines.
constexpr std::size_t MaxBatchLine = 4096;
// Longest part of a bad line that the logs repeat.
constexpr std::size_t MaxShownLine = 200;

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

// The simulation log's last line: the failed steps and the projects that did not run.
std::string BatchSummaryLine(const TBatchResult& result)
{
    std::string text = "Batch summary: " + std::to_string(result.FailedSteps) + " failed steps";
    if (result.FailedSteps > 0)
        text += " in " + std::to_string(result.ProjectsWithFailedSteps) + " of " + std::to_string(result.Ran) +
            " projects that ran";
    text += "; " + std::to_string(result.BadFiles + result.NotRunnable) + " of " + std::to_string(result.ProjectLines) +
        " projects did not run.";
    return text;
}

} // namespace

TBatchRunner::TBatchRunner(TBatchHost& host, TConfiguration& configuration) : Host(host), Configuration(configuration)
{}

void TBatchRunner::WriteSimulationLog(const std::string& line)
{
    if (SimulationLog != nullptr && SimulationLog->is_open())
        WriteTextLine(*SimulationLog, line);
}

void TBatchRunner::Report(std::ostream& log, const std::string& line)
{
    WriteTextLine(log, line);
    CurrentShellView().AddLogLine(line);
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
    std::ofstream log(logPath, std::ios::binary | std::ios::trunc);
    result.LogFileCreated = log.is_open() && log.good();
    if (!result.LogFileCreated)
        CurrentPrompter().MessageBox("Unable to create batch logfile.", ProgramTitle, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);

    std::ofstream simulationLog;
    if (result.BatchFileOpened && result.LogFileCreated) {
        const std::string simulationLogPath =
            batchFolder.filePath(QString::fromStdString(SimulationLogName)).toStdString();
        simulationLog.open(simulationLogPath, std::ios::binary | std::ios::trunc);
        if (simulationLog.is_open()) {
            SimulationLog = &simulationLog;
            result.SimulationLogPath = simulationLogPath;
        }
        for (const std::string& line : OpeningLines)
            CurrentShellView().AddLogLine(line);
        WriteTextLine(log, "Processing batch file '" + batchPath + "'.");
        WriteLineEnd(log);
        log.flush();
        Running = true;
        while (Running && batch.peek() != std::char_traits<char>::eof()) {
            std::string line;
            bool fits = ReadTextLine(batch, line, MaxBatchLine);
            bool cut = false;
            while (!fits) {
                // The rest of an over-long line is read and dropped: such a line names no file.
                std::string rest;
                fits = ReadTextLine(batch, rest, MaxBatchLine);
                cut = true;
            }
            const std::string name = TrimBatchLine(line);
            const bool projectLine = !cut && line.size() < MaxBatchLine && !name.empty() &&
                (line.find(".vsp") != std::string::npos || line.find(".vsx") != std::string::npos);
            if (!projectLine) {
                ++result.BadLines;
                const std::string shown = line.size() > MaxShownLine ? line.substr(0, MaxShownLine) + "..." : line;
                Report(log, "Not a project file name; skipping the line '" + shown + "'.");
                if (result.BadLines > 100) {
                    CurrentPrompter().MessageBox(
                        "Bad data found.  File must contain only valid project file names, one per line.", ProgramTitle,
                        Prompter::Buttons::OK, Prompter::Icon::Error);
                    Running = false;
                }
                log.flush();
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
                Host.LoadProject(stream);
                // A project that failed to load leaves the host without a file name.
                const std::string loaded = Host.CurrentFileName();
                if (!TrimBatchLine(loaded).empty() && Host.CanRun()) {
                    WriteTextLine(log, "Running project '" + loaded + "'.");
                    log.flush();
                    if (!Host.Run()) {
                        // Stopped at its start (its reason is in the simulation log): it did not run.
                        Report(log, "Unable to run project '" + line + "'.");
                        Report(log, "    '" + fileName + "': its run stopped before its first step.");
                        ++result.NotRunnable;
                    } else {
                        ++result.Ran;
                        // A run whose steps failed is no clean run: both logs say how many.
                        if (const int failed = Host.FailedSteps(); failed > 0) {
                            result.FailedSteps += failed;
                            ++result.ProjectsWithFailedSteps;
                            Report(log,
                                   "    '" + fileName + "': " + std::to_string(failed) + " of " +
                                       std::to_string(Host.StepsRun()) +
                                       " steps produced no results (see the simulation log).");
                        }
                    }
                } else {
                    ++result.NotRunnable;
                    const std::vector<std::string> why = TrimBatchLine(loaded).empty()
                        ? std::vector<std::string>{Host.LoadProblem()}
                        : ProjectRunProblems(Host.LoadedProject());
                    Report(log, "Unable to run project '" + line + "'.");
                    Report(log, "    '" + fileName + "': " + why.front() + ".");
                    for (std::size_t i = 1; i < why.size(); ++i)
                        Report(log, "    " + why[i]);
                }
            } catch (const std::exception& error) {
                problem = error.what();
                if (problem.empty())
                    problem = "it cannot be read";
            }
            if (!problem.empty()) {
                ++result.BadFiles;
                Report(log, "Problem running file '" + line + "'; skipping.");
                Report(log, "    '" + fileName + "': " + problem + ".");
                Host.RestoreFileName(remembered);
            }
            log.flush();
        }
        // The bad files are the project lines whose file could not be read; a project that loaded but
        // could not run is logged as such and not counted here.
        const std::string badFiles = "Encountered " + CountText(result.BadFiles) + " bad files out of a total of " +
            CountText(result.ProjectLines) + " specified.";
        if (!result.SimulationLogPath.empty())
            WriteTextLine(log, "Simulation log: '" + result.SimulationLogPath + "'.");
        if (Running) {
            WriteLineEnd(log);
            WriteTextLine(log, "Completed processing batch file '" + batchPath + "'.");
            if (result.BadFiles > 0)
                WriteTextLine(log, badFiles);
            log.flush();
            std::string text = "Batch run completed.";
            if (result.BadLines > 0)
                text += "  Encountered " + CountText(result.BadLines) + " bad lines in the list of files.";
            else if (result.BadFiles > 0)
                text += "  " + badFiles;
            text += "  Check log for details.";
            CurrentPrompter().MessageBox(text, ProgramTitle, Prompter::Buttons::OK, Prompter::Icon::Information);
        } else {
            result.Stopped = true;
            WriteLineEnd(log);
            WriteTextLine(log, "Stopped processing batch file  '" + batchPath + "' on request.");
            log.flush();
            CurrentPrompter().MessageBox("Batch run stopped.  Check log for details of run.", ProgramTitle,
                                         Prompter::Buttons::OK, Prompter::Icon::Information);
        }
        if (Closing)
            Closing();
        // The simulation log ends with what the batch produced: whoever reads only its last line learns
        // whether any step of the projects that ran failed, and whether every project ran.
        CurrentShellView().AddLogLine(BatchSummaryLine(result));
    }
    if (log.is_open() && !log.good())
        result.LogFileCreated = false;
    batch.close();
    log.close();
    Running = false;
    Host.BatchFinished();
    SimulationLog = nullptr;
    simulationLog.close();
    return result;
}
