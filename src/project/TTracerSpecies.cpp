/*
 * Gives access to the current project's tracer names and weights, and translates old species
 * codes. The accessors return references, so writing through them changes the session's tables.
 */
#include "project/TTracerSpecies.h"

#include "project/TSession.h"

TTracerNameTable MakeDefaultTracerNames()
{
    TTracerNameTable names;
    for (int i = 0; i < TracerCount; ++i)
        names[static_cast<std::size_t>(i)] = std::string(DefaultTracerNames[static_cast<std::size_t>(i)]);
    return names;
}

TTracerNameTable& TracerNames()
{
    return Session().Project.Tracers.Names;
}

TMolecularWeightTable& MolecularWeights()
{
    return Session().Project.Tracers.MolecularWeights;
}

void ResetTracerTables()
{
    Session().Project.Tracers = TTracerTables{};
}

int TracerIndexFromLegacyCode(int legacyCode)
{
    // The position is the old code: 2 gives 3 (CO), 11 gives 37 (Gas1).
    static constexpr std::array<int, 14> Indices = {0, 1, 3, 4, 9, 11, 6, 7, 14, 15, 13, 37, 38, 39};
    if (legacyCode < 0 || legacyCode >= static_cast<int>(Indices.size()))
        return 0;
    return Indices[static_cast<std::size_t>(legacyCode)];
}
