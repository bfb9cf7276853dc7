// The framing of a project file damaged as a cut, a flipped byte or a repeated part damages it: nothing the
// file held is lost without a word. A damaged file is refused, naming the byte ("damaged at byte N"), or
// opens with a word that says what it lacked and is marked changed; and what opens saves a file that opens
// again as it was. The files that showed the faults (tests/fuzz/reproducers/project_file: a label, a cable,
// and a text box placed after the pivot) are read here as they were found, and a project that holds one
// object of every kind a tool places is damaged at every place its framing gives.
#include "../fuzz/DamagedProjects.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/RecordObjects.h"

#include "mapobjects/TKind.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/Prompter.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vortisan::test {
namespace {

using fuzz::TStreamRecord;

const std::filesystem::path Reproducers =
    std::filesystem::path(VORTISAN_TEST_DATA) / ".." / "fuzz" / "reproducers" / "project_file";

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The key of the stored kind, the root's field 15.
constexpr std::uint16_t StoredKindKey = ClassIDs::TMapObject * TProjectStream::FieldKeyMultiplier + 15;

const TStreamRecord::TField* FieldOf(const TStreamRecord& record, std::uint16_t key)
{
    for (const TStreamRecord::TField& field : record.Fields)
        if (field.Key == key)
            return &field;
    return nullptr;
}

class TProjectFileFramingTest : public ProjectFixture
{
protected:
    static constexpr const char* FileName = "damaged.vsx";

    // What opening the bytes gave: the project (in `Project`) or, refused, why; the messages shown.
    struct TOpening
    {
        bool Opened = false;
        std::string Problem;
        std::vector<std::string> Told;
    };
    TOpening Open(const std::string& bytes)
    {
        Project.reset();
        Session().Reset();
        HeadlessPrompter prompts;
        PrompterScope scope(prompts);
        std::istringstream in(bytes, std::ios::binary);
        Project = ReadProjectFromStream(in, FileName);
        TOpening opening;
        for (const auto& message : prompts.Messages())
            opening.Told.push_back(message.Text);
        opening.Opened = Project != nullptr && Project->LoadOK;
        if (!opening.Opened) {
            opening.Problem = ProjectLoadProblem(Project.get());
            Project.reset();
            Session().Reset();
        }
        return opening;
    }
    // The open project as it saves, on a fixed date.
    std::string Saved()
    {
        Session().Program.SaveDateSource = fuzz::FixedSaveTime;
        std::ostringstream out(std::ios::binary);
        EXPECT_TRUE(WriteProjectToStream(*Project, out));
        return out.str();
    }
    // A new project with a text box placed by its tool: its record follows the pivot's, the last.
    std::string TextBoxLast()
    {
        const std::uint8_t tool = ToolCode(TMapTool::TextBox);
        EXPECT_NE(PlaceByDrag(*Project, *FindMapTool(tool), tool, TPoint{300, 200}), nullptr);
        return Saved();
    }
    std::vector<TMapObject*> ObjectsOfKind(TKind kind) const
    {
        std::vector<TMapObject*> found;
        for (TMapObject* object : MapObjectList().Items())
            if (object->Kind == kind)
                found.push_back(object);
        return found;
    }

    // What a saved file holds, record by record: the kind and each field's key and length.
    struct TRecordShape
    {
        int Kind = 0;
        std::vector<std::pair<std::uint16_t, std::size_t>> Fields;
        bool operator==(const TRecordShape&) const = default;
    };
    static std::vector<TRecordShape> Shapes(const std::string& file)
    {
        std::vector<TRecordShape> shapes;
        for (const TStreamRecord& record : fuzz::StreamRecords(file)) {
            shapes.push_back({record.Kind, {}});
            for (const TStreamRecord::TField& field : record.Fields)
                shapes.back().Fields.emplace_back(field.Key, field.Length);
        }
        return shapes;
    }

