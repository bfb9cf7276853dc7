// The question at the program's end about the catalogs generated in this run, asked through the dialog
// service as the program registers it.
#include "CatalogWindowFixtures.h"

#include "app/TCatalogManagerForm.h"
#include "app/TSaveCatalogForm.h"
#include "app/TUiRegistry.h"
#include "platform/DialogService.h"
#include "project/ProgramDefaults.h"
#include "project/TSession.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace vortisan::test;

namespace {

// A test makes the manager, generates one catalog, queues its answer with WhenModal where a window
// is expected, and only then calls ReviewNewCatalogs, which does not return until the modal
// question is answered. The results are read from the catalog's file on disk and from the
// manager's own count.
class TSaveCatalogFormTest : public CatalogWindowTest
{
protected:
    TSaveCatalogFormTest()
    {
        TUiRegistry::Instance().InstallDialogs(Dialogs);
        SetCurrentDialogService(&Dialogs);
    }
    // The current service is a bare pointer to the Dialogs member, which is destroyed right after
    // this body, so the pointer is cleared first.
    ~TSaveCatalogFormTest() override { SetCurrentDialogService(nullptr); }
    // A catalog generated in this run (100 particles tracked 20 m); its path.
    std::string GenerateOne()
    {
        TCatalogSpecifier required = DefaultSpecifier(100);
        required.TrackingDistance = 20.0;
        EXPECT_EQ(Manager->GenerateCatalog(required, nullptr), TTouchdownGenerator::Outcome::Completed);
        // Needs a manager that has generated nothing yet: the count of 1 makes index 0 the new
        // catalog.
        EXPECT_EQ(Manager->GeneratedCount(), 1u);
        return Manager->GeneratedCatalog(0).GetFileName();
    }

    RegistryDialogService Dialogs;
};

TEST_F(TSaveCatalogFormTest, AllKeepsNoneDeletesAndTheCloseBoxKeeps)
{
    struct TCase
    {
        const char* Answer;
        bool Kept;
    };
    const TCase cases[] = {{"AB", true}, {"NB", false}, {"close box", true}};
    Session().Program.Defaults.CatalogManager.ExitMode = 1;
    for (const TCase& c : cases) {
        MakeManager(false);
        Manager->UsesStoredCatalogs = [] { return true; };
        const std::string path = GenerateOne();
        std::string question;
        // Runs inside ReviewNewCatalogs, so the locals it captures by reference are still alive.
        // If no window appears, question stays empty and the text check below fails.
        WhenModal([&](QWidget* window) {
            auto* form = qobject_cast<TSaveCatalogForm*>(window);
            ASSERT_NE(form, nullptr);
            question = form->findChild<QLabel*>(QStringLiteral("Label1"))->text().toStdString();
            EXPECT_EQ(form->windowTitle().toStdString(), "Save Touchdown Catalogs") << "a title, not a class name";
            if (std::string(c.Answer) == "close box")
                form->close();
            else
                form->findChild<QPushButton*>(QString::fromLatin1(c.Answer))->click();
        });
        Manager->ReviewNewCatalogs();
        EXPECT_EQ(question, "Save touchdown catalogs generated this session?") << c.Answer;
        EXPECT_EQ(std::filesystem::exists(path), c.Kept) << c.Answer;
        EXPECT_EQ(Manager->GeneratedCount(), c.Kept ? 1u : 0u) << c.Answer;
        // The manager goes before its folder is emptied and made again, so the next round starts
        // from a count of 0 and finds no catalog of this one.
        Manager.reset();
        std::filesystem::remove_all(Local());
        std::filesystem::create_directories(Local());
    }
}

TEST_F(TSaveCatalogFormTest, SomeOpensTheManagerWindowOnTheNewCatalogsUntilItCloses)
{
    Session().Program.Defaults.CatalogManager.ExitMode = 1;
    MakeManager(false);
    Manager->UsesStoredCatalogs = [] { return true; };
    Manager->ShowWindow = [this](int mode, bool modal) { TCatalogManagerForm::ShowManagerForm(*Manager, mode, modal); };
    const std::string path = GenerateOne();
    std::vector<std::string> shown;
    WhenModal([&](QWidget* window) {
        // The click only ends the question. The manager's window opens after this handler has
        // returned, so its own answer can still be queued below.
        window->findChild<QPushButton*>(QStringLiteral("SB"))->click();
        WhenModal([&](QWidget* manager) {
            auto* form = qobject_cast<TCatalogManagerForm*>(manager);
            ASSERT_NE(form, nullptr);
            // The texts are copied out before close(), because the window no longer exists when
            // they are compared.
            shown = {form->windowTitle().toStdString(), form->StringGrid->item(0, 0)->text().toStdString()};
            form->close();
        });
    });
    Manager->ReviewNewCatalogs();
    EXPECT_EQ(shown, (std::vector<std::string>{"New Touchdown Catalogs", Manager->StoredCatalog(0).FileName}));
    EXPECT_EQ(TCatalogManagerForm::Instance(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(path)) << "what the person did not delete stays";
}

TEST_F(TSaveCatalogFormTest, WithoutAWindowToAskTheNewCatalogsStay)
{
    // Takes back what the constructor installed. No answer is queued here, so ReviewNewCatalogs
    // has to return without opening a window.
    SetCurrentDialogService(nullptr);
    Session().Program.Defaults.CatalogManager.ExitMode = 1;
    MakeManager(false);
    Manager->UsesStoredCatalogs = [] { return true; };
    const std::string path = GenerateOne();
    Manager->ReviewNewCatalogs();
    EXPECT_TRUE(std::filesystem::exists(path));
}

} // namespace
