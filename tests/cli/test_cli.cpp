// trevalin-cli end to end on files: usage errors, engine errors with their causes, a bypassed run,
// a short file and the stop signals.
#include "CliFiles.h"
#include "CliProcess.h"
#include "EffectCatalogue.h"
#include "ErrorMessages.h"
#include "TestWave.h"

#include <QtTest>

#include <csignal>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A sine of step radians per sample under a slow cosine swell, with a peak of 0.7; the default
// step at 22050 Hz is about 175 Hz.
std::vector<float> tone(int frames, float step = 0.05f)
{
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] = 0.7f * std::sin(step * i) * std::cos(0.001f * i);
    return s;
}

// Overwrites `bytes` little-endian bytes of the file at offset with value.
bool patch(const QString& path, qint64 offset, quint32 value, int bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset))
        return false;
    // All four bytes of value are laid out least significant first, and only the first `bytes` are
    // written: 10000 gives 0x10 0x27 0x00 0x00.
    char le[4];
    for (int i = 0; i < 4; ++i)
        le[i] = static_cast<char>(value >> (8 * i));
    // True only when the file opened, the seek succeeded and every byte was written.
    return f.write(le, bytes) == bytes;
}

}  // namespace

// QtTest runs these slots in declaration order after initTestCase(). The files initTestCase()
// makes are therefore there for every test, and all tests share the one temporary folder.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void badUsageExitsWithTwo_data();
    void badUsageExitsWithTwo();
    void everyEffectTakesItsWholeScale();
    void engineErrorsExitWithOne_data();
    void engineErrorsExitWithOne();
    void bypassReproducesTheInput();
    void effectRunKeepsTheLength();
    void stopSignalsStopAndRemoveTheOutput_data();
    void stopSignalsStopAndRemoveTheOutput();
    void shortFileIsReadToItsEndWithAWarning();
    void listDevicesWithoutDevicesSaysSo();
    void controlWithNothingRunning_data();
    void controlWithNothingRunning();
    void storedApiNotBuiltInIsReplaced();
    void destinationNamesThatNameNoFormatAreBadUsage_data();
    void destinationNamesThatNameNoFormatAreBadUsage();
    void sourcesAreReadByTheirContent_data();
    void sourcesAreReadByTheirContent();
    void unsupportedFormatIsToldInTheLanguage_data();
    void unsupportedFormatIsToldInTheLanguage();
    void messagesFollowTheLanguage_data();
    void messagesFollowTheLanguage();
    void everyLineIsTranslated_data();
    void everyLineIsTranslated();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // No PipeWire session, no JACK server of the name asked for, and an ALSA set-up without a
    // default device; false when that could not be arranged.
    bool withoutSoundServers(CliProcess& cli);
    // Lives as long as the test object, so in.wav, long.wav, the batch folder and the other files
    // stay between slots and rows.
    QTemporaryDir dir_;
};

void TestCli::initTestCase()
{
    // Makes ErrorMessages::text() in this process English, to match the English the child
    // processes are asked for.
    CliProcess::speakEnglish();
    // 20000 frames at 22050 Hz; later tests compare output lengths with that count.
    QVERIFY(TestWave::write(path("in.wav").toStdString(), tone(20000), 22050));
    // A symbolic link to /dev/full, for a destination that is a device behind a link.
    QVERIFY(QFile::link("/dev/full", path("full.wav")));
    // A second name for the same file, for the same-file check, which must see through names.
    QCOMPARE(::link(qPrintable(path("in.wav")), qPrintable(path("hard-link.wav"))), 0);
    // A FIFO as a source, which a plain open for reading would wait on.
    QCOMPARE(::mkfifo(qPrintable(path("fifo.wav")), 0600), 0);
    // Formats no reader takes: 0 bits, 0 channels, a rate of 0.
    const struct {
        const char* name;
        qint64 offset;
        quint32 value;
        int bytes;
    } refused[] = {{"bits0.wav", 34, 0, 2}, {"channels0.wav", 22, 0, 2}, {"rate0.wav", 24, 0, 4}};
    for (const auto& r : refused) {
        QVERIFY(TestWave::write(path(r.name).toStdString(), tone(1000), 22050));
        QVERIFY(patch(path(r.name), r.offset, r.value, r.bytes));
    }
}

