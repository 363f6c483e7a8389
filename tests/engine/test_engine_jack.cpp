// The engine against a real JACK server (dummy backend, 44100 Hz, 1024-frame periods): the three
// sound-card modes, the volume ramp, pause, resume and stop, and device probes.
#include "AudioApi.h"
#include "AudioOperations.h"
#include "ProbeConfig.h"
#include "EffectProcessor.h"
#include "EngineSignals.h"
#include "FileSizeLimit.h"
#include "JackRig.h"
#include "TestJackClient.h"
#include "TestWave.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The rate the dummy server runs at; a probe at any other rate fails, as the first test checks.
constexpr int kRate = 44100;
constexpr unsigned kJack = 3;

// Deterministic noise that never repeats within a test and is never exactly zero.
std::vector<float> noise(int frames)
{
    std::vector<float> s(static_cast<size_t>(frames));
    std::uint32_t x = 12345;
    for (auto& v : s) {
        // A linear congruential step; its top 24 bits give u in [0, 1).
        x = x * 1664525u + 1013904223u;
        const float u = static_cast<float>(x >> 8) / 16777216.0f;
        // The two halves map to [-0.5, -0.1] and [0.1, 0.5), so no sample is ever zero, which
        // nonZero and find rely on; for example u = 0.25 gives -0.3 and u = 0.75 gives 0.3.
        v = u < 0.5f ? -0.1f - 0.8f * u : 0.1f + 0.8f * (u - 0.5f);
    }
    return s;
}

// Offset at which `probe` (at least 32 samples) appears in `in`, or -1.
long find(const std::vector<float>& in, const std::vector<float>& probe)
{
    // Matches only the probe's first 32 samples, so a shorter probe would read past its end.
    const auto it = std::search(in.begin(), in.end(), probe.begin(), probe.begin() + 32);
    return it == in.end() ? -1 : static_cast<long>(it - in.begin());
}

// Dropping exact zeros removes the silence before the engine connects and during a pause; since
// the noise never holds a zero, what remains is the signal that was played.
std::vector<float> nonZero(const std::vector<float>& in)
{
    std::vector<float> out;
    for (float v : in)
        if (v != 0.0f)
            out.push_back(v);
    return out;
}

using Rig = JackRig;

}  // namespace

class TestEngineJack : public QObject {
    Q_OBJECT

private slots:
    void probesOnlyCompiledApis();
    void cardToCardPlaysTheInputScaledByTheVolume();
    void volumeRampsLinearlyOverHalfASecond();
    void pauseResumeAndStop();
    void fileToCardPlaysTheFileAcrossAPause();
    void cardToFileWritesAValidWave();
    void cardToFileKeepsTheRecordingWhenTheFileCannotGrow();
};

void TestEngineJack::probesOnlyCompiledApis()
{
    Rig rig;
    QVERIFY(rig.engine.probe(probeConfig(kJack, kRate, 256)));
    QVERIFY(!rig.engine.probe(probeConfig(AudioApi::MacosxCore, kRate, 256)));
    QVERIFY(!rig.engine.probe(probeConfig(AudioApi::WindowsAsio, kRate, 256)));
    // An API number outside the known set must also fail to probe.
    QVERIFY(!rig.engine.probe(probeConfig(99, kRate, 256)));
    QVERIFY(!rig.engine.probe(probeConfig(kJack, 22050, 256)));  // not the server's rate

    // Starting with an API that is not compiled in fails with error code 4 and must still report
    // one stop and one error.
    rig.engine.setApiNumber(AudioApi::WindowsDs);
    QVERIFY(!rig.engine.start());
    QCOMPARE(rig.engine.errorCode(), 4);
    QVERIFY(rig.log.waitForStops(1));
    QTRY_COMPARE(rig.log.errors, 1);
}

void TestEngineJack::cardToCardPlaysTheInputScaledByTheVolume()
{
    Rig rig;
    TestJackClient client(noise(kRate));
    QVERIFY(client.isOpen());
    QCOMPARE(client.sampleRate(), kRate);
    rig.engine.setTargetGain(0.7f);
    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QVERIFY(rig.engine.usesStream());
    // The server's period of 1024 wins over the 256 frames that were asked for.
    QCOMPARE(rig.engine.blockInUse(), 1024);  // the server's period, not the 256 asked for
    QVERIFY(client.connectEngine());
    client.waitFrames(Rig::frames(0.5));
    const std::vector<float> played = client.played();
    const std::vector<float> left = client.received(0);
    const std::vector<float> right = client.received(1);
    rig.engine.stop();
    QVERIFY(rig.log.waitForStops(1));

    // Find where the last 4096 received samples were played, then compare sample by sample.
    const size_t tail = left.size() - 4096;
    std::vector<float> unscaled;
    for (size_t i = tail; i < left.size(); ++i)
        unscaled.push_back(left[i]);
    // Searches lags up to 8191 samples for the point where the first 64 tail samples equal the
    // played samples times 0.7f exactly; float equality means the gain must be applied bit for
    // bit.
    long lag = -1;
    for (long l = 0; l < 8192 && lag < 0; ++l) {
        bool match = true;
        for (size_t i = 0; i < 64 && match; ++i)
            match = unscaled[i] == played[tail + i - static_cast<size_t>(l)] * 0.7f;
        if (match)
            lag = l;
    }
    QVERIFY2(lag >= 0, "the input never came out");
    // Every one of the last 4096 samples must match at that lag, and the right channel must equal
    // the left.
    for (size_t i = tail; i < left.size(); ++i) {
        QCOMPARE(left[i], played[i - static_cast<size_t>(lag)] * 0.7f);
        QCOMPARE(right[i], left[i]);
    }
    QCOMPARE(rig.log.errors, 0);
}

