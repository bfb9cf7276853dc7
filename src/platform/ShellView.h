#pragma once
// What the core tells the main window: the object list, menus, the information panel, the popup menu,
// the cursor, the status texts and the project-status window. The main window implements it; the
// headless view records what it was told so that tests and batch runs can read it back. Every method
// has an empty default, so a view implements only what it shows.
#include <QColor>
#include <QFont>
#include <QImage>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TMapObject;
class TPopupMenu;

// The run commands of the window: each is a button and a menu item.
enum class TRunCommand : uint8_t
{
    Run,
    Step,
    Pause,
    Stop,
    Rewind
};
// Which controls of a run command a call switches.
enum class TCommandControls : uint8_t
{
    ButtonAndMenuItem,
    Button,
    MenuItem
};
// The texts of the run display.
enum class TRunText : uint8_t
{
    StepCount, // the clock's step counter
    ElapsedTime, // the run's elapsed time
    EstimatedTime, // its estimated time
    RunState // the run-state notice over the map
};
// The panels of the run display.
enum class TRunPanel : uint8_t
{
    ModelStatus, // the model status panel with its progress bar
    RunStateNotice, // the run-state notice over the map
    Status, // the status panel
    RunActivity, // the activity picture of a real-time step
    StepDisplay // the step counter beside the progress bar, shown while a device drives the steps
};
// The number fields of the map tools.
enum class TMeasureField : uint8_t
{
    Distance, // the tape measure's length
    Height, // the second side of a drawn box
    RotationAngle, // the rotate tool's angle
    RescaleFactor, // the rescale tool's factor
    PathLength // the path length of a selected line, multi-path or multi-point sensor
};

// A value typed straight onto the map: the editor lies over the rectangle (map pixels: left, top,
// right, bottom), starts with the text all selected, in the font, right-aligned or not, with the hint.
struct TInlineEditRequest
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    std::string Text;
    QFont Font;
    bool RightAligned = true;
    std::string Hint;
};

// The system sounds the core asks for.
enum class SystemSound
{
    Information,
    Exclamation
};

class ShellView
{
public:
    virtual ~ShellView() = default;

    // Object-list window.
    virtual void ClearObjectLists() {}
    virtual void AddOrRemoveListedObject(TMapObject*, bool /*add*/) {}
    virtual void RenameListedObject(TMapObject*) {}
    virtual void SelectListedObject(TMapObject*) {} // null deselects both lists
    virtual bool ObjectListExists() const { return false; }
    // The object is being destroyed: whatever shows or lists it (the information panel, the object list)
    // lets it go, so that nothing reaches it afterwards.
    virtual void ForgetObject(TMapObject*) {}

    // Menu items and buttons of the main window, by their names ("CopyMI", "VDCMI").
    virtual void SetMenuItemVisible(const std::string& /*name*/, bool /*visible*/) {}
    virtual void SetMenuItemEnabled(const std::string& /*name*/, bool /*enabled*/) {}
    virtual bool IsMenuItemVisible(const std::string& /*name*/) const { return false; }
    virtual bool IsMenuItemChecked(const std::string& /*name*/) const { return false; }
    virtual void SetMenuItemChecked(const std::string& /*name*/, bool /*checked*/) {}

    // Title (" [Modified]"), status panel, rotation and rescale displays.
    virtual void UpdateTitle(bool /*modified*/) {}
    virtual void SetStatusMessage(const std::string& /*text*/) {}
    virtual void ShowRotationAngle(double /*angle*/, bool /*editable*/) {}
    virtual void ShowRescaleFactor(double /*scale*/, bool /*editable*/) {}
    virtual int DrawingColorIndex() const { return 0; }
    virtual int ScrollBoxClientWidth() const { return 800; }
    virtual int ScrollBoxClientHeight() const { return 600; }
    virtual void SetMapColor(uint32_t /*color*/) {}

    // Information panel.
    virtual void ShowObjectInfo(TMapObject*, int /*x*/, int /*y*/) {}
    virtual void UpdateInfo() {}
    virtual bool InfoPanelVisible() const { return false; }
    virtual TMapObject* InfoPanelObject() const { return nullptr; }
    virtual void HideInfoPanel() {}

