/*
 * Turns the carrier line's two end points and two heights into evenly spaced measuring points, a
 * path length and six input channels. CreateLocations sets the map places and DistributeLocations
 * the heights, so a change of height alone needs only the second. The platform stores no end
 * point: it reads and moves the one of its carrier. Channels are known by their index on the bus,
 * and the labels, the reading and the writing all rely on the same order.
 */
#include "platforms/TLinePlatform.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TTwoPointMapObject.h"
#include "project/TProject.h"
#include "sensors/TSensor.h"

#include <charconv>
#include <cmath>

namespace {

// All digits (the shortest text that reads back as the same number), or the display format.
std::string ValueText(double value, bool display)
{
    if (display)
        return FormatValue(value);
    // The shortest exact text of a double takes at most 24 characters, so 32 are enough. to_chars
    // adds no closing null, so the string is built from the end it returns.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

void TLinePlatform::SetIdentity()
{
    Kind = KindCode(TKind::LinePlatform);
    // The platform is not to be deleted by itself; its line passes later changes of this setting
    // on to it.
    Deletable = false;
    ShowsNotEnabledNotice = false;
    PlatformKind = PlatformLayout::Linear;
}

TLinePlatform::TLinePlatform(TProject* project, TMapObject* carrier) : TLinearPlatform(project, carrier)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // The count and both heights must be set before CreateLocations, which divides the line and
    // spreads the heights by them.
    LocationCount = 30;
    StartHeight = EndHeight = 1.5;
    CreateLocations();
    AddToProject(true);
}

TLinePlatform::TLinePlatform(TProject* project, TLegacyStream& legacy) : TLinearPlatform(project, legacy)
{
    SetIdentity();
    // Legacy fields have no keys, so these two bytes must be read in this order. The unit read
    // here replaces the default the base constructor set.
    legacy.ReadByte(IsPath);
    legacy.ReadByte(LengthUnit);
    // The old format supplies no two-way setting here, so the path counts as one-way.
    TwoWayPath = 0;
    // The warning is worked out again from the heights, not read from the file.
    UpdateHeightsWarning();
    AddLoadedToProject();
}

TLinePlatform::TLinePlatform(TProject* project, TProjectStream& stream) : TLinearPlatform(project, stream)
{
    SetIdentity();
    stream.SetClassID(TLinePlatform::ClassID);
    stream.ReadByte(0, IsPath);
    stream.ReadByte(1, LengthUnit);
    // A stream without this field gives a one-way path.
    stream.ReadByteDefault(2, TwoWayPath, 0);
    UpdateHeightsWarning();
    AddLoadedToProject();
}

TLinePlatform::~TLinePlatform() = default;

void TLinePlatform::Write(TProjectStream& stream) const
{
    TLinearPlatform::Write(stream);
    stream.SetClassID(TLinePlatform::ClassID);
    stream.WriteByte(0, IsPath);
    stream.WriteByte(1, LengthUnit);
    stream.WriteByte(2, TwoWayPath);
}

// Null when there is no carrier, as after the line has let go of its platform, or when the carrier
// has no second point. Callers must test for it.
TTwoPointMapObject* TLinePlatform::Line() const
{
    return dynamic_cast<TTwoPointMapObject*>(Carrier);
}

TDoublePoint TLinePlatform::GetEndPoint() const
{
    const TTwoPointMapObject* line = Line();
    // Without a line the end falls on the start: all locations then share one place, and the
    // horizontal length is zero.
    return line != nullptr ? line->GetEndPoint() : GetMapPosition();
}

void TLinePlatform::SetEndPoint(TDoublePoint point)
{
    if (TTwoPointMapObject* line = Line())
        line->SetEndPoint(point.x, point.y);
    ScreenPosition = GetScreenPosition();
}

// ---- Locations --------------------------------------------------------------------------------------

void TLinePlatform::CreateLocations()
{
    // The old locations are dropped first, so a pointer to one must not be kept across this call.
    ClearLocations();
    const TDoublePoint start = GetMapPosition();
    const TDoublePoint end = GetEndPoint();
    // A count of zero or less still gives one location, at the middle of the line.
    const int n = std::max(LocationCount, 1);
    // The size of one piece along each axis. From x 0 to 100 with four pieces dx is 25, and the
    // locations lie at 12.5, 37.5, 62.5 and 87.5.
    const double dx = (end.x - start.x) / n;
    const double dy = (end.y - start.y) / n;
    // The midpoints of n equal pieces of the line.
    for (int i = 0; i < n; ++i)
        Locations.push_back(std::make_unique<TSensorLocation>(0.0, start.x + (i + 0.5) * dx, start.y + (i + 0.5) * dy));
    // The locations were made with height 0; this gives them their real heights.
    DistributeLocations();
}

void TLinePlatform::DistributeLocations()
{
    const int n = static_cast<int>(Locations.size());
    if (n == 0)
        return;
    // Heights are taken at the middle of each piece, like the map places: from 1 to 3 m over four
    // locations the step is 0.5, giving 1.25, 1.75, 2.25 and 2.75.
    const double step = (EndHeight - StartHeight) / n;
    for (int i = 0; i < n; ++i)
        Locations[static_cast<std::size_t>(i)]->z = StartHeight + (i + 0.5) * step;
}

void TLinePlatform::UpdateLocations()
{
    // The locations and screen position are renewed before the change is announced, so whoever
    // reacts to it finds the new ones.
    CreateLocations();
    ScreenPosition = GetScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

// The slanted length in metres: 30 m across and a 40 m height difference give 50 m, or 100 m for a
// two-way path. The minimum is applied before doubling and keeps the result above zero, even for a
// line whose ends coincide.
double TLinePlatform::GetPathLength() const
{
    const TDoublePoint start = GetMapPosition();
    const TDoublePoint end = GetEndPoint();
    const double horizontal = std::hypot(end.x - start.x, end.y - start.y) * MetresPerPixel();
    const double vertical = std::fabs(EndHeight - StartHeight);
    const double length = std::max(std::hypot(horizontal, vertical), MinimumPathLength);
    return TwoWayPath != 0 ? 2.0 * length : length;
}

double TLinePlatform::GetPathLengthInUnits() const
{
    // The factor is metres per unit, hence the division: 50 m with a factor of 1000 gives 0.05.
    return GetPathLength() / LengthUnitFactorOf();
}

void TLinePlatform::SetLengthUnits(uint8_t units)
{
    TLinearPlatform::SetLengthUnits(units);
}

// ---- Heights ----------------------------------------------------------------------------------------

void TLinePlatform::UpdateHeightsWarning()
{
    // More than a centimetre apart; 1.50 and 1.51 m are not (their difference in binary is a hair over).
    SetWarningCode(HeightsDifferWarning, std::fabs(StartHeight - EndHeight) > 0.01 + 1e-9);
}

void TLinePlatform::SetStartHeightInUnits(double value)
{
    // The base takes the value first; the warning is then judged by the heights as they stand
    // afterwards.
    TLinearPlatform::SetStartHeightInUnits(value);
    UpdateHeightsWarning();
}

void TLinePlatform::SetEndHeightInUnits(double value)
{
    TLinearPlatform::SetEndHeightInUnits(value);
    UpdateHeightsWarning();
}

// ---- Channels ---------------------------------------------------------------------------------------

std::vector<std::string> TLinePlatform::ChannelLabels() const
{
    // The order of these labels fixes the channel numbers: ChannelValue and WriteChannel use the
    // same indexes, so a change here must be made there too.
    const std::string height(UnitName(HeightUnitNames, HeightUnit));
    const std::string map = MapUnitName();
    return {"Start Height (" + height + ")",     "End Height (" + height + ")",    "Start X Coordinate (" + map + ")",
            "Start Y Coordinate  (" + map + ")", "End X Coordinate (" + map + ")", "End Y Coordinate (" + map + ")"};
}

void TLinePlatform::DefineChannels()
{
    // All six channels point to the platform's one GivenMode, which must therefore live as long as
    // they do.
    for (const std::string& label : ChannelLabels())
        DataBus->AddChannel(ChannelMode::Input, label, true, &GivenMode);
}

// Renames the existing channels in place instead of making new ones. Runs, among other times, when
// the map grid's unit changes.
void TLinePlatform::UpdateChannelLabels()
{
    const std::vector<std::string> labels = ChannelLabels();
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (TDataChannel* channel = DataBus->GetChannel(static_cast<int>(i)))
            channel->SetLabel(labels[i]);
}

std::string TLinePlatform::ChannelValue(int index, bool display) const
{
    switch (index) {
    case 0: return ValueText(GetStartHeightInUnits(), display);
    case 1: return ValueText(GetEndHeightInUnits(), display);
    case 2: return ValueText(PixelsToMap(GetMapPosition()).x, display);
    case 3: return ValueText(PixelsToMap(GetMapPosition()).y, display);
    case 4: return ValueText(PixelsToMap(GetEndPoint()).x, display);
    case 5: return ValueText(PixelsToMap(GetEndPoint()).y, display);
    default: return {};
    }
}

// Heights go through their setters and coordinates move the line. True means the value was taken.
bool TLinePlatform::WriteChannel(TDataChannel* channel, const std::string& value)
{
    const int index = DataBus->IndexOf(channel);
    const std::optional<double> number = ParseNumber(value);
    switch (index) {
    // Text that is not a number becomes -9999 and still goes to the setter; the answer then comes
    // from the height's error code, not from the parsing.
    case 0: SetStartHeightInUnits(number.value_or(-9999.0)); return !ErrorCodes.Has(HeightError);
    case 1: SetEndHeightInUnits(number.value_or(-9999.0)); return !ErrorCodes.Has(EndHeightError);
    case 2:
    case 3:
    case 4:
    case 5: {
        // A coordinate that is not a number is refused and the line stays where it is.
        if (!number)
            return false;
        const bool start = index < 4;
        // Only one coordinate changes, so the point is converted to map units, altered and
        // converted back. Index 5 is not below 4 and is odd: the end point's y.
        TDoublePoint map = PixelsToMap(start ? GetMapPosition() : GetEndPoint());
        (index % 2 == 0 ? map.x : map.y) = *number;
        const TDoublePoint pixels = MapToPixels(map);
        if (start)
            SetPosition(pixels);
        else
            SetEndPoint(pixels);
        return true;
    }
    default: RefuseReadOnlyWrite(); return false;
    }
}

// Gives all digits, so a reader loses no precision. A channel that is not one of the six reports
// error 1 and yields -9999.
std::string TLinePlatform::GetChannelText(TDataChannel* channel, TMapObject*)
{
    const int index = DataBus->IndexOf(channel);
    if (index < 0 || index > 5) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return "-9999";
    }
    return ChannelValue(index, false);
}

std::string TLinePlatform::GetChannelTextDefault(TDataChannel* channel)
{
    // The same index check as in GetChannelText, but the value comes in the display format.
    const int index = DataBus->IndexOf(channel);
    if (index < 0 || index > 5) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return "-9999";
    }
    return ChannelValue(index, true);
}

