/*
 * Ties a set of sensors to a carrier map object and keeps their sampling locations, counts per
 * kind and the channels selected for the data file. Loading runs in stages: the constructor reads
 * ids, ResolveLinks finds the carrier and creates the locations, and AfterLinksResolved turns the
 * saved channel ids into channels. From then on ObjectChanged keeps the platform in step with its
 * carrier and sensors. The label and the kind queries read cached counts, so a change to the
 * sensor list or to a sensor's mode must be followed by RecountSensors. Locations are owned here,
 * while sensors are held by plain pointer.
 */
#include "platforms/TSensorPlatform.h"

#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/TMessageQueue.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/TSensor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// RecountSensors leaves a kind outside the table out of the kind counts, and the count getters
// report 0 for it.
bool ValidKind(int kind, const std::vector<int32_t>& counts)
{
    return kind >= 0 && static_cast<std::size_t>(kind) < counts.size();
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

TSensorPlatform::TSensorPlatform(TProject* project, TMapObject* carrier) : TMapObject(project), Carrier(carrier)
{
    BaseName = Name = "Sensor Platform";
    GivenModeAllowed = true;
    Layer = -1;
    if (carrier != nullptr) {
        // The id is kept beside the pointer so that Write can still name the carrier once the
        // pointer is gone. The copied position serves the same case on screen.
        CarrierId = carrier->ObjectId;
        ScreenPosition = carrier->GetPosition();
    }
}

TSensorPlatform::TSensorPlatform(TProject* project, TLegacyStream& legacy) : TMapObject(project, legacy)
{
    // These reads carry no keys, so their order is the file layout and must not change. Carrier
    // stays unset until ResolveLinks looks up the id.
    legacy.ReadBool(DialogOpen);
    legacy.ReadInt32(CarrierId);
    legacy.ReadInt32(LocationCount);
    legacy.ReadByte(PlatformKind);
    legacy.ReadInt8(HeightUnit);
    legacy.ReadDouble(Height);
}

TSensorPlatform::TSensorPlatform(TProject* project, TProjectStream& stream) : TMapObject(project, stream)
{
    // The keys below belong to this class's block and must agree in number and type with those in
    // Write. Keys from 6 on supply a default when the field is absent.
    stream.SetClassID(ClassIDs::TSensorPlatform);
    uint8_t dialogOpen = 0;
    uint8_t heightUnit = static_cast<uint8_t>(HeightUnit);
    uint8_t delimiter = static_cast<uint8_t>(Delimiter);
    int32_t selectedCount = 0;
    stream.ReadByte(0, dialogOpen);
    DialogOpen = dialogOpen != 0;
    stream.ReadInt32(1, CarrierId);
    stream.ReadInt32(2, LocationCount);
    stream.ReadByte(3, PlatformKind);
    // The unit is signed in memory but stored as a byte, so it passes through a local and is taken
    // over only when the read succeeds.
    if (stream.ReadByte(4, heightUnit))
        HeightUnit = static_cast<int8_t>(heightUnit);
    stream.ReadDouble(5, Height);
    stream.ReadByteDefault(6, SpansHeights, 0);
    stream.ReadByteDefault(7, SaveDataEachStep, 0);
    stream.ReadByteDefault(8, SaveImagesEachStep, 0);
    stream.ReadByteDefault(9, delimiter, ',');
    Delimiter = static_cast<char>(delimiter);
    stream.ReadInt32Default(10, FileIndex, 0);
    stream.ReadInt32Default(11, Reserved11, 0);
    stream.ReadStringDefault(12, FilePrefix, "");
    stream.ReadStringDefault(13, DataFolder, Session().Program.Folders.DataOutputFolder);
    stream.ReadStringDefault(14, DataExtension, ".dat");
    stream.ReadStringDefault(15, DataFileDisplayName, "");
    stream.ReadStringDefault(16, DataFileName, "");
    stream.ReadStringDefault(17, ImageFolder, Session().Program.Folders.ImageOutputFolder);
    stream.ReadStringDefault(18, ImageExtension, ".jpg");
    stream.ReadStringDefault(19, ImageFileName, "");
    stream.ReadInt32Default(20, selectedCount, 0);
    // A count outside the range marks the load as failed before any memory is sized from it.
    if (selectedCount < 0 || selectedCount > MaxSelectedChannels) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    if (selectedCount > 0) {
        // The ids must all be there: the field's own length bounds the list before it is made.
        std::vector<uint8_t> bytes;
        // Each id takes four bytes: a count of 3 needs a field of exactly 12 bytes, and any other
        // length fails the load.
        if (!stream.ReadNestedObject(21, bytes) || bytes.size() != static_cast<std::size_t>(selectedCount) * 4) {
            if (Project != nullptr)
                Project->LoadOK = false;
            return;
        }
        // Only ids are known at this point; they wait here until ResolveSelectedData can match
        // them to the channels of attached sensors.
        SelectedChannelIds.resize(static_cast<std::size_t>(selectedCount));
        std::memcpy(SelectedChannelIds.data(), bytes.data(), bytes.size());
    }
}

TSensorPlatform::~TSensorPlatform()
{
    ReleaseSensors();
}

void TSensorPlatform::ReleaseSensors()
{
    // The flag stays set after this call. While it is set, RemoveSensor and ObjectChanged do
    // nothing, so changes that come back from the sensors being deleted cannot alter the platform
    // again.
    if (Releasing)
        return;
    Releasing = true;
    Locations.clear();
    // The loop works on a copy, and the member list is emptied first, so code that runs during the
    // deletions finds no attached sensors.
    const std::vector<TSensor*> sensors = Sensors;
    Sensors.clear();
    RecountSensors();
    LastSensor = nullptr;
    // Deletion is requested only while the project is running and sends changes. In a project
    // being destroyed the sensors are merely told to forget this platform.
    const bool live = Project != nullptr && Project->NotifyChanges && !Project->Destroying;
    for (TSensor* sensor : sensors) {
        // The link back is cut before the delete request, so the sensor no longer refers to this
        // platform when the request is handled.
        sensor->ForgetPlatform();
        if (live)
            Project->SendMessage(WM_USER_DELETE_OBJECT, 0, 1, sensor);
    }
    SelectedChannels.clear();
}

void TSensorPlatform::Write(TProjectStream& stream) const
{
    TMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TSensorPlatform);
    stream.WriteByte(0, DialogOpen ? 1 : 0);
    // The live carrier's id wins, and the stored one is used when the carrier is not resolved or
    // has been removed.
    stream.WriteInt32(1, Carrier != nullptr ? Carrier->ObjectId : CarrierId);
    stream.WriteInt32(2, LocationCount);
    stream.WriteByte(3, PlatformKind);
    stream.WriteByte(4, static_cast<uint8_t>(HeightUnit));
    stream.WriteDouble(5, Height);
    stream.WriteByte(6, SpansHeights);
    stream.WriteByte(7, SaveDataEachStep);
    stream.WriteByte(8, SaveImagesEachStep);
    stream.WriteByte(9, static_cast<uint8_t>(Delimiter));
    stream.WriteInt32(10, FileIndex);
    stream.WriteInt32(11, Reserved11);
    stream.WriteString(12, FilePrefix);
    stream.WriteString(13, DataFolder);
    stream.WriteString(14, DataExtension);
    stream.WriteString(15, DataFileDisplayName);
    stream.WriteString(16, DataFileName);
    stream.WriteString(17, ImageFolder);
    stream.WriteString(18, ImageExtension);
    stream.WriteString(19, ImageFileName);
    std::vector<int32_t> ids;
    for (const TDataChannel* channel : SelectedChannels)
        ids.push_back(channel->Id);
    // A platform written before its selection was resolved still has only the loaded ids, and
    // these are written back so that the selection is not lost.
    if (ids.empty())
        ids = SelectedChannelIds;
    // The count is written even when it is 0, and field 21 only when there are ids, which is the
    // pairing the reading constructor checks.
    stream.WriteInt32(20, static_cast<int32_t>(ids.size()));
    if (!ids.empty())
        stream.WriteData(21, ids.data(), ids.size() * sizeof(int32_t));
}

