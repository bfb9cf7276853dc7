// The precalculated table of Gaussian deviates and the protocol by which its consumers read it.
#include "dispersion/TGaussianGenerator.h"
#include "dispersion/TRandomTable.h"
#include "dispersion/TSubtractiveGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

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
    reader.Start(a, b, c);
    const auto start = static_cast<int32_t>(indices.Uniform() * 4999997);
    EXPECT_EQ(a, table.Values()[start]);
    EXPECT_EQ(c, table.Values()[start + 2]);
    int32_t expected = start + 2;
    for (int step = 1; step <= 10; ++step) {
        reader.Step(a, b, c);
        expected += 3;
        if (expected - 2 > TTableDeviates::LastStart)
            break; // the end of the table forces a new index; not reached from this start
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
    reader.Start(a, b, c);
    for (int i = 0; i < 2000000; ++i) {
        reader.Step(a, b, c);
        ASSERT_LE(c, TRandomTable::Size - 1.0);
        ASSERT_EQ(b, a + 1.0);
    }
}

// The two readings differ in one thing only: a fresh index drawn because the reading reached the end of
// the table restarts the count of ten steps for the catalogs and not for the forward model. Seed 381268
// starts at index 4,999,993 (found by drawing the first index of each seed): the first step reads
// 4,999,996 .. 4,999,998, the second would pass the end and draws afresh.
TEST(TRandomTableTest, AFreshIndexAtTheEndRestartsTheStepCountOnlyWhereTheReaderSaysSo)
{
    std::vector<double> values(TRandomTable::Size);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i);
    TTableReader<TIndexWrap::ResetsCounter> resets(values.data(), 381268);
    TTableReader<TIndexWrap::KeepsCounter> keeps(values.data(), 381268);
    double a, b, c, d, e, f;
    resets.Start(a, b, c);
    keeps.Start(d, e, f);
    EXPECT_EQ(a, 4999993.0);
    resets.Step(a, b, c);
    keeps.Step(d, e, f);
    EXPECT_EQ(a, 4999996.0);
    EXPECT_EQ(resets.CurrentCounter(), 1);
    resets.Step(a, b, c);
    keeps.Step(d, e, f);
    // Both drew the same fresh index from their index streams.
    EXPECT_LT(a, 4999990.0);
    EXPECT_EQ(a, d);
    EXPECT_EQ(resets.CurrentCounter(), 0);
    EXPECT_EQ(keeps.CurrentCounter(), 2);
}

} // namespace
