/*
 * Keeps the project's air temperature, taken from one specified screen value or from given-mode
 * thermometers and sonic anemometers, and derives the temperature scale, surface temperature and
 * mean air temperature from it. UpdateSensors counts the sensors and so switches UseSensors, which
 * picks the branch in the computations and decides whether the data channel accepts a value. TStar
 * has to be set before the surface temperature is worked out, because that step reads it. On clock
 * pass 17 validity comes from the wind model first, then the screen temperature and last the air
 * temperature, which may fall back on it. Stored temperatures are in Celsius whatever unit is
 * shown.
 */
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TSurfaceLayerState.h"

#include "atmosphere/FieldSensors.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TProfileResults.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/Prompter.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TGroundSurface.h"

#include <charconv>
#include <cmath>

namespace {

// One temperature measurement of a given-mode sensor.
struct TTemperaturePoint
{
    double Temperature = 0.0; // degrees C
    double Height = 0.0; // m
};

// The temperature of a given-mode thermometer or the mean temperature of a given-mode sonic anemometer.
bool ReadTemperature(const TMapObject* sensor, double& temperature)
{
    // The readout interface decides, not the sensor's kind. When neither interface is found,
    // `temperature` is left untouched, so the caller must test the result before using it.
    if (const auto* thermometer = dynamic_cast<const TTemperatureReadout*>(sensor)) {
        temperature = thermometer->GetTemperature();
        return true;
    }
    if (const auto* sonic = dynamic_cast<const TSonicReadout*>(sensor)) {
        temperature = sonic->GetMeanTemperature();
        return true;
    }
    return false;
}

double ReadHeight(const TMapObject* sensor)
{
    const auto* readout = dynamic_cast<const TSensorReadout*>(sensor);
    return readout != nullptr ? readout->GetHeight() : 0.0;
}

// The given-mode thermometers, then the given-mode sonic anemometers (enabled ones only).
std::vector<TMapObject*> GivenTemperatureSensors()
{
    // Mode 0 is the given mode and mode 1 is counted as a need in UpdateSensors. This list feeds
    // the computations, the sensor reaction and the summary, so a change of its membership or
    // order reaches all three.
    std::vector<TMapObject*> sensors = EnabledSensorsOfKind(TKind::Thermometer, 0);
    const std::vector<TMapObject*> sonics = EnabledSensorsOfKind(TKind::SonicAnemometer, 0);
    sensors.insert(sensors.end(), sonics.begin(), sonics.end());
    return sensors;
}

// The temperatures of the given-mode sensors; `withoutErrors` leaves out sensors with error codes.
std::vector<TTemperaturePoint> GivenTemperatures(bool withoutErrors)
{
    std::vector<TTemperaturePoint> points;
    for (const TMapObject* sensor : GivenTemperatureSensors()) {
        // ComputeTStar and UpdateAirTemperature ask for sensors without errors, while
        // ComputeSurfaceTemperature takes them all. The result can therefore be empty with
        // `withoutErrors` set although GivenSensorCount is above zero, and those callers handle
        // that case.
        if (withoutErrors && !sensor->ErrorCodes.Empty())
            continue;
        TTemperaturePoint point;
        if (ReadTemperature(sensor, point.Temperature)) {
            point.Height = ReadHeight(sensor);
            points.push_back(point);
        }
    }
    return points;
}

// Whether an enabled surface-layer profile of the project can fit the profile laws (`richardson` false) or
// estimate a Richardson number (true), told by the profile's type.
bool AnyCapableProfile(bool richardson)
{
    for (const TMapObject* object : MapObjectList().Items()) {
        // An object marked BeingDestroyed can still be in the list, so it is passed over as a
        // disabled one is.
        if (!object->Enabled || object->BeingDestroyed)
            continue;
        const auto* profile = dynamic_cast<const TProfileResults*>(object);
        if (profile == nullptr)
            continue;
        // The two capabilities exclude each other: a BulkRichardson profile answers true for
        // `richardson` and false for the fit, and a FullFit profile the other way round.
        const int8_t mode = profile->GetMode();
        const bool capable = richardson ? mode == ProfileMode::BulkRichardson || mode == ProfileMode::GradientRichardson
                                        : mode == ProfileMode::SpeedFit || mode == ProfileMode::FullFit;
        if (capable)
            return true;
    }
    return false;
}

// The full-precision text of a number, with the point as separator.
std::string ShortestNumberText(double value)
{
    // The shortest round-trip text of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308, so 32 are enough and the conversion cannot run out of room.
    // std::to_chars ignores the locale, which keeps the separator a point.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TTemperatureField::SetIdentity()
{
    Kind = KindCode(TKind::TemperatureField);
    BaseName = Name = "Temperature Field";
    InUse = true;
    SetupInteger1 = 0;
    SetupInteger2 = 2;
}

TTemperatureField::TTemperatureField(TProject* project, TAtmosphere* atmosphere, bool legacy)
    : TPhysicalField(project, atmosphere, legacy)
{
    SetIdentity();
    const TTemperatureFieldDefaults& defaults = Session().Program.Defaults.TemperatureField;
    ScreenTemperature = AirTemperature = defaults.ScreenTemperature;
    // The unit is an index into TemperatureUnitNames, so a default outside the table becomes 0, as
    // it does when a project is loaded.
    TemperatureUnits = defaults.TemperatureUnits < TemperatureUnitNames.size() ? defaults.TemperatureUnits : 0;
    AddToProject(true);
    // A legacy construction leaves the sensors uncounted here; the count then waits for another
    // call of UpdateSensors, such as the one in OnResetRequest.
    if (!legacy)
        UpdateSensors();
}

TTemperatureField::TTemperatureField(TProject* project, TProjectStream& stream) : TPhysicalField(project, stream)
{
    // The class ID is selected after the base constructor has read its own part, and Write keeps
    // the same sequence. The indexes 0 to 6 and their types must match those in Write, or saved
    // projects would be read into the wrong fields.
    stream.SetClassID(TTemperatureField::ClassID);
    stream.ReadDouble(0, AirTemperature);
    stream.ReadInt32(1, GivenSensorCount);
    bool useSensors = false;
    stream.ReadBoolDefault(2, useSensors, false);
    UseSensors = useSensors ? 1 : 0;
    stream.ReadByteDefault(3, TemperatureUnits, 0);
    if (TemperatureUnits >= TemperatureUnitNames.size())
        TemperatureUnits = 0;
    stream.ReadDoubleDefault(4, ScreenTemperature, 20.0);
    stream.ReadBoolDefault(5, ScreenTemperatureValid, true);
    stream.ReadDoubleDefault(6, TStar, 0.0);
    AddLoadedToProject();
}

TTemperatureField::~TTemperatureField() = default;

void TTemperatureField::Write(TProjectStream& stream) const
{
    TPhysicalField::Write(stream);
    stream.SetClassID(TTemperatureField::ClassID);
    stream.WriteDouble(0, AirTemperature);
    stream.WriteInt32(1, GivenSensorCount);
    // The flag is saved as a bool, so any nonzero value comes back as 1, the value OnClockEvent
    // tests for.
    stream.WriteBool(2, UseSensors != 0);
    stream.WriteByte(3, TemperatureUnits);
    stream.WriteDouble(4, ScreenTemperature);
    stream.WriteBool(5, ScreenTemperatureValid);
    stream.WriteDouble(6, TStar);
}

// ---- Channel ----------------------------------------------------------------------------------------

std::string TTemperatureField::GetUnitName() const
{
    return std::string(TemperatureUnitNames[TemperatureUnits < TemperatureUnitNames.size() ? TemperatureUnits : 0]);
}

std::string TTemperatureField::ChannelLabel() const
{
    return "Screen (1.5 m) Temperature (" + GetUnitName() + ")";
}

void TTemperatureField::DefineChannels()
{
    // The channel receives the address of UseSensors rather than its value, so the flag has to
    // remain a member that lives as long as the channel uses it.
    Channel = DataBus->AddChannel(ChannelMode::GivenOrCalculated, ChannelLabel(), true, &UseSensors);
}

void TTemperatureField::ResolveLinks()
{
    TPhysicalField::ResolveLinks();
    // An empty data bus gets a new channel. Otherwise channel 0 is taken as the temperature
    // channel and its flag is pointed at this object's UseSensors. A further channel would have to
    // be defined after this one to keep index 0 valid.
    if (DataBus->Count() == 0) {
        DefineChannels();
    } else {
        Channel = DataBus->GetChannel(0);
        Channel->SetGivenFlag(&UseSensors);
    }
}

bool TTemperatureField::WriteChannel(TDataChannel* channel, const std::string& value)
{
    // Writing is accepted while the specified value is in use. Once sensors supply the
    // temperature, the same channel is read-only and the attempt ends in the message box below.
    if (channel != nullptr && channel == Channel && UseSensors == 0) {
        // Text that is not a number returns false without a message and leaves the stored
        // temperature alone.
        const std::optional<double> number = ParseNumber(value);
        if (!number)
            return false;
        SetScreenTemperatureInUnits(*number);
        // The setter returns nothing, so the error code tells whether the value was accepted. A
        // number below absolute zero is parsed and stored clamped, yet the write still reports
        // failure.
        return !ErrorCodes.Has(ScreenTemperatureError);
    }
    CurrentPrompter().MessageBox("Attempt to write to read-only channel", ErrorCaption, Prompter::Buttons::OK,
                                 Prompter::Icon::Error);
    return false;
}

std::string TTemperatureField::GetChannelText(TDataChannel* channel, TMapObject* requester)
{
    if (channel == nullptr || channel != Channel) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return MissingValueText;
    }
    if (!IsValidChannel(channel))
        return TPhysicalField::GetChannelText(channel, requester);
    // This text carries full precision so that reading it back loses nothing, whereas
    // GetChannelTextDefault gives the same value in the display format.
    return ShortestNumberText(GetScreenTemperatureInUnits());
}

std::string TTemperatureField::GetChannelTextDefault(TDataChannel* channel)
{
    if (channel == nullptr || channel != Channel) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return MissingValueText;
    }
    if (!IsValidChannel(channel))
        return TPhysicalField::GetChannelTextDefault(channel);
    return FormatValue(GetScreenTemperatureInUnits());
}

