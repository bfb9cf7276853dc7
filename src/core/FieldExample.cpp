#include "core/FieldExample.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "devices/OutputDataFormat.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "dispersion/TBackwardLSModel.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/HeadlessBatch.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "sensors/TThermometer.h"
#include "shapes/TProjectColor.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

namespace {

constexpr int CH4 = 1;
// The concentration channel of CH4 on a sensor: four per species, after the height channel.
constexpr int ConcentrationChannel = 4 * CH4 + 1;
constexpr double Pi = std::numbers::pi;
// The site: 1 m per pixel; the sonic at 3 m over a surface of roughness length 2 cm.
constexpr double SonicHeight = 3.0;
constexpr double ThermometerHeight = 2.0;
constexpr double SensorHeight = 1.5;
constexpr double Zo = 0.02;
constexpr double VonKarman = 0.4;
constexpr double Background = 1200.0; // ug/m^3, about 1.8 ppmv of CH4
// Few particles: the example must stay quick, and the run that makes the data and the run that solves
// share the one catalog, so its sampling noise does not reach the recovered rate.
constexpr int32_t Particles = 2000;
constexpr uint32_t NoiseSeed = 20261215;
constexpr uint32_t Olive = 0x008080;
// The sensors' places (pixels = metres): three 40 m east of the source over x 200..259, y 270..329, and
// one 50 m west of it that sees the background alone while the wind is westerly.
constexpr std::array<TPoint, 4> SensorPlaces = {TPoint{300, 285}, TPoint{300, 300}, TPoint{300, 315}, TPoint{150, 300}};
using TConcentrations = std::array<double, SensorPlaces.size()>;

// One measurement period of the mean wind and the temperature.
struct TPeriod
{
    double Direction; // degrees, whence the wind blows
    double UStar; // m/s
    double Temperature; // degrees C
};

// A day of westerly wind in neutral stratification: the direction swings 15 degrees either side of
// west, u* from 0.25 to 0.45 m/s.
TPeriod PeriodAt(int k)
{
    const double phase = 2.0 * Pi * k / FieldExamplePeriods;
    return {270.0 + 15.0 * std::sin(phase), 0.35 - 0.1 * std::cos(phase), 15.0 - 5.0 * std::cos(phase)};
}

// The sonic's 14 statistics in its input format (means, then raw products <ab> = <a><b> + <a'b'>) of a
// period: in the frame of the mean wind the variances are (2.5 u*)^2, (2.0 u*)^2 and (1.25 u*)^2,
// <u'w'> = -u*^2, <T'T'> = 0.1 K^2 and every other covariance 0 (no heat flux: neutral, L = 100,000 m);
// the wind speed is the neutral log profile U = u* ln(z/zo) / k. The horizontal rotation by
// a = atan2(<v>, <u>) = 270 degrees - direction takes the covariances into the sonic's frame.
std::array<double, 14> SonicStatistics(const TPeriod& p)
{
    const double speed = p.UStar / VonKarman * std::log(SonicHeight / Zo);
    const double a = (270.0 - p.Direction) * Pi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    const double u = speed * ca, v = speed * sa, w = 0.0, t = p.Temperature;
    const double su2 = std::pow(2.5 * p.UStar, 2), sv2 = std::pow(2.0 * p.UStar, 2);
    const double sw2 = std::pow(1.25 * p.UStar, 2), uw = -p.UStar * p.UStar;
    return {u,
            v,
            w,
            t,
            u * u + ca * ca * su2 + sa * sa * sv2,
            u * v + sa * ca * (su2 - sv2),
            u * w + ca * uw,
            v * v + sa * sa * su2 + ca * ca * sv2,
            v * w + sa * uw,
            w * w + sw2,
            u * t,
            v * t,
            w * t,
            t * t + 0.1};
}

// The data file: a header line, then per period its number, the 14 sonic statistics, the thermometer's
// temperature and the four sensors' concentrations (ug/m^3).
constexpr int PeriodColumn = 0;
constexpr int SonicColumn = 1;
constexpr int TemperatureColumn = 15;
constexpr int ConcentrationColumn = 16;
constexpr int ColumnCount = ConcentrationColumn + static_cast<int>(SensorPlaces.size());

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

bool WriteDataFile(const std::string& path, const std::vector<TConcentrations>& concentrations)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << "Period,u,v,w,T,u*u,u*v,u*w,v*v,v*w,w*w,u*T,v*T,w*T,T*T,Temperature,C1,C2,C3,C4\n";
    for (int k = 0; k < FieldExamplePeriods; ++k) {
        const TPeriod p = PeriodAt(k);
        file << (k + 1);
        for (double value : SonicStatistics(p))
            file << ',' << Number(value);
        file << ',' << Number(p.Temperature);
        for (double c : concentrations[static_cast<std::size_t>(k)])
            file << ',' << Number(c);
        file << "\n";
    }
    file.close();
    return static_cast<bool>(file);
}

