/*
 * Implements a sensor that holds the concentrations of several tracer species at its platform's
 * locations, either given by the user or computed by the algebra engine. Record 0 carries the
 * given values in internal units, while separate ppbv and ppmv arrays keep the figures as entered,
 * since their conversion depends on pressure, temperature and molecular weight. Setters convert a
 * value, store it and then announce the change. The channel methods first turn a bus index into a
 * species and one of four positions, then read the records through the unit conversion.
 * SetCalculated keeps the flags of the sensor and its records together.
 */
#include "sensors/TConcentrationSensor.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TPressureField.h"
#include "atmosphere/TTemperatureField.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TModel.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"
#include "atmosphere/TAlgebraSolutionReadout.h"

#include <cmath>
#include <istream>

namespace {

// Absolute and in the records' internal units: a smaller difference counts as no change, so it is
// neither stored nor announced.
constexpr double ConcentrationTolerance = 1e-35;
// Upper limit for a record count read from a file, tested before the count is used to make
// anything.
constexpr int32_t MaxFileRecordCount = 1000000;
// The order is the channel position 0 to 3 within a species. The first word is left open, because
// the units text and the closing bracket are appended to it.
const std::array<std::string, 4> ChannelWords = {"Concentration (", "Confidence Interval", "Standard Deviation",
                                                 "Standard Deviation / Mean"};

// These units depend on the state of the air and take no volume unit, so conversions and labels
// treat them apart from mass units.
bool IsMixingRatio(int units)
{
    return units == ConcentrationUnit::Ppbv || units == ConcentrationUnit::Ppmv;
}

// Text for display goes through FormatValue; otherwise 15 significant digits are written, so that
// a value read back from the text loses very little.
std::string ConcentrationNumberText(double value, bool display)
{
    return display ? FormatValue(value) : FormatSignificant(15, value);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TConcentrationSensor::ApplyDefaultSpecies()
{
    const auto& defaults = Session().Program.Defaults;
    ConcentrationUnits.fill(static_cast<int8_t>(defaults.ConcentrationSensor.MassUnits));
    VolumeUnits.fill(static_cast<int8_t>(defaults.ConcentrationSensor.VolumeUnits));
    MeasuredSpecies.fill(0);
    // A default species outside the table falls back to species 0, so the sensor starts with
    // exactly one measured species and SpeciesCount agrees with the flags.
    const int species = IsTracerIndex(defaults.Tracer.Species) ? defaults.Tracer.Species : 0;
    MeasuredSpecies[ToIndex(species)] = 1;
    SpeciesCount = 1;
}

// Makes at least one record, even without a platform or with a platform of no locations, because
// given concentrations live in record 0.
void TConcentrationSensor::MakeRecordsForPlatform()
{
    Records.clear();
    const int count = Platform != nullptr ? std::max(1, Platform->GetLocationCount()) : 1;
    for (int i = 0; i < count; ++i)
        Records.push_back(std::make_unique<TConcentrationData>(this));
}

TConcentrationSensor::TConcentrationSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TSensor(project, platform, mode)
{
    BaseName = "Concentration Sensor ";
    // The sensors of a line or a frame, and those of a condition-number plot, compute for their carrier.
    const TCarrierRole carrier = CarrierRoleOf(GetCarrier());
    ShowsNotEnabledNotice =
        !(OnLinearPlatform() || carrier == TCarrierRole::FluxFrame || carrier == TCarrierRole::ConditionPlot);
    ApplyDefaultSpecies();
    MakeRecordsForPlatform();
}

// Takes over the units of every species but not the measured set, which starts again with the
// default tracer. The records are made new because each one points to its owning sensor; their
// concentrations start at 0.
TConcentrationSensor::TConcentrationSensor(const TConcentrationSensor& source)
    : TSensor(source), ConcentrationUnits(source.ConcentrationUnits), VolumeUnits(source.VolumeUnits)
{
    const auto& defaults = Session().Program.Defaults;
    MeasuredSpecies.fill(0);
    MeasuredSpecies[ToIndex(IsTracerIndex(defaults.Tracer.Species) ? defaults.Tracer.Species : 0)] = 1;
    SpeciesCount = 1;
    MakeRecordsForPlatform();
}

// Reads an old sensor, which knows one species only. A constructor cannot return a failure, so a
// bad file shows in the project's LoadOK, and the sensor is then left without records.
// FinishLoading has to follow, since it brings the old channels into the present layout.
TConcentrationSensor::TConcentrationSensor(TProject* project, TLegacyStream& legacy) : TSensor(project, legacy)
{
    auto& state = Session().Project;
    uint8_t code = 0;
    double weight = 0.0;
    uint8_t ignoredFlag = 0;
    uint8_t units = 1;
    uint8_t volume = 4;
    int32_t ignored = 0;
    int32_t count = 0;
    ConcentrationUnits.fill(1);
    VolumeUnits.fill(4);
    MeasuredSpecies.fill(0);
    if (!(legacy.ReadByte(code) && legacy.ReadDouble(weight) && legacy.ReadByte(ignoredFlag) &&
          legacy.ReadByte(units) && legacy.ReadByte(volume) && legacy.ReadInt32(ignored) && legacy.ReadInt32(ignored) &&
          legacy.ReadInt32(count))) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    // Kept in the session because FinishLoading falls back on this code for a sensor whose own
    // LegacySpecies was not set.
    state.LegacySpeciesCode = code;
    state.LegacyMolecularWeight = weight;
    LegacySpecies = TracerIndexFromLegacyCode(static_cast<int8_t>(code));
    // The weight table is shared: the loaded weight is used in the mixing ratio conversion of all
    // sensors for this species, not just this one.
    MolecularWeights()[ToIndex(LegacySpecies)] = weight;
    ConcentrationUnits[ToIndex(LegacySpecies)] = static_cast<int8_t>(units);
    VolumeUnits[ToIndex(LegacySpecies)] = static_cast<int8_t>(volume);
    MeasuredSpecies[ToIndex(LegacySpecies)] = 1;
    SpeciesCount = 1;
    if (count < 0 || count > MaxFileRecordCount) {
        // An older variant holds three strings where the three numbers stand; the third is the count.
        legacy.Stream.clear();
        // The 12 bytes are the three 4-byte integers just read, so reading starts again where the
        // first string would stand. The stream state is cleared beforehand because seekg does
        // nothing while the fail bit is set.
        legacy.Stream.seekg(-12, std::ios::cur);
        std::string first, second, third;
        // Stays -1 unless the third string turns out to be a number in range, and the check
        // further down then rejects the file.
        count = -1;
        if (!legacy.Stream.fail() && legacy.ReadString(first) && legacy.ReadString(second) &&
            legacy.ReadString(third)) {
            if (const auto value = ParseNumber(third); value && *value >= 0 && *value <= MaxFileRecordCount)
                count = static_cast<int32_t>(*value);
        }
    }
    // Every legacy record holds at least 25 bytes: a count that cannot fit fails before anything is made.
    constexpr std::int64_t LegacyRecordBytes = 1 + 8 + 8 + 4 + 4;
    const std::int64_t remaining = legacy.BytesRemaining();
    // A count of 4 needs 100 bytes, so it fails with 90 left. The product is formed in 64 bits,
    // and a negative remainder switches this test off, leaving a short file to be noticed by the
    // record reader.
    if (count < 0 || count > MaxFileRecordCount || (remaining >= 0 && count * LegacyRecordBytes > remaining)) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<TConcentrationData>(this);
        // The records follow one another without markers, so after a failed one the start of the
        // next is unknown. The records already read are dropped as well, and no half-filled sensor
        // remains.
        if (!record->ReadLegacy(legacy, LegacySpecies)) {
            if (Project != nullptr)
                Project->LoadOK = false;
            Records.clear();
            return;
        }
        Records.push_back(std::move(record));
    }
    // The channels and units are still in their old form. FinishLoading makes a sensor with given
    // values valid again if it has no errors.
    Valid = false;
}

// Reads the fields in the numbering that Write uses. The stored calculated flag and species count
// are read but then replaced below.
TConcentrationSensor::TConcentrationSensor(TProject* project, TProjectStream& stream) : TSensor(project, stream)
{
    stream.SetClassID(ClassIDs::TConcentrationSensor);
    int32_t count = 0;
    stream.ReadStruct(0, MeasuredSpecies);
    stream.ReadBool(1, Calculated);
    stream.ReadInt32(2, SpeciesCount);
    stream.ReadStruct(3, ConcentrationUnits);
    stream.ReadStruct(4, VolumeUnits);
    stream.ReadStruct(5, GivenPpbv);
    stream.ReadStruct(6, GivenPpmv);
    stream.ReadInt32Default(7, count, 0);
    // The source ratios are not in the file, so the sensor counts as not calculated whatever was
    // stored.
    Calculated = false;
    // The count is kept honest by the flags: a damaged file cannot make it disagree with them.
    SpeciesCount = 0;
    // Flags are brought to 0 or 1 so that their sum is the number of species: a stored 7 becomes 1
    // and counts once.
    for (uint8_t& flag : MeasuredSpecies) {
        flag = flag != 0 ? 1 : 0;
        SpeciesCount += flag;
    }
    // The count is only checked here, not used to make records. SyncRecordsToPlatform finds the
    // right number from the platform.
    if (count < 0 || count > MaxFileRecordCount) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    // Record 0 is stored; the others are made for the platform's locations once it is known.
    auto record = std::make_unique<TConcentrationData>(this);
    // The record is added even if reading it failed, so record 0 exists for the methods that use
    // it. The failure is passed on through LoadOK.
    if (!record->Read(stream) && Project != nullptr)
        Project->LoadOK = false;
    Records.push_back(std::move(record));
    // In mode 1 the values come from the engine and have to be computed again before the sensor
    // can be valid.
    if (GivenMode == 1)
        Valid = false;
}

TConcentrationSensor::~TConcentrationSensor()
{
    Records.clear();
}

// The base class writes its part first, then this class its own fields under its class ID. Field
// numbers and types must stay matched with the stream constructor, or existing projects can no
// longer be read.
void TConcentrationSensor::Write(TProjectStream& stream) const
{
    TSensor::Write(stream);
    stream.SetClassID(ClassIDs::TConcentrationSensor);
    stream.WriteStruct(0, MeasuredSpecies);
    stream.WriteBool(1, Calculated);
    stream.WriteInt32(2, SpeciesCount);
    stream.WriteStruct(3, ConcentrationUnits);
    stream.WriteStruct(4, VolumeUnits);
    stream.WriteStruct(5, GivenPpbv);
    stream.WriteStruct(6, GivenPpmv);
    // The full number of records is written although only record 0 follows; the other locations
    // are filled by a calculation.
    stream.WriteInt32(7, static_cast<int32_t>(Records.size()));
    // A sensor without records writes a blank one, so the reader finds a record in either case.
    // The const_cast only serves the constructor's parameter: the temporary record stores the
    // pointer and does not change the sensor.
    if (!Records.empty())
        Records.front()->Write(stream);
    else
        TConcentrationData(const_cast<TConcentrationSensor*>(this)).Write(stream);
}

// Makes no copy: the caller gets null and has to be ready for it.
TMapObject* TConcentrationSensor::Clone() const
{
    return nullptr;
}

// ---- Records ----------------------------------------------------------------------------------------

TConcentrationData* TConcentrationSensor::GetRecord(int index) const
{
    // Any index may be passed, such as a location index from the platform; one outside the list
    // gives null.
    if (index < 0 || index >= static_cast<int>(Records.size()))
        return nullptr;
    return Records[static_cast<std::size_t>(index)].get();
}

// Sets the flag on the sensor and on every record, so that the two levels do not disagree. The
// concentrations themselves are not touched.
void TConcentrationSensor::SetCalculated(bool calculated)
{
    Calculated = calculated;
    for (auto& record : Records)
        record->Calculated = calculated;
}

// Leaves the sensor without records, and GetConcentration then gives MissingNumber. A caller that
// goes on using the sensor has to fill the list again, as SyncRecordsToPlatform does.
void TConcentrationSensor::ClearRecords()
{
    Records.clear();
    SetCalculated(false);
}

// Brings the number of records to the number of platform locations. If it already fits, nothing
// changes and results stay. Going from 1 to 10 locations makes ten new records, of which only
// record 0 takes over the former concentrations.
void TConcentrationSensor::SyncRecordsToPlatform()
{
    if (Platform == nullptr)
        return;
    const int count = std::max(1, Platform->GetLocationCount());
    if (count == static_cast<int>(Records.size()))
        return;
    // A copy, not a reference, because the next step destroys the record it comes from.
    const TSpeciesValues kept = Records.empty() ? TSpeciesValues{} : Records.front()->Concentration;
    ClearRecords();
    for (int i = 0; i < count; ++i)
        Records.push_back(std::make_unique<TConcentrationData>(this));
    Records.front()->Concentration = kept;
}

void TConcentrationSensor::RebuildAreaSourceRatios()
{
    // After a failed load the tables are left as they are, and so is the calculated flag.
    if (Project != nullptr && !Project->LoadOK)
        return;
    for (auto& record : Records)
        record->RebuildAreaSourceRatios();
    // The new tables hold zeros, so earlier results no longer rest on any ratios and have to be
    // computed again.
    SetCalculated(false);
}

void TConcentrationSensor::RebuildPointSourceRatios()
{
    if (Project != nullptr && !Project->LoadOK)
        return;
    for (auto& record : Records)
        record->RebuildPointSourceRatios();
    SetCalculated(false);
}

// ---- Species and units ------------------------------------------------------------------------------

bool TConcentrationSensor::MeasuresSpecies(int species) const
{
    // The range test comes first, so any integer may be passed, including the -1 that
    // GetFirstSpecies gives for an empty set.
    return IsTracerIndex(species) && MeasuredSpecies[ToIndex(species)] != 0;
}

uint8_t TConcentrationSensor::GetConcentrationUnits(int species) const
{
    // A species out of range gives 0, which is also a real unit index. A caller that must tell the
    // two apart has to check the species itself.
    return IsTracerIndex(species) ? static_cast<uint8_t>(ConcentrationUnits[ToIndex(species)]) : 0;
}

uint8_t TConcentrationSensor::GetVolumeUnits(int species) const
{
    return IsTracerIndex(species) ? static_cast<uint8_t>(VolumeUnits[ToIndex(species)]) : 0;
}

bool TConcentrationSensor::UsesMixingRatioUnits() const
{
    // Only measured species count; a mixing ratio unit left on a species that is not measured has
    // no effect.
    for (int species = 0; species < TracerCount; ++species)
        if (MeasuresSpecies(species) && IsMixingRatio(ConcentrationUnits[ToIndex(species)]))
            return true;
    return false;
}

// Gives the lowest measured index, or -1 when no species is measured.
int TConcentrationSensor::GetFirstSpecies() const
{
    for (int species = 0; species < TracerCount; ++species)
        if (MeasuresSpecies(species))
            return species;
    return -1;
}

// On a line that integrates along its path, the shown value is the concentration times the path
// length; elsewhere the factor is 1. A length of 0 or less also gives 1, because ToInternal
// divides by the result.
double TConcentrationSensor::PathFactor() const
{
    if (Platform != nullptr && OnLinearPlatform() && Platform->IntegratesPath()) {
        const double length = Platform->GetPathLengthInUnits();
        return length > 0.0 ? length : 1.0;
    }
    return 1.0;
}

// Joins the mass unit and the volume unit, leaving out the volume for mixing ratios, and adds "*"
// with the length unit on a path-integrating line. The text has to follow PathFactor, or the label
// would not fit the number shown.
std::string TConcentrationSensor::GetSpeciesUnitsText(int species) const
{
    if (!IsTracerIndex(species))
        return {};
    const int units = ConcentrationUnits[ToIndex(species)];
    std::string text(UnitName(MassUnitNames, units));
    if (!IsMixingRatio(units))
        text += UnitName(VolumeUnitNames, VolumeUnits[ToIndex(species)]);
    if (Platform != nullptr && OnLinearPlatform() && Platform->IntegratesPath())
        text += "*" + Platform->GetPathLengthUnitName();
    return text;
}

std::string TConcentrationSensor::GetUnitsText(int channelIndex) const
{
    if (channelIndex == 0 && HeightChannel != nullptr)
        return TSensor::GetUnitsText(0);
    return GetSpeciesUnitsText(channelIndex);
}

double TConcentrationSensor::MixingRatioFactor(int species, double height, bool surfacePressure) const
{
    if (!IsTracerIndex(species))
        return 1.0;
    return MixingRatioFactorIn(ConcentrationUnits[ToIndex(species)], species, height, surfacePressure);
}

// Takes the unit as an argument instead of the species' chosen one, so RefreshUnits can ask for
// ppbv and ppmv side by side. Mass units give 1. The species must be a valid index here, since it
// is used on the weight table unchecked.
double TConcentrationSensor::MixingRatioFactorIn(int units, int species, double height, bool surfacePressure) const
{
    if (!IsMixingRatio(units))
        return 1.0;
    // Standard air at 15 degrees Celsius is assumed as long as the project has no atmosphere; a
    // missing temperature or pressure field leaves just its own default in place.
    double temperature = KelvinOffset + 15.0;
    double pressure = StandardPressure;
    if (Project != nullptr && Project->Atmosphere != nullptr) {
        if (const TTemperatureField* field = Project->Atmosphere->TemperatureField)
            temperature = field->GetAbsoluteTemperature(height);
        // The surface pressure can be asked for instead of the pressure at the given height, while
        // the temperature is still taken at that height.
        if (const TPressureField* field = Project->Atmosphere->PressureField)
            pressure = surfacePressure ? field->SurfacePressure : field->GetPressure(height);
    }
    return MixingRatioToMassConcentration(UnitName(MassUnitNames, units), pressure, temperature,
                                          MolecularWeights()[ToIndex(species)]);
}

// Converts a shown value to the internal concentration and undoes ToDisplay. With a mixing ratio
// factor of 2 and a path of 200, a shown 600 becomes 2 * 600 / 200 = 6, and ToDisplay turns 6 back
// into 6 * 200 / 2 = 600. The species is not checked, so callers must do that first.
double TConcentrationSensor::ToInternal(int species, double value) const
{
    const int units = ConcentrationUnits[ToIndex(species)];
    const double f = PathFactor();
    if (IsMixingRatio(units))
        return MixingRatioFactor(species, GetHeight()) * value / f;
    return MassUnitFactor(UnitName(MassUnitNames, units)) * (value / f) /
        VolumeUnitFactor(UnitName(VolumeUnitNames, VolumeUnits[ToIndex(species)]));
}

double TConcentrationSensor::ToDisplay(int species, double concentration) const
{
    const int units = ConcentrationUnits[ToIndex(species)];
    const double f = PathFactor();
    if (IsMixingRatio(units)) {
        const double k = MixingRatioFactor(species, GetHeight());
        // A zero factor would mean a division by zero, so the value is reported as missing
        // instead.
        return k != 0.0 ? concentration * f / k : MissingNumber;
    }
    return concentration * f / MassUnitFactor(UnitName(MassUnitNames, units)) *
        VolumeUnitFactor(UnitName(VolumeUnitNames, VolumeUnits[ToIndex(species)]));
}

std::string TConcentrationSensor::SpeciesPrefix(int species)
{
    return TracerNames()[ToIndex(species)] + " ";
}

void TConcentrationSensor::RelabelConcentrationChannel(int species)
{
    TDataChannel* channel = DataBus->GetChannel(FirstChannelOf(species));
    if (channel == nullptr)
        return;
    const std::string prefix = species == 0 ? std::string() : SpeciesPrefix(species);
    channel->SetLabel(prefix + ChannelWords[0] + GetSpeciesUnitsText(species) + ")");
}

// Renames all four channels of a species with its name in front. Only position 0 carries units in
// its label, and a channel that is not on the bus is passed over.
void TConcentrationSensor::RelabelSpeciesChannels(int species)
{
    const std::string prefix = SpeciesPrefix(species);
    for (int position = 0; position < 4; ++position) {
        TDataChannel* channel = DataBus->GetChannel(FirstChannelOf(species) + position);
        if (channel == nullptr)
            continue;
        channel->SetLabel(position == 0 ? prefix + ChannelWords[0] + GetSpeciesUnitsText(species) + ")"
                                        : prefix + ChannelWords[static_cast<std::size_t>(position)]);
    }
}

// Ignores an unknown unit and one that is already set, so no message goes out for nothing. The
// stored concentration is not converted by this method: it is in internal units, and only its
// reading and display change.
void TConcentrationSensor::SetConcentrationUnits(int species, int units)
{
    if (!IsTracerIndex(species) || units < 0 || units >= static_cast<int>(MassUnitNames.size()) ||
        units == ConcentrationUnits[ToIndex(species)])
        return;
    ConcentrationUnits[ToIndex(species)] = static_cast<int8_t>(units);
    RelabelConcentrationChannel(species);
    // Receivers of the message read these two to learn which species changed and to which unit, so
    // they must be set before MarkChanged.
    CurrentChannelIndex = species;
    CurrentChannelMode = units;
    MarkChanged(ConcentrationUnitChanged, true);
}

// Works like SetConcentrationUnits with its own change code. The volume unit is kept for a species
// in ppbv or ppmv too, although it has no effect there.
void TConcentrationSensor::SetVolumeUnits(int species, int units)
{
    if (!IsTracerIndex(species) || units < 0 || units >= static_cast<int>(VolumeUnitNames.size()) ||
        units == VolumeUnits[ToIndex(species)])
        return;
    VolumeUnits[ToIndex(species)] = static_cast<int8_t>(units);
    RelabelConcentrationChannel(species);
    CurrentChannelIndex = species;
    CurrentChannelMode = units;
    MarkChanged(VolumeUnitChanged, true);
}

// One warning code serves all species: it is set as soon as one measured species with a given
// value is below zero in record 0. Computed species are left out. AppendWarningMessages later
// finds out which species are meant.
void TConcentrationSensor::UpdateNegativeWarning()
{
    bool negative = false;
    if (!Records.empty())
        for (int species = 0; species < TracerCount; ++species)
            negative = negative ||
                (MeasuresSpecies(species) && !IsSpeciesComputed(species) &&
                 Records.front()->Concentration[ToIndex(species)] < 0.0);
    SetWarningCode(NegativeConcentrationWarning, negative);
}

// Takes the internal unit and writes record 0 only. A change of 1e-36 is below the tolerance and
// ends here without a message.
void TConcentrationSensor::SetConcentration(int species, double concentration)
{
    if (!IsTracerIndex(species) || Records.empty())
        return;
    double& stored = Records.front()->Concentration[ToIndex(species)];
    if (std::fabs(concentration - stored) < ConcentrationTolerance)
        return;
    stored = concentration;
    // Comes before the message, so that receivers already find the warning in its new state.
    UpdateNegativeWarning();
    CurrentChannelIndex = species;
    MarkChanged(NewConcentration, true);
}

// Takes the value in the species' chosen units. A mixing ratio is also kept as entered, because
// UpdateGivenData needs the original figure whenever the air changes.
void TConcentrationSensor::SetConcentrationInUnits(int species, double value)
{
    if (!IsTracerIndex(species))
        return;
    const int units = ConcentrationUnits[ToIndex(species)];
    if (units == ConcentrationUnit::Ppbv)
        GivenPpbv[ToIndex(species)] = value;
    else if (units == ConcentrationUnit::Ppmv)
        GivenPpmv[ToIndex(species)] = value;
    // Comes after the entered figure is stored: this call may announce the change, and
    // GetDisplayConcentration then already returns the new figure. It may also return early when
    // the converted value is the same.
    SetConcentration(species, ToInternal(species, value));
}

// Converts the entered ppbv and ppmv figures again with the present pressure, temperature and
// molecular weight. Species in mass units are skipped, as their conversion does not depend on the
// air.
void TConcentrationSensor::UpdateGivenData()
{
    if (Records.empty())
        return;
    bool changed = false;
    for (int species = 0; species < TracerCount; ++species) {
        const int units = ConcentrationUnits[ToIndex(species)];
        if (!MeasuresSpecies(species) || !IsMixingRatio(units))
            continue;
        const double given =
            units == ConcentrationUnit::Ppbv ? GivenPpbv[ToIndex(species)] : GivenPpmv[ToIndex(species)];
        const double c = ToInternal(species, given);
        double& stored = Records.front()->Concentration[ToIndex(species)];
        if (std::fabs(c - stored) > ConcentrationTolerance) {
            stored = c;
            changed = true;
        }
    }
    // Done even without a change, so the warning also follows a change in the measured species or
    // the mode.
    UpdateNegativeWarning();
    // One message covers all species, however many of them changed.
    if (changed)
        MarkChanged(NewConcentration, true);
}

// Goes the opposite way to UpdateGivenData: the ppbv and ppmv figures are derived from the stored
// concentration. With recompute they are derived at surface pressure, and the concentration is
// then set again from the figure. If c is 6, the surface factor 2 and the path factor 1, the
// figure is 3; a MixingRatioFactor of 1.9 then makes c 5.7.
void TConcentrationSensor::RefreshUnits(int species, bool recompute)
{
    if (IsTracerIndex(species) && IsMixingRatio(ConcentrationUnits[ToIndex(species)]) && !Records.empty()) {
        const int units = ConcentrationUnits[ToIndex(species)];
        const double f = PathFactor();
        const double height = GetHeight();
        double& c = Records.front()->Concentration[ToIndex(species)];
        // Both figures are derived, whichever unit is chosen, so that a later switch between ppbv
        // and ppmv finds a matching one. A zero factor gives 0 instead of a division by zero.
        const auto derive = [&](bool surface) {
            const double kb = MixingRatioFactorIn(ConcentrationUnit::Ppbv, species, height, surface);
            const double km = MixingRatioFactorIn(ConcentrationUnit::Ppmv, species, height, surface);
            GivenPpbv[ToIndex(species)] = kb != 0.0 ? c * f / kb : 0.0;
            GivenPpmv[ToIndex(species)] = km != 0.0 ? c * f / km : 0.0;
        };
        derive(recompute);
        // The concentration is written through a reference into record 0, and only after derive
        // has used its former value.
        if (recompute) {
            const double value =
                units == ConcentrationUnit::Ppbv ? GivenPpbv[ToIndex(species)] : GivenPpmv[ToIndex(species)];
            c = MixingRatioFactor(species, height) * value / f;
        }
    }
    NotifyDataChanged();
}

// The channels lose their connections but stay on the bus, because SpeciesOfChannel relies on
// every species keeping its four places.
void TConcentrationSensor::ClearSpeciesChannels(int species)
{
    for (int position = 0; position < 4; ++position)
        if (TDataChannel* channel = DataBus->GetChannel(FirstChannelOf(species) + position))
            channel->DisconnectAll();
}

// Adds a species, or just sets the units and value of one already measured. The value is used only
// in given mode; in computed mode the engine supplies it.
void TConcentrationSensor::AddSpecies(int species, int units, double value, int volumeUnits)
{
    if (!IsTracerIndex(species))
        return;
    if (!MeasuresSpecies(species)) {
        // Species 0 gives way when another species is added, so the two are not left together by
        // this path.
        if (species != 0 && MeasuresSpecies(0))
            RemoveSpecies(0);
        StartMeasuring(species);
    }
    // Both units must be set before the value, because SetConcentrationInUnits converts with the
    // units it finds.
    SetConcentrationUnits(species, units);
    SetVolumeUnits(species, volumeUnits);
    if (GivenMode == 0)
        SetConcentrationInUnits(species, value);
    SetCalculated(false);
}

// The caller has to make sure that the species is valid and not yet measured: a second call would
// raise SpeciesCount without setting another flag.
void TConcentrationSensor::StartMeasuring(int species)
{
    MeasuredSpecies[ToIndex(species)] = 1;
    ++SpeciesCount;
    CurrentChannelIndex = species;
    // For the species messages the mode tells the direction: 1 for a species added here, 0 for one
    // removed in RemoveSpecies.
    CurrentChannelMode = 1;
    MarkChanged(SpeciesAddedOrRemoved, true);
    MarkChanged(SpeciesSetChanged, true);
}

// Does nothing for a species that is not measured, which keeps SpeciesCount from falling below the
// number of flags. The units return to the program defaults, so a species added later starts from
// them; its concentration stays in the records.
void TConcentrationSensor::RemoveSpecies(int species)
{
    if (!MeasuresSpecies(species))
        return;
    const auto& defaults = Session().Program.Defaults.ConcentrationSensor;
    MeasuredSpecies[ToIndex(species)] = 0;
    ConcentrationUnits[ToIndex(species)] = static_cast<int8_t>(defaults.MassUnits);
    VolumeUnits[ToIndex(species)] = static_cast<int8_t>(defaults.VolumeUnits);
    ClearSpeciesChannels(species);
    --SpeciesCount;
    CurrentChannelIndex = species;
    CurrentChannelMode = 0;
    MarkChanged(SpeciesAddedOrRemoved, true);
    MarkChanged(SpeciesSetChanged, true);
    SetCalculated(false);
}

// Mixing ratios are returned as they were entered, not converted back from the record, so the user
// sees the same figure even after the air has changed.
double TConcentrationSensor::GetDisplayConcentration(int species) const
{
    if (!IsTracerIndex(species) || Records.empty())
        return MissingNumber;
    const int units = ConcentrationUnits[ToIndex(species)];
    if (units == ConcentrationUnit::Ppbv)
        return GivenPpbv[ToIndex(species)];
    if (units == ConcentrationUnit::Ppmv)
        return GivenPpmv[ToIndex(species)];
    return ToDisplay(species, Records.front()->Concentration[ToIndex(species)]);
}

double TConcentrationSensor::GetConcentration(int species) const
{
    if (!IsTracerIndex(species) || Records.empty())
        return MissingNumber;
    return Records.front()->Concentration[ToIndex(species)];
}

TModel* TConcentrationSensor::AlgebraEngineModel() const
{
    if (Project == nullptr || Project->Atmosphere == nullptr || Project->Atmosphere->ConcentrationField == nullptr)
        return nullptr;
    return Project->Atmosphere->ConcentrationField->AlgebraEngine;
}

const TAlgebraSolutionReadout* TConcentrationSensor::AlgebraEngine() const
{
    // A dynamic_cast of null gives null, and so does an engine without this interface. Callers
    // therefore need just one null test.
    return dynamic_cast<const TAlgebraSolutionReadout*>(AlgebraEngineModel());
}

// A given species has one value for all locations, so the record index is ignored for it. A
// computed one needs an engine with a solution for the species and an existing record; otherwise
// the value is missing.
double TConcentrationSensor::GetConcentrationInUnits(int species, int record)
{
    if (!IsTracerIndex(species))
        return MissingNumber;
    if (!IsSpeciesComputed(species))
        return GetDisplayConcentration(species);
    const TAlgebraSolutionReadout* engine = AlgebraEngine();
    const TConcentrationData* data = GetRecord(record);
    if (engine == nullptr || !engine->HasSolution(species) || data == nullptr)
        return MissingNumber;
    return ToDisplay(species, data->Concentration[ToIndex(species)]);
}

double TConcentrationSensor::GetValueBInUnits(int species, int record)
{
    // A given concentration has no deviation, so a species that is not computed gives
    // MissingNumber.
    if (!IsTracerIndex(species) || !IsSpeciesComputed(species))
        return MissingNumber;
    const TAlgebraSolutionReadout* engine = AlgebraEngine();
    const TConcentrationData* data = GetRecord(record);
    if (engine == nullptr || !engine->HasSolution(species) || data == nullptr)
        return MissingNumber;
    return ToDisplay(species, data->StandardDeviation[ToIndex(species)]);
}

double TConcentrationSensor::GetScaledValueB(int species, int record)
{
    const double b = GetValueBInUnits(species, record);
    // The missing marker has to pass unchanged: scaled by 0.75 it would look like an ordinary
    // value.
    return b == MissingNumber ? MissingNumber : 0.75 * b;
}

double TConcentrationSensor::GetValueRatio(int species, int record)
{
    const double b = GetValueBInUnits(species, record);
    if (b == MissingNumber)
        return MissingNumber;
    // Both getters make the same tests for a computed species, so a value is present here whenever
    // the deviation was. A concentration of 0 gives the ratio 0, while ChannelValueText writes
    // "U.D." in that case.
    const double a = GetConcentrationInUnits(species, record);
    return a == 0.0 ? 0.0 : b / a;
}

void TConcentrationSensor::FillMassUnitCombo(int species, TUnitsCombo& combo) const
{
    combo.Items.assign(MassUnitNames.begin(), MassUnitNames.end());
    combo.DropDownCount = static_cast<int>(MassUnitNames.size());
    // The names are listed in the order of the unit numbers, so the item index and the unit number
    // are the same and SelectUnits can pass the index straight on.
    combo.ItemIndex = GetConcentrationUnits(species);
}

void TConcentrationSensor::FillVolumeUnitCombo(int species, TUnitsCombo& combo) const
{
    combo.Items.assign(VolumeUnitNames.begin(), VolumeUnitNames.end());
    combo.DropDownCount = static_cast<int>(VolumeUnitNames.size());
    combo.ItemIndex = GetVolumeUnits(species);
}

// ---- Channels ---------------------------------------------------------------------------------------

bool TConcentrationSensor::SpeciesOfChannel(int index, int& species, int& position) const
{
    // Index 0 is the height channel, then each species has four places. Index 7 gives species (7 -
    // 1) / 4 = 1 and position 6 % 4 = 2, the standard deviation. Outside that range the two
    // results are left unchanged.
    if (index < 1 || index > 4 * TracerCount)
        return false;
    species = (index - 1) / 4;
    position = (index - 1) % 4;
    return true;
}

// The order of these calls makes the bus layout that SpeciesOfChannel computes with: height, four
// channels per species, and the enabled channel last. Every species gets its channels, measured or
// not, so that indexes do not move when species are added or removed.
void TConcentrationSensor::DefineChannels()
{
    DefineHeightChannel();
    for (int species = 0; species < TracerCount; ++species) {
        const std::string prefix = SpeciesPrefix(species);
        DataBus->AddChannel(ChannelMode::GivenOrCalculated,
                            prefix + ChannelWords[0] + GetSpeciesUnitsText(species) + ")", true);
        for (std::size_t position = 1; position < 4; ++position)
            DataBus->AddChannel(ChannelMode::CalculatedOutput, prefix + ChannelWords[position], true);
    }
    DefineEnabledChannel();
}

bool TConcentrationSensor::IsChannelActive(int index) const
{
    if (index == 0 && HeightChannel != nullptr)
        return PlatformKind == PlatformLayout::Point || PlatformKind == PlatformLayout::Profile;
    if (IsEnabledChannel(DataBus->GetChannel(index)))
        return PlatformKind == PlatformLayout::Point || PlatformKind == PlatformLayout::Linear;
    int species = 0;
    int position = 0;
    if (!SpeciesOfChannel(index, species, position) || !MeasuresSpecies(species))
        return false;
    // A given species has just its concentration, without the three statistics.
    if (!IsSpeciesComputed(species))
        return position == 0;
    // A single computed species offers all four positions. With several, only concentration and
    // standard deviation remain, and the same choice is made in the menus and the summary.
    return SpeciesCount == 1 || position == 0 || position == 2;
}

int TConcentrationSensor::GetChannelCount() const
{
    int count = HeightChannel != nullptr ? 1 : 0;
    if (EnabledChannel != nullptr && (PlatformKind == PlatformLayout::Point || PlatformKind == PlatformLayout::Linear))
        ++count;
    // SpeciesOfChannel keeps the height and enabled channels out of this loop, so they are not
    // counted twice. Two computed species add 2 * 2 = 4 to the count.
    for (int i = 0; i < DataBus->Count(); ++i) {
        int species = 0;
        int position = 0;
        if (SpeciesOfChannel(i, species, position) && IsChannelActive(i))
            ++count;
    }
    return count;
}

// Decides whether a channel has a value to show. The height depends on the height error alone and
// the enabled channel on its own bad mark, but a species channel needs a sensor free of all
// errors.
bool TConcentrationSensor::IsValidChannel(TDataChannel* channel) const
{
    if (channel == nullptr)
        return false;
    if (channel == HeightChannel)
        return !ErrorCodes.Has(HeightError);
    if (IsEnabledChannel(channel))
        return !channel->Bad;
    int species = 0;
    int position = 0;
    if (!SpeciesOfChannel(DataBus->IndexOf(channel), species, position))
        return false;
    if (!ErrorCodes.Empty())
        return false;
    if (!IsSpeciesComputed(species))
        return true;
    const TAlgebraSolutionReadout* engine = AlgebraEngine();
    const auto& state = Session().Project;
    // Computed values count only while a simulation runs, after a completed step or at its end.
    const bool resultsAround = state.SimulationRunning || state.StepCompleted || state.SimulationDone;
    // The null test of the readout also covers the model pointer, since both come from the same
    // engine object. A species whose solution is inconsistent has no valid channel.
    return engine != nullptr && resultsAround && AlgebraEngineModel()->IsValid() &&
        engine->GetSolutionState(species) != TAlgebraSolutionReadout::Inconsistent;
}

// Common source of both channel texts. It reads record 0, so on a platform with several locations
// the text stands for the first one; GetValueAt serves the others.
std::string TConcentrationSensor::ChannelValueText(TDataChannel* channel, bool display)
{
    if (!IsValidChannel(channel))
        return GetMissingValueText(channel);
    if (channel == HeightChannel)
        return ConcentrationNumberText(GetHeightInUnits(), display);
    if (IsEnabledChannel(channel))
        return Enabled ? "true" : "false";
    int species = 0;
    int position = 0;
    if (!SpeciesOfChannel(DataBus->IndexOf(channel), species, position)) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return MissingValueText;
    }
    switch (position) {
    case 0: return ConcentrationNumberText(GetConcentrationInUnits(species, 0), display);
    case 1: return ConcentrationNumberText(GetScaledValueB(species, 0), display);
    case 2: return ConcentrationNumberText(GetValueBInUnits(species, 0), display);
    default: {
        // Position 3 is the deviation divided by the mean. With a mean of 0 the quotient is
        // undefined, and a fixed text takes its place.
        const double a = GetConcentrationInUnits(species, 0);
        if (a == 0.0)
            return "U.D.";
        return ConcentrationNumberText(GetValueBInUnits(species, 0) / a, display);
    }
    }
}

