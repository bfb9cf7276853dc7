#pragma once
// The damaged projects of tests/fuzz/reproducers/project_file: each is a project that the program writes
// today, damaged at the fields it names, so that reading it gets as far as the check that guards against
// that damage. vortisan_fuzz_reproducers writes them into the folder; DamagedProjectReproducersTest
// checks that the files in the folder still get that far (a change of the format that leaves them
// behind fails it, and the files are then written anew).
//
// Collaborators: the project file writer and the session; the caller provides a session reset for each
// project and the headless stand-ins.
#include "mapobjects/TLocationLabel.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "platforms/TProfilePlot.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::fuzz {

// One damaged field: a field of the first record of a kind, or (Kind < 0) header bytes at Key.
struct TFieldDamage
{
    int Kind = -1;
    std::uint16_t Key = 0; // class ID x 200 + field number; the offset for header bytes
    std::string Damaged; // the field's bytes in the reproducer
    std::string Sound; // bytes that make the field sound again
};

struct TDamagedProject
{
    std::string FileName;
    std::string What;
    std::vector<TFieldDamage> Damage;
    // Whether the damaged file opens; when it does not, reading stops at the end of the damaged record.
    bool Loads = false;
    // Adds to the new project what the reproducer needs besides the objects every project has.
    std::function<void(TProject&)> Build;
    // A value refused for what it is: the refusal names the first damaged byte, not the record's end.
    bool RefusedAtDamagedByte = false;
};

