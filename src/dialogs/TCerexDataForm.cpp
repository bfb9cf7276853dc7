/*
 * Lets the user choose and check a Cerex data file, place the sensors it feeds and set the
 * device's options. The constructor builds three tabs from the device and re-reads the remembered
 * file. Checks run through CheckCerexFile, which records the outcome in the working folder, name
 * and path and then refills the connection tree and sensor list. The sensor page holds one sensor
 * at a time by id, so its edits must be stored before another is shown or a check runs. Positions,
 * cable visibility and update mode act at once, while most other values wait for WriteBack.
 */
#include "dialogs/TCerexDataForm.h"

#include "controls/TFileViewForm.h"
#include "controls/TNumberEdit.h"
#include "devices/TCerexDataFile.h"
#include "devices/TCerexSensorFileData.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platforms/TLinePlatform.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "mapobjects/GridPixels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Unit index preselected in the height combos when no sensor supplies its own.
constexpr int MetreUnit = 2;
// Longest form of the path kept in WorkingName; WorkingPath keeps the path uncut.
constexpr int DisplayedPathLength = 260;
// Menu item whose check mark tells whether connections are visible. It is read at opening and
// compared again when the dialog is undone.
const std::string VisibilityItem = "VDCMI";

std::string Trimmed(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

void Message(const std::string& text)
{
    CurrentPrompter().MessageBox(text, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
}

// Restores the wait cursor's predecessor on every way out of a check.
struct TWaitCursor
{
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. A copy of this
    // object would pop twice, so keep it as a plain local variable.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The pages come first because loading the remembered file writes into their widgets. The tree and
// the sensor list are filled last, after the sensors have been attached again, so that they show
// the restored connections.
TCerexDataForm::TCerexDataForm(QWidget* parent, TCerexDataFile* device)
    : TPropertyDialog(parent, "TCerexDataForm", "IDH_CEREXDATAFILE"), Device(device)
{
    Watch(device);
    setWindowTitle(QStringLiteral("Cerex Data File"));
    // Both flags start false and the reload below leaves them so. Opening the dialog and pressing
    // OK without a check therefore leaves FilePending false.
    FileAccepted = false;
    AnalysisRequested = false;

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(MakeFilePage(), QStringLiteral("  &File"));
    PageControl->addTab(MakeSensorsPage(), QStringLiteral("&Sensors"));
    PageControl->addTab(MakeOptionsPage(), QStringLiteral("&Options"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    outer->addLayout(MakeButtonRow());

    // The remembered file, when it is still where the device left it.
    const std::string path = TrimDataText(Device->FullPath);
    // Drops the initial "*.*" text. This raises textChanged, whose handler uses buttons made in
    // MakeFilePage, so it cannot move above the page building.
    FileNameEdit->clear();
    if (!path.empty() && QFileInfo(QString::fromStdString(path)).isFile()) {
        FileNameEdit->setText(QString::fromStdString(path));
        std::vector<std::vector<std::string>> rows;
        // The result is not kept: the rows go to the preview, and FileAccepted remains false until
        // the user runs a check.
        Device->CheckFile(path, Device, &rows);
        // The parse made new file sensors: they find their map sensors by the cables again.
        ScanAllMapSensors();
        AttachFromConnections(Device);
        ShowPreview(rows);
    }
    // The working values start as the device's own, so OK without a new check writes the same file
    // back. CheckCerexFile replaces or empties them and WriteBack hands them over.
    WorkingFolder = Device->Folder;
    WorkingName = Device->FileName;
    WorkingPath = Device->FullPath;

    // Snapshots for UndoLiveEdits, taken before the user can click the cable option, which changes
    // the device at once.
    SavedHideCables = Device->HideCables;
    SavedConnectionsVisible = CurrentShellView().IsMenuItemChecked(VisibilityItem);
    if (Device->GetProject() != nullptr)
        SavedCategories = Device->GetProject()->CategoryVisible;

    FillConnectionsTree();
    FillSensorCombo();
    SetButtonStates(false);
    // A nonzero stored page means the Connections tab, so a stored 3 also gives index 1.
    FilePageControl->setCurrentIndex(Device->FilePage != 0 ? 1 : 0);
    // A stored page outside the three tabs is pulled to the nearest one: 5 opens Options.
    PageControl->setCurrentIndex(std::clamp(Device->DialogPage, 0, 2));
}

// ---- The pages ----------------------------------------------------------------------------------------

QWidget* TCerexDataForm::MakeFilePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* fileBox = new QGroupBox(QStringLiteral("Data &file"), page);
    fileBox->setObjectName(QStringLiteral("FGB"));
    auto* fileRow = new QHBoxLayout(fileBox);
    FileNameEdit = new QLineEdit(QStringLiteral("*.*"), fileBox);
    MarkAsPath(FileNameEdit);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    // Confirming a typed name checks the file without analysis. Browsed is cleared first so that a
    // failed open is reported without the extra in-use text, which is kept for names picked in the
    // file dialog.
    new TEnterSwallower(FileNameEdit, [this] {
        Browsed = false;
        CheckCerexFile(false);
    });
    // Runs for changes made by code too, such as clear and setText. SetButtonStates uses the
    // buttons and UpdateRG created further down, so the text must not change before this method
    // has finished.
    connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { SetButtonStates(false); });
    fileRow->addWidget(FileNameEdit, 1);
    BrowseButton = MakeButton(fileBox, "BrowseButton", QStringLiteral("&Browse..."));
    fileRow->addWidget(BrowseButton);
    ViewSB = MakeButton(fileBox, "ViewSB", QStringLiteral("&View..."));
    fileRow->addWidget(ViewSB);
    layout->addWidget(fileBox);
    connect(BrowseButton, &QPushButton::clicked, this, &TCerexDataForm::BrowseButtonClick);
    connect(ViewSB, &QPushButton::clicked, this, &TCerexDataForm::ViewSBClick);

    FilePageControl = new QTabWidget(page);
    FilePageControl->setObjectName(QStringLiteral("FilePageControl"));
    auto* dataPage = new QWidget;
    dataPage->setObjectName(QStringLiteral("DTS"));
    auto* dataLayout = new QVBoxLayout(dataPage);
    StringGrid = MakePreviewGrid(dataPage, DataPreviewRows, DataPreviewColumns);
    StringGrid->setAutoFillBackground(true);
    StringGrid->setBackgroundRole(QPalette::ToolTipBase);
    dataLayout->addWidget(StringGrid);
    FilePageControl->addTab(dataPage, QStringLiteral("  &Data"));
    auto* connectionsPage = new QWidget;
    connectionsPage->setObjectName(QStringLiteral("CTS"));
    auto* connectionsLayout = new QVBoxLayout(connectionsPage);
    // The dialog owns the model, since a Qt view does not take ownership of the model it is given.
    ConnectionsModel = new QStandardItemModel(this);
    InputFileTreeView = new QTreeView(connectionsPage);
    InputFileTreeView->setObjectName(QStringLiteral("InputFileTreeView"));
    InputFileTreeView->setModel(ConnectionsModel);
    InputFileTreeView->setHeaderHidden(true);
    InputFileTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InputFileTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    InputFileTreeView->setMouseTracking(true);
    connectionsLayout->addWidget(InputFileTreeView);
    FilePageControl->addTab(connectionsPage, QStringLiteral("&Connections"));
    layout->addWidget(FilePageControl, 1);

    auto* row = new QHBoxLayout;
    ClearButton = MakeButton(page, "ClearButton", QStringLiteral("&Clear All"));
    UpdateButton = MakeButton(page, "UpdateButton", QStringLiteral("&Update"));
    row->addWidget(ClearButton);
    row->addWidget(UpdateButton);
    row->addStretch(1);
    UL = MakeLabel(page, "UL", QStringLiteral("Update mode:"));
    row->addWidget(UL);
    UpdateRG = new TRadioGroup(page, "UpdateRG", QString(), {QStringLiteral("As required"), QStringLiteral("Show all")}, 2);
    // Mode 0 selects "As required"; a stored value other than 0 selects "Show all".
    UpdateRG->SetItemIndex(Device->UpdateMode == 0 ? 0 : 1);
    row->addWidget(UpdateRG);
    layout->addLayout(row);
    connect(ClearButton, &QPushButton::clicked, this, &TCerexDataForm::ClearButtonClick);
    // Update is the same check as a typed name, but with analysis: the device applies the file
    // instead of merely checking it.
    connect(UpdateButton, &QPushButton::clicked, this, [this] { CheckCerexFile(true); });
    connect(UpdateRG, &TRadioGroup::Clicked, this,
            [this](int index) { Device->SetUpdateMode(static_cast<uint8_t>(index)); });
    return page;
}

// Builds the sonic group from the device and two alternative panels for concentration sensors. The
// panels stay empty and hidden here; ConcentrationSensorCBChange fills and shows the one that fits
// the chosen sensor.
QWidget* TCerexDataForm::MakeSensorsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const std::vector<std::string> heightUnits(HeightUnitNames.begin(), HeightUnitNames.end());

    // The sonic anemometer; without one the group shows the values a new one would take.
    SAGB = new QGroupBox(QStringLiteral("&Sonic anemometer"), page);
    SAGB->setObjectName(QStringLiteral("SAGB"));
    auto* sonicGrid = new QGridLayout(SAGB);
    TSonicAnemometer* sonic = Device->Sonic;
    sonicGrid->addWidget(MakeLabel(SAGB, "L2", QStringLiteral("Height:"), QStringLiteral("Sensor height above ground")), 0, 0);
    HNE = MakeNumberEdit(SAGB, {"HNE", esPositiveDouble, 2, 4});
    sonicGrid->addWidget(HNE, 0, 1);
    HCB = MakeUnitCombo(SAGB, "HCB", heightUnits, sonic != nullptr ? sonic->HeightUnits : MetreUnit);
    sonicGrid->addWidget(HCB, 0, 2);
    sonicGrid->addWidget(MakeLabel(SAGB, "Label3", QStringLiteral("Offset angle:")), 1, 0);
    DONE = MakeNumberEdit(SAGB, {"DONE", esDouble, 1, 4});
    sonicGrid->addWidget(DONE, 1, 1);
    auto* degrees = new QHBoxLayout;
    degrees->addWidget(MakeLabel(SAGB, "Label5", QStringLiteral("o")));
    degrees->addWidget(MakeLabel(SAGB, "Label4", QStringLiteral("E of N")));
    degrees->addStretch(1);
    sonicGrid->addLayout(degrees, 1, 2);
    RotateCB = new QCheckBox(QStringLiteral("Adjust <w> to zero"), SAGB);
    RotateCB->setObjectName(QStringLiteral("RotateCB"));
    sonicGrid->addWidget(RotateCB, 2, 0, 1, 3);
    sonicGrid->setColumnStretch(3, 1);
    HNE->SetValue(sonic != nullptr ? sonic->GetHeightInUnits() : 1.5);
    // The device holds the offset in radians and the dialog shows degrees: pi/2 appears as 90.
    // WriteBack converts it back.
    DONE->SetValue(sonic != nullptr ? sonic->DirectionOffset * 180.0 / std::numbers::pi : 0.0);
    RotateCB->setChecked(sonic == nullptr || sonic->VerticalRotation);
    // Without an anemometer the values are for display only; WriteBack skips them on the same null
    // test.
    SAGB->setEnabled(sonic != nullptr);
    layout->addWidget(SAGB);

    ConcentrationSensorGB = new QGroupBox(QStringLiteral("&Concentration sensor"), page);
    ConcentrationSensorGB->setObjectName(QStringLiteral("ConcentrationSensorGB"));
    auto* sensorLayout = new QVBoxLayout(ConcentrationSensorGB);
    ConcentrationSensorCB = new QComboBox(ConcentrationSensorGB);
    ConcentrationSensorCB->setObjectName(QStringLiteral("ConcentrationSensorCB"));
    sensorLayout->addWidget(ConcentrationSensorCB);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // FillSensorCombo has to call the handler itself.
    connect(ConcentrationSensorCB, &QComboBox::activated, this, &TCerexDataForm::ConcentrationSensorCBChange);

    PointConcentrationSensorPanel = new QWidget(ConcentrationSensorGB);
    PointConcentrationSensorPanel->setObjectName(QStringLiteral("PointConcentrationSensorPanel"));
    auto* pointGrid = new QGridLayout(PointConcentrationSensorPanel);
    QWidget* point = PointConcentrationSensorPanel;
    pointGrid->addWidget(MakeLabel(point, "Label1", QStringLiteral("Location:")), 0, 0);
    pointGrid->addWidget(MakeLabel(point, "L5", QStringLiteral("X:")), 0, 1);
    XNE = MakeNumberEdit(point, {"XNE", esDouble, 2, 2});
    pointGrid->addWidget(XNE, 0, 2);
    pointGrid->addWidget(MakeLabel(point, "L6", QStringLiteral("Y:")), 0, 3);
    YNE = MakeNumberEdit(point, {"YNE", esDouble, 2, 2});
    pointGrid->addWidget(YNE, 0, 4);
    const TMapGrid* grid = GridOf(Device);
    GridUnitsLabel =
        MakeLabel(point, "GridUnitsLabel", grid != nullptr ? QString::fromStdString(grid->GetUnitName()) : QString());
    pointGrid->addWidget(GridUnitsLabel, 0, 5);
    pointGrid->addWidget(MakeLabel(point, "Label2", QStringLiteral("Height:"), QStringLiteral("Sensor height above ground")), 1, 0);
    PCSHNE = MakeNumberEdit(point, {"PCSHNE", esPositiveDouble, 2, 4});
    pointGrid->addWidget(PCSHNE, 1, 2);
    PCSHCB = MakeUnitCombo(point, "PCSHCB", heightUnits, MetreUnit);
    pointGrid->addWidget(PCSHCB, 1, 4);
    pointGrid->setColumnStretch(6, 1);
    // An explicit hide makes isHidden() true even before the dialog is on screen. ShownSensor
    // relies on that to tell that no sensor is loaded yet.
    point->hide();
    sensorLayout->addWidget(point);
    // Position edits move the sensor's platform on the map at once; WriteBack does not store them
    // again.
    connect(XNE, &TNumberEdit::OnValueUpdate, this, &TCerexDataForm::MovePointSensor);
    connect(YNE, &TNumberEdit::OnValueUpdate, this, &TCerexDataForm::MovePointSensor);
    // Leaving the unit combo stores the height in the unit chosen.
    connect(PCSHCB, &QComboBox::activated, this, [this] { StoreShownEdits(false); });

    LineConcentrationSensorPanel = new QWidget(ConcentrationSensorGB);
    LineConcentrationSensorPanel->setObjectName(QStringLiteral("LineConcentrationSensorPanel"));
    QWidget* line = LineConcentrationSensorPanel;
    auto* lineGrid = new QGridLayout(line);
    // Adds one coordinate: the label goes in the given column and the edit in the next. Column 1
    // is labelled X and other columns Y, so StartYNE at column 3 gets "Y:" there and its edit in
    // column 4.
    const auto coordinate = [&](const char* label, const char* name, int row, int column) {
        lineGrid->addWidget(MakeLabel(line, label, column == 1 ? QStringLiteral("X:") : QStringLiteral("Y:")), row, column);
        TNumberEdit* edit = MakeNumberEdit(line, {name, esDouble, 1, 3});
        lineGrid->addWidget(edit, row, column + 1);
        return edit;
    };
    lineGrid->addWidget(MakeLabel(line, "Label7", QStringLiteral("Start:")), 0, 0);
    StartXNE = coordinate("XLabel", "StartXNE", 0, 1);
    StartYNE = coordinate("YLabel", "StartYNE", 0, 3);
    lineGrid->addWidget(MakeLabel(line, "L7", QStringLiteral("End:")), 1, 0);
    EndXNE = coordinate("EndXLabel", "EndXNE", 1, 1);
    EndYNE = coordinate("EndYLabel", "EndYNE", 1, 3);
    lineGrid->addWidget(MakeLabel(line, "LocationUnitsLabel",
                                  grid != nullptr ? QString::fromStdString(grid->GetUnitName()) : QStringLiteral("m")),
                        0, 5);
    lineGrid->addWidget(MakeLabel(line, "Label6", QStringLiteral("Start Height:")), 2, 0);
    StartHtNE = MakeNumberEdit(line, {"StartHtNE", esPositiveDouble, 2, 4});
    lineGrid->addWidget(StartHtNE, 2, 2);
    lineGrid->addWidget(MakeLabel(line, "L3", QStringLiteral("End Height:")), 2, 3);
    EndHtNE = MakeNumberEdit(line, {"EndHtNE", esPositiveDouble, 2, 4});
    lineGrid->addWidget(EndHtNE, 2, 4);
    LCSHCB = MakeUnitCombo(line, "LCSHCB", heightUnits, MetreUnit);
    lineGrid->addWidget(LCSHCB, 2, 5);
    lineGrid->addWidget(MakeLabel(line, "L8", QStringLiteral("Points:")), 3, 0);
    SubdivisionsNE = MakeNumberEdit(line, {"SubdivisionsNE", esWhole, 0, 0, false, false, 1.0});
    SubdivisionsNE->SetDefaultValue(20);
    lineGrid->addWidget(SubdivisionsNE, 3, 2);
    lineGrid->setColumnStretch(6, 1);
    line->hide();
    sensorLayout->addWidget(line);
    // The flag names the end to move: true for the start, false for the end point. Either
    // coordinate's change sends both coordinates of that end.
    connect(StartXNE, &TNumberEdit::OnValueUpdate, this, [this] { MoveLineEnd(true); });
    connect(StartYNE, &TNumberEdit::OnValueUpdate, this, [this] { MoveLineEnd(true); });
    connect(EndXNE, &TNumberEdit::OnValueUpdate, this, [this] { MoveLineEnd(false); });
    connect(EndYNE, &TNumberEdit::OnValueUpdate, this, [this] { MoveLineEnd(false); });
    sensorLayout->addStretch(1);
    layout->addWidget(ConcentrationSensorGB, 1);
    return page;
}

QWidget* TCerexDataForm::MakeOptionsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    AURG = new TRadioGroup(page, "AURG", QStringLiteral("&Source update mode"),
                           {QStringLiteral("&All sources have the same species; Vortisan will automatically update them"),
                            QStringLiteral("&Different sources may emit different species; I will update them manually")},
                           1);
    // Index 0 is the automatic choice. WriteBack uses it for both SetAutoConfigure and
    // SetAutoSourceSpecies, so the two settings leave this dialog equal.
    AURG->SetItemIndex(Device->AutoSourceSpecies ? 0 : 1);
    layout->addWidget(AURG);
    HDCRG = new TRadioGroup(page, "HDCRG", QStringLiteral("&Data connection visibility"),
                            {QStringLiteral("&Hide cables"), QStringLiteral("&Show cables")}, 2);
    HDCRG->SetItemIndex(Device->HideCables ? 0 : 1);
    layout->addWidget(HDCRG);
    // Acts on the device immediately, so that the map shows the choice while the dialog is open;
    // UndoLiveEdits puts back the saved state.
    connect(HDCRG, &TRadioGroup::Clicked, this, [this](int index) { Device->SetHideCables(index == 0); });

    auto* tracking = new QGroupBox(QStringLiteral("&Horizontal tracking distance"), page);
    tracking->setObjectName(QStringLiteral("GroupBox3"));
    auto* trackingRow = new QHBoxLayout(tracking);
    MTDRB = new QRadioButton(QStringLiteral("&Minimum"), tracking);
    MTDRB->setObjectName(QStringLiteral("MTDRB"));
    UDTDRB = new QRadioButton(QStringLiteral("&User-defined:"), tracking);
    UDTDRB->setObjectName(QStringLiteral("UDTDRB"));
    HTDNE = MakeNumberEdit(tracking, {"HTDNE", esPositiveDouble, 1, 1});
    HTDNE->SetDefaultValue(500);
    ML = MakeLabel(tracking, "ML", QStringLiteral("m"));
    trackingRow->addWidget(MTDRB);
    trackingRow->addWidget(UDTDRB);
    trackingRow->addWidget(HTDNE);
    trackingRow->addWidget(ML);
    trackingRow->addStretch(1);
    layout->addWidget(tracking);
    (Device->UserTrackingDistance ? UDTDRB : MTDRB)->setChecked(true);
    // The distance must be in the field before TrackingDistanceClick runs, because that method
    // reads it and then either keeps or blanks it.
    HTDNE->SetValue(Device->TrackingDistance);
    // Called by hand because setChecked does not raise the clicked signals connected below.
    TrackingDistanceClick();
    connect(MTDRB, &QRadioButton::clicked, this, &TCerexDataForm::TrackingDistanceClick);
    connect(UDTDRB, &QRadioButton::clicked, this, &TCerexDataForm::TrackingDistanceClick);

    TDCRG = new TRadioGroup(page, "TDCRG", QStringLiteral("&Touchdown catalog mode"),
                            {QStringLiteral("&Standard"), QStringLiteral("&Specified"), QStringLiteral("&None")}, 3);
    // Modes 0 and 1 keep their index and higher values select "None": a stored 7 gives index 2.
    TDCRG->SetItemIndex(Device->CatalogMode <= 1 ? Device->CatalogMode : 2);
    layout->addWidget(TDCRG);
    PressureRG = new TRadioGroup(page, "PressureRG", QStringLiteral("&Atmospheric pressure"),
                                 {QStringLiteral("From &sensor"), QStringLiteral("From &elevation")}, 2);
    PressureRG->SetItemIndex(Device->UsePressureSensor ? 0 : 1);
    layout->addWidget(PressureRG);
    auto* logger = new QGroupBox(QStringLiteral("Data logger"), page);
    logger->setObjectName(QStringLiteral("GroupBox1"));
    auto* loggerRow = new QHBoxLayout(logger);
    CreateDataLoggerCB = new QCheckBox(QStringLiteral("Create and connect output data file"), logger);
    CreateDataLoggerCB->setObjectName(QStringLiteral("CreateDataLoggerCB"));
    CreateDataLoggerCB->setChecked(Device->CreateOutputFile);
    loggerRow->addWidget(CreateDataLoggerCB);
    layout->addWidget(logger);
    layout->addStretch(1);
    return page;
}

// Enables the distance field for the user-defined choice and blanks it for the minimum. The value
// is read before the field's state changes, so with 500 entered the user-defined choice shows 500
// again. Blanking loses nothing in the device, since WriteBack stores the distance only for the
// user-defined choice.
void TCerexDataForm::TrackingDistanceClick()
{
    const bool user = UDTDRB->isChecked();
    const double value = HTDNE->GetValue();
    SetControlEnabled(HTDNE, ML, user);
    if (user)
        HTDNE->SetValue(value);
    else
        HTDNE->clear();
}

// ---- The file -----------------------------------------------------------------------------------------

void TCerexDataForm::ShowPreview(const std::vector<std::vector<std::string>>& rows)
{
    ShowPreviewRows(StringGrid, rows, DataPreviewColumns);
}

// Sets the buttons from the name and the last check. Checked never goes back to false once set. A
// new name enables Update at first; after a refused check Update stays disabled while the name is
// edited, until a later check accepts a file. View and Clear follow the name throughout.
void TCerexDataForm::SetButtonStates(bool afterCheck)
{
    // A name of spaces counts as empty, just as in CheckCerexFile, which trims before testing.
    const bool named = !FileNameEdit->text().trimmed().isEmpty();
    // Until the first check Update follows the name; afterwards, whether the check accepted the file.
    Checked = Checked || afterCheck;
    UpdateButton->setEnabled(Checked ? FileAccepted : named);
    ViewSB->setEnabled(named);
    ClearButton->setEnabled(named);
    UpdateRG->setEnabled(UpdateButton->isEnabled());
    SetControlEnabled(UpdateRG, UL, UpdateButton->isEnabled());
}

// Common path for Enter, Browse, Update and Clear. It stores the shown sensor's edits, reads the
// file, records the outcome in the working values and refreshes the page. With analyse the device
// applies the file; otherwise the file is only checked.
void TCerexDataForm::CheckCerexFile(bool analyse)
{
    TWaitCursor wait;
    // Lets pending repaints and other events run before the file is read, as the event loop stands
    // still during the parse.
    QApplication::processEvents();
    // A check with analysis may delete the shown sensor: its edits go first, and it is forgotten.
    StoreShownEdits(true);
    AnalysisRequested = analyse;
    // Blanks the grid first, so an empty name or a failed read does not leave the previous file's
    // rows on view.
    ShowPreview({});
    const std::string name = Trimmed(FileNameEdit);
    try {
        // An empty name is not an error: the device is not called, no message appears, and the
        // emptied working values mean that OK stores no file.
        if (name.empty()) {
            WorkingFolder.clear();
            WorkingName.clear();
            WorkingPath.clear();
            ConnectionsModel->clear();
            FileAccepted = false;
        } else {
            std::vector<std::vector<std::string>> rows;
            const int8_t result =
                analyse ? Device->ApplyFile(name, true, &rows) : Device->CheckFile(name, Device, &rows);
            ShowPreview(rows);
            // 1 means accepted and 0 means the header was not valid, with the device's status
            // added to the message. Other results are reported as a failure to open.
            if (result == 1) {
                // absolutePath leaves off the closing slash, so it is added: "C:/data/run.txt"
                // gives "C:/data/".
                WorkingFolder = QFileInfo(QString::fromStdString(name)).absolutePath().toStdString() + "/";
                WorkingName = AbbreviateFileName(name, DisplayedPathLength);
                WorkingPath = name;
                FileAccepted = true;
            } else {
                // A refused file empties the working values instead of leaving the earlier ones,
                // so OK cannot pair the device with a file the page no longer shows.
                WorkingFolder.clear();
                WorkingName.clear();
                WorkingPath.clear();
                FileAccepted = false;
                if (result == 0)
                    Message(NotValidText + Device->GetHeaderStatusText() + ").");
                else
                    Message(OpenFailedText + (Browsed ? InUseText : std::string()));
            }
        }
    } catch (const std::exception&) {
        // An exception ends here and counts as a refused file. With both flags false, WriteBack
        // leaves FilePending false.
        FileAccepted = false;
        AnalysisRequested = false;
    }
    // Passing true makes Update depend on FileAccepted from now on, so the flag must already hold
    // this check's outcome.
    SetButtonStates(true);
    // Reading the file can replace channels and sensors, so the tree and the list are rebuilt even
    // after a refusal.
    FillConnectionsTree();
    FillSensorCombo();
    // The flag covers one check only; a later Update of the same name must not inherit it.
    Browsed = false;
}

// Picks a file and checks it without analysis. The folder is remembered for the next question even
// if the check then refuses the file; cancelling the question changes nothing.
void TCerexDataForm::BrowseButtonClick()
{
    auto& folders = Session().Program.Folders;
    TFileQuestion question;
    question.Title = "Open Cerex Data File";
    question.Filter = "(*.*)|*.*";
    question.InitialFolder = folders.DataInputFolder;
    question.MustExist = true;
    if (!CurrentPrompter().OpenFileName(question) || question.FileName.empty())
        return;
    folders.DataInputFolder = QFileInfo(QString::fromStdString(question.FileName)).absolutePath().toStdString() + "/";
    FileNameEdit->setText(QString::fromStdString(question.FileName));
    // Set just before the check, which reads it when an open fails and clears it at the end.
    Browsed = true;
    CheckCerexFile(false);
}

void TCerexDataForm::ViewSBClick()
{
    const QString name = FileNameEdit->text();
    // Wildcards do not name a single file, so a text such as "*.*" brings the request to select a
    // file first.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        Message(SelectFirstText);
        return;
    }
    OpenFileViewer(name.toStdString(), DataPreviewColumns, Device->ColumnDelimiter, this, false);
}

