/*
 * Gives the air pressure from one of two sources: the barometric formula at the map surface's
 * elevation, or the mean reading of the given-mode pressure sensors. EstimateFromElevation
 * switches between them, and GetPressure, the warning and the summary follow it. UpdateSensors
 * sets it by counting sensors and needs when a new field is made, on a reset request and when a
 * sensor change calls for a recount. The sensor mean is taken in clock pass 23 and held in
 * SurfacePressure, so a switch to sensors leaves the field not valid until that pass has run.
 */
#include "atmosphere/TPressureField.h"

#include "atmosphere/FieldSensors.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TTemperatureField.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TGroundSurface.h"

#include <array>
#include <cmath>

namespace {

// The map surface and its change of elevation.

// The names of the elevation units of the map surface, by index.
constexpr std::array<const char*, 2> ElevationUnitNames = {"m", "ft."};

std::string ElevationUnitName(int index)
{
    // An index outside the table falls back to entry 0, so -1 or 2 gives "m".
    return ElevationUnitNames[index >= 0 && index < static_cast<int>(ElevationUnitNames.size()) ? index : 0];
}

std::vector<TMapObject*> GivenPressureSensors()
{
    return EnabledSensorsOfKind(TKind::PressureSensor, 0);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TPressureField::SetIdentity()
{
    Kind = KindCode(TKind::PressureField);
    BaseName = Name = "Pressure Field";
    InUse = true;
    SetupInteger1 = 0;
    SetupInteger2 = 1;
}

TPressureField::TPressureField(TProject* project, TAtmosphere* atmosphere, bool legacy)
    : TPhysicalField(project, atmosphere, legacy)
{
    SetIdentity();
    EstimateFromElevation = GivenPressureSensors().empty();
    AddToProject(true);
    // A legacy field skips the count: InUse stays true and the codes wait for a later
    // UpdateSensors, such as the one on a reset request.
    if (!legacy)
        UpdateSensors();
}

TPressureField::TPressureField(TProject* project, TProjectStream& stream) : TPhysicalField(project, stream)
{
    stream.SetClassID(TPressureField::ClassID);
    stream.ReadDouble(0, ReferencePressure);
    stream.ReadDouble(1, ScaleHeight);
    stream.ReadDouble(2, InverseScaleHeight);
    stream.ReadBool(3, EstimateFromElevation);
    // Read with a default, so a file without field 4 starts at 101325 Pa until pass 23 takes a
    // mean.
    stream.ReadDoubleDefault(4, SurfacePressure, 101325.0);
    AddLoadedToProject();
}

TPressureField::~TPressureField() = default;

void TPressureField::Write(TProjectStream& stream) const
{
    TPhysicalField::Write(stream);
    stream.SetClassID(TPressureField::ClassID);
    stream.WriteDouble(0, ReferencePressure);
    stream.WriteDouble(1, ScaleHeight);
    stream.WriteDouble(2, InverseScaleHeight);
    stream.WriteBool(3, EstimateFromElevation);
    stream.WriteDouble(4, SurfacePressure);
}

// ---- Pressures --------------------------------------------------------------------------------------

double TPressureField::Elevation() const
{
    return Project != nullptr && Project->MapSurface != nullptr ? Project->MapSurface->Elevation : 0.0;
}

double TPressureField::BarometricPressure(double z) const
{
    // The sum turns a height above the ground into one above sea level. With an elevation of 1000
    // m and z = 1.5 m the exponent is -1001.5 / 8434.87, about -0.119, which gives 0.888 of
    // StandardPressure.
    return StandardPressure * std::exp(-(z + Elevation()) / BarometricScaleHeight);
}

double TPressureField::GetPressure(double z) const
{
    return EstimateFromElevation ? BarometricPressure(z) : SurfacePressure;
}

double TPressureField::GetPressureAt(const TSensorLocation& location) const
{
    return GetPressure(location.z);
}

void TPressureField::SetEstimateFromElevation(bool estimate)
{
    if (estimate == EstimateFromElevation)
        return;
    EstimateFromElevation = estimate;
    if (estimate)
        ReferencePressure = PressureAtElevation(Elevation(), KelvinOffset);
    // The formula can answer at once, so estimating makes the field valid; sensor readings must
    // first be averaged in pass 23, so the other direction makes it invalid.
    SetValid(estimate);
}

void TPressureField::SetReferenceFromReading(double z, double pressure)
{
    // A reading of 100000 Pa at 84.4 m has the exponent 0.01 and becomes about 101005 Pa.
    ReferencePressure = pressure * std::exp(z * InverseDefaultScaleHeight);
}

// ---- Sensors ----------------------------------------------------------------------------------------

void TPressureField::UpdateSensors(TMapObject* arriving)
{
    const TConcentrationField* concentrationField = Atmosphere != nullptr ? Atmosphere->ConcentrationField : nullptr;
    const bool countBackground = Project != nullptr && Project->NotifyChanges;
    // Pressure is needed by the mixing ratios counted through the concentration field and by the
    // pressure sensors of mode 1, which take a value instead of giving one.
    const int need = CountMixingRatioNeeds(concentrationField, countBackground, arriving) +
        static_cast<int>(EnabledSensorsOfKind(TKind::PressureSensor, 1, arriving).size());
    const int given = static_cast<int>(EnabledSensorsOfKind(TKind::PressureSensor, 0, arriving).size());
    // One given sensor and no need: in use, with the notice. No given sensor and two needs: in
    // use, estimating, with the warning. Neither: not in use, estimating, without a code.
    InUse = given + need >= 1;
    SetEstimateFromElevation(given == 0);
    SetNoticeCode(DataNotUsedNotice, need == 0 && given > 0);
    // Reads the flag set by SetEstimateFromElevation above, so it must stay after that call.
    SetWarningCode(FromElevationWarning, EstimateFromElevation && need > 0);
}

// ---- Events -----------------------------------------------------------------------------------------

void TPressureField::OnResetRequest()
{
    TPhysicalField::OnResetRequest();
    UpdateSensors();
}

void TPressureField::OnClockEvent(float time, uint8_t pass)
{
    TPhysicalField::OnClockEvent(time, pass);
    if (pass != 23)
        return;
    // Any error code stops the mean, not just SensorDataError; SurfacePressure keeps its last
    // value but the field is invalid.
    if (!ErrorCodes.Empty()) {
        SetValid(false);
        return;
    }
    const std::vector<TMapObject*> sensors = GivenPressureSensors();
    if (sensors.empty()) {
        SetValid(true);
        return;
    }
    const TTemperatureField* temperatureField = Atmosphere != nullptr ? Atmosphere->TemperatureField : nullptr;
    // Without a valid temperature field no mean is taken, and SurfacePressure and the validity
    // stay as they were.
    if (temperatureField == nullptr || !temperatureField->IsValid())
        return;
    if (Project != nullptr)
        Project->SetStatusMessage("Pressure Field: calculating pressure.");
    double sum = 0.0;
    for (const TMapObject* sensor : sensors)
        if (const auto* readout = dynamic_cast<const TPressureReadout*>(sensor))
            sum += readout->GetPressure();
    // A plain mean with no correction for the sensors' heights: 100000 and 101000 Pa give 100500
    // Pa. The list cannot be empty here, so the division is defined.
    SurfacePressure = sum / static_cast<double>(sensors.size());
    SetValid(true);
}

template <> TChangeInterest HeardChangesOf<TPressureField>()
{
    TChangeInterest heard = HeardChangesOf<TPhysicalField>();
    heard |= FieldSensors::ClassifiedChanges({TPressureReadout::PressureUnitChanged, TPressureReadout::PressureChanged,
                                              TSensorReadout::HeightChanged, TSensorReadout::HeightUnitChanged});
    heard.Hear({TGroundSurface::ElevationChanged});
    return heard;
}

void TPressureField::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TPhysicalField::ObjectChanged(sender, code);
    if (sender == nullptr || Project == nullptr || !Project->NotifyChanges)
        return;
    if (sender->Kind == TKind::MapSurface && code == TGroundSurface::ElevationChanged) {
        // With sensors in use the pressure does not depend on the elevation, so the change is
        // ignored.
        if (EstimateFromElevation) {
            SetValid(false);
            ReferencePressure = PressureAtElevation(Elevation(), KelvinOffset);
            SetValid(true);
        }
        return;
    }
    const FieldSensors::TReaction reaction =
        FieldSensors::Classify(sender, code, {TKind::PressureSensor},
                               {TPressureReadout::PressureUnitChanged, TPressureReadout::PressureChanged,
                                TSensorReadout::HeightChanged, TSensorReadout::HeightUnitChanged},
                               Atmosphere != nullptr && Atmosphere->SensorChecks);
    // Apply gets UpdateSensors for a recount, with the arriving sensor passed on because the
    // object list does not hold it yet, and the given-mode sensors and error code for checking
    // their data.
    FieldSensors::Apply(
        *this, reaction, sender, [this](TMapObject* arriving) { UpdateSensors(arriving); }, GivenPressureSensors,
        SensorDataError);
}

// ---- Messages and summary ---------------------------------------------------------------------------

void TPressureField::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(SensorDataError))
        list.AddObject(GetQualifiedName() + ": one or more given-mode pressure sensors have non-valid data.", nullptr);
    TPhysicalField::AppendErrorMessages(list);
}

