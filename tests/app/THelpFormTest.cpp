// The help window: topics by keyword, by the active map tool and as contents, from the HTML pages of the
// program home's help folder; what is missing is said in the window; links stay inside the folder; the
// Help buttons of the dialogs and windows open their topics.
#include "MainFormFixture.h"
#include "dialogs/HelpPageChecks.h"

#include "app/TAboutBox.h"
#include "app/TCatalogGeneratorForm.h"
#include "app/TCatalogManagerForm.h"
#include "app/TEnvironmentOptionsForm.h"
#include "app/TMagnifierForm.h"
#include "app/THelpForm.h"
#include "app/TObjectListForm.h"
#include "app/TOverviewForm.h"
#include "app/TProjectStatusForm.h"
#include "app/TUiRegistry.h"
#include "devices/TDataLogger.h"
#include "dialogs/TDataLoggerForm.h"
#include "dialogs/TMapGridDataForm.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "results/TLSAEDataForm.h"

#include <QDirIterator>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <map>
#include <memory>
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
    // The topic F1 pressed on the widget opens.
    static std::string PressF1(QWidget* where)
    {
        QTest::keyClick(where, Qt::Key_F1);
        THelpForm* help = Help();
        return help != nullptr ? help->Topic() : std::string("(no help window)");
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

// A tool's page is its UI record's: a record registered for the multimeter's tool with a context and
// page of its own is what "Active Tool" and F1 open while the tool is on, with no table to amend.
TEST_F(THelpFormTest, AToolsPageComesFromItsRecord)
{
    WritePage("IDH_PROBETOOL.html");
    TUiRegistry& ui = TUiRegistry::Instance();
    ui.RegisterTestTool({0, 0, "", TMapTool::MultiMeter, "", "", false, 471, "IDH_PROBETOOL"});
    Click("MultiMeterSB");
    EXPECT_EQ(Project().MapTool, ToolCode(TMapTool::MultiMeter));
    const int context = Form->HelpContext;
    const std::string keyword = THelpForm::ContextKeyword(471);
    QTest::keyClick(&View(), Qt::Key_F1);
    const std::string pressed = Help() != nullptr ? Help()->Topic() : std::string("(no help window)");
    ui.RemoveTestTool(TMapTool::MultiMeter);
    EXPECT_EQ(context, 471);
    EXPECT_EQ(keyword, "IDH_PROBETOOL");
    EXPECT_EQ(pressed, "IDH_PROBETOOL");
    EXPECT_EQ(Shown(), "Page IDH_PROBETOOL.html.");
    EXPECT_EQ(THelpForm::ContextKeyword(471), "IDH_CONTEXT_471") << "gone with its record";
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

// F1 opens the page of the window it is pressed in: in the main window the active tool's, and the
// window's own for the tools without one; in the tool windows, dialogs and reports their own, never the
// main window's.
TEST_F(THelpFormTest, F1OpensThePageOfTheWindowItIsPressedIn)
{
    const auto pressF1 = &THelpFormTest::PressF1;
    EXPECT_EQ(pressF1(&View()), "IDH_POINTERTOOL");
    Click("MultiMeterSB");
    EXPECT_EQ(pressF1(&View()), "IDH_MAINWINDOW") << "a tool without a page of its own";

    if (TObjectListForm::Instance() == nullptr)
        Trigger("VOLMI");
    ASSERT_NE(TObjectListForm::Instance(), nullptr);
    TObjectListForm::Instance()->show();
    EXPECT_EQ(pressF1(TObjectListForm::Instance()->findChild<QListWidget*>(QStringLiteral("OLB"))), "IDH_OBJECTLIST");

    if (Form->GetOverviewForm() == nullptr)
        Trigger("VPOFMI");
    ASSERT_NE(Form->GetOverviewForm(), nullptr);
    EXPECT_EQ(pressF1(Form->GetOverviewForm()), "IDH_OVERVIEW");

    Form->StatusForm()->show();
    EXPECT_EQ(pressF1(Form->StatusForm()->findChild<QListWidget*>(QStringLiteral("StatusLB"))), "IDH_STATUSFORM");

    auto* engine = dynamic_cast<TLSAlgebraEngine*>(FindMapObjectOfKind(TKind::LSAlgebraEngine));
    if (engine == nullptr)
        engine = new TLSAlgebraEngine(&Project());
    {
        TLSAEDataForm summary(Form.get(), engine);
        summary.show();
        EXPECT_EQ(pressF1(summary.RichEdit), "IDH_ALGEBRASUMMARY");
    }
    {
        // A dialog without a Help button, and one with: F1 opens what its Help button would.
        TMapGridDataForm grid(Form.get(), Project().MapGrid);
        grid.show();
        EXPECT_EQ(pressF1(grid.GridScaleNumberEdit), "IDH_MAPGRID");
        TCompassDataForm compass(Form.get(), Project().Compass);
        compass.show();
        EXPECT_EQ(pressF1(compass.AngleNE), "IDH_MAPORIENT");
    }
    // The key goes on as any other key where no window has a topic: the help window's own.
    const std::string shown = Help()->Topic();
    QTest::keyClick(Help()->Browser(), Qt::Key_F1);
    EXPECT_EQ(Help()->Topic(), shown);
}

// The windows the main window opens over itself never open the active tool's page: the options window
// and the catalog manager open their own, the About box and the magnifying glass, which have none, the
// main window's page that describes them. The options window's page names every page, group, check box
// and button it shows.
TEST_F(THelpFormTest, F1InTheOptionsTheAboutBoxTheCatalogManagerAndTheMagnifierOpensTheirPages)
{
    ASSERT_EQ(PressF1(&View()), "IDH_POINTERTOOL") << "the active tool's page in the main window";
    {
        TEnvironmentOptionsForm options(Form.get(), {});
        options.show();
        QTest::qWait(10);
        EXPECT_EQ(PressF1(options.findChild<QTabWidget*>(QStringLiteral("MainPageControl"))), "IDH_ENVIRONMENTOPTIONS");
        EXPECT_EQ(Help()->windowTitle().toStdString(), "Vortisan Help - Environment Options");
        for (const std::string& caption : CaptionsNotOnPage(WindowCaptions(&options), ShownHelpPage()))
            ADD_FAILURE() << "Environment Options: \"" << caption << "\" is not on its page";
    }
    {
        TAboutBox about(Form.get());
        about.setAttribute(Qt::WA_DeleteOnClose, false);
        about.show();
        QTest::qWait(10);
        EXPECT_EQ(PressF1(about.findChild<QPushButton*>(QStringLiteral("OKButton"))), "IDH_MAINWINDOW");
    }
    {
        // The program's catalog manager, or one of the test's own over an empty folder.
        std::unique_ptr<TCatalogManager> own;
        TCatalogManager* catalogs = CurrentCatalogManager();
        if (catalogs == nullptr) {
            own = std::make_unique<TCatalogManager>(Configuration->ProgramFolder + "Catalogs/", "", true);
            catalogs = own.get();
        }
        TCatalogManagerForm::ShowManagerForm(*catalogs, TCatalogManager::MenuMode, false);
        QTest::qWait(10);
        ASSERT_NE(TCatalogManagerForm::Instance(), nullptr);
        EXPECT_EQ(PressF1(TCatalogManagerForm::Instance()->StringGrid), "IDH_CATMAN");
        TCatalogManagerForm::CloseManagerForm();
        QTest::qWait(10);
    }
    Trigger("VMMI");
    QTest::qWait(10);
    ASSERT_NE(Form->GetMagnifierForm(), nullptr);
    EXPECT_EQ(PressF1(Form->GetMagnifierForm()), "IDH_MAINWINDOW");
    Trigger("VMMI");
    QTest::qWait(10);
}

// The help window opens beside the window it was opened from and wholly on the screen, at every
// opening: over the main window's map (not its menus and tool bars), beside a dialog. Escape closes it.
TEST_F(THelpFormTest, TheHelpWindowOpensBesideItsWindowOnTheScreenAndEscapeClosesIt)
{
    const QRect screen = Form->screen()->availableGeometry();
    const auto globalRect = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    Form->setGeometry(screen);
    QApplication::setActiveWindow(Form.get());
    QTest::qWait(10);
    Trigger("Contents1");
    THelpForm* help = Help();
    ASSERT_NE(help, nullptr);
    QRect frame = help->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << "on the screen";
    EXPECT_FALSE(frame.intersects(globalRect(Form->menuBar()))) << "off the menus";
    EXPECT_FALSE(frame.intersects(globalRect(Control<QWidget>("TopPanel")))) << "off the buttons and tool tabs";

    // From a modal dialog, three times: beside it, at one place, its title bar on the screen each time.
    TCompassDataForm dialog(Form.get(), Project().Compass);
    dialog.setModal(true);
    dialog.show();
    QTest::qWait(10);
    dialog.move(screen.topLeft() + QPoint(30, 50));
    QTest::qWait(10);
    QRect first;
    for (int opening = 0; opening < 3; ++opening) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("HelpButton")), Qt::LeftButton);
        help = Help();
        ASSERT_NE(help, nullptr);
        frame = help->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << "opening " << opening;
        EXPECT_FALSE(frame.intersects(dialog.frameGeometry())) << "opening " << opening << ": beside the dialog";
        if (opening == 0)
            first = frame;
        EXPECT_EQ(frame, first) << "opening " << opening;
    }
    dialog.reject();
    QTest::qWait(10);
    help = Help();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->frameGeometry(), first) << "the frame keeps its place when the dialog goes";

    help->activateWindow();
    QTest::keyClick(help->Browser(), Qt::Key_Escape);
    QTest::qWait(10);
    EXPECT_TRUE(THelpForm::Instance() == nullptr || !THelpForm::Instance()->isVisible()) << "Escape closes it";
}

