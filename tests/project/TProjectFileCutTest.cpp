// A saved project cut short: nothing marks the end of a record, so the reader finds the cut where it
// shows. A field or a field header that runs past the end, or a record begun in the last bytes, refuses
// the file at the byte where that field or record begins ("damaged at byte N"); a file that ends between
// two fields of its last record, whose missing values have defaults, or without the end mark behind its
// objects, opens with a word that names the file and the byte, and the project is marked changed. No cut
// is read as if the file were whole.
#include "project/ConfiguredHomeFixture.h"

#include "core/FieldExample.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/RecordObjects.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "platform/ShellView.h"
#include "project/ExampleProjects.h"
#include "project/HeadlessBatch.h"
#include "project/TBatchRunner.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

// Where the records and fields of a saved project lie, found by walking its bytes as they were written:
// the label (int32 length, text), the header (30 bytes, nine flags, two texts), the signature '@', then
// records ('|', kind) of fields ('*' key(2) length(1), or '+' key(2) length(4), then the data), and the end
// mark behind them.
struct TLayout
{
    struct TField
    {
        std::size_t Marker = 0; // where the field begins
        std::size_t End = 0; // just after its data
    };
    std::vector<std::size_t> Records; // where each record's marker lies
    std::vector<TField> Fields;
    std::size_t ObjectsEnd = 0; // where the end mark begins
};

std::uint32_t Little(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, size);
    return value;
}

TLayout LayoutOf(const std::string& file)
{
    TLayout layout;
    std::size_t at = 4 + Little(file, 0, 4); // the label
    at += 30 + 9; // the header's fields and its category flags
    for (int text = 0; text < 2; ++text)
        at += 4 + Little(file, at, 4);
    EXPECT_EQ(file.at(at), '@');
    ++at;
    while (at < file.size()) {
        const char marker = file[at];
        if (marker == '|') {
            layout.Records.push_back(at);
            at += 2;
            continue;
        }
        if (marker != '*' && marker != '+')
            break;
        const bool longForm = marker == '+';
        const std::size_t header = longForm ? 7 : 4;
        const std::size_t end = at + header + Little(file, at + 3, longForm ? 4 : 1);
        layout.Fields.push_back({at, end});
        at = end;
    }
    layout.ObjectsEnd = at;
    // The end mark: the byte 0, then the program's version text (int32 length, characters, NUL).
    EXPECT_EQ(file.size() - at, 1 + 4 + ProgramVersionText.size() + 1);
    return layout;
}

