// CliInterrupt: Ctrl-C, SIGTERM and SIGHUP as a flag that trevalin-cli's runs look at between blocks.
#pragma once

class CliInterrupt {
public:
    // From now on a stop signal only raises the flag, and repeated ones change nothing, so the run
    // always cleans up; a call that waits (on a pipe, a FIFO) gives up when one comes.
    static void install();
    // The signals end the program again, unless one has come: the program is then on its way out.
    static void uninstall();
    // SIGPIPE and SIGXFSZ become write errors (EPIPE, EFBIG) for the whole program.
    static void reportWriteErrors();
    static bool requested();
    // What a program stopped by the signal exits with, as shells report it: 128 + its number.
    static int exitStatus();
};
