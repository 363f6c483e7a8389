// The PipeWire backend on the test PipeWire session: a tone played into "Microphone" comes out of
// the sink or of the voice source (and of its monitor on the sink) whole, whatever quantum the graph
// runs at, and the session's nodes are listed by name.
#include "CopyClient.h"
#include "PipeWireBackend.h"
#include "PipeWireNodes.h"
#include "PulseRecorder.h"
#include "TestWave.h"
#include "ToneProbe.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

constexpr int kRate = 48000;
constexpr int kSessionQuantum = 1024;  // what the session fixture forces
// What the session's sink plays, recorded as its two channels play it (the first is measured).
constexpr const char* kSinkMonitor = "Speakers.monitor";
constexpr unsigned kSinkChannels = 2;
constexpr double kToneHz = 440.0;
constexpr float kToneAmplitude = 0.5f;
constexpr int kWindow = kRate / 1000;  // 1 ms
// A 1 ms stretch of the tone whose peak stays below this share of the amplitude is a gap.
constexpr double kGapShare = 0.5;
// The session's daemons and players run without real-time priority on a machine that others share:
// now and then the graph misses a cycle or two whoever its clients are. A fault of the stream
// itself (a period lost or repeated in every cycle, capture that never catches up) leaves far more.
constexpr int kGraphGlitchMs = 4 * kSessionQuantum * 1000 / kRate;

void forceQuantum(int frames)
{
    QCOMPARE(QProcess::execute("pw-metadata", {"-n", "settings", "0", "clock.force-quantum", QString::number(frames)}), 0);
}

// What a recording of the tone holds.
struct ToneRecording {
    double seconds = 0.0;  // from the tone's first to its last loud sample
    int gapMs = 0;         // milliseconds within it without the tone
    double hz = 0.0;
    double amplitude = 0.0;
};

ToneRecording measure(const std::vector<float>& x)
{
    ToneRecording r;
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::abs(v));
    if (peak <= 0.0f)
        return r;
    const auto loud = [&](float v) { return std::abs(v) > 0.5f * peak; };
    const auto first = std::find_if(x.begin(), x.end(), loud) - x.begin();
    const auto last = x.rend() - std::find_if(x.rbegin(), x.rend(), loud) - 1;
    r.seconds = double(last - first) / kRate;
    // The tone is measured in the middle of its longest stretch without gaps.
    long runStart = first, bestStart = first, bestLength = 0;
    for (auto at = first; at + kWindow <= last; at += kWindow) {
        float most = 0.0f;
        for (int i = 0; i < kWindow; ++i)
            most = std::max(most, std::abs(x[at + i]));
        if (most < kGapShare * peak) {
            ++r.gapMs;
            runStart = at + kWindow;
        } else if (at + kWindow - runStart > bestLength) {
            bestStart = runStart;
            bestLength = at + kWindow - runStart;
        }
    }
    const int length = int(std::min<long>(bestLength, kRate / 2));
    if (length < kRate / 10)
        return r;
    const int begin = int(bestStart + (bestLength - length) / 2);
    r.hz = toneprobe::peakFrequencyIn(x, begin, length, kRate, kToneHz - 10, kToneHz + 10, 0.25);
    r.amplitude = toneprobe::level(x, begin, length, r.hz, kRate);
    return r;
}

// Opens the backend, records each of `recordFrom` while the tone plays into the microphone, and
// calls `midway` every 100 ms while the tone plays with the time since it began.
void playTone(const StreamRequest& request, CopyClient& client, const QStringList& recordFrom, double toneSeconds,
              std::vector<std::vector<float>>& recorded, const std::function<void(int)>& midway = {},
              const QString& feed = QStringLiteral("SpeechFeed"))
{
    QTemporaryDir dir;
    const QString tone = dir.filePath("tone.wav");
    QVERIFY(TestWave::write(tone.toStdString(),
                            toneprobe::sine(kToneHz, kRate, int(toneSeconds * kRate), kToneAmplitude), kRate));
    PipeWireBackend backend;
    QVERIFY2(backend.open(request, client), backend.error().c_str());
    QVERIFY(backend.start());
    std::vector<std::unique_ptr<PulseRecorder>> recorders;
    for (int i = 0; i < recordFrom.size(); ++i) {
        const unsigned channels = recordFrom[i] == kSinkMonitor ? kSinkChannels : request.outputChannels;
        recorders.push_back(std::make_unique<PulseRecorder>());
        QVERIFY2(recorders.back()->start(recordFrom[i], dir.filePath(QStringLiteral("rec%1.wav").arg(i)), channels),
                 qPrintable(recorders.back()->errors()));
    }
    QTest::qWait(300);
    QProcess player;
    player.start("paplay", {"-d", feed, tone});
    QVERIFY(player.waitForStarted(5000));
    QElapsedTimer clock;
    clock.start();
    while (!player.waitForFinished(100))
        if (midway)
            midway(int(clock.elapsed()));
    QCOMPARE(player.exitCode(), 0);
    QTest::qWait(300);
    for (auto& recorder : recorders)
        QVERIFY(recorder->stop());
    backend.stop();
    backend.close();
    recorded.clear();
    for (int i = 0; i < recordFrom.size(); ++i) {
        recorded.push_back(TestWave::read(dir.filePath(QStringLiteral("rec%1.wav").arg(i)).toStdString()));
        QVERIFY2(!recorded.back().empty(), qPrintable(recordFrom[i]));
    }
}

