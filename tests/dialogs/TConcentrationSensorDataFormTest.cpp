// The concentration sensor's dialog: the general values, the species rule and the measured values with
// their units reach the sensor on OK; Cancel puts back the position and the units changed live; a user
// gas renamed here reaches the tracer table of the whole project.
#include "DialogFixtures.h"

#include "dialogs/TConcentrationSensorDataForm.h"
#include "dialogs/TSensorDataForm.h"
#include "dialogs/TSpeciesCheckList.h"
#include "dialogs/TUserGasPanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

using namespace vortisan::test;

namespace {

// Every test here starts with one new sensor on the platform of one new tower. A test opens the
// dialog on that sensor, drives controls by their names, presses a button, and then reads the
// sensor or the project's tables.
class TConcentrationSensorDataFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Tower = NewTower();
        Sensor = NewSensor(Tower->GetPlatform());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // Sensor without checking it again.
        ASSERT_NE(Sensor, nullptr);
    }
    // Returns the texts in row order, so comparing them with a list checks number and order as
    // well as content; an empty combo gives an empty list.
    static QStringList Items(QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    TInstrumentTower* Tower = nullptr;
    TLSConcentrationSensor* Sensor = nullptr;
};

TEST_F(TConcentrationSensorDataFormTest, OKWritesTheNameHeightSpeciesAndTheirValuesInTheUnitsChosen)
{
    TConcentrationSensorDataForm form(nullptr, Sensor);
    Show(&form);
    Type(&form, "NameEdit", QStringLiteral("Stack C"));
    Choose(&form, "HCB", 1); // cm: the height typed is read in it
    Type(&form, "HNE", QStringLiteral("35"));

    auto* list = Control<TSpeciesCheckList>(&form, "SpeciesCLB");
    auto* species = Control<QComboBox>(&form, "SpeciesCB");
    ASSERT_TRUE(list->IsChecked(0));
    list->SetChecked(4, true); // CO2 replaces Tracer
    EXPECT_FALSE(list->IsChecked(0));
    EXPECT_EQ(Items(species), QStringList{QStringLiteral("CO2")});
    // isHidden() reads the button's own state, whereas isVisible() would also be false while its
    // tab page is not the current one.
    EXPECT_TRUE(Control<QPushButton>(&form, "SetAllButton")->isHidden()) << "one species";
    list->SetChecked(1, true);
    // The combo follows the order of the species list, not the order of checking: 4 was checked
    // before 1, yet CH4 comes first.
    EXPECT_EQ(Items(species), (QStringList{QStringLiteral("CH4"), QStringLiteral("CO2")}));
    EXPECT_FALSE(Control<QPushButton>(&form, "SetAllButton")->isHidden());

    // isVisible() needs every parent shown too, so the page has to be current before the volume
    // box is checked. The same index, 2, is expected in DialogPage after OK.
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(2);
    // This is a row of the combo, not a species number: row 1 stands for species 4 only because 1
    // and 4 are the species checked.
    Choose(&form, "SpeciesCB", 1); // CO2
    Choose(&form, "MUCB", 10); // ppmv: a mixing ratio needs no volume
    EXPECT_FALSE(Control<QComboBox>(&form, "VUCB")->isVisible());
    Choose(&form, "MUCB", 3); // g per volume
    EXPECT_TRUE(Control<QComboBox>(&form, "VUCB")->isVisible());
    Choose(&form, "VUCB", 4); // /m^3
    Enter(&form, "VNE", QStringLiteral("0.75"));
    Press(&form, "OKButton");

    EXPECT_EQ(Sensor->Name, "Stack C");
    EXPECT_EQ(Sensor->HeightUnits, 1);
    EXPECT_DOUBLE_EQ(Sensor->GetHeightInUnits(), 35.0);
    EXPECT_FALSE(Sensor->MeasuresSpecies(0));
    EXPECT_TRUE(Sensor->MeasuresSpecies(1));
    EXPECT_TRUE(Sensor->MeasuresSpecies(4));
    EXPECT_EQ(Sensor->GetConcentrationUnits(4), 3);
    EXPECT_EQ(Sensor->GetVolumeUnits(4), 4);
    // 0.75 g/m^3 is 7.5e-4 kg/m^3, shown back in g/m^3.
    EXPECT_NEAR(Sensor->GetConcentration(4), 7.5e-4, 1e-15);
    // The value has been converted to kg and back, so a small tolerance allows for rounding.
    EXPECT_NEAR(Sensor->GetDisplayConcentration(4), 0.75, 1e-12);
    EXPECT_EQ(Sensor->DialogPage, 2) << "the Measurement page is remembered";
}

