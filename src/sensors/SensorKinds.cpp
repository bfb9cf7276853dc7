#include "sensors/SensorKinds.h"

#include "mapobjects/TMapTool.h"

#include <utility>

namespace {

// The tools of the sensors tab that place a sensor on a carrier's platform.
constexpr std::array<std::pair<TMapTool, int>, 9> ToolKinds = {{
    {TMapTool::StandardAnemometer, SensorKindIndex::StandardAnemometer},
    {TMapTool::ConcentrationSensor, SensorKindIndex::Concentration},
    {TMapTool::Thermometer, SensorKindIndex::Thermometer},
    {TMapTool::HeatFluxSensor, SensorKindIndex::HeatFlux},
    {TMapTool::PressureSensor, SensorKindIndex::Pressure},
    {TMapTool::WindStatisticsSensor, SensorKindIndex::WindStatistics},
    {TMapTool::SonicAnemometer, SensorKindIndex::SonicAnemometer},
    {TMapTool::WindVane, SensorKindIndex::WindVane},
    {TMapTool::CupAnemometer, SensorKindIndex::CupAnemometer},
}};

} // namespace

std::string_view SensorKindSymbol(int kind)
{
    if (kind < 0 || kind >= SensorKindCount)
        return {};
    return SensorKinds[static_cast<std::size_t>(kind)].Symbol;
}

std::string_view UnitName(std::span<const std::string_view> table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        return {};
    return table[static_cast<std::size_t>(index)];
}

int SensorKindForTool(uint8_t tool)
{
    for (const auto& [code, kind] : ToolKinds)
        if (code == tool)
            return kind;
    return -1;
}
