/*
 * Edits a data logger, or through the second constructor another file-writing device: its file,
 * its number format and the channels that feed its columns. Connection edits work on a private
 * list, Sources, and on FileNameSource; RefreshTrees then rebuilds both trees from them, so a row
 * in the column tree and an index in Sources are the same number. The device's inputs stay
 * untouched until WriteBack, which connects the new ones and goes back to the former ones on
 * failure. With a SlotCount above zero the list has a fixed length and null marks an empty slot;
 * otherwise it grows and shrinks.
 */
#include "dialogs/TDataLoggerForm.h"

#include "controls/TFileViewForm.h"
#include "controls/TNumberEdit.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "platform/Prompter.h"
#include "project/TSession.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <tuple>

namespace {

// The delimiter items in order: space, tab, semicolon, comma, colon.
const char DelimiterTable[] = {' ', '\t', ';', ',', ':'};

// The whole number after "Column ", or none.
int ColumnNumber(const QString& text)
{
    // The pattern may match anywhere in the text, so "Column 12: x" gives 12. Text without such a
    // number, or with one too large for an int, gives INT_MAX and therefore sorts behind the
    // numbered columns.
    static const QRegularExpression pattern(QStringLiteral("Column (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    bool ok = false;
    const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    return ok ? number : INT_MAX;
}

} // namespace

// ---- The column list ----------------------------------------------------------------------------------

TColumnListModel::TColumnListModel(QObject* parent, TDropHandler onDrop, TMoveHandler onMove, bool slots)
    : QStandardItemModel(parent), OnDrop(std::move(onDrop)), OnMove(std::move(onMove)), Slots(slots)
{}

// Each row takes drops, empty slots included, but only a row that holds a channel can be dragged.
// Editing is off because the text is generated by RefreshTrees and would be lost at the next
// rebuild.
Qt::ItemFlags TColumnListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags =
        (QStandardItemModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled)) | Qt::ItemIsDropEnabled;
    if (TChannelTreeModel::ChannelAt(index) != nullptr)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

// Channel ids come from the available data or the file-name panel; a slot number comes from a row
// of this list itself.
QStringList TColumnListModel::mimeTypes() const
{
    return {TChannelTreeModel::ChannelMimeType, SlotMimeType};
}

QMimeData* TColumnListModel::mimeData(const QModelIndexList& indexes) const
{
    // A null result makes the view start no drag. Only the first index counts, since one row is
    // moved at a time.
    if (indexes.isEmpty() || TChannelTreeModel::ChannelAt(indexes.front()) == nullptr)
        return nullptr;
    auto* data = new QMimeData;
    // The row travels as decimal text, "2" for the third row, and DraggedSlot reads it back. It is
    // valid only until the next rebuild.
    data->setData(SlotMimeType, QByteArray::number(indexes.front().row()));
    return data;
}

int TColumnListModel::DraggedSlot(const QMimeData* mime)
{
    // The flag is set only by a successful conversion, so missing data, another format and text
    // that is no number all end as -1.
    bool ok = false;
    const int slot = mime != nullptr && mime->hasFormat(SlotMimeType) ? mime->data(SlotMimeType).toInt(&ok) : -1;
    return ok ? slot : -1;
}

Qt::DropActions TColumnListModel::supportedDropActions() const
{
    return Qt::CopyAction; // the channel tree is rebuilt by the dialog, never emptied by the drag
}

bool TColumnListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                       const QModelIndex& parent) const
{
    if (data == nullptr)
        return false;
    const int dragged = DraggedSlot(data);
    if (Slots) // only on a slot, and a slot not on itself
        return parent.isValid() &&
            (data->hasFormat(TChannelTreeModel::ChannelMimeType) || (dragged >= 0 && dragged != parent.row()));
    // Between rows or below them the parent is invalid and its row is -1, so a dragged column
    // passes there. Only a drop of a column on itself is refused.
    return data->hasFormat(TChannelTreeModel::ChannelMimeType) || (dragged >= 0 && dragged != parent.row());
}

bool TColumnListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                    const QModelIndex& parent)
{
    // The same test as during the drag, so the handlers below are not called with data this list
    // does not take.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // On a column: that column; between columns: the row below; below them all: none (-1).
    const int at = parent.isValid() ? parent.row() : row;
    if (DraggedSlot(data) >= 0) {
        if (OnMove)
            OnMove(DraggedSlot(data), at);
        // False although the move was handled: OnMove changes the dialog's list and rebuilds the
        // rows, so the view must not insert or remove anything by itself.
        return false;
    }
    std::vector<int> ids;
    // The ids are separated by spaces: "12 7" gives 12 and 7, in the order in which the columns
    // will be inserted.
    for (const QByteArray& id : data->data(TChannelTreeModel::ChannelMimeType).split(' '))
        ids.push_back(id.toInt());
    if (OnDrop)
        OnDrop(ids, at);
    return false;
}

// ---- The dialog ---------------------------------------------------------------------------------------

TDataLoggerForm::TDataLoggerForm(QWidget* parent, TDataLogger* logger)
    : TPropertyDialog(parent, "TDataLoggerForm", "IDH_OUTPUTFILEOPTIONS"), Device(logger), Logger(logger)
{
    // Build has to come first: it creates the models and views that RefreshTrees fills at the end.
    Build({logger->InlineMessages, logger->FixedSignificantFigures, logger->SignificantFigures, logger->NumberFormat},
          QStringLiteral("Data Logger"));
    // Only the columns with a source are shown: unconnected columns go on OK.
    for (TDataChannel* source : DeviceSources())
        if (source != nullptr)
            Sources.push_back(source);
    if (logger->GetFileNameChannel() != nullptr)
        FileNameSource = logger->GetFileNameChannel()->GetInputSource();
    // The Connections page is reopened only for a logger that already has a file; a path of
    // nothing but spaces counts as none, and the dialog then starts on Properties.
    const bool hasPath = !QString::fromStdString(logger->FullPath).trimmed().isEmpty();
    PageControl->setCurrentIndex(hasPath && logger->DialogPage != 0 ? 1 : 0);
    RefreshTrees();
}

