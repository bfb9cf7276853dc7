// A saved project opened, run and rewound is still unmodified: a run's results, its clock and its run
// state are no change of the user's. A dialog whose live edit (the object moved) is put back by Escape
// then leaves the project unmodified, so that closing it asks nothing, whatever the move reset of what
// the run had made; a change of the user's kept after Escape still marks it.
#include "DialogFixtures.h"

#include "core/ForwardExample.h"
#include "dialogs/TPointSourceDataForm.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dispersion/TLSModel.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TObjectList.h"
#include "project/TClock.h"
#include "project/TProjectFile.h"
#include "SavedBytes.h"

#include <QDir>

#include <functional>
#include <memory>
#include <string>

using namespace vortisan::test;

namespace cancel_after_run {

TPointSource* OtherSource(const TPointSource* notThis)
{
    for (TMapObject* object : MapObjectList().Items())
        if (auto* source = dynamic_cast<TPointSource*>(object); source != nullptr && source != notThis)
            return source;
    return nullptr;
}

TPointSource* FirstSource()
{
    return OtherSource(nullptr);
}

// The source's dialog: the source moved by a typed X, and the move put back by Escape; `meanwhile`
// runs while the dialog is still open.
void MoveAndEscape(TPointSource* source, const std::function<void()>& meanwhile = {})
{
    const double x = source->GetMapPosition().x;
    TPointSourceDataForm form(nullptr, source);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    EnterInto(&form, "XNumberEdit", QStringLiteral("20"));
    EXPECT_NE(source->GetMapPosition().x, x) << "the typed value moved the source";
    if (meanwhile)
        meanwhile();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    QTest::qWait(1);
}

// The steps run on the opened project before it is rewound.
struct TRunRow
{
    const char* Name;
    int Steps;
};

} // namespace cancel_after_run

namespace {

using cancel_after_run::MoveAndEscape;
using cancel_after_run::TRunRow;

class ForwardExampleDialogTest : public DialogFixture
{
protected:
    // The forward example written and opened as the user opens a saved project.
    void OpenForwardExample()
    {
        const std::string folder = ScratchPath("cancel-after-run-" + std::to_string(Opened++));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        std::string error;
        // The writer makes a project of its own: the fixture's goes first, so that its objects are not
        // left behind in a list that is no longer the session's.
        Project.reset();
        Session().ResetProject();
        ASSERT_TRUE(WriteForwardExample(folder, error)) << error;
        const std::string path = folder + "/" + ForwardExampleProjectName;
        Project = OpenProjectFile(path, &error);
        ASSERT_NE(Project, nullptr) << error;
        ASSERT_TRUE(Project->LoadOK);
        Project->ProcessMessages();
        // Fewer particles, so that a step is quick; saved, so that the project opens unmodified.
        auto* model = dynamic_cast<TLSModel*>(Project->Atmosphere->ConcentrationField->ForwardModel);
        ASSERT_NE(model, nullptr);
        model->SetParticleNumber(1000);
        ASSERT_TRUE(SaveProjectFile(*Project, path, &error)) << error;
        Project.reset();
        Session().ResetProject();
        Project = OpenProjectFile(path, &error);
        ASSERT_NE(Project, nullptr) << error;
        Project->ProcessMessages();
        ASSERT_FALSE(Project->IsModified());
    }
    int Opened = 0;
};

class CancelAfterRunTest : public ForwardExampleDialogTest, public ::testing::WithParamInterface<TRunRow>
{};

TEST_P(CancelAfterRunTest, AfterARunAMovePutBackByEscapeLeavesTheProjectUnmodifiedAndAKeptChangeMarksIt)
{
    const TRunRow& row = GetParam();
    OpenForwardExample();
    TPointSource* source = cancel_after_run::FirstSource();
    ASSERT_NE(source, nullptr);
    TPointSource* other = cancel_after_run::OtherSource(source);
    ASSERT_NE(other, nullptr);
    const double x = source->GetMapPosition().x;
    SCOPED_TRACE("before the run");
    MoveAndEscape(source);
    EXPECT_FALSE(Project->IsModified()) << "nothing is left to save";

    for (int step = 0; step < row.Steps; ++step) {
        Project->RunOrStep(true);
        Project->ProcessMessages();
    }
    ASSERT_GT(Project->Clock->StepsEnded, 0u) << "the run made no step";
    Project->RewindSimulation();
    Project->ProcessMessages();
    EXPECT_FALSE(Project->IsModified()) << "the run marked the project";
    for (const char* use : {"after the run", "after the run, a second time"}) {
        SCOPED_TRACE(use);
        MoveAndEscape(source);
        EXPECT_EQ(source->GetMapPosition().x, x) << "Escape put the source back";
        EXPECT_FALSE(Project->IsModified()) << "nothing is left to save";
    }
    // What the run made is no change of the user's; a change of the user's still is.
    const TDoublePoint otherAt = other->GetMapPosition();
    MoveAndEscape(source, [other, otherAt] { other->SetPosition(otherAt.x + 30, otherAt.y); });
    EXPECT_TRUE(Project->IsModified()) << "the other source moved while the dialog was open";
}

INSTANTIATE_TEST_SUITE_P(RunSequences, CancelAfterRunTest,
                         ::testing::Values(TRunRow{"OneStep", 1}, TRunRow{"TwoSteps", 2}),
                         [](const ::testing::TestParamInfo<TRunRow>& row) { return std::string(row.param.Name); });

// A step taken while the source's dialog is open tracks the source as the same step does with no dialog;
// Cancel, which puts the source where it stands, leaves what the step made.
TEST_F(ForwardExampleDialogTest, AStepWhileASourcesDialogIsOpenKeepsWhatItTrackedAfterCancel)
{
    // The step; the models' stamp of the time they ran (seconds of the clock) is no part of what it made.
    const auto step = [this] {
        Project->RunOrStep(true);
        Project->ProcessMessages();
        ASSERT_EQ(Project->Clock->StepsEnded, 1u) << "the step did not end";
        for (TMapObject* object : MapObjectList().Items())
            if (auto* model = dynamic_cast<TLSModel*>(object))
                model->RunTickStamp = 0;
    };
    OpenForwardExample();
    step();
    const std::string expected = SavedBytes(*Project);
    OpenForwardExample();
    {
        TPointSourceDataForm form(nullptr, cancel_after_run::FirstSource());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        step();
        PressButton(&form, "CancelButton");
    }
    EXPECT_FALSE(Project->IsModified());
    const std::string after = SavedBytes(*Project);
    EXPECT_TRUE(after == expected) << "Cancel left the project otherwise than no dialog did "
                                   << BytesDifference(expected, after);
}

} // namespace
