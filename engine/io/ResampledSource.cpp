// ResampledSource: the converter pulled by the reader of the run.
#include "ResampledSource.h"

// The converter is given the inner source's rate as its input rate; the tags are copied, since
// converting the rate leaves them as they are.
ResampledSource::ResampledSource(std::unique_ptr<AudioSource> inner, int rate, int maxRead)
    : inner_(std::move(inner))
    , converter_(inner_->rate(), rate, maxRead)
{
    tags_ = inner_->tags();
}

bool ResampledSource::start()
{
    // The converter pulls the inner source through readInner with this object as its context; if
    // it cannot start, the converter's message becomes a Format error.
    if (converter_.start(&ResampledSource::readInner, this))
        return true;
    error_.kind = SourceError::Kind::Format;
    error_.detail = converter_.error();
    return false;
}

int ResampledSource::read(float* buffer, int frames)
{
    const int got = converter_.pull(buffer, frames);
    // A short count may come from a failing inner read; its error is copied so the caller can see
    // why.
    if (inner_->error())
        error_ = inner_->error();
    return got;
}

float ResampledSource::progressPerFrame() const
{
    // Scaled by the rate ratio: from 44100 Hz to 48000 Hz, each output frame advances progress by
    // 44100/48000 of an input frame's share.
    return inner_->progressPerFrame() * static_cast<float>(converter_.inputRate()) /
           static_cast<float>(converter_.outputRate());
}

// A plain function the converter can call back, forwarding to the inner source.
int ResampledSource::readInner(void* self, float* buffer, int frames)
{
    return static_cast<ResampledSource*>(self)->inner_->read(buffer, frames);
}
