// The point source's channels and its report lines.
#include "dispersion/TPointSource.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dispersion/EmissionRateUnits.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "dispersion/TPointSourceGroup.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "shapes/TMapSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace U = EmissionRateUnits;

// ---- Channels -----------------------------------------------------------------------------------------------

std::string TPointSource::ChannelLabel(int index) const
{
    // Tracer channels stand in blocks of four: the block number is the tracer, and index % 4 picks
    // rate, interval, deviation or relative deviation. Index 6 is thus the deviation of tracer 1.
    // A negative tracer number means that the index lies outside the blocks.
    if (const int t = TracerOfChannelIndex(index); t >= 0) {
        const std::string& name = TracerNames()[ToIndex(t)];
        switch (index % 4) {
        case 0:
            // Both units are part of the label, so a unit change leaves the channel with an
            // outdated text until RelabelChannel builds it again.
            return name + " " + EmissionRateText + std::string(U::MassUnitName(Tracers[ToIndex(t)].MassUnit)) +
                std::string(U::TimeUnitName(Tracers[ToIndex(t)].TimeUnit)) + ")";
        case 1: return name + " " + ConfidenceIntervalText;
        case 2: return name + " " + StandardDeviationText;
        default: return name + " " + RelativeDeviationText;
        }
    }
    const std::string gridUnit =
        Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->GetUnitName() : std::string("m");
    switch (index) {
    case HeightChannel: return "Source Height (" + std::string(U::HeightUnitName(HeightUnit)) + ")";
    case XChannel: return "X Coordinate (" + gridUnit + ")";
    case YChannel: return "Y Coordinate (" + gridUnit + ")";
    case JetSpeedChannel: return "Jet Speed (" + std::string(U::SpeedUnitName(JetSpeedUnit)) + ")";
    case JetAzimuthChannel: return "Jet Azimuth Angle (degrees)";
    case JetAltitudeChannel: return "Jet Altitude Angle (degrees)";
    case EnabledChannelIndex: return EnabledLabel;
    default: return {};
    }
}

// The order of these calls is the layout: tracer t takes bus positions 4t to 4t + 3 (tracer 2 has
// 8 to 11), and the input channels follow. ChannelAt reads the bus by the same numbers, so a
// channel put in between would shift the meaning of those behind it.
void TPointSource::DefineChannels()
{
    for (int t = 0; t < TracerCount; ++t) {
        DataBus->AddChannel(ChannelMode::GivenOrCalculated, ChannelLabel(4 * t), true);
        for (int k = 1; k < 4; ++k)
            DataBus->AddChannel(ChannelMode::CalculatedOutput, ChannelLabel(4 * t + k), true);
    }
    for (int index = HeightChannel; index < EnabledChannelIndex; ++index)
        DataBus->AddChannel(ChannelMode::Input, ChannelLabel(index), true);
    // A new source has its "Enabled" channel at once, not only after the project is opened again.
    CreateEnabledChannel();
}

void TPointSource::CreateEnabledChannel()
{
    // The test allows repeated calls without a second channel. The pointer is kept because this
    // channel is recognised by it and not by its place on the bus.
    if (EnabledChannel == nullptr)
        EnabledChannel = DataBus->AddChannel(ChannelMode::Input, EnabledLabel, false);
}

// Counterpart of LayoutIndex. The result is null outside the layout, and for the Enabled channel
// before it has been created, so a caller has to test it unless the index comes from
// OfferedIndices, which has done so.
TDataChannel* TPointSource::ChannelAt(int index) const
{
    if (index == EnabledChannelIndex)
        return EnabledChannel;
    return index >= 0 && index < EnabledChannelIndex ? DataBus->GetChannel(index) : nullptr;
}

int TPointSource::LayoutIndex(const TDataChannel* channel) const
{
    // Null has to be caught first: while EnabledChannel is still null, the next comparison would
    // take a null argument for the Enabled channel.
    if (channel == nullptr)
        return -1;
    if (channel == EnabledChannel)
        return EnabledChannelIndex;
    // A channel that is not on the bus, or stands beyond the layout, comes out as -1, which the
    // readers and writers below refuse.
    const int index = DataBus->IndexOf(channel);
    return index >= 0 && index < EnabledChannelIndex ? index : -1;
}

void TPointSource::RelabelChannel(int index)
{
    if (TDataChannel* channel = ChannelAt(index))
        channel->SetLabel(ChannelLabel(index));
}

void TPointSource::DisconnectChannel(int index)
{
    if (TDataChannel* channel = ChannelAt(index))
        channel->DisconnectAll();
}

void TPointSource::DisconnectTracerChannels(int tracer)
{
    for (int k = 0; k < 4; ++k)
        DisconnectChannel(4 * tracer + k);
}

