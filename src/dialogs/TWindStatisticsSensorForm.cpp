/*
 * Edits which of three turbulence ratios a sensor measures and their values. The three ratios run
 * through parallel arrays of boxes, edits and labels, where index i is also the sensor's component
 * index. SCBClick makes each edit's enabled state follow its box, and WriteBack reads that state,
 * not the box, to decide what is measured. The constructor therefore runs SCBClick once for all
 * ratios before it connects the boxes.
 */
#include "dialogs/TWindStatisticsSensorForm.h"

#include "dialogs/DialogControls.h"
#include "sensors/TWindStatisticsSensor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// The object names, captions and default value from which one ratio's box, label and edit are
// built.
struct TRatioRow
{
    const char* Box;
    const char* BoxCaption;
    const char* Label;
    const char* Caption;
    const char* Edit;
    double Default;
};
// The order is fixed: row i is matched with component i and with Ratios[i] of the sensor, so
// swapping two rows would store values under the wrong ratio.
constexpr std::array<TRatioRow, 3> RatioRows{{
    {"SUCB", "Su/u*", "VL1", "SigmaU/u*:", "VNE1", 2.5},
    {"SVCB", "Sv/u*", "VL2", "SigmaV/u*:", "VNE2", 2.0},
    {"SWCB", "Sw/u*", "VL3", "SigmaW/u*:", "VNE3", 1.25},
}};
} // namespace

TWindStatisticsSensorForm::TWindStatisticsSensorForm(QWidget* parent, TWindStatisticsSensor* sensor)
    : TSensorPagesForm(parent, sensor, "TWindStatisticsSensorForm", "IDH_FASTANEMOMETER"), Sensor(sensor)
{
    QWidget* page = AddPage("MeasurementTabSheet", QStringLiteral("&Measurement"));
    QGroupBox* output = nullptr;
    QGridLayout* grid =
        AddGroup(page, "OutputGB", QStringLiteral("Sensor output (in wind-following coordinates)"), &output);
    grid->addWidget(MakeLabel(output, "ML", QStringLiteral("Measured ratios:")), 0, 0);
    auto* boxes = new QGroupBox(output);
    boxes->setObjectName(QStringLiteral("RGB"));
    auto* boxRow = new QHBoxLayout(boxes);
    grid->addWidget(boxes, 0, 1, 1, 2);
    // Grid row 0 holds the boxes, so ratio i goes into row i + 1: SigmaW/u*, at index 2, stands in
    // row 3.
    for (size_t i = 0; i < RatioRows.size(); ++i) {
        const TRatioRow& row = RatioRows[i];
        Boxes[i] = new QCheckBox(QString::fromLatin1(row.BoxCaption), boxes);
        Boxes[i]->setObjectName(QString::fromLatin1(row.Box));
        boxRow->addWidget(Boxes[i]);
        Labels[i] = MakeLabel(output, row.Label, QString::fromLatin1(row.Caption));
        grid->addWidget(Labels[i], static_cast<int>(i) + 1, 0);
        Edits[i] = MakeNumberEdit(output, {row.Edit, esPositiveDouble, 2, 4});
        Edits[i]->SetDefaultValue(row.Default);
        // Only a starting value: SCBClick(true) below replaces it with the stored ratio or a
        // blank.
        Edits[i]->SetValue(row.Default);
        grid->addWidget(Edits[i], static_cast<int>(i) + 1, 1);
    }
    grid->setColumnStretch(2, 1);
    SUCB = Boxes[0];
    SVCB = Boxes[1];
    SWCB = Boxes[2];
    VNE1 = Edits[0];
    VNE2 = Edits[1];
    VNE3 = Edits[2];

    // The sensor records what is unknown, the box what is measured, hence the negation.
    for (int i = 0; i < 3; ++i)
        Boxes[i]->setChecked(!sensor->IsComponentUnknown(i));
    // All edits are forced through here. With false, a ticked ratio whose edit is already enabled
    // would be skipped and show its default, say 2.5, instead of a stored 1.9.
    SCBClick(true);
    for (QCheckBox* box : Boxes)
        connect(box, &QCheckBox::clicked, this, [this] { SCBClick(false); });
    Finish(sensor->DialogPage != 0 ? 1 : 0);
}

void TWindStatisticsSensorForm::SCBClick(bool all)
{
    // A ticked ratio shows the sensor's stored value; an unticked one is the model's and shows none.
    for (size_t i = 0; i < Boxes.size(); ++i) {
        // The edit's enabled state still tells how the box stood before the click. Ticking only
        // the second box finds edit 1 disabled and loads Ratios[1], while edits 0 and 2 agree with
        // their boxes and are skipped.
        const bool measured = Boxes[i]->isChecked();
        if (!all && measured == Edits[i]->isEnabled())
            continue; // a number typed in a ratio that stays measured is kept
        SetControlEnabled(Edits[i], Labels[i], measured);
        if (measured)
            Edits[i]->SetValue(Sensor->Ratios[i]);
        else
            Edits[i]->setText(QStringLiteral(" "));
    }
}

void TWindStatisticsSensorForm::WriteBack()
{
    PropertiesTabSheet->WriteBack();
    // This relies on SCBClick having run after the last change of a box, which the clicked
    // connections see to.
    for (int i = 0; i < 3; ++i)
        Sensor->SetComponentUnknown(i, !Edits[i]->isEnabled());
    // A disabled edit holds a blank, so its content is not passed on as a ratio.
    if (VNE1->isEnabled())
        Sensor->SetSigmaURatio(VNE1->GetValue());
    if (VNE2->isEnabled())
        Sensor->SetSigmaVRatio(VNE2->GetValue());
    if (VNE3->isEnabled())
        Sensor->SetSigmaWRatio(VNE3->GetValue());
}

bool ShowWindStatisticsSensorForm(TMapObject& object, bool)
{
    auto* sensor = dynamic_cast<TWindStatisticsSensor*>(&object);
    if (sensor == nullptr)
        return false;
    TWindStatisticsSensorForm form(QApplication::activeWindow(), sensor);
    return form.exec() == QDialog::Accepted;
}
