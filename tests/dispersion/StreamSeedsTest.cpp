// The seeds of the random streams of a catalog's blocks.
#include "dispersion/StreamSeeds.h"
#include "dispersion/TSubtractiveGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

// FNV-1a of "a" is 0xaf63dc4c8601ec8c (the published test vector).
TEST(StreamSeedsTest, HashIsStableAndSeedsLieInTheGeneratorsRange)
{
    const uint8_t a[] = {'a'};
    EXPECT_EQ(Fnv1a64(a), 0xaf63dc4c8601ec8cull);

    std::array<uint8_t, 85> header{};
    header[0] = 255;
    // A fixed specifier gives a fixed seed, on every machine and in every run.
    EXPECT_EQ(CatalogBlockSeed(header, 0, CatalogStream::Gaussian),
              CatalogBlockSeed(header, 0, CatalogStream::Gaussian));
    const int32_t pinned = CatalogBlockSeed(header, 3, CatalogStream::Gaussian);
    EXPECT_EQ(pinned, 142817243); // worked out apart from this code, from the definition in StreamSeeds.h

    std::set<int32_t> seeds;
    for (uint32_t block = 0; block < 1000; ++block)
        for (CatalogStream stream : {CatalogStream::Gaussian, CatalogStream::TableIndex}) {
            const int32_t seed = CatalogBlockSeed(header, block, stream);
            ASSERT_GE(seed, 1);
            ASSERT_LE(seed, TSubtractiveGenerator::MaximumSeed);
            seeds.insert(seed);
        }
    EXPECT_EQ(seeds.size(), 2000u) << "blocks and streams never share a seed here";
    header[20] ^= 1; // any other parameter gives other streams
    EXPECT_NE(CatalogBlockSeed(header, 3, CatalogStream::Gaussian), pinned);
}

} // namespace
