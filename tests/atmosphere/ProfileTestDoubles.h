#pragma once
// Stand-ins for an instrument tower as its surface-layer profile sees it: a tower, its sensor platform
// (which offers TProfileOwner) and thermometers; the wind sensors are TWindSensorDouble.
#include "AtmosphereTestDoubles.h"

#include "atmosphere/TProfile.h"
#include "atmosphere/TProfileOwner.h"

#include <vector>

namespace vortisan::test {

// The tower: a named object at a map position.
class TTowerDouble : public TMoveableMapObject
{
public:
    TTowerDouble(TProject* project, const std::string& name, TPoint where) : TMoveableMapObject(project, where)
    {
        Kind = 19;
        Family = FamilyCode::InstrumentPlatform;
        BaseName = Name = UniqueObjectName(name);
        AddToProject(true);
    }
};

// The tower's sensor platform: the sensors a test mounts, in mounting order.
class TPlatformDouble : public TMapObject, public TProfileOwner
{
public:
    TPlatformDouble(TProject* project, TMapObject* tower) : TMapObject(project), Tower(tower)
    {
        Kind = 33;
        BaseName = Name = UniqueObjectName("Platform");
        AddToProject(true);
    }
    int GetSensorCount() const override { return static_cast<int>(Sensors.size()); }
    TMapObject* GetSensor(int index) const override
    {
        return index >= 0 && index < GetSensorCount() ? Sensors[static_cast<std::size_t>(index)] : nullptr;
    }
    TMapObject* GetInstrument() const override { return Tower; }

    std::vector<TMapObject*> Sensors;
    TMapObject* Tower = nullptr;
};

class TThermometerDouble : public TMoveableMapObject, public TSensorReadout, public TTemperatureReadout
{
public:
    TThermometerDouble(TProject* project, double height, double temperature)
        : TMoveableMapObject(project, TPoint{300, 300}), SensorHeight(height), Temperature(temperature)
    {
        Kind = KindCode(TKind::Thermometer);
        Family = FamilyCode::Sensor;
        GivenModeAllowed = true;
        BaseName = Name = UniqueObjectName("Test Thermometer");
        AddToProject(true);
    }
    double GetHeight() const override { return SensorHeight; }
    TSensorLocation GetLocation(int) const override { return TSensorLocation(SensorHeight, 1.0, 2.0); }
    double GetTemperature() const override { return Temperature; }

    double SensorHeight;
    double Temperature;
};

// A tower with its platform; sensors are mounted before the profile is made, as on a placed tower.
struct TTowerRig
{
    TTowerDouble* Tower = nullptr;
    TPlatformDouble* Platform = nullptr;
    std::vector<TWindSensorDouble*> Anemometers;
    std::vector<TThermometerDouble*> Thermometers;
    TProfile* Profile = nullptr;

    TTowerRig(TProject* project, const std::string& name, std::vector<std::pair<double, double>> winds,
              std::vector<std::pair<double, double>> temperatures, TPoint where = TPoint{200, 200})
    {
        Tower = new TTowerDouble(project, name, where);
        Platform = new TPlatformDouble(project, Tower);
        for (auto [z, u] : winds) {
            auto* sensor = new TWindSensorDouble(project, KindCode(TKind::StandardAnemometer), z);
            sensor->Speed = u;
            Anemometers.push_back(sensor);
            Platform->Sensors.push_back(sensor);
        }
        for (auto [z, t] : temperatures) {
            auto* sensor = new TThermometerDouble(project, z, t);
            Thermometers.push_back(sensor);
            Platform->Sensors.push_back(sensor);
        }
        Profile = new TProfile(project, Platform);
    }
};

} // namespace vortisan::test
