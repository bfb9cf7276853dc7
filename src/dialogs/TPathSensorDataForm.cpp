/*
 * Edits a line with two end points, or a chain of nodes with or without path items, through one
 * dialog class. Each constructor sets Parts and the pointers of its kind, and Build then makes the
 * pages; later code tests Line, Chain or LUCB to learn what exists. End points, committed cells,
 * show options and the round trip act at once, and UndoLiveEdits reverses them. On OK, done first
 * checks the node table as a whole, and WriteBack then stores the waiting values and rebuilds the
 * chain from the table.
 */
#include "dialogs/TPathSensorDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PathLengthText.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorSpeciesPages.h"
#include "dialogs/TSpeciesCheckList.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TNPointMapObject.h"
#include "platform/Prompter.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "platforms/TMultiPathPlatform.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointPlatform.h"
#include "platforms/TMultiPointSensor.h"
#include "platforms/TMultiSegmentPlatform.h"
#include "sensors/SensorKinds.h"
#include "sensors/TConcentrationSensor.h"
#include "mapobjects/GridPixels.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The length unit list ends with a blank item: no length unit, the sensor gives a path average.
constexpr int NoLengthUnit = static_cast<int>(PathLengthUnitNames.size());
// The node table shows at least this many rows below its titles.
constexpr int LeastNodeRows = 9;
constexpr int PopupInsertAbove = 0;
constexpr int PopupDelete = 1;
constexpr int PopupInsertBelow = 2;

QString UnitName(std::string_view name)
{
    // A string_view need not end in a zero byte, so its length is passed along with its data.
    return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

// A cell's number; false for a cell that is empty or not a number.
bool CellNumber(const QTableWidgetItem* item, double& value)
{
    if (item == nullptr)
        return false;
    const std::string text = item->text().trimmed().toStdString();
    // Infinity and NaN are refused even if the parser accepts them, so they cannot become a
    // coordinate or a height. The number may be used only when the answer is true.
    return !text.empty() && TNumberEdit::ParseNumber(text, value) && std::isfinite(value);
}

bool CellEmpty(const QTableWidgetItem* item)
{
    // A cell without an item and a cell holding only spaces both count as empty. FirstBadRow needs
    // this to tell an unused row from a half-filled one.
    return item == nullptr || item->text().trimmed().isEmpty();
}

void SetShowOptions(TNPointMapObject* chain, bool indices, bool heights)
{
    if (auto* sensor = dynamic_cast<TChainSensor*>(chain)) {
        sensor->SetShowIndices(indices);
        sensor->SetShowHeights(heights);
    }
}

void ShowOptionsOf(const TNPointMapObject* chain, bool& indices, bool& heights)
{
    // For a chain of another class both arguments keep the values they came with, so the caller
    // must have initialised them.
    if (const auto* sensor = dynamic_cast<const TChainSensor*>(chain)) {
        indices = sensor->ShowIndices;
        heights = sensor->ShowHeights;
    }
}

// Gives the chain these nodes and the platform these heights (metres). A changed node count reaches
// the platform's channels and the sensor's records too.
void ApplyChain(TNPointMapObject& chain, TMultiSegmentPlatform& platform, TConcentrationSensor* sensor,
                const std::vector<TDoublePoint>& nodes, const std::vector<double>& metres)
{
    // An empty list leaves the chain as it is; the chain is not emptied.
    if (nodes.empty())
        return;
    // Compared before SetNodes, because afterwards the chain no longer has to hold the old count.
    // Moving the nodes of a four-node chain gives false; handing it three or five nodes gives
    // true.
    const bool countChanges = static_cast<int>(nodes.size()) != chain.NodeCount;
    chain.SetNodes(nodes);
    if (countChanges) {
        // The platform learns the new count before it receives one height per node. The sensor's
        // records follow last, when nodes, count and heights agree.
        platform.TakeCarrierNodeCount();
        chain.MarkChanged(ChangeCode::NodesEdited, true);
    }
    platform.SetNodeHeights(metres);
    if (sensor != nullptr)
        sensor->SyncRecordsToPlatform();
}

std::vector<int32_t> ChannelIdsOf(const TMapObject& object)
{
    // Ids are kept, in bus order, so that RestoreChannels can name both the channels and their
    // sequence.
    std::vector<int32_t> ids;
    for (const TDataChannel* channel : object.GetDataBus().GetChannels())
        ids.push_back(channel->Id);
    return ids;
}

} // namespace

// The line form has no node table but has the path items. Chain and Segments are not set here, and
// the closing methods test Line and Segments to choose what they do.
TPathSensorDataForm::TPathSensorDataForm(QWidget* parent, TLaser* line)
    : TPropertyDialog(parent, "TLaserDataForm", "IDH_LINECSENSOR"), Parts{false, true}, Owner(line), Line(line),
      LinePlatform(line->GetPlatform()), Platform(line->GetPlatform())
{
    // A line made from an instrument file keeps the gases that file measures.
    Build(line->UserLine == 0 ? QStringLiteral("Cerex Sensor Data") : QStringLiteral("Line Sensor Data"));
}

