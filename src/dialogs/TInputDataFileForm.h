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

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeView;
class TChannelTreeModel;
class TDataChannel;
class TInputDataFile;
class TMapObject;
class TNumberEdit;

// The file columns: one top node per column, its connections as children when there are several. A
// channel dropped on a column (from the channel tree) asks the dialog to connect it.
class TColumnTreeModel : public QStandardItemModel
{
    Q_OBJECT

public:
    using TDropHandler = std::function<void(const std::vector<int>& channelIds, int column)>;
    TColumnTreeModel(QObject* parent, TDropHandler onDrop);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    TDropHandler OnDrop;
};

class TInputDataFileForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TInputDataFileForm(QWidget* parent, TInputDataFile* device);
    ~TInputDataFileForm() override;

    void done(int result) override;

    // The working connections: column c feeds these channels.
    const std::vector<std::vector<TDataChannel*>>& ColumnTargets() const { return Columns; }
    TDataChannel* SkipLineChannel() const { return SkipChannel.get(); }
    // Joins the channel to the column (the top column of the index); without `add` it replaces the
    // column's connections. The buttons and a drop both end here.
    void ConnectChannel(TDataChannel* channel, int column, bool add);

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
    QString ColumnText(TDataChannel* channel, int column) const;
    TDataChannel* ChannelById(int id) const;
    void DisconnectSelected();
    void UpdateConnectButtons();
    void RestoreSymbol(QLineEdit* edit, const std::string& stored);
    TDelimiterSlots WorkingDelimiters() const;

    TInputDataFile* Device;
    std::unique_ptr<TDataChannel> SkipChannel;
    std::vector<std::vector<TDataChannel*>> Columns;
    // The file the columns were last laid out for.
    std::string ColumnsPath;
    bool ValuesLoaded = false;
};

bool ShowInputDataFileForm(TMapObject& object, bool flag);
