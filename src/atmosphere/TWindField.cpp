/*
 * Answers questions about the wind by asking the atmosphere's current wind model afresh each time,
 * so the field keeps no wind values of its own. The functions ending in At unpack a sensor
 * location and call their AtPoint partners, which look up the model and fall back to
 * NoWindModelValue without one. Alongside this it keeps nine lists of sensor pointers, emptied and
 * refilled as a whole by RebuildSensorLists on a reset request or when a wind sensor announces a
 * relevant change. The same rebuild sets the warning code from which AppendWarningMessages later
 * builds its text. The valid flag is copied from the surface-layer model, both on the clock and
 * when that model reports a change.
 */
#include "atmosphere/TWindField.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"

#include <algorithm>

void TWindField::SetIdentity()
{
    Kind = KindCode(TKind::WindField);
    BaseName = Name = "Wind Field";
}

// The identity is set before AddToProject, so the kind and name are in place by the time the field
// joins the project.
TWindField::TWindField(TProject* project, TAtmosphere* atmosphere, bool legacy)
    : TPhysicalField(project, atmosphere, legacy)
{
    SetIdentity();
    AddToProject(true);
}

// The base constructor reads its part first and the class block is selected afterwards, the same
// order as in Write. The two must stay in step.
TWindField::TWindField(TProject* project, TProjectStream& stream) : TPhysicalField(project, stream)
{
    stream.SetClassID(TWindField::ClassID);
    AddLoadedToProject();
}

// Drops the pointers only; the sensors themselves are not deleted here.
TWindField::~TWindField()
{
    ClearLists();
}

// The class adds no values after its block key. The sensor lists are left out because they can be
// rebuilt from the project's objects.
void TWindField::Write(TProjectStream& stream) const
{
    TPhysicalField::Write(stream);
    stream.SetClassID(TWindField::ClassID);
}

// Rebuilds without notifying, so a reset sends no SensorListsChanged even if the counts differ.
void TWindField::OnResetRequest()
{
    TPhysicalField::OnResetRequest();
    RebuildSensorLists(false);
}

void TWindField::OnClockEvent(float, uint8_t pass)
{
    // Other passes are ignored. Without an atmosphere or a surface-layer model the valid flag
    // keeps its last value.
    if (pass != 14)
        return;
    if (Atmosphere != nullptr && Atmosphere->SurfaceLayerModel != nullptr)
        SetValid(Atmosphere->SurfaceLayerModel->IsValid());
}

template <> TChangeInterest HeardChangesOf<TWindField>()
{
    // Starts from the base class's interests, since ObjectChanged hands each change to the base
    // first. The surface-layer model is heard with every code, other objects with the four codes
    // that can lead to a rebuild. A new reaction in ObjectChanged needs its code here too.
    TChangeInterest heard = HeardChangesOf<TPhysicalField>();
    heard.HearAllFrom({TKind::MOSurfaceLayerModel})
        .Hear({ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched, ChangeCode::GivenModeSwitched});
    return heard;
}

void TWindField::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TPhysicalField::ObjectChanged(sender, code);
    if (sender == nullptr)
        return;
    // Tested before the sensor codes because any change of the model, whatever its code, may have
    // altered its validity.
    if (sender->Kind == TKind::MOSurfaceLayerModel) {
        SetValid(sender->IsValid());
        return;
    }
    // Kinds outside this list never cause a rebuild, so a new kind of wind sensor has to be added
    // here as well as being known to SensorKindMeasures.
    switch (static_cast<TKind>(sender->Kind)) {
    case TKind::StandardAnemometer:
    case TKind::WindStatisticsSensor:
    case TKind::SonicAnemometer:
    case TKind::WindVane:
    case TKind::CupAnemometer: break;
    default: return;
    }
    if (code != ChangeCode::Added && code != ChangeCode::Removed && code != ChangeCode::EnabledSwitched &&
        code != ChangeCode::GivenModeSwitched)
        return;
    // An arriving sensor is passed along because the object list does not hold it yet, and it is
    // sorted in without a SensorListsChanged. The other three codes do notify, provided a
    // given-mode count really changed.
    RebuildSensorLists(code != ChangeCode::Added, code == ChangeCode::Added ? sender : nullptr);
}

void TWindField::AppendWarningMessages(TStringList& list) const
{
    TPhysicalField::AppendWarningMessages(list);
    if (!WarningCodes.Has(NoGivenSensorsWarning))
        return;
    std::string line = "Atmosphere: no ";
    if (GivenSpeedSensors.size() + ComputedSpeedSensors.size() < AllSpeedSensors.size() ||
        GivenDirectionSensors.size() + ComputedDirectionSensors.size() < AllDirectionSensors.size())
        line += "enabled, ";
    line += "given-mode ";
    // The warning code is set only when at least one of these two lists is empty, so one branch
    // applies. With one given-mode speed sensor and no given-mode direction sensor, the text names
    // "direction" alone.
    if (GivenSpeedSensors.empty() && GivenDirectionSensors.empty())
        line += "wind speed or direction ";
    else if (GivenSpeedSensors.empty())
        line += "wind speed ";
    else if (GivenDirectionSensors.empty())
        line += "direction ";
    line += "sensors are present.";
    list.AddObject(std::move(line), this);
}

