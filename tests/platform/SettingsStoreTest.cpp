#include "DeadOwner.h"

#include "platform/SettingsStore.h"
#include "platform/TCheckedFile.h"
#include "platform/TTerminationSignals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <stop_token>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A tmpfs of its own size mounted on a folder while it exists, as a small disc or a RAM-backed temporary
// folder is; Mounted says whether the machine let this process mount it.
class TSmallTmpfs
{
public:
    TSmallTmpfs(const QString& folder, int kilobytes) : Folder(folder.toStdString())
    {
        QDir().mkpath(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
        if (::mount("tmpfs", Folder.c_str(), "tmpfs", 0, options.c_str()) == 0)
            IsMounted = true;
        else
            Reason = std::strerror(errno);
    }
    ~TSmallTmpfs()
    {
        if (IsMounted)
            ::umount2(Folder.c_str(), MNT_DETACH);
    }
    TSmallTmpfs(const TSmallTmpfs&) = delete;
    TSmallTmpfs& operator=(const TSmallTmpfs&) = delete;
    bool Mounted() const { return IsMounted; }
    const std::string& Why() const { return Reason; }
    // Fills it with one file until about `bytes` are left.
    void FillLeaving(std::int64_t bytes) const
    {
        struct statvfs room = {};
        ASSERT_EQ(::statvfs(Folder.c_str(), &room), 0);
        const auto free = static_cast<std::int64_t>(room.f_bavail) * static_cast<std::int64_t>(room.f_frsize);
        ASSERT_GT(free, bytes);
        std::ofstream(Folder + "/filler", std::ios::binary) << std::string(static_cast<std::size_t>(free - bytes), 'x');
    }

private:
    std::string Folder;
    bool IsMounted = false;
    std::string Reason;
};

// Points the temporary folder ($TMPDIR) elsewhere while it exists.
class TTemporaryFolderScope
{
public:
    explicit TTemporaryFolderScope(const QString& folder)
        : Old(qgetenv("TMPDIR")), HadOld(qEnvironmentVariableIsSet("TMPDIR"))
    {
        QDir().mkpath(folder);
        qputenv("TMPDIR", folder.toLocal8Bit());
    }
    ~TTemporaryFolderScope()
    {
        if (HadOld)
            qputenv("TMPDIR", Old);
        else
            qunsetenv("TMPDIR");
    }
    TTemporaryFolderScope(const TTemporaryFolderScope&) = delete;
    TTemporaryFolderScope& operator=(const TTemporaryFolderScope&) = delete;

private:
    QByteArray Old;
    bool HadOld;
};

class SettingsStoreTest : public ::testing::Test
{
protected:
    // A settings file of about 20 KB as a user has it: values of the user's own, and a section of 40
    // values the program does not know (another version's, or the user's own).
    void WriteUsersSettings(const std::string& path) const
    {
        SettingsStore store(path);
        store.WriteInt32("BLSMDPN", 20000);
        store.WriteInt32("SHOWHINTS", 0);
        store.WriteString("DColDel", ";");
        for (int i = 0; i < 40; ++i)
            store.WriteString("Other/Key" + std::to_string(i), std::string(480, static_cast<char>('a' + i % 26)));
        ASSERT_TRUE(store.Flush());
    }
    void ExpectUsersSettings(const std::string& path) const
    {
        SettingsStore store(path);
        EXPECT_EQ(store.ReadInt32("BLSMDPN"), 20000);
        EXPECT_EQ(store.ReadInt32("SHOWHINTS"), 0);
        EXPECT_EQ(store.ReadString("DColDel"), ";");
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(store.ReadString("Other/Key" + std::to_string(i)),
                      std::string(480, static_cast<char>('a' + i % 26)))
                << i;
    }
    // The entries of a folder, hidden ones too.
    static QStringList Entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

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
                                  "x=y",        "C:\\",
                                  "bell\a",     "del\x7F",
                                  "[x",         "\xC2\x85"};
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
    EXPECT_EQ(store.OpeningNote(), "") << "every line a save writes is read as it stands";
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

// A settings file of junk or NULs holds no settings: a flush rewrites it with this copy's values, says it
// saved them, and tells the log once that the file was replaced.
TEST_F(SettingsStoreTest, AFileOfJunkOrNulsIsRewrittenAndTheLogIsToldOnce)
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
        EXPECT_EQ(store.TakeLockNotes(),
                  std::vector<std::string>{"The settings file \"" + FilePath() +
                                           "\" could not be understood and was replaced by the default settings."});
        store.WriteInt32("Value", 4);
        EXPECT_TRUE(store.Flush());
        EXPECT_TRUE(store.TakeLockNotes().empty()) << "told once";
    }
}

