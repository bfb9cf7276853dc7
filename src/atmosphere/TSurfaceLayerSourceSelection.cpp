/*
 * Decides which sensors and profiles supply the wind model's friction velocity, Zo, stability,
 * direction and sigma statistics, and stores the choice in the model's lists and source codes. The
 * AutoSelect methods choose afresh by a fixed priority, while a change of one sensor is first
 * classified into an event and then passed to an automatic or a manual update for each group of
 * sources. Candidates are gathered anew from the object list at every query, together with an
 * arriving object that is not registered yet. UpdateSourceErrors then compares the stored choice
 * with those candidates, so it has to run after the lists and source codes are set.
 */
#include "atmosphere/TSurfaceLayerSourceSelection.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TMOSurfaceLayerModelDetail.h"
#include "atmosphere/TProfile.h"
#include "atmosphere/TProfileResults.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "project/TClock.h"
#include "project/TProject.h"

#include <algorithm>

using namespace SurfaceLayerModelDetail;

// ---- The objects the source selection reads ---------------------------------------------------------

bool TSurfaceLayerSourceSelection::ClockIdle() const
{
    // A model without a project, or a project without a clock, counts as idle, so the selection
    // also works there.
    return Model.Project == nullptr || Model.Project->Clock == nullptr || Model.Project->Clock->Idle;
}

std::vector<TMapObject*> TSurfaceLayerSourceSelection::EnabledObjects(TKind kind,
                                                                      bool (*accept)(const TMapObject*)) const
{
    // Gathers the objects of one kind that are enabled and not being destroyed, with an optional
    // further test. A null test accepts them all. The given mode is not looked at here, so callers
    // that need it must ask for it in the test.
    std::vector<TMapObject*> objects;
    const auto matches = [&](const TMapObject* object) {
        return object->Kind == kind && object->Enabled && !object->BeingDestroyed &&
            (accept == nullptr || accept(object));
    };
    for (TMapObject* object : MapObjectList().Items())
        if (matches(object))
            objects.push_back(object);
    // The registration check keeps an arriving object from being counted twice once the object
    // list holds it. It is appended before the sort below, so an arriving sensor still takes its
    // place by join order.
    if (Arriving != nullptr && !Arriving->IsRegistered() && matches(Arriving))
        objects.push_back(Arriving);
    // Sensors come in the order they joined; profiles keep the order of the map.
    if (const TKindRecord* record = TKindRegistry::Instance().Find(kind); record != nullptr && record->IsSensorKind())
        SortByJoinOrder(objects);
    return objects;
}

std::vector<TMapObject*> TSurfaceLayerSourceSelection::GivenSensors(TKind kind) const
{
    // The test is passed as a plain function pointer, so this lambda must not capture anything.
    return EnabledObjects(kind, [](const TMapObject* object) { return object->GivenMode == 0; });
}

std::vector<TMapObject*> TSurfaceLayerSourceSelection::GivenSpeedSensors() const
{
    // The two kinds are sorted separately and then joined, so every standard anemometer comes
    // before every cup, whatever their join order. If a cup joined first and a standard anemometer
    // second, the front of the list is still the standard anemometer.
    std::vector<TMapObject*> sensors = GivenSensors(TKind::StandardAnemometer);
    const std::vector<TMapObject*> cups = GivenSensors(TKind::CupAnemometer);
    sensors.insert(sensors.end(), cups.begin(), cups.end());
    return sensors;
}

std::vector<TMapObject*> TSurfaceLayerSourceSelection::SpeedProfileList() const
{
    return EnabledObjects(TKind::Profile, IsSpeedProfile);
}

std::vector<TMapObject*> TSurfaceLayerSourceSelection::RiProfileList() const
{
    return EnabledObjects(TKind::Profile, IsRiProfile);
}

std::vector<TMapObject*> TSurfaceLayerSourceSelection::StatisticsSensors() const
{
    // The sensor's own given mode is not tested, because a statistics sensor has a mode for each
    // statistic. StatisticsSensorsGiving does that test.
    return EnabledObjects(TKind::WindStatisticsSensor, nullptr);
}

std::vector<TMapObject*> TSurfaceLayerSourceSelection::StatisticsSensorsGiving(int component) const
{
    std::vector<TMapObject*> sensors;
    for (TMapObject* sensor : StatisticsSensors())
        if (GivesStatistic(sensor, component))
            sensors.push_back(sensor);
    // In the order each sensor's statistic became given.
    const auto joined = [component](const TMapObject* sensor) {
        // The order is that of the one statistic, not of the sensor. If A joined before B but its
        // sigma v became given after B's, B comes first for component 1, while A can still come
        // first for component 0. A sensor without the statistics interface falls back to its own
        // join order.
        const auto* statistics = dynamic_cast<const TWindStatisticsReadout*>(sensor);
        return statistics != nullptr ? statistics->ComponentJoinOrder(component) : sensor->JoinOrder();
    };
    std::stable_sort(sensors.begin(), sensors.end(),
                     [&](const TMapObject* a, const TMapObject* b) { return joined(a) < joined(b); });
    return sensors;
}

