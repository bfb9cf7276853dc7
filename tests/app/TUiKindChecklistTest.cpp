// The UI half of a kind's checklist: each registered kind's core record is complete (KindChecklist.h),
// the form its record names is registered with a dialog and its help page under that name, and each tool
// that places it has its button's record, icon and help page. The pages are pages of the program, linked
// from the contents, and a tool's button is linked from the main window's page. Every lack is reported by
// the kind's class name.
#include "QuantityHelpChecklist.h"
#include "TestApp.h"
#include "mapobjects/KindChecklist.h"

#include "app/AppIcons.h"
#include "app/THelpForm.h"
#include "app/TUiRegistry.h"
#include "mapobjects/TMapTool.h"
#include "project/TMapTools.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using vortisan::test::CoreRecordLacks;
using vortisan::test::DescribeLacks;

namespace {

// The help that comes with the program: its pages (keywords), the pages the contents link to, and the
// links of the main window's page (the text of each link, as the page writes it).
struct THelpPages
{
    std::set<std::string> Pages;
    std::set<std::string> InContents;
    std::set<std::string> OnMainPage;

    static std::set<std::string> Links(const QString& resource, int part)
    {
        std::set<std::string> links;
        QFile file(resource);
        if (!file.open(QIODevice::ReadOnly))
            return links;
        static const QRegularExpression link(QStringLiteral("<a href=\"([A-Za-z0-9_]+)\\.html\">([^<]+)</a>"));
        for (auto match = link.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
            links.insert(match.next().captured(part).toStdString());
        return links;
    }
    static const THelpPages& Program()
    {
        static const THelpPages pages = [] {
            THelpPages help;
            for (const std::string& topic : THelpForm::BuiltInTopics())
                help.Pages.insert(topic);
            help.InContents = Links(QStringLiteral(":/help/contents.html"), 1);
            help.OnMainPage = Links(QStringLiteral(":/help/IDH_MAINWINDOW.html"), 2);
            return help;
        }();
        return pages;
    }
};

// What the help lacks for a page a record names.
void AddPageLacks(const std::string& page, const THelpPages& help, std::vector<std::string>& lacks)
{
    if (page.empty() || page == TKindUiRecord::NoHelpPage)
        return;
    if (!help.Pages.contains(page))
        lacks.push_back("its help page " + page + " among the program's pages (src/app/help/" + page + ".html)");
    else if (!help.InContents.contains(page))
        lacks.push_back("a link to its help page " + page + " in the contents (contents.html)");
}

// What the UI registry and the program's help lack for the kind's core record.
std::vector<std::string> UiRecordLacks(const TKindRecord& record, const TUiRegistry& ui, const QStringList& icons,
                                       const THelpPages& help = THelpPages::Program())
{
    std::vector<std::string> lacks;
    const TKindUiRecord* dialog = ui.FindKind(KindCode(record.Kind));
    if (*record.FormName != '\0') {
        if (dialog == nullptr)
            lacks.push_back(std::string("a UI record for its form ") + record.FormName);
        else if (std::string(dialog->FormName) != record.FormName)
            lacks.push_back(std::string("a UI record under its form's name ") + record.FormName + " (it names " +
                            dialog->FormName + ")");
        else if (!dialog->Dialog)
            lacks.push_back(std::string("the dialog of its form ") + record.FormName);
        else if (*dialog->HelpPage == '\0')
            lacks.push_back(std::string("the help page of its form ") + record.FormName);
        else
            AddPageLacks(dialog->HelpPage, help, lacks);
    }
    for (const TKindRecord::TToolPlacer& placer : record.Tools) {
        const TToolUiRecord* tool = ui.FindTool(placer.Tool);
        const std::string code = std::to_string(static_cast<int>(placer.Tool));
        if (tool == nullptr)
            lacks.push_back("a UI record for its tool " + code);
        else if (*tool->Name == '\0')
            lacks.push_back("the name its tool " + code + " shows");
        else if (*tool->Button != '\0' && !icons.contains(QString::fromLatin1(tool->Icon)))
            lacks.push_back(std::string("the icon of its button ") + tool->Button + " (app/icons/" + tool->Icon +
                            ".svg)");
        if (tool != nullptr && *tool->HelpPage == '\0')
            lacks.push_back("the help page of its tool " + code);
        // A tool that measures as it drags says what in the measure panel.
        if (tool != nullptr && (placer.Options & PlacingOption::Measured) != 0 && *tool->MeasureCaption == '\0')
            lacks.push_back("the measure panel's caption of its tool " + code + " (Measures)");
        if (tool == nullptr)
            continue;
        AddPageLacks(tool->HelpPage, help, lacks);
        // The main window's page names every tool of the tabs by its button's hint.
        const std::string hint = QString::fromLatin1(tool->Hint).toHtmlEscaped().toStdString();
        if (*tool->Button != '\0' && !tool->Hidden && !help.OnMainPage.contains(hint))
            lacks.push_back("a link to its tool \"" + std::string(tool->Hint) +
                            "\" on the main window's page (IDH_MAINWINDOW.html)");
    }
    return lacks;
}

class TUiKindChecklistTest : public ::testing::Test
{
protected:
    void SetUp() override { vortisan::test::EnsureGuiApp(); }
};

TEST_F(TUiKindChecklistTest, EveryRegisteredKindHasItsUiRecordsFormAndIcons)
{
    const std::vector<const TKindRecord*> records = TKindRegistry::Instance().Records();
    const QStringList icons = AppIconNames();
    for (const TKindRecord* record : records) {
        std::vector<std::string> lacks = CoreRecordLacks(*record, records);
        for (std::string& lack : UiRecordLacks(*record, TUiRegistry::Instance(), icons))
            lacks.push_back(std::move(lack));
        EXPECT_TRUE(lacks.empty()) << DescribeLacks(record->ClassName, lacks);
    }
}

TEST_F(TUiKindChecklistTest, EveryKindsDialogBelongsToARegisteredKind)
{
    for (int code = 0; code <= 255; ++code) {
        const TKindUiRecord* dialog = TUiRegistry::Instance().FindKind(static_cast<uint8_t>(code));
        if (dialog != nullptr) {
            EXPECT_NE(TKindRegistry::Instance().Find(static_cast<uint8_t>(code)), nullptr)
                << dialog->FormName << " is registered for kind " << code << ", which has no core record";
        }
    }
}

// The checklist names what a kind without its UI half lacks.
TEST_F(TUiKindChecklistTest, AKindWithoutItsUiHalfIsToldWhatItLacks)
{
    TKindRecord probe;
    probe.Kind = TKind::Camera;
    probe.ClassName = "TProbeCamera";
    probe.OpensForm("TProbeCameraForm");
    probe.PlacedBy(TMapTool::Camera, [](const TPlacement&) { return nullptr; });
    probe.PlacedBy(static_cast<TMapTool>(250), [](const TPlacement&) { return nullptr; });
    probe.PlacedBy(TMapTool::Camera, "Camera", {TPlacingKind::Line, 0, {}, PlacingOption::Measured});
    const std::vector<std::string> lacks = UiRecordLacks(probe, TUiRegistry::Instance(), AppIconNames());
    const std::vector<std::string> expected{
        "a UI record under its form's name TProbeCameraForm (it names TCameraDataForm)",
        "a UI record for its tool 250",
        "the measure panel's caption of its tool 48 (Measures)",
    };
    EXPECT_EQ(lacks, expected);
    EXPECT_EQ(UiRecordLacks(probe, TUiRegistry::Instance(), QStringList{}).size(), 5u) << "no camera icon, twice";
}

// A kind whose dialog or tool has no help page is told so; the Help button and F1 would open nothing.
TEST_F(TUiKindChecklistTest, AKindWithoutItsHelpPagesIsToldWhatItLacks)
{
    constexpr auto spareTool = static_cast<TMapTool>(250);
    TUiRegistry& ui = TUiRegistry::Instance();
    ui.RegisterTestKind({TKind::Camera, "TProbeCameraForm", [](TMapObject&, bool) { return false; }});
    ui.RegisterTestTool({0, 0, "ProbeSB", spareTool, "Probe", "camera", false, 1000, "", "Probe"});
    TKindRecord probe;
    probe.Kind = TKind::Camera;
    probe.ClassName = "TProbeCamera";
    probe.OpensForm("TProbeCameraForm");
    probe.PlacedBy(spareTool, [](const TPlacement&) { return nullptr; });
    const std::vector<std::string> lacks = UiRecordLacks(probe, ui, AppIconNames());
    ui.RemoveTestKind(KindCode(TKind::Camera));
    ui.RemoveTestTool(spareTool);
    const std::vector<std::string> expected{
        "the help page of its form TProbeCameraForm", "the help page of its tool 250",
        "a link to its tool \"Probe\" on the main window's page (IDH_MAINWINDOW.html)"};
    EXPECT_EQ(lacks, expected);
}

// A kind whose pages the help lacks is told so: a page the program does not have, one the contents do not
// lead to, and a tool the main window's page does not name.
TEST_F(TUiKindChecklistTest, AKindWhosePagesTheHelpLacksIsToldSo)
{
    constexpr auto spareTool = static_cast<TMapTool>(250);
    TUiRegistry& ui = TUiRegistry::Instance();
    ui.RegisterTestKind(
        {TKind::Camera, "TProbeCameraForm", [](TMapObject&, bool) { return false; }, "IDH_PROBEMARKER"});
    ui.RegisterTestTool({0, 0, "ProbeSB", spareTool, "Probe marker", "camera", false, 1000, "IDH_CAMERA", "Probe"});
    TKindRecord probe;
    probe.Kind = TKind::Camera;
    probe.ClassName = "TProbeCamera";
    probe.OpensForm("TProbeCameraForm");
    probe.PlacedBy(spareTool, [](const TPlacement&) { return nullptr; });
    THelpPages help = THelpPages::Program();
    ASSERT_TRUE(help.InContents.contains("IDH_CAMERA"));
    help.InContents.erase("IDH_CAMERA");
    const std::vector<std::string> lacks = UiRecordLacks(probe, ui, AppIconNames(), help);
    ui.RemoveTestKind(KindCode(TKind::Camera));
    ui.RemoveTestTool(spareTool);
    const std::vector<std::string> expected{
        "its help page IDH_PROBEMARKER among the program's pages (src/app/help/IDH_PROBEMARKER.html)",
        "a link to its help page IDH_CAMERA in the contents (contents.html)",
        "a link to its tool \"Probe marker\" on the main window's page (IDH_MAINWINDOW.html)"};
    EXPECT_EQ(lacks, expected);
}

// A sensor of one quantity whose dialog's page does not name the quantity in the text it shows is told so
// (a word only the page's markup holds, such as its head, names nothing); the caption's colon and case do
// not matter. The probe opens the pressure sensor's page (IDH_SENSORDATA).
TEST_F(TUiKindChecklistTest, ASensorOfOneQuantityWhosePageDoesNotNameItIsToldSo)
{
    TKindRecord probe;
    probe.Kind = TKind::PressureSensor;
    probe.ClassName = "TProbeSensor";
    TScalarQuantity quantity{};
    quantity.RowCaption = "Leaf wetness:";
    EXPECT_EQ(vortisan::test::QuantityHelpLacks(probe, quantity),
              std::vector<std::string>{
                  "its quantity's row \"Leaf wetness\" named on its help page IDH_SENSORDATA "
                  "(src/app/help/IDH_SENSORDATA.html)"});
    quantity.RowCaption = "Head:";
    EXPECT_EQ(vortisan::test::QuantityHelpLacks(probe, quantity).size(), 1u) << "a word of the page's markup only";
    quantity.RowCaption = "Press:";
    EXPECT_EQ(vortisan::test::QuantityHelpLacks(probe, quantity).size(), 1u) << "only inside the page's \"Pressure\"";
    for (const char* named : {"Pressure:", "temperature:"}) {
        quantity.RowCaption = named;
        EXPECT_TRUE(vortisan::test::QuantityHelpLacks(probe, quantity).empty()) << named;
    }
}

// A dialog's caption is named on its page by words of its own: one the page holds only inside longer
// words names nothing; blanks and punctuation around it do not matter.
TEST_F(TUiKindChecklistTest, AHelpPageNamesADialogsCaptionOnlyByWordsOfItsOwn)
{
    const QString page = QStringLiteral("Heading: the (Set all) button; Offset angles.");
    EXPECT_EQ(vortisan::test::CaptionsNotOnPage({"Head", "Set all", "Offset", "Offset angle", "angles"}, page),
              (std::vector<std::string>{"Head", "Offset angle"}));
}

// Tools that share a help context open one page by it, and no tool takes a window's own context for
// another page.
TEST_F(TUiKindChecklistTest, EveryHelpContextOfTheToolsOpensOnePage)
{
    std::map<int, std::string> pages;
    for (const TToolUiRecord& tool : TUiRegistry::Instance().Tools()) {
        if (tool.Tool == TMapTool::None)
            continue;
        const auto [known, added] = pages.emplace(tool.HelpContext, tool.HelpPage);
        EXPECT_EQ(known->second, tool.HelpPage)
            << "context " << tool.HelpContext << " of tool " << static_cast<int>(tool.Tool);
        EXPECT_EQ(THelpForm::ContextKeyword(tool.HelpContext), tool.HelpPage)
            << "context " << tool.HelpContext << " of tool " << static_cast<int>(tool.Tool);
    }
}

} // namespace
