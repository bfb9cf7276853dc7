// The surface-layer model's record in a saved project: every stored field and the eight source lists
// come back as they were, and damaged list counts fail the load.
#include "AtmosphereTestDoubles.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProjectFile.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vortisan::test {
namespace {

// Saves a small project of sensor and profile doubles to a byte string, opens it again and
// compares the surface-layer model before and after. SetUp teaches the kind registry to build the
// same doubles on reading, Save and Open make the round trip, and ListIds and FieldHeader let a
// test look at the source lists and at the raw bytes. Opening replaces the fixture's project and
// model, so a test has to copy what it wants to compare before it calls Open.
class TMOSurfaceLayerModelRecordTest : public AtmosphereFixture
{
protected:
    // The kinds of the test sensors and profiles, read back as the same doubles.
    static constexpr uint8_t SensorKinds[] = {KindCode(TKind::StandardAnemometer), KindCode(TKind::WindVane),
                                              KindCode(TKind::WindStatisticsSensor), KindCode(TKind::SonicAnemometer)};

    // The registry has to know the kinds before a project is read, and the automatic flags have to
    // be off before the first double is made: a new sensor sets off automatic selection, which
    // would fill the lists by itself.
    void SetUp() override
    {
        AtmosphereFixture::SetUp();
        auto& factory = TKindRegistry::Instance();
        for (uint8_t kind : SensorKinds)
            factory.RegisterTestKind(
                kind, [](TProject* p, TProjectStream& s) -> TMapObject* { return new TWindSensorDouble(p, s); });
        factory.RegisterTestKind(KindCode(TKind::Profile), [](TProject* p, TProjectStream& s) -> TMapObject* {
            return new TProfileDouble(p, s);
        });
        // The model must keep the lists it is given, not choose its own.
        Model->AutoParameterSources = Model->AutoDirectionSources = Model->AutoStatisticsSources = false;
        // Two anemometers and two profiles are the least that let a list of one kind be stored in
        // reverse order of creation, which the tests below rely on.
        Anemometer = new TWindSensorDouble(Project.get(), KindCode(TKind::StandardAnemometer), 10.0);
        Anemometer2 = new TWindSensorDouble(Project.get(), KindCode(TKind::StandardAnemometer), 4.0);
        Vane = new TWindSensorDouble(Project.get(), KindCode(TKind::WindVane), 8.0);
        Statistics = new TWindSensorDouble(Project.get(), KindCode(TKind::WindStatisticsSensor), 6.0);
        Sonic = new TWindSensorDouble(Project.get(), KindCode(TKind::SonicAnemometer), 3.0);
        Profile = new TProfileDouble(Project.get());
        Profile2 = new TProfileDouble(Project.get());
    }
    // The registry is shared through Instance() and outlives the fixture, so kinds left registered
    // would still build doubles in tests that run later in the same process.
    void TearDown() override
    {
        AtmosphereFixture::TearDown();
        auto& factory = TKindRegistry::Instance();
        for (uint8_t kind : SensorKinds)
            factory.RemoveTestKind(kind);
        factory.RemoveTestKind(KindCode(TKind::Profile));
    }

    // A failed write is recorded with EXPECT, since ASSERT returns without a value and cannot
    // stand in a function that returns a string; the test then goes on with whatever bytes were
    // written.
    std::string Save()
    {
        std::ostringstream out(std::ios::binary);
        EXPECT_TRUE(WriteProjectToStream(*Project, out));
        return out.str();
    }
    // Replaces the project by the one read from the bytes; the model of the opened project, or null.
    TMOSurfaceLayerModel* Open(const std::string& bytes)
    {
        // Cleared before the project goes, so that a failed load leaves a null here and not a
        // pointer to the model of the old project.
        Model = nullptr;
        Project.reset();
        std::istringstream in(bytes, std::ios::binary);
        Project = ReadProjectFromStream(in);
        if (Project == nullptr || Project->Atmosphere == nullptr)
            return nullptr;
        return Model = Project->Atmosphere->SurfaceLayerModel;
    }

    // The eight lists by their field numbers, with the ids of their members.
    static std::vector<std::pair<int, std::vector<int32_t>>> ListIds(const TMOSurfaceLayerModel& model)
    {
        // The even numbers from 72 to 86 must stay in rising order: the count test finds a list
        // again at index (field - 72) / 2. The odd number after each one is the field that holds
        // the ids.
        const std::pair<int, const std::vector<TMapObject*>*> lists[] = {
            {72, &model.UStarSensors},  {74, &model.DirectionSensors}, {76, &model.SigmaUSensors},
            {78, &model.SigmaVSensors}, {80, &model.SigmaWSensors},    {82, &model.SonicAnemometers},
            {84, &model.RiProfiles},    {86, &model.SpeedProfiles}};
        std::vector<std::pair<int, std::vector<int32_t>>> ids;
        for (const auto& [field, list] : lists) {
            std::vector<int32_t> members;
            // A null entry becomes -1, so a member lost in loading shows as a wrong id in the
            // comparison and is not followed as a pointer.
            for (const TMapObject* object : *list)
                members.push_back(object != nullptr ? object->ObjectId : -1);
            ids.emplace_back(field, members);
        }
        return ids;
    }

