// The atmosphere's dialog: the background species and their units, the user gases' names and weights,
// the elevation that sets the estimated pressure. A unit chosen acts on the background sensor at once
// and Cancel puts back the units of the opening; the rest waits for OK.
#include "DialogFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TProjectStream.h"
#include "shapes/TProjectColor.h"
#include "shapes/TRectangle.h"
#include "atmosphere/TPressureField.h"
#include "dialogs/TAtmosphereDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "project/TTracerSpecies.h"
#include "project/TracerIndices.h"
#include "sensors/TBGConcentrationSensor.h"
#include "shapes/TMapSurface.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

using namespace vortisan::test;

namespace {

// Checks the atmosphere dialog against the three places it writes to: the background sensor, the
// table of tracer names and the map surface. Tests put species into the background sensor, work
// the form's nested tabs, lists and combo boxes, and read those places while the form is open and
// again after Cancel or OK. Species are addressed by index throughout, and the same index serves
// as the row in the species list, the place in the name table and the base of the algebra engine's
// channel numbers.
constexpr int Gas2 = 38;
// The unit codes double as rows of the unit combo box: choosing row 10 in MUCB makes the sensor
// report 10.
constexpr int Ppmv = 10;
constexpr int Milligrams = 2;
constexpr int PerCubicMetre = 4;

class TAtmosphereDataFormTest : public DialogFixture
{
protected:
    static void PressItem(QWidget* form, int row)
    {
        auto* list = Control<QListWidget>(form, "SpeciesCLB");
        // The click is aimed at viewport coordinates, so the row must be scrolled into view first;
        // a far row such as 38 could otherwise lie outside the visible part and the click would
        // miss it.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static bool HasTab(QTabWidget* tabs, const char* pageName)
    {
        // Looks through the tabs themselves, because Qt does not delete a page when its tab is
        // removed: finding the page by name would not tell whether it is on show.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == QLatin1String(pageName))
                return true;
        return false;
    }
};

TEST_F(TAtmosphereDataFormTest, WithoutAMeasuredSpeciesTheUnitControlsAreEmptyAndDisabled)
{
    Background().RemoveSpecies(0); // the new project's generic tracer
    // -1 stands for no measured species. The test stops here if one is left, since the empty state
    // below would not arise.
    ASSERT_EQ(Background().GetFirstSpecies(), -1);
    TAtmosphereDataForm form(nullptr, &Atmosphere());
    Show(&form);
    for (const char* name : {"SpeciesCB", "MUCB", "VUCB"}) {
        auto* combo = Control<QComboBox>(&form, name);
        EXPECT_FALSE(combo->isEnabled()) << name;
        // An index of -1 means nothing is selected in the combo box, not merely that it is greyed.
        EXPECT_EQ(combo->currentIndex(), -1) << name;
    }
    EXPECT_FALSE(Control<QWidget>(&form, "VNE")->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(&form, "VNE")->text().isEmpty());
    EXPECT_FALSE(Control<QWidget>(&form, "ModeRG")->isEnabled());
    Press(&form, "OKButton");
    // OK with empty controls must not write a species back into the sensor.
    EXPECT_EQ(Background().GetSpeciesCount(), 0);
}

TEST_F(TAtmosphereDataFormTest, AUnitActsAtOnceShowsTheOptionsAndCancelPutsItBack)
{
    Background().AddSpecies(CH4, Milligrams, false, 1.8, PerCubicMetre);
    Background().AddSpecies(CO2, Milligrams, false, 700.0, PerCubicMetre);
    {
        TAtmosphereDataForm form(nullptr, &Atmosphere());
        Show(&form);
        auto* inner = Control<QTabWidget>(&form, "PageControl");
        EXPECT_FALSE(HasTab(inner, "OptionsTS")) << "no mixing ratio in use";
        EXPECT_EQ(Control<QComboBox>(&form, "SpeciesCB")->count(), 3) << "the tracer, CH4 and CO2";
        EXPECT_FALSE(Control<QWidget>(&form, "SetAllButton")->isHidden());
        // The rows of this combo box hold only the three measured species, so the row is looked up
        // by the species stored as its data; the species index itself would not do.
        Choose(&form, "SpeciesCB", form.SpeciesCB->findData(CO2));
        Choose(&form, "MUCB", Ppmv);
        EXPECT_EQ(Background().GetConcentrationUnits(CO2), Ppmv) << "the sensor takes the unit at once";
        EXPECT_TRUE(Control<QWidget>(&form, "VUCB")->isHidden()) << "a mixing ratio has no volume";
        // The options page comes and goes with the units: it was absent while the species were in
        // milligrams and appears once one is in ppmv.
        EXPECT_TRUE(HasTab(inner, "OptionsTS"));
        Press(&form, "CancelButton");
    }
    EXPECT_EQ(Background().GetConcentrationUnits(CO2), Milligrams);
    // CH4 was never edited; it is checked so that putting CO2 back does not disturb its neighbour.
    EXPECT_EQ(Background().GetConcentrationUnits(CH4), Milligrams);
}

TEST_F(TAtmosphereDataFormTest, OKStoresTheModesTheRenamedGasAndTheElevation)
{
    Background().AddSpecies(CH4, Milligrams, false, 1.8, PerCubicMetre);
    Background().AddSpecies(CO2, Milligrams, false, 700.0, PerCubicMetre);
    // A copy, since OK overwrites this entry of the table.
    const std::string oldName = TracerNames()[Gas2];
    {
        TAtmosphereDataForm form(nullptr, &Atmosphere());
        Show(&form);
        // A built-in species shows its name greyed; a user gas may be renamed, taken on Enter.
        form.PageControl->setCurrentIndex(0);
        // Gives the event loop a turn after the page change, so that the list is laid out before a
        // click position is worked out from it.
        QTest::qWait(1);
        PressItem(&form, CO2);
        EXPECT_FALSE(Control<QWidget>(&form, "SpeciesPanel")->isEnabled());
        EXPECT_EQ(Control<QLineEdit>(&form, "TracerNameEdit")->text(), QStringLiteral("CO2"));
        PressItem(&form, Gas2);
        EXPECT_TRUE(Control<QWidget>(&form, "SpeciesPanel")->isEnabled());
        Enter(&form, "TracerNameEdit", QStringLiteral("Radon"));
        EXPECT_EQ(form.SpeciesCLB->item(Gas2)->text(), QStringLiteral("Radon")) << "the list follows at once";
        EXPECT_EQ(TracerNames()[Gas2], oldName) << "the table waits for OK";
        // CH4 becomes unknown: its value edit goes.
        form.PageControl->setCurrentIndex(1);
        Choose(&form, "SpeciesCB", form.SpeciesCB->findData(CH4));
        // Button 1 is the unknown mode, as the sensor's answer for CH4 after OK shows. CO2 is left
        // alone and must stay known.
        Control<TRadioGroup>(&form, "ModeRG")->Button(1)->click();
        EXPECT_TRUE(Control<QWidget>(&form, "VNE")->isHidden());
        form.MainPageControl->setCurrentIndex(2);
        Enter(&form, "ElevationNE", QStringLiteral("100"));
        // Only the start of the text is compared, so the test does not depend on the pressure
        // formula.
        EXPECT_TRUE(Control<QLabel>(&form, "PressureLabel")->text().startsWith(QStringLiteral("Estimated pressure @ 1.5 m: ")));
        Press(&form, "OKButton");
    }
    EXPECT_EQ(TracerNames()[Gas2], "Radon");
    EXPECT_TRUE(Background().IsSpeciesUnknown(CH4));
    EXPECT_FALSE(Background().IsSpeciesUnknown(CO2));
    EXPECT_DOUBLE_EQ(TMapSurface::OfProject(Project.get())->GetElevation(), 100.0);
    EXPECT_EQ(Atmosphere().DialogPage, 2) << "the dialog reopens on the Pressure page";
}

// A gas renamed in the dialog has its new name everywhere, the algebra engine's two channels of it too.
TEST_F(TAtmosphereDataFormTest, ARenamedGasNamesTheAlgebraEnginesChannelsAfterOk)
{
    // An area source brings the algebra engine.
    Project->SetDrawingColor(TProjectStream::ColorFromFile(0x008080));
    Project->ColorMode = ColorClass::Source;
    new TRectangle(Project.get(), nullptr, 300, 250, 200, 150);
    TMapObject* engine = Atmosphere().ConcentrationField->AlgebraEngine;
    ASSERT_NE(engine, nullptr);
    // The reference is taken before the rename and read again after OK, so the engine has to be
    // relabelled in place rather than replaced.
    const TDataBus& bus = engine->GetDataBus();
    // Each species has two channels in a row, the system state at 2 * n and the sensitivity at 2 *
    // n + 1. For index 38 these are 76 and 77, and 78 already belongs to Gas3.
    ASSERT_EQ(bus.GetChannel(2 * Gas2)->Label, "Gas2 System state");
    {
        TAtmosphereDataForm form(nullptr, &Atmosphere());
        Show(&form);
        form.PageControl->setCurrentIndex(0);
        QTest::qWait(1);
        PressItem(&form, Gas2);
        Enter(&form, "TracerNameEdit", QStringLiteral("Radon"));
        Press(&form, "OKButton");
    }
    EXPECT_EQ(bus.GetChannel(2 * Gas2)->Label, "Radon System state");
    EXPECT_EQ(bus.GetChannel(2 * Gas2 + 1)->Label, "Radon Sensitivity");
    EXPECT_EQ(bus.GetChannel(2 * Gas2 + 2)->Label, "Gas3 System state") << "the other gases keep theirs";
    EXPECT_EQ(bus.GetChannel(0)->Label, "Tracer System state");
}

TEST_F(TAtmosphereDataFormTest, ClicksOnTheSpeciesListAlternateTheTwoHints)
{
    TAtmosphereDataForm form(nullptr, &Atmosphere());
    Show(&form);
    EXPECT_EQ(form.NextHint(), TAtmosphereDataForm::FirstHint);
    PressItem(&form, 0);
    EXPECT_EQ(form.NextHint(), TAtmosphereDataForm::SecondHint);
    PressItem(&form, 1);
    // The second click leads back to the first hint, so there are just two in turn, whichever row
    // is pressed.
    EXPECT_EQ(form.NextHint(), TAtmosphereDataForm::FirstHint);
    // Qt gives a list item the user-checkable flag by default, so the dialog has to take it away
    // for the ticks to stay fixed.
    EXPECT_FALSE(form.SpeciesCLB->item(0)->flags() & Qt::ItemIsUserCheckable) << "the ticks cannot change";
}

} // namespace
