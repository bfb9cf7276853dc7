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