class TProjectFileCutTest : public ConfiguredHomeFixture
{
protected:
    static std::string FileBytes(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The field example as saved.
    std::string FieldExampleBytes()
    {
        std::vector<std::string> written;
        std::string error;
        EXPECT_TRUE(WriteExampleProjects(Folder + "examples", written, error, {FieldExample()})) << error;
        Session().Reset();
        return FileBytes(Folder + "examples/" + FieldExampleProjectName);
    }
    // What opening the file at the path gives: null when it did not load, with the reason in `problem`;
    // else the project, the messages shown while it was read in `told`.
    std::unique_ptr<TProject> Open(const std::string& path, std::string& problem, std::vector<std::string>& told)
    {
        Session().Reset();
        HeadlessPrompter prompts;
        PrompterScope scope(prompts);
        std::unique_ptr<TProject> project = OpenProjectFile(path);
        for (const auto& message : prompts.Messages())
            told.push_back(message.Text);
        problem.clear();
        if (project == nullptr || !project->LoadOK) {
            problem = ProjectLoadProblem(project.get());
            project.reset();
            Session().Reset();
        }
        return project;
    }

    HeadlessShellView View;
    ShellViewScope ViewScope{View};
};

// The field example's objects end with the pivot's record: the moveable object's fields (all needed),
// then the pivot's eight doubles of 12 bytes each (marker, key, length, 8 bytes), each with a default:
// base angle, delta angle, angle, its cosine and sine, base scale, scale ratio and scale. Before them the
// moveable object's exact position, a point of two doubles: a field of 20 bytes. The end mark follows. A
// cut of 1 or 10 bytes of the objects ends inside the scale's field, 50 inside the cosine's, 100 inside the
// exact position (which keeps 12 of its 16 bytes: the y of (100.0, 100.0) read as 0.0), 300 inside the
// root's fields: each is refused at the byte where the field that the cut reaches begins. 12 bytes take
// the scale whole and 96 every value of the pivot: the file ends between two fields without its end mark,
// and opens with the word; 516 bytes leave only the pivot's marker and kind, a record begun where no
// record fits, refused at the end of the record before it.
TEST_F(TProjectFileCutTest, AFieldExampleCutShortIsRefusedAtTheFieldItReachesOrNamedWhereItEnds)
{
    const std::string whole = FieldExampleBytes();
    ASSERT_FALSE(HasFailure());
    const TLayout layout = LayoutOf(whole);
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(layout.Fields.size(), 9u);
    const std::size_t pivot = layout.Records.back();
    EXPECT_EQ(whole.substr(pivot, 2), std::string("|\x07", 2)) << "the pivot's record is the last";
    EXPECT_EQ(layout.ObjectsEnd - layout.Fields[layout.Fields.size() - 9].End, 96u) << "eight doubles of 12 bytes";

    // The field in which the file of `length` bytes ends, when it ends inside one.
    const auto cutField = [&layout](std::size_t length) -> const TLayout::TField* {
        for (const TLayout::TField& field : layout.Fields)
            if (field.Marker < length && length < field.End)
                return &field;
        return nullptr;
    };
    enum class Outcome { Refused, Named };
    struct TCut
    {
        std::size_t Bytes;
        Outcome Expected;
    };
    const TCut cuts[] = {{1, Outcome::Refused},  {10, Outcome::Refused}, {12, Outcome::Named},
                         {50, Outcome::Refused}, {96, Outcome::Named},   {100, Outcome::Refused},
                         {300, Outcome::Refused}, {516, Outcome::Refused}};
    for (const TCut& cut : cuts) {
        SCOPED_TRACE(std::to_string(cut.Bytes) + " bytes cut");
        const std::size_t length = layout.ObjectsEnd - cut.Bytes;
        const std::string path = Folder + "examples/cut" + std::to_string(cut.Bytes) + ".vsx";
        std::ofstream(path, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(length));
        std::string problem;
        std::vector<std::string> told;
        std::unique_ptr<TProject> project = Open(path, problem, told);
        if (cut.Expected == Outcome::Refused) {
            EXPECT_EQ(project, nullptr);
            const TLayout::TField* field = cutField(length);
            // A record begun in the last bytes is refused at the end of the record before it.
            const std::size_t at = field != nullptr ? field->Marker : pivot;
            EXPECT_EQ(problem, "damaged at byte " + std::to_string(at));
            EXPECT_TRUE(told.empty());
            continue;
        }
        ASSERT_NE(project, nullptr) << problem;
        ASSERT_EQ(told.size(), 1u);
        const std::string pivotName = project->RotationPoint->GetDisplayName();
        const std::string missing = ", which were given their defaults, and without its end mark: any objects";
        EXPECT_EQ(told[0],
                  "The project file \"" + path + "\" ends at byte " + std::to_string(length) +
                      " without the last values of " + pivotName + missing + " saved after " + pivotName +
                      " are missing.");
        EXPECT_TRUE(project->IsModified()) << "closing asks whether to save what the file did not hold";
        project.reset();
        Session().Reset();
    }

    // The whole file opens without a word.
    const std::string path = Folder + "examples/whole.vsx";
    std::ofstream(path, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size()));
    std::string problem;
    std::vector<std::string> told;
    const std::unique_ptr<TProject> project = Open(path, problem, told);
    ASSERT_NE(project, nullptr) << problem;
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(project->IsModified());
}

// The same field example cut at every length from the last field of the record before the pivot's to the
// whole less one byte (some 540 files, opened one by one: a sweep): each is refused, or opened with the
// word and marked changed.
class TProjectFileCutDamageTest : public TProjectFileCutTest
{};

TEST_F(TProjectFileCutDamageTest, EveryCutOfTheLastRecordsIsRefusedOrNamed)
{
    const std::string whole = FieldExampleBytes();
    ASSERT_FALSE(HasFailure());
    const TLayout layout = LayoutOf(whole);
    ASSERT_FALSE(HasFailure());
    const std::size_t pivot = layout.Records.back();
    std::size_t from = pivot;
    for (const TLayout::TField& field : layout.Fields)
        if (field.End == pivot)
            from = field.Marker;
    ASSERT_LT(from, pivot);
    int named = 0;
    for (std::size_t length = from; length < whole.size(); ++length) {
        const std::string path = Folder + "examples/cut.vsx";
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(whole.data(), static_cast<std::streamsize>(length));
        std::string problem;
        std::vector<std::string> told;
        const std::unique_ptr<TProject> project = Open(path, problem, told);
        EXPECT_TRUE(project == nullptr || (told.size() == 1 && project->IsModified()))
            << whole.size() - length << " bytes cut open as if whole";
        named += project != nullptr ? 1 : 0;
    }
    // The pivot's eight values of 12 bytes, each with a default: a cut at each of their starts is named;
    // so is a cut behind the pivot's last value, where the end mark begins, and each of the 12 inside it.
    EXPECT_EQ(named, 8 + 1 + 12);
}

