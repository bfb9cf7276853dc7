// The sensor data dialog of the sensors of one quantity (the pressure sensor, the thermometer, the heat-flux
// sensor, and any other that describes its quantity): the value they give while measured, read in the unit
// chosen at OK; the Default button in the unit shown.
#include "DialogFixtures.h"
#include "app/QuantityHelpChecklist.h"
#include "mapobjects/KindChecklist.h"
#include "mapobjects/RecordObjects.h"

#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorDataForm.h"
#include "sensors/TPressureSensor.h"
#include "sensors/TScalarSensor.h"
#include "sensors/TThermometer.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <cmath>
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
        static constexpr std::array<TUnitEntry, 2> units{{{"%", 1.0}, {"per mille", 0.1}}};
        static const TScalarQuantity quantity{.Name = "Leaf wetness",
                                              .RowCaption = "Leaf wetness:",
                                              .Units = units,
                                              .Conversion = ByFactor,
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

// A stored pressure shown with fewer digits than it has (101305.994 Pa shows as 101306.0 Pa, or
// 101.306 kPa): the field passed through and OK rewrite nothing the person did not edit.
TEST_F(TWeatherSensorDataFormTest, AStoredPressureThePersonDidNotEditIsKeptByOK)
{
    for (const int8_t units : {int8_t{0}, int8_t{1}}) {
        SCOPED_TRACE(units == 0 ? "in Pa" : "in kPa");
        auto* sensor = New<TPressureSensor>(SensorKindIndex::Pressure);
        sensor->SetPressureUnits(units);
        sensor->SetPressure(101305.994);
        TSensorDataForm form(nullptr, sensor);
        Show(&form);
        Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
        auto* value = Control<TNumberEdit>(&form, "VNE1");
        EXPECT_EQ(value->text(), units == 0 ? QStringLiteral("101306.0") : QStringLiteral("101.306"));
        value->setFocus(Qt::TabFocusReason);
        QTest::keyClick(value, Qt::Key_Tab);
        Press(&form, "OKButton");
        EXPECT_EQ(sensor->Pressure, 101305.994);
    }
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

// Every sensor kind of one quantity that the program makes (made by its record's maker, so a new kind is
// checked without being listed): the dialog shows the quantity's row, its units and the reading in the
// unit the sensor keeps; a value typed in the last unit is the reading after OK, and the reading channel
// is named in that unit. The value typed is the default plus 10 base units (within every limit), with the
// digits the field keeps: 101335 Pa is 29.92 inHg, typed as 29.9 (the field's one digit) and read back as
// 29.9 x 3386.4 = 101253.36 Pa; 10 C is 50 F. The help page the dialog opens names the quantity's row.
TEST_F(TWeatherSensorDataFormTest, EverySensorOfOneQuantityShowsItsRowAndTakesAValueTypedInItsLastUnit)
{
    TInstrumentTower* tower = NewTower();
    int checked = 0;
    for (const TKindRecord* record : MadeSensorRecords()) {
        auto* sensor = dynamic_cast<TScalarSensor*>(MakeSensorOf(*record, Project.get(), tower->GetPlatform()));
        if (sensor == nullptr)
            continue;
        SCOPED_TRACE(record->ClassName);
        ++checked;
        const TScalarQuantity& quantity = sensor->Quantity();
        const std::vector<std::string> helpLacks = QuantityHelpLacks(*record, quantity);
        EXPECT_TRUE(helpLacks.empty()) << DescribeLacks(record->ClassName, helpLacks);
        TSensorDataForm form(nullptr, sensor);
        Show(&form);
        Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
        EXPECT_EQ(Control<QLabel>(&form, "VL1")->text().toStdString(), quantity.RowCaption);
        auto* units = Control<QComboBox>(&form, "UCB1");
        ASSERT_EQ(units->count(), static_cast<int>(quantity.Units.size()));
        EXPECT_EQ(units->currentIndex(), sensor->ReadingUnits());
        const double shown =
            quantity.Conversion.ToUnit(sensor->Reading(), quantity.Units[ToIndex(sensor->ReadingUnits())]);
        EXPECT_NEAR(Control<TNumberEdit>(&form, "VNE1")->GetValue(), shown, 1e-3 * std::max(1.0, std::fabs(shown)));

        const double base = quantity.Default + std::min(10.0, (quantity.Highest - quantity.Default) / 2.0);
        const int last = units->count() - 1;
        const TUnitEntry& lastUnit = quantity.Units[ToIndex(last)];
        Choose(&form, "UCB1", last);
        // Typed with the digits the field keeps in that unit.
        const int digits = Control<TNumberEdit>(&form, "VNE1")->MaxDigits();
        const double typed = QString::number(quantity.Conversion.ToUnit(base, lastUnit), 'f', digits).toDouble();
        Type(&form, "VNE1", QString::number(typed, 'f', digits));
        Press(&form, "OKButton");
        EXPECT_EQ(sensor->ReadingUnits(), last);
        const double expected = quantity.Conversion.FromUnit(typed, lastUnit);
        EXPECT_NEAR(sensor->Reading(), expected, 1e-9 * std::max(1.0, std::fabs(expected)));
        EXPECT_NEAR(sensor->Reading(), base, 1e-2 * std::max(1.0, std::fabs(base))) << "near the value meant";
        EXPECT_EQ(sensor->GetDataBus().GetChannel(1)->Label, quantity.Name + " (" + std::string(lastUnit.Name) + ")");
    }
    EXPECT_GE(checked, 3) << "the pressure sensor, the thermometer and the heat-flux sensor at least";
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
