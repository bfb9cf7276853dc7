// Owner locks tell a copy of the program that still runs from one that died: a lock whose owner runs is
// never taken over, one whose owner has ended is, and one of another host once it has not been renewed
// for a while; a holder renews its locks; the running copies of a home are counted apart from those
// that ended without cleaning up.
#include "DeadOwner.h"

#include "platform/OwnerLock.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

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

// A copy on another machine cannot be asked whether it runs: its lock stands while its holder renews it,
// and goes to the first copy that finds it unrenewed for longer than the stated time.
TEST_F(OwnerLockTest, ALockOfAnotherHostIsTakenOverOnlyOnceItHasGoneStale)
{
    struct Case
    {
        const char* What;
        double Age;
        bool TakenOver;
    };
    const Case cases[] = {
        {"renewed a moment ago", 2.0, false},
        {"renewed just within the time", OwnerLock::StaleAfterSeconds - 5.0, false},
        {"not renewed for ten minutes", 600.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = PathOf("node.lock");
        PlantOtherHostsLock(path, c.Age);
        OwnerLock lock(path);
        EXPECT_EQ(lock.Lock(), c.TakenOver);
        if (c.TakenOver) {
            ASSERT_TRUE(lock.TakenOverFrom().has_value());
            const TLockHolder& from = *lock.TakenOverFrom();
            EXPECT_EQ(from.Host, OtherHost);
            EXPECT_EQ(from.ProcessId, 4711);
            EXPECT_NEAR(from.Age, c.Age, 60.0);
            const std::string told = LockTakenOverText(path, from);
            const std::string age = "not renewed for " + std::to_string(static_cast<long long>(from.Age)) + " s";
            for (const std::string& part : {path, OtherHost, std::string("4711"), age})
                EXPECT_NE(told.find(part), std::string::npos) << told << " lacks " << part;
            lock.Unlock();
        } else {
            ASSERT_TRUE(lock.KeptBy().has_value());
            EXPECT_EQ(lock.KeptBy()->Host, OtherHost);
            EXPECT_TRUE(Exists(path)) << "a live copy's lock stays";
            QFile::remove(QString::fromStdString(path));
        }
    }
}

// The holder's renewal is what keeps its lock from going stale; a lock another copy has taken over is
// not renewed in that copy's name.
TEST_F(OwnerLockTest, AHolderRenewsItsLocksButNotOneTakenFromIt)
{
    const auto makeOld = [](const std::string& path) {
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    };
    OwnerLock held(PathOf("held.lock"));
    ASSERT_TRUE(held.Lock());
    makeOld(held.Path());
    ASSERT_GT(LockHolder(held.Path())->Age, 1e8);
    RenewHeldLocks();
    EXPECT_LT(LockHolder(held.Path())->Age, 60.0);

    OwnerLock lost(PathOf("lost.lock"));
    ASSERT_TRUE(lost.Lock());
    PlantOtherHostsLock(lost.Path(), 1e9); // another copy's now
    RenewHeldLocks();
    EXPECT_GT(LockHolder(lost.Path())->Age, 1e8);
}

TEST_F(OwnerLockTest, ACopyOnAnotherHostCountsAsRunningUntilItsLockGoesStale)
{
    const std::string home = PathOf("home/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home + RunningCopies::FolderName)));
    const std::string running = home + RunningCopies::FolderName + "/node-17-1.lock";
    const std::string dead = home + RunningCopies::FolderName + "/node-17-2.lock";
    PlantOtherHostsLock(running, 3.0);
    PlantOtherHostsLock(dead, 3600.0);
    RunningCopies copy(home);
    ASSERT_TRUE(copy.Entered());
    EXPECT_EQ(copy.OthersRunning(), 1);
    EXPECT_EQ(copy.EndedUncleanly(), 1);
    EXPECT_TRUE(Exists(running));
    EXPECT_FALSE(Exists(dead));
    ASSERT_EQ(copy.Notes().size(), 1u);
    EXPECT_EQ(copy.Notes()[0].find("The lock \"" + dead + "\" of host " + OtherHost), 0u) << copy.Notes()[0];
}

} // namespace
