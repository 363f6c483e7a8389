// The shipped virtual microphone on the test PipeWire session: trevalin-voice.conf put where the
// README tells a Debian 12 user to put it, the session restarted, speech played into the session's
// microphone, and "Trevalin voice (plugin)" recorded by a PulseAudio client holds that speech with its
// pitch moved by the configured plugin and strength.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EffectCatalogue.h"
#include "PluginIds.h"
#include "SpeechFeed.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kSessionRate = 48000;
constexpr double kPitchTolerance = 0.03;
// PulseAudio clients name the virtual microphone by its node.name.
constexpr const char* kVoiceSource = "trevalin_voice";
constexpr const char* kVoiceDescription = "Trevalin voice (plugin)";
constexpr const char* kMicrophone = "Microphone";
// What the recording may add to the speech's own longest pause, and lose of its length, in seconds.
constexpr double kGapSlack = 0.1;
// After the speech ends: the effect's block and the graph's periods still hold some of it.
constexpr int kTailMs = 500;
constexpr int kProcessMs = 30000;
// Unless asked for less, pipewire-pulse hands a recording over in fragments of 2 s, the last of which
// a stopped recorder never gets.
constexpr int kRecordLatencyMs = 50;

const QString kSessionScript = QStringLiteral(TREVALIN_SOURCE_DIR "/tests/support/pipewire_session.sh");
const QString kShippedConf = QStringLiteral(TREVALIN_SOURCE_DIR "/lv2/trevalin-voice.conf");
// The session daemons' home, whose ~/.config/pipewire they read.
const QString kSessionHome = QStringLiteral(TREVALIN_PIPEWIRE_DIR "/home");

// Runs a program to its end with the environment given; its exit status, -1 when it failed to.
int runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
             QString* output = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    const bool ended = p.waitForFinished(kProcessMs) && p.exitStatus() == QProcess::NormalExit;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ended ? p.exitCode() : -1;
}

// The session's daemons started again, as a desktop's `systemctl --user restart` does; the daemons
// find the plugins where LV2_PATH points.
bool restartSession(QString* said)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LV2_PATH", TREVALIN_LV2_PATH);
    return runToEnd("bash", {kSessionScript, "restart", TREVALIN_PIPEWIRE_DIR}, env, said) == 0;
}

QString pactl(const QStringList& arguments)
{
    QString out;
    runToEnd("pactl", arguments, QProcessEnvironment::systemEnvironment(), &out);
    return out;
}

// The configuration's plugin (a kind of the catalogue) and its strength, as the file sets them.
struct ConfiguredVoice {
    unsigned kind = EffectCatalogue::kindCount;
    int strength = 0;
};

