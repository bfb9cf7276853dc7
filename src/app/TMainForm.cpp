/*
 * Builds the main window and handles its view switches, zooming, tool choice and status bar. The
 * constructor makes the controls, lays them out by hand, then restores the file history and the
 * saved settings; the destructor undoes this in a fixed order. Controls are mostly found by object
 * name, so the names given while building tie menu items, buttons and handlers together. View
 * commands read the check marks and send the project a layer message, while tool commands set the
 * buttons and then the project's map tool. After zooming, UpdateZoomDisplay resizes the view,
 * scrolls it under the pointer and decides which tool stays active.
 */
#include "app/TMainForm.h"
#include "app/TMainFormDetail.h"

#include "app/AppIcons.h"
#include "app/TCatalogManagerForm.h"
#include "app/TGraphicsScrollBox.h"
#include "app/THelpForm.h"
#include "app/TMapToolBar.h"
#include "controls/TNBGEPaintBox.h"
#include "app/TProjectStatusForm.h"
#include "app/TProjectView.h"
#include "app/TUiRegistry.h"
#include "controls/TNumberEdit.h"
#include "controls/ToolWindows.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TProjectStream.h"
#include "platform/TPopupMenu.h"
#include "platform/Prompter.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "shapes/TMapSurface.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Set at the start of the constructor and cleared at the end of the destructor, so MainForm()
// already answers while the window is being built.
TMainForm* TheMainForm = nullptr;

// The first custom colour of the colour dialog: the default base-map colour (a Windows 0x00BBGGRR value).
constexpr uint32_t DefaultCustomMapColor = 0xD0FFFF;

// A frame of the run animation: a wheel of eight spokes turned by the frame number.
QPixmap RunFrameBitmap(int frame)
{
    // The background is the same cyan that LoadRunAnimation gives ImagePanel, so the picture's
    // edges do not show against the panel.
    QPixmap pixmap(27, 25);
    pixmap.fill(QColor(0, 255, 255));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(13.5, 12.5);
    for (int spoke = 0; spoke < 8; ++spoke) {
        // Spokes stand 45 degrees apart and each frame turns the wheel by 8/11 of that, about 32.7
        // degrees. Eleven frames make eight spoke steps, a full turn, so the wheel's position
        // after frame 10 is that of frame 0 again.
        const double angle = (spoke + frame * 8.0 / 11.0) * M_PI / 4.0;
        // Runs from 40 to 215 in steps of 25. Neighbouring spokes differ by a step, which makes
        // one side of the wheel look brighter than the other.
        const int shade = 40 + 25 * ((spoke + frame) % 8);
        painter.setPen(QPen(QColor(0, std::min(255, shade), std::min(255, shade + 40)), 2.2));
        painter.drawLine(centre + QPointF(4 * std::cos(angle), 4 * std::sin(angle)),
                         centre + QPointF(10 * std::cos(angle), 10 * std::sin(angle)));
    }
    return pixmap;
}

} // namespace

bool TMainForm::ToolButtonsRun = false;

TMainForm* MainForm()
{
    return TheMainForm;
}

