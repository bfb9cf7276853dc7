// What the core tells the main window (the shell view): menu items, the run display, the status window
// and the simulation log.
#include "app/TMainForm.h"
#include "app/TMainFormDetail.h"

#include "app/AppIcons.h"
#include "app/TGraphicsScrollBox.h"
#include "app/TMapToolBar.h"
#include "controls/TNBGEPaintBox.h"
#include "app/TProjectStatusForm.h"
#include "app/TProjectView.h"
#include "app/TUiRegistry.h"
#include "controls/TNumberEdit.h"
#include "controls/ScreenCursors.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMapTool.h"
#include "platform/TPopupMenu.h"
#include "platform/Prompter.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "shapes/TMapSurface.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

// ---- Shell view: menu items, buttons and panels by name ---------------------------------------------

void TMainForm::SetMenuItemVisible(const std::string& name, bool visible)
{
    // A tool button or panel works here as well as a menu item: the object's type picks the
    // branch. If Control gives null, both casts give null and the call does nothing.
    QObject* control = Control(name);
    if (auto* action = qobject_cast<QAction*>(control))
        action->setVisible(visible);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setVisible(visible);
}

// Uses the same two-way dispatch as SetMenuItemVisible, so callers can pass a button such as
// "UseFilesSB" or an edit field such as "TapeNE" as well as a menu item.
void TMainForm::SetMenuItemEnabled(const std::string& name, bool enabled)
{
    QObject* control = Control(name);
    if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(enabled);
}

bool TMainForm::IsMenuItemVisible(const std::string& name) const
{
    QObject* control = Control(name);
    if (auto* action = qobject_cast<QAction*>(control))
        return action->isVisible();
    // isHidden tells the widget's own setting. A panel that is switched on inside a parent not yet
    // shown still counts as visible here, which isVisible would deny.
    if (auto* widget = qobject_cast<QWidget*>(control))
        return !widget->isHidden();
    return false;
}

// Answers false for a name that leads to neither an action nor a button, so a caller cannot tell
// "unchecked" from "not found".
bool TMainForm::IsMenuItemChecked(const std::string& name) const
{
    QObject* control = Control(name);
    if (auto* action = qobject_cast<QAction*>(control))
        return action->isChecked();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->isChecked();
    return false;
}

void TMainForm::SetMenuItemChecked(const std::string& name, bool checked)
{
    QObject* control = Control(name);
    // An item becomes checkable on its first call and loses its icon only then; later calls leave
    // the icon alone. setChecked emits toggled but not triggered, so code connected to triggered
    // does not run from here.
    if (auto* action = qobject_cast<QAction*>(control)) {
        // A menu shows the check mark of an item only when it has no icon.
        if (!action->isCheckable())
            action->setIcon(QIcon());
        // Must come before setChecked, because a check state shows only on a checkable item.
        action->setCheckable(true);
        action->setChecked(checked);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setCheckable(true);
        button->setChecked(checked);
    }
}

// Reaches widgets only. A name that stands for a menu action is ignored here, unlike in
// SetMenuItemVisible.
void TMainForm::SetControlVisible(const std::string& name, bool visible)
{
    if (auto* widget = qobject_cast<QWidget*>(Control(name))) {
        widget->setVisible(visible);
        // The model status panel is lifted above its sibling widgets each time it is shown, so
        // that none of them covers it.
        if (visible && widget == ModelStatusPanel)
            ModelStatusPanel->raise();
    }
}

void TMainForm::SetCaption(const std::string& name, const std::string& text)
{
    if (auto* label = qobject_cast<QLabel*>(Control(name)))
        label->setText(MainFormDetail::Q(text));
}

void TMainForm::SetControlColor(const std::string& name, const QColor& color)
{
    if (auto* widget = qobject_cast<QWidget*>(Control(name))) {
        // Works on a copy of the widget's palette, so its other colour roles stay as they were.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
        // A child widget paints its Window colour only with this switched on; without it the new
        // colour could stay unseen.
        widget->setAutoFillBackground(true);
        widget->update();
    }
}

