#include "../mapobjects/DataBusFixtures.h"
#include "DeadOwner.h"
#include "LegacyProjectBytes.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectSizeLimits.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"
#include "shapes/TMapSurface.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

using namespace vortisan::test;

namespace {

using TBytes = std::string;

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Reads a fixture of hexadecimal bytes; '#' starts a comment that runs to the end of the line.
TBytes ReadHexFixture(const std::string& name)
{
    std::ifstream file(std::string(VORTISAN_TEST_DATA) + "/" + name);
    TBytes bytes;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word)
            bytes.push_back(static_cast<char>(std::stoi(word, nullptr, 16)));
    }
    return bytes;
}

// Equal byte strings; otherwise the first difference.
::testing::AssertionResult SameBytes(const TBytes& actual, const TBytes& expected)
{
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end())
        return ::testing::AssertionSuccess();
    const auto offset = static_cast<std::size_t>(a - actual.begin());
    auto result = ::testing::AssertionFailure()
        << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << offset;
    if (a != actual.end() && e != expected.end())
        result << ": " << int(static_cast<uint8_t>(*a)) << " instead of " << int(static_cast<uint8_t>(*e));
    // The bytes before it, to tell whose field it is (a record's name and the field's key).
    const std::size_t from = offset > 48 ? offset - 48 : 0;
    result << "; after \"";
    for (std::size_t i = from; i < offset && i < actual.size(); ++i) {
        const auto c = static_cast<unsigned char>(actual[i]);
        if (c >= 32 && c < 127)
            result << static_cast<char>(c);
        else
            result << "\\x" << std::hex << int(c) << std::dec;
    }
    return result << "\"";
}

template <class T> void Put(TBytes& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Offsets of header fields in a file (after the 22 bytes of the label).
constexpr std::size_t VersionOffset = 22;
constexpr std::size_t MapWidthOffset = 26;
constexpr std::size_t MapHeightOffset = 30;
constexpr std::size_t ZoomOffset = 35;
constexpr std::size_t SaveDateOffset = 22 + 4 * 3 + 1 + 4 + 4 + 1 + 4 * 2 + 9 + 5 + 4;

// A test object that can fail to write itself.
class TFailingObject : public TTestObject
{
public:
    using TTestObject::TTestObject;
    void Write(TProjectStream& stream) const override
    {
        if (Fail)
            throw std::runtime_error("disc full");
        TTestObject::Write(stream);
    }
    bool Fail = false;
};

class TProjectFileTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TKindRegistry::Instance().RegisterTestKind(TTestObject::TestKind, [](TProject* p, TProjectStream& s) {
            return static_cast<TMapObject*>(new TTestObject(p, s));
        });
        InjectSaveDate(LocalTime(2025, 3, 14, 9, 26, 53));
    }
    void TearDown() override
    {
        Project.reset();
        TKindRegistry::Instance().RemoveTestKind(TTestObject::TestKind);
        ProjectFixture::TearDown();
    }
    static void InjectSaveDate(const std::tm& time)
    {
        Session().Program.SaveDateSource = [time] { return time; };
    }
    TBytes Save()
    {
        std::ostringstream out(std::ios::binary);
        EXPECT_TRUE(WriteProjectToStream(*Project, out));
        return out.str();
    }
    // Replaces the current project by the one read from the bytes (null when the label is refused).
    TProject* Open(const TBytes& bytes)
    {
        Project.reset();
        std::istringstream in(bytes, std::ios::binary);
        Project = ReadProjectFromStream(in);
        return Project.get();
    }
    // Two test objects whose channels are joined: A's "Output" feeds B's "Input (m/s)".
    void AddConnectedPair()
    {
        auto* a = new TTestObject(Project.get(), TPoint{100, 100}, "A", -1, false);
        auto* b = new TTestObject(Project.get(), TPoint{300, 250}, "B", -1, false);
        ASSERT_TRUE(a->GetDataBus().FindChannel("Output")->ConnectTo(b->GetDataBus().FindChannel("Input (m/s)")));
    }
    static TMapObject* Named(const std::string& name)
    {
        for (TMapObject* object : MapObjectList().Items())
            if (object->Name == name)
                return object;
        return nullptr;
    }
};

// ---- Saving -------------------------------------------------------------------------------------------

TEST_F(TProjectFileTest, TheLabelAndHeaderMatchTheHandWorkedFixture)
{
    Project->ScrollX = 300;
    Project->ScrollY = 200;
    Project->CategoryVisible[3] = false;
    const TBytes expected = ReadHexFixture("project-header.hex");
    ASSERT_EQ(expected.size(), 92u);
    const TBytes file = Save();
    ASSERT_GE(file.size(), expected.size());
    EXPECT_TRUE(SameBytes(file.substr(0, expected.size()), expected));
    EXPECT_EQ(Project->SaveDate, "2025-03-14 09:26:53");
}

