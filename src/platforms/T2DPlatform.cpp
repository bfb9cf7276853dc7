/*
 * Keeps the two grid sizes, the location count and the locations of a platform in step, and writes
 * each step's values as matrices. LocationCount is recomputed as the product wherever the sizes
 * are set: in the constructors, after loading and in SetGridSize. A resize runs in a fixed order:
 * sizes and count, new locations, attached sensors, then the general change. Index arithmetic in
 * LocationIndexOf and GetLocation uses the same row-by-row order, so both must change together.
 * For output, each listed channel is read point by point through its sensor.
 */
#include "platforms/T2DPlatform.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/TSensor.h"

#include <algorithm>

// The member defaults of 20 by 20 are already in place when the body runs, so a new platform
// starts with 400 locations.
T2DPlatform::T2DPlatform(TProject* project, TMapObject* carrier) : TSensorPlatform(project, carrier)
{
    GivenModeAllowed = false;
    FilePrefix = DefaultPrefix;
    LocationCount = XSubdivisions * YSubdivisions;
}

T2DPlatform::T2DPlatform(TProject* project, TLegacyStream& legacy) : TSensorPlatform(project, legacy)
{
    legacy.ReadInt32(XSubdivisions);
    legacy.ReadInt32(YSubdivisions);
    GivenModeAllowed = false;
    FilePrefix = DefaultPrefix;
    CheckStoredGridSize();
}

T2DPlatform::T2DPlatform(TProject* project, TProjectStream& stream) : TSensorPlatform(project, stream)
{
    GivenModeAllowed = false;
    // These repeat output settings of the platform base; read last, they take precedence.
    const auto& folders = Session().Program.Folders;
    // Write selects the same class id and uses the same field numbers, so a number changed here
    // must change there too. The numbers start again at 0 because each class writes its fields
    // under its own id.
    stream.SetClassID(ClassIDs::T2DPlatform);
    stream.ReadInt32(0, XSubdivisions);
    stream.ReadInt32(1, YSubdivisions);
    stream.ReadByteDefault(2, SaveDataEachStep, 0);
    stream.ReadByteDefault(3, SaveImagesEachStep, 0);
    stream.ReadInt32Default(4, FileIndex, 0);
    stream.ReadInt32Default(5, Reserved11, 0);
    stream.ReadStringDefault(6, FilePrefix, DefaultPrefix);
    stream.ReadStringDefault(7, DataExtension, ".dat");
    stream.ReadStringDefault(8, ImageExtension, ".bmp");
    stream.ReadStringDefault(9, DataFolder, folders.DataOutputFolder);
    stream.ReadStringDefault(10, ImageFolder, folders.ImageOutputFolder);
    stream.ReadStringDefault(11, DataFileDisplayName, "");
    stream.ReadString(12, DataFileName);
    stream.ReadStringDefault(13, ImageFileName, "");
    stream.ReadStringDefault(14, ImageFileName2, "");
    // The base may have set this warning from its own copy of the flag, so it is set again from
    // the value that now counts.
    SetWarningCode(SavingWarning, SaveDataEachStep != 0);
    CheckStoredGridSize();
}

T2DPlatform::~T2DPlatform() = default;

// Runs at the end of both loading constructors. A size out of range marks the load as failed but
// still leaves a usable grid: a stored 150 by 1 becomes 100 by 2, with a LocationCount of 200.
void T2DPlatform::CheckStoredGridSize()
{
    const auto inRange = [](int32_t n) { return n >= MinimumSubdivisions && n <= MaximumSubdivisions; };
    if (!inRange(XSubdivisions) || !inRange(YSubdivisions)) {
        if (Project != nullptr)
            Project->LoadOK = false;
        XSubdivisions = std::clamp(XSubdivisions, MinimumSubdivisions, MaximumSubdivisions);
        YSubdivisions = std::clamp(YSubdivisions, MinimumSubdivisions, MaximumSubdivisions);
    }
    LocationCount = XSubdivisions * YSubdivisions;
}

void T2DPlatform::Write(TProjectStream& stream) const
{
    TSensorPlatform::Write(stream);
    stream.SetClassID(ClassIDs::T2DPlatform);
    stream.WriteInt32(0, XSubdivisions);
    stream.WriteInt32(1, YSubdivisions);
    stream.WriteByte(2, SaveDataEachStep);
    stream.WriteByte(3, SaveImagesEachStep);
    stream.WriteInt32(4, FileIndex);
    stream.WriteInt32(5, Reserved11);
    stream.WriteString(6, FilePrefix);
    stream.WriteString(7, DataExtension);
    stream.WriteString(8, ImageExtension);
    stream.WriteString(9, DataFolder);
    stream.WriteString(10, ImageFolder);
    stream.WriteString(11, DataFileDisplayName);
    stream.WriteString(12, DataFileName);
    stream.WriteString(13, ImageFileName);
    stream.WriteString(14, ImageFileName2);
}

