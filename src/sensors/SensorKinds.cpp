#include "sensors/SensorKinds.h"

#include <utility>

namespace {

constexpr std::array<std::pair<uint8_t, int>, 11> ToolKinds = {{
    {SensorToolCode::StandardAnemometer, SensorKindIndex::StandardAnemometer},
    {SensorToolCode::FastAnemometer, SensorKindIndex::FastAnemometer},
    {SensorToolCode::Concentration, SensorKindIndex::Concentration},
    {SensorToolCode::ScalarFlux, SensorKindIndex::ScalarFlux},
    {SensorToolCode::Thermometer, SensorKindIndex::Thermometer},
    {SensorToolCode::HeatFlux, SensorKindIndex::HeatFlux},
    {SensorToolCode::Pressure, SensorKindIndex::Pressure},
    {SensorToolCode::WindStatistics, SensorKindIndex::WindStatistics},
    {SensorToolCode::SonicAnemometer, SensorKindIndex::SonicAnemometer},
    {SensorToolCode::WindVane, SensorKindIndex::WindVane},
    {SensorToolCode::CupAnemometer, SensorKindIndex::CupAnemometer},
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

bool IsSensorTool(uint8_t tool)
{
    return SensorKindForTool(tool) >= 0;
}
