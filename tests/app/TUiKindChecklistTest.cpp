// The UI half of a kind's checklist: each registered kind's core record is complete (KindChecklist.h),
// the form its record names is registered with a dialog under that name, and each tool that places it has
// its button's record and icon. Every lack is reported by the kind's class name.
#include "TestApp.h"
#include "mapobjects/KindChecklist.h"

#include "app/AppIcons.h"
#include "app/TUiRegistry.h"
#include "mapobjects/TMapTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vortisan::test::CoreRecordLacks;
using vortisan::test::DescribeLacks;

namespace {

// What the UI registry lacks for the kind's core record.
std::vector<std::string> UiRecordLacks(const TKindRecord& record, const TUiRegistry& ui, const QStringList& icons)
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
    }
    for (const TKindRecord::TToolPlacer& placer : record.Tools) {
        const TToolUiRecord* tool = nullptr;
        for (const TToolUiRecord& candidate : ui.Tools())
            if (candidate.Tool == placer.Tool)
                tool = &candidate;
        const std::string code = std::to_string(static_cast<int>(placer.Tool));
        if (tool == nullptr)
            lacks.push_back("a UI record for its tool " + code);
        else if (*tool->Name == '\0')
            lacks.push_back("the name its tool " + code + " shows");
        else if (*tool->Button != '\0' && !icons.contains(QString::fromLatin1(tool->Icon)))
            lacks.push_back(std::string("the icon of its button ") + tool->Button + " (app/icons/" + tool->Icon +
                            ".svg)");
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
    const std::vector<std::string> lacks = UiRecordLacks(probe, TUiRegistry::Instance(), AppIconNames());
    const std::vector<std::string> expected{
        "a UI record under its form's name TProbeCameraForm (it names TCameraDataForm)",
        "a UI record for its tool 250",
    };
    EXPECT_EQ(lacks, expected);
    EXPECT_EQ(UiRecordLacks(probe, TUiRegistry::Instance(), QStringList{}).size(), 3u) << "no camera icon";
}

} // namespace
