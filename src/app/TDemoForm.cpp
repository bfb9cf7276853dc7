/*
 * Plays a scripted tour of the program by driving the main window and its dialogs with synthetic
 * mouse and key events. ShowButtonClick moves StepNumber on, hides the form, lets PerformStep act
 * and shows the form again. PerformStep is built from the pointer primitives at the end, which
 * share Pointer, so a glide starts where the previous one stopped and a click lands there. The
 * pauses run the event loop, so other input can arrive in the middle of a step; Performing and
 * CloseRequested hold it off until the step is over.
 */
#include "app/TDemoForm.h"

#include "app/TMainForm.h"
#include "controls/WindowPlacement.h"
#include "app/TProjectView.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "dispersion/TBackwardLSModel.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "platform/EventPump.h"
#include "project/TMapTools.h"
#include "project/TProject.h"
#include "mapobjects/TGroundSurface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Indexed by StepNumber, in parallel with Descriptions. The text of a step announces what the next
// press of ShowButton does: entry 1, "Grid Scale", is on show while case 2 of PerformStep is still
// to come. A new step therefore needs an entry in both arrays, a case one number higher, and a
// look at SkipAllowed.
const std::array<const char*, TDemoForm::StepCount> TDemoForm::Headings = {
    "Vortisan Demonstration", "Grid Scale",   "Map Origin",          "North Indicator",
    "Surface Roughness (Zo)", "Anemometer",   "Atmospheric Stability", "Area Source",
    "Laser Sensor",           "Laser Sensor Properties", "Starting Simulation", "Viewing Results",
    "Returning to Edit Mode", "Demonstration Completed"};

const std::array<const char*, TDemoForm::StepCount> TDemoForm::Descriptions = {
    "This automated demonstration will guide you through the steps required to create and run a simulation "
    "using Vortisan.  To begin, press the start button.",
    "The first step in creating a simulation is to set the map grid scale.  This will determine the placement "
    "of everything else on the map.",
    "The grid origin can be moved by clicking the grid tool and dragging the symbol to another location.",
    "In some cases, you might wish to change the compass orientation.  To do this, double-click on it with the "
    "mouse to show its property editor.",
    "Select the surface roughness length by double clicking on the map background.",
    "Set the wind speed and direction by double-clicking on the anemometer.",
    "Set the atmospheric stability by double clicking on the Stability sensor (\"St\").  This appears "
    "automatically when an anemometer is present on the map.",
    "Area sources are added to the map by using the drawing tools.  Each colour represents a different emission "
    "rate.",
    "A line (laser) sensor is added to the map by selecting the tool, pressing the mouse down, dragging it to the "
    "end location, and releasing.",
    "The properties of the sensor can be specified by double-clicking on it with the mouse.",
    "The simulation is now ready.  When the Run button is pressed, the Lagrangian model will place touchdowns on "
    "the map and calculated the source strength.",
    "The properties of any object can be viewed by clicking on them with the mouse.",
    "Pressing the blue Rewind button returns Vortisan to edit mode.",
    "The automated Vortisan demonstration is now completed.  Its many other available features are discussed in "
    "the standard Help files."};