// Each row's complaint need only occur somewhere in standard error.
void TestCli::badUsageExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    const QString in = path("in.wav");
    const QString out = path("out.wav");
    QTest::newRow("unknown effect") << QStringList{"--effect", "Chorus", in, out} << "unknown effect";
    // Index 7 is refused with the same words as an unknown name.
    QTest::newRow("effect index") << QStringList{"--effect", "7", in, out} << "unknown effect";
    // Each strength is one step outside the range its complaint names: Cher 1..12, effect 3
    // 0..100, Warp -100..100.
    QTest::newRow("Cher strength 0") << QStringList{"--effect", "Cher", "--strength", "0", in, out} << "1..12";
    QTest::newRow("Schroeder strength -1") << QStringList{"--effect", "3", "--strength", "-1", in, out} << "0..100";
    QTest::newRow("Warp strength 101") << QStringList{"--effect", "warp", "--strength", "101", in, out} << "-100..100";
    QTest::newRow("strength text") << QStringList{"--strength", "lots", in, out} << "--strength";
    // Digits followed by text are refused whole rather than read as 50; the expected complaint is
    // the full line.
    QTest::newRow("strength with a unit") << QStringList{"--effect", "Cher", "--strength", "50abc", in, out}
                                          << "--strength: 50abc is not a number from 1 to 12 for Cher";
    QTest::newRow("buffer not offered") << QStringList{"--buffer", "300", in, out} << "--buffer";
    QTest::newRow("volume") << QStringList{"--volume", "101", in, out} << "--volume";
    // 7999 and 48001 sit one below and one above the 8000 to 48000 that the next row's complaint
    // names.
    QTest::newRow("rate") << QStringList{"--rate", "7999", "card", out} << "--rate";
    QTest::newRow("rate above 48000") << QStringList{"--rate", "48001", "card", out} << "8000 to 48000";
    QTest::newRow("api") << QStringList{"--api", "oss", in, out} << "--api";
    QTest::newRow("seconds negative") << QStringList{"--seconds", "-1", "card", out} << "--seconds";
    // --seconds applies only to a card source, so a file source is refused.
    QTest::newRow("seconds with a file") << QStringList{"--seconds", "2", in, out} << "card source";
    QTest::newRow("missing value") << QStringList{in, out, "--effect"} << "needs a value";
    QTest::newRow("unknown option") << QStringList{"--loud", in, out} << "unknown option";
    QTest::newRow("one path") << QStringList{in} << "SOURCE";
    QTest::newRow("stream to the card") << QStringList{"-", "card"} << "not the card";
    // The mic is accepted only as a PipeWire destination: it is refused as a source, under JACK,
    // when fed from a stream, and in a batch.
    QTest::newRow("mic as the source") << QStringList{"--api", "pipewire", "mic", out} << "\"mic\" is a DESTINATION";
    QTest::newRow("mic under JACK") << QStringList{"--api", "jack", "card", "mic"} << "it needs PipeWire";
    QTest::newRow("stream to the mic") << QStringList{"--api", "pipewire", "-", "mic"} << "not the card";
    QTest::newRow("mic into a batch") << QStringList{"--output-dir", path("batch"), in, "mic"} << "not \"mic\"";
    // --monitor is refused alike for a card destination, a file source and a batch.
    QTest::newRow("monitor of the card") << QStringList{"--monitor", "card", "card"} << "--monitor applies to";
    QTest::newRow("monitor of a file") << QStringList{"--api", "pipewire", "--monitor", in, out} << "--monitor applies to";
    QTest::newRow("monitor of a batch") << QStringList{"--monitor", "--output-dir", path("batch"), in} << "--monitor applies to";
    QTest::newRow("card into a batch") << QStringList{"--output-dir", path("batch"), in, "card"} << "not \"card\"";
    QTest::newRow("stream into a batch") << QStringList{"--output-dir", path("batch"), "-"} << "not \"-\"";
    QTest::newRow("batch without sources") << QStringList{"--output-dir", path("batch")} << "SOURCE files";
    QTest::newRow("jobs without a batch") << QStringList{"--jobs", "2", in, out} << "--output-dir";
    QTest::newRow("no jobs") << QStringList{"--jobs", "0", "--output-dir", path("batch"), in} << "--jobs";
    // The destination's format and samples.
    QTest::newRow("bits 12") << QStringList{"--bits", "12", in, out} << "--bits: 12 is not 16, 24 or float";
    QTest::newRow("bits without value") << QStringList{in, out, "--bits"} << "needs a value";
    QTest::newRow("float into FLAC") << QStringList{"--bits", "float", in, path("out.flac")} << "--bits float applies to a WAVE";
    QTest::newRow("24 bits into MP3") << QStringList{"--bits", "24", in, path("out.mp3")} << "--bits 24 applies to a WAVE or FLAC";
    QTest::newRow("24 bits into an Opus stream")
        << QStringList{"--bits", "24", "--format", "opus", in, "-"} << "--bits 24 applies to a WAVE or FLAC";
    QTest::newRow("float into a batch of Ogg")
        << QStringList{"--bits", "float", "--output-format", "ogg", "--output-dir", path("batch"), in} << "WAVE destination only";
    QTest::newRow("format m4a") << QStringList{"--format", "m4a", in, "-"} << "--format: m4a is not wav, flac, ogg, opus or mp3";
    QTest::newRow("format empty") << QStringList{"--format", "", in, "-"} << "is not wav, flac, ogg, opus or mp3";
    QTest::newRow("format of a file") << QStringList{"--format", "flac", in, out} << "--format applies to standard output";
    QTest::newRow("format of a batch") << QStringList{"--format", "flac", "--output-dir", path("batch"), in} << "--format applies";
    QTest::newRow("output format aac") << QStringList{"--output-format", "aac", "--output-dir", path("batch"), in}
                                       << "--output-format: aac is not wav";
    QTest::newRow("output format without a batch") << QStringList{"--output-format", "flac", in, out}
                                                   << "--output-format applies to a batch";
    QTest::newRow("mix of the card") << QStringList{"--mix", "card", out} << "--mix applies";
    QTest::newRow("bits of a recording") << QStringList{"--bits", "24", "card", out} << "--bits applies";
}

