#include "SensorFixtures.h"

#include "mapobjects/RecordObjects.h"

#include "atmosphere/TPressureField.h"
#include "atmosphere/TSurfaceLayerState.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "devices/TDataLogger.h"
#include "project/TClock.h"
#include "project/TDataSources.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TStringList.h"
#include "project/TSession.h"
#include "sensors/TCupAnemometer.h"
#include "sensors/THeatFluxSensor.h"
#include "sensors/TPSFluxSensor.h"
#include "sensors/TPressureSensor.h"
#include "sensors/TScalarSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "sensors/TStandardAnemometer.h"
#include "sensors/TThermometer.h"
#include "sensors/TWindStatisticsSensor.h"
#include "sensors/TWindVane.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

using namespace vortisan::test;

namespace {

class TWindSensorsTest : public SensorFixture
{
protected:
    template <class T> T* Place(int kind, uint8_t mode = 0)
    {
        if (Tower == nullptr)
            Tower = NewTower();
        return dynamic_cast<T*>(CreateSensorOfKind(kind, Tower->GetPlatform(), mode));
    }
    template <class T> T* Reload(T& sensor)
    {
        bool loadOK = false;
        T* copy = Load<T>(Save(sensor), loadOK);
        EXPECT_TRUE(loadOK);
        return copy;
    }
    std::vector<std::string> Errors(const TMapObject& object)
    {
        TStringList list;
        object.AppendErrorMessages(list);
        return Lines(list);
    }
    std::vector<std::string> Warnings(const TMapObject& object)
    {
        TStringList list;
        object.AppendWarningMessages(list);
        return Lines(list);
    }
    TInstrumentTower* Tower = nullptr;
};

// Every sensor kind the program makes, made by its record's maker, reads back through its record's creator
// for current files as it was written: its kind, name, mode and channels, and a sensor of one quantity its
// reading and unit.
TEST_F(TWindSensorsTest, EverySensorKindSurvivesSaveAndOpen)
{
    const std::vector<const TKindRecord*> records = MadeSensorRecords();
    ASSERT_GE(records.size(), 10u);
    for (const TKindRecord* record : records) {
        TSensor* sensor = MakeSensorOf(*record, Project.get(), NewTower()->GetPlatform());
        ASSERT_NE(sensor, nullptr) << record->ClassName;
        auto* scalar = dynamic_cast<TScalarSensor*>(sensor);
        if (scalar != nullptr) {
            scalar->SetUnits(1);
            scalar->SetReadingInUnits(scalar->DefaultInUnit(scalar->ReadingUnits()));
        }
        bool loadOK = false;
        auto* copy = dynamic_cast<TSensor*>(ReadRecordWith(Project.get(), Save(*sensor), record->Tagged, loadOK));
        ASSERT_NE(copy, nullptr) << record->ClassName;
        EXPECT_TRUE(loadOK) << record->ClassName;
        EXPECT_EQ(copy->Kind, sensor->Kind) << record->ClassName;
        EXPECT_EQ(copy->SensorKind, record->Sensor.Index) << record->ClassName;
        EXPECT_EQ(copy->Name, sensor->Name) << record->ClassName;
        EXPECT_EQ(copy->GivenMode, sensor->GivenMode) << record->ClassName;
        EXPECT_EQ(Labels(*copy), Labels(*sensor)) << record->ClassName;
        if (scalar != nullptr) {
            const auto* scalarCopy = dynamic_cast<TScalarSensor*>(copy);
            ASSERT_NE(scalarCopy, nullptr) << record->ClassName;
            EXPECT_EQ(scalarCopy->ReadingUnits(), 1) << record->ClassName;
            EXPECT_EQ(scalarCopy->Reading(), scalar->Reading()) << record->ClassName;
        }
    }
}

TEST_F(TWindSensorsTest, EachSensorKindsOwnSettingsSurviveSaveAndOpen)
{
    auto* anemometer = Place<TStandardAnemometer>(SensorKindIndex::StandardAnemometer);
    anemometer->SetSpeed(4.25);
    anemometer->SetDirectionOffset(0.3);
    EXPECT_EQ(Reload(*anemometer)->WindSpeed, 4.25);
    EXPECT_EQ(Reload(*anemometer)->DirectionOffset, 0.3);

    auto* cup = Place<TCupAnemometer>(SensorKindIndex::CupAnemometer);
    cup->CupParameter = 0.75;
    EXPECT_EQ(Reload(*cup)->CupParameter, 0.75);

    auto* vane = Place<TWindVane>(SensorKindIndex::WindVane);
    vane->SetDirection(1.25);
    EXPECT_EQ(Reload(*vane)->ApparentDirection, 1.25);
    EXPECT_EQ(Reload(*vane)->GetDataBus().Count(), 3) << "height, direction, Enabled";

    auto* thermometer = Place<TThermometer>(SensorKindIndex::Thermometer);
    thermometer->SetTemperature(17.5);
    EXPECT_EQ(Reload(*thermometer)->Temperature, 17.5);

    auto* heatFlux = Place<THeatFluxSensor>(SensorKindIndex::HeatFlux);
    heatFlux->SetTemperatureUnits(2);
    EXPECT_EQ(Reload(*heatFlux)->TemperatureUnits, 2);

    auto* pressure = Place<TPressureSensor>(SensorKindIndex::Pressure);
    pressure->SetPressureUnits(2);
    pressure->SetPressure(98000.0);
    EXPECT_EQ(Reload(*pressure)->Pressure, 98000.0);
    EXPECT_EQ(Reload(*pressure)->PressureUnits, 2);

    auto* flux = Place<TPSFluxSensor>(SensorKindIndex::ScalarFlux);
    flux->ValueB = 3.5;
    EXPECT_EQ(Reload(*flux)->ValueB, 3.5);

    auto* statistics = Place<TWindStatisticsSensor>(SensorKindIndex::WindStatistics);
    statistics->SetSigmaVRatio(1.75);
    statistics->SetComponentUnknown(2, true);
    EXPECT_EQ(Reload(*statistics)->Ratios[1], 1.75);
    EXPECT_TRUE(Reload(*statistics)->IsComponentUnknown(2));

    auto* sonic = Place<TSonicAnemometer>(SensorKindIndex::SonicAnemometer);
    sonic->SetReversedV(true);
    sonic->Calculator.SetUW(-0.01);
    sonic->SetSpeedUnits(3);
    TSonicAnemometer* sonicCopy = Reload(*sonic);
    EXPECT_TRUE(sonicCopy->ReversedV);
    EXPECT_EQ(sonicCopy->Calculator.S.UW, -0.01);
    EXPECT_EQ(sonicCopy->SpeedUnits, 2) << "statistics are always in m/s";
}

TEST_F(TWindSensorsTest, AnAnemometersSpeedIsCheckedAgainstItsLimitsWhileTheSurfaceLayerModelRuns)
{
    auto* anemometer = Place<TStandardAnemometer>(SensorKindIndex::StandardAnemometer);
    ASSERT_GT(anemometer->GetHeight(), Project->MapSurface->Zo);
    const std::pair<double, bool> cases[] = {{0.0, true},  {1e-17, true},   {1e-16, false},
                                             {5.0, false}, {1000.0, false}, {1000.1, true}};
    for (const auto& [speed, error] : cases) {
        anemometer->SetSpeed(speed);
        EXPECT_EQ(anemometer->ErrorCodes.Has(TAnemometer::SpeedError), error) << speed;
    }
    EXPECT_EQ(Errors(*anemometer), std::vector<std::string>{anemometer->Name + ": wind speed outside allowed range"});
    // Through the channel the refused value reports failure.
    EXPECT_TRUE(anemometer->WriteChannel(anemometer->GetDataBus().GetChannel(1), "3.5"));
    EXPECT_FALSE(anemometer->WriteChannel(anemometer->GetDataBus().GetChannel(1), "2000"));
}

TEST_F(TWindSensorsTest, AnAnemometersOffsetTurnsItsDirectionAndLabel)
{
    auto* anemometer = Place<TStandardAnemometer>(SensorKindIndex::StandardAnemometer);
    const TDataChannel* direction = anemometer->GetDataBus().GetChannel(2);
    anemometer->SetDirectionOffset(0.00009);
    EXPECT_EQ(direction->Label, "Wind direction (degrees)");
    anemometer->SetDirectionOffset(0.0001);
    EXPECT_EQ(direction->Label, "Apparent wind direction (degrees)");
    // 350 + 20 = 10 degrees; -30 + 10 = -20 (the remainder keeps the sign of the sum).
    const double deg = std::numbers::pi / 180.0;
    anemometer->SetDirectionOffset(20 * deg);
    anemometer->SetDirection(350 * deg);
    EXPECT_NEAR(anemometer->GetTrueDirectionInUnits(), 10.0, 1e-9);
    anemometer->SetDirectionOffset(10 * deg);
    anemometer->SetDirection(-30 * deg);
    EXPECT_NEAR(anemometer->GetTrueDirectionInUnits(), -20.0, 1e-9);
    EXPECT_EQ(Place<TCupAnemometer>(SensorKindIndex::CupAnemometer)->GetDataBus().Count(), 3);
}

TEST_F(TWindSensorsTest, ReversedAxesChangeTheSignsOfValuesWrittenToASonicsChannels)
{
    auto* sonic = Place<TSonicAnemometer>(SensorKindIndex::SonicAnemometer);
    sonic->SetReversedU(true);
    sonic->SetReversedW(true);
    const TDataBus& bus = sonic->GetDataBus();
    ASSERT_EQ(bus.Count(), 30);
    // The temperature and speed units of a moment stand apart, so that "C m/s" never reads as cm/s.
    EXPECT_EQ(bus.GetChannel(11)->Label, "<u*T> (C m/s)");
    EXPECT_TRUE(sonic->WriteChannel(bus.GetChannel(1), "-1.2"));
    EXPECT_EQ(sonic->Calculator.S.MeanU, 1.2);
    EXPECT_TRUE(sonic->WriteChannel(bus.GetChannel(7), "-0.05")); // <uw>: reversed twice
    EXPECT_EQ(sonic->Calculator.S.UW, -0.05);
    EXPECT_TRUE(sonic->WriteChannel(bus.GetChannel(3), "0.1"));
    EXPECT_EQ(sonic->Calculator.S.MeanW, -0.1);
    EXPECT_FALSE(sonic->WriteChannel(bus.GetChannel(1), "abc"));
}

// A refused write is told once per run, not at every step of an unattended run.
TEST_F(TWindSensorsTest, WritesToReadOnlyChannelsAreToldOncePerRun)
{
    auto* sonic = Place<TSonicAnemometer>(SensorKindIndex::SonicAnemometer);
    TDataChannel* speed = sonic->GetDataBus().GetChannel(15);
    Prompts.Clear();
    Session().Project.SimulationRunning = true;
    for (int step = 0; step < 3; ++step)
        EXPECT_FALSE(sonic->WriteChannel(speed, "1.0"));
    Session().Project.SimulationRunning = false;
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, sonic->Name + ": attempt to write to read-only channel.");
}

