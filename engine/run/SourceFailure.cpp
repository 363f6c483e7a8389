// SourceFailure: the source's failure kinds mapped onto the run's codes.
#include "SourceFailure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

RunError SourceFailure::of(const std::string& path, const SourceError& why)
{
    const std::string name = path.empty() ? std::string("standard input") : path;
    RunError error;
    switch (why.kind) {
    case SourceError::Kind::None:
        break;
    case SourceError::Kind::NotAudio:
        error.set(RunCodes::InputNotWave, name + ": not an audio file this build reads");
        break;
    case SourceError::Kind::Codec:
        error.set(RunCodes::InputNotWave, name + ": codec " + (why.detail.empty() ? std::string("?") : why.detail) +
                                              " is not supported by this build");
        break;
    case SourceError::Kind::Damaged:
        error.set(RunCodes::InputUnreadable, name + ": damaged at " + clock(why.seconds) +
                                                 (why.detail.empty() ? std::string() : " (" + why.detail + ")"));
        break;
    case SourceError::Kind::Format:
        error.set(RunCodes::InputUnreadable, why.detail);
        break;
    case SourceError::Kind::System:
        // No words of its own: the system's for the error number are shown.
        error.set(RunCodes::InputUnreadable);
        error.systemError = why.systemError;
        break;
    }
    return error;
}

std::string SourceFailure::clock(double seconds)
{
    // Tenths, rounded once, so that 59.96 s reads 1:00.0 and not 0:60.0.
    const long long tenths = std::llround(std::max(0.0, seconds) * 10.0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return text;
}
