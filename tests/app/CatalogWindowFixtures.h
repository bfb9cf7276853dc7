#pragma once
// The catalog windows offscreen: a local and an extra catalog folder in a scratch folder, a catalog
// manager over them, a scripted prompter, and the program's own event pump, so that the generator's
// waits let the windows work.
#include "app/UiTestApp.h"
#include "dispersion/CatalogFixtures.h"
#include "dispersion/TCatalogManager.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"
#include "platform/QtEventPump.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vortisan::test {

class CatalogWindowTest : public CatalogTest
{
protected:
    CatalogWindowTest()
    {
        EnsureApp();
        std::filesystem::create_directories(Scratch.Path / "local");
        std::filesystem::create_directories(Scratch.Path / "disc");
        std::filesystem::create_directories(Scratch.Path / "out");
        SetCurrentEventPump(&Pump);
    }
    ~CatalogWindowTest() override
    {
        Manager.reset();
        SetCurrentEventPump(nullptr);
    }
    std::string Local() const { return Scratch.Folder() + "local/"; }
    std::string Disc() const { return Scratch.Folder() + "disc/"; }
    std::string Out() const { return Scratch.Folder() + "out/"; }

    // A valid catalog file of the given header with `records` touchdowns.
    static void PutCatalog(const std::string& folder, const std::string& name, TCatalogSpecifier header,
                           int records = 5)
    {
        WriteFile(folder + name, CatalogBytes(header, SomeRecords(records)));
    }
    TCatalogManager& MakeManager(bool withDisc)
    {
        Manager = std::make_unique<TCatalogManager>(Local(), withDisc ? Disc() : std::string(), true);
        Manager->RunActive = [] { return true; };
        return *Manager;
    }
    // The names of the ".tdc" and ".tmp" files of a folder, sorted.
    static std::vector<std::string> FilesIn(const std::string& folder, const std::string& ending)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().ends_with(ending))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs `action` on the modal window that the next event loop shows.
    static void WhenModal(std::function<void(QWidget*)> action)
    {
        QTimer::singleShot(0, [action] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return WhenModal(action);
            action(modal);
        });
    }

    QtEventPump Pump;
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    std::unique_ptr<TCatalogManager> Manager;
};

} // namespace vortisan::test
