/*
 * Shows one channel of a plot's sensor as a table and as a contour picture, and saves either to a
 * file. Filling the sensor list leads to filling the channel list, which leads to writing the
 * channel's values into the table; the picture is then made from the table's text. Outdated marks
 * a table that the picture does not yet follow, which happens while the plot page is not on view,
 * and changing to that page or saving an image draws it. TableNX and TableNY hold the grid size
 * the table was built for. They are compared with the platform before sensor values are read, and
 * a changed grid rebuilds the table first.
 */
#include "results/TContourPlotResultsForm.h"

#include "controls/MenuLetters.h"
#include "controls/TNBGEPaintBox.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKind.h"
#include "platform/FileViewer.h"
#include "platform/Prompter.h"
#include "platforms/GridPlotParts.h"
#include "platforms/T2DPlatform.h"
#include "platforms/TConditionNumberPlot.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TSectionPlatform.h"
#include "platforms/TVerticalPlot.h"
#include "project/TConfiguration.h"
#include "project/TPathResolver.h"
#include "project/TSession.h"
#include "results/ContourDataFile.h"
#include "results/ResultFiles.h"
#include "results/TContourControl.h"
#include "shapes/T2DMapObject.h"
#include "sensors/TSensor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int SectionWidth = 600;
constexpr int SectionHeight = 400;
// Both limits are powers of two, as are the zoom steps of 2 and 0.5, so a factor that starts at a
// power of two reaches them exactly and the comparisons in ZoomSBClick can be made without a
// tolerance.
constexpr double MostZoom = 8.0;
constexpr double LeastZoom = 0.125;
const QColor Navy(0, 0, 128);
const QColor Gray(128, 128, 128);

// Each kind of plot is tried in turn. For any other owner the result is null, and the form then
// works with an empty 2 x 2 grid.
T2DPlatform* PlatformOf(TMapObject& owner)
{
    if (auto* plot = dynamic_cast<TContourPlot*>(&owner))
        return plot->GetPlatform();
    if (auto* plot = dynamic_cast<TVerticalPlot*>(&owner))
        return plot->GetPlatform();
    if (auto* plot = dynamic_cast<TConditionNumberPlot*>(&owner))
        return plot->GetPlatform();
    return nullptr;
}

