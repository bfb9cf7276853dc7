// Point sources: defaults of a new source, the zero-rate warning and the height error, tracers coming and
// going, the class-wide lists, the channels (values, writes, offers, labels), the list name, the icon, the
// report lines and the record in the current file format.
#include "dispersion/TPointSource.h"

#include "devices/TChartRecorder.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "devices/TMultiMeter.h"
#include "dispersion/EmissionRateUnits.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "mapobjects/DataBusFixtures.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "project/LegacyProjectBytes.h"
#include "project/TMapTools.h"
#include "project/TSession.h"
#include "project/TracerIndices.h"
#include "shapes/TMapSurface.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace vortisan::test {
namespace {

// The helpers turn menus and reports into plain lists of strings, so that one comparison checks
// the wording, the order and that nothing else is there.
class TPointSourceTest : public ProjectFixture
{
protected:
    // An unknown of 0 makes a source whose rates are given, 1 one whose rates are to be solved
    // for.
    TPointSource* Make(uint8_t unknown = 0, TPoint at = TPoint{200, 150})
    {
        return new TPointSource(Project.get(), at, unknown);
    }
    // The enabled channel is fetched from the source itself, the others by their index in the bus.
    static TDataChannel* Channel(TPointSource* s, int index)
    {
        return index == TPointSource::EnabledChannelIndex ? s->GetEnabledChannel() : s->GetDataBus().GetChannel(index);
    }
    static std::vector<std::string> Labels(const TChannelMenu& menu)
    {
        std::vector<std::string> labels;
        for (const TChannelMenuItem& item : menu)
            labels.push_back(item.Name);
        return labels;
    }
    // Keeps just the text of the report lines.
    static std::vector<std::string> Report(const TPointSource* s)
    {
        TStringList list;
        s->WriteSummary(list);
        std::vector<std::string> lines;
        for (const TTextLine& line : list)
            lines.push_back(line.Text);
        return lines;
    }
};

// Defaults: 10 m, 1 g/s of tracer 0 = 0.001 kg/s.
TEST_F(TPointSourceTest, ANewSourceTakesTheDefaultsAndJoinsTheLists)
{
    TPointSource* s = Make();
    EXPECT_EQ(s->Kind, 38);
    EXPECT_EQ(s->Name, "Point Source 1");
    EXPECT_TRUE(s->Copyable);
    EXPECT_DOUBLE_EQ(s->ReleaseHeight, 10.0);
    EXPECT_TRUE(s->EmitsTracer(0));
    EXPECT_EQ(s->ActiveTracerCount, 1);
    EXPECT_DOUBLE_EQ(s->GetEmissionRate(0), 0.001);
    EXPECT_DOUBLE_EQ(s->GetEmissionRateInUnits(0), 1.0);
    EXPECT_TRUE(s->IsRateValid(0));
    EXPECT_FALSE(s->WarningCodes.Has(TPointSource::ZeroRateWarning));
    // Four channels for each of 52 tracers make 208; height, X, Y, the three jet channels and the
    // enabled channel make it 215.
    EXPECT_EQ(s->GetDataBus().Count(), 215);
    EXPECT_EQ(Channel(s, 0)->Label, "Tracer Emission Rate (g/s)");
    EXPECT_EQ(Channel(s, 4 * CH4 + 3)->Label, "CH4 Standard Deviation / Mean");
    EXPECT_EQ(Channel(s, TPointSource::HeightChannel)->Label, "Source Height (m)");
    EXPECT_EQ(Channel(s, TPointSource::EnabledChannelIndex)->Label, "Enabled");
    // The list is class-wide, so a source left over from another test would show here as a second
    // entry.
    EXPECT_EQ(TPointSource::GivenSources(), std::vector<TPointSource*>{s});
    // Icon: a 15-pixel symbol in a 19-pixel rectangle centred on the position.
    EXPECT_EQ(s->Width, 19);
    // The centre of a 19-pixel rectangle is pixel 9, with nine pixels on either side.
    EXPECT_EQ(s->HotSpot, (TPoint{9, 9}));
    ASSERT_TRUE(IsMapToolAvailable(ToolCode(TMapTool::PointSource)));
}

TEST_F(TPointSourceTest, ZeroRatesWarnOnlyWhileTheRatesAreGiven)
{
    TPointSource* s = Make();
    s->SetEmissionRate(0, 0.0);
    EXPECT_TRUE(s->WarningCodes.Has(TPointSource::ZeroRateWarning));
    TStringList warnings;
    s->AppendWarningMessages(warnings);
    // One message, however many tracers have a zero rate: its wording covers "one or more" of
    // them.
    ASSERT_EQ(warnings.Count(), 1u);
    EXPECT_EQ(warnings.Text(0), "Point Source 1: one or more specified emission rates are zero or negative.");
    // Once the rate is unknown it is a result and no longer an entry that the user could have
    // forgotten.
    s->SetGivenMode(1);
    s->SetEmissionRate(0, 0.5);
    EXPECT_FALSE(s->WarningCodes.Has(TPointSource::ZeroRateWarning));
}

TEST_F(TPointSourceTest, AnotherTracerReplacesTracerZeroAndRemovingAnInactiveOneChangesNothing)
{
    TPointSource* s = Make();
    s->AddTracer(CO2, 4, 3, 36.0); // 36 kg/hr = 0.01 kg/s
    // Tracer 0 is a placeholder: the first named tracer takes its place, so the number of active
    // tracers stays at one.
    EXPECT_FALSE(s->EmitsTracer(0));
    EXPECT_TRUE(s->EmitsTracer(CO2));
    EXPECT_EQ(s->ActiveTracerCount, 1);
    EXPECT_DOUBLE_EQ(s->GetEmissionRate(CO2), 0.01);
    EXPECT_EQ(Channel(s, 4 * CO2)->Label, "CO2 Emission Rate (kg/hr.)");
    // A call that changes nothing must not count as a change of the project, or it would look as
    // if there were something to save.
    const int changes = Project->ChangeCount;
    s->RemoveTracer(CH4);
    EXPECT_EQ(Project->ChangeCount, changes);
    EXPECT_EQ(s->ActiveTracerCount, 1);
}

// The mixing ratios "ppbv" and "ppmv" (9 and 10 of the sensors' mass table) are no masses.
TEST_F(TPointSourceTest, MixingRatiosAreNoEmissionRateUnits)
{
    // Nine names have the indices 0 to 8, so 9 is the first index that is no mass.
    EXPECT_EQ(EmissionRateUnits::MassUnitNames.size(), 9u);
    EXPECT_EQ(std::count(EmissionRateUnits::MassUnitNames.begin(), EmissionRateUnits::MassUnitNames.end(), "ppbv"), 0);
    TPointSource* s = Make();
    // 255 is the largest value a byte can hold. A refused unit leaves the one set before, here the
    // default 3 for grams.
    for (int unit : {9, 10, 255}) {
        s->SetMassUnit(0, unit);
        EXPECT_EQ(s->GetMassUnit(0), 3) << unit;
    }
    // Changing the unit changes the label and the number shown, not the amount released.
    s->SetMassUnit(0, 4);
    EXPECT_EQ(Channel(s, 0)->Label, "Tracer Emission Rate (kg/s)");
    EXPECT_DOUBLE_EQ(s->GetEmissionRateInUnits(0), 0.001); // the stored kg/s did not change
}

TEST_F(TPointSourceTest, AHeightAtZoIsAnErrorAndTinyChangesAreNotStored)
{
    TPointSource* s = Make();
    // A height equal to Zo is already too low; the source must lie strictly above it.
    s->SetHeight(Project->MapSurface->Zo);
    EXPECT_TRUE(s->ErrorCodes.Has(TPointSource::HeightError));
    TStringList errors;
    s->AppendErrorMessages(errors);
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.Text(0), "Point Source 1: source height must be above Zo.");
    s->SetHeight(2.0);
    EXPECT_FALSE(s->ErrorCodes.Has(TPointSource::HeightError));
    // A difference of 1e-9 is taken as no change. The comparison is exact, so even that small a
    // shift would be seen.
    s->SetHeight(2.0 + 1e-9);
    EXPECT_EQ(s->ReleaseHeight, 2.0);
}

