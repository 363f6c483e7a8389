// trevalin-cli on a PipeWire desktop session: speech played into its microphone is recorded with
// its pitch moved, through PipeWire's ALSA side and through its JACK side (pw-jack).
#include "AudioOperations.h"
#include "CliProcess.h"
#include "ErrorMessages.h"
#include "PipeWireJackConnections.h"
#include "PipeWireNodes.h"
#include "PulseRecorder.h"
#include "SpeechFeed.h"
#include "TestWave.h"
#include "ToneProbe.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSessionRate = 48000;
constexpr int kSlider = 50;  // Time Pitch Shift: half an octave up
constexpr double kPitchTolerance = 0.05;
// Recorded from the voice source by a PulseAudio client: as close as the run's own recording.
constexpr double kVoicePitchTolerance = 0.03;
constexpr const char* kVoiceNode = "trevalin-voice";
constexpr const char* kSeconds = "4";
constexpr int kSessionQuantum = 1024;  // the period the session fixture pins

// Checks that a recording of the speech has its pitch moved as the slider asks.
void verifyPitchMoved(const std::vector<float>& recorded, int rate, double tolerance, const QString& what = QString())
{
    const double expected = std::pow(2.0, kSlider / 100.0);
    const double ratio = SpeechFeed::pitchRatio(recorded, rate);
    QVERIFY2(std::abs(ratio / expected - 1.0) < tolerance,
             qPrintable(QStringLiteral("%1 pitch ratio %2, expected %3").arg(what).arg(ratio).arg(expected)));
}

// Checks that a recording of the speech holds it, whole, with its pitch moved as the slider asks.
void verifyShiftedSpeech(const QString& path, double seconds)
{
    int rate = 0;
    const std::vector<float> recorded = TestWave::read(path.toStdString(), &rate);
    QCOMPARE(rate, kSessionRate);
    const double length = static_cast<double>(recorded.size()) / rate;
    QVERIFY2(length >= seconds && length < seconds + 0.3, qPrintable(QString::number(length)));
    verifyPitchMoved(recorded, rate, kPitchTolerance);
}

// Speech played into the microphone while trevalin-cli, with these options, records the card into a
// file with Time Pitch Shift: the file holds the speech, whole, its pitch moved.
void recordSpeechFromTheCard(CliProcess& cli, const QStringList& options)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("voz.wav");
    SpeechFeed speech;
    QVERIFY(speech.play());
    QCOMPARE(cli.run(options + QStringList{"--effect", "Time Pitch Shift", "--strength", QString::number(kSlider),
                                           "--seconds", kSeconds, "card", out}),
             0);
    QVERIFY2(speech.finish(), qPrintable(speech.errors()));
    verifyShiftedSpeech(out, QString(kSeconds).toDouble());
}

// The channels of the voice source's ports; 0 while it has none.
unsigned voiceChannels()
{
    PipeWireNodes nodes;
    const PipeWireNodes::Node* voice = nodes.list() ? nodes.find(kVoiceNode, true) : nullptr;
    return voice ? voice->channels : 0u;
}

// Whether `pw-cli ls Node` lists a node of this name.
bool nodeListed(const QString& name)
{
    QProcess ls;
    ls.start("pw-cli", {"ls", "Node"});
    ls.waitForFinished(10000);
    return QString::fromLocal8Bit(ls.readAllStandardOutput()).contains(QStringLiteral("node.name = \"%1\"").arg(name));
}

// Starts a shell command in which $CLI is the program, in the folder given; the program's settings
// folder stays the private one.
void startShell(CliProcess& cli, const QString& folder, const QString& command)
{
    QProcessEnvironment env = cli.process.processEnvironment();
    env.insert("CLI", TREVALIN_CLI);
    cli.process.setProcessEnvironment(env);
    cli.process.setWorkingDirectory(folder);
    cli.process.start("bash", {"-c", command});
    cli.process.waitForStarted();
}

// Forces the graph's period (0: back to what the session chose).
bool forceQuantum(int frames)
{
    return QProcess::execute("pw-metadata", {"-n", "settings", "0", "clock.force-quantum", QString::number(frames)}) == 0;
}

void writeSettings(const CliProcess& cli, const QString& audio)
{
    QVERIFY(QDir().mkpath(QFileInfo(cli.settingsFile()).path()));
    QFile file(cli.settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[AudioIO]\n" + audio + "SampleRate=48000\nBufferSize=512\nNmrBuffers=3\nAPINumber=3\n"
                "[Settings]\nfirstExecution=false\n").toUtf8());
}

}  // namespace

class TestCliPipeWire : public QObject {
    Q_OBJECT

public slots:
    // The remote control's announcements, latest value of each property.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface == QLatin1String("pt.kestrun.Trevalin"))
            for (auto it = changed.cbegin(); it != changed.cend(); ++it)
                announced_.insert(it.key(), it.value());
    }

