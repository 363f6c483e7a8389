// FileRenderer: the loop; the effect's output is written shifted back by its latency, the source's
// end padded with silence until every source sample's effect is out, then the effect's tail.
#include "FileRenderer.h"

#include "EffectProcessor.h"

#include <algorithm>
#include <cmath>

FileRenderer::FileRenderer(int maxBlock)
    : maxBlock_(maxBlock)
    , in_(new float[static_cast<size_t>(maxBlock)]())
    , out_(new float[static_cast<size_t>(maxBlock)]())
    , silence_(new float[static_cast<size_t>(maxBlock)]())
{
}

FileRenderer::Outcome FileRenderer::run(EffectProcessor& processor, Io& io)
{
    const int block = std::min(processor.blockSize(), maxBlock_);
    const long long latency = processor.latency();
    const EffectTail tail = processor.tail();
    float* in = in_.get();
    float* out = out_.get();
    long long processed = 0;  // samples through the effect so far
    long long length = -1;    // the source's, once it has ended
    long long quietHeld = 0;
    for (;;) {
        int read = 0;
        if (length < 0) {
            read = std::max(io.read(in, block), 0);
            if (read < block)
                length = processed + read;
        }
        std::fill(in + read, in + block, 0.0f);
        processor.processBlockInTime(in, out, io.bypass());
        // The block's output belongs to these samples of the source's time.
        const long long first = processed - latency;
        const long long end = first + block;
        processed += block;

        const long long from = std::max(first, 0LL);
        const long long to = length < 0 ? end : std::min(end, length);
        if (to > from && !io.write(out + (from - first), static_cast<int>(to - from)))
            return Outcome::WriteFailed;
        bool over = length >= 0 && end >= length;
        if (over && tail.maxLength > 0) {
            const long long tailFrom = std::max(first, length);
            const long long tailTo = std::min(end, length + tail.maxLength);
            if (tailTo > tailFrom
                && !writeTail(io, out + (tailFrom - first), static_cast<int>(tailTo - tailFrom), quietHeld))
                return Outcome::WriteFailed;
            over = quietHeld >= tail.quietSpan || tailTo == length + tail.maxLength;
        }
        if (!io.goOn())
            return Outcome::Stopped;
        if (over)
            return Outcome::Finished;
    }
}

bool FileRenderer::writeTail(Io& io, float* samples, int n, long long& quietHeld)
{
    int heard = n;
    while (heard > 0 && std::fabs(samples[heard - 1]) < kQuiet)
        --heard;
    if (heard == 0) {
        quietHeld += n;
        return true;
    }
    // What was held is silence on the 16-bit grid: zeros say the same.
    if (!writeSilence(io, quietHeld) || !io.write(samples, heard))
        return false;
    quietHeld = n - heard;
    return true;
}

bool FileRenderer::writeSilence(Io& io, long long n)
{
    while (n > 0) {
        const int part = static_cast<int>(std::min<long long>(n, maxBlock_));
        // The writer may have changed the last ones.
        std::fill(silence_.get(), silence_.get() + part, 0.0f);
        if (!io.write(silence_.get(), part))
            return false;
        n -= part;
    }
    return true;
}
