/*
 * Edits an input data file device in two pages: the file with its parsing options and a preview,
 * and the connections of the file's columns to channels. The work goes on in Columns, a list of
 * channel pointers per column, and the device gets it in WriteBack. Reading the file fills the
 * preview first, then fits Columns to the number of columns found, and then rebuilds both trees
 * from Columns. Drops, buttons and the menu change Columns in the same way and then call
 * RefreshTrees, so a model index taken before such a change must not be used after it.
 */
#include "dialogs/TInputDataFileForm.h"

#include "controls/TNumberEdit.h"
#include "devices/TInputDataFile.h"
#include "dialogs/DialogControls.h"
#include "controls/TFileViewForm.h"
#include "dialogs/ConnectionNodeDelegate.h"
#include "dialogs/TChannelTreeModel.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapObject.h"
#include "platform/Prompter.h"
#include "project/TSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown only when OK finds a file that was read but gave no columns; checks made while editing
// stay silent.
const std::string NotValidText = "The selected file is not valid using the specified parsing parameters.";
const QString SkipLineLabel = QStringLiteral("Skip line flag");
// An unconnected column reads its number and this suffix, wide enough to be a target for a drop.
const QString UnconnectedSuffix = QStringLiteral(":") + QString(71, QLatin1Char(' '));

} // namespace

// ---- The column tree ----------------------------------------------------------------------------------

bool TColumnTreeModel::ReadDragged(const QMimeData& data, TDragged& dragged)
{
    // The dragged text is a column number and a channel id with one blank between them: "3 17" is
    // channel 17 of column 3, "3 -1" the whole of column 3. Data without this format comes as an
    // empty array, splits into one field and is refused.
    const QList<QByteArray> fields = data.data(ColumnMimeType).split(' ');
    if (fields.size() != 2)
        return false;
    // toInt gives 0 for text that is no number, and 0 is a real column and the skip-line channel's
    // id, so only these flags tell a failed reading. On false the fields of dragged may already be
    // overwritten.
    bool columnRead = false;
    bool channelRead = false;
    dragged.Column = fields[0].toInt(&columnRead);
    dragged.ChannelId = fields[1].toInt(&channelRead);
    return columnRead && channelRead;
}

// Renaming is switched off and dragging is granted anew for each node. Dropping is allowed even
// for the invalid index, the blank area of the view; canDropMimeData is what turns such a drop
// down.
Qt::ItemFlags TColumnTreeModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = (QStandardItemModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled)) |
        Qt::ItemIsDropEnabled;
    // Connections can be dragged: a column that has any, or one of several.
    if (index.isValid() && (TChannelTreeModel::ChannelAt(index) != nullptr || rowCount(index) > 0))
        flags |= Qt::ItemIsDragEnabled;
    // An unconnected column can be dropped on a channel to join it.
    if (index.isValid() && !index.parent().isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

// Both kinds can land here, but mimeData writes only the second: a channel comes from the data
// tree, a column or connection from this one.
QStringList TColumnTreeModel::mimeTypes() const
{
    return {TChannelTreeModel::ChannelMimeType, ColumnMimeType};
}

// Packs the dragged node as text for ReadDragged. Only the first index counts, so one drag carries
// one column or one connection. The caller takes over the returned object, as Qt's drag code
// expects.
QMimeData* TColumnTreeModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !indexes.front().isValid())
        return nullptr;
    const QModelIndex node = indexes.front();
    const QModelIndex top = node.parent().isValid() ? node.parent() : node;
    // Only a child node stands for a single connection. A column node gives no channel here, even
    // when it shows its one connection itself, and so is dragged as a whole.
    const TDataChannel* one = node.parent().isValid() ? TChannelTreeModel::ChannelAt(node) : nullptr;
    auto* data = new QMimeData;
    // For a child with channel 17 under the second column this writes "1 17", for that column
    // itself "1 -1". The mark for a whole column is -1 because 0 is the id of the skip-line
    // channel.
    data->setData(ColumnMimeType, QByteArray::number(top.row()) + ' ' + QByteArray::number(one != nullptr ? one->Id : -1));
    return data;
}

Qt::DropActions TColumnTreeModel::supportedDropActions() const
{
    return Qt::CopyAction; // the dialog rebuilds both trees; a view never removes what was dragged
}

// Decides for the view while it drags and once more for dropMimeData. A channel may land on any
// node of the tree; a dragged column or connection needs both hooks set and CanMove's consent.
bool TColumnTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const
{
    // Qt gives row -1 for a drop onto a node, which is then the parent; otherwise the drop lies
    // before that row. A drop below the last row has no node there, so the index is invalid and
    // the drop is refused.
    const QModelIndex target = row >= 0 ? index(row, 0, parent) : parent;
    if (data == nullptr || !target.isValid())
        return false;
    if (data->hasFormat(TChannelTreeModel::ChannelMimeType))
        return true;
    // OnColumnDropped is tested here although only CanMove is called: dropMimeData calls it
    // without another test once this has returned true.
    TDragged dragged;
    return data->hasFormat(ColumnMimeType) && ReadDragged(*data, dragged) && OnColumnDropped != nullptr &&
        CanMove != nullptr && CanMove(dragged, target);
}

bool TColumnTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                    const QModelIndex& parent)
{
    // The lines below use data, the target and OnColumnDropped without tests of their own, so the
    // drop has to pass the same conditions as the drag did.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const QModelIndex target = row >= 0 ? index(row, 0, parent) : parent;
    if (data->hasFormat(TChannelTreeModel::ChannelMimeType)) {
        // The target may be a connection below a column. The climb ends at the top node, whose row
        // is the column number.
        QModelIndex top = target;
        while (top.parent().isValid())
            top = top.parent();
        // The data tree sends the ids as decimal numbers with blanks between them: "12 15" becomes
        // the two ids 12 and 15.
        std::vector<int> ids;
        for (const QByteArray& id : data->data(TChannelTreeModel::ChannelMimeType).split(' '))
            ids.push_back(id.toInt());
        // The row is passed as a number, not as an index, since the handler rebuilds the model and
        // leaves target and top stale. Nothing below may use them.
        if (OnChannelsDropped)
            OnChannelsDropped(ids, top.row());
    } else {
        TDragged dragged;
        ReadDragged(*data, dragged);
        OnColumnDropped(dragged, target);
    }
    // The dialog rebuilt the model; nothing is to be removed from the source.
    return false;
}

// ---- The dialog ---------------------------------------------------------------------------------------

