#pragma once
// The example projects that ./run.sh runs without a display, written by the program itself so that
// they always hold what this build's projects hold: the examples and the batch file that lists those
// that run without a person.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TProject;

inline const std::string ExampleBatchFileName = "Examples.vsq";

// An example that a higher layer makes: the names of the files it writes (its project first, which the
// batch file lists unless a client must drive it) and the writer, which gets the folder.
struct TExtraExample
{
    std::vector<std::string> FileNames;
    std::function<bool(const std::string& folder, std::string& error)> Write;
    bool InBatch = true;
};

// Writes the examples and the batch file into the folder (made when missing). The written paths go to
// `written`; false with `error` set when something could not be written, or when one of the files is
// already there (then nothing is written).
bool WriteExampleProjects(const std::string& folder, std::vector<std::string>& written, std::string& error,
                          const std::vector<TExtraExample>& extras = {});

// Saves an example's project to the path, with the examples' fixed random seed so that its runs repeat,
// and lets it go; false with `error` set when it could not be saved.
bool SaveExampleProject(std::unique_ptr<TProject> project, const std::string& path, std::string& error);
