/*
 * Spreads a seed over the 55 table entries and mixes them in four passes before the first draw.
 */
#include "dispersion/TSubtractiveGenerator.h"

#include <cstdlib>

void TSubtractiveGenerator::Initialise(int32_t seed)
{
    Seed = seed;
    NeedsInitialisation = false;
    const int64_t magnitude = std::llabs(static_cast<int64_t>(seed));
    int32_t mj = static_cast<int32_t>((SeedConstant - magnitude) % Modulus);
    if (mj < 0)
        mj += Modulus;
    Table[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i <= 54; ++i) {
        // 21 and 55 share no factor, so i = 1 .. 54 fills entries 21, 42, 8 and so on, each once.
        const auto ii = static_cast<std::size_t>((21 * i) % 55);
        Table[ii] = mk;
        mk = mj - mk;
        if (mk < 0)
            mk += Modulus;
        mj = Table[ii];
    }
    for (int pass = 0; pass < 4; ++pass)
        for (std::size_t i = 1; i <= 55; ++i) {
            Table[i] -= Table[1 + (i + 30) % 55];
            if (Table[i] < 0)
                Table[i] += Modulus;
        }
    Next = 0;
    NextPlus = 31;
}
