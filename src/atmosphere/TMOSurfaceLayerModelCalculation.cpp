/*
 * Works out the state of the air near the ground (friction velocity u*, roughness length Zo,
 * Monin-Obukhov length L, temperature scale T*, wind direction and turbulence sigmas) from given
 * values, sensors or fitted profiles. Clock pass 5 asks for a calculation, and Calculate runs
 * parameters, then direction, then statistics, because later steps read what earlier ones stored.
 * The steps share CalculationFailed and separate validity flags, which Calculate joins into one
 * verdict. SynchronizeStability keeps five descriptions of stability in agreement, with
 * StabilityMode choosing the one that is the input. Several setters serve both given and computed
 * values, and the source fields decide whether a change outdates the model.
 */
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TMOSurfaceLayerModelDetail.h"

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TProfileResults.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TGroundSurface.h"

#include <algorithm>
#include <cmath>
#include <exception>

using namespace SurfaceLayerModelDetail;

// ---- Clock events and the calculation ---------------------------------------------------------------

void TMOSurfaceLayerModel::OnClockEvent(float time, uint8_t pass)
{
    // IsReady refuses a model that has errors, so a statistics error from an earlier time is
    // dropped in pass 0, before pass 5 asks for the next calculation.
    if (pass == 0) {
        if (ErrorCodes.Has(StatisticsError))
            SetErrorCode(StatisticsError, false);
    } else if (pass == 5) {
        CalculateIfReady(time);
    }
}

// Tests just the objects that the chosen sources need: a Given source asks for none. The same
// object may be tested several times, since u*, Zo, stability and the sigmas choose their sources
// separately.
bool TMOSurfaceLayerModel::IsReady() const
{
    auto usable = [](const TMapObject* object) { return object != nullptr && !object->HasErrors(); };
    if (HasErrors())
        return false;
    // A missing ground surface does not block the model; one with errors does.
    if (const TGroundSurface* surface = GetMapSurface(); surface != nullptr && surface->AsMapObject().HasErrors())
        return false;
    switch (static_cast<TUStarSource>(UStarSource)) {
    case TUStarSource::SpeedSensor:
        if (!usable(GetUStarSensor()))
            return false;
        break;
    case TUStarSource::RichardsonProfile:
        if (!usable(GetRiProfile()))
            return false;
        break;
    case TUStarSource::SpeedProfile:
        if (!usable(GetSpeedProfile()))
            return false;
        break;
    case TUStarSource::Sonic:
        if (!usable(GetSonicAnemometer()))
            return false;
        break;
    default: break;
    }
    if ((ZoSource == TZoSource::SpeedProfile && !usable(GetSpeedProfile())) ||
        (ZoSource == TZoSource::Sonic && !usable(GetSonicAnemometer())))
        return false;
    if ((StabilitySource == TStabilitySource::RichardsonProfile && !usable(GetRiProfile())) ||
        (StabilitySource == TStabilitySource::SpeedProfile && !usable(GetSpeedProfile())) ||
        (StabilitySource == TStabilitySource::Sonic && !usable(GetSonicAnemometer())))
        return false;
    if ((SigmaUSource != TSigmaSource::Ratios && !usable(GetSigmaUSensor())) ||
        (SigmaVSource != TSigmaSource::Ratios && !usable(GetSigmaVSensor())) ||
        (SigmaWSource != TSigmaSource::Ratios && !usable(GetSigmaWSensor())))
        return false;
    // Unlike the sources above, a null entry or an empty list passes here. CalculateDirection
    // deals with both and marks the direction invalid.
    if (DirectionSource == TDirectionSource::Sensors)
        for (const TMapObject* sensor : DirectionSensors)
            if (sensor != nullptr && sensor->HasErrors())
                return false;
    return true;
}

// The order matters: the direction step looks at CalculationFailed from the parameters, and the
// statistics use u*, L and Direction. The results are published whether or not they are valid, and
// also after an exception.
void TMOSurfaceLayerModel::Calculate(float)
{
    try {
        CalculationFailed = false;
        // The flags must start true: CheckUStar and CalculateStatistics combine their result with
        // the flag's earlier value, and the direction loop reads DirectionValid before anything
        // there sets it. A false left from the last run would persist.
        UStarValid = ZoValid = MOLengthValid = DirectionValid = StatisticsValid = true;
        CalculateParameters();
        CalculateDirection();
        CalculateStatistics();
        const bool valid =
            !CalculationFailed && UStarValid && ZoValid && MOLengthValid && DirectionValid && StatisticsValid;
        PublishSurfaceLayer();
        // The validity notice goes out after every calculation, whether or not the validity changed.
        Valid = !valid;
        SetValid(valid);
        ShellView& view = CurrentShellView();
        if (view.InfoPanelVisible() && view.InfoPanelObject() == this)
            view.UpdateInfo();
    } catch (const std::exception&) {
        PublishSurfaceLayer();
        SetValid(false);
        ReportCalculationError();
    }
}

