#pragma once
// The property dialog of the point concentration sensor: the general Properties page, the Species page
// (which gases it measures, and the names and weights of the five user gases of the tracer table) and
// the Measurement page (output mode, and per species the given concentration with its units).
#include "dialogs/TPropertyDialog.h"
#include "dialogs/TSpeciesCheckList.h"

#include <array>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TConcentrationSensor;
class TMapObject;
class TNumberEdit;
class TRadioGroup;
class TSensorPropertiesPage;
class TUserGasPanel;

class TConcentrationSensorDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TConcentrationSensorDataForm(QWidget* parent, TConcentrationSensor* sensor);

    QTabWidget* PageControl = nullptr;
    TSensorPropertiesPage* PTS = nullptr;
    TSpeciesCheckList* SpeciesCLB = nullptr;
    TUserGasPanel* SpeciesPanel = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QGroupBox* OutputGB = nullptr;
    QComboBox* SpeciesCB = nullptr;
    TNumberEdit* VNE = nullptr;
    QComboBox* MUCB = nullptr;
    QComboBox* VUCB = nullptr;
    QPushButton* SetAllButton = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    // The species chosen in SpeciesCB, -1 while it is empty.
    int SelectedSpecies() const;
    void RebuildSpeciesCB();
    void SpeciesCBChange();
    void MUCBChange();
    void VUCBChange();
    void VNEValueUpdate();
    void SetAllButtonClick();
    void ModeRGClick();
    void ShowVolumeUnits();

    TConcentrationSensor* Sensor;
    std::array<double, OfferedSpeciesCount> WorkingValues{};
    std::array<uint8_t, OfferedSpeciesCount> WorkingUnits{};
    std::array<uint8_t, OfferedSpeciesCount> WorkingVolumeUnits{};
    std::array<uint8_t, OfferedSpeciesCount> UnitsAtOpening{};
};

bool ShowConcentrationSensorDataForm(TMapObject& object, bool flag);
