#include "platform/WorkerCount.h"

#include <tbb/info.h>

#include <algorithm>

int WorkerCount(int requested)
{
    if (requested > 0)
        return requested;
    // The task scheduler's default honours the affinity mask (taskset, a batch allocation), which the
    // hardware thread count ignores.
    return std::max(1, tbb::info::default_concurrency());
}
