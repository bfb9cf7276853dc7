#pragma once
// The cross-section plot's dialog: its name and enabled switch, the grid size, the start and end
// heights, the end points and grid angle (moved as typed), "Show locations", and the shared Sensors,
// Species and Output pages. Cancel puts the end points, the angle and "Show locations" back.
#include "dialogs/TPlotDataForm.h"

class QCheckBox;
class TNumberEdit;
class TSectionPlatform;
class TVerticalPlot;

class TVerticalPlotDataForm : public TPlotDataForm
{
    Q_OBJECT

public:
    TVerticalPlotDataForm(QWidget* parent, TVerticalPlot* plot, TSectionPlatform* platform);

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    TVerticalPlot* Section;
    TSectionPlatform* Grid;
};

bool ShowVerticalPlotDataForm(TMapObject& object, bool flag);
