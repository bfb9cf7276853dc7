#pragma once
// The sonic anemometer's dialog: the general page; the mode, the statistics conventions, the offset
// angles, the reversed components and the vertical rotation; and, in mode Measured, the fourteen given
// statistics, shown and typed in the instrument's own signs.
#include "dialogs/TSensorPagesForm.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class TMapObject;
class TNumberEdit;
class TRadioGroup;
class TSonicAnemometer;

class TSonicAnemometerDataForm : public TSensorPagesForm
{
    Q_OBJECT

public:
    static constexpr int StatisticCount = 14;

    TSonicAnemometerDataForm(QWidget* parent, TSonicAnemometer* sensor);

    TRadioGroup* ModeRG = nullptr;
    TRadioGroup* OCRG = nullptr;
    QGroupBox* ReversedGB = nullptr;
    QCheckBox* RUCB = nullptr;
    QCheckBox* RVCB = nullptr;
    QCheckBox* RWCB = nullptr;
    TNumberEdit* DirectionOffsetNE = nullptr;
    QLabel* ZenithLabel = nullptr;
    TNumberEdit* ZenithNE = nullptr;
    QLabel* ZDL = nullptr;
    QGroupBox* VWGB = nullptr;
    QCheckBox* RotateCB = nullptr;
    TRadioGroup* ISRG = nullptr;
    TRadioGroup* OSRG = nullptr;
    QWidget* DataTabSheet = nullptr;
    QGroupBox* ValuesGB = nullptr;
    // Shown while the input statistics differ from those the values were stored in: a switch relabels
    // the values and leaves their numbers as they are.
    QLabel* ConversionLabel = nullptr;
    // The Data page's edits and labels in the order of the calculator's statistics: <u>, <v>, <w>, <T>,
    // uu, uv, uw, vv, vw, ww, uT, vT, wT, TT.
    std::array<TNumberEdit*, StatisticCount> DataEdits{};
    std::array<QLabel*, StatisticCount> DataLabels{};

protected:
    void WriteBack() override;

private:
    void ModeRGClick();
    // The moments' labels and the values' caption follow the input statistics: raw products or
    // variances/covariances.
    void ISRGClick();
    // -1 for each reversed component in a statistic, by the flags given.
    static double Sign(int statistic, bool u, bool v, bool w);
    TSonicAnemometer* Sensor;
    bool RawProductsAtOpening = false;
};

bool ShowSonicAnemometerDataForm(TMapObject& object, bool flag);