std::string TMainForm::TrimBlanks(const std::string& text)
{
    // Text of blanks alone gives an empty string. For "  ab " the search finds 2 here and 3 from
    // the end, so two characters from index 2 are kept; blanks inside the text stay.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// ---- Construction ------------------------------------------------------------------------------------

TMainForm::TMainForm(TConfiguration& configuration, QWidget* parent) : QMainWindow(parent), Configuration(configuration)
{
    // Both registrations come before the building steps, so code run by those steps can already
    // find the window and tool windows get their owner.
    TheMainForm = this;
    SetToolWindowOwner(this);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(MainFormDetail::Q(CaptionPrefix + UntitledTitle));
    setWindowIcon(ProgramIcon());

    // The first steps build the form and fit it to the screen's free area.
    BuildMenus();
    // The panels inside this widget are placed by LayoutMapArea with explicit rectangles, so
    // whatever changes its size has to be followed by a call to that method.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central);
    BuildTopPanel();
    BuildMapArea();
    BuildStatusPanels();
    BuildHistoryPanel();
    FitToWorkArea();
    LayoutMapArea();

    // The window is not shown yet, so these sizes come from the scroll box less its frame. The
    // lower bound of 1 keeps a zero or negative size out of later arithmetic.
    InitialClientWidth = std::max(1, ScrollBoxClientWidth());
    InitialClientHeight = std::max(1, ScrollBoxClientHeight());
    LoadToolGlyphs();

    // The configuration has read the stored history; rebuilding it keeps the stored order and builds
    // the File menu and the history panel.
    const std::vector<std::string> stored = Session().Program.FileHistory;
    // The copy above is needed because the list is emptied here and filled again by
    // AddFileHistoryEntry. Entries go in from the last to the first: a stored A, B, C is added as
    // C, B, A, which leaves A at the front.
    Session().Program.FileHistory.clear();
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        AddFileHistoryEntry(*it, false);
    // With no entries the loop never called AddFileHistoryEntry, so the menu has to be built
    // explicitly.
    if (stored.empty())
        RebuildHistoryMenu();

    // The object list and the overview follow the stored settings: their check marks now, their windows
    // once the window and the first project stand (first activation).
    const TMainFormDefaults& defaults = Session().Program.Defaults.MainForm;
    SetMenuItemChecked("VOLMI", defaults.ShowObjectList);
    SetMenuItemChecked("VPOFMI", defaults.ShowMapOverview);
    SetToolWindowButton("ObjectListSB", defaults.ShowObjectList);
    SetToolWindowButton("ShowOverviewSB", defaults.ShowMapOverview);

    // A change of "Show hints" reaches the map at once: the next hover shows the hint, or no longer does.
    Configuration.ShowHintsChanged = [this](bool show) {
        // Hints belong to the pointer and object info tools alone. Turning the option on while,
        // say, a zoom tool is active therefore still passes false, which also clears any hint text
        // left on the map.
        if (Project != nullptr)
            SetMapHints(show && (Project->MapTool == TMapTool::Pointer || Project->MapTool == TMapTool::ObjectInfo));
    };

    // The window makes a manager of its own only when none is current. The lookup is repeated
    // afterwards so that the same code serves both cases, and a null result simply leaves the
    // callback unset.
    if (CurrentCatalogManager() == nullptr)
        CatalogManager = std::make_unique<TCatalogManager>();
    if (TCatalogManager* catalogs = CurrentCatalogManager())
        catalogs->ShowWindow = [catalogs](int mode, bool modal) {
            TCatalogManagerForm::ShowManagerForm(*catalogs, mode, modal);
        };

    // The colour dialog offers the default base-map colour and the configured map colour among its
    // custom colours, so that the map colour can be picked again after another was tried.
    QColorDialog::setCustomColor(0, TProjectStream::ColorFromFile(DefaultCustomMapColor));
    QColorDialog::setCustomColor(
        1, TProjectStream::ColorFromFile(static_cast<uint32_t>(Session().Program.Defaults.MapSurface.Color)));

    // The three callbacks capture the window, so the form must not outlive it; the destructor
    // resets the form explicitly while the window's members still exist.
    ProjectStatusForm = std::make_unique<TProjectStatusForm>(this);
    ProjectStatusForm->ProjectFileName = [this] { return FileName; };
    ProjectStatusForm->BatchRunning = [this] { return IsBatchRunning(); };
    ProjectStatusForm->ViewItemChecked = [this](bool checked) { SetMenuItemChecked("VPSFMI", checked); };

    // Process priority from the configuration.
    const int32_t priority = Configuration.PriorityClass;
    // Only the check mark is set here; the priority itself is not applied. 128 marks high, 64 low,
    // and any other value falls to normal, matching the numbers PriorityMIClick hands to the
    // configuration.
    SetMenuItemChecked(priority == 128      ? "HighPriorityMI"
                           : priority == 64 ? "LowPriorityMI"
                                            : "NormalPriorityMI",
                       true);

    LoadRunAnimation();
    // The earlier layout ran before the glyphs were loaded and before narrow screens lost two
    // buttons, so the panels are placed again with their present size hints.
    LayoutMapArea();
    // Until this exists SelectMapTool sets the pointer and query buttons itself; from here on it
    // passes each choice to the tool bar.
    MapToolBar = new TMapToolBar(*this);
    ApplyMenuIcons();
}

TMainForm::~TMainForm()
{
    // A window made while the window goes is one of its own.
    if (ToolWindowOwner() == this)
        SetToolWindowOwner(nullptr);
    // The callback captures the window, and the configuration lives longer than the window, so it
    // must be removed before the window goes.
    Configuration.ShowHintsChanged = nullptr;
    THelpForm::CloseHelp();
    CloseToolWindows();
    // The timers stop before the project is deleted, so that no tick can reach a project that is
    // half gone.
    if (Timer != nullptr)
        Timer->stop();
    if (RunTimer != nullptr)
        RunTimer->stop();
    ClosingAccepted = true;
    // The project with all its objects.
    DeleteProject();
    // The catalog list is written while the status window still takes the log's lines (a lock waited for
    // or taken over on the way is told there).
    if (TCatalogManager* catalogs = CurrentCatalogManager())
        catalogs->SaveList();
    ProjectStatusForm.reset();
    // The manager may be one that was current before this window was built and may stay after it,
    // so its callback is removed whether or not the window owns the manager.
    if (TCatalogManager* catalogs = CurrentCatalogManager())
        catalogs->ShowWindow = nullptr;
    CatalogManager.reset();
    // The open project's file comes first, then a file whose opening a signal interrupted. With
    // neither, as after an untitled project, "*" is stored in place of a name.
    Configuration.LastActiveFile = !FileName.empty()           ? FileName
        : !OpenStoppedBySignal.empty()                          ? OpenStoppedBySignal
                                                                : std::string("*");
    // The shell view is withdrawn only if it is still this window; another one installed in the
    // meantime stays. The comparison uses the ShellView base, whose address inside the object can
    // differ from that of the window.
    if (&CurrentShellView() == static_cast<ShellView*>(this))
        SetCurrentShellView(nullptr);
    if (TheMainForm == this)
        TheMainForm = nullptr;
}

void TMainForm::FitToWorkArea()
{
    // The screen's free area already leaves out a taskbar that stays on top.
    QScreen* screen = QApplication::primaryScreen();
    // Without a screen a 1024 x 768 area is assumed, so the layout still has usable numbers.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The central widget is sized by hand just below because the window has not been shown and
    // laid out yet. An area of 1024 x 768 with a menu bar hint of 22 gives 1024 x 746, and the
    // height never goes under 100.
    setGeometry(area);
    // The frame takes its share from the screen's area; what is left is the client area.
    if (QWidget* central = centralWidget())
        central->resize(area.width(), std::max(100, area.height() - menuBar()->sizeHint().height()));
    // Shown maximised, the window's frame (its title bar with the project's name, its borders) lies
    // within the work area: sized by its inside alone, the title bar would stand above the screen.
    setWindowState(windowState() | Qt::WindowMaximized);
}

QAction* TMainForm::MenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut)
{
    // The action belongs to the window, not to the menu. Control and the findChild calls can thus
    // reach it by name, and clearing the menu does not delete it.
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

QToolButton* TMainForm::SpeedButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* button = new QToolButton(parent);
    // This name is the key by which handlers look the button up, and some of them also tell from
    // it which button was pressed, so renaming it means changing those places too.
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(28, 28);
    return button;
}

