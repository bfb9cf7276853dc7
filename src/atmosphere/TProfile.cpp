/*
 * Derives the surface-layer parameters U*, T*, Zo and L from the wind speed and temperature
 * sensors of one tower. The sensors are collected from the platform and sorted by height, their
 * readings are checked, and UpdateCapabilities decides from the counts which calculations are
 * possible. In clock pass 4 the surface layer model's chosen source selects the profile fit or the
 * Richardson estimate, and the results go into fields that the channels and the summary read.
 * Changes of settings or sensors clear Calculated, and ObjectChanged reacts to other objects only
 * while the clock is idle. A loaded profile has no platform or sensors until its links are
 * resolved.
 */
#include "atmosphere/TProfile.h"
#include "atmosphere/TSurfaceLayerState.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TProfileOwner.h"
#include "atmosphere/TSensorInterfaces.h"
#include "atmosphere/TTemperatureField.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/EventPump.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Two sensors closer than this (m) stand at the same height.
constexpr double RepeatedHeightTolerance = 0.01;
const std::string ProfileNamePrefix = "Profile on ";

bool IsWindKind(uint8_t kind)
{
    return SensorKindMeasures(kind, TMeasured::WindSpeed);
}

bool IsTemperatureKind(uint8_t kind)
{
    return SensorKindMeasures(kind, TMeasured::Temperature);
}

double HeightOf(const TMapObject* sensor)
{
    const auto* readout = dynamic_cast<const TSensorReadout*>(sensor);
    // A sensor without a height counts as standing at 0 m, so two of them count as repeated
    // heights.
    return readout != nullptr ? readout->GetHeight() : 0.0;
}

// The anemometer's speed, or the sonic anemometer's mean horizontal speed; -1 (invalid) without one.
double SpeedOf(const TMapObject* sensor)
{
    const auto* readout = dynamic_cast<const TWindSpeedReadout*>(sensor);
    // The -1 fails the test for negative speeds in CheckWindSensors, so such a sensor makes the
    // wind values invalid.
    return readout != nullptr ? readout->GetWindSpeed() : -1.0;
}

// The thermometer's temperature, or the sonic anemometer's mean temperature; -9999 without one.
double TemperatureOf(const TMapObject* sensor)
{
    // The sonic test comes first, so a sensor that offers both interfaces reports its mean
    // temperature.
    if (const auto* sonic = dynamic_cast<const TSonicReadout*>(sensor))
        return sonic->GetMeanTemperature();
    const auto* thermometer = dynamic_cast<const TTemperatureReadout*>(sensor);
    return thermometer != nullptr ? thermometer->GetTemperature() : -9999.0;
}

bool HasRepeatedHeights(const std::vector<TMapObject*>& sensors)
{
    // Compares each pair, so the result does not depend on the order of the list. Heights of
    // 10.000 and 10.005 m are repeated; 10.00 and 10.02 m are not.
    for (std::size_t i = 0; i < sensors.size(); ++i)
        for (std::size_t j = i + 1; j < sensors.size(); ++j)
            if (std::fabs(HeightOf(sensors[i]) - HeightOf(sensors[j])) < RepeatedHeightTolerance)
                return true;
    return false;
}

template <class Accept> std::vector<TProfile*> ProfilesWhere(Accept accept)
{
    std::vector<TProfile*> profiles;
    for (TMapObject* object : MapObjectList().Items())
        if (!object->BeingDestroyed)
            if (auto* profile = dynamic_cast<TProfile*>(object); profile != nullptr && accept(*profile))
                profiles.push_back(profile);
    return profiles;
}

// Pumps the events between blocks of the searches; the fit goes on while the run does.
class TPumpingControl : public TProfileFitControl
{
public:
    explicit TPumpingControl(const TProject* project) : Project(project) {}
    bool KeepGoing() override
    {
        // Handling the messages can itself stop the run, so the clock is looked at afterwards.
        // Other event handlers may therefore run in the middle of a fit.
        CurrentEventPump().ProcessMessages();
        return Project != nullptr && Project->Clock != nullptr && Project->Clock->PassEventsOn;
    }

private:
    const TProject* Project;
};

} // namespace

std::vector<TProfile*> FitCapableProfiles()
{
    // Membership is a flag on each profile, not a stored list, so the result is gathered anew at
    // each call and reflects the last UpdateCapabilities or RefreshSensors.
    return ProfilesWhere([](const TProfile& p) { return p.InFitCapableList(); });
}

std::vector<TProfile*> RiCapableProfiles()
{
    return ProfilesWhere([](const TProfile& p) { return p.InRiCapableList(); });
}

// ---- Construction -----------------------------------------------------------------------------------

void TProfile::SetIdentity()
{
    Kind = KindCode(TKind::Profile);
    Family = FamilyCode::Other;
    BaseName = Name = "Surface Layer Profile";
    // The tower deletes its profile; the user never does.
    Deletable = false;
    // No results until a calculation made them.
    Valid = false;
}

TProfile::TProfile(TProject* project, TMapObject* platform) : TMapObject(project), Platform(platform)
{
    SetIdentity();
    // The ID is what goes into the project file; ResolveLinks finds the platform again by it.
    OwnerId = platform != nullptr ? platform->ObjectId : 0;
    if (platform != nullptr)
        Enabled = platform->Enabled;
    SurfaceTemperature = project != nullptr && project->MapSurface != nullptr ? project->MapSurface->Temperature : 0.0;
    RefreshSensors();
    // RefreshSensors leaves Active resting on the speed fit alone. Collecting again runs
    // UpdateCapabilities, whose wider rule also lets a bulk Richardson profile be active.
    CollectWindSensors();
    CollectTemperatureSensors();
    AddToProject(true);
}

