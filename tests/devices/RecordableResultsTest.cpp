// What a run computes and an object shows among its results can be recorded: walking the kinds of the
// registry, an object of each kind, in each of its modes, offers the data logger every calculated channel
// that its summary shows. A new kind is checked without anyone listing it.
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/RecordObjects.h"

#include "devices/TDataLogger.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TMapTools.h"
#include "project/TracerIndices.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"
#include "shapes/TProjectColor.h"
#include "shapes/TRectangle.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

class RecordableResultsTest : public ProjectFixture
{
protected:
    // An object of every kind a tool places (a sensor on a tower of its own), the sensors no tool places,
    // an area source and a surface, and a second point source in a group.
    void PlaceObjectsOfEveryKind()
    {
        TProject& project = *Project;
        ASSERT_NO_FATAL_FAILURE(PlaceWithEveryDragTool(project));
        PlaceSensorsNoToolPlaces(project, TPoint{600, 100});
        DrawShapesOfBothColourClasses(project);
        auto* member = new TPointSource(&project, TPoint{560, 300}, 1);
        member->AddTracer(CH4, 3, 1, 1.0);
        member->SetGroupIndex(2);
    }

    // The objects whose offers follow a rule of their own, not yet this one: the wind statistics sensor,
    // which keeps its calculated ratios to itself, and the sensors of a section platform.
    static bool LeftToItsOwnRule(const TMapObject& object)
    {
        if (object.Kind == KindCode(TKind::WindStatisticsSensor))
            return true;
        const auto* sensor = dynamic_cast<const TSensor*>(&object);
        return sensor != nullptr && sensor->GetPlatform() != nullptr &&
            sensor->GetPlatform()->AsMapObject()->Kind == KindCode(TKind::SectionPlatform);
    }

    // The channels that a recording device may be joined to: what the connection editor lists for it.
    static std::set<const TDataChannel*> OfferedTo(TMapObject* device)
    {
        std::set<const TDataChannel*> offered;
        for (TMapObject* object : MapObjectList().Items()) {
            if (object == device || !object->HasChannels(device))
                continue;
            TChannelMenu menu;
            object->AddChannelMenuItems(device, menu, true, 0);
            for (const TChannelMenuItem& item : menu)
                offered.insert(item.Channel);
        }
        return offered;
    }

    // Whether a summary line shows the channel: its label followed by the name separator, or, below the
    // heading of the tracer that the label names first, the rest of the label.
    static bool Shows(const TStringList& summary, const std::string& label)
    {
        const std::string whole = label + NameSeparatorText;
        std::string heading;
        std::string rest;
        for (const std::string& name : TracerNames())
            if (!name.empty() && label.rfind(name + " ", 0) == 0 && name.size() + 1 > heading.size()) {
                heading = name + NameSeparatorText;
                rest = label.substr(name.size() + 1) + NameSeparatorText;
            }
        bool underHeading = false;
        for (const TTextLine& line : summary) {
            if (line.Text.find(whole) != std::string::npos)
                return true;
            const std::size_t start = line.Text.find_first_not_of(' ');
            if (!heading.empty() && start != std::string::npos && line.Text.compare(start, std::string::npos, heading) == 0)
                underHeading = true;
            else if (underHeading && line.Text.find(rest) != std::string::npos)
                return true;
            else if (start != std::string::npos && line.Text.ends_with(NameSeparatorText) &&
                     line.Text.find(rest) == std::string::npos)
                underHeading = false; // the heading of another tracer
        }
        return false;
    }

    // The object's calculated channels (outputs, and receiving channels while the object works them out)
    // that its summary shows.
    static std::vector<const TDataChannel*> ShownResults(const TMapObject& object)
    {
        std::vector<const TDataChannel*> results;
        if (object.Family == FamilyCode::DataDevice)
            return results; // a device's values come from outside, not from a run
        TStringList summary;
        object.WriteSummary(summary);
        for (const TDataChannel* channel : object.GetDataBus().GetChannels()) {
            const bool calculated = channel->Mode == ChannelMode::Output ||
                ((channel->Mode == ChannelMode::GivenOrCalculated || channel->Mode == ChannelMode::CalculatedOutput) &&
                 channel->IsCalculated());
            if (calculated && Shows(summary, channel->Label))
                results.push_back(channel);
        }
        return results;
    }
};

TEST_F(RecordableResultsTest, TheDataLoggerIsOfferedEveryResultOfEveryKindInEachOfItsModes)
{
    PlaceObjectsOfEveryKind();
    ASSERT_FALSE(HasFatalFailure());
    auto* logger = new TDataLogger(Project.get(), TPoint{620, 440});
    std::set<uint8_t> checked;
    for (const uint8_t mode : {uint8_t{1}, uint8_t{0}}) {
        for (TMapObject* object : MapObjectList().Items())
            if (object->GivenModeAllowed)
                object->SetGivenMode(mode);
        const std::set<const TDataChannel*> offered = OfferedTo(logger);
        for (const TKindRecord* record : TKindRegistry::Instance().Records())
            for (TMapObject* object : MapObjectList().Items()) {
                if (object->Kind != KindCode(record->Kind))
                    continue;
                if (LeftToItsOwnRule(*object))
                    continue;
                for (const TDataChannel* channel : ShownResults(*object)) {
                    checked.insert(object->Kind);
                    EXPECT_EQ(offered.count(channel), 1u)
                        << object->GetDisplayName() << " (kind " << int{object->Kind} << ", mode " << int{mode}
                        << "): " << channel->Label;
                }
            }
    }
    // The kinds whose results the backward model finds were among those looked at.
    for (const TKind kind : {TKind::PointSource, TKind::PointSourceGroup})
        EXPECT_EQ(checked.count(KindCode(kind)), 1u) << "kind " << int{KindCode(kind)};
}

} // namespace
} // namespace vortisan::test
