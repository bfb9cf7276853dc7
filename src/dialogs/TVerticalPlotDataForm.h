#pragma once
// The cross-section plot's dialog: its name and enabled switch, the grid size, the start and end
// heights, the end points and grid angle (moved as typed), "Show locations", and the shared Sensors,
// Species and Output pages. Cancel puts the end points, the angle and "Show locations" back.
#include "dialogs/TPlotDataForm.h"

#include "mapobjects/Units.h"

class QCheckBox;
class TNumberEdit;
class TSectionPlatform;
class TVerticalPlot;

class TVerticalPlotDataForm : public TPlotDataForm
{
    Q_OBJECT

public:
    TVerticalPlotDataForm(QWidget* parent, TVerticalPlot* plot, TSectionPlatform* platform);

    TNumberEdit* XSNE = nullptr;
    TNumberEdit* YSNE = nullptr;
    TNumberEdit* StartHtNE = nullptr;
    TNumberEdit* EndHtNE = nullptr;
    QComboBox* HCB = nullptr;
    TNumberEdit* XNE = nullptr;
    TNumberEdit* YNE = nullptr;
    TNumberEdit* EndXNE = nullptr;
    TNumberEdit* EndYNE = nullptr;
    QLabel* LocationUnitsLabel = nullptr;
    TNumberEdit* ANE = nullptr;
    QCheckBox* DrawLocationsCB = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    TDoublePoint TypedPixel(const TNumberEdit* x, const TNumberEdit* y) const;

    TVerticalPlot* Section;
    TSectionPlatform* Grid;
    TDoublePoint StartAtOpening;
    TDoublePoint EndAtOpening;
    double AngleAtOpening = 0.0;
    bool DrawLocationsAtOpening = false;
};

bool ShowVerticalPlotDataForm(TMapObject& object, bool flag);