TProfile::TProfile(TProject* project, TProjectStream& stream) : TMapObject(project, stream)
{
    // Runs after the base record is read, so a loaded profile has the class's own name and starts
    // without valid results, whatever that record held.
    SetIdentity();
    stream.SetClassID(TProfile::ClassID);
    stream.ReadBoolDefault(0, Active, false);
    stream.ReadBool(1, WindValuesValid);
    stream.ReadBool(2, AllSpeedsZero);
    stream.ReadBool(3, RepeatedWindHeights);
    stream.ReadBool(4, RepeatedTemperatureHeights);
    stream.ReadBool(5, TemperatureValuesValid);
    stream.ReadBool(6, SpeedFitPossible);
    stream.ReadBool(7, TemperatureProfilePossible);
    stream.ReadBool(8, FullFitPossible);
    stream.ReadBool(9, GradientRiPossible);
    uint8_t byte = 0;
    // Mode is signed but stored as a byte. A missing field reads as 255, which the cast turns into
    // -1.
    stream.ReadByteDefault(10, byte, static_cast<uint8_t>(-1));
    Mode = static_cast<int8_t>(byte);
    stream.ReadInt32(11, WindSensorCount);
    stream.ReadInt32(12, TemperatureSensorCount);
    stream.ReadInt32(13, OwnerId);
    double reserved = 0.0;
    // Field 14 carries nothing: it is read and dropped, and Write puts 0.0 there so that the
    // numbers after it keep their meaning.
    stream.ReadDouble(14, reserved);
    stream.ReadDouble(15, Zo);
    stream.ReadDouble(16, UStar);
    stream.ReadDouble(17, TStar);
    stream.ReadDouble(18, MOLength);
    stream.ReadBool(19, Calculated);
    stream.ReadBool(20, ResultsOK);
    stream.ReadDouble(21, SurfaceTemperature);
    // From here on each field has a default, so a file that ends at field 21 still loads, with a
    // speed uncertainty of 0.05 m/s and a temperature uncertainty of 0.1, for example.
    stream.ReadBoolDefault(22, BulkRiPossible, false);
    stream.ReadByteDefault(23, byte, static_cast<uint8_t>(-1));
    RiMethod = static_cast<int8_t>(byte);
    stream.ReadByteDefault(24, SpeedUncertaintyUnits, 2);
    stream.ReadByteDefault(25, MinimumSpeedUnits, 2);
    stream.ReadByteDefault(26, TemperatureUncertaintyUnits, 0);
    stream.ReadByteDefault(27, TemperatureWeighting, 1);
    stream.ReadByteDefault(28, ZoGiven, 0);
    stream.ReadDoubleDefault(29, SpeedUncertainty, 0.05);
    stream.ReadDoubleDefault(30, TemperatureUncertainty, 0.1);
    stream.ReadDoubleDefault(31, MinimumSpeed, 0.25);
    stream.ReadBoolDefault(32, ZoLimited, false);
    stream.ReadDoubleDefault(33, ZoMinimum, 1e-6);
    stream.ReadDoubleDefault(34, ZoMaximum, 1.0);
    stream.ReadDoubleDefault(35, RichardsonNumber, 0.0);
    stream.ReadDoubleDefault(36, RichardsonHeight, 2.0);
    // Indices read from a file stay within their tables.
    if (SpeedUncertaintyUnits >= ProfileSpeedUnitNames.size())
        SpeedUncertaintyUnits = 2;
    if (MinimumSpeedUnits >= ProfileSpeedUnitNames.size())
        MinimumSpeedUnits = 2;
    if (TemperatureUncertaintyUnits >= ProfileTemperatureUnitNames.size())
        TemperatureUncertaintyUnits = 0;
    if (TemperatureWeighting > 2)
        TemperatureWeighting = 1;
    // The rest of the class compares ZoGiven with 0 and 1, so any other value in the file is
    // brought to 1.
    ZoGiven = ZoGiven != 0 ? 1 : 0;
    // The warnings follow the settings, whatever the file's status codes said.
    UpdateSpeedWarning();
    UpdateTemperatureWarning();
    // The platform pointer and the sensor lists are still empty here. ResolveLinks finds the
    // platform through OwnerId, and AfterLinksResolved then collects the sensors.
    AddLoadedToProject();
}

TProfile::~TProfile()
{
    LeaveCapabilityLists();
    // The lists hold plain pointers to the platform's sensors, so clearing them deletes no sensor.
    WindSensors.clear();
    TemperatureSensors.clear();
}

void TProfile::Write(TProjectStream& stream) const
{
    TMapObject::Write(stream);
    stream.SetClassID(TProfile::ClassID);
    stream.WriteBool(0, Active);
    stream.WriteBool(1, WindValuesValid);
    stream.WriteBool(2, AllSpeedsZero);
    stream.WriteBool(3, RepeatedWindHeights);
    stream.WriteBool(4, RepeatedTemperatureHeights);
    stream.WriteBool(5, TemperatureValuesValid);
    stream.WriteBool(6, SpeedFitPossible);
    stream.WriteBool(7, TemperatureProfilePossible);
    stream.WriteBool(8, FullFitPossible);
    stream.WriteBool(9, GradientRiPossible);
    // The cast stores -1 as 255, which the stream constructor casts back.
    stream.WriteByte(10, static_cast<uint8_t>(Mode));
    stream.WriteInt32(11, WindSensorCount);
    stream.WriteInt32(12, TemperatureSensorCount);
    stream.WriteInt32(13, OwnerId);
    stream.WriteDouble(14, 0.0);
    stream.WriteDouble(15, Zo);
    stream.WriteDouble(16, UStar);
    stream.WriteDouble(17, TStar);
    stream.WriteDouble(18, MOLength);
    stream.WriteBool(19, Calculated);
    stream.WriteBool(20, ResultsOK);
    stream.WriteDouble(21, SurfaceTemperature);
    stream.WriteBool(22, BulkRiPossible);
    stream.WriteByte(23, static_cast<uint8_t>(RiMethod));
    stream.WriteByte(24, SpeedUncertaintyUnits);
    stream.WriteByte(25, MinimumSpeedUnits);
    stream.WriteByte(26, TemperatureUncertaintyUnits);
    stream.WriteByte(27, TemperatureWeighting);
    stream.WriteByte(28, ZoGiven);
    stream.WriteDouble(29, SpeedUncertainty);
    stream.WriteDouble(30, TemperatureUncertainty);
    stream.WriteDouble(31, MinimumSpeed);
    stream.WriteBool(32, ZoLimited);
    stream.WriteDouble(33, ZoMinimum);
    stream.WriteDouble(34, ZoMaximum);
    stream.WriteDouble(35, RichardsonNumber);
    stream.WriteDouble(36, RichardsonHeight);
}

