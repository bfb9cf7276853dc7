#pragma once
// The multimeter's dialog: its name and switch (written on OK), its style and fixed width, and its one
// input, connected by double-clicking a channel of the tree or dragging it onto the present connection,
// and disconnected by "&Disconnect" or by dragging the connection back onto the tree. Style, fixed width
// and connection act on the meter at once; Cancel puts back the style, fixed width, position and the
// connection the meter had at opening (none, when it had none).
#include "dialogs/TPropertyDialog.h"

#include "mapobjects/Units.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeView;
class TChannelTreeModel;
class TDataChannel;
class TMapObject;
class TMultiMeter;

class TMultimeterForm : public TPropertyDialog
{
    Q_OBJECT

public:
    static inline const QString ConnectionMimeType = QStringLiteral("application/x-vortisan-meter-connection");

    TMultimeterForm(QWidget* parent, TMultiMeter* meter);

    // Connects the meter to the selected channel node (not an object node).
    void ConnectSelected();
    void Disconnect();

    QLineEdit* NE = nullptr;
    QComboBox* EnabledCB = nullptr;
    QCheckBox* FixedWidthCB = nullptr;
    QRadioButton* StRB = nullptr;
    QRadioButton* SRB = nullptr;
    QRadioButton* LRB = nullptr;
    QPushButton* DisconnectButton = nullptr;
    QGroupBox* PCGB = nullptr;
    QLabel* CP = nullptr;
    QTreeView* TV = nullptr;
    TChannelTreeModel* Model = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void FillTree();
    void MeterStyleRBClick();
    void ShowConnection();
    TDataChannel* Source() const;

    TMultiMeter* Meter;
    bool SavedFixedWidth;
    uint8_t SavedStyle;
    TDoublePoint SavedPosition;
    // The symbol's width: a style's own size and the width fitted to the value differ by a pixel.
    int32_t SavedWidth;
    // The source at opening, which Cancel restores (null: none).
    TDataChannel* OpeningSource;
};

bool ShowMultimeterForm(TMapObject& object, bool flag);
