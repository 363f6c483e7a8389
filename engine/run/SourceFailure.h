// SourceFailure: a source that could not be opened or read, in the run's codes and words: which
// file, and whether it is no audio, a codec this build lacks, damage, or the system's refusal.
#pragma once

#include "RunError.h"
#include "SourceError.h"

#include <string>

class SourceFailure {
public:
    // The run's error for the source at path (empty: standard input) that failed as `why` says.
    static RunError of(const std::string& path, const SourceError& why);
    // A time into a source as M:SS.s.
    static std::string clock(double seconds);
};
