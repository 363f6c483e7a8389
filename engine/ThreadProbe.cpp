// ThreadProbe: whether the process and memory limits leave room for one more thread now.
#include "ThreadProbe.h"

#include <cstring>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A joined thread still counts against the limits until the kernel has released it; it is gone
// from /proc by then. Released within microseconds; a bound keeps a stuck /proc from holding us.
constexpr int kReleaseChecks = 100000;

void* noteThreadId(void* tid)
{
    *static_cast<pid_t*>(tid) = static_cast<pid_t>(::syscall(SYS_gettid));
    return nullptr;
}

}  // namespace

int ThreadProbe::failure()
{
    pid_t tid = 0;
    pthread_t probe;
    if (const int failed = ::pthread_create(&probe, nullptr, noteThreadId, &tid); failed != 0)
        return failed;
    ::pthread_join(probe, nullptr);
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    for (int i = 0; i < kReleaseChecks && ::access(task.c_str(), F_OK) == 0; ++i)
        ::sched_yield();
    return 0;
}

std::string ThreadProbe::describe(int error)
{
    return std::string("A thread could not be started: ") + std::strerror(error);
}