// The chain form has the node table, and pathItems adds the length unit, the path length mode and
// the number of points. The same chain serves as Owner and Chain, and the same platform as
// Segments and Platform.
TPathSensorDataForm::TPathSensorDataForm(QWidget* parent, TNPointMapObject* chain, TMultiSegmentPlatform* platform,
                                         bool pathItems)
    : TPropertyDialog(parent, pathItems ? "TMultiPathDataForm" : "TMultiPointDataForm", "IDH_LINECSENSOR"),
      Parts{true, pathItems}, Owner(chain), Chain(chain), Segments(platform), Platform(platform)
{
    Build(pathItems ? QStringLiteral("Multi-Path Sensor Data") : QStringLiteral("Multi-Point Sensor Data"));
}

void TPathSensorDataForm::Build(const QString& caption)
{
    // The Show functions have already checked that sensor 0 is a concentration sensor, so the code
    // that builds the pages uses Sensor without a null test.
    Sensor = dynamic_cast<TConcentrationSensor*>(Platform->GetSensor(0));
    Watch(Owner);
    Watch(Platform);
    Watch(Sensor);
    setWindowTitle(caption);
    // Taken before the path length buttons exist, because a click on them writes to the platform
    // at once.
    TwoWayAtOpening = Platform->TwoWayPath;

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // This page must be built first: BuildSpeciesAndMeasurement enables or greys EnabledCB and its
    // label L9, which are made here.
    PageControl->addTab(Parts.NodeTable ? BuildNodeProperties() : BuildLineProperties(), QStringLiteral("&Properties"));
    BuildSpeciesAndMeasurement();
    // A stored page other than 0 or 1 opens the third tab, so an unexpected value such as 7 still
    // gives a valid page.
    PageControl->setCurrentIndex(Sensor->DialogPage == 0 ? 0 : Sensor->DialogPage == 1 ? 1 : 2);
    // Connected after the opening page is chosen, so that choosing it commits nothing. From then
    // on a change of page commits pending edits first.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { CommitPendingEdits(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(MakeButtonRow());
}

// ---- Properties ---------------------------------------------------------------------------------------

