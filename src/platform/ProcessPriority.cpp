/*
 * Turns a priority class into a nice value and asks the system only when that differs from the
 * current one.
 */
#include "platform/ProcessPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>

namespace {

// The nice value at the first call: what "normal" means for this run.
int StartNice()
{
    static const int start = [] {
        // A nice value of -1 is legitimate, so only errno, cleared beforehand, reveals a failure.
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, 0);
        return errno == 0 ? nice : 0;
    }();
    return start;
}

} // namespace

bool SetProcessPriorityClass(std::int32_t priorityClass)
{
    // Counting from the remembered start keeps repeated calls from adding up.
    int nice = StartNice();
    if (priorityClass == LowPriorityClass)
        nice += 10;
    else if (priorityClass == HighPriorityClass)
        nice -= 10;
    nice = std::clamp(nice, -20, 19);

    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && current == nice)
        return true;
    return setpriority(PRIO_PROCESS, 0, nice) == 0;
}
