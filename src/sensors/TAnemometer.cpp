/*
 * Gives wind speed or friction velocity, and for some kinds the direction, as channels on the data
 * bus. In mode 0 the values are written through WriteChannel; in mode 1 they come from the wind
 * field, stored by OnClockEvent on a point platform and read per location by GetValueAt. Wind
 * speed is kept in one base unit and converted by the unit index wherever it is entered or shown.
 * DefineChannels fixes the channel order that ResolveLinks and GetValueAt rely on.
 */
#include "sensors/TAnemometer.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

#include <cmath>

namespace {

// Direction offsets below this count as none, so the label does not call the direction apparent.
constexpr double LabelOffsetLimit = 0.0001;

} // namespace

TAnemometer::TAnemometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TWindDirectionSensor(project, platform, mode)
{
    // Before the anemometer enters the project: its channels are labelled with its unit, and the wind
    // model that hears of it reads its first speed.
    const TAnemometerDefaults& defaults = Session().Program.Defaults.Anemometer;
    // An index outside the table leaves the member's initial unit in place. The unit has to be set
    // before the speed, whose conversion below looks up its name.
    if (defaults.WindSpeedUnits < SpeedUnitNames.size())
        SpeedUnits = static_cast<int8_t>(defaults.WindSpeedUnits);
    WindSpeed = defaults.WindSpeed * SpeedUnitFactor(GetSpeedUnitName());
    ApparentDirection = defaults.WindDirection;
    // The true direction follows from the apparent one and the offset, so it is recomputed once
    // the apparent one is set.
    RecomputeTrueDirection();
}

// Bases and fields are listed by hand: a field added to the class must be added here too, or a
// copy starts with its default.
TAnemometer::TAnemometer(const TAnemometer& source)
    : TWindDirectionSensor(source), TWindSpeedReadout(source), TFrictionVelocityReadout(source),
      SpeedUnits(source.SpeedUnits), FrictionVelocityMode(source.FrictionVelocityMode), WindSpeed(source.WindSpeed),
      FrictionVelocity(source.FrictionVelocity)
{}

TAnemometer::TAnemometer(TProject* project, TLegacyStream& legacy) : TWindDirectionSensor(project, legacy)
{
    // The order of these reads is the layout of the old format. The 32-bit value is read only to
    // move past it, and the true direction, which is not read, is recomputed.
    legacy.ReadInt8(SpeedUnits);
    legacy.ReadDouble(WindSpeed);
    legacy.ReadDouble(ApparentDirection);
    int32_t ignored = 0;
    legacy.ReadInt32(ignored);
    RecomputeTrueDirection();
}

TAnemometer::TAnemometer(TProject* project, TProjectStream& stream) : TWindDirectionSensor(project, stream)
{
    stream.SetClassID(ClassIDs::TAnemometer);
    uint8_t byte = 0;
    // The byte is shared by several reads, so it is taken over only when this read succeeds;
    // otherwise the unit keeps its default.
    if (stream.ReadByte(0, byte))
        SpeedUnits = static_cast<int8_t>(byte);
    if (stream.ReadByte(1, byte))
        DirectionUnits = static_cast<int8_t>(byte);
    stream.ReadDouble(2, WindSpeed);
    stream.ReadDouble(3, ApparentDirection);
    stream.ReadDouble(4, DirectionOffset);
    stream.ReadDouble(5, TrueDirection);
    stream.ReadByte(6, FrictionVelocityMode);
    stream.ReadDouble(7, FrictionVelocity);
    // A stream without this field gets offset unit 0 instead of the byte left by an earlier read.
    stream.ReadByteDefault(8, byte, 0);
    OffsetUnits = static_cast<int8_t>(byte);
}

void TAnemometer::SetUpNew(uint8_t heightUnits, double height)
{
    ShowsNotEnabledNotice = CarrierRoleOf(GetCarrier()) != TCarrierRole::FluxFrame;
    // On other platforms the platform gives the height.
    if (PlatformKind == PlatformLayout::Point) {
        // The unit goes first, because the height that follows is given in it.
        SetHeightUnits(static_cast<int8_t>(heightUnits));
        SetHeightInUnits(height);
    }
}

