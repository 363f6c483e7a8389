// IoFiles: what the codec-layer tests share: a scratch folder, a voice-like signal, writing through
// a sink, reading a whole source, comparing signals that a lossy codec may have shifted.
#pragma once

#include "AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace IoFiles {

// A scratch folder, removed with what is in it.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = ::testing::TempDir() + "trevalin-io-XXXXXX";
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchDir()
    {
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

// A voice-like sound: a gliding 110-190 Hz tone with falling harmonics, in syllables.
inline std::vector<float> voice(int rate, double seconds)
{
    const int n = static_cast<int>(rate * seconds);
    std::vector<float> v(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f0 = 150.0 + 40.0 * std::sin(2.0 * M_PI * 0.7 * t);
        phase += 2.0 * M_PI * f0 / rate;
        double s = 0.0;
        for (int h = 1; h <= 8 && f0 * h < rate / 2.0; ++h)
            s += std::pow(0.7, h) * std::sin(h * phase);
        const double syllable = std::pow(std::sin(M_PI * std::fmod(t, 0.3) / 0.3), 2.0);
        v[static_cast<std::size_t>(i)] = static_cast<float>(0.4 * s * syllable);
    }
    return v;
}

inline std::vector<float> tone(int rate, double seconds, double frequency, double amplitude)
{
    std::vector<float> v(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    return v;
}

// Writes the samples through the sink the format picks; false (with a failure) when it fails.
inline bool writeFile(const std::string& path, SinkFormat format, std::vector<float> samples)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string reason;
    int systemError = 0;
    auto sink = AudioFiles::openSink(fd, format, reason, systemError);
    if (!sink) {
        ADD_FAILURE() << path << ": " << reason;
        return false;
    }
    for (std::size_t at = 0; at < samples.size(); at += 1000) {
        const int n = static_cast<int>(std::min<std::size_t>(1000, samples.size() - at));
        if (!sink->write(samples.data() + at, n)) {
            ADD_FAILURE() << path << ": " << sink->reason();
            return false;
        }
    }
    const bool closed = sink->close();
    EXPECT_TRUE(closed) << path << ": " << sink->reason();
    return closed;
}

// Every frame of the source, in reads of an odd size.
inline std::vector<float> readAll(AudioSource& source)
{
    std::vector<float> all;
    std::vector<float> block(777);
    for (;;) {
        const int got = source.read(block.data(), static_cast<int>(block.size()));
        all.insert(all.end(), block.begin(), block.begin() + std::max(got, 0));
        if (got < static_cast<int>(block.size()))
            return all;
    }
}

// The shift of `got` against `want` (got[i + lag] ~ want[i]) within +-maxLag, by correlation.
inline int bestLag(const std::vector<float>& want, const std::vector<float>& got, int maxLag)
{
    int best = 0;
    double bestScore = -1e300;
    const int n = static_cast<int>(std::min(want.size(), got.size())) - maxLag;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double score = 0.0;
        for (int i = maxLag; i < n; i += 2)
            score += static_cast<double>(want[static_cast<std::size_t>(i)]) * got[static_cast<std::size_t>(i + lag)];
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

// Signal to error ratio in dB of `got` shifted by lag against `want`, over their common part.
inline double snrDb(const std::vector<float>& want, const std::vector<float>& got, int lag)
{
    double signal = 0.0;
    double error = 0.0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const long long j = static_cast<long long>(i) + lag;
        if (j < 0 || j >= static_cast<long long>(got.size()))
            continue;
        signal += static_cast<double>(want[i]) * want[i];
        const double d = static_cast<double>(want[i]) - got[static_cast<std::size_t>(j)];
        error += d * d;
    }
    return 10.0 * std::log10(signal / std::max(error, 1e-30));
}

inline double maxAbsDifference(const std::vector<float>& want, const std::vector<float>& got)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(want[i]) - got[i]));
    return worst;
}

// Descriptors this process holds open.
inline int openDescriptors()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir))
            ++count;
        ::closedir(dir);
    }
    return count;
}

// Runs a shell command of the test's own (sox, ffmpeg); true when it succeeded.
inline bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace IoFiles
