// The instrument data file dialog: choosing and checking the file (its messages word for word), the
// analysis run inside the dialog and once more after OK, the sensors it edits, the cables it hides,
// and a shown sensor that a check deletes or a clear hides never receiving an edit.
#include "CerexDialogFixtures.h"

#include "controls/TFileViewForm.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TCerexDataForm.h"
#include "dialogs/TCerexMapAnalysisForm.h"
#include "mapobjects/TMapGrid.h"
#include "dialogs/TRadioGroup.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QTableWidget>

#include <QElapsedTimer>
#include <QThread>

#include <clocale>
#include <cstdlib>
#include <memory>

using namespace vortisan::test;

namespace {

using P = TCerexMapAnalysis;

// The tests share one device from the base fixture and open its dialog directly, or through the
// device when what follows OK matters. In the tab control, page 0 holds the file, page 1 the
// sensors and page 2 the cables; several tests switch pages before editing, as a person would.
class TCerexDataFormTest : public CerexDialogFixture
{
protected:
    // Builds the dialog from the device's present state, so anything a test wants to see on
    // opening must be set up before this call. The caller owns the result.
    std::unique_ptr<TCerexDataForm> Open()
    {
        auto form = std::make_unique<TCerexDataForm>(nullptr, Device);
        Show(form.get());
        return form;
    }
    // A device already set up on a file of two point instruments with their sensors and a sonic.
    void FeedTwoSensors()
    {
        Mast = Measured(SensorKindIndex::Concentration, "Mast");
        Gate = Measured(SensorKindIndex::Concentration, "Gate");
        // With a sonic already on the map, the analysis has no need to create one, and the map
        // holds only what is made here.
        Measured(SensorKindIndex::SonicAnemometer, "");
        Analyse(WriteCerex("site.dat", {"P1:Mast:CH4", "P2:Gate:CO2"}), 0, Finish);
        // A fatal assertion in a helper ends only the helper; the calling test goes on.
        ASSERT_EQ(Device->AssignedSensors.size(), 2u);
    }
    // Reads the preview table. QTableWidget returns null for a cell that was never filled, which
    // is turned into an empty string so that tests can compare cells directly.
    static QString Cell(QWidget* form, int row, int column)
    {
        const QTableWidgetItem* item = Control<QTableWidget>(form, "StringGrid")->item(row, column);
        return item != nullptr ? item->text() : QString();
    }

    // Plain pointers that do not keep the sensors alive. An analysis may delete a sensor, after
    // which its pointer must not be followed; keep the ObjectId beforehand and ask Exists().
    TSensor* Mast = nullptr;
    TSensor* Gate = nullptr;
};

TEST_F(TCerexDataFormTest, TheResourceNameGivesWayToTheDevicesFileOrToNothing)
{
    const std::string path = WriteCerex("site.dat", {"P1:Mast:CH4"});
    struct TCase
    {
        const char* Name;
        std::string DevicePath;
        QString Shown;
        QString FirstCell;
    };
    // The third path differs from the written file by a suffix, so it names a file that does not
    // exist, and the dialog must open as if the device had none.
    const std::vector<TCase> cases = {
        {"no file", "", QString(), QString()},
        {"the file where the device left it", path, QString::fromStdString(path), QStringLiteral("TimeStamp")},
        {"a file that has gone", path + ".moved", QString(), QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set directly on the device, without any check, so the dialog alone decides what to do
        // with a path that no longer leads to a file.
        Device->FullPath = c.DevicePath;
        auto form = Open();
        EXPECT_EQ(form->FileNameEdit->text(), c.Shown);
        // Row 0 of the preview holds the column headers. A null and an empty QString compare
        // equal, so the cases without a file need no special treatment.
        EXPECT_EQ(Cell(form.get(), 0, 0), c.FirstCell);
        EXPECT_EQ(form->UpdateButton->isEnabled(), !c.Shown.isEmpty());
        EXPECT_EQ(form->ViewSB->isEnabled(), !c.Shown.isEmpty());
    }
}

TEST_F(TCerexDataFormTest, EachCheckSaysWhyAFileIsRefusedAndAWildcardIsNeverViewed)
{
    // The header status texts, by code.
    const std::vector<std::string> texts = {"no error",
                                            "missing column headers",
                                            "too few column headers",
                                            "incorrect standard column header(s)",
                                            "missing or bad data",
                                            "incorrect concentration sensor header(s)",
                                            "too many user-defined gases",
                                            "same gas specified more than once for sensor"};
    // The position in the list is the status code, so a new text must be added at the index of its
    // code.
    for (uint8_t code = 0; code < texts.size(); ++code) {
        Device->HeaderStatus = code;
        // The code is cast to int so that a failure prints a number; a uint8_t would be streamed
        // as a character.
        EXPECT_EQ(Device->GetHeaderStatusText(), texts[code]) << int(code);
    }

    // The same instrument and gas in two columns gives the last status text of the list, which the
    // dialog puts in brackets inside its own message.
    const std::string twice = WriteCerex("twice.dat", {"P1:Mast:CH4", "P1:Mast:CH4"});
    auto form = Open();
    Enter(form.get(), "FileNameEdit", QString::fromStdString(twice));
    Enter(form.get(), "FileNameEdit", QString::fromStdString(Folder.path().toStdString() + "/*.dat"));
    // The wildcard was refused just before, so there is no accepted file and the viewer must not
    // open.
    Press(form.get(), "ViewSB");
    // Browse names a folder: it cannot be read, and may be held by another program.
    Prompts.ScriptFileName(Folder.path().toStdString());
    Press(form.get(), "BrowseButton");
    Enter(form.get(), "FileNameEdit", Folder.path());
    // Compared as one list, so the number and order of messages count as well. The folder gives
    // the longer text when it comes from Browse and the shorter one when it is typed.
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "The selected file is not a valid Cerex data file (same gas specified more than once "
                              "for sensor).",
                              "Unable to open the specified file.",
                              "File must be selected before viewing.",
                              "Unable to open the specified file.  It might be in use by another application.",
                              "Unable to open the specified file.",
                          }));
    EXPECT_TRUE(TFileViewForm::OpenViewers().empty());
    EXPECT_FALSE(form->UpdateButton->isEnabled()) << "no file accepted";
}

