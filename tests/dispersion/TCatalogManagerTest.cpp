// The catalog manager: the list cache, folder scans that drop broken files, lookups, generation on
// behalf of a model, deleting, the review at the program's end and the text listing.
#include "CatalogFixtures.h"
#include "DeadOwner.h"

#include "dispersion/TCatalogManager.h"
#include "platform/DialogService.h"
#include "platform/OwnerLock.h"
#include "project/TSession.h"
#include "project/ProgramDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace vortisan::test;
namespace fs = std::filesystem;

class TCatalogManagerTest : public CatalogTest
{
protected:
    TCatalogManagerTest()
    {
        fs::create_directories(Scratch.Path / "local");
        fs::create_directories(Scratch.Path / "disc");
    }
    std::string Local() const { return Scratch.Folder() + "local/"; }
    std::string Disc() const { return Scratch.Folder() + "disc/"; }

    // A valid catalog file with `records` touchdowns.
    void PutCatalog(const std::string& folder, const std::string& name, TCatalogSpecifier header, int records = 5)
    {
        WriteFile(folder + name, CatalogBytes(header, SomeRecords(records)));
    }
    std::unique_ptr<TCatalogManager> Manager(bool normal = true, bool disc = true)
    {
        auto manager = std::make_unique<TCatalogManager>(Local(), disc ? Disc() : std::string(), normal);
        manager->RunActive = [] { return true; };
        return manager;
    }
    // "list.dat" for the entries, with their checks after them.
    static std::string ListBytes(const std::vector<TCatalogSpecifier>& entries)
    {
        std::string bytes = "S";
        Append(bytes, static_cast<int32_t>(entries.size()));
        bytes += 'F';
        for (const TCatalogSpecifier& entry : entries) {
            std::vector<uint8_t> header;
            entry.WriteHeader(header, true);
            bytes += 'S' + std::string(header.begin(), header.end()) + 'F';
        }
        bytes += "CSUM";
        Append(bytes, static_cast<int32_t>(entries.size()));
        for (const TCatalogSpecifier& entry : entries) {
            bytes += entry.RecordsChecksum ? '\1' : '\0';
            Append(bytes, entry.RecordsChecksum.value_or(0));
        }
        return bytes;
    }
    static std::vector<std::string> Names(const TCatalogManager& m)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < m.StoredCount(); ++i)
            names.push_back(m.StoredCatalog(i).FileName);
        return names;
    }
};

TEST_F(TCatalogManagerTest, TheListCacheKeepsTheOrderOfTheStoredCatalogs)
{
    PutCatalog(Local(), "b.tdc", DefaultSpecifier(), 64); // 64 x 16 = 1024 bytes: 1 KB from the cache
    PutCatalog(Local(), "a.tdc", DefaultSpecifier(), 3);
    {
        auto manager = Manager();
        EXPECT_EQ(Names(*manager), (std::vector<std::string>{"a.tdc", "b.tdc"}));
        EXPECT_EQ(manager->StoredCatalog(1).Size, 2) << "from the folder: (89 + 1024 + 1023)/1024";
        manager->DeleteCatalog(&manager->StoredCatalog(0));
        PutCatalog(Local(), "a.tdc", DefaultSpecifier(), 3); // back on disc, but no longer listed
    }
    const std::string list = ReadFile(Local() + "list.dat");
    // 'S', n = 1, 'F', then 'S', int32 6, "b.tdc\0", 89 header bytes, 'F'; then the checks of the records
    // that older readers never reach: "CSUM", int32 1, and for b.tdc, never read, 0 (not known) and 8 zeros.
    ASSERT_EQ(list.size(), 6u + 1 + 4 + 6 + 89 + 1 + 4 + 4 + 9);
    EXPECT_EQ(list.substr(0, 1), "S");
    EXPECT_EQ(list[5], 'F');
    EXPECT_EQ(list.substr(11, 6), std::string("b.tdc\0", 6));
    EXPECT_EQ(list.substr(107), std::string("CSUM\1\0\0\0", 8) + std::string(9, '\0'));
    auto again = Manager();
    EXPECT_EQ(Names(*again), (std::vector<std::string>{"b.tdc"})) << "the cache is trusted after a normal end";
    EXPECT_EQ(again->StoredCatalog(0).Size, 1) << "from the cache: 64 x 16 / 1024";
    EXPECT_EQ(again->StoredCatalog(0).Folder, Local());
}

