#pragma once
// The profile plot's dialog: its name, enabled switch and map position (moved as typed, put back by
// Cancel), the profile's start height, number of points and spacing with the end height they give, and
// the shared Sensors, Species and Output pages.
#include "dialogs/TPlotDataForm.h"

#include "mapobjects/Units.h"

class TNumberEdit;
class TProfilePlatform;

class TProfileDataForm : public TPlotDataForm
{
    Q_OBJECT

public:
    TProfileDataForm(QWidget* parent, TProfilePlatform* platform);

    // The end height the three numbers give, in the height unit chosen.
    double EndHeight() const;

    QLabel* GUL = nullptr;
    TNumberEdit* SHNE = nullptr;
    TNumberEdit* PNE = nullptr;
    TNumberEdit* SNE = nullptr;
    QLabel* EHP = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void NEValueUpdate();
    void ShowEndHeight();

    TProfilePlatform* Profile;
    TDoublePoint PositionAtOpening;
};

bool ShowProfileDataForm(TMapObject& object, bool flag);
