// The main window's start and end, and its project files: New, Open, the history, Save and Save As,
// the save question and the title.
#include "app/TMainForm.h"
#include "app/TMainFormDetail.h"

#include "app/TGraphicsScrollBox.h"
#include "controls/TInfoPanel.h"
#include "app/TProjectStatusForm.h"
#include "app/TProjectView.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMapTool.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TProjectImage.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "shapes/TMapSurface.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

const std::string ConfirmCaption = TMainForm::CaptionPrefix + "Confirm";
const std::string MainErrorCaption = TMainForm::CaptionPrefix + "Error";

// A reason as the start of a sentence.
std::string Capitalised(std::string text)
{
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// The folder where a person's dialogs start.
std::string StartFolder(const std::string& remembered, const std::string& fallback)
{
    const bool useRemembered = Session().Program.Defaults.MainForm.SaveWorkingFolders && remembered.size() > 1;
    return useRemembered ? remembered : fallback;
}

} // namespace

// ---- Start and end ----------------------------------------------------------------------------------

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FirstActivation)
        FormActivate();
}

void TMainForm::FormActivate()
{
    if (!FirstActivation)
        return;
    // The catalog disc: its folder is looked for now; the catalog manager lists it.
    Configuration.FindCDCatalogFolder();
    if (TCatalogManager* catalogs = CurrentCatalogManager())
        catalogs->ScanCDCatalogs();
    FirstActivation = false;
    // The object list window of the stored setting opens with the window.
    if (IsMenuItemChecked("VOLMI"))
        ShowObjectListForm(true);
    if (!Configuration.CommandLine.empty()) {
        StartupOpened = true;
        StartupOpen(TrimBlanks(Configuration.CommandLine), "Unable to open project '", "'.");
    } else if (Configuration.LoadLastActiveFile && Configuration.LastActiveFile != "*" &&
               !Configuration.LastActiveFile.empty()) {
        LastProjectTried = true;
        StartupOpen(Configuration.LastActiveFile, "Unable to open last active project, '", "'.");
    } else {
        StartupOpened = true;
        FileNewMIClick();
    }
    // The catalogs dropped while the program started were told before the status window belonged to the
    // first project, whose opening cleared its log: they open it again.
    if (const TCatalogManager* catalogs = CurrentCatalogManager())
        for (const std::string& message : catalogs->Messages)
            AddLogLine(TCatalogManager::LogPrefix + message);
    // What was wrong with the settings file at the start (it could not be read, lines of it were passed
    // over) is told where the user sees it, once the first project is open.
    if (const std::string& note = Configuration.Registry().OpeningNote(); !note.empty())
        CurrentPrompter().MessageBox(note, WarningCaption, Prompter::Buttons::OK, Prompter::Icon::Warning);
}

