#pragma once
// A three-dimensional sonic anemometer (sensor kind 11, kind code 54): the means and second moments of
// u, v, w and T of one averaging period. In Measured mode it computes the surface-layer parameters at
// pass 4, before the surface-layer model reads them; in Unknown mode it estimates at pass 32 what it
// would measure in the modelled layer.
#include "sensors/TSensor.h"
#include "sensors/TSonicCalculator.h"

#include <array>

class QImage;

class TSonicAnemometer : public TSensor, public TWindSpeedReadout, public TWindDirectionReadout, public TSonicReadout
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 79;
    // Error 94: the last computation did not complete. Warning 44: a sigma/u* ratio outside 0.001 to 20.
    // Warning 51: a mean temperature outside -80 to 70 C, or a negative temperature variance.
    static constexpr int StatisticError = 94;
    static constexpr int WindWarning = 44;
    static constexpr int TemperatureWarning = 51;
    // Its direction readings turn with the offset.
    static constexpr uint8_t DirectionOffsetChanged = DirectionChanged;
    static constexpr uint8_t AngleUnitChanged = 93;
    static constexpr int StatisticChannels = 14;
    static constexpr int ParameterChannels = 14;
    static constexpr int ZenithChannel = 27;

    TSonicAnemometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TSonicAnemometer(TProject* project, TProjectStream& stream);

    // ---- Readouts ----
    double GetWindSpeed() const override { return Calculator.S.WindSpeed; }
    double GetWindDirection() const override;
    bool AreStatisticsValid() const override { return Calculator.S.Valid; }
    double GetFrictionVelocity() const override { return Calculator.S.UStar; }
    double GetMOLength() const override { return Calculator.S.L; }
    double GetZo() const override { return Calculator.S.Zo; }
    double GetMeanTemperature() const override { return Calculator.GetMeanTemperature(); }
    double GetSigmaU() const override { return Calculator.S.SigmaU; }
    double GetSigmaV() const override { return Calculator.S.SigmaV; }
    double GetSigmaURatio() const override { return Calculator.S.SigmaURatio; }
    double GetSigmaVRatio() const override { return Calculator.S.SigmaVRatio; }
    double GetSigmaWRatio() const override { return Calculator.GetNeutralSigmaWRatio(); }
    double GetCovarianceUW() const override { return Calculator.GetUW(); }
    double GetCovarianceVW() const override { return Calculator.GetVW(); }
    bool IsCalculationValid() const { return Calculator.S.Valid; }

    // ---- Settings ----
    void SetVerticalRotation(bool on);
    void SetReversedU(bool on) { SetSetting(ReversedU, on); }
    void SetReversedV(bool on) { SetSetting(ReversedV, on); }
    void SetReversedW(bool on) { SetSetting(ReversedW, on); }
    void SetOutputCoordinates(uint8_t value);
    void SetAngleUnits(int8_t units);
    void SetSpeedUnits(int8_t units);
    void SetTemperatureUnits(int8_t units);
    void SetDirectionOffset(double radians);
    // The computation of pass 4 (Measured mode).
    void Calculate();
    // The class picture (18 x 15 px): a mast carrying three transducer pairs on a ring.
    static const QImage& ClassPicture();

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void SetGivenMode(uint8_t mode) override;
    void DefineChannels() override;
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    // The icon of the lists and the status bar: the class picture on the map's colour.
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TSonicAnemometer>();
    void WriteSummary(TStringList& list) const override;
    void NotifyChanged(uint8_t code, bool post) override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    bool OwnsChannel(TDataChannel* channel, int selector) const override;
    bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector) override;
    bool SelectUnits(TDataChannel* channel, int selector, int index) override;
    double GetValueAt(int channelIndex, int j, int k) override;

    bool VerticalRotation = true;
    bool ReversedU = false;
    bool ReversedV = false;
    bool ReversedW = false;
    double DirectionOffset = 0.0; // radians
    int8_t AngleUnits = 0;
    int8_t SpeedUnits = 2;
    int8_t TemperatureUnits = 0;
    uint8_t ReservedUnits = 2;
    uint8_t OutputCoordinates = 1;
    TSonicCalculator Calculator{this};

private:
    void SetIdentity();
    void SetSetting(bool& field, bool on);
    void CacheChannels();
    void SonicChannelName();
    // The channel's index in the bus (1 to 28 for the statistics and parameters), or -1.
    int ChannelIndex(const TDataChannel* channel) const;
    double ChannelValue(int index) const;
    // z and the direction offset copied into the engine, then an estimate at the sensor's location.
    void Estimate(bool storeGeographic);
    // Error 94 and warnings 44 and 51 after a computation or an estimate.
    void UpdateStatisticCodes();
    std::string SpeedUnitName() const;
    std::string TemperatureUnitName() const;
    std::string AngleUnitName() const;

    std::array<TDataChannel*, 29> Channels{};
};

template <> TChangeInterest HeardChangesOf<TSonicAnemometer>();