    // Popup menu and cursor of the map.
    virtual void ShowPopupMenu(const TPopupMenu&) {}
    virtual void SetMapCursor(int /*cursor*/) {}
    virtual int MapCursor() const { return 0; }

    // Project-status window and simulation log.
    virtual bool StatusWindowVisible() const { return false; }
    virtual void ShowStatusWindow(bool /*show*/) {}
    // Run has greyed: the window that says why comes up once the person can read it (no dialog open
    // over the window) and only while it still has something to say. Without a window: at once.
    virtual void OfferStatusWindow() { ShowStatusWindow(true); }
    virtual void UpdateStatus() {}
    virtual void AddLogLine(const std::string& /*text*/) {}
    virtual void LogRunEvent(int /*event*/, int /*argument*/) {}
    virtual void LogMapObjects(bool /*force*/) {}
    virtual void LogObjectData(TMapObject*) {}

    // The elapsed-time clock of a run, stopped while a run waits in pause.
    virtual void StopSimulationClock() {}
    virtual void StartSimulationClock() {}
    // Stops the elapsed-time clock and shows it as unknown.
    virtual void ResetSimulationClock() {}
    // The seconds the elapsed-time clock has counted; the models estimate their remaining time from it.
    virtual int ElapsedSimulationSeconds() const { return 0; }

    // The text of an abort caused by an exception during a run.
    virtual void AbortSimulation(const std::string& /*text*/) {}

    // Run controls and run state, as the clock sets them: a run command enabled or not (its button, its
    // menu item or both), the texts and panels of the run display, and the run-state colour.
    virtual void SetRunCommandEnabled(TRunCommand, bool /*enabled*/,
                                      TCommandControls = TCommandControls::ButtonAndMenuItem)
    {}
    // The command as the user gives it (its button clicked). False when there is no window whose handler
    // could run; the caller then performs the command itself.
    virtual bool InvokeRunCommand(TRunCommand) { return false; }
    // The "ignore files" command of the data devices.
    virtual void SetUseFilesEnabled(bool /*enabled*/) {}
    virtual void SetRunText(TRunText, const std::string& /*text*/) {}
    virtual void SetRunPanelVisible(TRunPanel, bool /*visible*/) {}
    virtual void SetRunStateColor(const QColor& /*color*/) {}
    // The run-state colour alternates `times` times between the two colours and then stays `final`. The
    // window animates it by itself; the caller does not wait for it.
    virtual void FlashRunStateColor(const QColor& /*first*/, const QColor& /*second*/, int /*times*/,
                                    const QColor& /*final*/)
    {}
    // The run-state notice over the map: shown or hidden at the map's top left, its text, whether the
    // activity picture shows, and its colour.
    virtual void ShowRunStateNotice(bool /*show*/, const std::string& /*text*/, bool /*showActivity*/,
                                    const QColor& /*color*/)
    {}
    virtual void SetRunStateNoticeVisible(bool /*visible*/) {}
    // The model progress bar (ModelProgressBar).
    virtual void SetProgress(int /*position*/) {}
    virtual void Beep(SystemSound) {}
    // True while the main window runs a batch of projects.
    virtual bool BatchMode() const { return false; }
    // The screen's width in pixels (hint texts are added on wide screens only).
    virtual int ScreenWidth() const { return 1024; }
    // Clicks a button of the main window by its name as the user would (the View menu's category items).
    // False when there is no window whose handler could run; the caller then performs the command.
    virtual bool ClickButton(const std::string& /*name*/) { return false; }
    // Clicks a menu item of the main window by its name as the user would ("EditLockMI"), so that whatever
    // follows the item follows it. False when there is no window whose handler could run; the caller then
    // sets the item itself.
    virtual bool ClickMenuItem(const std::string& /*name*/) { return false; }
    // Selects the pointer tool as its button would. False when there is no window whose handler could
    // run; the caller then sets the tool itself.
    virtual bool SelectPointerTool() { return false; }