// A default sonic on a 1.5 m tower computes at pass 4 a neutral 1 m/s wind from the north.
TEST_F(TWindSensorsTest, ADefaultSonicComputesItsParametersAtPassFour)
{
    auto* sonic = Place<TSonicAnemometer>(SensorKindIndex::SonicAnemometer);
    sonic->SetHeightInUnits(1.5);
    sonic->OnClockEvent(0.0f, 4);
    EXPECT_TRUE(sonic->IsValid());
    EXPECT_NEAR(sonic->GetWindSpeed(), 1.0, 1e-12);
    EXPECT_NEAR(sonic->GetFrictionVelocity(), std::sqrt(0.0063726783456), 1e-12);
    EXPECT_EQ(sonic->GetMOLength(), 100000.0);
    EXPECT_FALSE(sonic->ErrorCodes.Has(TSonicAnemometer::StatisticError));
    // Moments that cannot be: error 94; a mean temperature of 75 C: warning 51.
    sonic->Calculator.SetMeanT(75.0);
    sonic->Calculator.SetVV(0.5);
    sonic->OnClockEvent(0.0f, 4);
    EXPECT_FALSE(sonic->IsValid());
    EXPECT_EQ(Errors(*sonic).front(), sonic->Name + ": wind statistic not valid.");
    EXPECT_EQ(Warnings(*sonic),
              std::vector<std::string>{sonic->Name + ": given temperature statistic is unlikely to be valid."});
}

