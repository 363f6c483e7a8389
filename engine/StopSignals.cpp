// StopSignals: Ctrl-C, SIGTERM and SIGHUP, the signals by which a user asks a program to stop.
#include "StopSignals.h"

#include <csignal>

#include <signal.h>

namespace {

// Ctrl-C, a closed terminal and a polite kill all end a run the same way.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void StopSignals::catchWith(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
}

void StopSignals::release()
{
    for (int signal : kStopSignals)
        std::signal(signal, SIG_DFL);
}
