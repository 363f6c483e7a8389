// Reads raw interleaved stereo 32-bit float samples from standard input, a click train on the left and
// the same clicks after some path on the right, and prints the median lag in frames from each left
// click to the right click that follows it (or "none").
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    std::vector<float> left, right;
    float frame[2];
    while (std::fread(frame, sizeof(float), 2, stdin) == 2) {
        left.push_back(frame[0]);
        right.push_back(frame[1]);
    }
    // An onset: the first sample over the threshold after a stretch below it.
    const auto onsets = [](const std::vector<float>& x) {
        constexpr float kThreshold = 0.3f;
        constexpr size_t kQuiet = 2000;
        std::vector<size_t> at;
        size_t lastLoud = 0;
        bool seen = false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (std::fabs(x[i]) < kThreshold)
                continue;
            if (!seen || i - lastLoud > kQuiet)
                at.push_back(i);
            lastLoud = i;
            seen = true;
        }
        return at;
    };
    const std::vector<size_t> in = onsets(left);
    const std::vector<size_t> out = onsets(right);
    std::vector<long> lags;
    for (size_t click : in) {
        const auto next = std::lower_bound(out.begin(), out.end(), click);
        if (next != out.end())
            lags.push_back(static_cast<long>(*next - click));
    }
    if (lags.empty()) {
        std::puts("none");
        return 1;
    }
    std::nth_element(lags.begin(), lags.begin() + lags.size() / 2, lags.end());
    std::printf("%ld\n", lags[lags.size() / 2]);
    return 0;
}
