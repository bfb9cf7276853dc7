#pragma once
// The atmosphere's dialog: the background concentrations (which species the background sensor carries,
// their units, values and whether each is measured or solved for), the names and weights of the user
// gases, the screen temperature and the site elevation. A concentration unit chosen for a species acts
// on the background sensor at once, so that the Options page can follow the mixing-ratio units; Cancel
// puts back the units the sensor had at opening. Everything else waits for OK.
#include "dialogs/TPropertyDialog.h"
#include "project/TTracerSpecies.h"

#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;
class TAtmosphere;
class TBGConcentrationSensor;
class TNumberEdit;
class TRadioGroup;
class TTemperatureField;

class TAtmosphereDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    // The species the dialog lists: the gases, without the particulates.
    static constexpr int ListedSpecies = 42;
    static inline const QString FirstHint = QStringLiteral("Background tracer species are updated automatically...");
    static inline const QString SecondHint =
        QStringLiteral("To add a tracer species, add it to a concentration sensor or source.");

    TAtmosphereDataForm(QWidget* parent, TAtmosphere* atmosphere);

    // The hint the next click on the species list shows.
    QString NextHint() const { return HintCounter == 0 ? FirstHint : SecondHint; }

    QTabWidget* MainPageControl = nullptr;
    QTabWidget* PageControl = nullptr;
    QListWidget* SpeciesCLB = nullptr;
    QWidget* SpeciesPanel = nullptr;
    QLineEdit* TracerNameEdit = nullptr;
    TNumberEdit* GMWNE = nullptr;
    QComboBox* SpeciesCB = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QPushButton* SetAllModesButton = nullptr;
    TNumberEdit* VNE = nullptr;
    QComboBox* MUCB = nullptr;
    QComboBox* VUCB = nullptr;
    QPushButton* SetAllButton = nullptr;
    TRadioGroup* AdjustmentsRG = nullptr;
    QComboBox* TemperatureCB = nullptr;
    TNumberEdit* STNE = nullptr;
    QComboBox* STUCB = nullptr;
    QListWidget* TemperatureCLB = nullptr;
    QComboBox* PressureCB = nullptr;
    QListWidget* PressureCLB = nullptr;
    QWidget* ElevationPanel = nullptr;
    TNumberEdit* ElevationNE = nullptr;
    QComboBox* ElevationCB = nullptr;
    QLabel* PressureLabel = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    QWidget* MakeSpeciesPage();
    QWidget* MakeDataPage();
    QWidget* MakeTemperaturePage();
    QWidget* MakePressurePage();
    void LoadSpecies();
    // The species of SpeciesCB's selected entry, -1 when the list is empty.
    int SelectedSpecies() const;
    void SpeciesCLBPressed(int row);
    void CommitPanel();
    void SpeciesCBChange();
    void ModeRGClick();
    void MUCBChange();
    void ShowOptionsPage();
    void ShowEstimatedPressure();

    TAtmosphere* Atmosphere;
    TBGConcentrationSensor* Background;
    TTemperatureField* Temperature;
    TTracerNameTable Names;
    TMolecularWeightTable Weights;
    std::array<uint8_t, ListedSpecies> Mode{};
    std::array<uint8_t, ListedSpecies> Units{};
    std::array<uint8_t, ListedSpecies> VolumeUnits{};
    std::array<double, ListedSpecies> Values{};
    std::array<uint8_t, ListedSpecies> OpeningUnits{};
    int Selected = 0;
    int HintCounter = 0;
    QWidget* OptionsPage = nullptr;
};

bool ShowAtmosphereDataForm(TMapObject& object, bool flag);