// Opens the project of the command line or the last active one; a file that cannot be read gives the
// message and a new untitled project.
bool TMainForm::StartupOpen(const std::string& name, const std::string& failureStart, const std::string& failureEnd)
{
    FileName = name;
    Session().Program.Folders.ProjectFolder = ExtractDirectory(FileName);
    Configuration.ProjectsFolder = ExtractDirectory(FileName);
    std::ifstream stream;
    if (!OpenProjectStream(stream)) {
        const std::string failed = FileName;
        NewUntitledProject();
        CurrentPrompter().MessageBox(failureStart + failed + failureEnd + "\n" +
                                         Capitalised(FileAccessProblem(failed)) + ".",
                                     ErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        AddFileHistoryEntry(failed, true);
        return false;
    }
    const bool loaded = LoadProjectFromStream(stream);
    if (loaded) {
        SetCaptionText(CaptionPrefix + FileName);
        AddFileHistoryEntry(FileName, false);
        UpdateTitle();
    }
    return loaded;
}

bool TMainForm::OpenProjectStream(std::ifstream& stream)
{
    if (QFileInfo(MainFormDetail::Q(FileName)).isFile())
        stream.open(FileName, std::ios::binary);
    if (stream.is_open() && stream.good())
        return true;
    // The file cannot be read: the dialogs start in the program's projects folder again.
    Configuration.ProjectsFolder = Configuration.ProgramFolder + "Projects/";
    Session().Program.Folders.ProjectFolder = Configuration.ProjectsFolder;
    return false;
}

bool TMainForm::FormCloseQuery()
{
    if (!QuerySaveChanges())
        return false;
    // The catalogs made during this run of the program: kept, asked about or deleted by the policy. A
    // program asked to end by a signal asks nobody: they are kept, as when the question is closed.
    if (TCatalogManager* catalogs = CurrentCatalogManager())
        catalogs->ReviewNewCatalogs(!Session().Program.Ending);
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    HideHistoryPanel();
    if (!ClosingAccepted && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    // The window goes: no automation client begins or steps a run any more.
    Session().Program.Ending = true;
    // A running simulation is stopped first.
    if (Project != nullptr && Project->Clock != nullptr && Session().Project.SimulationRunning)
        Project->Clock->Stop();
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->hide();
    event->accept();
}

// ---- The project --------------------------------------------------------------------------------------

void TMainForm::DeleteProject()
{
    TProject* project = Project;
    // The overview shows this project's map: it closes with it (and opens again with the next one).
    CloseOverview();
    if (InfoPanel != nullptr)
        InfoPanel->ShowObjectInfo(nullptr, {});
    Project = nullptr;
    View->SetProject(nullptr);
    // Deleting cannot fail: a destructor that threw would end the program, so no failure is caught here.
    delete project;
    Q_EMIT ProjectDeleted();
}

// A project was made or read: the view shows it; the status window belongs to it.
void TMainForm::AfterProjectReplaced()
{
    View->SetProject(Project);
    // What the last project's models said belongs to it: the status bar starts over.
    ShowPointerStatus(false, 0, 0, std::string(), QColor(), QImage());
    if (Project != nullptr && Project->MapSurface != nullptr)
        SetMapColor(Project->MapSurface->GetMapColor());
    // The grid's scale and unit everywhere they are shown, whichever way the project came (a new grid
    // tells nobody): the tape measure's unit box too, or the tape would read and calibrate in the old
    // project's unit.
    if (Project != nullptr && Project->MapGrid != nullptr) {
        ShowGridScale(Project->MapGrid->GridLabel());
        SetTapeUnit(Project->MapGrid->DistanceUnit);
    }
    if (ProjectStatusForm != nullptr && !IsBatchRunning() && !KeepStatusLog) {
        // The window starts over with the project: an empty log, the message list, the usual font.
        ProjectStatusForm->ClearLog();
        ProjectStatusForm->ShowStatusList();
        ProjectStatusForm->ResetViewFonts();
        ProjectStatusForm->hide();
    }
    if (Project != nullptr && IsMenuItemChecked("VPOFMI") && !IsBatchRunning())
        ShowOverview(true);
}

void TMainForm::SetCaptionText(const std::string& text)
{
    setWindowTitle(MainFormDetail::Q(text));
}

int TMainForm::MessageBox(const std::string& text, const std::string& caption, int buttons, int icon)
{
    return CurrentPrompter().MessageBox(text, caption, static_cast<Prompter::Buttons>(buttons),
                                        static_cast<Prompter::Icon>(icon));
}

std::string TMainForm::InitialProjectFolder() const
{
    return StartFolder(Session().Program.Folders.ProjectFolder, Configuration.ProjectsFolder);
}

bool TMainForm::QuerySaveChanges()
{
    if (Project == nullptr || !Project->IsModified())
        return true;
    const std::string text =
        "Save changes to project" + (FileName.empty() ? std::string("?") : "\n\"" + FileName + "\"?");
    const int answer =
        CurrentPrompter().MessageBox(text, ConfirmCaption, Prompter::Buttons::YesNoCancel, Prompter::Icon::Question);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    FileSaveMIClick();
    return ProjectSaved;
}

void TMainForm::FileNewMIClick()
{
    SetToolbarEnabled(false);
    HideHistoryPanel();
    if (!QuerySaveChanges() && Project != nullptr) {
        SetToolbarEnabled(true);
        return;
    }
    NewUntitledProject();
    SetToolbarEnabled(true);
}

// Replaces the project by a new untitled one, without asking.
void TMainForm::NewUntitledProject()
{
    ProjectScrollBox->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DeleteProject();
    ResetCategoryMenus();
    Project = new TProject(InitialClientWidth, InitialClientHeight);
    AfterProjectReplaced();
    ProjectScrollBox->setEnabled(true);
    View->setFocus();
    DefaultSaveName = "Project" + std::to_string(UntitledCounter) + ".vsx";
    FileName.clear();
    RefreshViewControls();
    SetCaptionText(CaptionPrefix + UntitledTitle);
    SelectMapTool(ToolCode(TMapTool::Pointer));
    QApplication::restoreOverrideCursor();
    // A new untitled project can be saved at once.
    SetMenuItemEnabled("FileSaveMI", true);
}

void TMainForm::FileOpenMIClick()
{
    HideHistoryPanel();
    TFileQuestion question;
    question.Title = "Open Project";
    question.DefaultExtension = "vsx";
    question.InitialFolder = InitialProjectFolder();
    question.Filter = "Vortisan Project Files (*.vsx, *.vsp)|*.vsx;*.vsp";
    question.MustExist = true;
    if (!CurrentPrompter().OpenFileName(question))
        return;
    if (QuerySaveChanges())
        OpenProjectFile(question.FileName);
}

void TMainForm::OpenProjectFile(const std::string& name)
{
    Session().Program.Folders.ProjectFolder = ExtractDirectory(name);
    FileName = TrimBlanks(name);
    Configuration.ProjectsFolder = ExtractDirectory(FileName);
    std::ifstream stream;
    if (!OpenProjectStream(stream)) {
        const std::string failed = FileName;
        AddFileHistoryEntry(failed, true);
        CurrentPrompter().MessageBox("Unable to open file '" + failed + "'", ErrorCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
        // The save question was asked before the file was chosen.
        NewUntitledProject();
        SelectMapTool(ToolCode(TMapTool::Pointer));
        return;
    }
    const bool loaded = LoadProjectFromStream(stream);
    if (loaded || OpenStoppedBySignal.empty())
        AddFileHistoryEntry(FileName.empty() ? name : FileName, !loaded);
    SelectMapTool(ToolCode(TMapTool::Pointer));
}

void TMainForm::FileHistoryMIClick(int index)
{
    HideHistoryPanel();
    const std::vector<std::string>& history = Session().Program.FileHistory;
    if (index < 0 || index >= static_cast<int>(history.size()))
        return;
    const std::string name = history[static_cast<std::size_t>(index)];
    if (QuerySaveChanges())
        OpenProjectFile(name);
}

void TMainForm::FileHistoryLabelClick(int index)
{
    HideHistoryPanel();
    FileHistoryMIClick(index);
}

bool TMainForm::LoadProjectFromStream(std::istream& stream)
{
    SetToolbarEnabled(false);
    bool result = false;
    DeleteProject();
    ProjectScrollBox->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadCursorShown = true;
    SetCaptionText(CaptionPrefix + "Loading project....");
    CurrentEventPump().ProcessMessages();
    try {
        // Files this large are no projects.
        const std::streampos start = stream.tellg();
        stream.seekg(0, std::ios::end);
        const std::streamoff size = stream.tellg() - start;
        stream.seekg(start);
        const std::int64_t sizeLimit = MaxProjectFileSize();
        if (size >= 0 && size < sizeLimit && ReadProjectTypeLabel(stream)) {
            ResetCategoryMenus();
            Project = new TProject(stream, FileName);
        }
        LoadFailure = size >= sizeLimit ? "it is larger than any project" : ProjectLoadProblem(Project);
        if (Project != nullptr && !Project->LoadStopSignal.empty()) {
            // The program was asked to end while it read the file: the file is not the worse for it. Nothing
            // is told and the history keeps it; the next start opens it again.
            OpenStoppedBySignal = FileName;
            DeleteProject();
            ResetCategoryMenus();
            Project = new TProject(InitialClientWidth, InitialClientHeight);
            AfterProjectReplaced();
            FileName.clear();
            SetCaptionText(CaptionPrefix + UntitledTitle);
        } else if (Project != nullptr && Project->LoadOK) {
            OpenStoppedBySignal.clear();
            View->SetProject(Project);
            // The View items and the lock show what the project was saved with.
            SetCategoryChecks(Project->CategoryVisible);
            TProject::ShowLockInMenu(Project->LockPositions);
            UpdateZoomDisplay(static_cast<int>(Project->ScrollX * Project->Zoom),
                              static_cast<int>(Project->ScrollY * Project->Zoom), Project->MapTool);
            SetCaptionText(CaptionPrefix + FileName);
            UpdateTitle();
            result = true;
        } else {
            RecoverFailedProjectLoad();
        }
    } catch (const std::exception&) {
        LoadFailure = "it is damaged";
        RecoverFailedProjectLoad();
    }
    if (result)
        AfterProjectReplaced();
    RefreshViewControls();
    CurrentEventPump().ProcessMessages();
    ProjectScrollBox->setEnabled(true);
    View->setFocus();
    if (Project != nullptr && result) {
        ProjectScrollBox->horizontalScrollBar()->setValue(Project->ScrollX);
        ProjectScrollBox->verticalScrollBar()->setValue(Project->ScrollY);
    }
    if (LoadCursorShown)
        QApplication::restoreOverrideCursor();
    LoadCursorShown = false;
    CurrentEventPump().ProcessMessages();
    SetToolbarEnabled(true);
    if (Project != nullptr && Project->Clock != nullptr)
        Project->Clock->UpdateRunControls();
    // A project that cannot run as it was read shows why at once: Run stays greyed.
    if (result && Project->ProjectStatus != nullptr && !Project->ProjectStatus->SimulationReady && !IsBatchRunning())
        OfferStatusWindow();
    return result;
}

void TMainForm::RecoverFailedProjectLoad()
{
    const std::string failed = FileName;
    DeleteProject();
    ResetCategoryMenus();
    AddFileHistoryEntry(FileName, true);
    Project = new TProject(InitialClientWidth, InitialClientHeight);
    AfterProjectReplaced();
    FileName.clear();
    SetCaptionText(CaptionPrefix + UntitledTitle);
    // The message comes under the normal cursor, not the load's hourglass.
    if (LoadCursorShown)
        QApplication::restoreOverrideCursor();
    LoadCursorShown = false;
    if (!IsBatchRunning())
        CurrentPrompter().MessageBox("The specified file is not a valid project.\n'" + failed + "': " + LoadFailure +
                                         ".",
                                     MainErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
    LastProjectTried = true;
}

void TMainForm::FileSaveMIClick()
{
    HideHistoryPanel();
    SaveProject();
}

bool TMainForm::SaveProject()
{
    ProjectSaved = false;
    if (Project == nullptr)
        return false;
    if (FileName.empty() || FindIgnoringCase(FileName, ".vsp") != std::string::npos) {
        // An untitled project, and files of the older extension, which are never overwritten.
        SaveProjectAs();
        return ProjectSaved;
    }
    // The whole file is made first and then put in place of the old one: a failed save leaves the old
    // file, the file name and the modified flag as they were.
    TProjectImage image;
    std::ostream out(&image);
    if (!WriteProjectToStream(out))
        return false;
    // A file that opening would refuse is never put in place of the old one.
    std::string failure = ProjectFileSizeProblem(static_cast<std::int64_t>(image.Size()));
    const bool existed = QFileInfo(MainFormDetail::Q(FileName)).isFile();
    if (failure.empty())
        SaveProjectImage(image, FileName, failure);
    if (!failure.empty()) {
        ProjectSaved = false;
        // The reason is the system's; the person learns that the file saved last is still there.
        CurrentPrompter().MessageBox("Unable to save project (" + failure + ")." +
                                         (existed ? "  The project file on disc is kept as it was." : ""),
                                     ErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        return false;
    }
    ProjectSaved = true;
    Project->SetModified(false);
    // The project now lives in the file: the names it keeps relative to its file are taken from there.
    Project->SetFileName(FileName);
    SetCaptionText(CaptionPrefix + FileName);
    UpdateTitle();
    SetMenuItemEnabled("FileSaveMI", false);
    // What the file could not keep is told now, while the values are still in memory.
    for (const std::string& text : WhatSavingLeavesOut()) {
        AddLogLine(text);
        CurrentPrompter().MessageBox(text, WarningCaption, Prompter::Buttons::OK, Prompter::Icon::Warning);
    }
    return true;
}

bool TMainForm::WriteProjectToStream(std::ostream& stream)
{
    SetToolbarEnabled(false);
    ProjectSaved = false;
    if (Project != nullptr && ::WriteProjectToStream(*Project, stream)) {
        ProjectSaved = true;
    } else {
        CurrentPrompter().MessageBox("Unable to save project.", MainErrorCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
    }
    SetToolbarEnabled(true);
    return ProjectSaved;
}

void TMainForm::SaveProjectAs()
{
    TFileQuestion question;
    question.Title = "Save Project";
    question.DefaultExtension = "vsx";
    question.InitialFolder = InitialProjectFolder();
    question.Filter = SaveAsLabel + "(*.vsx)|*.vsx";
    question.FilterIndex = 1;
    if (FileName.empty()) {
        question.FileName = DefaultSaveName;
    } else if (FindIgnoringCase(FileName, ".vsp") != std::string::npos) {
        std::string proposed = TrimBlanks(FileName);
        proposed.replace(FindIgnoringCase(proposed, ".vsp"), 4, ".vsx");
        question.FileName = proposed;
    } else {
        question.FileName = FileName;
    }
    question.OverwritePrompt = true;
    ProjectSaved = CurrentPrompter().SaveFileName(question);
    if (!ProjectSaved)
        return;
    const std::string previousName = FileName;
    const std::vector<std::string>& history = Session().Program.FileHistory;
    const bool wasInHistory = std::find(history.begin(), history.end(), question.FileName) != history.end();
    Session().Program.Folders.ProjectFolder = ExtractDirectory(question.FileName);
    Configuration.ProjectsFolder = ExtractDirectory(question.FileName);
    FileName = question.FileName;
    if (QFileInfo(MainFormDetail::Q(FileName)).fileName().toStdString() == DefaultSaveName) {
        ++UntitledCounter;
        DefaultSaveName = "Project" + std::to_string(UntitledCounter) + ".vsx";
    }
    AddFileHistoryEntry(FileName, false);
    if (SaveProject()) {
        AddFileHistoryEntry(FileName, false);
        return;
    }
    // Nothing was written under the new name: the project keeps its old name.
    if (!wasInHistory)
        AddFileHistoryEntry(question.FileName, true);
    FileName = previousName;
    UpdateTitle();
}

void TMainForm::UpdateTitle()
{
    std::string caption = CaptionPrefix + (FileName.empty() ? UntitledTitle : FileName);
    if (IsBatchRunning() && !FileName.empty())
        caption = CaptionPrefix + "[Batch Mode] " + FileName;
    if (Project != nullptr) {
        const bool modified = Project->IsModified();
        if (modified)
            caption += " [Modified]";
        SetMenuItemEnabled("FileSaveMI", modified);
    }
    SetCaptionText(caption);
}

// ---- The file history ----------------------------------------------------------------------------------

const std::vector<std::string>& TMainForm::FileHistory() const
{
    return Session().Program.FileHistory;
}

void TMainForm::AddFileHistoryEntry(const std::string& rawName, bool remove)
{
    if (rawName.empty())
        return;
    const std::string name = TrimBlanks(rawName);
    if (name.empty())
        return;
    std::vector<std::string>& history = Session().Program.FileHistory;
    const auto found = std::find(history.begin(), history.end(), name);
    if (remove) {
        if (found != history.end())
            history.erase(found);
    } else {
        if (found != history.end())
            history.erase(found);
        history.insert(history.begin(), name);
        if (history.size() > static_cast<std::size_t>(MaxHistoryEntries))
            history.resize(MaxHistoryEntries);
    }
    RebuildHistoryMenu();
}

void TMainForm::RebuildHistoryMenu()
{
    for (QAction* action : HistoryActions) {
        FileMenu->removeAction(action);
        // The item may be the one whose click runs this: it goes once the click is over.
        action->setObjectName(QString());
        action->deleteLater();
    }
    HistoryActions.clear();
    const std::vector<std::string>& history = Session().Program.FileHistory;
    // The file name in full unless it is very long; the folder, and the whole path, in the tip.
    const QFontMetrics metrics(FileMenu->font());
    FileMenu->setToolTipsVisible(true);
    for (std::size_t i = 0; i < history.size(); ++i) {
        const QString path = MainFormDetail::Q(history[i]);
        const QString name =
            metrics.elidedText(path.mid(path.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\]"))) + 1),
                               Qt::ElideMiddle, metrics.averageCharWidth() * MaxHistoryNameChars);
        auto* item = new QAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        item->setToolTip(path);
        item->setStatusTip(path);
        item->setObjectName(QStringLiteral("FileHistoryMI%1").arg(i));
        item->setData(static_cast<int>(i));
        const int index = static_cast<int>(i);
        connect(item, &QAction::triggered, this, [this, index] { FileHistoryMIClick(index); });
        FileMenu->addAction(item);
        HistoryActions.push_back(item);
    }
    if (!history.empty()) {
        QAction* separator = FileMenu->addSeparator();
        separator->setObjectName(QStringLiteral("FileHistoryLine"));
        HistoryActions.push_back(separator);
    }
    auto* exit = new QAction(QStringLiteral("E&xit"), this);
    exit->setObjectName(QStringLiteral("FileExitMI"));
    connect(exit, &QAction::triggered, this, [this] { close(); });
    FileMenu->addAction(exit);
    HistoryActions.push_back(exit);

    int widest = 0;
    for (std::size_t i = 0; i < HistoryLabels.size(); ++i) {
        QLabel* label = HistoryLabels[i];
        label->setText(i < history.size() ? MainFormDetail::Q(history[i]) : QString());
        label->adjustSize();
        label->setFixedHeight(17);
        widest = std::max(widest, label->width());
    }
    const int count = static_cast<int>(std::min<std::size_t>(history.size(), HistoryLabels.size()));
    FileHistoryPanel->resize(std::max(217, widest + 12), 17 * count + 8);
    SetMenuItemEnabled("FileHistorySB", !history.empty());
}

void TMainForm::ClearFileHistory()
{
    Session().Program.FileHistory.clear();
    RebuildHistoryMenu();
    FileHistoryPanel->resize(217, 17 + 8);
}

void TMainForm::ShowHistoryPanel(bool show)
{
    if (FileHistoryPanel == nullptr)
        return;
    if (!show) {
        FileHistoryPanel->hide();
        return;
    }
    if (auto* button = findChild<QToolButton*>(QStringLiteral("FileHistorySB"))) {
        const QPoint below = button->mapTo(centralWidget(), QPoint(0, button->height()));
        FileHistoryPanel->move(below);
    }
    FileHistoryPanel->raise();
    FileHistoryPanel->show();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    const bool historyLabel = label != nullptr && label->parent() == FileHistoryPanel;
    if (historyLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !label->text().isEmpty()) {
        FileHistoryLabelClick(label->property("Tag").toInt());
        return true;
    }
    if ((historyLabel || watched == FileHistoryPanel) &&
        (event->type() == QEvent::Enter || event->type() == QEvent::Leave || event->type() == QEvent::MouseMove)) {
        // The label under the pointer is blue, the others in the button-text colour.
        const QPoint pointer = FileHistoryPanel->mapFromGlobal(QCursor::pos());
        for (QLabel* each : HistoryLabels) {
            QPalette palette = each->palette();
            const bool under = each->geometry().contains(pointer) && FileHistoryPanel->rect().contains(pointer);
            palette.setColor(QPalette::WindowText,
                             under ? QColor(Qt::blue) : this->palette().color(QPalette::ButtonText));
            each->setPalette(palette);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Shared steps of New, load and recovery ---------------------------------------------------------------

void TMainForm::SetToolbarEnabled(bool on)
{
    for (const char* name :
         {"FileNewSB", "FileOpenSB", "FileSaveSB", "FileSaveAsSB", "BatchRunSB", "StatusSpeedButton"})
        SetMenuItemEnabled(name, on);
    SetMenuItemEnabled("FileHistorySB", on && !Session().Program.FileHistory.empty());
    PageControl->setEnabled(on);
    if (!on) {
        SetMenuItemEnabled("RunSpeedButton", false);
        SetMenuItemEnabled("StepRunSpeedButton", false);
    } else if (Project != nullptr && Project->Clock != nullptr) {
        Project->Clock->UpdateRunControls();
    }
    CurrentEventPump().ProcessMessages();
}

void TMainForm::ResetCategoryMenus()
{
    for (const char* name : {"PWMMI", "PSSMI", "PBGCSMI", "PBLSMMI", "PFLSMMI", "PSDMI",  "SASMI", "SSMI",
                             "SPSMI", "SDFMI", "SDCMI",   "SLLMI",   "SDDMI",   "VASMI",  "VSMI",  "VPSMI",
                             "VTDMI", "VTMI",  "VPDMI",   "VDFMI",   "VDCMI",   "VCNPMI", "VLLMI", "VDDMI"})
        SetMenuItemVisible(name, false);
    SetMenuItemEnabled("SUFMI", false);
    for (const char* name :
         {"VSPMI", "VASMI", "VSMI", "VPSMI", "VTDMI", "VPDMI", "VTMI", "VDFMI", "VDCMI", "VCNPMI", "VLLMI", "VDDMI"})
        if (auto* item = findChild<QAction*>(QString::fromLatin1(name)); item != nullptr && !item->isSeparator())
            item->setChecked(true);
}

void TMainForm::RefreshViewControls()
{
    const double zoom = Project != nullptr ? Project->Zoom : 1.0;
    SetMenuItemEnabled("VZIMI", zoom < 8.0);
    SetMenuItemEnabled("ZoomInSB", zoom < 8.0);
    SetMenuItemEnabled("VZOMI", zoom > 0.35);
    SetMenuItemEnabled("ZoomOutSB", zoom > 0.35);
    if (auto* panel = findChild<QLabel*>(QStringLiteral("ZoomPanel")))
        panel->setText(QStringLiteral("Zoom: ") + QString::number(zoom, 'g'));
    // The grid and the compass take the visibility stored in the project.
    if (Project != nullptr) {
        const bool grid = Project->MapGrid == nullptr || Project->MapGrid->Shown;
        const bool compass = Project->Compass == nullptr || Project->Compass->Shown;
        SetMenuItemChecked("ViewGridMI", grid);
        SetMenuItemChecked("ViewCompassMI", compass);
        UpdateGridCompassButtons();
        Project->SendMessage(WM_USER_SHOW_LAYER, 5, grid ? 1 : 0);
        Project->SendMessage(WM_USER_SHOW_LAYER, 10, compass ? 1 : 0);
    }
    if (!IsMenuItemChecked("SUFMI")) {
        SetMenuItemChecked("SUFMI", false);
        SUFMIClick();
    }
    UpdateTitle();
}