// Returns the same pointer with its own type, so that an object can be created, named and assigned
// in one expression. Menus and actions go through it as well.
template <class Widget> Widget* NamedWidget(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* StatusCell(QWidget* parent, const char* name, const QString& text)
{
    auto* label = NamedWidget(new QLabel(text, parent), name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(110);
    return label;
}

// A drop-down button's arrow, kept as a property as well so that its state can be read.
void ShowArrow(QPushButton* button, bool up)
{
    button->setIcon(button->style()->standardIcon(up ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    button->setProperty("glyph", up ? QStringLiteral("UPARROW") : QStringLiteral("DOWNARROW"));
}

// A save question that asks before replacing a file.
TFileQuestion SaveQuestion(const std::string& title, const std::string& folder, const std::string& name,
                           const std::string& filter)
{
    TFileQuestion question;
    question.Title = title;
    question.InitialFolder = folder;
    question.FileName = name;
    question.Filter = filter;
    question.FilterIndex = 1;
    question.OverwritePrompt = true;
    return question;
}

} // namespace

TContourPlotResultsForm::TContourPlotResultsForm(TMapObject& owner) : TResultForm(owner)
{
    setObjectName(QStringLiteral("ContourPlotResultsForm"));
    Platform = PlatformOf(owner);
    ContourOwner = dynamic_cast<TContourPlot*>(&owner) != nullptr;
    setWindowTitle(QString::fromStdString(owner.GetDisplayName() + " - Results"));
    resize(586, 500);
    // The layout comes first because the contour control needs the legend box, and the code after
    // it needs the scroll box, the tabs and the check boxes.
    BuildLayout();

    const int nx = Platform != nullptr ? Platform->GetXSubdivisions() : 2;
    const int ny = Platform != nullptr ? Platform->GetYSubdivisions() : 2;
    // A plot lying on the map places its image at its rectangle's origin corner.
    auto* area = dynamic_cast<T2DMapObject*>(&owner);
    const TPoint origin = area != nullptr ? area->LocalToMapPoint(0.0, 0.0) : owner.GetPosition();
    if (auto* plot = dynamic_cast<TContourPlot*>(&owner); plot != nullptr && ContourOwner) {
        // Cutting a width below 1 to a whole number would give 0, so at least one pixel is kept.
        const int width = std::max(1, static_cast<int>(plot->GetWidth()));
        const int height = std::max(1, static_cast<int>(plot->GetHeight()));
        // Created without a parent; the scroll box takes ownership when the control is set as its
        // widget below.
        Contour = new TContourControl(nullptr, Platform, LegendPB, width, height, origin, nx, ny);
    } else {
        // The condition-number plot's map rectangle, so that the read-out gives map positions.
        QSize extent;
        if (auto* condition = dynamic_cast<TConditionNumberPlot*>(&owner))
            extent = QSize(static_cast<int>(condition->GetWidth()), static_cast<int>(condition->GetHeight()));
        Contour = new TContourControl(nullptr, Platform, LegendPB, SectionWidth, SectionHeight, origin, nx, ny, extent);
        // Unchecked as well as hidden, because MCBClick passes on the state of each box whether it
        // can be seen or not. Sources and map grid belong to a plot lying on the map.
        SCB->setChecked(false);
        SCB->hide();
        GridCB->setChecked(false);
        GridCB->hide();
        DrawPanel->setFixedHeight(80);
    }
    ScrollBox->setWidget(Contour);
    // Chosen before currentChanged is connected, so that restoring the remembered page does not
    // set off a drawing while the window is still being built.
    PageControl->setCurrentWidget(owner.DialogPage != 0 ? DataTS : PlotTS);
    connect(Contour, &TContourControl::OnPointInfo, this,
            [this](TContourControl*, double x, double y, double z, const QString& text) { ShowPointInfo(x, y, z, text); });
    connect(Contour, &TContourControl::OnMouseInside, this,
            [this](TContourControl*, bool inside) { ShowMouseInside(inside); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    Outdated = true;
    SetStatusColour(Gray);
    // Needs the contour control, whose grid it brings into line with the table.
    SizeForGrid();
    EnableViewFile();
}

TContourPlotResultsForm::~TContourPlotResultsForm() = default;

// ---- Layout -----------------------------------------------------------------------------------------

void TContourPlotResultsForm::BuildLayout()
{
    // The menu bar is given to the layout, which keeps it above the other widgets without a row of
    // its own.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BuildMenu();
    outer->setMenuBar(MainMenu1);

    Panel1 = NamedWidget(new QFrame(this), "Panel1");
    auto* top = new QHBoxLayout(Panel1);
    CGB = NamedWidget(new QGroupBox(Panel1), "CGB");
    auto* choices = new QHBoxLayout(CGB);
    Label2 = NamedWidget(new QLabel(QStringLiteral("Sensor:"), CGB), "Label2");
    SensorCB = NamedWidget(new QComboBox(CGB), "SensorCB");
    SensorCB->setMinimumWidth(150);
    Label1 = NamedWidget(new QLabel(QStringLiteral("Channel:"), CGB), "Label1");
    ChannelCB = NamedWidget(new QComboBox(CGB), "ChannelCB");
    ChannelCB->setMinimumWidth(180);
    choices->addWidget(Label2);
    choices->addWidget(SensorCB, 1);
    choices->addWidget(Label1);
    choices->addWidget(ChannelCB, 1);
    top->addWidget(CGB, 1);
    ViewFileButton = NamedWidget(new QPushButton(QStringLiteral("&View File..."), Panel1), "ViewFileButton");
    ViewFileButton->setEnabled(false);
    top->addWidget(ViewFileButton);
    outer->addWidget(Panel1);

    PageControl = NamedWidget(new QTabWidget(this), "PageControl");
    outer->addWidget(PageControl, 1);
    // Creates PlotTS, which must exist before the tabs are added below.
    BuildPlotPage();
    DataTS = NamedWidget(new QWidget, "DataTS");
    DataTS->setProperty("Tag", 1);
    auto* dataLayout = new QVBoxLayout(DataTS);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    StringGrid = NamedWidget(new QTableWidget(DataTS), "StringGrid");
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->verticalHeader()->setDefaultSectionSize(21);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dataLayout->addWidget(StringGrid);
    PageControl->addTab(PlotTS, QStringLiteral("Plot"));
    PageControl->addTab(DataTS, QStringLiteral("Data"));

    // The activated signal comes only from the user's choice and not from code that fills the list
    // or sets its index. FormShow and SensorCBChange can therefore refill the lists without
    // setting off these handlers, and have to call the next step themselves.
    connect(SensorCB, &QComboBox::activated, this, [this] { SensorCBChange(); });
    connect(ChannelCB, &QComboBox::activated, this, [this] { ChannelCBChange(); });
    connect(ViewFileButton, &QPushButton::clicked, this, [this] { ViewFileButtonClick(); });
}

void TContourPlotResultsForm::BuildPlotPage()
{
    PlotTS = NamedWidget(new QWidget, "PlotTS");
    PlotTS->setProperty("Tag", 0);
    auto* page = new QVBoxLayout(PlotTS);
    page->setContentsMargins(2, 2, 2, 2);

    auto* tools = new QHBoxLayout;
    ZISB = NamedWidget(new QToolButton(PlotTS), "ZISB");
    ZISB->setText(QStringLiteral("+"));
    ZISB->setToolTip(QStringLiteral("Zoom In"));
    ZOSB = NamedWidget(new QToolButton(PlotTS), "ZOSB");
    ZOSB->setText(QStringLiteral("-"));
    ZOSB->setToolTip(QStringLiteral("Zoom Out"));
    DrawBB = NamedWidget(new QPushButton(QStringLiteral("S&how"), PlotTS), "DrawBB");
    StyleBB = NamedWidget(new QPushButton(QStringLiteral("&Style  "), PlotTS), "StyleBB");
    DataBB = NamedWidget(new QPushButton(QStringLiteral("D&ata  "), PlotTS), "DataBB");
    for (QWidget* tool : std::initializer_list<QWidget*>{ZISB, ZOSB, DrawBB, StyleBB, DataBB})
        tools->addWidget(tool);
    tools->addStretch(1);
    page->addLayout(tools);

    auto* middle = new QHBoxLayout;
    ScrollBox = NamedWidget(new QScrollArea(PlotTS), "ScrollBox");
    // The control sets its own size when zooming; a resizable scroll box would stretch it to the
    // viewport instead.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setBackgroundRole(QPalette::Dark);
    middle->addWidget(ScrollBox, 1);
    LegendPanel = NamedWidget(new QFrame(PlotTS), "LegendPanel");
    LegendPanel->setFixedWidth(90);
    auto* legendLayout = new QVBoxLayout(LegendPanel);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    LegendPB = NamedWidget(new TNBGEPaintBox(LegendPanel), "LegendPB");
    legendLayout->addWidget(LegendPB);
    middle->addWidget(LegendPanel);
    page->addLayout(middle, 1);

    StatusPanel = NamedWidget(new QFrame(PlotTS), "StatusPanel");
    auto* status = new QHBoxLayout(StatusPanel);
    status->setContentsMargins(0, 0, 0, 0);
    XPanel = StatusCell(StatusPanel, "XPanel", QStringLiteral("X:"));
    YPanel = StatusCell(StatusPanel, "YPanel", QStringLiteral("Y:"));
    ZPanel = StatusCell(StatusPanel, "ZPanel", QStringLiteral("Z:"));
    VPanel = StatusCell(StatusPanel, "VPanel", QString());
    for (QLabel* cell : {XPanel, YPanel, ZPanel, VPanel})
        status->addWidget(cell, 1);
    page->addWidget(StatusPanel);

    // The drop-down panels float over the image under their buttons.
    DrawPanel = NamedWidget(new QFrame(PlotTS), "DrawPanel");
    auto* draw = new QVBoxLayout(DrawPanel);
    SCB = NamedWidget(new QCheckBox(QStringLiteral("Sources"), DrawPanel), "SCB");
    GridCB = NamedWidget(new QCheckBox(QStringLiteral("Map grid"), DrawPanel), "GridCB");
    GPCB = NamedWidget(new QCheckBox(QStringLiteral("Grid points"), DrawPanel), "GPCB");
    MaxCB = NamedWidget(new QCheckBox(QStringLiteral("Maximum"), DrawPanel), "MaxCB");
    MinCB = NamedWidget(new QCheckBox(QStringLiteral("Minimum"), DrawPanel), "MinCB");
    for (QCheckBox* box : {SCB, GridCB, GPCB, MaxCB, MinCB}) {
        // All five start checked, while the control itself starts with grid points and the minimum
        // switched off. The MCBClick at the end of UpdatePlot brings the two into line.
        box->setChecked(true);
        draw->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this] { MCBClick(); });
    }
    StylePanel = NamedWidget(new QFrame(PlotTS), "StylePanel");
    auto* style = new QVBoxLayout(StylePanel);
    SmoothRB = NamedWidget(new QRadioButton(QStringLiteral("Smooth"), StylePanel), "SmoothRB");
    StepRB = NamedWidget(new QRadioButton(QStringLiteral("Step"), StylePanel), "StepRB");
    SmoothRB->setChecked(true);
    DataPanel = NamedWidget(new QFrame(PlotTS), "DataPanel");
    auto* dataBox = new QVBoxLayout(DataPanel);
    RawRB = NamedWidget(new QRadioButton(QStringLiteral("Raw"), DataPanel), "RawRB");
    Log10RB = NamedWidget(new QRadioButton(QStringLiteral("Log10"), DataPanel), "Log10RB");
    RawRB->setChecked(true);
    // Radio buttons exclude one another within the same parent, so the style pair and the data
    // pair work independently because each has a panel of its own.
    for (QRadioButton* radio : {SmoothRB, StepRB}) {
        style->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this] { StyleRBClick(); });
    }
    for (QRadioButton* radio : {RawRB, Log10RB}) {
        dataBox->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this] { DataRBClick(); });
    }
    for (QFrame* panel : {DrawPanel, StylePanel, DataPanel}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAutoFillBackground(true);
        // The panels are in no layout of the page, so nothing else would give them a size that
        // fits their contents.
        panel->adjustSize();
        panel->hide();
    }
    for (QPushButton* button : {DrawBB, StyleBB, DataBB})
        ShowArrow(button, false);
    connect(DrawBB, &QPushButton::clicked, this, [this] { DropButtonClick(DrawBB, DrawPanel); });
    connect(StyleBB, &QPushButton::clicked, this, [this] { DropButtonClick(StyleBB, StylePanel); });
    connect(DataBB, &QPushButton::clicked, this, [this] { DropButtonClick(DataBB, DataPanel); });
    connect(ZISB, &QToolButton::clicked, this, [this] { ZoomSBClick(true); });
    connect(ZOSB, &QToolButton::clicked, this, [this] { ZoomSBClick(false); });
}

