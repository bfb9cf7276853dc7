// Multimeters: how arriving values are shown, a disabled meter, the chart of a source with a list of
// values and its single-value case, typing a value into the source, copies, and the record in both
// file formats.
#include "DeviceFixtures.h"

#include "devices/TDeviceLists.h"
#include "devices/TMultiMeter.h"
#include "devices/TSignalGenerator.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TObjectList.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vortisan::test {
namespace {

class TMultiMeterTest : public DeviceFixture
{
protected:
    // A meter whose input is fed by the output "Reading" of a source object.
    TMultiMeter* MakeMeter(uint16_t values = 1)
    {
        Source = new TProbe(Project.get(), "Source", {TChannelSpec{ChannelMode::Output, "Reading", false}});
        Source->GetDataBus().GetChannel(0)->SetValueCount(values);
        Source->Value = "7";
        auto* meter = new TMultiMeter(Project.get(), TPoint{200, 200});
        Source->GetDataBus().GetChannel(0)->ConnectTo(meter->GetInputChannel());
        return meter;
    }
    // The source sends the value at the output pass.
    void Arrive(TMultiMeter* meter, const std::string& value)
    {
        Source->Value = value;
        meter->OnClockEvent(0.0f, 35);
    }
    // A click released inside the meter's editor rectangle, with the meter selected.
    void ClickIntoEditor(TMultiMeter* meter)
    {
        meter->Selected = true;
        const TRect editor = meter->GetEditorRect();
        Project->ReleasePos = TPoint{editor.left + 1, editor.top + 1};
        TMessage message{};
        meter->OnButtonUp(message);
    }
    // A generator of y = 2x over x = 0, 0.5, 1: three steps.
    TSignalGenerator* MakeThreeSteps()
    {
        auto* generator = new TSignalGenerator(Project.get(), TPoint{50, 50});
        generator->SetEquation("2 * x");
        generator->SetIncrement(0.5);
        generator->SetPointCount(3);
        return generator;
    }
    // The project saved under `name` and opened again in its place: its meter, or null.
    TMultiMeter* MeterOfReopened(const char* name)
    {
        const std::string path = PathOf(name);
        if (!SaveProjectFile(*Project, path))
            return nullptr;
        Project.reset();
        Project = OpenProjectFile(path);
        if (Project == nullptr || !Project->LoadOK)
            return nullptr;
        return dynamic_cast<TMultiMeter*>(FindMapObjectOfKind(TKind::MultiMeter));
    }
    TProbe* Source = nullptr;
};

TEST_F(TMultiMeterTest, ArrivingValuesAreShownByTheirKind)
{
    TMultiMeter* meter = MakeMeter();
    EXPECT_EQ(meter->DisplayedDataText, "Reading");
    EXPECT_EQ(meter->SourceTag, "(given)");
    const struct
    {
        std::string Arriving, Shown;
    } cases[] = {
        {"0", "0.0"}, // zero always goes through the display format
        {"12.5", "12.5"}, // a number that fits stays as it came
        {"123456789.123456789", FormatValue(123456789.123456789)}, // too wide for the small box
        {"N/A", "N/A"}, // text as it is
    };
    for (const auto& c : cases) {
        Arrive(meter, c.Arriving);
        EXPECT_EQ(meter->DisplayedValue(), c.Shown) << c.Arriving;
    }
}

TEST_F(TMultiMeterTest, ADisabledMeterShowsDashesAndIgnoresValues)
{
    TMultiMeter* meter = MakeMeter();
    Arrive(meter, "3.5");
    meter->SetEnabled(false);
    EXPECT_EQ(meter->DisplayedValue(), "- - - - -");
    meter->WriteChannel(meter->GetInputChannel(), "9.5");
    meter->SetEnabled(true);
    EXPECT_EQ(meter->DisplayedValue(), "3.5");
}

// Five values 1..5 over the series chart: minimum 1, maximum 5, scale 1/4; with the span s of the box
// height less 15, value v stands at round((1 - (v - 1) / 4) * s): s for 1, 0 for 5.
TEST_F(TMultiMeterTest, AFiveValueSourceMakesAChartAndDisconnectingMakesTheMeterSmall)
{
    TMultiMeter* meter = MakeMeter(5);
    EXPECT_EQ(meter->Style, TMultiMeter::ChartStyle);
    Arrive(meter, "1 2,3;4:5");
    ASSERT_EQ(meter->ChartCount, 5);
    const int span = meter->GetValueBox().Height() - 15;
    EXPECT_EQ(meter->ChartPositions().front(), span);
    EXPECT_EQ(meter->ChartPositions().back(), 0);
    EXPECT_EQ(meter->ChartMinText, FormatValueBrief(1.0));
    meter->GetInputChannel()->DisconnectInput();
    EXPECT_EQ(meter->Style, TMultiMeter::SmallStyle);
    EXPECT_EQ(meter->ConnectedObjectText, "[not connected]");
    EXPECT_EQ(meter->DisplayedDataText, "[no data]");
    EXPECT_EQ(meter->DisplayedValue(), "- - - - -");
}

// A chart of one value has no spacing between points: the point stands in the middle of the plot
// (x0 + (right - x0 - 6) / 2), not at an infinite offset.
TEST_F(TMultiMeterTest, AOneValueChartDrawsItsPointInTheMiddle)
{
    TMultiMeter* meter = MakeMeter(5);
    Arrive(meter, "4.25");
    ASSERT_EQ(meter->ChartCount, 1);
    QImage image(640, 480, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        meter->Draw(&painter);
    }
    const TRect box = meter->GetValueBox();
    const int x0 = std::max(meter->ChartMaxWidth, meter->ChartMinWidth) + box.left + 5;
    const int middle = x0 + (box.right - x0 - 6) / 2;
    int left = 10000;
    int right = -1;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR(left, middle - 2, 1);
    EXPECT_NEAR(right, middle + 2, 1);
}

TEST_F(TMultiMeterTest, ARefusedTypedValueIsReportedAndTheOldValueRestored)
{
    TMultiMeter* meter = MakeMeter();
    Source->Accepts = false;
    View.InlineEditAnswers = {"42"};
    ClickIntoEditor(meter);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages().front().Text, "Entered data is not valid.");
    // The source got the typed text, then its own value back; the editor offered that value again.
    ASSERT_EQ(Source->Received.size(), 2u);
    EXPECT_EQ(Source->Received[0].second, "42");
    EXPECT_EQ(Source->Received[1].second, "7");
    ASSERT_EQ(View.InlineEdits.size(), 2u);
    EXPECT_EQ(View.InlineEdits[1].Text, "7");

