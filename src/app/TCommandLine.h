#pragma once
// The program's command line: the automation switches ("REGSERVER", "UNREGSERVER", "AUTOMATION",
// "EMBEDDING" after '-' or '/', in any letter case), the switches of unattended runs ("--batch FILE",
// "--write-examples FOLDER"), "--help" and "--version", and at most one project file to open. After
// "--" every argument is a file name, even one that starts with a dash.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct TCommandLine
{
    bool RegisterServer = false;
    bool UnregisterServer = false;
    bool Automation = false;
    bool Embedding = false;
    bool ShowHelp = false;
    bool ShowVersion = false;
    std::string BatchFile; // --batch FILE: run the batch without a window
    std::string ExamplesFolder; // --write-examples FOLDER: write the example projects and their batch file
    // The project file to open: empty or one name.
    std::vector<std::string> ProjectArguments;
    // Why the line cannot be used (an unknown option, a missing value, two files, switches that
    // exclude each other); empty when it can.
    std::string Error;

    bool Headless() const { return !BatchFile.empty() || !ExamplesFolder.empty(); }
};

// The arguments after the program's name.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text that --help prints and a refused line repeats.
std::string CommandLineUsage();

// Exit codes of the command line: a refused line ends with the usual code of a usage error.
constexpr int UsageErrorExitCode = 2;

// What the program answers before it starts anything: help and version on `out` (exit 0), a refused
// line with its reason and the usage on `err` (exit 2). Nothing when the program is to go on.
std::optional<int> AnswerCommandLine(const TCommandLine& line, std::ostream& out, std::ostream& err);