    // The key of a field of the model's class, as the file holds it.
    static std::string FieldHeader(int field, uint8_t length)
    {
        // Each class has 200 keys, so a field number must stay below 200. With a class id of 3,
        // say, field 72 gives 3 * 200 + 72 = 672 = 0x02A0, stored low byte first as A0 02. With
        // the leading byte and the length the header takes four bytes, and the value starts right
        // after it.
        const uint16_t key = static_cast<uint16_t>(TMOSurfaceLayerModel::ClassID * 200 + field);
        return std::string{'\x2A', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8),
                           static_cast<char>(length)};
    }

    // These point into the project made in SetUp. Open does not move them to the objects it reads,
    // so they must not be followed after it.
    TWindSensorDouble* Anemometer = nullptr;
    TWindSensorDouble* Anemometer2 = nullptr;
    TWindSensorDouble* Vane = nullptr;
    TWindSensorDouble* Statistics = nullptr;
    TWindSensorDouble* Sonic = nullptr;
    TProfileDouble* Profile = nullptr;
    TProfileDouble* Profile2 = nullptr;
};

// Every stored field by its field number, as a double.
std::vector<std::pair<int, double>> StoredFields(const TMOSurfaceLayerModel& m)
{
    // Flags, small whole numbers and doubles can share one list because their values convert to
    // double without loss. Comparison goes by position; the number is the label in a failure
    // message. There is no row for 29, and the lists from 72 on are left to ListIds. A newly
    // stored field needs a row here and a value of its own in the test below, or its loss goes
    // unnoticed.
    return {{0, m.InverseZo},
            {1, m.InverseL66},
            {2, m.InverseL16},
            {3, m.InverseLStable},
            {4, m.SigmaU},
            {5, m.SigmaU2},
            {6, m.SigmaV},
            {7, m.SigmaV2},
            {8, m.SigmaW},
            {9, m.SigmaW2},
            {10, m.CovarianceUW},
            {11, m.CovarianceVW},
            {12, m.UStar},
            {13, m.UStar2},
            {14, m.ReservedValue14},
            {15, m.WStar2},
            {16, m.StabilityMode},
            {17, m.ConditionsClass},
            {18, m.GeneralClass},
            {19, m.PGClass},
            {20, m.MOLength},
            {21, m.ReservedValue21},
            {22, m.MixingHeight},
            {23, m.RiClamped},
            {24, m.RichardsonNumber},
            {25, m.RichardsonHeight},
            {26, m.StabilitySpecified},
            {27, m.StabilityChannelComputed},
            {28, m.UStarChannelComputed},
            {30, m.ReservedValue30},
            {31, m.TStar},
            {32, m.AirTemperature},
            {33, m.Direction},
            {34, m.SurfacePressure},
            {35, m.ZoSource},
            {36, m.StabilitySource},
            {37, m.UStarSource},
            {38, m.SigmaUSource},
            {39, m.SigmaVSource},
            {40, m.SigmaWSource},
            {41, m.DirectionSource},
            {42, m.UStarUnits},
            {43, m.PrecalculateAverageZo},
            {44, m.AutoParameterSources},
            {45, m.AutoDirectionSources},
            {46, m.AutoStatisticsSources},
            {47, m.ActiveParameterSource},
            {48, m.AverageDirection},
            {49, m.ShowDataSources},
            {50, m.DirectionChannelComputed},
            {51, m.TemperatureUnits},
            {52, m.Residual},
            {53, m.SigmaUChannelComputed},
            {54, m.SigmaVChannelComputed},
            {55, m.SigmaWChannelComputed},
            {56, m.DirectionUnits},
            {57, m.Zo},
            {58, m.UStarValid},
            {59, m.ZoValid},
            {60, m.MOLengthValid},
            {61, m.DirectionValid},
            {62, m.StatisticsValid},
            {63, m.CalculationFailed}};
}

