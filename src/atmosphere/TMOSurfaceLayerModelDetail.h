#pragma once
// Helpers shared by the source files of the surface-layer model: unit names, the not-valid answers and
// the tests the source selection applies to the objects it reads.
#include "atmosphere/TProfileResults.h"
#include "atmosphere/TSensorInterfaces.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/StabilityClasses.h"
#include "atmosphere/TSurfaceLayerState.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/Units.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TMapObject.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace SurfaceLayerModelDetail {

// The not-valid answers: a neutral profile with u* = 0.5 m/s over Zo = 0.01 m.
inline constexpr double NotValidUStar = 0.5;
inline constexpr double NotValidSigmaU = 1.25;
inline constexpr double NotValidSigmaV = 1.0;
inline constexpr double NotValidSigmaW = 0.625;
inline constexpr double NotValidTurbulentKineticEnergy = 1.515625;

inline std::string SpeedUnitName(uint8_t index)
{
    return index < SpeedUnitTable.size() ? std::string(SpeedUnitTable[index].Name) : std::string("m/s");
}

inline std::string AngleUnitName(uint8_t index)
{
    return std::string(index < AngleUnitNames.size() ? AngleUnitNames[index] : AngleUnitNames[0]);
}

inline std::string TemperatureUnitName(uint8_t index)
{
    return std::string(index < TemperatureUnitNames.size() ? TemperatureUnitNames[index] : TemperatureUnitNames[0]);
}

inline std::string StabilityChannelLabel(uint8_t mode)
{
    return "Stability " + std::string(mode < StabilityModeNames.size() ? StabilityModeNames[mode] : "");
}

inline bool StabilityChannelNumeric(uint8_t mode)
{
    return mode == 3 || mode == 4;
}

inline TMapObject* FirstOf(const std::vector<TMapObject*>& list)
{
    return list.empty() ? nullptr : list.front();
}

// A wind statistics sensor that gives the statistic (0 sigma u, 1 sigma v, 2 sigma w), or null.
inline const TWindStatisticsReadout* GivenStatisticsSensor(const TMapObject* sensor, int component)
{
    if (sensor == nullptr || !sensor->Enabled || !sensor->IsValid())
        return nullptr;
    const auto* readout = dynamic_cast<const TWindStatisticsReadout*>(sensor);
    return readout != nullptr && !readout->IsComponentUnknown(component) ? readout : nullptr;
}

// A given-mode sonic anemometer with usable statistics, or null.
inline const TSonicReadout* UsableSonic(const TMapObject* sensor)
{
    if (sensor == nullptr || !sensor->Enabled || !sensor->IsValid() || sensor->GivenMode != 0)
        return nullptr;
    const auto* readout = dynamic_cast<const TSonicReadout*>(sensor);
    return readout != nullptr && readout->GetFrictionVelocity() > MinimumUStar ? readout : nullptr;
}

// An anemometer: a sensor kind that measures the speed without the turbulence statistics (not a sonic).
inline bool IsSpeedSensorKind(uint8_t kind)
{
    return SensorKindMeasures(kind, TMeasured::WindSpeed) && !SensorKindMeasures(kind, TMeasured::WindStatistics);
}

inline int8_t ProfileModeOf(const TMapObject* object)
{
    if (object == nullptr || object->BeingDestroyed)
        return ProfileMode::None;
    const auto* profile = dynamic_cast<const TProfileResults*>(object);
    return profile != nullptr ? profile->GetMode() : ProfileMode::None;
}

inline bool IsSpeedProfile(const TMapObject* object)
{
    const int8_t mode = ProfileModeOf(object);
    return mode == ProfileMode::SpeedFit || mode == ProfileMode::FullFit;
}

inline bool IsRiProfile(const TMapObject* object)
{
    return ProfileModeOf(object) >= ProfileMode::BulkRichardson;
}

inline bool IsZoGivenProfile(const TMapObject* object)
{
    const auto* profile =
        object != nullptr && !object->BeingDestroyed ? dynamic_cast<const TProfileResults*>(object) : nullptr;
    return profile != nullptr && profile->IsZoGiven();
}

inline bool GivesStatistic(const TMapObject* object, int component)
{
    if (object == nullptr || object->BeingDestroyed)
        return false;
    const auto* sensor = dynamic_cast<const TWindStatisticsReadout*>(object);
    return sensor != nullptr && !sensor->IsComponentUnknown(component);
}

inline bool Contains(const std::vector<TMapObject*>& list, const TMapObject* object)
{
    return object != nullptr && std::find(list.begin(), list.end(), object) != list.end();
}

inline TMapObject* FirstOtherThan(const std::vector<TMapObject*>& list, const TMapObject* other)
{
    for (TMapObject* object : list)
        if (object != other)
            return object;
    return nullptr;
}

// The count in words from zero to ten, larger counts in digits.
inline std::string CountText(long count)
{
    return count >= 0 && count < static_cast<long>(NumberWords.size()) ? NumberWords[static_cast<std::size_t>(count)]
                                                                       : std::to_string(count);
}

} // namespace SurfaceLayerModelDetail