void TSensorPlatform::ResolveLinks()
{
    TMapObject::ResolveLinks();
    Carrier = FindMapObjectById(CarrierId);
    // A carrier id that matches no object fails the load, and no locations are made, since their
    // positions come from the carrier.
    if (Carrier == nullptr) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    CreateLocations();
}

void TSensorPlatform::AfterLinksResolved()
{
    TMapObject::AfterLinksResolved();
    // The selection is taken only now: objects whose links were resolved after this one's may have
    // removed a channel it names (a wind vane drops an old second direction channel).
    ResolveSelectedData();
    UpdateNoDataWarning();
}

void TSensorPlatform::ResolveSelectedData()
{
    if (SelectedChannelIds.empty())
        return;
    // The channels of the attached sensors by id, the first of a repeated id in sensor and bus order.
    std::unordered_map<int32_t, TDataChannel*> offered;
    for (const TSensor* sensor : Sensors)
        for (TDataChannel* channel : sensor->GetDataBus().GetChannels())
            offered.try_emplace(channel->Id, channel);
    SelectedChannels.clear();
    std::unordered_set<const TDataChannel*> taken;
    // The saved order is kept. With ids 5, 7, 5 and both channels offered, the result is channels
    // 5 and 7; two channels against three ids then marks the project as modified.
    for (const int32_t id : SelectedChannelIds) {
        const auto found = offered.find(id);
        if (found != offered.end() && taken.insert(found->second).second)
            SelectedChannels.push_back(found->second);
    }
    // An id of no attached sensor's channel (another object's, one the opening removed) or a repeated one
    // is dropped: the project no longer matches its file.
    if (SelectedChannels.size() != SelectedChannelIds.size() && Project != nullptr)
        Project->ModifiedWhileLoading = true;
    // Cleared so that Write uses the resolved channels from now on. If the ids stayed, a selection
    // emptied later would be written with the old ids again.
    SelectedChannelIds.clear();
}

