#pragma once
// The dialog of a platform that carries several sensors (a tower, truck, sonde, profile plot,
// condition-number tower): the drawn tower with its sensor boxes, where sensors are added, edited and
// removed at once, and the carrier's name, height, position and enabled switch. Closed with Close the
// name, height and unit are written; closed by the close box the name, enabled state and position at
// opening come back (added and removed sensors stay as they are).
#include "dialogs/TPropertyDialog.h"

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class TMapObject;
class TNumberEdit;
class TSensorPicture;
class TSensorPlatform;

class TInstrumentPlatformDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    static constexpr int MaxSensors = 50;
    static inline const char* NameNotValidText = "The specified name is not valid.";
    static inline const char* NameExistsText = "The specified name already exists.";

    TInstrumentPlatformDataForm(QWidget* parent, TMapObject* carrier, TSensorPlatform* platform);

    void AddSpeedButtonClick();
    void EditSpeedButtonClick();
    void RemoveSpeedButtonClick();
    void UpdateButtons();

    QTabWidget* TowerPageControl = nullptr;
    QScrollArea* ScrollBox = nullptr;
    TSensorPicture* PaintBox = nullptr;
    QToolButton* AddSpeedButton = nullptr;
    QToolButton* EditSpeedButton = nullptr;
    QToolButton* RemoveSpeedButton = nullptr;
    QMenu* PopupMenu = nullptr;
    QLineEdit* NameEdit = nullptr;
    TNumberEdit* HeightNE = nullptr;
    QComboBox* HeightUnitsCB = nullptr;
    TNumberEdit* XNumberEdit = nullptr;
    TNumberEdit* YNumberEdit = nullptr;
    QLabel* LocationUnitsLabel = nullptr;
    QComboBox* EnabledCB = nullptr;
    QPushButton* ProfileButton = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void NameEditExit();
    void XYNumberEditExit();
    void Redraw();

    TMapObject* Carrier;
    TSensorPlatform* Platform;
    std::string SavedName;
    bool SavedEnabled = true;
    double SavedX = 0;
    double SavedY = 0;
};

// Runs the dialog of the platform and its carrier, modally; true when it closed with Close.
bool ExecuteInstrumentPlatformForm(QWidget* parent, TMapObject* carrier, TSensorPlatform* platform);
// The dialog of a carrier (tower, truck, ...) or of its platform.
bool ShowInstrumentPlatformDataForm(TMapObject& object, bool flag);
