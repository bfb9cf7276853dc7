#pragma once
// The physical memory the system can still give without swapping, in bytes ("MemAvailable" of
// /proc/meminfo); 0 when it cannot be read.
#include <cstdint>

int64_t AvailablePhysicalMemory();