namespace {

// The main window's tabs that the script selects.
constexpr int EditTabIndex = 1;
constexpr int SensorsTabIndex = 4;
constexpr int ShapesTabIndex = 5;

// The middle of the control in screen coordinates, the system that Pointer and GlidePath work in.
// Halves are cut off: a control of 75 by 25 pixels gives (37, 12) from its corner.
QPoint Centre(const QWidget& control)
{
    return control.mapToGlobal(QPoint(control.width() / 2, control.height() / 2));
}

// Searches all descendants of the dialog and gives null when the name is absent or belongs to
// another type. The primitives that take the result accept null and do nothing, so the script
// passes over a field that a dialog lacks.
template <class T> T* Named(const QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

// Whether the platform lets a program move the pointer (neither the offscreen nor the Wayland platform).
bool PointerMovable()
{
    // Where the pointer stays put the script still works: the mouse events are sent straight to
    // the widgets, and Pointer keeps the position that the cursor would have.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
        !platform.startsWith(QLatin1String("wayland"));
}

} // namespace

TDemoForm::TDemoForm(TMainForm& mainForm, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), Main(&mainForm)
{
    setObjectName(QStringLiteral("DemoForm"));
    // An accepted close also deletes the form, so whoever opened it must not use a plain pointer
    // to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program even while the demonstration is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(350, 161);
    // The first glide starts from where the user's pointer really is.
    Pointer = QCursor::pos();

    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    Panel1->setBackgroundRole(QPalette::Base);
    Heading = new QLabel(Panel1);
    Heading->setObjectName(QStringLiteral("Heading"));
    QFont bold = Heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    Heading->setFont(bold);
    DescriptionLabel = new QLabel(Panel1);
    DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));
    DescriptionLabel->setWordWrap(true);
    DescriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(8, 6, 8, 6);
    panelLayout->addWidget(Heading);
    panelLayout->addWidget(DescriptionLabel, 1);

    // The buttons, like Panel1, are created without a parent. They get one when their layout is
    // joined to the layout of the border frame, which owns them from then on.
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    ShowButton = button("ShowButton", StartCaption);
    SkipButton = button("SkipButton", "Skip");
    BackButton = button("BackButton", "Go Back");
    CloseButton = button("CloseButton", "Close");
    // At step 0 there is no action to pass over and no step to return to.
    SkipButton->setEnabled(false);
    BackButton->setEnabled(false);
    ShowButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ShowButton, SkipButton, BackButton, CloseButton})
        buttons->addWidget(b);
    // No caption, but the raised border of a dialog.
    auto* border = new QFrame(this);
    border->setFrameShape(QFrame::Panel);
    border->setFrameShadow(QFrame::Raised);
    border->setLineWidth(2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(border);
    auto* layout = new QVBoxLayout(border);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Panel1, 1);
    layout->addLayout(buttons);

    connect(ShowButton, &QPushButton::clicked, this, &TDemoForm::ShowButtonClick);
    connect(SkipButton, &QPushButton::clicked, this, &TDemoForm::SkipButtonClick);
    connect(BackButton, &QPushButton::clicked, this, &TDemoForm::BackButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TDemoForm::CloseButtonClick);
    // The model whose settings the demonstration changed goes with its project.
    connect(&mainForm, &TMainForm::ProjectDeleted, this, [this] { SettingsChanged = false; });

    ShowStepTexts();
    CentreWindow(*this);
    show();
}

TDemoForm::~TDemoForm()
{
    // The filter is installed just while a step runs; removing it at other times has no effect.
    qApp->removeEventFilter(this);
}

// ---- Buttons --------------------------------------------------------------------------------------------

bool TDemoForm::SkipAllowed(int step)
{
    // The number is the step whose text is on show, so skipping passes over the case one higher.
    // Steps 5, 8 and 10 are refused because the next press places the anemometer, places the laser
    // sensor or starts the run, and later steps work with what these leave behind. Steps 0, 12 and
    // 13 belong to the start and the end of the tour.
    switch (step) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 9: case 11: return true;
    default: return false;
    }
}

void TDemoForm::ApplySkipRule()
{
    SkipButton->setEnabled(SkipAllowed(StepNumber));
}

void TDemoForm::ShowStepTexts()
{
    Heading->setText(QString::fromLatin1(Headings[static_cast<std::size_t>(StepNumber)]));
    DescriptionLabel->setText(QString::fromLatin1(Descriptions[static_cast<std::size_t>(StepNumber)]));
}

// Moves to the next step and from the last one back to 0, and brings caption, skip rule and texts
// in line with the new number. It performs nothing on the map, which lets SkipButtonClick use it
// alone. BackButton is left to the callers.
void TDemoForm::Advance()
{
    StepNumber = StepNumber >= StepCount - 1 ? 0 : StepNumber + 1;
    ShowButton->setText(QString::fromLatin1(StepNumber == 0                ? StartCaption
                                                : StepNumber == StepCount - 1 ? RestartCaption
                                                                              : ShowMeCaption));
    ApplySkipRule();
    ShowStepTexts();
}

