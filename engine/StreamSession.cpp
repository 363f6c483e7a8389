#include "StreamSession.h"

#include "DiskThread.h"
#include "EffectProcessor.h"
#include "InputTap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A period of another length, not the odd frame a rate-matching server adds or takes.
bool periodChanged(int frames, int before)
{
    return std::abs(frames - before) > std::max(2, before / 32);
}

}  // namespace

StreamSession::StreamSession(Listener& listener, int queueLength)
    : listener_(listener),
      inputQueue_(new float[static_cast<size_t>(queueLength)]()),
      outputQueue_(new float[static_cast<size_t>(queueLength)]()),
      queueLength_(queueLength)
{
}

void StreamSession::sizeQueues(int maxPeriod, int block)
{
    // A period's input beside the block it completes, and as much again of processed samples
    // waiting to be played.
    const int needed = 2 * (std::max(maxPeriod, 0) + std::max(block, 0));
    if (needed <= queueLength_)
        return;
    inputQueue_.reset(new float[static_cast<size_t>(needed)]());
    outputQueue_.reset(new float[static_cast<size_t>(needed)]());
    queueLength_ = needed;
}

bool StreamSession::begin(const Setup& setup)
{
    setup_ = setup;
    setup_.captureChannels = std::max(1, setup.captureChannels);
    setup_.playbackChannels = std::max(1, setup.playbackChannels);
    block_ = setup.processor ? setup.processor->runningBlockSize() : 0;
    if (block_ > 0) {
        std::fill(inputQueue_.get(), inputQueue_.get() + std::min(block_, queueLength_), 0.0f);
        std::fill(outputQueue_.get(), outputQueue_.get() + std::min(block_, queueLength_), 0.0f);
    }
    inputFill_ = 0;
    outputFill_ = 0;
    outputUnwritten_ = 0;
    inputEnded_ = false;
    liveInput_ = !setup.inputFromFile && !setup.outputToFile;
    lastFrames_ = 0;
    fadedIn_ = setup.crossfade;  // a run starts from the primed effect's silence
    sourceTaken_ = 0;
    frames_.store(0, std::memory_order_relaxed);
    xruns_.store(0, std::memory_order_relaxed);
    if (setup.processor)
        setup.processor->settleBypass(bypass());
    runState_.store(block_ > 0 ? Running : Stopped, std::memory_order_release);
    gate_.store(Gate::Open, std::memory_order_release);
    return block_ > 0;
}

