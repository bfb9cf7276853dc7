/*
 * Lets the person set up a real-time data server: its channels, their names and the map data
 * connected to each. The dialog edits three tree models rather than the server: a connection is a
 * channel pointer on a node, and connecting, moving or releasing carries that pointer between the
 * data tree and the connections tree. Row k of the connections tree and row k of the names tree
 * are the same server channel, so rows are added and removed in both together. Buttons, the
 * context menu and drops end in the same few methods, Connect, Move and Release. FillTrees keeps a
 * picture of the opening state, and WriteBack compares the trees with it to give the server just
 * the differences.
 */
#include "dialogs/TRealTimeAutoServerForm.h"

#include "controls/TNumberEdit.h"
#include "devices/TRealTimeAutomationServer.h"
#include "dialogs/DialogControls.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapObject.h"
#include "platform/Prompter.h"
#include "project/TSession.h"
#include "sensors/TSensor.h"
#include "sensors/TSensorPlatformInterface.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

namespace {

constexpr int ObjectRole = TChannelTreeModel::ObjectRole;
const std::string NoNamesFileText = "Unable to open specified channel name file.";

QString Number(int k)
{
    return QString::number(k);
}

QString Text(const TDataChannel* channel)
{
    return QString::fromStdString(TChannelTreeModel::ConnectionText(channel));
}

// The pointer is kept in the item as a plain void pointer, without ownership. A null channel
// stores an invalid QVariant, which ChannelOf reads back as null, so "no connection" needs no
// separate flag.
void SetChannel(QStandardItem* item, TDataChannel* channel)
{
    item->setData(channel != nullptr ? QVariant::fromValue(static_cast<void*>(channel)) : QVariant(),
                  TChannelTreeModel::ChannelRole);
}

TDataChannel* ChannelOf(const QStandardItem* item)
{
    return item != nullptr ? static_cast<TDataChannel*>(item->data(TChannelTreeModel::ChannelRole).value<void*>())
                           : nullptr;
}

// The object under which a channel is offered: its owner, or a sensor's platform.
TMapObject* OfferingObject(const TDataChannel* channel)
{
    TMapObject* owner = channel->GetOwner();
    // A sensor without a platform falls through and is offered under itself.
    if (auto* sensor = dynamic_cast<TSensor*>(owner); sensor != nullptr && sensor->GetPlatform() != nullptr)
        return sensor->GetPlatform()->AsMapObject();
    return owner;
}

// FillDataTree leaves such objects out of the data on offer: a data device with a nonzero
// InputDevice stands on the giving side.
bool IsDataSource(const TMapObject* object)
{
    return object->Family == FamilyCode::DataDevice && object->InputDevice != 0;
}

// The trees' colours: selected purple, hot blue and underlined, a multiple connection green.
class TServerItemDelegate : public QStyledItemDelegate
{
public:
    TServerItemDelegate(QObject* parent, bool greenParents) : QStyledItemDelegate(parent), GreenParents(greenParents) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // The first test that holds decides, so the order is the priority: a selected node stays
        // purple under the mouse, and a disabled one does not turn blue. Green comes last and
        // shows just on nodes in none of those states.
        QColor colour = QApplication::palette().color(QPalette::ButtonText);
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
            colour = QColor(128, 0, 128);
        else if (!(option.state & QStyle::State_Enabled))
            colour = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        else if (option.state & QStyle::State_MouseOver)
            colour = Qt::blue;
        else if (GreenParents && index.model()->hasChildren(index))
            colour = QColor(0, 128, 0);
        item.font.setUnderline((option.state & QStyle::State_MouseOver) != 0);
        // Without these flags the style draws no highlight bar or focus frame; the text colour
        // alone tells that the node is selected.
        item.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        item.backgroundBrush = Qt::white;
        item.palette.setColor(QPalette::Text, colour);
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    }

private:
    bool GreenParents;
};

} // namespace

// ---- The trees' model ---------------------------------------------------------------------------------

TServerTreeModel::TServerTreeModel(TRealTimeAutoServerForm* form, TTree tree)
    : TChannelTreeModel(form), Form(form), Tree(tree)
{}

Qt::ItemFlags TServerTreeModel::flags(const QModelIndex& index) const
{
    // Drops are enabled for the invalid index too, so that one below the last node reaches
    // canDropMimeData. A node with several connections holds no channel of its own but must still
    // be draggable, since Move can take its children together. Names are not dragged.
    Qt::ItemFlags flags = TChannelTreeModel::flags(index) | Qt::ItemIsDropEnabled;
    if (Tree == TTree::Names)
        flags &= ~Qt::ItemIsDragEnabled;
    else if (Tree == TTree::Connections && index.isValid() && hasChildren(index))
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList TServerTreeModel::mimeTypes() const
{
    return {TreeMimeType};
}

QMimeData* TServerTreeModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // What moves is the tree's selected node; the data only says which tree it comes from.
    auto* data = new QMimeData;
    data->setData(TreeMimeType, QByteArray::number(static_cast<int>(Tree)));
    return data;
}

Qt::DropActions TServerTreeModel::supportedDropActions() const
{
    return Qt::CopyAction; // the dialog moves the nodes itself
}

Qt::DropActions TServerTreeModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

namespace {

// Reads back the tree number that mimeData wrote. Data of another format, text that is no number
// and numbers outside 0 to 2 are refused before the cast, and `tree` is then left untouched.
bool SourceTree(const QMimeData* data, TServerTreeModel::TTree& tree)
{
    if (data == nullptr || !data->hasFormat(TServerTreeModel::TreeMimeType))
        return false;
    bool ok = false;
    const int code = data->data(TServerTreeModel::TreeMimeType).toInt(&ok);
    if (!ok || code < 0 || code > 2)
        return false;
    tree = static_cast<TServerTreeModel::TTree>(code);
    return true;
}

} // namespace

