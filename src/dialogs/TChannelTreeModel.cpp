/*
 * Fills a two-level item tree with the project's objects and the channels they offer to a device,
 * and passes channels between trees by drag and drop. The nodes hold raw, non-owning pointers
 * under ObjectRole and ChannelRole, which the other functions read back, so the tree must be
 * filled again before such an object goes away. Fill comes first because it clears the model;
 * pruning and sorting work on what it left. A caller that refills the tree records the place
 * beforehand and returns to it afterwards. Column nodes use the same channel role, so ChannelAt
 * reads them as well.
 */
#include "dialogs/TChannelTreeModel.h"

#include "controls/ShownUnits.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"

#include <QMimeData>
#include <QTreeView>

#include <algorithm>
#include <vector>

TChannelTreeModel::TChannelTreeModel(QObject* parent) : QStandardItemModel(parent)
{}

void TChannelTreeModel::Fill(TMapObject* device, bool includeConnected)
{
    clear();
    for (TMapObject* object : MapObjectList().Items()) {
        if (object == nullptr || !object->HasChannels(device))
            continue;
        TChannelMenu channels;
        object->AddChannelMenuItems(device, channels, includeConnected, 0);
        auto* top = new QStandardItem(QString::fromStdString(object->GetDisplayName()));
        // The void pointer is made from exactly a TMapObject*, because ObjectAt casts it straight
        // back to that type; the channel nodes keep the same rule with TDataChannel*.
        top->setData(QVariant::fromValue(static_cast<void*>(object)), ObjectRole);
        for (const TChannelMenuItem& entry : channels) {
            auto* child = new QStandardItem(QString::fromStdString(ChannelNameShown(entry.Name)));
            child->setData(QVariant::fromValue(static_cast<void*>(entry.Channel)), ChannelRole);
            top->appendRow(child);
        }
        appendRow(top);
    }
}

void TChannelTreeModel::RemoveDeviceInputs(const TMapObject* device)
{
    // Rows are visited from last to first, here and in the channel loop, so that a removal does
    // not shift the ones still to be visited.
    for (int r = rowCount() - 1; r >= 0; --r) {
        QStandardItem* top = item(r);
        const TMapObject* object = ObjectAt(top->index());
        if (object == nullptr || object == device) {
            removeRow(r);
            continue;
        }
        // Objects of other families keep all their channels, whatever the mode.
        if (object->Family != FamilyCode::DataDevice)
            continue;
        for (int c = top->rowCount() - 1; c >= 0; --c) {
            const TDataChannel* channel = ChannelAt(top->child(c)->index());
            if (channel == nullptr || channel->Mode != ChannelMode::Output)
                top->removeRow(c);
        }
        if (top->rowCount() == 0)
            removeRow(r);
    }
}

void TChannelTreeModel::SortObjects()
{
    // takeRow detaches the items without deleting them, so this vector alone holds them until they
    // are appended again.
    std::vector<QList<QStandardItem*>> rows;
    while (rowCount() > 0)
        rows.push_back(takeRow(0));
    // QString compares by character code, so "Zeta" comes before "alpha"; the stable sort keeps
    // objects of equal name in the order Fill gave them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.front()->text() < b.front()->text(); });
    for (auto& row : rows)
        appendRow(row);
}

TMapObject* TChannelTreeModel::ObjectAt(const QModelIndex& index)
{
    return static_cast<TMapObject*>(index.data(ObjectRole).value<void*>());
}

TDataChannel* TChannelTreeModel::ChannelAt(const QModelIndex& index)
{
    return static_cast<TDataChannel*>(index.data(ChannelRole).value<void*>());
}

TDataChannel* TChannelTreeModel::ChannelWithId(int id) const
{
    for (int r = 0; r < rowCount(); ++r) {
        const QModelIndex top = index(r, 0);
        for (int c = 0; c < rowCount(top); ++c)
            if (TDataChannel* channel = ChannelAt(index(c, 0, top)); channel && channel->Id == id)
                return channel;
    }
    return nullptr;
}