bool TSensorPlatform::IsAttachedSensorChannel(const TDataChannel* channel) const
{
    // Looks only at the buses of attached sensors, so a channel of the platform's own bus gives
    // false, as does null.
    return channel != nullptr && std::any_of(Sensors.begin(), Sensors.end(), [channel](const TSensor* sensor) {
               return sensor->GetDataBus().IndexOf(channel) >= 0;
           });
}

// ---- Sensors ----------------------------------------------------------------------------------------

bool TSensorPlatform::IsAttached(const TMapObject* object) const
{
    // Only pointers are compared, so the object may be null or something other than a sensor.
    return std::find(Sensors.begin(), Sensors.end(), object) != Sensors.end();
}

void TSensorPlatform::RecountSensors()
{
    // Everything is counted afresh, because a sensor's mode and enabled state can change while it
    // stays attached. The measured count takes sensors with GivenMode 0, so it never exceeds the
    // count of the same kind.
    KindCounts.assign(static_cast<std::size_t>(SensorKindCount()), 0);
    MeasuredKindCounts.assign(KindCounts.size(), 0);
    EnabledSensorCount = 0;
    for (const TSensor* sensor : Sensors) {
        if (ValidKind(sensor->SensorKind, KindCounts)) {
            ++KindCounts[sensor->SensorKind];
            if (sensor->GivenMode == 0)
                ++MeasuredKindCounts[sensor->SensorKind];
        }
        if (sensor->Enabled)
            ++EnabledSensorCount;
    }
}

bool TSensorPlatform::CanAddSensor(uint8_t kind, bool report)
{
    // One sensor of a kind is the limit here. The caller chooses with report whether a refusal is
    // shown to the user or just returned.
    if (GetKindCount(kind) == 0)
        return true;
    if (report)
        CurrentPrompter().MessageBox((Carrier != nullptr ? Carrier->GetDisplayName() : Name) + CannotAddText,
                                     PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::Warning);
    return false;
}

void TSensorPlatform::AttachSensor(TSensor* sensor)
{
    // Null and repeated sensors are ignored, which keeps the list free of duplicates. The change
    // is not announced here; ObjectChanged does that after the call.
    if (sensor == nullptr || IsAttached(sensor))
        return;
    Sensors.push_back(sensor);
    RecountSensors();
    LastSensor = sensor;
    UpdateNoDataWarning();
}

void TSensorPlatform::DetachSensor(TSensor* sensor)
{
    if (!IsAttached(sensor))
        return;
    std::erase(Sensors, sensor);
    // Its channels leave the data file with it: the sensor may be on its way to deletion, and a channel
    // kept here would be read (saving the project writes the selection's ids) after it is freed.
    const TDataBus& bus = sensor->GetDataBus();
    std::erase_if(SelectedChannels, [&bus](const TDataChannel* channel) { return bus.IndexOf(channel) >= 0; });
    RecountSensors();
    // The removed sensor may have been the last one used, so the pointer falls back to the first
    // that remains, or to null.
    LastSensor = Sensors.empty() ? nullptr : Sensors.front();
    if (PreselectedSensor == sensor)
        PreselectedSensor = nullptr;
    UpdateNoDataWarning();
}