// A line of the file that QSettings would not read as it stands (it would drop it in silence, file the
// values after it under a section nothing reads, join the lines after it to its value, or read other
// characters than the bytes) is passed over: the values before and after it are read, the log is told
// once which line it was and how many values were read, and a save leaves it out.
TEST_F(SettingsStoreTest, ALineThatCannotBeUnderstoodIsPassedOverNamedAndLeftOutWhileTheOthersAreRead)
{
    struct TCase
    {
        std::string Line;
        std::string Shown; // as the note quotes it
        std::string Why;
    };
    const TCase cases[] = {
        {"[Broken", "[Broken", "a section heading without its closing \"]\""},
        {"[ ]", "[ ]", "a section heading without a name"},
        {"Broken", "Broken", "no \"=\" between a name and its value"},
        {"=5", "=5", "no name before its \"=\""},
        {"  \t= 5", "  ?= 5", "no name before its \"=\""},
        // 32 KiB of "=": QSettings took it for a value with an empty name.
        {std::string(32768, '='), std::string(40, '=') + "...", "no name before its \"=\""},
        {"Key=\"open", "Key=\"open", "a quotation mark that is not closed"},
        {"Key=\"a\\\"", "Key=\"a\\\"", "a quotation mark that is not closed"},
        {"Key=value\\", "Key=value\\", "a \"\\\" at its end, which would join the next line to it"},
        {"Key=a\x01"
         "b",
         "Key=a?b", "the control character U+0001"},
        {std::string("Key=a\0b", 7), "Key=a?b", "the control character U+0000"},
        {"Key=\xFF", "Key=?", "bytes that are not UTF-8 text"},
        {"Key=\xC0\xAF", "Key=??", "bytes that are not UTF-8 text"},
        // Names QSettings cannot read a value back under: it was read as none and saved as "@Invalid()",
        // under the name without its "/" or under no name at all.
        {"Key/=2", "Key/=2", "a name ending in \"/\""},
        {"//=2", "//=2", "a name ending in \"/\""},
        {"Key %2F = 2", "Key %2F = 2", "a name ending in \"/\""},
        {"/Key=2", "/Key=2", "a name beginning with \"/\""},
        {"Key//Sub=2", "Key//Sub=2", "a name holding \"//\""},
        {"Key\\/Sub=2", "Key\\/Sub=2", "a name holding \"//\""},
        {"[Section/]", "[Section/]", "a section name ending in \"/\""},
        // A line beyond the longest read: 4 + 1,048,576 bytes.
        {"Key=" + std::string(SettingsStore::MaxLineBytes, '1'), "Key=" + std::string(36, '1') + "...",
         "a line of 1048580 bytes, more than the 1048576 a line of a settings file may hold"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown);
        QFile::remove(QString::fromStdString(FilePath()));
        std::ofstream(FilePath(), std::ios::binary) << "[General]\r\nBefore=1\r\n" << c.Line << "\r\nAfter=2\r\n";
        const std::string note = "The settings file \"" + FilePath() + "\" has a line that could not be understood: line 3, \"" +
            c.Shown + "\" (" + c.Why +
            "). It was passed over and is left out when the settings are saved; 2 values were read from its other "
            "lines.";
        SettingsStore store(FilePath());
        EXPECT_EQ(store.ReadInt32("Before"), 1);
        EXPECT_EQ(store.ReadInt32("After"), 2);
        EXPECT_FALSE(store.Contains("Key"));
        EXPECT_EQ(store.OpeningNote(), note);
        store.WriteInt32("Value", 3);
        ASSERT_TRUE(store.Flush()) << store.Problem();
        EXPECT_EQ(store.TakeLockNotes(), std::vector<std::string>{note});
        store.WriteInt32("Value", 4);
        ASSERT_TRUE(store.Flush()) << store.Problem();
        EXPECT_TRUE(store.TakeLockNotes().empty()) << "told once";
        EXPECT_EQ(FileText(FilePath()), "[General]\nAfter=2\nBefore=1\nValue=4\n");
    }
}

