// A surface-layer model read from a project file of an old format (version 10, written by hand) and
// converted once the whole file is read: its stored parameters, the stability taken over from the old
// stability sensor (whose connections now end at the model), the statistics sources, the ratios and T*,
// the sources of the old layout, the channels and the position beside the atmosphere.
#include "AtmosphereTestDoubles.h"
#include "project/LegacyProjectBytes.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "project/TClock.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TRotationPoint.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

constexpr uint8_t ProbeKind = 202;

// The stability sensor of old files: its root and moveable parts are read from the file, its settings
// are what the test gives it.
class TLegacyStabilitySensorDouble : public TMoveableMapObject, public TLegacyStabilityReadout
{
public:
    TLegacyStabilitySensorDouble(TProject* project, TLegacyStream& legacy, const TLegacyStabilitySettings& settings)
        : TMoveableMapObject(project, legacy), Settings(settings)
    {
        AddLoadedToProject();
    }
    TLegacyStabilitySettings GetStabilitySettings() const override { return Settings; }
    TLegacyStabilitySettings Settings;
};

// The sixteen doubles of the model's old record, in their order.
struct TLegacyModelValues
{
    double InverseZo = 20.0;
    double InverseL66 = -0.132;
    double InverseL16 = -0.32;
    double InverseLStable = 0.096;
    double SigmaU = 0.69;
    double SigmaU2 = 0.4761;
    double SigmaV = 0.54;
    double SigmaV2 = 0.2916;
    double SigmaW = 0.33;
    double SigmaW2 = 0.1089;
    double CovarianceUW = -0.07;
    double CovarianceVW = -0.02;
    double UStar = 0.3;
    double UStar2 = 0.09;
    double Reserved14 = 4.5;
    double WStar2 = 0.81;
};

class TMOSurfaceLayerModelLegacyTest : public AtmosphereFixture
{
protected:
    // Ids of the old file's objects: clear of those the stand-ins below are given.
    static constexpr int32_t StabilitySensorId = 101;
    static constexpr int32_t StabilityOutputId = 121;
    static constexpr int32_t ProbeInputId = 122;

    void SetUp() override
    {
        AtmosphereFixture::SetUp();
        auto& factory = TKindRegistry::Instance();
        TLegacyOwnedStandIns::Register();
        factory.RegisterTestKind(KindCode(TKind::StabilitySensor), {},
                                 [this](TProject* p, TLegacyStream& s) -> TMapObject* {
                                     return new TLegacyStabilitySensorDouble(p, s, Stability);
                                 });
        factory.RegisterTestKind(ProbeKind, {},
                                 [](TProject* p, TLegacyStream& s) -> TMapObject* { return new TLegacyProbe(p, s); });
        // The wind statistics sensor: no bytes of its own, a test sensor giving what the test says.
        factory.RegisterTestKind(
            KindCode(TKind::WindStatisticsSensor), {}, [this](TProject* p, TLegacyStream&) -> TMapObject* {
                auto* sensor = new TWindSensorDouble(p, KindCode(TKind::WindStatisticsSensor), 6.0);
                std::copy(std::begin(StatisticsUnknown), std::end(StatisticsUnknown), sensor->Unknown);
                return sensor;
            });
    }
    void TearDown() override
    {
        AtmosphereFixture::TearDown();
        auto& factory = TKindRegistry::Instance();
        TLegacyOwnedStandIns::Remove();
        for (uint8_t kind : {KindCode(TKind::StabilitySensor), ProbeKind, KindCode(TKind::WindStatisticsSensor)})
            factory.RemoveTestKind(kind);
    }

    // The objects of this file allow the given mode and carry the counters of a project past its owned objects.
    static TLegacyBytes LegacyObjects()
    {
        TLegacyBytes body;
        body.GivenModeAllowed = true;
        body.IdCounter = 140;
        body.ChannelIdCounter = 300;
        return body;
    }

    // A version-10 file: the label, the header, the object count, the objects and one check byte per
    // object. `objects` writes what comes after the owned objects and returns how many it wrote.
    static std::string LegacyFile(const std::function<int(TLegacyBytes&)>& objects)
    {
        TLegacyBytes w;
        w.VersionTenHeader();
        TLegacyBytes body = LegacyObjects();
        TLegacyOwnedStandIns::Write(body);
        const int count = static_cast<int>(TLegacyOwnedStandIns::Kinds.size()) + objects(body);
        w.Value(int32_t{count});
        w.Bytes += body.Bytes;
        w.Bytes.append(static_cast<std::size_t>(count), 'V');
        return w.Bytes;
    }

