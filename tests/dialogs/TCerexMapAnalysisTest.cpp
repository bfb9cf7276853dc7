// The map analysis of an instrument file: which page the person sees first and next, what the pages
// list, and what applying them does to the map (pairing, creating, deleting, the sonic, the weights).
#include "CerexDialogFixtures.h"

#include "atmosphere/TConcentrationField.h"
#include "controls/StoredText.h"
#include "dialogs/TCerexMapAnalysisForm.h"
#include "project/TTracerSpecies.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

using namespace vortisan::test;

namespace {

using P = TCerexMapAnalysis;

// Most tests drive the steps without a form: Analyse sets the update mode, applies the file and
// hands the steps to a callback, which marks items, calls ApplyAndNext and checks the page
// reached. Mode 0 applies pages by itself until one needs the person, while mode 1 waits on pages
// that have something to show. The last two tests use the real form instead.
class TCerexMapAnalysisTest : public CerexDialogFixture
{
};

TEST_F(TCerexMapAnalysisTest, AMatchedFileOpensOnTheResultsAsRequiredAndOnTheMatchesWhenShowingAll)
{
    // Two instruments, each with a same-named, same-type measured sensor; one measured sonic.
    const std::string path = WriteCerex("site.dat", {"L1:Path A:CH4", "P2:Mast:CO2"});
    struct TCase
    {
        uint8_t Mode;
        int Page;
    };
    // The same map is analysed in both modes. As required, nothing is left to ask and the steps
    // open on the results; showing all, they stop at the matches first.
    for (const TCase c : {TCase{0, P::ResultsPage}, TCase{1, P::MatchingPage}}) {
        SCOPED_TRACE(c.Mode);
        // The sensors are made anew in each pass, because ResetProject at the end of the loop
        // clears the map.
        MeasuredLine("Path A");
        Measured(SensorKindIndex::Concentration, "Mast");
        auto* sonic = dynamic_cast<TSonicAnemometer*>(Measured(SensorKindIndex::SonicAnemometer, ""));
        Analyse(path, c.Mode, [&](P& steps) {
            EXPECT_EQ(steps.CurrentPage, c.Page);
            if (c.Mode == 0) {
                EXPECT_EQ(steps.ResultsText, "All sensors have been assigned.\n");
                // In mode 0 the sonic is already assigned when the callback begins, since the
                // pages before the results were applied without asking.
                EXPECT_EQ(Device->Sonic, sonic);
            } else {
                // The matches come in the order of the file's instruments, and each is checked, so
                // going on without a change accepts them.
                EXPECT_EQ(Texts(steps), (std::vector<std::string>{"Path A", "Mast"}));
                for (const TCerexWizardItem& item : steps.Items)
                    EXPECT_TRUE(item.Checked);
            }
            // Applies the remaining pages; without it the matches shown in mode 1 would not yet be
            // assigned.
            Finish(steps);
        });
        EXPECT_EQ(Device->AssignedSensors.size(), 2u);
        ResetProject();
    }
}

TEST_F(TCerexMapAnalysisTest, AnUncheckedMatchIsOfferedAgainAmongTheAvailableSensors)
{
    const std::string path = WriteCerex("site.dat", {"P1:Mast:CH4"});
    TSensor* mast = Measured(SensorKindIndex::Concentration, "Mast");
    Measured(SensorKindIndex::Concentration, "Spare");
    Measured(SensorKindIndex::SonicAnemometer, "");
    Analyse(path, 1, [&](P& steps) {
        ASSERT_EQ(steps.CurrentPage, P::MatchingPage);
        // Unchecking refuses the match, so the file's "Mast" needs another sensor and the next
        // page offers those of a fitting type, the refused one included.
        steps.Items[0].Checked = false;
        steps.ApplyAndNext();
        ASSERT_EQ(steps.CurrentPage, P::AvailablePage);
        EXPECT_EQ(steps.OfferedCaption, "Mast: Hound (point) sensor");
        EXPECT_EQ(Texts(steps), (std::vector<std::string>{"Mast", "Spare"}));
        // Index 1 is "Spare", which is then assigned to the file's instrument although the names
        // differ.
        steps.Selected = 1;
        steps.ApplyAndNext();
        // The one not taken is now unused.
        EXPECT_EQ(steps.CurrentPage, P::UnusedPage);
        EXPECT_EQ(Texts(steps), std::vector<std::string>{"Mast"});
        // A checked item on this page would be deleted. Unchecking it keeps the sensor, so its
        // pointer can still be compared after the analysis.
        steps.Items[0].Checked = false;
        Finish(steps);
    });
    ASSERT_EQ(Device->AssignedSensors.size(), 1u);
    EXPECT_NE(Device->AssignedSensors[0], mast);
}

TEST_F(TCerexMapAnalysisTest, AFileWithoutTypesAsksForTheTypeAndNamesTheInstrument)
{
    // Headers with only gas names carry neither an instrument type nor a name, so the person has
    // to supply both. The two gases belong to one instrument, hence the single sensor at the end.
    const std::string path = WriteCerex("short.dat", {"CH4", "CO2"});
    // A computed thermometer bears "Hound 1": the point name goes on to 2.
    Measured(SensorKindIndex::Thermometer, "Hound 1")->SetGivenMode(1);
    Analyse(path, 1, [&](P& steps) {
        EXPECT_EQ(steps.CurrentPage, P::SensorTypePage);
        // The line type is preselected, with the first free name of that type. Choosing the point
        // type proposes a new name by the same rule.
        EXPECT_EQ(steps.UnknownName, "Sentry 1");
        EXPECT_EQ(steps.ChosenType, P::LineType);
        steps.ChooseSensorType(1);
        EXPECT_EQ(steps.UnknownName, "Hound 2");
        EXPECT_EQ(CerexFileSensors().front()->Name, "Hound (point) sensor") << "renamed at once";
        steps.ApplyAndNext();
        // Choosing the type gave the file's sensor only a general type name; applying the page
        // gives it the name shown in the field.
        EXPECT_EQ(CerexFileSensors().front()->Name, "Hound 2");
        EXPECT_EQ(CerexFileSensors().front()->SensorType, TCerexSensorFileData::PointType);
        EXPECT_EQ(steps.CurrentPage, P::RequiredPage) << "nothing on the map to match";
        Finish(steps);
    });
    ASSERT_EQ(Device->AssignedSensors.size(), 1u);
    EXPECT_EQ(Device->AssignedSensors[0]->Name, "Hound 2");
    // Platform kind 0 is a sensor on a tower, as a point instrument needs. A line instrument gets
    // kind 1, as the test of the required page shows.
    EXPECT_EQ(Device->AssignedSensors[0]->PlatformKind, 0);
}

TEST_F(TCerexMapAnalysisTest, AConflictLeftCheckedIsDeletedAndOneLeftUncheckedIsUnused)
{
    // The file's line instrument "Path" meets a point sensor of that name; nothing can be created
    // under a name the map already uses, so page 3 lists nothing and creates nothing.
    const std::string path = WriteCerex("site.dat", {"L1:Path:CH4"});
    // The first pass leaves the conflicting sensor checked and loses it; the second unchecks it
    // and must find it again among the unused ones.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // The id is kept rather than the pointer, since the first pass deletes the sensor.
        const int32_t id = Measured(SensorKindIndex::Concentration, "Path")->ObjectId;
        Measured(SensorKindIndex::SonicAnemometer, "");
        // Counted before the analysis, so the check at the end shows that no line was created for
        // the file's instrument.
        const int lasers = CountKind(TKind::Laser);
        Analyse(path, 1, [&](P& steps) {
            ASSERT_EQ(steps.CurrentPage, P::RequiredPage);
            EXPECT_TRUE(steps.Items.empty());
            // The page lists nothing, yet it still has to be applied to reach the conflicts.
            steps.ApplyAndNext();
            ASSERT_EQ(steps.CurrentPage, P::ConflictingPage);
            EXPECT_EQ(Texts(steps), std::vector<std::string>{"Path"});
            // Checked means delete, so the mark is the opposite of keep.
            steps.Items[0].Checked = !keep;
            steps.ApplyAndNext();
            EXPECT_EQ(Exists(id), keep);
            if (keep) {
                EXPECT_EQ(steps.CurrentPage, P::UnusedPage);
                EXPECT_EQ(Texts(steps), std::vector<std::string>{"Path"});
                // The kept sensor is offered for deletion a second time as unused, and has to be
                // unchecked here too or Finish would remove it.
                steps.Items[0].Checked = false;
            }
            Finish(steps);
        });
        EXPECT_EQ(CountKind(TKind::Laser), lasers) << "nothing created";
        ResetProject();
    }
}

