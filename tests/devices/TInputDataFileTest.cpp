// Input data files: the lines a file gives (line ends, blank lines, over-long lines, the last line, the
// end-of-data character), the delimiter, header-line, key-column and missing-value rules as one table
// of runs, the end of a run when the data end, a file that cannot be opened, the columns for the
// dialog, and the record in the current file format.
#include "DeviceFixtures.h"

#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/Strings.h"
#include "platform/SettingsStore.h"
#include "project/HeadlessBatch.h"
#include "project/TBatchRunner.h"
#include "project/TConfiguration.h"
#include "project/TProjectFile.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sstream>

namespace vortisan::test {
namespace {

// ---- The lines of a file --------------------------------------------------------------------------

std::vector<std::string> Lines(const std::string& bytes)
{
    std::istringstream stream(bytes);
    TDataLineReader reader(stream);
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
        // The result tells the three outcomes apart, since the text alone cannot: an empty first
        // line also comes back as empty text. A last line without a line end is handed over first,
        // and End follows on the next call, so leaving the loop at End loses nothing.
        const TDataLineReader::TResult result = reader.ReadLine(line);
        if (result == TDataLineReader::TResult::End)
            break;
        // An over-long line is shown by the length of the text handed back with it, so that the
        // tests can check that this text stops at the limit and does not grow with the line.
        lines.push_back(result == TDataLineReader::TResult::TooLong ? "<long:" + std::to_string(line.size()) + ">"
                                                                    : line);
    }
    return lines;
}

// CR and LF each end a line, so a CR LF pair leaves an empty line between the two characters. That
// one vanishes with the other blank lines, which is why files with CR, LF or both read alike.
TEST(TDataLineReaderTest, LinesEndAtCrOrLfAndBlankLinesVanish)
{
    using V = std::vector<std::string>;
    // The third line holds two blanks and a tab: a line of white space vanishes like an empty one.
    EXPECT_EQ(Lines("a,b\r\n\r\n  \t\r\nc,d\r\n"), (V{"a,b", "c,d"}));
    // The CR ends an empty first line, which is kept; the LF after it ends a second empty line,
    // which is dropped. So one empty text comes before "x", not two. The first line is the
    // exception to the rule for blank lines.
    EXPECT_EQ(Lines("\r\nx"), (V{"", "x"})) << "only the first line can be empty";
    // The last line needs no line end, even a single character.
    EXPECT_EQ(Lines("1,2\n7"), (V{"1,2", "7"}));
    // A file of one character with no line end is the shortest that has data: its character must
    // not be lost when the end of the stream follows at once.
    EXPECT_EQ(Lines("7"), (V{"7"}));
    // A Ctrl-Z ends the data.
    EXPECT_EQ(Lines("1\n2\n\x1A"
                    "3\n"),
              (V{"1", "2"}));
    // With the end-of-data character at the very start there is no line at all, not even the empty
    // first line that a line end in the same place would give.
    EXPECT_EQ(Lines("\x1A"), V{});
}

// The limit is on the text kept, not on the text read: the reader goes on to the line end but
// keeps 3000 characters. If it stopped at the limit, the rest of the line would come back as a
// line of its own and could pass for data.
TEST(TDataLineReaderTest, ALineOfMoreThan3000CharactersIsOneBadLineWhateverItsLength)
{
    const std::string full(3000, 'x');
    // Exactly 3000 characters still fit and come back whole; the next case has one more and is
    // already too long.
    EXPECT_EQ(Lines(full + "\n1"), (std::vector<std::string>{full, "1"}));
    EXPECT_EQ(Lines(std::string(3001, 'x') + "\n1"), (std::vector<std::string>{"<long:3000>", "1"}));
    // The five characters beyond the limit belong to the same bad line: one entry comes back, not
    // a second one of "xxxxx".
    EXPECT_EQ(Lines(std::string(3005, 'x') + "\n"), (std::vector<std::string>{"<long:3000>"}));
    // A line of 10 MB, as a file with lost line ends has: one bad line, then the data go on.
    EXPECT_EQ(Lines("1\n" + std::string(10'000'000, '7') + "\r\n2\n"), (std::vector<std::string>{"1", "<long:3000>", "2"}));
    // The end-of-data character counts in the dropped part of an over-long line too. The bad line
    // is still reported, but the "3" behind the character is not read.
    EXPECT_EQ(Lines(std::string(4000, 'x') + "\x1A" + "3\n"), (std::vector<std::string>{"<long:3000>"}));
}

// Splitting and the test for a missing value are checked here as plain functions, without a
// project; the table of runs further down checks what a device makes of their answers.
TEST(TDataLineReaderTest, FieldsAndMissingValues)
{
    using V = std::vector<std::string>;
    // Six slots, one character each: comma, blank, tab, colon, semicolon and one free choice. A 0
    // means that the slot is not in use; it does not make NUL a delimiter.
    const TDelimiterSlots standard{',', ' ', '\t', ':', ';', 0};
    // Delimiters in a row count as one, and those at either end give no field, so the double comma
    // does not stand for an empty value. "1,,3" therefore has two fields, and a file set for three
    // columns would reject it.
    EXPECT_EQ(SplitDataFields(" 1.5, 2.0,,3 ", standard), (V{"1.5", "2.0", "3"}));
    EXPECT_EQ(SplitDataFields("a|b|c", TDelimiterSlots{0, 0, 0, 0, 0, '|'}), (V{"a", "b", "c"}));
    // Without the space slot, fields keep their inner blanks; NULs are dropped.
    EXPECT_EQ(SplitDataFields("a b,c", TDelimiterSlots{',', 0, 0, 0, 0, 0}), (V{"a b", "c"}));
    // The length 5 is given because a text built from the bare literal would end at its NUL. The
    // literal is in two pieces because "\0" directly followed by "2" would be read as one octal
    // escape.
    EXPECT_EQ(SplitDataFields(std::string("1\0"
                                          "2,3",
                                          5),
                              standard),
              (V{"12", "3"}));
    EXPECT_EQ(SplitDataFields(",,,", standard), V{});
    // A field is missing when it contains the symbol anywhere: the marker variants that files use are
    // gaps, not readings. Fields that only resemble the symbol are data.
    struct TMissingCase
    {
        // A field as it may stand in a file, blanks included.
        const char* Field;
        // The user's mark for a gap. Blanks around it do not count, so " -9999 " finds "-9999"; an
        // empty or blank mark matches nothing, although every text contains the empty text.
        const char* Symbol;
        bool Missing;
    };
    // The comparison is by text, not by number: "-99990" contains "-9999" and is a gap, while
    // "-9998.9", close to it in value, is data. So is "9999", which lacks the sign, and "-9 999",
    // whose inner blank breaks the match.
    const TMissingCase missingCases[] = {
        {"-9999", "-9999", true},      {"-99999", "-9999", true},   {"-9999.9", "-9999", true},
        {"-9999.00", "-9999", true},   {"-9999.0", "-9999", true},  {"-99990", "-9999", true},
        {"x-9999", "-9999", true},     {" NaN ", "NaN", true},      {"-9999", " -9999 ", true},
        {"-999", "-9999", false},      {"9999", "-9999", false},    {"-9998.9", "-9999", false},
        {"-9 999", "-9999", false},    {"-9999", "", false},        {"-9999", "  ", false},
    };
    for (const TMissingCase& c : missingCases)
        EXPECT_EQ(IsMissingDataField(c.Field, c.Symbol), c.Missing) << c.Field << " with " << c.Symbol;
}

// ---- The rules of a file, as runs -----------------------------------------------------------------

struct TReadCase
{
    // Shown with a failed check, to tell which row of the table it belongs to.
    const char* Name;
    std::string Text;
    // The number of fields that each data line must have. With 2, the line "1,2,3" is skipped with
    // event "4:0"; it is not cut down to its first two fields.
    int Columns;
    // Lines passed over before the data begin. They count in the line number of event 0: after two
    // header lines the first data line gives "0:3".
    int HeaderLines;
    TDelimiterSlots Delimiters;
    // Counted from 0; -1 stands for no key column. In the rows below a line with "1" in the key
    // column is skipped without an event, and one with "0" is read.
    int KeyColumn;
    // True skips a line with a gap in a connected column. False reads the line and sends nothing
    // for the gap, so that the receiver keeps what it had: after "1,2,3" the line "3,-9999.0,4"
    // sends 3 and 4, and input 2 stays at 2.
    bool SkipLineIfMissing;
    std::string MissingSymbol;
    std::vector<int> Connected; // the columns connected to the receiver's inputs 1, 2, ...
    std::vector<std::string> Received; // "input=value" in order
    std::vector<std::string> Events; // "code:data" in order
    // Skipped lines use up no step of their own, as the step goes on to the next line. A line that
    // is read counts even if all its fields are gaps: "1,2", "-99999,-9999.9" and "-9999.00,5"
    // with SkipLineIfMissing off make three steps, the second of which sends nothing.
    int Steps;
};

// Adds only a name to group the tests under; the project, the prompts and helpers such as
// MakeInput, Connect and Run come from DeviceFixture.
class TInputDataFileTest : public DeviceFixture
{};

// Each row is a whole run: a file is written, its columns are connected to a receiver, and the
// values sent, the events and the steps are compared. The last line of the data gives no event 0,
// so the three lines "1", "2" and "7" give "0:1" and "0:2" but no "0:3".
TEST_F(TInputDataFileTest, EachRuleOfAFileAsARun)
{
    const TDelimiterSlots standard{',', ' ', '\t', ':', ';', 0};
    // With the blank slot off, a blank is part of a field. Most rows use this set, so that the
    // comma alone decides how many fields a line has.
    const TDelimiterSlots commaOnly{',', 0, 0, 0, 0, 0};
    // Events: 0 a line read (data: the lines counted so far), 3 missing data (1 skipped), 4 column count.
    const std::vector<TReadCase> cases = {
        {"a header line, blanks and a double comma",
         "t,a,b\n1.5, 2.0,,3\n",
         3,
         1,
         standard,
         -1,
         true,
         "-9999",
         {0, 1, 2},
         {"In 1=1.5", "In 2=2.0", "In 3=3"},
         {},
         1},
        {"two header lines",
         "h1\nh2\n1 2\n3 4\n",
         2,
         2,
         standard,
         -1,
         true,
         "-9999",
         {0, 1},
         {"In 1=1", "In 2=2", "In 1=3", "In 2=4"},
         {"0:3"},
         2},
        {"the other slot only",
         "a|b|c\n",
         3,
         0,
         TDelimiterSlots{0, 0, 0, 0, 0, '|'},
         -1,
         true,
         "-9999",
         {0, 2},
         {"In 1=a", "In 2=c"},
         {},
         1},
        {"tabs keep the blanks inside a field",
         "x y\tz\n",
         2,
         0,
         TDelimiterSlots{0, 0, '\t', 0, 0, 0},
         -1,
         true,
         "-9999",
         {0, 1},
         {"In 1=x y", "In 2=z"},
         {},
         1},
        {"the key column skips a line silently",
         "1,5,6\n0,7,8\n",
         3,
         0,
         commaOnly,
         0,
         true,
         "-9999",
         {1},
         {"In 1=7"},
         {},
         1},
        {"a line too short for the key column",
         "0\n0,7\n",
         2,
         0,
         commaOnly,
         1,
         true,
         "-9999",
         {1},
         {"In 1=7"},
         {"4:0"},
         1},
        {"missing data in a connected column skips the line",
         "3,-9999,4\n5,6,7\n",
         3,
         0,
         commaOnly,
         -1,
         true,
         "-9999",
         {0, 1, 2},
         {"In 1=5", "In 2=6", "In 3=7"},
         {"3:1"},
         1},
        {"missing data in an unconnected column is no reason to skip",
         "3,-9999,4\n",
         3,
         0,
         commaOnly,
         -1,
         true,
         "-9999",
         {0, 2},
         {"In 1=3", "In 2=4"},
         {},
         1},
        {"the last good value stands in",
         "1,2,3\n3,-9999.0,4\n",
         3,
         0,
         commaOnly,
         -1,
         false,
         "-9999",
         {0, 1, 2},
         {"In 1=1", "In 2=2", "In 3=3", "In 1=3", "In 3=4"},
         {"0:1", "3:0"},
         2},
        // Nothing has been sent in the column yet: its receivers hold no value that could stand in (a
        // sensor would take its blank start for a reading of 0), so the line is skipped.
        {"a first line has no last good value to stand in",
         "3,-9999,4\n5,6,7\n",
         3,
         0,
         commaOnly,
         -1,
         false,
         "-9999",
         {0, 1, 2},
         {"In 1=5", "In 2=6", "In 3=7"},
         {"3:1"},
         1},
        {"a value that contains the symbol is missing",
         "-99990,1\n2,3\n",
         2,
         0,
         commaOnly,
         -1,
         true,
         "-9999",
         {0, 1},
         {"In 1=2", "In 2=3"},
         {"3:1"},
         1},
        // The mark and the fields are texts: a file in Latin-1 and one in UTF-8 read alike.
        {"a mark with a degree sign and a name with an umlaut, in Latin-1",
         "n/a\xB0,1\nS\xFC"
         "d,3\n",
         2,
         0,
         commaOnly,
         -1,
         true,
         "n/a\xC2\xB0",
         {0, 1},
         {"In 1=S\xC3\xBC"
          "d",
          "In 2=3"},
         {"3:1"},
         1},
        {"a mark with a degree sign and a name with an umlaut, in UTF-8",
         "n/a\xC2\xB0,1\nS\xC3\xBC"
         "d,3\n",
         2,
         0,
         commaOnly,
         -1,
         true,
         "n/a\xC2\xB0",
         {0, 1},
         {"In 1=S\xC3\xBC"
          "d",
          "In 2=3"},
         {"3:1"},
         1},
        {"every marker variant skips its line",
         "-99999,1\n1,-9999.9\n-9999.00,2\n4,5\n",
         2,
         0,
         commaOnly,
         -1,
         true,
         "-9999",
         {0, 1},
         {"In 1=4", "In 2=5"},
         {"3:1", "3:1", "3:1"},
         1},
        {"marker variants leave the last good value standing",
         "1,2\n-99999,-9999.9\n-9999.00,5\n",
         2,
         0,
         commaOnly,
         -1,
         false,
         "-9999",
         {0, 1},
         {"In 1=1", "In 2=2", "In 2=5"},
         {"0:1", "3:0", "0:2", "3:0"},
         3},
        {"an empty symbol marks nothing",
         "-9999,1\n",
         2,
         0,
         commaOnly,
         -1,
         true,
         "",
         {0, 1},
         {"In 1=-9999", "In 2=1"},
         {},
         1},
        {"a line with the wrong column count",
         "1,2,3\n4,5\n",
         2,
         0,
         commaOnly,
         -1,
         true,
         "-9999",
         {0, 1},
         {"In 1=4", "In 2=5"},
         {"4:0"},
         1},
        {"the last line without a line end",
         "1\n2\n7",
         1,
         0,
         standard,
         -1,
         true,
         "-9999",
         {0},
         {"In 1=1", "In 1=2", "In 1=7"},
         {"0:1", "0:2"},
         3},
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row gets a new session and project. The project goes first and the new one is made
        // after the reset; last good values, step counts and device names left from the row before
        // would otherwise spoil the results.
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(640, 480);
        TInputDataFile* input = MakeInput(WriteFile("data.txt", c.Text), c.Columns, c.HeaderLines);
        // All six slots are set, the unused ones to 0 as well, so that no delimiter the new device
        // starts with stays on beside those of the row.
        for (int slot = 0; slot < 6; ++slot)
            input->SetDelimiter(slot, c.Delimiters[static_cast<std::size_t>(slot)]);
        input->SetKeyColumn(c.KeyColumn);
        input->SetSkipLineIfMissing(c.SkipLineIfMissing);
        input->SetMissingDataSymbol(c.MissingSymbol);
        TProbe* receiver = MakeReceiver(static_cast<int>(c.Connected.size()));
        // The place in the list is the receiver's input and the number is the file's column: {0,
        // 2} puts column 0 on "In 1" and column 2 on "In 2", and leaves column 1 unconnected.
        for (std::size_t i = 0; i < c.Connected.size(); ++i)
            Connect(input, c.Connected[i], receiver, static_cast<int>(i));
        // Made before the run, because it has to be there when the events are sent.
        auto* recorder = new TEventRecorder(Project.get());
        Run();
        std::vector<std::string> received;
        for (const auto& [label, value] : receiver->Received)
            received.push_back(label + "=" + value);
        // The order counts as well as the values: all the values of one line come before those of
        // the next, in the order of the columns.
        EXPECT_EQ(received, c.Received);
        EXPECT_EQ(recorder->Events, c.Events);
        EXPECT_EQ(Steps(), c.Steps);
        EXPECT_FALSE(input->IsFileOpen());
    }
}

// ---- The end of the data --------------------------------------------------------------------------

TEST_F(TInputDataFileTest, TheRunEndsWhenTheDataEnd)
{
    // Three lines make exactly three steps. The end is noticed with the third line, so there is no
    // fourth step that would find nothing and be abandoned.
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1\n2\n3\n"), 1);
    TProbe* receiver = MakeReceiver(1);
    Connect(input, 0, receiver, 0);
    Run();
    EXPECT_EQ(Steps(), 3);
    EXPECT_EQ(receiver->Received.size(), 3u);
    EXPECT_TRUE(Session().Project.SimulationDone);
    EXPECT_FALSE(TInputDataFile::AnyFileOpen());
    EXPECT_TRUE(LogHas("Input Data File 1: reached end of file."));
}

// Unlike a file that ends with a good line, this one still has text after step 2, so a third step
// begins. It finds no usable line, yet it is counted; that is why there are more steps than values
// received.
TEST_F(TInputDataFileTest, LinesThatCannotBeUsedAtTheEndAbandonTheLastStep)
{
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1\n2\n3,4\n"), 1);
    TProbe* receiver = MakeReceiver(1);
    Connect(input, 0, receiver, 0);
    Run();
    // Steps 1 and 2 send their lines; step 3 finds only a line of two columns and is abandoned.
    EXPECT_EQ(Steps(), 3);
    EXPECT_EQ(receiver->Received.size(), 2u);
    EXPECT_TRUE(Session().Project.SimulationDone);
}

TEST_F(TInputDataFileTest, AFileThatCannotBeOpenedStopsTheRunBeforeItsFirstStep)
{
    // A folder is no data file.
    TInputDataFile* input = MakeInput(Folder.path().toStdString(), 1);
    TProbe* receiver = MakeReceiver(1);
    Connect(input, 0, receiver, 0);
    Run();
    // The file is opened before the first step, so a failure leaves the count at 0 and the
    // receiver untouched. The run is then at rest, not done.
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(receiver->Received.empty());
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Could not open the data file specified for Input Data File 1.");
    EXPECT_EQ(Prompts.Messages()[0].Caption, FileErrorCaption);
    // A second run asks again.
    Run();
    // The count includes the first run's message: the failure is not remembered, and the second
    // run tries the file again and reports it again.
    EXPECT_EQ(Prompts.Messages().size(), 2u);
}

TEST_F(TInputDataFileTest, WithoutAPersonTheFailureGoesToTheLog)
{
    View.BatchModeOn = true;
    // The name is given but the file is not written, so opening it fails. In batch mode the text
    // that would be shown in a box goes to the log, as nobody is there to close the box.
    MakeInput(PathOf("gone.txt"), 1);
    Run();
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_TRUE(LogHas("Could not open the data file specified for Input Data File 1."));
}

// Without a person: a project of data files runs from its data to its output file; one whose data file
// cannot be read, or whose output file cannot be made, though the project loads, is logged with the
// reason and counted as not run.
TEST_F(TInputDataFileTest, ABatchRunsAProjectOfDataFilesOrLogsWhyItCouldNot)
{
    struct Case
    {
        const char* Name;
        bool InputIsAFolder;
        bool OutputIsAFolder;
        // The exit code expected of the batch: 0 when the project ran, 2 when it could not be run.
        int Result;
        // A part of the simulation log that names the reason, or the normal end of the data.
        const char* Logged;
    };
    const Case cases[] = {
        {"files that open", false, false, 0, "Input Data File 1: reached end of file."},
        {"an input file that is a folder", true, false, 2,
         "Could not open the data file specified for Input Data File 1."},
        {"an output file that is a folder", false, true, 2, "specified for Output File 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A folder for each case: the logs and the output file have the same names every time, and
        // those of an earlier case could otherwise satisfy the checks of a later one.
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const std::string folder = temporary.path().toStdString() + "/";
        QDir(temporary.path()).mkdir("sub");
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(640, 480);
        // The name of a folder is there when the project loads, and cannot be read or written when it runs.
        std::ofstream(folder + "data.txt", std::ios::binary) << "1\n2\n";
        TInputDataFile* input = MakeInput(c.InputIsAFolder ? folder + "sub/" : folder + "data.txt", 1);
        TDataLogger* logger =
            MakeLogger(c.OutputIsAFolder ? folder + "sub" : folder + "out.dat", {input->GetDataBus().GetChannel(0)});
        // The project has to be free of errors here, so that the failure under test comes from
        // opening the file in the run and not from a device that was set up wrongly.
        ASSERT_TRUE(logger->ErrorCodes.Empty());
        ASSERT_TRUE(SaveProjectFile(*Project, folder + "field.vsx"));
        // The batch loads the project from its file, so the one that was built here has to be gone
        // and the session reset before it starts.
        Project.reset();
        Session().Reset();
        // The batch list names the project without a folder; it is found beside the list. The
        // settings and the home folder passed below also lie in the temporary folder, which keeps
        // the test away from the user's own.
        std::ofstream(folder + "run.vsq", std::ios::binary) << "field.vsx\r\n";
        TConfiguration configuration(std::make_unique<SettingsStore>(folder + "settings.ini"), {}, folder + "home/");
        EXPECT_EQ(RunHeadlessBatch(configuration, folder + "run.vsq"), c.Result);
        const std::string log = ReadFile(folder + "BatchFileLog.dat");
        const bool notRun = log.find("Unable to run project 'field.vsx'.") != std::string::npos;
        // Checked both ways: the line must be there when the project could not run and must be
        // absent when it did.
        EXPECT_EQ(notRun, c.Result != 0) << log;
        const std::string simulationLog = ReadFile(folder + "SimulationLog.log");
        EXPECT_NE(simulationLog.find(c.Logged), std::string::npos) << simulationLog;
        const std::string out = ReadFile(folder + "out.dat");
        if (c.Result == 0) {
            EXPECT_NE(out.find("Originating project file: " + folder + "field.vsx\r\n"), std::string::npos) << out;
            // The header's length does not matter here: the last six bytes are the two data lines,
            // each a digit with CR LF.
            EXPECT_EQ(out.substr(out.size() - 6), "1\r\n2\r\n");
        } else {
            EXPECT_FALSE(Exists(folder + "out.dat")) << "no output is left behind";
        }
        Project = std::make_unique<TProject>(640, 480);
    }
}

// Without a person: a project whose input file holds no usable line runs, but its step produced nothing:
// the batch says so in its exit code, in both logs and in the simulation log's last line.
TEST_F(TInputDataFileTest, ABatchWhoseInputLinesAreAllBadEndsAsRunButWithFailedSteps)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string folder = temporary.path().toStdString() + "/";
    Project.reset();
    Session().Reset();
    Project = std::make_unique<TProject>(640, 480);
    // Two columns where the file is set for one: every line is skipped.
    std::ofstream(folder + "data.txt", std::ios::binary) << "1,2\n3,4\n5,6\n";
    // One column is set for lines of two fields. Opening the file succeeds, so this is a run that
    // fails in its step, not a project that could not be run.
    TInputDataFile* input = MakeInput(folder + "data.txt", 1);
    MakeLogger(folder + "out.dat", {input->GetDataBus().GetChannel(0)});
    ASSERT_TRUE(SaveProjectFile(*Project, folder + "field.vsx"));
    Project.reset();
    Session().Reset();
    std::ofstream(folder + "run.vsq", std::ios::binary) << "field.vsx\r\n";
    TConfiguration configuration(std::make_unique<SettingsStore>(folder + "settings.ini"), {}, folder + "home/");
    // A code of its own: the project loaded and ran, so the outcome differs from that of a file
    // that cannot be opened.
    EXPECT_EQ(RunHeadlessBatch(configuration, folder + "run.vsq"), TBatchResult::SomeStepsFailed);
    const std::string log = ReadFile(folder + "BatchFileLog.dat");
    EXPECT_NE(log.find("Running project '" + folder + "field.vsx'.\r\n    '" + folder +
                       "field.vsx': 1 of 1 steps produced no results (see the simulation log).\r\n"),
              std::string::npos)
        << log;
    const std::string simulationLog = ReadFile(folder + "SimulationLog.log");
    EXPECT_NE(simulationLog.find("Step 1 produced no results: its data source found no usable line.\r\n"),
              std::string::npos)
        << simulationLog;
    // One step looks through all three lines for a usable one and then gives up. Hence one failed
    // step but three skipped lines, and no project counted as not run.
    const std::string last =
        "Batch summary: 1 failed steps in 1 of 1 projects that ran; 0 of 1 projects did not run; 3 data lines "
        "skipped.\r\n";
    // Without this check a shorter log would make the unsigned subtraction below wrap round to a
    // huge position.
    ASSERT_GE(simulationLog.size(), last.size());
    EXPECT_EQ(simulationLog.substr(simulationLog.size() - last.size()), last);
    Project = std::make_unique<TProject>(640, 480);
}

// ---- Run controls and the file name ---------------------------------------------------------------

TEST_F(TInputDataFileTest, AFileWithoutANameKeepsRunDisabled)
{
    // The device is made directly, not with MakeInput, because it must start without a file name.
    auto* input = new TInputDataFile(Project.get(), TPoint{100, 100});
    EXPECT_TRUE(input->ErrorCodes.Has(TFileDataDevice::NoFileNameError));
    EXPECT_FALSE(TInputDataFile::InputFilesActive());
    EXPECT_EQ(input->GetListName(), "Input Data File 1: [no file assigned]");
    TStringList errors;
    input->AppendErrorMessages(errors);
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.Text(0), "Input Data File 1: file name is unspecified.");
    // Setting a name clears the error and fills in the parts of the path: the list shows the bare
    // file name, and Folder keeps its closing slash.
    input->SetFileName(WriteFile("data.txt", "1\n"));
    EXPECT_TRUE(TInputDataFile::InputFilesActive());
    EXPECT_EQ(input->GetListName(), "Input Data File 1: data.txt");
    EXPECT_EQ(input->Folder, Folder.path().toStdString() + "/");
    const int changes = Project->ChangeCount;
    // Giving the same path again must not count as a change to the project.
    input->SetFileName(input->FullPath);
    EXPECT_EQ(Project->ChangeCount, changes) << "the same name again changes nothing";
    // A good file name is not enough: a device that is switched off does not count as an active
    // input file.
    input->SetEnabled(false);
    EXPECT_FALSE(TInputDataFile::InputFilesActive());
}

