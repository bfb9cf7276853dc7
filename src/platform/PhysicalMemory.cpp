/*
 * Looks up one line of /proc/meminfo and converts its kilobyte figure to bytes.
 */
#include "platform/PhysicalMemory.h"

#include <fstream>
#include <sstream>
#include <string>

int64_t AvailablePhysicalMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (!line.starts_with("MemAvailable:"))
            continue;
        // The label is 13 characters long; 2048 kB gives 2097152.
        std::istringstream fields(line.substr(13));
        int64_t kilobytes = 0;
        fields >> kilobytes;
        return kilobytes > 0 ? kilobytes * 1024 : 0;
    }
    return 0;
}