TEST_F(TCerexMapAnalysisTest, TheRequiredPageCreatesTheCheckedSensorsOnly)
{
    const std::string path = WriteCerex("site.dat", {"L1:North:CH4", "P2:Gate:CO2"});
    Measured(SensorKindIndex::SonicAnemometer, "");
    Analyse(path, 1, [&](P& steps) {
        ASSERT_EQ(steps.CurrentPage, P::RequiredPage);
        EXPECT_EQ(Texts(steps), (std::vector<std::string>{"North: Sentry (line) sensor", "Gate: Hound (point) sensor"}));
        // Item 1 is "Gate". It is not created, stays unassigned and is therefore named in the
        // results text.
        steps.Items[1].Checked = false;
        Finish(steps);
        EXPECT_EQ(steps.ResultsText, "The following concentration sensors have not been assigned:\n     Gate\n"
                                     "\nA sonic anemometer has been specified.\n");
    });
    ASSERT_EQ(Device->AssignedSensors.size(), 1u);
    // Only "North" was created. As a line instrument it has platform kind 1, and its name is borne
    // by the line that carries it.
    EXPECT_EQ(Device->AssignedSensors[0]->PlatformKind, 1);
    EXPECT_EQ(dynamic_cast<TSensorPlatform*>(Device->AssignedSensors[0]->GetPlatform())->GetCarrier()->Name, "North");
    EXPECT_EQ(CountKind(TKind::Laser), 1);
    // A sensor made for "Gate" would have brought a second tower, so the count of one confirms
    // that the unchecked item was left out.
    EXPECT_EQ(CountKind(TKind::InstrumentTower), 1) << "the sonic's only";
}

