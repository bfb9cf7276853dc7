#pragma once
// The property dialog of the point sensors without a dialog of their own (the background sensor, the
// thermometer, heat-flux, pressure, scalar-flux and stability sensors): the general Properties page and
// a Measurement page with the sensor's output mode and, for pressure and temperature sensors, the value
// they give while measured, with its unit. A unit chosen converts nothing: the number shown is read in
// the unit chosen at OK.
#include "dialogs/TPropertyDialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class TPressureSensor;
class TTemperatureSensor;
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
    QPushButton* DefaultButton = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    void ModeRGClick();
    // Pascals need no decimals, nor do the mm and inches of the liquid columns.
    void UCB1Change();
    // Standard pressure, or 0 degrees C, in the unit shown.
    void DefaultButtonClick();
    TSensor* Sensor;
    TPressureSensor* Pressure = nullptr;
    TTemperatureSensor* Temperature = nullptr;
};

// The dialog of the sensor, modal; true when it closed with OK.
bool ShowSensorDataForm(TMapObject& object, bool flag);