TEST_F(TConcentrationSensorDataFormTest, CancelPutsBackThePositionAndTheUnitsChangedLive)
{
    // The former values are read before the dialog opens, because typing X and choosing a unit
    // change the tower and the sensor before any button is pressed.
    const TDoublePoint position = Tower->GetPlatform()->GetMapPosition();
    const int units = Sensor->GetConcentrationUnits(0);
    const double height = Sensor->GetHeightInUnits();
    // The unit must differ from the present one or the live check below would prove nothing: 10
    // gives 9, anything else gives 10.
    const int otherUnit = units == 10 ? 9 : 10;
    TConcentrationSensorDataForm form(nullptr, Sensor);
    Show(&form);
    Enter(&form, "XNE", QStringLiteral("12.5"));
    EXPECT_NE(Tower->GetPlatform()->GetMapPosition().x, position.x) << "the tower moves as X is typed";
    Choose(&form, "MUCB", otherUnit);
    EXPECT_EQ(Sensor->GetConcentrationUnits(0), otherUnit) << "the unit shows on the map at once";
    Type(&form, "HNE", QStringLiteral("9"));
    Press(&form, "CancelButton");

    EXPECT_DOUBLE_EQ(Tower->GetPlatform()->GetMapPosition().x, position.x);
    EXPECT_DOUBLE_EQ(Tower->GetPlatform()->GetMapPosition().y, position.y);
    EXPECT_EQ(Sensor->GetConcentrationUnits(0), units);
    EXPECT_DOUBLE_EQ(Sensor->GetHeightInUnits(), height);
}

// A unit chosen for a species the sensor does not measure yet also changes the sensor at once; Cancel
// puts it back too, so that a later check of the species does not bring it in that unit.
TEST_F(TConcentrationSensorDataFormTest, CancelAlsoPutsBackTheUnitOfASpeciesCheckedOnlyInTheDialog)
{
    const int units = Sensor->GetConcentrationUnits(19);
    TConcentrationSensorDataForm form(nullptr, Sensor);
    Show(&form);
    Control<TSpeciesCheckList>(&form, "SpeciesCLB")->SetChecked(19, true); // SO2
    Choose(&form, "MUCB", units == 9 ? 10 : 9);
    Press(&form, "CancelButton");
    EXPECT_EQ(Sensor->GetConcentrationUnits(19), units);
    EXPECT_FALSE(Sensor->MeasuresSpecies(19));
    EXPECT_TRUE(Sensor->MeasuresSpecies(0));
}

