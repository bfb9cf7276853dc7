// The profile platform: its row of heights, the count and height setters, and its record in both file
// formats with the settings each format leaves to its defaults.
#include "PathSensorFixtures.h"

#include "platforms/TProfilePlatform.h"
#include "project/LegacyProjectBytes.h"

namespace vortisan::test {
namespace {

class TProfilePlatformTest : public PathSensorFixture
{
protected:
    TProfilePlatform* NewProfile()
    {
        return new TProfilePlatform(Project.get(), new TTestEmitter(Project.get(), TKind::PointSource, {}));
    }
    static std::vector<double> Heights(const TSensorPlatform& platform)
    {
        std::vector<double> heights;
        for (int i = 0; i < platform.GetLocationCount(); ++i)
            heights.push_back(platform.GetLocationByIndex(i)->z);
        return heights;
    }
};

TEST_F(TProfilePlatformTest, LocationsRunFromTheStartHeightToTheEndHeight)
{
    TProfilePlatform* profile = NewProfile();
    EXPECT_EQ(Heights(*profile), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(profile->GetPlatformKind(), PlatformLayout::Profile);
    // The end may lie below the start.
    profile->SetEndHeightInUnits(1.0);
    profile->SetStartHeightInUnits(10.0);
    EXPECT_EQ(Heights(*profile), (std::vector<double>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // A count below two becomes two: the start and the end.
    profile->SetLocationCount(1);
    EXPECT_EQ(Heights(*profile), (std::vector<double>{10, 1}));
    // A change within 1e-9 m is no change.
    const uint8_t before = profile->LastChange;
    profile->ChangeCodes.Clear();
    profile->SetStartHeightInUnits(10.0 + 1e-9);
    EXPECT_DOUBLE_EQ(profile->StartHeight, 10.0);
    EXPECT_FALSE(profile->ChangeCodes.Has(TSensorPlatform::HeightChanged));
    EXPECT_EQ(profile->LastChange, before);
    profile->SetStartHeightInUnits(0.0);
    EXPECT_TRUE(profile->ErrorCodes.Has(TSensorPlatform::HeightError));
}

TEST_F(TProfilePlatformTest, TheRecordKeepsItsSettingsAndDefaultsTheImageExtensionToBmp)
{
    TProfilePlatform* profile = NewProfile();
    profile->SetShowLabels(1);
    profile->SetDelimiter(';');
    profile->SetLocationCount(5);
    bool ok = false;
    auto* copy = Load<TProfilePlatform>(Save(*profile), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->ShowLabels, 1);
    EXPECT_EQ(copy->Delimiter, ';');
    EXPECT_EQ(copy->LocationCount, 5);
    EXPECT_EQ(copy->FilePrefix, "ProfilePlot_out_");
    EXPECT_EQ(copy->ImageExtension, ".jpg");
    // Without field 14 of its own class the image extension is ".bmp".
    const std::string bytes = WriteRecord([&](TProjectStream& s) {
        s.BeginObject(KindCode(TKind::ProfilePlatform));
        profile->TSensorPlatform::Write(s);
        s.SetClassID(ClassIDs::T1DPlatform);
        s.WriteDouble(1, 1.0);
        s.WriteDouble(2, 10.0);
        s.SetClassID(TProfilePlatform::ClassID);
        s.WriteString(11, "");
    });
    auto* bare = Load<TProfilePlatform>(bytes, ok);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->ImageExtension, ".bmp");
}

// A version-17 file has none of the output settings: the defaults, and ".jpg" for images.
TEST_F(TProfilePlatformTest, AnOldProfilePlatformTakesTheDefaultOutputSettings)
{
    TLegacyBytes w;
    w.Object(KindCode(TKind::ProfilePlatform), 41, "Sensor Platform 3", TPoint{0, 0}, {});
    w.Bytes.resize(w.Bytes.size() - 59); // a platform has no moveable part
    w.Value(uint8_t{0}); // dialog open
    w.Value(int32_t{12}); // carrier id
    w.Value(int32_t{4}); // location count
    w.Value(uint8_t{2}); // layout: profile
    w.Value(uint8_t{2}); // m
    w.Value(100.0); // height
    w.Value(uint8_t{0}); // reserved
    w.Value(2.0); // start
    w.Value(8.0); // end
    w.Value(uint8_t{0xEE});
    std::stringstream bytes(w.Bytes);
    TLegacyStream legacy(Project.get(), bytes);
    auto* profile = dynamic_cast<TProfilePlatform*>(ReadLegacyObject(Project.get(), legacy));
    ASSERT_NE(profile, nullptr);
    profile->FinishLegacyRead(legacy, 17);
    ASSERT_TRUE(legacy.Ok);
    EXPECT_EQ(bytes.get(), 0xEE);
    EXPECT_DOUBLE_EQ(profile->EndHeight, 8.0);
    EXPECT_EQ(profile->LocationCount, 4);
    EXPECT_EQ(profile->ImageExtension, ".jpg");
    EXPECT_EQ(profile->FilePrefix, "ProfilePlot_out_");
    EXPECT_EQ(profile->ShowMarkers, 1);
}

// From version 18 the record carries the plot's display and output settings, then the end mark; images
// still take their defaults.
TEST_F(TProfilePlatformTest, ANewerOldProfilePlatformReadsItsOutputSettings)
{
    TLegacyBytes w;
    w.Object(KindCode(TKind::ProfilePlatform), 42, "Sensor Platform 4", TPoint{0, 0}, {});
    w.Bytes.resize(w.Bytes.size() - 59); // a platform has no moveable part
    w.Value(uint8_t{0}); // dialog open
    w.Value(int32_t{12}); // carrier id
    w.Value(int32_t{5}); // location count
    w.Value(uint8_t{2}); // layout: profile
    w.Value(uint8_t{2}); // m
    w.Value(100.0); // height
    w.Value(uint8_t{0}); // reserved
    w.Value(1.0); // start
    w.Value(9.0); // end
    for (uint8_t flag : {0, 1, 1, 1}) // markers, lines, labels, save each step
        w.Value(flag);
    w.Value(';'); // delimiter
    w.Value(int32_t{7}); // file index
    w.Value(int32_t{0}); // reserved
    for (const char* text : {"Tower_", "/data/out/", ".csv", "Tower_7.csv", "/data/out/Tower_7.csv"})
        w.Text(text);
    w.Value('V'); // end mark
    w.Value(uint8_t{0xEE});
    std::stringstream bytes(w.Bytes);
    TLegacyStream legacy(Project.get(), bytes);
    Project->LoadOK = true;
    auto* profile = dynamic_cast<TProfilePlatform*>(ReadLegacyObject(Project.get(), legacy));
    ASSERT_NE(profile, nullptr);
    profile->FinishLegacyRead(legacy, 18);
    ASSERT_TRUE(legacy.Ok);
    EXPECT_TRUE(Project->LoadOK) << "the end mark is where it belongs";
    EXPECT_EQ(bytes.get(), 0xEE);
    EXPECT_EQ(profile->LocationCount, 5);
    EXPECT_DOUBLE_EQ(profile->StartHeight, 1.0);
    EXPECT_EQ(profile->ShowMarkers, 0);
    EXPECT_EQ(profile->ShowLabels, 1);
    EXPECT_EQ(profile->SaveDataEachStep, 1);
    EXPECT_EQ(profile->Delimiter, ';');
    EXPECT_EQ(profile->FileIndex, 7);
    EXPECT_EQ(profile->FilePrefix, "Tower_");
    EXPECT_EQ(profile->DataFolder, "/data/out/");
    EXPECT_EQ(profile->DataExtension, ".csv");
    EXPECT_EQ(profile->DataFileName, "/data/out/Tower_7.csv");
    EXPECT_EQ(profile->ImageExtension, ".jpg");
    EXPECT_EQ(profile->SaveImagesEachStep, 0);
}

} // namespace
} // namespace vortisan::test
