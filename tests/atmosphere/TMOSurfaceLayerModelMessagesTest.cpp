// The surface-layer model's error, warning and notice lines, word for word, for each code and the state
// that chooses between its texts. No sensors are on the map.
#include "AtmosphereTestDoubles.h"

#include <functional>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

// Puts one surface-layer model into a chosen state and compares the lines it appends with the
// expected texts. Each table row names a message kind, a setup and the lines wanted; LinesAfter
// resets the model, runs the setup, collects the lines and cuts off the model's name. The tests
// differ in their surroundings: one works without sensors, the other adds two and turns automatic
// direction sources off before its table runs.
class TMOSurfaceLayerModelMessagesTest : public AtmosphereFixture
{
protected:
    // The same number can be used in more than one kind: 54 has an error, a warning and a notice
    // text, so a code is only meaningful together with its kind.
    enum class Kind
    {
        Error,
        Warning,
        Notice
    };
    struct Case
    {
        // Printed when the comparison fails, to tell which row it was.
        const char* What;
        Kind Of;
        std::function<void(TMOSurfaceLayerModel&)> Setup;
        // An empty list means that no line may appear, as for warning 80 without anemometers or
        // vanes.
        std::vector<std::string> Lines; // after the model's name
    };

    // Resets only the codes, the validity flags, the stability mode and L. Sources and sensor
    // lists changed by a setup stay changed for the rows after it.
    std::vector<std::string> LinesAfter(const Case& c)
    {
        // The rows share one model, so codes left by the previous row would add their lines to
        // this one.
        Model->ErrorCodes.Clear();
        Model->WarningCodes.Clear();
        Model->NoticeCodes.Clear();
        Model->UStarValid = Model->ZoValid = Model->MOLengthValid = true;
        Model->DirectionValid = Model->StatisticsValid = true;
        // Without this reset the error row with mode 4 would carry over, and the later warning row
        // with L = 50 would get the Ri text instead of the MO length text.
        Model->StabilityMode = 3;
        Model->MOLength = 100000.0;
        // Has to come after the resets, which would otherwise undo the state the row asks for.
        c.Setup(*Model);
        TStringList list;
        switch (c.Of) {
        case Kind::Error: Model->AppendErrorMessages(list); break;
        case Kind::Warning: Model->AppendWarningMessages(list); break;
        case Kind::Notice: Model->AppendNoticeMessages(list); break;
        }
        std::vector<std::string> lines;
        // With a model named N, "N: Zo not valid." becomes ": Zo not valid.". A line without the
        // name is kept whole, so a missing prefix shows up as a mismatch.
        for (const TTextLine& line : list)
            lines.push_back(line.Text.starts_with(Model->Name) ? line.Text.substr(Model->Name.size()) : line.Text);
        return lines;
    }
};

