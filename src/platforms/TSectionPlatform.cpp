/*
 * Turns the carrier's line, the two heights and the subdivision counts into a grid of sensor
 * locations and the cell sizes derived from it. CreateLocations rebuilds everything: it places the
 * columns, then has DistributeHeights set z and ComputeCellGeometry set the cells. A height change
 * keeps the columns and repeats just the last two steps before it is announced, so listeners find
 * locations and cells that match the new heights. Heights are kept in metres and converted only in
 * the unit setters and getters.
 */
#include "platforms/TSectionPlatform.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TTwoPointMapObject.h"
#include "project/TProject.h"
#include "sensors/TSensor.h"

#include <algorithm>
#include <cmath>

void TSectionPlatform::SetIdentity()
{
    // The loading constructors call this after the base has read its fields, so the layout and
    // SpansHeights set here replace whatever the file held.
    Kind = KindCode(TKind::SectionPlatform);
    Deletable = false;
    ShowsNotEnabledNotice = false;
    PlatformKind = PlatformLayout::Section;
    GivenModeAllowed = false;
    SpansHeights = 1;
}

TSectionPlatform::TSectionPlatform(TProject* project, TMapObject* carrier) : T2DPlatform(project, carrier)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // The row count and LocationCount must be set before CreateLocations, which sizes the grid
    // from them.
    YSubdivisions = 10;
    LocationCount = XSubdivisions * YSubdivisions;
    CreateLocations();
    AddToProject(true);
}

TSectionPlatform::TSectionPlatform(TProject* project, TLegacyStream& legacy) : T2DPlatform(project, legacy)
{
    SetIdentity();
    legacy.ReadDouble(StartHeight);
    legacy.ReadDouble(EndHeight);
    AddLoadedToProject();
}

TSectionPlatform::TSectionPlatform(TProject* project, TProjectStream& stream) : T2DPlatform(project, stream)
{
    SetIdentity();
    // The base constructor has read under its own class ID; keys 0 and 1 mean the two heights only
    // after this switch. Write makes the same switch.
    stream.SetClassID(TSectionPlatform::ClassID);
    stream.ReadDouble(0, StartHeight);
    stream.ReadDouble(1, EndHeight);
    AddLoadedToProject();
}

TSectionPlatform::~TSectionPlatform() = default;

void TSectionPlatform::Write(TProjectStream& stream) const
{
    T2DPlatform::Write(stream);
    stream.SetClassID(TSectionPlatform::ClassID);
    stream.WriteDouble(0, StartHeight);
    stream.WriteDouble(1, EndHeight);
}

void TSectionPlatform::ResolveLinks()
{
    T2DPlatform::ResolveLinks();
    if (Carrier != nullptr)
        ComputeCellGeometry();
}

// ---- The line ---------------------------------------------------------------------------------------

TDoublePoint TSectionPlatform::GetEndPoint() const
{
    // A carrier without a second point gives its own position as the end, so the line has zero
    // length and the columns all share one place.
    const auto* line = dynamic_cast<const TTwoPointMapObject*>(Carrier);
    return line != nullptr ? line->GetEndPoint() : GetMapPosition();
}

void TSectionPlatform::SetEndPoint(TDoublePoint point)
{
    if (auto* line = dynamic_cast<TTwoPointMapObject*>(Carrier))
        line->SetEndPoint(point.x, point.y);
}

void TSectionPlatform::CreateLocations()
{
    ClearLocations();
    const TDoublePoint start = GetMapPosition();
    const TDoublePoint end = GetEndPoint();
    // The divisor is the number of gaps, because both end points carry a column: 11 columns over
    // 100 pixels stand 10 pixels apart. Each column's rows are stored together, so column i, row j
    // has index i * YSubdivisions + j, which DistributeHeights relies on.
    const double stepX = (end.x - start.x) / (XSubdivisions - 1);
    const double stepY = (end.y - start.y) / (XSubdivisions - 1);
    for (int i = 0; i < XSubdivisions; ++i)
        for (int j = 0; j < YSubdivisions; ++j)
            Locations.push_back(std::make_unique<TSensorLocation>(0.0, start.x + i * stepX, start.y + i * stepY));
    DistributeHeights();
    ComputeCellGeometry();
}

