// CliInterrupt: Ctrl-C, SIGTERM and SIGHUP as a flag that trevalin-cli's runs look at between blocks.
#include "CliInterrupt.h"

#include <csignal>

#include <signal.h>

namespace {

// Ctrl-C, a closed terminal and a polite kill all end a run the same way.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalExitBase = 128;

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
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: an open, read or write that waits on a pipe or a FIFO gives up with EINTR
    // when a signal comes, instead of holding the stop back.
    action.sa_flags = 0;
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
}

void CliInterrupt::uninstall()
{
    // A signal that came during the run has been acted on; one arriving after this ends the program
    // as usual, with nothing of a run left to clean up.
    if (gSignal != 0)
        return;
    for (int signal : kStopSignals)
        std::signal(signal, SIG_DFL);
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
    return kSignalExitBase + static_cast<int>(gSignal);
}
