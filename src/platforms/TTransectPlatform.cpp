/*
 * Spreads measurement points between the two ends of a carrier line, straight or over a half
 * circle, and writes the sensors' values against the distance from the start. The carrier holds
 * the ends, so each rebuild of the locations reads them afresh, together with the location count,
 * the two heights and the arc flag. Positions are kept in pixels and turned into map coordinates
 * or metres through the project's map grid; without a grid the pixel values are used as they are.
 * A range of first and last sample is kept within the locations. For the data file this class
 * supplies the header and each row's first value, while the platform base opens the file and lays
 * out the rows.
 */
#include "platforms/TTransectPlatform.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TTwoPointMapObject.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Creates a transect with default settings on its carrier. The fields are set directly, without
// the setters, so no change is announced while the object is being built.
TTransectPlatform::TTransectPlatform(TProject* project, TMapObject* carrier, bool arc) : T1DPlatform(project, carrier)
{
    SetIdentity();
    Arc = arc ? 1 : 0;
    LocationCount = NewLocationCount;
    StartHeight = EndHeight = NewHeight;
    SaveDataEachStep = SaveImagesEachStep = 0;
    Delimiter = ',';
    FileIndex = Reserved11 = 0;
    FilePrefix = DefaultPrefix;
    DataFolder = Session().Program.Folders.DataOutputFolder;
    ImageFolder = Session().Program.Folders.ImageOutputFolder;
    DataExtension = ".dat";
    ImageExtension = ".jpg";
    DataFileDisplayName.clear();
    ImageFileName.clear();
    DataFileName.clear();
    ImageFileName2.clear();
    Name = UniqueObjectName(BaseName);
    // Comes after the count, the heights and the arc flag, because the locations are computed from
    // them.
    CreateLocations();
    AddToProject(true);
}

TTransectPlatform::TTransectPlatform(TProject* project, TProjectStream& stream) : T1DPlatform(project, stream)
{
    SetIdentity();
    // Several of these repeat output settings of the platform base; read last, they take precedence.
    stream.SetClassID(TTransectPlatform::ClassID);
    // Delimiter is a char while the stream reads a uint8_t, so the value passes through a local;
    // Write makes the opposite cast.
    uint8_t delimiter = ',';
    stream.ReadByteDefault(0, ShowMarkers, 1);
    stream.ReadByteDefault(1, ShowLines, 1);
    stream.ReadByteDefault(2, ShowLabels, 0);
    stream.ReadByteDefault(3, SaveDataEachStep, 0);
    stream.ReadByteDefault(4, delimiter, ',');
    Delimiter = static_cast<char>(delimiter);
    stream.ReadByteDefault(5, LengthUnit, 2);
    stream.ReadInt32Default(6, FileIndex, 0);
    stream.ReadInt32Default(7, Reserved11, 0);
    stream.ReadStringDefault(8, FilePrefix, DefaultPrefix);
    stream.ReadStringDefault(9, DataFolder, Session().Program.Folders.DataOutputFolder);
    stream.ReadStringDefault(10, DataExtension, ".dat");
    stream.ReadStringDefault(11, DataFileDisplayName, "");
    stream.ReadStringDefault(12, DataFileName, "");
    stream.ReadByteDefault(13, SaveImagesEachStep, 0);
    stream.ReadStringDefault(14, ImageFolder, Session().Program.Folders.ImageOutputFolder);
    stream.ReadStringDefault(15, ImageExtension, ".bmp");
    stream.ReadStringDefault(16, ImageFileName, "");
    stream.ReadByteDefault(17, YFromZero, 0);
    stream.ReadStringDefault(18, ImageFileName2, "");
    stream.ReadByteDefault(19, Arc, 0);
    stream.ReadInt32Default(20, FirstSample, 0);
    // LocationCount comes from the base part, so a project stored without a last sample gets the
    // whole transect.
    stream.ReadInt32Default(21, LastSample, LocationCount - 1);
    // The unit is an index into PathLengthUnitNames; a stored value outside that table falls back
    // to the default.
    if (LengthUnit >= PathLengthUnitNames.size())
        LengthUnit = 2;
    ClampSampleRange();
    // The flag was read straight into its field, bypassing SetSaveDataEachStep, so its warning has
    // to be set here.
    SetWarningCode(SavingWarning, SaveDataEachStep != 0);
    AddLoadedToProject();
}

TTransectPlatform::~TTransectPlatform() = default;

