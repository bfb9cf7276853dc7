// Each object opens its own dialog through the dialog service that the UI registry fills, modally, as a
// double click or its popup command asks; the dialog is closed here by its own button.
#include "DialogFixtures.h"
#include "mapobjects/RecordObjects.h"

#include "app/TUiRegistry.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "devices/TCerexDataFile.h"
#include "devices/TChartRecorder.h"
#include "devices/TDataLogger.h"
#include "devices/TMultiMeter.h"
#include "dispersion/TForwardLSModel.h"
#include "platform/ResultWindowService.h"
#include "results/TResultForm.h"
#include "devices/TInputDataFile.h"
#include "platform/DialogService.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TTextBox.h"
#include "platform/TPopupMenu.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointSensor.h"
#include "platforms/TConditionNumberPlot.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TTransectPlot.h"

#include <QTimer>

using namespace vortisan::test;

namespace {

// The tests share one pattern: OpenedBy arms a timer, runs the action that opens a modal dialog,
// and compares the object name the timer found with the expected form name.
class DialogRegistrationTest : public RegisteredDialogFixture
{
protected:
    // Runs the opening action and returns the name of the modal dialog it showed (closed by the button).
    std::string OpenedBy(const std::function<void()>& open, const char* closeButton)
    {
        // Stays empty when no modal widget is active as the timer fires, so the comparison with a
        // form name then fails.
        std::string shown;
        // Queued before open() runs, since open() blocks in the dialog's event loop. That loop is
        // what fires the timer, at a moment when the dialog is the active modal widget.
        QTimer::singleShot(0, [&shown, closeButton] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            // The name is read before the click, because the click closes the dialog and it may be
            // gone afterwards.
            shown = modal->objectName().toStdString();
            // The button is looked up by object name among all descendants of the dialog. A caller
            // must name one that exists and closes the dialog, as nothing else here ends the modal
            // loop and open() would not return.
            if (auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(closeButton)))
                button->click();
        });
        open();
        return shown;
    }
};

TEST_F(DialogRegistrationTest, TheTowerItsSensorsItsProfileAndTheBackgroundSensorOpenTheirOwnDialogs)
{
    TInstrumentTower* tower = NewTower();
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    NewSensor(tower->GetPlatform());
    // The closing button differs from form to form: the tower's is closed with CloseButton, the
    // others here with OKButton or CancelButton.
    EXPECT_EQ(OpenedBy([&] { tower->ShowPropertiesDialog(true); }, "CloseButton"), "TInstrumentPlatformDataForm");
    EXPECT_EQ(OpenedBy([&] { sensor->ShowPropertiesDialog(true); }, "OKButton"), "TConcentrationSensorDataForm");
    // The flag is kept on the sensor, not on the dialog, so it must be down again once the modal
    // call has returned. Here that is checked after OK; the tests below check it after Cancel.
    EXPECT_FALSE(sensor->DialogOpen);
    // Only the caption is filled in, so the tower has to recognise the profile command by its
    // caption alone.
    TPopupMenuItem profileItem;
    profileItem.Caption = TInstrumentTower::ProfileItem;
    EXPECT_EQ(OpenedBy([&] { tower->OnPopupCommand(profileItem); }, "CancelButton"), "TSensorProfileForm");
    EXPECT_EQ(OpenedBy([&] { Background().ShowPropertiesDialog(true); }, "CancelButton"), "TSensorDataForm");
}

// Every sensor kind the program makes, made by its record's maker, opens the form its record names.
TEST_F(DialogRegistrationTest, EveryPointSensorOpensItsOwnDialog)
{
    TInstrumentTower* tower = NewTower();
    const std::vector<const TKindRecord*> records = MadeSensorRecords();
    // A loop over an empty list would pass without opening a single dialog. The lower bound makes
    // the test fail if the list of records shrinks below ten.
    ASSERT_GE(records.size(), 10u);
    for (const TKindRecord* record : records) {
        TSensor* sensor = MakeSensorOf(*record, Project.get(), tower->GetPlatform());
        // ASSERT leaves the test at once, which keeps the null pointer from being used in the
        // lines below.
        ASSERT_NE(sensor, nullptr) << record->ClassName;
        EXPECT_EQ(OpenedBy([&] { sensor->ShowPropertiesDialog(true); }, "CancelButton"), record->FormName)
            << sensor->Name;
        EXPECT_FALSE(sensor->DialogOpen);
    }
}