void TProfile::ResolveLinks()
{
    TMapObject::ResolveLinks();
    // An ID that leads back to the profile itself is refused like a missing one; otherwise the
    // profile would be its own platform.
    Platform = FindMapObjectById(OwnerId);
    if (Platform == nullptr || Platform == this) {
        // A profile without its tower cannot be placed anywhere: the project does not load.
        Platform = nullptr;
        if (Project != nullptr)
            Project->LoadOK = false;
    }
    // Projects older than the residual channel.
    if (DataBus->Count() < ChannelCount)
        DataBus->AddChannel(ChannelMode::Output, "Residual", true);
}

void TProfile::AfterLinksResolved()
{
    TMapObject::AfterLinksResolved();
    // The platform can be asked for its sensors only after ResolveLinks has found it. As in the
    // constructor, the collections after the refresh settle Active by the rule of
    // UpdateCapabilities.
    RefreshSensors();
    CollectWindSensors();
    CollectTemperatureSensors();
    UpdateCapabilities();
}

void TProfile::DefineChannels()
{
    // The order must match the channel index constants: ChannelValue picks the result by the
    // channel's position, and WriteSummary leaves out channels by the same index.
    DataBus->AddChannel(ChannelMode::Output, "U* (m/s)", true);
    DataBus->AddChannel(ChannelMode::Output, "T* (K)", true);
    DataBus->AddChannel(ChannelMode::Output, "Zo (m)", true);
    DataBus->AddChannel(ChannelMode::Output, "L (m)", true);
    DataBus->AddChannel(ChannelMode::Output, "Residual", true);
}

// ---- Links --------------------------------------------------------------------------------------------

const TProfileOwner* TProfile::Owner() const
{
    // Null when the platform is missing, is being destroyed or is no profile owner. Instrument is
    // then null too, and a collection gives empty lists, which leave no calculation possible.
    return Platform != nullptr && !Platform->BeingDestroyed ? dynamic_cast<const TProfileOwner*>(Platform) : nullptr;
}

TMapObject* TProfile::Instrument() const
{
    const TProfileOwner* owner = Owner();
    return owner != nullptr ? owner->GetInstrument() : nullptr;
}

TMOSurfaceLayerModel* TProfile::WindModel() const
{
    return Project != nullptr && Project->Atmosphere != nullptr ? Project->Atmosphere->SurfaceLayerModel : nullptr;
}

double TProfile::MapSurfaceZo() const
{
    return SurfaceLayerStateOf(Project).Zo;
}

double TProfile::MapSurfaceTemperature() const
{
    return Project != nullptr && Project->MapSurface != nullptr ? Project->MapSurface->Temperature : 0.0;
}

double TProfile::ScreenTemperature() const
{
    if (Project != nullptr && Project->Atmosphere != nullptr && Project->Atmosphere->TemperatureField != nullptr)
        return Project->Atmosphere->TemperatureField->ScreenTemperature;
    // Stands in when there is no temperature field. Both calculations hand this temperature to
    // FitMeanTemperature next to the sensors' own.
    return 20.0;
}

bool TProfile::PassEventsOn() const
{
    return Project != nullptr && Project->Clock != nullptr && Project->Clock->PassEventsOn;
}

TPoint TProfile::GetPosition() const
{
    // The profile stands where its tower stands, and it takes the tower's names in the same way;
    // its own position and name serve only without a tower.
    const TMapObject* tower = Instrument();
    return tower != nullptr ? tower->GetPosition() : TMapObject::GetPosition();
}

std::string TProfile::GetDisplayName() const
{
    const TMapObject* tower = Instrument();
    return ProfileNamePrefix + (tower != nullptr ? tower->GetDisplayName() : Name);
}

std::string TProfile::GetQualifiedName() const
{
    const TMapObject* tower = Instrument();
    return ProfileNamePrefix + (tower != nullptr ? tower->GetQualifiedName() : Name);
}

// ---- Flags ----------------------------------------------------------------------------------------------

void TProfile::SetEnabled(bool enabled)
{
    // Disabling an active profile takes it off the capability lists but leaves Active set, and
    // that is how enabling it later knows to scan the sensors again. An inactive profile skips
    // both steps.
    if (enabled != Enabled && Active) {
        if (enabled)
            RefreshSensors();
        else
            LeaveCapabilityLists();
    }
    TMapObject::SetEnabled(enabled);
}

void TProfile::SetSelected(bool selected)
{
    Selected = selected;
    MarkChanged(ChangeCode::Selection, true);
}

void TProfile::BuildPopupMenu()
{
    AddPopupMenuItem(SeparatorItem, Enabled);
    AddPopupMenuItem("Profile Properties...", Enabled);
}

bool TProfile::HasChannels(TMapObject*) const
{
    // Channels are offered only while a calculation is possible; SetActive disconnects the outputs
    // when that ends.
    return Active;
}

// ---- Settings -------------------------------------------------------------------------------------------

bool TProfile::StoreSetting(double& field, double value)
{
    // Returns whether the value was stored. Setting 0.05 over 0.05 counts as no change, so the
    // callers keep Calculated and send no notice.
    if (std::fabs(field - value) < 1e-30)
        return false;
    field = value;
    return true;
}

void TProfile::SettingChangedNow()
{
    // The last results stay in their fields, but they no longer count as calculated with the
    // current settings.
    Calculated = false;
    MarkChanged(SettingChanged, true);
}

