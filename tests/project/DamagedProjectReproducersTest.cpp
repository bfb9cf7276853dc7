// The damaged-project reproducers that the fuzz replay opens (tests/fuzz/reproducers/project_file) still
// reach the check each guards: every record before the damaged one reads, the damaged one is refused
// (or, for a damage the program must take, the project opens with it), and the same file made sound at
// the damaged fields opens. A file the format has left behind stops earlier and fails here; write the
// reproducers anew with vortisan_fuzz_reproducers. The files from before the point platform's fields
// are refused cleanly. The old-format reproducers (tests/fuzz/reproducers/legacy_objects) read every
// record before the damaged one too, and open when it is made sound. Two inputs the fuzzer found with
// the compass or the map grid far off the map open, and their far points miss both.
#include "../mapobjects/MapObjectFixtures.h"
#include "fuzz/DamagedProjects.h"
#include "fuzz/LegacyProjects.h"

#include "mapobjects/TCompass.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TRotationPoint.h"
#include "project/TConfiguration.h"
#include "project/TProjectFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vortisan::test {
namespace {

const std::filesystem::path ReproducerFolder =
    std::filesystem::path(VORTISAN_TEST_DATA) / ".." / "fuzz" / "reproducers" / "project_file";

std::string ReproducerBytes(const std::string& name, const std::string& target = "project_file")
{
    std::ifstream file(ReproducerFolder / ".." / target / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class DamagedProjectReproducersTest : public ProjectFixture
{
protected:
    std::unique_ptr<TProject> Open(const std::string& bytes)
    {
        Project.reset();
        Session().Reset();
        std::istringstream in(bytes, std::ios::binary);
        return ReadProjectFromStream(in);
    }
    // An input of the legacy_objects target (a version byte, then the object part) behind its header.
    std::unique_ptr<TProject> OpenLegacy(const std::string& input)
    {
        return Open(fuzz::LegacyHeader(static_cast<uint8_t>(input.at(0))) + input.substr(1));
    }
};

TEST_F(DamagedProjectReproducersTest, EachReproducerReadsUpToItsDamagedRecordAndIsSoundBesides)
{
    for (const fuzz::TDamagedProject& damaged : fuzz::DamagedProjects()) {
        SCOPED_TRACE(damaged.FileName);
        const std::string file = ReproducerBytes(damaged.FileName);
        ASSERT_FALSE(file.empty()) << "the reproducer is missing";
        const std::vector<fuzz::TStreamRecord> records = fuzz::StreamRecords(file);
        ASSERT_FALSE(records.empty());
        // Files of format 32 end with their objects; a file written now ends with the mark behind them.
        const std::size_t rest = file.size() - records.back().End;
        EXPECT_TRUE(rest == 0 || rest == 1 + 4 + ProgramVersionText.size() + 1)
            << "the stream runs to the end of the file";
        for (const fuzz::TFieldDamage& damage : damaged.Damage) {
            const std::size_t offset = fuzz::DamageOffset(file, damage);
            ASSERT_NE(offset, std::string::npos) << "field " << damage.Key << " of record kind " << damage.Kind;
            EXPECT_EQ(file.substr(offset, damage.Damaged.size()), damage.Damaged) << "field " << damage.Key;
        }
        // Sound at the damaged fields, the file opens: nothing else in it is out of date.
        const std::string sound = fuzz::WithFields(file, damaged, false);
        {
            std::unique_ptr<TProject> project = Open(sound);
            ASSERT_NE(project, nullptr);
            EXPECT_TRUE(project->LoadOK) << "stopped at byte " << project->LoadStoppedAt;
        }
        if (damaged.Loads) {
            // The 12000 x 12000 map is opened by the replay only: its bitmap takes 576 MB.
            if (damaged.Damage.empty() || damaged.Damage.front().Kind >= 0) {
                std::unique_ptr<TProject> project = Open(file);
                ASSERT_NE(project, nullptr);
                EXPECT_TRUE(project->LoadOK) << "stopped at byte " << project->LoadStoppedAt;
            }
            continue;
        }
        // Damaged, the read stops at the end of the first damaged record, having read all before it; a value
        // refused for what it is names its own byte.
        const fuzz::TStreamRecord* record = fuzz::FirstRecordOfKind(records, damaged.Damage.front().Kind);
        ASSERT_NE(record, nullptr);
        std::unique_ptr<TProject> project = Open(file);
        ASSERT_NE(project, nullptr);
        EXPECT_FALSE(project->LoadOK);
        EXPECT_EQ(project->LoadStoppedAt,
                  static_cast<int64_t>(damaged.RefusedAtDamagedByte ? fuzz::DamageOffset(file, damaged.Damage.front())
                                                                    : record->End));
    }
}

TEST_F(DamagedProjectReproducersTest, TheLabelReproducerOpensWithAllItsLines)
{
    std::unique_ptr<TProject> project = Open(ReproducerBytes("label-of-13000-description-lines.vsx"));
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(project->LoadOK);
    const TLocationLabel* label = nullptr;
    for (TMapObject* object : MapObjectList().Items())
        if (auto* found = dynamic_cast<TLocationLabel*>(object))
            label = found;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Description.size(), fuzz::DescriptionLines);
}

TEST_F(DamagedProjectReproducersTest, TheMapReproducerGivesTheLargestMap)
{
    const std::string file = ReproducerBytes("largest-map-12000-by-12000.vsx");
    ASSERT_GE(file.size(), 34u);
    int32_t size[2] = {0, 0};
    std::memcpy(size, file.data() + fuzz::MapSizeOffset, sizeof size);
    EXPECT_EQ(size[0], 12000);
    EXPECT_EQ(size[1], 12000);
}

TEST_F(DamagedProjectReproducersTest, TheFilesFromBeforeThePointPlatformsFieldsAreRefusedCleanly)
{
    int refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ReproducerFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("predates-platform-fields-", 0) != 0)
            continue;
        SCOPED_TRACE(name);
        std::unique_ptr<TProject> project = Open(ReproducerBytes(name));
        EXPECT_TRUE(project == nullptr || !project->LoadOK);
        ++refused;
    }
    EXPECT_EQ(refused, 7);
}

