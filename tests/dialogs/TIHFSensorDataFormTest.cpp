// The IHF sensor's dialog: the plane's ends and angle move the map at once and Cancel puts them back,
// the spacing and top-height panels follow what is typed, and OK writes the grid, the heights in the
// chosen unit and the gases with their flux units.
#include "DialogFixtures.h"

#include "dialogs/TIHFSensorDataForm.h"
#include "dialogs/TSpeciesCheckList.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TSectionPlatform.h"

#include <QLabel>

#include <cmath>
#include <numbers>

using namespace vortisan::test;

namespace {

// Drives the dialog of a TIHFSensor together with its TSectionPlatform: the platform holds the
// ends, the grid and the heights, the sensor the gases and their units. SetUp fixes the map scale
// first, so that pixel coordinates can be read as metres in the expected values. The tests then
// commit entries one by one and read the dialog's panels, or the platform and sensor behind it.
// Moves of the plane act before OK, so a test of Cancel has to note the geometry before it opens
// the form.
class TIHFSensorDataFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // One metre per pixel, the grid in metres.
        Project->MapGrid->SetDistanceUnit(1);
        Project->MapGrid->SetGridSpacingPixels(100);
        Project->MapGrid->SetGridSpacing(100.0);
        // 100 m of grid over 100 pixels is 1 m per pixel. A failed assertion in SetUp keeps the
        // test body from running, so no length is checked at a wrong scale.
        ASSERT_DOUBLE_EQ(Project->MapGrid->GetMetresPerPixel(), 1.0);
    }
    // A plane 50 m long along x.
    TIHFSensor* NewPlane() { return new TIHFSensor(Project.get(), {100, 100}, {150, 100}); }
    // The text comes back untrimmed, which is why the expected strings begin with a blank.
    static QString Panel(QWidget* form, const char* name) { return Control<QLabel>(form, name)->text(); }
    // The midpoint in pixels: (100 + 150) / 2 = 125 for a new plane, with y = 100.
    static TDoublePoint Centre(const TSectionPlatform* platform)
    {
        const TDoublePoint start = platform->GetMapPosition();
        const TDoublePoint end = platform->GetEndPoint();
        return {0.5 * (start.x + end.x), 0.5 * (start.y + end.y)};
    }
};

// 50 m over 11 points is 10 gaps of 5 m; the end 10 m further gives 60 / 10 = 6 m.
TEST_F(TIHFSensorDataFormTest, TheGridSpacingFollowsThePlaneAndItsPoints)
{
    TIHFSensor* plane = NewPlane();
    plane->GetPlatform()->SetGridSize(11, 5);
    TIHFSensorDataForm form(nullptr, plane->GetPlatform(), plane);
    Show(&form);
    EXPECT_EQ(Panel(&form, "HGSP"), QStringLiteral(" 5.0"));

    // The platform gives its end in pixels but the entry takes map units, so the end is converted
    // before 10 m are added.
    const TDoublePoint end = Project->MapGrid->PixelToMap(plane->GetPlatform()->GetEndPoint());
    Enter(&form, "EndXNE", QString::number(end.x + 10.0));
    EXPECT_EQ(Panel(&form, "HGSP"), QStringLiteral(" 6.0"));
    // Back in pixels: 150 + 10 = 160, read while the dialog is still open and OK not pressed.
    EXPECT_NEAR(plane->GetPlatform()->GetEndPoint().x, 160.0, 1e-9) << "the end moves at once";

    // 60 m over 6 points: 5 gaps of 12 m.
    Enter(&form, "XSNE", QStringLiteral("6"));
    EXPECT_EQ(Panel(&form, "HGSP"), QStringLiteral(" 12.0"));
}

// Start 1, 5 points 0.5 apart: 1 + (5 - 1) x 0.5 = 3.
TEST_F(TIHFSensorDataFormTest, TheTopHeightIsTheStartPlusTheRowsTimesTheirSpacing)
{
    TIHFSensor* plane = NewPlane();
    TIHFSensorDataForm form(nullptr, plane->GetPlatform(), plane);
    Show(&form);
    Enter(&form, "StartHtNE", QStringLiteral("1"));
    Enter(&form, "YSNE", QStringLiteral("5"));
    Enter(&form, "VGSNE", QStringLiteral("0.5"));
    EXPECT_EQ(Panel(&form, "EHP"), QStringLiteral(" 3.0"));
}

TEST_F(TIHFSensorDataFormTest, TheAngleTurnsThePlaneAboutItsCentreAndCancelTurnsItBack)
{
    TIHFSensor* plane = NewPlane();
    TSectionPlatform* platform = plane->GetPlatform();
    // Angle, ends and centre are read before the form exists, because the angle entry changes the
    // plane itself and not a copy.
    const double angleAtOpening = plane->GetAngle();
    const TDoublePoint start = platform->GetMapPosition();
    const TDoublePoint end = platform->GetEndPoint();
    const TDoublePoint centre = Centre(platform);
    {
        TIHFSensorDataForm form(nullptr, platform, plane);
        Show(&form);
        Enter(&form, "ANE", QStringLiteral("30"));
        // The entry is in degrees and GetAngle in radians: 30 degrees is pi / 6.
        EXPECT_NEAR(plane->GetAngle(), std::numbers::pi / 6.0, 1e-9);
        EXPECT_NEAR(Centre(platform).x, centre.x, 1e-9);
        EXPECT_NEAR(Centre(platform).y, centre.y, 1e-9);
        const TDoublePoint turned = platform->GetEndPoint();
        // From the centre to an end is half the length, 50 / 2 = 25. With the centre checked
        // above, this tells a pure turn from a stretch.
        EXPECT_NEAR(std::hypot(turned.x - centre.x, turned.y - centre.y), 25.0, 1e-9) << "the length stays 50 m";
        Press(&form, "CancelButton");
    }
    EXPECT_NEAR(plane->GetAngle(), angleAtOpening, 1e-9);
    // Both ends are compared as well as the angle, since a plane could have its old angle and
    // still lie shifted.
    EXPECT_NEAR(platform->GetMapPosition().x, start.x, 1e-9);
    EXPECT_NEAR(platform->GetMapPosition().y, start.y, 1e-9);
    EXPECT_NEAR(platform->GetEndPoint().x, end.x, 1e-9);
    EXPECT_NEAR(platform->GetEndPoint().y, end.y, 1e-9);
}