    Source->Accepts = true;
    Source->Received.clear();
    View.InlineEditAnswers = {"43"};
    ClickIntoEditor(meter);
    EXPECT_EQ(Source->Received.size(), 1u);
    EXPECT_EQ(Prompts.Messages().size(), 1u);
}

TEST_F(TMultiMeterTest, ACalculatedSourceOpensNoEditor)
{
    TMultiMeter* meter = MakeMeter();
    Source->GivenMode = 1;
    ClickIntoEditor(meter);
    EXPECT_TRUE(View.InlineEdits.empty());
    EXPECT_EQ(meter->SourceIsCalculated(), true);
    Source->GivenMode = 0;
    ClickIntoEditor(meter);
    EXPECT_EQ(View.InlineEdits.size(), 1u);
}

TEST_F(TMultiMeterTest, ACopyKeepsTheLookOfTheMeterCopied)
{
    TMultiMeter* meter = MakeMeter();
    meter->SetMeterStyle(TMultiMeter::LargeStyle);
    meter->SetFixedWidth(true);
    auto* copy = static_cast<TMultiMeter*>(meter->Clone());
    EXPECT_EQ(copy->Style, TMultiMeter::LargeStyle);
    EXPECT_TRUE(copy->FixedWidth);
    EXPECT_EQ(copy->BoxWidth, meter->BoxWidth);
    EXPECT_EQ(copy->Width, meter->Width);
}

// A meter only shows what it reads: a result that is not worked out yet, or not at all in a step, leaves it
// showing no value for that step, and no step is cut short for it.
TEST_F(TMultiMeterTest, EachStepShowsItsResultOrNoneAndNoStepIsCutShort)
{
    MakeThreeSteps();
    auto* result = new TStepResult(Project.get());
    result->NoResultIn = {2};
    auto* meter = new TMultiMeter(Project.get(), TPoint{200, 200});
    result->Output()->ConnectTo(meter->GetInputChannel());
    for (const std::string shown : {"1.5", "- - - - -", "3.5"}) {
        Project->RunOrStep(true);
        EXPECT_EQ(meter->DisplayedValue(), shown) << "step " << Steps();
    }
    EXPECT_EQ(Steps(), 3);
    EXPECT_EQ(Project->Clock->FailedSteps, 0);
    EXPECT_FALSE(LogHas("cut short"));
}