TEST_F(TCerexMapAnalysisTest, TwoSonicsWaitForAChoiceAndTheOtherIsOfferedForDeletion)
{
    const std::string path = WriteCerex("site.dat", {"P1:Mast:CH4"});
    Measured(SensorKindIndex::Concentration, "Mast");
    TSensor* first = Measured(SensorKindIndex::SonicAnemometer, "Sonic West");
    TSensor* second = Measured(SensorKindIndex::SonicAnemometer, "Sonic East");
    // Saved now because the sonic that is not chosen is deleted during the analysis.
    const int32_t firstId = first->ObjectId;
    Analyse(path, 0, [&](P& steps) {
        ASSERT_EQ(steps.CurrentPage, P::SonicsPage) << "waits even as required";
        EXPECT_EQ(Texts(steps), (std::vector<std::string>{"Sonic West", "Sonic East"}));
        EXPECT_EQ(steps.Selected, 0);
        // Chooses "Sonic East" instead of the preselected first entry, so the result cannot come
        // from the default.
        steps.Selected = 1;
        steps.ApplyAndNext();
        // As required the page after is applied at once: the other sonic is gone with its tower.
        EXPECT_EQ(steps.CurrentPage, P::ResultsPage);
    });
    EXPECT_EQ(Device->Sonic, second);
    EXPECT_FALSE(Exists(firstId));

    // Showing all, the deletion waits on page 8.
    ResetProject();
    Measured(SensorKindIndex::Concentration, "Mast");
    Measured(SensorKindIndex::SonicAnemometer, "Sonic West");
    Measured(SensorKindIndex::SonicAnemometer, "Sonic East");
    Analyse(path, 1, [&](P& steps) {
        // Goes through the earlier pages with their default marks. The test for Finished keeps the
        // loop from running on if the sonics page is never reached.
        while (steps.CurrentPage != P::SonicsPage && !steps.Finished)
            steps.ApplyAndNext();
        // The selection is left at its default, the first sonic, so "Sonic East" is the one
        // offered for deletion this time.
        steps.ApplyAndNext();
        EXPECT_EQ(steps.CurrentPage, P::ConflictingSonicsPage);
        EXPECT_EQ(Texts(steps), std::vector<std::string>{"Sonic East"});
        Finish(steps);
    });
}

