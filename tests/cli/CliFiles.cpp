// CliFiles: the small sources and the file contents that the trevalin-cli tests compare.
#include "CliFiles.h"

#include "PitchSignals.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

constexpr int kHarmonics = 8;
constexpr float kTwoPi = 6.2831853f;
constexpr float kLevel = 0.12f;

}  // namespace

std::vector<float> CliFiles::voice(int frames, int seed)
{
    std::vector<float> s(static_cast<size_t>(frames));
    // Ranges from 0.011 to 0.0222 cycles per sample over the 17 seed values; at 22050 Hz that is
    // about 243 to 490 Hz.
    const float pitch = 0.011f + 0.0007f * static_cast<float>(seed % 17);  // cycles per sample
    const float formant = 0.03f + 0.004f * static_cast<float>(seed % 11);
    for (int i = 0; i < frames; ++i) {
        float v = 0.0f;
        for (int h = 1; h <= kHarmonics; ++h) {
            const float f = pitch * static_cast<float>(h);
            // Each harmonic is weighted by 1/(1 + 60·|f − formant|). A harmonic on the formant
            // keeps full level, and one 0.05 cycles away keeps a quarter.
            v += std::sin(kTwoPi * f * static_cast<float>(i)) / (1.0f + std::fabs(f - formant) * 60.0f);
        }
        // Syllables: the level rises and falls a few times a second.
        s[static_cast<size_t>(i)] = kLevel * v * (0.6f + 0.4f * std::sin(0.0009f * static_cast<float>(i + 37 * seed)));
    }
    return s;
}

double CliFiles::pitchOf(const std::vector<float>& x, int rate)
{
    std::vector<double> found;
    for (int k = 2; k <= 6; ++k) {
        const pitchtest::PeriodEstimate e =
            pitchtest::estimatePeriod(x, static_cast<int>(x.size()) * k / 10, rate / 10, rate / 500, rate / 50);
        if (e.strength > 0.8)
            found.push_back(rate / e.period);
    }
    // At least three of the five analyses must reach a strength above 0.8.
    return found.size() < 3 ? 0.0 : pitchtest::median(found);
}

QByteArray CliFiles::bytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList CliFiles::names(const QString& dir)
{
    // Sorted by name. Hidden and System also list dot files and entries such as FIFOs and links.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString CliFiles::partOf(const QString& destination)
{
    const QFileInfo info(destination);
    // For a destination out.wav this matches ".out.wav.part-*.wav"; when several files match, only
    // the first listed is returned.
    const QStringList parts =
        info.dir().entryList({QStringLiteral(".%1.part-*.wav").arg(info.fileName())}, QDir::Hidden | QDir::Files);
    return parts.isEmpty() ? QString() : info.dir().filePath(parts.first());
}
