#pragma once
// The base of the anemometers: the mean horizontal wind speed (and for the standard kind the direction)
// at one height of a platform. Measured anemometers feed the surface-layer model; in Unknown mode they
// report the modelled wind at their location. The direction and its units are TWindDirectionSensor's.
#include "sensors/TWindDirectionSensor.h"

class TAnemometer : public TWindDirectionSensor, public TWindSpeedReadout, public TFrictionVelocityReadout
{
public:
    // Error 44: a measured speed below 1e-16 or above 1000 m/s.
    static constexpr int SpeedError = 44;
    static constexpr uint8_t SpeedChanged = 44;
    static constexpr uint8_t SpeedUnitChanged = 46;
    static constexpr double LowestSpeed = 1e-16;
    static constexpr double HighestSpeed = 1000.0;
    static inline const std::string ReadOnlyText = "Attempt to write to read-only channel";
    // "m" in the length units.
    static constexpr uint8_t MetreUnit = 2;

    ~TAnemometer() override = default;

    void SetSpeedUnits(int8_t units);
    void SetSpeed(double speed);
    void SetSpeedInUnits(double speed);
    double GetSpeedInUnits() const;
    void SetFrictionVelocity(double uStar);
    std::string GetSpeedUnitName() const override;

    // ---- Readouts ----
    double GetWindSpeed() const override { return WindSpeed; }
    bool IsFrictionVelocityMode() const override { return FrictionVelocityMode != 0; }
    double GetLegacyFrictionVelocity() const override { return FrictionVelocity; }
    double GetApparentDirection() const override { return ApparentDirection; }

    void DefineChannels() override;
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TAnemometer>();
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector) override;
    bool SelectUnits(TDataChannel* channel, int selector, int index) override;
    bool OwnsChannel(TDataChannel* channel, int selector) const override;
    double GetValueAt(int channelIndex, int j, int k) override;
    std::string GetChannelLabel(int channelIndex) const override;
    std::string GetUnitsText(int channelIndex) const override;

    int8_t SpeedUnits = 2;
    uint8_t FrictionVelocityMode = 0;
    double WindSpeed = 1.0; // m/s
    double FrictionVelocity = 0.0; // m/s

protected:
    TAnemometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TAnemometer(const TAnemometer& source);
    TAnemometer(TProject* project, TLegacyStream& legacy);
    TAnemometer(TProject* project, TProjectStream& stream);
    // The settings of a new anemometer on its platform: on a plain point platform, the height in its
    // unit (an index into the length units).
    void SetUpNew(uint8_t heightUnits, double height);
    void CheckSpeed(double speed);
    std::string DirectionLabel() const override;
    std::string ChannelText(TDataChannel* channel, bool display);

    TDataChannel* SpeedChannel = nullptr;
};

template <> TChangeInterest HeardChangesOf<TAnemometer>();
