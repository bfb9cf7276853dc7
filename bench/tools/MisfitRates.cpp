// How often the LS algebra's misfit notice ("... far outside the models' scatter") marks a period, on
// honest data and on data whose background is given 5 % low, printed as the table of docs/validation.md.
// Each data set runs as a user runs it: a project of the field example's site, its data file, a batch
// run without a window in a fresh home, and the periods counted that the output file marks with the
// notice's warning line. Not part of the tests: the record's run (16 periods, 20,000 particles) takes
// about six minutes in a Debug build; the forward runs take most of it and grow with both numbers.
//
//   build-test/bench/vortisan_misfit_rates [periods per stability] [forward particles] [scratch folder]
//
// (defaults: 100 periods, 200,000 particles, a temporary folder; a scratch folder given again keeps the
// forward-model data it holds). The data sets:
// - the field example as shipped: its 24 periods, the background unknown;
// - forward-model data at three stabilities (Obukhov length -50 m, neutral, +50 m): the field example's
//   site and day (the wind swinging 15 degrees either side of west, u* 0.25 to 0.45 m/s) spread over the
//   periods, the area source's plume at each sensor from the forward LS model (its 60 m x 60 m area as
//   ground-level point sources 3 m apart, as bench/tools/FieldExampleData.cpp makes the example's), the
//   background of 1200 ug/m^3 and 1 % noise of the plume added; the backward model at its default
//   particles solves them, the background unknown.
// Each data set runs twice: honest (the background unknown, solved with the upwind sensor), and with the
// background given as "Measured" 1140 ug/m^3, 5 % below the 1200 the upwind sensor reads.
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "core/FieldExample.h"
#include "devices/TInputDataFile.h"
#include "dispersion/TCatalogManager.h"
#include "platform/SettingsStore.h"
#include "project/ExampleProjects.h"
#include "project/HeadlessBatch.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/TBGConcentrationSensor.h"

#include "FieldForwardRun.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int MisfitCH4 = 1;
constexpr double MisfitBackground = 1200.0; // ug/m^3, as the field example's
constexpr double GivenBackground = 0.95 * MisfitBackground;
constexpr int MisfitGroups = 10;
constexpr double PointSpacing = 3.0; // m
using TSensorValues = std::array<double, FieldExampleSensorCount>;

// The area source's plume (ug/m^3 above the background) at each sensor in the period, from the forward
// LS model: one release carries a collection volume per (point source, sensor) pair, each at the
// sensor's place relative to its point source, in the surface layer of Obukhov length L.
TSensorValues ForwardPlume(const TFieldExamplePeriod& period, int32_t particles, int step)
{
    const field_forward::TGrid grid = field_forward::MakeGrid(PointSpacing);
    const field_forward::TCentres centres = field_forward::SensorCentres(period.Direction, {&grid});
    const double mixingHeight = 1000.0; // a new surface-layer model's
    const bool neutral = period.MOLength >= FieldExampleNeutralMOLength;
    const field_forward::TFieldRun run{
        .MOLength = period.MOLength,
        .SigmaURatio = neutral ? 2.5 : SigmaURatioForL(period.MOLength, mixingHeight),
        .SigmaVRatio = neutral ? 2.0 : SigmaVRatioForL(period.MOLength, mixingHeight),
        .UStar = period.UStar,
        .Particles = particles,
        .Groups = MisfitGroups,
        .Threads = 3,
        .SeedOfBlock = [step](int32_t block) { return ForwardBlockSeed(20261217u, step, 1, block, false); }};
    std::vector<double> sums;
    TSensorValues plume{};
    if (!field_forward::RunFieldForward(run, centres, sums)) // C/Q, s/m^3, per group and volume
        return plume;
    const std::size_t m = centres.Centres.size();
    const std::size_t cells = grid.X.size();
    for (std::size_t sensor = 0; sensor < plume.size(); ++sensor)
        for (int g = 0; g < MisfitGroups; ++g)
            for (std::size_t j = 0; j < cells; ++j)
                plume[sensor] += FieldExampleRate * grid.DX * grid.DY *
                    sums[static_cast<std::size_t>(g) * m + sensor * cells + j] / MisfitGroups;
    return plume;
}

