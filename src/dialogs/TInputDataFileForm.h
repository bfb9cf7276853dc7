#pragma once
// The input data file dialog. Page "Properties": the device's name and switch, the file, how a line is
// parsed (delimiters, header lines, missing-data flag, flagged-line skip) and a preview of the first
// lines. Page "Connections": each file column joined to the channels of other objects, or to "Skip
// line flag", which makes it the key column. Nothing reaches the device before OK; OK checks the file
// first and stays open, saying why, when it cannot be read or does not parse with the chosen values.
#include "dialogs/TPropertyDialog.h"
#include "devices/TDataLineReader.h"

#include <QStandardItemModel>

#include <functional>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeView;
class TChannelTreeModel;
class TDisconnectMenu;
class TDataChannel;
class TInputDataFile;
class TMapObject;
class TNumberEdit;

// The file columns: one top node per column, its connections as children when there are several. A
// channel dropped on a column (from the channel tree) asks the dialog to connect it; a column node (or
// one connection of a column) dragged onto another column asks it to move the connections. The dialog
// rebuilds the tree after either.
class TColumnTreeModel : public QStandardItemModel
{
    Q_OBJECT

public:
    static inline const QString ColumnMimeType = QStringLiteral("application/x-vortisan-column");
    // A dragged column node: its column and, for one connection of several, that channel's id.
    struct TDragged
    {
        int Column = -1;
        int ChannelId = -1; // -1: the whole column
    };
    static bool ReadDragged(const QMimeData& data, TDragged& dragged);

    std::function<void(const std::vector<int>& channelIds, int column)> OnChannelsDropped;
    std::function<bool(const TDragged& dragged, const QModelIndex& target)> CanMove;
    std::function<void(const TDragged& dragged, const QModelIndex& target)> OnColumnDropped;

    explicit TColumnTreeModel(QObject* parent) : QStandardItemModel(parent) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
};

class TInputDataFileForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TInputDataFileForm(QWidget* parent, TInputDataFile* device);
    ~TInputDataFileForm() override;

    void done(int result) override;
    // The topic of the group that has the focus: flagged line skip, missing data or column assessment;
    // anywhere else the connections.
    std::string HelpTopic() const override;

    // The working connections: column c feeds these channels.
    const std::vector<std::vector<TDataChannel*>>& ColumnTargets() const { return Columns; }
    TDataChannel* SkipLineChannel() const { return SkipChannel.get(); }
    // Joins the channel to the column (the top column of the index); without `add` it replaces the
    // column's connections. The buttons and a drop both end here.
    void ConnectChannel(TDataChannel* channel, int column, bool add);
    // Moves a column's connections (or the one channel of them) onto another column; without `add` the
    // target's own connections are released first. The dragged column keeps what was not moved.
    void MoveConnections(int fromColumn, TDataChannel* one, int toColumn, bool add);
    // The column tree's right-click: "&Disconnect" for the node at the point (none: no menu).
    void ColumnContextMenu(const QPoint& position);
    // Opens the chosen file in a viewer, with the working delimiters.
    void ViewFile();

    QLineEdit* NE = nullptr;
    QComboBox* EnabledCB = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QCheckBox* CommaCB = nullptr;
    QCheckBox* SpaceCB = nullptr;
    QCheckBox* TabCB = nullptr;
    QCheckBox* ColonCB = nullptr;
    QCheckBox* SemiColonCB = nullptr;
    QCheckBox* OtherCB = nullptr;
    QLineEdit* DE = nullptr;
    QLineEdit* KTE = nullptr;
    QCheckBox* SLCB = nullptr;
    QLineEdit* SkipSymbolEdit = nullptr;
    QLineEdit* ProcessSymbolEdit = nullptr;
    TNumberEdit* HLNE = nullptr;
    QCheckBox* SkipHeaderCB = nullptr;
    QTableWidget* StringGrid = nullptr;
    QTabWidget* PageControl = nullptr;
    QTreeView* InputFileTreeView = nullptr;
    QTreeView* DataTreeView = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* RemoveAllButton = nullptr;
    QPushButton* ExpandButton = nullptr;
    QPushButton* InputFileExpandButton = nullptr;
    QPushButton* ViewSB = nullptr;
    QPushButton* ViewSpeedButton2 = nullptr;
    TDisconnectMenu* ColumnMenu = nullptr;
    QAction* DisconnectAction = nullptr;
    QLabel* HeaderLabelPanel = nullptr;
    TChannelTreeModel* DataModel = nullptr;
    TColumnTreeModel* ColumnModel = nullptr;

protected:
    void WriteBack() override;

private:
    QWidget* MakePropertiesPage();
    QWidget* MakeConnectionsPage();
    void DelimiterClicked(QCheckBox* box);
    void OtherClicked();
    // Reads the parsing values into the preview. `onOk`: a file that cannot be read or does not parse
    // is said so in a message. 1: the file parses; 0: it gives no column; -1: no name or unreadable.
    int CheckInputDataFile(bool onOk);
    void ShowPreview(const std::vector<std::vector<std::string>>& rows);
    void RebuildColumns(int count);
    void RefreshTrees();
    // A column node's words: the channel a column feeds, and the column's number with its header name.
    QString ColumnText(TDataChannel* channel) const;
    QString ColumnName(int column) const;
    TDataChannel* ChannelById(int id) const;
    void DisconnectSelected();
    void UpdateConnectButtons();
    void UpdatePathControls();
    // Drag rules of a column node dropped on the column tree and on the data tree.
    bool CanMoveOnto(const TColumnTreeModel::TDragged& dragged, const QModelIndex& target) const;
    bool CanReleaseOnto(const TColumnTreeModel::TDragged& dragged, const QModelIndex& target) const;
    void DropOnDataTree(const TColumnTreeModel::TDragged& dragged, const QModelIndex& target);
    void ToggleExpanded(QTreeView* tree, QPushButton* button, bool& expanded);
    void RestoreSymbol(QLineEdit* edit, const std::string& stored);
    TDelimiterSlots WorkingDelimiters() const;

    TInputDataFile* Device;
    std::unique_ptr<TDataChannel> SkipChannel;
    std::vector<std::vector<TDataChannel*>> Columns;
    // The columns as the dialog opened: OK makes them anew only when they changed.
    std::vector<std::vector<TDataChannel*>> OpeningColumns;
    // The file the columns were last laid out for.
    std::string ColumnsPath;
    // A path that OK refused because its file cannot be read now: a second OK on the same path, not
    // edited since, accepts it (the file may come later, before a run), keeping the edits.
    QString RefusedPath;
    bool ValuesLoaded = false;
    bool ColumnsExpanded = true;
    bool DataExpanded = false;
};

bool ShowInputDataFileForm(TMapObject& object, bool flag);
