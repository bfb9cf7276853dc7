// The main window's simulation controls, the run display, the elapsed-time clock, "Use Files", the map
// image and batch runs.
#include "app/TMainForm.h"

#include "app/TGraphicsScrollBox.h"
#include "app/TNBGEPaintBox.h"
#include "app/TProjectView.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMapObject.h"
#include "platform/Prompter.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TDataSources.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <fstream>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Plain messages carry the program's title.
const std::string ProgramTitle = "Vortisan";

// Counts below ten as words, others in digits.
std::string CountText(int count)
{
    return count >= 0 && count < 10 ? NumberWords[static_cast<std::size_t>(count)] : std::to_string(count);
}

// Controls of features that are not part of this build: they stay disabled whatever the run state.
bool NotBuilt(const std::string& name)
{
    static const char* const names[] = {"FilePropertiesMI", "EnvironmentMI", "CatalogsMenuItem", "TDGMI",
                                        "Automateddemo1", "HelpAboutMenuItem", "AboutOstravel1", "PWMMI", "PSSMI",
                                        "PBGCSMI", "PBLSMMI", "PFLSMMI"};
    for (const char* each : names)
        if (name == each)
            return true;
    return false;
}

// Longest batch-file line taken as one name; longer lines are bad lines.
constexpr std::size_t MaxBatchLine = 4096;

} // namespace

// ---- Run, Step, Pause, Stop, Rewind ---------------------------------------------------------------

void TMainForm::SimulationSpeedButtonClick(QToolButton* sender)
{
    HideHistoryPanel();
    const QString name = sender->objectName();
    const bool run = name == QLatin1String("RunSpeedButton");
    const bool step = name == QLatin1String("StepRunSpeedButton");
    if (run || step)
        RunTimer->start();
    else
        RunTimer->stop();
    if (Project == nullptr)
        return;
    if (run || step) {
        ToolButtonsRun = true;
        PageControl->setCurrentIndex(0);
        SelectMapTool(ObjectInfoTool);
        SetEditControlsEnabled(false);
        Project->RunOrStep(step);
        return;
    }
    if (name == QLatin1String("PauseSpeedButton")) {
        ToolButtonsRun = false;
        Project->PauseSimulation();
        return;
    }
    ToolButtonsRun = false;
    ElapsedSeconds = 0;
    if (name == QLatin1String("StopSpeedButton")) {
        // Stop also ends a batch run after the current project.
        BatchRunning = false;
        if (ErrorAbort) {
            Project->HaltSimulation();
            ErrorAbort = false;
        } else {
            Project->StopSimulation();
        }
    } else {
        Project->RewindSimulation();
    }
    SetEditControlsEnabled(true);
    SelectMapTool(PointerTool);
}

void TMainForm::SetEditControlsEnabled(bool on)
{
    auto enable = [this, on](const char* name) { SetMenuItemEnabled(name, on && !NotBuilt(name)); };
    for (const char* name : {"FileNewSB", "FileOpenSB", "FileSaveSB", "FileSaveAsSB", "BatchRunSB", "PointerSB"})
        enable(name);
    SetMenuItemEnabled("FileHistorySB", on && !Session().Program.FileHistory.empty());
    for (const char* name : {"RotateSB", "RescaleSB", "MapGridSB", "TapeSB", "PaintCanSB"})
        SetMenuItemVisible(name, on);
    for (int tab = 1; tab < PageControl->count(); ++tab)
        PageControl->setTabVisible(tab, on);
    for (const char* menu : {"EditMI", "SelectMI", "DrawMI", "MapMI"})
        if (auto* item = findChild<QMenu*>(QString::fromLatin1(menu)))
            item->setEnabled(on);
    for (const char* name : {"PWMMI", "PSSMI", "PBGCSMI", "PBLSMMI", "PFLSMMI", "EnvironmentMI", "CatalogsMenuItem",
                             "TDGMI", "BatchRunMI", "Automateddemo1", "HelpAboutMenuItem", "AboutOstravel1"})
        enable(name);
    SetMenuItemEnabled("SUFMI", on && CurrentDataSources().AnyFileDataDevice());
    // Every File item but "E&xit" follows the run state.
    for (QAction* item : FileMenu->actions())
        if (!item->isSeparator() && item->objectName() != QLatin1String("FileExitMI"))
            item->setEnabled(on && !NotBuilt(item->objectName().toStdString()));
    if (on && Project != nullptr)
        SetMenuItemEnabled("FileSaveMI", Project->IsModified() || FileName.empty());
    if (!on) {
        for (const char* name : {"RotationPanel", "RescalePanel", "ColorComboBox", "LineWidthNE", "OutputModeComboBox",
                                 "TapeMeasurePanel"})
            SetControlVisible(name, false);
    }
}

