// The main window's status panels and the history panel.
#include "app/TMainForm.h"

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
#include "mapobjects/TObjectList.h"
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

// Creates the window's two status rows, the timers behind their updates and the floating list of
// recent projects, all as children of the central widget, which must therefore exist first.
// Widgets and timers are kept in members or given object names, so other parts of the form can
// fill and show them later. The run row and the history list start hidden, and the timers are set
// up but not started here. When a timer fires, its handler works on the form's state as it is at
// that moment, such as the queue of flash colours or the project's error count.
void TMainForm::BuildStatusPanels()
{
    QWidget* client = centralWidget();
    StatusPanel = new QFrame(client);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* layout = new QHBoxLayout(StatusPanel);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    // Gives each cell the same sunken frame and a name. A label passed in is used as it is and the
    // text argument is then ignored, which is why the legend passes an empty string; a width of 0
    // sets no minimum.
    auto panel = [&](const char* name, const QString& text, int width, QLabel* label = nullptr) {
        if (label == nullptr)
            label = new QLabel(text, StatusPanel);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (width > 0)
            label->setMinimumWidth(width);
        return label;
    };
    // A hidden widget takes no room in a Qt box layout, so the legend text moves to the left edge
    // until this image is shown.
    LegendImage = new QLabel(StatusPanel);
    LegendImage->setObjectName(QStringLiteral("LegendImage"));
    LegendImage->setFixedSize(16, 16);
    LegendImage->hide();
    layout->addWidget(LegendImage);
    // A long message in a narrow window ends in an ellipsis, and its tooltip holds it whole.
    LegendLabel = panel("LegendLabel", QString(), 0, new TElidedLabel(QStringLiteral("        Map Legend"), StatusPanel));
    // The stretch of 1 gives the legend all the width that the five fixed cells leave over.
    layout->addWidget(LegendLabel, 1);
    GridScalePanel = panel("GridScalePanel", QStringLiteral("Grid: 2 m"), 110);
    YPositionPanel = panel("YPositionPanel", QStringLiteral("Y:"), 110);
    XPositionPanel = panel("XPositionPanel", QStringLiteral("X:"), 110);
    ZoomPanel = panel("ZoomPanel", QStringLiteral("Zoom: 1"), 80);
    ToolTypePanel = panel("ToolTypePanel", QStringLiteral("Pointer"), 130);
    for (QLabel* label : {GridScalePanel, YPositionPanel, XPositionPanel, ZoomPanel, ToolTypePanel})
        layout->addWidget(label);
    // Setting the role without a colour group changes it for every group, so the child labels
    // inherit the grey text while staying enabled.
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
    // Only a local variable points to this frame; later code can reach it by its object name or as
    // the parent of ClockLabel.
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
    // The step counter shows only while a device drives the steps; hidden, the bar takes its place.
    clockPanel->hide();
    model->addSpacing(2);
    ModelProgressBar = new QProgressBar(ModelStatusPanel);
    ModelProgressBar->setObjectName(QStringLiteral("ModelProgressBar"));
    // QProgressBar ignores a value outside its range, so progress must be scaled to 0..100 before
    // it is set.
    ModelProgressBar->setRange(0, 100);
    ModelProgressBar->setValue(0);
    model->addWidget(ModelProgressBar, 1);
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
        // The colour is copied before the erase, which would leave a reference to the front
        // element dangling. One colour is used per tick: three queued colours show at about 30, 60
        // and 90 ms, and the tick at 120 ms finds the list empty and stops the timer.
        const QColor color = FlashColors.front();
        FlashColors.erase(FlashColors.begin());
        SetControlColor(FlashName, color);
    });
    StatusOfferTimer = new QTimer(this);
    StatusOfferTimer->setObjectName(QStringLiteral("StatusOfferTimer"));
    // It fires once per start, so an offer that has to wait must start the timer again itself.
    StatusOfferTimer->setSingleShot(true);
    connect(StatusOfferTimer, &QTimer::timeout, this, [this] {
        // A dialog open over the window (a property dialog, a message) is finished first, and so is what the
        // person is placing or drawing on the map.
        if (QApplication::activeModalWidget() != nullptr || PersonWorksOnMap()) {
            // Looks again every 200 ms until the person is free; the offer is put off, not
            // dropped.
            StatusOfferTimer->start(200);
            return;
        }
        // By now the reason may be gone: the window opens only with a message to read.
        const TProjectState& state = Session().Project;
        // If one of these tests fails the offer lapses, because the timer is not started again on
        // this path. The null test must come first, as NotifyChanges is read through the pointer.
        if (Project != nullptr && Project->NotifyChanges && state.SimulationAtRest && !IsBatchRunning() &&
            !StatusWindowVisible() && GetProjectErrorCount() > 0)
            OfferStatusWindowBesideMap();
    });
}

// Makes all the row labels once, without text, and routes their mouse events and the panel's to
// the form's event filter, so rows can be filled later without creating widgets.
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
        // The Tag counts from 0 and equals the index in HistoryLabels, while the object name
        // counts from 1: FHL1 has Tag 0.
        label->setProperty("Tag", i);
        // Rows are placed by hand, with no layout: tops at 4, 21, 38 and so on, each 17 high, so
        // they touch without a gap.
        label->setGeometry(6, 4 + 17 * i, 205, 17);
        // Without tracking, Qt sends move events only while a button is held, and the filter would
        // miss plain hovering.
        label->setMouseTracking(true);
        label->installEventFilter(this);
        HistoryLabels[static_cast<std::size_t>(i)] = label;
    }
    FileHistoryPanel->setMouseTracking(true);
    // The panel is watched too, since the margins around the labels belong to it and not to a row.
    FileHistoryPanel->installEventFilter(this);
    FileHistoryPanel->hide();
}