// Picks one path from the three manual sources or from the automatic choice, then runs it. The
// path is responsible for setting u*, Zo, L and T* and for lowering their flags.
void TMOSurfaceLayerModel::CalculateParameters()
{
    enum class Path
    {
        None,
        Direct,
        Speed,
        Richardson,
        Profile,
        Sonic
    };
    Path path = Path::None;
    if (!AutoParameterSources) {
        // The three sources are packed into one integer so that a single switch can list the
        // supported combinations. A mix such as SpeedSensor for u* with a fitted Zo from
        // SpeedProfile matches no case and makes all three parameters invalid.
        const int triple = SourceTriple(static_cast<TUStarSource>(UStarSource), static_cast<TZoSource>(ZoSource),
                                        static_cast<TStabilitySource>(StabilitySource));
        switch (triple) {
        case SourceTriple(TUStarSource::Given, TZoSource::Given, TStabilitySource::Given): path = Path::Direct; break;
        case SourceTriple(TUStarSource::SpeedSensor, TZoSource::Given, TStabilitySource::Given):
            path = Path::Speed;
            break;
        case SourceTriple(TUStarSource::RichardsonProfile, TZoSource::Given, TStabilitySource::RichardsonProfile):
            path = Path::Richardson;
            break;
        // Both combinations share a path because CalculateFromSpeedProfile reads ZoSource itself
        // to choose between the fitted Zo and the ground's.
        case SourceTriple(TUStarSource::SpeedProfile, TZoSource::SpeedProfile, TStabilitySource::SpeedProfile):
        case SourceTriple(TUStarSource::SpeedProfile, TZoSource::Given, TStabilitySource::SpeedProfile):
            path = Path::Profile;
            break;
        case SourceTriple(TUStarSource::Sonic, TZoSource::Sonic, TStabilitySource::Sonic): path = Path::Sonic; break;
        default: UStarValid = ZoValid = MOLengthValid = false; return;
        }
    } else {
        switch (static_cast<TParameterSource>(ActiveParameterSource)) {
        case TParameterSource::Given: path = Path::Direct; break;
        case TParameterSource::SpeedSensor: path = Path::Speed; break;
        case TParameterSource::RichardsonProfile: path = Path::Richardson; break;
        case TParameterSource::SpeedProfile:
        case TParameterSource::SpeedProfileGivenZo: path = Path::Profile; break;
        case TParameterSource::Sonic: path = Path::Sonic; break;
        default: return;
        }
    }
    switch (path) {
    case Path::Direct: CalculateDirectlySpecified(); break;
    case Path::Speed: CalculateFromSpeedSensor(); break;
    case Path::Richardson: CalculateFromRichardsonProfile(); break;
    case Path::Profile: CalculateFromSpeedProfile(); break;
    case Path::Sonic: CalculateFromSonic(); break;
    case Path::None: break;
    }
}

// Common start of the two paths with a specified L. It stores the multiples of 1/L, takes the
// ground's Zo and checks both; on false the caller must stop, and the flags are already set.
bool TMOSurfaceLayerModel::PrepareSpecifiedPath()
{
    // L = 0 stops the path before anything divides by it.
    const TInverseMOLength inverse = InverseMOLengthMultiples(MOLength);
    if (inverse.Status != SurfaceLayerStatus::Valid) {
        CalculationFailed = true;
        UStarValid = MOLengthValid = StatisticsValid = false;
        // A Failed status is reported to the user, while any other status that is not Valid stops
        // the path without a report.
        if (inverse.Status == SurfaceLayerStatus::Failed)
            ReportCalculationError();
        return false;
    }
    InverseL = inverse.InverseL;
    InverseL66 = inverse.InverseL66;
    InverseL16 = inverse.InverseL16;
    InverseLStable = inverse.InverseLStable;
    TakeGroundZo();
    PsiMZo = PsiMomentum(Zo);
    PsiHZo = PsiHeat(Zo);
    // The negated test also catches a NaN Zo. A Zo of 0 has by now made InverseZo infinite.
    if (!(Zo > 0.0) || !AllFinite({InverseZo, PsiMZo, PsiHZo})) {
        CalculationFailed = true;
        ZoValid = false;
        ReportCalculationError();
        return false;
    }
    // Comes last because it reads Zo and InverseL, both just stored.
    SynchronizeStability();
    return true;
}

// Needs u*, Zo and L in place. The project's temperature field is preferred; without one, T* comes
// from the single AirTemperature. The finite test below covers both ways.
void TMOSurfaceLayerModel::StoreSpecifiedTStar()
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    double tStar = 0.0;
    if (atmosphere != nullptr && atmosphere->TemperatureField != nullptr)
        tStar = atmosphere->TemperatureField->ComputeTStar(UStar, Zo, MOLength);
    else
        tStar = TStarFromTemperature(AirTemperature, UStar, MOLength).Value;
    if (!std::isfinite(tStar)) {
        CalculationFailed = true;
        ReportCalculationError();
        return;
    }
    SetTStar(tStar);
}

void TMOSurfaceLayerModel::CalculateDirectlySpecified()
{
    if (!PrepareSpecifiedPath())
        return;
    CheckUStar();
    StoreSpecifiedTStar();
}

// T* is stored last because it is computed from the u* that the sensor's wind speed has just
// given.
void TMOSurfaceLayerModel::CalculateFromSpeedSensor()
{
    if (!PrepareSpecifiedPath())
        return;
    CalculateUStarFromSpeed();
    if (!CalculationFailed)
        StoreSpecifiedTStar();
}