QWidget* TPathSensorDataForm::BuildLineProperties()
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("PTS"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "L1", QStringLiteral("Name:")), 0, 0);
    NameEdit = new QLineEdit(QString::fromStdString(Sensor->GetDisplayName()), page);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit);
    grid->addWidget(NameEdit, 0, 1, 1, 5);

    const TMapGrid* mapGrid = GridOf(Owner);
    // The end points are kept as the platform holds them, not as the edits show them. Cancel then
    // restores them exactly, without a trip through map units and rounded text.
    StartAtOpening = Platform->GetMapPosition();
    EndAtOpening = LinePlatform->GetEndPoint();
    // Without a grid the stored coordinates are shown unconverted, and the unit label reads "m".
    const TDoublePoint start = mapGrid != nullptr ? mapGrid->PixelToMap(StartAtOpening) : StartAtOpening;
    const TDoublePoint end = mapGrid != nullptr ? mapGrid->PixelToMap(EndAtOpening) : EndAtOpening;
    // The two edits come back through reference parameters, so one lambda fills XNE and YNE on its
    // first call and EndXNE and EndYNE on its second.
    const auto pointRow = [&](int row, const char* labelName, const QString& caption, const char* xLabel,
                              const char* xName, const char* yLabel, const char* yName, TDoublePoint at,
                              TNumberEdit*& x, TNumberEdit*& y) {
        grid->addWidget(MakeLabel(page, labelName, caption), row, 0);
        grid->addWidget(MakeLabel(page, xLabel, QStringLiteral("X:")), row, 1, Qt::AlignRight);
        x = MakeNumberEdit(page, {xName, esDouble, 1, 3});
        x->SetValue(at.x);
        grid->addWidget(x, row, 2);
        grid->addWidget(MakeLabel(page, yLabel, QStringLiteral("Y:")), row, 3, Qt::AlignRight);
        y = MakeNumberEdit(page, {yName, esDouble, 1, 3});
        y->SetValue(at.y);
        grid->addWidget(y, row, 4);
    };
    pointRow(1, "L6", QStringLiteral("Start:"), "XLabel", "XNE", "YLabel", "YNE", start, XNE, YNE);
    pointRow(2, "L7", QStringLiteral("End:"), "EndXLabel", "EndXNE", "EndYLabel", "EndYNE", end, EndXNE, EndYNE);
    LocationUnitsLabel =
        MakeLabel(page, "LocationUnitsLabel",
                  mapGrid != nullptr ? QString::fromStdString(mapGrid->GetUnitName()) : QStringLiteral("m"));
    grid->addWidget(LocationUnitsLabel, 1, 5);

    grid->addWidget(MakeLabel(page, "l2", QStringLiteral("Start Height:")), 3, 0, 1, 2, Qt::AlignRight);
    StartHtNE = MakeNumberEdit(page, {"StartHtNE", esPositiveDouble, 2, 4});
    StartHtNE->SetValue(LinePlatform->GetStartHeightInUnits());
    grid->addWidget(StartHtNE, 3, 2);
    HCB = MakeUnitCombo(page, "HCB", HeightUnitNames, Platform->HeightUnit);
    grid->addWidget(HCB, 3, 3, 1, 2);
    grid->addWidget(MakeLabel(page, "L3", QStringLiteral("End Height:")), 4, 0, 1, 2, Qt::AlignRight);
    EndHtNE = MakeNumberEdit(page, {"EndHtNE", esPositiveDouble, 2, 4});
    EndHtNE->SetValue(LinePlatform->GetEndHeightInUnits());
    grid->addWidget(EndHtNE, 4, 2);

    grid->addWidget(MakeLabel(page, "L8", QStringLiteral("Points:")), 5, 0, 1, 2, Qt::AlignRight);
    SubdivisionsNE = MakeNumberEdit(page,
                                    {"SubdivisionsNE", esWhole, 0, 0, false, false, std::nullopt,
                                     double(TMultiSegmentPlatform::MaximumLocationCount)});
    SubdivisionsNE->SetDefaultValue(20);
    SubdivisionsNE->SetValue(Platform->LocationCount);
    grid->addWidget(SubdivisionsNE, 5, 2);
    grid->addWidget(MakeLabel(page, "L9", QStringLiteral("Enabled:")), 6, 0, 1, 2, Qt::AlignRight);
    EnabledCB = MakeSwitchCombo(page, "EnabledCB", Owner->Enabled);
    grid->addWidget(EnabledCB, 6, 2);
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(7, 1);

    // Connected after the edits have their values, so that filling the page does not move the
    // line.
    connect(XNE, &TNumberEdit::OnValueUpdate, this, &TPathSensorDataForm::XYNEValueUpdate);
    connect(YNE, &TNumberEdit::OnValueUpdate, this, &TPathSensorDataForm::XYNEValueUpdate);
    connect(EndXNE, &TNumberEdit::OnValueUpdate, this, &TPathSensorDataForm::EndNEValueUpdate);
    connect(EndYNE, &TNumberEdit::OnValueUpdate, this, &TPathSensorDataForm::EndNEValueUpdate);
    return page;
}

