// An object left entirely outside the map (a position typed far off, then a click elsewhere) is deleted
// with what belongs to it, as before; now the person is told which objects went, in one message for the
// whole deselection and in the simulation log, so that a slip is seen before the project is saved.
#include "DeviceFixtures.h"

#include "devices/TDataLogger.h"
#include "dispersion/TPointSource.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TObjectList.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

class OffMapDeletionTest : public DeviceFixture
{
protected:
    // A click on the bare map: every object is deselected, and the deletions it posts are carried out.
    void DeselectAll()
    {
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        EXPECT_TRUE(Prompts.Messages().empty()) << "told only once the deletions are done";
        Project->ProcessMessages();
    }
    bool Listed(const TMapObject* object) const { return MapObjectList().Contains(object); }
    // What the one message told: for each line, the object left outside and the objects that went with it
    // ("A lay entirely outside the map and has been deleted, with B, C and D."). Every line is in the log.
    std::map<std::string, std::vector<std::string>> Told()
    {
        std::map<std::string, std::vector<std::string>> told;
        EXPECT_EQ(Prompts.Messages().size(), 1u);
        if (Prompts.Messages().size() != 1)
            return told;
        EXPECT_EQ(Prompts.Messages()[0].Caption, "Vortisan - Warning");
        const std::string sentence = " lay entirely outside the map and has been deleted";
        std::istringstream lines(Prompts.Messages()[0].Text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_NE(std::find(View.Log.begin(), View.Log.end(), line), View.Log.end()) << line;
            const std::size_t at = line.find(sentence);
            if (at == std::string::npos || line.back() != '.') {
                ADD_FAILURE() << "not a line of the notice: " << line;
                continue;
            }
            std::vector<std::string>& with = told[line.substr(0, at)];
            std::string rest = line.substr(at + sentence.size(), line.size() - at - sentence.size() - 1);
            if (rest.empty())
                continue;
            EXPECT_EQ(rest.rfind(", with ", 0), 0u) << line;
            rest.erase(0, 7);
            for (std::size_t cut; (cut = std::min(rest.find(", "), rest.find(" and "))) != std::string::npos;) {
                with.push_back(rest.substr(0, cut));
                rest.erase(0, cut + (rest.compare(cut, 2, ", ") == 0 ? 2 : 5));
            }
            with.push_back(rest);
        }
        return told;
    }
    static bool Names(const std::map<std::string, std::vector<std::string>>& told, const std::string& name)
    {
        for (const auto& [object, with] : told)
            if (object == name || std::find(with.begin(), with.end(), name) != with.end())
                return true;
        return false;
    }
};

TEST_F(OffMapDeletionTest, ATowerTypedFarOffGoesWithItsSensorAndItsColumnAndThePersonIsToldWhich)
{
    auto* tower = new TInstrumentTower(Project.get(), TPoint{300, 300});
    TMapObject* sensor = CreateSensorOfKind(SensorKindIndex::Concentration, tower->GetPlatform(), 0);
    TDataLogger* logger = MakeLogger(PathOf("out.dat"), {sensor->GetDataBus().GetChannel(1)});
    ASSERT_EQ(logger->ChannelCount, 1);
    const TMapObject* cable = FindMapObjectOfKind(KindCode(TKind::Connector));
    ASSERT_NE(cable, nullptr);
    const std::string towerName = tower->Name;
    const std::string sensorName = sensor->Name;
    const std::string cableName = cable->Name;
    auto* near = new TInstrumentTower(Project.get(), TPoint{500, 300});

    // The sensor's dialog puts its tower where -1e5 was typed for -15; the tower stays selected with it.
    sensor->SetSelected(true);
    tower->SetPosition(-1e5, 300);
    DeselectAll();
    EXPECT_FALSE(Listed(tower));
    EXPECT_FALSE(Listed(sensor));
    EXPECT_EQ(logger->ChannelCount, 0) << "its column went with the sensor";
    EXPECT_TRUE(Listed(near));
    const auto told = Told();
    EXPECT_TRUE(told.count(towerName) == 1) << "the tower is told as left outside";
    for (const std::string& name : {towerName, sensorName, cableName})
        EXPECT_TRUE(Names(told, name)) << name << " is not named";
    EXPECT_FALSE(Names(told, near->Name));

    // A tower still touching the map stays, and nothing is said; a second slip is told in its own words.
    Prompts.Clear();
    near->SetSelected(true);
    near->SetPosition(-3, 300); // its box still reaches onto the map
    Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    Project->ProcessMessages();
    EXPECT_TRUE(Listed(near));
    EXPECT_TRUE(Prompts.Messages().empty());
    auto* point = new TPointSource(Project.get(), TPoint{100, 100}, 0);
    const std::string pointName = point->Name;
    point->SetSelected(true);
    point->SetPosition(100, 1e6);
    DeselectAll();
    EXPECT_FALSE(Listed(point));
    const auto second = Told();
    EXPECT_EQ(second.size(), 1u);
    EXPECT_TRUE(second.count(pointName) == 1);
}

// Two objects left outside by one deselection are told of in one message, a line each.
TEST_F(OffMapDeletionTest, TwoObjectsLeftOutsideByOneDeselectionAreToldOfInOneMessage)
{
    auto* first = new TPointSource(Project.get(), TPoint{100, 100}, 0);
    auto* second = new TPointSource(Project.get(), TPoint{200, 100}, 0);
    const std::string firstName = first->Name;
    const std::string secondName = second->Name;
    for (TPointSource* source : {first, second}) {
        source->SetSelected(true);
        source->SetPosition(-5000, -5000);
    }
    DeselectAll();
    const auto told = Told();
    EXPECT_EQ(told.size(), 2u);
    EXPECT_TRUE(told.count(firstName) == 1);
    EXPECT_TRUE(told.count(secondName) == 1);
    EXPECT_EQ(View.Log.size(), 2u);
}

} // namespace