TEST_F(TPointSourceTest, TheListsFollowTheEnabledStateAndTheRateMode)
{
    TPointSource* s = Make(1);
    // A disabled source leaves the list of unknowns too, so nothing would be solved for it.
    s->SetEnabled(false);
    EXPECT_TRUE(TPointSource::EnabledSources().empty());
    EXPECT_TRUE(TPointSource::UnknownSources().empty());
    s->SetEnabled(true);
    EXPECT_EQ(TPointSource::EnabledSources(), std::vector<TPointSource*>{s});
    EXPECT_EQ(TPointSource::UnknownSources(), std::vector<TPointSource*>{s});
    // The change of mode takes the source from one list to the other, so it is never left in both.
    s->SetGivenMode(0);
    EXPECT_TRUE(TPointSource::UnknownSources().empty());
    EXPECT_EQ(TPointSource::GivenSources(), std::vector<TPointSource*>{s});
    // The lists hold plain pointers, so a deleted source must leave them or they would point to
    // freed memory.
    Project->DeleteObject(s, true);
    EXPECT_TRUE(TPointSource::AllSources().empty());
    EXPECT_TRUE(TPointSource::GivenSources().empty());
}

TEST_F(TPointSourceTest, APastedCopyIsToldOfNoOtherCableAndTheCableItGetsFollowsIt)
{
    TPointSource* original = Make(0, TPoint{200, 150});
    auto* display = new TTestObject(Project.get(), TPoint{300, 200});
    // A second display, so that the copy's cable has an end of its own and cannot be mistaken for
    // the original's.
    auto* copyDisplay = new TTestObject(Project.get(), TPoint{350, 250});
    TConnector* originals = CreateConnector(Project.get(), Channel(original, 0), display->GetDataBus().GetChannel(0));
    original->SetSelected(true);
    Project->CopySelection();
    Project->AnchorPos = TPoint{400, 300};
    // Messages still waiting from the steps above are dealt with before the modified flag is
    // cleared; otherwise they could set it again and the check after pasting would prove nothing.
    Project->ProcessMessages();
    Project->SetModified(false);
    // The stamp is taken just before pasting, so the journal entries after it come from the paste
    // alone.
    const std::uint64_t pasted = TChangeJournal::Stamp();
    Project->PasteSelection();
    Project->ProcessMessages();
    EXPECT_TRUE(Project->IsModified()) << "a pasted copy is a change to save";

    const std::vector<TPointSource*> sources = ObjectsOf<TPointSource>();
    ASSERT_EQ(sources.size(), 2u);
    // Of the two sources the copy is the one that is not the original; their order in the list is
    // not relied on.
    TPointSource* copy = sources[0] == original ? sources[1] : sources[0];
    EXPECT_NE(copy->GetPosition(), original->GetPosition()) << "the copy was placed at the pointer";
    bool copyNoted = false;
    // The journal hands out bare addresses, so the copy is recognised by comparing pointers.
    TChangeJournal::ForEachSince(pasted, [&copyNoted, copy](const void* object) { copyNoted |= object == copy; });
    // This must hold first: if the journal had missed the move, an empty list of cables in the
    // next check would mean nothing.
    ASSERT_TRUE(copyNoted) << "the journal names whoever heard the copy's move";
    EXPECT_TRUE(CablesThatHeardSince(pasted).empty()) << "the copy's move concerns no cable";
    EXPECT_EQ(Channel(copy, 0)->GetOutputCount(), 0) << "a copy joins no cable";

    TConnector* copys = CreateConnector(Project.get(), Channel(copy, 0), copyDisplay->GetDataBus().GetChannel(0));
    ASSERT_NE(copys, nullptr);
    // A new stamp leaves the paste and the new cable out of the next check.
    const std::uint64_t moved = TChangeJournal::Stamp();
    copy->SetPosition(copy->ExactPosition.x + 30, copy->ExactPosition.y + 20);
    // Exactly one cable hears of the move, the copy's own. The original's cable keeps its end
    // where it was, as the last line checks.
    EXPECT_EQ(CablesThatHeardSince(moved), std::vector<const TMapObject*>{copys});
    EXPECT_EQ(copys->Vertices[0], copy->GetPosition()) << "its cable follows the copy";
    EXPECT_EQ(originals->Vertices[0], original->GetPosition());
}

