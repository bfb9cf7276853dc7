/*
 * Builds and runs the modal dialog that edits a sensor carrier together with its sensor platform:
 * one page pictures the sensors and adds, edits or removes them, the other holds name, height,
 * position and switch. The picture owns the selection that the buttons, popup menu and keys act
 * on, and Redraw brings picture and buttons back in step after a change. Position and switch reach
 * the objects while the dialog is open, so their opening values are kept for UndoLiveEdits; name,
 * height, height unit and page wait for WriteBack. The two free functions at the end open the
 * dialog for either kind of object.
 */
#include "dialogs/TInstrumentPlatformDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TSensorPicture.h"
#include "dialogs/TSensorProfileForm.h"
#include "dialogs/TSensorSelectionForm.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "platform/Prompter.h"
#include "platform/TMessageQueue.h"
#include "platforms/TInstrumentPlatform.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"
#include "mapobjects/GridPixels.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void Message(const char* text)
{
    CurrentPrompter().MessageBox(text, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
}

QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(80);
    return button;
}

} // namespace

// Fills the controls from the carrier and platform before connecting any signal, so the opening
// values trigger none of the handlers below. The Saved fields must be taken before the user can
// touch a control, because UndoLiveEdits and the name check rely on them holding the opening
// state.
TInstrumentPlatformDataForm::TInstrumentPlatformDataForm(QWidget* parent, TMapObject* carrier,
                                                         TSensorPlatform* platform)
    : TPropertyDialog(parent, "TInstrumentPlatformDataForm", "IDH_PLACINGSENSOR"), Carrier(carrier), Platform(platform)
{
    Watch(carrier);
    Watch(platform);
    SavedEnabled = carrier->Enabled;
    setWindowTitle(QString::fromStdString(carrier->GetQualifiedName()));
    SavedName = carrier->Name;

    TowerPageControl = new QTabWidget(this);
    TowerPageControl->setObjectName(QStringLiteral("TowerPageControl"));
    TowerPageControl->setFocusPolicy(Qt::NoFocus);

    // Sensors.
    auto* sensors = new QWidget(TowerPageControl);
    sensors->setObjectName(QStringLiteral("SensorsTabSheet"));
    auto* sensorsLayout = new QHBoxLayout(sensors);
    ScrollBox = new QScrollArea(sensors);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    PaintBox = new TSensorPicture(ScrollBox, platform);
    ScrollBox->setWidget(PaintBox);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The horizontal scroll bar is switched off, so the fixed width has to hold the whole picture
    // plus the vertical bar; anything narrower would cut off the picture with no way to reach the
    // rest.
    ScrollBox->setFixedWidth(TSensorPicture::PictureWidth + ScrollBox->verticalScrollBar()->sizeHint().width() + 4);
    ScrollBox->setMinimumHeight(SensorPictureHeight(8) + 4);
    sensorsLayout->addWidget(ScrollBox);
    auto* buttons = new QVBoxLayout;
    AddSpeedButton = SpeedButton(sensors, "AddSpeedButton", QStringLiteral("&Add..."));
    EditSpeedButton = SpeedButton(sensors, "EditSpeedButton", QStringLiteral("&Edit..."));
    RemoveSpeedButton = SpeedButton(sensors, "RemoveSpeedButton", QStringLiteral("&Remove"));
    for (QToolButton* button : {AddSpeedButton, EditSpeedButton, RemoveSpeedButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    sensorsLayout->addLayout(buttons);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // UpdateButtons addresses these actions by position, Edit as 0 and Remove as 1, so an action
    // put before them would shift that mapping.
    QAction* edit = PopupMenu->addAction(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditPMI"));
    QAction* remove = PopupMenu->addAction(QStringLiteral("&Remove"));
    remove->setObjectName(QStringLiteral("RemovePMI"));
    TowerPageControl->addTab(sensors, QStringLiteral("&Sensors"));

    // Properties.
    auto* properties = new QWidget(TowerPageControl);
    properties->setObjectName(QStringLiteral("PropertiesTabSheet"));
    auto* propertiesLayout = new QVBoxLayout(properties);
    auto* group = new QGroupBox(QStringLiteral("Instrument Tower"), properties);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(MakeLabel(group, "L1", QStringLiteral("Name:")), 0, 0);
    NameEdit = new QLineEdit(QString::fromStdString(carrier->Name), group);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit);
    grid->addWidget(NameEdit, 0, 1, 1, 4);
    QLabel* heightLabel = MakeLabel(group, "L2", QStringLiteral("Height:"));
    heightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(heightLabel, 1, 0);
    HeightNE = MakeNumberEdit(group, {"HeightNE", esPositiveDouble, 2, 3});
    grid->addWidget(HeightNE, 1, 1);
    HeightUnitsCB = MakeUnitCombo(group, "HeightUnitsCB", HeightUnitNames, platform->HeightUnit);
    grid->addWidget(HeightUnitsCB, 1, 2);
    grid->addWidget(MakeLabel(group, "L5", QStringLiteral("X:")), 2, 0);
    XNumberEdit = MakeNumberEdit(group, {"XNumberEdit", esDouble, 1, 3});
    grid->addWidget(XNumberEdit, 2, 1);
    grid->addWidget(MakeLabel(group, "L6", QStringLiteral("Y:")), 2, 2);
    YNumberEdit = MakeNumberEdit(group, {"YNumberEdit", esDouble, 1, 3});
    grid->addWidget(YNumberEdit, 2, 3);
    const TProject* project = carrier->GetProject();
    const TMapGrid* mapGrid = project != nullptr ? project->MapGrid : nullptr;
    LocationUnitsLabel = MakeLabel(group, "LocationUnitsLabel",
                                   mapGrid != nullptr ? QString::fromStdString(mapGrid->GetUnitName()) : QString());
    grid->addWidget(LocationUnitsLabel, 2, 4);
    QLabel* enabledLabel = MakeLabel(group, "EL", QStringLiteral("Enabled:"));
    grid->addWidget(enabledLabel, 3, 0);
    EnabledCB = MakeSwitchCombo(group, "EnabledCB", carrier->Enabled);
    EnabledCB->setToolTip(QStringLiteral("Enable/disable all sensors"));
    SetControlEnabled(EnabledCB, enabledLabel, carrier->Deletable);
    grid->addWidget(EnabledCB, 3, 1);
    ProfileButton = new QPushButton(QStringLiteral("Profile..."), group);
    ProfileButton->setObjectName(QStringLiteral("ProfileButton"));
    ProfileButton->setAutoDefault(false);
    // The profile form is offered for carriers in the tower role only; the click handler tests the
    // role again before opening it.
    ProfileButton->setVisible(CarrierRoleOf(carrier) == TCarrierRole::Tower);
    grid->addWidget(ProfileButton, 3, 3);
    grid->setColumnStretch(5, 1);
    propertiesLayout->addWidget(group);
    propertiesLayout->addStretch(1);
    TowerPageControl->addTab(properties, QStringLiteral("&Properties"));

    const TDoublePoint position = platform->GetMapPosition();
    // Kept in pixels, as the platform gives it, and not in the map units shown in the edits. Undo
    // can then put back the exact position without a trip through the grid conversion and the
    // rounding of the number fields. With no grid the edits show the pixel values themselves.
    SavedX = position.x;
    SavedY = position.y;
    const TDoublePoint mapPoint = mapGrid != nullptr ? mapGrid->PixelToMap(position) : position;
    XNumberEdit->SetValue(mapPoint.x);
    YNumberEdit->SetValue(mapPoint.y);
    HeightNE->SetValue(platform->GetHeightInUnits());
    // Page 1 is Properties; every other stored value opens the Sensors page. WriteBack stores the
    // page the same way.
    TowerPageControl->setCurrentIndex(carrier->DialogPage == 1 ? 1 : 0);

    // A sensor selected here selects its carrier, and a carrier that becomes selected selects all its
    // sensors: the carrier is selected first, so that picking one sensor picks that sensor alone.
    if (!carrier->Selected)
        carrier->SetSelected(true);
    // Has to come after the carrier's selection above; the other way round, selecting the carrier
    // would select all the sensors again.
    for (TSensor* sensor : platform->GetSensors())
        if (sensor->Selected)
            sensor->SetSelected(false);
    Redraw();

    connect(PaintBox, &TSensorPicture::SelectionChanged, this, &TInstrumentPlatformDataForm::UpdateButtons);
    connect(PaintBox, &TSensorPicture::EditRequested, this, &TInstrumentPlatformDataForm::EditSpeedButtonClick);
    connect(PaintBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(PaintBox->mapToGlobal(at)); });
    connect(AddSpeedButton, &QToolButton::clicked, this, &TInstrumentPlatformDataForm::AddSpeedButtonClick);
    connect(EditSpeedButton, &QToolButton::clicked, this, &TInstrumentPlatformDataForm::EditSpeedButtonClick);
    connect(RemoveSpeedButton, &QToolButton::clicked, this, &TInstrumentPlatformDataForm::RemoveSpeedButtonClick);
    connect(edit, &QAction::triggered, this, &TInstrumentPlatformDataForm::EditSpeedButtonClick);
    connect(remove, &QAction::triggered, this, &TInstrumentPlatformDataForm::RemoveSpeedButtonClick);
    connect(NameEdit, &QLineEdit::editingFinished, this, &TInstrumentPlatformDataForm::NameEditExit);
    connect(XNumberEdit, &TNumberEdit::OnExit, this, &TInstrumentPlatformDataForm::XYNumberEditExit);
    // The picture's mast follows the height typed, so the sensors' boxes stand where they will stand.
    connect(HeightNE, &TNumberEdit::OnValueUpdate, this,
            [this](TNumberEdit*, double height) { PaintBox->SetMastHeight(Platform->HeightFromUnits(height)); });
    connect(YNumberEdit, &TNumberEdit::OnExit, this, &TInstrumentPlatformDataForm::XYNumberEditExit);
    // Takes effect at once, without waiting for Close. The signal comes from a user's choice only,
    // not from a change made in code.
    connect(EnabledCB, &QComboBox::activated, this, [this](int index) { Carrier->SetEnabled(index == 1); });
    connect(ProfileButton, &QPushButton::clicked, this, [this] {
        if (CarrierRoleOf(Carrier) == TCarrierRole::Tower)
            ExecuteSensorProfileForm(this, Carrier);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TowerPageControl);
    layout->addLayout(MakeButtonRow(false, QStringLiteral("&Close"), "CloseButton"));
}

// Call this after anything that may have changed the platform's sensors or their selection. The
// picture is redrawn first, since UpdateButtons reads the selection from it.
void TInstrumentPlatformDataForm::Redraw()
{
    PaintBox->DrawSensorPicture();
    AddSpeedButton->setEnabled(Platform->GetSensorCount() <= MaxSensors);
    UpdateButtons();
}

// Edit needs exactly one selected sensor whose own dialog is not open. Remove is stricter for one
// sensor than for several: a single one must be deletable and not open, while with two or more the
// button is enabled regardless and RemoveSpeedButtonClick passes over those with an open dialog.
// The popup actions copy the state of the buttons.
void TInstrumentPlatformDataForm::UpdateButtons()
{
    const std::vector<TSensor*> selected = PaintBox->SelectedSensors();
    const bool one = selected.size() == 1;
    EditSpeedButton->setEnabled(one && !selected.front()->DialogOpen);
    RemoveSpeedButton->setEnabled(!selected.empty() &&
                                  (!one || (selected.front()->Deletable && !selected.front()->DialogOpen)));
    PopupMenu->actions()[0]->setEnabled(EditSpeedButton->isEnabled());
    PopupMenu->actions()[1]->setEnabled(RemoveSpeedButton->isEnabled());
}

void TInstrumentPlatformDataForm::AddSpeedButtonClick()
{
    // The height entered, committed or not, is the mast the new sensors go on, though Close writes it.
    if (!CommitPendingEdits())
        return;
    TSensorSelectionForm selection(this, Platform);
    selection.SetNewSensorTop(Platform->HeightFromUnits(HeightNE->GetValue()));
    selection.exec();
    PaintBox->SetAllSelected(false);
    Redraw();
}

// Repeats the button's conditions because the picture's EditRequested signal arrives here without
// passing through the button. The selection is cleared afterwards, so the next edit starts with a
// fresh pick.
void TInstrumentPlatformDataForm::EditSpeedButtonClick()
{
    const std::vector<TSensor*> selected = PaintBox->SelectedSensors();
    if (selected.size() != 1 || selected.front()->DialogOpen)
        return;
    selected.front()->EditProperties(Carrier, true);
    PaintBox->SetAllSelected(false);
    Redraw();
}

void TInstrumentPlatformDataForm::RemoveSpeedButtonClick()
{
    TProject* project = Carrier->GetProject();
    // Runs from the last sensor to the first, because a deletion moves the later ones down by one.
    // With sensors 0 to 3 and 1 and 3 selected, 3 goes first and index 1 still means the same
    // sensor; counting up, removing 1 would move 3 to index 2.
    for (int i = Platform->GetSensorCount() - 1; i >= 0; --i) {
        TSensor* sensor = Platform->GetSensor(i);
        if (!sensor->Selected || sensor->DialogOpen || project == nullptr)
            continue;
        // The picture must drop its pointer before the message is sent, as the sensor may no
        // longer exist when SendMessage returns.
        PaintBox->ForgetSensor(sensor);
        // Sent, not posted: the sensor is gone (when it may go) once the call returns.
        project->SendMessage(WM_USER_DELETE_OBJECT, 0, 0, sensor);
    }
    // Whatever is still selected here was skipped or not deleted; it is deselected so that the
    // dialog goes on with an empty selection.
    for (TSensor* sensor : Platform->GetSensors())
        if (sensor->Selected)
            sensor->SetSelected(false);
    Redraw();
}

// Only checks the text and, when refused, puts SavedName back in the edit; the carrier is not
// touched. A name of nothing but spaces counts as empty, yet leading spaces of an accepted name
// are kept. The opening name passes without the duplicate check, so leaving the field unchanged
// raises no message.
void TInstrumentPlatformDataForm::NameEditExit()
{
    const QString text = NameEdit->text();
    const std::string name = text.toStdString();
    if (QString(text).remove(QRegularExpression(QStringLiteral("^ +"))).isEmpty()) {
        Message(NameNotValidText);
        NameEdit->setText(QString::fromStdString(SavedName));
    } else if (name != SavedName && MapObjectNameExists(name)) {
        Message(NameExistsText);
        NameEdit->setText(QString::fromStdString(SavedName));
    }
}

// Leaving either edit sends both coordinates, converted from map units back to pixels, and moves
// the platform immediately. UndoLiveEdits takes the move back.
void TInstrumentPlatformDataForm::XYNumberEditExit()
{
    const TProject* project = Carrier->GetProject();
    const TMapGrid* grid = project != nullptr ? project->MapGrid : nullptr;
    const double x = XNumberEdit->GetValue();
    const double y = YNumberEdit->GetValue();
    Platform->SetPosition(MapToPixelOn(grid, x, y));
}

void TInstrumentPlatformDataForm::WriteBack()
{
    // Checks the name once more, so that a refused text has been replaced by SavedName before
    // SetName reads the edit.
    NameEditExit();
    Carrier->SetName(NameEdit->text().toStdString());
    Carrier->SetEnabled(EnabledCB->currentIndex() == 1);
    // The height is taken in the unit the platform had; the unit chosen here only changes how it shows.
    Platform->SetHeightInUnits(HeightNE->GetValue());
    // Must follow the height: with the unit changed first, the typed number would be read in the
    // new unit and the mast would change its real height.
    Platform->SetHeightUnits(static_cast<int8_t>(HeightUnitsCB->currentIndex()));
    Carrier->SetDialogPage(TowerPageControl->currentIndex() == 1 ? 1 : 0);
}

// Puts back what the dialog wrote while open. Height and unit are absent because only WriteBack
// sets them, and sensors added, edited or removed in the meantime stay as they are.
void TInstrumentPlatformDataForm::UndoLiveEdits()
{
    Carrier->SetEnabled(SavedEnabled);
    Carrier->RestoreName(SavedName);
    Platform->SetPosition(TDoublePoint{SavedX, SavedY});
}

// Selects all the sensors again, which matches the selected carrier and ends the single picking
// that the constructor began by deselecting them. The argument makes no difference.
void TInstrumentPlatformDataForm::StoreOnClose(bool)
{
    for (TSensor* sensor : Platform->GetSensors())
        sensor->SetSelected(true);
}

// Ctrl+A selects all sensors, Ctrl+X and Ctrl+Delete remove the selected ones, and only on the
// Sensors page. These keys stop here; on the Properties page they go to the base class like every
// other key.
void TInstrumentPlatformDataForm::keyPressEvent(QKeyEvent* event)
{
    if (TowerPageControl->currentIndex() == 0) {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (ctrl && event->key() == Qt::Key_A) {
            PaintBox->SetAllSelected(true);
            return;
        }
        if (ctrl && (event->key() == Qt::Key_X || event->key() == Qt::Key_Delete)) {
            RemoveSpeedButtonClick();
            return;
        }
    }
    TPropertyDialog::keyPressEvent(event);
}

// Shift+Tab, the Properties page and a platform without sensors keep the ordinary focus order.
bool TInstrumentPlatformDataForm::focusNextPrevChild(bool next)
{
    // On the sensors page Tab walks the sensors, not the controls.
    if (next && TowerPageControl->currentIndex() == 0 && Platform->GetSensorCount() > 0) {
        PaintBox->SelectNext();
        return true;
    }
    return TPropertyDialog::focusNextPrevChild(next);
}

void TInstrumentPlatformDataForm::closeEvent(QCloseEvent* event)
{
    // The close box is the cancelled close.
    reject();
    event->accept();
}

// Blocks until the dialog closes. True means it was accepted; a cancelled dialog and a missing
// carrier or platform both give false, the latter without showing anything.
bool ExecuteInstrumentPlatformForm(QWidget* parent, TMapObject* carrier, TSensorPlatform* platform)
{
    if (carrier == nullptr || platform == nullptr)
        return false;
    TInstrumentPlatformDataForm form(parent, carrier, platform);
    return form.exec() == QDialog::Accepted;
}

// Finds the other half of the pair from whichever object it is given: an instrument supplies its
// platform, a sensor platform its carrier. Any other kind of object gives false, and the flag is
// ignored.
bool ShowInstrumentPlatformDataForm(TMapObject& object, bool)
{
    if (auto* instrument = dynamic_cast<TInstrumentPlatform*>(&object))
        return ExecuteInstrumentPlatformForm(QApplication::activeWindow(), instrument, instrument->GetPlatform());
    if (auto* platform = dynamic_cast<TSensorPlatform*>(&object))
        return ExecuteInstrumentPlatformForm(QApplication::activeWindow(), platform->GetCarrier(), platform);
    return false;
}