void TMainForm::AbortSimulation(const std::string& text)
{
    ErrorAbort = true;
    CurrentPrompter().MessageBox(text, ProgramTitle, Prompter::Buttons::OK, Prompter::Icon::Error);
    if (Project != nullptr && Session().Project.SimulationRunning) {
        if (auto* stop = findChild<QToolButton*>(QStringLiteral("StopSpeedButton")))
            SimulationSpeedButtonClick(stop);
    }
}

// ---- The run display --------------------------------------------------------------------------------

void TMainForm::RunTimerTimer()
{
    if (Project == nullptr || !Session().Project.SimulationRunning)
        return;
    // A real-time run waiting for its data does not turn the wheel.
    if (Project->Clock != nullptr && Project->Clock->RealTimeMode && Project->Clock->StepFinished)
        return;
    RunPaintBox->update();
    RunFrame = (RunFrame + 1) % static_cast<int>(RunBitmaps.size());
}

void TMainForm::PaintRunFrame(QPainter& painter)
{
    painter.drawPixmap(0, 0, 27, 25, RunBitmaps[static_cast<std::size_t>(RunFrame) % RunBitmaps.size()]);
}

void TMainForm::TimerTimer()
{
    ++ElapsedSeconds;
    TimeLabel->setText(Q(FormatDuration(ElapsedSeconds)));
}

void TMainForm::StartSimulationClock()
{
    if (ResumeClock)
        ResumeClock = false;
    else
        ElapsedSeconds = 0;
    Timer->start();
}

void TMainForm::StopSimulationClock()
{
    Timer->stop();
    ResumeClock = true;
}

void TMainForm::ResetSimulationClock()
{
    Timer->stop();
    TimeLabel->setText(QStringLiteral("T.B.D."));
    ElapsedSeconds = 0;
}

// ---- Use Files --------------------------------------------------------------------------------------

void TMainForm::SUFMIClick()
{
    auto* item = findChild<QAction*>(QStringLiteral("SUFMI"));
    item->setChecked(!item->isChecked());
    ApplyUseFiles();
}

void TMainForm::ApplyUseFiles()
{
    const bool use = IsMenuItemChecked("SUFMI");
    if (auto* button = findChild<QToolButton*>(QStringLiteral("UseFilesSB")))
        button->setToolTip(use ? QStringLiteral("Ignore files") : QStringLiteral("Use files"));
    // The file data devices take the switch when they arrive.
}

// ---- Map image --------------------------------------------------------------------------------------

void TMainForm::FileBitmapMIClick()
{
    HideHistoryPanel();
    if (Project == nullptr)
        return;
    TFileQuestion question;
    question.Title = "Save Map Image";
    question.DefaultExtension = "jpg";
    const auto& folders = Session().Program.Folders;
    const bool useRemembered = Session().Program.Defaults.MainForm.SaveWorkingFolders && folders.ImageOutputFolder.size() > 1;
    question.InitialFolder = useRemembered ? folders.ImageOutputFolder : Configuration.ProgramFolder;
    question.Filter = "JPeg image (*.jpg)|*.jpg|Bitmap image (*.bmp)|*.bmp";
    question.OverwritePrompt = true;
    if (FileName.empty()) {
        question.FileName = "Untitled";
    } else {
        std::string name = QFileInfo(Q(FileName)).fileName().toStdString();
        question.FileName = name.substr(0, name.find('.'));
    }
    if (!CurrentPrompter().SaveFileName(question))
        return;
    Session().Program.Folders.ImageOutputFolder = ExtractDirectory(question.FileName);
    bool saved = false;
    if (question.FileName.find(".jpg") != std::string::npos)
        saved = Project->SaveMapImageJpeg(question.FileName, true, 0, false, {}, 100, false);
    else
        saved = Project->SaveMapImageBitmap(question.FileName, {}, false);
    if (!saved)
        CurrentPrompter().MessageBox("Unable to save map image (" + question.FileName + ").", FileErrorCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Error);
}

// ---- Batch runs -------------------------------------------------------------------------------------

void TMainForm::BatchRunMIClick()
{
    HideHistoryPanel();
    // The batch replaces the current project: its changes are asked about once, here.
    if (!QuerySaveChanges())
        return;
    TFileQuestion question;
    question.Title = "Open Batch File";
    question.DefaultExtension = "vsq";
    const std::string& remembered = Session().Program.Folders.BatchFileFolder;
    const bool useRemembered = Session().Program.Defaults.MainForm.SaveWorkingFolders && remembered.size() > 1;
    question.InitialFolder = useRemembered ? remembered : Configuration.ProjectsFolder;
    question.Filter = "Vortisan batch file (*.*)|*.*";
    question.MustExist = true;
    if (!CurrentPrompter().OpenFileName(question))
        return;
    Session().Program.Folders.BatchFileFolder = ExtractDirectory(question.FileName);
    Configuration.ProjectsFolder = ExtractDirectory(question.FileName);
    RunBatchFile(question.FileName);
}

