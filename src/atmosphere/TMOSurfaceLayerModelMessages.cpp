/*
 * Turns the state of the surface-layer model into text for the user: error, warning and notice
 * lines, and a summary with parameter values and data sources. The three Append methods translate
 * codes already set in ErrorCodes, WarningCodes and NoticeCodes, and consult the source selection
 * only to choose the wording or to count sensors. WriteSummary lists the channels of the bus and,
 * when ShowDataSources is set, goes on to WriteDataSources, which names the object behind each
 * quantity with the help of ProfileSourceText. The codes, validity flags and sensor lists must
 * therefore be up to date before these methods are called.
 */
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

// ---- Messages -----------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::AppendErrorMessages(TStringList& list) const
{
    // Each line starts with the model's name and carries the model as its object, so the texts
    // passed in begin with a colon. The codes are tested independently, and one call can add
    // several lines.
    const auto add = [&](const std::string& text) { list.AddObject(Name + text, this); };
    // The code says only that something failed; the validity flags tell which quantity, and each
    // one that is false gets its own line.
    if (ErrorCodes.Has(StatisticsError)) {
        if (!UStarValid)
            add(": U* not valid.");
        if (!ZoValid)
            add(": Zo not valid.");
        if (!MOLengthValid)
            add(": L  not valid.");
        if (!DirectionValid)
            add(": direction not valid.");
        if (!StatisticsValid)
            add(": Schwartz inequality violated in wind statistics.");
    }
    if (ErrorCodes.Has(StatisticsSensorSourceCode)) {
        static constexpr const char* Lower[] = {"sigma U", "sigma V", "sigma W"};
        static constexpr const char* Upper[] = {"Sigma U", "Sigma V", "Sigma W"};
        const uint8_t sources[] = {SigmaUSource, SigmaVSource, SigmaWSource};
        const TMapObject* selected[] = {GetSigmaUSensor(), GetSigmaVSensor(), GetSigmaWSensor()};
        // There are two kinds of shortage: no sensor on the map gives the component, or one exists
        // but none is selected. The first kind takes precedence over the second.
        bool missingOnMap[3] = {false, false, false};
        bool anyMissing = false;
        for (int i = 0; i < 3; ++i) {
            // Only a component whose source is a statistics sensor can be missing; one that uses
            // ratios or a sonic never counts here.
            missingOnMap[i] =
                sources[i] == TSigmaSource::StatisticsSensor && SourceSelection.StatisticsSensorsGiving(i).empty();
            anyMissing = anyMissing || missingOnMap[i];
        }
        // If sigma U has no sensor on the map and sigma V merely has none selected, only the sigma
        // U line appears. The selection line for sigma V follows once the map shortage is gone.
        if (!anyMissing) {
            bool any = false;
            for (int i = 0; i < 3; ++i)
                if (sources[i] == TSigmaSource::StatisticsSensor && selected[i] == nullptr) {
                    add(std::string(": no ") + Lower[i] + " sensor selected; required by present mode.");
                    any = true;
                }
            // The code is set but no single component explains it, so a general line is given
            // rather than none.
            if (!any)
                add(": wind statistics mode not matched by available sensor(s).");
        } else {
            for (int i = 0; i < 3; ++i)
                if (missingOnMap[i])
                    add(std::string(": no valid ") + Upper[i] + " sensor on map; required by present mode.");
        }
    }
    if (ErrorCodes.Has(StabilityError))
        add(StabilityMode == 4 ? ": specified Zi must exceed Zo." : ": specified stability is not valid.");
    if (ErrorCodes.Has(UStarRangeError))
        add(": U* outside allowed range");
    if (ErrorCodes.Has(SpeedSensorSourceCode))
        add(": no valid speed sensors on map; required by present mode.");
    if (ErrorCodes.Has(RiProfileSourceCode))
        add(": no Richardson number profiles on map; required by present mode.");
    if (ErrorCodes.Has(SpeedProfileSourceCode))
        add(": no valid profiles on map; required by present mode.");
    // The wording depends on whether the map holds a given-mode sonic at all: if it does, the user
    // has to select one, otherwise one has to be added.
    if (ErrorCodes.Has(SonicSourceCode))
        add(SourceSelection.GivenSensors(TKind::SonicAnemometer).empty()
                ? ": no valid sonic anemometers on map; required by present mode."
                : ": no sonic anemometers selected; required by present mode.");
    if (ErrorCodes.Has(DirectionSensorSourceCode)) {
        // Cup anemometers are left out of this test because they measure speed and not direction.
        const bool sensorsExist = !SourceSelection.GivenSensors(TKind::SonicAnemometer).empty() ||
            !SourceSelection.GivenSensors(TKind::StandardAnemometer).empty() ||
            !SourceSelection.GivenSensors(TKind::WindVane).empty();
        // The request to select sensors makes sense only when the user does the selecting and
        // there is something to select. With automatic direction sources the line about the map is
        // used even if sensors exist.
        add(!AutoDirectionSources && sensorsExist ? ": no direction sensors selected; required by present mode."
                                                  : ": no valid direction sensors on map; required by present mode.");
    }
}