// ---- For the dialog -------------------------------------------------------------------------------

TEST_F(TInputDataFileTest, ColumnsAndPreviewOfAFile)
{
    const TDelimiterSlots standard{',', ' ', '\t', ':', ';', 0};
    // The blank line vanishes before the lines are counted, so one header line takes away the
    // title alone and the columns are counted in "1,2,3".
    const std::string path = WriteFile("data.txt", "title line\n\n1,2,3\n4,5,6\n");
    EXPECT_EQ(TInputDataFile::CountFileColumns(path, standard, 1), 3);
    EXPECT_EQ(TInputDataFile::CountFileColumns(path, standard, 0), 2) << "the header itself, two words";
    std::vector<std::vector<std::string>> rows;
    // The preview starts at the top of the file, header included: the title is row 0 and "4,5,6"
    // is row 2, although one header line is set.
    EXPECT_EQ(TInputDataFile::PreviewFile(path, standard, 1, rows), 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"title", "line"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"4", "5", "6"}));
    // A file that cannot be opened gives -1 and one message. The calls before it succeeded
    // silently, so the total is 1.
    EXPECT_EQ(TInputDataFile::PreviewFile(PathOf("gone.txt"), standard, 1, rows), -1);
    EXPECT_EQ(Prompts.Messages().size(), 1u);
}

