// The main window's menus: each item built, named and wired in one place, and their icons.
#include "app/TMainForm.h"
#include "app/TMainFormDetail.h"

#include "app/TAboutBox.h"
#include "app/TDemoForm.h"
#include "app/TEnvironmentOptionsForm.h"
#include "app/THelpForm.h"
#include "app/TShellWindows.h"

#include "app/AppIcons.h"
#include "app/TGraphicsScrollBox.h"
#include "app/TMapToolBar.h"
#include "controls/TNBGEPaintBox.h"
#include "app/TProjectStatusForm.h"
#include "app/TProjectView.h"
#include "app/TUiRegistry.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "project/TModel.h"
#include "controls/MenuLetters.h"
#include "controls/TNumberEdit.h"
#include "controls/WindowHelp.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCompass.h"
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

// Builds the main window's menu bar and connects its items to the window's handlers. BuildMenus
// calls one builder per top-level menu, and the call order is the order on the bar. Items are tied
// together by object name: later code finds them with findChild, so a name must match wherever it
// is used. Handlers read Project when an item is clicked, not when the menu is built, and several
// check it for null first. ApplyMenuIcons is a separate step that looks items up by name, so it
// has an effect only after the builders have run.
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
    // Takes the whole menu bar, so it comes after the last top-level menu has been added.
    AnswerMenuLetters(*menuBar());
}

