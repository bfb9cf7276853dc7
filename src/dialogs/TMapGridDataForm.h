#pragma once
// The map's frame of reference. The map grid dialog sets the scale: how many pixels one grid step
// spans (live: the grid redraws at once, Cancel puts it back), how long a step is and in which unit (on
// OK). The compass dialog sets the angle of north on the map, live while it is typed.
#include "dialogs/TPropertyDialog.h"
#include "mapobjects/Units.h"

class QComboBox;
class QLabel;
class TCompass;
class TMapGrid;
class TMapObject;
class TNumberEdit;

class TMapGridDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TMapGridDataForm(QWidget* parent, TMapGrid* grid);

    // " 0.2 m/pixel": the length of one pixel, with a blank before and after the number.
    static QString SizeText(double scale, double pixels, const QString& unit);

    TNumberEdit* GridScaleNumberEdit = nullptr;
    QComboBox* GridScaleUnitsComboBox = nullptr;
    TNumberEdit* GridSpacingNumberEdit = nullptr;
    QLabel* GridSizePanel = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void ShowSize();
    void GridSpacingNumberEditValueUpdate();
    TMapGrid* Grid;
    int PixelsAtOpening;
    // A new spacing snaps the origin to its lines: Cancel puts the origin back where it stood.
    TDoublePoint OriginAtOpening;
};

class TCompassDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TCompassDataForm(QWidget* parent, TCompass* compass);

    TNumberEdit* AngleNE = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    TCompass* Compass;
    double AngleAtOpening;
};

bool ShowMapGridDataForm(TMapObject& object, bool flag);
bool ShowCompassDataForm(TMapObject& object, bool flag);
