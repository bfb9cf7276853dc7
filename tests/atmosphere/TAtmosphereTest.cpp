// The atmosphere with its fields, the wind field, a headless run of the surface-layer model, and a new
// project saved and opened again.
#include "AtmosphereTestDoubles.h"

#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TPressureField.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TPointPlatform.h"
#include "project/TClock.h"
#include "project/TDataSources.h"
#include "project/TProjectFile.h"

#include <QPainter>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <vector>

namespace vortisan::test {
namespace {

// ---- The atmosphere ---------------------------------------------------------------------------------

class TAtmosphereTest : public AtmosphereFixture
{
protected:
    // Reads the link through Project at each call, so the answer stays right if the fixture's
    // project is replaced.
    TAtmosphere& Atmosphere() { return *Project->Atmosphere; }
};

// A model icon of another kind (LS models and the algebra engine).
class TModelIconDouble : public TMoveableMapObject
{
public:
    // The icon starts at 400, 400, away from the row of model icons, so a place in that row can
    // only come from arranging. The kind is set before the object joins the project, so it is not
    // listed there without one.
    TModelIconDouble(TProject* project, uint8_t kind) : TMoveableMapObject(project, TPoint{400, 400})
    {
        Kind = kind;
        AddToProject(true);
    }
};

TEST_F(TAtmosphereTest, ANewProjectHasTheAtmosphereWithItsFieldsAndWindModel)
{
    TAtmosphere& atmosphere = Atmosphere();
    EXPECT_EQ(atmosphere.Position, (TPoint{80, 5}));
    EXPECT_EQ(atmosphere.Name, "Atmosphere");
    EXPECT_FALSE(atmosphere.Deletable);
    // The screen position is the middle of the icon's width, four pixels above its lower edge.
    EXPECT_EQ(atmosphere.ScreenPosition, (TPoint{80 + atmosphere.Width / 2, 5 + atmosphere.Height - 4}));
    // Pairs each field's kind code with the atmosphere's link to it. The loop then checks that the
    // link and a search by kind lead to the same object, and that the field points back to its
    // atmosphere.
    const std::pair<uint8_t, TMapObject*> fields[] = {
        {60, atmosphere.ConcentrationField}, {61, atmosphere.MoistureField}, {62, atmosphere.PressureField},
        {63, atmosphere.RadiationField},     {64, atmosphere.SoundField},    {65, atmosphere.TemperatureField},
        {66, atmosphere.WindField}};
    for (const auto& [kind, field] : fields) {
        // An assertion that ends the test, because the lines below read through the pointer.
        ASSERT_NE(field, nullptr) << int(kind);
        EXPECT_EQ(field, FindMapObjectOfKind(kind));
        EXPECT_EQ(static_cast<TPhysicalField*>(field)->Atmosphere, &atmosphere);
        EXPECT_EQ(field->ScreenPosition, atmosphere.ScreenPosition) << int(kind);
        EXPECT_EQ(field->Family, FamilyCode::PhysicalField);
        EXPECT_FALSE(field->Deletable);
    }
    // These three are the placeholder fields whose names the summary test expects not to find.
    EXPECT_FALSE(atmosphere.MoistureField->ShowInSummary);
    EXPECT_FALSE(atmosphere.RadiationField->ShowInSummary);
    EXPECT_FALSE(atmosphere.SoundField->ShowInSummary);
    // WindModel is the link through which the wind field puts its questions. In a new project it
    // leads to the surface-layer model, and tests may point it elsewhere without touching
    // SurfaceLayerModel.
    EXPECT_EQ(atmosphere.WindModel, atmosphere.SurfaceLayerModel);
    EXPECT_EQ(static_cast<TMapObject*>(atmosphere.SurfaceLayerModel), FindMapObjectOfKind(8));
    ASSERT_NE(atmosphere.PointPlatform, nullptr);
    EXPECT_EQ(atmosphere.PointPlatformId, atmosphere.PointPlatform->ObjectId);
}

TEST_F(TAtmosphereTest, ModelIconsLineUpToTheRightOfTheAtmosphere)
{
    TAtmosphere& atmosphere = Atmosphere();
    // Places lie 35 pixels apart from the atmosphere's own x of 80: 80 + 35 = 115 for the first,
    // 80 + 2 * 35 = 150 for the second. The order is 8, 13, 11, 12. A kind outside the row, here
    // 99, is sent past its end to 80 + 6 * 35 = 290.
    EXPECT_EQ(atmosphere.GetModelIconPosition(8), (TPoint{115, 5}));
    EXPECT_EQ(atmosphere.GetModelIconPosition(13), (TPoint{150, 5}));
    EXPECT_EQ(atmosphere.GetModelIconPosition(11), (TPoint{185, 5}));
    EXPECT_EQ(atmosphere.GetModelIconPosition(12), (TPoint{220, 5}));
    EXPECT_EQ(atmosphere.GetModelIconPosition(99), (TPoint{290, 5}));

    auto* backward = new TModelIconDouble(Project.get(), 11);
    // With an icon of kind 11 on the map the answer for kind 12 moves one place on, from 220 to
    // 255. The answer is therefore not the arranged place: arranging puts the same icon at 185
    // below.
    EXPECT_EQ(atmosphere.GetModelIconPosition(12), (TPoint{255, 5}));
    auto* forward = new TModelIconDouble(Project.get(), 12);
    // The model and the atmosphere are both moved away first, so the menu item has to bring back
    // the atmosphere as well as the icons beside it.
    Model->SetPosition(500, 300);
    atmosphere.SetPosition(10, 10);
    // The menu has to be built before the click, which looks for the item in it.
    atmosphere.BuildPopupMenu();
    ASSERT_TRUE(Project->GetPopupMenu().Click(TAtmosphere::ArrangeModelIconsItem));
    EXPECT_EQ(atmosphere.Position, (TPoint{80, 5}));
    EXPECT_EQ(Model->Position, (TPoint{115, 5}));
    // Arranging closes the gaps: with no engine on the map, the place at 150 goes to the next icon
    // in the order.
    EXPECT_EQ(backward->Position, (TPoint{150, 5}));
    EXPECT_EQ(forward->Position, (TPoint{185, 5}));

    // The engine's place is directly after the surface-layer model although it was created last,
    // so the two LS icons each move 35 pixels to the right.
    auto* engine = new TModelIconDouble(Project.get(), 13);
    atmosphere.ArrangeModelIcons();
    EXPECT_EQ(engine->Position, (TPoint{150, 5}));
    EXPECT_EQ(backward->Position, (TPoint{185, 5}));
    EXPECT_EQ(forward->Position, (TPoint{220, 5}));
}

TEST_F(TAtmosphereTest, FieldsFollowTheAtmosphereWhenItMoves)
{
    TAtmosphere& atmosphere = Atmosphere();
    atmosphere.SetPosition(200, 150);
    // The casts give the braces a single element type. With mixed pointer types the loop could not
    // deduce one.
    for (TPhysicalField* field : {static_cast<TPhysicalField*>(atmosphere.WindField), atmosphere.SoundField,
                                  static_cast<TPhysicalField*>(atmosphere.TemperatureField)})
        EXPECT_EQ(field->ScreenPosition, atmosphere.ScreenPosition);
    EXPECT_EQ(atmosphere.ScreenPosition, (TPoint{200 + atmosphere.Width / 2, 150 + atmosphere.Height - 4}));
}

TEST_F(TAtmosphereTest, SummaryLeavesOutThePlaceholderFields)
{
    TStringList list;
    Atmosphere().WriteSummary(list);
    ASSERT_GE(list.Count(), 1u);
    EXPECT_EQ(list.Text(0), " Atmosphere: ");
    EXPECT_EQ(list[0].Tag, HeadingLineTag);
    // Looks for the names anywhere in a line, so neither a heading nor a value of a placeholder
    // field can slip in.
    for (const TTextLine& line : list) {
        EXPECT_EQ(line.Text.find("Moisture"), std::string::npos);
        EXPECT_EQ(line.Text.find("Radiation"), std::string::npos);
        EXPECT_EQ(line.Text.find("Sound"), std::string::npos);
    }
}

TEST_F(TAtmosphereTest, InnerDialogPageIsStoredOnceWithChange63)
{
    Atmosphere().SetInnerDialogPage(2);
    EXPECT_EQ(Atmosphere().InnerDialogPage, 2);
    EXPECT_TRUE(Atmosphere().ChangeCodes.Has(63));
}

TEST_F(TAtmosphereTest, IconsAreDrawnAtTheirPositions)
{
    TAtmosphere& atmosphere = Atmosphere();
    // The drawing checks compare pixels with the icons, so a picture that failed to load has to
    // end the test here. The icon's width also sets the width of its map object.
    ASSERT_FALSE(TAtmosphere::Icon().isNull());
    EXPECT_EQ(atmosphere.Width, TAtmosphere::Icon().width());
    EXPECT_EQ(Model->Width, TMOSurfaceLayerModel::Icon().width());
    QImage map(300, 100, QImage::Format_ARGB32);
    map.fill(Qt::black);
    {
        // The inner block ends the painter's life, so painting is over before the pixels are read.
        QPainter painter(&map);
        atmosphere.Draw(&painter);
        Model->Draw(&painter);
        // Drawing without a painter must return and leave the picture unchanged.
        atmosphere.Draw(nullptr);
    }
    // Compares pixel 5, 5 of the icon with the map at the icon's corner plus 5, 5. The map is
    // black underneath, so equality needs that icon pixel to be opaque.
    EXPECT_EQ(map.pixel(80 + 5, 5 + 5), TAtmosphere::Icon().pixel(5, 5));
    EXPECT_EQ(map.pixel(115 + 5, 5 + 5), TMOSurfaceLayerModel::Icon().pixel(5, 5));
    // One pixel up and to the left of the atmosphere's corner the map must still be black, which
    // shows that the icon is not drawn too early.
    EXPECT_EQ(map.pixel(79, 4), qRgb(0, 0, 0));
    EXPECT_EQ(atmosphere.CreateRegion(), QRegion(80, 5, atmosphere.Width, atmosphere.Height));
}

// ---- The wind-model interface -----------------------------------------------------------------------

class TWindModelTest : public AtmosphereFixture
{};

TEST_F(TWindModelTest, PointFormsAnswerForTheHeight)
{
    // The friction velocity is set first and Calculate then derives what the quantities below are
    // read from.
    Model->SetUStar(0.3);
    Model->Calculate(0.0f);
    // Codes 0 to 10 are the known quantities. The horizontal position must make no difference, so
    // the point form is held to the form that takes the height alone.
    for (int code = 0; code <= 10; ++code)
        EXPECT_DOUBLE_EQ(Model->GetQuantityAtPoint(code, 100.0, -50.0, 4.0), Model->GetQuantity(code, 4.0)) << code;
    EXPECT_DOUBLE_EQ(Model->GetQuantity(WindQuantity::Speed, 4.0), Model->GetWindSpeed(4.0));
    EXPECT_DOUBLE_EQ(Model->GetQuantity(WindQuantity::TurbulentKineticEnergy, 4.0),
                     Model->GetTurbulentKineticEnergy(4.0));
    // Codes on either side of the range answer zero and do not raise an error.
    EXPECT_DOUBLE_EQ(Model->GetQuantity(11, 4.0), 0.0);
    EXPECT_DOUBLE_EQ(Model->GetQuantity(-1, 4.0), 0.0);
    EXPECT_DOUBLE_EQ(Model->GetWindSpeedAtPoint(1e6, -1e6, 4.0), Model->GetWindSpeed(4.0));
    EXPECT_DOUBLE_EQ(Model->GetReferenceValue(), 0.01);
}

TEST_F(TWindModelTest, TheIconKeepsToTheTopRightCornerWhenTheCanvasIsResized)
{
    Model->CanvasResized(1000, 700);
    // One pixel stays free at the right edge and one at the top, whatever the height of the
    // canvas.
    EXPECT_EQ(Model->Position, (TPoint{1000 - Model->Width - 1, 1}));
}

TEST_F(TWindModelTest, OnlyMeasuredStandardAnemometersMakeTheResultsOutOfDate)
{
    auto* anemometer = new TWindSensorDouble(Project.get(), KindCode(TKind::StandardAnemometer), 10.0);
    auto* cup = new TWindSensorDouble(Project.get(), KindCode(TKind::CupAnemometer), 10.0);
    // The model is marked valid once and has to stay so through the next two changes. This makes
    // the order of the steps matter: the anemometer that does invalidate it comes last.
    Model->SetValid(true);
    // A GivenMode of 1 means the sensor takes its value from the model, so its change tells the
    // model nothing new. With 0 it is a measurement.
    anemometer->GivenMode = 1;
    anemometer->MarkChanged(TWindSpeedReadout::SpeedChanged, false);
    EXPECT_TRUE(Model->IsValid()) << "a computed-mode anemometer";
    cup->MarkChanged(TWindSpeedReadout::SpeedChanged, false);
    EXPECT_TRUE(Model->IsValid()) << "not a standard anemometer";
    anemometer->GivenMode = 0;
    anemometer->MarkChanged(TWindSpeedReadout::SpeedChanged, false);
    EXPECT_FALSE(Model->IsValid());
    // Clears the codes left by the earlier steps, so code 57 can come only from the deletion.
    Model->ClearChangeSet();
    Project->DeleteObject(anemometer, true);
    EXPECT_TRUE(Model->ChangeCodes.Has(57));
}

// ---- The wind field ---------------------------------------------------------------------------------

class TWindFieldTest : public AtmosphereFixture
{
protected:
    TWindField& Field() { return *Project->Atmosphere->WindField; }
};

TEST_F(TWindFieldTest, QuestionsOfPositionGoToTheWindModel)
{
    Model->SetUStar(0.3);
    Model->SetMOLength(-10.0);
    // The wind field passes questions on and calculates nothing here, so the model needs a valid
    // result before the comparisons mean anything.
    Model->Calculate(0.0f);
    ASSERT_TRUE(Model->IsValid());
    EXPECT_DOUBLE_EQ(Field().GetWindSpeedAtPoint(17.0, -3.0, 2.0), Model->GetWindSpeed(2.0));
    const double sigmaU = Model->GetSigmaU(2.0);
    // The variance is the square of the model's sigma: a sigma u of 0.5 would give 0.25.
    EXPECT_DOUBLE_EQ(Field().GetUVarianceAtPoint(0, 0, 2.0), sigmaU * sigmaU);
    // The value -9999.9 marks an answer that cannot be given. The same mark comes back below when
    // there is no wind model at all.
    EXPECT_DOUBLE_EQ(Field().GetCovarianceUVAtPoint(0, 0, 2.0), -9999.9);
    // The first of the three location values is the height: the answer must match sigma w at 10,
    // not at 5 or 6.
    EXPECT_DOUBLE_EQ(Field().GetSigmaWAt(TSensorLocation(10.0, 5.0, 6.0)), Model->GetSigmaW(10.0));
    EXPECT_DOUBLE_EQ(Field().GetUStarInUnits(), 0.3);

    // Keeps the link so that it can be put back at the end. Taking it away leaves the model itself
    // alive in the project.
    TWindModel* windModel = Project->Atmosphere->WindModel;
    Project->Atmosphere->WindModel = nullptr;
    EXPECT_DOUBLE_EQ(Field().GetWindSpeedAtPoint(0, 0, 2.0), -9999.9);
    EXPECT_DOUBLE_EQ(Field().GetWVarianceAt(TSensorLocation{}), -9999.9);
    Project->Atmosphere->WindModel = windModel;
}

TEST_F(TWindFieldTest, ValidityFollowsTheModel)
{
    // The field is never told of a change here. Its answer has to come from the model's state.
    Model->SetValid(false);
    EXPECT_FALSE(Field().IsValid());
    Model->SetValid(true);
    EXPECT_TRUE(Field().IsValid());
}

TEST_F(TWindFieldTest, SensorsAreSortedByWhatTheyMeasureAndTheirMode)
{
    auto* sonic = new TWindSensorDouble(Project.get(), KindCode(TKind::SonicAnemometer), 3.0);
    auto* vane = new TWindSensorDouble(Project.get(), KindCode(TKind::WindVane), 3.0);
    auto* cup = new TWindSensorDouble(Project.get(), KindCode(TKind::CupAnemometer), 3.0);
    // Written straight into the double, which notifies nobody, so the lists have to be rebuilt by
    // hand below. The other two sensors keep the default mode and count as given.
    cup->GivenMode = 1;
    Field().RebuildSensorLists(false);
    // The lists keep the order in which the sensors were created. The sonic appears under speed,
    // direction and statistics, the vane under direction alone, and the cup under speed alone.
    EXPECT_EQ(Field().AllSpeedSensors, (std::vector<TMapObject*>{sonic, cup}));
    EXPECT_EQ(Field().GivenSpeedSensors, (std::vector<TMapObject*>{sonic}));
    EXPECT_EQ(Field().ComputedSpeedSensors, (std::vector<TMapObject*>{cup}));
    EXPECT_EQ(Field().AllDirectionSensors, (std::vector<TMapObject*>{sonic, vane}));
    EXPECT_EQ(Field().GivenDirectionSensors, (std::vector<TMapObject*>{sonic, vane}));
    EXPECT_EQ(Field().AllStatisticsSensors, (std::vector<TMapObject*>{sonic}));
    EXPECT_EQ(Field().GivenStatisticsSensors, (std::vector<TMapObject*>{sonic}));
    EXPECT_TRUE(Field().ComputedStatisticsSensors.empty());

    // Deleting the given-mode sonic changes the given-mode lists: change 57.
    Field().ClearChangeSet();
    // The lists must drop the sensor during the deletion, with no rebuild asked for, or they would
    // keep a pointer to a freed object.
    Project->DeleteObject(sonic, true);
    EXPECT_TRUE(Field().ChangeCodes.Has(57));
    EXPECT_EQ(Field().AllSpeedSensors, (std::vector<TMapObject*>{cup}));
}

TEST_F(TWindFieldTest, NewSensorsAreListedAsTheyArrive)
{
    auto* anemometer = new TWindSensorDouble(Project.get(), KindCode(TKind::StandardAnemometer), 10.0);
    // No rebuild is called, so the arrival of the sensor alone has to fill the lists, and one
    // anemometer enters both of them.
    EXPECT_EQ(Field().GivenSpeedSensors, (std::vector<TMapObject*>{anemometer}));
    EXPECT_EQ(Field().GivenDirectionSensors, (std::vector<TMapObject*>{anemometer}));
}

TEST_F(TWindFieldTest, WarningLineNamesTheMissingGivenModeSensors)
{
    Project->Atmosphere->SensorChecks = true;
    // Rebuilds the lists before asking, then gives the last warning line, or an empty string if
    // there is none.
    auto lineOf = [this] {
        Field().RebuildSensorLists(false);
        TStringList list;
        Field().AppendWarningMessages(list);
        return list.Empty() ? std::string() : list.Text(list.Count() - 1);
    };
    EXPECT_EQ(lineOf(), "Atmosphere: no given-mode wind speed or direction sensors are present.");
    // A vane gives direction but not speed, so the warning narrows to the missing speed.
    new TWindSensorDouble(Project.get(), KindCode(TKind::WindVane), 3.0);
    EXPECT_EQ(lineOf(), "Atmosphere: no given-mode wind speed sensors are present.");
    // The speed sensor is still missing here. The warning goes away because the checks are
    // switched off.
    Project->Atmosphere->SensorChecks = false;
    EXPECT_EQ(lineOf(), "");
}

// ---- A headless run ---------------------------------------------------------------------------------

// Steps are due while the recorder still has values to give.
class TStepSource : public TDataSources
{
public:
    // The clock asks this to learn whether another step is due. The recorder counts Remaining down
    // once per step, so a value of 3 gives three steps.
    bool AnyGeneratorRunning() const override { return Remaining > 0; }
    int Remaining = 0;
};

// Feeds the model at pass 2 of each step, the way a data device would (a step is due while it has
// values left), and records its results at pass 36, the way an output device would.
class TRunRecorder : public TMapObject
{
public:
    // A copy of the model's values at the end of a step, taken because the next step overwrites
    // them in the model.
    struct TResult
    {
        double UStar;
        double L;
        double TStar;
        double Zo;
        double Direction;
        bool Valid;
    };