TEST_F(TCatalogManagerTest, ADamagedListCacheLeadsToAFolderScan)
{
    PutCatalog(Local(), "a.tdc", DefaultSpecifier());
    const auto entry = [](const std::string& name, int32_t length) {
        std::string e = "S";
        Append(e, length);
        e += name;
        e.push_back('\0');
        const auto header = DefaultSpecifier().HeaderBytes();
        e.append(header.begin(), header.end());
        return e + "F";
    };
    const auto list = [](int32_t n, const std::string& entries, char first = 'S', char last = 'F') {
        std::string l(1, first);
        Append(l, n);
        return l + last + entries;
    };
    const std::string other = entry("zz.tdc", 7);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"wrong framing", list(1, other, 'X')},
        {"no entries", list(0, "")},
        {"too many entries", list(50000, other)},
        {"negative count", list(-3, other)},
        {"announces 3, holds 2", list(3, other + entry("yy.tdc", 7))},
        {"a name longer than any file name", list(1, entry(std::string(300, 'n') + ".tdc", 305))},
        {"a name length of two billion", list(1, "S" + std::string("\xff\xff\xff\x7f", 4))},
        {"a name that leaves the folder", list(1, entry("../x.tdc", 9))},
        {"a name that is no catalog", list(1, entry("notes.txt", 10))},
        {"a header with a NaN",
         list(1,
              [&] {
                  std::string e = other;
                  const double nan = std::nan("");
                  std::memcpy(e.data() + 1 + 4 + 7 + 13, &nan, 8);
                  return e;
              }())},
    };
    for (const Case& c : cases) {
        WriteFile(Local() + "list.dat", c.bytes);
        auto manager = Manager(true, false);
        EXPECT_EQ(Names(*manager), (std::vector<std::string>{"a.tdc"})) << c.what;
        EXPECT_FALSE(c.bytes.size() > 6 && manager->Messages.empty()) << c.what;
    }
}

TEST_F(TCatalogManagerTest, AScanDropsBrokenLocalCatalogsButNeverTouchesTheDisc)
{
    PutCatalog(Local(), "good.tdc", DefaultSpecifier());
    const std::string good = CatalogBytes(DefaultSpecifier(), SomeRecords(5));
    WriteFile(Local() + "cut.tdc", good.substr(0, good.size() - 16)); // an interrupted generation
    PutCatalog(Local(), "empty.tdc", DefaultSpecifier(), 0); // complete, without touchdowns
    WriteFile(Local() + "foreign.tdc", "GIF89a and so on");
    WriteFile(Local() + "left.tdc.tmp", good); // a generation that never finished
    WriteFile(Local() + "readme.txt", "kept");
    WriteFile(Disc() + "cut.tdc", good.substr(0, 100));
    PutCatalog(Disc(), "disc.tdc", DefaultSpecifier());

    auto manager = Manager(false); // after an unexpected end the cache is not trusted
    EXPECT_EQ(Names(*manager), (std::vector<std::string>{"good.tdc"}));
    ASSERT_EQ(manager->DiscCount(), 1u);
    EXPECT_EQ(manager->DiscCatalog(0).FileName, "disc.tdc");
    for (const char* gone : {"cut.tdc", "empty.tdc", "foreign.tdc", "left.tdc.tmp"})
        EXPECT_FALSE(fs::exists(Local() + gone)) << gone;
    EXPECT_TRUE(fs::exists(Local() + "readme.txt"));
    EXPECT_TRUE(fs::exists(Disc() + "cut.tdc")) << "the disc is only read";
    EXPECT_EQ(manager->Messages.size(), 4u);
}

// Several copies of the program share the folder: a temporary file is a catalog another copy is making
// while its owner runs, and debris only once the owner has ended (or when it has no owner at all).
TEST_F(TCatalogManagerTest, ARebuildLeavesACatalogBeingMadeByALiveCopyAndRemovesOnlyDebris)
{
    const std::string good = CatalogBytes(DefaultSpecifier(), SomeRecords(5));
    WriteFile(Local() + "live.tdc.tmp", good);
    OwnerLock maker(Local() + "live.tdc.tmp" + TTouchdownGenerator::OwnerSuffix);
    ASSERT_TRUE(maker.Lock());
    WriteFile(Local() + "dead.tdc.tmp", good);
    PlantDeadOwnersLock(Local() + "dead.tdc.tmp" + TTouchdownGenerator::OwnerSuffix);
    WriteFile(Local() + "old.tdc.tmp", good);
    PlantDeadOwnersLock(Local() + "never.tdc.tmp" + TTouchdownGenerator::OwnerSuffix); // died before its file

    auto manager = Manager(false);
    EXPECT_TRUE(fs::exists(Local() + "live.tdc.tmp")) << "its maker runs";
    EXPECT_TRUE(fs::exists(maker.Path()));
    for (const char* gone : {"dead.tdc.tmp", "dead.tdc.tmp.lock", "old.tdc.tmp", "never.tdc.tmp.lock"})
        EXPECT_FALSE(fs::exists(Local() + gone)) << gone;
    EXPECT_TRUE(Names(*manager).empty());
}