TEST_F(TMOSurfaceLayerModelMessagesTest, EachCodeGivesItsLines)
{
    using M = TMOSurfaceLayerModel;
    // Makes a setup that only raises one code. Kind and value are captured by copy because the
    // returned function is stored in the table and runs after this call has ended.
    const auto code = [](Kind kind, int value) {
        return [kind, value](M& m) {
            if (kind == Kind::Error)
                m.SetErrorCode(value, true);
            else if (kind == Kind::Warning)
                m.SetWarningCode(value, true);
            else
                m.SetNoticeCode(value, true);
        };
    };
    const Case cases[] = {
        {"12, every flag false, in order",
         Kind::Error,
         [](M& m) {
             m.SetErrorCode(M::StatisticsError, true);
             // One code yields up to five lines, one per false flag, in a fixed order; the next
             // row clears only Zo and expects just its line.
             m.UStarValid = m.ZoValid = m.MOLengthValid = m.DirectionValid = m.StatisticsValid = false;
         },
         {": U* not valid.", ": Zo not valid.", ": L  not valid.", ": direction not valid.",
          ": Schwartz inequality violated in wind statistics."}},
        {"12, only Zo",
         Kind::Error,
         [](M& m) {
             m.SetErrorCode(M::StatisticsError, true);
             m.ZoValid = false;
         },
         {": Zo not valid."}},
        {"78, no statistic on sensors",
         Kind::Error,
         code(Kind::Error, 78),
         {": wind statistics mode not matched by available sensor(s)."}},
        {"54, mode 4",
         Kind::Error,
         [](M& m) {
             m.SetErrorCode(M::StabilityError, true);
             m.StabilityMode = 4;
         },
         {": specified Zi must exceed Zo."}},
        {"44", Kind::Error, code(Kind::Error, 44), {": U* outside allowed range"}},
        {"73", Kind::Error, code(Kind::Error, 73), {": no valid speed sensors on map; required by present mode."}},
        {"74",
         Kind::Error,
         code(Kind::Error, 74),
         {": no Richardson number profiles on map; required by present mode."}},
        {"75", Kind::Error, code(Kind::Error, 75), {": no valid profiles on map; required by present mode."}},
        {"77, no sonic",
         Kind::Error,
         code(Kind::Error, 77),
         {": no valid sonic anemometers on map; required by present mode."}},
        {"54, L of 50",
         Kind::Warning,
         [](M& m) {
             m.SetWarningCode(M::StabilityWarning, true);
             m.MOLength = 50.0;
         },
         {": specified MO Length (or equivalent) is unlikely to be valid."}},
        {"54, L of -1.9",
         Kind::Warning,
         [](M& m) {
             m.SetWarningCode(M::StabilityWarning, true);
             m.MOLength = -1.9;
         },
         {": MO length is small."}},
        {"54, mode 4",
         Kind::Warning,
         [](M& m) {
             m.SetWarningCode(M::StabilityWarning, true);
             m.StabilityMode = 4;
             // L = 50 alone gives the "unlikely to be valid" text in mode 3, so this row shows
             // that mode 4 takes precedence over the length.
             m.MOLength = 50.0;
         },
         {": specified Ri exceeded Ric; reset to 0.19."}},
        {"73", Kind::Warning, code(Kind::Warning, 73), {": one or more speed sensors are being ignored."}},
        {"74", Kind::Warning, code(Kind::Warning, 74), {": one or more Richardson number profiles are being ignored."}},
        {"75", Kind::Warning, code(Kind::Warning, 75), {": one or more wind speed profiles are being ignored."}},
        {"77, no sonic",
         Kind::Warning,
         code(Kind::Warning, 77),
         {": zero given-mode sonic anemometers are being ignored."}},
        {"78", Kind::Warning, code(Kind::Warning, 78), {": one or more wind statistics sensors are being ignored."}},
        {"80 without anemometers or vanes", Kind::Warning, code(Kind::Warning, 80), {}},
        {"54", Kind::Notice, code(Kind::Notice, M::StabilityDefaultNotice), {": stability not changed from default."}},
        {"80",
         Kind::Notice,
         code(Kind::Notice, 80),
         {": direction calculated as average of data from specified sources."}},
    };
    // Compares number, order and wording of the lines; a failing row does not stop the rest.
    for (const Case& c : cases)
        EXPECT_EQ(LinesAfter(c), c.Lines) << c.What;
}

// With a given-mode anemometer on the map the directly specified lines drop their ending, and the
// errors of the selections name what is not selected rather than what is missing.
TEST_F(TMOSurfaceLayerModelMessagesTest, SensorsOnTheMapChangeTheTexts)
{
    using M = TMOSurfaceLayerModel;
    // Both sensors are created before the table runs, so every row below sees them.
    new TWindSensorDouble(Project.get(), KindCode(TKind::StandardAnemometer), 10.0);
    new TWindSensorDouble(Project.get(), KindCode(TKind::WindStatisticsSensor), 10.0);
    Model->SetAutoDirectionSources(false);
    const Case cases[] = {
        {"101 and 102",
         Kind::Warning,
         [](M& m) {
             // Two codes in one row also check the order: the U* line comes before the direction
             // line.
             m.SetWarningCode(M::UStarSpecifiedWarning, true);
             m.SetWarningCode(M::DirectionSpecifiedWarning, true);
         },
         {": U* is directly specified", ": wind direction is directly specified"}},
        {"80, manual",
         Kind::Error,
         [](M& m) { m.SetErrorCode(80, true); },
         {": no direction sensors selected; required by present mode."}},
        {"78, sigma V on sensors, none selected",
         Kind::Error,
         [](M& m) {
             m.SetErrorCode(78, true);
             // Leaves sigma V as the only statistic taken from sensors, and its list is emptied
             // below, so exactly one line is expected. These values are not reset, so a row added
             // after this one would inherit them.
             m.SigmaUSource = m.SigmaWSource = 0;
             m.SigmaVSource = 1;
             m.SigmaVSensors.clear();
         },
         {": no sigma V sensor selected; required by present mode."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesAfter(c), c.Lines) << c.What;
}

} // namespace
} // namespace vortisan::test