// Asked while a drag hovers and again by dropMimeData. The action, row and column play no part;
// what counts is the tree the drag came from and the node under it.
bool TServerTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    TTree source{};
    if (!SourceTree(data, source))
        return false;
    if (Tree == TTree::Data)
        return Form->DataDropAccepted(source);
    // A drop on the names page acts on the same channel's connections.
    QModelIndex target = parent;
    // The names tree is flat and its row k is channel k, so the row number alone finds the
    // matching top node of the connections tree.
    if (Tree == TTree::Names && parent.isValid())
        target = Form->ServerModel->index(parent.row(), 0);
    return Form->ConnectionsDropAccepted(source, target);
}

bool TServerTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                    const QModelIndex& parent)
{
    TTree source{};
    // SourceTree is called again because canDropMimeData keeps its result to itself, and Drop
    // needs to know the source tree.
    if (!canDropMimeData(data, action, row, column, parent) || !SourceTree(data, source))
        return false;
    QModelIndex target = parent;
    if (Tree == TTree::Names && parent.isValid())
        target = Form->ServerModel->index(parent.row(), 0);
    Form->Drop(Tree, source, target);
    // False tells the view that the model inserted nothing from the data: Drop has already changed
    // the nodes, and the view has nothing to finish.
    return false;
}

// ---- The dialog ---------------------------------------------------------------------------------------

TRealTimeAutoServerForm::TRealTimeAutoServerForm(QWidget* parent, TRealTimeAutomationServer* server)
    : TPropertyDialog(parent, "TRealTimeAutoServerForm", "IDH_REALTIMECAS"), Server(server)
{
    Watch(server);
    setWindowTitle(QStringLiteral("Real-time Data Automation Server"));
    // The models exist before the groups are built because MakeConnectionsGroup attaches its views
    // to them; they are filled later by FillTrees, when the views and buttons it touches exist.
    ServerModel = new TServerTreeModel(this, TTree::Connections);
    NamesModel = new TServerTreeModel(this, TTree::Names);
    DataModel = new TServerTreeModel(this, TTree::Data);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    QGroupBox* device =
        MakeDeviceGroup(this, QStringLiteral("Device"), QString::fromStdString(Server->GetDisplayName()),
                        Server->Enabled, NE, EnabledCB);
    device->findChild<QLabel*>(QStringLiteral("L1"))->setText(QStringLiteral("Object name:"));
    NE->setMinimumWidth(NE->fontMetrics().horizontalAdvance(QStringLiteral("Real-time Data Server 10")));
    top->addWidget(device, 1);
    top->addWidget(MakeChannelsGroup(), 1);
    outer->addLayout(top);
    outer->addWidget(MakeConnectionsGroup(), 1);
    outer->addLayout(MakeButtonRow());

    FillTrees();
    ModeClicked();
    UpdateButtons();
    // Taken after ModeClicked, which empties the field when the channels are unnamed. Taken
    // earlier, that clearing would look like an edit by the person and WriteBack would overwrite
    // the stored file name.
    OpeningNameFile = CFNE->text();
}

// Builds the controls of both naming modes side by side; ModeClicked then shows either the count
// or the file name with its Browse button. Three ways lead to reading a names file: Enter, leaving
// the field and Browse.
QWidget* TRealTimeAutoServerForm::MakeChannelsGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Input data channels"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(box);
    URB = new QRadioButton(QStringLiteral("Unnamed"), box);
    URB->setObjectName(QStringLiteral("URB"));
    FRB = new QRadioButton(QStringLiteral("Named in file"), box);
    FRB->setObjectName(QStringLiteral("FRB"));
    (Server->NamedInFile ? FRB : URB)->setChecked(true);
    ClearButton = MakeButton(box, "ClearButton", QStringLiteral("Clear"));
    grid->addWidget(URB, 0, 0);
    grid->addWidget(FRB, 0, 1);
    grid->addWidget(ClearButton, 0, 2);

    NCST = MakeLabel(box, "NCST", QStringLiteral("Number of channels:"));
    // At most the channels the server can hold.
    CCNE = MakeNumberEdit(box, {"CCNE", esWhole, 2, 3, true, true, {}, static_cast<double>(TRealTimeAutomationServer::MaxChannels)});
    CCNE->SetValue(Server->RealTimeGetChannelCount());
    grid->addWidget(NCST, 1, 0);
    grid->addWidget(CCNE, 1, 1);
    CFNE = new QLineEdit(QString::fromStdString(Server->NameFile).trimmed(), box);
    CFNE->setObjectName(QStringLiteral("CFNE"));
    MarkAsPath(CFNE);
    BrowseButton = MakeButton(box, "BrowseButton", QStringLiteral("Browse..."));
    grid->addWidget(CFNE, 2, 0, 1, 2);
    grid->addWidget(BrowseButton, 2, 2);

    connect(URB, &QRadioButton::clicked, this, &TRealTimeAutoServerForm::ModeClicked);
    connect(FRB, &QRadioButton::clicked, this, &TRealTimeAutoServerForm::ModeClicked);
    connect(CCNE, &TNumberEdit::OnValueUpdate, this, [this](TNumberEdit*, double value) {
        SetChannelCount(static_cast<int>(value));
    });
    new TEnterSwallower(CFNE, [this] { NamesFileEntered(); });
    // Qt emits editingFinished both on Enter and when the field loses focus. Enter is served by
    // the swallower above, so this handler acts only once the focus has gone; otherwise one Enter
    // could read the file twice.
    connect(CFNE, &QLineEdit::editingFinished, this, [this] {
        if (!CFNE->hasFocus())
            NamesFileEntered();
    });
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), CFNE->text().trimmed());
        // A cancelled file dialog returns an empty name; the field and the channels then stay as
        // they are.
        if (chosen.isEmpty())
            return;
        CFNE->setText(chosen);
        NamesFileEntered();
    });
    connect(ClearButton, &QPushButton::clicked, this, &TRealTimeAutoServerForm::Clear);
    return box;
}