void TAnemometer::Write(TProjectStream& stream) const
{
    // The direction fields are written below under this class's own ID. The field numbers must
    // match those in the stream constructor, so a new field needs a new number in both places.
    TSensor::Write(stream);
    stream.SetClassID(ClassIDs::TAnemometer);
    stream.WriteByte(0, static_cast<uint8_t>(SpeedUnits));
    stream.WriteByte(1, static_cast<uint8_t>(DirectionUnits));
    stream.WriteDouble(2, WindSpeed);
    stream.WriteDouble(3, ApparentDirection);
    stream.WriteDouble(4, DirectionOffset);
    stream.WriteDouble(5, TrueDirection);
    stream.WriteByte(6, FrictionVelocityMode);
    stream.WriteDouble(7, FrictionVelocity);
    stream.WriteByte(8, static_cast<uint8_t>(OffsetUnits));
}

// ---- Units and values ---------------------------------------------------------------------------------

std::string TAnemometer::GetSpeedUnitName() const
{
    // A unit index outside the table, as a damaged file may hold, gives an empty name.
    return std::string(UnitName(SpeedUnitNames, SpeedUnits));
}

std::string TAnemometer::DirectionLabel() const
{
    return (std::fabs(DirectionOffset) >= LabelOffsetLimit ? "Apparent wind direction (" : "Wind direction (") +
        GetAngleUnitName(DirectionUnits) + ")";
}

void TAnemometer::SetSpeedUnits(int8_t units)
{
    // The same unit, or one outside 0 to 7, is ignored without notice. A change affects only the
    // label and the shown number; the stored speed stays.
    if (units == SpeedUnits || units < 0 || units >= static_cast<int8_t>(SpeedUnitNames.size()))
        return;
    SpeedUnits = units;
    // There is no channel before DefineChannels or ResolveLinks has run.
    if (SpeedChannel != nullptr)
        SpeedChannel->SetLabel("Wind speed (" + GetSpeedUnitName() + ")");
    MarkChanged(SpeedUnitChanged, false);
}

void TAnemometer::CheckSpeed(double speed)
{
    const TMOSurfaceLayerModel* model = GetSurfaceLayerModel();
    const TGroundSurface* surface = Project != nullptr ? Project->MapSurface : nullptr;
    // Without a model or ground surface no speed can be judged, so the error is set in either
    // mode.
    if (model == nullptr || surface == nullptr) {
        SetErrorCode(SpeedError, true);
        return;
    }
    // The limits bind only given speeds, and only for a sensor above the roughness height;
    // otherwise the error is cleared.
    SetErrorCode(SpeedError,
                 GivenMode == 0 && GetHeight() > surface->Zo && (speed < LowestSpeed || speed > HighestSpeed));
}

void TAnemometer::SetSpeed(double speed)
{
    if (std::fabs(WindSpeed - speed) > 1e-30) {
        WindSpeed = speed;
        MarkChanged(SpeedChanged, false);
    }
    // Checked even when the speed is unchanged, since the verdict also depends on the height, the
    // mode and the surface.
    CheckSpeed(WindSpeed);
}

void TAnemometer::SetFrictionVelocity(double uStar)
{
    if (std::fabs(FrictionVelocity - uStar) > 1e-30) {
        FrictionVelocity = uStar;
        // Sends the same code as a speed change, so listeners cannot tell the two apart by it.
        MarkChanged(SpeedChanged, false);
    }
    const bool modelled = GetSurfaceLayerModel() != nullptr && Project != nullptr && Project->MapSurface != nullptr;
    // Uses the speed limits for u* as well, but unlike CheckSpeed without regard to the sensor's
    // height.
    SetErrorCode(SpeedError, !modelled || (GivenMode == 0 && (uStar < LowestSpeed || uStar > HighestSpeed)));
}

void TAnemometer::SetSpeedInUnits(double speed)
{
    SetSpeed(speed * SpeedUnitFactor(GetSpeedUnitName()));
}

double TAnemometer::GetSpeedInUnits() const
{
    return WindSpeed * InverseSpeedUnitFactor(GetSpeedUnitName());
}

// ---- Channels -----------------------------------------------------------------------------------------

void TAnemometer::DefineChannels()
{
    // The order gives the indices: height 0, speed 1, then direction 2 if the kind measures it,
    // and the enabled channel last. Inserting a channel before these would break the lookups by
    // index.
    DefineHeightChannel();
    SpeedChannel = DataBus->AddChannel(ChannelMode::GivenOrCalculated, "Wind speed (" + GetSpeedUnitName() + ")", true);
    // An anemometer that measures the direction too (the standard one) has a channel for it.
    if (SensorKindMeasures(Kind, TMeasured::WindDirection))
        DirectionChannel = DataBus->AddChannel(ChannelMode::GivenOrCalculated, DirectionLabel(), true);
    DefineEnabledChannel();
}

