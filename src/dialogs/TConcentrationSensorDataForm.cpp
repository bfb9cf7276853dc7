#include "dialogs/TConcentrationSensorDataForm.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorPropertiesPage.h"
#include "dialogs/TUserGasPanel.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "sensors/TConcentrationSensor.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

TConcentrationSensorDataForm::TConcentrationSensorDataForm(QWidget* parent, TConcentrationSensor* sensor)
    : TPropertyDialog(parent, "TConcentrationSensorDataForm", "IDH_POINTCSENSOR"), Sensor(sensor)
{
    Watch(sensor);
    setWindowTitle(QString::fromLatin1(sensor->BaseName.c_str()).trimmed());
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    PTS = new TSensorPropertiesPage(PageControl, sensor);
    PTS->setObjectName(QStringLiteral("PTS"));
    PageControl->addTab(PTS, QStringLiteral("&Properties"));

    // Species.
    auto* tts = new QWidget(PageControl);
    tts->setObjectName(QStringLiteral("TTS"));
    auto* speciesPage = new QVBoxLayout(tts);
    auto* group = new QGroupBox(QStringLiteral("Active tracer species"), tts);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    SpeciesCLB = new TSpeciesCheckList(group);
    groupLayout->addWidget(SpeciesCLB);
    speciesPage->addWidget(group, 1);
    SpeciesPanel = new TUserGasPanel(tts);
    speciesPage->addWidget(SpeciesPanel);
    PageControl->addTab(tts, QStringLiteral("&Species"));

    // Measurement.
    auto* mts = new QWidget(PageControl);
    mts->setObjectName(QStringLiteral("MTS"));
    auto* measurePage = new QVBoxLayout(mts);
    ModeRG = new TRadioGroup(mts, "ModeRG", QStringLiteral("Output mode"),
                             {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
    measurePage->addWidget(ModeRG);
    OutputGB = new QGroupBox(QStringLiteral("Measured concentration"), mts);
    OutputGB->setObjectName(QStringLiteral("OutputGB"));
    auto* output = new QGridLayout(OutputGB);
    SpeciesCB = new QComboBox(OutputGB);
    SpeciesCB->setObjectName(QStringLiteral("SpeciesCB"));
    output->addWidget(SpeciesCB, 0, 0, 1, 5);
    VNE = MakeNumberEdit(OutputGB, {"VNE", esDouble, 2, 5});
    output->addWidget(VNE, 1, 0);
    MUCB = MakeUnitCombo(OutputGB, "MUCB", MassUnitNames, -1);
    output->addWidget(MUCB, 1, 1);
    VUCB = MakeUnitCombo(OutputGB, "VUCB", VolumeUnitNames, -1);
    output->addWidget(VUCB, 1, 2);
    SetAllButton = new QPushButton(QStringLiteral("Set all"), OutputGB);
    SetAllButton->setObjectName(QStringLiteral("SetAllButton"));
    SetAllButton->setToolTip(QStringLiteral("Apply units to all species"));
    SetAllButton->setAutoDefault(false);
    output->addWidget(SetAllButton, 1, 3);
    output->setColumnStretch(4, 1);
    measurePage->addWidget(OutputGB);
    measurePage->addStretch(1);
    PageControl->addTab(mts, QStringLiteral("&Measurement"));

    // The species, their units and given values.
    TSpeciesChecks checks{};
    for (int species = 0; species < OfferedSpeciesCount; ++species) {
        const auto s = static_cast<std::size_t>(species);
        checks[s] = sensor->MeasuresSpecies(species);
        WorkingUnits[s] = sensor->GetConcentrationUnits(species);
        WorkingVolumeUnits[s] = sensor->GetVolumeUnits(species);
        WorkingValues[s] = sensor->GetDisplayConcentration(species);
        UnitsAtOpening[s] = WorkingUnits[s];
    }
    SpeciesCLB->Load(TracerNames(), checks);
    RebuildSpeciesCB();

    ModeRG->SetItemIndex(sensor->GivenMode);
    ModeRGClick();
    const bool deletable = sensor->Deletable;
    ModeRG->setEnabled(deletable);
    MUCB->setEnabled(deletable);
    VUCB->setEnabled(deletable);
    SetAllButton->setEnabled(deletable);
    SetControlEnabled(PTS->EnabledCB, PTS->EL, deletable);
    SpeciesCLB->SetLocked(!deletable);

    SpeciesPanel->Load(TracerNames(), MolecularWeights());
    SpeciesPanel->Grey();
    PageControl->setCurrentIndex(sensor->DialogPage == 0 ? 0 : sensor->DialogPage == 1 ? 1 : 2);

    connect(SpeciesCLB, &TSpeciesCheckList::SpeciesPressed, SpeciesPanel, &TUserGasPanel::Select);
    connect(SpeciesCLB, &TSpeciesCheckList::ChecksChanged, this, &TConcentrationSensorDataForm::RebuildSpeciesCB);
    connect(SpeciesPanel, &TUserGasPanel::NameCommitted, this,
            [this](int species, const std::string& name) { SpeciesCLB->SetName(species, name); });
    connect(SpeciesCB, &QComboBox::activated, this, &TConcentrationSensorDataForm::SpeciesCBChange);
    connect(MUCB, &QComboBox::activated, this, &TConcentrationSensorDataForm::MUCBChange);
    connect(VUCB, &QComboBox::activated, this, &TConcentrationSensorDataForm::VUCBChange);
    connect(VNE, &TNumberEdit::OnValueUpdate, this, &TConcentrationSensorDataForm::VNEValueUpdate);
    connect(SetAllButton, &QPushButton::clicked, this, &TConcentrationSensorDataForm::SetAllButtonClick);
    connect(ModeRG, &TRadioGroup::Clicked, this, &TConcentrationSensorDataForm::ModeRGClick);
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { CommitPendingEdits(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(MakeButtonRow());
}

int TConcentrationSensorDataForm::SelectedSpecies() const
{
    return SpeciesCB->currentIndex() >= 0 ? SpeciesCB->currentData().toInt() : -1;
}

void TConcentrationSensorDataForm::RebuildSpeciesCB()
{
    SpeciesCB->clear();
    for (int species = 0; species < OfferedSpeciesCount; ++species)
        if (SpeciesCLB->IsChecked(species))
            SpeciesCB->addItem(SpeciesCLB->item(species)->text(), species);
    SpeciesCB->setCurrentIndex(SpeciesCB->count() > 0 ? 0 : -1);
    SetAllButton->setVisible(SpeciesCB->count() >= 2);
    SpeciesCBChange();
}

void TConcentrationSensorDataForm::ShowVolumeUnits()
{
    VUCB->setVisible(MUCB->currentIndex() >= 0 && MUCB->currentIndex() < FirstMixingRatioItem);
}

void TConcentrationSensorDataForm::SpeciesCBChange()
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

void TConcentrationSensorDataForm::MUCBChange()
{
    const int species = SelectedSpecies();
    if (species < 0 || MUCB->currentIndex() < 0)
        return;
    WorkingUnits[static_cast<std::size_t>(species)] = static_cast<uint8_t>(MUCB->currentIndex());
    ShowVolumeUnits();
    // The sensor shows the new unit at once; Cancel puts the old one back.
    Sensor->SetConcentrationUnits(species, MUCB->currentIndex());
}

void TConcentrationSensorDataForm::VUCBChange()
{
    const int species = SelectedSpecies();
    if (species >= 0 && VUCB->currentIndex() >= 0)
        WorkingVolumeUnits[static_cast<std::size_t>(species)] = static_cast<uint8_t>(VUCB->currentIndex());
}

void TConcentrationSensorDataForm::VNEValueUpdate()
{
    const int species = SelectedSpecies();
    if (species >= 0)
        WorkingValues[static_cast<std::size_t>(species)] = VNE->GetValue();
}

void TConcentrationSensorDataForm::SetAllButtonClick()
{
    if (SelectedSpecies() < 0)
        return;
    WorkingUnits.fill(static_cast<uint8_t>(std::max(0, MUCB->currentIndex())));
    WorkingVolumeUnits.fill(static_cast<uint8_t>(std::max(0, VUCB->currentIndex())));
}

void TConcentrationSensorDataForm::ModeRGClick()
{
    const bool measured = ModeRG->ItemIndex() == 0;
    VNE->setVisible(measured);
    OutputGB->setTitle(measured ? QStringLiteral("Measured concentration")
                                : QStringLiteral("Output concentration units"));
}

void TConcentrationSensorDataForm::WriteBack()
{
    SpeciesPanel->Commit();
    Sensor->SetGivenMode(static_cast<uint8_t>(std::max(0, ModeRG->ItemIndex())));
    PTS->WriteBack();
    // The user gases reach the whole project's tracer table through the concentration field.
    TProject* project = Sensor->GetProject();
    TConcentrationField* field =
        project != nullptr && project->Atmosphere != nullptr ? project->Atmosphere->ConcentrationField : nullptr;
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
    for (int species = 0; species < OfferedSpeciesCount; ++species)
        if (!checks[static_cast<std::size_t>(species)])
            Sensor->RemoveSpecies(species);
}

void TConcentrationSensorDataForm::UndoLiveEdits()
{
    PTS->UndoLiveEdits();
    // Every species whose unit was changed here gets its unit back, measured or not.
    for (int species = 0; species < OfferedSpeciesCount; ++species)
        Sensor->SetConcentrationUnits(species, UnitsAtOpening[static_cast<std::size_t>(species)]);
}

void TConcentrationSensorDataForm::StoreOnClose(bool)
{
    Sensor->SetDialogPage(PageControl->currentIndex());
}

bool ShowConcentrationSensorDataForm(TMapObject& object, bool)
{
    auto* sensor = dynamic_cast<TConcentrationSensor*>(&object);
    if (sensor == nullptr)
        return false;
    TConcentrationSensorDataForm form(QApplication::activeWindow(), sensor);
    return form.exec() == QDialog::Accepted;
}