void TContourPlotResultsForm::BuildMenu()
{
    MainMenu1 = NamedWidget(new QMenuBar(this), "MainMenu1");
    FileMI = NamedWidget(MainMenu1->addMenu(QStringLiteral("&File")), "FileMI");
    Save1 = NamedWidget(FileMI->addMenu(QStringLiteral("&Save")), "Save1");
    SelectedDMI = NamedWidget(Save1->addAction(QStringLiteral("&Selected Data...")), "SelectedDMI");
    SensorDMI = NamedWidget(Save1->addAction(QStringLiteral("S&ensor Data...")), "SensorDMI");
    ADMI = NamedWidget(Save1->addAction(QStringLiteral("&All Data...")), "ADMI");
    SaveImage1 = NamedWidget(FileMI->addAction(QStringLiteral("Save Image...")), "SaveImage1");
    FileMI->addSeparator();
    CloseMI = NamedWidget(FileMI->addAction(QStringLiteral("&Close")), "CloseMI");
    // The item is captured by value, so that the one handler can tell which of the three saves was
    // asked for.
    for (QAction* item : {SelectedDMI, SensorDMI, ADMI})
        connect(item, &QAction::triggered, this, [this, item] { SelectedDMIClick(item); });
    connect(SaveImage1, &QAction::triggered, this, [this] { SaveImage1Click(); });
    connect(CloseMI, &QAction::triggered, this, [this] { close(); });
    AnswerMenuLetters(*MainMenu1);
}

