// The LS model base: its settings with their warnings and errors, the channels, the file fields, error 57
// and the shared precalculated table.
#include "../mapobjects/MapObjectFixtures.h"
#include "../mapobjects/RecordRoundTrip.h"

#include "dispersion/TLSClassState.h"
#include "dispersion/TLSModel.h"
#include "project/TClock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace vortisan::test;

// An LS model of a kind no production class uses.
class TTestLSModel : public TLSModel
{
public:
    // The kind and both names are set before AddToProject, so the project takes in a complete
    // object. The expected messages in the tests below begin with this name.
    explicit TTestLSModel(TProject* project) : TLSModel(project, TPoint{10, 10})
    {
        Kind = 201;
        BaseName = Name = "LS Model";
        AddToProject(true);
    }
    // RoundTrip reads a model back through this constructor. It sets neither kind nor name: the
    // reloaded model still calls itself "LS Model" in its log line because the name comes out of
    // the record.
    TTestLSModel(TProject* project, TProjectStream& stream) : TLSModel(project, stream) { AddLoadedToProject(); }
};

// Puts a number chosen by the test in place of the memory query, so that whether the shared table
// is built does not depend on the machine the tests run on.
class TLSModelTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The lambda reads the field at the time of the call, so a test can change Memory between
        // two run starts and the next query sees the new amount.
        LSClassState().AvailableMemory = [this] { return Memory; };
    }
    // The constructor enters the model in the project, which is why the tests can drop the pointer
    // without deleting it.
    TTestLSModel* Make() { return new TTestLSModel(Project.get()); }
    // One more than 48000000, the amount at which the table test still expects no table, so by
    // default the table may be built.
    int64_t Memory = 48000001;
};

TEST_F(TLSModelTest, ParticleNumberAndTimeScaleRatioWarnAndRefuseByTheirRanges)
{
    TTestLSModel* model = Make();
    struct ParticleRow
    {
        int32_t n;
        bool warning;
    };
    // Both ends of the range belong to it: 10000 and 100000 pass, 9999 and 100001 warn. One model
    // goes through the rows in turn, so 10000 also has to clear the warning that 9999 raised.
    for (const ParticleRow& row : {ParticleRow{9999, true}, {10000, false}, {100000, false}, {100001, true}}) {
        model->SetParticleNumber(row.n);
        EXPECT_EQ(model->WarningCodes.Has(TLSModel::ParticleNumberWarning), row.warning) << row.n;
    }
    struct RatioRow
    {
        double x;
        bool warning, error;
    };
    // The limit for the warning is 0.05001, not 0.05, and 0.1 still warns where 0.1000001 is an
    // error. In no row do both codes stand together. The last row follows the error at 0.0 and
    // must clear it.
    const RatioRow ratios[] = {{0.005, true, false}, {0.05001, false, false},  {0.0500100001, true, false},
                               {0.1, true, false},   {0.1000001, false, true}, {0.0, false, true},
                               {0.02, false, false}};
    for (const RatioRow& row : ratios) {
        model->SetTimeScaleRatio(row.x);
        EXPECT_EQ(model->WarningCodes.Has(TLSModel::TimeScaleRatioWarning), row.warning) << row.x;
        EXPECT_EQ(model->ErrorCodes.Has(TLSModel::TimeScaleRatioError), row.error) << row.x;
    }
}

