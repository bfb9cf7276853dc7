// A point source of unknown rate, a concentration sensor downwind and a data logger, saved and run by
// the unattended batch as a user's project is: the logger's file holds the rate found in every period,
// and the simulation log lists it under every step's heading.
#include "TestApp.h"
#include "core/ProgramHomeFixture.h"
#include "core/SmallForwardExample.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "platform/SettingsStore.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/HeadlessBatch.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"
#include "project/TracerIndices.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

constexpr int Periods = 3;

// The numbers of the step lines of an output file of `columns` columns, which follow the line of column
// numbers.
std::vector<std::vector<double>> StepLinesOf(const std::string& path, int columns)
{
    std::string numbers = "1";
    for (int c = 2; c <= columns; ++c)
        numbers += " " + std::to_string(c);
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line == numbers)
            break;
    }
    return RemainingNumberLines(file);
}

std::vector<std::string> TextLinesOf(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    return lines;
}

class PointSourceRateRecordedTest : public ProgramHomeFixture
{
protected:
    // The site, saved as the project file: a westerly wind (u* 0.3 m/s), a point source of CH4 at 1 m
    // 30 m west of a concentration sensor at 1 m, a background of 0 given; the input file gives the period
    // and the sensor's reading. With `unknown` the source's rate is to be found from the reading the file
    // gives, and the logger writes the period, the rate and its standard deviation; otherwise the source
    // emits 1 g/s, the sensor is unknown and the logger writes the period and the sensor's prediction.
    void SaveSite(const std::string& project, bool unknown, const std::string& data, const std::string& output)
    {
        Session().Reset();
        TProject site(640, 480);
        site.SetRandomSeed(20261215);
        site.MapGrid->SetDistanceUnit(1); // m
        site.MapGrid->SetGridSpacingPixels(20);
        site.MapGrid->SetGridSpacing(20.0); // 1 m per pixel
        TMOSurfaceLayerModel& wind = *site.Atmosphere->SurfaceLayerModel;
        wind.SetDirection(1.5 * std::numbers::pi); // from the west
        wind.SetUStar(0.3);
        auto* input = new TInputDataFile(&site, TPoint{100, 100});
        input->SetFileName(data);
        input->HeaderLineCount = 0;
        input->SetChannelCount(2);

        auto* tower = new TInstrumentTower(&site, TPoint{330, 300});
        auto* sensor = dynamic_cast<TLSConcentrationSensor*>(
            CreateSensorOfKind(SensorKindIndex::Concentration, tower->GetPlatform(), unknown ? 0 : 1));
        ASSERT_NE(sensor, nullptr);
        sensor->SetHeight(1.0);
        sensor->AddSpecies(CH4, 1, 0.0, 4); // ug/m^3
        auto* source = new TPointSource(&site, TPoint{300, 302}, unknown ? 1 : 0);
        source->SetHeight(1.0);
        source->AddTracer(CH4, 3, 1, 1.0); // g/s
        auto* background = dynamic_cast<TBGConcentrationSensor*>(site.Atmosphere->ConcentrationField->BackgroundSensor);
        ASSERT_NE(background, nullptr);
        background->AddSpecies(CH4, 1, false, 0.0, 4);
        auto* forward = dynamic_cast<TForwardLSModel*>(site.Atmosphere->ConcentrationField->ForwardModel);
        ASSERT_NE(forward, nullptr);
        forward->SetParticleNumber(3000);
        forward->SetHalfBoxWidth(2.0);
        forward->SetHalfBoxHeight(0.2);

        TDataChannel* reading = nullptr;
        for (TDataChannel* channel : sensor->GetDataBus().GetChannels())
            if (channel->Label.starts_with("CH4 Concentration ("))
                reading = channel;
        ASSERT_NE(reading, nullptr);
        std::vector<TDataChannel*> columns{input->GetDataBus().GetChannel(0)};
        if (unknown) {
            input->GetDataBus().GetChannel(1)->ConnectTo(reading);
            columns.push_back(source->GetDataBus().GetChannel(4 * CH4));
            columns.push_back(source->GetDataBus().GetChannel(4 * CH4 + 2));
        } else {
            columns.push_back(reading);
        }
        auto* logger = new TDataLogger(&site, TPoint{200, 100});
        logger->SetFileName(output);
        for (TDataChannel* column : columns)
            logger->InsertColumn(logger->ChannelCount)->ConnectFrom(column);
        ASSERT_EQ(logger->ChannelCount, static_cast<int>(columns.size()));
        std::string error;
        ASSERT_TRUE(SaveProjectFile(site, project, &error)) << error;
    }