// Nodes of a cluster share the folder, each with a home of its own, so a start is usually a normal one
// that trusts the list: still, what a copy on another node left unfinished when it died is cleared once
// its lock has gone unrenewed for longer than the stated time, and the log names the lock, its host and
// its age. What a copy there still makes (its lock renewed) stays.
TEST_F(TCatalogManagerTest, WhatACopyOnAnotherNodeLeftIsClearedOnceItsLockIsStale)
{
    PutCatalog(Local(), "a.tdc", DefaultSpecifier());
    Manager().reset(); // a trusted list
    const std::string good = CatalogBytes(DefaultSpecifier(), SomeRecords(5));
    WriteFile(Local() + "dead.tdc.tmp", good);
    PlantOtherHostsLock(Local() + "dead.tdc.tmp.lock", 3600.0);
    PlantOtherHostsLock(Local() + "never.tdc.tmp.lock", 3600.0); // died before its file was made
    WriteFile(Local() + "making.tdc.tmp", good);
    PlantOtherHostsLock(Local() + "making.tdc.tmp.lock", 2.0);

    auto manager = Manager();
    for (const char* gone : {"dead.tdc.tmp", "dead.tdc.tmp.lock", "never.tdc.tmp.lock"})
        EXPECT_FALSE(fs::exists(Local() + gone)) << gone;
    for (const char* kept : {"making.tdc.tmp", "making.tdc.tmp.lock", "a.tdc"})
        EXPECT_TRUE(fs::exists(Local() + kept)) << kept;
    const auto told = [&](const std::string& start) {
        return std::count_if(manager->Messages.begin(), manager->Messages.end(),
                             [&](const std::string& m) { return m.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(told("The lock \"" + Local() + "dead.tdc.tmp.lock\" of host " + OtherHost +
                   " (process 4711), not renewed for 3"),
              1);
    EXPECT_EQ(told("The lock \"" + Local() + "never.tdc.tmp.lock\" of host " + OtherHost), 1);
    EXPECT_EQ(told("\"" + Local() + "dead.tdc.tmp\", left unfinished by that copy, was deleted."), 1);
    EXPECT_EQ(Names(*manager), (std::vector<std::string>{"a.tdc"}));
}

// The lock of "list.dat" that a copy on another node left when it died is taken over, and the log says
// so; a copy that holds it and stays stuck is waited for only so long, and that is told too. Either
// way the catalogs this copy knows are listed when the lock is had.
TEST_F(TCatalogManagerTest, AListLockOfADeadNodeIsTakenOverAndAWaitGivenUpIsTold)
{
    PutCatalog(Local(), "a.tdc", DefaultSpecifier());
    const std::string lock = Local() + "list.dat.lock";
    {
        auto manager = Manager(false);
        PlantOtherHostsLock(lock, 120.0);
        manager->SaveList();
        ASSERT_TRUE(fs::exists(Local() + "list.dat"));
        EXPECT_FALSE(fs::exists(lock));
        ASSERT_FALSE(manager->Messages.empty());
        EXPECT_EQ(manager->Messages.back().find("The lock \"" + lock + "\" of host " + OtherHost), 0u)
            << manager->Messages.back();
    }
    fs::remove(Local() + "list.dat");
    OwnerLock stuck(lock); // a live copy (this process) that does not let go
    ASSERT_TRUE(stuck.Lock());
    auto manager = Manager(false);
    manager->ListLockWaitMs = 300;
    manager->SaveList();
    EXPECT_FALSE(fs::exists(Local() + "list.dat"));
    ASSERT_FALSE(manager->Messages.empty());
    const std::string told = manager->Messages.back();
    EXPECT_EQ(told.find("The wait for the lock \"" + lock + "\" of process " + std::to_string(::getpid()) +
                        " on this host, renewed "),
              0u)
        << told;
    EXPECT_TRUE(told.ends_with(" was given up after 0.3 s. The catalog list is left to that copy.")) << told;
    manager.reset();
    EXPECT_FALSE(fs::exists(Local() + "list.dat")) << "nothing changed since: the end does not wait again";
}

// A catalog is used only as it was listed: another catalog put under the listed name (other physics,
// or the same cut shorter with its count lowered to match) differs from the list entry's header, and
// records changed in place differ from the check the list keeps. Each is refused, and the reason said.
TEST_F(TCatalogManagerTest, ACatalogIsUsedOnlyAsItWasListed)
{
    const std::vector<TTouchdown> records = SomeRecords(40);
    struct Case
    {
        const char* What;
        std::function<std::string()> Bytes;
        TCatalogFileStatus Status;
    };
    const Case cases[] = {
        {"the listed catalog", [&] { return CatalogBytes(DefaultSpecifier(), records); }, TCatalogFileStatus::Valid},
        {"a catalog of other physics under its name",
         [&] {
             TCatalogSpecifier other = DefaultSpecifier(50000, -20.0);
             other.Zo = 0.0101;
             return CatalogBytes(other, records);
         },
         TCatalogFileStatus::NotAsListed},
        {"records cut with the count lowered to match",
         [&] { return CatalogBytes(DefaultSpecifier(), std::vector<TTouchdown>(records.begin(), records.end() - 10)); },
         TCatalogFileStatus::NotAsListed},
        {"x halved in every second record",
         [&] {
             std::vector<TTouchdown> changed = records;
             for (std::size_t i = 1; i < changed.size(); i += 2)
                 changed[i].X /= 2.0f;
             return CatalogBytes(DefaultSpecifier(), changed);
         },
         TCatalogFileStatus::RecordsChanged},
    };
    TCatalogTolerances tolerances;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFile(Local() + "a.tdc", CatalogBytes(DefaultSpecifier(), records));
        {
            // Listed, and its check learnt the first time it is read.
            auto manager = Manager();
            TCatalogSpecifier required = DefaultSpecifier();
            ASSERT_TRUE(manager->FindCatalog(required, tolerances));
            TCatalogSpecifier header;
            std::vector<TTouchdown> read;
            ASSERT_EQ(manager->ReadCatalogForUse(required, tolerances, header, read), TCatalogFileStatus::Valid);
        }
        WriteFile(Local() + "a.tdc", c.Bytes());
        auto manager = Manager();
        TCatalogSpecifier required = DefaultSpecifier();
        ASSERT_TRUE(manager->FindCatalog(required, tolerances)) << "the list names it";
        TCatalogSpecifier header;
        std::vector<TTouchdown> read;
        EXPECT_EQ(manager->ReadCatalogForUse(required, tolerances, header, read), c.Status);
        EXPECT_EQ(read.empty(), c.Status != TCatalogFileStatus::Valid);
        manager.reset();
        fs::remove_all(Local());
        fs::create_directories(Local());
    }
    EXPECT_EQ(CatalogFileStatusText(TCatalogFileStatus::NotAsListed),
              "its header differs from its entry in the catalog list (another catalog under the listed name).");
    EXPECT_EQ(CatalogFileStatusText(TCatalogFileStatus::RecordsChanged),
              "its touchdown records differ from those the catalog list recorded (a damaged or replaced file).");
}

// A listed catalog whose file has gone is dropped with a line naming it, and the search goes on to a
// catalog that is there (or, failing that, to a new one).
TEST_F(TCatalogManagerTest, AListedCatalogWhoseFileIsMissingIsDroppedWithALineNamingIt)
{
    PutCatalog(Local(), "a.tdc", DefaultSpecifier());
    PutCatalog(Local(), "b.tdc", DefaultSpecifier());
    Manager().reset();
    fs::remove(Local() + "a.tdc");
    auto manager = Manager();
    TCatalogSpecifier required = DefaultSpecifier();
    ASSERT_TRUE(manager->FindCatalog(required, TCatalogTolerances{}));
    EXPECT_EQ(required.FileName, "b.tdc");
    EXPECT_EQ(Names(*manager), (std::vector<std::string>{"b.tdc"}));
    ASSERT_EQ(manager->Messages.size(), 1u);
    EXPECT_EQ(manager->Messages[0],
              "\"" + Local() + "a.tdc\" is listed, but its file is missing; it was dropped from the list.");
}

// A full catalog folder: the failure names the folder and the system's reason, and no catalog is
// generated there again in the run: not the same one, nor the next period's, whose roughness length
// differs a little (each would take as long to fail again). A new run tries again.
TEST_F(TCatalogManagerTest, AFullFolderIsNamedWithItsReasonAndNoCatalogIsTriedThereAgainInTheRun)
{
    auto manager = Manager();
    TCatalogSpecifier required = DefaultSpecifier(300);
    required.TrackingDistance = 30.0;
    manager->Generator().SpaceLeftForTests = 200; // the header and a few records
    EXPECT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Failed);
    const std::string full = "error while generating touchdowns: the catalog file cannot be written in " + Local() +
        ": No space left on device";
    EXPECT_EQ(manager->Generator().LastMessage, full);
    EXPECT_TRUE(fs::is_empty(Local())) << "nothing half written is left";

    manager->Generator().SpaceLeftForTests = -1; // were it tried again, it would succeed
    EXPECT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Failed);
    EXPECT_EQ(manager->Generator().LastMessage, full + "; no catalog is generated there again in this run.");
    TCatalogSpecifier next = required;
    next.Zo *= 1.01;
    EXPECT_EQ(manager->GenerateCatalog(next, nullptr), TTouchdownGenerator::Outcome::Failed);
    EXPECT_EQ(manager->Generator().LastMessage, full + "; no catalog is generated there again in this run.");
    EXPECT_EQ(manager->StoredCount(), 0u);

    manager->NewRun();
    EXPECT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Completed);
    EXPECT_EQ(manager->StoredCount(), 1u);
}

