// SessionBus: the session bus connection, refused at once where Qt would wait for it for ever.
#pragma once

#include <QString>

class SessionBus {
public:
    // Qt's bus connections run on a thread of Qt's own, and the first connection waits for that
    // thread to start, for ever when it cannot (a process limit, a container's pids.max): true when
    // a thread can start now, else false with the system's reason in `error`.
    static bool threadAvailable(QString* error);
};
