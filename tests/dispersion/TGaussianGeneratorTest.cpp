// The polar-method Gaussian deviates, one at a time and a batch at a time.
#include "dispersion/TGaussianGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

// First two pairs of the polar method from the first states of seed -123 (543254104, 552583698, ...), so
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

TEST(TGaussianGeneratorTest, ABatchGivesTheSameDeviatesInTheSameOrder)
{
    TGaussianGenerator single(-99);
    TGaussianBatch batch(-99);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(batch.Next(), single.Next()) << i;
}

} // namespace