// A catalog folder on a disc that is full before the catalog begins: the failure gives the system's
// reason, and no catalog is tried there again in the run, as when the disc fills while it is written.
TEST_F(TCatalogManagerTest, AFolderFullFromTheStartIsNamedWithItsReasonAndTriedOnceInTheRun)
{
    if (::mount("none", Local().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small disc of its own cannot be mounted here: " << std::strerror(errno);
    struct TUnmount
    {
        std::string Path;
        ~TUnmount() { ::umount(Path.c_str()); }
    } unmount{Local()};
    {
        std::ofstream filler(Local() + "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    auto manager = Manager();
    TCatalogSpecifier required = DefaultSpecifier(300);
    required.TrackingDistance = 30.0;
    EXPECT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Failed);
    const std::string full = "error while generating touchdowns: the catalog file cannot be created in " + Local() +
        ": No space left on device";
    EXPECT_EQ(manager->Generator().LastMessage, full);
    EXPECT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Failed);
    EXPECT_EQ(manager->Generator().LastMessage, full + "; no catalog is generated there again in this run.");
    for (const auto& entry : fs::directory_iterator(Local()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp") ||
                     entry.path().filename().string().ends_with(".lock"))
            << entry.path() << " is left behind";
    manager.reset();
}

// A copy gives up its wait for the list's lock (another copy keeps it): the catalog it made is not in
// the list, and the mark it leaves beside the list has the next start look in the folder, which finds
// the catalog; that start's list holds it, and the mark goes.
TEST_F(TCatalogManagerTest, ACatalogLeftOutOfTheListByAGivenUpWaitIsFoundByTheNextStart)
{
    PutCatalog(Local(), "a.tdc", DefaultSpecifier(50000, -50.0)); // unstable air: it serves no other catalog
    Manager(false).reset(); // lists a.tdc
    ASSERT_EQ(Names(*Manager()), (std::vector<std::string>{"a.tdc"}));
    const std::string lock = Local() + "list.dat.lock";
    TCatalogSpecifier made = DefaultSpecifier(300);
    made.TrackingDistance = 30.0;
    {
        OwnerLock stuck(lock); // a live copy that does not let go
        ASSERT_TRUE(stuck.Lock());
        auto manager = Manager();
        manager->ListLockWaitMs = 200;
        ASSERT_EQ(manager->GenerateCatalog(made, nullptr), TTouchdownGenerator::Outcome::Completed);
        made = manager->GeneratedCatalog(0);
        manager.reset();
    }
    ASSERT_EQ(Names(*Manager()).size(), 2u) << "the mark has the start look in the folder";
    auto next = Manager();
    TCatalogSpecifier required = made;
    required.Folder.clear();
    required.FileName.clear();
    ASSERT_TRUE(next->FindCatalog(required, TCatalogTolerances{}));
    EXPECT_EQ(required.FileName, made.FileName);
    next.reset();
    EXPECT_FALSE(fs::exists(Local() + "list.dat.unlisted"));
    EXPECT_EQ(Names(*Manager()), (std::vector<std::string>{"a.tdc", made.FileName})) << "read from the list";
}

// A second copy that starts (and rebuilds its list) while the first generates a catalog leaves the first
// one's file alone, and the first copy's catalog is completed and listed.
TEST_F(TCatalogManagerTest, AGenerationSurvivesAnotherCopyRebuildingTheListMeanwhile)
{
    auto manager = Manager();
    bool rebuilt = false;
    manager->TouchdownsGenerated = [&](TMapObject*, std::span<const TTouchdown>, int32_t) {
        if (rebuilt || !manager->Generating)
            return;
        rebuilt = true;
        bool making = false;
        for (const auto& entry : fs::directory_iterator(Local()))
            making = making || entry.path().filename().string().ends_with(".tdc.tmp");
        EXPECT_TRUE(making) << "the catalog is still being written";
        auto other = Manager(false);
        EXPECT_EQ(other->StoredCount(), 0u);
        other.reset();
        Session().Program.CatalogManager = manager.get();
    };
    TCatalogSpecifier required = DefaultSpecifier(2000);
    required.TrackingDistance = 30.0;
    ASSERT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Completed);
    EXPECT_TRUE(rebuilt);
    ASSERT_EQ(manager->StoredCount(), 1u);
    EXPECT_TRUE(fs::exists(manager->StoredCatalog(0).GetFileName()));
    for (const auto& entry : fs::directory_iterator(Local()))
        EXPECT_FALSE(entry.path().extension() == ".tmp" || entry.path().extension() == ".lock") << entry.path();
}

// Each copy writes the list when it ends: the list keeps the catalogs another copy listed meanwhile, but
// not one this copy deleted.
TEST_F(TCatalogManagerTest, TheListKeepsWhatAnotherCopyListedMeanwhile)
{
    PutCatalog(Local(), "a.tdc", DefaultSpecifier());
    PutCatalog(Local(), "gone.tdc", DefaultSpecifier());
    auto first = Manager();
    ASSERT_EQ(Names(*first), (std::vector<std::string>{"a.tdc", "gone.tdc"}));
    PutCatalog(Local(), "b.tdc", DefaultSpecifier()); // made by the second copy
    {
        auto second = Manager(false);
        EXPECT_EQ(Names(*second), (std::vector<std::string>{"a.tdc", "b.tdc", "gone.tdc"}));
    }
    first->DeleteCatalog(&first->StoredCatalog(1));
    first.reset();
    EXPECT_EQ(Names(*Manager()), (std::vector<std::string>{"a.tdc", "b.tdc"})) << "read from the list";
    EXPECT_FALSE(fs::exists(Local() + "list.dat.lock"));
}

// A list that cannot be put in place (here a folder stands in its way) is named with its reason, and no
// part-written list is left beside it.
TEST_F(TCatalogManagerTest, AListThatCannotBeWrittenIsNamedAndLeavesNothingBesideIt)
{
    PutCatalog(Local(), "a.tdc", DefaultSpecifier());
    PutCatalog(Local(), "b.tdc", DefaultSpecifier());
    auto manager = Manager();
    fs::remove(Local() + "list.dat");
    fs::create_directory(Local() + "list.dat");
    manager->Messages.clear();
    manager->DeleteCatalog(&manager->StoredCatalog(0));
    manager->SaveList();
    EXPECT_EQ(manager->Messages, (std::vector<std::string>{"\"" + Local() +
                                                           "list.dat\" cannot be written (it cannot be renamed); the "
                                                           "list that was there is kept."}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Local()))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"b.tdc", "list.dat"}));
    fs::remove(Local() + "list.dat");
}

