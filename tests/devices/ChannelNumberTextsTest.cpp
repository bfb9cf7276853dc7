// A text becomes a number in one reading, whichever channel it reaches (a client's value, a data file's
// field): a text that is no number, or a number beyond the largest a double holds, is non-valid data. The
// receiving channel is marked bad and its object keeps the value it had (nothing reads "1e309" as 0), and
// the step the value was sent for fails with the reason. A number too small for a double reads as 0, the
// nearest value a double holds; blanks around a number are no part of a number, as before.
#include "devices/DeviceFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "core/FieldExample.h"
#include "devices/RealTimeDataCAS.h"
#include "devices/TRealTimeAutomationServer.h"
#include "mapobjects/Strings.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "shapes/TMapSurface.h"

#include <gtest/gtest.h>

#include <functional>

namespace vortisan::test {
namespace {

namespace RT = RealTimeDataCAS;

// Texts that are no number a double holds, each refused by every channel that reads a number.
const std::vector<std::string> NonValidTexts = {"1e309", "-1e309", "inf", "nan", "1.5e", "0x4b0", "1392.4abc", " 12 "};

class ChannelNumberTextsTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        Server = new TRealTimeAutomationServer(Project.get(), TPoint{110, 60});
        ASSERT_TRUE(Server->RealTimeSetChannelCount(FieldExampleColumnCount));
        ASSERT_TRUE(BuildFieldExampleSite(*Project, Server, PathOf("out.dat")));
        for (TMapObject* object : TLSConcentrationSensor::AllSensors())
            if (Sensor == nullptr)
                Sensor = dynamic_cast<TLSConcentrationSensor*>(object);
        for (TMapObject* object : MapObjectList().Items())
            if (Sonic == nullptr)
                Sonic = dynamic_cast<TSonicAnemometer*>(object);
        ASSERT_NE(Sensor, nullptr);
        ASSERT_NE(Sonic, nullptr);
    }
    // A channel of each kind that takes a number: the one object each kind of value goes to.
    struct TTarget
    {
        std::string Kind;
        TMapObject* Owner;
        TDataChannel* Channel;
    };
    std::vector<TTarget> Targets()
    {
        TMOSurfaceLayerModel* wind = Project->Atmosphere->SurfaceLayerModel;
        EXPECT_EQ(wind->GetStabilityMode(), 3) << "the stability channel takes the Obukhov length";
        TMapObject* surface = dynamic_cast<TMapSurface*>(Project->MapSurface);
        return {
            {"concentration", Sensor, ExampleLabelledChannel(Sensor, "CH4 Concentration (", true)},
            {"sensor height", Sensor, Sensor->GetHeightChannel()},
            {"enabled flag", Sensor, Sensor->GetEnabledChannel()},
            {"sonic statistic", Sonic, ExampleChannel(Sonic, 1)},
            {"wind model u*", wind, ExampleChannel(wind, 0)},
            {"wind model Obukhov length", wind, ExampleChannel(wind, 1)},
            {"wind model direction", wind, ExampleChannel(wind, 3)},
            {"roughness length", surface, ExampleChannel(surface, 0)},
        };
    }

    TRealTimeAutomationServer* Server = nullptr;
    TLSConcentrationSensor* Sensor = nullptr;
    TSonicAnemometer* Sonic = nullptr;
};

TEST_F(ChannelNumberTextsTest, ATextThatIsNoNumberADoubleHoldsIsNonValidDataInEveryChannelThatReadsANumber)
{
    for (const TTarget& target : Targets()) {
        ASSERT_NE(target.Channel, nullptr) << target.Kind;
        for (const std::string& text : NonValidTexts) {
            // "inf" holds an 'f': to an enabled flag it is the word false, as "off" and "false" are.
            if (target.Kind == "enabled flag" && text == "inf")
                continue;
            SCOPED_TRACE(target.Kind + " <- '" + text + "'");
            // The flag's channel shows the missing value while it is bad: its object's state tells.
            const auto value = [&target] {
                return target.Kind == "enabled flag" ? std::string(target.Owner->Enabled ? "enabled" : "disabled")
                                                     : target.Owner->GetChannelText(target.Channel, nullptr);
            };
            const std::string before = value();
            target.Channel->WriteValue(text);
            EXPECT_TRUE(target.Channel->Bad) << "marked as non-valid data";
            EXPECT_EQ(value(), before) << "the value it had is kept";
        }
        // A good number still goes in, and the mark goes.
        target.Channel->WriteValue(target.Kind == "enabled flag" ? "1" : "0.5");
        EXPECT_FALSE(target.Channel->Bad) << target.Kind;
    }
}

