#include "core/FieldExample.h"
#include "mapobjects/Units.h"

#include "atmosphere/SurfaceLayerRelations.h"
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
#include "platform/TCheckedFile.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <memory>
#include <numbers>
#include <random>
#include <vector>
#include <utility>

namespace {

constexpr int CH4 = 1;
// The concentration channel of CH4 on a sensor: four per species, after the height channel.
constexpr int ConcentrationChannel = 4 * CH4 + 1;
constexpr double FieldPi = std::numbers::pi;
// The site: 1 m per pixel; the sonic at 3 m over a surface of roughness length 2 cm.
constexpr double SonicHeight = 3.0;
constexpr double ThermometerHeight = 2.0;
constexpr double SensorHeight = FieldExampleSensorHeight;
constexpr double Zo = FieldExampleZo;
constexpr double Background = 1200.0; // ug/m^3, about 1.8 ppmv of CH4
constexpr uint32_t NoiseSeed = 20261215;
constexpr uint32_t Olive = 0x008080;
using TConcentrations = std::array<double, FieldExampleSensorCount>;
using TPeriod = TFieldExamplePeriod;

} // namespace

// The sonic's 14 statistics in its input format (means, then raw products <ab> = <a><b> + <a'b'>) of a
// period: in the frame of the mean wind the variances are (2.5 u*)^2, (2.0 u*)^2 and (1.25 u*)^2,
// <u'w'> = -u*^2, <T'T'> = 0.1 K^2 and every other covariance 0 (no heat flux: neutral, L = 100,000 m);
// the wind speed is the neutral log profile U = u* ln(z/zo) / k. The horizontal rotation by
// a = atan2(<v>, <u>) = 270 degrees - direction takes the covariances into the sonic's frame.
// Away from neutral (L below 100,000 m) the speed is the profile with its stability term, the variances
// those the surface-layer relations give for L (with the mixing height of a new surface-layer model,
// 1000 m), and <w'T'> = -(T + 273.15) u*^3 / (k g L), the heat flux that gives the sonic L.
std::array<double, 14> FieldExampleSonicStatistics(const TFieldExamplePeriod& p)
{
    const bool neutral = p.MOLength >= FieldExampleNeutralMOLength;
    const double speed = neutral ? p.UStar / VonKarmanConstant * std::log(SonicHeight / Zo)
                                 : WindSpeedAtHeight(SonicHeight, p.UStar, 1.0 / p.MOLength, Zo);
    const double a = (270.0 - p.Direction) * FieldPi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    const double u = speed * ca, v = speed * sa, w = 0.0, t = p.Temperature;
    const double mixingHeight = 1000.0;
    const double su2 = std::pow((neutral ? 2.5 : SigmaURatioForL(p.MOLength, mixingHeight)) * p.UStar, 2);
    const double sv2 = std::pow((neutral ? 2.0 : SigmaVRatioForL(p.MOLength, mixingHeight)) * p.UStar, 2);
    const double sw2 = std::pow(neutral ? 1.25 * p.UStar : GetSigmaWAtScreenHeight(p.UStar, 1.25, p.MOLength), 2);
    const double uw = -p.UStar * p.UStar;
    const double wt = neutral ? 0.0 : -(t + KelvinOffset) * std::pow(p.UStar, 3) / (VonKarmanGravity * p.MOLength);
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
            w * t + wt,
            t * t + 0.1};
}

namespace {

// The data file: a header line, then per period its number, the 14 sonic statistics, the thermometer's
// temperature and the four sensors' concentrations (ug/m^3).
constexpr int PeriodColumn = 0;
constexpr int SonicColumn = 1;
constexpr int TemperatureColumn = 15;
constexpr int ConcentrationColumn = 16;
constexpr int ColumnCount = FieldExampleColumnCount;

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

} // namespace

