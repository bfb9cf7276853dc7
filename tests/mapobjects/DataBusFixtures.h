#pragma once
// A probe object for tests of the data bus and its cables: it has the channels it is given, records
// every value, request, invalidation and connection notice it receives, and can refuse values.
#include "MapObjectFixtures.h"

#include "mapobjects/ComparisonWriting.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"

#include <string>
#include <utility>
#include <vector>

namespace vortisan::test {

struct TChannelSpec
{
    uint8_t Mode = ChannelMode::Input;
    std::string Label;
    bool Numeric = true;
};

class TProbe : public TMoveableMapObject
{
public:
    static constexpr uint8_t ProbeKind = 201;

    TProbe(TProject* project, const std::string& name, std::vector<TChannelSpec> specs,
           uint8_t family = FamilyCode::Other, TPoint position = TPoint{10, 10})
        : TMoveableMapObject(project, position), Specs(std::move(specs))
    {
        Kind = ProbeKind;
        Family = family;
        GivenModeAllowed = true;
        BaseName = Name = name;
        AddToProject(true);
    }

    void DefineChannels() override
    {
        for (const TChannelSpec& spec : Specs)
            DataBus->AddChannel(spec.Mode, spec.Label, spec.Numeric);
    }
    bool WriteChannel(TDataChannel* channel, const std::string& value) override
    {
        Received.emplace_back(channel->Label, value);
        return Accepts;
    }
    std::string GetChannelText(TDataChannel*, TMapObject* requester) override
    {
        Requesters.push_back(requester);
        return Value;
    }
    void OnChannelUpdated(TDataChannel* channel) override { Invalidated.push_back(channel->Label); }
    void OnChannelConnected(TDataChannel* channel) override
    {
        ++Connected;
        TMoveableMapObject::OnChannelConnected(channel);
    }
    void OnChannelDisconnected(TDataChannel* channel) override
    {
        ++Disconnected;
        TMoveableMapObject::OnChannelDisconnected(channel);
    }

    TDataChannel* Channel(const std::string& label) const { return DataBus->FindChannel(label); }

    std::vector<TChannelSpec> Specs;
    bool Accepts = true;
    std::string Value = "1.5";
    std::vector<std::pair<std::string, std::string>> Received;
    std::vector<TMapObject*> Requesters;
    std::vector<std::string> Invalidated;
    int Connected = 0;
    int Disconnected = 0;
};

// The number of live cables, and whether any of them refers to the channel.
inline std::size_t CableCount()
{
    return ConnectorList().size();
}

inline bool AnyCableJoins(const TDataChannel* channel)
{
    for (TMapObject* object : ConnectorList())
        if (static_cast<TConnector*>(object)->JoinsChannel(channel))
            return true;
    return false;
}

// The cables that heard a change since the stamp: the change journal names every object a change was
// delivered to (while no object joined or left the list meanwhile).
inline std::vector<const TMapObject*> CablesThatHeardSince(std::uint64_t stamp)
{
    std::vector<const TMapObject*> cables;
    TChangeJournal::ForEachSince(stamp, [&cables](const void* object) {
        for (const TMapObject* cable : ConnectorList())
            if (cable == object)
                cables.push_back(cable);
    });
    return cables;
}

} // namespace vortisan::test
