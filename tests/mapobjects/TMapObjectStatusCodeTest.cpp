// The three status-code sets of a map object and the project totals beside the object list: each total
// is the sum of the counts of the enabled, registered objects, whichever of the three sets moves.
#include "MapObjectFixtures.h"

using vortisan::test::ProjectFixture;
using vortisan::test::TTestObject;

namespace {

struct TCodeKind
{
    const char* Name;
    void (TMapObject::*Set)(int, bool);
    int32_t TMapObject::*Count;
    int32_t (*Total)();
};

const TCodeKind CodeKinds[] = {
    {"errors", &TMapObject::SetErrorCode, &TMapObject::ErrorCount, GetProjectErrorCount},
    {"warnings", &TMapObject::SetWarningCode, &TMapObject::WarningCount, GetProjectWarningCount},
    {"notices", &TMapObject::SetNoticeCode, &TMapObject::NoticeCount, GetProjectNoticeCount},
};

class TMapObjectStatusCodeTest : public ProjectFixture
{
protected:
    TTestObject* Make() { return new TTestObject(Project.get(), TPoint{10, 10}); }
};

TEST_F(TMapObjectStatusCodeTest, EachSetMovesItsTotalOnlyOnARealChangeOfAnEnabledObject)
{
    for (const TCodeKind& k : CodeKinds) {
        SCOPED_TRACE(k.Name);
        TTestObject* a = Make();
        const int32_t total0 = k.Total();

        (a->*k.Set)(9, true);
        (a->*k.Set)(9, true); // already set
        (a->*k.Set)(246, true); // the last code of the set
        (a->*k.Set)(247, true); // beyond the set: ignored
        (a->*k.Set)(30, false); // not set
        EXPECT_EQ(a->*k.Count, 2);
        EXPECT_EQ(k.Total(), total0 + 2);

        (a->*k.Set)(9, false);
        EXPECT_EQ(a->*k.Count, 1);
        EXPECT_EQ(k.Total(), total0 + 1);

        Project->DeleteObject(a, true);
        EXPECT_EQ(k.Total(), total0) << "a deleted object takes its count with it";
    }
}

TEST_F(TMapObjectStatusCodeTest, CodesOfADisabledObjectCountOnlyFromItsEnabling)
{
    for (const TCodeKind& k : CodeKinds) {
        SCOPED_TRACE(k.Name);
        TTestObject* a = Make();
        a->ShowsNotEnabledNotice = false; // keeps notice 4 out of the count
        a->SetEnabled(false);
        const int32_t total0 = k.Total();

        (a->*k.Set)(12, true);
        (a->*k.Set)(13, true);
        EXPECT_EQ(a->*k.Count, 2);
        EXPECT_EQ(k.Total(), total0);

        a->SetEnabled(true);
        EXPECT_EQ(k.Total(), total0 + 2);
        (a->*k.Set)(13, false);
        EXPECT_EQ(k.Total(), total0 + 1);
        a->SetEnabled(false);
        EXPECT_EQ(k.Total(), total0);

        // Deleting a disabled object leaves the totals alone.
        Project->DeleteObject(a, true);
        EXPECT_EQ(k.Total(), total0);
    }
}

TEST_F(TMapObjectStatusCodeTest, NoticeFourFollowsTheEnabledFlagOnlyWhenTheObjectShowsIt)
{
    TTestObject* shows = Make();
    TTestObject* silent = Make();
    silent->ShowsNotEnabledNotice = false;
    shows->SetNoticeCode(9, true);
    const int32_t notices0 = GetProjectNoticeCount();

    shows->SetEnabled(false);
    silent->SetEnabled(false);
    EXPECT_TRUE(shows->NoticeCodes.Has(NotEnabledNotice));
    EXPECT_EQ(shows->NoticeCount, 2);
    EXPECT_FALSE(silent->NoticeCodes.Has(NotEnabledNotice));
    EXPECT_EQ(silent->NoticeCount, 0);
    EXPECT_EQ(GetProjectNoticeCount(), notices0 - 1) << "notice 9 is off the total, notice 4 never on it";

    shows->SetEnabled(true);
    EXPECT_FALSE(shows->NoticeCodes.Has(NotEnabledNotice));
    EXPECT_EQ(shows->NoticeCount, 1);
    EXPECT_EQ(GetProjectNoticeCount(), notices0);
}

} // namespace
