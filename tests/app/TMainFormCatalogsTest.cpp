// The main window's catalog commands: "TD Catalog Manager..." opens the manager window once, and the
// generator command opens the generator window in the local catalog folder without moving the
// process's working folder.
#include "MainFormFixture.h"

#include "app/TCatalogGeneratorForm.h"
#include "app/TCatalogManagerForm.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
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

} // namespace