std::string TConcentrationSensor::GetChannelText(TDataChannel* channel, TMapObject*)
{
    // Gives the long form with 15 digits, whereas GetChannelTextDefault gives the short one for
    // display.
    return ChannelValueText(channel, false);
}

std::string TConcentrationSensor::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelValueText(channel, true);
}

// Accepts a text for the height, the enabled state or the concentration of a given species; any
// other channel gets a message and false. For the height, a number is set first and false is
// returned if it leaves a height error.
bool TConcentrationSensor::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel != nullptr && channel == HeightChannel) {
        const std::optional<double> height = ParseNumber(value);
        if (!height)
            return false;
        SetHeightInUnits(*height);
        return !ErrorCodes.Has(HeightError);
    }
    if (IsEnabledChannel(channel))
        return WriteEnabledChannel(value);
    int species = 0;
    int position = 0;
    if (channel != nullptr && SpeciesOfChannel(DataBus->IndexOf(channel), species, position) && position == 0 &&
        !IsSpeciesComputed(species)) {
        // A text that is no number leaves the concentration as it was: the channel is marked bad.
        const std::optional<double> concentration = ParseNumber(value);
        if (!concentration)
            return false;
        SetConcentrationInUnits(species, *concentration);
        return true;
    }
    ReportChannelMessage(NonValidChannelText);
    return false;
}