// ---- Errors for missing sources, warnings for ignored ones ------------------------------------------

void TSurfaceLayerSourceSelection::UpdateSourceErrors()
{
    // Finds for each kind of source whether the model relies on it and has none. The flags start
    // false and are raised only through a source in use, and every code is then written either
    // way, so an error also disappears here once its source is found or no longer needed.
    const bool noSpeedSensor = Model.GetUStarSensor() == nullptr;
    const bool noRiProfile = Model.GetRiProfile() == nullptr;
    const bool noProfile = Model.GetSpeedProfile() == nullptr;
    const bool noSonic = Model.GetSonicAnemometer() == nullptr;
    bool noSpeedSensorSource = false, noRiProfileSource = false, noSpeedProfileSource = false, noSonicSource = false;
    switch (static_cast<TUStarSource>(Model.UStarSource)) {
    case TUStarSource::SpeedSensor: noSpeedSensorSource = noSpeedSensor; break;
    case TUStarSource::RichardsonProfile: noRiProfileSource = noRiProfile; break;
    case TUStarSource::SpeedProfile: noSpeedProfileSource = noProfile; break;
    case TUStarSource::Sonic: noSonicSource = noSonic; break;
    default: break;
    }
    // Several parameters may share one source, and an assignment here may repeat the one in the
    // switch. That does no harm, since both store the same value. With friction velocity from a
    // missing speed sensor and stability from a missing sonic, two separate errors result.
    if (Model.ZoSource == TZoSource::SpeedProfile)
        noSpeedProfileSource = noProfile;
    else if (Model.ZoSource == TZoSource::Sonic)
        noSonicSource = noSonic;
    if (Model.StabilitySource == TStabilitySource::RichardsonProfile)
        noRiProfileSource = noRiProfile;
    else if (Model.StabilitySource == TStabilitySource::SpeedProfile)
        noSpeedProfileSource = noProfile;
    else if (Model.StabilitySource == TStabilitySource::Sonic)
        noSonicSource = noSonic;
    // A sonic needed by a statistic and missing is a missing sonic source too; one needed by a parameter stays one.
    const std::pair<uint8_t, TMapObject*> statistics[] = {{Model.SigmaUSource, Model.GetSigmaUSensor()},
                                                          {Model.SigmaVSource, Model.GetSigmaVSensor()},
                                                          {Model.SigmaWSource, Model.GetSigmaWSensor()}};
    bool noStatisticsSensorSource = false;
    // This loop only raises flags, so a sonic error found above survives a statistic that has its
    // sensor.
    for (const auto& [source, sensor] : statistics) {
        if (source == TSigmaSource::StatisticsSensor && sensor == nullptr)
            noStatisticsSensorSource = true;
        if (source == TSigmaSource::Sonic && sensor == nullptr)
            noSonicSource = true;
    }
    Model.SetErrorCode(TMOSurfaceLayerModel::SpeedSensorSourceCode, noSpeedSensorSource);
    Model.SetErrorCode(TMOSurfaceLayerModel::RiProfileSourceCode, noRiProfileSource);
    Model.SetErrorCode(TMOSurfaceLayerModel::SpeedProfileSourceCode, noSpeedProfileSource);
    Model.SetErrorCode(TMOSurfaceLayerModel::SonicSourceCode, noSonicSource);
    Model.SetErrorCode(TMOSurfaceLayerModel::StatisticsSensorSourceCode, noStatisticsSensorSource);
    Model.SetErrorCode(TMOSurfaceLayerModel::DirectionSensorSourceCode, Model.DirectionSource == TDirectionSource::Sensors && Model.DirectionSensors.empty());
    // With all three statistics taken from the sonic, StatisticsError is cleared. In any other
    // combination it is left as it stands.
    if (Model.SigmaUSource == TSigmaSource::Sonic && Model.SigmaVSource == TSigmaSource::Sonic &&
        Model.SigmaWSource == TSigmaSource::Sonic)
        Model.SetErrorCode(TMOSurfaceLayerModel::StatisticsError, false);
    UpdateIgnoredWarnings();
}

