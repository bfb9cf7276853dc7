#pragma once
// Seeds of the random streams of a touchdown catalog. A catalog's trajectories are split into fixed
// blocks of consecutive particle indices, and each block draws from its own stream, seeded from the
// catalog's parameters and the block's number. A catalog therefore depends only on its parameters:
// not on the number of threads, on what ran before in the program, or on the order of requests; and two
// different catalogs never share random numbers (shared streams would correlate the sampling errors of
// catalogs for neighbouring heights and stabilities).
//
// The hash, written down because stored catalogs depend on it: 64-bit FNV-1a (offset basis
// 14695981039346656037, prime 1099511628211) over the catalog header bytes (the marked layout from the
// marker to the second ratio r, offsets 0..84, exactly as the file holds them), then the block number as
// 4 little-endian bytes, then one byte naming the stream (0 Gaussian deviates, 1 table indices); the
// result is mixed with the SplitMix64 finaliser (xor-shift 30, times 0xbf58476d1ce4e5b9, xor-shift 27,
// times 0x94d049bb133111eb, xor-shift 31) and mapped to 1 + (h mod 161,803,397), the seed range of the
// subtractive generator.
#include <cstdint>
#include <span>

// Particles per block: small enough to balance the threads, large enough that a block's bookkeeping
// is negligible beside its trajectories.
inline constexpr int32_t CatalogBlockSize = 128;

enum class CatalogStream : uint8_t
{
    Gaussian = 0,
    TableIndex = 1
};

// 64-bit FNV-1a of the bytes, continuing from `hash`.
uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t hash = 14695981039346656037ull);

// The seed of one block's stream, 1 .. 161,803,397.
int32_t CatalogBlockSeed(std::span<const uint8_t> headerBytes, uint32_t block, CatalogStream stream);