// Items are added in display order, and each is connected as it is made. The lambdas drop the
// checked flag that triggered carries and call the window's handlers without arguments.
void TMainForm::BuildFileMenu()
{
    // Kept in a member, like FileMenuLine below, so other methods can reach this menu without a
    // name lookup; the other builders hold their menus in locals.
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMI"));
    connect(MenuItem(FileMenu, "FileNewMI", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, [this] { FileNewMIClick(); });
    connect(MenuItem(FileMenu, "FileOpenMI", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { FileOpenMIClick(); });
    connect(MenuItem(FileMenu, "FileSaveMI", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] { FileSaveMIClick(); });
    // Save As has no click handler of its own: the lambda hides the history panel first and then
    // starts the save.
    connect(MenuItem(FileMenu, "FileSaveAsMI", QStringLiteral("Save &As...")), &QAction::triggered, this, [this] {
        HideHistoryPanel();
        SaveProjectAs();
    });
    // Close runs the same handler as New, so a change to FileNewMIClick alters both items.
    connect(MenuItem(FileMenu, "FileCloseMI", QStringLiteral("&Close")), &QAction::triggered, this,
            [this] { FileNewMIClick(); });
    MainFormDetail::NamedSeparator(FileMenu, this, "FileSep1");
    connect(MenuItem(FileMenu, "FilePropertiesMI", QStringLiteral("&Properties")), &QAction::triggered, this, [this] {
        // The form lives on the stack. exec() blocks until it is closed, so it is destroyed before
        // the handler returns and needs no owner to free it.
        TProjectPropertiesForm form(this, Project, FileName);
        form.exec();
    });
    MainFormDetail::NamedSeparator(FileMenu, this, "FileSep2");
    connect(MenuItem(FileMenu, "FileBitmapMI", QStringLiteral("Save Map &Image...")), &QAction::triggered, this,
            [this] { FileBitmapMIClick(); });
    // This separator closes the menu as built here, and the pointer is kept so that later code can
    // find this spot again.
    FileMenuLine = MainFormDetail::NamedSeparator(FileMenu, this, "FileMenuLine");
}

// Only names, captions, shortcuts and starting states are set here; no item is connected. The two
// loops at the end must stay last, because they act on the items present when they run.
void TMainForm::BuildEditMenu()
{
    // The editing commands come with the map tools; their items stand here, disabled until then.
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Edit"));
    menu->setObjectName(QStringLiteral("EditMI"));
    QAction* undo = MenuItem(menu, "UndoMI", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Hidden rather than left out, so the item can still be found by its name, as ApplyMenuIcons
    // does.
    undo->setVisible(false);
    MenuItem(menu, "CopyMI", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    MenuItem(menu, "PasteMI", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    MenuItem(menu, "EditDelMI", QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    MainFormDetail::NamedSeparator(menu, this, "EditSep1");
    QMenu* select = menu->addMenu(QStringLiteral("&Select"));
    select->setObjectName(QStringLiteral("SelectMI"));
    MenuItem(select, "SelAllMI", QStringLiteral("&All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    MenuItem(select, "SelNoneMI", QStringLiteral("&None"), QKeySequence(Qt::CTRL | Qt::Key_N));
    // Of the object kinds in this submenu only Sensor Platforms stays visible, which matches the
    // category items of the View menu, where just that kind is shown too.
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
    MainFormDetail::NamedSeparator(menu, this, "EditSep2");
    // Checkable, so it shows a check mark and ApplyMenuIcons gives it no icon, although its name
    // is in the icon table.
    MenuItem(menu, "EditLockMI", QStringLiteral("&Lock Positions"), QKeySequence(Qt::CTRL | Qt::Key_L))
        ->setCheckable(true);
    // The Select submenu's own entry is among these actions and is not a separator, so it is
    // disabled as well and the submenu cannot be opened. A disabled action does not answer its
    // shortcut either, so Ctrl+C and the rest do nothing until the items are enabled.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            action->setEnabled(false);
    // menu->actions() holds only the direct entries, so the items inside Select need a pass of
    // their own. Enabling the Select entry later does not enable them.
    for (QAction* action : select->actions())
        action->setEnabled(false);
}

// Most items here are check marks for something shown on or around the map. Qt flips a checkable
// item before it emits triggered, so each handler already sees the new state in isChecked().
void TMainForm::BuildViewMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&View"));
    menu->setObjectName(QStringLiteral("ViewMI"));
    QAction* status =
        MenuItem(menu, "VPSFMI", QStringLiteral("Project &Status"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    status->setCheckable(true);
    connect(status, &QAction::triggered, this, [this] { VPSFMIClick(); });
    QAction* objectList =
        MenuItem(menu, "VOLMI", QStringLiteral("Object &List"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    objectList->setCheckable(true);
    connect(objectList, &QAction::triggered, this, [this] { VOLMIClick(); });
    MainFormDetail::NamedSeparator(menu, this, "ViewSep1");
    QAction* grid = MenuItem(menu, "ViewGridMI", QStringLiteral("&Grid"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));
    grid->setCheckable(true);
    // setChecked emits toggled but not triggered, so setting the starting state here never runs
    // ViewGridMIClick. The same holds for the other items that start checked.
    grid->setChecked(true);
    connect(grid, &QAction::triggered, this, [this] { ViewGridMIClick(); });
    QAction* compass =
        MenuItem(menu, "ViewCompassMI", QStringLiteral("&Compass"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    compass->setCheckable(true);
    compass->setChecked(true);
    connect(compass, &QAction::triggered, this, [this] { ViewCompassMIClick(); });
    QAction* magnifier =
        MenuItem(menu, "VMMI", QStringLiteral("&Magnifying Glass"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    magnifier->setCheckable(true);
    connect(magnifier, &QAction::triggered, this, [this] { VMMIClick(); });
    QAction* overview =
        MenuItem(menu, "VPOFMI", QStringLiteral("Map O&verview"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    overview->setCheckable(true);
    connect(overview, &QAction::triggered, this, [this] { VPOFMIClick(); });
    MainFormDetail::NamedSeparator(menu, this, "ViewSep2");
    // One row for each kind of map object: object name, menu caption and the number stored as the
    // item's data.
    struct TCategoryItem
    {
        const char* Name;
        const char* Caption;
        int Tag;
    };
    static const TCategoryItem categories[] = {
        {"VLLMI", "Location La&bels", 0}, {"VSPMI", "S&ensor Platforms", 1},
        {"VASMI", "&Area Sources", 2},    {"VPSMI", "&Point Sources", 3},
        {"VSMI", "S&urfaces", 4},         {"VDDMI", "Data D&isplays", 5},
        {"VMGMI", "Model Grid", 6},       {"VCNPMI", "Condition &Number Plot", 7}};
    // Eight items share one handler, which receives the item itself and can read the kind from its
    // data. For example, the row with Tag 1 becomes the visible item VSPMI with data 1, while Tag
    // 4 becomes VSMI, checked but hidden. The lambda copies the item pointer, because the local
    // variable is gone when the click comes.
    for (const TCategoryItem& category : categories) {
        QAction* item = MenuItem(menu, category.Name, QString::fromLatin1(category.Caption));
        item->setCheckable(true);
        item->setChecked(true);
        item->setData(category.Tag);
        // Only Tag 1, Sensor Platforms, appears in the menu. The others exist and are checked, so
        // code that asks for their state gets "shown".
        item->setVisible(category.Tag == 1);
        connect(item, &QAction::triggered, this, [this, item] { ViewMenuItemClick(item); });
    }
    for (const char* name : {"VDFMI", "VDCMI"}) {
        // Wrapping the literal in std::string makes this a comparison of text; two const char*
        // would be compared by address. VDFMI thus gets "Data Files" and VDCMI gets "Data
        // Connections".
        QAction* item = MenuItem(menu, name,
                                 name == std::string("VDFMI") ? QStringLiteral("Data &Files")
                                                              : QStringLiteral("&Data Connections"));
        item->setCheckable(true);
        item->setChecked(true);
        item->setVisible(false);
        // Both items go to VDFMIClick, and the pointer passed in tells it which one was clicked.
        connect(item, &QAction::triggered, this, [this, item] { VDFMIClick(item); });
    }
    MainFormDetail::NamedSeparator(menu, this, "VPDMI")->setVisible(false);
    // Both particle items start checked and hidden. Only the touchdown item is connected, below,
    // where it is found again by the name given here.
    for (const char* name : {"VTDMI", "VTMI"}) {
        QAction* item = MenuItem(menu, name,
                                 name == std::string("VTDMI") ? QStringLiteral("Particle &Touchdowns")
                                                              : QStringLiteral("Particle Tra&jectories"));
        item->setCheckable(true);
        item->setChecked(true);
        item->setVisible(false);
    }
    // The touchdowns kept from the last step show or hide with their item.
    connect(findChild<QAction*>(QStringLiteral("VTDMI")), &QAction::triggered, this, [this] {
        // With no project, or with no marks kept, there is nothing on the map for this item to
        // change, so the redraw is skipped. Otherwise the map is redrawn first and then put on the
        // screen.
        if (Project != nullptr && Project->HasTouchdownMarks()) {
            Project->RedrawMap();
            Project->PaintToScreen();
        }
    });
    MainFormDetail::NamedSeparator(menu, this, "ViewSep3");
    QAction* zoomIn = MenuItem(menu, "VZIMI", QStringLiteral("Zoom &In"), QKeySequence(Qt::CTRL | Qt::Key_I));
    QAction* zoomOut =
        MenuItem(menu, "VZOMI", QStringLiteral("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    // Zooming out starts disabled while zooming in is available. Its shortcut, Ctrl+Shift+I, is
    // inactive for as long as the item is disabled.
    zoomOut->setEnabled(false);
    // Both directions share one handler, so the item passed in is what tells them apart.
    connect(zoomIn, &QAction::triggered, this, [this, zoomIn] { ZoomMenuItemClick(zoomIn); });
    connect(zoomOut, &QAction::triggered, this, [this, zoomOut] { ZoomMenuItemClick(zoomOut); });
}

// The tree of submenus is fixed here, while most of the tool items come from the UI registry. A
// tool is placed by the submenu name, position, item name and caption in its own record, so adding
// one needs no change here unless it wants a new submenu.
void TMainForm::BuildDrawMenu()
{
    // The placing tools come with the map tools; the menu stands here, disabled until then.
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Draw"));
    menu->setObjectName(QStringLiteral("DrawMI"));
    // Makes a submenu and names it at once. The name is more than a label: toolItems compares it
    // with each tool's Draw.Menu, so it has to be set before toolItems is called on the submenu.
    auto sub = [this](QMenu* parent, const char* name, const QString& caption) {
        QMenu* submenu = parent->addMenu(caption);
        submenu->setObjectName(QString::fromLatin1(name));
        return submenu;
    };
    // The tools' items, each in its submenu at its place (ui/UiKinds.cpp), after the submenu's own items.
    auto toolItems = [this](QMenu* submenu) {
        // Holds pointers into the registry's own list, which are used again after the collecting
        // loop; Tools() must therefore give access to lasting records and not to a temporary copy.
        std::vector<const TToolUiRecord*> records;
        for (const TToolUiRecord& record : TUiRegistry::Instance().Tools())
            if (submenu->objectName() == QLatin1String(record.Draw.Menu))
                records.push_back(&record);
        // Sorts by Draw.Place alone. The sort is stable, so tools with equal places keep their
        // registry order: A, B and C with places 2, 1 and 2 come out as B, A, C.
        std::stable_sort(records.begin(), records.end(),
                         [](const TToolUiRecord* a, const TToolUiRecord* b) { return a->Draw.Place < b->Draw.Place; });
        // A submenu that no record names gets no items from this loop. The items are not connected
        // here.
        for (const TToolUiRecord* record : records)
            MenuItem(submenu, record->Draw.Item, QString::fromLatin1(record->Draw.Caption));
    };
    QMenu* platform = sub(menu, "DrawPlatformMI", QStringLiteral("Pl&atform"));
    toolItems(platform);
    // Plot is added after Platform's own tools, so it stands below them. Sensor is built the other
    // way round.
    QMenu* plot = sub(platform, "DrawPlotMI", QStringLiteral("&Plot"));
    toolItems(plot);
    QMenu* sensor = sub(menu, "DrawSensorMI", QStringLiteral("S&ensor"));
    QMenu* concentration = sub(sensor, "DrawConcentrationMI", QStringLiteral("&Concentration"));
    toolItems(concentration);
    QMenu* anemometers = sub(sensor, "DrawAnemometersMI", QStringLiteral("&Anemometers"));
    toolItems(anemometers);
    // Called after the two nested submenus have been added, so the tools placed directly under
    // Sensor appear below Concentration and Anemometers.
    toolItems(sensor);
    QMenu* misc = sub(menu, "DrawMiscellaneousMI", QStringLiteral("&Miscellaneous"));
    toolItems(misc);
    QMenu* dataMenu = sub(menu, "DrawDataMI", QStringLiteral("&Data"));
    toolItems(dataMenu);
    QMenu* tools = sub(menu, "DrawToolsMI", QStringLiteral("&Tools"));
    // Pointer and Query are written out by hand and come before the registry's tools, whatever
    // their places are.
    MenuItem(tools, "DrawPointerMI", QStringLiteral("&Pointer"));
    MenuItem(tools, "DrawQueryMI", QStringLiteral("&Query"));
    toolItems(tools);
    MainFormDetail::NamedSeparator(menu, this, "DrawSep1");
    QMenu* lines = sub(menu, "DrawLinesMI", QStringLiteral("&Lines"));
    toolItems(lines);
    QMenu* shapes = sub(menu, "DrawShapesMI", QStringLiteral("&Shapes"));
    toolItems(shapes);
    MainFormDetail::NamedSeparator(menu, this, "DrawSep2");
    QAction* given = MenuItem(menu, "DrawGivenModeMI", QStringLiteral("Given Output"));
    given->setCheckable(true);
    given->setChecked(true);
    MenuItem(menu, "DrawFindModeMI", QStringLiteral("&Find Output"))->setCheckable(true);
    // Nested submenus are listed too, because actions() returns only a menu's direct entries. A
    // new submenu must be added to this list, or its items will start enabled.
    const QList<QMenu*> menus = {platform, plot,  sensor, concentration, anemometers, misc,
                                 dataMenu, tools, lines,  shapes,        menu};
    // Entries that open a submenu are skipped, so the user can still browse the tree while every
    // tool in it is greyed out. In Platform, for instance, the entry for Plot stays enabled, and
    // Plot's own items are disabled when the loop reaches that menu. The Edit menu differs: there
    // the Select entry itself is disabled.
    for (QMenu* m : menus)
        for (QAction* action : m->actions())
            if (!action->isSeparator() && action->menu() == nullptr)
                action->setEnabled(false);
}

void TMainForm::BuildSimulationMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Simulation"));
    menu->setObjectName(QStringLiteral("SimulationMI"));
    // Ties a menu item to its shortcut key and to the object name of the tool button that it
    // presses.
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
    // Each row gives a disabled item whose click is passed on to a button: F5 triggers
    // RunMenuItem, which presses RunSpeedButton. While an item is disabled its function key does
    // nothing.
    for (const TRunItem& item : items) {
        QAction* action = MenuItem(menu, item.Name, QString::fromLatin1(item.Caption), QKeySequence(item.Key));
        action->setEnabled(false);
        // The name is copied into a QString that the lambda captures by value, since the local is
        // gone when the item is clicked.
        const QString button = QString::fromLatin1(item.Button);
        // A menu item only presses its button: the button's handler does the work.
        connect(action, &QAction::triggered, this, [this, button] {
            // The button is looked up at each click, so it need not exist yet when the menu is
            // built. If none has that name, the click does nothing.
            if (auto* speedButton = findChild<QToolButton*>(button))
                PressButton(speedButton);
        });
    }
    MainFormDetail::NamedSeparator(menu, this, "SimulationSep1");
    connect(MenuItem(menu, "BatchRunMI", QStringLiteral("&Batch Run...")), &QAction::triggered, this,
            [this] { BatchRunMIClick(); });
    MainFormDetail::NamedSeparator(menu, this, "SimulationSep2");
    QAction* useFiles = MenuItem(menu, "SUFMI", QStringLiteral("&Use Files"));
    // Starts checked but disabled, so the user sees the setting and cannot change it until the
    // item is enabled.
    useFiles->setCheckable(true);
    useFiles->setChecked(true);
    useFiles->setEnabled(false);
    // The item has inverted its check mark when its handler runs.
    connect(useFiles, &QAction::triggered, this, [this] { ApplyUseFiles(); });
}

// Most handlers here open the property dialog of an object that belongs to the project. They go
// through EditFromMenu, which accepts null, so a handler needs its own check only where it must
// follow a pointer to reach the object.
void TMainForm::BuildProjectMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Project"));
    menu->setObjectName(QStringLiteral("Model1"));
    // Runs the same handler as Project Status in the View menu. This item is not checkable, so
    // clicking it changes no check mark by itself.
    connect(MenuItem(menu, "PSMI", QStringLiteral("St&atus")), &QAction::triggered, this, [this] { VPSFMIClick(); });
    QMenu* map = menu->addMenu(QStringLiteral("&Map"));
    map->setObjectName(QStringLiteral("MapMI"));
    connect(MenuItem(map, "MapGridMI", QStringLiteral("&Grid...")), &QAction::triggered, this, [this] {
        // The grid button goes down while the grid's dialog is open; the dialog gives the pointer back.
        if (Project != nullptr && Project->MapGrid != nullptr) {
            // Does not use EditFromMenu, because that would select the pointer; here the grid tool
            // must be the selected one when the dialog opens.
            SelectMapTool(ToolCode(TMapTool::MapGrid));
            Project->MapGrid->EditProperties(this, true);
        }
    });
    // The grid tool stays on: the origin is then dragged on the map.
    connect(MenuItem(map, "OriginMI", QStringLiteral("&Origin")), &QAction::triggered, this, [this] {
        if (Project != nullptr && Project->MapGrid != nullptr)
            SelectMapTool(ToolCode(TMapTool::MapGrid));
    });
    // The conditional only protects the access through Project. A null Compass is passed on, and
    // EditFromMenu ignores it.
    connect(MenuItem(map, "OrientationMI", QStringLiteral("O&rientation...")), &QAction::triggered, this,
            [this] { EditFromMenu(Project != nullptr ? Project->Compass : nullptr); });
    connect(MenuItem(map, "MapSurfaceMI", QStringLiteral("&Surface...")), &QAction::triggered, this, [this] {
        // AsMapObject is called through the pointer, so MapSurface must be checked here; the null
        // test in EditFromMenu would come too late.
        if (Project != nullptr && Project->MapSurface != nullptr)
            EditFromMenu(&Project->MapSurface->AsMapObject());
    });
    MainFormDetail::NamedSeparator(map, this, "MapSep1");
    connect(MenuItem(map, "Resize1", QStringLiteral("Resize...")), &QAction::triggered, this, [this] {
        TResizeMapForm form(this, Project);
        form.exec();
    });
    MainFormDetail::NamedSeparator(menu, this, "PSDMI")->setVisible(false);
    // These five items are made hidden and without handlers. The connections follow below and find
    // each item by the name in this table, so a name changed here must be changed there and in the
    // icon table as well.
    for (auto [name, caption] :
         {std::pair{"PWMMI", "&Wind..."}, std::pair{"PSSMI", "&Stability..."},
          std::pair{"PBGCSMI", "BG &Concentration..."}, std::pair{"PBLSMMI", "&Backward LS Model"},
          std::pair{"PFLSMMI", "&Forward LS Model"}}) {
        MenuItem(menu, name, QString::fromLatin1(caption))->setVisible(false);
    }
    // The objects of the atmosphere that these items edit.
    const auto atmosphere = [this] { return Project != nullptr ? Project->Atmosphere : nullptr; };
    // The atmosphere lambda is copied into each handler, because the local is gone once this
    // method returns. It captures only the window and reads Project at every call, so after
    // another project is opened the handlers edit that project's atmosphere, and with no project
    // they do nothing.
    connect(findChild<QAction*>(QStringLiteral("PWMMI")), &QAction::triggered, this, [this, atmosphere] {
        if (TAtmosphere* air = atmosphere())
            EditFromMenu(air->SurfaceLayerModel);
    });
    // An old project's stability sensor hands its settings to the wind model as the project opens: they
    // are edited on the model's Stability page.
    connect(findChild<QAction*>(QStringLiteral("PSSMI")), &QAction::triggered, this, [this, atmosphere] {
        // Opens the same object as the Wind item, but sets both page numbers to 0 before the
        // dialog opens. The Wind item leaves the pages as they were last set.
        if (TAtmosphere* air = atmosphere(); air != nullptr && air->SurfaceLayerModel != nullptr) {
            air->SurfaceLayerModel->SetDialogPage(0);
            air->SurfaceLayerModel->SetInnerDialogPage(0);
            EditFromMenu(air->SurfaceLayerModel);
        }
    });
    connect(findChild<QAction*>(QStringLiteral("PBGCSMI")), &QAction::triggered, this, [this, atmosphere] {
        // Here the atmosphere itself is edited. Its outer and inner pages are chosen first, since
        // EditFromMenu opens the dialog straight away.
        if (TAtmosphere* air = atmosphere()) {
            air->SetDialogPage(0);
            air->SetInnerDialogPage(0);
            EditFromMenu(air);
        }
    });
    // This handler and the next check the concentration field because they reach through it. The
    // model pointer itself may be null, as EditFromMenu tests it.
    connect(findChild<QAction*>(QStringLiteral("PBLSMMI")), &QAction::triggered, this, [this, atmosphere] {
        if (TAtmosphere* air = atmosphere(); air != nullptr && air->ConcentrationField != nullptr)
            EditFromMenu(air->ConcentrationField->BackwardModel);
    });
    connect(findChild<QAction*>(QStringLiteral("PFLSMMI")), &QAction::triggered, this, [this, atmosphere] {
        if (TAtmosphere* air = atmosphere(); air != nullptr && air->ConcentrationField != nullptr)
            EditFromMenu(air->ConcentrationField->ForwardModel);
    });
}

// Common last step of the menu items that edit a map object. A null object means there is nothing
// to edit, and then the current tool is left as it is. Otherwise the pointer becomes the active
// tool before the dialog opens, so no placing tool is active behind it.
void TMainForm::EditFromMenu(TMapObject* object)
{
    if (object == nullptr)
        return;
    SelectMapTool(ToolCode(TMapTool::Pointer));
    object->EditProperties(this, true);
}

void TMainForm::BuildToolsMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Tools"));
    menu->setObjectName(QStringLiteral("ToolsMI"));
    connect(MenuItem(menu, "EnvironmentMI", QStringLiteral("&Environment...")), &QAction::triggered, this, [this] {
        // The form receives a callback for clearing the file history, so it can ask for that
        // without calling the window directly. The result of exec() is not looked at: the line
        // limit is applied after OK and Cancel alike, provided the status window exists.
        TEnvironmentOptionsForm form(this, [this] { ClearFileHistory(); });
        form.exec();
        // The window stores its settings however it closes; the open log takes its new length.
        if (ProjectStatusForm != nullptr)
            ProjectStatusForm->ApplyLineLimit(Session().Program.Defaults.ProjectStatus.MaxLines);
    });
    MainFormDetail::NamedSeparator(menu, this, "ToolsSep1");
    QMenu* priority = menu->addMenu(QStringLiteral("Vortisan Task &Priority"));
    priority->setObjectName(QStringLiteral("PriorityMI"));
    // A QActionGroup is exclusive by default, so checking one priority unchecks the others. No
    // item is checked here; the starting choice has to be set elsewhere.
    auto* group = new QActionGroup(this);
    group->setObjectName(QStringLiteral("PriorityGroup"));
    for (auto [name, caption] : {std::pair{"HighPriorityMI", "&High"}, std::pair{"NormalPriorityMI", "&Normal"},
                                 std::pair{"LowPriorityMI", "Low"}}) {
        QAction* item = MenuItem(priority, name, QString::fromLatin1(caption));
        item->setCheckable(true);
        group->addAction(item);
        // The handler gets the clicked item and has to tell the priority from it, since the three
        // share this one connection.
        connect(item, &QAction::triggered, this, [this, item] { PriorityMIClick(item); });
    }
    MainFormDetail::NamedSeparator(menu, this, "ToolsSep2");
    QAction* manager = MenuItem(menu, "CatalogsMenuItem", QStringLiteral("TD Catalog &Manager..."));
    connect(manager, &QAction::triggered, this, [this] { CatalogsMenuItemClick(); });
    // The generator is reached through the catalog manager window's "New...".
    QAction* generator = MenuItem(menu, "TDGMI", QStringLiteral("TD Catalog &Generator..."));
    // Hidden but still connected and named, so it works if it is triggered or shown by code.
    generator->setVisible(false);
    connect(generator, &QAction::triggered, this, [this] { TDGMIClick(); });
}

void TMainForm::BuildHelpMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Help"));
    menu->setObjectName(QStringLiteral("HelpMenuItem"));
    connect(MenuItem(menu, "Contents1", QStringLiteral("&Contents and Index")), &QAction::triggered, this,
            [this] { Contents1Click(); });
    QAction* activeTool = MenuItem(menu, "HelpATMI", QStringLiteral("Active &Tool"));
    // Passes the item itself, never null, which is what makes HelpATMIClick open the help as well
    // as update the context.
    connect(activeTool, &QAction::triggered, this, [this, activeTool] { HelpATMIClick(activeTool); });
    // F1 opens the help of the window it is pressed in: here the active tool's, in the tool windows and
    // dialogs their own.
    SetWindowHelp(this, [this] { return THelpForm::ContextKeyword(HelpContext); });
    THelpForm::InstallHelpKey(this);
    MainFormDetail::NamedSeparator(menu, this, "HelpSep1");
    // The demo form is only created: unlike the other dialogs opened from this menu, it is not run
    // with exec(), so the handler returns at once and the main window stays usable.
    connect(MenuItem(menu, "Automateddemo1", QStringLiteral("Automated &demonstration...")), &QAction::triggered, this,
            [this] { new TDemoForm(*this, this); });
    MainFormDetail::NamedSeparator(menu, this, "HelpSep2");
    connect(MenuItem(menu, "HelpAboutMenuItem", QStringLiteral("&About Vortisan...")), &QAction::triggered, this,
            [this] { (new TAboutBox(this))->exec(); });
    connect(MenuItem(menu, "AboutOstravel1", QStringLiteral("Vortisan Updates...")), &QAction::triggered, this,
            [this] { (new TAboutOstravelForm(this))->exec(); });
}

void TMainForm::Contents1Click()
{
    THelpForm::ShowContents();
}

// Works out the help context of the active map tool and stores it in HelpContext, which the
// window's F1 help reads at the moment the key is pressed. Calling it with a null sender updates
// the context without opening help, which suits a change of tool. With no project the pointer's
// context is used.
void TMainForm::HelpATMIClick(QAction* sender)
{
    // The window's help context follows the map tool; the menu item also opens it.
    HelpContext = THelpForm::ToolHelpContext(Project != nullptr ? Project->MapTool : ToolCode(TMapTool::Pointer));
    if (sender != nullptr)
        THelpForm::ShowContext(HelpContext);
}

// Sets the icons in two passes: a fixed table of names, then the icons of the map tool bar's
// buttons. The menus must exist before it runs, and the tool buttons must already have their
// icons, since the second pass copies them.
void TMainForm::ApplyMenuIcons()
{
    // Menu items and submenus with icons of their own; the Draw menu's items show their tools' buttons.
    static const std::pair<const char*, const char*> icons[] = {
        {"FileNewMI", "new"},
        {"FileOpenMI", "open"},
        {"FileSaveMI", "save"},
        {"FileSaveAsMI", "saveas"},
        {"FileCloseMI", "close"},
        {"FilePropertiesMI", "properties"},
        {"FileBitmapMI", "saveimage"},
        {"UndoMI", "undo"},
        {"CopyMI", "copy"},
        {"PasteMI", "paste"},
        {"EditDelMI", "delete"},
        {"SelectMI", "select"},
        {"SelAllMI", "selectall"},
        {"SelNoneMI", "selectnone"},
        {"SLLMI", "locationlabel"},
        {"SSPMI", "tower"},
        {"SASMI", "areasource"},
        {"SPSMI", "pointsource"},
        {"SSMI", "surface"},
        {"SDFMI", "inputfile"},
        {"SDCMI", "cable"},
        {"SDDMI", "multimeter"},
        {"SMGMI", "modelgrid"},
        {"EditFrontMI", "front"},
        {"EditBackMI", "back"},
        {"EditMergeMI", "merge"},
        {"EditUnmergeMI", "unmerge"},
        {"EditLockMI", "lock"},
        {"VPSFMI", "status"},
        {"VOLMI", "showobjectlist"},
        {"ViewGridMI", "showgrid"},
        {"ViewCompassMI", "showcompass"},
        {"VMMI", "showmag"},
        {"VPOFMI", "showoverview"},
        {"VLLMI", "locationlabel"},
        {"VSPMI", "tower"},
        {"VASMI", "areasource"},
        {"VPSMI", "pointsource"},
        {"VSMI", "surface"},
        {"VDDMI", "multimeter"},
        {"VMGMI", "modelgrid"},
        {"VCNPMI", "conditionnumber"},
        {"VDFMI", "inputfile"},
        {"VDCMI", "cable"},
        {"VTDMI", "touchdowns"},
        {"VTMI", "trajectories"},
        {"VZIMI", "zoomin"},
        {"VZOMI", "zoomout"},
        {"DrawPlatformMI", "tower"},
        {"DrawPlotMI", "profile"},
        {"DrawSensorMI", "anemometer"},
        {"DrawConcentrationMI", "concentration"},
        {"DrawAnemometersMI", "cupanemometer"},
        {"DrawMiscellaneousMI", "textbox"},
        {"DrawDataMI", "inputfile"},
        {"DrawToolsMI", "pointer"},
        {"DrawLinesMI", "polyline"},
        {"DrawShapesMI", "polygon"},
        {"DrawCurvedTransectMI", "curvedtransect"},
        {"DrawMultiPathConcentrationMI", "multipath"},
        {"DrawGivenModeMI", "givenmode"},
        {"DrawFindModeMI", "findmode"},
        {"RunMenuItem", "run"},
        {"StepRunMenuItem", "step"},
        {"PauseMenuItem", "pause"},
        {"StopMenuItem", "stop"},
        {"RewindMenuItem", "rewind"},
        {"BatchRunMI", "batch"},
        {"SUFMI", "usefiles"},
        {"PSMI", "status"},
        {"MapMI", "map"},
        {"MapGridMI", "mapgrid"},
        {"OriginMI", "origin"},
        {"OrientationMI", "showcompass"},
        {"MapSurfaceMI", "surface"},
        {"Resize1", "resize"},
        {"PWMMI", "wind"},
        {"PSSMI", "stability"},
        {"PBGCSMI", "bgconcentration"},
        {"PBLSMMI", "backwardls"},
        {"PFLSMMI", "forwardls"},
        {"EnvironmentMI", "environment"},
        {"PriorityMI", "priority"},
        {"HighPriorityMI", "priorityhigh"},
        {"NormalPriorityMI", "prioritynormal"},
        {"LowPriorityMI", "prioritylow"},
        {"CatalogsMenuItem", "catalog"},
        {"TDGMI", "catalogmake"},
        {"Contents1", "help"},
        {"HelpATMI", "helptool"},
        {"Automateddemo1", "demo"},
        {"HelpAboutMenuItem", "about"},
        {"AboutOstravel1", "updates"},
        {"FileExitMI", "exit"},
    };
    // An item that is switched on and off shows its check mark: a menu draws an icon in its place.
    for (const auto& [name, icon] : icons) {
        const QString objectName = QString::fromLatin1(name);
        // Submenus are tried first, because their object name is on the QMenu and not on the
        // action that opens it; "MapMI" is found this way. Other names are looked up as actions. A
        // name that matches neither is skipped without a message, so a misspelled entry shows only
        // as a missing icon. "ViewGridMI" is found but is checkable, so its icon is not used.
        if (auto* submenu = findChild<QMenu*>(objectName))
            submenu->setIcon(AppIcon(QString::fromLatin1(icon)));
        else if (auto* item = findChild<QAction*>(objectName); item != nullptr && !item->isCheckable())
            item->setIcon(AppIcon(QString::fromLatin1(icon)));
    }
    // Copies an icon only when both the menu item and the button are found. As this pass runs
    // second, a button's icon replaces one set from the table for the same item. Entries without a
    // button keep what the table gave them.
    for (const TMapToolBar::TDrawItem& entry : TMapToolBar::DrawItems())
        if (entry.Button != nullptr)
            if (auto* item = findChild<QAction*>(QString::fromLatin1(entry.Item)); item != nullptr && !item->isCheckable())
                if (auto* button = findChild<QToolButton*>(QString::fromLatin1(entry.Button)))
                    item->setIcon(button->icon());
}
