/*
 * Edits the background concentrations, air temperature and surface elevation of one atmosphere.
 * Species edits collect in arrays indexed by species number, which the Data page reads and writes
 * through the species chosen in SpeciesCB; WriteBack hands them to the model. The mass unit is the
 * exception: it goes to the background sensor at once, so that the Options tab can follow it, and
 * UndoLiveEdits takes it back. On the temperature and pressure pages a hidden edit also means that
 * its value is not written. The pages must exist before LoadSpecies fills their controls.
 */
#include "dialogs/TAtmosphereDataForm.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TPressureField.h"
#include "atmosphere/TSensorInterfaces.h"
#include "atmosphere/TTemperatureField.h"
#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TKind.h"
#include "mapobjects/Units.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "sensors/TBGConcentrationSensor.h"
#include "shapes/TMapSurface.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

QListWidgetItem* AddCheckedItem(QListWidget* list, const QString& text, bool checked)
{
    // Constructing the item with the list as parent appends it and makes the list its owner.
    auto* item = new QListWidgetItem(text, list);
    // Shown ticked or not, never changed by a click.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Takes the first list by value, so the caller's own list stays as it was; the second list's
// objects follow the first's in their given order.
std::vector<TMapObject*> Joined(std::vector<TMapObject*> a, const std::vector<TMapObject*>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Builds the pages, then fills them, then picks the opening tabs. Background is null when the
// atmosphere's background sensor is missing or of another class, and Temperature may be null too;
// code that uses either one has to test it first.
TAtmosphereDataForm::TAtmosphereDataForm(QWidget* parent, TAtmosphere* atmosphere)
    : TPropertyDialog(parent, "TAtmosphereDataForm", "IDH_ATMOSPHERE"), Atmosphere(atmosphere),
      Background(dynamic_cast<TBGConcentrationSensor*>(atmosphere->GetBackgroundSensor())),
      Temperature(atmosphere->TemperatureField), Names(TracerNames()), Weights(MolecularWeights())
{
    Watch(atmosphere);
    if (Background != nullptr)
        Watch(Background);
    setWindowTitle(QStringLiteral("Atmospheric Data"));

    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    auto* concentrationPage = new QWidget;
    concentrationPage->setObjectName(QStringLiteral("ConcentrationTS"));
    PageControl = new QTabWidget(concentrationPage);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    (new QVBoxLayout(concentrationPage))->addWidget(PageControl);
    PageControl->addTab(MakeSpeciesPage(), QStringLiteral("&Species"));
    PageControl->addTab(MakeDataPage(), QStringLiteral(" &Data "));
    // The dialog's own while it is off the tabs (it goes with the dialog), hidden until a tab holds it.
    OptionsPage = new QWidget(this);
    OptionsPage->hide();
    OptionsPage->setObjectName(QStringLiteral("OptionsTS"));
    AdjustmentsRG = new TRadioGroup(OptionsPage, "AdjustmentsRG", QString(),
                                    {QStringLiteral("Use measured pressure and temperatures directly"),
                                     QStringLiteral("Adjust temperature and pressure for C sensor height")},
                                    1);
    (new QVBoxLayout(OptionsPage))->addWidget(AdjustmentsRG);
    MainPageControl->addTab(concentrationPage, QStringLiteral("Background &Concentration"));
    MainPageControl->addTab(MakeTemperaturePage(), QStringLiteral("&Temperature"));
    MainPageControl->addTab(MakePressurePage(), QStringLiteral("&Pressure"));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(MainPageControl);
    outer->addLayout(MakeButtonRow());

    // Enter in an edit commits the number; it never presses a button of the pages.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != OKButton && button != CancelButton && button != HB)
            button->setAutoDefault(false);
    // Needs both the Species and the Data page, because it fills SpeciesCLB and SpeciesCB together
    // and then sets the Data page's controls from the first measured species.
    LoadSpecies();
    const TConcentrationField* field = atmosphere->ConcentrationField;
    AdjustmentsRG->SetItemIndex(field != nullptr && field->AdjustForSensorHeight ? 1 : 0);
    // The Options page shows only while a mixing ratio is in use; it never opens first.
    ShowOptionsPage();
    const int main = atmosphere->DialogPage;
    // A stored page other than 0 or 1 opens the Pressure tab, so an unexpected number still gives
    // a valid index.
    MainPageControl->setCurrentIndex(main == 0 ? 0 : main == 1 ? 1 : 2);
    const int inner = Background != nullptr ? Background->DialogPage : 0;
    // Everything but 0 opens Data. StoreOnClose saves 2 for the Options tab, so a dialog closed
    // there comes up on Data the next time.
    PageControl->setCurrentIndex(inner == 0 ? 0 : 1);

    // Connected last, so that neither adding the tabs nor choosing the opening one moves the
    // focus. Later a tab change gives the focus to the dialog itself, which takes it from an edit
    // that still holds it.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { setFocus(); });
}

// Lists the species beside a panel for one name and weight. The panel's edits reach Names and
// Weights through CommitPanel, which runs on Enter in the name, on a new weight, or when another
// species is pressed.
QWidget* TAtmosphereDataForm::MakeSpeciesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TTS"));
    auto* group = new QGroupBox(QStringLiteral("Active tracer species"), page);
    group->setObjectName(QStringLiteral("GroupBox1"));
    SpeciesCLB = new QListWidget(group);
    SpeciesCLB->setObjectName(QStringLiteral("SpeciesCLB"));
    (new QVBoxLayout(group))->addWidget(SpeciesCLB);
    SpeciesPanel = new QWidget(page);
    SpeciesPanel->setObjectName(QStringLiteral("SpeciesPanel"));
    auto* panel = new QGridLayout(SpeciesPanel);
    panel->addWidget(MakeLabel(SpeciesPanel, "TNL", QStringLiteral("Name:")), 0, 0);
    TracerNameEdit = new QLineEdit(SpeciesPanel);
    TracerNameEdit->setObjectName(QStringLiteral("TracerNameEdit"));
    panel->addWidget(TracerNameEdit, 0, 1);
    panel->addWidget(MakeLabel(SpeciesPanel, "GMWL", QStringLiteral("GMW:")), 1, 0);
    GMWNE = MakeNumberEdit(SpeciesPanel, {"GMWNE", esPositiveDouble, 2, 3, true, false});
    panel->addWidget(GMWNE, 1, 1);
    // Nothing is selected yet; SpeciesCLBPressed enables the panel once a user tracer is pressed.
    SpeciesPanel->setEnabled(false);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(group, 1);
    layout->addWidget(SpeciesPanel);

    // A click selects the species whose name and weight the panel shows (editable for the user gases
    // only) and shows the next of the two hints.
    connect(SpeciesCLB, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        // The row number is also the species number, because LoadSpecies adds one row per species
        // in order.
        SpeciesCLBPressed(SpeciesCLB->row(item));
        QToolTip::showText(QCursor::pos(), NextHint(), SpeciesCLB);
        HintCounter = 1 - HintCounter;
    });
    new TEnterSwallower(TracerNameEdit, [this] {
        if (Selected >= FirstUserTracer)
            CommitPanel();
    });
    connect(GMWNE, &TNumberEdit::OnValueUpdate, this, [this] {
        if (Selected >= FirstUserTracer)
            CommitPanel();
    });
    return page;
}