QObject* TMainForm::Control(const std::string& name) const
{
    // The search runs by type, and its order matters: a QMenu is also a QWidget, so menus must be
    // tried before widgets. A menu is answered with its menuAction, the entry that opens it, so
    // that showing or enabling acts on that entry. An unknown name gives null.
    const QString objectName = MainFormDetail::Q(name);
    // Actions first: a menu item and a button never share a name.
    if (auto* action = findChild<QAction*>(objectName))
        return action;
    if (auto* menu = findChild<QMenu*>(objectName))
        return menu->menuAction();
    if (auto* widget = findChild<QWidget*>(objectName))
        return widget;
    if (auto* timer = findChild<QTimer*>(objectName))
        return timer;
    return nullptr;
}

void TMainForm::LoadToolGlyphs()
{
    // Both buttons start with the "hide" glyph, the one UpdateGridCompassButtons chooses while the
    // grid and the compass are shown.
    if (auto* grid = findChild<QToolButton*>(QStringLiteral("ShowGridSB")))
        grid->setIcon(MainFormDetail::NamedGlyph(QStringLiteral("HIDEGRID")));
    if (auto* compass = findChild<QToolButton*>(QStringLiteral("ShowCompassSB")))
        compass->setIcon(MainFormDetail::NamedGlyph(QStringLiteral("HIDECOMPASS")));
}