// Tells which unit selectors a channel has: the height has only selector 0, a concentration has 0
// for mass and 1 for volume. The statistics have none, as they share the units of the
// concentration.
bool TConcentrationSensor::OwnsChannel(TDataChannel* channel, int selector) const
{
    if (channel == nullptr || IsEnabledChannel(channel))
        return false;
    if (channel == HeightChannel)
        return selector == 0;
    int species = 0;
    int position = 0;
    return SpeciesOfChannel(DataBus->IndexOf(channel), species, position) && position == 0 &&
        (selector == 0 || selector == 1);
}

bool TConcentrationSensor::FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector)
{
    if (channel != nullptr && channel == HeightChannel)
        return TSensor::FillUnitsCombo(combo, channel, selector);
    int species = 0;
    int position = 0;
    // Unlike OwnsChannel, this also asks for a measured species; false leaves the combo untouched.
    if (channel == nullptr || !SpeciesOfChannel(DataBus->IndexOf(channel), species, position) || position != 0 ||
        !MeasuresSpecies(species))
        return false;
    if (selector == 1)
        FillVolumeUnitCombo(species, combo);
    else
        FillMassUnitCombo(species, combo);
    return true;
}

// Counterpart of FillUnitsCombo with the same channel tests. True means that the channel has units
// to select, not that they changed: the setters silently drop an index that is out of range or
// already set.
bool TConcentrationSensor::SelectUnits(TDataChannel* channel, int selector, int index)
{
    if (channel != nullptr && channel == HeightChannel)
        return TSensor::SelectUnits(channel, selector, index);
    int species = 0;
    int position = 0;
    if (channel == nullptr || !SpeciesOfChannel(DataBus->IndexOf(channel), species, position) || position != 0 ||
        !MeasuresSpecies(species))
        return false;
    if (selector == 1)
        SetVolumeUnits(species, index);
    else
        SetConcentrationUnits(species, index);
    return true;
}

