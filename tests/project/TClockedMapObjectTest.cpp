#include "../mapobjects/MapObjectFixtures.h"

#include "mapobjects/TProjectStream.h"
#include "project/TClockedMapObject.h"
#include "project/TModel.h"
#include "project/TProjectStatus.h"

#include <algorithm>
#include <cstring>
#include <sstream>

using vortisan::test::ProjectFixture;
using vortisan::test::TChangeSeen;
using vortisan::test::TTestObject;

namespace {

constexpr uint8_t ClockedTestKind = 201;
constexpr uint8_t ModelTestKind = 202;

class TTestDevice : public TClockedMapObject
{
public:
    explicit TTestDevice(TProject* project) : TClockedMapObject(project, TPoint{40, 40})
    {
        Kind = ClockedTestKind;
        BaseName = Name = "Logger";
        ClockedKind = ClockedKindCode::OutputDevice;
        AddToProject(true);
    }
    TTestDevice(TProject* project, TProjectStream& stream) : TClockedMapObject(project, stream)
    {
        AddLoadedToProject();
    }
};

class TTestModel : public TModel
{
public:
    explicit TTestModel(TProject* project, const std::string& name = "Wind Model") : TModel(project, TPoint{100, 50})
    {
        Kind = ModelTestKind;
        BaseName = Name = name;
        Width = 32;
        Height = 24;
        UpdateScreenPosition();
        AddToProject(true);
    }
    TTestModel(TProject* project, TProjectStream& stream) : TModel(project, stream) { AddLoadedToProject(); }
    TTestModel(TProject* project, TLegacyStream& legacy) : TModel(project, legacy) { AddLoadedToProject(); }

    void Calculate(float argument) override
    {
        Calculations.push_back(argument);
        SetValid(true);
    }
    void OnNotReady() override { ++NotReadyCalls; }
    bool IsReady() const override { return TModel::IsReady() && InputsReady; }

