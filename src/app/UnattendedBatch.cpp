#include "app/UnattendedBatch.h"

#include "app/TUiRegistry.h"
#include "platform/ResultWindowService.h"
#include "project/HeadlessBatch.h"

int RunUnattendedBatch(TConfiguration& configuration, const std::string& batchFile)
{
    RegistryResultWindowService resultWindows;
    TUiRegistry::Instance().InstallResultWindows(resultWindows);
    ResultWindowServiceScope resultWindowScope(resultWindows);
    return RunHeadlessBatch(configuration, batchFile);
}
