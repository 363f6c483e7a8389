// InputTap: where a sound-card run shows its input as it comes (the plots), fed from the audio
// thread: it must take the samples at once or drop them, never wait.
#pragma once

class InputTap {
public:
    // Audio thread: count new input samples and the gain the run is playing them with.
    virtual void feedSamples(int count, const float* samples, float gain) = 0;

protected:
    ~InputTap() = default;
};