// Shows the values of one species at a time. The handlers connected here store a change under the
// species number from SelectedSpecies, so the arrays keep the edits of the other species while the
// controls are reused.
QWidget* TAtmosphereDataForm::MakeDataPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MTS"));
    auto* group = new QGroupBox(QStringLiteral("Concentration data"), page);
    group->setObjectName(QStringLiteral("OutputGB"));
    auto* grid = new QGridLayout(group);
    SpeciesCB = new QComboBox(group);
    SpeciesCB->setObjectName(QStringLiteral("SpeciesCB"));
    grid->addWidget(SpeciesCB, 0, 0, 1, 3);
    ModeRG = new TRadioGroup(group, "ModeRG", QString(), {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
    grid->addWidget(ModeRG, 1, 0, 1, 3);
    SetAllModesButton = new QPushButton(QStringLiteral("Set all"), group);
    SetAllModesButton->setObjectName(QStringLiteral("SetAllModesButton"));
    grid->addWidget(SetAllModesButton, 1, 3);
    VNE = MakeNumberEdit(group, {"VNE", esDouble, 2, 5});
    grid->addWidget(VNE, 2, 0);
    std::vector<std::string> units(MassUnitNames.begin(), MassUnitNames.end());
    // Opens with no unit chosen; SpeciesCBChange selects the unit once LoadSpecies has found a
    // measured species.
    MUCB = MakeUnitCombo(group, "MUCB", units, -1);
    grid->addWidget(MUCB, 2, 1);
    std::vector<std::string> volumes(VolumeUnitNames.begin(), VolumeUnitNames.end());
    VUCB = MakeUnitCombo(group, "VUCB", volumes, -1);
    grid->addWidget(VUCB, 2, 2);
    SetAllButton = new QPushButton(QStringLiteral("Set all"), group);
    SetAllButton->setObjectName(QStringLiteral("SetAllButton"));
    SetAllButton->setToolTip(QStringLiteral("Apply units to all species"));
    grid->addWidget(SetAllButton, 2, 3);
    (new QVBoxLayout(page))->addWidget(group);

    // QComboBox emits activated for a user's choice only, not for setCurrentIndex. SpeciesCBChange
    // can therefore load the combos without its own settings coming back as edits.
    connect(SpeciesCB, &QComboBox::activated, this, &TAtmosphereDataForm::SpeciesCBChange);
    connect(ModeRG, &TRadioGroup::Clicked, this, &TAtmosphereDataForm::ModeRGClick);
    connect(MUCB, &QComboBox::activated, this, &TAtmosphereDataForm::MUCBChange);
    connect(VUCB, &QComboBox::activated, this, [this] {
        // SelectedSpecies gives -1 when the list is empty, which must not be used as an index into
        // the arrays.
        if (const int s = SelectedSpecies(); s >= 0)
            VolumeUnits[s] = static_cast<uint8_t>(VUCB->currentIndex());
    });
    connect(VNE, &TNumberEdit::OnValueUpdate, this, [this] {
        if (const int s = SelectedSpecies(); s >= 0)
            Values[s] = VNE->GetValue();
    });
    connect(SetAllButton, &QPushButton::clicked, this, [this] {
        // Copies the two units shown to the arrays for the whole species range, measured or not.
        // Values are not converted: 5 stays 5 under the new unit. The sensor itself is not called
        // here.
        for (int s = 0; s < ListedSpecies; ++s) {
            Units[s] = static_cast<uint8_t>(MUCB->currentIndex());
            VolumeUnits[s] = static_cast<uint8_t>(VUCB->currentIndex());
        }
    });
    // Applies the mode shown to the whole array: 1 stands for unknown, 0 for measured. The values
    // stay stored, so a species set back to measured shows its former number.
    connect(SetAllModesButton, &QPushButton::clicked, this, [this] { Mode.fill(ModeRG->ItemIndex() == 1 ? 1 : 0); });
    return page;
}

// Shows where the air temperature comes from. The source follows from the enabled sensors and
// cannot be chosen here, so the combo is disabled; only the screen temperature and its unit can be
// edited, and only while no sensor provides the temperature.
QWidget* TAtmosphereDataForm::MakeTemperaturePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TemperatureTS"));
    auto* group = new QGroupBox(QStringLiteral("Air temperature data source"), page);
    group->setObjectName(QStringLiteral("GroupBox3"));
    auto* grid = new QGridLayout(group);
    TemperatureCB = new QComboBox(group);
    TemperatureCB->setObjectName(QStringLiteral("TemperatureCB"));
    grid->addWidget(TemperatureCB, 0, 0, 1, 3);
    QLabel* label = MakeLabel(group, "MTL", QStringLiteral("Mean T @ 1.5 m:"));
    grid->addWidget(label, 1, 0);
    STNE = MakeNumberEdit(group, {"STNE", esDouble, 1, 3, true, false});
    STNE->SetDefaultValue(20.0);
    grid->addWidget(STNE, 1, 1);
    STUCB = MakeUnitCombo(group, "STUCB", std::vector<std::string>{"C", "K", "F"}, Temperature != nullptr ? Temperature->TemperatureUnits : 0);
    grid->addWidget(STUCB, 1, 2);
    TemperatureCLB = new QListWidget(group);
    TemperatureCLB->setObjectName(QStringLiteral("TemperatureCLB"));
    TemperatureCLB->setEnabled(false);
    grid->addWidget(TemperatureCLB, 2, 0, 1, 3);
    (new QVBoxLayout(page))->addWidget(group);

    // Sonic anemometers count as temperature sensors here, so one thermometer and one anemometer
    // give n = 2 and the "Average" entry.
    const std::vector<TMapObject*> sensors = Joined(EnabledSensorsOfKind(TKind::Thermometer, 0),
                                                    EnabledSensorsOfKind(TKind::SonicAnemometer, 0));
    const auto n = sensors.size();
    TemperatureCB->addItem(QStringLiteral("Screen temperature"));
    if (n >= 2)
        TemperatureCB->addItem(QStringLiteral("Average from temperature sensors"));
    else if (n == 1)
        TemperatureCB->addItem(QStringLiteral("Provided by temperature sensor"));
    // Decided by the temperature field's own sensor count, not by n. Without a temperature field
    // the edits are hidden as well, as there is nothing to read them from or write them to.
    const bool provided = Temperature == nullptr || Temperature->GivenSensorCount >= 1;
    // Hiding has a second effect: WriteBack tests whether STNE is hidden and then leaves the
    // screen temperature and its unit alone.
    for (QWidget* w : std::initializer_list<QWidget*>{label, STNE, STUCB})
        w->setVisible(!provided);
    if (Temperature != nullptr)
        STNE->SetValue(Temperature->GetScreenTemperatureInUnits());
    TemperatureCLB->setVisible(n >= 1);
    for (TMapObject* sensor : sensors)
        AddCheckedItem(TemperatureCLB, QString::fromStdString(sensor->GetDisplayName()), true);
    TemperatureCB->setEnabled(false);
    // The last entry is the source in use: with no sensors the list has one entry and index 0 is
    // shown, with one or more it has two and index 1 is shown.
    TemperatureCB->setCurrentIndex(TemperatureCB->count() - 1);
    return page;
}

