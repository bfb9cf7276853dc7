#pragma once
// The standard anemometer's dialog: the general page, and the given wind speed and direction with their
// units, the mode, and the offset of the instrument's zero mark from north. A unit chosen converts
// nothing: the number shown is read in the unit chosen at OK.
#include "dialogs/TSensorPagesForm.h"

class QLabel;
class QGroupBox;
class TAnemometer;
class TMapObject;
class TNumberEdit;
class TRadioGroup;

class TStandardAnemometerDataForm : public TSensorPagesForm
{
    Q_OBJECT

public:
    TStandardAnemometerDataForm(QWidget* parent, TAnemometer* sensor);

    QGroupBox* OutputGB = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QLabel* VL1 = nullptr;
    TNumberEdit* VNE1 = nullptr;
    QComboBox* SUCB = nullptr;
    QLabel* VL2 = nullptr;
    TNumberEdit* VNE2 = nullptr;
    QComboBox* AUCB = nullptr;
    TNumberEdit* DirectionOffsetNE = nullptr;
    QComboBox* OAUCB = nullptr;

protected:
    void WriteBack() override;

private:
    void ModeRGClick();
    TAnemometer* Sensor;
};

// The cup anemometer's dialog: the standard anemometer's reduced to the speed.
class TCupAnemometerDataForm : public TSensorPagesForm
{
    Q_OBJECT

public:
    TCupAnemometerDataForm(QWidget* parent, TAnemometer* sensor);

    QGroupBox* OutputGB = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QLabel* VL1 = nullptr;
    TNumberEdit* VNE1 = nullptr;
    QComboBox* UCB1 = nullptr;

protected:
    void WriteBack() override;

private:
    void ModeRGClick();
    TAnemometer* Sensor;
};

// The dialogs of the anemometers, modal; true when they closed with OK.
bool ShowStandardAnemometerDataForm(TMapObject& object, bool flag);
bool ShowCupAnemometerDataForm(TMapObject& object, bool flag);