void TMainForm::LoadRunAnimation()
{
    RunFrame = 0;
    // The count must agree with the size of RunBitmaps and with the 8/11 step in RunFrameBitmap;
    // with another number of frames the wheel would jump when the animation starts over.
    for (int i = 0; i < 11; ++i)
        RunBitmaps[static_cast<std::size_t>(i)] = RunFrameBitmap(i);
    SetControlColor("ImagePanel", QColor(0, 255, 255));
    // Narrow screens leave out the history and batch buttons.
    const bool wide = ScreenWidth() > 600;
    for (const char* name : {"FileHistorySB", "BatchRunSB"})
        if (auto* button = findChild<QToolButton*>(QString::fromLatin1(name)))
            button->setVisible(wide);
}

void TMainForm::LayoutMapArea()
{
    QWidget* client = centralWidget();
    // A resize can arrive while the window is still being built, before there are panels to place.
    if (client == nullptr || TopPanel == nullptr)
        return;
    const int width = client->width();
    const int height = client->height();
    const int topHeight = std::max(TopPanel->sizeHint().height(), 62);
    TopPanel->setGeometry(0, 0, width, topHeight);
    const int statusHeight = std::max(StatusPanel->sizeHint().height(), ModelStatusPanel->sizeHint().height());
    // The map gets what the two other strips leave, less a margin of 2. A client height of 746
    // with a top panel of 62 and a status bar of 20 gives 662: the map starts at 62, the status
    // bar at 724, and 2 pixels stay free below.
    const int mapHeight = std::max(10, height - topHeight - statusHeight - 2);
    ProjectScrollBox->setGeometry(2, topHeight, std::max(10, width - 4), mapHeight);
    StatusPanel->setGeometry(2, topHeight + mapHeight, std::max(10, width - 4), statusHeight);
    // The run's status panel covers the ordinary status bar exactly and lies above it, so its
    // visibility alone decides which of the two is seen. The height taken above is the larger of
    // both hints, so either fits.
    ModelStatusPanel->setGeometry(StatusPanel->geometry());
    ModelStatusPanel->raise();
    if (FileHistoryPanel->isVisible())
        ShowHistoryPanel(true);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The panels do not follow the window by themselves, so each resize has to place them again.
    LayoutMapArea();
}

int TMainForm::ScrollBoxClientWidth() const
{
    // The fallbacks here and in ScrollBoxClientHeight, 800 and 600, equal the starting values of
    // InitialClientWidth and InitialClientHeight.
    if (ProjectScrollBox == nullptr)
        return 800;
    // Before the window is shown the viewport has not been laid out yet: the box less its frame.
    if (!ProjectScrollBox->isVisible())
        return std::max(1, ProjectScrollBox->width() - 2 * ProjectScrollBox->frameWidth());
    // Once shown, the viewport's width already leaves out a visible vertical scroll bar, which the
    // estimate above does not.
    return ProjectScrollBox->viewport()->width();
}

int TMainForm::ScrollBoxClientHeight() const
{
    if (ProjectScrollBox == nullptr)
        return 600;
    if (!ProjectScrollBox->isVisible())
        return std::max(1, ProjectScrollBox->height() - 2 * ProjectScrollBox->frameWidth());
    return ProjectScrollBox->viewport()->height();
}

int TMainForm::ScreenWidth() const
{
    // This is the whole screen, including any taskbar, unlike the free area that FitToWorkArea
    // uses.
    QScreen* screen = QApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 1024;
}

// ---- Views ------------------------------------------------------------------------------------------

void TMainForm::VPSFMIClick()
{
    HideHistoryPanel();
    // The new state is the opposite of what is on the screen, not of the check mark, so a mark
    // that has fallen out of step is put right by the click.
    const bool show = !StatusWindowVisible();
    SetMenuItemChecked("VPSFMI", show);
    if (Project != nullptr)
        Project->ShowProjectStatus(show);
}

void TMainForm::StatusSpeedButtonClick()
{
    HideHistoryPanel();
    if (Project != nullptr)
        Project->ShowProjectStatus(true);
}

