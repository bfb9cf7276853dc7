/*
 * Builds the shared part of the sensor results windows and moves values from the sensors through a
 * table to the plot and to data files. ShownChannels decides which channel gets which column;
 * UpdateGridColumns lays out headings and check list from it, and UpdateResults writes the numbers
 * into the same columns. The columns therefore have to be rebuilt before values are filled in, the
 * order SensorCBChange keeps. Saving reads the table's text back through DataRows, so a data file
 * carries the digits that are shown. Derived windows supply the leading columns, the colours and
 * the plot through virtual methods.
 */
#include "results/TSensorResultsForm.h"

#include "controls/MenuLetters.h"
#include "controls/ShownUnits.h"
#include "controls/TFileViewForm.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "platform/Prompter.h"
#include "platforms/TSensorPlatform.h"
#include "project/TPathResolver.h"
#include "project/TSession.h"
#include "results/ResultFiles.h"
#include "sensors/TSensor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace
{

QLabel* ReadoutPanel(QWidget* parent, const char* name, const QString& text)
{
    auto* panel = new QLabel(text, parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A label does not paint its palette's window colour by itself; without this the background
    // set below would not appear.
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 225));
    colours.setColor(QPalette::WindowText, QColor(0, 0, 128));
    panel->setPalette(colours);
    panel->setMinimumWidth(100);
    return panel;
}

QIcon Swatch(const QColor& colour)
{
    QPixmap pixmap(11, 11);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // With a one pixel pen the rectangle covers pixels 0 to 10 each way, which puts the border on
    // the outermost pixels of the 11 by 11 picture.
    painter.drawRect(0, 0, 10, 10);
    return QIcon(pixmap);
}

// The save question with the overwrite prompt; the answer goes to `save`.
void AskFileName(const std::string& title, const std::string& folder, const std::string& name,
                 const std::string& filter, const std::function<void(const std::string&)>& save)
{
    TFileQuestion question;
    question.Title = title;
    question.InitialFolder = folder;
    question.FileName = name;
    question.Filter = filter;
    question.OverwritePrompt = true;
    // The prompter writes the chosen path back into the question, so FileName is the proposal
    // before the call and the answer after it. A cancelled question never reaches `save`.
    if (CurrentPrompter().SaveFileName(question))
        save(question.FileName);
}

} // namespace

bool ResultDataAvailable()
{
    const TProjectState& state = Session().Project;
    return state.StepCompleted || state.SimulationDone;
}

