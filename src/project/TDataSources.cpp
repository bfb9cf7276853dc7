#include "project/TDataSources.h"

namespace {
TDataSources* InstalledSources = nullptr;
}

TDataSources& CurrentDataSources()
{
    static TDataSources none;
    return InstalledSources != nullptr ? *InstalledSources : none;
}

void SetCurrentDataSources(TDataSources* sources)
{
    InstalledSources = sources;
}
