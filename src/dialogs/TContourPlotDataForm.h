#pragma once
// The contour plot's dialog: its name and enabled switch, corner A, the sides A-B and A-D and the grid
// angle (all applied as typed), the height and grid size of the locations, the point markers, and the
// shared Sensors, Species and Output pages. Cancel puts corner A, the sides, the angle and the markers
// back.
#include "dialogs/TPlotDataForm.h"

#include <optional>

#include "mapobjects/Units.h"

class TContourPlatform;
class TContourPlot;
class TNumberEdit;

class TContourPlotDataForm : public TPlotDataForm
{
    Q_OBJECT

public:
    TContourPlotDataForm(QWidget* parent, TContourPlot* plot, TContourPlatform* platform);

    TNumberEdit* ABNE = nullptr;
    TNumberEdit* ADNE = nullptr;
    TNumberEdit* HeightNE = nullptr;
    TRadioGroup* DRG = nullptr;
    QCheckBox* RCB = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void XYNEValueUpdate();
    void ABNEValueUpdate();
    void ADNEValueUpdate();
    double UnitsPerPixel() const;

    TContourPlot* Area;
    TContourPlatform* Grid;
    TDoublePoint CornerAtOpening;
    double WidthAtOpening = 0.0;
    double HeightAtOpening = 0.0;
    double AngleAtOpening = 0.0;
    int32_t MarkersAtOpening = 0;
    // The turn's geometry and the pivot's as the dialog opened: an angle typed places the pivot.
    std::optional<TTurnGeometry> AreaGeometry;
};

bool ShowContourPlotDataForm(TMapObject& object, bool flag);
