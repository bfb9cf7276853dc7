/*
 * Hashes a catalog's header bytes, block number and stream byte into a repeatable seed for that
 * block.
 */
#include "dispersion/StreamSeeds.h"

#include "dispersion/TSubtractiveGenerator.h"

uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t hash)
{
    for (uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

int32_t CatalogBlockSeed(std::span<const uint8_t> headerBytes, uint32_t block, CatalogStream stream)
{
    // Shifts fix the byte order, so the seed is the same on machines of either endianness.
    const uint8_t tail[5] = {static_cast<uint8_t>(block), static_cast<uint8_t>(block >> 8),
                             static_cast<uint8_t>(block >> 16), static_cast<uint8_t>(block >> 24),
                             static_cast<uint8_t>(stream)};
    uint64_t h = Fnv1a64(tail, Fnv1a64(headerBytes));
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    // The remainder may be 0; adding 1 keeps the seed positive.
    return 1 + static_cast<int32_t>(h % static_cast<uint64_t>(TSubtractiveGenerator::MaximumSeed));
}
