/*
 * Puts one location on each node of the carrier's chain. CreateLocations clears the old locations,
 * fits the heights to the nodes and adds one location per node, so Locations, LocationPoints and
 * NodeHeights share one index. The base class's SetNodeHeight relies on this when it changes the z
 * of a single location.
 */
#include "platforms/TMultiPointPlatform.h"

#include "mapobjects/TObjectList.h"

void TMultiPointPlatform::SetIdentity()
{
    Kind = KindCode(TKind::MultiPointPlatform);
    Deletable = false;
    ShowsNotEnabledNotice = false;
    PlatformKind = PlatformLayout::Linear;
}

TMultiPointPlatform::TMultiPointPlatform(TProject* project, TMapObject* carrier)
    : TMultiSegmentPlatform(project, carrier)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    LocationCount = NodeCount;
    CreateLocations();
    AddToProject(true);
}

TMultiPointPlatform::TMultiPointPlatform(TProject* project, TProjectStream& stream)
    : TMultiSegmentPlatform(project, stream)
{
    SetIdentity();
    AddLoadedToProject();
}

TMultiPointPlatform::~TMultiPointPlatform() = default;

void TMultiPointPlatform::CreateLocations()
{
    ClearLocations();
    MatchHeightsToNodes();
    // Both counts come from the carrier, so a LocationCount set elsewhere is overwritten at each
    // rebuild.
    NodeCount = LocationCount = CarrierNodeCount();
    for (int i = 0; i < NodeCount; ++i) {
        const TDoublePoint node = GetNodePosition(i);
        Locations.push_back(
            std::make_unique<TSensorLocation>(NodeHeights[static_cast<std::size_t>(i)], node.x, node.y));
        LocationPoints.push_back(RoundDoublePoint(node));
    }
}
