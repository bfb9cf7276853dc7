// What Copy and Paste do with the kinds, walking the registry: Copy takes an object exactly when its
// kind's record is Copyable, and Paste makes of each copyable kind, placed by its tools, one more object
// whose record reads back as the original's but for its name, its ids and its place. A new kind is
// checked without anyone listing it; each failure names the kind.
#include "ScratchFiles.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/RecordObjects.h"
#include "mapobjects/RecordRoundTrip.h"
#include "project/ReopenedProject.h"

#include "dispersion/TPointSource.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "project/ComparableImageFields.h"
#include "project/TMapTools.h"
#include "shapes/ImagePicture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

// The fields a copy starts afresh, though two objects placed apart hold them alike: a point source's
// rate-valid flags, since a copy has reported no rate yet (its rates given or solved anew).
const std::set<std::pair<std::string, int>> FieldsACopyStartsAfresh{
    {"TPointSource", TPointSource::ClassID * TProjectStream::FieldKeyMultiplier + 1}};

// A field as two records hold it: its place among the record's fields and its bytes.
struct TFieldBytes
{
    std::size_t Object = 0;
    std::uint16_t Key = 0;
    std::string Data;
    bool operator==(const TFieldBytes&) const = default;
};

class CopyableKindsTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        QImage white(40, 20, QImage::Format_RGB32);
        white.fill(Qt::white);
        const std::vector<uint8_t> bytes = EncodeBitmapFile(white);
        std::ofstream(Picture, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override
    {
        std::remove(Picture.c_str());
        ProjectFixture::TearDown();
    }

    // The tools that place a kind, each as a person places with it (a drag, clicks or a free hand from
    // `at`, a press at it, a press with a picture chosen); those that import a file of polygons are left
    // to their own tests.
    static std::vector<uint8_t> PlacingTools()
    {
        std::vector<uint8_t> tools = DragPlacingTools();
        for (int code = 1; code < 256; ++code) {
            const TMapToolInfo* info = FindMapTool(static_cast<uint8_t>(code));
            if (info != nullptr && info->Placing == TPlacingKind::ImageAtPress)
                tools.push_back(static_cast<uint8_t>(code));
        }
        return tools;
    }
    TMapObject* PlaceWith(uint8_t tool, TPoint at)
    {
        const TMapToolInfo& info = *FindMapTool(tool);
        if (info.Placing != TPlacingKind::ImageAtPress)
            return PlaceByDrag(*Project, info, tool, at);
        TPlacement placement;
        placement.Project = Project.get();
        placement.Tool = tool;
        placement.First = at;
        placement.Second = at;
        placement.ImageFileName = Picture;
        return TKindRegistry::Instance().Place(placement);
    }
    void SelectAlone(TMapObject* object)
    {
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        object->SetSelected(true);
    }
    // The object's fields as its record holds them.
    std::vector<TFieldBytes> FieldsOf(TMapObject& object)
    {
        const std::string bytes = WriteRecord(Project.get(), object);
        std::vector<TImageField> fields;
        EXPECT_TRUE(ImageFields(bytes, fields)) << object.Name;
        std::vector<TFieldBytes> held;
        for (const TImageField& field : fields)
            held.push_back(TFieldBytes{field.Object, field.Key, bytes.substr(field.Start, field.Length)});
        return held;
    }

    const std::string Picture = ScratchPath("copyable-kinds.bmp");
};

TEST_F(CopyableKindsTest, CopyTakesAnObjectExactlyWhenItsKindIsCopyable)
{
    int copyable = 0;
    int place = 0;
    for (const uint8_t tool : PlacingTools()) {
        const TMapToolInfo& info = *FindMapTool(tool);
        TMapObject* placed = PlaceWith(tool, TPoint{20 + (place % 10) * 60, 20 + (place / 10) * 55});
        ++place;
        ASSERT_NE(placed, nullptr) << info.PaletteName;
        const TKindRecord* record = TKindRegistry::Instance().Find(placed->Kind);
        ASSERT_NE(record, nullptr) << info.PaletteName;
        SelectAlone(placed);
        Project->CopySelection();
        const std::vector<TMapObject*>& listed = Session().Project.CopyList;
        const bool taken = listed.size() == 1 && listed.front() == placed;
        EXPECT_EQ(taken, record->Has(TKindTrait::Copyable))
            << record->ClassName << (taken ? " is copied, though its record is not Copyable"
                                           : " is not copied, though its record is Copyable");
        EXPECT_EQ(View.IsMenuItemEnabled("CopyMI"), record->Has(TKindTrait::Copyable)) << record->ClassName;
        copyable += record->Has(TKindTrait::Copyable) ? 1 : 0;
    }
    // A point source, the drawn shapes and an imported picture.
    EXPECT_GE(copyable, 10);
}

