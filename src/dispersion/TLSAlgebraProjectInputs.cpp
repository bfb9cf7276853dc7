/*
 * Forwards the engine's reads and writes to the project's objects through thin adapters that hold
 * one pointer each and no results. A solved rate, concentration or group value therefore lands
 * directly in the source or in the sensor's record. The three list getters collect the enabled
 * objects and pass them to Adapt, which reuses the adapter of an object it already knows and drops
 * those of objects that have left the list. The background has a single adapter, pointed at the
 * current sensor by GetBackground, so that call has to come before any use of it. Missing objects
 * and out-of-range indices mostly give zero, false or no action.
 */
#include "dispersion/TLSAlgebraProjectInputs.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TSensorLocation.h"
#include "atmosphere/TWindModel.h"
#include "dispersion/TPointSource.h"
#include "dispersion/TPointSourceGroup.h"
#include "mapobjects/Strings.h"
#include "project/TProject.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"
#include "shapes/TSourceColor.h"

#include <set>

namespace {

// Guards the arrays indexed by tracer: 0 up to TracerCount - 1 pass, while -1 and TracerCount
// itself fail.
bool ValidTracer(int tracer)
{
    return tracer >= 0 && tracer < TracerCount;
}

// The same guard for the arrays indexed by particle group, which hold LSAlgebraGroupCount entries.
bool ValidGroup(int group)
{
    return group >= 0 && group < LSAlgebraGroupCount;
}

// The ratios of one source in a record's table; false for a source the table does not hold.
bool TableEntry(const std::vector<TGroupValues>& table, int source, TGroupValues& ratios)
{
    // The sign is tested first, so ToIndex is not reached with a negative source. With a table of
    // three entries, sources 0 to 2 are found, and source 3 returns false with ratios left as the
    // caller had it.
    if (source < 0 || ToIndex(source) >= table.size())
        return false;
    ratios = table[ToIndex(source)];
    return true;
}

} // namespace

// The background sensor: its record 0 holds the solved background, its deviation and the group values.
// The sensor is looked up again at every GetBackground; without one every answer is empty.
class TLSAlgebraProjectInputs::TBackground : public TLSAlgebraBackground
{
public:
    // Not owned, and null until GetBackground finds a sensor. It is only as fresh as the last
    // GetBackground call, so a pointer to this adapter kept across a change of project objects
    // needs that call again.
    TBGConcentrationSensor* Sensor = nullptr;

    std::string GetDisplayName() const override { return Sensor != nullptr ? Sensor->GetDisplayName() : ""; }
    bool MeasuresTracer(int tracer) const override { return Sensor != nullptr && Sensor->MeasuresSpecies(tracer); }
    bool IsSpeciesUnknown(int tracer) const override { return Sensor != nullptr && Sensor->IsSpeciesUnknown(tracer); }
    double GetBackgroundConcentration(int tracer, double height) const override
    {
        // Unlike GetConcentration, which reads the stored value of record 0, this asks the sensor
        // itself, because the given background may depend on the height.
        return Sensor != nullptr ? Sensor->GetBackgroundConcentration(tracer, height) : 0.0;
    }
    double GetConcentration(int tracer) const override
    {
        const TConcentrationData* record = Record();
        // A missing sensor, a missing record and a bad tracer all read as 0.0, so the caller
        // cannot tell them from a true zero concentration.
        return record != nullptr && ValidTracer(tracer) ? record->Concentration[ToIndex(tracer)] : 0.0;
    }
    void SetConcentration(int tracer, double concentration) override
    {
        // Without a record, or with a tracer out of range, the value is dropped silently; the
        // setters below do the same.
        if (TConcentrationData* record = Record(); record != nullptr && ValidTracer(tracer))
            record->Concentration[ToIndex(tracer)] = concentration;
    }
    void SetDeviation(int tracer, double deviation) override
    {
        if (TConcentrationData* record = Record(); record != nullptr && ValidTracer(tracer))
            record->StandardDeviation[ToIndex(tracer)] = deviation;
    }
    double GetGroupValue(int group) const override
    {
        const TConcentrationData* record = Record();
        // Samples is indexed by group alone, so whoever needs the group values of one tracer must
        // read them before the next tracer is solved.
        return record != nullptr && ValidGroup(group) ? record->Samples[ToIndex(group)] : 0.0;
    }
    void SetGroupValue(int group, double value) override
    {
        if (TConcentrationData* record = Record(); record != nullptr && ValidGroup(group))
            record->Samples[ToIndex(group)] = value;
    }
    void RefreshUnits(int tracer) override
    {
        if (Sensor != nullptr)
            Sensor->RefreshUnits(tracer, false);
    }
    void NotifyDataChanged() override
    {
        if (Sensor != nullptr)
            Sensor->NotifyDataChanged();
    }

private:
    // Fetches the record anew for each access instead of keeping its pointer, so a record replaced
    // between two calls is picked up.
    TConcentrationData* Record() const { return Sensor != nullptr ? Sensor->GetRecord(0) : nullptr; }
};