// Creates the widgets and their connections but fills nothing in. The virtual methods belong to a
// derived class that does not exist yet at this point, so the derived constructor has to add the
// two pages to PageControl and then call UpdateSensorList.
TSensorResultsForm::TSensorResultsForm(TMapObject& owner, TSensorPlatform* platform, const TResultTableLayout& layout)
    : TResultForm(owner), PlatformObject(platform), Layout(layout)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* fileMenu = MainMenu1->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("FileMI"));
    SaveFileMI = fileMenu->addAction(QStringLiteral("Save &Data..."));
    SaveFileMI->setObjectName(QStringLiteral("SaveFileMI"));
    SavePlot1 = fileMenu->addAction(QStringLiteral("Save &Plot..."));
    SavePlot1->setObjectName(QStringLiteral("SavePlot1"));
    Close1 = fileMenu->addAction(QStringLiteral("&Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(Close1, &QAction::triggered, this, &QWidget::close);
    outer->setMenuBar(MainMenu1);
    AnswerMenuLetters(*MainMenu1);

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* top = new QHBoxLayout(panel1);
    top->setContentsMargins(6, 4, 6, 4);
    auto* label1 = new QLabel(QStringLiteral("Sensor:"), panel1);
    label1->setObjectName(QStringLiteral("Label1"));
    SensorCB = new QComboBox(panel1);
    SensorCB->setObjectName(QStringLiteral("SensorCB"));
    ViewFileButton = new QPushButton(QStringLiteral("View File..."), panel1);
    ViewFileButton->setObjectName(QStringLiteral("ViewFileButton"));
    ViewFileButton->setEnabled(false);
    top->addWidget(label1);
    top->addWidget(SensorCB, 1);
    top->addWidget(ViewFileButton);
    outer->addWidget(panel1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Has no parent until a derived window adds it as a tab, which hands its ownership to
    // PageControl. The same goes for PlotPage.
    DataPage = new QWidget;
    auto* dataLayout = new QVBoxLayout(DataPage);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    StringGrid = new QTableWidget(20, 10, DataPage);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->horizontalHeader()->setDefaultSectionSize(60);
    StringGrid->verticalHeader()->setDefaultSectionSize(21);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dataLayout->addWidget(StringGrid);
    PlotPage = new QWidget;
    auto* plotLayout = new QVBoxLayout(PlotPage);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    PlotPanel = new QWidget(PlotPage);
    PlotPanel->setObjectName(QStringLiteral("PlotPanel"));
    PlotLayout = new QVBoxLayout(PlotPanel);
    PlotLayout->setContentsMargins(0, 0, 0, 0);
    plotLayout->addWidget(PlotPanel, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 2, 4, 4);
    CheckListBox = new QListWidget(PlotPage);
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    CheckListBox->setMaximumHeight(110);
    Panel2 = new QWidget(PlotPage);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2Layout = new QVBoxLayout(Panel2);
    Panel2Layout->setContentsMargins(4, 2, 4, 2);
    XPanel = ReadoutPanel(Panel2, "XPanel", QStringLiteral("X:"));
    YPanel = ReadoutPanel(Panel2, "YPanel", QStringLiteral("Y:"));
    Panel2Layout->addWidget(XPanel);
    Panel2Layout->addWidget(YPanel);
    bottom->addWidget(CheckListBox, 1);
    bottom->addWidget(Panel2);
    plotLayout->addLayout(bottom);
    outer->addWidget(PageControl, 1);

    // This signal also fires when code changes the index, so the methods below block it wherever
    // they set the index themselves.
    connect(SensorCB, &QComboBox::currentIndexChanged, this, [this] { SensorCBChange(); });
    // itemChanged reports a new text, icon or flag as well as a new check mark, which is why the
    // list is filled with its signals blocked.
    connect(CheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        SeriesChecked(CheckListBox->row(item), item->checkState() == Qt::Checked);
    });
    connect(ViewFileButton, &QPushButton::clicked, this, [this] { ViewFileButtonClick(); });
}

std::vector<TSensor*> TSensorResultsForm::ChosenSensors() const
{
    // An empty result means no platform or no selection; callers then show no value columns.
    if (PlatformObject == nullptr || SensorCB->currentIndex() < 0)
        return {};
    // Each entry carries its sensor as a plain pointer. The "All attached sensors" entry carries
    // null and falls through to the platform's whole list.
    auto* chosen = static_cast<TSensor*>(SensorCB->currentData().value<void*>());
    if (chosen != nullptr)
        return {chosen};
    return PlatformObject->GetSensors();
}

// Writes a cell's text and creates the item on first use, since clearContents deletes the items.
// Cells beyond the table's present size are ignored, so callers need not check the row count.
void TSensorResultsForm::SetCell(int row, int column, const std::string& text)
{
    if (row >= StringGrid->rowCount() || column >= StringGrid->columnCount())
        return;
    QTableWidgetItem* item = StringGrid->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        StringGrid->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(text));
}

// Refills the sensor choice, selects the first entry and lays the columns out again. The cells are
// left without values, so UpdateResults has to follow. Signals are blocked because clearing and
// adding entries would otherwise start SensorCBChange on a half filled list.
void TSensorResultsForm::UpdateSensorList()
{
    const QSignalBlocker quiet(SensorCB);
    SensorCB->clear();
    if (PlatformObject != nullptr) {
        for (TSensor* sensor : PlatformObject->GetSensors())
            SensorCB->addItem(QString::fromStdString(sensor->GetDisplayName()), QVariant::fromValue<void*>(sensor));
        // This entry must stay last, because BeginRun selects the last entry to show everything.
        // With a single sensor the last entry is that sensor, which amounts to the same.
        if (PlatformObject->GetSensorCount() > 1)
            SensorCB->addItem(QStringLiteral("All attached sensors"), QVariant::fromValue<void*>(nullptr));
        SensorCB->setCurrentIndex(SensorCB->count() > 0 ? 0 : -1);
        // One row for the headings plus one per location, but at least 20: 12 locations give 20
        // rows, 45 give 46.
        StringGrid->setRowCount(std::max(PlatformObject->GetLocationCount() + 1, 20));
    }
    UpdateGridColumns();
}

