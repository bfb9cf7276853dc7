/*
 * Holds one air pressure in pascals, which comes from the user in mode 0 and from the project's
 * pressure field in mode 1. TScalarSensor does the general work from the Quantity table, and
 * readings from either source end in SetPressure, which stores the value and settles error and
 * warning 56. Loading an old file takes two steps: the legacy constructor parks the site elevation
 * in the Legacy fields, and FinishLoading passes it to the map surface and the pressure field.
 */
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

#include <array>
#include <cmath>

namespace {

// Values below the lower limit are raised to it when stored; values above the upper one are stored
// as they are and flagged in mode 0.
constexpr double LowestPressure = 0.1;
constexpr double HighestPressure = 120000.0;

// The units in the order of the sensor's unit index, with the factors of the one pressure table.
constexpr std::array<TUnitEntry, PressureUnitNames.size()> PressureSensorUnits =
    UnitsByName(PressureUnitTable, PressureUnitNames);

} // namespace

// The object is built once and lives until the program ends, so callers may keep references and
// pointers into its unit table. ErrorsHideReading is set, so a height error hides the pressure as
// well, not just error 56.
const TScalarQuantity& TPressureSensor::Quantity() const
{
    // Pascals need no decimals, nor do the mm and inches of the liquid columns.
    static const TScalarQuantity quantity{.Name = "Pressure",
                                          .RowCaption = "Pressure:",
                                          .Units = PressureSensorUnits,
                                          .Conversion = ByFactor,
                                          .Default = StandardPressure,
                                          .Lowest = LowestPressure,
                                          .Highest = HighestPressure,
                                          .ErrorCode = PressureError,
                                          .UnitChangedCode = PressureUnitChanged,
                                          .FieldPass = 24,
                                          .WholeUnits = {0, 6, 8, 9}, // Pa, mmHg, inH2O, inHg
                                          .ErrorsHideReading = true,
                                          .ModeOnlyWhenDeletable = true};
    return quantity;
}

void TPressureSensor::SetIdentity()
{
    Kind = KindCode(TKind::PressureSensor);
    SensorKind = SensorKindIndex::Pressure;
    BaseName = "Pressure Sensor";
}

TPressureSensor::TPressureSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TScalarSensor(project, platform, mode)
{
    SetIdentity();
    GivenModeAllowed = true;
    Name = UniqueObjectName(BaseName);
    // Pressure still has its member initializer here, 101305.994 Pa, so a new sensor goes on to
    // the barometric comparison.
    if (Pressure >= LowestPressure)
        CheckAgainstBarometric();
    else
        SetErrorCode(PressureError, true);
    AddToProject(true);
}

// The Legacy fields are not copied: a copy starts with the flag false and elevation 0, so it
// carries no old elevation.
TPressureSensor::TPressureSensor(const TPressureSensor& source)
    : TScalarSensor(source), Pressure(source.Pressure), PressureUnits(source.PressureUnits)
{
    Name = UniqueObjectName(BaseName);
    AddToProject(false);
}

TPressureSensor::TPressureSensor(TProject* project, TLegacyStream& legacy) : TScalarSensor(project, legacy)
{
    SetIdentity();
    // These integers are read just to move the stream on to the fields behind them.
    int32_t ignored = 0;
    legacy.ReadInt32(ignored);
    legacy.ReadInt32(ignored);
    legacy.ReadBool(LegacyElevationFlag);
    // Called from this constructor's body, where the virtual Quantity and StoreReadingUnits
    // already reach this class; inside the base constructor they would not. A refused index leaves
    // unit 0, pascals.
    ReadFileUnits(legacy);
    legacy.ReadInt8(LegacyElevationUnits);
    legacy.ReadDouble(LegacyElevation);
    legacy.ReadDouble(Pressure);
    legacy.ReadInt32(ignored);
    Deletable = true;
    GivenModeAllowed = true;
    AddLoadedToProject();
}

TPressureSensor::TPressureSensor(TProject* project, TProjectStream& stream) : TScalarSensor(project, stream)
{
    SetIdentity();
    stream.SetClassID(TPressureSensor::ClassID);
    ReadFileUnits(stream, 0);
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
    // The unit index and the pressure are independent: the pressure is written in pascals
    // whichever unit is shown.
    stream.WriteByte(0, static_cast<uint8_t>(PressureUnits));
    stream.WriteDouble(1, Pressure);
}

std::string TPressureSensor::GetPressureUnitName() const
{
    return UnitNameShown();
}

void TPressureSensor::SetPressureUnits(int8_t units)
{
    SetUnits(units);
}

// With a barometric pressure of 100000 Pa the warning is set below 80000 and above 120000 Pa, and
// cleared between them. Without a field there is nothing to compare with and the warning stays as
// it was.
void TPressureSensor::CheckAgainstBarometric()
{
    const TPressureField* field = GetPressureField();
    if (field == nullptr)
        return;
    const double barometric = field->BarometricPressure(GetHeight());
    SetWarningCode(PressureError, Pressure < 0.8 * barometric || Pressure > 1.2 * barometric);
}

// The limits are tested on the value passed in, not on the one stored. In mode 0, 0.05 Pa is
// stored as 0.1 Pa, yet error 56 is set because 0.05 was asked for. In mode 1 the limits raise no
// error, and the barometric comparison alone applies.
void TPressureSensor::SetPressure(double pascals)
{
    if (std::fabs(Pressure - pascals) > 1e-35) {
        Pressure = pascals < LowestPressure ? LowestPressure : pascals;
        MarkChanged(PressureChanged, false);
    }
    if (GivenMode == 0 && (pascals < LowestPressure || pascals > HighestPressure)) {
        SetErrorCode(PressureError, true);
        // An invalid pressure is reported as an error alone, so an earlier warning 56 is taken
        // back.
        SetWarningCode(PressureError, false);
        return;
    }
    SetErrorCode(PressureError, false);
    CheckAgainstBarometric();
}