// Finds the u* that fits the measured wind speed at the sensor's height, given Zo and 1/L. It sets
// flags instead of returning a result, so the caller tests CalculationFailed afterwards.
void TMOSurfaceLayerModel::CalculateUStarFromSpeed()
{
    if (CalculationFailed)
        return;
    TMapObject* sensor = GetUStarSensor();
    if (sensor == nullptr) {
        UStarValid = false;
        return;
    }
    // Two interfaces of the same sensor are needed: one for the speed and one for the height. A
    // sensor lacking either stops the calculation.
    const auto* speed = dynamic_cast<const TWindSpeedReadout*>(sensor);
    const auto* readout = dynamic_cast<const TSensorReadout*>(sensor);
    if (speed == nullptr || readout == nullptr) {
        CalculationFailed = true;
        return;
    }
    const double z = readout->GetLocation(0).z;
    const double windSpeed = speed->GetWindSpeed();
    // This path's Zo is the ground's, given: taken before the height test and the stability that use it.
    TakeGroundZo();
    // A sensor at the roughness length itself would divide by zero: it is refused like one below it.
    if (!(z > Zo) || !(windSpeed >= MinimumWindSpeed) || !(windSpeed <= MaximumWindSpeed)) {
        // The comparisons are written negated so that a NaN height or wind speed ends here as
        // well.
        CalculationFailed = true;
        return;
    }
    // CheckMOLength refreshes InverseL, which the solution below uses, and CheckZo stops the path
    // when the ground's Zo cannot be used.
    CheckMOLength();
    CheckZo();
    if (CalculationFailed)
        return;
    const TSurfaceLayerValue uStar = UStarFromSpeed(z, windSpeed, Zo, InverseL);
    // The two bad outcomes differ: Rejected stops the whole calculation without a report, while
    // Failed marks u* invalid and reports an error.
    if (uStar.Status == SurfaceLayerStatus::Rejected) {
        CalculationFailed = true;
        return;
    }
    if (uStar.Status == SurfaceLayerStatus::Failed) {
        UStarValid = false;
        ReportCalculationError();
        return;
    }
    SetUStar(uStar.Value);
    // SetUStar has judged the range but leaves UStar2 and UStarOverK alone; CheckUStar refreshes
    // them.
    CheckUStar();
}

// Takes u*, L, T*, the Richardson values and the surface temperature from the profile, but Zo from
// the ground. Without a valid profile the ground's temperature is marked invalid too, since it
// would have come from here.
void TMOSurfaceLayerModel::CalculateFromRichardsonProfile()
{
    TMapObject* object = GetRiProfile();
    const auto* profile = dynamic_cast<const TProfileResults*>(object);
    TGroundSurface* surface = GetMapSurface();
    if (profile == nullptr || !object->IsValid()) {
        CalculationFailed = true;
        UStarValid = MOLengthValid = false;
        if (surface != nullptr)
            surface->SetTemperatureValid(false);
        return;
    }
    TakeGroundZo();
    // Assigned directly, so StabilityGiven does not run for them. They must be stored before
    // AdoptProfileTail, whose synchronisation reads the height and, in mode 4, the number.
    RichardsonNumber = profile->GetRichardsonNumber();
    RichardsonHeight = profile->GetRichardsonHeight();
    SetUStar(profile->GetUStar());
    AdoptProfileTail(*profile, surface);
}

// Like the Richardson path, except that Zo may also come from the fit.
void TMOSurfaceLayerModel::CalculateFromSpeedProfile()
{
    TMapObject* object = GetSpeedProfile();
    const auto* profile = dynamic_cast<const TProfileResults*>(object);
    TGroundSurface* surface = GetMapSurface();
    if (profile == nullptr || !object->IsValid()) {
        CalculationFailed = true;
        UStarValid = MOLengthValid = false;
        if (surface != nullptr)
            surface->SetTemperatureValid(false);
        // The ground's Zo is marked invalid only when the profile was to supply it; a given Zo
        // does not depend on the profile and stays as it is.
        if (ZoSource == TZoSource::SpeedProfile) {
            ZoValid = false;
            if (surface != nullptr)
                surface->SetZoValid(false);
        }
        return;
    }
    SetUStar(profile->GetUStar());
    // Zo has to be settled before AdoptProfileTail, because the stability classes and the
    // stability functions there are worked out with it.
    if (ZoSource == TZoSource::SpeedProfile)
        AdoptFittedZo(profile->GetZo(), surface);
    else
        TakeGroundZo();
    AdoptProfileTail(*profile, surface);
}

// The sonic supplies u*, Zo, L and a mean temperature. T* and the surface temperature are not read
// from it but derived here, T* first because the surface temperature needs it.
void TMOSurfaceLayerModel::CalculateFromSonic()
{
    TMapObject* object = GetSonicAnemometer();
    const auto* sonic = dynamic_cast<const TSonicReadout*>(object);
    TGroundSurface* surface = GetMapSurface();
    if (sonic == nullptr || !sonic->AreStatisticsValid()) {
        CalculationFailed = true;
        UStarValid = ZoValid = MOLengthValid = false;
        if (surface != nullptr) {
            surface->SetZoValid(false);
            surface->SetTemperatureValid(false);
        }
        return;
    }
    SetUStar(sonic->GetFrictionVelocity());
    AdoptFittedZo(sonic->GetZo(), surface);
    AdoptStability(sonic->GetMOLength());
    // AdoptStability returns nothing, so a Zo refused inside it shows only in this flag.
    if (CalculationFailed)
        return;
    const double meanTemperature = sonic->GetMeanTemperature();
    const TSurfaceLayerValue tStar = TStarFromTemperature(meanTemperature, UStar, MOLength);
    if (tStar.Status != SurfaceLayerStatus::Valid) {
        CalculationFailed = true;
        ReportCalculationError();
        return;
    }
    SetTStar(tStar.Value);
    const auto* readout = dynamic_cast<const TSensorReadout*>(object);
    // A sonic without the readout interface is treated as standing at ScreenHeight.
    const double z = readout != nullptr ? readout->GetHeight() : ScreenHeight;
    // Follows the temperature profile from the sensor's height down to Zo, using the T* and 1/L
    // stored just above.
    const double surfaceTemperature = ::SurfaceTemperatureFrom(meanTemperature, z, Zo, TStar, InverseL);
    if (!std::isfinite(surfaceTemperature)) {
        CalculationFailed = true;
        ReportCalculationError();
        return;
    }
    if (surface != nullptr)
        surface->SetTemperature(surfaceTemperature);
}

