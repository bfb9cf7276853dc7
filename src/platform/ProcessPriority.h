#pragma once
// Process priority classes, numbered as the configuration stores them, mapped onto the process's
// nice value.
#include <cstdint>

constexpr std::int32_t NormalPriorityClass = 32;
constexpr std::int32_t LowPriorityClass = 64;
constexpr std::int32_t HighPriorityClass = 128;

// Sets the priority of the calling thread (the GUI thread; threads started afterwards inherit it)
// relative to the nice value the process started with: normal keeps it, low adds 10, high takes
// 10 away. Any other class counts as normal. False when the system refuses: raising the priority
// (a lower nice value than the current one) needs privileges an ordinary user lacks.
bool SetProcessPriorityClass(std::int32_t priorityClass);
