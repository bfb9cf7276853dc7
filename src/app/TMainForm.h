#pragma once
// The main window: the program's one long-lived window and the owner of the current project. It opens,
// saves and replaces projects and keeps the file history, runs the simulation and batches of projects,
// shows the map of the project in a scroll box with the status bar under it, and is the shell view
// through which the core reaches the person: the run controls, the menus, the titles, the status window
// and the simulation log.
#include "platform/ShellView.h"
#include "project/TBatchRunner.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <array>
#include <functional>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class QAction;
class TMapObject;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTimer;
class QToolButton;
class TCatalogGeneratorForm;
class TCatalogManager;
class TConfiguration;
class TGraphicsScrollBox;
class TInfoPanel;
class TMagnifierForm;
class TNBGEPaintBox;
class TOverviewForm;
class TNumberEdit;
class TProject;
class TProjectStatusForm;
class TProjectView;

class TMapToolBar;

class TMainForm : public QMainWindow, public ShellView
{
    Q_OBJECT

public:
    // The configuration is the program's (the caller keeps it for the whole run and deletes it after the
    // window); the window keeps the file history in it and gives it the last active file at the end.
    explicit TMainForm(TConfiguration& configuration, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- Program texts ----
    static inline const std::string CaptionPrefix = "Vortisan - ";
    static inline const std::string UntitledTitle = "[untitled project]";
    static inline const std::string WrittenLabel = "Vortisan Project ";
    static inline const std::array<std::string, 3> AcceptedLabels = {"Vortisan Project ", "Meridane Project ",
                                                                     "Meridane Zel Project "};
    static inline const std::string SaveAsLabel = "Vortisan 2.0 Project ";
    static inline const std::string BatchLogName = TBatchRunner::BatchLogName;
    static constexpr int MaxHistoryEntries = 5;
    // History items show names up to about this many characters whole.
    static constexpr int MaxHistoryNameChars = 48;

    // ---- Start and end (program start and main window lifecycle) ----
    // The first activation: the catalog disc, then the project named on the command line, else the last
    // active project when that option is on, else a new untitled project. Later calls do nothing.
    void FormActivate();
    // Whether the window may close: the catalogs made during the run, the save question.
    bool FormCloseQuery();

    // ---- Project files ----
    void FileNewMIClick();
    void FileOpenMIClick();
    void OpenProjectFile(const std::string& name);
    void FileHistoryMIClick(int index);
    void FileHistoryLabelClick(int index);
    void FileSaveMIClick();
    bool SaveProject();
    void SaveProjectAs();
    // The label and the project; false after a failure (ProjectSaved tells the same).
    bool WriteProjectToStream(std::ostream& stream);
    bool LoadProjectFromStream(std::istream& stream);
    void RecoverFailedProjectLoad();
    // Why the last load failed, for the second line of its message.
    std::string LoadFailure;
    // The file whose open a signal stopped (the program ends): the last active project all the same.
    std::string OpenStoppedBySignal;
    bool QuerySaveChanges();
    void UpdateTitle();
    void AddFileHistoryEntry(const std::string& name, bool remove);
    void ClearFileHistory();
    void SetToolbarEnabled(bool on);
    void ResetCategoryMenus();
    void RefreshViewControls();

    // ---- Simulation controls and batch runs ----
    void SimulationSpeedButtonClick(QToolButton* sender);
    void StatusSpeedButtonClick();
    void SetEditControlsEnabled(bool on);
    void StartSimulationClock() override;
    void StopSimulationClock() override;
    int ElapsedSimulationSeconds() const override { return ElapsedSeconds; }
    void ResetSimulationClock() override;
    void BatchRunMIClick();
    TBatchResult RunBatchFile(const std::string& batchPath);
    // After a batch: the user's project again, from the bytes kept before it (else from its file), with
    // its name and its modified mark.
    void RestoreUserProject(const std::string& bytes, const std::string& fileName, bool modified);
    void SUFMIClick();
    void ApplyUseFiles();
    // A signal asks the program to end: a batch or run stops as Stop stops it (its files kept and
    // marked), and once it has unwound the window closes as Exit closes it.
    void EndForSignal(const std::string& signalName);

    // ---- Views, zoom, status bar ----
    void VPSFMIClick();
    void ViewGridMIClick();
    void ViewCompassMIClick();
    void ViewMenuItemClick(QAction* item);
    void VDFMIClick(QAction* item);
    void ZoomMenuItemClick(QAction* item);
    void ZoomSpeedButtonClick(QToolButton* button);
    void UpdateZoomDisplay(int x, int y, uint8_t previousTool) override;
    void ShowPointerStatus(bool onMap, double x, double y, const std::string& text, const QColor& swatch,
                           const QImage& legend) override;
    void PriorityMIClick(QAction* item);
    void FileBitmapMIClick();

    // ---- The tool windows: object list, magnifier, overview, and the information panel ----
    // The View items' handlers; each item has already inverted its check mark.
    void VOLMIClick();
    void VMMIClick();
    void VPOFMIClick();
    // Opens (creating it when needed) or closes the window.
    void ShowObjectListForm(bool show);
    void ShowOverview(bool show);
    TInfoPanel* GetInfoPanel() const { return InfoPanel; }
    TMagnifierForm* GetMagnifierForm() const;
    TOverviewForm* GetOverviewForm() const;
    // The catalog windows: the manager window (view 0, the one it had last) and the generator window,
    // which starts in the local catalog folder.
    void CatalogsMenuItemClick();
    void TDGMIClick();
    // Help: the contents, and the help context of the active map tool (null sender: only the window's
    // help context follows the tool, as after every tool choice; F1 opens it).
    void Contents1Click();
    void HelpATMIClick(QAction* sender);
    TCatalogGeneratorForm* GetCatalogGeneratorForm() const;
    // The map scroll box on the screen; the tool windows are placed by it.
    QRect MapAreaOnScreen() const;

    // ---- Map tools (the pointer, the query and the zoom buttons) ----
    void SelectMapTool(int tool);
    void PointerSBClick();

    // ---- ShellView ----
    void ClearObjectLists() override;
    void AddOrRemoveListedObject(TMapObject* object, bool add) override;
    void RenameListedObject(TMapObject* object) override;
    void SelectListedObject(TMapObject* object) override;
    bool ObjectListExists() const override;
    void ForgetObject(TMapObject* object) override;
    void ShowObjectInfo(TMapObject* object, int x, int y) override;
    void UpdateInfo() override;
    bool InfoPanelVisible() const override;
    TMapObject* InfoPanelObject() const override;
    void HideInfoPanel() override;
    void UpdateOverviewRect() override;
    void RepaintOverview() override;
    void UpdateMagnifier(int x, int y) override;
    void ClearMagnifier() override;
    void SetMenuItemVisible(const std::string& name, bool visible) override;
    void SetMenuItemEnabled(const std::string& name, bool enabled) override;
    bool IsMenuItemVisible(const std::string& name) const override;
    bool IsMenuItemChecked(const std::string& name) const override;
    void SetMenuItemChecked(const std::string& name, bool checked) override;
    void UpdateTitle(bool modified) override;
    void SetStatusMessage(const std::string& text) override;
    void ShowRotationAngle(double angle, bool editable) override;
    void ShowRescaleFactor(double scale, bool editable) override;
    int ScrollBoxClientWidth() const override;
    int ScrollBoxClientHeight() const override;
    void SetMapColor(uint32_t color) override;
    void ShowPopupMenu(const TPopupMenu& menu) override;
    void SetMapCursor(int cursor) override;
    int MapCursor() const override { return CurrentCursor; }
    bool StatusWindowVisible() const override;
    void ShowStatusWindow(bool show) override;
    void OfferStatusWindow() override;
    // Shows the status window by itself: where it hides nothing on the map, the map keeping the focus.
    void OfferStatusWindowBesideMap();
    // Whether a window's frame at the rectangle (screen pixels) would hide an object on the map.
    bool HidesMapObject(const QRect& frame) const;
    // The person is placing or drawing on the map (a tool other than the pointer, a button held): a window
    // that opens by itself would take their next click.
    bool PersonWorksOnMap() const;
    void UpdateStatus() override;
    void AddLogLine(const std::string& text) override;
    void LogRunEvent(int event, int argument) override;
    void LogMapObjects(bool force) override;
    void LogObjectData(TMapObject* object) override;
    void AbortSimulation(const std::string& text) override;
    void SetRunCommandEnabled(TRunCommand command, bool enabled, TCommandControls controls) override;
    bool InvokeRunCommand(TRunCommand command) override;
    void SetUseFilesEnabled(bool enabled) override;
    void SetRunText(TRunText which, const std::string& text) override;
    void SetRunPanelVisible(TRunPanel panel, bool visible) override;
    void SetRunStateColor(const QColor& color) override;
    void FlashRunStateColor(const QColor& first, const QColor& second, int times, const QColor& final) override;
    void ShowRunStateNotice(bool show, const std::string& text, bool showActivity, const QColor& color) override;
    void SetRunStateNoticeVisible(bool visible) override;
    void SetProgress(int position) override;
    void Beep(SystemSound sound) override;
    bool BatchMode() const override { return IsBatchRunning(); }
    int ScreenWidth() const override;
    bool ClickButton(const std::string& name) override;
    bool ClickMenuItem(const std::string& name) override;
    bool GetMapScrollPosition(int& x, int& y) const override;
    bool GetCategoryChecks(std::array<bool, 9>& checks) const override;
    // The View items take the category checks of an opened project.
    void SetCategoryChecks(const std::array<bool, 9>& checks);
    void ClearStartupLoadFlag() override { StartupOpened = false; }
    void RepaintMap() override;
    void SetMapControlSize(int width, int height) override;
    int VisibleMapWidth() const override;
    int VisibleMapHeight() const override;
    std::string MapFontName() const override;
    void ShowGridScale(const std::string& text) override;
    void SetTapeUnit(int unit) override;
    bool PressMapToolButton(uint8_t tool) override;
    bool SelectPointerTool() override;
    void SetMeasureValue(TMeasureField field, double value) override;
    void SetMeasureEnabled(TMeasureField field, bool enabled) override;
    void SetMapHints(bool on) override;
    void ShowMapHint(const std::string& text) override;
    void HideHistoryPanel() override { ShowHistoryPanel(false); }
    void FocusMap() override;
    void SetMapScrollPosition(int x, int y) override;
    bool LeftButtonHeld() const override;
    bool CursorInScrollBox(int& x, int& y) const override;
    void StartAutoScroll() override;
    void ShowMeasurement(TMapObject* object, bool show) override;
    void LockInputTools(bool lock) override;
    void ShowClockPanel(bool show) override;
    // A QLineEdit over the map rectangle; Enter or a click elsewhere confirms, Escape abandons.
    std::optional<std::string> EditInline(const TInlineEditRequest& request) override;
    // The map tools: tool buttons, Draw menu, option controls, editing commands.
    TMapToolBar* MapTools() const { return MapToolBar; }

    // ---- State others read ----
    TProject* GetProject() const { return Project; }
    const std::string& GetFileName() const { return FileName; }
    bool IsBatchRunning() const { return ActiveBatch != nullptr && ActiveBatch->IsRunning(); }
    bool WasProjectSaved() const { return ProjectSaved; }
    TProjectStatusForm* StatusForm() const { return ProjectStatusForm.get(); }
    TProjectView* ProjectView() const { return View; }
    const std::vector<std::string>& FileHistory() const;

    // Fields of the window.
    bool FirstActivation = true;
    bool StartupOpened = false;
    bool LastProjectTried = false;
    bool ProjectSaved = false;
    bool ResumeClock = false;
    // The batch being run, while the Batch Run command runs one.
    TBatchRunner* ActiveBatch = nullptr;
    // Set while the user's project comes back after a batch: the status window keeps the batch's log.
    bool KeepStatusLog = false;
    // Set while a project load holds the hourglass (its failure puts the normal cursor back before saying so).
    bool LoadCursorShown = false;
    friend class TWindowBatchHost;
    bool ErrorAbort = false;
    bool ToolChanging = false;
    bool MenuToolSelect = false;
    int32_t HelpContext = 1000;
    int32_t UntitledCounter = 1;
    int32_t InitialClientWidth = 800;
    int32_t InitialClientHeight = 600;
    int32_t ElapsedSeconds = 0;
    int32_t RunFrame = 0;
    double LastRotation = 0.0;
    std::string DefaultSaveName;
    std::string FileName;

    // The text without the blanks, tabs and line ends around it.
    static std::string TrimBlanks(const std::string& text);

    // True from Run or Step until Pause, Stop or Rewind.
    static bool ToolButtonsRun;

Q_SIGNALS:
    // The project was deleted (replaced by another, or closed); its objects are gone.
    void ProjectDeleted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction.
    void FitToWorkArea();
    void BuildMenus();
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildViewMenu();
    void BuildDrawMenu();
    void BuildSimulationMenu();
    void BuildProjectMenu();
    void BuildToolsMenu();
    void BuildHelpMenu();
    void BuildTopPanel();
    void BuildToolTabs();
    void BuildMapArea();
    void BuildStatusPanels();
    void BuildHistoryPanel();
    void LoadToolGlyphs();
    void ApplyMenuIcons();
    void LoadRunAnimation();
    void LayoutMapArea();
    // The tool windows (TMainFormWindows.cpp).
    void BuildInfoPanel();
    // The map's visible part in the client area's coordinates.
    QRect MapClientArea() const;
    void SetToolWindowButton(const char* name, bool shown);
    void CloseOverview();
    void CloseToolWindows();
    QAction* MenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {});
    // A Project menu item's object: the pointer tool, then the object's dialog.
    void EditFromMenu(TMapObject* object);
    QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& hint);
    QObject* Control(const std::string& name) const;

    // Projects.
    void NewUntitledProject();
    void DeleteProject();
    void AfterProjectReplaced();
    void ShowHistoryPanel(bool show);
    void RebuildHistoryMenu();
    void SetCaptionText(const std::string& text);
    // The window's controls by their names, for the typed calls of the shell view.
    void SetControlVisible(const std::string& name, bool visible);
    void SetCaption(const std::string& name, const std::string& text);
    void SetControlColor(const std::string& name, const QColor& color);
    void SetItemIndex(const std::string& name, int index);
    void SetEditValue(const std::string& name, double value);
    std::string InitialProjectFolder() const;
    bool OpenProjectStream(std::ifstream& stream);
    bool StartupOpen(const std::string& name, const std::string& failureStart, const std::string& failureEnd);
    int MessageBox(const std::string& text, const std::string& caption, int buttons, int icon);

    // Runs.
    void RunTimerTimer();
    void TimerTimer();
    void PaintRunFrame(QPainter& painter);
    void ApplyViewState(const char* itemName, int category, bool shown);
    void UpdateGridCompassButtons();
    void PressButton(QToolButton* button);

    TConfiguration& Configuration;
    TProject* Project = nullptr;
    TMapToolBar* MapToolBar = nullptr; // a child of the window
    std::unique_ptr<TCatalogManager> CatalogManager;
    std::unique_ptr<TProjectStatusForm> ProjectStatusForm;
    std::array<QPixmap, 11> RunBitmaps;
    int CurrentCursor = 0;
    bool ClosingAccepted = false;

    // Controls.
    QFrame* TopPanel = nullptr;
    QFrame* PointerPanel = nullptr;
    QTabWidget* PageControl = nullptr;
    TGraphicsScrollBox* ProjectScrollBox = nullptr;
    TProjectView* View = nullptr;
    QFrame* StatusPanel = nullptr;
    QFrame* ModelStatusPanel = nullptr;
    QFrame* SimStatusPanel = nullptr;
    QFrame* ImagePanel = nullptr;
    QLabel* SimLabel = nullptr;
    TNBGEPaintBox* RunPaintBox = nullptr;
    QFrame* FileHistoryPanel = nullptr;
    std::array<QLabel*, MaxHistoryEntries> HistoryLabels{};
    QLabel* LegendImage = nullptr;
    QLabel* LegendLabel = nullptr;
    QLabel* GridScalePanel = nullptr;
    QLabel* XPositionPanel = nullptr;
    QLabel* YPositionPanel = nullptr;
    QLabel* ZoomPanel = nullptr;
    QLabel* ToolTypePanel = nullptr;
    QLabel* TimeLabel = nullptr;
    QLabel* EstimatedTimeLabel = nullptr;
    QLabel* ClockLabel = nullptr;
    QProgressBar* ModelProgressBar = nullptr;
    QFrame* RotationPanel = nullptr;
    QFrame* RescalePanel = nullptr;
    TNumberEdit* RotationAngleNumberEdit = nullptr;
    TNumberEdit* RescaleNumberEdit = nullptr;
    QTimer* Timer = nullptr;
    QTimer* RunTimer = nullptr;
    QTimer* FlashTimer = nullptr;
    // Waits, while a dialog is open, to show the status window that Run's greying offered.
    QTimer* StatusOfferTimer = nullptr;
    QTimer* AutoScrollTimer = nullptr;
    TInfoPanel* InfoPanel = nullptr;
    QPointer<TMagnifierForm> MagnifierForm;
    QPointer<TOverviewForm> OverviewForm;
    QPointer<TCatalogGeneratorForm> CatalogGeneratorForm;
    bool MapHintsOn = false;
    QMenu* FileMenu = nullptr;
    QAction* FileMenuLine = nullptr;
    std::vector<QAction*> HistoryActions;

    // The flashing panel: colours still to show.
    std::string FlashName;
    std::vector<QColor> FlashColors;
};

// The one main window while it exists, else null.
TMainForm* MainForm();
