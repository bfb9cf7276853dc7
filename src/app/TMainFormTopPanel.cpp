// The main window's top panel (file and run buttons, the tool tabs, the option controls) and the map area.
#include "app/TMainForm.h"
#include "app/TMainFormDetail.h"

#include "app/AppIcons.h"
#include "app/TGraphicsScrollBox.h"
#include "app/TMapToolBar.h"
#include "controls/TElidedLabel.h"
#include "controls/TNBGEPaintBox.h"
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

// ---- The top panel: file and run buttons, the tool tabs, the option controls ---------------------------

void TMainForm::BuildTopPanel()
{
    // The central widget must be set by now; with a null parent the panel would become a window of
    // its own.
    QWidget* client = centralWidget();
    TopPanel = new QFrame(client);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    // The row fills from left to right in the order of the addWidget calls below: pointer, file
    // and run buttons, tool tabs, then the option controls.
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
    // Starts pressed, in step with the tool cell of the status line, whose first text is
    // "Pointer".
    pointer->setChecked(true);
    pointer->setIcon(MainFormDetail::NamedGlyph(QStringLiteral("POINTER")));
    connect(pointer, &QToolButton::clicked, this, [this] { PointerSBClick(); });
    pointerLayout->addWidget(pointer);
    layout->addWidget(PointerPanel);

    auto* buttons = new QFrame(TopPanel);
    buttons->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(0);
    // Returns the new button, so the caller can connect it or change its state; the order of the
    // calls is the order on screen.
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
    QToolButton* history = addButton("FileHistorySB", QStringLiteral("Project history list"),
                                     MainFormDetail::NamedGlyph(QStringLiteral("HISTORY")));
    // Disabled from the start, so the list cannot be opened from here until other code enables the
    // button.
    history->setEnabled(false);
    // Works as a toggle: a hidden panel gives true and is shown, a shown one gives false. The
    // pointer is read at the click, so the history panel may be built after this method but must
    // exist before the button is used.
    connect(history, &QToolButton::clicked, this, [this] { ShowHistoryPanel(FileHistoryPanel->isHidden()); });
    connect(addButton("FileSaveSB", QStringLiteral("Save project"), AppIcon(QStringLiteral("save"))),
            &QToolButton::clicked, this, [this] { FileSaveMIClick(); });
    connect(addButton("FileSaveAsSB", QStringLiteral("Save project as..."), AppIcon(QStringLiteral("saveas"))),
            &QToolButton::clicked, this, [this] {
                // The history list is closed first, so it does not stay open over the map while
                // the save runs.
                HideHistoryPanel();
                SaveProjectAs();
            });
    QToolButton* batch =
        addButton("BatchRunSB", QStringLiteral("Batch run"), MainFormDetail::NamedGlyph(QStringLiteral("BATCH")));
    // The button presses the menu item instead of running the batch itself, so both share one
    // handler and one enabled state. The item is looked up at each click, and a missing or
    // disabled one makes the click do nothing.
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
    // One row per run button, in screen order. The object names matter beyond this table, because
    // they are how a button can be found or told apart later.
    static const TRunButton runButtons[] = {{"RunSpeedButton", "Start", "run"},
                                            {"StepRunSpeedButton", "Step", "step"},
                                            {"PauseSpeedButton", "Pause", "pause"},
                                            {"StopSpeedButton", "Stop", "stop"},
                                            {"RewindSpeedButton", "Rewind (Return to edit mode)", "rewind"}};
    for (const TRunButton& run : runButtons) {
        QToolButton* button =
            addButton(run.Name, QString::fromLatin1(run.Hint), AppIcon(QString::fromLatin1(run.Icon)));
        // All five start disabled, so no run can be started from here until other code has enabled
        // the buttons that fit the state.
        button->setEnabled(false);
        // The pointer is captured by value, because the loop variable is gone when the click
        // comes. One handler serves all five and learns from the argument which was pressed.
        connect(button, &QToolButton::clicked, this, [this, button] { SimulationSpeedButtonClick(button); });
    }
    connect(
        addButton("StatusSpeedButton", QStringLiteral("Status"), MainFormDetail::NamedGlyph(QStringLiteral("STATUS"))),
        &QToolButton::clicked, this, [this] { StatusSpeedButtonClick(); });
    buttonLayout->addSpacing(6);
    layout->addWidget(buttons);

    // Must run after TopPanel exists, since the tabs take it as parent, and before the next line,
    // since it creates PageControl. The stretch there lets the tabs take the width the other
    // controls do not need.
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
    // Both limits sit just inside a full turn, so -359.9999 to 359.9999 is accepted as a range
    // while 360 and -360 lie outside it.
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
    // The degree sign is built from its code point, so it does not depend on the encoding of the
    // source file.
    auto* degrees = new QLabel(QString(QChar(0x00B0)), RotationPanel);
    degrees->setObjectName(QStringLiteral("RotationUnitLabel"));
    rotationLayout->addWidget(degrees);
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
    // Unlike the angle, the scale gets only an upper limit here. Its digit settings go from 2 to
    // 3, where the angle has a maximum of 1 and no minimum.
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

    // No member keeps this box, nor the line width, output mode and tape controls after it, so
    // their object names are the way to find them again; renaming one breaks every lookup by that
    // name.
    auto* colors = new QComboBox(TopPanel);
    colors->setObjectName(QStringLiteral("ColorComboBox"));
    colors->setToolTip(QStringLiteral("Active colour"));
    // Every entry has the same blank text, so an entry can be told apart only by its index, 0 to
    // 10.
    for (int i = 0; i < 11; ++i)
        colors->addItem(QStringLiteral(" "));
    colors->setMaxVisibleItems(11);
    // Index 6 is the seventh entry. It must stay below the number of entries added above, or the
    // box would start with nothing selected.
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
    // The value is set after the limits and equals the lower one, so the control starts inside its
    // range of 1 to 300.
    lineWidth->SetValue(1);
    lineWidth->hide();
    layout->addWidget(lineWidth);
    auto* outputMode = new QComboBox(TopPanel);
    outputMode->setObjectName(QStringLiteral("OutputModeComboBox"));
    // The order fixes the indexes: Measured is 0 and Unknown is 1. Qt selects the first entry
    // added to an empty box, so Measured is the starting choice.
    outputMode->addItems({QStringLiteral("Measured"), QStringLiteral("Unknown")});
    outputMode->setToolTip(QStringLiteral("Set output mode"));
    outputMode->hide();
    layout->addWidget(outputMode);
    auto* tape = new QFrame(TopPanel);
    tape->setObjectName(QStringLiteral("TapeMeasurePanel"));
    auto* tapeLayout = new QHBoxLayout(tape);
    tapeLayout->setContentsMargins(2, 0, 2, 0);
    // The two edits differ only in name and position, so a setting added in this loop applies to
    // both.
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
    // The configured unit is clamped, because an index outside the list would leave the box with
    // no selection. With ten units, a stored 12 selects entry 9 and a stored -1 selects entry 0.
    // The setting is read once, here; a later change to it does not move this box by itself.
    tapeUnits->setCurrentIndex(
        std::clamp(static_cast<int>(Session().Program.Defaults.MapGrid.Units), 0, TMapGrid::UnitCount - 1));
    tapeLayout->addWidget(tapeUnits);
    tape->hide();
    layout->addWidget(tape);
}

