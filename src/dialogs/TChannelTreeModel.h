#pragma once
// The channel tree of the data devices' connection editors (input and output files, automation server,
// chart recorder): one top node per map object that offers channels to the device, its offered
// channels below. A top node carries its object, a channel node its channel; only channel nodes can be
// dragged (to be dropped on the device's columns).
#include <QStandardItemModel>

#include <string>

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
    // Takes out the device's own node and those of data devices that only write: they offer nothing to
    // connect from.
    void RemoveOutputDevices(const TMapObject* device);
    // Puts the object nodes in alphabetical order, leaving each object's channels in their order.
    void SortObjects();
    static TMapObject* ObjectAt(const QModelIndex& index);
    static TDataChannel* ChannelAt(const QModelIndex& index);
    // "Owner: channel" of a source, "  Disconnected" without one.
    static std::string ConnectionText(const TDataChannel* source);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
};
