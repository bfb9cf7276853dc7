/*
 * Builds and runs a four-tab property dialog for a plot and the sensor platform that feeds it. The
 * constructor makes the pages, a row builder completes the Properties page, and LoadPages fills
 * the rest from the platform. From there choices cascade: a sensor sets the species ticks and the
 * channel list, a channel sets the unit lists, and each of these steps decides again whether the
 * button that applies units to all species shows. Sensor, species, unit and line position edits
 * take effect at once, so the line needs UndoLineEdits to go back, while the output settings wait
 * in the controls until WriteOutput.
 */
#include "dialogs/TPlotDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorSelectionForm.h"
#include "dialogs/TSpeciesCheckList.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TTwoPointMapObject.h"
#include "platform/Prompter.h"
#include "platform/TMessageQueue.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/TConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSensor.h"
#include "mapobjects/GridPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The column delimiters of DelimeterRG's items.
constexpr std::array<char, 5> PlotDelimiters = {' ', ':', '\t', ';', ','};

QToolButton* PlotSpeedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// A push button in a Qt dialog is auto-default unless told otherwise, and Enter pressed in a field
// could then click it. Switching that off leaves Enter to the dialog's own buttons.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The page gets the tab widget as parent but is no tab yet; the constructor adds the tabs
// afterwards, in one place, so their order does not depend on the order in which they are built.
QWidget* NewPage(QTabWidget* parent, const char* name)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

} // namespace

TPlotDataForm::TPlotDataForm(QWidget* parent, const char* formName, const char* helpKeyword, const QString& caption,
                             TMapObject* plot, TSensorPlatform* platform, TPlotFormOptions options)
    : TPropertyDialog(parent, formName, helpKeyword), Plot(plot), Platform(platform), Options(options)
{
    Watch(plot);
    Watch(platform);
    setWindowTitle(caption);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PTS = NewPage(PageControl, "PTS");
    PropertiesGrid = new QGridLayout(PTS);
    PropertiesGrid->addWidget(MakeLabel(PTS, "NL", QStringLiteral("Name:")), 0, 0);
    NameEdit = new QLineEdit(QString::fromStdString(plot->GetDisplayName()), PTS);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit);
    PropertiesGrid->addWidget(NameEdit, 0, 1, 1, 4);
    PropertiesGrid->addWidget(MakeLabel(PTS, "EL", QStringLiteral("Enabled:")), 1, 0);
    EnabledCB = MakeSwitchCombo(PTS, "EnabledCB", plot->Enabled);
    PropertiesGrid->addWidget(EnabledCB, 1, 1);
    // Made here but not yet placed, because its row depends on how many rows the kind of plot
    // adds; FinishProperties puts it into the grid.
    ViewPlotButton = Button(PTS, "ViewPlotButton", QStringLiteral("View Plot"));

    STS = BuildSensorsPage();
    TTS = BuildSpeciesPage();
    // Without a name for the file field the page stays empty, yet it still becomes a tab. The
    // other code tells the two cases apart by testing FileEdit or DataCLB for null before it
    // touches an output control.
    OTS = Options.FileEditName != nullptr ? BuildOutputPage() : NewPage(PageControl, "OTS");
    // The order of the tabs matters: PropertiesPage, SpeciesPage and OutputPage are used as tab
    // indexes when a page is hidden, shown or reopened, and the page stored on closing is a tab
    // index too.
    PageControl->addTab(PTS, QStringLiteral("&Properties"));
    PageControl->addTab(STS, QStringLiteral("S&ensors"));
    PageControl->addTab(TTS, QStringLiteral("&Species"));
    PageControl->addTab(OTS, QStringLiteral("&Output"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(MakeButtonRow());
}

void TPlotDataForm::FinishProperties(int viewPlotRow)
{
    // To be called once the last row is in. The column numbered columnCount() is the first unused
    // one, so giving it the stretch sends spare width to the right of the fields; the row below
    // the button takes the spare height in the same way. BuildLineRows makes this call itself,
    // BuildGridPointRows leaves it to its caller.
    PropertiesGrid->addWidget(ViewPlotButton, viewPlotRow, 0, 1, 2, Qt::AlignLeft);
    PropertiesGrid->setColumnStretch(PropertiesGrid->columnCount(), 1);
    PropertiesGrid->setRowStretch(viewPlotRow + 1, 1);
}

int TPlotDataForm::WholeValue(double value)
{
    // Cuts toward zero and then limits the value, because converting a double outside the range of
    // int is undefined. So 7.9 gives 7, -7.9 gives -7 and 3e9 gives 2147483647.
    constexpr double limit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), -limit, limit));
}

// ---- Plots on a line ------------------------------------------------------------------------------------