private slots:
    void alsaDefaultRecordsTheMicrophone();
    void readmeJackExampleRecordsTheMicrophone();
    void jackDefaultsAreTheDesktopsSourceAndSink_data();
    void jackDefaultsAreTheDesktopsSourceAndSink();
    void storedDevicesAreFoundByName_data();
    void storedDevicesAreFoundByName();
    void periodChangesDoNotEndTheRun();
    void microphoneForOtherProgramsCarriesTheVoice_data();
    void microphoneForOtherProgramsCarriesTheVoice();
    void recordedMessageToTheMicrophone();
    void pipeWireRecordsTheMicrophone_data();
    void pipeWireRecordsTheMicrophone();
    void listDevicesShowsThePipeWireNodes_data();
    void listDevicesShowsThePipeWireNodes();
    void withoutAnApiPipeWireIsTheDefault();
    void pinnedMicrophoneThatGoesEndsTheRun();
    void remoteControlChangesTheRun();
    void controlStrengthMovesTheVoicesPitch();
    void cardRunsUnderAProcessLimit_data();
    void cardRunsUnderAProcessLimit();
    void withoutAnApiAFilePlaysOnTheSpeakers();

private:
    QVariantMap announced_;
};

void TestCliPipeWire::alsaDefaultRecordsTheMicrophone()
{
    CliProcess cli;
    recordSpeechFromTheCard(cli, {"--api", "alsa", "--input-device", "default", "--output-device", "default"});
}

// The README's example: the devices by the names --list-devices shows, the rate the server's own,
// the engine's ports connected to those devices and to nothing else.
void TestCliPipeWire::readmeJackExampleRecordsTheMicrophone()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("voz.wav");
    CliProcess list;
    QCOMPARE(list.runShell("pw-jack $CLI --api jack --list-devices"), 0);
    QVERIFY2(list.out.count("Microphone") == 1, qPrintable(list.out));
    QVERIFY2(list.out.contains(QRegularExpression(": Microphone \\(in 1, out 1\\)")), qPrintable(list.out));
    SpeechFeed speech;
    QVERIFY(speech.play());
    CliProcess cli;
    const QString command = QStringLiteral("pw-jack $CLI --api jack --input-device Microphone --output-device Speakers "
                                           "--effect \"Time Pitch Shift\" --strength %1 --seconds %2 card voz.wav")
                                .arg(kSlider)
                                .arg(kSeconds);
    startShell(cli, dir.path(), command);
    const QStringList expected = {"Trevalin:inport 0>Microphone:capture_MONO",
                                  "Trevalin:outport 0>Speakers:playback_FL",
                                  "Trevalin:outport 1>Speakers:playback_FR"};
    QTRY_COMPARE_WITH_TIMEOUT(trevalinConnections(), expected, 10000);
    QVERIFY2(cli.finish() == 0, qPrintable(cli.err));
    QVERIFY2(speech.finish(), qPrintable(speech.errors()));
    verifyShiftedSpeech(out, QString(kSeconds).toDouble());
}

// The session's "Microphone" is a remapped microphone: PipeWire's JACK lists it first, with the input
// port that feeds it. With no device named, JACK's defaults are the desktop's default source and
// sink, never that input port: a stream playing into the microphone it records from never runs.
void TestCliPipeWire::jackDefaultsAreTheDesktopsSourceAndSink_data()
{
    QTest::addColumn<bool>("remapAgain");      // another remapped microphone made the desktop's default
    QTest::addColumn<QString>("inputDevice");  // the JACK client recorded from
    QTest::newRow("the session's microphone") << false << "Microphone";
    QTest::newRow("a remapped microphone the default source") << true << "RemappedMic";
}

