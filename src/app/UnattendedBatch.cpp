#include "app/UnattendedBatch.h"

#include "app/TUiRegistry.h"
#include "dispersion/TCatalogManager.h"
#include "platform/ResultWindowService.h"
#include "project/HeadlessBatch.h"
#include "project/TConfiguration.h"

int RunUnattendedBatch(TConfiguration& configuration, const std::string& batchFile)
{
    RegistryResultWindowService resultWindows;
    TUiRegistry::Instance().InstallResultWindows(resultWindows);
    ResultWindowServiceScope resultWindowScope(resultWindows);
    // The catalogs dropped when the program started were told before the batch's log existed.
    std::vector<std::string> openingLines = configuration.StartNotes;
    if (const TCatalogManager* catalogs = CurrentCatalogManager())
        for (const std::string& message : catalogs->Messages)
            openingLines.push_back(TCatalogManager::LogPrefix + message);
    // The catalog list is written while the batch's simulation log is open, so that a lock waited for
    // or taken over on the way is told there.
    return RunHeadlessBatch(configuration, batchFile, false, openingLines, [] {
        if (TCatalogManager* catalogs = CurrentCatalogManager())
            catalogs->SaveList();
    });
}
