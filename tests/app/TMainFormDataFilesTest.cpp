// The main window with data files: "Use Files" switches the file devices, a data file that cannot
// be opened stops the run before its first step and gives the editing controls back, and the step
// counter shows while a device drives the steps.
#include "MainFormFixture.h"

#include "devices/CerexFiles.h"
#include "app/QtPrompter.h"
#include "devices/TCerexDataFile.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "devices/TSignalGenerator.h"
#include "mapobjects/TMapObject.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TClock.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <functional>

using namespace vortisan::test;

class TMainFormDataFilesTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Form->FormActivate();
    }
    TInputDataFile* PlaceInput(const std::string& path)
    {
        auto* input = new TInputDataFile(Form->GetProject(), TPoint{100, 100});
        input->SetFileName(path);
        input->SetChannelCount(1);
        return input;
    }
    // An instrument data file of three records of one line sensor.
    static void WriteInstrumentFile(const std::string& path)
    {
        std::ofstream(path, std::ios::binary) << CerexStandardHeader() << ",L1:Path:CH4\r\n"
                                              << CerexRecord("t1", "0", {"1900"}) << "\r\n"
                                              << CerexRecord("t2", "0", {"1910"}) << "\r\n"
                                              << CerexRecord("t3", "0", {"1920"}) << "\r\n";
    }
    // The device on the file, with the sonic anemometer that the file's wind columns feed.
    TCerexDataFile* PlaceInstrumentFile(const std::string& path)
    {
        auto* tower = new TInstrumentTower(Form->GetProject(), TPoint{40, 400});
        CreateSensorOfKind(SensorKindIndex::SonicAnemometer, tower->GetPlatform(), 0);
        auto* device = new TCerexDataFile(Form->GetProject(), TPoint{400, 300});
        EXPECT_EQ(device->ApplyFile(path, false, nullptr), 1);
        return device;
    }
};

TEST_F(TMainFormDataFilesTest, UseFilesSwitchesTheFileDevices)
{
    std::ofstream(PathOf("data.txt"), std::ios::binary) << "1\n";
    TInputDataFile* input = PlaceInput(PathOf("data.txt"));
    ASSERT_TRUE(Button("UseFilesSB")->isEnabled());
    ASSERT_TRUE(Action("SUFMI")->isEnabled());
    Click("UseFilesSB");
    EXPECT_FALSE(input->Active);
    EXPECT_FALSE(Action("SUFMI")->isChecked());
    EXPECT_EQ(Button("UseFilesSB")->toolTip(), QStringLiteral("Use files"));
    Click("UseFilesSB");
    EXPECT_TRUE(input->Active);
}

TEST_F(TMainFormDataFilesTest, ADataFileThatCannotBeOpenedStopsTheRunAndEditingGoesOn)
{
    PlaceInput(HomePath); // a folder
    ASSERT_TRUE(Button("RunSpeedButton")->isEnabled());
    Click("RunSpeedButton");
    EXPECT_EQ(Form->GetProject()->Clock->StepCount, 0);
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{"Could not open the data file specified for Input Data File 1."}));
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    EXPECT_TRUE(Button("FileNewSB")->isEnabled()) << "the Stop button gave the editing controls back";
    EXPECT_TRUE(Button("PointerSB")->isChecked());
}

