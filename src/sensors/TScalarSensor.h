#pragma once
// The base of the point sensors that report one scalar quantity at their height (a pressure, a
// temperature): the height channel, the reading channel labelled with its unit, and the enabled channel.
// A class of it describes its quantity once (TScalarQuantity) and keeps its reading; the channels, the
// units, the reading in a unit and the Unknown mode's reading of a field are here, and the sensors' shared
// dialog asks nothing but this class.
#include "sensors/TScalarQuantity.h"
#include "sensors/TSensor.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TScalarSensor : public TSensor
{
public:
    virtual const TScalarQuantity& Quantity() const = 0;
    // The reading in the stored unit, and its setter (which sets the error and warning codes).
    virtual double Reading() const = 0;
    virtual void SetReading(double value) = 0;
    virtual int8_t ReadingUnits() const = 0;

    void SetUnits(int8_t units);
    std::string UnitNameShown() const;
    double GetReadingInUnits() const;
    void SetReadingInUnits(double value);
    // The default reading in the unit at an index of the quantity's list.
    double DefaultInUnit(int units) const;

    void DefineChannels() override;
    void ResolveLinks() override;
    void OnClockEvent(float time, uint8_t pass) override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector) override;
    bool SelectUnits(TDataChannel* channel, int selector, int index) override;
    bool OwnsChannel(TDataChannel* channel, int selector) const override;
    double GetValueAt(int channelIndex, int j, int k) override;

protected:
    using TSensor::TSensor;
    // A copy finds its reading channel in its own data bus (ResolveLinks), never the source's.
    TScalarSensor(const TScalarSensor& source) : TSensor(source) {}

    virtual void StoreReadingUnits(int8_t units) = 0;
    // The field an Unknown sensor reads: whether it is there and valid, and its value (stored unit) at a
    // location. A quantity without a field has neither.
    virtual bool FieldValid() const { return false; }
    virtual std::optional<double> FieldReadingAt(const TSensorLocation&) const { return std::nullopt; }
    virtual std::string ReadOnlyMessage() const { return Name + ": attempt to write to read-only channel."; }
    std::string ReadingText(TDataChannel* channel, bool display);
    bool IsReadingChannel(const TDataChannel* channel) const
    {
        return channel != nullptr && channel == ReadingChannel;
    }
    std::string ReadingLabel() const;
    // The unit at an index of the quantity's list; null outside it.
    const TUnitEntry* UnitAt(int units) const;
    // The unit index of a file's record (one byte). One outside the list is damage: the record is refused
    // at that byte, and the sensor keeps the unit of the list it has (a temperature sensor hands its unit
    // on to the next new one).
    void ReadFileUnits(TProjectStream& stream, int fieldNumber);
    void ReadFileUnits(TLegacyStream& legacy);
    double ToUnitShown(double stored, int units) const;

    TDataChannel* ReadingChannel = nullptr;
};