// Shows either the list of pressure sensors or, when there are none, the elevation from which the
// pressure is estimated. As on the temperature page, the source is only displayed.
QWidget* TAtmosphereDataForm::MakePressurePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PressureTS"));
    auto* group = new QGroupBox(QStringLiteral("Air pressure data source"), page);
    group->setObjectName(QStringLiteral("PressureGB"));
    auto* layout = new QVBoxLayout(group);
    PressureCB = new QComboBox(group);
    PressureCB->setObjectName(QStringLiteral("PressureCB"));
    layout->addWidget(PressureCB);
    PressureCLB = new QListWidget(group);
    PressureCLB->setObjectName(QStringLiteral("PressureCLB"));
    PressureCLB->setEnabled(false);
    layout->addWidget(PressureCLB);
    ElevationPanel = new QWidget(group);
    ElevationPanel->setObjectName(QStringLiteral("ElevationPanel"));
    auto* grid = new QGridLayout(ElevationPanel);
    QLabel* label = MakeLabel(ElevationPanel, "Label1", QStringLiteral("Surface elevation:"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, 0, 0);
    ElevationNE = MakeNumberEdit(ElevationPanel, {"ElevationNE", esDouble, 2, 6});
    grid->addWidget(ElevationNE, 0, 1);
    // May be null when the project has no surface; the unit then starts at item 0, metres, and the
    // elevation edit gets no value.
    const TMapSurface* surface = TMapSurface::OfProject(Atmosphere->GetProject());
    ElevationCB = MakeUnitCombo(ElevationPanel, "ElevationCB",
                                std::vector<std::string>{"m", "ft."}, surface != nullptr ? surface->ElevationUnit : 0);
    grid->addWidget(ElevationCB, 0, 2);
    PressureLabel = MakeLabel(ElevationPanel, "PressureLabel", QStringLiteral("Estimated pressure:"));
    PressureLabel->setStyleSheet(QStringLiteral("color: navy"));
    grid->addWidget(PressureLabel, 1, 0, 1, 3);
    layout->addWidget(ElevationPanel);
    (new QVBoxLayout(page))->addWidget(group);

    const std::vector<TMapObject*> sensors = EnabledSensorsOfKind(TKind::PressureSensor, 0);
    PressureCB->addItem(QStringLiteral("Estimated from elevation"));
    if (sensors.size() == 1)
        PressureCB->addItem(QStringLiteral("Provided by pressure sensor"));
    else if (sensors.size() >= 2)
        PressureCB->addItem(QStringLiteral("Average from pressure sensors"));
    for (TMapObject* sensor : sensors)
        AddCheckedItem(PressureCLB, QString::fromStdString(sensor->GetDisplayName()), true);
    PressureCLB->setVisible(!sensors.empty());
    // A hidden elevation panel also keeps WriteBack from changing the surface.
    ElevationPanel->setVisible(sensors.empty());
    if (surface != nullptr)
        ElevationNE->SetValue(surface->GetElevationInUnits());
    // Called once by hand after the elevation is set, because the signals that refresh the label
    // are connected only further down.
    ShowEstimatedPressure();
    PressureCB->setEnabled(false);
    PressureCB->setCurrentIndex(PressureCB->count() - 1);
    connect(ElevationNE, &TNumberEdit::OnValueUpdate, this, &TAtmosphereDataForm::ShowEstimatedPressure);
    connect(ElevationCB, &QComboBox::activated, this, &TAtmosphereDataForm::ShowEstimatedPressure);
    return page;
}

