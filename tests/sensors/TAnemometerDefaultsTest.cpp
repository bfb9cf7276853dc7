// What a new anemometer takes from the options: its wind speed with its unit and its direction (both
// kinds), and for a standard anemometer its height with its unit. Anemometers are placed with their map
// tools, as a click on the map places them; one read from a project file keeps what it stored.
#include "project/MapToolFixtures.h"

#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"
#include "sensors/TAnemometer.h"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

using namespace vortisan::test;

namespace {

class TAnemometerDefaultsTest : public MapToolFixture
{
protected:
    TAnemometerDefaults& Defaults() { return Session().Program.Defaults.Anemometer; }
    // The anemometer that a click on an empty spot of the map places with the tool (on a new tower).
    TAnemometer* PlaceWith(TMapTool tool)
    {
        SetTool(ToolCode(tool));
        Click(TPoint{300, 300});
        TAnemometer* placed = nullptr;
        for (TMapObject* object : MapObjectList().Items())
            if (auto* anemometer = dynamic_cast<TAnemometer*>(object))
                placed = anemometer;
        return placed;
    }
};

TEST_F(TAnemometerDefaultsTest, ANewAnemometerTakesTheDefaultsOfTheOptions)
{
    // Expected values in m/s, m and radians, worked out from the unit definitions: 1 mph = 0.44704 m/s,
    // 1 cm/s = 0.01 m/s, 1 ft = 0.3048 m, 1 cm = 0.01 m.
    struct TCase
    {
        const char* What;
        TMapTool Tool;
        TAnemometerDefaults Options;
        int SpeedUnit;
        double Speed; // m/s
        double Direction; // rad
        int HeightUnit;
        double Height; // m
    };
    const double quarter = std::numbers::pi / 2.0;
    const TCase cases[] = {
        {"standard, the options' own defaults", TMapTool::StandardAnemometer, {}, 2, 1.0, 0.0, 2, 10.0},
        // 25 mph = 11.176 m/s; 33 ft = 10.0584 m.
        {"standard, other values", TMapTool::StandardAnemometer, {33.0, 4, 25.0, 6, quarter}, 6, 11.176, quarter, 4,
         10.0584},
        // 250 cm/s = 2.5 m/s; 250 cm = 2.5 m.
        {"standard, centimetres", TMapTool::StandardAnemometer, {250.0, 1, 250.0, 1, 3.0}, 1, 2.5, 3.0, 1, 2.5},
        {"cup, the options' own defaults", TMapTool::CupAnemometer, {}, 2, 1.0, 0.0, 2, 10.0},
        // The height options belong to the standard anemometer: a cup stands at 10 m.
        {"cup, other values", TMapTool::CupAnemometer, {33.0, 4, 25.0, 6, quarter}, 6, 11.176, quarter, 2, 10.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Project.reset();
        Session().Reset();
        Defaults() = c.Options;
        Project = std::make_unique<TProject>(800, 600);
        const TAnemometer* anemometer = PlaceWith(c.Tool);
        ASSERT_NE(anemometer, nullptr);
        EXPECT_EQ(anemometer->SpeedUnits, c.SpeedUnit);
        EXPECT_NEAR(anemometer->WindSpeed, c.Speed, 1e-9);
        EXPECT_NEAR(anemometer->ApparentDirection, c.Direction, 1e-12);
        EXPECT_NEAR(anemometer->GetWindDirection(), c.Direction, 1e-12);
        EXPECT_EQ(anemometer->HeightUnits, c.HeightUnit);
        EXPECT_NEAR(anemometer->GetHeight(), c.Height, 1e-9);
        // The channels speak of the units the anemometer took.
        const std::string speedUnit(SpeedUnitNames[static_cast<std::size_t>(c.SpeedUnit)]);
        EXPECT_EQ(anemometer->GetDataBus().GetChannel(1)->Label, "Wind speed (" + speedUnit + ")");
        const std::string heightUnit(HeightUnitNames[static_cast<std::size_t>(c.HeightUnit)]);
        EXPECT_EQ(anemometer->GetDataBus().GetChannel(0)->Label, "Sensor Height (" + heightUnit + ")");
    }
}

TEST_F(TAnemometerDefaultsTest, AnAnemometerReadFromAFileKeepsItsOwnValues)
{
    // Placed with 25 mph from the east at 33 ft, saved, and opened again while the options say otherwise.
    Defaults() = TAnemometerDefaults{33.0, 4, 25.0, 6, std::numbers::pi / 2.0};
    ASSERT_NE(PlaceWith(TMapTool::StandardAnemometer), nullptr);
    std::ostringstream saved(std::ios::binary);
    ASSERT_TRUE(WriteProjectToStream(*Project, saved));
    Project.reset();
    Defaults() = TAnemometerDefaults{2.0, 2, 7.0, 2, 1.0};
    std::istringstream in(saved.str(), std::ios::binary);
    Project = ReadProjectFromStream(in);
    ASSERT_NE(Project, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    const TAnemometer* anemometer = nullptr;
    for (TMapObject* object : MapObjectList().Items())
        if (auto* found = dynamic_cast<TAnemometer*>(object))
            anemometer = found;
    ASSERT_NE(anemometer, nullptr);
    EXPECT_EQ(anemometer->SpeedUnits, 6);
    EXPECT_NEAR(anemometer->WindSpeed, 11.176, 1e-9);
    EXPECT_NEAR(anemometer->GetWindDirection(), std::numbers::pi / 2.0, 1e-12);
    EXPECT_EQ(anemometer->HeightUnits, 4);
    EXPECT_NEAR(anemometer->GetHeight(), 10.0584, 1e-9);
}

} // namespace
