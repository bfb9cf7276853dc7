// Every kind of file a run writes, on a disc that fills up during the run: the step whose file
// could not be written fails, named with the file and the system's reason, the run stops as a failed
// run, and what the files hold stays on the disc.
#include "devices/DeviceFixtures.h"

#include "devices/TCamera.h"
#include "devices/TChartRecorder.h"
#include "devices/TSignalGenerator.h"
#include "platform/TCheckedFile.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

constexpr int FullDiscSteps = 30;

class FullDiscTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Nobody to answer: each message goes to the simulation log, as in a batch.
        View.BatchModeOn = true;
        ASSERT_TRUE(QDir().mkpath(Folder.filePath(QStringLiteral("out"))));
        Generator = new TSignalGenerator(Project.get(), TPoint{50, 50});
        Generator->SetPointCount(FullDiscSteps);
    }
    std::string Out(const std::string& name = {}) const { return PathOf("out/" + name); }
    qint64 BytesWritten() const
    {
        qint64 bytes = 0;
        for (const QFileInfo& file : QDir(QString::fromStdString(Out())).entryInfoList(QDir::Files))
            bytes += file.size();
        return bytes;
    }
    // Runs once on a roomy disc, then again on a disc with room for three quarters of what that run
    // wrote (a header and the first steps): the second run stops at the step whose file did not fit,
    // named by `writer`. The bytes the first run wrote come back.
    qint64 RunOnADiscThatFills(const std::string& writer)
    {
        Run();
        EXPECT_EQ(Steps(), FullDiscSteps);
        EXPECT_EQ(Project->Clock->FailedSteps, 0);
        const qint64 whole = BytesWritten();
        EXPECT_GT(whole, 0);
        QDir(QString::fromStdString(Out())).removeRecursively();
        QDir().mkpath(QString::fromStdString(Out()));
        View.Log.clear();

        TSimulatedFullDisc disc(Out(), whole * 3 / 4);
        Run();
        EXPECT_LT(Steps(), FullDiscSteps) << "the run stops at the failure";
        EXPECT_EQ(Project->Clock->FailedSteps, 1);
        EXPECT_EQ(Project->Clock->StopCause, TClock::TStopCause::Failure);
        const std::string failure = "produced no results: " + writer + " could not write";
        EXPECT_TRUE(LogHas(failure)) << failure;
        EXPECT_TRUE(LogHas("(No space left on device).")) << "the system's reason";
        EXPECT_TRUE(LogHas("Run stopped after step ")) << "the log marks where the results end";
        EXPECT_GT(BytesWritten(), 0) << "what was written stays";
        return whole;
    }

    TSignalGenerator* Generator = nullptr;
};

TEST_F(FullDiscTest, AnOutputFileKeepsTheStepsWrittenBeforeTheDiscFilled)
{
    TDataLogger* logger = MakeLogger(Out("log.dat"), {Generator->GetOutputChannel()});
    // Deleting a stopped run's file is the person's choice at Stop, never the program's at a failure.
    ASSERT_TRUE(Session().Program.Defaults.DataLogger.DeleteIncompleteOutput);
    const qint64 whole = RunOnADiscThatFills(logger->Name);
    // All that fitted, but the line the full disc cut short: the file ends with its last whole line,
    // never inside a number.
    const std::string written = ReadFile(Out("log.dat"));
    EXPECT_LE(static_cast<qint64>(written.size()), whole * 3 / 4);
    EXPECT_GT(static_cast<qint64>(written.size()), whole * 3 / 4 - 40) << "no more than the cut line went";
    EXPECT_TRUE(written.ends_with("\r\n"));
    EXPECT_TRUE(LogHas(logger->Name + ": the output file '" + Out("log.dat") + "' is kept"));
}

TEST_F(FullDiscTest, AChartRecordersFileToo)
{
    auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    Generator->GetOutputChannel()->ConnectTo(recorder->Input(0));
    recorder->SetFileName(Out("chart.dat"));
    RunOnADiscThatFills(recorder->Name);
}

TEST_F(FullDiscTest, AProfilePlatformsDataFileToo)
{
    auto* plot = new TProfilePlot(Project.get(), TPoint{280, 280});
    TProfilePlatform* profile = plot->GetProfilePlatform();
    profile->SetLocationCount(20);
    TSensor* sensor = CreateSensorOfKind(SensorKindIndex::Thermometer, profile, 1);
    ASSERT_NE(sensor, nullptr);
    for (TDataChannel* channel : sensor->GetDataBus().GetChannels())
        profile->SelectData(channel, true);
    profile->SetSaveDataEachStep(1);
    profile->SetDataFileName(Out("profile.dat"));
    RunOnADiscThatFills(profile->GetDisplayName());
}

TEST_F(FullDiscTest, ATransectsFileOfAStepIsWrittenWholeOrNotAtAll)
{
    auto* plot = new TTransectPlot(Project.get(), false, TPoint{100, 200}, TPoint{400, 200});
    CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetPlatform(), 1);
    TTransectPlatform* platform = plot->GetPlatform();
    platform->DataFolder = Out();
    platform->SetSaveDataEachStep(1);
    RunOnADiscThatFills(plot->GetDisplayName());
    // No step's file is left cut, and no temporary file is left behind.
    for (const QFileInfo& file : QDir(QString::fromStdString(Out())).entryInfoList(QDir::Files | QDir::Hidden)) {
        EXPECT_TRUE(file.fileName().endsWith(QStringLiteral(".dat"))) << file.fileName().toStdString();
        EXPECT_TRUE(ReadFile(file.filePath().toStdString()).ends_with("\r\n")) << file.fileName().toStdString();
    }
}

TEST_F(FullDiscTest, ACamerasImagesToo)
{
    auto* camera = new TCamera(Project.get(), TPoint{300, 200});
    camera->SetFolder(Out());
    camera->SetFileType(false);
    RunOnADiscThatFills(camera->Name);
}

} // namespace
} // namespace vortisan::test
