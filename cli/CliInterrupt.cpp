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
    gSignal = signal;
    // A second one ends the program at once.
    std::signal(signal, SIG_DFL);
}

}  // namespace

void CliInterrupt::install(bool breakWaits)
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = breakWaits ? 0 : SA_RESTART;
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
}

void CliInterrupt::uninstall()
{
    for (int signal : kStopSignals)
        std::signal(signal, SIG_DFL);
}

bool CliInterrupt::requested()
{
    return gSignal != 0;
}

int CliInterrupt::exitStatus()
{
    return kSignalExitBase + static_cast<int>(gSignal);
}