    // A damaged file either is refused naming a byte of it, or opens with a word and marked changed, and
    // then saves a file that opens without a word and saves the same records again: the damage costs
    // nothing more.
    void ExpectRefusedOrTold(const std::string& damaged)
    {
        const TOpening opening = Open(damaged);
        if (!opening.Opened) {
            const std::string prefix = "damaged at byte ";
            ASSERT_EQ(opening.Problem.rfind(prefix, 0), 0u) << opening.Problem;
            EXPECT_LE(std::stoll(opening.Problem.substr(prefix.size())), static_cast<long long>(damaged.size()));
            EXPECT_TRUE(opening.Told.empty()) << opening.Told.front();
            return;
        }
        EXPECT_FALSE(opening.Told.empty()) << "opened as if whole";
        EXPECT_TRUE(Project->IsModified()) << "opened as if whole";
        const std::string saved = Saved();
        const TOpening again = Open(saved);
        ASSERT_TRUE(again.Opened) << "the saved file is refused: " << again.Problem;
        EXPECT_TRUE(again.Told.empty()) << again.Told.front();
        EXPECT_FALSE(Project->IsModified());
        // Saved again, it holds the same records with the same fields: the damage took nothing more.
        // (Values an object works out afresh when it opens may differ.)
        const std::vector<TRecordShape> before = Shapes(saved);
        const std::vector<TRecordShape> after = Shapes(Saved());
        EXPECT_EQ(after.size(), before.size()) << "records saved, then saved again";
        for (std::size_t r = 0; r < std::min(before.size(), after.size()); ++r)
            if (!(after[r] == before[r])) {
                ADD_FAILURE() << "saved again, record " << r << " (kind " << before[r].Kind
                              << ") lost or changed fields";
                break;
            }
    }
};

// ---- The stored kind -------------------------------------------------------------------------------------

// The label of whole-label-text-box-cable.vsx is the record at byte 5538 (kind 47); its stored kind, the
// root's field 15 (key 46 x 200 + 15 = 9215: ff 23), begins at byte 5628: '*', the key, the length 1 at
// 5631, the kind 2f at 5632. The fuzz finding gave that field the length 0: the byte 2f stands between two
// fields and begins none (the label kept kind 1 and its save made a file the program refused). Its kind
// made the text box's (51), or its record's kind made the text box's, the object would be made, and saved,
// as a kind other than its record's; the field given length 0 and its byte taken out, the label would keep
// whatever kind it held before its field was read. Each is refused at the byte.
TEST_F(TProjectFileFramingTest, AStoredKindOtherThanItsRecordsOrShortOfItsByteIsRefusedThere)
{
    const std::string whole = FileBytes(Reproducers / "whole-label-text-box-cable.vsx");
    ASSERT_EQ(whole.size(), 27921u);
    ASSERT_EQ(whole.substr(5538, 2), "|\x2f");
    ASSERT_EQ(whole.substr(5628, 5), std::string("*\xff\x23\x01\x2f", 5));
    const std::string textBox(1, static_cast<char>(KindCode(TKind::TextBox)));
    ASSERT_EQ(textBox, "\x33");
    struct TCase
    {
        const char* What;
        std::string Bytes;
        std::int64_t At;
    };
    std::string kindOfATextBox = whole;
    kindOfATextBox.replace(5632, 1, textBox);
    std::string recordOfATextBox = whole;
    recordOfATextBox.replace(5539, 1, textBox);
    std::string shortField = whole;
    shortField.replace(5631, 2, std::string(1, '\0'));
    const TCase cases[] = {
        {"the length 0 as found", FileBytes(Reproducers / "stored-kind-of-a-label-given-length-zero.vsx"), 5632},
        {"the stored kind a text box's", kindOfATextBox, 5632},
        {"the record's kind a text box's", recordOfATextBox, 5632},
        {"the field of length 0 without its byte", shortField, 5628},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TOpening opening = Open(c.Bytes);
        EXPECT_FALSE(opening.Opened);
        EXPECT_EQ(opening.Problem, "damaged at byte " + std::to_string(c.At));
    }

    // Whole, the file opens without a word with its label a label and one text box.
    const TOpening opening = Open(whole);
    ASSERT_TRUE(opening.Opened) << opening.Problem;
    EXPECT_TRUE(opening.Told.empty());
    EXPECT_FALSE(Project->IsModified());
    EXPECT_EQ(ObjectsOfKind(TKind::LocationLabel).size(), 1u);
    EXPECT_EQ(ObjectsOfKind(TKind::TextBox).size(), 1u);
}

// ---- The end of the objects ------------------------------------------------------------------------------

// text-box-last-cut-before-its-line-count.vsx is the same file (of format 32, which has no end mark) cut
// at 27881, before the field that counts the text box's lines: the box reads its lines only when the count
// is there, and went without them as without a value with a default. It opens with the word for a last
// record cut short, marked changed.
TEST_F(TProjectFileFramingTest, ATextBoxCutBeforeItsLineCountIsToldAndMarked)
{
    const TOpening opening = Open(FileBytes(Reproducers / "text-box-last-cut-before-its-line-count.vsx"));
    ASSERT_TRUE(opening.Opened) << opening.Problem;
    ASSERT_EQ(opening.Told.size(), 1u);
    EXPECT_EQ(opening.Told[0],
              "The project file \"damaged.vsx\" ends at byte 27881 without the last values of "
              "Text Box 1: they were given their defaults.");
    EXPECT_TRUE(Project->IsModified());
}

// A file of today's format ends with a mark after its objects: one saved with a text box placed after the
// pivot, cut where the box's record begins, would otherwise open as a whole file without the box. It opens
// with a word naming the byte and the last object read, marked changed; so does a file cut inside its end
// mark, which lost nothing else. The whole file opens without a word. (The same cut of
// whole-label-text-box-cable.vsx is refused: its cable leads to the box.)
TEST_F(TProjectFileFramingTest, AFileCutAtARecordsStartOrInItsEndMarkIsTold)
{
    const std::string whole = TextBoxLast();
    const std::vector<TStreamRecord> records = fuzz::StreamRecords(whole);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records.back().Kind, KindCode(TKind::TextBox));
    ASSERT_EQ(records[records.size() - 2].Kind, KindCode(TKind::RotationPoint));
    // The end mark: the byte 0, then the program's version text (length, characters, NUL).
    const std::size_t objectsEnd = records.back().End;
    EXPECT_EQ(whole.size() - objectsEnd, 1 + 4 + ProgramVersionText.size() + 1);
    EXPECT_EQ(whole.substr(objectsEnd),
              std::string(1, '\0') + static_cast<char>(ProgramVersionText.size() + 1) + std::string(3, '\0') +
                  ProgramVersionText + std::string(1, '\0'));

