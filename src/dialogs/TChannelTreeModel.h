#pragma once
// The channel tree of the data devices' connection editors (input and output files, automation server,
// chart recorder): one top node per map object that offers channels to the device, its offered
// channels below. A top node carries its object, a channel node its channel; only channel nodes can be
// dragged (to be dropped on the device's columns). A dialog may let its own column nodes be dropped
// back on the tree (to release them): it names their mime types and what a drop does.
#include <QMenu>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

#include <functional>
#include <string>
#include <vector>

class QTreeView;
class TDataChannel;
class TMapObject;

class TChannelTreeModel : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int ObjectRole = Qt::UserRole + 1;
    static constexpr int ChannelRole = Qt::UserRole + 2;
    static inline const QString ChannelMimeType = QStringLiteral("application/x-vortisan-channel");
    static inline const std::string DisconnectedText = "  Disconnected";

    explicit TChannelTreeModel(QObject* parent = nullptr);

    // Every object of the project that offers channels to the device, with the channels it offers.
    void Fill(TMapObject* device, bool includeConnected);
    // Takes out the device's own node and, of every data device, the channels it does not put out (where it
    // takes values): a device offers to connect from what it puts out, whatever else it does. A device
    // left without channels goes.
    void RemoveDeviceInputs(const TMapObject* device);
    // Puts the object nodes in alphabetical order, leaving each object's channels in their order.
    void SortObjects();
    static TMapObject* ObjectAt(const QModelIndex& index);
    static TDataChannel* ChannelAt(const QModelIndex& index);
    // The channel node below some object node whose channel has this id, or null.
    TDataChannel* ChannelWithId(int id) const;
    // "Owner: channel" of a source, "  Disconnected" without one.
    static std::string ConnectionText(const TDataChannel* source);

    // Drops of another tree's nodes or a panel's channel (of one of the mime types) on a node of this
    // one: `accept` says whether the node under the mouse takes them, `drop` acts. The tree is then a drop
    // target too.
    using TDropTest = std::function<bool(const QMimeData& data, const QModelIndex& target)>;
    void AcceptDrops(const QStringList& mimeTypes, TDropTest accept, TDropTest drop);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    // The node a drop lands on: the parent of an "on item" drop, else the row it lands before.
    QModelIndex DropTarget(int row, const QModelIndex& parent) const;

    QStringList ForeignMimeTypes;
    TDropTest Accepts;
    TDropTest Drops;
};

// Where the person stands in a channel tree: the object nodes opened, and the node chosen (its object,
// its channel and its row under the object; a row of -1 is the object's own node).
struct TChannelTreePlace
{
    std::vector<const TMapObject*> Opened;
    const TMapObject* Object = nullptr;
    const TDataChannel* Channel = nullptr;
    int Row = -1;
};
// The tree's opened object nodes, with `chosen` (a node of its model) as the node chosen.
TChannelTreePlace ChannelTreePlaceOf(const QTreeView& tree, const QModelIndex& chosen);
// Back at the place after the tree was filled again or lost the channel chosen (a connection took it):
// the same object nodes open and no other, and current the channel chosen, else the one that took its
// row under the same object (the object's last when the row is gone), else the object's node. Never a
// channel of another object, which the person has not seen; nothing when the object offers no more.
void ReturnToChannelTreePlace(QTreeView& tree, const TChannelTreePlace& place);

// The node of one column of a data device that feeds the targets: "n: text" for one target (which it
// carries), "n: [multiple connections]" with one sorted child per target, or n and `emptySuffix` alone.
QStandardItem* MakeColumnNode(const QString& number, const std::vector<TDataChannel*>& targets,
                              const QString& emptySuffix, const std::function<QString(TDataChannel*)>& textOf);

// The right-click menu of a connection editor's column tree: one item "&Disconnect" for the node under
// the pointer, when `applies` takes it (elsewhere no menu). The item is enabled while the dialog is;
// choosing it makes that node the current one and runs the action.
class TDisconnectMenu : public QMenu
{
    Q_OBJECT

public:
    TDisconnectMenu(QTreeView* tree, QWidget* dialog, std::function<bool(const QModelIndex&)> applies,
                    std::function<void()> disconnectCurrent);
    // The right-click at the point of the tree's viewport.
    void PopupAt(const QPoint& position);

    QAction* DisconnectAction = nullptr;

private:
    QTreeView* Tree;
    QWidget* Dialog;
    std::function<bool(const QModelIndex&)> Applies;
    QPersistentModelIndex Node;
};