TEST_F(DialogRegistrationTest, TheMapsFrameAndAnnotationsOpenTheirOwnDialogs)
{
    if (Project->MapGrid == nullptr)
        new TMapGrid(Project.get(), 800, 600);
    // A compass the project already has is used again, and a new one is made only where there is
    // none.
    auto* compass = Project->Compass != nullptr ? Project->Compass : new TCompass(Project.get(), TPoint{40, 40});
    auto* label = new TLocationLabel(Project.get(), TPoint{100, 100});
    auto* box = new TTextBox(Project.get(), TPoint{200, 100});
    // The objects are held as TMapObject pointers, so a single loop covers them and the call
    // through the base class must reach the dialog of each object's own class.
    const std::vector<std::pair<TMapObject*, std::string>> cases{
        {Project->MapGrid, "TMapGridDataForm"},
        {compass, "TCompassDataForm"},
        {label, "TLocationLabelDataForm"},
        {box, "TTextBoxDataForm"},
    };
    for (const auto& [object, form] : cases)
        EXPECT_EQ(OpenedBy([&] { object->ShowPropertiesDialog(true); }, "CancelButton"), form);
}

TEST_F(DialogRegistrationTest, TheAtmosphereAndItsWindModelOpenTheirOwnDialogs)
{
    // The atmosphere and its surface layer model come with the project, so the test creates
    // neither.
    EXPECT_EQ(OpenedBy([&] { Project->Atmosphere->ShowPropertiesDialog(true); }, "CancelButton"),
              "TAtmosphereDataForm");
    EXPECT_EQ(OpenedBy([&] { Project->Atmosphere->SurfaceLayerModel->ShowPropertiesDialog(true); }, "CancelButton"),
              "TMOSurfaceLayerModelForm");
}

TEST_F(DialogRegistrationTest, TheDataFilesOpenTheirOwnDialogs)
{
    auto* input = new TInputDataFile(Project.get(), TPoint{100, 100});
    auto* logger = new TDataLogger(Project.get(), TPoint{200, 100});
    EXPECT_EQ(OpenedBy([&] { input->ShowPropertiesDialog(true); }, "CancelButton"), "TInputDataFileForm");
    EXPECT_EQ(OpenedBy([&] { logger->ShowPropertiesDialog(true); }, "CancelButton"), "TDataLoggerForm");
    auto* cerex = new TCerexDataFile(Project.get(), TPoint{300, 100});
    EXPECT_EQ(OpenedBy([&] { cerex->ShowPropertiesDialog(true); }, "CancelButton"), "TCerexDataForm");
    // The device's analysis shows its wizard through the service, in place of deciding by itself.
    EXPECT_EQ(OpenedBy([&] { cerex->RunSensorWizard(true); }, "CancelButton"), "TCerexMapAnalysisForm");
    // The flag is read after the wizard was cancelled: it records that the wizard was shown, not
    // that it was completed.
    EXPECT_TRUE(cerex->WizardShown);
}

TEST_F(DialogRegistrationTest, TheRecorderTheMeterAndTheForwardModelOpenTheirOwnDialogsAndTheChartItsWindow)
{
    auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    auto* meter = new TMultiMeter(Project.get(), TPoint{300, 100});
    auto* model = new TForwardLSModel(Project.get());
    EXPECT_EQ(OpenedBy([&] { recorder->ShowPropertiesDialog(true); }, "CancelButton"), "TChartRecorderForm");
    EXPECT_EQ(OpenedBy([&] { meter->ShowPropertiesDialog(true); }, "CancelButton"), "TMultimeterForm");
    EXPECT_EQ(OpenedBy([&] { model->ShowPropertiesDialog(true); }, "CancelButton"), "TFLSMDataForm");

    // The service is filled from the UI registry before the scope takes it. It is also declared
    // before the scope, so it is destroyed after it and outlives the scope's use of it.
    RegistryResultWindowService windows;
    TUiRegistry::Instance().InstallResultWindows(windows);
    ResultWindowServiceScope scope(windows);
    // This call is not wrapped in OpenedBy: the results window is not modal, so the call returns
    // with the window still open and it can be examined directly.
    recorder->ShowResultsWindow();
    // static_cast makes no check at run time. It relies on the window having come from the
    // registry's service installed above, whose handles are taken to be TResultFormHandle.
    auto* handle = static_cast<TResultFormHandle*>(recorder->GetResultsWindow());
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle->Form(), nullptr);
    EXPECT_EQ(handle->Form()->objectName(), QStringLiteral("TChartRecorderResultsForm"));
    EXPECT_TRUE(handle->IsVisible());
}