    // The model's old record: the parts of a map object, a moveable, clocked object and model, then its
    // own values between two skipped 4-byte values.
    static void ModelRecord(TLegacyBytes& w, const TLegacyModelValues& v)
    {
        w.Object(KindCode(TKind::MOSurfaceLayerModel), 102, "Wind Model", TPoint{600, 1},
                 {{131, ChannelMode::Output, "U* (m/s)"}});
        w.Value(uint8_t{1}); // active
        w.Value(uint8_t{1}); // enabled at save
        w.Value(uint8_t{2}); // clocked kind
        w.Value(0.0f); // reserved
        w.Value(int32_t{0}); // model values 1 to 3
        w.Value(int32_t{0});
        w.Value(int32_t{0});
        w.Value(int32_t{77}); // skipped
        for (double value :
             {v.InverseZo, v.InverseL66, v.InverseL16, v.InverseLStable, v.SigmaU, v.SigmaU2, v.SigmaV, v.SigmaV2,
              v.SigmaW, v.SigmaW2, v.CovarianceUW, v.CovarianceVW, v.UStar, v.UStar2, v.Reserved14, v.WStar2})
            w.Value(value);
        w.Value(int32_t{88}); // skipped
    }
    // The stability sensor (given mode 1) whose output feeds the probe's input through a cable.
    static int StabilitySensorAndCable(TLegacyBytes& w)
    {
        w.Object(KindCode(TKind::StabilitySensor), StabilitySensorId, "Stability Sensor", TPoint{200, 200},
                 {{StabilityOutputId, ChannelMode::Output, "Stability (PG class)"}}, 1);
        w.Object(ProbeKind, 103, "Probe", TPoint{300, 300}, {{ProbeInputId, ChannelMode::Input, "In"}});
        // The cable: the moveable part, then counter, anchor, vertex count, the two channel ids, six
        // vertices, five segment rectangles and two handle rectangles.
        w.Object(KindCode(TKind::Connector), 104, "Data Connector 1", TPoint{0, 0}, {});
        w.Value(int32_t{0});
        w.Value(TPoint{0, 0});
        w.Value(int32_t{6});
        w.Value(StabilityOutputId);
        w.Value(ProbeInputId);
        w.Bytes.append(8 * 6 + 16 * 5 + 32, '\0');
        return 3;
    }

    TMOSurfaceLayerModel* Open(const std::string& bytes)
    {
        Model = nullptr;
        Project.reset();
        std::istringstream in(bytes, std::ios::binary);
        Project = ReadProjectFromStream(in);
        if (Project == nullptr || !Project->LoadOK || Project->Atmosphere == nullptr)
            return nullptr;
        return Model = Project->Atmosphere->SurfaceLayerModel;
    }
    static int CountOfKind(uint8_t kind)
    {
        int count = 0;
        for (const TMapObject* object : MapObjectList().Items())
            count += object->Kind == kind ? 1 : 0;
        return count;
    }
    static std::string ChannelLabel(const TMOSurfaceLayerModel& model, int index)
    {
        const TDataChannel* channel = model.GetModelChannel(index);
        return channel != nullptr ? channel->Label : "(none)";
    }

    TLegacyStabilitySettings Stability;
    bool StatisticsUnknown[3] = {false, true, false};
};

