// StopSignalControl: a command-line file run goes on until a stop signal comes; its bypass is
// fixed for the whole run.
#pragma once

#include "CliInterrupt.h"
#include "FileRun.h"

class StopSignalControl : public FileRun::Control {
public:
    explicit StopSignalControl(bool bypass)
        : bypass_(bypass)
    {
    }
    bool goOn() override { return !CliInterrupt::requested(); }
    bool bypass() const override { return bypass_; }

private:
    const bool bypass_;
};