// An area source: its per-group solutions are the source's own.
class TLSAlgebraProjectInputs::TAreaSourceInput : public TLSAlgebraSource
{
public:
    using Interface = TLSAlgebraSource;
    // The source is borrowed and must not be null, as the methods use it unchecked. Adapt makes an
    // adapter per listed object and discards it on the first call that no longer lists the object.
    explicit TAreaSourceInput(TSourceColor* source) : Source(source) {}

    std::string GetDisplayName() const override { return Source->GetDisplayName(); }
    // The range test comes first and short-circuits, so the source is not asked about a tracer
    // outside its range.
    bool EmitsTracer(int tracer) const override { return ValidTracer(tracer) && Source->EmitsSpecies(tracer); }
    bool IsRateUnknown() const override { return Source->GivenMode == 1; }
    double GetEmissionRate(int tracer) const override
    {
        return ValidTracer(tracer) ? Source->GetEmissionRate(tracer) : 0.0;
    }
    void SetEmissionRate(int tracer, double rate) override
    {
        if (ValidTracer(tracer))
            Source->SetEmissionRate(tracer, rate);
    }
    void SetRateStdDev(int tracer, double deviation) override
    {
        if (ValidTracer(tracer))
            Source->SetEmissionRateStdDev(tracer, deviation);
    }
    void SetRateValid(int tracer, bool valid) override
    {
        if (ValidTracer(tracer))
            Source->SetRateCalculated(tracer, valid);
    }
    void SetDetected(int tracer, bool detected) override
    {
        if (ValidTracer(tracer))
            Source->SetDetected(tracer, detected);
    }
    double GetGroupRate(int group) const override
    {
        // A group outside the range reads as 0.0 rather than past the end of GroupSolutions.
        return ValidGroup(group) ? Source->GroupSolutions[ToIndex(group)] : 0.0;
    }
    void SetGroupRate(int group, double rate) override
    {
        if (ValidGroup(group))
            Source->GroupSolutions[ToIndex(group)] = rate;
    }

private:
    TSourceColor* Source;
};

// A point source: the per-group solutions are the source's own.
class TLSAlgebraProjectInputs::TPointSourceInput : public TLSAlgebraSource
{
public:
    using Interface = TLSAlgebraSource;
    // Borrowed like the area source and likewise used unchecked, so the list given to Adapt must
    // hold no null entries.
    explicit TPointSourceInput(TPointSource* source) : Source(source) {}

    std::string GetDisplayName() const override { return Source->GetDisplayName(); }
    bool EmitsTracer(int tracer) const override { return Source->EmitsTracer(tracer); }
    bool IsRateUnknown() const override { return Source->IsRateUnknown(); }
    // The number counts only while GetGroup finds the group. A source whose GroupIndex is 4 but
    // whose group is null reports 0 and is thus treated as a source in no group.
    int GetGroupIndex() const override { return Source->GetGroup() != nullptr ? Source->GroupIndex : 0; }
    double GetEmissionRate(int tracer) const override { return Source->GetEmissionRate(tracer); }
    void SetEmissionRate(int tracer, double rate) override { Source->SetEmissionRate(tracer, rate); }
    void SetRateStdDev(int tracer, double deviation) override { Source->SetRateStdDev(tracer, deviation); }
    void SetRateValid(int tracer, bool valid) override { Source->SetRateValid(tracer, valid); }
    void SetDetected(int tracer, bool detected) override { Source->SetDetected(tracer, detected); }
    double GetGroupRate(int group) const override { return Source->GetGroupSolution(group); }
    void SetGroupRate(int group, double rate) override { Source->SetGroupSolution(group, rate); }

private:
    TPointSource* Source;
};