void TestEngineJack::volumeRampsLinearlyOverHalfASecond()
{
    Rig rig;
    // The client keeps playing a constant 0.5, so the output level is the gain times 0.5.
    TestJackClient client(std::vector<float>(1, 0.5f));
    rig.engine.setTargetGain(0.0f);
    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QVERIFY(client.connectEngine());
    client.waitFrames(Rig::frames(0.2));
    rig.engine.setTargetGain(1.0f);
    client.waitFrames(Rig::frames(0.9));
    const std::vector<float> out = client.received(0);
    rig.engine.stop();
    QVERIFY(rig.log.waitForStops(1));

    // The ramp begins at the first positive sample and ends at the first sample equal to 0.5; at
    // 44100 Hz half a second is 22050 frames.
    const auto rising = std::find_if(out.begin(), out.end(), [](float v) { return v > 0.0f; });
    const auto full = std::find(out.begin(), out.end(), 0.5f);
    QVERIFY(rising != out.end() && full != out.end());
    const double seconds = static_cast<double>(full - rising) / kRate;
    QVERIFY2(seconds > 0.45 && seconds < 0.55, qPrintable(QString::number(seconds)));
    // Linear: never falls, and halfway through the ramp the level is half way up.
    QVERIFY(std::is_sorted(rising, full + 1));
    // The sample halfway along the ramp must be within 0.02 of 0.25, half the full level.
    const float middle = *(rising + (full - rising) / 2);
    QVERIFY2(std::fabs(middle - 0.25f) < 0.02f, qPrintable(QString::number(middle)));
}

void TestEngineJack::pauseResumeAndStop()
{
    Rig rig;
    TestJackClient client(noise(kRate));
    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QVERIFY(client.connectEngine());
    client.waitFrames(Rig::frames(0.2));
    rig.engine.pause();
    QCOMPARE(rig.engine.runState(), int(AudioOperations::Paused));
    client.waitFrames(Rig::frames(0.1));
    // The pause window is measured from 0.1 s after pause(), which lets samples already on their
    // way drain first.
    const int pausedFrom = client.recorded();
    client.waitFrames(Rig::frames(0.2));
    const int pausedTo = client.recorded();
    rig.engine.resume();
    client.waitFrames(Rig::frames(0.2));
    const int resumedAt = client.recorded();
    rig.engine.stop();
    QVERIFY(rig.log.waitForStops(1));
    QCOMPARE(rig.engine.runState(), int(AudioOperations::Stopped));
    client.waitFrames(Rig::frames(0.1));
    const int stoppedAt = client.recorded();
    client.waitFrames(Rig::frames(0.1));

    const std::vector<float> out = client.received(0);
    auto silent = [&](int from, int to) {
        return std::all_of(out.begin() + from, out.begin() + to, [](float v) { return v == 0.0f; });
    };
    // The stretch from 0.1 s to 0.05 s before pause() was called must hold sound, proving the
    // silence that follows comes from the pause.
    QVERIFY(!silent(pausedFrom - Rig::frames(0.2), pausedFrom - Rig::frames(0.15)));
    QVERIFY(silent(pausedFrom, pausedTo));
    QVERIFY(!silent(resumedAt - Rig::frames(0.05), resumedAt));
    QVERIFY(silent(stoppedAt, static_cast<int>(out.size())));
    // The token is free again.
    QVERIFY(rig.engine.probe(probeConfig(kJack, kRate, 256)));
}

