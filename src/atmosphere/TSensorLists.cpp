// The sensor queries of TSensorInterfaces.h that the physical fields use: the lists are read off the
// project's object list, so that they always agree with the sensors' enabled flags and modes, and put in
// the order the sensors joined them.
#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "atmosphere/TSensorInterfaces.h"
#include "project/TTracerSpecies.h"

#include <algorithm>

int CountMixingRatioSpecies(const TConcentrationReadout& sensor)
{
    int count = 0;
    for (int species = 0; species < TracerCount; ++species) {
        if (!sensor.MeasuresSpecies(species))
            continue;
        const uint8_t units = sensor.GetConcentrationUnits(species);
        if (units == ConcentrationUnit::Ppbv || units == ConcentrationUnit::Ppmv)
            ++count;
    }
    return count;
}

std::vector<TMapObject*> EnabledSensorsOfKind(uint8_t kind, uint8_t givenMode, TMapObject* arriving)
{
    const auto matches = [&](const TMapObject* object) {
        return object->Kind == kind && object->Enabled && object->GivenMode == givenMode && !object->BeingDestroyed;
    };
    std::vector<TMapObject*> sensors;
    ForEachObjectOfKind(kind, [&](TMapObject* object) {
        if (matches(object))
            sensors.push_back(object);
        return true;
    });
    if (arriving != nullptr && !arriving->IsRegistered() && matches(arriving))
        sensors.push_back(arriving);
    SortByJoinOrder(sensors);
    return sensors;
}

void SortByJoinOrder(std::vector<TMapObject*>& sensors)
{
    std::stable_sort(sensors.begin(), sensors.end(),
                     [](const TMapObject* a, const TMapObject* b) { return a->JoinOrder() < b->JoinOrder(); });
}