TEST_F(TCerexMapAnalysisTest, ARequiredSonicStandsOnTheFirstTowerOrOnANewOne)
{
    // A line instrument: its new sensor comes with a line, not a tower.
    const std::string path = WriteCerex("site.dat", {"L1:Path:CH4"});
    for (const bool towerFirst : {true, false}) {
        SCOPED_TRACE(towerFirst);
        // Placed away from the point (100, 100) where a new tower is put, so the two cases cannot
        // be confused.
        TInstrumentTower* tower = towerFirst ? NewTower(TPoint{500, 200}) : nullptr;
        // The map has no sonic, so the analysis must make one even in mode 0. It takes the
        // existing tower in the first pass and creates its own in the second.
        Analyse(path, 0, [&](P& steps) { Finish(steps); });
        ASSERT_NE(Device->Sonic, nullptr);
        EXPECT_EQ(Device->Sonic->Name, "Sonic Anemometer");
        auto* platform = dynamic_cast<TSensorPlatform*>(Device->Sonic->GetPlatform());
        ASSERT_NE(platform, nullptr);
        if (towerFirst)
            EXPECT_EQ(platform->GetCarrier(), tower);
        else
            EXPECT_EQ(platform->GetScreenPosition(), (TPoint{100, 100}));
        ResetProject();
    }
}

TEST_F(TCerexMapAnalysisTest, DeletingASensorTakesItsTowerWhenAloneAndALineSensorAlwaysTakesItsLine)
{
    const std::string path = WriteCerex("site.dat", {"P1:Mast:CH4"});
    Measured(SensorKindIndex::Concentration, "Mast");
    Measured(SensorKindIndex::SonicAnemometer, "");
    // A thermometer alone on its tower; two on one tower; an unused line sensor.
    TSensor* alone = Measured(SensorKindIndex::Thermometer, "T alone");
    // The tower's id is taken while the sensor still exists, because both are gone after the
    // analysis.
    const int32_t aloneTower = dynamic_cast<TSensorPlatform*>(alone->GetPlatform())->GetCarrier()->ObjectId;
    // One tower for two thermometers: one is kept and one deleted, so the tower must stay for the
    // sensor that remains.
    TInstrumentTower* shared = NewTower(TPoint{600, 100});
    TSensor* pairOne = Measured(SensorKindIndex::Thermometer, "T one", shared);
    TSensor* pairTwo = Measured(SensorKindIndex::Thermometer, "T two", shared);
    const int32_t pairTwoId = pairTwo->ObjectId;
    TLSConcentrationSensor* line = MeasuredLine("Open path");
    const int32_t laserId = dynamic_cast<TSensorPlatform*>(line->GetPlatform())->GetCarrier()->ObjectId;
    Analyse(path, 1, [&](P& steps) {
        // Applies the pages up to the temperature sensors with their default marks. On the way the
        // unused line sensor stays checked and is deleted together with its line.
        while (steps.CurrentPage != P::TemperatureSensorsPage && !steps.Finished) {
            if (steps.CurrentPage == P::UnusedPage) {
                EXPECT_EQ(Texts(steps), std::vector<std::string>{"Open path"});
            }
            steps.ApplyAndNext();
        }
        EXPECT_EQ(Texts(steps), (std::vector<std::string>{"T alone", "T one", "T two"}));
        // Item 1 is "T one", the only thermometer kept. "T alone" goes with its tower, while "T
        // two" goes without the shared one.
        steps.Items[1].Checked = false;
        Finish(steps);
    });
    EXPECT_FALSE(Exists(laserId));
    EXPECT_FALSE(Exists(aloneTower));
    EXPECT_TRUE(Exists(shared->ObjectId));
    // Looks the pointer up in the map's list without following it, so the check would fail cleanly
    // if the sensor had been deleted after all.
    EXPECT_TRUE(MapObjectList().Contains(pairOne));
    EXPECT_FALSE(Exists(pairTwoId));
}