// Moves on first and then performs the step it has arrived at. From step 0 this starts a new
// project and just shows the text of step 1, which has no case. From step 1 it goes to step 2 and
// sets the grid scale. From the last step it wraps to 0, where PerformStep again has nothing to
// do, so the next press begins a fresh tour.
void TDemoForm::ShowButtonClick()
{
    if (Performing || Main == nullptr)
        return;
    if (StepNumber == 0) {
        SettingsChanged = false;
        Main->FileNewMIClick();
    }
    Advance();
    // Step 1 changes nothing but the text, so the form stays in view; for the others it must not
    // cover the map.
    const bool acting = StepNumber != 1;
    // Set before the first pause, because the pauses handle events: a second press would otherwise
    // start another step inside this one.
    Performing = true;
    // The person's own mouse input would mix with the script's.
    qApp->installEventFilter(this);
    if (acting)
        hide();
    PerformStep(StepNumber);
    BackButton->setEnabled(StepNumber >= 1);
    ApplySkipRule();
    if (acting) {
        Wait(1000);
        show();
        // Puts the pointer on the button for the next step. The position is taken after show(),
        // when the form is back on the screen.
        SetPointer(Centre(*ShowButton));
    }
    qApp->removeEventFilter(this);
    Performing = false;
    // Performing has to be false by now, or closeEvent would put this close off once more.
    if (CloseRequested)
        close();
}

// Goes on without performing the step: from step 2 it shows step 3, and the move of the grid
// origin in case 3 is left out.
void TDemoForm::SkipButtonClick()
{
    if (Performing)
        return;
    Advance();
    BackButton->setEnabled(StepNumber >= 1);
}

// Takes back the number and the texts but nothing that was done to the project. The next press
// performs the same case a second time, so the cases have to cope with objects that already exist.
void TDemoForm::BackButtonClick()
{
    if (Performing || StepNumber <= 0)
        return;
    --StepNumber;
    ShowButton->setText(QString::fromLatin1(StepNumber == 0 ? StartCaption : ShowMeCaption));
    ShowStepTexts();
    BackButton->setEnabled(StepNumber > 0);
    ApplySkipRule();
}

void TDemoForm::CloseButtonClick()
{
    close();
}

void TDemoForm::closeEvent(QCloseEvent* event)
{
    // A step on the way finishes first; the window closes after it.
    if (Performing) {
        CloseRequested = true;
        event->ignore();
        return;
    }
    // Done before the close is accepted, since the form and the saved values are deleted after it.
    RestoreBackwardModel();
    event->accept();
}

// Keeps real mouse input from the widgets during a step. Events from the window system are
// spontaneous and are swallowed, including the moves that QCursor::setPos causes; events sent by
// SendMouse are not spontaneous and pass. That is why GlideOver and DragTo send moves of their own
// besides moving the pointer. Keys and other events are let through.
bool TDemoForm::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return event->spontaneous();
    default: return false;
    }
}

