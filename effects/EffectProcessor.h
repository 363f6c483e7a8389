// EffectProcessor: owns the current voice effect, sizes its blocks and maps the slider to its factor.
#pragma once

#include "EffectCatalogue.h"

#include <atomic>
#include <memory>
#include <vector>

class EffectProcessor {
public:
    EffectProcessor();
    ~EffectProcessor();
    EffectProcessor(const EffectProcessor&) = delete;
    EffectProcessor& operator=(const EffectProcessor&) = delete;

    // Stores kind when it is 0-6; builds nothing.
    void setKind(unsigned kind);
    // Stores R and fs and rebuilds the effect of the current kind. Never during a run. False, with
    // nothing changed, for an R or fs that is not offered.
    bool configure(int requestedBlockSize, int sampleRate);
    // The requests the block-length rules are made for: 128, 256, 512 and 1024.
    static bool offersBlockSize(int requestedBlockSize);
    // The rates the effects are built for: those the engine takes, and down to half the lowest,
    // where the pitch kinds keep their lowest band.
    static bool offersSampleRate(int sampleRate);
    static constexpr int kMinSampleRate = 4000;
    static constexpr int kMaxSampleRate = 48000;
    void rebuild(unsigned kind);
    // Resets the new effect and runs one block of silence through it, once per build.
    void prime();
    // Sets the factor for the slider value and keeps the value: a rebuild at another rate recomputes
    // the factor from it, since the full-scale shift of SBB Modulation depends on the rate.
    void setFactorFromSlider(int value);
    // Runs blockSize() samples through the effect; with bypass the input is copied over the output.
    void processBlock(const float* in, float* out, bool bypass);
    // As processBlock, but with bypass the input comes out latency() samples late, where the effect's
    // own output stands: a render that takes the latency off stays in time across a switch of bypass.
    void processBlockInTime(const float* in, float* out, bool bypass);
    // Samples by which the current effect's output lags its input; 0 without an effect.
    int latency() const;
    // How long the current effect sounds on after its input has ended.
    EffectTail tail() const;

    // Block length N that the effect of the given kind uses for request R at fs.
    static int blockLengthFor(unsigned kind, int requestedBlockSize, int sampleRate);

    unsigned kind() const { return kind_; }
    int requestedBlockSize() const { return requestedBlockSize_; }
    int sampleRate() const { return sampleRate_; }
    int blockSize() const { return blockSize_; }
    bool primed() const { return primed_; }
    float factor() const { return factor_.load(std::memory_order_relaxed); }
    bool hasEffect() const { return effect_ != nullptr; }

    // The slider's scale of the current kind.
    int sliderMin() const { return scale_.min; }
    int sliderQuarter() const { return scale_.quarter; }
    int sliderMiddle() const { return scale_.middle; }
    int sliderThreeQuarter() const { return scale_.threeQuarter; }
    int sliderMax() const { return scale_.max; }
    int sliderInitial() const { return scale_.initial; }
    int sliderStep() const { return scale_.step; }

private:
    // The block as the effects may take it: samples that are no audio (not finite, or beyond a
    // million times full scale, where squares and sums would leave the float range) heard as silence.
    const float* screened(const float* in);

    unsigned kind_ = EffectCatalogue::kindCount;  // no kind until setKind
    std::unique_ptr<Effect> effect_;
    int requestedBlockSize_ = 512;
    int sampleRate_ = 22050;
    int blockSize_ = 512;
    bool primed_ = true;
    // Written by the GUI thread, read by the processing thread at the next block.
    std::atomic<float> factor_{1.0f};
    int sliderValue_ = 0;              // the value the factor was last set from
    unsigned sliderKind_ = EffectCatalogue::kindCount;  // the kind it was set for; none yet
    std::vector<float> scratch_;      // silence block for prime
    std::vector<float> screenedInput_;  // the last screened block that needed silencing
    std::vector<float> dryLine_;        // the last latency() input samples, then the current block
    SliderScale scale_ = EffectCatalogue::entry(TimePitch).scale;  // until the first rebuild
};
