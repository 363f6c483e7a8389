// ErrorMessages: the user-facing text of each engine error code, shared by the window and the CLI.
#pragma once

#include <QString>

class ErrorMessages {
public:
    // Translated message of the code; empty for 0 and for codes the engine never stores.
    static QString text(int code);
    // The detail that goes with FileRateNotSupported: the file's rate and the effects' range.
    static QString fileRateDetail(int rate);
};