    std::vector<float> Calculations;
    int NotReadyCalls = 0;
    bool InputsReady = true;
};

// Writes one object's record and reads it back through the given constructor; `ok` is the stream's
// state right after the constructor ran.
template <class Read> TMapObject* RoundTripThrough(TProject* project, const TMapObject& written, Read read, bool& ok)
{
    std::stringstream file;
    {
        TProjectStream out(project, file);
        out.BeginObject(written.Kind);
        written.Write(out);
    }
    std::stringstream whole(std::string("@") + file.str());
    TProjectStream in(project, whole);
    TMapObject* created = nullptr;
    bool loadOK = true;
    in.ReadProject(
        [&](TProjectStream& s, uint8_t) {
            created = read(s);
            ok = s.Ok;
            return true;
        },
        loadOK);
    return created;
}

class TClockedMapObjectTest : public ProjectFixture
{
protected:
    std::vector<TChangeSeen> Changes;
    TTestObject* MakeObserver()
    {
        auto* observer = new TTestObject(Project.get(), TPoint{5, 5}, "Observer");
        observer->Log = &Changes;
        return observer;
    }
    int ChangesOf(const TMapObject* sender, uint8_t code, const TMapObject* receiver) const
    {
        int n = 0;
        for (const auto& seen : Changes)
            n += seen.Sender == sender && seen.Code == code && seen.Receiver == receiver ? 1 : 0;
        return n;
    }
    static std::vector<std::string> Lines(const TStringList& list)
    {
        std::vector<std::string> lines;
        for (const auto& line : list)
            lines.push_back(line.Text);
        return lines;
    }
};

TEST_F(TClockedMapObjectTest, ANewClockedObjectIsActiveButHasNoResultsYet)
{
    auto* device = new TTestDevice(Project.get());
    EXPECT_TRUE(device->Active);
    EXPECT_TRUE(device->EnabledAtSave);
    EXPECT_EQ(device->ReservedValue, -1.0f);
    EXPECT_FALSE(device->Valid);
}

TEST_F(TClockedMapObjectTest, InactivationWarnsOnceAndOnlyWhileEnabled)
{
    TTestObject* observer = MakeObserver();
    // A new project's wind model already warns that u* and the direction are directly specified.
    const int32_t before = GetProjectWarningCount();
    auto* device = new TTestDevice(Project.get());
    device->SetActive(false);
    device->SetActive(false);
    EXPECT_EQ(device->WarningCount, 1);
    EXPECT_EQ(GetProjectWarningCount(), before + 1);
    EXPECT_EQ(ChangesOf(device, ChangeCode::Activation, observer), 1);
    EXPECT_TRUE(device->ChangeCodes.Has(ChangeCode::Activation));

    TStringList warnings;
    Project->ProjectStatus->ListWarningMessages(warnings);
    const std::vector<std::string> lines = Lines(warnings);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Logger: has been inactivated."), 1);

    device->SetEnabled(false);
    EXPECT_FALSE(device->EnabledAtSave);
    TStringList silent;
    device->AppendWarningMessages(silent);
    EXPECT_TRUE(silent.Empty()) << "a disabled, inactive object lists no inactivation warning";

    device->SetEnabled(true);
    EXPECT_TRUE(device->EnabledAtSave);
    device->SetActive(true);
    EXPECT_EQ(device->WarningCount, 0);
    EXPECT_EQ(GetProjectWarningCount(), before);
    EXPECT_EQ(ChangesOf(device, ChangeCode::Activation, observer), 2);
}

TEST_F(TClockedMapObjectTest, ItsFourFieldsSurviveTheStreamAndAreRequired)
{
    auto* device = new TTestDevice(Project.get());
    device->SetActive(false);
    device->ReservedValue = 2.5f;
    device->SetEnabled(false);
    bool ok = false;
    auto* read = static_cast<TTestDevice*>(RoundTripThrough(
        Project.get(), *device, [&](TProjectStream& s) { return new TTestDevice(Project.get(), s); }, ok));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(read->Active);
    EXPECT_FALSE(read->EnabledAtSave);
    EXPECT_EQ(read->ReservedValue, 2.5f);
    EXPECT_EQ(read->ClockedKind, ClockedKindCode::OutputDevice);

    // A record without the clocked fields (a plain moveable object) is refused.
    auto* plain = new TTestObject(Project.get(), TPoint{1, 1}, "Plain");
    RoundTripThrough(
        Project.get(), *plain, [&](TProjectStream& s) { return new TTestDevice(Project.get(), s); }, ok);
    EXPECT_FALSE(ok);
}

class TModelTest : public TClockedMapObjectTest
{};

TEST_F(TModelTest, ANewModelJoinsTheModelListAndAnchorsAtItsIconsBottomCentre)
{
    // A new project starts with its surface-layer model.
    TMapObject* surfaceLayer = FindMapObjectOfKind(8);
    ASSERT_EQ(ModelList(), std::vector<TMapObject*>{surfaceLayer});
    auto* wind = new TTestModel(Project.get(), "Wind Model");
    auto* backward = new TTestModel(Project.get(), "Backward Model");
    EXPECT_EQ(ModelList(), (std::vector<TMapObject*>{surfaceLayer, wind, backward}));
    EXPECT_EQ(Project->ProjectStatus->ModelCount, 3);
    EXPECT_FALSE(wind->Deletable);
    EXPECT_TRUE(wind->Selectable);
    EXPECT_FALSE(wind->Valid);
    EXPECT_TRUE(wind->InClipRegion);
    EXPECT_EQ(wind->Family, FamilyCode::Model);
    EXPECT_EQ(wind->Layer, 11);
    // (100 + 32 / 2, 50 + 24 - 4)
    EXPECT_EQ(wind->ScreenPosition, (TPoint{116, 70}));
    EXPECT_EQ(wind->CreateRegion(), QRegion(100, 50, 32, 24));

    Project->DeleteObject(wind, true);
    EXPECT_EQ(ModelList(), (std::vector<TMapObject*>{surfaceLayer, backward}));
    EXPECT_EQ(Project->ProjectStatus->ModelCount, 2);
}

TEST_F(TModelTest, CalculateIfReadyComputesOncePerChange)
{
    TTestObject* observer = MakeObserver();
    auto* model = new TTestModel(Project.get());
    ASSERT_TRUE(Project->ProjectStatus->SimulationReady);
    Project->GetQueue().Clear();

    model->CalculateIfReady(3.0f);
    EXPECT_EQ(model->Calculations, std::vector<float>{3.0f});
    EXPECT_EQ(ChangesOf(model, ChangeCode::ModelCalculated, observer), 1);
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_REPAINT), 0u) << "change 42 posts no repaint";

    // Results current: nothing at all, not even OnNotReady.
    model->InputsReady = false;
    model->CalculateIfReady(4.0f);
    EXPECT_EQ(model->Calculations.size(), 1u);
    EXPECT_EQ(model->NotReadyCalls, 0);

    // An input changed, but the model cannot run.
    model->SetValid(false);
    model->CalculateIfReady(5.0f);
    EXPECT_EQ(model->NotReadyCalls, 1);
    EXPECT_EQ(model->Calculations.size(), 1u);

    // The base readiness is the project's: an error anywhere holds every model back.
    model->InputsReady = true;
    observer->SetErrorCode(3, true);
    model->CalculateIfReady(6.0f);
    EXPECT_EQ(model->NotReadyCalls, 2);
    observer->SetErrorCode(3, false);
    model->CalculateIfReady(7.0f);
    EXPECT_EQ(model->Calculations, (std::vector<float>{3.0f, 7.0f}));
}

