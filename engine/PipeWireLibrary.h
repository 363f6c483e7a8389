// PipeWireLibrary: libpipewire's process-wide set-up, done once before the first connection.
#pragma once

class PipeWireLibrary {
public:
    // Safe from any thread, any number of times.
    static void init();
};