// An LS concentration sensor with its records. The ratio tables are read only where they hold the asked
// source, so that a record made for other sources is never read past its end.
class TLSAlgebraProjectInputs::TSensorInput : public TLSAlgebraSensor
{
public:
    using Interface = TLSAlgebraSensor;
    // Borrowed from the sensor lists; the records are looked up by number at every call and no
    // record pointer is kept.
    explicit TSensorInput(TLSConcentrationSensor* sensor) : Sensor(sensor) {}

    std::string GetDisplayName() const override { return Sensor->GetDisplayName(); }

    bool MeasuresTracer(int tracer) const override { return Sensor->MeasuresSpecies(tracer); }
    bool IsUnknownMode() const override { return Sensor->GivenMode == 1; }
    int GetRecordCount() const override { return Sensor->GetRecordCount(); }
    double GetConcentration(int tracer) const override { return Sensor->GetConcentration(tracer); }
    std::string ConcentrationText(int tracer, double concentration) const override
    {
        // The concentration is converted to the sensor's display units before formatting, so that
        // the number and the unit text after it belong together.
        return FormatValue(Sensor->ToDisplay(tracer, concentration)) + " " + Sensor->GetSpeciesUnitsText(tracer);
    }
    // The z coordinate is the height that the engine passes on to GetWindSpeed for this record.
    double GetRecordHeight(int record) const override { return Sensor->GetLocation(record).z; }
    bool GetAreaRatios(int record, int source, TGroupValues& ratios) const override
    {
        const TConcentrationData* data = Sensor->GetRecord(record);
        // A missing record and a table too short for the source give the same false, and the
        // caller then treats the record as not matching the sources.
        return data != nullptr && TableEntry(data->AreaSourceRatios, source, ratios);
    }
    bool GetPointRatios(int record, int source, TGroupValues& ratios) const override
    {
        const TConcentrationData* data = Sensor->GetRecord(record);
        // Point sources have a table of their own, so position 0 here is the first enabled point
        // source and not the entry after the last area source.
        return data != nullptr && TableEntry(data->PointSourceRatios, source, ratios);
    }
    double GetGroupValue(int record, int group) const override
    {
        const TConcentrationData* data = Sensor->GetRecord(record);
        return data != nullptr && ValidGroup(group) ? data->Samples[ToIndex(group)] : 0.0;
    }
    void SetGroupValue(int record, int group, double value) override
    {
        // Writes to a record that does not exist are ignored, so the engine may go on with the
        // other records.
        if (TConcentrationData* data = Sensor->GetRecord(record); data != nullptr && ValidGroup(group))
            data->Samples[ToIndex(group)] = value;
    }
    void SetRecordConcentration(int record, int tracer, double concentration) override
    {
        if (TConcentrationData* data = Sensor->GetRecord(record); data != nullptr && ValidTracer(tracer))
            data->Concentration[ToIndex(tracer)] = concentration;
    }
    void SetRecordDeviation(int record, int tracer, double deviation) override
    {
        if (TConcentrationData* data = Sensor->GetRecord(record); data != nullptr && ValidTracer(tracer))
            data->StandardDeviation[ToIndex(tracer)] = deviation;
    }
    // The record's calculated flag says that the models' tables are in place: a record whose tables do not
    // match the sources is marked not calculated, so that the models fill it again; the engine never
    // claims a record the models have not filled.
    void SetRecordCalculated(int record, bool calculated) override
    {
        if (TConcentrationData* data = Sensor->GetRecord(record); data != nullptr && !calculated)
            data->Calculated = false;
    }
    void RefreshUnits(int tracer) override { Sensor->RefreshUnits(tracer, false); }

private:
    TLSConcentrationSensor* Sensor;
};

// The background adapter is made once and lives as long as this object. Its address therefore
// stays the same while GetBackground changes the sensor behind it.
TLSAlgebraProjectInputs::TLSAlgebraProjectInputs(TProject* project)
    : Project(project), Background(std::make_unique<TBackground>())
{}

// Defined here because destroying the unique_ptr members needs the complete adapter classes, which
// the header only declares.
TLSAlgebraProjectInputs::~TLSAlgebraProjectInputs() = default;