float peakOf(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// How closely the tone's pitch and level must come through.
struct ToneTolerance {
    double hz = 1.0;
    double level = 0.1;  // share of the amplitude
};

void verifyWholeTone(const ToneRecording& r, double toneSeconds, int allowedGapMs, ToneTolerance tolerance = {})
{
    const QString said = QStringLiteral("%1 s, %2 ms of gaps, %3 Hz at %4")
                             .arg(r.seconds).arg(r.gapMs).arg(r.hz).arg(r.amplitude);
    QVERIFY2(std::abs(r.seconds - toneSeconds) < 0.02 + (allowedGapMs + kGraphGlitchMs) / 1000.0, qPrintable(said));
    QVERIFY2(r.gapMs <= allowedGapMs + kGraphGlitchMs, qPrintable(said));
    QVERIFY2(std::abs(r.hz - kToneHz) < tolerance.hz, qPrintable(said));
    QVERIFY2(std::abs(r.amplitude / kToneAmplitude - 1.0) < tolerance.level, qPrintable(said));
}

// A second microphone that repeats what is played into its own feed sink, for as long as it lives.
class SecondMicrophone {
public:
    static constexpr const char* kFeed = "OtherFeed";
    static constexpr const char* kSource = "OtherMicrophone";

    SecondMicrophone()
    {
        load({"module-null-sink", QStringLiteral("sink_name=%1").arg(kFeed), "channels=1", "rate=48000"});
        load({"module-remap-source", QStringLiteral("source_name=%1").arg(kSource),
              QStringLiteral("master=%1.monitor").arg(kFeed), "channels=1", "rate=48000"});
    }
    ~SecondMicrophone()
    {
        QProcess::execute("pactl", {"set-default-source", "Microphone"});
        for (auto m = modules_.rbegin(); m != modules_.rend(); ++m)
            QProcess::execute("pactl", {"unload-module", *m});
    }
    bool loaded() const { return modules_.size() == 2; }

private:
    void load(QStringList arguments)
    {
        QProcess pactl;
        pactl.start("pactl", QStringList{"load-module"} + arguments);
        pactl.waitForFinished(5000);
        const QString module = QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed();
        if (pactl.exitCode() == 0 && !module.isEmpty())
            modules_ << module;
    }

    QStringList modules_;
};

}  // namespace

class TestPipeWireBackend : public QObject {
    Q_OBJECT

private slots:
    void sessionNodesAreListedByName();
    void toneGoesThroughWhole_data();
    void toneGoesThroughWhole();
    void periodsFollowTheForcedQuantum();
    void defaultSourceChangeMidRun_data();
    void defaultSourceChangeMidRun();
    void voiceSourceExistsWhileOpen();
    void unknownNodesAreRefused_data();
    void unknownNodesAreRefused();
};

void TestPipeWireBackend::sessionNodesAreListedByName()
{
    PipeWireNodes nodes;
    QVERIFY2(nodes.list(), nodes.error().c_str());
    struct Expected {
        const char* name;
        bool source;
        unsigned channels;
    };
    for (const Expected& e : {Expected{"Speakers", false, 2}, Expected{"SpeechFeed", false, 1}, Expected{"Microphone", true, 1}}) {
        const PipeWireNodes::Node* node = nodes.find(e.name, e.source);
        QVERIFY2(node, e.name);
        QCOMPARE(node->description, std::string(e.name));
        QCOMPARE(node->channels, e.channels);
        QVERIFY(!nodes.find(e.name, !e.source));
    }
    QCOMPARE(nodes.defaultSource(), std::string("Microphone"));
    QCOMPARE(nodes.defaultSink(), std::string("Speakers"));
}

