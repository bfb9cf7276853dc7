#pragma once
// The program's command line: the automation switches ("REGSERVER", "UNREGSERVER", "AUTOMATION",
// "EMBEDDING" after '-' or '/', in any letter case), the switches of unattended runs ("--batch FILE",
// "--write-examples FOLDER"), and the rest, which names the project to open.
#include <string>
#include <vector>

struct TCommandLine
{
    bool RegisterServer = false;
    bool UnregisterServer = false;
    bool Automation = false;
    bool Embedding = false;
    std::string BatchFile;       // --batch FILE: run the batch without a window
    std::string ExamplesFolder;  // --write-examples FOLDER: write the example projects and their batch file
    // What is left: the parts of a project file name (joined with blanks, they name the file).
    std::vector<std::string> ProjectArguments;
    // A switch that needs a value came without one.
    std::string Error;

    bool Headless() const { return !BatchFile.empty() || !ExamplesFolder.empty(); }
};

// The arguments after the program's name.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
