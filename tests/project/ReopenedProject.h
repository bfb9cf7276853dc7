#pragma once
// A project saved and opened again, as a person saves a file and opens it: in memory, in its place.
#include "project/TProject.h"
#include "project/TProjectFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace vortisan::test {

// Saves the project into memory and opens what was saved in its place; the test fails, and returns,
// when the project could not be written or read whole.
inline void SaveAndReopen(std::unique_ptr<TProject>& project)
{
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(WriteProjectToStream(*project, out));
    project.reset();
    std::istringstream in(out.str(), std::ios::binary);
    project = ReadProjectFromStream(in);
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(project->LoadOK);
}

} // namespace vortisan::test
