#pragma once
// A wind statistics sensor (sensor kind 10, kind code 49): the normalised standard deviations
// sigma_u/u*, sigma_v/u* and sigma_w/u*, each component measured or unknown on its own. The surface-layer
// model takes the measured ratios; unknown components report the model's values at the location.
#include "sensors/TSensor.h"

#include <array>

class TWindStatisticsSensor : public TSensor, public TWindStatisticsReadout
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 95;
    // Error 19: a ratio below 1e-8; warning 19: a ratio outside 0.001 to 20; warning 57: three or more
    // enabled sensors measure the same component.
    static constexpr int RatioCode = 19;
    static constexpr int CrowdedWarning = 57;
    static constexpr uint8_t ComponentValidChanged = 33;

    TWindStatisticsSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TWindStatisticsSensor(TProject* project, TLegacyStream& legacy);
    TWindStatisticsSensor(TProject* project, TProjectStream& stream);

    void SetComponentUnknown(int component, bool unknown);
    void SetComponentValid(int component, bool valid);
    void SetSigmaURatio(double ratio) { SetRatio(0, ratio); }
    void SetSigmaVRatio(double ratio) { SetRatio(1, ratio); }
    void SetSigmaWRatio(double ratio) { SetRatio(2, ratio); }
    void ValidateRatios();
    double GetSigmaWRatioForStability(double moLength) const;

    // ---- TWindStatisticsReadout ----
    double GetSigmaURatio() const override { return Ratios[0]; }
    double GetSigmaVRatio() const override { return Ratios[1]; }
    bool IsComponentUnknown(int component) const override;
    double GetNeutralSigmaWRatio(double moLength) const override { return GetSigmaWRatioForStability(moLength); }
    uint64_t ComponentJoinOrder(int component) const override;

    void SetEnabled(bool enabled) override;
    void SetGivenMode(uint8_t mode) override;
    void DefineChannels() override;
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TWindStatisticsSensor>();
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    bool HasChannels(TMapObject* other) const override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    double GetValueAt(int channelIndex, int j, int k) override;

    std::array<uint8_t, 3> ComponentValid{1, 1, 1};
    std::array<double, 3> Ratios{2.5, 2.0, 1.25};
    std::array<uint8_t, 3> ComponentUnknown{0, 0, 0};

private:
    void SetIdentity();
    void SetRatio(int component, double ratio);
    int ComponentOf(const TDataChannel* channel) const;
    void UpdateCrowdedWarning();
    std::string ChannelText(TDataChannel* channel, bool display);

    std::array<TDataChannel*, 3> RatioChannels{};
    // When each component last joined the sensors of its mode (made, switched on, switched between
    // given and calculated).
    std::array<uint64_t, 3> ComponentJoins{};
};

template <> TChangeInterest HeardChangesOf<TWindStatisticsSensor>();
