// Owner locks tell a copy of the program that still runs from one that died: a lock whose owner runs is
// never taken over, one whose owner has ended is; the running copies of a home are counted apart from
// those that ended without cleaning up.
#include "DeadOwner.h"

#include "platform/OwnerLock.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class OwnerLockTest : public ::testing::Test
{
protected:
    std::string PathOf(const std::string& name) const { return (Dir.path() + "/").toStdString() + name; }
    static bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }
    QTemporaryDir Dir;
};

TEST_F(OwnerLockTest, OnlyALockWithoutALiveOwnerIsTakenOver)
{
    OwnerLock live(PathOf("live.lock"));
    ASSERT_TRUE(live.Lock());
    PlantDeadOwnersLock(PathOf("dead.lock"));
    struct Case
    {
        const char* What;
        std::string Path;
        bool TakenOver;
    };
    const Case cases[] = {
        {"an owner that runs", PathOf("live.lock"), false},
        {"an owner that has ended", PathOf("dead.lock"), true},
        {"no owner at all", PathOf("none.lock"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        auto lock = TakeOverUnlessOwned(c.Path);
        EXPECT_EQ(lock != nullptr, c.TakenOver);
        if (lock != nullptr) {
            EXPECT_TRUE(lock->Held());
            lock.reset();
            EXPECT_FALSE(Exists(c.Path)) << "letting go removes the lock file";
        }
    }
    EXPECT_TRUE(live.Held());
    EXPECT_TRUE(Exists(PathOf("live.lock")));
    live.Unlock();
    EXPECT_FALSE(Exists(PathOf("live.lock")));
}

TEST_F(OwnerLockTest, ACopyStillRunningIsNoUncleanEndButACopyThatDiedIs)
{
    const std::string home = PathOf("home/");
    auto first = std::make_unique<RunningCopies>(home);
    ASSERT_TRUE(first->Entered());
    EXPECT_EQ(first->EndedUncleanly(), 0);
    EXPECT_EQ(first->OthersRunning(), 0);
    {
        RunningCopies second(home);
        ASSERT_TRUE(second.Entered());
        EXPECT_EQ(second.EndedUncleanly(), 0) << "the first copy runs";
        EXPECT_EQ(second.OthersRunning(), 1);
    }
    const std::string left = home + RunningCopies::FolderName + "/elsewhere.lock";
    PlantDeadOwnersLock(left);
    {
        RunningCopies third(home);
        EXPECT_EQ(third.EndedUncleanly(), 1);
        EXPECT_EQ(third.OthersRunning(), 1);
        EXPECT_FALSE(Exists(left)) << "the dead copy's lock is cleared";
    }
    first.reset();
    EXPECT_TRUE(QDir(QString::fromStdString(home + RunningCopies::FolderName)).isEmpty()) << "clean ends leave nothing";
    RunningCopies after(home);
    EXPECT_EQ(after.EndedUncleanly(), 0);
    EXPECT_EQ(after.OthersRunning(), 0);
}

} // namespace
