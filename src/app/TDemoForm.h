#pragma once
// The automated demonstration: a small window that stays on top and walks the user through building and
// running a first simulation in fourteen steps. "Show Me" performs the step the text describes by driving
// the main window itself: the pointer glides across the screen, tabs and tools are selected, synthetic
// mouse events reach the map, property dialogs open and a timer inside their modal loop types values
// into their controls.
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TMainForm;
class TMapObject;

class TDemoForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int StepCount = 14;
    static inline const char* const ShowMeCaption = "Show Me";
    static inline const char* const StartCaption = "Start";
    static inline const char* const RestartCaption = "Restart";
    static const std::array<const char*, StepCount> Headings;
    static const std::array<const char*, StepCount> Descriptions;

    // Shows itself at once; frees itself when closed.
    explicit TDemoForm(TMainForm& mainForm, QWidget* parent = nullptr);
    ~TDemoForm() override;

    void ShowButtonClick();
    void SkipButtonClick();
    void BackButtonClick();
    void CloseButtonClick();

    int Step() const { return StepNumber; }
    // Whether the steps' "Skip" may be used.
    static bool SkipAllowed(int step);

    // Every wait of the script is multiplied by this (tests shorten the script with it).
    double TimeScale = 1.0;

    QFrame* Panel1 = nullptr;
    QLabel* Heading = nullptr;
    QLabel* DescriptionLabel = nullptr;
    QPushButton* ShowButton = nullptr;
    QPushButton* SkipButton = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window has no caption: it is dragged by any point of it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The step after the present one, with its captions and texts.
    void Advance();
    void ShowStepTexts();
    void ApplySkipRule();
    void PerformStep(int step);
    void ChangeBackwardModel();
    void RestoreBackwardModel();

    // ---- Pointer primitives (client points are in the control's own pixels) ----
    void SetPointer(QPoint global);
    void GlideTo(QWidget* control);
    void GlideOver(QWidget* control, QPoint client);
    void DragTo(QWidget* control, QPoint client);
    void Click(QWidget* control);
    void PressTool(const char* buttonName);
    void SelectTab(int index);
    void TypeInto(QLineEdit* edit, const QString& text, int waitMilliseconds = 1000);
    void ChooseItem(QComboBox* list, QPoint client, int index);
    void ClickOK(QWidget* dialog);
    // Positions of a glide from the pointer to the target; `limited` keeps at least one position.
    std::vector<QPoint> GlidePath(QPoint target, bool limited) const;
    void SendMouse(QWidget* control, QEvent::Type type, QPoint client, Qt::MouseButton button,
                   Qt::MouseButtons buttons);
    void Wait(int milliseconds);
    void Pump();

    // ---- The main window's parts ----
    QWidget* MapView() const;
    QPoint MapPoint(int x, int y) const; // map pixels to the view's pixels
    QTabWidget* ToolTabs() const;
    template <class T> T* MainControl(const char* name) const;
    // Opens the object's property dialog; a timer inside its modal loop runs the fill when the dialog
    // named `formName` is up.
    void OpenDialog(TMapObject* object, const char* formName, const std::function<void(QWidget&)>& fill);
    void SetMapCursor(int cursor);

    QPointer<TMainForm> Main;
    int StepNumber = 0;
    // Step 11 changed the backward model (known by its object id) and these were its settings.
    bool SettingsChanged = false;
    int32_t ChangedModelId = 0;
    int32_t SavedParticleNumber = 0;
    bool SavedUserTrackingDistance = false;
    // While a step runs: the window waits to close, and the person's own mouse input is held back.
    bool Performing = false;
    bool CloseRequested = false;
    QPoint Pointer;
    QPoint DragStart;
};