TEST_F(TPointSourceTest, TheEnabledChannelReadsNumbersAndWords)
{
    TPointSource* s = Make();
    TDataChannel* enabled = s->GetEnabledChannel();
    // The rows run in order on one source. "yes" is refused and must leave the state as it was,
    // which is true from the row before. Upper and lower case do not matter for the words.
    const struct
    {
        const char* Text;
        bool Accepted;
        bool Enabled;
    } cases[] = {
        {"0", true, false}, {"1", true, true}, {"False", true, false}, {"TRUE", true, true}, {"yes", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s->WriteChannel(enabled, c.Text), c.Accepted) << c.Text;
        EXPECT_EQ(s->Enabled, c.Enabled) << c.Text;
    }
    // Whatever was written, a number or a word in capitals, the state is shown as a word in small
    // letters.
    EXPECT_EQ(s->GetChannelText(enabled, nullptr), "true");
}

TEST_F(TPointSourceTest, JetChannelsAreRefusedAndHiddenWhileTheJetIsOff)
{
    TPointSource* s = Make();
    // The loop relies on the three jet channels standing next to each other, from speed to
    // altitude.
    for (int index = TPointSource::JetSpeedChannel; index <= TPointSource::JetAltitudeChannel; ++index) {
        EXPECT_FALSE(s->WriteChannel(Channel(s, index), "5")) << index;
        EXPECT_EQ(GetLastProjectErrorText(), ErrorCodeTexts[1]);
    }
    TChannelMenu list;
    s->ListChannels(list);
    for (const std::string& label : Labels(list))
        EXPECT_EQ(label.find("Jet"), std::string::npos) << label;
    s->SetJetRelease(true);
    // The same write that was refused above succeeds as soon as the jet is on.
    EXPECT_TRUE(s->WriteChannel(Channel(s, TPointSource::JetSpeedChannel), "5"));
    EXPECT_TRUE(s->WriteChannel(Channel(s, TPointSource::JetAzimuthChannel), "90"));
    // The channel takes degrees while the field holds radians: 90 becomes Pi / 2.
    EXPECT_DOUBLE_EQ(s->JetAzimuth, Pi / 2);
    // Switching the jet off also sets its values to zero, so they do not come back when it is
    // switched on again.
    s->SetJetRelease(false);
    EXPECT_EQ(s->JetSpeed, 0.0);
    EXPECT_EQ(s->JetAzimuth, 0.0);
}