TEST_F(TCerexDataFormTest, EnterChecksUpdateAnalysesAndOkAnalysesOnceMore)
{
    const std::string path = WriteCerex("site.dat", {"P1:Mast:CH4"});
    Measured(SensorKindIndex::Concentration, "Mast");
    Measured(SensorKindIndex::SonicAnemometer, "");
    UseWizard(Finish);
    // Starts at -1 so that a dialog that was never opened fails the check below, rather than
    // passing for one with no runs.
    int runsInDialog = -1;
    // Registered under the dialog's name so that the device opens this form itself. That way the
    // test also covers what the device does after the dialog returns true.
    Dialogs.Register("TCerexDataForm", [&](TMapObject&, bool) {
        TCerexDataForm form(nullptr, Device);
        Show(&form);
        Enter(&form, "FileNameEdit", QString::fromStdString(path));
        EXPECT_EQ(WizardRuns, 0) << "Enter checks without analysis";
        // Row 1 is the first line below the headers: the check alone already fills the preview
        // with data.
        EXPECT_EQ(Cell(&form, 1, 16), QStringLiteral("5"));
        Press(&form, "UpdateButton");
        // Saved before OK is pressed, since a total of 2 at the end would not tell which run
        // happened inside the dialog.
        runsInDialog = WizardRuns;
        EXPECT_EQ(form.ConcentrationSensorCB->count(), 1);
        Press(&form, "OKButton");
        return form.result() == QDialog::Accepted;
    });
    Device->ShowPropertiesDialog(true);
    EXPECT_EQ(runsInDialog, 1);
    // One run from "Update" and one after OK: accepting the dialog analyses the file again, even
    // though it was just analysed.
    EXPECT_EQ(WizardRuns, 2);
    EXPECT_EQ(Device->FullPath, path);
    EXPECT_EQ(Device->AssignedSensors.size(), 1u);
}