TChannelTreePlace ChannelTreePlaceOf(const QTreeView& tree, const QModelIndex& chosen)
{
    TChannelTreePlace place;
    const QAbstractItemModel* model = tree.model();
    if (model == nullptr)
        return place;
    for (int r = 0; r < model->rowCount(); ++r)
        if (const QModelIndex top = model->index(r, 0); tree.isExpanded(top))
            place.Opened.push_back(TChannelTreeModel::ObjectAt(top));
    // Without a valid index of this tree's model only the opened nodes are recorded: Object stays
    // null and Row stays -1.
    if (!chosen.isValid() || chosen.model() != model)
        return place;
    const QModelIndex top = chosen.parent().isValid() ? chosen.parent() : chosen;
    place.Object = TChannelTreeModel::ObjectAt(top);
    if (chosen.parent().isValid()) {
        place.Channel = TChannelTreeModel::ChannelAt(chosen);
        place.Row = chosen.row();
    }
    return place;
}

void ReturnToChannelTreePlace(QTreeView& tree, const TChannelTreePlace& place)
{
    const QAbstractItemModel* model = tree.model();
    if (model == nullptr)
        return;
    QModelIndex object;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        const TMapObject* each = TChannelTreeModel::ObjectAt(top);
        // Recorded objects are compared by address and not read, so one that has left the tree
        // just matches no node.
        const bool opened = std::find(place.Opened.begin(), place.Opened.end(), each) != place.Opened.end();
        if (opened != tree.isExpanded(top))
            tree.setExpanded(top, opened);
        if (place.Object != nullptr && each == place.Object && !object.isValid())
            object = top;
    }
    QModelIndex current = object;
    const int rows = object.isValid() ? model->rowCount(object) : 0;
    // A channel inside a closed object node would open it: the object's node stands for it then.
    if (object.isValid() && place.Row >= 0 && rows > 0 && tree.isExpanded(object)) {
        // The old row stands in for a channel that is gone. Of three channels with row 1 taken,
        // row 1 now holds the former row 2; with row 2 taken, min(2, 1) picks the new last one.
        // The loop then overrides this if the chosen channel is still present, even in another
        // row.
        current = model->index(std::min(place.Row, rows - 1), 0, object);
        for (int c = 0; c < rows; ++c)
            if (TChannelTreeModel::ChannelAt(model->index(c, 0, object)) == place.Channel)
                current = model->index(c, 0, object);
    }
    // If the object was not found the index is invalid, which leaves the tree without a current
    // node.
    tree.setCurrentIndex(current);
}

std::string TChannelTreeModel::ConnectionText(const TDataChannel* source)
{
    if (source == nullptr)
        return DisconnectedText;
    const TMapObject* owner = source->GetOwner();
    return (owner != nullptr ? owner->GetDisplayName() : std::string()) + ": " + ChannelNameShown(source->Label);
}

void TChannelTreeModel::AcceptDrops(const QStringList& mimeTypes, TDropTest accept, TDropTest drop)
{
    ForeignMimeTypes = mimeTypes;
    Accepts = std::move(accept);
    Drops = std::move(drop);
}

Qt::ItemFlags TChannelTreeModel::flags(const QModelIndex& index) const
{
    // Items are draggable, droppable and editable by default, so these flags are cleared before
    // being granted again. Once a drop function is set, object nodes, channel nodes and the empty
    // area (an invalid index) get the drop flag alike; canDropMimeData makes the finer choice.
    Qt::ItemFlags flags =
        QStandardItemModel::flags(index) & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEditable);
    if (ChannelAt(index) != nullptr)
        flags |= Qt::ItemIsDragEnabled;
    if (Drops)
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QStringList TChannelTreeModel::mimeTypes() const
{
    return QStringList{ChannelMimeType} + ForeignMimeTypes;
}