TEST_F(TPointSourceTest, TracerChannelsShowTheRateItsSpreadAndUndefinedRatios)
{
    TPointSource* s = Make();
    // The deviation is stored in kg/s but shown in the unit of the source. The confidence interval
    // is 0.75 x 0.4 = 0.3 g/s, and the ratio 0.4 / 1 has no unit.
    s->SetRateStdDev(0, 0.0004); // 0.4 g/s
    EXPECT_EQ(s->GetChannelText(Channel(s, 0), nullptr), "1");
    EXPECT_EQ(s->GetChannelText(Channel(s, 1), nullptr), "0.3");
    EXPECT_EQ(s->GetChannelText(Channel(s, 2), nullptr), "0.4");
    EXPECT_EQ(s->GetChannelText(Channel(s, 3), nullptr), "0.4");
    // With a rate of zero there is no ratio, and the channel says so with "U.D." instead of
    // showing a number.
    s->SetEmissionRate(0, 0.0);
    EXPECT_EQ(s->GetChannelText(Channel(s, 3), nullptr), "U.D.");
    // Unknown and not yet solved: nothing to show.
    s->SetGivenMode(1);
    s->SetRateValid(0, false);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(s->GetChannelText(Channel(s, k), nullptr), MissingValueText) << k;
    // The height does not depend on the solution, so it can be written while the rate is still
    // missing.
    EXPECT_TRUE(s->WriteChannel(Channel(s, TPointSource::HeightChannel), "25"));
    EXPECT_DOUBLE_EQ(s->ReleaseHeight, 25.0);
}

TEST_F(TPointSourceTest, WithSeveralTracersOnlyRatesAndDeviationsAreOffered)
{
    // The source starts with tracer 0 alone, for which all four channels are offered. No jet
    // channels appear, as the jet is off.
    TPointSource* s = Make(1);
    TChannelMenu one;
    s->ListChannels(one);
    EXPECT_EQ(Labels(one),
              (std::vector<std::string>{"Tracer Emission Rate (g/s)", "Tracer Confidence Interval",
                                        "Tracer Standard Deviation", "Tracer Standard Deviation / Mean",
                                        "Source Height (m)", "X Coordinate (m)", "Y Coordinate (m)", "Enabled"}));
    // CH4 replaces tracer 0 and CO2 joins it, so the source has two tracers, not three.
    s->AddTracer(CH4, 3, 1, 1.0);
    s->AddTracer(CO2, 3, 1, 1.0);
    TChannelMenu two;
    s->ListChannels(two);
    // From two tracers on, the confidence interval and the ratio are left out for each of them,
    // while the channels of the source itself stay.
    EXPECT_EQ(Labels(two),
              (std::vector<std::string>{"CH4 Emission Rate (g/s)", "CH4 Standard Deviation", "CO2 Emission Rate (g/s)",
                                        "CO2 Standard Deviation", "Source Height (m)", "X Coordinate (m)",
                                        "Y Coordinate (m)", "Enabled"}));
}