// Every row exits with 2, prints the usage line along with its complaint, and leaves no output
// file.
void TestCli::badUsageExitsWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    CliProcess cli;
    QCOMPARE(cli.run(arguments), 2);
    QVERIFY2(cli.err.contains(complaint), qPrintable(cli.err));
    QVERIFY(cli.err.contains("Usage: trevalin-cli"));
    QVERIFY(!QFileInfo::exists(path("out.wav")));
}

// Each effect, named in any case or by index, takes both ends of the window's slider and is refused
// one step beyond them.
void TestCli::everyEffectTakesItsWholeScale()
{
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const EffectEntry& effect = EffectCatalogue::entry(kind);
        const QString name = QString::fromLatin1(effect.name);
        const SliderScale& scale = effect.scale;
        for (int v : {scale.min, scale.max}) {
            CliProcess cli;
            // A lower-case name with --print-preset; the preset printed must carry the catalogue's
            // spelling and the value given.
            QCOMPARE(cli.run({"--effect", name.toLower(), "--strength", QString::number(v), "--print-preset"}), 0);
            QVERIFY2(cli.out.contains(QStringLiteral("effect=%1\nstrength=%2\n").arg(name).arg(v)), qPrintable(cli.out));
        }
        for (int v : {scale.min - 1, scale.max + 1}) {
            CliProcess cli;
            // Beyond the scale, with the effect now named by index, the exit status is 2 and the
            // complaint gives the range and the name.
            QCOMPARE(cli.run({"--effect", QString::number(kind), "--strength", QString::number(v), "--print-preset"}), 2);
            const QString complaint = QStringLiteral("is outside %1..%2 for %3").arg(scale.min).arg(scale.max).arg(name);
            QVERIFY2(cli.err.contains(complaint), qPrintable(cli.err));
        }
    }
}

