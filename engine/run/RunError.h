// RunError: how a run failed: the code the window and the command line know it by, and the cause
// in the system's or a library's words.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

struct RunCodes {
    enum Error {
        NoError = 0,
        OutputNotWave = 1,
        InputUnreadable = 2,
        OutputUnwritable = 3,
        StreamOpenFailed = 4,
        StreamStartFailed = 5,
        InvalidFile = 6,
        InputNotWave = 7,
        OutputMustBeWave = 8,
        BadBlockLength = 9,
        RateNotSupported = 10,
        SameFile = 11,
        ServerLost = 12,  // the sound server went away during the run
        DeviceLost = 13,  // a device the user chose went away during the run
        // The destination cannot be written by this user, or no file can be made for it.
        OutputRefused = 14,
        // A file-to-file run's input at a rate the effects do not run at.
        FileRateNotSupported = 15
    };
};

struct RunError : RunCodes {
    int code = NoError;
    // The system's error number of a failed write, create or rename of the output; 0 if none.
    int systemError = 0;
    // The cause in words (a library's, a reader's, the system's); empty when unknown.
    std::string detail;

    void set(int newCode, std::string newDetail = std::string())
    {
        code = newCode;
        detail = std::move(newDetail);
    }
    explicit operator bool() const { return code != NoError; }

    // Why a run's thread is missing: what pthread_create answers when the process or memory
    // limits leave no room.
    static std::string threadFailure() { return std::string("A thread could not be started: ") + std::strerror(EAGAIN); }
};
