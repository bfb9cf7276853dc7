#include "dispersion/TCatalogManager.h"

#include "project/TSession.h"

TCatalogManager::TCatalogManager()
{
    Session().Program.CatalogManager = this;
}

TCatalogManager::~TCatalogManager()
{
    if (Session().Program.CatalogManager == this)
        Session().Program.CatalogManager = nullptr;
}

void TCatalogManager::CancelGeneration()
{
    ++CancelCalls;
    if (Generating)
        CancelRequested = true;
}

TCatalogManager* CurrentCatalogManager()
{
    return Session().Program.CatalogManager;
}
