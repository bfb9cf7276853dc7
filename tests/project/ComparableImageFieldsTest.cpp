// A dialog's image of an object taking what a run changed while the dialog was open: the object as the
// dialog opened (base), as the run began (before, holding the user's changes so far) and as it ended
// (after). The result is the base with the run's change and without the user's. The images are made by
// hand: '@', then per object '|' and its kind, then its fields as '*', key (two bytes), length, data.
#include "project/ComparableImageFields.h"

#include "mapobjects/TProjectStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct TField
{
    std::uint16_t Key;
    std::string Data;
};

struct TObject
{
    int Id;
    std::vector<TField> Fields;
    // Where the object lives, as a number: its id unless it took the address of another.
    int Address = 0;
};

TComparableKey KeyOf(const TObject& object)
{
    const int address = object.Address != 0 ? object.Address : object.Id;
    return {reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x1000 + 16 * address)), object.Id};
}

std::shared_ptr<TComparableObjects> ImageOf(const std::vector<TObject>& objects)
{
    auto image = std::make_shared<TComparableObjects>();
    std::ostream out(&image->Image);
    out.put(static_cast<char>(TProjectStream::SignatureByte));
    for (const TObject& object : objects) {
        out.flush();
        image->Starts.push_back(image->Image.Size());
        image->Keys.push_back(KeyOf(object));
        out.put(static_cast<char>(TProjectStream::ObjectMarker));
        out.put(static_cast<char>(7));
        for (const TField& field : object.Fields) {
            out.put(static_cast<char>(TProjectStream::ShortFieldMarker));
            out.put(static_cast<char>(field.Key & 0xFF));
            out.put(static_cast<char>(field.Key >> 8));
            out.put(static_cast<char>(field.Data.size()));
            out.write(field.Data.data(), static_cast<std::streamsize>(field.Data.size()));
        }
    }
    out.flush();
    image->Starts.push_back(image->Image.Size());
    return image;
}

// One object's bytes (the only object of the image).
std::string ObjectBytes(const TObject& object)
{
    const std::shared_ptr<TComparableObjects> image = ImageOf({object});
    return image->Image.Joined().substr(image->Starts[0]);
}

struct TPatchCase
{
    const char* Case;
    TObject Base;
    TObject Before;
    TObject After;
    // Whether the three lay out their fields alike, and the patched object when they do.
    bool Patched;
    TObject Expected;
};

TEST(ComparableImageFieldsTest, AnObjectTakesTheFieldsTheRunChangedAndKeepsTheUsers)
{
    const std::vector<TPatchCase> cases = {
        {"an object only the run changed takes the run's bytes",
         {1, {{0, "a"}, {1, "x"}}},
         {1, {{0, "a"}, {1, "x"}}},
         {1, {{0, "a"}, {1, "y"}}},
         true,
         {1, {{0, "a"}, {1, "y"}}}},
        // The user set field 0 to "b", the run field 1 to "y": only the run's field is taken.
        {"an object both changed takes the run's fields alone",
         {1, {{0, "a"}, {1, "x"}}},
         {1, {{0, "b"}, {1, "x"}}},
         {1, {{0, "b"}, {1, "y"}}},
         true,
         {1, {{0, "a"}, {1, "y"}}}},
        // The run's field grew longer: the fields after it follow it.
        {"a field the run lengthened shifts nothing of the user's",
         {1, {{0, "a"}, {1, "x"}, {2, "p"}}},
         {1, {{0, "bb"}, {1, "x"}, {2, "p"}}},
         {1, {{0, "bb"}, {1, "xyz"}, {2, "p"}}},
         true,
         {1, {{0, "a"}, {1, "xyz"}, {2, "p"}}}},
        // Fields laid out otherwise (the user added one): the user's object cannot be split.
        {"an object whose fields differ in layout is not split",
         {1, {{0, "a"}}},
         {1, {{0, "a"}, {3, "u"}}},
         {1, {{0, "z"}, {3, "u"}}},
         false,
         {}},
    };
    for (const TPatchCase& patch : cases) {
        SCOPED_TRACE(patch.Case);
        std::string patched;
        ASSERT_EQ(PatchedObjectFields(ObjectBytes(patch.Base), ObjectBytes(patch.Before), ObjectBytes(patch.After),
                                      patched),
                  patch.Patched);
        if (patch.Patched) {
            EXPECT_EQ(patched, ObjectBytes(patch.Expected));
        }
    }
}

// After a run, an object differs from the dialog's opening only in a field the run had made (its value
// before the run differs from the opening's) and the dialog's edit reset: no change of the user's.
TEST(ComparableImageFieldsTest, AnObjectSameButForRunMadeFieldsDiffersOnlyWhereTheRunHadChangedIt)
{
    const std::string rest = ObjectBytes({1, {{0, "a"}, {1, "r"}}});
    const std::string then = ObjectBytes({1, {{0, "a"}, {1, "s"}}});
    EXPECT_TRUE(SameObjectButForRunMadeFields(rest, then, ObjectBytes({1, {{0, "a"}, {1, "r"}}})));
    EXPECT_FALSE(SameObjectButForRunMadeFields(rest, then, ObjectBytes({1, {{0, "b"}, {1, "s"}}})))
        << "a field the run had not made";
    EXPECT_FALSE(SameObjectButForRunMadeFields(rest, then, ObjectBytes({1, {{0, "a"}, {1, "s"}, {2, "n"}}})))
        << "fields laid out otherwise";
}

} // namespace