TEST_F(TCerexMapAnalysisTest, UnknownWeightsWaitOnTheirPageAndAStoredWeightLeavesTheResults)
{
    const std::string path = WriteCerex("site.dat", {"P1:Mast:CH4", "P1:Mast:Zq"});
    Measured(SensorKindIndex::Concentration, "Mast");
    Measured(SensorKindIndex::SonicAnemometer, "");
    Analyse(path, 0, [&](P& steps) {
        // Mode 0 still stops here, because a weight that is not known cannot be filled in without
        // the person.
        ASSERT_EQ(steps.CurrentPage, P::MolecularWeightsPage);
        ASSERT_EQ(Texts(steps), std::vector<std::string>{"Zq"});
        // "Zq" is not among the known gases, so it takes the first place for user tracers. CH4 has
        // a known weight and is not listed.
        EXPECT_EQ(steps.Items[0].Species, FirstUserTracer);
        steps.SetMolecularWeight(0, 44);
        steps.ApplyAndNext();
        EXPECT_EQ(steps.CurrentPage, P::ResultsPage);
        // Once the weight is given, the results have nothing left to report about it.
        EXPECT_EQ(steps.ResultsText, "All sensors have been assigned.\n");
    });
    // The weight reaches the shared table under the species index of the item, not only the
    // wizard's own list.
    EXPECT_DOUBLE_EQ(MolecularWeights()[FirstUserTracer], 44.0);
}

TEST_F(TCerexMapAnalysisTest, PressureSensorsAreOfferedOnlyWhenPressureDoesNotComeFromASensor)
{
    const std::string path = WriteCerex("site.dat", {"P1:Mast:CH4"});
    for (const bool fromSensor : {false, true}) {
        SCOPED_TRACE(fromSensor);
        Measured(SensorKindIndex::Concentration, "Mast");
        Measured(SensorKindIndex::SonicAnemometer, "");
        Measured(SensorKindIndex::Pressure, "Barometer");
        Device->UsePressureSensor = fromSensor;
        // Records each page before it is applied, so that a page's absence can be checked after
        // the analysis has ended.
        std::vector<int> pages;
        Analyse(path, 1, [&](P& steps) {
            // The limit of 20 rounds ends the loop even if the steps stop advancing, so a failure
            // shows as a failed check and not as a hang.
            for (int guard = 0; guard < 20 && !steps.Finished; ++guard) {
                pages.push_back(steps.CurrentPage);
                steps.ApplyAndNext();
            }
        });
        // When the pressure comes from a sensor, the barometer is in use and its page is skipped;
        // otherwise the page appears exactly once.
        EXPECT_EQ(std::count(pages.begin(), pages.end(), int(P::PressureSensorsPage)), fromSensor ? 0 : 1);
        ResetProject();
    }
}