void TestCli::engineErrorsExitWithOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("detail");  // the second line, the cause in the system's words
    const QString in = path("in.wav");
    const QString out = path("out.wav");
    // dir/./in.wav is in.wav under another spelling. Both same-file rows expect code 11, and no
    // second line is checked for them.
    QTest::newRow("same file") << QStringList{in, dir_.path() + "/./in.wav"} << 11 << "";
    QTest::newRow("same file, hard link") << QStringList{in, path("hard-link.wav")} << 11 << "";
    // Source faults expect code 2 and destination faults code 14; detail is matched against the
    // last line of standard error.
    QTest::newRow("missing input") << QStringList{path("none.wav"), out} << 2 << "No such file or directory";
    QTest::newRow("FIFO input") << QStringList{path("fifo.wav"), out} << 2 << "not a regular file";
    QTest::newRow("0 bits") << QStringList{path("bits0.wav"), out} << 2 << "0 bits per sample";
    QTest::newRow("0 channels") << QStringList{path("channels0.wav"), out} << 2 << "0 channels";
    QTest::newRow("rate 0") << QStringList{path("rate0.wav"), out} << 2 << "a sample rate of 0 Hz";
    QTest::newRow("no output folder") << QStringList{in, path("no/out.wav")} << 14 << "No such file or directory";
    QTest::newRow("device behind a link") << QStringList{in, path("full.wav")} << 14 << "not a regular file";
}

void TestCli::engineErrorsExitWithOne()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, detail);
    CliProcess cli;
    // A FIFO would block the open for ever: every refusal is prompt.
    QCOMPARE(cli.run(arguments, 10000), 1);
    // Empty lines are dropped so that first() and last() are the first and last lines of text.
    const QStringList lines = cli.err.split('\n', Qt::SkipEmptyParts);
    // Only the first line of the code's message is compared. It is English here because of
    // speakEnglish() and the child's LC_MESSAGES.
    QVERIFY2(!lines.isEmpty() && lines.first() == ErrorMessages::text(code).split('\n').first(), qPrintable(cli.err));
    if (!detail.isEmpty())
        QVERIFY2(lines.last().contains(detail), qPrintable(cli.err));
    QVERIFY(!QFileInfo::exists(path("out.wav")));
    // Neither the source behind another name nor the user's link to the full disk is touched.
    QCOMPARE(TestWave::read(path("in.wav").toStdString()).size(), size_t(20000));
    QVERIFY(QFileInfo(path("full.wav")).isSymLink());
    QVERIFY(QFileInfo::exists("/dev/full"));
}

void TestCli::bypassReproducesTheInput()
{
    CliProcess cli;
    const QString out = path("bypass.wav");
    // --bypass with an effect and a strength set: the output must still carry the input's samples.
    QCOMPARE(cli.run({"--quiet", "--effect", "Phase Vocoder", "--strength", "80", "--bypass", path("in.wav"), out}), 0);
    const std::vector<float> expected = TestWave::read(path("in.wav").toStdString());
    int rate = 0;
    const std::vector<float> written = TestWave::read(out.toStdString(), &rate);
    // The sample rate of the source is kept.
    QCOMPARE(rate, 22050);
    QCOMPARE(written.size(), expected.size());
    // Each sample may differ by one 16-bit step, 1/32767, plus a little for float rounding.
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY(std::fabs(written[i] - expected[i]) <= 1.0f / 32767.0f + 1e-7f);
}

void TestCli::effectRunKeepsTheLength()
{
    CliProcess cli;
    const QString out = path("warp.wav");
    // Warp, by index 2, at -60 with a 1024 buffer.
    QCOMPARE(cli.run({"--effect", "2", "--strength", "-60", "--buffer", "1024", path("in.wav"), out}), 0);
    const std::vector<float> written = TestWave::read(out.toStdString());
    // Exactly the input's 20000 frames, but not the same samples.
    QCOMPARE(written.size(), size_t(20000));
    const std::vector<float> expected = TestWave::read(path("in.wav").toStdString());
    QVERIFY(written != expected);
}

void TestCli::stopSignalsStopAndRemoveTheOutput_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestCli::stopSignalsStopAndRemoveTheOutput()
{
    QFETCH(int, signal);
    const QString in = path("long.wav");
    // A 60 s file at 44100 Hz, made by the first row and reused by the others.
    if (!QFileInfo::exists(in))
        QVERIFY(TestWave::write(in.toStdString(), tone(44100 * 60), 44100));
    const QString out = path("long-out.wav");
    CliProcess cli;
    cli.start({"--quiet", "--effect", "Warp", in, out});
    // Waits up to 20 s for the hidden part file, so the signal arrives while the output is being
    // written.
    QTRY_VERIFY_WITH_TIMEOUT(!CliFiles::partOf(out).isEmpty(), 20000);
    ::kill(static_cast<pid_t>(cli.process.processId()), signal);
    // 128 + signal comes only from a normal exit, so the program must handle the signal and exit
    // itself; a death by signal would give CrashExit and -1 from finish(). SIGTERM, 15, gives 143.
    QCOMPARE(cli.finish(), 128 + signal);
    // Neither the destination nor the part file remains.
    QVERIFY(!QFileInfo::exists(out));
    QVERIFY(CliFiles::partOf(out).isEmpty());
}

