#include "sensors/TPressureSensor.h"

#include "atmosphere/TPressureField.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"

#include <cmath>

namespace {

constexpr double LowestPressure = 0.1;
constexpr double HighestPressure = 120000.0;

} // namespace

void TPressureSensor::SetIdentity()
{
    Kind = KindCode(TKind::PressureSensor);
    SensorKind = SensorKindIndex::Pressure;
    BaseName = "Pressure Sensor";
}

TPressureSensor::TPressureSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TSensor(project, platform, mode)
{
    SetIdentity();
    GivenModeAllowed = true;
    Name = UniqueObjectName(BaseName);
    if (Pressure >= LowestPressure)
        CheckAgainstBarometric();
    else
        SetErrorCode(PressureError, true);
    AddToProject(true);
}

TPressureSensor::TPressureSensor(const TPressureSensor& source)
    : TSensor(source), Pressure(source.Pressure), PressureUnits(source.PressureUnits)
{
    Name = UniqueObjectName(BaseName);
    AddToProject(false);
}

TPressureSensor::TPressureSensor(TProject* project, TLegacyStream& legacy) : TSensor(project, legacy)
{
    SetIdentity();
    int32_t ignored = 0;
    legacy.ReadInt32(ignored);
    legacy.ReadInt32(ignored);
    legacy.ReadBool(LegacyElevationFlag);
    legacy.ReadInt8(PressureUnits);
    legacy.ReadInt8(LegacyElevationUnits);
    legacy.ReadDouble(LegacyElevation);
    legacy.ReadDouble(Pressure);
    legacy.ReadInt32(ignored);
    Deletable = true;
    GivenModeAllowed = true;
    AddLoadedToProject();
}

TPressureSensor::TPressureSensor(TProject* project, TProjectStream& stream) : TSensor(project, stream)
{
    SetIdentity();
    stream.SetClassID(TPressureSensor::ClassID);
    uint8_t units = 0;
    if (stream.ReadByte(0, units))
        PressureUnits = static_cast<int8_t>(units);
    stream.ReadDouble(1, Pressure);
    AddLoadedToProject();
}

TMapObject* TPressureSensor::Clone() const
{
    return new TPressureSensor(*this);
}

void TPressureSensor::Write(TProjectStream& stream) const
{
    TSensor::Write(stream);
    stream.SetClassID(TPressureSensor::ClassID);
    stream.WriteByte(0, static_cast<uint8_t>(PressureUnits));
    stream.WriteDouble(1, Pressure);
}

std::string TPressureSensor::GetPressureUnitName() const
{
    return std::string(UnitName(PressureUnitNames, PressureUnits));
}

void TPressureSensor::DefineChannels()
{
    DefineHeightChannel();
    PressureChannel =
        DataBus->AddChannel(ChannelMode::GivenOrCalculated, "Pressure (" + GetPressureUnitName() + ")", true);
    DefineEnabledChannel();
}

void TPressureSensor::ResolveLinks()
{
    TSensor::ResolveLinks();
    PressureChannel = DataBus->GetChannel(1);
}

void TPressureSensor::SetPressureUnits(int8_t units)
{
    if (units == PressureUnits || units < 0 || units >= static_cast<int8_t>(PressureUnitNames.size()))
        return;
    PressureUnits = units;
    if (PressureChannel != nullptr)
        PressureChannel->SetLabel("Pressure (" + GetPressureUnitName() + ")");
    MarkChanged(PressureUnitChanged, true);
}

void TPressureSensor::CheckAgainstBarometric()
{
    const TPressureField* field = GetPressureField();
    if (field == nullptr)
        return;
    const double barometric = field->BarometricPressure(GetHeight());
    SetWarningCode(PressureError, Pressure < 0.8 * barometric || Pressure > 1.2 * barometric);
}

void TPressureSensor::SetPressure(double pascals)
{
    if (std::fabs(Pressure - pascals) > 1e-35) {
        Pressure = pascals < LowestPressure ? LowestPressure : pascals;
        MarkChanged(PressureChanged, false);
    }
    if (GivenMode == 0 && (pascals < LowestPressure || pascals > HighestPressure)) {
        SetErrorCode(PressureError, true);
        SetWarningCode(PressureError, false);
        return;
    }
    SetErrorCode(PressureError, false);
    CheckAgainstBarometric();
}

