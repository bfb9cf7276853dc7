#pragma once
// A heat-flux sensor (sensor kind 5, kind code 28): a temperature sensor under its own kind and name; no
// field reads it.
#include "sensors/TTemperatureSensor.h"

class THeatFluxSensor : public TTemperatureSensor
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 30;
    static inline const std::string NameBase = "Heat Flux Sensor ";

    THeatFluxSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    THeatFluxSensor(const THeatFluxSensor& source);
    THeatFluxSensor(TProject* project, TLegacyStream& legacy);
    THeatFluxSensor(TProject* project, TProjectStream& stream);

    void Write(TProjectStream& stream) const override;
    TMapObject* Clone() const override;
};
