#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TMOSurfaceLayerModelDetail.h"

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TProfileResults.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TGroundSurface.h"

#include <algorithm>
#include <cmath>
#include <exception>

using namespace SurfaceLayerModelDetail;

// ---- Data sources -----------------------------------------------------------------------------------

void TMOSurfaceLayerModel::SetUStarSource(uint8_t source)
{
    if (source == UStarSource)
        return;
    UStarSource = source;
    SetUStarChannelComputed(source != TUStarSource::Given ? 1 : 0);
    SetWarningCode(UStarSpecifiedWarning, source == TUStarSource::Given);
    UpdateSourceErrors();
    MarkChanged(ChannelComputedChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetZoSource(uint8_t source)
{
    if (source == ZoSource)
        return;
    ZoSource = source;
    TGroundSurface* surface = GetMapSurface();
    switch (static_cast<TZoSource>(source)) {
    case TZoSource::Given:
        if (surface != nullptr)
            surface->SetRoughnessUnknown(false);
        if (ActiveParameterSource == TParameterSource::SpeedProfile)
            SetActiveParameterSource(SourceCode(TParameterSource::SpeedProfileGivenZo));
        break;
    case TZoSource::SpeedProfile:
        if (surface != nullptr && AutoParameterSources)
            surface->SetRoughnessUnknown(true);
        if (ActiveParameterSource == TParameterSource::SpeedProfileGivenZo)
            SetActiveParameterSource(SourceCode(TParameterSource::SpeedProfile));
        break;
    default:
        if (surface != nullptr)
            surface->SetRoughnessUnknown(true);
        break;
    }
    UpdateSourceErrors();
    MarkChanged(SourceChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetStabilitySource(uint8_t source)
{
    if (source == StabilitySource)
        return;
    StabilitySource = source;
    SetStabilityChannelComputed(source != TStabilitySource::Given ? 1 : 0);
    UpdateSourceErrors();
    MarkChanged(SourceChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetDirectionSource(uint8_t source)
{
    if (source != DirectionSource) {
        DirectionSource = source;
        UpdateSourceErrors();
        SetWarningCode(DirectionSpecifiedWarning, source == TDirectionSource::Given);
        MarkChanged(SourceChanged, true);
        SetValid(false);
    }
    SetDirectionChannelComputed(DirectionSensors.empty() ? 0 : 1);
    UpdateIgnoredWarnings();
}

void TMOSurfaceLayerModel::SetSigmaSource(uint8_t& source, uint8_t value, uint8_t& computedFlag, int channelIndex)
{
    if (value == source)
        return;
    source = value;
    UpdateSourceErrors();
    MarkChanged(SourceChanged, true);
    SetComputedFlag(computedFlag, (value == 0 || value == 2) ? 1 : 0, channelIndex);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetSigmaUSource(uint8_t source)
{
    SetSigmaSource(SigmaUSource, source, SigmaUChannelComputed, SigmaUChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaVSource(uint8_t source)
{
    SetSigmaSource(SigmaVSource, source, SigmaVChannelComputed, SigmaVChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaWSource(uint8_t source)
{
    SetSigmaSource(SigmaWSource, source, SigmaWChannelComputed, SigmaWChannelIndex);
}

void TMOSurfaceLayerModel::SetActiveParameterSource(int8_t source)
{
    if (source == ActiveParameterSource)
        return;
    ActiveParameterSource = source;
    // u*, Zo and stability source of each combined choice.
    static constexpr uint8_t Sources[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 1, 2}, {4, 2, 3}, {3, 0, 2}};
    if (source >= 0 && source <= 5) {
        const uint8_t* row = Sources[source];
        SetUStarSource(row[0]);
        SetZoSource(row[1]);
        SetStabilitySource(row[2]);
    }
    UpdateSourceErrors();
    ResetInvalidParameters(false);
    SetValid(false);
    MarkChanged(ParameterChanged, true);
}

void TMOSurfaceLayerModel::SetAutoParameterSources(bool on)
{
    if (on == AutoParameterSources)
        return;
    AutoParameterSources = on;
    if (on)
        AutoSelectParameterSources();
    else
        SetActiveParameterSource(-1);
    ResetInvalidParameters(false);
    SetWarningCode(ManualSourcesWarning, !AutoParameterSources || !AutoDirectionSources || !AutoStatisticsSources);
    MarkChanged(AutoSourcesChanged, true);
}

void TMOSurfaceLayerModel::SetAutoDirectionSources(bool on)
{
    if (on == AutoDirectionSources)
        return;
    AutoDirectionSources = on;
    if (on) {
        DirectionSensors.clear();
        AutoSelectDirectionSources();
    }
    ResetInvalidParameters(false);
    SetWarningCode(ManualSourcesWarning, !AutoParameterSources || !AutoDirectionSources || !AutoStatisticsSources);
    MarkChanged(AutoSourcesChanged, true);
}

void TMOSurfaceLayerModel::SetAutoStatisticsSources(bool on)
{
    if (on == AutoStatisticsSources)
        return;
    AutoStatisticsSources = on;
    if (on)
        AutoSelectStatisticsSources();
    ResetInvalidParameters(false);
    SetWarningCode(ManualSourcesWarning, !AutoParameterSources || !AutoDirectionSources || !AutoStatisticsSources);
    MarkChanged(AutoSourcesChanged, true);
}

void TMOSurfaceLayerModel::SetComputedFlag(uint8_t& flag, uint8_t value, int channelIndex)
{
    if (value == flag)
        return;
    flag = value;
    if (TDataChannel* channel = Channels[static_cast<std::size_t>(channelIndex)]) {
        channel->SetGivenFlag(&flag);
        if (channelIndex != UStarChannelIndex || (Project != nullptr && Project->NotifyChanges))
            DataBus->ApplyGivenMode(&flag);
    }
    MarkChanged(ChannelComputedChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetUStarChannelComputed(uint8_t computed)
{
    SetComputedFlag(UStarChannelComputed, computed, UStarChannelIndex);
}

void TMOSurfaceLayerModel::SetStabilityChannelComputed(uint8_t computed)
{
    SetComputedFlag(StabilityChannelComputed, computed, StabilityChannelIndex);
}

void TMOSurfaceLayerModel::SetDirectionChannelComputed(uint8_t computed)
{
    SetComputedFlag(DirectionChannelComputed, computed, DirectionChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaUChannelComputed(uint8_t computed)
{
    SetComputedFlag(SigmaUChannelComputed, computed, SigmaUChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaVChannelComputed(uint8_t computed)
{
    SetComputedFlag(SigmaVChannelComputed, computed, SigmaVChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaWChannelComputed(uint8_t computed)
{
    SetComputedFlag(SigmaWChannelComputed, computed, SigmaWChannelIndex);
}

void TMOSurfaceLayerModel::SetSourceList(std::vector<TMapObject*>& list, TMapObject* object, uint8_t code)
{
    if (std::find(list.begin(), list.end(), object) != list.end())
        return;
    list.clear();
    if (object != nullptr)
        list.push_back(object);
    UpdateSourceErrors();
    MarkChanged(code, true);
}

void TMOSurfaceLayerModel::SetSigmaSensor(std::vector<TMapObject*>& list, TMapObject* sensor, uint8_t& source,
                                          uint8_t& computedFlag, int channelIndex)
{
    SetSourceList(list, sensor, SourceListChanged);
    if (!AutoStatisticsSources)
        return;
    uint8_t value = 0;
    if (sensor != nullptr && sensor->Kind == TKind::WindStatisticsSensor)
        value = 1;
    else if (sensor != nullptr && sensor->Kind == TKind::SonicAnemometer)
        value = 2;
    SetSigmaSource(source, value, computedFlag, channelIndex);
}

void TMOSurfaceLayerModel::SetUStarSensor(TMapObject* sensor)
{
    SetSourceList(UStarSensors, sensor, SourceListChanged);
}

void TMOSurfaceLayerModel::SetDirectionSensor(TMapObject* sensor)
{
    SetSourceList(DirectionSensors, sensor, SourceListChanged);
}

void TMOSurfaceLayerModel::SetDirectionSensors(const std::vector<TMapObject*>& sensors)
{
    if (sensors == DirectionSensors)
        return;
    DirectionSensors = sensors;
    UpdateSourceErrors();
    MarkChanged(SourceListChanged, true);
}

void TMOSurfaceLayerModel::SetSigmaUSensor(TMapObject* sensor)
{
    SetSigmaSensor(SigmaUSensors, sensor, SigmaUSource, SigmaUChannelComputed, SigmaUChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaVSensor(TMapObject* sensor)
{
    SetSigmaSensor(SigmaVSensors, sensor, SigmaVSource, SigmaVChannelComputed, SigmaVChannelIndex);
}

void TMOSurfaceLayerModel::SetSigmaWSensor(TMapObject* sensor)
{
    SetSigmaSensor(SigmaWSensors, sensor, SigmaWSource, SigmaWChannelComputed, SigmaWChannelIndex);
}

void TMOSurfaceLayerModel::SetSonicAnemometer(TMapObject* sensor)
{
    SetSourceList(SonicAnemometers, sensor, SourceListChanged);
}

void TMOSurfaceLayerModel::SetSpeedProfile(TMapObject* profile)
{
    SetSourceList(SpeedProfiles, profile, SourceListChanged);
}

void TMOSurfaceLayerModel::SetRiProfile(TMapObject* profile)
{
    SetSourceList(RiProfiles, profile, ParameterChanged);
}

TMapObject* TMOSurfaceLayerModel::GetUStarSensor() const
{
    return FirstOf(UStarSensors);
}
TMapObject* TMOSurfaceLayerModel::GetDirectionSensor() const
{
    return FirstOf(DirectionSensors);
}
TMapObject* TMOSurfaceLayerModel::GetSigmaUSensor() const
{
    return FirstOf(SigmaUSensors);
}
TMapObject* TMOSurfaceLayerModel::GetSigmaVSensor() const
{
    return FirstOf(SigmaVSensors);
}
TMapObject* TMOSurfaceLayerModel::GetSigmaWSensor() const
{
    return FirstOf(SigmaWSensors);
}
TMapObject* TMOSurfaceLayerModel::GetSonicAnemometer() const
{
    return FirstOf(SonicAnemometers);
}
TMapObject* TMOSurfaceLayerModel::GetSpeedProfile() const
{
    return FirstOf(SpeedProfiles);
}
TMapObject* TMOSurfaceLayerModel::GetRiProfile() const
{
    return FirstOf(RiProfiles);
}

// ---- The objects the source selection reads ---------------------------------------------------------

bool TMOSurfaceLayerModel::ClockIdle() const
{
    return Project == nullptr || Project->Clock == nullptr || Project->Clock->Idle;
}

std::vector<TMapObject*> TMOSurfaceLayerModel::EnabledObjects(TKind kind, bool (*accept)(const TMapObject*)) const
{
    std::vector<TMapObject*> objects;
    const auto matches = [&](const TMapObject* object) {
        return object->Kind == kind && object->Enabled && !object->BeingDestroyed &&
            (accept == nullptr || accept(object));
    };
    for (TMapObject* object : MapObjectList().Items())
        if (matches(object))
            objects.push_back(object);
    if (Arriving != nullptr && !Arriving->IsRegistered() && matches(Arriving))
        objects.push_back(Arriving);
    return objects;
}

std::vector<TMapObject*> TMOSurfaceLayerModel::GivenSensors(TKind kind) const
{
    return EnabledObjects(kind, [](const TMapObject* object) { return object->GivenMode == 0; });
}

std::vector<TMapObject*> TMOSurfaceLayerModel::GivenSpeedSensors() const
{
    std::vector<TMapObject*> sensors = GivenSensors(TKind::StandardAnemometer);
    const std::vector<TMapObject*> cups = GivenSensors(TKind::CupAnemometer);
    sensors.insert(sensors.end(), cups.begin(), cups.end());
    return sensors;
}

std::vector<TMapObject*> TMOSurfaceLayerModel::SpeedProfileList() const
{
    return EnabledObjects(TKind::Profile, IsSpeedProfile);
}

std::vector<TMapObject*> TMOSurfaceLayerModel::RiProfileList() const
{
    return EnabledObjects(TKind::Profile, IsRiProfile);
}

std::vector<TMapObject*> TMOSurfaceLayerModel::StatisticsSensors() const
{
    return EnabledObjects(TKind::WindStatisticsSensor, nullptr);
}

std::vector<TMapObject*> TMOSurfaceLayerModel::StatisticsSensorsGiving(int component) const
{
    std::vector<TMapObject*> sensors;
    for (TMapObject* sensor : StatisticsSensors())
        if (GivesStatistic(sensor, component))
            sensors.push_back(sensor);
    return sensors;
}

// ---- Errors for missing sources, warnings for ignored ones ------------------------------------------

void TMOSurfaceLayerModel::UpdateSourceErrors()
{
    const bool noSpeedSensor = GetUStarSensor() == nullptr;
    const bool noRiProfile = GetRiProfile() == nullptr;
    const bool noProfile = GetSpeedProfile() == nullptr;
    const bool noSonic = GetSonicAnemometer() == nullptr;
    bool error73 = false, error74 = false, error75 = false, error77 = false;
    switch (static_cast<TUStarSource>(UStarSource)) {
    case TUStarSource::SpeedSensor: error73 = noSpeedSensor; break;
    case TUStarSource::RichardsonProfile: error74 = noRiProfile; break;
    case TUStarSource::SpeedProfile: error75 = noProfile; break;
    case TUStarSource::Sonic: error77 = noSonic; break;
    default: break;
    }
    if (ZoSource == TZoSource::SpeedProfile)
        error75 = noProfile;
    else if (ZoSource == TZoSource::Sonic)
        error77 = noSonic;
    if (StabilitySource == TStabilitySource::RichardsonProfile)
        error74 = noRiProfile;
    else if (StabilitySource == TStabilitySource::SpeedProfile)
        error75 = noProfile;
    else if (StabilitySource == TStabilitySource::Sonic)
        error77 = noSonic;
    // A sonic needed by a statistic and missing is an error 77 too; one needed by a parameter stays one.
    const std::pair<uint8_t, TMapObject*> statistics[] = {
        {SigmaUSource, GetSigmaUSensor()}, {SigmaVSource, GetSigmaVSensor()}, {SigmaWSource, GetSigmaWSensor()}};
    bool error78 = false;
    for (const auto& [source, sensor] : statistics) {
        if (source == TSigmaSource::StatisticsSensor && sensor == nullptr)
            error78 = true;
        if (source == TSigmaSource::Sonic && sensor == nullptr)
            error77 = true;
    }
    SetErrorCode(73, error73);
    SetErrorCode(74, error74);
    SetErrorCode(75, error75);
    SetErrorCode(77, error77);
    SetErrorCode(78, error78);
    SetErrorCode(80, DirectionSource == TDirectionSource::Sensors && DirectionSensors.empty());
    if (SigmaUSource == TSigmaSource::Sonic && SigmaVSource == TSigmaSource::Sonic &&
        SigmaWSource == TSigmaSource::Sonic)
        SetErrorCode(StatisticsError, false);
    UpdateIgnoredWarnings();
}

void TMOSurfaceLayerModel::UpdateIgnoredWarnings()
{
    const std::vector<TMapObject*> speedSensors = GivenSpeedSensors();
    const std::vector<TMapObject*> sonics = GivenSensors(TKind::SonicAnemometer);
    const std::size_t vanesAndAnemometers =
        GivenSensors(TKind::WindVane).size() + GivenSensors(TKind::StandardAnemometer).size();

    // Speed sensors. (The sensors of a speed profile are its own; the profile does not yet tell which.)
    if (UStarSource == TUStarSource::SpeedSensor)
        SetWarningCode(73, std::any_of(speedSensors.begin(), speedSensors.end(), [&](const TMapObject* sensor) {
                           return sensor != GetUStarSensor();
                       }));
    else if (UStarSource == TUStarSource::RichardsonProfile || UStarSource == TUStarSource::SpeedProfile)
        SetWarningCode(73, false);
    else
        SetWarningCode(73, !speedSensors.empty());

    SetWarningCode(80, sonics.size() + vanesAndAnemometers > DirectionSensors.size());
    SetNoticeCode(80, DirectionSensors.size() >= 2);

    bool statisticsIgnored = false;
    const uint8_t sources[] = {SigmaUSource, SigmaVSource, SigmaWSource};
    for (int component = 0; component < 3; ++component) {
        const std::size_t n = StatisticsSensorsGiving(component).size();
        if (n >= 2 || (n >= 1 && sources[component] != TSigmaSource::StatisticsSensor))
            statisticsIgnored = true;
    }
    SetWarningCode(78, statisticsIgnored);

    if (UStarSource != TUStarSource::Sonic && ZoSource != TZoSource::Sonic &&
        StabilitySource != TStabilitySource::Sonic)
        SetWarningCode(77, !sonics.empty() && std::none_of(sonics.begin(), sonics.end(), [&](const TMapObject* sonic) {
                           return Contains(DirectionSensors, sonic);
                       }));
    else
        SetWarningCode(77, std::any_of(sonics.begin(), sonics.end(), [&](const TMapObject* sonic) {
                           return sonic != GetSonicAnemometer();
                       }));

    const std::vector<TMapObject*> riProfiles = RiProfileList();
    if (UStarSource == TUStarSource::RichardsonProfile || StabilitySource == TStabilitySource::RichardsonProfile)
        SetWarningCode(74, std::any_of(riProfiles.begin(), riProfiles.end(), [&](const TMapObject* profile) {
                           return profile != GetRiProfile();
                       }));
    else
        SetWarningCode(74, !riProfiles.empty());

    const std::vector<TMapObject*> speedProfiles = SpeedProfileList();
    if (UStarSource == TUStarSource::SpeedProfile || ZoSource == TZoSource::SpeedProfile ||
        StabilitySource == TStabilitySource::SpeedProfile)
        SetWarningCode(75, std::any_of(speedProfiles.begin(), speedProfiles.end(), [&](const TMapObject* profile) {
                           return profile != GetSpeedProfile();
                       }));
    else
        SetWarningCode(75, !speedProfiles.empty());
}

// ---- Automatic selection ----------------------------------------------------------------------------

void TMOSurfaceLayerModel::AutoSelectParameterSources()
{
    if (!ClockIdle())
        return;
    SonicAnemometers.clear();
    SpeedProfiles.clear();
    RiProfiles.clear();
    UStarSensors.clear();
    if (const auto sonics = GivenSensors(TKind::SonicAnemometer); !sonics.empty()) {
        SetSonicAnemometer(sonics.front());
        SetActiveParameterSource(SourceCode(TParameterSource::Sonic));
        SetStabilityMode(3);
    } else if (const auto profiles = SpeedProfileList(); !profiles.empty()) {
        SetSpeedProfile(profiles.front());
        SetActiveParameterSource(SourceCode(IsZoGivenProfile(profiles.front()) ? TParameterSource::SpeedProfileGivenZo
                                                                               : TParameterSource::SpeedProfile));
    } else if (const auto riProfiles = RiProfileList(); !riProfiles.empty()) {
        SetRiProfile(riProfiles.front());
        SetActiveParameterSource(SourceCode(TParameterSource::RichardsonProfile));
    } else if (const auto speedSensors = GivenSpeedSensors(); !speedSensors.empty()) {
        SetUStarSensor(speedSensors.front());
        SetActiveParameterSource(SourceCode(TParameterSource::SpeedSensor));
    } else {
        SetUStarSensor(nullptr);
        SetActiveParameterSource(SourceCode(TParameterSource::Given));
    }
    UpdateSourceErrors();
}

void TMOSurfaceLayerModel::AutoSelectDirectionSources()
{
    if (!ClockIdle())
        return;
    DirectionSensors.clear();
    const auto sonics = GivenSensors(TKind::SonicAnemometer);
    const auto vanes = GivenSensors(TKind::WindVane);
    const auto anemometers = GivenSensors(TKind::StandardAnemometer);
    for (const auto* group : {&sonics, &vanes, &anemometers}) {
        if (AverageDirection) {
            DirectionSensors.insert(DirectionSensors.end(), group->begin(), group->end());
        } else if (!group->empty()) {
            DirectionSensors.push_back(group->front());
            break;
        }
    }
    SetDirectionSource(SourceCode(DirectionSensors.empty() ? TDirectionSource::Given : TDirectionSource::Sensors));
    SetValid(false);
    UpdateSourceErrors();
}

void TMOSurfaceLayerModel::SetStatisticSensor(int component, TMapObject* sensor, uint8_t source)
{
    switch (component) {
    case 0:
        SetSigmaUSensor(sensor);
        SetSigmaUSource(source);
        break;
    case 1:
        SetSigmaVSensor(sensor);
        SetSigmaVSource(source);
        break;
    default:
        SetSigmaWSensor(sensor);
        SetSigmaWSource(source);
        break;
    }
}

void TMOSurfaceLayerModel::AutoSelectStatisticsSources()
{
    if (!ClockIdle())
        return;
    SigmaUSensors.clear();
    SigmaVSensors.clear();
    SigmaWSensors.clear();
    if (const auto sonics = GivenSensors(TKind::SonicAnemometer); !sonics.empty()) {
        for (int component = 0; component < 3; ++component)
            SetStatisticSensor(component, sonics.front(), 2);
        if (AutoParameterSources)
            SetStabilityMode(3);
    } else {
        for (int component = 0; component < 3; ++component) {
            const auto sensors = StatisticsSensorsGiving(component);
            SetStatisticSensor(component, sensors.empty() ? nullptr : sensors.front(), sensors.empty() ? 0 : 1);
        }
    }
    UpdateSourceErrors();
}

// ---- Incremental updates after a change of one sensor ------------------------------------------------

TMOSurfaceLayerModel::TSensorEvent TMOSurfaceLayerModel::ClassifyChange(const TMapObject* s, uint8_t c) const
{
    TSensorEvent event;
    const bool given = s->GivenMode == 0;
    event.Available = given && s->Enabled && !s->BeingDestroyed &&
        (c == ChangeCode::Added || c == ChangeCode::EnabledSwitched || c == ChangeCode::GivenModeSwitched);
    event.Unavailable = (c == ChangeCode::Removed && given && s->Enabled) ||
        (c == ChangeCode::EnabledSwitched && !s->Enabled && given) ||
        (c == ChangeCode::GivenModeSwitched && !given && s->Enabled);
    // A profile that is no longer of the kind a list holds counts as gone from that list; one that became
    // of that kind as arrived. Both are decided by the lists themselves.
    if (s->Kind == TKind::Profile && c == ProfileTypeChanged && s->Enabled) {
        event.Available = true;
        event.Unavailable = true;
    }
    if (c == StatisticModeChanged && s->Enabled &&
        (s->Kind == TKind::WindStatisticsSensor || s->Kind == TKind::SonicAnemometer)) {
        int component = -1;
        if (s->Kind == TKind::WindStatisticsSensor && s->CurrentChannelIndex >= 0 && s->CurrentChannelIndex <= 2)
            component = s->CurrentChannelIndex;
        else if (s->Kind == TKind::SonicAnemometer)
            component = s->CurrentChannelIndex == 5 ? 0
                : s->CurrentChannelIndex == 8       ? 1
                : s->CurrentChannelIndex == 10      ? 2
                                                    : -1;
        if (component >= 0)
            (s->CurrentChannelMode == 0 ? event.StatisticGiven : event.StatisticCalculated) = component;
    }
    return event;
}

void TMOSurfaceLayerModel::FallBackFromSonic(const TMapObject* gone)
{
    // The selected profile first, then a speed and temperature profile before a speed-only one.
    TMapObject* profile = GetSpeedProfile();
    const auto speedProfiles = SpeedProfileList();
    if (profile == gone || !Contains(speedProfiles, profile))
        profile = nullptr;
    for (int8_t mode : {ProfileMode::FullFit, ProfileMode::SpeedFit})
        for (TMapObject* candidate : speedProfiles)
            if (profile == nullptr && candidate != gone && ProfileModeOf(candidate) == mode)
                profile = candidate;
    if (profile != nullptr) {
        SetSpeedProfile(profile);
        SetActiveParameterSource(SourceCode(IsZoGivenProfile(profile) ? TParameterSource::SpeedProfileGivenZo
                                                                      : TParameterSource::SpeedProfile));
        return;
    }
    TMapObject* riProfile = GetRiProfile();
    const auto riProfiles = RiProfileList();
    if (riProfile == gone || !Contains(riProfiles, riProfile))
        riProfile = FirstOtherThan(riProfiles, gone);
    if (riProfile != nullptr) {
        SetRiProfile(riProfile);
        SetActiveParameterSource(SourceCode(TParameterSource::RichardsonProfile));
        return;
    }
    TMapObject* speedSensor = GetUStarSensor();
    const auto speedSensors = GivenSpeedSensors();
    if (speedSensor == gone || !Contains(speedSensors, speedSensor))
        speedSensor = FirstOtherThan(speedSensors, gone);
    if (speedSensor != nullptr) {
        SetUStarSensor(speedSensor);
        SetActiveParameterSource(SourceCode(TParameterSource::SpeedSensor));
        return;
    }
    SetActiveParameterSource(SourceCode(TParameterSource::Given));
}

void TMOSurfaceLayerModel::UpdateParametersAutomatically(TMapObject* s, const TSensorEvent& event)
{
    if (IsSpeedSensorKind(s->Kind)) {
        if (event.Available) {
            if (ActiveParameterSource == TParameterSource::Given) {
                SetUStarSensor(s);
                SetActiveParameterSource(SourceCode(TParameterSource::SpeedSensor));
            }
            if (ActiveParameterSource == TParameterSource::SpeedSensor)
                SetWarningCode(73, GivenSpeedSensors().size() >= 2);
        } else if (event.Unavailable && ActiveParameterSource == TParameterSource::SpeedSensor) {
            SetWarningCode(73, GivenSpeedSensors().size() >= 2);
            if (s == GetUStarSensor()) {
                TMapObject* next = FirstOtherThan(GivenSpeedSensors(), s);
                SetUStarSensor(next);
                if (next == nullptr)
                    SetActiveParameterSource(SourceCode(TParameterSource::Given));
            }
        }
        UpdateSourceErrors();
        return;
    }
    if (s->Kind == TKind::SonicAnemometer) {
        // A sonic already in use stays in use: a second one is only noted as ignored.
        const auto sonics = GivenSensors(TKind::SonicAnemometer);
        if (event.Available) {
            if (ActiveParameterSource != TParameterSource::Sonic) {
                SetSonicAnemometer(s);
                SetActiveParameterSource(SourceCode(TParameterSource::Sonic));
            } else {
                SetWarningCode(77, sonics.size() >= 2);
            }
            SetStabilityMode(3);
        } else if (event.Unavailable && ActiveParameterSource == TParameterSource::Sonic) {
            SetWarningCode(77, sonics.size() >= 2);
            if (TMapObject* next = FirstOtherThan(sonics, s))
                SetSonicAnemometer(next);
            else
                FallBackFromSonic(s);
        }
        return;
    }
    // Profiles: a sonic in use keeps its place; otherwise the profiles and speed sensors by priority.
    if (ActiveParameterSource != TParameterSource::Sonic)
        AutoSelectParameterSources();
}

void TMOSurfaceLayerModel::UpdateDirectionAutomatically(TMapObject* s, const TSensorEvent& event)
{
    if (s->Kind == TKind::StandardAnemometer || s->Kind == TKind::WindVane) {
        if (event.Available) {
            if (DirectionSource == TDirectionSource::Given) {
                DirectionSensors.assign(1, s);
                SetDirectionSource(SourceCode(TDirectionSource::Sensors));
            } else {
                AutoSelectDirectionSources();
            }
        } else if (event.Unavailable && Contains(DirectionSensors, s)) {
            std::erase(DirectionSensors, s);
            if (!DirectionSensors.empty()) {
                SetValid(false);
                UpdateSourceErrors();
            } else {
                AutoSelectDirectionSources();
            }
            MarkChanged(SourceListChanged, true);
        }
        return;
    }
    if (s->Kind != TKind::SonicAnemometer)
        return;
    // The sonic that gives the parameters gives the direction too, alone, whether or not directions are
    // averaged.
    const auto sonics = GivenSensors(TKind::SonicAnemometer);
    TMapObject* parameterSonic = GetSonicAnemometer();
    if (parameterSonic == s && !Contains(sonics, s))
        parameterSonic = nullptr;
    const bool given = s->GivenMode == 0 && s->Enabled && !s->BeingDestroyed;
    if (event.Available) {
        TMapObject* sonic = parameterSonic != nullptr ? parameterSonic : s;
        DirectionSensors.assign(1, sonic);
        SetDirectionSource(SourceCode(TDirectionSource::Sensors));
        SetValid(false);
    } else if (event.Unavailable) {
        if (parameterSonic != nullptr) {
            DirectionSensors.assign(1, parameterSonic);
        } else {
            const auto vanes = GivenSensors(TKind::WindVane);
            const auto anemometers = GivenSensors(TKind::StandardAnemometer);
            if (vanes.size() + anemometers.size() < 2) {
                DirectionSensors.clear();
                for (const auto* group : {&sonics, &vanes, &anemometers})
                    if (DirectionSensors.empty())
                        if (TMapObject* first = FirstOtherThan(*group, s))
                            DirectionSensors.push_back(first);
            } else {
                AutoSelectDirectionSources();
            }
        }
        SetDirectionSource(SourceCode(DirectionSensors.empty() ? TDirectionSource::Given : TDirectionSource::Sensors));
        SetValid(false);
        MarkChanged(SourceListChanged, true);
    } else if (event.StatisticGiven >= 0) {
        if (given && DirectionSource == TDirectionSource::Given) {
            DirectionSensors.assign(1, s);
            SetDirectionSource(SourceCode(TDirectionSource::Sensors));
        } else if (given) {
            AutoSelectDirectionSources();
        }
    } else if (event.StatisticCalculated >= 0) {
        if (s->GivenMode != 0 && Contains(DirectionSensors, s))
            AutoSelectDirectionSources();
    }
    UpdateSourceErrors();
}

void TMOSurfaceLayerModel::UpdateParametersManually(TMapObject* s, const TSensorEvent& event)
{
    if (UStarSource == TUStarSource::SpeedSensor && IsSpeedSensorKind(s->Kind)) {
        if (event.Available && GetUStarSensor() == nullptr)
            SetUStarSensor(s);
        else if (event.Unavailable && s == GetUStarSensor())
            SetUStarSensor(FirstOtherThan(GivenSpeedSensors(), s));
    }
    if (s->Kind == TKind::Profile) {
        if (UStarSource == TUStarSource::RichardsonProfile || StabilitySource == TStabilitySource::RichardsonProfile) {
            const auto profiles = RiProfileList();
            if (GetRiProfile() == nullptr && Contains(profiles, s))
                SetRiProfile(s);
            else if (s == GetRiProfile() && !Contains(profiles, s))
                SetRiProfile(FirstOtherThan(profiles, s));
        }
        if (UStarSource == TUStarSource::SpeedProfile || ZoSource == TZoSource::SpeedProfile ||
            StabilitySource == TStabilitySource::SpeedProfile) {
            const auto profiles = SpeedProfileList();
            if (GetSpeedProfile() == nullptr && Contains(profiles, s))
                SetSpeedProfile(s);
            else if (s == GetSpeedProfile() && !Contains(profiles, s))
                SetSpeedProfile(FirstOtherThan(profiles, s));
        }
    }
    if ((UStarSource == TUStarSource::Sonic || ZoSource == TZoSource::Sonic ||
         StabilitySource == TStabilitySource::Sonic) &&
        s->Kind == TKind::SonicAnemometer) {
        const auto sonics = GivenSensors(TKind::SonicAnemometer);
        if (event.Available && GetSonicAnemometer() == nullptr && Contains(sonics, s))
            SetSonicAnemometer(s);
        else if (event.Unavailable && s == GetSonicAnemometer())
            SetSonicAnemometer(FirstOtherThan(sonics, s));
    }
}

void TMOSurfaceLayerModel::UpdateDirectionManually(TMapObject* s, const TSensorEvent& event)
{
    if (DirectionSource != TDirectionSource::Sensors || !Contains(DirectionSensors, s))
        return;
    const bool sonicLost = s->Kind == TKind::SonicAnemometer && event.StatisticCalculated >= 0 && s->GivenMode != 0;
    if (!event.Unavailable && !sonicLost)
        return;
    std::erase(DirectionSensors, s);
    UpdateSourceErrors();
    SetValid(false);
    MarkChanged(SourceListChanged, true);
}

void TMOSurfaceLayerModel::UpdateStatisticsManually(TMapObject* s, const TSensorEvent& event)
{
    std::vector<TMapObject*>* lists[] = {&SigmaUSensors, &SigmaVSensors, &SigmaWSensors};
    const uint8_t sources[] = {SigmaUSource, SigmaVSource, SigmaWSource};
    bool removed = false;
    for (int component = 0; component < 3; ++component) {
        std::vector<TMapObject*>& list = *lists[component];
        if ((sources[component] == TSigmaSource::StatisticsSensor || sources[component] == TSigmaSource::Sonic) &&
            FirstOf(list) == s && (event.Unavailable || event.StatisticCalculated == component)) {
            std::erase(list, s);
            removed = true;
        }
    }
    if (!removed)
        return;
    UpdateSourceErrors();
    SetValid(false);
    MarkChanged(SourceListChanged, true);
}

void TMOSurfaceLayerModel::OnSensorChanged(TMapObject* s, uint8_t c)
{
    if (s == nullptr || !ClockIdle())
        return;
    const TSensorEvent event = ClassifyChange(s, c);
    if (!event.Available && !event.Unavailable && event.StatisticGiven < 0 && event.StatisticCalculated < 0)
        return;
    if (AutoParameterSources)
        UpdateParametersAutomatically(s, event);
    else
        UpdateParametersManually(s, event);
    if (AutoStatisticsSources)
        AutoSelectStatisticsSources();
    else
        UpdateStatisticsManually(s, event);
    if (AutoDirectionSources)
        UpdateDirectionAutomatically(s, event);
    else
        UpdateDirectionManually(s, event);
}

void TMOSurfaceLayerModel::ReactToSourceChange(TMapObject* s, uint8_t c, bool parameters, bool direction,
                                               bool statistics)
{
    const TSensorEvent event = ClassifyChange(s, c);
    if (!event.Available && !event.Unavailable && event.StatisticGiven < 0 && event.StatisticCalculated < 0)
        return;
    // Automatic selection follows one change at a time: what is in use stays unless it went.
    if (parameters) {
        if (AutoParameterSources)
            UpdateParametersAutomatically(s, event);
        else
            UpdateParametersManually(s, event);
    }
    if (statistics) {
        if (AutoStatisticsSources)
            AutoSelectStatisticsSources();
        else
            UpdateStatisticsManually(s, event);
    }
    if (direction) {
        if (AutoDirectionSources)
            UpdateDirectionAutomatically(s, event);
        else
            UpdateDirectionManually(s, event);
    }
    UpdateSourceErrors();
}

void TMOSurfaceLayerModel::RemoveFromSourceLists(const TMapObject* object)
{
    for (auto* list : {&UStarSensors, &DirectionSensors, &SigmaUSensors, &SigmaVSensors, &SigmaWSensors,
                       &SonicAnemometers, &SpeedProfiles, &RiProfiles})
        std::erase(*list, object);
}

// ---- Reactions to other objects ---------------------------------------------------------------------

void TMOSurfaceLayerModel::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TWindModel::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this)
        return;
    if (Project != nullptr && Project->NotifyChanges) {
        // Nested notices (the model's own setters notify) keep the sensor that is arriving.
        TMapObject* const outerArriving = Arriving;
        if (code == ChangeCode::Added)
            Arriving = sender;
        const bool editing = ClockIdle();
        const bool given = sender->GivenMode == 0;
        const bool outdating = code == ChangeCode::Moved || code == 13 || code == 16 || code == StatisticModeChanged;
        switch (static_cast<TKind>(sender->Kind)) {
        case TKind::StandardAnemometer:
        case TKind::CupAnemometer:
        case TKind::SonicAnemometer:
        case TKind::WindVane: {
            const uint8_t kind = sender->Kind;
            if (editing)
                ReactToSourceChange(sender, code, kind != TKind::WindVane, kind != TKind::CupAnemometer,
                                    kind == TKind::SonicAnemometer);
            if (!given)
                break;
            // A sensor the model reads is read again at once while editing; the results go out of date.
            if (code == DirectionChanged && kind != TKind::CupAnemometer) {
                if (DirectionSource == TDirectionSource::Sensors && Contains(DirectionSensors, sender)) {
                    if (editing)
                        CalculateDirection();
                    SetValid(false);
                }
            } else if ((code == 44 || code == 46) && kind != TKind::WindVane) {
                if (UStarSource == TUStarSource::SpeedSensor && sender == GetUStarSensor()) {
                    if (editing)
                        CalculateUStarFromSpeed();
                    SetValid(false);
                }
            } else if (outdating || (code == StatisticSwitched && kind == TKind::SonicAnemometer)) {
                SetValid(false);
            }
            break;
        }
        case TKind::WindStatisticsSensor:
            if (editing)
                ReactToSourceChange(sender, code, false, false, true);
            if (SigmaUSource == TSigmaSource::StatisticsSensor || SigmaVSource == TSigmaSource::StatisticsSensor ||
                SigmaWSource == TSigmaSource::StatisticsSensor) {
                if (code == ChangeCode::GivenModeSwitched || outdating) {
                    SetValid(false);
                } else if (code == StatisticSwitched && sender->CurrentChannelIndex >= 103 &&
                           sender->CurrentChannelIndex <= 105 &&
                           GivesStatistic(sender, sender->CurrentChannelIndex - 103)) {
                    SetValid(false);
                }
                if (ErrorCodes.Has(StatisticsError)) {
                    StatisticsValid = SigmaURatio * SigmaWRatio >= 1.0;
                    SetValid(false);
                    SetErrorCode(StatisticsError, !StatisticsValid);
                }
            }
            break;
        case TKind::Profile:
            if (editing)
                ReactToSourceChange(sender, code, true, false, false);
            if ((code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched ||
                 code == WindFieldSensorsChanged || code == ProfileTypeChanged || code == ChangeCode::Moved) &&
                (UStarSource == TUStarSource::SpeedProfile || ZoSource == TZoSource::SpeedProfile ||
                 StabilitySource == TStabilitySource::SpeedProfile))
                SetValid(false);
            break;
        case TKind::MapSurface:
            if ((code == 36 || code == 37) && !sender->BeingDestroyed) {
                const auto* surface = dynamic_cast<const TGroundSurface*>(sender);
                if (surface != nullptr && surface->RoughnessUnknown == 0) {
                    SynchronizeStability();
                    MarkChanged(StabilityChanged, true);
                    SetValid(false);
                }
            }
            break;
        case TKind::Compass:
            if (code == DirectionChanged)
                SetValid(false);
            break;
        case TKind::TemperatureField: {
            // The screen temperature feeds the model only while the user gives it; while sensors are used
            // the field writes the model's own estimate back into it every step, which must not outdate
            // the model in the middle of that step.
            const auto* field = dynamic_cast<const TTemperatureField*>(sender);
            const bool screenGiven = field != nullptr && field->UseSensors == 0;
            if ((code == ChangeCode::ValidSwitched && !sender->IsValid()) ||
                ((code == 51 || code == 52 || code == 99) && screenGiven) ||
                (code == ChangeCode::GivenModeSwitched && sender->CurrentChannelIndex == 51))
                SetValid(false);
            break;
        }
        case TKind::WindField:
            if (code == WindFieldSensorsChanged)
                UpdateSourceErrors();
            break;
        default: break;
        }
        // The first measured anemometer drives the present-conditions class.
        if (StabilityMode == 0 && (code == 44 || code == 13 || code == 46 || code == 16) &&
            sender == FirstMeasuredAnemometer()) {
            UpdateClassFromConditions();
            MarkChanged(StabilityChanged, true);
            if (StabilitySource == TStabilitySource::Given)
                SetValid(false);
        }
        Arriving = outerArriving;
    }
    // A deleted object never stays in a list, even when it went during a run.
    if (code == ChangeCode::Removed)
        RemoveFromSourceLists(sender);
}