// The caller must have set u* and Zo already. SetMOLength may synchronise while InverseL still
// belongs to the previous L; CheckMOLength then renews InverseL and synchronises again, so the
// final classes rest on the new value.
void TMOSurfaceLayerModel::AdoptStability(double moLength)
{
    SetMOLength(moLength);
    CheckUStar();
    CheckMOLength();
    CheckZo();
}

// Shared end of both profile paths, to be called once u* and Zo are stored.
void TMOSurfaceLayerModel::AdoptProfileTail(const TProfileResults& profile, TGroundSurface* surface)
{
    AdoptStability(profile.GetMOLength());
    SetTStar(profile.GetTStar());
    if (surface != nullptr)
        surface->SetTemperature(profile.GetSurfaceTemperature());
}

// Can lower UStarValid but not raise it again, so an earlier refusal stands. The derived values
// below keep their previous contents when u* is invalid.
void TMOSurfaceLayerModel::CheckUStar()
{
    if (CalculationFailed)
        return;
    UStarValid = UStarValid && UStarInRange(UStar);
    if (UStarSource == TUStarSource::Given)
        SetErrorCode(UStarRangeError, !UStarValid);
    if (UStarValid) {
        UStar2 = UStar * UStar;
        UStarOverK = UStar / VonKarmanConstant;
    }
}

// Judges L and, when it is in range, renews the multiples of 1/L and the other stability
// descriptions. An L out of range lowers its flag and leaves the previous multiples in place.
void TMOSurfaceLayerModel::CheckMOLength()
{
    if (CalculationFailed)
        return;
    MOLengthValid = MOLengthInRange(MOLength);
    if (StabilitySource == TStabilitySource::Given) {
        SetErrorCode(StabilityError, !MOLengthValid);
        // A given L of 1.5 or -1.5 raises the warning because its size is below 2. In mode 4 a
        // Richardson number cut to its limit raises it too.
        SetWarningCode(StabilityWarning, std::fabs(MOLength) < 2.0 || (StabilityMode == 4 && RiClamped));
    }
    if (!MOLengthValid)
        return;
    const TInverseMOLength inverse = InverseMOLengthMultiples(MOLength);
    if (inverse.Status != SurfaceLayerStatus::Valid) {
        MOLengthValid = false;
        ReportCalculationError();
        return;
    }
    InverseL = inverse.InverseL;
    InverseL66 = inverse.InverseL66;
    InverseL16 = inverse.InverseL16;
    InverseLStable = inverse.InverseLStable;
    // Must follow the new InverseL, from which the present-conditions wind speed is computed.
    SynchronizeStability();
}

// Zo and InverseZo are changed together so that they agree. There is no check here: a Zo of 0
// gives an infinite inverse, which PrepareSpecifiedPath and CheckZo refuse.
void TMOSurfaceLayerModel::TakeGroundZo()
{
    Zo = SurfaceZo();
    InverseZo = 1.0 / Zo;
}

// Writes only the published Zo and leaves the model's own Zo as it was. Nothing is written without
// a ground surface or while its roughness is unknown.
void TMOSurfaceLayerModel::PublishGivenGroundZo()
{
    const TGroundSurface* surface = GetMapSurface();
    if (surface != nullptr && surface->RoughnessUnknown == 0)
        Published.Zo = SurfaceZo();
}

// Without a ground surface the fit is taken directly, since there is nothing to refuse it.
void TMOSurfaceLayerModel::AdoptFittedZo(double fit, TGroundSurface* surface)
{
    // The ground shows and keeps the fit. A fit it does not take (above its limit outside a run) leaves
    // the ground's Zo standing, and that Zo is the period's, taken as a given one is.
    if (surface != nullptr && !surface->SetZo(fit)) {
        TakeGroundZo();
        return;
    }
    Zo = fit;
    InverseZo = 1.0 / Zo;
}

// The stability functions depend on L as well as on height, so CalculateUStarFromSpeed and
// AdoptStability call this after CheckMOLength.
void TMOSurfaceLayerModel::CheckZo()
{
    if (CalculationFailed)
        return;
    const TGroundSurface* surface = GetMapSurface();
    // An error already standing on the ground's Zo ends the calculation before any value is
    // derived from it.
    if (surface != nullptr && surface->AsMapObject().ErrorCodes.Has(TGroundSurface::ZoNotUsableError)) {
        CalculationFailed = true;
        ZoValid = false;
        return;
    }
    InverseZo = 1.0 / Zo;
    PsiMZo = PsiMomentum(Zo);
    PsiHZo = PsiHeat(Zo);
    if (!(Zo > 0.0) || !AllFinite({InverseZo, PsiMZo, PsiHZo})) {
        CalculationFailed = true;
        ZoValid = false;
        ReportCalculationError();
    }
}