void TDemoForm::mousePressEvent(QMouseEvent* event)
{
    // The window has no title bar, so it is dragged by its surface. DragStart is the offset of the
    // press from the window's corner: a press at (130, 110) on a window at (100, 100) gives (30,
    // 10).
    if (event->button() == Qt::LeftButton)
        DragStart = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TDemoForm::mouseMoveEvent(QMouseEvent* event)
{
    // With an offset of (30, 10), a pointer at (200, 150) puts the corner at (170, 140), so the
    // grabbed spot stays under the pointer.
    if ((event->buttons() & Qt::LeftButton) != 0)
        move(event->globalPosition().toPoint() - DragStart);
    QWidget::mouseMoveEvent(event);
}

// ---- The backward model's settings ------------------------------------------------------------------------

void TDemoForm::ChangeBackwardModel()
{
    // Without a backward model nothing is saved or changed, and the run step goes on.
    auto* model = dynamic_cast<TBackwardLSModel*>(FindMapObjectOfKind(TKind::BackwardLSModel));
    if (model == nullptr)
        return;
    // Only the first change is remembered: a second run of the step must not take the demonstration's
    // own values for the user's.
    if (!SettingsChanged || ChangedModelId != model->ObjectId) {
        SettingsChanged = true;
        // The id is kept rather than the pointer, because the model may be gone by the time the
        // form closes; RestoreBackwardModel looks it up again.
        ChangedModelId = model->ObjectId;
        SavedParticleNumber = model->ParticleNumber;
        SavedUserTrackingDistance = model->GetUserTrackingDistance();
    }
    model->SetParticleNumber(10000);
    model->SetUserTrackingDistance(false);
}

void TDemoForm::RestoreBackwardModel()
{
    if (!SettingsChanged)
        return;
    // Cleared before the lookup, so the saved values are used at most once, even if the model no
    // longer exists.
    SettingsChanged = false;
    auto* model = dynamic_cast<TBackwardLSModel*>(FindMapObjectById(ChangedModelId));
    if (model == nullptr)
        return;
    model->SetParticleNumber(SavedParticleNumber);
    model->SetUserTrackingDistance(SavedUserTrackingDistance);
}

// ---- The main window's parts ----------------------------------------------------------------------------

QWidget* TDemoForm::MapView() const
{
    return Main != nullptr ? Main->ProjectView() : nullptr;
}

// Turns the script's map coordinates, which are meant for zoom 1, into pixels of the view.
// Fractions are cut off: at zoom 1.5 the point (75, 50) becomes (112, 75). Without a project the
// zoom counts as 1.
QPoint TDemoForm::MapPoint(int x, int y) const
{
    const TProject* project = Main != nullptr ? Main->GetProject() : nullptr;
    const double zoom = project != nullptr ? project->Zoom : 1.0;
    return {static_cast<int>(std::trunc(x * zoom)), static_cast<int>(std::trunc(y * zoom))};
}

QTabWidget* TDemoForm::ToolTabs() const
{
    return MainControl<QTabWidget>("PageControl");
}

// Gives null when the main window has no descendant of this name and type; PressTool, SelectTab
// and ChooseItem then do nothing.
template <class T> T* TDemoForm::MainControl(const char* name) const
{
    return Main != nullptr ? Main->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void TDemoForm::SetMapCursor(int cursor)
{
    if (Main != nullptr)
        Main->SetMapCursor(cursor);
}

// Opens the object's properties dialog and has `fill` work in it. The dialog is modal, so
// ShowPropertiesDialog does not return until it is closed, and `fill` has to run inside the
// dialog's own event loop. It must therefore close the dialog itself, which the script does by
// ending with ClickOK. A null object is passed over.
void TDemoForm::OpenDialog(TMapObject* object, const char* formName, const std::function<void(QWidget&)>& fill)
{
    if (object == nullptr)
        return;
    const QString name = QString::fromLatin1(formName);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // A timer of 0 ms still needs a running event loop to fire, so it waits until the dialog has
    // started its own.
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, this, [fill, name] {
        // The name is compared so that a message box or another dialog in front does not get the
        // script's input.
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog != nullptr && dialog->objectName() == name)
            fill(*dialog);
    });
    timer->start();
    object->ShowPropertiesDialog(true);
    // Without a dialog (none registered) the fill must not run later on some other window.
    delete timer;
}

// ---- The script ---------------------------------------------------------------------------------------------

