#pragma once
// A dialog service that opens no window: it records the forms asked for, with their objects, in order,
// and answers each as cancelled.
#include "platform/DialogService.h"

#include <string>
#include <vector>

namespace vortisan::test {

class TFormRecorder : public DialogService
{
public:
    void Register(const std::string&, Factory) override {}
    bool Execute(const std::string& formName, TMapObject& object, bool) override
    {
        Forms.push_back(formName);
        Objects.push_back(&object);
        return false;
    }
    void Clear()
    {
        Forms.clear();
        Objects.clear();
    }
    std::vector<std::string> Forms;
    std::vector<TMapObject*> Objects;
};

} // namespace vortisan::test