TDataLoggerForm::TDataLoggerForm(QWidget* parent, TFileDataDevice* device, const TOutputFormat& format,
                                 TOutputFileFormFlags flags, std::vector<TDataChannel*> slotSources,
                                 const char* formName, const char* helpKeyword, const QString& caption)
    : TPropertyDialog(parent, formName, helpKeyword), Device(device), Flags(flags)
{
    Build(format, caption);
    // The list is brought to exactly SlotCount entries: two sources for four slots become the two
    // and two nulls, and surplus ones are cut off. A negative count is treated as zero.
    Sources = std::move(slotSources);
    Sources.resize(static_cast<std::size_t>(std::max(flags.SlotCount, 0)), nullptr);
    PageControl->setCurrentIndex(device->DialogPage != 0 ? 1 : 0);
    RefreshTrees();
}

void TDataLoggerForm::Build(const TOutputFormat& format, const QString& caption)
{
    Watch(Device);
    setWindowTitle(caption);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(MakePropertiesPage(), QStringLiteral("Properties"));
    PageControl->addTab(MakeConnectionsPage(), QStringLiteral("Connections"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    outer->addLayout(MakeButtonRow());

    // Both pages exist by now, so the values that depend on the kind of device are filled in here,
    // from the format each constructor passes.
    WriteToOutputCB->setChecked(format.InlineMessages);
    // Number format 1 selects Scientific and 3 selects None; any other value shows as General,
    // which WriteFormatValues stores as 0.
    SigFigNE->SetValue(format.SignificantFigures);
    (format.NumberFormat == 1 ? ScientificNumberFormatRB
                              : format.NumberFormat == 3 ? UnformattedRB : GeneralNumberFormatRB)
        ->setChecked(true);
    // AutoChoice remembers the figures choice while raw data leaves both buttons cleared. The
    // buttons must be set before FormatClicked runs, because it reads them when the format is raw.
    AutoChoice = !format.FixedSignificantFigures;
    (AutoChoice ? AutoFormatRB : FixedSFRB)->setChecked(true);
    // Setting a button from code sends no clicked signal, so both handlers are run by hand to
    // bring enabled states and visibility into line with the values.
    FormatClicked();
    SaveToFileClicked();
}

QWidget* TDataLoggerForm::MakePropertiesPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    // A device with slots gets its own captions and some different object names, but the same
    // member pointers, so the rest of the dialog need not tell the two apart.
    const bool recorder = Flags.SlotCount > 0;
    QGroupBox* deviceBox =
        MakeDeviceGroup(page, recorder ? QStringLiteral("Device") : QStringLiteral("&Device"),
                        QString::fromStdString(Device->GetDisplayName()), Device->Enabled, NE, EnabledCB);
    // Only some devices can switch saving off. For the others no check box is made, and
    // SaveToFileClicked takes its absence as saving.
    if (Flags.SaveToFileSwitch) {
        SaveToFileCB = new QCheckBox(QStringLiteral("Save data to file"), deviceBox);
        SaveToFileCB->setObjectName(QStringLiteral("SaveToFileCB"));
        deviceBox->layout()->addWidget(SaveToFileCB);
        connect(SaveToFileCB, &QCheckBox::toggled, this, &TDataLoggerForm::SaveToFileClicked);
    }
    grid->addWidget(deviceBox, 0, 0, 1, 2);

    FGB = new QGroupBox(QStringLiteral("Output Data File"), page);
    FGB->setObjectName(QStringLiteral("FGB"));
    QGroupBox* fileBox = FGB;
    auto* fileRow = new QHBoxLayout(fileBox);
    FileNameEdit = new QLineEdit(QString::fromStdString(Device->FullPath), fileBox);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    MarkAsPath(FileNameEdit);
    new TEnterSwallower(FileNameEdit);
    fileRow->addWidget(FileNameEdit, 1);
    BrowseButton = new QPushButton(QStringLiteral("&Browse..."), fileBox);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setAutoDefault(false);
    fileRow->addWidget(BrowseButton);
    ViewSB = new QPushButton(QStringLiteral("&View..."), fileBox);
    ViewSB->setObjectName(QStringLiteral("ViewSB"));
    ViewSB->setAutoDefault(false);
    ViewSB->setEnabled(!FileNameEdit->text().trimmed().isEmpty());
    fileRow->addWidget(ViewSB);
    connect(ViewSB, &QPushButton::clicked, this, &TDataLoggerForm::ViewSBClick);
    // The View button follows the text as it changes; a name of only spaces leaves it disabled, as
    // at the start.
    connect(FileNameEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { ViewSB->setEnabled(!text.trimmed().isEmpty()); });
    grid->addWidget(fileBox, 1, 0, 1, 2);
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        // A reference, not a copy: the folder chosen below is written into the program's settings
        // straight away and does not wait for OK.
        auto& folders = Session().Program.Folders;
        // The folder and the bare file name are simply joined, which is why a slash is appended
        // when the folder is stored. Qt's own overwrite question is switched off, since the file
        // mode on this page decides between overwriting and appending.
        const QString chosen = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save Output Data File"),
            QString::fromStdString(folders.DataOutputFolder) + QFileInfo(FileNameEdit->text().trimmed()).fileName(),
            QStringLiteral("(*.*)"), nullptr, QFileDialog::DontConfirmOverwrite);
        // An empty result means the file dialog was cancelled; name and folder then stay as they
        // are.
        if (chosen.isEmpty())
            return;
        folders.DataOutputFolder = QFileInfo(chosen).absolutePath().toStdString() + "/";
        FileNameEdit->setText(chosen);
    });

    DelimeterRG = new TRadioGroup(page, "DelimeterRG",
                                  recorder ? QStringLiteral("Column delimiter") : QStringLiteral("Column &delimiter"),
                                  {QStringLiteral("Space"), QStringLiteral("Tab"), QStringLiteral("Semi-colon"),
                                   QStringLiteral("Comma"), QStringLiteral("Colon")},
                                  2);
    // The position in the table is also the button's index: a comma is found at 3 and selects
    // Comma. A character that is not in the table falls back to Space.
    const char* found = std::find(std::begin(DelimiterTable), std::end(DelimiterTable), Device->ColumnDelimiter);
    DelimeterRG->SetItemIndex(found != std::end(DelimiterTable) ? static_cast<int>(found - DelimiterTable) : 0);
    grid->addWidget(DelimeterRG, 2, 0);

    NumberFormattingGB =
        new QGroupBox(recorder ? QStringLiteral("Number formatting") : QStringLiteral("Number &formatting"), page);
    QGroupBox* formatBox = NumberFormattingGB;
    formatBox->setObjectName(QStringLiteral("NumberFormattingGB"));
    auto* formatGrid = new QGridLayout(formatBox);
    const auto radio = [](QWidget* parent, const char* name, const char* caption) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    auto* kindBox = new QWidget(formatBox);
    auto* kindColumn = new QVBoxLayout(kindBox);
    GeneralNumberFormatRB = radio(kindBox, "GeneralNumberFormatRB", "General");
    ScientificNumberFormatRB = radio(kindBox, "ScientificNumberFormatRB", "Scientific");
    UnformattedRB = radio(kindBox, "UnformattedRB", "None (raw data)");
    for (QRadioButton* button : {GeneralNumberFormatRB, ScientificNumberFormatRB, UnformattedRB})
        kindColumn->addWidget(button, 0, Qt::AlignLeft);
    auto* figuresBox = new QWidget(formatBox);
    auto* figuresColumn = new QVBoxLayout(figuresBox);
    AutoFormatRB = radio(figuresBox, "AutoFormatRB", "Auto format");
    FixedSFRB = radio(figuresBox, "FixedSFRB", "Fixed");
    figuresColumn->addWidget(AutoFormatRB, 0, Qt::AlignLeft);
    figuresColumn->addWidget(FixedSFRB, 0, Qt::AlignLeft);
    auto* figuresRow = new QHBoxLayout;
    SFLabel = MakeLabel(figuresBox, "SFLabel", QStringLiteral("Significant figures:"));
    SigFigNE = MakeNumberEdit(figuresBox, {"SigFigNE", esWhole, 2, 3, true, true, 1.0, 20.0});
    SigFigNE->SetDefaultValue(1);
    figuresRow->addWidget(SFLabel);
    figuresRow->addWidget(SigFigNE);
    figuresColumn->addLayout(figuresRow);
    formatGrid->addWidget(kindBox, 0, 0);
    formatGrid->addWidget(figuresBox, 0, 1);
    grid->addWidget(formatBox, 2, 1);
    // The two groups of buttons are independent choices.
    auto* kinds = new QButtonGroup(formatBox);
    for (QRadioButton* button : {GeneralNumberFormatRB, ScientificNumberFormatRB, UnformattedRB})
        kinds->addButton(button);
    // Kept as a member, unlike the group above, because FormatClicked has to lift its exclusivity
    // for a moment.
    FiguresGroup = new QButtonGroup(formatBox);
    FiguresGroup->addButton(AutoFormatRB);
    FiguresGroup->addButton(FixedSFRB);
    // The clicked signal comes from the user only, so the setChecked calls inside the handlers do
    // not call them again.
    for (QRadioButton* button : {GeneralNumberFormatRB, ScientificNumberFormatRB, UnformattedRB})
        connect(button, &QRadioButton::clicked, this, &TDataLoggerForm::FormatClicked);
    for (QRadioButton* button : {AutoFormatRB, FixedSFRB})
        connect(button, &QRadioButton::clicked, this, &TDataLoggerForm::FiguresClicked);

    auto* optionsBox = new QGroupBox(QStringLiteral("&Options"), page);
    optionsBox->setObjectName(QStringLiteral("OptionsGB"));
    auto* optionsColumn = new QVBoxLayout(optionsBox);
    const auto check = [&](const char* name, const char* caption, bool on) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), optionsBox);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        optionsColumn->addWidget(box);
        return box;
    };
    // Column numbers and the header are program-wide defaults, not values of this device, and
    // WriteBack stores them there again.
    const auto& defaults = Session().Program.Defaults.DataLogger;
    // The value true is provisional: Build sets this box from the device's format once the pages
    // exist.
    WriteToOutputCB = recorder ? check("IMCB", "In-line messages", true)
                               : check("WriteToOutputCB", "Write in-line messages", true);
    ColumnNumbersCB = recorder ? check("CNCB", "Column numbers", defaults.WriteColumnNumbers)
                               : check("ColumnNumbersCB", "Write column numbers", defaults.WriteColumnNumbers);
    WriteHeaderCB = check("WriteHeaderCB", recorder ? "Write file header" : "Write output file header",
                          defaults.WriteHeader);
    grid->addWidget(optionsBox, 3, 0);

    auto* modeBox = new QGroupBox(QStringLiteral("File &mode"), page);
    modeBox->setObjectName(QStringLiteral("FileModeGB"));
    auto* modeColumn = new QVBoxLayout(modeBox);
    // Two radio buttons under one parent exclude each other without a button group. Any file mode
    // other than overwriting is shown as appending.
    OverwriteRB = radio(modeBox, "OverwriteRB", "Overwrite existing files");
    AppendRB = radio(modeBox, "AppendRB", "Append to existing files");
    modeColumn->addWidget(OverwriteRB, 0, Qt::AlignLeft);
    modeColumn->addWidget(AppendRB, 0, Qt::AlignLeft);
    (Device->FileMode == TFileDataDevice::OverwriteMode ? OverwriteRB : AppendRB)->setChecked(true);
    // A program-wide option: others may read an output file while a run writes it.
    AllowReadOnlyCB = new QCheckBox(QStringLiteral("Allow read-only sharing"), modeBox);
    AllowReadOnlyCB->setObjectName(QStringLiteral("AllowReadOnlyCB"));
    AllowReadOnlyCB->setChecked(Session().Program.Defaults.FileDataDevice.SharedReadAccess);
    modeColumn->addWidget(AllowReadOnlyCB, 0, Qt::AlignLeft);
    grid->addWidget(modeBox, 3, 1);
    if (Flags.PlotButton) {
        ShowPlotButton = new QPushButton(QStringLiteral("View &Plot"), page);
        ShowPlotButton->setObjectName(QStringLiteral("ShowPlotButton"));
        ShowPlotButton->setAutoDefault(false);
        auto* plotRow = new QHBoxLayout;
        plotRow->addStretch(1);
        plotRow->addWidget(ShowPlotButton);
        grid->addLayout(plotRow, 4, 0, 1, 2);
    }
    return page;
}

