// The command line: automation switches and unattended-run switches are taken out; what is left names
// the one project to open. Help, version and refused lines are answered before anything starts.
#include "app/TCommandLine.h"
#include "project/TConfiguration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

// Feeds argument lists to ParseCommandLine and checks the fields of the result, then hands parsed
// lines to AnswerCommandLine. That function writes to the two streams it is given and returns an
// exit code, or no value when the program is to go on and start. The last test holds the help text
// against the README, so a switch shown there cannot be missing from the help unnoticed.
TEST(CommandLineTest, SwitchesAreRecognisedAndTheRestNamesTheProject)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::string> Arguments;
        // What is left once the switches are taken out, one entry for each argument, so a name
        // with blanks stays whole.
        std::vector<std::string> Project;
        bool Register, Unregister, Automation, Embedding;
    };
    // A switch counts only as a whole word: "/regserver" registers, while "/regserver.vsx" is left
    // as a path. After "--" nothing is read as a switch, and the "--" itself is dropped.
    const TCase cases[] = {
        {"no arguments", {}, {}, false, false, false, false},
        {"a name with blanks in one argument",
         {"/data/My Projects/site A.vsx"},
         {"/data/My Projects/site A.vsx"},
         false,
         false,
         false,
         false},
        {"the automation start", {"-Automation"}, {}, false, false, true, false},
        {"any letter case after a slash", {"/eMbEdDiNg", "site.vsx"}, {"site.vsx"}, false, false, false, true},
        {"registration", {"/REGSERVER"}, {}, true, false, false, false},
        {"unregistration with a double dash", {"--unregserver"}, {}, false, true, false, false},
        {"a path is not a switch", {"/regserver.vsx"}, {"/regserver.vsx"}, false, false, false, false},
        {"after -- a dash starts a file name", {"--", "-odd.vsx"}, {"-odd.vsx"}, false, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.ProjectArguments, c.Project);
        EXPECT_EQ(line.RegisterServer, c.Register);
        EXPECT_EQ(line.UnregisterServer, c.Unregister);
        EXPECT_EQ(line.Automation, c.Automation);
        EXPECT_EQ(line.Embedding, c.Embedding);
        // The automation switches do not make a run unattended; only the options of the next test
        // do.
        EXPECT_FALSE(line.Headless());
        EXPECT_TRUE(line.Error.empty()) << line.Error;
    }
}

TEST(CommandLineTest, UnattendedRunsTakeTheirFileOrFolder)
{
    // The argument after the option is taken as its value, so it must not turn up among the
    // project names as well.
    TCommandLine line = ParseCommandLine({"--batch", "runs/all.vsq"});
    EXPECT_EQ(line.BatchFile, "runs/all.vsq");
    EXPECT_TRUE(line.Headless());
    EXPECT_TRUE(line.ProjectArguments.empty());
    // The assignment replaces the whole result, so Headless() is true here because of the examples
    // folder and not the earlier batch file.
    line = ParseCommandLine({"--write-examples", "out dir"});
    EXPECT_EQ(line.ExamplesFolder, "out dir");
    EXPECT_TRUE(line.Headless());
}

// What the program answers before it starts: exit code, what goes to stdout and what to stderr.
TEST(CommandLineTest, HelpVersionAndRefusedLinesAreAnsweredAtOnce)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::string> Arguments;
        int ExitCode;
        std::string Out; // expected to start stdout; empty: stdout stays empty
        std::string Err; // expected within stderr; empty: stderr stays empty
    };
    const std::string usage = "Usage: vortisan";
    // Help and version end with exit code 0 and write only to stdout; a refused line ends with 2
    // and writes only to stderr.
    const TCase cases[] = {
        {"help", {"--help"}, 0, usage, ""},
        {"short help", {"-h"}, 0, usage, ""},
        {"version", {"--version"}, 0, "Vortisan " + ProgramVersionText + "\n", ""},
        {"an unknown option", {"--colour"}, 2, "", "vortisan: Unknown option: --colour\n" + usage},
        {"an unknown single-dash option", {"-x", "site.vsx"}, 2, "", "Unknown option: -x"},
        {"two files",
         {"a.vsx", "b.vsx"},
         2,
         "",
         "Only one project file can be opened at a time ('a.vsx' and 'b.vsx' were given)."},
        {"a batch without its file", {"--batch"}, 2, "", "The option --batch needs a file or folder name."},
        {"batch and examples",
         {"--batch", "b.vsq", "--write-examples", "out"},
         2,
         "",
         "The options --batch and --write-examples cannot be used together."},
        {"a batch and a project",
         {"--batch", "b.vsq", "a.vsx"},
         2,
         "",
         "A project file cannot be opened together with --batch or --write-examples."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // New streams for each case, so that no text of the case before is compared.
        std::ostringstream out, err;
        const std::optional<int> answer = AnswerCommandLine(ParseCommandLine(c.Arguments), out, err);
        // Stops the test here if there is no answer, because reading an empty optional below would
        // be undefined.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.ExitCode);
        // Empty expectations need a comparison of their own: an empty prefix equals the start of
        // any output, and find("") succeeds on any text.
        if (c.Out.empty())
            EXPECT_EQ(out.str(), "");
        else
            EXPECT_EQ(out.str().substr(0, c.Out.size()), c.Out);
        if (c.Err.empty())
            EXPECT_EQ(err.str(), "");
        else
            EXPECT_NE(err.str().find(c.Err), std::string::npos) << err.str();
    }
    // Lines that start real work get no answer: the caller goes on to open the project or run the
    // batch.
    std::ostringstream out, err;
    EXPECT_FALSE(AnswerCommandLine(ParseCommandLine({"site.vsx"}), out, err).has_value()) << "a project opens";
    EXPECT_FALSE(AnswerCommandLine(ParseCommandLine({"--batch", "b.vsq"}), out, err).has_value());
}

// Every switch the README shows the program started with is in the help text.
TEST(CommandLineTest, TheHelpListsEverySwitchTheReadmeShows)
{
    std::ifstream readme(std::string(VORTISAN_TEST_DATA) + "/../../README.md");
    ASSERT_TRUE(readme.good());
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    // The group catches the switch right after the program's name: "vortisan --batch all.vsq"
    // gives "--batch". A second switch on the same line is not caught.
    const std::regex started("vortisan (--[a-z-]+)");
    // A set, so a switch shown several times is checked once.
    std::set<std::string> switches;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), started); it != std::sregex_iterator(); ++it)
        switches.insert((*it)[1].str());
    // Guards the loop below: if the README's wording changed and nothing matched, the loop would
    // check nothing and pass.
    ASSERT_GE(switches.size(), 5u);
    const std::string help = CommandLineUsage();
    // The two blanks ask for an indented entry of the switch; a mention within a sentence, after a
    // single blank, is not enough.
    for (const std::string& name : switches)
        EXPECT_NE(help.find("  " + name), std::string::npos) << name;
}