// The meter takes its value in the output pass. Read earlier (when its source announces a change in the
// step), a result not yet worked out would be reported missing to every object the result feeds, and one
// that computes with it would end the step.
TEST_F(TMultiMeterTest, TheMeterReadsItsSourceOnlyInTheOutputPassOfAStep)
{
    MakeThreeSteps();
    auto* result = new TStepResult(Project.get());
    auto* user = new TProbe(Project.get(), "User", {TChannelSpec{ChannelMode::Input, "In", false}});
    result->Output()->ConnectTo(user->Channel("In"));
    auto* meter = new TMultiMeter(Project.get(), TPoint{200, 200});
    result->Output()->ConnectTo(meter->GetInputChannel());
    user->Invalidated.clear();
    Run();
    EXPECT_EQ(Steps(), 3);
    EXPECT_TRUE(user->Invalidated.empty()) << "the result was read before it was worked out";
    EXPECT_EQ(meter->DisplayedValue(), "3.5");
}

// What a run worked out (a generator's data) is over at Rewind, and a project opened again shows no value
// of the run before it was saved; the next run shows its own.
TEST_F(TMultiMeterTest, AfterRewindAndInAProjectOpenedAgainTheMeterShowsNoValueUntilARunGivesOne)
{
    TSignalGenerator* generator = MakeThreeSteps();
    auto* meter = new TMultiMeter(Project.get(), TPoint{200, 200});
    generator->GetOutputChannel()->ConnectTo(meter->GetInputChannel());
    Run();
    ASSERT_EQ(meter->DisplayedValue(), "2") << "2x at x = 1";
    Project->RewindSimulation();
    EXPECT_EQ(meter->DisplayedValue(), "- - - - -");
    Run();
    EXPECT_EQ(meter->DisplayedValue(), "2") << "a second run";

    TMultiMeter* reopened = MeterOfReopened("meter.vsx");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->DisplayedValue(), "- - - - -");
    EXPECT_FALSE(Project->IsModified()) << "what the meter shows is no change of the user's";
    Run();
    EXPECT_EQ(reopened->DisplayedValue(), "2");
}

// A given value (a source's given emission rate) is no run's: the meter shows it as it stands before the
// first run, after Rewind and in a project opened again alike.
TEST_F(TMultiMeterTest, AGivenValueShowsAsItStandsBeforeAndAfterARunAndInAProjectOpenedAgain)
{
    MakeThreeSteps();
    auto* source = new TPointSource(Project.get(), TPoint{300, 300}, uint8_t{0});
    const int tracer = source->FirstActiveTracer();
    source->SetEmissionRateInUnits(tracer, 0.25);
    auto* meter = new TMultiMeter(Project.get(), TPoint{200, 200});
    ASSERT_TRUE(meter->GetInputChannel()->ConnectFrom(source->GetDataBus().GetChannel(4 * tracer)));
    const std::string given = meter->DisplayedValue();
    EXPECT_EQ(given, "0.25") << "before the first run";
    Project->RunOrStep(true);
    ASSERT_EQ(Steps(), 1);
    Project->RewindSimulation();
    EXPECT_EQ(meter->DisplayedValue(), given) << "after Rewind";

    TMultiMeter* reopened = MeterOfReopened("given.vsx");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->DisplayedValue(), given) << "in the project opened again";
    EXPECT_FALSE(Project->IsModified());
}

TEST_F(TMultiMeterTest, ARecordSurvivesInBothFileFormats)
{
    TMultiMeter* meter = MakeMeter();
    Arrive(meter, "2.5");
    meter->SetMeterStyle(TMultiMeter::LabelStyle);
    meter->SetFixedWidth(true);
    bool ok = false;
    auto* copy = RoundTrip<TMultiMeter>(Project.get(), *meter, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->Style, TMultiMeter::LabelStyle);
    EXPECT_TRUE(copy->FixedWidth);
    EXPECT_EQ(copy->ValueText, "2.5");
    EXPECT_EQ(copy->DisplayedDataText, "Reading");

    TLegacyBytes b = LegacyDevicePrefix(16, "Old Meter", 77);
    b.Value('V');
    b.Value(int32_t{4}); // copies
    b.Value(uint8_t{0}); // large
    b.Text("Tower  ");
    b.Text("Wind speed");
    b.Text("3.2");
    std::stringstream file(b.Bytes);
    TLegacyStream legacy(Project.get(), file);
    auto* old = new TMultiMeter(Project.get(), legacy);
    EXPECT_TRUE(legacy.Ok);
    EXPECT_EQ(legacy.BytesRemaining(), 0);
    EXPECT_EQ(old->Style, TMultiMeter::LargeStyle);
    EXPECT_EQ(old->ValueText, "3.2");
    EXPECT_EQ(Session().Project.KindStates.Of<TKindNumber<TMultiMeter>>().Value, 4);
    EXPECT_NE(old->GetInputChannel(), nullptr);
}

} // namespace
} // namespace vortisan::test
