// ThreadProbe: whether the process and memory limits leave room for one more thread now.
#pragma once

#include <string>

class ThreadProbe {
public:
    // 0 when a thread could be started (it has ended, and its place is free again); else the
    // system's error number (EAGAIN under a process limit or a container's pids.max).
    static int failure();
    // "A thread could not be started: " and the system's words for the error.
    static std::string describe(int error);
};
