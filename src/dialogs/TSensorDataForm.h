#pragma once
// The property dialog of the point sensors without a dialog of their own (the background sensor, the
// thermometer, heat-flux, pressure, scalar-flux and stability sensors): the general Properties page and
// a Measurement page with the sensor's output mode and, for a sensor of one quantity (TScalarSensor), the
// value it gives while measured, with its unit: the row's caption, units, default and whole units are its
// quantity's. A unit chosen converts nothing: the number shown is read in the unit chosen at OK.
#include "dialogs/TPropertyDialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TMapObject;
class TNumberEdit;
class TRadioGroup;
class TScalarSensor;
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
    // The quantity's whole units are shown without decimals.
    void UCB1Change();
    // The quantity's default in the unit shown.
    void DefaultButtonClick();
    TSensor* Sensor;
    TScalarSensor* Scalar = nullptr;
};

// The dialog of the sensor, modal; true when it closed with OK.
bool ShowSensorDataForm(TMapObject& object, bool flag);