bool TPointSource::IsValidChannel(TDataChannel* channel) const
{
    // Channels outside the tracer blocks count as valid, and so does an unknown channel (-1); the
    // text methods therefore reject a negative index before they ask. A tracer channel needs an
    // active tracer and either a given rate on a source without errors or a rate marked valid.
    const int index = LayoutIndex(channel);
    if (index >= HeightChannel || index < 0)
        return true;
    const int t = TracerOfChannelIndex(index);
    return Tracers[ToIndex(t)].Active != 0 && ((!HasErrors() && GivenMode == 0) || Tracers[ToIndex(t)].RateValid != 0);
}

double TPointSource::GridX() const
{
    return Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->PixelToMap(ExactPosition).x
                                                             : ExactPosition.x;
}

double TPointSource::GridY() const
{
    return Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->PixelToMap(ExactPosition).y
                                                             : ExactPosition.y;
}

// There are two ways to fail: refuse() also reports an error, for a channel that cannot be written
// at all, while text that is no number just returns false. Otherwise the result tells whether the
// value was taken.
bool TPointSource::WriteChannel(TDataChannel* channel, const std::string& value)
{
    const int index = LayoutIndex(channel);
    const std::optional<double> number = ParseNumber(value);
    const auto refuse = [this] {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return false;
    };
    if (index == EnabledChannelIndex) {
        if (number) {
            // The small threshold makes 0 and negative numbers switch the source off, while 1
            // switches it on.
            SetEnabled(*number > 1e-8);
            return true;
        }
        // Words are recognised by a single letter, and f is looked for before t. "False" and "off"
        // both disable through their f, "True" enables, and "on" has neither letter and fails.
        if (value.find_first_of("fF") != std::string::npos) {
            SetEnabled(false);
            return true;
        }
        if (value.find_first_of("tT") != std::string::npos) {
            SetEnabled(true);
            return true;
        }
        return false;
    }
    const bool jetChannel = index >= JetSpeedChannel && index <= JetAltitudeChannel;
    // Of a tracer's four channels just the first, the rate, can be written; the other three are
    // derived from the solution. Jet channels are closed as long as the source is no jet release.
    if (index < 0 || (index < HeightChannel && index % 4 != 0) || (jetChannel && !JetRelease))
        return refuse();
    if (!number)
        return false;
    if (index < HeightChannel) {
        SetEmissionRateInUnits(index / 4, *number);
        return true;
    }
    switch (index) {
    // The setter returns nothing here, so the error set is asked afterwards: a height that raises
    // HeightError makes the write fail. Jet speed works the same way.
    case HeightChannel: SetHeightInUnits(*number); return !ErrorCodes.Has(HeightError);
    case XChannel:
    case YChannel: {
        // The grid converts both coordinates together, so the current pair is read, one half
        // replaced, and the whole pair turned back into a pixel position.
        TDoublePoint map{GridX(), GridY()};
        (index == XChannel ? map.x : map.y) = *number;
        const TDoublePoint pixel =
            Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->MapToPixel(map.x, map.y) : map;
        SetPosition(pixel.x, pixel.y);
        if (Project != nullptr)
            Project->PostMessage(WM_USER_REPAINT);
        return true;
    }
    case JetSpeedChannel: SetJetSpeedInUnits(*number); return !ErrorCodes.Has(JetSpeedError);
    // Angles travel over the channel in degrees and are kept in radians: 90 is stored as about
    // 1.571, and ChannelValue converts it back.
    case JetAzimuthChannel: SetJetAzimuth(DegToRad(*number)); return true;
    case JetAltitudeChannel: SetJetAltitude(DegToRad(*number)); return true;
    default: return refuse();
    }
}

std::string TPointSource::ChannelValue(int index, bool display) const
{
    // The same value has two forms: FormatValue for reading on screen and in the report,
    // FormatDataValue for delivery to another object. The index is not checked here, so callers
    // must have ruled out negative ones.
    const auto text = [display](double x) { return display ? FormatValue(x) : FormatDataValue(x); };
    if (index < HeightChannel) {
        const int t = index / 4;
        const double rate = GetEmissionRateInUnits(t);
        const double deviation = GetRateStdDevInUnits(t);
        switch (index % 4) {
        case 0: return text(rate);
        case 1: return text(0.75 * deviation);
        case 2: return text(deviation);
        // A rate of zero has no relative deviation, and the fixed text avoids the division. With
        // rate 2 and deviation 0.4 the channel shows 0.2.
        default: return rate == 0.0 ? std::string("U.D.") : text(deviation / rate);
        }
    }
    switch (index) {
    case HeightChannel: return text(GetHeightInUnits());
    case XChannel: return text(GridX());
    case YChannel: return text(GridY());
    case JetSpeedChannel: return text(GetJetSpeedInUnits());
    case JetAzimuthChannel: return text(RadToDeg(JetAzimuth));
    case JetAltitudeChannel: return text(RadToDeg(JetAltitude));
    default: return Enabled ? TrueText : FalseText;
    }
}