// ---- The grid ---------------------------------------------------------------------------------------

void T2DPlatform::TellSensorsLocationsChanged()
{
    // The loop runs over a copy, so a sensor that joins or leaves the list while it reacts does
    // not invalidate the iteration.
    const std::vector<TSensor*> sensors = Sensors;
    for (TSensor* sensor : sensors)
        sensor->ObjectChanged(this, LocationsChanged);
}

void T2DPlatform::SetGridSize(int nx, int ny)
{
    if (nx == XSubdivisions && ny == YSubdivisions)
        return;
    XSubdivisions = std::clamp(nx, MinimumSubdivisions, MaximumSubdivisions);
    YSubdivisions = std::clamp(ny, MinimumSubdivisions, MaximumSubdivisions);
    // The count must be final before the locations are made, and the locations must exist before
    // the sensors match their records to them.
    LocationCount = XSubdivisions * YSubdivisions;
    CreateLocations();
    TellSensorsLocationsChanged();
    // Goes out last, because a listener may read the new sizes at once, as the condition number
    // plot does to resize its own grid.
    MarkChanged(LocationsChanged, true);
}

// With 20 subdivisions in y, location (3, 5) has the index 3 × 20 + 5 = 65. The indices are not
// checked here.
int T2DPlatform::LocationIndexOf(const TSensor*, int i, int j) const
{
    return i * YSubdivisions + j;
}

TSensorLocation* T2DPlatform::GetLocation(const TSensor*, int i, int j)
{
    // The range is tested per axis because a bad pair can still give a valid index: with ny = 20,
    // (0, 20) would land on index 20, which belongs to (1, 0).
    if (i < 0 || j < 0 || i >= XSubdivisions || j >= YSubdivisions)
        return nullptr;
    return GetLocationByIndex(i * YSubdivisions + j);
}

// Makes the locations again without touching the grid size, then refreshes the screen position, so
// that listeners to the move find both up to date.
void T2DPlatform::UpdateLocations()
{
    CreateLocations();
    ScreenPosition = GetScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

template <> TChangeInterest HeardChangesOf<T2DPlatform>()
{
    // Nothing is added to what the base hears; the narrowing for attached sensors happens in
    // ObjectChanged.
    TChangeInterest heard = HeardChangesOf<TSensorPlatform>();
    return heard;
}

void T2DPlatform::ObjectChanged(TMapObject* sender, uint8_t code)
{
    // Of an attached sensor only its arrival, its removal and its switch count here, and whether its
    // species leave the data file a column.
    const auto* sensor = dynamic_cast<const TSensor*>(sender);
    // A sensor that is itself the carrier is excluded, so its changes take the full route through
    // TSensorPlatform. So does a null sender, for which the cast gives null.
    if (sensor != nullptr && sender != Carrier && code != ChangeCode::Added && code != ChangeCode::Removed &&
        code != ChangeCode::EnabledSwitched) {
        // Calls the root handler directly and so skips the platform's own reaction; only the
        // channel check is still made.
        TMapObject::ObjectChanged(sender, code);
        HearSensorChannels(sender, code);
        return;
    }
    TSensorPlatform::ObjectChanged(sender, code);
}

// ---- The grid layout of the data file ---------------------------------------------------------------

void T2DPlatform::SaveStepOutput()
{
    // Nothing is written, not even the heading, unless a block is due at this step.
    if (!BlockDue())
        return;
    WriteStepHeading();
    const std::string delimiter(1, Delimiter);
    // Each listed channel gets a title line, an empty line, nx rows of ny values and a closing
    // empty line. A 2 by 3 grid gives two rows of three values.
    for (const TListedColumn& column : ListedColumns()) {
        TDataChannel* channel = column.Sensor->GetDataBus().GetChannel(column.Channel);
        WriteDataLine(column.Sensor->GetDisplayName() + ": " + channel->Label + ": ");
        WriteDataLine("");
        // Row i holds the column of grid points i, j = 0 .. ny - 1.
        for (int i = 0; i < XSubdivisions; ++i) {
            std::string row;
            // The delimiter goes before each value except the first, so a row does not end with
            // one.
            for (int j = 0; j < YSubdivisions; ++j)
                row += (j > 0 ? delimiter : std::string()) +
                       FormatValuePrecise(column.Sensor->GetChannelValueAt(channel, i, j));
            WriteDataLine(row);
        }
        WriteDataLine("");
    }
}
