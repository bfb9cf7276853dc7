#pragma once
// The output data file dialog of a data logger. Page "Properties": name and switch, the file, the
// column delimiter, the number formatting, in-line messages and the file mode. Page "Connections":
// the ordered file columns, each fed by one channel of another object. Nothing reaches the logger
// before OK; OK writes the values first and rebuilds the columns last, and when a value cannot be
// written or a column cannot be joined the logger gets its former columns back.
//
// The chart recorder's dialog is this dialog with flags: fixed channel slots filled by drag and drop
// instead of the growing column list, a "Save data to file" switch that hides the file settings, and a
// button that opens the chart.
#include "dialogs/TPropertyDialog.h"

#include <QStandardItemModel>

#include <cstdint>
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
class QGroupBox;
class QTreeView;
class TChannelTreeModel;
class TDataChannel;
class TDataLogger;
class TDisconnectMenu;
class TFileDataDevice;
class TMapObject;
class TNumberEdit;
class TRadioGroup;

// The flat list of file columns; channels dropped on it are inserted before the column under the
// mouse (at the end below the last). A column holding a channel can be dragged: onto another column
// (it moves there), back to the channel tree or onto the file-name panel.
class TColumnListModel : public QStandardItemModel
{
    Q_OBJECT

public:
    using TDropHandler = std::function<void(const std::vector<int>& channelIds, int before)>;
    using TMoveHandler = std::function<void(int fromSlot, int toSlot)>;
    static inline const QString SlotMimeType = QStringLiteral("application/x-vortisan-slot");
    // With `slots` the columns are fixed slots: a drop lands on a slot (never between two).
    TColumnListModel(QObject* parent, TDropHandler onDrop, TMoveHandler onMove, bool slots);
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // The slot a slot drag comes from, or -1.
    static int DraggedSlot(const QMimeData* data);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    TDropHandler OnDrop;
    TMoveHandler OnMove;
    bool Slots = false;
};

// What sets the dialog of a device apart from the data logger's.
struct TOutputFileFormFlags
{
    // This many fixed channel slots, filled by drag and drop only (0: the growing column list).
    int SlotCount = 0;
    bool SaveToFileSwitch = false;
    bool PlotButton = false;
};

// The number formatting and in-line messages of a device as the dialog shows them.
struct TOutputFormat
{
    bool InlineMessages = true;
    bool FixedSignificantFigures = false;
    int32_t SignificantFigures = 4;
    uint8_t NumberFormat = 0;
};

class TDataLoggerForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TDataLoggerForm(QWidget* parent, TDataLogger* logger);

    // What "View..." says when there is no file to show.
    static constexpr const char* NoOutputFileYetText = "Specified output file does not yet exist.";
    static constexpr const char* SelectFileFirstText = "File must be selected before viewing.";
    // The viewer shows at most this many of the device's columns.
    static constexpr int MaxViewedColumns = 80;
    // OK and Cancel alike close the viewers opened from the dialog, or leave them on their own, as the
    // program's option says.
    void done(int result) override;
    // "View...": the file named in the edit, in a viewer split at the chosen delimiter.
    void ViewSBClick();

    // The order of the channel names of a data device under its node: numbered columns by their
    // number ("Column 2" before "Column 10"), then other names alphabetically, then names holding
    // "New". A strict weak ordering, as a sort needs.
    static bool ChannelColumnLess(const QString& a, const QString& b);

    // The working columns, in file order: the channel that feeds each (null: an empty slot).
    std::vector<TDataChannel*> Sources;
    // Inserts channels before the column (at the end for -1); the buttons and a drop both end here.
    // With slots the first channel goes into the slot, and the slot's former channel goes back.
    void AddColumns(const std::vector<TDataChannel*>& channels, int before);
    // Slots: moves the channel of one slot to another (whose channel goes back); empties a slot.
    void MoveSlot(int from, int to);
    void EmptySlot(int slot);
    // The column list: moves a column to the place of the column `to` (after it when it lies below,
    // before it when above; -1: to the end).
    void MoveColumn(int from, int to);
    // Gives the column's (or slot's) channel back to the available data: ">", the right-click
    // "Disconnect" and a drop on the data tree.
    void RemoveColumn(int column);
    // The channel that names the output file (shown when the project holds a real-time automation
    // server): it takes the channel (out of the columns or the available data) or gives it back.
    void SetFileNameChannel(TDataChannel* channel);
    TDataChannel* FileNameChannel() const { return FileNameSource; }
    // The right-click on the column list at the point of its viewport.
    void ColumnContextMenu(const QPoint& position);

    QLineEdit* NE = nullptr;
    QComboBox* EnabledCB = nullptr;
    QGroupBox* FGB = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* ViewSB = nullptr;
    TRadioGroup* DelimeterRG = nullptr;
    QGroupBox* NumberFormattingGB = nullptr;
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
    QCheckBox* AllowReadOnlyCB = nullptr;
    QCheckBox* SaveToFileCB = nullptr;
    QPushButton* ShowPlotButton = nullptr;
    QTabWidget* PageControl = nullptr;
    QTreeView* OutputFileTreeView = nullptr;
    QTreeView* DataTreeView = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* RemoveAllButton = nullptr;
    QPushButton* AddAllButton = nullptr;
    QLabel* FileNameChannelLabel = nullptr;
    QLabel* FileNameChannelPanel = nullptr;
    TDisconnectMenu* ColumnMenu = nullptr;
    TChannelTreeModel* DataModel = nullptr;
    TColumnListModel* ColumnModel = nullptr;
    // The mime type of the file-name panel's channel dragged away (it carries the channel too).
    static inline const QString FileNameMimeType = QStringLiteral("application/x-vortisan-file-name-channel");

protected:
    // A device with fixed slots, fed by the sources given (one per slot).
    TDataLoggerForm(QWidget* parent, TFileDataDevice* device, const TOutputFormat& format, TOutputFileFormFlags flags,
                    std::vector<TDataChannel*> slotSources, const char* formName, const char* helpKeyword,
                    const QString& caption);
    void WriteBack() override;
    // The values of the device's own kind, written in the value stage after the file flag.
    virtual void WriteFormatValues();
    // The device's inputs as they are (one per column or slot).
    virtual std::vector<TDataChannel*> DeviceSources() const;
    // Joins the device's inputs to the sources; false when one could not be joined.
    virtual bool ConnectSources(const std::vector<TDataChannel*>& sources);

    TFileDataDevice* Device;
    TOutputFileFormFlags Flags;

private:
    void Build(const TOutputFormat& format, const QString& caption);
    void SaveToFileClicked();
    QWidget* MakePropertiesPage();
    QWidget* MakeConnectionsPage();
    void FormatClicked();
    void FiguresClicked();
    void RefreshTrees();
    void UpdateButtons();
    TDataChannel* ChannelById(int id) const;
    // Whether the channel belongs to a real-time automation server (only such a channel names a file).
    static bool NamesFiles(const TDataChannel* channel);
    QMimeData* FileNamePanelDrag() const;
    bool AcceptsOnFileNamePanel(const QMimeData* dropped) const;
    void DropOnFileNamePanel(const QMimeData* dropped);
    // The logger's file-name channel's source at opening.
    TDataChannel* FileNameSource = nullptr;
    TDataLogger* Logger = nullptr;
    QButtonGroup* FiguresGroup = nullptr;
    // "Auto format" as chosen before "None (raw data)" cleared it.
    bool AutoChoice = true;
};

bool ShowDataLoggerForm(TMapObject& object, bool flag);
