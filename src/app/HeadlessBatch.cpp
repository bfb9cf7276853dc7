/*
 * Runs one batch file through a main form that lives only for the length of the run, then reports
 * on the console. The prompter and event pump are installed before the form is built and outlive
 * it. While the batch runs, two callbacks carry text: the prompter's lines go to the form's log,
 * and the status form's lines go to a file. The returned result then decides the messages printed
 * and the exit code.
 */
#include "app/HeadlessBatch.h"

#include "app/TBatchPrompter.h"
#include "app/TMainForm.h"
#include "app/TProjectStatusForm.h"
#include "app/QtEventPump.h"
#include "mapobjects/Strings.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TConfiguration.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <fstream>

int RunHeadlessBatch(TConfiguration& configuration, const std::string& batchArgument)
{
    const QFileInfo batchInfo(QString::fromStdString(batchArgument));
    const std::string batchPath = batchInfo.absoluteFilePath().toStdString();
    const QDir folder = batchInfo.absoluteDir();
    const std::string simulationLogPath = folder.filePath(QStringLiteral("SimulationLog.log")).toStdString();
    const std::string lastActive = configuration.LastActiveFile;

    TBatchPrompter prompter;
    PrompterScope prompterScope(prompter);
    QtEventPump pump;
    SetCurrentEventPump(&pump);
    std::ofstream simulationLog;
    TBatchResult result;
    {
        TMainForm form(configuration);
        ShellViewScope viewScope(form);
        prompter.Sink = [&form](const std::string& line) { form.AddLogLine(line); };
        // The whole simulation log of the batch goes to disc beside the batch log.
        form.StatusForm()->LogMirror = [&](const std::string& line) {
            // The file is opened at the first log line, replacing an earlier one. A batch path
            // that is no file leaves no log, and a run without log lines prints no log path at the
            // end.
            if (!simulationLog.is_open() && batchInfo.isFile())
                simulationLog.open(simulationLogPath, std::ios::binary | std::ios::trunc);
            if (simulationLog.is_open())
                WriteTextLine(simulationLog, line);
        };
        result = form.RunBatchFile(batchPath);
        // Both callbacks refer to objects of this function. The prompter outlives the form, so its
        // sink must be cleared before the form is destroyed.
        form.StatusForm()->LogMirror = nullptr;
        prompter.Sink = nullptr;
    }
    SetCurrentEventPump(nullptr);
    // A run without a window leaves the program's last active project as it was.
    configuration.LastActiveFile = lastActive;

    for (const std::string& message : prompter.Messages)
        std::printf("%s\n", message.c_str());
    if (!result.BatchFileOpened || !result.LogFileCreated) {
        std::fprintf(stderr, "The batch could not run: %s\n",
                     !result.BatchFileOpened ? ("the batch file '" + batchPath + "' cannot be opened.").c_str()
                                             : "the batch log cannot be created in the batch file's folder.");
        return 1;
    }
    std::printf("Batch log:       %s\n", folder.filePath(QString::fromStdString(TMainForm::BatchLogName)).toStdString().c_str());
    if (simulationLog.is_open()) {
        simulationLog.close();
        std::printf("Simulation log:  %s\n", simulationLogPath.c_str());
    }
    std::printf("Projects: %d, bad files: %d, not runnable: %d, bad lines: %d%s\n", result.ProjectLines,
                result.BadFiles, result.NotRunnable, result.BadLines, result.Stopped ? " (stopped)" : "");
    std::fflush(stdout);
    // Exit codes: 0 when AllRan() holds, 2 when the batch ran but it does not, 1 from above when
    // the batch file or its log could not be opened.
    return result.AllRan() ? 0 : 2;
}

