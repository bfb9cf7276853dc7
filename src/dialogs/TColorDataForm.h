#pragma once
// The dialog of a shape's colour key: the area source (its name, whether its emission is measured or
// solved for, the species it emits with a rate and units each, its measured area) or the surface colour
// the shape belongs to. The colour, the enabled flag, the grid angle and the area units act at once;
// Cancel puts each back on the key it was changed on and returns the shape to its opening colour. A
// colour change moves the shape to another key, and the pages then show that key. The key the dialog
// opened on is held while it is open, so that Cancel gives the shape back to that very key even when it
// was the key's only shape; a key left without shapes goes when the dialog closes.
#include "dialogs/TPropertyDialog.h"
#include "dialogs/TSpeciesRates.h"
#include "dialogs/TurnGeometry.h"

#include <cstdint>
#include <map>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TMapShape;
class TNumberEdit;
class TProjectColor;
class TRadioGroup;
class TSourceColor;

class TColorDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    static constexpr int OfferedSpecies = 42;

    TColorDataForm(QWidget* parent, TMapShape* shape);
    ~TColorDataForm() override;

    // The key the dialog shows now.
    TProjectColor* CurrentKey() const { return Key; }

    QTabWidget* PageControl = nullptr;
    QComboBox* ColorCB = nullptr;
    QLineEdit* NameEdit = nullptr;
    QComboBox* ColorModeCB = nullptr;
    TNumberEdit* ANE = nullptr;
    QComboBox* EnabledCB = nullptr;
    QLabel* ASAP = nullptr;
    QComboBox* EUCB = nullptr;
    QPushButton* UASAButton = nullptr;
    TSpeciesCheckList* SpeciesCLB = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QGroupBox* MGB = nullptr;
    QComboBox* SpeciesCB = nullptr;
    TNumberEdit* VNE = nullptr;
    QWidget* UnitsPanel = nullptr;
    QComboBox* MUCB = nullptr;
    QComboBox* AUCB = nullptr;
    QComboBox* TUCB = nullptr;
    QPushButton* SetAllButton = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    // Turns the shape about its centre to the angle (radians), as "Grid angle" asks.
    void TurnShapeTo(double angle);
    void StoreOnClose(bool accepted) override;

private:
    // What a live edit changed on a key, as it was before the first edit on that key.
    struct TKeyOpening
    {
        int32_t Id = 0;
        bool Enabled = true;
        uint8_t AreaUnits = 0;
        // A source's solved rates, which switching it off and on again marks unsolved.
        std::vector<bool> RateValid;
    };

    // A source's output mode as it was at opening: a shape that joins a source gives it its own mode.
    struct TModeOpening
    {
        TProjectColor* Key = nullptr;
        int32_t Id = 0;
        uint8_t GivenMode = 0;
    };

    QWidget* MakePropertiesPage();
    bool Alive(const TProjectColor* key, int32_t id) const;
    QWidget* MakeMeasurementPage();
    // Loads every page from the current key (at opening and after each colour change).
    void LoadKey();
    void ShowArea();
    void ModeRGClick();
    void ColorCBChange();
    void TypeStep();
    void RememberKey();
    TSourceColor* Source() const;

    TMapShape* Shape;
    TProjectColor* Key;
    TProjectColor* SurfaceKey;
    uint8_t OpeningMode;
    uint32_t OpeningColor;
    double OpeningAngle;
    // The shape's and the pivot's geometry at opening: a turn back by angle would leave both a hair off.
    TTurnGeometry OpeningGeometry;
    uint32_t RememberedColor;
    uint8_t OpeningGivenMode;
    std::map<TProjectColor*, TKeyOpening> Openings;
    std::vector<TModeOpening> ModeOpenings;
    TProjectColor* HeldKey = nullptr;
    int32_t HeldKeyId = 0;
    TSpeciesRates* Species = nullptr;
};

bool ShowColorDataForm(TMapObject& object, bool flag);
