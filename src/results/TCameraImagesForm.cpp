/*
 * Shows a camera's written images one at a time and plays them as a loop in either direction. The
 * spin box holds the current index: a change to it runs ISEChange, which brings it into range and
 * calls RefreshView, which loads the file through ShowFile. The timer and the step buttons share
 * TimerTimer, which moves the index by one. IsRunning, Forward and Paused describe the loop, and
 * the enabled state of the controls follows them and the image count. ShowCameraImagesForm opens
 * the window modally and waits until it is destroyed.
 */
#include "results/TCameraImagesForm.h"

#include "controls/TNBGEPaintBox.h"
#include "controls/ToolWindows.h"
#include "controls/WindowPlacement.h"
#include "devices/CameraImageFile.h"
#include "devices/TCamera.h"
#include "mapobjects/Strings.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap glyph)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setFixedSize(29, 29);
    return button;
}

QLabel* MakeNamedLabel(QWidget* parent, const char* name, const char* caption)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// An owner that is no camera leaves Camera null; Count is then 0 and the window behaves as for a
// camera without images.
TCameraImagesForm::TCameraImagesForm(TMapObject& owner) : TResultForm(owner), Camera(dynamic_cast<TCamera*>(&owner))
{
    setWindowTitle(QStringLiteral("Camera Images"));
    resize(540, 407);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // Created without a parent because setWidget hands its ownership to the scroll area.
    PaintBox = new TNBGEPaintBox;
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    // Draws whatever Bitmap holds at the time, unscaled, so ShowFile has to set Bitmap before it
    // asks for a repaint.
    PaintBox->OnPaint = [this](TNBGEPaintBox*, QPainter& canvas) { canvas.drawImage(0, 0, Bitmap); };
    ScrollBox->setWidget(PaintBox);
    body->addWidget(ScrollBox, 1);

    auto* controlPanel = new QWidget(this);
    controlPanel->setObjectName(QStringLiteral("ControlPanel"));
    // Wide enough for "Continuous loop" and the index row in the system font.
    controlPanel->setFixedWidth(176);
    auto* panel = new QVBoxLayout(controlPanel);
    AGB = new QGroupBox(QStringLiteral("Animation"), controlPanel);
    AGB->setObjectName(QStringLiteral("AGB"));
    auto* animation = new QGridLayout(AGB);
    IL = MakeNamedLabel(AGB, "IL", "Index:");
    ISE = new QSpinBox(AGB);
    ISE->setObjectName(QStringLiteral("ISE"));
    // The full int range lets the index step past either end, which ISEChange needs in order to
    // wrap. Limits set to the present images would stop the arrows there.
    ISE->setRange(INT_MIN, INT_MAX);
    IL->setMinimumWidth(IL->sizeHint().width());
    animation->addWidget(IL, 0, 0);
    animation->addWidget(ISE, 0, 1, 1, 3);
    RunBackwardSpeedButton = MakeSpeedButton(AGB, "RunBackwardSpeedButton", "Loop backwards", QStyle::SP_MediaSeekBackward);
    StepBackSpeedButton = MakeSpeedButton(AGB, "StepBackSpeedButton", "Step backwards", QStyle::SP_MediaSkipBackward);
    StepForwardSpeedButton = MakeSpeedButton(AGB, "StepForwardSpeedButton", "Step forwards", QStyle::SP_MediaSkipForward);
    RunForwardSpeedButton = MakeSpeedButton(AGB, "RunForwardSpeedButton", "Loop forwards", QStyle::SP_MediaSeekForward);
    animation->addWidget(RunBackwardSpeedButton, 1, 0);
    animation->addWidget(StepBackSpeedButton, 1, 1);
    animation->addWidget(StepForwardSpeedButton, 1, 2);
    animation->addWidget(RunForwardSpeedButton, 1, 3);
    PauseSpeedButton = MakeSpeedButton(AGB, "PauseSpeedButton", "Pause", QStyle::SP_MediaPause);
    StopSpeedButton = MakeSpeedButton(AGB, "StopSpeedButton", "Stop", QStyle::SP_MediaStop);
    // These two follow the loop, not the image count: RunSpeedButtonClick enables them, stepping
    // and stopping disable them, and RefreshView leaves them out of its lists.
    PauseSpeedButton->setEnabled(false);
    StopSpeedButton->setEnabled(false);
    animation->addWidget(PauseSpeedButton, 2, 1);
    animation->addWidget(StopSpeedButton, 2, 2);
    SlowL = MakeNamedLabel(AGB, "SlowL", "S");
    FastL = MakeNamedLabel(AGB, "FastL", "F");
    LoopTrackBar = new QSlider(Qt::Horizontal, AGB);
    LoopTrackBar->setObjectName(QStringLiteral("LoopTrackBar"));
    LoopTrackBar->setRange(SlowestPosition, FastestPosition);
    LoopTrackBar->setValue(13);
    LoopTrackBar->setTickInterval(1);
    LoopTrackBar->setTickPosition(QSlider::TicksBelow);
    auto* speed = new QHBoxLayout;
    speed->addWidget(SlowL);
    speed->addWidget(LoopTrackBar, 1);
    speed->addWidget(FastL);
    animation->addLayout(speed, 3, 0, 1, 4);
    CLCB = new QCheckBox(QStringLiteral("Continuous loop"), AGB);
    CLCB->setObjectName(QStringLiteral("CLCB"));
    animation->addWidget(CLCB, 4, 0, 1, 4);
    panel->addWidget(AGB);
    DeleteAllButton = new QPushButton(QStringLiteral("Delete Images"), controlPanel);
    DeleteAllButton->setObjectName(QStringLiteral("DeleteAllButton"));
    panel->addWidget(DeleteAllButton);
    CloseButton = new QPushButton(QStringLiteral("Close"), controlPanel);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    panel->addWidget(CloseButton);
    panel->addStretch(1);
    body->addWidget(controlPanel);

    FNP = new QLabel(this);
    FNP->setObjectName(QStringLiteral("FNP"));
    FNP->setFixedHeight(29);
    FNP->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FNP->setStyleSheet(QStringLiteral("color: navy"));
    outer->addWidget(FNP);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(LoopInterval(LoopTrackBar->value()));

    if (Camera != nullptr) {
        // Set before the signals are connected below, so ISEChange does not read an image while
        // the window is still being built.
        ISE->setValue(Camera->StartIndex);
        CLCB->setChecked(Camera->ContinuousLoop);
    }

    connect(ISE, &QSpinBox::valueChanged, this, [this] { ISEChange(); });
    connect(Timer, &QTimer::timeout, this, &TCameraImagesForm::TimerTimer);
    // Changes the pace of a running loop at once; a stopped timer just keeps the new interval.
    connect(LoopTrackBar, &QSlider::valueChanged, this, [this](int position) { Timer->setInterval(LoopInterval(position)); });
    connect(RunForwardSpeedButton, &QToolButton::clicked, this, [this] { RunSpeedButtonClick(true); });
    connect(RunBackwardSpeedButton, &QToolButton::clicked, this, [this] { RunSpeedButtonClick(false); });
    connect(StepForwardSpeedButton, &QToolButton::clicked, this, [this] { StepSpeedButtonClick(true); });
    connect(StepBackSpeedButton, &QToolButton::clicked, this, [this] { StepSpeedButtonClick(false); });
    connect(PauseSpeedButton, &QToolButton::clicked, this, &TCameraImagesForm::PauseSpeedButtonClick);
    connect(StopSpeedButton, &QToolButton::clicked, this, &TCameraImagesForm::StopSpeedButtonClick);
    connect(DeleteAllButton, &QPushButton::clicked, this, &TCameraImagesForm::DeleteAllButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

int TCameraImagesForm::LoopInterval(int position)
{
    // Position 0 gives 5000 ms, halfway to FastestPosition about 2500. The fastest position would
    // give 0, which makes a Qt timer fire whenever the event queue is empty, so it is held at 1.
    // Multiplying first keeps the integer division from losing the fraction.
    return std::max(1, (FastestPosition - position) * 5000 / FastestPosition);
}

int TCameraImagesForm::Lower() const
{
    return Camera != nullptr ? Camera->StartIndex : 0;
}

int TCameraImagesForm::Count() const
{
    return Camera != nullptr ? static_cast<int>(Camera->WrittenImages().size()) : 0;
}

int TCameraImagesForm::Upper() const
{
    // With a start index of 5 and three images the range is 5 to 7. Without images this is one
    // below Lower, so callers check Count before using the range.
    return Lower() + Count() - 1;
}

void TCameraImagesForm::SetIndex(int index)
{
    // The spin box sends no signal when its value stays the same, as when a single image wraps
    // onto itself, so the view is refreshed directly.
    if (ISE->value() == index)
        RefreshView();
    else
        ISE->setValue(index); // shows the image through ISEChange
}

void TCameraImagesForm::showEvent(QShowEvent* event)
{
    TResultForm::showEvent(event);
    UpdateSensorList();
}

void TCameraImagesForm::UpdateSensorList()
{
    // A kept window shown after a shorter run: the index goes back into the present range.
    if (Count() > 0 && (ISE->value() < Lower() || ISE->value() > Upper())) {
        // Blocked so that the image is read once, by the RefreshView below, and not also through
        // ISEChange.
        const QSignalBlocker quiet(ISE);
        ISE->setValue(std::clamp(ISE->value(), Lower(), Upper()));
    }
    RefreshView();
}

void TCameraImagesForm::ISEChange()
{
    const int count = Count();
    if (count > 0) {
        const int index = ISE->value();
        const bool wrap = CLCB->isChecked();
        if (index < Lower()) {
            // Setting the value calls this method again with an index in range, and that inner
            // call refreshes the view; the return avoids a second read. For images 5 to 7, an
            // index of 4 becomes 7 with the continuous loop on and 5 without it.
            ISE->setValue(wrap ? Upper() : Lower());
            return;
        }
        if (index > Upper()) {
            ISE->setValue(wrap ? Lower() : Upper());
            return;
        }
    }
    RefreshView();
}

// Expects CurrentFileName to be set already, since the caption is built from it and not from the
// path.
void TCameraImagesForm::ShowFile(const std::string& path)
{
    std::string reason;
    const QImage image = ReadCameraImageFile(path, &reason);
    Bitmap = image;
    // The box takes the image's size so that the scroll area can scroll over it. An unreadable
    // file gives a null image and so an empty box, with the reason in the caption.
    PaintBox->resize(Bitmap.size());
    // Needed for an image of the same size as the last, where resizing alone causes no repaint.
    PaintBox->update();
    const std::string shown = image.isNull() ? CurrentFileName + " (cannot be read: " + reason + ")" : CurrentFileName;
    FNP->setText(QString::fromStdString("  " + shown));
}

void TCameraImagesForm::RefreshView()
{
    const int count = Count();
    DeleteAllButton->setEnabled(!IsRunning && count >= 1);
    if (count == 0) {
        for (QWidget* control : std::initializer_list<QWidget*>{AGB, RunBackwardSpeedButton, StepBackSpeedButton,
                                                                StepForwardSpeedButton, RunForwardSpeedButton, ISE,
                                                                LoopTrackBar, CLCB, IL, SlowL, FastL})
            control->setEnabled(false);
        CurrentFileName = NoImageText;
        FNP->setText(QString::fromStdString("  " + CurrentFileName));
        // The images can disappear while a loop runs; stopping here ends the timer and resets the
        // run state. StopSpeedButtonClick does not call back into this method.
        if (IsRunning)
            StopSpeedButtonClick();
        return;
    }
    for (QWidget* control : std::initializer_list<QWidget*>{AGB, RunBackwardSpeedButton, StepBackSpeedButton,
                                                            StepForwardSpeedButton, RunForwardSpeedButton, LoopTrackBar,
                                                            CLCB, SlowL, FastL})
        control->setEnabled(true);
    // Left out of the list above because the index stays locked while a loop runs, paused or not,
    // so that typing cannot compete with the timer.
    ISE->setEnabled(!IsRunning);
    IL->setEnabled(ISE->isEnabled());
    // A count above 0 implies that Camera is not null, so no further check is needed.
    CurrentFileName = Camera->GetImageFileName(ISE->value());
    ShowFile(CurrentFileName);
}

void TCameraImagesForm::TimerTimer()
{
    // Pausing leaves the timer running and its ticks are dropped here.
    if (Paused || Count() == 0)
        return;
    const int index = ISE->value();
    const bool wrap = CLCB->isChecked();
    if (Forward) {
        // Each direction tests its own end. With images 5 to 7 running forward, 7 goes to 5 when
        // the continuous loop is on; otherwise the loop stops with 7 still shown.
        if (index < Upper())
            SetIndex(index + 1);
        else if (wrap)
            SetIndex(Lower());
        else
            StopSpeedButtonClick();
    } else {
        if (index > Lower())
            SetIndex(index - 1);
        else if (wrap)
            SetIndex(Upper());
        else
            StopSpeedButtonClick();
    }
}

void TCameraImagesForm::RunSpeedButtonClick(bool forward)
{
    IsRunning = true;
    Forward = forward;
    // Clearing this makes either run button resume a paused loop, in the direction of the button
    // pressed. The first move comes one interval after the click.
    Paused = false;
    PauseSpeedButton->setEnabled(true);
    StopSpeedButton->setEnabled(true);
    ISE->setEnabled(false);
    IL->setEnabled(false);
    Timer->start(LoopInterval(LoopTrackBar->value()));
}

void TCameraImagesForm::StepSpeedButtonClick(bool forward)
{
    // Stepping ends a running loop. The flag must be cleared before TimerTimer, because the
    // refresh it causes reads it to decide whether the index box and the delete button are
    // enabled.
    IsRunning = false;
    Forward = forward;
    // Without this, a step taken from a paused loop would be dropped by TimerTimer.
    Paused = false;
    ISE->setEnabled(true);
    IL->setEnabled(true);
    Timer->stop();
    PauseSpeedButton->setEnabled(false);
    StopSpeedButton->setEnabled(false);
    DeleteAllButton->setEnabled(true);
    // Called directly as a single tick in the chosen direction, so stepping wraps or halts at the
    // ends just as the loop does.
    TimerTimer();
}

void TCameraImagesForm::PauseSpeedButtonClick()
{
    // IsRunning stays true, so the index box remains locked and Stop remains available.
    Paused = true;
    PauseSpeedButton->setEnabled(false);
    DeleteAllButton->setEnabled(false);
}

// Resets the loop without moving the index or reloading the picture. It is reached from the Stop
// button, from the end of a loop, from RefreshView when no images are left and from FormClose, so
// it must also work with nothing running and no camera.
void TCameraImagesForm::StopSpeedButtonClick()
{
    IsRunning = false;
    Paused = false;
    const bool any = Count() > 0;
    ISE->setEnabled(any);
    IL->setEnabled(any);
    Timer->stop();
    PauseSpeedButton->setEnabled(false);
    StopSpeedButton->setEnabled(false);
    DeleteAllButton->setEnabled(any);
}

void TCameraImagesForm::DeleteAllButtonClick()
{
    if (Camera == nullptr ||
        CurrentPrompter().MessageBox(DeleteQuestionText, WarningCaption, Prompter::Buttons::YesNo,
                                     Prompter::Icon::Warning) != IDYES)
        return;
    Camera->DeleteAllImages();
    // Counts the images again, and with none left greys the controls and shows the text for no
    // image.
    RefreshView();
}

void TCameraImagesForm::FormClose()
{
    // Stored in the camera because the constructor reads it from there the next time the window
    // opens. The index is not handed back.
    if (Camera != nullptr)
        Camera->SetContinuousLoop(CLCB->isChecked());
    StopSpeedButtonClick();
}

bool ShowCameraImagesForm(TMapObject& object, bool)
{
    if (dynamic_cast<TCamera*>(&object) == nullptr)
        return false;
    // A guarded pointer, which becomes null by itself when the window is deleted.
    QPointer<TCameraImagesForm> form = new TCameraImagesForm(object);
    // Opened from the camera's dialog: the dialog's own window, above it.
    MakeToolWindow(*form, QApplication::activeModalWidget());
    // Has to be set before show, as Qt ignores a change of modality on a visible window.
    form->setWindowModality(Qt::ApplicationModal);
    CentreWindow(*form);
    QEventLoop loop;
    // The wait ends when the window is destroyed, not when it is merely hidden, so closing it has
    // to delete it.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    // If the window was already destroyed during show, its signal has passed and exec would never
    // return.
    if (form != nullptr)
        loop.exec();
    return true;
}