// Runs the empty-name branch of the check, which resets the working values and sets
// AnalysisRequested without calling ApplyFile. ClearFile then empties the device itself. The check
// has already filled the tree and the list from the device before that, so both are filled again
// afterwards.
void TCerexDataForm::ClearButtonClick()
{
    FileNameEdit->clear();
    CheckCerexFile(true);
    Device->ClearFile();
    FillConnectionsTree();
    FillSensorCombo();
    // Analysis stays requested: after OK the device checks its now empty file once more.
}

// Lists the bus columns with the channels each one feeds. A column with no channel or no targets
// still gets its row, which keeps row and column in step: bus index 0 is always row 0 and is
// labelled 1.
void TCerexDataForm::FillConnectionsTree()
{
    ConnectionsModel->clear();
    const TDataBus& bus = Device->GetDataBus();
    for (int c = 0; c < bus.Count(); ++c) {
        std::vector<TDataChannel*> targets;
        if (const TDataChannel* channel = bus.GetChannel(c))
            for (int t = 0; t < channel->GetOutputCount(); ++t)
                if (TDataChannel* target = channel->GetOutputTarget(t))
                    targets.push_back(target);
        ConnectionsModel->appendRow(
            MakeColumnNode(QString::number(c + 1), targets, QString(), [](TDataChannel* target) {
                return QString::fromStdString(TChannelTreeModel::ConnectionText(target));
            }));
    }
    InputFileTreeView->expandAll();
    // An empty bus leaves no row to select.
    if (ConnectionsModel->rowCount() > 0)
        InputFileTreeView->setCurrentIndex(ConnectionsModel->index(0, 0));
}

