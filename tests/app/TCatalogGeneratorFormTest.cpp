// The catalog generator and creator windows offscreen: a set of seven small catalogs, Pause and Stop
// during a set, and the order of the series.
#include "CatalogWindowFixtures.h"

#include "app/TCatalogGeneratorForm.h"
#include "controls/TNumberEdit.h"
#include "mapobjects/Strings.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cmath>

using namespace vortisan::test;

namespace {

// Drives the generator window by clicking its buttons and then checks either the files in the
// local folder or the specifiers handed to the form's Generate hook. With the hook left alone,
// real catalogs are written; one test wraps the creator's own generator in it to press Pause and
// Stop midway, and another answers Completed at once so that a long series costs nothing. A click
// returns only after its whole set has run, so results are checked right after it. The small
// particle count and distance set by the fixture keep real runs short.
class TCatalogGeneratorFormTest : public CatalogWindowTest
{
protected:
    TCatalogGeneratorFormTest()
    {
        Form = new TCatalogGeneratorForm(Local());
        // The destructor deletes Form, so closing the window must not delete it first.
        Form->setAttribute(Qt::WA_DeleteOnClose, false);
        Form->show();
        QTest::qWait(10);
        // Small catalogs: 100 particles, tracked 20 m.
        Form->PNE->SetValue(100);
        Form->HTDNE->SetValue(20);
    }
    ~TCatalogGeneratorFormTest() override { delete Form; }
    // Null unless the form has a creator window as a child, so the tests call it from inside
    // Generate, while a set is running.
    TCatalogCreatorForm* Creator() const { return Form->findChild<TCatalogCreatorForm*>(); }