// ---- Setters ----------------------------------------------------------------------------------------

void TTemperatureField::SetScreenTemperature(double celsius)
{
    // In effect this tests for equality: near 20 degrees neighbouring doubles differ by about
    // 3.6e-15, far more than 1e-30. An unchanged value causes no notification and leaves validity
    // and codes as they were.
    if (std::fabs(celsius - ScreenTemperature) < 1e-30)
        return;
    // The stored value is clamped, but validity is judged on the value passed in. An entry of -300
    // is stored as AbsoluteZero and still marked not valid, which a test of the clamped value
    // would miss.
    ScreenTemperature = celsius < AbsoluteZero ? AbsoluteZero : celsius;
    SetScreenTemperatureValid(celsius >= AbsoluteZero);
    // This must follow the validity update, because an invalid value raises the error and not the
    // warning as well. The magnitude is tested, so large negative values count too.
    SetWarningCode(UnlikelyTemperatureWarning,
                   ScreenTemperatureValid && std::fabs(ScreenTemperature) >= UnlikelyTemperature);
    MarkChanged(TemperatureChanged, true);
}

void TTemperatureField::SetScreenTemperatureInUnits(double value)
{
    SetScreenTemperature(TemperatureToCelsius(value, GetUnitName()));
}

double TTemperatureField::GetScreenTemperatureInUnits() const
{
    return CelsiusToTemperatureUnit(ScreenTemperature, GetUnitName());
}

