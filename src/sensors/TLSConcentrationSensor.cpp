/*
 * Keeps every LS concentration sensor in session-wide lists and keeps its records, labels and
 * error state in step with the objects around it. An enabled sensor is also in the enabled list
 * and in either the measured or the unknown list, chosen by its given mode. Constructors join the
 * lists, the destructor leaves them, and the two setters move the sensor before the base class
 * takes the new state. ObjectChanged turns notices from sources, models, ground and platform into
 * updates, and the counting functions at the end read the lists.
 */
#include "sensors/TLSConcentrationSensor.h"

#include "atmosphere/TConcentrationField.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TModel.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

#include <algorithm>

namespace {

// Joining twice leaves one entry, so a sensor is not counted double.
void Join(std::vector<TMapObject*>& list, TMapObject* sensor)
{
    if (std::find(list.begin(), list.end(), sensor) == list.end())
        list.push_back(sensor);
}

void Leave(std::vector<TMapObject*>& list, TMapObject* sensor)
{
    // Erasing a sensor that is not in the list does nothing, so callers need not check first.
    std::erase(list, sensor);
}

} // namespace

std::vector<TMapObject*>& TLSConcentrationSensor::AllSensors()
{
    return Session().Project.LSConcentrationSensors;
}

std::vector<TMapObject*>& TLSConcentrationSensor::EnabledSensors()
{
    return Session().Project.EnabledLSConcentrationSensors;
}

std::vector<TMapObject*>& TLSConcentrationSensor::MeasuredSensors()
{
    return Session().Project.MeasuredLSConcentrationSensors;
}

std::vector<TMapObject*>& TLSConcentrationSensor::UnknownSensors()
{
    return Session().Project.UnknownLSConcentrationSensors;
}

void TLSConcentrationSensor::SetIdentity()
{
    Kind = KindCode(TKind::LSConcentrationSensor);
    SensorKind = SensorKindIndex::Concentration;
}

// Reads Enabled and GivenMode, so the base constructor must have set them. A disabled sensor
// enters only the list of all sensors.
void TLSConcentrationSensor::JoinLists()
{
    Join(AllSensors(), this);
    if (!Enabled)
        return;
    Join(EnabledSensors(), this);
    Join(GivenMode == 0 ? MeasuredSensors() : UnknownSensors(), this);
}

void TLSConcentrationSensor::LeaveModeLists()
{
    // Clears both mode lists without looking at GivenMode, so the result does not depend on which
    // one held the sensor.
    Leave(EnabledSensors(), this);
    Leave(MeasuredSensors(), this);
    Leave(UnknownSensors(), this);
}

TLSConcentrationSensor::TLSConcentrationSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TConcentrationSensor(project, platform, mode)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    JoinLists();
    AddToProject(true);
}

TLSConcentrationSensor::TLSConcentrationSensor(const TLSConcentrationSensor& source) : TConcentrationSensor(source)
{
    Name = UniqueObjectName(BaseName);
    JoinLists();
    AddToProject(false);
}

TLSConcentrationSensor::TLSConcentrationSensor(TProject* project, TLegacyStream& legacy)
    : TConcentrationSensor(project, legacy)
{
    int32_t ignored = 0;
    // Moves the old stream past a stored integer that the sensor does not keep, so that the next
    // read starts in the right place.
    legacy.ReadInt32(ignored);
    JoinLists();
    AddLoadedToProject();
}

TLSConcentrationSensor::TLSConcentrationSensor(TProject* project, TProjectStream& stream)
    : TConcentrationSensor(project, stream)
{
    stream.SetClassID(TLSConcentrationSensor::ClassID);
    JoinLists();
    AddLoadedToProject();
}

TLSConcentrationSensor::~TLSConcentrationSensor()
{
    // The lists hold plain pointers; one left behind would dangle and the next count would follow
    // it.
    Leave(AllSensors(), this);
    LeaveModeLists();
}

TMapObject* TLSConcentrationSensor::Clone() const
{
    return new TLSConcentrationSensor(*this);
}

void TLSConcentrationSensor::Write(TProjectStream& stream) const
{
    TConcentrationSensor::Write(stream);
    stream.SetClassID(TLSConcentrationSensor::ClassID);
}

void TLSConcentrationSensor::FinishLegacyRead(TLegacyStream&, int)
{
    // No end-of-object byte follows an LS concentration sensor in old files.
}

void TLSConcentrationSensor::ResolveLinks()
{
    TConcentrationSensor::ResolveLinks();
    // Runs after the base class has resolved its links. A project whose LoadOK is false gets no
    // sync, while a sensor without a project does.
    if (Project == nullptr || Project->LoadOK)
        SyncRecordsToPlatform();
}

void TLSConcentrationSensor::SetEnabled(bool enabled)
{
    // Compares with the old Enabled, so this must precede the base call. A sensor being enabled
    // joins by its present GivenMode, so a mode set while it was disabled counts from here.
    if (enabled != Enabled) {
        if (enabled) {
            Join(EnabledSensors(), this);
            Join(GivenMode == 0 ? MeasuredSensors() : UnknownSensors(), this);
        } else {
            LeaveModeLists();
        }
    }
    TConcentrationSensor::SetEnabled(enabled);
}

void TLSConcentrationSensor::SetGivenMode(uint8_t mode)
{
    // A disabled sensor is in neither mode list and has nothing to move; SetEnabled places it
    // later. Mode 1 takes it from measured to unknown, another mode the other way.
    if (GivenModeAllowed && mode != GivenMode && Enabled) {
        Leave(mode == 1 ? MeasuredSensors() : UnknownSensors(), this);
        Join(mode == 1 ? UnknownSensors() : MeasuredSensors(), this);
    }
    TConcentrationSensor::SetGivenMode(mode);
}