void TProfile::UpdateSpeedWarning()
{
    // One code covers two causes, which AppendWarningMessages tells apart again. The limits
    // themselves are still accepted: 0.5 and 1.0 m/s give no warning.
    SetWarningCode(SpeedSettingsWarning, SpeedUncertainty > 0.5 || MinimumSpeed > 1.0);
}

void TProfile::UpdateTemperatureWarning()
{
    SetWarningCode(TemperatureSettingsWarning, TemperatureUncertainty > 0.5);
}

void TProfile::SetSpeedUncertainty(double metresPerSecond)
{
    if (StoreSetting(SpeedUncertainty, metresPerSecond))
        SettingChangedNow();
    UpdateSpeedWarning();
}

void TProfile::SetMinimumSpeed(double metresPerSecond)
{
    if (StoreSetting(MinimumSpeed, metresPerSecond))
        SettingChangedNow();
    UpdateSpeedWarning();
}

void TProfile::SetTemperatureUncertainty(double celsius)
{
    if (StoreSetting(TemperatureUncertainty, celsius))
        SettingChangedNow();
    UpdateTemperatureWarning();
}

void TProfile::SetZoMinimum(double metres)
{
    if (StoreSetting(ZoMinimum, metres))
        SettingChangedNow();
}

void TProfile::SetZoMaximum(double metres)
{
    if (StoreSetting(ZoMaximum, metres))
        SettingChangedNow();
}

void TProfile::SetSpeedUncertaintyInUnits(double value)
{
    // The field itself stays in metres per second. The unit index lies within the table because
    // both the stream constructor and SetSpeedUncertaintyUnits refuse larger ones.
    SetSpeedUncertainty(value * SpeedUnitFactor(ProfileSpeedUnitNames[SpeedUncertaintyUnits]));
}

double TProfile::GetSpeedUncertaintyInUnits() const
{
    return SpeedUncertainty * InverseSpeedUnitFactor(ProfileSpeedUnitNames[SpeedUncertaintyUnits]);
}

void TProfile::SetMinimumSpeedInUnits(double value)
{
    SetMinimumSpeed(value * SpeedUnitFactor(ProfileSpeedUnitNames[MinimumSpeedUnits]));
}

double TProfile::GetMinimumSpeedInUnits() const
{
    return MinimumSpeed * InverseSpeedUnitFactor(ProfileSpeedUnitNames[MinimumSpeedUnits]);
}

void TProfile::SetTemperatureUncertaintyInUnits(double value)
{
    // A temperature difference: kelvin and degrees C are the same size, a degree F 5/9 of them.
    SetTemperatureUncertainty(TemperatureUncertaintyUnits == 2 ? value * 5.0 / 9.0 : value);
}

double TProfile::GetTemperatureUncertaintyInUnits() const
{
    // The reverse of the setter: 0.9 degrees F is stored as 0.5 and shown as 0.9 again. As a
    // difference it needs no offset of 32.
    return TemperatureUncertaintyUnits == 2 ? TemperatureUncertainty * 1.8 : TemperatureUncertainty;
}

void TProfile::SetSpeedUncertaintyUnits(uint8_t units)
{
    if (units >= ProfileSpeedUnitNames.size() || units == SpeedUncertaintyUnits)
        return;
    // Changes only the unit the value is shown and entered in; the stored uncertainty keeps its
    // size. It still counts as a changed setting, so Calculated is cleared.
    SpeedUncertaintyUnits = units;
    SettingChangedNow();
}

void TProfile::SetMinimumSpeedUnits(uint8_t units)
{
    if (units >= ProfileSpeedUnitNames.size() || units == MinimumSpeedUnits)
        return;
    MinimumSpeedUnits = units;
    SettingChangedNow();
}

void TProfile::SetTemperatureUncertaintyUnits(uint8_t units)
{
    if (units >= ProfileTemperatureUnitNames.size() || units == TemperatureUncertaintyUnits)
        return;
    TemperatureUncertaintyUnits = units;
    SettingChangedNow();
}

void TProfile::SetTemperatureWeighting(uint8_t weighting)
{
    // Accepts 0 to 2, the same range the stream constructor enforces; anything else leaves the
    // setting alone.
    if (weighting > 2 || weighting == TemperatureWeighting)
        return;
    TemperatureWeighting = weighting;
    SettingChangedNow();
}

void TProfile::SetZoGiven(uint8_t given)
{
    // Brought to 0 or 1 before the comparison, so that 5 over a stored 1 is no change.
    given = given != 0 ? 1 : 0;
    if (given == ZoGiven)
        return;
    ZoGiven = given;
    SettingChangedNow();
}

void TProfile::SetZoLimited(bool limited)
{
    if (limited == ZoLimited)
        return;
    ZoLimited = limited;
    // Lifting the limits also puts back the default range of 1e-6 to 1 m, so limits entered before
    // are lost.
    if (!limited) {
        ZoMinimum = 1e-6;
        ZoMaximum = 1.0;
    }
    SettingChangedNow();
}

// ---- Sensors and capabilities -------------------------------------------------------------------------

bool TProfile::IsProfileSensor(const TMapObject* sensor) const
{
    return std::find(WindSensors.begin(), WindSensors.end(), sensor) != WindSensors.end() ||
        std::find(TemperatureSensors.begin(), TemperatureSensors.end(), sensor) != TemperatureSensors.end();
}

namespace {

// The enabled given-mode sensors of the kinds on the platform, by height, lowest first (equal heights
// keep the platform's order).
template <class Accept> std::vector<TMapObject*> SensorsOnPlatform(const TProfileOwner* owner, Accept accept)
{
    std::vector<TMapObject*> sensors;
    if (owner == nullptr)
        return sensors;
    for (int i = 0; i < owner->GetSensorCount(); ++i) {
        TMapObject* sensor = owner->GetSensor(i);
        if (sensor != nullptr && !sensor->BeingDestroyed && sensor->Enabled && sensor->GivenMode == 0 &&
            accept(sensor->Kind))
            sensors.push_back(sensor);
    }
    std::stable_sort(sensors.begin(), sensors.end(),
                     [](const TMapObject* a, const TMapObject* b) { return HeightOf(a) < HeightOf(b); });
    return sensors;
}

} // namespace