// The table and the control for the platform's grid as it is now.
void TContourPlotResultsForm::SizeForGrid()
{
    TableNX = Platform != nullptr ? Platform->GetXSubdivisions() : 2;
    TableNY = Platform != nullptr ? Platform->GetYSubdivisions() : 2;
    StringGrid->clear();
    // One column and one row more than the grid, for the headings in column 0 and row 0. Grid x
    // runs along the columns and grid y down the rows.
    StringGrid->setColumnCount(TableNX + 1);
    StringGrid->setRowCount(TableNY + 1);
    const QBrush fixed = StringGrid->palette().button();
    // Clearing the table deletes its items. Each cell gets a new one here because ChannelCBChange,
    // UpdatePlot and the saving code use the result of item() without a null check.
    for (int i = 0; i <= TableNX; ++i)
        for (int j = 0; j <= TableNY; ++j) {
            auto* item = new QTableWidgetItem;
            if (i == 0 || j == 0)
                item->setBackground(fixed);
            StringGrid->setItem(j, i, item);
        }
    // Only for a different size, since SetGridSize also wipes the values and the picture.
    if (Contour->GridWidth() != TableNX || Contour->GridHeight() != TableNY)
        Contour->SetGridSize(TableNX, TableNY);
}

bool TContourPlotResultsForm::GridChanged() const
{
    // The platform's subdivisions can change while the window is open, whereas the table keeps the
    // size it was built with until SizeForGrid runs.
    return Platform != nullptr && (Platform->GetXSubdivisions() != TableNX || Platform->GetYSubdivisions() != TableNY);
}

