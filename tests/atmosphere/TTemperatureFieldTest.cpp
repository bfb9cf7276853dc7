// The temperature field: screen temperature and its channel, the sensors it follows, the working
// temperature, T* and the surface temperature for the wind model, messages, summary and stream record.
#include "FieldFixtures.h"

#include "mapobjects/Strings.h"
#include "shapes/TMapSurface.h"

#include <cmath>

namespace vortisan::test {
namespace {

using TTemperatureFieldTest = FieldFixture;

// Reference values worked out from the formulas:
//   T* = u*^2 (T + 273.15) / (3.9224 L)
//   T0 = T - 2.5 T* (ln(z/Zo) - psi_h(z/L) + psi_h(Zo/L)),  psi_h = 2 ln((1 + sqrt(1 - 16 z/L))/2) for L < 0,
//        -4.8 z/L for L >= 0.
struct TStarCase
{
    // Inputs in the order u*, L, screen temperature (C), Zo. ComputeTStar takes Zo before L, so
    // the calls pass these fields by name and not in this order.
    double UStar, MOLength, Screen, Zo;
    // Expected results: T* in kelvin, and the surface temperature in degrees C.
    double TStar, Surface;
};
// Both formulas are traced with z = 1.5 m, the screen height. Unstable row: T* = 0.09 * 293.15 /
// (3.9224 * -50) = -0.13453. Stable row: ln(1.5/0.05) + 0.18 - 0.006 = 3.5752, so T0 = 15 - 2.5 *
// 0.0734627 * 3.5752 = 14.3434. T* takes the sign of L, so the surface is warmer than the air in
// the first row and colder in the second.
const TStarCase TStarCases[] = {
    {0.3, -50.0, 20.0, 0.01, -0.1345273302059963, 21.616554931705636}, // unstable
    {0.2, 40.0, 15.0, 0.05, 0.07346267591270651, 14.343391083567491}, // stable
};

TEST_F(TTemperatureFieldTest, ANewProjectUsesTheSpecifiedScreenTemperatureThroughItsChannel)
{
    TTemperatureField& field = Temperature();
    EXPECT_EQ(field.Kind, 65);
    EXPECT_EQ(field.Name, "Temperature Field");
    EXPECT_DOUBLE_EQ(field.AirTemperature, 20.0);
    EXPECT_DOUBLE_EQ(field.ScreenTemperature, 20.0);
    EXPECT_EQ(field.UseSensors, 0);
    EXPECT_EQ(field.GivenSensorCount, 0);
    EXPECT_FALSE(field.InUse); // nothing needs temperatures yet
    EXPECT_EQ(field.SetupInteger1, 0);
    EXPECT_EQ(field.SetupInteger2, 2);
    // Absolute means kelvin here: 20 + 273.15.
    EXPECT_DOUBLE_EQ(field.GetAbsoluteTemperature(1.5), 293.15);

    // Asserted, not just expected, because the next line takes channel 0 and the rest of the test
    // works through it.
    ASSERT_EQ(field.GetDataBus().Count(), 1);
    TDataChannel* channel = field.GetChannel(0);
    EXPECT_EQ(channel->Label, "Screen (1.5 m) Temperature (C)");
    EXPECT_FALSE(channel->IsCalculated());
    EXPECT_TRUE(field.WriteChannel(channel, "25.5"));
    EXPECT_DOUBLE_EQ(field.ScreenTemperature, 25.5);
    EXPECT_EQ(field.GetChannelTextDefault(channel), "25.5");
    EXPECT_EQ(field.GetChannelText(channel, nullptr), "25.5");
    // An accepted write is silent. The prompt list is the counterpart of the read-only case below,
    // where a refused write leaves one message.
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(TTemperatureFieldTest, TheChannelReadsAndWritesInTheDisplayUnit)
{
    struct Case
    {
        uint8_t Units;
        const char* Label;
        const char* Written;
        double Celsius;
    };
    // The written text is read in the display unit and stored in Celsius: 300 K - 273.15 = 26.85,
    // and (212 - 32) / 1.8 = 100. The row with unit 0 stands last on purpose, since the refused
    // unit after the loop is checked against the 0 it leaves behind.
    const Case cases[] = {
        {1, "Screen (1.5 m) Temperature (K)", "300", 26.85},
        {2, "Screen (1.5 m) Temperature (F)", "212", 100.0},
        {0, "Screen (1.5 m) Temperature (C)", "-5", -5.0},
    };
    TTemperatureField& field = Temperature();
    for (const Case& c : cases) {
        // The unit must be set before the write, because it decides both the channel's label and
        // how the text is converted.
        field.SetTemperatureUnits(c.Units);
        EXPECT_EQ(field.Channel->Label, c.Label);
        EXPECT_TRUE(field.WriteChannel(field.Channel, c.Written)) << c.Label;
        EXPECT_NEAR(field.ScreenTemperature, c.Celsius, 1e-9) << c.Label;
        EXPECT_NEAR(field.GetScreenTemperatureInUnits(), std::stod(c.Written), 1e-9) << c.Label;
    }
    EXPECT_TRUE(field.ChangeCodes.Has(TTemperatureField::UnitsChanged));
    // Units outside the table are refused.
    field.SetTemperatureUnits(3);
    EXPECT_EQ(field.TemperatureUnits, 0);
}

TEST_F(TTemperatureFieldTest, ScreenTemperatureLimitsRaiseTheirCodesAndTexts)
{
    TTemperatureField& field = Temperature();
    // Below absolute zero the setter does two things: it stores the limit, -273.15, and it clears
    // the valid flag. The stored number alone therefore doesn't tell that the input was refused.
    field.SetScreenTemperature(-300.0);
    EXPECT_DOUBLE_EQ(field.ScreenTemperature, -273.15);
    EXPECT_FALSE(field.ScreenTemperatureValid);
    // Code 51 is used in two separate sets: as an error it means an impossible value, as a warning
    // an improbable one.
    EXPECT_TRUE(field.ErrorCodes.Has(51));
    EXPECT_FALSE(field.WarningCodes.Has(51)); // an unusable value is not also "unlikely"
    TStringList errors;
    field.AppendErrorMessages(errors);
    // The error brings two lines: its own text, tied to the field, and the general "unspecified
    // error" line after it.
    ASSERT_EQ(errors.Count(), 2u);
    EXPECT_EQ(errors.Text(0), "Temperature Field: specified screen temperature not valid.");
    EXPECT_EQ(errors[0].Object, &field);
    EXPECT_EQ(errors.Text(1), "Temperature Field: unspecified error.");
    EXPECT_FALSE(field.WriteChannel(field.Channel, "-300"));

    // The first pass also shows recovery: 85 is set straight after -300, so the setter has to
    // clear the error and restore the valid flag as well as raise the warning. 79.9 below then
    // clears the warning.
    for (double value : {85.0, -80.0}) {
        field.SetScreenTemperature(value);
        EXPECT_TRUE(field.ScreenTemperatureValid) << value;
        EXPECT_FALSE(field.ErrorCodes.Has(51)) << value;
        EXPECT_TRUE(field.WarningCodes.Has(51)) << value;
        TStringList warnings;
        field.AppendWarningMessages(warnings);
        ASSERT_EQ(warnings.Count(), 1u);
        EXPECT_EQ(warnings.Text(0), "Temperature Field: given screen temperature is unlikely to be valid.");
        EXPECT_EQ(warnings[0].Object, &field);
    }
    field.SetScreenTemperature(79.9);
    EXPECT_FALSE(field.WarningCodes.Has(51));
    EXPECT_TRUE(field.ChangeCodes.Has(TTemperatureField::TemperatureChanged));
}

TEST_F(TTemperatureFieldTest, AGivenThermometerTakesOverTheScreenTemperature)
{
    TTemperatureField& field = Temperature();
    // The second argument is the mode, 0 for given and 1 for calculated, followed by height and
    // reading. Constructing the sensor in the project is enough for the field to follow it;
    // nothing is called on the field before the checks.
    auto* thermometer = new TTestThermometer(Project.get(), 0, 2.0, 12.0);
    EXPECT_EQ(field.UseSensors, 1);
    EXPECT_EQ(field.GivenSensorCount, 1);
    EXPECT_TRUE(field.InUse);
    EXPECT_TRUE(field.Channel->IsCalculated());
    // The switch to sensors leaves the field not valid until a clock pass has worked out new
    // temperatures.
    EXPECT_FALSE(field.Valid);

    // The channel is read-only now.
    EXPECT_FALSE(field.WriteChannel(field.Channel, "30"));
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Attempt to write to read-only channel");
    EXPECT_DOUBLE_EQ(field.ScreenTemperature, 20.0);

    // Nothing needs the reading and no profile reads it.
    EXPECT_TRUE(field.NoticeCodes.Has(10));
    TStringList notices;
    field.AppendNoticeMessages(notices);
    ASSERT_EQ(notices.Count(), 1u);
    // Named by its field, as every other message is.
    EXPECT_EQ(notices.Text(0), "Temperature Field: given-mode temperature sensor data is not in use.");
    EXPECT_EQ(notices[0].Object, nullptr);

    // Pass 17: the screen temperature from the model, the working temperature from the sensor.
    Model().SetValid(true);
    field.OnClockEvent(0.0f, 17);
    EXPECT_TRUE(field.Valid);
    EXPECT_DOUBLE_EQ(field.ScreenTemperature, Model().GetTemperatureAt(1.5));
    EXPECT_DOUBLE_EQ(field.AirTemperature, 12.0);

    // Switching the thermometer to calculated mode gives the channel back.
    thermometer->SetGivenMode(1);
    EXPECT_EQ(field.UseSensors, 0);
    EXPECT_EQ(field.GivenSensorCount, 0);
    EXPECT_FALSE(field.Channel->IsCalculated());
    EXPECT_FALSE(field.NoticeCodes.Has(10));
}

TEST_F(TTemperatureFieldTest, TheWorkingTemperatureIsTheMeanOfTheSensorsWithoutErrors)
{
    TTemperatureField& field = Temperature();
    new TTestThermometer(Project.get(), 0, 2.0, 10.0);
    new TTestThermometer(Project.get(), 0, 5.0, 14.0);
    NewSonic(Project.get(), 3.0, 15.0);
    auto* faulty = new TTestThermometer(Project.get(), 0, 4.0, 40.0);
    faulty->SetErrorCode(51, true);
    new TTestThermometer(Project.get(), 1, 4.0, 99.0); // calculated mode: not a source
    // The count takes in the faulty sensor but not the calculated one. It tells how many given
    // sensors there are, not how many go into the mean.
    EXPECT_EQ(field.GivenSensorCount, 4);

    field.UpdateAirTemperature();
    // (10 + 14 + 15) / 3 = 13. With the faulty 40 the mean would be 79 / 4 = 19.75, so a wrong
    // choice of sources shows at once.
    EXPECT_DOUBLE_EQ(field.AirTemperature, 13.0);

    // Without usable sensors the screen temperature stands in.
    faulty->SetErrorCode(51, false);
    // The loop walks a copy of the list, so its iterators hold whatever the calls in the body do
    // to the list. The calculated thermometer is passed over and stays without an error, so the
    // fallback also shows that its 99 is not used when no given sensor is left.
    for (TMapObject* object : std::vector<TMapObject*>(MapObjectList().Items()))
        if ((object->Kind == KindCode(TKind::Thermometer) || object->Kind == KindCode(TKind::SonicAnemometer)) &&
            object->GivenMode == 0)
            object->SetErrorCode(51, true);
    field.UpdateAirTemperature();
    EXPECT_DOUBLE_EQ(field.AirTemperature, field.ScreenTemperature);
}

TEST_F(TTemperatureFieldTest, ErrorOfAGivenSensorIsReportedWhenACalculatedSensorChanges)
{
    TTemperatureField& field = Temperature();
    auto* given = new TTestThermometer(Project.get(), 0, 2.0, 10.0);
    auto* calculated = new TTestThermometer(Project.get(), 1, 2.0, 10.0);
    given->SetErrorCode(51, true);
    // Only a calculated-mode sensor's change of its codes makes the field look again.
    given->MarkChanged(ChangeCode::ErrorSetChanged);
    EXPECT_FALSE(field.ErrorCodes.Has(116));
    calculated->MarkChanged(ChangeCode::ErrorSetChanged);
    // The calculated sensor has no error itself. Its change makes the field look through the given
    // sensors again, and that finds the code set on the other one earlier.
    EXPECT_TRUE(field.ErrorCodes.Has(116));
    TStringList errors;
    field.AppendErrorMessages(errors);
    ASSERT_EQ(errors.Count(), 2u);
    EXPECT_EQ(errors.Text(0), "Temperature Field: one or more given-mode temperature sensors have non-valid data.");
    // Unlike the error of the screen temperature, this line is tied to no object.
    EXPECT_EQ(errors[0].Object, nullptr);
    EXPECT_EQ(errors.Text(1), "Temperature Field: unspecified error.");
}

TEST_F(TTemperatureFieldTest, MixingRatioSensorsWithoutTemperatureSensorsRaiseWarning10)
{
    TTemperatureField& field = Temperature();
    // The mixing ratio unit creates a need for a temperature, which puts the field in use although
    // no temperature sensor exists.
    auto* sensor = new TTestConcentrationSensor(Project.get(), {{1, ConcentrationUnit::Ppbv}});
    EXPECT_TRUE(field.InUse);
    EXPECT_TRUE(field.WarningCodes.Has(10));
    TStringList warnings;
    field.AppendWarningMessages(warnings);
    ASSERT_EQ(warnings.Count(), 1u);
    EXPECT_EQ(warnings.Text(0), "Temperature Field: no given-mode T sensors; using specified screen temperature.");
    EXPECT_EQ(warnings[0].Object, &field);

    // A given thermometer answers the need: no warning and no notice.
    new TTestThermometer(Project.get(), 0, 2.0, 10.0);
    // Warning 10 and notice 10 are opposites: the warning stands for a need without a given
    // sensor, the notice for a given sensor that nothing needs. With both a need and a sensor,
    // neither is set.
    EXPECT_FALSE(field.WarningCodes.Has(10));
    EXPECT_FALSE(field.NoticeCodes.Has(10));

    // Removing the only consumer leaves the thermometer without a use, so the notice appears
    // without any call on the field.
    Delete(sensor);
    EXPECT_TRUE(field.NoticeCodes.Has(10));
}

TEST_F(TTemperatureFieldTest, OtherCodesGiveTheUnspecifiedLines)
{
    TTemperatureField& field = Temperature();
    // Code 3 has no text of its own in either set, so each list falls back to its general line.
    field.SetWarningCode(3, true);
    field.SetNoticeCode(3, true);
    TStringList warnings, notices;
    field.AppendWarningMessages(warnings);
    field.AppendNoticeMessages(notices);
    // Both read "notice", as the stored messages always did.
    EXPECT_EQ(Lines(warnings), std::vector<std::string>{"Temperature Field: unspecified notice."});
    EXPECT_EQ(Lines(notices), std::vector<std::string>{"Temperature Field: unspecified notice."});
    EXPECT_EQ(warnings[0].Object, nullptr);
}

TEST_F(TTemperatureFieldTest, TStarAndSurfaceTemperatureFromTheScreenTemperature)
{
    TTemperatureField& field = Temperature();
    // No sensor exists here, so T* comes from the screen temperature. One call to ComputeTStar
    // gives three results: the return value, the field's TStar and the temperature of the map
    // surface.
    for (const TStarCase& c : TStarCases) {
        field.SetScreenTemperature(c.Screen);
        const double tStar = field.ComputeTStar(c.UStar, c.Zo, c.MOLength);
        EXPECT_NEAR(tStar, c.TStar, 1e-12);
        EXPECT_DOUBLE_EQ(field.TStar, tStar);
        EXPECT_NEAR(Project->MapSurface->Temperature, c.Surface, 1e-9);
    }
}

TEST_F(TTemperatureFieldTest, TStarAndSurfaceTemperatureFromGivenSensors)
{
    TTemperatureField& field = Temperature();
    new TTestThermometer(Project.get(), 0, 2.0, 15.0);
    NewSonic(Project.get(), 10.0, 14.0);
    // A sensor with an error code stays out of T* (but not out of the surface fit, as the stored results
    // were made).
    auto* faulty = new TTestThermometer(Project.get(), 0, 2.0, 15.0);
    faulty->SetErrorCode(51, true);

    // T* is the mean of u*^2 (T_i + 273.15) / (3.9224 L) over 15 and 14 C: -0.13200336528655923 K.
    const double tStar = field.ComputeTStar(0.3, 0.01, -50.0);
    EXPECT_NEAR(tStar, -0.13200336528655923, 1e-12);
    // The weighted least-squares surface temperature (weights 1/z) of the three points is 16.6023 C; the
    // scan answers the nearest of its trial values, the running sum that stands for 16.6.
    EXPECT_NEAR(Project->MapSurface->Temperature, 16.6, 1e-9);
}

TEST_F(TTemperatureFieldTest, TheSurfaceScanStaysWithinItsRange)
{
    TTemperatureField& field = Temperature();
    auto* thermometer = new TTestThermometer(Project.get(), 0, 2.0, 500.0);
    // With T* at zero the profile is flat and the formula at the top reduces to T0 = T. The best
    // surface temperature is then the sensor's own reading, and 500 C drives the scan to its upper
    // end.
    field.TStar = 0.0;
    // The last of the 3001 trial values is the running sum just below 200.
    EXPECT_NEAR(field.ComputeSurfaceTemperature(0.01, -50.0), 200.0, 1e-9);
    // The 3001 values run from -100 to 200 in steps of 0.1. Adding 0.1 three thousand times
    // gathers rounding, so the last one falls just short of 200, and the upper end can't be
    // compared exactly.
    EXPECT_LT(field.ComputeSurfaceTemperature(0.01, -50.0), 200.0);
    thermometer->Temperature = -500.0;
    // The lower end is the start of the scan, before anything has been added, so it can be
    // compared exactly.
    EXPECT_DOUBLE_EQ(field.ComputeSurfaceTemperature(0.01, -50.0), -100.0);
    EXPECT_DOUBLE_EQ(Project->MapSurface->Temperature, -100.0);
}

TEST_F(TTemperatureFieldTest, AnUnusableObukhovLengthLeavesTheSurfaceTemperatureAlone)
{
    TTemperatureField& field = Temperature();
    // 12.0 is a marker: it differs from the default screen temperature of 20, so a write to the
    // surface would be noticed.
    Project->MapSurface->SetTemperature(12.0);
    // L = 0 puts a zero in the divisor of T*, which gives a value that isn't finite instead of an
    // exception.
    const double tStar = field.ComputeTStar(0.3, 0.01, 0.0);
    EXPECT_FALSE(std::isfinite(tStar)); // the wind model sees the failure and reports it
    EXPECT_DOUBLE_EQ(Project->MapSurface->Temperature, 12.0);
}

TEST_F(TTemperatureFieldTest, ChangesOfTheModelAndOfGivenSensorsMakeTheFieldNotValid)
{
    TTemperatureField& field = Temperature();
    auto* thermometer = new TTestThermometer(Project.get(), 0, 2.0, 10.0);
    // Brings the field back to valid before each case. Without it, a case that should make the
    // field not valid would pass merely because an earlier one had already done so.
    const auto validAfterPass = [&] {
        Model().SetValid(true);
        field.OnClockEvent(0.0f, 17);
        return field.Valid;
    };
    struct Case
    {
        uint8_t Code;
        bool SensorChecks;
        bool StaysValid;
    };
    // Codes 51, 52, 13 and 16 outdate the field even with sensor checks off. Code 11 does so only
    // with the checks on, and 44 is one the field ignores.
    const Case cases[] = {
        {51, false, false}, {52, false, false}, {13, false, false}, {16, false, false},
        {11, false, true},  {11, true, false},  {44, false, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(validAfterPass());
        Atmosphere().SensorChecks = c.SensorChecks;
        thermometer->MarkChanged(c.Code);
        EXPECT_EQ(field.Valid, c.StaysValid) << int(c.Code) << " " << c.SensorChecks;
    }
    ASSERT_TRUE(validAfterPass());
    // Losing the model makes the field not valid at once, without a clock pass, and the pass that
    // follows can't restore it while the model stays that way.
    Model().SetValid(false);
    EXPECT_FALSE(field.Valid);
    field.OnClockEvent(0.0f, 17);
    EXPECT_FALSE(field.Valid);
}

TEST_F(TTemperatureFieldTest, SummaryWithoutAndWithSensors)
{
    TTemperatureField& field = Temperature();
    TStringList list;
    field.WriteSummary(list);
    EXPECT_EQ(Lines(list),
              (std::vector<std::string>{
                  " Temperature Field: ",
                  "     No given-mode T sensors; using specified screen temperature",
                  "     Screen (1.5 m) Temperature (C): 20.0  (given)",
              }));
    EXPECT_EQ(list[0].Tag, 1);
    EXPECT_EQ(list[1].Tag, 3);

    new TTestThermometer(Project.get(), 0, 2.0, 10.0, "Thermometer 1");
    auto* faulty = NewSonic(Project.get(), 3.0, 11.0);
    // The heading of the summary counts both given sensors, but the list below names only the one
    // without an error. That is why "two" is followed by a single name.
    faulty->SetErrorCode(8, true);
    Model().SetValid(true);
    field.OnClockEvent(0.0f, 17);
    TStringList withSensors;
    field.WriteSummary(withSensors);
    const std::vector<std::string> lines = Lines(withSensors);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "     Using two given-mode T sensors: ");
    EXPECT_EQ(withSensors[1].Tag, 4);
    EXPECT_EQ(lines[2], "          Thermometer 1");
    // The expected text is built from the field's own value, so this checks the wording and the
    // one decimal; the mean itself is checked in the test of the working temperature.
    EXPECT_EQ(lines[3], "     Estimated temperature @ 1.5 m: " + FormatByPattern(field.AirTemperature, "0.0") + " C");
}

TEST_F(TTemperatureFieldTest, SavedAndReadBackUnchanged)
{
    TTemperatureField& field = Temperature();
    // The members are set directly, past the setters, so that the values needn't agree with each
    // other: three sensors counted where none exist, and a good temperature marked as not valid. A
    // reader that worked them out again instead of restoring them would be caught.
    field.AirTemperature = 12.5;
    field.GivenSensorCount = 3;
    field.UseSensors = 1;
    field.TemperatureUnits = 2;
    field.ScreenTemperature = 17.25;
    field.ScreenTemperatureValid = false;
    field.TStar = -0.125;
    TTemperatureField* copy = RoundTrip(field);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Kind, 65);
    EXPECT_EQ(copy->Name, "Temperature Field");
    EXPECT_TRUE(copy->InUse == field.InUse);
    EXPECT_EQ(copy->SetupInteger2, 2);
    EXPECT_DOUBLE_EQ(copy->AirTemperature, 12.5);
    EXPECT_EQ(copy->GivenSensorCount, 3);
    EXPECT_EQ(copy->UseSensors, 1);
    EXPECT_EQ(copy->TemperatureUnits, 2);
    EXPECT_DOUBLE_EQ(copy->ScreenTemperature, 17.25);
    EXPECT_FALSE(copy->ScreenTemperatureValid);
    EXPECT_DOUBLE_EQ(copy->TStar, -0.125);
    // The channel comes back with the record and follows UseSensors again.
    copy->ResolveLinks();
    ASSERT_NE(copy->Channel, nullptr);
    EXPECT_EQ(copy->Channel->Label, field.Channel->Label);
    EXPECT_TRUE(copy->Channel->IsCalculated());
    Delete(copy);
}

} // namespace
} // namespace vortisan::test
