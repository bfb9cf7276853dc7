// Catalog headers, files, names and matching.
#include "CatalogFixtures.h"

#include "dispersion/TCatalogSpecifier.h"
#include "dispersion/TLSClassState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace vortisan::test;

// Copies the bytes out with memcpy because the packed layout puts values at offsets such as 1, 5
// and 85, where dereferencing a cast pointer would be misaligned. There is no bounds check: offset
// + sizeof(T) must not exceed bytes.size().
template <class T> T At(const std::string& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class TCatalogSpecifierTest : public CatalogTest
{};

// 89 + 16 x 20,000 = 320,089 bytes; listed from the folder, (320,089 + 1023)/1024 = 313 KB.
TEST_F(TCatalogSpecifierTest, ACatalogOf20000RecordsHasTheMarkedLayout)
{
    TCatalogSpecifier header = DefaultSpecifier(12345);
    const auto records = SomeRecords(20000);
    const std::string bytes = CatalogBytes(header, records);
    // This has to stop the test on failure, since the At calls below read as far as byte 320,076
    // without checking the length.
    ASSERT_EQ(bytes.size(), 320089u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 255);
    EXPECT_EQ(At<int32_t>(bytes, 1), 12345);
    // The ten doubles fill bytes 5 to 84: 5 + 8 x 10 = 85, where the count stands, and 85 + 4 = 89
    // starts the records.
    const double fields[10] = {0.02, 1.5, 0.01, 100000.0, 500.0, 100.0, 2.5, 2.0, 1.25, 0.5};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(At<double>(bytes, 5 + 8 * i), fields[i]) << "double " << i;
    EXPECT_EQ(At<int32_t>(bytes, 85), 20000);
    EXPECT_EQ(At<int32_t>(bytes, 89), 0); // first record: particle 0
    EXPECT_EQ(At<float>(bytes, 89 + 4), 1.0f); // its x
    EXPECT_EQ(At<int32_t>(bytes, 89 + 16 * 19999), 6666); // last record: particle 19999/3

    const std::string path = Scratch.Folder() + "a.tdc";
    WriteFile(path, bytes);
    TCatalogSpecifier read;
    std::vector<TTouchdown> back;
    ASSERT_EQ(ReadCatalogFile(path, read, &back), TCatalogFileStatus::Valid);
    EXPECT_TRUE(read.NewFormat);
    EXPECT_EQ(read.ParticleCount, 12345);
    EXPECT_EQ(read.TouchdownCount, 20000);
    EXPECT_EQ(back, records);
}

// Old layout: int32 particles, six doubles, int32 count at 52, records from 56. For L = -50 m,
// q = (1000/20)^0.66666667 = 13.5720881, sigma_u = sqrt(6.25 + 4.7502308) = 3.3166595,
// sigma_v = sqrt(4.0 + 4.7502308) = 2.9580789; for L = 50 m they are 2.5 and 2.0.
TEST_F(TCatalogSpecifierTest, TheOlderLayoutIsReadWithItsDerivedRatios)
{
    struct Row
    {
        int32_t particles;
        double moLength, sigmaU, sigmaV;
    };
    // 50175 begins with the byte 255 in little-endian order: the length tells it from a marker.
    for (const Row& row :
         {Row{1000, -50.0, 3.3166595, 2.9580789}, Row{1000, 50.0, 2.5, 2.0}, Row{50175, -50.0, 3.3166595, 2.9580789}}) {
        std::string bytes;
        Append(bytes, row.particles);
        for (double v : {0.02, 2.0, 0.05, row.moLength, 300.0, 100.0})
            Append(bytes, v);
        Append(bytes, int32_t{3});
        // 4 + 6 x 8 + 4 = 56; a value appended with the wrong width would shift all that follows.
        ASSERT_EQ(bytes.size(), 56u);
        for (int i = 0; i < 3; ++i) {
            Append(bytes, int32_t{i});
            for (float f : {float(i), 0.5f, 0.2f})
                Append(bytes, f);
        }
        const std::string path = Scratch.Folder() + "old.tdc";
        WriteFile(path, bytes);
        TCatalogSpecifier read;
        std::vector<TTouchdown> records;
        ASSERT_EQ(ReadCatalogFile(path, read, &records), TCatalogFileStatus::Valid) << row.particles;
        EXPECT_FALSE(read.NewFormat);
        EXPECT_EQ(read.ParticleCount, row.particles);
        EXPECT_EQ(read.Zc, 2.0);
        EXPECT_EQ(read.TrackingDistance, 300.0);
        // The expected ratios are rounded to seven decimals, hence a tolerance here, while values
        // stored in the file are compared exactly.
        EXPECT_NEAR(read.SigmaU, row.sigmaU, 1e-6);
        EXPECT_NEAR(read.SigmaV, row.sigmaV, 1e-6);
        // The older layout holds neither this value nor the second ratio, so both must be filled
        // in while reading. They equal the last two doubles of the marked header in the first
        // test.
        EXPECT_EQ(read.SigmaWn, 1.25);
        EXPECT_EQ(read.SecondRatio, 0.5);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[2], TTouchdown(2, 2.0f, 0.5f, 0.2f));
    }
}