void TMOSurfaceLayerModel::AppendWarningMessages(TStringList& list) const
{
    // The warnings of the base class come first in the list.
    TWindModel::AppendWarningMessages(list);
    const auto add = [&](const std::string& text) { list.AddObject(Name + text, this); };
    // These counts cover the given-mode sensors on the map, whether or not the model uses them;
    // the lines below compare them with the model's own lists.
    const std::size_t sonics = SourceSelection.GivenSensors(TKind::SonicAnemometer).size();
    const std::size_t anemometers = SourceSelection.GivenSensors(TKind::StandardAnemometer).size();
    const std::size_t vanes = SourceSelection.GivenSensors(TKind::WindVane).size();
    const std::size_t cups = SourceSelection.GivenSensors(TKind::CupAnemometer).size();
    // The sum includes cups but not vanes, since a vane gives no speed. The direction warning
    // below does the reverse.
    if (WarningCodes.Has(UStarSpecifiedWarning))
        add(std::string(": U* is directly specified") +
            (sonics + anemometers + cups == 0 ? "; no sensor data available." : ""));
    if (WarningCodes.Has(DirectionSpecifiedWarning))
        add(std::string(": wind direction is directly specified") +
            (sonics + anemometers + vanes == 0 ? "; no sensor data available." : ""));
    if (WarningCodes.Has(StabilityWarning)) {
        // The size of L is tested before the mode, so L = -1.5 gives the line about a small length
        // even in mode 4.
        if (std::fabs(MOLength) < 2.0)
            add(": MO length is small.");
        else if (StabilityMode == 4)
            add(": specified Ri exceeded Ric; reset to 0.19.");
        else
            add(": specified MO Length (or equivalent) is unlikely to be valid.");
    }
    if (WarningCodes.Has(ManualSourcesWarning)) {
        std::string groups;
        // The test for all three groups has to come first, because every pair test below would
        // also match that case. Parameter and direction flags off with statistics on gives
        // "parameter and direction"; a single flag off falls through to the last branch.
        if (!AutoParameterSources && !AutoDirectionSources && !AutoStatisticsSources)
            groups = "all";
        else if (!AutoParameterSources && !AutoDirectionSources)
            groups = "parameter and direction";
        else if (!AutoDirectionSources && !AutoStatisticsSources)
            groups = "direction and statistics";
        else if (!AutoParameterSources && !AutoStatisticsSources)
            groups = "parameter and statistics";
        else
            groups = !AutoParameterSources ? "parameter" : !AutoDirectionSources ? "direction" : "statistics";
        add(": " + groups + " data sources are selected by user.");
    }
    if (WarningCodes.Has(SpeedSensorSourceCode))
        add(": one or more speed sensors are being ignored.");
    if (WarningCodes.Has(RiProfileSourceCode))
        add(": one or more Richardson number profiles are being ignored.");
    if (WarningCodes.Has(SpeedProfileSourceCode))
        add(": one or more wind speed profiles are being ignored.");
    if (WarningCodes.Has(SonicSourceCode)) {
        // The sizes are unsigned, so both are converted before the subtraction; otherwise a list
        // longer than the count would wrap to a huge number. With 3 sonics on the map and 1 in the
        // list, n is 2 and is written in words. One has its own sentence because of the singular.
        const long n = static_cast<long>(sonics) - static_cast<long>(SonicAnemometers.size());
        add(n == 1 ? std::string(": one given-mode sonic anemometer is being ignored.")
                   : ": " + CountText(n) + " given-mode sonic anemometers are being ignored.");
    }
    if (WarningCodes.Has(StatisticsSensorSourceCode))
        add(": one or more wind statistics sensors are being ignored.");
    // When sonics are the only direction sensors on the map, no line is added here. With 1 sonic,
    // 2 anemometers, 1 vane and 3 sensors in the list, n is 4 - 3 = 1.
    if (WarningCodes.Has(DirectionSensorSourceCode) && anemometers + vanes > 0) {
        const long n = static_cast<long>(sonics + anemometers + vanes) - static_cast<long>(DirectionSensors.size());
        add(n == 1 ? std::string(": one direction sensor is being ignored.")
                   : ": " + CountText(n) + " direction sensors are being ignored.");
    }
}