void TConcentrationSensor::FillChannelCombo(TChannelMenu& list)
{
    for (int i = 0; i < DataBus->Count(); ++i) {
        int species = 0;
        int position = 0;
        if (!SpeciesOfChannel(i, species, position) || !MeasuresSpecies(species))
            continue;
        TDataChannel* channel = DataBus->GetChannel(i);
        const bool shown =
            !channel->IsCalculated() ? position == 0 : (SpeciesCount == 1 || position == 0 || position == 2);
        if (shown)
            list.Add(channel->Label, channel);
    }
}

double TConcentrationSensor::GetValueAt(int channelIndex, int j, int k)
{
    if (channelIndex == 0 && HeightChannel != nullptr)
        return TSensor::GetValueAt(0, j, k);
    int species = 0;
    int position = 0;
    if (!SpeciesOfChannel(channelIndex, species, position) || Platform == nullptr)
        return MissingNumber;
    // The platform translates its grid position into a record index. An index without a record
    // ends as a missing value in the getters.
    const int r = Platform->LocationIndexOf(this, j, k);
    switch (position) {
    case 0: return GetConcentrationInUnits(species, r);
    case 1: return GetScaledValueB(species, r);
    case 2: return GetValueBInUnits(species, r);
    default: return GetValueRatio(species, r);
    }
}

