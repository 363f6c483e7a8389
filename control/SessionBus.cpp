// SessionBus: the session bus connection, refused at once where Qt would wait for it for ever.
#include "SessionBus.h"

#include "ThreadProbe.h"

bool SessionBus::threadAvailable(QString* error)
{
    const int failed = ThreadProbe::failure();
    if (failed != 0)
        *error = QString::fromStdString(ThreadProbe::describe(failed));
    return failed == 0;
}