// Older versions wrote a list of no entries when they knew no catalog, which the next start took for a
// damaged list. Such a list is read as empty without a word, and a copy that knows no catalog writes none.
TEST_F(TCatalogManagerTest, AListOfNoEntriesIsNoDamageAndNoneIsWritten)
{
    WriteFile(Local() + "list.dat", std::string("S\0\0\0\0F", 6));
    {
        auto manager = Manager(true, false);
        EXPECT_TRUE(manager->Messages.empty()) << manager->Messages.front();
        EXPECT_EQ(manager->StoredCount(), 0u);
    }
    EXPECT_FALSE(fs::exists(Local() + "list.dat")) << "no list rather than one of no entries";
    {
        auto manager = Manager(true, false);
        EXPECT_TRUE(manager->Messages.empty());
    }
    EXPECT_TRUE(fs::is_empty(Local()));
}

// A start after an unexpected end lists the folder from its files, but other copies sharing the folder
// go on using "list.dat": it stays as it is, its order is kept and so are its checks of the records of
// files whose headers it names alike; a catalog the dead copy made and never listed joins the list.
TEST_F(TCatalogManagerTest, AStartAfterAnUnexpectedEndKeepsTheListTheOtherCopiesUse)
{
    PutCatalog(Local(), "a.tdc", DefaultSpecifier());
    PutCatalog(Local(), "b.tdc", DefaultSpecifier());
    PutCatalog(Local(), "c.tdc", DefaultSpecifier()); // made by the copy that died, never listed
    TCatalogSpecifier b = DefaultSpecifier(), a = DefaultSpecifier(), other = DefaultSpecifier(50000, -20.0);
    b.FileName = "b.tdc";
    a.FileName = "a.tdc";
    b.TouchdownCount = a.TouchdownCount = 5;
    b.RecordsChecksum = CatalogRecordsChecksum(SomeRecords(5));
    // The list names a with a header the file does not have: its check is not the file's.
    a.MOLength = other.MOLength;
    a.RecordsChecksum = 1234;
    const std::string list = ListBytes({b, a});
    WriteFile(Local() + "list.dat", list);

    auto manager = Manager(false);
    EXPECT_EQ(ReadFile(Local() + "list.dat"), list) << "the list is left to the copies that use it";
    ASSERT_EQ(Names(*manager), (std::vector<std::string>{"b.tdc", "a.tdc", "c.tdc"}));
    EXPECT_EQ(manager->StoredCatalog(0).RecordsChecksum, b.RecordsChecksum);
    EXPECT_EQ(manager->StoredCatalog(1).MOLength, DefaultSpecifier().MOLength) << "the file's header counts";
    EXPECT_FALSE(manager->StoredCatalog(1).RecordsChecksum.has_value());
    EXPECT_FALSE(manager->StoredCatalog(2).RecordsChecksum.has_value());
}

