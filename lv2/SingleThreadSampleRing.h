// SingleThreadSampleRing: a first-in first-out queue of samples with a fixed capacity, allocated once,
// used by one thread only (SampleRing is the lock-free one between two threads).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

class SingleThreadSampleRing {
public:
    explicit SingleThreadSampleRing(int capacity);

    int size() const { return size_; }
    int capacity() const { return static_cast<int>(data_.size()); }
    void clear();
    // Appends what fits of count samples; returns how many.
    int push(const float* in, int count);
    int pushSilence(int count);
    // Takes up to count of the oldest samples; returns how many.
    int pop(float* out, int count);
    // Forgets up to count of the newest samples.
    void dropNewest(int count);

private:
    std::vector<float> data_;
    int head_ = 0;  // the oldest sample
    int size_ = 0;
};
