// RunReport: how the current or last run went, written by whichever thread ends it and read by
// the owner once the run has said so.
#pragma once

#include "RunError.h"

#include <atomic>
#include <string>

struct RunReport : RunCodes {
    // Causes the owner words itself, in the user's language.
    enum class Cause {
        None,
        NoAudio,     // the stream delivered nothing for a second
        DeviceGone,  // a device the user named went away (detail: its names)
    };

    std::atomic<int> code{NoError};
    // The system's error number of the last failed write, create or rename of the output.
    std::atomic<int> systemError{0};
    // The disk did not keep up with a recording.
    std::atomic<bool> recordingOverflowed{false};
    // The last run's output file got its name.
    std::atomic<bool> outputKept{false};

    // Owning thread only.
    Cause cause = Cause::None;
    std::string detail;
    // The audio library's own words for the last failure to open or start a stream.
    std::string libraryError;

    // Owning thread: a new run begins.
    void clear()
    {
        code.store(NoError);
        clearCause();
    }
    void clearCause()
    {
        systemError.store(0, std::memory_order_relaxed);
        recordingOverflowed.store(false, std::memory_order_relaxed);
        cause = Cause::None;
        detail.clear();
        libraryError.clear();
    }
    // Owning thread.
    void fail(int newCode, std::string newDetail = std::string())
    {
        code.store(newCode);
        detail = std::move(newDetail);
    }
    void fail(const RunError& error)
    {
        code.store(error.code);
        detail = error.detail;
        if (error.systemError != 0)
            systemError.store(error.systemError, std::memory_order_release);
    }
};
