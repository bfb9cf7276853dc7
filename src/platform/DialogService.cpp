#include "platform/DialogService.h"

namespace {
DialogService* InstalledDialogs = nullptr;
}

DialogService& CurrentDialogService()
{
    static HeadlessDialogService ownService;
    return InstalledDialogs != nullptr ? *InstalledDialogs : ownService;
}

void SetCurrentDialogService(DialogService* service)
{
    InstalledDialogs = service;
}
