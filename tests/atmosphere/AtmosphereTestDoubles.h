/*
 * Feeds the surface-layer code readings that a test sets directly, with no simulation behind them.
 * Both doubles put themselves into the project as they are constructed, and their getters return
 * public fields, so a test can change a value between two calls of the model. The fixture installs
 * the headless view and prompter, then makes the project for each test and keeps a pointer to its
 * model. Objects made for a test need that project, so they are created after SetUp.
 */
#pragma once
// Small stand-ins for the sensors and profiles that the surface-layer model reads, and a fixture with a
// fresh headless project (which brings the atmosphere, its fields and the model).
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TProfileResults.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "atmosphere/TSensorInterfaces.h"
#include "shapes/TMapSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vortisan::test {

// Any wind sensor: a kind code, a height, and whatever readings a test gives it.
class TWindSensorDouble : public TMoveableMapObject,
                          public TSensorReadout,
                          public TWindSpeedReadout,
                          public TWindDirectionReadout,
                          public TSonicReadout,
                          public TWindStatisticsReadout
{
public:
    // Kind, family and a unique name are set before AddToProject, so the project receives an
    // object whose identity is complete.
    TWindSensorDouble(TProject* project, uint8_t kind, double height) : TMoveableMapObject(project, TPoint{300, 300})
    {
        Kind = kind;
        Family = FamilyCode::Sensor;
        GivenModeAllowed = true;
        SensorHeight = height;
        BaseName = Name = UniqueObjectName("Test Sensor");
        AddToProject(true);
    }
    // Read back from a saved project (its kind, name and id come from the record; readings do not).
    TWindSensorDouble(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
    {
        // SensorHeight is not read here, so it falls back to its initializer: a double made at 2 m
        // and loaded again reports 10 until the test sets it.
        AddLoadedToProject();
    }

    double GetHeight() const override { return MeasurementHeight(); }
    // The index is ignored: each one gives the same place, at the sensor's current height.
    TSensorLocation GetLocation(int) const override { return TSensorLocation(MeasurementHeight(), 1.0, 2.0); }
    double GetWindSpeed() const override { return Speed; }
    double GetWindDirection() const override { return DirectionValue; }
    // Only this flag changes with StatisticsOk; the statistics getters go on returning their
    // fields.
    bool AreStatisticsValid() const override { return StatisticsOk; }
    double GetFrictionVelocity() const override { return SonicUStar; }
    double GetMOLength() const override { return SonicL; }
    double GetZo() const override { return SonicZo; }
    double GetMeanTemperature() const override { return MeanTemperature; }
    double GetSigmaU() const override { return SigmaU; }
    double GetSigmaV() const override { return SigmaV; }
    double GetSigmaURatio() const override { return SigmaURatio; }
    double GetSigmaVRatio() const override { return SigmaVRatio; }
    double GetSigmaWRatio() const override { return SigmaWRatio; }
    double GetCovarianceUW() const override { return CovarianceUW; }
    double GetCovarianceVW() const override { return CovarianceVW; }
    // The component indexes a three-element array without a check, so it must be 0, 1 or 2.
    bool IsComponentUnknown(int component) const override { return Unknown[component]; }
    double GetNeutralSigmaWRatio(double) const override { return SigmaWRatio; }
    uint64_t ComponentJoinOrder(int) const override { return JoinOrder(); }

    double MeasurementHeight() const { return SensorHeight; }

    double SensorHeight = 10.0;
    double Speed = 5.0;
    double DirectionValue = 0.0;
    bool StatisticsOk = true;
    double SonicUStar = 0.3;
    double SonicL = -20.0;
    double SonicZo = 0.02;
    double MeanTemperature = 25.0;
    // The defaults agree with each other: 2.5 * 0.3 = 0.75 here and 2.0 * 0.3 = 0.6 for SigmaV.
    // Nothing recomputes them, so a test that changes SonicUStar must change these too if it needs
    // them consistent.
    double SigmaU = 0.75;
    double SigmaV = 0.6;
    double SigmaURatio = 2.5;
    double SigmaVRatio = 2.0;
    double SigmaWRatio = 1.25;
    double CovarianceUW = -0.05;
    double CovarianceVW = -0.07;
    bool Unknown[3] = {false, false, false};
};

// A surface-layer profile with fixed results.
class TProfileDouble : public TMapObject, public TProfileResults
{
public:
    explicit TProfileDouble(TProject* project) : TMapObject(project)
    {
        Kind = KindCode(TKind::Profile);
        BaseName = Name = "Surface Layer Profile";
        AddToProject(true);
    }
    TProfileDouble(TProject* project, TProjectStream& stream) : TMapObject(project, stream) { AddLoadedToProject(); }
    double GetUStar() const override { return UStar; }
    double GetTStar() const override { return TStar; }
    double GetZo() const override { return Zo; }
    double GetMOLength() const override { return MOLength; }
    double GetSurfaceTemperature() const override { return SurfaceTemperature; }
    double GetRichardsonNumber() const override { return RichardsonNumber; }
    double GetRichardsonHeight() const override { return RichardsonHeight; }
    int8_t GetMode() const override { return Mode; }
    bool IsZoGiven() const override { return ZoGiven; }
    // Membership goes by object address, so with the initial empty list no sensor belongs to the
    // profile.
    bool IsProfileSensor(const TMapObject* sensor) const override
    {
        return std::find(Sensors.begin(), Sensors.end(), sensor) != Sensors.end();
    }

    std::vector<const TMapObject*> Sensors;
    // These defaults differ from the sonic ones (friction velocity 0.4 against 0.3, length 50
    // against -20), so a result shows which source supplied it.
    double UStar = 0.4;
    double TStar = 0.1;
    double Zo = 0.05;
    double MOLength = 50.0;
    double SurfaceTemperature = 12.0;
    double RichardsonNumber = 0.05;
    double RichardsonHeight = 2.0;
    int8_t Mode = ProfileMode::FullFit;
    bool ZoGiven = false;
};

// A new headless project with its atmosphere.
class AtmosphereFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session().Reset();
        Project = std::make_unique<TProject>(800, 600);
        ASSERT_NE(Project->Atmosphere, nullptr);
        Model = Project->Atmosphere->SurfaceLayerModel;
        ASSERT_NE(Model, nullptr);
    }
    void TearDown() override
    {
        // The model is reached through the project, so the pointer is cleared before the project
        // goes; the session is reset last, with no project left.
        Model = nullptr;
        Project.reset();
        Session().Reset();
    }
    TGroundSurface& Surface() { return *Project->MapSurface; }

    // Members are built in this order and destroyed in reverse, so each scope ends before the
    // object it refers to.
    HeadlessShellView View;
    ShellViewScope ViewScope{View};
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    std::unique_ptr<TProject> Project;
    TMOSurfaceLayerModel* Model = nullptr;
};

} // namespace vortisan::test
