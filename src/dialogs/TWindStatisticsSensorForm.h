#pragma once
// The wind statistics sensor's dialog: the general page, and per ratio (sigma-u/u*, sigma-v/u*,
// sigma-w/u*) whether it is measured and its value. A ratio left unticked is the model's.
#include "dialogs/TSensorPagesForm.h"

#include <array>

class QCheckBox;
class QLabel;
class TMapObject;
class TNumberEdit;
class TWindStatisticsSensor;

class TWindStatisticsSensorForm : public TSensorPagesForm
{
    Q_OBJECT

public:
    TWindStatisticsSensorForm(QWidget* parent, TWindStatisticsSensor* sensor);

    QCheckBox* SUCB = nullptr;
    QCheckBox* SVCB = nullptr;
    QCheckBox* SWCB = nullptr;
    TNumberEdit* VNE1 = nullptr;
    TNumberEdit* VNE2 = nullptr;
    TNumberEdit* VNE3 = nullptr;

protected:
    void WriteBack() override;

private:
    // Each ratio's edit follows its box; all: every edit, else only those whose box changed.
    void SCBClick(bool all);
    TWindStatisticsSensor* Sensor;
    std::array<QCheckBox*, 3> Boxes{};
    std::array<TNumberEdit*, 3> Edits{};
    std::array<QLabel*, 3> Labels{};
};

bool ShowWindStatisticsSensorForm(TMapObject& object, bool flag);