void TPlotDataForm::BuildLineRows(int row, double startHeight, double endHeight, int heightUnit, bool drawLocations,
                                  std::function<void(bool)> showLocations)
{
    // A plot without two end points gets no line rows. Line then stays null, which is also what
    // makes UndoLineEdits return without doing anything.
    Line = dynamic_cast<TTwoPointMapObject*>(Plot);
    if (Line == nullptr)
        return;
    ShowLocations = std::move(showLocations);
    QGridLayout* grid = PropertiesGrid;
    // Rows are counted from the one passed in. With row 2 the heights take rows 2 and 3, the start
    // point 4, the end point 5, the angle 6, and the check box shares row 7 with the View Plot
    // button.
    for (int i = 0; i < 2; ++i) {
        QLabel* label = MakeLabel(PTS, i == 0 ? "l2" : "L3",
                                  i == 0 ? QStringLiteral("Start Height:") : QStringLiteral("End Height:"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row + i, 0);
    }
    StartHtNE = MakeNumberEdit(PTS, {"StartHtNE", esPositiveDouble, 1, 4});
    StartHtNE->SetValue(startHeight);
    grid->addWidget(StartHtNE, row, 1, 1, 2);
    EndHtNE = MakeNumberEdit(PTS, {"EndHtNE", esPositiveDouble, 1, 4});
    EndHtNE->SetValue(endHeight);
    grid->addWidget(EndHtNE, row + 1, 1, 1, 2);
    HCB = MakeUnitCombo(PTS, "HCB", HeightUnitNames, heightUnit);
    grid->addWidget(HCB, row, 3, 1, 2, Qt::AlignLeft);

    // Both ends are kept in pixels, the form in which UndoLineEdits hands them back, so undoing
    // needs no conversion. The fields show map coordinates when the plot has a grid and the bare
    // pixel values when it has none.
    StartAtOpening = Platform->GetMapPosition();
    EndAtOpening = Line->GetEndPoint();
    // The geometry is captured before any field is connected, so it holds the line as it was
    // before the first edit.
    LineGeometry.emplace(*Line);
    const TMapGrid* mapGrid = GridOf(Plot);
    const TDoublePoint start = mapGrid != nullptr ? mapGrid->PixelToMap(StartAtOpening) : StartAtOpening;
    const TDoublePoint end = mapGrid != nullptr ? mapGrid->PixelToMap(EndAtOpening) : EndAtOpening;
    // X and Y are references to the dialog's own pointer members. The loop below can therefore
    // fill XNE, YNE, EndXNE and EndYNE through the table although the table itself is const.
    struct TPointRow
    {
        const char *Caption, *Name, *XLabel, *XEdit, *YLabel, *YEdit;
        TDoublePoint Value;
        TNumberEdit*& X;
        TNumberEdit*& Y;
    };
    const std::array<TPointRow, 2> points{
        {{"Start:", "L6", "XLabel", "XNE", "YLabel", "YNE", start, XNE, YNE},
         {"End:", "L7", "EndXLabel", "EndXNE", "EndYLabel", "EndYNE", end, EndXNE, EndYNE}}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPointRow& point = points[i];
        const int at = row + 2 + static_cast<int>(i);
        grid->addWidget(MakeLabel(PTS, point.Name, QString::fromLatin1(point.Caption)), at, 0);
        grid->addWidget(MakeLabel(PTS, point.XLabel, QStringLiteral("X:")), at, 1, Qt::AlignRight);
        point.X = MakeNumberEdit(PTS, {point.XEdit, esDouble, 1, 3});
        point.X->SetValue(point.Value.x);
        grid->addWidget(point.X, at, 2);
        grid->addWidget(MakeLabel(PTS, point.YLabel, QStringLiteral("Y:")), at, 3, Qt::AlignRight);
        point.Y = MakeNumberEdit(PTS, {point.YEdit, esDouble, 1, 3});
        point.Y->SetValue(point.Value.y);
        grid->addWidget(point.Y, at, 4);
    }
    LocationUnitsLabel = MakeLabel(PTS, "LocationUnitsLabel",
                                   mapGrid != nullptr ? QString::fromStdString(mapGrid->GetUnitName()) : QString());
    grid->addWidget(LocationUnitsLabel, row + 2, 5);

    AngleAtOpening = Line->GetAngle();
    grid->addWidget(MakeLabel(PTS, "AL", QStringLiteral("Grid angle:")), row + 4, 0);
    ANE = MakeNumberEdit(PTS, {"ANE", esDouble, 1, 1, true, true, 0.0, 180.0});
    // A line turned by half a circle lies on itself again, so the angle repeats every 180 degrees.
    // The line works in radians and the field in degrees: an angle of pi / 4 shows as 45.
    ANE->SetHasModulus(true);
    ANE->SetModulus(180.0);
    ANE->SetValue(AngleAtOpening / std::numbers::pi * 180.0);
    grid->addWidget(ANE, row + 4, 1, 1, 2);
    grid->addWidget(MakeLabel(PTS, "DL", QStringLiteral("degrees")), row + 4, 3);

    DrawLocationsAtOpening = drawLocations;
    DrawLocationsCB = new QCheckBox(QStringLiteral("&Show locations"), PTS);
    DrawLocationsCB->setObjectName(QStringLiteral("DrawLocationsCB"));
    DrawLocationsCB->setChecked(drawLocations);
    grid->addWidget(DrawLocationsCB, row + 5, 2, 1, 3);
    FinishProperties(row + 5);

    // The fields are connected only after their opening values are in, so filling them cannot move
    // the line. Each handler reads X and Y together, since an edit of one coordinate still needs
    // the other to make a point.
    for (TNumberEdit* edit : {XNE, YNE})
        connect(edit, &TNumberEdit::OnValueUpdate, this, [this] { Platform->SetPosition(TypedPixel(XNE, YNE)); });
    for (TNumberEdit* edit : {EndXNE, EndYNE})
        connect(edit, &TNumberEdit::OnValueUpdate, this, [this] {
            const TDoublePoint typed = TypedPixel(EndXNE, EndYNE);
            Line->SetEndPoint(typed.x, typed.y);
        });
    // The start point, which is the platform's position, is the pivot: turning the line moves its
    // end and leaves the start in place. The position is read at each edit, so a start moved
    // earlier in the dialog is taken into account.
    connect(ANE, &TNumberEdit::OnValueUpdate, this, [this] {
        RotateAboutPoint(*Line, Platform->GetMapPosition(), ANE->GetValue() * std::numbers::pi / 180.0);
    });
    connect(DrawLocationsCB, &QCheckBox::clicked, this, [this](bool on) { ShowLocations(on); });
}

void TPlotDataForm::BuildGridPointRows(int row, int nx, int ny)
{
    QGridLayout* grid = PropertiesGrid;
    grid->addWidget(MakeLabel(PTS, "VL", QStringLiteral("Points:")), row, 0);
    grid->addWidget(MakeLabel(PTS, "EXL", QStringLiteral("X:")), row, 1, Qt::AlignRight);
    grid->addWidget(MakeLabel(PTS, "EYL", QStringLiteral("Y:")), row, 3, Qt::AlignRight);
    // The loop runs over the addresses of the two members, and comparing the address tells which
    // axis is being built. Columns 2 and 4 are the ones BuildLineRows uses for X and Y.
    for (TNumberEdit** edit : {&XSNE, &YSNE}) {
        const bool x = edit == &XSNE;
        *edit = MakeNumberEdit(PTS, {x ? "XSNE" : "YSNE", esWhole, 0, 0, false, false, 2.0});
        (*edit)->SetDefaultValue(2.0);
        (*edit)->SetValue(x ? nx : ny);
        grid->addWidget(*edit, row, x ? 2 : 4);
    }
}

TDoublePoint TPlotDataForm::TypedPixel(const TNumberEdit* x, const TNumberEdit* y) const
{
    // The way back from the PixelToMap conversion that filled the fields. Both coordinates go in
    // together and the result is in pixels, as SetPosition and SetEndPoint are given it here.
    const TMapGrid* grid = GridOf(Plot);
    return MapToPixelOn(grid, x->GetValue(), y->GetValue());
}

void TPlotDataForm::UndoLineEdits()
{
    if (Line == nullptr)
        return;
    // The ends put back undo a turn too, without placing the pivot again (which would have the
    // selected objects take their geometry afresh). An untouched line is left alone: turning it to its
    // own angle would still mark the project changed.
    if (Platform->GetCarrier() != nullptr) {
        Platform->SetPosition(StartAtOpening);
        Line->SetEndPoint(EndAtOpening.x, EndAtOpening.y);
    } else if (std::fabs(Line->GetAngle() - AngleAtOpening) > 1e-10) {
        // Angles are compared in radians with a small tolerance, so that rounding alone does not
        // count as a turn. A turn of 0.1 degree is about 0.0017, far above 1e-10, and is undone.
        RotateAboutPoint(*Line, Platform->GetMapPosition(), AngleAtOpening);
    }
    // The ends are back within a hair; the references, the angle and the pivot as they were.
    LineGeometry->Restore();
    // The check box acted on the plot as soon as it was clicked, so its opening state has to be
    // put back as well. ShowLocations is set only after Line was found, so the early return above
    // also keeps an empty function from being called.
    ShowLocations(DrawLocationsAtOpening);
}

// ---- Building ------------------------------------------------------------------------------------------

QWidget* TPlotDataForm::BuildSensorsPage()
{
    QWidget* page = NewPage(PageControl, "STS");
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "SL", QStringLiteral("Sensor:")), 0, 0);
    SensorCB = MakeUnitCombo(page, "SensorCB", std::vector<std::string>{}, -1);
    SensorCB->setMinimumContentsLength(24);
    grid->addWidget(SensorCB, 0, 1);
    ASB = PlotSpeedButton(page, "ASB", QStringLiteral("&Add..."));
    RSB = PlotSpeedButton(page, "RSB", QStringLiteral("&Remove"));
    RSB->setEnabled(false);
    auto* adds = new QHBoxLayout;
    adds->addWidget(ASB);
    adds->addWidget(RSB);
    adds->addStretch(1);
    grid->addLayout(adds, 0, 2);
    CL = MakeLabel(page, "CL", QStringLiteral("Channel:"));
    grid->addWidget(CL, 1, 0);
    ChannelCB = MakeUnitCombo(page, "ChannelCB", std::vector<std::string>{}, -1);
    ChannelCB->setMinimumContentsLength(24);
    grid->addWidget(ChannelCB, 1, 1, 1, 2);
    UL = MakeLabel(page, "UL", QStringLiteral("Units:"));
    grid->addWidget(UL, 2, 0);
    UCB1 = MakeUnitCombo(page, "UCB1", std::vector<std::string>{}, -1);
    UCB2 = MakeUnitCombo(page, "UCB2", std::vector<std::string>{}, -1);
    UCB3 = MakeUnitCombo(page, "UCB3", std::vector<std::string>{}, -1);
    SetAllButton = Button(page, "SetAllButton", QStringLiteral("Set all"));
    SetAllButton->setToolTip(QStringLiteral("Apply units to all species"));
    // A hidden list gives up its place, so the button sits right of the last list it follows.
    auto* units = new QHBoxLayout;
    units->addWidget(UCB1);
    units->addWidget(UCB2);
    if (Options.SetAllFollowsThirdUnits) {
        units->addWidget(UCB3);
        units->addWidget(SetAllButton);
    } else {
        units->addWidget(SetAllButton);
        units->addWidget(UCB3);
    }
    units->addStretch(1);
    grid->addLayout(units, 2, 1, 1, 2);
    SEL = MakeLabel(page, "SEL", QStringLiteral("Enabled:"));
    grid->addWidget(SEL, 3, 0);
    SECB = MakeSwitchCombo(page, "SECB", true);
    grid->addWidget(SECB, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);

    // The activated signal comes only when the user picks an entry, not when code sets the index.
    // The methods that fill a list therefore call the matching change handler themselves, and
    // refilling a list from within a handler does not start it again.
    connect(SensorCB, &QComboBox::activated, this, &TPlotDataForm::SensorCBChange);
    connect(ChannelCB, &QComboBox::activated, this, &TPlotDataForm::ChannelCBChange);
    connect(UCB1, &QComboBox::activated, this, [this] { UnitsCBChange(0); });
    connect(UCB2, &QComboBox::activated, this, [this] { UnitsCBChange(1); });
    connect(UCB3, &QComboBox::activated, this, [this] { UnitsCBChange(2); });
    connect(SECB, &QComboBox::activated, this, &TPlotDataForm::SECBChange);
    connect(ASB, &QToolButton::clicked, this, &TPlotDataForm::ASBClick);
    connect(RSB, &QToolButton::clicked, this, &TPlotDataForm::RSBClick);
    connect(SetAllButton, &QPushButton::clicked, this, &TPlotDataForm::SetAllButtonClick);
    return page;
}

