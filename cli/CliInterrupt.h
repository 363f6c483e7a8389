// CliInterrupt: Ctrl-C, SIGTERM and SIGHUP as a flag that trevalin-cli's runs look at between blocks.
#pragma once

class CliInterrupt {
public:
    // From now on the first stop signal only raises the flag; a second one ends the program at once.
    // With breakWaits, a read or write that waits on a pipe gives up when it comes.
    static void install(bool breakWaits = false);
    // The signals end the program again.
    static void uninstall();
    static bool requested();
    // What a program stopped by the signal exits with, as shells report it: 128 + its number.
    static int exitStatus();
};
