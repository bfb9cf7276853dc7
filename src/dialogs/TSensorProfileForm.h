#pragma once
// "Profile Data": the settings of a tower's surface-layer profile fit: the wind speed and temperature
// uncertainties that weight the sensors, the lowest wind speed used, the temperature weighting by
// height, and the roughness length (limits, or given by the map surface).
#include "dialogs/TPropertyDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class TMapObject;
class TNumberEdit;
class TProfile;
class TRadioGroup;

class TSensorProfileForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TSensorProfileForm(QWidget* parent, TProfile* profile);

    QTabWidget* PageControl = nullptr;
    TNumberEdit* DUNE = nullptr;
    QComboBox* DUCB = nullptr;
    TNumberEdit* DTNE = nullptr;
    QComboBox* DTCB = nullptr;
    TNumberEdit* MUNE = nullptr;
    QComboBox* MUCB = nullptr;
    TRadioGroup* TWRG = nullptr;
    QCheckBox* ZoLimitsCB = nullptr;
    QLabel* ZoMinL = nullptr;
    TNumberEdit* ZoMinNE = nullptr;
    QLabel* ZoMaxL = nullptr;
    TNumberEdit* ZoMaxNE = nullptr;
    QRadioButton* ZoUnknownRB = nullptr;
    QRadioButton* ZoGivenRB = nullptr;
    // Under the Zo choice while "Unknown (calculate)" is chosen on a tower with too few wind heights for
    // a fit: what Zo the wind model takes instead.
    QLabel* ZoFitNoteL = nullptr;

protected:
    void WriteBack() override;
    void StoreOnClose(bool accepted) override;

private:
    void ZoLimitsCBClick();
    void ShowZoFitNote();
    TProfile* Profile;
};

// The profile dialog of a tower (or of its profile), modal; true when it closed with OK.
bool ExecuteSensorProfileForm(QWidget* parent, TMapObject* object);
bool ShowSensorProfileForm(TMapObject& object, bool flag);