void TestCli::shortFileIsReadToItsEndWithAWarning()
{
    const QString in = path("short.wav");
    // 3000 frames actually written.
    QVERIFY(TestWave::write(in.toStdString(), tone(3000), 22050));
    QVERIFY(patch(in, 40, 2 * 5000, 4));  // the data chunk claims 5000 samples
    const QString out = path("short-out.wav");
    CliProcess cli;
    // Bypassed, so only reading the short file is under test.
    QCOMPARE(cli.run({"--quiet", "--bypass", in, out}), 0);
    // The run reads the 3000 frames there are and stops with success.
    QCOMPARE(TestWave::read(out.toStdString()).size(), size_t(3000));
    const QStringList lines = cli.err.split('\n', Qt::SkipEmptyParts);
    // Exactly one line on standard error, which must say warning and name the source.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains("warning") && lines.first().contains(in), qPrintable(cli.err));
}

bool TestCli::withoutSoundServers(CliProcess& cli)
{
    // An empty ALSA configuration file, which leaves ALSA no default device.
    const QString emptyConfig = path("asound.conf");
    QFile config(emptyConfig);
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.close();
    QProcessEnvironment env = cli.process.processEnvironment();
    // JACK is pointed at a server name that nothing runs and told not to start one.
    env.insert("JACK_DEFAULT_SERVER", "trevalin-no-such-server");
    env.insert("JACK_NO_START_SERVER", "1");
    env.insert("ALSA_CONFIG_PATH", emptyConfig);
    // PipeWire finds no session: its runtime folder variable is removed and XDG_RUNTIME_DIR points
    // at a folder that does not exist.
    env.remove("PIPEWIRE_RUNTIME_DIR");
    env.insert("XDG_RUNTIME_DIR", path("no-session"));
    cli.process.setProcessEnvironment(env);
    // False only when the empty configuration file could not be created.
    return true;
}

// No sound server and an ALSA set-up without a default device: only sound cards the kernel shows can
// still appear.
void TestCli::listDevicesWithoutDevicesSaysSo()
{
    CliProcess cli;
    QVERIFY(withoutSoundServers(cli));
    const int status = cli.run({"--list-devices"});
    // JACK lists no devices here in either case, and ALSA's heading is printed either way.
    QVERIFY2(cli.out.contains("Jack (--api jack):\n  no devices\n"), qPrintable(cli.out));
    QVERIFY2(cli.out.contains("ALSA (--api alsa):\n"), qPrintable(cli.out));
    // Whether the kernel shows any sound card decides the rest. With none, the exit is 1, the ALSA
    // list is empty and the program hints at starting a server or running aplay -l. With one or
    // more, the exit is 0 and a first numbered ALSA device is listed.
    if (QDir("/dev/snd").entryList({"controlC*"}, QDir::System).isEmpty()) {
        QCOMPARE(status, 1);
        QVERIFY2(cli.out.contains("ALSA (--api alsa):\n  no devices\n"), qPrintable(cli.out));
        QVERIFY2(cli.err.contains("trevalin-cli: no audio devices found. Start a PipeWire session or a JACK server"), qPrintable(cli.err));
        QVERIFY2(cli.err.contains("aplay -l"), qPrintable(cli.err));
    } else {
        QCOMPARE(status, 0);
        QVERIFY2(cli.out.contains("ALSA (--api alsa):\n  0: "), qPrintable(cli.out));
    }
}