void TProfile::CollectWindSensors()
{
    WindSensors = SensorsOnPlatform(Owner(), IsWindKind);
    // The check settles the counts and the mode before the notice goes out, so whoever reacts to
    // SensorsCollected finds current values.
    CheckWindSensors();
    MarkChanged(SensorsCollected, true);
    UpdateCapabilities();
}

void TProfile::CollectTemperatureSensors()
{
    TemperatureSensors = SensorsOnPlatform(Owner(), IsTemperatureKind);
    CheckTemperatureSensors();
    MarkChanged(SensorsCollected, true);
    UpdateCapabilities();
}

void TProfile::CheckWindSensors()
{
    // An empty list passes as valid with all speeds zero, but its count of 0 rules out a fit.
    // Speeds of 0, 2.1 and -1 give a count of 2, invalid values and AllSpeedsZero false.
    WindValuesValid = true;
    AllSpeedsZero = true;
    WindSensorCount = 0;
    for (const TMapObject* sensor : WindSensors) {
        const double speed = SpeedOf(sensor);
        if (speed < 0.0) {
            WindValuesValid = false;
            continue;
        }
        ++WindSensorCount;
        // A speed below 1e-5 m/s is calm: the sensor still counts, but a tower with nothing else
        // cannot be fitted.
        if (speed >= 1e-5)
            AllSpeedsZero = false;
    }
    RepeatedWindHeights = HasRepeatedHeights(WindSensors);
    Calculated = false;
    UpdateCapabilities();
}

void TProfile::CheckTemperatureSensors()
{
    // Without temperature sensors the values count as valid, so a tower with anemometers alone can
    // still be active for a speed fit.
    TemperatureValuesValid = true;
    TemperatureSensorCount = 0;
    for (const TMapObject* sensor : TemperatureSensors) {
        const double t = TemperatureOf(sensor);
        // A sonic's mean temperature counts down to the limit itself.
        const bool counts = dynamic_cast<const TSonicReadout*>(sensor) != nullptr ? !(t < -99.9) : t > -99.9;
        if (counts)
            ++TemperatureSensorCount;
        else
            TemperatureValuesValid = false;
    }
    RepeatedTemperatureHeights = HasRepeatedHeights(TemperatureSensors);
    Calculated = false;
    UpdateCapabilities();
}

void TProfile::LeaveCapabilityLists()
{
    // Clears just the two list flags; Active and Mode stay as they are.
    InFitList = false;
    InRiList = false;
}

void TProfile::UpdateCapabilities()
{
    const int8_t oldMode = Mode;
    LeaveCapabilityLists();
    // Counts the sensors with a usable speed, not all that were collected, and needs them at
    // different heights with at least one that is not calm.
    SpeedFitPossible = WindSensorCount >= FitHeights && !AllSpeedsZero && !RepeatedWindHeights;
    TemperatureProfilePossible =
        static_cast<int>(TemperatureSensors.size()) >= FitHeights && !RepeatedTemperatureHeights;
    // Needs both kinds of reading. Repeated temperature heights rule it out, but repeated wind
    // heights do not.
    BulkRiPossible = WindSensorCount >= RichardsonHeights && TemperatureSensorCount >= RichardsonHeights &&
        !RepeatedTemperatureHeights;
    GradientRiPossible = false;
    // Being active also requires that no collected reading is invalid, so one bad sensor among
    // many is enough to switch the profile off. The list flags and Mode below do not look at this.
    SetActive(WindValuesValid && TemperatureValuesValid && (SpeedFitPossible || BulkRiPossible || GradientRiPossible));
    InRiList = BulkRiPossible || GradientRiPossible;
    InFitList = SpeedFitPossible;
    FullFitPossible = SpeedFitPossible && TemperatureProfilePossible;
    // The order sets the precedence. A tower that can do both a full fit and a bulk Richardson
    // estimate gets FullFit, but stays on the Richardson list, so pass 4 can still run that
    // estimate when the model asks for it.
    if (FullFitPossible)
        Mode = ProfileMode::FullFit;
    else if (SpeedFitPossible)
        Mode = ProfileMode::SpeedFit;
    else if (GradientRiPossible)
        Mode = ProfileMode::GradientRichardson;
    else if (BulkRiPossible)
        Mode = ProfileMode::BulkRichardson;
    else
        Mode = ProfileMode::None;
    if (Mode != oldMode)
        MarkChanged(ModeChanged, true);
}

void TProfile::SetActive(bool active)
{
    // UpdateCapabilities runs several times in one collection; stopping here limits the notice and
    // the disconnecting to real changes.
    if (active == Active)
        return;
    Active = active;
    if (!active)
        DataBus->DisconnectAllOutputs();
    Calculated = false;
    MarkChanged(ActiveChanged, true);
}

void TProfile::RefreshSensors()
{
    // Capabilities draw on both sensor lists, so after the wind collection Mode may still rest on
    // the previous temperature list. The temperature collection puts that right.
    CollectWindSensors();
    CollectTemperatureSensors();
    UpdateCapabilities();
    FullFitPossible = SpeedFitPossible && TemperatureProfilePossible;
    // Set directly, without the notice or the disconnecting of SetActive. Only the speed fit
    // counts here, until the next UpdateCapabilities applies its own rule.
    Active = SpeedFitPossible || FullFitPossible;
    if (SpeedFitPossible)
        InFitList = true;
    if (BulkRiPossible || GradientRiPossible)
        InRiList = true;
}

