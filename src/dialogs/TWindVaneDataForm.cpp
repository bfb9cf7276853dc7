#include "dialogs/TWindVaneDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/Units.h"
#include "sensors/TWindVane.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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
    grid->addWidget(MakeLabel(OutputGB, "ML", QStringLiteral("Mode:")), 0, 0);
    ModeRG =
        new TRadioGroup(OutputGB, "ModeRG", QString(), {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
    ModeRG->SetItemIndex(sensor->GivenMode);
    ModeRG->setEnabled(sensor->GivenModeAllowed);
    grid->addWidget(ModeRG, 0, 1, 1, 2);

    DL = MakeLabel(OutputGB, "DL", QStringLiteral("Direction:"));
    grid->addWidget(DL, 1, 0);
    QHBoxLayout* direction = Row(grid, 1, 1);
    ANE = MakeNumberEdit(OutputGB, {"ANE", esDouble, 1, 5});
    direction->addWidget(ANE);
    AUCB = MakeUnitCombo(OutputGB, "AUCB", SensorAngleUnits, sensor->DirectionUnits);
    direction->addWidget(AUCB);
    direction->addWidget(MakeLabel(OutputGB, "ENL", QStringLiteral("East of North")));
    direction->addStretch(1);

    grid->addWidget(MakeLabel(OutputGB, "Label3", QStringLiteral("Offset:")), 2, 0);
    QHBoxLayout* offset = Row(grid, 2, 1);
    ONE = MakeNumberEdit(OutputGB, {"ONE", esDouble, 1, 5});
    offset->addWidget(ONE);
    OUCB = MakeUnitCombo(OutputGB, "OUCB", SensorAngleUnits, sensor->OffsetUnits);
    offset->addWidget(OUCB);
    offset->addWidget(MakeLabel(OutputGB, "Label4", QStringLiteral("East of North")));
    offset->addStretch(1);
    grid->setColumnStretch(2, 1);

    ANE->SetValue(SensorAngleShown(sensor->ApparentDirection, sensor->DirectionUnits));
    ONE->SetValue(SensorAngleShown(sensor->DirectionOffset, sensor->OffsetUnits));
    ModeRGClick();
    connect(ModeRG, &TRadioGroup::Clicked, this, &TWindVaneDataForm::ModeRGClick);
    Finish(sensor->DialogPage != 0 ? 1 : 0);
}

void TWindVaneDataForm::ModeRGClick()
{
    // In mode Unknown the direction is the model's: only its unit is chosen.
    const bool measured = ModeRG->ItemIndex() == 0;
    ANE->setVisible(measured);
    DL->setText(measured ? QStringLiteral("Direction:") : QStringLiteral("Dir. units:"));
}

void TWindVaneDataForm::WriteBack()
{
    Sensor->SetGivenMode(static_cast<uint8_t>(std::max(0, ModeRG->ItemIndex())));
    PropertiesTabSheet->WriteBack();
    Sensor->SetDirectionUnits(static_cast<int8_t>(AUCB->currentIndex()));
    Sensor->SetOffsetUnits(static_cast<int8_t>(OUCB->currentIndex()));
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