QWidget* TPathSensorDataForm::BuildNodeProperties()
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("PTS"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "L1", QStringLiteral("Name:")), 0, 0);
    NameEdit = new QLineEdit(QString::fromStdString(Sensor->GetDisplayName()), page);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit);
    grid->addWidget(NameEdit, 0, 1, 1, 3);

    // What Cancel needs is taken before the table can change a node. ApplyChain later gets the
    // nodes and heights back, and RestoreChannels the ids.
    NodesAtOpening = Chain->ExactNodes;
    HeightsAtOpening = Segments->NodeHeights;
    ChannelIdsAtOpening = ChannelIdsOf(*Segments);
    // A node deleted here keeps its channels, and their cables, until the dialog is left by OK.
    Segments->KeepRemovedNodeChannels();
    grid->addWidget(MakeLabel(page, "l2", QStringLiteral("Height units:")), 1, 0, Qt::AlignRight);
    HCB = MakeUnitCombo(page, "HCB", HeightUnitNames, Platform->HeightUnit);
    grid->addWidget(HCB, 1, 1);
    grid->addWidget(MakeLabel(page, "L9", QStringLiteral("Enabled:")), 2, 0, Qt::AlignRight);
    EnabledCB = MakeSwitchCombo(page, "EnabledCB", Owner->Enabled);
    grid->addWidget(EnabledCB, 2, 1);
    if (Parts.PathItems) {
        grid->addWidget(MakeLabel(page, "L8", QStringLiteral("Points:")), 3, 0, Qt::AlignRight);
        SubdivisionsNE = MakeNumberEdit(page,
                                        {"SubdivisionsNE", esWhole, 0, 0, false, false, std::nullopt,
                                         double(TMultiSegmentPlatform::MaximumLocationCount)});
        SubdivisionsNE->SetDefaultValue(20);
        SubdivisionsNE->SetValue(Platform->LocationCount);
        grid->addWidget(SubdivisionsNE, 3, 1);
    }
    ShowOptionsOf(Chain, ShowIndicesAtOpening, ShowHeightsAtOpening);
    SICB = new QCheckBox(QStringLiteral("Show indices"), page);
    SICB->setObjectName(QStringLiteral("SICB"));
    SICB->setChecked(ShowIndicesAtOpening);
    grid->addWidget(SICB, 1, 2);
    SHCB = new QCheckBox(QStringLiteral("Show heights"), page);
    SHCB->setObjectName(QStringLiteral("SHCB"));
    SHCB->setChecked(ShowHeightsAtOpening);
    grid->addWidget(SHCB, 2, 2);

    StringGrid = new QTableWidget(LeastNodeRows, 4, page);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->verticalHeader()->setVisible(false);
    StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    StringGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    StringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid->verticalHeader()->setDefaultSectionSize(StringGrid->fontMetrics().height() + 8);
    // Room for ten rows, the titles and the nine least node rows, and 4 pixels more. A font height
    // of 16 gives rows of 24 and a least height of 244.
    StringGrid->setMinimumSize(380, 10 * (StringGrid->fontMetrics().height() + 8) + 4);
    StringGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(StringGrid, 4, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);

    MultiPointSensorPopupMenu = new QMenu(StringGrid);
    MultiPointSensorPopupMenu->setObjectName(QStringLiteral("MultiPointSensorPopupMenu"));
    // Each action carries its own command by value, because the connection outlives this lambda's
    // arguments.
    const auto item = [this](const char* name, const QString& caption, int command) {
        QAction* action = MultiPointSensorPopupMenu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, command] { NodeCommand(command); });
        return action;
    };
    InsertNodeAbovePMI = item("InsertNodeAbovePMI", QStringLiteral("Insert node &above"), PopupInsertAbove);
    DeleteNodePMI = item("DeleteNodePMI", QStringLiteral("&Delete node"), PopupDelete);
    InsertNodeBelowPMI = item("InsertNodeBelowPMI", QStringLiteral("&Insert node &below"), PopupInsertBelow);
    // The table is filled before itemChanged is connected below. It needs HCB, since the title of
    // the height column names the chosen unit.
    LoadNodeTable();

    connect(HCB, &QComboBox::activated, this, &TPathSensorDataForm::HCBChange);
    // Both boxes send both states, because SetShowOptions sets the two options together.
    connect(SICB, &QCheckBox::clicked, this, [this] { SetShowOptions(Chain, SICB->isChecked(), SHCB->isChecked()); });
    connect(SHCB, &QCheckBox::clicked, this, [this] { SetShowOptions(Chain, SICB->isChecked(), SHCB->isChecked()); });
    connect(StringGrid, &QTableWidget::cellPressed, this, &TPathSensorDataForm::StringGridMousePress);
    connect(StringGrid, &QTableWidget::itemChanged, this, &TPathSensorDataForm::StringGridItemChanged);
    // Enter on a cell that is not being edited commits it as it stands.
    connect(StringGrid, &QTableWidget::cellActivated, this, [this](int row, int column) {
        if (column > 0)
            CommitCell(row, column);
    });
    // The menu opens over columns 1 to 3 only. A mouse press goes through StringGridMousePress
    // first, which remembers the cell that NodeCommand works on and decides which items are
    // visible.
    connect(StringGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = StringGrid->indexAt(at);
        if (index.isValid() && index.column() > 0)
            MultiPointSensorPopupMenu->popup(StringGrid->viewport()->mapToGlobal(at));
    });
    return page;
}

// ---- Geometry, live -----------------------------------------------------------------------------------

void TPathSensorDataForm::XYNEValueUpdate()
{
    const TMapGrid* grid = GridOf(Owner);
    // The position is set as a pair, so both edits are read even when only one of them changed.
    // Moving an end changes the path length, hence the refresh of the panel.
    Platform->SetPosition(MapToPixelOn(grid, XNE->GetValue(), YNE->GetValue()));
    UpdatePathPanel();
}

void TPathSensorDataForm::EndNEValueUpdate()
{
    const TMapGrid* grid = GridOf(Owner);
    LinePlatform->SetEndPoint(MapToPixelOn(grid, EndXNE->GetValue(), EndYNE->GetValue()));
    UpdatePathPanel();
}

void TPathSensorDataForm::PathLengthRGClick()
{
    // Button 1 is the round trip; button 0, or none, gives one-way. The panel is refreshed
    // afterwards because its text depends on the mode.
    Platform->SetTwoWayPath(PathLengthRG->ItemIndex() == 1 ? 1 : 0);
    UpdatePathPanel();
}