void TSensorPlatform::AddSensor(TSensor* sensor)
{
    AttachSensor(sensor);
}

void TSensorPlatform::RemoveSensor(TSensor* sensor)
{
    // Unlike DetachSensor, this also announces the change, but only for a sensor that was attached
    // and not while the platform releases its sensors.
    if (Releasing || !IsAttached(sensor))
        return;
    DetachSensor(sensor);
    MarkChanged(SensorsChanged, true);
}

TSensor* TSensorPlatform::GetSensor(int index) const
{
    if (index < 0 || index >= static_cast<int>(Sensors.size()))
        return nullptr;
    return Sensors[static_cast<std::size_t>(index)];
}

TSensor* TSensorPlatform::FindSensorOfKind(int kind) const
{
    // With several sensors of the kind, the one attached first is returned.
    for (TSensor* sensor : Sensors)
        if (sensor->SensorKind == kind)
            return sensor;
    return nullptr;
}

int TSensorPlatform::GetKindCount(int kind) const
{
    return ValidKind(kind, KindCounts) ? KindCounts[static_cast<std::size_t>(kind)] : 0;
}

int TSensorPlatform::GetMeasuredKindCount(int kind) const
{
    return ValidKind(kind, MeasuredKindCounts) ? MeasuredKindCounts[static_cast<std::size_t>(kind)] : 0;
}

bool TSensorPlatform::HasComputedSensorOfKind(int kind) const
{
    // Three sensors of a kind with two measured give true, since 2 is less than 3; with all three
    // measured, or none attached, the result is false.
    return GetKindCount(kind) > 0 && GetMeasuredKindCount(kind) < GetKindCount(kind);
}

bool TSensorPlatform::HasOpenSensorDialog() const
{
    // A lone sensor is left out: ShowPropertiesDialog opens that sensor's own dialog in place of
    // the platform's.
    if (Sensors.size() < 2)
        return false;
    return std::any_of(Sensors.begin(), Sensors.end(), [](const TSensor* s) { return s->DialogOpen; });
}

std::string TSensorPlatform::GetSensorLabel() const
{
    // The kinds by their index, each that its record counts on the label.
    std::string label;
    for (int kind = 0; kind < static_cast<int>(KindCounts.size()); ++kind) {
        const int n = KindCounts[static_cast<std::size_t>(kind)];
        const TKindRecord* record = TKindRegistry::Instance().FindSensor(static_cast<uint8_t>(kind));
        if (n == 0 || record == nullptr || !record->Sensor.Labelled)
            continue;
        // Measured sensors show the plain symbol and the others the symbol with a question mark; a
        // number follows when there is more than one. For symbol S, two measured give "S(2)", a
        // single computed one gives "S?", and one measured with two computed give "S,S?(2)".
        const int g = MeasuredKindCounts[static_cast<std::size_t>(kind)];
        const std::string symbol(SensorKindSymbol(kind));
        const auto count = [](int c) { return "(" + std::to_string(c) + ")"; };
        if (g == n)
            label += symbol + (n > 1 ? count(n) : "");
        else if (g == 0)
            label += symbol + "?" + (n > 1 ? count(n) : "");
        else
            label += symbol + (g > 1 ? count(g) : "") + "," + symbol + "?" + (n - g > 1 ? count(n - g) : "");
        // A comma follows when sensors of later kinds remain. With counts 2, 0, 1 there are three
        // sensors: after the first kind 3 is more than 2 and the comma is added, after the third 3
        // equals 3 and it is not.
        int upToHere = 0;
        for (int k = 0; k <= kind; ++k)
            upToHere += KindCounts[static_cast<std::size_t>(k)];
        if (static_cast<int>(Sensors.size()) > upToHere)
            label += ",";
    }
    return label;
}

// ---- Locations --------------------------------------------------------------------------------------

void TSensorPlatform::SetLocationCount(int count)
{
    // Only the number is stored and announced; the locations themselves are not rebuilt here.
    LocationCount = count;
    MarkChanged(LocationsChanged, true);
}

