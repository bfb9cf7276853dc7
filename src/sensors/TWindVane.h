#pragma once
// A wind vane (sensor kind 13, kind code 55): the mean wind direction at one height. Measured vanes are
// direction sources of the surface-layer model; in Unknown mode the vane reports the modelled direction.
#include "sensors/TSensor.h"

class TWindVane : public TSensor, public TWindDirectionReadout
{
public:
    static constexpr int IgnoredCode = 67;
    static constexpr uint8_t DirectionChanged = 45;
    static constexpr uint8_t AngleUnitChanged = 93;
    static inline const std::string ReadOnlyText = "Attempt to write to read-only channel";

    TWindVane(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TWindVane(TProject* project, TProjectStream& stream);

    void SetDirectionUnits(int8_t units);
    void SetOffsetUnits(int8_t units);
    void SetDirectionOffset(double radians);
    void SetDirection(double radians);
    void SetTrueDirection(double radians);
    double GetDirectionInUnits() const;
    double GetTrueDirectionInUnits() const;
    double GetOffsetInUnits() const;
    std::string GetAngleUnitName(int8_t units) const;
    double GetWindDirection() const override { return TrueDirection; }

    void SetGivenMode(uint8_t mode) override;
    void DefineChannels() override;
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendWarningMessages(TStringList& list) const override;
    void AppendNoticeMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TWindVane>();
    void WriteSummary(TStringList& list) const override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    double GetValueAt(int channelIndex, int j, int k) override;
    bool OwnsChannel(TDataChannel* channel, int selector) const override;
    bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector) override;
    bool SelectUnits(TDataChannel* channel, int selector, int index) override;
    std::string GetUnitsText(int channelIndex) const override;

    uint8_t UseInCalculations = 1;
    int8_t DirectionUnits = 0;
    int8_t OffsetUnits = 0;
    double DirectionOffset = 0.0; // radians
    double ApparentDirection = 0.0; // radians
    double TrueDirection = 0.0; // radians
    double ReservedValue = 0.0;
    double Weighting = 1.0;

private:
    void SetIdentity();
    void RecomputeTrueDirection();
    void UpdateCalculationCodes();
    std::string ChannelText(TDataChannel* channel, bool display);

    TDataChannel* DirectionChannel = nullptr;
};

template <> TChangeInterest HeardChangesOf<TWindVane>();