TEST_F(TCatalogManagerTest, LookupsTakeTheFirstStoredMatchThenTheDisc)
{
    TCatalogSpecifier near = DefaultSpecifier(60000), other = DefaultSpecifier(60000, -50.0);
    PutCatalog(Local(), "1.tdc", other);
    PutCatalog(Local(), "2.tdc", near);
    PutCatalog(Local(), "3.tdc", near);
    PutCatalog(Disc(), "d.tdc", DefaultSpecifier(100000));
    auto manager = Manager();
    const TCatalogTolerances tolerances;

    TCatalogSpecifier required = DefaultSpecifier();
    ASSERT_TRUE(manager->FindCatalog(required, tolerances));
    EXPECT_EQ(required.FileName, "2.tdc") << "list order decides, not the better fit on the disc";
    EXPECT_EQ(required.Folder, Local());

    required = DefaultSpecifier(70000);
    ASSERT_TRUE(manager->FindCatalog(required, tolerances));
    EXPECT_EQ(required.Folder, Disc());

    required = DefaultSpecifier(200000);
    EXPECT_FALSE(manager->FindCatalog(required, tolerances));
    manager->RunActive = [] { return false; };
    required = DefaultSpecifier();
    EXPECT_FALSE(manager->FindCatalog(required, tolerances)) << "only while a run is active";
}