void TestEngineJack::fileToCardPlaysTheFileAcrossAPause()
{
    Rig rig;
    const QString path = rig.dir.filePath("in.wav");
    std::vector<float> source = noise(Rig::frames(1.0));
    QVERIFY(TestWave::write(path.toStdString(), source, kRate));
    // The expected samples are read back from the file, so they carry the same 16-bit quantisation
    // as what the engine plays.
    const std::vector<float> expected = TestWave::read(path.toStdString());
    QVERIFY(rig.engine.setInputFile(path));

    TestJackClient client;
    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QVERIFY(client.connectEngine());
    client.waitFrames(Rig::frames(0.3));
    rig.engine.pause();
    client.waitFrames(Rig::frames(0.2));
    const int pausedAt = client.recorded();
    rig.engine.resume();
    // Playback of a file ends on its own at the end of the file, hence the longer wait of 5000 ms.
    QVERIFY(rig.log.waitForStops(1, 5000));
    // After resuming, at least 0.45 s must be heard, the remainder of a one-second file that had
    // played for about 0.3 s.
    QVERIFY(client.recorded() - pausedAt >= Rig::frames(0.45));

    // What was heard is the file from where the recording began to its end, without a gap or a
    // repeat across the pause; the last progress report is the reader closing.
    const std::vector<float> heard = nonZero(client.received(0));
    const long offset = find(expected, heard);
    QVERIFY(offset >= 0 && offset < Rig::frames(0.5));
    // The heard samples must cover exactly the rest of the file from the offset, so nothing was
    // dropped or played twice across the pause.
    QCOMPARE(heard.size(), expected.size() - static_cast<size_t>(offset));
    QVERIFY(std::equal(heard.begin(), heard.end(), expected.begin() + offset));
    QTRY_VERIFY(!rig.log.progress.isEmpty() && rig.log.progress.last() == 0.0f);
    QCOMPARE(rig.log.errors, 0);
}

void TestEngineJack::cardToFileWritesAValidWave()
{
    Rig rig;
    const QString path = rig.dir.filePath("rec.wav");
    const std::vector<float> signal = noise(kRate);
    TestJackClient client(signal);
    QVERIFY(rig.engine.setOutputFile(path));
    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QVERIFY(client.connectEngine());
    client.waitFrames(Rig::frames(0.6));
    rig.engine.stop();
    QVERIFY(rig.log.waitForStops(1));

    unsigned riff = 0;
    unsigned data = 0;
    QVERIFY(TestWave::headerSizes(path.toStdString(), &riff, &data));
    // In a 44-byte header the data size is the file size less 44 and the RIFF size is the data
    // size plus 36.
    QCOMPARE(static_cast<qint64>(data), QFileInfo(path).size() - 44);
    QCOMPARE(riff, data + 36);
    const std::vector<float> written = TestWave::read(path.toStdString());
    // Each 16-bit mono sample takes two bytes of data.
    QCOMPARE(written.size(), size_t(data / 2));
    QVERIFY(written.size() >= size_t(Rig::frames(0.5)));
    // The end of the recording is the looped input, quantised to 16 bits.
    std::vector<float> quantised;
    // The signal is put end to end twice, so the last 64 written samples are still found when they
    // straddle the point where the client's input loops.
    for (int loop = 0; loop < 2; ++loop)
        for (float v : signal)
            quantised.push_back(TestWave::quantised(v));
    QVERIFY(find(quantised, std::vector<float>(written.end() - 64, written.end())) >= 0);
}

void TestEngineJack::cardToFileKeepsTheRecordingWhenTheFileCannotGrow()
{
    Rig rig;
    const QString path = rig.dir.filePath("rec.wav");
    const std::vector<float> signal = noise(kRate);
    TestJackClient client(signal);
    // 60000 bytes less the 44 of the header leave 29978 samples, about 0.68 s at 44100 Hz.
    constexpr rlim_t kRoom = 60000;  // bytes: about 0.7 s of recording
    FileSizeLimit limit(kRoom);
    QVERIFY(limit.ok);
    QVERIFY(rig.engine.setOutputFile(path));
    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QVERIFY(client.connectEngine());
    // The run ends by itself when the file is full, and says why.
    QVERIFY(rig.log.waitForStops(1, 20000));
    // A write that passes the size limit fails with EFBIG; the engine must stop with error code 3
    // and a detail that begins with that error's text and says the recording was kept.
    QCOMPARE(rig.engine.errorCode(), 3);
    QTRY_COMPARE(rig.log.errors, 1);
    QVERIFY2(rig.engine.errorDetail().startsWith(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(rig.engine.errorDetail()));
    QVERIFY(rig.engine.errorDetail().contains(QStringLiteral("kept")));

    // What was recorded stays, with a header that tells its size.
    QVERIFY(QFileInfo::exists(path));
    unsigned riff = 0;
    unsigned data = 0;
    QVERIFY(TestWave::headerSizes(path.toStdString(), &riff, &data));
    // The data size is the payload rounded down to an even number of bytes, so the header counts
    // only whole 16-bit samples when the last write stopped part-way.
    QCOMPARE(static_cast<qint64>(data), (QFileInfo(path).size() - 44) & ~qint64(1));
    QCOMPARE(riff, data + 36);
    // More than half the allowed room must have been written before the run stopped.
    QVERIFY(QFileInfo(path).size() > qint64(kRoom) / 2);
    const std::vector<float> written = TestWave::read(path.toStdString());
    std::vector<float> quantised;
    for (int loop = 0; loop < 2; ++loop)
        for (float v : signal)
            quantised.push_back(TestWave::quantised(v));
    const std::vector<float> sound = nonZero(written);
    QVERIFY(sound.size() > 64);
    // The first 64 nonzero samples must occur somewhere in the looped, quantised input.
    QVERIFY(find(quantised, std::vector<float>(sound.begin(), sound.begin() + 64)) >= 0);
}

QTEST_GUILESS_MAIN(TestEngineJack)
#include "test_engine_jack.moc"