void TAnemometer::ResolveLinks()
{
    TSensor::ResolveLinks();
    SpeedChannel = DataBus->GetChannel(1);
    TDataChannel* second = DataBus->GetChannel(2);
    // For a kind without direction, index 2 holds the enabled channel, which must not be taken for
    // a direction channel.
    DirectionChannel =
        SensorKindMeasures(Kind, TMeasured::WindDirection) && !IsEnabledChannel(second) ? second : nullptr;
}

void TAnemometer::OnResetRequest()
{
    TSensor::OnResetRequest();
    // Projects below version 30 take the friction velocity from the model, replacing whatever was
    // read.
    if (Project != nullptr && Project->Version < 30)
        if (const TMOSurfaceLayerModel* model = GetSurfaceLayerModel())
            FrictionVelocity = model->GetUStarInUnits();
    RecomputeTrueDirection();
}

void TAnemometer::OnClockEvent(float time, uint8_t pass)
{
    TSensor::OnClockEvent(time, pass);
    if (pass == 32 && GivenMode == 1) {
        const TWindField* field = GetWindField();
        // Validity is updated first, because the reads below depend on it. Only a point platform
        // has one location whose value can be stored; an invalid field leaves the last values
        // standing.
        SetValid(IsWindFieldValid());
        if (field != nullptr && PlatformKind == PlatformLayout::Point && IsValid())
            if (const TSensorLocation* location = FirstLocation()) {
                SetSpeed(field->GetWindSpeedAt(*location));
                SetTrueDirection(field->GetWindDirectionAt(*location));
            }
    }
    if (pass == 6)
        RefreshInfoPanel();
}

void TAnemometer::AppendErrorMessages(TStringList& list) const
{
    TSensor::AppendErrorMessages(list);
    // CheckSpeed can set this error in calculated mode too, but it is listed only for given
    // values.
    if (GivenMode == 0 && ErrorCodes.Has(SpeedError))
        list.AddObject(Name + ": wind speed outside allowed range", this);
}

template <> TChangeInterest HeardChangesOf<TAnemometer>()
{
    // Adds the validity switch to what a sensor hears, because ObjectChanged follows the wind
    // field's validity.
    TChangeInterest heard = HeardChangesOf<TSensor>();
    heard.Hear({ChangeCode::ValidSwitched});
    return heard;
}

void TAnemometer::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensor::ObjectChanged(sender, code);
    FollowFieldValidity(sender, code, TKind::WindField);
}

bool TAnemometer::IsValidChannel(TDataChannel* channel) const
{
    if (channel == nullptr || channel->Bad)
        return false;
    // Height, the enabled switch and given values do not depend on the model; calculated ones need
    // a valid one.
    if (channel == HeightChannel || IsEnabledChannel(channel) || GivenMode == 0)
        return true;
    const TMOSurfaceLayerModel* model = GetSurfaceLayerModel();
    return model != nullptr && model->IsValid();
}

bool TAnemometer::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel == nullptr)
        return false;
    // Handled before the read-only test, so height and the enabled switch reach the base class in
    // calculated mode too.
    if (channel == HeightChannel || IsEnabledChannel(channel))
        return TSensor::WriteChannel(channel, value);
    if (GivenMode == 1) {
        ReportChannelMessage(ReadOnlyText);
        return false;
    }
    const auto number = ParseNumber(value);
    if (!number)
        return false;
    if (channel == SpeedChannel) {
        // A friction velocity is stored as entered, while a speed is first converted from the
        // display unit.
        if (FrictionVelocityMode != 0)
            SetFrictionVelocity(*number);
        else
            SetSpeedInUnits(*number);
        // A value out of range is stored all the same; false only reports the error.
        return !ErrorCodes.Has(SpeedError);
    }
    if (channel == DirectionChannel) {
        // Unit 0 is degrees, so 180 is passed on as 3.14159; a number in another unit goes through
        // unconverted.
        SetDirection(DirectionUnits == 0 ? DegToRad(*number) : *number);
        return true;
    }
    return false;
}

