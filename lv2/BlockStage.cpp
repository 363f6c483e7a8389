// BlockStage: block gathering, the processors of every block size, and switching between them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockStage.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Candidates for the offered sizes: every power of two up to well past the largest.
constexpr int kLargestCandidate = 1 << 16;

std::array<int, BlockStage::kRequestCount> offeredRequests()
{
    std::array<int, BlockStage::kRequestCount> r{};
    int found = 0;
    for (int size = 1; size <= kLargestCandidate && found < BlockStage::kRequestCount; size *= 2)
        if (EffectProcessor::offersBlockSize(size))
            r[found++] = size;
    return r;
}

int requestIndex(int request)
{
    const auto& r = BlockStage::requests();
    int best = 0;
    for (int i = 1; i < BlockStage::kRequestCount; ++i)
        if (std::abs(r[i] - request) < std::abs(r[best] - request))
            best = i;
    return best;
}

}  // namespace

const std::array<int, BlockStage::kRequestCount>& BlockStage::requests()
{
    static const std::array<int, kRequestCount> r = offeredRequests();
    return r;
}

BlockStage::BlockStage(unsigned kind, int sampleRate, int maxPush, int lead)
    : lead_(lead)
    , output_(1)
{
    int largest = 0;
    for (int i = 0; i < kRequestCount; ++i) {
        const int n = EffectProcessor::blockLengthFor(kind, requests()[i], sampleRate);
        largest = std::max(largest, n);
        const auto same = std::find_if(processors_.begin(), processors_.end(),
                                       [n](const auto& p) { return p->blockSize() == n; });
        if (same != processors_.end()) {
            processorOf_[i] = static_cast<int>(same - processors_.begin());
            continue;
        }
        auto p = std::make_unique<EffectProcessor>();
        p->setKind(kind);
        p->configure(requests()[i], sampleRate);
        p->setFactorFromSlider(EffectCatalogue::entry(kind).scale.initial);
        p->prime();
        processorOf_[i] = static_cast<int>(processors_.size());
        processors_.push_back(std::move(p));
    }
    gathered_.assign(largest, 0.0f);
    block_.assign(largest, 0.0f);
    // The queue's peak: a switch's silence on top of the lead and the longest block, then a push's
    // worth of blocks.
    output_ = SingleThreadSampleRing(2 * largest + lead + maxPush + largest);
    current_ = processorOf_[requestIndex(request_)];
}

int BlockStage::largestBlockSize() const
{
    return static_cast<int>(gathered_.size());
}

void BlockStage::start()
{
    processor().prime();
    gatheredCount_ = 0;
    output_.clear();
    output_.pushSilence(blockSize() + lead_);
}

void BlockStage::selectRequest(int request)
{
    const int index = requestIndex(request);
    request_ = requests()[index];
    const int next = processorOf_[index];
    if (next == current_)
        return;
    // The queue plus the gathered samples always make one block length plus the lead, less what the
    // reader has taken ahead: keep that sum for the new length.
    const int change = gatheredCount_ + processors_[next]->blockSize() - blockSize();
    if (change > 0)
        output_.pushSilence(change);
    else
        output_.dropNewest(-change);
    gatheredCount_ = 0;
    current_ = next;
    processor().prime();
}

void BlockStage::setStrength(int slider)
{
    for (auto& p : processors_)
        p->setFactorFromSlider(slider);
}

void BlockStage::push(const float* in, int count, bool bypass)
{
    const int n = blockSize();
    while (count > 0) {
        const int take = std::min(count, n - gatheredCount_);
        std::copy(in, in + take, gathered_.begin() + gatheredCount_);
        gatheredCount_ += take;
        in += take;
        count -= take;
        if (gatheredCount_ == n) {
            // Bypassed, the input comes out where the effect's output would: the reported delay holds.
            processor().processBlockInTime(gathered_.data(), block_.data(), bypass);
            output_.push(block_.data(), n);
            gatheredCount_ = 0;
        }
    }
}

int BlockStage::pop(float* out, int count)
{
    return output_.pop(out, count);
}
