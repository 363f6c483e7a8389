// FileRenderer: the loop; the last, shorter block is padded with silence and written at its length.
#include "FileRenderer.h"

#include "EffectProcessor.h"

#include <algorithm>

FileRenderer::FileRenderer(int maxBlock)
    : maxBlock_(maxBlock)
    , in_(new float[static_cast<size_t>(maxBlock)]())
    , out_(new float[static_cast<size_t>(maxBlock)]())
{
}

FileRenderer::Outcome FileRenderer::run(EffectProcessor& processor, Io& io)
{
    const int block = std::min(processor.blockSize(), maxBlock_);
    float* in = in_.get();
    float* out = out_.get();
    for (;;) {
        const int read = std::max(io.read(in, block), 0);
        const bool last = read < block;
        std::fill(in + read, in + block, 0.0f);
        processor.processBlock(in, out, io.bypass());
        if (read > 0 && !io.write(out, read))
            return Outcome::WriteFailed;
        if (!io.goOn())
            return Outcome::Stopped;
        if (last)
            return Outcome::Finished;
    }
}