// A sonic whose values the wind model gives shows the period's Obukhov length and roughness as the model
// published them, also after a new stability setting has moved the model's own L before its next
// calculation.
TEST_F(TWindSensorsTest, AComputedSonicShowsThePeriodsPublishedObukhovLength)
{
    auto* sonic = Place<TSonicAnemometer>(SensorKindIndex::SonicAnemometer, 1);
    Model().SetUStar(0.3);
    Model().SetMOLength(-10.0);
    Model().Calculate(0.0f);
    ASSERT_TRUE(Model().IsValid());
    EXPECT_DOUBLE_EQ(sonic->GetValueAt(19, 0, 0), -10.0);

    Model().SetMOLength(-50.0);
    ASSERT_DOUBLE_EQ(Model().GetMOLength(), -50.0);
    EXPECT_DOUBLE_EQ(sonic->GetValueAt(19, 0, 0), -10.0) << "L of the period, not the setting";
    EXPECT_DOUBLE_EQ(sonic->GetValueAt(20, 0, 0), SurfaceLayerStateOf(Project.get()).Zo);

    Model().Calculate(0.0f);
    EXPECT_DOUBLE_EQ(sonic->GetValueAt(19, 0, 0), -50.0);
}

// The sonic's icon of the lists and the status bar is its own picture on the map's colour, three pixels
// down: the upper transducers (red) start at the icon's left edge, the mast (black) runs down the middle.
TEST_F(TWindSensorsTest, ASonicDrawsItsOwnIconOnTheMapColour)
{
    auto* sonic = Place<TSonicAnemometer>(SensorKindIndex::SonicAnemometer);
    Project->MapColor = QColor(200, 220, 180);
    QImage icon(20, 20, QImage::Format_ARGB32);
    icon.fill(Qt::white);
    {
        QPainter painter(&icon);
        sonic->DrawIcon(&painter, TRect{0, 0, 20, 20});
    }
    EXPECT_EQ(icon.pixelColor(19, 19), Project->MapColor) << "the ground of the icon";
    EXPECT_EQ(icon.pixelColor(19, 0), Project->MapColor);
    EXPECT_EQ(icon.pixelColor(1, 3), QColor(255, 0, 0)) << "an upper transducer";
    EXPECT_EQ(icon.pixelColor(9, 16), QColor(0, 0, 0)) << "the mast";
}

