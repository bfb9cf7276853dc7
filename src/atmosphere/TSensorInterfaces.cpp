#include "atmosphere/TSensorInterfaces.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapObject.h"

TMapObject* FirstMeasuredAnemometer()
{
    // The anemometers: speed sensors without statistics of their own.
    for (uint8_t kind : SensorKindsMeasuring(TMeasured::WindSpeed))
        if (!SensorKindMeasures(kind, TMeasured::WindStatistics))
            if (const auto sensors = EnabledSensorsOfKind(kind, 0); !sensors.empty())
                return sensors.front();
    return nullptr;
}