// ---- Sensors and channels -----------------------------------------------------------------------------

std::vector<TSensor*> TContourPlotResultsForm::ListedSensors() const
{
    // These are the pointers stored when the list was filled. A sensor may have been removed
    // since, so SelectedDMIClick compares them with the platform's own list before using one.
    std::vector<TSensor*> listed;
    for (int i = 0; i < SensorCB->count(); ++i)
        listed.push_back(static_cast<TSensor*>(SensorCB->itemData(i).value<void*>()));
    return listed;
}

// Looks for the remembered pointer among the platform's present sensors. Only addresses are
// compared, so a sensor that no longer exists is not touched; callers must use this result and not
// the Sensor field.
TSensor* TContourPlotResultsForm::LiveSensor() const
{
    if (Sensor == nullptr || Platform == nullptr)
        return nullptr;
    const auto& sensors = Platform->GetSensors();
    return std::find(sensors.begin(), sensors.end(), Sensor) != sensors.end() ? Sensor : nullptr;
}

TDataChannel* TContourPlotResultsForm::ChosenChannel() const
{
    // The channel travels in the entry's data as a plain pointer; with nothing selected there is
    // none, and the table cells are then emptied.
    return ChannelCB->currentIndex() < 0 ? nullptr : static_cast<TDataChannel*>(ChannelCB->currentData().value<void*>());
}

void TContourPlotResultsForm::UpdateSensorList()
{
    // The size is settled first because FormShow goes on, through the two lists, to write into the
    // table.
    if (GridChanged())
        SizeForGrid();
    FormShow();
}

void TContourPlotResultsForm::showEvent(QShowEvent* event)
{
    TResultForm::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. The lists are then left alone, so the user's sensor and channel are kept.
    if (!event->spontaneous())
        FormShow();
}

void TContourPlotResultsForm::FormShow()
{
    // The list is rebuilt from the enabled sensors and goes back to its first entry, so an earlier
    // choice is not kept.
    SensorCB->clear();
    if (Platform != nullptr)
        for (TSensor* sensor : Platform->GetSensors())
            if (sensor != nullptr && sensor->Enabled)
                SensorCB->addItem(QString::fromStdString(sensor->GetDisplayName()), QVariant::fromValue<void*>(sensor));
    SensorCB->setCurrentIndex(SensorCB->count() > 0 ? 0 : -1);
    // Setting the index in code does not emit activated, so the next step is called directly. It
    // runs for an empty list too, which clears the remembered sensor and the channels.
    SensorCBChange();
    if (isVisible() && PageControl->currentWidget() != nullptr)
        PageControl->currentWidget()->setFocus();
}

