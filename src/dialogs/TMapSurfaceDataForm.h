#pragma once
// The map surface's dialog: the roughness length Zo of the ground outside the drawn surfaces (a surface
// type or a typed value, within 15 cm unless the limit is lifted), the units of Zo, temperature and
// elevation, the elevation, and the map colour. The colour acts at once and Cancel puts it back; the
// rest is written on OK.
#include "dialogs/TPropertyDialog.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TMapSurface;
class TNumberEdit;
class TRadioGroup;

class TMapSurfaceDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    // The surface types offered while the limit holds ("Ice" to "Wheat").
    static constexpr int TypesWithinLimit = 13;

    TMapSurfaceDataForm(QWidget* parent, TMapSurface* surface);

    QTabWidget* PageControl = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QGroupBox* PGB = nullptr;
    QComboBox* SCB = nullptr;
    TNumberEdit* ZONE = nullptr;
    QComboBox* ZUCB = nullptr;
    QCheckBox* OverrideMaximumZoCB = nullptr;
    QComboBox* TCB = nullptr;
    TNumberEdit* ElevationNE = nullptr;
    QComboBox* ElevationCB = nullptr;
    QPushButton* ColourB = nullptr;
    // Shown when the map surface was reached through a locked imported image: that image's dialog.
    QPushButton* ImageButton = nullptr;
    // Shown while the roughness is calculated: why the page is greyed and where Zo is given.
    QLabel* UnknownZoLabel = nullptr;
    static QString UnknownZoText();

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    void FillTypes(bool all);
    double Factor() const;
    // Zo above the limit without the override: cut to the limit, with the message.
    double Limited(double zo);
    void ZONEValueUpdate();
    void ZUCBChange();
    void OverrideMaximumZoCBClick();
    void ModeRGClick();
    void ImageButtonClick();

    TMapSurface* Surface;
    uint32_t OpeningColor;
    bool ZoByValue;
    bool LimitMessageShown = false;
    bool Closing = false;
    int ParkedType = 0;
    int ParkedUnit = 0;
    double ParkedZo = 0.0;
};

bool ShowMapSurfaceDataForm(TMapObject& object, bool flag);
// The colour question of the map surface: the chosen colour goes to the surface's PickedColor.
bool ShowSurfaceColorDialog(TMapObject& object, bool flag);