void TTemperatureField::SetScreenTemperatureValid(bool valid)
{
    if (valid == ScreenTemperatureValid)
        return;
    ScreenTemperatureValid = valid;
    // The error code and the field's validity follow the flag together. The field as a whole is
    // valid when the wind model is valid too, so a good screen temperature without a model still
    // gives SetValid(false).
    SetErrorCode(ScreenTemperatureError, !valid);
    const TMOSurfaceLayerModel* model = WindModel();
    SetValid(valid && model != nullptr && model->IsValid());
    MarkChanged(ValidityChanged, true);
}

void TTemperatureField::SetTemperatureUnits(uint8_t units)
{
    if (units == TemperatureUnits || units >= TemperatureUnitNames.size())
        return;
    // The stored Celsius value is not converted; the new unit changes the channel's label and how
    // values are read and shown. Units outside the table are refused, because the value is used as
    // an index.
    TemperatureUnits = units;
    if (Channel != nullptr)
        Channel->SetLabel(ChannelLabel());
    MarkChanged(UnitsChanged, true);
}

void TTemperatureField::SetGivenSensorCount(int32_t count)
{
    if (count == GivenSensorCount)
        return;
    GivenSensorCount = count;
    // The count is reduced to a flag, so going from one sensor to three changes the count but
    // causes no switch in SetUseSensors.
    SetUseSensors(count >= 1 ? 1 : 0);
}