TInputDataFileForm::TInputDataFileForm(QWidget* parent, TInputDataFile* device)
    : TPropertyDialog(parent, "TInputDataFileForm", "IDH_CONNECTINPUT"), Device(device)
{
    Watch(device);
    setWindowTitle(QStringLiteral("Input Data File"));
    // The dialog's own stand-in for the file's skip-line flag takes no id from the project (it keeps 0,
    // which no channel of the project has): the channels made while the dialog is open are numbered as
    // they would be without it.
    SkipChannel = std::make_unique<TDataChannel>(device);
    // Columns and both trees hold this channel by its address like a real one, and it is told
    // apart by comparing with that address.
    SkipChannel->Mode = ChannelMode::Output;
    SkipChannel->Label = SkipLineLabel.toStdString();
    SkipChannel->ShortLabel = TDataChannel::DeriveShortLabel(SkipChannel->Label);

    // Properties must be made first: handlers of the Connections page read the preview grid and
    // the symbol fields created there. Both pages must exist before RefreshTrees, which uses their
    // trees, models and buttons.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(MakePropertiesPage(), QStringLiteral("Properties"));
    PageControl->addTab(MakeConnectionsPage(), QStringLiteral("Connections"));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    outer->addLayout(MakeButtonRow());
    // Help asks where the focus is: the button leaves it there.
    HB->setFocusPolicy(Qt::NoFocus);

    // The device's connections: column i feeds the targets of its output channel i; the key column
    // also feeds "Skip line flag".
    TDataBus& bus = device->GetDataBus();
    // A column whose channel is missing still gets an empty list, so that the position in Columns
    // remains the column number.
    for (int c = 0; c < device->ChannelCount; ++c) {
        std::vector<TDataChannel*> targets;
        if (TDataChannel* channel = bus.GetChannel(c))
            for (int t = 0; t < channel->GetOutputCount(); ++t)
                if (TDataChannel* target = channel->GetOutputTarget(t))
                    targets.push_back(target);
        if (c == device->KeyColumn)
            targets.push_back(SkipChannel.get());
        Columns.push_back(std::move(targets));
    }
    // Set before the check below, so that RebuildColumns takes the device's own file for the same
    // file and keeps the connections. If 5 columns are stored and the file now has 7, the lists
    // are widened by two empty ones.
    ColumnsPath = device->FullPath;
    const bool hasPath = !QString::fromStdString(device->FullPath).trimmed().isEmpty();
    // The stored page is reopened only when there is a path; without one the Connections page is
    // disabled, so the dialog opens on Properties.
    PageControl->setCurrentIndex(hasPath && device->DialogPage != 0 ? 1 : 0);
    ValuesLoaded = true;
    // The check rebuilds the trees when it finds columns. The calls after it are still needed for
    // a device without a path or with a file that is gone, whose connections must show too.
    if (hasPath && QFileInfo(QString::fromStdString(device->FullPath)).isFile())
        CheckInputDataFile(false);
    RefreshTrees();
    UpdatePathControls();
    // Taken after the check, so a column count altered by that check alone is no difference.
    // WriteBack compares Columns with this copy to see whether the connections were edited.
    OpeningColumns = Columns;
}

// The models are children of the dialog, and Qt deletes them in the base destructor, when the
// member SkipChannel is already gone. Emptied here, they hold no node with its address by then.
TInputDataFileForm::~TInputDataFileForm()
{
    // The trees point at the skip-line channel; they go before it.
    DataModel->clear();
    ColumnModel->clear();
}