// ---- The sensors --------------------------------------------------------------------------------------

void TCerexDataForm::FillSensorCombo()
{
    // The device's list is brought up to date first, as the check that led here may have added or
    // removed sensors.
    Device->RefreshAssignedSensors();
    ConcentrationSensorCB->clear();
    // Items carry the object id and not a pointer, so a sensor deleted later is found missing on
    // lookup instead of being reached through a stale address.
    for (TLSConcentrationSensor* sensor : Device->AssignedSensors)
        ConcentrationSensorCB->addItem(QString::fromStdString(sensor->GetDisplayName()), sensor->ObjectId);
    const int count = ConcentrationSensorCB->count();
    ConcentrationSensorGB->setTitle(count >= 2 ? QStringLiteral("&Concentration sensors")
                                               : QStringLiteral("&Concentration sensor"));
    if (count > 0) {
        // Selecting by code does not raise activated, hence the direct call that loads the first
        // sensor.
        ConcentrationSensorCB->setCurrentIndex(0);
        ConcentrationSensorCBChange();
    } else {
        ShownId = 0;
        PointConcentrationSensorPanel->hide();
        LineConcentrationSensorPanel->hide();
    }
}

// Finds the sensor being edited, or null when there is none to write to. It is looked up by id on
// every call because objects can vanish while the dialog is open; one awaiting deletion counts as
// gone. Hidden panels also give null, and isHidden is used since a panel on an unselected tab is
// not visible yet still holds edits.
TLSConcentrationSensor* TCerexDataForm::ShownSensor() const
{
    if (ShownId == 0 || (PointConcentrationSensorPanel->isHidden() && LineConcentrationSensorPanel->isHidden()))
        return nullptr;
    TMapObject* object = FindMapObjectById(ShownId);
    if (object == nullptr || object->IsDeletionPending() || object->BeingDestroyed)
        return nullptr;
    return dynamic_cast<TLSConcentrationSensor*>(object);
}

