/*
 * Keeps the installed service in one pointer, and looks up forms and questions by name in the
 * registry's maps.
 */
#include "platform/DialogService.h"

#include "platform/TAskingCursor.h"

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

bool RegistryDialogService::Execute(const std::string& formName, TMapObject& object, bool flag)
{
    auto found = Factories.find(formName);
    // An empty function counts as unregistered, since calling it would throw
    // std::bad_function_call.
    if (found == Factories.end() || !found->second)
        return false;
    TAskingCursor arrow;
    return found->second(object, flag);
}

int RegistryDialogService::Ask(const std::string& formName, int headlessAnswer)
{
    auto found = Questions.find(formName);
    if (found == Questions.end() || !found->second)
        return headlessAnswer;
    // Lives until the question has returned, so its destructor runs after the answer.
    TAskingCursor arrow;
    return found->second();
}
