/*
 * Looks up what the program knows about a kind of map object, by kind code, tool code, sensor
 * index or class, and makes objects through the creators and placers found. Register fills the
 * production map and two values derived from it, the passes by class and the sensor count; test
 * entries live in maps of their own that lookups consult first. The free functions at the end put
 * their questions to the single instance, and the two stream readers there also deal with the kind
 * byte and the end mark.
 */
#include "mapobjects/TKindRegistry.h"

#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TMapTools.h"
#include "project/TProject.h"

#include <algorithm>

TKindRegistry& TKindRegistry::Instance()
{
    // The records go into a local registry handed over by reference. RegisterCoreKinds must use
    // that reference: calling Instance from there would re-enter the initialisation of this static
    // while it is still running.
    static TKindRegistry registry = [] {
        TKindRegistry filled;
        RegisterCoreKinds(filled);
        return filled;
    }();
    return registry;
}

void TKindRegistry::Register(TKindRecord record)
{
    const uint8_t kind = KindCode(record.Kind);
    // One more than the highest index, not a count of records: indices 0, 1 and 4 give 5, so a
    // table of that size has a slot for each index.
    if (record.IsSensorKind())
        ProductionSensorKinds = std::max(ProductionSensorKinds, record.Sensor.Index + 1);
    const TClockPassSet heard = HeardClockEvents(record);
    // Several kinds may share a class, so their passes are united; a class made by one kind for
    // pass 2 and by another for pass 5 is heard in both.
    if (record.Type != nullptr)
        PassesByClass[std::type_index(*record.Type)] |= heard;
    for (const std::type_info* type : record.AlsoMadeAs)
        PassesByClass[std::type_index(*type)] |= heard;
    // The move comes last because the lines above still read the record.
    Production[kind] = std::move(record);
}

TClockPassSet TKindRegistry::HeardClockEvents(const TKindRecord& record)
{
    // The run event shares the set with the clock passes as one more bit, so a single lookup by
    // class answers both questions.
    return record.ClockPasses | (record.OwnRunEvent ? ClockPassBit(RunEventSlot) : 0);
}

TClockPassSet TKindRegistry::ClockPassesOf(const std::type_info& type) const
{
    // A test's record of the class comes first, as for every other question.
    for (const auto& [kind, record] : TestRecords)
        if (record.Type != nullptr && *record.Type == type)
            return HeardClockEvents(record);
    const auto found = PassesByClass.find(std::type_index(type));
    return found != PassesByClass.end() ? found->second : EveryClockEvent;
}

int TKindRegistry::SensorKindCount() const
{
    int count = ProductionSensorKinds;
    // Test records are counted afresh on each call, so removing one needs no correction of the
    // production count.
    for (const auto& [kind, record] : TestRecords)
        if (record.IsSensorKind())
            count = std::max(count, record.Sensor.Index + 1);
    return count;
}

const TKindRecord* TKindRegistry::Find(uint8_t kind) const
{
    if (auto test = TestRecords.find(kind); test != TestRecords.end())
        return &test->second;
    auto found = Production.find(kind);
    return found != Production.end() ? &found->second : nullptr;
}

const TKindRecord* TKindRegistry::FindSensor(uint8_t sensorIndex) const
{
    // Every record that is not a sensor's keeps NoIndex, so without this check a search for 255
    // would return the first such record.
    if (sensorIndex == TSensorKind::NoIndex)
        return nullptr;
    for (const auto* records : {&TestRecords, &Production})
        for (const auto& [kind, record] : *records)
            if (record.Sensor.Index == sensorIndex)
                return &record;
    return nullptr;
}

const TKindRecord* TKindRegistry::FindPlacing(uint8_t tool) const
{
    // If two records in the same map claim a tool, the one with the lower kind code wins.
    for (const auto* records : {&TestRecords, &Production})
        for (const auto& [kind, record] : *records)
            for (const TKindRecord::TToolPlacer& placer : record.Tools)
                if (tool == placer.Tool)
                    return &record;
    return nullptr;
}

std::vector<const TKindRecord*> TKindRegistry::Records() const
{
    std::map<uint8_t, const TKindRecord*> all;
    for (const auto& [kind, record] : Production)
        all[kind] = &record;
    // This loop must follow the production one, since the later assignment wins; the map keeps one
    // record per kind and sorts them by code.
    for (const auto& [kind, record] : TestRecords)
        all[kind] = &record;
    std::vector<const TKindRecord*> records;
    for (const auto& [kind, record] : all)
        records.push_back(record);
    return records;
}

std::vector<const TKindRecord*> TKindRegistry::ProductionRecords() const
{
    std::vector<const TKindRecord*> records;
    for (const auto& [kind, record] : Production)
        records.push_back(&record);
    return records;
}

bool TKindRegistry::CanCreateTagged(uint8_t kind) const
{
    const TKindRecord* record = Find(kind);
    return record != nullptr && static_cast<bool>(record->Tagged);
}

bool TKindRegistry::CanCreateLegacy(uint8_t kind) const
{
    const TKindRecord* record = Find(kind);
    return record != nullptr && static_cast<bool>(record->Legacy);
}

TMapObject* TKindRegistry::CreateTagged(uint8_t kind, TProject* project, TProjectStream& stream) const
{
    const TKindRecord* record = Find(kind);
    // A record may exist with an empty creator, and calling an empty std::function throws, so both
    // are tested before the call.
    return record != nullptr && record->Tagged ? record->Tagged(project, stream) : nullptr;
}