// The rate is what a run of the backward model finds: every device that records or shows values is offered
// it, given or solved, alone or in a group; its statistics only once they are solved. A device that
// delivers values may feed the rate only while it is given and the source is in no group.
TEST_F(TPointSourceTest, EveryRecordingDeviceIsOfferedTheRateGivenOrSolved)
{
    const std::string rate = "Tracer Emission Rate (g/s)";
    const std::vector<std::string> statistics{"Tracer Confidence Interval", "Tracer Standard Deviation",
                                              "Tracer Standard Deviation / Mean"};
    std::vector<TMapObject*> recorders{new TDataLogger(Project.get(), TPoint{20, 20}),
                                       new TChartRecorder(Project.get(), TPoint{60, 20}),
                                       new TMultiMeter(Project.get(), TPoint{100, 20})};
    // The one device here that delivers values instead of taking them, so it is asked about
    // separately below.
    auto* input = new TInputDataFile(Project.get(), TPoint{140, 20});
    struct Case
    {
        uint8_t Unknown;
        int Group;
        bool InputFeedsRate;
    };
    // The four cases combine given and unknown with alone and grouped. The two groups have
    // different numbers because members share their mode: in one group the second source could not
    // differ from the first.
    for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 4, false}, Case{1, 5, false}}) {
        TPointSource* s = Make(c.Unknown, TPoint{200 + 30 * static_cast<int>(TPointSource::AllSources().size()), 150});
        s->SetGroupIndex(c.Group);
        const std::string which = "unknown " + std::to_string(c.Unknown) + ", group " + std::to_string(c.Group);
        for (TMapObject* recorder : recorders) {
            TChannelMenu menu;
            s->AddChannelMenuItems(recorder, menu, true, 0);
            const std::vector<std::string> offered = Labels(menu);
            const auto has = [&](const std::string& label) {
                return std::find(offered.begin(), offered.end(), label) != offered.end();
            };
            EXPECT_TRUE(has(rate)) << recorder->Name << ", " << which;
            // Checks both ways: the statistics must be there when the rate is solved for and must
            // be missing when it is given.
            for (const std::string& label : statistics)
                EXPECT_EQ(has(label), c.Unknown != 0) << label << " to " << recorder->Name << ", " << which;
        }
        TChannelMenu fed;
        s->AddChannelMenuItems(input, fed, true, 0);
        const std::vector<std::string> feedable = Labels(fed);
        // An input is welcome in the first case alone. A solved rate would be overwritten by it,
        // and a grouped rate belongs to the other members too.
        EXPECT_EQ(std::find(feedable.begin(), feedable.end(), rate) != feedable.end(), c.InputFeedsRate) << which;
    }
}

// A source whose rate is given again solves nothing: the logger's columns that took the rate found and
// its statistics go, and the user is told which ones.
TEST_F(TPointSourceTest, MadeGivenItNamesTheColumnsThatLostItsSolvedValues)
{
    TPointSource* s = Make(1);
    auto* logger = new TDataLogger(Project.get(), TPoint{20, 20});
    // One column takes the rate and the other the standard deviation, so that the solved rate and
    // a statistic are both covered.
    logger->InsertColumn(0)->ConnectFrom(Channel(s, 0));
    logger->InsertColumn(1)->ConnectFrom(Channel(s, 2));
    ASSERT_EQ(logger->ChannelCount, 2);
    // Clears earlier messages, so that the single one counted below must come from the change of
    // mode.
    Prompts.Clear();
    s->SetGivenMode(0);
    EXPECT_EQ(logger->ChannelCount, 0);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    // One message names both columns, by the numbers they had before either was removed. Had they
    // been named while being taken out one by one, the second would have become Column 1.
    EXPECT_EQ(Prompts.Messages()[0].Text,
              s->GetDisplayName() +
                  ": is now given, so it is no longer solved for; its solved values were disconnected from:\n     " +
                  logger->GetDisplayName() + ": Column 1\n     " + logger->GetDisplayName() + ": Column 2");
}

TEST_F(TPointSourceTest, TheListNameNamesTheTracersAndTheGroup)
{
    TPointSource* s = Make();
    s->SetName("Stack 2");
    s->AddTracer(CH4, 3, 1, 1.0);
    s->AddTracer(CO2, 3, 1, 1.0);
    // Tracer 0 is not named, since CH4 has taken its place.
    EXPECT_EQ(s->GetListName(), "Stack 2 (CH4, CO2)");
    s->SetGroupIndex(3);
    // In a group the group comes first and the source's own name moves to the end, in brackets.
    EXPECT_EQ(s->GetListName(), "Group 3 (CH4, CO2) (Stack 2)");
    // Index 51 is the last of the 52 tracers, so this also covers the end of the table of names.
    s->AddTracer(51, 3, 1, 1.0);
    EXPECT_NE(s->GetListName().find("Particulate10"), std::string::npos);
}

