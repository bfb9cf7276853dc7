/*
 * Edits a concentration sensor's species through working arrays indexed by species number. The
 * constructor copies the sensor into them, fills the controls and connects the signals last.
 * Picking a species in SpeciesCB loads its slot into the unit and value controls, and changes made
 * there go back into the same slot. On OK WriteBackGivenMode must run before WriteBackSpecies,
 * because it also commits the gas panel that the second one reads. On Cancel UndoUnitChanges takes
 * back the mass units, which reach the sensor while the dialog is still open.
 */
#include "dialogs/TSensorSpeciesPages.h"
#include "mapobjects/TDataBus.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TSpeciesRates.h"
#include "dialogs/TUserGasPanel.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "sensors/TConcentrationSensor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// The tabs own this object and both pages through Qt's parent chain, while the sensor is only
// pointed to and must outlive them. The working arrays have to be filled before RebuildSpeciesCB
// runs, as that call already shows the first checked species from them.
TSensorSpeciesPages::TSensorSpeciesPages(QTabWidget* tabs, TConcentrationSensor* sensor,
                                         const TSensorSpeciesLook& look)
    : QObject(tabs), Sensor(sensor)
{
    // Species.
    SpeciesPage = new QWidget(tabs);
    SpeciesPage->setObjectName(QStringLiteral("TTS"));
    auto* speciesLayout = new QVBoxLayout(SpeciesPage);
    auto* group = new QGroupBox(QStringLiteral("Active tracer species"), SpeciesPage);
    group->setObjectName(QString::fromLatin1(look.SpeciesGroupName));
    auto* groupLayout = new QVBoxLayout(group);
    SpeciesCLB = new TSpeciesCheckList(group);
    groupLayout->addWidget(SpeciesCLB);
    speciesLayout->addWidget(group, 1);
    SpeciesPanel = new TUserGasPanel(SpeciesPage);
    speciesLayout->addWidget(SpeciesPanel);

    // Measurement.
    MeasurementPage = new QWidget(tabs);
    MeasurementPage->setObjectName(QStringLiteral("MTS"));
    MeasurementLayout = new QVBoxLayout(MeasurementPage);
    ModeRG = MakeOutputModeGroup(MeasurementPage);
    MeasurementLayout->addWidget(ModeRG);
    OutputGB = new QGroupBox(QStringLiteral("Measured concentration"), MeasurementPage);
    OutputGB->setObjectName(QStringLiteral("OutputGB"));
    auto* output = new QVBoxLayout(OutputGB);
    SpeciesCB = MakeSpeciesCombo(OutputGB);
    output->addWidget(SpeciesCB);
    // The value and its units side by side; a hidden one closes up.
    UnitsRow = new QHBoxLayout;
    VNE = MakeNumberEdit(OutputGB, {"VNE", look.ValueStyle, look.ValueMinDigits, look.ValueMaxDigits});
    UnitsRow->addWidget(VNE);
    MUCB = MakeUnitCombo(OutputGB, "MUCB", MassUnitNames, -1);
    UnitsRow->addWidget(MUCB);
    VUCB = MakeUnitCombo(OutputGB, "VUCB", VolumeUnitNames, -1);
    UnitsRow->addWidget(VUCB);
    UnitsRow->addStretch(1);
    output->addLayout(UnitsRow);
    SetAllButton = MakeSetAllButton(OutputGB);
    SetAllButton->setText(look.SetAllCaption);
    SetAllButton->setAutoDefault(false);
    output->addWidget(SetAllButton, 0, Qt::AlignLeft);
    MeasurementLayout->addWidget(OutputGB);
    MeasurementLayout->addStretch(1);

    // The species, their units and given values.
    TSpeciesChecks checks{};
    // Species the sensor does not measure are read too, so checking one later finds a unit and a
    // value ready in its slot.
    for (int species = 0; species < OfferedSpeciesCount; ++species) {
        const auto s = static_cast<std::size_t>(species);
        checks[s] = sensor->MeasuresSpecies(species);
        WorkingUnits[s] = sensor->GetConcentrationUnits(species);
        WorkingVolumeUnits[s] = sensor->GetVolumeUnits(species);
        WorkingValues[s] = sensor->GetDisplayConcentration(species);
        UnitsAtOpening[s] = WorkingUnits[s];
    }
    // Labels are saved beside the units because a live unit change shows in them; the channel
    // pointer tells later which label belongs where.
    for (TDataChannel* channel : sensor->GetDataBus().GetChannels())
        LabelsAtOpening.emplace_back(channel, channel->Label);
    SpeciesCLB->Load(TracerNames(), checks);
    RebuildSpeciesCB();
    ModeRG->SetItemIndex(sensor->GivenMode);
    ModeRGClick();
    SpeciesPanel->Load(TracerNames(), MolecularWeights());
    SpeciesPanel->Grey();

    connect(SpeciesCLB, &TSpeciesCheckList::SpeciesPressed, SpeciesPanel, &TUserGasPanel::Select);
    connect(SpeciesCLB, &TSpeciesCheckList::ChecksChanged, this, &TSensorSpeciesPages::RebuildSpeciesCB);
    connect(SpeciesPanel, &TUserGasPanel::NameCommitted, this,
            [this](int species, const std::string& name) { SpeciesCLB->SetName(species, name); });
    // QComboBox::activated fires only when the user picks an item. The setCurrentIndex calls in
    // RebuildSpeciesCB and SpeciesCBChange therefore run none of these handlers and push no unit
    // to the sensor.
    connect(SpeciesCB, &QComboBox::activated, this, &TSensorSpeciesPages::SpeciesCBChange);
    connect(MUCB, &QComboBox::activated, this, &TSensorSpeciesPages::MUCBChange);
    connect(VUCB, &QComboBox::activated, this, &TSensorSpeciesPages::VUCBChange);
    connect(VNE, &TNumberEdit::OnValueUpdate, this, &TSensorSpeciesPages::VNEValueUpdate);
    connect(SetAllButton, &QPushButton::clicked, this, &TSensorSpeciesPages::SetAllButtonClick);
    connect(ModeRG, &TRadioGroup::Clicked, this, &TSensorSpeciesPages::ModeRGClick);
}

