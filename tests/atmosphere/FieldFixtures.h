#pragma once
// Test doubles of the sensors and sources that the temperature, pressure and concentration fields
// follow, and a fixture with a fresh headless project (its atmosphere makes the fields).
#include "AtmosphereTestDoubles.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TPressureField.h"
#include "atmosphere/TTemperatureField.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/TProjectStream.h"
#include "sensors/TBGConcentrationSensor.h"
#include "atmosphere/TSensorInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::test {

// A sensor at a height; the most-derived double registers it.
class TFieldTestSensor : public TMapObject, public TSensorReadout
{
public:
    TFieldTestSensor(TProject* project, uint8_t kind, uint8_t givenMode, double height, const std::string& name)
        : TMapObject(project), Height(height)
    {
        Kind = kind;
        Family = FamilyCode::Sensor;
        GivenModeAllowed = true;
        GivenMode = givenMode;
        BaseName = Name = name;
    }
    double GetHeight() const override { return Height; }
    TSensorLocation GetLocation(int) const override { return TSensorLocation(Height, 0.0, 0.0); }

    double Height = 0.0;
};

class TTestThermometer : public TFieldTestSensor, public TTemperatureReadout
{
public:
    TTestThermometer(TProject* project, uint8_t givenMode, double height, double temperature,
                     const std::string& name = "Thermometer")
        : TFieldTestSensor(project, KindCode(TKind::Thermometer), givenMode, height, name), Temperature(temperature)
    {
        AddToProject(true);
    }
    double GetTemperature() const override { return Temperature; }
    double Temperature = 0.0;
};

// A sonic anemometer with the mean temperature given (the wind sensor double of the model's tests).
inline TWindSensorDouble* NewSonic(TProject* project, double height, double meanTemperature)
{
    auto* sonic = new TWindSensorDouble(project, KindCode(TKind::SonicAnemometer), height);
    sonic->MeanTemperature = meanTemperature;
    return sonic;
}

class TTestPressureSensor : public TFieldTestSensor, public TPressureReadout
{
public:
    TTestPressureSensor(TProject* project, uint8_t givenMode, double pressure, const std::string& name = "Barometer")
        : TFieldTestSensor(project, KindCode(TKind::PressureSensor), givenMode, 1.5, name), Pressure(pressure)
    {
        AddToProject(true);
    }
    double GetPressure() const override { return Pressure; }
    double Pressure = 0.0;
};

// The species a concentration sensor measures, with their display units.
using TSpeciesUnits = std::map<int, uint8_t>;

inline int CountMixingRatio(const TSpeciesUnits& species)
{
    int count = 0;
    for (const auto& [index, units] : species)
        count += units == ConcentrationUnit::Ppbv || units == ConcentrationUnit::Ppmv ? 1 : 0;
    return count;
}

class TTestConcentrationSensor : public TMapObject, public TConcentrationReadout
{
public:
    TTestConcentrationSensor(TProject* project, TSpeciesUnits species)
        : TMapObject(project), Species(std::move(species))
    {
        Kind = KindCode(TKind::LSConcentrationSensor);
        Family = FamilyCode::Sensor;
        BaseName = Name = "Concentration Sensor";
        AddToProject(true);
    }
    bool MeasuresSpecies(int species) const override { return Species.contains(species); }
    uint8_t GetConcentrationUnits(int species) const override
    {
        const auto found = Species.find(species);
        return found != Species.end() ? found->second : 0;
    }
    bool UsesMixingRatioUnits() const override { return CountMixingRatio(Species) > 0; }
    TSpeciesUnits Species;
};

// A point source (kind 38) or an area source (kind 4): only its kind and enabled flag matter here.
class TTestSource : public TMapObject
{
public:
    TTestSource(TProject* project, uint8_t kind) : TMapObject(project)
    {
        Kind = kind;
        BaseName = Name = kind == KindCode(TKind::PointSource) ? "Point Source" : "Area Source";
        AddToProject(true);
    }
};

// A background sensor with species and users chosen by the test.
class TTestBackgroundSensor : public TBGConcentrationSensor
{
public:
    TTestBackgroundSensor(TProject* project, TSensorPlatformInterface* platform)
        : TBGConcentrationSensor(project, platform, 0)
    {}
    int CountSpeciesUsers(int species) const override
    {
        const auto found = Users.find(species);
        return found != Users.end() ? found->second : 0;
    }
    bool MeasuresSpecies(int species) const override { return Species.contains(species); }
    uint8_t GetConcentrationUnits(int species) const override
    {
        const auto found = Species.find(species);
        return found != Species.end() ? found->second : 0;
    }
    bool UsesMixingRatioUnits() const override { return CountMixingRatio(Species) > 0; }
    std::map<int, int> Users;
    TSpeciesUnits Species;
};

// A fresh headless project with its atmosphere and fields.
class FieldFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_NE(Project->Atmosphere, nullptr);
        ASSERT_NE(Project->Atmosphere->TemperatureField, nullptr);
        ASSERT_NE(Project->Atmosphere->PressureField, nullptr);
        ASSERT_NE(Project->Atmosphere->ConcentrationField, nullptr);
        ASSERT_NE(Project->Atmosphere->SurfaceLayerModel, nullptr);
    }

    TAtmosphere& Atmosphere() { return *Project->Atmosphere; }
    TTemperatureField& Temperature() { return *Project->Atmosphere->TemperatureField; }
    TPressureField& Pressure() { return *Project->Atmosphere->PressureField; }
    TConcentrationField& Concentration() { return *Project->Atmosphere->ConcentrationField; }
    TMOSurfaceLayerModel& Model() { return *Project->Atmosphere->SurfaceLayerModel; }

    void Delete(TMapObject* object) { Project->DeleteObject(object, true); }
    static std::vector<std::string> Lines(const TStringList& list)
    {
        std::vector<std::string> lines;
        for (const TTextLine& line : list)
            lines.push_back(line.Text);
        return lines;
    }

    // The bytes of a stream that holds one record written by `write`.
    std::string WriteRecord(const std::function<void(TProjectStream&)>& write)
    {
        std::stringstream bytes;
        TProjectStream out(Project.get(), bytes);
        out.WriteSignature();
        write(out);
        // A record's marker must stand before the last ten bytes of the stream: the trailer a file ends
        // with (13 bytes) follows.
        out.WriteTrailer("padding");
        return bytes.str();
    }
    template <class T> std::string WriteObjectRecord(const T& object)
    {
        return WriteRecord([&](TProjectStream& out) { out.WriteObject(object); });
    }
    // Reads the record through the class's stream constructor; `ok` tells whether the stream and the load
    // stayed good. The object, or null when none was made.
    template <class T> T* ReadRecord(const std::string& record, bool& ok)
    {
        std::stringstream bytes(record);
        TProjectStream in(Project.get(), bytes);
        bool loadOK = true;
        T* copy = nullptr;
        in.ReadProject(
            [&](TProjectStream& stream, std::uint8_t) {
                copy = new T(Project.get(), stream);
                return true;
            },
            loadOK);
        ok = loadOK && in.Ok;
        return copy;
    }
    // Writes the object and reads it back.
    template <class T> T* RoundTrip(const T& object)
    {
        bool ok = false;
        T* copy = ReadRecord<T>(WriteObjectRecord(object), ok);
        EXPECT_TRUE(ok);
        return copy;
    }
};

} // namespace vortisan::test