void TestPipeWireBackend::toneGoesThroughWhole_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("asSource");
    QTest::addColumn<unsigned>("outputChannels");
    QTest::addColumn<QString>("recordFrom");
    QTest::addColumn<bool>("monitor");
    QTest::newRow("to the named sink") << "Microphone" << "Speakers" << false << 2u << kSinkMonitor << false;
    QTest::newRow("between the defaults") << "" << "" << false << 2u << kSinkMonitor << false;
    QTest::newRow("as a microphone") << "Microphone" << "" << true << 1u << PipeWireBackend::kVoiceNodeName << false;
    QTest::newRow("as a stereo microphone") << "" << "" << true << 2u << PipeWireBackend::kVoiceNodeName << false;
    // A sink named for the voice but no monitor asked for: the sink hears nothing.
    QTest::newRow("as a microphone, no monitor") << "Microphone" << "Speakers" << true << 1u
                                                 << PipeWireBackend::kVoiceNodeName << false;
    QTest::newRow("as a microphone heard on the named sink") << "Microphone" << "Speakers" << true << 1u
                                                             << PipeWireBackend::kVoiceNodeName << true;
    QTest::newRow("as a stereo microphone heard on the default sink") << "" << "" << true << 2u
                                                                      << PipeWireBackend::kVoiceNodeName << true;
}

void TestPipeWireBackend::toneGoesThroughWhole()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(bool, asSource);
    QFETCH(unsigned, outputChannels);
    QFETCH(QString, recordFrom);
    QFETCH(bool, monitor);
    StreamRequest request;
    request.inputName = input.toStdString();
    request.outputName = output.toStdString();
    request.outputAsSource = asSource;
    request.monitor = monitor;
    request.inputChannels = 1;
    request.outputChannels = outputChannels;
    CopyClient client(1, outputChannels);
    constexpr double kSeconds = 2.0;
    // The voice is also listened for on the sink, where only its monitor may play it.
    QStringList sources{recordFrom};
    if (asSource)
        sources << kSinkMonitor;
    std::vector<std::vector<float>> recorded;
    playTone(request, client, sources, kSeconds, recorded);
    if (QTest::currentTestFailed())
        return;
    verifyWholeTone(measure(recorded[0]), kSeconds, 0);
    if (monitor)
        verifyWholeTone(measure(recorded[1]), kSeconds, 0);
    else if (asSource)
        QCOMPARE(peakOf(recorded[1]), 0.0f);
    QCOMPARE(client.periodSizes(), std::set<int>{kSessionQuantum});
    QVERIFY(!client.calledWithoutInput());
    QVERIFY2(client.calls() > kSeconds * kRate / kSessionQuantum, qPrintable(QString::number(client.calls())));
}

// The graph's period moves from 1024 to 128 and then to 2048 frames while the tone plays: the client
// is called with each, and the tone goes on. Growing the period costs one period of the new size
// while capture catches up, and another in the player's own stream into the microphone.
void TestPipeWireBackend::periodsFollowTheForcedQuantum()
{
    StreamRequest request;
    request.inputName = "Microphone";
    request.outputAsSource = true;
    request.inputChannels = 1;
    request.outputChannels = 1;
    CopyClient client(1, 1);
    constexpr double kSeconds = 3.0;
    constexpr int kSmall = 128;
    constexpr int kLarge = 2048;
    std::vector<std::vector<float>> recorded;
    int stage = 0;
    playTone(request, client, {PipeWireBackend::kVoiceNodeName}, kSeconds, recorded, [&](int ms) {
        if (stage == 0 && ms > 1000) {
            forceQuantum(kSmall);
            ++stage;
        } else if (stage == 1 && ms > 2000) {
            forceQuantum(kLarge);
            ++stage;
        }
    });
    forceQuantum(kSessionQuantum);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stage, 2);
    QCOMPARE(client.periodSizes(), (std::set<int>{kSmall, kSessionQuantum, kLarge}));
    // In the order they were forced.
    QCOMPARE(client.periodSize(0), kSessionQuantum);
    QCOMPARE(client.periodSize(client.calls() - 1), kLarge);
    const int allowedGapMs = 2 * kLarge * 1000 / kRate + 1;
    // The player's stream re-times itself at each change, and what reaches the microphone may jump
    // in phase without a gap (the client's input shows the same jumps as the recording): the pitch
    // is measured across one such jump at worst.
    verifyWholeTone(measure(recorded[0]), kSeconds, allowedGapMs, ToneTolerance{0.01 * kToneHz, 0.5});
    // Capture held one old period when the graph asked for a larger one.
    QVERIFY(client.xruns() >= 1);
}

