#include "ScratchFiles.h"
#include "platform/WorkerCount.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The task scheduler reads the affinity mask once, when it first starts, so the count under a narrower
// mask is asked in a fresh copy of this test program started under that mask. The copy runs only the
// test below, which writes the count to the file named in the environment.
namespace {

const char* const WorkerCountReportVariable = "VORTISAN_WORKER_COUNT_REPORT";

// Starts this test program on the given processors and returns the count it saw; -1 when it failed.
int WorkerCountUnderMask(const std::vector<int>& cpus, const std::string& report)
{
    std::remove(report.c_str());
    const pid_t child = ::fork();
    if (child == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus)
            CPU_SET(cpu, &set);
        if (::sched_setaffinity(0, sizeof set, &set) != 0)
            ::_exit(3);
        ::setenv(WorkerCountReportVariable, report.c_str(), 1);
        std::string filter = "--gtest_filter=WorkerCountInFreshProcess.WritesTheDefaultCount";
        char* argv[] = {const_cast<char*>("worker-count-child"), filter.data(), nullptr};
        ::execv("/proc/self/exe", argv);
        ::_exit(4);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    std::ifstream in(report);
    int count = -1;
    in >> count;
    std::remove(report.c_str());
    return count;
}

} // namespace

TEST(WorkerCountInFreshProcess, WritesTheDefaultCount)
{
    const char* report = std::getenv(WorkerCountReportVariable);
    if (report == nullptr)
        GTEST_SKIP() << "run by WorkerCountTest under a narrowed affinity mask";
    std::ofstream(report) << WorkerCount(0) << '\n';
}

TEST(WorkerCountTest, ACountAskedForIsTakenAsItIs)
{
    EXPECT_EQ(WorkerCount(1), 1);
    EXPECT_EQ(WorkerCount(3), 3);
    EXPECT_EQ(WorkerCount(64), 64);
}

TEST(WorkerCountTest, TheDefaultIsTheProcessorsTheAffinityMaskAllows)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    ASSERT_FALSE(cpus.empty());
    const std::string report = ScratchPath("worker-count.txt");

    // One processor allowed: one worker, however many the machine has.
    EXPECT_EQ(WorkerCountUnderMask({cpus[0]}, report), 1);
    if (cpus.size() >= 2) {
        // Two processors: two workers (a processor quota below two would also lower it; not on hosts that test).
        EXPECT_EQ(WorkerCountUnderMask({cpus[0], cpus[1]}, report), 2);
    }
    EXPECT_GE(WorkerCount(0), 1);
}