QWidget* TPlotDataForm::BuildSpeciesPage()
{
    QWidget* page = NewPage(PageControl, "TTS");
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Active tracer species"), page);
    group->setObjectName(QStringLiteral("GroupBox2"));
    auto* groupLayout = new QVBoxLayout(group);
    SpeciesCLB = new TSpeciesCheckList(group);
    SpeciesCLB->setObjectName(QStringLiteral("SpeciesCLB"));
    groupLayout->addWidget(SpeciesCLB);
    layout->addWidget(group, 1);
    connect(SpeciesCLB, &TSpeciesCheckList::ChecksChanged, this, &TPlotDataForm::SpeciesCLBClickCheck);
    return page;
}

QWidget* TPlotDataForm::BuildOutputPage()
{
    QWidget* page = NewPage(PageControl, "OTS");
    auto* layout = new QVBoxLayout(page);
    SDOSCB = new QCheckBox(QStringLiteral("Save data to file after each step"), page);
    SDOSCB->setObjectName(QStringLiteral("SDOSCB"));
    layout->addWidget(SDOSCB);
    DataFilePanel = new QWidget(page);
    DataFilePanel->setObjectName(QStringLiteral("DataFilePanel"));
    auto* grid = new QGridLayout(DataFilePanel);
    grid->setContentsMargins(0, 0, 0, 0);
    DLL = MakeLabel(DataFilePanel, "DLL", QStringLiteral("File name:"));
    grid->addWidget(DLL, 0, 0);
    FileEdit = new QLineEdit(QStringLiteral("*.*"), DataFilePanel);
    FileEdit->setObjectName(QString::fromLatin1(Options.FileEditName));
    MarkAsPath(FileEdit);
    grid->addWidget(FileEdit, 0, 1, 1, 2);
    OLSB = PlotSpeedButton(DataFilePanel, "OLSB", QStringLiteral("..."));
    OLSB->setToolTip(QStringLiteral("Browse..."));
    grid->addWidget(OLSB, 0, 3);
    // The items must stay in the order of PlotDelimiters, since LoadPages and WriteOutput
    // translate between the two by position alone: item 2, Tab, stands for the tab character at
    // index 2.
    DelimeterRG = new TRadioGroup(DataFilePanel, "DelimeterRG", QStringLiteral("Column delimiter"),
                                  {QStringLiteral("Space"), QStringLiteral("Colon"), QStringLiteral("Tab"),
                                   QStringLiteral("Semi-colon"), QStringLiteral("Comma")},
                                  3);
    DelimeterRG->SetItemIndex(0);
    grid->addWidget(DelimeterRG, 1, 0, 1, 4);
    DataCLB = new QListWidget(DataFilePanel);
    DataCLB->setObjectName(QStringLiteral("DataCLB"));
    grid->addWidget(DataCLB, 2, 0, 3, 3);
    SelectAllButton = Button(DataFilePanel, "SelectAllButton", QStringLiteral("&Select All"));
    ClearAllButton = Button(DataFilePanel, "ClearAllButton", QStringLiteral("&Clear All"));
    ViewFileButton = Button(DataFilePanel, "ViewFileButton", QStringLiteral("&View File..."));
    ViewFileButton->setEnabled(false);
    grid->addWidget(SelectAllButton, 2, 3);
    grid->addWidget(ClearAllButton, 3, 3);
    grid->addWidget(ViewFileButton, 4, 3, Qt::AlignTop);
    grid->setRowStretch(4, 1);
    layout->addWidget(DataFilePanel, 1);

    // Qt reports an item change for code as well as for the user. While FillDataList builds the
    // list the flag keeps its own changes out, so DataTicks holds only what was ticked or cleared
    // in this dialog, by hand or with the two buttons.
    connect(DataCLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* entry) {
        if (!FillingDataList)
            DataTicks[static_cast<const TDataChannel*>(entry->data(Qt::UserRole).value<void*>())] =
                entry->checkState() == Qt::Checked;
    });
    connect(SDOSCB, &QCheckBox::clicked, this, &TPlotDataForm::SDOSCBClick);
    connect(OLSB, &QToolButton::clicked, this, &TPlotDataForm::OLSBClick);
    connect(SelectAllButton, &QPushButton::clicked, this, [this] { SelectButtonClick(true); });
    connect(ClearAllButton, &QPushButton::clicked, this, [this] { SelectButtonClick(false); });
    return page;
}

