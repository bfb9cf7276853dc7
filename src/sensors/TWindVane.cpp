/*
 * Implements a vane whose direction is either entered through its channel or taken from the wind
 * field. In measured mode a channel write sets the apparent direction; in calculated mode clock
 * pass 32 sets the true direction, and the base class derives the apparent one the channel shows.
 * Height, direction and enabled channels are created in a fixed order that loading and the
 * index-based queries depend on. The use flag and the weighting surface as warning and notice
 * codes, which are refreshed when the mode changes and after loading.
 */
#include "sensors/TWindVane.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"

#include <cmath>

void TWindVane::SetIdentity()
{
    Kind = KindCode(TKind::WindVane);
    SensorKind = SensorKindIndex::WindVane;
    BaseName = "Wind Vane";
}

TWindVane::TWindVane(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TWindDirectionSensor(project, platform, mode)
{
    SetIdentity();
    GivenModeAllowed = true;
    GivenMode = mode;
    Name = UniqueObjectName(BaseName);
    AddToProject(true);
    // A point sensor gets a starting height of 3.0 in unit 2. The unit is set first because
    // SetHeightInUnits takes the number in the current unit.
    if (PlatformKind == PlatformLayout::Point) {
        HeightUnits = 2;
        SetHeightInUnits(3.0);
    }
}

TWindVane::TWindVane(TProject* project, TProjectStream& stream) : TWindDirectionSensor(project, stream)
{
    SetIdentity();
    stream.SetClassID(TWindVane::ClassID);
    // The flag and the units go through temporaries because their members have other types than
    // the stream's. A key that can't be read leaves the member's default in place.
    bool use = true;
    if (stream.ReadBool(0, use))
        UseInCalculations = use ? 1 : 0;
    uint8_t byte = 0;
    if (stream.ReadByte(1, byte))
        DirectionUnits = static_cast<int8_t>(byte);
    if (stream.ReadByte(2, byte))
        OffsetUnits = static_cast<int8_t>(byte);
    stream.ReadDouble(3, ApparentDirection);
    stream.ReadDouble(4, DirectionOffset);
    stream.ReadDouble(5, TrueDirection);
    stream.ReadDouble(6, ReservedValue);
    stream.ReadDouble(7, Weighting);
    AddLoadedToProject();
}

void TWindVane::Write(TProjectStream& stream) const
{
    // The directions, their offset and units are written in the vane's own block, under the keys 0
    // to 7 that the stream constructor reads.
    TSensor::Write(stream);
    stream.SetClassID(TWindVane::ClassID);
    stream.WriteBool(0, UseInCalculations != 0);
    stream.WriteByte(1, static_cast<uint8_t>(DirectionUnits));
    stream.WriteByte(2, static_cast<uint8_t>(OffsetUnits));
    stream.WriteDouble(3, ApparentDirection);
    stream.WriteDouble(4, DirectionOffset);
    stream.WriteDouble(5, TrueDirection);
    stream.WriteDouble(6, ReservedValue);
    stream.WriteDouble(7, Weighting);
}

std::string TWindVane::DirectionLabel() const
{
    // The label says apparent only when the offset matters: from 0.0001 radians in either
    // direction, about 0.006 degrees.
    return (std::fabs(DirectionOffset) >= 0.0001 ? "Apparent direction angle (" : "Direction angle (") +
        GetAngleUnitName(DirectionUnits) + ")";
}

// Both codes apply only to a measured vane and are set independently. A weighting of 0.5 with the
// use flag on gives the notice alone; with the flag off the warning joins it.
void TWindVane::UpdateCalculationCodes()
{
    SetNoticeCode(IgnoredCode, GivenMode == 0 && Weighting < 1.0);
    SetWarningCode(IgnoredCode, GivenMode == 0 && UseInCalculations == 0);
}

void TWindVane::SetGivenMode(uint8_t mode)
{
    // The base call stores the new mode, which the codes are then worked out from.
    TSensor::SetGivenMode(mode);
    UpdateCalculationCodes();
}

void TWindVane::DefineChannels()
{
    DefineHeightChannel();
    DirectionChannel = DataBus->AddChannel(ChannelMode::GivenOrCalculated,
                                           "Wind direction (" + GetAngleUnitName(DirectionUnits) + ")", true);
    DefineEnabledChannel();
}

void TWindVane::ResolveLinks()
{
    TSensor::ResolveLinks();
    DirectionChannel = DataBus->GetChannel(1);
    // A vane that took over an old anemometer's direction channel saved both: the second one goes.
    if (TDataChannel* second = DataBus->GetChannel(2);
        second != nullptr && !IsEnabledChannel(second) && second->Label != EnabledLabel) {
        DataBus->DeleteChannel(second);
        if (DirectionChannel != nullptr)
            DirectionChannel->SetLabel("Direction angle (" + GetAngleUnitName(DirectionUnits) + ")");
        // The enabled channel is looked up again by its label, since deleting a channel changes
        // the list it was found in.
        EnabledChannel = DataBus->FindChannel(EnabledLabel);
    }
    UpdateCalculationCodes();
}

void TWindVane::OnClockEvent(float time, uint8_t pass)
{
    TSensor::OnClockEvent(time, pass);
    if (pass == 32 && GivenMode == 1) {
        const TWindField* field = GetWindField();
        // Validity is taken from the field first, because the IsValid test below depends on it. An
        // invalid field therefore leaves the last direction standing.
        SetValid(IsWindFieldValid());
        if (field != nullptr && PlatformKind == PlatformLayout::Point && IsValid())
            if (const TSensorLocation* location = FirstLocation())
                SetTrueDirection(field->GetWindDirectionAt(*location));
    }
    if (pass == 6)
        RefreshInfoPanel();
}

void TWindVane::AppendWarningMessages(TStringList& list) const
{
    TSensor::AppendWarningMessages(list);
    if (WarningCodes.Has(IgnoredCode))
        list.AddObject(Name + ": direction is to be ignored in calculations.", this);
}

void TWindVane::AppendNoticeMessages(TStringList& list) const
{
    TSensor::AppendNoticeMessages(list);
    if (NoticeCodes.Has(IgnoredCode))
        list.AddObject(Name + ": weighting in calculations is " + FormatByPattern(Weighting, "0.00") + ".", this);
}

template <> TChangeInterest HeardChangesOf<TWindVane>()
{
    TChangeInterest heard = HeardChangesOf<TSensor>();
    // FollowFieldValidity in ObjectChanged needs to hear when the wind field's validity switches.
    heard.Hear({ChangeCode::ValidSwitched});
    return heard;
}

void TWindVane::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensor::ObjectChanged(sender, code);
    FollowFieldValidity(sender, code, TKind::WindField);
}

