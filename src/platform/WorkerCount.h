#pragma once
// How many worker threads a parallel run starts. A count asked for (above 0) is taken as it is; 0 asks
// for every processor this process may use: the CPU affinity mask and the scheduler's allocation, as
// the task scheduler counts them, not the processors the machine has. Always at least 1.
int WorkerCount(int requested);
