/*
 * Keeps a location for each sensor on the platform. A new sensor gets its location through
 * AddLocationFor, reached from AddSensor or from the sensor's own Added change, and DetachSensor
 * takes the location away again. Loaded locations are tied to their sensors by id: AttachSensor
 * fills in the pointer when the sensor with that id arrives. Lookups go by that pointer first and
 * by index second.
 */
#include "platforms/TPointPlatform.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TInstrumentPlatform.h"
#include "project/TProject.h"
#include "sensors/TSensor.h"

#include <algorithm>

namespace {

// Each location record takes at least this many bytes in a legacy file (three doubles and an id).
constexpr std::size_t LegacyLocationBytes = 3 * sizeof(double) + sizeof(int32_t);

} // namespace

void TPointPlatform::SetIdentity()
{
    Kind = KindCode(TKind::PointPlatform);
    BaseName = Name = "Point Platform";
    Deletable = false;
    ShowsNotEnabledNotice = false;
    PlatformKind = PlatformLayout::Point;
}

TPointPlatform::TPointPlatform(TProject* project, TMapObject* carrier) : TSensorPlatform(project, carrier)
{
    SetIdentity();
    CreateLocations();
    AddToProject(true);
}

TPointPlatform::TPointPlatform(TProject* project, TLegacyStream& legacy) : TSensorPlatform(project, legacy)
{
    int32_t count = 0;
    // A record takes at least 24 + 4 = 28 bytes. If the count is refused, no location is read and
    // the load is marked as failed.
    if (legacy.ReadCount(count, LegacyLocationBytes, 0)) {
        for (int32_t i = 0; i < count && legacy.Ok; ++i)
            Locations.push_back(std::make_unique<TSensorLocation>(legacy));
    } else if (Project != nullptr) {
        Project->LoadOK = false;
    }
    AddLoadedToProject();
}

TPointPlatform::TPointPlatform(TProject* project, TProjectStream& stream) : TSensorPlatform(project, stream)
{
    stream.SetClassID(TPointPlatform::ClassID);
    int32_t count = 0;
    stream.ReadInt32Default(0, count, 0);
    // Each location is a record of its own in the file: a count the record cannot hold fails the load.
    std::size_t present = 0;
    // One field 0 per location record is counted, and fields already consumed belong to records
    // read before. A count of 5 with 3 unread records fails the load and builds nothing.
    const uint16_t key = TProjectStream::MakeKey(ClassIDs::TSensorLocation, 0);
    for (const TDataField& field : stream.Fields())
        present += !field.Consumed && field.Key == key ? 1 : 0;
    if (count < 0 || static_cast<std::size_t>(count) > present) {
        if (Project != nullptr)
            Project->LoadOK = false;
    } else {
        for (int32_t i = 0; i < count; ++i)
            Locations.push_back(std::make_unique<TSensorLocation>(stream));
    }
    AddLoadedToProject();
}

TPointPlatform::~TPointPlatform()
{
    // Done while the object is still a TPointPlatform: once the base destructor runs, virtual
    // calls no longer reach overrides such as DetachSensor.
    ReleaseSensors();
}

void TPointPlatform::Write(TProjectStream& stream) const
{
    TSensorPlatform::Write(stream);
    // The base part has its own class block, so the class is set again before field 0. The stream
    // constructor reads in this same order.
    stream.SetClassID(TPointPlatform::ClassID);
    stream.WriteInt32(0, static_cast<int32_t>(Locations.size()));
    for (const auto& location : Locations)
        location->Write(stream);
}

bool TPointPlatform::CanAddSensor(uint8_t, bool)
{
    return true;
}

// Asking twice for one sensor is harmless, which matters because AddSensor and ObjectChanged can
// both ask. The test is on the pointer, so a loaded location counts only after AttachSensor has
// linked it.
void TPointPlatform::AddLocationFor(TSensor* sensor)
{
    for (const auto& location : Locations)
        if (location->Sensor == sensor)
            return;
    const TDoublePoint position = GetMapPosition();
    Locations.push_back(std::make_unique<TSensorLocation>(sensor, NewLocationHeight, position.x, position.y));
}

void TPointPlatform::AttachSensor(TSensor* sensor)
{
    TSensorPlatform::AttachSensor(sensor);
    if (sensor == nullptr)
        return;
    for (auto& location : Locations)
        if (location->SensorId == sensor->ObjectId)
            location->Sensor = sensor;
}

void TPointPlatform::DetachSensor(TSensor* sensor)
{
    TSensorPlatform::DetachSensor(sensor);
    std::erase_if(Locations, [sensor](const auto& location) { return location->Sensor == sensor; });
}

void TPointPlatform::AddSensor(TSensor* sensor)
{
    // The location comes first, so Locations already holds it when AttachSensor runs.
    AddLocationFor(sensor);
    AttachSensor(sensor);
}

TSensorLocation* TPointPlatform::GetLocationAt(const TSensor* sensor, int)
{
    // Location i belongs to sensor i; a loaded list may be in another order, so look by the link.
    for (auto& location : Locations)
        if (location->Sensor == sensor)
            return location.get();
    return GetLocationByIndex(LocationIndexOf(sensor, 0, 0));
}

double TPointPlatform::GetLocationHeightInUnits(int index) const
{
    const TSensorLocation* location = GetLocationByIndex(index);
    const TSensor* sensor = GetSensor(index);
    if (location == nullptr)
        return 0.0;
    const int8_t units = sensor != nullptr ? sensor->HeightUnits : HeightUnit;
    // Location and sensor are taken at the same index, and without a sensor there the platform's
    // unit applies. With z = 1.5 and a factor of 0.3048 the result is about 4.92.
    return location->z / LengthUnitFactor(UnitName(HeightUnitNames, units));
}

double TPointPlatform::NewSensorTop() const
{
    return dynamic_cast<const TInstrumentPlatform*>(Carrier) != nullptr ? Height : 0.0;
}

bool TPointPlatform::HasOpenSensorDialog() const
{
    // While the tower's own dialog is open the answer is false, whatever the base class would say.
    if (CarrierRoleOf(Carrier) == TCarrierRole::Tower && Carrier->DialogOpen)
        return false;
    return TSensorPlatform::HasOpenSensorDialog();
}

std::string TPointPlatform::GetQualifiedName() const
{
    // Only a single sensor lends its name; with none or several the carrier's name is used, or the
    // platform's own without a carrier.
    if (Sensors.size() == 1)
        return Sensors.front()->GetDisplayName();
    return Carrier != nullptr ? Carrier->GetDisplayName() : Name;
}

template <> TChangeInterest HeardChangesOf<TPointPlatform>()
{
    TChangeInterest heard = HeardChangesOf<TSensorPlatform>();
    return heard;
}

void TPointPlatform::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensorPlatform::ObjectChanged(sender, code);
    // Sensors of other platforms also reach this point, so the Platform test below must precede
    // AddLocationFor.
    if (Releasing || sender == nullptr || sender == this)
        return;
    auto* sensor = dynamic_cast<TSensor*>(sender);
    if (sensor == nullptr || sensor->Platform != this)
        return;
    if (code == ChangeCode::Added)
        AddLocationFor(sensor);
}

void TPointPlatform::WriteSummary(TStringList& list) const
{
    for (const TSensor* sensor : Sensors)
        sensor->WriteSummary(list);
}