void TTemperatureField::SetUseSensors(uint8_t use)
{
    if (use == UseSensors)
        return;
    UseSensors = use;
    // While sensors are used the specified value is not; without them it is usable unless a code says
    // otherwise.
    ScreenTemperatureValid = UseSensors != 0 ? false : ErrorCodes.Empty();
    // Both the channel and the data bus are told of the switch, after ScreenTemperatureValid has
    // been settled for the new source. That flag is assigned directly here, so no ValidityChanged
    // notification goes out and the error code is left to UpdateSensors.
    if (Channel != nullptr)
        Channel->SetGivenFlag(&UseSensors);
    DataBus->ApplyGivenMode(&UseSensors);
}

// ---- Queries ----------------------------------------------------------------------------------------

TMOSurfaceLayerModel* TTemperatureField::WindModel() const
{
    return Atmosphere != nullptr ? Atmosphere->SurfaceLayerModel : nullptr;
}

bool TTemperatureField::AdjustsForSensorHeight() const
{
    // The option belongs to the concentration field, so without an atmosphere or that field no
    // height adjustment is made.
    return Atmosphere != nullptr && Atmosphere->ConcentrationField != nullptr &&
        Atmosphere->ConcentrationField->AdjustForSensorHeight;
}

double TTemperatureField::GetTemperatureAtHeight(double z) const
{
    const TMOSurfaceLayerModel* model = WindModel();
    // With height adjustment off, every height gets the same AirTemperature. UpdateAirTemperature
    // calls this under the adjusting branch, where the value normally comes from the model and not
    // from the average being computed.
    if (AdjustsForSensorHeight() && model != nullptr)
        return model->GetTemperatureAt(z);
    return AirTemperature;
}

double TTemperatureField::GetAbsoluteTemperature(double z) const
{
    return GetTemperatureAtHeight(z) + KelvinOffset;
}

double TTemperatureField::GetTemperatureAt(const TSensorLocation& location) const
{
    const TMOSurfaceLayerModel* model = WindModel();
    // Unlike GetTemperatureAtHeight, this does not look at the height adjustment option: the
    // model's profile is used whenever there is a model.
    return model != nullptr ? model->GetTemperatureAt(location.z) : AirTemperature;
}

// ---- Computations -----------------------------------------------------------------------------------

double TTemperatureField::ComputeTStar(double uStar, double zo, double moLength)
{
    if (UseSensors == 0) {
        // This is the definition of the Obukhov length solved for T*, with the temperature in
        // kelvin. T* takes the sign of L, and doubling L halves it, so near-neutral conditions
        // with a very long L give a T* close to zero.
        TStar = uStar * uStar * (ScreenTemperature + KelvinOffset) / (VonKarmanGravity * moLength);
    } else {
        const std::vector<TTemperaturePoint> points = GivenTemperatures(true);
        double sum = 0.0;
        // The expression is linear in temperature, so averaging the results equals using the mean
        // temperature: sensors at 18 and 22 degrees give the T* of 20 degrees.
        for (const TTemperaturePoint& point : points)
            sum += uStar * uStar * (point.Temperature + KelvinOffset) / (VonKarmanGravity * moLength);
        // When all sensors have error codes the list is empty, and zero avoids a division by zero.
        TStar = points.empty() ? 0.0 : sum / static_cast<double>(points.size());
    }
    // TStar has to be stored by now, because the surface temperature is computed from the member
    // and not from an argument.
    ComputeSurfaceTemperature(zo, moLength);
    return TStar;
}