void TDemoForm::PerformStep(int step)
{
    TProject* project = Main != nullptr ? Main->GetProject() : nullptr;
    QWidget* map = MapView();
    if (project == nullptr || map == nullptr)
        return;
    // A case runs when the tour arrives at its number. Numbers 0 and 1 have none and fall to the
    // default. The coordinates are those of MapPoint, so the places hold at other zooms as well.
    switch (step) {
    case 2: // the grid scale
        SelectTab(EditTabIndex);
        PressTool("MapGridSB");
        // The glide is for the eye; the dialog is opened by a direct call, not by a click at this
        // point.
        GlideOver(map, MapPoint(150, 250));
        OpenDialog(project->MapGrid, "TMapGridDataForm", [this](QWidget& dialog) {
            TypeInto(Named<QLineEdit>(dialog, "GridScaleNumberEdit"), QStringLiteral("1.0"));
            ClickOK(&dialog);
        });
        PressTool("PointerSB");
        break;
    case 3: // the grid origin
        SelectTab(EditTabIndex);
        PressTool("MapGridSB");
        if (project->MapGrid != nullptr) {
            // The origin is read from the grid rather than assumed, because the user or an earlier
            // pass may have moved it. DragTo presses where this glide ends, so it has to come
            // first.
            const TPoint origin = project->MapGrid->GetOrigin();
            GlideOver(map, MapPoint(origin.x, origin.y));
        }
        DragTo(map, MapPoint(300, 300));
        Click(map);
        break;
    case 4: // the compass
        if (project->Compass != nullptr) {
            const TPoint at = project->Compass->Position;
            GlideOver(map, MapPoint(at.x + 15, at.y + 15));
            Click(map);
        }
        OpenDialog(project->Compass, "TCompassDataForm", [this](QWidget& dialog) {
            TypeInto(Named<QLineEdit>(dialog, "AngleNE"), QStringLiteral("45.0"));
            ClickOK(&dialog);
        });
        break;
    case 5: // the surface roughness
        GlideOver(map, MapPoint(100, 150));
        OpenDialog(project->MapSurface != nullptr ? &project->MapSurface->AsMapObject() : nullptr, "TMapSurfaceDataForm", [this](QWidget& dialog) {
            TypeInto(Named<QLineEdit>(dialog, "ZONE"), QStringLiteral("2.5"));
            ClickOK(&dialog);
        });
        break;
    case 6: { // the anemometer
        // An anemometer that is already there is used again, so going back and repeating the step
        // does not add a second one.
        if (FindMapObjectOfKind(TKind::StandardAnemometer) == nullptr) {
            SelectTab(SensorsTabIndex);
            PressTool("StandardAnemometerSB");
            SetMapCursor(MapCursor::PlaceObject);
            GlideOver(map, MapPoint(350, 100));
            Click(map);
        }
        // Looked up again, since the click may not have placed one; in that case there is no
        // dialog to fill.
        TMapObject* anemometer = FindMapObjectOfKind(TKind::StandardAnemometer);
        if (anemometer == nullptr)
            break;
        // The real position is used, as an existing anemometer need not stand at (350, 100).
        const TPoint at = anemometer->GetPosition();
        GlideOver(map, MapPoint(at.x, at.y));
        OpenDialog(anemometer, "TStandardAnemometerDataForm", [this](QWidget& dialog) {
            auto* pages = Named<QTabWidget>(dialog, "PageControl");
            if (pages != nullptr)
                if (QWidget* properties = Named<QWidget>(dialog, "PropertiesTabSheet"))
                    pages->setCurrentWidget(properties);
            TypeInto(Named<QLineEdit>(dialog, "HNE"), QStringLiteral("1.5"));
            GlideTo(Named<QWidget>(dialog, "HCB"));
            if (pages != nullptr) {
                GlideOver(pages->tabBar(), QPoint(100, 10));
                Click(pages->tabBar());
                // Tabs narrower than the script's coordinates: the page is turned all the same.
                if (QWidget* measurement = Named<QWidget>(dialog, "MeasurementTabSheet"))
                    pages->setCurrentWidget(measurement);
            }
            TypeInto(Named<QLineEdit>(dialog, "VNE1"), QStringLiteral("3.8"));
            TypeInto(Named<QLineEdit>(dialog, "VNE2"), QStringLiteral("270.0"));
            ClickOK(&dialog);
        });
        break;
    }
    case 7: { // the stability
        TMOSurfaceLayerModel* model = project->Atmosphere != nullptr ? project->Atmosphere->SurfaceLayerModel : nullptr;
        if (model == nullptr)
            break;
        GlideOver(map, MapPoint(model->Position.x + 16, model->Position.y + 16));
        Click(map);
        OpenDialog(model, "TMOSurfaceLayerModelForm", [this](QWidget& dialog) {
            if (auto* pages = Named<QTabWidget>(dialog, "PageControl"))
                if (QWidget* parameters = Named<QWidget>(dialog, "ParametersTabSheet"))
                    pages->setCurrentWidget(parameters);
            if (auto* pages = Named<QTabWidget>(dialog, "ParametersPageControl"))
                if (QWidget* stability = Named<QWidget>(dialog, "StabilityTS"))
                    pages->setCurrentWidget(stability);
            // Tested after the pages have been turned, because a control on a hidden page does not
            // count as visible.
            if (auto* type = Named<QComboBox>(dialog, "StabilityTypeComboBox"); type != nullptr && type->isVisible())
                ChooseItem(type, QPoint(50, 10), 0);
            TypeInto(Named<QLineEdit>(dialog, "MOLengthEdit"), QStringLiteral("-100.0"));
            ClickOK(&dialog);
        });
        break;
    }
    case 8: // the area sources
        SelectTab(ShapesTabIndex);
        PressTool("EllipseSB");
        ChooseItem(MainControl<QComboBox>("ColorComboBox"), QPoint(25, 10), 6);
        // Each shape is drawn in the same order: tool, pencil cursor, glide to the first corner,
        // drag to the opposite one. The ellipse is dragged from (75, 50) to (275, 300), the
        // rectangle from (175, 50) to (450, 175).
        SetMapCursor(MapCursor::Pencil);
        GlideOver(map, MapPoint(75, 50));
        DragTo(map, MapPoint(275, 300));
        Click(map);
        SetMapCursor(MapCursor::Default);
        // Returns at once if the shapes tab is still in front; needed in case drawing the ellipse
        // has changed the tab.
        SelectTab(ShapesTabIndex);
        PressTool("RectangleSB");
        SetMapCursor(MapCursor::Pencil);
        GlideOver(map, MapPoint(175, 50));
        DragTo(map, MapPoint(450, 175));
        Click(map);
        SetMapCursor(MapCursor::Default);
        break;
    case 9: // the line sensor
        SelectTab(SensorsTabIndex);
        // findText gives -1 for a missing entry, which would clear the choice; the first entry is
        // taken instead.
        if (auto* mode = MainControl<QComboBox>("OutputModeComboBox"))
            ChooseItem(mode, QPoint(20, 10), std::max(0, mode->findText(QStringLiteral("Measured"))));
        PressTool("LaserSB");
        SetMapCursor(MapCursor::Pencil);
        // The sensor runs from (210, 380) to (290, 40). Case 10 clicks at its end and case 12 at
        // its start, so these points must be changed together.
        GlideOver(map, MapPoint(210, 380));
        DragTo(map, MapPoint(290, 40));
        Click(map);
        Click(map);
        SetMapCursor(MapCursor::Default);
        break;
    case 10: // the line sensor's properties
        GlideOver(map, MapPoint(290, 40));
        Click(map);
        OpenDialog(FindMapObjectOfKind(TKind::Laser), "TLaserDataForm", [this](QWidget& dialog) {
            auto* pages = Named<QTabWidget>(dialog, "PageControl");
            if (pages != nullptr)
                pages->setCurrentIndex(0);
            TypeInto(Named<QLineEdit>(dialog, "StartHtNE"), QStringLiteral("1.0"));
            TypeInto(Named<QLineEdit>(dialog, "EndHtNE"), QStringLiteral("1.0"));
            GlideTo(Named<QWidget>(dialog, "HCB"));
            if (pages != nullptr) {
                GlideOver(pages->tabBar(), QPoint(150, 8));
                Wait(100);
                if (QWidget* measurement = Named<QWidget>(dialog, "MTS"))
                    pages->setCurrentWidget(measurement);
            }
            TypeInto(Named<QLineEdit>(dialog, "VNE"), QStringLiteral("7.5"));
            ClickOK(&dialog);
        });
        break;
    case 11: // the run
        // The model gets its settings before the button is pressed, so that the run starts with
        // them.
        ChangeBackwardModel();
        PressTool("RunSpeedButton");
        break;
    case 12: // the results
        // The point (100, 100) lies in the box in which case 8 drew the ellipse, and (210, 380) is
        // the start of the line sensor from case 9.
        GlideOver(map, MapPoint(100, 100));
        Click(map);
        Wait(1000);
        GlideOver(map, MapPoint(210, 380));
        Click(map);
        Wait(1000);
        break;
    case 13: // back to editing
        PressTool("RewindSpeedButton");
        break;
    default: break;
    }
}