void TConcentrationSensor::ListChannels(TChannelMenu& list)
{
    // The sensors of a line do not offer a height of their own.
    if (HeightChannel != nullptr && PlatformKind != PlatformLayout::Linear)
        list.Add(HeightChannel->Label, HeightChannel);
    for (int i = 0; i < DataBus->Count(); ++i) {
        int species = 0;
        int position = 0;
        if (!SpeciesOfChannel(i, species, position) || !MeasuresSpecies(species))
            continue;
        TDataChannel* channel = DataBus->GetChannel(i);
        // Pure outputs are left out until they are calculated, so that nothing without a value can
        // be picked.
        if (channel->Mode == ChannelMode::CalculatedOutput && !channel->IsCalculated())
            continue;
        list.Add(channel->Label, channel);
    }
    const bool pointPlatform = Platform != nullptr && Platform->GetPlatformKind() == PlatformLayout::Point;
    if (EnabledChannel != nullptr && (pointPlatform || PlatformKind == PlatformLayout::Linear))
        list.Add(EnabledChannel->Label, EnabledChannel);
}

// Fills the menu for connecting this sensor to another object. Channels already joined to that
// object are left out unless includeConnected is set.
void TConcentrationSensor::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    const auto skip = [&](TDataChannel* channel) { return !includeConnected && channel->IsConnectedToObject(other); };
    if (HeightChannel != nullptr && PlatformKind == PlatformLayout::Point && !skip(HeightChannel))
        owner.Add(HeightChannel->Label, HeightChannel, tag);
    const bool recorder = other != nullptr && KindHasTrait(other->Kind, TKindTrait::DataRecorder);
    for (int i = 0; i < DataBus->Count(); ++i) {
        int species = 0;
        int position = 0;
        if (!SpeciesOfChannel(i, species, position) || !MeasuresSpecies(species))
            continue;
        if (SpeciesCount > 1 && position != 0 && position != 2)
            continue;
        TDataChannel* channel = DataBus->GetChannel(i);
        if (skip(channel))
            continue;
        // A data recorder reads values, so it is offered everything except outputs not yet
        // calculated. Other objects are offered only inputs and concentrations that are given, not
        // calculated.
        const bool offered = recorder ? !(channel->Mode == ChannelMode::CalculatedOutput && !channel->IsCalculated())
                                      : channel->Mode == ChannelMode::Input ||
                (channel->Mode == ChannelMode::GivenOrCalculated && !channel->IsCalculated());
        if (offered)
            owner.Add(channel->Label, channel, tag);
    }
    const bool pointPlatform = Platform != nullptr && Platform->GetPlatformKind() == PlatformLayout::Point;
    if (EnabledChannel != nullptr && (pointPlatform || PlatformKind == PlatformLayout::Linear) && !skip(EnabledChannel))
        owner.Add(EnabledChannel->Label, EnabledChannel, tag);
}