void TDataLoggerForm::ViewSBClick()
{
    const QString name = FileNameEdit->text();
    // An empty name and a name with wildcards have a message each; null means that the name can be
    // handed to the viewer.
    const char* refusal = name.isEmpty() ? NoOutputFileYetText
                          : name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) ? SelectFileFirstText
                                                                                               : nullptr;
    if (refusal != nullptr) {
        CurrentPrompter().MessageBox(refusal, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
        return;
    }
    // The delimiter comes from the buttons, not from the device, so the viewer splits the file by
    // the choice on screen even before OK. An index outside the table means a space.
    const int delimiter = DelimeterRG->ItemIndex();
    OpenDialogFileViewer(this, name.toStdString(), std::min(MaxViewedColumns, Device->ChannelCount),
                         DelimiterTable[delimiter >= 0 && delimiter < 5 ? delimiter : 0]);
}

void TDataLoggerForm::done(int result)
{
    // The base class goes first because it decides whether the dialog closes at all; only then
    // does visibility tell the two outcomes apart.
    TPropertyDialog::done(result);
    // Still open: OK found a number it refused.
    if (isVisible())
        return;
    // Reached for OK and Cancel alike. The program's option is passed on and says what becomes of
    // the viewers opened from this dialog.
    ReleaseDialogFileViewers(this, Session().Program.Defaults.FileDataDevice.CloseFileViewers);
}

