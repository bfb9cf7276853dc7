#pragma once
// The base of the sensors that report one air temperature at their height: thermometers and heat-flux
// sensors. In Measured mode the temperature arrives through channel 1 or the sensor dialog; in Unknown
// mode the sensor takes the temperature field's value at its location.
#include "sensors/TScalarSensor.h"

class TTemperatureSensor : public TScalarSensor, public TTemperatureReadout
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

    const TScalarQuantity& Quantity() const override;
    double Reading() const override { return Temperature; }
    void SetReading(double value) override { SetTemperature(value); }
    int8_t ReadingUnits() const override { return TemperatureUnits; }

    void Write(TProjectStream& stream) const override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TTemperatureSensor>();
    void SetHeightInUnits(double height) override;
    // Units of a channel other than the height and the temperature are refused with a message.
    bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector) override;
    bool SelectUnits(TDataChannel* channel, int selector, int index) override;

    int8_t TemperatureUnits = 0;
    double Temperature = 0.0; // degrees C

protected:
    TTemperatureSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TTemperatureSensor(const TTemperatureSensor& source);
    TTemperatureSensor(TProject* project, TLegacyStream& legacy);
    TTemperatureSensor(TProject* project, TProjectStream& stream);
    void CheckNewTemperature();
    void StoreReadingUnits(int8_t units) override { TemperatureUnits = units; }
    bool FieldValid() const override;
    std::optional<double> FieldReadingAt(const TSensorLocation& location) const override;
    std::string ReadOnlyMessage() const override { return ReadOnlyText; }
    // Neither the height nor the temperature: a channel whose units are asked in error.
    bool RefusesUnitsOf(const TDataChannel* channel) const;
};

template <> TChangeInterest HeardChangesOf<TTemperatureSensor>();