// ---- Slots ------------------------------------------------------------------------------------------

void TConcentrationSensor::SetEnabled(bool enabled)
{
    // The test also ends the exchange if the carrier should hand the same setting back to this
    // sensor.
    if (enabled == Enabled)
        return;
    SetCalculated(false);
    TSensor::SetEnabled(enabled);
    if (OnLinearPlatform())
        if (TMapObject* carrier = GetCarrier())
            carrier->SetEnabled(enabled);
    // Comes after the base call, so that a notice set there does not stay on a sensor that
    // computes for its carrier.
    if (!ShowsNotEnabledNotice)
        SetNoticeCode(NotEnabledNotice, false);
}

// On the change to mode 1 the earlier results are dropped. On the change back to given values no
// calculation is needed, so the sensor is valid at once if it has no errors.
void TConcentrationSensor::SetGivenMode(uint8_t mode)
{
    if (!GivenModeAllowed || mode == GivenMode)
        return;
    TSensor::SetGivenMode(mode);
    if (GivenMode == 1)
        SetCalculated(false);
    else
        SetValid(ErrorCodes.Empty());
}

// A sensor on a line has no name of its own to the user: the new name goes to the carrier, and the
// sensor's Name stays as it is. GetDisplayName reads it from the same place.
void TConcentrationSensor::SetName(const std::string& name)
{
    TMapObject* carrier = GetCarrier();
    if (OnLinearPlatform() && carrier != nullptr) {
        if (name != carrier->GetDisplayName())
            carrier->SetName(name);
        return;
    }
    TSensor::SetName(name);
}

