/*
 * Checks which kind codes the object factory can build, and how a load reacts when a kind or an
 * end mark is refused. The first test compares the kind table and the factory with hand-kept sets
 * of codes; the later ones push small in-memory streams through the loaders and look at the
 * returned object and at Project->LoadOK. The factory is a single shared instance, so a kind
 * registered by one test has to be removed again before that test ends.
 */
#include "MapObjectFixtures.h"

#include "mapobjects/TObjectFactory.h"
#include "mapobjects/TProjectStream.h"

#include <set>
#include <sstream>

using vortisan::test::ProjectFixture;
using vortisan::test::TTestObject;

namespace {

class TObjectFactoryTest : public ProjectFixture
{
};

// The kind table: codes with a class, codes only legacy files may hold, codes only tagged files may hold.
const std::set<int> NoClass{0, 1, 23, 32, 53, 67};
const std::set<int> LegacyOnly{29};
const std::set<int> TaggedOnly{17, 54, 55, 56, 58, 59, 60, 61, 62, 63, 64, 65, 66, 68, 69, 70, 71, 72, 73, 74, 75};
// Codes whose class or stand-in exists in this build.
const std::set<int> Built{2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 18, 19, 24, 25, 33, 38, 47, 51, 57, 59, 60, 61, 62, 63, 64, 65, 66, 68};
// Built codes whose records of legacy files are not read yet.
const std::set<int> LegacyPending{};

TEST_F(TObjectFactoryTest, EveryKindCodeGetsTheTablesAnswer)
{
    TObjectFactory& factory = TObjectFactory::Instance();
    // An int counter is needed: a uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int code = 0; code <= 255; ++code) {
        const auto kind = static_cast<uint8_t>(code);
        const TKindInfo* info = FindKindInfo(kind);
        const bool inTable = code >= 2 && code <= 75 && !NoClass.contains(code);
        // An ASSERT, so that a code missing from the table stops the test before info is
        // dereferenced below.
        ASSERT_EQ(info != nullptr, inTable) << code;
        if (inTable) {
            EXPECT_EQ(info->Tagged, !LegacyOnly.contains(code)) << code;
            EXPECT_EQ(info->Legacy, !TaggedOnly.contains(code)) << code;
        }
        // Being in the table is not enough: 17 has an entry but is not in Built, so both answers
        // are false, while 59 can be created from tagged files only.
        EXPECT_EQ(factory.CanCreateTagged(kind), Built.contains(code)) << code;
        EXPECT_EQ(factory.CanCreateLegacy(kind),
                  Built.contains(code) && !TaggedOnly.contains(code) && !LegacyPending.contains(code))
            << code;
    }
    EXPECT_STREQ(FindKindInfo(38)->ClassName, "TPointSource");
}

TEST_F(TObjectFactoryTest, AKindWithoutClassIsRefusedAndFailsTheLoad)
{
    std::stringstream empty;
    TProjectStream stream(Project.get(), empty);
    // Four reasons for refusal: 22 is in the table but not built, 29 is legacy only, 53 has no
    // class and 200 lies beyond the table.
    for (uint8_t kind : {uint8_t{22}, uint8_t{29}, uint8_t{53}, uint8_t{200}}) {
        // Set anew each round, because the refusal before it left the flag false.
        Project->LoadOK = true;
        EXPECT_EQ(CreateObjectOfKind(Project.get(), stream, kind), nullptr) << int(kind);
        EXPECT_FALSE(Project->LoadOK) << int(kind);
    }
}

TEST_F(TObjectFactoryTest, TheLegacyLoaderRefusesUnknownCodesWithoutFailingTheLoad)
{
    std::stringstream bytes(std::string("\x11", 1)); // 17: a chart recorder never came from legacy files
    TLegacyStream legacy(Project.get(), bytes);
    EXPECT_EQ(ReadLegacyObject(Project.get(), legacy), nullptr);
    EXPECT_TRUE(Project->LoadOK);
}

TEST_F(TObjectFactoryTest, TheEndMarkMustBeV)
{
    std::stringstream bytes("VX");
    TLegacyStream legacy(Project.get(), bytes);
    EXPECT_TRUE(ReadObjectEndMark(legacy));
    EXPECT_TRUE(Project->LoadOK);
    // The first call consumed the V, so this one meets the X.
    EXPECT_FALSE(ReadObjectEndMark(legacy));
    EXPECT_FALSE(Project->LoadOK);
}

TEST_F(TObjectFactoryTest, TestKindsTakePrecedenceUntilRemoved)
{
    auto* original = new TTestObject(Project.get(), TPoint{5, 6}, "Probe");
    std::stringstream file;
    {
        TProjectStream out(Project.get(), file);
        out.BeginObject(original->Kind);
        original->Write(out);
    }
    TObjectFactory& factory = TObjectFactory::Instance();
    factory.RegisterTestKind(TTestObject::TestKind, TObjectFactory::Tagged<TTestObject>);
    EXPECT_TRUE(factory.CanCreateTagged(TTestObject::TestKind));

    // Read the record back as a second object, behind a signature byte.
    TMapObject* created = nullptr;
    // BeginObject and Write put no signature in front, and ReadProject fails without one.
    std::stringstream whole(std::string("@") + file.str());
    TProjectStream reader(Project.get(), whole);
    bool loadOK = true;
    reader.ReadProject(
        [&](TProjectStream& s, uint8_t kind) {
            created = CreateObjectOfKind(s.Project, s, kind);
            return created != nullptr;
        },
        loadOK);
    // Removed before the first ASSERT below, which would leave the test early and keep the kind
    // registered for later tests.
    factory.RemoveTestKind(TTestObject::TestKind);
    EXPECT_FALSE(factory.CanCreateTagged(TTestObject::TestKind));
    ASSERT_TRUE(loadOK);
    ASSERT_NE(created, nullptr);
    // The copy is read while the original still exists: its name gains a number, but ObjectId and
    // the channel's Id stay as recorded.
    EXPECT_EQ(created->Name, "Probe 1");
    EXPECT_EQ(created->ObjectId, original->ObjectId);
    EXPECT_EQ(created->ScreenPosition, (TPoint{5, 6}));
    EXPECT_EQ(created->GetChannelCount(), 2);
    EXPECT_EQ(created->GetChannel(0)->Label, "Input (m/s)");
    EXPECT_EQ(created->GetChannel(0)->Id, original->GetChannel(0)->Id);
}

} // namespace
