// The LS algebra engine's channels: a system state and a sensitivity per tracer, listed only for the
// tracers the background sensor measures.
#include "dispersion/TLSAlgebraEngine.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "platform/Prompter.h"

#include <algorithm>

namespace {

std::string AlgebraStateLabel(int tracer)
{
    return TracerNames()[static_cast<size_t>(tracer)] + " System state";
}

std::string AlgebraSensitivityLabel(int tracer)
{
    return TracerNames()[static_cast<size_t>(tracer)] + " Sensitivity";
}

} // namespace

// The order of the calls fixes the layout that the other channel methods decode: tracer t has its
// system state at index 2t and its sensitivity at 2t + 1, so tracer 3 has channels 6 and 7. Adding
// a channel in between would break that arithmetic.
void TLSAlgebraEngine::DefineChannels()
{
    for (int t = 0; t < TracerCount; ++t) {
        DataBus->AddChannel(ChannelMode::CalculatedOutput, AlgebraStateLabel(t), false);
        DataBus->AddChannel(ChannelMode::CalculatedOutput, AlgebraSensitivityLabel(t), true);
    }
}

void TLSAlgebraEngine::RelabelTracerChannels()
{
    // Only the full set of a tracer pair per tracer: an older file's lone pair keeps its labels until
    // loading has spread it.
    if (DataBus->Count() != 2 * TracerCount)
        return;
    for (int t = 0; t < TracerCount; ++t) {
        DataBus->GetChannel(2 * t)->SetLabel(AlgebraStateLabel(t));
        DataBus->GetChannel(2 * t + 1)->SetLabel(AlgebraSensitivityLabel(t));
    }
}

// Halving the index undoes the pair layout: channels 6 and 7 both give 3. A null channel, or one
// that is not on this engine's bus, gives -1.
int TLSAlgebraEngine::TracerOfChannel(const TDataChannel* channel) const
{
    const int index = channel != nullptr ? DataBus->IndexOf(channel) : -1;
    // The upper limit keeps the result a valid index into Tracers even if the bus holds more than
    // two channels per tracer.
    return index < 0 ? -1 : std::min(index / 2, TracerCount - 1);
}

bool TLSAlgebraEngine::HasChannels(TMapObject* other) const
{
    return other == nullptr || !KindHasTrait(other->Kind, TKindTrait::ReadsDataFile);
}

bool TLSAlgebraEngine::IsValidChannel(TDataChannel* channel) const
{
    return channel != nullptr && DataBus->IndexOf(channel) >= 0;
}

// Shared by both text getters, which differ only in how the sensitivity is formatted. An unknown
// channel shows an error box and yields an empty string.
std::string TLSAlgebraEngine::ChannelValue(TDataChannel* channel, bool precise)
{
    const int index = channel != nullptr ? DataBus->IndexOf(channel) : -1;
    if (index < 0) {
        CurrentPrompter().MessageBox(Name + ": attempt to read from invalid channel.", ErrorCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Error);
        return std::string();
    }
    // The index is known to be non-negative here, so t cannot be -1 and the array access below is
    // in range.
    const int t = TracerOfChannel(channel);
    const TLSAlgebraTracer& tracer = Tracers[static_cast<size_t>(t)];
    // Even indices are states. An Inconsistent solution status takes precedence over the name of
    // the system state.
    if (index % 2 == 0)
        return tracer.SolutionStatus == Inconsistent ? "Inconsistent" : std::string(SystemStateName(GetSystemState(t)));
    return precise ? FormatValuePrecise(tracer.Sensitivity) : FormatSignificant(15, tracer.Sensitivity);
}

std::string TLSAlgebraEngine::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelValue(channel, false);
}

std::string TLSAlgebraEngine::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelValue(channel, true);
}

// Rebuilds the list in its original order. Without a background sensor every tracer item is
// dropped, while items whose channel is not the engine's own stay.
void TLSAlgebraEngine::FilterMeasuredTracers(TChannelMenu& list) const
{
    TLSAlgebraBackground* background = Inputs->GetBackground();
    TChannelMenu kept;
    for (const TChannelMenuItem& item : list) {
        const int t = TracerOfChannel(item.Channel);
        if (t < 0 || (background != nullptr && background->MeasuresTracer(t)))
            kept.Add(item.Name, item.Channel, item.Tag);
    }
    list = kept;
}

void TLSAlgebraEngine::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    // The base class fills a local list because the filter replaces the whole list it is given;
    // entries already in the caller's menu are thus left untouched.
    TChannelMenu all;
    TModel::AddChannelMenuItems(other, all, includeConnected, tag);
    FilterMeasuredTracers(all);
    for (const TChannelMenuItem& item : all)
        owner.Add(item.Name, item.Channel, item.Tag);
}

void TLSAlgebraEngine::ListChannels(TChannelMenu& list)
{
    TChannelMenu all;
    TModel::ListChannels(all);
    FilterMeasuredTracers(all);
    for (const TChannelMenuItem& item : all)
        list.Add(item.Name, item.Channel, item.Tag);
}

void TLSAlgebraEngine::ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list)
{
    // Filtered apart from the caller's list, as in AddChannelMenuItems, then appended.
    TChannelMenu all;
    TModel::ListChannelsLinkedTo(other, all);
    FilterMeasuredTracers(all);
    for (const TChannelMenuItem& item : all)
        list.Add(item.Name, item.Channel, item.Tag);
}
