// CliInterrupt: Ctrl-C as a flag that trevalin-cli's runs look at between blocks.
#include "CliInterrupt.h"

#include <csignal>

#include <signal.h>

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

void onInterrupt(int)
{
    gInterrupted = 1;
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

void CliInterrupt::install(bool breakWaits)
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = breakWaits ? 0 : SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void CliInterrupt::uninstall()
{
    std::signal(SIGINT, SIG_DFL);
}

bool CliInterrupt::requested()
{
    return gInterrupted != 0;
}
