#include "../mapobjects/MapObjectFixtures.h"
#include "../ScratchFiles.h"

#include "project/TProjectFile.h"
#include "project/TProjectImage.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using vortisan::test::ProjectFixture;
using vortisan::test::TTestObject;

namespace {

TEST(TProjectImageTest, KeepsEveryByteInOrderAcrossItsBlocks)
{
    // Pieces of every kind: single characters, short writes, a write over two whole blocks, and writes
    // that end exactly at a block's end; the image must read back as the same bytes written to a string.
    const std::size_t block = TProjectImage::BlockSize;
    TProjectImage image;
    std::ostream out(&image);
    std::ostringstream reference;
    auto write = [&](const std::string& piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        reference.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    };
    for (int i = 0; i < 300; ++i) {
        out.put(static_cast<char>(i));
        reference.put(static_cast<char>(i));
    }
    write(std::string(block - 300, 'a')); // ends at the first block's end
    write("b");
    std::string large(2 * block + 17, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7);
    write(large);
    write(std::string(block - 18, 'c')); // ends at the fourth block's end
    ASSERT_TRUE(out.good());
    EXPECT_EQ(image.Size(), 4 * block);
    EXPECT_EQ(image.Joined(), reference.str());

    std::vector<std::size_t> lengths;
    EXPECT_TRUE(image.ForEachBlock([&lengths](const char*, std::size_t length) {
        lengths.push_back(length);
        return true;
    }));
    EXPECT_EQ(lengths, (std::vector<std::size_t>{block, block, block, block}));
    int calls = 0;
    EXPECT_FALSE(image.ForEachBlock([&calls](const char*, std::size_t) { return ++calls < 2; }))
        << "a refused block ends the walk";
    EXPECT_EQ(calls, 2);
}

TEST(TProjectImageTest, AnImageGoneLeavesItsBlocksToTheNextWhichHoldsOnlyItsOwnBytes)
{
    const std::size_t block = TProjectImage::BlockSize;
    const std::size_t before = TProjectImage::SpareBlockCount();
    {
        TProjectImage first;
        std::ostream out(&first);
        const std::string filler(2 * block + 5, 'x');
        out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
    }
    // Its three blocks are kept (taken from the spares where there were any).
    const std::size_t kept = std::max<std::size_t>(before, 3);
    ASSERT_EQ(TProjectImage::SpareBlockCount(), kept);

    // The next image writes into those blocks: none of the old bytes shows through.
    TProjectImage second;
    std::ostream out(&second);
    out << "short";
    EXPECT_EQ(second.Joined(), "short");
    EXPECT_EQ(TProjectImage::SpareBlockCount(), kept - 1);
}

TEST(TProjectImageTest, NoMoreBlocksAreKeptThanTheLimit)
{
    {
        TProjectImage large;
        std::ostream out(&large);
        const std::string bytes((TProjectImage::SpareBlockLimit + 1) * TProjectImage::BlockSize, 'z');
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(large.Size(), bytes.size());
    }
    EXPECT_EQ(TProjectImage::SpareBlockCount(), TProjectImage::SpareBlockLimit);
}

TEST(TProjectImageTest, AnEmptyImageHasNoBytesAndNoBlocks)
{
    TProjectImage image;
    EXPECT_EQ(image.Size(), 0u);
    EXPECT_EQ(image.Joined(), "");
    EXPECT_TRUE(image.ForEachBlock([](const char*, std::size_t) { return false; }));
}

class TProjectImageSaveTest : public ProjectFixture
{};

TEST_F(TProjectImageSaveTest, ASavedFileOfSeveralBlocksHoldsTheBytesTheProjectWrites)
{
    for (int i = 0; i < 600; ++i)
        new TTestObject(Project.get(), TPoint{10 + i % 700, 10 + i % 500}, "Sensor");
    // One save date for both writes, whatever the clock does between them.
    Session().Program.SaveDateSource = [] {
        std::tm date{};
        date.tm_year = 126;
        date.tm_mday = 16;
        return date;
    };
    std::ostringstream written(std::ios::binary);
    ASSERT_TRUE(WriteProjectToStream(*Project, written));
    ASSERT_GT(written.str().size(), 2 * TProjectImage::BlockSize) << "the file spans several blocks";

    const std::string path = ScratchPath("blocks.vsx");
    std::string why;
    ASSERT_TRUE(SaveProjectFile(*Project, path, &why)) << why;
    std::ifstream saved(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    Session().Program.SaveDateSource = nullptr;
    EXPECT_EQ(bytes, written.str());
}

} // namespace