// ---- Messages and changes ---------------------------------------------------------------------------

void TLinePlatform::AppendErrorMessages(TStringList& list) const
{
    AppendStartEndHeightErrors(list);
}

void TLinePlatform::AppendWarningMessages(TStringList& list) const
{
    // The message carries the line's name when there is a carrier. A disabled platform leaves this
    // warning out, but the base's warnings are still asked for.
    if (Enabled && WarningCodes.Has(HeightsDifferWarning))
        list.AddObject(
            (Carrier != nullptr ? Carrier->GetDisplayName() : Name) + ": start and end heights are different.", this);
    TLinearPlatform::AppendWarningMessages(list);
}

template <> TChangeInterest HeardChangesOf<TLinePlatform>()
{
    TChangeInterest heard = HeardChangesOf<TSensorPlatform>();
    // Renames are added to what a sensor platform hears, because PathPlatformObjectChanged passes
    // the carrier's rename on.
    heard.Hear({ChangeCode::Renamed});
    return heard;
}

void TLinePlatform::ObjectChanged(TMapObject* sender, uint8_t code)
{
    PathPlatformObjectChanged(sender, code);
}

void TLinePlatform::WriteSummary(TStringList& list) const
{
    const std::string unit(UnitName(HeightUnitNames, HeightUnit));
    list.Add(" Start height (" + unit + "): " + FormatValue(GetStartHeightInUnits()));
    list.Add(" End height (" + unit + "): " + FormatValue(GetEndHeightInUnits()));
    list.Add(" Path length (" + GetPathLengthUnitName() +
             "): " + FormatByPattern(GetPathLengthInUnits(), "#####0.0##") + " ");
    list.Add(" Subdivisions: " + std::to_string(LocationCount));
    // The sensors' own summaries follow the platform's lines, in the order they are held.
    for (const TSensor* sensor : Sensors)
        sensor->WriteSummary(list);
}