void TestCli::controlWithNothingRunning_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("bus");  // a session bus that nobody else is on, else none at all
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The same message whether there is no bus or a bus with nobody on it, and for a query or a
    // change alike.
    const QString nobody = "trevalin-cli: control: no Trevalin is running (nothing answers on the session bus as "
                           "pt.kestrun.Trevalin)\n";
    QTest::newRow("status, no bus") << QStringList{"control", "status"} << false << 1 << nobody;
    QTest::newRow("status, nobody on the bus") << QStringList{"control", "status"} << true << 1 << nobody;
    QTest::newRow("a change, nobody on the bus") << QStringList{"control", "bypass", "toggle"} << true << 1 << nobody;
    // Usage faults of control exit with 2 as elsewhere; extra words are echoed inside quotes.
    QTest::newRow("no command") << QStringList{"control"} << true << 2 << "Usage: trevalin-cli control COMMAND";
    QTest::newRow("unknown command") << QStringList{"control", "volume", "3"} << true << 2
                                     << "unknown command \"volume 3\"";
    QTest::newRow("a value too many") << QStringList{"control", "pause", "now"} << true << 2
                                      << "unknown command \"pause now\"";
}

// trevalin-cli control with no Trevalin to talk to: a clear message and a status a script can test.
void TestCli::controlWithNothingRunning()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, bus);
    QFETCH(int, status);
    QFETCH(QString, message);
    CliProcess cli;
    QProcessEnvironment env = cli.process.processEnvironment();
    const QString socket = path("bus");
    QProcess daemon;
    if (bus) {
        // A private session bus on a socket in the temporary folder.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--address=unix:path=" + socket});
        QVERIFY(daemon.waitForStarted());
        // The socket file appears once the daemon listens; waiting for it keeps the run from
        // finding no bus at all.
        QTRY_VERIFY(QFileInfo::exists(socket));
    }
    // Set in both cases. Without a daemon the address names a socket nothing listens on, so no
    // session bus from outside the test is reached.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket);
    cli.process.setProcessEnvironment(env);
    QCOMPARE(cli.run(arguments), status);
    QVERIFY2(cli.err.contains(message), qPrintable(cli.err));
    // Nothing at all on standard output.
    QCOMPARE(cli.out, QString());
    if (bus) {
        daemon.terminate();
        QVERIFY(daemon.waitForFinished());
        // The socket file is removed so that a later row with a bus does not find the old file and
        // run before its own daemon listens.
        QFile::remove(socket);
    }
}

// A settings file from a build for another system names an API this build lacks: the first API that
// answers stands in for it (no server here: ALSA), and one line says so before anything else.
void TestCli::storedApiNotBuiltInIsReplaced()
{
    CliProcess cli;
    QVERIFY(withoutSoundServers(cli));
    // Creates the settings file's folder inside the private configuration folder.
    QVERIFY(QDir().mkpath(QFileInfo(cli.settingsFile()).path()));
    QFile file(cli.settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An APINumber that this build lacks, and a device name that belongs to that other API.
    file.write("[AudioIO]\nAPINumber=6\nRecordDeviceName=Speakers\n[Settings]\nfirstExecution=false\n");
    file.close();
    // A 0.2 s recording from the card, so an audio API must be chosen.
    const int status = cli.run({"--quiet", "--seconds", "0.2", "card", path("rec.wav")});
    const QStringList lines = cli.err.split('\n', Qt::SkipEmptyParts);
    // The very first line of standard error, before anything ALSA's library may print.
    QVERIFY2(lines.value(0) == "trevalin-cli: the settings file's audio API WINDOWS_DS (APINumber=6) is not in this "
                               "build; using ALSA",
             qPrintable(cli.err));
    // The file's devices belong to the other API: ALSA's default ones are looked for.
    if (QDir("/dev/snd").entryList({"controlC*"}, QDir::System).isEmpty()) {
        // Without sound cards the run fails for want of an output device.
        QCOMPARE(status, 1);
        // (ALSA's library may complain on lines of its own in between.)
        QCOMPARE(lines.last(), QString("trevalin-cli: the API has no output device"));
    }
}

void TestCli::destinationNamesThatNameNoFormatAreBadUsage_data()
{
    // The rows are bash command lines, so one of them can feed the source through standard input.
    QTest::addColumn<QString>("script");
    const QString in = path("in.wav");
    QTest::newRow("output .txt") << "$CLI " + in + " " + path("out.txt");
    QTest::newRow("output .wave") << "$CLI " + in + " " + path("out.wave");
    QTest::newRow("output .wave from a pipe") << "$CLI - " + path("out.wave") + " < " + in;
    // A destination with no extension at all is refused like one with an unknown extension.
    QTest::newRow("output without extension") << "$CLI " + in + " " + path("out");
}

// A destination's extension says what it is written as: one that names no format is a mistake on
// the command line, whatever the run's kind.
void TestCli::destinationNamesThatNameNoFormatAreBadUsage()
{
    QFETCH(QString, script);
    CliProcess cli;
    // Exit status 2 and standard error starting with message 8, whatever the run's kind.
    QCOMPARE(cli.runShell(script), 2);
    QVERIFY2(cli.err.startsWith(ErrorMessages::text(8)), qPrintable(cli.err));
    // None of the three destinations is created.
    QVERIFY(!QFileInfo::exists(path("out.txt")));
    QVERIFY(!QFileInfo::exists(path("out.wave")));
    QVERIFY(!QFileInfo::exists(path("out")));
}

void TestCli::sourcesAreReadByTheirContent_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("status");
    // Copies of in.wav named as other formats or with no extension; the content must still be read
    // as WAVE.
    QTest::newRow("WAVE named .wave") << "in.wave" << "out.wav" << 0;
    QTest::newRow("WAVE named .mp3") << "in.mp3" << "out.wav" << 0;
    QTest::newRow("WAVE without extension into a pipe") << "in" << "-" << 0;
    // Not audio, whatever the name says: refused by reading it, a fault of the file.
    QTest::newRow("text named .wav") << "text.wav" << "out.wav" << 1;
    QTest::newRow("text named .mp3 into a pipe") << "text.mp3" << "-" << 1;
}

