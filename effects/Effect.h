// Effect: what every voice effect offers its processor: one block at a time, and a fresh start.
#pragma once

class Effect {
public:
    virtual ~Effect() = default;

    // Clears the running state, keeping the buffers.
    virtual void reset() = 0;
    // Consumes exactly the block length the effect was built for from in and writes as many samples
    // to out; in and out may be the same array. What factor means is the effect's own.
    virtual void process(const float* in, float* out, float factor) = 0;
};