void TSurfaceLayerSourceSelection::UpdateIgnoredWarnings()
{
    // Warns about usable objects that the model does not use, under the same codes as the errors.
    // The general rule is that a source in use warns when there are candidates besides the chosen
    // one, and a source not in use warns when there is any candidate at all. Speed sensors,
    // directions and sonics refine this rule below.
    const std::vector<TMapObject*> speedSensors = GivenSpeedSensors();
    const std::vector<TMapObject*> sonics = GivenSensors(TKind::SonicAnemometer);
    const std::size_t vanesAndAnemometers =
        GivenSensors(TKind::WindVane).size() + GivenSensors(TKind::StandardAnemometer).size();

    // Speed sensors: those a speed profile fits are in use there.
    if (Model.UStarSource == TUStarSource::SpeedSensor) {
        // With A chosen, B fitted by a speed profile and C neither, the warning is set because of
        // C. Without C it is cleared, although B is not the model's own sensor.
        const std::vector<TMapObject*> profiles = SpeedProfileList();
        const auto fitted = [&profiles](const TMapObject* sensor) {
            return std::any_of(profiles.begin(), profiles.end(), [sensor](const TMapObject* profile) {
                const auto* results = dynamic_cast<const TProfileResults*>(profile);
                return results != nullptr && results->IsProfileSensor(sensor);
            });
        };
        Model.SetWarningCode(TMOSurfaceLayerModel::SpeedSensorSourceCode, std::any_of(speedSensors.begin(), speedSensors.end(), [&](const TMapObject* sensor) {
                                 return sensor != Model.GetUStarSensor() && !fitted(sensor);
                             }));
    }
    else if (Model.UStarSource == TUStarSource::RichardsonProfile || Model.UStarSource == TUStarSource::SpeedProfile)
        Model.SetWarningCode(TMOSurfaceLayerModel::SpeedSensorSourceCode, false);
    else
        Model.SetWarningCode(TMOSurfaceLayerModel::SpeedSensorSourceCode, !speedSensors.empty());

    // Compares counts, not identities. One sonic and two vanes with one direction sensor in use
    // give 3 > 1 and a warning; with all three in use the warning is cleared and the notice for
    // two or more sensors is set.
    Model.SetWarningCode(TMOSurfaceLayerModel::DirectionSensorSourceCode, sonics.size() + vanesAndAnemometers > Model.DirectionSensors.size());
    Model.SetNoticeCode(TMOSurfaceLayerModel::DirectionSensorSourceCode, Model.DirectionSensors.size() >= 2);

    // Two sensors giving the same statistic warn even when the statistics sensor is the source,
    // since one of them is left over. A single one warns only when the statistic comes from
    // elsewhere, for example from the sonic.
    bool statisticsIgnored = false;
    const uint8_t sources[] = {Model.SigmaUSource, Model.SigmaVSource, Model.SigmaWSource};
    for (int component = 0; component < 3; ++component) {
        const std::size_t n = StatisticsSensorsGiving(component).size();
        if (n >= 2 || (n >= 1 && sources[component] != TSigmaSource::StatisticsSensor))
            statisticsIgnored = true;
    }
    Model.SetWarningCode(TMOSurfaceLayerModel::StatisticsSensorSourceCode, statisticsIgnored);

    // When no parameter comes from a sonic, one sonic among the direction sensors is enough to
    // clear the warning for all of them. When a parameter does, each sonic other than the model's
    // own counts as ignored, even if it gives a direction.
    if (Model.UStarSource != TUStarSource::Sonic && Model.ZoSource != TZoSource::Sonic &&
        Model.StabilitySource != TStabilitySource::Sonic)
        Model.SetWarningCode(
            TMOSurfaceLayerModel::SonicSourceCode, !sonics.empty() && std::none_of(sonics.begin(), sonics.end(), [&](const TMapObject* sonic) {
                return Contains(Model.DirectionSensors, sonic);
            }));
    else
        Model.SetWarningCode(TMOSurfaceLayerModel::SonicSourceCode, std::any_of(sonics.begin(), sonics.end(), [&](const TMapObject* sonic) {
                                 return sonic != Model.GetSonicAnemometer();
                             }));

    // Friction velocity and stability can both come from a Richardson profile, so either one puts
    // the chosen profile in use.
    const std::vector<TMapObject*> riProfiles = RiProfileList();
    if (Model.UStarSource == TUStarSource::RichardsonProfile ||
        Model.StabilitySource == TStabilitySource::RichardsonProfile)
        Model.SetWarningCode(TMOSurfaceLayerModel::RiProfileSourceCode, std::any_of(riProfiles.begin(), riProfiles.end(), [&](const TMapObject* profile) {
                                 return profile != Model.GetRiProfile();
                             }));
    else
        Model.SetWarningCode(TMOSurfaceLayerModel::RiProfileSourceCode, !riProfiles.empty());

    const std::vector<TMapObject*> speedProfiles = SpeedProfileList();
    if (Model.UStarSource == TUStarSource::SpeedProfile || Model.ZoSource == TZoSource::SpeedProfile ||
        Model.StabilitySource == TStabilitySource::SpeedProfile)
        Model.SetWarningCode(TMOSurfaceLayerModel::SpeedProfileSourceCode,
                             std::any_of(speedProfiles.begin(), speedProfiles.end(), [&](const TMapObject* profile) {
                                 return profile != Model.GetSpeedProfile();
                             }));
    else
        Model.SetWarningCode(TMOSurfaceLayerModel::SpeedProfileSourceCode, !speedProfiles.empty());
}

// ---- Automatic selection ----------------------------------------------------------------------------

