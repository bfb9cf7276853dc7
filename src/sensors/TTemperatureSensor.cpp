/*
 * Holds a temperature in Celsius with a display unit, and describes it to the scalar sensor base
 * through Quantity, which supplies units, conversion, limits and codes. SetTemperature clamps and
 * judges a new value, while the field methods supply the modelled reading. Destroying a sensor
 * leaves its unit and value in shared program state, from which the next new sensor starts. Errors
 * and warnings use the same code number but are kept in separate sets.
 */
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

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double AbsoluteZero = -KelvinOffset;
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
    // One instance belongs to the program's state, so all temperature sensors share it, whichever
    // project they are in.
    return Session().Program.KindStates.Of<TLastTemperature>();
}

// The scales in the order of the sensor's unit index, the surface-layer model's names.
constexpr std::array<TUnitEntry, TemperatureUnitNames.size()> TemperatureSensorUnits =
    UnitsByName(TemperatureUnitTable, TemperatureUnitNames);

// The scales' zeros differ: a temperature converts by its scale's name, not by a factor.
double TemperatureFromUnit(double value, const TUnitEntry& unit)
{
    return TemperatureToCelsius(value, unit.Name);
}

double TemperatureToUnit(double celsius, const TUnitEntry& unit)
{
    return CelsiusToTemperatureUnit(celsius, unit.Name);
}

// Both directions go through functions because no single factor fits: 10 C is 50 F, but 20 C is 68
// F.
constexpr TUnitConversion TemperatureConversion{.ToUnit = TemperatureToUnit, .FromUnit = TemperatureFromUnit};

} // namespace

const TScalarQuantity& TTemperatureSensor::Quantity() const
{
    // Built on the first call and then shared by all sensors of this class, so it must not hold
    // anything specific to one sensor.
    static const TScalarQuantity quantity{.Name = "Temperature",
                                          .RowCaption = "Temperature:",
                                          .Units = TemperatureSensorUnits,
                                          .Conversion = TemperatureConversion,
                                          .Default = 0.0,
                                          .Lowest = AbsoluteZero,
                                          .Highest = std::numeric_limits<double>::infinity(),
                                          .ErrorCode = TemperatureError,
                                          .UnitChangedCode = TemperatureUnitChanged,
                                          .FieldPass = 18,
                                          .WholeUnits = {},
                                          .ErrorsHideReading = false,
                                          .ModeOnlyWhenDeletable = false};
    return quantity;
}

TTemperatureSensor::TTemperatureSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TScalarSensor(project, platform, mode)
{
    GivenModeAllowed = true;
    const TLastTemperature& last = LastTemperature();
    TemperatureUnits = static_cast<int8_t>(last.Units);
    Temperature = last.Value;
    // The inherited value may be one that was rejected earlier, so its codes have to be set again
    // for this new object.
    CheckNewTemperature();
}

TTemperatureSensor::TTemperatureSensor(const TTemperatureSensor& source)
    : TScalarSensor(source), TemperatureUnits(source.TemperatureUnits), Temperature(source.Temperature)
{}

TTemperatureSensor::TTemperatureSensor(TProject* project, TLegacyStream& legacy) : TScalarSensor(project, legacy)
{
    // This value is not used, but it must be consumed so that the unit and temperature after it
    // are read from the right place.
    int32_t ignored = 0;
    legacy.ReadInt32(ignored);
    ReadFileUnits(legacy);
    legacy.ReadDouble(Temperature);
}

TTemperatureSensor::TTemperatureSensor(TProject* project, TProjectStream& stream) : TScalarSensor(project, stream)
{
    stream.SetClassID(ClassIDs::TTemperatureSensor);
    ReadFileUnits(stream, 0);
    stream.ReadDouble(1, Temperature);
}

TTemperatureSensor::~TTemperatureSensor()
{
    // Only a unit of the list is handed on to the next new sensor.
    TLastTemperature& last = LastTemperature();
    // A unit index outside the list leaves the remembered unit as it was; the temperature is
    // remembered either way.
    if (UnitAt(TemperatureUnits) != nullptr)
        last.Units = static_cast<uint8_t>(TemperatureUnits);
    last.Value = Temperature;
}

void TTemperatureSensor::CheckNewTemperature()
{
    // SetTemperature stores a value below absolute zero as absolute zero, so finding that value
    // here is taken as a sign of a rejected entry. The tolerance absorbs rounding. Otherwise only
    // the warning is decided, and a new sensor has no earlier error to clear.
    if (std::fabs(Temperature - AbsoluteZero) <= 1e-8)
        SetErrorCode(TemperatureError, true);
    else
        SetWarningCode(TemperatureError, std::fabs(Temperature) > UnlikelyTemperature);
}