// ---- Reactions ------------------------------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TProfile>()
{
    TChangeInterest heard;
    // Keep this set in step with the codes that ObjectChanged tests.
    heard.Hear({ChangeCode::EnabledSwitched, ChangeCode::Selection, ChangeCode::Moved,
                TMOSurfaceLayerModel::ParameterChanged, ChangeCode::Added, ChangeCode::Removed,
                ChangeCode::GivenModeSwitched, TSensorReadout::HeightChanged, TSensorReadout::HeightUnitChanged,
                TWindSpeedReadout::SpeedUnitChanged, TWindSpeedReadout::SpeedChanged, TSonicReadout::SettingChanged,
                TTemperatureReadout::TemperatureChanged, TTemperatureReadout::TemperatureUnitChanged,
                TSonicReadout::TemperatureUnitChanged});
    return heard;
}

void TProfile::ObjectChanged(TMapObject* sender, uint8_t code)
{
    // Changes heard during a run alter neither the sensor lists nor Mode here. The calculations
    // still use current values, because FillPoints asks the sensors for their heights and readings
    // each time.
    if (sender == nullptr || sender == this || Project == nullptr || !Project->NotifyChanges ||
        Project->Clock == nullptr || !Project->Clock->Idle)
        return;
    // The profile copies the enabled state and selection of its tower and passes on its moves.
    // Other changes of the tower end here.
    if (sender == Platform || (sender == Instrument() && sender != nullptr)) {
        if (code == ChangeCode::EnabledSwitched)
            SetEnabled(sender->Enabled);
        else if (code == ChangeCode::Selection)
            SetSelected(sender->Selected);
        else if (code == ChangeCode::Moved)
            MarkChanged(ChangeCode::Moved, true);
        return;
    }
    if (sender->Kind == TKind::MOSurfaceLayerModel) {
        const TMOSurfaceLayerModel* model = WindModel();
        if (code == TMOSurfaceLayerModel::ParameterChanged && model != nullptr && sender == model) {
            // Keeps the setting in line with the model's source. Testing the current value first
            // avoids clearing Calculated when nothing changes.
            if (model->ActiveParameterSource == TParameterSource::SpeedProfileGivenZo && ZoGiven == 0)
                SetZoGiven(1);
            else if (model->ActiveParameterSource == TParameterSource::SpeedProfile && ZoGiven == 1)
                SetZoGiven(0);
        }
        return;
    }
    if (sender->Kind == TKind::MapSurface) {
        if (code == ChangeCode::GivenModeSwitched) {
            const auto* surface = dynamic_cast<const TGroundSurface*>(sender);
            if (surface != nullptr) {
                // A known roughness of the map surface fixes Zo for the fit; an unknown one leaves
                // Zo to be found by it.
                if (surface->RoughnessUnknown == 0 && ZoGiven == 0)
                    SetZoGiven(1);
                else if (surface->RoughnessUnknown != 0 && ZoGiven == 1)
                    SetZoGiven(0);
            }
            // The results go out of date even when ZoGiven already matched the surface.
            SetValid(false);
        }
        return;
    }
    if (!IsWindKind(sender->Kind) && !IsTemperatureKind(sender->Kind))
        return;
    // A sensor of this tower: on the platform now, or in the lists from before it left.
    bool onPlatform = IsProfileSensor(sender);
    if (const TProfileOwner* owner = Owner(); owner != nullptr && !onPlatform)
        for (int i = 0; i < owner->GetSensorCount() && !onPlatform; ++i)
            onPlatform = owner->GetSensor(i) == sender;
    if (!onPlatform)
        return;
    const auto isOneOf = [code](std::initializer_list<uint8_t> codes) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    // The sensor joined or left the tower's lists, or its place in them changed.
    const bool placement = isOneOf({ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched,
                                    ChangeCode::GivenModeSwitched, ChangeCode::Moved, TSensorReadout::HeightChanged,
                                    TSensorReadout::HeightUnitChanged});
    // A change of place needs the list built and sorted again: a sensor raised from 2 to 12 m
    // passes one at 10 m. A new reading keeps the order, so checking the values is enough. A sonic
    // anemometer can stand in both lists, so its change of place renews both.
    switch (static_cast<TKind>(sender->Kind)) {
    case TKind::StandardAnemometer:
    case TKind::CupAnemometer:
        if (placement || code == TWindSpeedReadout::SpeedUnitChanged)
            CollectWindSensors();
        else if (code == TWindSpeedReadout::SpeedChanged)
            CheckWindSensors();
        break;
    case TKind::SonicAnemometer:
        if (placement || code == TSonicReadout::SettingChanged) {
            CollectWindSensors();
            CollectTemperatureSensors();
        } else if (code == TWindSpeedReadout::SpeedChanged || code == TWindSpeedReadout::SpeedUnitChanged) {
            CheckWindSensors();
        } else if (code == TTemperatureReadout::TemperatureChanged || code == TSonicReadout::TemperatureUnitChanged) {
            CheckTemperatureSensors();
        }
        break;
    case TKind::Thermometer:
        if (placement)
            CollectTemperatureSensors();
        else if (code == TTemperatureReadout::TemperatureChanged || code == TTemperatureReadout::TemperatureUnitChanged)
            CheckTemperatureSensors();
        break;
    default: break;
    }
}

// ---- The step -------------------------------------------------------------------------------------------

void TProfile::OnClockEvent(float, uint8_t pass)
{
    if (pass == 4) {
        if (Mode == ProfileMode::None) {
            SetValid(false);
            return;
        }
        ShellView& view = CurrentShellView();
        // Started after the early return for no mode, so each start is matched by the reset at the
        // end of the pass.
        view.StartSimulationClock();
        TMOSurfaceLayerModel* model = WindModel();
        bool calculated = false;
        // The model's source decides which calculation runs, not Mode. When it asks for one that
        // this tower cannot do, or for neither, the earlier results stay in their fields.
        if (model != nullptr && model->UStarSource == TUStarSource::SpeedProfile &&
            (FullFitPossible || SpeedFitPossible)) {
            // Zo is held fixed when the setting says so, and also when the model works with a
            // precalculated average while the run is passing events.
            const bool zoGiven = ZoGiven == 1 || (model->PrecalculateAverageZo && PassEventsOn());
            DeriveParameters(zoGiven);
            calculated = true;
        } else if (model != nullptr && model->UStarSource == TUStarSource::RichardsonProfile &&
                   (BulkRiPossible || GradientRiPossible)) {
            CalculateRichardson();
            calculated = true;
        }
        // New results of the model's own source put the model's results out of date, so that its pass 5
        // takes them instead of keeping last step's.
        if (calculated && model != nullptr && (model->GetSpeedProfile() == this || model->GetRiProfile() == this))
            model->SetValid(false);
        // Set even when neither calculation ran: it tells WriteSummary that this step's turn is
        // over, not that there are new results.
        Calculated = true;
        view.ResetSimulationClock();
    } else if (pass == 6) {
        ShellView& view = CurrentShellView();
        // Pass 6 comes after the model's pass 5, so the panel is redrawn with the results of both.
        // It is left alone unless it shows this profile or its tower.
        const TMapObject* shown = view.InfoPanelObject();
        if (view.InfoPanelVisible() && shown != nullptr && (shown == this || shown == Instrument()))
            view.UpdateInfo();
    }
}