TMapObject* TKindRegistry::CreateLegacy(uint8_t kind, TProject* project, TLegacyStream& legacy) const
{
    const TKindRecord* record = Find(kind);
    return record != nullptr && record->Legacy ? record->Legacy(project, legacy) : nullptr;
}

const TKindRegistry::Placer* TKindRegistry::FindPlacer(uint8_t tool) const
{
    // The placer returned may be empty, which is why CanPlace and Place test it again. An empty
    // test placer thus hides the production one and makes the tool unable to place.
    if (auto test = TestPlacers.find(tool); test != TestPlacers.end())
        return &test->second;
    // A test's record places before a production one, whatever their kinds.
    if (const TKindRecord* record = FindPlacing(tool))
        for (const TKindRecord::TToolPlacer& placer : record->Tools)
            if (tool == placer.Tool)
                return &placer.Place;
    return nullptr;
}

bool TKindRegistry::CanPlace(uint8_t tool) const
{
    const Placer* placer = FindPlacer(tool);
    return placer != nullptr && static_cast<bool>(*placer);
}

TMapObject* TKindRegistry::Place(const TPlacement& placement) const
{
    const Placer* placer = FindPlacer(placement.Tool);
    return placer != nullptr && *placer ? (*placer)(placement) : nullptr;
}

void TKindRegistry::RegisterTestRecord(TKindRecord record)
{
    // Neither PassesByClass nor the sensor count is touched here; ClockPassesOf and
    // SensorKindCount search the test records themselves, so erasing the entry undoes the
    // registration completely.
    const uint8_t kind = KindCode(record.Kind);
    TestRecords[kind] = std::move(record);
}

void TKindRegistry::RemoveTestRecord(uint8_t kind)
{
    TestRecords.erase(kind);
}

void TKindRegistry::RegisterTestKind(uint8_t kind, TaggedCreator tagged, LegacyCreator legacy)
{
    TKindRecord record;
    record.Kind = static_cast<TKind>(kind);
    record.ClassName = "test kind";
    record.Tagged = std::move(tagged);
    record.Legacy = std::move(legacy);
    RegisterTestRecord(std::move(record));
}

void TKindRegistry::RemoveTestKind(uint8_t kind)
{
    RemoveTestRecord(kind);
}

void TKindRegistry::RegisterTestPlacer(uint8_t tool, Placer placer)
{
    TestPlacers[tool] = std::move(placer);
}

void TKindRegistry::RemoveTestPlacer(uint8_t tool)
{
    TestPlacers.erase(tool);
}

bool KindHasTrait(uint8_t kind, TKindTrait trait)
{
    const TKindRecord* record = TKindRegistry::Instance().Find(kind);
    return record != nullptr && record->Has(trait);
}

TMapObject* FindMapObjectWithTrait(TKindTrait trait)
{
    // Kinds are tried by ascending code, so when several with the trait are present, the lowest
    // code decides which object is returned.
    for (const TKindRecord* record : TKindRegistry::Instance().Records())
        if (record->Has(trait))
            if (TMapObject* object = FindMapObjectOfKind(record->Kind))
                return object;
    return nullptr;
}

TCarrierRole CarrierRoleOf(const TMapObject* carrier)
{
    const TKindRecord* record = carrier != nullptr ? TKindRegistry::Instance().Find(carrier->Kind) : nullptr;
    return record != nullptr ? record->Carrier : TCarrierRole::None;
}

bool SensorKindMeasures(uint8_t kind, TMeasured measured)
{
    const TKindRecord* record = TKindRegistry::Instance().Find(kind);
    // The shift binds tighter than the mask. A kind measuring WindSpeed and WindDirection holds
    // bits 0 and 1, the value 3: shifted by 1 for WindDirection it leaves 1, shifted by 3 for
    // Temperature it leaves 0.
    return record != nullptr && (record->Sensor.Measures >> static_cast<unsigned>(measured) & 1u) != 0;
}

std::vector<uint8_t> SensorKindsMeasuring(TMeasured measured)
{
    std::vector<uint8_t> kinds;
    for (const TKindRecord* record : TKindRegistry::Instance().Records())
        if (record->IsSensorKind() && (record->Sensor.Measures >> static_cast<unsigned>(measured) & 1u) != 0)
            kinds.push_back(KindCode(record->Kind));
    return kinds;
}

int SensorKindCount()
{
    return TKindRegistry::Instance().SensorKindCount();
}

const char* KindFormName(uint8_t kind)
{
    const TKindRecord* record = TKindRegistry::Instance().Find(kind);
    return record != nullptr ? record->FormName : "";
}

TMapObject* CreateObjectOfKind(TProject* project, TProjectStream& stream, uint8_t kind)
{
    TMapObject* object = TKindRegistry::Instance().CreateTagged(kind, project, stream);
    if (object == nullptr && project != nullptr)
        project->LoadOK = false;
    return object;
}

TMapObject* ReadLegacyObject(TProject* project, TLegacyStream& legacy)
{
    uint8_t kind = 0;
    if (!legacy.ReadByte(kind))
        return nullptr;
    // The kind byte is already consumed here, so a creator starts reading at the byte after it. A
    // null result does not tell a failed read from an unknown code.
    return TKindRegistry::Instance().CreateLegacy(kind, project, legacy);
}

bool ReadObjectEndMark(TLegacyStream& legacy)
{
    uint8_t mark = 0;
    // A failed read counts as a wrong mark. The byte is not put back when it differs from 'V'.
    if (legacy.ReadByte(mark) && mark == 'V')
        return true;
    if (legacy.Project != nullptr)
        legacy.Project->LoadOK = false;
    return false;
}
