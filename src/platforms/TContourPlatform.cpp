/*
 * Lays a regular grid of sensor locations over the rectangle of its carrier, all at one height,
 * and stores how the points are marked. CreateLocations builds the grid from the carrier's size
 * and the subdivision counts, while SetHeight only lifts the points that exist. Changes of height
 * or markers are announced with MarkChanged, and setting the value already held announces nothing.
 */
#include "platforms/TContourPlatform.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"
#include "shapes/T2DMapObject.h"

#include <cmath>

void TContourPlatform::SetIdentity()
{
    Kind = KindCode(TKind::ContourPlatform);
    Deletable = false;
    ShowsNotEnabledNotice = false;
    PlatformKind = PlatformLayout::Contour;
    GivenModeAllowed = false;
}

TContourPlatform::TContourPlatform(TProject* project, TMapObject* carrier) : T2DPlatform(project, carrier)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // The height comes before CreateLocations, which copies it into every point.
    Height = NewHeight;
    CreateLocations();
    AddToProject(true);
}

TContourPlatform::TContourPlatform(TProject* project, TLegacyStream& legacy) : T2DPlatform(project, legacy)
{
    SetIdentity();
    legacy.ReadInt32(PointMarkers);
    AddLoadedToProject();
}

TContourPlatform::TContourPlatform(TProject* project, TProjectStream& stream) : T2DPlatform(project, stream)
{
    SetIdentity();
    stream.SetClassID(TContourPlatform::ClassID);
    stream.ReadInt32(0, PointMarkers);
    AddLoadedToProject();
}

TContourPlatform::~TContourPlatform() = default;

void TContourPlatform::Write(TProjectStream& stream) const
{
    T2DPlatform::Write(stream);
    stream.SetClassID(TContourPlatform::ClassID);
    stream.WriteInt32(0, PointMarkers);
}

void TContourPlatform::SetPointMarkers(int32_t markers)
{
    // Setting the same markers again must not raise a change, since listeners would react for
    // nothing.
    if (markers == PointMarkers)
        return;
    PointMarkers = markers;
    MarkChanged(PlotSettingsChanged, true);
}

void TContourPlatform::CreateLocations()
{
    ClearLocations();
    const auto* area = dynamic_cast<const T2DMapObject*>(Carrier);
    const TDoublePoint origin = GetMapPosition();
    const double width = area != nullptr ? area->GetWidth() : 0.0;
    const double depth = area != nullptr ? area->GetHeight() : 0.0;
    // The points include both edges, so there is one interval fewer than points: a width of 200
    // with 11 subdivisions gives steps of 20, from 0 to 200. Without a rectangle as carrier, all
    // points fall on the platform's own position.
    const double du = width / (XSubdivisions - 1);
    const double dv = depth / (YSubdivisions - 1);
    // Edge to edge over the rectangle, turned with it about its origin corner.
    for (int i = 0; i < XSubdivisions; ++i)
        for (int j = 0; j < YSubdivisions; ++j) {
            // The y index runs fastest, so point (i, j) has index i * YSubdivisions + j; with 5
            // rows, point (2, 3) is number 13.
            const TDoublePoint at = area != nullptr ? area->LocalToMapDoublePoint(i * du, j * dv) : origin;
            Locations.push_back(std::make_unique<TSensorLocation>(Height, at.x, at.y));
        }
}

void TContourPlatform::SetHeight(double height)
{
    if (std::fabs(Height - height) <= 1e-8)
        return;
    Height = height;
    // Only z changes, so the points keep their places and order and need no rebuilding.
    for (auto& location : Locations)
        location->z = height;
    // The same call sets and clears the error, and it runs before the change is announced, so
    // listeners find the error state up to date.
    SetErrorCode(HeightError, Height < 1e-8);
    MarkChanged(HeightChanged, true);
}

void TContourPlatform::SetHeightInUnits(double height)
{
    // SetHeight takes the converted value: 150 in a unit with the factor 0.01 is stored as 1.5.
    SetHeight(height * LengthUnitFactor(UnitName(HeightUnitNames, HeightUnit)));
}

bool TContourPlatform::CanAddSensor(uint8_t kind, bool report)
{
    constexpr int ConditionPlotConcentrationSensors = 2;
    // On a condition plot the first and second concentration sensors are accepted here; a third,
    // like any other kind or carrier, is left to the base class's rule.
    if (CarrierRoleOf(Carrier) == TCarrierRole::ConditionPlot && kind == SensorKindIndex::Concentration &&
        GetKindCount(kind) < ConditionPlotConcentrationSensors)
        return true;
    return T2DPlatform::CanAddSensor(kind, report);
}

void TContourPlatform::WriteDataFile()
{
    WriteHeaderStart();
    if (SelectedChannels.empty())
        WriteDataLine("No data was specified for storage.");
}

void TContourPlatform::WriteSummary(TStringList& list) const
{
    list.Add(" Plot data:", StateLineTag);
    const std::string unit(UnitName(HeightUnitNames, HeightUnit));
    list.Add("     Height (" + unit + "): " + FormatValue(GetHeightInUnits()));
    list.Add("     X Subdivisions: " + std::to_string(XSubdivisions));
    list.Add("     Y Subdivisions: " + std::to_string(YSubdivisions));
    TSensorPlatform::WriteSummary(list);
}