// Shared by both constructors. It runs in their bodies, after the base constructors, so these
// values replace whatever the bases have set.
void TTransectPlatform::SetIdentity()
{
    Kind = KindCode(TKind::TransectPlatform);
    Deletable = false;
    ShowsNotEnabledNotice = false;
    PlatformKind = PlatformLayout::Transect;
    GivenModeAllowed = false;
}

// LastSample is limited first because FirstSample is then limited by it. With 5 locations a range
// of 3 to 9 becomes 3 to 4, and 7 to 9 becomes 4 to 4. The inner max keeps the upper bound from
// going below 0, which std::clamp does not allow; with no locations both become 0.
void TTransectPlatform::ClampSampleRange()
{
    // A stored range beyond the locations would index past them.
    LastSample = std::clamp(LastSample, 0, std::max(LocationCount - 1, 0));
    FirstSample = std::clamp(FirstSample, 0, LastSample);
}

// The base part goes first, as in the loading constructor. The field numbers and types must match
// the reads there, so a new field needs its own number and a default on reading.
void TTransectPlatform::Write(TProjectStream& stream) const
{
    T1DPlatform::Write(stream);
    stream.SetClassID(TTransectPlatform::ClassID);
    stream.WriteByte(0, ShowMarkers);
    stream.WriteByte(1, ShowLines);
    stream.WriteByte(2, ShowLabels);
    stream.WriteByte(3, SaveDataEachStep);
    stream.WriteByte(4, static_cast<uint8_t>(Delimiter));
    stream.WriteByte(5, LengthUnit);
    stream.WriteInt32(6, FileIndex);
    stream.WriteInt32(7, Reserved11);
    stream.WriteString(8, FilePrefix);
    stream.WriteString(9, DataFolder);
    stream.WriteString(10, DataExtension);
    stream.WriteString(11, DataFileDisplayName);
    stream.WriteString(12, DataFileName);
    stream.WriteByte(13, SaveImagesEachStep);
    stream.WriteString(14, ImageFolder);
    stream.WriteString(15, ImageExtension);
    stream.WriteString(16, ImageFileName);
    stream.WriteByte(17, YFromZero);
    stream.WriteString(18, ImageFileName2);
    stream.WriteByte(19, Arc);
    stream.WriteInt32(20, FirstSample);
    stream.WriteInt32(21, LastSample);
}

// ---- Messages and summary ---------------------------------------------------------------------------

void TTransectPlatform::AppendErrorMessages(TStringList& list) const
{
    // Messages carry the carrier's name, since the platform itself is invisible on the map; its
    // own name serves only when there is no carrier.
    const std::string name = Carrier != nullptr ? Carrier->GetDisplayName() : GetDisplayName();
    if (ErrorCodes.Has(HeightError))
        list.AddObject(name + ": start measurement height is zero or negative.", this);
    if (ErrorCodes.Has(EndHeightError))
        list.AddObject(name + ": end measurement height is zero or negative.", this);
}

void TTransectPlatform::WriteSummary(TStringList& list) const
{
    const std::string indent = "     ";
    const std::string unit(UnitName(HeightUnitNames, HeightUnit));
    const TDoublePoint start = GetStartPoint();
    const TDoublePoint end = GetEndPoint();
    list.Add(" Plot data:", StateLineTag);
    list.Add(indent + "Start height (" + unit + "): " + FormatValue(GetStartHeightInUnits()));
    list.Add(indent + "End height (" + unit + "): " + FormatValue(GetEndHeightInUnits()));
    list.Add(indent + "Start location (X, Y): (" + FormatValue(start.x) + ", " + FormatValue(start.y) + ")");
    list.Add(indent + "End location (X, Y): (" + FormatValue(end.x) + ", " + FormatValue(end.y) + ")");
    list.Add(indent + "Length (" + GetLengthUnitName() + "): " + FormatByPattern(GetLengthInUnits(), "#####0.0##") + " ");
    list.Add(indent + "Sample points: " + std::to_string(LocationCount));
    // The base's lines come after the plot data.
    T1DPlatform::WriteSummary(list);
}

// ---- Options and sample range -----------------------------------------------------------------------

void TTransectPlatform::SetOption(uint8_t& option, uint8_t on)
{
    // The four display setters go through here, so setting an option to the value it already has
    // announces nothing.
    if (on != option) {
        option = on;
        MarkChanged(PlotSettingsChanged, false);
    }
}

