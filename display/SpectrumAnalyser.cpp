// SpectrumAnalyser: sine-windowed odd-frequency DFT of 1024 samples, as levels in dB.
#include "SpectrumAnalyser.h"

#include <cmath>
#include <utility>

namespace {

constexpr float kPi = 3.1415927410125732f;
// Samples are analysed on a 16-bit integer scale.
constexpr float kIntegerScale = 32767.0f;

// Reverses the lowest bits bits of value: with bits 3, 1 (001) becomes 4 (100); with kStageCount
// it gives the bit-reversed order of the 512-point transform.
int reverseBits(int value, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r = (r << 1) | ((value >> b) & 1);
    return r;
}

} // namespace

SpectrumAnalyser::SpectrumAnalyser()
{
    float sum = 0.0f;
    for (int i = 0; i < kLength; ++i) {
        // The half-sample offset keeps both ends of the sine window above zero.
        const float angle = (static_cast<float>(i) + 0.5f) / static_cast<float>(kLength) * kPi;
        window_[i] = std::sin(angle);
        sum += window_[i];
    }
    // Scales the window so that the levels come out on the display's dB scale.
    const float scale = 1.0f / (1000000.0f / (static_cast<float>(kLength) * kIntegerScale / sum));
    for (float& w : window_)
        w *= scale;

    // Each swap is listed once, because marked skips a pair's second index; 0 and 511 reverse to
    // themselves in 9 bits, so the loop leaves them out.
    std::array<bool, kHalfLength> marked{};
    for (int i = 1; i < kHalfLength - 1; ++i) {
        if (marked[i])
            continue;
        const int r = reverseBits(i, kStageCount);
        if (r != i) {
            swapFrom_[swapCount_] = i;
            swapTo_[swapCount_] = r;
            ++swapCount_;
            marked[r] = true;
        }
    }

    // Stage span c fills entries c-1 to 2c-2, so span 1 fills entry 0, span 2 fills 1 and 2, and
    // span 256 fills 255 to 510, which uses all 511 entries once.
    for (int c = 1; c < kHalfLength; c *= 2) {
        for (int k = 0; k < c; ++k) {
            const float angle = kPi * static_cast<float>(2 * k + 1) / static_cast<float>(2 * c);
            twiddleCos_[c - 1 + k] = std::cos(angle);
            twiddleSin_[c - 1 + k] = -std::sin(angle);
        }
    }
    // Only k 0 to 255 are needed, because the split pass below handles two bins per k.
    for (int k = 0; k < kQuarterLength; ++k) {
        const float angle = static_cast<float>(2 * k + 1) * kPi / static_cast<float>(kLength);
        splitCos_[k] = std::cos(angle);
        splitSin_[k] = std::sin(angle);
    }
}

void SpectrumAnalyser::analyse(const float* samples)
{
    for (int i = 0; i < kLength; ++i)
        input_[i] = samples[i] * kIntegerScale;
    // Even samples go to the real part and odd samples to the imaginary part, so one 512-point
    // complex transform covers 1024 real samples.
    for (int k = 0; k < kHalfLength; ++k) {
        re_[k] = window_[2 * k] * input_[2 * k];
        im_[k] = window_[2 * k + 1] * input_[2 * k + 1];
    }
    forwardOddTransform();
    for (int k = 0; k < kHalfLength; ++k) {
        power_[k] = re_[k] * re_[k] + im_[k] * im_[k];
        dB_[k] = 10.0f * std::log10(power_[k]);
        // Zero power gives -inf: shown as 0, like everything below the floor.
        levels_[k] = dB_[k] > 0.0f ? std::fmin(dB_[k], kMaxLevel) : 0.0f;
    }
}

// X[k] = sum x[n] e^(-j2pi n(k+0.5)/L), k = 0..M-1, for x held as re = even, im = odd samples.
void SpectrumAnalyser::forwardOddTransform()
{
    // Reordering into bit-reversed order first lets the butterflies work in place and leave their
    // result in natural order.
    for (int p = 0; p < swapCount_; ++p) {
        std::swap(re_[swapFrom_[p]], re_[swapTo_[p]]);
        std::swap(im_[swapFrom_[p]], im_[swapTo_[p]]);
    }
    // The radix-2 stages double span through 1, 2, ... 256; each butterfly turns the bottom value
    // by the stage's twiddle, then forms top plus and top minus that product.
    for (int span = 1; span < kHalfLength; span *= 2) {
        for (int group = 0; group < kHalfLength; group += 2 * span) {
            for (int k = 0; k < span; ++k) {
                const int top = group + k;
                const int bottom = top + span;
                const float c = twiddleCos_[span - 1 + k];
                const float s = twiddleSin_[span - 1 + k];
                const float tr = re_[bottom] * c - im_[bottom] * s;
                const float ti = re_[bottom] * s + im_[bottom] * c;
                re_[bottom] = re_[top] - tr;
                im_[bottom] = im_[top] - ti;
                re_[top] += tr;
                im_[top] += ti;
            }
        }
    }
    // Each pass pairs bin k with bin 511-k, so 256 passes produce all 512 outputs; u and v are the
    // e, f part turned by (2k+1)pi/1024, added to a and b for bin k and subtracted for bin 511-k.
    for (int k = 0; k < kHalfLength / 2; ++k) {
        const int q = kHalfLength - 1 - k;
        const float a = (re_[k] + re_[q]) / 2.0f;
        const float b = (im_[k] - im_[q]) / 2.0f;
        const float e = (im_[q] + im_[k]) / 2.0f;
        const float f = (re_[q] - re_[k]) / 2.0f;
        const float u = splitCos_[k] * e + splitSin_[k] * f;
        const float v = splitCos_[k] * f - splitSin_[k] * e;
        re_[k] = a + u;
        im_[k] = b + v;
        re_[q] = a - u;
        im_[q] = v - b;
    }
}
