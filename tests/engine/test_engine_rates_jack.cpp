// The engine on JACK servers at today's card rates, 48000 and 44100 Hz: card to card, files of every
// rate played to the card (converted to its rate), and card to file.
#include "AudioOperations.h"
#include "EffectProcessor.h"
#include "EngineSignals.h"
#include "JackRig.h"
#include "TestJackClient.h"
#include "TestJackServer.h"
#include "TestWave.h"
#include "ToneProbe.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPeriod = 1024;
constexpr double kToneHz = 1000.0;
constexpr float kToneLevel = 0.5f;
// A recorded sample above this belongs to the tone.
constexpr float kHeard = 0.05f;
constexpr double kToneToleranceHz = 1.0;

// The frequency of a tone from its rising zero crossings in x[from, to), interpolated between samples.
double toneFrequency(const std::vector<float>& x, int from, int to, int rate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (int i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(rate) / (last - first) : 0.0;
}

// The first heard sample and one past the last.
struct Span {
    int begin = -1;
    int end = -1;
};

Span heard(const std::vector<float>& x)
{
    Span s;
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        if (std::fabs(x[i]) > kHeard) {
            if (s.begin < 0)
                s.begin = i;
            s.end = i + 1;
        }
    }
    return s;
}

// One test server at a time, kept from row to row while the rate stays.
class ServerAtRate {
public:
    bool start(int rate)
    {
        if (server_ && server_->rate() == rate)
            return true;
        server_.reset();
        server_ = std::make_unique<TestJackServer>(TestJackServer::nameFor("rate" + std::to_string(rate)), rate, kPeriod);
        return server_->start();
    }
    QByteArray log() const { return server_ ? QByteArray::fromStdString(server_->log()) : QByteArray(); }

private:
    std::unique_ptr<TestJackServer> server_;
};

using Rig = JackRig;

}  // namespace

class TestEngineRatesJack : public QObject {
    Q_OBJECT

private slots:
    void cardToCard_data();
    void cardToCard();
    void fileToCardConvertsToTheCardRate_data();
    void fileToCardConvertsToTheCardRate();
    void cardToFileAt48000WritesA48000Wave();

private:
    ServerAtRate server_;
};

void TestEngineRatesJack::cardToCard_data()
{
    QTest::addColumn<int>("serverRate");
    QTest::newRow("48000 Hz server") << 48000;
    QTest::newRow("44100 Hz server") << 44100;
}

void TestEngineRatesJack::cardToCard()
{
    QFETCH(int, serverRate);
    QVERIFY2(server_.start(serverRate), server_.log());
    Rig rig(serverRate);
    TestJackClient client(toneprobe::sine(kToneHz, serverRate, serverRate, kToneLevel));
    QVERIFY(client.isOpen());
    QCOMPARE(client.sampleRate(), serverRate);
    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QCOMPARE(rig.engine.sampleRate(), serverRate);
    QVERIFY(client.connectEngine());
    const int from = client.recorded() + kPeriod * 4;
    client.waitFrames(serverRate / 2 + kPeriod * 4);
    const std::vector<float> out = client.received(0);
    rig.engine.stop();
    QVERIFY(rig.log.waitForStops(1));

    const int to = from + serverRate / 2;
    const double hz = toneFrequency(out, from, to, serverRate);
    QVERIFY2(std::fabs(hz - kToneHz) <= kToneToleranceHz, qPrintable(QString::number(hz)));
    QVERIFY(toneprobe::level(out, from, serverRate / 2, kToneHz, serverRate) > 0.9 * kToneLevel);
    QCOMPARE(rig.log.errors, 0);
}

void TestEngineRatesJack::fileToCardConvertsToTheCardRate_data()
{
    QTest::addColumn<int>("serverRate");
    QTest::addColumn<int>("fileRate");
    for (int server : {48000, 44100})
        for (int file : {8000, 16000, 22050, 44100, 48000})
            QTest::addRow("%d Hz file, %d Hz server", file, server) << server << file;
}

// The file holds a second of silence (while the test client connects), then a second of tone.
void TestEngineRatesJack::fileToCardConvertsToTheCardRate()
{
    QFETCH(int, serverRate);
    QFETCH(int, fileRate);
    QVERIFY2(server_.start(serverRate), server_.log());
    Rig rig(serverRate);
    const QString path = rig.dir.filePath("tone.wav");
    std::vector<float> file(static_cast<size_t>(fileRate), 0.0f);
    const std::vector<float> second = toneprobe::sine(kToneHz, fileRate, fileRate, kToneLevel);
    file.insert(file.end(), second.begin(), second.end());
    QVERIFY(TestWave::write(path.toStdString(), file, fileRate));
    QVERIFY(rig.engine.setInputFile(path));
    QCOMPARE(rig.engine.effectiveSampleRate(), serverRate);

    TestJackClient client({}, 4.0);
    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QCOMPARE(rig.engine.sampleRate(), serverRate);
    QVERIFY(client.connectEngine());
    const int connectedAt = client.recorded();
    QVERIFY(rig.log.waitForStops(1, 10000));
    QCOMPARE(rig.log.errors, 0);
    const std::vector<float> out = client.received(0);

    const Span tone = heard(out);
    QVERIFY2(tone.begin > connectedAt, "the tone began before the test client listened");
    const int length = tone.end - tone.begin;
    // A busy machine may make the run or the server miss a period now and then: each xrun, as the
    // run counts them and as the server reports them, may cost the tone up to one period more.
    const int xruns = static_cast<int>(rig.engine.xruns()) + client.xruns();
    QVERIFY2(std::abs(length - serverRate) <= kPeriod * (1 + xruns),
             qPrintable(QStringLiteral("%1 frames, %2 xruns").arg(length).arg(xruns)));
    const double hz = toneFrequency(out, tone.begin + kPeriod, tone.end - kPeriod, serverRate);
    QVERIFY2(std::fabs(hz - kToneHz) <= kToneToleranceHz, qPrintable(QString::number(hz)));
    QVERIFY(toneprobe::level(out, tone.begin + kPeriod, serverRate / 2, kToneHz, serverRate) > 0.9 * kToneLevel);
}

void TestEngineRatesJack::cardToFileAt48000WritesA48000Wave()
{
    constexpr int kRate = 48000;
    QVERIFY2(server_.start(kRate), server_.log());
    Rig rig(kRate);
    const QString path = rig.dir.filePath("gravacao.wav");
    TestJackClient client(toneprobe::sine(kToneHz, kRate, kRate, kToneLevel));
    QVERIFY(rig.engine.setOutputFile(path));
    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QVERIFY(client.connectEngine());
    client.waitFrames(kRate);
    rig.engine.stop();
    QVERIFY(rig.log.waitForStops(1));

    int rate = 0;
    const std::vector<float> written = TestWave::read(path.toStdString(), &rate);
    QCOMPARE(rate, kRate);
    unsigned riff = 0;
    unsigned data = 0;
    QVERIFY(TestWave::headerSizes(path.toStdString(), &riff, &data));
    QCOMPARE(static_cast<qint64>(data), QFileInfo(path).size() - 44);
    QCOMPARE(riff, data + 36);
    QCOMPARE(size_t(data / 2), written.size());
    const Span tone = heard(written);
    QVERIFY(tone.end - tone.begin >= kRate / 2);
    const double hz = toneFrequency(written, tone.begin, tone.end, kRate);
    QVERIFY2(std::fabs(hz - kToneHz) <= kToneToleranceHz, qPrintable(QString::number(hz)));
}

QTEST_GUILESS_MAIN(TestEngineRatesJack)
#include "test_engine_rates_jack.moc"
