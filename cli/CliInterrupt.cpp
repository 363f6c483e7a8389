// CliInterrupt: Ctrl-C, SIGTERM and SIGHUP as a flag that trevalin-cli's runs look at between blocks.
#include "CliInterrupt.h"

#include "StopSignals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t gSignal = 0;

void onStopSignal(int signal)
{
    // The first one counts; more (timeout signals the process and then its group) must not cut the
    // cleanup short that the first one started.
    if (gSignal == 0)
        gSignal = signal;
}

}  // namespace

void CliInterrupt::install()
{
    StopSignals::catchWith(onStopSignal);
}

void CliInterrupt::uninstall()
{
    // A signal that came during the run has been acted on; one arriving after this ends the program
    // as usual, with nothing of a run left to clean up.
    if (gSignal != 0)
        return;
    StopSignals::release();
}

void CliInterrupt::reportWriteErrors()
{
    // A closed pipe and the file-size limit come back as EPIPE and EFBIG from the write that met
    // them, which the runs report and clean up after, instead of ending the program unannounced.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

bool CliInterrupt::requested()
{
    return gSignal != 0;
}

int CliInterrupt::exitStatus()
{
    return StopSignals::kExitBase + static_cast<int>(gSignal);
}