    const std::size_t textBoxAt = records.back().Begin;
    for (const std::size_t length : {textBoxAt, objectsEnd + 1, whole.size() - 1}) {
        SCOPED_TRACE(length);
        const TOpening opening = Open(whole.substr(0, length));
        ASSERT_TRUE(opening.Opened) << opening.Problem;
        const bool boxCut = length == textBoxAt;
        const std::size_t end = boxCut ? textBoxAt : objectsEnd;
        const std::string last = boxCut ? "Pivot/Rescale Point" : "Text Box 1";
        ASSERT_EQ(opening.Told.size(), 1u);
        EXPECT_EQ(opening.Told[0],
                  "The project file \"damaged.vsx\" ends at byte " + std::to_string(end) + " after " + last +
                      ", without its end mark: any objects saved after " + last + " are missing.");
        EXPECT_TRUE(Project->IsModified());
        EXPECT_EQ(ObjectsOfKind(TKind::TextBox).size(), boxCut ? 0u : 1u);
    }
    const TOpening opening = Open(whole);
    ASSERT_TRUE(opening.Opened) << opening.Problem;
    EXPECT_TRUE(opening.Told.empty());
    EXPECT_FALSE(Project->IsModified());
}

// The text box's marker and kind lost, its fields follow the pivot's as if they were the pivot's own; the
// pivot takes its own and leaves every one of the box's. They are told once, from the first of them, where
// the box's record began, and the project is marked changed: saved, the file holds no box and opens
// without a word.
TEST_F(TProjectFileFramingTest, FieldsNoObjectTookAreToldOnceWithTheirFirstByte)
{
    const std::string whole = TextBoxLast();
    const std::vector<TStreamRecord> records = fuzz::StreamRecords(whole);
    const TStreamRecord& textBox = records.back();
    ASSERT_EQ(textBox.Kind, KindCode(TKind::TextBox));
    ASSERT_GT(textBox.Fields.size(), 40u);
    std::string joined = whole;
    joined.erase(textBox.Begin, 2);
    const TOpening opening = Open(joined);
    ASSERT_TRUE(opening.Opened) << opening.Problem;
    ASSERT_EQ(opening.Told.size(), 1u);
    EXPECT_EQ(opening.Told[0],
              "In the project file \"damaged.vsx\", from byte " + std::to_string(textBox.Begin) + " no object took " +
                  std::to_string(textBox.Fields.size()) + " values: they are left out when the project is saved.");
    EXPECT_TRUE(Project->IsModified());
    EXPECT_TRUE(ObjectsOfKind(TKind::TextBox).empty());
    ExpectRefusedOrTold(joined);
}