// Every per-group array has ten entries and the algebra averages ten groups, so the group number is 10
// and nothing else; fewer than ten particles leave groups empty (none at all divides by zero).
TEST_F(TLSModelTest, OnlyTenGroupsAndAtLeastTenParticlesAreTaken)
{
    TTestLSModel* model = Make();
    auto* sensor =
        new TTestObject(Project.get(), TPoint{50, 50}, "Sensor", -1, true, KindCode(TKind::LSConcentrationSensor));
    model->ObjectChanged(sensor, ChangeCode::Added);
    // Numbers above ten are turned down just like those below: 25 leaves the stored number at 10
    // and raises the error.
    for (int32_t n : {25, 0, 5, 1}) {
        model->SetGroupNumber(n);
        EXPECT_EQ(model->GroupNumber, 10) << n;
        EXPECT_TRUE(model->ErrorCodes.Has(TLSModel::GroupNumberError)) << n;
    }
    EXPECT_FALSE(model->WriteChannel(model->GetChannel(1), "5"));
    TStringList messages;
    model->AppendErrorMessages(messages);
    EXPECT_EQ(messages.Text(messages.Count() - 1), "LS Model: group number must be 10.");
    // Ten is what the model already holds, yet writing it has to clear the error. A write that
    // returned early on an unchanged value would leave the error standing for good.
    EXPECT_TRUE(model->WriteChannel(model->GetChannel(1), "10"));
    EXPECT_FALSE(model->ErrorCodes.Has(TLSModel::GroupNumberError));

    // Nine is the nearest number below the limit. A refused write leaves the default of 50000 in
    // place.
    for (int32_t n : {0, -3, 9}) {
        EXPECT_FALSE(model->WriteChannel(model->GetChannel(0), std::to_string(n))) << n;
        EXPECT_EQ(model->ParticleNumber, 50000) << n;
    }
    TStringList particleMessages;
    model->AppendErrorMessages(particleMessages);
    EXPECT_EQ(particleMessages.Text(particleMessages.Count() - 1),
              "LS Model: particle number must be a whole number of at least 10.");
    EXPECT_TRUE(model->WriteChannel(model->GetChannel(0), "10"));
    EXPECT_EQ(model->ParticleNumber, 10);
    EXPECT_FALSE(model->ErrorCodes.Has(TLSModel::ParticleNumberError));
}

// A file with five groups loads as ten groups, without an error that would keep the project from running,
// and the log says so once, when the next run starts; a file without particles is refused on loading: the
// model keeps a usable particle number and says why.
TEST_F(TLSModelTest, AFileWithOtherCountsLoadsWithTenGroupsAndRefusesTooFewParticles)
{
    TTestLSModel* model = Make();
    // The fields are set directly because the setter would refuse five groups, and so the saved
    // record really carries the two bad counts.
    model->GroupNumber = 5;
    model->ParticleNumber = 0;
    bool ok = false;
    auto* back = RoundTrip<TTestLSModel>(Project.get(), *model, ok);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GroupNumber, 10);
    // Any usable number will do here; the test does not tie the loader to a particular
    // replacement.
    EXPECT_GE(back->ParticleNumber, 10);
    EXPECT_FALSE(back->ErrorCodes.Has(TLSModel::GroupNumberError));
    // The two counts are treated differently: the group number is put right without an error,
    // while the missing particles leave one that the user has to deal with.
    EXPECT_TRUE(back->ErrorCodes.Has(TLSModel::ParticleNumberError));
    const std::string told = "LS Model: the project file gave 5 particle groups; the model uses 10.";
    EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), told), 0) << "not before a run starts";
    // Two run starts, because a message repeated at each start would be counted twice below.
    for (int run = 0; run < 2; ++run) {
        back->OnRunEvent(RunEvent::Initialised, 0);
        back->OnRunEvent(RunEvent::Started, 0);
    }
    EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), told), 1);

    // A file with ten groups says nothing.
    View.Log.clear();
    auto* plain = RoundTrip<TTestLSModel>(Project.get(), *Make(), ok);
    ASSERT_NE(plain, nullptr);
    plain->OnRunEvent(RunEvent::Initialised, 0);
    // The search is for the words and not for the whole sentence, so a message with any number of
    // groups would be caught.
    EXPECT_TRUE(std::none_of(View.Log.begin(), View.Log.end(), [](const std::string& line) {
        return line.find("particle groups") != std::string::npos;
    }));
}

TEST_F(TLSModelTest, ChannelsTakeOnlyWholeNumbersForCounts)
{
    TTestLSModel* model = Make();
    TDataChannel* particles = model->GetChannel(0);
    // Text that is no whole number is refused before it can touch the field, and it raises the
    // same error as a number that is too small.
    EXPECT_FALSE(model->WriteChannel(particles, "abc"));
    EXPECT_FALSE(model->WriteChannel(particles, "2.5"));
    EXPECT_EQ(model->ParticleNumber, 50000);
    EXPECT_TRUE(model->ErrorCodes.Has(TLSModel::ParticleNumberError));
    EXPECT_TRUE(model->WriteChannel(particles, "20000"));
    EXPECT_EQ(model->ParticleNumber, 20000);
    EXPECT_EQ(model->GetChannelText(particles, nullptr), "20000");
    // Channel 2 is the time scale ratio and takes a fraction, unlike the two counts in channels 0
    // and 1.
    EXPECT_TRUE(model->WriteChannel(model->GetChannel(2), "0.03"));
    EXPECT_EQ(model->TimeScaleRatio, 0.03);
    EXPECT_FALSE(model->WriteChannel(model->GetChannel(1), "x"));
    EXPECT_TRUE(model->ErrorCodes.Has(TLSModel::GroupNumberError));
}