void TPathSensorDataForm::LUCBChange()
{
    // The last item holds only spaces and stands for no unit. The mode is then greyed with no
    // button chosen, but the platform's TwoWayPath is left alone, so picking a unit again brings
    // the earlier mode back.
    const bool unit = !LUCB->currentText().trimmed().isEmpty();
    PathLengthRG->setEnabled(unit);
    PathLengthRG->SetItemIndex(unit ? Platform->TwoWayPath : -1);
    UpdatePathPanel();
}

void TPathSensorDataForm::UpdatePathPanel()
{
    // The multi-point dialog has neither control. Its panel is then made with an empty unit and
    // without the round trip.
    const std::string unit = LUCB != nullptr ? LUCB->currentText().toStdString() : std::string();
    const bool roundTrip = PathLengthRG != nullptr && PathLengthRG->isEnabled();
    PathPanel->setText(QString::fromStdString(PathPanelText(Platform->GetPathLength(), unit, roundTrip)));
}

// ---- The node table -----------------------------------------------------------------------------------

void TPathSensorDataForm::LoadNodeTable()
{
    // Setting items makes the table emit itemChanged. While this flag is up, StringGridItemChanged
    // ignores the signal, so loading does not write the cells back into the chain.
    LoadingTable = true;
    const TMapGrid* grid = GridOf(Owner);
    const QString gridUnit = grid != nullptr ? QString::fromStdString(grid->GetUnitName()) : QStringLiteral("m");
    const int nodes = Chain->NodeCount;
    StringGrid->clearContents();
    // Four nodes give nine rows, five of them blank and ready for new nodes; twelve nodes give
    // twelve rows.
    StringGrid->setRowCount(std::max(LeastNodeRows, nodes));
    StringGrid->setHorizontalHeaderLabels({QStringLiteral("Index"), QStringLiteral("X (") + gridUnit + ')',
                                           QStringLiteral("Y (") + gridUnit + ')', QString()});
    // Called after the titles are set, because the line above leaves the height title empty and
    // would otherwise wipe the unit.
    HCBChange();
    const auto cell = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setData(Qt::UserRole, text); // the text last committed
        if (column == 0) {
            item->setFlags(Qt::ItemIsEnabled);
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(StringGrid->palette().button());
        }
        StringGrid->setItem(row, column, item);
    };
    for (int row = 0; row < StringGrid->rowCount(); ++row) {
        // Blank rows get items too, so that CommitCell finds a stored text to go back to when
        // something that is no number is typed there.
        if (row >= nodes) {
            for (int column = 0; column < 4; ++column)
                cell(row, column, QString());
            continue;
        }
        const TDoublePoint pixels = Chain->GetExactNode(row);
        const TDoublePoint map = grid != nullptr ? grid->PixelToMap(pixels) : pixels;
        // Numbered from 0, as the map labels the nodes and the channel trees name their points.
        cell(row, 0, QString::number(row));
        // OK reads these texts back to rebuild the whole chain, untouched nodes included. Fifteen
        // significant digits keep such a node from visibly shifting.
        cell(row, 1, QString::number(map.x, 'g', 15));
        cell(row, 2, QString::number(map.y, 'g', 15));
        cell(row, 3, QString::number(Segments->GetNodeHeightInUnits(row), 'g', 15));
    }
    LoadingTable = false;
}

void TPathSensorDataForm::HCBChange()
{
    // Only the title: the numbers stay and are read in the new unit on OK.
    const int unit = std::clamp(HCB->currentIndex(), 0, static_cast<int>(HeightUnitNames.size()) - 1);
    StringGrid->setHorizontalHeaderItem(
        3, new QTableWidgetItem(QStringLiteral("Height (") + UnitName(HeightUnitNames[unit]) + ')'));
}

void TPathSensorDataForm::StringGridMousePress(int row, int column)
{
    // Column 0 only holds the index, so a press there neither commits a cell nor moves the current
    // one.
    if (row < 0 || column < 1)
        return;
    InsertNodeAbovePMI->setVisible(row >= 1);
    InsertNodeBelowPMI->setVisible(row + 1 < Platform->LocationCount);
    DeleteNodePMI->setVisible(Platform->LocationCount >= 3);
    // A press commits the cell being left. After (2, 1), a press on (3, 1) commits (2, 1), and a
    // second press on (3, 1) commits nothing. On the very first press there is no cell to leave,
    // so the pressed one is committed.
    if (CurrentRow < 0)
        CommitCell(row, column);
    else if (row != CurrentRow || column != CurrentColumn)
        CommitCell(CurrentRow, CurrentColumn);
    CurrentRow = row;
    CurrentColumn = column;
}

void TPathSensorDataForm::StringGridItemChanged(QTableWidgetItem* item)
{
    // A cell's text was committed inside the table (Enter, or another cell taken). Text left behind
    // when the table loses the focus waits for OK, which checks the whole table.
    const QWidget* focus = QApplication::focusWidget();
    const bool insideTable = focus != nullptr && (focus == StringGrid || StringGrid->isAncestorOf(focus));
    if (!LoadingTable && insideTable && item != nullptr && item->column() > 0)
        CommitCell(item->row(), item->column());
}