// ---- Opening and closing -------------------------------------------------------------------------------

void TPlotDataForm::LoadPages()
{
    // This already selects the first sensor and fills the species, channel and unit controls for
    // it, so the page is complete even if no sensor was remembered.
    FillSensorList();
    if (TSensor* preselected = Platform->LastSensor) {
        // The remembered sensor is only looked up by its address among the listed ones. If it is
        // not in the list, the first sensor stays selected.
        const int entry = SensorCB->findData(QVariant::fromValue(static_cast<void*>(preselected)));
        if (entry >= 0) {
            SensorCB->setCurrentIndex(entry);
            SensorCBChange();
        }
    }
    if (FileEdit != nullptr) {
        // A delimiter that is not in the table falls back to item 0, Space. A stored ';' is found
        // at position 3 and selects Semi-colon.
        const auto* found = std::find(PlotDelimiters.begin(), PlotDelimiters.end(), Platform->Delimiter);
        DelimeterRG->SetItemIndex(found != PlotDelimiters.end() ? static_cast<int>(found - PlotDelimiters.begin()) : 0);
        FileEdit->setText(QString::fromStdString(Platform->DataFileName));
        SDOSCB->setChecked(Platform->SaveDataEachStep != 0);
        FillDataList();
        // Setting the check box from code sends no clicked signal, so the handler is called by
        // hand to bring the panel into line with the box.
        SDOSCBClick();
    }
    ApplySetAllRule(true);
    // A remembered Species page that has no sensor to show opens the Properties page.
    int page = std::clamp<int>(Plot->DialogPage, PropertiesPage, OutputPage);
    if (page == SpeciesPage && !SpeciesPageShown())
        page = PropertiesPage;
    PageControl->setCurrentIndex(page);
}