// Numbers the columns while walking the sensors in order. With FirstValueColumn 2 and a height
// column, a first sensor with a height and two values takes columns 1, 2 and 3; a second one of
// the same kind takes 4 and 5, and its height is dropped. Inactive channels use up no number.
std::vector<TSensorResultsForm::TShownChannel> TSensorResultsForm::ShownChannels() const
{
    std::vector<TShownChannel> shown;
    const std::vector<TSensor*> sensors = ChosenSensors();
    int column = Layout.FirstValueColumn;
    for (std::size_t s = 0; s < sensors.size(); ++s) {
        TSensor* sensor = sensors[s];
        const auto& channels = sensor->GetDataBus().GetChannels();
        for (std::size_t c = 0; c < channels.size(); ++c) {
            if (!sensor->IsChannelActive(static_cast<int>(c)))
                continue;
            // Heights are one column of their own, taken from the first sensor only.
            const bool height = channels[c] == sensor->GetHeightChannel();
            if (height && !(Layout.HeightColumn && s == 0))
                continue;
            // The counter advances for value channels only, so a height leaves no gap among them.
            shown.push_back({sensor, static_cast<int>(c), height ? 1 : column++, height});
        }
    }
    return shown;
}

// Empties the table and rebuilds headings, widths and check list for the current choice. Former
// check marks are lost: each new item starts checked.
void TSensorResultsForm::UpdateGridColumns()
{
    StringGrid->clearContents();
    for (int c = 0; c < StringGrid->columnCount(); ++c)
        StringGrid->setColumnWidth(c, 60);
    {
        const QSignalBlocker quiet(CheckListBox);
        CheckListBox->clear();
    }
    const std::vector<TShownChannel> shown = ShownChannels();
    const auto valueColumns =
        static_cast<int>(std::count_if(shown.begin(), shown.end(), [](const TShownChannel& c) { return !c.Height; }));
    // At least 10 columns, or 20 when several sensors are shown. With FirstValueColumn 4, three
    // values need 7 and get 10, while eight values get 12.
    const int columns = std::max(Layout.FirstValueColumn + valueColumns, ChosenSensors().size() > 1 ? 20 : 10);
    StringGrid->setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
        StringGrid->setColumnWidth(c, 60);
    for (int r = 1; r < StringGrid->rowCount(); ++r)
        SetCell(r, 0, std::to_string(r));
    LeadingHeadings();

    const QSignalBlocker quiet(CheckListBox);
    for (const TShownChannel& entry : shown) {
        const TDataChannel* channel = entry.Sensor->GetDataBus().GetChannels()[static_cast<std::size_t>(entry.Channel)];
        const std::string text = " " + channel->ShortLabel + " ";
        SetCell(0, entry.Column, text);
        // Wide enough for the heading with the margins the table draws around a cell's text.
        StringGrid->resizeColumnToContents(entry.Column);
        StringGrid->setColumnWidth(entry.Column, std::max(StringGrid->columnWidth(entry.Column), Layout.MinimumColumnWidth));
        // Heights get no check list item, so item n always belongs to column FirstValueColumn + n.
        // DataRows and the plot count on this match.
        if (entry.Height)
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(ChannelNameShown(channel->Label)), CheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // Constructing the item with the list as parent has already appended it, so count() - 1 is
        // its own index.
        item->setIcon(Swatch(SeriesColour(CheckListBox->count() - 1)));
    }
}

// Writes the sensors' present values into columns that UpdateGridColumns has laid out. Leading
// values come before the plot reload because a plot may read the table.
void TSensorResultsForm::UpdateResults()
{
    if (PlatformObject != nullptr && SensorCB->count() > 0) {
        const std::vector<TShownChannel> shown = ShownChannels();
        // Row 0 holds the headings, so row r shows location r - 1.
        for (int r = PlatformObject->GetLocationCount(); r >= 1; --r) {
            for (const TShownChannel& entry : shown) {
                const double value = entry.Sensor->GetValueAt(entry.Channel, r - 1, 0);
                SetCell(r, entry.Column, Layout.PreciseValues ? FormatValuePrecise(value) : FormatValue(value));
            }
        }
        // A column widens to its widest value; it never narrows below its heading.
        for (const TShownChannel& entry : shown) {
            const int width = StringGrid->columnWidth(entry.Column);
            StringGrid->resizeColumnToContents(entry.Column);
            StringGrid->setColumnWidth(entry.Column, std::max(width, StringGrid->columnWidth(entry.Column)));
        }
    }
    LeadingValues();
    if (isVisible())
        PlotReload();
    UpdateViewFileButton();
}

