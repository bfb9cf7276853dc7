// A new project with the option "Add Standard Anemometer to new projects": an instrument tower beside the
// map grid's origin with a standard anemometer in Measured mode, which the wind model takes as its source
// of parameters and direction; the project counts as unmodified, and keeps both when saved and opened.
// Without the option the project holds neither.
#include "mapobjects/MapObjectFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TWindDataSource.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"
#include "sensors/TStandardAnemometer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace vortisan::test {
namespace {

class StandardAnemometerTowerTest : public ProjectFixture
{
protected:
    void NewProject(bool withAnemometer, TPoint origin = TPoint{80, 340})
    {
        Project.reset();
        Session().Reset();
        Session().Program.Defaults.Project.AddStandardAnemometer = withAnemometer;
        Session().Program.Defaults.MapGrid.OriginX = origin.x;
        Session().Program.Defaults.MapGrid.OriginY = origin.y;
        Project = std::make_unique<TProject>(800, 600);
    }
    TMOSurfaceLayerModel& Model() { return *Project->Atmosphere->SurfaceLayerModel; }
    // The wind model reads the anemometer for u* and the direction.
    void ExpectTheSourceIs(TMapObject* anemometer)
    {
        EXPECT_EQ(Model().UStarSource, SourceCode(TUStarSource::SpeedSensor));
        EXPECT_EQ(Model().GetUStarSensor(), anemometer);
        EXPECT_EQ(Model().DirectionSource, SourceCode(TDirectionSource::Sensors));
        EXPECT_EQ(Model().DirectionSensors, std::vector<TMapObject*>{anemometer});
    }
};

TEST_F(StandardAnemometerTowerTest, ANewProjectStartsWithTheTowerAndTheModelReadsItsAnemometer)
{
    // The tower stands 20 pixels right of and 80 above the origin.
    struct TCase
    {
        TPoint Origin;
        TPoint Tower;
    };
    for (const TCase& c : {TCase{{80, 340}, {100, 260}}, TCase{{400, 500}, {420, 420}}}) {
        SCOPED_TRACE(c.Origin.x);
        NewProject(true, c.Origin);
        ASSERT_EQ(Project->MapGrid->GetOrigin(), c.Origin);
        const auto towers = ObjectsOf<TInstrumentTower>();
        const auto anemometers = ObjectsOf<TStandardAnemometer>();
        ASSERT_EQ(towers.size(), 1u);
        ASSERT_EQ(anemometers.size(), 1u);
        EXPECT_EQ(towers[0]->Position, c.Tower);
        EXPECT_EQ(anemometers[0]->GetPlatform(), static_cast<TSensorPlatformInterface*>(towers[0]->GetPlatform()));
        EXPECT_EQ(anemometers[0]->GivenMode, 0) << "Measured";
        ExpectTheSourceIs(anemometers[0]);
        EXPECT_FALSE(Project->IsModified());
        EXPECT_TRUE(Project->NotifyChanges);
    }

    // Saved and opened, with the option off by then, the project keeps both and its source.
    std::ostringstream saved(std::ios::binary);
    ASSERT_TRUE(WriteProjectToStream(*Project, saved));
    Project.reset();
    Session().Reset();
    std::istringstream in(saved.str(), std::ios::binary);
    Project = ReadProjectFromStream(in);
    ASSERT_NE(Project, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    ASSERT_EQ(ObjectsOf<TInstrumentTower>().size(), 1u);
    const auto anemometers = ObjectsOf<TStandardAnemometer>();
    ASSERT_EQ(anemometers.size(), 1u);
    EXPECT_EQ(ObjectsOf<TInstrumentTower>()[0]->Position, (TPoint{420, 420}));
    ExpectTheSourceIs(anemometers[0]);
    EXPECT_FALSE(Project->IsModified());
}

// The model hears of the anemometer while the project is built, not only from the reset that follows:
// with its parameter sources chosen by hand it keeps u* as given, and still takes the anemometer's
// direction.
TEST_F(StandardAnemometerTowerTest, AModelChoosingItsParametersByHandStillTakesTheAnemometersDirection)
{
    Project.reset();
    Session().Reset();
    Session().Program.Defaults.Project.AddStandardAnemometer = true;
    Session().Program.Defaults.SurfaceLayerModel.AutoParameterSources = 0;
    Project = std::make_unique<TProject>(800, 600);
    const auto anemometers = ObjectsOf<TStandardAnemometer>();
    ASSERT_EQ(anemometers.size(), 1u);
    EXPECT_EQ(Model().UStarSource, SourceCode(TUStarSource::Given));
    EXPECT_EQ(Model().DirectionSource, SourceCode(TDirectionSource::Sensors));
    EXPECT_EQ(Model().DirectionSensors, std::vector<TMapObject*>{anemometers[0]});
}

TEST_F(StandardAnemometerTowerTest, WithoutTheOptionANewProjectHoldsNeitherAndTheModelIsGiven)
{
    NewProject(false);
    EXPECT_TRUE(ObjectsOf<TInstrumentTower>().empty());
    EXPECT_TRUE(ObjectsOf<TStandardAnemometer>().empty());
    EXPECT_EQ(Model().UStarSource, SourceCode(TUStarSource::Given));
    EXPECT_EQ(Model().GetUStarSensor(), nullptr);
    EXPECT_TRUE(Model().DirectionSensors.empty());
    EXPECT_FALSE(Project->IsModified());
}

} // namespace
} // namespace vortisan::test