// Extrapolates the measured temperatures down to the roughness height with the stability-corrected
// log profile, using the TStar set by ComputeTStar. It returns the result and also passes it to
// the map surface, so a call changes the project as well as answering.
double TTemperatureField::ComputeSurfaceTemperature(double zo, double moLength)
{
    const double inverseL = 1.0 / moLength;
    double surfaceTemperature = 0.0;
    if (UseSensors == 0) {
        surfaceTemperature = SurfaceTemperatureFrom(ScreenTemperature, ScreenHeight, zo, TStar, inverseL);
    } else {
        // Every given-mode sensor counts here, weighted by the inverse of its height; the trial surface
        // temperatures are running sums of 0.1 steps, as the stored results were made with.
        const std::vector<TTemperaturePoint> points = GivenTemperatures(false);
        // The correction at zo is the same for all trials and sensors, so it is computed once
        // outside the loops.
        const double psiZo = PsiHeat(zo, inverseL);
        double best = 1e20;
        // A direct search over about 3000 trials finds the surface temperature to roughly 0.1
        // degrees. Replacing the running sum by a multiplied step would alter the last digits of
        // the result.
        for (double trial = -100.0; trial < 200.0; trial += 0.1) {
            double score = 0.0;
            for (const TTemperaturePoint& point : points) {
                // Height and zo must both be above zero for the logarithm and the weight below. A
                // sensor at 2 m over a zo of 0.02 m contributes ln(100), about 4.6, before the
                // stability terms.
                const double correction = std::log(point.Height / zo) - PsiHeat(point.Height, inverseL) + psiZo;
                const double residual = point.Temperature - (trial + InverseVonKarmanConstant * TStar * correction);
                // With TStar at zero, 20 degrees at 2 m and 15 degrees at 10 m have weights 0.5
                // and 0.1. The best fit is 11.5 / 0.6, about 19.17, so the trial near 19.2 wins.
                score += (1.0 / point.Height) * residual * residual;
            }
            // The strict comparison keeps the lower trial temperature when two scores are equal.
            if (score < best) {
                best = score;
                surfaceTemperature = trial;
            }
        }
    }
    // A temperature scale that is not a number (L = 0) gives no surface temperature: the map surface
    // keeps its own rather than taking one.
    if (std::isfinite(surfaceTemperature) && Project != nullptr && Project->MapSurface != nullptr)
        Project->MapSurface->SetTemperature(surfaceTemperature);
    return surfaceTemperature;
}

// ---- Sensors ----------------------------------------------------------------------------------------

bool TTemperatureField::ProfilesUseTemperatures() const
{
    const TMOSurfaceLayerModel* model = WindModel();
    if (model == nullptr)
        return false;
    // A capable profile is not enough: the wind model must also take u*, stability or Zo from the
    // speed profile. A Richardson profile counts through the stability source alone.
    const bool fitUsed = AnyCapableProfile(false) &&
        (model->UStarSource == TUStarSource::SpeedProfile || model->StabilitySource == TStabilitySource::SpeedProfile ||
         model->ZoSource == TZoSource::SpeedProfile);
    const bool richardsonUsed =
        AnyCapableProfile(true) && model->StabilitySource == TStabilitySource::RichardsonProfile;
    return fitUsed || richardsonUsed;
}

