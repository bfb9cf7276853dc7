// A property dialog changes exactly what the person changed in it, whatever else happens while it is up.
// For every kind a tool places: its object placed by the tool on a project of its own with a real-time
// automation server, cabled, where it has channels, to a multimeter and a data logger; the project saved
// and opened again, and the kind's dialog opened on the object as a double click opens it. Then
// - OK with no edit, and every control changed and the dialog left by Cancel, Escape or the close box:
//   the project saves the bytes it saved, and is not marked modified;
// - a client's calls (a name, the count, values) and a step the project window carries out while the
//   dialog is up, then OK or Cancel: the project saves the bytes the same calls and step leave with no
//   dialog, and is marked as they leave it.
// The meter and the logger at the far ends of the cables, and the server, are among the bytes compared.
#include "DialogActs.h"
#include "DialogFixtures.h"
#include "SavedBytes.h"

#include "devices/RealTimeDataCAS.h"
#include "devices/TDataLogger.h"
#include "devices/TMultiMeter.h"
#include "devices/TRealTimeAutomationServer.h"
#include "dialogs/StyleQuestions.h"
#include "mapobjects/RecordObjects.h"
#include "mapobjects/TKindRegistry.h"
#include "project/TMapTools.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"

#include <memory>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

using A = TAutomationAnswer;
namespace RT = RealTimeDataCAS;

// The tools that place a kind whose UI record opens a dialog, each with that record.
struct TToolRow
{
    uint8_t Tool = 0;
    const TKindUiRecord* Record = nullptr;
};

const std::vector<TToolRow>& ToolRows()
{
    static const std::vector<TToolRow> rows = [] {
        std::vector<TToolRow> found;
        for (const uint8_t tool : DragPlacingTools()) {
            const TMapToolInfo* info = FindMapTool(tool);
            const TKindUiRecord* record = TUiRegistry::Instance().FindKind(KindCode(info->Kind));
            if (record != nullptr && record->Dialog)
                found.push_back({tool, record});
        }
        return found;
    }();
    return rows;
}

// Cables the first channel of the object that the receiver takes; false when none is taken.
bool CableFirstTaken(TMapObject& object, const std::function<bool(TDataChannel*)>& cable)
{
    for (TDataChannel* channel : object.GetDataBus().GetChannels())
        if (cable(channel))
            return true;
    return false;
}

// A client names a channel, asks for one more, gives every channel a value, starts the run and asks for a
// step, which the project window carries out.
void ClientCallsAndAStep()
{
    EXPECT_EQ(RT::SetChannelName(0, "cli"), A::Done);
    EXPECT_EQ(RT::SetChannelCount(3), A::Done);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(RT::SetChannelValue(channel, std::to_string(channel + 1) + ".5"), A::Done);
    EXPECT_EQ(RT::Start(), A::Done);
    DrainProjectWork();
    EXPECT_EQ(RT::Step(), A::Done);
    DrainProjectWork();
}

class DialogChangesWhatThePersonChangedTest : public StyleDeclinedDialogFixture,
                                              public ::testing::WithParamInterface<TToolRow>
{
protected:

    // The kind's object placed by the tool, cabled, and the project saved.
    void MakeAndSave()
    {
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(800, 600);
        Project->SetRandomSeed(1234567);
        Session().Program.OutputDateText = [] { return std::string("12/14/2025 4:39:00 PM"); };
        const TMapToolInfo* info = FindMapTool(GetParam().Tool);
        TMapObject* object = PlaceByDrag(*Project, *info, GetParam().Tool, TPoint{300, 300});
        ASSERT_NE(object, nullptr) << info->PaletteName;
        auto* server = dynamic_cast<TRealTimeAutomationServer*>(FindMapObjectOfKind(TKind::RealTimeAutomationServer));
        if (server == nullptr)
            server = dynamic_cast<TRealTimeAutomationServer*>(
                PlaceAtPress(*TKindRegistry::Instance().Find(TKind::RealTimeAutomationServer), Project.get(), {40, 40}));
        ASSERT_NE(server, nullptr);
        if (server->RealTimeGetChannelCount() == 0) {
            ASSERT_TRUE(server->RealTimeSetChannelCount(2));
        }
        auto* meter = dynamic_cast<TMultiMeter*>(
            PlaceAtPress(*TKindRegistry::Instance().Find(TKind::MultiMeter), Project.get(), {520, 120}));
        ASSERT_NE(meter, nullptr);
        if (object != meter)
            CableFirstTaken(*object, [meter](TDataChannel* channel) {
                return meter->GetInputChannel()->ConnectFrom(channel);
            });
        auto* logger = dynamic_cast<TDataLogger*>(
            PlaceAtPress(*TKindRegistry::Instance().Find(TKind::DataLogger), Project.get(), {600, 200}));
        ASSERT_NE(logger, nullptr);
        logger->SetFileName(ScratchPath("person-changed-" + std::to_string(GetParam().Tool) + ".dat"));
        if (object != logger) {
            CableFirstTaken(*object, [logger](TDataChannel* channel) {
                return logger->InsertColumn(logger->ChannelCount)->ConnectFrom(channel);
            });
            logger->CompactColumns();
        }
        Project->ProcessMessages();
        std::string why;
        ASSERT_TRUE(SaveProjectFile(*Project, Path(), &why)) << why;
    }
    std::string Path() const { return ScratchPath("person-changed-" + std::to_string(GetParam().Tool) + ".vsx"); }
    // The saved project opened afresh, as a person opens it; `ready` lets it run whatever its objects
    // lack (readiness is worked out afresh as objects change, and saved).
    void Reopen(bool ready = false)
    {
        Project.reset();
        Session().ResetProject();
        std::string why;
        Project = OpenProjectFile(Path(), &why);
        ASSERT_NE(Project, nullptr) << why;
        Project->ProcessMessages();
        ASSERT_FALSE(Project->IsModified()) << "opening marked the project";
        if (ready)
            Project->ProjectStatus->SimulationReady = true;
    }
    // The kind's dialog on its object, with the act done in it, left the given way.
    void RunKindsDialog(const TAct& act, TClosing closing)
    {
        const TKindUiRecord& record = *GetParam().Record;
        TMapObject* object = FirstOfKind(record.Kind);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(RunDialog(record, *object, act, closing), record.FormName);
    }
    // The project saves `expected` and is marked as `modified` says.
    void ExpectSaves(const std::string& expected, bool modified)
    {
        const bool marked = Project->IsModified();
        const std::string after = SavedBytes(*Project);
        EXPECT_TRUE(after == expected) << "the project saves otherwise " << BytesDifference(expected, after);
        EXPECT_EQ(marked, modified) << (modified ? "the mark went" : "the project is marked modified");
    }

};

