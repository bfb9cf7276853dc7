#pragma once
// The touchdown-catalog manager: the program's one manager of the touchdown catalogs, made by the main
// window after the configuration and kept to the end. This is its stand-in until the catalogs arrive: it
// enters itself in the session while it exists and answers the clock's request to cancel a generation
// in progress. The real class replaces it under the same name.
#include <cstdint>

class TCatalogManager
{
public:
    TCatalogManager();
    ~TCatalogManager();
    TCatalogManager(const TCatalogManager&) = delete;
    TCatalogManager& operator=(const TCatalogManager&) = delete;

    // While a catalog is being generated, asks the generator to stop at its next check; otherwise
    // nothing. The clock's Stop calls it before anything else.
    void CancelGeneration();

    // True while a touchdown catalog is being generated.
    bool Generating = false;
    // Set by CancelGeneration while generating; the generator reads it.
    bool CancelRequested = false;
    // Calls of CancelGeneration, whether or not a generation ran.
    int32_t CancelCalls = 0;
};

// The one catalog manager while it exists, else null.
TCatalogManager* CurrentCatalogManager();