void TCerexDataForm::ConcentrationSensorCBChange()
{
    // Must come before the id and the panels are reset, because those still identify the previous
    // sensor. The combo already points to the new one and plays no part in the storing.
    StoreShownEdits(false);
    ShownId = 0;
    PointConcentrationSensorPanel->hide();
    LineConcentrationSensorPanel->hide();
    auto* sensor = dynamic_cast<TLSConcentrationSensor*>(FindMapObjectById(ConcentrationSensorCB->currentData().toInt()));
    auto* platform = sensor != nullptr ? dynamic_cast<TSensorPlatform*>(sensor->GetPlatform()) : nullptr;
    // A sensor without a platform has no position to edit, so both panels stay hidden and ShownId
    // stays 0.
    if (platform == nullptr)
        return;
    ShownId = sensor->ObjectId;
    const TMapGrid* grid = GridOf(Device);
    // Without a grid the pixel coordinates are shown unchanged.
    const auto toMap = [grid](TDoublePoint pixel) { return grid != nullptr ? grid->PixelToMap(pixel) : pixel; };
    // Kind 0 is edited as a point and a line platform by its two ends. Other platforms show no
    // panel, so ShownSensor returns null for them.
    if (platform->GetPlatformKind() == 0) {
        TUnitsCombo units;
        // The unit list comes from the sensor itself, so that the combo's index is the one
        // SetHeightUnits receives when the edits are stored.
        sensor->FillUnitsCombo(units, sensor->GetHeightChannel(), 0);
        PCSHCB->clear();
        for (const std::string& unit : units.Items)
            PCSHCB->addItem(QString::fromStdString(unit));
        PCSHCB->setCurrentIndex(units.ItemIndex);
        PCSHNE->SetValue(sensor->GetHeightInUnits());
        const TDoublePoint at = toMap(platform->GetMapPosition());
        XNE->SetValue(at.x);
        YNE->SetValue(at.y);
        // Shown only after the fields are filled. Until then ShownSensor returns null, so a value
        // update raised by the filling cannot move the platform to a half-loaded position, such as
        // the new X with the old Y.
        PointConcentrationSensorPanel->show();
    } else if (auto* line = dynamic_cast<TLinePlatform*>(platform)) {
        LCSHCB->setCurrentIndex(line->HeightUnit);
        StartHtNE->SetValue(line->GetStartHeightInUnits());
        EndHtNE->SetValue(line->GetEndHeightInUnits());
        const TDoublePoint start = toMap(line->GetMapPosition());
        const TDoublePoint end = toMap(line->GetEndPoint());
        StartXNE->SetValue(start.x);
        StartYNE->SetValue(start.y);
        EndXNE->SetValue(end.x);
        EndYNE->SetValue(end.y);
        SubdivisionsNE->SetValue(line->GetLocationCount());
        // Last for the same reason as the point panel: MoveLineEnd must find no sensor while the
        // four coordinates are being loaded.
        LineConcentrationSensorPanel->show();
    }
}

