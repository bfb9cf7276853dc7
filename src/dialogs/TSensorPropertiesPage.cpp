/*
 * Builds the page of general sensor settings and moves them between the controls and the sensor. X
 * and Y act at once: each update moves the sensor's platform on the map. Name, enabled state,
 * height and offset wait in the controls until WriteBack. The constructor therefore remembers the
 * opening position and name, and UndoLiveEdits puts these back. The platform, the project and the
 * grid may each be absent, and the code then leaves out the steps that need them.
 */
#include "dialogs/TSensorPropertiesPage.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TInstrumentPlatformDataForm.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/Units.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProject.h"
#include "sensors/TSensor.h"
#include "mapobjects/GridPixels.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Lays out the controls, then fills them, then connects the handlers. The sensor is not owned and
// must outlive the page.
TSensorPropertiesPage::TSensorPropertiesPage(QWidget* parent, TSensor* sensor, const TSensorPageOptions& options)
    : QWidget(parent), SensorObject(sensor)
{
    // Null when the sensor's platform is of another kind or missing; later uses test for it.
    PlatformObject = dynamic_cast<TSensorPlatform*>(sensor->GetPlatform());
    CarrierObject = sensor->GetCarrier();
    Project = sensor->GetProject();
    const TMapGrid* grid = Project != nullptr ? Project->MapGrid : nullptr;
    const QString gridUnit = grid != nullptr ? QString::fromStdString(grid->GetUnitName()) : QString();

    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeLabel(this, "L1", QStringLiteral("Name:"), QStringLiteral("Sensor name (unique)")), 0, 0);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit);
    layout->addWidget(NameEdit, 0, 1, 1, 4);

    layout->addWidget(MakeLabel(this, "Label1", QStringLiteral("Location:")), 1, 0);
    auto* location = new QHBoxLayout;
    location->addWidget(MakeLabel(this, "L5", QStringLiteral("X:")));
    XNE = MakeNumberEdit(this, {"XNE", esDouble, 2, 2});
    location->addWidget(XNE);
    location->addWidget(MakeLabel(this, "L6", QStringLiteral("Y:")));
    YNE = MakeNumberEdit(this, {"YNE", esDouble, 2, 2});
    location->addWidget(YNE);
    GridUnitsLabel = MakeLabel(this, "GridUnitsLabel", gridUnit);
    location->addWidget(GridUnitsLabel);
    location->addStretch(1);
    layout->addLayout(location, 1, 1, 1, 4);

    // The offset is shown, never edited.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* offset = new QHBoxLayout(panel);
    offset->setContentsMargins(0, 0, 0, 0);
    offset->addWidget(MakeLabel(panel, "Label2", options.OffsetCaption,
                                QStringLiteral("Offset from tower location (distance, compass angle)")));
    OffsetNE = MakeNumberEdit(panel, {"OffsetNE", esDouble, 2, 2});
    offset->addWidget(OffsetNE);
    offset->addWidget(MakeLabel(panel, "OffsetUnitsLabel", gridUnit + QStringLiteral("  @ ")));
    AngleNE = MakeNumberEdit(panel, {"AngleNE", esDouble, 2, 2});
    offset->addWidget(AngleNE);
    offset->addWidget(MakeLabel(panel, "DegreesLabel", QStringLiteral("\u00B0")));
    if (options.EastOfNorth)
        offset->addWidget(MakeLabel(panel, "EofNLabel", QStringLiteral("E of N")));
    offset->addStretch(1);
    // Disabling the frame disables every box in it. The boxes still hold their values, and
    // WriteBack reads the offset back from them.
    panel->setEnabled(false);
    layout->addWidget(panel, 2, 1, 1, 4);

    L2 = MakeLabel(this, "L2", QStringLiteral("Height:"), QStringLiteral("Sensor height above ground"));
    layout->addWidget(L2, 3, 0);
    HNE = MakeNumberEdit(this, {"HNE", esPositiveDouble, 2, 4});
    layout->addWidget(HNE, 3, 1);
    // The sensor fills a plain list with the unit names and the current index, and the visible
    // combo box is made from that. The index is what WriteBack hands back as the height unit.
    TUnitsCombo heightUnits;
    sensor->FillUnitsCombo(heightUnits, sensor->GetHeightChannel(), 0);
    HCB = MakeUnitCombo(this, "HCB", heightUnits.Items, heightUnits.ItemIndex);
    layout->addWidget(HCB, 3, 2);

    EL = MakeLabel(this, "EL", QStringLiteral("Enabled:"), QStringLiteral("Enable/disable sensor"));
    layout->addWidget(EL, 4, 0);
    EnabledCB = MakeSwitchCombo(this, "EnabledCB", sensor->Enabled);
    layout->addWidget(EnabledCB, 4, 1);
    PlatformButton = new QPushButton(QStringLiteral("Platform..."), this);
    PlatformButton->setObjectName(QStringLiteral("PlatformButton"));
    // Inside a dialog a push button otherwise becomes a default candidate, and Enter could open
    // the platform dialog.
    PlatformButton->setAutoDefault(false);
    // The button is hidden, not left out, so the code below can enable and connect it without a
    // null test.
    if (!options.HasPlatformButton)
        PlatformButton->hide();
    layout->addWidget(PlatformButton, 4, 3);
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(5, 1);

    // The general values.
    const TDoublePoint position = PlatformObject != nullptr ? PlatformObject->GetMapPosition() : TDoublePoint{};
    // Kept as the platform gave it, in pixels, so that undo does not pass through the map
    // coordinates shown in the boxes and pick up their rounding.
    XAtOpening = position.x;
    YAtOpening = position.y;
    // Without a grid the pixel position is shown as it is, and the unit label is empty.
    const TDoublePoint mapPoint = grid != nullptr ? grid->PixelToMap(position) : position;
    XNE->SetValue(mapPoint.x);
    YNE->SetValue(mapPoint.y);
    NameAtOpening = sensor->Name;
    NameEdit->setText(QString::fromStdString(sensor->Name));
    // The name of a sensor that may not be deleted is fixed. The switch for the enabled state
    // needs that permission and GivenModeAllowed as well.
    NameEdit->setEnabled(sensor->Deletable);
    SetControlEnabled(EnabledCB, EL, sensor->GivenModeAllowed && sensor->Deletable);
    HNE->SetValue(sensor->GetHeightInUnits());
    OffsetNE->SetValue(sensor->GetOffsetDistance());
    // The angle is stored in radians and shown in degrees, so a quarter turn appears as 90.
    // WriteBack converts it back.
    AngleNE->SetValue(RadToDeg(sensor->GetOffsetAngle()));
    // Decided once, when the page is built: the button is off while the platform already has a
    // sensor dialog open.
    PlatformButton->setEnabled(PlatformObject != nullptr && !PlatformObject->HasOpenSensorDialog());

    // Connected only after the boxes are filled, so filling them cannot move the platform. Both
    // boxes share one handler, which reads X and Y together.
    connect(XNE, &TNumberEdit::OnValueUpdate, this, &TSensorPropertiesPage::XNEValueUpdate);
    connect(YNE, &TNumberEdit::OnValueUpdate, this, &TSensorPropertiesPage::XNEValueUpdate);
    connect(PlatformButton, &QPushButton::clicked, this, &TSensorPropertiesPage::PlatformButtonClick);
}

