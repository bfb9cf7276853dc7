#pragma once
// The stability sensor of old project files (kind code 29): it held the wind model's stability settings.
// It is only read; the surface-layer model takes its settings and its channel over when the old project
// has been loaded, and the sensor goes. It is never written.
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "sensors/TSensor.h"

class TStabilitySensor : public TSensor, public TLegacyStabilityReadout
{
public:
    TStabilitySensor(TProject* project, TLegacyStream& legacy);

    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    TLegacyStabilitySettings GetStabilitySettings() const override;

    uint8_t Loaded = 0;
    uint8_t RichardsonLimited = 0;
    uint8_t StabilityMode = 3;
    uint8_t Choices[3] = {3, 3, 3};
    double StabilityValue = 0.0;
    double MOLength = 100000.0;
    double ReferenceHeight = 0.0;
    double FurtherValues[2] = {0.0, 1000.0};
};
