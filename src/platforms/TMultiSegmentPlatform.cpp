/*
 * Keeps heights, locations and data channels in step with the carrier's nodes, and saves and loads
 * them. The nodes live in the carrier; this class stores one height and three channels for each,
 * placed after the node count channel. A NodesEdited message from the carrier leads through
 * ObjectChanged to TakeCarrierNodeCount, if the count differs, and then to UpdateLocations, where
 * the derived class's CreateLocations does the placing. Channel writes go the other way: the text
 * is parsed and then moves a node or sets a height. Channels of removed nodes can be held back and
 * returned by PutBackChannels.
 */
#include "platforms/TMultiSegmentPlatform.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TNPointMapObject.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "sensors/TSensor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// All digits (the shortest text that reads back as the same number), or the display format.
std::string SegmentValueText(double value, bool display)
{
    if (display)
        return FormatValue(value);
    char buffer[32];
    // The shortest text of a double takes at most 24 characters, so the buffer suffices and the
    // error code is not looked at.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

TMultiSegmentPlatform::TMultiSegmentPlatform(TProject* project, TMapObject* carrier) : TLinearPlatform(project, carrier)
{
    IsPath = 0;
    LocationCount = 0;
    // Height and NodeCount must be set before InitNodeHeights, which adds NodeCount copies of
    // Height. CreateLocations is left to the derived constructors: a virtual call from here would
    // reach the empty version of this class.
    Height = NewHeight;
    NodeCount = CarrierNodeCount();
    InitNodeHeights();
}

TMultiSegmentPlatform::TMultiSegmentPlatform(TProject* project, TProjectStream& stream)
    : TLinearPlatform(project, stream)
{
    stream.SetClassID(ClassIDs::TMultiSegmentPlatform);
    // A constructor has no result to return, so a failure is flagged on both the stream and the
    // project.
    const auto fail = [this, &stream] {
        stream.Ok = false;
        if (Project != nullptr)
            Project->LoadOK = false;
    };
    int32_t nodes = 0;
    if (!stream.ReadInt32(0, nodes) || !stream.ReadInt32(1, LocationCount) || !stream.ReadByte(2, IsPath) ||
        !stream.ReadByte(3, LengthUnit)) {
        fail();
        return;
    }
    // Both counts size lists: they are checked before anything is made.
    if (nodes < MinimumNodeCount || nodes > MaximumNodeCount || LocationCount < MinimumLocationCount ||
        LocationCount > MaximumLocationCount) {
        fail();
        return;
    }
    NodeCount = nodes;
    // Right after loading, LocationPoints holds one point per node, not one per location; a
    // derived CreateLocations replaces them.
    LocationPoints.resize(static_cast<std::size_t>(nodes));
    NodeHeights.resize(static_cast<std::size_t>(nodes));
    // Points come first, then heights: with 3 nodes the points use keys 4 to 6 and the heights
    // keys 7 to 9. Write has to keep the same numbering.
    for (int i = 0; i < nodes; ++i)
        if (!stream.ReadStruct(4 + i, LocationPoints[static_cast<std::size_t>(i)])) {
            fail();
            return;
        }
    for (int i = 0; i < nodes; ++i)
        if (!stream.ReadDouble(4 + nodes + i, NodeHeights[static_cast<std::size_t>(i)])) {
            fail();
            return;
        }
    TwoWayPath = 0;
}

TMultiSegmentPlatform::~TMultiSegmentPlatform()
{
    DropRemovedNodeChannels();
}

void TMultiSegmentPlatform::Write(TProjectStream& stream) const
{
    TLinearPlatform::Write(stream);
    stream.SetClassID(ClassIDs::TMultiSegmentPlatform);
    stream.WriteInt32(0, NodeCount);
    stream.WriteInt32(1, LocationCount);
    stream.WriteByte(2, IsPath);
    stream.WriteByte(3, LengthUnit);
    // Exactly NodeCount points: the carrier's nodes, rounded (the location list may be shorter).
    for (int i = 0; i < NodeCount; ++i) {
        // If the carrier has fewer nodes than NodeCount, the stored point or an empty one fills
        // the gap, because the loader expects NodeCount points.
        TPoint point{};
        if (i < CarrierNodeCount())
            point = RoundDoublePoint(GetNodePosition(i));
        else if (i < static_cast<int>(LocationPoints.size()))
            point = LocationPoints[static_cast<std::size_t>(i)];
        stream.WriteStruct(4 + i, point);
    }
    for (int i = 0; i < NodeCount; ++i)
        stream.WriteDouble(4 + NodeCount + i,
                           i < static_cast<int>(NodeHeights.size()) ? NodeHeights[static_cast<std::size_t>(i)]
                                                                    : Height);
}

// ---- Nodes ------------------------------------------------------------------------------------------

TNPointMapObject* TMultiSegmentPlatform::Chain() const
{
    // Null when there is no carrier or when it is not a chain of nodes; callers have to test for
    // it.
    return dynamic_cast<TNPointMapObject*>(Carrier);
}

int TMultiSegmentPlatform::CarrierNodeCount() const
{
    const TNPointMapObject* chain = Chain();
    return chain != nullptr ? static_cast<int>(chain->ExactNodes.size()) : 0;
}

TDoublePoint TMultiSegmentPlatform::GetNodePosition(int index) const
{
    const TNPointMapObject* chain = Chain();
    return chain != nullptr ? chain->GetExactNode(index) : TDoublePoint{};
}

void TMultiSegmentPlatform::InitNodeHeights()
{
    for (int i = 0; i < NodeCount; ++i)
        NodeHeights.push_back(Height);
}

void TMultiSegmentPlatform::MatchHeightsToNodes()
{
    // Adds or drops heights at the end of the list, and new ones get Height. A node inserted or
    // deleted in the middle needs InsertNode or DeleteNode instead, or the heights after it would
    // belong to the wrong nodes. A carrier without nodes leaves the heights as they are.
    const int n = CarrierNodeCount();
    if (n > 0)
        NodeHeights.resize(static_cast<std::size_t>(n), Height);
}

double TMultiSegmentPlatform::GetNodeHeight(int index) const
{
    if (index < 0 || index >= static_cast<int>(NodeHeights.size()))
        return MissingHeight;
    return NodeHeights[static_cast<std::size_t>(index)];
}

double TMultiSegmentPlatform::GetNodeHeightInUnits(int index) const
{
    return GetNodeHeight(index) / HeightUnitFactor();
}

void TMultiSegmentPlatform::UpdateHeightError()
{
    // A height below 1e-8 m counts as zero or negative, and one such node sets the error for the
    // whole platform.
    bool low = false;
    for (double h : NodeHeights)
        low = low || h < 1e-8;
    SetErrorCode(HeightError, low);
}

void TMultiSegmentPlatform::SetNodeHeight(int index, double metres)
{
    if (index < 0 || index >= static_cast<int>(NodeHeights.size()))
        return;
    // A change of 1e-8 m or less is taken as none: nothing is stored and nobody is told.
    if (std::fabs(NodeHeights[static_cast<std::size_t>(index)] - metres) <= 1e-8)
        return;
    NodeHeights[static_cast<std::size_t>(index)] = metres;
    // Right where location and node share an index; TMultiPathPlatform overrides this method
    // because its locations do not.
    if (TSensorLocation* location = GetLocationByIndex(index))
        location->z = metres;
    UpdateHeightError();
    MarkChanged(HeightChanged, true);
}

void TMultiSegmentPlatform::SetNodeHeightInUnits(int index, double value)
{
    SetNodeHeight(index, value * HeightUnitFactor());
}

void TMultiSegmentPlatform::SetNodeHeights(const std::vector<double>& metres)
{
    // Lists of different length differ at once, and the loop is then skipped, so it cannot read
    // past the shorter one.
    bool differs = metres.size() != NodeHeights.size();
    for (std::size_t i = 0; !differs && i < metres.size(); ++i)
        differs = std::fabs(metres[i] - NodeHeights[i]) > 1e-8;
    if (!differs)
        return;
    NodeHeights = metres;
    CreateLocations();
    MarkChanged(HeightChanged, true);
}

void TMultiSegmentPlatform::SetNodeHeightsInUnits(const std::vector<double>& values)
{
    std::vector<double> metres;
    metres.reserve(values.size());
    for (double v : values)
        metres.push_back(v * HeightUnitFactor());
    SetNodeHeights(metres);
}

void TMultiSegmentPlatform::SetNodeCoordinateInUnits(int index, int coordinate, double value)
{
    if (index < 0 || index >= CarrierNodeCount() || coordinate < 0 || coordinate > 2)
        return;
    if (coordinate == 2) {
        SetNodeHeight(index, value * HeightUnitFactor());
    } else if (TNPointMapObject* chain = Chain()) {
        // MoveNode takes both coordinates in pixels, so the node is converted to map units, one
        // coordinate is replaced and the pair is converted back.
        TDoublePoint map = PixelsToMap(GetNodePosition(index));
        (coordinate == 0 ? map.x : map.y) = value;
        const TDoublePoint pixels = MapToPixels(map);
        chain->MoveNode(index, pixels.x, pixels.y);
    }
    CreateLocations();
}

void TMultiSegmentPlatform::DeleteNode(int index)
{
    // At least two nodes have to remain, so a chain of two refuses the deletion.
    if (NodeCount < 3 || index < 0 || index >= NodeCount)
        return;
    if (index < static_cast<int>(LocationPoints.size()))
        LocationPoints.erase(LocationPoints.begin() + index);
    if (index < static_cast<int>(NodeHeights.size()))
        NodeHeights.erase(NodeHeights.begin() + index);
    --NodeCount;
    RemoveNodeChannels(index);
    UpdateChannelLabels();
    CreateLocations();
}

void TMultiSegmentPlatform::InsertNode(int index)
{
    // The new node lies between two old ones, so index 0 and the place after the last node are
    // refused. Neighbours at 2 m and 4 m give it a height of 3 m.
    if (NodeCount >= MaximumNodeCount || index < 1 || index >= NodeCount)
        return;
    if (index < static_cast<int>(NodeHeights.size()))
        NodeHeights.insert(
            NodeHeights.begin() + index,
            (NodeHeights[static_cast<std::size_t>(index - 1)] + NodeHeights[static_cast<std::size_t>(index)]) * 0.5);
    if (index < static_cast<int>(LocationPoints.size())) {
        const TPoint a = LocationPoints[static_cast<std::size_t>(index - 1)];
        const TPoint b = LocationPoints[static_cast<std::size_t>(index)];
        LocationPoints.insert(LocationPoints.begin() + index, TPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
    }
    ++NodeCount;
    InsertNodeChannels(index);
    UpdateChannelLabels();
    // The carrier must have the new node by now: the derived versions fit the heights to its count
    // and would otherwise drop the last one.
    CreateLocations();
}

// ---- Locations --------------------------------------------------------------------------------------

void TMultiSegmentPlatform::CreateLocations()
{}
void TMultiSegmentPlatform::DistributeLocations()
{}

void TMultiSegmentPlatform::ClearLocations()
{
    TLinearPlatform::ClearLocations();
    LocationPoints.clear();
}

void TMultiSegmentPlatform::UpdateLocations()
{
    CreateLocations();
    if (!LocationPoints.empty())
        ScreenPosition = LocationPoints.front();
    MarkChanged(ChangeCode::Moved, true);
}

double TMultiSegmentPlatform::GetPathLength() const
{
    // The slant lengths of the segments, each at least 0.0001 m.
    const double g = MetresPerPixel();
    double length = 0.0;
    // A segment 4 m long on the map with end heights of 2 m and 5 m counts as 5 m, and a two-way
    // path doubles the sum. MissingHeight is replaced by Height, or the marker would enter the sum
    // as a real height.
    for (int k = 1; k < CarrierNodeCount(); ++k) {
        const TDoublePoint a = GetNodePosition(k - 1);
        const TDoublePoint b = GetNodePosition(k);
        const double h0 = GetNodeHeight(k - 1) == MissingHeight ? Height : GetNodeHeight(k - 1);
        const double h1 = GetNodeHeight(k) == MissingHeight ? Height : GetNodeHeight(k);
        length += std::max(std::hypot(g * std::hypot(b.x - a.x, b.y - a.y), h1 - h0), MinimumPathLength);
    }
    return TwoWayPath != 0 ? 2.0 * length : length;
}

double TMultiSegmentPlatform::GetPathLengthInUnits() const
{
    return GetPathLength() / LengthUnitFactorOf();
}

// ---- Channels ---------------------------------------------------------------------------------------

std::string TMultiSegmentPlatform::NodeLabel(int node, int coordinate) const
{
    const std::string prefix = "Node " + std::to_string(node) + ": ";
    switch (coordinate) {
    case 0: return prefix + "X Coordinate (" + MapUnitName() + ")";
    case 1: return prefix + "Y Coordinate  (" + MapUnitName() + ")";
    default: return prefix + "Height (" + std::string(UnitName(HeightUnitNames, HeightUnit)) + ")";
    }
}

void TMultiSegmentPlatform::DefineChannels()
{
    // The order fixes the indices: 0 is the count, and node k has X, Y and height at 1 + 3k, 2 +
    // 3k and 3 + 3k. The index arithmetic in the methods below depends on it.
    DataBus->AddChannel(ChannelMode::Input, "Node count", true, &GivenMode);
    for (int k = 0; k < CarrierNodeCount(); ++k)
        for (int c = 0; c < 3; ++c)
            DataBus->AddChannel(ChannelMode::Input, NodeLabel(k, c), true, &GivenMode);
}

void TMultiSegmentPlatform::RedefineChannels()
{
    if (Project != nullptr && Project->Destroying)
        return;
    DataBus->Clear();
    // Virtual, so a derived class adds its own channels again after the nodes.
    DefineChannels();
}

void TMultiSegmentPlatform::TakeCarrierNodeCount()
{
    MatchHeightsToNodes();
    NodeCount = CarrierNodeCount();
    if (Project != nullptr && Project->Destroying)
        return;
    MatchNodeChannels();
    UpdateChannelLabels();
}

int TMultiSegmentPlatform::NodeChannelGroups() const
{
    // Leaves out the count channel and those a derived class adds at the end: 11 channels with one
    // after the nodes give (11 - 1 - 1) / 3 = 3 groups.
    return std::max(0, (DataBus->Count() - 1 - ChannelsAfterNodes()) / 3);
}

void TMultiSegmentPlatform::InsertNodeChannels(int node)
{
    if (DataBus->Count() == 0)
        return; // channels not defined yet: they are defined for the whole chain
    // The clamp keeps the new channels in front of those that follow the nodes. Channels of later
    // nodes keep their old labels until UpdateChannelLabels runs.
    const int at = 1 + 3 * std::clamp(node, 0, NodeChannelGroups());
    for (int c = 0; c < 3; ++c)
        DataBus->InsertLinkedChannel(ChannelMode::Input, NodeLabel(node, c), true, &GivenMode, at + c);
}

void TMultiSegmentPlatform::RemoveNodeChannels(int node)
{
    if (node < 0 || node >= NodeChannelGroups())
        return;
    for (int c = 0; c < 3; ++c) {
        // The same index is read three times because each removal moves the next channel into it.
        TDataChannel* channel = DataBus->GetChannel(1 + 3 * node);
        // A detached channel is no longer on the bus and is held by RemovedChannels until
        // PutBackChannels or DropRemovedNodeChannels takes it.
        if (KeepingRemovedChannels) {
            DataBus->DetachChannel(channel);
            RemovedChannels.push_back(channel);
        } else {
            DataBus->DeleteChannel(channel);
        }
    }
}

void TMultiSegmentPlatform::MatchNodeChannels()
{
    // An empty bus has to stop here: InsertNodeChannels adds nothing to it, so the second loop
    // would never end.
    if (DataBus->Count() == 0)
        return;
    const int nodes = CarrierNodeCount();
    while (NodeChannelGroups() > nodes)
        RemoveNodeChannels(NodeChannelGroups() - 1);
    while (NodeChannelGroups() < nodes)
        InsertNodeChannels(NodeChannelGroups());
}

void TMultiSegmentPlatform::KeepRemovedNodeChannels()
{
    // Channels held from an earlier round are deleted before a new round begins.
    DropRemovedNodeChannels();
    KeepingRemovedChannels = true;
}

void TMultiSegmentPlatform::PutBackChannels(const std::vector<int32_t>& ids)
{
    // Gathers the channels on the bus and those held back, so that each one is either attached
    // again or deleted below. RemovedChannels is emptied at once so that it does not keep pointers
    // to them.
    std::vector<TDataChannel*> spare = DataBus->GetChannels();
    spare.insert(spare.end(), RemovedChannels.begin(), RemovedChannels.end());
    RemovedChannels.clear();
    KeepingRemovedChannels = false;
    // Goes through a copy of the list, since DetachChannel changes the bus.
    for (TDataChannel* channel : std::vector<TDataChannel*>(DataBus->GetChannels()))
        DataBus->DetachChannel(channel);
    for (const int32_t id : ids) {
        const auto found =
            std::find_if(spare.begin(), spare.end(), [id](const TDataChannel* c) { return c->Id == id; });
        if (found == spare.end())
            continue;
        // Attaching at the end makes the order of the ids the order on the bus. Taking the channel
        // out of spare keeps it from the delete below and from being attached twice if an id is
        // repeated.
        DataBus->AttachChannel(*found, DataBus->Count());
        spare.erase(found);
    }
    // Channels made since (for nodes that are gone again) never had a cable of their own to keep.
    for (TDataChannel* channel : spare)
        delete channel;
    // Adds or removes groups at the end if the ids did not fit the carrier's present number of
    // nodes.
    MatchNodeChannels();
    UpdateChannelLabels();
}

void TMultiSegmentPlatform::DropRemovedNodeChannels()
{
    KeepingRemovedChannels = false;
    std::vector<TDataChannel*> removed;
    // The swap empties the member before the first delete, so a nested call would find nothing to
    // delete a second time.
    removed.swap(RemovedChannels);
    for (TDataChannel* channel : removed)
        delete channel;
}

void TMultiSegmentPlatform::UpdateChannelLabels()
{
    for (int k = 0; k < CarrierNodeCount(); ++k)
        for (int c = 0; c < 3; ++c)
            if (TDataChannel* channel = DataBus->GetChannel(1 + 3 * k + c))
                channel->SetLabel(NodeLabel(k, c));
}

bool TMultiSegmentPlatform::NodeChannel(int index, int& node, int& coordinate) const
{
    if (index < 1)
        return false;
    // Index 5 gives node 1 and coordinate 1, its Y. With 3 nodes, index 10 gives node 3, which the
    // carrier does not have, so a channel after the nodes is refused.
    node = (index - 1) / 3;
    coordinate = (index - 1) % 3;
    return node < CarrierNodeCount();
}

std::string TMultiSegmentPlatform::NodeValue(int node, int coordinate, bool display) const
{
    if (coordinate == 2)
        return SegmentValueText(GetNodeHeightInUnits(node), display);
    const TDoublePoint map = PixelsToMap(GetNodePosition(node));
    return SegmentValueText(coordinate == 0 ? map.x : map.y, display);
}

bool TMultiSegmentPlatform::WriteChannel(TDataChannel* channel, const std::string& value)
{
    const int index = DataBus->IndexOf(channel);
    // A write to the node count is accepted without effect, as the count follows the carrier.
    if (index == 0)
        return true;
    int node = 0;
    int coordinate = 0;
    if (!NodeChannel(index, node, coordinate))
        return false;
    const std::optional<double> number = ParseNumber(value);
    if (!number)
        return false;
    SetNodeCoordinateInUnits(node, coordinate, *number);
    // The first coordinate's write reports the node heights' state.
    return coordinate != 0 || !ErrorCodes.Has(HeightError);
}

std::string TMultiSegmentPlatform::GetChannelText(TDataChannel* channel, TMapObject*)
{
    const int index = DataBus->IndexOf(channel);
    if (index == 0)
        return std::to_string(NodeCount);
    int node = 0;
    int coordinate = 0;
    if (!NodeChannel(index, node, coordinate)) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return {};
    }
    // All digits are given here so that the number can be read back unchanged;
    // GetChannelTextDefault uses the display format.
    return NodeValue(node, coordinate, false);
}

std::string TMultiSegmentPlatform::GetChannelTextDefault(TDataChannel* channel)
{
    const int index = DataBus->IndexOf(channel);
    if (index == 0)
        return std::to_string(NodeCount);
    int node = 0;
    int coordinate = 0;
    if (!NodeChannel(index, node, coordinate)) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return "-9999";
    }
    return NodeValue(node, coordinate, true);
}

