#include "app/TCommandLine.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--batch" || argument == "--write-examples") {
            if (i + 1 >= arguments.size()) {
                result.Error = "The switch " + argument + " needs a file or folder name.";
                break;
            }
            (argument == "--batch" ? result.BatchFile : result.ExamplesFolder) = arguments[++i];
            continue;
        }
        if (argument.size() > 1 && (argument[0] == '-' || argument[0] == '/')) {
            const std::string word = Upper(argument.substr(argument[1] == '-' ? 2 : 1));
            if (word == "REGSERVER") {
                result.RegisterServer = true;
                continue;
            }
            if (word == "UNREGSERVER") {
                result.UnregisterServer = true;
                continue;
            }
            if (word == "AUTOMATION") {
                result.Automation = true;
                continue;
            }
            if (word == "EMBEDDING") {
                result.Embedding = true;
                continue;
            }
        }
        result.ProjectArguments.push_back(argument);
    }
    return result;
}