// Fills the controls from the device and only then connects those whose signals a set value could
// raise. The check boxes use clicked, which comes from the person and not from setChecked, so code
// may tick a box without starting a check of the file.
QWidget* TInputDataFileForm::MakePropertiesPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    grid->addWidget(MakeDeviceGroup(page, QStringLiteral("Device"), QString::fromStdString(Device->GetDisplayName()),
                                    Device->Enabled, NE, EnabledCB),
                    0, 0, 1, 3);

    auto* fileBox = new QGroupBox(QStringLiteral("Input Data File"), page);
    fileBox->setObjectName(QStringLiteral("FGB"));
    auto* fileRow = new QHBoxLayout(fileBox);
    FileNameEdit = new QLineEdit(QString::fromStdString(Device->FullPath), fileBox);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    MarkAsPath(FileNameEdit);
    new TEnterSwallower(FileNameEdit, [this] { CheckInputDataFile(false); });
    // Leaving the name by Tab or the mouse checks it as Enter does.
    connect(FileNameEdit, &QLineEdit::editingFinished, this, [this] { CheckInputDataFile(false); });
    fileRow->addWidget(FileNameEdit, 1);
    BrowseButton = MakeButton(fileBox, "BrowseButton", QStringLiteral("&Browse..."));
    fileRow->addWidget(BrowseButton);
    ViewSB = new QPushButton(QStringLiteral("&View..."), fileBox);
    ViewSB->setObjectName(QStringLiteral("ViewSB"));
    ViewSB->setAutoDefault(false);
    fileRow->addWidget(ViewSB);
    connect(ViewSB, &QPushButton::clicked, this, &TInputDataFileForm::ViewFile);
    connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { UpdatePathControls(); });
    // Typing forgets the refused path, even if the same name is typed again, so OK has to refuse
    // it once more. A name set by Browse raises no textEdited; there done compares the name
    // itself.
    connect(FileNameEdit, &QLineEdit::textEdited, this, [this] { RefusedPath.clear(); });
    grid->addWidget(fileBox, 1, 0, 1, 3);
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        auto& folders = Session().Program.Folders;
        const QString chosen =
            QFileDialog::getOpenFileName(this, QStringLiteral("Open Input Data File"),
                                         QString::fromStdString(folders.DataInputFolder), QStringLiteral("(*.*)"));
        if (chosen.isEmpty())
            return;
        // absolutePath gives "/data/run" for "/data/run/a.txt", hence the added slash. The folder
        // goes straight into the session's program settings, so it is remembered even if the
        // dialog is cancelled.
        folders.DataInputFolder = QFileInfo(chosen).absolutePath().toStdString() + "/";
        // setText raises textChanged, which updates the buttons, but not editingFinished, so the
        // check has to be called here.
        FileNameEdit->setText(chosen);
        CheckInputDataFile(false);
    });

    auto* delimiterBox = new QGroupBox(QStringLiteral("Column &delimeters"), page);
    delimiterBox->setObjectName(QStringLiteral("DelimeterGB"));
    auto* delimiterGrid = new QGridLayout(delimiterBox);
    const auto box = [&](const char* name, const char* caption, int slot, int row, int column) {
        auto* check = new QCheckBox(QString::fromLatin1(caption), delimiterBox);
        check->setObjectName(QString::fromLatin1(name));
        // A slot holds its delimiter's character, or 0 when that delimiter is off, so the box is
        // ticked for any value but 0.
        check->setChecked(Device->GetDelimiter(slot) != 0);
        delimiterGrid->addWidget(check, row, column);
        return check;
    };
    CommaCB = box("CommaCB", "Comma", TInputDataFile::CommaSlot, 0, 0);
    SpaceCB = box("SpaceCB", "Space", TInputDataFile::SpaceSlot, 1, 0);
    TabCB = box("TabCB", "Tab", TInputDataFile::TabSlot, 2, 0);
    ColonCB = box("ColonCB", "Colon", TInputDataFile::ColonSlot, 0, 1);
    SemiColonCB = box("SemiColonCB", "Semi-colon", TInputDataFile::SemicolonSlot, 1, 1);
    OtherCB = box("OtherCB", "Other:", TInputDataFile::OtherSlot, 2, 1);
    DE = new QLineEdit(delimiterBox);
    DE->setObjectName(QStringLiteral("DE"));
    DE->setMaxLength(1);
    DE->setMaximumWidth(30);
    // One visible ASCII character from "!" to "~", or nothing. Blank and tab are left out, as they
    // have boxes of their own, and what passes fits the single char of a delimiter slot.
    DE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x21-\\x7E]?")), DE));
    if (OtherCB->isChecked())
        DE->setText(QString(QLatin1Char(Device->GetDelimiter(TInputDataFile::OtherSlot))));
    DE->setEnabled(OtherCB->isChecked());
    delimiterGrid->addWidget(DE, 2, 2);
    grid->addWidget(delimiterBox, 2, 0);
    // Each box passes itself on, so that DelimiterClicked can tick it again when it was the last
    // delimiter. Other has its own handler because its character field must follow it.
    for (QCheckBox* check : {CommaCB, SpaceCB, TabCB, ColonCB, SemiColonCB})
        connect(check, &QCheckBox::clicked, this, [this, check] { DelimiterClicked(check); });
    connect(OtherCB, &QCheckBox::clicked, this, &TInputDataFileForm::OtherClicked);
    // An emptied field starts no check: while a character is being replaced, the preview stays as
    // it was until the new one is typed.
    connect(DE, &QLineEdit::textEdited, this, [this] {
        if (!DE->text().isEmpty())
            CheckInputDataFile(false);
    });

    // The symbols are single fields of a line: no blank or delimiter in them.
    const auto symbolEdit = [&](QWidget* parent, const char* name, const std::string& value,
                                const std::string* stored) {
        auto* edit = new QLineEdit(QString::fromStdString(value), parent);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ,;:\\t]*")), edit));
        // The lambda keeps the pointer, not a copy of the text. It points at the device's own
        // field, which WriteBack alone changes from this dialog, so Enter in an emptied field
        // brings back the value from the opening. The device must outlive the dialog.
        new TEnterSwallower(edit, [this, edit, stored] { RestoreSymbol(edit, *stored); });
        return edit;
    };
    auto* missingBox = new QGroupBox(QStringLiteral("&Missing data"), page);
    missingBox->setObjectName(QStringLiteral("MDGB"));
    auto* missingGrid = new QGridLayout(missingBox);
    missingGrid->addWidget(MakeLabel(missingBox, "Label3", QStringLiteral("Flag symbol:")), 0, 0);
    KTE = symbolEdit(missingBox, "KTE", Device->MissingDataSymbol, &Device->MissingDataSymbol);
    missingGrid->addWidget(KTE, 0, 1);
    SLCB = new QCheckBox(QStringLiteral("Skip line if present"), missingBox);
    SLCB->setObjectName(QStringLiteral("SLCB"));
    // For display only: the box is ticked and cannot be clicked, and WriteBack passes true without
    // reading it.
    SLCB->setChecked(true);
    SLCB->setEnabled(false);
    missingGrid->addWidget(SLCB, 1, 0, 1, 2);
    grid->addWidget(missingBox, 2, 1);

    auto* skipBox = new QGroupBox(QStringLiteral("&Flagged line skip"), page);
    skipBox->setObjectName(QStringLiteral("SkipLineFlagGB"));
    auto* skipGrid = new QGridLayout(skipBox);
    skipGrid->addWidget(MakeLabel(skipBox, "SSL", QStringLiteral("Skip symbol:")), 0, 0);
    SkipSymbolEdit = symbolEdit(skipBox, "SkipSymbolEdit", Device->SkipSymbol, &Device->SkipSymbol);
    skipGrid->addWidget(SkipSymbolEdit, 0, 1);
    skipGrid->addWidget(MakeLabel(skipBox, "PSL", QStringLiteral("Process symbol:")), 1, 0);
    ProcessSymbolEdit = symbolEdit(skipBox, "ProcessSymbolEdit", Device->ProcessSymbol, &Device->ProcessSymbol);
    skipGrid->addWidget(ProcessSymbolEdit, 1, 1);
    grid->addWidget(skipBox, 2, 2);

    auto* parsingBox = new QGroupBox(QStringLiteral("&Column assessment"), page);
    parsingBox->setObjectName(QStringLiteral("ParsingGB"));
    auto* parsingGrid = new QGridLayout(parsingBox);
    parsingGrid->addWidget(MakeLabel(parsingBox, "HLL", QStringLiteral("Header lines:")), 0, 0);
    HLNE = MakeNumberEdit(parsingBox, {"HLNE", esWhole, 2, 3, true, true, 0.0});
    HLNE->SetDefaultValue(5);
    HLNE->SetValue(Device->HeaderLineCount);
    parsingGrid->addWidget(HLNE, 0, 1);
    SkipHeaderCB = new QCheckBox(QStringLiteral("Ignore header lines"), parsingBox);
    SkipHeaderCB->setObjectName(QStringLiteral("SkipHeaderCB"));
    // The device stores the opposite of what the box says, a flag for not skipping; WriteBack
    // turns it round again.
    SkipHeaderCB->setChecked(!Device->HeaderSkipOff);
    parsingGrid->addWidget(SkipHeaderCB, 0, 2);
    StringGrid = MakePreviewGrid(parsingBox, DataPreviewRows, DataPreviewColumns);
    parsingGrid->addWidget(StringGrid, 1, 0, 1, 3);
    grid->addWidget(parsingBox, 3, 0, 1, 3);
    connect(SkipHeaderCB, &QCheckBox::clicked, this, [this] { CheckInputDataFile(false); });
    // Connected after SetValue has put in the stored count, so that filling the page cannot start
    // a check while the other page and Columns do not exist yet.
    connect(HLNE, &TNumberEdit::OnValueUpdate, this, [this] { CheckInputDataFile(false); });
    return page;
}

