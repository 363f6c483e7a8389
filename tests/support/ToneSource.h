// ToneSource: a signal held in memory, handed out in pieces the way a rate converter reads its input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

struct ToneSource {
    std::vector<float> signal;
    std::size_t position = 0;
    int reads = 0;

    // RateConverter::Source
    static int read(void* self, float* buffer, int frames)
    {
        auto* s = static_cast<ToneSource*>(self);
        ++s->reads;
        const std::size_t n = std::min(static_cast<std::size_t>(std::max(frames, 0)), s->signal.size() - s->position);
        std::copy_n(s->signal.begin() + static_cast<std::ptrdiff_t>(s->position), n, buffer);
        s->position += n;
        return static_cast<int>(n);
    }
};