TEST_F(TCatalogManagerTest, AGeneratedCatalogIsListedHandedToTheModelAndFoundAgain)
{
    auto manager = Manager();
    TCatalogSpecifier handed;
    int shown = 0;
    manager->CatalogGenerated = [&](TMapObject*, const TCatalogSpecifier& s) { handed = s; };
    manager->TouchdownsGenerated = [&](TMapObject*, std::span<const TTouchdown> records, int32_t) {
        ++shown;
        EXPECT_FALSE(records.empty());
    };
    TCatalogSpecifier required = DefaultSpecifier(300);
    required.TrackingDistance = 30.0;
    ASSERT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Completed);
    EXPECT_GT(shown, 0);
    ASSERT_EQ(manager->StoredCount(), 1u);
    ASSERT_EQ(manager->GeneratedCount(), 1u);
    EXPECT_TRUE(manager->GeneratedFlag);
    EXPECT_EQ(handed.GetFileName(), manager->StoredCatalog(0).GetFileName());
    EXPECT_TRUE(fs::exists(handed.GetFileName()));
    EXPECT_FALSE(manager->Generating);

    TCatalogSpecifier again = DefaultSpecifier(300);
    again.TrackingDistance = 30.0;
    ASSERT_TRUE(manager->FindCatalog(again, TCatalogTolerances{}));
    EXPECT_EQ(again.FileName, handed.FileName);
}

TEST_F(TCatalogManagerTest, StopDuringAGenerationCancelsItAndLeavesNoFile)
{
    auto manager = Manager();
    manager->TouchdownsGenerated = [&](TMapObject*, std::span<const TTouchdown>, int32_t) {
        manager->CancelGeneration();
    };
    TCatalogSpecifier required = DefaultSpecifier(3000);
    EXPECT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Cancelled);
    EXPECT_TRUE(manager->CancelRequested);
    EXPECT_EQ(manager->StoredCount(), 0u);
    EXPECT_TRUE(fs::is_empty(Local()));

    // A run that stops being active cancels as well.
    manager->TouchdownsGenerated = nullptr;
    manager->RunActive = [] { return false; };
    EXPECT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Cancelled);
    EXPECT_TRUE(fs::is_empty(Local()));
}