void TTemperatureSensor::Write(TProjectStream& stream) const
{
    TSensor::Write(stream);
    // The base class writes under its own key block, so this class's block must be selected
    // afterwards. Keys 0 and 1 match the reading constructor.
    stream.SetClassID(ClassIDs::TTemperatureSensor);
    stream.WriteByte(0, static_cast<uint8_t>(TemperatureUnits));
    stream.WriteDouble(1, Temperature);
}

std::string TTemperatureSensor::GetTemperatureUnitName() const
{
    return UnitNameShown();
}

void TTemperatureSensor::SetTemperatureUnits(int8_t units)
{
    SetUnits(units);
}

void TTemperatureSensor::SetTemperature(double celsius)
{
    // Practically an exact comparison, so an unchanged value sends no change. A NaN also fails it
    // and is ignored.
    if (!(std::fabs(Temperature - celsius) > 1e-30))
        return;
    // The field never goes below absolute zero through this setter: an entry of -300 is stored as
    // the limit and gets the error.
    Temperature = celsius < AbsoluteZero ? AbsoluteZero : celsius;
    // Tests the argument, because the clamped field no longer shows that the entry was too low.
    // Both codes are set in each branch, so a state left by the previous value cannot remain. For
    // example, 85 and -85 give the warning, 80 does not.
    if (celsius >= AbsoluteZero) {
        SetErrorCode(TemperatureError, false);
        SetWarningCode(TemperatureError, std::fabs(Temperature) > UnlikelyTemperature);
    } else {
        SetErrorCode(TemperatureError, true);
        SetWarningCode(TemperatureError, false);
    }
    // Sent last, so listeners see the clamped temperature together with its updated codes.
    MarkChanged(TemperatureChanged, false);
}

void TTemperatureSensor::SetTemperatureInUnits(double value)
{
    SetReadingInUnits(value);
}

double TTemperatureSensor::GetTemperatureInUnits() const
{
    return GetReadingInUnits();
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
    // The warning concerns a value entered by the user, so it is listed only for an enabled sensor
    // in mode 0. The error above has no such condition.
    if (Enabled && GivenMode == 0 && WarningCodes.Has(TemperatureError))
        list.AddObject(Name + ": given temperature is unlikely to be valid.", this);
}

template <> TChangeInterest HeardChangesOf<TTemperatureSensor>()
{
    // Starts from the base class's interests and adds the validity switch, which ObjectChanged
    // needs to follow the temperature field. A new reaction there needs its code added here.
    TChangeInterest heard = HeardChangesOf<TSensor>();
    heard.Hear({ChangeCode::ValidSwitched});
    return heard;
}

void TTemperatureSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensor::ObjectChanged(sender, code);
    FollowFieldValidity(sender, code, TKind::TemperatureField);
}

bool TTemperatureSensor::FieldValid() const
{
    const TTemperatureField* field = GetTemperatureField();
    return field != nullptr && field->IsValid();
}

std::optional<double> TTemperatureSensor::FieldReadingAt(const TSensorLocation& location) const
{
    // Without a temperature field the result is empty, not 0, which would be a real temperature.
    // Validity is not tested here; FieldValid answers that separately.
    if (const TTemperatureField* field = GetTemperatureField())
        return field->GetTemperatureAt(location);
    return std::nullopt;
}

void TTemperatureSensor::SetHeightInUnits(double height)
{
    // The factor converts to metres: 10 ft at 0.3048 m per foot becomes 3.048 m.
    const double metres = height * LengthUnitFactor(GetHeightUnitName());
    TSensorLocation* location = FirstLocation();
    // Only the first location is moved. A sensor without one is left unchanged, and differences up
    // to 1e-8 m send no change.
    if (location != nullptr && std::fabs(location->z - metres) > 1e-8) {
        location->z = metres;
        MarkChanged(HeightChanged, true);
    }
}

bool TTemperatureSensor::RefusesUnitsOf(const TDataChannel* channel) const
{
    // Only the height and the reading have units to choose from. The null test comes first, so a
    // missing channel is refused even when HeightChannel is null.
    return channel == nullptr || (channel != HeightChannel && !IsReadingChannel(channel));
}

bool TTemperatureSensor::FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector)
{
    // A refused channel gets a message and false, and the combo is left untouched.
    if (!RefusesUnitsOf(channel))
        return TScalarSensor::FillUnitsCombo(combo, channel, selector);
    CurrentPrompter().MessageBox(NoUnitsText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
    return false;
}

bool TTemperatureSensor::SelectUnits(TDataChannel* channel, int selector, int index)
{
    // Same test as in FillUnitsCombo, so a channel that is offered no units cannot have one
    // selected either.
    if (!RefusesUnitsOf(channel))
        return TScalarSensor::SelectUnits(channel, selector, index);
    CurrentPrompter().MessageBox(NoUnitsText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
    return false;
}
