#pragma once
// The camera's images: one at a time, stepped or looped forwards or backwards at a chosen speed, once or
// continuously; "Delete Images" removes every file the camera wrote. Entry k of the camera's list of
// written files is index (index start + k). Each file is read by its content (ReadCameraImageFile), so
// a kept window shows JPEG and bitmap images alike whatever the camera writes now; a file that cannot be
// read is named as such, with the reason, and nothing is drawn.
#include "results/TResultForm.h"

#include <QImage>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class TCamera;
class TNBGEPaintBox;

class TCameraImagesForm : public TResultForm
{
    Q_OBJECT
public:
    static inline const std::string NoImageText = "[no image]";
    static inline const std::string DeleteQuestionText = "Do you really wish to delete all new images files?";
    static constexpr int SlowestPosition = 1;
    static constexpr int FastestPosition = 27;

    explicit TCameraImagesForm(TMapObject& owner);

    // The loop's step in milliseconds at a track bar position: max(1, trunc((27 - position) * 5000 / 27)).
    static int LoopInterval(int position);

    // Shows the image of the present index and sets the enabled states.
    void RefreshView();
    // Brings the index into the present range, then shows it (every show, and the camera's refresh).
    void UpdateSensorList() override;
    // The camera's own window only hides: shown again, it keeps its index and speed.
    bool KeptWhenClosed() const override { return true; }

    void RunSpeedButtonClick(bool forward);
    void StepSpeedButtonClick(bool forward);
    void PauseSpeedButtonClick();
    void StopSpeedButtonClick();
    void DeleteAllButtonClick();
    // One step of the loop.
    void TimerTimer();

    bool Running() const { return IsRunning; }
    const QImage& Picture() const { return Bitmap; }

    QGroupBox* AGB = nullptr;
    QLabel* IL = nullptr;
    QSpinBox* ISE = nullptr;
    QToolButton* RunBackwardSpeedButton = nullptr;
    QToolButton* StepBackSpeedButton = nullptr;
    QToolButton* StepForwardSpeedButton = nullptr;
    QToolButton* RunForwardSpeedButton = nullptr;
    QToolButton* PauseSpeedButton = nullptr;
    QToolButton* StopSpeedButton = nullptr;
    QLabel* SlowL = nullptr;
    QSlider* LoopTrackBar = nullptr;
    QLabel* FastL = nullptr;
    QCheckBox* CLCB = nullptr;
    QPushButton* DeleteAllButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QScrollArea* ScrollBox = nullptr;
    TNBGEPaintBox* PaintBox = nullptr;
    QLabel* FNP = nullptr;
    QTimer* Timer = nullptr;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void ISEChange();
    int Lower() const;
    int Upper() const;
    int Count() const;
    void ShowFile(const std::string& path);
    void SetIndex(int index);

    TCamera* Camera;
    bool IsRunning = false;
    bool Paused = false;
    bool Forward = true;
    QImage Bitmap;
    std::string CurrentFileName;
};

// The images window shown modally for the camera, freed when it closes.
bool ShowCameraImagesForm(TMapObject& object, bool flag);
