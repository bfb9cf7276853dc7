#include "DeadOwner.h"

#include "platform/SettingsStore.h"
#include "platform/TTerminationSignals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <limits>
#include <string>

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    std::string FilePath(const std::string& name = "settings.ini") const
    {
        return (Dir.path() + "/").toStdString() + name;
    }
    std::string FileText(const std::string& path) const
    {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }

    QTemporaryDir Dir;
};

TEST_F(SettingsStoreTest, DoublesReadBackBitForBit)
{
    const double values[] = {0.1,
                             1e-300,
                             1.0 / 3.0,
                             -2.5,
                             0.0,
                             -0.0,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::lowest(),
                             6.02214076e23,
                             std::numeric_limits<double>::infinity()};
    {
        SettingsStore store(FilePath());
        int i = 0;
        for (double value : values)
            store.WriteDouble("D" + std::to_string(i++), value);
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore store(FilePath());
    int i = 0;
    for (double value : values) {
        const auto read = store.ReadDouble("D" + std::to_string(i++));
        ASSERT_TRUE(read.has_value()) << value;
        EXPECT_EQ(std::signbit(*read), std::signbit(value));
        EXPECT_EQ(*read, value);
    }
    // The shortest round-trip text, with the point, not the locale's separator.
    const std::string text = FileText(FilePath());
    EXPECT_NE(text.find("D0=0.1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("D1=1e-300\n"), std::string::npos) << text;
    EXPECT_NE(text.find("D2=0.3333333333333333\n"), std::string::npos) << text;
}

TEST_F(SettingsStoreTest, IntegersAndBooleansAreInt32)
{
    {
        SettingsStore store(FilePath());
        store.WriteInt32("Min", std::numeric_limits<std::int32_t>::min());
        store.WriteInt32("Max", std::numeric_limits<std::int32_t>::max());
        store.WriteInt32("Colour", 13697023);
        store.WriteBool("On", true);
        store.WriteBool("Off", false);
        store.WriteInt32("Seven", 7);
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore store(FilePath());
    EXPECT_EQ(store.ReadInt32("Min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.ReadInt32("Max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.ReadInt32("Colour"), 13697023);
    EXPECT_EQ(store.ReadInt32("On"), 1);
    EXPECT_EQ(store.ReadInt32("Off"), 0);
    EXPECT_EQ(store.ReadBool("On"), true);
    EXPECT_EQ(store.ReadBool("Off"), false);
    EXPECT_EQ(store.ReadBool("Seven"), true); // any non-zero reads as true
    EXPECT_EQ(FileText(FilePath()).find("true"), std::string::npos);
}

TEST_F(SettingsStoreTest, StringsKeepEveryCharacter)
{
    const std::string values[] = {"",           " ",
                                  "\t",         ",",
                                  ";",          ":",
                                  "a,b , c",    "@Variant",
                                  "  padded  ", "C:\\data\\x.vsx",
                                  "\"q\"",      "µg/m³ Zürich",
                                  "*",          "line1\nline2",
                                  "x=y"};
    {
        SettingsStore store(FilePath());
        int i = 0;
        for (const auto& value : values)
            store.WriteString("S" + std::to_string(i++), value);
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore store(FilePath());
    int i = 0;
    for (const auto& value : values)
        EXPECT_EQ(store.ReadString("S" + std::to_string(i++)), value);
}

TEST_F(SettingsStoreTest, AbsentOrMistypedValuesReadAsNothing)
{
    {
        SettingsStore store(FilePath());
        store.WriteString("Text", "wide");
        store.WriteString("Fraction", "1.5");
        store.WriteString("Huge", "4294967296");
        store.WriteString("Empty", "");
        store.WriteDouble("Real", 2.5);
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore store(FilePath());
    EXPECT_FALSE(store.Contains("Missing"));
    EXPECT_FALSE(store.ReadInt32("Missing").has_value());
    EXPECT_FALSE(store.ReadDouble("Missing").has_value());
    EXPECT_FALSE(store.ReadString("Missing").has_value());
    EXPECT_FALSE(store.ReadBool("Missing").has_value());
    EXPECT_FALSE(store.ReadInt32("Text").has_value());
    EXPECT_FALSE(store.ReadDouble("Text").has_value());
    EXPECT_FALSE(store.ReadInt32("Fraction").has_value());
    EXPECT_FALSE(store.ReadInt32("Huge").has_value());
    EXPECT_FALSE(store.ReadInt32("Empty").has_value());
    EXPECT_FALSE(store.ReadDouble("Empty").has_value());
    EXPECT_EQ(store.ReadDouble("Fraction"), 1.5);
    EXPECT_EQ(store.ReadString("Real"), "2.5"); // a number reads as its text too
}

TEST_F(SettingsStoreTest, RemoveAndPersistence)
{
    const std::string path = FilePath("made/on/demand/settings.ini");
    {
        SettingsStore store(path);
        store.WriteInt32("Kept", 1);
        store.WriteInt32("Dropped", 2);
        ASSERT_TRUE(store.Flush());
        store.Remove("Dropped");
        EXPECT_FALSE(store.Contains("Dropped"));
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore store(path);
    EXPECT_EQ(store.FilePath(), path);
    EXPECT_TRUE(store.Contains("Kept"));
    EXPECT_FALSE(store.Contains("Dropped"));
}

TEST_F(SettingsStoreTest, UnwritableFileFailsToFlush)
{
    // A folder stands where the file should be.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("blocked.ini"));
    SettingsStore store(FilePath("blocked.ini"));
    store.WriteInt32("Value", 1);
    EXPECT_FALSE(store.Flush());
}

TEST_F(SettingsStoreTest, DefaultFileLiesInTheUserConfigFolder)
{
    const std::string path = SettingsStore::DefaultFilePath();
    EXPECT_NE(path.find("/Quillmere/Vortisan-1.0.ini"), std::string::npos) << path;
}

// Another copy of the program changes the file while this one holds it open (this process shares one
// view of a file among its stores, so the other copy's flush is written as bytes): this copy's flush keeps
// those changes, and a value it writes back as it read it undoes none of them.
TEST_F(SettingsStoreTest, ACopySharingTheFileKeepsTheOtherCopysChanges)
{
    {
        SettingsStore setup(FilePath());
        setup.WriteInt32("Kept", 1);
        setup.WriteString("Folder", "/old/");
        setup.WriteDouble("Rate", 0.5);
        ASSERT_TRUE(setup.Flush());
    }
    SettingsStore copy(FilePath());
    ASSERT_EQ(copy.ReadString("Folder"), "/old/");
    {
        QFile other(QString::fromStdString(FilePath()));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("[General]\nFolder=/newer/\nKept=2\nRate=0.5\n");
    }
    // Everything this copy holds written back, as the configuration does at its end.
    copy.WriteInt32("Kept", 1);
    copy.WriteString("Folder", "/old/");
    copy.WriteDouble("Rate", 0.25);
    copy.WriteInt32("Added", 7);
    ASSERT_TRUE(copy.Flush());

    EXPECT_EQ(copy.ReadString("Folder"), "/newer/") << "a flush reads the other copy's changes";
    const std::string text = FileText(FilePath());
    for (const char* line : {"Kept=2\n", "Folder=/newer/\n", "Rate=0.25\n", "Added=7\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

// A copy on another machine died while it wrote the file it shares with this one: its lock has not been
// renewed for minutes. The flush takes it over at once and notes for the log whose lock it was.
TEST_F(SettingsStoreTest, AStaleLockOfACopyOnAnotherHostIsTakenOverAndNoted)
{
    const std::string lock = FilePath() + ".lock";
    PlantOtherHostsLock(lock, 300.0);
    SettingsStore store(FilePath());
    store.WriteInt32("Value", 1);
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(lock)));
    EXPECT_EQ(SettingsStore(FilePath()).ReadInt32("Value"), 1);
    const std::vector<std::string> notes = store.TakeLockNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].find("The lock \"" + lock + "\" of host " + OtherHost), 0u) << notes[0];
    EXPECT_TRUE(store.TakeLockNotes().empty()) << "each note is handed over once";
}

// A settings file of junk or NULs holds no settings: a flush rewrites it with this copy's values and
// says it saved them.
TEST_F(SettingsStoreTest, AFileOfJunkOrNulsIsRewrittenAndTheFlushSaysSo)
{
    for (const QByteArray& junk : {QByteArray(4096, '\0'), QByteArray("\xff\xfe[[[=\n\x01=\x02\n[General\n", 20)}) {
        {
            QFile file(QString::fromStdString(FilePath()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(junk);
        }
        SettingsStore store(FilePath());
        store.WriteInt32("Value", 3);
        EXPECT_TRUE(store.Flush());
        EXPECT_EQ(SettingsStore(FilePath()).ReadInt32("Value"), 3);
        EXPECT_EQ(FileText(FilePath()).find('\0'), std::string::npos);
    }
}

// Another copy holds the file's lock and keeps it fresh: the flush waits no longer than its bound, or
// than a signal; it writes nothing meanwhile and says why, and a later flush saves the values.
TEST_F(SettingsStoreTest, AFlushWaitingForALockHeldElsewhereEndsAtASignalWritingNothing)
{
    const std::string lock = FilePath() + ".lock";
    PlantOtherHostsLock(lock, 0.0);
    SettingsStore store(FilePath());
    store.WriteInt32("Value", 1);
    {
        TTerminationSignals signals(nullptr);
        ASSERT_TRUE(signals.Installed());
        ::raise(SIGTERM);
        EXPECT_FALSE(store.Flush());
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FilePath())));
    const std::vector<std::string> notes = store.TakeLockNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].find("The wait for the lock \"" + lock + "\" of host " + OtherHost), 0u) << notes[0];
    EXPECT_NE(notes[0].find("The program was asked to end; the settings were not saved."), std::string::npos)
        << notes[0];
    ASSERT_TRUE(QFile::remove(QString::fromStdString(lock)));
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(SettingsStore(FilePath()).ReadInt32("Value"), 1);
}

} // namespace
