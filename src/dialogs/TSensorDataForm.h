#pragma once
// The property dialog of the point sensors without a dialog of their own (the background sensor and,
// as their classes come, the thermometer, heat-flux, pressure, scalar-flux and stability sensors): the
// general Properties page and a Measurement page with the sensor's output mode.
#include "dialogs/TPropertyDialog.h"

class QComboBox;
class QLabel;
class QTabWidget;
class TMapObject;
class TNumberEdit;
class TRadioGroup;
class TSensor;
class TSensorPropertiesPage;

class TSensorDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TSensorDataForm(QWidget* parent, TSensor* sensor);

    QTabWidget* PageControl = nullptr;
    TSensorPropertiesPage* PropertiesTabSheet = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QLabel* VL1 = nullptr;
    TNumberEdit* VNE1 = nullptr;
    QComboBox* UCB1 = nullptr;
    QComboBox* UCB2 = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    void ModeRGClick();
    TSensor* Sensor;
};

// The dialog of the sensor, modal; true when it closed with OK.
bool ShowSensorDataForm(TMapObject& object, bool flag);