// A copy is of its original's kind and of the kind's family, whatever kind it is: the copy of every
// kind a tool places that makes copies (Clone) is.
TEST_F(CopyableKindsTest, TheCopyOfEveryKindIsOfItsKindAndItsFamily)
{
    int copies = 0;
    int place = 0;
    for (const uint8_t tool : PlacingTools()) {
        TMapObject* placed = PlaceWith(tool, TPoint{20 + (place % 10) * 60, 20 + (place / 10) * 55});
        ++place;
        ASSERT_NE(placed, nullptr) << FindMapTool(tool)->PaletteName;
        const TKindRecord* record = TKindRegistry::Instance().Find(placed->Kind);
        ASSERT_NE(record, nullptr) << FindMapTool(tool)->PaletteName;
        TMapObject* copy = placed->Clone();
        if (copy == nullptr)
            continue;
        ++copies;
        EXPECT_EQ(copy->Kind, placed->Kind) << record->ClassName;
        EXPECT_EQ(int(copy->Family), int(record->Family)) << record->ClassName << "'s copy is of another family";
        copy->RequestDeletion(true);
        Project->ProcessMessages();
    }
    // The instrument platforms and the profile plot among them.
    EXPECT_GE(copies, 15);
}

// Each copyable kind, placed by each of its tools: the paste puts one more of the kind where the paste
// point is, and saved and reopened the copy's record holds what the original's does, but in the fields
// in which two objects of the kind placed apart differ too (their names, ids and places).
TEST_F(CopyableKindsTest, APastedCopyOfEveryCopyableKindReadsBackAsItsOriginalButForNameIdsAndPlace)
{
    struct TPlaced
    {
        const TKindRecord* Record;
        int32_t Original = 0;
        int32_t Apart = 0;
        int32_t Copy = 0;
    };
    std::vector<TPlaced> placed;
    int row = 0;
    for (const uint8_t tool : PlacingTools()) {
        const TKindRecord* record = TKindRegistry::Instance().Find(FindMapTool(tool)->Kind);
        if (record == nullptr || !record->Has(TKindTrait::Copyable))
            continue;
        const TPoint at{40, 20 + 45 * row};
        ++row;
        TMapObject* original = PlaceWith(tool, at);
        TMapObject* apart = PlaceWith(tool, TPoint{at.x + 200, at.y});
        ASSERT_TRUE(original != nullptr && apart != nullptr) << record->ClassName;
        const int before = CountOfKind(original->Kind);
        std::set<TMapObject*> present(List().Items().begin(), List().Items().end());

        SelectAlone(original);
        Project->CopySelection();
        Project->AnchorPos = TPoint{at.x + 400, at.y + 10};
        Project->PasteSelection();
        Project->ProcessMessages();
        TMapObject* copy = nullptr;
        for (TMapObject* object : List().Items())
            if (!present.contains(object) && object->Kind == original->Kind)
                copy = object;
        EXPECT_EQ(CountOfKind(original->Kind), before + 1) << record->ClassName << ": a paste makes one copy";
        ASSERT_NE(copy, nullptr) << record->ClassName << " is not pasted: its Clone makes no copy";
        EXPECT_EQ(copy->ScreenPosition, Project->AnchorPos) << record->ClassName << "'s copy is not at the paste point";
        placed.push_back(TPlaced{record, original->ObjectId, apart->ObjectId, copy->ObjectId});
    }
    ASSERT_GE(placed.size(), 10u) << "a point source, the drawn shapes and an imported picture";

    ASSERT_NO_FATAL_FAILURE(SaveAndReopen(Project));
    for (const TPlaced& each : placed) {
        const std::string name = each.Record->ClassName;
        TMapObject* original = FindMapObjectById(each.Original);
        TMapObject* apart = FindMapObjectById(each.Apart);
        TMapObject* copy = FindMapObjectById(each.Copy);
        ASSERT_TRUE(original != nullptr && apart != nullptr) << name;
        ASSERT_NE(copy, nullptr) << name << "'s copy is not in the project reopened";
        const std::vector<TFieldBytes> held = FieldsOf(*original);
        const std::vector<TFieldBytes> other = FieldsOf(*apart);
        const std::vector<TFieldBytes> copied = FieldsOf(*copy);
        ASSERT_EQ(other.size(), held.size()) << name << ": two objects placed apart write other fields";
        ASSERT_EQ(copied.size(), held.size()) << name << "'s copy writes other fields than its original";
        for (std::size_t i = 0; i < held.size(); ++i) {
            ASSERT_EQ(copied[i].Key, held[i].Key) << name << "'s copy writes other fields than its original";
            const int key = static_cast<int16_t>(held[i].Key);
            if (copied[i].Data != held[i].Data && other[i].Data == held[i].Data &&
                !FieldsACopyStartsAfresh.contains({name, key})) {
                const int field = (key % TProjectStream::FieldKeyMultiplier + TProjectStream::FieldKeyMultiplier) %
                    TProjectStream::FieldKeyMultiplier;
                ADD_FAILURE() << name << "'s copy differs from its original in field " << field << " of class ID "
                              << (key - field) / TProjectStream::FieldKeyMultiplier << " (in its part "
                              << held[i].Object << "), which is no name, id or place";
            }
        }
    }
}

} // namespace
} // namespace vortisan::test
