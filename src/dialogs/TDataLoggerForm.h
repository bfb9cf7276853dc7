#pragma once
// The output data file dialog of a data logger. Page "Properties": name and switch, the file, the
// column delimiter, the number formatting, in-line messages and the file mode. Page "Connections":
// the ordered file columns, each fed by one channel of another object. Nothing reaches the logger
// before OK; OK writes the values first and rebuilds the columns last, and when a column cannot be
// joined the logger gets its former columns back.
#include "dialogs/TPropertyDialog.h"

#include <QStandardItemModel>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeView;
class TChannelTreeModel;
class TDataChannel;
class TDataLogger;
class TMapObject;
class TNumberEdit;
class TRadioGroup;

// The flat list of file columns; channels dropped on it are inserted before the column under the
// mouse (at the end below the last).
class TColumnListModel : public QStandardItemModel
{
    Q_OBJECT

public:
    using TDropHandler = std::function<void(const std::vector<int>& channelIds, int before)>;
    TColumnListModel(QObject* parent, TDropHandler onDrop);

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

class TDataLoggerForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TDataLoggerForm(QWidget* parent, TDataLogger* logger);

    // The order of the channel names of a data device under its node: numbered columns by their
    // number ("Column 2" before "Column 10"), then other names alphabetically, then names holding
    // "New". A strict weak ordering, as a sort needs.
    static bool ChannelColumnLess(const QString& a, const QString& b);

    // The working columns, in file order: the channel that feeds each.
    std::vector<TDataChannel*> Sources;
    // Inserts channels before the column (at the end for -1); the buttons and a drop both end here.
    void AddColumns(const std::vector<TDataChannel*>& channels, int before);

    QLineEdit* NE = nullptr;
    QComboBox* EnabledCB = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    TRadioGroup* DelimeterRG = nullptr;
    QRadioButton* GeneralNumberFormatRB = nullptr;
    QRadioButton* ScientificNumberFormatRB = nullptr;
    QRadioButton* UnformattedRB = nullptr;
    QRadioButton* AutoFormatRB = nullptr;
    QRadioButton* FixedSFRB = nullptr;
    QLabel* SFLabel = nullptr;
    TNumberEdit* SigFigNE = nullptr;
    QCheckBox* WriteToOutputCB = nullptr;
    QCheckBox* ColumnNumbersCB = nullptr;
    QCheckBox* WriteHeaderCB = nullptr;
    QRadioButton* OverwriteRB = nullptr;
    QRadioButton* AppendRB = nullptr;
    QTabWidget* PageControl = nullptr;
    QTreeView* OutputFileTreeView = nullptr;
    QTreeView* DataTreeView = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* RemoveAllButton = nullptr;
    QPushButton* AddAllButton = nullptr;
    TChannelTreeModel* DataModel = nullptr;
    TColumnListModel* ColumnModel = nullptr;

protected:
    void WriteBack() override;

private:
    QWidget* MakePropertiesPage();
    QWidget* MakeConnectionsPage();
    void FormatClicked();
    void FiguresClicked();
    void RefreshTrees();
    void UpdateButtons();
    TDataChannel* ChannelById(int id) const;
    // Rebuilds the logger's columns from the sources; false when one could not be joined.
    bool ConnectColumns(const std::vector<TDataChannel*>& sources, TDataChannel* fileNameSource);

    TDataLogger* Logger;
    QButtonGroup* FiguresGroup = nullptr;
    // "Auto format" as chosen before "None (raw data)" cleared it.
    bool AutoChoice = true;
};

bool ShowDataLoggerForm(TMapObject& object, bool flag);
