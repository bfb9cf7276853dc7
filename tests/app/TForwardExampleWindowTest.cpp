// The forward example in the window, with a multimeter on the tower sensor's prediction: opened from its
// file and run with the Run button through the program's own event loop.
#include "MainFormFixture.h"

#include "core/SmallForwardExample.h"
#include "devices/TMultiMeter.h"
#include "mapobjects/TKind.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "platform/QtEventPump.h"

#include <QTest>

#include <optional>

using namespace vortisan::test;

namespace {

class TForwardExampleWindowTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        Examples = Home.path().toStdString() + "/examples";
        {
            Session().Reset();
            const std::string home = Home.path().toStdString() + "/writing/";
            TConfiguration configuration(std::make_unique<SettingsStore>(home + "settings.ini"),
                                         std::vector<std::string>{}, home + "home/");
            WriteSmallForwardExample(Examples, true);
            ASSERT_FALSE(HasFatalFailure());
        }
        MainFormFixture::SetUp();
        ShowAndOpen(Examples + "/" + ForwardExampleProjectName);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(Form->GetProject(), nullptr);
    }
    EventPump& FixturePump() override { return QtPump; }

    // Waits (at most ten minutes) until the run is over, with the event loop running.
    static bool WaitForRest()
    {
        for (int i = 0; i < 30000 && Session().Project.SimulationRunning; ++i)
            QTest::qWait(20);
        return !Session().Project.SimulationRunning;
    }
    std::string OutputPath() const { return Examples + "/" + ForwardExampleOutputName; }

    std::string Examples;
    QtEventPump QtPump;
};

// Every period is predicted and written, no step is cut short, and the meter shows the tower sensor's
// prediction of the last period, which the output file's last line holds.
TEST_F(TForwardExampleWindowTest, ARunFromTheWindowWithAMultimeterOnAPredictionCompletesEveryStep)
{
    auto* meter = dynamic_cast<TMultiMeter*>(FindMapObjectOfKind(TKind::MultiMeter));
    ASSERT_NE(meter, nullptr);
    Click("RunSpeedButton");
    ASSERT_TRUE(WaitForRest());
    QTest::qWait(50);
    EXPECT_EQ(Form->GetProject()->Clock->StepCount, ForwardExamplePeriods);
    EXPECT_EQ(Form->GetProject()->Clock->FailedSteps, 0);
    const auto lines = ForwardStepLines(OutputPath());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(ForwardExamplePeriods));
    for (std::size_t k = 0; k < lines.size(); ++k)
        ASSERT_EQ(lines[k].size(), 3u) << "period " << k + 1;
    EXPECT_EQ(ReadBytes(OutputPath()).indexOf("Object error reported"), -1);
    const std::optional<double> shown = ParseNumber(meter->DisplayedValue());
    ASSERT_TRUE(shown.has_value()) << meter->DisplayedValue();
    // The file writes four significant figures; the meter shows the value as the sensor gives it.
    EXPECT_NEAR(*shown, lines.back()[2], 0.0005 * lines.back()[2]);
}

} // namespace
