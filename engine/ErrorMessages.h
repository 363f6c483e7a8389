// ErrorMessages: the user-facing text of each engine error code, shared by the window and the CLI.
#pragma once

#include "RunError.h"

#include <QString>

class ErrorMessages {
public:
    // Translated message of the code; empty for 0 and for codes the engine never stores.
    static QString text(int code);
    // The cause that goes with a run's error: its words, else the system's for its error number.
    static QString detail(const RunError& error);
};