bool StreamSession::processPeriod(float* output, const float* input, int frames)
{
    Gate open = Gate::Open;
    if (!gate_.compare_exchange_strong(open, Gate::Inside, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        // The run is over; the library may still play this period's buffer.
        if (output)
            std::fill_n(output, frames * setup_.playbackChannels, 0.0f);
        return false;
    }
    periods_.fetch_add(1, std::memory_order_relaxed);
    const bool goOn = process(output, input, frames);
    gate_.store(goOn ? Gate::Open : Gate::Closed, std::memory_order_release);
    return goOn;
}

StreamSession::Gate StreamSession::takeOver()
{
    Gate gate = Gate::Open;
    gate_.compare_exchange_strong(gate, Gate::Closed, std::memory_order_acq_rel);
    return gate;
}

bool StreamSession::process(float* output, const float* input, int frames)
{
    const int n = block_;
    const int state = runState();
    const int outputSamples = frames * setup_.playbackChannels;
    if (state == Stopped || n <= 0) {
        // The library may still play this period's buffer.
        std::fill(output, output + outputSamples, 0.0f);
        runState_.store(Stopped, std::memory_order_release);
        listener_.sessionEnded();
        return false;
    }
    if (state == Paused) {
        std::fill(output, output + outputSamples, 0.0f);
        return true;
    }
    // Both queues must hold a period plus the blocks in flight.
    if (2 * (frames + n) > queueLength_) {
        std::fill(output, output + outputSamples, 0.0f);
        listener_.sessionFailed(Failure::PeriodTooLong);
        runState_.store(Stopped, std::memory_order_release);
        return true;
    }

    rampGain();
    const float gain = gain_.load(std::memory_order_relaxed);
    frames_.fetch_add(frames, std::memory_order_relaxed);
    // A live run whose period has changed starts its queues again: what they held for the old
    // period would otherwise stay as latency for the rest of the run.
    if (liveInput_ && lastFrames_ > 0 && periodChanged(frames, lastFrames_))
        restartQueues();
    lastFrames_ = frames;
    bool switching = setup_.processor->switchPending();

    float* inputQueue = inputQueue_.get();
    float* outputQueue = outputQueue_.get();
    const int start = inputFill_;
    if (setup_.inputFromFile) {
        if (!inputEnded_)
            gatherFromFile(frames);
    } else {
        float* queue = inputQueue + inputFill_;
        for (int i = 0; i < frames; ++i)
            queue[i] = input ? input[i * setup_.captureChannels] : 0.0f;
        inputFill_ += frames;
    }
    if (setup_.tap && inputFill_ > start)
        setup_.tap->feedSamples(inputFill_ - start, inputQueue + start, gain);

    int consumed = 0;
    const bool bypassOn = bypass();
    while (inputFill_ >= block_) {
        const int n = block_;
        float* out = outputQueue + outputFill_;
        fadeIn(inputQueue + consumed, n);
        setup_.processor->processBlockCrossfaded(inputQueue + consumed, out, bypassOn, setup_.crossfade);
        consumed += n;
        outputFill_ += n;
        inputFill_ -= n;
        if (setup_.outputToFile)
            outputUnwritten_ += n;
        // Files and file sources lose nothing: the old effect's last block fades out, and the new
        // effect takes the input from the next sample on.
        if (switching && !liveInput_) {
            for (int i = 0; i < n; ++i)
                out[i] *= static_cast<float>(n - 1 - i) / static_cast<float>(n);
            switchEffect();
            switching = false;
        }
    }

    // The file gets whole blocks without gain, through the disk thread; the device then plays
    // what the file received.
    while (outputUnwritten_ > 0) {
        const int n = std::min(outputUnwritten_, block_);
        const float* block = outputQueue + outputFill_ - outputUnwritten_;
        if (!setup_.disk->push(block, n) || setup_.disk->sinkFailed()) {
            recordingFailed();
            std::fill(output, output + outputSamples, 0.0f);
            return true;
        }
        outputUnwritten_ -= n;
    }

    // A live change of effect: this period fades out, then the new effect starts as a run does.
    const bool liveSwitch = switching && liveInput_;
    playQueue(output, frames, setup_.unityPlayback ? 1.0f : gain, liveSwitch);

    if (inputFill_ > 0 && consumed > 0)
        std::memmove(inputQueue, inputQueue + consumed, sizeof(float) * static_cast<size_t>(inputFill_));
    if (liveSwitch) {
        restartQueues();
        switchEffect();
    }
    return true;
}

void StreamSession::restartQueues()
{
    inputFill_ = 0;
    outputFill_ = 0;
    outputUnwritten_ = 0;
    fadedIn_ = 0;
}

void StreamSession::switchEffect()
{
    if (!setup_.processor->takeSwitch())
        return;
    block_ = setup_.processor->runningBlockSize();
    fadedIn_ = 0;
}

void StreamSession::fadeIn(float* samples, int count)
{
    const int ramp = setup_.crossfade;
    for (int i = 0; i < count && fadedIn_ < ramp; ++i, ++fadedIn_)
        samples[i] *= static_cast<float>(fadedIn_) / static_cast<float>(ramp);
}

void StreamSession::rampGain()
{
    float gain = gain_.load(std::memory_order_relaxed);
    const float target = targetGain_.load(std::memory_order_relaxed);
    if (target > gain)
        gain += std::min(gainStep_, target - gain);
    if (gain > target)
        gain -= std::min(gainStep_, gain - target);
    gain_.store(gain, std::memory_order_relaxed);
}

void StreamSession::gatherFromFile(int frames)
{
    const int n = block_;
    DiskThread& disk = *setup_.disk;
    float* inputQueue = inputQueue_.get();
    // Only what this period needs beyond what is queued, processed or not: with periods shorter
    // than a block, reading up to a period of unprocessed input every call would pile up blocks
    // faster than the device plays them.
    while (inputFill_ + outputFill_ - outputUnwritten_ < frames) {
        // Whether the source has ended first: then what the ring holds is all there is.
        const bool ended = disk.sourceEnded();
        if (disk.available() >= n) {
            inputFill_ += disk.pull(inputQueue + inputFill_, n);
            sourceTaken_ += n;
            listener_.sessionProgress(setup_.progressBase +
                                      static_cast<float>(sourceTaken_) * setup_.progressPerFrame);
            continue;
        }
        // The disk is late: this period plays what is queued and the rest comes later.
        if (!ended)
            return;
        // End of the file: the last samples are padded to a whole block so that they are
        // processed and played before the run ends.
        inputFill_ += disk.pull(inputQueue + inputFill_, n);
        const int padded = (inputFill_ + n - 1) / n * n;
        std::fill(inputQueue + inputFill_, inputQueue + padded, 0.0f);
        inputFill_ = padded;
        inputEnded_ = true;
        return;
    }
}

void StreamSession::playQueue(float* output, int frames, float gain, bool fadeOut)
{
    float* outputQueue = outputQueue_.get();
    const int playable = outputFill_ - outputUnwritten_;
    int count = 0;
    if (playable >= frames)
        count = frames;
    else if (inputEnded_)
        count = playable;
    const int channels = setup_.playbackChannels;
    for (int i = 0; i < count; ++i) {
        const float fade = fadeOut ? static_cast<float>(count - 1 - i) / static_cast<float>(count) : 1.0f;
        const float v = outputQueue[i] * gain * fade;
        for (int c = 0; c < channels; ++c)
            output[i * channels + c] = v;
    }
    std::fill(output + count * channels, output + frames * channels, 0.0f);
    if (count > 0) {
        outputFill_ -= count;
        std::memmove(outputQueue, outputQueue + count, sizeof(float) * static_cast<size_t>(outputFill_));
    }
    // After the input file's last samples have been played, the next period ends the run.
    if (inputEnded_ && outputFill_ - outputUnwritten_ == 0)
        runState_.store(Stopped, std::memory_order_release);
}

void StreamSession::recordingFailed()
{
    listener_.sessionFailed(setup_.disk->sinkFailed() ? Failure::RecordingWriteFailed
                                                      : Failure::RecordingOverflowed);
    runState_.store(Stopped, std::memory_order_release);
}