TProfilePoints TProfile::FillPoints(bool zoGiven) const
{
    TProfilePoints points;
    points.ZoGiven = zoGiven;
    // A given Zo becomes a point of its own, since the wind speed is zero at that height. With Zo
    // = 0.03 m and sensors at 2 and 10 m the heights are 0.03, 2 and 10, and the first speed is 0.
    // Heights and values must stay parallel.
    if (zoGiven) {
        points.SpeedHeights.push_back(MapSurfaceZo());
        points.Speeds.push_back(0.0);
    }
    for (const TMapObject* sensor : WindSensors) {
        points.SpeedHeights.push_back(HeightOf(sensor));
        points.Speeds.push_back(SpeedOf(sensor));
    }
    for (const TMapObject* sensor : TemperatureSensors) {
        points.TemperatureHeights.push_back(HeightOf(sensor));
        points.Temperatures.push_back(TemperatureOf(sensor));
    }
    return points;
}

void TProfile::ReportCalculationError()
{
    if (Project != nullptr)
        Project->ReportError(this, CalculationRunError, "", CalculationRunSeverity);
}

void TProfile::DeriveParameters(bool zoGiven)
{
    TBusy busy(*this);
    if (Project != nullptr)
        Project->SetStatusMessage(GetQualifiedName() + ": deriving parameters.");
    // Cleared before the fit, because the events handled during it could otherwise find the last
    // step's results marked as current.
    ResultsOK = false;
    Calculated = false;
    bool failed = false;
    try {
        const TProfilePoints points = FillPoints(zoGiven);
        MeanTemperature = FitMeanTemperature(points.Temperatures, ScreenTemperature());
        // The weight is one over the square of the uncertainty: 0.05 m/s gives 400, and a
        // temperature uncertainty of 0.1 gives 100. Zero or less gives 1 instead of a division by
        // zero.
        SpeedWeight = SpeedUncertainty > 0.0 ? 1.0 / (SpeedUncertainty * SpeedUncertainty) : 1.0;
        TemperatureWeight =
            TemperatureUncertainty > 0.0 ? 1.0 / (TemperatureUncertainty * TemperatureUncertainty) : 1.0;

        TProfileFitSettings settings;
        settings.SpeedWeight = SpeedWeight;
        settings.TemperatureWeight = TemperatureWeight;
        settings.MinimumSpeed = MinimumSpeed;
        settings.TemperatureWeighting = TemperatureWeighting;
        settings.TemperatureScale = FitTemperatureScale(MeanTemperature);
        settings.ZoLimited = ZoLimited;
        settings.ZoMinimum = ZoMinimum;
        settings.ZoMaximum = ZoMaximum;
        settings.SurfaceZo = MapSurfaceZo();
        settings.SurfaceTemperature = MapSurfaceTemperature();

        // The last results go into the fit along with the points and settings, and the same set of
        // values comes back out.
        TProfileFitResults previous;
        previous.UStar = UStar;
        previous.TStar = TStar;
        previous.MOLength = MOLength;
        previous.Zo = Zo;
        previous.SurfaceTemperature = SurfaceTemperature;
        previous.Residual = Residual;
        previous.Terms = Terms;

        // A run stopped before the fit began leaves every result as it was.
        if (PassEventsOn()) {
            TPumpingControl control(Project);
            // The fields are filled only after the fit has returned, so a fit that throws leaves
            // the previous results in place.
            const TProfileFitResults fit = FitProfile(points, settings, previous, control);
            UStar = fit.UStar;
            TStar = fit.TStar;
            MOLength = fit.MOLength;
            Zo = fit.Zo;
            SurfaceTemperature = fit.SurfaceTemperature;
            Residual = fit.Residual;
            Terms = fit.Terms;
        }
        // Only the model's own speed-profile source speaks for its "Residual value": with several
        // towers each would otherwise overwrite it with its own.
        if (TMOSurfaceLayerModel* model = WindModel(); model != nullptr && model->GetSpeedProfile() == this)
            model->Residual = Residual;
    } catch (const std::exception&) {
        failed = true;
        ReportCalculationError();
    }
    // Calculated says that an attempt was made; ResultsOK and the validity say that it ended
    // without an exception. A fit skipped because the run had stopped also counts as ended that
    // way.
    Calculated = true;
    ResultsOK = !failed;
    SetValid(ResultsOK);
}