std::string TPointSource::GetChannelText(TDataChannel* channel, TMapObject*)
{
    const int index = LayoutIndex(channel);
    const bool jetChannel = index >= JetSpeedChannel && index <= JetAltitudeChannel;
    // A refused channel is reported and gives an empty string, whereas a known channel without a
    // valid value gives the missing-value text and no report.
    if (index < 0 || (jetChannel && !JetRelease)) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return {};
    }
    if (!IsValidChannel(channel))
        return MissingValueText;
    return ChannelValue(index, false);
}

std::string TPointSource::GetChannelTextDefault(TDataChannel* channel)
{
    const int index = LayoutIndex(channel);
    const bool jetChannel = index >= JetSpeedChannel && index <= JetAltitudeChannel;
    if (index < 0 || (jetChannel && !JetRelease)) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return MissingValueText;
    }
    // The validity test must precede ChannelValue, which would format whatever number the tracer
    // holds, solved or not.
    if (!IsValidChannel(channel))
        return MissingValueText;
    return ChannelValue(index, true);
}

bool TPointSource::PassesTracerFilter(int index) const
{
    const int t = TracerOfChannelIndex(index);
    if (t < 0)
        return true;
    if (Tracers[ToIndex(t)].Active == 0)
        return false;
    // One active tracer offers its four channels; with more, the interval and the relative
    // deviation are left out. Tracers 1 and 2 together therefore offer 4, 6, 8 and 10.
    return ActiveTracerCount <= 1 || index % 4 == 0 || index % 4 == 2;
}

std::vector<int> TPointSource::OfferedIndices() const
{
    // The indices come out in ascending order, which WriteSummary depends on, and none of them has
    // a null channel. The Enabled channel is not among them; the menu methods add it themselves.
    std::vector<int> indices;
    const int end = JetRelease ? EnabledChannelIndex : JetSpeedChannel;
    for (int index = 0; index < end; ++index)
        if (PassesTracerFilter(index) && ChannelAt(index) != nullptr)
            indices.push_back(index);
    return indices;
}

void TPointSource::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    // The menu serves the receiving side when the other object delivers values (an input device).
    const bool receiving = other != nullptr && other->Family == FamilyCode::DataDevice && other->InputDevice != 0;
    const auto offered = [&](TDataChannel* channel) {
        return includeConnected || !channel->IsConnectedToObject(other);
    };
    for (int index : OfferedIndices()) {
        TDataChannel* channel = ChannelAt(index);
        if (!offered(channel))
            continue;
        bool passes = false;
        if (receiving)
            passes = channel->Mode == ChannelMode::Input ||
                (channel->Mode == ChannelMode::GivenOrCalculated && GivenMode == 0 && GroupIndex <= 0);
        else // the rate, given or solved, goes to whatever records it; its statistics only once solved
            passes = channel->Mode == ChannelMode::GivenOrCalculated ||
                (channel->Mode == ChannelMode::CalculatedOutput && GivenMode != 0);
        if (passes)
            owner.Add(channel->Label, channel, tag);
    }
    if (EnabledChannel != nullptr && offered(EnabledChannel))
        owner.Add(EnabledChannel->Label, EnabledChannel, tag);
}

void TPointSource::ListChannels(TChannelMenu& list)
{
    for (int index : OfferedIndices()) {
        TDataChannel* channel = ChannelAt(index);
        // Statistics appear only once they have been calculated. The rate of a group member is
        // left out as well, because the group has a rate channel for all members together.
        if (channel->Mode == ChannelMode::CalculatedOutput && !channel->IsCalculated())
            continue;
        if (GroupIndex > 0 && index < HeightChannel && index % 4 == 0)
            continue;
        list.Add(channel->Label, channel);
    }
    if (EnabledChannel != nullptr)
        list.Add(EnabledChannel->Label, EnabledChannel);
}

void TPointSource::ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list)
{
    if (other == nullptr)
        return;
    // One matching channel on the other object's bus is enough; which one it is does not matter
    // for the list.
    const auto connects = [other](const TDataChannel* channel) {
        for (TDataChannel* target : other->GetDataBus().GetChannels())
            if (channel->CanConnectTo(target))
                return true;
        return false;
    };
    for (int index : OfferedIndices()) {
        TDataChannel* channel = ChannelAt(index);
        if (GroupIndex > 0 && index < HeightChannel && index % 4 == 0)
            continue;
        if (connects(channel))
            list.Add(channel->Label, channel);
    }
    if (EnabledChannel != nullptr && GroupIndex <= 0 && connects(EnabledChannel))
        list.Add(EnabledChannel->Label, EnabledChannel);
}