// Copies the background sensor's settings into the arrays and fills both species lists. SpeciesCLB
// gets a row for the whole range, SpeciesCB only the measured species.
void TAtmosphereDataForm::LoadSpecies()
{
    for (int s = 0; s < ListedSpecies; ++s) {
        const bool measured = Background != nullptr && Background->MeasuresSpecies(s);
        AddCheckedItem(SpeciesCLB, QString::fromStdString(Names[static_cast<std::size_t>(s)]), measured);
        if (Background != nullptr) {
            // Mode holds the item index of ModeRG: 0 for measured, 1 for unknown.
            Mode[s] = Background->IsSpeciesUnknown(s) ? 1 : 0;
            Units[s] = Background->GetConcentrationUnits(s);
            VolumeUnits[s] = Background->GetVolumeUnits(s);
            Values[s] = Background->GetDisplayConcentration(s);
        }
        // Kept apart from Units, which changes with the user's choices, so that UndoLiveEdits
        // knows which unit the sensor had at first.
        OpeningUnits[s] = Units[s];
        // The species number travels as item data, because the entry index differs once a species
        // is left out: with species 0 and 3 measured, entry 1 carries 3.
        if (measured)
            SpeciesCB->addItem(SpeciesCLB->item(s)->text(), s);
    }
    // Applying units to all makes sense only with at least two measured species.
    SetAllButton->setVisible(SpeciesCB->count() > 1);
    // A background sensor that carries no species leaves the unit, mode and value controls nothing to
    // act on: they stay empty and disabled rather than read the units of a species that is not there.
    const bool any = SpeciesCB->count() > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{SpeciesCB, ModeRG, SetAllModesButton, VNE, MUCB, VUCB,
                                                      SetAllButton})
        w->setEnabled(any);
    if (!any) {
        MUCB->setCurrentIndex(-1);
        VUCB->setCurrentIndex(-1);
        VNE->clear();
        ModeRG->SetItemIndex(-1);
        return;
    }
    SpeciesCB->setCurrentIndex(0);
    // Setting the index from code emits no activated signal, so the controls are loaded by a
    // direct call.
    SpeciesCBChange();
    ModeRGClick();
}