TEST_F(TWindSensorsTest, APressureSensorIsCheckedAgainstTheBarometricPressureAtItsHeight)
{
    Project->MapSurface->Elevation = 1000.0; // about 90000 Pa: room for 20 % more below the 120000 Pa limit
    auto* sensor = Place<TPressureSensor>(SensorKindIndex::Pressure);
    const double pb = Pressure().BarometricPressure(sensor->GetHeight());
    const std::pair<double, bool> warnings[] = {
        {0.79 * pb, true}, {0.81 * pb, false}, {1.19 * pb, false}, {1.21 * pb, true}};
    for (const auto& [pressure, warned] : warnings) {
        sensor->SetPressure(pressure);
        EXPECT_EQ(sensor->WarningCodes.Has(TPressureSensor::PressureError), warned) << pressure / pb;
        EXPECT_FALSE(sensor->ErrorCodes.Has(TPressureSensor::PressureError));
    }
    sensor->SetPressure(120000.1);
    EXPECT_TRUE(sensor->ErrorCodes.Has(TPressureSensor::PressureError));
    sensor->SetPressure(0.05);
    EXPECT_EQ(sensor->Pressure, 0.1);
    EXPECT_EQ(Errors(*sensor), std::vector<std::string>{sensor->Name + ": pressure not valid."});
}

