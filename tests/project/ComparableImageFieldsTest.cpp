// A dialog's image of the project taking what a run changed while the dialog was open: the image as the
// dialog opened (base), the project as the run began (before, holding the user's changes so far) and as
// it ended (after). The result is the base with the run's change and without the user's. The images are
// made by hand: '@', then per object '|' and its kind, then its fields as '*', key (two bytes), length,
// data.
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

struct TPatchCase
{
    const char* Case;
    std::vector<TObject> Base;
    std::vector<TObject> Before;
    std::vector<TObject> After;
    std::vector<TObject> Expected;
};

TEST(ComparableImageFieldsTest, TheBaseTakesTheRunsChangeAndKeepsOutTheUsers)
{
    const std::vector<TPatchCase> cases = {
        {"an object only the run changed takes the run's bytes",
         {{1, {{0, "a"}, {1, "x"}}}},
         {{1, {{0, "a"}, {1, "x"}}}},
         {{1, {{0, "a"}, {1, "y"}}}},
         {{1, {{0, "a"}, {1, "y"}}}}},
        // The user set field 0 to "b", the run field 1 to "y": only the run's field is taken.
        {"an object both changed takes the run's fields alone",
         {{1, {{0, "a"}, {1, "x"}}}},
         {{1, {{0, "b"}, {1, "x"}}}},
         {{1, {{0, "b"}, {1, "y"}}}},
         {{1, {{0, "a"}, {1, "y"}}}}},
        // The run's field grew longer: the fields after it follow it.
        {"a field the run lengthened shifts nothing of the user's",
         {{1, {{0, "a"}, {1, "x"}, {2, "p"}}}},
         {{1, {{0, "bb"}, {1, "x"}, {2, "p"}}}},
         {{1, {{0, "bb"}, {1, "xyz"}, {2, "p"}}}},
         {{1, {{0, "a"}, {1, "xyz"}, {2, "p"}}}}},
        // Fields laid out otherwise (the user added one): the user's object cannot be split; it stays as
        // the base holds it.
        {"an object whose fields differ in layout stays as the base holds it",
         {{1, {{0, "a"}}}},
         {{1, {{0, "a"}, {3, "u"}}}},
         {{1, {{0, "z"}, {3, "u"}}}},
         {{1, {{0, "a"}}}}},
        {"an object the run made joins after the one it followed",
         {{1, {{0, "a"}}}, {2, {{0, "c"}}}},
         {{1, {{0, "a"}}}, {2, {{0, "c"}}}},
         {{1, {{0, "a"}}}, {5, {{0, "n"}}}, {2, {{0, "c"}}}},
         {{1, {{0, "a"}}}, {5, {{0, "n"}}}, {2, {{0, "c"}}}}},
        {"an object the run made first comes first",
         {{1, {{0, "a"}}}},
         {{1, {{0, "a"}}}},
         {{5, {{0, "n"}}}, {1, {{0, "a"}}}},
         {{5, {{0, "n"}}}, {1, {{0, "a"}}}}},
        {"an object the run removed leaves",
         {{1, {{0, "a"}}}, {2, {{0, "c"}}}},
         {{1, {{0, "a"}}}, {2, {{0, "c"}}}},
         {{1, {{0, "a"}}}},
         {{1, {{0, "a"}}}}},
        // The user removed object 2 and made object 6 before the run: the base keeps 2 and lacks 6.
        {"the user's removal and addition stay out",
         {{1, {{0, "a"}}}, {2, {{0, "c"}}}},
         {{1, {{0, "a"}}}, {6, {{0, "m"}}}},
         {{1, {{0, "q"}}}, {6, {{0, "m"}}}},
         {{1, {{0, "q"}}}, {2, {{0, "c"}}}}},
        // Object 9 took the address of object 1, which is gone: it is another object.
        {"an object at the address of one that is gone is another",
         {{1, {{0, "a"}}}},
         {{1, {{0, "a"}}}},
         {{9, {{0, "a"}}, 1}},
         {{9, {{0, "a"}}, 1}}},
    };
    for (const TPatchCase& patch : cases) {
        SCOPED_TRACE(patch.Case);
        const std::shared_ptr<const TComparableObjects> patched =
            PatchedWithRun(*ImageOf(patch.Base), *ImageOf(patch.Before), *ImageOf(patch.After));
        ASSERT_NE(patched, nullptr);
        const std::shared_ptr<TComparableObjects> expected = ImageOf(patch.Expected);
        EXPECT_EQ(patched->Image.Joined(), expected->Image.Joined());
        EXPECT_EQ(patched->Starts, expected->Starts);
        EXPECT_TRUE(patched->Keys == expected->Keys);
    }
}

TEST(ComparableImageFieldsTest, ImagesWithoutTheirObjectsKeysAreRefused)
{
    const std::shared_ptr<TComparableObjects> whole = ImageOf({{1, {{0, "a"}}}});
    TComparableObjects keyless;
    std::ostream(&keyless.Image) << whole->Image.Joined();
    keyless.Starts = whole->Starts;
    EXPECT_EQ(PatchedWithRun(keyless, *whole, *whole), nullptr);
    EXPECT_EQ(PatchedWithRun(*whole, keyless, *whole), nullptr);
    EXPECT_EQ(PatchedWithRun(*whole, *whole, keyless), nullptr);
}

} // namespace