template <class T> std::string FieldBytes(const T& value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

inline std::string PointBytes(std::int32_t x, std::int32_t y)
{
    return FieldBytes(x) + FieldBytes(y);
}

// Record kinds and field keys of the fields named below (the moveable object's class ID is 53).
inline constexpr int MapGridRecord = 9;
inline constexpr int CompassRecord = 10;
inline constexpr int SurfaceLayerModelRecord = 8;
inline constexpr int RotationPointRecord = 7;
inline constexpr int LocationLabelRecord = 47;
inline constexpr int ProfilePlatformRecord = 34;
inline constexpr int PressureSensorRecord = 30;
inline constexpr std::uint16_t WidthKey = 53 * 200 + 3;
inline constexpr std::uint16_t HeightKey = 53 * 200 + 4;
inline constexpr std::uint16_t PositionKey = 53 * 200 + 5;
inline constexpr std::uint16_t HotSpotKey = 53 * 200 + 6;
inline constexpr std::uint16_t LocationCountKey = 77 * 200 + 2; // a sensor platform's
inline constexpr std::uint16_t PressureUnitKey = 64 * 200 + 0; // a pressure sensor's unit index
// The map's width and height, one after the other in the header.
inline constexpr std::uint16_t MapSizeOffset = 26;
inline constexpr std::size_t DescriptionLines = 13000;

inline std::vector<TDamagedProject> DamagedProjects()
{
    // Near the int limits: the sums and products of the rectangles and hit tests overflow.
    const std::int32_t nearLimit = std::numeric_limits<std::int32_t>::max() - 40;
    return {
        {"largest-map-12000-by-12000.vsx",
         "the largest map a file may give: a bitmap of 576 MB made at the end of the load",
         {{-1, MapSizeOffset, PointBytes(12000, 12000), PointBytes(800, 600)}},
         true,
         {}},
        {"label-of-13000-description-lines.vsx",
         "a location label of 13,000 description lines: each looked up in a record of as many fields",
         {},
         true,
         [](TProject& project) {
             auto* label = new TLocationLabel(&project, TPoint{120, 140});
             label->Description.assign(DescriptionLines, "line");
         }},
        {"compass-of-enormous-height.vsx",
         "a compass 134,217,747 pixels high: its ellipse region on every redraw",
         {{CompassRecord, HeightKey, FieldBytes(std::int32_t{0x08000013}), FieldBytes(std::int32_t{51})}},
         false,
         {}},
        {"compass-position-near-the-int-limit.vsx",
         "a compass placed near the int limits: its hit test",
         {{CompassRecord, PositionKey, PointBytes(nearLimit, nearLimit), PointBytes(80, 80)}},
         false,
         {}},
        {"map-grid-origin-near-the-int-limit.vsx",
         "the map grid placed near the int limits: its hit test",
         {{MapGridRecord, PositionKey, PointBytes(nearLimit, -nearLimit), PointBytes(0, 0)}},
         false,
         {}},
        {"model-position-near-the-int-limit.vsx",
         "the wind model placed near the int limits: its screen position",
         {{SurfaceLayerModelRecord, PositionKey, PointBytes(-nearLimit, nearLimit), PointBytes(40, 40)}},
         false,
         {}},
        {"object-rectangle-near-the-int-limit.vsx",
         "the rotation point's position, hot spot and size near the int limits: its rectangle",
         {{RotationPointRecord, PositionKey, PointBytes(nearLimit, nearLimit), PointBytes(300, 300)},
          {RotationPointRecord, HotSpotKey, PointBytes(-nearLimit, -nearLimit), PointBytes(5, 5)},
          {RotationPointRecord, WidthKey, FieldBytes(nearLimit), FieldBytes(std::int32_t{11})},
          {RotationPointRecord, HeightKey, FieldBytes(nearLimit), FieldBytes(std::int32_t{11})}},
         false,
         {}},
        {"profile-of-two-billion-heights.vsx",
         "a profile platform of 2,147,483,607 heights: a location made for each once the links resolve",
         {{ProfilePlatformRecord, LocationCountKey, FieldBytes(nearLimit), FieldBytes(std::int32_t{10})}},
         false,
         [](TProject& project) { new TProfilePlot(&project, TPoint{300, 300}); }},
        {"pressure-unit-beyond-its-list.vsx",
         "a pressure sensor's unit index 12 of its 10 units: kept, it named no unit",
         {{PressureSensorRecord, PressureUnitKey, FieldBytes(std::uint8_t{12}), FieldBytes(std::uint8_t{0})}},
         false,
         [](TProject& project) {
             auto* tower = new TInstrumentTower(&project, TPoint{300, 300});
             CreateSensorOfKind(SensorKindIndex::Pressure, tower->GetPlatform(), 0);
         },
         true},
    };
}

// The records of a project file's object stream: where each begins and ends, its kind and its fields.
struct TStreamRecord
{
    std::size_t Begin = 0;
    std::size_t End = 0;
    int Kind = 0;
    struct TField
    {
        std::uint16_t Key;
        std::size_t Data;
        std::size_t Length;
        std::size_t Marker; // where the field begins
    };
    std::vector<TField> Fields;
};

// Walks the object stream of a file the program wrote (signature '@', then per record '|', the kind
// byte and the fields: '*' key(2) length(1) data, or '+' key(2) length(4) data). The last record ends
// where the trailer begins, or at the end of the file.
inline std::vector<TStreamRecord> StreamRecords(const std::string& file)
{
    // The header's texts end with the save date, 19 characters after the offset of its text.
    constexpr std::size_t SaveDateOffset = 22 + 4 * 3 + 1 + 4 + 4 + 1 + 4 * 2 + 9 + 5 + 4;
    std::vector<TStreamRecord> records;
    const std::size_t signature = file.find('@', SaveDateOffset);
    if (signature == std::string::npos)
        return records;
    std::size_t at = signature + 1;
    while (at < file.size()) {
        const auto marker = static_cast<std::uint8_t>(file[at]);
        if (marker == '|' && at + 1 < file.size()) {
            if (!records.empty())
                records.back().End = at;
            records.push_back({at, at, static_cast<std::uint8_t>(file[at + 1]), {}});
            at += 2;
        } else if ((marker == '*' || marker == '+') && !records.empty()) {
            const std::size_t header = marker == '+' ? 7 : 4;
            if (at + header > file.size())
                break;
            std::uint16_t key = 0;
            std::memcpy(&key, file.data() + at + 1, 2);
            std::uint32_t length = static_cast<std::uint8_t>(file[at + 3]);
            if (marker == '+')
                std::memcpy(&length, file.data() + at + 3, 4);
            records.back().Fields.push_back({key, at + header, length, at});
            at += header + length;
        } else {
            break; // the trailer
        }
    }
    if (!records.empty())
        records.back().End = at;
    return records;
}

// Where the damaged bytes of the file lie; npos when the record or the field (of that length) is missing.
inline std::size_t DamageOffset(const std::string& file, const TFieldDamage& damage)
{
    if (damage.Kind < 0)
        return damage.Key + damage.Damaged.size() <= file.size() ? damage.Key : std::string::npos;
    for (const TStreamRecord& record : StreamRecords(file)) {
        if (record.Kind != damage.Kind)
            continue;
        for (const TStreamRecord::TField& field : record.Fields)
            if (field.Key == damage.Key && field.Length == damage.Damaged.size())
                return field.Data;
        return std::string::npos;
    }
    return std::string::npos;
}

// The first record of the kind; null when there is none.
inline const TStreamRecord* FirstRecordOfKind(const std::vector<TStreamRecord>& records, int kind)
{
    for (const TStreamRecord& record : records)
        if (record.Kind == kind)
            return &record;
    return nullptr;
}

// The file with each damaged field given the bytes (Damaged or Sound); empty when a field is missing.
inline std::string WithFields(std::string file, const TDamagedProject& project, bool damaged)
{
    for (const TFieldDamage& damage : project.Damage) {
        const std::size_t offset = DamageOffset(file, damage);
        if (offset == std::string::npos)
            return {};
        const std::string& bytes = damaged ? damage.Damaged : damage.Sound;
        file.replace(offset, bytes.size(), bytes);
    }
    return file;
}

// The save date of the reproducers: 2026-01-02 03:04:05.
inline std::tm FixedSaveTime()
{
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    return time;
}

// The damaged project as the program writes it now, on a fixed save date and with a fixed random seed
// (so that writing them again changes no byte that the program did not change); empty when a field to
// damage is missing. The session is reset before and after.
inline std::string DamagedProjectBytes(const TDamagedProject& damaged)
{
    Session().Reset();
    const auto saveDate = Session().Program.SaveDateSource;
    const auto seed = Session().Program.RandomSeedSource;
    Session().Program.RandomSeedSource = [] { return 20260102u; };
    Session().Program.SaveDateSource = FixedSaveTime;
    std::string file;
    {
        TProject project(800, 600);
        if (damaged.Build)
            damaged.Build(project);
        std::ostringstream out(std::ios::binary);
        WriteProjectToStream(project, out);
        file = out.str();
    }
    Session().Reset();
    Session().Program.SaveDateSource = saveDate;
    Session().Program.RandomSeedSource = seed;
    return WithFields(file, damaged, true);
}

} // namespace vortisan::fuzz
