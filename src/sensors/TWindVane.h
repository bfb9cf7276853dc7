#pragma once
// A wind vane (sensor kind 13, kind code 55): the mean wind direction at one height. Measured vanes are
// direction sources of the surface-layer model; in Unknown mode the vane reports the modelled direction.
// The direction and its units are TWindDirectionSensor's.
#include "sensors/TWindDirectionSensor.h"

class TWindVane : public TWindDirectionSensor
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 96;
    static constexpr int IgnoredCode = 67;
    static inline const std::string ReadOnlyText = "Attempt to write to read-only channel";

    TWindVane(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TWindVane(TProject* project, TProjectStream& stream);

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
    double ReservedValue = 0.0;
    double Weighting = 1.0;

protected:
    std::string DirectionLabel() const override;

private:
    void SetIdentity();
    void UpdateCalculationCodes();
    std::string ChannelText(TDataChannel* channel, bool display);
};

template <> TChangeInterest HeardChangesOf<TWindVane>();