// The row starts with four items: VNE, MUCB, VUCB and the stretch. The first combo added goes in
// at index 3 and the next at 4, so they stand in the order of the calls.
void TSensorSpeciesPages::AddUnitCombo(QComboBox* combo)
{
    // Before the closing stretch.
    UnitsRow->insertWidget(UnitsRow->count() - 1, combo);
}

// The same rule as for the units row: mode group, output group and stretch make three items, so
// the first widget lands at index 2, right under the output group.
void TSensorSpeciesPages::AddBelowOutput(QWidget* widget)
{
    MeasurementLayout->insertWidget(MeasurementLayout->count() - 1, widget);
}

// Only the mode, the units and the button that spreads them are locked; the species choice and the
// value field are left as they are.
void TSensorSpeciesPages::SetEditable(bool editable)
{
    ModeRG->setEnabled(editable);
    MUCB->setEnabled(editable);
    VUCB->setEnabled(editable);
    SetAllButton->setEnabled(editable);
}

// The species number is kept as item data because rows skip unchecked species: with species 0 and
// 3 checked, row 1 stands for species 3.
int TSensorSpeciesPages::SelectedSpecies() const
{
    return SpeciesCB->currentIndex() >= 0 ? SpeciesCB->currentData().toInt() : -1;
}

// Runs at opening and whenever the checks change. The selection falls back to the first checked
// species, whichever was shown before, and to -1 when none is checked. Setting all units makes
// sense only from two species up, so the button hides below that. SpeciesCBChange is called by
// hand because setCurrentIndex does not emit activated.
void TSensorSpeciesPages::RebuildSpeciesCB()
{
    SpeciesCB->clear();
    for (int species = 0; species < OfferedSpeciesCount; ++species)
        if (SpeciesCLB->IsChecked(species))
            SpeciesCB->addItem(SpeciesCLB->item(species)->text(), species);
    SpeciesCB->setCurrentIndex(SpeciesCB->count() > 0 ? 0 : -1);
    SetAllButton->setVisible(SpeciesCB->count() >= 2);
    SpeciesCBChange();
}

// Entries from FirstMixingRatioItem on take no volume unit, and an empty choice (-1) hides the
// list as well.
void TSensorSpeciesPages::ShowVolumeUnits()
{
    VUCB->setVisible(MUCB->currentIndex() >= 0 && MUCB->currentIndex() < FirstMixingRatioItem);
}

// With nothing checked the controls keep what they last showed. Edits made then are dropped, since
// the handlers below also get -1 from SelectedSpecies.
void TSensorSpeciesPages::SpeciesCBChange()
{
    const int species = SelectedSpecies();
    if (species < 0)
        return;
    const auto s = static_cast<std::size_t>(species);
    MUCB->setCurrentIndex(WorkingUnits[s]);
    VUCB->setCurrentIndex(WorkingVolumeUnits[s]);
    ShowVolumeUnits();
    VNE->SetValue(WorkingValues[s]);
}