    // The project file header: the map's scroll position and the nine category checks of the View menu,
    // in file order. A view without them answers false, and the project's own fields are written.
    virtual bool GetMapScrollPosition(int& /*x*/, int& /*y*/) const { return false; }
    virtual bool GetCategoryChecks(std::array<bool, 9>& /*checks*/) const { return false; }
    // A project file of a newer version was refused: the main window's start-up flag that selects its
    // load-failure message is cleared.
    virtual void ClearStartupLoadFlag() {}
    // The map display. The project control shows the map bitmap stretched by the zoom with the window
    // overlay's inverting marks over it (TProject::ComposeScreen gives that picture of the visible part);
    // the scroll box shows part of the control.
    virtual void RepaintMap() {}
    // Whether anything shows the map. Without a window (a batch run) the map is painted only when its
    // pixels are read or drawn on (TProject::PaintedMap): a redraw marks it out of date instead.
    virtual bool ShowsMap() const { return true; }
    // The control took a new size: the map's size times the zoom.
    virtual void SetMapControlSize(int /*width*/, int /*height*/) {}
    // The size of the control's visible part: the scroll box less its scroll bars and borders.
    virtual int VisibleMapWidth() const { return ScrollBoxClientWidth() - 20; }
    virtual int VisibleMapHeight() const { return ScrollBoxClientHeight() - 20; }
    // The main window shows the new zoom and scrolls so that the point (control pixels) stays in view.
    virtual void UpdateZoomDisplay(int /*x*/, int /*y*/, uint8_t /*previousTool*/) {}
    // The overview window, when open: its frame of the visible area, or its whole picture.
    virtual void UpdateOverviewRect() {}
    virtual void RepaintOverview() {}
    // The magnifier window, when open, shows the map bitmap around the point (map pixels).
    virtual void UpdateMagnifier(int /*x*/, int /*y*/) {}
    // The family of the map window's font, from which labels and text boxes start.
    virtual std::string MapFontName() const { return "Sans Serif"; }
    // The map grid's scale text and the tape measure's length unit (an index in the length-unit table).
    virtual void ShowGridScale(const std::string& /*text*/) {}
    virtual void SetTapeUnit(int /*unit*/) {}

    // ---- The map tools ----
    // Presses the main window's button of a map tool (the button of tool 8, 3, 4, 5, 20 or 2, else the
    // pointer) and runs its handler, which sets the project's tool. False when there is no window: the
    // project then sets the tool itself.
    virtual bool PressMapToolButton(uint8_t /*tool*/) { return false; }
    // A number field of the map tools: its value, and whether it takes input.
    virtual void SetMeasureValue(TMeasureField, double /*value*/) {}
    virtual void SetMeasureEnabled(TMeasureField, bool /*enabled*/) {}
    // The status bar while the pointer is over the map (inside) or has left it: the pointer in map
    // coordinates, the current action or the name of the object under the pointer, the colour swatch
    // and the legend picture (the object's icon).
    virtual void ShowPointerStatus(bool /*inside*/, double /*x*/, double /*y*/, const std::string& /*text*/,
                                   const QColor& /*swatch*/, const QImage& /*legend*/)
    {}
    // The map's hints on or off, and the hint of the object under the pointer shown at the cursor.
    virtual void SetMapHints(bool /*on*/) {}
    virtual void ShowMapHint(const std::string& /*text*/) {}
    virtual void HideHistoryPanel() {}
    // The map control takes the keyboard focus.
    virtual void FocusMap() {}
    // The scroll position of the map (control pixels).
    virtual void SetMapScrollPosition(int /*x*/, int /*y*/) {}
    // Whether the left mouse button is down now, and where the cursor is in the client area of the
    // map's scroll box (false when that cannot be told).
    virtual bool LeftButtonHeld() const { return false; }
    virtual bool CursorInScrollBox(int& /*x*/, int& /*y*/) const { return false; }
    // The pointer left the map with the button held: the window calls TProject::AutoScrollStep every
    // 100 ms until it returns false.
    virtual void StartAutoScroll() {}
    // The magnifier window, when open, shows nothing.
    virtual void ClearMagnifier() {}
    // An object being edited shows its length in the measure panel (line sensors, multi-path and
    // multi-point sensors, transect plots).
    virtual void ShowMeasurement(TMapObject* /*object*/, bool /*show*/) {}

