// The help window: topics by keyword, by the active map tool and as contents, from the HTML pages of the
// program home's help folder; what is missing is said in the window; links stay inside the folder; the
// Help buttons of the dialogs and windows open their topics.
#include "MainFormFixture.h"

#include "app/TCatalogGeneratorForm.h"
#include "app/THelpForm.h"
#include "app/TProjectStatusForm.h"
#include "devices/TDataLogger.h"
#include "dialogs/TDataLoggerForm.h"
#include "dialogs/TMapGridDataForm.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapTool.h"

#include <QDirIterator>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <set>

using namespace vortisan::test;

namespace {

class THelpFormTest : public MapViewFixture
{
protected:
    void TearDown() override
    {
        THelpForm::CloseHelp();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MapViewFixture::TearDown();
    }
    std::string HelpFolder() const { return Configuration->ProgramFolder + "Help/"; }
    // A page whose title and text name it.
    void WritePage(const std::string& name, const std::string& body = "") const
    {
        QDir().mkpath(QString::fromStdString(HelpFolder()));
        WriteBytes(HelpFolder() + name, QByteArray::fromStdString("<html><head><title>" + name +
                                                                  "</title></head><body><p>Page " + name +
                                                                  ".</p>" + body + "</body></html>"));
    }
    static THelpForm* Help()
    {
        QTest::qWait(10);
        return THelpForm::Instance();
    }
    static std::string Shown()
    {
        THelpForm* help = Help();
        return help != nullptr ? help->Browser()->toPlainText().toStdString() : std::string("(no help window)");
    }
};

TEST_F(THelpFormTest, AKeywordOpensItsPageInOneHelpWindow)
{
    WritePage("IDH_CAMERA.html");
    WritePage("IDH_BLSM.html");
    THelpForm::ShowKeyword("IDH_CAMERA");
    THelpForm* help = Help();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(Shown(), "Page IDH_CAMERA.html.");
    EXPECT_EQ(help->windowTitle().toStdString(), "Vortisan Help - IDH_CAMERA.html");
    THelpForm::ShowKeyword("IDH_BLSM");
    EXPECT_EQ(Help(), help) << "one window shows every topic";
    EXPECT_EQ(Shown(), "Page IDH_BLSM.html.");
    // The way back and forward again.
    auto* back = help->findChild<QToolButton*>(QStringLiteral("BackButton"));
    auto* forward = help->findChild<QToolButton*>(QStringLiteral("ForwardButton"));
    ASSERT_TRUE(back != nullptr && forward != nullptr);
    EXPECT_FALSE(forward->isEnabled());
    back->click();
    EXPECT_EQ(Shown(), "Page IDH_CAMERA.html.");
    EXPECT_TRUE(forward->isEnabled());
    forward->click();
    EXPECT_EQ(Shown(), "Page IDH_BLSM.html.");
}

TEST_F(THelpFormTest, TheMapToolsHaveTheHelpContextsOfTheirTable)
{
    // The main window's table: tool codes to help contexts; every tool not in it has the window's 1000.
    const std::pair<TMapTool, int> cases[] = {
        {TMapTool::Pointer, 402},        {TMapTool::ObjectInfo, 404},         {TMapTool::Rotate, 406},
        {TMapTool::Rescale, 410},        {TMapTool::MapGrid, 412},            {TMapTool::TapeMeasure, 414},
        {TMapTool::PaintCan, 416},       {TMapTool::FreeLine, 442},           {TMapTool::Ellipse, 442},
        {TMapTool::StandardAnemometer, 200}, {TMapTool::PressureSensor, 200}, {TMapTool::LaserSensor, 440},
        {TMapTool::ImportedBitmap, 444}, {TMapTool::ImportedPolygon, 445},    {TMapTool::InputDataFile, 450},
        {TMapTool::CerexDataFile, 450},  {TMapTool::DataLogger, 452},         {TMapTool::DataConnector, 456},
        {TMapTool::InstrumentTower, 424}, {TMapTool::VertContourPlot, 424},   {TMapTool::TransectPlot, 424},
        {TMapTool::CurvedPlot, 424},     {TMapTool::MultiMeter, 1000},        {TMapTool::PointSource, 1000},
        {TMapTool::ZoomIn, 1000},        {TMapTool::IHFSensor, 1000},         {TMapTool::MultiPointSensor, 1000},
    };
    for (const auto& [tool, context] : cases)
        EXPECT_EQ(THelpForm::ToolHelpContext(ToolCode(tool)), context) << "tool " << int(ToolCode(tool));
}

TEST_F(THelpFormTest, ActiveToolOpensTheContextOfTheToolChosenLast)
{
    WritePage("IDH_ROTATETOOL.html");
    WritePage("IDH_MAINWINDOW.html");
    EXPECT_EQ(Form->HelpContext, 402) << "the pointer, chosen with the first project";
    Click("RotateSB");
    ASSERT_EQ(Project().MapTool, ToolCode(TMapTool::Rotate));
    EXPECT_EQ(Form->HelpContext, 406) << "the context follows the tool as it is chosen";
    Trigger("HelpATMI");
    ASSERT_NE(Help(), nullptr);
    EXPECT_EQ(Help()->Topic(), "IDH_ROTATETOOL");
    EXPECT_EQ(Shown(), "Page IDH_ROTATETOOL.html.");

    Click("MultiMeterSB");
    ASSERT_EQ(Project().MapTool, ToolCode(TMapTool::MultiMeter));
    EXPECT_EQ(Form->HelpContext, 1000);
    Trigger("HelpATMI");
    EXPECT_EQ(Help()->Topic(), "IDH_MAINWINDOW");
    EXPECT_EQ(Shown(), "Page IDH_MAINWINDOW.html.");
}

TEST_F(THelpFormTest, ContentsOpensTheContentsPageAndItsLinksStayInTheHelpFolder)
{
    WritePage("IDH_CAMERA.html");
    WritePage("contents.html", "<p><a href=\"IDH_CAMERA.html\">Camera</a></p>");
    WriteBytes(HomePath + "outside.html", "<html><body>Not help.</body></html>");
    Trigger("Contents1");
    THelpForm* help = Help();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Topic(), "contents");
    EXPECT_EQ(Shown(), "Page contents.html.\nCamera");

