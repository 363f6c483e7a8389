// CliInterrupt: Ctrl-C as a flag that trevalin-cli's runs look at between blocks.
#pragma once

class CliInterrupt {
public:
    // From now on the first Ctrl-C only raises the flag; a second one ends the program at once.
    // With breakWaits, a read or write that waits on a pipe gives up when it comes.
    static void install(bool breakWaits = false);
    // Ctrl-C ends the program again.
    static void uninstall();
    static bool requested();
};
