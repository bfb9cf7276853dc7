#pragma once
// The examples that `--write-examples` writes, in the order of the batch file: the forward example, the
// field example, and the automation example (which a client drives, so the batch leaves it out).
#include "project/ExampleProjects.h"

#include <vector>

std::vector<TExtraExample> ProgramExamples();