// Returns the species number kept with the entry, not the entry's position, or -1 when no entry is
// current.
int TAtmosphereDataForm::SelectedSpecies() const
{
    return SpeciesCB->currentIndex() >= 0 ? SpeciesCB->currentData().toInt() : -1;
}

void TAtmosphereDataForm::SpeciesCLBPressed(int row)
{
    // Must come before Selected changes and the edits are refilled: CommitPanel stores the panel's
    // text under the old Selected, and later the typed name would be lost.
    if (Selected >= FirstUserTracer && SpeciesPanel->isEnabled())
        CommitPanel();
    Selected = row;
    // Only user tracers can be renamed or reweighted; for other species the panel shows the name
    // and weight but stays disabled.
    const bool user = row >= FirstUserTracer && row < ListedSpecies;
    SpeciesPanel->setEnabled(user);
    if (row >= 0) {
        TracerNameEdit->setText(QString::fromStdString(Names[static_cast<std::size_t>(row)]));
        GMWNE->SetValue(Weights[static_cast<std::size_t>(row)]);
    }
}

// Stores the panel's name and weight under the selected user tracer and renames it in both species
// lists. The model itself gets them in WriteBack.
void TAtmosphereDataForm::CommitPanel()
{
    if (Selected < FirstUserTracer || Selected >= ListedSpecies)
        return;
    // A tracer's name heads columns of output files: a character Latin-1 lacks is refused here.
    if (RefusedAsUnstorable(TracerNameEdit, TracerNameEdit->text())) {
        // Puts back the last accepted name. Returning here also leaves the stored weight
        // unchanged.
        TracerNameEdit->setText(QString::fromStdString(Names[static_cast<std::size_t>(Selected)]));
        return;
    }
    Names[static_cast<std::size_t>(Selected)] = TracerNameEdit->text().toStdString();
    Weights[static_cast<std::size_t>(Selected)] = GMWNE->GetValue();
    SpeciesCLB->item(Selected)->setText(TracerNameEdit->text());
    // Looks up by species number; the result is -1 for a tracer that is not measured, which has no
    // entry on the Data page.
    const int entry = SpeciesCB->findData(Selected);
    if (entry >= 0)
        SpeciesCB->setItemText(entry, TracerNameEdit->text());
}