// A given direction stays valid even when the parameters failed; one from sensors does not. A
// single sensor is read directly, while several are averaged. On failure Direction keeps its
// previous value.
void TMOSurfaceLayerModel::CalculateDirection()
{
    if (DirectionSource == TDirectionSource::Given) {
        DirectionValid = true;
        return;
    }
    if (CalculationFailed || DirectionSource != TDirectionSource::Sensors || DirectionSensors.empty()) {
        DirectionValid = false;
        return;
    }
    auto directionOf = [](const TMapObject* sensor) {
        const auto* readout = dynamic_cast<const TWindDirectionReadout*>(sensor);
        // An object without the direction interface yields NaN, which the single-sensor check
        // below refuses.
        return readout != nullptr ? readout->GetWindDirection() : std::nan("");
    };
    if (DirectionSensors.size() == 1) {
        const TMapObject* sensor = DirectionSensors.front();
        if (sensor == nullptr) {
            CalculationFailed = true;
            DirectionValid = false;
            return;
        }
        double direction = std::nan("");
        // A sonic's direction is the mean of its statistics, which must be valid.
        const bool sonic = dynamic_cast<const TSonicReadout*>(sensor) != nullptr;
        if (SensorKindMeasures(sensor->Kind, TMeasured::WindDirection) && (!sonic || sensor->IsValid()))
            direction = directionOf(sensor);
        else {
            DirectionValid = false;
            return;
        }
        if (!std::isfinite(direction)) {
            DirectionValid = false;
            ReportCalculationError();
            return;
        }
        Direction = direction;
        return;
    }
    std::vector<double> directions;
    // One missing sensor or unusable sonic makes the whole direction invalid; the mean is not
    // taken from the remaining sensors.
    for (const TMapObject* sensor : DirectionSensors) {
        if (sensor == nullptr) {
            CalculationFailed = true;
            DirectionValid = false;
            break;
        }
        // A sonic gives the mean direction of its statistics: a computed or invalid one gives none.
        const bool sonic = dynamic_cast<const TSonicReadout*>(sensor) != nullptr;
        if (sonic && (sensor->GivenMode != 0 || !sensor->IsValid())) {
            DirectionValid = false;
            break;
        }
        // A sensor whose kind does not measure direction is left out of the mean. As the only
        // sensor it would make the direction invalid.
        if (SensorKindMeasures(sensor->Kind, TMeasured::WindDirection))
            directions.push_back(directionOf(sensor));
        if (CalculationFailed)
            break;
    }
    if (directions.empty() || !DirectionValid) {
        DirectionValid = false;
        return;
    }
    // Directions on both sides of north average to north, not south.
    const TSurfaceLayerValue mean = MeanWindDirection(directions);
    if (!mean.IsValid()) {
        DirectionValid = false;
        ReportCalculationError();
        return;
    }
    Direction = mean.Value;
}

// ---- Statistics -------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::CalculateStatistics()
{
    // The same code number is used in both the warning and the error set, so both are cleared
    // before the new verdict.
    SetWarningCode(StatisticsError, false);
    SetErrorCode(StatisticsError, false);
    // The sigmas write WStar2 only when u or v uses the default ratios. Without this reset, a
    // value from an earlier run would survive when both come from sensors.
    WStar2 = 0.0;
    CalculateSigmaU();
    CalculateSigmaV();
    CalculateSigmaW();
    if (CalculationFailed) {
        StatisticsValid = false;
        return;
    }
    // By the Schwarz inequality the covariance of u and w cannot exceed SigmaU times SigmaW, so
    // ratios that are too small together describe impossible turbulence. The test must wait until
    // all the sigmas are set.
    StatisticsValid = StatisticsValid && SchwartzInequalityHolds(SigmaURatio, SigmaWRatio, SigmaWRatioNeutral);
    SetErrorCode(StatisticsError, !StatisticsValid);
}