    Q_EMIT help->Browser()->anchorClicked(QUrl(QStringLiteral("IDH_CAMERA.html")));
    EXPECT_EQ(Shown(), "Page IDH_CAMERA.html.") << "a link between pages is followed";
    EXPECT_EQ(help->Topic(), "IDH_CAMERA");

    // Out of the folder, by a relative path or a file address: not followed, and said so.
    for (const QUrl& link : {QUrl(QStringLiteral("../../outside.html")),
                             QUrl::fromLocalFile(QString::fromStdString(HomePath + "outside.html"))}) {
        Q_EMIT help->Browser()->anchorClicked(link);
        EXPECT_EQ(Shown(), "Page IDH_CAMERA.html.") << link.toString().toStdString();
        EXPECT_TRUE(help->findChild<QLabel*>(QStringLiteral("StatusLabel"))
                        ->text()
                        .startsWith(QStringLiteral("This link leads outside the help folder")));
    }
    // Nor is anything else read from outside it, an image or a style sheet.
    EXPECT_FALSE(help->Browser()
                     ->loadResource(QTextDocument::ImageResource,
                                    QUrl::fromLocalFile(QString::fromStdString(HomePath + "outside.html")))
                     .isValid());

    help->findChild<QToolButton*>(QStringLiteral("ContentsButton"))->click();
    EXPECT_EQ(help->Topic(), "contents");
}

TEST_F(THelpFormTest, AMissingPageOrFolderIsSaidInTheWindow)
{
    // A page that is not there.
    WritePage("contents.html");
    THelpForm::ShowKeyword("IDH_NOSUCHTOPIC");
    const std::string missing = Shown();
    EXPECT_NE(missing.find("This help topic could not be found."), std::string::npos) << missing;
    EXPECT_NE(missing.find("\"IDH_NOSUCHTOPIC.html\" is not in the help folder"), std::string::npos) << missing;
    // A keyword that could name a path is no keyword at all.
    THelpForm::ShowKeyword("../contents");
    EXPECT_NE(Shown().find("\"../contents\" is not the keyword of a help topic."), std::string::npos);

    // No help folder at all: the program's own contents show, and a topic the program has no page for
    // says where the pages belong.
    ASSERT_TRUE(QDir(QString::fromStdString(HelpFolder())).removeRecursively());
    THelpForm::ShowContents();
    EXPECT_EQ(Help()->windowTitle().toStdString(), "Vortisan Help - Contents");
    THelpForm::ShowKeyword("IDH_NOSUCHTOPIC");
    const std::string noFolder = Shown();
    EXPECT_NE(noFolder.find("The help folder could not be found."), std::string::npos) << noFolder;
    EXPECT_NE(noFolder.find(QDir::toNativeSeparators(QString::fromStdString(HelpFolder())).chopped(1).toStdString()),
              std::string::npos)
        << noFolder;
    EXPECT_TRUE(Help()->isVisible());
}