    // ---- The real-time automation server ----
    // The tools that place data sources (input data files, real-time servers, Cerex data files, signal
    // generators) are locked while a real-time server is on the map: only one source drives a step.
    virtual void LockInputTools(bool /*lock*/) {}
    // The step display of a real-time run beside the model progress bar, shown while the run waits for
    // its client's steps.
    virtual void ShowClockPanel(bool /*show*/) {}
    // An editor over a rectangle of the map: the text typed and confirmed (Enter, or a click elsewhere),
    // or nothing when the edit was abandoned (Escape) or there is no one to type.
    virtual std::optional<std::string> EditInline(const TInlineEditRequest&) { return std::nullopt; }
};

// Records what it is told. Menu items start hidden and disabled, as the main window shows them before a
// project has objects of their kind.
class HeadlessShellView : public ShellView
{
public:
    struct MenuItemState
    {
        bool Visible = false;
        bool Enabled = false;
        bool Checked = false;
    };

    void ClearObjectLists() override { Listed.clear(); }
    void AddOrRemoveListedObject(TMapObject* object, bool add) override;
    void RenameListedObject(TMapObject* object) override { Renamed.push_back(object); }
    void SelectListedObject(TMapObject* object) override { ListSelection = object; }
    bool ObjectListExists() const override { return ObjectListShown; }
    void ForgetObject(TMapObject* object) override;

    void SetMenuItemVisible(const std::string& name, bool visible) override { Menu[name].Visible = visible; }
    void SetMenuItemEnabled(const std::string& name, bool enabled) override { Menu[name].Enabled = enabled; }
    bool IsMenuItemVisible(const std::string& name) const override;
    bool IsMenuItemChecked(const std::string& name) const override;
    void SetMenuItemChecked(const std::string& name, bool checked) override { Menu[name].Checked = checked; }
    bool IsMenuItemEnabled(const std::string& name) const;

    void UpdateTitle(bool modified) override { TitleModified = modified; }
    void SetStatusMessage(const std::string& text) override { StatusMessage = text; }
    void ShowRotationAngle(double angle, bool editable) override
    {
        Angle = angle;
        AngleEditable = editable;
    }
    void ShowRescaleFactor(double scale, bool editable) override
    {
        Scale = scale;
        ScaleEditable = editable;
    }
    void SetMapColor(uint32_t color) override { MapColor = color; }

    void ShowObjectInfo(TMapObject* object, int x, int y) override;
    void UpdateInfo() override { ++InfoUpdates; }
    bool InfoPanelVisible() const override { return InfoVisible; }
    TMapObject* InfoPanelObject() const override { return InfoObject; }
    void HideInfoPanel() override { InfoVisible = false; }

    void ShowPopupMenu(const TPopupMenu& menu) override;
    void SetMapCursor(int cursor) override { Cursor = cursor; }
    int MapCursor() const override { return Cursor; }

    bool StatusWindowVisible() const override { return StatusVisible; }
    void ShowStatusWindow(bool show) override { StatusVisible = show; }
    void UpdateStatus() override { ++StatusUpdates; }
    void AddLogLine(const std::string& text) override { Log.push_back(text); }
    void LogRunEvent(int event, int argument) override;
    void LogObjectData(TMapObject* object) override { LoggedObjects.push_back(object); }
    void LogMapObjects(bool force) override { StepReports.push_back(force); }
    void AbortSimulation(const std::string& text) override { Aborts.push_back(text); }

