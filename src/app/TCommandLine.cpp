/*
 * Turns the program's arguments into a TCommandLine and answers those that end the run at once.
 * ParseCommandLine goes through the words in order and records problems in the result instead of
 * throwing, so a result can hold an error beside valid options. AnswerCommandLine therefore looks
 * at the error first, then at help and version. It returns an exit code, or no value when the
 * caller has to carry on with the start.
 */
#include "app/TCommandLine.h"

#include "project/TConfiguration.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace {

std::string Upper(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool IsAutomationSwitch(const std::string& word)
{
    return word == "REGSERVER" || word == "UNREGSERVER" || word == "AUTOMATION" || word == "EMBEDDING";
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine result;
    // Keeps the first error only; later calls leave it as it is, so the message names the earliest
    // problem.
    const auto refuse = [&result](const std::string& why) {
        if (result.Error.empty())
            result.Error = why;
    };
    // Set by "--": every later word is then a project name, even one such as "-plan" that starts
    // with a dash.
    bool filesOnly = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!filesOnly && argument == "--") {
            filesOnly = true;
            continue;
        }
        if (!filesOnly && (argument == "--batch" || argument == "--write-examples")) {
            // The next word is taken as the name whatever it looks like: "--batch --help" makes
            // "--help" the batch file. If the option is repeated, the last name stays.
            if (i + 1 >= arguments.size()) {
                refuse("The option " + argument + " needs a file or folder name.");
                break;
            }
            (argument == "--batch" ? result.BatchFile : result.ExamplesFolder) = arguments[++i];
            continue;
        }
        if (!filesOnly && (argument == "--help" || argument == "-h")) {
            result.ShowHelp = true;
            continue;
        }
        if (!filesOnly && argument == "--version") {
            result.ShowVersion = true;
            continue;
        }
        // The size test keeps argument[1] in range and lets a lone "-" or "/" fall through to the
        // project names.
        if (!filesOnly && argument.size() > 1 && (argument[0] == '-' || argument[0] == '/')) {
            // "-regserver", "--RegServer" and "/REGSERVER" all become "REGSERVER". The options
            // tested above are compared exactly, so "--HELP" ends up as an unknown option.
            const std::string word = Upper(argument.substr(argument[1] == '-' ? 2 : 1));
            if (IsAutomationSwitch(word)) {
                result.RegisterServer = result.RegisterServer || word == "REGSERVER";
                result.UnregisterServer = result.UnregisterServer || word == "UNREGSERVER";
                result.Automation = result.Automation || word == "AUTOMATION";
                result.Embedding = result.Embedding || word == "EMBEDDING";
                continue;
            }
            // A slash starts a path here; only a dash starts an option.
            if (argument[0] == '-') {
                refuse("Unknown option: " + argument);
                continue;
            }
        }
        // A slash word that is no switch, such as "/home/a", also arrives here as a project name.
        // The first project is kept and further ones are refused.
        if (!result.ProjectArguments.empty()) {
            refuse("Only one project file can be opened at a time ('" + result.ProjectArguments.front() + "' and '" +
                   argument + "' were given).");
            continue;
        }
        result.ProjectArguments.push_back(argument);
    }
    // Combinations are checked after the loop because the words may come in any order.
    if (!result.BatchFile.empty() && !result.ExamplesFolder.empty())
        refuse("The options --batch and --write-examples cannot be used together.");
    if (result.Headless() && !result.ProjectArguments.empty())
        refuse("A project file cannot be opened together with --batch or --write-examples.");
    return result;
}

std::string CommandLineUsage()
{
    return "Usage: vortisan [PROJECT]\n"
           "       vortisan --batch FILE\n"
           "       vortisan --regserver | --unregserver | --automation\n"
           "       vortisan --write-examples FOLDER\n"
           "\n"
           "Options:\n"
           "  --batch FILE             run the projects the batch file lists, without a window\n"
           "  --write-examples FOLDER  write the example projects and their batch file (never over\n"
           "                           files that are already there)\n"
           "  --regserver              register the automation service with the D-Bus session bus\n"
           "                           (a service file that starts the program), then exit\n"
           "  --unregserver            remove that service file, then exit\n"
           "  --automation             start for an automation client (as the bus starts it)\n"
           "  -h, --help               show this text and exit\n"
           "  --version                show the program's version and exit\n";
}

std::optional<int> AnswerCommandLine(const TCommandLine& line, std::ostream& out, std::ostream& err)
{
    // An error outweighs a request for help: "--help --bogus" writes the message and usage to err
    // and returns UsageErrorExitCode, not 0.
    if (!line.Error.empty()) {
        err << "vortisan: " << line.Error << "\n" << CommandLineUsage();
        return UsageErrorExitCode;
    }
    if (line.ShowHelp) {
        out << CommandLineUsage();
        return 0;
    }
    if (line.ShowVersion) {
        out << "Vortisan " << ProgramVersionText << "\n";
        return 0;
    }
    return std::nullopt;
}
