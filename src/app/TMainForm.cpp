#include "app/TMainForm.h"

#include "app/AppIcons.h"
#include "app/TGraphicsScrollBox.h"
#include "app/TMapToolBar.h"
#include "app/TNBGEPaintBox.h"
#include "app/TProjectStatusForm.h"
#include "app/TProjectView.h"
#include "app/TUiRegistry.h"
#include "controls/TNumberEdit.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMapTool.h"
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

TMainForm* TheMainForm = nullptr;

// A menu separator with an object name, so that it can be shown and hidden by name.
QAction* NamedSeparator(QMenu* menu, QObject* owner, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setParent(owner);
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

// The glyph of a button by its name ("ZOOMIN"): the icon of that name.
QIcon NamedGlyph(const QString& name)
{
    return AppIcon(name.toLower());
}

// A frame of the run animation: a wheel of eight spokes turned by the frame number.
QPixmap RunFrameBitmap(int frame)
{
    QPixmap pixmap(27, 25);
    pixmap.fill(QColor(0, 255, 255));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(13.5, 12.5);
    for (int spoke = 0; spoke < 8; ++spoke) {
        const double angle = (spoke + frame * 8.0 / 11.0) * M_PI / 4.0;
        const int shade = 40 + 25 * ((spoke + frame) % 8);
        painter.setPen(QPen(QColor(0, std::min(255, shade), std::min(255, shade + 40)), 2.2));
        painter.drawLine(centre + QPointF(4 * std::cos(angle), 4 * std::sin(angle)),
                         centre + QPointF(10 * std::cos(angle), 10 * std::sin(angle)));
    }
    return pixmap;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

bool TMainForm::ToolButtonsRun = false;

TMainForm* MainForm() { return TheMainForm; }

std::string TMainForm::TrimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// ---- Construction ------------------------------------------------------------------------------------

TMainForm::TMainForm(TConfiguration& configuration, QWidget* parent)
    : QMainWindow(parent), Configuration(configuration)
{
    TheMainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(Q(CaptionPrefix + UntitledTitle));

    // The first steps build the form and fit it to the screen's free area.
    BuildMenus();
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central);
    BuildTopPanel();
    BuildMapArea();
    BuildStatusPanels();
    BuildHistoryPanel();
    FitToWorkArea();
    LayoutMapArea();

    InitialClientWidth = std::max(1, ScrollBoxClientWidth());
    InitialClientHeight = std::max(1, ScrollBoxClientHeight());
    LoadToolGlyphs();

    // The configuration has read the stored history; rebuilding it keeps the stored order and builds
    // the File menu and the history panel.
    const std::vector<std::string> stored = Session().Program.FileHistory;
    Session().Program.FileHistory.clear();
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        AddFileHistoryEntry(*it, false);
    if (stored.empty())
        RebuildHistoryMenu();

    // The object list and the overview follow the stored settings: their check marks now, their windows
    // once the window and the first project stand (first activation).
    const TMainFormDefaults& defaults = Session().Program.Defaults.MainForm;
    SetMenuItemChecked("VOLMI", defaults.ShowObjectList);
    SetMenuItemChecked("VPOFMI", defaults.ShowMapOverview);
    SetToolWindowButton("ObjectListSB", defaults.ShowObjectList);
    SetToolWindowButton("ShowOverviewSB", defaults.ShowMapOverview);

    if (CurrentCatalogManager() == nullptr)
        CatalogManager = std::make_unique<TCatalogManager>();

    ProjectStatusForm = std::make_unique<TProjectStatusForm>();
    ProjectStatusForm->ProjectFileName = [this] { return FileName; };
    ProjectStatusForm->BatchRunning = [this] { return IsBatchRunning(); };
    ProjectStatusForm->ViewItemChecked = [this](bool checked) { SetMenuItemChecked("VPSFMI", checked); };

    // Process priority from the configuration.
    const int32_t priority = Configuration.PriorityClass;
    SetMenuItemChecked(priority == 128 ? "HighPriorityMI" : priority == 64 ? "LowPriorityMI" : "NormalPriorityMI", true);

    LoadRunAnimation();
    LayoutMapArea();
    MapToolBar = new TMapToolBar(*this);
    ApplyMenuIcons();
}

TMainForm::~TMainForm()
{
    Destroying = true;
    CloseToolWindows();
    if (Timer != nullptr)
        Timer->stop();
    if (RunTimer != nullptr)
        RunTimer->stop();
    ClosingAccepted = true;
    // The project with all its objects; a failure while deleting does not stop the shutdown.
    DeleteProject();
    ProjectStatusForm.reset();
    CatalogManager.reset();
    Configuration.LastActiveFile = FileName.empty() ? std::string("*") : FileName;
    if (&CurrentShellView() == static_cast<ShellView*>(this))
        SetCurrentShellView(nullptr);
    if (TheMainForm == this)
        TheMainForm = nullptr;
}

void TMainForm::FitToWorkArea()
{
    // The screen's free area already leaves out a taskbar that stays on top.
    QScreen* screen = QApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    setGeometry(area);
    // The frame takes its share from the screen's area; what is left is the client area.
    if (QWidget* central = centralWidget())
        central->resize(area.width(), std::max(100, area.height() - menuBar()->sizeHint().height()));
}

QAction* TMainForm::MenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut)
{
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
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(28, 28);
    return button;
}