std::string TConcentrationSensor::GetDisplayName() const
{
    const TMapObject* carrier = GetCarrier();
    return OnLinearPlatform() && carrier != nullptr ? carrier->GetDisplayName() : TSensor::GetDisplayName();
}

std::string TConcentrationSensor::GetQualifiedName() const
{
    const TMapObject* carrier = GetCarrier();
    return OnLinearPlatform() && carrier != nullptr ? carrier->GetDisplayName() : Name;
}

std::string TConcentrationSensor::GetListName() const
{
    const TMapObject* carrier = GetCarrier();
    std::string names;
    for (int species = 0; species < TracerCount; ++species)
        if (MeasuresSpecies(species))
            names += TracerNames()[ToIndex(species)] + ", ";
    // Removes the separator after the last species: "A, B, " becomes "A, B". Without a measured
    // species the brackets stay empty.
    while (!names.empty() && (names.back() == ' ' || names.back() == ','))
        names.pop_back();
    return (OnLinearPlatform() && carrier != nullptr ? carrier->GetListName() : Name) + " (" + names + ")";
}

void TConcentrationSensor::SetHeightUnits(int8_t units)
{
    if (units == HeightUnits)
        return;
    SetCalculated(false);
    TSensor::SetHeightUnits(units);
}

void TConcentrationSensor::SetHeightInUnits(double height)
{
    // Compares in internal length units, so entering the present height again keeps the results. A
    // real move drops them, as they were computed for the old height.
    if (std::fabs(height * LengthUnitFactor(GetHeightUnitName()) - GetHeight()) > 1e-8)
        SetCalculated(false);
    TSensor::SetHeightInUnits(height);
}

void TConcentrationSensor::OnResetRequest()
{
    TSensor::OnResetRequest();
    // Resizes the ratio tables to the current sources and zeroes them, but keeps the given
    // concentrations.
    for (auto& record : Records)
        record->Reset();
}

void TConcentrationSensor::OnClockEvent(float time, uint8_t pass)
{
    // For a given sensor this pass is used up here and does not reach the base class. The
    // conversion runs only with valid pressure and temperature fields; until then the records keep
    // their last concentrations.
    if (pass == 28 && GivenMode == 0) {
        const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
        if (atmosphere != nullptr && atmosphere->PressureField != nullptr && atmosphere->TemperatureField != nullptr &&
            atmosphere->PressureField->IsValid() && atmosphere->TemperatureField->IsValid())
            UpdateGivenData();
    } else {
        TSensor::OnClockEvent(time, pass);
    }
    ShellView& view = CurrentShellView();
    // The info panel is refreshed when it shows this sensor or its carrier, because a carrier can
    // show the sensor's values as its own.
    if (pass == 30 && view.InfoPanelVisible() &&
        (view.InfoPanelObject() == this ||
         (view.InfoPanelObject() != nullptr && view.InfoPanelObject() == GetCarrier())))
        view.UpdateInfo();
}