// Lays out the whole flash as a list of colours before starting the timer: times = 2 gives first,
// second, first, second, final, which is 2 * times + 1 entries. With times at 0 or below only the
// final colour is listed.
void TMainForm::FlashRunStateColor(const QColor& first, const QColor& second, int times, const QColor& final)
{
    FlashName = "ImagePanel";
    // A new flash replaces whatever is left of an earlier one instead of queueing behind it.
    FlashColors.clear();
    for (int i = 0; i < times; ++i) {
        FlashColors.push_back(first);
        FlashColors.push_back(second);
    }
    FlashColors.push_back(final);
    FlashTimer->start();
}

// ---- The run display: each meaning of the shell view and the controls that show it -------------------

namespace {

struct TRunCommandControls
{
    const char* Button;
    const char* MenuItem;
};
// Ties each command to the object names of its two controls. SimulationSpeedButtonClick compares
// the sender's object name with the same button names, so renaming a button means changing both
// places.
TRunCommandControls ControlsOf(TRunCommand command)
{
    switch (command) {
    case TRunCommand::Run: return {"RunSpeedButton", "RunMenuItem"};
    case TRunCommand::Step: return {"StepRunSpeedButton", "StepRunMenuItem"};
    case TRunCommand::Pause: return {"PauseSpeedButton", "PauseMenuItem"};
    case TRunCommand::Stop: return {"StopSpeedButton", "StopMenuItem"};
    case TRunCommand::Rewind: return {"RewindSpeedButton", "RewindMenuItem"};
    }
    return {"", ""};
}

// The overloads of ControlOf are chosen by the enum type of the argument, so a text, a panel and a
// measure field each have their own table. A value outside the enum yields an empty name.
const char* ControlOf(TRunText which)
{
    switch (which) {
    case TRunText::StepCount: return "ClockLabel";
    case TRunText::ElapsedTime: return "TimeLabel";
    case TRunText::EstimatedTime: return "EstimatedTimeLabel";
    case TRunText::RunState: return "SimLabel";
    }
    return "";
}

const char* ControlOf(TRunPanel panel)
{
    switch (panel) {
    case TRunPanel::ModelStatus: return "ModelStatusPanel";
    case TRunPanel::RunStateNotice: return "SimStatusPanel";
    case TRunPanel::Status: return "StatusPanel";
    case TRunPanel::RunActivity: return "RunPaintBox";
    case TRunPanel::StepDisplay: return "ClockPanel";
    }
    return "";
}

const char* ControlOf(TMeasureField field)
{
    switch (field) {
    case TMeasureField::Distance: return "TapeNE";
    case TMeasureField::Height: return "HeightNE";
    case TMeasureField::RotationAngle: return "RotationAngleNumberEdit";
    case TMeasureField::RescaleFactor: return "RescaleNumberEdit";
    // Distance and PathLength share one edit field: a value written for either replaces the
    // other's, and enabling or disabling one does so for both.
    case TMeasureField::PathLength: return "TapeNE"; // the measure panel shows the selected path
    }
    return "";
}

} // namespace

void TMainForm::SetRunCommandEnabled(TRunCommand command, bool enabled, TCommandControls controls)
{
    const TRunCommandControls names = ControlsOf(command);
    // Both tests work by exclusion: Button skips the menu item, MenuItem skips the button, and any
    // other value of controls changes the two together.
    if (controls != TCommandControls::MenuItem)
        SetMenuItemEnabled(names.Button, enabled);
    if (controls != TCommandControls::Button)
        SetMenuItemEnabled(names.MenuItem, enabled);
}

// Runs the command through its tool button, so it is the button's enabled state that decides, even
// if the menu item differs. True means that the button was clicked, not that the command
// succeeded.
bool TMainForm::InvokeRunCommand(TRunCommand command)
{
    return ClickButton(ControlsOf(command).Button);
}

void TMainForm::SetUseFilesEnabled(bool enabled)
{
    SetMenuItemEnabled("UseFilesSB", enabled);
}