void TestCliPipeWire::jackDefaultsAreTheDesktopsSourceAndSink()
{
    QFETCH(bool, remapAgain);
    QFETCH(QString, inputDevice);
    QString module;
    if (remapAgain) {
        QProcess load;
        load.start("pactl", {"load-module", "module-remap-source", "source_name=remapped_mic", "master=Microphone",
                             "source_properties=device.description=RemappedMic"});
        QVERIFY(load.waitForFinished(10000) && load.exitCode() == 0);
        module = QString::fromLocal8Bit(load.readAllStandardOutput()).trimmed();
        QCOMPARE(QProcess::execute("pactl", {"set-default-source", "remapped_mic"}), 0);
    }
    const auto unload = qScopeGuard([&] {
        if (!module.isEmpty()) {
            QProcess::execute("pactl", {"set-default-source", "Microphone"});
            QProcess::execute("pactl", {"unload-module", module});
            // Gone from the graph before the next test wires its ports.
            QElapsedTimer gone;
            gone.start();
            while (nodeListed("remapped_mic") && gone.elapsed() < 5000)
                QTest::qWait(100);
        }
    });
    CliProcess list;
    QTRY_VERIFY_WITH_TIMEOUT(list.runShell("pw-jack $CLI --api jack --list-devices") == 0 &&
                                 list.out.contains(QRegularExpression(": " + inputDevice + " \\(")),
                             5000);
    const QStringList lines = list.out.split('\n', Qt::SkipEmptyParts);
    // First in the list: the microphone recorded from, with the input port that feeds it.
    QVERIFY2(lines.size() > 1 && lines[1].contains(QRegularExpression("0: " + inputDevice + " \\(in \\d, out 1\\)")),
             qPrintable(list.out));
    QVERIFY2(list.out.contains(QRegularExpression(": " + inputDevice + " \\(.*\\[default input\\]")), qPrintable(list.out));
    QVERIFY2(list.out.contains(QRegularExpression(": Speakers \\(.*\\[default output\\]")), qPrintable(list.out));

    QTemporaryDir dir;
    SpeechFeed speech;
    QVERIFY(speech.play());
    CliProcess cli;
    startShell(cli, dir.path(),
               QStringLiteral("pw-jack $CLI --api jack --effect \"Time Pitch Shift\" --strength %1 --seconds %2 card voz.wav")
                   .arg(kSlider)
                   .arg(kSeconds));
    QTRY_VERIFY_WITH_TIMEOUT(!trevalinConnections().isEmpty(), 10000);
    const QStringList connections = trevalinConnections();
    for (const QString& c : connections) {
        const QString other = c.section('>', 1);
        QVERIFY2(c.startsWith("Trevalin:inport") ? other.startsWith(inputDevice + ":capture_")
                                                 : other.startsWith("Speakers:playback_"),
                 qPrintable(connections.join(", ")));
    }
    QVERIFY2(cli.finish() == 0, qPrintable(cli.err));
    QVERIFY2(speech.finish(), qPrintable(speech.errors()));
    verifyShiftedSpeech(dir.filePath("voz.wav"), QString(kSeconds).toDouble());
}

void TestCliPipeWire::storedDevicesAreFoundByName_data()
{
    QTest::addColumn<QString>("audio");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    // The numbers point at SpeechFeed (2) and Speakers (1): the names win.
    QTest::newRow("names over moved numbers")
        << "PlayBackDeviceName=Microphone\nPlayBackDeviceId=2\nRecordDeviceName=Speakers\nRecordDeviceId=0\n" << 0
        << QString();
    QTest::newRow("a file without names")
        << "PlayBackDeviceId=0\nRecordDeviceId=1\n" << 0 << QString();
    QTest::newRow("vanished output")
        << "PlayBackDeviceName=Microphone\nPlayBackDeviceId=0\nRecordDeviceName=USB Headset\nRecordDeviceId=1\n" << 1
        << "trevalin-cli: the output device of the settings file, \"USB Headset\", is gone; choose one with "
           "--output-device (--list-devices lists them)";
    QTest::newRow("vanished input")
        << "PlayBackDeviceName=USB Mic\nPlayBackDeviceId=0\nRecordDeviceName=Speakers\nRecordDeviceId=1\n" << 1
        << "trevalin-cli: the input device of the settings file, \"USB Mic\", is gone; choose one with "
           "--input-device (--list-devices lists them)";
}

void TestCliPipeWire::storedDevicesAreFoundByName()
{
    QFETCH(QString, audio);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir dir;
    CliProcess cli;
    writeSettings(cli, audio);
    cli.process.setWorkingDirectory(dir.path());
    // Long enough for jack_lsp, slow to start on a busy machine, to see the run's connections.
    startShell(cli, dir.path(), "pw-jack $CLI --seconds 4 card rec.wav");
    if (status == 0)
        QTRY_COMPARE_WITH_TIMEOUT(trevalinConnections().filter("Microphone:capture_MONO").size(), 1, 15000);
    QVERIFY2(cli.finish() == status, qPrintable(cli.err));
    if (!said.isEmpty())
        QVERIFY2(cli.err.split('\n').contains(said), qPrintable(cli.err));
    else
        QVERIFY2(TestWave::read(dir.filePath("rec.wav").toStdString()).size() >= size_t(kSessionRate), qPrintable(cli.err));
}