// Recounts the sensors and brings the source flag and all codes into line with the count.
// `arriving` is a sensor that has announced itself, and it is handed to each count so that it can
// be included.
void TTemperatureField::UpdateSensors(TMapObject* arriving)
{
    const auto count = [arriving](TKind kind, uint8_t mode) {
        return static_cast<int>(EnabledSensorsOfKind(kind, mode, arriving).size());
    };
    const TConcentrationField* concentrationField = Atmosphere != nullptr ? Atmosphere->ConcentrationField : nullptr;
    const bool countBackground = Project != nullptr && Project->NotifyChanges;
    // The need is the number of consumers of a temperature: mixing ratio conversions plus the
    // calculated-mode thermometers and sonic anemometers. Background needs are included while the
    // project is notifying changes.
    const int need = CountMixingRatioNeeds(concentrationField, countBackground, arriving) +
        count(TKind::Thermometer, 1) + count(TKind::SonicAnemometer, 1);
    const int givenThermometers = count(TKind::Thermometer, 0);
    const int givenSonics = count(TKind::SonicAnemometer, 0);

    InUse = givenThermometers > 0 || need > 0 || givenSonics > 0;
    SetGivenSensorCount(givenThermometers + givenSonics);
    // SetGivenSensorCount returns early when the count is unchanged, so the flag is set again here
    // in case it disagrees with the count, for instance after loading.
    SetUseSensors(GivenSensorCount >= 1 ? 1 : 0);
    // The codes are set last because they read the count and the flag updated above. With a need
    // and no given sensor the specified value stands in and a warning says so; its validity
    // matters as an error while UseSensors is 0.
    SetWarningCode(NoSensorsWarning, need > 0 && GivenSensorCount == 0);
    SetErrorCode(ScreenTemperatureError, UseSensors == 0 && !ScreenTemperatureValid);
    // The notice concerns given thermometers that nothing uses. Sonic anemometers alone do not
    // raise it, and a profile fit that takes temperatures withdraws it.
    SetNoticeCode(DataNotUsedNotice,
                  need == 0 && GivenSensorCount > 0 && givenThermometers > 0 && !ProfilesUseTemperatures());
}

void TTemperatureField::UpdateAirTemperature()
{
    if (AdjustsForSensorHeight()) {
        const double zo = SurfaceLayerStateOf(Project).Zo;
        double sum = 0.0;
        // The air temperature is the mean of 100 levels 0.2 m apart, from zo up to zo + 19.8 m.
        // Starting at zo keeps the lowest level out of the region below the roughness height.
        for (int k = 0; k < 100; ++k)
            sum += GetTemperatureAtHeight(zo + 0.2 * k);
        AirTemperature = sum / 100.0;
        return;
    }
    if (GivenSensorCount < 1) {
        AirTemperature = ScreenTemperature;
        return;
    }
    // Without height adjustment the air temperature is the plain mean of the sensors free of
    // errors, whatever their heights. If none is left, the screen temperature serves instead.
    const std::vector<TTemperaturePoint> points = GivenTemperatures(true);
    if (points.empty()) {
        AirTemperature = ScreenTemperature;
        return;
    }
    double sum = 0.0;
    for (const TTemperaturePoint& point : points)
        sum += point.Temperature;
    AirTemperature = sum / static_cast<double>(points.size());
}

// ---- Events -----------------------------------------------------------------------------------------

void TTemperatureField::OnResetRequest()
{
    TPhysicalField::OnResetRequest();
    UpdateSensors();
}

void TTemperatureField::OnClockEvent(float time, uint8_t pass)
{
    TPhysicalField::OnClockEvent(time, pass);
    // The work waits for pass 17 of the clock event; on other passes just the base class acts.
    if (pass != 17)
        return;
    TMOSurfaceLayerModel* model = WindModel();
    SetValid(model != nullptr && model->IsValid());
    // Past this point the model is known to exist, because Valid was just set from a test that
    // includes the null check. An invalid model leaves the previous temperatures standing.
    if (!Valid)
        return;
    // With sensors in use the screen temperature is an output, read from the model's profile at
    // screen height. With a specified value it is an input and must not be overwritten.
    if (UseSensors == 1)
        SetScreenTemperature(model->GetTemperatureAt(ScreenHeight));
    UpdateAirTemperature();
}