// The form: one panel shows at a time, the person's marks go back to the steps, "Done" closes.
TEST_F(TCerexMapAnalysisTest, TheFormShowsOnePanelPerPageAndTakesThePersonsMarks)
{
    const std::string path = WriteCerex("site.dat", {"P1:Mast:CH4"});
    Measured(SensorKindIndex::Concentration, "Mast");
    Measured(SensorKindIndex::SonicAnemometer, "");
    Device->UpdateMode = 1;
    // Set only at the end of the registered dialog, so it also tells whether the dialog was opened
    // and went through to "Done".
    bool closed = false;
    Dialogs.Register("TCerexMapAnalysisForm", [&](TMapObject& object, bool) {
        TCerexMapAnalysisForm form(nullptr, dynamic_cast<TCerexDataFile*>(&object));
        Show(&form);
        // Names the panel now on top. It is read afresh on each call, because every press may
        // change the page.
        const auto shown = [&form] { return form.Panels->currentWidget()->objectName().toStdString(); };
        EXPECT_EQ(shown(), "MatchingConcentrationSensorPanel");
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Cerex File - Matching sensors"));
        EXPECT_FALSE(form.PagePanels[0]->isVisible());
        // ADD_FAILURE with an early return takes the place of ASSERT, which cannot be used in a
        // lambda that returns bool. Without the return, item(0) could be null in the next line.
        if (form.MatchingCSensorCLB->count() != 1) {
            ADD_FAILURE() << "one match";
            return false;
        }
        EXPECT_EQ(form.MatchingCSensorCLB->item(0)->checkState(), Qt::Checked);
        // The mark is changed in the list only. That the next page offers available sensors shows
        // that the form passed it on to the steps.
        form.MatchingCSensorCLB->item(0)->setCheckState(Qt::Unchecked);
        Press(&form, "OKButton");
        EXPECT_EQ(shown(), "AvailableConcentrationSensorPanel");
        EXPECT_EQ(form.FileConcentrationSensorPanel->text(), QStringLiteral("Mast: Hound (point) sensor"));
        EXPECT_EQ(form.AvailableConcentrationSensorLB->currentRow(), 0);
        // Accepts the preselected row, which is Mast itself. No sensor is left unused, so the
        // sonic's page comes next.
        Press(&form, "OKButton");
        EXPECT_EQ(shown(), "SonicAnemometerPanel");
        Press(&form, "OKButton");
        EXPECT_EQ(shown(), "FinalMessagePanel");
        EXPECT_EQ(form.OKButton->text(), QStringLiteral("&Done"));
        EXPECT_EQ(form.ResultsLabel->text(), QStringLiteral("All sensors have been assigned.\n"));
        Press(&form, "OKButton");
        // "Done" must both hide the form and leave it accepted; either one alone would not count
        // as closed.
        closed = !form.isVisible() && form.result() == QDialog::Accepted;
        return true;
    });
    ASSERT_EQ(Device->ApplyFile(path, true, nullptr), 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(Device->AssignedSensors.size(), 1u);
}

// The name typed for the instrument of a file without types is the sensor's name: a project file keeps
// "ü", and a name with "雪" is refused with the characters named, the page staying.
TEST_F(TCerexMapAnalysisTest, AnInstrumentNameLatin1CannotHoldIsRefusedAndAnAccentedOneTaken)
{
    const std::string path = WriteCerex("short.dat", {"CH4", "CO2"});
    // Mode 1 makes the wizard wait on its pages, so the page asking for the instrument's name can
    // be filled in.
    Device->UpdateMode = 1;
    const QString snow = QStringLiteral("Hound \u96EA");
    const QString accented = QStringLiteral("Hound S\u00FCd");
    // The checks inside the registered dialog count only if it runs, so this flag is tested at the
    // end.
    bool shownOnce = false;
    Dialogs.Register("TCerexMapAnalysisForm", [&](TMapObject& object, bool) {
        shownOnce = true;
        TCerexMapAnalysisForm form(nullptr, dynamic_cast<TCerexDataFile*>(&object));
        Show(&form);
        const auto shown = [&form] { return form.Panels->currentWidget()->objectName().toStdString(); };
        EXPECT_EQ(shown(), "OldStyleFilePanel");
        // Counted beforehand, so the check below sees exactly one new message whatever was shown
        // earlier.
        const std::size_t messages = Messages().size();
        CommitText(Control<QLineEdit>(&form, "UnknownNameEdit"), snow);
        Press(&form, "OKButton");
        EXPECT_EQ(Messages().size(), messages + 1);
        // back() on an empty vector is undefined, and the EXPECT before it does not stop the test,
        // so the empty case is caught here.
        EXPECT_EQ(Messages().empty() ? std::string() : Messages().back(), UnstorableTextMessage(snow));
        EXPECT_EQ(shown(), "OldStyleFilePanel") << "the page stays";
        CommitText(Control<QLineEdit>(&form, "UnknownNameEdit"), accented);
        Press(&form, "OKButton");
        // Only leaving the page is checked, not which page follows: the name is accepted and
        // already stored with the file's sensor.
        EXPECT_NE(shown(), "OldStyleFilePanel");
        EXPECT_EQ(CerexFileSensors().front()->Name, accented.toStdString());
        // Presses on through the remaining pages until the form closes, with a limit of 20 so that
        // a page that will not go on cannot hang the test.
        for (int guard = 0; guard < 20 && form.isVisible(); ++guard)
            Press(&form, "OKButton");
        return true;
    });
    Device->ApplyFile(path, true, nullptr);
    EXPECT_TRUE(shownOnce);
}

} // namespace