void TSensorPlatform::SetHeight(double height)
{
    if (std::fabs(Height - height) > 1e-8) {
        Height = height;
        MarkChanged(HeightChanged, true);
    }
    // The error is set outside the comparison, so giving the same height again still brings the
    // error code up to date.
    SetErrorCode(HeightError, Height < 1e-8);
}

void TSensorPlatform::SetHeightInUnits(double height)
{
    SetHeight(HeightFromUnits(height));
}

double TSensorPlatform::HeightFromUnits(double height) const
{
    // The factor is the number of metres in one unit: with a factor of 0.01, 150 becomes 1.5.
    // GetHeightInUnits divides by the same factor.
    return height * LengthUnitFactor(UnitName(HeightUnitNames, HeightUnit));
}

void TSensorPlatform::SetHeightUnits(int8_t units)
{
    // An index outside the unit names is ignored, so the later name lookups stay in range. The
    // height itself remains in metres and only its displayed value changes.
    if (units == HeightUnit || units < 0 || units >= static_cast<int8_t>(HeightUnitNames.size()))
        return;
    HeightUnit = units;
    UpdateChannelLabels();
    MarkChanged(HeightUnitChanged, true);
}

double TSensorPlatform::GetHeightInUnits() const
{
    return Height / LengthUnitFactor(UnitName(HeightUnitNames, HeightUnit));
}

// ResolveLinks calls this once the carrier is known. The base makes no locations, and a platform
// with a layout builds them in its override.
void TSensorPlatform::CreateLocations()
{}

TDoublePoint TSensorPlatform::GetMapPosition() const
{
    // A moveable carrier gives its position in floating point. The other two sources are whole
    // pixels: the carrier's screen position, or the last one stored when there is no carrier.
    if (const auto* moveable = dynamic_cast<const TMoveableMapObject*>(Carrier))
        return moveable->GetMapPosition();
    return Carrier != nullptr ? ToDoublePoint(Carrier->GetPosition()) : ToDoublePoint(ScreenPosition);
}

TPoint TSensorPlatform::GetScreenPosition() const
{
    return Carrier != nullptr ? Carrier->GetPosition() : ScreenPosition;
}

void TSensorPlatform::SetPosition(TDoublePoint position)
{
    // The carrier is moved, not the locations; these follow in UpdateLocations when the carrier's
    // move is heard.
    if (auto* moveable = dynamic_cast<TMoveableMapObject*>(Carrier))
        moveable->SetPosition(position.x, position.y);
    ScreenPosition = GetScreenPosition();
}

void TSensorPlatform::UpdateLocations()
{
    // Every location is put at the carrier's own point and keeps its height, which fits locations
    // stacked at one place. A layout spread over the map has to place them differently.
    const TDoublePoint position = GetMapPosition();
    for (auto& location : Locations) {
        location->x = position.x;
        location->y = position.y;
    }
    ScreenPosition = GetScreenPosition();
    MarkChanged(ChangeCode::Moved, true);
}

void TSensorPlatform::SaveStepOutput()
{}
void TSensorPlatform::WriteDataFile()
{}

void TSensorPlatform::ClearLocations()
{
    // This frees the locations, so pointers obtained earlier from GetLocationByIndex or
    // GetLocation are no longer valid.
    Locations.clear();
}

void TSensorPlatform::UpdateChannelLabels()
{}

double TSensorPlatform::GetLocationHeightInUnits(int index) const
{
    const TSensorLocation* location = GetLocationByIndex(index);
    return location != nullptr ? location->z / LengthUnitFactor(UnitName(HeightUnitNames, HeightUnit)) : 0.0;
}

TSensorLocation* TSensorPlatform::GetLocationByIndex(int index) const
{
    // An index out of range, including the -1 of LocationIndexOf, gives null, so callers must test
    // the result. The platform keeps ownership of the location.
    if (index < 0 || index >= static_cast<int>(Locations.size()))
        return nullptr;
    return Locations[static_cast<std::size_t>(index)].get();
}

TPoint TSensorPlatform::GetLocationPoint(int index) const
{
    const TSensorLocation* location = GetLocationByIndex(index);
    if (location == nullptr)
        return GetScreenPosition();
    // The conversion drops the fraction: x = 12.9 becomes 12.
    return TPoint{static_cast<int32_t>(location->x), static_cast<int32_t>(location->y)};
}