void TMainForm::SetRunText(TRunText which, const std::string& text)
{
    SetCaption(ControlOf(which), text);
}

void TMainForm::SetRunPanelVisible(TRunPanel panel, bool visible)
{
    SetControlVisible(ControlOf(panel), visible);
}

// Colours the same panel that FlashRunStateColor names for its flash.
void TMainForm::SetRunStateColor(const QColor& color)
{
    SetControlColor("ImagePanel", color);
}

void TMainForm::ShowGridScale(const std::string& text)
{
    SetCaption("GridScalePanel", text);
}

void TMainForm::SetTapeUnit(int unit)
{
    SetItemIndex("TapeCB", unit);
}

// Returns false while the button is disabled, as it is after SetEditControlsEnabled(false) at the
// start of a run.
bool TMainForm::SelectPointerTool()
{
    return ClickButton("PointerSB");
}

void TMainForm::SetMeasureValue(TMeasureField field, double value)
{
    SetEditValue(ControlOf(field), value);
}

void TMainForm::SetMeasureEnabled(TMeasureField field, bool enabled)
{
    SetMenuItemEnabled(ControlOf(field), enabled);
}

// Text, colour and activity picture are set even when show is false. The panel's own visibility
// comes last, so a notice that appears already has its new content.
void TMainForm::ShowRunStateNotice(bool show, const std::string& text, bool showActivity, const QColor& color)
{
    SimLabel->setText(MainFormDetail::Q(text));
    SetControlColor("ImagePanel", color);
    RunPaintBox->setVisible(showActivity);
    SimStatusPanel->setVisible(show);
}

void TMainForm::SetRunStateNoticeVisible(bool visible)
{
    SimStatusPanel->setVisible(visible);
}

void TMainForm::SetProgress(int position)
{
    // QProgressBar ignores a value outside its range, so the position is limited first: 130 shows
    // as 100 and -5 as 0 instead of leaving the old value standing.
    ModelProgressBar->setValue(std::clamp(position, 0, 100));
}

// The kind of sound makes no difference here, and a batch run stays silent.
void TMainForm::Beep(SystemSound)
{
    if (!IsBatchRunning())
        QApplication::beep();
}

// Reports whether the click took place: a missing or disabled button gives false.
bool TMainForm::ClickButton(const std::string& name)
{
    auto* button = findChild<QToolButton*>(MainFormDetail::Q(name));
    if (button == nullptr || !button->isEnabled())
        return false;
    PressButton(button);
    return true;
}

bool TMainForm::ClickMenuItem(const std::string& name)
{
    auto* item = qobject_cast<QAction*>(Control(name));
    if (item == nullptr || !item->isEnabled())
        return false;
    // On a checkable item trigger also flips the check mark, just as a user's click would.
    item->trigger();
    return true;
}

// Accepts null, since TWindowBatchHost::Run passes a findChild result straight in. click() runs
// directly connected handlers before it returns, and that host relies on this when it reads the
// clock's StepCount right afterwards.
void TMainForm::PressButton(QToolButton* button)
{
    if (button != nullptr && button->isEnabled())
        button->click();
}

bool TMainForm::GetMapScrollPosition(int& x, int& y) const
{
    x = ProjectScrollBox->horizontalScrollBar()->value();
    y = ProjectScrollBox->verticalScrollBar()->value();
    return true;
}

namespace {
// The View items of the category checks of a project file, in file order.
const char* const CategoryCheckItems[9] = {"VSPMI", "VASMI", "VPSMI", "VDCMI", "VDDMI",
                                           "VLLMI", "VDFMI", "VTDMI", "VTMI"};
} // namespace

// Entry i of the array belongs to entry i of CategoryCheckItems. That order is the one in the
// project file, so reordering the names would give stored checks to the wrong categories.
bool TMainForm::GetCategoryChecks(std::array<bool, 9>& checks) const
{
    for (std::size_t i = 0; i < checks.size(); ++i)
        checks[i] = IsMenuItemChecked(CategoryCheckItems[i]);
    return true;
}

