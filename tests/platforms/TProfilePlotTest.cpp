// The profile plot: its multi-value channels and what a data logger makes of them, its results window
// and the window's bounds in the project file, and its record in both file formats.
#include "devices/DeviceFixtures.h"

#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/Strings.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "project/LegacyProjectBytes.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

namespace vortisan::test {
namespace {

class TProfilePlotTest : public DeviceFixture
{
protected:
    // A plot of five locations from 1 m to 10 m with a computed standard anemometer (speed and direction).
    TProfilePlot* NewPlot()
    {
        auto* plot = new TProfilePlot(Project.get(), TPoint{300, 300});
        plot->GetPlatform()->SetLocationCount(5);
        Sensor = CreateSensorOfKind(SensorKindIndex::StandardAnemometer, plot->GetPlatform(), 1);
        return plot;
    }
    static std::vector<std::string> Split(const std::string& text, char delimiter)
    {
        std::vector<std::string> fields(1);
        for (char c : text)
            if (c == delimiter)
                fields.emplace_back();
            else
                fields.back() += c;
        return fields;
    }
    TMapObject* Sensor = nullptr;
    RecordingResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
};

// Heights of five locations from 1 m to 10 m: 1 + i * 9/4.
TEST_F(TProfilePlotTest, FiveLocationsAndTwoQuantitiesGiveThreeChannelsOfFiveValues)
{
    TProfilePlot* plot = NewPlot();
    const TDataBus& bus = plot->GetDataBus();
    ASSERT_EQ(bus.Count(), 3);
    EXPECT_EQ(bus.GetChannel(0)->Label, "Height (m)");
    EXPECT_EQ(bus.GetChannel(1)->Label, Sensor->GetDataBus().GetChannel(1)->Label);
    EXPECT_EQ(bus.GetChannel(2)->Label, Sensor->GetDataBus().GetChannel(2)->Label);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(bus.GetChannel(c)->ValueCount, 5) << c;
        const std::string text = plot->GetChannelText(bus.GetChannel(c), nullptr);
        EXPECT_EQ(Split(text, ',').size(), 5u) << text;
        EXPECT_NE(text.back(), ',') << "no delimiter after the last value";
    }
    EXPECT_EQ(plot->GetChannelText(bus.GetChannel(0), nullptr), "1.0,3.25,5.5,7.75,10.0");
    // A count change reaches the channels.
    plot->GetPlatform()->SetLocationCount(7);
    EXPECT_EQ(bus.GetChannel(2)->ValueCount, 7);
}

TEST_F(TProfilePlotTest, AChannelThatIsNotThePlotsRecordsErrorOneAndFillsEveryLocation)
{
    TProfilePlot* plot = NewPlot();
    Session().Program.LastErrorCode = 0;
    EXPECT_EQ(plot->GetChannelText(Sensor->GetDataBus().GetChannel(1), nullptr), "-9999,-9999,-9999,-9999,-9999");
    EXPECT_EQ(Session().Program.LastErrorCode, 1);
    // Its sensor gone, the plot's quantities go with it.
    Project->DeleteObject(Sensor, true);
    Project->ProcessMessages();
    EXPECT_EQ(plot->GetDataBus().Count(), 1) << "only the height is left";
}

// A logger whose delimiter is a semicolon: the step line holds as many fields as the column numbers.
TEST_F(TProfilePlotTest, ASemicolonLoggerWritesEveryValueInAColumnOfItsOwn)
{
    TProfilePlot* plot = NewPlot();
    TInputDataFile* input = MakeInput(WriteFile("steps.txt", "1\n2\n"), 1);
    (void)input;
    const std::string path = PathOf("profile.dat");
    TDataLogger* logger = MakeLogger(path, {plot->GetDataBus().GetChannel(0), plot->GetDataBus().GetChannel(1)});
    logger->SetColumnDelimiter(';');
    Run();
    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("     1 - 5: " + plot->Name + ": Height (m)\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n1;2;3;4;5;6;7;8;9;10\r\n"), std::string::npos) << text;
    // Every step line: the five heights, then five speeds.
    const std::size_t at = text.find("\r\n1.0;3.25;5.5;7.75;10.0;");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
    EXPECT_EQ(Split(line, ';').size(), 10u) << line;
}