void TDataLoggerForm::SaveToFileClicked()
{
    // The options and the file mode stay: they apply again when saving is switched back on.
    const bool save = SaveToFileCB == nullptr || SaveToFileCB->isChecked();
    // The output file, the delimiter and the number formatting matter only for a file, so they are
    // hidden together; their values are kept.
    for (QWidget* group : std::initializer_list<QWidget*>{FGB, DelimeterRG, NumberFormattingGB})
        group->setVisible(save);
}

void TDataLoggerForm::FormatClicked()
{
    const bool raw = UnformattedRB->isChecked();
    if (raw) {
        // Only the first click on None saves the choice. On a second one the buttons are already
        // disabled and cleared, and reading them would turn a remembered Auto into Fixed.
        if (AutoFormatRB->isEnabled())
            AutoChoice = AutoFormatRB->isChecked();
        // Neither choice applies to raw data.
        FiguresGroup->setExclusive(false);
        // An exclusive group does not let its checked button be cleared, so exclusivity is off for
        // just these two calls. The branch below later restores the button from AutoChoice.
        AutoFormatRB->setChecked(false);
        FixedSFRB->setChecked(false);
        FiguresGroup->setExclusive(true);
    } else if (!AutoFormatRB->isChecked() && !FixedSFRB->isChecked()) {
        (AutoChoice ? AutoFormatRB : FixedSFRB)->setChecked(true);
    }
    AutoFormatRB->setEnabled(!raw);
    FixedSFRB->setEnabled(!raw);
    // Run last, because the enabled state of the figures number depends on the buttons just
    // changed.
    FiguresClicked();
}

void TDataLoggerForm::FiguresClicked()
{
    const bool fixed = FixedSFRB->isChecked();
    // With raw data neither button is checked, so the number is disabled then too.
    SetControlEnabled(SigFigNE, SFLabel, fixed);
    // While raw data is chosen the cleared buttons say nothing, and AutoChoice must keep what it
    // remembers.
    if (!UnformattedRB->isChecked())
        AutoChoice = AutoFormatRB->isChecked();
}