void TPlotDataForm::WriteOutput()
{
    if (FileEdit == nullptr)
        return;
    // The index is limited to the table before use; with no item chosen, an index of -1 becomes 0
    // and a space is stored.
    const int item = DelimeterRG->ItemIndex();
    Platform->SetDelimiter(
        PlotDelimiters[static_cast<std::size_t>(std::clamp(item, 0, int(PlotDelimiters.size()) - 1))]);
    std::string text = FileEdit->text().toStdString();
    // Only leading spaces are dropped: "  out.dat" becomes "out.dat", while spaces at the end
    // stay. Text made of spaces alone ends up empty and, like the untouched "*.*", clears the file
    // name.
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    if (text.empty() || text == "*.*")
        Platform->ClearDataFileName();
    else
        Platform->SetDataFileName(text);
    Platform->SetSaveDataEachStep(SDOSCB->isChecked() ? 1 : 0);
    // The channels are collected in list order, sensor by sensor. The entries hold plain pointers,
    // so this relies on FillChannelList having rebuilt the list after every change of channels
    // made in the dialog.
    std::vector<TDataChannel*> selected;
    for (int i = 0; i < DataCLB->count(); ++i) {
        const QListWidgetItem* entry = DataCLB->item(i);
        if (entry->checkState() == Qt::Checked)
            selected.push_back(static_cast<TDataChannel*>(entry->data(Qt::UserRole).value<void*>()));
    }
    Platform->SetSelectedData(selected);
}

void TPlotDataForm::StoreOnClose(bool)
{
    // The page is remembered whether the dialog was accepted or cancelled; the argument is ignored
    // on purpose, as the page is no part of the edits.
    Plot->SetDialogPage(PageControl->currentIndex());
}

// ---- Sensors page --------------------------------------------------------------------------------------

TSensor* TPlotDataForm::SensorOfEntry(int entry) const
{
    // The stored address is only compared and never followed before it is found on the platform.
    // The entry shown when there are no sensors carries no pointer, so it reads as null and gives
    // null back.
    auto* sensor = static_cast<TSensor*>(SensorCB->itemData(entry).value<void*>());
    const auto& sensors = Platform->GetSensors();
    // Only a sensor still on the platform: the entry may outlive it.
    return std::find(sensors.begin(), sensors.end(), sensor) != sensors.end() ? sensor : nullptr;
}