TEST_F(TProfilePlotTest, AClosedWindowSavesBoundsOfMinusHundredAndAnOpenOneItsOwn)
{
    TProfilePlot* plot = NewPlot();
    bool ok = false;
    auto* closed = ReadRecord<TProfilePlot>(Project.get(), WriteRecord(Project.get(), *plot), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(closed->Window.Stored, (TWindowBounds{-100, -100, -100, -100}));
    plot->ShowPlotWindow();
    ASSERT_NE(plot->GetWindow(), nullptr);
    plot->GetWindow()->SetBounds(TWindowBounds{40, 50, 600, 400});
    auto* open = ReadRecord<TProfilePlot>(Project.get(), WriteRecord(Project.get(), *plot), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(open->Window.Stored, (TWindowBounds{40, 50, 600, 400}));
    // The window of the plot read back opens where the stored bounds put it.
    Windows.Clear();
    open->ShowPlotWindow();
    ASSERT_EQ(Windows.CallsOf("SetBounds").size(), 1u);
    EXPECT_EQ(Windows.CallsOf("SetBounds")[0].Argument, "40,50,600,400");
    EXPECT_EQ(Windows.Calls().back().Call, "Show");
    Windows.Clear();
    closed->ShowPlotWindow();
    EXPECT_TRUE(Windows.CallsOf("SetBounds").empty()) << "no stored place: the window's own";
}

TEST_F(TProfilePlotTest, TheWindowFollowsTheRunAndIsRefreshedEachStep)
{
    TProfilePlot* plot = NewPlot();
    MakeInput(WriteFile("steps.txt", "1\n2\n3\n"), 1);
    plot->ShowPlotWindow();
    Windows.Clear();
    Run();
    EXPECT_EQ(Windows.CallsOf("BeginRun").size(), 1u);
    EXPECT_EQ(Windows.CallsOf("EndRun").size(), 1u);
    EXPECT_EQ(static_cast<int>(Windows.CallsOf("UpdateResults").size()), Steps());
    // A new sensor rebuilds the window's list.
    Windows.Clear();
    CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetPlatform(), 1);
    EXPECT_FALSE(Windows.CallsOf("UpdateSensorList").empty());
}

TEST_F(TProfilePlotTest, TheRecordSurvivesSaveAndOpenAndAMissingPlatformFailsTheLoad)
{
    TProfilePlot* plot = NewPlot();
    const std::string bytes = WriteRecord(Project.get(), *plot);
    bool ok = false;
    auto* copy = ReadRecord<TProfilePlot>(Project.get(), bytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(WriteRecord(Project.get(), *copy), bytes);
    Project->LoadOK = true;
    copy->PlatformId = 0;
    copy->ResolveLinks();
    EXPECT_FALSE(Project->LoadOK);
}

// From version 13 an old record carries the window's bounds before its end mark.
TEST_F(TProfilePlotTest, AnOldRecordReadsItsCounterAndFromVersionThirteenItsBounds)
{
    for (int version : {12, 13}) {
        TLegacyBytes w;
        w.Object(KindCode(TKind::ProfilePlot), 41, "Old Profile", TPoint{50, 60}, {});
        w.Value(TDoublePoint{50, 60}); // reference position
        w.Value(TDoublePoint{50, 60}); // previous position
        w.Value(int32_t{42}); // platform id
        w.Text("");
        w.Value(int32_t{6}); // class counter
        if (version >= 13)
            for (int32_t value : {10, 20, 300, 200})
                w.Value(value);
        w.Value('V'); // end mark
        w.Value(uint8_t{0xEE});
        std::stringstream bytes(w.Bytes);
        TLegacyStream legacy(Project.get(), bytes);
        auto* plot = dynamic_cast<TProfilePlot*>(ReadLegacyObject(Project.get(), legacy));
        ASSERT_NE(plot, nullptr);
        plot->FinishLegacyRead(legacy, version);
        ASSERT_TRUE(legacy.Ok);
        EXPECT_EQ(bytes.get(), 0xEE) << version;
        EXPECT_EQ(Session().Program.KindStates.Of<TKindNumber<TProfilePlot>>().Value, 6);
        EXPECT_EQ(plot->BoundsPresent, version >= 13 ? 1 : 0);
        const TWindowBounds expected = version >= 13 ? TWindowBounds{10, 20, 300, 200} : TWindowBounds{-100, -100, -100, -100};
        EXPECT_EQ(plot->Window.Stored, expected);
    }
}

TEST_F(TProfilePlotTest, ARequestForThePlotsGroupMakesItSelectableAndSelectsItAnotherGroupDeselectsIt)
{
    TProfilePlot* plot = NewPlot();
    plot->Selectable = false;
    TMessage select;
    select.WParam = 1;
    select.LParam = TProfilePlot::PlotSelectionGroup;
    plot->OnSelectRequest(select);
    EXPECT_TRUE(plot->Selectable);
    EXPECT_TRUE(plot->Selected);
    select.LParam = 13; // the data devices' group
    plot->OnSelectRequest(select);
    EXPECT_FALSE(plot->Selected);
    select.LParam = 0; // every group
    plot->OnSelectRequest(select);
    EXPECT_TRUE(plot->Selected);
    select.WParam = 0;
    plot->OnSelectRequest(select);
    EXPECT_FALSE(plot->Selected);
}

} // namespace
} // namespace vortisan::test