void TestPipeWireBackend::defaultSourceChangeMidRun_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("hearsTheNewDefault");
    QTest::newRow("following the default") << "" << true;
    QTest::newRow("pinned to Microphone") << "Microphone" << false;
}

// The desktop's default source changes while the stream runs; a tone is then played into the new
// default only: a stream that follows the default carries it, one pinned to a node does not.
void TestPipeWireBackend::defaultSourceChangeMidRun()
{
    QFETCH(QString, input);
    QFETCH(bool, hearsTheNewDefault);
    SecondMicrophone second;
    QVERIFY(second.loaded());
    StreamRequest request;
    request.inputName = input.toStdString();
    request.outputName = "Speakers";
    CopyClient client(1, request.outputChannels);
    constexpr double kSeconds = 1.5;
    std::vector<std::vector<float>> recorded;
    bool switched = false;
    playTone(request, client, {kSinkMonitor}, kSeconds, recorded, [&](int) {
        if (!switched)
            switched = QProcess::execute("pactl", {"set-default-source", SecondMicrophone::kSource}) == 0;
    }, SecondMicrophone::kFeed);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(switched);
    const ToneRecording r = measure(recorded[0]);
    if (hearsTheNewDefault) {
        // The move to the new source may take the tone's first periods.
        QVERIFY2(r.seconds > kSeconds - 0.3, qPrintable(QString::number(r.seconds)));
        QVERIFY2(std::abs(r.hz - kToneHz) < 1.0, qPrintable(QString::number(r.hz)));
    } else {
        QCOMPARE(peakOf(recorded[0]), 0.0f);
    }
}

void TestPipeWireBackend::voiceSourceExistsWhileOpen()
{
    StreamRequest request;
    request.outputAsSource = true;
    request.outputChannels = 1;
    CopyClient client(1, 1);
    PipeWireNodes nodes;
    {
        PipeWireBackend backend;
        QVERIFY2(backend.open(request, client), backend.error().c_str());
        QVERIFY(nodes.list());
        const PipeWireNodes::Node* voice = nodes.find(PipeWireBackend::kVoiceNodeName, true);
        QVERIFY(voice);
        QCOMPARE(voice->description, std::string(PipeWireBackend::kVoiceDescription));
        // Its ports come once the session has settled its format.
        const auto voiceChannels = [&] {
            nodes.list();
            const PipeWireNodes::Node* n = nodes.find(PipeWireBackend::kVoiceNodeName, true);
            return n ? n->channels : 0u;
        };
        QTRY_COMPARE_WITH_TIMEOUT(voiceChannels(), 1u, 3000);
        // The session keeps its own default source.
        QCOMPARE(nodes.defaultSource(), std::string("Microphone"));
        // One voice at a time: a second one would shadow the first under the same name.
        PipeWireBackend second;
        CopyClient other(1, 1);
        QVERIFY(!second.open(request, other));
        QVERIFY2(second.error().find(PipeWireBackend::kVoiceNodeName) != std::string::npos, second.error().c_str());
    }
    QVERIFY(nodes.list());
    QVERIFY(!nodes.find(PipeWireBackend::kVoiceNodeName, true));
}

void TestPipeWireBackend::unknownNodesAreRefused_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("monitoredVoice");
    QTest::addColumn<QString>("said");
    QTest::newRow("no such source") << "USB Mic" << "Speakers" << false << "no PipeWire source is named \"USB Mic\"";
    QTest::newRow("a sink as the source") << "Speakers" << "Speakers" << false
                                          << "no PipeWire source is named \"Speakers\"";
    QTest::newRow("no such sink") << "Microphone" << "USB Headset" << false
                                  << "no PipeWire sink is named \"USB Headset\"";
    QTest::newRow("no such sink for the voice's monitor") << "Microphone" << "USB Headset" << true
                                                           << "no PipeWire sink is named \"USB Headset\"";
    QTest::newRow("a source as the voice's monitor") << "Microphone" << "Microphone" << true
                                                      << "no PipeWire sink is named \"Microphone\"";
}

void TestPipeWireBackend::unknownNodesAreRefused()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(bool, monitoredVoice);
    QFETCH(QString, said);
    StreamRequest request;
    request.inputName = input.toStdString();
    request.outputName = output.toStdString();
    request.outputAsSource = monitoredVoice;
    request.monitor = monitoredVoice;
    CopyClient client(1, 2);
    PipeWireBackend backend;
    QVERIFY(!backend.open(request, client));
    QCOMPARE(QString::fromStdString(backend.error()), said);
    QVERIFY(!backend.isOpen());
}

QTEST_GUILESS_MAIN(TestPipeWireBackend)
#include "test_pipewire_backend.moc"