void TPathSensorDataForm::CommitCell(int row, int column)
{
    QTableWidgetItem* item = StringGrid->item(row, column);
    // An emptied cell changes nothing on the map yet. OK decides by the whole row: three empty
    // cells drop the node, while one or two stop the dialog from closing.
    if (item == nullptr || column < 1 || CellEmpty(item))
        return;
    double value = 0;
    if (!CellNumber(item, value)) {
        // Text that is no number goes back to what the cell held.
        LoadingTable = true;
        // setText emits itemChanged as well, so the flag around it keeps this method from being
        // entered again for the restored text.
        item->setText(item->data(Qt::UserRole).toString());
        LoadingTable = false;
        return;
    }
    item->setData(Qt::UserRole, item->text());
    // Columns 1, 2 and 3 become coordinates 0, 1 and 2: X, Y and height. A row beyond the last
    // node is kept as text only and becomes a node on OK, when the row is complete.
    if (row < Chain->NodeCount) {
        Segments->SetNodeCoordinateInUnits(row, column - 1, value);
        if (Parts.PathItems)
            UpdatePathPanel();
    }
}

void TPathSensorDataForm::NodeCommand(int command)
{
    // Without a cell pressed before, there is no node for the command to work on.
    if (CurrentRow < 0)
        return;
    const int node = CurrentRow;
    StringGrid->selectRow(node);
    // A new node takes the index given to InsertNode. For row 2, "above" inserts at 2 and pushes
    // the old node down, and "below" inserts at 3.
    if (command == PopupInsertAbove)
        Chain->InsertNode(node);
    else if (command == PopupInsertBelow)
        Chain->InsertNode(node + 1);
    else
        Chain->DeleteNode(node);
    // The table is read again from the chain, so the rows are renumbered and show what the chain
    // really holds. Rows typed below the last node but not yet applied are cleared by this.
    LoadNodeTable();
    if (Parts.PathItems)
        UpdatePathPanel();
}

// Gives the first row that is only partly filled or holds text that is no number, or -1. The count
// is the total of complete rows only when the answer is -1; otherwise it covers the rows above the
// bad one. Rows "1 2 3", empty, "4 5" give row 2 and a count of 1.
int TPathSensorDataForm::FirstBadRow(int& complete) const
{
    complete = 0;
    for (int row = 0; row < StringGrid->rowCount(); ++row) {
        bool empty = true;
        bool numbers = true;
        for (int column = 1; column < 4; ++column) {
            const QTableWidgetItem* item = StringGrid->item(row, column);
            double value = 0;
            empty = empty && CellEmpty(item);
            numbers = numbers && CellNumber(item, value);
        }
        if (empty)
            continue;
        if (!numbers)
            return row;
        ++complete;
    }
    return -1;
}

void TPathSensorDataForm::ApplyNodeTable()
{
    // Row by row: a node and its height come from the same row; an empty row is no node.
    const TMapGrid* grid = GridOf(Owner);
    // WriteBack has already set the height unit, so this factor belongs to the unit shown in the
    // title. With a factor of 0.3048, a typed 10 becomes 3.048 metres.
    const double factor = Segments->HeightUnitFactor();
    std::vector<TDoublePoint> nodes;
    std::vector<double> metres;
    for (int row = 0; row < StringGrid->rowCount(); ++row) {
        double x = 0, y = 0, height = 0;
        // After OK, done has already turned away half-filled rows, so the rows skipped here are
        // the empty ones. Empty rows between nodes close up: rows 0, 1 and 3 become nodes 0, 1 and
        // 2.
        if (!CellNumber(StringGrid->item(row, 1), x) || !CellNumber(StringGrid->item(row, 2), y) ||
            !CellNumber(StringGrid->item(row, 3), height))
            continue;
        nodes.push_back(MapToPixelOn(grid, x, y));
        metres.push_back(height * factor);
    }
    ApplyChain(*Chain, *Segments, Sensor, nodes, metres);
}