TEST_F(TCatalogManagerTest, TheReviewAtTheEndKeepsAsksOrDeletesTheNewCatalogs)
{
    struct Row
    {
        uint8_t policy;
        bool storedUsed;
        int answer;
        bool asked;
        bool kept;
    };
    const Row rows[] = {
        {0, true, 2, false, true}, // always keep
        {1, true, 0, true, true}, // ask: "&All"
        {1, true, 2, true, false}, // ask: "&None"
        {2, true, 0, false, false}, // never keep
        {0, false, 0, false, false}, // stored catalogs not used: deleted without a question
    };
    for (const Row& row : rows) {
        Session().Program.Defaults.CatalogManager.ExitMode = row.policy;
        auto manager = Manager();
        manager->UsesStoredCatalogs = [&] { return row.storedUsed; };
        bool asked = false;
        RegistryDialogService dialogs;
        dialogs.RegisterQuestion("TSaveCatalogForm", [&] {
            asked = true;
            return row.answer;
        });
        SetCurrentDialogService(&dialogs);
        TCatalogSpecifier required = DefaultSpecifier(100);
        required.TrackingDistance = 20.0;
        ASSERT_EQ(manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Completed);
        EXPECT_EQ(manager->TemporaryCount(), row.storedUsed ? 0u : 1u);
        const std::string path = manager->StoredCatalog(0).GetFileName();
        manager->ReviewNewCatalogs();
        EXPECT_EQ(asked, row.asked) << int(row.policy);
        EXPECT_EQ(fs::exists(path), row.kept) << int(row.policy) << " " << row.answer;
        EXPECT_EQ(manager->StoredCount(), row.kept ? 1u : 0u);
        SetCurrentDialogService(nullptr);
        manager.reset();
        fs::remove_all(Local());
        fs::create_directories(Local());
    }
}

TEST_F(TCatalogManagerTest, MarkedCatalogsAreDeletedOneAtATimeFromTheEnd)
{
    for (const char* name : {"a.tdc", "b.tdc", "c.tdc"})
        PutCatalog(Local(), name, DefaultSpecifier());
    auto manager = Manager();
    manager->MarkCatalogForDeletion(manager->StoredCatalog(0));
    manager->MarkCatalogForDeletion(manager->StoredCatalog(2));
    manager->DeleteMarkedCatalogs();
    EXPECT_EQ(Names(*manager), (std::vector<std::string>{"a.tdc", "b.tdc"}));
    EXPECT_FALSE(fs::exists(Local() + "c.tdc"));
    manager->DeleteMarkedCatalogs();
    EXPECT_EQ(Names(*manager), (std::vector<std::string>{"b.tdc"}));
    manager->DeleteMarkedCatalogs();
    EXPECT_EQ(manager->StoredCount(), 1u);
}

TEST_F(TCatalogManagerTest, TheTextListingHasTheHeaderAndOneLinePerRecord)
{
    TCatalogSpecifier header = DefaultSpecifier(1000, -20.0);
    WriteFile(Local() + "uL20Z150o1000ab1.tdc",
              CatalogBytes(header, {TTouchdown(0, 12.5f, -0.25f, 0.125f), TTouchdown(7, 1234567.0f, 3.0f, 0.1f)}));
    auto manager = Manager();
    ASSERT_EQ(manager->StoredCount(), 1u);
    ASSERT_TRUE(manager->DescribeCatalog(Scratch.Folder(), manager->StoredCatalog(0), ','));
    // L = -20 m over Zo = 0.01 m lies nearest class B (-11.8 m; C is -30.4 m); 1234567 has seven digits:
    // exponent notation with six.
    EXPECT_EQ(
        ReadFile(Scratch.Folder() + "uL20Z150o1000ab1.txt"),
        "Particle count: 1000\r\nTouchdown count: 2\r\nTime scale ratio: : 0.02\r\nRelease height (Zc, m): 1.5\r\n"
        "Zo (m): 0.01\r\nL (m): : -20\r\nPG Class: B\r\nTracking distance (m): 500\r\nSigmaU/U*: 2.5\r\n"
        "SigmaV/U*: 2\r\nSigmaW_n/U*: 1.25\r\n\r\nParticle,x(m),y(m),w/U\r\n0,12.5,-0.25,0.125\r\n"
        "7,1.23457e+06,3,0.1\r\n");
    // A complete catalog without touchdowns: the header lines, the empty line and the heading.
    WriteFile(Local() + "empty.tdc", CatalogBytes(header, {}));
    TCatalogSpecifier empty = DefaultSpecifier();
    empty.Folder = Local();
    empty.FileName = "empty.tdc";
    ASSERT_TRUE(manager->DescribeCatalog(Scratch.Folder(), empty, ' '));
    const std::string listing = ReadFile(Scratch.Folder() + "empty.txt");
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 13);
    EXPECT_TRUE(listing.ends_with("\r\n\r\nParticle x(m) y(m) w/U\r\n")) << listing;
    TCatalogSpecifier missing = DefaultSpecifier();
    missing.Folder = Local();
    missing.FileName = "gone.tdc";
    EXPECT_FALSE(manager->DescribeCatalog(Scratch.Folder(), missing, ' '));
}

} // namespace