// ---- Messages and changes ---------------------------------------------------------------------------

void TMultiSegmentPlatform::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(HeightError))
        list.AddObject((Carrier != nullptr ? Carrier->GetDisplayName() : Name) +
                           ": one or more measurement heights is zero or negative.",
                       this);
}

template <> TChangeInterest HeardChangesOf<TMultiSegmentPlatform>()
{
    TChangeInterest heard = HeardChangesOf<TSensorPlatform>();
    heard.Hear({ChangeCode::NodesEdited, ChangeCode::Renamed});
    return heard;
}

void TMultiSegmentPlatform::ObjectChanged(TMapObject* sender, uint8_t code)
{
    if (sender != nullptr && sender == Carrier && code == ChangeCode::NodesEdited) {
        TMapObject::ObjectChanged(sender, code);
        // While updates are held, the message still reaches TMapObject, but nothing is rebuilt or
        // announced.
        if (!NodeUpdatesHeld) {
            // Moving nodes leaves the count equal, so heights and channels stay untouched and just
            // the locations are rebuilt.
            if (CarrierNodeCount() != NodeCount)
                TakeCarrierNodeCount();
            UpdateLocations();
            // Passes the news on to listeners; TMultiPathSensor redraws itself on this code.
            MarkChanged(ChangeCode::NodesEdited, true);
        }
        return;
    }
    PathPlatformObjectChanged(sender, code);
}

void TMultiSegmentPlatform::WriteSensorSummaries(TStringList& list) const
{
    for (const TSensor* sensor : Sensors)
        sensor->WriteSummary(list);
}

void TMultiSegmentPlatform::WriteSummary(TStringList& list) const
{
    list.Add(" Vertex count:" + std::to_string(NodeCount));
    WriteSensorSummaries(list);
}
