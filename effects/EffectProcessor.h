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
    // As processBlock, but a change of bypass crosses over between the effect and the input over
    // rampSamples samples, so that a live output has no click; fully bypassed, the input comes out
    // exactly.
    void processBlockCrossfaded(const float* in, float* out, bool bypass, int rampSamples);
    // Before a run: the crossfade starts from this bypass state, with nothing to cross over.
    void settleBypass(bool bypass) { bypassMix_ = bypass ? 1.0f : 0.0f; }

    // Owning thread, during a run: builds `kind` at the current request and rate beside the running
    // effect, primed, with the factor of slider value `sliderValue`; the processing side swaps it in
    // at its next takeSwitch(). A later call before the swap replaces it. Between runs (configure,
    // rebuild) a waiting switch is simply made. False for a kind the catalogue does not have.
    bool stageSwitch(unsigned kind, int sliderValue);
    // Processing side: a staged effect waits.
    bool switchPending() const { return (state_.load(std::memory_order_acquire) & kPending) != 0; }
    // Processing side, between blocks: the staged effect becomes the one that runs; false when none
    // waits. Allocates nothing: the old effect stays built beside it.
    bool takeSwitch();
    // Processing side: the block length of the effect that runs (blockSize() is the owning
    // thread's: the effect it chose last).
    int runningBlockSize() const { return slots_[running()].blockSize; }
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
    int blockSize() const { return slots_[chosen_].blockSize; }
    bool primed() const { return primed_; }
    float factor() const { return slots_[chosen_].factor.load(std::memory_order_relaxed); }
    bool hasEffect() const { return slots_[chosen_].effect != nullptr; }

    // The slider's scale of the current kind.
    int sliderMin() const { return scale_.min; }
    int sliderQuarter() const { return scale_.quarter; }
    int sliderMiddle() const { return scale_.middle; }
    int sliderThreeQuarter() const { return scale_.threeQuarter; }
    int sliderMax() const { return scale_.max; }
    int sliderInitial() const { return scale_.initial; }
    int sliderStep() const { return scale_.step; }

private:
    // One built effect. Two of them let a run change its effect: the owning thread builds the one
    // that does not run, and the processing side swaps them between blocks.
    struct Slot {
        std::unique_ptr<Effect> effect;
        unsigned kind = EffectCatalogue::kindCount;
        int blockSize = 512;
        std::vector<float> dryLine;  // the last latency() input samples, then the current block
        // Written by the owning thread, read by the processing side at the next block.
        std::atomic<float> factor{1.0f};
    };
    // state_: the running slot's index, plus kPending while the other one waits to be swapped in.
    static constexpr int kPending = 2;
    int running() const { return state_.load(std::memory_order_acquire) & 1; }
    void build(Slot& slot, unsigned kind);
    void primeSlot(Slot& slot);

    // The block as the effects may take it: samples that are no audio (not finite, or beyond a
    // million times full scale, where squares and sums would leave the float range) heard as silence.
    const float* screened(const float* in, int n);

    unsigned kind_ = EffectCatalogue::kindCount;  // no kind until setKind
    Slot slots_[2];
    std::atomic<int> state_{0};
    int chosen_ = 0;  // owning thread: the slot of the effect it chose last
    int requestedBlockSize_ = 512;
    int sampleRate_ = 22050;
    bool primed_ = true;
    int sliderValue_ = 0;              // the value the factor was last set from
    unsigned sliderKind_ = EffectCatalogue::kindCount;  // the kind it was set for; none yet
    std::vector<float> scratch_;      // silence block for prime
    std::vector<float> screenedInput_;  // the last screened block that needed silencing
    float bypassMix_ = 0.0f;            // processing side: 0 the effect, 1 the input
    SliderScale scale_ = EffectCatalogue::entry(TimePitch).scale;  // until the first rebuild
};
