// The main window's simulation controls, the run display, the elapsed-time clock, "Use Files", the map
// image and batch runs.
#include "app/TMainForm.h"
#include "app/TMainFormDetail.h"

#include "app/AppIcons.h"
#include "app/TGraphicsScrollBox.h"
#include "controls/TNBGEPaintBox.h"
#include "app/TProjectStatusForm.h"
#include "app/TProjectView.h"
#include "devices/TFileDataDevice.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMapTool.h"
#include "platform/Prompter.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TDataSources.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <sstream>

namespace {

// Plain messages carry the program's title.
const std::string ProgramTitle = "Vortisan";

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
        SelectMapTool(ToolCode(TMapTool::ObjectInfo));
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
        if (ActiveBatch != nullptr)
            ActiveBatch->Stop();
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
    SelectMapTool(ToolCode(TMapTool::Pointer));
}

void TMainForm::SetEditControlsEnabled(bool on)
{
    auto enable = [this, on](const char* name) { SetMenuItemEnabled(name, on); };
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
            item->setEnabled(on);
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
    TimeLabel->setText(MainFormDetail::Q(FormatDuration(ElapsedSeconds)));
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
    // A clock stopped for a pause and then reset starts afresh: the count it had is gone.
    ResumeClock = false;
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
    if (auto* button = findChild<QToolButton*>(QStringLiteral("UseFilesSB"))) {
        button->setToolTip(use ? QStringLiteral("Ignore files") : QStringLiteral("Use files"));
        button->setIcon(AppIcon(use ? QStringLiteral("ignorefiles") : QStringLiteral("usefiles")));
        button->setProperty("Glyph", use ? QStringLiteral("INACTIVEFILE") : QStringLiteral("ACTIVEFILE"));
    }
    TFileDataDevice::SetUseFiles(use);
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
    const bool useRemembered =
        Session().Program.Defaults.MainForm.SaveWorkingFolders && folders.ImageOutputFolder.size() > 1;
    question.InitialFolder = useRemembered ? folders.ImageOutputFolder : Configuration.ProgramFolder;
    question.Filter = "JPeg image (*.jpg)|*.jpg|Bitmap image (*.bmp)|*.bmp";
    question.OverwritePrompt = true;
    if (FileName.empty()) {
        question.FileName = "Untitled";
    } else {
        std::string name = QFileInfo(MainFormDetail::Q(FileName)).fileName().toStdString();
        question.FileName = name.substr(0, name.find('.'));
    }
    if (!CurrentPrompter().SaveFileName(question))
        return;
    Session().Program.Folders.ImageOutputFolder = ExtractDirectory(question.FileName);
    // The bytes are the format the name says: a JPEG for ".jpg" or ".jpeg", a bitmap for ".bmp". A name
    // of any other format (".png") would hold a bitmap that no reader of that format opens, so the name
    // takes ".bmp"; the file dialog did not ask about that name, so the question is asked here.
    std::string fileName = question.FileName;
    const QString suffix = QFileInfo(MainFormDetail::Q(fileName)).suffix().toLower();
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    if (!jpeg && suffix != QLatin1String("bmp")) {
        fileName += ".bmp";
        if (QFileInfo::exists(MainFormDetail::Q(fileName)) &&
            CurrentPrompter().MessageBox(fileName + " already exists.\nDo you want to replace it?", QueryCaption,
                                         Prompter::Buttons::YesNo, Prompter::Icon::Question) != IDYES)
            return;
    }
    const bool saved = jpeg ? Project->SaveMapImageJpeg(fileName, true, 0, false, {}, 100, false)
                            : Project->SaveMapImageBitmap(fileName, 10, false, {});
    if (!saved)
        CurrentPrompter().MessageBox("Unable to save map image (" + fileName + ").", FileErrorCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Error);
}

// ---- The end asked for by a signal ---------------------------------------------------------------------

