/*
 * Picks the data sources callers get through one shared pointer.
 */
#include "project/TDataSources.h"

#include "project/TProjectParts.h"

namespace {
TDataSources* InstalledSources = nullptr;
}

TDataSources& CurrentDataSources()
{
    // Decided per call: a reference fetched earlier does not follow later installs.
    return InstalledSources != nullptr ? *InstalledSources : ProgramDataSources();
}

void SetCurrentDataSources(TDataSources* sources)
{
    InstalledSources = sources;
}