TEST_F(TCerexDataFormTest, ATypedUncheckedNameKeepsTheDialogOpenUntilCheckedOrEmptied)
{
    auto form = Open();
    // Type leaves the name unchecked, where Enter would have the dialog check it at once. That is
    // why no message appears for a file that does not exist.
    Type(form.get(), "FileNameEdit", QStringLiteral("typed.dat"));
    Press(form.get(), "OKButton");
    // OK is held back silently: the dialog stays open and shows no message.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Messages().empty());
    Type(form.get(), "FileNameEdit", QString());
    // The field must really be empty here, since an empty name is accepted by OK and an unchecked
    // one is not.
    Control<QLineEdit>(form.get(), "FileNameEdit")->clear();
    Press(form.get(), "OKButton");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(TCerexDataFormTest, CancelShowsTheCablesAgainButAMovedSensorStaysMoved)
{
    FeedTwoSensors();
    // The cables start visible, so the change made in the dialog and its return on Cancel can both
    // be seen in the menu mark.
    Device->SetHideCables(false);
    ASSERT_TRUE(View.IsMenuItemChecked("VDCMI"));
    auto* platform = dynamic_cast<TSensorPlatform*>(Mast->GetPlatform());
    auto form = Open();
    Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(2);
    // Button 0 hides the cables. The menu item marks them as shown, so it is the opposite of
    // HideCables.
    form->HDCRG->Button(0)->click();
    EXPECT_TRUE(Device->HideCables);
    EXPECT_FALSE(View.IsMenuItemChecked("VDCMI")) << "at once";
    Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(1);
    ASSERT_TRUE(form->PointConcentrationSensorPanel->isVisible());
    Enter(form.get(), "XNE", QStringLiteral("12"));
    Enter(form.get(), "YNE", QStringLiteral("34"));
    // Taken after the edit and before Cancel. The sensor's position afterwards must equal this
    // one, so Cancel undoes the cables but not the move.
    const TDoublePoint moved = platform->GetMapPosition();
    Press(form.get(), "CancelButton");
    EXPECT_TRUE(View.IsMenuItemChecked("VDCMI"));
    EXPECT_FALSE(Device->HideCables);
    EXPECT_EQ(platform->GetMapPosition().x, moved.x);
    EXPECT_EQ(platform->GetMapPosition().y, moved.y);
    const TMapGrid* grid = GridOf(Device);
    ASSERT_NE(grid, nullptr);
    // The platform stores a map position in pixels, so it is converted back to the typed grid
    // coordinates 12 and 34. The small tolerance allows for rounding on the way there and back.
    EXPECT_NEAR(grid->PixelToMap(moved).x, 12, 1e-9);
    EXPECT_NEAR(grid->PixelToMap(moved).y, 34, 1e-9);
}

TEST_F(TCerexDataFormTest, TheSensorsPageShowsASonicsDefaultsAndCountsTheFedSensors)
{
    // Opened on a device without a file or sensors, the dialog still shows a height of 1.5 m and a
    // direction offset field at 0, but leaves the sonic group disabled.
    auto form = Open();
    EXPECT_FALSE(form->SAGB->isEnabled());
    EXPECT_EQ(form->HNE->GetValue(), 1.5);
    EXPECT_EQ(form->HCB->currentText(), QStringLiteral("m"));
    EXPECT_EQ(form->DONE->GetValue(), 0.0);
    EXPECT_EQ(form->ConcentrationSensorGB->title(), QStringLiteral("&Concentration sensor"));
    // The first dialog goes before the analysis changes the device, and the next one is built from
    // the new state.
    form.reset();

    FeedTwoSensors();
    form = Open();
    EXPECT_TRUE(form->SAGB->isEnabled());
    // The title follows the number of sensors fed: singular with none, plural with two.
    EXPECT_EQ(form->ConcentrationSensorGB->title(), QStringLiteral("&Concentration sensors"));
    EXPECT_EQ(form->ConcentrationSensorCB->count(), 2);
}

TEST_F(TCerexDataFormTest, AShownSensorIsStoredBeforeACheckAndNeverWrittenOnceGoneOrHidden)
{
    FeedTwoSensors();
    // The pointer to Mast becomes invalid when the analysis deletes the sensor, so its fate is
    // checked through the id.
    const int32_t mastId = Mast->ObjectId;
    auto form = Open();
    Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(1);
    ASSERT_EQ(form->ConcentrationSensorCB->currentText(), QStringLiteral("Mast"));

    // Edits typed for the shown sensor reach it before the file is checked again.
    Enter(form.get(), "PCSHNE", QStringLiteral("2.5"));
    Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(0);
    // Entering the same name again is enough to start a check, and the check must store the shown
    // sensor's fields first.
    Enter(form.get(), "FileNameEdit", form->FileNameEdit->text());
    EXPECT_DOUBLE_EQ(Mast->GetHeightInUnits(), 2.5);

    // A file without "Mast": its analysis deletes the sensor (with its tower) while it is shown.
    const std::string gateOnly = WriteCerex("gate.dat", {"P2:Gate:CO2"});
    // Answers the wizard that "Update" opens. Finish goes through its pages, which leads to the
    // deletion of Mast.
    UseWizard(Finish);
    Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(1);
    ASSERT_EQ(form->ConcentrationSensorCB->currentText(), QStringLiteral("Mast"));
    // An edit left standing in the panel while Mast is shown. After the analysis it must be
    // written neither to the deleted sensor nor to Gate, which takes its place in the panel.
    form->PCSHNE->SetValue(7.0);
    Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(0);
    Type(form.get(), "FileNameEdit", QString::fromStdString(gateOnly));
    Press(form.get(), "UpdateButton");
    EXPECT_FALSE(Exists(mastId));
    ASSERT_EQ(form->ConcentrationSensorCB->count(), 1);
    EXPECT_EQ(form->ConcentrationSensorCB->currentText(), QStringLiteral("Gate"));
    // Read after the analysis, as the reference for the last check: neither choosing Gate nor the
    // clear and OK that follow may change it.
    const double gateHeight = Gate->GetHeightInUnits();
    Choose(form.get(), "ConcentrationSensorCB", 0);

    // "Clear All" hides the panel: OK then writes its values into no sensor.
    Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(0);
    Press(form.get(), "ClearButton");
    EXPECT_TRUE(form->PointConcentrationSensorPanel->isHidden());
    // With no shown sensor there is nowhere for the panel's values to go, although its fields
    // still exist and can be set.
    EXPECT_EQ(form->ShownSensor(), nullptr);
    // The 9.0 is put into the hidden field on purpose: if OK still wrote the panel, Gate's height
    // would change.
    form->PCSHNE->SetValue(9.0);
    Press(form.get(), "OKButton");
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(Gate->GetHeightInUnits(), gateHeight);
    EXPECT_TRUE(Device->FullPath.empty());
    // OK after a clear still asks for an analysis, even though the device's path is now empty.
    EXPECT_TRUE(TCerexDataForm::AnalyseRequested());
}

// Runs the same fixture on a real display. SetUp calls EnsureScreenApp before the base SetUp, so
// the application is settled before any widget is made.
class TCerexDataFormScreenTest : public TCerexDataFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        TCerexDataFormTest::SetUp();
    }
    // Keeps a dialog on screen for the given number of seconds, 1 when the variable is unset. "3"
    // gives 3000 ms; text that is not a number becomes 0 through atoi, and the dialog is left at
    // once.
    static void Hold(QWidget* form)
    {
        const char* hold = std::getenv("VORTISAN_SCREEN_HOLD");
        const int milliseconds = 1000 * (hold != nullptr ? std::atoi(hold) : 1);
        form->show();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            // Events must be processed by hand, since no event loop runs here and the window would
            // otherwise not be painted or react. The short sleep keeps the wait from using a full
            // processor core.
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    }
};