TEST_F(ChannelNumberTextsTest, ANumberTooSmallForADoubleReadsAsZero)
{
    // 1e-400 lies below the smallest double (4.9e-324): its nearest value is 0, as -1e-400's is.
    for (const std::string& text : {std::string("1e-400"), std::string("-1e-400")}) {
        const TNumberReading reading = ReadNumber(text);
        ASSERT_TRUE(reading) << text;
        EXPECT_EQ(reading.Value, 0.0) << text;
    }
    TDataChannel* concentration = ExampleLabelledChannel(Sensor, "CH4 Concentration (", true);
    concentration->WriteValue("1392.4");
    concentration->WriteValue("1e-400");
    EXPECT_FALSE(concentration->Bad);
    EXPECT_EQ(Sensor->GetConcentrationInUnits(0, 0), 0.0);
    for (const std::string& text : {std::string("1e309"), std::string("-1e309")})
        EXPECT_EQ(ReadNumber(text).Fault, TNumberFault::OutOfRange) << text;
    for (const std::string& text : {std::string("inf"), std::string(" 12 "), std::string("0x4b0")})
        EXPECT_EQ(ReadNumber(text).Fault, TNumberFault::NotANumber) << text;
}

// A client's value arrives between steps: its step fails with the reason, and the data logger's line for
// that step says so, rather than the step running on the value the sensor kept.
TEST_F(ChannelNumberTextsTest, AClientsValueBeyondTheRangeOfADoubleFailsItsStepWithTheReason)
{
    const int concentrationColumn = 16; // the first sensor's column, as in the example's data file
    ASSERT_EQ(RT::Start(), TAutomationAnswer::Done);
    Project->ProcessMessages();
    for (int column = 0; column < FieldExampleColumnCount; ++column)
        ASSERT_EQ(RT::SetChannelValue(column, column == concentrationColumn ? "1e309" : "1"), TAutomationAnswer::Done);
    ASSERT_EQ(RT::Step(), TAutomationAnswer::Done);
    Project->ProcessMessages();
    EXPECT_EQ(Project->Clock->StepCount, 1);
    EXPECT_EQ(Project->Clock->FailedSteps, 1);
    const std::string why =
        Sensor->GetQualifiedName() + ": assigned non-valid data ('1e309' is beyond the range of numbers)";
    EXPECT_TRUE(LogHas("Step 1 produced no results: it was cut short by an error (" + why + ").")) << why;
    EXPECT_NE(ReadFile(PathOf("out.dat"))
                  .find("Object error reported: assigned non-valid data ('1e309' is beyond the range of numbers)"),
              std::string::npos);
}

// A receiver of numbers that reports a bad value as every map object does.
class TNumberReceiver : public TProbe
{
public:
    explicit TNumberReceiver(TProject* project) : TProbe(project, "Receiver", {TChannelSpec{}}) {}
    void OnChannelUpdated(TDataChannel* channel) override { TMapObject::OnChannelUpdated(channel); }
};

class DataFileNumberTextsTest : public DeviceFixture
{
};

// A data file's field goes through the same reading as a client's value: a number beyond the range of a
// double fails its step with the reason, and the receiver never sees it; the steps around it run.
TEST_F(DataFileNumberTextsTest, AFieldBeyondTheRangeOfADoubleFailsItsStepWithTheReason)
{
    TInputDataFile* input = MakeInput(WriteFile("values.txt", "2.5\n1e309\n-1e309\n3.5\n"), 1);
    auto* receiver = new TNumberReceiver(Project.get());
    Connect(input, 0, receiver, 0);
    Run();
    EXPECT_EQ(Steps(), 4);
    EXPECT_EQ(Project->Clock->FailedSteps, 2);
    for (const char* cut : {"Step 2 produced no results: it was cut short by an error (Receiver: assigned non-valid "
                            "data ('1e309' is beyond the range of numbers)).",
                            "Step 3 produced no results: it was cut short by an error (Receiver: assigned non-valid "
                            "data ('-1e309' is beyond the range of numbers))."})
        EXPECT_TRUE(LogHas(cut)) << cut;
    std::vector<std::string> received;
    for (const auto& value : receiver->Received)
        received.push_back(value.second);
    EXPECT_EQ(received, (std::vector<std::string>{"2.5", "3.5"}));
}

} // namespace
} // namespace vortisan::test