void TSurfaceLayerSourceSelection::AutoSelectParameterSources()
{
    // Chooses in the order sonic, speed profile, Richardson profile, speed sensor, given values,
    // and takes the first candidate of the first group that has one. While the clock is not idle
    // the present choice stays.
    if (!ClockIdle())
        return;
    // The other lists are emptied; the one chosen keeps what it holds when that is the choice alone, so
    // that the same choice made again (at every opening of the wind model's dialog) is no change of the
    // project. Anything else is emptied too, and the setter marks the change.
    const auto keepOnly = [this](std::vector<TMapObject*>& kept, const TMapObject* choice) {
        // If RiProfiles holds just P, the other lists are empty and P is chosen again, nothing is
        // cleared. If UStarSensors also held a sensor, both lists are emptied and the setter puts
        // P back as a change. With a null choice the kept list is left to the setter.
        bool others = false;
        for (auto* list : {&Model.SonicAnemometers, &Model.SpeedProfiles, &Model.RiProfiles, &Model.UStarSensors})
            if (list != &kept && !list->empty()) {
                list->clear();
                others = true;
            }
        if (choice != nullptr && (others || kept.size() != 1 || kept.front() != choice))
            kept.clear();
    };
    if (const auto sonics = GivenSensors(TKind::SonicAnemometer); !sonics.empty()) {
        keepOnly(Model.SonicAnemometers, sonics.front());
        Model.SetSonicAnemometer(sonics.front());
        Model.SetActiveParameterSource(SourceCode(TParameterSource::Sonic));
        Model.SetStabilityMode(3);
    } else if (const auto profiles = SpeedProfileList(); !profiles.empty()) {
        keepOnly(Model.SpeedProfiles, profiles.front());
        Model.SetSpeedProfile(profiles.front());
        // A speed profile either fits Zo itself or takes the map surface's, and the source code
        // has to tell the two apart.
        Model.SetActiveParameterSource(SourceCode(IsZoGivenProfile(profiles.front())
                                                      ? TParameterSource::SpeedProfileGivenZo
                                                      : TParameterSource::SpeedProfile));
    } else if (const auto riProfiles = RiProfileList(); !riProfiles.empty()) {
        keepOnly(Model.RiProfiles, riProfiles.front());
        Model.SetRiProfile(riProfiles.front());
        Model.SetActiveParameterSource(SourceCode(TParameterSource::RichardsonProfile));
    } else if (const auto speedSensors = GivenSpeedSensors(); !speedSensors.empty()) {
        keepOnly(Model.UStarSensors, speedSensors.front());
        Model.SetUStarSensor(speedSensors.front());
        Model.SetActiveParameterSource(SourceCode(TParameterSource::SpeedSensor));
    } else {
        // No candidate of any kind is left, so the other lists are emptied and the parameters
        // count as given.
        keepOnly(Model.UStarSensors, nullptr);
        Model.SetUStarSensor(nullptr);
        Model.SetActiveParameterSource(SourceCode(TParameterSource::Given));
    }
    // Runs last, because it reads the sensors and source codes that the setters above have just
    // stored.
    UpdateSourceErrors();
}

void TSurfaceLayerSourceSelection::AutoSelectDirectionSources()
{
    if (!ClockIdle())
        return;
    // The list is rebuilt from nothing, directly and not through a setter. Cup anemometers are not
    // among the candidates, as they measure no direction.
    Model.DirectionSensors.clear();
    const auto sonics = GivenSensors(TKind::SonicAnemometer);
    const auto vanes = GivenSensors(TKind::WindVane);
    const auto anemometers = GivenSensors(TKind::StandardAnemometer);
    // The order of the groups is the priority. With no sonic, two vanes and one anemometer,
    // averaging takes all three, while without averaging the first vane is taken and the loop
    // ends.
    for (const auto* group : {&sonics, &vanes, &anemometers}) {
        if (Model.AverageDirection) {
            Model.DirectionSensors.insert(Model.DirectionSensors.end(), group->begin(), group->end());
        } else if (!group->empty()) {
            Model.DirectionSensors.push_back(group->front());
            break;
        }
    }
    Model.SetDirectionSource(
        SourceCode(Model.DirectionSensors.empty() ? TDirectionSource::Given : TDirectionSource::Sensors));
    // The list was edited in place, so results computed from the former sensors are marked invalid
    // here explicitly.
    Model.SetValid(false);
    UpdateSourceErrors();
}

void TSurfaceLayerSourceSelection::SetStatisticSensor(int component, TMapObject* sensor, uint8_t source)
{
    // A list holding the sensor among others is set afresh: the setter leaves one that holds it alone.
    auto& list = component == 0 ? Model.SigmaUSensors : component == 1 ? Model.SigmaVSensors : Model.SigmaWSensors;
    // If the list holds A and B and A is chosen, it is emptied first so that A ends up in it
    // alone. A null sensor leaves the list to the setter.
    if (sensor != nullptr && (list.size() != 1 || list.front() != sensor))
        list.clear();
    switch (component) {
    case 0:
        Model.SetSigmaUSensor(sensor);
        Model.SetSigmaUSource(source);
        break;
    case 1:
        Model.SetSigmaVSensor(sensor);
        Model.SetSigmaVSource(source);
        break;
    // Stands for component 2, in line with the choice of the list above, so callers must pass 0, 1
    // or 2.
    default:
        Model.SetSigmaWSensor(sensor);
        Model.SetSigmaWSource(source);
        break;
    }
}

