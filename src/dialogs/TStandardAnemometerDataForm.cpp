/*
 * Runs two modal dialogs over the same kind of sensor, one for speed and direction and a smaller
 * one for speed alone. Each constructor builds the measurement page, loads the sensor's values in
 * their stored units, and matches the labels to the mode before it connects the mode's signal. The
 * sensor's output is written only in WriteBack, where each unit must be set before the number that
 * is read in it. The two Show functions check the object's type and report whether the dialog was
 * accepted.
 */
#include "dialogs/TStandardAnemometerDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/Units.h"
#include "sensors/TAnemometer.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <array>
#include <string_view>

namespace {
constexpr int SpeedChannel = 1;
constexpr int DirectionChannel = 2;
} // namespace

TStandardAnemometerDataForm::TStandardAnemometerDataForm(QWidget* parent, TAnemometer* sensor)
    : TSensorPagesForm(parent, sensor, "TStandardAnemometerDataForm", "IDH_SLOWANEMOMETER",
                       {QStringLiteral("Tower offset:"), true, true}),
      Sensor(sensor)
{
    QWidget* page = AddPage("MeasurementTabSheet", QStringLiteral("&Measurement"));
    QGridLayout* grid = AddGroup(page, "OutputGB", QStringLiteral("Sensor output"), &OutputGB);
    ModeRG = AddModeRow(grid, OutputGB, sensor->GivenMode);
    // A sensor whose mode is fixed still shows it, but the choice is greyed.
    ModeRG->setEnabled(sensor->GivenModeAllowed);

    VL1 = MakeLabel(OutputGB, "VL1", QStringLiteral("Wind speed:"));
    // The lambda gives the row its unit list and also keeps the pointer in SUCB, which WriteBack
    // reads later. The direction and offset rows do the same with AUCB and OAUCB.
    VNE1 = AddValueRow(grid, 1, VL1, {"VNE1", esDouble, 2, 4},
                       [&] { return SUCB = ChannelUnitCombo(OutputGB, "SUCB", SpeedChannel); });
    VL2 = MakeLabel(OutputGB, "VL2", QStringLiteral("Direction:"));
    VNE2 = AddValueRow(
        grid, 2, VL2, {"VNE2", esDouble, 1, 4},
        [&] { return AUCB = ChannelUnitCombo(OutputGB, "AUCB", DirectionChannel); }, "ENL");
    DirectionOffsetNE = AddValueRow(
        grid, 3, MakeLabel(OutputGB, "Label3", QStringLiteral("Offset:")), {"DirectionOffsetNE", esDouble, 1, 4},
        [&] { return OAUCB = MakeUnitCombo(OutputGB, "OAUCB", SensorAngleUnits, sensor->OffsetUnits); }, "Label5");
    grid->setColumnStretch(2, 1);

    VNE1->SetValue(sensor->GetSpeedInUnits());
    // Each angle is shown in its own unit, so direction and offset may differ. WriteBack goes the
    // other way with SensorAngleStored.
    VNE2->SetValue(SensorAngleShown(sensor->ApparentDirection, sensor->DirectionUnits));
    DirectionOffsetNE->SetValue(SensorAngleShown(sensor->DirectionOffset, sensor->OffsetUnits));
    // A sensor that cannot be deleted (the atmosphere's own) is edited elsewhere: its output, height and
    // switch are shown greyed.
    const bool editable = sensor->Deletable;
    // Disabling the group also makes the lists inside it report themselves as disabled, so
    // WriteBack then leaves the speed and direction units alone.
    OutputGB->setEnabled(editable);
    SetControlEnabled(PropertiesTabSheet->HNE, PropertiesTabSheet->L2, editable);
    PropertiesTabSheet->HCB->setEnabled(editable);
    SetControlEnabled(PropertiesTabSheet->EnabledCB, PropertiesTabSheet->EL, editable);

    // Called once by hand, because no click has happened yet and the rows must match the mode the
    // sensor opens with.
    ModeRGClick();
    connect(ModeRG, &TRadioGroup::Clicked, this, &TStandardAnemometerDataForm::ModeRGClick);
    // Any stored page other than 0 becomes 1: a DialogPage of 3 gives 1.
    Finish(sensor->DialogPage != 0 ? 1 : 0);
}

void TStandardAnemometerDataForm::ModeRGClick()
{
    // In mode Unknown the values are the model's: only their units are chosen.
    const bool measured = ModeRG->ItemIndex() == 0;
    // The boxes are only hidden; they keep their numbers, and WriteBack still passes them on.
    VNE1->setVisible(measured);
    VNE2->setVisible(measured);
    VL1->setText(measured ? QStringLiteral("Wind speed:") : QStringLiteral("Speed units:"));
    VL2->setText(measured ? QStringLiteral("Direction:") : QStringLiteral("Direction units:"));
}