TEST_F(TWindSensorsTest, ThermometerTemperaturesAreCheckedAndStoredAboveAbsoluteZero)
{
    auto* thermometer = Place<TThermometer>(SensorKindIndex::Thermometer);
    thermometer->SetTemperature(-300.0);
    EXPECT_EQ(thermometer->Temperature, -273.15);
    EXPECT_TRUE(thermometer->ErrorCodes.Has(TTemperatureSensor::TemperatureError));
    const std::pair<double, bool> cases[] = {{80.0, false}, {80.1, true}, {-81.0, true}, {20.0, false}};
    for (const auto& [temperature, warned] : cases) {
        thermometer->SetTemperature(temperature);
        EXPECT_FALSE(thermometer->ErrorCodes.Has(TTemperatureSensor::TemperatureError));
        EXPECT_EQ(thermometer->WarningCodes.Has(TTemperatureSensor::TemperatureError), warned) << temperature;
    }
}

// Made measured, a thermometer's reading leaves the data loggers' columns that recorded it, and the
// notice says what each column held: its readings when the column was joined while it was measured
// (turned unknown and back with no step between, the column held no solved value), its solved values
// when joined while it was unknown, both when it went on recording after the turn to unknown.
TEST_F(TWindSensorsTest, AThermometerMadeMeasuredSaysWhatTheColumnsItLeftHeld)
{
    struct TColumn
    {
        uint8_t JoinedIn; // the thermometer's mode when the column was joined
        bool SolvedValueSent; // a value went to the column while the thermometer was unknown
    };
    struct TCase
    {
        const char* Name;
        std::vector<TColumn> Columns;
        std::vector<const char*> Held; // the notice's sentences, the columns under each in order
    };
    const TCase cases[] = {
        {"joined while measured", {{0, false}}, {"its measured readings were disconnected from:|0"}},
        {"joined while unknown", {{1, false}}, {"its solved values were disconnected from:|0"}},
        {"recorded both", {{0, true}}, {"its measured readings and solved values were disconnected from:|0"}},
        {"one of each", {{0, false}, {1, false}},
         {"its solved values were disconnected from:|1", "Its measured readings were disconnected from:|0"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* thermometer = dynamic_cast<TThermometer*>(
            CreateSensorOfKind(SensorKindIndex::Thermometer, NewTower()->GetPlatform(), 0));
        ASSERT_NE(thermometer, nullptr);
        TDataChannel* reading = thermometer->GetDataBus().GetChannel(1);
        std::vector<TDataLogger*> loggers;
        for (const TColumn& column : c.Columns) {
            thermometer->SetGivenMode(column.JoinedIn);
            loggers.push_back(new TDataLogger(Project.get(), TPoint{200, 100}));
            loggers.back()->InsertColumn(0)->ConnectFrom(reading);
            ASSERT_EQ(loggers.back()->ChannelCount, 1);
        }
        thermometer->SetGivenMode(1);
        for (std::size_t i = 0; i < c.Columns.size(); ++i)
            if (c.Columns[i].SolvedValueSent)
                reading->Transmit("21.5");
        Prompts.Clear();
        thermometer->SetGivenMode(0);
        std::string expected = thermometer->GetDisplayName() + ": is now measured, so it is no longer solved for; ";
        for (std::size_t i = 0; i < c.Held.size(); ++i) {
            const std::string held = c.Held[i];
            const std::size_t bar = held.find('|');
            expected += (i > 0 ? "\n" : "") + held.substr(0, bar) + "\n     " +
                loggers[std::stoul(held.substr(bar + 1))]->GetDisplayName() + ": Column 1";
        }
        ASSERT_EQ(Prompts.Messages().size(), 1u);
        EXPECT_EQ(Prompts.Messages()[0].Text, expected);
        for (const TDataLogger* logger : loggers)
            EXPECT_EQ(logger->ChannelCount, 0) << "the column without a source goes";
    }
}

TEST_F(TWindSensorsTest, EachWindStatisticIsMeasuredOrUnknownOnItsOwn)
{
    auto* sensor = Place<TWindStatisticsSensor>(SensorKindIndex::WindStatistics);
    EXPECT_EQ(EnabledSensorsOfKind(TKind::WindStatisticsSensor, 0).size(), 1u);
    sensor->SetComponentUnknown(0, true);
    EXPECT_EQ(sensor->GivenMode, 0) << "still measures sigma v and w";
    EXPECT_TRUE(sensor->GetDataBus().GetChannel(1)->IsCalculated());
    EXPECT_FALSE(sensor->GetDataBus().GetChannel(2)->IsCalculated());
    sensor->SetComponentUnknown(1, true);
    sensor->SetComponentUnknown(2, true);
    EXPECT_EQ(sensor->GivenMode, 1);
    EXPECT_TRUE(EnabledSensorsOfKind(TKind::WindStatisticsSensor, 0).empty());
    sensor->SetGivenMode(0); // flips every component back
    EXPECT_FALSE(sensor->IsComponentUnknown(1));

    struct TCase
    {
        double U, V, W;
        std::string Error, Warning;
    };
    const TCase cases[] = {{2.5, 2.0, 0.0, ": invalid Sigma W specified.", ""},
                           {0.0, 0.0, 1.25, ": invalid wind statistic specified.", ""},
                           {25.0, 2.0, 1.25, "", ": specified Sigma U is unlikely to be valid."},
                           {20.0, 2.0, 1.25, "", ""}};
    for (const TCase& c : cases) {
        sensor->SetSigmaURatio(c.U);
        sensor->SetSigmaVRatio(c.V);
        sensor->SetSigmaWRatio(c.W);
        const auto errors = Errors(*sensor);
        const auto warnings = Warnings(*sensor);
        EXPECT_EQ(errors.empty() ? "" : errors.back().substr(sensor->Name.size()), c.Error) << c.U;
        EXPECT_EQ(warnings.empty() ? "" : warnings.back().substr(sensor->Name.size()), c.Warning) << c.U;
    }
    // L = -10 at 10 m: sigma_w/u* times 4^(-1/3).
    sensor->SetSigmaWRatio(1.25);
    sensor->SetHeightInUnits(10.0);
    EXPECT_NEAR(sensor->GetSigmaWRatioForStability(-10.0), 1.25 * std::pow(4.0, -0.33333333), 1e-12);
}

// Measured anemometer and vane drive the surface-layer model; the sensors in Unknown mode take the
// model's and the fields' values at their locations at pass 32. Neutral: u* = 0.4 U / ln(z / Zo).
TEST_F(TWindSensorsTest, SensorsDriveTheModelAndTakeItsValuesInAHeadlessRun)
{
    auto* anemometer = Place<TStandardAnemometer>(SensorKindIndex::StandardAnemometer);
    anemometer->SetSpeed(5.0);
    anemometer->SetDirection(1.0);
    Model().SetActiveParameterSource(1);
    Model().SetUStarSensor(anemometer);
    auto* vane = Place<TWindVane>(SensorKindIndex::WindVane, 1);
    auto* thermometer = Place<TThermometer>(SensorKindIndex::Thermometer, 1);
    auto* pressure = Place<TPressureSensor>(SensorKindIndex::Pressure, 1);
    auto* statistics = Place<TWindStatisticsSensor>(SensorKindIndex::WindStatistics, 1);
    auto* sonic = Place<TSonicAnemometer>(SensorKindIndex::SonicAnemometer, 1);
    auto* steps = new TStepCounter(Project.get());
    DataSourcesScope scope(*steps);
    Project->Clock->Run();

    EXPECT_EQ(Project->Clock->StepCount, 3);
    ASSERT_TRUE(Model().IsValid());
    EXPECT_NEAR(Model().UStar, 0.4 * 5.0 / std::log(10.0 / 0.01), 1e-4);
    EXPECT_TRUE(vane->IsValid());
    EXPECT_NEAR(vane->TrueDirection, Project->Atmosphere->WindField->GetWindDirectionAt(vane->GetLocation(0)), 1e-12);
    EXPECT_NEAR(thermometer->Temperature, Temperature().GetTemperatureAt(thermometer->GetLocation(0)), 1e-12);
    EXPECT_NEAR(pressure->Pressure, Pressure().GetPressureAt(pressure->GetLocation(0)), 1e-9);
    EXPECT_NEAR(statistics->Ratios[0], Model().SigmaURatio, 1e-9);
    EXPECT_TRUE(sonic->IsCalculationValid());
    EXPECT_NEAR(sonic->GetFrictionVelocity(), Model().UStar, 1e-9);
    EXPECT_EQ(Session().Program.LastErrorCode, 0);
}

// ---- Which sensor comes first ---------------------------------------------------------------------

// Sensors of a class are taken in the order they joined: standard anemometers before cup anemometers,
// whatever the map order; a sensor switched off and on again, or a statistic made given again, goes to
// the end.
TEST_F(TWindSensorsTest, AStandardAnemometerIsTheReferenceEvenWhenACupWasPlacedFirst)
{
    auto* cup = Place<TCupAnemometer>(SensorKindIndex::CupAnemometer);
    auto* standard = Place<TStandardAnemometer>(SensorKindIndex::StandardAnemometer);
    ASSERT_NE(cup, nullptr);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(FirstMeasuredAnemometer(), standard);
    // A project opened with u* given and automatic sources takes the reference anemometer.
    Model().SetActiveParameterSource(0);
    Model().OnResetRequest();
    EXPECT_EQ(Model().GetUStarSensor(), standard);
    Model().AutoSelectParameterSources();
    EXPECT_EQ(Model().GetUStarSensor(), standard);
    // With the standard anemometer switched off the cup is the reference.
    standard->SetEnabled(false);
    EXPECT_EQ(FirstMeasuredAnemometer(), cup);
}

TEST_F(TWindSensorsTest, AnAnemometerSwitchedOffAndOnAgainComesAfterTheOther)
{
    auto* first = Place<TStandardAnemometer>(SensorKindIndex::StandardAnemometer);
    Tower = NewTower(TPoint{400, 300});
    auto* second = Place<TStandardAnemometer>(SensorKindIndex::StandardAnemometer);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FirstMeasuredAnemometer(), first);
    Model().AutoSelectDirectionSources();
    EXPECT_EQ(Model().GetDirectionSensor(), first);

    first->SetEnabled(false);
    first->SetEnabled(true);
    EXPECT_EQ(EnabledSensorsOfKind(TKind::StandardAnemometer, 0), (std::vector<TMapObject*>{second, first}));
    EXPECT_EQ(FirstMeasuredAnemometer(), second);
    Model().SetActiveParameterSource(0);
    Model().OnResetRequest();
    EXPECT_EQ(Model().GetUStarSensor(), second);
    Model().AutoSelectParameterSources();
    EXPECT_EQ(Model().GetUStarSensor(), second);
    Model().AutoSelectDirectionSources();
    EXPECT_EQ(Model().GetDirectionSensor(), second);

    // Switching between given and calculated mode joins the other mode at its end, too.
    second->SetGivenMode(1);
    second->SetGivenMode(0);
    EXPECT_EQ(FirstMeasuredAnemometer(), first);
    // Moving an anemometer to the front of the map changes nothing.
    MapObjectList().Move(MapObjectList().IndexOf(second), 0);
    ASSERT_EQ(MapObjectList().IndexOf(second), 0);
    EXPECT_EQ(FirstMeasuredAnemometer(), first);
}

TEST_F(TWindSensorsTest, EachStatisticTakesTheSensorThatGaveItFirst)
{
    auto* early = Place<TWindStatisticsSensor>(SensorKindIndex::WindStatistics);
    Tower = NewTower(TPoint{400, 300});
    auto* late = Place<TWindStatisticsSensor>(SensorKindIndex::WindStatistics);
    ASSERT_NE(early, nullptr);
    ASSERT_NE(late, nullptr);
    early->SetComponentUnknown(0, true);
    early->SetComponentUnknown(0, false);
    Model().AutoSelectStatisticsSources();
    EXPECT_EQ(Model().GetSigmaUSensor(), late) << "sigma u of the early sensor became given last";
    EXPECT_EQ(Model().GetSigmaVSensor(), early);
}

} // namespace
