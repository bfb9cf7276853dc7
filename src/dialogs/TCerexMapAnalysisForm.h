#pragma once
// The wizard that fits the map to an instrument file, page by page: pairing the file's instruments with
// concentration sensors of the map or creating them, deleting measured sensors that would conflict with
// the file, choosing or creating the sonic anemometer and asking for unknown molecular weights. Each
// page acts on the map when it is applied; the steps themselves are TCerexMapAnalysis's.
#include "dialogs/TCerexMapAnalysis.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TCerexDataFile;
class TMapObject;
class TNumberEdit;
class TRadioGroup;

class TCerexMapAnalysisForm : public QDialog
{
    Q_OBJECT

public:
    static inline const QString BaseCaption = QStringLiteral("Cerex File Sensor Specification ");

    // Matches the file sensors and moves to the first page the person must see.
    TCerexMapAnalysisForm(QWidget* owner, TCerexDataFile* device);

    TCerexMapAnalysis& Analysis() { return Steps; }
    // "Next" / "Done".
    void OKButtonClick();

    QStackedWidget* Panels = nullptr;
    // One panel per page, 0 to 13.
    std::array<QWidget*, 14> PagePanels{};
    TRadioGroup* SensorTypeRG = nullptr;
    QLineEdit* UnknownNameEdit = nullptr;
    QListWidget* MatchingCSensorCLB = nullptr;
    QLabel* FileConcentrationSensorPanel = nullptr;
    QListWidget* AvailableConcentrationSensorLB = nullptr;
    QListWidget* RequiredCSensorsCLB = nullptr;
    QListWidget* ConflictingCSensorCLB = nullptr;
    QListWidget* UnusedCSensorCLB = nullptr;
    QListWidget* SonicAnemometerLB = nullptr;
    QCheckBox* CreateSonicAnemometerCB = nullptr;
    QListWidget* UnusedSonicAnemometerCLB = nullptr;
    QListWidget* UnusedWindSensorsCLB = nullptr;
    QListWidget* MWLB = nullptr;
    QLabel* GMWLabel = nullptr;
    TNumberEdit* MWNE = nullptr;
    QListWidget* UnusedPressureSensorsCLB = nullptr;
    QListWidget* UnusedTemperatureSensorsCLB = nullptr;
    QLabel* ResultsLabel = nullptr;
    QPushButton* HelpSpeedButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanels();
    // The list control of a page, or null.
    QListWidget* ListOf(int page) const;
    // The form shows what the steps hold now; the marks go back before applying.
    void ShowCurrentPage();
    void TakeMarks();
    void ShowWeightOf(int row);

    TCerexMapAnalysis Steps;
};

// The wizard modal over the device (the dialog service's factory).
bool ShowCerexMapAnalysisForm(TMapObject& object, bool flag);
