/*
 * Builds a one-page dialog over a TProfile and carries its settings to the controls and back. The
 * constructor makes the controls, fills them from the profile and only then connects the handlers,
 * so the handlers are also called once by hand to set the first state. Edits stay in the controls
 * until WriteBack passes them to the profile, with units ahead of the numbers they belong to. The
 * two functions at the end find the profile behind a tower or take it directly, and run the dialog
 * modally.
 */
#include "dialogs/TSensorProfileForm.h"

#include "atmosphere/TProfile.h"
#include "controls/TWrappedLabel.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "platforms/TInstrumentTower.h"
#include "sensors/SensorKinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The place in this list is the number stored in the profile: 0 for C, 1 for K, 2 for F. Changing
// the order would change the meaning of stored settings.
constexpr std::array<std::string_view, 3> TemperatureUnitChoices = {"C", "K", "F"};

QLabel* PlusMinus(QWidget* parent)
{
    return new QLabel(QStringLiteral("\u00B1"), parent);
}

} // namespace

// The profile is not owned and must outlive the dialog, as the handlers and WriteBack use it
// directly.
TSensorProfileForm::TSensorProfileForm(QWidget* parent, TProfile* profile)
    : TPropertyDialog(parent, "TSensorProfileForm", "IDH_PROFILES"), Profile(profile)
{
    Watch(profile);
    setWindowTitle(QStringLiteral("Profile Data"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* cts = new QWidget(PageControl);
    cts->setObjectName(QStringLiteral("CTS"));
    auto* grid = new QGridLayout(cts);

    // The three number boxes of the upper rows share these settings and differ only in name, so
    // one copy is renamed before each box is made.
    const TNumberRow plain{"", esPositiveDouble, 2, 3, false, false};
    grid->addWidget(new QLabel(QStringLiteral("Wind speed uncertainty:"), cts), 0, 0);
    grid->addWidget(PlusMinus(cts), 0, 1);
    TNumberRow row = plain;
    row.Name = "DUNE";
    DUNE = MakeNumberEdit(cts, row);
    grid->addWidget(DUNE, 0, 2);
    // The list opens at the profile's own unit, which is also the unit in which the number is
    // fetched further down. No handler converts the number when another unit is chosen: 0.5 stays
    // 0.5 and is stored in the new unit.
    DUCB = MakeUnitCombo(cts, "DUCB", SpeedUnitNames, profile->SpeedUncertaintyUnits);
    grid->addWidget(DUCB, 0, 3);

    grid->addWidget(new QLabel(QStringLiteral("Temperature uncertainty:"), cts), 1, 0);
    grid->addWidget(PlusMinus(cts), 1, 1);
    row.Name = "DTNE";
    DTNE = MakeNumberEdit(cts, row);
    grid->addWidget(DTNE, 1, 2);
    DTCB = MakeUnitCombo(cts, "DTCB", TemperatureUnitChoices, profile->TemperatureUncertaintyUnits);
    grid->addWidget(DTCB, 1, 3);

    // A threshold has no plus-minus sign, so column 1 stays empty here and the number box still
    // lines up with those above.
    grid->addWidget(new QLabel(QStringLiteral("Ignore wind speeds below:"), cts), 2, 0);
    row.Name = "MUNE";
    MUNE = MakeNumberEdit(cts, row);
    grid->addWidget(MUNE, 2, 2);
    MUCB = MakeUnitCombo(cts, "MUCB", SpeedUnitNames, profile->MinimumSpeedUnits);
    grid->addWidget(MUCB, 2, 3);

    // The item's place is the weighting stored in the profile: 0 constant, 1 for 1/Z, 2 for 1/Z^2.
    // WriteBack passes the index on unchanged.
    TWRG = new TRadioGroup(cts, "TWRG", QStringLiteral("Temperature weighting"),
                           {QStringLiteral("Constant"), QStringLiteral("1/Z"), QStringLiteral("1/Z^2")}, 3);
    grid->addWidget(TWRG, 3, 0, 1, 4);

    auto* zo = new QGroupBox(QStringLiteral("Zo options"), cts);
    zo->setObjectName(QStringLiteral("GroupBox1"));
    auto* zoGrid = new QGridLayout(zo);
    ZoLimitsCB = new QCheckBox(QStringLiteral("Impose limits"), zo);
    ZoLimitsCB->setObjectName(QStringLiteral("ZoLimitsCB"));
    zoGrid->addWidget(ZoLimitsCB, 0, 0);
    ZoMinL = MakeLabel(zo, "ZoMinL", QStringLiteral("Min:"));
    zoGrid->addWidget(ZoMinL, 0, 1);
    ZoMinNE = MakeNumberEdit(zo, {"ZoMinNE", esPositiveDouble, 2, 3, true, true, 1e-8, 1.0});
    zoGrid->addWidget(ZoMinNE, 0, 2);
    ZoMaxL = MakeLabel(zo, "ZoMaxL", QStringLiteral("Max:"));
    zoGrid->addWidget(ZoMaxL, 0, 3);
    ZoMaxNE = MakeNumberEdit(zo, {"ZoMaxNE", esPositiveDouble, 2, 4, true, true, 1e-8, 1.0});
    zoGrid->addWidget(ZoMaxNE, 0, 4);
    // Both radio buttons have the group box as parent, which makes Qt keep exactly one of them
    // checked once a choice is made. The code relies on this: WriteBack asks only the "Given"
    // button and the note only the "Unknown" one.
    ZoUnknownRB = new QRadioButton(QStringLiteral("Unknown (calculate)"), zo);
    ZoUnknownRB->setObjectName(QStringLiteral("ZoUnknownRB"));
    zoGrid->addWidget(ZoUnknownRB, 1, 0, 1, 2);
    ZoGivenRB = new QRadioButton(QStringLiteral("Given (map Surface)"), zo);
    ZoGivenRB->setObjectName(QStringLiteral("ZoGivenRB"));
    zoGrid->addWidget(ZoGivenRB, 1, 2, 1, 3);
    // Its lines show whole at the dialog's own size.
    ZoFitNoteL = new TWrappedLabel(zo);
    ZoFitNoteL->setObjectName(QStringLiteral("ZoFitNoteL"));
    zoGrid->addWidget(ZoFitNoteL, 2, 0, 1, 5);
    grid->addWidget(zo, 4, 0, 1, 4);
    // The empty row below the group takes up any spare height, so the rows above keep together at
    // the top.
    grid->setRowStretch(5, 1);
    PageControl->addTab(cts, QStringLiteral("&Calculations"));

    DUNE->SetValue(profile->GetSpeedUncertaintyInUnits());
    DTNE->SetValue(profile->GetTemperatureUncertaintyInUnits());
    MUNE->SetValue(profile->GetMinimumSpeedInUnits());
    // With no temperature sensor there is nothing to weight: the group is disabled and shows no
    // choice (-1), and WriteBack then leaves the profile's weighting as it was.
    const bool weighted = profile->GetTemperatureSensorCount() > 0;
    TWRG->setEnabled(weighted);
    TWRG->SetItemIndex(weighted ? profile->TemperatureWeighting : -1);
    ZoLimitsCB->setChecked(profile->ZoLimited);
    ZoMinNE->SetValue(profile->ZoMinimum);
    ZoMaxNE->SetValue(profile->ZoMaximum);
    // Called by hand because setChecked does not send clicked, the signal this handler is
    // connected to below.
    ZoLimitsCBClick();
    (profile->IsZoGiven() ? ZoGivenRB : ZoUnknownRB)->setChecked(true);
    // The toggled signal is not connected yet, so the note's first state has to be set here.
    ShowZoFitNote();

    connect(ZoLimitsCB, &QCheckBox::clicked, this, &TSensorProfileForm::ZoLimitsCBClick);
    // One button is enough: choosing "Given" switches "Unknown" off, which is a toggle too.
    connect(ZoUnknownRB, &QRadioButton::toggled, this, &TSensorProfileForm::ShowZoFitNote);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(MakeButtonRow());
}

// Only enables or disables the two boxes and their labels. The numbers stay in them, so switching
// the limits off and on again loses nothing typed.
void TSensorProfileForm::ZoLimitsCBClick()
{
    const bool on = ZoLimitsCB->isChecked();
    SetControlEnabled(ZoMinNE, ZoMinL, on);
    SetControlEnabled(ZoMaxNE, ZoMaxL, on);
}

void TSensorProfileForm::ShowZoFitNote()
{
    // Only a profile fit calculates Zo; with fewer wind heights the profile makes none, and nothing else
    // would tell why the map surface's Zo is used.
    const int heights = Profile->WindSensorCount;
    // Both conditions are needed: with "Given" chosen no fit is asked for, and with enough wind
    // heights the fit can be made.
    const bool shown = ZoUnknownRB->isChecked() && heights < TProfile::FitHeights;
    // The note is hidden before the early return, so an earlier text cannot stay on the page after
    // the choice changes.
    ZoFitNoteL->setVisible(shown);
    if (!shown)
        return;
    // The count is written as "none" when it is zero, so the sentence ends "this tower has none".
    ZoFitNoteL->setText(QStringLiteral("Zo is calculated only by a profile fit, which needs measured wind speeds at "
                                       "%1 heights; this tower has %2. Until it has them, the wind model takes "
                                       "the map surface's Zo (or a sonic anemometer's).")
                            .arg(TProfile::FitHeights)
                            .arg(heights == 0 ? QStringLiteral("none") : QString::number(heights)));
}

// Copies every control to the profile in a fixed order, because some setters affect what later
// ones mean or overwrite.
void TSensorProfileForm::WriteBack()
{
    if (TWRG->isEnabled() && TWRG->ItemIndex() >= 0)
        Profile->SetTemperatureWeighting(static_cast<uint8_t>(TWRG->ItemIndex()));
    // Units first: each number is read in the unit chosen with it.
    Profile->SetSpeedUncertaintyUnits(static_cast<uint8_t>(DUCB->currentIndex()));
    Profile->SetTemperatureUncertaintyUnits(static_cast<uint8_t>(DTCB->currentIndex()));
    Profile->SetMinimumSpeedUnits(static_cast<uint8_t>(MUCB->currentIndex()));
    Profile->SetSpeedUncertaintyInUnits(DUNE->GetValue());
    Profile->SetTemperatureUncertaintyInUnits(DTNE->GetValue());
    Profile->SetMinimumSpeedInUnits(MUNE->GetValue());
    // Switching the limits off resets them; the values shown are written after it.
    Profile->SetZoLimited(ZoLimitsCB->isChecked());
    // Written even when the limits are off and the boxes disabled, so the profile keeps the
    // figures for the next time the limits are switched on.
    Profile->SetZoMinimum(ZoMinNE->GetValue());
    Profile->SetZoMaximum(ZoMaxNE->GetValue());
    Profile->SetZoGiven(ZoGivenRB->isChecked() ? 1 : 0);
}

// Stores page 1 however the dialog closes, as there is only one page.
void TSensorProfileForm::StoreOnClose(bool)
{
    Profile->SetDialogPage(1);
}

// Takes a profile or the tower that holds one. A null object, another kind of object or a tower
// without a profile gives false without showing anything, which the caller cannot tell from
// Cancel.
bool ExecuteSensorProfileForm(QWidget* parent, TMapObject* object)
{
    TProfile* profile = dynamic_cast<TProfile*>(object);
    if (auto* tower = dynamic_cast<TInstrumentTower*>(object))
        profile = dynamic_cast<TProfile*>(tower->Profile);
    // Checked after both casts, since the tower's own profile pointer may be null as well.
    if (profile == nullptr)
        return false;
    TSensorProfileForm form(parent, profile);
    return form.exec() == QDialog::Accepted;
}

// The same dialog for callers that have a reference and no parent window; the active window
// becomes the parent. The flag is not used.
bool ShowSensorProfileForm(TMapObject& object, bool)
{
    return ExecuteSensorProfileForm(QApplication::activeWindow(), &object);
}
