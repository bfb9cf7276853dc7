// Checked files: a write that does not reach the disc is told with the system's reason, nothing lands
// after the gap, and a whole-file save that fails leaves the old file as it was.
#include "platform/TCheckedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

class TCheckedFileTest : public ::testing::Test
{
protected:
    std::string PathOf(const std::string& name) const { return (Dir.path() + "/").toStdString() + name; }
    std::string Contents(const std::string& name) const
    {
        QFile file(QString::fromStdString(PathOf(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
    }
    QTemporaryDir Dir;
};

TEST_F(TCheckedFileTest, AFullDiscEndsTheFileWithItsLastWholeLineAndEveryLaterCheckFails)
{
    TSimulatedFullDisc disc(Dir.path().toStdString(), 10);
    TCheckedFile file;
    ASSERT_TRUE(file.Open(PathOf("out.dat"), TCheckedFile::TMode::Replace));
    EXPECT_TRUE(file.WriteLine("1,2,3")); // 7 bytes, buffered
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(file.WriteLine("4,5,6"));
    EXPECT_FALSE(file.Flush()) << "only 3 of its 7 bytes fit";
    EXPECT_EQ(file.Problem(), "No space left on device");
    // Room made again changes nothing: the line after the gap is not written.
    disc.SetBytesLeft(1000);
    EXPECT_FALSE(file.WriteLine("7,8,9"));
    file.Stream() << "more";
    EXPECT_TRUE(file.Stream().fail());
    EXPECT_FALSE(file.Close());
    // The 3 bytes of the cut line are taken off again: the file ends with its last whole line.
    EXPECT_EQ(file.BytesWritten(), 7);
    EXPECT_EQ(Contents("out.dat"), "1,2,3\r\n");
}

// Appended to, a file keeps what it held: only the part of a new line that a full disc cut is taken off.
TEST_F(TCheckedFileTest, AnAppendCutByAFullDiscKeepsWhatWasThereAndTheWholeNewLines)
{
    std::ofstream(PathOf("log.txt"), std::ios::binary) << "earlier run\r\n";
    TSimulatedFullDisc disc(Dir.path().toStdString(), 12);
    TCheckedFile file;
    ASSERT_TRUE(file.Open(PathOf("log.txt"), TCheckedFile::TMode::Append));
    EXPECT_TRUE(file.WriteLine("step 1"));
    EXPECT_TRUE(file.WriteLine("step 2"));
    EXPECT_FALSE(file.Close()) << "8 + 8 bytes for room for 12";
    EXPECT_EQ(Contents("log.txt"), "earlier run\r\nstep 1\r\n");
}

TEST_F(TCheckedFileTest, AFileThatCannotBeOpenedSaysWhy)
{
    const struct
    {
        std::string Path;
        const char* Reason;
    } cases[] = {
        {PathOf("gone/out.dat"), "No such file or directory"},
        {Dir.path().toStdString(), "Is a directory"},
    };
    for (const auto& c : cases) {
        TCheckedFile file;
        EXPECT_FALSE(file.Open(c.Path, TCheckedFile::TMode::Append)) << c.Path;
        EXPECT_EQ(file.Problem(), c.Reason) << c.Path;
        EXPECT_FALSE(file.WriteLine("x"));
    }
}

// A file made new is the user's alone, and only ever a file of its own: a file, a link (also one that
// names nothing yet) or a folder that stands at the name is refused and left as it is.
TEST_F(TCheckedFileTest, AFileMadeNewIsTheUsersAloneAndNeverWhatStandsAtItsName)
{
    {
        TCheckedFile file;
        ASSERT_TRUE(file.Open(PathOf("new.ini"), TCheckedFile::TMode::New)) << file.Problem();
        EXPECT_TRUE(file.WriteLine("a"));
        EXPECT_TRUE(file.Close());
    }
    struct stat made = {};
    ASSERT_EQ(::stat(PathOf("new.ini").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    std::ofstream(PathOf("victim.txt"), std::ios::binary) << "mine";
    ASSERT_TRUE(QFile::link(QString::fromStdString(PathOf("victim.txt")), QString::fromStdString(PathOf("link.ini"))));
    ASSERT_TRUE(
        QFile::link(QString::fromStdString(PathOf("nothing.txt")), QString::fromStdString(PathOf("dangling.ini"))));
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.ini"));
    for (const char* taken : {"new.ini", "link.ini", "dangling.ini", "folder.ini"}) {
        SCOPED_TRACE(taken);
        TCheckedFile file;
        EXPECT_FALSE(file.Open(PathOf(taken), TCheckedFile::TMode::New));
        EXPECT_FALSE(file.Problem().empty());
    }
    EXPECT_EQ(Contents("new.ini"), "a\r\n");
    EXPECT_EQ(Contents("victim.txt"), "mine");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(PathOf("nothing.txt"))));
}

TEST_F(TCheckedFileTest, AppendingKeepsWhatIsThere)
{
    for (const char* line : {"first", "second"}) {
        TCheckedFile file;
        ASSERT_TRUE(file.Open(PathOf("log.txt"), TCheckedFile::TMode::Append));
        file.Stream() << line << "\r\n";
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(Contents("log.txt"), "first\r\nsecond\r\n");
}

TEST_F(TCheckedFileTest, AReplacementThatDoesNotFitLeavesTheOldFileAndNoTemporaryOne)
{
    std::string problem;
    ASSERT_TRUE(ReplaceFile(PathOf("project.vsx"), "old contents", problem)) << problem;
    {
        TSimulatedFullDisc disc(Dir.path().toStdString(), 5);
        EXPECT_FALSE(ReplaceFile(PathOf("project.vsx"), "new and longer contents", problem));
        EXPECT_EQ(problem, "No space left on device");
    }
    EXPECT_EQ(Contents("project.vsx"), "old contents");
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"project.vsx"});
    // A writer that gives up keeps the old file too.
    EXPECT_FALSE(ReplaceFile(
        PathOf("project.vsx"), [](TCheckedFile& file) { return file.Write("half") && false; }, problem));
    EXPECT_EQ(Contents("project.vsx"), "old contents");
    ASSERT_TRUE(ReplaceFile(PathOf("project.vsx"), "new", problem)) << problem;
    EXPECT_EQ(Contents("project.vsx"), "new");
}

} // namespace