int TSensorPlatform::LocationIndexOf(const TSensor* sensor, int, int) const
{
    // Here a sensor's location has the same index as the sensor in the attached list, and the
    // other two arguments are unused. Detaching a sensor therefore shifts the index of those after
    // it.
    const auto found = std::find(Sensors.begin(), Sensors.end(), sensor);
    return found == Sensors.end() ? -1 : static_cast<int>(found - Sensors.begin());
}

TSensorLocation* TSensorPlatform::GetLocation(const TSensor* sensor, int j, int k)
{
    return GetLocationByIndex(LocationIndexOf(sensor, j, k));
}

TSensorLocation* TSensorPlatform::GetLocationAt(const TSensor*, int i)
{
    return GetLocationByIndex(i);
}

double TSensorPlatform::GetMinHeight() const
{
    // Without this test an empty platform would report the starting value of the search as its
    // lowest height.
    if (Locations.empty())
        return 0.0;
    double lowest = 1e12;
    for (const auto& location : Locations)
        lowest = std::min(lowest, location->z);
    return lowest;
}

double TSensorPlatform::GetMaxHeight() const
{
    // The search starts at 0, so an empty platform gives 0 and the result is never negative.
    double highest = 0.0;
    for (const auto& location : Locations)
        highest = std::max(highest, location->z);
    return highest;
}

// ---- Slots ------------------------------------------------------------------------------------------

void TSensorPlatform::SetSelected(bool selected)
{
    // Carrier and platform selection follow each other through change messages; an unchanged state
    // ends here without another one.
    if (selected == Selected)
        return;
    Selected = selected;
    MarkChanged(ChangeCode::Selection, false);
}

void TSensorPlatform::ShowPropertiesDialog(bool flag)
{
    // Without the flag, the dialog opens only while the pointer tool is active.
    if (!flag && !PointerToolOn())
        return;
    // A single sensor shows its own dialog, unless that is already open; otherwise the platform's
    // dialog is used.
    if (Sensors.size() == 1 && !Sensors.front()->DialogOpen) {
        Sensors.front()->ShowPropertiesDialog(true);
        return;
    }
    TBusy busy(*this);
    // The flag is true just for the duration of the dialog call.
    DialogOpen = true;
    CurrentDialogService().Execute("TInstrumentPlatformDataForm", *this, flag);
    DialogOpen = false;
}

TPoint TSensorPlatform::GetPosition() const
{
    return Carrier != nullptr ? Carrier->GetPosition() : ScreenPosition;
}

std::string TSensorPlatform::GetQualifiedName() const
{
    return Carrier != nullptr ? Carrier->GetDisplayName() : Name;
}

void TSensorPlatform::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(HeightError))
        list.AddObject((Carrier != nullptr ? Carrier->GetDisplayName() : Name) +
                           ": measurement height is zero or negative.",
                       this);
}

void TSensorPlatform::AppendWarningMessages(TStringList& list) const
{
    TMapObject::AppendWarningMessages(list);
    // Every platform that saves each step says so (the plots among them), as it counts the warning.
    if (WarningCodes.Has(SavingWarning))
        list.AddObject(GetQualifiedName() + ": saving data and/or images to file after each simulation step.",
                       Carrier != nullptr ? Carrier : this);
    if (WarningCodes.Has(NoDataStoredWarning))
        list.AddObject(GetQualifiedName() + NoDataStoredText, Carrier != nullptr ? Carrier : this);
}

void TSensorPlatform::AppendStartEndHeightErrors(TStringList& list) const
{
    const std::string name = Carrier != nullptr ? Carrier->GetDisplayName() : Name;
    if (ErrorCodes.Has(HeightError))
        list.AddObject(name + ": start measurement height is zero or negative.", this);
    // Code 14 is the one TSectionPlatform declares as EndHeightError and sets when its end height
    // is below the limit.
    if (ErrorCodes.Has(14))
        list.AddObject(name + ": end measurement height is zero or negative.", this);
}

template <> TChangeInterest HeardChangesOf<TSensorPlatform>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // These are the codes ObjectChanged tests, so a new case there needs its code in this list as
    // well.
    heard.Hear({ChangeCode::Removed, ChangeCode::Moved, ChangeCode::EnabledSwitched, ChangeCode::Selection,
                TMapGrid::UnitChanged, ChangeCode::Added, ChangeCode::GivenModeSwitched,
                TConcentrationReadout::SpeciesAddedOrRemoved});
    return heard;
}

