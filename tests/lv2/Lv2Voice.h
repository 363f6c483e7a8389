// Lv2Voice: one instance of a Trevalin plugin in the test host, its ports connected to buffers of the
// test's own, run over a whole signal in host blocks of the test's choosing.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Lv2Host.h"

#include <functional>
#include <string>
#include <vector>

class Lv2Voice {
public:
    // Instantiates and activates the plugin; check valid().
    Lv2Voice(Lv2Host& host, const std::string& uri, double rate);
    ~Lv2Voice();
    Lv2Voice(const Lv2Voice&) = delete;
    Lv2Voice& operator=(const Lv2Voice&) = delete;

    bool valid() const { return instance_ != nullptr; }
    float strength = 0.0f;
    float enabled = 1.0f;
    float blockSize = 512.0f;
    float latency() const { return latency_; }

    // One host block of n frames; in and out may be the same buffer.
    void run(const float* in, float* out, int n);
    // The whole signal in host blocks whose lengths blockAt(k) gives for the k-th block.
    std::vector<float> process(const std::vector<float>& in, const std::function<int(int)>& blockAt);

private:
    LilvInstance* instance_;
    uint32_t inPort_;
    uint32_t outPort_;
    float latency_ = -1.0f;
};
