#pragma once
// The checklist of a kind's core record: what a kind must bring so that the readers, the tools, the clock
// and the dialogs find it through the registry and no other code names it. Each lack is named in words, so
// that a failing test says which kind lacks what. The UI half (tests/app/TUiKindChecklistTest.cpp) adds
// the UI record's items.
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapObject.h"
#include "project/TMapTools.h"
#include "sensors/SensorKinds.h"
#include "sensors/TScalarSensor.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vortisan::test {

// The kinds the old (legacy) file format holds. The format is closed: no new kind is ever written in
// it, so this set never grows.
inline const std::set<int>& LegacyFormatKinds()
{
    static const std::set<int> kinds{2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19, 20,
                                     21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39, 40,
                                     41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 57};
    return kinds;
}

// The readable name of a class.
inline std::string ClassNameOf(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

inline bool IsDataDeviceKind(const TKindRecord& record)
{
    return record.DrivesSteps() || record.Has(TKindTrait::DataFeeder) || record.Has(TKindTrait::ReadsDataFile) ||
        record.Has(TKindTrait::ProjectDataFile) || record.Has(TKindTrait::NotServedByPlots) ||
        record.Has(TKindTrait::DataRecorder);
}

// The accelerator letter of a caption ("C&up anemometer": 'u'), in lower case; 0 when it has none ("&&" is
// an ampersand shown, not an accelerator).
inline char AcceleratorOf(std::string_view caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
        ++i;
    }
    return '\0';
}

// What a point sensor's record lacks of its sensor kind: every sensor has one, with an index of its own
// among the sensor kinds, at most the next free one (the indices are a byte of the files and the slots of
// the platforms' counts, which the records size), its names and a map symbol of its own (the platform's
// label counts its sensors by it: two kinds labelled "T" read as one); a kind that a tool places on a
// carrier or that "Add Sensor" offers makes its class; a choice of "Add Sensor" has a caption, a slot of
// its own and an accelerator letter no other choice has (a shared letter only moves the focus between the
// two, choosing neither).
inline std::vector<std::string> SensorKindLacks(const TKindRecord& record, const std::vector<const TKindRecord*>& all)
{
    std::vector<std::string> lacks;
    const TSensorKind& sensor = record.Sensor;
    if (!record.IsSensorKind()) {
        if (record.Family == FamilyCode::Sensor)
            lacks.push_back("its sensor kind (Senses: index, name, quantity, symbol, maker)");
        return lacks;
    }
    int nextFree = 0;
    for (const TKindRecord* other : all)
        if (other != &record && other->IsSensorKind())
            nextFree = std::max(nextFree, other->Sensor.Index + 1);
    if (sensor.Index > nextFree)
        lacks.push_back("a sensor kind index at most " + std::to_string(nextFree) + ", the next free one");
    if (*sensor.Name == '\0' || *sensor.Quantity == '\0' || *sensor.Symbol == '\0')
        lacks.push_back("the name, quantity and map symbol of its sensor kind");
    bool placedOnCarrier = false;
    for (const TKindRecord::TToolPlacer& placer : record.Tools)
        placedOnCarrier = placedOnCarrier || placer.How == TPlacingKind::Sensor;
    if ((placedOnCarrier || sensor.AddSlot >= 0) && !sensor.Make)
        lacks.push_back("the maker of its sensor class (SensorOf<TClass>)");
    if (sensor.AddSlot >= 0 && *sensor.AddCaption == '\0')
        lacks.push_back("the caption of its choice in \"Add Sensor\"");
    for (const TKindRecord* other : all) {
        if (other == &record || !other->IsSensorKind())
            continue;
        if (other->Sensor.Index == sensor.Index)
            lacks.push_back("a sensor kind index of its own (" + std::to_string(sensor.Index) + " is also " +
                            other->ClassName + "'s)");
        if (sensor.AddSlot >= 0 && other->Sensor.AddSlot == sensor.AddSlot)
            lacks.push_back("a slot of its own in \"Add Sensor\" (" + std::to_string(sensor.AddSlot) + " is also " +
                            other->ClassName + "'s)");
        if (*sensor.Symbol != '\0' && std::string_view(other->Sensor.Symbol) == sensor.Symbol)
            lacks.push_back(std::string("a map symbol of its own (\"") + sensor.Symbol + "\" is also " +
                            other->ClassName + "'s)");
        const char letter = AcceleratorOf(sensor.AddCaption);
        if (sensor.AddSlot >= 0 && other->Sensor.AddSlot >= 0 && letter != '\0' &&
            AcceleratorOf(other->Sensor.AddCaption) == letter)
            lacks.push_back(std::string("an accelerator letter of its own in \"Add Sensor\" ('") + letter +
                            "' is also " + other->ClassName + "'s \"" + other->Sensor.AddCaption + "\")");
    }
    return lacks;
}

