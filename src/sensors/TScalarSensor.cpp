/*
 * Runs what sensors with a single reading have in common, driven by the Quantity table and by the
 * derived class's hooks for storing the reading and asking the field. Readings are held in the
 * stored unit and converted where they are shown or entered. In mode 1 the clock passes copy the
 * field's value into the reading; in mode 0 WriteChannel takes it from text. Channel positions are
 * fixed, height at 0 and reading at 1, and loading and GetValueAt rely on them.
 */
#include "sensors/TScalarSensor.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TProjectStream.h"
#include "sensors/SensorKinds.h"

#include <algorithm>

// With ten units, index 9 gives the last entry, while 10 and -1 give null. Callers use null as the
// sign of an unusable index.
const TUnitEntry* TScalarSensor::UnitAt(int units) const
{
    const std::span<const TUnitEntry> table = Quantity().Units;
    return units >= 0 && static_cast<std::size_t>(units) < table.size() ? &table[static_cast<std::size_t>(units)]
                                                                        : nullptr;
}

void TScalarSensor::ReadFileUnits(TProjectStream& stream, int fieldNumber)
{
    uint8_t units = 0;
    if (!stream.ReadByte(fieldNumber, units))
        return;
    // Tested as an unsigned byte before narrowing: 200 is refused here, where an int8_t would turn
    // it into -56. An absent field keeps the current unit.
    if (UnitAt(units) == nullptr)
        stream.RefuseValue();
    else
        StoreReadingUnits(static_cast<int8_t>(units));
}

void TScalarSensor::ReadFileUnits(TLegacyStream& legacy)
{
    int8_t units = 0;
    if (!legacy.ReadInt8(units))
        return;
    if (UnitAt(units) == nullptr)
        legacy.RefuseValue(sizeof units);
    else
        StoreReadingUnits(units);
}

std::string TScalarSensor::UnitNameShown() const
{
    const TUnitEntry* unit = UnitAt(ReadingUnits());
    return unit != nullptr ? std::string(unit->Name) : std::string();
}

// A unit index outside the list (a damaged file may hold any byte) shows and takes the stored unit's value,
// so that a value written then is kept, not replaced by a number of no unit.
double TScalarSensor::ToUnitShown(double stored, int units) const
{
    const TUnitEntry* unit = UnitAt(units);
    return unit != nullptr ? Quantity().Conversion.ToUnit(stored, *unit) : stored;
}

std::string TScalarSensor::ReadingLabel() const
{
    return Quantity().Name + " (" + UnitNameShown() + ")";
}

double TScalarSensor::GetReadingInUnits() const
{
    return ToUnitShown(Reading(), ReadingUnits());
}

void TScalarSensor::SetReadingInUnits(double value)
{
    const TUnitEntry* unit = UnitAt(ReadingUnits());
    // Goes through SetReading so that the derived class applies its limits; with a factor of 1000,
    // an entered 101.3 arrives as 101300.
    SetReading(unit != nullptr ? Quantity().Conversion.FromUnit(value, *unit) : value);
}

double TScalarSensor::DefaultInUnit(int units) const
{
    return ToUnitShown(Quantity().Default, units);
}

void TScalarSensor::SetUnits(int8_t units)
{
    if (units == ReadingUnits() || units < 0 || units >= static_cast<int>(Quantity().Units.size()))
        return;
    // Stored before the label is rebuilt, because ReadingLabel asks ReadingUnits for the name. The
    // reading itself keeps its stored value.
    StoreReadingUnits(units);
    if (ReadingChannel != nullptr)
        ReadingChannel->SetLabel(ReadingLabel());
    MarkChanged(Quantity().UnitChangedCode, true);
}

// The order of these calls sets the channel indexes, so a new channel must go after the reading.
void TScalarSensor::DefineChannels()
{
    DefineHeightChannel();
    ReadingChannel = DataBus->AddChannel(ChannelMode::GivenOrCalculated, ReadingLabel(), true);
    DefineEnabledChannel();
}

void TScalarSensor::ResolveLinks()
{
    TSensor::ResolveLinks();
    ReadingChannel = DataBus->GetChannel(1);
}