TEST_F(DialogRegistrationTest, ThePathSensorsOpenTheirOwnDialogsAlsoFromTheirConcentrationSensor)
{
    auto* line = new TLaser(Project.get(), 1, TPoint{100, 100}, TPoint{200, 100});
    auto* path = new TMultiPathSensor(Project.get(), {{100, 200}, {150, 220}, {200, 200}}, true);
    auto* points = new TMultiPointSensor(Project.get(), {{100, 300}, {150, 300}}, true);
    EXPECT_EQ(OpenedBy([&] { line->ShowPropertiesDialog(true); }, "CancelButton"), "TLaserDataForm");
    // The laser's platform carries a concentration sensor as its sensor 0. Asked for its
    // properties, that sensor must open the laser's dialog and not the plain
    // TConcentrationSensorDataForm that a tower's sensor opens.
    EXPECT_EQ(OpenedBy([&] { line->GetPlatform()->GetSensor(0)->ShowPropertiesDialog(true); }, "CancelButton"),
              "TLaserDataForm");
    EXPECT_EQ(OpenedBy([&] { path->ShowPropertiesDialog(true); }, "CancelButton"), "TMultiPathDataForm");
    EXPECT_EQ(OpenedBy([&] { points->ShowPropertiesDialog(true); }, "CancelButton"), "TMultiPointDataForm");
}

TEST_F(DialogRegistrationTest, TheIHFSensorOpensItsOwnDialog)
{
    auto* flux = new TIHFSensor(Project.get(), TPoint{100, 400}, TPoint{300, 400});
    EXPECT_EQ(OpenedBy([&] { flux->ShowPropertiesDialog(true); }, "CancelButton"), "TIHFSensorDataForm");
    // As with the point sensors, the open flag must be cleared after Cancel too.
    EXPECT_FALSE(flux->DialogOpen);
}

TEST_F(DialogRegistrationTest, ThePlotsOpenTheirOwnDialogsAlsoFromTheirSensors)
{
    auto* profile = new TProfilePlot(Project.get(), TPoint{300, 300});
    // The sensor is put on the plot's own platform, so that the plot can be asked below to edit it
    // as one of its own.
    TLSConcentrationSensor* sensor = NewSensor(profile->GetProfilePlatform());
    auto* transect = new TTransectPlot(Project.get(), false, TPoint{100, 100}, TPoint{300, 100});
    auto* section = new TCrossSectionPlot(Project.get(), TPoint{100, 100}, TPoint{300, 100});
    auto* contour = new TContourPlot(Project.get(), 300, 250, 100, 100);
    auto* condition = new TConditionNumberPlot(Project.get(), 300, 250, 100, 100);
    EXPECT_EQ(OpenedBy([&] { profile->ShowPropertiesDialog(true); }, "CancelButton"), "TProfileDataForm");
    // Editing a sensor through its plot leads to the plot's form, the same one the plot opens for
    // itself.
    EXPECT_EQ(OpenedBy([&] { profile->EditProperties(sensor, true); }, "CancelButton"), "TProfileDataForm");
    EXPECT_EQ(OpenedBy([&] { transect->ShowPropertiesDialog(true); }, "CancelButton"), "TTransectPlotDataForm");
    EXPECT_EQ(OpenedBy([&] { section->ShowPropertiesDialog(true); }, "CancelButton"), "TVerticalPlotDataForm");
    EXPECT_EQ(OpenedBy([&] { contour->ShowPropertiesDialog(true); }, "CancelButton"), "TContourPlotDataForm");
    // This form is closed with OKButton where the other plots use CancelButton.
    EXPECT_EQ(OpenedBy([&] { condition->ShowPropertiesDialog(true); }, "OKButton"), "TConditionPlotForm");
}

} // namespace
