#pragma once
// The cup anemometer (sensor kind 12, kind code 56): wind speed only.
#include "sensors/TAnemometer.h"

class TCupAnemometer : public TAnemometer
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 22;
    TCupAnemometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TCupAnemometer(TProject* project, TProjectStream& stream);

    void Write(TProjectStream& stream) const override;
    std::string GetUnitsText(int channelIndex) const override;

    // Stored and kept; nothing reads it.
    double CupParameter = 0.25;

private:
    void SetIdentity();
};
