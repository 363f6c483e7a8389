// StopSignals: Ctrl-C, SIGTERM and SIGHUP, the signals by which a user asks a program to stop.
#pragma once

class StopSignals {
public:
    // A program that one of them stopped exits with this plus its number, as shells report it.
    static constexpr int kExitBase = 128;

    // The handler takes all three from now on. Without SA_RESTART: a call that waits (on a pipe, a
    // FIFO, the event loop's poll) gives up with EINTR instead of holding the stop back.
    static void catchWith(void (*handler)(int));
    // Their default action again: they end the program.
    static void release();
};