TDataChannel* TPlotDataForm::CurrentChannel() const
{
    return static_cast<TDataChannel*>(ChannelCB->currentData().value<void*>());
}

TConcentrationSensor* TPlotDataForm::LSSensor() const
{
    return dynamic_cast<TLSConcentrationSensor*>(Sensor);
}

int TPlotDataForm::SpeciesOfChannel() const
{
    const TConcentrationSensor* sensor = LSSensor();
    TDataChannel* channel = CurrentChannel();
    if (sensor == nullptr || channel == nullptr)
        return -1;
    // Entry 0 of the bus belongs to no species and from entry 1 on each species has four in a row:
    // 1 to 4 give species 0, 5 to 8 give species 1. A channel that is not found, or one past the
    // last species with remembered units, gives -1.
    const int index = sensor->GetDataBus().IndexOf(channel);
    const int species = index >= 1 ? (index - 1) / 4 : -1;
    return species < int(ConcentrationUnits.size()) ? species : -1;
}

bool TPlotDataForm::SpeciesPageShown() const
{
    return PageControl->isTabVisible(SpeciesPage);
}

void TPlotDataForm::ShowSpeciesPage(bool shown)
{
    PageControl->setTabVisible(SpeciesPage, shown);
}

void TPlotDataForm::ApplySetAllRule(bool withChannel)
{
    // Only the even entries of the channel list let the button show, 0, 2, 4 and so on, and only
    // when the caller asks for that test. The Species page must be shown and at least two species
    // ticked in either case.
    const bool evenChannel = ChannelCB->currentIndex() >= 0 && ChannelCB->currentIndex() % 2 == 0;
    SetAllButton->setVisible(SpeciesPageShown() && CheckedSpecies >= 2 && (!withChannel || evenChannel));
}

void TPlotDataForm::FillSensorList()
{
    SensorCB->clear();
    for (TSensor* sensor : Platform->GetSensors())
        SensorCB->addItem(QString::fromStdString(sensor->GetDisplayName()),
                          QVariant::fromValue(static_cast<void*>(sensor)));
    SensorCB->setMaxVisibleItems(std::max(1, SensorCB->count()));
    // Taken before the placeholder text is added below, because that text would count as an entry
    // and make an empty platform look as if it had a sensor.
    const bool any = SensorCB->count() > 0;
    RSB->setEnabled(any);
    SetControlEnabled(ChannelCB, CL, any);
    if (any) {
        SensorCB->setCurrentIndex(0);
        SensorCBChange();
    } else {
        Sensor = nullptr;
        SensorCB->addItem(QString::fromLatin1(NoSensorsText));
        SensorCB->setCurrentIndex(0);
        ShowSpeciesPage(false);
        FillChannelList(0);
    }
    ViewPlotButton->setEnabled(any);
}

void TPlotDataForm::SensorCBChange()
{
    // The species come before the channels: FillSpeciesList sets CheckedSpecies, and the channel
    // fill ends in ChannelCBChange, which reads that count to show or hide the button for all
    // species.
    Sensor = SensorOfEntry(SensorCB->currentIndex());
    const bool ls = LSSensor() != nullptr;
    ShowSpeciesPage(ls);
    ApplySetAllRule(Options.FullSetAllRuleOnSensorChange);
    if (ls)
        FillSpeciesList();
    FillChannelList(0);
}

void TPlotDataForm::FillChannelList(int entry)
{
    ChannelCB->clear();
    if (Sensor != nullptr) {
        TChannelMenu channels;
        Sensor->FillChannelCombo(channels);
        for (const TChannelMenuItem& item : channels)
            ChannelCB->addItem(QString::fromStdString(item.Name),
                               QVariant::fromValue(static_cast<void*>(item.Channel)));
        SECB->setCurrentIndex(Sensor->Enabled ? 1 : 0);
    }
    ChannelCB->setMaxVisibleItems(std::max(1, ChannelCB->count()));
    // An entry that no longer exists falls back to the first channel, and an empty list gets no
    // selection. With four channels, asking for entry 5 selects entry 0.
    ChannelCB->setCurrentIndex(entry >= 0 && entry < ChannelCB->count() ? entry : (ChannelCB->count() > 0 ? 0 : -1));
    ChannelCBChange();
    // Whatever changed the channels (a sensor added or removed, a species, a unit in a channel's name)
    // changes the data the file can hold.
    if (DataCLB != nullptr)
        FillDataList();
}

void TPlotDataForm::FillUnits(QComboBox* combo, TDataChannel* channel, int list)
{
    // Items are added to whatever the list holds, so the caller clears it first, and Sensor must
    // not be null. A unit index outside the list leaves nothing selected, which UnitsCBChange and
    // SetAllButtonClick take as no unit given.
    TUnitsCombo units;
    if (!Sensor->FillUnitsCombo(units, channel, list))
        return;
    for (const std::string& name : units.Items)
        combo->addItem(QString::fromStdString(name));
    combo->setMaxVisibleItems(std::max(1, units.DropDownCount));
    combo->setCurrentIndex(units.ItemIndex >= 0 && units.ItemIndex < combo->count() ? units.ItemIndex : -1);
}