void TTransectPlatform::SetShowMarkers(uint8_t on)
{
    SetOption(ShowMarkers, on);
}

void TTransectPlatform::SetShowLines(uint8_t on)
{
    SetOption(ShowLines, on);
}

void TTransectPlatform::SetShowLabels(uint8_t on)
{
    SetOption(ShowLabels, on);
}

void TTransectPlatform::SetYFromZero(uint8_t on)
{
    SetOption(YFromZero, on);
}

// An index outside the range is pulled in, not refused: with LastSample at 4, asking for 8 gives
// 4. LastSample does not move to make room.
void TTransectPlatform::SetFirstSample(int32_t index)
{
    if (index != FirstSample) {
        FirstSample = index;
        ClampSampleRange();
        MarkChanged(LocationsChanged, true);
    }
}

// Lowering the last sample below the first takes the first along: a range of 3 to 4 with a new
// last sample of 2 becomes 2 to 2.
void TTransectPlatform::SetLastSample(int32_t index)
{
    if (index != LastSample) {
        LastSample = index;
        ClampSampleRange();
        MarkChanged(LocationsChanged, true);
    }
}

void TTransectPlatform::SetLocationCount(int count)
{
    if (count == LocationCount)
        return;
    // A new count selects the whole transect again. The range is set before the base call, so
    // anything that call sets off already sees the new range. The count is raised to the minimum
    // here so that LastSample does not drop below the smallest allowed transect.
    FirstSample = 0;
    LastSample = std::max(count, MinimumLocationCount) - 1;
    T1DPlatform::SetLocationCount(count);
}

// ---- Geometry ---------------------------------------------------------------------------------------

TTwoPointMapObject* TTransectPlatform::Line() const
{
    // Null when there is no carrier or it is not a two-point object. EndPixel then falls back to
    // the start, and SetEndPoint does nothing.
    return dynamic_cast<TTwoPointMapObject*>(Carrier);
}

TDoublePoint TTransectPlatform::StartPixel() const
{
    return GetMapPosition();
}

// With the start as fallback the transect shrinks to a single spot, and the locations all get that
// position.
TDoublePoint TTransectPlatform::EndPixel() const
{
    const TTwoPointMapObject* line = Line();
    return line != nullptr ? line->GetEndPoint() : GetMapPosition();
}

// Builds new location objects on each call instead of moving the old ones, so code that uses a
// location should fetch it again afterwards.
void TTransectPlatform::CreateLocations()
{
    ClearLocations();
    const TDoublePoint s = StartPixel();
    const TDoublePoint e = EndPixel();
    const int n = std::max(LocationCount, 1);
    // n locations have n - 1 gaps, so the first lies on the start and the last on the end: 5
    // locations from x = 0 to x = 100 stand at 0, 25, 50, 75 and 100. A single location uses 1 to
    // avoid dividing by zero and lies on the start.
    const double steps = n > 1 ? n - 1 : 1;
    const TDoublePoint middle{(s.x + e.x) / 2.0, (s.y + e.y) / 2.0};
    // Points from the middle to the start, so an angle of 0 gives the start and a half turn the
    // end. For a line from (0, 0) to (100, 0) the middle is (50, 0) and the radius (-50, 0); the
    // second of three locations, at a quarter turn, lands on (50, -50).
    const TDoublePoint radius{s.x - middle.x, s.y - middle.y};
    for (int i = 0; i < n; ++i) {
        TDoublePoint at;
        if (Arc != 0) {
            // The start's radius turned by i/(n-1) of a half turn: the half circle over the line.
            const double a = i * std::numbers::pi / steps;
            at = TDoublePoint{middle.x + radius.x * std::cos(a) - radius.y * std::sin(a),
                              middle.y + radius.x * std::sin(a) + radius.y * std::cos(a)};
        } else {
            at = TDoublePoint{s.x + i * (e.x - s.x) / steps, s.y + i * (e.y - s.y) / steps};
        }
        // The height of 0 is only a placeholder until DistributeLocations fills it in below.
        Locations.push_back(std::make_unique<TSensorLocation>(0.0, at.x, at.y));
    }
    DistributeLocations();
}

void TTransectPlatform::DistributeLocations()
{
    // The centres of n equal height intervals.
    const int n = static_cast<int>(Locations.size());
    if (n == 0)
        return;
    // From 10 to 50 with 4 locations the interval is 10 and the heights are 15, 25, 35 and 45. A
    // single location gets the mean of the two heights. An end below the start makes the interval
    // negative, and the heights descend.
    const double d = (EndHeight - StartHeight) / n;
    for (int i = 0; i < n; ++i)
        Locations[static_cast<std::size_t>(i)]->z = StartHeight + (i + 0.5) * d;
}