Qt::DropActions TChannelTreeModel::supportedDropActions() const
{
    // The dialog rebuilds both trees after a drop; the view never removes what was dragged.
    return Qt::CopyAction;
}

QModelIndex TChannelTreeModel::DropTarget(int row, const QModelIndex& parent) const
{
    // Qt passes row -1 for a drop directly on a node. A drop behind the last row gives an invalid
    // index, so the dialog's functions can receive one.
    return row >= 0 ? index(row, 0, parent) : parent;
}

bool TChannelTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                        const QModelIndex& parent) const
{
    if (data == nullptr || !Accepts)
        return false;
    // The tree's own channel type is not looked for here, so its own nodes are refused unless the
    // dialog listed that type too.
    const bool known = std::any_of(ForeignMimeTypes.begin(), ForeignMimeTypes.end(),
                                   [data](const QString& type) { return data->hasFormat(type); });
    return known && Accepts(*data, DropTarget(row, parent));
}

bool TChannelTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                     const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    Drops(*data, DropTarget(row, parent));
    // The dialog rebuilt the trees; nothing is to be removed from the source.
    return false;
}

QMimeData* TChannelTreeModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray ids;
    for (const QModelIndex& index : indexes)
        if (const TDataChannel* channel = ChannelAt(index))
            ids += QByteArray::number(channel->Id) + ' ';
    // Object nodes add no id, and a null result keeps the view from starting a drag. Channels 12
    // and 7 travel as "12 7", the last blank trimmed off.
    if (ids.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(ChannelMimeType, ids.trimmed());
    return data;
}

// The caller owns the node until it is put into a model. With several targets the node itself
// carries no channel, so ChannelAt gives null for it and a single target has to be read from one
// of its children.
QStandardItem* MakeColumnNode(const QString& number, const std::vector<TDataChannel*>& targets,
                              const QString& emptySuffix, const std::function<QString(TDataChannel*)>& textOf)
{
    auto* node = new QStandardItem;
    if (targets.empty()) {
        node->setText(number + emptySuffix);
    } else if (targets.size() == 1) {
        node->setText(number + QStringLiteral(": ") + textOf(targets.front()));
        node->setData(QVariant::fromValue(static_cast<void*>(targets.front())), TChannelTreeModel::ChannelRole);
    } else {
        node->setText(number + QStringLiteral(": [multiple connections]"));
        for (TDataChannel* target : targets) {
            auto* child = new QStandardItem(textOf(target));
            child->setData(QVariant::fromValue(static_cast<void*>(target)), TChannelTreeModel::ChannelRole);
            node->appendRow(child);
        }
        node->sortChildren(0);
    }
    return node;
}

TDisconnectMenu::TDisconnectMenu(QTreeView* tree, QWidget* dialog, std::function<bool(const QModelIndex&)> applies,
                                 std::function<void()> disconnectCurrent)
    : QMenu(dialog), Tree(tree), Dialog(dialog), Applies(std::move(applies))
{
    DisconnectAction = addAction(QStringLiteral("&Disconnect"));
    connect(DisconnectAction, &QAction::triggered, this, [this, action = std::move(disconnectCurrent)] {
        // popup returns at once, so the tree can change while the menu is open. The persistent
        // index follows its node and turns invalid when the row is removed, and then nothing is
        // disconnected.
        if (!Node.isValid())
            return;
        // The action is given no node, so the clicked one must be current before it runs.
        Tree->setCurrentIndex(Node);
        action();
    });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, &TDisconnectMenu::PopupAt);
}

void TDisconnectMenu::PopupAt(const QPoint& position)
{
    const QModelIndex node = Tree->indexAt(position);
    // An empty `Applies` lets the menu open on any node.
    if (!node.isValid() || (Applies && !Applies(node)))
        return;
    Node = node;
    DisconnectAction->setEnabled(Dialog->isEnabled());
    popup(Tree->viewport()->mapToGlobal(position));
}