// A byte between fields that begins none: a record's marker or a field's marker flipped (the text box's
// and its first field's). The reader would skip it and take the fields after it for the record before, or
// lose the field: it is refused at the byte.
TEST_F(TProjectFileFramingTest, AFlippedMarkerIsRefusedAtItsByte)
{
    const std::string whole = TextBoxLast();
    const std::vector<TStreamRecord> records = fuzz::StreamRecords(whole);
    const TStreamRecord& textBox = records.back();
    for (const std::size_t at : {textBox.Begin, textBox.Fields.front().Marker}) {
        SCOPED_TRACE(at);
        std::string flipped = whole;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        const TOpening opening = Open(flipped);
        EXPECT_FALSE(opening.Opened);
        EXPECT_EQ(opening.Problem, "damaged at byte " + std::to_string(at));
    }
}

// Every record of a kind a project holds once (the kinds' records say which), repeated right after itself,
// is refused at the repeat: the second pivot, grid, compass or atmosphere would be an object that nothing in
// the program finds, saved again with every save.
TEST_F(TProjectFileFramingTest, ARepeatedRecordOfAKindHeldOnceIsRefusedAtTheRepeat)
{
    const std::string whole = Saved();
    int repeated = 0;
    for (const TStreamRecord& record : fuzz::StreamRecords(whole)) {
        if (!KindHasTrait(static_cast<std::uint8_t>(record.Kind), TKindTrait::OnePerProject))
            continue;
        SCOPED_TRACE(record.Kind);
        std::string twice = whole;
        twice.insert(record.End, whole.substr(record.Begin, record.End - record.Begin));
        const TOpening opening = Open(twice);
        EXPECT_FALSE(opening.Opened);
        EXPECT_EQ(opening.Problem, "damaged at byte " + std::to_string(record.End));
        ++repeated;
    }
    // The clock, the status, the map surface, the grid, the compass, the pivot, the atmosphere, its seven
    // fields and its wind model.
    EXPECT_EQ(repeated, 15);
}

// A file appended to itself: its objects end, and more follows: refused where the first copy's objects end.
// The same for a file of format 32, which has no end mark.
TEST_F(TProjectFileFramingTest, AFileAppendedToItselfIsRefusedWhereTheFirstCopysObjectsEnd)
{
    const std::string current = Saved();
    const std::string old = FileBytes(Reproducers / "whole-label-text-box-cable.vsx");
    for (const std::string& whole : {current, old}) {
        const std::size_t objectsEnd = fuzz::StreamRecords(whole).back().End;
        const TOpening opening = Open(whole + whole);
        EXPECT_FALSE(opening.Opened);
        EXPECT_EQ(opening.Problem, "damaged at byte " + std::to_string(objectsEnd));
    }
}

// ---- The sweep -------------------------------------------------------------------------------------------

// A project that holds one object of every kind a tool places, placed as a person places them after making
// the project (so that they follow the pivot), with a text box and a label placed last, damaged at every
// place its framing gives: every record cut where it begins, its marker flipped (into a byte that begins
// nothing, and into a field's marker), its kind made another record's, its stored kind made that kind too,
// and its stored kind's field given the length 0; in the first record of each kind, every field (the first
// of each key: the repeats of one key, a bus's channels or a list's entries, are read alike) cut where it
// begins and its marker's low bit flipped (short and long fields swap); and the objects without their end
// mark. Each damaged file is refused naming a byte, or opens with a word, marked changed, and saves a file
// that opens as it was. Shared out among parts that run side by side.
class TProjectFileFramingDamageTest : public TProjectFileFramingTest, public ::testing::WithParamInterface<int>
{
public:
    static constexpr int Parts = 8;

protected:
    std::string EveryToolProject()
    {
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(800, 600);
        PlaceObjectsOfEveryTool(*Project);
        for (const TMapTool tool : {TMapTool::TextBox, TMapTool::LocationLabel}) {
            const std::uint8_t code = ToolCode(tool);
            EXPECT_NE(PlaceByDrag(*Project, *FindMapTool(code), code, TPoint{700, 500}), nullptr);
        }
        return Saved();
    }

