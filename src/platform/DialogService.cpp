#include "platform/DialogService.h"

namespace {
DialogService* InstalledService = nullptr;
}

DialogService& CurrentDialogService()
{
    static HeadlessDialogService ownService;
    return InstalledService != nullptr ? *InstalledService : ownService;
}

void SetCurrentDialogService(DialogService* service)
{
    InstalledService = service;
}
