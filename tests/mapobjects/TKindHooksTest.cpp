// The hooks on a kind's core record that code outside the kind asks: the form its property dialog
// opens, and the questions the clock asks a data device that drives the steps. A test record of its own
// kind stands for a new kind: registering the record is all it takes.
#include "FormRecorder.h"
#include "MapObjectFixtures.h"
#include "RecordObjects.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "platform/DialogService.h"
#include "project/TDataSources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vortisan::test::ProjectFixture;
using vortisan::test::TFormRecorder;
using vortisan::test::TTestObject;

namespace {

class TKindHooksTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        SetCurrentDialogService(&Dialogs);
    }
    void TearDown() override
    {
        SetCurrentDialogService(nullptr);
        TKindRegistry::Instance().RemoveTestRecord(TTestObject::TestKind);
        ProjectFixture::TearDown();
    }
    static TKindRecord ProbeRecord()
    {
        TKindRecord record;
        record.Kind = static_cast<TKind>(TTestObject::TestKind);
        record.ClassName = "TTestObject";
        return record;
    }
    TFormRecorder Dialogs;
};

TEST_F(TKindHooksTest, AnObjectOpensTheFormItsRecordNamesWhenForcedOrWithThePointerTool)
{
    TKindRecord record = ProbeRecord();
    TKindRegistry::Instance().RegisterTestRecord(record.OpensForm("TProbeDataForm"));
    auto* probe = new TTestObject(Project.get(), TPoint{10, 10});

    Project->MapTool = ToolCode(TMapTool::Rotate);
    probe->ShowPropertiesDialog(false);
    EXPECT_TRUE(Dialogs.Forms.empty()) << "a double click with another tool opens nothing";
    probe->ShowPropertiesDialog(true);
    Project->MapTool = ToolCode(TMapTool::Pointer);
    probe->ShowPropertiesDialog(false);
    EXPECT_EQ(Dialogs.Forms, (std::vector<std::string>{"TProbeDataForm", "TProbeDataForm"}));
}

// Every kind a tool places at a press whose record names a form opens that form, by a double click with
// the pointer tool and by its Properties: a record names no form its object never opens.
TEST_F(TKindHooksTest, EveryKindPlacedAtAPressOpensTheFormItsRecordNames)
{
    Project->MapTool = ToolCode(TMapTool::Pointer);
    int place = 0;
    int named = 0;
    for (const TKindRecord* record : vortisan::test::RecordsPlacedAtPress()) {
        if (*record->FormName == '\0')
            continue;
        ++named;
        TMapObject* placed =
            vortisan::test::PlaceAtPress(*record, Project.get(), TPoint{60 + 70 * (place % 8), 80 + 120 * (place / 8)});
        ++place;
        ASSERT_NE(placed, nullptr) << record->ClassName;
        Dialogs.Clear();
        placed->ShowPropertiesDialog(false);
        placed->ShowPropertiesDialog(true);
        EXPECT_EQ(Dialogs.Forms, (std::vector<std::string>{record->FormName, record->FormName}))
            << record->ClassName << " opens other forms than the one its record names";
    }
    EXPECT_GE(named, 10);
}

TEST_F(TKindHooksTest, AKindWithoutAFormOpensNothing)
{
    TKindRegistry::Instance().RegisterTestRecord(ProbeRecord());
    auto* probe = new TTestObject(Project.get(), TPoint{10, 10});
    probe->ShowPropertiesDialog(true);
    TKindRegistry::Instance().RemoveTestRecord(TTestObject::TestKind);
    probe->ShowPropertiesDialog(true);
    EXPECT_TRUE(Dialogs.Forms.empty());
}

TEST_F(TKindHooksTest, TheClockAsksEveryKindThatDrivesTheSteps)
{
    bool delivers = false;
    bool usable = false;
    TKindRecord record = ProbeRecord();
    TKindRegistry::Instance().RegisterTestRecord(
        record.DrivesSteps([&delivers] { return delivers; }, [&usable] { return usable; }));
    // No device of the program's kinds is on the map: only the probe answers.
    EXPECT_FALSE(CurrentDataSources().HasMoreSteps());
    EXPECT_FALSE(CurrentDataSources().AnySourceUsable());
    delivers = true;
    EXPECT_TRUE(CurrentDataSources().HasMoreSteps());
    EXPECT_FALSE(CurrentDataSources().AnySourceUsable());
    usable = true;
    EXPECT_TRUE(CurrentDataSources().AnySourceUsable());
    TKindRegistry::Instance().RemoveTestRecord(TTestObject::TestKind);
    EXPECT_FALSE(CurrentDataSources().HasMoreSteps());
    EXPECT_FALSE(CurrentDataSources().AnySourceUsable());
}

TEST_F(TKindHooksTest, TraitsAreAnsweredFromTheRecordAndFalseForAnUnknownKind)
{
    TKindRecord record = ProbeRecord();
    TKindRegistry::Instance().RegisterTestRecord(record.With({TKindTrait::DataFeeder, TKindTrait::DataRecorder}));
    EXPECT_TRUE(KindHasTrait(TTestObject::TestKind, TKindTrait::DataFeeder));
    EXPECT_TRUE(KindHasTrait(TTestObject::TestKind, TKindTrait::DataRecorder));
    EXPECT_FALSE(KindHasTrait(TTestObject::TestKind, TKindTrait::ReadsDataFile));
    EXPECT_FALSE(KindHasTrait(201, TKindTrait::DataFeeder));
    EXPECT_STREQ(KindFormName(201), "");
    // The program's own kinds, as the file devices' and plots' code asks them.
    EXPECT_TRUE(KindHasTrait(KindCode(TKind::CerexDataFile), TKindTrait::ReadsDataFile));
    EXPECT_TRUE(KindHasTrait(KindCode(TKind::RealTimeAutomationServer), TKindTrait::DataFeeder));
    EXPECT_FALSE(KindHasTrait(KindCode(TKind::RealTimeAutomationServer), TKindTrait::ReadsDataFile));
    EXPECT_TRUE(KindHasTrait(KindCode(TKind::MultiMeter), TKindTrait::DataRecorder));
    EXPECT_FALSE(KindHasTrait(KindCode(TKind::ChartRecorder), TKindTrait::DataRecorder));
    EXPECT_STREQ(KindFormName(KindCode(TKind::Thermometer)), "TSensorDataForm");
}

} // namespace