void TMainForm::EndForSignal(const std::string& signalName)
{
    // No client begins or steps a run from now on: the run the signal stops keeps its files as they are.
    Session().Program.Ending = true;
    if (ActiveBatch != nullptr)
        ActiveBatch->StopForSignal(signalName);
    else if (Project != nullptr && Project->Clock != nullptr && !Session().Project.SimulationAtRest)
        Project->Clock->StopForSignal(signalName);
    // The window closes once no run or batch is on the stack any more. A box that only tells something
    // (its one button OK) is answered first: it asks nothing the ending could lose, and until it goes
    // the window cannot end. A second signal, or the same one heard twice (before the window could hear
    // it, and then through it), finds the wait under way.
    if (findChild<QTimer*>(QStringLiteral("SignalEndWait"), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* wait = new QTimer(this);
    wait->setObjectName(QStringLiteral("SignalEndWait"));
    QObject::connect(wait, &QTimer::timeout, this, [this, wait] {
        bool answered = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box != nullptr && box->isVisible() && box->standardButtons() == QMessageBox::Ok) {
                box->done(QMessageBox::Ok);
                answered = true;
            }
        if (answered)
            return;
        const bool busy = ActiveBatch != nullptr || (Project != nullptr && Project->Clock != nullptr &&
                                                      Project->Clock->IsBusyRunning());
        if (busy)
            return;
        wait->deleteLater();
        close();
    });
    wait->start(100);
}

// ---- Batch runs -------------------------------------------------------------------------------------

void TMainForm::BatchRunMIClick()
{
    HideHistoryPanel();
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

// The window as the batch runner's host: each project is loaded as Open loads it and run by pressing
// Run, as the user would.
class TWindowBatchHost : public TBatchHost
{
public:
    explicit TWindowBatchHost(TMainForm& form) : Form(form) {}
    std::string CurrentFileName() const override { return Form.FileName; }
    void SetFileName(const std::string& fileName) override { Form.FileName = fileName; }
    void LoadProject(std::istream& stream) override
    {
        Replaced = true;
        Form.LoadProjectFromStream(stream);
        Form.SetCaptionText(TMainForm::CaptionPrefix + "[Batch Mode] " + Form.FileName);
    }
    std::string LoadProblem() const override { return Form.LoadFailure; }
    const TProject* LoadedProject() const override { return Form.Project; }
    bool CanRun() const override
    {
        auto* run = Form.findChild<QToolButton*>(QStringLiteral("RunSpeedButton"));
        const TProject* project = Form.Project;
        const bool ready = project != nullptr && project->NotifyChanges && !project->Destroying;
        return ready && run != nullptr && run->isEnabled();
    }
    bool Run() override
    {
        Form.PressButton(Form.findChild<QToolButton*>(QStringLiteral("RunSpeedButton")));
        const TProject* project = Form.Project;
        return project != nullptr && project->Clock != nullptr && project->Clock->StepCount > 0;
    }
    int StepsRun() const override
    {
        const TProject* project = Form.Project;
        return project != nullptr && project->Clock != nullptr ? project->Clock->StepCount : 0;
    }
    int FailedSteps() const override
    {
        const TProject* project = Form.Project;
        return project != nullptr && project->Clock != nullptr ? project->Clock->FailedSteps : 0;
    }
    TClock* ProjectClock() const override { return Form.Project != nullptr ? Form.Project->Clock : nullptr; }
    void RestoreFileName(const std::string& fileName) override
    {
        Form.FileName = fileName;
        Form.SetCaptionText(TMainForm::CaptionPrefix + (fileName.empty() ? TMainForm::UntitledTitle : fileName));
    }
    void BatchFinished() override
    {
        Form.SelectMapTool(ToolCode(TMapTool::Pointer));
        Form.UpdateTitle();
    }

    // Whether a project of the batch took the place of the user's.
    bool Replaced = false;

private:
    TMainForm& Form;
};

TBatchResult TMainForm::RunBatchFile(const std::string& batchPath)
{
    // The batch's projects take the window's place one after the other; the user's project is kept in
    // memory, its changes included, and comes back when the batch ends.
    const std::string userFile = FileName;
    const bool userModified = Project != nullptr && Project->IsModified();
    std::ostringstream kept(std::ios::binary);
    const bool keptWhole = Project != nullptr && ::WriteProjectToStream(*Project, kept);

    TWindowBatchHost host(*this);
    TBatchRunner runner(host, Configuration);
    ActiveBatch = &runner;
    // The simulation log of the batch is written beside its batch log, as the log's last lines say.
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->LogMirror = [&runner](const std::string& line) { runner.WriteSimulationLog(line); };
    const TBatchResult result = runner.Run(batchPath);
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->LogMirror = nullptr;
    ActiveBatch = nullptr;
    if (host.Replaced)
        RestoreUserProject(keptWhole ? std::move(kept).str() : std::string(), userFile, userModified);
    return result;
}

void TMainForm::RestoreUserProject(const std::string& bytes, const std::string& fileName, bool modified)
{
    // The status window keeps the batch's log.
    KeepStatusLog = true;
    FileName = fileName;
    bool restored = false;
    if (!bytes.empty()) {
        std::istringstream stream(bytes, std::ios::binary);
        restored = LoadProjectFromStream(stream);
    } else if (!fileName.empty()) {
        // A project that could not be kept in memory comes back from its file.
        std::ifstream stream;
        restored = OpenProjectStream(stream) && LoadProjectFromStream(stream);
    }
    if (!restored && Project == nullptr)
        NewUntitledProject();
    KeepStatusLog = false;
    if (restored && modified)
        Project->SetModified(true);
    SelectMapTool(ToolCode(TMapTool::Pointer));
    UpdateTitle();
}