void TContourPlotResultsForm::SensorCBChange()
{
    // The index is -1 for an empty list, and Sensor must then be null and not keep the previous
    // pointer.
    Sensor = SensorCB->currentIndex() >= 0 ? static_cast<TSensor*>(SensorCB->currentData().value<void*>()) : nullptr;
    ChannelCB->clear();
    if (LiveSensor() == nullptr)
        return;
    TChannelMenu channels;
    Sensor->FillChannelCombo(channels);
    for (const TChannelMenuItem& item : channels)
        ChannelCB->addItem(QString::fromStdString(item.Name), QVariant::fromValue<void*>(item.Channel));
    ChannelCB->setCurrentIndex(ChannelCB->count() > 0 ? 0 : -1);
    ChannelCBChange();
}

void TContourPlotResultsForm::ChannelCBChange()
{
    if (GridChanged()) {
        // Nothing is read at the old size: the window follows the grid first.
        UpdateSensorList();
        return;
    }
    TSensor* sensor = LiveSensor();
    if (sensor == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TDataChannel* channel = ChosenChannel();
    for (int i = 1; i <= TableNX; ++i)
        StringGrid->item(0, i)->setText(QStringLiteral("X %1").arg(i));
    for (int j = 1; j <= TableNY; ++j)
        StringGrid->item(j, 0)->setText(QStringLiteral("Y %1").arg(j));
    // Table cells count from 1 because of the headings, the sensor's grid from 0: the cell in
    // column 3, row 2 shows the value at (2, 1).
    for (int i = 1; i <= TableNX; ++i)
        for (int j = 1; j <= TableNY; ++j)
            StringGrid->item(j, i)->setText(
                channel != nullptr ? QString::fromStdString(FormatValue(sensor->GetChannelValueAt(channel, i - 1, j - 1)))
                                   : QString());
    // Drawing is put off while the picture is not on view. The table is filled in either case, so
    // the flag is all that PageControlChange or SaveImage needs to catch up.
    if (isVisible() && PageControl->currentWidget() == PlotTS)
        UpdatePlot();
    else
        Outdated = true;
    QApplication::restoreOverrideCursor();
}

void TContourPlotResultsForm::UpdatePlot()
{
    Outdated = false;
    // The numbers are read back from the table's text, so the picture has the precision that
    // FormatValue leaves. Grid point (2, 1) comes from row 2, column 3, the reverse of the shift
    // made when the table was filled.
    TValueGrid values = MakeValueGrid(TableNX, TableNY);
    for (int ix = 0; ix < TableNX; ++ix)
        for (int iy = 0; iy < TableNY; ++iy) {
            // A cell that is not a number counts as missing.
            const std::optional<double> value = ParseNumber(StringGrid->item(iy + 1, ix + 1)->text().toStdString());
            values[static_cast<std::size_t>(ix)][static_cast<std::size_t>(iy)] = value ? *value : MissingGridValue;
        }
    Contour->UpdateValues(values);
    // Sends the check boxes to the control again; those that have not changed cost nothing there.
    MCBClick();
    EnableViewFile();
}

void TContourPlotResultsForm::PageControlChange()
{
    // Only a table changed since the last drawing needs work; going back and forth between the
    // pages otherwise keeps the picture as it is.
    if (PageControl->currentWidget() == PlotTS && Outdated) {
        Outdated = false;
        UpdatePlot();
    }
}

void TContourPlotResultsForm::RefreshResults()
{
    // Starts at the channel step and not at the sensor list, so new results keep the chosen sensor
    // and channel as long as the grid has the same size.
    if (!isMinimized())
        ChannelCBChange();
}

// ---- The plot page's switches -----------------------------------------------------------------------

void TContourPlotResultsForm::MCBClick()
{
    // Each setter returns at once when its switch already has the value, so a click on one box
    // composes the image once and not five times.
    Contour->SetShowSources(SCB->isChecked());
    Contour->SetShowMapGrid(GridCB->isChecked());
    Contour->SetShowGridPoints(GPCB->isChecked());
    Contour->SetShowMinimum(MinCB->isChecked());
    Contour->SetShowMaximum(MaxCB->isChecked());
}

void TContourPlotResultsForm::StyleRBClick()
{
    // The two buttons exclude each other, so looking at one of them is enough.
    Contour->SetStepStyle(!SmoothRB->isChecked());
}

void TContourPlotResultsForm::DataRBClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The flag has to be set before Render, which converts the raw values kept in the control. The
    // table is not read again and goes on showing the unconverted numbers.
    Contour->SetLog10(!RawRB->isChecked());
    Contour->Render();
    QApplication::restoreOverrideCursor();
}