void TMainForm::ApplyViewState(const char* itemName, int category, bool shown)
{
    (void)itemName;
    // The category number selects the project's layer and the last argument shows or hides it.
    // Without a project nothing is sent, and the check mark keeps the choice.
    if (Project != nullptr)
        Project->SendMessage(WM_USER_SHOW_LAYER, category, shown ? 1 : 0);
}

void TMainForm::UpdateGridCompassButtons()
{
    // Glyph and hint name what the next press will do, so a visible grid gets "Hide grid". The
    // state is read from the menu items, so their check marks must be up to date before this is
    // called.
    const bool grid = IsMenuItemChecked("ViewGridMI");
    const bool compass = IsMenuItemChecked("ViewCompassMI");
    if (auto* button = findChild<QToolButton*>(QStringLiteral("ShowGridSB"))) {
        button->setIcon(MainFormDetail::NamedGlyph(grid ? QStringLiteral("HIDEGRID") : QStringLiteral("SHOWGRID")));
        button->setToolTip(grid ? QStringLiteral("Hide grid") : QStringLiteral("Show grid"));
    }
    if (auto* button = findChild<QToolButton*>(QStringLiteral("ShowCompassSB"))) {
        button->setIcon(
            MainFormDetail::NamedGlyph(compass ? QStringLiteral("HIDECOMPASS") : QStringLiteral("SHOWCOMPASS")));
        button->setToolTip(compass ? QStringLiteral("Hide compass") : QStringLiteral("Show compass"));
    }
}

void TMainForm::ViewGridMIClick()
{
    // The item has inverted its check mark already.
    HideHistoryPanel();
    UpdateGridCompassButtons();
    ApplyViewState("ViewGridMI", 5, IsMenuItemChecked("ViewGridMI"));
}

void TMainForm::ViewCompassMIClick()
{
    HideHistoryPanel();
    UpdateGridCompassButtons();
    ApplyViewState("ViewCompassMI", 10, IsMenuItemChecked("ViewCompassMI"));
}

void TMainForm::ViewMenuItemClick(QAction* item)
{
    // The item's data is an index into this table, not the category itself: an item with 2
    // switches category 3. The clamp keeps a stray number inside the table, and an item without
    // data counts as 0, category 7.
    static const int categories[8] = {7, 8, 3, 9, 2, 14, 6, 4};
    const int tag = std::clamp(item->data().toInt(), 0, 7);
    ApplyViewState(item->objectName().toLatin1().constData(), categories[tag], item->isChecked());
}

void TMainForm::VDFMIClick(QAction* item)
{
    // Two linked items: connections can be shown only together with the files. The clicked item
    // has already inverted its check mark when this runs, so the marks read below are the new
    // ones.
    auto* files = findChild<QAction*>(QStringLiteral("VDFMI"));
    auto* connections = findChild<QAction*>(QStringLiteral("VDCMI"));
    if (Project == nullptr) {
        // Inverting the mark a second time takes back what the click did.
        item->setChecked(!item->isChecked()); // nothing happens without a project
        return;
    }
    if (item == files) {
        ApplyViewState("VDFMI", 13, files->isChecked());
        // Hiding the files takes the connections with them. With both shown, a click on the files
        // item sends category 13 off and then 15 off, and leaves both items unmarked.
        if (!files->isChecked() && connections->isChecked()) {
            connections->setChecked(false);
            ApplyViewState("VDCMI", 15, false);
        }
        return;
    }
    // The connections were clicked while the files were hidden. The files are switched on first
    // and the connections are marked too, so the message after this block shows them.
    if (!files->isChecked()) {
        files->setChecked(true);
        connections->setChecked(true);
        ApplyViewState("VDFMI", 13, true);
    }
    ApplyViewState("VDCMI", 15, connections->isChecked());
}

void TMainForm::PriorityMIClick(QAction* item)
{
    // Choosing the item that is already marked would otherwise leave it unmarked.
    item->setChecked(true);
    const QString name = item->objectName();
    const int32_t priority = name == QLatin1String("HighPriorityMI") ? 128
        : name == QLatin1String("LowPriorityMI")                     ? 64
                                                                     : 32;
    Configuration.ApplyPriorityClass(priority);
}

// ---- The tool window buttons ------------------------------------------------------------------------