// A disabled source with unknown rates gets a red frame one pixel outside its icon rectangle.
TEST_F(TPointSourceTest, ADisabledUnknownSourceIsFramedInRed)
{
    TPointSource* s = Make(1, TPoint{50, 50});
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter's life before the pixels are read, so that drawing is
        // finished by then.
        QPainter painter(&image);
        s->Draw(&painter);
    }
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0)); // the red core of the symbol
    // Pixel 41 is the left edge of the icon rectangle (50 - 9), which is still blank.
    EXPECT_EQ(image.pixel(41, 50), qRgb(255, 255, 255)); // no frame while enabled
    s->SetEnabled(false);
    // The image is wiped first, so that nothing of the first drawing can pass for the frame.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        s->Draw(&painter);
    }
    // Frame from (50 - 9 - 1, 50 - 9 - 1) = (40, 40) to (50 - 9 + 19 + 1, ...) = (61, 61), right edge outside.
    EXPECT_EQ(image.pixel(40, 50), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, 40), qRgb(255, 0, 0));
    // The frame's right edge of 61 is exclusive, so 60 is the last column that is painted.
    EXPECT_EQ(image.pixel(60, 50), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(44, 44), qRgb(255, 255, 255)); // the mask leaves the corners of the icon alone
}

TEST_F(TPointSourceTest, TheReportListsGivenValuesOrNotEnabled)
{
    TPointSource* s = Make();
    EXPECT_EQ(Report(s),
              (std::vector<std::string>{" Point Source 1: ", " Source Height (m): 10.0  (given)",
                                        " Tracer Emission Rate (g/s): 1.0  (given)"}));
    s->SetEnabled(false);
    // A disabled source is reported with its name and state alone; its height and rates are left
    // out.
    EXPECT_EQ(Report(s), (std::vector<std::string>{" Point Source 1: ", " Not enabled"}));
}

TEST_F(TPointSourceTest, AnUnknownSourceReportsUnderTracerHeadingsAndWhenNotDetected)
{
    TPointSource* s = Make(1);
    s->AddTracer(CH4, 3, 1, 1.0);
    // The flag and the rate are set by hand in place of a solution: 0.002 kg/s is 2.0 g/s in the
    // report.
    s->SetRateValid(CH4, true);
    s->SetEmissionRate(CH4, 0.002);
    // Stands in for a run that has finished a step, so that the rates are reported as calculated.
    Session().Project.StepCompleted = true;
    std::vector<std::string> lines{" Point Source 1: ",
                                   " Source Height (m): 10.0  (given)",
                                   " CH4: ",
                                   "      Emission Rate (g/s): 2.0  (calculated)",
                                   "      Confidence Interval: 0.0  (calculated)",
                                   "      Standard Deviation: 0.0  (calculated)",
                                   "      Standard Deviation / Mean: 0.0  (calculated)"};
    // Until the algebra engine has looked at what its sensors see, the source is not said to be unseen.
    EXPECT_EQ(Report(s), lines);
    // The engine is found among the project's objects. It keeps, for each tracer, whether coverage
    // has been looked at.
    auto* engine = dynamic_cast<TLSAlgebraEngine*>(FindMapObjectOfKind(TKind::LSAlgebraEngine));
    ASSERT_NE(engine, nullptr);
    // The source was never marked as detected, but that says something only once the check has
    // been made. The flag alone brings up the extra line.
    engine->Tracers[CH4].CoverageChecked = true;
    lines.push_back("      Source not detected by any CH4 sensors.");
    EXPECT_EQ(Report(s), lines);
}