// Adds the codes that ObjectChanged tests to those the base class hears. A code handled there
// should be listed here too, so the two have to be changed together.
template <> TChangeInterest HeardChangesOf<TConcentrationSensor>()
{
    TChangeInterest heard = HeardChangesOf<TSensor>();
    heard.Hear({ChangeCode::Moved, TSensorPlatformInterface::HeightChanged, TSensorPlatformInterface::HeightUnitChanged,
                ChangeCode::EnabledSwitched, ChangeCode::ModelCalculated, TConcentrationField::MolecularWeightChanged});
    return heard;
}

void TConcentrationSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensor::ObjectChanged(sender, code);
    if (sender == nullptr)
        return;
    // Moving the platform, changing its height or switching it drops the results, since they
    // belong to the former position and state.
    if (Platform != nullptr && sender == Platform->AsMapObject() &&
        (code == ChangeCode::Moved || code == TSensorPlatformInterface::HeightChanged ||
         code == TSensorPlatformInterface::HeightUnitChanged || code == ChangeCode::EnabledSwitched)) {
        SetCalculated(false);
        return;
    }
    // New results of the engine are passed on as new data of this sensor, so that objects
    // listening to it can read the values again.
    if (sender->Kind == TKind::LSAlgebraEngine && code == ChangeCode::ModelCalculated) {
        MarkChanged(NewData, false);
        return;
    }
    // For this message the sender's current channel index holds the species whose weight changed.
    // Given mixing ratios of that species now stand for another mass concentration.
    if (code == TConcentrationField::MolecularWeightChanged && MeasuresSpecies(sender->CurrentChannelIndex))
        UpdateGivenData();
}

void TConcentrationSensor::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(HeightError))
        list.AddObject((OnLinearPlatform() ? GetDisplayName() : Name) + ": sensor height is below Zo.", this);
}

void TConcentrationSensor::AppendWarningMessages(TStringList& list) const
{
    // The warning concerns given values only, so a disabled or computing sensor adds no line even
    // if the code is still set.
    if (!Enabled || GivenMode != 0 || !WarningCodes.Has(NegativeConcentrationWarning) || Records.empty())
        return;
    const std::string name = OnLinearPlatform() ? GetDisplayName() : Name;
    // With one species its name is not needed in the text. With several, each negative one gets
    // its own line.
    if (SpeciesCount <= 1) {
        list.AddObject(name + ": given concentration is negative.", this);
        return;
    }
    for (int species = 0; species < TracerCount; ++species)
        if (MeasuresSpecies(species) && Records.front()->Concentration[ToIndex(species)] < 0.0)
            list.AddObject(name + ": given " + TracerNames()[ToIndex(species)] + " concentration is negative.", this);
}

void TConcentrationSensor::WriteSummary(TStringList& list) const
{
    // The text getters are not const although the summary only reads through them, hence the cast.
    auto* self = const_cast<TConcentrationSensor*>(this);
    const bool pointPlatform = PlatformKind == PlatformLayout::Point;
    if (!OnLinearPlatform())
        list.Add(" " + GetDisplayName() + ": ", StateLineTag);
    if (!Enabled) {
        list.Add(IndentText + "Not enabled", NotEnabledLineTag);
        return;
    }
    if (GivenMode == 1 && SimulationBusyOrPaused())
        list.Add(IndentText + ModelPendingText, NotEnabledLineTag);
    if (pointPlatform && HeightChannel != nullptr)
        list.Add(IndentText + HeightChannel->Label + ": " + self->GetChannelTextDefault(HeightChannel) + "  (given)");
    const std::string indent = pointPlatform ? IndentText : " ";
    for (int i = 0; i < DataBus->Count(); ++i) {
        int species = 0;
        int position = 0;
        if (!SpeciesOfChannel(i, species, position) || !MeasuresSpecies(species))
            continue;
        // Follows the rule of the menus: with several species only the concentration and the
        // standard deviation are listed.
        if (SpeciesCount > 1 && position != 0 && position != 2)
            continue;
        TDataChannel* channel = DataBus->GetChannel(i);
        const bool computed = GivenMode == 1;
        if (!computed && (channel->Mode == ChannelMode::Output || channel->Mode == ChannelMode::CalculatedOutput))
            continue;
        if (computed && position == 0)
            list.Add(indent + TracerNames()[ToIndex(species)] + ": ", 4);
        std::string label = channel->Label;
        const std::string prefix = SpeciesPrefix(species);
        // The species already stands in the heading line above, so its name is cut from the front
        // of the label. The search from position 0 finds the prefix only at the very start.
        if (computed && label.rfind(prefix, 0) == 0)
            label = label.substr(prefix.size());
        const std::string start = computed ? indent + IndentText : indent;
        if (self->IsValidChannel(channel))
            list.Add(start + label + ": " + self->GetChannelTextDefault(channel) +
                     (computed ? "  (calculated)" : "  (given)"));
        else
            list.Add(start + label + ": " + MissingValueText);
    }
}

// Turns the channels of an old sensor into the present layout without losing their connections,
// and then brings units and validity up to date. The first test makes a repeated call harmless.
void TConcentrationSensor::FinishLoading()
{
    if (SetUpDone)
        return;
    const int species = LegacySpecies >= 0
        ? LegacySpecies
        : TracerIndexFromLegacyCode(static_cast<int8_t>(Session().Project.LegacySpeciesCode));
    const std::string prefix = SpeciesPrefix(species);
    // An old sensor has five channels: the height and the four of its one species.
    constexpr int LegacyChannelCount = 5;
    if (DataBus->Count() == LegacyChannelCount) {
        for (int position = 0; position < 4; ++position)
            DataBus->GetChannel(1 + position)
                ->SetLabel(position == 0 ? prefix + ChannelWords[0] + GetSpeciesUnitsText(species) + ")"
                                         : prefix + ChannelWords[static_cast<std::size_t>(position)]);
        // A full new set follows; its height channel and the species' four new channels give way to the
        // old ones, which move into the species' place with their connections.
        DefineChannels();
        // The old channels hold 0 to 4 and the new height 5, so species 2 begins at 5 + 8 + 1 =
        // 14. Deleting four times at the same index removes all four, because the later ones move
        // up.
        const int first = LegacyChannelCount + 4 * species + 1;
        for (int position = 0; position < 4; ++position)
            DataBus->DeleteChannelAt(first);
        DataBus->DeleteChannelAt(LegacyChannelCount);
        // The old channels are taken from index 1 one after another, and each goes to the last
        // place of its species. For species 2 that is 12, so after four moves they stand at 9 to
        // 12 in their former order, with species 0 and 1 before them.
        for (int position = 0; position < 4; ++position)
            DataBus->MoveChannelAt(1, 4 * species + 4);
    } else {
        // A layout this program never wrote: the channels are made anew.
        DataBus->Clear();
        DefineChannels();
    }
    // The new height channel was deleted above, so both pointers are taken from the bus again.
    HeightChannel = DataBus->GetChannel(0);
    EnabledChannel = DataBus->FindChannel(EnabledLabel);
    // An old record stores only the concentration, so the ppbv and ppmv figures have to be derived
    // from it here.
    RefreshUnits(species, true);
    if (DialogPage == 1)
        DialogPage = 2;
    if (GivenMode == 0)
        SetValid(ErrorCodes.Empty());
    TSensor::FinishLoading();
}
