// `vortisan --batch` with the program's result windows: a transect plot that saves its chart each step
// draws it, hidden, into a numbered JPEG per step; no window is shown.
#include "app/UiTestApp.h"
#include "app/UnattendedBatch.h"
#include "devices/TInputDataFile.h"
#include "dispersion/TCatalogManager.h"
#include "platform/JpegImage.h"
#include "platform/SettingsStore.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"
#include "results/TTransectResultsForm.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace vortisan::test {
namespace {

TEST(UnattendedBatchTest, ATransectSavingImagesEachStepDrawsThemWithNoWindowShown)
{
    EnsureApp();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string folder = home.path().toStdString() + "/";
    // The input lines make the steps.
    std::ofstream(folder + "steps.txt", std::ios::binary) << "1\n2\n3\n4\n";
    Session().Reset();
    {
        TProject project(640, 480);
        auto* plot = new TTransectPlot(&project, false, TPoint{100, 200}, TPoint{400, 200});
        CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetPlatform(), 1);
        plot->GetPlatform()->ImageFolder = folder;
        plot->GetPlatform()->SaveImagesEachStep = 1;
        auto* input = new TInputDataFile(&project, TPoint{100, 100});
        input->SetFileName(folder + "steps.txt");
        input->SetChannelCount(1);
        std::string why;
        ASSERT_TRUE(SaveProjectFile(project, folder + "transect.vsx", &why)) << why;
    }
    Session().Reset();
    std::ofstream(folder + "run.vsq", std::ios::binary) << "transect.vsx\r\n";
    auto configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(folder + "settings.ini"),
                                                          std::vector<std::string>{}, folder + "home/");

    EXPECT_EQ(RunUnattendedBatch(*configuration, folder + "run.vsq"), 0);

    for (const char* name : {"TransectPlot_out_0.jpg", "TransectPlot_out_1.jpg"}) {
        const QImage image = ReadJpegFile(folder + name);
        EXPECT_EQ(image.size(), QSize(TTransectResultsForm::ChartWidth, TTransectResultsForm::ChartHeight)) << name;
    }
    // One list: each call makes a new one.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); }));
    configuration.reset();
    Session().Reset();
}

// A catalog file dropped when the program started (its length does not fit its count) was told before the
// batch's simulation log existed: the log begins with it.
TEST(UnattendedBatchTest, CatalogsDroppedAtTheStartAreToldInTheBatchsSimulationLog)
{
    EnsureApp();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string folder = home.path().toStdString() + "/";
    Session().Reset();
    {
        TProject project(640, 480);
        ASSERT_TRUE(SaveProjectFile(project, folder + "plain.vsx"));
    }
    Session().Reset();
    std::ofstream(folder + "run.vsq", std::ios::binary) << "plain.vsx\r\n";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "catalogs")));
    // A header's worth of bytes that announces touchdowns it does not hold.
    std::string broken(89, '\0');
    broken[0] = static_cast<char>(255);
    broken[85] = 5;
    std::ofstream(folder + "catalogs/cut.tdc", std::ios::binary) << broken;
    auto configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(folder + "settings.ini"),
                                                          std::vector<std::string>{}, folder + "home/");
    {
        TCatalogManager catalogs(folder + "catalogs/", std::string(), false);
        ASSERT_EQ(catalogs.Messages.size(), 1u);
        EXPECT_EQ(RunUnattendedBatch(*configuration, folder + "run.vsq"), 0);
        std::ifstream log(folder + "SimulationLog.log", std::ios::binary);
        std::string first;
        std::getline(log, first);
        EXPECT_EQ(first, TCatalogManager::LogPrefix + catalogs.Messages[0] + "\r");
        EXPECT_NE(catalogs.Messages[0].find("cut.tdc\" is not used: "), std::string::npos) << catalogs.Messages[0];
    }
    configuration.reset();
    Session().Reset();
}

} // namespace
} // namespace vortisan::test