// Builds the eight tab pages first, then fills them: the View tab by hand, the others from the
// tool registry, and the Data tab with one extra button. A tab's position is used as a plain
// number throughout, for its page, its layout and the registry's Tab field, so adding or moving a
// tab means checking each of those uses.
void TMainForm::BuildToolTabs()
{
    PageControl = new QTabWidget(TopPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setDocumentMode(true);
    // Names and captions are matched by index and must keep the same order. Code below relies on
    // View being 0, Actions 2 and Data 6.
    static const char* const tabNames[8] = {"ViewTS",    "EditTS",   "ActionsTS", "PlatformsTS",
                                            "SensorsTS", "ShapesTS", "DataTS",    "MiscellaneousTS"};
    // The letter after each & is the tab's Alt shortcut, and the eight letters differ; Shapes uses
    // H because Sensors already has S.
    static const char* const tabCaptions[8] = {" &View",   " &Edit",  "&Actions", "&Platforms",
                                               "&Sensors", "S&hapes", " &Data",   "&Miscellaneous"};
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
    query->setIcon(MainFormDetail::NamedGlyph(QStringLiteral("QUERY")));
    // Selecting goes through SelectMapTool, the same call that the tab change below uses to return
    // to the pointer.
    connect(query, &QToolButton::clicked, this, [this] { SelectMapTool(ToolCode(TMapTool::ObjectInfo)); });
    layouts[0]->addWidget(query);
    layouts[0]->addSpacing(6);
    // Adds to the View layout at once, so the order of calls, with the spacings between them, is
    // the order on screen.
    auto viewButton = [&](const char* name, const QString& hint) {
        QToolButton* button = SpeedButton(viewPage, name, hint);
        layouts[0]->addWidget(button);
        return button;
    };
    connect(viewButton("ShowGridSB", QStringLiteral("Hide grid")), &QToolButton::clicked, this, [this] {
        // The history list is closed even if the menu item is not found; the item alone carries
        // out the switch, so button and menu cannot act differently.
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
        button->setIcon(MainFormDetail::NamedGlyph(QString::fromLatin1(glyph)));
        // The lambda keeps its own copy of the name, since the loop's bindings no longer exist
        // when the click comes. Because the action is searched for at the click, the menus may be
        // built after the tabs.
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
    zoomIn->setIcon(MainFormDetail::NamedGlyph(QStringLiteral("ZOOMIN")));
    zoomOut->setIcon(MainFormDetail::NamedGlyph(QStringLiteral("ZOOMOUT")));
    zoomIn->setCheckable(true);
    zoomOut->setCheckable(true);
    // Only zooming in is possible at the start; other code has to enable this button.
    zoomOut->setEnabled(false);
    // Both zoom buttons share one handler, which gets the pressed button as its argument.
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
    // The size is tied to the paint box below: 27 by 25 placed at 2, 2 leaves a border of 2 pixels
    // on each side, as 2 + 27 + 2 = 31 and 2 + 25 + 2 = 29. Change both together, or the border
    // becomes uneven.
    ImagePanel->setFixedSize(31, 29);
    ImagePanel->setAutoFillBackground(true);
    RunPaintBox = new TNBGEPaintBox(ImagePanel);
    RunPaintBox->setObjectName(QStringLiteral("RunPaintBox"));
    RunPaintBox->setGeometry(2, 2, 27, 25);
    // The box asks the form for its picture at each paint, so a new frame appears only when the
    // box is repainted.
    RunPaintBox->OnPaint = [this](TNBGEPaintBox*, QPainter& canvas) { PaintRunFrame(canvas); };
    RunPaintBox->hide();
    noticeLayout->addWidget(ImagePanel);
    // A long notice in a narrow window ends in an ellipsis, and its tooltip holds it whole.
    SimLabel = new TElidedLabel(QString(), SimStatusPanel);
    SimLabel->setObjectName(QStringLiteral("SimLabel"));
    noticeLayout->addWidget(SimLabel);
    SimStatusPanel->hide();
    layouts[0]->addWidget(SimStatusPanel);
    // The stretch pushes everything before it to the left. The View tab gets its own here, which
    // is why the loop further down starts at 1.
    layouts[0]->addStretch(1);

    // The tool buttons of the other tabs come with the map tools: present, disabled until then.
    for (const TToolUiRecord& row : TUiRegistry::Instance().Tools()) {
        // An empty hint marks such a row. The hint must still point to a string, because its first
        // character is read without a null test.
        if (*row.Hint == '\0')
            continue; // a tool without a button of its own
        // Tab must lie in 0..7: it selects the page here and indexes the layouts array below, and
        // neither use checks it.
        QWidget* page = PageControl->widget(row.Tab);
        QToolButton* button = SpeedButton(page, row.Button, QString::fromLatin1(row.Hint));
        button->setIcon(AppIcon(QString::fromLatin1(row.Icon)));
        // The button carries its registry Tag as a property, so a shared handler can read which
        // tool it stands for. No click is connected in this loop.
        button->setProperty("Tag", row.Tag);
        // Buttons on tab 2, Actions, spring back after a click; those on the other tabs can stay
        // pressed to show the active tool.
        button->setCheckable(row.Tab != 2);
        button->setEnabled(false);
        // A hidden button is still created and added to the layout, so showing it later puts it in
        // its registry position.
        if (row.Hidden)
            button->hide();
        layouts[row.Tab]->addWidget(button);
    }
    // Made after the registry loop, so it comes to the right of the Data tab's tool buttons, set
    // off by a small gap.
    QToolButton* useFiles = SpeedButton(PageControl->widget(6), "UseFilesSB", QStringLiteral("Ignore files"));
    useFiles->setIcon(MainFormDetail::NamedGlyph(QStringLiteral("IGNOREFILES")));
    useFiles->setProperty("Glyph", QStringLiteral("INACTIVEFILE"));
    useFiles->setEnabled(false);
    connect(useFiles, &QToolButton::clicked, this, [this] { SUFMIClick(); });
    layouts[6]->addSpacing(6);
    layouts[6]->addWidget(useFiles);
    // These stretches must come after the last button of each tab; a button added later would be
    // pushed to the right edge.
    for (int i = 1; i < 8; ++i)
        layouts[i]->addStretch(1);
    // Connected last on purpose of order: QTabWidget reports a change of tab when the first page
    // is added, and an earlier connection would have run this handler with the form half built.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        HideHistoryPanel();
        // Leaving a tab drops its tool, so no tool stays active while its button is out of sight.
        SelectMapTool(ToolCode(TMapTool::Pointer));
        // The notice says what the run is doing: it shows while a simulation is in progress, never over a
        // project at rest, whose last text ("The simulation is done.") is no longer true.
        if (Project != nullptr)
            SetRunStateNoticeVisible(!Session().Project.SimulationAtRest);
    });
}

// Creates the scroll box and then the map view inside it. The box comes first because the view
// takes it as parent, and the scroll bars are connected only once the view is in place.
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
    // Called last, when both ProjectScrollBox and View are set and can be used.
    BuildInfoPanel();
}