// The field example's site reading the data file, the background unknown or given 5 % low, as the
// project "Site.vsx" and the batch "Site.vsq" in the folder.
bool WriteSiteProject(const std::string& folder, bool backgroundGiven)
{
    auto project = std::make_unique<TProject>(800, 600);
    auto* input = new TInputDataFile(project.get(), TPoint{110, 60});
    input->SetFileName(FieldExampleDataName);
    input->HeaderLineCount = 1;
    input->SetChannelCount(FieldExampleColumnCount);
    if (!BuildFieldExampleSite(*project, input, FieldExampleOutputName))
        return false;
    if (backgroundGiven) {
        auto* background = dynamic_cast<TBGConcentrationSensor*>(project->Atmosphere->ConcentrationField->BackgroundSensor);
        if (background == nullptr)
            return false;
        background->AddSpecies(MisfitCH4, 1, false, GivenBackground, 4); // ug/m^3, "Measured"
    }
    std::string error;
    if (!SaveExampleProject(std::move(project), folder + "/Site.vsx", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::ofstream batch(folder + "/Site.vsq");
    batch << "Site.vsx\n";
    return static_cast<bool>(batch);
}

struct TCount
{
    int Periods = 0;
    int Flagged = 0;
    double RateSum = 0.0;
};

// The output file's step lines (they start with the period's number) and those that a warning line of
// the misfit notice follows.
TCount CountMarkedPeriods(const std::string& path)
{
    TCount count;
    std::ifstream file(path);
    std::string line;
    bool numbers = false, marked = false;
    while (std::getline(file, line)) {
        if (!numbers) {
            numbers = line.rfind("1 2 3 4", 0) == 0;
            continue;
        }
        if (line.rfind("       Warning: ", 0) == 0 && line.find("the fit") != std::string::npos) {
            if (!marked)
                ++count.Flagged;
            marked = true;
        } else if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
            double period = 0.0, rate = 0.0;
            if (std::sscanf(line.c_str(), "%lf %lf", &period, &rate) == 2) {
                ++count.Periods;
                count.RateSum += rate;
            }
            marked = false;
        }
    }
    return count;
}

// Runs the site on the data file already in the folder, honest and with the background given low.
void RunDataSet(TConfiguration& configuration, const std::string& name, const std::string& folder)
{
    double honestMean = 0.0;
    for (const bool given : {false, true}) {
        if (!WriteSiteProject(folder, given)) {
            std::printf("| %s | the project could not be written |\n", name.c_str());
            return;
        }
        RunHeadlessBatch(configuration, folder + "/Site.vsq", true);
        const TCount c = CountMarkedPeriods(folder + "/" + FieldExampleOutputName);
        const double mean = c.Periods > 0 ? c.RateSum / c.Periods : 0.0;
        if (!given)
            honestMean = mean;
        std::string note = "mean rate " + std::to_string(std::lround(10.0 * mean) / 10) + "." +
            std::to_string(std::lround(10.0 * mean) % 10) + " ug m^-2 s^-1";
        if (given && honestMean > 0.0)
            note += ", " + std::to_string(std::lround(100.0 * (mean / honestMean - 1.0))) + " % above the honest run's";
        std::printf("| %s, %s | %d | %d (%.1f %%) | %s |\n", name.c_str(),
                    given ? "background given as 1140 (5 % low)" : "background unknown", c.Periods, c.Flagged,
                    c.Periods > 0 ? 100.0 * c.Flagged / c.Periods : 0.0, note.c_str());
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int periods = argc > 1 ? std::atoi(argv[1]) : 100;
    const auto particles = static_cast<int32_t>(argc > 2 ? std::atol(argv[2]) : 200000);
    if (periods < 1 || particles < 1000) {
        std::fprintf(stderr, "usage: %s [periods per stability >= 1] [forward particles >= 1000] [scratch folder]\n",
                     argv[0]);
        return 1;
    }
    QTemporaryDir temporary;
    const std::string root = argc > 3 ? std::string(argv[3]) : temporary.path().toStdString();
    // A fresh home: the catalogs are the ones these runs make.
    const std::string home = root + "/home";
    QDir().mkpath(QString::fromStdString(home));
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QByteArray::fromStdString(home));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TConfiguration configuration(std::make_unique<SettingsStore>(home + "/settings.ini"), std::vector<std::string>{},
                                 home + "/");
    TCatalogManager catalogs;

    std::printf("| data set | periods | periods marked | |\n|---|---|---|---|\n");
    {
        const std::string folder = root + "/field";
        QDir().mkpath(QString::fromStdString(folder));
        if (!WriteFieldExampleData(folder + "/" + FieldExampleDataName, FieldExamplePeriods))
            return 1;
        RunDataSet(configuration, "field example", folder);
    }
    for (const double moLength : {-50.0, FieldExampleNeutralMOLength, 50.0}) {
        const std::string name = moLength < 0.0 ? "unstable, L = -50 m"
            : moLength > 1000.0                 ? "neutral"
                                                : "stable, L = +50 m";
        const std::string folder = root + "/L" + std::to_string(static_cast<int>(moLength));
        QDir().mkpath(QString::fromStdString(folder));
        // A scratch folder given again keeps the data it holds: the forward runs are most of the time.
        if (QFileInfo::exists(QString::fromStdString(folder + "/" + FieldExampleDataName))) {
            RunDataSet(configuration, name, folder);
            continue;
        }
        std::vector<TFieldExamplePeriod> days;
        std::vector<TSensorValues> data;
        std::mt19937 random(20261217u);
        std::normal_distribution<double> noise;
        for (int k = 0; k < periods; ++k) {
            const double phase = 2.0 * std::numbers::pi * k / periods;
            TFieldExamplePeriod day{270.0 + 15.0 * std::sin(phase), 0.35 - 0.1 * std::cos(phase),
                                    15.0 - 5.0 * std::cos(phase), moLength};
            TSensorValues plume = ForwardPlume(day, particles, k + 1);
            for (double& value : plume)
                value = MisfitBackground + value * (1.0 + 0.01 * noise(random));
            days.push_back(day);
            data.push_back(plume);
        }
        if (!WriteFieldExampleDataFile(folder + "/" + FieldExampleDataName, days, data))
            return 1;
        RunDataSet(configuration, name, folder);
    }
    return 0;
}