QWidget* TDataLoggerForm::MakeConnectionsPage()
{
    const bool slots = Flags.SlotCount > 0;
    auto* page = new QWidget;
    auto* box = new QGroupBox(slots ? QStringLiteral("Data connections") : QStringLiteral("Column connections"), page);
    box->setObjectName(QStringLiteral("ConnectionsGB"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(box);
    auto* grid = new QGridLayout(box);

    grid->addWidget(MakeLabel(box, "Label2", slots ? QStringLiteral("File columns:") : QStringLiteral("File columns")),
                    0, 0);
    // Drags carry ids instead of pointers, so each id is looked up again at the drop, and one that
    // no longer leads to a channel is skipped.
    const auto onDrop = [this](const std::vector<int>& ids, int before) {
        std::vector<TDataChannel*> channels;
        for (int id : ids)
            if (TDataChannel* channel = ChannelById(id))
                channels.push_back(channel);
        AddColumns(channels, before);
    };
    // The model only reports a drop or a move; the dialog changes Sources and rebuilds. The last
    // argument also makes the model insist on a drop directly on a slot.
    ColumnModel = new TColumnListModel(
        this, onDrop, [this, slots](int from, int to) { slots ? MoveSlot(from, to) : MoveColumn(from, to); }, slots);
    OutputFileTreeView = new QTreeView(box);
    OutputFileTreeView->setObjectName(QStringLiteral("OutputFileTreeView"));
    OutputFileTreeView->setModel(ColumnModel);
    OutputFileTreeView->setHeaderHidden(true);
    OutputFileTreeView->setRootIsDecorated(false);
    OutputFileTreeView->setDragDropMode(QAbstractItemView::DragDrop);
    // A slot is replaced by what is dropped on it; the dialog rebuilds the list, the view removes nothing.
    OutputFileTreeView->setDragDropOverwriteMode(slots);
    OutputFileTreeView->setDefaultDropAction(Qt::CopyAction);
    OutputFileTreeView->setAcceptDrops(true);
    OutputFileTreeView->setDropIndicatorShown(true);
    grid->addWidget(OutputFileTreeView, 1, 0);
    // The menu is meant for rows that hold a channel. With no current row the row number is -1,
    // which RemoveColumn ignores.
    ColumnMenu = new TDisconnectMenu(
        OutputFileTreeView, this, [](const QModelIndex& node) { return TChannelTreeModel::ChannelAt(node) != nullptr; },
        [this] { RemoveColumn(OutputFileTreeView->currentIndex().row()); });
    ColumnMenu->setObjectName(QStringLiteral("ColumnMenu"));

    auto* buttons = new QVBoxLayout;
    // The slots are edited by drag and drop only.
    if (!slots) {
        // The four buttons exist only for a growing list; UpdateButtons recognises a slot dialog
        // by the missing AddButton.
        AddButton = AddPushButton(buttons, box, "AddButton", "<");
        RemoveButton = AddPushButton(buttons, box, "RemoveButton", ">");
        RemoveAllButton = AddPushButton(buttons, box, "RemoveAllButton", ">>");
        AddAllButton = AddPushButton(buttons, box, "AddAllButton", "<<");
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1);

    grid->addWidget(
        MakeLabel(box, "Label1", slots ? QStringLiteral("Available data:") : QStringLiteral("Available data")), 0, 2);
    DataModel = new TChannelTreeModel(this);
    // A column dragged back, or the file-name channel, goes back to the available data.
    DataModel->AcceptDrops(
        {TColumnListModel::SlotMimeType, FileNameMimeType},
        [this](const QMimeData& dropped, const QModelIndex&) {
            // A slot number counts only if it lies within the list and the slot holds a channel:
            // -1 and empty slots are refused, so there is always something to give back.
            const int column = TColumnListModel::DraggedSlot(&dropped);
            return dropped.hasFormat(FileNameMimeType)
                ? FileNameSource != nullptr
                : column >= 0 && column < static_cast<int>(Sources.size()) && Sources[static_cast<std::size_t>(column)];
        },
        [this](const QMimeData& dropped, const QModelIndex&) {
            // The marker format alone identifies a drag from the panel, as that drag carries no
            // slot number.
            if (dropped.hasFormat(FileNameMimeType))
                SetFileNameChannel(nullptr);
            else
                RemoveColumn(TColumnListModel::DraggedSlot(&dropped));
            return true;
        });
    DataTreeView = new QTreeView(box);
    DataTreeView->setObjectName(QStringLiteral("DataTreeView"));
    DataTreeView->setModel(DataModel);
    DataTreeView->setHeaderHidden(true);
    DataTreeView->setDragDropMode(QAbstractItemView::DragDrop);
    DataTreeView->setDragDropOverwriteMode(true);
    DataTreeView->setDragEnabled(true);
    DataTreeView->setDefaultDropAction(Qt::CopyAction);
    grid->addWidget(DataTreeView, 1, 2);
    auto* expandRow = new QHBoxLayout;
    auto* expand = new QPushButton(QStringLiteral("Expand"), box);
    expand->setObjectName(QStringLiteral("ExpandButton"));
    auto* contract = new QPushButton(QStringLiteral("Contract"), box);
    contract->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* push : {expand, contract}) {
        push->setAutoDefault(false);
        expandRow->addWidget(push);
    }
    expandRow->addStretch(1);
    grid->addLayout(expandRow, 2, 2);
    connect(expand, &QPushButton::clicked, DataTreeView, &QTreeView::expandAll);
    connect(contract, &QPushButton::clicked, DataTreeView, &QTreeView::collapseAll);
    // The channel that names the output file, from a real-time automation server.
    FileNameChannelLabel = MakeLabel(box, "FileNameChannelLabel", QStringLiteral("File name channel:"));
    FileNameChannelPanel = MakeChannelPanel(box, "FileNameChannelPanel", QPalette::Base);
    // The panel works in both directions: its channel can be dragged off it, and a suitable
    // channel dropped on it. The three callbacks below hold the rules.
    new TDragSource(FileNameChannelPanel, [this] { return FileNamePanelDrag(); });
    new TDropTarget(
        FileNameChannelPanel, [this](const QMimeData* dropped) { return AcceptsOnFileNamePanel(dropped); },
        [this](const QMimeData* dropped) { DropOnFileNamePanel(dropped); });
    auto* fileNameRow = new QHBoxLayout;
    fileNameRow->addWidget(FileNameChannelLabel);
    fileNameRow->addWidget(FileNameChannelPanel, 1);
    grid->addLayout(fileNameRow, 3, 0, 1, 3);
    // The panel is created in any case, so RefreshTrees can set its text, but it is shown only for
    // a logger while the project has an object with the real-time source trait.
    const bool server = Logger != nullptr && FindMapObjectWithTrait(TKindTrait::RealTimeSource) != nullptr;
    FileNameChannelLabel->setVisible(server);
    FileNameChannelPanel->setVisible(server);
    if (slots) {
        // The slot dialog ends here: the connections that follow need the four buttons, which it
        // does not have.
        connect(DataTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &TDataLoggerForm::UpdateButtons);
        return page;
    }

    // A channel node stands for itself and an object node for all the channels beneath it. Entries
    // may be null; AddColumns passes over them.
    const auto channelsOf = [this](const QModelIndex& index) {
        std::vector<TDataChannel*> channels;
        if (TDataChannel* channel = TChannelTreeModel::ChannelAt(index))
            channels.push_back(channel);
        else
            for (int c = 0; c < DataModel->rowCount(index); ++c)
                channels.push_back(TChannelTreeModel::ChannelAt(DataModel->index(c, 0, index)));
        return channels;
    };
    connect(AddButton, &QPushButton::clicked, this, [this, channelsOf] {
        // With nothing selected, the first object that still has channels is used, the same
        // fallback by which UpdateButtons enables this button.
        QModelIndex selected = DataTreeView->currentIndex();
        if (!selected.isValid())
            for (int r = 0; r < DataModel->rowCount() && !selected.isValid(); ++r)
                if (DataModel->rowCount(DataModel->index(r, 0)) > 0)
                    selected = DataModel->index(r, 0);
        // The new columns go in front of the selected one; -1 puts them at the end.
        const QModelIndex before = OutputFileTreeView->currentIndex();
        AddColumns(channelsOf(selected), before.isValid() ? before.row() : -1);
    });
    connect(AddAllButton, &QPushButton::clicked, this, [this, channelsOf] {
        // All channels are collected before any is added, because AddColumns rebuilds the tree and
        // the indexes used here would no longer hold.
        std::vector<TDataChannel*> all;
        for (int r = 0; r < DataModel->rowCount(); ++r)
            for (TDataChannel* channel : channelsOf(DataModel->index(r, 0)))
                all.push_back(channel);
        AddColumns(all, -1);
    });
    connect(RemoveButton, &QPushButton::clicked, this, [this] {
        // With no column selected the last one is removed. An empty list gives -1, which
        // RemoveColumn ignores.
        const QModelIndex selected = OutputFileTreeView->currentIndex();
        RemoveColumn(selected.isValid() ? selected.row() : static_cast<int>(Sources.size()) - 1);
    });
    connect(RemoveAllButton, &QPushButton::clicked, this, [this] {
        // Only the columns are cleared; the file-name channel keeps its place on the panel.
        Sources.clear();
        RefreshTrees();
    });
    connect(OutputFileTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDataLoggerForm::UpdateButtons);
    connect(DataTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDataLoggerForm::UpdateButtons);
    return page;
}

// ---- Connections --------------------------------------------------------------------------------------

bool TDataLoggerForm::ChannelColumnLess(const QString& a, const QString& b)
{
    // Compared part by part: names containing "New" come last, then the number decides, then the
    // text. "Column 2" thus comes before "Column 10", which plain text order would reverse.
    const auto key = [](const QString& text) {
        return std::make_tuple(text.contains(QStringLiteral("New")), ColumnNumber(text), text);
    };
    return key(a) < key(b);
}

TDataChannel* TDataLoggerForm::ChannelById(int id) const
{
    // The tree knows only what is still available, since RefreshTrees takes out the channels in
    // use. A channel already in a column is therefore not found by its id.
    if (TDataChannel* channel = DataModel->ChannelWithId(id))
        return channel;
    // The file-name panel's channel is dragged by its id too.
    return FileNameSource != nullptr && FileNameSource->Id == id ? FileNameSource : nullptr;
}

bool TDataLoggerForm::NamesFiles(const TDataChannel* channel)
{
    // The owner's kind decides, not the channel itself. A null channel or one without an owner
    // names no files, so callers may pass a failed lookup.
    const TMapObject* owner = channel != nullptr ? channel->GetOwner() : nullptr;
    return owner != nullptr && KindHasTrait(owner->Kind, TKindTrait::RealTimeSource);
}

void TDataLoggerForm::MoveColumn(int from, int to)
{
    // Slots are moved by MoveSlot instead, because taking one out would renumber the others.
    const int count = static_cast<int>(Sources.size());
    if (Flags.SlotCount > 0 || from < 0 || from >= count || from == to)
        return;
    // Taken out first, the column lands at the row `to`: after the target below it, before one above.
    const int at = to < 0 || to >= count ? count - 1 : to;
    // From A B C D, moving row 0 to 2 leaves B C D and then gives B C A D; moving row 3 to 1 gives
    // A D B C. The largest target, count - 1, is the end of the shortened list, so the insertion
    // stays in range.
    TDataChannel* moved = Sources[static_cast<std::size_t>(from)];
    Sources.erase(Sources.begin() + from);
    Sources.insert(Sources.begin() + at, moved);
    RefreshTrees();
    // The rebuild cleared the selection, so the moved column is made current again at its new row.
    OutputFileTreeView->setCurrentIndex(ColumnModel->index(at, 0));
}

void TDataLoggerForm::RemoveColumn(int column)
{
    // Callers pass -1 for no selection or a foreign drag, and this check is what absorbs it.
    if (column < 0 || column >= static_cast<int>(Sources.size()))
        return;
    // A slot is emptied instead of erased, so the slots after it keep their numbers.
    if (Flags.SlotCount > 0) {
        EmptySlot(column);
        return;
    }
    Sources.erase(Sources.begin() + column);
    RefreshTrees();
}

void TDataLoggerForm::ColumnContextMenu(const QPoint& position)
{
    ColumnMenu->PopupAt(position);
}

void TDataLoggerForm::SetFileNameChannel(TDataChannel* channel)
{
    // Null is allowed and clears the panel; any other channel must belong to a real-time source.
    if (channel != nullptr && !NamesFiles(channel))
        return;
    // From a column, the column goes; the panel's former channel goes back with the rebuild.
    Sources.erase(std::remove(Sources.begin(), Sources.end(), channel), Sources.end());
    FileNameSource = channel;
    RefreshTrees();
}

QMimeData* TDataLoggerForm::FileNamePanelDrag() const
{
    // With the panel empty there is nothing to drag, and null says so.
    if (FileNameSource == nullptr)
        return nullptr;
    auto* drag = new QMimeData;
    // The id lets the column list take the channel like one from the data tree. The second format
    // has no content; its presence alone tells the data tree to accept the drag and the panel to
    // refuse its own channel.
    drag->setData(TChannelTreeModel::ChannelMimeType, QByteArray::number(FileNameSource->Id));
    drag->setData(FileNameMimeType, QByteArray());
    return drag;
}

bool TDataLoggerForm::AcceptsOnFileNamePanel(const QMimeData* dropped) const
{
    if (dropped == nullptr || dropped->hasFormat(FileNameMimeType))
        return false;
    // A column dragged from the list is recognised by its row and judged by the channel in it; an
    // empty slot holds null and is refused.
    const int column = TColumnListModel::DraggedSlot(dropped);
    if (column >= 0)
        return column < static_cast<int>(Sources.size()) && NamesFiles(Sources[static_cast<std::size_t>(column)]);
    // The panel has room for one channel, so a drag of several is refused even if each of them
    // would do.
    const QList<QByteArray> ids = dropped->data(TChannelTreeModel::ChannelMimeType).split(' ');
    return ids.size() == 1 && NamesFiles(ChannelById(ids.front().toInt()));
}

void TDataLoggerForm::DropOnFileNamePanel(const QMimeData* dropped)
{
    // The row is used without a range check, so this may only run for a drag that
    // AcceptsOnFileNamePanel has accepted while the list was the same.
    const int column = TColumnListModel::DraggedSlot(dropped);
    SetFileNameChannel(column >= 0 ? Sources[static_cast<std::size_t>(column)]
                                   : ChannelById(dropped->data(TChannelTreeModel::ChannelMimeType).toInt()));
}

void TDataLoggerForm::AddColumns(const std::vector<TDataChannel*>& channels, int before)
{
    // A slot takes a single channel, the first of those dropped, and only if no slot has it yet.
    // When the drop is refused nothing has changed, so no rebuild follows.
    if (Flags.SlotCount > 0) {
        if (before < 0 || before >= static_cast<int>(Sources.size()) || channels.empty() || channels.front() == nullptr ||
            std::find(Sources.begin(), Sources.end(), channels.front()) != Sources.end())
            return;
        // The slot's former channel goes back to the available data with the rebuild.
        Sources[static_cast<std::size_t>(before)] = channels.front();
    } else {
        // The position advances with each insertion, which keeps the given order: X and Y put in
        // front of row 1 of A B give A X Y B. Nulls and channels already in a column are skipped,
        // so no channel appears twice.
        int at = before >= 0 && before < static_cast<int>(Sources.size()) ? before : static_cast<int>(Sources.size());
        for (TDataChannel* channel : channels)
            if (channel != nullptr && std::find(Sources.begin(), Sources.end(), channel) == Sources.end()) {
                Sources.insert(Sources.begin() + at++, channel);
                // The file-name panel's channel dragged onto the list leaves the panel.
                if (channel == FileNameSource)
                    FileNameSource = nullptr;
            }
    }
    // The node used is gone after the rebuild: the one that takes its place is current.
    RefreshTrees();
}

void TDataLoggerForm::MoveSlot(int from, int to)
{
    // An empty slot cannot be moved, and source and target must be two different slots within the
    // list.
    const int count = static_cast<int>(Sources.size());
    if (Flags.SlotCount == 0 || from < 0 || from >= count || to < 0 || to >= count || from == to ||
        Sources[static_cast<std::size_t>(from)] == nullptr)
        return;
    // The target's former channel is replaced, not swapped: moving slot 0 to 1 in A B leaves slot
    // 0 empty and A in slot 1, while B returns to the available data.
    Sources[static_cast<std::size_t>(to)] = Sources[static_cast<std::size_t>(from)];
    Sources[static_cast<std::size_t>(from)] = nullptr;
    RefreshTrees();
    OutputFileTreeView->setCurrentIndex(ColumnModel->index(to, 0));
}

void TDataLoggerForm::EmptySlot(int slot)
{
    if (Flags.SlotCount == 0 || slot < 0 || slot >= static_cast<int>(Sources.size()))
        return;
    // The list keeps its length, as the slot's number is its place in the list.
    Sources[static_cast<std::size_t>(slot)] = nullptr;
    RefreshTrees();
}

void TDataLoggerForm::RefreshTrees()
{
    // The data tree is filled again: the person stays where they were in it.
    const TChannelTreePlace place = ChannelTreePlaceOf(*DataTreeView, DataTreeView->currentIndex());
    // Rows are added strictly in the order of Sources, nulls included. Drag, menu and button code
    // all use a row number as an index into Sources and depend on this.
    ColumnModel->clear();
    for (TDataChannel* source : Sources) {
        // An empty slot shows its number only.
        const QString text =
            source != nullptr ? QString::fromStdString(TChannelTreeModel::ConnectionText(source)) : QString();
        // The row count before the append supplies the number, so the first row starts with "1: ".
        auto* node = new QStandardItem(QString::number(ColumnModel->rowCount() + 1) + QStringLiteral(": ") + text);
        // The node carries the channel's pointer and does not own it. An empty slot gets none,
        // which leaves it with nothing to drag.
        if (source != nullptr)
            node->setData(QVariant::fromValue(static_cast<void*>(source)), TChannelTreeModel::ChannelRole);
        ColumnModel->appendRow(node);
    }

    // Available data: what other objects offer, without the channels already in a column; a data device
    // offers what it puts out.
    DataModel->Fill(Device, true);
    DataModel->RemoveDeviceInputs(Device);
    // The object nodes by name (this sorts every level); each object's channels are then put in order.
    DataModel->sort(0);
    for (int r = DataModel->rowCount() - 1; r >= 0; --r) {
        QStandardItem* top = DataModel->item(r);
        const TMapObject* object = TChannelTreeModel::ObjectAt(top->index());
        // The rows are taken out of the tree to be sorted, and from then on this code owns them:
        // each must be appended again or deleted below.
        std::vector<QList<QStandardItem*>> children;
        while (top->rowCount() > 0)
            children.push_back(top->takeRow(0));
        // An input file's columns go by the names its own dialog gives them.
        if (const auto* file = dynamic_cast<const TInputDataFile*>(object)) {
            // The names are replaced before the sort, so the order follows the text the user sees.
            const std::vector<std::string> names = file->ColumnNames();
            for (auto& child : children) {
                const auto* channel =
                    static_cast<TDataChannel*>(child.front()->data(TChannelTreeModel::ChannelRole).value<void*>());
                // The cast makes a negative index huge, so the one comparison below covers both
                // ends of the range.
                const auto column = static_cast<std::size_t>(file->GetDataBus().IndexOf(channel));
                if (column < names.size())
                    child.front()->setText(QStringLiteral("Column ") + QString::fromStdString(names[column]));
            }
        }
        // A data device lists its columns in their order, anything else alphabetically, and so does a device
        // that makes its data itself: its channels are no columns.
        const bool byColumn =
            object->Family == FamilyCode::DataDevice && !KindHasTrait(object->Kind, TKindTrait::GeneratesData);
        std::sort(children.begin(), children.end(), [byColumn](const auto& a, const auto& b) {
            return byColumn ? ChannelColumnLess(a.front()->text(), b.front()->text()) : a.front()->text() < b.front()->text();
        });
        for (auto& child : children) {
            // Taken out, the node has no index: its channel is read from the node itself.
            const auto* channel =
                static_cast<TDataChannel*>(child.front()->data(TChannelTreeModel::ChannelRole).value<void*>());
            // A channel is offered in one place only: here, in a column or on the file-name panel.
            // The rows left out were detached above and are deleted, or they would leak.
            if (channel != FileNameSource && std::find(Sources.begin(), Sources.end(), channel) == Sources.end())
                top->appendRow(child);
            else
                qDeleteAll(child);
        }
    }
    // Only after the last row is back can the earlier place in the tree be found again.
    ReturnToChannelTreePlace(*DataTreeView, place);
    if (FileNameChannelPanel != nullptr)
        FileNameChannelPanel->setText(FileNameSource != nullptr ? QStringLiteral(" ") +
                                              QString::fromStdString(TChannelTreeModel::ConnectionText(FileNameSource))
                                                                : QString());
    // The rebuild changed what can be added and removed, so the buttons are updated at the end of
    // every refresh.
    UpdateButtons();
}

void TDataLoggerForm::UpdateButtons()
{
    // Without the buttons, as in a slot dialog, there is nothing to update.
    if (AddButton == nullptr)
        return;
    bool anyChannel = false;
    for (int r = 0; r < DataModel->rowCount(); ++r)
        anyChannel = anyChannel || DataModel->rowCount(DataModel->index(r, 0)) > 0;
    // "<" adds what the node chosen holds (the first object with channels when none is chosen): an
    // object whose channels are all in columns offers nothing, whatever the others still offer.
    const QModelIndex chosen = DataTreeView->currentIndex();
    const bool chosenOffers = chosen.isValid() && (TChannelTreeModel::ChannelAt(chosen) != nullptr ||
                                                   DataModel->rowCount(chosen) > 0);
    // With a node chosen, only that node counts; with none, any channel will do, because the click
    // then picks an object itself.
    AddButton->setEnabled(chosen.isValid() ? chosenOffers : anyChannel);
    AddAllButton->setEnabled(anyChannel);
    RemoveButton->setEnabled(!Sources.empty());
    RemoveAllButton->setEnabled(!Sources.empty());
}

// ---- Closing ------------------------------------------------------------------------------------------

std::vector<TDataChannel*> TDataLoggerForm::DeviceSources() const
{
    // Unconnected columns are kept as null here, while the constructor leaves them out of Sources.
    // A logger fed by A, nothing and B therefore differs from the list A B, and WriteBack
    // reconnects it even if nothing was edited.
    std::vector<TDataChannel*> sources;
    for (int i = 0; i < Logger->ChannelCount; ++i)
        if (const TDataChannel* column = Logger->ColumnChannel(i))
            sources.push_back(column->GetInputSource());
    return sources;
}

bool TDataLoggerForm::ConnectSources(const std::vector<TDataChannel*>& sources)
{
    bool joined = true;
    // The count is set first, so that the columns addressed in the loop exist.
    Logger->SetChannelCount(static_cast<int>(sources.size()));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // The earlier result stands last in the condition, so one failure does not stop the
        // remaining columns from being connected.
        TDataChannel* column = Logger->ColumnChannel(static_cast<int>(i));
        // A column without a source (one that went meanwhile) stays unfed, and that is a failure.
        joined = column != nullptr && sources[i] != nullptr && column->ConnectFrom(sources[i]) && joined;
    }
    if (TDataChannel* fileName = Logger->GetFileNameChannel()) {
        // The file-name input always ends up matching the panel: it is connected to the channel
        // there, or disconnected if the panel is empty.
        if (FileNameSource != nullptr)
            joined = fileName->ConnectFrom(FileNameSource) && joined;
        else
            fileName->DisconnectInput();
    }
    return joined;
}