// Goes through SetMenuItemChecked, which also makes each item checkable if it was not yet.
void TMainForm::SetCategoryChecks(const std::array<bool, 9>& checks)
{
    for (std::size_t i = 0; i < checks.size(); ++i)
        SetMenuItemChecked(CategoryCheckItems[i], checks[i]);
}

void TMainForm::RepaintMap()
{
    // update() only schedules the painting, so several calls in one handler end in a single
    // repaint once control is back in the event loop.
    View->update();
}

void TMainForm::SetMapControlSize(int width, int height)
{
    // Neither side goes below one pixel, so a width of 0 becomes 1 and the view never gets an
    // empty size.
    View->resize(std::max(1, width), std::max(1, height));
}

int TMainForm::VisibleMapWidth() const
{
    // Before the viewport is on screen its own width is not used; the width is estimated from the
    // scroll box less 20 pixels. A client width of 620 gives 600, and one of 15 gives 1.
    return ProjectScrollBox->viewport()->isVisible() ? ProjectScrollBox->viewport()->width()
                                                     : std::max(1, ScrollBoxClientWidth() - 20);
}

int TMainForm::VisibleMapHeight() const
{
    // Follows the same rule as VisibleMapWidth; the two should change together, or width and
    // height would be measured differently.
    return ProjectScrollBox->viewport()->isVisible() ? ProjectScrollBox->viewport()->height()
                                                     : std::max(1, ScrollBoxClientHeight() - 20);
}

std::string TMainForm::MapFontName() const
{
    return View->font().family().toStdString();
}

// An index of -1 clears the selection. A name that is not a combo box is ignored.
void TMainForm::SetItemIndex(const std::string& name, int index)
{
    if (auto* box = qobject_cast<QComboBox*>(Control(name)))
        box->setCurrentIndex(index);
}

// The flag is not used: both forms of UpdateTitle do the same.
void TMainForm::UpdateTitle(bool)
{
    UpdateTitle();
}

void TMainForm::SetStatusMessage(const std::string& text)
{
    // Nothing to say: the status bar shows its legend again.
    if (TrimBlanks(text).empty())
        ShowPointerStatus(false, 0, 0, std::string(), QColor(), QImage());
    else
        LegendLabel->setText(MainFormDetail::Q(text));
}

// Takes the angle in radians and takes off at most one full turn, so the range below holds for
// input above -pi and up to 3 pi.
void TMainForm::ShowRotationAngle(double angle, bool editable)
{
    // The stored angle stays within (-pi, pi].
    LastRotation = angle > M_PI ? angle - 2 * M_PI : angle;
    // The field shows degrees: an angle of 3 pi / 2 is stored as -pi / 2 and shown as -90, while
    // pi itself stays 180.
    RotationAngleNumberEdit->SetValue(LastRotation * 180.0 / M_PI);
    RotationAngleNumberEdit->setEnabled(editable);
}

void TMainForm::ShowRescaleFactor(double scale, bool editable)
{
    RescaleNumberEdit->SetValue(scale);
    RescaleNumberEdit->setEnabled(editable);
}

void TMainForm::SetMapColor(uint32_t color)
{
    View->SetMapColor(color);
    // The number holds red in its lowest byte, then green, then blue; higher bits are dropped.
    // 0xFF8000 therefore means red 0, green 128, blue 255.
    const QColor qcolor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                        static_cast<int>((color >> 16) & 0xFF));
    // The scroll box takes the map's colour too, so the area around a map smaller than the window
    // matches it.
    QPalette palette = ProjectScrollBox->palette();
    palette.setColor(QPalette::Window, qcolor);
    ProjectScrollBox->setPalette(palette);
}