void TWindVane::WriteSummary(TStringList& list) const
{
    TSensor::WriteSummary(list);
    // Without a noticeable offset the true and apparent directions agree, so the extra lines are
    // left out. The offset is shown in its own unit, the true direction in the direction's unit.
    if (!(std::fabs(DirectionOffset) > 0.0001))
        return;
    list.Add(IndentText + "Direction offset angle (" + GetAngleUnitName(OffsetUnits) +
                 "): " + FormatByPattern(GetOffsetInUnits(), "0.0####") + "  (given)",
             0);
    const std::string start = IndentText + "True wind direction angle (" + GetAngleUnitName(DirectionUnits) + "): ";
    if (IsValidChannel(DirectionChannel))
        list.Add(start + FormatByPattern(GetTrueDirectionInUnits(), "0.0####") +
                     (GivenMode == 0 ? "  (given)" : "  (calculated)"),
                 1);
    else
        list.Add(start + MissingValueText, 0);
}

// A null or bad channel is never valid. Height and enabled channels are otherwise valid in both
// modes, as is the direction of a measured vane; a calculated direction depends on the wind field.
bool TWindVane::IsValidChannel(TDataChannel* channel) const
{
    if (channel == nullptr || channel->Bad)
        return false;
    if (channel == HeightChannel || IsEnabledChannel(channel) || GivenMode == 0)
        return true;
    return IsWindFieldValid();
}

bool TWindVane::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::WriteChannel(channel, value);
    if (channel == nullptr || channel != DirectionChannel)
        return false;
    // A calculated direction belongs to the model, so a write is refused with a message and the
    // value stays.
    if (GivenMode == 1) {
        ReportChannelMessage(ReadOnlyText);
        return false;
    }
    const auto number = ParseNumber(value);
    if (!number)
        return false;
    // The text is read in the channel's unit and stored in radians as the apparent direction: 180
    // with unit 0 becomes pi.
    SetDirection(DirectionUnits == 0 ? DegToRad(*number) : *number);
    return true;
}

std::string TWindVane::ChannelText(TDataChannel* channel, bool display)
{
    // An invalid channel shows the missing-value text only while no simulation is busy or paused;
    // during one the stored value is still shown.
    if (channel != nullptr && !IsValidChannel(channel) && !SimulationBusyOrPaused())
        return MissingValueText;
    if (channel != nullptr && channel == HeightChannel)
        return HeightText(display);
    if (channel != nullptr && channel == DirectionChannel)
        return display ? FormatValue(GetDirectionInUnits()) : FormatSignificant(15, GetDirectionInUnits());
    if (IsEnabledChannel(channel))
        return TSensor::GetChannelText(channel, nullptr);
    return MissingValueText;
}

std::string TWindVane::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelText(channel, false);
}

std::string TWindVane::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelText(channel, true);
}

// Gives what a vane with this offset would read at platform position j, k, taken from the field
// rather than the stored direction. The difference is not wrapped: a field direction of 5 degrees
// with an offset of 10 gives -5. Missing data gives -9999.9.
double TWindVane::GetValueAt(int channelIndex, int j, int k)
{
    if (channelIndex == 0)
        return TSensor::GetValueAt(channelIndex, j, k);
    const TWindField* field = GetWindField();
    const TSensorLocation* location = Platform != nullptr ? Platform->GetLocation(this, j, k) : nullptr;
    if (channelIndex == 1 && IsValid() && field != nullptr && location != nullptr)
        return AngleInUnits(field->GetWindDirectionAt(*location) - DirectionOffset, DirectionUnits);
    return -9999.9;
}

bool TWindVane::OwnsChannel(TDataChannel* channel, int selector) const
{
    // The direction channel has a single unit list, so it answers to selector 0 only.
    if (channel != nullptr && channel == DirectionChannel)
        return selector == 0;
    return TSensor::OwnsChannel(channel, selector);
}

bool TWindVane::FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector)
{
    if (channel != nullptr && channel == DirectionChannel && selector == 0) {
        FillDirectionUnits(combo);
        return true;
    }
    return TSensor::FillUnitsCombo(combo, channel, selector);
}

bool TWindVane::SelectUnits(TDataChannel* channel, int selector, int index)
{
    if (channel != nullptr && channel == DirectionChannel && selector == 0) {
        // True means the channel was handled, not that the unit changed: SetDirectionUnits ignores
        // an index such as -1.
        SetDirectionUnits(static_cast<int8_t>(index));
        return true;
    }
    return TSensor::SelectUnits(channel, selector, index);
}

std::string TWindVane::GetUnitsText(int channelIndex) const
{
    if (channelIndex == 0)
        return TSensor::GetUnitsText(channelIndex);
    return channelIndex == 1 ? GetAngleUnitName(DirectionUnits) : "";
}
