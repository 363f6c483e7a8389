// WarpEffect: frequency warping through a chain of first-order all-pass sections.
#pragma once

#include "Effect.h"

#include <vector>

class WarpEffect final : public Effect {
public:
    explicit WarpEffect(int blockSize);

    void reset() override;
    // in and out hold blockSize samples and may be the same array; factor is the warp coefficient.
    void process(const float* in, float* out, float factor) override;

    // The kernels of one vector level, defined beside them.
    struct Kernels;

    // Coefficient at full slider deflection.
    static constexpr float maxWarp = 0.2f;

private:
    void runChain(const float* in, float lambda);

    int frameLength_;  // 2N: frame length and number of stage outputs
    int blockSize_;    // N
    std::vector<float> window_;       // sin^2 window of 2N, sums to one at a hop of N
    std::vector<float> overlap_;      // second half of the previous windowed frame
    std::vector<float> frame_;        // current windowed frame
    // The chain's kernels for this processor: windows of sections, or segments of vector lanes.
    const Kernels* kernels_ = nullptr;

    // Delay element of each section: for the window kernel by section (element 0 unused, then spare
    // places), for the segment kernels depth by depth.
    std::vector<float> stageState_;
    std::vector<float> stageOutput_;  // output of each section; element 0 is the newest input
    std::vector<float> carry_;        // window kernel: per sample, the value passed from one window to the next
    std::vector<float> lastOutput_;   // segment kernels: the block's last sample's section outputs, as stageState_
    int depth_ = 0;                   // segment kernels: sections per segment
};