// Builds the two server pages, the arrow buttons and the data tree, and wires them up. The lambda
// below gives the three views the same drag, drop and drawing behaviour, so a change there reaches
// each of them.
QWidget* TRealTimeAutoServerForm::MakeConnectionsGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Connections"), this);
    box->setObjectName(QStringLiteral("ConnectionsGB"));
    auto* grid = new QGridLayout(box);
    const auto tree = [&](QWidget* parent, const char* name, TServerTreeModel* model, bool greenParents) {
        auto* view = new QTreeView(parent);
        view->setObjectName(QString::fromLatin1(name));
        view->setModel(model);
        view->setHeaderHidden(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setMouseTracking(true);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setDragDropOverwriteMode(true); // a drop lands on a node, or below the last one
        view->setDefaultDropAction(Qt::CopyAction);
        view->setItemDelegate(new TServerItemDelegate(view, greenParents));
        view->setTextElideMode(Qt::ElideNone); // the blanks of an empty channel are no text cut off
        return view;
    };
    grid->addWidget(MakeLabel(box, "Label2", QStringLiteral("Real-time data values")), 0, 0);
    ServerPageControl = new QTabWidget(box);
    ServerPageControl->setObjectName(QStringLiteral("ServerPageControl"));
    ServerPageControl->setDocumentMode(true);
    auto* connectionsPage = new QWidget;
    connectionsPage->setObjectName(QStringLiteral("ConnectionsTabSheet"));
    auto* connectionsColumn = new QVBoxLayout(connectionsPage);
    ServerTreeView = tree(connectionsPage, "ServerTreeView", ServerModel, true);
    ServerTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connectionsColumn->addWidget(ServerTreeView, 1);
    ServerExpandButton = MakeButton(connectionsPage, "ServerExpandButton", QStringLiteral("Contract"));
    connectionsColumn->addWidget(ServerExpandButton, 0, Qt::AlignLeft);
    auto* namesPage = new QWidget;
    namesPage->setObjectName(QStringLiteral("NamesTabSheet"));
    auto* namesColumn = new QVBoxLayout(namesPage);
    NamesTreeView = tree(namesPage, "NamesTreeView", NamesModel, true);
    NamesTreeView->setRootIsDecorated(false);
    QPalette navy = NamesTreeView->palette();
    navy.setColor(QPalette::ButtonText, Qt::darkBlue);
    NamesTreeView->setPalette(navy);
    namesColumn->addWidget(NamesTreeView, 1);
    ServerPageControl->addTab(connectionsPage, QStringLiteral("Connected data"));
    ServerPageControl->addTab(namesPage, QStringLiteral("Channel names"));
    // Any nonzero stored page opens the names page; WriteBack stores 0 or 1.
    ServerPageControl->setCurrentIndex(Server->DialogPage != 0 ? 1 : 0);
    grid->addWidget(ServerPageControl, 1, 0);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    AddButton = AddPushButton(buttons, box, "AddButton", "<");
    RemoveButton = AddPushButton(buttons, box, "RemoveButton", ">");
    RemoveAllButton = AddPushButton(buttons, box, "RemoveAllButton", ">>");
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1);

    grid->addWidget(MakeLabel(box, "Label1", QStringLiteral("Available map data")), 0, 2);
    auto* dataColumn = new QVBoxLayout;
    // Green is off here: a node with children in this tree is a map object, not a channel with
    // several connections.
    DataTreeView = tree(box, "DataTreeView", DataModel, false);
    dataColumn->addWidget(DataTreeView, 1);
    ExpandButton = MakeButton(box, "ExpandButton", QStringLiteral("Expand"));
    dataColumn->addWidget(ExpandButton, 0, Qt::AlignLeft);
    grid->addLayout(dataColumn, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    box->setMinimumSize(640, 320);

    DisconnectMenu = new QMenu(this);
    DisconnectMenu->setObjectName(QStringLiteral("DisconnectMenu"));
    QAction* disconnect = DisconnectMenu->addAction(QStringLiteral("&Disconnect"));
    connect(ServerTreeView, &QTreeView::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex node = ServerTreeView->indexAt(point);
        if (!node.isValid())
            return;
        // Disconnect acts on the current node, so the node under the pointer is made current
        // before the menu opens. Otherwise the menu would release whichever node was selected
        // before.
        ServerTreeView->setCurrentIndex(node);
        DisconnectMenu->popup(ServerTreeView->viewport()->mapToGlobal(point));
    });
    connect(disconnect, &QAction::triggered, this, [this] { Release(ServerTreeView->currentIndex()); });

    // Read at the moment of the click. With Ctrl held, Connect adds to the connections the channel
    // has; without it, the new connection replaces them.
    const auto ctrl = [] { return (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0; };
    connect(AddButton, &QPushButton::clicked, this, [this, ctrl] {
        Connect(DataTreeView->currentIndex(), ServerTreeView->currentIndex(), ctrl());
    });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { Release(ServerTreeView->currentIndex()); });
    connect(RemoveAllButton, &QPushButton::clicked, this, &TRealTimeAutoServerForm::ReleaseAll);
    connect(ExpandButton, &QPushButton::clicked, this,
            [this] { SetExpanded(DataTreeView, ExpandButton, DataExpanded = !DataExpanded); });
    connect(ServerExpandButton, &QPushButton::clicked, this, [this] {
        SetExpanded(ServerTreeView, ServerExpandButton, ConnectionsExpanded = !ConnectionsExpanded);
    });
    // The two server-side trees select the same channel.
    connect(ServerTreeView, &QTreeView::pressed, this, [this](const QModelIndex& index) {
        // A press on one of several connections selects its channel's name, which is why the top
        // node is looked up first. A press outside the server tree's nodes leaves the names tree
        // alone.
        if (const QStandardItem* root = RootOf(index))
            NamesTreeView->setCurrentIndex(NamesModel->index(root->row(), 0));
        UpdateButtons();
    });
    connect(NamesTreeView, &QTreeView::pressed, this, [this](const QModelIndex& index) {
        ServerTreeView->setCurrentIndex(ServerModel->index(index.row(), 0));
        UpdateButtons();
    });
    connect(ServerTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TRealTimeAutoServerForm::UpdateButtons);
    connect(DataTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TRealTimeAutoServerForm::UpdateButtons);
    return box;
}