void TSensorPlatform::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TMapObject::ObjectChanged(sender, code);
    // The platform's own changes are skipped, since several branches below announce changes
    // themselves.
    if (sender == nullptr || sender == this || Releasing)
        return;
    if (sender == Carrier) {
        // A carrier that goes before its platform (the atmosphere leaves its point platform in the list)
        // is no longer followed; its id stays, so that the file still names it.
        if (code == ChangeCode::Removed)
            Carrier = nullptr;
        else if (code == ChangeCode::Moved)
            UpdateLocations();
        else if (code == ChangeCode::EnabledSwitched)
            SetEnabled(Carrier->Enabled);
        else if (code == ChangeCode::Selection)
            SetSelected(Carrier->Selected);
        // A carrier's change ends here whatever its code, so it is not also looked at as a
        // sensor's.
        return;
    }
    auto* sensor = dynamic_cast<TSensor*>(sender);
    if (sensor == nullptr) {
        if (code == TMapGrid::UnitChanged)
            UpdateChannelLabels();
        return;
    }
    // Changes of sensors on other platforms arrive here too. The sensor must already point to this
    // platform when it announces that it was added, or it is not attached.
    if (sensor->Platform != this)
        return;
    switch (code) {
    case ChangeCode::Added:
        AttachSensor(sensor);
        MarkChanged(SensorsChanged, true);
        break;
    case ChangeCode::Removed: RemoveSensor(sensor); break;
    case ChangeCode::GivenModeSwitched:
        // The mode switch moves the sensor between the measured and computed counts, on which the
        // label depends, so the change is passed on. Switching a sensor on or off only refreshes
        // the counts.
        RecountSensors();
        UpdateNoDataWarning();
        MarkChanged(SensorsChanged, true);
        break;
    case ChangeCode::EnabledSwitched: RecountSensors(); break;
    case TConcentrationReadout::SpeciesAddedOrRemoved: HearSensorChannels(sensor, code); break;
    default: break;
    }
}

void TSensorPlatform::HearSensorChannels(const TMapObject* sender, uint8_t code)
{
    // The sensor's channels follow its species: the file may have gained or lost its data columns.
    if (code == TConcentrationReadout::SpeciesAddedOrRemoved && IsAttached(sender))
        UpdateNoDataWarning();
}

void TSensorPlatform::WriteSummary(TStringList& list) const
{
    list.Add(" " + GetQualifiedName() + ": ", HeadingLineTag);
    if (Sensors.empty()) {
        list.Add(" No sensors attached");
        return;
    }
    list.Add(" Attached sensors:", StateLineTag);
    for (const TSensor* sensor : Sensors)
        list.Add("     " + sensor->GetDisplayName());
}

void TSensorPlatform::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    // A data recorder is offered more than other objects: outputs go to it alone, and a channel
    // that is given or calculated goes to others only while it is not calculated. Inputs are
    // offered to both, and any remaining mode needs a recorder and a calculated channel.
    const bool recorder = other != nullptr && KindHasTrait(other->Kind, TKindTrait::DataRecorder);
    for (TDataChannel* channel : DataBus->GetChannels()) {
        if (!includeConnected && channel->IsConnectedToObject(other))
            continue;
        bool offered = false;
        switch (channel->Mode) {
        case ChannelMode::Input: offered = true; break;
        case ChannelMode::GivenOrCalculated: offered = recorder || !channel->IsCalculated(); break;
        case ChannelMode::Output: offered = recorder; break;
        default: offered = recorder && channel->IsCalculated(); break;
        }
        if (offered)
            owner.Add(channel->Label, channel, tag);
    }
    // A point platform lists just its own bus here; for the other layouts the channels of each
    // sensor follow, under the same connection rule and tag. ListChannels makes the same
    // distinction.
    if (PlatformKind != PlatformLayout::Point)
        for (TSensor* sensor : Sensors)
            sensor->AddChannelMenuItems(other, owner, includeConnected, tag);
}

void TSensorPlatform::ListChannels(TChannelMenu& list)
{
    TMapObject::ListChannels(list);
    if (PlatformKind != PlatformLayout::Point)
        for (TSensor* sensor : Sensors)
            sensor->ListChannels(list);
}