TEST_F(TConcentrationSensorDataFormTest, AUserGasRenamedAndWeighedHereReachesTheTracerTable)
{
    // The second sensor exists before the renaming, so its label checked at the end shows that
    // channels already made are renamed too.
    TLSConcentrationSensor* other = NewSensor(NewTower(TPoint{100, 100})->GetPlatform());
    TConcentrationSensorDataForm form(nullptr, Sensor);
    Show(&form);
    auto* list = Control<TSpeciesCheckList>(&form, "SpeciesCLB");
    auto* panel = Control<TUserGasPanel>(&form, "SpeciesPanel");
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
    EXPECT_FALSE(panel->isEnabled()) << "greyed until a species is pressed";
    for (int species : {0, 4, 36}) {
        // Emitting the signal directly runs the dialog's response to a press without a mouse event
        // and without touching the check box.
        Q_EMIT list->itemPressed(list->item(species));
        EXPECT_FALSE(panel->isEnabled()) << species;
    }
    Q_EMIT list->itemPressed(list->item(39));
    ASSERT_TRUE(panel->isEnabled());
    EXPECT_EQ(panel->TracerNameEdit->text(), QStringLiteral("Gas3"));
    Type(&form, "GMWNE", QStringLiteral("146.06"));
    Enter(&form, "TracerNameEdit", QStringLiteral("SF6"));
    EXPECT_EQ(list->item(39)->text(), QStringLiteral("SF6")) << "the list shows the new name at once";
    EXPECT_TRUE(form.isVisible()) << "Enter in the name does not close the dialog";
    list->SetChecked(39, true);
    // Row 0 is SF6 because checking it displaced Tracer, the only species checked until then.
    EXPECT_EQ(Control<QComboBox>(&form, "SpeciesCB")->itemText(0), QStringLiteral("SF6"));
    Press(&form, "OKButton");

    EXPECT_EQ(TracerNames()[39], "SF6");
    EXPECT_DOUBLE_EQ(MolecularWeights()[39], 146.06);
    EXPECT_TRUE(Sensor->MeasuresSpecies(39));
    // Every sensor of the project names its channels of species 39 after the new name.
    const TDataChannel* channel = other->GetDataBus().GetChannel(4 * 39 + 1);
    // The index above is 4 * 39 + 1 = 157. The assertion stops the test before a null channel is
    // dereferenced.
    ASSERT_NE(channel, nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test; the space keeps
    // a longer name such as SF60 from passing.
    EXPECT_EQ(channel->Label.rfind("SF6 ", 0), 0u) << channel->Label;
}

TEST_F(TConcentrationSensorDataFormTest, ASensorThatMayNotBeDeletedShowsItsSpeciesButTakesNoChange)
{
    // Cleared before the dialog is built, so that it finds the sensor locked from the start.
    Sensor->Deletable = false;
    TConcentrationSensorDataForm form(nullptr, Sensor);
    Show(&form);
    auto* list = Control<TSpeciesCheckList>(&form, "SpeciesCLB");
    // The list is checked by an item's flags, not as a whole widget like the controls below.
    EXPECT_FALSE(list->item(4)->flags() & Qt::ItemIsEnabled);
    for (const char* name : {"ModeRG", "MUCB", "VUCB", "SetAllButton", "EnabledCB", "NameEdit"})
        EXPECT_FALSE(Control<QWidget>(&form, name)->isEnabled()) << name;
}

// Needs no tower or sensor of its own, since the test works on the background sensor.
class TSensorDataFormTest : public DialogFixture
{};

TEST_F(TSensorDataFormTest, TheBackgroundSensorsDialogWritesItsHeightOnOKOnly)
{
    TBGConcentrationSensor& sensor = Background();
    const double height = sensor.GetHeightInUnits();
    {
        // The block destroys the cancelled dialog before a second one opens on the same sensor.
        TSensorDataForm form(nullptr, &sensor);
        Show(&form);
        Type(&form, "HNE", QStringLiteral("4.5"));
        Press(&form, "CancelButton");
    }
    EXPECT_DOUBLE_EQ(sensor.GetHeightInUnits(), height);
    TSensorDataForm form(nullptr, &sensor);
    Show(&form);
    EXPECT_EQ(Control<QLabel>(&form, "VL1")->text(), QStringLiteral("Concentration:"));
    Type(&form, "HNE", QStringLiteral("4.5"));
    // Leaves the first page so that the page number remembered after OK can be told from 0.
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
    Press(&form, "OKButton");
    EXPECT_DOUBLE_EQ(sensor.GetHeightInUnits(), 4.5);
    EXPECT_EQ(sensor.DialogPage, 1);
}

} // namespace
