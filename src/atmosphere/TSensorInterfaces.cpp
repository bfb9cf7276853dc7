#include "atmosphere/TSensorInterfaces.h"

#include "mapobjects/TMapObject.h"

TMapObject* FirstMeasuredAnemometer()
{
    for (TKind kind : {TKind::StandardAnemometer, TKind::CupAnemometer})
        if (const auto sensors = EnabledSensorsOfKind(kind, 0); !sensors.empty())
            return sensors.front();
    return nullptr;
}