// Writes heights, units and the line's point count into the shown sensor; positions are already
// there through the move handlers. With forget the panel is let go as well, which callers need
// when the sensor may be deleted next. With nothing shown, the storing part does nothing.
void TCerexDataForm::StoreShownEdits(bool forget)
{
    if (TLSConcentrationSensor* sensor = ShownSensor()) {
        // Stored into the sensor as another is shown: Cancel does not take it back.
        auto* platform = dynamic_cast<TSensorPlatform*>(sensor->GetPlatform());
        if (!PointConcentrationSensorPanel->isHidden()) {
            // The unit goes before the number so that the number is taken in the chosen unit: 1.5
            // with metres selected means 1.5 m, whatever unit the sensor had before.
            sensor->SetHeightUnits(static_cast<int8_t>(PCSHCB->currentIndex()));
            sensor->SetHeightInUnits(PCSHNE->GetValue());
        } else if (auto* line = dynamic_cast<TLinePlatform*>(platform)) {
            // Both ends share one unit, set before either height for the same reason.
            line->SetHeightUnits(static_cast<int8_t>(LCSHCB->currentIndex()));
            line->SetStartHeightInUnits(StartHtNE->GetValue());
            line->SetEndHeightInUnits(EndHtNE->GetValue());
            line->SetLocationCount(static_cast<int>(SubdivisionsNE->GetValue()));
        }
    }
    if (forget) {
        // Clearing the id and hiding both panels makes ShownSensor return null, so late edits
        // reach no object until another sensor is loaded.
        ShownId = 0;
        PointConcentrationSensorPanel->hide();
        LineConcentrationSensorPanel->hide();
    }
}

