#pragma once
// The dialog of one point source. The position, the group index, the group's display flag and the icon
// size act at once while it shows, so that the map follows; Cancel puts them back. The rest waits for OK.
#include "dialogs/TPointSourceFormBase.h"
#include "mapobjects/Units.h"

class TMapObject;

class TPointSourceDataForm : public TPointSourceFormBase
{
    Q_OBJECT

public:
    TPointSourceDataForm(QWidget* parent, TPointSource* source);

protected:
    void GINEValueUpdate() override;
    void ShowGroupIDCBClick() override;
    void IconRGClick() override;
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    bool ShowGroupAtOpening;
    int GroupAtOpening;
    TDoublePoint PositionAtOpening;
    uint8_t IconAtOpening;
    // The jet is not edited here: it goes back exactly as it came.
    double JetSpeedAtOpening;
    double JetAltitudeAtOpening;
    double JetAzimuthAtOpening;
};

bool ShowPointSourceDataForm(TMapObject& object, bool flag);