void TMainForm::SetToolWindowButton(const char* name, bool shown)
{
    struct TLook
    {
        const char* Button;
        const char* Show;
        const char* ShowHint;
        const char* Hide;
        const char* HideHint;
    };
    // Each row holds the look for a closed window, which offers to show it, and then the look for
    // an open one, which offers to hide it.
    static const TLook looks[] = {
        {"ObjectListSB", "SHOWOBJECTLIST", "Show object list", "HIDEOBJECTLIST", "Hide object list"},
        {"MagnifierSB", "SHOWMAG", "Show magnifying glass", "HIDEMAG", "Hide magnifying glass"},
        {"ShowOverviewSB", "SHOWOVERVIEW", "Show map overview", "HIDEOVERVIEW", "Hide map overview"}};
    for (const TLook& look : looks) {
        // Comparing through string_view compares the characters; two plain char pointers would be
        // compared by address. A name that is in no row changes nothing.
        if (std::string_view(look.Button) != name)
            continue;
        auto* button = findChild<QToolButton*>(QString::fromLatin1(look.Button));
        if (button == nullptr)
            return;
        button->setIcon(MainFormDetail::NamedGlyph(QString::fromLatin1(shown ? look.Hide : look.Show)));
        button->setToolTip(QString::fromLatin1(shown ? look.HideHint : look.ShowHint));
        // The glyph's name is kept on the button as text beside the icon, so the look now in use
        // can be read back by name.
        button->setProperty("Glyph", QString::fromLatin1(shown ? look.Hide : look.Show));
    }
}

// ---- Map tools of the main window: pointer, query, zoom ----------------------------------------------

namespace {
void SetProjectTool(TProject* project, int tool)
{
    // Tool buttons can be set without a project, so the null test stands here once for all
    // callers. The tool code must fit into a byte.
    if (project != nullptr)
        project->SetMapTool(static_cast<uint8_t>(tool));
}
} // namespace

void TMainForm::SelectMapTool(int tool)
{
    // The tool bar takes over every choice once it exists. The rest of the method knows only
    // object info and the pointer, and treats any other tool as the pointer.
    if (MapToolBar != nullptr) {
        MapToolBar->SelectMapTool(tool);
        return;
    }
    auto* pointer = findChild<QToolButton*>(QStringLiteral("PointerSB"));
    auto* query = findChild<QToolButton*>(QStringLiteral("QuerySB"));
    auto* zoomIn = findChild<QToolButton*>(QStringLiteral("ZoomInSB"));
    auto* zoomOut = findChild<QToolButton*>(QStringLiteral("ZoomOutSB"));
    zoomIn->setChecked(false);
    zoomOut->setChecked(false);
    if (tool == TMapTool::ObjectInfo) {
        pointer->setChecked(false);
        query->setChecked(true);
        SetProjectTool(Project, ToolCode(TMapTool::ObjectInfo));
        ToolTypePanel->setText(QStringLiteral("Object Info"));
    } else {
        query->setChecked(false);
        pointer->setChecked(true);
        SetProjectTool(Project, ToolCode(TMapTool::Pointer));
        ToolTypePanel->setText(QStringLiteral("Pointer"));
    }
    // The keyboard focus goes to the map only if there is a project and the view accepts input.
    if (Project != nullptr && View->isEnabled())
        View->setFocus();
}

void TMainForm::PointerSBClick()
{
    if (!ProjectScrollBox->isEnabled()) {
        // The button stays as it was while the map cannot be used.
        findChild<QToolButton*>(QStringLiteral("PointerSB"))
            ->setChecked(Project != nullptr && Project->MapTool == TMapTool::Pointer);
        return;
    }
    SelectMapTool(ToolCode(TMapTool::Pointer));
}

void TMainForm::ZoomMenuItemClick(QAction* item)
{
    HideHistoryPanel();
    // The item's name alone gives the direction: "VZIMI" zooms in, any other item zooms out.
    const bool in = item->objectName() == QLatin1String("VZIMI");
    // The four buttons are set one by one because exactly one of them may look pressed, and the
    // zoom tools do not pass through SelectMapTool here.
    findChild<QToolButton*>(QStringLiteral("PointerSB"))->setChecked(false);
    findChild<QToolButton*>(QStringLiteral("QuerySB"))->setChecked(false);
    findChild<QToolButton*>(QStringLiteral("ZoomInSB"))->setChecked(in);
    findChild<QToolButton*>(QStringLiteral("ZoomOutSB"))->setChecked(!in);
    ToolTypePanel->setText(in ? QStringLiteral("Zoom in") : QStringLiteral("Zoom out"));
    SetProjectTool(Project, ToolCode(in ? TMapTool::ZoomIn : TMapTool::ZoomOut));
}