void TMOSurfaceLayerModel::AppendNoticeMessages(TStringList& list) const
{
    // As with the warnings, the base class adds its notices first.
    TWindModel::AppendNoticeMessages(list);
    if (NoticeCodes.Has(StabilityDefaultNotice))
        list.AddObject(Name + ": stability not changed from default.", this);
    if (NoticeCodes.Has(DirectionSensorSourceCode))
        list.AddObject(Name + ": direction calculated as average of data from specified sources.", this);
}

// ---- Summary ----------------------------------------------------------------------------------------

namespace {
// Line tags for WriteDataSources: they let the list tell a source that was found from one that is
// lacking.
constexpr int MissingSourceTag = 3;
constexpr int PresentSourceTag = 4;
} // namespace

void TMOSurfaceLayerModel::WriteSummary(TStringList& list) const
{
    list.Add(" " + GetDisplayName() + NameSeparatorText, HeadingLineTag);
    const TProjectState& flags = Session().Project;
    // Before any run or step has finished, the line reports the progress state, with paused taking
    // precedence over running and running over at rest. If none of these flags is set, no state
    // line is written.
    if (!flags.SimulationDone && !flags.SingleStepMode && !flags.StepCompleted) {
        if (flags.SimulationPaused)
            list.Add("Model is paused.", StateLineTag);
        else if (flags.SimulationRunning)
            list.Add("Model is running.", StateLineTag);
        else if (flags.SimulationAtRest)
            list.Add(ErrorCodes.Empty() ? "Model is ready." : "Model is not ready.", StateLineTag);
    } else if (IsValid()) {
        list.Add(RunCompletedText, StateLineTag);
    } else if (!flags.SimulationRunning) {
        // While a simulation is still running, a model that is not valid gets no line at all,
        // because its results may not be there yet.
        list.Add(StepCancelledText + NameSeparatorText, NotEnabledLineTag);
    }
    list.Add("Parameter values:", StateLineTag);
    // This method is const, but the channel text is fetched through a non-const pointer.
    auto* self = const_cast<TMOSurfaceLayerModel*>(this);
    for (int index = 0; index < DataBus->Count(); ++index) {
        TDataChannel* channel = DataBus->GetChannel(index);
        if (channel == nullptr)
            continue;
        // The suffix follows the channel's calculated state unless one of the cases below
        // overrides it. A null entry in Channels matches nothing, since null channels were skipped
        // above.
        const bool output = channel->IsCalculated();
        std::string separator = NameSeparatorText;
        std::string marker = output ? CalculatedSuffixText : GivenSuffixText;
        if (channel == Channels[DirectionChannelIndex]) {
            const bool sonicListed =
                std::any_of(DirectionSensors.begin(), DirectionSensors.end(),
                            [](const TMapObject* s) { return dynamic_cast<const TSonicReadout*>(s) != nullptr; });
            // A direction taken from one sensor that is not a sonic is simply that sensor's
            // reading, so it is marked as given. One vane gives the given suffix; two vanes, one
            // sonic or an empty list give the calculated suffix if the channel is calculated.
            marker = output && (sonicListed || DirectionSensors.size() != 1) ? CalculatedSuffixText : GivenSuffixText;
        } else if (channel == Channels[MOLengthChannelIndex]) {
            // In stability mode 3 the L channel is left out of the list; in the other modes it is
            // marked as calculated whatever the channel's own state.
            if (StabilityMode == 3)
                continue;
            marker = CalculatedSuffixText;
        } else if (channel == Channels[ResidualChannelIndex]) {
            // The residual is listed only for sources whose code lies above RichardsonProfile, so
            // this test depends on the order of the TUStarSource values.
            if (UStarSource <= SourceCode(TUStarSource::RichardsonProfile))
                continue;
            marker = CalculatedSuffixText;
        } else if (channel == Channels[TStarChannelIndex]) {
            marker = CalculatedSuffixText;
        } else if (channel == Channels[SigmaWChannelIndex] && MOLength < 0.0) {
            // Negative L means unstable air, where sigma w changes with height, so the line names
            // the height that goes with the value.
            separator = " @ 1.5m: ";
        }
        list.Add(IndentText + channel->Label + separator + self->GetChannelTextDefault(channel) + marker, PlainLineTag);
    }
    if (ShowDataSources)
        WriteDataSources(list);
}