// The longest value the program writes, a path of 131,072 bytes as the command line may give it, each of
// its bytes written as two ("\\" for a "\"), is read back whole with nothing passed over; so is a hand-made
// list of 32,768 numbers (as the values' text, commas between them), before and after a save.
TEST_F(SettingsStoreTest, TheLongestValueTheProgramWritesAndALongListAreReadBack)
{
    const std::string path(131072, '\\');
    const std::string list = "1" + [] {
        std::string rest;
        for (int i = 1; i < 32768; ++i)
            rest += ",1";
        return rest;
    }();
    std::ofstream(FilePath(), std::ios::binary) << "[General]\nList=" << list << "\n";
    {
        SettingsStore store(FilePath());
        EXPECT_EQ(store.OpeningNote(), "");
        EXPECT_EQ(store.ReadString("List"), list);
        store.WriteString("LAFN", path);
        ASSERT_TRUE(store.Flush()) << store.Problem();
    }
    const SettingsStore store(FilePath());
    EXPECT_EQ(store.OpeningNote(), "");
    EXPECT_EQ(store.ReadString("LAFN"), path);
    EXPECT_EQ(store.ReadString("List"), list);
}

// The settings files that once lost a line or took half a minute (tests/fuzz/reproducers/settings_file):
// the line whose name cannot be read back is named once, with the values read; a list is read as the file
// has it; the save that follows keeps every other value and writes nothing a later opening would name.
TEST_F(SettingsStoreTest, TheSettingsFilesThatOnceLostALineNameItAndKeepTheRest)
{
    const std::filesystem::path folder =
        std::filesystem::path(VORTISAN_TEST_DATA) / ".." / "fuzz" / "reproducers" / "settings_file";
    const std::string passedOver = "\" has a line that could not be understood: ";
    struct TCase
    {
        const char* File;
        std::string Note; // after the file's quoted path
        std::map<std::string, std::string> Values; // the values kept; "*" for the text after "a=" in the file
    };
    const TCase cases[] = {
        {"name-ending-in-slash.ini",
         passedOver +
             "line 2, \"A/=2\" (a name ending in \"/\"). It was passed over and is left out when the "
             "settings are saved; 1 value was read from its other lines.",
         {{"A", "1"}}},
        {"name-of-slashes-only.ini", "\" could not be understood and was replaced by the default settings.", {}},
        {"long-list-of-ones-32k.ini", "", {{"a", "*"}}},
        {"long-list-of-comma-equals-64k.ini", "", {{"a", "*"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        QFile::remove(QString::fromStdString(FilePath()));
        ASSERT_TRUE(std::filesystem::copy_file(folder / c.File, FilePath()));
        std::filesystem::permissions(FilePath(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        std::string list = FileText(FilePath());
        list = list.substr(std::min(list.size(), list.find("a=") + 2));
        while (!list.empty() && list.back() == '\n')
            list.pop_back();
        const std::string note = c.Note.empty() ? std::string() : "The settings file \"" + FilePath() + c.Note;
        {
            SettingsStore store(FilePath());
            EXPECT_EQ(store.OpeningNote(), note);
            for (const auto& [name, text] : c.Values)
                EXPECT_EQ(store.ReadString(name), text == "*" ? list : text) << name;
            store.WriteInt32("Value", 1);
            ASSERT_TRUE(store.Flush()) << store.Problem();
            EXPECT_EQ(store.TakeLockNotes(),
                      note.empty() ? std::vector<std::string>{} : std::vector<std::string>{note});
        }
        const std::string saved = FileText(FilePath());
        EXPECT_EQ(saved.find("@Invalid"), std::string::npos) << saved.substr(0, 200);
        EXPECT_EQ(saved.find("\n="), std::string::npos) << saved.substr(0, 200);
        const SettingsStore store(FilePath());
        EXPECT_EQ(store.OpeningNote(), "");
        EXPECT_EQ(store.ReadInt32("Value"), 1);
        for (const auto& [name, text] : c.Values)
            EXPECT_EQ(store.ReadString(name), text == "*" ? list : text) << name;
    }
}

// Lines that QSettings reads as meant are not passed over, however they look: comments, blank lines, a
// quoted ";" or "=", an escaped quotation mark or "\", a comment after a value, another section, a byte
// order mark. The note lists ten of many lines that cannot be understood, and counts the rest.
TEST_F(SettingsStoreTest, LinesReadAsMeantAreKeptAndTheNoteCountsManyThatAreNot)
{
    std::ofstream(FilePath(), std::ios::binary) << "\xEF\xBB\xBF[General]\n; a comment\n\n   \nQuoted=\"a;b=c\"\n"
                                                   "Escaped=\"say \\\"hi\\\" \\\\\"\nCommented=5 ; five\n"
                                                   "Spaced = 6 \n[Other]\nKey=7\n";
    {
        SettingsStore store(FilePath());
        EXPECT_EQ(store.OpeningNote(), "");
        EXPECT_EQ(store.ReadString("Quoted"), "a;b=c");
        EXPECT_EQ(store.ReadString("Escaped"), "say \"hi\" \\");
        EXPECT_EQ(store.ReadInt32("Commented"), 5);
        EXPECT_EQ(store.ReadInt32("Spaced"), 6);
        EXPECT_EQ(store.ReadInt32("Other/Key"), 7);
    }
    std::string text = "Kept=1\n";
    for (int i = 0; i < 12; ++i)
        text += "junk " + std::to_string(i) + "\n";
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << text;
    const SettingsStore store(FilePath());
    EXPECT_EQ(store.ReadInt32("Kept"), 1);
    std::string listed;
    for (int i = 0; i < 10; ++i)
        listed += (i > 0 ? "; line " : "line ") + std::to_string(i + 2) + ", \"junk " + std::to_string(i) +
            "\" (no \"=\" between a name and its value)";
    EXPECT_EQ(store.OpeningNote(), "The settings file \"" + FilePath() + "\" has 12 lines that could not be understood: " +
                                       listed +
                                       "; and 2 more. They were passed over and are left out when the settings are "
                                       "saved; 1 value was read from its other lines.");
}

// Only a regular file of a sane size is read, and opening it never blocks: a folder, a FIFO (on which the
// opening waited for a writer for ever), a link to a device (/dev/zero was read without end) or a file
// beyond the largest a save writes cannot be read. The store runs on defaults, tells the log once with
// the reason, and leaves what stands there as it is.
TEST_F(SettingsStoreTest, OnlyARegularFileOfASaneSizeIsReadAndOpeningItNeverBlocks)
{
    struct TCase
    {
        const char* Name;
        // Makes what stands at the path; false when it is left out here.
        std::function<bool(const std::string&)> Make;
        std::string Why;
    };
    // A link to a device as /dev/null (minor 3) or /dev/zero (minor 5) is: to a node of the test's own
    // where this process may make one, so that a store that wrote through the link harmed no device of the
    // system's; else to the system's, which a process without privileges cannot replace either. A
    // privileged process that may make no node leaves the case out.
    const auto linkToDevice = [this](unsigned minor, const char* system) {
        return [this, minor, system](const std::string& path) {
            const std::string node = FilePath("device-" + std::to_string(minor));
            if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
                EXPECT_EQ(::symlink(node.c_str(), path.c_str()), 0);
                return true;
            }
            if (::geteuid() == 0)
                return false;
            EXPECT_EQ(::symlink(system, path.c_str()), 0);
            return true;
        };
    };
    const TCase cases[] = {
        {"folder.ini",
         [](const std::string& path) {
             EXPECT_TRUE(QDir().mkdir(QString::fromStdString(path)));
             return true;
         },
         "it is a folder, not a file"},
        {"fifo.ini",
         [](const std::string& path) {
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return true;
         },
         "it is a FIFO (a named pipe), not a file"},
        {"null.ini", linkToDevice(3, "/dev/null"), "it is a device, not a file"},
        {"zero.ini", linkToDevice(5, "/dev/zero"), "it is a device, not a file"},
        // Values enough to be one byte beyond the largest file.
        {"large.ini",
         [](const std::string& path) {
             std::string text = "[General]\nValue=1\n";
             const std::string line = "Padding=" + std::string(1000, 'x') + "\n";
             while (text.size() + line.size() <= SettingsStore::MaxFileBytes)
                 text += line;
             text += std::string(SettingsStore::MaxFileBytes + 1 - text.size() - 1, ';') + "\n";
             EXPECT_EQ(text.size(), SettingsStore::MaxFileBytes + 1);
             std::ofstream(path, std::ios::binary) << text;
             return true;
         },
         "it is 8388609 bytes long, more than the 8388608 bytes a settings file may hold"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = FilePath(c.Name);
        if (!c.Make(path)) {
            std::cout << c.Name << " is left out: no device node may be made here.\n";
            continue;
        }
        struct stat before = {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        // Were the FIFO opened, a writer would let the opening go on, reading nothing.
        std::jthread writer([&path](const std::stop_token& opened) {
            while (!opened.stop_requested()) {
                const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        std::string note;
        {
            SettingsStore store(path);
            writer.request_stop();
            writer.join();
            note = store.OpeningNote();
            EXPECT_FALSE(store.Contains("Value"));
            store.WriteInt32("Value", 2);
            EXPECT_FALSE(store.Flush());
            EXPECT_EQ(store.Problem(), c.Why);
            EXPECT_EQ(store.TakeLockNotes(), std::vector<std::string>{note}) << "told once";
            EXPECT_FALSE(store.Flush());
            EXPECT_TRUE(store.TakeLockNotes().empty()) << "told once";
        }
        EXPECT_EQ(note, "The settings could not be read from \"" + path + "\" (" + c.Why +
                            ") when the program started: the file was left as it is, and the settings were not saved.");
        struct stat after = {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

// What a save would write is never beyond what an opening reads: a value that would make the file too
// large is not saved, and the file stays as it was.
TEST_F(SettingsStoreTest, ASaveThatWouldMakeTheFileTooLargeToReadFailsAndLeavesItAsItWas)
{
    {
        SettingsStore store(FilePath());
        store.WriteInt32("Kept", 1);
        ASSERT_TRUE(store.Flush());
    }
    const std::string before = FileText(FilePath());
    SettingsStore store(FilePath());
    store.WriteString("Huge", std::string(SettingsStore::MaxFileBytes, 'x'));
    EXPECT_FALSE(store.Flush());
    // "[General]\nHuge=" + the value + "\nKept=1\n": 15 + 8388608 + 8 bytes.
    EXPECT_EQ(store.Problem(), "its new contents would be 8388631 bytes long, more than the 8388608 bytes a settings "
                               "file may hold");
    EXPECT_EQ(FileText(FilePath()), before);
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

// A program asked to end still waits a moment for a lock that another copy holds (copies ended together,
// as a desktop logging out ends them, each write the file in turn): the holder lets go after the signal,
// and the flush saves the values. The wait after the signal is set long here, so that a busy machine
// cannot make the holder late for it.
TEST_F(SettingsStoreTest, AFlushAskedToEndStillGetsALockThatAnotherCopyHoldsForAMoment)
{
    const std::string lock = FilePath() + ".lock";
    PlantOtherHostsLock(lock, 0.0);
    SettingsStore store(FilePath());
    store.SetLockWaitAfterSignal(60000);
    store.WriteInt32("Value", 1);
    {
        TTerminationSignals signals(nullptr);
        ASSERT_TRUE(signals.Installed());
        ::raise(SIGTERM);
        ASSERT_TRUE(TerminationRequested());
        std::jthread holder([&lock] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            QFile::remove(QString::fromStdString(lock));
        });
        EXPECT_TRUE(store.Flush()) << store.Problem();
        holder.join();
    }
    EXPECT_EQ(SettingsStore(FilePath()).ReadInt32("Value"), 1);
    EXPECT_TRUE(store.TakeLockNotes().empty());
}

// The temporary folder is a tmpfs with 8 KB left, too little for a copy of the user's 20 KB settings
// file: the settings are read and written beside the file, never through the temporary folder, so the
// copy runs on the user's values and a flush keeps every one of them.
TEST_F(SettingsStoreTest, ANearlyFullTemporaryFolderLeavesTheUsersSettingsAsTheyAre)
{
    WriteUsersSettings(FilePath());
    const TSmallTmpfs temporary(Dir.filePath(QStringLiteral("tmp")), 64);
    if (!temporary.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (" << temporary.Why() << ")";
    temporary.FillLeaving(8 * 1024);
    const TTemporaryFolderScope scope(Dir.filePath(QStringLiteral("tmp")));
    {
        SettingsStore store(FilePath());
        EXPECT_EQ(store.ReadInt32("BLSMDPN"), 20000) << "the copy runs on the user's values";
        store.WriteBool("NMLTERM", false);
        ASSERT_TRUE(store.Flush()) << store.Problem();
    }
    ExpectUsersSettings(FilePath());
    EXPECT_EQ(SettingsStore(FilePath()).ReadInt32("NMLTERM"), 0);
    EXPECT_EQ(Entries(Dir.filePath(QStringLiteral("tmp"))), QStringList{QStringLiteral("filler")});
}

// A settings file that is there but cannot be read (here: no room for the copy that is read, beside it
// or in the temporary folder) is never replaced. The copy runs on defaults, every flush fails with the
// reason and tells the log, and none of the defaults is written even once the file could be read again.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsLeftAsItIsAndTheFlushSaysWhy)
{
    WriteUsersSettings(FilePath());
    const std::string before = FileText(FilePath());
    const TTemporaryFolderScope scope(Dir.filePath(QStringLiteral("tmp")));
    {
        TSimulatedFullDisc disc(Dir.path().toStdString(), 0);
        SettingsStore store(FilePath());
        EXPECT_FALSE(store.ReadInt32("BLSMDPN").has_value());
        store.WriteInt32("BLSMDPN", 50000);
        EXPECT_FALSE(store.Flush());
        EXPECT_EQ(store.Problem(), "no copy of it could be made to read: No space left on device");
        const std::vector<std::string> notes = store.TakeLockNotes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0],
                  "The settings could not be read from \"" + FilePath() +
                      "\" (no copy of it could be made to read: No space left on device) when the program "
                      "started: the file was left as it is, and the settings were not saved.");
        EXPECT_EQ(FileText(FilePath()), before);
        disc.SetBytesLeft(1 << 20);
        EXPECT_FALSE(store.Flush()) << "a copy that ran on defaults writes none of them";
        EXPECT_EQ(FileText(FilePath()), before);
    }
    ExpectUsersSettings(FilePath());
    EXPECT_EQ(Entries(Dir.path()), (QStringList{QStringLiteral("settings.ini"), QStringLiteral("tmp")}));
    EXPECT_TRUE(Entries(Dir.filePath(QStringLiteral("tmp"))).isEmpty());
}

// The same on a real disc: the settings file lies on a tmpfs that has filled up since it was written. A
// store opened before can still read it, but no flush can write it: each fails with the system's reason
// and leaves the file and its folder as they were.
TEST_F(SettingsStoreTest, AFullDiscUnderTheSettingsFileLeavesItAsItWas)
{
    const QString folder = Dir.filePath(QStringLiteral("small"));
    const TSmallTmpfs disc(folder, 64);
    if (!disc.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (" << disc.Why() << ")";
    const std::string path = (folder + QStringLiteral("/settings.ini")).toStdString();
    WriteUsersSettings(path);
    const std::string before = FileText(path);
    SettingsStore store(path);
    EXPECT_EQ(store.ReadInt32("BLSMDPN"), 20000);
    disc.FillLeaving(0);
    const TTemporaryFolderScope scope(folder);
    store.WriteInt32("SHOWHINTS", 1);
    EXPECT_FALSE(store.Flush());
    EXPECT_NE(store.Problem().find("No space left on device"), std::string::npos) << store.Problem();
    EXPECT_EQ(FileText(path), before);
    EXPECT_EQ(Entries(folder), (QStringList{QStringLiteral("filler"), QStringLiteral("settings.ini")}));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
    EXPECT_TRUE(store.Flush()) << store.Problem();
    EXPECT_EQ(SettingsStore(path).ReadInt32("SHOWHINTS"), 1);
}

// Another user of the machine plants folders and links at the names a copy might use in the shared
// temporary folder: they stop nothing and receive nothing, since the settings go through no file there.
TEST_F(SettingsStoreTest, NamesPlantedInTheTemporaryFolderNeitherStopNorReceiveTheSettings)
{
    WriteUsersSettings(FilePath());
    const QString shared = Dir.filePath(QStringLiteral("shared-tmp"));
    const TTemporaryFolderScope scope(shared);
    const QString victim = Dir.filePath(QStringLiteral("victim.txt"));
    std::ofstream(victim.toStdString(), std::ios::binary) << "the user's own";
    for (int n = 0; n < 1000; ++n) {
        const QString name = shared + QStringLiteral("/vortisan-settings-%1-%2.ini").arg(::getpid()).arg(n);
        if (n % 2 == 0)
            ASSERT_TRUE(QDir().mkdir(name));
        else
            ASSERT_TRUE(QFile::link(victim, name));
    }
    const QStringList planted = Entries(shared);
    {
        SettingsStore store(FilePath());
        EXPECT_EQ(store.ReadInt32("BLSMDPN"), 20000);
        store.WriteInt32("SAWSV", 7);
        ASSERT_TRUE(store.Flush()) << store.Problem();
    }
    ExpectUsersSettings(FilePath());
    EXPECT_EQ(SettingsStore(FilePath()).ReadInt32("SAWSV"), 7);
    EXPECT_EQ(FileText(victim.toStdString()), "the user's own");
    EXPECT_EQ(Entries(shared), planted);
    // Nothing of the store's is left beside the settings file either.
    EXPECT_EQ(
        Entries(Dir.path()),
        (QStringList{QStringLiteral("settings.ini"), QStringLiteral("shared-tmp"), QStringLiteral("victim.txt")}));
}

// A settings file kept as a link (a relative one, a chain of two, one that names a file not made yet)
// stays a link at a save: the file it names is written, and nothing of the save is left beside it.
TEST_F(SettingsStoreTest, ASettingsFileThatIsALinkStaysOneAndTheFileItNamesIsWritten)
{
    const QString dotfiles = Dir.filePath(QStringLiteral("dotfiles"));
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    struct TCase
    {
        const char* Link;
        const char* Target; // as the link holds it
        const char* File; // the file written in the end, in dotfiles
        bool Existing;
    };
    const TCase cases[] = {
        {"relative.ini", "dotfiles/relative.ini", "relative.ini", true},
        {"chain.ini", "middle.ini", "chained.ini", true},
        {"fresh.ini", "dotfiles/fresh.ini", "fresh.ini", false},
    };
    ASSERT_EQ(::symlink("dotfiles/chained.ini", Dir.filePath(QStringLiteral("middle.ini")).toLocal8Bit().constData()),
              0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Link);
        const std::string link = FilePath(c.Link);
        const std::string file = (dotfiles + QStringLiteral("/") + QLatin1String(c.File)).toStdString();
        ASSERT_EQ(::symlink(c.Target, link.c_str()), 0);
        if (c.Existing) {
            std::ofstream(file, std::ios::binary) << "[General]\nKept=1\n";
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        }
        SettingsStore store(link);
        EXPECT_EQ(store.ReadInt32("Kept").has_value(), c.Existing);
        store.WriteInt32("Value", 5);
        ASSERT_TRUE(store.Flush()) << store.Problem();
        EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
        char held[256] = {};
        ASSERT_GT(::readlink(link.c_str(), held, sizeof held - 1), 0);
        EXPECT_STREQ(held, c.Target);
        const SettingsStore written(file);
        EXPECT_EQ(written.ReadInt32("Value"), 5);
        EXPECT_EQ(written.ReadInt32("Kept").has_value(), c.Existing);
        if (c.Existing) {
            struct stat info = {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";
        }
    }
    EXPECT_EQ(
        Entries(dotfiles),
        (QStringList{QStringLiteral("chained.ini"), QStringLiteral("fresh.ini"), QStringLiteral("relative.ini")}));
}

// Another host's copy holds the file's lock and keeps it fresh. The first flush waits its bound and gives
// up; the flushes after it (as a program's end makes three) try the lock without waiting, until one gets
// it: from then on a flush waits again.
TEST_F(SettingsStoreTest, AfterAWaitGivenUpLaterFlushesDoNotWaitUntilOneGetsTheLock)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    const std::string lock = FilePath() + ".lock";
    PlantOtherHostsLock(lock, 0.0);
    SettingsStore store(FilePath());
    store.SetLockWait(1500);
    store.WriteInt32("Value", 1);
    auto began = Clock::now();
    EXPECT_FALSE(store.Flush());
    EXPECT_GE(seconds(began), 1.4);
    began = Clock::now();
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.Flush());
    EXPECT_LT(seconds(began), 1.0) << "the later flushes wait no more";
    EXPECT_EQ(store.TakeLockNotes().size(), 3u);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(lock)));
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(SettingsStore(FilePath()).ReadInt32("Value"), 1);
    PlantOtherHostsLock(lock, 0.0);
    store.WriteInt32("Value", 2);
    began = Clock::now();
    EXPECT_FALSE(store.Flush());
    EXPECT_GE(seconds(began), 1.4) << "a flush after one that had the lock waits again";
}

} // namespace