void TMainForm::ZoomSpeedButtonClick(QToolButton* button)
{
    HideHistoryPanel();
    const bool in = button->objectName() == QLatin1String("ZoomInSB");
    const int tool = ToolCode(in ? TMapTool::ZoomIn : TMapTool::ZoomOut);
    // Comparing with the project's tool instead of the button's look works even though the press
    // may already have changed that look. During a simulation the way out of zooming leads to
    // object info, otherwise to the pointer.
    if (Project != nullptr && Project->MapTool == tool) {
        // The active zoom button pressed again leaves zooming.
        SelectMapTool(Session().Project.SimulationRunning ? ToolCode(TMapTool::ObjectInfo)
                                                          : ToolCode(TMapTool::Pointer));
        return;
    }
    // The button goes on through the handler of its menu item, so both ways of choosing a zoom
    // tool have the same effect.
    ZoomMenuItemClick(findChild<QAction*>(in ? QStringLiteral("VZIMI") : QStringLiteral("VZOMI")));
}

void TMainForm::UpdateZoomDisplay(int x, int y, uint8_t previousTool)
{
    if (Project == nullptr)
        return;
    const double zoom = Project->Zoom;
    // Zooming in ends at 8 and zooming out just above one half: at 0.5 the "out" controls are
    // disabled, at 1.0 all of them work. SetMenuItemEnabled is given the button names as well as
    // those of the menu items.
    SetMenuItemEnabled("VZIMI", zoom < 8.0);
    SetMenuItemEnabled("ZoomInSB", zoom < 8.0);
    SetMenuItemEnabled("VZOMI", zoom > 0.55);
    SetMenuItemEnabled("ZoomOutSB", zoom > 0.55);
    QPalette palette = ProjectScrollBox->palette();
    // From about actual size upwards the area around the map takes the map's colour; below that it
    // gets the button colour, which sets the smaller map off from its surroundings.
    if (zoom > 0.95 && Project->MapSurface != nullptr) {
        // The value holds red in its low byte, then green, then blue: 0xD0FFFF becomes red 255,
        // green 255, blue 208.
        const uint32_t color = Project->MapSurface->GetMapColor();
        palette.setColor(QPalette::Window,
                         QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                                static_cast<int>((color >> 16) & 0xFF)));
    } else {
        palette.setColor(QPalette::Window, this->palette().color(QPalette::Button));
    }
    ProjectScrollBox->setPalette(palette);
    ZoomPanel->setText(MainFormDetail::Q("Zoom: " + FormatByPattern(zoom, "0.##")));
    // The view must have its new size before the scroll bars are set, since a scroll bar cuts a
    // value down to the range it has at that moment.
    View->FitToMap();
    const QPoint pointer = ProjectScrollBox->viewport()->mapFromGlobal(QCursor::pos());
    // This puts the map point x, y under the pointer. With x at 500 and the pointer 120 pixels
    // into the viewport, the bar goes to 380; near the map's edges it stops at the end of its
    // range.
    ProjectScrollBox->horizontalScrollBar()->setValue(x - pointer.x());
    ProjectScrollBox->verticalScrollBar()->setValue(y - pointer.y());
    // Asks for the keys as they are now, not as they were at the last event handled.
    const bool shift = QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    // Holding Shift keeps the zoom tool for further steps, but at exactly 1 and 8 zooming ends
    // even then.
    if (zoom == 1.0 || zoom == 8.0 || !shift) {
        // Zooming ends with the tool that was in use before it, when that is one of the tools that work
        // on what is already on the map.
        const bool returns = previousTool == TMapTool::Pointer || previousTool == TMapTool::ObjectInfo ||
            previousTool == TMapTool::TapeMeasure || previousTool == TMapTool::Rotate ||
            previousTool == TMapTool::Rescale || previousTool == TMapTool::PaintCan;
        // If the tool before zooming was, for instance, a drawing tool, the pointer is chosen
        // instead, or object info while a simulation runs.
        SelectMapTool(returns
                          ? previousTool
                          : ToolCode(Session().Project.SimulationRunning ? TMapTool::ObjectInfo : TMapTool::Pointer));
    }
}