TEST_F(TInputDataFileTest, AppliedColumnConnectionsFeedTheirTargetsAndSetTheKeyColumn)
{
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "0,1,2\n"), 3);
    TProbe* receiver = MakeReceiver(2);
    // Column 0 names the file itself: the key column.
    input->ApplyColumnConnections({{input->GetDataBus().GetChannel(2)},
                                   {receiver->GetDataBus().GetChannel(0)},
                                   {receiver->GetDataBus().GetChannel(1)}},
                                  3);
    EXPECT_EQ(input->KeyColumn, 0);
    // The key column is only looked at by the file itself, so no connection is made from it.
    EXPECT_EQ(input->GetDataBus().GetChannel(0)->GetOutputCount(), 0);
    EXPECT_EQ(input->GetDataBus().GetChannel(1)->GetOutputCount(), 1);
    EXPECT_EQ(input->GetDataBus().GetChannel(2)->GetOutputCount(), 1);
    // A second call replaces the first one entirely. No entry names the file, so the key column
    // goes back to -1; the third column disappears; receiver channel 0, no longer listed, loses
    // its source, and channel 1 moves from column 2 to column 1.
    input->ApplyColumnConnections({{}, {receiver->GetDataBus().GetChannel(1)}}, 2);
    EXPECT_EQ(input->KeyColumn, -1);
    EXPECT_EQ(input->ChannelCount, 2);
    EXPECT_EQ(receiver->GetDataBus().GetChannel(0)->GetInputSource(), nullptr);
    EXPECT_EQ(receiver->GetDataBus().GetChannel(1)->GetInputSource(), input->GetDataBus().GetChannel(1));
}