TEST_F(TCatalogSpecifierTest, DamagedAndForeignFilesAreRejectedBeforeAnythingIsAllocated)
{
    // A valid file of 89 + 10 x 16 = 249 bytes. Each damaged variant starts from a copy with one
    // thing changed, so the expected status has a single cause.
    const std::string good = CatalogBytes(DefaultSpecifier(), SomeRecords(10));
    struct Case
    {
        const char* what;
        std::string bytes;
        TCatalogFileStatus status;
    };
    std::string negative = good;
    const int32_t minus = -1;
    std::memcpy(negative.data() + 85, &minus, 4);
    // The sign is valid here, but the count implies 34,359,738,352 bytes of records where 160 are
    // present, so the length must give it away.
    std::string huge = good;
    const int32_t big = 0x7fffffff;
    std::memcpy(huge.data() + 85, &big, 4);
    // Offset 13 = 5 + 8 is the second double of the header.
    std::string nan = good;
    const double notANumber = std::nan("");
    std::memcpy(nan.data() + 13, &notANumber, 8);
    // 89 + 16 x 4 + 12 = 165 is the last float of the fifth record. Header and length stay
    // correct, so the fault shows up only when the records themselves are examined.
    std::string badW0 = good;
    const float zero = 0.0f;
    std::memcpy(badW0.data() + 89 + 16 * 4 + 12, &zero, 4);
    std::string infiniteX = good;
    const float inf = INFINITY;
    std::memcpy(infiniteX.data() + 89 + 4, &inf, 4);
    // The text does not begin with 255, so it is judged by the older layout: bytes 52 to 55,
    // "ile.", make a positive count near 778 million. A header with a count of zero is well formed
    // but has its own status.
    const Case cases[] = {
        {"empty", "", TCatalogFileStatus::ShortHeader},
        {"short header", good.substr(0, 60), TCatalogFileStatus::ShortHeader},
        {"truncated", good.substr(0, good.size() - 5), TCatalogFileStatus::LengthMismatch},
        {"one byte more", good + "x", TCatalogFileStatus::LengthMismatch},
        {"negative count", negative, TCatalogFileStatus::BadHeader},
        {"count far beyond the file", huge, TCatalogFileStatus::LengthMismatch},
        {"NaN release height", nan, TCatalogFileStatus::BadHeader},
        {"w0 of zero", badW0, TCatalogFileStatus::BadRecord},
        {"infinite x", infiniteX, TCatalogFileStatus::BadRecord},
        {"a text file",
         std::string("This is not a catalog at all, only some words in a file.\n") + std::string(100, 'z'),
         TCatalogFileStatus::LengthMismatch},
        {"no touchdowns", CatalogBytes(DefaultSpecifier(), {}), TCatalogFileStatus::NoTouchdowns},
    };
    for (const Case& c : cases) {
        const std::string path = Scratch.Folder() + "bad.tdc";
        WriteFile(path, c.bytes);
        TCatalogSpecifier read;
        // A fresh vector for each case: it must still be empty after a rejection, even where four
        // good records precede the bad one.
        std::vector<TTouchdown> records;
        EXPECT_EQ(ReadCatalogFile(path, read, &records), c.status) << c.what;
        EXPECT_TRUE(records.empty()) << c.what;
    }
    TCatalogSpecifier read;
    EXPECT_EQ(ReadCatalogFile(Scratch.Folder() + "none.tdc", read, nullptr), TCatalogFileStatus::Missing);
}

