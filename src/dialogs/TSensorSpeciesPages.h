#pragma once
// The Species and Measurement pages of a concentration sensor's dialog, for the point sensors and the
// path sensors alike. Species: which gases the sensor measures, and the names and weights of the user
// gases of the tracer table. Measurement: the output mode, and per checked species the given value with
// its mass and volume units. The pages keep working copies of the sensor's units and values; a mass unit
// chosen reaches the sensor at once (the map and channels show it), everything else only on OK.
// Collaborators: the sensor (read on opening, written by WriteBackGivenMode and WriteBackSpecies), the
// tracer table through the project's concentration field, the owning dialog, which places the pages in
// its tabs, may add its own controls to the units row and below the output group, and calls the write
// backs in its own order.
// Invariant: SpeciesCB lists exactly the checked species, in list order; the working arrays always hold
// one entry per offered species.
#include "controls/TNumberEdit.h"
#include "dialogs/TSpeciesCheckList.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QBoxLayout;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QWidget;
class TConcentrationSensor;
class TRadioGroup;
class TUserGasPanel;

// What differs between the dialogs that show these pages.
struct TSensorSpeciesLook
{
    // The object name of the group box around the species list.
    const char* SpeciesGroupName = "GroupBox1";
    // The given value's style and decimals.
    TNumberEditStyle ValueStyle = esDouble;
    int ValueMinDigits = 2;
    int ValueMaxDigits = 5;
    QString SetAllCaption = QStringLiteral("Set all");
};

class TSensorSpeciesPages : public QObject
{
    Q_OBJECT

public:
    // Builds both pages as children of the tabs (still to be added to them) and loads the sensor.
    TSensorSpeciesPages(QTabWidget* tabs, TConcentrationSensor* sensor, const TSensorSpeciesLook& look);

    // The "&Species" page ("TTS") and the "&Measurement" page ("MTS").
    QWidget* SpeciesPage = nullptr;
    QWidget* MeasurementPage = nullptr;

    TSpeciesCheckList* SpeciesCLB = nullptr;
    TUserGasPanel* SpeciesPanel = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QGroupBox* OutputGB = nullptr;
    QComboBox* SpeciesCB = nullptr;
    TNumberEdit* VNE = nullptr;
    QComboBox* MUCB = nullptr;
    QComboBox* VUCB = nullptr;
    QPushButton* SetAllButton = nullptr;

    // A further unit list at the end of the units row.
    void AddUnitCombo(QComboBox* combo);
    // A control below the output group.
    void AddBelowOutput(QWidget* widget);
    // A sensor that may not be deleted keeps its mode and units.
    void SetEditable(bool editable);

    // On OK, in this order as the dialog needs it: the output mode; then the user gases into the tracer
    // table and the species with their units and values into the sensor.
    void WriteBackGivenMode();
    void WriteBackSpecies();
    // On Cancel: every species gets the unit it had at opening.
    void UndoUnitChanges();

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
    QBoxLayout* UnitsRow = nullptr;
    QBoxLayout* MeasurementLayout = nullptr;
    std::array<double, OfferedSpeciesCount> WorkingValues{};
    std::array<uint8_t, OfferedSpeciesCount> WorkingUnits{};
    std::array<uint8_t, OfferedSpeciesCount> WorkingVolumeUnits{};
    std::array<uint8_t, OfferedSpeciesCount> UnitsAtOpening{};
};