void TMainForm::ShowPopupMenu(const TPopupMenu& menu)
{
    QMenu popup(this);
    popup.setObjectName(QStringLiteral("ProjectPopupMenu"));
    for (const TPopupMenuItem& item : menu.GetItems()) {
        if (item.Caption == "-") {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(MainFormDetail::Q(item.Caption));
        action->setEnabled(item.Enabled);
        // The caption travels with the action because it is the key by which the project's menu
        // finds the item after the popup closes. Captions within one menu therefore have to
        // differ.
        action->setData(MainFormDetail::Q(item.Caption));
    }
    QAction* chosen = popup.exec(QCursor::pos());
    // chosen is null when the menu was dismissed. exec ran its own event loop, so Project is
    // tested only now, after anything that happened while the menu was open.
    if (chosen == nullptr || Project == nullptr)
        return;
    // The project's menu may have been refilled meanwhile: the item is found again by its caption.
    Project->GetPopupMenu().Click(chosen->data().toString().toStdString());
}

void TMainForm::SetMapCursor(int cursor)
{
    CurrentCursor = cursor;
    View->setCursor(ScreenCursor(cursor));
}

void TMainForm::ShowMeasurement(TMapObject* object, bool show)
{
    if (MapToolBar != nullptr)
        MapToolBar->ShowMeasurement(object, show);
}

void TMainForm::LockInputTools(bool lock)
{
    if (MapToolBar != nullptr)
        MapToolBar->LockInputTools(lock);
}

void TMainForm::ShowClockPanel(bool show)
{
    SetControlVisible("ClockPanel", show);
}

// ---- Shell view: the status window and the simulation log --------------------------------------------

bool TMainForm::StatusWindowVisible() const
{
    return ProjectStatusForm != nullptr && ProjectStatusForm->isVisible();
}

// Only showing is held back in an offscreen batch; a request to hide always reaches the form.
void TMainForm::ShowStatusWindow(bool show)
{
    if (ProjectStatusForm == nullptr)
        return;
    // A batch run without a window keeps the window hidden.
    if (show && QApplication::platformName() == QLatin1String("offscreen") && IsBatchRunning())
        return;
    ProjectStatusForm->ShowStatus(show);
}

void TMainForm::OfferStatusWindowBesideMap()
{
    if (ProjectStatusForm == nullptr)
        return;
    if (QApplication::platformName() == QLatin1String("offscreen") && IsBatchRunning())
        return;
    // The callback lets the form test a frame in screen coordinates against the map, through
    // HidesMapObject.
    ProjectStatusForm->OfferBesideMap(frameGeometry(), MapAreaOnScreen(),
                                      [this](const QRect& frame) { return HidesMapObject(frame); });
}

// Converts the frame in two steps, from screen to view coordinates and then, divided by the zoom,
// to map coordinates. Without a project or a view there is nothing to hide, so the answer is
// false.
bool TMainForm::HidesMapObject(const QRect& frame) const
{
    if (Project == nullptr || View == nullptr)
        return false;
    // The frame on the map: the view shows the map bitmap stretched by the zoom.
    const QRect onView(View->mapFromGlobal(frame.topLeft()), frame.size());
    // A zoom of zero or less counts as 1, which keeps the divisions below valid.
    const double zoom = Project->Zoom > 0 ? Project->Zoom : 1.0;
    // The edges are rounded outwards so that a partly covered map pixel counts. QRect::right() is
    // the last pixel inside, hence the + 1. At zoom 2, view pixels 101 to 300 become 50 to 151 on
    // the map.
    const TRect rect{static_cast<int>(std::floor(onView.left() / zoom)), static_cast<int>(std::floor(onView.top() / zoom)),
                     static_cast<int>(std::ceil((onView.right() + 1) / zoom)),
                     static_cast<int>(std::ceil((onView.bottom() + 1) / zoom))};
    return Project->AnyObjectWithin(rect);
}

// Either sign is enough: a tool other than the pointer is selected, or a mouse button is held
// down, as in a drag with the pointer.
bool TMainForm::PersonWorksOnMap() const
{
    // Points are collected in a placing tool only: back with the pointer the person has let go of them.
    return Project != nullptr &&
        (Project->MapTool != ToolCode(TMapTool::Pointer) || QGuiApplication::mouseButtons() != Qt::NoButton);
}

void TMainForm::OfferStatusWindow()
{
    // A zero interval fires only once control is back in the event loop, so the current handler
    // finishes first. Starting the timer again before that merges repeated offers into one.
    if (StatusOfferTimer != nullptr)
        StatusOfferTimer->start(0);
}

void TMainForm::UpdateStatus()
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->UpdateStatus();
}

