// The LS models' random numbers at kernel level: the subtractive uniform generator, the polar Gaussian,
// the precalculated table's reading protocol and the seeds of a catalog's block streams.
#include "dispersion/StreamSeeds.h"
#include "dispersion/TGaussianGenerator.h"
#include "dispersion/TRandomTable.h"
#include "dispersion/TSubtractiveGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

// The published sequence of the subtractive generator for the seed -123.
TEST(TSubtractiveGeneratorTest, SeedMinus123GivesThePublishedStates)
{
    TSubtractiveGenerator generator(-123);
    const int32_t expected[] = {543254104, 552583698, 126910845, 520752946, 93023196, 563682743};
    for (int32_t state : expected)
        EXPECT_EQ(generator.NextState(), state);
}

TEST(TSubtractiveGeneratorTest, UniformsAreTheStatesTimes1eMinus9AndSeedsOfEitherSignAgree)
{
    TSubtractiveGenerator a(-123), b(123), c(-123);
    for (int i = 0; i < 1000; ++i) {
        const int32_t state = a.NextState();
        EXPECT_EQ(b.NextState(), state);
        EXPECT_DOUBLE_EQ(c.Uniform(), state * 1e-9);
        ASSERT_GE(state, 0);
        ASSERT_LT(state, 1000000000);
    }
    // Reinitialising starts the stream again.
    a.Initialise(-123);
    EXPECT_EQ(a.NextState(), 543254104);
}

// First two pairs of the polar method from the states above: p = 2U-1, q = 2U-1 with U = state 1e-9, so
// p = 0.086508208, q = 0.105167396, s = 0.018543, f = sqrt(-2 ln s / s) = 20.7383..., q f = 2.18098...,
// p f = 1.79402...; the next accepted pair gives 0.05994... and -1.07767... in the same way.
TEST(TGaussianGeneratorTest, AFreshGeneratorGivesThePublishedDeviates)
{
    TGaussianGenerator gaussian;
    const double expected[] = {2.18098596822877, 1.79402737883342, 0.0599454592596297, -1.07767835666619};
    for (double value : expected)
        EXPECT_NEAR(gaussian.Next(), value, 1e-13);
}

TEST(TGaussianGeneratorTest, DeviatesHaveZeroMeanAndUnitVariance)
{
    // 200,000 deviates: the standard error of the mean is 0.0022 and of the variance 0.0032.
    TGaussianGenerator gaussian(-4711);
    double sum = 0.0, squares = 0.0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double x = gaussian.Next();
        sum += x;
        squares += x * x;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(squares / n - mean * mean, 1.0, 0.015);
}

// The table holds the generator's deviates in order; its reader follows the protocol: a start index
// trunc(U 4,999,997) from its own stream, three entries per draw, a fresh index after more than ten steps.
TEST(TRandomTableTest, ReaderTakesThreeEntriesPerDrawAndRedrawsAfterTenSteps)
{
    TGaussianGenerator source;
    TRandomTable table;
    table.Build(source);
    ASSERT_TRUE(table.Exists());
    TGaussianGenerator again;
    EXPECT_EQ(table.Values()[0], again.Next());
    EXPECT_EQ(table.Values()[1], again.Next());
    EXPECT_EQ(table.WindProfile.size(), 500000u);

    TSubtractiveGenerator indices(123);
    TTableDeviates reader(table.Values(), 123);
    double a, b, c;
    reader.StartTrajectory(a, b, c);
    const auto start = static_cast<int32_t>(indices.Uniform() * 4999997);
    EXPECT_EQ(a, table.Values()[start]);
    EXPECT_EQ(c, table.Values()[start + 2]);
    int32_t expected = start + 2;
    for (int step = 1; step <= 10; ++step) {
        reader.Step(a, b, c);
        expected += 3;
        if (expected - 2 > TTableDeviates::LastStart)
            break;  // the end of the table forces a new index; not reached from this start
        EXPECT_EQ(reader.CurrentIndex(), expected) << "step " << step;
        EXPECT_EQ(a, table.Values()[expected - 2]);
    }
    // The eleventh step draws a fresh start from the index stream.
    reader.Step(a, b, c);
    const auto fresh = static_cast<int32_t>(indices.Uniform() * 4999997);
    EXPECT_EQ(reader.CurrentIndex(), fresh + 2);
    EXPECT_EQ(a, table.Values()[fresh]);

    table.Release();
    EXPECT_FALSE(table.Exists());
    EXPECT_TRUE(table.WindProfile.empty());
}

TEST(TRandomTableTest, ReaderNeverPassesTheEndOfTheTable)
{
    // A table of known values and an index stream run for many steps: every read stays inside.
    std::vector<double> values(TRandomTable::Size);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i);
    TTableDeviates reader(values.data(), 77);
    double a, b, c;
    reader.StartTrajectory(a, b, c);
    for (int i = 0; i < 2000000; ++i) {
        reader.Step(a, b, c);
        ASSERT_LE(c, TRandomTable::Size - 1.0);
        ASSERT_EQ(b, a + 1.0);
    }
}

// FNV-1a of "a" is 0xaf63dc4c8601ec8c (the published test vector).
TEST(StreamSeedsTest, HashIsStableAndSeedsLieInTheGeneratorsRange)
{
    const uint8_t a[] = {'a'};
    EXPECT_EQ(Fnv1a64(a), 0xaf63dc4c8601ec8cull);

    std::array<uint8_t, 85> header{};
    header[0] = 255;
    // A fixed specifier gives a fixed seed, on every machine and in every run.
    EXPECT_EQ(CatalogBlockSeed(header, 0, CatalogStream::Gaussian), CatalogBlockSeed(header, 0, CatalogStream::Gaussian));
    const int32_t pinned = CatalogBlockSeed(header, 3, CatalogStream::Gaussian);
    EXPECT_EQ(pinned, 142817243);  // worked out apart from this code, from the definition in StreamSeeds.h

    std::set<int32_t> seeds;
    for (uint32_t block = 0; block < 1000; ++block)
        for (CatalogStream stream : {CatalogStream::Gaussian, CatalogStream::TableIndex}) {
            const int32_t seed = CatalogBlockSeed(header, block, stream);
            ASSERT_GE(seed, 1);
            ASSERT_LE(seed, TSubtractiveGenerator::MaximumSeed);
            seeds.insert(seed);
        }
    EXPECT_EQ(seeds.size(), 2000u) << "blocks and streams never share a seed here";
    header[20] ^= 1;  // any other parameter gives other streams
    EXPECT_NE(CatalogBlockSeed(header, 3, CatalogStream::Gaussian), pinned);
}

} // namespace