// What the core record lacks, each item in words ("" items never appear); empty when complete.
inline std::vector<std::string> CoreRecordLacks(const TKindRecord& record, const std::vector<const TKindRecord*>& all)
{
    std::vector<std::string> lacks;
    const int code = KindCode(record.Kind);
    const std::string name = record.ClassName;
    if (name.empty())
        lacks.push_back("a class name");
    if (record.Type != nullptr && ClassNameOf(*record.Type) != name)
        lacks.push_back("the class name of the class it makes (" + ClassNameOf(*record.Type) + ")");
    for (const TKindRecord* other : all)
        if (other != &record && other->ClassName == name)
            lacks.push_back("a class name of its own (" + name + " is also kind " +
                            std::to_string(KindCode(other->Kind)) + ")");
    // Current files: every kind but those the current format replaced (no class ID) reads back.
    if (record.ClassId != 0 && !record.Tagged)
        lacks.push_back("a creator for current files");
    if (record.ClassId == 0 && record.Tagged)
        lacks.push_back("a class ID for current files");
    if (LegacyFormatKinds().contains(code) && !record.Legacy)
        lacks.push_back("a creator for the legacy files that hold its kind");
    if (!LegacyFormatKinds().contains(code) && record.Legacy)
        lacks.push_back("no legacy creator: legacy files never hold its kind");
    if (!record.Tagged && !record.Legacy)
        lacks.push_back("a creator for any file");
    for (const TKindRecord::TToolPlacer& placer : record.Tools) {
        if (!placer.Place)
            lacks.push_back("a placer for its tool " + std::to_string(static_cast<int>(placer.Tool)));
        // A placing kind without a gesture of the mouse handlers would never place the object.
        if (!MapMouseKnowsPlacing(placer.How))
            lacks.push_back("a placing kind the map's mouse handlers know for its tool " +
                            std::to_string(static_cast<int>(placer.Tool)));
    }
    // Sensors and data devices open their property dialogs through the form their record names.
    if ((record.Family == FamilyCode::Sensor || record.Family == FamilyCode::DataDevice) && *record.FormName == '\0')
        lacks.push_back("the form name of its property dialog");
    if (IsDataDeviceKind(record) && record.Family != FamilyCode::DataDevice)
        lacks.push_back("the data-device family (it has the traits of a data device)");
    for (const std::string& lack : SensorKindLacks(record, all))
        lacks.push_back(lack);
    // A step calls an object's OnClockEvent only in the passes its record names.
    if (record.OwnClockEvent && record.ClockPasses == 0)
        lacks.push_back("the clock passes its OnClockEvent acts in (InClockPasses)");
    if (record.OutOfStepPasses)
        lacks.push_back("clock passes within a step (0 to " + std::to_string(ClockPassCount - 1) + ")");
    if (record.DrivesSteps() && !record.Steps.Usable)
        lacks.push_back("an answer whether it could drive a step (its step source's Usable)");
    if (!record.DrivesSteps() && record.Steps.Usable)
        lacks.push_back("an answer whether it still delivers (its step source's Delivers)");
    return lacks;
}

// The form of the dialog the point sensors share (dialogs/TSensorDataForm.h).
inline constexpr std::string_view SharedSensorForm = "TSensorDataForm";

// What a sensor the user places lacks when its record opens the shared sensor dialog: that dialog shows,
// defaults and writes back the reading of a sensor of one quantity (TScalarSensor) and nothing else, so a
// kind placed by a tool or offered in "Add Sensor" that opens it describes its quantity. `made` is a
// sensor its record's maker made.
inline std::vector<std::string> SharedFormLacks(const TKindRecord& record, const TMapObject& made)
{
    bool placed = record.Sensor.AddSlot >= 0;
    for (const TKindRecord::TToolPlacer& placer : record.Tools)
        placed = placed || placer.How == TPlacingKind::Sensor;
    if (!placed || SharedSensorForm != record.FormName || dynamic_cast<const TScalarSensor*>(&made) != nullptr)
        return {};
    return {"the description of its one quantity for the shared sensor dialog (TScalarSensor)"};
}

// "TClass lacks a, b" for every incomplete record; empty when all are complete.
inline std::string DescribeLacks(const std::string& className, const std::vector<std::string>& lacks)
{
    std::string text = className + " lacks ";
    for (std::size_t i = 0; i < lacks.size(); ++i)
        text += (i == 0 ? "" : "; ") + lacks[i];
    return text;
}

} // namespace vortisan::test