// A program with other latency needs changes the graph's period mid-run, down and up: the run goes
// on to its end, the recording has its full length, and the changes are told as xruns.
void TestCliPipeWire::periodChangesDoNotEndTheRun()
{
    constexpr double kRunSeconds = 5.0;
    constexpr double kBlockSeconds = 512.0 / kSessionRate;
    QTemporaryDir dir;
    CliProcess cli;
    startShell(cli, dir.path(),
               QStringLiteral("pw-jack $CLI --api jack --input-device Microphone --output-device Speakers "
                              "--effect \"Time Pitch Shift\" --strength %1 --seconds %2 card voz.wav")
                   .arg(kSlider)
                   .arg(kRunSeconds));
    QTRY_VERIFY_WITH_TIMEOUT(!trevalinConnections().isEmpty(), 15000);
    QTest::qWait(1000);
    QVERIFY(forceQuantum(256));
    QTest::qWait(1500);
    QVERIFY(forceQuantum(2048));
    const int status = cli.finish();
    QVERIFY(forceQuantum(kSessionQuantum));
    QVERIFY2(status == 0, qPrintable(cli.err));
    QVERIFY2(cli.err.contains(QRegularExpression("trevalin-cli: [0-9]+ xruns?")), qPrintable(cli.err));
    int rate = 0;
    const std::vector<float> recorded = TestWave::read(dir.filePath("voz.wav").toStdString(), &rate);
    QCOMPARE(rate, kSessionRate);
    const double length = static_cast<double>(recorded.size()) / rate;
    // Whole blocks reach the file: the last part-block of input may be missing.
    QVERIFY2(length >= kRunSeconds - kBlockSeconds, qPrintable(QString::number(length)));
}

void TestCliPipeWire::microphoneForOtherProgramsCarriesTheVoice_data()
{
    QTest::addColumn<QStringList>("monitor");
    QTest::newRow("heard by other programs only") << QStringList();
    QTest::newRow("heard on the default output too") << QStringList{"--monitor"};
    QTest::newRow("heard on the named output too") << QStringList{"--monitor", "--output-device", "Speakers"};
}

// The README's call setup: the card's microphone in, the voice out as the source other programs
// record from, until Ctrl-C; with --monitor the user hears the same voice on the sink. The voice is
// one channel, whatever the output device has.
void TestCliPipeWire::microphoneForOtherProgramsCarriesTheVoice()
{
    QFETCH(QStringList, monitor);
    QTemporaryDir dir;
    const QString out = dir.filePath("call.wav");
    const QString heard = dir.filePath("heard.wav");
    CliProcess cli;
    cli.start(QStringList{"--api", "pipewire", "--effect", "0", "--strength", QString::number(kSlider)} + monitor +
              QStringList{"card", "mic"});
    // pw-cli answers slowly on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(nodeListed(kVoiceNode), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(voiceChannels(), 1u, 10000);
    PulseRecorder call;
    QVERIFY2(call.start(kVoiceNode, out), qPrintable(call.errors()));
    PulseRecorder speakers;
    QVERIFY2(speakers.start("Speakers.monitor", heard), qPrintable(speakers.errors()));
    SpeechFeed speech;
    QVERIFY(speech.play());
    QVERIFY2(speech.finish(), qPrintable(speech.errors()));
    QTest::qWait(500);
    QVERIFY(call.stop());
    QVERIFY(speakers.stop());
    QCOMPARE(cli.process.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(cli.process.processId()), SIGINT);
    QCOMPARE(cli.finish(), 128 + SIGINT);
    QVERIFY(!nodeListed(kVoiceNode));

    for (const QString& path : {out, heard}) {
        int rate = 0;
        const std::vector<float> recorded = TestWave::read(path.toStdString(), &rate);
        QCOMPARE(rate, kSessionRate);
        if (path == heard && monitor.isEmpty()) {
            QVERIFY(!recorded.empty());
            QVERIFY2(std::all_of(recorded.begin(), recorded.end(), [](float v) { return v == 0.0f; }),
                     "the sink plays the voice without --monitor");
            continue;
        }
        verifyPitchMoved(recorded, rate, kVoicePitchTolerance, path + ':');
        if (QTest::currentTestFailed())
            return;
    }
}

// A recorded message played into a call: the run ends with the file, and the microphone with it.
void TestCliPipeWire::recordedMessageToTheMicrophone()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("message.wav");
    // The speech three times over, so that the recording, begun once the node is there, holds most of it.
    const QString message = dir.filePath("speech.wav");
    int speechRate = 0;
    const std::vector<float> speech = TestWave::read(SpeechFeed::speechFile().toStdString(), &speechRate);
    std::vector<float> longer;
    for (int k = 0; k < 3; ++k)
        longer.insert(longer.end(), speech.begin(), speech.end());
    QVERIFY(TestWave::write(message.toStdString(), longer, speechRate));
    CliProcess cli;
    cli.start({"--api", "pipewire", "--effect", "0", "--strength", QString::number(kSlider), message, "mic"});
    QTRY_VERIFY_WITH_TIMEOUT(nodeListed(kVoiceNode), 15000);
    PulseRecorder call;
    QVERIFY2(call.start(kVoiceNode, out), qPrintable(call.errors()));
    QVERIFY2(cli.finish() == 0, qPrintable(cli.err));
    QVERIFY(call.stop());
    QVERIFY(!nodeListed(kVoiceNode));
    int rate = 0;
    const std::vector<float> recorded = TestWave::read(out.toStdString(), &rate);
    QCOMPARE(rate, kSessionRate);
    const double seconds = double(longer.size()) / speechRate;
    QVERIFY2(recorded.size() > 0.6 * seconds * rate, qPrintable(QString::number(double(recorded.size()) / rate)));
    verifyPitchMoved(recorded, rate, kVoicePitchTolerance);
}