TEST_F(TMOSurfaceLayerModelLegacyTest, AModelWithAStabilitySensorAndAStatisticsSensorIsConverted)
{
    Stability.StabilitySpecified = true;
    Stability.RiClamped = true;
    Stability.StabilityMode = 2; // PG class
    Stability.ConditionsClass = 1;
    Stability.GeneralClass = 4;
    Stability.PGClass = 5;
    Stability.MOLength = -50.0;
    Stability.ReservedValue = 7.5;
    Stability.MixingHeight = 650.0;
    Stability.RichardsonNumber = 0.12;
    Stability.RichardsonHeight = 3.3;
    const TLegacyModelValues v;
    const std::string file = LegacyFile([&](TLegacyBytes& w) {
        w.Value(KindCode(TKind::WindStatisticsSensor));
        ModelRecord(w, v);
        return 2 + StabilitySensorAndCable(w);
    });

    TMOSurfaceLayerModel* model = Open(file);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Project->SavedVersion, 10);
    EXPECT_TRUE(model->SetUpDone);
    EXPECT_EQ(model->Name, "Surface Layer Model");
    EXPECT_EQ(CountOfKind(KindCode(TKind::MOSurfaceLayerModel)), 1) << "no second model";

    // The stored values in their order, and Zo from 1/Zo.
    EXPECT_EQ(model->InverseZo, 20.0);
    EXPECT_DOUBLE_EQ(model->Zo, 0.05);
    EXPECT_EQ(model->InverseLStable, v.InverseLStable);
    EXPECT_EQ(model->SigmaV2, v.SigmaV2);
    EXPECT_EQ(model->CovarianceUW, v.CovarianceUW);
    EXPECT_EQ(model->CovarianceVW, v.CovarianceVW);
    EXPECT_EQ(model->UStar, 0.3);
    EXPECT_EQ(model->UStar2, 0.09);
    EXPECT_EQ(model->ReservedValue14, v.Reserved14);
    EXPECT_EQ(model->WStar2, v.WStar2);

    // 2. Beside the atmosphere's icon.
    ASSERT_NE(Project->Atmosphere, nullptr);
    EXPECT_EQ(model->Position.x, Project->Atmosphere->Position.x + 35);
    EXPECT_EQ(model->Position.y, Project->Atmosphere->Position.y);
    EXPECT_EQ(model->ExactPosition.x, double(model->Position.x));
    EXPECT_EQ(model->ExactPosition.y, double(model->Position.y));

    // 3. The sources of the old layout.
    EXPECT_EQ(model->ZoSource, 0);
    EXPECT_EQ(model->StabilitySource, 0);
    EXPECT_EQ(model->DirectionSource, 1);
    EXPECT_EQ(model->UStarChannelComputed, 1);
    EXPECT_EQ(model->DirectionChannelComputed, 1);

    // 4. The stability sensor's settings, its given mode, and its channel with its cable; the sensor is gone.
    EXPECT_TRUE(model->StabilitySpecified);
    EXPECT_TRUE(model->RiClamped);
    EXPECT_EQ(model->StabilityMode, 2);
    EXPECT_EQ(model->ConditionsClass, 1);
    EXPECT_EQ(model->GeneralClass, 4);
    EXPECT_EQ(model->PGClass, 5);
    EXPECT_EQ(model->MOLength, -50.0);
    EXPECT_EQ(model->ReservedValue21, 7.5);
    EXPECT_EQ(model->MixingHeight, 650.0);
    EXPECT_EQ(model->RichardsonNumber, 0.12);
    EXPECT_EQ(model->RichardsonHeight, 3.3);
    EXPECT_EQ(model->StabilityChannelComputed, 1);
    EXPECT_EQ(CountOfKind(KindCode(TKind::StabilitySensor)), 0);
    TDataChannel* stability = model->GetModelChannel(TMOSurfaceLayerModel::StabilityChannelIndex);
    ASSERT_NE(stability, nullptr);
    EXPECT_EQ(stability->Id, StabilityOutputId);
    EXPECT_EQ(stability->Label, "Stability (PG class)");
    TMapObject* probe = nullptr;
    for (TMapObject* object : MapObjectList().Items())
        if (object->Kind == ProbeKind)
            probe = object;
    ASSERT_NE(probe, nullptr);
    TDataChannel* input = probe->GetDataBus().GetChannel(0);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetInputSource(), stability) << "the cable now ends at the model";

    // 6. Sigma u and w given by the statistics sensor, sigma v not.
    ASSERT_EQ(CountOfKind(KindCode(TKind::WindStatisticsSensor)), 1);
    ASSERT_EQ(model->SigmaUSensors.size(), 1u);
    EXPECT_EQ(model->SigmaUSensors[0]->Kind, KindCode(TKind::WindStatisticsSensor));
    EXPECT_TRUE(model->SigmaVSensors.empty());
    ASSERT_EQ(model->SigmaWSensors.size(), 1u);
    EXPECT_EQ(model->SigmaWSensors[0], model->SigmaUSensors[0]);
    EXPECT_EQ(model->SigmaUSource, 1);
    EXPECT_EQ(model->SigmaVSource, 0);
    EXPECT_EQ(model->SigmaWSource, 1);
    EXPECT_EQ(model->SigmaUChannelComputed, 0);
    EXPECT_EQ(model->SigmaVChannelComputed, 1);
    EXPECT_EQ(model->SigmaWChannelComputed, 0);

    // 7. Ratios from the stored sigmas over u* = 0.3 m/s, and T* = u*^2 * 293.15 / (3.9224 L) with L = -50 m.
    EXPECT_NEAR(model->SigmaURatio, 2.3, 1e-12);
    EXPECT_NEAR(model->SigmaVRatio, 1.8, 1e-12);
    EXPECT_NEAR(model->SigmaWRatio, 1.1, 1e-12);
    EXPECT_NEAR(model->TStar, -0.13452733, 1e-8);

    // 8. u* from a sensor (no anemometer in the file: still source 1), so the parameter source is 1.
    EXPECT_EQ(model->UStarSource, 1);
    EXPECT_EQ(model->ActiveParameterSource, 1);

    // 9. The ten channels, linked by position.
    ASSERT_EQ(model->GetChannelCount(), 10);
    for (int i = 0; i < TMOSurfaceLayerModel::ChannelCount; ++i)
        EXPECT_EQ(model->GetModelChannel(i), model->GetChannel(i)) << "channel " << i;
    EXPECT_EQ(ChannelLabel(*model, 0), "U* (m/s)");
    EXPECT_EQ(ChannelLabel(*model, 9), "MO Length (m)");
    EXPECT_EQ(stability->GivenFlagPointer(), &model->StabilityChannelComputed);
}

