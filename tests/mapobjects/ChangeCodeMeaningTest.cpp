// A change code that some class hears from any sender means one thing: a listener that hears the number
// from every sender must not mistake one class's change for another's. The numbers heard so are read
// from the kinds' declared interests; the names of the change codes and their numbers from the sources
// (a name is a change code when it is marked as a change or heard in an interest).
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/ChangeInterestOfClass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using TCodeMeanings = std::map<int, std::set<std::string>>;

// The numbers that listeners hear from any sender although several classes give them a name: each
// listener of one of them tells the senders apart by their kinds. None may gain a name.
const TCodeMeanings SharedCodeAllowance = {
    {11, {"GeometryChanged", "Moved"}},
    {16, {"CatalogModeChanged", "HeightUnitChanged"}},
    {24, {"ConcentrationUnitChanged", "MassUnitChanged"}},
    {30, {"LocationsChanged", "NodesEdited"}},
    {33, {"ComponentValidChanged", "ConfigurationChanged", "JetReleaseChanged"}},
    {41, {"ActiveChanged", "ModelSettingChanged", "ParameterChanged", "SettingChanged"}},
    {42, {"ModelCalculated", "NewData", "SolvedRatesChanged"}},
    {44, {"JetSpeedChanged", "SpeedChanged"}},
    {45, {"AngleChanged", "DirectionChanged", "JetAngleChanged", "TrackingDistanceChanged"}},
    {46, {"JetSpeedUnitChanged", "SpeedUnitChanged", "UStarUnitsChanged"}},
    {52, {"TemperatureUnitChanged", "UnitsChanged"}},
    {57, {"SensorListsChanged", "SensorSetChanged", "SensorsChanged", "SensorsCollected", "SonicChanged"}},
    {59, {"RunStateChanged", "SettingChanged"}},
    {67,
     {"AreaMeasured", "BoxChanged", "IconSizeChanged", "LabelChanged", "LockChanged", "OutputSettingsChanged",
      "PlotSettingsChanged", "RedrawChange", "SettingsChanged"}},
    {88, {"ChannelComputedChanged", "ComponentModeChanged", "UnknownChanged"}},
    {95, {"EmittedSpeciesChanged", "SpeciesAddedOrRemoved"}},
    {99, {"TemperatureValidChanged", "ValidityChanged"}},
};

std::string ChangeCodeSourceText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name of a change code in the sources with the numbers it is declared with.
TCodeMeanings ChangeCodeNamesByNumber()
{
    const std::regex declared(R"(constexpr\s+uint8_t\s+(\w+)\s*=\s*(\d+)\s*;)");
    const std::regex marked(R"(MarkChanged\(\s*(?:\w+::)*(\w+))");
    const std::regex hearList(R"(\.Hear(?:FromAttached)?\(\{([^}]*)\})");
    const std::regex listed(R"((?:\w+::)*(\w+))");
    std::multimap<std::string, int> numbers;
    std::set<std::string> codes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VORTISAN_SOURCE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp")
            continue;
        const std::string text = ChangeCodeSourceText(entry.path());
        for (std::sregex_iterator m(text.begin(), text.end(), declared), end; m != end; ++m)
            numbers.emplace((*m)[1].str(), std::stoi((*m)[2].str()));
        for (std::sregex_iterator m(text.begin(), text.end(), marked), end; m != end; ++m)
            codes.insert((*m)[1].str());
        for (std::sregex_iterator m(text.begin(), text.end(), hearList), end; m != end; ++m) {
            const std::string list = (*m)[1].str();
            for (std::sregex_iterator n(list.begin(), list.end(), listed); n != end; ++n)
                codes.insert((*n)[1].str());
        }
    }
    TCodeMeanings names;
    for (const auto& [name, number] : numbers)
        if (codes.count(name) != 0)
            names[number].insert(name);
    return names;
}

// The codes that some kind hears from any sender, or from whatever object it is attached to, of any kind
// (a kind that hears everything tells nothing apart by code, and is left out).
TChangeCodes CodesHeardFromAnySender()
{
    TChangeCodes heard;
    for (const TKindRecord* record : TKindRegistry::Instance().Records()) {
        const TChangeInterest interest = ChangeInterestOf(*record->Type);
        if (!interest.Codes.all())
            heard |= interest.Codes | interest.FromAttached;
    }
    return heard;
}

TEST(ChangeCodeMeaningTest, ANumberHeardFromAnySenderHasNoNameBeyondTheSharedOnes)
{
    const TCodeMeanings names = ChangeCodeNamesByNumber();
    ASSERT_GE(names.size(), 60u) << "the sources' change codes were not found";
    const TChangeCodes heard = CodesHeardFromAnySender();
    ASSERT_TRUE(heard.test(TGroundSurface::ZoChanged)) << "the wind model hears the ground's Zo from any sender";
    for (const auto& [number, meanings] : names) {
        if (!heard.test(static_cast<std::size_t>(number)) || meanings.size() < 2)
            continue;
        const auto allowed = SharedCodeAllowance.find(number);
        std::ostringstream beyond;
        for (const std::string& name : meanings)
            if (allowed == SharedCodeAllowance.end() || allowed->second.count(name) == 0)
                beyond << ' ' << name;
        EXPECT_TRUE(beyond.str().empty()) << "change code " << number << " is heard from any sender, and means"
                                          << beyond.str() << " beside what it already means";
    }
}

} // namespace
