/*
 * Keeps a vertical line of locations above one map position, spread evenly between a start and an
 * end height. Changing the count rebuilds the locations, while changing a height only moves the
 * existing ones; either way the heights are recomputed before the change is announced, so
 * listeners read the new state. Heights are stored in one base unit and converted from the chosen
 * unit on entry.
 */
#include "platforms/T1DPlatform.h"

#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "sensors/TSensor.h"

#include <algorithm>
#include <cmath>

T1DPlatform::T1DPlatform(TProject* project, TMapObject* carrier) : TSensorPlatform(project, carrier)
{
    SpansHeights = 1;
}

// The base class reads its part first; the byte and the two heights must then be read in this
// order, since legacy reads carry no field numbers.
T1DPlatform::T1DPlatform(TProject* project, TLegacyStream& legacy) : TSensorPlatform(project, legacy)
{
    legacy.ReadByte(ReservedByte);
    legacy.ReadDouble(StartHeight);
    legacy.ReadDouble(EndHeight);
    SpansHeights = 1;
    RefuseTooManyLocations();
}

T1DPlatform::T1DPlatform(TProject* project, TProjectStream& stream) : TSensorPlatform(project, stream)
{
    // The class ID is set after the base part and before fields 0 to 2, just as Write does; the
    // two must stay in step for saved projects to load.
    stream.SetClassID(ClassIDs::T1DPlatform);
    stream.ReadByteDefault(0, ReservedByte, 0);
    stream.ReadDoubleDefault(1, StartHeight, 0.0);
    stream.ReadDoubleDefault(2, EndHeight, 0.0);
    RefuseTooManyLocations();
}

// Too large a count is not cut down but marks the whole project load as failed.
void T1DPlatform::RefuseTooManyLocations()
{
    // The count read with the platform sizes the list of locations made once the links resolve.
    if (LocationCount > MaximumLocationCount && Project != nullptr)
        Project->LoadOK = false;
}

T1DPlatform::~T1DPlatform() = default;

void T1DPlatform::Write(TProjectStream& stream) const
{
    TSensorPlatform::Write(stream);
    stream.SetClassID(ClassIDs::T1DPlatform);
    stream.WriteByte(0, ReservedByte);
    stream.WriteDouble(1, StartHeight);
    stream.WriteDouble(2, EndHeight);
}

double T1DPlatform::HeightUnitFactor() const
{
    return LengthUnitFactor(UnitName(HeightUnitNames, HeightUnit));
}

void T1DPlatform::TellSensorsLocationsChanged()
{
    // Iterates over a copy, so a sensor that attaches or detaches itself in response cannot
    // invalidate the loop.
    const std::vector<TSensor*> sensors = Sensors;
    for (TSensor* sensor : sensors)
        sensor->ObjectChanged(this, LocationsChanged);
}

void T1DPlatform::SetLocationCount(int count)
{
    if (count == LocationCount)
        return;
    // A count below the minimum is raised to it, and the locations are rebuilt even if that gives
    // the count already held.
    LocationCount = std::max(count, MinimumLocationCount);
    CreateLocations();
    TellSensorsLocationsChanged();
    MarkChanged(LocationsChanged, true);
}

void T1DPlatform::CreateLocations()
{
    ClearLocations();
    // All locations share the platform's x and y; DistributeLocations then gives them their
    // heights.
    const TDoublePoint at = GetMapPosition();
    for (int i = 0; i < LocationCount; ++i) {
        auto location = std::make_unique<TSensorLocation>();
        location->x = at.x;
        location->y = at.y;
        Locations.push_back(std::move(location));
    }
    DistributeLocations();
}

void T1DPlatform::DistributeLocations()
{
    // The first location at the start height, the last at the end height; the end may be the lower.
    const int n = static_cast<int>(Locations.size());
    // Five locations from 1 to 3 get a step of 0.5 and heights 1, 1.5, 2, 2.5 and 3. A single
    // location takes the start height, and the test avoids dividing by zero.
    const double step = n > 1 ? (EndHeight - StartHeight) / (n - 1) : 0.0;
    for (int i = 0; i < n; ++i)
        Locations[static_cast<std::size_t>(i)]->z = StartHeight + i * step;
}

void T1DPlatform::StoreStartHeight(double height)
{
    // Differences up to 1e-8 count as no change, so rounding in unit conversion does not trigger
    // an announcement.
    if (std::fabs(StartHeight - height) <= 1e-8)
        return;
    StartHeight = height;
    // A height below 1e-8, thus zero or negative, is still stored and spread over the locations,
    // but raises the error code; a later valid height clears it.
    SetErrorCode(HeightError, StartHeight < 1e-8);
    DistributeLocations();
    MarkChanged(HeightChanged, true);
}

void T1DPlatform::StoreEndHeight(double height)
{
    if (std::fabs(EndHeight - height) <= 1e-8)
        return;
    EndHeight = height;
    DistributeLocations();
    SetErrorCode(EndHeightError, EndHeight < 1e-8);
    MarkChanged(HeightChanged, true);
}

void T1DPlatform::SetStartHeightInUnits(double value)
{
    // With a unit factor of 0.01, an entered 250 is stored as 2.5.
    StoreStartHeight(value * HeightUnitFactor());
}

void T1DPlatform::SetEndHeightInUnits(double value)
{
    StoreEndHeight(value * HeightUnitFactor());
}

int T1DPlatform::LocationIndexOf(const TSensor*, int j, int) const
{
    // Every sensor measures at all locations, so j is the location index whichever sensor asks.
    return j;
}

TSensorLocation* T1DPlatform::GetLocation(const TSensor*, int j, int)
{
    return GetLocationByIndex(j);
}

template <> TChangeInterest HeardChangesOf<T1DPlatform>()
{
    TChangeInterest heard = HeardChangesOf<TSensorPlatform>();
    return heard;
}

void T1DPlatform::ObjectChanged(TMapObject* sender, uint8_t code)
{
    // Given-mode and enabled changes of single sensors do not change the counts here.
    const auto* sensor = dynamic_cast<const TSensor*>(sender);
    // Such changes bypass the platform's own handling and go straight to the general object
    // handling and the sensor channels. Added and removed sensors, and a sensor that is the
    // carrier, take the platform's path below.
    if (sensor != nullptr && sender != Carrier && code != ChangeCode::Added && code != ChangeCode::Removed) {
        TMapObject::ObjectChanged(sender, code);
        HearSensorChannels(sender, code);
        return;
    }
    TSensorPlatform::ObjectChanged(sender, code);
}