ConfiguredVoice configuredVoice(const QString& path)
{
    QFile file(path);
    ConfiguredVoice voice;
    if (!file.open(QIODevice::ReadOnly))
        return voice;
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch plugin = QRegularExpression(R"(\bplugin\s*=\s*"([^"]+)\")").match(text);
    const QRegularExpressionMatch strength = QRegularExpression(R"("strength"\s*=\s*(-?\d+))").match(text);
    if (plugin.hasMatch() && strength.hasMatch()) {
        voice.kind = PluginIds::kindOfUri(plugin.captured(1).toUtf8().constData());
        voice.strength = strength.captured(1).toInt();
    }
    return voice;
}

// The index pactl gives a source, -1 when it lists none by that name.
int sourceIndex(const QString& name)
{
    for (const QString& line : pactl({"list", "short", "sources"}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        if (fields.size() > 1 && fields[1] == name)
            return fields[0].toInt();
    }
    return -1;
}

// How many recordings pactl lists on a source.
int recordingsOf(int source)
{
    int count = 0;
    for (const QString& line : pactl({"list", "short", "source-outputs"}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        count += fields.size() > 1 && fields[1].toInt() == source;
    }
    return count;
}

// Starts parec recording a source into a file of raw float samples at the session's rate.
bool startRecording(QProcess& recorder, const QString& source, const QString& path)
{
    recorder.start("parec", {"-d", source, "--raw", "--format=float32le", "--channels=1",
                             QStringLiteral("--rate=%1").arg(kSessionRate),
                             QStringLiteral("--latency-msec=%1").arg(kRecordLatencyMs), path});
    return recorder.waitForStarted(5000);
}

std::vector<float> recording(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// Where a signal is sounding, in 10 ms frames: from its first loud frame to its last, and the longest
// run of quiet frames between them; loud is above 5 % of the loudest frame's level.
struct Sounding {
    double seconds = 0.0;
    double longestPause = 0.0;
};

Sounding sounding(const std::vector<float>& x, int rate)
{
    const int hop = rate / 100;
    std::vector<double> level;
    for (size_t from = 0; from + hop <= x.size(); from += hop) {
        double energy = 0.0;
        for (int i = 0; i < hop; ++i)
            energy += static_cast<double>(x[from + i]) * x[from + i];
        level.push_back(std::sqrt(energy / hop));
    }
    Sounding s;
    if (level.empty())
        return s;
    const double loud = 0.05 * *std::max_element(level.begin(), level.end());
    const auto first = std::find_if(level.begin(), level.end(), [loud](double v) { return v > loud; });
    const auto last = std::find_if(level.rbegin(), level.rend(), [loud](double v) { return v > loud; }).base();
    if (first >= last)
        return s;
    s.seconds = static_cast<double>(last - first) / 100.0;
    int run = 0;
    for (auto it = first; it != last; ++it) {
        run = *it > loud ? 0 : run + 1;
        s.longestPause = std::max(s.longestPause, run / 100.0);
    }
    return s;
}

}  // namespace

class TestLv2PipeWire : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void virtualMicrophoneIsListed();
    void recordingHoldsTheSpeechMovedByTheConfiguredRatio();
};

// The README's lines for Debian 12, with the daemons' home as ~ and the shipped file as it installs.
void TestLv2PipeWire::initTestCase()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", kSessionHome);
    env.insert("CONF", kShippedConf);
    QString said;
    QVERIFY2(runToEnd("bash", {"-euc", "mkdir -p ~/.config/pipewire/pipewire.conf.d\n"
                                       "cp \"$CONF\" ~/.config/pipewire/pipewire.conf.d/"},
                      env, &said) == 0,
             qPrintable(said));
    QVERIFY2(restartSession(&said), qPrintable(said));
}

// The session goes back to how the other tests know it.
void TestLv2PipeWire::cleanupTestCase()
{
    QFile::remove(kSessionHome + "/.config/pipewire/pipewire.conf.d/trevalin-voice.conf");
    QString said;
    QVERIFY2(restartSession(&said), qPrintable(said));
}

void TestLv2PipeWire::virtualMicrophoneIsListed()
{
    QTRY_VERIFY_WITH_TIMEOUT(sourceIndex(kVoiceSource) >= 0, 5000);
    const QString sources = pactl({"list", "sources"});
    const int at = sources.indexOf(QStringLiteral("Name: %1\n").arg(kVoiceSource));
    QVERIFY2(at >= 0, qPrintable(sources));
    const QRegularExpressionMatch description = QRegularExpression("Description: ([^\n]*)").match(sources, at);
    QCOMPARE(description.captured(1), QString(kVoiceDescription));
    // The speech comes from the default source, the session's microphone.
    const QString info = pactl({"info"});
    QVERIFY2(info.contains(QStringLiteral("Default Source: %1\n").arg(kMicrophone)), qPrintable(info));
}

void TestLv2PipeWire::recordingHoldsTheSpeechMovedByTheConfiguredRatio()
{
    const ConfiguredVoice voice = configuredVoice(kShippedConf);
    QVERIFY2(EffectCatalogue::contains(voice.kind), "the configuration names no plugin of the bundle");
    const double expected = EffectCatalogue::entry(voice.kind).factor(voice.strength, kSessionRate);
    QVERIFY2(std::abs(expected - 1.0) > 3 * kPitchTolerance, "the configured voice leaves the pitch where it is");

    // The microphone is recorded beside the voice: what the session's playing does to the speech's
    // pitch (its rate matching moves it a little when the machine is busy) is in both.
    QTemporaryDir dir;
    QTRY_VERIFY_WITH_TIMEOUT(sourceIndex(kVoiceSource) >= 0, 5000);
    const int voiceSource = sourceIndex(kVoiceSource);
    const int micSource = sourceIndex(kMicrophone);
    QProcess voiceRecorder;
    QVERIFY(startRecording(voiceRecorder, kVoiceSource, dir.filePath("voice.f32")));
    QTRY_COMPARE_WITH_TIMEOUT(recordingsOf(voiceSource), 1, 5000);
    const int micRecordings = recordingsOf(micSource);
    QProcess micRecorder;
    QVERIFY(startRecording(micRecorder, kMicrophone, dir.filePath("mic.f32")));
    QTRY_COMPARE_WITH_TIMEOUT(recordingsOf(micSource), micRecordings + 1, 5000);
    SpeechFeed speech;
    QVERIFY(speech.play());
    QVERIFY2(speech.finish(), qPrintable(speech.errors()));
    QTest::qWait(kTailMs);
    for (QProcess* recorder : {&voiceRecorder, &micRecorder}) {
        recorder->terminate();
        QVERIFY(recorder->waitForFinished(5000));
    }
    const std::vector<float> recorded = recording(dir.filePath("voice.f32"));
    const std::vector<float> raw = recording(dir.filePath("mic.f32"));

    std::vector<float> original;
    int originalRate = 0;
    QVERIFY(pitchtest::readWave16(SpeechFeed::speechFile().toStdString(), original, originalRate));
    const Sounding heard = sounding(recorded, kSessionRate);
    const Sounding spoken = sounding(original, originalRate);
    QVERIFY2(heard.seconds > spoken.seconds - kGapSlack && heard.longestPause < spoken.longestPause + kGapSlack,
             qPrintable(QStringLiteral("the speech sounds for %1 s with pauses up to %2 s; recorded, for %3 s with "
                                       "pauses up to %4 s")
                            .arg(spoken.seconds)
                            .arg(spoken.longestPause)
                            .arg(heard.seconds)
                            .arg(heard.longestPause)));
    const double ratio =
        SpeechFeed::medianPitch(recorded, kSessionRate) / SpeechFeed::medianPitch(raw, kSessionRate);
    QVERIFY2(std::abs(ratio / expected - 1.0) < kPitchTolerance,
             qPrintable(QStringLiteral("pitch ratio %1 to the microphone, expected %2").arg(ratio).arg(expected)));
}

QTEST_GUILESS_MAIN(TestLv2PipeWire)
#include "test_lv2_pipewire.moc"
