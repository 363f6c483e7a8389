// RateBridge: runs a block stage at a lower rate than the host's: the host's audio is converted down
// to the stage's rate, through the stage, and back up, with a fixed delay the host is told.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockStage.h"
#include "RateConverter.h"
#include "SingleThreadSampleRing.h"

#include <string>
#include <vector>

class RateBridge {
public:
    // Silence queued ahead of each converter, in frames at the effects' rate (the host's input lead is
    // as long in time): more than libsoxr's high-quality filters ever read ahead (about
    // 1200 at the rates converted), so a converter never waits for input the host has not given yet.
    static constexpr int kInputLead = 1536;
    static constexpr int kStageLead = 1536;

    // stage runs at stageRate. Allocates; start() before the first process(), then check isValid().
    RateBridge(BlockStage& stage, int hostRate, int stageRate, int maxHostBlock);

    bool isValid() const;
    const std::string& error() const;
    // A fresh stream: silence queued, converters cleared. Not real-time safe.
    void start();
    // n host frames in, as many out; n at most the maxHostBlock given at construction.
    void process(const float* in, float* out, int n, bool bypass);
    // Host frames between a sample going in and coming out, for the stage's current block length.
    int latency() const;
    // Times a converter found its queue empty and was given silence (never, with enough lead).
    long underruns() const { return underruns_; }

private:
    static int readHost(void* self, float* buffer, int frames);
    static int readStage(void* self, float* buffer, int frames);
    int fromQueue(int (*take)(void*, float*, int), void* queue, float* buffer, int frames);
    // Stage frames as host frames, rounded to the nearest.
    long long hostFramesOf(long long stageFrames) const;

    BlockStage& stage_;
    int hostRate_;
    int stageRate_;
    RateConverter down_;
    RateConverter up_;
    SingleThreadSampleRing hostInput_;
    std::vector<float> chunk_;  // converted-down frames on their way into the stage
    long long hostFrames_ = 0;  // host frames given since start()
    long long stageFrames_ = 0; // converted frames pushed into the stage since start()
    bool bypass_ = false;
    long underruns_ = 0;
};