// Loads the Data page's controls from the arrays for the chosen species. It leaves the arrays
// themselves alone.
void TAtmosphereDataForm::SpeciesCBChange()
{
    const int s = SelectedSpecies();
    if (s < 0)
        return;
    ModeRG->SetItemIndex(Mode[s]);
    MUCB->setCurrentIndex(Units[s]);
    VUCB->setCurrentIndex(VolumeUnits[s]);
    // Mixing ratios start at item 9: item 8 still shows the volume unit, item 9 hides it. The
    // stored volume unit is kept and shows again when a mass unit returns.
    VUCB->setVisible(Units[s] < FirstMixingRatioItem);
    VNE->SetValue(Values[s]);
    // An unknown concentration has no number to enter; Values keeps the old one.
    VNE->setVisible(Mode[s] == 0);
}

void TAtmosphereDataForm::ModeRGClick()
{
    const int s = SelectedSpecies();
    if (s < 0)
        return;
    VNE->setVisible(ModeRG->ItemIndex() == 0);
    Mode[s] = ModeRG->ItemIndex() == 1 ? 1 : 0;
}

// Stores the new mass unit and passes it to the background sensor at once, before WriteBack.
// ShowOptionsPage must follow, as it asks the concentration field, not the form's arrays, whether
// a mixing ratio is in use.
void TAtmosphereDataForm::MUCBChange()
{
    const int s = SelectedSpecies();
    if (s >= 0) {
        Units[s] = static_cast<uint8_t>(MUCB->currentIndex());
        VUCB->setVisible(Units[s] < FirstMixingRatioItem);
        if (Background != nullptr)
            Background->SetConcentrationUnits(s, Units[s]);
    }
    ShowOptionsPage();
}

// Brings the Options tab in line with the concentration field. Looking up the page first makes
// repeated calls harmless: a tab already there is not added twice. Removing a tab does not delete
// its page, so the choice in AdjustmentsRG survives until the tab returns.
void TAtmosphereDataForm::ShowOptionsPage()
{
    const TConcentrationField* field = Atmosphere->ConcentrationField;
    const bool show = field != nullptr && field->UsesMixingRatioUnits();
    const int index = PageControl->indexOf(OptionsPage);
    if (show && index < 0)
        PageControl->addTab(OptionsPage, QStringLiteral("&Options"));
    else if (!show && index >= 0)
        PageControl->removeTab(index);
}

// Recomputes the label from the elevation as typed, without storing it in the surface.
void TAtmosphereDataForm::ShowEstimatedPressure()
{
    const TMapSurface* surface = TMapSurface::OfProject(Atmosphere->GetProject());
    if (Atmosphere->PressureField == nullptr || surface == nullptr)
        return;
    // The typed elevation in metres, relative to the stored surface elevation, plus the 1.5 m
    // named in the label. With 250 m typed and 200 m stored the height is 51.5 m; with both equal
    // it is 1.5 m.
    const double height = ElevationNE->GetValue() * LengthUnitFactor(ElevationCB->currentText().toStdString()) -
        surface->GetElevation() + 1.5;
    const double pressure = Atmosphere->PressureField->GetPressure(height);
    PressureLabel->setText(QStringLiteral("Estimated pressure @ 1.5 m: ") +
                           QString::fromStdString(TNumberEdit::FormatPattern("0.0", pressure)) + QStringLiteral(" Pa"));
}