// ---- Loading ------------------------------------------------------------------------------------------

void TRealTimeAutoServerForm::FillTrees()
{
    // A connection is shown in one of three forms, and the rest of the dialog relies on them. No
    // output: a blank top node. One output: the top node itself carries the channel. Several: the
    // top node carries none and has a child for each. A missing bus channel counts as having no
    // outputs.
    const TDataBus& bus = Server->GetDataBus();
    for (int i = 0; i < Server->RealTimeGetChannelCount(); ++i) {
        const TDataChannel* channel = bus.GetChannel(i);
        const int outputs = channel != nullptr ? channel->GetOutputCount() : 0;
        auto* root = new QStandardItem;
        if (outputs == 0) {
            root->setText(Number(i) + BlankChannelText);
        } else if (outputs == 1) {
            root->setText(Number(i) + QStringLiteral(": ") + Text(channel->GetOutputTarget(0)));
            SetChannel(root, channel->GetOutputTarget(0));
        } else {
            root->setText(Number(i) + QStringLiteral(": ") + MultipleText);
            for (int c = 0; c < outputs; ++c) {
                auto* child = new QStandardItem(Text(channel->GetOutputTarget(c)));
                SetChannel(child, channel->GetOutputTarget(c));
                root->appendRow(child);
            }
        }
        ServerModel->appendRow(root);
        // Appended in the same pass as the connections row, which starts the two trees with equal
        // row numbers.
        NamesModel->appendRow(new QStandardItem(Number(i) + QStringLiteral(": ") +
                                                QString::fromStdString(Server->RealTimeGetChannelName(i))));
    }
    SetExpanded(ServerTreeView, ServerExpandButton, ConnectionsExpanded);
    FillDataTree();
    SelectFirstNodes();
    // The picture WriteBack compares with. Names are kept as shown, with their "k: " prefix,
    // because that is the text compared later; connections are read through ChannelConnections,
    // the same reader WriteBack uses, so an untouched channel gives no difference.
    for (int k = 0; k < ServerModel->rowCount(); ++k) {
        OpeningNames.push_back(NamesModel->item(k)->text());
        OpeningConnections.push_back(ChannelConnections(k));
    }
}

void TRealTimeAutoServerForm::FillDataTree()
{
    // The objects that take data from the server, by their qualified names; their free channels stay
    // in the order of their data bus.
    DataModel->Fill(Server, false);
    std::vector<QList<QStandardItem*>> roots;
    while (DataModel->rowCount() > 0) {
        // takeRow hands the items over to the caller, so a row that is not put back has to be
        // deleted here. Taking the rows out first also lets them be filtered and sorted without
        // disturbing the model's indexes.
        QList<QStandardItem*> row = DataModel->takeRow(0);
        const auto* object = static_cast<const TMapObject*>(row.front()->data(ObjectRole).value<void*>());
        if (object == nullptr || object == Server || IsDataSource(object)) {
            qDeleteAll(row);
            continue;
        }
        row.front()->setText(QString::fromStdString(object->GetQualifiedName()));
        roots.push_back(row);
    }
    // The text compared is the qualified name set above; objects with equal names keep the order
    // in which Fill gave them.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const auto& a, const auto& b) { return a.front()->text() < b.front()->text(); });
    for (auto& row : roots)
        DataModel->appendRow(row);
    SetExpanded(DataTreeView, ExpandButton, DataExpanded);
}

// Unnamed channels have no names file, so switching to them empties the field as well as hiding
// it. The channels and names already in the trees stay.
void TRealTimeAutoServerForm::ModeClicked()
{
    const bool unnamed = URB->isChecked();
    NCST->setVisible(unnamed);
    CCNE->setVisible(unnamed);
    CFNE->setVisible(!unnamed);
    BrowseButton->setVisible(!unnamed);
    if (unnamed)
        CFNE->clear();
}

void TRealTimeAutoServerForm::SetExpanded(QTreeView* view, QPushButton* button, bool expanded)
{
    if (expanded)
        view->expandAll();
    else
        view->collapseAll();
    // The button names what its next press will do, not the present state.
    button->setText(expanded ? QStringLiteral("Contract") : QStringLiteral("Expand"));
}

void TRealTimeAutoServerForm::SelectFirstNodes()
{
    // With no channels, index(0, 0) is invalid and the trees are left without a current node,
    // which UpdateButtons takes as nothing selected.
    ServerTreeView->setCurrentIndex(ServerModel->index(0, 0));
    NamesTreeView->setCurrentIndex(NamesModel->index(0, 0));
}

