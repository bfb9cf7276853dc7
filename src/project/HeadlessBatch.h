#pragma once
// The program without a window: a batch of projects run unattended (`vortisan --batch FILE`). No widget
// is made: the projects load and run in the core, no question waits for a person (each takes the answer
// of the batch prompter), every message goes to the simulation log, and the batch log and the
// simulation log are written beside the batch file.
#include <functional>
#include <string>
#include <vector>

class TConfiguration;

// Runs the batch file and tells on standard output where the results went (unless `quiet`, for a batch
// the program runs for itself). Exit code (TBatchResult::ExitCode) 0 when every project of the batch ran
// and every step produced its results, 1 when the batch file or its log could not be opened, 2 when a
// project could not be read or run, a line named no project file, or the batch was stopped, 3 when every
// project ran but some steps produced no results. `openingLines` go first into the batch's simulation
// log (what happened before the batch began, such as catalogs dropped when the program started);
// `closing` runs once the projects have run, while that log is still open.
int RunHeadlessBatch(TConfiguration& configuration, const std::string& batchArgument, bool quiet = false,
                     const std::vector<std::string>& openingLines = {}, std::function<void()> closing = {});