void TPressureSensor::SetPressureInUnits(double value)
{
    SetPressure(PressureUnitToPa(value, GetPressureUnitName()));
}

double TPressureSensor::GetPressureInUnits() const
{
    return PaToPressureUnit(Pressure, GetPressureUnitName());
}

void TPressureSensor::SetHeightInUnits(double height)
{
    const double metres = height * LengthUnitFactor(GetHeightUnitName());
    TSensorLocation* location = FirstLocation();
    if (location != nullptr && std::fabs(location->z - metres) > 1e-8) {
        location->z = metres;
        if (const TPressureField* field = GetPressureField())
            SetPressure(field->GetPressure(metres));
        MarkChanged(HeightChanged, true);
    }
    const bool low =
        (location != nullptr && location->z < LowestHeight) || (SimulationBusyOrPaused() && metres < LowestHeight);
    SetErrorCode(HeightError, low);
}

void TPressureSensor::OnClockEvent(float time, uint8_t pass)
{
    TSensor::OnClockEvent(time, pass);
    if ((pass == 24 || pass == 32) && GivenMode == 1) {
        const TPressureField* field = GetPressureField();
        SetValid(field != nullptr && field->IsValid());
        if (field != nullptr && PlatformKind == PlatformLayout::Point && IsValid())
            if (const TSensorLocation* location = FirstLocation())
                SetPressure(field->GetPressureAt(*location));
    }
    if (pass == 24)
        RefreshInfoPanel();
}

void TPressureSensor::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(HeightError))
        list.AddObject(Name + ": measurement height is below -408.0 m.", this);
    if (ErrorCodes.Has(PressureError))
        list.AddObject(Name + ": pressure not valid.", this);
}

void TPressureSensor::AppendWarningMessages(TStringList& list) const
{
    TSensor::AppendWarningMessages(list);
    if (Enabled && GivenMode == 0 && WarningCodes.Has(PressureError))
        list.AddObject(Name + ": given pressure is unlikely to be valid.", this);
}

template <> TChangeInterest HeardChangesOf<TPressureSensor>()
{
    TChangeInterest heard = HeardChangesOf<TSensor>();
    heard.Hear({ChangeCode::ValidSwitched});
    return heard;
}

void TPressureSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensor::ObjectChanged(sender, code);
    FollowFieldValidity(sender, code, TKind::PressureField);
}

bool TPressureSensor::IsValidChannel(TDataChannel* channel) const
{
    if (channel == nullptr)
        return false;
    if (channel == HeightChannel)
        return !ErrorCodes.Has(HeightError);
    if (IsEnabledChannel(channel))
        return !channel->Bad;
    if (!ErrorCodes.Empty())
        return false;
    if (GivenMode == 0)
        return true;
    const TPressureField* field = GetPressureField();
    return field != nullptr && field->IsValid();
}

bool TPressureSensor::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::WriteChannel(channel, value);
    if (channel != nullptr && channel == PressureChannel && GivenMode == 0) {
        const auto number = ParseNumber(value);
        if (!number)
            return false;
        SetPressureInUnits(*number);
        return !ErrorCodes.Has(PressureError);
    }
    ReportChannelMessage(Name + ": attempt to write to read-only channel.");
    return false;
}

std::string TPressureSensor::ChannelText(TDataChannel* channel, bool display)
{
    if (channel != nullptr && !IsValidChannel(channel) && !SimulationBusyOrPaused())
        return MissingValueText;
    if (channel != nullptr && channel == HeightChannel)
        return HeightText(display);
    if (IsEnabledChannel(channel))
        return TSensor::GetChannelText(channel, nullptr);
    if (!display && (!ErrorCodes.Empty() || !IsValid()))
        return MissingValueText;
    if (channel != nullptr && channel == PressureChannel)
        return display ? FormatValue(GetPressureInUnits()) : FormatSignificant(15, GetPressureInUnits());
    ReportInvalidChannel();
    return MissingValueText;
}