TEST_F(TModelTest, TheInnerDialogPageIsAChangeWithoutRepaint)
{
    TTestObject* observer = MakeObserver();
    auto* model = new TTestModel(Project.get());
    Project->GetQueue().Clear();
    model->SetInnerDialogPage(2);
    model->SetInnerDialogPage(2);
    EXPECT_EQ(model->InnerDialogPage, 2);
    EXPECT_EQ(ChangesOf(model, ChangeCode::DialogPage, observer), 1);
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_REPAINT), 0u);
}

TEST_F(TModelTest, TheSummaryStateLineFollowsTheRunFlags)
{
    auto* model = new TTestModel(Project.get());
    struct
    {
        bool Running, Paused, Stepping, AtRest, Done, Valid, Errors;
        const char* State; // null: no state line
    } const cases[] = {
        {false, false, false, true, false, false, false, "Model is ready."},
        {false, false, false, true, false, false, true, "Model is not ready."},
        {true, false, false, false, false, false, false, "Model is running."},
        {true, false, false, false, false, true, false, "Model run completed."},
        {true, true, false, false, false, true, false, "Model run completed."},
        {true, true, false, false, false, false, false, "Model is paused."},
        {false, false, true, false, false, false, false, "Model is stepping."},
        {false, false, false, false, true, false, false, "Model run completed."},
        {false, false, false, false, false, false, false, nullptr},
    };
    auto& flags = Session().Project;
    for (const auto& c : cases) {
        flags.SimulationRunning = c.Running;
        flags.SimulationPaused = c.Paused;
        flags.SingleStepMode = c.Stepping;
        flags.SimulationAtRest = c.AtRest;
        flags.SimulationDone = c.Done;
        model->Valid = c.Valid;
        model->SetErrorCode(5, c.Errors);
        TStringList summary;
        model->WriteSummary(summary);
        ASSERT_GE(summary.Count(), 1u);
        EXPECT_EQ(summary[0].Text, " Wind Model :");
        EXPECT_EQ(summary[0].Tag, HeadingLineTag);
        if (c.State == nullptr) {
            EXPECT_EQ(summary.Count(), 1u);
            continue;
        }
        ASSERT_EQ(summary.Count(), 2u) << c.State;
        EXPECT_EQ(summary[1].Text, std::string(" ") + c.State);
        EXPECT_EQ(summary[1].Tag, StateLineTag);
    }
    flags.SimulationRunning = flags.SimulationPaused = flags.SingleStepMode = flags.SimulationDone = false;
    flags.SimulationAtRest = true;
}

