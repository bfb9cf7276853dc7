#pragma once
// The LS models' uniform random numbers: Knuth's subtractive generator with modulus 1e9, seed constant
// 161803398, a 55-entry table and lag 31, scaled by 1e-9 into [0, 1). One value holds one stream; the LS
// models, the precalculated table's index stream and every block of a touchdown catalog each have their
// own, so the numbers one consumer draws never depend on what another drew.
//
// A draw is a handful of integer operations; it is inline because the trajectory kernels draw several
// per time step.
#include <array>
#include <cstdint>

class TSubtractiveGenerator
{
public:
    static constexpr int32_t Modulus = 1000000000;
    static constexpr int32_t SeedConstant = 161803398;
    // Seeds s and -s give the same stream; |s| above the seed constant would leave the table's first entry
    // negative, so stream seeds are kept in 1 .. MaximumSeed.
    static constexpr int32_t MaximumSeed = SeedConstant - 1;

    // A generator that initialises itself from `seed` at its first draw.
    explicit TSubtractiveGenerator(int32_t seed = -123) : Seed(seed) {}

    // Fills the table from `seed` (|seed| at most the seed constant); the next draw is the stream's first.
    void Initialise(int32_t seed);

    // The next state, 0 .. 999,999,999.
    int32_t NextState()
    {
        if (NeedsInitialisation)
            Initialise(Seed);
        if (++Next == 56)
            Next = 1;
        if (++NextPlus == 56)
            NextPlus = 1;
        int32_t d = Table[static_cast<std::size_t>(Next)] - Table[static_cast<std::size_t>(NextPlus)];
        if (d < 0)
            d += Modulus;
        Table[static_cast<std::size_t>(Next)] = d;
        return d;
    }

    // The next uniform deviate in [0, 1).
    double Uniform() { return NextState() * 1e-9; }

private:
    std::array<int32_t, 56> Table{}; // entries 1..55; entry 0 unused
    int32_t Next = 0;
    int32_t NextPlus = 31;
    int32_t Seed;
    bool NeedsInitialisation = true;
};