// One body serves both horizontal components: 0 is u, any other number is v. Each source branch
// checks its result before storing it, so a failure leaves the previous ratio and sigma in place.
void TMOSurfaceLayerModel::CalculateHorizontalSigma(int component)
{
    if (CalculationFailed)
        return;
    const bool u = component == 0;
    double& ratio = u ? SigmaURatio : SigmaVRatio;
    double& sigma = u ? SigmaU : SigmaV;
    double& sigma2 = u ? SigmaU2 : SigmaV2;
    auto fail = [this] {
        CalculationFailed = true;
        StatisticsValid = false;
        ReportCalculationError();
    };
    auto take = [&](double newRatio, double newSigma) {
        // The square is tested too because it can overflow when the sigma does not: 1e200 is
        // finite but its square is not.
        if (!AllFinite({newRatio, newSigma, newSigma * newSigma}))
            return fail();
        ratio = newRatio;
        sigma = newSigma;
        sigma2 = newSigma * newSigma;
    };
    switch (static_cast<TSigmaSource>(u ? SigmaUSource : SigmaVSource)) {
    case TSigmaSource::Ratios: {
        const TSigmaResult result =
            u ? DefaultSigmaU(UStar, MOLength, MixingHeight) : DefaultSigmaV(UStar, MOLength, MixingHeight);
        if (result.Status != SurfaceLayerStatus::Valid)
            return fail();
        ratio = result.Ratio;
        sigma = result.Sigma;
        sigma2 = result.Sigma2;
        WStar2 = result.WStar2;
        return;
    }
    case TSigmaSource::StatisticsSensor: {
        const TWindStatisticsReadout* sensor =
            GivenStatisticsSensor(u ? GetSigmaUSensor() : GetSigmaVSensor(), component);
        if (sensor == nullptr)
            return fail();
        const double given = u ? sensor->GetSigmaURatio() : sensor->GetSigmaVRatio();
        // The sensor gives a ratio to u*, so sigma is scaled by the model's own value: a ratio of
        // 2.5 with u* of 0.4 gives a sigma of 1.0.
        return take(given, given * UStar);
    }
    case TSigmaSource::Sonic: {
        // The sonic's own sigma, not its ratio times the model's u*.
        const TSonicReadout* sonic = UsableSonic(u ? GetSigmaUSensor() : GetSigmaVSensor());
        if (sonic == nullptr)
            return fail();
        return u ? take(sonic->GetSigmaURatio(), sonic->GetSigmaU())
                 : take(sonic->GetSigmaVRatio(), sonic->GetSigmaV());
    }
    default: return fail();
    }
}

void TMOSurfaceLayerModel::CalculateSigmaU()
{
    CalculateHorizontalSigma(0);
}

void TMOSurfaceLayerModel::CalculateSigmaV()
{
    CalculateHorizontalSigma(1);
}

// Besides the vertical sigma this sets the covariances UW and VW and the neutral ratio, which the
// Schwarz test needs. Two of the branches use Direction, so CalculateDirection has to run first.
void TMOSurfaceLayerModel::CalculateSigmaW()
{
    if (CalculationFailed)
        return;
    auto fail = [this] {
        CalculationFailed = true;
        StatisticsValid = false;
        ReportCalculationError();
    };
    auto take = [this](const TSigmaWResult& result) {
        SigmaW = result.SigmaW;
        SigmaW2 = result.SigmaW2;
        SigmaWRatio = result.Ratio;
        SigmaWRatioNeutral = result.RatioNeutral;
    };
    switch (static_cast<TSigmaSource>(SigmaWSource)) {
    case TSigmaSource::Ratios: {
        const TSigmaWResult result = DefaultSigmaW(UStar, MOLength);
        if (result.Status != SurfaceLayerStatus::Valid)
            return fail();
        const TMomentumCovariances covariances = MomentumCovariances(UStar, Direction);
        // The covariances are checked before take stores anything, so a failure cannot leave a new
        // sigma beside old covariances.
        if (!AllFinite({covariances.UW, covariances.VW}))
            return fail();
        take(result);
        CovarianceUW = covariances.UW;
        CovarianceVW = covariances.VW;
        return;
    }
    case TSigmaSource::StatisticsSensor: {
        const TWindStatisticsReadout* sensor = GivenStatisticsSensor(GetSigmaWSensor(), 2);
        if (sensor == nullptr)
            return fail();
        // The sensor's ratio holds for neutral air; L is passed along to turn it into the ratio
        // for the present stability.
        const TSigmaWResult result = SigmaWFromNeutralRatio(UStar, sensor->GetNeutralSigmaWRatio(MOLength), MOLength);
        const TMomentumCovariances covariances = MomentumCovariances(UStar, Direction);
        if (result.Status != SurfaceLayerStatus::Valid || !AllFinite({covariances.UW, covariances.VW}))
            return fail();
        take(result);
        CovarianceUW = covariances.UW;
        CovarianceVW = covariances.VW;
        return;
    }
    case TSigmaSource::Sonic: {
        const TSonicReadout* sonic = UsableSonic(GetSigmaWSensor());
        if (sonic == nullptr)
            return fail();
        const TSigmaWResult result = SigmaWFromNeutralRatio(UStar, sonic->GetSigmaWRatio(), MOLength);
        // The sonic's covariances are its own measurements and are not rebuilt from u* and
        // Direction.
        const double uw = sonic->GetCovarianceUW();
        const double vw = sonic->GetCovarianceVW();
        if (result.Status != SurfaceLayerStatus::Valid || !AllFinite({uw, vw}))
            return fail();
        take(result);
        CovarianceUW = uw;
        CovarianceVW = vw;
        return;
    }
    default: return fail();
    }
}

// ---- Stability descriptions -------------------------------------------------------------------------

