#pragma once
// A scalar flux sensor (sensor kind 3, kind code 26): placed, named, saved and loaded with a few stored
// values that nothing else reads; no channel of its own.
#include "sensors/TSensor.h"

class TPSFluxSensor : public TSensor
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 70;
    static constexpr int ZeroFluxWarning = 49;

    TPSFluxSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TPSFluxSensor(const TPSFluxSensor& source);
    TPSFluxSensor(TProject* project, TLegacyStream& legacy);
    TPSFluxSensor(TProject* project, TProjectStream& stream);

    void Write(TProjectStream& stream) const override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    void AppendWarningMessages(TStringList& list) const override;
    TMapObject* Clone() const override;

    uint8_t SettingA = 4;
    uint8_t SettingB = 2;
    uint8_t SettingC = 1;
    double ValueA = 0.0;
    double ValueB = 0.0;

private:
    void SetIdentity();
};