template <> TChangeInterest HeardChangesOf<TTemperatureField>()
{
    TChangeInterest heard = HeardChangesOf<TPhysicalField>();
    // These are the same five codes that ObjectChanged passes to Classify, so a code added to one
    // list belongs in the other as well.
    heard |= FieldSensors::ClassifiedChanges(
        {TTemperatureReadout::TemperatureChanged, TTemperatureReadout::TemperatureUnitChanged,
         TSonicReadout::TemperatureUnitChanged, TSensorReadout::HeightChanged, TSensorReadout::HeightUnitChanged});
    return heard;
}

void TTemperatureField::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TPhysicalField::ObjectChanged(sender, code);
    // The base class has handled the change by now. While the project is not notifying, sensor
    // changes are not acted on here, and a later UpdateSensors brings the count up to date.
    if (sender == nullptr || Project == nullptr || !Project->NotifyChanges)
        return;
    const FieldSensors::TReaction reaction = FieldSensors::Classify(
        sender, code, {TKind::Thermometer, TKind::SonicAnemometer},
        {TTemperatureReadout::TemperatureChanged, TTemperatureReadout::TemperatureUnitChanged,
         TSonicReadout::TemperatureUnitChanged, TSensorReadout::HeightChanged, TSensorReadout::HeightUnitChanged},
        Atmosphere != nullptr && Atmosphere->SensorChecks);
    // Apply receives the recount as a callback that can pass on an arriving sensor, together with
    // the function listing the given sensors and the code for bad sensor data.
    FieldSensors::Apply(
        *this, reaction, sender, [this](TMapObject* arriving) { UpdateSensors(arriving); }, GivenTemperatureSensors,
        SensorDataError);
}

// ---- Messages and summary ---------------------------------------------------------------------------

void TTemperatureField::AppendErrorMessages(TStringList& list) const
{
    const std::string name = GetQualifiedName();
    if (ErrorCodes.Has(ScreenTemperatureError))
        list.AddObject(name + ": specified screen temperature not valid.", this);
    if (ErrorCodes.Has(SensorDataError))
        list.AddObject(name + ": one or more given-mode temperature sensors have non-valid data.", nullptr);
    TPhysicalField::AppendErrorMessages(list);
}

void TTemperatureField::AppendWarningMessages(TStringList& list) const
{
    const std::string name = GetQualifiedName();
    // One warning at most is listed: an unlikely value takes precedence over missing sensors, and
    // the last branch catches a code that has no text of its own.
    if (WarningCodes.Has(UnlikelyTemperatureWarning))
        list.AddObject(name + ": given screen temperature is unlikely to be valid.", this);
    else if (WarningCodes.Has(NoSensorsWarning))
        list.AddObject(name + ": no given-mode T sensors; using specified screen temperature.", this);
    else if (!WarningCodes.Empty())
        list.AddObject(name + ": unspecified notice.", nullptr);
}

void TTemperatureField::AppendNoticeMessages(TStringList& list) const
{
    if (NoticeCodes.Has(DataNotUsedNotice))
        list.AddObject(GetQualifiedName() + ": given-mode temperature sensor data is not in use.", nullptr);
    else if (!NoticeCodes.Empty())
        list.AddObject(GetQualifiedName() + ": unspecified notice.", nullptr);
}

void TTemperatureField::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + GetQualifiedName() + NameSeparatorText, StateLineTag);
    if (UseSensors == 0) {
        list.Add(IndentText + "No given-mode T sensors; using specified screen temperature",
                 FieldSensors::NoSensorLineTag);
        // The channel's value is listed when it was specified; with sensors in use the sensors
        // themselves are listed instead.
        DataBus->AddInfoLines(list, 0);
    } else {
        FieldSensors::AppendSensorLines(list, GivenTemperatureSensors(), GivenSensorCount, "T");
    }
    if (Valid)
        list.Add(IndentText + "Estimated temperature @ 1.5 m: " +
                     FormatByPattern(GetTemperatureAtHeight(ScreenHeight), "0.0") + " C",
                 PlainLineTag);
}