// ---- Channels -----------------------------------------------------------------------------------------

void TRealTimeAutoServerForm::AppendChannel()
{
    // The row count before the append is the new channel's number: with channels 0 to 4 present
    // the new one is 5. Both trees get a row, or their numbers would part.
    const int k = NamesModel->rowCount();
    NamesModel->appendRow(new QStandardItem(Number(k) + QStringLiteral(": ") + UnnamedChannelText));
    ServerModel->appendRow(new QStandardItem(Number(k) + BlankChannelText));
}

void TRealTimeAutoServerForm::RemoveLastChannel()
{
    // Needs at least one row; SetChannelCount calls it only while there are more rows than wanted.
    // Taking the last channel leaves the numbers in the other rows' texts correct.
    const int k = NamesModel->rowCount() - 1;
    NamesModel->removeRow(k);
    if (QStandardItem* root = ServerModel->item(k)) {
        // Before the row goes, its connections are offered in the data tree again. Removing the
        // row first would delete the nodes that hold the channel pointers.
        ReleaseChannel(root);
        ServerModel->removeRow(k);
    }
}

void TRealTimeAutoServerForm::SetChannelCount(int count)
{
    // The count is clamped, then reached one channel at a time from the end. Going from 5 to 3
    // removes channels 4 and 3 with their connections; going from 3 to 5 adds blank channels 3 and
    // 4. The lower channels keep their names and connections.
    count = std::clamp(count, 0, static_cast<int>(TRealTimeAutomationServer::MaxChannels));
    while (NamesModel->rowCount() > count)
        RemoveLastChannel();
    while (NamesModel->rowCount() < count)
        AppendChannel();
    SelectFirstNodes();
    UpdateButtons();
}

namespace {

// The number of the line of the file that begins at byte `offset` (the first is 1; CR LF ends one line).
int NamesFileLineNumber(const QString& fileName, std::streamoff offset)
{
    std::ifstream file(fileName.toStdString(), std::ios::binary);
    int number = 1;
    char previous = '\0';
    for (std::streamoff at = 0; at < offset; ++at) {
        const int c = file.get();
        if (c == std::char_traits<char>::eof())
            break;
        if (c == '\n' ? previous != '\r' : c == '\r')
            ++number;
        previous = static_cast<char>(c);
    }
    return number;
}

} // namespace

void TRealTimeAutoServerForm::NamesFileEntered()
{
    ReadNamesFile(CFNE->text().trimmed());
}