TDataChannel* Channel(TMapObject* object, int index)
{
    return object->GetDataBus().GetChannel(index);
}

// The channel of the object whose label is the text, or starts with it when `prefix`.
TDataChannel* LabelledChannel(TMapObject* object, const std::string& text, bool prefix = false)
{
    for (TDataChannel* channel : object->GetDataBus().GetChannels())
        if (prefix ? channel->Label.starts_with(text) : channel->Label == text)
            return channel;
    return nullptr;
}

// The project, either for the run that makes the data (the rate given, the sensors predicting and the
// logger writing their predictions) or as the example (the sensors reading the data, the rate unknown,
// the logger writing the solution).
bool BuildProject(TProject& project, const std::string& dataPath, const std::string& outputPath, bool makingData)
{
    project.MapGrid->SetDistanceUnit(1); // m
    project.MapGrid->SetGridSpacingPixels(20);
    project.MapGrid->SetGridSpacing(20.0);
    project.MapSurface->SetZo(Zo);

    // Clear of the compass in the map's top left corner.
    auto* input = new TInputDataFile(&project, TPoint{110, 60});
    input->SetFileName(dataPath);
    input->HeaderLineCount = 1;
    input->SetChannelCount(ColumnCount);

    // The tower with the sonic and the thermometer, fed from the file.
    auto* tower = new TInstrumentTower(&project, TPoint{330, 200});
    auto* sonic =
        dynamic_cast<TSonicAnemometer*>(CreateSensorOfKind(SensorKindIndex::SonicAnemometer, tower->GetPlatform(), 0));
    auto* thermometer =
        dynamic_cast<TThermometer*>(CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0));
    if (sonic == nullptr || thermometer == nullptr)
        return false;
    sonic->SetHeight(SonicHeight);
    thermometer->SetHeight(ThermometerHeight);
    for (int i = 0; i < 14; ++i)
        Channel(input, SonicColumn + i)->ConnectTo(Channel(sonic, 1 + i));
    Channel(input, TemperatureColumn)->ConnectTo(LabelledChannel(thermometer, "Temperature (", true));

    // The area source, drawn before the sensors so that their tables hold it.
    project.SetDrawingColor(TProjectStream::ColorFromFile(Olive));
    project.ColorMode = ColorClass::Source;
    new TRectangle(&project, nullptr, 260, 330, 200, 270);
    if (TSourceColor::EnabledSources().size() != 1)
        return false;
    auto* area = dynamic_cast<TSourceColor*>(TSourceColor::EnabledSources().front());
    if (area == nullptr)
        return false;
    area->AddSpecies(CH4, 1, makingData ? FieldExampleRate : 0.0, 1, 2); // ug m^-2 s^-1
    area->SetGivenMode(makingData ? 0 : 1);

    TConcentrationField* field = project.Atmosphere->ConcentrationField;
    auto* background = dynamic_cast<TBGConcentrationSensor*>(field->BackgroundSensor);
    if (background == nullptr)
        return false;

    auto* bls = dynamic_cast<TBackwardLSModel*>(field->BackwardModel);
    if (bls == nullptr)
        return false;
    bls->SetParticleNumber(Particles);

    auto* logger = new TDataLogger(&project, TPoint{60, 120});
    logger->SetFileName(outputPath);
    logger->InsertColumn(logger->ChannelCount)->ConnectFrom(Channel(input, PeriodColumn));
    for (std::size_t i = 0; i < SensorPlaces.size(); ++i) {
        auto* sensor = dynamic_cast<TLSConcentrationSensor*>(
            CreateSensorOfKind(SensorKindIndex::Concentration,
                               (new TInstrumentTower(&project, SensorPlaces[i]))->GetPlatform(), makingData ? 1 : 0));
        if (sensor == nullptr)
            return false;
        sensor->SetHeight(SensorHeight);
        sensor->AddSpecies(CH4, 1, 0.0, 4); // ug/m^3
        TDataChannel* concentration = Channel(sensor, ConcentrationChannel);
        if (makingData)
            logger->InsertColumn(logger->ChannelCount)->ConnectFrom(concentration);
        else
            Channel(input, ConcentrationColumn + static_cast<int>(i))->ConnectTo(concentration);
    }
    // The background: none while the data are made (it is added to the predictions afterwards), and
    // unknown in the example, solved with the upwind sensor. Set once the sensors stand: the background
    // sensor takes its gases afresh from the sensors and sources as they come.
    background->AddSpecies(CH4, 1, !makingData, 0.0, 4); // ug/m^3
    if (makingData) {
        logger->SetNumberFormat(OutputNumberFormat::None);
    } else {
        // The rate, its confidence interval and its standard deviation, and the background found.
        for (TDataChannel* channel :
             {LabelledChannel(area, "CH4 Emission Rate (", true), LabelledChannel(area, "CH4 Confidence Interval"),
              LabelledChannel(area, "CH4 Standard Deviation"),
              LabelledChannel(background, "CH4 Concentration (ug/m^3)")})
            if (channel == nullptr)
                return false;
            else
                logger->InsertColumn(logger->ChannelCount)->ConnectFrom(channel);
    }
    return true;
}

