#pragma once
// The real-time automation server's dialog: its name and switch, its channels (by count or named from
// a text file) and, above all, which receiving channels of the map objects each server channel feeds.
// Three trees work on copies: the connections (one root per server channel, a "[multiple connections]"
// root with one child per connection), the channel names (node i is channel i) and the map data still
// free to connect. A receiving channel stands in the connections tree or under its object in the data
// tree, never in both. Nothing reaches the server before OK, and OK gives it only what the person changed
// (the count, each name, each connection): a client may change the server while the dialog is open.
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TPropertyDialog.h"

#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStandardItem;
class QTabWidget;
class QTreeView;
class TDataChannel;
class TMapObject;
class TNumberEdit;
class TRealTimeAutomationServer;
class TRealTimeAutoServerForm;

// One of the dialog's trees on the kit's model; drags and drops are handed to the dialog, which decides
// by the tree they come from and the node they land on.
class TServerTreeModel : public TChannelTreeModel
{
    Q_OBJECT

public:
    enum class TTree { Connections, Names, Data };
    static inline const QString TreeMimeType = QStringLiteral("application/x-vortisan-server-tree");

    TServerTreeModel(TRealTimeAutoServerForm* form, TTree tree);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    TRealTimeAutoServerForm* Form;
    TTree Tree;
};

class TRealTimeAutoServerForm : public TPropertyDialog
{
    Q_OBJECT

public:
    using TTree = TServerTreeModel::TTree;
    // The text of a channel without connection, after its number.
    static inline const QString BlankChannelText = QStringLiteral(":") + QString(71, QLatin1Char(' '));
    static inline const QString UnnamedChannelText = QStringLiteral("[Unnamed channel]");
    static inline const QString MultipleText = QStringLiteral("[multiple connections]");
    // The longest line of a channel names file, and the most names it gives.
    static constexpr int NameLineSize = 2056;
    static constexpr int MaxFileNames = 129;

    TRealTimeAutoServerForm(QWidget* parent, TRealTimeAutomationServer* server);

    // ---- What the buttons, the drops and the fields do ----
    // Connects the data-tree channel node to the channel of the connections node (a new channel when
    // there is none); without `adding` the channel's former connections go back to the data tree.
    void Connect(const QModelIndex& source, const QModelIndex& target, bool adding);
    // Moves every connection of connections node `source` to the channel of node `target`.
    void Move(const QModelIndex& source, const QModelIndex& target, bool adding);
    // Gives the connection of a connections node (or all of its channel's, for a multiple root) back.
    void Release(const QModelIndex& node);
    void ReleaseAll();
    // Removes channels from the end (their connections go back) or appends unnamed ones.
    void SetChannelCount(int count);
    // Names the channels from a text file, one name a line; false (with a message) when it cannot be read.
    bool ReadNamesFile(const QString& fileName);
    void Clear();
    // Whether a drag from `source` may land on connections node `target` (invalid: below the last).
    bool ConnectionsDropAccepted(TTree source, const QModelIndex& target) const;
    bool DataDropAccepted(TTree source) const;
    void Drop(TTree target, TTree source, const QModelIndex& node);

    // The receiving channels of connections root k, in tree order.
    std::vector<TDataChannel*> ChannelConnections(int k) const;

    QLineEdit* NE = nullptr;
    QComboBox* EnabledCB = nullptr;
    QPushButton* ClearButton = nullptr;
    QRadioButton* URB = nullptr;
    QRadioButton* FRB = nullptr;
    QLabel* NCST = nullptr;
    TNumberEdit* CCNE = nullptr;
    QLineEdit* CFNE = nullptr;
    QPushButton* BrowseButton = nullptr;
    QTabWidget* ServerPageControl = nullptr;
    QTreeView* ServerTreeView = nullptr;
    QTreeView* NamesTreeView = nullptr;
    QTreeView* DataTreeView = nullptr;
    QPushButton* ServerExpandButton = nullptr;
    QPushButton* ExpandButton = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* RemoveAllButton = nullptr;
    QMenu* DisconnectMenu = nullptr;
    TServerTreeModel* ServerModel = nullptr;
    TServerTreeModel* NamesModel = nullptr;
    TServerTreeModel* DataModel = nullptr;

protected:
    void WriteBack() override;
    // The names read from a names file as well: they head the columns of output files.
    std::vector<TStoredText> StoredTexts() const override;

private:
    QWidget* MakeChannelsGroup();
    QWidget* MakeConnectionsGroup();
    void FillTrees();
    void FillDataTree();
    void ModeClicked();
    void NamesFileEntered();
    void UpdateButtons();
    void SetExpanded(QTreeView* view, QPushButton* button, bool expanded);
    void SelectFirstNodes();
    void AppendChannel();
    void RemoveLastChannel();
    // The connections root of a node, and its channel number.
    QStandardItem* RootOf(const QModelIndex& node) const;
    void Attach(QStandardItem* root, TDataChannel* channel);
    // Takes the node's connection off the connections tree, with the fold-back of a parent left with one.
    void Detach(QStandardItem* node);
    // Offers the channel in the data tree again, under its object (its platform for a sensor).
    void Offer(TDataChannel* channel);
    void ReleaseChannel(QStandardItem* root);
    bool Carries(const QStandardItem* node) const;
    bool AnyConnection() const;
    void SortChildren(QStandardItem* node);
    QStandardItem* ServerNode(const QModelIndex& index) const;

    TRealTimeAutomationServer* Server;
    // The channels as the dialog showed them at opening (names by their entries): OK gives the server
    // only what differs from them, so that what a client changed meanwhile stays.
    QStringList OpeningNames;
    QString OpeningNameFile;
    std::vector<std::vector<TDataChannel*>> OpeningConnections;
    bool ConnectionsExpanded = true;
    bool DataExpanded = false;
};

bool ShowRealTimeAutoServerForm(TMapObject& object, bool flag);