TEST_F(TCatalogSpecifierTest, FileNamesFollowStabilityHeightAndRoughness)
{
    struct Row
    {
        double moLength, zc, zo;
        bool precalculated;
        const char* name;
    };
    // The sign of L picks u or s even when the length is written as Inf. The limit is tested
    // before rounding: 999.6 is below 1000, so it is printed as 1000 and not as Inf. Heights are
    // scaled by 100 and padded to three digits (0.5 gives 050), roughness by 100,000 and padded to
    // four (0.001 gives 0100). A half rounds up: 12.345 gives 1235.
    const Row rows[] = {
        {-100000.0, 1.5, 0.02, false, "uLInfZ150o2000ab42.tdc"}, {1000.0, 1.5, 0.02, false, "sLInfZ150o2000ab42.tdc"},
        {999.6, 1.5, 0.02, false, "sL1000Z150o2000ab42.tdc"}, // "##0" rounds
        {-20.0, 0.5, 0.001, true, "uL20Z050o0100ab42p.tdc"},     {5.0, 12.345, 0.1, false, "sL5Z1235o10000ab42.tdc"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CatalogFileName(row.moLength, row.zc, row.zo, 'a', 'b', 100042, row.precalculated), row.name);
}

TEST_F(TCatalogSpecifierTest, MatchingFollowsParametersStabilityAndTheFile)
{
    const TCatalogTolerances tolerances; // the backward model's defaults
    TCatalogSpecifier stored = DefaultSpecifier(60000, 2000.0);
    stored.Folder = Scratch.Folder();
    stored.FileName = "s.tdc";
    TCatalogSpecifier required = DefaultSpecifier(50000, -5000.0);

    // The parameters already agree, as the same comparison succeeds once the file is written; its
    // absence alone decides here.
    EXPECT_FALSE(stored.Matches(required, tolerances)) << "the file does not exist yet";
    WriteFile(stored.GetFileName(), CatalogBytes(stored, SomeRecords(3)));
    EXPECT_TRUE(stored.Matches(required, tolerances)) << "|L| >= 1000 on both sides: both neutral";

    // 900 is below the limit of 1000, so an unstable catalog now faces a neutral requirement.
    stored.MOLength = -900.0;
    EXPECT_FALSE(stored.Matches(required, tolerances));
    required.MOLength = -1000.0;
    stored.MOLength = -1099.0; // |L| at the limit: both neutral
    EXPECT_TRUE(stored.Matches(required, tolerances));
    required.MOLength = -50.0;
    stored.MOLength = -54.9; // |1 - 54.9/50| = 0.098 <= 0.1
    EXPECT_TRUE(stored.Matches(required, tolerances));
    // |1 - 55.1/50| = 0.102, just over 0.1.
    stored.MOLength = -55.1;
    EXPECT_FALSE(stored.Matches(required, tolerances));
    stored.MOLength = -50.0;

    // More particles, a smaller ratio and a longer distance serve; fewer particles never.
    stored.TimeScaleRatio = 0.01;
    stored.TrackingDistance = 800.0;
    EXPECT_TRUE(stored.Matches(required, tolerances));
    stored.ParticleCount = 49999;
    EXPECT_FALSE(stored.Matches(required, tolerances));
    stored.ParticleCount = 60000;

    // Zc and Zo within 5 %; a required Zc, Zo of 0 or L of 0 never matches.
    stored.Zc = 1.57;
    EXPECT_TRUE(stored.Matches(required, tolerances));
    stored.Zc = 1.58;
    EXPECT_FALSE(stored.Matches(required, tolerances));
    stored.Zc = 1.5;
    // Each pass zeroes one field in a new copy of the requirement, so the other two keep matching
    // values.
    for (double TCatalogSpecifier::*field :
         {&TCatalogSpecifier::Zc, &TCatalogSpecifier::Zo, &TCatalogSpecifier::MOLength}) {
        TCatalogSpecifier q = required;
        q.*field = 0.0;
        EXPECT_FALSE(stored.Matches(q, tolerances));
    }
    // The second ratio within its own tolerance.
    stored.SecondRatio = 0.53;
    EXPECT_FALSE(stored.Matches(required, tolerances));

    // A raised neutral limit makes -5000 m a stability like any other.
    stored.SecondRatio = 0.5;
    stored.MOLength = 2000.0;
    required.MOLength = -5000.0;
    // 2000 and -5000 matched as neutral at the start; below the raised limit they are stable and
    // unstable. The limit is shared state that affects later matching, so this step comes last.
    LSClassState().NeutralMOLengthLimit = 10000.0;
    EXPECT_FALSE(stored.Matches(required, tolerances));
}

TEST_F(TCatalogSpecifierTest, CopiesDropTheDeletionMarkAndFileNamesNeedAFolder)
{
    TCatalogSpecifier a = DefaultSpecifier();
    a.MarkedForDeletion = true;
    a.FileName = "x.tdc";
    const TCatalogSpecifier b(a);
    EXPECT_FALSE(b.MarkedForDeletion);
    EXPECT_EQ(b.FileName, "x.tdc");
    EXPECT_EQ(b.GetFileName(), "") << "no folder";
    EXPECT_EQ(b.PGClass, 3) << "neutral: D";

    // Starts as true so that a false afterwards proves that FromFile set it.
    bool found = true;
    const TCatalogSpecifier missing = TCatalogSpecifier::FromFile(Scratch.Folder(), "none.tdc", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(missing.FileName, "");
    EXPECT_EQ(missing.ParticleCount, 0);
}

} // namespace