    // The file cut at `At`, or with the `Replaced` bytes there given the bytes `With`.
    struct TDamage
    {
        std::string What;
        std::size_t At = 0;
        bool Cut = false;
        std::size_t Replaced = 0;
        std::string With;
    };
    static std::string Damaged(const std::string& whole, const TDamage& damage)
    {
        if (damage.Cut)
            return whole.substr(0, damage.At);
        std::string file = whole;
        file.replace(damage.At, damage.Replaced, damage.With);
        return file;
    }
    static std::vector<TDamage> FramingDamages(const std::string& whole)
    {
        const std::vector<TStreamRecord> records = fuzz::StreamRecords(whole);
        std::vector<TDamage> damages;
        const auto at = [](const char* what, std::size_t where, int kind) {
            return std::string(what) + " at byte " + std::to_string(where) + " (a record of kind " +
                std::to_string(kind) + ")";
        };
        std::vector<int> kindsSeen;
        for (std::size_t r = 0; r < records.size(); ++r) {
            const TStreamRecord& record = records[r];
            damages.push_back({at("cut", record.Begin, record.Kind), record.Begin, true, 0, {}});
            damages.push_back({at("record marker made '}'", record.Begin, record.Kind), record.Begin, false, 1, "}"});
            damages.push_back({at("record marker made '*'", record.Begin, record.Kind), record.Begin, false, 1, "*"});
            for (std::size_t next = r + 1; next < r + records.size(); ++next) {
                const int other = records[next % records.size()].Kind;
                if (other == record.Kind)
                    continue;
                const std::string kind(1, static_cast<char>(other));
                damages.push_back(
                    {at("record kind made another", record.Begin + 1, record.Kind), record.Begin + 1, false, 1, kind});
                if (const TStreamRecord::TField* stored = FieldOf(record, StoredKindKey)) {
                    damages.push_back(
                        {at("stored kind made another", stored->Data, record.Kind), stored->Data, false, 1, kind});
                    damages.push_back({at("stored kind of length 0", stored->Marker, record.Kind), stored->Marker + 3,
                                       false, 2, std::string(1, '\0')});
                }
                break;
            }
            if (std::find(kindsSeen.begin(), kindsSeen.end(), record.Kind) != kindsSeen.end())
                continue;
            kindsSeen.push_back(record.Kind);
            std::vector<std::uint16_t> keysSeen;
            for (const TStreamRecord::TField& field : record.Fields) {
                if (std::find(keysSeen.begin(), keysSeen.end(), field.Key) != keysSeen.end())
                    continue;
                keysSeen.push_back(field.Key);
                damages.push_back({at("cut before a field", field.Marker, record.Kind), field.Marker, true, 0, {}});
                damages.push_back({at("field marker flipped", field.Marker, record.Kind), field.Marker, false, 1,
                                   std::string(1, static_cast<char>(whole[field.Marker] ^ 0x01))});
            }
        }
        damages.push_back({"cut where the end mark begins", records.back().End, true, 0, {}});
        return damages;
    }
};

TEST_P(TProjectFileFramingDamageTest, EveryCutFlipAndStoredKindIsRefusedOrTold)
{
    const std::string whole = EveryToolProject();
    ASSERT_FALSE(HasFailure());
    const std::vector<TDamage> damages = FramingDamages(whole);
    ASSERT_GT(damages.size(), 1000u);
    for (std::size_t n = 0; n < damages.size(); ++n) {
        if (static_cast<int>(n % Parts) != GetParam())
            continue;
        SCOPED_TRACE(damages[n].What);
        ExpectRefusedOrTold(Damaged(whole, damages[n]));
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Part, TProjectFileFramingDamageTest,
                         ::testing::Range(0, TProjectFileFramingDamageTest::Parts));

} // namespace
} // namespace vortisan::test