// ---- Pointer primitives -----------------------------------------------------------------------------------

void TDemoForm::Pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    CurrentEventPump().ProcessMessages();
}

// Pauses while events go on being handled. The time is multiplied by TimeScale: 500 ms at a scale
// of 0.1 last 50 ms. The loop body runs before the first test, so even a scale of 0 pumps once and
// pending events are delivered. Handlers that run here may delete widgets, which is why callers
// hold a QPointer across a pause.
void TDemoForm::Wait(int milliseconds)
{
    const int scaled = static_cast<int>(std::lround(milliseconds * TimeScale));
    QElapsedTimer clock;
    clock.start();
    do {
        Pump();
        const qint64 left = scaled - clock.elapsed();
        if (left > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(std::min<qint64>(left, 10)));
    } while (clock.elapsed() < scaled);
}

void TDemoForm::SetPointer(QPoint global)
{
    // Recorded even where the cursor cannot be moved, because glides and clicks start from this
    // value and do not ask QCursor.
    Pointer = global;
    if (PointerMovable())
        QCursor::setPos(global);
}

// Points on the straight line from Pointer to the target, in screen coordinates. From (0, 0) to
// (30, 40) the distance is 50, so m is 10 and the path has the ten points (0, 0), (3, 4) up to
// (27, 36). The first point is the present position. Under 5 pixels m drops below 1: with
// `limited` it is raised to 1 and the path is the start alone, otherwise the path is empty and
// nothing is divided by m.
std::vector<QPoint> TDemoForm::GlidePath(QPoint target, bool limited) const
{
    // Steps of about 5 pixels from the pointer towards the target; the last one falls a step short.
    const QPoint start = Pointer;
    const double dx = target.x() - start.x();
    const double dy = target.y() - start.y();
    double m = 0.2 * std::hypot(dx, dy);
    if (limited)
        m = std::max(1.0, m);
    const int n = static_cast<int>(m);
    std::vector<QPoint> path;
    for (int k = 0; k < n; ++k)
        path.emplace_back(start.x() + static_cast<int>(std::trunc(k * dx / m)),
                          start.y() + static_cast<int>(std::trunc(k * dy / m)));
    return path;
}