void TPressureField::AppendWarningMessages(TStringList& list) const
{
    if (WarningCodes.Has(FromElevationWarning))
        list.AddObject(GetQualifiedName() + ": estimating surface pressure from elevation.", nullptr);
    else if (!WarningCodes.Empty())
        list.AddObject(GetQualifiedName() + ": unspecified warning.", nullptr);
}

void TPressureField::AppendNoticeMessages(TStringList& list) const
{
    if (NoticeCodes.Has(DataNotUsedNotice))
        list.AddObject(GetQualifiedName() + ": given-mode pressure sensor data is not in use.", nullptr);
    else if (!NoticeCodes.Empty())
        list.AddObject(GetQualifiedName() + ": unspecified warning.", nullptr);
}

void TPressureField::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + GetQualifiedName() + NameSeparatorText, StateLineTag);
    const std::string estimateLine =
        IndentText + "Estimated pressure @ 1.5 m: " + FormatByPattern(GetPressure(1.5), "0.0") + " Pa";
    if (EstimateFromElevation) {
        // The warning is set when something needs the pressure, so an estimate nobody needs shows
        // just its pressure line.
        if (WarningCodes.Has(FromElevationWarning)) {
            list.Add(IndentText + "No given-mode P sensors; P estimated from elevation", FieldSensors::NoSensorLineTag);
            const TGroundSurface* surface = Project != nullptr ? Project->MapSurface : nullptr;
            if (surface != nullptr) {
                const std::string unit = ElevationUnitName(surface->ElevationUnit);
                list.Add(IndentText + surface->GetElevationLabel() + NameSeparatorText +
                             FormatValue(surface->Elevation / LengthUnitFactor(unit)) + " (" + unit + ")" +
                             GivenSuffixText,
                         PlainLineTag);
            }
        }
        list.Add(estimateLine, PlainLineTag);
        return;
    }
    const std::vector<TMapObject*> sensors = GivenPressureSensors();
    FieldSensors::AppendSensorLines(list, sensors, static_cast<int>(sensors.size()), "P");
    // The sensor lines appear in any case, but the mean is left out until it is valid, since
    // SurfacePressure may still hold an older value.
    if (Valid)
        list.Add(estimateLine, PlainLineTag);
}