// The controls whose change a dialog keeps whichever way it closes (the signal generator's chart options
// are stored as they are clicked); their own tests show that the mark then says so.
const std::vector<QString>& KeptAtCancel(const std::string& formName)
{
    static const std::vector<QString> none;
    static const std::vector<QString> chartOptions = {QStringLiteral("ShowLineCB"), QStringLiteral("ShowMarkerCB"),
                                                      QStringLiteral("ShowLabelCB")};
    return formName == "TEquationForm" ? chartOptions : none;
}

TEST_P(DialogChangesWhatThePersonChangedTest, OKWithNoEditAndCancelAfterEveryEditLeaveTheSavedProject)
{
    ASSERT_NO_FATAL_FAILURE(MakeAndSave());
    const std::vector<QString>& kept = KeptAtCancel(GetParam().Record->FormName);
    const auto everyControl = [&kept](QDialog* form) { ChangeEveryControl(form, kept); };
    const std::vector<std::pair<TAct, TClosing>> sequences = {
        {{"nothing", [](QDialog*) {}, {}}, TClosing::OK},
        {{"every control changed", everyControl, {}}, TClosing::Cancel},
        {{"every control changed", everyControl, {}}, TClosing::Escape},
        {{"every control changed", everyControl, {}}, TClosing::CloseBox},
    };
    for (const auto& [act, closing] : sequences) {
        SCOPED_TRACE(std::string(act.Name) + ", then " + NameOf(closing));
        ASSERT_NO_FATAL_FAILURE(Reopen());
        const std::string saved = SavedBytes(*Project);
        ASSERT_NO_FATAL_FAILURE(RunKindsDialog(act, closing));
        ExpectSaves(saved, false);
    }
}

TEST_P(DialogChangesWhatThePersonChangedTest, AClientsCallsAndAStepWhileItIsOpenAreTheClientsAfterOKOrCancel)
{
    ASSERT_NO_FATAL_FAILURE(MakeAndSave());
    ASSERT_NO_FATAL_FAILURE(Reopen(true));
    ClientCallsAndAStep();
    const bool marked = Project->IsModified();
    const std::string expected = SavedBytes(*Project);
    for (const TClosing closing : {TClosing::OK, TClosing::Cancel}) {
        SCOPED_TRACE(std::string("the calls and the step, then ") + NameOf(closing));
        ASSERT_NO_FATAL_FAILURE(Reopen(true));
        ASSERT_NO_FATAL_FAILURE(RunKindsDialog({"a client's calls and a step", [](QDialog*) { ClientCallsAndAStep(); }, {}},
                                               closing));
        ExpectSaves(expected, marked);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlacedKind, DialogChangesWhatThePersonChangedTest, ::testing::ValuesIn(ToolRows()),
                         [](const ::testing::TestParamInfo<TToolRow>& row) {
                             std::string name;
                             for (const char c : std::string(FindMapTool(row.param.Tool)->PaletteName))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name + std::to_string(row.param.Tool);
                         });

} // namespace