// Takes both coordinates whichever one changed, so editing X from 10 to 12 with Y at 5 moves the
// platform to (12, 5). The map position is converted to pixels, the reverse of what the panel
// shows.
void TCerexDataForm::MovePointSensor()
{
    TLSConcentrationSensor* sensor = ShownSensor();
    auto* platform = sensor != nullptr ? dynamic_cast<TSensorPlatform*>(sensor->GetPlatform()) : nullptr;
    if (platform == nullptr)
        return;
    const TMapGrid* grid = GridOf(Device);
    platform->SetPosition(MapToPixelOn(grid, XNE->GetValue(), YNE->GetValue()));
}

// Moves one end of the line and leaves the other as it is. SetPosition takes the start because a
// line platform's map position is its start point, as the panel's loading also assumes.
void TCerexDataForm::MoveLineEnd(bool start)
{
    TLSConcentrationSensor* sensor = ShownSensor();
    auto* line = sensor != nullptr ? dynamic_cast<TLinePlatform*>(sensor->GetPlatform()) : nullptr;
    if (line == nullptr)
        return;
    const TMapGrid* grid = GridOf(Device);
    const double x = (start ? StartXNE : EndXNE)->GetValue();
    const double y = (start ? StartYNE : EndYNE)->GetValue();
    const TDoublePoint pixel = MapToPixelOn(grid, x, y);
    if (start)
        line->SetPosition(pixel);
    else
        line->SetEndPoint(pixel);
}

