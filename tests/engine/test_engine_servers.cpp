// The engine on JACK servers of the test's own: the three sound-card modes with the long-block
// effects at every period a server may choose, and a server that dies in the middle of a run.
#include "AudioOperations.h"
#include "EffectProcessor.h"
#include "EngineSignals.h"
#include "PitchSignals.h"
#include "TestJackClient.h"
#include "TestJackServer.h"
#include "TestWave.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int kRate = 44100;
constexpr unsigned kJack = 3;
constexpr int kRequested = 256;
constexpr double kRunSeconds = 0.4;
// Longest stretch of silence the effects leave in a steady voiced tone once they sound.
constexpr int kLongestGap = 256;

enum Mode { CardToCard, FileToCard, CardToFile };

// A voiced tone, as the pitch-synchronous effects expect speech.
std::vector<float> voice(int frames)
{
    return pitchtest::harmonicTone(150.0, kRate, frames, 0.2);
}

double rms(const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Checks what came out once the effect started to sound: finite, within full scale, a level like
// the input's and no gap; returns an empty text or what is wrong.
QString soundProblem(const std::vector<float>& out, double inputRms)
{
    const auto first = std::find_if(out.begin(), out.end(), [](float v) { return std::fabs(v) > 1e-3f; });
    if (first == out.end())
        return QStringLiteral("no sound at all");
    const auto last = std::find_if(out.rbegin(), out.rend(), [](float v) { return std::fabs(v) > 1e-3f; }).base();
    int quiet = 0;
    for (auto it = first; it != last; ++it) {
        if (!std::isfinite(*it) || std::fabs(*it) > 1.0f)
            return QStringLiteral("sample %1 at %2").arg(*it).arg(it - out.begin());
        quiet = std::fabs(*it) < 1e-4f ? quiet + 1 : 0;
        if (quiet > kLongestGap)
            return QStringLiteral("a gap at %1").arg(it - out.begin());
    }
    const size_t from = static_cast<size_t>(first - out.begin());
    const double level = rms(out, from, static_cast<size_t>(last - out.begin()));
    if (level < 0.2 * inputRms || level > 3.0 * inputRms)
        return QStringLiteral("level %1 against the input's %2").arg(level).arg(inputRms);
    return QString();
}

struct Engine {
    explicit Engine(unsigned effect)
    {
        processor.setKind(effect);
        engine.setEffectProcessor(&processor);
        engine.setApiNumber(kJack);
        engine.setInputDevice(0, 1);
        engine.setOutputDevice(0, 2);
        engine.setCardSampleRate(kRate);
        engine.setRequestedBlockSize(kRequested);
        engine.setBufferCount(3);
    }

    EffectProcessor processor;
    AudioOperations engine;
    EngineSignals log{&engine};
};

}  // namespace

class TestEngineServers : public QObject {
    Q_OBJECT

private slots:
    void everyPeriodCarriesTheEffect_data();
    void everyPeriodCarriesTheEffect();
    void deadServerEndsARecordingWithItsAudio();
    void deadServerLetsTheEngineGo();

private:
    bool serverAt(int period);

    std::unique_ptr<TestJackServer> server_;
    QTemporaryDir dir_;
};

bool TestEngineServers::serverAt(int period)
{
    if (server_ && server_->running() && server_->period() == period)
        return true;
    server_.reset();
    server_ = std::make_unique<TestJackServer>(TestJackServer::nameFor("p" + std::to_string(period)), kRate, period);
    return server_->start();
}

void TestEngineServers::everyPeriodCarriesTheEffect_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("mode");
    QTest::addColumn<unsigned>("effect");
    const struct {
        Mode mode;
        const char* name;
    } modes[] = {{CardToCard, "card to card"}, {FileToCard, "file to card"}, {CardToFile, "card to file"}};
    const struct {
        unsigned kind;
        const char* name;
    } effects[] = {{EffectKind::TimePitch, "Time Pitch Shift"},
                   {EffectKind::Cher, "Cher"},
                   {EffectKind::Vocoder, "Phase Vocoder"}};
    for (int period : {128, 256, 512, 1024, 2048})
        for (const auto& m : modes)
            for (const auto& e : effects)
                QTest::addRow("%d %s %s", period, m.name, e.name) << period << int(m.mode) << e.kind;
}

