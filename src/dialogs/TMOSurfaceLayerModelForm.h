#pragma once
// The surface-layer wind model's dialog. It decides where the model takes u*, Zo and the stability
// from (given here, or a wind-speed sensor, a Richardson-number profile, a speed and temperature
// profile, a sonic anemometer), where the direction and the three velocity variances come from, and
// holds the values given directly. The three parameter sources describe one configuration: choosing
// one sets the others to match. Most values reach the model on OK; the selection modes act at once,
// and the averaging of direction sensors too (Cancel puts the averaging and the direction selection
// mode back).
#include "dialogs/TPropertyDialog.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TMapSurface;
class TMOSurfaceLayerModel;
class TNumberEdit;
class TRadioGroup;

class TMOSurfaceLayerModelForm : public TPropertyDialog
{
    Q_OBJECT

public:
    static inline const QString NoSensorsText = QStringLiteral("[no sensors available]");
    static inline const QString NoSonicsText = QStringLiteral("[no sonic anemometers present]");
    static inline const QString NoProfilesText = QStringLiteral("[no valid profiles present]");
    static inline const QString NoRiProfilesText = QStringLiteral("[no valid Richardson number profiles present]");
    // The roughness above which a person must lift the limit (m).

    TMOSurfaceLayerModelForm(QWidget* parent, TMOSurfaceLayerModel* model);

    // Whether the item of a source combo names a source the project does not have (drawn red).
    static bool ItemUnavailable(const QComboBox* combo, int index);

    // The frame and the Parameters page.
    QTabWidget* PageControl = nullptr;
    QWidget* ParametersTabSheet = nullptr;
    QTabWidget* ParametersPageControl = nullptr;
    QWidget* StabilityTS = nullptr;
    QWidget* UStarTS = nullptr;
    QWidget* ZoTS = nullptr;
    QGroupBox* ParametersSonicGroupBox = nullptr;
    QComboBox* SonicAnemometerComboBox = nullptr;
    QGroupBox* ParametersRiProfileGB = nullptr;
    QComboBox* RiProfileComboBox = nullptr;
    QGroupBox* ParametersProfileGroupBox = nullptr;
    QComboBox* ProfileComboBox = nullptr;
    QComboBox* StabilityComboBox = nullptr;
    QGroupBox* StabilityGroupBox = nullptr;
    QComboBox* UStarComboBox = nullptr;
    QGroupBox* UStarValueGB = nullptr;
    TNumberEdit* UStarNE = nullptr;
    QComboBox* USCB = nullptr;
    QGroupBox* UStarSourceGroupBox = nullptr;
    QComboBox* UStarSensorComboBox = nullptr;
    QComboBox* ZoComboBox = nullptr;
    QGroupBox* ZoGroupBox = nullptr;
    TNumberEdit* ZoNE = nullptr;
    QComboBox* ZoCB = nullptr;
    QCheckBox* OverrideMaximumZoCB = nullptr;
    QCheckBox* ZoCheckBox = nullptr;
    // The hidden Advanced page.
    QWidget* TabSheet1 = nullptr;
    TRadioGroup* PDSRG = nullptr;
    TRadioGroup* DDSRG = nullptr;
    TRadioGroup* SDSRG = nullptr;
    QCheckBox* ACB = nullptr;
    // The specified stability.
    QComboBox* StabilityTypeComboBox = nullptr;
    QLineEdit* MOLengthEdit = nullptr;
    QLabel* MLabel = nullptr;
    QComboBox* PGClassCB = nullptr;
    QComboBox* GeneralCB = nullptr;
    QComboBox* ConditionsCB = nullptr;
    QLabel* RiLabel = nullptr;
    TNumberEdit* RichardsonNumberNE = nullptr;
    QLabel* ZiLabel = nullptr;
    TNumberEdit* RichardsonNumberHeightNE = nullptr;
    QLabel* ZiMLabel = nullptr;
    // The Direction page.
    QWidget* DirectionTabSheet = nullptr;
    QComboBox* DirectionComboBox = nullptr;
    QGroupBox* DirectionSensorGroupBox = nullptr;
    QLabel* DirectionLabel = nullptr;
    TNumberEdit* DirectionNE = nullptr;
    QComboBox* AUCB = nullptr;
    QLabel* ENL = nullptr;
    QLabel* DirectionSensorsLabel = nullptr;
    QListWidget* DirectionCheckListBox = nullptr;
    QRadioButton* AutoSelectRB = nullptr;
    QRadioButton* AvgDirRB = nullptr;
    // The Statistics page, one row per variance (u, v, w).
    QWidget* StatisticsTabSheet = nullptr;
    QGroupBox* StatisticsGroupBox = nullptr;
    QComboBox* MomentsCombo[3]{};
    QPushButton* MomentsButton[3]{};
    QGroupBox* SensorBox[3]{};
    QComboBox* SensorCombo[3]{};
    QGroupBox* SonicBox[3]{};
    QComboBox* SonicCombo[3]{};

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;
    void showEvent(QShowEvent* event) override;

private:
    // Building (TMOSurfaceLayerModelForm.cpp, TMOSurfaceLayerPages.cpp).
    QWidget* MakeParametersPage();
    QWidget* MakeStabilityPage();
    QWidget* MakeUStarPage();
    QWidget* MakeZoPage();
    QWidget* MakeAdvancedPage();
    QGroupBox* MakeStabilityGroup(QWidget* page);
    QWidget* MakeDirectionPage();
    QWidget* MakeStatisticsPage();
    void LoadPages();
    void LoadStability();
    void LoadDirection();
    void LoadStatistics();
    void FillSourceCombos();
    void FillDirectionSensors();

    // The Parameters page.
    void RefreshVisibility();
    void RefreshColors();
    void UStarComboBoxChange();
    void ZoComboBoxChange();
    void StabilityComboBoxChange();
    void AfterSourceChange();
    void SetMoments(bool allToSonic);
    int SpeedSensorFallback() const;
    int ProfileZoItem() const;
    void ZoNEValueUpdate();
    void OverrideMaximumZoCBClick();
    // Why a control is greyed while its sources are chosen automatically.
    static QString AutomaticSourceHint();
    void ApplyParameterMode();
    void ApplyDirectionMode();
    void ApplyStatisticsMode();
    void ACBClick();

    // The specified stability.
    void StabilityTypeComboBoxChange();
    void StabilityCBChange(QComboBox* sender);
    void MOLengthEditExit();
    void RichardsonNumberNEExit();
    void ShowFromMOLength(double moLength, const char* pattern);
    double SurfaceZo() const;

    // The Direction and Statistics pages.
    void DirectionComboBoxChange();
    void RefreshAveraging();
    void AvgDirRBClick();
    void RefreshStatistics();
    void ShowSourceBox(QGroupBox* box, QComboBox* list, bool show, int row);
    void SetButtonCaption(int row);
    void MomentsComboBoxChange(int row);
    void SetButtonClick(int row);
    void WriteStatistics();
    void WriteDirection();

    TMOSurfaceLayerModel* Model;
    TMapSurface* Surface;
    bool AverageAtOpening;
    bool AutoDirectionAtOpening;
    bool Loading = false;
    bool ZoSonicItemRemoved = false;
};

bool ShowMOSurfaceLayerModelForm(TMapObject& object, bool flag);