// ---- Report -------------------------------------------------------------------------------------------------

void TPointSource::WriteSummary(TStringList& list) const
{
    // Writes the heading, then either the "not enabled" line or the height and tracer lines, and
    // at the end the group's part. The const_casts below are needed because GetChannelTextDefault
    // is not const, though it changes no field here.
    constexpr int Green = 4;
    const std::string s1 = " ";
    const std::string s6 = "      ";
    list.Add(s1 + Name + NameSeparatorText, HeadingLineTag);
    const TProjectState& state = Session().Project;
    const bool unknown = GivenMode != 0;
    if (Enabled && unknown && (state.SimulationRunning || state.SimulationPaused))
        list.Add(s1 + ResultsPendingText, NotEnabledLineTag);
    if (!Enabled) {
        list.Add(s1 + NotEnabledText, NotEnabledLineTag);
    } else {
        if (!JetRelease && IsValidChannel(ChannelAt(HeightChannel)) && ChannelAt(HeightChannel) != nullptr)
            list.Add(s1 + ChannelAt(HeightChannel)->Label + NameSeparatorText +
                         const_cast<TPointSource*>(this)->GetChannelTextDefault(ChannelAt(HeightChannel)) +
                         GivenSuffixText,
                     PlainLineTag);
        // The engine stays null when a link of the chain is missing or another kind of engine is
        // in use; the notices that depend on it are then skipped.
        const TLSAlgebraEngine* engine =
            Project != nullptr && Project->Atmosphere != nullptr && Project->Atmosphere->ConcentrationField != nullptr
            ? dynamic_cast<const TLSAlgebraEngine*>(Project->Atmosphere->ConcentrationField->AlgebraEngine)
            : nullptr;
        for (int index : OfferedIndices()) {
            // Leaving the loop here is correct only because the offered indices ascend.
            if (index >= HeightChannel)
                break;
            const int t = index / 4;
            const std::string& name = TracerNames()[ToIndex(t)];
            TDataChannel* channel = ChannelAt(index);
            if (unknown && index % 4 == 0)
                list.Add(s1 + name + NameSeparatorText, Green);
            // With a given rate just the rate line is written. The comparison uses the order of
            // the ChannelMode values, so that order must not change.
            if (unknown || channel->Mode <= ChannelMode::GivenOrCalculated) {
                std::string label = channel->Label;
                // The tracer's name already stands in the heading line above, so it is cut from
                // the label together with the blank behind it.
                if (unknown && label.rfind(name + " ", 0) == 0)
                    label = label.substr(name.size() + 1);
                std::string line = (unknown ? s6 : s1) + label + NameSeparatorText;
                if (IsValidChannel(channel))
                    line += const_cast<TPointSource*>(this)->GetChannelTextDefault(channel) +
                        (unknown ? CalculatedSuffixText : GivenSuffixText);
                else
                    line += MissingValueText;
                list.Add(line, PlainLineTag);
            }
            // Marks the last channel PassesTracerFilter lets through for a tracer: the fourth when
            // it is alone, otherwise the third. If that filter changes, this must follow, or the
            // notices are lost or land between the values.
            const bool closes = ActiveTracerCount <= 1 ? index % 4 == 3 : index % 4 == 2;
            if (closes && unknown && (state.StepCompleted || state.SimulationDone)) {
                // "Not detected" only after the engine looked at what the sensors see: a solution refused
                // before that leaves the flag as it was, and the engine says why.
                const bool checked = engine != nullptr && engine->DetectionChecked(t);
                // At most one notice is written per tracer, in this order of precedence: not
                // detected, inconsistent, misfit.
                if (checked && Tracers[ToIndex(t)].Detected == 0)
                    list.Add(s6 + "Source not detected by any " + (t > 0 ? name + " " : std::string()) + "sensors.",
                             NotEnabledLineTag);
                else if (engine != nullptr && engine->GetSolutionState(t) == TLSAlgebraEngine::Inconsistent)
                    list.Add(s1 + InconsistentText, NotEnabledLineTag);
                else if (const std::string misfit = engine != nullptr ? engine->MisfitText(t) : ""; !misfit.empty())
                    list.Add(s1 + TLSAlgebraEngine::MisfitPanelLine(misfit), NotEnabledLineTag);
            }
        }
    }
    // This stands outside the Enabled branch, so the group is named for a disabled source too.
    if (Group != nullptr)
        Group->WriteSummary(list);
}