void TPlotDataForm::ChannelCBChange()
{
    // Cleared before anything else, so that a list not filled below reports index -1 instead of a
    // unit of the previous channel.
    UCB1->clear();
    UCB2->clear();
    UCB3->clear();
    if (Sensor == nullptr) {
        UCB1->setEnabled(false);
        SECB->setCurrentIndex(-1);
        SECB->setEnabled(false);
        UCB2->setVisible(false);
        UCB3->setVisible(false);
        UL->setEnabled(false);
        SEL->setEnabled(false);
        ApplySetAllRule(true);
        return;
    }
    TDataChannel* channel = CurrentChannel();
    const bool ls = LSSensor() != nullptr;
    const bool ownsFirst = Sensor->OwnsChannel(channel, 0);
    UCB1->setEnabled(ownsFirst);
    if (ownsFirst)
        FillUnits(UCB1, channel, 0);
    // A mixing ratio ("ppbv", "ppmv") has no volume unit.
    const bool massUnit = UCB1->currentIndex() < FirstMixingRatioUnit;
    // For a sensor of the LS kind a mixing ratio hides the second list; for other sensors the list
    // stays visible but disabled and empty. If the first list is not owned its index is -1, which
    // passes as a mass unit, so the second list may show but cannot be used.
    const bool showSecond = Sensor->OwnsChannel(channel, 1) && (!ls || massUnit);
    UCB2->setVisible(showSecond);
    UCB2->setEnabled(showSecond && ownsFirst && massUnit);
    if (UCB2->isEnabled())
        FillUnits(UCB2, channel, 1);
    const bool showThird = Sensor->OwnsChannel(channel, 2);
    UCB3->setVisible(showThird);
    if (showThird)
        FillUnits(UCB3, channel, 2);
    UL->setEnabled(ownsFirst);
    SEL->setEnabled(true);
    SECB->setEnabled(true);
    ApplySetAllRule(true);
}

void TPlotDataForm::UnitsCBChange(int list)
{
    if (Sensor == nullptr)
        return;
    QComboBox* combo = list == 0 ? UCB1 : (list == 1 ? UCB2 : UCB3);
    if (combo->currentIndex() < 0)
        return;
    // The sensor takes the unit first, then the copy for the species is updated, and the channel
    // list is rebuilt last so that it shows the new names. The copies matter later, when
    // SpeciesCLBClickCheck passes them on for a species that is switched on again.
    Sensor->SelectUnits(CurrentChannel(), list, combo->currentIndex());
    const int species = SpeciesOfChannel();
    if (species >= 0) {
        const auto s = static_cast<std::size_t>(species);
        if (list == 0)
            ConcentrationUnits[s] = static_cast<uint8_t>(UCB1->currentIndex());
        else if (UCB2->currentIndex() >= 0)
            VolumeUnits[s] = static_cast<uint8_t>(UCB2->currentIndex());
    }
    // The channel names carry their units.
    FillChannelList(ChannelCB->currentIndex());
}

void TPlotDataForm::SECBChange()
{
    // Entry 0 is off and entry 1 is on, the same mapping FillChannelList uses when it shows the
    // sensor's state.
    if (Sensor != nullptr)
        Sensor->SetEnabled(SECB->currentIndex() != 0);
}

void TPlotDataForm::ASBClick()
{
    TSensorSelectionForm selection(this, Platform);
    selection.exec();
    // The lists are rebuilt whatever came of the selection, and the last entry is chosen even if
    // nothing was added. On a platform still without sensors that entry is the placeholder, and
    // SensorCBChange then sets Sensor to null.
    FillSensorList();
    SensorCB->setCurrentIndex(SensorCB->count() - 1);
    SensorCBChange();
}

void TPlotDataForm::RSBClick()
{
    TProject* project = Plot->GetProject();
    if (Sensor == nullptr || project == nullptr)
        return;
    TSensor* victim = Sensor;
    // Cleared before the sensor goes, so that a handler running during the deletion finds no
    // sensor instead of a freed one. FillSensorList sets it again from those that remain.
    Sensor = nullptr;
    // Its channels are freed with it: no tick may outlive them (nor pass to a channel made later).
    for (const TDataChannel* channel : victim->GetDataBus().GetChannels())
        DataTicks.erase(channel);
    // Sent, not posted: the sensor is gone once the call returns, and the lists are filled without it.
    project->SendMessage(WM_USER_DELETE_OBJECT, 0, 0, victim);
    FillSensorList();
    SensorCB->setCurrentIndex(SensorCB->count() - 1);
    SensorCBChange();
}

void TPlotDataForm::SetAllButtonClick()
{
    TConcentrationSensor* sensor = LSSensor();
    if (sensor == nullptr || UCB1->currentIndex() < 0)
        return;
    // Both units are read before the loop and given to every species slot, measured or not, so a
    // species ticked later starts with them too. With a mixing ratio the volume list is empty and
    // gives -1, and the volume units stay as they are.
    const int concentration = UCB1->currentIndex();
    const int volume = UCB2->currentIndex();
    for (int species = 0; species < int(ConcentrationUnits.size()); ++species) {
        const auto s = static_cast<std::size_t>(species);
        sensor->SetConcentrationUnits(species, concentration);
        ConcentrationUnits[s] = static_cast<uint8_t>(concentration);
        if (volume >= 0) {
            sensor->SetVolumeUnits(species, volume);
            if (concentration < FirstMixingRatioUnit)
                VolumeUnits[s] = static_cast<uint8_t>(volume);
        }
    }
    FillChannelList(0);
}

