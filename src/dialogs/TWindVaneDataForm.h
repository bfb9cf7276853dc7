#pragma once
// The wind vane's dialog: the general page, and the mode, the given direction and the offset of the
// vane's zero mark east of north, each with its angle unit. A unit chosen converts nothing.
#include "dialogs/TSensorPagesForm.h"

class QGroupBox;
class QLabel;
class TMapObject;
class TNumberEdit;
class TRadioGroup;
class TWindVane;

class TWindVaneDataForm : public TSensorPagesForm
{
    Q_OBJECT

public:
    TWindVaneDataForm(QWidget* parent, TWindVane* sensor);

    QGroupBox* OutputGB = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QLabel* DL = nullptr;
    TNumberEdit* ANE = nullptr;
    QComboBox* AUCB = nullptr;
    TNumberEdit* ONE = nullptr;
    QComboBox* OUCB = nullptr;

protected:
    void WriteBack() override;

private:
    void ModeRGClick();
    TWindVane* Sensor;
};

bool ShowWindVaneDataForm(TMapObject& object, bool flag);
