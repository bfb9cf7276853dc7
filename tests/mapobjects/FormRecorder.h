#pragma once
// A dialog service that records the forms asked for, with their objects, in order. Alone it opens no
// window and answers each as cancelled; given the program's service, it passes each call on to it.
#include "platform/DialogService.h"

#include <string>
#include <utility>
#include <vector>

namespace vortisan::test {

class TFormRecorder : public DialogService
{
public:
    TFormRecorder() = default;
    explicit TFormRecorder(DialogService& shown) : Shown(&shown) {}

    void Register(const std::string& formName, Factory factory) override
    {
        if (Shown != nullptr)
            Shown->Register(formName, std::move(factory));
    }
    bool Execute(const std::string& formName, TMapObject& object, bool flag) override
    {
        Forms.push_back(formName);
        Objects.push_back(&object);
        return Shown != nullptr && Shown->Execute(formName, object, flag);
    }
    void RegisterQuestion(const std::string& formName, Question question) override
    {
        if (Shown != nullptr)
            Shown->RegisterQuestion(formName, std::move(question));
    }
    int Ask(const std::string& formName, int headlessAnswer) override
    {
        return Shown != nullptr ? Shown->Ask(formName, headlessAnswer) : headlessAnswer;
    }
    void Clear()
    {
        Forms.clear();
        Objects.clear();
    }
    std::vector<std::string> Forms;
    std::vector<TMapObject*> Objects;

private:
    DialogService* Shown = nullptr;
};

} // namespace vortisan::test