TEST_F(TMOSurfaceLayerModelRecordTest, EveryStoredFieldAndSourceListComesBackThroughSaveAndOpen)
{
    TMOSurfaceLayerModel& m = *Model;
    // Values no new model has, each field its own, so that two fields swapped in the record show.
    double* const doubles[] = {&m.InverseZo,
                               &m.InverseL66,
                               &m.InverseL16,
                               &m.InverseLStable,
                               &m.SigmaU,
                               &m.SigmaU2,
                               &m.SigmaV,
                               &m.SigmaV2,
                               &m.SigmaW,
                               &m.SigmaW2,
                               &m.CovarianceUW,
                               &m.CovarianceVW,
                               &m.UStar,
                               &m.UStar2,
                               &m.ReservedValue14,
                               &m.WStar2,
                               &m.MOLength,
                               &m.ReservedValue21,
                               &m.MixingHeight,
                               &m.RichardsonNumber,
                               &m.RichardsonHeight,
                               &m.ReservedValue30,
                               &m.TStar,
                               &m.AirTemperature,
                               &m.Direction,
                               &m.SurfacePressure,
                               &m.Residual,
                               &m.Zo};
    // Start and step are multiples of 1/16, so each sum is exact in binary and the values can be
    // compared with EXPECT_EQ. They run -1.375, -0.5625, 0.25 and so on up to 20.5625 for Zo; none
    // is zero or occurs twice.
    double value = -1.375;
    for (double* field : doubles) {
        *field = value;
        value += 0.8125;
    }
    // Assigned to the fields and not through setters, so that nothing derived from them is
    // recalculated before the save.
    m.StabilityMode = 4;
    m.ConditionsClass = 6;
    m.GeneralClass = 1;
    m.PGClass = 5;
    m.RiClamped = true;
    m.StabilitySpecified = false;
    m.StabilityChannelComputed = 1;
    m.UStarChannelComputed = 0;
    m.ZoSource = 1;
    m.StabilitySource = 1; // profiles: the mode stays the Richardson number's
    m.UStarSource = 3;
    m.SigmaUSource = 1;
    m.SigmaVSource = 0;
    m.SigmaWSource = 1;
    m.DirectionSource = 2;
    m.UStarUnits = 1;
    m.PrecalculateAverageZo = true;
    // The other two automatic flags stay off from SetUp, so a swap with either of them shows. The
    // direction list must come back as given although its flag is on.
    m.AutoDirectionSources = true;
    m.ActiveParameterSource = 3;
    m.AverageDirection = true;
    m.ShowDataSources = false;
    m.DirectionChannelComputed = 1;
    m.TemperatureUnits = 2;
    m.SigmaUChannelComputed = 0;
    m.SigmaVChannelComputed = 1;
    m.SigmaWChannelComputed = 0;
    m.DirectionUnits = 1;
    // Parameters all valid, so that the reset at rest after opening leaves them alone (the flags
    // themselves are checked in the record alone, below).
    m.UStarValid = m.ZoValid = m.MOLengthValid = m.DirectionValid = m.StatisticsValid = true;
    m.CalculationFailed = false;
    // Lists in an order other than the object list's, one of them empty.
    m.UStarSensors = {Anemometer2, Anemometer};
    // Anemometer is also in the list above, and Statistics and Sonic recur below: one object may
    // be a member of several lists, and each list has to find it again.
    m.DirectionSensors = {Vane, Anemometer};
    m.SigmaUSensors = {Statistics};
    m.SigmaVSensors = {};
    m.SigmaWSensors = {Statistics, Sonic};
    m.SonicAnemometers = {Sonic};
    m.RiProfiles = {Profile2};
    m.SpeedProfiles = {Profile2, Profile};
    // Copies of values, ids and the name, taken now because Open lets go of the project that holds
    // the model and the sensors.
    const auto fields = StoredFields(m);
    const auto lists = ListIds(m);
    const std::string anemometerName = Anemometer->Name;

    TMOSurfaceLayerModel* read = Open(Save());
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    const auto readFields = StoredFields(*read);
    ASSERT_EQ(readFields.size(), fields.size());
    // EXPECT and not ASSERT, so that one run names each field that differs.
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(readFields[i].second, fields[i].second) << "field " << fields[i].first;
    EXPECT_EQ(ListIds(*read), lists);
    // The size is asserted first because the next line indexes the list. Entry 1 is Anemometer,
    // since the list was stored with Anemometer2 in front.
    ASSERT_EQ(read->UStarSensors.size(), 2u);
    EXPECT_EQ(read->UStarSensors[1]->Name, anemometerName) << "the entries are the objects read, not stand-ins";
    EXPECT_EQ(read->SetUpDone, true);
    EXPECT_EQ(read->Name, "Surface Layer Model");
    ASSERT_EQ(read->GetChannelCount(), 10);
    // Compares pointers: the model's own access to its channels has to lead to the same objects as
    // the general channel list after reading.
    for (int i = 0; i < TMOSurfaceLayerModel::ChannelCount; ++i)
        EXPECT_EQ(read->GetModelChannel(i), read->GetChannel(i)) << "channel " << i;
}