// The locations are rebuilt before the move is announced, so listeners that read them find the new
// positions.
void TTransectPlatform::UpdateLocations()
{
    CreateLocations();
    ScreenPosition = GetScreenPosition();
    MarkChanged(ChangeCode::Moved, false);
}

double TTransectPlatform::LengthUnitFactorOf() const
{
    return LengthUnitFactor(GetLengthUnitName());
}

std::string TTransectPlatform::GetLengthUnitName() const
{
    return std::string(UnitName(PathLengthUnitNames, LengthUnit));
}

// The straight distance in metres between the two ends, height difference included: 30 m across
// and 40 m up give 50 m. An arc gets the same value as a straight line. The result does not go
// below MinimumLength, even when the ends coincide.
double TTransectPlatform::GetLength() const
{
    const TDoublePoint s = StartPixel();
    const TDoublePoint e = EndPixel();
    const double f = Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0;
    const double h = std::hypot(s.x - e.x, s.y - e.y) * f;
    const double v = std::fabs(EndHeight - StartHeight);
    return std::max(std::hypot(h, v), MinimumLength);
}

double TTransectPlatform::GetLengthInUnits() const
{
    return GetLength() / LengthUnitFactorOf();
}

TDoublePoint TTransectPlatform::GetStartPoint() const
{
    const TDoublePoint s = StartPixel();
    return Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->PixelToMap(s) : s;
}

TDoublePoint TTransectPlatform::GetEndPoint() const
{
    const TDoublePoint e = EndPixel();
    return Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->PixelToMap(e) : e;
}

void TTransectPlatform::SetStartPoint(TDoublePoint point)
{
    const TDoublePoint pixel =
        Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->MapToPixel(point.x, point.y) : point;
    SetPosition(pixel);
}

// The end belongs to the carrier, so it is set there; without a two-point carrier the call has no
// effect.
void TTransectPlatform::SetEndPoint(TDoublePoint point)
{
    TTwoPointMapObject* line = Line();
    if (line == nullptr)
        return;
    const TDoublePoint pixel =
        Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->MapToPixel(point.x, point.y) : point;
    line->SetEndPoint(pixel.x, pixel.y);
    ScreenPosition = GetScreenPosition();
}

// The horizontal distance from the start in the chosen length unit: 30 by 40 pixels at 2 m per
// pixel are 100 m, or 0.1 with a unit factor of 1000. Heights are left out, unlike in GetLength,
// so the last location can show less than the full length. An index without a location gives 0.
double TTransectPlatform::GetLocationDistance(int index) const
{
    const TSensorLocation* location = GetLocationByIndex(index);
    if (location == nullptr)
        return 0.0;
    const TDoublePoint s = StartPixel();
    const double f = Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0;
    return std::hypot(location->x - s.x, location->y - s.y) * f / LengthUnitFactorOf();
}

// An index without a location gives the start of the transect.
TDoublePoint TTransectPlatform::GetLocationMapPoint(int index) const
{
    const TSensorLocation* location = GetLocationByIndex(index);
    const TDoublePoint pixel = location != nullptr ? TDoublePoint{location->x, location->y} : StartPixel();
    return Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->PixelToMap(pixel) : pixel;
}

// ---- The transect output file -----------------------------------------------------------------------

void TTransectPlatform::WriteDataFile()
{
    // OpenDataFile calls this once for a newly opened file. The legend comes last, and its first
    // column names the distance that SaveStepOutput puts at the head of each row.
    const std::string unit(UnitName(HeightUnitNames, HeightUnit));
    WriteHeaderStart();
    WriteDataLine("Start height (" + unit + "): " + FormatValue(GetStartHeightInUnits()));
    WriteDataLine("End height (" + unit + "): " + FormatValue(GetEndHeightInUnits()));
    WriteDataLine("");
    WriteColumnLegend("Distance along transect (" + GetLengthUnitName() + ")");
}

void TTransectPlatform::SaveStepOutput()
{
    // WriteStepRows decides whether a block is due, so nothing is tested here. It covers all
    // locations, not just those from FirstSample to LastSample.
    WriteStepRows([this](int i) { return GetLocationDistance(i); });
}
