#pragma once
// The instrument truck (kind code 20): a vehicle carrying a point platform of sensors, 5 m above the
// ground when new. Its X and Y map coordinates are data channels: a data device that writes to them
// drives the truck, and its sensors measure at the new place.
#include "platforms/TIconInstrument.h"

class TInstrumentTruck : public TIconInstrument
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 38;
    static constexpr double NewPlatformHeight = 5.0;

    TInstrumentTruck(TProject* project, TPoint position);
    TInstrumentTruck(const TInstrumentTruck& source);
    TInstrumentTruck(TProject* project, TLegacyStream& legacy);
    TInstrumentTruck(TProject* project, TProjectStream& stream);
    ~TInstrumentTruck() override;

    void DefineChannels() override;
    void ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list) override;
    bool HasChannels(TMapObject* other) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    TMapObject* Clone() const override;

private:
    void SetIdentity();
    // The current map coordinate (grid units) of channel 0 (x) or 1 (y); false for any other channel,
    // which records error 1.
    bool CoordinateOf(const TDataChannel* channel, double& value);
};