void TMainForm::AddLogLine(const std::string& text)
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->AddLogLine(text);
}

// The second argument is not passed on to the form.
void TMainForm::LogRunEvent(int event, int)
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->LogRunEvent(event);
}

void TMainForm::LogMapObjects(bool force)
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->LogMapObjects(force);
}

void TMainForm::LogObjectData(TMapObject* object)
{
    if (ProjectStatusForm != nullptr)
        ProjectStatusForm->LogObjectData(object);
}

namespace {

// Takes one key away from a widget and calls back instead.
class TKeyFilter : public QObject
{
public:
    TKeyFilter(int key, std::function<void()> pressed) : Key(key), Pressed(std::move(pressed)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type is tested first because only a key event may be cast to QKeyEvent. False lets
        // the event go on to the widget.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Key)
            return false;
        Pressed();
        // True swallows the key press, so the watched widget never receives it.
        return true;
    }

private:
    int Key;
    std::function<void()> Pressed;
};

} // namespace

// Puts an edit field over the map and does not return until the person is done. No value means
// abandoned or not possible; an empty string is a confirmed answer, so callers must keep the two
// apart.
std::optional<std::string> TMainForm::EditInline(const TInlineEditRequest& request)
{
    if (View == nullptr || Project == nullptr)
        return std::nullopt;
    const double zoom = Project->Zoom;
    // Turns map units into view pixels, rounding to the nearest: 15 at zoom 1.5 is 22.5 and gives
    // 23.
    const auto scaled = [zoom](int value) { return static_cast<int>(std::lround(value * zoom)); };
    QLineEdit editor(View);
    editor.setObjectName(QStringLiteral("ValueEditor"));
    editor.setFrame(false);
    editor.setAlignment((request.RightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    editor.setFont(request.Font);
    editor.setAutoFillBackground(true);
    QPalette palette = editor.palette();
    palette.setColor(QPalette::Base, Qt::white);
    editor.setPalette(palette);
    editor.setToolTip(QString::fromStdString(request.Hint));
    editor.setText(QString::fromStdString(request.Text));
    // A QRect made from two points includes both, hence the - 1. Left 10 and Right 50 at zoom 2
    // give pixels 20 to 99, a width of 80.
    editor.setGeometry(QRect(QPoint(scaled(request.Left), scaled(request.Top)),
                             QPoint(scaled(request.Right) - 1, scaled(request.Bottom) - 1)));
    editor.show();
    // With all the text selected, the first key typed replaces the old value.
    editor.selectAll();
    editor.setFocus();
    // Declared after the editor and so destroyed before it. That ends the connection below, so no
    // signal sent while the editor goes away can reach the captured locals.
    QEventLoop loop;
    bool confirmed = false;
    // Enter and leaving the editor (a click elsewhere) confirm; Escape abandons.
    connect(&editor, &QLineEdit::editingFinished, &loop, [&] {
        // Enter followed by the loss of focus can bring the signal twice; setting the flag and
        // quitting again changes nothing.
        confirmed = true;
        loop.quit();
    });
    // Leaves the loop without setting confirmed, which is how Escape is told apart from Enter
    // below.
    TKeyFilter escape(Qt::Key_Escape, [&loop] { loop.quit(); });
    editor.installEventFilter(&escape);
    // Other events of the program are handled while this waits, so the code after it uses only
    // locals and does not touch Project or View again.
    loop.exec();
    editor.removeEventFilter(&escape);
    if (!confirmed)
        return std::nullopt;
    return editor.text().toStdString();
}