// 2 ft. is 2 x 0.3048 = 0.6096 m.
TEST_F(TIHFSensorDataFormTest, OkStoresTheStartHeightInTheUnitChosenAndTheGrid)
{
    TIHFSensor* plane = NewPlane();
    TSectionPlatform* platform = plane->GetPlatform();
    // The dialog opens in metres, so choosing feet below is a real change of unit.
    platform->SetHeightUnits(2); // m
    TIHFSensorDataForm form(nullptr, platform, plane);
    Show(&form);
    // The unit is chosen before the height is entered, so the 2 is typed as feet.
    Choose(&form, "HCB", 4); // ft.
    Enter(&form, "StartHtNE", QStringLiteral("2"));
    Enter(&form, "XSNE", QStringLiteral("7"));
    Enter(&form, "YSNE", QStringLiteral("4"));
    Enter(&form, "VGSNE", QStringLiteral("1"));
    Press(&form, "OKButton");
    EXPECT_EQ(platform->HeightUnit, 4);
    // StartHeight stays in metres whatever the unit; GetStartHeightInUnits turns 0.6096 back into
    // 0.6096 / 0.3048 = 2.
    EXPECT_NEAR(platform->StartHeight, 0.6096, 1e-12);
    EXPECT_NEAR(platform->GetStartHeightInUnits(), 2.0, 1e-12);
    // The subdivisions count points, not gaps: the 7 typed is stored as 7, though it makes 6 gaps.
    EXPECT_EQ(platform->GetXSubdivisions(), 7);
    EXPECT_EQ(platform->GetYSubdivisions(), 4);
    // Top: 2 + (4 - 1) x 1 = 5 ft.
    EXPECT_NEAR(platform->GetEndHeightInUnits(), 5.0, 1e-9);
}

TEST_F(TIHFSensorDataFormTest, GasesAndTheirUnitsReachTheSensorOnlyOnOk)
{
    TIHFSensor* plane = NewPlane();
    plane->AddSpecies(1);
    // Cancel has to come first: the second pass again expects species 1 as the only gas beside the
    // newly checked 3, and after OK the sensor would measure both.
    for (const bool ok : {false, true}) {
        TIHFSensorDataForm form(nullptr, plane->GetPlatform(), plane);
        Show(&form);
        Control<TSpeciesCheckList>(&form, "SpeciesCLB")->SetChecked(3, true);
        auto* species = Control<QComboBox>(&form, "SpeciesCB");
        ASSERT_EQ(species->count(), 2);
        // The combo lists the checked gases only, so a row is not a species number; the item data
        // carries it. Row 1 is species 3 here.
        ASSERT_EQ(species->itemData(1).toInt(), 3);
        Choose(&form, "SpeciesCB", 1);
        Choose(&form, "MUCB", 2); // mg
        Choose(&form, "TUCB", 3); // /hr.
        // Going back to species 1 shows that the units just chosen belong to species 3 alone.
        Choose(&form, "SpeciesCB", 0);
        EXPECT_EQ(Control<QComboBox>(&form, "MUCB")->currentIndex(), TIHFSensor::Kilograms) << "species 1 keeps kg";
        Press(&form, ok ? "OKButton" : "CancelButton");
        EXPECT_EQ(plane->MeasuresSpecies(3), ok);
        EXPECT_EQ(plane->GetMassUnits(3), ok ? 2 : TIHFSensor::Kilograms);
        EXPECT_EQ(plane->GetTimeUnits(3), ok ? 3 : TIHFSensor::PerSecond);
        EXPECT_EQ(plane->GetMassUnits(1), TIHFSensor::Kilograms);
        EXPECT_TRUE(plane->MeasuresSpecies(1));
    }
}

// With no gas measured there is no first gas: the units shown are species 0's.
TEST_F(TIHFSensorDataFormTest, ASensorMeasuringNoGasOpensWithTheUnitsOfSpeciesZero)
{
    TIHFSensor* plane = NewPlane();
    // Removes the whole range, so the test does not depend on which gases a new sensor starts
    // with.
    for (int species = 0; species < TracerCount; ++species)
        plane->RemoveSpecies(species);
    ASSERT_EQ(plane->GetFirstSpecies(), -1);
    // Units can be set for a gas that is not measured, and they are kept.
    plane->SetMassUnits(0, 1); // ug
    plane->SetTimeUnits(0, 2); // /min.
    TIHFSensorDataForm form(nullptr, plane->GetPlatform(), plane);
    Show(&form);
    EXPECT_EQ(Control<QComboBox>(&form, "MUCB")->currentIndex(), 1);
    EXPECT_EQ(Control<QComboBox>(&form, "TUCB")->currentIndex(), 2);
    EXPECT_TRUE(Control<TSpeciesCheckList>(&form, "SpeciesCLB")->IsChecked(0)) << "the list never stands empty";
    Press(&form, "OKButton");
    // Opening the dialog and pressing OK is therefore not neutral here: a sensor that measured
    // nothing now measures species 0.
    EXPECT_TRUE(plane->MeasuresSpecies(0));
    EXPECT_EQ(plane->GetMassUnits(0), 1);
}

} // namespace