// ---- Species page --------------------------------------------------------------------------------------

void TPlotDataForm::FillSpeciesList()
{
    TConcentrationSensor* sensor = LSSensor();
    if (sensor == nullptr)
        return;
    // Slots past the offered species stay unticked. The remembered units are read afresh from this
    // sensor, replacing those of the sensor shown before.
    TSpeciesChecks checks{};
    for (int species = 0; species < OfferedSpeciesCount; ++species) {
        const auto s = static_cast<std::size_t>(species);
        checks[s] = sensor->MeasuresSpecies(species);
        ConcentrationUnits[s] = sensor->GetConcentrationUnits(species);
        VolumeUnits[s] = sensor->GetVolumeUnits(species);
    }
    SpeciesCLB->Load(TracerNames(), checks);
    const TSpeciesChecks shown = SpeciesCLB->Checks();
    CheckedSpecies = static_cast<int>(std::count(shown.begin(), shown.end(), true));
    ApplySetAllRule(true);
}

void TPlotDataForm::SpeciesCLBClickCheck()
{
    const TSpeciesChecks checks = SpeciesCLB->Checks();
    CheckedSpecies = static_cast<int>(std::count(checks.begin(), checks.end(), true));
    ApplySetAllRule(true);
    TConcentrationSensor* sensor = LSSensor();
    if (sensor == nullptr)
        return;
    // The gases switched on first, then the others go: the sensor never measures nothing on the way.
    // A gas it measures already keeps its value.
    for (int species = 0; species < OfferedSpeciesCount; ++species) {
        const auto s = static_cast<std::size_t>(species);
        if (checks[s] && !sensor->MeasuresSpecies(species))
            sensor->AddSpecies(species, ConcentrationUnits[s], 0.0, VolumeUnits[s]);
    }
    // If the sensor measures species 0 and the ticks now name only species 1, the loop above has
    // added 1 and this one removes 0. Both loops ask the sensor first, so a species whose tick did
    // not change is left alone.
    for (int species = 0; species < OfferedSpeciesCount; ++species)
        if (!checks[static_cast<std::size_t>(species)] && sensor->MeasuresSpecies(species))
            sensor->RemoveSpecies(species);
    FillChannelList(0);
}

// ---- Output page ---------------------------------------------------------------------------------------

void TPlotDataForm::FillDataList()
{
    // The flag is set for the whole method and put back on every way out. It is needed because an
    // entry gets its check state before its channel pointer, so a change recorded at that moment
    // would go under a null channel.
    const QScopedValueRollback<bool> filling(FillingDataList, true);
    DataCLB->clear();
    for (TSensor* sensor : Platform->GetSensors()) {
        for (int i = 0; i < sensor->GetDataBus().Count(); ++i) {
            TDataChannel* channel = sensor->GetDataBus().GetChannel(i);
            if (channel == nullptr || channel == sensor->GetHeightChannel() || !sensor->IsChannelActive(i))
                continue;
            auto* entry =
                new QListWidgetItem(QString::fromStdString(sensor->GetDisplayName() + ": " + channel->Label), DataCLB);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            // A tick made in this dialog wins over the selection stored on the platform, which is
            // only the starting point. So a channel the user cleared stays cleared when a unit
            // change rebuilds the list.
            const auto tick = DataTicks.find(channel);
            const bool ticked = tick != DataTicks.end() ? tick->second : Platform->IsDataSelected(channel);
            entry->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(channel)));
        }
    }
}

void TPlotDataForm::SDOSCBClick()
{
    // Switching saving off only greys the panel. Its contents stay, and WriteOutput still stores
    // the file name, delimiter and selected channels along with the switch.
    const bool on = SDOSCB->isChecked();
    DataFilePanel->setEnabled(on);
    ViewFileButton->setEnabled(false);
    DataCLB->update();
}

void TPlotDataForm::SelectButtonClick(bool all)
{
    // Each change goes through the item handler as if made by hand, so it lands in DataTicks and
    // survives the next rebuild of the list.
    for (int i = 0; i < DataCLB->count(); ++i)
        DataCLB->item(i)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
}

void TPlotDataForm::OLSBClick()
{
    // A reference into the session's settings, so the assignment further down changes the
    // remembered folder at once, even if the dialog is cancelled later.
    std::string& folder = Session().Program.Folders.DataOutputFolder;
    TFileQuestion question;
    question.Title = "Output Data File";
    question.Filter = "(*.*)|*.*";
    question.FileName = AbbreviateFileName(FileEdit->text().toStdString(), 260);
    question.InitialFolder = folder;
    // The file may exist or not: a name is only being chosen here and nothing is written yet, so
    // there is no question about replacing it.
    question.OverwritePrompt = false;
    question.MustExist = false;
    if (!CurrentPrompter().SaveFileName(question))
        return;
    // Reached only when a name was chosen; a dismissed question leaves both the folder and the
    // field alone. The name goes no further than the field until WriteOutput passes it to the
    // platform.
    folder = ExtractDirectory(question.FileName);
    FileEdit->setText(QString::fromStdString(question.FileName));
}
