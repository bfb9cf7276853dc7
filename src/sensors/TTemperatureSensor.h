#pragma once
// The base of the sensors that report one air temperature at their height: thermometers and heat-flux
// sensors. In Measured mode the temperature arrives through channel 1 or the sensor dialog; in Unknown
// mode the sensor takes the temperature field's value at its location.
#include "sensors/TSensor.h"

class TTemperatureSensor : public TSensor, public TTemperatureReadout
{
public:
    // Error 51: below absolute zero; warning 51: more than 80 degrees from 0 C.
    static constexpr int TemperatureError = 51;
    static inline const std::string ReadOnlyText = "Attempt to write to read-only channel";
    static inline const std::string NoUnitsText = "Request for units from non-valid channel.";

    ~TTemperatureSensor() override;

    void SetTemperatureUnits(int8_t units);
    void SetTemperature(double celsius);
    void SetTemperatureInUnits(double value);
    double GetTemperatureInUnits() const;
    std::string GetTemperatureUnitName() const;
    double GetTemperature() const override { return Temperature; }

    void DefineChannels() override;
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TTemperatureSensor>();
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    void SetHeightInUnits(double height) override;
    bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector) override;
    bool SelectUnits(TDataChannel* channel, int selector, int index) override;
    bool OwnsChannel(TDataChannel* channel, int selector) const override;
    double GetValueAt(int channelIndex, int j, int k) override;

    int8_t TemperatureUnits = 0;
    double Temperature = 0.0; // degrees C

protected:
    TTemperatureSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TTemperatureSensor(const TTemperatureSensor& source);
    TTemperatureSensor(TProject* project, TLegacyStream& legacy);
    TTemperatureSensor(TProject* project, TProjectStream& stream);
    void CheckNewTemperature();
    std::string ChannelText(TDataChannel* channel, bool display);

    TDataChannel* TemperatureChannel = nullptr;
};

template <> TChangeInterest HeardChangesOf<TTemperatureSensor>();
