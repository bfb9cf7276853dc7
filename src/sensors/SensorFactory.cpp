#include "sensors/SensorFactory.h"

#include "mapobjects/TDataBus.h"
#include "platform/Prompter.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensorPlatformInterface.h"

// ---- The sensor classes by kind: one line per kind whose class is built -----------------------------
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TCupAnemometer.h"
#include "sensors/THeatFluxSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "sensors/TStandardAnemometer.h"
#include "sensors/TWindStatisticsSensor.h"
#include "sensors/TWindVane.h"
#include "sensors/TPSFluxSensor.h"
#include "sensors/TPressureSensor.h"
#include "sensors/TThermometer.h"

namespace {

TSensor* MakeSensor(int kind, TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
{
    switch (kind) {
    case SensorKindIndex::Concentration: return new TLSConcentrationSensor(project, platform, mode);
    case SensorKindIndex::StandardAnemometer: return new TStandardAnemometer(project, platform, mode);
    case SensorKindIndex::CupAnemometer: return new TCupAnemometer(project, platform, mode);
    case SensorKindIndex::WindVane: return new TWindVane(project, platform, mode);
    case SensorKindIndex::SonicAnemometer: return new TSonicAnemometer(project, platform, mode);
    case SensorKindIndex::WindStatistics: return new TWindStatisticsSensor(project, platform, mode);
    case SensorKindIndex::ScalarFlux: return new TPSFluxSensor(project, platform, mode);
    case SensorKindIndex::Thermometer: return new TThermometer(project, platform, mode);
    case SensorKindIndex::HeatFlux: return new THeatFluxSensor(project, platform, mode);
    case SensorKindIndex::Pressure: return new TPressureSensor(project, platform, mode);
    default: return nullptr;
    }
}
// -----------------------------------------------------------------------------------------------------

} // namespace

TSensor* CreateSensorOfKind(int kind, TSensorPlatformInterface* platform, uint8_t mode)
{
    if (platform == nullptr)
        return nullptr;
    if (kind >= 0 && kind < SensorKindCount && !platform->CanAddSensor(static_cast<uint8_t>(kind), false))
        return nullptr;
    TSensor* sensor = MakeSensor(kind, CurrentProject(), platform, mode);
    if (sensor == nullptr)
        CurrentPrompter().MessageBox(CannotCreateSensorText, PlainMessageCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
    return sensor;
}

TSensor* CreateSensorForTool(uint8_t tool, TSensorPlatformInterface* platform, uint8_t mode)
{
    return CreateSensorOfKind(SensorKindForTool(tool), platform, mode);
}
