// The command line: automation switches and unattended-run switches are taken out; the rest names the
// project to open.
#include "app/TCommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLineTest, SwitchesAreRecognisedAndTheRestNamesTheProject)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::string> Arguments;
        std::vector<std::string> Project;
        bool Register, Unregister, Automation, Embedding;
    };
    const TCase cases[] = {
        {"no arguments", {}, {}, false, false, false, false},
        {"a name with blanks in three parts", {"/data/My", "Projects/site", "A.vsx"}, {"/data/My", "Projects/site", "A.vsx"}, false, false, false, false},
        {"the automation start", {"-Automation"}, {}, false, false, true, false},
        {"any letter case after a slash", {"/eMbEdDiNg", "site.vsx"}, {"site.vsx"}, false, false, false, true},
        {"registration", {"/REGSERVER"}, {}, true, false, false, false},
        {"unregistration with a double dash", {"--unregserver"}, {}, false, true, false, false},
        {"a path is not a switch", {"/regserver.vsx"}, {"/regserver.vsx"}, false, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.ProjectArguments, c.Project);
        EXPECT_EQ(line.RegisterServer, c.Register);
        EXPECT_EQ(line.UnregisterServer, c.Unregister);
        EXPECT_EQ(line.Automation, c.Automation);
        EXPECT_EQ(line.Embedding, c.Embedding);
        EXPECT_FALSE(line.Headless());
        EXPECT_TRUE(line.Error.empty());
    }
}

TEST(CommandLineTest, UnattendedRunsTakeTheirFileOrFolder)
{
    TCommandLine line = ParseCommandLine({"--batch", "runs/all.vsq"});
    EXPECT_EQ(line.BatchFile, "runs/all.vsq");
    EXPECT_TRUE(line.Headless());
    EXPECT_TRUE(line.ProjectArguments.empty());
    line = ParseCommandLine({"--write-examples", "out dir"});
    EXPECT_EQ(line.ExamplesFolder, "out dir");
    EXPECT_TRUE(line.Headless());
    line = ParseCommandLine({"--batch"});
    EXPECT_FALSE(line.Error.empty());
    EXPECT_TRUE(line.BatchFile.empty());
}