void TSectionPlatform::DistributeHeights()
{
    // With heights 1 and 10 and 10 rows the step is 1: row 0 gets 10, row 9 gets 1.
    const double step = (EndHeight - StartHeight) / (YSubdivisions - 1);
    for (int i = 0; i < XSubdivisions; ++i)
        for (int j = 0; j < YSubdivisions; ++j)
            if (TSensorLocation* location = GetLocationByIndex(i * YSubdivisions + j))
                location->z = EndHeight - j * step;
}

void TSectionPlatform::ComputeCellGeometry()
{
    // Without a map grid a pixel counts as one metre. For a line from (0, 0) to (30, 40), 11
    // columns and 2 metres per pixel, dx is 6 and dy is 8, so CellWidth is 10.
    const double metresPerPixel =
        Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0;
    const TDoublePoint start = GetMapPosition();
    const TDoublePoint end = GetEndPoint();
    const double dx = (end.x - start.x) / (XSubdivisions - 1) * metresPerPixel;
    const double dy = (end.y - start.y) / (XSubdivisions - 1) * metresPerPixel;
    CellWidth = std::hypot(dx, dy);
    CellHeight = (EndHeight - StartHeight) / (YSubdivisions - 1);
    CellArea = CellWidth * CellHeight;
    // The bottom cell runs from the ground to half a cell above the lowest row: with heights 1 to
    // 10, 10 rows and width 10 that is (1 + 0.5) * 10 = 15.
    BottomCellArea = (std::min(StartHeight, EndHeight) + 0.5 * CellHeight) * CellWidth;
}

// ---- Heights ----------------------------------------------------------------------------------------

double TSectionPlatform::HeightUnitFactor() const
{
    return LengthUnitFactor(UnitName(HeightUnitNames, HeightUnit));
}

void TSectionPlatform::StoreHeight(double& field, double height, int error)
{
    // A height that is unchanged within this tolerance leaves the grid, the error code and the
    // change state alone.
    if (std::fabs(field - height) <= 1e-8)
        return;
    field = height;
    DistributeHeights();
    ComputeCellGeometry();
    SetErrorCode(error, height < 1e-8);
    MarkChanged(HeightChanged, true);
}

void TSectionPlatform::SetStartHeightInUnits(double value)
{
    StoreHeight(StartHeight, value * HeightUnitFactor(), HeightError);
}

void TSectionPlatform::SetEndHeightInUnits(double value)
{
    StoreHeight(EndHeight, value * HeightUnitFactor(), EndHeightError);
}

void TSectionPlatform::SetVerticalSpacingInUnits(double value)
{
    // The spacing shown is worked out from the heights: given back unchanged, it leaves the top height
    // as it is rather than worked out again to the last bit.
    const double end = StartHeight + (YSubdivisions - 1) * value * HeightUnitFactor();
    if (std::fabs(end - EndHeight) <= 1e-12 * std::max(1.0, std::fabs(EndHeight)))
        return;
    EndHeight = end;
    DistributeHeights();
    ComputeCellGeometry();
    MarkChanged(HeightChanged, true);
}

double TSectionPlatform::GetSpacingInUnits() const
{
    return (EndHeight - StartHeight) / (YSubdivisions - 1) / HeightUnitFactor();
}

// ---- Messages ---------------------------------------------------------------------------------------

void TSectionPlatform::AppendErrorMessages(TStringList& list) const
{
    AppendStartEndHeightErrors(list);
}

void TSectionPlatform::WriteSummary(TStringList& list) const
{
    const bool flux = CarrierRoleOf(Carrier) == TCarrierRole::FluxFrame;
    if (!flux)
        list.Add(" Plot data:", StateLineTag);
    const std::string unit(UnitName(HeightUnitNames, HeightUnit));
    list.Add("     Start Height (" + unit + "): " + FormatValue(GetStartHeightInUnits()));
    list.Add("     End Height (" + unit + "): " + FormatValue(GetEndHeightInUnits()));
    list.Add("     H. Subdivisions: " + std::to_string(XSubdivisions));
    list.Add("     V. Subdivisions: " + std::to_string(YSubdivisions));
    if (!flux)
        TSensorPlatform::WriteSummary(list);
}