TBatchResult TMainForm::RunBatchFile(const std::string& batchPath)
{
    TBatchResult result;
    const QFileInfo batchInfo(Q(batchPath));
    // The log and relative project names belong to the batch file's folder.
    const QDir batchFolder = batchInfo.absoluteDir();
    std::ifstream batch;
    if (batchInfo.isFile())
        batch.open(batchPath, std::ios::binary);
    result.BatchFileOpened = batch.is_open() && batch.good();
    if (!result.BatchFileOpened)
        CurrentPrompter().MessageBox("Unable to open the specified batch file.", ProgramTitle, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
    const std::string logPath = batchFolder.filePath(Q(BatchLogName)).toStdString();
    std::ofstream log(logPath, std::ios::binary | std::ios::trunc);
    result.LogFileCreated = log.is_open() && log.good();
    if (!result.LogFileCreated)
        CurrentPrompter().MessageBox("Unable to create batch logfile.", ProgramTitle, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);

    if (result.BatchFileOpened && result.LogFileCreated) {
        WriteTextLine(log, "Processing batch file '" + batchPath + "'.");
        WriteLineEnd(log);
        log.flush();
        BatchRunning = true;
        while (BatchRunning && batch.peek() != std::char_traits<char>::eof()) {
            std::string line;
            bool fits = ReadTextLine(batch, line, MaxBatchLine);
            while (!fits) {
                // The rest of an over-long line is read and dropped: such a line names no file.
                std::string rest;
                fits = ReadTextLine(batch, rest, MaxBatchLine);
            }
            const std::string name = TrimBlanks(line);
            const bool projectLine = line.size() < MaxBatchLine && !name.empty() &&
                                     (line.find(".vsp") != std::string::npos || line.find(".vsx") != std::string::npos);
            if (!projectLine) {
                ++result.BadLines;
                if (result.BadLines > 100) {
                    CurrentPrompter().MessageBox("Bad data found.  File must contain only valid project file names, one per line.",
                                                 ProgramTitle, Prompter::Buttons::OK, Prompter::Icon::Error);
                    BatchRunning = false;
                }
                continue;
            }
            ++result.ProjectLines;
            const std::string remembered = FileName;
            const QString resolved = QDir::cleanPath(batchFolder.absoluteFilePath(Q(name)));
            FileName = resolved.toStdString();
            Session().Program.Folders.ProjectFolder = ExtractDirectory(FileName);
            Configuration.ProjectsFolder = ExtractDirectory(FileName);
            bool problem = false;
            try {
                std::ifstream stream;
                if (QFileInfo(resolved).isFile())
                    stream.open(FileName, std::ios::binary);
                if (!stream.is_open() || !stream.good())
                    throw std::runtime_error("the file cannot be opened");
                LoadProjectFromStream(stream);
                SetCaptionText(CaptionPrefix + "[Batch Mode] " + FileName);
                auto* run = findChild<QToolButton*>(QStringLiteral("RunSpeedButton"));
                const bool ready = Project != nullptr && Project->NotifyChanges && !Project->Destroying;
                if (!TrimBlanks(FileName).empty() && ready && run != nullptr && run->isEnabled()) {
                    WriteTextLine(log, "Running project '" + FileName + "'.");
                    log.flush();
                    PressButton(run);
                } else {
                    WriteTextLine(log, "Unable to run project '" + line + "'.");
                    ++result.NotRunnable;
                }
            } catch (const std::exception&) {
                problem = true;
            }
            if (problem) {
                ++result.BadFiles;
                WriteTextLine(log, "Problem running file '" + line + "'; skipping.");
                FileName = remembered;
                SetCaptionText(CaptionPrefix + (FileName.empty() ? UntitledTitle : FileName));
            }
            log.flush();
        }
        if (BatchRunning) {
            WriteLineEnd(log);
            WriteTextLine(log, "Completed processing batch file '" + batchPath + "'.");
            const std::string badFiles = "Encountered " + CountText(result.BadFiles) + " bad files out of a total of " +
                                         CountText(result.ProjectLines) + " specified.";
            if (result.BadFiles > 0)
                WriteTextLine(log, badFiles);
            log.flush();
            std::string text = "Batch run completed.";
            if (result.BadLines > 0)
                text += "  Encountered " + CountText(result.BadLines) + " bad lines in the list of files." +
                        "  Check log for details.";
            else if (result.BadFiles > 0)
                text += "  " + badFiles + "  Check log for details.";
            else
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
    }
    if (log.is_open() && !log.good())
        result.LogFileCreated = false;
    batch.close();
    log.close();
    BatchRunning = false;
    SelectMapTool(PointerTool);
    UpdateTitle();
    return result;
}