// UpdateGridColumns wipes the cells, so it has to run before UpdateResults. The plot is reloaded
// explicitly because UpdateResults does so for a visible window only.
void TSensorResultsForm::SensorCBChange()
{
    UpdateGridColumns();
    UpdateResults();
    PlotReload();
    if (CheckListBox->count() > 0)
        CheckListBox->setCurrentRow(0);
}

void TSensorResultsForm::BeginRun()
{
    RememberedChoice = SensorCB->currentIndex();
    const QSignalBlocker quiet(SensorCB);
    // On an empty box this is index -1, which means no selection.
    SensorCB->setCurrentIndex(SensorCB->count() - 1);
    if (ResultDataAvailable())
        SensorCBChange();
}

void TSensorResultsForm::EndRun()
{
    {
        const QSignalBlocker quiet(SensorCB);
        // The list may have become shorter during the run: a remembered index 3 with two entries
        // left becomes 1.
        SensorCB->setCurrentIndex(std::min(RememberedChoice, SensorCB->count() - 1));
    }
    // Called directly, since the signal would not fire if the index stayed the same, and the table
    // needs the final values in either case.
    SensorCBChange();
}

void TSensorResultsForm::UpdateViewFileButton()
{
    const TProjectState& state = Session().Project;
    ViewFileButton->setEnabled(PlatformObject != nullptr && PlatformObject->SaveDataEachStep != 0 &&
                               (state.SimulationDone || state.SimulationAtRest));
}

std::vector<std::vector<std::string>> TSensorResultsForm::DataRows() const
{
    std::vector<std::vector<std::string>> rows;
    if (PlatformObject == nullptr)
        return rows;
    // The check list counts the value columns: FirstValueColumn 4 with three items gives 3 + 3 =
    // 6, the last column to write.
    const int lastColumn = Layout.FirstValueColumn - 1 + CheckListBox->count();
    for (int r = 0; r <= PlatformObject->GetLocationCount() && r < StringGrid->rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= lastColumn; ++c) {
            const QTableWidgetItem* item = StringGrid->item(r, c);
            // A cell without an item becomes an empty string, which keeps the rows equally long.
            row.push_back(item != nullptr ? item->text().toStdString() : std::string());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool TSensorResultsForm::SaveData(const std::string& path)
{
    return SaveResultDataFile(path, DataRows(), PlatformObject != nullptr ? PlatformObject->Delimiter : ',');
}

void TSensorResultsForm::AskAndSaveData(const std::string& defaultName, const std::string& title)
{
    AskFileName(title, ResultDataStartFolder(), defaultName, "(*.*)|*.*", [this](const std::string& path) {
        // The folder is remembered only after a successful save, so a failed path does not become
        // the next starting point.
        if (SaveData(path))
            RememberResultDataFolder(path);
    });
}

void TSensorResultsForm::AskAndSavePlot(const std::string& defaultName, const std::string& title)
{
    AskFileName(title, ResultImageStartFolder(), defaultName, "(*.bmp, *.jpg)|*.bmp;*.jpg",
                [this](const std::string& path) {
                    if (SavePlotFile(path))
                        RememberResultImageFolder(path);
                });
}

void TSensorResultsForm::ViewFileButtonClick()
{
    const std::string file = PlatformObject != nullptr ? PlatformObject->DataFileName : std::string();
    // A name with a wildcard does not point to one file. A missing platform yields an empty name
    // and also returns here, so PlatformObject can be used below.
    if (file.empty() || file.find_first_of("*?") != std::string::npos) {
        CurrentPrompter().MessageBox("Specified output file does not yet exist.", PlainMessageCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::None);
        return;
    }
    // The viewer is asked for at most 80 columns: 120 selected data items still give 80.
    const int columns = std::min(80, static_cast<int>(PlatformObject->GetSelectedData().size()));
    OpenFileViewer(OutputPathFromProjectFolder(PlatformObject->GetProject(), file), columns, PlatformObject->Delimiter,
                   this, true);
}
