/*
 * Loads one point source into the shared point source pages and writes the edits back when the
 * dialog closes with OK. The constructor keeps copies of what may change while the form shows,
 * fills the controls and connects the handlers last. From then on the group index, the display
 * flag and the icon size go straight to the source, while the other numbers wait for WriteBack().
 * Cancel runs UndoLiveEdits() instead, and StoreOnClose() follows either way.
 */
#include "dialogs/TPointSourceDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "dispersion/TPointSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <cmath>

TPointSourceDataForm::TPointSourceDataForm(QWidget* parent, TPointSource* source)
    : TPointSourceFormBase(parent, source, "TPointSourceDataForm", "IDH_POINTSOURCE"),
      ShowGroupAtOpening(source->ShowGroupIndex), GroupAtOpening(source->GroupIndex),
      PositionAtOpening(source->GetMapPosition()), IconAtOpening(source->IconSize),
      JetSpeedAtOpening(source->JetSpeed), JetAltitudeAtOpening(source->JetAltitude),
      JetAzimuthAtOpening(source->JetAzimuth)
{
    Watch(source);
    NameEdit->setText(QString::fromStdString(source->GetDisplayName()));
    ShowGroupIDCB->setChecked(source->ShowGroupIndex);
    // The flag needs a group to act on, so the box stays locked while the index is below 1.
    ShowGroupIDCB->setEnabled(source->GroupIndex >= 1);
    HNE->SetValue(source->GetHeightInUnits());
    GINE->SetValue(source->GroupIndex);
    JetSpeedNE->SetValue(source->GetJetSpeedInUnits());
    // The source holds its angles in radians and the edits show degrees: a quarter turn of about
    // 1.5708 appears as 90.
    JetAltitudeNE->SetValue(RadToDeg(source->JetAltitude));
    JetAzimuthNE->SetValue(RadToDeg(source->JetAzimuth));
    EnabledCB->setCurrentIndex(source->Enabled ? 1 : 0);
    HasJetCB->setCurrentIndex(source->JetRelease ? 1 : 0);
    HUCB->setCurrentIndex(source->HeightUnit);
    JSUCB->setCurrentIndex(source->JetSpeedUnit);
    IconRG->SetItemIndex(source->IconSize);
    ModeRG->SetItemIndex(source->GivenMode != 0 ? 1 : 0);
    // Called by hand, because the handlers are connected only at the end of the constructor.
    ModeRGClick();

    TSpeciesChecks checks{};
    for (int s = 0; s < OfferedSpeciesCount; ++s) {
        const bool emits = source->EmitsTracer(s);
        checks[static_cast<std::size_t>(s)] = emits;
        TSpeciesRates::TEntry& entry = Species->Work[static_cast<std::size_t>(s)];
        // Only species the source emits overwrite their working entry; the others keep the rate
        // and units that Species gave them, which apply if the species is ticked later.
        if (emits) {
            entry.Mass = static_cast<uint8_t>(source->GetMassUnit(s));
            entry.Time = static_cast<uint8_t>(source->GetTimeUnit(s));
            entry.Rate = source->GetEmissionRateInUnits(s);
        }
    }
    SpeciesCLB->Load(TracerNames(), checks);
    // The working entries must be filled by now, since the rate controls show what they hold.
    Species->Refill();

    ShowDefaultHeight();
    EnableRelease();
    OpenOnPage(source->DialogPage);
    ColourGroup();
    ConnectHandlers();
}

void TPointSourceDataForm::GINEValueUpdate()
{
    ShowGroupIDCB->setEnabled(std::fabs(GINE->GetValue()) > 0.1);
    // Acts on the source only while the form shows, so a value set before or after that leaves it
    // alone. Typing 2.6 puts the source in group 3.
    if (isVisible())
        Owner->SetGroupIndex(RoundHalfAway(GINE->GetValue()));
    ColourGroup();
}

void TPointSourceDataForm::ShowGroupIDCBClick()
{
    if (isVisible())
        Owner->SetShowGroupIndex(ShowGroupIDCB->isChecked());
}

void TPointSourceDataForm::IconRGClick()
{
    // The index is negative when no size is selected, and the source then keeps its size.
    if (isVisible() && IconRG->ItemIndex() >= 0)
        Owner->SetIconSize(IconRG->ItemIndex());
}

void TPointSourceDataForm::WriteBack()
{
    TPointSource* source = Owner;
    source->SetName(NameEdit->text().toStdString());
    // The display flag belongs to a group: the source joins its group first.
    source->SetGroupIndex(RoundHalfAway(GINE->GetValue()));
    source->SetShowGroupIndex(ShowGroupIDCB->isChecked());
    source->SetEnabled(EnabledCB->currentIndex() != 0);
    source->SetJetRelease(HasJetCB->currentIndex() != 0);
    if (IconRG->ItemIndex() >= 0)
        source->SetIconSize(IconRG->ItemIndex());
    source->SetGivenMode(static_cast<uint8_t>(ModeRG->ItemIndex() == 1 ? 1 : 0));
    // The unit goes in before the number, so that the height is taken in the unit chosen in the
    // box.
    source->SetHeightUnits(HUCB->currentIndex());
    source->SetHeightInUnits(HNE->GetValue());
    source->SetJetSpeedUnits(JSUCB->currentIndex());
    // The stored values from the opening go back, not the numbers in the hidden edits, so neither
    // the display rounding nor the conversion to degrees can alter the jet.
    source->SetJetSpeed(JetSpeedAtOpening);
    source->SetJetAltitude(JetAltitudeAtOpening);
    source->SetJetAzimuth(JetAzimuthAtOpening);
    for (int s = 0; s < OfferedSpeciesCount; ++s) {
        const TSpeciesRates::TEntry& entry = Species->Work[static_cast<std::size_t>(s)];
        if (SpeciesCLB->IsChecked(s))
            source->AddTracer(s, entry.Mass, entry.Time, entry.Rate);
        else
            source->RemoveTracer(s);
    }
    StoreDefaultHeight();
}

void TPointSourceDataForm::UndoLiveEdits()
{
    // Grouping goes back through the helper because the setter for the flag accepts it only from a
    // member of a group.
    RestoreGrouping(*Owner, GroupAtOpening, ShowGroupAtOpening);
    Owner->SetPosition(PositionAtOpening.x, PositionAtOpening.y);
    Owner->SetIconSize(IconAtOpening);
}

void TPointSourceDataForm::StoreOnClose(bool)
{
    // Also runs after Cancel, so the dialog opens next time on the page it was left on.
    Owner->SetDialogPage(PageControl->currentIndex());
}

bool ShowPointSourceDataForm(TMapObject& object, bool)
{
    auto* source = dynamic_cast<TPointSource*>(&object);
    // An object of another type opens no dialog and reports false, the same answer as Cancel.
    if (source == nullptr)
        return false;
    TPointSourceDataForm form(QApplication::activeWindow(), source);
    return form.exec() == QDialog::Accepted;
}