    void SetRunCommandEnabled(TRunCommand command, bool enabled, TCommandControls controls) override;
    bool InvokeRunCommand(TRunCommand command) override
    {
        Invoked.push_back(command);
        return false;
    }
    void SetUseFilesEnabled(bool enabled) override { UseFilesEnabled = enabled; }
    void SetRunText(TRunText which, const std::string& text) override { RunTexts[which] = text; }
    void SetRunPanelVisible(TRunPanel panel, bool visible) override { RunPanels[panel] = visible; }
    void SetRunStateColor(const QColor& color) override { RunStateColorShown = color; }
    void FlashRunStateColor(const QColor& first, const QColor& second, int times, const QColor& final) override;
    void ShowRunStateNotice(bool show, const std::string& text, bool showActivity, const QColor& color) override;
    void SetRunStateNoticeVisible(bool visible) override { RunPanels[TRunPanel::RunStateNotice] = visible; }
    void SetProgress(int position) override { Progress = position; }
    int ElapsedSimulationSeconds() const override { return ElapsedSeconds; }
    void Beep(SystemSound sound) override { Beeps.push_back(sound); }
    bool BatchMode() const override { return BatchModeOn; }
    int ScreenWidth() const override { return Width; }
    bool ClickButton(const std::string& name) override
    {
        Clicks.push_back(name);
        return false;
    }
    bool ClickMenuItem(const std::string& name) override
    {
        Clicks.push_back(name);
        return false;
    }
    bool SelectPointerTool() override
    {
        ++PointerToolSelections;
        return false;
    }
    bool IsRunCommandEnabled(TRunCommand command, TCommandControls controls = TCommandControls::Button) const;
    bool IsRunPanelVisible(TRunPanel panel) const;
    std::string RunText(TRunText which) const;

    int ScrollBoxClientWidth() const override { return ScrollBoxWidth; }
    int ScrollBoxClientHeight() const override { return ScrollBoxHeight; }
    void RepaintMap() override { ++MapRepaints; }
    void SetMapControlSize(int width, int height) override
    {
        ControlWidth = width;
        ControlHeight = height;
    }
    void UpdateZoomDisplay(int x, int y, uint8_t previousTool) override;
    void RepaintOverview() override { ++OverviewRepaints; }
    void UpdateMagnifier(int x, int y) override { MagnifierPoints.push_back({x, y}); }
    void ShowGridScale(const std::string& text) override { GridScale = text; }
    void SetTapeUnit(int unit) override { TapeUnit = unit; }
    bool PressMapToolButton(uint8_t tool) override
    {
        PressedToolButtons.push_back(tool);
        return false;
    }
    void SetMeasureValue(TMeasureField field, double value) override { MeasureValues[field] = value; }
    void ShowMeasurement(TMapObject* object, bool show) override
    {
        MeasuredObject = object;
        MeasurementShown = show;
    }
    void SetMeasureEnabled(TMeasureField field, bool enabled) override { MeasureEnabled[field] = enabled; }
    void ShowPointerStatus(bool inside, double x, double y, const std::string& text, const QColor& swatch,
                           const QImage& legend) override;
    void SetMapHints(bool on) override { MapHints = on; }
    void ShowMapHint(const std::string& text) override { MapHint = text; }
    void HideHistoryPanel() override { ++HistoryPanelHides; }
    void FocusMap() override { ++MapFocusRequests; }
    void SetMapScrollPosition(int x, int y) override { ScrollPositions.push_back({x, y}); }
    bool LeftButtonHeld() const override { return LeftButtonDown; }
    bool CursorInScrollBox(int& x, int& y) const override
    {
        x = CursorX;
        y = CursorY;
        return true;
    }
    void StartAutoScroll() override { ++AutoScrollStarts; }
    void ClearMagnifier() override { ++MagnifierClears; }
    void LockInputTools(bool lock) override { InputToolsLocked = lock; }
    void ShowClockPanel(bool show) override { ClockPanelShown = show; }
    // The script's next answer, or nothing when it has run out.
    std::optional<std::string> EditInline(const TInlineEditRequest& request) override
    {
        InlineEdits.push_back(request);
        if (InlineEditAnswers.empty())
            return std::nullopt;
        std::string answer = InlineEditAnswers.front();
        InlineEditAnswers.erase(InlineEditAnswers.begin());
        return answer;
    }

    struct FlashRecord
    {
        QColor First;
        QColor Second;
        int Times = 0;
        QColor Final;
    };