void TWindField::WriteSummary(TStringList&) const
{}

// ---- Sensor lists -----------------------------------------------------------------------------------

void TWindField::ClearLists()
{
    for (auto* list :
         {&AllSpeedSensors, &GivenSpeedSensors, &ComputedSpeedSensors, &AllDirectionSensors, &GivenDirectionSensors,
          &ComputedDirectionSensors, &AllStatisticsSensors, &GivenStatisticsSensors, &ComputedStatisticsSensors})
        list->clear();
}

// Appends without looking for duplicates, so the lists must be cleared first and each object
// passed once per rebuild. GivenMode 0 means given; any other value counts as computed.
void TWindField::SortSensor(TMapObject* object)
{
    const bool given = object->GivenMode == 0;
    auto speed = [&] {
        AllSpeedSensors.push_back(object);
        (given ? GivenSpeedSensors : ComputedSpeedSensors).push_back(object);
    };
    auto direction = [&] {
        AllDirectionSensors.push_back(object);
        (given ? GivenDirectionSensors : ComputedDirectionSensors).push_back(object);
    };
    auto statistics = [&] {
        AllStatisticsSensors.push_back(object);
        (given ? GivenStatisticsSensors : ComputedStatisticsSensors).push_back(object);
    };
    // Independent tests rather than a chain, because one instrument may measure several quantities
    // and then belongs in several groups. An object that measures none of them is left out, which
    // lets the rebuild pass every object of the project.
    if (SensorKindMeasures(object->Kind, TMeasured::WindSpeed))
        speed();
    if (SensorKindMeasures(object->Kind, TMeasured::WindDirection))
        direction();
    if (SensorKindMeasures(object->Kind, TMeasured::WindStatistics))
        statistics();
}

void TWindField::RebuildSensorLists(bool notify, TMapObject* arriving)
{
    // While the project is being torn down the lists stay as they are and no change is sent.
    if (Project != nullptr && Project->Destroying)
        return;
    // The counts must be taken before ClearLists, or the comparison at the end would always start
    // from zero.
    const std::size_t givenSpeed = GivenSpeedSensors.size();
    const std::size_t givenDirection = GivenDirectionSensors.size();
    const std::size_t givenStatistics = GivenStatisticsSensors.size();
    ClearLists();
    for (TMapObject* object : MapObjectList().Items())
        if (!object->BeingDestroyed)
            SortSensor(object);
    // The Contains test keeps a sensor that is already in the object list from being sorted in
    // twice.
    if (arriving != nullptr && !arriving->BeingDestroyed && !MapObjectList().Contains(arriving))
        SortSensor(arriving);
    const bool checks = Atmosphere != nullptr && Atmosphere->SensorChecks;
    // Either list being empty is enough for the warning; statistics sensors play no part. With
    // SensorChecks off, or without an atmosphere, the code is cleared.
    SetWarningCode(NoGivenSensorsWarning, checks && (GivenSpeedSensors.empty() || GivenDirectionSensors.empty()));
    // Compares sizes, not contents. If the only given-mode speed sensor switches to computed, the
    // count goes from 1 to 0 and the change is sent.
    if (notify &&
        (givenSpeed != GivenSpeedSensors.size() || givenDirection != GivenDirectionSensors.size() ||
         givenStatistics != GivenStatisticsSensors.size()))
        MarkChanged(SensorListsChanged, true);
}

// ---- Questions of position --------------------------------------------------------------------------

TWindModel* TWindField::GetWindModel() const
{
    // Looked up on every call and never cached, so a replaced model takes effect at once. Callers
    // must handle null.
    return Atmosphere != nullptr ? Atmosphere->WindModel : nullptr;
}

double TWindField::GetWindSpeedAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetWindSpeedAtPoint(x, y, z) : NoWindModelValue;
}

double TWindField::GetWindDirectionAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetWindDirectionAtPoint(x, y, z) : NoWindModelValue;
}

double TWindField::GetWindComponentUAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetWindComponentUAtPoint(x, y, z) : NoWindModelValue;
}

double TWindField::GetWindComponentVAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetWindComponentVAtPoint(x, y, z) : NoWindModelValue;
}

double TWindField::GetWindComponentWAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetWindComponentWAtPoint(x, y, z) : NoWindModelValue;
}