std::string TMOSurfaceLayerModel::ProfileSourceText(const TMapObject* profile) const
{
    // ProfileModeOf accepts null and answers None, so the title can be chosen before the null test
    // and a missing profile reads as a speed profile.
    std::string text = ProfileModeOf(profile) == ProfileMode::FullFit ? "Speed & temperature profile" : "Speed profile";
    if (profile == nullptr)
        return text + std::string(MissingText);
    // The profile's display name reads "Profile on " + its tower's display name.
    const std::string name = profile->GetDisplayName();
    const std::string prefix = "Profile on ";
    // The rfind call with position 0 tests whether the name starts with the prefix. "Profile on
    // Tower 1" becomes "Speed profile on Tower 1" and not "Speed profile on Profile on Tower 1"; a
    // name without the prefix is kept whole.
    return text + " on " + (name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name);
}

void TMOSurfaceLayerModel::WriteDataSources(TStringList& list) const
{
    list.Add("Data sources: ", StateLineTag);
    const std::string specified(DirectlySpecifiedText);
    const std::string missing(MissingText);
    const auto line = [&](const std::string& title, const std::string& source, bool present) {
        list.Add(IndentText + title + source, present ? PresentSourceTag : MissingSourceTag);
    };
    // The display name is used when there is an object; otherwise the fallback describes the kind
    // of source that is lacking. Callers pass the same null test to line, so that text and tag
    // agree.
    const auto named = [&](const TMapObject* object, const std::string& fallback) {
        return object != nullptr ? object->GetDisplayName() : fallback + missing;
    };
    const TMapObject* sonic = GetSonicAnemometer();
    const TMapObject* profile = GetSpeedProfile();
    const TMapObject* riProfile = GetRiProfile();
    // The text is built once because both u* and L can come from this profile; the missing text is
    // added here when there is none.
    const std::string riText = std::string("Richardson number profile") + (riProfile == nullptr ? missing : "");
    switch (static_cast<TUStarSource>(UStarSource)) {
    case TUStarSource::SpeedSensor:
        line("u*: ", named(GetUStarSensor(), " given-mode wind speed sensor"), GetUStarSensor() != nullptr);
        break;
    case TUStarSource::RichardsonProfile: line("u*: ", riText, riProfile != nullptr); break;
    case TUStarSource::SpeedProfile: line("u*: ", ProfileSourceText(profile), profile != nullptr); break;
    case TUStarSource::Sonic: line("u*: ", named(sonic, " a sonic anemometer"), sonic != nullptr); break;
    // The default case covers the given source and also any code without a case of its own; it
    // counts as present because it needs no object.
    default: line("u*: ", specified, true); break;
    }
    switch (static_cast<TZoSource>(ZoSource)) {
    case TZoSource::SpeedProfile: line("Zo: ", ProfileSourceText(profile), profile != nullptr); break;
    case TZoSource::Sonic: line("Zo: ", named(sonic, "sonic anemometer"), sonic != nullptr); break;
    default: line("Zo: ", specified + " (Map Surface)", true); break;
    }
    switch (static_cast<TStabilitySource>(StabilitySource)) {
    case TStabilitySource::RichardsonProfile: line("L: ", riText, riProfile != nullptr); break;
    case TStabilitySource::SpeedProfile: line("L: ", ProfileSourceText(profile), profile != nullptr); break;
    case TStabilitySource::Sonic: line("L: ", named(sonic, "sonic anemometer"), sonic != nullptr); break;
    default: line("L: ", specified, true); break;
    }
    // The sensor list matters only when the direction is not given directly. An empty list is
    // reported as missing, a single sensor by its name, and several by their count.
    if (DirectionSource == TDirectionSource::Given)
        line("Wind direction: ", specified, true);
    else if (DirectionSensors.empty())
        line("Wind direction: ", "given-mode speed sensor" + missing, false);
    else if (DirectionSensors.size() == 1)
        line("Wind direction: ", DirectionSensors.front()->GetDisplayName(), true);
    else
        line("Wind direction: ",
             CountText(static_cast<long>(DirectionSensors.size())) + " given-mode direction sensors.", true);
    const std::pair<const char*, std::pair<uint8_t, const TMapObject*>> sigmas[] = {
        {"Sigma U: ", {SigmaUSource, GetSigmaUSensor()}},
        {"Sigma V: ", {SigmaVSource, GetSigmaVSensor()}},
        {"Sigma W: ", {SigmaWSource, GetSigmaWSensor()}}};
    // Ratios need no sensor and are always shown as present. Any source other than ratios or a
    // statistics sensor is described as a sonic, and a null sensor gives the missing text and tag.
    for (const auto& [title, entry] : sigmas) {
        const auto [source, sensor] = entry;
        if (source == TSigmaSource::Ratios)
            line(title, std::string(DefaultModelText), true);
        else
            line(
                title,
                named(sensor, source == TSigmaSource::StatisticsSensor ? "wind statistics sensor" : "sonic anemometer"),
                sensor != nullptr);
    }
}
