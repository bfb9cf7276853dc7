/*
 * Declares a property dialog that keeps two kinds of state side by side: public pointers to its
 * controls, and private copies of the sensor's state and units. The copies named after the opening
 * belong with UndoLiveEdits, which together with WriteBack overrides the hooks of TPropertyDialog.
 * Two byte arrays of equal length hold the mass and time units for the offered species.
 */
#pragma once
// The property dialog of the integrated horizontal flux sensor: the plane's end points and angle (both
// move the map at once, Cancel puts them back), its grid of points and heights, the gases it measures
// and the flux units of each gas.
#include "dialogs/TPropertyDialog.h"
#include "dialogs/TSpeciesCheckList.h"
#include "dialogs/TurnGeometry.h"
#include "mapobjects/Units.h"

#include <array>
#include <cstdint>
#include <optional>

// The class holds only pointers to these types, so their names are enough here. TDoublePoint and
// TTurnGeometry are members by value and need the full definitions from the includes.
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TIHFSensor;
class TMapObject;
class TNumberEdit;
class TSectionPlatform;

class TIHFSensorDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TIHFSensorDataForm(QWidget* parent, TSectionPlatform* platform, TIHFSensor* sensor);

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* NameEdit = nullptr;
    TNumberEdit* XNE = nullptr;
    TNumberEdit* YNE = nullptr;
    TNumberEdit* EndXNE = nullptr;
    TNumberEdit* EndYNE = nullptr;
    QLabel* LocationUnitsLabel = nullptr;
    TNumberEdit* ANE = nullptr;
    TNumberEdit* XSNE = nullptr;
    QLabel* HGSP = nullptr;
    TNumberEdit* StartHtNE = nullptr;
    QComboBox* HCB = nullptr;
    TNumberEdit* YSNE = nullptr;
    TNumberEdit* VGSNE = nullptr;
    QLabel* EHP = nullptr;
    QComboBox* EnabledCB = nullptr;
    TSpeciesCheckList* SpeciesCLB = nullptr;
    QComboBox* SpeciesCB = nullptr;
    QComboBox* MUCB = nullptr;
    QComboBox* TUCB = nullptr;
    QPushButton* SetAllButton = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    QWidget* BuildPropertiesPage();
    QWidget* BuildSpeciesPage();
    QWidget* BuildMeasurementPage();

    void XYNEValueUpdate();
    void EndXYNEValueUpdate();
    void ANEValueUpdate();
    void ShowHorizontalSpacing();
    void ShowTopHeight();
    void RotateTo(double radians);

    int SelectedSpecies() const;
    void RebuildSpeciesCB();
    void SpeciesCBChange();
    void MUCBChange();
    void TUCBChange();
    void SetAllButtonClick();

    TIHFSensor* Sensor = nullptr;
    TSectionPlatform* Platform = nullptr;
    double AngleAtOpening = 0.0;
    TDoublePoint StartAtOpening{};
    TDoublePoint EndAtOpening{};
    // Empty until a geometry is put in, so test it before reading it.
    std::optional<TTurnGeometry> PlaneGeometry;
    // Both arrays start as all zeros. An index must stay below OfferedSpeciesCount, because
    // operator[] of std::array does not check it.
    std::array<uint8_t, OfferedSpeciesCount> MassUnits{};
    std::array<uint8_t, OfferedSpeciesCount> TimeUnits{};
};

bool ShowIHFSensorDataForm(TMapObject& object, bool flag);