TEST_F(TModelTest, TheTaggedRecordKeepsTheStoredValues)
{
    auto* model = new TTestModel(Project.get());
    model->ModelValue1 = 7;
    model->ModelValue2 = -8;
    model->ModelValue3 = 9;
    model->SetInnerDialogPage(3);
    model->SetValid(true);
    bool ok = false;
    auto* read = static_cast<TTestModel*>(RoundTripThrough(
        Project.get(), *model, [&](TProjectStream& s) { return new TTestModel(Project.get(), s); }, ok));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read->ModelValue1, 7);
    EXPECT_EQ(read->ModelValue2, -8);
    EXPECT_EQ(read->ModelValue3, 9);
    EXPECT_EQ(read->InnerDialogPage, 3);
    EXPECT_FALSE(read->Valid) << "results are never current after reading";
    EXPECT_TRUE(read->InClipRegion);
    EXPECT_EQ(ModelList().back(), read);
}

// Little-endian bytes of a legacy record.
class TLegacyRecordBytes
{
public:
    template <class T> TLegacyRecordBytes& Put(T value)
    {
        char raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        Bytes.append(raw, sizeof value);
        return *this;
    }
    TLegacyRecordBytes& PutString(const std::string& text)
    {
        Put<int32_t>(static_cast<int32_t>(text.size() + 1));
        Bytes.append(text);
        Bytes.push_back('\0');
        return *this;
    }
    std::string Bytes;
};

TEST_F(TModelTest, ALegacyModelStartsOnTheFirstDialogPageAtItsAnchor)
{
    TLegacyRecordBytes b;
    // Root: end mark, ten flags (deletable .. valid), seven counters, kind, family, layer, given mode,
    // four code sets of nine bytes, screen position, base name, name, an empty data bus.
    b.Put<char>('V');
    for (int i = 0; i < 10; ++i)
        b.Put<uint8_t>(i == 5 ? 1 : 0); // enabled
    for (int32_t v : {0, 0, 0, 0, 100, 99, 0})
        b.Put<int32_t>(v);
    b.Put<uint8_t>(ModelTestKind).Put<uint8_t>(4).Put<int8_t>(11).Put<uint8_t>(1);
    for (int i = 0; i < 36; ++i)
        b.Put<uint8_t>(0);
    b.Put<int32_t>(0).Put<int32_t>(0);
    b.PutString("Wind Model").PutString("Wind Model");
    b.Put<int32_t>(0);
    // Moveable: shown, moved, reserved, width, height, position, hot spot, drag offset, exact position.
    b.Put<uint8_t>(1).Put<uint8_t>(0).Put<uint8_t>(0).Put<int32_t>(32).Put<int32_t>(24);
    b.Put<int32_t>(100).Put<int32_t>(50).Put<int32_t>(0).Put<int32_t>(0);
    b.Put<double>(0).Put<double>(0).Put<double>(100).Put<double>(50);
    // Clocked: active, enabled at save, clocked kind, reserved value.
    b.Put<uint8_t>(0).Put<uint8_t>(1).Put<uint8_t>(ClockedKindCode::WindModel).Put<float>(-1.0f);
    // Model: the three stored values; the dialog page is not in this format.
    b.Put<int32_t>(11).Put<int32_t>(12).Put<int32_t>(13);

    std::stringstream file(b.Bytes);
    TLegacyStream legacy(Project.get(), file);
    auto* model = new TTestModel(Project.get(), legacy);
    EXPECT_TRUE(legacy.Ok);
    EXPECT_EQ(legacy.BytesRemaining(), 0);
    EXPECT_EQ(model->ObjectId, 99);
    EXPECT_FALSE(model->Active);
    EXPECT_EQ(model->ClockedKind, ClockedKindCode::WindModel);
    EXPECT_EQ(model->ModelValue1, 11);
    EXPECT_EQ(model->ModelValue3, 13);
    EXPECT_EQ(model->InnerDialogPage, 0);
    EXPECT_EQ(model->ScreenPosition, (TPoint{116, 70}));
    EXPECT_FALSE(model->Valid);
}

} // namespace