void TMainForm::ShowPointerStatus(bool onMap, double x, double y, const std::string& text, const QColor& swatch,
                                  const QImage& legend)
{
    QPalette palette = StatusPanel->palette();
    if (onMap) {
        palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
        // A legend picture takes precedence over a plain swatch and is scaled into the label
        // without distortion; the swatch fills the label with one colour.
        if (!legend.isNull()) {
            LegendImage->setPixmap(QPixmap::fromImage(legend.scaled(LegendImage->size(), Qt::KeepAspectRatio)));
        } else if (swatch.isValid()) {
            QPixmap pixmap(LegendImage->size());
            pixmap.fill(swatch);
            LegendImage->setPixmap(pixmap);
        }
        LegendImage->show();
        XPositionPanel->setText(MainFormDetail::Q("X: " + FormatByPattern(x, "#####0.0#")));
        YPositionPanel->setText(MainFormDetail::Q("Y: " + FormatByPattern(y, "#####0.0#")));
        LegendLabel->setText(MainFormDetail::Q(text));
    } else {
        // Off the map the bar is greyed with the disabled text colour, and the coordinates are
        // emptied down to their letters so that no old position stays readable.
        palette.setColor(QPalette::WindowText, this->palette().color(QPalette::Disabled, QPalette::WindowText));
        LegendImage->hide();
        XPositionPanel->setText(QStringLiteral("X:"));
        YPositionPanel->setText(QStringLiteral("Y:"));
        LegendLabel->setText(QStringLiteral("        Map Legend"));
    }
    StatusPanel->setPalette(palette);
}

// ---- Shell view: what the map tools ask of the window ---------------------------------------------------

bool TMainForm::PressMapToolButton(uint8_t tool)
{
    SelectMapTool(tool);
    return true;
}

void TMainForm::SetEditValue(const std::string& name, double value)
{
    // A name that is unknown, or that belongs to another kind of control, gives null in the cast
    // and the call does nothing.
    if (auto* edit = qobject_cast<TNumberEdit*>(Control(name)))
        edit->SetValue(value);
}

void TMainForm::SetMapHints(bool on)
{
    MapHintsOn = on;
    // Switching hints off also removes the text already set, which would otherwise keep popping
    // up. Switching them on shows nothing until ShowMapHint brings a text.
    if (!on)
        View->setToolTip(QString());
}

void TMainForm::ShowMapHint(const std::string& text)
{
    if (MapHintsOn)
        View->setToolTip(MainFormDetail::Q(text));
}

void TMainForm::FocusMap()
{
    if (View->isEnabled())
        View->setFocus();
}

void TMainForm::SetMapScrollPosition(int x, int y)
{
    // The scroll bars limit the values to their ranges, so a position beyond the map ends at its
    // edge.
    ProjectScrollBox->horizontalScrollBar()->setValue(x);
    ProjectScrollBox->verticalScrollBar()->setValue(y);
}

bool TMainForm::LeftButtonHeld() const
{
    // This is the state after the last event handled, so a release still waiting in the queue is
    // not seen yet.
    return QApplication::mouseButtons() & Qt::LeftButton;
}

bool TMainForm::CursorInScrollBox(int& x, int& y) const
{
    // The point is relative to the viewport and may be negative or beyond its size when the
    // pointer is outside. The result is true either way, so callers have to compare the
    // coordinates themselves.
    const QPoint point = ProjectScrollBox->viewport()->mapFromGlobal(QCursor::pos());
    x = point.x();
    y = point.y();
    return true;
}

void TMainForm::StartAutoScroll()
{
    // The timer is made on first use and kept as a child of the window, so later calls only start
    // it again and the connection is made once.
    if (AutoScrollTimer == nullptr) {
        AutoScrollTimer = new QTimer(this);
        AutoScrollTimer->setObjectName(QStringLiteral("AutoScrollTimer"));
        AutoScrollTimer->setInterval(100);
        connect(AutoScrollTimer, &QTimer::timeout, this, [this] {
            // Every 100 ms the project takes one scroll step. The timer stops itself when the
            // project reports that there is no further step, or when the project has gone.
            if (Project == nullptr || !Project->AutoScrollStep())
                AutoScrollTimer->stop();
        });
    }
    AutoScrollTimer->start();
}
