// The sensor data dialog of the sensors of one quantity (the pressure sensor, the thermometer, the heat-flux
// sensor, and any other that describes its quantity): the value they give while measured, read in the unit
// chosen at OK; the Default button in the unit shown.
#include "DialogFixtures.h"

#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorDataForm.h"
#include "sensors/TPressureSensor.h"
#include "sensors/TScalarSensor.h"
#include "sensors/TThermometer.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include <array>
#include <string_view>

using namespace vortisan::test;

namespace {

// A sensor of a quantity the dialog has never heard of: the wetness of a leaf in % or per mille.
class TLeafWetnessSensor : public TScalarSensor
{
public:
    TLeafWetnessSensor(TProject* project, TSensorPlatformInterface* platform) : TScalarSensor(project, platform, 0)
    {
        BaseName = "Leaf Wetness";
        Name = UniqueObjectName(BaseName);
        GivenModeAllowed = true;
        AddToProject(true);
    }
    const TScalarQuantity& Quantity() const override
    {
        static constexpr std::array<std::string_view, 2> units{"%", "per mille"};
        static const TScalarQuantity quantity{
            .Name = "Leaf wetness",
            .RowCaption = "Leaf wetness:",
            .Units = units,
            .ToUnit = [](double percent, std::string_view unit) { return unit == "%" ? percent : 10.0 * percent; },
            .FromUnit = [](double value, std::string_view unit) { return unit == "%" ? value : value / 10.0; },
            .Default = 40.0,
            .Lowest = 0.0,
            .Highest = 100.0,
            .ErrorCode = 90,
            .UnitChangedCode = 91,
            .FieldPass = 0,
            .WholeUnits = {},
            .ErrorsHideReading = false,
            .ModeOnlyWhenDeletable = false};
        return quantity;
    }
    double Reading() const override { return Wetness; }
    void SetReading(double value) override { Wetness = value; }
    int8_t ReadingUnits() const override { return Units; }
    double Wetness = 25.0;
    int8_t Units = 0;

protected:
    void StoreReadingUnits(int8_t units) override { Units = units; }
};

class TWeatherSensorDataFormTest : public DialogFixture
{
protected:
    template <class T> T* New(uint8_t kind)
    {
        auto* sensor = dynamic_cast<T*>(CreateSensorOfKind(kind, NewTower()->GetPlatform(), 0));
        EXPECT_NE(sensor, nullptr);
        return sensor;
    }
};

TEST_F(TWeatherSensorDataFormTest, APressureTypedInPascalsIsReadInTheUnitChosenBeforeOK)
{
    auto* sensor = New<TPressureSensor>(SensorKindIndex::Pressure);
    TSensorDataForm form(nullptr, sensor);
    Show(&form);
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
    EXPECT_EQ(Control<QLabel>(&form, "VL1")->text(), QStringLiteral("Pressure:"));
    EXPECT_TRUE(Control<QWidget>(&form, "UCB2")->isHidden());
    Choose(&form, "UCB1", 0); // Pa
    EXPECT_EQ(Control<TNumberEdit>(&form, "VNE1")->MaxDigits(), 1);
    Enter(&form, "VNE1", QStringLiteral("100"));
    Choose(&form, "UCB1", 1); // kPa
    EXPECT_EQ(Control<TNumberEdit>(&form, "VNE1")->MaxDigits(), 4);
    EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "VNE1")->GetValue(), 100.0) << "the number is not converted";
    Press(&form, "OKButton");
    EXPECT_EQ(sensor->PressureUnits, 1);
    EXPECT_DOUBLE_EQ(sensor->Pressure, 100000.0);
}

// The defaults: 101325 Pa is 101.325 kPa; 0 C is 273.15 K and 32 F.
TEST_F(TWeatherSensorDataFormTest, TheDefaultButtonGivesTheDefaultInTheUnitShown)
{
    struct Case
    {
        uint8_t Kind;
        int Unit;
        double Expected;
    };
    for (const Case& c : {Case{SensorKindIndex::Pressure, 1, 101.325}, Case{SensorKindIndex::Thermometer, 1, 273.15},
                          Case{SensorKindIndex::HeatFlux, 2, 32.0}}) {
        auto* sensor = New<TSensor>(c.Kind);
        TSensorDataForm form(nullptr, sensor);
        Show(&form);
        Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
        Choose(&form, "UCB1", c.Unit);
        Press(&form, "DefaultButton");
        EXPECT_NEAR(Control<TNumberEdit>(&form, "VNE1")->GetValue(), c.Expected, 1e-9) << sensor->Name;
    }
}

TEST_F(TWeatherSensorDataFormTest, InModeUnknownTheUnitIsWrittenButNotTheValue)
{
    auto* sensor = New<TThermometer>(SensorKindIndex::Thermometer);
    sensor->SetTemperature(15.0);
    TSensorDataForm form(nullptr, sensor);
    Show(&form);
    EXPECT_EQ(Control<QLabel>(&form, "VL1")->text(), QStringLiteral("Temperature:"));
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
    Type(&form, "VNE1", QStringLiteral("40"));
    Choose(&form, "UCB1", 2); // F
    Control<TRadioGroup>(&form, "ModeRG")->Button(1)->click();
    EXPECT_FALSE(Control<QWidget>(&form, "VNE1")->isVisible());
    Press(&form, "OKButton");
    EXPECT_EQ(sensor->GivenMode, 1);
    EXPECT_EQ(sensor->TemperatureUnits, 2);
    EXPECT_NE(sensor->GetTemperatureInUnits(), 40.0);
}

TEST_F(TWeatherSensorDataFormTest, APressureSensorThatMayNotBeDeletedKeepsItsMode)
{
    auto* sensor = New<TPressureSensor>(SensorKindIndex::Pressure);
    sensor->Deletable = false;
    TSensorDataForm form(nullptr, sensor);
    Show(&form);
    for (const char* name : {"ModeRG", "NameEdit", "EnabledCB"})
        EXPECT_FALSE(Control<QWidget>(&form, name)->isEnabled()) << name;
}

// A new quantity needs nothing of the dialog: its caption, units, value, default and write-back are the
// quantity's (40 % is 400 per mille; 12.5 per mille typed is 1.25 %).
TEST_F(TWeatherSensorDataFormTest, ASensorOfANewQuantityGetsItsOwnRowFromItsDescription)
{
    auto* sensor = new TLeafWetnessSensor(Project.get(), NewTower()->GetPlatform());
    TSensorDataForm form(nullptr, sensor);
    Show(&form);
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
    EXPECT_EQ(Control<QLabel>(&form, "VL1")->text(), QStringLiteral("Leaf wetness:"));
    EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "VNE1")->GetValue(), 25.0);
    EXPECT_EQ(Control<QComboBox>(&form, "UCB1")->count(), 2);
    EXPECT_TRUE(Control<QWidget>(&form, "DefaultButton")->isVisible());
    Choose(&form, "UCB1", 1);
    Press(&form, "DefaultButton");
    EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "VNE1")->GetValue(), 400.0);
    Type(&form, "VNE1", QStringLiteral("12.5"));
    Press(&form, "OKButton");
    EXPECT_EQ(sensor->Units, 1);
    EXPECT_DOUBLE_EQ(sensor->Wetness, 1.25);
    EXPECT_EQ(sensor->GetDataBus().GetChannel(1)->Label, "Leaf wetness (per mille)");
}

} // namespace
