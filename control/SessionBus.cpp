// SessionBus: the session bus connection, refused at once where Qt would wait for it for ever.
#include "SessionBus.h"

#include <cerrno>
#include <cstring>
#include <string>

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

bool SessionBus::threadAvailable(QString* error)
{
    pid_t tid = 0;
    pthread_t probe;
    if (const int failed = ::pthread_create(&probe, nullptr, noteThreadId, &tid); failed != 0) {
        *error = QStringLiteral("no thread for the session bus: %1").arg(QString::fromLocal8Bit(std::strerror(failed)));
        return false;
    }
    ::pthread_join(probe, nullptr);
    // The place the probe held is Qt's once the probe is fully gone.
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    for (int i = 0; i < kReleaseChecks && ::access(task.c_str(), F_OK) == 0; ++i)
        ::sched_yield();
    return true;
}
