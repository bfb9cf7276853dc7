#include "sensors/TTemperatureSensor.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TTemperatureField.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"
#include "platform/Prompter.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

#include <cmath>

namespace {

constexpr double AbsoluteZero = -273.15;
constexpr double UnlikelyTemperature = 80.0;

// The unit and temperature of the temperature sensor deleted last, kept until the program ends: a new
// temperature sensor starts with them.
struct TLastTemperature
{
    uint8_t Units = 0;
    double Value = 0.0;
};

TLastTemperature& LastTemperature()
{
    return Session().Program.KindStates.Of<TLastTemperature>();
}

} // namespace

TTemperatureSensor::TTemperatureSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TSensor(project, platform, mode)
{
    GivenModeAllowed = true;
    const TLastTemperature& last = LastTemperature();
    TemperatureUnits = static_cast<int8_t>(last.Units);
    Temperature = last.Value;
    CheckNewTemperature();
}

TTemperatureSensor::TTemperatureSensor(const TTemperatureSensor& source)
    : TSensor(source), TemperatureUnits(source.TemperatureUnits), Temperature(source.Temperature)
{}

TTemperatureSensor::TTemperatureSensor(TProject* project, TLegacyStream& legacy) : TSensor(project, legacy)
{
    int32_t ignored = 0;
    legacy.ReadInt32(ignored);
    legacy.ReadInt8(TemperatureUnits);
    legacy.ReadDouble(Temperature);
}

TTemperatureSensor::TTemperatureSensor(TProject* project, TProjectStream& stream) : TSensor(project, stream)
{
    stream.SetClassID(ClassIDs::TTemperatureSensor);
    uint8_t units = 0;
    if (stream.ReadByte(0, units))
        TemperatureUnits = static_cast<int8_t>(units);
    stream.ReadDouble(1, Temperature);
}

TTemperatureSensor::~TTemperatureSensor()
{
    TLastTemperature& last = LastTemperature();
    last.Units = static_cast<uint8_t>(TemperatureUnits);
    last.Value = Temperature;
}

void TTemperatureSensor::CheckNewTemperature()
{
    if (std::fabs(Temperature - AbsoluteZero) <= 1e-8)
        SetErrorCode(TemperatureError, true);
    else
        SetWarningCode(TemperatureError, std::fabs(Temperature) > UnlikelyTemperature);
}

void TTemperatureSensor::Write(TProjectStream& stream) const
{
    TSensor::Write(stream);
    stream.SetClassID(ClassIDs::TTemperatureSensor);
    stream.WriteByte(0, static_cast<uint8_t>(TemperatureUnits));
    stream.WriteDouble(1, Temperature);
}

std::string TTemperatureSensor::GetTemperatureUnitName() const
{
    return std::string(UnitName(TemperatureUnitNames, TemperatureUnits));
}

void TTemperatureSensor::DefineChannels()
{
    DefineHeightChannel();
    TemperatureChannel =
        DataBus->AddChannel(ChannelMode::GivenOrCalculated, "Temperature (" + GetTemperatureUnitName() + ")", true);
    DefineEnabledChannel();
}

void TTemperatureSensor::ResolveLinks()
{
    TSensor::ResolveLinks();
    TemperatureChannel = DataBus->GetChannel(1);
}

void TTemperatureSensor::SetTemperatureUnits(int8_t units)
{
    if (units == TemperatureUnits || units < 0 || units >= static_cast<int8_t>(TemperatureUnitNames.size()))
        return;
    TemperatureUnits = units;
    if (TemperatureChannel != nullptr)
        TemperatureChannel->SetLabel("Temperature (" + GetTemperatureUnitName() + ")");
    MarkChanged(TemperatureUnitChanged, true);
}

void TTemperatureSensor::SetTemperature(double celsius)
{
    if (!(std::fabs(Temperature - celsius) > 1e-30))
        return;
    Temperature = celsius < AbsoluteZero ? AbsoluteZero : celsius;
    if (celsius >= AbsoluteZero) {
        SetErrorCode(TemperatureError, false);
        SetWarningCode(TemperatureError, std::fabs(Temperature) > UnlikelyTemperature);
    } else {
        SetErrorCode(TemperatureError, true);
        SetWarningCode(TemperatureError, false);
    }
    MarkChanged(TemperatureChanged, false);
}

void TTemperatureSensor::SetTemperatureInUnits(double value)
{
    SetTemperature(TemperatureToCelsius(value, GetTemperatureUnitName()));
}

double TTemperatureSensor::GetTemperatureInUnits() const
{
    return CelsiusToTemperatureUnit(Temperature, GetTemperatureUnitName());
}

