// WindowInterrupt: Ctrl-C, SIGTERM and SIGHUP end the window as closing it would, without the question.
#pragma once

class MainWindow;

class WindowInterrupt {
public:
    // From now on a stop signal is noted and wakes the window's event loop; repeated ones change
    // nothing. Once per process, before the first window.
    static void install();
    static bool requested();
    // What a program stopped by the signal exits with, as shells report it: 128 + its number.
    static int exitStatus();
    // Runs the application's event loop until the window closes. A stop signal ends every loop, an
    // open dialog's included (it counts as cancelled), and then closes the window without asking:
    // a run stops (an unfinished file output is removed, a recording kept) and the settings are saved.
    static void exec(MainWindow& window);
};
