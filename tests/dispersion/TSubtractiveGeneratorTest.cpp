// The subtractive uniform generator of the LS models.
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

} // namespace