std::string TAnemometer::ChannelText(TDataChannel* channel, bool display)
{
    // Display text uses the general format; the other path keeps 15 significant digits.
    const auto format = [&](double value) { return display ? FormatValue(value) : FormatSignificant(15, value); };
    // While a simulation is busy or paused, an invalid channel still shows its last value instead
    // of the missing-value text.
    if (channel != nullptr && !IsValidChannel(channel) && !SimulationBusyOrPaused())
        return MissingValueText;
    if (channel != nullptr && channel == HeightChannel)
        return HeightText(display);
    if (channel != nullptr && channel == SpeedChannel)
        return format(FrictionVelocityMode != 0 ? FrictionVelocity : GetSpeedInUnits());
    if (channel != nullptr && channel == DirectionChannel)
        return format(GetDirectionInUnits());
    if (IsEnabledChannel(channel))
        return TSensor::GetChannelText(channel, nullptr);
    ReportInvalidChannel();
    return MissingValueText;
}

std::string TAnemometer::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelText(channel, false);
}

std::string TAnemometer::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelText(channel, true);
}

bool TAnemometer::OwnsChannel(TDataChannel*, int selector) const
{
    return selector == 0;
}

bool TAnemometer::FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector)
{
    if (channel != nullptr && channel == SpeedChannel) {
        combo.Items.assign(SpeedUnitNames.begin(), SpeedUnitNames.end());
        combo.DropDownCount = static_cast<int>(SpeedUnitNames.size());
        // The list is filled in table order, so the unit index is also the item index.
        combo.ItemIndex = SpeedUnits;
        return true;
    }
    if (channel != nullptr && channel == DirectionChannel) {
        FillDirectionUnits(combo);
        return true;
    }
    return TSensor::FillUnitsCombo(combo, channel, selector);
}

bool TAnemometer::SelectUnits(TDataChannel* channel, int selector, int index)
{
    if (channel != nullptr && channel == SpeedChannel) {
        // Friction velocity has no choice of unit; the request still counts as handled and does
        // not go on to the base class.
        if (FrictionVelocityMode == 0)
            SetSpeedUnits(static_cast<int8_t>(index));
        return true;
    }
    if (channel != nullptr && channel == DirectionChannel) {
        SetDirectionUnits(static_cast<int8_t>(index));
        return true;
    }
    return TSensor::SelectUnits(channel, selector, index);
}

double TAnemometer::GetValueAt(int channelIndex, int j, int k)
{
    if (channelIndex == 0)
        return TSensor::GetValueAt(channelIndex, j, k);
    const TWindField* field = GetWindField();
    const TSensorLocation* location = Platform != nullptr ? Platform->GetLocation(this, j, k) : nullptr;
    // -9999 stands for no value here and in the cases below. Height was answered above and needs
    // neither field nor validity.
    if (!IsValid() || field == nullptr || location == nullptr)
        return -9999.0;
    if (channelIndex == 1) {
        if (FrictionVelocityMode != 0) {
            const TMOSurfaceLayerModel* model = GetSurfaceLayerModel();
            // The model has one friction velocity, so each location gets the same number.
            return model != nullptr ? model->GetUStarInUnits() : -9999.0;
        }
        return field->GetWindSpeedAt(*location) * InverseSpeedUnitFactor(GetSpeedUnitName());
    }
    // The field gives the true direction; taking off the offset gives what the instrument reads,
    // so 90 degrees with an offset of 10 gives 80.
    if (channelIndex == 2)
        return AngleInUnits(field->GetWindDirectionAt(*location) - DirectionOffset, DirectionUnits);
    return -9999.0;
}

std::string TAnemometer::GetChannelLabel(int channelIndex) const
{
    const std::string_view name = UnitName(WindStatisticsChannelNames, channelIndex);
    return std::string(name) + " (" + GetUnitsText(channelIndex) + ")";
}

std::string TAnemometer::GetUnitsText(int channelIndex) const
{
    switch (channelIndex) {
    case 0: return TSensor::GetUnitsText(channelIndex);
    // The friction velocity is in m/s whatever speed unit is chosen.
    case 1: return FrictionVelocityMode != 0 ? "m/s" : GetSpeedUnitName();
    case 2: return GetAngleUnitName(DirectionUnits);
    default: return "(" + GetSpeedUnitName() + ")^2";
    }
}
