#include "project/TSession.h"

void TSession::Reset()
{
    TConfiguration* configuration = Program.Configuration;
    TCatalogManager* catalogManager = Program.CatalogManager;
    Program = TProgramState{};
    Program.Configuration = configuration;
    Program.CatalogManager = catalogManager;
    ResetProject();
}

TSession& Session()
{
    static TSession session;
    return session;
}
