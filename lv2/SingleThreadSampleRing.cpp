// SingleThreadSampleRing: the queue's index arithmetic.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleThreadSampleRing.h"

#include <algorithm>

// A capacity of zero or less becomes 1, so the modulo by capacity() in push() and pop() never
// divides by zero.
SingleThreadSampleRing::SingleThreadSampleRing(int capacity)
    : data_(static_cast<std::size_t>(std::max(capacity, 1)), 0.0f)
{
}

void SingleThreadSampleRing::clear()
{
    head_ = 0;
    size_ = 0;
}

int SingleThreadSampleRing::push(const float* in, int count)
{
    // Only what fits is taken: with capacity 10, size 8 and count 5, n is 2. The copy then goes in
    // at most two runs, one up to the buffer's end and one on from index 0.
    const int n = std::min(count, capacity() - size_);
    int tail = (head_ + size_) % capacity();
    for (int done = 0; done < n;) {
        const int run = std::min(n - done, capacity() - tail);
        // A null source writes zeros, which is how pushSilence() queues silence.
        if (in)
            std::copy(in + done, in + done + run, data_.begin() + tail);
        else
            std::fill(data_.begin() + tail, data_.begin() + tail + run, 0.0f);
        done += run;
        tail = (tail + run) % capacity();
    }
    size_ += n;
    return n;
}

int SingleThreadSampleRing::pushSilence(int count)
{
    return push(nullptr, count);
}

int SingleThreadSampleRing::pop(float* out, int count)
{
    // Reads in at most two runs as well; out must have room for count samples even when fewer come
    // back.
    const int n = std::min(count, size_);
    for (int done = 0; done < n;) {
        const int run = std::min(n - done, capacity() - head_);
        std::copy(data_.begin() + head_, data_.begin() + head_ + run, out + done);
        done += run;
        head_ = (head_ + run) % capacity();
    }
    size_ -= n;
    return n;
}

void SingleThreadSampleRing::dropNewest(int count)
{
    // Only size_ shrinks while head_ stays, so the samples forgotten are those at the tail; a
    // negative count forgets none and one above size_ empties the queue.
    size_ -= std::clamp(count, 0, size_);
}