// The content decides what a source is, not its name; what is no audio is still refused, and
// leaves nothing.
void TestCli::sourcesAreReadByTheirContent()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(int, status);
    // The text is 40 copies of a 19-byte line, 760 bytes; the audio is in.wav's bytes copied
    // unchanged.
    const QByteArray bytes = source.startsWith("text") ? QByteArray("words, not a sound\n").repeated(40)
                                                       : CliFiles::bytes(path("in.wav"));
    QFile file(path(source));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    // A "-" destination writes to standard output, which is redirected into stream.out.
    const QString to = destination == "-" ? QStringLiteral("- > ") + path("stream.out") : path(destination);
    CliProcess cli;
    QCOMPARE(cli.runShell("$CLI --quiet " + path(source) + " " + to), status);
    if (status == 0) {
        const QString written = destination == "-" ? path("stream.out") : path(destination);
        // The 20000 frames of in.wav come out whatever the source is named.
        QCOMPARE(TestWave::read(written.toStdString()).size(), size_t(20000));
    } else {
        // A refusal starts with message 2 or message 7 and leaves no destination.
        QVERIFY2(cli.err.startsWith(ErrorMessages::text(2)) || cli.err.startsWith(ErrorMessages::text(7)),
                 qPrintable(cli.err));
        QVERIFY(!QFileInfo::exists(path(destination)));
    }
    // Removed so that a later row's check that no destination exists does not see this row's file.
    QFile::remove(path("out.wav"));
    QFile::remove(path("stream.out"));
}

void TestCli::unsupportedFormatIsToldInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("first");
    QTest::newRow("Portuguese") << "pt_PT.UTF-8" << "Formato de audio nao suportado: 3";
    QTest::newRow("English") << "en_GB.UTF-8" << "An error occurred while reading the Wave file.";
}

// The reader's own line is the window's Portuguese; in English only the English message is said.
void TestCli::unsupportedFormatIsToldInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, first);
    QByteArray floats = CliFiles::bytes(path("in.wav"));
    // Only the format code changes; the rest of the file stays as written.
    floats[20] = 3;  // the format code: IEEE float
    const QString source = path("float.wav");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(floats) == floats.size());
    file.close();
    CliProcess cli;
    QProcessEnvironment env = cli.process.processEnvironment();
    // LC_ALL wins over the English LC_MESSAGES that CliProcess sets.
    env.insert("LC_ALL", language);
    cli.process.setProcessEnvironment(env);
    QCOMPARE(cli.run({source, path("out.wav")}), 1);
    // Standard error must open with the row's first line.
    QVERIFY2(cli.err.startsWith(first), qPrintable(cli.err));
    // The reader's Portuguese line appears once under Portuguese and never under English.
    QCOMPARE(cli.err.count("Formato de audio"), language.startsWith("pt") ? 1 : 0);
}