void TLSConcentrationSensor::OnResetRequest()
{
    TConcentrationSensor::OnResetRequest();
    // Species without a channel are skipped. A label reads as the species name followed by, for
    // example, "Concentration (ug/m^3)".
    for (int species = 0; species < TracerCount; ++species)
        if (TDataChannel* channel = DataBus->GetChannel(FirstChannelOf(species)))
            channel->SetLabel(SpeciesPrefix(species) + "Concentration (" + GetSpeciesUnitsText(species) + ")");
}

template <> TChangeInterest HeardChangesOf<TLSConcentrationSensor>()
{
    // Starts from the base set because ObjectChanged also passes its notices on to the base class.
    // A code newly handled there has to be added here if the base set lacks it.
    TChangeInterest heard = HeardChangesOf<TConcentrationSensor>();
    heard.Hear({ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched, TModel::RunStateChanged,
                TGroundSurface::ZoChanged, TGroundSurface::ZoUnitChanged, TSensorPlatformInterface::LocationsChanged,
                TSensorPlatformInterface::PathSettingsChanged, ChangeCode::Renamed,
                TSensorPlatformInterface::HeightChanged, TConcentrationField::TracerNameChanged});
    return heard;
}

void TLSConcentrationSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    // These conditions guard only the reactions of this class; the base call at the end gets every
    // notice, even one sent by the sensor itself.
    if (sender != nullptr && Project != nullptr && Project->NotifyChanges && sender != this) {
        const bool sourceSetChanged =
            code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched;
        const TMapObject* platform = Platform != nullptr ? Platform->AsMapObject() : nullptr;
        if (sender->Kind == TKind::SourceColor && sourceSetChanged) {
            RebuildAreaSourceRatios();
        } else if (sender->Kind == TKind::PointSource && sourceSetChanged) {
            RebuildPointSourceRatios();
        } else if (sender->Kind == TKind::BackwardLSModel) {
            // A removed model, or a new recalculation state of it (a setting that makes it place every
            // catalog again): results are stale. The model ends a run without announcing its state.
            if (code == ChangeCode::Removed || code == TModel::RunStateChanged)
                SetCalculated(false);
        } else if (sender->Kind == TKind::MapSurface && TGroundSurface::IsZoChange(code)) {
            if (const auto* surface = dynamic_cast<const TGroundSurface*>(sender))
                SetErrorCode(HeightError, GetHeight() <= surface->Zo);
        } else if (platform != nullptr && sender == platform) {
            if (code == TSensorPlatformInterface::LocationsChanged) {
                SyncRecordsToPlatform();
            } else if (code == TSensorPlatformInterface::PathSettingsChanged) {
                // The display unit gains "*m" on an integrating path, so the concentration labels
                // of all species depend on these settings.
                for (int species = 0; species < TracerCount; ++species)
                    RelabelConcentrationChannel(species);
            } else if (code == ChangeCode::Renamed) {
                MarkChanged(ChangeCode::Renamed, true);
            } else if (code == TSensorPlatformInterface::HeightChanged && Project->MapSurface != nullptr) {
                SetErrorCode(HeightError, GetMaxLocationHeight() < Project->MapSurface->Zo);
            }
        } else if (code == TConcentrationField::TracerNameChanged) {
            // Reached only when no earlier branch took the sender. Species below FirstUserTracer
            // keep their labels.
            for (int species = FirstUserTracer; species < TracerCount; ++species)
                RelabelSpeciesChannels(species);
        }
    }
    TConcentrationSensor::ObjectChanged(sender, code);
}

// ---- Class-wide counts ------------------------------------------------------------------------------

int TLSConcentrationSensor::CountEnabledRecords()
{
    // Adds up records, not sensors: two enabled sensors with 3 and 5 records give 8.
    int count = 0;
    for (const TMapObject* object : EnabledSensors())
        if (const auto* sensor = dynamic_cast<const TLSConcentrationSensor*>(object))
            count += sensor->GetRecordCount();
    return count;
}

namespace {

int CountMeasuring(const std::vector<TMapObject*>& list, int species)
{
    int count = 0;
    // Tests Enabled again because SetEnabled joins the lists before the base class is told, so a
    // listed sensor can briefly still be disabled.
    for (const TMapObject* object : list)
        if (const auto* sensor = dynamic_cast<const TLSConcentrationSensor*>(object);
            sensor != nullptr && sensor->Enabled && sensor->MeasuresSpecies(species))
            ++count;
    return count;
}

} // namespace

int TLSConcentrationSensor::CountMeasuredSensors(int species)
{
    return CountMeasuring(MeasuredSensors(), species);
}

int TLSConcentrationSensor::CountUnknownSensors(int species)
{
    return CountMeasuring(UnknownSensors(), species);
}

// Counts n from zero over the matching sensors alone, in list order. With n = 1 and three sensors
// of which the second lacks the species, the first lowers n to 0, the second leaves it alone and
// the third is returned. The test is the one CountMeasuredSensors uses, so 0 up to that count less
// one finds a sensor; a larger or negative n gives null.
TLSConcentrationSensor* TLSConcentrationSensor::GetMeasuredSensor(int species, int n)
{
    for (TMapObject* object : MeasuredSensors()) {
        auto* sensor = dynamic_cast<TLSConcentrationSensor*>(object);
        if (sensor != nullptr && sensor->Enabled && sensor->MeasuresSpecies(species) && n-- == 0)
            return sensor;
    }
    return nullptr;
}