void TestEngineServers::everyPeriodCarriesTheEffect()
{
    QFETCH(int, period);
    QFETCH(int, mode);
    QFETCH(unsigned, effect);
    QVERIFY2(serverAt(period), server_->log().c_str());

    Engine e(effect);
    const std::vector<float> tone = voice(kRate);
    const double toneRms = rms(tone, 0, tone.size());
    const QString file = dir_.filePath(QStringLiteral("%1-%2-%3.wav").arg(period).arg(mode).arg(effect));
    const int fileFrames = static_cast<int>(kRunSeconds * kRate);
    if (mode == FileToCard) {
        QVERIFY(TestWave::write(file.toStdString(), std::vector<float>(tone.begin(), tone.begin() + fileFrames), kRate));
        QVERIFY(e.engine.setInputFile(file));
    } else if (mode == CardToFile) {
        QVERIFY(e.engine.setOutputFile(file));
    }

    TestJackClient client(mode == FileToCard ? std::vector<float>() : tone, 3.0);
    QVERIFY(client.isOpen());
    QVERIFY2(e.engine.start(), qPrintable(e.engine.errorDetail()));
    QCOMPARE(e.engine.blockInUse(), period);  // the server's period, whatever was asked for
    const int n = e.processor.blockSize();
    QVERIFY(client.connectEngine());
    if (mode == FileToCard) {
        QVERIFY(e.log.waitForStops(1, 10000));
    } else {
        client.waitFrames(static_cast<int>(kRunSeconds * kRate));
        e.engine.stop();
        QVERIFY(e.log.waitForStops(1));
    }
    QCOMPARE(e.engine.errorCode(), 0);
    QCOMPARE(e.log.errors, 0);
    const long long frames = e.engine.streamFrames();

    if (mode == CardToFile) {
        // Every whole block of the input the run took in reached the file, and only those.
        const std::vector<float> written = TestWave::read(file.toStdString());
        QCOMPARE(static_cast<long long>(written.size()), frames - frames % n);
        QVERIFY(TestWave::sizesMatchFile(file.toStdString()));
        const QString problem = soundProblem(written, toneRms);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else {
        if (mode == FileToCard) {
            // The file was played to its end and the run ended with its last block.
            QVERIFY2(frames >= fileFrames && frames <= fileFrames + 2 * n + 2 * period,
                     qPrintable(QStringLiteral("%1 frames for a file of %2").arg(frames).arg(fileFrames)));
        }
        const QString problem = soundProblem(client.received(0), toneRms);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void TestEngineServers::deadServerEndsARecordingWithItsAudio()
{
    server_.reset();
    TestJackServer server(TestJackServer::nameFor("dying"), kRate, 256);
    QVERIFY2(server.start(), server.log().c_str());
    Engine e(EffectKind::Warp);
    e.engine.setBypass(true);
    const QString file = dir_.filePath("cut.wav");
    QVERIFY(e.engine.setOutputFile(file));
    {
        TestJackClient client(voice(kRate));
        QVERIFY2(e.engine.start(), qPrintable(e.engine.errorDetail()));
        QVERIFY(client.connectEngine());
        client.waitFrames(kRate / 2);
        server.kill();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(e.log.waitForStops(1, 2000));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }
    QCOMPARE(e.engine.errorCode(), int(AudioOperations::ServerLost));
    QTRY_COMPARE(e.log.errors, 1);
    QVERIFY(!e.engine.errorDetail().isEmpty());

    // The recording holds every whole block the run took in before the server went, and says so.
    const long long frames = e.engine.streamFrames();
    const int n = e.processor.blockSize();
    QVERIFY(frames >= kRate / 2);
    const std::vector<float> written = TestWave::read(file.toStdString());
    QCOMPARE(static_cast<long long>(written.size()), frames - frames % n);
    QVERIFY(TestWave::sizesMatchFile(file.toStdString()));

    // With the server back, the same engine runs again.
    QVERIFY2(server.start(), server.log().c_str());
    QVERIFY(e.engine.setOutputFile(dir_.filePath("again.wav")));
    QVERIFY2(e.engine.start(), qPrintable(e.engine.errorDetail()));
    QTest::qWait(200);
    e.engine.stop();
    QVERIFY(e.log.waitForStops(2));
    QCOMPARE(e.engine.errorCode(), 0);
    QVERIFY(TestWave::read(dir_.filePath("again.wav").toStdString()).size() > 0);
}

void TestEngineServers::deadServerLetsTheEngineGo()
{
    server_.reset();
    TestJackServer server(TestJackServer::nameFor("dying"), kRate, 256);
    QVERIFY2(server.start(), server.log().c_str());
    QElapsedTimer clock;
    {
        auto e = std::make_unique<Engine>(EffectKind::Cher);
        QVERIFY2(e->engine.start(), qPrintable(e->engine.errorDetail()));
        QTest::qWait(300);
        e->engine.pause();
        server.kill();
        // Destroyed at once, before anything has noticed: it must not wait for the dead stream.
        clock.start();
    }
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestEngineServers)
#include "test_engine_servers.moc"