// Moves the pointer without sending the control any event, unlike GlideOver. The centre is read
// once before the loop, so the control is not touched again during the pauses.
void TDemoForm::GlideTo(QWidget* control)
{
    if (control == nullptr)
        return;
    for (QPoint at : GlidePath(Centre(*control), true)) {
        SetPointer(at);
        Wait(2);
    }
}

// Delivers the event directly to this control at a point in its own coordinates, whatever window
// lies above it. sendEvent returns after the event has been handled, so the control may already be
// deleted when the caller continues.
void TDemoForm::SendMouse(QWidget* control, QEvent::Type type, QPoint client, Qt::MouseButton button,
                          Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(client), QPointF(control->mapToGlobal(client)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(control, &event);
}

// Moves the pointer to a point of the control and sends it a move event at each stop, with no
// button held. The path is fixed in screen coordinates, while the event's position is worked out
// anew at each stop.
void TDemoForm::GlideOver(QWidget* control, QPoint client)
{
    if (control == nullptr)
        return;
    QPointer<QWidget> guard(control);
    for (QPoint at : GlidePath(control->mapToGlobal(client), false)) {
        // The pause of the previous round may have destroyed the control.
        if (guard == nullptr)
            return;
        SetPointer(at);
        SendMouse(control, QEvent::MouseMove, control->mapFromGlobal(at), Qt::NoButton, Qt::NoButton);
        Wait(2);
    }
    Wait(500);
}

// Drags with the left button from the present Pointer to the target, so a GlideOver to the
// starting point has to come before it.
void TDemoForm::DragTo(QWidget* control, QPoint client)
{
    if (control == nullptr)
        return;
    QPointer<QWidget> guard(control);
    QPoint last = control->mapFromGlobal(Pointer);
    SendMouse(control, QEvent::MouseButtonPress, last, Qt::LeftButton, Qt::LeftButton);
    for (QPoint at : GlidePath(control->mapToGlobal(client), false)) {
        if (guard == nullptr)
            return;
        SetPointer(at);
        last = control->mapFromGlobal(at);
        SendMouse(control, QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton);
        Pump();
        Wait(2);
    }
    if (guard == nullptr)
        return;
    // Released at the last point of the path, about 5 pixels before the target, to agree with the
    // last move. With an empty path this is the point of the press.
    SendMouse(control, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::LeftButton);
    Wait(500);
}

// Clicks at Pointer, so it normally follows a glide to the same control.
void TDemoForm::Click(QWidget* control)
{
    if (control == nullptr)
        return;
    QPointer<QWidget> guard(control);
    QPoint at = control->mapFromGlobal(Pointer);
    // A glide ends a step short of the centre; a point outside would make the click miss.
    if (!control->rect().contains(at))
        at = QPoint(control->width() / 2, control->height() / 2);
    SendMouse(control, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Wait(100);
    // The press or the pause after it may have closed the window that holds the control; the
    // release is then left out.
    if (guard == nullptr)
        return;
    SendMouse(control, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    Pump();
    Wait(500);
}

// Glides to a tool button of the main window and triggers it through click(), which emits the same
// signals as a user's click and does nothing on a disabled button.
void TDemoForm::PressTool(const char* buttonName)
{
    auto* button = MainControl<QToolButton>(buttonName);
    if (button == nullptr)
        return;
    GlideTo(button);
    button->setDown(true);
    button->click();
    Pump();
    Wait(500);
}

void TDemoForm::SelectTab(int index)
{
    QTabWidget* tabs = ToolTabs();
    if (tabs == nullptr || tabs->currentIndex() == index)
        return;
    // Aims as if the tabs were 60 pixels wide, which gives x = 240 for tab 4. GlideOver sends
    // moves and no click, so a wrong guess does no harm: the page is turned by setCurrentIndex
    // below.
    GlideOver(tabs->tabBar(), QPoint(60 * index, 8));
    Wait(100);
    tabs->setCurrentIndex(index);
}

// Replaces the text of the field and finishes it with the Return key, as a user would. setText
// puts in the whole text at once; the key then lets the field report that editing is finished.
void TDemoForm::TypeInto(QLineEdit* edit, const QString& text, int waitMilliseconds)
{
    if (edit == nullptr)
        return;
    QPointer<QLineEdit> guard(edit);
    GlideTo(edit);
    Click(edit);
    if (guard == nullptr)
        return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(edit, &press);
    // Handling the press may delete the field, for example by closing its dialog, so the release
    // is sent just while it exists.
    if (guard != nullptr) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(edit, &release);
    }
    Pump();
    Wait(waitMilliseconds);
    Pump();
}

void TDemoForm::ChooseItem(QComboBox* list, QPoint client, int index)
{
    if (list == nullptr)
        return;
    GlideOver(list, client);
    // The list's own popup would hold the script; the item is chosen as the popup would choose it.
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user. Without
    // this line, code connected to that signal would miss the choice.
    Q_EMIT list->activated(index);
    Pump();
}

// Ends a dialog opened by OpenDialog: the click on "OKButton" is what lets the modal call return
// and the script go on. It must be the last action of a `fill`, since the dialog's controls may be
// gone afterwards.
void TDemoForm::ClickOK(QWidget* dialog)
{
    auto* ok = dialog != nullptr ? Named<QPushButton>(*dialog, "OKButton") : nullptr;
    if (ok == nullptr)
        return;
    GlideTo(ok);
    Click(ok);
}
