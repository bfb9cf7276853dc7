// Texts in project files: the file holds Latin-1, the program UTF-8. A file saved by an older version
// with accented names, lines and paths opens with the same text and saves back to the same bytes.
// (A data logger's output path stands for every path: it names a file still to be written.)
#include "mapobjects/MapObjectFixtures.h"

#include "devices/TDataLogger.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TTextBox.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <sstream>
#include <string>

namespace {

using vortisan::test::ProjectFixture;

// One short string field as a file holds it: '*', the key (class ID x 200 + field number), the length
// (characters and NUL) and the characters with their NUL.
std::string ShortStringField(std::int16_t classID, int field, const std::string& latin1)
{
    const auto key = static_cast<std::uint16_t>(classID * 200 + field);
    std::string bytes{'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8),
                      static_cast<char>(latin1.size() + 1)};
    return bytes + latin1 + '\0';
}

class TProjectFileTextTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        std::tm saved{};
        saved.tm_year = 125;
        saved.tm_mon = 2;
        saved.tm_mday = 14;
        Session().Program.SaveDateSource = [saved] { return saved; };
    }
    std::string Save()
    {
        std::ostringstream out(std::ios::binary);
        EXPECT_TRUE(WriteProjectToStream(*Project, out));
        return out.str();
    }
    void Open(const std::string& bytes)
    {
        Project.reset();
        std::istringstream in(bytes, std::ios::binary);
        Project = ReadProjectFromStream(in);
    }
};

TEST_F(TProjectFileTextTest, AnOldFileWithLatin1TextOpensWithTheSameTextAndSavesItInTheSameBytes)
{
    // The file an older version saved: the objects are written with '#' where the accented letters go,
    // then each field is found by its bytes worked out by hand and its '#' become the Latin-1 letters.
    auto* box = new TTextBox(Project.get(), TPoint{200, 100});
    box->SetName("S#d-Mast");
    box->Lines = {"Wind 270# S#d"};
    auto* logger = new TDataLogger(Project.get(), TPoint{100, 100});
    logger->SetFileName("/home/jos#/caf#.dat");
    std::string file = Save();
    const struct
    {
        std::int16_t ClassID;
        int Field;
        std::string Placeholder;
        std::string Latin1;
    } fields[] = {
        {ClassIDs::TMapObject, 25, "S#d-Mast",
         "S\xFC"
         "d-Mast"}, // the name
        {TTextBox::ClassID, 14, "Wind 270# S#d",
         "Wind 270\xB0 S\xFC"
         "d"}, // the first line
        {ClassIDs::TFileDataDevice, 2, "/home/jos#/", "/home/jos\xE9/"}, // the folder
        {ClassIDs::TFileDataDevice, 3, "caf#.dat", "caf\xE9.dat"}, // the file name
        {ClassIDs::TFileDataDevice, 4, "/home/jos#/caf#.dat", "/home/jos\xE9/caf\xE9.dat"}, // the path
    };
    for (const auto& f : fields) {
        const std::string placeholder = ShortStringField(f.ClassID, f.Field, f.Placeholder);
        const std::size_t at = file.find(placeholder);
        ASSERT_NE(at, std::string::npos) << f.Placeholder;
        ASSERT_EQ(file.find(placeholder, at + 1), std::string::npos) << f.Placeholder;
        file.replace(at, placeholder.size(), ShortStringField(f.ClassID, f.Field, f.Latin1));
    }

    Open(file);
    ASSERT_NE(Project, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    const auto* readBox = dynamic_cast<TTextBox*>(FindMapObjectOfKind(TKind::TextBox));
    const auto* readLogger = dynamic_cast<TDataLogger*>(FindMapObjectOfKind(TKind::DataLogger));
    ASSERT_NE(readBox, nullptr);
    ASSERT_NE(readLogger, nullptr);
    EXPECT_EQ(readBox->Name,
              "S\xC3\xBC"
              "d-Mast");
    EXPECT_EQ(readBox->Lines,
              std::vector<std::string>{"Wind 270\xC2\xB0 S\xC3\xBC"
                                       "d"});
    EXPECT_EQ(readLogger->Folder, "/home/jos\xC3\xA9/");
    EXPECT_EQ(readLogger->FileName, "caf\xC3\xA9.dat");
    EXPECT_EQ(readLogger->FullPath, "/home/jos\xC3\xA9/caf\xC3\xA9.dat");
    // Saved again, every field holds the bytes it was opened with.
    const std::string again = Save();
    for (const auto& f : fields)
        EXPECT_NE(again.find(ShortStringField(f.ClassID, f.Field, f.Latin1)), std::string::npos) << f.Placeholder;
}

TEST_F(TProjectFileTextTest, APathLatin1CannotHoldComesBackWhole)
{
    // "/home/雪/café.dat": the path names a file on this machine and must name it again after opening.
    const std::string path = "/home/\xE9\x9B\xAA/caf\xC3\xA9.dat";
    auto* logger = new TDataLogger(Project.get(), TPoint{100, 100});
    logger->SetFileName(path);
    const std::string file = Save();
    Open(file);
    ASSERT_NE(Project, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    const auto* read = dynamic_cast<TDataLogger*>(FindMapObjectOfKind(TKind::DataLogger));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->FullPath, path);
    EXPECT_EQ(read->FileName, "caf\xC3\xA9.dat");
    // The path's field, key 28 x 200 + 4 = 5604 (e4 15), 37 bytes: the form with '?' (16 characters and
    // a NUL), then the UTF-8 path (19 bytes and a NUL); saved again, it is the same.
    using namespace std::string_literals;
    const std::string field = "*\xE4\x15\x25/home/?/caf\xE9.dat\0/home/\xE9\x9B\xAA/caf\xC3\xA9.dat\0"s;
    EXPECT_NE(file.find(field), std::string::npos);
    EXPECT_NE(Save().find(field), std::string::npos);
}

} // namespace