// Hands the form's edits to the model. Parts that are missing or whose controls are hidden are
// skipped, so settings the user could not see stay as they were.
void TAtmosphereDataForm::WriteBack()
{
    if (TConcentrationField* field = Atmosphere->ConcentrationField) {
        // Only user tracers can have been edited, so the names and weights of the built-in species
        // are not sent.
        for (int s = FirstUserTracer; s < TracerCount; ++s) {
            field->SetMolecularWeight(s, Weights[static_cast<std::size_t>(s)]);
            field->SetTracerName(s, Names[static_cast<std::size_t>(s)]);
        }
    }
    if (Background != nullptr) {
        for (int s = 0; s < ListedSpecies; ++s) {
            // The ticks date from LoadSpecies, as a click cannot change them. A ticked species is
            // sent even when the sensor already has it, because its unit, mode or value may have
            // changed.
            if (SpeciesCLB->item(s)->checkState() == Qt::Checked)
                Background->AddSpecies(s, Units[s], Mode[s] == 1, Values[s], VolumeUnits[s]);
            else if (Background->MeasuresSpecies(s))
                Background->RemoveSpecies(s);
        }
    }
    // isHidden() is true only for a widget hidden explicitly. isVisible() would also be false
    // while another tab is in front, and the temperature would then be skipped.
    if (Temperature != nullptr && !STNE->isHidden()) {
        Temperature->SetTemperatureUnits(static_cast<uint8_t>(STUCB->currentIndex()));
        Temperature->SetScreenTemperatureInUnits(STNE->GetValue());
    }
    if (TMapSurface* surface = TMapSurface::OfProject(Atmosphere->GetProject()); surface != nullptr &&
        !ElevationPanel->isHidden()) {
        // The unit goes first, then the number that was typed in that unit.
        surface->SetElevationUnits(static_cast<uint8_t>(ElevationCB->currentIndex()));
        surface->SetElevationInUnits(ElevationNE->GetValue());
    }
    // Without the Options tab the choice was not on offer, so the field keeps its setting.
    if (PageControl->indexOf(OptionsPage) >= 0 && Atmosphere->ConcentrationField != nullptr)
        Atmosphere->ConcentrationField->SetAdjustForSensorHeight(AdjustmentsRG->ItemIndex() != 0);
}

// Takes back the mass units that MUCBChange sent to the sensor. The other species edits wait in
// the arrays until WriteBack and need no undoing. Units that already match, and species the sensor
// does not measure, are passed over.
void TAtmosphereDataForm::UndoLiveEdits()
{
    if (Background == nullptr)
        return;
    for (int s = 0; s < ListedSpecies; ++s)
        if (Background->MeasuresSpecies(s) && Background->GetConcentrationUnits(s) != OpeningUnits[s])
            Background->SetConcentrationUnits(s, OpeningUnits[s]);
}

// Remembers the open tabs whatever the argument says. The outer tab is kept by the atmosphere, the
// inner one by the background sensor, so without that sensor the inner tab is not remembered.
void TAtmosphereDataForm::StoreOnClose(bool)
{
    Atmosphere->SetDialogPage(MainPageControl->currentIndex());
    if (Background != nullptr) {
        const bool options = PageControl->currentWidget() == OptionsPage;
        Background->SetDialogPage(options ? 2 : PageControl->currentIndex());
    }
}

// Runs the dialog modally and returns true only when it was accepted. An object that is not an
// atmosphere gives false without a dialog.
bool ShowAtmosphereDataForm(TMapObject& object, bool)
{
    auto* atmosphere = dynamic_cast<TAtmosphere*>(&object);
    if (atmosphere == nullptr)
        return false;
    TAtmosphereDataForm form(QApplication::activeWindow(), atmosphere);
    return form.exec() == QDialog::Accepted;
}