QObject* TMainForm::Control(const std::string& name) const
{
    const QString objectName = Q(name);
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

void TMainForm::BuildMenus()
{
    BuildFileMenu();
    BuildEditMenu();
    BuildViewMenu();
    BuildDrawMenu();
    BuildSimulationMenu();
    BuildProjectMenu();
    BuildToolsMenu();
    BuildHelpMenu();
}

void TMainForm::BuildFileMenu()
{
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMI"));
    connect(MenuItem(FileMenu, "FileNewMI", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, [this] { FileNewMIClick(); });
    connect(MenuItem(FileMenu, "FileOpenMI", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { FileOpenMIClick(); });
    connect(MenuItem(FileMenu, "FileSaveMI", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] { FileSaveMIClick(); });
    connect(MenuItem(FileMenu, "FileSaveAsMI", QStringLiteral("Save &As...")), &QAction::triggered, this, [this] {
        HideHistoryPanel();
        SaveProjectAs();
    });
    connect(MenuItem(FileMenu, "FileCloseMI", QStringLiteral("&Close")), &QAction::triggered, this,
            [this] { FileNewMIClick(); });
    NamedSeparator(FileMenu, this, "FileSep1");
    // The project properties window comes with the small shell windows.
    MenuItem(FileMenu, "FilePropertiesMI", QStringLiteral("&Properties"))->setEnabled(false);
    NamedSeparator(FileMenu, this, "FileSep2");
    connect(MenuItem(FileMenu, "FileBitmapMI", QStringLiteral("Save Map &Image...")), &QAction::triggered, this,
            [this] { FileBitmapMIClick(); });
    FileMenuLine = NamedSeparator(FileMenu, this, "FileMenuLine");
}

void TMainForm::BuildEditMenu()
{
    // The editing commands come with the map tools; their items stand here, disabled until then.
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Edit"));
    menu->setObjectName(QStringLiteral("EditMI"));
    QAction* undo = MenuItem(menu, "UndoMI", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setVisible(false);
    MenuItem(menu, "CopyMI", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    MenuItem(menu, "PasteMI", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    MenuItem(menu, "EditDelMI", QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    NamedSeparator(menu, this, "EditSep1");
    QMenu* select = menu->addMenu(QStringLiteral("&Select"));
    select->setObjectName(QStringLiteral("SelectMI"));
    MenuItem(select, "SelAllMI", QStringLiteral("&All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    MenuItem(select, "SelNoneMI", QStringLiteral("&None"), QKeySequence(Qt::CTRL | Qt::Key_N));
    MenuItem(select, "SLLMI", QStringLiteral("&Location Labels"))->setVisible(false);
    MenuItem(select, "SSPMI", QStringLiteral("&Sensor Platforms"));
    MenuItem(select, "SASMI", QStringLiteral("&Area Sources"))->setVisible(false);
    MenuItem(select, "SPSMI", QStringLiteral("&Point Sources"))->setVisible(false);
    MenuItem(select, "SSMI", QStringLiteral("S&urfaces"))->setVisible(false);
    MenuItem(select, "SDFMI", QStringLiteral("Data &Files"))->setVisible(false);
    MenuItem(select, "SDCMI", QStringLiteral("Data &Connections"))->setVisible(false);
    MenuItem(select, "SDDMI", QStringLiteral("&Data &Displays"))->setVisible(false);
    MenuItem(select, "SMGMI", QStringLiteral("&Model Grids"))->setVisible(false);
    MenuItem(menu, "EditFrontMI", QStringLiteral("Bring to &Front "), QKeySequence(Qt::CTRL | Qt::Key_F));
    MenuItem(menu, "EditBackMI", QStringLiteral("Send to &Back"), QKeySequence(Qt::CTRL | Qt::Key_B));
    MenuItem(menu, "EditMergeMI", QStringLiteral("&Merge"), QKeySequence(Qt::CTRL | Qt::Key_M));
    MenuItem(menu, "EditUnmergeMI", QStringLiteral("U&nmerge"), QKeySequence(Qt::CTRL | Qt::Key_U));
    NamedSeparator(menu, this, "EditSep2");
    MenuItem(menu, "EditLockMI", QStringLiteral("&Lock Positions"), QKeySequence(Qt::CTRL | Qt::Key_L))->setCheckable(true);
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            action->setEnabled(false);
    for (QAction* action : select->actions())
        action->setEnabled(false);
}

void TMainForm::BuildViewMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&View"));
    menu->setObjectName(QStringLiteral("ViewMI"));
    QAction* status = MenuItem(menu, "VPSFMI", QStringLiteral("Project &Status"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    status->setCheckable(true);
    connect(status, &QAction::triggered, this, [this] { VPSFMIClick(); });
    QAction* objectList = MenuItem(menu, "VOLMI", QStringLiteral("Object &List"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    objectList->setCheckable(true);
    connect(objectList, &QAction::triggered, this, [this] { VOLMIClick(); });
    NamedSeparator(menu, this, "ViewSep1");
    QAction* grid = MenuItem(menu, "ViewGridMI", QStringLiteral("&Grid"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));
    grid->setCheckable(true);
    grid->setChecked(true);
    connect(grid, &QAction::triggered, this, [this] { ViewGridMIClick(); });
    QAction* compass = MenuItem(menu, "ViewCompassMI", QStringLiteral("&Compass"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    compass->setCheckable(true);
    compass->setChecked(true);
    connect(compass, &QAction::triggered, this, [this] { ViewCompassMIClick(); });
    QAction* magnifier = MenuItem(menu, "VMMI", QStringLiteral("&Magnifying Glass"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    magnifier->setCheckable(true);
    connect(magnifier, &QAction::triggered, this, [this] { VMMIClick(); });
    QAction* overview = MenuItem(menu, "VPOFMI", QStringLiteral("Map O&verview"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    overview->setCheckable(true);
    connect(overview, &QAction::triggered, this, [this] { VPOFMIClick(); });
    NamedSeparator(menu, this, "ViewSep2");
    struct TCategoryItem
    {
        const char* Name;
        const char* Caption;
        int Tag;
    };
    static const TCategoryItem categories[] = {
        {"VLLMI", "Location La&bels", 0}, {"VSPMI", "S&ensor Platforms", 1}, {"VASMI", "&Area Sources", 2},
        {"VPSMI", "&Point Sources", 3},   {"VSMI", "S&urfaces", 4},          {"VDDMI", "Data D&isplays", 5},
        {"VMGMI", "Model Grid", 6},       {"VCNPMI", "Condition &Number Plot", 7}};
    for (const TCategoryItem& category : categories) {
        QAction* item = MenuItem(menu, category.Name, QString::fromLatin1(category.Caption));
        item->setCheckable(true);
        item->setChecked(true);
        item->setData(category.Tag);
        item->setVisible(category.Tag == 1);
        connect(item, &QAction::triggered, this, [this, item] { ViewMenuItemClick(item); });
    }
    for (const char* name : {"VDFMI", "VDCMI"}) {
        QAction* item = MenuItem(menu, name, name == std::string("VDFMI") ? QStringLiteral("Data &Files") : QStringLiteral("&Data Connections"));
        item->setCheckable(true);
        item->setChecked(true);
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, item] { VDFMIClick(item); });
    }
    NamedSeparator(menu, this, "VPDMI")->setVisible(false);
    for (const char* name : {"VTDMI", "VTMI"}) {
        QAction* item = MenuItem(menu, name, name == std::string("VTDMI") ? QStringLiteral("Particle &Touchdowns") : QStringLiteral("Particle Tra&jectories"));
        item->setCheckable(true);
        item->setChecked(true);
        item->setVisible(false);
    }
    NamedSeparator(menu, this, "ViewSep3");
    QAction* zoomIn = MenuItem(menu, "VZIMI", QStringLiteral("Zoom &In"), QKeySequence(Qt::CTRL | Qt::Key_I));
    QAction* zoomOut = MenuItem(menu, "VZOMI", QStringLiteral("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    zoomOut->setEnabled(false);
    connect(zoomIn, &QAction::triggered, this, [this, zoomIn] { ZoomMenuItemClick(zoomIn); });
    connect(zoomOut, &QAction::triggered, this, [this, zoomOut] { ZoomMenuItemClick(zoomOut); });
}

void TMainForm::BuildDrawMenu()
{
    // The placing tools come with the map tools; the menu stands here, disabled until then.
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Draw"));
    menu->setObjectName(QStringLiteral("DrawMI"));
    auto sub = [this](QMenu* parent, const char* name, const QString& caption) {
        QMenu* submenu = parent->addMenu(caption);
        submenu->setObjectName(QString::fromLatin1(name));
        return submenu;
    };
    QMenu* platform = sub(menu, "DrawPlatformMI", QStringLiteral("Pl&atform"));
    MenuItem(platform, "DrawTowerMI", QStringLiteral("&Tower"));
    MenuItem(platform, "DrawTruckMI", QStringLiteral("Truc&k"));
    QMenu* plot = sub(platform, "DrawPlotMI", QStringLiteral("&Plot"));
    MenuItem(plot, "DrawProfileMI", QStringLiteral("&Profile"));
    MenuItem(plot, "DrawContourMI", QStringLiteral("&Contour"));
    MenuItem(plot, "DrawCrossSectionMI", QStringLiteral("Cross-&Section"));
    MenuItem(plot, "DrawTransectMI", QStringLiteral("&Transect"));
    MenuItem(plot, "DrawCurvedTransectMI", QStringLiteral("C&urved Transect"));
    QMenu* sensor = sub(menu, "DrawSensorMI", QStringLiteral("S&ensor"));
    QMenu* concentration = sub(sensor, "DrawConcentrationMI", QStringLiteral("&Concentration"));
    MenuItem(concentration, "DrawPointConcentrationMI", QStringLiteral("&Point Concentration"));
    MenuItem(concentration, "DrawLineSensorMI", QStringLiteral("&Line Concentration"));
    MenuItem(concentration, "DIHFMI", QStringLiteral("&IHF Sensor"));
    MenuItem(concentration, "DrawMultiPathConcentrationMI", QStringLiteral("&Multi-path Concentration"));
    QMenu* anemometers = sub(sensor, "DrawAnemometersMI", QStringLiteral("&Anemometers"));
    MenuItem(anemometers, "DrawAnemometerMI", QStringLiteral("&Standard Anemometer"));
    MenuItem(anemometers, "DrawCupAnemometerMI", QStringLiteral("&Cup Anemometer"));
    MenuItem(anemometers, "DrawSonicAnemometerMI", QStringLiteral("S&onic Anemometer"));
    MenuItem(anemometers, "DrawWindStatisticsMI", QStringLiteral("Wind &Statistics"));
    MenuItem(anemometers, "DrawWindVaneMI", QStringLiteral("&Wind Vane"));
    MenuItem(sensor, "DrawPressureMI", QStringLiteral("&Pressure"));
    MenuItem(sensor, "DrawThermometerMI", QStringLiteral("&Thermometer"));
    QMenu* misc = sub(menu, "DrawMiscellaneousMI", QStringLiteral("&Miscellaneous"));
    MenuItem(misc, "DPSMI", QStringLiteral("&Point Source"));
    MenuItem(misc, "DLLMI", QStringLiteral("&Location Label"));
    MenuItem(misc, "DrawTextBoxMI", QStringLiteral("&Text Box"));
    MenuItem(misc, "DBIMI", QStringLiteral("&Bitmap Image..."));
    MenuItem(misc, "DIPMI", QStringLiteral("&Import Polygon..."));
    QMenu* data = sub(menu, "DrawDataMI", QStringLiteral("&Data"));
    MenuItem(data, "DrawIFMI", QStringLiteral("&Input File"));
    MenuItem(data, "DrawDLMI", QStringLiteral("&Output File"));
    MenuItem(data, "DMMMI", QStringLiteral("&Multimeter"));
    MenuItem(data, "DrawCameraMI", QStringLiteral("&Camera"));
    MenuItem(data, "DrawRealtimeCOMServerMI", QStringLiteral("&Real-time Data COM Server"));
    MenuItem(data, "DrawCerexDataMI", QStringLiteral("Cere&x Data File"));
    MenuItem(data, "DrawSignalGeneratorMI", QStringLiteral("&Signal Generator"));
    MenuItem(data, "DrawChartRecorderMI", QStringLiteral("C&hart Recorder"));
    QMenu* tools = sub(menu, "DrawToolsMI", QStringLiteral("&Tools"));
    MenuItem(tools, "DrawPointerMI", QStringLiteral("&Pointer"));
    MenuItem(tools, "DrawQueryMI", QStringLiteral("&Query"));
    MenuItem(tools, "DrawPaintCanMI", QStringLiteral("Paint &Can"));
    MenuItem(tools, "DrawTapeMI", QStringLiteral("&Tape Measure"));
    MenuItem(tools, "DrawRotateMI", QStringLiteral("&Rotate"));
    MenuItem(tools, "DrawRescaleMI", QStringLiteral("Re&scale"));
    NamedSeparator(menu, this, "DrawSep1");
    QMenu* lines = sub(menu, "DrawLinesMI", QStringLiteral("&Lines"));
    MenuItem(lines, "DrawFreeLineMI", QStringLiteral("&Free Line"));
    MenuItem(lines, "DrawPolyLineMI", QStringLiteral("&Poly Line"));
    QMenu* shapes = sub(menu, "DrawShapesMI", QStringLiteral("&Shapes"));
    MenuItem(shapes, "DrawPolygonMI", QStringLiteral("&Polygon"));
    MenuItem(shapes, "DrawFreeShapeMI", QStringLiteral("&Free Shape"));
    MenuItem(shapes, "DrawSquareMI", QStringLiteral("&Square"));
    MenuItem(shapes, "DrawRectangleMI", QStringLiteral("&Rectangle"));
    MenuItem(shapes, "DrawCircleMI", QStringLiteral("&Circle"));
    MenuItem(shapes, "DrawEllipseMI", QStringLiteral("&Ellipse"));
    NamedSeparator(menu, this, "DrawSep2");
    QAction* given = MenuItem(menu, "DrawGivenModeMI", QStringLiteral("Given Output"));
    given->setCheckable(true);
    given->setChecked(true);
    MenuItem(menu, "DrawFindModeMI", QStringLiteral("&Find Output"))->setCheckable(true);
    const QList<QMenu*> menus = {platform, plot, sensor, concentration, anemometers, misc, data, tools, lines, shapes, menu};
    for (QMenu* m : menus)
        for (QAction* action : m->actions())
            if (!action->isSeparator() && action->menu() == nullptr)
                action->setEnabled(false);
}

void TMainForm::BuildSimulationMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Simulation"));
    menu->setObjectName(QStringLiteral("SimulationMI"));
    struct TRunItem
    {
        const char* Name;
        const char* Caption;
        Qt::Key Key;
        const char* Button;
    };
    static const TRunItem items[] = {{"RunMenuItem", "&Run", Qt::Key_F5, "RunSpeedButton"},
                                     {"StepRunMenuItem", "&Step", Qt::Key_F7, "StepRunSpeedButton"},
                                     {"PauseMenuItem", "&Pause", Qt::Key_F8, "PauseSpeedButton"},
                                     {"StopMenuItem", "St&op", Qt::Key_F9, "StopSpeedButton"},
                                     {"RewindMenuItem", "&Rewind", Qt::Key_F10, "RewindSpeedButton"}};
    for (const TRunItem& item : items) {
        QAction* action = MenuItem(menu, item.Name, QString::fromLatin1(item.Caption), QKeySequence(item.Key));
        action->setEnabled(false);
        const QString button = QString::fromLatin1(item.Button);
        // A menu item only presses its button: the button's handler does the work.
        connect(action, &QAction::triggered, this, [this, button] {
            if (auto* speedButton = findChild<QToolButton*>(button))
                PressButton(speedButton);
        });
    }
    NamedSeparator(menu, this, "SimulationSep1");
    connect(MenuItem(menu, "BatchRunMI", QStringLiteral("&Batch Run...")), &QAction::triggered, this,
            [this] { BatchRunMIClick(); });
    NamedSeparator(menu, this, "SimulationSep2");
    QAction* useFiles = MenuItem(menu, "SUFMI", QStringLiteral("&Use Files"));
    useFiles->setCheckable(true);
    useFiles->setChecked(true);
    useFiles->setEnabled(false);
    // The item has inverted its check mark when its handler runs.
    connect(useFiles, &QAction::triggered, this, [this] { ApplyUseFiles(); });
}

void TMainForm::BuildProjectMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Project"));
    menu->setObjectName(QStringLiteral("Model1"));
    connect(MenuItem(menu, "PSMI", QStringLiteral("St&atus")), &QAction::triggered, this, [this] { VPSFMIClick(); });
    QMenu* map = menu->addMenu(QStringLiteral("&Map"));
    map->setObjectName(QStringLiteral("MapMI"));
    // The map objects' dialogs and the resize window come with their own issues.
    for (auto [name, caption] : {std::pair{"MapGridMI", "&Grid..."}, std::pair{"OriginMI", "&Origin"},
                                 std::pair{"OrientationMI", "O&rientation..."}, std::pair{"MapSurfaceMI", "&Surface..."}})
        MenuItem(map, name, QString::fromLatin1(caption))->setEnabled(false);
    NamedSeparator(map, this, "MapSep1");
    MenuItem(map, "Resize1", QStringLiteral("Resize..."))->setEnabled(false);
    NamedSeparator(menu, this, "PSDMI")->setVisible(false);
    for (auto [name, caption] : {std::pair{"PWMMI", "&Wind..."}, std::pair{"PSSMI", "&Stability..."},
                                 std::pair{"PBGCSMI", "BG &Concentration..."}, std::pair{"PBLSMMI", "&Backward LS Model"},
                                 std::pair{"PFLSMMI", "&Forward LS Model"}}) {
        QAction* item = MenuItem(menu, name, QString::fromLatin1(caption));
        item->setVisible(false);
        item->setEnabled(false);
    }
}

void TMainForm::BuildToolsMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Tools"));
    menu->setObjectName(QStringLiteral("ToolsMI"));
    MenuItem(menu, "EnvironmentMI", QStringLiteral("&Environment..."))->setEnabled(false);
    NamedSeparator(menu, this, "ToolsSep1");
    QMenu* priority = menu->addMenu(QStringLiteral("Vortisan Task &Priority"));
    priority->setObjectName(QStringLiteral("PriorityMI"));
    auto* group = new QActionGroup(this);
    group->setObjectName(QStringLiteral("PriorityGroup"));
    for (auto [name, caption] : {std::pair{"HighPriorityMI", "&High"}, std::pair{"NormalPriorityMI", "&Normal"},
                                 std::pair{"LowPriorityMI", "Low"}}) {
        QAction* item = MenuItem(priority, name, QString::fromLatin1(caption));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { PriorityMIClick(item); });
    }
    NamedSeparator(menu, this, "ToolsSep2");
    MenuItem(menu, "CatalogsMenuItem", QStringLiteral("TD Catalog &Manager..."))->setEnabled(false);
    QAction* generator = MenuItem(menu, "TDGMI", QStringLiteral("TD Catalog &Generator..."));
    generator->setVisible(false);
    generator->setEnabled(false);
}

void TMainForm::BuildHelpMenu()
{
    // The help viewer, the demonstration and the about box come with their own issues.
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Help"));
    menu->setObjectName(QStringLiteral("HelpMenuItem"));
    MenuItem(menu, "Contents1", QStringLiteral("&Contents and Index"))->setEnabled(false);
    MenuItem(menu, "HelpATMI", QStringLiteral("Active &Tool"))->setEnabled(false);
    NamedSeparator(menu, this, "HelpSep1");
    MenuItem(menu, "Automateddemo1", QStringLiteral("Automated &demonstration..."))->setEnabled(false);
    NamedSeparator(menu, this, "HelpSep2");
    MenuItem(menu, "HelpAboutMenuItem", QStringLiteral("&About Vortisan..."))->setEnabled(false);
    MenuItem(menu, "AboutOstravel1", QStringLiteral("Vortisan Updates..."))->setEnabled(false);
}

// ---- The top panel: file and run buttons, the tool tabs, the option controls ---------------------------

void TMainForm::BuildTopPanel()
{
    QWidget* client = centralWidget();
    TopPanel = new QFrame(client);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto* layout = new QHBoxLayout(TopPanel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    PointerPanel = new QFrame(TopPanel);
    PointerPanel->setObjectName(QStringLiteral("PointerPanel"));
    PointerPanel->setFrameShape(QFrame::Panel);
    PointerPanel->setFrameShadow(QFrame::Raised);
    auto* pointerLayout = new QHBoxLayout(PointerPanel);
    pointerLayout->setContentsMargins(2, 2, 2, 2);
    QToolButton* pointer = SpeedButton(PointerPanel, "PointerSB", QStringLiteral("Select/move  object(s)"));
    pointer->setCheckable(true);
    pointer->setChecked(true);
    pointer->setIcon(NamedGlyph(QStringLiteral("POINTER")));
    connect(pointer, &QToolButton::clicked, this, [this] { PointerSBClick(); });
    pointerLayout->addWidget(pointer);
    layout->addWidget(PointerPanel);

    auto* buttons = new QFrame(TopPanel);
    buttons->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(0);
    auto addButton = [&](const char* name, const QString& hint, const QIcon& icon) {
        QToolButton* button = SpeedButton(buttons, name, hint);
        button->setIcon(icon);
        buttonLayout->addWidget(button);
        return button;
    };
    connect(addButton("FileNewSB", QStringLiteral("New project"), AppIcon(QStringLiteral("new"))),
            &QToolButton::clicked, this, [this] { FileNewMIClick(); });
    connect(addButton("FileOpenSB", QStringLiteral("Open project"), AppIcon(QStringLiteral("open"))),
            &QToolButton::clicked, this, [this] { FileOpenMIClick(); });
    QToolButton* history = addButton("FileHistorySB", QStringLiteral("Project history list"), NamedGlyph(QStringLiteral("HISTORY")));
    history->setEnabled(false);
    connect(history, &QToolButton::clicked, this, [this] { ShowHistoryPanel(FileHistoryPanel->isHidden()); });
    connect(addButton("FileSaveSB", QStringLiteral("Save project"), AppIcon(QStringLiteral("save"))),
            &QToolButton::clicked, this, [this] { FileSaveMIClick(); });
    connect(addButton("FileSaveAsSB", QStringLiteral("Save project as..."), AppIcon(QStringLiteral("saveas"))),
            &QToolButton::clicked, this, [this] {
                HideHistoryPanel();
                SaveProjectAs();
            });
    QToolButton* batch = addButton("BatchRunSB", QStringLiteral("Batch run"), NamedGlyph(QStringLiteral("BATCH")));
    connect(batch, &QToolButton::clicked, this, [this] {
        if (auto* item = findChild<QAction*>(QStringLiteral("BatchRunMI")); item != nullptr && item->isEnabled())
            item->trigger();
    });
    buttonLayout->addSpacing(6);
    struct TRunButton
    {
        const char* Name;
        const char* Hint;
        const char* Icon;
    };
    static const TRunButton runButtons[] = {{"RunSpeedButton", "Start", "run"},
                                            {"StepRunSpeedButton", "Step", "step"},
                                            {"PauseSpeedButton", "Pause", "pause"},
                                            {"StopSpeedButton", "Stop", "stop"},
                                            {"RewindSpeedButton", "Rewind (Return to edit mode)", "rewind"}};
    for (const TRunButton& run : runButtons) {
        QToolButton* button = addButton(run.Name, QString::fromLatin1(run.Hint), AppIcon(QString::fromLatin1(run.Icon)));
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, [this, button] { SimulationSpeedButtonClick(button); });
    }
    connect(addButton("StatusSpeedButton", QStringLiteral("Status"), NamedGlyph(QStringLiteral("STATUS"))),
            &QToolButton::clicked, this, [this] { StatusSpeedButtonClick(); });
    buttonLayout->addSpacing(6);
    layout->addWidget(buttons);

    BuildToolTabs();
    layout->addWidget(PageControl, 1);

    // The option controls of the map tools, hidden until their tools are active.
    RotationPanel = new QFrame(TopPanel);
    RotationPanel->setObjectName(QStringLiteral("RotationPanel"));
    auto* rotationLayout = new QHBoxLayout(RotationPanel);
    rotationLayout->setContentsMargins(2, 0, 2, 0);
    rotationLayout->addWidget(new QLabel(QStringLiteral("  Rotation angle:"), RotationPanel));
    RotationAngleNumberEdit = new TNumberEdit(RotationPanel);
    RotationAngleNumberEdit->setObjectName(QStringLiteral("RotationAngleNumberEdit"));
    RotationAngleNumberEdit->SetStyle(esDouble);
    RotationAngleNumberEdit->SetHasMinValue(true);
    RotationAngleNumberEdit->SetMinValue(-359.9999);
    RotationAngleNumberEdit->SetHasMaxValue(true);
    RotationAngleNumberEdit->SetMaxValue(359.9999);
    RotationAngleNumberEdit->SetHasModulus(true);
    RotationAngleNumberEdit->SetModulus(360);
    RotationAngleNumberEdit->SetHasMaxDigits(true);
    RotationAngleNumberEdit->SetMaxDigits(1);
    RotationAngleNumberEdit->setFixedWidth(70);
    rotationLayout->addWidget(RotationAngleNumberEdit);
    rotationLayout->addWidget(new QLabel(QStringLiteral("o"), RotationPanel));
    RotationPanel->hide();
    layout->addWidget(RotationPanel);

    RescalePanel = new QFrame(TopPanel);
    RescalePanel->setObjectName(QStringLiteral("RescalePanel"));
    auto* rescaleLayout = new QHBoxLayout(RescalePanel);
    rescaleLayout->setContentsMargins(2, 0, 2, 0);
    rescaleLayout->addWidget(new QLabel(QStringLiteral("  Scale:"), RescalePanel));
    RescaleNumberEdit = new TNumberEdit(RescalePanel);
    RescaleNumberEdit->setObjectName(QStringLiteral("RescaleNumberEdit"));
    RescaleNumberEdit->SetStyle(esPositiveDouble);
    RescaleNumberEdit->SetHasMaxValue(true);
    RescaleNumberEdit->SetMaxValue(10000);
    RescaleNumberEdit->SetHasMinDigits(true);
    RescaleNumberEdit->SetMinDigits(2);
    RescaleNumberEdit->SetHasMaxDigits(true);
    RescaleNumberEdit->SetMaxDigits(3);
    RescaleNumberEdit->setFixedWidth(70);
    rescaleLayout->addWidget(RescaleNumberEdit);
    RescalePanel->hide();
    layout->addWidget(RescalePanel);

    auto* colors = new QComboBox(TopPanel);
    colors->setObjectName(QStringLiteral("ColorComboBox"));
    colors->setToolTip(QStringLiteral("Active colour"));
    for (int i = 0; i < 11; ++i)
        colors->addItem(QStringLiteral(" "));
    colors->setMaxVisibleItems(11);
    colors->setCurrentIndex(6);
    colors->hide();
    layout->addWidget(colors);
    auto* lineWidth = new TNumberEdit(TopPanel);
    lineWidth->setObjectName(QStringLiteral("LineWidthNE"));
    lineWidth->setToolTip(QStringLiteral("Set line width (pixels)"));
    lineWidth->SetHasMinValue(true);
    lineWidth->SetMinValue(1);
    lineWidth->SetHasMaxValue(true);
    lineWidth->SetMaxValue(300);
    lineWidth->SetValue(1);
    lineWidth->hide();
    layout->addWidget(lineWidth);
    auto* outputMode = new QComboBox(TopPanel);
    outputMode->setObjectName(QStringLiteral("OutputModeComboBox"));
    outputMode->addItems({QStringLiteral("Measured"), QStringLiteral("Unknown")});
    outputMode->setToolTip(QStringLiteral("Set output mode"));
    outputMode->hide();
    layout->addWidget(outputMode);
    auto* tape = new QFrame(TopPanel);
    tape->setObjectName(QStringLiteral("TapeMeasurePanel"));
    auto* tapeLayout = new QHBoxLayout(tape);
    tapeLayout->setContentsMargins(2, 0, 2, 0);
    for (const char* name : {"TapeNE", "HeightNE"}) {
        auto* edit = new TNumberEdit(tape);
        edit->setObjectName(QString::fromLatin1(name));
        edit->SetStyle(esPositiveDouble);
        edit->SetHasMaxDigits(true);
        edit->SetMaxDigits(2);
        edit->setFixedWidth(60);
        tapeLayout->addWidget(edit);
    }
    auto* tapeUnits = new QComboBox(tape);
    tapeUnits->setObjectName(QStringLiteral("TapeCB"));
    // The ten distance units of the map grid, all shown at once, the configured one selected.
    for (int unit = 0; unit < TMapGrid::UnitCount; ++unit)
        tapeUnits->addItem(QString::fromUtf8(TMapGrid::DistanceUnitName(unit).data(),
                                             static_cast<qsizetype>(TMapGrid::DistanceUnitName(unit).size())));
    tapeUnits->setMaxVisibleItems(TMapGrid::UnitCount);
    tapeUnits->setCurrentIndex(std::clamp(static_cast<int>(Session().Program.Defaults.MapGrid.Units), 0,
                                          TMapGrid::UnitCount - 1));
    tapeLayout->addWidget(tapeUnits);
    tape->hide();
    layout->addWidget(tape);
}

void TMainForm::BuildToolTabs()
{
    PageControl = new QTabWidget(TopPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setDocumentMode(true);
    static const char* const tabNames[8] = {"ViewTS", "EditTS", "ActionsTS", "PlatformsTS",
                                            "SensorsTS", "ShapesTS", "DataTS", "MiscellaneousTS"};
    static const char* const tabCaptions[8] = {" &View", " &Edit", "&Actions", "&Platforms",
                                               "&Sensors", "S&hapes", " &Data", "&Miscellaneous"};
    std::array<QHBoxLayout*, 8> layouts{};
    for (int i = 0; i < 8; ++i) {
        auto* page = new QWidget(PageControl);
        page->setObjectName(QString::fromLatin1(tabNames[i]));
        layouts[i] = new QHBoxLayout(page);
        layouts[i]->setContentsMargins(2, 1, 2, 1);
        layouts[i]->setSpacing(1);
        PageControl->addTab(page, QString::fromLatin1(tabCaptions[i]));
    }

    // The View tab: query, the view switches, zoom.
    QWidget* viewPage = PageControl->widget(0);
    QToolButton* query = SpeedButton(viewPage, "QuerySB", QStringLiteral("Query object states"));
    query->setCheckable(true);
    query->setIcon(NamedGlyph(QStringLiteral("QUERY")));
    connect(query, &QToolButton::clicked, this, [this] { SelectMapTool(ToolCode(TMapTool::ObjectInfo)); });
    layouts[0]->addWidget(query);
    layouts[0]->addSpacing(6);
    auto viewButton = [&](const char* name, const QString& hint) {
        QToolButton* button = SpeedButton(viewPage, name, hint);
        layouts[0]->addWidget(button);
        return button;
    };
    connect(viewButton("ShowGridSB", QStringLiteral("Hide grid")), &QToolButton::clicked, this, [this] {
        HideHistoryPanel();
        if (auto* item = findChild<QAction*>(QStringLiteral("ViewGridMI")))
            item->trigger();
    });
    connect(viewButton("ShowCompassSB", QStringLiteral("Show compass")), &QToolButton::clicked, this, [this] {
        HideHistoryPanel();
        if (auto* item = findChild<QAction*>(QStringLiteral("ViewCompassMI")))
            item->trigger();
    });
    // The tool window buttons press their View items.
    for (auto [name, hint, glyph, item] : {std::tuple{"MagnifierSB", "Show magnifying glass", "SHOWMAG", "VMMI"},
                                           std::tuple{"ShowOverviewSB", "Show map overview", "SHOWOVERVIEW", "VPOFMI"},
                                           std::tuple{"ObjectListSB", "Show object list", "SHOWOBJECTLIST", "VOLMI"}}) {
        QToolButton* button = viewButton(name, QString::fromLatin1(hint));
        button->setIcon(NamedGlyph(QString::fromLatin1(glyph)));
        const QString itemName = QString::fromLatin1(item);
        connect(button, &QToolButton::clicked, this, [this, itemName] {
            HideHistoryPanel();
            if (auto* action = findChild<QAction*>(itemName))
                action->trigger();
        });
    }
    layouts[0]->addSpacing(6);
    QToolButton* zoomIn = viewButton("ZoomInSB", QStringLiteral("Zoom In"));
    QToolButton* zoomOut = viewButton("ZoomOutSB", QStringLiteral("Zoom Out"));
    zoomIn->setIcon(NamedGlyph(QStringLiteral("ZOOMIN")));
    zoomOut->setIcon(NamedGlyph(QStringLiteral("ZOOMOUT")));
    zoomIn->setCheckable(true);
    zoomOut->setCheckable(true);
    zoomOut->setEnabled(false);
    connect(zoomIn, &QToolButton::clicked, this, [this, zoomIn] { ZoomSpeedButtonClick(zoomIn); });
    connect(zoomOut, &QToolButton::clicked, this, [this, zoomOut] { ZoomSpeedButtonClick(zoomOut); });
    layouts[0]->addSpacing(8);

    // The run-state notice sits right of the View tab's last button.
    SimStatusPanel = new QFrame(viewPage);
    SimStatusPanel->setObjectName(QStringLiteral("SimStatusPanel"));
    SimStatusPanel->setFrameShape(QFrame::Panel);
    SimStatusPanel->setFrameShadow(QFrame::Sunken);
    auto* noticeLayout = new QHBoxLayout(SimStatusPanel);
    noticeLayout->setContentsMargins(2, 1, 4, 1);
    ImagePanel = new QFrame(SimStatusPanel);
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    ImagePanel->setFixedSize(31, 29);
    ImagePanel->setAutoFillBackground(true);
    RunPaintBox = new TNBGEPaintBox(ImagePanel);
    RunPaintBox->setObjectName(QStringLiteral("RunPaintBox"));
    RunPaintBox->setGeometry(2, 2, 27, 25);
    RunPaintBox->OnPaint = [this](TNBGEPaintBox*, QPainter& canvas) { PaintRunFrame(canvas); };
    RunPaintBox->hide();
    noticeLayout->addWidget(ImagePanel);
    SimLabel = new QLabel(SimStatusPanel);
    SimLabel->setObjectName(QStringLiteral("SimLabel"));
    noticeLayout->addWidget(SimLabel);
    SimStatusPanel->hide();
    layouts[0]->addWidget(SimStatusPanel);
    layouts[0]->addStretch(1);

    // The tool buttons of the other tabs come with the map tools: present, disabled until then.
    for (const TToolUiRecord& row : TUiRegistry::Instance().Tools()) {
        if (*row.Hint == '\0')
            continue; // a tool without a button of its own
        QWidget* page = PageControl->widget(row.Tab);
        QToolButton* button = SpeedButton(page, row.Button, QString::fromLatin1(row.Hint));
        button->setIcon(AppIcon(QString::fromLatin1(row.Icon)));
        button->setProperty("Tag", row.Tag);
        button->setCheckable(row.Tab != 2);
        button->setEnabled(false);
        if (row.Hidden)
            button->hide();
        layouts[row.Tab]->addWidget(button);
    }
    QToolButton* useFiles = SpeedButton(PageControl->widget(6), "UseFilesSB", QStringLiteral("Ignore files"));
    useFiles->setIcon(NamedGlyph(QStringLiteral("IGNOREFILES")));
    useFiles->setProperty("Glyph", QStringLiteral("INACTIVEFILE"));
    useFiles->setEnabled(false);
    connect(useFiles, &QToolButton::clicked, this, [this] { SUFMIClick(); });
    layouts[6]->addSpacing(6);
    layouts[6]->addWidget(useFiles);
    for (int i = 1; i < 8; ++i)
        layouts[i]->addStretch(1);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        HideHistoryPanel();
        SelectMapTool(ToolCode(TMapTool::Pointer));
        // The notice shows on the View tab while no simulation is in progress (once it has said something).
        if (Project != nullptr)
            SetRunStateNoticeVisible(Session().Project.SimulationAtRest && !SimLabel->text().isEmpty());
    });
}

void TMainForm::BuildMapArea()
{
    ProjectScrollBox = new TGraphicsScrollBox(centralWidget());
    ProjectScrollBox->setObjectName(QStringLiteral("ProjectScrollBox"));
    View = new TProjectView(ProjectScrollBox);
    ProjectScrollBox->setWidget(View);
    ProjectScrollBox->setAutoFillBackground(true);
    // The overview's frame follows every scroll of the map.
    for (QScrollBar* bar : {ProjectScrollBox->horizontalScrollBar(), ProjectScrollBox->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { UpdateOverviewRect(); });
    BuildInfoPanel();
}

void TMainForm::BuildStatusPanels()
{
    QWidget* client = centralWidget();
    StatusPanel = new QFrame(client);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* layout = new QHBoxLayout(StatusPanel);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    auto panel = [&](const char* name, const QString& text, int width) {
        auto* label = new QLabel(text, StatusPanel);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (width > 0)
            label->setMinimumWidth(width);
        return label;
    };
    LegendImage = new QLabel(StatusPanel);
    LegendImage->setObjectName(QStringLiteral("LegendImage"));
    LegendImage->setFixedSize(16, 16);
    LegendImage->hide();
    layout->addWidget(LegendImage);
    LegendLabel = panel("LegendLabel", QStringLiteral("        Map Legend"), 0);
    layout->addWidget(LegendLabel, 1);
    GridScalePanel = panel("GridScalePanel", QStringLiteral("Grid: 2 m"), 110);
    YPositionPanel = panel("YPositionPanel", QStringLiteral("Y:"), 110);
    XPositionPanel = panel("XPositionPanel", QStringLiteral("X:"), 110);
    ZoomPanel = panel("ZoomPanel", QStringLiteral("Zoom: 1"), 80);
    ToolTypePanel = panel("ToolTypePanel", QStringLiteral("Pointer"), 130);
    for (QLabel* label : {GridScalePanel, YPositionPanel, XPositionPanel, ZoomPanel, ToolTypePanel})
        layout->addWidget(label);
    QPalette grey = StatusPanel->palette();
    grey.setColor(QPalette::WindowText, palette().color(QPalette::Disabled, QPalette::WindowText));
    StatusPanel->setPalette(grey);

    ModelStatusPanel = new QFrame(client);
    ModelStatusPanel->setObjectName(QStringLiteral("ModelStatusPanel"));
    ModelStatusPanel->setAutoFillBackground(true);
    auto* model = new QHBoxLayout(ModelStatusPanel);
    model->setContentsMargins(2, 1, 2, 1);
    model->setSpacing(4);
    model->addWidget(new QLabel(QStringLiteral(" Time:"), ModelStatusPanel));
    TimeLabel = new QLabel(QStringLiteral("0:00"), ModelStatusPanel);
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    TimeLabel->setMinimumWidth(60);
    model->addWidget(TimeLabel);
    model->addWidget(new QLabel(QStringLiteral(" Estimated:"), ModelStatusPanel));
    EstimatedTimeLabel = new QLabel(QStringLiteral("T.B.D."), ModelStatusPanel);
    EstimatedTimeLabel->setObjectName(QStringLiteral("EstimatedTimeLabel"));
    EstimatedTimeLabel->setMinimumWidth(60);
    model->addWidget(EstimatedTimeLabel);
    ModelProgressBar = new QProgressBar(ModelStatusPanel);
    ModelProgressBar->setObjectName(QStringLiteral("ModelProgressBar"));
    ModelProgressBar->setRange(0, 100);
    ModelProgressBar->setValue(0);
    model->addWidget(ModelProgressBar, 1);
    auto* clockPanel = new QFrame(ModelStatusPanel);
    clockPanel->setObjectName(QStringLiteral("ClockPanel"));
    clockPanel->setFrameShape(QFrame::Panel);
    clockPanel->setFrameShadow(QFrame::Sunken);
    auto* clockLayout = new QHBoxLayout(clockPanel);
    clockLayout->setContentsMargins(2, 0, 2, 0);
    clockLayout->addWidget(new QLabel(QStringLiteral(" Step:"), clockPanel));
    ClockLabel = new QLabel(QStringLiteral("0"), clockPanel);
    ClockLabel->setObjectName(QStringLiteral("ClockLabel"));
    ClockLabel->setMinimumWidth(50);
    clockLayout->addWidget(ClockLabel);
    model->addWidget(clockPanel);
    ModelStatusPanel->hide();

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    RunTimer = new QTimer(this);
    RunTimer->setObjectName(QStringLiteral("RunTimer"));
    RunTimer->setInterval(100);
    connect(RunTimer, &QTimer::timeout, this, [this] { RunTimerTimer(); });
    FlashTimer = new QTimer(this);
    FlashTimer->setObjectName(QStringLiteral("FlashTimer"));
    FlashTimer->setInterval(30);
    connect(FlashTimer, &QTimer::timeout, this, [this] {
        if (FlashColors.empty()) {
            FlashTimer->stop();
            return;
        }
        const QColor color = FlashColors.front();
        FlashColors.erase(FlashColors.begin());
        SetControlColor(FlashName, color);
    });
}

void TMainForm::BuildHistoryPanel()
{
    FileHistoryPanel = new QFrame(centralWidget());
    FileHistoryPanel->setObjectName(QStringLiteral("FileHistoryPanel"));
    FileHistoryPanel->setFrameShape(QFrame::Panel);
    FileHistoryPanel->setFrameShadow(QFrame::Raised);
    FileHistoryPanel->setAutoFillBackground(true);
    for (int i = 0; i < MaxHistoryEntries; ++i) {
        auto* label = new QLabel(FileHistoryPanel);
        label->setObjectName(QStringLiteral("FHL%1").arg(i + 1));
        label->setProperty("Tag", i);
        label->setGeometry(6, 4 + 17 * i, 205, 17);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        HistoryLabels[static_cast<std::size_t>(i)] = label;
    }
    FileHistoryPanel->setMouseTracking(true);
    FileHistoryPanel->installEventFilter(this);
    FileHistoryPanel->hide();
}

void TMainForm::ApplyMenuIcons()
{
    // Menu items and submenus with icons of their own; the Draw menu's items show their tools' buttons.
    static const std::pair<const char*, const char*> icons[] = {
        {"FileNewMI", "new"}, {"FileOpenMI", "open"}, {"FileSaveMI", "save"}, {"FileSaveAsMI", "saveas"},
        {"FileCloseMI", "close"}, {"FilePropertiesMI", "properties"}, {"FileBitmapMI", "saveimage"},
        {"UndoMI", "undo"}, {"CopyMI", "copy"}, {"PasteMI", "paste"}, {"EditDelMI", "delete"}, {"SelectMI", "select"},
        {"SelAllMI", "selectall"}, {"SelNoneMI", "selectnone"}, {"SLLMI", "locationlabel"}, {"SSPMI", "tower"},
        {"SASMI", "areasource"}, {"SPSMI", "pointsource"}, {"SSMI", "surface"}, {"SDFMI", "inputfile"},
        {"SDCMI", "cable"}, {"SDDMI", "multimeter"}, {"SMGMI", "modelgrid"}, {"EditFrontMI", "front"},
        {"EditBackMI", "back"}, {"EditMergeMI", "merge"}, {"EditUnmergeMI", "unmerge"}, {"EditLockMI", "lock"},
        {"VPSFMI", "status"}, {"VOLMI", "showobjectlist"}, {"ViewGridMI", "showgrid"}, {"ViewCompassMI", "showcompass"},
        {"VMMI", "showmag"}, {"VPOFMI", "showoverview"}, {"VLLMI", "locationlabel"}, {"VSPMI", "tower"},
        {"VASMI", "areasource"}, {"VPSMI", "pointsource"}, {"VSMI", "surface"}, {"VDDMI", "multimeter"},
        {"VMGMI", "modelgrid"}, {"VCNPMI", "conditionnumber"}, {"VDFMI", "inputfile"}, {"VDCMI", "cable"},
        {"VTDMI", "touchdowns"}, {"VTMI", "trajectories"}, {"VZIMI", "zoomin"}, {"VZOMI", "zoomout"},
        {"DrawPlatformMI", "tower"}, {"DrawPlotMI", "profile"}, {"DrawSensorMI", "anemometer"},
        {"DrawConcentrationMI", "concentration"}, {"DrawAnemometersMI", "cupanemometer"},
        {"DrawMiscellaneousMI", "textbox"}, {"DrawDataMI", "inputfile"}, {"DrawToolsMI", "pointer"},
        {"DrawLinesMI", "polyline"}, {"DrawShapesMI", "polygon"}, {"DrawCurvedTransectMI", "curvedtransect"},
        {"DrawMultiPathConcentrationMI", "multipath"}, {"DrawGivenModeMI", "givenmode"}, {"DrawFindModeMI", "findmode"},
        {"RunMenuItem", "run"}, {"StepRunMenuItem", "step"}, {"PauseMenuItem", "pause"}, {"StopMenuItem", "stop"},
        {"RewindMenuItem", "rewind"}, {"BatchRunMI", "batch"}, {"SUFMI", "usefiles"},
        {"PSMI", "status"}, {"MapMI", "map"}, {"MapGridMI", "mapgrid"}, {"OriginMI", "origin"},
        {"OrientationMI", "showcompass"}, {"MapSurfaceMI", "surface"}, {"Resize1", "resize"}, {"PWMMI", "wind"},
        {"PSSMI", "stability"}, {"PBGCSMI", "bgconcentration"}, {"PBLSMMI", "backwardls"}, {"PFLSMMI", "forwardls"},
        {"EnvironmentMI", "environment"}, {"PriorityMI", "priority"}, {"HighPriorityMI", "priorityhigh"},
        {"NormalPriorityMI", "prioritynormal"}, {"LowPriorityMI", "prioritylow"}, {"CatalogsMenuItem", "catalog"},
        {"TDGMI", "catalogmake"}, {"Contents1", "help"}, {"HelpATMI", "helptool"}, {"Automateddemo1", "demo"},
        {"HelpAboutMenuItem", "about"}, {"AboutOstravel1", "updates"}, {"FileExitMI", "exit"},
    };
    for (const auto& [name, icon] : icons) {
        const QString objectName = QString::fromLatin1(name);
        if (auto* submenu = findChild<QMenu*>(objectName))
            submenu->setIcon(AppIcon(QString::fromLatin1(icon)));
        else if (auto* item = findChild<QAction*>(objectName))
            item->setIcon(AppIcon(QString::fromLatin1(icon)));
    }
    for (const TMapToolBar::TDrawItem& entry : TMapToolBar::DrawItems())
        if (entry.Button != nullptr)
            if (auto* item = findChild<QAction*>(QString::fromLatin1(entry.Item)))
                if (auto* button = findChild<QToolButton*>(QString::fromLatin1(entry.Button)))
                    item->setIcon(button->icon());
}

void TMainForm::LoadToolGlyphs()
{
    if (auto* grid = findChild<QToolButton*>(QStringLiteral("ShowGridSB")))
        grid->setIcon(NamedGlyph(QStringLiteral("HIDEGRID")));
    if (auto* compass = findChild<QToolButton*>(QStringLiteral("ShowCompassSB")))
        compass->setIcon(NamedGlyph(QStringLiteral("HIDECOMPASS")));
}

void TMainForm::LoadRunAnimation()
{
    RunFrame = 0;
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
    if (client == nullptr || TopPanel == nullptr)
        return;
    const int width = client->width();
    const int height = client->height();
    const int topHeight = std::max(TopPanel->sizeHint().height(), 62);
    TopPanel->setGeometry(0, 0, width, topHeight);
    const int statusHeight = std::max(StatusPanel->sizeHint().height(), ModelStatusPanel->sizeHint().height());
    const int mapHeight = std::max(10, height - topHeight - statusHeight - 2);
    ProjectScrollBox->setGeometry(2, topHeight, std::max(10, width - 4), mapHeight);
    StatusPanel->setGeometry(2, topHeight + mapHeight, std::max(10, width - 4), statusHeight);
    ModelStatusPanel->setGeometry(StatusPanel->geometry());
    ModelStatusPanel->raise();
    if (FileHistoryPanel->isVisible())
        ShowHistoryPanel(true);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    LayoutMapArea();
}

int TMainForm::ScrollBoxClientWidth() const
{
    if (ProjectScrollBox == nullptr)
        return 800;
    // Before the window is shown the viewport has not been laid out yet: the box less its frame.
    if (!ProjectScrollBox->isVisible())
        return std::max(1, ProjectScrollBox->width() - 2 * ProjectScrollBox->frameWidth());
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
    QScreen* screen = QApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 1024;
}

// ---- Shell view: menu items, buttons and panels by name ---------------------------------------------

void TMainForm::SetMenuItemVisible(const std::string& name, bool visible)
{
    QObject* control = Control(name);
    if (auto* action = qobject_cast<QAction*>(control))
        action->setVisible(visible);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setVisible(visible);
}

void TMainForm::SetMenuItemEnabled(const std::string& name, bool enabled)
{
    QObject* control = Control(name);
    if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(enabled);
}

bool TMainForm::IsMenuItemVisible(const std::string& name) const
{
    QObject* control = Control(name);
    if (auto* action = qobject_cast<QAction*>(control))
        return action->isVisible();
    if (auto* widget = qobject_cast<QWidget*>(control))
        return !widget->isHidden();
    return false;
}

bool TMainForm::IsMenuItemChecked(const std::string& name) const
{
    QObject* control = Control(name);
    if (auto* action = qobject_cast<QAction*>(control))
        return action->isChecked();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->isChecked();
    return false;
}

void TMainForm::SetMenuItemChecked(const std::string& name, bool checked)
{
    QObject* control = Control(name);
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setCheckable(true);
        action->setChecked(checked);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setCheckable(true);
        button->setChecked(checked);
    }
}

void TMainForm::SetControlVisible(const std::string& name, bool visible)
{
    if (auto* widget = qobject_cast<QWidget*>(Control(name))) {
        widget->setVisible(visible);
        if (visible && widget == ModelStatusPanel)
            ModelStatusPanel->raise();
    }
}

void TMainForm::SetCaption(const std::string& name, const std::string& text)
{
    if (auto* label = qobject_cast<QLabel*>(Control(name)))
        label->setText(Q(text));
}

void TMainForm::SetControlColor(const std::string& name, const QColor& color)
{
    if (auto* widget = qobject_cast<QWidget*>(Control(name))) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
        widget->update();
    }
}

void TMainForm::FlashRunStateColor(const QColor& first, const QColor& second, int times, const QColor& final)
{
    FlashName = "ImagePanel";
    FlashColors.clear();
    for (int i = 0; i < times; ++i) {
        FlashColors.push_back(first);
        FlashColors.push_back(second);
    }
    FlashColors.push_back(final);
    FlashTimer->start();
}

// ---- The run display: each meaning of the shell view and the controls that show it -------------------

namespace {

struct TRunCommandControls
{
    const char* Button;
    const char* MenuItem;
};
TRunCommandControls ControlsOf(TRunCommand command)
{
    switch (command) {
    case TRunCommand::Run: return {"RunSpeedButton", "RunMenuItem"};
    case TRunCommand::Step: return {"StepRunSpeedButton", "StepRunMenuItem"};
    case TRunCommand::Pause: return {"PauseSpeedButton", "PauseMenuItem"};
    case TRunCommand::Stop: return {"StopSpeedButton", "StopMenuItem"};
    case TRunCommand::Rewind: return {"RewindSpeedButton", "RewindMenuItem"};
    }
    return {"", ""};
}

const char* ControlOf(TRunText which)
{
    switch (which) {
    case TRunText::StepCount: return "ClockLabel";
    case TRunText::ElapsedTime: return "TimeLabel";
    case TRunText::EstimatedTime: return "EstimatedTimeLabel";
    case TRunText::RunState: return "SimLabel";
    }
    return "";
}

const char* ControlOf(TRunPanel panel)
{
    switch (panel) {
    case TRunPanel::ModelStatus: return "ModelStatusPanel";
    case TRunPanel::RunStateNotice: return "SimStatusPanel";
    case TRunPanel::Status: return "StatusPanel";
    case TRunPanel::RunActivity: return "RunPaintBox";
    }
    return "";
}

const char* ControlOf(TMeasureField field)
{
    switch (field) {
    case TMeasureField::Distance: return "TapeNE";
    case TMeasureField::Height: return "HeightNE";
    case TMeasureField::RotationAngle: return "RotationAngleNumberEdit";
    case TMeasureField::RescaleFactor: return "RescaleNumberEdit";
    }
    return "";
}

} // namespace

void TMainForm::SetRunCommandEnabled(TRunCommand command, bool enabled, TCommandControls controls)
{
    const TRunCommandControls names = ControlsOf(command);
    if (controls != TCommandControls::MenuItem)
        SetMenuItemEnabled(names.Button, enabled);
    if (controls != TCommandControls::Button)
        SetMenuItemEnabled(names.MenuItem, enabled);
}

bool TMainForm::InvokeRunCommand(TRunCommand command)
{
    return ClickButton(ControlsOf(command).Button);
}

void TMainForm::SetUseFilesEnabled(bool enabled)
{
    SetMenuItemEnabled("UseFilesSB", enabled);
}

void TMainForm::SetRunText(TRunText which, const std::string& text)
{
    SetCaption(ControlOf(which), text);
}

void TMainForm::SetRunPanelVisible(TRunPanel panel, bool visible)
{
    SetControlVisible(ControlOf(panel), visible);
}

void TMainForm::SetRunStateColor(const QColor& color)
{
    SetControlColor("ImagePanel", color);
}

void TMainForm::ShowGridScale(const std::string& text)
{
    SetCaption("GridScalePanel", text);
}

void TMainForm::SetTapeUnit(int unit)
{
    SetItemIndex("TapeCB", unit);
}

bool TMainForm::SelectPointerTool()
{
    return ClickButton("PointerSB");
}

void TMainForm::SetMeasureValue(TMeasureField field, double value)
{
    SetEditValue(ControlOf(field), value);
}

void TMainForm::SetMeasureEnabled(TMeasureField field, bool enabled)
{
    SetMenuItemEnabled(ControlOf(field), enabled);
}

void TMainForm::ShowRunStateNotice(bool show, const std::string& text, bool showActivity, const QColor& color)
{
    SimLabel->setText(Q(text));
    SetControlColor("ImagePanel", color);
    RunPaintBox->setVisible(showActivity);
    SimStatusPanel->setVisible(show);
}

void TMainForm::SetRunStateNoticeVisible(bool visible)
{
    SimStatusPanel->setVisible(visible);
}

void TMainForm::SetProgress(int position)
{
    ModelProgressBar->setValue(std::clamp(position, 0, 100));
}

void TMainForm::Beep(SystemSound)
{
    if (!IsBatchRunning())
        QApplication::beep();
}

bool TMainForm::ClickButton(const std::string& name)
{
    auto* button = findChild<QToolButton*>(Q(name));
    if (button == nullptr || !button->isEnabled())
        return false;
    PressButton(button);
    return true;
}

void TMainForm::PressButton(QToolButton* button)
{
    if (button != nullptr && button->isEnabled())
        button->click();
}

bool TMainForm::GetMapScrollPosition(int& x, int& y) const
{
    x = ProjectScrollBox->horizontalScrollBar()->value();
    y = ProjectScrollBox->verticalScrollBar()->value();
    return true;
}

namespace {
// The View items of the category checks of a project file, in file order.
const char* const CategoryCheckItems[9] = {"VSPMI", "VASMI", "VPSMI", "VDCMI", "VDDMI",
                                           "VLLMI", "VDFMI", "VTDMI", "VTMI"};
} // namespace

bool TMainForm::GetCategoryChecks(std::array<bool, 9>& checks) const
{
    for (std::size_t i = 0; i < checks.size(); ++i)
        checks[i] = IsMenuItemChecked(CategoryCheckItems[i]);
    return true;
}

void TMainForm::SetCategoryChecks(const std::array<bool, 9>& checks)
{
    for (std::size_t i = 0; i < checks.size(); ++i)
        SetMenuItemChecked(CategoryCheckItems[i], checks[i]);
}

void TMainForm::RepaintMap()
{
    View->update();
}

void TMainForm::SetMapControlSize(int width, int height)
{
    View->resize(std::max(1, width), std::max(1, height));
}

int TMainForm::VisibleMapWidth() const
{
    return ProjectScrollBox->viewport()->isVisible() ? ProjectScrollBox->viewport()->width()
                                                     : std::max(1, ScrollBoxClientWidth() - 20);
}

int TMainForm::VisibleMapHeight() const
{
    return ProjectScrollBox->viewport()->isVisible() ? ProjectScrollBox->viewport()->height()
                                                     : std::max(1, ScrollBoxClientHeight() - 20);
}

std::string TMainForm::MapFontName() const
{
    return View->font().family().toStdString();
}

void TMainForm::SetItemIndex(const std::string& name, int index)
{
    if (auto* box = qobject_cast<QComboBox*>(Control(name)))
        box->setCurrentIndex(index);
}

void TMainForm::UpdateTitle(bool)
{
    UpdateTitle();
}

void TMainForm::SetStatusMessage(const std::string& text)
{
    LegendLabel->setText(Q(text));
}

void TMainForm::ShowRotationAngle(double angle, bool editable)
{
    // The stored angle stays within (-pi, pi].
    LastRotation = angle > M_PI ? angle - 2 * M_PI : angle;
    RotationAngleNumberEdit->SetValue(LastRotation * 180.0 / M_PI);
    RotationAngleNumberEdit->setEnabled(editable);
}

void TMainForm::ShowRescaleFactor(double scale, bool editable)
{
    RescaleNumberEdit->SetValue(scale);
    RescaleNumberEdit->setEnabled(editable);
}

void TMainForm::SetMapColor(uint32_t color)
{
    View->SetMapColor(color);
    const QColor qcolor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                        static_cast<int>((color >> 16) & 0xFF));
    QPalette palette = ProjectScrollBox->palette();
    palette.setColor(QPalette::Window, qcolor);
    ProjectScrollBox->setPalette(palette);
}

void TMainForm::ShowPopupMenu(const TPopupMenu& menu)
{
    QMenu popup(this);
    popup.setObjectName(QStringLiteral("ProjectPopupMenu"));
    for (const TPopupMenuItem& item : menu.GetItems()) {
        if (item.Caption == "-") {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(Q(item.Caption));
        action->setEnabled(item.Enabled);
        action->setData(Q(item.Caption));
    }
    QAction* chosen = popup.exec(QCursor::pos());
    if (chosen == nullptr || Project == nullptr)
        return;
    // The project's menu may have been refilled meanwhile: the item is found again by its caption.
    Project->GetPopupMenu().Click(chosen->data().toString().toStdString());
}

void TMainForm::SetMapCursor(int cursor)
{
    CurrentCursor = cursor;
    // The map's own cursors, by their numbers.
    static const Qt::CursorShape shapes[23] = {
        Qt::ArrowCursor,        Qt::CrossCursor /*1 pencil*/, Qt::PointingHandCursor /*2 paint*/,
        Qt::CrossCursor /*3*/,  Qt::CrossCursor /*4*/,        Qt::CrossCursor /*5*/,
        Qt::CrossCursor /*6*/,  Qt::CrossCursor /*7*/,        Qt::CrossCursor /*8*/,
        Qt::CrossCursor /*9*/,  Qt::CrossCursor /*10*/,       Qt::CrossCursor /*11*/,
        Qt::CrossCursor /*12*/, Qt::PointingHandCursor /*13 cable*/, Qt::PointingHandCursor /*14 pliers*/,
        Qt::CrossCursor /*15*/, Qt::CrossCursor /*16*/,       Qt::CrossCursor /*17*/,
        Qt::ForbiddenCursor /*18*/, Qt::CrossCursor /*19 zoom*/, Qt::CrossCursor /*20*/,
        Qt::CrossCursor /*21*/, Qt::CrossCursor /*22*/};
    // The class library's: -18 "no", -20 help, -21 hand.
    const Qt::CursorShape library = cursor == -18   ? Qt::ForbiddenCursor
                                    : cursor == -20 ? Qt::WhatsThisCursor
                                    : cursor == -21 ? Qt::PointingHandCursor
                                                    : Qt::ArrowCursor;
    View->setCursor(cursor >= 0 && cursor <= 22 ? shapes[cursor] : library);
}

void TMainForm::ShowMeasurement(TMapObject* object, bool show)
{
    if (MapToolBar != nullptr)
        MapToolBar->ShowMeasurement(object, show);
}

// ---- Shell view: the status window and the simulation log --------------------------------------------

bool TMainForm::StatusWindowVisible() const
{
    return ProjectStatusForm != nullptr && ProjectStatusForm->isVisible();
}

void TMainForm::ShowStatusWindow(bool show)
{
    if (ProjectStatusForm == nullptr)
        return;
    // A batch run without a window keeps the window hidden.
    if (show && QApplication::platformName() == QLatin1String("offscreen") && IsBatchRunning())
        return;
    ProjectStatusForm->ShowStatus(show);
}

void TMainForm::UpdateStatus()
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->UpdateStatus();
}

void TMainForm::AddLogLine(const std::string& text)
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->AddLogLine(text);
}

void TMainForm::LogRunEvent(int event, int)
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->LogRunEvent(event);
}

void TMainForm::LogMapObjects(bool force)
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->LogMapObjects(force);
}

void TMainForm::LogObjectData(TMapObject* object)
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->LogObjectData(object);
}

// ---- Views ------------------------------------------------------------------------------------------

void TMainForm::VPSFMIClick()
{
    HideHistoryPanel();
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
    if (Project != nullptr)
        Project->SendMessage(WM_USER_SHOW_LAYER, category, shown ? 1 : 0);
}

void TMainForm::UpdateGridCompassButtons()
{
    const bool grid = IsMenuItemChecked("ViewGridMI");
    const bool compass = IsMenuItemChecked("ViewCompassMI");
    if (auto* button = findChild<QToolButton*>(QStringLiteral("ShowGridSB"))) {
        button->setIcon(NamedGlyph(grid ? QStringLiteral("HIDEGRID") : QStringLiteral("SHOWGRID")));
        button->setToolTip(grid ? QStringLiteral("Hide grid") : QStringLiteral("Show grid"));
    }
    if (auto* button = findChild<QToolButton*>(QStringLiteral("ShowCompassSB"))) {
        button->setIcon(NamedGlyph(compass ? QStringLiteral("HIDECOMPASS") : QStringLiteral("SHOWCOMPASS")));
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
    static const int categories[8] = {7, 8, 3, 9, 2, 14, 6, 4};
    const int tag = std::clamp(item->data().toInt(), 0, 7);
    ApplyViewState(item->objectName().toLatin1().constData(), categories[tag], item->isChecked());
}

void TMainForm::VDFMIClick(QAction* item)
{
    auto* files = findChild<QAction*>(QStringLiteral("VDFMI"));
    auto* connections = findChild<QAction*>(QStringLiteral("VDCMI"));
    if (Project == nullptr) {
        item->setChecked(!item->isChecked());  // nothing happens without a project
        return;
    }
    if (item == files) {
        ApplyViewState("VDFMI", 13, files->isChecked());
        if (!files->isChecked() && connections->isChecked()) {
            connections->setChecked(false);
            ApplyViewState("VDCMI", 15, false);
        }
        return;
    }
    if (!files->isChecked()) {
        files->setChecked(true);
        connections->setChecked(true);
        ApplyViewState("VDFMI", 13, true);
    }
    ApplyViewState("VDCMI", 15, connections->isChecked());
}

void TMainForm::PriorityMIClick(QAction* item)
{
    item->setChecked(true);
    const QString name = item->objectName();
    const int32_t priority = name == QLatin1String("HighPriorityMI") ? 128 : name == QLatin1String("LowPriorityMI") ? 64 : 32;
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
    static const TLook looks[] = {
        {"ObjectListSB", "SHOWOBJECTLIST", "Show object list", "HIDEOBJECTLIST", "Hide object list"},
        {"MagnifierSB", "SHOWMAG", "Show magnifying glass", "HIDEMAG", "Hide magnifying glass"},
        {"ShowOverviewSB", "SHOWOVERVIEW", "Show map overview", "HIDEOVERVIEW", "Hide map overview"}};
    for (const TLook& look : looks) {
        if (std::string_view(look.Button) != name)
            continue;
        auto* button = findChild<QToolButton*>(QString::fromLatin1(look.Button));
        if (button == nullptr)
            return;
        button->setIcon(NamedGlyph(QString::fromLatin1(shown ? look.Hide : look.Show)));
        button->setToolTip(QString::fromLatin1(shown ? look.HideHint : look.ShowHint));
        button->setProperty("Glyph", QString::fromLatin1(shown ? look.Hide : look.Show));
    }
}

// ---- Map tools of the main window: pointer, query, zoom ----------------------------------------------

namespace {
void SetProjectTool(TProject* project, int tool)
{
    if (project != nullptr)
        project->SetMapTool(static_cast<uint8_t>(tool));
}
} // namespace

void TMainForm::SelectMapTool(int tool)
{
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
    if (Project != nullptr && View->isEnabled())
        View->setFocus();
}

void TMainForm::PointerSBClick()
{
    if (!ProjectScrollBox->isEnabled()) {
        // The button stays as it was while the map cannot be used.
        findChild<QToolButton*>(QStringLiteral("PointerSB"))->setChecked(Project != nullptr && Project->MapTool == TMapTool::Pointer);
        return;
    }
    SelectMapTool(ToolCode(TMapTool::Pointer));
}

void TMainForm::ZoomMenuItemClick(QAction* item)
{
    HideHistoryPanel();
    const bool in = item->objectName() == QLatin1String("VZIMI");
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
    if (Project != nullptr && Project->MapTool == tool) {
        // The active zoom button pressed again leaves zooming.
        SelectMapTool(Session().Project.SimulationRunning ? ToolCode(TMapTool::ObjectInfo) : ToolCode(TMapTool::Pointer));
        return;
    }
    ZoomMenuItemClick(findChild<QAction*>(in ? QStringLiteral("VZIMI") : QStringLiteral("VZOMI")));
}

void TMainForm::UpdateZoomDisplay(int x, int y, uint8_t previousTool)
{
    if (Project == nullptr)
        return;
    const double zoom = Project->Zoom;
    SetMenuItemEnabled("VZIMI", zoom < 8.0);
    SetMenuItemEnabled("ZoomInSB", zoom < 8.0);
    SetMenuItemEnabled("VZOMI", zoom > 0.55);
    SetMenuItemEnabled("ZoomOutSB", zoom > 0.55);
    QPalette palette = ProjectScrollBox->palette();
    if (zoom > 0.95 && Project->MapSurface != nullptr) {
        const uint32_t color = Project->MapSurface->GetMapColor();
        palette.setColor(QPalette::Window, QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                                                  static_cast<int>((color >> 16) & 0xFF)));
    } else {
        palette.setColor(QPalette::Window, this->palette().color(QPalette::Button));
    }
    ProjectScrollBox->setPalette(palette);
    ZoomPanel->setText(Q("Zoom: " + FormatByPattern(zoom, "0.##")));
    View->FitToMap();
    const QPoint pointer = ProjectScrollBox->viewport()->mapFromGlobal(QCursor::pos());
    ProjectScrollBox->horizontalScrollBar()->setValue(x - pointer.x());
    ProjectScrollBox->verticalScrollBar()->setValue(y - pointer.y());
    const bool shift = QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (zoom == 1.0 || zoom == 8.0 || !shift) {
        // Zooming ends with the tool that was in use before it, when that is one of the tools that work
        // on what is already on the map.
        const bool returns = previousTool == TMapTool::Pointer || previousTool == TMapTool::ObjectInfo ||
                             previousTool == TMapTool::TapeMeasure || previousTool == TMapTool::Rotate ||
                             previousTool == TMapTool::Rescale || previousTool == TMapTool::PaintCan;
        SelectMapTool(returns ? previousTool
                              : ToolCode(Session().Project.SimulationRunning ? TMapTool::ObjectInfo : TMapTool::Pointer));
    }
}

void TMainForm::ShowPointerStatus(bool onMap, double x, double y, const std::string& text, const QColor& swatch,
                                  const QImage& legend)
{
    QPalette palette = StatusPanel->palette();
    if (onMap) {
        palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
        if (!legend.isNull()) {
            LegendImage->setPixmap(QPixmap::fromImage(legend.scaled(LegendImage->size(), Qt::KeepAspectRatio)));
        } else if (swatch.isValid()) {
            QPixmap pixmap(LegendImage->size());
            pixmap.fill(swatch);
            LegendImage->setPixmap(pixmap);
        }
        LegendImage->show();
        XPositionPanel->setText(Q("X: " + FormatByPattern(x, "#####0.0#")));
        YPositionPanel->setText(Q("Y: " + FormatByPattern(y, "#####0.0#")));
        LegendLabel->setText(Q(text));
    } else {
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
    if (auto* edit = qobject_cast<TNumberEdit*>(Control(name)))
        edit->SetValue(value);
}

void TMainForm::SetMapHints(bool on)
{
    MapHintsOn = on;
    if (!on)
        View->setToolTip(QString());
}

void TMainForm::ShowMapHint(const std::string& text)
{
    if (MapHintsOn)
        View->setToolTip(Q(text));
}

void TMainForm::FocusMap()
{
    if (View->isEnabled())
        View->setFocus();
}

void TMainForm::SetMapScrollPosition(int x, int y)
{
    ProjectScrollBox->horizontalScrollBar()->setValue(x);
    ProjectScrollBox->verticalScrollBar()->setValue(y);
}

bool TMainForm::LeftButtonHeld() const
{
    return QApplication::mouseButtons() & Qt::LeftButton;
}

bool TMainForm::CursorInScrollBox(int& x, int& y) const
{
    const QPoint point = ProjectScrollBox->viewport()->mapFromGlobal(QCursor::pos());
    x = point.x();
    y = point.y();
    return true;
}

void TMainForm::StartAutoScroll()
{
    if (AutoScrollTimer == nullptr) {
        AutoScrollTimer = new QTimer(this);
        AutoScrollTimer->setObjectName(QStringLiteral("AutoScrollTimer"));
        AutoScrollTimer->setInterval(100);
        connect(AutoScrollTimer, &QTimer::timeout, this, [this] {
            if (Project == nullptr || !Project->AutoScrollStep())
                AutoScrollTimer->stop();
        });
    }
    AutoScrollTimer->start();
}