bool SaveProject(const std::string& path, const std::string& dataPath, const std::string& outputPath, bool makingData,
                 std::string& error)
{
    auto project = std::make_unique<TProject>(800, 600);
    if (!BuildProject(*project, dataPath, outputPath, makingData)) {
        error = "Unable to build the field example.";
        return false;
    }
    std::string why;
    const bool saved = SaveProjectFile(*project, path, &why);
    project.reset();
    if (!saved)
        error = "Unable to save project (" + why + ")";
    return saved;
}

// The step lines of the run that made the data: the period and the four predictions.
bool ReadPredictions(const std::string& path, std::vector<TConcentrations>& predictions)
{
    std::ifstream file(path, std::ios::binary);
    std::string line;
    // The step lines follow the line of column numbers "1 2 3 4 5".
    while (std::getline(file, line) && line.rfind("1 2 3 4 5", 0) != 0) {
    }
    std::vector<bool> found(predictions.size(), false);
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        double period = 0.0;
        TConcentrations values{};
        if (!(fields >> period >> values[0] >> values[1] >> values[2] >> values[3]))
            continue;
        const int k = static_cast<int>(period) - 1;
        if (period != std::floor(period) || k < 0 || k >= FieldExamplePeriods)
            continue;
        predictions[static_cast<std::size_t>(k)] = values;
        found[static_cast<std::size_t>(k)] = true;
    }
    return std::find(found.begin(), found.end(), false) == found.end();
}

// A standard normal number from two uniform ones (Box-Muller): the generator's numbers are the same
// everywhere, unlike those of the library's normal distribution.
double Gaussian(std::mt19937& random)
{
    const double u1 = (random() + 1.0) / 4294967297.0, u2 = random() / 4294967296.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * Pi * u2);
}

} // namespace

bool WriteFieldExample(TConfiguration& configuration, const std::string& folder, std::string& error)
{
    const QDir dir(QString::fromStdString(folder));
    const std::string dataPath = dir.absoluteFilePath(QString::fromStdString(FieldExampleDataName)).toStdString();
    const std::string projectPath = dir.absoluteFilePath(QString::fromStdString(FieldExampleProjectName)).toStdString();
    const std::string outputPath = dir.absoluteFilePath(QString::fromStdString(FieldExampleOutputName)).toStdString();

    // The run that makes the data reads the wind from the file already; its concentration columns are
    // not read yet.
    std::vector<TConcentrations> concentrations(FieldExamplePeriods, TConcentrations{});
    if (!WriteDataFile(dataPath, concentrations)) {
        error = "Unable to write the data file '" + dataPath + "'.";
        return false;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        error = "Unable to make a temporary folder for the field example's data.";
        return false;
    }
    const std::string scratchFolder = scratch.path().toStdString() + "/";
    const std::string predictionsPath = scratchFolder + "Predictions.dat";
    if (!SaveProject(scratchFolder + "MakeData.vsx", dataPath, predictionsPath, true, error))
        return false;
    {
        std::ofstream batch(scratchFolder + "MakeData.vsq", std::ios::binary);
        batch << "MakeData.vsx\r\n";
    }
    if (RunHeadlessBatch(configuration, scratchFolder + "MakeData.vsq", true) != 0 ||
        !ReadPredictions(predictionsPath, concentrations)) {
        error =
            "The run that makes the field example's data failed; its log is " + scratchFolder + "SimulationLog.log.";
        scratch.setAutoRemove(false);
        return false;
    }

    // The background and 1 % noise of the plume signal, the prediction.
    std::mt19937 random(NoiseSeed);
    for (TConcentrations& period : concentrations)
        for (double& c : period)
            c = Background + c * (1.0 + 0.01 * Gaussian(random));
    if (!WriteDataFile(dataPath, concentrations)) {
        error = "Unable to write the data file '" + dataPath + "'.";
        return false;
    }
    return SaveProject(projectPath, dataPath, outputPath, false, error);
}

TExtraExample FieldExample(TConfiguration& configuration)
{
    return {{FieldExampleProjectName, FieldExampleDataName},
            [&configuration](const std::string& folder, std::string& error) {
                return WriteFieldExample(configuration, folder, error);
            }};
}