TEST_F(TLSModelTest, WithoutLSConcentrationSensorsTheModelCarriesError57)
{
    TTestLSModel* model = Make();
    EXPECT_TRUE(model->ErrorCodes.Has(TLSModel::NoSensorsError));
    TStringList messages;
    model->AppendErrorMessages(messages);
    // Exactly one message: a new model with its default settings has no other error.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Text(0), "LS Model: no enabled concentration sensors on map.");
    auto* sensor =
        new TTestObject(Project.get(), TPoint{50, 50}, "Sensor", -1, true, KindCode(TKind::LSConcentrationSensor));
    // The test passes the change on by hand; it is in answering this call that the model looks at
    // its sensors again and drops the error.
    model->ObjectChanged(sensor, ChangeCode::Added);
    EXPECT_FALSE(model->ErrorCodes.Has(TLSModel::NoSensorsError));
}

TEST_F(TLSModelTest, SettingsSurviveSaveAndReload)
{
    TTestLSModel* model = Make();
    // The values differ from the defaults where these are known (50000 particles, just-in-time
    // deviates), so a field left out of the record would show after loading.
    model->SetParticleNumber(30000);
    model->SetTimeScaleRatio(0.03);
    model->SetSecondRatio(0.6);
    model->SetPrecalculatedRandom(true);
    bool ok = false;
    auto* back = RoundTrip<TTestLSModel>(Project.get(), *model, ok);
    ASSERT_TRUE(ok && back != nullptr);
    EXPECT_EQ(back->ParticleNumber, 30000);
    EXPECT_EQ(back->TimeScaleRatio, 0.03);
    EXPECT_EQ(back->SecondRatio, 0.6);
    EXPECT_TRUE(back->UsePrecalculatedRandom);
    // None of the setters above asks for this state by name; a model that comes from a file is
    // expected to have everything still to recalculate.
    EXPECT_EQ(back->RecalculationState, TLSModel::FullRecalculation);
}

TEST_F(TLSModelTest, PrecalculatedModelsShareOneTableBuiltAtTheRunStartWhenMemoryAllows)
{
    // The table belongs to the state shared by the whole class, which is why one reference serves
    // for both models.
    TRandomTable& table = LSClassState().Table;
    TTestLSModel* a = Make();
    TTestLSModel* b = Make();
    a->OnRunEvent(RunEvent::Started, 0);
    EXPECT_FALSE(table.Exists()) << "just-in-time models build nothing";
    a->SetPrecalculatedRandom(true);
    b->SetPrecalculatedRandom(true);
    EXPECT_FALSE(table.Exists()) << "built only when a run starts";

    // The limit is strict: exactly 48000000 builds nothing, one more does. The refused start does
    // no lasting harm, as the next start with enough memory builds the table.
    Memory = 48000000;
    a->OnRunEvent(RunEvent::Started, 0);
    EXPECT_FALSE(table.Exists());
    Memory = 48000001;
    a->OnRunEvent(RunEvent::Started, 0);
    ASSERT_TRUE(table.Exists());
    // The table holds generator A's deviates from its first draw.
    TGaussianGenerator fresh;
    // Compared exactly, without tolerance: a new generator starts the same sequence, so its first
    // draw must be the same double as the first entry.
    EXPECT_EQ(table.Values()[0], fresh.Next());
    // The address is kept to show that the start of the second model uses the existing table
    // instead of putting up another.
    const double* shared = table.Values();
    b->OnRunEvent(RunEvent::Started, 0);
    EXPECT_EQ(table.Values(), shared) << "one table for both";

    // The table lives as long as one model that uses it. Deleting the first must not pull it away
    // from the second; deleting the last frees it.
    delete a;
    EXPECT_TRUE(table.Exists());
    delete b;
    EXPECT_FALSE(table.Exists());
}

} // namespace