TEST_F(TPointSourceTest, EveryFieldSurvivesSaveAndOpen)
{
    TPointSource* s = Make(1);
    s->AddTracer(CO2, 5, 4, 2.0);
    s->SetRateValid(CO2, true);
    s->SetDetected(CO2, true);
    s->SetRateStdDev(CO2, 0.25);
    s->SetHeightUnits(4);
    // The height is given in metres whatever the unit chosen for display, so 12.5 comes back as
    // 12.5.
    s->SetHeight(12.5);
    s->SetIconSize(TPointSource::SmallIcon);
    // The jet is switched on before its values are set, as they stay at zero without it.
    s->SetJetRelease(true);
    s->SetJetSpeedUnits(6);
    s->SetJetSpeed(3.0);
    s->SetJetAltitude(0.2);
    s->SetJetAzimuth(1.1);
    bool ok = false;
    TPointSource* copy = RoundTrip<TPointSource>(Project.get(), *s, ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(ok);
    // One comparison covers the units, rate, deviation and flags of each tracer.
    EXPECT_EQ(copy->Tracers, s->Tracers);
    EXPECT_EQ(copy->ReleaseHeight, 12.5);
    EXPECT_EQ(copy->HeightUnit, 4);
    EXPECT_EQ(copy->IconSize, TPointSource::SmallIcon);
    EXPECT_TRUE(copy->JetRelease);
    EXPECT_EQ(copy->JetSpeedUnit, 6);
    EXPECT_EQ(copy->JetSpeed, 3.0);
    EXPECT_EQ(copy->JetAltitude, 0.2);
    EXPECT_EQ(copy->JetAzimuth, 1.1);
    EXPECT_EQ(copy->GivenMode, 1);
    EXPECT_EQ(copy->ActiveTracerCount, 1);
    EXPECT_EQ(copy->GetDataBus().Count(), 215);
    // The links are resolved before the enabled channel is asked for, as happens after a project
    // has been read.
    copy->ResolveLinks();
    EXPECT_NE(copy->GetEnabledChannel(), nullptr);
}

// A damaged record may carry a mixing-ratio mass unit or any byte: the default unit stands in and the
// stored rate in kg/s is kept.
TEST_F(TPointSourceTest, ARecordWithAMixingRatioUnitFallsBackOnTheDefault)
{
    TPointSource* s = Make();
    // Written straight into the fields, because SetMassUnit would refuse both values and the
    // record would then hold nothing damaged.
    s->Tracers[0].MassUnit = 10;
    s->Tracers[CH4].MassUnit = 200;
    bool ok = false;
    TPointSource* copy = RoundTrip<TPointSource>(Project.get(), *s, ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMassUnit(0), 3);
    EXPECT_EQ(copy->GetMassUnit(CH4), 3);
    // Only the unit is replaced; the rate must not be converted with it, so it is compared
    // exactly.
    EXPECT_EQ(copy->GetEmissionRate(0), 0.001);
}

// A version-6 record of the oldest layout (record version 0): height, the four channels of tracer 0 and
// nothing else. The rate-valid byte follows the records; per-group solutions and jet fields do not.
TPointSource* ReadVersionSixRecord(TProject* project, int& nextByte)
{
    TLegacyBytes w;
    // The ids 1 to 5 let the tests follow where each channel ends up: the old layout has the
    // height first and the tracer's four channels after it.
    w.Object(KindCode(TKind::PointSource), 41, "Stack", TPoint{120, 80},
             {{1, ChannelMode::Input, "Source Height (m)"},
              {2, 1, "Emission Rate (g/s)"},
              {3, 3, "Confidence Interval"},
              {4, 3, "Standard Deviation"},
              {5, 3, "Standard Deviation / Mean"}});
    w.Value(TDoublePoint{120.0, 80.0}); // reference position
    w.Value(TDoublePoint{120.0, 80.0}); // previous position
    w.Value(uint8_t{1}); // tracked
    w.Value(int32_t{0}); // record version 0: before the jet
    w.Value(int32_t{77}); // dropped
    w.Value(uint8_t{4}); // height in ft.
    w.Value(uint8_t{2}); // mg
    w.Value(uint8_t{2}); // /min.
    w.Value(15.0); // height, m
    w.Value(6e-5); // rate: 6e-5 kg/s = 3600 mg/min.
    w.Value(1e-5); // deviation
    w.Value(uint8_t{1}); // rate valid (versions above 5)
    // A marker behind the record. If the reader takes one byte too few or too many, the next byte
    // is no longer this one.
    w.Value(uint8_t{0xEE}); // the next record's first byte
    std::stringstream bytes(w.Bytes);
    TLegacyStream legacy(project, bytes);
    auto* s = dynamic_cast<TPointSource*>(ReadLegacyObject(project, legacy));
    if (s == nullptr)
        return nullptr;
    // The rate-valid byte lies outside the record proper and is read in this second step, which
    // needs the file version to know that it is there.
    s->FinishLegacyRead(legacy, 6);
    // -1 stands for a stream that failed, so it can never be mistaken for the marker.
    nextByte = legacy.Ok ? bytes.get() : -1;
    return s;
}

TEST_F(TPointSourceTest, AnOldVersionSixRecordReadsTheRateValidFlagButNoGroupSolutions)
{
    int next = 0;
    TPointSource* s = ReadVersionSixRecord(Project.get(), next);
    ASSERT_NE(s, nullptr);
    // The marker comes next, so the reader took exactly the bytes that belong to the record.
    EXPECT_EQ(next, 0xEE);
    EXPECT_TRUE(s->IsRateValid(0));
    // The layout holds no solutions per group, so they must be zero and not filled from the bytes
    // that follow.
    EXPECT_EQ(s->GroupSolutions, (std::array<double, TPointSource::GroupCount>{}));
    // The record says tracked, but the source does not take this over.
    EXPECT_EQ(s->Tracked, 0);
    EXPECT_EQ(s->HeightUnit, 4);
    // 6e-5 kg/s is 60 mg/s, and 60 seconds of that make 3600 mg/min.
    EXPECT_DOUBLE_EQ(s->GetEmissionRateInUnits(0), 3600.0);
    EXPECT_EQ(s->GroupIndex, 0);
    EXPECT_FALSE(s->JetRelease);
    EXPECT_TRUE(s->Selectable);
    // These two calls bring the five old channels into the present layout; the checks of the bus
    // below hold only after them.
    s->FinishLoading();
    s->OnResetRequest();
    ASSERT_EQ(s->GetDataBus().Count(), 215);
    EXPECT_EQ(s->GetDataBus().GetChannel(0)->Label, "Tracer Emission Rate (mg/min.)");
    // The ids show that the record's own channels were moved and not made anew: the rate, second
    // in the record, is now first, and the height has gone behind the tracers.
    EXPECT_EQ(s->GetDataBus().GetChannel(0)->Id, 2);
    EXPECT_EQ(s->GetDataBus().GetChannel(3)->Id, 5);
    EXPECT_EQ(s->GetDataBus().GetChannel(TPointSource::HeightChannel)->Id, 1);
    EXPECT_EQ(s->GetDataBus().GetChannel(TPointSource::XChannel)->Label, "X Coordinate (m)");
    EXPECT_EQ(s->GetDataBus().GetChannel(TPointSource::JetAltitudeChannel)->Label, "Jet Altitude Angle (degrees)");
    // The channel at this index of the bus and the one the source keeps for itself must be the
    // same object.
    EXPECT_EQ(s->GetDataBus().GetChannel(TPointSource::EnabledChannelIndex), s->GetEnabledChannel());
}

// The project's concentration sensors named the old file's one tracer (legacy code 1 is CH4): the rate, its
// units and flags move to CH4, whose four channels are the record's own, and tracer 0 is left as new.
TEST_F(TPointSourceTest, AnOldRecordsTracerBecomesTheTracerTheSensorsNamed)
{
    ASSERT_NE(FindMapObjectOfKind(TKind::BGConcentrationSensor), nullptr);
    // Set before the record is finished, because FinishLoading needs the code to know which tracer
    // the rate belongs to.
    Session().Project.LegacySpeciesCode = 1;
    int next = 0;
    TPointSource* s = ReadVersionSixRecord(Project.get(), next);
    ASSERT_NE(s, nullptr);
    s->FinishLoading();
    s->OnResetRequest();
    EXPECT_FALSE(s->EmitsTracer(0));
    EXPECT_TRUE(s->EmitsTracer(CH4));
    EXPECT_EQ(s->ActiveTracerCount, 1);
    EXPECT_TRUE(s->IsRateValid(CH4));
    // The valid flag moves with the rate; left behind, it would mark tracer 0 as solved.
    EXPECT_FALSE(s->IsRateValid(0));
    EXPECT_DOUBLE_EQ(s->GetEmissionRateInUnits(CH4), 3600.0);
    EXPECT_DOUBLE_EQ(s->GetRateStdDev(CH4), 1e-5);
    EXPECT_EQ(s->GetRateStdDev(0), 0.0);
    ASSERT_EQ(s->GetDataBus().Count(), 215);
    EXPECT_EQ(s->GetDataBus().GetChannel(4 * CH4)->Label, "CH4 Emission Rate (mg/min.)");
    // The record's own channels, ids 2 to 5, now stand at the places of CH4, four for the tracer
    // from 4 x CH4 on.
    EXPECT_EQ(s->GetDataBus().GetChannel(4 * CH4)->Id, 2);
    EXPECT_EQ(s->GetDataBus().GetChannel(4 * CH4 + 3)->Id, 5);
    // Tracer 0 gets its channels back with the default unit g/s, not the mg/min. of the record,
    // which went to CH4.
    EXPECT_EQ(s->GetDataBus().GetChannel(0)->Label, "Tracer Emission Rate (g/s)");
    EXPECT_EQ(s->GetDataBus().GetChannel(TPointSource::HeightChannel)->Id, 1);
}

} // namespace
} // namespace vortisan::test
