#pragma once
// The transect plot's dialog: its name and enabled switch, the number of points, the start and end
// heights, the end points and grid angle (moved as typed), "Show locations", the shared Sensors and
// Species pages, and on the Output page the range of locations whose data are stored. Cancel puts the
// end points, the angle and "Show locations" back.
#include "dialogs/TPlotDataForm.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class TNumberEdit;
class TTransectPlatform;
class TTransectPlot;

class TTransectPlotDataForm : public TPlotDataForm
{
    Q_OBJECT

public:
    static QString RangeCaption(int points);

    TTransectPlotDataForm(QWidget* parent, TTransectPlot* plot);

    TNumberEdit* SNE = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* ALRB = nullptr;
    QRadioButton* WRRB = nullptr;
    QLabel* SRL = nullptr;
    TNumberEdit* SRNE = nullptr;
    QLabel* ERL = nullptr;
    TNumberEdit* ERNE = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void BuildRangePage();
    void SNEValueUpdate();
    void RangeRBClick();
    void SRNEValueUpdate();
    int LastIndex() const;

    TTransectPlot* Transect;
    TTransectPlatform* Samples;
};

bool ShowTransectPlotDataForm(TMapObject& object, bool flag);
