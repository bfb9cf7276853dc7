#pragma once
// The platform of a chain of nodes (the multi-path and multi-point sensors): a height per node, the node
// data channels and the path length. The node positions belong to the carrier (a TNPointMapObject);
// the multi-point platform puts one location on every node, the multi-path platform spreads its
// locations evenly along the whole chain.
#include "platforms/TLinearPlatform.h"

class TNPointMapObject;

class TMultiSegmentPlatform : public TLinearPlatform
{
public:
    // Node counts a file or a channel may set; outside them the load fails or the write is refused (the
    // location counts are the row's).
    static constexpr int32_t MinimumNodeCount = 2;
    static constexpr int32_t MaximumNodeCount = 2048;
    static constexpr double NewHeight = 1.5;
    static constexpr double MissingHeight = -9999.0;

    ~TMultiSegmentPlatform() override;

    // ---- Added virtual operations, in slot order ----
    virtual void SetNodeHeight(int index, double metres);
    virtual void InitNodeHeights();
    virtual void RedefineChannels();
    virtual double GetNodeHeight(int index) const;
    virtual double GetNodeHeightInUnits(int index) const;
    virtual TDoublePoint GetNodePosition(int index) const;
    virtual void SetNodeCoordinateInUnits(int index, int coordinate, double value);
    virtual void DeleteNode(int index);
    virtual void InsertNode(int index);
    virtual void SetNodeHeights(const std::vector<double>& metres);
    virtual void SetNodeHeightsInUnits(const std::vector<double>& values);
    virtual void SetNodeHeightInUnits(int index, double value);

    // ---- Overrides ----
    void DefineChannels() override;
    void Write(TProjectStream& stream) const override;
    void AppendErrorMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TMultiSegmentPlatform>();
    void WriteSummary(TStringList& list) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    void CreateLocations() override;
    void UpdateLocations() override;
    void ClearLocations() override;
    void UpdateChannelLabels() override;
    void DistributeLocations() override;
    double GetPathLength() const override;
    double GetPathLengthInUnits() const override;

    // The carrier's node count (0 without a carrier).
    int CarrierNodeCount() const;
    // While held, a node change of the carrier does not rebuild the locations: the carrier edits its
    // node list first and then tells the platform which node went or came.
    void HoldNodeUpdates(bool hold) { NodeUpdatesHeld = hold; }
    // Takes the carrier's node count: node channels are added or dropped at the chain's end, so the
    // channels that stay keep their cables. For a carrier given a whole new node list: its locations
    // follow the nodes at once, so the count change would not be noticed when it is told.
    void TakeCarrierNodeCount();
    // While kept, the channels of a node that goes leave the bus with their cables instead of going
    // with them, so that a dialog that puts the nodes back can give them back (PutBackChannels).
    void KeepRemovedNodeChannels();
    // The channels of these ids, in this order, make the bus again: kept ones come back with their
    // cables, channels of no listed id go. Ends the keeping.
    void PutBackChannels(const std::vector<int32_t>& ids);
    // Ends the keeping: the kept channels go, and their cables with them.
    void DropRemovedNodeChannels();

    int32_t NodeCount = 0;
    std::vector<double> NodeHeights;
    std::vector<TPoint> LocationPoints;

protected:
    TMultiSegmentPlatform(TProject* project, TMapObject* carrier);
    TMultiSegmentPlatform(TProject* project, TProjectStream& stream);

    TNPointMapObject* Chain() const;
    // Error 13 while any node height is below 1e-8.
    void UpdateHeightError();
    // NodeHeights as long as the carrier's chain: new nodes take the platform height.
    void MatchHeightsToNodes();
    std::string NodeLabel(int node, int coordinate) const;
    std::string NodeValue(int node, int coordinate, bool display) const;
    // The node channel's node and coordinate, or false for channel 0 and channels of no node.
    bool NodeChannel(int index, int& node, int& coordinate) const;
    // The summary's heading lines and the sensors' lines.
    void WriteSensorSummaries(TStringList& list) const;
    // How many channels follow the node channels on the bus.
    virtual int ChannelsAfterNodes() const { return 0; }

private:
    // The nodes whose channels the bus holds (three each, after the node count channel).
    int NodeChannelGroups() const;
    void InsertNodeChannels(int node);
    void RemoveNodeChannels(int node);
    // As many node channels as the carrier has nodes, added or dropped at the end.
    void MatchNodeChannels();

    bool NodeUpdatesHeld = false;
    bool KeepingRemovedChannels = false;
    std::vector<TDataChannel*> RemovedChannels; // owned while kept
};

template <> TChangeInterest HeardChangesOf<TMultiSegmentPlatform>();