// Returns one interface pointer per object, in the order of the objects, since the positions serve
// as table indices. Adapters are keyed by object address: if the list goes from A, B, C to A, C,
// the adapters of A and C keep their addresses and only B's is destroyed. Pointers from an earlier
// answer thus stay usable for every object that is still listed.
template <class Adapter, class Object>
std::vector<typename Adapter::Interface*>
TLSAlgebraProjectInputs::Adapt(std::map<const TMapObject*, std::unique_ptr<Adapter>>& adapters,
                               const std::vector<Object*>& objects)
{
    std::vector<typename Adapter::Interface*> result;
    std::set<const TMapObject*> present;
    for (Object* object : objects) {
        present.insert(object);
        // For a new object, operator[] inserts an empty pointer, which the next step fills. An
        // object that is listed twice gets one adapter, returned at both positions, so later
        // positions do not shift.
        std::unique_ptr<Adapter>& adapter = adapters[object];
        if (adapter == nullptr)
            adapter = std::make_unique<Adapter>(object);
        result.push_back(adapter.get());
    }
    // Removes the adapters only after the new list is complete. The test compares addresses and
    // does not dereference the departed objects, but interface pointers to their adapters dangle
    // from here on.
    std::erase_if(adapters, [&present](const auto& entry) { return !present.contains(entry.first); });
    return result;
}

TLSAlgebraBackground* TLSAlgebraProjectInputs::GetBackground()
{
    // Each link from project to atmosphere to concentration field to sensor may be null, and a
    // null at one carries through to the end.
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    const TConcentrationField* field = atmosphere != nullptr ? atmosphere->ConcentrationField : nullptr;
    // Assigned even when nothing is found, so that a sensor removed from the project does not
    // linger in the adapter. A background sensor of another class also counts as none.
    Background->Sensor = field != nullptr ? dynamic_cast<TBGConcentrationSensor*>(field->BackgroundSensor) : nullptr;
    return Background->Sensor != nullptr ? Background.get() : nullptr;
}

std::vector<TLSAlgebraSource*> TLSAlgebraProjectInputs::GetAreaSources()
{
    // In the order of the enabled list: a source's position is its index into every area-source table.
    std::vector<TSourceColor*> sources;
    // Objects that are not a TSourceColor are left out, and the positions count the remaining
    // ones.
    for (TMapObject* object : TSourceColor::EnabledSources())
        if (auto* source = dynamic_cast<TSourceColor*>(object))
            sources.push_back(source);
    return Adapt(AreaSourceInputs, sources);
}

std::vector<TLSAlgebraSource*> TLSAlgebraProjectInputs::GetPointSources()
{
    // This list already holds point sources, so it needs no cast and goes to Adapt in its own
    // order.
    return Adapt(PointSourceInputs, TPointSource::EnabledSources());
}

std::vector<TLSAlgebraSensor*> TLSAlgebraProjectInputs::GetSensors()
{
    // The measuring sensors first, in the order of their list (the rows of the system), then those in
    // Unknown mode.
    std::vector<TLSConcentrationSensor*> sensors;
    // The order of the two lists in the braces fixes the order of the result. With two measured
    // sensors and one unknown sensor, the measured ones take positions 0 and 1 and the unknown one
    // position 2.
    for (const auto* list : {&TLSConcentrationSensor::MeasuredSensors(), &TLSConcentrationSensor::UnknownSensors()})
        for (TMapObject* object : *list)
            if (auto* sensor = dynamic_cast<TLSConcentrationSensor*>(object))
                sensors.push_back(sensor);
    return Adapt(SensorInputs, sensors);
}

bool TLSAlgebraProjectInputs::IsWindModelValid() const
{
    // Looked up from the project at each call, so a replaced atmosphere or wind model takes effect
    // at once.
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    return atmosphere != nullptr && atmosphere->WindModel != nullptr && atmosphere->WindModel->IsValid();
}

double TLSAlgebraProjectInputs::GetWindSpeed(double height) const
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    // Without a wind model the speed is 0.0, which PredictConcentrations treats as calm air and
    // not as an error. IsWindModelValid is what tells the two cases apart.
    return atmosphere != nullptr && atmosphere->WindModel != nullptr ? atmosphere->WindModel->GetWindSpeed(height)
                                                                     : 0.0;
}

void TLSAlgebraProjectInputs::SetGroupDetected(int groupIndex, int tracer, bool detected)
{
    // Groups are found by number through the class and not through Project; a number without a
    // group changes nothing.
    if (TPointSourceGroup* group = TPointSourceGroup::Find(groupIndex))
        group->SetDetected(tracer, detected);
}

std::string TLSAlgebraProjectInputs::GetGroupDisplayName(int groupIndex) const
{
    // An unknown number gives an empty name, which the caller has to expect.
    const TPointSourceGroup* group = TPointSourceGroup::Find(groupIndex);
    return group != nullptr ? group->GetDisplayName() : std::string();
}
