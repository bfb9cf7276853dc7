/*
 * Looks up sensor kinds by index or placing tool and unit names by table index, answering a miss
 * with an empty view or -1.
 */
#include "sensors/SensorKinds.h"

#include "mapobjects/TKindRegistry.h"

std::string_view SensorKindSymbol(int kind)
{
    // The range is checked before the cast to a byte, which would turn 256 into kind 0.
    if (kind < 0 || kind >= SensorKindCount())
        return {};
    const TKindRecord* record = TKindRegistry::Instance().FindSensor(static_cast<uint8_t>(kind));
    return record != nullptr ? record->Sensor.Symbol : std::string_view();
}

std::string_view UnitName(std::span<const std::string_view> table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        return {};
    return table[static_cast<std::size_t>(index)];
}

int SensorKindForTool(uint8_t tool)
{
    const TKindRecord* record = TKindRegistry::Instance().FindPlacing(tool);
    return record != nullptr && record->IsSensorKind() ? record->Sensor.Index : -1;
}
