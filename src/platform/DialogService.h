#pragma once
// Property dialogs. Each object opens its own modal dialog; the core only names the form and passes the
// object. The UI registers one factory per form name; the headless service opens nothing and answers
// that the dialog was cancelled.
//
// Questions: a few program windows ask the person something that belongs to no object (which catalogs
// made in this run stay at the end). They answer with the number of the button pressed; without a
// window the caller's own answer holds.
#include <functional>
#include <map>
#include <string>

class TMapObject;

class DialogService
{
public:
    // Runs the dialog and answers true when it was closed with OK.
    using Factory = std::function<bool(TMapObject& object, bool flag)>;

    virtual ~DialogService() = default;
    virtual void Register(const std::string& formName, Factory factory) = 0;
    // Shows the named form for the object, modally. False when it was cancelled or no such form exists.
    virtual bool Execute(const std::string& formName, TMapObject& object, bool flag) = 0;

    // Shows a question window and answers with its button's number.
    using Question = std::function<int()>;
    virtual void RegisterQuestion(const std::string&, Question) {}
    // The answer of the named question window; `headlessAnswer` when none is registered.
    virtual int Ask(const std::string&, int headlessAnswer) { return headlessAnswer; }
};

class HeadlessDialogService : public DialogService
{
public:
    void Register(const std::string&, Factory) override {}
    bool Execute(const std::string&, TMapObject&, bool) override { return false; }
};

// The registry the UI uses: one factory per form name.
class RegistryDialogService : public DialogService
{
public:
    void Register(const std::string& formName, Factory factory) override { Factories[formName] = std::move(factory); }
    // Both show their window under the normal cursor (TAskingCursor).
    bool Execute(const std::string& formName, TMapObject& object, bool flag) override;
    void RegisterQuestion(const std::string& formName, Question question) override
    {
        Questions[formName] = std::move(question);
    }
    int Ask(const std::string& formName, int headlessAnswer) override;

private:
    std::map<std::string, Factory> Factories;
    std::map<std::string, Question> Questions;
};

// The dialog service in use: the one set last, else a headless one of the program's own.
DialogService& CurrentDialogService();
// Installs a service (not owned; it must outlive its use); nullptr goes back to the program's own.
void SetCurrentDialogService(DialogService* service);
