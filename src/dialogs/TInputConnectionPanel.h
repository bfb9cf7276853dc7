#pragma once
// The connection editor of a data device with one input, for its dialog: "Present Connection" (the
// source as "  Owner: channel", or "  Disconnected", and "&Disconnect") above "Connect to:", the tree of
// the channels the device may take. A channel of the tree is connected by a double click or by dragging
// it onto the present connection; the connection goes by the button or by dragging it back onto the
// tree. Both act on the device at once, so that the map shows them while the dialog is open.
// PutBackOpeningConnection (the dialog's Cancel) gives the input back the connection it had at opening:
// the very cable, with its id, name and route, or none when it had none.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeView;
class TChannelTreeModel;
class TDataChannel;
class TMapObject;

class TInputConnectionPanel : public QWidget
{
    Q_OBJECT

public:
    static inline const QString ConnectionMimeType = QStringLiteral("application/x-vortisan-input-connection");

    // The panel of the device's input channel (which stays the device's while the dialog is open).
    TInputConnectionPanel(QWidget* dialog, TMapObject* device, TDataChannel* input);

    // Connects the input to the selected channel node (not an object node).
    void ConnectSelected();
    void Disconnect();
    // The input's source now (null: none).
    TDataChannel* Source() const;
    void PutBackOpeningConnection();

    QGroupBox* PCGB = nullptr;
    QLabel* CP = nullptr;
    QPushButton* DisconnectButton = nullptr;
    QGroupBox* CGB = nullptr;
    QTreeView* TV = nullptr;
    TChannelTreeModel* Model = nullptr;

private:
    void FillTree();
    void ShowConnection();

    TMapObject* Device;
    TDataChannel* Input;
    // The source at opening (its channel's id, 0: none) and its cable as the project file holds it (its
    // record and its place in the object list), read back whole when the dialog's edits deleted it.
    int32_t OpeningSourceId = 0;
    int32_t OpeningCableId = 0;
    std::string OpeningCableRecord;
    int OpeningCablePlace = -1;
};