// The validity flags in a pattern the reset at rest would undo: the record alone, read back.
TEST_F(TMOSurfaceLayerModelRecordTest, TheValidityFlagsComeBackAsWritten)
{
    // Neighbouring flags differ, so a record that swaps or shifts them by one place cannot pass.
    Model->UStarValid = false;
    Model->ZoValid = true;
    Model->MOLengthValid = false;
    Model->DirectionValid = true;
    Model->StatisticsValid = false;
    Model->CalculationFailed = true;
    const auto fields = StoredFields(*Model);
    std::stringstream record;
    {
        // The block ends the writer's life before a reader is put on the same stream. The
        // signature goes first, because the record is read back below with the call that reads a
        // whole project.
        TProjectStream out(Project.get(), record);
        out.WriteSignature();
        out.WriteObject(*Model);
    }
    record.seekg(0);
    TProjectStream in(Project.get(), record);
    TMOSurfaceLayerModel* read = nullptr;
    bool loadOK = true;
    // The callback builds the model directly and ignores the kind byte, as the record holds a
    // single object. The model is inspected straight after its reading constructor, without the
    // steps that follow when a project is opened.
    in.ReadProject(
        [&](TProjectStream& s, uint8_t) {
            read = new TMOSurfaceLayerModel(s.Project, s);
            return true;
        },
        loadOK);
    ASSERT_TRUE(in.Ok && loadOK);
    ASSERT_NE(read, nullptr);
    const auto readFields = StoredFields(*read);
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(readFields[i].second, fields[i].second) << "field " << fields[i].first;
}

// The counts of the eight lists come from the file: a negative count, or one whose ids the id field
// cannot hold, fails the load; a count the ids cover loads.
TEST_F(TMOSurfaceLayerModelRecordTest, AListCountMustBeCoveredByItsIdField)
{
    // Two members in each list make the eight count fields alike: a count of 2, followed by an id
    // field of 2 * 4 = 8 bytes. Which sensors they are does not matter here.
    Model->UStarSensors = {Anemometer, Anemometer2};
    Model->DirectionSensors = {Vane, Anemometer};
    Model->SigmaUSensors = {Statistics, Sonic};
    Model->SigmaVSensors = {Statistics, Sonic};
    Model->SigmaWSensors = {Statistics, Sonic};
    Model->SonicAnemometers = {Sonic, Statistics};
    Model->RiProfiles = {Profile, Profile2};
    Model->SpeedProfiles = {Profile2, Profile};
    const std::string saved = Save();
    struct TCase
    {
        int32_t Count;
        bool Loads;
        std::size_t Members;
    };
    // Eight bytes of ids cover counts 0 to 2; a count of 3 would need 12. The large counts catch a
    // size worked out in 32 bits: 0x40000001 * 4 = 0x100000004, which wraps to 4 and would seem to
    // fit, and INT32_MIN * 4 wraps to 0.
    const TCase cases[] = {{2, true, 2},   {1, true, 1},          {0, true, 0},           {3, false, 0},
                           {-1, false, 0}, {INT32_MIN, false, 0}, {0x40000001, false, 0}, {INT32_MAX, false, 0}};
    for (int field = 72; field <= 86; field += 2) {
        std::string countField = FieldHeader(field, 4) + std::string{'\x02', '\0', '\0', '\0'};
        const std::size_t at = saved.find(countField);
        ASSERT_NE(at, std::string::npos) << "field " << field;
        // The pattern must occur once in the whole file; otherwise the bytes changed below might
        // belong to something other than this count.
        ASSERT_EQ(saved.find(countField, at + 1), std::string::npos) << "field " << field;
        ASSERT_NE(saved.find(FieldHeader(field + 1, 8), at), std::string::npos) << "two ids follow";
        for (const TCase& c : cases) {
            std::string damaged = saved;
            // Skips the four header bytes and overwrites the count in place, so field lengths and
            // the rest of the file stay as saved. The copy is fresh for each case, so damage does
            // not add up.
            std::memcpy(damaged.data() + at + 4, &c.Count, sizeof c.Count);
            TMOSurfaceLayerModel* read = Open(damaged);
            // A damaged count still yields a project; the failure is reported by its LoadOK, not
            // by a null.
            ASSERT_NE(Project, nullptr) << "field " << field << ", count " << c.Count;
            EXPECT_EQ(Project->LoadOK, c.Loads) << "field " << field << ", count " << c.Count;
            if (c.Loads) {
                ASSERT_NE(read, nullptr);
                const auto lists = ListIds(*read);
                // Field 80, for example, gives index (80 - 72) / 2 = 4, the fifth row of ListIds,
                // SigmaWSensors.
                const auto& list = lists[static_cast<std::size_t>((field - 72) / 2)].second;
                EXPECT_EQ(list.size(), c.Members) << "field " << field << ", count " << c.Count;
            }
        }
    }
}

} // namespace
} // namespace vortisan::test