void TTemperatureSensor::OnClockEvent(float time, uint8_t pass)
{
    TSensor::OnClockEvent(time, pass);
    if ((pass == 18 || pass == 32) && GivenMode == 1) {
        const TTemperatureField* field = GetTemperatureField();
        SetValid(field != nullptr && field->IsValid());
        if (field != nullptr && PlatformKind == PlatformLayout::Point && IsValid())
            if (const TSensorLocation* location = FirstLocation())
                SetTemperature(field->GetTemperatureAt(*location));
    }
    if (pass == 18)
        RefreshInfoPanel();
}

void TTemperatureSensor::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(TemperatureError))
        list.AddObject(Name + ": temperature not valid.", this);
    TSensor::AppendErrorMessages(list);
}

void TTemperatureSensor::AppendWarningMessages(TStringList& list) const
{
    TSensor::AppendWarningMessages(list);
    if (Enabled && GivenMode == 0 && WarningCodes.Has(TemperatureError))
        list.AddObject(Name + ": given temperature is unlikely to be valid.", this);
}

template <> TChangeInterest HeardChangesOf<TTemperatureSensor>()
{
    TChangeInterest heard = HeardChangesOf<TSensor>();
    heard.Hear({ChangeCode::ValidSwitched});
    return heard;
}

void TTemperatureSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensor::ObjectChanged(sender, code);
    FollowFieldValidity(sender, code, TKind::TemperatureField);
}

bool TTemperatureSensor::IsValidChannel(TDataChannel* channel) const
{
    if (channel == nullptr || channel->Bad)
        return false;
    if (channel == HeightChannel || IsEnabledChannel(channel) || GivenMode == 0)
        return true;
    const TTemperatureField* field = GetTemperatureField();
    return field != nullptr && field->IsValid();
}

bool TTemperatureSensor::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::WriteChannel(channel, value);
    if (channel != nullptr && channel == TemperatureChannel && GivenMode == 0) {
        const auto number = ParseNumber(value);
        if (!number)
            return false;
        SetTemperatureInUnits(*number);
        return !ErrorCodes.Has(TemperatureError);
    }
    ReportChannelMessage(ReadOnlyText);
    return false;
}

std::string TTemperatureSensor::ChannelText(TDataChannel* channel, bool display)
{
    if (channel != nullptr && !IsValidChannel(channel) && !SimulationBusyOrPaused())
        return MissingValueText;
    if (channel != nullptr && channel == HeightChannel)
        return HeightText(display);
    if (channel != nullptr && channel == TemperatureChannel)
        return display ? FormatValue(GetTemperatureInUnits()) : FormatSignificant(15, GetTemperatureInUnits());
    if (IsEnabledChannel(channel))
        return TSensor::GetChannelText(channel, nullptr);
    ReportInvalidChannel();
    return MissingValueText;
}

std::string TTemperatureSensor::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelText(channel, false);
}

std::string TTemperatureSensor::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelText(channel, true);
}

void TTemperatureSensor::SetHeightInUnits(double height)
{
    const double metres = height * LengthUnitFactor(GetHeightUnitName());
    TSensorLocation* location = FirstLocation();
    if (location != nullptr && std::fabs(location->z - metres) > 1e-8) {
        location->z = metres;
        MarkChanged(HeightChanged, true);
    }
}

bool TTemperatureSensor::OwnsChannel(TDataChannel*, int selector) const
{
    return selector == 0;
}

bool TTemperatureSensor::FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector)
{
    if (channel != nullptr && channel == HeightChannel)
        return TSensor::FillUnitsCombo(combo, channel, selector);
    if (channel != nullptr && channel == TemperatureChannel) {
        combo.Items.assign(TemperatureUnitNames.begin(), TemperatureUnitNames.end());
        combo.DropDownCount = static_cast<int>(TemperatureUnitNames.size());
        combo.ItemIndex = TemperatureUnits;
        return true;
    }
    CurrentPrompter().MessageBox(NoUnitsText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
    return false;
}

bool TTemperatureSensor::SelectUnits(TDataChannel* channel, int selector, int index)
{
    if (channel != nullptr && channel == HeightChannel)
        return TSensor::SelectUnits(channel, selector, index);
    if (channel != nullptr && channel == TemperatureChannel) {
        SetTemperatureUnits(static_cast<int8_t>(index));
        return true;
    }
    CurrentPrompter().MessageBox(NoUnitsText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
    return false;
}

double TTemperatureSensor::GetValueAt(int channelIndex, int j, int k)
{
    if (channelIndex == 0)
        return TSensor::GetValueAt(channelIndex, j, k);
    const TTemperatureField* field = GetTemperatureField();
    const TSensorLocation* location = Platform != nullptr ? Platform->GetLocation(this, j, k) : nullptr;
    if (channelIndex == 1 && IsValid() && field != nullptr && location != nullptr)
        return CelsiusToTemperatureUnit(field->GetTemperatureAt(*location), GetTemperatureUnitName());
    return -9999.0;
}
