/*
 * Places a chosen number of measuring locations along the carrier's chain of nodes and offers that
 * number as one more channel on the data bus. CreateLocations does the main work: it fits the
 * heights to the nodes, measures the chain and interpolates each inner location between two nodes.
 * A new node height goes through the same rebuild. The channel methods ask IsCountChannel first
 * and pass everything else to TMultiSegmentPlatform.
 */
#include "platforms/TMultiPathPlatform.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "sensors/TSensor.h"

#include <cmath>

void TMultiPathPlatform::SetIdentity()
{
    Kind = KindCode(TKind::MultiPathPlatform);
    Deletable = false;
    ShowsNotEnabledNotice = false;
    PlatformKind = PlatformLayout::Linear;
}

TMultiPathPlatform::TMultiPathPlatform(TProject* project, TMapObject* carrier) : TMultiSegmentPlatform(project, carrier)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    IsPath = 1;
    // Has to be set before CreateLocations, which reads it; the base constructor left the count at
    // 0.
    LocationCount = 50;
    CreateLocations();
    AddToProject(true);
}

TMultiPathPlatform::TMultiPathPlatform(TProject* project, TProjectStream& stream)
    : TMultiSegmentPlatform(project, stream)
{
    SetIdentity();
    AddLoadedToProject();
}

TMultiPathPlatform::~TMultiPathPlatform() = default;

void TMultiPathPlatform::CreateLocations()
{
    ClearLocations();
    // Must come before height(k) is used, which indexes NodeHeights unchecked: after this there is
    // one height per node.
    MatchHeightsToNodes();
    const int n = CarrierNodeCount();
    NodeCount = n;
    const int m = std::max(LocationCount, MinimumLocationCount);
    if (n < 1)
        return;
    const double g = MetresPerPixel();
    const auto node = [this](int k) { return GetNodePosition(k); };
    const auto height = [this](int k) { return NodeHeights[static_cast<std::size_t>(k)]; };
    // Cumulative horizontal distances along the chain (metres).
    std::vector<double> D(static_cast<std::size_t>(n), 0.0);
    for (int k = 1; k < n; ++k)
        D[k] = D[k - 1] + g * std::hypot(node(k).x - node(k - 1).x, node(k).y - node(k - 1).y);
    // The locations include both ends, so m of them leave m - 1 gaps. Nodes at 0, 30 and 40 m with
    // 6 locations give a step of 8 m.
    const double step = D[n - 1] / (m - 1);
    Locations.push_back(std::make_unique<TSensorLocation>(height(0), node(0).x, node(0).y));
    LocationPoints.push_back(RoundDoublePoint(node(0)));
    int k = 1;
    for (int j = 1; j <= m - 2; ++j) {
        const double s = j * step;
        // k is not reset, as s only grows, so the chain is walked once. In that example s = 32
        // passes D[1] = 30, k becomes 2 and f is (32 - 30) / 10 = 0.2; node heights of 2 m and 4 m
        // there give 2.4 m.
        while (k < n && D[k] < s)
            ++k;
        if (k >= n)
            k = n - 1; // rounding at the far end: the last segment
        const double segment = D[k] - D[k - 1];
        // A segment has no length when all nodes share one spot; f = 0 then avoids a division by
        // zero.
        const double f = segment > 0.0 ? (s - D[k - 1]) / segment : 0.0;
        const TDoublePoint a = node(k - 1);
        const TDoublePoint b = node(k);
        const double x = a.x + (b.x - a.x) * f;
        const double y = a.y + (b.y - a.y) * f;
        Locations.push_back(std::make_unique<TSensorLocation>(height(k - 1) + (height(k) - height(k - 1)) * f, x, y));
        LocationPoints.push_back(TPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)});
    }
    Locations.push_back(std::make_unique<TSensorLocation>(height(n - 1), node(n - 1).x, node(n - 1).y));
    LocationPoints.push_back(RoundDoublePoint(node(n - 1)));
    DistributeLocations();
    const std::vector<TSensor*> sensors = Sensors;
    // The loop runs over a copy, so it stays valid if a sensor's reaction alters Sensors.
    for (TSensor* sensor : sensors)
        sensor->ObjectChanged(this, LocationsChanged);
}

void TMultiPathPlatform::DistributeLocations()
{}

// Rebuilds all locations instead of changing one z as the base does, because a node's height also
// shapes the interpolated heights on the segments next to it.
void TMultiPathPlatform::SetNodeHeight(int index, double metres)
{
    if (index < 0 || index >= static_cast<int>(NodeHeights.size()))
        return;
    if (std::fabs(NodeHeights[static_cast<std::size_t>(index)] - metres) <= 1e-8)
        return;
    NodeHeights[static_cast<std::size_t>(index)] = metres;
    CreateLocations();
    UpdateHeightError();
    MarkChanged(HeightChanged, true);
}

// ---- Channels ---------------------------------------------------------------------------------------

void TMultiPathPlatform::DefineChannels()
{
    TMultiSegmentPlatform::DefineChannels();
    // Must follow the base channels: IsCountChannel knows this channel by its last place, and
    // ChannelsAfterNodes returns 1 for it.
    DataBus->AddChannel(ChannelMode::Input, "Sensor point count", true, &GivenMode);
}

bool TMultiPathPlatform::IsCountChannel(const TDataChannel* channel) const
{
    // With 3 nodes the bus holds 1 + 9 + 1 = 11 channels, so index 10 is the count.
    return channel != nullptr && DataBus->Count() > 0 && DataBus->IndexOf(channel) == DataBus->Count() - 1;
}

bool TMultiPathPlatform::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (!IsCountChannel(channel))
        return TMultiSegmentPlatform::WriteChannel(channel, value);
    // A count outside 2..10,000 is refused before any location is made.
    const std::optional<double> number = ParseNumber(value);
    // The negated test also refuses NaN, which fails both comparisons. A fraction within the range
    // is cut off by the cast below: 12.7 becomes 12.
    if (!number || !(*number >= MinimumLocationCount && *number <= MaximumLocationCount))
        return false;
    SetLocationCount(static_cast<int>(*number));
    return true;
}

std::string TMultiPathPlatform::GetChannelText(TDataChannel* channel, TMapObject* requester)
{
    if (IsCountChannel(channel))
        return std::to_string(LocationCount);
    return TMultiSegmentPlatform::GetChannelText(channel, requester);
}

std::string TMultiPathPlatform::GetChannelTextDefault(TDataChannel* channel)
{
    if (IsCountChannel(channel))
        return std::to_string(LocationCount);
    return TMultiSegmentPlatform::GetChannelTextDefault(channel);
}

// ---- Messages ---------------------------------------------------------------------------------------

void TMultiPathPlatform::AppendErrorMessages(TStringList& list) const
{
    TMultiSegmentPlatform::AppendErrorMessages(list);
}

void TMultiPathPlatform::WriteSummary(TStringList& list) const
{
    list.Add(" Vertex count: " + std::to_string(NodeCount));
    list.Add(" Path length (" + GetPathLengthUnitName() +
             "): " + FormatByPattern(GetPathLengthInUnits(), "#####0.0##") + " ");
    list.Add(" Subdivisions: " + std::to_string(LocationCount));
    WriteSensorSummaries(list);
}
