// WindowInterrupt: Ctrl-C, SIGTERM and SIGHUP end the window as closing it would, without the question.
#include "WindowInterrupt.h"

#include "MainWindow.h"
#include "StopSignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t gSignal = 0;
// The handler's way into the event loop: a byte in this pipe wakes it.
int gWake[2] = {-1, -1};

void onStopSignal(int signal)
{
    const int saved = errno;
    // The first one counts; more must not cut the cleanup short that the first one started.
    if (gSignal == 0)
        gSignal = signal;
    // Non-blocking: a full pipe already wakes the loop.
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(gWake[1], &byte, 1);
    errno = saved;
}

}  // namespace

void WindowInterrupt::install()
{
    if (gWake[0] >= 0)
        return;
    // Without the pipe the signals keep their default action: the program still ends.
    if (::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    StopSignals::catchWith(onStopSignal);
}

bool WindowInterrupt::requested()
{
    return gSignal != 0;
}

int WindowInterrupt::exitStatus()
{
    return StopSignals::kExitBase + static_cast<int>(gSignal);
}

void WindowInterrupt::exec(MainWindow& window)
{
    std::unique_ptr<QSocketNotifier> wake;
    if (gWake[0] >= 0) {
        wake = std::make_unique<QSocketNotifier>(gWake[0], QSocketNotifier::Read);
        QObject::connect(wake.get(), &QSocketNotifier::activated, [&wake] {
            char bytes[64];
            while (::read(gWake[0], bytes, sizeof bytes) > 0) {
            }
            wake->setEnabled(false);
            // Every loop gives up, a dialog's too, so that no question or choice holds the end back.
            QCoreApplication::exit(exitStatus());
        });
    }
    QApplication::exec();
    if (requested()) {
        // Out of every loop now: the window closes as if the user had confirmed.
        window.closeConfirmed = true;
        window.close();
    }
}