void TSurfaceLayerSourceSelection::AutoSelectStatisticsSources()
{
    // A sonic supplies all three statistics. Without one, each statistic is chosen separately, so
    // they may come from different sensors.
    if (!ClockIdle())
        return;
    // Each list is set afresh by its setter, which leaves a list already holding its sensor unchanged.
    if (const auto sonics = GivenSensors(TKind::SonicAnemometer); !sonics.empty()) {
        for (int component = 0; component < 3; ++component)
            SetStatisticSensor(component, sonics.front(), 2);
        // The stability mode belongs to the parameters, so it is left alone when the user chooses
        // those by hand.
        if (Model.AutoParameterSources)
            Model.SetStabilityMode(3);
    } else {
        for (int component = 0; component < 3; ++component) {
            // If A gives only sigma u, B gives sigma u and sigma w, and A's came first, then sigma
            // u comes from A, sigma w from B, and sigma v has no sensor and gets source 0.
            const auto sensors = StatisticsSensorsGiving(component);
            SetStatisticSensor(component, sensors.empty() ? nullptr : sensors.front(), sensors.empty() ? 0 : 1);
        }
    }
    UpdateSourceErrors();
}

// ---- Incremental updates after a change of one sensor ------------------------------------------------

TSurfaceLayerSourceSelection::TSensorEvent TSurfaceLayerSourceSelection::ClassifyChange(const TMapObject* s,
                                                                                        uint8_t c) const
{
    // Reduces a change code and the sensor's present state to what the updates need: whether the
    // sensor became usable, ceased to be, or had one statistic switched. The flags of the sensor
    // must already have their new values when this is called.
    TSensorEvent event;
    const bool given = s->GivenMode == 0;
    // Usable means given, enabled and not being destroyed, and the change must be one that can
    // bring this about. A sensor enabled while in calculated mode is therefore not available.
    event.Available = given && s->Enabled && !s->BeingDestroyed &&
        (c == ChangeCode::Added || c == ChangeCode::EnabledSwitched || c == ChangeCode::GivenModeSwitched);
    // A sensor counts as lost only if it was usable before the change. Switching an enabled sensor
    // to calculated loses it, but switching a disabled one does not, since it was not in use.
    event.Unavailable = (c == ChangeCode::Removed && given && s->Enabled) ||
        (c == ChangeCode::EnabledSwitched && !s->Enabled && given) ||
        (c == ChangeCode::GivenModeSwitched && !given && s->Enabled);
    // A profile that is no longer of the kind a list holds counts as gone from that list; one that became
    // of that kind as arrived. Both are decided by the lists themselves.
    if (s->Kind == TKind::Profile && c == TProfile::ModeChanged && s->Enabled) {
        // With both flags set, neither tells the direction of the change. The profile branches of
        // the updates therefore look the profile up in the current lists and do not read these
        // flags.
        event.Available = true;
        event.Unavailable = true;
    }
    if (c == TWindStatisticsReadout::ComponentModeChanged && s->Enabled &&
        SensorKindMeasures(s->Kind, TMeasured::WindStatistics)) {
        int component = -1;
        // A statistics sensor's channel index is the component itself, while a sonic uses channels
        // 5, 8 and 10 for components 0, 1 and 2. A sonic reporting channel 8 with mode 0 thus
        // yields StatisticGiven = 1. Other channels leave the component at -1 and set nothing.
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

void TSurfaceLayerSourceSelection::FallBackFromSonic(const TMapObject* gone)
{
    // The selected profile first, then a speed and temperature profile before a speed-only one.
    TMapObject* profile = Model.GetSpeedProfile();
    // Finds a replacement once the last usable sonic has gone. The departing object is excluded
    // explicitly throughout, so the result does not depend on whether the object list still holds
    // it.
    const auto speedProfiles = SpeedProfileList();
    if (profile == gone || !Contains(speedProfiles, profile))
        profile = nullptr;
    // The outer loop runs over the modes, so a full fit wins even if a speed-only profile comes
    // earlier in the list. A selected profile that is still usable is kept, because the null test
    // then blocks every candidate.
    for (int8_t mode : {ProfileMode::FullFit, ProfileMode::SpeedFit})
        for (TMapObject* candidate : speedProfiles)
            if (profile == nullptr && candidate != gone && ProfileModeOf(candidate) == mode)
                profile = candidate;
    if (profile != nullptr) {
        Model.SetSpeedProfile(profile);
        Model.SetActiveParameterSource(SourceCode(IsZoGivenProfile(profile) ? TParameterSource::SpeedProfileGivenZo
                                                                            : TParameterSource::SpeedProfile));
        return;
    }
    // The Richardson profile, and after it the speed sensor, follow the same rule: the one already
    // selected stays if it is still listed, otherwise the first other one is taken.
    TMapObject* riProfile = Model.GetRiProfile();
    const auto riProfiles = RiProfileList();
    if (riProfile == gone || !Contains(riProfiles, riProfile))
        riProfile = FirstOtherThan(riProfiles, gone);
    if (riProfile != nullptr) {
        Model.SetRiProfile(riProfile);
        Model.SetActiveParameterSource(SourceCode(TParameterSource::RichardsonProfile));
        return;
    }
    TMapObject* speedSensor = Model.GetUStarSensor();
    const auto speedSensors = GivenSpeedSensors();
    if (speedSensor == gone || !Contains(speedSensors, speedSensor))
        speedSensor = FirstOtherThan(speedSensors, gone);
    if (speedSensor != nullptr) {
        Model.SetUStarSensor(speedSensor);
        Model.SetActiveParameterSource(SourceCode(TParameterSource::SpeedSensor));
        return;
    }
    // Nothing is left to measure the parameters, so they become given values.
    Model.SetActiveParameterSource(SourceCode(TParameterSource::Given));
}

void TSurfaceLayerSourceSelection::UpdateParametersAutomatically(TMapObject* s, const TSensorEvent& event)
{
    // A new speed sensor takes over only from given values, because it ranks below the sonic and
    // the profiles.
    if (IsSpeedSensorKind(s->Kind)) {
        if (event.Available) {
            if (Model.ActiveParameterSource == TParameterSource::Given) {
                Model.SetUStarSensor(s);
                Model.SetActiveParameterSource(SourceCode(TParameterSource::SpeedSensor));
            }
            // Tested again after the switch above, so it also covers the sensor just chosen.
            // UpdateSourceErrors at the end of this branch sets the same code by its finer rule,
            // which leaves out sensors that a profile fits.
            if (Model.ActiveParameterSource == TParameterSource::SpeedSensor)
                Model.SetWarningCode(TMOSurfaceLayerModel::SpeedSensorSourceCode, GivenSpeedSensors().size() >= 2);
        } else if (event.Unavailable && Model.ActiveParameterSource == TParameterSource::SpeedSensor) {
            Model.SetWarningCode(TMOSurfaceLayerModel::SpeedSensorSourceCode, GivenSpeedSensors().size() >= 2);
            // Losing a sensor that was not the chosen one changes no source. If the chosen one
            // goes, the next takes its place, and without a next the parameters become given.
            if (s == Model.GetUStarSensor()) {
                TMapObject* next = FirstOtherThan(GivenSpeedSensors(), s);
                Model.SetUStarSensor(next);
                if (next == nullptr)
                    Model.SetActiveParameterSource(SourceCode(TParameterSource::Given));
            }
        }
        UpdateSourceErrors();
        return;
    }
    if (s->Kind == TKind::SonicAnemometer) {
        // A sonic already in use stays in use: a second one is only noted as ignored.
        const auto sonics = GivenSensors(TKind::SonicAnemometer);
        if (event.Available) {
            // The sonic outranks whatever is in use. Unlike AutoSelectParameterSources, this does
            // not empty the other lists, so FallBackFromSonic can later return to the profile or
            // speed sensor selected before.
            if (Model.ActiveParameterSource != TParameterSource::Sonic) {
                Model.SetSonicAnemometer(s);
                Model.SetActiveParameterSource(SourceCode(TParameterSource::Sonic));
            } else {
                Model.SetWarningCode(TMOSurfaceLayerModel::SonicSourceCode, sonics.size() >= 2);
            }
            Model.SetStabilityMode(3);
        } else if (event.Unavailable && Model.ActiveParameterSource == TParameterSource::Sonic) {
            Model.SetWarningCode(TMOSurfaceLayerModel::SonicSourceCode, sonics.size() >= 2);
            // Another usable sonic comes before all other kinds of source.
            if (TMapObject* next = FirstOtherThan(sonics, s))
                Model.SetSonicAnemometer(next);
            else
                FallBackFromSonic(s);
        }
        return;
    }
    // Profiles: a sonic in use keeps its place; otherwise the profiles and speed sensors by priority.
    if (Model.ActiveParameterSource != TParameterSource::Sonic)
        AutoSelectParameterSources();
}

void TSurfaceLayerSourceSelection::UpdateDirectionAutomatically(TMapObject* s, const TSensorEvent& event)
{
    if (s->Kind == TKind::StandardAnemometer || s->Kind == TKind::WindVane) {
        if (event.Available) {
            // The first sensor to arrive replaces the given direction directly. If sensors are
            // already in use, the selection is made again, so a new anemometer joins a vane when
            // directions are averaged and otherwise leaves the vane in place.
            if (Model.DirectionSource == TDirectionSource::Given) {
                Model.DirectionSensors.assign(1, s);
                Model.SetDirectionSource(SourceCode(TDirectionSource::Sensors));
            } else {
                AutoSelectDirectionSources();
            }
        } else if (event.Unavailable && Contains(Model.DirectionSensors, s)) {
            // The remaining sensors stay in use as they are. Only an empty list leads to a new
            // selection, which marks the model invalid itself.
            std::erase(Model.DirectionSensors, s);
            if (!Model.DirectionSensors.empty()) {
                Model.SetValid(false);
                UpdateSourceErrors();
            } else {
                AutoSelectDirectionSources();
            }
            Model.MarkChanged(TMOSurfaceLayerModel::SourceListChanged, true);
        }
        return;
    }
    if (s->Kind != TKind::SonicAnemometer)
        return;
    // The sonic that gives the parameters gives the direction too, alone, whether or not directions are
    // averaged.
    const auto sonics = GivenSensors(TKind::SonicAnemometer);
    TMapObject* parameterSonic = Model.GetSonicAnemometer();
    // FallBackFromSonic does not replace the model's sonic, so the model may still name the one
    // that has just gone. It must not be taken for the parameter sonic then.
    if (parameterSonic == s && !Contains(sonics, s))
        parameterSonic = nullptr;
    // Needed for the changes of a single statistic below, which come without the Available flag.
    const bool given = s->GivenMode == 0 && s->Enabled && !s->BeingDestroyed;
    if (event.Available) {
        TMapObject* sonic = parameterSonic != nullptr ? parameterSonic : s;
        Model.DirectionSensors.assign(1, sonic);
        Model.SetDirectionSource(SourceCode(TDirectionSource::Sensors));
        Model.SetValid(false);
    } else if (event.Unavailable) {
        if (parameterSonic != nullptr) {
            Model.DirectionSensors.assign(1, parameterSonic);
        } else {
            const auto vanes = GivenSensors(TKind::WindVane);
            const auto anemometers = GivenSensors(TKind::StandardAnemometer);
            // With fewer than two vanes and anemometers, the first remaining sensor is taken
            // directly, another sonic before a vane and a vane before an anemometer. With two or
            // more, AutoSelectDirectionSources decides, as it takes averaging into account.
            if (vanes.size() + anemometers.size() < 2) {
                Model.DirectionSensors.clear();
                for (const auto* group : {&sonics, &vanes, &anemometers})
                    if (Model.DirectionSensors.empty())
                        if (TMapObject* first = FirstOtherThan(*group, s))
                            Model.DirectionSensors.push_back(first);
            } else {
                AutoSelectDirectionSources();
            }
        }
        // Covers all the ways through this branch. If no sensor was found the direction becomes
        // given.
        Model.SetDirectionSource(
            SourceCode(Model.DirectionSensors.empty() ? TDirectionSource::Given : TDirectionSource::Sensors));
        Model.SetValid(false);
        Model.MarkChanged(TMOSurfaceLayerModel::SourceListChanged, true);
    } else if (event.StatisticGiven >= 0) {
        // A statistic switched to given matters for the direction only if the sonic itself is
        // usable.
        if (given && Model.DirectionSource == TDirectionSource::Given) {
            Model.DirectionSensors.assign(1, s);
            Model.SetDirectionSource(SourceCode(TDirectionSource::Sensors));
        } else if (given) {
            AutoSelectDirectionSources();
        }
    } else if (event.StatisticCalculated >= 0) {
        // A statistic switched to calculated takes the sonic's direction away only if the sonic as
        // a whole is no longer given.
        if (s->GivenMode != 0 && Contains(Model.DirectionSensors, s))
            AutoSelectDirectionSources();
    }
    UpdateSourceErrors();
}

void TSurfaceLayerSourceSelection::UpdateParametersManually(TMapObject* s, const TSensorEvent& event)
{
    // With manual selection the kind of source stays as the user set it, and only the sensor
    // behind it is filled in or replaced. The replacement may be null, which UpdateSourceErrors
    // reports as a missing source.
    if (Model.UStarSource == TUStarSource::SpeedSensor && IsSpeedSensorKind(s->Kind)) {
        if (event.Available && Model.GetUStarSensor() == nullptr)
            Model.SetUStarSensor(s);
        else if (event.Unavailable && s == Model.GetUStarSensor())
            Model.SetUStarSensor(FirstOtherThan(GivenSpeedSensors(), s));
    }
    if (s->Kind == TKind::Profile) {
        if (Model.UStarSource == TUStarSource::RichardsonProfile ||
            Model.StabilitySource == TStabilitySource::RichardsonProfile) {
            // Membership in the current list decides here. A listed profile fills an empty place,
            // and a selected one that has dropped out of the list, for instance through a change
            // of its type, gives way to the first other.
            const auto profiles = RiProfileList();
            if (Model.GetRiProfile() == nullptr && Contains(profiles, s))
                Model.SetRiProfile(s);
            else if (s == Model.GetRiProfile() && !Contains(profiles, s))
                Model.SetRiProfile(FirstOtherThan(profiles, s));
        }
        if (Model.UStarSource == TUStarSource::SpeedProfile || Model.ZoSource == TZoSource::SpeedProfile ||
            Model.StabilitySource == TStabilitySource::SpeedProfile) {
            const auto profiles = SpeedProfileList();
            if (Model.GetSpeedProfile() == nullptr && Contains(profiles, s))
                Model.SetSpeedProfile(s);
            else if (s == Model.GetSpeedProfile() && !Contains(profiles, s))
                Model.SetSpeedProfile(FirstOtherThan(profiles, s));
        }
    }
    if ((Model.UStarSource == TUStarSource::Sonic || Model.ZoSource == TZoSource::Sonic ||
         Model.StabilitySource == TStabilitySource::Sonic) &&
        s->Kind == TKind::SonicAnemometer) {
        const auto sonics = GivenSensors(TKind::SonicAnemometer);
        // A new sonic fills an empty place but does not displace the one selected by the user.
        if (event.Available && Model.GetSonicAnemometer() == nullptr && Contains(sonics, s))
            Model.SetSonicAnemometer(s);
        else if (event.Unavailable && s == Model.GetSonicAnemometer())
            Model.SetSonicAnemometer(FirstOtherThan(sonics, s));
    }
}

void TSurfaceLayerSourceSelection::UpdateDirectionManually(TMapObject* s, const TSensorEvent& event)
{
    // This update removes sensors and does not add or replace them. If the last one goes, the
    // source stays with the sensors and UpdateSourceErrors reports it as missing.
    if (Model.DirectionSource != TDirectionSource::Sensors || !Contains(Model.DirectionSensors, s))
        return;
    // A switch of one statistic can also reveal that the sonic as a whole has left given mode, and
    // its direction is lost with it.
    const bool sonicLost = s->Kind == TKind::SonicAnemometer && event.StatisticCalculated >= 0 && s->GivenMode != 0;
    if (!event.Unavailable && !sonicLost)
        return;
    std::erase(Model.DirectionSensors, s);
    UpdateSourceErrors();
    Model.SetValid(false);
    Model.MarkChanged(TMOSurfaceLayerModel::SourceListChanged, true);
}

void TSurfaceLayerSourceSelection::UpdateStatisticsManually(TMapObject* s, const TSensorEvent& event)
{
    // Both arrays are indexed by component in the order sigma u, v, w, matching the numbers in the
    // event.
    std::vector<TMapObject*>* lists[] = {&Model.SigmaUSensors, &Model.SigmaVSensors, &Model.SigmaWSensors};
    const uint8_t sources[] = {Model.SigmaUSource, Model.SigmaVSource, Model.SigmaWSource};
    bool removed = false;
    for (int component = 0; component < 3; ++component) {
        std::vector<TMapObject*>& list = *lists[component];
        // Only the first sensor of a list counts as in use. A sensor that now calculates sigma v
        // (component 1) is taken out of that list alone, while one that has become unavailable
        // leaves all the lists it heads.
        if ((sources[component] == TSigmaSource::StatisticsSensor || sources[component] == TSigmaSource::Sonic) &&
            FirstOf(list) == s && (event.Unavailable || event.StatisticCalculated == component)) {
            std::erase(list, s);
            removed = true;
        }
    }
    if (!removed)
        return;
    UpdateSourceErrors();
    Model.SetValid(false);
    Model.MarkChanged(TMOSurfaceLayerModel::SourceListChanged, true);
}

void TSurfaceLayerSourceSelection::OnSensorChanged(TMapObject* s, uint8_t c)
{
    if (s == nullptr || !ClockIdle())
        return;
    const TSensorEvent event = ClassifyChange(s, c);
    // Most changes of a sensor, such as a new height, set none of the four and do not touch the
    // selection.
    if (!event.Available && !event.Unavailable && event.StatisticGiven < 0 && event.StatisticCalculated < 0)
        return;
    // The parameters must be updated before the direction, because UpdateDirectionAutomatically
    // reads the sonic that this step may just have chosen.
    if (Model.AutoParameterSources)
        UpdateParametersAutomatically(s, event);
    else
        UpdateParametersManually(s, event);
    if (Model.AutoStatisticsSources)
        AutoSelectStatisticsSources();
    else
        UpdateStatisticsManually(s, event);
    if (Model.AutoDirectionSources)
        UpdateDirectionAutomatically(s, event);
    else
        UpdateDirectionManually(s, event);
}

void TSurfaceLayerSourceSelection::ReactToSourceChange(TMapObject* s, uint8_t c, bool parameters, bool direction,
                                                       bool statistics)
{
    // Does the same as OnSensorChanged for the groups the caller asks for. The sensor must not be
    // null here, since it is read without a test.
    const TSensorEvent event = ClassifyChange(s, c);
    if (!event.Available && !event.Unavailable && event.StatisticGiven < 0 && event.StatisticCalculated < 0)
        return;
    // Automatic selection follows one change at a time: what is in use stays unless it went.
    if (parameters) {
        if (Model.AutoParameterSources)
            UpdateParametersAutomatically(s, event);
        else
            UpdateParametersManually(s, event);
    }
    if (statistics) {
        if (Model.AutoStatisticsSources)
            AutoSelectStatisticsSources();
        else
            UpdateStatisticsManually(s, event);
    }
    // Comes after the parameters for the same reason as in OnSensorChanged: the direction follows
    // the sonic that gives them.
    if (direction) {
        if (Model.AutoDirectionSources)
            UpdateDirectionAutomatically(s, event);
        else
            UpdateDirectionManually(s, event);
    }
    UpdateSourceErrors();
}

void TSurfaceLayerSourceSelection::RemoveFromSourceLists(const TMapObject* object)
{
    // Compares pointers without reading the object, so it can be called while the object is being
    // destroyed. It goes past the setters and neither marks the model invalid nor renews the error
    // codes, so that is left to the caller.
    for (auto* list : {&Model.UStarSensors, &Model.DirectionSensors, &Model.SigmaUSensors, &Model.SigmaVSensors,
                       &Model.SigmaWSensors, &Model.SonicAnemometers, &Model.SpeedProfiles, &Model.RiProfiles})
        std::erase(*list, object);
}