void TDataLoggerForm::WriteFormatValues()
{
    Logger->SetInlineMessages(WriteToOutputCB->isChecked());
    // The inverse of the choice in Build: General is 0, Scientific 1 and None 3.
    Logger->SetNumberFormat(GeneralNumberFormatRB->isChecked() ? 0 : ScientificNumberFormatRB->isChecked() ? 1 : 3);
    Logger->SetFixedSignificantFigures(FixedSFRB->isChecked());
    Logger->SetSignificantFigures(static_cast<int32_t>(SigFigNE->GetValue()));
}

void TDataLoggerForm::WriteBack()
{
    // The former inputs, for the way back when a value cannot be written or a new input joined.
    const std::vector<TDataChannel*> former = DeviceSources();
    // Stays false until the inputs are settled, so an exception from any setter and a refused
    // connection both lead to the same way back.
    bool done = false;
    try {
        Device->SetEnabled(EnabledCB->currentIndex() != 0);
        Device->SetName(NE->text().toStdString());
        Device->SetDialogPage(PageControl->currentIndex() != 0 ? 1 : 0);
        const int delimiter = DelimeterRG->ItemIndex();
        Device->SetColumnDelimiter(DelimiterTable[delimiter >= 0 && delimiter < 5 ? delimiter : 0]);
        WriteFormatValues();
        Device->SetFileMode(OverwriteRB->isChecked() ? TFileDataDevice::OverwriteMode : TFileDataDevice::AppendMode);
        auto& defaults = Session().Program.Defaults.DataLogger;
        // These settings and the sharing option belong to the program, so they also affect other
        // devices that read them.
        defaults.WriteColumnNumbers = ColumnNumbersCB->isChecked();
        defaults.WriteHeader = WriteHeaderCB->isChecked();
        Session().Program.Defaults.FileDataDevice.SharedReadAccess = AllowReadOnlyCB->isChecked();
        const QString path = FileNameEdit->text().trimmed();
        // The pattern *.* stands for no file chosen, so it is stored as an empty name.
        Device->SetFileName(path == QStringLiteral("*.*") ? std::string() : path.toStdString());
        // The inputs last: the values are in place whatever happens to them. Inputs as they are keep their
        // very cables.
        const bool fileNameAsItIs = Logger == nullptr || Logger->GetFileNameChannel() == nullptr ||
            Logger->GetFileNameChannel()->GetInputSource() == FileNameSource;
        // The lists are compared by channel and order. If they and the file-name channel are
        // unchanged, nothing is reconnected; otherwise the result of ConnectSources decides.
        done = (Sources == former && fileNameAsItIs) || ConnectSources(Sources);
    } catch (const std::exception&) {
        done = false;
    }
    if (done)
        return;
    try {
        // Only the inputs are taken back; names, formats and other values already written stay.
        // The result is ignored and an exception swallowed, because the message below has to
        // appear either way.
        ConnectSources(former);
    } catch (const std::exception&) {
    }
    CurrentPrompter().MessageBox(DataDeviceUpdateFailedText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
}

bool ShowDataLoggerForm(TMapObject& object, bool)
{
    // An object of another kind opens no dialog and gives false, the same answer as Cancel.
    auto* logger = dynamic_cast<TDataLogger*>(&object);
    if (logger == nullptr)
        return false;
    TDataLoggerForm form(QApplication::activeWindow(), logger);
    return form.exec() == QDialog::Accepted;
}