void TestCliPipeWire::pipeWireRecordsTheMicrophone_data()
{
    QTest::addColumn<QStringList>("devices");
    QTest::newRow("the desktop's defaults") << QStringList();
    QTest::newRow("nodes by name") << QStringList{"--input-device", "Microphone", "--output-device", "Speakers"};
}

// Card to file through PipeWire's own API, at the graph's rate when none is asked for.
void TestCliPipeWire::pipeWireRecordsTheMicrophone()
{
    QFETCH(QStringList, devices);
    CliProcess cli;
    recordSpeechFromTheCard(cli, QStringList{"--api", "pipewire"} + devices);
}

void TestCliPipeWire::listDevicesShowsThePipeWireNodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--api pipewire") << QStringList{"--api", "pipewire", "--list-devices"};
    // PipeWire comes first among every API.
    QTest::newRow("every API") << QStringList{"--list-devices"};
}

// "default", then the session's sources and sinks under their node names, the defaults marked.
void TestCliPipeWire::listDevicesShowsThePipeWireNodes()
{
    QFETCH(QStringList, arguments);
    CliProcess cli;
    QCOMPARE(cli.run(arguments), 0);
    const QStringList lines = cli.out.split('\n');
    QCOMPARE(lines.value(0), QStringLiteral("PipeWire (--api pipewire):"));
    int listed = 1;
    while (listed < lines.size() && lines[listed].startsWith("  "))
        ++listed;
    const QStringList pipewire = lines.mid(1, listed - 1);
    QCOMPARE(pipewire.size(), 4);
    // First "default", which follows the desktop's defaults, then the nodes.
    QVERIFY2(pipewire.first().contains(": default (in 1, out 2) [default input, default output]"), qPrintable(cli.out));
    const QStringList expected = {": Speakers (in 0, out 2) [default output]", ": SpeechFeed (in 0, out 1)",
                                  ": Microphone (in 1, out 0) [default input]"};
    for (const QString& device : expected)
        QVERIFY2(pipewire.filter(device).size() == 1, qPrintable(cli.out));
}

// A fresh account (no settings file) and no --api: the desktop's PipeWire is used, through its
// own API, with the desktop's default devices.
void TestCliPipeWire::withoutAnApiPipeWireIsTheDefault()
{
    CliProcess cli;
    QVERIFY(!QFile::exists(cli.settingsFile()));
    recordSpeechFromTheCard(cli, {});
}

// A microphone the user named that goes away during a recording ends the run with a word, instead of
// the recording going on from another microphone; what was recorded stays.
void TestCliPipeWire::pinnedMicrophoneThatGoesEndsTheRun()
{
    QProcess load;
    load.start("pactl", {"load-module", "module-remap-source", "source_name=Headset", "master=SpeechFeed.monitor",
                         "rate=48000", "channels=1", "source_properties=device.description=Headset"});
    QVERIFY(load.waitForFinished(10000));
    const QString module = QString::fromLocal8Bit(load.readAllStandardOutput()).trimmed();
    QVERIFY2(!module.isEmpty(), qPrintable(QString::fromLocal8Bit(load.readAllStandardError())));
    QTRY_VERIFY_WITH_TIMEOUT(nodeListed("Headset"), 15000);
    QTemporaryDir dir;
    const QString out = dir.filePath("rec.wav");
    SpeechFeed speech;
    QVERIFY(speech.play());
    CliProcess cli;
    cli.start({"--api", "pipewire", "--input-device", "Headset", "--seconds", "30", "card", out});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 48000, 10000);
    QCOMPARE(QProcess::execute("pactl", {"unload-module", module}), 0);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(cli.process.waitForFinished(5000));
    QCOMPARE(cli.finish(), 1);
    CliProcess::speakEnglish();
    QVERIFY2(cli.err.contains(ErrorMessages::text(AudioOperations::DeviceLost)), qPrintable(cli.err));
    QVERIFY2(cli.err.contains("Headset"), qPrintable(cli.err));
    QVERIFY(TestWave::sizesMatchFile(out.toStdString()));
    QVERIFY(!TestWave::read(out.toStdString()).empty());
}