// Moves the whole platform, not this sensor alone; the sensor's offset from it stays the same.
// Without a platform the typed position has no effect.
void TSensorPropertiesPage::XNEValueUpdate()
{
    if (PlatformObject == nullptr)
        return;
    const TMapGrid* grid = Project != nullptr ? Project->MapGrid : nullptr;
    const TDoublePoint pixel = MapToPixelOn(grid, XNE->GetValue(), YNE->GetValue());
    PlatformObject->SetPosition(pixel);
}

// The window that holds the page becomes the parent of the platform dialog. Nothing happens unless
// both the carrier and the platform are known.
void TSensorPropertiesPage::PlatformButtonClick()
{
    if (PlatformObject != nullptr && CarrierObject != nullptr)
        ExecuteInstrumentPlatformForm(window(), CarrierObject, PlatformObject);
}

// X and Y are not written here because the platform already has them. Disabled controls are
// written too; they still show the values they were filled with.
void TSensorPropertiesPage::WriteBack()
{
    SensorObject->SetName(NameEdit->text().toStdString());
    // Entry 0 of the switch list means off.
    SensorObject->SetEnabled(EnabledCB->currentIndex() != 0);
    // The unit goes first because the height is read in the unit that is set: 10 typed with feet
    // chosen must be stored as 10 feet, not as 10 of the earlier unit.
    SensorObject->SetHeightUnits(static_cast<int8_t>(HCB->currentIndex()));
    SensorObject->SetHeightInUnits(HNE->GetValue());
    SensorObject->SetOffsetDistance(OffsetNE->GetValue());
    SensorObject->SetOffsetAngle(DegToRad(AngleNE->GetValue()));
}

// Puts back the position in pixels and the name, whether or not they were changed. The other
// settings need no undo here, as the page does not touch them before WriteBack.
void TSensorPropertiesPage::UndoLiveEdits()
{
    if (PlatformObject != nullptr)
        PlatformObject->SetPosition(TDoublePoint{XAtOpening, YAtOpening});
    SensorObject->RestoreName(NameAtOpening);
}