void TStandardAnemometerDataForm::WriteBack()
{
    // With no mode picked ItemIndex may be negative; the lower bound turns that into mode 0
    // instead of letting the cast wrap -1 to 255.
    Sensor->SetGivenMode(static_cast<uint8_t>(std::max(0, ModeRG->ItemIndex())));
    PropertiesTabSheet->WriteBack();
    // The units first, so that each number is read in the unit chosen beside it.
    if (SUCB->isEnabled())
        Sensor->SetSpeedUnits(static_cast<int8_t>(SUCB->currentIndex()));
    if (AUCB->isEnabled())
        Sensor->SetDirectionUnits(static_cast<int8_t>(AUCB->currentIndex()));
    Sensor->SetOffsetUnits(static_cast<int8_t>(OAUCB->currentIndex()));
    // The unit is read back from the sensor rather than from the list, so the angle is converted
    // with the unit the sensor now holds. This is why SetOffsetUnits must come first.
    Sensor->SetDirectionOffset(SensorAngleStored(DirectionOffsetNE->GetValue(), Sensor->OffsetUnits));
    Sensor->SetSpeedInUnits(VNE1->GetValue());
    // The direction follows the same pattern and relies on SetDirectionUnits having run above, or
    // on the old unit if its list was disabled.
    Sensor->SetDirection(SensorAngleStored(VNE2->GetValue(), Sensor->DirectionUnits));
}

// Built in the same order as the larger dialog, but without the direction and offset rows and
// without greying the output of a sensor that cannot be deleted.
TCupAnemometerDataForm::TCupAnemometerDataForm(QWidget* parent, TAnemometer* sensor)
    : TSensorPagesForm(parent, sensor, "TCupAnemometerDataForm", "IDH_SLOWANEMOMETER",
                       {QStringLiteral("Tower offset:"), false, true}),
      Sensor(sensor)
{
    QWidget* page = AddPage("MeasurementTabSheet", QStringLiteral("&Measurement"));
    QGridLayout* grid = AddGroup(page, "OutputGB", QStringLiteral("Sensor output"), &OutputGB);
    ModeRG = AddModeRow(grid, OutputGB, sensor->GivenMode);
    ModeRG->setEnabled(sensor->GivenModeAllowed);
    VL1 = MakeLabel(OutputGB, "VL1", QStringLiteral("Wind speed:"));
    VNE1 = AddValueRow(grid, 1, VL1, {"VNE1", esDouble, 2, 4},
                       [&] { return UCB1 = ChannelUnitCombo(OutputGB, "UCB1", SpeedChannel); });
    grid->setColumnStretch(2, 1);

    VNE1->SetValue(sensor->GetSpeedInUnits());
    ModeRGClick();
    connect(ModeRG, &TRadioGroup::Clicked, this, &TCupAnemometerDataForm::ModeRGClick);
    Finish(sensor->DialogPage != 0 ? 1 : 0);
}

void TCupAnemometerDataForm::ModeRGClick()
{
    // Index 0 is the measured mode; in the other mode the row serves only to choose the unit, and
    // its label says so.
    const bool measured = ModeRG->ItemIndex() == 0;
    VNE1->setVisible(measured);
    VL1->setText(measured ? QStringLiteral("Wind speed:") : QStringLiteral("Speed units:"));
}

void TCupAnemometerDataForm::WriteBack()
{
    Sensor->SetGivenMode(static_cast<uint8_t>(std::max(0, ModeRG->ItemIndex())));
    PropertiesTabSheet->WriteBack();
    // The unit goes in before the speed: if 5 is shown and another unit is picked, the sensor
    // receives 5 in the new unit.
    if (UCB1->isEnabled())
        Sensor->SetSpeedUnits(static_cast<int8_t>(UCB1->currentIndex()));
    Sensor->SetSpeedInUnits(VNE1->GetValue());
}

// False means either that the object is not an anemometer or that the dialog was cancelled; the
// caller cannot tell which. The second argument is ignored.
bool ShowStandardAnemometerDataForm(TMapObject& object, bool)
{
    auto* sensor = dynamic_cast<TAnemometer*>(&object);
    if (sensor == nullptr)
        return false;
    TStandardAnemometerDataForm form(QApplication::activeWindow(), sensor);
    return form.exec() == QDialog::Accepted;
}

bool ShowCupAnemometerDataForm(TMapObject& object, bool)
{
    // The cast accepts the same class as above, so choosing the dialog that fits the sensor is
    // left to the caller.
    auto* sensor = dynamic_cast<TAnemometer*>(&object);
    if (sensor == nullptr)
        return false;
    TCupAnemometerDataForm form(QApplication::activeWindow(), sensor);
    return form.exec() == QDialog::Accepted;
}