void TPathSensorDataForm::done(int result)
{
    // Cancel skips the checks, since UndoLiveEdits does not read the table. The dialog for a line
    // has no table and goes straight to the base class.
    if (result == Accepted && StringGrid != nullptr && ObjectsAlive()) {
        // The text being typed in a cell joins the table as it stands; then the whole table must make a
        // chain.
        LoadingTable = true;
        // Taking the focus away ends the cell editor and stores its text. The flag keeps
        // CommitCell out, which would put unreadable text back to the old value before the check
        // below could report it.
        setFocus(Qt::OtherFocusReason);
        StringGrid->setCurrentIndex(QModelIndex());
        LoadingTable = false;
        int complete = 0;
        const int bad = FirstBadRow(complete);
        std::string message;
        if (bad >= 0)
            message = "Row " + std::to_string(bad + 1) + " of the node table needs a number for X, Y and height.";
        else if (complete < TMultiSegmentPlatform::MinimumNodeCount ||
                 complete > TMultiSegmentPlatform::MaximumNodeCount)
            message = "The node table needs from " + std::to_string(TMultiSegmentPlatform::MinimumNodeCount) + " to " +
                std::to_string(TMultiSegmentPlatform::MaximumNodeCount) + " complete rows.";
        if (!message.empty()) {
            CurrentPrompter().MessageBox(message, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
            // The table is on the first page, which may be hidden when OK is pressed. The cursor
            // goes to the bad row if there is one; with a wrong number of rows no single row is at
            // fault.
            PageControl->setCurrentIndex(0);
            if (bad >= 0)
                StringGrid->setCurrentCell(bad, 1);
            // Returning without calling the base class keeps the dialog open with the typed table
            // intact, and nothing has been written back.
            return;
        }
    }
    TPropertyDialog::done(result);
}

// ---- Species and measurement ----------------------------------------------------------------------------

void TPathSensorDataForm::BuildSpeciesAndMeasurement()
{
    Pages = new TSensorSpeciesPages(PageControl, Sensor, {"TracerGB", esPositiveDouble, 2, 4, QStringLiteral("Set All")});
    PageControl->addTab(Pages->SpeciesPage, QStringLiteral("&Species"));
    PageControl->addTab(Pages->MeasurementPage, QStringLiteral("&Measurement"));
    QWidget* output = Pages->OutputGB;
    QWidget* page = Pages->MeasurementPage;
    if (Parts.PathItems) {
        std::vector<std::string> lengthUnits(PathLengthUnitNames.begin(), PathLengthUnitNames.end());
        // The blank item is added after all the unit names, so its index equals NoLengthUnit.
        // WriteBack relies on this when it compares the chosen index.
        lengthUnits.emplace_back("  ");
        LUCB = MakeUnitCombo(output, "LUCB", lengthUnits, Platform->IsPath != 0 ? Platform->LengthUnit : NoLengthUnit);
        Pages->AddUnitCombo(LUCB);
        PathLengthRG =
            new TRadioGroup(page, "PathLengthRG", QStringLiteral("Path length mode"),
                            {QStringLiteral("&Single (one-way)"), QStringLiteral("&Double (round-trip)")}, 2);
        PathLengthRG->SetItemIndex(Platform->TwoWayPath != 0 ? 1 : 0);
        Pages->AddBelowOutput(PathLengthRG);
    }
    PathPanel = new QLabel(QStringLiteral(" Path:"), page);
    PathPanel->setObjectName(QStringLiteral("PathPanel"));
    PathPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    PathPanel->setMargin(3);
    PathPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Pages->AddBelowOutput(PathPanel);

    // A line made from an instrument file measures what the file holds.
    Pages->SpeciesCLB->SetLocked(Line != nullptr && Line->UserLine == 0);
    // Brings the buttons and the panel in line with the unit just loaded. LUCBChange ends with the
    // panel update, so the dialog without units calls only that.
    if (LUCB != nullptr)
        LUCBChange();
    else
        UpdatePathPanel();
    // An owner that may not be deleted is not fully editable either: the species pages, the length
    // unit and the switch follow this flag.
    const bool deletable = Owner->Deletable;
    Pages->SetEditable(deletable);
    if (LUCB != nullptr)
        LUCB->setEnabled(deletable);
    SetControlEnabled(EnabledCB, findChild<QLabel*>(QStringLiteral("L9")), deletable);

    if (LUCB != nullptr) {
        // Connected last, after the opening state is set. The combo box signal comes from the
        // person's choice only, which is why LUCBChange is called directly above.
        connect(LUCB, &QComboBox::activated, this, &TPathSensorDataForm::LUCBChange);
        connect(PathLengthRG, &TRadioGroup::Clicked, this, &TPathSensorDataForm::PathLengthRGClick);
    }
}

// ---- Closing ----------------------------------------------------------------------------------------------

void TPathSensorDataForm::WriteBack()
{
    Owner->SetEnabled(EnabledCB->currentIndex() == 1);
    if (Line != nullptr) {
        // A fraction is cut off, not rounded: 20.9 gives 20 points.
        LinePlatform->SetLocationCount(static_cast<int>(std::trunc(SubdivisionsNE->GetValue())));
        // The unit first: the heights typed are in the unit chosen here.
        Platform->SetHeightUnits(static_cast<int8_t>(std::max(0, HCB->currentIndex())));
        LinePlatform->SetStartHeightInUnits(StartHtNE->GetValue());
        LinePlatform->SetEndHeightInUnits(EndHtNE->GetValue());
        // The path option goes before the unit. A real unit turns the option on, and its index is
        // then stored; the blank item turns it off, and the IsPath test keeps its index, which
        // names no unit, from being stored.
        Platform->SetPathOption(LUCB->currentIndex() < NoLengthUnit ? 1 : 0);
        if (Platform->IsPath != 0)
            Platform->SetLengthUnits(static_cast<uint8_t>(LUCB->currentIndex()));
    } else {
        Platform->SetHeightUnits(static_cast<int8_t>(std::max(0, HCB->currentIndex())));
        if (Parts.PathItems) {
            Platform->SetPathOption(LUCB->currentIndex() < NoLengthUnit ? 1 : 0);
            Platform->SetLocationCount(static_cast<int>(std::trunc(SubdivisionsNE->GetValue())));
            if (Platform->IsPath != 0)
                Platform->SetLengthUnits(static_cast<uint8_t>(LUCB->currentIndex()));
        }
    }
    Sensor->SetName(NameEdit->text().toStdString());
    Pages->WriteBackGivenMode();
    // This has to follow the height unit set above, which gives the factor for the typed heights.
    // It also comes before the species, because ApplyChain may change the number of the sensor's
    // records, and the species values should go to the final set.
    if (Chain != nullptr)
        ApplyNodeTable();
    Pages->WriteBackSpecies();
}

void TPathSensorDataForm::UndoLiveEdits()
{
    if (Line != nullptr) {
        Platform->SetPosition(StartAtOpening);
        LinePlatform->SetEndPoint(EndAtOpening);
    } else {
        // Nodes first, channels second. Bringing back the old node count makes the platform take
        // that count, and RestoreChannels then puts the opening channels in their places.
        ApplyChain(*Chain, *Segments, Sensor, NodesAtOpening, HeightsAtOpening);
        RestoreChannels();
        SetShowOptions(Chain, ShowIndicesAtOpening, ShowHeightsAtOpening);
    }
    // The round trip is set as it is clicked; every dialog with it puts it back.
    Platform->SetTwoWayPath(TwoWayAtOpening);
    // The species pages are not covered by the steps above; they undo their own unit changes.
    Pages->UndoUnitChanges();
}

void TPathSensorDataForm::RestoreChannels()
{
    // The channels of the nodes at opening, the very ones with their cables, in their order again.
    Segments->PutBackChannels(ChannelIdsAtOpening);
}

void TPathSensorDataForm::StoreOnClose(bool)
{
    // After OK the channels of the deleted nodes go; after Cancel they are back on the bus already.
    if (Segments != nullptr)
        Segments->DropRemovedNodeChannels();
    // The page is remembered after OK and Cancel alike, and Build reads it the next time the
    // dialog opens.
    Sensor->SetDialogPage(PageControl->currentIndex());
}

// ---- Opening ------------------------------------------------------------------------------------------------

bool ShowLaserDataForm(TMapObject& object, bool)
{
    auto* line = dynamic_cast<TLaser*>(&object);
    // The order matters: the platform is tested for null before its sensor is asked for. The
    // constructor uses both without testing, so an object that fails here must not reach it.
    if (line == nullptr || line->GetPlatform() == nullptr ||
        dynamic_cast<TConcentrationSensor*>(line->GetPlatform()->GetSensor(0)) == nullptr)
        return false;
    TPathSensorDataForm form(QApplication::activeWindow(), line);
    return form.exec() == QDialog::Accepted;
}

namespace {

bool ShowChainForm(TNPointMapObject* chain, TMultiSegmentPlatform* platform, bool pathItems)
{
    // The same conditions as for a line, shared by the two chain dialogs. A failed test gives
    // false, which the caller cannot tell from Cancel.
    if (chain == nullptr || platform == nullptr ||
        dynamic_cast<TConcentrationSensor*>(platform->GetSensor(0)) == nullptr)
        return false;
    TPathSensorDataForm form(QApplication::activeWindow(), chain, platform, pathItems);
    return form.exec() == QDialog::Accepted;
}

} // namespace

bool ShowMultiPathDataForm(TMapObject& object, bool)
{
    auto* sensor = dynamic_cast<TMultiPathSensor*>(&object);
    // The platform is asked for only once the cast has succeeded. The last argument is what
    // separates this dialog from the multi-point one: it turns the path items on.
    return sensor != nullptr && ShowChainForm(sensor, sensor->GetPlatform(), true);
}

bool ShowMultiPointDataForm(TMapObject& object, bool)
{
    auto* sensor = dynamic_cast<TMultiPointSensor*>(&object);
    return sensor != nullptr && ShowChainForm(sensor, sensor->GetPlatform(), false);
}
