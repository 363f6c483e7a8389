// Test signals and measurements shared by the pitch-synchronous effect tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pitchtest {

// Sum of harmonics h = 1 .. count of f0 with amplitudes amplitude * decay^h.
inline std::vector<float> harmonicTone(double f0, int fs, int length, double amplitude = 0.3, double decay = 0.8,
                                       int count = 7)
{
    const double twoPi = 6.283185307179586;
    std::vector<float> v(length);
    for (int i = 0; i < length; ++i) {
        double s = 0.0;
        for (int h = 1; h <= count; ++h)
            s += amplitude * std::pow(decay, h) * std::sin(twoPi * f0 * h * i / fs);
        v[i] = static_cast<float>(s);
    }
    return v;
}

// Runs the signal block by block through the effect (the tail that does not fill a block is dropped).
template <class Effect>
std::vector<float> runBlocks(Effect& effect, const std::vector<float>& in, int n, float factor)
{
    std::vector<float> out(in.size() / n * n);
    for (size_t b = 0; b + n <= in.size(); b += n)
        effect.process(in.data() + b, out.data() + b, factor);
    return out;
}

// Normalised autocorrelation at lag over [from, from + length).
inline double correlation(const std::vector<float>& x, int from, int length, int lag)
{
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (int i = from; i < from + length; ++i) {
        xy += static_cast<double>(x[i]) * x[i + lag];
        xx += static_cast<double>(x[i]) * x[i];
        yy += static_cast<double>(x[i + lag]) * x[i + lag];
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
}

struct PeriodEstimate {
    double period = 0.0;  // samples, interpolated; 0 when no lag correlates
    double strength = 0.0;
};

// Period of x over [from, from + length) by the first lag whose normalised autocorrelation comes
// within 10 % of the best one in [minLag, maxLag], refined by a parabola through its neighbours.
inline PeriodEstimate estimatePeriod(const std::vector<float>& x, int from, int length, int minLag, int maxLag)
{
    std::vector<double> r(maxLag + 2, 0.0);
    double best = 0.0;
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        r[lag] = correlation(x, from, length, lag);
        if (lag >= minLag && lag <= maxLag)
            best = std::max(best, r[lag]);
    }
    PeriodEstimate e;
    if (best <= 0.0)
        return e;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double den = r[lag - 1] - 2.0 * r[lag] + r[lag + 1];
            const double shift = den < 0.0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / den : 0.0;
            e.period = lag + shift;
            e.strength = r[lag];
            return e;
        }
    }
    return e;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Mono 16-bit PCM WAVE reader for the test fixtures; returns false on anything else.
inline bool readWave16(const std::string& path, std::vector<float>& samples, int& sampleRate)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    auto u32 = [](const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; };
    unsigned char header[12];
    bool ok = std::fread(header, 1, 12, f) == 12 && std::string(reinterpret_cast<char*>(header), 4) == "RIFF"
              && std::string(reinterpret_cast<char*>(header) + 8, 4) == "WAVE";
    int channels = 0, bits = 0;
    sampleRate = 0;
    samples.clear();
    unsigned char chunk[8];
    while (ok && std::fread(chunk, 1, 8, f) == 8) {
        const uint32_t size = u32(chunk + 4);
        std::vector<unsigned char> body(size);
        if (std::fread(body.data(), 1, size, f) != size)
            break;
        if (size & 1)
            std::fgetc(f);
        const std::string id(reinterpret_cast<char*>(chunk), 4);
        if (id == "fmt " && size >= 16) {
            channels = body[2] | body[3] << 8;
            sampleRate = static_cast<int>(u32(body.data() + 4));
            bits = body[14] | body[15] << 8;
        } else if (id == "data" && channels == 1 && bits == 16) {
            for (uint32_t i = 0; i + 1 < size; i += 2)
                samples.push_back(static_cast<int16_t>(body[i] | body[i + 1] << 8) / 32768.0f);
        }
    }
    std::fclose(f);
    return ok && !samples.empty();
}

// Frames of 40 ms (two periods of the lowest pitch measured) every 10 ms; pitch 50 to 500 Hz.
struct Analysis {
    explicit Analysis(int rate) : fs(rate), frame(rate / 25), hop(rate / 100), minLag(rate / 500), maxLag(rate / 50) {}
    int fs, frame, hop, minLag, maxLag;
};

constexpr double kClearlyVoiced = 0.75;  // best normalised autocorrelation of a clearly voiced frame
constexpr double kVoicedAtAll = 0.5;

struct Track {
    std::vector<double> strength;   // best correlation, 0 for near-silent frames
    std::vector<double> frequency;  // Hz, 0 unless clearly voiced
};

// Frame-by-frame autocorrelation pitch; near-silent frames count as unvoiced.
inline Track pitchTrack(const Analysis& a, const std::vector<float>& x, int offset, int frames)
{
    double loudest = 0.0;
    std::vector<double> rms(frames, 0.0);
    for (int f = 0; f < frames; ++f) {
        double e = 0.0;
        for (int i = 0; i < a.frame; ++i)
            e += static_cast<double>(x[offset + f * a.hop + i]) * x[offset + f * a.hop + i];
        rms[f] = std::sqrt(e / a.frame);
        loudest = std::max(loudest, rms[f]);
    }
    Track t;
    for (int f = 0; f < frames; ++f) {
        const pitchtest::PeriodEstimate e = pitchtest::estimatePeriod(x, offset + f * a.hop, a.frame, a.minLag, a.maxLag);
        const double strength = rms[f] > 0.05 * loudest ? e.strength : 0.0;
        t.strength.push_back(strength);
        t.frequency.push_back(strength >= kClearlyVoiced ? a.fs / e.period : 0.0);
    }
    return t;
}

}  // namespace pitchtest