// The main window's page lists every tool of the tabs by the name its button shows, as a link to a page
// that comes with the program; the tools that open the main window's page lead from it to their object's.
TEST_F(THelpFormTest, TheMainWindowsPageLeadsToThePageOfEveryTool)
{
    const std::vector<std::string> builtIn = THelpForm::BuiltInTopics(); // also makes the pages readable
    QFile file(QStringLiteral(":/help/IDH_MAINWINDOW.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    std::map<std::string, std::string> linkOf; // tool name, as the page writes it -> the page it links to
    static const QRegularExpression link(QStringLiteral("<a href=\"([A-Za-z0-9_]+)\\.html\">([^<]+)</a>"));
    for (auto match = link.globalMatch(page); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        linkOf[found.captured(2).toStdString()] = found.captured(1).toStdString();
    }
    int tools = 0;
    for (const TToolUiRecord& record : TUiRegistry::Instance().Tools()) {
        if (record.Tool == TMapTool::None || *record.Hint == '\0' || record.Hidden)
            continue;
        ++tools;
        const std::string hint = QString::fromLatin1(record.Hint).toHtmlEscaped().toStdString();
        const auto found = linkOf.find(hint);
        ASSERT_NE(found, linkOf.end()) << "the tool \"" << record.Hint << "\" has no link on the main window's page";
        EXPECT_NE(std::find(builtIn.begin(), builtIn.end(), found->second), builtIn.end()) << record.Hint;
    }
    EXPECT_GE(tools, 40);
    // The tools whose F1 opens this page, one click from the page of the object they place (its dialog's).
    int leading = 0;
    for (const TToolUiRecord& record : TUiRegistry::Instance().Tools()) {
        if (record.Tool == TMapTool::None || *record.Hint == '\0' || record.Hidden ||
            std::string(record.HelpPage) != "IDH_MAINWINDOW")
            continue;
        const TKindRecord* kind = TKindRegistry::Instance().FindPlacing(ToolCode(record.Tool));
        const TKindUiRecord* dialog =
            kind != nullptr ? TUiRegistry::Instance().FindKind(KindCode(kind->Kind)) : nullptr;
        ASSERT_NE(dialog, nullptr) << record.Hint;
        EXPECT_EQ(linkOf[QString::fromLatin1(record.Hint).toHtmlEscaped().toStdString()], dialog->HelpPage)
            << record.Hint;
        ++leading;
    }
    EXPECT_GE(leading, 15);
}

// The status window and the catalog generator: each caption of their menus, pages, groups and buttons
// is named on the page their Help opens.
TEST_F(THelpFormTest, TheStatusWindowAndTheCatalogGeneratorAreDescribedByTheirPages)
{
    TProjectStatusForm* status = Form->StatusForm();
    status->show();
    std::set<std::string> captions = WindowCaptions(status);
    for (const QMenu* menu : status->menuBar()->findChildren<QMenu*>()) {
        captions.insert(HelpCaption(menu->title()));
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                captions.insert(HelpCaption(action->text()));
    }
    status->findChild<QAction*>(QStringLiteral("ProjectStatus1"))->trigger();
    ASSERT_NE(Help(), nullptr);
    for (const std::string& caption : CaptionsNotOnPage(captions, ShownHelpPage()))
        ADD_FAILURE() << "Project Status: \"" << caption << "\" is not on its page";

    Form->TDGMIClick();
    QTest::qWait(10);
    TCatalogGeneratorForm* generator = Form->GetCatalogGeneratorForm();
    ASSERT_NE(generator, nullptr);
    captions = WindowCaptions(generator);
    generator->HelpButton->click();
    EXPECT_EQ(Help()->Topic(), "IDH_CATMAN");
    for (const std::string& caption : CaptionsNotOnPage(captions, ShownHelpPage()))
        ADD_FAILURE() << "Touchdown Catalog Generator: \"" << caption << "\" is not on its page";
    generator->CancelButton->click();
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
        // The output data file dialog with its Help pressed: the program's own page for it, where the
        // help window places itself.
        auto* logger = new TDataLogger(&Project(), TPoint{200, 100});
        TDataLoggerForm form(Form.get(), logger);
        form.show();
        QTest::qWait(50);
        form.move(40, 60);
        QTest::qWait(50);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("HB")), Qt::LeftButton);
        HoldOnScreen(Help());
        return;
    }
    if (ScreenForm() == "THelpFormOnMainWindow") {
        // F1 in the main window, which fills the screen: the active tool's page over the map.
        Form->showMaximized();
        QTest::qWait(200);
        QTest::keyClick(&View(), Qt::Key_F1);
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