// The variance is the square of the model's standard deviation: a sigma of 0.5 m/s gives 0.25. The
// missing model is handled before squaring, because squaring -9999.9 would give about 99,998,000,
// which no longer reads as "no value".
double TWindField::GetUVarianceAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    if (model == nullptr)
        return NoWindModelValue;
    const double sigma = model->GetSigmaUAtPoint(x, y, z);
    return sigma * sigma;
}

double TWindField::GetVVarianceAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    if (model == nullptr)
        return NoWindModelValue;
    const double sigma = model->GetSigmaVAtPoint(x, y, z);
    return sigma * sigma;
}

double TWindField::GetWVarianceAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    if (model == nullptr)
        return NoWindModelValue;
    const double sigma = model->GetSigmaWAtPoint(x, y, z);
    return sigma * sigma;
}

double TWindField::GetCovarianceUWAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetCovarianceUWAtPoint(x, y, z) : NoWindModelValue;
}

double TWindField::GetCovarianceVWAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetCovarianceVWAtPoint(x, y, z) : NoWindModelValue;
}

// Returns NoWindModelValue even when a wind model exists, so callers cannot take that value here
// as a sign that the model is missing.
double TWindField::GetCovarianceUVAtPoint(const double&, const double&, const double&) const
{
    return NoWindModelValue;
}

double TWindField::GetSigmaUAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetSigmaUAtPoint(x, y, z) : NoWindModelValue;
}

double TWindField::GetSigmaVAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetSigmaVAtPoint(x, y, z) : NoWindModelValue;
}

double TWindField::GetSigmaWAtPoint(const double& x, const double& y, const double& z) const
{
    const TWindModel* model = GetWindModel();
    return model != nullptr ? model->GetSigmaWAtPoint(x, y, z) : NoWindModelValue;
}

double TWindField::GetWindSpeedAt(const TSensorLocation& l) const
{
    return GetWindSpeedAtPoint(l.x, l.y, l.z);
}
double TWindField::GetWindDirectionAt(const TSensorLocation& l) const
{
    return GetWindDirectionAtPoint(l.x, l.y, l.z);
}
double TWindField::GetWindComponentUAt(const TSensorLocation& l) const
{
    return GetWindComponentUAtPoint(l.x, l.y, l.z);
}
double TWindField::GetWindComponentVAt(const TSensorLocation& l) const
{
    return GetWindComponentVAtPoint(l.x, l.y, l.z);
}
double TWindField::GetWindComponentWAt(const TSensorLocation& l) const
{
    return GetWindComponentWAtPoint(l.x, l.y, l.z);
}
double TWindField::GetUVarianceAt(const TSensorLocation& l) const
{
    return GetUVarianceAtPoint(l.x, l.y, l.z);
}
double TWindField::GetVVarianceAt(const TSensorLocation& l) const
{
    return GetVVarianceAtPoint(l.x, l.y, l.z);
}
double TWindField::GetWVarianceAt(const TSensorLocation& l) const
{
    return GetWVarianceAtPoint(l.x, l.y, l.z);
}
double TWindField::GetCovarianceUWAt(const TSensorLocation& l) const
{
    return GetCovarianceUWAtPoint(l.x, l.y, l.z);
}
double TWindField::GetCovarianceVWAt(const TSensorLocation& l) const
{
    return GetCovarianceVWAtPoint(l.x, l.y, l.z);
}
double TWindField::GetCovarianceUVAt(const TSensorLocation& l) const
{
    return GetCovarianceUVAtPoint(l.x, l.y, l.z);
}
double TWindField::GetSigmaUAt(const TSensorLocation& l) const
{
    return GetSigmaUAtPoint(l.x, l.y, l.z);
}
double TWindField::GetSigmaVAt(const TSensorLocation& l) const
{
    return GetSigmaVAtPoint(l.x, l.y, l.z);
}
double TWindField::GetSigmaWAt(const TSensorLocation& l) const
{
    return GetSigmaWAtPoint(l.x, l.y, l.z);
}

// Asks the surface-layer model rather than the general wind model that serves the questions of
// position. NoWindModelValue comes back as it is, without unit conversion, so test for it before
// using the result.
double TWindField::GetUStarInUnits() const
{
    const TMOSurfaceLayerModel* model = Atmosphere != nullptr ? Atmosphere->SurfaceLayerModel : nullptr;
    return model != nullptr ? model->GetUStarInUnits() : NoWindModelValue;
}

double TWindField::GetTStarInUnits() const
{
    const TMOSurfaceLayerModel* model = Atmosphere != nullptr ? Atmosphere->SurfaceLayerModel : nullptr;
    return model != nullptr ? model->GetTStarInUnits() : NoWindModelValue;
}