// Every keyword the program can open has a page that comes with it: the keywords written in the
// program's sources and those of the help contexts of every map tool (F1, "Active Tool"). Opened in the
// window, each shows its own page, with a title, and no page of the set is missing from the contents.
TEST_F(THelpFormTest, EveryKeywordTheProgramOpensHasABuiltInPage)
{
    ASSERT_TRUE(QDir(QString::fromStdString(HelpFolder())).removeRecursively() ||
                !QDir(QString::fromStdString(HelpFolder())).exists());
    std::set<std::string> keywords;
    const QString sources = QStringLiteral(VORTISAN_TEST_DATA "/../../src");
    static const QRegularExpression literal(QStringLiteral("\"(IDH_[A-Z0-9_]+)\""));
    QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            const std::string keyword = match.next().captured(1).toStdString();
            if (keyword != "IDH_CONTEXT_" && keyword != "IDH_CONTEXT_N") // parts of a rule, not keywords
                keywords.insert(keyword);
        }
    }
    for (int tool = 0; tool < 256; ++tool)
        keywords.insert(THelpForm::ContextKeyword(THelpForm::ToolHelpContext(static_cast<uint8_t>(tool))));
    ASSERT_GT(keywords.size(), 40u) << "the sources were found";

    const std::vector<std::string> builtIn = THelpForm::BuiltInTopics();
    for (const std::string& keyword : keywords) {
        EXPECT_NE(std::find(builtIn.begin(), builtIn.end(), keyword), builtIn.end()) << keyword;
        THelpForm::ShowKeyword(keyword);
        const std::string shown = Shown();
        EXPECT_EQ(shown.find("could not be found"), std::string::npos) << keyword << ": " << shown;
        EXPECT_EQ(Help()->Topic(), keyword);
        EXPECT_NE(Help()->windowTitle(), QStringLiteral("Vortisan Help")) << keyword << " has a title";
    }
    // The contents lead to every page.
    THelpForm::ShowContents();
    const QString contents = Help()->Browser()->toHtml();
    for (const std::string& topic : builtIn) {
        if (topic != "contents") {
            EXPECT_TRUE(contents.contains(QString::fromStdString(topic + ".html"))) << topic;
        }
    }
    // A window without a topic of its own opens the contents.
    THelpForm::ShowKeyword("");
    EXPECT_EQ(Help()->Topic(), "contents");
}

// A page in the help folder takes the place of the program's page of the same name.
TEST_F(THelpFormTest, APageInTheHelpFolderTakesThePlaceOfTheBuiltInOne)
{
    WritePage("IDH_CAMERA.html");
    THelpForm::ShowKeyword("IDH_CAMERA");
    EXPECT_EQ(Shown(), "Page IDH_CAMERA.html.");
    THelpForm::ShowKeyword("IDH_MULTIMETER");
    EXPECT_EQ(Help()->windowTitle().toStdString(), "Vortisan Help - Multimeter");
}

TEST_F(THelpFormTest, TheHelpButtonsOfDialogsAndWindowsOpenTheirKeywords)
{
    WritePage("IDH_MAPORIENT.html");
    // A modal property dialog: the help window takes input while the dialog is up, and stays after it.
    auto* compass = new TCompass(&Project(), TPoint{50, 50});
    {
        TCompassDataForm dialog(Form.get(), compass);
        dialog.setModal(true);
        dialog.show();
        QTest::qWait(10);
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("HelpButton")), Qt::LeftButton);
        ASSERT_NE(Help(), nullptr);
        EXPECT_EQ(Help()->Topic(), "IDH_MAPORIENT");
        EXPECT_EQ(Shown(), "Page IDH_MAPORIENT.html.");
        EXPECT_EQ(Help()->parentWidget(), &dialog) << "not blocked by the modal dialog";
        dialog.reject();
        QTest::qWait(10);
    }
    ASSERT_NE(Help(), nullptr) << "the help window outlives the dialog";
    EXPECT_TRUE(Help()->isVisible());
    EXPECT_EQ(Help()->parentWidget(), nullptr);

    // The status window's "Project Status" and the catalog generator's Help.
    Form->StatusForm()->findChild<QAction*>(QStringLiteral("ProjectStatus1"))->trigger();
    EXPECT_EQ(Help()->Topic(), "IDH_STATUSFORM");
    Form->TDGMIClick();
    QTest::qWait(10);
    ASSERT_NE(Form->GetCatalogGeneratorForm(), nullptr);
    Form->GetCatalogGeneratorForm()->HelpButton->click();
    EXPECT_EQ(Help()->Topic(), "IDH_CATMAN");
    Form->GetCatalogGeneratorForm()->CancelButton->click();
    QTest::qWait(10);
}

// The help window with a page on the display the session has (run with --gtest_also_run_disabled_tests,
// VORTISAN_SCREEN_FORM=THelpForm and VORTISAN_SCREEN_HOLD seconds).
class THelpFormScreenTest : public THelpFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        THelpFormTest::SetUp();
    }
};

TEST_F(THelpFormScreenTest, DISABLED_TheHelpWindowOnScreen)
{
    if (ScreenForm() == "THelpFormOnDialog") {
        // The output data file dialog with its Help pressed: the program's own page for it beside it.
        auto* logger = new TDataLogger(&Project(), TPoint{200, 100});
        TDataLoggerForm form(nullptr, logger);
        form.move(40, 60);
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("HB")), Qt::LeftButton);
        Help()->move(form.x() + form.frameGeometry().width() + 10, 60);
        HoldOnScreen(Help());
        return;
    }
    if (ScreenForm() != "THelpForm")
        GTEST_SKIP();
    WritePage("contents.html", "<h2>Contents</h2><ul><li><a href=\"IDH_CAMERA.html\">Camera</a></li>"
                               "<li><a href=\"IDH_BLSM.html\">Backward LS model</a></li></ul>");
    THelpForm::ShowContents();
    HoldOnScreen(Help());
}

} // namespace
