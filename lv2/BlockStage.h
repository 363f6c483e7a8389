// BlockStage: one effect kind at one rate, fed any number of samples at a time: it gathers them into
// the effect's blocks and queues what the effect gives back, with every offered block size prepared.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EffectProcessor.h"
#include "SingleThreadSampleRing.h"

#include <array>
#include <memory>
#include <vector>

class BlockStage {
public:
    static constexpr int kRequestCount = 4;
    // The block sizes the effect processor offers, smallest first.
    static const std::array<int, kRequestCount>& requests();
    // The request size a stage starts with, the processor's own default.
    static constexpr int kDefaultRequest = 512;

    // Builds and primes an effect processor for every request that gives its own block length, and
    // room to queue maxPush samples at once on top of lead samples. Allocates; nothing later does.
    BlockStage(unsigned kind, int sampleRate, int maxPush, int lead);

    // Starts a fresh stream: nothing gathered, and the block length plus lead samples of silence
    // queued, so that every push leaves at least as much to pop as it brought.
    void start();
    // Moves to the processor of the offered request nearest to request. The samples gathered for
    // the old length are dropped and silence keeps the queue where the new length wants it.
    void selectRequest(int request);
    void setStrength(int slider);
    void push(const float* in, int count, bool bypass);
    int pop(float* out, int count);

    int blockSize() const { return processors_[current_]->blockSize(); }
    // How far the output lags the input: the block gathered, and the effect's own lag.
    int delay() const { return blockSize() + processors_[current_]->latency(); }
    int request() const { return request_; }
    int queued() const { return output_.size(); }
    // The largest block length of the prepared processors.
    int largestBlockSize() const;

private:
    EffectProcessor& processor() { return *processors_[current_]; }

    std::vector<std::unique_ptr<EffectProcessor>> processors_;  // one per distinct block length
    std::array<int, kRequestCount> processorOf_{};             // by index in requests()
    int current_ = 0;
    int request_ = kDefaultRequest;
    int lead_;
    std::vector<float> gathered_;
    int gatheredCount_ = 0;
    std::vector<float> block_;
    SingleThreadSampleRing output_;
};
