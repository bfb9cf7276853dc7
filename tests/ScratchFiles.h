#pragma once
// Files the tests write: each under a name of its own test program's run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// A path in the tests' temporary folder that no test program running beside this one uses: with the
// process id in the name, two runs side by side (ctest -j, two build folders) never share a file.
inline std::string ScratchPath(const std::string& name)
{
    return ::testing::TempDir() + "vortisan-" + std::to_string(::getpid()) + "-" + name;
}