void TContourPlotResultsForm::DropButtonClick(QPushButton* button, QFrame* panel)
{
    // Must be read before the loop below hides all three panels. A second click on the same button
    // thus closes its panel, and a click on another button swaps the panels.
    const bool show = !panel->isVisible();
    for (QFrame* other : {DrawPanel, StylePanel, DataPanel})
        other->hide();
    for (QPushButton* other : {DrawBB, StyleBB, DataBB})
        ShowArrow(other, false);
    if (!show)
        return;
    // Button and panel are both children of the plot page, so the button's position can be used
    // for the panel without conversion.
    panel->move(button->x(), button->y() + button->height());
    panel->raise();
    panel->show();
    ShowArrow(button, true);
}

void TContourPlotResultsForm::ZoomSBClick(bool zoomIn)
{
    // Doubles or halves within the limits: from 4 a step in gives 8 and switches the zoom-in
    // button off, and from 0.25 a step out gives 0.125 and switches the other off.
    ZoomFactor = zoomIn ? std::min(MostZoom, ZoomFactor * 2.0) : std::max(LeastZoom, ZoomFactor * 0.5);
    ZISB->setEnabled(ZoomFactor < MostZoom);
    ZOSB->setEnabled(ZoomFactor > LeastZoom);
    // The view returns to the image's top left corner, since the old scroll position would point
    // to another part of the resized picture.
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    Contour->SetZoom(ZoomFactor);
    MCBClick();
}

// ---- The status panel -------------------------------------------------------------------------------

void TContourPlotResultsForm::SetStatusColour(const QColor& colour)
{
    for (QLabel* cell : {XPanel, YPanel, ZPanel, VPanel}) {
        // The label's own palette is copied and only its text colour replaced, so that its other
        // colours stay as they are.
        QPalette colours = cell->palette();
        colours.setColor(QPalette::WindowText, colour);
        cell->setPalette(colours);
    }
}

void TContourPlotResultsForm::ShowPointInfo(double x, double y, double z, const QString& text)
{
    // The height arrives already in the platform's display unit, so only the unit's name is added
    // here. Without a platform the name is left empty.
    const std::string unit = Platform != nullptr ? std::string(UnitName(HeightUnitNames, Platform->HeightUnit)) : "";
    XPanel->setText(QString::fromStdString("X: " + FormatByPattern(x, "#####0.0")));
    YPanel->setText(QString::fromStdString("Y: " + FormatByPattern(y, "#####0.0")));
    ZPanel->setText(QString::fromStdString("Z: " + FormatByPattern(z, "#####0.00 ") + unit));
    VPanel->setText(text);
}

void TContourPlotResultsForm::ShowMouseInside(bool inside)
{
    // Entering changes only the colour; the figures follow with the first OnPointInfo. Leaving
    // also resets the texts, so that no old reading remains on view.
    if (inside) {
        SetStatusColour(Navy);
        return;
    }
    SetStatusColour(Gray);
    XPanel->setText(QStringLiteral("X: "));
    YPanel->setText(QStringLiteral("Y: "));
    ZPanel->setText(QStringLiteral("Z: "));
    VPanel->setText(QStringLiteral("(no value)"));
}

// ---- Files ------------------------------------------------------------------------------------------