TEST_F(TProjectFileTest, ANewProjectSavesToTheBytesOfItsFixture)
{
    // new-project.vsx is a new 640 x 480 project saved on 2025-03-14 09:26:53, with the real map surface
    // (its colour-key record and its three channels) and the atmosphere's point platform and background
    // concentration sensor (its 52 gases and 208 channels) as they write themselves: where the objects are
    // made must not change what is written. Its random seed 20250314 (0x0134feca) is the status record's
    // last field: '*', the key 69 x 200 + 3 = 13803 (eb 35), the length 4 and ca fe 34 01. It was saved in
    // format 32: today's file is the same with the format 33 (21 00 00 00 at byte 22) and the end mark
    // behind the objects: the byte 0, the program's version text as an int32 length, the characters and a
    // NUL ("2.0.9.7": 08 00 00 00, 32 2e 30 2e 39 2e 37 00).
    Project->SetRandomSeed(20250314);
    std::ifstream file(std::string(VORTISAN_TEST_DATA) + "/new-project.vsx", std::ios::binary);
    TBytes expected{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_EQ(expected.size(), 26064u);
    ASSERT_EQ(expected.substr(VersionOffset, 4), TBytes("\x20\0\0\0", 4));
    expected.replace(VersionOffset, 4, TBytes("\x21\0\0\0", 4));
    expected += TBytes(1, '\0') + static_cast<char>(ProgramVersionText.size() + 1) + TBytes(3, '\0') +
        ProgramVersionText + TBytes(1, '\0');
    // VORTISAN_DUMP_NEW_PROJECT names a file to receive what this build saves, to compare with it.
    if (const char* dump = std::getenv("VORTISAN_DUMP_NEW_PROJECT")) {
        std::ofstream out(dump, std::ios::binary);
        const TBytes bytes = Save();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_TRUE(SameBytes(Save(), expected));
}

// A file of format 32 has no end mark behind its objects: it opens as it always did, without a word and
// unmarked; saved, it gains the mark.
TEST_F(TProjectFileTest, AFileOfFormat32WithoutTheEndMarkOpensWithoutAWord)
{
    std::ifstream file(std::string(VORTISAN_TEST_DATA) + "/new-project.vsx", std::ios::binary);
    const TBytes old{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_NE(Open(old), nullptr);
    ASSERT_TRUE(Project->LoadOK) << ProjectLoadProblem(Project.get());
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_FALSE(Project->IsModified());
    EXPECT_EQ(Project->SavedVersion, 32);
    EXPECT_EQ(Save().size(), old.size() + 1 + 4 + ProgramVersionText.size() + 1);
}

TEST_F(TProjectFileTest, TheSaveDateHasOneFixedFormWhateverTheClock)
{
    EXPECT_EQ(FormatSaveDate(LocalTime(2031, 12, 1, 23, 5, 7)), "2031-12-01 23:05:07");
    Session().Program.SaveDateSource = nullptr;
    Save();
    EXPECT_TRUE(std::regex_match(Project->SaveDate, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << Project->SaveDate;
}

TEST_F(TProjectFileTest, ANewProjectSavedOpenedAndSavedAgainGivesTheSameBytes)
{
    Project->ScrollX = 300;
    Project->ScrollY = 200;
    Project->CategoryVisible[8] = false;
    // A model's results are not current after opening (what they are derived from is not stored).
    Project->Atmosphere->SurfaceLayerModel->SetValid(false);
    const TBytes first = Save();
    ASSERT_NE(Open(first), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    EXPECT_EQ(Project->ScrollX, 300);
    EXPECT_EQ(Project->ScrollY, 200);
    EXPECT_FALSE(Project->CategoryVisible[8]);
    EXPECT_TRUE(Project->CategoryVisible[0]);
    EXPECT_EQ(Project->SaveDate, "2025-03-14 09:26:53");
    EXPECT_EQ(Project->OwnerText, "");
    EXPECT_EQ(Project->VersionText, ProgramVersionText);
    EXPECT_EQ(Project->Version, 33);
    EXPECT_EQ(Project->SavedVersion, 33);
    EXPECT_FALSE(Project->IsModified());
    EXPECT_TRUE(Project->NotifyChanges);
    EXPECT_NE(Project->MapGrid, nullptr);
    EXPECT_NE(Project->Compass, nullptr);
    EXPECT_NE(Project->RotationPoint, nullptr);
    EXPECT_TRUE(SameBytes(Save(), first));
}

// Reading a project sets nothing in a window: the View items, the lock item and the map colour are the
// window's to take from the project once it is read.
TEST_F(TProjectFileTest, ReadingAProjectLeavesTheWindowAlone)
{
    Project->CategoryVisible[8] = false;
    Project->LockPositions = true;
    const TBytes bytes = Save();
    View.Menu.clear();
    View.MapColor = 0x123456;
    ASSERT_NE(Open(bytes), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    EXPECT_TRUE(Project->LockPositions);
    EXPECT_FALSE(Project->CategoryVisible[8]);
    for (const char* item :
         {"VSPMI", "VASMI", "VPSMI", "VDCMI", "VDDMI", "VLLMI", "VDFMI", "VTDMI", "VTMI", "EditLockMI"})
        EXPECT_FALSE(View.IsMenuItemChecked(item)) << item;
    EXPECT_EQ(View.MapColor, 0x123456u);
}

// The project's random seed travels in the status record's field 3 (key 13803: '*', eb 35, length 4). A
// file saved before the field existed opens with the seed its opening took from the seed source, and
// that seed is saved with it from then on.
TEST_F(TProjectFileTest, TheRandomSeedIsSavedAndAFileWithoutOneKeepsTheSeedItOpenedWith)
{
    TProject::SetSeedSource([next = 500u]() mutable { return next++; });
    Project->SetRandomSeed(0xcafe1234u);
    const TBytes saved = Save();
    const TBytes field = TBytes("*\xeb\x35\x04", 4) + TBytes("\x34\x12\xfe\xca", 4);
    const std::size_t at = saved.find(field);
    ASSERT_NE(at, TBytes::npos);
    EXPECT_EQ(saved.find(field, at + 1), TBytes::npos);
    ASSERT_NE(Open(saved), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    EXPECT_EQ(Project->GetRandomSeed(), 0xcafe1234u);

    // Without the field: the seed of the opening (the source's 501, after 500 of the opening above).
    const TBytes older = saved.substr(0, at) + saved.substr(at + field.size());
    ASSERT_NE(Open(older), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    EXPECT_FALSE(Project->IsModified());
    EXPECT_EQ(Project->GetRandomSeed(), 501u);
    const TBytes again = Save();
    EXPECT_NE(again.find(TBytes("*\xeb\x35\x04\xf5\x01\x00\x00", 8)), TBytes::npos);
    ASSERT_NE(Open(again), nullptr);
    EXPECT_EQ(Project->GetRandomSeed(), 501u);
    TProject::SetSeedSource({});
}

TEST_F(TProjectFileTest, AProjectKeepsItsTimeStepThroughSaveAndOpen)
{
    Project->Clock->TimeStep = 60.0;
    ASSERT_NE(Open(Save()), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    ASSERT_NE(Project->Clock, nullptr);
    EXPECT_EQ(Project->Clock->TimeStep, 60.0);
}

// A new project and the same project saved and opened again give the same wind model after a step:
// u* = 0.4 / ln(10 / 0.01) = 0.0579059 m/s, L = 100000 m, and with the screen temperature of 20 C
// T* = u*^2 (20 + 273.15) / (3.9224 L) = 0.00335310 * 293.15 / 392240 = 2.50602e-6 K.
TEST_F(TProjectFileTest, ANewProjectAndTheSameProjectReopenedHaveTheSameTemperatureScale)
{
    const TBytes file = Save();
    const auto stepped = [this] {
        Project->Clock->Step();
        const TMOSurfaceLayerModel& model = *Project->Atmosphere->SurfaceLayerModel;
        EXPECT_TRUE(model.IsValid());
        EXPECT_NEAR(model.UStar, 0.057905930920433585, 1e-15);
        EXPECT_EQ(model.MOLength, 100000.0);
        EXPECT_EQ(model.Zo, 0.01);
        const double tStar = model.TStar;
        Project->Clock->Rewind();
        return tStar;
    };
    const double made = stepped();
    ASSERT_NE(Open(file), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    const double read = stepped();
    EXPECT_NEAR(made, 2.50602e-6, 1e-11);
    EXPECT_EQ(read, made);
}

TEST_F(TProjectFileTest, AFailedLoadTellsWhyAndWhereReadingStopped)
{
    const TBytes file = Save();
    EXPECT_EQ(ProjectLoadProblem(nullptr), "it is not a Vortisan project file");
    // The label is 4 + 18 bytes; ten bytes of the header follow it, and then the file ends.
    ASSERT_NE(Open(file.substr(0, 32)), nullptr);
    ASSERT_FALSE(Project->LoadOK);
    EXPECT_EQ(ProjectLoadProblem(Project.get()), "damaged at byte 32");
    // Cut among the objects: reading stops after the header and not beyond the end.
    const std::size_t cut = file.size() / 2;
    ASSERT_NE(Open(file.substr(0, cut)), nullptr);
    ASSERT_FALSE(Project->LoadOK);
    EXPECT_GT(Project->LoadStoppedAt, 92);
    EXPECT_LE(Project->LoadStoppedAt, static_cast<int64_t>(cut));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.path().toStdString();
    EXPECT_EQ(FileAccessProblem(path + "/none.vsx"), "no such file");
    EXPECT_EQ(FileAccessProblem(path), "it is a folder");
}

TEST_F(TProjectFileTest, TwoSavesDifferOnlyInTheSaveDate)
{
    const TBytes first = Save();
    InjectSaveDate(LocalTime(2026, 1, 2, 3, 4, 5));
    const TBytes second = Save();
    ASSERT_EQ(first.size(), second.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (first[i] != second[i])
            differing.push_back(i);
    ASSERT_FALSE(differing.empty());
    EXPECT_GE(differing.front(), SaveDateOffset);
    EXPECT_LT(differing.back(), SaveDateOffset + 19);
    EXPECT_EQ(second.substr(SaveDateOffset, 19), "2026-01-02 03:04:05");
}

TEST_F(TProjectFileTest, ConnectionsSurviveSaveAndOpen)
{
    AddConnectedPair();
    // A model's results are not current after opening (what they are derived from is not stored).
    Project->Atmosphere->SurfaceLayerModel->SetValid(false);
    const int32_t counter = Session().Project.ChannelIdCounter;
    const TBytes file = Save();
    ASSERT_NE(Open(file), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    auto* a = Named("A");
    auto* b = Named("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    TDataChannel* out = a->GetDataBus().FindChannel("Output");
    TDataChannel* in = b->GetDataBus().FindChannel("Input (m/s)");
    ASSERT_EQ(CableCount(), 1u);
    EXPECT_EQ(in->GetInputSource(), out);
    EXPECT_EQ(out->GetOutputTarget(0), in);
    auto* cable = static_cast<TConnector*>(ConnectorList().front());
    EXPECT_EQ(cable->Vertices[2], (TPoint{100, 265})) << "routed again after loading";
    EXPECT_EQ(CreateConnector(Project.get(), out, in), nullptr) << "the cable read back joins the two already";
    EXPECT_TRUE(out->Transmit("2.5"));
    EXPECT_EQ(Session().Project.ChannelIdCounter, counter) << "the counter continues from the file";
    EXPECT_TRUE(SameBytes(Save(), file));
    EXPECT_GT(b->GetDataBus().AddChannel(ChannelMode::Input, "New", true)->Id, counter);
}

// ---- Opening: what fails ------------------------------------------------------------------------------

TEST_F(TProjectFileTest, OnlyTheThreeProjectLabelsAreAccepted)
{
    const TBytes file = Save();
    const TBytes rest = file.substr(22);
    auto withLabel = [&](const std::string& label) {
        std::ostringstream out;
        WriteStreamString(out, label);
        return out.str() + rest;
    };
    for (const std::string label : {"Vortisan Project ", "Meridane Project ", "Meridane Zel Project "}) {
        ASSERT_NE(Open(withLabel(label)), nullptr) << label;
        EXPECT_TRUE(Project->LoadOK) << label;
    }
    for (const std::string label : {"Vortisan Project", "vortisan project ", "Vortisan 2.0 Project ", ""})
        EXPECT_EQ(Open(withLabel(label)), nullptr) << label;
    for (int32_t length : {0, -1, 2060, 1 << 30}) {
        TBytes bytes = file;
        Put(bytes, 0, length);
        EXPECT_EQ(Open(bytes), nullptr) << length;
    }
}

TEST_F(TProjectFileTest, ANewerFormatVersionShowsItsMessageOnceAndFails)
{
    TBytes file = Save();
    Put(file, VersionOffset, int32_t{34});
    ASSERT_NE(Open(file), nullptr);
    EXPECT_FALSE(Project->LoadOK);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text,
              "This project was created by a newer version of Vortisan and cannot be read.");
}

TEST_F(TProjectFileTest, TheMapSizeMustLieBetweenFiftyAndTwelveThousandPixels)
{
    const TBytes file = Save();
    struct TCase
    {
        int32_t Width;
        int32_t Height;
        // Why the file is refused, or empty when it loads.
        std::string Refusal;
    };
    const std::string range = " pixels lies outside the allowed range of 50 to 12000 pixels";
    // Each limit checked on one side at a time, so that no test draws a map of 576 MB.
    const TCase cases[] = {
        {40, 600, "its map width of 40" + range},
        {0, 600, "its map width of 0" + range},
        {-5, 600, "its map width of -5" + range},
        {800, 49, "its map height of 49" + range},
        {12001, 600, "its map width of 12001" + range},
        {600, 12001, "its map height of 12001" + range},
        {0, -1, "its map width of 0" + range}, // the first field out of range is named
        {50, 50, ""},
        {12000, 50, ""},
        {50, 12000, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        TBytes bytes = file;
        Put(bytes, MapWidthOffset, c.Width);
        Put(bytes, MapHeightOffset, c.Height);
        ASSERT_NE(Open(bytes), nullptr);
        EXPECT_EQ(Project->LoadOK, c.Refusal.empty());
        if (c.Refusal.empty()) {
            EXPECT_EQ(Project->MapWidth, std::max(c.Width, 800)) << "at least the scroll box";
            EXPECT_EQ(Project->MapHeight, std::max(c.Height, 600));
        } else {
            EXPECT_EQ(ProjectLoadProblem(Project.get()), c.Refusal);
        }
    }
    EXPECT_TRUE(Prompts.Messages().empty()) << "these failures are reported by the main window";
}

TEST_F(TProjectFileTest, AZoomOutsideAQuarterToEightOpensAtOne)
{
    const TBytes file = Save();
    const std::vector<std::pair<float, float>> cases{{2.0f, 2.0f},  {0.25f, 0.25f},
                                                     {8.0f, 8.0f},  {0.1f, 1.0f},
                                                     {16.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& [stored, opened] : cases) {
        TBytes bytes = file;
        Put(bytes, ZoomOffset, stored);
        ASSERT_NE(Open(bytes), nullptr);
        ASSERT_TRUE(Project->LoadOK);
        EXPECT_EQ(Project->Zoom, opened) << stored;
        EXPECT_EQ(Project->InverseZoom, 1.0f / opened);
    }
}

TEST_F(TProjectFileTest, AProjectWithoutOneOfItsOwnedObjectsFails)
{
    for (uint8_t kind : {2, 3, 6, 7, 9, 10, 59}) {
        Project.reset();
        Project = std::make_unique<TProject>(640, 480);
        Project->DeleteObject(FindMapObjectOfKind(kind), true);
        ASSERT_EQ(FindMapObjectOfKind(kind), nullptr);
        const TBytes file = Save();
        ASSERT_NE(Open(file), nullptr);
        EXPECT_FALSE(Project->LoadOK) << "kind " << int(kind);
    }
}

TEST_F(TProjectFileTest, ACableNamingAChannelThatNoObjectHasFailsTheLoad)
{
    AddConnectedPair();
    TBytes file = Save();
    // The cable's field 4 (class 23): the receiving channel's id, a short field of 4 bytes.
    const uint16_t key = 23 * 200 + 4;
    const TBytes field{'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8), 4};
    const std::size_t at = file.find(field);
    ASSERT_NE(at, TBytes::npos);
    ASSERT_NE(Open(file), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    Put(file, at + field.size(), int32_t{9999});
    ASSERT_NE(Open(file), nullptr);
    EXPECT_FALSE(Project->LoadOK);
}

TEST_F(TProjectFileTest, AnObjectOfAnUnknownKindFailsTheLoad)
{
    new TTestObject(Project.get(), TPoint{10, 10}, "Unknown", -1, false, 250);
    const TBytes file = Save();
    ASSERT_NE(Open(file), nullptr);
    EXPECT_FALSE(Project->LoadOK);
}

TEST_F(TProjectFileTest, ALargeMapNamesTheMemoryOfItsBitmapInTheLog)
{
    // 5000 x 5000 pixels of 4 bytes: 100,000,000 bytes, 100 MB. The default map's 800 x 600 say nothing.
    TBytes file = Save();
    ASSERT_NE(Open(file), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    EXPECT_TRUE(View.Log.empty());
    Put(file, MapWidthOffset, int32_t{5000});
    Put(file, MapHeightOffset, int32_t{5000});
    ASSERT_NE(Open(file), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    ASSERT_EQ(View.Log.size(), 1u);
    EXPECT_EQ(View.Log[0], "Map bitmap: 5000 x 5000 pixels, 100 MB.");
    EXPECT_EQ(Project->MapBitmap.width(), 5000);
}

TEST_F(TProjectFileTest, PositionsHotSpotsAndSizesBeyondTheMapsMarginFailTheLoad)
{
    // The largest map is 12,000 pixels; a file may place an object one such map beyond it on every side,
    // 24,000 pixels from the origin, and give it a size of as much.
    struct TCase
    {
        const char* What;
        std::function<void(TTestObject&)> Change;
        bool Loads;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<TCase> cases{
        {"at the margin",
         [](TTestObject& o) {
             o.Position = {-24000, 24000};
             o.HotSpot = {24000, -24000};
         },
         true},
        {"largest size",
         [](TTestObject& o) {
             o.Width = 24000;
             o.Height = 24000;
         },
         true},
        {"position beyond",
         [](TTestObject& o) {
             o.Position = {24001, 0};
         },
         false},
        {"position at the int limit",
         [](TTestObject& o) {
             o.Position = {0, std::numeric_limits<int32_t>::min()};
         },
         false},
        {"hot spot beyond",
         [](TTestObject& o) {
             o.HotSpot = {0, -24001};
         },
         false},
        {"negative width", [](TTestObject& o) { o.Width = -1; }, false},
        {"height beyond", [](TTestObject& o) { o.Height = 24001; }, false},
        {"exact position beyond",
         [](TTestObject& o) {
             o.ExactPosition = {0.0, 24000.5};
         },
         false},
        {"exact position not a number",
         [nan](TTestObject& o) {
             o.ExactPosition = {nan, 0.0};
         },
         false},
        {"drag offset beyond",
         [](TTestObject& o) {
             o.DragOffset = {-1e300, 0.0};
         },
         false},
    };
    for (const TCase& c : cases) {
        Project.reset();
        Project = std::make_unique<TProject>(640, 480);
        auto* object = new TTestObject(Project.get(), TPoint{100, 100}, "Probe", -1, false);
        c.Change(*object);
        const TBytes file = Save();
        ASSERT_NE(Open(file), nullptr) << c.What;
        EXPECT_EQ(Project->LoadOK, c.Loads) << c.What;
    }
}

TEST_F(TProjectFileTest, AFileOfThirtyMillionBytesOfLabelLinesOpensInOnePass)
{
    // A label with the most description lines a record can key (57,321), each of 500 characters: every
    // line a long field of 7 + 501 bytes, 29.1 MB in all, just under the limit of 30,000,000 bytes.
    // Looking each line up by a scan of the record took minutes; a file this size must open in seconds.
    auto* label = new TLocationLabel(Project.get(), TPoint{100, 100});
    label->Description.assign(57321, std::string(499, 'x') + "y");
    const TBytes file = Save();
    ASSERT_GT(file.size(), 29000000u);
    ASSERT_LT(file.size(), 30000000u);
    ASSERT_NE(Open(file), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    const auto* read = dynamic_cast<TLocationLabel*>(FindMapObjectOfKind(47));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Description.size(), 57321u);
    EXPECT_EQ(read->Description.back(), std::string(499, 'x') + "y");
}

class TProjectFileOnDiscTest : public TProjectFileTest
{
protected:
    std::string PathOf(const std::string& name) const
    {
        return Folder.filePath(QString::fromStdString(name)).toStdString();
    }
    QStringList Entries() const { return QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir Folder;
};

TEST_F(TProjectFileOnDiscTest, AFileAtTheSizeLimitIsRefusedWithAMessageAndOneByteLessIsRead)
{
    // Pictures of at most 1000 pixels: the limit is the 30,000,000 bytes of the other parts, and the
    // 54 + 3 x 1000 + 3 x 1000 bytes of the largest picture.
    Session().Program.SizeLimits.PicturePixels = 1000;
    const std::int64_t limit = 30006054;
    ASSERT_EQ(MaxProjectFileSize(), limit);
    // The file is brought to its size by a label's description line (a long field, whatever its length).
    auto* label = new TLocationLabel(Project.get(), TPoint{50, 50});
    label->Description = {std::string(1000, 'x')};
    const auto base = static_cast<std::int64_t>(Save().size());
    // Both images are made before the first opening takes the label's project away.
    std::vector<TBytes> images;
    for (const std::int64_t size : {limit - 1, limit}) {
        label->Description = {std::string(static_cast<std::size_t>(1000 + size - base), 'x')};
        images.push_back(Save());
        ASSERT_EQ(static_cast<std::int64_t>(images.back().size()), size);
    }
    for (const TBytes& image : images) {
        const auto size = static_cast<std::int64_t>(image.size());
        const std::string path = PathOf("large.vsx");
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(image.data(), static_cast<std::streamsize>(size));
        Project.reset();
        Prompts.Clear();
        Project = OpenProjectFile(path);
        ASSERT_NE(Project, nullptr);
        if (size < limit) {
            EXPECT_TRUE(Project->LoadOK);
            EXPECT_TRUE(Prompts.Messages().empty());
        } else {
            EXPECT_FALSE(Project->LoadOK);
            ASSERT_EQ(Prompts.Messages().size(), 1u);
            EXPECT_EQ(Prompts.Messages()[0].Text, "Project file is too large.");
        }
    }
}

TEST_F(TProjectFileOnDiscTest, ASaveWritesTheWholeFileOrLeavesTheOldOneAndTheModifiedFlag)
{
    ASSERT_TRUE(Folder.isValid());
    const std::string path = PathOf("project.vsx");
    Project->SetModified(true);
    std::string error;
    ASSERT_TRUE(SaveProjectFile(*Project, path, &error)) << error;
    EXPECT_FALSE(Project->IsModified());
    const TBytes saved = Save();

    auto* failing = new TFailingObject(Project.get(), TPoint{5, 5}, "Failing", -1, false);
    failing->Fail = true;
    Project->SetModified(true);
    EXPECT_FALSE(SaveProjectFile(*Project, path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(Project->IsModified()) << "a failed save keeps the changes marked";
    std::ifstream in(path, std::ios::binary);
    const TBytes onDisc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(SameBytes(onDisc, saved)) << "the old file is untouched";
    EXPECT_EQ(Entries(), QStringList{"project.vsx"}) << "no temporary file is left behind";

    EXPECT_FALSE(SaveProjectFile(*Project, PathOf("missing/project.vsx"), &error));
    EXPECT_TRUE(Project->IsModified());
    failing->Fail = false;
}

// A copy killed while it saved left its temporary file beside the project. The next save of that
// project removes it; a temporary of a copy still running (this one), one of another file, and a fresh
// one (a copy on another host writing it now) stay.
TEST_F(TProjectFileOnDiscTest, ASaveRemovesTheTemporaryFileAKilledSaveOfThatProjectLeft)
{
    const std::string dead = std::to_string(EndedProcessId());
    const std::string own = std::to_string(::getpid());
    const auto plant = [this](const std::string& name, bool old) {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << "half a project";
        if (old)
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    };
    plant(".project.vsx." + dead + ".0.tmp", true);
    plant(".project.vsx." + own + ".7.tmp", true);
    plant(".other.vsx." + dead + ".0.tmp", true);
    plant(".project.vsx." + dead + ".1.tmp", false);
    ASSERT_TRUE(SaveProjectFile(*Project, PathOf("project.vsx")));
    QStringList expected{".other.vsx." + QString::fromStdString(dead) + ".0.tmp",
                         ".project.vsx." + QString::fromStdString(dead) + ".1.tmp",
                         ".project.vsx." + QString::fromStdString(own) + ".7.tmp", "project.vsx"};
    QStringList entries = Entries();
    entries.sort();
    expected.sort();
    EXPECT_EQ(entries, expected);
}

TEST_F(TProjectFileOnDiscTest, OpeningAFileRemembersItsFolder)
{
    const std::string path = PathOf("project.vsx");
    ASSERT_TRUE(SaveProjectFile(*Project, path));
    Project.reset();
    Project = OpenProjectFile(path);
    ASSERT_NE(Project, nullptr);
    EXPECT_TRUE(Project->LoadOK);
    EXPECT_EQ(Session().Program.Folders.ProjectFolder, ExtractDirectory(path));
    Project.reset();
    std::string error;
    EXPECT_EQ(OpenProjectFile(PathOf("none.vsx"), &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// ---- Damaged files ------------------------------------------------------------------------------------

// Each sweep is shared out among four tests (every fourth damaged file each), so that each stays short
// and they run side by side.
class TProjectFileDamageTest : public TProjectFileTest, public ::testing::WithParamInterface<int>
{
public:
    static constexpr int Parts = 4;

protected:
    // Whether the n-th damaged file of a sweep is this part's to open.
    bool Mine(std::size_t n) const { return static_cast<int>(n % Parts) == GetParam(); }

    // Opens the bytes, and saves a project that loaded; a failed one is deleted with what it read.
    void OpenDamaged(const TBytes& bytes)
    {
        if (Open(bytes) != nullptr && Project->LoadOK)
            Save();
        Project.reset();
    }

    // A field of the object stream of a well-formed file: where its marker and its data lie.
    struct TFieldSpan
    {
        std::size_t Marker;
        bool Long;
        std::size_t Data;
        std::size_t Length;
    };
    // The signature and the records and fields after it, found by walking the stream as it was written.
    struct TStreamLayout
    {
        std::size_t Signature = 0;
        std::vector<std::size_t> Records;
        std::vector<TFieldSpan> Fields;
    };
    static TStreamLayout Layout(const TBytes& file)
    {
        TStreamLayout layout;
        layout.Signature = file.find('@', SaveDateOffset);
        std::size_t at = layout.Signature + 1;
        while (at < file.size()) {
            const auto marker = static_cast<uint8_t>(file[at]);
            if (marker == 0x7C) {
                layout.Records.push_back(at);
                at += 2;
            } else if ((marker == 0x2A || marker == 0x2B) && !layout.Records.empty()) {
                const bool isLong = marker == 0x2B;
                const std::size_t header = isLong ? 7 : 4;
                if (at + header > file.size())
                    break;
                uint32_t length = static_cast<uint8_t>(file[at + 3]);
                if (isLong)
                    std::memcpy(&length, file.data() + at + 3, 4);
                layout.Fields.push_back(TFieldSpan{at, isLong, at + header, length});
                at += header + length;
            } else {
                break; // the trailer
            }
        }
        return layout;
    }
};

TEST_P(TProjectFileDamageTest, AFileCutShortInAnyPartLoadsOrFails)
{
    AddConnectedPair();
    const TBytes file = Save();
    const TStreamLayout layout = Layout(file);
    ASSERT_GT(layout.Records.size(), 10u);
    // Every length up to the first record's kind: the label, each header field and text, the signature.
    std::vector<std::size_t> cuts;
    for (std::size_t length = 0; length <= layout.Records.front() + 2; ++length)
        cuts.push_back(length);
    // Inside the header of the first short and the first long field: after the marker, inside the key,
    // just before the data.
    for (const bool isLong : {false, true}) {
        const auto first = std::find_if(layout.Fields.begin(), layout.Fields.end(),
                                        [isLong](const TFieldSpan& f) { return f.Long == isLong; });
        ASSERT_NE(first, layout.Fields.end());
        for (std::size_t length = first->Marker + 1; length <= first->Data; ++length)
            cuts.push_back(length);
    }
    // Each record just after its marker, and each field in the middle of its data, so that every class
    // level of every record meets a record that ends inside its part.
    for (const std::size_t record : layout.Records)
        cuts.push_back(record + 1);
    for (const TFieldSpan& field : layout.Fields)
        cuts.push_back(field.Data + field.Length / 2);
    // Inside the trailer, and the whole file.
    cuts.push_back(file.size() - 1);
    cuts.push_back(file.size());
    for (std::size_t n = 0; n < cuts.size(); ++n) {
        if (!Mine(n))
            continue;
        const bool whole = cuts[n] == file.size();
        const bool loaded = Open(file.substr(0, cuts[n])) != nullptr && Project->LoadOK;
        Project.reset();
        if (whole) {
            EXPECT_TRUE(loaded) << "the whole file loads";
        }
    }
}

TEST_P(TProjectFileDamageTest, RandomByteDamageLoadsOrFails)
{
    AddConnectedPair();
    const TBytes file = Save();
    std::mt19937 random(20250314);
    std::uniform_int_distribution<std::size_t> position(0, file.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> count(1, 8);
    for (int round = 0; round < 150; ++round) {
        TBytes bytes = file;
        for (int n = count(random); n > 0; --n)
            bytes[position(random)] = static_cast<char>(byte(random));
        if (Mine(static_cast<std::size_t>(round)))
            OpenDamaged(bytes);
    }
}

TEST_P(TProjectFileDamageTest, HugeOrNegativeCountsAndLengthsLoadOrFail)
{
    AddConnectedPair();
    const TBytes file = Save();
    const TStreamLayout layout = Layout(file);
    std::size_t damaged = 0;
    auto damage = [&](std::size_t offset, int32_t value) {
        if (!Mine(damaged++))
            return;
        TBytes bytes = file;
        Put(bytes, std::min(offset, file.size() - 4), value);
        OpenDamaged(bytes);
    };
    // Every word of the label and the header made huge or negative in turn: the label's length, the
    // version, the map size, the lock byte, the zoom, the line width, the output mode, the scroll position,
    // the category flags, the lengths of the owner and date texts, and the words that straddle them.
    const std::size_t ownerText = SaveDateOffset - 4 - 5;
    for (const std::size_t offset :
         {std::size_t{0}, std::size_t{1}, VersionOffset, MapWidthOffset, MapHeightOffset, MapHeightOffset + 2,
          MapHeightOffset + 4, ZoomOffset, ZoomOffset + 4, ZoomOffset + 8, ZoomOffset + 9, ZoomOffset + 13,
          ownerText - 4, ownerText, ownerText + 5, SaveDateOffset, layout.Signature - 4, layout.Signature - 2})
        for (int32_t value : {-1, 0x7FFFFFFF})
            damage(offset, value);
    // Once per key: every long field's length, and the first word of every field of four or eight bytes:
    // words of four bytes (counts, sizes, ids, the lengths of what follows) made negative and huge, points
    // made huge. (The first word of a double is the low end of its mantissa, of a text its characters.)
    std::vector<uint16_t> seen;
    for (const TFieldSpan& field : layout.Fields) {
        uint16_t key = 0;
        std::memcpy(&key, file.data() + field.Marker + 1, 2);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        if (field.Long)
            damage(field.Marker + 3, -1);
        if (field.Length == 4)
            damage(field.Data, -1);
        if (field.Length == 4 || field.Length == 8)
            damage(field.Data, 0x7FFFFFFF);
    }
    // Every channel count (class -1, field 0) one above its limit.
    const TBytes busCount{'*', '\x38', '\xFF', '\x04'};
    for (std::size_t at = file.find(busCount); at != TBytes::npos; at = file.find(busCount, at + 1))
        damage(at + busCount.size(), 1001);
}

INSTANTIATE_TEST_SUITE_P(Part, TProjectFileDamageTest, ::testing::Range(0, TProjectFileDamageTest::Parts));

// ---- Files of older format versions -------------------------------------------------------------------

// The legacy object format of a test object: the root's part and the moveable part, then nothing of
// its own. The owned objects other than the clock are stood in for by blocks of filler that make the
// real objects, so that this test depends only on the root, the moveable part, the clock and the
// connector.
class TLegacyProjectFileTest : public TProjectFileTest
{
protected:
    static constexpr uint8_t ProbeKind = 202;
    void SetUp() override
    {
        TProjectFileTest::SetUp();
        TKindRegistry::Instance().RegisterTestKind(ProbeKind, {}, [](TProject* p, TLegacyStream& s) {
            return static_cast<TMapObject*>(new TLegacyProbe(p, s));
        });
        TLegacyOwnedStandIns::Register();
    }
    void TearDown() override
    {
        Project.reset();
        TKindRegistry::Instance().RemoveTestKind(ProbeKind);
        TLegacyOwnedStandIns::Remove();
        TProjectFileTest::TearDown();
    }

    // A version-10 file: label, the header without category flags and texts, the object count, the
    // objects, and one check byte per object for the fix-up pass.
    static TBytes LegacyFile(int32_t count, const std::function<void(TLegacyBytes&)>& objects, int checks)
    {
        TLegacyBytes w;
        w.VersionTenHeader();
        w.Value(count);
        objects(w);
        w.Bytes.append(static_cast<std::size_t>(checks), 'V');
        return w.Bytes;
    }
    static void OwnedAndConnected(TLegacyBytes& w)
    {
        TLegacyOwnedStandIns::Write(w);
        w.Object(ProbeKind, 1, "Probe", TPoint{100, 100}, {{11, ChannelMode::Output, "Out"}});
        w.Object(ProbeKind, 2, "Probe", TPoint{300, 200}, {{12, ChannelMode::Input, "In"}});
        // A connector: the moveable part, then counter, anchor, vertex count, the two channel ids, six
        // vertices, five segment rectangles and two handle rectangles.
        w.Object(18, 3, "Data Connector 1", TPoint{0, 0}, {});
        w.Value(int32_t{0});
        w.Value(TPoint{0, 0});
        w.Value(int32_t{6});
        w.Value(int32_t{11});
        w.Value(int32_t{12});
        w.Bytes.append(8 * 6 + 16 * 5 + 32, '\0');
    }
};

TEST_F(TLegacyProjectFileTest, AVersionTenFileOpensWithItsDefaultsAndShowsItsCables)
{
    const TBytes file = LegacyFile(9, OwnedAndConnected, 9);
    ASSERT_NE(Open(file), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    EXPECT_EQ(Project->Version, 33);
    EXPECT_EQ(Project->SavedVersion, 10);
    for (bool visible : Project->CategoryVisible)
        EXPECT_TRUE(visible);
    EXPECT_EQ(Project->OwnerText, "Not specified");
    EXPECT_EQ(Project->SaveDate, "Not specified");
    EXPECT_EQ(Project->VersionText, "1.0") << "no trailer and no version text";
    EXPECT_TRUE(Project->IsModified()) << "an older file counts as changed";
    ASSERT_NE(Project->Atmosphere, nullptr) << "made for an older file";
    EXPECT_NE(Named("Probe"), nullptr);
    EXPECT_NE(Named("Probe 1"), nullptr) << "a repeated name is made unique";
    ASSERT_EQ(CableCount(), 1u);
    auto* cable = static_cast<TConnector*>(ConnectorList().front());
    EXPECT_TRUE(cable->Shown) << "files before version 11 show every cable";
    ASSERT_NE(cable->GetReceiver(), nullptr);
    EXPECT_EQ(cable->GetReceiver()->GetInputSource(), cable->GetSender());
}

TEST_F(TLegacyProjectFileTest, TheClockKeepsItsTimesFromAnOldFileAndOpensAtRest)
{
    ASSERT_NE(Open(LegacyFile(9, OwnedAndConnected, 9)), nullptr);
    ASSERT_TRUE(Project->LoadOK);
    TClock* clock = Project->Clock;
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->ObjectId, TLegacyOwnedStandIns::ClockId);
    EXPECT_EQ(clock->EndTime, 3600.0);
    EXPECT_EQ(clock->Time, 120.0);
    EXPECT_EQ(clock->TimeStep, 60.0);
    // The file was saved paused in the middle of a run: it opens at rest all the same.
    EXPECT_FALSE(clock->RunInitialised);
    EXPECT_TRUE(clock->Idle);
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    EXPECT_FALSE(Session().Project.SimulationRunning);
    EXPECT_FALSE(Session().Project.SimulationPaused);
}

TEST_F(TLegacyProjectFileTest, ObjectCountsAndKindsAreCheckedAgainstTheFile)
{
    struct TCase
    {
        const char* What;
        int32_t Count;
        int Checks;
    };
    for (const TCase& c :
         {TCase{"no object", 0, 0}, TCase{"more than the file holds", 1000, 9}, TCase{"a negative count", -5, 9},
          TCase{"one too many", 10, 9}, TCase{"missing check bytes", 9, 3}}) {
        ASSERT_NE(Open(LegacyFile(c.Count, OwnedAndConnected, c.Checks)), nullptr) << c.What;
        EXPECT_FALSE(Project->LoadOK) << c.What;
    }
    const TBytes unknown = LegacyFile(
        8,
        [](TLegacyBytes& w) {
            OwnedAndConnected(w);
            w.Value(uint8_t{249});
        },
        9);
    ASSERT_NE(Open(unknown), nullptr);
    EXPECT_FALSE(Project->LoadOK) << "an unknown kind";
}

TEST_F(TLegacyProjectFileTest, APositionBeyondTheMapsMarginFailsAnOldFile)
{
    // The probes stand at (100, 100) and (300, 200); the first is moved to the margin of 24,000 pixels
    // and one beyond it.
    for (const auto& [x, loads] : {std::pair{24000, true}, std::pair{24001, false}, std::pair{-2147483647, false}}) {
        const TBytes file = LegacyFile(
            8,
            [x = x](TLegacyBytes& w) {
                TLegacyOwnedStandIns::Write(w);
                w.Object(ProbeKind, 1, "Probe", TPoint{x, 100}, {});
                w.Object(ProbeKind, 2, "Probe", TPoint{300, 200}, {});
            },
            8);
        ASSERT_NE(Open(file), nullptr) << x;
        EXPECT_EQ(Project->LoadOK, loads) << x;
    }
}

TEST_F(TLegacyProjectFileTest, ALegacyCableWithAnotherVertexCountFails)
{
    TBytes file = LegacyFile(9, OwnedAndConnected, 9);
    // The vertex count sits after the last connector's moveable part, counter and anchor.
    const std::size_t tail = 9 + 8 * 6 + 16 * 5 + 32;
    const std::size_t vertexCount = file.size() - tail - 4 * 3;
    int32_t six = 0;
    std::memcpy(&six, file.data() + vertexCount, 4);
    ASSERT_EQ(six, 6);
    Put(file, vertexCount, int32_t{1000});
    ASSERT_NE(Open(file), nullptr);
    EXPECT_FALSE(Project->LoadOK);
}

} // namespace