// ---- Closing ------------------------------------------------------------------------------------------

void TCerexDataForm::done(int result)
{
    // A typed name that was never checked, with no file in the device, must be checked or emptied first.
    if (result == Accepted && !FileAccepted && TrimDataText(Device->FullPath).empty() &&
        !FileNameEdit->text().trimmed().isEmpty())
        return;
    // Returning earlier, without this call, keeps the dialog open. Cancel is not held back by the
    // name test.
    TPropertyDialog::done(result);
}

// Hands the waiting values to the device on OK. The shown sensor is stored and forgotten first,
// before the settings below and the refresh of the assigned sensors can change what the device
// holds.
void TCerexDataForm::WriteBack()
{
    StoreShownEdits(true);
    const bool automatic = AURG->ItemIndex() == 0;
    Device->SetAutoConfigure(automatic);
    Device->SetUsePressureSensor(PressureRG->ItemIndex() == 0);
    if (TSonicAnemometer* sonic = Device->Sonic) {
        sonic->SetHeightUnits(static_cast<int8_t>(HCB->currentIndex()));
        sonic->SetHeightInUnits(HNE->GetValue());
        // Degrees back to radians: 90 becomes about 1.5708.
        sonic->SetDirectionOffset(DONE->GetValue() * std::numbers::pi / 180.0);
        sonic->SetVerticalRotation(RotateCB->isChecked());
    }
    Device->SetUserTrackingDistance(UDTDRB->isChecked());
    // For the minimum choice the field is blank, so the device's distance is left untouched.
    if (UDTDRB->isChecked())
        Device->SetTrackingDistance(HTDNE->GetValue());
    // ItemIndex may be -1 when nothing is selected. The lower bound turns that into 0, "Standard",
    // where the cast alone would give 255.
    Device->SetCatalogMode(static_cast<uint8_t>(std::max(0, TDCRG->ItemIndex())));
    // These three come from the last check, or from the device itself if none was run. The name
    // may be shortened, so the full path is passed separately.
    Device->SetFolder(WorkingFolder);
    Device->FileName = WorkingName;
    Device->SetFileName(WorkingPath);
    Device->SetAutoSourceSpecies(automatic);
    Device->SetCreateOutputFile(CreateDataLoggerCB->isChecked());
    Device->RefreshAssignedSensors();
    // A file checked here is set up on the map once the dialog has gone.
    Device->FilePending = AnalysisRequested || FileAccepted;
}