void TContourPlotResultsForm::SelectedDMIClick(QAction* item)
{
    // After a change of grid the table and the loops below would no longer match the sensors'
    // data, so nothing is asked and nothing is written.
    if (Platform == nullptr || GridChanged())
        return;
    TFileQuestion question =
        SaveQuestion("Save Contour Plot Results", ResultDataStartFolder(), "contour.dat", "(*.*)|*.*");
    if (!CurrentPrompter().SaveFileName(question))
        return;

    TResultRows rows;
    if (item == SelectedDMI) {
        // One row for each grid y, with the x values across it, as on the data page and without
        // its headings.
        TResultRows table;
        for (int j = 1; j <= TableNY; ++j) {
            table.emplace_back();
            for (int i = 1; i <= TableNX; ++i)
                table.back().push_back(StringGrid->item(j, i)->text().toStdString());
        }
        rows = SelectedDataRows(ChannelCB->currentText().toStdString(), table);
    } else {
        // The sensor save goes through the same loop with a list of one. That entry is null when
        // the chosen sensor is gone, and the loop skips it.
        const std::vector<TSensor*> sensors = item == ADMI ? ListedSensors() : std::vector<TSensor*>{LiveSensor()};
        const auto& live = Platform->GetSensors();
        for (TSensor* sensor : sensors)
            if (sensor != nullptr && std::find(live.begin(), live.end(), sensor) != live.end()) {
                const TResultRows block = SensorDataRows(*sensor, TableNX, TableNY);
                rows.insert(rows.end(), block.begin(), block.end());
            }
    }
    // The folder is remembered only after the file has been written, so a failed save does not
    // change where the next question starts.
    if (SaveResultDataFile(question.FileName, rows, Platform->Delimiter))
        RememberResultDataFolder(question.FileName);
}

void TContourPlotResultsForm::SaveImage1Click()
{
    // The remembered image folder when folders are remembered, else the program's own.
    const TConfiguration* configuration = Session().Program.Configuration;
    const std::string& remembered = Session().Program.Folders.ImageOutputFolder;
    // A remembered folder counts only when it is longer than one character, which rules out an
    // empty entry.
    const bool useRemembered = Session().Program.Defaults.MainForm.SaveWorkingFolders && remembered.size() > 1;
    TFileQuestion question =
        SaveQuestion("Save As JPEG Image",
                     useRemembered ? remembered : configuration != nullptr ? configuration->ProgramFolder : "",
                     "ContourImage1.jpg", "(*.jpg)|*.jpg");
    question.DefaultExtension = "jpg";
    if (!CurrentPrompter().SaveFileName(question))
        return;
    if (!Contour->SaveJPEG(question.FileName)) {
        // The folder is remembered below only for an image that was written, hence the return
        // after the message.
        CurrentPrompter().MessageBox(ImageFileFailedText, ErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        return;
    }
    RememberResultImageFolder(question.FileName);
}

bool TContourPlotResultsForm::SaveImage(const std::string& path)
{
    // A window kept hidden for per-step images draws what its table holds first.
    if (Outdated)
        UpdatePlot();
    // A JPEG goes through the control, which applies its own quality setting; other types are
    // written from the same composed image. Either way SaveProblem receives the reason for a
    // failure, and the picture has its base size whatever the zoom.
    if (ResultImageTypeOf(path) == TResultImageType::Jpeg)
        return Contour->SaveJPEG(path, &SaveProblem);
    return WriteResultImage(Contour->OutputImage(), path, &SaveProblem);
}

void TContourPlotResultsForm::EnableViewFile()
{
    // The file can be viewed only when the platform saves data at each step and no run is in
    // progress. This is checked when the window is built and after each drawing, not continuously.
    ViewFileButton->setEnabled(Platform != nullptr && Platform->SaveDataEachStep != 0 && !RunInProgress());
}

void TContourPlotResultsForm::ViewFileButtonClick()
{
    if (Platform == nullptr)
        return;
    const std::string& file = Platform->DataFileName;
    // A name with * or ? is a pattern and not the name of one file, so it gets the same message as
    // an empty name.
    if (file.empty() || file.find_first_of("*?") != std::string::npos) {
        CurrentPrompter().MessageBox("Specified output file does not yet exist.", PlainMessageCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::None);
        return;
    }
    // The stored name is resolved against the project's folder. The last argument is limited to
    // 80: with 12 selected data it is 12, with 100 it is 80.
    ViewTextFile(OutputPathFromProjectFolder(Platform->GetProject(), file), Platform->Delimiter,
                 std::min(80, static_cast<int>(Platform->GetSelectedData().size())));
}

// Stores 1 for the data page and 0 for the plot; the constructor reads any value other than 0 as
// the data page.
void TContourPlotResultsForm::FormClose()
{
    // The owner lives (the handle runs no close step otherwise): it remembers the page shown.
    Owner().SetDialogPage(PageControl->currentWidget() == DataTS ? 1 : 0);
}