    TCatalogGeneratorForm* Form = nullptr;
};

TEST_F(TCatalogGeneratorFormTest, CreateWritesSevenCatalogsWithTheSigmasOfTheirStability)
{
    EXPECT_EQ(Form->Folder(), Local());
    Form->OKButton->click();
    const std::vector<std::string> names = FilesIn(Local(), ".tdc");
    ASSERT_EQ(names.size(), 7u);
    EXPECT_TRUE(FilesIn(Local(), ".tmp").empty());
    // sigma_u/u* = sqrt(6.25 + 0.35 q), sigma_v/u* = sqrt(4 + 0.35 q), q = (1000 / (0.4 |L|))^(2/3) for L < 0:
    // L = -5 m gives q = 500^(2/3) = 62.9961, so sqrt(28.2986) = 5.31964 and sqrt(26.0486) = 5.10378;
    // L = -20 m, q = 125^(2/3) = 25: sqrt(15) = 3.87298 and sqrt(12.75) = 3.57071;
    // L = -100 m, q = 25^(2/3) = 8.54988: sqrt(9.24246) = 3.04014 and sqrt(6.99246) = 2.64433.
    struct TExpected
    {
        double L, SigmaU, SigmaV;
    };
    // Only negative lengths widen the sigmas; the neutral and the positive lengths keep sqrt(6.25)
    // = 2.5 and sqrt(4) = 2.
    const TExpected expected[] = {{-5.0, 5.31964, 5.10378}, {-20.0, 3.87298, 3.57071}, {-100.0, 3.04014, 2.64433},
                                  {100000000.0, 2.5, 2.0},  {100.0, 2.5, 2.0},         {20.0, 2.5, 2.0},
                                  {5.0, 2.5, 2.0}};
    std::vector<TCatalogSpecifier> made;
    for (const std::string& name : names)
        made.push_back(TCatalogSpecifier::FromFile(Local(), name));
    for (const TExpected& e : expected) {
        // Found by length, so the order of the file names does not matter. The comparison is
        // exact: a length has to come back from the file unchanged.
        const auto found = std::find_if(made.begin(), made.end(), [&](const auto& c) { return c.MOLength == e.L; });
        ASSERT_NE(found, made.end()) << e.L;
        // The expected values are rounded to five decimals, hence the tolerance.
        EXPECT_NEAR(found->SigmaU, e.SigmaU, 1e-5) << e.L;
        EXPECT_NEAR(found->SigmaV, e.SigmaV, 1e-5) << e.L;
        EXPECT_EQ(found->SigmaWn, 1.25);
        EXPECT_EQ(found->ParticleCount, 100);
        EXPECT_EQ(found->Zc, 1.5);
        EXPECT_DOUBLE_EQ(found->Zo, 0.01) << "1.0 cm";
        EXPECT_EQ(found->TrackingDistance, 20.0);
        EXPECT_EQ(found->TimeScaleRatio, 0.02);
    }
    EXPECT_TRUE(Form->OKButton->isEnabled());
    EXPECT_TRUE(Form->AutoCreateButton->isEnabled());
}

TEST_F(TCatalogGeneratorFormTest, PauseShowsResumeAndStopDuringTheThirdCatalogLeavesTwo)
{
    int calls = 0;
    bool buttonsLocked = false;
    // The locals are captured by reference, which holds because the click below runs the set to
    // its end within this test.
    Form->Generate = [&](const TCatalogSpecifier& catalog) {
        TCatalogCreatorForm* creator = Creator();
        // Overwritten on each call, so the check after the set sees the state during the last one.
        buttonsLocked = !Form->OKButton->isEnabled() && !Form->AutoCreateButton->isEnabled();
        if (++calls == 3) {
            creator->PauseButton->click();
            EXPECT_EQ(creator->PauseButton->text(), QStringLiteral("Resume"));
            EXPECT_EQ(creator->windowTitle(), QStringLiteral("Catalog Generator: Paused"));
            creator->PauseButton->click();
            EXPECT_EQ(creator->PauseButton->text(), QStringLiteral("Pause"));
            EXPECT_EQ(creator->windowTitle(), QStringLiteral("Creating Catalog..."));
            // Paused again; Stop comes while the generator waits.
            creator->PauseButton->click();
            // The zero timer fires only when events are processed, which is after
            // GenerateTouchdowns below has begun to wait. A direct click here would come before
            // the generator started.
            QTimer::singleShot(0, creator->CancelButton, &QPushButton::click);
        }
        return creator->Generator().GenerateTouchdowns(catalog, TCatalogCreatorForm::ProgressGroup);
    };
    Form->OKButton->click();
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(buttonsLocked);
    // The first two calls ran to completion and keep their files. The count of three calls shows
    // that Stop also ended the set, not just the current catalog.
    EXPECT_EQ(FilesIn(Local(), ".tdc").size(), 2u);
    EXPECT_TRUE(FilesIn(Local(), ".tmp").empty()) << "the third catalog's unfinished file is gone";
    EXPECT_TRUE(Form->OKButton->isEnabled());
}

TEST_F(TCatalogGeneratorFormTest, TheSeriesAsksForFiveHundredSixtyCatalogsHeightsOutermost)
{
    // Scripted before the click, because the question is asked while the click is being handled.
    Prompts.ScriptAnswer(IDYES);
    std::vector<TCatalogSpecifier> asked;
    QString firstNumber, lastNumber, total;
    int seriesMaximum = 0;
    Form->Generate = [&](const TCatalogSpecifier& catalog) {
        TCatalogCreatorForm* creator = Creator();
        // Stored before the label is read, so the size is 1 on the first call and its number goes
        // to firstNumber. Each later call overwrites lastNumber, which ends as that of the final
        // catalog.
        asked.push_back(catalog);
        (asked.size() == 1 ? firstNumber : lastNumber) = creator->CL->text();
        total = creator->TL->text();
        seriesMaximum = creator->CPB->maximum();
        // Reports success without writing a file, so the set moves straight on to its next
        // catalog.
        return TTouchdownGenerator::Outcome::Completed;
    };
    Form->AutoCreateButton->click();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    const std::string question = Prompts.Messages()[0].Text;
    EXPECT_NE(question.find("560 touchdown catalogs"), std::string::npos) << question;
    EXPECT_EQ(question.find("616"), std::string::npos);
    EXPECT_EQ(Prompts.Messages()[0].Caption, WarningCaption);
    ASSERT_EQ(asked.size(), 560u);
    EXPECT_EQ(firstNumber, QStringLiteral("1"));
    EXPECT_EQ(lastNumber, QStringLiteral("560"));
    EXPECT_EQ(total, QStringLiteral("560"));
    EXPECT_EQ(seriesMaximum, 560);
    const double heights[] = {0.5, 0.6, 0.8, 1.0, 1.2, 1.4, 1.5, 1.6, 2.0, 3.0};
    const double roughness[] = {0.0001, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1};
    const double lengths[] = {-5.0, -20.0, -100.0, 100000000.0, 100.0, 20.0, 5.0};
    // Lengths change fastest, then roughness, then heights: 10 x 8 x 7 = 560. For i = 123, 123 /
    // 56 = 2 gives height 0.8, 123 / 7 = 17 and 17 % 8 = 1 gives roughness 0.001, and 123 % 7 = 4
    // gives length 100.
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].Zc, heights[i / 56]) << i;
        EXPECT_EQ(asked[i].Zo, roughness[(i / 7) % 8]) << i;
        EXPECT_EQ(asked[i].MOLength, lengths[i % 7]) << i;
        // The series brings its own count and distance; the 100 and 20 entered by the fixture are
        // not used.
        EXPECT_EQ(asked[i].ParticleCount, 50000);
        EXPECT_EQ(asked[i].TrackingDistance, 1000.0);
        EXPECT_EQ(asked[i].Folder, Local());
    }

    // No: nothing is made.
    asked.clear();
    // The recording hook is still in place, so an empty list proves that no catalog was asked for.
    Prompts.ScriptAnswer(IDNO);
    Form->AutoCreateButton->click();
    EXPECT_TRUE(asked.empty());
}

TEST_F(TCatalogGeneratorFormTest, ResetTakesItsOwnValuesAndUnits)
{
    // A unit and a number are changed first so that Reset has something to undo; the fixture has
    // already changed the particle count and the distance.
    Form->ZSCB->setCurrentText(QStringLiteral("ft."));
    Form->ZONE->SetValue(7.0);
    Form->ResetButton->click();
    EXPECT_EQ(Form->ZSCB->currentText(), QStringLiteral("m"));
    EXPECT_EQ(Form->ZOCB->currentText(), QStringLiteral("cm"));
    EXPECT_EQ(Form->HTDCB->currentText(), QStringLiteral("m"));
    // These are the numbers as shown in the edits, each in the unit beside it: the 1.0 of ZONE
    // stands for 1 cm, not 1 m.
    const std::pair<TNumberEdit*, double> values[] = {
        {Form->ZSNE, 1.5}, {Form->ZONE, 1.0}, {Form->PNE, 10000}, {Form->TSNE, 0.025}, {Form->HTDNE, 1000}};
    for (const auto& [edit, value] : values)
        EXPECT_EQ(edit->GetValue(), value) << edit->objectName().toStdString();
}

} // namespace
