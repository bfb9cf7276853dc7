#include "sensors/SensorFactory.h"

#include "mapobjects/TKindRegistry.h"
#include "platform/Prompter.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"
#include "sensors/TSensorPlatformInterface.h"

TSensor* CreateSensorOfKind(int kind, TSensorPlatformInterface* platform, uint8_t mode, std::optional<double> top)
{
    if (platform == nullptr)
        return nullptr;
    if (kind >= 0 && kind < SensorKindCount() && !platform->CanAddSensor(static_cast<uint8_t>(kind), false))
        return nullptr;
    // The class of the kind is made by its record (core/CoreKinds.cpp).
    const TKindRecord* record = kind >= 0 && kind < SensorKindCount()
        ? TKindRegistry::Instance().FindSensor(static_cast<uint8_t>(kind))
        : nullptr;
    auto* sensor = record != nullptr && record->Sensor.Make
        ? dynamic_cast<TSensor*>(record->Sensor.Make(CurrentProject(), platform, mode))
        : nullptr;
    if (sensor == nullptr) {
        CurrentPrompter().MessageBox(CannotCreateSensorText, PlainMessageCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
        return nullptr;
    }
    // A kind's usual height may lie above a low tower's top (a cup anemometer's 10 m on a 5 m mast): the
    // new sensor stands at the top instead, where the tower can hold it.
    const double highest = top.value_or(platform->NewSensorTop());
    if (highest > 0.0 && sensor->GetHeight() > highest)
        sensor->SetHeight(highest);
    return sensor;
}

TSensor* CreateSensorForTool(uint8_t tool, TSensorPlatformInterface* platform, uint8_t mode)
{
    return CreateSensorOfKind(SensorKindForTool(tool), platform, mode);
}
