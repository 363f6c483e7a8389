// FftStages: the butterfly stages of an in-place radix-2 complex transform on vector units, value for
// value the arithmetic of the one-butterfly-at-a-time loops of the effects that use it.
#pragma once

#include <vector>

namespace fftstages {

// Fewest complex values the vector stages take.
constexpr int minPoints = 16;

// Appends the wide tables of one stage from its twiddles (re, im) in butterfly order: every twiddle
// twice, as (re, re) and (-im, im). Stages are appended in order, half-span 1, 2, 4, ...
void appendStage(const float* re, const float* im, int stride, int half, std::vector<float>& wideRe,
                 std::vector<float>& wideIm);

// All decimation-in-time stages over points interleaved complex values (a power of two, at least
// minPoints), after the bit reversal: in the stage of half-span h, butterfly j of every group takes
// the bottom value q times twiddle w as (qr wr - qi wi, qr wi + qi wr), then top + that and
// top - that. runWide only on processors with the AVX-512 level, runAvx2 with at least the AVX2
// level; runBase on every processor.
void runWide(float* z, int points, const float* wideRe, const float* wideIm);
void runAvx2(float* z, int points, const float* wideRe, const float* wideIm);
void runBase(float* z, int points, const float* wideRe, const float* wideIm);

}  // namespace fftstages