// Reads the names into a list first and touches the channels only after the whole reading is over,
// so a file that cannot be opened or holds a refused name leaves the trees as they were. A file
// without any names is accepted and sets the channel count to 0.
bool TRealTimeAutoServerForm::ReadNamesFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    std::ifstream file;
    // A folder is turned away here, because on some platforms a file stream opens on a folder
    // without an error.
    if (QFileInfo(fileName).isFile())
        file.open(fileName.toStdString(), std::ios::binary);
    if (!file.is_open()) {
        CurrentPrompter().MessageBox(NoNamesFileText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
        CFNE->clear();
        return false;
    }
    QStringList names;
    std::string line;
    // The count is tested before each read, which lets a 129th name in.
    while (names.size() <= MaxFileNames - 1 && file.peek() != std::char_traits<char>::eof()) {
        // Noted before the read, since afterwards the stream stands on the next line; a refusal
        // uses it to tell the person which line is meant.
        const std::streamoff lineStart = file.tellg();
        if (!ReadTextLine(file, line, NameLineSize))
            break;
        // A name ends at a NUL, as a name saved in a project does.
        line.erase(std::min(line.find('\0'), line.size()));
        QString name = QString::fromStdString(line);
        // Blanks and control characters at either end go.
        qsizetype first = 0;
        qsizetype last = name.size();
        // Trimming comes before the control character test, so a tab at either end is dropped and
        // only one inside the name gets the file refused: a tab, "Flow" and a blank become "Flow".
        while (first < last && name.at(first).unicode() <= ' ')
            ++first;
        while (last > first && name.at(last - 1).unicode() <= ' ')
            --last;
        name = name.mid(first, last - first);
        // A name heads a column of the output files: one that would break their lines is refused, as a
        // client's is, and the file is not used.
        if (const std::optional<char32_t> control = FirstControlCharacter(name.toStdString())) {
            CurrentPrompter().MessageBox("The name on line " + std::to_string(NamesFileLineNumber(fileName, lineStart)) +
                                             " of the channel name file \"" + fileName.toStdString() +
                                             "\" holds the control character " + CharacterCode(*control) +
                                             ", which would break a line of the output files. The file was not used.",
                                         PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
            CFNE->clear();
            return false;
        }
        // An empty line takes no channel number: the lines "A", "" and "B" become "0: A" and "1:
        // B", because the number is the count of names kept so far.
        if (!name.isEmpty())
            names.push_back(Number(static_cast<int>(names.size())) + QStringLiteral(": ") + name);
    }
    // The rows must exist before their texts are set. Existing channels keep their connections and
    // change just their names; channels beyond the last name are removed and their connections
    // offered again.
    SetChannelCount(static_cast<int>(names.size()));
    for (int i = 0; i < names.size(); ++i)
        NamesModel->item(i)->setText(names.at(i));
    CCNE->SetValue(NamesModel->rowCount());
    return true;
}

// Puts the dialog back to unnamed channels, none of them left. The connections are released before
// the rows are removed, as the data tree gets its channels back from those rows. Nothing reaches
// the server until OK.
void TRealTimeAutoServerForm::Clear()
{
    CCNE->SetValue(0);
    URB->setChecked(true);
    ModeClicked();
    ReleaseAll();
    NamesModel->removeRows(0, NamesModel->rowCount());
    ServerModel->removeRows(0, ServerModel->rowCount());
    UpdateButtons();
}

// ---- Connections --------------------------------------------------------------------------------------

QStandardItem* TRealTimeAutoServerForm::ServerNode(const QModelIndex& index) const
{
    // An index of the names or data tree gives null, so callers may pass any index, valid or not,
    // and test the result once.
    return index.isValid() && index.model() == ServerModel ? ServerModel->itemFromIndex(index) : nullptr;
}

// Climbs from a connection to the channel it belongs to; a top node is its own root. Null for an
// index that is no node of the connections tree.
QStandardItem* TRealTimeAutoServerForm::RootOf(const QModelIndex& node) const
{
    QStandardItem* item = ServerNode(node);
    while (item != nullptr && item->parent() != nullptr)
        item = item->parent();
    return item;
}

bool TRealTimeAutoServerForm::Carries(const QStandardItem* node) const
{
    return ChannelOf(node) != nullptr;
}

void TRealTimeAutoServerForm::SortChildren(QStandardItem* node)
{
    node->sortChildren(0);
}

// Adds a connection to a channel's top node and keeps the form of the node right for the new
// number. When the second connection arrives, the first moves into a child whose text is the
// root's without the number: "3: Tank: Level" gives "Tank: Level", because section cuts at the
// first colon only and mid drops the blank. The caller takes the channel out of wherever it was
// before.
void TRealTimeAutoServerForm::Attach(QStandardItem* root, TDataChannel* channel)
{
    const QString i = Number(root->row());
    if (root->hasChildren()) {
        auto* child = new QStandardItem(Text(channel));
        SetChannel(child, channel);
        root->appendRow(child);
    } else if (Carries(root)) {
        // The one connection becomes the first of several.
        auto* former = new QStandardItem(root->text().section(QLatin1Char(':'), 1).mid(1));
        SetChannel(former, ChannelOf(root));
        root->appendRow(former);
        auto* child = new QStandardItem(Text(channel));
        SetChannel(child, channel);
        root->appendRow(child);
        root->setText(i + QStringLiteral(": ") + MultipleText);
        // The root must stop carrying the channel now shown by its first child. Release looks at a
        // node's own channel first and would otherwise free that one instead of the whole set.
        SetChannel(root, nullptr);
    } else {
        root->setText(i + QStringLiteral(": ") + Text(channel));
        SetChannel(root, channel);
        // A single connection has no children to sort or show.
        return;
    }
    SortChildren(root);
    ServerTreeView->expand(root->index());
}

// Takes a connection out of the tree without offering it again; that is the caller's part, and it
// must read the channel first, since removing a child deletes the node. When a channel with
// children A and B loses A, the top node takes over B's text and channel and has no children
// again, so a single child does not remain.
void TRealTimeAutoServerForm::Detach(QStandardItem* node)
{
    if (QStandardItem* parent = node->parent()) {
        parent->removeRow(node->row());
        if (parent->rowCount() == 1) {
            // One connection left: the channel carries it itself again.
            QStandardItem* last = parent->child(0);
            // Text and channel are copied before removeRow deletes the child they come from.
            parent->setText(Number(parent->row()) + QStringLiteral(": ") + last->text());
            SetChannel(parent, ChannelOf(last));
            parent->removeRow(0);
        }
        return;
    }
    SetChannel(node, nullptr);
    node->setText(Number(node->row()) + BlankChannelText);
}

// Gives a channel back to the data tree under the object that offers it. If that object has no
// node there, as with those FillDataTree leaves out, nothing is added. The tree node is the only
// thing changed; the channel itself is not touched.
void TRealTimeAutoServerForm::Offer(TDataChannel* channel)
{
    const TMapObject* object = OfferingObject(channel);
    // A recorder of a project data file (a data logger) drops the columns left without a source; its
    // channel is not offered again.
    if (object == nullptr ||
        (KindHasTrait(object->Kind, TKindTrait::DataRecorder) &&
         KindHasTrait(object->Kind, TKindTrait::ProjectDataFile)))
        return;
    for (int r = 0; r < DataModel->rowCount(); ++r) {
        QStandardItem* root = DataModel->item(r);
        if (root->data(ObjectRole).value<void*>() != object)
            continue;
        auto* child = new QStandardItem(QString::fromStdString(channel->Label));
        SetChannel(child, channel);
        root->appendRow(child);
        SortChildren(root);
        return;
    }
}

// Frees every connection of a channel and leaves its row blank. With children A and B, the loop
// offers and detaches A; Detach then folds B into the root, the loop ends, and the last step
// offers B. Both parts are needed: the loop alone would leave the last connection in place.
void TRealTimeAutoServerForm::ReleaseChannel(QStandardItem* root)
{
    while (root->hasChildren()) {
        QStandardItem* child = root->child(0);
        if (TDataChannel* channel = ChannelOf(child))
            Offer(channel);
        Detach(child);
    }
    if (TDataChannel* channel = ChannelOf(root)) {
        Offer(channel);
        Detach(root);
    }
}

// What is freed depends on the node: a child or a single connection frees itself, the top node of
// several frees them all, and a blank channel frees nothing.
void TRealTimeAutoServerForm::Release(const QModelIndex& index)
{
    QStandardItem* node = ServerNode(index);
    if (node == nullptr)
        return;
    if (TDataChannel* channel = ChannelOf(node)) {
        Offer(channel);
        Detach(node);
    } else if (node->hasChildren()) {
        ReleaseChannel(node);
    }
    UpdateButtons();
}

void TRealTimeAutoServerForm::ReleaseAll()
{
    for (int r = 0; r < ServerModel->rowCount(); ++r)
        ReleaseChannel(ServerModel->item(r));
    UpdateButtons();
}

// Connects a free channel to the server channel of the target node, which may be the channel's top
// node or one of its connections. Without a target, as after a drop below the last node, a new
// channel is appended for it.
void TRealTimeAutoServerForm::Connect(const QModelIndex& source, const QModelIndex& target, bool adding)
{
    QStandardItem* root = RootOf(target);
    if (root == nullptr) {
        AppendChannel();
        root = ServerModel->item(ServerModel->rowCount() - 1);
    }
    TDataChannel* channel = source.model() == DataModel ? TChannelTreeModel::ChannelAt(source) : nullptr;
    if (channel != nullptr) {
        // The source node goes; the one that takes its place under the same object is current instead.
        const TChannelTreePlace place = ChannelTreePlaceOf(*DataTreeView, source);
        // The source row goes before ReleaseChannel runs, because offering the old connections
        // inserts and sorts rows in this same tree and the plain index `source` could then point
        // at another node. The channel pointer was read earlier for the same reason.
        QStandardItem* sourceItem = DataModel->itemFromIndex(source);
        sourceItem->parent()->removeRow(sourceItem->row());
        ReturnToChannelTreePlace(*DataTreeView, place);
        if (!adding)
            ReleaseChannel(root);
        Attach(root, channel);
    }
    // An appended channel has to show in the count field as well.
    CCNE->SetValue(ServerModel->rowCount());
    UpdateButtons();
}

// Moves one connection, or all those of a channel, to another channel without passing through the
// data tree. The source must not be a connection of the target channel: releasing the target would
// delete the source node while it is still in use. ConnectionsDropAccepted refuses such drops
// beforehand.
void TRealTimeAutoServerForm::Move(const QModelIndex& sourceIndex, const QModelIndex& targetIndex, bool adding)
{
    QStandardItem* source = ServerNode(sourceIndex);
    QStandardItem* root = RootOf(targetIndex);
    if (source == nullptr || root == nullptr || root == source)
        return;
    if (!adding)
        ReleaseChannel(root);
    // The pointers are collected first, since emptying the source deletes the nodes that hold
    // them.
    std::vector<TDataChannel*> channels;
    if (source->hasChildren()) {
        for (int c = 0; c < source->rowCount(); ++c)
            channels.push_back(ChannelOf(source->child(c)));
        source->removeRows(0, source->rowCount());
        source->setText(Number(source->row()) + BlankChannelText);
    } else if (TDataChannel* channel = ChannelOf(source)) {
        channels.push_back(channel);
        Detach(source);
    }
    for (TDataChannel* channel : channels)
        if (channel != nullptr)
            Attach(root, channel);
    ServerTreeView->setCurrentIndex(root->index());
    UpdateButtons();
}

// Tells whether a drop on the connections tree would change anything. Free data may land on any
// node or on empty space; a connection needs a node of another channel. With no channels yet,
// every drop is refused.
bool TRealTimeAutoServerForm::ConnectionsDropAccepted(TTree source, const QModelIndex& target) const
{
    if (ServerModel->rowCount() == 0 || source == TTree::Names)
        return false;
    if (source == TTree::Data)
        return TChannelTreeModel::ChannelAt(DataTreeView->currentIndex()) != nullptr;
    const QStandardItem* s = ServerNode(ServerTreeView->currentIndex());
    const QStandardItem* t = ServerNode(target);
    // A connection dropped on itself or on its own channel's top node is already where it should
    // be.
    if (s == nullptr || t == nullptr || t == s || t == s->parent())
        return false;
    // Two connections with the same parent belong to one channel, so dropping one on the other
    // changes nothing.
    if (t->parent() != nullptr && t->parent() == s->parent())
        return false;
    // Nor onto a channel's own connections.
    if (RootOf(target) == s)
        return false;
    return Carries(s) || s->hasChildren();
}

// Dropping on the data tree disconnects, wherever in the tree it lands; the channel returns under
// its own object. A blank channel has nothing to give back and is refused.
bool TRealTimeAutoServerForm::DataDropAccepted(TTree source) const
{
    const QStandardItem* s = ServerNode(ServerTreeView->currentIndex());
    return source == TTree::Connections && s != nullptr && (Carries(s) || s->hasChildren());
}

void TRealTimeAutoServerForm::Drop(TTree target, TTree source, const QModelIndex& node)
{
    // Read at the drop, so Ctrl may be pressed or let go during the drag.
    const bool adding = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    if (target == TTree::Data)
        Release(ServerTreeView->currentIndex());
    else if (source == TTree::Data)
        Connect(DataTreeView->currentIndex(), node, adding);
    else if (source == TTree::Connections)
        Move(ServerTreeView->currentIndex(), node, adding);
}

bool TRealTimeAutoServerForm::AnyConnection() const
{
    for (int r = 0; r < ServerModel->rowCount(); ++r)
        if (Carries(ServerModel->item(r)) || ServerModel->item(r)->hasChildren())
            return true;
    return false;
}

// Lists the connections of channel k whichever form its node has, in the order shown. An unknown
// row or a blank channel gives an empty list.
std::vector<TDataChannel*> TRealTimeAutoServerForm::ChannelConnections(int k) const
{
    std::vector<TDataChannel*> channels;
    const QStandardItem* root = ServerModel->item(k);
    if (root == nullptr)
        return channels;
    if (root->hasChildren()) {
        for (int c = 0; c < root->rowCount(); ++c)
            if (TDataChannel* channel = ChannelOf(root->child(c)))
                channels.push_back(channel);
    } else if (TDataChannel* channel = ChannelOf(root)) {
        channels.push_back(channel);
    }
    return channels;
}

void TRealTimeAutoServerForm::UpdateButtons()
{
    const QStandardItem* selected = ServerNode(ServerTreeView->currentIndex());
    // The button asks for a selected server node, though Connect could do without one: only a drop
    // on empty space appends a channel.
    AddButton->setEnabled(TChannelTreeModel::ChannelAt(DataTreeView->currentIndex()) != nullptr && selected != nullptr);
    const bool any = AnyConnection();
    RemoveAllButton->setEnabled(any);
    RemoveButton->setEnabled(any && selected != nullptr && (Carries(selected) || selected->hasChildren()));
}

// ---- Closing ------------------------------------------------------------------------------------------

std::vector<TPropertyDialog::TStoredText> TRealTimeAutoServerForm::StoredTexts() const
{
    // Names come from a file and may hold characters beyond Latin-1, so they are added to the
    // texts OK tests. The "k: " prefix goes along harmlessly, being digits, a colon and a blank.
    std::vector<TStoredText> texts = TPropertyDialog::StoredTexts();
    for (int k = 0; k < NamesModel->rowCount(); ++k)
        texts.push_back({NamesTreeView, NamesModel->item(k)->text()});
    return texts;
}

// Works in two stages: first the server's own properties, then the channels as one edit built from
// the differences since opening. If a setter throws, the message is shown and the channels are not
// sent.
void TRealTimeAutoServerForm::WriteBack()
{
    try {
        Server->SetName(NE->text().toStdString());
        Server->SetEnabled(EnabledCB->currentIndex() != 0);
        Server->SetDialogPage(ServerPageControl->currentIndex() == 1 ? 1 : 0);
        Server->SetNamedInFile(FRB->isChecked());
        // The field shows the name trimmed, and empty while the channels are unnamed: the stored name is
        // rewritten only when the person changed what the field showed.
        if (CFNE->text() != OpeningNameFile)
            Server->SetNameFile(CFNE->text().toStdString());
    } catch (const std::exception&) {
        CurrentPrompter().MessageBox(DataDeviceUpdateFailedText, PlainMessageCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::None);
        return;
    }
    TRealTimeAutomationServer::TChannelEdit edit;
    const int count = ServerModel->rowCount();
    const int opened = static_cast<int>(OpeningConnections.size());
    // Filled in just when the number of channels differs from the opening one.
    if (count != opened)
        edit.Count = count;
    // A channel added since the opening has no earlier name to compare with, so its name is always
    // sent: opened with 3 channels and closed with 5, rows 3 and 4 go in whether named or not.
    for (int k = 0; k < count && k < NamesModel->rowCount(); ++k)
        if (k >= OpeningNames.size() || NamesModel->item(k)->text() != OpeningNames.at(k))
            edit.Names.emplace_back(k, NamesModel->item(k)->text().toStdString());
    const auto holds = [](const std::vector<TDataChannel*>& channels, const TDataChannel* channel) {
        return std::find(channels.begin(), channels.end(), channel) != channels.end();
    };
    // Runs to the larger of the two counts, so channels removed since the opening are seen too:
    // their list is empty now and each old connection is cut. If channel k had A and B and now has
    // B and C, A goes to Cut, C to Made and B to neither. A connection moved from channel 1 to 4
    // is a cut on 1 and a new one on 4. Order does not matter, as only membership is compared.
    for (int k = 0; k < std::max(count, opened); ++k) {
        const std::vector<TDataChannel*> before =
            k < opened ? OpeningConnections[static_cast<std::size_t>(k)] : std::vector<TDataChannel*>{};
        const std::vector<TDataChannel*> after = k < count ? ChannelConnections(k) : std::vector<TDataChannel*>{};
        for (TDataChannel* channel : before)
            if (!holds(after, channel))
                edit.Cut.emplace_back(k, channel);
        for (TDataChannel* channel : after)
            if (!holds(before, channel))
                edit.Made.emplace_back(k, channel);
    }
    std::vector<std::pair<int32_t, TDataChannel*>> notMade;
    try {
        // The returned pairs are the connections the server did not make, each with its channel
        // number; they are listed for the person below.
        notMade = Server->ApplyChannelEdit(edit);
    } catch (const std::exception&) {
        CurrentPrompter().MessageBox(DataDeviceUpdateFailedText, PlainMessageCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::None);
        return;
    }
    if (notMade.empty())
        return;
    QStringList dropped;
    for (const auto& [k, channel] : notMade)
        dropped.push_back(Number(k) + QStringLiteral(": ") + Text(channel));
    // The server changes its count only while the simulation is at rest; at rest, a client took the
    // channel away while the dialog was open.
    const std::string why = Session().Project.SimulationAtRest
        ? "A client changed the number of channels while this dialog was open; these connections were not made:\n"
        : "The number of channels can change only while the simulation is at rest; these connections were not "
          "made:\n";
    CurrentPrompter().MessageBox(why + dropped.join(QLatin1Char('\n')).toStdString(), PlainMessageCaption,
                                 Prompter::Buttons::OK, Prompter::Icon::None);
}

bool ShowRealTimeAutoServerForm(TMapObject& object, bool)
{
    // An object of another kind opens no dialog and gives false, the same answer as a cancelled
    // one, so the caller learns only whether OK was accepted.
    auto* server = dynamic_cast<TRealTimeAutomationServer*>(&object);
    if (server == nullptr)
        return false;
    TRealTimeAutoServerForm form(QApplication::activeWindow(), server);
    return form.exec() == QDialog::Accepted;
}
