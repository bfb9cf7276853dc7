#pragma once
// "Environment Options": the program-wide preferences and the defaults that new objects take. Every
// control is filled from its setting when the window is made and copied back when it closes, whichever
// way it closes; "&Close" is the only button. A default roughness length above 0.15 m keeps it open.
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class TNumberEdit;

class TEnvironmentOptionsForm : public QDialog
{
    Q_OBJECT

public:
    // `clearFileHistory` is the main window's command behind "Clear File History".
    explicit TEnvironmentOptionsForm(QWidget* owner = nullptr, std::function<void()> clearFileHistory = {});

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The registry value names of the adjustable gases (1 to 5).
    static QString GasWeightName(int gas);
    static QString GasNameName(int gas);
    // Reads the adjustable gases from the settings store into the tracer tables. A weight that is not
    // a finite number >= 0 and an empty name are ignored.
    static void ReadAdjustableGases();
    static void WriteAdjustableGases();

private:
    void BuildPreferences(QTabWidget* pages);
    void BuildDefaults(QTabWidget* pages);
    QWidget* TracersPage();
    QWidget* TemperaturePage();
    // The folder of the catalog disc ("ExtraCatalogFolder"), typed or chosen with "...".
    QWidget* CatalogDiscGroup();
    // Opens the folder picker; OK shows the chosen folder in the edit, Cancel leaves it as it was.
    void CDFolderSBClick();
    // "Reset" of the Forward LS page: the forward model's factory defaults, shown; nothing is stored yet.
    void FLSMResetButtonClick();
    QWidget* GridPage();
    QWidget* SurfacePage();
    QWidget* AnemometerPage();
    QWidget* ConcentrationPage();
    QWidget* PointSourcesPage();
    QWidget* ModelsPages();
    QWidget* FilesPages();
    QWidget* SimulationPage();

    void LoadSettings();
    void StoreSettings();
    // Whether the default roughness length is acceptable; otherwise says so and shows it at 0.15 m.
    bool CanClose();
    void ShowGas(int index);
    void ApplyNumberFormatRules();
    void ApplyFormatChoice();

    std::function<void()> ClearFileHistory;

    QTabWidget* MainPageControl = nullptr;
    QTabWidget* PreferencesPageControl = nullptr;
    QTabWidget* DefaultValuesPageControl = nullptr;
    QTabWidget* MapPageControl = nullptr;
    QTabWidget* FilesPageControl = nullptr;
    QTabWidget* ModelsPageControl = nullptr;

    QListWidget* MiscellaneousCLB = nullptr;
    QListWidget* StartupCLB = nullptr;
    QListWidget* ShutdownCLB = nullptr;
    QListWidget* SoundsCLB = nullptr;
    QListWidget* FilesCLB = nullptr;
    QListWidget* MOSLMCLB = nullptr;
    QLineEdit* CDFolderEdit = nullptr;

    QComboBox* SpeciesCB = nullptr;
    QComboBox* GasCB = nullptr;
    QLineEdit* TNE = nullptr;
    TNumberEdit* GWNE = nullptr;
    TNumberEdit* STNE = nullptr;
    QComboBox* STUCB = nullptr;
    int ShownTemperatureUnit = 0;
    TNumberEdit* GridScaleNE = nullptr;
    QComboBox* GridScaleUnitsCB = nullptr;
    TNumberEdit* GridSpacingNE = nullptr;
    TNumberEdit* OriginXNE = nullptr;
    TNumberEdit* OriginYNE = nullptr;
    QLabel* MSCP = nullptr;
    unsigned MapColor = 0;
    TNumberEdit* ZONE = nullptr;
    QComboBox* ZUCB = nullptr;
    int ShownZoUnit = 0;
    TNumberEdit* SAHNE = nullptr;
    QComboBox* SAHUCB = nullptr;
    TNumberEdit* SASNE = nullptr;
    QComboBox* SASUCB = nullptr;
    TNumberEdit* SAWDANE = nullptr;
    QCheckBox* AddAnemometerCB = nullptr;
    TNumberEdit* ConcentrationNE = nullptr;
    QComboBox* CMUCB = nullptr;
    QComboBox* CVUCB = nullptr;
    TNumberEdit* PSHNE = nullptr;
    QComboBox* PSHUCB = nullptr;
    TNumberEdit* PSERNE = nullptr;
    QComboBox* PSERMUCB = nullptr;
    QComboBox* PSERTUCB = nullptr;
    TNumberEdit* BLSMParticleNE = nullptr;
    QCheckBox* BLSMUTDCCB = nullptr;
    QCheckBox* BLSMUSTDCCB = nullptr;
    QGroupBox* TDPRG = nullptr;
    QGroupBox* TDRG = nullptr;
    TNumberEdit* Tolerance[6] = {};
    TNumberEdit* FLSMParticleNE = nullptr;
    QGroupBox* CVRG = nullptr;
    TNumberEdit* FHNE = nullptr;
    TNumberEdit* FWNE = nullptr;
    TNumberEdit* HRNE = nullptr;
    TNumberEdit* WRNE = nullptr;
    QGroupBox* LSRNRG = nullptr;
    QLineEdit* TTE = nullptr;
    QRadioButton* SLRB = nullptr;
    QRadioButton* ULRB = nullptr;
    QLineEdit* SkipSymbolEdit = nullptr;
    QLineEdit* ProcessSymbolEdit = nullptr;
    QGroupBox* DelimeterRG = nullptr;
    QCheckBox* WriteToOutputCB = nullptr;
    QCheckBox* DFCNCB = nullptr;
    QRadioButton* AutoFormatRB = nullptr;
    QRadioButton* FixedSFRB = nullptr;
    TNumberEdit* SigFigNE = nullptr;
    QLineEdit* BlankEdit = nullptr;
    QLabel* SigFigLabel = nullptr;
    QRadioButton* GeneralNumberFormatRB = nullptr;
    QRadioButton* ScientificNumberFormatRB = nullptr;
    QRadioButton* UnformattedRB = nullptr;
    // Which of "Auto format" and "Fixed" was checked when "None (raw data)" was chosen.
    bool RememberedFixed = false;
    QCheckBox* AddProjectNameCB = nullptr;
    QCheckBox* AddTimeStampCB = nullptr;
    QCheckBox* AddFileDataCB = nullptr;
    QRadioButton* TopRB = nullptr;
    QRadioButton* BottomRB = nullptr;
    TNumberEdit* CameraLeftNE = nullptr;
    QCheckBox* HCB = nullptr;
    QGroupBox* FTRG = nullptr;
    QCheckBox* ClearConnectionsCB = nullptr;
    TNumberEdit* SLNE = nullptr;
};