// A batch run takes a cut file as the window does: refused and named in the batch log with the byte, or
// run with the word in both logs. A new project's objects end with the pivot's record too.
TEST_F(TProjectFileCutTest, ABatchRunNamesTheCutInItsLogs)
{
    {
        TProject project(800, 600);
        std::string error;
        ASSERT_TRUE(SaveProjectFile(project, Folder + "New.vsx", &error)) << error;
    }
    Session().Reset();
    const std::string whole = FileBytes(Folder + "New.vsx");
    const TLayout layout = LayoutOf(whole);
    ASSERT_FALSE(layout.Records.empty());
    ASSERT_EQ(whole.substr(layout.Records.back(), 2), std::string("|\x07", 2));
    for (const std::size_t cut : {std::size_t{1}, std::size_t{12}})
        std::ofstream(Folder + "Cut" + std::to_string(cut) + ".vsx", std::ios::binary)
            .write(whole.data(), static_cast<std::streamsize>(layout.ObjectsEnd - cut));
    std::ofstream(Folder + "run.vsq", std::ios::binary) << "Cut1.vsx\r\nCut12.vsx\r\n";
    EXPECT_EQ(RunHeadlessBatch(*Configuration, Folder + "run.vsq"), 2);

    const auto lines = [](const std::string& text) {
        std::vector<std::string> found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            found.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
        return found;
    };
    const auto has = [](const std::vector<std::string>& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    const std::vector<std::string> batchLog = lines(FileBytes(Folder + "BatchFileLog.dat"));
    const std::vector<std::string> simulationLog = lines(FileBytes(Folder + "SimulationLog.log"));
    // One byte of the objects cut: the file ends inside the pivot's scale, whose field begins 12 bytes before
    // the end of the objects.
    const std::size_t scale = layout.ObjectsEnd - 12;
    const std::string refused = "    '" + Folder + "Cut1.vsx': damaged at byte " + std::to_string(scale) + ".";
    EXPECT_TRUE(has(batchLog, refused)) << ::testing::PrintToString(batchLog);
    EXPECT_TRUE(has(simulationLog, refused));
    const std::string told = "The project file \"" + Folder + "Cut12.vsx\" ends at byte " + std::to_string(scale) +
        " without the last values of Pivot/Rescale Point, which were given their defaults, and without its end "
        "mark: any objects saved after Pivot/Rescale Point are missing.";
    EXPECT_TRUE(has(simulationLog, "Vortisan: " + told)) << ::testing::PrintToString(simulationLog);
    // The batch log says it under the project's line, before the run's own lines.
    const auto running = std::find(batchLog.begin(), batchLog.end(), "Running project '" + Folder + "Cut12.vsx'.");
    ASSERT_NE(running, batchLog.end()) << ::testing::PrintToString(batchLog);
    ASSERT_NE(running + 1, batchLog.end());
    EXPECT_EQ(running[1], "    " + told);
}

class TProjectFileRecordEndTest : public ProjectFixture
{};

// Opening tells of a last record that took defaults after its last field, and of fields no reader took: a
// file the program wrote has neither. The record of every object of a project with one object of each kind
// a tool places, and the objects every project owns, is read back alone; none gives a default after the
// last field it found, leaves a field unread or is found damaged, so that a whole file never opens with a
// word whatever object its list ends with.
TEST_F(TProjectFileRecordEndTest, NoRecordTheProgramWritesLacksItsLastValues)
{
    ASSERT_NO_FATAL_FAILURE(PlaceObjectsOfEveryTool(*Project));
    const std::vector<TMapObject*> objects = MapObjectList().Items();
    ASSERT_GT(objects.size(), 40u);
    for (const TMapObject* object : objects) {
        SCOPED_TRACE(object->GetQualifiedName());
        std::stringstream bytes;
        {
            TProjectStream out(Project.get(), bytes);
            out.WriteSignature();
            out.WriteObject(*object);
        }
        bytes.seekg(0);
        TProjectStream in(Project.get(), bytes);
        bool loadOK = true;
        int made = 0;
        in.ReadProject(
            [&made](TProjectStream& stream, uint8_t kind) {
                made += CreateObjectOfKind(stream.Project, stream, kind) != nullptr ? 1 : 0;
                return made > 0;
            },
            loadOK);
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(loadOK);
        EXPECT_EQ(in.TrailingDefaults, 0);
        EXPECT_EQ(in.DamagedAt, -1);
        EXPECT_EQ(in.UnreadFieldTotal, 0u) << "a value no reader takes is lost at the next save";
        Project->LoadOK = true;
    }
}

} // namespace
} // namespace vortisan::test