    int RunBatch(const std::string& project)
    {
        Session().Reset();
        const std::string batch = Folder + "run.vsq";
        std::ofstream(batch, std::ios::binary) << project << "\n";
        const int code = RunHeadlessBatch(*Configuration, batch, true);
        Session().Reset();
        return code;
    }

};

// The model's prediction at the sensor for 1 g/s, P_k in period k, comes from a first run of the same site
// with the same seed. Readings of r_k * P_k (background 0) are what a source of r_k g/s gives, since the
// concentration is proportional to the rate: the run of the unknown source must write r_k for each period.
TEST_F(PointSourceRateRecordedTest, ABackwardRunWritesTheRateFoundInEveryPeriodToTheDataLogger)
{
    std::ofstream(Folder + "periods.dat", std::ios::binary) << "1 0\n2 0\n3 0\n";
    SaveSite(Folder + "predict.vsx", false, Folder + "periods.dat", Folder + "predicted.dat");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(RunBatch(Folder + "predict.vsx"), 0);
    const std::vector<std::vector<double>> predicted = StepLinesOf(Folder + "predicted.dat", 2);
    ASSERT_EQ(predicted.size(), static_cast<std::size_t>(Periods));

    const std::array<double, Periods> rates{0.5, 1.0, 2.0}; // g/s
    std::ostringstream readings;
    readings.precision(17);
    for (int k = 0; k < Periods; ++k) {
        ASSERT_EQ(predicted[k].size(), 2u);
        ASSERT_GT(predicted[k][1], 0.0) << "the sensor sees the plume in period " << k + 1;
        readings << k + 1 << " " << rates[k] * predicted[k][1] << "\n";
    }
    std::ofstream(Folder + "readings.dat", std::ios::binary) << readings.str();
    SaveSite(Folder + "solve.vsx", true, Folder + "readings.dat", Folder + "solved.dat");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(RunBatch(Folder + "solve.vsx"), 0);

    const std::vector<std::vector<double>> solved = StepLinesOf(Folder + "solved.dat", 3);
    ASSERT_EQ(solved.size(), static_cast<std::size_t>(Periods));
    for (int k = 0; k < Periods; ++k) {
        ASSERT_EQ(solved[k].size(), 3u) << "period " << k + 1;
        EXPECT_EQ(solved[k][0], k + 1);
        EXPECT_NEAR(solved[k][1], rates[k], 1e-4 * rates[k]) << "period " << k + 1;
    }

    // The simulation log names the rate found under the heading of every step.
    const std::vector<std::string> log = TextLinesOf(Folder + "SimulationLog.log");
    std::vector<int> stepsWithRate;
    int step = 0;
    for (const std::string& line : log) {
        if (line.rfind("Step ", 0) == 0 && line.ends_with(":"))
            step = std::stoi(line.substr(5));
        else if (step > 0 && line.find("Emission Rate (g/s): ") != std::string::npos &&
                 line.find("(calculated)") != std::string::npos &&
                 (stepsWithRate.empty() || stepsWithRate.back() != step))
            stepsWithRate.push_back(step);
    }
    EXPECT_EQ(stepsWithRate, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace vortisan::test
