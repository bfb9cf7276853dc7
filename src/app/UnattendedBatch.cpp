#include "app/UnattendedBatch.h"

#include "app/TUiRegistry.h"
#include "dispersion/TCatalogManager.h"
#include "platform/ResultWindowService.h"
#include "project/HeadlessBatch.h"

int RunUnattendedBatch(TConfiguration& configuration, const std::string& batchFile)
{
    RegistryResultWindowService resultWindows;
    TUiRegistry::Instance().InstallResultWindows(resultWindows);
    ResultWindowServiceScope resultWindowScope(resultWindows);
    // The catalogs dropped when the program started were told before the batch's log existed.
    std::vector<std::string> openingLines;
    if (const TCatalogManager* catalogs = CurrentCatalogManager())
        for (const std::string& message : catalogs->Messages)
            openingLines.push_back(TCatalogManager::LogPrefix + message);
    return RunHeadlessBatch(configuration, batchFile, false, openingLines);
}