// trevalin-cli control during a `card mic` run: the run takes each change, the bus announces it,
// a pause lasts until play, and stop ends the run; then nothing answers.
void TestCliPipeWire::remoteControlChangesTheRun()
{
    QVERIFY(QDBusConnection::sessionBus().connect(QString(), "/pt/kestrun/Trevalin", "org.freedesktop.DBus.Properties",
                                                  "PropertiesChanged", this,
                                                  SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    CliProcess run;
    run.start({"--api", "pipewire", "--effect", "0", "--strength", QString::number(kSlider), "card", "mic"});
    QTRY_VERIFY_WITH_TIMEOUT(nodeListed(kVoiceNode), 15000);
    CliProcess control;
    QTRY_COMPARE_WITH_TIMEOUT(control.run({"control", "status"}), 0, 15000);
    // +50 with Time Pitch Shift is the shipped voice "high".
    QCOMPARE(control.out, QString("voice: high\neffect: Time Pitch Shift\nstrength: 50\nbypass: off\nstate: running\n"));

    // -50 moves the strength down by 50.
    QCOMPARE(control.run({"control", "strength", "-50"}), 0);
    QCOMPARE(control.out, QString("strength: 0\n"));
    QTRY_COMPARE(announced_.value("Strength"), QVariant(0));
    QCOMPARE(control.run({"control", "strength", "=-40"}), 0);
    QCOMPARE(control.out, QString("strength: -40\n"));
    // -40 with Time Pitch Shift is the shipped voice "deep".
    QTRY_COMPARE(announced_.value("Voice"), QVariant("deep"));
    QCOMPARE(control.run({"control", "strength", "+500"}), 0);
    QCOMPARE(control.out, QString("strength: 100\n"));
    QCOMPARE(control.run({"control", "strength", "500"}), 2);
    QVERIFY2(control.err.contains("outside -100..100"), qPrintable(control.err));
    QCOMPARE(control.run({"control", "bypass", "toggle"}), 0);
    QCOMPARE(control.out, QString("bypass: on\n"));
    QTRY_COMPARE(announced_.value("Bypass"), QVariant(true));
    QCOMPARE(control.run({"control", "voice", "nobody"}), 2);
    QVERIFY2(control.err.contains("deep, high"), qPrintable(control.err));

    QCOMPARE(control.run({"control", "pause"}), 0);
    QCOMPARE(control.out, QString("state: paused\n"));
    QTRY_COMPARE(announced_.value("State"), QVariant("paused"));
    // Paused it stays, the microphone with it, until play.
    QTest::qWait(1000);
    QCOMPARE(control.run({"control", "status"}), 0);
    QVERIFY2(control.out.contains("state: paused\n"), qPrintable(control.out));
    QVERIFY(nodeListed(kVoiceNode));
    QCOMPARE(control.run({"control", "play"}), 0);
    QTRY_COMPARE(announced_.value("State"), QVariant("running"));

    // A voice of another effect: the run goes on with it.
    QCOMPARE(control.run({"control", "voice", "hall"}), 0);
    QCOMPARE(control.out, QString("voice: hall\neffect: Schroeder\nstrength: 60\n"));
    QTRY_VERIFY_WITH_TIMEOUT(control.run({"control", "status"}) == 0 && control.out.endsWith("state: running\n"), 15000);
    QVERIFY2(control.out.contains("effect: Schroeder\n"), qPrintable(control.out));
    QCOMPARE(run.process.state(), QProcess::Running);
    // The next voice in the list, and an effect by name at its starting strength.
    QCOMPARE(control.run({"control", "voice", "next"}), 0);
    QCOMPARE(control.out, QString("voice: tuned\neffect: Cher\nstrength: 12\n"));
    QCOMPARE(control.run({"control", "effect", "warp"}), 0);
    QCOMPARE(control.out, QString("effect: Warp\nstrength: 0\n"));
    QTRY_VERIFY_WITH_TIMEOUT(control.run({"control", "status"}) == 0 && control.out.endsWith("state: running\n"), 15000);
    QCOMPARE(run.process.state(), QProcess::Running);

    QCOMPARE(control.run({"control", "stop"}), 0);
    QCOMPARE(run.finish(), 0);
    for (const char* told : {"trevalin-cli: strength 0", "trevalin-cli: bypass on", "trevalin-cli: paused",
                             "trevalin-cli: voice hall: Schroeder, strength 60"})
        QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QCOMPARE(control.run({"control", "status"}), 1);
    QVERIFY2(control.err.contains("no Trevalin is running"), qPrintable(control.err));
}

// `trevalin-cli control strength -50` twice during a `card mic` run of Time Pitch Shift +50 with a
// steady 220 Hz tone into the microphone: a call's recording of the voice holds the tone a fifth up
// (strength 50), then as it is (0), then down (-50), each change in one place of the recording.
void TestCliPipeWire::controlStrengthMovesTheVoicesPitch()
{
    constexpr double kTone = 220.0;
    QTemporaryDir dir;
    const QString tone = dir.filePath("tone.wav");
    const QString heard = dir.filePath("call.wav");
    QCOMPARE(QProcess::execute("sox", {"-n", "-r", QString::number(kSessionRate), "-b", "16", "-c", "1", tone, "synth",
                                       "60", "sine", QString::number(kTone), "vol", "0.5"}),
             0);
    CliProcess run;
    run.start({"--api", "pipewire", "--effect", "0", "--strength", QString::number(kSlider), "card", "mic"});
    QTRY_VERIFY_WITH_TIMEOUT(nodeListed(kVoiceNode), 15000);
    PulseRecorder call;
    QVERIFY2(call.start(kVoiceNode, heard), qPrintable(call.errors()));
    QProcess player;
    player.start("paplay", {"-d", SpeechFeed::kSink, tone});
    QVERIFY(player.waitForStarted(5000));
    // Each strength for a few seconds of the recording.
    QTest::qWait(3000);
    CliProcess control;
    QCOMPARE(control.run({"control", "strength", "-50"}), 0);
    QCOMPARE(control.out, QString("strength: 0\n"));
    QTest::qWait(3000);
    QCOMPARE(control.run({"control", "strength", "-50"}), 0);
    QCOMPARE(control.out, QString("strength: -50\n"));
    QTest::qWait(3000);
    QVERIFY(call.stop());
    player.kill();
    player.waitForFinished(5000);
    ::kill(static_cast<pid_t>(run.process.processId()), SIGINT);
    QCOMPARE(run.finish(), 128 + SIGINT);

    int rate = 0;
    const std::vector<float> recorded = TestWave::read(heard.toStdString(), &rate);
    QCOMPARE(rate, kSessionRate);
    // Each frame of the recording: which of the three pitches it holds (0: +50, 1: 0, 2: -50), -1
    // for none of them (a crossover), or -2 when quiet (before the tone, a gap on a busy machine).
    const double pitches[] = {kTone * std::pow(2.0, kSlider / 100.0), kTone, kTone * std::pow(2.0, -kSlider / 100.0)};
    constexpr int kFrame = 2048;
    constexpr int kHop = 1024;
    std::vector<int> labels;
    for (int at = 0; at + kFrame <= static_cast<int>(recorded.size()); at += kHop) {
        // Coarse, then fine around the coarse peak.
        const double near = toneprobe::peakFrequencyIn(recorded, at, kFrame, rate, 100.0, 400.0, 4.0);
        const double hz = toneprobe::peakFrequencyIn(recorded, at, kFrame, rate, near - 4.0, near + 4.0, 0.5);
        int label = toneprobe::level(recorded, at, kFrame, hz, rate) < 0.02 ? -2 : -1;
        for (int k = 0; k < 3 && label == -1; ++k)
            if (std::abs(hz / pitches[k] - 1.0) < 0.02)
                label = k;
        labels.push_back(label);
    }
    QString track;
    for (int label : labels)
        track += label >= 0 ? QChar('0' + label) : (label == -1 ? QChar('x') : QChar('.'));
    // The pitches come in order, each for at least a second and each begun in one place: between the
    // last frame of one and the first of the next, no more than a crossover and 100 ms.
    const int minimumFrames = rate / kHop;
    const int changeFrames = (kFrame + rate / 10) / kHop;
    int last = -1;
    int lastAt = 0;
    int count = 0;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        const int label = labels[i];
        if (label < 0)
            continue;
        QVERIFY2(label >= last, qPrintable("the pitch went back at frame " + QString::number(i) + ": " + track));
        if (label > last) {
            QVERIFY2(label == last + 1, qPrintable("a pitch is missing: " + track));
            if (last >= 0) {
                QVERIFY2(count >= minimumFrames, qPrintable("a pitch held too briefly: " + track));
                QVERIFY2(i - lastAt <= changeFrames, qPrintable("a change spread out at frame " + QString::number(i) + ": " + track));
            }
            last = label;
            count = 0;
        }
        lastAt = i;
        ++count;
    }
    QVERIFY2(last == 2 && count >= minimumFrames, qPrintable("not every pitch was heard: " + track));
}

void TestCliPipeWire::cardRunsUnderAProcessLimit_data()
{
    QTest::addColumn<QString>("run");  // the program's arguments
    QTest::addColumn<int>("limit");  // the user's processes and threads, this one's included
    QTest::addColumn<QString>("said");  // when not empty: the run fails, saying this
    // PipeWire's JACK side, as pw-jack gives it.
    const QString jack = QStringLiteral("LD_LIBRARY_PATH=/usr/lib/" TREVALIN_LIBRARY_ARCH "/pipewire-0.3/jack "
                                        "$CLI --api jack --seconds 1 card rec.wav");
    const QString record = QStringLiteral("$CLI --api pipewire --seconds 1 card rec.wav");
    const QString voice = QStringLiteral("$CLI --api pipewire --seconds 1 card mic");
    QTest::newRow("PipeWire recording, no thread at all") << record << 1 << "A thread could not be started";
    QTest::newRow("voice, no thread at all") << voice << 1 << "PipeWire: cannot set up its context";
    QTest::newRow("JACK side, no thread at all") << jack << 1 << "A thread could not be started";
    // From here on the libraries, the disk thread and the session bus each meet the limit in turn:
    // the run either does without what could not start or ends with the cause.
    for (int limit = 2; limit <= 8; ++limit) {
        QTest::addRow("PipeWire recording, %d", limit) << record << limit << "";
        QTest::addRow("voice, %d", limit) << voice << limit << "";
        QTest::addRow("JACK side, %d", limit) << jack << limit << "";
    }
}

// Card runs of an ordinary user whose process limit leaves the sound libraries no room for their
// threads: every run ends on its own, promptly, either done or failed with a message; no hidden
// file and no unfinished recording stay, and the voice source goes with the run.
void TestCliPipeWire::cardRunsUnderAProcessLimit()
{
    QFETCH(QString, run);
    QFETCH(int, limit);
    QFETCH(QString, said);
    // The limit counts the user's processes only for a user other than root; that user reaches the
    // session's socket for the length of the test.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray socket = runtime + "/pipewire-0";
    struct stat runtimeMode {};
    struct stat socketMode {};
    QCOMPARE(::stat(runtime.constData(), &runtimeMode), 0);
    QCOMPARE(::stat(socket.constData(), &socketMode), 0);
    const auto restore = qScopeGuard([&] {
        ::chmod(runtime.constData(), runtimeMode.st_mode & 07777);
        ::chmod(socket.constData(), socketMode.st_mode & 07777);
    });
    QCOMPARE(::chmod(runtime.constData(), (runtimeMode.st_mode & 07777) | 0011), 0);
    QCOMPARE(::chmod(socket.constData(), 0777), 0);

    QTemporaryDir dir;
    constexpr uid_t kUser = 4242;
    QCOMPARE(::chown(QFile::encodeName(dir.path()).constData(), kUser, kUser), 0);
    CliProcess cli;
    cli.process.setWorkingDirectory(dir.path());
    const int status = cli.runShell(
        QStringLiteral("setpriv --reuid=%1 --regid=%1 --clear-groups env HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent "
                       "bash -c 'ulimit -u %2 && exec env %3'")
            .arg(kUser)
            .arg(limit)
            .arg(QString(run).replace("$CLI", TREVALIN_CLI)),
        60000);
    if (!said.isEmpty()) {
        QCOMPARE(status, 1);
        QVERIFY2(cli.err.contains(said), qPrintable(cli.err));
    } else {
        QVERIFY2(status == 0 || status == 1, qPrintable(QString::number(status) + ": " + cli.err));
    }
    // A failure says why.
    if (status != 0)
        QVERIFY2(!cli.err.trimmed().isEmpty(), "failed without a word");

    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : left) {
        QVERIFY2(!name.startsWith('.'), qPrintable(name + " is left behind"));
        QVERIFY2(TestWave::sizesMatchFile(dir.filePath(name).toStdString()), qPrintable(name + " is unfinished"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!nodeListed(kVoiceNode), 10000);
}

// `trevalin-cli speech.wav card` on a fresh account: the speech reaches the desktop's speakers.
void TestCliPipeWire::withoutAnApiAFilePlaysOnTheSpeakers()
{
    QTemporaryDir dir;
    const QString heard = dir.filePath("speakers.wav");
    PulseRecorder speakers;
    QVERIFY2(speakers.start("Speakers.monitor", heard), qPrintable(speakers.errors()));
    CliProcess cli;
    QCOMPARE(cli.run({"--effect", "Time Pitch Shift", "--strength", QString::number(kSlider), SpeechFeed::speechFile(),
                      "card"}),
             0);
    QVERIFY(speakers.stop());
    int rate = 0;
    const std::vector<float> recorded = TestWave::read(heard.toStdString(), &rate);
    verifyPitchMoved(recorded, rate, kPitchTolerance, "speakers");
}

QTEST_GUILESS_MAIN(TestCliPipeWire)
#include "test_cli_pipewire.moc"
