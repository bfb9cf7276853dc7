#pragma once
// One ground contact of a backward trajectory, as a catalog file holds it: 16 bytes, little-endian,
// int32 particle index, float32 x, float32 y, float32 w0.
#include <cstdint>

struct TTouchdown
{
    int32_t ParticleIndex = -1; // the trajectory (0 .. particle count - 1); -1 in a new record
    float X = 0.0f; // m along the mean wind from the release point, positive upwind
    float Y = 0.0f; // m across the wind
    float W0 = 0.0f; // vertical velocity at the touchdown over the mean wind at the release height

    TTouchdown() = default;
    TTouchdown(int32_t particleIndex, float x, float y, float w0) : ParticleIndex(particleIndex), X(x), Y(y), W0(w0) {}
    void Set(int32_t particleIndex, float x, float y, float w0)
    {
        ParticleIndex = particleIndex;
        X = x;
        Y = y;
        W0 = w0;
    }
    bool operator==(const TTouchdown&) const = default;
};

static_assert(sizeof(TTouchdown) == 16, "a touchdown record is 16 bytes in every catalog file");
