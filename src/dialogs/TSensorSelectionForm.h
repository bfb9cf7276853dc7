#pragma once
// "Add Sensor": adds sensors of one chosen kind to a platform; the kinds offered, in their order and with
// their captions, are the sensor kinds whose records name a choice here. A point platform (tower, truck, sonde)
// takes several at once, each given or unknown as chosen, up to 50 sensors in all; the plots' grids
// take one sensor of a kind, always unknown.
#include <QDialog>

#include <cstdint>
#include <optional>
#include <vector>

class QGroupBox;
class QFrame;
class QPushButton;
class QRadioButton;
class TNumberEdit;
class TRadioGroup;
class TSensorPlatform;

class TSensorSelectionForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxSensors = 50;
    static inline const char* TooManyText = "Requested sensor count exceeds maximum allowed for this platform.";

    TSensorSelectionForm(QWidget* parent, TSensorPlatform* platform);

    void done(int result) override;
    // The top of the mast the new sensors go on (metres), when the dialog that asks is changing it: they
    // stand no higher. Otherwise the platform's own top holds.
    void SetNewSensorTop(double metres) { NewSensorTop = metres; }
    // The sensor kind clicked last in any selection dialog of this run (255 before any).
    static uint8_t LastChosenKind();

    QGroupBox* RBGB = nullptr;
    std::vector<QRadioButton*> Choices; // SensorTypeRB0, 1, ... from the top
    QFrame* NP = nullptr;
    TNumberEdit* SCNE = nullptr;
    TRadioGroup* OutputModeRG = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* OKButton = nullptr;

private:
    // The number asked for, rounded half away from zero.
    int RequestedCount() const;
    TSensorPlatform* Platform;
    bool PointPlatform = false;
    int ChosenKind = -1;
    std::optional<double> NewSensorTop;
};
