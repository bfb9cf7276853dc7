#include "core/ForwardExample.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "core/FieldExample.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "sensors/TThermometer.h"
#include "platform/TCheckedFile.h"

#include <QDir>

#include <cstdio>
#include <sstream>
#include <memory>
#include <utility>

namespace {

constexpr int ForwardCH4 = 1;
// The concentration channel of CH4 on a sensor: four per species, after the height channel.
constexpr int ForwardConcentrationChannel = 4 * ForwardCH4 + 1;
constexpr double ForwardBackground = 1200.0; // ug/m^3
// The data file's columns: the period, the sonic's 14 statistics, the temperature.
constexpr int ForwardSonicColumn = 1;
constexpr int ForwardTemperatureColumn = 15;
constexpr int ForwardColumnCount = 16;

// Six periods of the field example's day, four hours apart: the wind from 270, 283, 283, 270, 257 and
// 257 degrees.
TFieldExamplePeriod ForwardPeriodAt(int k)
{
    return FieldExamplePeriodAt(4 * k);
}

bool WriteForwardData(const std::string& path, std::string& problem)
{
    std::ostringstream file;
    file << "Period,u,v,w,T,u*u,u*v,u*w,v*v,v*w,w*w,u*T,v*T,w*T,T*T,Temperature\n";
    for (int k = 0; k < ForwardExamplePeriods; ++k) {
        const TFieldExamplePeriod p = ForwardPeriodAt(k);
        file << (k + 1);
        char text[32];
        for (double value : FieldExampleSonicStatistics(p)) {
            std::snprintf(text, sizeof text, "%.9g", value);
            file << ',' << text;
        }
        std::snprintf(text, sizeof text, "%.9g", p.Temperature);
        file << ',' << text << "\n";
    }
    return ReplaceFile(path, file.str(), problem);
}

// A concentration sensor of CH4 (ug/m^3) on the platform, predicted from the sources.
TLSConcentrationSensor* PredictingSensor(TSensorPlatformInterface* platform)
{
    auto* sensor =
        dynamic_cast<TLSConcentrationSensor*>(CreateSensorOfKind(SensorKindIndex::Concentration, platform, 1));
    if (sensor != nullptr)
        sensor->AddSpecies(ForwardCH4, 1, 0.0, 4);
    return sensor;
}

bool BuildForwardProject(TProject& project)
{
    project.MapGrid->SetDistanceUnit(1); // m
    project.MapGrid->SetGridSpacingPixels(20);
    project.MapGrid->SetGridSpacing(20.0);
    project.MapSurface->SetZo(FieldExampleZo);

    // Clear of the compass in the map's top left corner.
    auto* input = new TInputDataFile(&project, TPoint{110, 60});
    input->SetFileName(ForwardExampleDataName);
    input->HeaderLineCount = 1;
    input->SetChannelCount(ForwardColumnCount);

    if (!PlaceFedSonicTower(project, TPoint{120, 200}, input, ForwardSonicColumn, ForwardTemperatureColumn, 3.0, 2.0))
        return false;

    // The two sources, 40 m apart across the westerly wind.
    const TPoint places[2] = {TPoint{200, 280}, TPoint{200, 320}};
    for (int i = 0; i < 2; ++i) {
        auto* source = new TPointSource(&project, places[i], 0);
        source->SetHeight(ForwardExampleReleaseHeight);
        source->AddTracer(ForwardCH4, 3, 1, ForwardExampleRates[i]); // g/s
    }

    // A 100 m line across the plumes 100 m downwind, ten points at 1.5 m.
    auto* line = new TLaser(&project, 1, TPoint{300, 250}, TPoint{300, 350});
    TLinePlatform* path = line->GetPlatform();
    path->SetLocationCount(10);
    path->SetStartHeightInUnits(1.5);
    path->SetEndHeightInUnits(1.5);
    auto* pathSensor = dynamic_cast<TLSConcentrationSensor*>(path->GetSensor(0));
    if (pathSensor == nullptr)
        return false;
    pathSensor->SetGivenMode(1);
    pathSensor->AddSpecies(ForwardCH4, 1, 0.0, 4);

    // A sensor at 1.5 m on the axis of the first source, 60 m downwind.
    TLSConcentrationSensor* pointSensor =
        PredictingSensor((new TInstrumentTower(&project, TPoint{260, 280}))->GetPlatform());
    if (pointSensor == nullptr)
        return false;
    pointSensor->SetHeight(1.5);

    // The profile 80 m downwind of the first source: six heights from 0.5 to 5 m, its file per step.
    auto* plot = new TProfilePlot(&project, TPoint{280, 280});
    TProfilePlatform* profile = plot->GetProfilePlatform();
    profile->SetLocationCount(6);
    profile->SetStartHeightInUnits(0.5);
    profile->SetEndHeightInUnits(5.0);
    TLSConcentrationSensor* profileSensor = PredictingSensor(profile);
    if (profileSensor == nullptr)
        return false;
    profile->SelectData(ExampleChannel(profileSensor, ForwardConcentrationChannel), true);
    profile->SetSaveDataEachStep(1);
    profile->SetDataFileName(ForwardExampleProfileName);

    // The background is given: the predictions are the sources' plumes over it.
    auto* background = dynamic_cast<TBGConcentrationSensor*>(project.Atmosphere->ConcentrationField->BackgroundSensor);
    if (background == nullptr)
        return false;
    background->AddSpecies(ForwardCH4, 1, false, ForwardBackground, 4);

    auto* logger = new TDataLogger(&project, TPoint{60, 120});
    logger->SetFileName(ForwardExampleOutputName);
    for (TDataChannel* channel : {ExampleChannel(input, 0), ExampleChannel(pathSensor, ForwardConcentrationChannel),
                                  ExampleChannel(pointSensor, ForwardConcentrationChannel)})
        logger->InsertColumn(logger->ChannelCount)->ConnectFrom(channel);
    return true;
}

} // namespace

bool WriteForwardExample(const std::string& folder, std::string& error)
{
    const QDir dir(QString::fromStdString(folder));
    const std::string dataPath = dir.absoluteFilePath(QString::fromStdString(ForwardExampleDataName)).toStdString();
    const std::string projectPath =
        dir.absoluteFilePath(QString::fromStdString(ForwardExampleProjectName)).toStdString();
    if (std::string why; !WriteForwardData(dataPath, why)) {
        error = "Unable to write the data file '" + dataPath + "' (" + why + ").";
        return false;
    }
    auto project = std::make_unique<TProject>(800, 600);
    if (!BuildForwardProject(*project)) {
        error = "Unable to build the forward example.";
        return false;
    }
    return SaveExampleProject(std::move(project), projectPath, error);
}

TExtraExample ForwardExample()
{
    return {{ForwardExampleProjectName, ForwardExampleDataName}, WriteForwardExample};
}