void TestCli::messagesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString portuguese = QStringLiteral("Os ficheiros de origem e destino são idênticos");
    const QString english = QStringLiteral("The source and destination files are the same");
    // Each row starts from CliProcess's environment, in which LC_ALL and LANGUAGE are removed and
    // LC_MESSAGES is en_US.UTF-8; the test also removes LANG, so each row's variable is the only
    // change. An empty LC_MESSAGES gives English, and so does LC_ALL naming German, which wins
    // over LC_MESSAGES.
    QTest::newRow("Portuguese messages") << "LC_MESSAGES" << "pt_BR.UTF-8" << portuguese;
    QTest::newRow("English messages") << "LC_MESSAGES" << "en_GB.UTF-8" << english;
    QTest::newRow("no language set") << "LC_MESSAGES" << "" << english;
    QTest::newRow("LC_ALL wins") << "LC_ALL" << "de_DE.UTF-8" << english;
    // As in gettext: LANGUAGE, a list, wins over the locale's language.
    QTest::newRow("LANGUAGE wins") << "LANGUAGE" << "de:pt_PT:en" << portuguese;
}

void TestCli::messagesFollowTheLanguage()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, message);
    CliProcess cli;
    QProcessEnvironment env = cli.process.processEnvironment();
    env.remove("LANG");
    env.insert(variable, value);
    cli.process.setProcessEnvironment(env);
    const QString in = path("in.wav");
    // Source and destination are the same file, so the run is refused, and the first line of the
    // refusal is in the language under test.
    QCOMPARE(cli.run({in, in}), 1);
    QVERIFY2(cli.err.startsWith(message), qPrintable(cli.err));
}

// The program's own lines on every usage error, a refused preset and a batch's lines: none of them
// reads the same in Portuguese as in English, but for the effects' names and ranges in --help.
void TestCli::everyLineIsTranslated_data()
{
    // All the usage-error rows, whose complaint column this test does not read, plus the two rows
    // added below.
    badUsageExitsWithTwo_data();
    // A batch folder with a copy of in.wav in it, for the batch row.
    QVERIFY(QDir().mkpath(path("batch")));
    QVERIFY(QFile::copy(path("in.wav"), path("batch/in.wav")));
    QFile preset(path("bad.ini"));
    QVERIFY(preset.open(QIODevice::WriteOnly));
    // buffer=100 in a preset file, which the run must refuse.
    preset.write("[Preset]\nbuffer=100\n");
    preset.close();
    QTest::newRow("preset") << QStringList{"--preset", path("bad.ini"), path("in.wav"), path("out.wav")} << "";
    // A batch with --jobs 1000 and a source that does not exist.
    QTest::newRow("batch") << QStringList{"--jobs", "1000", path("in.wav"), path("missing.wav"), "--output-dir", path("batch")}
                           << "";
}

void TestCli::everyLineIsTranslated()
{
    QFETCH(QStringList, arguments);
    // lines[0] comes from the Portuguese run and lines[1] from the English one.
    QStringList lines[2];
    const char* const locales[] = {"pt_PT.UTF-8", "en_US.UTF-8"};
    for (int k = 0; k < 2; ++k) {
        CliProcess cli;
        QProcessEnvironment env = cli.process.processEnvironment();
        // LC_ALL wins over CliProcess's English LC_MESSAGES in both runs.
        env.insert("LC_ALL", locales[k]);
        cli.process.setProcessEnvironment(env);
        // Every row must fail, in either language.
        QVERIFY(cli.run(arguments) != 0);
        // Standard error and standard output taken together, with empty lines dropped.
        lines[k] = (cli.err + cli.out).split('\n', Qt::SkipEmptyParts);
    }
    // The Portuguese run must have printed something, so an empty comparison cannot pass.
    QVERIFY(!lines[0].isEmpty());
    // Matches --help's effect rows such as '  2 "Warp"  -100..100': spaces, a digit, a quoted name
    // and a range, which read the same in both languages.
    static const QRegularExpression effectRow(QStringLiteral("^ +[0-9] \"[A-Za-z ]+\" +-?[0-9]+\\.\\.-?[0-9]+$"));
    QStringList untranslated;
    // A Portuguese line found word for word among the English lines is counted as untranslated,
    // unless it is an effect row.
    for (const QString& line : lines[0])
        if (lines[1].contains(line) && !effectRow.match(line).hasMatch())
            untranslated << line;
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join('\n')));
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