// An input data file, a signal generator and an instrument data file each drive the steps: while they
// do, the step counter shows in the model status panel and counts the steps; when the run has ended it
// is hidden again.
TEST_F(TMainFormDataFilesTest, TheStepCounterShowsWhileAFileOrAGeneratorDrivesTheSteps)
{
    std::ofstream(PathOf("three.txt"), std::ios::binary) << "1\n2\n3\n";
    WriteInstrumentFile(PathOf("three.dat"));
    const std::vector<std::pair<const char*, std::function<TMapObject*()>>> devices{
        {"input data file", [&] { return PlaceInput(PathOf("three.txt")); }},
        {"signal generator",
         [&] {
             auto* generator = new TSignalGenerator(Form->GetProject(), TPoint{100, 100});
             generator->SetPointCount(3);
             return generator;
         }},
        {"instrument data file", [&] { return PlaceInstrumentFile(PathOf("three.dat")); }},
    };
    auto* panel = Form->findChild<QFrame*>(QStringLiteral("ClockPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden()) << "hidden until a device drives the steps";
    for (const auto& [what, make] : devices) {
        TMapObject* device = make();
        std::vector<std::string> seen;
        auto* probe = new TStepEndProbe(Form->GetProject(), [&] {
            seen.push_back(panel->isHidden() ? "hidden" : "shown");
        });
        ASSERT_TRUE(Button("RunSpeedButton")->isEnabled()) << what;
        Click("RunSpeedButton");
        const int steps = Form->GetProject()->Clock->StepCount;
        EXPECT_GE(steps, 2) << what;
        EXPECT_EQ(seen, std::vector<std::string>(static_cast<std::size_t>(steps), "shown")) << what;
        EXPECT_EQ(Label("ClockLabel")->text().toStdString(), std::to_string(steps)) << what;
        EXPECT_TRUE(panel->isHidden()) << what << ": the run has ended";
        if (Button("RewindSpeedButton")->isEnabled())
            Click("RewindSpeedButton");
        Form->GetProject()->DeleteObject(probe, true);
        Form->GetProject()->DeleteObject(device, true);
    }
}

// Stopped after a step, the instrument file is closed and the step counter goes with it.
TEST_F(TMainFormDataFilesTest, AnInstrumentFileStoppedAfterAStepTakesTheStepCounterAway)
{
    WriteInstrumentFile(PathOf("three.dat"));
    PlaceInstrumentFile(PathOf("three.dat"));
    auto* panel = Form->findChild<QFrame*>(QStringLiteral("ClockPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Button("StepRunSpeedButton")->isEnabled());
    Click("StepRunSpeedButton");
    ASSERT_EQ(Form->GetProject()->Clock->StepCount, 1);
    EXPECT_FALSE(panel->isHidden()) << "between steps the file still drives them";
    Click("StopSpeedButton");
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    EXPECT_TRUE(panel->isHidden());
}

// The questions the objects of an opening project ask (the data file gone: look for it?; the output folder
// gone: another file?, and the file dialog it opens) come under the normal cursor, not the load's
// hourglass, which comes back afterwards until the project is up and then goes.
TEST_F(TMainFormDataFilesTest, TheQuestionsOfAnOpeningProjectComeUnderTheNormalCursor)
{
    QDir(QString::fromStdString(HomePath)).mkdir(QStringLiteral("gone"));
    const std::string data = PathOf("gone/field.txt");
    std::ofstream(data, std::ios::binary) << "1\n";
    PlaceInput(data);
    auto* logger = new TDataLogger(Form->GetProject(), TPoint{200, 100});
    logger->SetFileName(PathOf("gone/out.dat"));
    const std::string path = PathOf("site.vsx");
    Prompts.ScriptFileName(path);
    Trigger("FileSaveAsMI");
    ASSERT_TRUE(Form->WasProjectSaved());
    QFile::remove(QString::fromStdString(data));
    ASSERT_TRUE(QDir(QString::fromStdString(HomePath)).rmdir(QStringLiteral("gone")));

    QtPrompter shown;
    PrompterScope prompterScope(shown);
    // Each window as it comes: its title and the cursor it came under. The logger's question is answered
    // Yes, so that its file dialog comes too; everything else is cancelled.
    std::vector<std::pair<std::string, bool>> asked;
    QTimer poll;
    poll.setInterval(1);
    QPointer<QWidget> last;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last)
            return;
        last = modal;
        const QCursor* cursor = QApplication::overrideCursor();
        const bool arrow = cursor == nullptr || cursor->shape() == Qt::ArrowCursor;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked.emplace_back(box->text().toStdString(), arrow);
            const bool yes = box->text().contains(QStringLiteral("Specify new location"));
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        } else {
            asked.emplace_back(modal->windowTitle().toStdString(), arrow);
            static_cast<QDialog*>(modal)->reject();
        }
    });
    poll.start();
    Form->OpenProjectFile(path);
    poll.stop();
    const std::vector<std::pair<std::string, bool>> expected = {
        {"The data file associated with Input Data File 1 is missing.  Search for new location?", true},
        {"The directory associated with Output File 1 is missing. Specify new location?", true},
        {"Output File Name", true}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(Form->GetFileName(), path) << "the project opened";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
