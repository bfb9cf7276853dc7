// The main window's catalog commands: "TD Catalog Manager..." opens the manager window once, and the
// generator command opens the generator window in the local catalog folder without moving the
// process's working folder.
#include "MainFormFixture.h"

#include "app/TCatalogGeneratorForm.h"
#include "app/TCatalogManagerForm.h"
#include "dispersion/CatalogFixtures.h"
#include "dispersion/TCatalogManager.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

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

} // namespace