// Shown on the display the session has, for a look at the layout (VORTISAN_SCREEN_HOLD seconds): the
// File page with a preview, or the wizard on its matching page ("wizard1"), its unknown weights
// ("wizard10") or its results ("wizard13").
TEST_F(TCerexDataFormScreenTest, DISABLED_TheFilePageAndTheWizardOnScreen)
{
    // GoogleTest skips a test whose name begins with DISABLED_ unless it is started with
    // --gtest_also_run_disabled_tests. Without this variable the file page is shown.
    const char* which = std::getenv("VORTISAN_SCREEN_FORM");
    const std::string form = which != nullptr ? which : "file";
    if (form == "file") {
        FeedTwoSensors();
        TCerexDataForm dialog(nullptr, Device);
        Hold(&dialog);
        return;
    }
    Measured(SensorKindIndex::Concentration, "Mast");
    Measured(SensorKindIndex::Concentration, "Gate");
    Measured(SensorKindIndex::SonicAnemometer, "");
    // Mode 1 makes the wizard stop on the matching page. With mode 0 it goes on by itself to the
    // first page that needs the person, or to the results.
    Device->UpdateMode = form == "wizard1" ? 1 : 0;
    Dialogs.Register("TCerexMapAnalysisForm", [](TMapObject& object, bool) {
        TCerexMapAnalysisForm wizard(nullptr, dynamic_cast<TCerexDataFile*>(&object));
        // Only shows the wizard: no page is applied, and the true returned below ends the analysis
        // as if it had been accepted.
        Hold(&wizard);
        return true;
    });
    // These gases have known weights. The "Zq" added for "wizard10" has none, which is what makes
    // the wizard stop on the weights page.
    std::vector<std::string> gases = {"P1:Mast:CH4", "P2:Gate:CO2"};
    if (form == "wizard10")
        gases.push_back("P2:Gate:Zq");
    Device->ApplyFile(WriteCerex("site.dat", gases), true, nullptr);
}

} // namespace