void TProfile::CalculateRichardson()
{
    // A call without the needed sensors clears the flags but leaves the results and the validity
    // untouched.
    if (!BulkRiPossible && !GradientRiPossible) {
        ResultsOK = false;
        Calculated = false;
        return;
    }
    bool failed = false;
    bool ok = false;
    try {
        // The surface is not added as a point here; its roughness and temperature are handed to
        // the estimate separately.
        const TProfilePoints points = FillPoints(false);
        MeanTemperature = FitMeanTemperature(points.Temperatures, ScreenTemperature());
        // This method takes Zo from the map surface instead of estimating it, so the Zo channel
        // then repeats the surface's value.
        Zo = MapSurfaceZo();
        ResultsOK = false;
        Calculated = false;
        TRichardsonEstimate previous;
        previous.UStar = UStar;
        previous.TStar = TStar;
        previous.MOLength = MOLength;
        previous.MeanTemperature = MeanTemperature;
        previous.SurfaceTemperature = SurfaceTemperature;
        previous.Terms = Terms;
        const TRichardsonEstimate estimate = EstimateRichardson(points, Zo, MapSurfaceTemperature(), previous);
        RichardsonNumber = estimate.RichardsonNumber;
        RichardsonHeight = estimate.RichardsonHeight;
        MOLength = estimate.MOLength;
        UStar = estimate.UStar;
        TStar = estimate.TStar;
        MeanTemperature = estimate.MeanTemperature;
        // Without a new surface temperature from the estimate, the last one is kept.
        if (estimate.SurfaceTemperatureSet)
            SurfaceTemperature = estimate.SurfaceTemperature;
        Terms = estimate.Terms;
        ok = estimate.Ok;
    } catch (const std::exception&) {
        failed = true;
        ReportCalculationError();
    }
    Calculated = true;
    // An estimate can end without an exception and still not be usable. Its values are stored all
    // the same, but the profile is then not valid.
    ResultsOK = ok && !failed;
    SetValid(ResultsOK);
}

// ---- Channels, summary and messages -------------------------------------------------------------------

std::string TProfile::ChannelValue(TDataChannel* channel, bool brief)
{
    const int index = DataBus->IndexOf(channel);
    // The brief form is for display. The long form keeps 15 significant digits, as many as a
    // double holds reliably.
    const auto format = [brief](double value) { return brief ? FormatValue(value) : FormatSignificant(15, value); };
    switch (index) {
    case UStarChannelIndex: return format(UStar);
    case TStarChannelIndex: return format(TStar);
    case ZoChannelIndex: return format(Zo);
    case MOLengthChannelIndex: return format(MOLength);
    case ResidualChannelIndex: return format(Residual);
    default:
        // A channel outside the five known positions has no result behind it, so the call is
        // reported and answered with the missing-value text.
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return MissingValueText;
    }
}

std::string TProfile::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelValue(channel, false);
}

std::string TProfile::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelValue(channel, true);
}

void TProfile::AppendWarningMessages(TStringList& list) const
{
    const TMapObject* tower = Instrument();
    // The message carries the tower's name and object where there is one, and the profile's own
    // otherwise.
    const TMapObject* lineObject = tower != nullptr ? tower : this;
    const std::string name = tower != nullptr ? tower->GetDisplayName() : GetDisplayName();
    if (WarningCodes.Has(SpeedSettingsWarning)) {
        // The code does not say which setting raised it, so both are tested again; an uncertainty
        // of 0.6 with a minimum speed of 1.5 m/s gives two lines.
        if (SpeedUncertainty > 0.5)
            list.AddObject(name + ": specified profile speed uncertainty exceeds 0.5 m/s.", lineObject);
        if (MinimumSpeed > 1.0)
            list.AddObject(name + ": speeds below 1.0 m/s will be ignored in profile calculations.", lineObject);
    }
    if (WarningCodes.Has(TemperatureSettingsWarning))
        list.AddObject(name + ": specified profile temperature uncertainty exceeds 0.5C.", lineObject);
}

void TProfile::WriteSummary(TStringList& list) const
{
    constexpr int ValueLine = 0;
    constexpr int StatusLine = 1;
    constexpr int PendingLine = 3;
    const TProjectState& session = Session().Project;
    if (Active && Valid && Mode != ProfileMode::None) {
        list.Add(" Profile parameter estimates: ", StatusLine);
        const bool withFit = SpeedFitPossible || FullFitPossible;
        for (int index = 0; index < DataBus->Count() && index < ChannelCount; ++index) {
            // Without a speed fit these two are no estimates: Zo was copied from the map surface
            // and the residual is not set by the Richardson method.
            if (!withFit && (index == ZoChannelIndex || index == ResidualChannelIndex))
                continue;
            TDataChannel* channel = DataBus->GetChannel(index);
            // The channel text getter is not const, but for a channel taken from the bus at a
            // known index it just formats a stored result.
            list.Add("     " + channel->Label + ": " + const_cast<TProfile*>(this)->GetChannelTextDefault(channel) +
                         "  (calculated)",
                     ValueLine);
        }
    } else if (Active) {
        // Before a run the line tells what could be calculated, in the same order of precedence as
        // Mode.
        if (session.SimulationAtRest) {
            std::string text = "Profile unable to determine any parameters";
            if (SpeedFitPossible || FullFitPossible)
                text = "Profile can determine parameters";
            else if (GradientRiPossible)
                text = "Gradient Ri calculation possible";
            else if (BulkRiPossible)
                text = "Bulk Ri calculation possible";
            list.Add(" " + text, StatusLine);
        } else if (session.SingleStepMode || session.SimulationDone) {
            list.Add(" Profile unable to determine parameters", StatusLine);
        } else if (session.SimulationRunning && !Calculated) {
            // Shown until pass 4 sets Calculated. After that a continuous run without valid
            // results adds no line.
            list.Add(" Profile calculation incomplete", PendingLine);
        }
    } else if (BulkRiPossible || GradientRiPossible) {
        list.Add(" Profile unable to determine parameters", StatusLine);
    } else if (WindSensorCount == 2 || WindSensorCount == 3) {
        // A tower with one wind sensor or none gets no line, as no profile is to be expected from
        // it.
        list.Add(" Insufficient sensors for profile", StatusLine);
    } else if (WindSensorCount >= 4) {
        // Names the first reason that applies, repeated heights before calm. When neither applies,
        // for example because a reading is invalid, no line is added.
        if (RepeatedWindHeights || RepeatedTemperatureHeights)
            list.Add(" Repeated sensor heights; no profile calculation", StatusLine);
        else if (AllSpeedsZero)
            list.Add(" All wind speeds are zero", StatusLine);
    }
}