bool WriteFieldExampleDataFile(const std::string& path, const std::vector<TFieldExamplePeriod>& periods,
                               const std::vector<TConcentrations>& concentrations, std::string* problem)
{
    std::ostringstream file;
    file << "Period,u,v,w,T,u*u,u*v,u*w,v*v,v*w,w*w,u*T,v*T,w*T,T*T,Temperature,C1,C2,C3,C4\n";
    for (int k = 0; k < static_cast<int>(std::min(periods.size(), concentrations.size())); ++k) {
        const TPeriod& p = periods[static_cast<std::size_t>(k)];
        file << (k + 1);
        for (double value : FieldExampleSonicStatistics(p))
            file << ',' << Number(value);
        file << ',' << Number(p.Temperature);
        for (double c : concentrations[static_cast<std::size_t>(k)])
            file << ',' << Number(c);
        file << "\n";
    }
    std::string why;
    const bool written = ReplaceFile(path, file.str(), why);
    if (problem != nullptr)
        *problem = why;
    return written;
}

TDataChannel* ExampleChannel(TMapObject* object, int index)
{
    return object->GetDataBus().GetChannel(index);
}

TDataChannel* ExampleLabelledChannel(TMapObject* object, const std::string& text, bool prefix)
{
    for (TDataChannel* channel : object->GetDataBus().GetChannels())
        if (prefix ? channel->Label.starts_with(text) : channel->Label == text)
            return channel;
    return nullptr;
}

bool PlaceFedSonicTower(TProject& project, TPoint at, TMapObject* input, int sonicColumn, int temperatureColumn,
                        double sonicHeight, double thermometerHeight)
{
    auto* tower = new TInstrumentTower(&project, at);
    auto* sonic =
        dynamic_cast<TSonicAnemometer*>(CreateSensorOfKind(SensorKindIndex::SonicAnemometer, tower->GetPlatform(), 0));
    auto* thermometer =
        dynamic_cast<TThermometer*>(CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0));
    if (sonic == nullptr || thermometer == nullptr)
        return false;
    sonic->SetHeight(sonicHeight);
    thermometer->SetHeight(thermometerHeight);
    for (int i = 0; i < 14; ++i)
        ExampleChannel(input, sonicColumn + i)->ConnectTo(ExampleChannel(sonic, 1 + i));
    TDataChannel* temperature = ExampleLabelledChannel(thermometer, "Temperature (", true);
    if (temperature == nullptr)
        return false;
    ExampleChannel(input, temperatureColumn)->ConnectTo(temperature);
    return true;
}

bool BuildFieldExampleSite(TProject& project, TMapObject* input, const std::string& outputName)
{
    project.MapGrid->SetDistanceUnit(1); // m
    project.MapGrid->SetGridSpacingPixels(20);
    project.MapGrid->SetGridSpacing(20.0);
    project.MapSurface->SetZo(Zo);
    if (input == nullptr || input->GetDataBus().Count() < ColumnCount)
        return false;

    // The tower with the sonic and the thermometer, fed from the file.
    if (!PlaceFedSonicTower(project, TPoint{330, 200}, input, SonicColumn, TemperatureColumn, SonicHeight,
                            ThermometerHeight))
        return false;

    // The area source (pixels 200..259 by 270..329), drawn before the sensors so that their tables hold it.
    project.SetDrawingColor(TProjectStream::ColorFromFile(Olive));
    project.ColorMode = ColorClass::Source;
    new TRectangle(&project, nullptr, static_cast<int>(FieldExampleSourceRight),
                   static_cast<int>(FieldExampleSourceBottom), static_cast<int>(FieldExampleSourceLeft),
                   static_cast<int>(FieldExampleSourceTop));
    if (TSourceColor::EnabledSources().size() != 1)
        return false;
    auto* area = dynamic_cast<TSourceColor*>(TSourceColor::EnabledSources().front());
    if (area == nullptr)
        return false;
    area->AddSpecies(CH4, 1, 0.0, 1, 2); // ug m^-2 s^-1
    area->SetGivenMode(1);

    TConcentrationField* field = project.Atmosphere->ConcentrationField;
    auto* background = dynamic_cast<TBGConcentrationSensor*>(field->BackgroundSensor);
    if (background == nullptr || dynamic_cast<TBackwardLSModel*>(field->BackwardModel) == nullptr)
        return false;

    auto* logger = new TDataLogger(&project, TPoint{60, 120});
    logger->SetFileName(outputName);
    logger->InsertColumn(logger->ChannelCount)->ConnectFrom(ExampleChannel(input, PeriodColumn));
    for (int i = 0; i < FieldExampleSensorCount; ++i) {
        const auto& place = FieldExampleSensorPlaces[static_cast<std::size_t>(i)];
        auto* sensor = dynamic_cast<TLSConcentrationSensor*>(
            CreateSensorOfKind(SensorKindIndex::Concentration,
                               (new TInstrumentTower(&project, TPoint{place[0], place[1]}))->GetPlatform(), 0));
        if (sensor == nullptr)
            return false;
        sensor->SetHeight(SensorHeight);
        sensor->AddSpecies(CH4, 1, 0.0, 4); // ug/m^3
        ExampleChannel(input, ConcentrationColumn + i)->ConnectTo(ExampleChannel(sensor, ConcentrationChannel));
    }
    // The background is unknown, solved with the upwind sensor. Set once the sensors stand: the
    // background sensor takes its gases afresh from the sensors and sources as they come.
    background->AddSpecies(CH4, 1, true, 0.0, 4); // ug/m^3
    // The rate, its confidence interval and its standard deviation, and the background found.
    for (TDataChannel* channel : {ExampleLabelledChannel(area, "CH4 Emission Rate (", true),
                                  ExampleLabelledChannel(area, "CH4 Confidence Interval"),
                                  ExampleLabelledChannel(area, "CH4 Standard Deviation"),
                                  ExampleLabelledChannel(background, "CH4 Concentration (ug/m^3)")})
        if (channel == nullptr)
            return false;
        else
            logger->InsertColumn(logger->ChannelCount)->ConnectFrom(channel);
    return true;
}

