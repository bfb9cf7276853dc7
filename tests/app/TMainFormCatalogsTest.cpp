// The main window's catalog commands: "TD Catalog Manager..." opens the manager window once, and the
// generator command opens the generator window in the local catalog folder without moving the
// process's working folder.
#include "MainFormFixture.h"

#include "app/TCatalogGeneratorForm.h"
#include "app/TCatalogManagerForm.h"
#include "app/TProjectStatusForm.h"
#include "dispersion/CatalogFixtures.h"
#include "dispersion/TCatalogManager.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>

using namespace vortisan::test;

namespace {

class TMainFormCatalogsTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        TCatalogManagerForm::RememberedView = TCatalogManagerForm::CDView;
    }
};

TEST_F(TMainFormCatalogsTest, TheManagerItemOpensOneManagerWindowOverTheLocalFolder)
{
    QAction* item = Action("CatalogsMenuItem");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QTest::qWait(10);
    TCatalogManagerForm* form = TCatalogManagerForm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->View(), TCatalogManagerForm::OutputView) << "no extra catalog folder is set";
    EXPECT_EQ(form->DCB->currentText().toStdString(), Configuration->CatalogsFolder);
    item->trigger();
    QTest::qWait(10);
    EXPECT_EQ(TCatalogManagerForm::Instance(), form) << "the open window comes to the front";
    // "New..." opens the generator.
    form->NewFileMI->trigger();
    QTest::qWait(10);
    ASSERT_NE(Form->GetCatalogGeneratorForm(), nullptr);
    form->close();
    QTest::qWait(10);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TCatalogManagerForm::Instance(), nullptr);
}

// A catalog file that the start's folder check drops (its length does not fit its count) is told in the
// status window's log once the window and its first project stand.
TEST_F(TMainFormCatalogsTest, ACatalogDroppedAtTheStartIsToldInTheLog)
{
    FormScope.reset();
    Form.reset();
    const std::string folder = Configuration->CatalogsFolder;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::string broken(89, '\0');
    broken[0] = static_cast<char>(255);
    broken[85] = 5; // five touchdowns announced, none there
    const std::string path = (std::filesystem::path(folder) / "cut.tdc").string();
    WriteFile(path, broken);
    Form = std::make_unique<TMainForm>(*Configuration);
    FormScope = std::make_unique<ShellViewScope>(*Form);
    Form->FormActivate();
    QTest::qWait(10);
    EXPECT_FALSE(std::filesystem::exists(path));
    const QStringList shown = Form->StatusForm()->LogLines();
    const auto told = std::count_if(shown.begin(), shown.end(), [&](const QString& line) {
        return line.startsWith(QString::fromStdString(TCatalogManager::LogPrefix)) &&
            line.contains(QStringLiteral("cut.tdc\" is not used: ")) &&
            line.endsWith(QStringLiteral("It was deleted."));
    });
    EXPECT_EQ(told, 1) << shown.join(QStringLiteral("\n")).toStdString();
}

TEST_F(TMainFormCatalogsTest, TheGeneratorStartsInTheCatalogFolderAndLeavesTheWorkingFolder)
{
    const QString working = QDir::currentPath();
    Form->TDGMIClick();
    QTest::qWait(10);
    TCatalogGeneratorForm* generator = Form->GetCatalogGeneratorForm();
    ASSERT_NE(generator, nullptr);
    EXPECT_TRUE(generator->isVisible());
    EXPECT_EQ(generator->Folder(), Configuration->CatalogsFolder);
    EXPECT_EQ(QDir::currentPath(), working);
    Form->TDGMIClick();
    EXPECT_EQ(Form->GetCatalogGeneratorForm(), generator);
    generator->CancelButton->click();
    QTest::qWait(10);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form->GetCatalogGeneratorForm(), nullptr);
}

TEST_F(TMainFormCatalogsTest, TransferFromCDCopiesTheExtraFoldersCatalogsAndListsThemAgain)
{
    const std::string extra = PathOf("extra/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(extra)));
    WriteFile(extra + "x.tdc", CatalogBytes(DefaultSpecifier(), SomeRecords(4)));
    Configuration->ExtraCatalogFolder = extra;
    ASSERT_TRUE(Configuration->FindCDCatalogFolder());
    CurrentCatalogManager()->ScanCDCatalogs();
    Form->CatalogsMenuItemClick();
    QTest::qWait(10);
    TCatalogManagerForm* form = TCatalogManagerForm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->View(), TCatalogManagerForm::CDView);
    ASSERT_TRUE(form->TransferfromCDMI->isVisible());
    Prompts.ScriptAnswer(IDYES);
    form->TransferfromCDMI->trigger();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Configuration->CatalogsFolder + "x.tdc")));
    ASSERT_EQ(CurrentCatalogManager()->StoredCount(), 1u);
    form->ViewOutMI->trigger();
    ASSERT_EQ(form->StringGrid->rowCount(), 1);
    EXPECT_EQ(form->StringGrid->item(0, 0)->text(), QStringLiteral("x.tdc"));
}

// Another installation's catalog folder, with its list file, as the catalog disc: the manager made at the
// start and the window's first activation both read it, and "CD Catalogs" lists each catalog once.
TEST_F(TMainFormCatalogsTest, TheCdCatalogsOfAFolderWithAListFileAreListedOnceAfterAStart)
{
    // The list file is the one this program writes for its own folder.
    const std::string local = Configuration->CatalogsFolder;
    WriteFile(local + "disc.tdc", CatalogBytes(DefaultSpecifier(), SomeRecords(5)));
    CurrentCatalogManager()->RebuildCatalogList();
    CurrentCatalogManager()->SaveList();
    const std::string other = PathOf("other/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(other)));
    for (const char* name : {"disc.tdc", "list.dat"})
        ASSERT_TRUE(QFile::rename(QString::fromStdString(local + name), QString::fromStdString(other + name))) << name;
    Configuration->ExtraCatalogFolder = other;
    ASSERT_TRUE(Configuration->FindCDCatalogFolder());

    // A start: the window and its catalog manager are made, and the window is activated.
    FormScope.reset();
    Form.reset();
    Form = std::make_unique<TMainForm>(*Configuration);
    FormScope = std::make_unique<ShellViewScope>(*Form);
    Form->FormActivate();
    TCatalogManager& catalogs = *CurrentCatalogManager();
    ASSERT_EQ(catalogs.DiscFolder(), other);
    ASSERT_EQ(catalogs.DiscCount(), 1u);
    EXPECT_EQ(catalogs.DiscCatalog(0).FileName, "disc.tdc");

    Trigger("CatalogsMenuItem");
    QTest::qWait(10);
    TCatalogManagerForm* form = TCatalogManagerForm::Instance();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->View(), TCatalogManagerForm::CDView);
    ASSERT_EQ(form->StringGrid->rowCount(), 1);
    EXPECT_EQ(form->StringGrid->item(0, 0)->text(), QStringLiteral("disc.tdc"));
    form->close();
    QTest::qWait(10);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
