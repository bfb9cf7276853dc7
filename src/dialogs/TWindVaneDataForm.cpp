/*
 * Edits a wind vane's mode, direction and offset, the two angles each shown in a unit of its own.
 * The constructor converts the stored angles to their units for display, and WriteBack converts
 * the typed numbers back by the units just chosen. ModeRGClick only changes what is visible, so
 * the direction edit keeps its number in either mode.
 */
#include "dialogs/TWindVaneDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/Units.h"
#include "sensors/TWindVane.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <array>
#include <string_view>

TWindVaneDataForm::TWindVaneDataForm(QWidget* parent, TWindVane* sensor)
    : TSensorPagesForm(parent, sensor, "TWindVaneDataForm", "IDH_SLOWANEMOMETER",
                       {QStringLiteral("Tower offset:"), true, true}),
      Sensor(sensor)
{
    QWidget* page = AddPage("MeasurementTabSheet", QStringLiteral("&Measurement"));
    QGridLayout* grid = AddGroup(page, "OutputGB", QStringLiteral("Wind direction"), &OutputGB);
    ModeRG = AddModeRow(grid, OutputGB, sensor->GivenMode);
    // Where the sensor does not allow a choice of mode, the group still shows the mode but cannot
    // be changed.
    ModeRG->setEnabled(sensor->GivenModeAllowed);

    DL = MakeLabel(OutputGB, "DL", QStringLiteral("Direction:"));
    // The lambda builds the unit combo box and also keeps it in AUCB, from which WriteBack reads
    // the unit.
    ANE = AddValueRow(
        grid, 1, DL, {"ANE", esDouble, 1, 5},
        [&] { return AUCB = MakeUnitCombo(OutputGB, "AUCB", SensorAngleUnits, sensor->DirectionUnits); }, "ENL");
    ONE = AddValueRow(
        grid, 2, MakeLabel(OutputGB, "Label3", QStringLiteral("Offset:")), {"ONE", esDouble, 1, 5},
        [&] { return OUCB = MakeUnitCombo(OutputGB, "OUCB", SensorAngleUnits, sensor->OffsetUnits); }, "Label4");
    grid->setColumnStretch(2, 1);

    ANE->SetValue(SensorAngleShown(sensor->ApparentDirection, sensor->DirectionUnits));
    ONE->SetValue(SensorAngleShown(sensor->DirectionOffset, sensor->OffsetUnits));
    // Called once by hand so that the label and the edit fit the sensor's mode before the first
    // click.
    ModeRGClick();
    connect(ModeRG, &TRadioGroup::Clicked, this, &TWindVaneDataForm::ModeRGClick);
    Finish(sensor->DialogPage != 0 ? 1 : 0);
}

void TWindVaneDataForm::ModeRGClick()
{
    // In mode Unknown the direction is the model's: only its unit is chosen.
    const bool measured = ModeRG->ItemIndex() == 0;
    // Hiding the edit does not clear it: going to Unknown and back shows the same number again.
    ANE->setVisible(measured);
    DL->setText(measured ? QStringLiteral("Direction:") : QStringLiteral("Dir. units:"));
}

void TWindVaneDataForm::WriteBack()
{
    // No chosen item gives -1, which would wrap to 255 in the unsigned byte; it is raised to 0
    // first.
    Sensor->SetGivenMode(static_cast<uint8_t>(std::max(0, ModeRG->ItemIndex())));
    PropertiesTabSheet->WriteBack();
    // Both units must be set before the angles, since the conversions below read them from the
    // sensor. Typed numbers thus count in the newly chosen unit: 90 stays 90 when the unit is
    // changed, but is stored as another angle.
    Sensor->SetDirectionUnits(static_cast<int8_t>(AUCB->currentIndex()));
    Sensor->SetOffsetUnits(static_cast<int8_t>(OUCB->currentIndex()));
    // The direction is written in mode Unknown too, from the hidden edit.
    Sensor->SetDirection(SensorAngleStored(ANE->GetValue(), Sensor->DirectionUnits));
    Sensor->SetDirectionOffset(SensorAngleStored(ONE->GetValue(), Sensor->OffsetUnits));
}

bool ShowWindVaneDataForm(TMapObject& object, bool)
{
    auto* sensor = dynamic_cast<TWindVane*>(&object);
    if (sensor == nullptr)
        return false;
    TWindVaneDataForm form(QApplication::activeWindow(), sensor);
    return form.exec() == QDialog::Accepted;
}