TEST_F(TMOSurfaceLayerModelLegacyTest, AModelAloneGetsTheDefaultsAndAStabilityInputChannel)
{
    TLegacyModelValues v;
    v.InverseZo = 0.0; // no roughness stored: Zo = 0.01 m
    v.UStar = 0.0; // no u*: the default ratios and no T*
    v.UStar2 = 0.0;
    const std::string file = LegacyFile([&](TLegacyBytes& w) {
        ModelRecord(w, v);
        return 1;
    });

    TMOSurfaceLayerModel* model = Open(file);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->SetUpDone);
    EXPECT_EQ(model->Zo, 0.01);
    // A new model's stability setting: L in metres, neutral.
    EXPECT_EQ(model->StabilityMode, 3);
    EXPECT_EQ(model->MOLength, 100000.0);
    EXPECT_EQ(model->StabilityChannelComputed, 0);
    EXPECT_EQ(model->SigmaUSource, 0);
    EXPECT_EQ(model->SigmaVSource, 0);
    EXPECT_EQ(model->SigmaWSource, 0);
    EXPECT_TRUE(model->SigmaUSensors.empty() && model->SigmaVSensors.empty() && model->SigmaWSensors.empty());
    EXPECT_EQ(model->SigmaURatio, 2.5);
    EXPECT_EQ(model->SigmaVRatio, 2.0);
    EXPECT_EQ(model->SigmaWRatio, 1.25);
    EXPECT_EQ(model->TStar, 0.0);
    EXPECT_EQ(model->ActiveParameterSource, 1);

    ASSERT_EQ(model->GetChannelCount(), 10);
    EXPECT_EQ(ChannelLabel(*model, 0), "U* (m/s)");
    EXPECT_EQ(ChannelLabel(*model, 1), "Stability (MO Length, m)");
    EXPECT_EQ(model->GetModelChannel(1)->Mode, ChannelMode::Input);
    EXPECT_TRUE(model->GetModelChannel(1)->Numeric) << "L is a number";
    EXPECT_EQ(ChannelLabel(*model, 2), "Zo (m)");
    EXPECT_EQ(ChannelLabel(*model, 9), "MO Length (m)");
    for (int i = 0; i < TMOSurfaceLayerModel::ChannelCount; ++i)
        EXPECT_EQ(model->GetModelChannel(i), model->GetChannel(i)) << "channel " << i;
    EXPECT_EQ(model->GetModelChannel(0)->GivenFlagPointer(), &model->UStarChannelComputed);
}

} // namespace
} // namespace vortisan::test
