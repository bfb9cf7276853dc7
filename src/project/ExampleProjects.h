#pragma once
// The example projects that ./run.sh runs without a display, written by the program itself so that
// they always hold what this build's projects hold: two projects and the batch file that lists them.
#include <string>
#include <vector>

inline const std::string ExampleBatchFileName = "Examples.vsq";

// Writes the projects and the batch file into the folder (made when missing). The written paths go
// to `written`; false with `error` set when something could not be written, or when one of the files
// is already there (then nothing is written).
bool WriteExampleProjects(const std::string& folder, std::vector<std::string>& written, std::string& error);
