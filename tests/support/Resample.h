// Band-limited sample-rate conversion for test fixtures, so that one recording serves every rate.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace pitchtest {

// Windowed-sinc conversion from fsIn to fsOut in double precision, rounded to 16-bit steps as a
// WAVE file at fsOut would hold it: its rounding noise fills the band above the original's, as in
// any real recording. The pass band ends at 90 % of the lower Nyquist frequency; equal rates
// return the signal unchanged.
inline std::vector<float> resample(const std::vector<float>& x, int fsIn, int fsOut)
{
    if (fsIn == fsOut)
        return x;
    constexpr double kPi = 3.141592653589793;
    constexpr int kZeroCrossings = 16;    // per side of the kernel
    constexpr int kTableSteps = 512;      // kernel table entries per unit of kernel time
    constexpr double kPassFraction = 0.9;
    constexpr double kFullScale = 32768.0;  // 16-bit steps

    const double ratio = static_cast<double>(fsOut) / fsIn;
    const double cutoff = 0.5 * kPassFraction * std::min(1.0, ratio);  // cycles per input sample
    const double halfWidth = kZeroCrossings / (2.0 * cutoff);          // input samples

    // Blackman-windowed sinc, tabulated over the half width; looked up with linear interpolation.
    const int tableLength = static_cast<int>(std::ceil(halfWidth * kTableSteps)) + 2;
    std::vector<double> table(tableLength, 0.0);
    for (int i = 0; i < tableLength; ++i) {
        const double t = static_cast<double>(i) / kTableSteps;
        if (t >= halfWidth)
            break;
        const double arg = 2.0 * cutoff * t;
        const double sinc = arg == 0.0 ? 1.0 : std::sin(kPi * arg) / (kPi * arg);
        const double u = t / halfWidth;
        const double window = 0.42 + 0.5 * std::cos(kPi * u) + 0.08 * std::cos(2.0 * kPi * u);
        table[i] = 2.0 * cutoff * sinc * window;
    }
    auto kernel = [&](double t) {
        const double pos = std::fabs(t) * kTableSteps;
        const int i = static_cast<int>(pos);
        if (i + 1 >= tableLength)
            return 0.0;
        const double frac = pos - i;
        return table[i] + frac * (table[i + 1] - table[i]);
    };

    const int inLength = static_cast<int>(x.size());
    const auto outLength = static_cast<size_t>(std::floor(inLength * ratio));
    std::vector<float> y(outLength);
    for (size_t n = 0; n < outLength; ++n) {
        const double centre = n / ratio;
        const int first = std::max(0, static_cast<int>(std::ceil(centre - halfWidth)));
        const int last = std::min(inLength - 1, static_cast<int>(std::floor(centre + halfWidth)));
        double sum = 0.0;
        for (int k = first; k <= last; ++k)
            sum += x[k] * kernel(centre - k);
        const double step = std::round(sum * kFullScale);
        y[n] = static_cast<float>(std::max(-kFullScale, std::min(kFullScale - 1.0, step)) / kFullScale);
    }
    return y;
}

}  // namespace pitchtest