// Only the unit changes: the number in VNE and in WorkingValues is not converted, so 5 stays 5
// under the new unit.
void TSensorSpeciesPages::MUCBChange()
{
    const int species = SelectedSpecies();
    if (species < 0 || MUCB->currentIndex() < 0)
        return;
    WorkingUnits[static_cast<std::size_t>(species)] = static_cast<uint8_t>(MUCB->currentIndex());
    ShowVolumeUnits();
    // The sensor, the map and the channels show the new unit at once; Cancel puts the old one back.
    Sensor->SetConcentrationUnits(species, MUCB->currentIndex());
}

void TSensorSpeciesPages::VUCBChange()
{
    const int species = SelectedSpecies();
    if (species >= 0 && VUCB->currentIndex() >= 0)
        WorkingVolumeUnits[static_cast<std::size_t>(species)] = static_cast<uint8_t>(VUCB->currentIndex());
}

void TSensorSpeciesPages::VNEValueUpdate()
{
    const int species = SelectedSpecies();
    if (species >= 0)
        WorkingValues[static_cast<std::size_t>(species)] = VNE->GetValue();
}

// Spreads the shown units over the slots of all offered species, unchecked ones included; the
// values stay as they are. The clamp stores a missing choice (-1) as 0, where the bare cast would
// give 255.
void TSensorSpeciesPages::SetAllButtonClick()
{
    if (SelectedSpecies() < 0)
        return;
    WorkingUnits.fill(static_cast<uint8_t>(std::max(0, MUCB->currentIndex())));
    WorkingVolumeUnits.fill(static_cast<uint8_t>(std::max(0, VUCB->currentIndex())));
}

// Index 0 is the mode with given values. In the other mode the field is merely hidden: its working
// value survives, and WriteBackSpecies still passes it on.
void TSensorSpeciesPages::ModeRGClick()
{
    const bool measured = ModeRG->ItemIndex() == 0;
    VNE->setVisible(measured);
    OutputGB->setTitle(measured ? QStringLiteral("Measured concentration")
                                : QStringLiteral("Output concentration units"));
}

// Commit comes first so that the panel's Names and Weights are up to date when WriteBackSpecies
// reads them.
void TSensorSpeciesPages::WriteBackGivenMode()
{
    SpeciesPanel->Commit();
    Sensor->SetGivenMode(static_cast<uint8_t>(std::max(0, ModeRG->ItemIndex())));
}

void TSensorSpeciesPages::WriteBackSpecies()
{
    // The user gases reach the whole project's tracer table through the concentration field.
    TProject* project = Sensor->GetProject();
    // Without a project or an atmosphere there is no field, and the loop below writes straight
    // into the global tables.
    TConcentrationField* field =
        project != nullptr && project->Atmosphere != nullptr ? project->Atmosphere->ConcentrationField : nullptr;
    // Starting at FirstUserTracer leaves the names and weights of the tracers before it untouched.
    for (int species = FirstUserTracer; species < TracerCount; ++species) {
        const auto s = static_cast<std::size_t>(species);
        if (field != nullptr) {
            field->SetMolecularWeight(species, SpeciesPanel->Weights()[s]);
            field->SetTracerName(species, SpeciesPanel->Names()[s]);
        } else {
            MolecularWeights()[s] = SpeciesPanel->Weights()[s];
            TracerNames()[s] = SpeciesPanel->Names()[s];
        }
    }
    // Checked species first, then the others go: the sensor never measures nothing on the way.
    const TSpeciesChecks checks = SpeciesCLB->Checks();
    for (int species = 0; species < OfferedSpeciesCount; ++species) {
        const auto s = static_cast<std::size_t>(species);
        if (checks[s])
            Sensor->AddSpecies(species, WorkingUnits[s], WorkingValues[s], WorkingVolumeUnits[s]);
    }
    // For a sensor changed from species 1 to species 4, both are present until this loop drops 1.
    for (int species = 0; species < OfferedSpeciesCount; ++species)
        if (!checks[static_cast<std::size_t>(species)])
            Sensor->RemoveSpecies(species);
}

// Takes back what MUCBChange sent to the sensor. The other working values need no undo, as they
// reach the sensor only in WriteBackSpecies.
void TSensorSpeciesPages::UndoUnitChanges()
{
    // Every species whose unit was changed here gets its unit back, measured or not.
    for (int species = 0; species < OfferedSpeciesCount; ++species)
        Sensor->SetConcentrationUnits(species, UnitsAtOpening[static_cast<std::size_t>(species)]);
    // Labels follow the units, so the saved text has the last word over a label that a unit change
    // rewrote. The bus is asked first, so the label of a channel no longer on it is not read.
    for (const auto& [channel, label] : LabelsAtOpening)
        if (Sensor->GetDataBus().IndexOf(channel) >= 0 && channel->Label != label)
            channel->SetLabel(label);
}
