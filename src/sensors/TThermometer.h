#pragma once
// A thermometer (sensor kind 4, kind code 27): measured thermometers feed the atmosphere's temperature
// field, which finds them on the object list.
#include "sensors/TTemperatureSensor.h"

class TThermometer : public TTemperatureSensor
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 89;
    static inline const std::string NameBase = "Thermometer ";

    TThermometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TThermometer(const TThermometer& source);
    TThermometer(TProject* project, TLegacyStream& legacy);
    TThermometer(TProject* project, TProjectStream& stream);

    void Write(TProjectStream& stream) const override;
    void FinishLoading() override;
    TMapObject* Clone() const override;
};