namespace {

// A standard normal number from two uniform ones (Box-Muller): the generator's numbers are the same
// everywhere, unlike those of the library's normal distribution.
double Gaussian(std::mt19937& random)
{
    const double u1 = (random() + 1.0) / 4294967297.0, u2 = random() / 4294967296.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * FieldPi * u2);
}

} // namespace

TFieldExamplePeriod FieldExamplePeriodAt(int k)
{
    const double phase = 2.0 * FieldPi * k / FieldExamplePeriods;
    return {270.0 + 15.0 * std::sin(phase), 0.35 - 0.1 * std::cos(phase), 15.0 - 5.0 * std::cos(phase)};
}

bool WriteFieldExampleData(const std::string& path, int periods, std::string* problem)
{
    // The background and 1 % noise of the plume signal, the forward model's prediction.
    std::vector<TConcentrations> concentrations(static_cast<std::size_t>(std::clamp(periods, 0, FieldExamplePeriods)));
    std::mt19937 random(NoiseSeed);
    std::vector<TPeriod> days;
    for (int k = 0; k < static_cast<int>(concentrations.size()); ++k)
        days.push_back(FieldExamplePeriodAt(k));
    for (int k = 0; k < static_cast<int>(concentrations.size()); ++k)
        for (int i = 0; i < FieldExampleSensorCount; ++i) {
            const double plume = FieldExamplePlume[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
            concentrations[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] =
                Background + plume * (1.0 + 0.01 * Gaussian(random));
        }
    return WriteFieldExampleDataFile(path, days, concentrations, problem);
}

bool WriteFieldExample(const std::string& folder, std::string& error)
{
    const QDir dir(QString::fromStdString(folder));
    const std::string dataPath = dir.absoluteFilePath(QString::fromStdString(FieldExampleDataName)).toStdString();
    const std::string projectPath = dir.absoluteFilePath(QString::fromStdString(FieldExampleProjectName)).toStdString();
    if (std::string why; !WriteFieldExampleData(dataPath, FieldExamplePeriods, &why)) {
        error = "Unable to write the data file '" + dataPath + "' (" + why + ").";
        return false;
    }
    auto project = std::make_unique<TProject>(800, 600);
    // Clear of the compass in the map's top left corner.
    auto* input = new TInputDataFile(project.get(), TPoint{110, 60});
    input->SetFileName(FieldExampleDataName);
    input->HeaderLineCount = 1;
    input->SetChannelCount(FieldExampleColumnCount);
    if (!BuildFieldExampleSite(*project, input, FieldExampleOutputName)) {
        error = "Unable to build the field example.";
        return false;
    }
    return SaveExampleProject(std::move(project), projectPath, error);
}

TExtraExample FieldExample()
{
    return {{FieldExampleProjectName, FieldExampleDataName}, WriteFieldExample};
}