// Builds the two trees and joins them by drag and drop. The handlers work with column numbers and
// channel ids and look the channels up when the drop happens, because the trees may have been
// rebuilt since the page was made.
QWidget* TInputDataFileForm::MakeConnectionsPage()
{
    auto* page = new QWidget;
    auto* box = new QGroupBox(QStringLiteral("Column connections"), page);
    box->setObjectName(QStringLiteral("ConnectionsGB"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(box);
    auto* grid = new QGridLayout(box);

    grid->addWidget(MakeLabel(box, "Label2", QStringLiteral("File columns")), 0, 0);
    ColumnModel = new TColumnTreeModel(this);
    ColumnModel->OnChannelsDropped = [this](const std::vector<int>& ids, int column) {
        // Without Ctrl the first channel replaces what the column has and the others join it.
        // Dropping 4 and 9 on a column that holds 7 leaves 4 and 9; with Ctrl it gives 7, 4 and 9.
        bool add = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        for (int id : ids)
            if (TDataChannel* channel = ChannelById(id)) {
                ConnectChannel(channel, column, add);
                add = true; // several channels dropped at once all join the column
            }
    };
    ColumnModel->CanMove = [this](const TColumnTreeModel::TDragged& dragged, const QModelIndex& target) {
        return CanMoveOnto(dragged, target);
    };
    ColumnModel->OnColumnDropped = [this](const TColumnTreeModel::TDragged& dragged, const QModelIndex& target) {
        QModelIndex top = target;
        while (top.parent().isValid())
            top = top.parent();
        // MoveConnections reads null as "the whole column". A dragged id that is not found must
        // therefore end the drop below and not be passed on as null, which would move every
        // connection of the column.
        TDataChannel* one = nullptr;
        if (dragged.ChannelId >= 0 && dragged.Column >= 0 && dragged.Column < static_cast<int>(Columns.size()))
            for (TDataChannel* channel : Columns[static_cast<std::size_t>(dragged.Column)])
                if (channel != nullptr && channel->Id == dragged.ChannelId)
                    one = channel;
        // A connection no longer in its column moves nothing.
        if (dragged.ChannelId >= 0 && one == nullptr)
            return;
        MoveConnections(dragged.Column, one, top.row(), QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    };
    InputFileTreeView = new QTreeView(box);
    InputFileTreeView->setObjectName(QStringLiteral("InputFileTreeView"));
    // Has to come before the connection to selectionModel further down: setModel gives the view a
    // new selection model, and a connection to the earlier one would report nothing.
    InputFileTreeView->setModel(ColumnModel);
    InputFileTreeView->setHeaderHidden(true);
    InputFileTreeView->setDragDropMode(QAbstractItemView::DragDrop);
    InputFileTreeView->setDefaultDropAction(Qt::CopyAction);
    // In overwrite mode the view takes a drop as meant for the node under the mouse, not for the
    // gap between two nodes.
    InputFileTreeView->setDragDropOverwriteMode(true);
    InputFileTreeView->setDropIndicatorShown(true);
    // The view sends entered without a pressed button only while the mouse is tracked; the
    // column's label in the panel depends on it.
    InputFileTreeView->setMouseTracking(true);
    TConnectionNodeDelegate::Install(InputFileTreeView, nullptr);
    ColumnMenu = new TDisconnectMenu(InputFileTreeView, this, {}, [this] { DisconnectSelected(); });
    ColumnMenu->setObjectName(QStringLiteral("ColumnMenu"));
    DisconnectAction = ColumnMenu->DisconnectAction;
    grid->addWidget(InputFileTreeView, 1, 0, 4, 1);
    InputFileExpandButton = new QPushButton(QStringLiteral("Contract"), box);
    InputFileExpandButton->setObjectName(QStringLiteral("InputFileExpandButton"));
    InputFileExpandButton->setAutoDefault(false);
    grid->addWidget(InputFileExpandButton, 5, 0, Qt::AlignLeft);
    // The flag is handed over by reference. RefreshTrees reads the same member to open the tree
    // again after a rebuild.
    connect(InputFileExpandButton, &QPushButton::clicked, this,
            [this] { ToggleExpanded(InputFileTreeView, InputFileExpandButton, ColumnsExpanded); });

    auto* buttons = new QVBoxLayout;
    AddButton = AddPushButton(buttons, box, "AddButton", "<");
    RemoveButton = AddPushButton(buttons, box, "RemoveButton", ">");
    RemoveAllButton = AddPushButton(buttons, box, "RemoveAllButton", ">>");
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1, 4, 1);

    grid->addWidget(MakeLabel(box, "Label1", QStringLiteral("Available data")), 0, 2);
    DataModel = new TChannelTreeModel(this);
    // Only what the column tree drags is taken here. Dropped on this tree, a connected column
    // gives its connections back, and an unconnected one joins the channel under the mouse.
    DataModel->AcceptDrops(
        {TColumnTreeModel::ColumnMimeType},
        [this](const QMimeData& dropped, const QModelIndex& target) {
            TColumnTreeModel::TDragged dragged;
            return TColumnTreeModel::ReadDragged(dropped, dragged) && CanReleaseOnto(dragged, target);
        },
        [this](const QMimeData& dropped, const QModelIndex& target) {
            TColumnTreeModel::TDragged dragged;
            TColumnTreeModel::ReadDragged(dropped, dragged);
            DropOnDataTree(dragged, target);
            return true;
        });
    DataTreeView = new QTreeView(box);
    DataTreeView->setObjectName(QStringLiteral("DataTreeView"));
    DataTreeView->setModel(DataModel);
    DataTreeView->setHeaderHidden(true);
    DataTreeView->setDragDropMode(QAbstractItemView::DragDrop);
    DataTreeView->setDefaultDropAction(Qt::CopyAction);
    DataTreeView->setDragDropOverwriteMode(true);
    DataTreeView->setMouseTracking(true);
    TConnectionNodeDelegate::Install(DataTreeView, box);
    grid->addWidget(DataTreeView, 1, 2, 4, 1);
    auto* dataButtons = new QHBoxLayout;
    ExpandButton = new QPushButton(QStringLiteral("Expand"), box);
    ExpandButton->setObjectName(QStringLiteral("ExpandButton"));
    ExpandButton->setAutoDefault(false);
    dataButtons->addWidget(ExpandButton);
    dataButtons->addStretch(1);
    ViewSpeedButton2 = new QPushButton(QStringLiteral("&View File..."), box);
    ViewSpeedButton2->setObjectName(QStringLiteral("ViewSpeedButton2"));
    ViewSpeedButton2->setAutoDefault(false);
    dataButtons->addWidget(ViewSpeedButton2);
    grid->addLayout(dataButtons, 5, 2);
    connect(ExpandButton, &QPushButton::clicked, this, [this] { ToggleExpanded(DataTreeView, ExpandButton, DataExpanded); });
    connect(ViewSpeedButton2, &QPushButton::clicked, this, &TInputDataFileForm::ViewFile);

    HeaderLabelPanel = MakeChannelPanel(box, "HeaderLabelPanel", QPalette::ToolTipBase);
    grid->addWidget(HeaderLabelPanel, 6, 0, 1, 3);
    // The trees take the page's height.
    grid->setRowStretch(4, 1);

    // The selected node of the column tree may be one connection of several; it then stands for
    // its column. Ctrl held during the click adds the channel instead of replacing, as with a
    // drop.
    connect(AddButton, &QPushButton::clicked, this, [this] {
        const QModelIndex channelIndex = DataTreeView->currentIndex();
        QModelIndex column = InputFileTreeView->currentIndex();
        while (column.parent().isValid())
            column = column.parent();
        TDataChannel* channel = TChannelTreeModel::ChannelAt(channelIndex);
        if (channel != nullptr && column.isValid())
            ConnectChannel(channel, column.row(), QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(RemoveButton, &QPushButton::clicked, this, &TInputDataFileForm::DisconnectSelected);
    connect(RemoveAllButton, &QPushButton::clicked, this, [this] {
        // Each list is emptied but stays in Columns, since the number of lists is the number of
        // columns in the file.
        for (auto& targets : Columns)
            targets.clear();
        RefreshTrees();
    });
    connect(InputFileTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TInputDataFileForm::UpdateConnectButtons);
    connect(DataTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TInputDataFileForm::UpdateConnectButtons);
    // The first line's field of the column under the mouse: mostly the column's name.
    connect(InputFileTreeView, &QTreeView::entered, this, [this](const QModelIndex& index) {
        QModelIndex top = index;
        while (top.parent().isValid())
            top = top.parent();
        // The preview may have fewer columns than the file, and a cell that was never filled has
        // no item. Both cases give an empty label, shown in the tool tip as "[no label]".
        const QTableWidgetItem* cell = top.row() < StringGrid->columnCount() ? StringGrid->item(0, top.row()) : nullptr;
        const QString label = cell != nullptr ? cell->text() : QString();
        HeaderLabelPanel->setText(label);
        InputFileTreeView->setToolTip(label.isEmpty() ? QStringLiteral("[no label]") : label);
    });
    // Off the column tree the panel shows nothing.
    new TLeaveWatcher(InputFileTreeView, [this] { HeaderLabelPanel->clear(); });
    return page;
}

// ---- Parsing values -----------------------------------------------------------------------------------

TDelimiterSlots TInputDataFileForm::WorkingDelimiters() const
{
    // Read from the controls and not from the device, so that preview and viewer follow choices
    // not yet saved. With Comma ticked and "|" as the other character, the comma slot holds ',',
    // the other slot '|' and the rest 0.
    TDelimiterSlots slots{};
    slots[TInputDataFile::CommaSlot] = CommaCB->isChecked() ? ',' : 0;
    slots[TInputDataFile::SpaceSlot] = SpaceCB->isChecked() ? ' ' : 0;
    slots[TInputDataFile::TabSlot] = TabCB->isChecked() ? '\t' : 0;
    slots[TInputDataFile::ColonSlot] = ColonCB->isChecked() ? ':' : 0;
    slots[TInputDataFile::SemicolonSlot] = SemiColonCB->isChecked() ? ';' : 0;
    // Other without a character counts as off, so a ticked box alone does not make a delimiter.
    slots[TInputDataFile::OtherSlot] = OtherCB->isChecked() && !DE->text().isEmpty() ? DE->text().at(0).toLatin1() : 0;
    return slots;
}

void TInputDataFileForm::DelimiterClicked(QCheckBox* box)
{
    if (!ValuesLoaded)
        return;
    // The slots already show the box as clicked. If Tab was the one delimiter and has just been
    // unticked, they are all 0.
    const TDelimiterSlots slots = WorkingDelimiters();
    // At least one delimiter always stays.
    if (std::all_of(slots.begin(), slots.end(), [](char c) { return c == 0; })) {
        // setChecked does not raise clicked, so this does not lead back here. The delimiters are
        // then what they were before, and the file need not be read again.
        box->setChecked(true);
        return;
    }
    CheckInputDataFile(false);
}

void TInputDataFileForm::OtherClicked()
{
    DE->setEnabled(OtherCB->isChecked());
    // Ticking the box brings back the device's stored character, not one typed in this dialog and
    // lost by unticking. Without a stored one the field starts empty.
    const char stored = Device->GetDelimiter(TInputDataFile::OtherSlot);
    DE->setText(OtherCB->isChecked() && stored != 0 ? QString(QLatin1Char(stored)) : QString());
    const TDelimiterSlots slots = WorkingDelimiters();
    // When Other was the last delimiter, Comma takes over and Other stays off, unlike the other
    // boxes, which are ticked again.
    if (std::all_of(slots.begin(), slots.end(), [](char c) { return c == 0; }) && !OtherCB->isChecked())
        CommaCB->setChecked(true);
    CheckInputDataFile(false);
}

// Runs on Enter in a symbol field. An empty field gets the device's stored symbol back.
void TInputDataFileForm::RestoreSymbol(QLineEdit* edit, const std::string& stored)
{
    if (edit->text().isEmpty())
        edit->setText(QString::fromStdString(stored));
    edit->selectAll();
    // The skip-line node shows the skip and process symbols in its text, so the trees are built
    // again to show the new ones.
    RefreshTrees();
}

// Reads the file with the options as they stand in the controls. Returns 1 when columns were
// found, 0 when the file was read but gave none, and -1 when there is no name or nothing could be
// read. On 0 and -1 Columns is left alone, so a mistyped name costs no connections. Only done uses
// the result; the other callers want the preview.
int TInputDataFileForm::CheckInputDataFile(bool onOk)
{
    const QString name = FileNameEdit->text().trimmed();
    // Emptied before the first return, so that no failed check leaves the rows of an earlier file
    // or setting on view.
    ShowPreview({});
    if (name.isEmpty())
        return -1;
    const std::string path = name.toStdString();
    // While editing, a file that cannot be read just shows no preview; on OK the reading says why.
    if (!onOk && !QFileInfo(name).isFile())
        return -1;
    // With the box unticked the count is passed as 0, whatever the number field says.
    const int headers = SkipHeaderCB->isChecked() ? static_cast<int>(HLNE->GetValue()) : 0;
    std::vector<std::vector<std::string>> rows;
    const int count = TInputDataFile::PreviewFile(path, WorkingDelimiters(), headers, rows);
    if (count < 0)
        return -1;
    if (count == 0) {
        if (onOk)
            CurrentPrompter().MessageBox(NotValidText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
        return 0;
    }
    // The preview has to be filled before the columns are rebuilt: RebuildColumns refreshes the
    // trees, and ColumnName takes the columns' names from the preview's first row.
    ShowPreview(rows);
    RebuildColumns(count);
    return 1;
}

void TInputDataFileForm::ShowPreview(const std::vector<std::vector<std::string>>& rows)
{
    ShowPreviewRows(StringGrid, rows, DataPreviewColumns);
}

// Fits Columns to the columns just found. For the same file, or a device that keeps its
// connections, a change from 6 columns to 4 drops the lists of columns 4 and 5, whose channels
// show as available again, and a change from 4 to 6 adds two empty ones. Another file on a device
// that does not keep them starts with no connections, even with an equal count.
void TInputDataFileForm::RebuildColumns(int count)
{
    const std::string path = FileNameEdit->text().trimmed().toStdString();
    // Compared with the path of the last successful check, not with the device's path, so going to
    // another file and back counts as two changes.
    const bool sameFile = path == ColumnsPath;
    ColumnsPath = path;
    if (sameFile && static_cast<int>(Columns.size()) == count) {
        // The same columns; their names may have come or gone with the header lines.
        RefreshTrees();
        return;
    }
    // A device that keeps its connections keeps them for the columns the new file still has.
    if (Device->KeepConnections || sameFile)
        Columns.resize(static_cast<std::size_t>(count));
    else
        Columns.assign(static_cast<std::size_t>(count), {});
    RefreshTrees();
}

// ---- Connections --------------------------------------------------------------------------------------

QString TInputDataFileForm::ColumnText(TDataChannel* channel) const
{
    if (channel == nullptr)
        return {};
    // Built from the fields as typed, so the node shows symbols the device does not have yet.
    if (channel == SkipChannel.get())
        return SkipLineLabel + QStringLiteral("   (Skip: ") + SkipSymbolEdit->text() + QStringLiteral("   Process: ") +
            ProcessSymbolEdit->text() + QStringLiteral(")");
    return QString::fromStdString(TChannelTreeModel::ConnectionText(channel));
}

QString TInputDataFileForm::ColumnName(int column) const
{
    // With header lines, the file's first line names the columns, as the preview shows it.
    const QTableWidgetItem* cell = column < StringGrid->columnCount() ? StringGrid->item(0, column) : nullptr;
    // A column outside the preview, or one without a cell, passes an empty field, and
    // TInputDataFile::ColumnName makes the text from the number alone or with the header count.
    const std::string field = cell != nullptr ? cell->text().toStdString() : std::string();
    return QString::fromStdString(TInputDataFile::ColumnName(column, field, static_cast<int>(HLNE->GetValue())));
}

TDataChannel* TInputDataFileForm::ChannelById(int id) const
{
    // The skip-line channel is asked for first, as it belongs to the dialog and not to the
    // project; its id 0 is taken by no project channel.
    if (SkipChannel->Id == id)
        return SkipChannel.get();
    return DataModel->ChannelWithId(id);
}

// Joins a channel to a column, beside the others with add, otherwise in their place. From {A},
// {B}, joining A to column 1 gives {}, {A} without add and {}, {B, A} with it. A null channel or a
// column out of range changes nothing.
void TInputDataFileForm::ConnectChannel(TDataChannel* channel, int column, bool add)
{
    if (channel == nullptr || column < 0 || column >= static_cast<int>(Columns.size()))
        return;
    // A channel joins one column at most.
    for (auto& targets : Columns)
        targets.erase(std::remove(targets.begin(), targets.end(), channel), targets.end());
    // The channel was removed from this column too, so connecting it where it already is moves it
    // to the end instead of listing it twice.
    auto& targets = Columns[static_cast<std::size_t>(column)];
    if (!add)
        targets.clear();
    // The channel used leaves the data tree: the one that takes its place is ready for the next column.
    targets.push_back(channel);
    RefreshTrees();
    // The rebuild threw away the old nodes and the selection with them, so the column is selected
    // again by its number.
    InputFileTreeView->setCurrentIndex(ColumnModel->index(column, 0));
    UpdateConnectButtons();
}

// Moves one connection, or all of the column when one is null. From {A, B}, {C}, moving B to
// column 1 gives {A}, {B} without add and {A}, {C, B} with it. The caller sees to it that the
// source has connections and that one is among them, because without add the target is cleared in
// any case.
void TInputDataFileForm::MoveConnections(int fromColumn, TDataChannel* one, int toColumn, bool add)
{
    const int count = static_cast<int>(Columns.size());
    // Equal columns must stop here: source and target would be the same list, and clearing it
    // would lose the connections that were not dragged.
    if (fromColumn < 0 || fromColumn >= count || toColumn < 0 || toColumn >= count || fromColumn == toColumn)
        return;
    auto& source = Columns[static_cast<std::size_t>(fromColumn)];
    std::vector<TDataChannel*> moved;
    // The swap takes the whole list in its order and leaves the source empty in one step.
    if (one == nullptr)
        moved.swap(source);
    else if (std::find(source.begin(), source.end(), one) != source.end()) {
        source.erase(std::remove(source.begin(), source.end(), one), source.end());
        moved.push_back(one);
    }
    auto& target = Columns[static_cast<std::size_t>(toColumn)];
    if (!add)
        target.clear();
    for (TDataChannel* channel : moved)
        if (std::find(target.begin(), target.end(), channel) == target.end())
            target.push_back(channel);
    RefreshTrees();
    InputFileTreeView->setCurrentIndex(ColumnModel->index(toColumn, 0));
    UpdateConnectButtons();
}

bool TInputDataFileForm::CanMoveOnto(const TColumnTreeModel::TDragged& dragged, const QModelIndex& target) const
{
    // The column number comes from the drag's text, so it is checked against Columns before it is
    // used as an index.
    if (dragged.Column < 0 || dragged.Column >= static_cast<int>(Columns.size()) || !target.isValid())
        return false;
    // Only connections move: the dragged column has some, or the one dragged is one of them.
    const auto& source = Columns[static_cast<std::size_t>(dragged.Column)];
    // An unconnected column has nothing to move within this tree. It can be dragged all the same,
    // because the data tree takes it to join a channel.
    if (source.empty())
        return false;
    // Not onto the dragged node, its parent, or another connection of the same column.
    QModelIndex top = target;
    while (top.parent().isValid())
        top = top.parent();
    // Comparing the top nodes covers the column itself and its connections at once.
    return top.row() != dragged.Column;
}

// Decides for a column or connection held over the data tree. The target matters only for an
// unconnected column, so a connected one may also be let go over the blank area.
bool TInputDataFileForm::CanReleaseOnto(const TColumnTreeModel::TDragged& dragged, const QModelIndex& target) const
{
    if (dragged.Column < 0 || dragged.Column >= static_cast<int>(Columns.size()))
        return false;
    // A connected column (or connection) goes back wherever it lands; an unconnected column joins the
    // channel it is dropped on.
    if (!Columns[static_cast<std::size_t>(dragged.Column)].empty())
        return true;
    // A node with children is an object with its channels, to which a column cannot be joined.
    return target.isValid() && DataModel->rowCount(target) == 0;
}

void TInputDataFileForm::DropOnDataTree(const TColumnTreeModel::TDragged& dragged, const QModelIndex& target)
{
    // Used without a test of the number: CanReleaseOnto must have accepted the drag before. The
    // list also decides the direction, as an empty one asks for a connection and a filled one
    // gives up its own.
    auto& targets = Columns[static_cast<std::size_t>(dragged.Column)];
    if (targets.empty()) {
        // add changes nothing for this column, which is empty; ConnectChannel still takes the
        // channel out of whichever column had it.
        ConnectChannel(TChannelTreeModel::ChannelAt(target), dragged.Column, true);
        return;
    }
    // An id of 0 is a single connection too, the skip line; only -1 stands for the whole column.
    if (dragged.ChannelId >= 0) {
        TDataChannel* one = nullptr;
        for (TDataChannel* channel : targets)
            if (channel != nullptr && channel->Id == dragged.ChannelId)
                one = channel;
        // If the id is no longer in the column, one is null. No list holds a null, so nothing is
        // erased then.
        targets.erase(std::remove(targets.begin(), targets.end(), one), targets.end());
    } else
        targets.clear();
    RefreshTrees();
    InputFileTreeView->setCurrentIndex(ColumnModel->index(dragged.Column, 0));
    UpdateConnectButtons();
}

void TInputDataFileForm::ColumnContextMenu(const QPoint& position)
{
    ColumnMenu->PopupAt(position);
}

// Switches one tree between open and closed. expanded is the dialog's own flag for that tree, kept
// so that RefreshTrees can restore the state, and the button names what the next click will do.
void TInputDataFileForm::ToggleExpanded(QTreeView* tree, QPushButton* button, bool& expanded)
{
    expanded = !expanded;
    if (expanded)
        tree->expandAll();
    else
        tree->collapseAll();
    button->setText(expanded ? QStringLiteral("Contract") : QStringLiteral("Expand"));
}

void TInputDataFileForm::ViewFile()
{
    const QString name = FileNameEdit->text();
    // A name with * or ? is a pattern and not one file. Whether the file exists is not asked here.
    if (name.isEmpty() || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        CurrentPrompter().MessageBox("File must be selected before viewing.", PlainMessageCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::None);
        return;
    }
    // The viewer gets the delimiters as they are ticked now, so it splits the lines as the preview
    // does.
    const TDelimiterSlots slots = WorkingDelimiters();
    OpenDialogFileViewer(this, name.toStdString(), DataPreviewColumns, 0, &slots);
}

void TInputDataFileForm::UpdatePathControls()
{
    const bool hasPath = !FileNameEdit->text().trimmed().isEmpty();
    // The null test lets this run while a page with some of these buttons has not been made yet.
    for (QWidget* control : std::initializer_list<QWidget*>{ViewSB, ViewSpeedButton2, ExpandButton, InputFileExpandButton})
        if (control != nullptr)
            control->setEnabled(hasPath);
    // Found by its object name, which must stay the one given in MakeConnectionsPage. Disabling
    // the group disables the trees and buttons inside it.
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ConnectionsGB")))
        box->setEnabled(hasPath);
}

void TInputDataFileForm::DisconnectSelected()
{
    const QModelIndex index = InputFileTreeView->currentIndex();
    if (!index.isValid())
        return;
    // A node with a parent is one connection of several, and only that one goes. A column node
    // gives up all it has, be it one connection or many.
    if (index.parent().isValid()) {
        auto& targets = Columns[static_cast<std::size_t>(index.parent().row())];
        TDataChannel* channel = TChannelTreeModel::ChannelAt(index);
        targets.erase(std::remove(targets.begin(), targets.end(), channel), targets.end());
    } else {
        Columns[static_cast<std::size_t>(index.row())].clear();
    }
    // The row is read before the rebuild, which makes index stale. Afterwards the same column is
    // selected again, so further connections can be removed or added at once.
    const int row = index.parent().isValid() ? index.parent().row() : index.row();
    RefreshTrees();
    InputFileTreeView->setCurrentIndex(ColumnModel->index(row, 0));
    UpdateConnectButtons();
}

// Builds both trees anew from Columns, which it does not change. Indexes and node pointers taken
// before are invalid afterwards, and the column tree loses its selection, which callers set again
// by column number.
void TInputDataFileForm::RefreshTrees()
{
    // The data tree is filled again: the person stays where they were in it.
    const TChannelTreePlace place = ChannelTreePlaceOf(*DataTreeView, DataTreeView->currentIndex());
    const auto kind = [this](TDataChannel* channel) {
        return static_cast<int>(channel == SkipChannel.get() ? TConnectionNode::SkipLine : TConnectionNode::Plain);
    };
    // The nodes are added in the order of Columns and the column tree is not sorted: the row of a
    // top node is the column number, and drops, buttons and the name panel rely on it.
    ColumnModel->clear();
    for (std::size_t c = 0; c < Columns.size(); ++c) {
        const auto& targets = Columns[c];
        const int column = static_cast<int>(c);
        QStandardItem* node = MakeColumnNode(ColumnName(column), targets, UnconnectedSuffix,
                                             [this](TDataChannel* target) { return ColumnText(target); });
        // Their colours: several connections, the skip line, or plain.
        if (node->rowCount() > 0)
            node->setData(static_cast<int>(TConnectionNode::Multiple), NodeKindRole);
        else if (targets.size() == 1)
            node->setData(kind(targets.front()), NodeKindRole);
        // The children are coloured one by one, because the skip line may be among several
        // connections of the key column.
        for (int child = 0; child < node->rowCount(); ++child)
            node->child(child)->setData(kind(TChannelTreeModel::ChannelAt(node->child(child)->index())), NodeKindRole);
        ColumnModel->appendRow(node);
    }
    if (ColumnsExpanded)
        InputFileTreeView->expandAll();

    // Available data: the channels other objects take in, without those joined to a column; input
    // devices feed nobody. The device itself offers "Skip line flag" while no column is the key.
    DataModel->Fill(Device, true);
    // Tells whether a channel is in some column, by its address. It serves for the project's
    // channels and, further down, for the skip-line channel.
    const auto joined = [this](TDataChannel* channel) {
        for (const auto& targets : Columns)
            if (std::find(targets.begin(), targets.end(), channel) != targets.end())
                return true;
        return false;
    };
    // From the last row to the first, since removing a row shifts those after it and a forward
    // loop would pass over the next one.
    for (int r = DataModel->rowCount() - 1; r >= 0; --r) {
        QStandardItem* top = DataModel->item(r);
        const TMapObject* object = TChannelTreeModel::ObjectAt(top->index());
        if (object == nullptr || (object->Family == FamilyCode::DataDevice && object->InputDevice != 0)) {
            DataModel->removeRow(r);
            continue;
        }
        // Backwards for the same reason. An object whose channels are all joined keeps its node,
        // without children.
        for (int c = top->rowCount() - 1; c >= 0; --c)
            if (joined(TChannelTreeModel::ChannelAt(top->child(c)->index())))
                top->removeRow(c);
    }
    // Added after the loop above, which would remove an input device. Its node is there even when
    // the skip line is joined and it has no child to offer.
    auto* own = new QStandardItem(QString::fromStdString(Device->GetDisplayName()));
    own->setData(QVariant::fromValue(static_cast<void*>(Device)), TChannelTreeModel::ObjectRole);
    own->setData(static_cast<int>(TConnectionNode::OwnDevice), NodeKindRole);
    if (!joined(SkipChannel.get())) {
        auto* skip = new QStandardItem(SkipLineLabel);
        skip->setData(QVariant::fromValue(static_cast<void*>(SkipChannel.get())), TChannelTreeModel::ChannelRole);
        skip->setData(static_cast<int>(TConnectionNode::SkipLine), NodeKindRole);
        own->appendRow(skip);
    }
    DataModel->appendRow(own);
    // Sorted before the place is sought again, because sorting moves the rows. The order of this
    // tree carries no meaning, unlike that of the column tree.
    DataModel->sort(0);
    ReturnToChannelTreePlace(*DataTreeView, place);
    if (DataExpanded)
        DataTreeView->expandAll();
    UpdateConnectButtons();
}

// Sets the three buttons from Columns and the current nodes of both trees. It runs on each change
// of a current node and must be called after a change of Columns too, which need not move the
// selection.
void TInputDataFileForm::UpdateConnectButtons()
{
    bool anyConnected = false;
    for (const auto& targets : Columns)
        anyConnected = anyConnected || !targets.empty();
    const QModelIndex column = InputFileTreeView->currentIndex();
    // Needs a channel on the right, not an object, and any node on the left, since a connection
    // there stands for its column.
    AddButton->setEnabled(TChannelTreeModel::ChannelAt(DataTreeView->currentIndex()) != nullptr && column.isValid());
    RemoveAllButton->setEnabled(anyConnected);
    // A column with one connection carries the channel on its own node, one with several has
    // children, and an unconnected one has neither and offers nothing to remove.
    RemoveButton->setEnabled(anyConnected && column.isValid() &&
                             (TChannelTreeModel::ChannelAt(column) != nullptr || ColumnModel->rowCount(column) > 0));
}

// ---- Closing ------------------------------------------------------------------------------------------

std::string TInputDataFileForm::HelpTopic() const
{
    // The names must match the object names set in MakePropertiesPage; a group renamed there would
    // fall back to the dialog's general topic.
    static const std::pair<const char*, const char*> groups[] = {
        {"SkipLineFlagGB", "IDH_SKIPLINE"}, {"MDGB", "IDH_MISSINGDATA"}, {"ParsingGB", "IDH_VALIDINPUTDATA"}};
    // Climbs from the focused field to the dialog and takes the first group listed. With the focus
    // in the skip symbol's field it comes to "SkipLineFlagGB" and gives "IDH_SKIPLINE". Without a
    // focus the loop does not run.
    for (const QWidget* inside = focusWidget(); inside != nullptr && inside != this; inside = inside->parentWidget())
        for (const auto& [group, keyword] : groups)
            if (inside->objectName() == QLatin1String(group))
                return keyword;
    return TPropertyDialog::HelpTopic();
}

void TInputDataFileForm::done(int result)
{
    // Only OK checks the file, and its message says what is wrong. A file that does not parse, or a
    // folder, keeps the dialog open. A file that cannot be read (it is missing, or not readable now)
    // keeps it open once; OK again on the same path closes, keeping the edits and the path. Cancel
    // always closes and changes nothing.
    const QString name = FileNameEdit->text().trimmed();
    // An empty name is accepted unchecked, so a device can be left without a file.
    if (result == Accepted && !name.isEmpty()) {
        const QFileInfo file(name);
        // A folder does not count as unreadable, so the second OK does not let it pass: it is
        // checked each time.
        const bool unreadable = !file.isDir() && !(file.isFile() && file.isReadable());
        // With "a.txt" missing, the first OK checks, gets -1, notes the name and stays. The second
        // finds the same name noted, skips the check and closes. Another name is checked first
        // again.
        if (!unreadable || name != RefusedPath) {
            const int checked = CheckInputDataFile(true);
            if (checked != 1) {
                if (checked < 0 && unreadable)
                    RefusedPath = name;
                return;
            }
        }
    }
    // Reached only when the dialog really closes; a refused OK returns above and leaves the
    // viewers as they are.
    ReleaseDialogFileViewers(this, Session().Program.Defaults.FileDataDevice.CloseFileViewers);
    TPropertyDialog::done(result);
}

// Hands the edited values to the device. The connections go last and only when Columns differs
// from its copy from the opening; the comparison includes the order of the channels within a
// column.
void TInputDataFileForm::WriteBack()
{
    try {
        Device->HeaderSkipOff = !SkipHeaderCB->isChecked();
        Device->HeaderLineCount = static_cast<int32_t>(HLNE->GetValue());
        Device->SetMissingDataSymbol(KTE->text().toStdString());
        Device->SetSkipLineIfMissing(true);
        Device->SetEnabled(EnabledCB->currentIndex() != 0);
        Device->SetName(NE->text().toStdString());
        // The path checked on OK, a path whose file cannot be read that OK confirmed, or none.
        Device->SetFileName(FileNameEdit->text().trimmed().toStdString());
        // Kept for the next opening, where the constructor shows this page again if there is a
        // path.
        Device->SetDialogPage(PageControl->currentIndex() != 0 ? 1 : 0);
        Device->SetSkipSymbol(SkipSymbolEdit->text().toStdString());
        Device->SetProcessSymbol(ProcessSymbolEdit->text().toStdString());
        // Each slot is written, also the 0 of an unticked box, which switches that delimiter off
        // in the device.
        const TDelimiterSlots slots = WorkingDelimiters();
        for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot)
            Device->SetDelimiter(slot, slots[static_cast<std::size_t>(slot)]);
        // The columns made anew only for a change of them: the cables keep what they are.
        if (Columns != OpeningColumns)
            Device->ApplyColumnConnections(Columns, static_cast<int>(Columns.size()));
    } catch (const std::exception&) {
        CurrentPrompter().MessageBox(DataDeviceUpdateFailedText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
    }
}

// Runs the dialog until it is closed and returns true only for OK. An object of another class
// gives false at once, the same answer as Cancel, and no dialog appears.
bool ShowInputDataFileForm(TMapObject& object, bool)
{
    auto* device = dynamic_cast<TInputDataFile*>(&object);
    if (device == nullptr)
        return false;
    TInputDataFileForm form(QApplication::activeWindow(), device);
    return form.exec() == QDialog::Accepted;
}