std::string TPressureSensor::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelText(channel, false);
}

std::string TPressureSensor::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelText(channel, true);
}

bool TPressureSensor::OwnsChannel(TDataChannel*, int selector) const
{
    return selector == 0;
}

bool TPressureSensor::FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector)
{
    if (channel != nullptr && channel == PressureChannel) {
        combo.Items.assign(PressureUnitNames.begin(), PressureUnitNames.end());
        combo.DropDownCount = static_cast<int>(PressureUnitNames.size());
        combo.ItemIndex = PressureUnits;
        return true;
    }
    return TSensor::FillUnitsCombo(combo, channel, selector);
}

bool TPressureSensor::SelectUnits(TDataChannel* channel, int selector, int index)
{
    if (channel != nullptr && channel == PressureChannel) {
        SetPressureUnits(static_cast<int8_t>(index));
        return true;
    }
    return TSensor::SelectUnits(channel, selector, index);
}

double TPressureSensor::GetValueAt(int channelIndex, int j, int k)
{
    if (channelIndex == 0)
        return TSensor::GetValueAt(channelIndex, j, k);
    const TPressureField* field = GetPressureField();
    const TSensorLocation* location = Platform != nullptr ? Platform->GetLocation(this, j, k) : nullptr;
    if (channelIndex == 1 && IsValid() && field != nullptr && location != nullptr)
        return PaToPressureUnit(field->GetPressureAt(*location), GetPressureUnitName());
    return -9999.0;
}

void TPressureSensor::WriteSummary(TStringList& list) const
{
    list.Add(" " + GetQualifiedName() + ": ", 1);
    if (!Enabled) {
        list.Add(IndentText + "Not enabled", 3);
        return;
    }
    auto* self = const_cast<TPressureSensor*>(this);
    if (PlatformKind == PlatformLayout::Point && HeightChannel != nullptr)
        list.Add(IndentText + HeightChannel->Label + ": " + self->GetChannelTextDefault(HeightChannel) + "  (given)",
                 0);
    if (PressureChannel != nullptr) {
        if (IsValidChannel(PressureChannel))
            list.Add(IndentText + PressureChannel->Label + ": " + self->GetChannelTextDefault(PressureChannel) +
                         (GivenMode == 0 ? "  (given)" : "  (calculated)"),
                     0);
        else
            list.Add(IndentText + PressureChannel->Label + ": " + MissingValueText, 0);
    }
}

void TPressureSensor::FinishLoading()
{
    TGroundSurface* surface = Project != nullptr ? Project->MapSurface : nullptr;
    TPressureField* field = GetPressureField();
    // The old elevation channel (index 2) and the elevation itself belong to the map surface now.
    if (surface != nullptr) {
        if (TDataChannel* channel = DataBus->GetChannel(2); channel != nullptr && !IsEnabledChannel(channel))
            channel->SetOwner(&surface->AsMapObject(), 2);
        surface->Elevation = LegacyElevation - GetHeight();
        surface->ElevationUnit = static_cast<uint8_t>(LegacyElevationUnits);
    }
    const double elevation = surface != nullptr ? surface->Elevation : 0.0;
    if (field != nullptr && elevation > LowestHeight)
        field->SetReferenceFromReading(elevation + 1.5, Pressure);
    if (LegacyElevationFlag) {
        if (field != nullptr)
            field->SetEstimateFromElevation(true);
        RequestDeletion(true);
    } else {
        Name.clear();
        SetName(UniqueObjectName(BaseName));
        if (elevation > LowestHeight)
            CheckAgainstBarometric();
        else
            SetWarningCode(PressureError, Pressure < 30000.0 || Pressure > HighestPressure);
    }
    if (field != nullptr)
        field->SurfacePressure = LegacyElevationFlag && LegacyElevation > LowestHeight
            ? PressureAtElevation(LegacyElevation, 273.15)
            : Pressure;
    TSensor::FinishLoading();
}
