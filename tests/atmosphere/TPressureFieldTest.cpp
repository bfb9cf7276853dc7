// The pressure field: the barometric estimate from the elevation, the mean of given-mode sensors, the
// sensors it follows, messages, summary and stream record.
#include "FieldFixtures.h"

#include "shapes/TMapSurface.h"

namespace vortisan::test {
namespace {

using TPressureFieldTest = FieldFixture;

// These tests drive the pressure field through its two ways of answering. Without given-mode
// sensors it estimates from the surface elevation; with them it takes their mean, which is worked
// out at clock pass 23. Adding, removing or changing a sensor is what switches between the two and
// takes the field's validity away, so a test that needs a mean has to run the pass after its last
// change.
TEST_F(TPressureFieldTest, ANewProjectEstimatesThePressureFromTheElevation)
{
    TPressureField& field = Pressure();
    EXPECT_EQ(field.Kind, 62);
    EXPECT_EQ(field.Name, "Pressure Field");
    EXPECT_TRUE(field.EstimateFromElevation);
    EXPECT_FALSE(field.InUse);
    EXPECT_EQ(field.SetupInteger2, 1);
    EXPECT_FALSE(field.HasChannels(nullptr));
    // H = 8.314 * 288.15 / (0.028964 * 9.806) = 8434.8666 m.
    EXPECT_NEAR(TPressureField::BarometricScaleHeight, 8434.866559, 1e-6);

    // p = 101325 exp(-(z + E) / H).
    struct Case
    {
        double Elevation, Height, Pressure;
    };
    // For the second case (1.5 + 1000) / 8434.87 = 0.11873, and 101325 exp(-0.11873) = 89981. The
    // last case lies below sea level and has to give more than 101325.
    const Case cases[] = {
        {0.0, 1.5, 101306.98264483263},
        {1000.0, 1.5, 89981.11528713333},
        {0.0, 0.0, 101325.0},
        {-100.0, 0.0, 102533.41286409093},
    };
    for (const Case& c : cases) {
        // The elevation is assigned without a change notice or a clock pass, so the estimate has
        // to read it at the moment it is asked.
        Project->MapSurface->Elevation = c.Elevation;
        EXPECT_NEAR(field.GetPressure(c.Height), c.Pressure, 0.01) << c.Elevation << " " << c.Height;
        // The other two numbers of the location must not matter: the answer depends on the height
        // alone.
        EXPECT_DOUBLE_EQ(field.GetPressureAt(TSensorLocation(c.Height, 5.0, 7.0)), field.GetPressure(c.Height));
    }
}

TEST_F(TPressureFieldTest, GivenSensorsGiveTheirMeanAtEveryHeight)
{
    TPressureField& field = Pressure();
    new TTestPressureSensor(Project.get(), 0, 100000.0);
    new TTestPressureSensor(Project.get(), 0, 100200.0);
    new TTestPressureSensor(Project.get(), 1, 50000.0); // calculated mode: not a source
    EXPECT_FALSE(field.EstimateFromElevation);
    EXPECT_FALSE(field.Valid); // not valid until the next pass 23
    EXPECT_TRUE(field.InUse);

    // While the temperature field is not valid, nothing changes.
    Temperature().SetValid(false);
    field.OnClockEvent(0.0f, 23);
    EXPECT_FALSE(field.Valid);
    // This is the starting value, so the refused pass has not written a mean.
    EXPECT_DOUBLE_EQ(field.SurfacePressure, 101325.0);

    Temperature().SetValid(true);
    field.OnClockEvent(0.0f, 23);
    EXPECT_TRUE(field.Valid);
    EXPECT_EQ(View.StatusMessage, " Pressure Field: calculating pressure."); // the project sets it off by a blank
    // (100000 + 100200) / 2 = 100100. With the calculated sensor counted in, the mean would be
    // 83400.
    EXPECT_DOUBLE_EQ(field.SurfacePressure, 100100.0);
    // The mean is not reduced with height. The barometric formula would take about 1.2 percent off
    // at 100 m.
    for (double z : {0.0, 1.5, 100.0})
        EXPECT_DOUBLE_EQ(field.GetPressure(z), 100100.0) << z;

    // An error code of the field keeps it not valid.
    field.SetErrorCode(116, true);
    // The temperature field was set valid above, so here the error code alone holds the field
    // back.
    field.OnClockEvent(0.0f, 23);
    EXPECT_FALSE(field.Valid);
}

TEST_F(TPressureFieldTest, RemovingTheLastGivenSensorReturnsToTheElevation)
{
    TPressureField& field = Pressure();
    Project->MapSurface->Elevation = 1000.0;
    // The reading is kept away from the 89413 Pa expected at the end, so a reference left over
    // from the sensor would show.
    auto* sensor = new TTestPressureSensor(Project.get(), 0, 90000.0);
    EXPECT_FALSE(field.EstimateFromElevation);
    Delete(sensor);
    EXPECT_TRUE(field.EstimateFromElevation);
    EXPECT_FALSE(field.Valid); // a given sensor went: not valid until the next pass
    field.OnClockEvent(0.0f, 23);
    EXPECT_TRUE(field.Valid);
    // The reference pressure follows the isothermal formula at 273.15 K: 101325 exp(-9.806 E / (287.05 T)).
    EXPECT_NEAR(field.ReferencePressure, 89413.25495997733, 1e-6);
}

TEST_F(TPressureFieldTest, AReadingSetsTheReferencePressure)
{
    TPressureField& field = Pressure();
    // The arguments are the height in m and the reading in Pa. The reading is carried down to the
    // ground, which adds about 136 Pa. The scale height for this is 8440 m, not the 8434.87 m of
    // the estimate.
    field.SetReferenceFromReading(11.5, 100000.0);
    EXPECT_NEAR(field.ReferencePressure, 100136.34879473073, 1e-6); // 100000 exp(11.5 / 8440)
    // The reference is kept in the file only: the field's own answers do not use it.
    EXPECT_NEAR(field.GetPressure(1.5), 101306.98264483263, 1e-6);
}

TEST_F(TPressureFieldTest, ANewElevationRenewsTheReferencePressure)
{
    TPressureField& field = Pressure();
    Project->MapSurface->Elevation = 1000.0;
    // No clock pass follows, so this notice alone has to bring the field to work out its reference
    // again.
    Project->MapSurface->AsMapObject().MarkChanged(TGroundSurface::ElevationChanged);
    // 9.806 * 1000 / (287.05 * 273.15) = 0.12506, and 101325 exp(-0.12506) = 89413. The field's
    // estimate at the ground would be about 89997 Pa, since its scale height is longer than the
    // 7996 m that follows from 273.15 K. The two figures are not interchangeable.
    EXPECT_NEAR(field.ReferencePressure, 89413.25495997733, 1e-6);
    // A new elevation leaves the field valid, unlike the loss of a given sensor.
    EXPECT_TRUE(field.Valid);
}

TEST_F(TPressureFieldTest, NeedsAndSensorsSetTheWarningAndTheNotice)
{
    TPressureField& field = Pressure();
    // A ppmv concentration sensor without pressure sensors: warning 59.
    auto* concentration = new TTestConcentrationSensor(Project.get(), {{4, ConcentrationUnit::Ppmv}, {1, 3}});
    EXPECT_TRUE(field.InUse);
    EXPECT_TRUE(field.WarningCodes.Has(59));
    TStringList warnings;
    field.AppendWarningMessages(warnings);
    EXPECT_EQ(Lines(warnings), std::vector<std::string>{"Pressure Field: estimating surface pressure from elevation."});
    // The message has no map object attached to it.
    EXPECT_EQ(warnings[0].Object, nullptr);

    // A given pressure sensor answers the need.
    auto* sensor = new TTestPressureSensor(Project.get(), 0, 100000.0);
    EXPECT_FALSE(field.WarningCodes.Has(59));
    // The sensor's data is wanted by the concentration sensor, so neither code may stand.
    EXPECT_FALSE(field.NoticeCodes.Has(10));

    // With nothing needing the pressure: notice 10.
    Delete(concentration);
    EXPECT_TRUE(field.NoticeCodes.Has(10));
    TStringList notices;
    field.AppendNoticeMessages(notices);
    EXPECT_EQ(Lines(notices), std::vector<std::string>{"Pressure Field: given-mode pressure sensor data is not in use."});

    // A calculated-mode pressure sensor needs the pressure too.
    sensor->SetGivenMode(1);
    // Switching the mode turns the only source into a sensor that needs the pressure. The need is
    // unanswered again, although the concentration sensor is gone.
    EXPECT_TRUE(field.WarningCodes.Has(59));
    EXPECT_FALSE(field.NoticeCodes.Has(10));
}

TEST_F(TPressureFieldTest, OtherCodesGiveTheUnspecifiedLines)
{
    TPressureField& field = Pressure();
    // Code 3 has no text of its own, unlike warning 59 and notice 10, so it falls through to the
    // general line.
    field.SetWarningCode(3, true);
    field.SetNoticeCode(3, true);
    TStringList warnings, notices;
    field.AppendWarningMessages(warnings);
    field.AppendNoticeMessages(notices);
    // Both read "warning", as the stored messages always did.
    EXPECT_EQ(Lines(warnings), std::vector<std::string>{"Pressure Field: unspecified warning."});
    EXPECT_EQ(Lines(notices), std::vector<std::string>{"Pressure Field: unspecified warning."});
}

TEST_F(TPressureFieldTest, ErrorOfAGivenSensorIsReportedWhenACalculatedSensorChanges)
{
    TPressureField& field = Pressure();
    auto* given = new TTestPressureSensor(Project.get(), 0, 100000.0);
    auto* calculated = new TTestPressureSensor(Project.get(), 1, 100000.0);
    given->SetErrorCode(56, true);
    // The notice comes from the calculated sensor, which has no error set on it. To answer it the
    // field has to look at the errors of the given sensors too.
    calculated->MarkChanged(ChangeCode::ErrorSetChanged);
    EXPECT_TRUE(field.ErrorCodes.Has(116));
    TStringList errors;
    field.AppendErrorMessages(errors);
    // Both lines are expected, the specific one before the general one.
    EXPECT_EQ(Lines(errors),
              (std::vector<std::string>{
                  "Pressure Field: one or more given-mode pressure sensors have non-valid data.",
                  "Pressure Field: unspecified error.",
              }));
    given->SetErrorCode(56, false);
    // Clearing goes the same way: the field looks at the given sensors again when the other sensor
    // reports a change.
    calculated->MarkChanged(ChangeCode::ErrorSetChanged);
    EXPECT_FALSE(field.ErrorCodes.Has(116));
}

TEST_F(TPressureFieldTest, ChangesOfGivenSensorsMakeTheFieldNotValid)
{
    TPressureField& field = Pressure();
    auto* sensor = new TTestPressureSensor(Project.get(), 0, 100000.0);
    struct Case
    {
        uint8_t Code;
        bool SensorChecks;
        bool StaysValid;
    };
    // Codes 55, 56, 13 and 16 take the validity away even with the sensor checks off. Code 11 does
    // so with the checks on but not with them off, and 51 leaves the field valid with them off.
    const Case cases[] = {
        {55, false, false}, {56, false, false}, {13, false, false}, {16, false, false},
        {11, false, true},  {11, true, false},  {51, false, true},
    };
    for (const Case& c : cases) {
        Temperature().SetValid(true);
        field.OnClockEvent(0.0f, 23);
        // Each case has to start from a valid field; otherwise one that expects a loss of validity
        // would pass without the change doing anything.
        ASSERT_TRUE(field.Valid);
        Atmosphere().SensorChecks = c.SensorChecks;
        sensor->MarkChanged(c.Code);
        EXPECT_EQ(field.Valid, c.StaysValid) << int(c.Code) << " " << c.SensorChecks;
    }
}

TEST_F(TPressureFieldTest, SummaryFromTheElevationAndFromSensors)
{
    TPressureField& field = Pressure();
    new TTestConcentrationSensor(Project.get(), {{4, ConcentrationUnit::Ppbv}});
    Project->MapSurface->Elevation = 250.0;
    TStringList list;
    field.WriteSummary(list);
    // (1.5 + 250) / 8434.87 = 0.029817, and 101325 exp(-0.029817) = 98348.4.
    EXPECT_EQ(Lines(list),
              (std::vector<std::string>{
                  " Pressure Field: ",
                  "     No given-mode P sensors; P estimated from elevation",
                  "     Surface elevation (m): 250.0 (m)  (given)",
                  "     Estimated pressure @ 1.5 m: 98348.4 Pa",
              }));
    // The line about the missing sensors carries tag 3, while a sensor's name in the second
    // summary carries tag 4.
    EXPECT_EQ(list[1].Tag, 3);

    new TTestPressureSensor(Project.get(), 0, 100000.0, "Barometer 1");
    auto* faulty = new TTestPressureSensor(Project.get(), 0, 100400.0, "Barometer 2");
    new TTestPressureSensor(Project.get(), 0, 100800.0, "Barometer 3");
    faulty->SetErrorCode(56, true);
    Temperature().SetValid(true);
    field.OnClockEvent(0.0f, 23);
    TStringList withSensors;
    field.WriteSummary(withSensors);
    // The count in words covers all given sensors, while the list of names leaves out the one with
    // an error. The mean is 100400 Pa with or without Barometer 2.
    EXPECT_EQ(Lines(withSensors),
              (std::vector<std::string>{
                  " Pressure Field: ",
                  "     Using three given-mode P sensors: ",
                  "          Barometer 1",
                  "          Barometer 3",
                  "     Estimated pressure @ 1.5 m: 100400.0 Pa",
              }));
    EXPECT_EQ(withSensors[2].Tag, 4);
}

TEST_F(TPressureFieldTest, SensorsAreListedInTheOrderTheyJoined)
{
    auto* first = new TTestPressureSensor(Project.get(), 0, 100000.0, "Barometer 1");
    new TTestPressureSensor(Project.get(), 0, 100400.0, "Barometer 2");
    // Switched off and on again, the first barometer joins the given sensors last.
    first->SetEnabled(false);
    first->SetEnabled(true);
    Temperature().SetValid(true);
    Pressure().OnClockEvent(0.0f, 23);
    TStringList list;
    Pressure().WriteSummary(list);
    // The names change places but the mean does not: (100000 + 100400) / 2 = 100200.
    EXPECT_EQ(Lines(list),
              (std::vector<std::string>{
                  " Pressure Field: ",
                  "     Using two given-mode P sensors: ",
                  "          Barometer 2",
                  "          Barometer 1",
                  "     Estimated pressure @ 1.5 m: 100200.0 Pa",
              }));
}

TEST_F(TPressureFieldTest, SavedAndReadBackUnchanged)
{
    TPressureField& field = Pressure();
    field.ReferencePressure = 99876.5;
    field.ScaleHeight = 8000.0;
    // The inverse is set by hand because assigning the scale height does not stand in for it; the
    // record is checked for both.
    field.InverseScaleHeight = 1.0 / 8000.0;
    // A new field has true here and 101325 as its surface pressure, so values missing from the
    // record would show in the copy.
    field.EstimateFromElevation = false;
    field.SurfacePressure = 100432.25;
    TPressureField* copy = RoundTrip(field);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Kind, 62);
    EXPECT_EQ(copy->Name, "Pressure Field");
    EXPECT_DOUBLE_EQ(copy->ReferencePressure, 99876.5);
    EXPECT_DOUBLE_EQ(copy->ScaleHeight, 8000.0);
    EXPECT_DOUBLE_EQ(copy->InverseScaleHeight, 1.0 / 8000.0);
    EXPECT_FALSE(copy->EstimateFromElevation);
    EXPECT_DOUBLE_EQ(copy->SurfacePressure, 100432.25);
    // The copy is the test's own to remove.
    Delete(copy);
}

} // namespace
} // namespace vortisan::test
