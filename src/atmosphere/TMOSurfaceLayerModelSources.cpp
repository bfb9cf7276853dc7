/*
 * Decides where the model takes friction velocity, roughness, stability, wind direction and the
 * three sigmas from, and keeps channel flags, warnings, errors and validity in step with that
 * choice. A source setter returns early when nothing changes, otherwise stores the new code before
 * it calls anything else, since some setters call each other. The sensor and profile lists are set
 * separately from the source codes, by hand or by the automatic selection in SourceSelection.
 * Changes in other objects arrive in ObjectChanged, which lets SourceSelection react first and
 * then recalculates or invalidates what depended on the sender.
 */
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TMOSurfaceLayerModelDetail.h"

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TProfile.h"
#include "atmosphere/TProfileResults.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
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
    // The channel counts as computed for every source but Given. The warning below is set or
    // cleared on the same test, so the two can't disagree after a change.
    SetUStarChannelComputed(source != TUStarSource::Given ? 1 : 0);
    SetWarningCode(UStarSpecifiedWarning, source == TUStarSource::Given);
    UpdateSourceErrors();
    MarkChanged(ChannelComputedChanged, true);
    SetValid(false);
}

void TMOSurfaceLayerModel::SetZoSource(uint8_t source)
{
    // SetActiveParameterSource calls this setter and may be called from it. The early return
    // together with storing ZoSource before the switch ends that circle: a nested call with the
    // same code stops here.
    if (source == ZoSource)
        return;
    ZoSource = source;
    TGroundSurface* surface = GetMapSurface();
    switch (static_cast<TZoSource>(source)) {
    case TZoSource::Given:
        // The unknown mark is cleared before the ground's Zo is taken, because ObjectChanged also
        // treats the ground's Zo as given only while RoughnessUnknown is 0.
        if (surface != nullptr) {
            surface->SetRoughnessUnknown(false);
            TakeGroundZo();
        }
        PublishGivenGroundZo();
        // A combined choice that fits a profile for Zo no longer agrees with a given Zo, so it is
        // exchanged for its counterpart. The profile case below does the reverse.
        if (ActiveParameterSource == TParameterSource::SpeedProfile)
            SetActiveParameterSource(SourceCode(TParameterSource::SpeedProfileGivenZo));
        break;
    case TZoSource::SpeedProfile:
        // Only the automatic choice marks the ground's roughness unknown here. With manual sources
        // the ground keeps the state it had.
        if (surface != nullptr && AutoParameterSources)
            surface->SetRoughnessUnknown(true);
        if (ActiveParameterSource == TParameterSource::SpeedProfileGivenZo)
            SetActiveParameterSource(SourceCode(TParameterSource::SpeedProfile));
        break;
    default:
        // Unlike the profile case, the remaining sources mark the roughness unknown whether or not
        // the choice is automatic.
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

// There is no early return here, unlike in the other source setters. The computed flag depends on
// whether DirectionSensors is empty, not on the source, so it must be refreshed even when the
// source stays the same: if the list went from empty to one sensor, a repeated call with the old
// source still moves the flag from 0 to 1.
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

// Shared by the three sigmas, which pass their own source and flag by reference along with the
// matching channel index. Codes 0 and 2 make the channel computed, other codes do not.
void TMOSurfaceLayerModel::SetSigmaSource(uint8_t& source, uint8_t value, uint8_t& computedFlag, int channelIndex)
{
    if (value == source)
        return;
    source = value;
    UpdateSourceErrors();
    MarkChanged(SourceChanged, true);
    SetComputedFlag(computedFlag, (value == 0 || value == 2) ? 1 : 0, channelIndex);
    // Needed although SetComputedFlag invalidates too: with the flag at 1, a change from source 0
    // to 2 leaves the flag alone and SetComputedFlag returns early.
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

// Spreads one combined choice over the u*, Zo and stability sources. A value outside 0 to 5, such
// as the -1 used for manual sources, is only stored and leaves the three sources as they are.
void TMOSurfaceLayerModel::SetActiveParameterSource(int8_t source)
{
    if (source == ActiveParameterSource)
        return;
    // Must be stored before the setters below run, because SetZoSource reads it to decide whether
    // to switch the combined choice itself.
    ActiveParameterSource = source;
    // u*, Zo and stability source of each combined choice.
    static constexpr uint8_t Sources[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 1, 2}, {4, 2, 3}, {3, 0, 2}};
    if (source >= 0 && source <= 5) {
        // Choice 3 gives u* source 3, Zo source 1 and stability source 2. Choice 5 differs from it
        // only in the Zo source, which is 0.
        const uint8_t* row = Sources[source];
        SetUStarSource(row[0]);
        SetZoSource(row[1]);
        SetStabilitySource(row[2]);
    }
    // The setters above may all have returned early, or not have run at all for -1, so the errors
    // are refreshed here in any case.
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
    // Switching off sets the combined choice to -1, which keeps the sources last picked in force
    // until something else sets them.
    if (on)
        AutoSelectParameterSources();
    else
        SetActiveParameterSource(-1);
    ResetInvalidParameters(false);
    // The three automatic switches share one warning, so each works it out from all three flags.
    // Turning this one back on does not clear it while direction or statistics are still manual.
    SetWarningCode(ManualSourcesWarning, !AutoParameterSources || !AutoDirectionSources || !AutoStatisticsSources);
    MarkChanged(AutoSourcesChanged, true);
}

void TMOSurfaceLayerModel::SetAutoDirectionSources(bool on)
{
    if (on == AutoDirectionSources)
        return;
    AutoDirectionSources = on;
    if (on) {
        // The old sensors are dropped so that the selection starts from an empty list. Switching
        // off leaves the list as the automatic choice last filled it.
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
    // Set before the selection runs, because SetSigmaSensor derives the source code from the
    // sensor only while this flag is on.
    AutoStatisticsSources = on;
    if (on)
        AutoSelectStatisticsSources();
    ResetInvalidParameters(false);
    SetWarningCode(ManualSourcesWarning, !AutoParameterSources || !AutoDirectionSources || !AutoStatisticsSources);
    MarkChanged(AutoSourcesChanged, true);
}

// All computed flags change through here. The flag comes in by reference and its address is handed
// to the channel and the data bus, so callers must pass the model's own member and not a local
// copy.
void TMOSurfaceLayerModel::SetComputedFlag(uint8_t& flag, uint8_t value, int channelIndex)
{
    if (value == flag)
        return;
    flag = value;
    // Without a channel the flag is still stored and the change announced; only the channel and
    // bus steps are skipped.
    if (TDataChannel* channel = Channels[static_cast<std::size_t>(channelIndex)]) {
        channel->SetGivenFlag(&flag);
        // The u* channel reaches the bus only while the project sends notices. The other channels
        // are passed on without that condition.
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
    // No sensor where none was chosen is no change: the automatic choice runs at every opening of the
    // dialog and must not mark an untouched project changed.
    if (object == nullptr ? list.empty() : std::find(list.begin(), list.end(), object) != list.end())
        return;
    // After a change the list holds one object, or none for null. An object already in the list
    // leaves it untouched, so choosing B when the list is {A, B} keeps both entries.
    list.clear();
    if (object != nullptr)
        list.push_back(object);
    UpdateSourceErrors();
    MarkChanged(code, true);
}

// Stores the sensor and, while the statistics are chosen automatically, derives the source code
// from what its kind measures. With manual statistics only the list changes and the source stays
// as it was set.
void TMOSurfaceLayerModel::SetSigmaSensor(std::vector<TMapObject*>& list, TMapObject* sensor, uint8_t& source,
                                          uint8_t& computedFlag, int channelIndex)
{
    SetSourceList(list, sensor, SourceListChanged);
    if (!AutoStatisticsSources)
        return;
    // The source of the statistic: 2 a sensor that gives the wind speed with it (a sonic anemometer), 1 one
    // that gives the statistics alone (a wind statistics sensor).
    uint8_t value = 0;
    // A null sensor, or one whose kind does not measure wind statistics, keeps the value 0. A kind
    // that measures statistics and speed gives 2, and SetSigmaSource then marks the channel
    // computed; statistics alone give 1, which marks it not computed.
    if (sensor != nullptr && SensorKindMeasures(sensor->Kind, TMeasured::WindStatistics))
        value = SensorKindMeasures(sensor->Kind, TMeasured::WindSpeed) ? 2 : 1;
    // Runs even when the list did not change, so a source code that no longer fits the sensor is
    // still brought in line.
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
    // The comparison includes the order, so the same sensors in another order count as a change.
    if (sensors == DirectionSensors)
        return;
    // Only the list is replaced here. SetDirectionSource derives the channel's computed flag from
    // it, so that setter has to run after the new list is in place.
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
    // This list is announced with ParameterChanged, while the other source lists use
    // SourceListChanged.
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

// ---- Source selection --------------------------------------------------------------------------------

void TMOSurfaceLayerModel::UpdateSourceErrors()
{
    // The setters above call this after they have stored their new value, so that the check works
    // on the new state.
    SourceSelection.UpdateSourceErrors();
}

void TMOSurfaceLayerModel::UpdateIgnoredWarnings()
{
    SourceSelection.UpdateIgnoredWarnings();
}

void TMOSurfaceLayerModel::AutoSelectParameterSources()
{
    SourceSelection.AutoSelectParameterSources();
}

void TMOSurfaceLayerModel::AutoSelectDirectionSources()
{
    SourceSelection.AutoSelectDirectionSources();
}

void TMOSurfaceLayerModel::AutoSelectStatisticsSources()
{
    SourceSelection.AutoSelectStatisticsSources();
}

void TMOSurfaceLayerModel::OnSensorChanged(TMapObject* sensor, uint8_t code)
{
    SourceSelection.OnSensorChanged(sensor, code);
}

// ---- Reactions to other objects ---------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TMOSurfaceLayerModel>()
{
    // Starts from what the base class wants to hear, because ObjectChanged passes each notice on
    // to it first. A code newly handled in ObjectChanged has to be covered here too, unless its
    // sender is of a kind followed in every change or the base already asks for it.
    TChangeInterest heard = HeardChangesOf<TWindModel>();
    // The wind sensors and profiles it may read are followed in every change.
    heard
        .HearAllFrom({TKind::StandardAnemometer, TKind::CupAnemometer, TKind::SonicAnemometer, TKind::WindVane,
                      TKind::WindStatisticsSensor, TKind::Profile})
        .Hear({ChangeCode::Removed, TGroundSurface::ZoChanged, TGroundSurface::ZoUnitChanged, TCompass::AngleChanged,
               ChangeCode::ValidSwitched, TTemperatureField::TemperatureChanged, TTemperatureField::UnitsChanged,
               TTemperatureField::ValidityChanged, ChangeCode::GivenModeSwitched, TWindField::SensorListsChanged});
    return heard;
}

void TMOSurfaceLayerModel::SelectSourcesAfterWindSensorChange(TMapObject* sensor, uint8_t code)
{
    // Sources are reselected only while the clock is idle, so a sensor that changes during a run
    // does not swap the model's inputs midway.
    if (sensor == nullptr || !SourceSelection.ClockIdle())
        return;
    // What the sensor's kind measures says which of the model's sources it may be.
    const uint8_t kind = sensor->Kind;
    // The three answers mark the sensor as a candidate for speed, direction and statistics in that
    // order. A kind that measures speed and direction but no statistics passes true, true, false.
    SourceSelection.ReactToSourceChange(sensor, code, SensorKindMeasures(kind, TMeasured::WindSpeed),
                                        SensorKindMeasures(kind, TMeasured::WindDirection),
                                        SensorKindMeasures(kind, TMeasured::WindStatistics));
}

void TMOSurfaceLayerModel::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TWindModel::ObjectChanged(sender, code);
    // The model's own notices end here after the base class has had them; reacting to them would
    // let its setters trigger further reactions to themselves.
    if (sender == nullptr || sender == this)
        return;
    if (Project != nullptr && Project->NotifyChanges) {
        // Nested notices (the model's own setters notify) keep the sensor that is arriving.
        TMapObject* const outerArriving = SourceSelection.Arriving;
        // Arriving is put back after the switch, so the cases must leave with break. A return
        // inside one of them would leave this sensor marked as arriving.
        if (code == ChangeCode::Added)
            SourceSelection.Arriving = sender;
        const bool editing = SourceSelection.ClockIdle();
        const bool given = sender->GivenMode == 0;
        // These codes change where or how a sensor measures rather than the value it shows. There
        // is nothing to read again at once, so they only make the results invalid.
        const bool outdating = code == ChangeCode::Moved || code == TSensorReadout::HeightChanged ||
            code == TSensorReadout::HeightUnitChanged || code == TWindStatisticsReadout::ComponentModeChanged;
        switch (static_cast<TKind>(sender->Kind)) {
        case TKind::StandardAnemometer:
        case TKind::CupAnemometer:
        case TKind::SonicAnemometer:
        case TKind::WindVane: {
            const uint8_t kind = sender->Kind;
            SelectSourcesAfterWindSensorChange(sender, code);
            // SourceSelection has already seen the change. A sensor whose own values are computed
            // is no input, so nothing further is recalculated or invalidated for it in this case.
            if (!given)
                break;
            // A sensor the model reads is read again at once while editing; the results go out of date.
            if (code == TWindDirectionReadout::DirectionChanged && kind != TKind::CupAnemometer) {
                // Both tests are needed, because the list keeps its sensors while another
                // direction source is selected.
                if (DirectionSource == TDirectionSource::Sensors && Contains(DirectionSensors, sender)) {
                    if (editing)
                        CalculateDirection();
                    // A fresh direction alone does not bring the rest of the results up to date,
                    // so they become invalid even after the recalculation.
                    SetValid(false);
                }
            } else if ((code == TWindSpeedReadout::SpeedChanged || code == TWindSpeedReadout::SpeedUnitChanged) &&
                       kind != TKind::WindVane) {
                // Only the sensor that GetUStarSensor returns counts. A speed change in another
                // anemometer leaves u* and the validity alone here.
                if (UStarSource == TUStarSource::SpeedSensor && sender == GetUStarSensor()) {
                    if (editing)
                        CalculateUStarFromSpeed();
                    SetValid(false);
                }
            } else if (outdating || (code == TSonicReadout::StatisticChanged && kind == TKind::SonicAnemometer)) {
                // No check is made whether the model reads this sensor: moving any given sensor of
                // these kinds makes the results invalid.
                SetValid(false);
            }
            break;
        }
        case TKind::WindStatisticsSensor:
            // This case calls ReactToSourceChange directly, so it needs its own test for editing.
            // The sensor is offered as a source of statistics only.
            if (editing)
                SourceSelection.ReactToSourceChange(sender, code, false, false, true);
            if (SigmaUSource == TSigmaSource::StatisticsSensor || SigmaVSource == TSigmaSource::StatisticsSensor ||
                SigmaWSource == TSigmaSource::StatisticsSensor) {
                // For a changed statistic, channel indexes 103 to 105 become components 0 to 2, so
                // 104 asks GivesStatistic about component 1. Other indexes are ignored.
                if (code == ChangeCode::GivenModeSwitched || outdating) {
                    SetValid(false);
                } else if (code == TWindStatisticsReadout::StatisticChanged && sender->CurrentChannelIndex >= 103 &&
                           sender->CurrentChannelIndex <= 105 &&
                           GivesStatistic(sender, sender->CurrentChannelIndex - 103)) {
                    SetValid(false);
                }
                // An existing statistics error is tested again after each notice. Ratios of 2.5
                // and 1.25 give 3.125 and clear it, while 0.9 and 1.0 give 0.9 and keep it. The
                // error is not raised for the first time here.
                if (ErrorCodes.Has(StatisticsError)) {
                    StatisticsValid = SigmaURatio * SigmaWRatio >= 1.0;
                    SetValid(false);
                    SetErrorCode(StatisticsError, !StatisticsValid);
                }
            }
            break;
        case TKind::Profile:
            if (editing)
                SourceSelection.ReactToSourceChange(sender, code, true, false, false);
            // Any profile counts, not just the chosen one, but only while u*, Zo or stability is
            // taken from a speed profile.
            if ((code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched ||
                 code == TProfile::SensorsCollected || code == TProfile::ModeChanged || code == ChangeCode::Moved) &&
                (UStarSource == TUStarSource::SpeedProfile || ZoSource == TZoSource::SpeedProfile ||
                 StabilitySource == TStabilitySource::SpeedProfile))
                SetValid(false);
            break;
        case TKind::MapSurface:
            // A surface that is being destroyed is not read any more.
            if (TGroundSurface::IsZoChange(code) && !sender->BeingDestroyed) {
                const auto* surface = dynamic_cast<const TGroundSurface*>(sender);
                // While the roughness is marked unknown the model does not take its Zo from the
                // ground, so a change there is ignored.
                if (surface != nullptr && surface->RoughnessUnknown == 0) {
                    // A given Zo is the ground's as it stands: the model and its state take it at once.
                    TakeGroundZo();
                    PublishGivenGroundZo();
                    SynchronizeStability();
                    MarkChanged(StabilityChanged, true);
                    SetValid(false);
                }
            }
            break;
        case TKind::Compass:
            if (code == TCompass::AngleChanged)
                SetValid(false);
            break;
        case TKind::TemperatureField: {
            // The screen temperature feeds the model only while the user gives it; while sensors are used
            // the field writes the model's own estimate back into it every step, which must not outdate
            // the model in the middle of that step.
            const auto* field = dynamic_cast<const TTemperatureField*>(sender);
            // A sender that fails the cast counts as not given, so its temperature changes are
            // ignored.
            const bool screenGiven = field != nullptr && field->UseSensors == 0;
            // A field that turns invalid outdates the model whether or not it uses sensors; one
            // that turns valid again does not.
            if ((code == ChangeCode::ValidSwitched && !sender->IsValid()) ||
                ((code == TTemperatureField::TemperatureChanged || code == TTemperatureField::UnitsChanged ||
                  code == TTemperatureField::ValidityChanged) &&
                 screenGiven) ||
                (code == ChangeCode::GivenModeSwitched && sender->CurrentChannelIndex == 51))
                SetValid(false);
            break;
        }
        case TKind::WindField:
            if (code == TWindField::SensorListsChanged)
                UpdateSourceErrors();
            break;
        default: break;
        }
        // The first measured anemometer drives the present-conditions class.
        if (StabilityMode == 0 &&
            (code == TWindSpeedReadout::SpeedChanged || code == TSensorReadout::HeightChanged ||
             code == TWindSpeedReadout::SpeedUnitChanged || code == TSensorReadout::HeightUnitChanged) &&
            sender == FirstMeasuredAnemometer()) {
            // The class follows this anemometer whatever the stability source is, but the results
            // become invalid only when that source is Given.
            UpdateClassFromConditions();
            MarkChanged(StabilityChanged, true);
            if (StabilitySource == TStabilitySource::Given)
                SetValid(false);
        }
        // Gives a surrounding notice its own arriving sensor back, or null when there was none.
        SourceSelection.Arriving = outerArriving;
    }
    // A deleted object never stays in a list, even when it went during a run.
    if (code == ChangeCode::Removed)
        SourceSelection.RemoveFromSourceLists(sender);
}