TEST_F(DamagedProjectReproducersTest, EachOldFormatReproducerStopsAtItsDamagedRecordAndIsSoundBesides)
{
    for (const fuzz::TLegacyDamagedProject& damaged : fuzz::LegacyDamagedProjects()) {
        SCOPED_TRACE(damaged.FileName);
        const fuzz::TLegacyProject written = fuzz::LegacyDamagedProjectBytes(damaged);
        EXPECT_EQ(ReproducerBytes(damaged.FileName, "legacy_objects"), written.Input)
            << "the reproducer is not the one the list makes: write it anew";
        {
            std::unique_ptr<TProject> project = OpenLegacy(fuzz::LegacyDamagedProjectBytes(damaged, true).Input);
            ASSERT_NE(project, nullptr);
            EXPECT_TRUE(project->LoadOK) << "stopped at byte " << project->LoadStoppedAt;
        }
        std::unique_ptr<TProject> project = OpenLegacy(written.Input);
        ASSERT_NE(project, nullptr);
        EXPECT_FALSE(project->LoadOK);
        // Refused just after the damaged geometry (the input's version byte is no part of the file).
        const std::size_t header = fuzz::LegacyHeader(fuzz::LegacyReproducerVersion).size();
        EXPECT_EQ(project->LoadStoppedAt,
                  static_cast<int64_t>(header + written.MoveablePartEnd.at(KindCode(damaged.Kind)) - 1));
    }
}

TEST_F(DamagedProjectReproducersTest, TheOldFormatSeedsOpenWithEveryObjectTheyHold)
{
    for (int32_t version : fuzz::LegacySeedVersions) {
        SCOPED_TRACE(version);
        std::unique_ptr<TProject> project = OpenLegacy(fuzz::LegacyOwnedObjects(version).Input);
        ASSERT_NE(project, nullptr);
        EXPECT_TRUE(project->LoadOK) << "stopped at byte " << project->LoadStoppedAt;
        for (TKind kind : {TKind::ProjectStatus, TKind::Clock, TKind::MapSurface, TKind::RotationPoint,
                           TKind::MapGrid, TKind::Compass})
            EXPECT_NE(FindMapObjectOfKind(kind), nullptr) << "kind " << int(KindCode(kind));
    }
}

// Found by the fuzzer: the compass, or the map grid's origin, at (-24000, -24000), the bound of stored
// positions, and the rotation point at the opposite bound. The files open; at the rotation point, 48,000
// pixels away on each axis, the compass is not hit and the grid keeps its name.
TEST_F(DamagedProjectReproducersTest, TheFarPointReproducersOpenAndTheirFarPointsMissTheCompassAndTheOrigin)
{
    struct TCase
    {
        const char* File;
        TKind Far;
    };
    for (const TCase& c : {TCase{"compass-hit-test-overflow-point-48000-pixels-away.vsx", TKind::Compass},
                           TCase{"map-grid-hit-test-overflow-point-48000-pixels-away.vsx", TKind::MapGrid}}) {
        SCOPED_TRACE(c.File);
        std::unique_ptr<TProject> project = Open(ReproducerBytes(c.File));
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(project->LoadOK) << "stopped at byte " << project->LoadStoppedAt;
        auto* far = dynamic_cast<TMoveableMapObject*>(FindMapObjectOfKind(c.Far));
        ASSERT_NE(far, nullptr);
        EXPECT_EQ(far->Position, (TPoint{-24000, -24000}));
        const TPoint pointer = project->RotationPoint->Position;
        ASSERT_EQ(pointer, (TPoint{24000, 24000}));
        EXPECT_TRUE(project->Compass->Visible) << "the hit test measures the distance";
        EXPECT_FALSE(project->Compass->HitTest(pointer.x, pointer.y));
        project->MapGrid->HitTest(pointer.x, pointer.y);
        EXPECT_EQ(project->MapGrid->Name, "Map Grid");
    }
}

} // namespace
} // namespace vortisan::test