void TScalarSensor::OnClockEvent(float time, uint8_t pass)
{
    TSensor::OnClockEvent(time, pass);
    const uint8_t fieldPass = Quantity().FieldPass;
    if (fieldPass == 0)
        return;
    if ((pass == fieldPass || pass == 32) && GivenMode == 1) {
        // Validity is renewed before the reading is taken, so an invalid field leaves the last
        // value untouched. Platforms other than a point store no single reading here.
        SetValid(FieldValid());
        if (PlatformKind == PlatformLayout::Point && IsValid())
            if (const TSensorLocation* location = FirstLocation())
                if (const std::optional<double> value = FieldReadingAt(*location))
                    SetReading(*value);
    }
    if (pass == fieldPass)
        RefreshInfoPanel();
}

bool TScalarSensor::IsValidChannel(TDataChannel* channel) const
{
    if (channel == nullptr)
        return false;
    if (channel == HeightChannel || IsEnabledChannel(channel))
        return !channel->Bad;
    // With ErrorsHideReading, any error code decides and the channel's Bad flag is not consulted.
    if (Quantity().ErrorsHideReading ? !ErrorCodes.Empty() : channel->Bad)
        return false;
    return GivenMode == 0 || FieldValid();
}

bool TScalarSensor::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::WriteChannel(channel, value);
    if (IsReadingChannel(channel) && GivenMode == 0) {
        const auto number = ParseNumber(value);
        if (!number)
            return false;
        SetReadingInUnits(*number);
        // False can also mean that the number was taken but is out of limits: 150 at a factor of
        // 1000 gives 150000 Pa, which a pressure sensor stores and flags.
        return !ErrorCodes.Has(Quantity().ErrorCode);
    }
    ReportChannelMessage(ReadOnlyMessage());
    return false;
}

std::string TScalarSensor::ReadingText(TDataChannel* channel, bool display)
{
    // While the simulation is busy or paused this test is skipped, so display text goes on showing
    // the last value.
    if (channel != nullptr && !IsValidChannel(channel) && !SimulationBusyOrPaused())
        return MissingValueText;
    if (channel != nullptr && channel == HeightChannel)
        return HeightText(display);
    if (IsEnabledChannel(channel))
        return TSensor::GetChannelText(channel, nullptr);
    // Height and enabled texts have already returned, so this hides just the reading, and does so
    // during a run too.
    if (Quantity().ErrorsHideReading && !display && (!ErrorCodes.Empty() || !IsValid()))
        return MissingValueText;
    // Text not meant for display has 15 significant digits, as many as a double is sure to
    // preserve.
    if (IsReadingChannel(channel))
        return display ? FormatValue(GetReadingInUnits()) : FormatSignificant(15, GetReadingInUnits());
    ReportInvalidChannel();
    return MissingValueText;
}

std::string TScalarSensor::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ReadingText(channel, false);
}

std::string TScalarSensor::GetChannelTextDefault(TDataChannel* channel)
{
    return ReadingText(channel, true);
}

bool TScalarSensor::OwnsChannel(TDataChannel*, int selector) const
{
    return selector == 0;
}

bool TScalarSensor::FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector)
{
    if (!IsReadingChannel(channel))
        return TSensor::FillUnitsCombo(combo, channel, selector);
    const std::span<const TUnitEntry> units = Quantity().Units;
    combo.Items.clear();
    for (const TUnitEntry& unit : units)
        combo.Items.emplace_back(unit.Name);
    combo.DropDownCount = static_cast<int>(units.size());
    // Items follow the table's order, so the combo index is the unit index that SelectUnits hands
    // back.
    combo.ItemIndex = ReadingUnits();
    return true;
}

bool TScalarSensor::SelectUnits(TDataChannel* channel, int selector, int index)
{
    if (!IsReadingChannel(channel))
        return TSensor::SelectUnits(channel, selector, index);
    SetUnits(static_cast<int8_t>(index));
    return true;
}

// Asks the field directly at location j, k and converts to the shown unit, leaving the stored
// reading alone. This also serves platforms with several locations.
double TScalarSensor::GetValueAt(int channelIndex, int j, int k)
{
    if (channelIndex == 0)
        return TSensor::GetValueAt(channelIndex, j, k);
    const TSensorLocation* location = Platform != nullptr ? Platform->GetLocation(this, j, k) : nullptr;
    if (channelIndex == 1 && IsValid() && location != nullptr)
        if (const std::optional<double> value = FieldReadingAt(*location))
            return ToUnitShown(*value, ReadingUnits());
    return MissingNumber;
}
