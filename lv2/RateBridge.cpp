// RateBridge: the two conversions around the stage and the queues that keep them fed.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RateBridge.h"

#include <algorithm>

namespace {

// Frames asked of a converter at a time: its buffers are sized for this.
constexpr int kPull = 256;

}  // namespace

RateBridge::RateBridge(BlockStage& stage, int hostRate, int stageRate, int maxHostBlock)
    : stage_(stage)
    , hostRate_(hostRate)
    , stageRate_(stageRate)
    , down_(hostRate, stageRate, kPull)
    , up_(stageRate, hostRate, kPull)
    , hostInput_(static_cast<int>(hostFramesOf(kInputLead + kPull)) + 1 + maxHostBlock)
    , chunk_(kPull, 0.0f)
{
}

bool RateBridge::isValid() const
{
    return down_.isValid() && up_.isValid() && error().empty();
}

const std::string& RateBridge::error() const
{
    return down_.error().empty() ? up_.error() : down_.error();
}

void RateBridge::start()
{
    hostInput_.clear();
    hostInput_.pushSilence(static_cast<int>(hostFramesOf(kInputLead)));
    stage_.start();
    hostFrames_ = 0;
    stageFrames_ = 0;
    underruns_ = 0;
    down_.start(&RateBridge::readHost, this);
    up_.start(&RateBridge::readStage, this);
}

int RateBridge::latency() const
{
    return static_cast<int>(hostFramesOf(kInputLead + stage_.delay() + kStageLead));
}

long long RateBridge::hostFramesOf(long long stageFrames) const
{
    return (stageFrames * hostRate_ + stageRate_ / 2) / stageRate_;
}

void RateBridge::process(const float* in, float* out, int n, bool bypass)
{
    bypass_ = bypass;
    hostInput_.push(in, n);
    hostFrames_ += n;
    // Keep the stage exactly as many converted frames behind the host as the rates say.
    for (long long wanted = hostFrames_ * stageRate_ / hostRate_ - stageFrames_; wanted > 0;) {
        const int got = down_.pull(chunk_.data(), static_cast<int>(std::min<long long>(wanted, kPull)));
        stage_.push(chunk_.data(), got, bypass_);
        stageFrames_ += got;
        wanted -= got;
        if (got == 0)
            break;
    }
    for (int done = 0; done < n;) {
        const int got = up_.pull(out + done, std::min(n - done, kPull));
        if (got == 0) {
            std::fill(out + done, out + n, 0.0f);
            break;
        }
        done += got;
    }
}

int RateBridge::readHost(void* self, float* buffer, int frames)
{
    auto* bridge = static_cast<RateBridge*>(self);
    return bridge->fromQueue([](void* q, float* b, int f) { return static_cast<SingleThreadSampleRing*>(q)->pop(b, f); },
                             &bridge->hostInput_, buffer, frames);
}

int RateBridge::readStage(void* self, float* buffer, int frames)
{
    auto* bridge = static_cast<RateBridge*>(self);
    return bridge->fromQueue([](void* q, float* b, int f) { return static_cast<BlockStage*>(q)->pop(b, f); },
                             &bridge->stage_, buffer, frames);
}

// An empty queue gives silence rather than nothing: nothing would tell the converter the stream ended.
int RateBridge::fromQueue(int (*take)(void*, float*, int), void* queue, float* buffer, int frames)
{
    const int got = take(queue, buffer, frames);
    if (got > 0)
        return got;
    ++underruns_;
    std::fill(buffer, buffer + frames, 0.0f);
    return frames;
}
