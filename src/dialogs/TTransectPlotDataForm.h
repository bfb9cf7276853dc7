#pragma once
// The transect plot's dialog: its name and enabled switch, the number of points, the start and end
// heights, the end points and grid angle (moved as typed), "Show locations", the shared Sensors and
// Species pages, and on the Output page the range of locations whose data are stored. Cancel puts the
// end points, the angle and "Show locations" back.
#include "dialogs/TPlotDataForm.h"

#include "mapobjects/Units.h"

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
    TTransectPlatform* Line;
    TDoublePoint StartAtOpening;
    TDoublePoint EndAtOpening;
    double AngleAtOpening = 0.0;
    uint8_t DrawLocationsAtOpening = 0;
};

bool ShowTransectPlotDataForm(TMapObject& object, bool flag);