void TMOSurfaceLayerModel::SynchronizeStability()
{
    // StabilityMode names the input: 0 ConditionsClass, 1 GeneralClass, 2 PGClass, 3 MOLength, 4
    // RichardsonNumber. The other descriptions are overwritten from it, so a value written to one
    // of them does not last. InverseL is read but not renewed here.
    const double zs = Zo;
    // The present-conditions wind speed comes from the model's own u* and 1/L, valid or not: the
    // model's answer while it is not valid is a fixed fallback that would never follow the wind.
    const double u15 = PresentConditionsWindSpeed(UStar, InverseL, zs);
    switch (StabilityMode) {
    case 0: {
        // The class depends on the wind as well as on the conditions, so in this mode a change of
        // u* can change the class and L.
        const uint8_t pgClass = PGClassFromInsolation(ConditionsClass, u15);
        GeneralClass = PGClass = pgClass;
        MOLength = MOLengthFromPGClass(pgClass, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        break;
    }
    case 1:
        PGClass = GeneralClass;
        MOLength = MOLengthFromPGClass(GeneralClass, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        ConditionsClass = ConditionsClassFromMOLengthAndWind(MOLength, zs, u15);
        break;
    case 2:
        GeneralClass = PGClass;
        MOLength = MOLengthFromPGClass(PGClass, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        ConditionsClass = ConditionsClassFromMOLengthAndWind(MOLength, zs, u15);
        break;
    case 3:
        // In modes 3 and 4 the two classes come from separate lookups and may differ; modes 0 to 2
        // keep them equal.
        GeneralClass = NearestPGClass(MOLength, zs);
        PGClass = PGClassFromMOLength(MOLength, zs);
        RichardsonNumber = RichardsonFromMOLength(MOLength, RichardsonHeight);
        ConditionsClass = ConditionsClassFromMOLengthAndWind(MOLength, zs, u15);
        break;
    case 4:
        // L has to be found first, because the three classes below are derived from it.
        MOLength = MOLengthFromRichardson(RichardsonNumber, RichardsonHeight, RiClamped);
        GeneralClass = NearestPGClass(MOLength, zs);
        PGClass = PGClassFromMOLength(MOLength, zs);
        ConditionsClass = ConditionsClassFromMOLengthAndWind(MOLength, zs, u15);
        break;
    default: break;
    }
}

void TMOSurfaceLayerModel::UpdateClassFromConditions()
{
    const double zs = Zo;
    double windSpeed = GetWindSpeed(10.0);
    // The class depends on the wind, the wind on L, and L on the class, so they are worked out in
    // turn. The fixed count ends the loop even if the class keeps switching between two values.
    for (int round = 0; round < 10; ++round) {
        SetPGClass(PGClassFromInsolation(ConditionsClass, windSpeed));
        // Assigned directly so that L belongs to the class even when SetPGClass found no change
        // and synchronised nothing.
        MOLength = MOLengthFromPGClass(PGClass, zs);
        windSpeed = ConditionsWindSpeedAt10m(UStar, MOLength, zs);
    }
    GeneralClass = PGClass;
}

// ---- Stability setting ------------------------------------------------------------------------

void TMOSurfaceLayerModel::CheckSpecifiedStability()
{
    // Error and warning exclude each other here: an L out of range clears the warning and raises
    // the error.
    MOLengthValid = MOLengthInRange(MOLength);
    if (MOLengthValid) {
        SetErrorCode(StabilityError, false);
        SetWarningCode(StabilityWarning, std::fabs(MOLength) < 2.0 || (StabilityMode == 4 && RiClamped));
    } else {
        SetWarningCode(StabilityWarning, false);
        SetErrorCode(StabilityError, true);
    }
}

void TMOSurfaceLayerModel::MarkSpecified()
{
    StabilitySpecified = true;
    SetNoticeCode(StabilityDefaultNotice, false);
}

// Common end of the stability setters, called after the new value is stored because the
// synchronisation reads it. With outdates false, the model's validity is left alone.
void TMOSurfaceLayerModel::StabilityGiven(bool outdates)
{
    MarkSpecified();
    SynchronizeStability();
    MarkChanged(StabilityChanged, true);
    if (outdates)
        SetValid(false);
}

// Changes which description is the input without synchronising, so the other descriptions keep
// their values until SynchronizeStability next runs.
void TMOSurfaceLayerModel::SetStabilityMode(uint8_t mode)
{
    if (mode == StabilityMode)
        return;
    StabilityMode = mode;
    MarkSpecified();
    if (TDataChannel* channel = Channels[StabilityChannelIndex]) {
        channel->Numeric = StabilityChannelNumeric(mode);
        channel->SetLabel(StabilityChannelLabel(mode));
    }
    MarkChanged(StabilityModeChanged, true);
    if (StabilitySource == TStabilitySource::Given)
        SetValid(false);
}

// The reference stands for the class member itself, which must hold the new value before
// StabilityGiven synchronises. In modes 0 to 4 that step overwrites it again unless the mode makes
// this class the input.
void TMOSurfaceLayerModel::SetStabilityClass(uint8_t& stored, uint8_t value, bool valid)
{
    if (value != stored && valid) {
        stored = value;
        StabilityGiven(StabilitySource == TStabilitySource::Given);
    }
    // Also when the value is the stored one: a valid value clears an earlier refusal.
    SetErrorCode(StabilityError, !valid);
}

void TMOSurfaceLayerModel::SetConditionsClass(uint8_t category)
{
    SetStabilityClass(ConditionsClass, category, category < ConditionsClassCount);
}

void TMOSurfaceLayerModel::SetGeneralClass(uint8_t generalClass)
{
    SetStabilityClass(GeneralClass, generalClass, generalClass != 255);
}

void TMOSurfaceLayerModel::SetPGClass(uint8_t pgClass)
{
    SetStabilityClass(PGClass, pgClass, pgClass != 255);
}

// Serves both a given L and one adopted from a sensor or profile; only the given one outdates the
// model. The check runs even without a change, so an error is judged afresh.
void TMOSurfaceLayerModel::SetMOLength(double moLength)
{
    if (std::fabs(moLength - MOLength) > 1e-8) {
        MOLength = moLength;
        StabilityGiven(StabilitySource == TStabilitySource::Given);
    }
    CheckSpecifiedStability();
}

void TMOSurfaceLayerModel::SetRichardsonHeight(double height)
{
    if (std::fabs(height - RichardsonHeight) > 1e-8) {
        RichardsonHeight = height;
        StabilityGiven(true);
    }
    // The height may equal Zo but not lie below it: with Zo at 0.1, a height of 0.05 raises the
    // error.
    if (Zo > RichardsonHeight) {
        SetWarningCode(StabilityWarning, RiClamped);
        SetErrorCode(StabilityError, true);
    } else {
        SetErrorCode(StabilityError, false);
    }
}

void TMOSurfaceLayerModel::SetRichardsonNumber(double ri)
{
    // The negated test also sends a NaN back here, leaving the stored number unchanged.
    if (!(std::fabs(ri - RichardsonNumber) > 1e-12))
        return;
    // A number of 0.25 is stored as 0.2 with RiClamped set, and 0.15 is stored as it is. The flag
    // has to be set before StabilityGiven, since in mode 4 the synchronisation passes it on.
    RiClamped = ri > 0.2;
    RichardsonNumber = RiClamped ? 0.2 : ri;
    SetWarningCode(RichardsonLimitedWarning, RiClamped);
    StabilityGiven(false);
}

// ---- Parameters -------------------------------------------------------------------------------------

void TMOSurfaceLayerModel::SetUStar(double uStar)
{
    if (std::fabs(uStar - UStar) > 1e-15) {
        UStar = uStar;
        // Calculated values come through this setter too. If they lowered the validity, the
        // calculation would outdate the model with its own result.
        if (UStarSource == TUStarSource::Given)
            SetValid(false);
        MarkChanged(ParameterChanged, true);
    }
    UStarValid = UStarInRange(UStar);
    SetErrorCode(UStarRangeError, !UStarValid);
}

void TMOSurfaceLayerModel::SetUStarInUnits(double value)
{
    // The factor is applied on the way in and divided out by GetUStarInUnits: with a factor of
    // 0.5, an entry of 4 is stored as 2 and shown as 4.
    SetUStar(value * SpeedUnitFactor(SpeedUnitName(UStarUnits)));
}

double TMOSurfaceLayerModel::GetUStarInUnits() const
{
    return UStar / SpeedUnitFactor(SpeedUnitName(UStarUnits));
}

void TMOSurfaceLayerModel::SetUStarUnits(uint8_t units)
{
    // The bound keeps the index inside the unit table. The stored u* does not change with its
    // unit; only its display and the channel label do.
    if (units == UStarUnits || units >= SpeedUnitTable.size())
        return;
    UStarUnits = units;
    if (TDataChannel* channel = Channels[UStarChannelIndex])
        channel->SetLabel("U* (" + SpeedUnitName(units) + ")");
    SetValid(false);
    MarkChanged(UStarUnitsChanged, true);
}

void TMOSurfaceLayerModel::SetDirection(double radians)
{
    // Meant for a direction in radians from outside the calculation; CalculateDirection writes
    // Direction itself and so does not pass through the change marking here.
    if (!(std::fabs(radians - Direction) > 1e-15))
        return;
    Direction = radians;
    if (DirectionSource == TDirectionSource::Given)
        SetValid(false);
    MarkChanged(DirectionChanged, true);
}

double TMOSurfaceLayerModel::GetDirectionInUnits() const
{
    // The remainder keeps the sign: a quarter turn past a full circle shows as 90 degrees, while
    // minus a quarter turn shows as -90 and not 270.
    const double direction = std::fmod(Direction, TwoPi);
    return DirectionUnits == 0 ? RadToDeg(direction) : direction;
}

void TMOSurfaceLayerModel::SetDirectionUnits(uint8_t units)
{
    if (units == DirectionUnits || units >= AngleUnitNames.size())
        return;
    DirectionUnits = units;
    if (TDataChannel* channel = Channels[DirectionChannelIndex])
        channel->SetLabel("Wind direction (" + AngleUnitName(units) + ")");
    MarkChanged(DirectionUnitsChanged, true);
}

void TMOSurfaceLayerModel::SetTStar(double tStar)
{
    // T* is a result of the calculation, so a change is marked but does not lower the validity.
    if (!(std::fabs(tStar - TStar) > 1e-15))
        return;
    TStar = tStar;
    MarkChanged(ParameterChanged, true);
}

double TMOSurfaceLayerModel::GetTStarInUnits() const
{
    return CelsiusToTemperatureUnit(TStar, TemperatureUnitName(TemperatureUnits));
}

void TMOSurfaceLayerModel::SetPrecalculateAverageZo(bool on)
{
    if (on == PrecalculateAverageZo)
        return;
    PrecalculateAverageZo = on;
    SetValid(false);
    MarkChanged(PrecalculateChanged, true);
}

void TMOSurfaceLayerModel::SetAverageDirection(bool on)
{
    if (on == AverageDirection)
        return;
    AverageDirection = on;
    // With automatic sources the choice is made again for the new setting; otherwise the user's
    // sources stay and only their errors are brought up to date.
    if (AutoDirectionSources)
        AutoSelectDirectionSources();
    else
        UpdateSourceErrors();
    SetValid(false);
    MarkChanged(ParameterChanged, true);
}