void TPressureSensor::SetPressureInUnits(double value)
{
    SetReadingInUnits(value);
}

double TPressureSensor::GetPressureInUnits() const
{
    return GetReadingInUnits();
}

void TPressureSensor::SetHeightInUnits(double height)
{
    const double metres = height * LengthUnitFactor(GetHeightUnitName());
    TSensorLocation* location = FirstLocation();
    if (location != nullptr && std::fabs(location->z - metres) > 1e-8) {
        location->z = metres;
        // A new height takes the field's pressure there in both modes, replacing a pressure
        // entered before. It is set ahead of HeightChanged, so listeners to that code find height
        // and pressure in agreement.
        if (const TPressureField* field = GetPressureField())
            SetPressure(field->GetPressure(metres));
        MarkChanged(HeightChanged, true);
    }
    // Without a location the entered height is tested just while the simulation is busy or paused.
    // A sensor at -408 m exactly passes; one at -409 m gets the error.
    const bool low =
        (location != nullptr && location->z < LowestHeight) || (SimulationBusyOrPaused() && metres < LowestHeight);
    SetErrorCode(HeightError, low);
}

// Unlike the warning below, errors are listed for disabled sensors and in both modes.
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
    // ObjectChanged needs this code to follow the field's validity; the base class's interests are
    // kept beside it.
    heard.Hear({ChangeCode::ValidSwitched});
    return heard;
}

void TPressureSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensor::ObjectChanged(sender, code);
    FollowFieldValidity(sender, code, TKind::PressureField);
}

// The height channel depends on the height error alone, so a bad pressure does not make the height
// invalid.
bool TPressureSensor::IsValidChannel(TDataChannel* channel) const
{
    // Below the lowest height the height itself is not valid.
    if (channel != nullptr && channel == HeightChannel)
        return !ErrorCodes.Has(HeightError);
    return TScalarSensor::IsValidChannel(channel);
}

bool TPressureSensor::FieldValid() const
{
    const TPressureField* field = GetPressureField();
    return field != nullptr && field->IsValid();
}

// An empty result means there is no field; the clock handler then leaves the last reading in
// place.
std::optional<double> TPressureSensor::FieldReadingAt(const TSensorLocation& location) const
{
    if (const TPressureField* field = GetPressureField())
        return field->GetPressureAt(location);
    return std::nullopt;
}

void TPressureSensor::WriteSummary(TStringList& list) const
{
    list.Add(" " + GetQualifiedName() + ": ", 1);
    if (!Enabled) {
        list.Add(IndentText + "Not enabled", 3);
        return;
    }
    // The channel text getters are not const, though this summary is.
    auto* self = const_cast<TPressureSensor*>(this);
    if (PlatformKind == PlatformLayout::Point && HeightChannel != nullptr)
        list.Add(IndentText + HeightChannel->Label + ": " + self->GetChannelTextDefault(HeightChannel) + "  (given)",
                 0);
    if (ReadingChannel != nullptr) {
        if (IsValidChannel(ReadingChannel))
            list.Add(IndentText + ReadingChannel->Label + ": " + self->GetChannelTextDefault(ReadingChannel) +
                         (GivenMode == 0 ? "  (given)" : "  (calculated)"),
                     0);
        else
            list.Add(IndentText + ReadingChannel->Label + ": " + MissingValueText, 0);
    }
}

// Moves the old elevation to its new owners. A sensor at elevation 502 m and height 2 m gives a
// surface at 500 m, and its pressure becomes the field's reference at 501.5 m. With
// LegacyElevationFlag set, the field estimates from elevation and the sensor asks to be deleted;
// otherwise it stays and gets a new name and a fresh check.
void TPressureSensor::FinishLoading()
{
    TGroundSurface* surface = Project != nullptr ? Project->MapSurface : nullptr;
    TPressureField* field = GetPressureField();
    // The old elevation channel (index 2) and the elevation itself belong to the map surface now.
    if (surface != nullptr) {
        // DefineChannels adds the enabled channel after height and reading, so index 2 may be that
        // one, which must stay with the sensor.
        if (TDataChannel* channel = DataBus->GetChannel(2); channel != nullptr && !IsEnabledChannel(channel))
            channel->SetOwner(&surface->AsMapObject(), 2);
        surface->Elevation = LegacyElevation - GetHeight();
        surface->ElevationUnit = static_cast<uint8_t>(LegacyElevationUnits);
    }
    // A missing surface counts as elevation 0, which is above LowestHeight, so the field still
    // gets its reference, at 1.5 m.
    const double elevation = surface != nullptr ? surface->Elevation : 0.0;
    if (field != nullptr && elevation > LowestHeight)
        field->SetReferenceFromReading(elevation + 1.5, Pressure);
    if (LegacyElevationFlag) {
        if (field != nullptr)
            field->SetEstimateFromElevation(true);
        RequestDeletion(true);
    } else {
        // Emptied first so that the sensor's own old name does not count as taken.
        Name.clear();
        SetName(UniqueObjectName(BaseName));
        if (elevation > LowestHeight)
            CheckAgainstBarometric();
        else
            SetWarningCode(PressureError, Pressure < 30000.0 || Pressure > HighestPressure);
    }
    if (field != nullptr)
        field->SurfacePressure = LegacyElevationFlag && LegacyElevation > LowestHeight
            ? PressureAtElevation(LegacyElevation, KelvinOffset)
            : Pressure;
    TSensor::FinishLoading();
}