    // The recorder keeps a reference to the step source and changes its count, so both sides see
    // the same number.
    TRunRecorder(TProject* project, TMOSurfaceLayerModel* model, TStepSource& steps)
        : TMapObject(project), Model(model), Steps(steps)
    {
        Kind = 201;
        AddToProject(true);
    }
    // Pass 2 comes before the model's calculation and pass 36 after it, so the values fed in a
    // step are the ones behind the results recorded in that step.
    void OnClockEvent(float, uint8_t pass) override
    {
        if (pass == 2) {
            // Calling an empty std::function throws, so a recorder without a feed skips this.
            if (Feed)
                Feed(Step);
            // Raised after the feed, so the feed sees 0 in the first step. Step counts the steps
            // begun and Results the steps that reached pass 36. They differ when a step is cut
            // short.
            ++Step;
            // Counting down already in pass 2 lets the run end even if later passes of the step
            // never come.
            --Steps.Remaining;
        } else if (pass == 36) {
            Results.push_back(
                {Model->UStar, Model->MOLength, Model->TStar, Model->Zo, Model->GetWindDirection(), Model->IsValid()});
        }
    }

    TMOSurfaceLayerModel* Model;
    TStepSource& Steps;
    std::function<void(std::size_t step)> Feed;
    std::vector<TResult> Results;
    std::size_t Step = 0;
};

class TMOSurfaceLayerModelRunTest : public AtmosphereFixture
{
protected:
    // Creates the recorder in the project, gives it the feed and sets the number of steps. Call it
    // before Run, since with Remaining at 0 no step is due.
    TRunRecorder& Recorder(int steps, std::function<void(std::size_t)> feed)
    {
        auto* recorder = new TRunRecorder(Project.get(), Model, Steps);
        recorder->Feed = std::move(feed);
        Steps.Remaining = steps;
        return *recorder;
    }
    // Declared before the scope that refers to it: members are built in this order and destroyed
    // in reverse, so the scope never outlives its source.
    TStepSource Steps;
    DataSourcesScope SourcesScope{Steps};
};

TEST_F(TMOSurfaceLayerModelRunTest, DirectlySpecifiedValuesGiveTheScalesEveryStep)
{
    struct TInput
    {
        double UStar;
        double L;
        double Direction;
    };
    // An unstable, a nearly neutral and a stable case. The third direction, 7.0, lies beyond a
    // full turn and must be reported as 7.0 - 6.2832 = 0.7168.
    const std::vector<TInput> inputs = {{0.3, -10.0, 0.5}, {0.5, 100000.0, 1.0}, {0.2, 40.0, 7.0}};
    TRunRecorder& recorder = Recorder(3, [&](std::size_t step) {
        Model->SetUStar(inputs[step].UStar);
        Model->SetMOLength(inputs[step].L);
        Model->SetDirection(inputs[step].Direction);
    });
    Project->Clock->Run();
    // The sizes must match before the loop uses one index for both vectors.
    ASSERT_EQ(recorder.Results.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const TInput& in = inputs[i];
        // For the first input T* is 0.3 * 0.3 * 293.15 / (3.9224 * -10) = -0.673. T* takes the
        // sign of L.
        const TRunRecorder::TResult& out = recorder.Results[i];
        EXPECT_TRUE(out.Valid) << i;
        EXPECT_DOUBLE_EQ(out.UStar, in.UStar);
        EXPECT_DOUBLE_EQ(out.L, in.L);
        EXPECT_DOUBLE_EQ(out.Zo, 0.01);
        // The screen temperature of 20 C: T* = u*^2 (293.15) / (3.9224 L).
        EXPECT_NEAR(out.TStar, in.UStar * in.UStar * 293.15 / (3.9224 * in.L), 1e-12) << i;
        EXPECT_NEAR(out.Direction, std::fmod(in.Direction, 2 * std::numbers::pi), 1e-15);
    }
    EXPECT_EQ(Project->Clock->StepCount, 3);
    EXPECT_EQ(Session().Program.LastErrorCode, 0);
}

TEST_F(TMOSurfaceLayerModelRunTest, NoWindLeavesTheStepNotValidAndTheRunGoesOn)
{
    auto* anemometer = new TWindSensorDouble(Project.get(), KindCode(TKind::StandardAnemometer), 10.0);
    // Source 1 makes the model work out the friction velocity from the chosen anemometer, so
    // nothing sets it directly in this test.
    Model->SetActiveParameterSource(1);
    Model->SetUStarSensor(anemometer);
    // The first step reads no wind, the next ones 5 m/s.
    TRunRecorder& recorder = Recorder(3, [&](std::size_t step) { anemometer->Speed = step == 0 ? 0.0 : 5.0; });
    Project->Clock->Run();
    // Three results mean that the step without wind still reached pass 36. Calm air leaves the
    // result not valid but is no run-time error, unlike the failing sensor in the next test.
    ASSERT_EQ(recorder.Results.size(), 3u);
    EXPECT_FALSE(recorder.Results[0].Valid);
    EXPECT_TRUE(recorder.Results[1].Valid);
    // Close to the neutral log law at 10 m with Zo of 0.01: 0.4 * 5 / ln(1000) = 0.28953.
    EXPECT_NEAR(recorder.Results[1].UStar, 0.28951, 1e-5);
    EXPECT_TRUE(recorder.Results[2].Valid);
    EXPECT_EQ(Project->Clock->StepCount, 3);
    EXPECT_EQ(Session().Program.LastErrorCode, 0);
}

TEST_F(TMOSurfaceLayerModelRunTest, AFailedStatisticsSourceCutsEveryStepShortWithError23)
{
    // The selected wind statistics sensor calculates sigma w itself: it cannot give it.
    auto* statistics = new TWindSensorDouble(Project.get(), KindCode(TKind::WindStatisticsSensor), 3.0);
    // Index 2 stands for sigma w among the double's statistics. Marking it unknown makes the
    // sensor fail when the model asks for it.
    statistics->Unknown[2] = true;
    Model->SetSigmaWSensor(statistics);
    // Choosing the sensor has to switch the source as well. Otherwise the model would not read the
    // sensor and the run would not fail.
    ASSERT_EQ(Model->SigmaWSource, 1);
    TRunRecorder& recorder = Recorder(3, [&](std::size_t step) { Model->SetUStar(0.3 + 0.1 * double(step)); });
    Project->Clock->Run();
    EXPECT_EQ(Session().Program.LastErrorCode, 23);
    EXPECT_EQ(GetLastProjectErrorText(), "unspecified run-time error occurred;");
    // Each step stops at the pass of the failure: nothing after pass 5 runs, and the next step comes
    // only because the data go on.
    EXPECT_TRUE(recorder.Results.empty());
    // The recorder had its pass 2 in all three steps, but no step got as far as pass 36.
    EXPECT_EQ(recorder.Step, 3u);
    EXPECT_FALSE(Session().Project.StepCompleted);
    EXPECT_FALSE(Model->IsValid());
    EXPECT_FALSE(Model->StatisticsValid);
}

// ---- Saving and opening -----------------------------------------------------------------------------

class TAtmospherePersistenceTest : public AtmosphereFixture
{
protected:
    // Writes the project to memory, destroys it and reads it back. The checks on the way are
    // EXPECT because ASSERT needs a function that returns nothing. A failed read shows in the
    // returned pointer or in its LoadOK, which the caller has to check.
    std::unique_ptr<TProject> SaveAndOpen()
    {
        std::stringstream file;
        EXPECT_TRUE(WriteProjectToStream(*Project, file));
        // The model belongs to the project destroyed on the next line, so the pointer is dropped
        // first.
        Model = nullptr;
        // The old project goes before the new one is read, because both would use the one list
        // that MapObjectList gives.
        Project.reset();
        file.seekg(0);
        return ReadProjectFromStream(file);
    }
};

TEST_F(TAtmospherePersistenceTest, ANewProjectSavesAndOpensWithItsAtmosphere)
{
    Model->SetStabilityMode(2);
    Model->SetPGClass(1);
    Model->SetUStar(0.42);
    Model->SetDirection(1.25);
    Model->SetUStarSensor(Project->MapGrid); // any object: the list is stored by object id
    // Set directly to get a list of two, so the check after opening can also see whether the order
    // is kept.
    Model->DirectionSensors = {Project->Compass, Project->MapGrid};
    // Copies of the values that the test does not set itself. The model they come from no longer
    // exists when they are compared.
    struct
    {
        double MOLength, Zo, InverseZo, RichardsonHeight, SigmaW2, CovarianceVW;
        bool StabilitySpecified, AutoParameterSources;
        int8_t ActiveParameterSource;
        uint8_t SigmaUChannelComputed;
    } const saved{Model->MOLength,
                  Model->Zo,
                  Model->InverseZo,
                  Model->RichardsonHeight,
                  Model->SigmaW2,
                  Model->CovarianceVW,
                  Model->StabilitySpecified,
                  Model->AutoParameterSources,
                  Model->ActiveParameterSource,
                  Model->SigmaUChannelComputed};
    // The ids are kept and not the pointers, since opening creates new objects that carry the
    // stored ids.
    const int32_t gridId = Project->MapGrid->ObjectId;
    const int32_t compassId = Project->Compass->ObjectId;
    const int objectCount = MapObjectList().Count();

    Project = SaveAndOpen();
    ASSERT_NE(Project, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    // An equal count shows that no object was lost and that opening did not add default objects
    // beside the stored ones.
    EXPECT_EQ(MapObjectList().Count(), objectCount);
    TAtmosphere* atmosphere = Project->Atmosphere;
    ASSERT_NE(atmosphere, nullptr);
    // The file stores ids, so each of these links has to be resolved again on opening. The casts
    // bring the different classes to one base type for the loop.
    for (const TMapObject* link : {static_cast<const TMapObject*>(atmosphere->PointPlatform),
                                   static_cast<const TMapObject*>(atmosphere->ConcentrationField),
                                   static_cast<const TMapObject*>(atmosphere->MoistureField),
                                   static_cast<const TMapObject*>(atmosphere->PressureField),
                                   static_cast<const TMapObject*>(atmosphere->RadiationField),
                                   static_cast<const TMapObject*>(atmosphere->SoundField),
                                   static_cast<const TMapObject*>(atmosphere->TemperatureField),
                                   static_cast<const TMapObject*>(atmosphere->WindField),
                                   static_cast<const TMapObject*>(atmosphere->SurfaceLayerModel)})
        EXPECT_NE(link, nullptr);
    EXPECT_EQ(atmosphere->WindField->Atmosphere, atmosphere);
    EXPECT_EQ(atmosphere->WindModel, atmosphere->SurfaceLayerModel);

    const TMOSurfaceLayerModel& model = *atmosphere->SurfaceLayerModel;
    EXPECT_EQ(model.Name, "Surface Layer Model");
    EXPECT_EQ(model.StabilityMode, 2);
    EXPECT_EQ(model.PGClass, 1);
    EXPECT_DOUBLE_EQ(model.MOLength, saved.MOLength);
    EXPECT_DOUBLE_EQ(model.UStar, 0.42);
    EXPECT_DOUBLE_EQ(model.Direction, 1.25);
    EXPECT_DOUBLE_EQ(model.Zo, saved.Zo);
    EXPECT_DOUBLE_EQ(model.InverseZo, saved.InverseZo);
    EXPECT_DOUBLE_EQ(model.RichardsonHeight, saved.RichardsonHeight);
    EXPECT_DOUBLE_EQ(model.SigmaW2, saved.SigmaW2);
    EXPECT_DOUBLE_EQ(model.CovarianceVW, saved.CovarianceVW);
    EXPECT_EQ(model.StabilitySpecified, saved.StabilitySpecified);
    EXPECT_EQ(model.AutoParameterSources, saved.AutoParameterSources);
    EXPECT_EQ(model.ActiveParameterSource, saved.ActiveParameterSource);
    EXPECT_EQ(model.SigmaUChannelComputed, saved.SigmaUChannelComputed);
    ASSERT_EQ(model.UStarSensors.size(), 1u);
    EXPECT_EQ(model.UStarSensors[0]->ObjectId, gridId);
    ASSERT_EQ(model.DirectionSensors.size(), 2u);
    EXPECT_EQ(model.DirectionSensors[0]->ObjectId, compassId);
    EXPECT_EQ(model.DirectionSensors[1]->ObjectId, gridId);
    // A list that was empty when saved must come back empty, not with a null entry.
    EXPECT_TRUE(model.SigmaUSensors.empty());
    ASSERT_EQ(model.GetChannelCount(), 10);
    // The channels are built anew on opening, and the tenth, index 9, must again be the one for
    // the Monin-Obukhov length.
    EXPECT_EQ(model.GetModelChannel(TMOSurfaceLayerModel::MOLengthChannelIndex), model.GetChannel(9));
    // The channel holds the address of a flag in its model. It must be the opened model's flag,
    // because the old one was freed with the old project.
    EXPECT_EQ(model.GetModelChannel(TMOSurfaceLayerModel::UStarChannelIndex)->GivenFlagPointer(),
              &model.UStarChannelComputed);

    // Its results are not current after opening (1/L and the corrections at Zo are not stored); the
    // first calculation derives them again.
    EXPECT_FALSE(model.IsValid());
    atmosphere->SurfaceLayerModel->Calculate(0.0f);
    EXPECT_TRUE(model.IsValid());
    // The friction velocity was given directly, so calculating must not replace it.
    EXPECT_DOUBLE_EQ(model.UStar, 0.42);
    EXPECT_DOUBLE_EQ(model.InverseL, 1.0 / saved.MOLength);
}

// The bytes of the model's record alone, read back as a second model of the project.
class TModelRecordTest : public AtmosphereFixture
{
protected:
    // Writes the signature and one object, the shortest stream that ReadProject can take in.
    std::string WriteModel()
    {
        std::stringstream out;
        TProjectStream stream(Project.get(), out);
        stream.WriteSignature();
        stream.WriteObject(*Model);
        return out.str();
    }
    // Reads the bytes as a second model in the same project, beside the one they were written
    // from. The result can be non-null even when streamOk is false, because the pointer is set
    // before the whole stream has been judged.
    TMOSurfaceLayerModel* ReadModel(const std::string& bytes, bool& streamOk)
    {
        std::stringstream in(bytes);
        TProjectStream stream(Project.get(), in);
        TMOSurfaceLayerModel* read = nullptr;
        bool loadOK = true;
        stream.ReadProject(
            [&](TProjectStream& s, uint8_t) {
                // The kind byte is ignored because the stream holds nothing but a model.
                read = new TMOSurfaceLayerModel(s.Project, s);
                return true;
            },
            loadOK);
        // Either flag can report a failure, so both have to hold.
        streamOk = stream.Ok && loadOK;
        return read;
    }
};

TEST_F(TModelRecordTest, AListCountBeyondItsIdsFailsTheLoad)
{
    Model->SetUStarSensor(Project->MapGrid);
    std::string bytes = WriteModel();
    // Field 72 of class 52: '*', key 10472 (E8 28), length 4, then the count 1.
    const std::string countField{'\x2A', '\xE8', '\x28', '\x04', '\x01', '\x00', '\x00', '\x00'};
    // Finds the field by its bytes, so the test does not depend on where in the record it stands.
    const std::size_t at = bytes.find(countField);
    ASSERT_NE(at, std::string::npos);
    bool ok = false;
    // Reads the undamaged bytes first, which shows that the failures below come from the changed
    // bytes.
    ASSERT_NE(ReadModel(bytes, ok), nullptr);
    EXPECT_TRUE(ok);
    // The count begins after the mark, the two key bytes and the length, at offset 4, lowest byte
    // first.
    bytes[at + 4] = '\x05'; // five ids announced, one stored
    TMOSurfaceLayerModel* damaged = ReadModel(bytes, ok);
    EXPECT_FALSE(ok);
    // A failed load may give no model. If it gives one, the list must be empty and not partly
    // filled.
    if (damaged != nullptr) {
        EXPECT_TRUE(damaged->UStarSensors.empty());
    }
    // Offset 7 is the highest byte of the count and holds the sign bit. With the 5 still in the
    // lowest byte the count reads as -2147483643.
    bytes[at + 7] = '\x80'; // a negative count
    ReadModel(bytes, ok);
    EXPECT_FALSE(ok);
}

TEST_F(TModelRecordTest, AnIdThatNoObjectHasFailsTheLinks)
{
    auto* sensor = new TWindSensorDouble(Project.get(), KindCode(TKind::WindVane), 2.0);
    Model->SetDirectionSensor(sensor);
    const std::string bytes = WriteModel();
    // Deleted after the bytes were written, so they hold an id that no object has any more.
    Project->DeleteObject(sensor, true);
    bool ok = false;
    TMOSurfaceLayerModel* read = ReadModel(bytes, ok);
    ASSERT_NE(read, nullptr);
    // Reading succeeds because it takes in the bare ids. They are looked up in ResolveLinks, and
    // the failure then shows in the project's LoadOK and not in the stream.
    ASSERT_TRUE(ok);
    read->ResolveLinks();
    EXPECT_FALSE(Project->LoadOK);
}

} // namespace
} // namespace vortisan::test