// Takes back what the cable option changed while the dialog was open. Dropping AnalysisRequested
// also withdraws a requested analysis.
void TCerexDataForm::UndoLiveEdits()
{
    AnalysisRequested = false;
    // The layer is switched only if its visibility differs from that at opening, which avoids a
    // needless change to the map.
    if (Device->GetProject() != nullptr &&
        CurrentShellView().IsMenuItemChecked(VisibilityItem) != SavedConnectionsVisible)
        Device->GetProject()->SetLayerVisible(TConnector::ConnectorLayer, SavedConnectionsVisible);
    // The categories the file keeps, as they were: a window whose menu did not show them (none there)
    // leaves them to the project.
    if (Device->GetProject() != nullptr)
        Device->GetProject()->CategoryVisible = SavedCategories;
    // The field is set directly and not through SetHideCables, as the visibility has already been
    // restored above.
    Device->HideCables = SavedHideCables;
}

// The argument is ignored, so the open tabs are remembered whichever way the dialog closes. The
// constructor reads both values back.
void TCerexDataForm::StoreOnClose(bool)
{
    Device->SetDialogPage(PageControl->currentIndex());
    Device->SetFilePage(FilePageControl->currentIndex());
}

// Runs the dialog modally for a Cerex device. False means either that the object is of another
// type or that the user cancelled.
bool ShowCerexDataForm(TMapObject& object, bool)
{
    auto* device = dynamic_cast<TCerexDataFile*>(&object);
    if (device == nullptr)
        return false;
    TCerexDataForm form(QApplication::activeWindow(), device);
    return form.exec() == QDialog::Accepted;
}
