#pragma once
// The instrument data file dialog. Page "File": the file, checked on Enter (without analysis) or by
// "Update" (with the map analysis wizard), its first lines and the device's connections. Page
// "Sensors": the sonic anemometer and the concentration sensors the file feeds. Page "Options": how the
// device manages the map. Positions, cable visibility, the update mode and whatever a check does act at
// once; the rest waits for OK; Cancel shows the cables as they were.
//
// The shown concentration sensor is kept by its object number, never by pointer: a check with analysis
// may delete it, and its edits are stored before every check, clear and switch, and only while its
// panel shows.
#include "dialogs/TPropertyDialog.h"

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableWidget;
class QTreeView;
class QWidget;
class TCerexDataFile;
class TLSConcentrationSensor;
class TMapObject;
class TNumberEdit;
class TRadioGroup;

class TCerexDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    static inline const std::string NotValidText = "The selected file is not a valid Cerex data file (";
    static inline const std::string OpenFailedText = "Unable to open the specified file.";
    static inline const std::string InUseText = "  It might be in use by another application.";
    static inline const std::string SelectFirstText = "File must be selected before viewing.";

    TCerexDataForm(QWidget* parent, TCerexDataFile* device);

    void done(int result) override;
    // The last check made in a dialog asked for the analysis, and that dialog was not cancelled.
    static bool AnalyseRequested() { return AnalysisRequested; }
    static bool FileWasAccepted() { return FileAccepted; }

    // The handlers the buttons and keys run.
    void CheckCerexFile(bool analyse);
    void BrowseButtonClick();
    void ViewSBClick();
    void ClearButtonClick();
    void ConcentrationSensorCBChange();
    // The sensor whose panel shows (null when none shows or it has gone).
    TLSConcentrationSensor* ShownSensor() const;

    QTabWidget* PageControl = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* ViewSB = nullptr;
    QTabWidget* FilePageControl = nullptr;
    QTableWidget* StringGrid = nullptr;
    QTreeView* InputFileTreeView = nullptr;
    QStandardItemModel* ConnectionsModel = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* UpdateButton = nullptr;
    QLabel* UL = nullptr;
    TRadioGroup* UpdateRG = nullptr;

    QGroupBox* SAGB = nullptr;
    TNumberEdit* HNE = nullptr;
    QComboBox* HCB = nullptr;
    TNumberEdit* DONE = nullptr;
    QCheckBox* RotateCB = nullptr;
    QGroupBox* ConcentrationSensorGB = nullptr;
    QComboBox* ConcentrationSensorCB = nullptr;
    QWidget* PointConcentrationSensorPanel = nullptr;
    TNumberEdit* XNE = nullptr;
    TNumberEdit* YNE = nullptr;
    QLabel* GridUnitsLabel = nullptr;
    TNumberEdit* PCSHNE = nullptr;
    QComboBox* PCSHCB = nullptr;
    QWidget* LineConcentrationSensorPanel = nullptr;
    TNumberEdit* StartXNE = nullptr;
    TNumberEdit* StartYNE = nullptr;
    TNumberEdit* EndXNE = nullptr;
    TNumberEdit* EndYNE = nullptr;
    TNumberEdit* StartHtNE = nullptr;
    TNumberEdit* EndHtNE = nullptr;
    QComboBox* LCSHCB = nullptr;
    TNumberEdit* SubdivisionsNE = nullptr;

    TRadioGroup* AURG = nullptr;
    TRadioGroup* HDCRG = nullptr;
    QRadioButton* MTDRB = nullptr;
    QRadioButton* UDTDRB = nullptr;
    TNumberEdit* HTDNE = nullptr;
    QLabel* ML = nullptr;
    TRadioGroup* TDCRG = nullptr;
    TRadioGroup* PressureRG = nullptr;
    QCheckBox* CreateDataLoggerCB = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    QWidget* MakeFilePage();
    QWidget* MakeSensorsPage();
    QWidget* MakeOptionsPage();
    void SetButtonStates(bool afterCheck);
    void FillConnectionsTree();
    void FillSensorCombo();
    // Stores the shown sensor's edits (only while its panel shows), then, with `forget`, hides it.
    void StoreShownEdits(bool forget);
    void ShowPreview(const std::vector<std::vector<std::string>>& rows);
    void TrackingDistanceClick();
    void MovePointSensor();
    void MoveLineEnd(bool start);

    TCerexDataFile* Device;
    std::string WorkingFolder;
    std::string WorkingName;
    std::string WorkingPath;
    bool Browsed = false;
    bool Checked = false;
    // The shown concentration sensor, by object number (0: none).
    int32_t ShownId = 0;
    bool SavedHideCables = true;
    bool SavedConnectionsVisible = true;
    std::array<bool, 9> SavedCategories{};

    static inline bool FileAccepted = false;
    static inline bool AnalysisRequested = false;
};

bool ShowCerexDataForm(TMapObject& object, bool flag);