// ---- The record -----------------------------------------------------------------------------------

TEST_F(TInputDataFileTest, TheRecordKeepsEverySetting)
{
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1\n"), 4, 2);
    input->SetDelimiter(TInputDataFile::OtherSlot, '|');
    input->SetKeyColumn(1);
    input->SetMissingDataSymbol("NaN");
    input->SetSkipSymbol("x");
    input->SetSkipLineIfMissing(false);
    // The file mode and the column delimiter are settings of every file device, so they belong in
    // an input file's record too. The column delimiter is a field apart from the six slots, and
    // both are compared below.
    input->SetFileMode(TFileDataDevice::AppendMode);
    input->SetColumnDelimiter(';');
    bool ok = false;
    // The copy is a second device in the same project, read back from the bytes written for the
    // first; nothing may be taken from the original but what the record holds.
    auto* copy = RoundTrip<TInputDataFile>(Project.get(), *input, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->FullPath, input->FullPath);
    EXPECT_EQ(copy->FileName, "data.txt");
    EXPECT_EQ(copy->ChannelCount, 4);
    EXPECT_EQ(copy->HeaderLineCount, 2);
    EXPECT_EQ(copy->Delimiters, input->Delimiters);
    EXPECT_EQ(copy->KeyColumn, 1);
    EXPECT_EQ(copy->MissingDataSymbol, "NaN");
    EXPECT_EQ(copy->SkipSymbol, "x");
    EXPECT_FALSE(copy->SkipLineIfMissing);
    EXPECT_EQ(copy->FileMode, TFileDataDevice::AppendMode);
    EXPECT_EQ(copy->ColumnDelimiter, ';');
    EXPECT_EQ(copy->InputDevice, 1);
    // The file name came through the record, so the copy does not carry the error for a missing
    // name that a new device starts with.
    EXPECT_TRUE(copy->ErrorCodes.Empty());
}

} // namespace
} // namespace vortisan::test
