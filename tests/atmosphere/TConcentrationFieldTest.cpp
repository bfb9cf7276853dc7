// The concentration field: creation and deletion of the dispersion models as sources and sensors come
// and go, the models' run at pass 29, the tracer tables with error 107, the reset request, the
// mixing-ratio question and the stream record.
#include "FieldFixtures.h"
#include "dispersion/LSAlgebraTestDoubles.h"

#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "dispersion/TModelStandIn.h"
#include "project/TTracerSpecies.h"
#include "platforms/TPointPlatform.h"
#include "project/TClock.h"
#include "project/TProjectFile.h"

namespace vortisan::test {
namespace {

// A model of the backward model's kind that records what it is asked to calculate.
class TRecordingBackwardModel : public TModelStandIn
{
public:
    // Takes the real backward model's kind code, so the concentration field and the count by kind
    // treat it as that model.
    explicit TRecordingBackwardModel(TProject* project)
        : TModelStandIn(project, KindCode(TKind::BackwardLSModel), 3, ClockedKindCode::BackwardModel,
                        "Backward LS Model")
    {
        AddToProject(true);
    }
};

class TConcentrationFieldTest : public FieldFixture
{
protected:
    // Which of backward model, forward model and algebra engine exist, as linked and as objects.
    std::string Models()
    {
        // Gives one letter for each linked model, so "FE" means forward model and engine. On the
        // way it checks the links against the map: a link with no object behind it, or a single
        // object without its link, fails the calling test.
        const TConcentrationField& field = Concentration();
        EXPECT_EQ(field.BackwardModel != nullptr, CountOfKind(11) == 1);
        EXPECT_EQ(field.ForwardModel != nullptr, CountOfKind(12) == 1);
        EXPECT_EQ(field.AlgebraEngine != nullptr, CountOfKind(13) == 1);
        EXPECT_LE(CountOfKind(11) + CountOfKind(12) + CountOfKind(13), 3);
        return std::string(field.BackwardModel != nullptr ? "B" : "") + (field.ForwardModel != nullptr ? "F" : "") +
            (field.AlgebraEngine != nullptr ? "E" : "");
    }
    // The field's links as the classes they are in this build.
    static TBGConcentrationSensor* BackgroundOf(const TConcentrationField& field)
    {
        // Gives null if the link is empty or holds another class.
        return dynamic_cast<TBGConcentrationSensor*>(field.BackgroundSensor);
    }
    static TModelStandIn* StandIn(TModel* model) { return dynamic_cast<TModelStandIn*>(model); }
    // Puts a test background sensor with chosen species users in place of the project's.
    TTestBackgroundSensor* ReplaceBackgroundSensor()
    {
        // Deleting the old sensor has to clear the field's link before the new one is put in. The
        // link is then set by hand.
        Delete(Concentration().BackgroundSensor);
        EXPECT_EQ(Concentration().BackgroundSensor, nullptr);
        auto* sensor =
            new TTestBackgroundSensor(Project.get(), dynamic_cast<TPointPlatform*>(Atmosphere().PointPlatform));
        Concentration().BackgroundSensor = sensor;
        return sensor;
    }
    std::string ErrorLine()
    {
        // Gives the field's error text, or an empty string if there is none. The line must name
        // the atmosphere as its object, although the field reports it.
        TStringList errors;
        Concentration().AppendErrorMessages(errors);
        EXPECT_LE(errors.Count(), 1u);
        if (errors.Count() == 1) {
            EXPECT_EQ(errors[0].Object, &Atmosphere());
        }
        return errors.Empty() ? std::string() : errors.Text(0);
    }
};

TEST_F(TConcentrationFieldTest, ANewFieldHasItsBackgroundSensorAndNoModels)
{
    TConcentrationField& field = Concentration();
    EXPECT_EQ(field.Kind, 60);
    EXPECT_EQ(field.Name, "Concentration Field");
    EXPECT_TRUE(field.InUse);
    EXPECT_FALSE(field.AdjustForSensorHeight);
    ASSERT_NE(field.BackgroundSensor, nullptr);
    // The background sensor belongs on the atmosphere's point platform. The reset test below moves
    // it away and expects it back.
    EXPECT_EQ(BackgroundOf(field)->GetPlatformObject(), Atmosphere().PointPlatform);
    EXPECT_EQ(CountOfKind(25), 1);
    // A model appears when a source or sensor needs it, so a new project has none.
    EXPECT_EQ(Models(), "");
    EXPECT_FALSE(field.ErrorCodes.Has(107));
    EXPECT_FALSE(field.UsesMixingRatioUnits());
}

TEST_F(TConcentrationFieldTest, ModelsFollowTheSourcesAndSensors)
{
    struct Step
    {
        const char* What;
        std::function<void()> Act;
        const char* Models;
    };
    // The actions capture these pointers by reference and hand them on from one step to the next,
    // so they are declared before the table.
    TTestSource* point = nullptr;
    TTestSource* area = nullptr;
    TTestConcentrationSensor* sensor = nullptr;
    // The steps build on each other and cannot be reordered. A point source calls for the forward
    // model and an area source for the backward model. Either of them, or an LS sensor, calls for
    // the engine.
    const Step steps[] = {
        {"first point source", [&] { point = new TTestSource(Project.get(), KindCode(TKind::PointSource)); }, "FE"},
        {"second point source", [&] { new TTestSource(Project.get(), KindCode(TKind::PointSource)); }, "FE"},
        {"first area source", [&] { area = new TTestSource(Project.get(), KindCode(TKind::SourceColor)); }, "BFE"},
        {"one of two point sources deleted", [&] { Delete(point); }, "BFE"},
        {"last point source disabled",
         [&] {
             // The earlier step freed the object point led to, so the remaining point source is
             // looked up on the map before it is used.
             for (TMapObject* object : std::vector<TMapObject*>(MapObjectList().Items()))
                 if (object->Kind == KindCode(TKind::PointSource))
                     point = static_cast<TTestSource*>(object);
             // A disabled source counts as no source, so the forward model goes although the
             // object is still there.
             point->SetEnabled(false);
         },
         "BE"},
        {"point source enabled again", [&] { point->SetEnabled(true); }, "BFE"},
        {"point source deleted", [&] { Delete(point); }, "BE"},
        {"area source deleted", [&] { Delete(area); }, ""},
        {"LS concentration sensor",
         [&] {
             // The sensor needs the engine but neither of the models. Disabling it later keeps the
             // engine, unlike disabling a source. The engine goes when the sensor is deleted.
             sensor = new TTestConcentrationSensor(Project.get(), {{0, 1}});
         },
         "E"},
        {"point source beside the sensor",
         [&] { point = new TTestSource(Project.get(), KindCode(TKind::PointSource)); }, "FE"},
        {"point source deleted beside the sensor", [&] { Delete(point); }, "E"},
        {"sensor disabled", [&] { sensor->SetEnabled(false); }, "E"},
        {"sensor deleted", [&] { Delete(sensor); }, ""},
    };
    for (const Step& step : steps) {
        step.Act();
        EXPECT_EQ(Models(), step.Models) << step.What;
    }
}

TEST_F(TConcentrationFieldTest, ModelsAreCreatedOnlyWhileChangesAreNotedButAlwaysDeleted)
{
    // With changes not noted, new sources and sensors create no models, which leaves the map with
    // a source but nothing to calculate it.
    Project->NotifyChanges = false;
    auto* point = new TTestSource(Project.get(), KindCode(TKind::PointSource));
    new TTestConcentrationSensor(Project.get(), {{0, 1}});
    EXPECT_EQ(Models(), "");
    Project->NotifyChanges = true;
    // Turning notes back on does not make up for the missed creation. The source has to change
    // once more before the models appear.
    point->SetEnabled(false);
    point->SetEnabled(true);
    EXPECT_EQ(Models(), "FE");
    Project->NotifyChanges = false;
    // Deletion does not depend on the notes, so the forward model goes at once even now.
    point->SetEnabled(false);
    EXPECT_EQ(Models(), "E"); // the sensor keeps the engine
}

TEST_F(TConcentrationFieldTest, TheModelIconsStandInARowAfterTheWindModel)
{
    // The area source comes first, so the backward model is created before the forward model. The
    // places still follow the fixed order: engine, backward model, forward model, 35 pixels apart.
    new TTestSource(Project.get(), KindCode(TKind::SourceColor));
    new TTestSource(Project.get(), KindCode(TKind::PointSource));
    const TConcentrationField& field = Concentration();
    ASSERT_EQ(Models(), "BFE");
    EXPECT_EQ(Model().Position, (TPoint{115, 5}));
    EXPECT_EQ(field.AlgebraEngine->Position, (TPoint{150, 5}));
    EXPECT_EQ(field.BackwardModel->Position, (TPoint{185, 5}));
    EXPECT_EQ(field.ForwardModel->Position, (TPoint{220, 5}));
}

TEST_F(TConcentrationFieldTest, PassTwentyNineRunsTheModelsInOrderAndTakesTheEnginesValidity)
{
    TConcentrationField& field = Concentration();
    new TTestSource(Project.get(), KindCode(TKind::SourceColor));
    new TTestSource(Project.get(), KindCode(TKind::PointSource));
    ASSERT_EQ(Models(), "BFE");
    // A backward model that only records its calls: the real one needs a surface layer to run.
    Delete(field.BackwardModel);
    // Deleting the model cleared the link, so it is set by hand. The area source still on the map
    // justifies a backward model.
    field.BackwardModel = new TRecordingBackwardModel(Project.get());
    ASSERT_EQ(Models(), "BFE");
    std::vector<uint8_t> log;
    // The recording model and the engine's inputs write to the same log, so the order of the
    // entries is the order of the calls across both.
    StandIn(field.BackwardModel)->CallLog = &log;
    // The engine fetches the background sensor first whether it calculates or clears its results.
    auto inputs = std::make_unique<TLSTestInputs>();
    inputs->Log = &log;
    dynamic_cast<TLSAlgebraEngine*>(field.AlgebraEngine)->SetInputs(std::move(inputs));
    // The test calls OnClockEvent itself, outside a run, so the gate that is open during a step
    // has to be opened here.
    Project->Clock->PassEventsOn = true; // as in a step

    // The pass before must do nothing, which ties the run to pass 29.
    field.OnClockEvent(12.0f, 28);
    EXPECT_TRUE(log.empty());
    field.OnClockEvent(12.0f, 29);
    // The backward model runs (11); the forward model, with no LS sensor on the map, is not ready and stays
    // invalid, so the engine is not ready either and clears its results (13).
    EXPECT_EQ(log, (std::vector<uint8_t>{11, 13}));
    EXPECT_FALSE(field.ForwardModel->IsValid());
    EXPECT_FALSE(field.Valid);
    // The engine's validity passes to the field as soon as it is set, with no further pass.
    field.AlgebraEngine->SetValid(true);
    EXPECT_TRUE(field.Valid);

    // While the clock holds the pass events back, nothing runs.
    log.clear();
    // Made invalid again before the gate closes, so the engine has work outstanding and an empty
    // log is due to the gate.
    field.AlgebraEngine->SetValid(false);
    Project->Clock->PassEventsOn = false;
    field.OnClockEvent(13.0f, 29);
    EXPECT_TRUE(log.empty());
    Project->Clock->PassEventsOn = true;

    // Without an engine the field is valid after the pass.
    Delete(field.AlgebraEngine);
    EXPECT_EQ(field.AlgebraEngine, nullptr);
    field.ForwardModel->SetValid(false);
    log.clear();
    // Set to false first, so that the true below can come only from the pass.
    field.SetValid(false);
    field.OnClockEvent(14.0f, 29);
    EXPECT_EQ(log, (std::vector<uint8_t>{11}));
    // The forward model is still invalid, so the field does not look at it when there is no
    // engine.
    EXPECT_TRUE(field.Valid);
}

TEST_F(TConcentrationFieldTest, AModelDeletedElsewhereLeavesNoLinkBehind)
{
    TConcentrationField& field = Concentration();
    new TTestSource(Project.get(), KindCode(TKind::PointSource));
    ASSERT_EQ(Models(), "FE");
    // Deletes the model through the project and not through the field, which has to notice and
    // clear its own link.
    Delete(field.ForwardModel);
    EXPECT_EQ(field.ForwardModel, nullptr);
    field.OnClockEvent(1.0f, 29); // would reach a freed model otherwise
    EXPECT_EQ(Models(), "E");
}

TEST_F(TConcentrationFieldTest, ZeroMolecularWeightsOfUsedGasesRaiseError107)
{
    TConcentrationField& field = Concentration();
    // The project's own sensor is replaced by one whose count of users per tracer the test can
    // set.
    TTestBackgroundSensor* background = ReplaceBackgroundSensor();
    background->Users[37] = 1; // a point source emits Gas1
    // Writing to Users tells nobody, so the change is announced by hand and the field checks the
    // weights again.
    background->MarkChanged(TBackgroundSensorReadout::SpeciesAddedOrRemoved);
    EXPECT_TRUE(field.ErrorCodes.Has(107));
    EXPECT_EQ(ErrorLine(), "TAtmosphere: the following tracer(s) have specified molecular weights of zero: Gas1");

    // The number of users does not matter beyond being above zero: each tracer is listed once.
    background->Users[38] = 2;
    background->Users[45] = 1; // a particulate needs no molecular weight
    field.SetTracerName(38, "Ethene");
    EXPECT_EQ(ErrorLine(),
              "TAtmosphere: the following tracer(s) have specified molecular weights of zero: Gas1, Ethene");

    field.SetMolecularWeight(37, 44.0);
    field.SetMolecularWeight(38, 0.5); // counts as zero
    // Giving Gas1 a weight takes it off the list while the error stays for the other tracer.
    EXPECT_EQ(ErrorLine(), "TAtmosphere: the following tracer(s) have specified molecular weights of zero: Ethene");
    field.SetMolecularWeight(38, 28.05);
    EXPECT_FALSE(field.ErrorCodes.Has(107));
    EXPECT_EQ(ErrorLine(), "");
    // The setters also select the tracer they changed, here the last one set.
    EXPECT_EQ(field.CurrentChannelIndex, 38);
    EXPECT_TRUE(field.ChangeCodes.Has(TConcentrationField::MolecularWeightChanged));
    EXPECT_TRUE(field.ChangeCodes.Has(TConcentrationField::TracerNameChanged));
}

TEST_F(TConcentrationFieldTest, OnlyTheUserTracersTakeNamesAndWeights)
{
    TConcentrationField& field = Concentration();
    // Tracers 0 to 36 have fixed names and weights, and 37 to 51 belong to the user. Index 36, the
    // last fixed one, and index 51, the last of the table, are the edges tried here.
    field.SetMolecularWeight(5, 99.0);
    field.SetTracerName(36, "Xylene");
    EXPECT_DOUBLE_EQ(MolecularWeights()[5], 76.14);
    EXPECT_EQ(TracerNames()[36], "p-Xylene (C8H10)");
    EXPECT_FALSE(field.ChangeCodes.Has(TConcentrationField::MolecularWeightChanged));
    // Indexes just past either end of the table, 52 and -1, must be ignored and write nothing.
    field.SetMolecularWeight(52, 1.0);
    field.SetTracerName(-1, "x");
    field.SetMolecularWeight(51, 7.5);
    field.SetTracerName(51, "Soot");
    EXPECT_DOUBLE_EQ(MolecularWeights()[51], 7.5);
    EXPECT_EQ(TracerNames()[51], "Soot");
}

TEST_F(TConcentrationFieldTest, TheTracerTablesStartFromTheDefaults)
{
    EXPECT_EQ(TracerNames()[0], "Tracer");
    EXPECT_EQ(TracerNames()[20], "1,3 Butadiene (C4H6)");
    EXPECT_EQ(TracerNames()[37], "Gas1");
    EXPECT_EQ(TracerNames()[51], "Particulate10");
    EXPECT_DOUBLE_EQ(MolecularWeights()[0], 28.964);
    EXPECT_DOUBLE_EQ(MolecularWeights()[33], 92.13);
    EXPECT_DOUBLE_EQ(MolecularWeights()[36], 106.16);
    EXPECT_DOUBLE_EQ(MolecularWeights()[37], 0.0);

    // Changes the tables so that the new project has something to undo. They are reached through
    // free functions and not through the project, so they could otherwise carry over.
    Concentration().SetTracerName(37, "Ethene");
    Concentration().SetMolecularWeight(37, 28.05);
    // A new project returns to the defaults.
    Project.reset();
    Project = std::make_unique<TProject>(640, 480);
    EXPECT_EQ(TracerNames()[37], "Gas1");
    EXPECT_DOUBLE_EQ(MolecularWeights()[37], 0.0);
    Concentration().SetTracerName(37, "Ethene");
    // Resets the tables directly, with the project still open, to show that no new project is
    // needed for it.
    ResetTracerTables();
    EXPECT_EQ(TracerNames()[37], "Gas1");
}

TEST_F(TConcentrationFieldTest, SavedAndReadBackUnchanged)
{
    TConcentrationField& field = Concentration();
    field.SetAdjustForSensorHeight(true);
    field.SetTracerName(37, "Ethene");
    field.SetTracerName(51, "Soot");
    field.SetMolecularWeight(37, 28.05);
    field.SetMolecularWeight(45, 1.5);
    // Copies, since the reset below changes the tables themselves.
    const TTracerNameTable names = TracerNames();
    const TMolecularWeightTable weights = MolecularWeights();

    const std::string record = WriteObjectRecord(field);
    // Without this the tables would still hold the changed values, and the comparison would pass
    // even if the record stored nothing.
    ResetTracerTables();
    bool ok = false;
    TConcentrationField* copy = ReadRecord<TConcentrationField>(record, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Kind, 60);
    EXPECT_TRUE(copy->AdjustForSensorHeight);
    EXPECT_EQ(copy->BackgroundSensor, nullptr); // links come with ResolveLinks
    EXPECT_EQ(TracerNames(), names);
    EXPECT_EQ(MolecularWeights(), weights);
    copy->ResolveLinks();
    // The copy is read into the same project, so the stored id leads it to the very sensor the
    // original uses.
    EXPECT_EQ(copy->BackgroundSensor, field.BackgroundSensor);
    // Removes the second field, so the project ends with its one concentration field.
    Delete(copy);
}

TEST_F(TConcentrationFieldTest, AProjectSavedAndOpenedKeepsTheTablesAndFindsItsModelsAgain)
{
    TConcentrationField& before = Concentration();
    // The models are linked by hand with no source on the map. The file therefore holds models
    // that the rules would not have created.
    before.BackwardModel = new TBackwardLSModel(Project.get());
    before.ForwardModel = new TForwardLSModel(Project.get());
    before.AlgebraEngine = new TLSAlgebraEngine(Project.get());
    before.SetAdjustForSensorHeight(true);
    before.SetTracerName(40, "Ethene");
    before.SetMolecularWeight(40, 28.05);
    ASSERT_EQ(Models(), "BFE");
    std::stringstream file;
    ASSERT_TRUE(WriteProjectToStream(*Project, file));
    Project.reset();
    // The tables return to the defaults when the project goes: tracer 37 is Gas1, so 40 is Gas4.
    // The name found after opening must then come from the file.
    EXPECT_EQ(TracerNames()[40], "Gas4");

    file.seekg(0);
    Project = ReadProjectFromStream(file);
    ASSERT_NE(Project, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    TConcentrationField& field = Concentration();
    EXPECT_TRUE(field.AdjustForSensorHeight);
    EXPECT_EQ(TracerNames()[40], "Ethene");
    EXPECT_DOUBLE_EQ(MolecularWeights()[40], 28.05);
    // A tracer that was not changed keeps its default weight through saving and opening.
    EXPECT_DOUBLE_EQ(MolecularWeights()[1], 16.0431);
    // The reset of an opened project drops the backward model that no area source needs.
    EXPECT_EQ(Models(), "FE");
    ASSERT_NE(field.BackgroundSensor, nullptr);
    EXPECT_EQ(BackgroundOf(field)->GetPlatformObject(), Atmosphere().PointPlatform);
    // The temperature field's channel link has to lead to the channel of the opened field.
    EXPECT_EQ(Temperature().Channel, Temperature().GetChannel(0));
}

TEST_F(TConcentrationFieldTest, ARecordWithoutItsTracerNamesFailsAndLeavesTheTablesAlone)
{
    TConcentrationField& field = Concentration();
    TMolecularWeightTable weights;
    // A weight of 7.0 differs from the defaults checked below, so a table taken over too early
    // would show.
    weights.fill(7.0);
    // Builds the record by hand: the base class part, then the class's field 0 with the weights,
    // and nothing after it.
    const std::string record = WriteRecord([&](TProjectStream& out) {
        out.BeginObject(field.Kind);
        field.TPhysicalField::Write(out);
        out.SetClassID(TConcentrationField::ClassID);
        out.WriteStruct(0, weights);
    });
    // Starts as true, so the false below has to come from the reading.
    bool ok = true;
    TConcentrationField* copy = ReadRecord<TConcentrationField>(record, ok);
    EXPECT_FALSE(ok);
    // The weights were present and readable, but they must not be taken over without the names.
    // The two tables change together or not at all.
    EXPECT_DOUBLE_EQ(MolecularWeights()[0], 28.964);
    EXPECT_EQ(TracerNames()[37], "Gas1");
    if (copy != nullptr)
        Delete(copy);
}

TEST_F(TConcentrationFieldTest, AResetRequestPutsTheBackgroundSensorInPlace)
{
    TConcentrationField& field = Concentration();
    TMapObject* platform = Atmosphere().PointPlatform;
    auto* elsewhere = new TPointPlatform(Project.get(), nullptr);
    // Moves the sensor to another platform, so the reset has to find the existing sensor and bring
    // it back.
    BackgroundOf(field)->SetPlatform(elsewhere);
    field.OnResetRequest();
    EXPECT_EQ(BackgroundOf(field)->GetPlatformObject(), platform);

    Delete(field.BackgroundSensor);
    EXPECT_EQ(field.BackgroundSensor, nullptr);
    // With no sensor left, the same request has to create one.
    field.OnResetRequest();
    ASSERT_NE(field.BackgroundSensor, nullptr);
    EXPECT_EQ(BackgroundOf(field)->GetPlatformObject(), platform);
    // The count shows that a missing sensor is replaced once and that no second one is left
    // behind.
    EXPECT_EQ(CountOfKind(25), 1);

    // A backward model without an enabled area source goes.
    field.BackwardModel = new TBackwardLSModel(Project.get());
    field.OnResetRequest();
    EXPECT_EQ(field.BackwardModel, nullptr);
    EXPECT_EQ(CountOfKind(11), 0);
}

TEST_F(TConcentrationFieldTest, MixingRatioUnitsOfTheBackgroundOrAnEnabledSensor)
{
    TConcentrationField& field = Concentration();
    // One species in ppbv is enough to make the whole field answer yes.
    auto* sensor = new TTestConcentrationSensor(Project.get(), {{3, 2}, {4, ConcentrationUnit::Ppbv}});
    EXPECT_TRUE(field.UsesMixingRatioUnits());
    // The field's question passes over disabled sensors, while the count below still includes
    // them.
    sensor->SetEnabled(false);
    EXPECT_FALSE(field.UsesMixingRatioUnits());
    TTestBackgroundSensor* background = ReplaceBackgroundSensor();
    background->Species = {{1, ConcentrationUnit::Ppmv}};
    EXPECT_TRUE(field.UsesMixingRatioUnits());
    // The background sensor's mixing-ratio species are counted while changes are noted.
    EXPECT_EQ(CountMixingRatioNeeds(&field, true), 2); // the disabled sensor still needs its conversion
    // The difference of one is the background sensor's species, which is left out when changes are
    // not noted.
    EXPECT_EQ(CountMixingRatioNeeds(&field, false), 1);
}

TEST_F(TConcentrationFieldTest, AdjustingForSensorHeightTakesTheModelProfile)
{
    TConcentrationField& field = Concentration();
    // Set to true first, so the false below shows that the changed setting makes the results out
    // of date.
    field.SetValid(true);
    field.SetAdjustForSensorHeight(true);
    EXPECT_FALSE(field.Valid);
    EXPECT_TRUE(field.ChangeCodes.Has(TConcentrationField::SettingChanged));
    // With the adjustment on, the temperature field hands the question to the surface-layer
    // model's profile for the height asked.
    EXPECT_DOUBLE_EQ(Temperature().GetTemperatureAtHeight(10.0), Model().GetTemperatureAt(10.0));
    EXPECT_DOUBLE_EQ(Temperature().GetAbsoluteTemperature(2.0), Model().GetTemperatureAt(2.0) + 273.15);
    field.SetAdjustForSensorHeight(false);
    // With it off, the height no longer matters and the air temperature comes back as it is.
    EXPECT_DOUBLE_EQ(Temperature().GetTemperatureAtHeight(10.0), Temperature().AirTemperature);
}

TEST_F(TConcentrationFieldTest, TheSummaryIsTheBackgroundSensors)
{
    TConcentrationField& field = Concentration();
    TStringList own, background;
    // The field adds no heading or line of its own, so both lists must be equal. The check that
    // the list is not empty keeps two empty lists from passing.
    field.WriteSummary(own);
    field.BackgroundSensor->WriteSummary(background);
    EXPECT_EQ(Lines(own), Lines(background));
    EXPECT_FALSE(own.Empty());
    // With the sensor gone the field has nothing to pass on, and it must leave the list empty and
    // not reach through the cleared link.
    Delete(field.BackgroundSensor);
    TStringList none;
    field.WriteSummary(none);
    EXPECT_TRUE(none.Empty());
}

} // namespace
} // namespace vortisan::test
