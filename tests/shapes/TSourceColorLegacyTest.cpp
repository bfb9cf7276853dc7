// Area sources read from old (format 10) files: the file's one tracer and its eight channels become
// today's species and channel layout.
#include "ShapeFixtures.h"

#include "../project/LegacyProjectBytes.h"
#include "mapobjects/TDataBus.h"
#include "project/TSession.h"
#include "shapes/TSourceColor.h"

#include <sstream>

namespace {

using namespace vortisan::test;

class TSourceColorLegacyTest : public ShapeFixture
{
protected:
    // An old source record: the map object's part with the eight channels of the old layout, the key's
    // colour, then one species given in mg per m^2 per hour, and the trailing part of a version-10 file.
    TSourceColor* LoadOldSource(uint8_t legacySpeciesCode)
    {
        Session().Project.LegacySpeciesCode = legacySpeciesCode;
        TLegacyBytes w;
        w.MapObjectPart(KindCode(TKind::SourceColor), 41, "Olive Area Source", TPoint{0, 0},
                        {{500, 1, "Emission Rate (mg/m^2/hr.)"},
                         {501, 3, "Confidence Interval"},
                         {502, 3, "Standard Deviation"},
                         {503, 3, "Standard Deviation / Mean"},
                         {504, 2, "Area (m^2)"},
                         {505, 2, "Area-integrated Emission Rate (mg/hr.)"},
                         {506, 3, "Area-integrated Std. Dev. (mg/hr.)"},
                         {507, 2, "Fraction covered by touchdowns"}});
        w.Value(uint32_t{0x008080}); // colour
        w.Value(uint8_t{0}); // colour class: source
        w.Value(uint8_t{1}); // rate valid
        w.Value(int32_t{0}); // unused
        w.Value(uint8_t{2}); // mg
        w.Value(uint8_t{2}); // per m^2
        w.Value(uint8_t{3}); // per hour
        w.Value(2.5e-9); // rate, kg m^-2 s^-1
        w.Value(4.0e-10); // standard deviation
        w.Value('V'); // end mark of the map object's trailing part
        w.Value(uint8_t{1}); // area valid
        w.Value(int32_t{5000}); // pixels
        w.Value(1250.0); // area, m^2
        w.Value(int32_t{0}); // touched pixels
        w.Value(0.0); // touchdown fraction
        w.Value(2.5e-9 * 1250.0); // area-integrated rate
        w.Value(4.0e-10 * 1250.0); // area-integrated standard deviation
        for (int group = 0; group < TSourceColor::GroupCount; ++group)
            w.Value(0.0);
        w.Value('V');
        std::istringstream in(w.Bytes, std::ios::binary);
        TLegacyStream legacy(Project.get(), in);
        auto* source = new TSourceColor(Project.get(), legacy);
        source->FinishLegacyRead(legacy, 10);
        EXPECT_TRUE(Project->LoadOK);
        source->FinishLoading();
        return source;
    }
    static std::string Label(TSourceColor* source, int index)
    {
        const TDataChannel* channel = source->GetDataBus().GetChannel(index);
        return channel != nullptr ? channel->Label : "(none)";
    }
    static int32_t ChannelId(TSourceColor* source, int index)
    {
        const TDataChannel* channel = source->GetDataBus().GetChannel(index);
        return channel != nullptr ? channel->Id : -1;
    }
};

TEST_F(TSourceColorLegacyTest, AnOldSourceEmitsTheTracerOfItsFileWithItsUnitsAndRate)
{
    // Tracer code 2 of an old file is CO, tracer index 3.
    TSourceColor* source = LoadOldSource(2);
    EXPECT_TRUE(source->EmitsSpecies(3));
    EXPECT_FALSE(source->EmitsSpecies(0));
    EXPECT_EQ(source->FirstActiveSpecies(), 3);
    EXPECT_EQ(source->Tracers[3].MassUnit, 2);
    EXPECT_EQ(source->Tracers[3].TimeUnit, 3);
    EXPECT_DOUBLE_EQ(source->Tracers[3].EmissionRate, 2.5e-9);
    EXPECT_DOUBLE_EQ(source->Tracers[3].RateStdDev, 4.0e-10);
    EXPECT_DOUBLE_EQ(source->Tracers[0].EmissionRate, 0.0);
    EXPECT_EQ(source->Tracers[0].MassUnit, TSourceColor::DefaultMassUnit);
}

TEST_F(TSourceColorLegacyTest, TheOldChannelsTakeTheirPlacesAmongEverySpeciesChannels)
{
    TSourceColor* source = LoadOldSource(2);
    // 52 species of six channels, then the area and the fraction: 314 channels, the "Enabled" one comes
    // with the next reset.
    ASSERT_EQ(source->GetDataBus().Count(), 314);
    // CO's six channels at 6 x 3 = 18..23 are the file's own, prefixed with the tracer's name.
    const int32_t ids[] = {500, 501, 502, 503, 505, 506};
    const std::string labels[] = {"CO Emission Rate (mg/m^2/hr.)",
                                  "CO Confidence Interval",
                                  "CO Standard Deviation",
                                  "CO Standard Deviation / Mean",
                                  "CO Area-integrated Emission Rate (mg/hr.)",
                                  "CO Area-integrated Std. Dev. (mg/hr.)"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(ChannelId(source, 18 + k), ids[k]) << k;
        EXPECT_EQ(Label(source, 18 + k), labels[k]) << k;
    }
    EXPECT_EQ(Label(source, 0), "Tracer Emission Rate (ug/m^2/s)");
    EXPECT_EQ(Label(source, 17), "Cl2 Area-integrated Std. Dev. (ug/s)");
    EXPECT_EQ(Label(source, 24), "CO2 Emission Rate (ug/m^2/s)");
    EXPECT_EQ(ChannelId(source, 312), 504);
    EXPECT_EQ(Label(source, 312), "Area (m^2)");
    EXPECT_EQ(ChannelId(source, 313), 507);
    EXPECT_EQ(Label(source, 313), "Fraction covered by touchdowns");
}

TEST_F(TSourceColorLegacyTest, AnOldSourceOfTheFirstTracerKeepsItsChannelsAtTheFrontWithoutAPrefix)
{
    TSourceColor* source = LoadOldSource(0);
    EXPECT_EQ(source->FirstActiveSpecies(), 0);
    ASSERT_EQ(source->GetDataBus().Count(), 314);
    EXPECT_EQ(ChannelId(source, 0), 500);
    EXPECT_EQ(Label(source, 0), "Emission Rate (mg/m^2/hr.)");
    EXPECT_EQ(Label(source, 1), "Confidence Interval");
    EXPECT_EQ(ChannelId(source, 5), 506);
    EXPECT_EQ(Label(source, 6), "CH4 Emission Rate (ug/m^2/s)");
    EXPECT_EQ(ChannelId(source, 312), 504);
    EXPECT_EQ(ChannelId(source, 313), 507);
}

} // namespace