    std::vector<TMapObject*> Listed;
    std::vector<TMapObject*> Renamed;
    std::vector<TMapObject*> LoggedObjects;
    std::vector<bool> StepReports; // the force flag of each step's report to the simulation log
    TMapObject* ListSelection = nullptr;
    bool ObjectListShown = false;
    std::map<std::string, MenuItemState> Menu;
    bool TitleModified = false;
    std::string StatusMessage;
    double Angle = 0.0;
    bool AngleEditable = false;
    double Scale = 0.0;
    bool ScaleEditable = false;
    uint32_t MapColor = 0;
    TMapObject* InfoObject = nullptr;
    bool InfoVisible = false;
    int InfoX = 0;
    int InfoY = 0;
    int InfoUpdates = 0;
    int PopupsShown = 0;
    // The captions of the menu shown last, "-" for a separator.
    std::vector<std::string> ShownPopup;
    int Cursor = 0;
    bool StatusVisible = false;
    int StatusUpdates = 0;
    std::vector<std::string> Log;
    std::vector<std::string> Aborts;
    // The run display: per command whether its button and its menu item are enabled.
    std::map<TRunCommand, std::pair<bool, bool>> RunCommands;
    std::vector<TRunCommand> Invoked;
    bool UseFilesEnabled = false;
    std::map<TRunText, std::string> RunTexts;
    std::map<TRunPanel, bool> RunPanels;
    QColor RunStateColorShown;
    std::vector<FlashRecord> Flashes;
    int Progress = 0;
    std::vector<SystemSound> Beeps;
    bool BatchModeOn = false;
    int Width = 1024;
    std::vector<std::string> Clicks;
    int PointerToolSelections = 0;
    int ScrollBoxWidth = 800;
    int ScrollBoxHeight = 600;
    int MapRepaints = 0;
    int ElapsedSeconds = 0;
    int ControlWidth = 0;
    int ControlHeight = 0;
    struct ZoomDisplayRecord
    {
        int X = 0;
        int Y = 0;
        uint8_t PreviousTool = 0;
    };
    std::vector<ZoomDisplayRecord> ZoomDisplays;
    int OverviewRepaints = 0;
    std::vector<std::pair<int, int>> MagnifierPoints;
    std::string GridScale;
    int TapeUnit = -1;
    // The map tools.
    struct PointerStatusRecord
    {
        bool Inside = false;
        double X = 0.0;
        double Y = 0.0;
        std::string Text;
        QColor Swatch;
        QImage Legend;
    };
    std::vector<uint8_t> PressedToolButtons;
    std::map<TMeasureField, double> MeasureValues;
    TMapObject* MeasuredObject = nullptr;
    bool MeasurementShown = false;
    std::map<TMeasureField, bool> MeasureEnabled;
    PointerStatusRecord PointerStatus;
    int PointerStatusUpdates = 0;
    bool MapHints = false;
    std::string MapHint;
    int HistoryPanelHides = 0;
    int MapFocusRequests = 0;
    std::vector<std::pair<int, int>> ScrollPositions;
    bool LeftButtonDown = false;
    int CursorX = 0;
    int CursorY = 0;
    int AutoScrollStarts = 0;
    int MagnifierClears = 0;
    bool InputToolsLocked = false;
    bool ClockPanelShown = false;
    // The inline edits asked for, and the answers the script gives, first to last.
    std::vector<TInlineEditRequest> InlineEdits;
    std::vector<std::string> InlineEditAnswers;
};

// The view in use: the one set last, else a headless view of the program's own.
ShellView& CurrentShellView();
// Installs a view (not owned; it must outlive its use); nullptr goes back to the program's own.
void SetCurrentShellView(ShellView* view);

// Installs a view for the life of the scope and puts the previous one back afterwards.
class ShellViewScope
{
public:
    explicit ShellViewScope(ShellView& view) : Previous(&CurrentShellView()) { SetCurrentShellView(&view); }
    ~ShellViewScope() { SetCurrentShellView(Previous); }
    ShellViewScope(const ShellViewScope&) = delete;
    ShellViewScope& operator=(const ShellViewScope&) = delete;

private:
    ShellView* Previous;
};
