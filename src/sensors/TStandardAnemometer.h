#pragma once
// The standard anemometer (sensor kind 0, kind code 22): wind speed and direction.
#include "sensors/TAnemometer.h"

class TStandardAnemometer : public TAnemometer
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 83;
    TStandardAnemometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TStandardAnemometer(const TStandardAnemometer& source);
    TStandardAnemometer(TProject* project, TLegacyStream& legacy);
    TStandardAnemometer(TProject* project, TProjectStream& stream);

    void OnResetRequest() override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void FinishLoading() override;
    void WriteSummary(TStringList& list) const override;
    TMapObject* Clone() const override;

private:
    void SetIdentity();
};
