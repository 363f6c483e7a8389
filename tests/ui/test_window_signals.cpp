// SIGTERM, Ctrl-C and a closed terminal end the window as closing it would, without the question:
// a file-to-file run stops and leaves neither its unfinished output nor a hidden file, the
// destination stays as it was, the settings are saved, and the exit status is 128 + the signal.
// The window runs in a child process of this program (the same entry as trevalin's), which the
// test signals.
#include "AppSettings.h"
#include "AudioOperations.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "TestWave.h"
#include "WindowInterrupt.h"

#include <QDir>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <signal.h>

namespace {

constexpr int kRate = 16000;
constexpr int kSessionRate = 48000;  // the test PipeWire session's
// Long enough that no run reaches its end before the signal comes, even on a fast machine.
constexpr int kInputSeconds = 1800;
constexpr const char* kChildOption = "--window";
// The child's word that the window is in the state the test asked for.
constexpr const char* kReady = "ready";

void announceReady()
{
    std::printf("%s\n", kReady);
    std::fflush(stdout);
}

// The child: a window that a signal will end, from trevalin's own start. `scenario` is "idle" (the
// first start's message left open), "running" or "paused" (a file-to-file run from input to output),
// or "recording" (the session's default microphone recorded into output, through PipeWire).
int runWindow(int argc, char* argv[], const QString& scenario, const QString& input, const QString& output)
{
    WindowInterrupt::install();
    QApplication app(argc, argv);
    if (scenario == QLatin1String("recording")) {
        // Settings that need no dialog: the PipeWire session's default devices.
        QFile settings(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Kestrun Research/Trevalin/Config.ini");
        if (!QDir().mkpath(QFileInfo(settings).path()) || !settings.open(QIODevice::WriteOnly) ||
            settings.write("[AudioIO]\nPlayBackDeviceChannels=2\nRecordDeviceChannels=1\nSampleRate=48000\n"
                           "BufferSize=512\nNmrBuffers=3\nAPINumber=8\n[Settings]\nfirstExecution=false\n") < 0)
            return 95;
    }
    SeenMessage welcome;
    bool optionsShown = false;
    if (scenario == QLatin1String("running") || scenario == QLatin1String("paused")) {
        answerMessageBox(&welcome);
        whenModal("AppOptions", [&optionsShown](QWidget* w) {
            optionsShown = true;
            static_cast<QDialog*>(w)->reject();
        });
    }
    MainWindow window(MainWindow::Portuguese);
    guiAppClass& ui = window.form();
    // Picks a file in the dialog that the button opens; true once the window is in `mode`.
    const auto choose = [&](const QString& file, QRadioButton* button, int mode) {
        chooseInFileDialog(file);
        button->click();
        return QTest::qWaitFor([&] { return window.currentMode() == mode; }, 30000);
    };
    if (scenario == QLatin1String("recording")) {
        if (window.appSettings()->devicesInvalid)
            return 96;
        if (!choose(output, ui.rad_dest_file, MainWindow::CardToFile))
            return 92;
        window.start_audio();
        // Half a second of the microphone in the recording.
        if (!QTest::qWaitFor([&] { return window.audioEngine()->streamFrames() > kSessionRate / 2; }, 30000))
            return 93;
        announceReady();
    } else if (scenario != QLatin1String("idle")) {
        if (!QTest::qWaitFor([&] { return optionsShown; }, 60000))
            return 90;
        // No card is needed from file to file.
        window.appSettings()->devicesInvalid = false;
        window.stop_audio_byaudioops();
        QCoreApplication::processEvents();
        if (!choose(input, ui.rad_orig_file, MainWindow::FileToCard))
            return 91;
        if (!choose(output, ui.rad_dest_file, MainWindow::FileToFile))
            return 92;
        window.start_audio();
        if (!QTest::qWaitFor([&] { return window.audioEngine()->runState() == AudioOperations::Running; }, 30000))
            return 93;
        if (scenario == QLatin1String("paused"))
            window.pause_audio();
        announceReady();
    } else {
        // The start-up message comes up in the event loop: the signal meets a modal box.
        whenModal("QMessageBox", [](QWidget*) { announceReady(); });
    }
    WindowInterrupt::exec(window);
    return WindowInterrupt::requested() ? WindowInterrupt::exitStatus() : 0;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts the child window with these arguments and its settings under `config`, waits until it says
// it is ready (and, for a file run, until the run writes beside output), and sends it `signal`. Its
// exit status; -1, with the reason in `trouble`, when it never got ready or did not end.
int signalWindow(const QStringList& arguments, const QString& config, int signal, QString* trouble)
{
    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(QCoreApplication::applicationFilePath(), QStringList{kChildOption} + arguments);
    if (!window.waitForStarted(10000)) {
        *trouble = QStringLiteral("the window did not start");
        return -1;
    }
    // Starting a window on a busy machine takes its time; the run then goes on for many seconds. The
    // window has lines of its own to say.
    QByteArray said;
    const auto ready = [&said] { return said.split('\n').contains(kReady); };
    while (!ready() && window.state() == QProcess::Running && window.waitForReadyRead(120000))
        said += window.readAllStandardOutput();
    if (!ready()) {
        *trouble = QStringLiteral("the window said \"%1\", status %2").arg(QString::fromLocal8Bit(said)).arg(window.exitCode());
        return -1;
    }
    if (arguments[0] == QLatin1String("running") || arguments[0] == QLatin1String("paused")) {
        // The run is writing under a hidden name beside the destination.
        const QFileInfo output(arguments[2]);
        const QString hidden = '.' + output.fileName();
        if (!QTest::qWaitFor([&] { return !output.dir().entryList(QDir::Files | QDir::Hidden).filter(hidden).isEmpty(); },
                             30000)) {
            *trouble = QStringLiteral("the run wrote nothing");
            return -1;
        }
    }
    ::kill(static_cast<pid_t>(window.processId()), signal);
    // Ending takes a moment; a window that ignores the signal would run for half an hour.
    if (!window.waitForFinished(60000)) {
        window.kill();
        window.waitForFinished(10000);
        *trouble = QStringLiteral("the window did not end on the signal");
        return -1;
    }
    if (window.exitStatus() != QProcess::NormalExit) {
        *trouble = QStringLiteral("the window crashed");
        return -1;
    }
    return window.exitCode();
}

}  // namespace

class TestWindowSignals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void signalEndsTheWindowAsClosingWould_data();
    void signalEndsTheWindowAsClosingWould();

private:
    QTemporaryDir inputs_;
    QString input_;
};

void TestWindowSignals::initTestCase()
{
    // Written a second at a time: the whole tone would take a lot of memory.
    input_ = inputs_.filePath("long.wav");
    QFile f(input_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const quint32 dataBytes = quint32(kRate) * kInputSeconds * 2;
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    QByteArray second;
    QDataStream samples(&second, QIODevice::WriteOnly);
    samples.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < kRate; ++i)
        samples << qint16(std::lround(9000.0 * std::sin(6.283185307179586 * 200.0 * i / kRate)));
    for (int s = 0; s < kInputSeconds; ++s)
        QCOMPARE(f.write(second), qint64(second.size()));
}

void TestWindowSignals::signalEndsTheWindowAsClosingWould_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("destinationExists");
    QTest::newRow("SIGTERM with the start-up message open") << "idle" << SIGTERM << false;
    QTest::newRow("Ctrl-C with the start-up message open") << "idle" << SIGINT << false;
    QTest::newRow("SIGTERM during a file-to-file run") << "running" << SIGTERM << false;
    QTest::newRow("SIGTERM during a run over an existing file") << "running" << SIGTERM << true;
    QTest::newRow("a closed terminal during a paused run over an existing file") << "paused" << SIGHUP << true;
}

void TestWindowSignals::signalEndsTheWindowAsClosingWould()
{
    QFETCH(QString, scenario);
    QFETCH(int, signal);
    QFETCH(bool, destinationExists);
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    const QString outputs = dir.filePath("out");
    QVERIFY(QDir().mkpath(outputs));
    const QString output = outputs + "/voz.wav";
    const QByteArray before = "the user's own file, not a WAVE file at all";
    if (destinationExists) {
        QFile f(output);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }

    QString trouble;
    QCOMPARE(signalWindow({scenario, input_, output}, config, signal, &trouble), 128 + signal);
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));

    // Nothing of the run is left, and the destination is as it was.
    QCOMPARE(QDir(outputs).entryList(QDir::Files | QDir::Hidden | QDir::System),
             destinationExists ? QStringList{"voz.wav"} : QStringList());
    if (destinationExists)
        QCOMPARE(contents(output), before);

    // The settings were saved as on close: the file exists only once the window has written it.
    const QString settingsFile = config + "/Kestrun Research/Trevalin/Config.ini";
    QVERIFY2(QFileInfo::exists(settingsFile), qPrintable(settingsFile));
    const QSettings saved(settingsFile, QSettings::IniFormat);
    QCOMPARE(saved.value("Settings/currentMode").toInt(),
             scenario == QLatin1String("idle") ? MainWindow::CardToCard - 1 : MainWindow::FileToFile - 1);
}

// The same on the test PipeWire session, recording its microphone.
class TestWindowSignalsPipeWire : public QObject {
    Q_OBJECT

private slots:
    void signalKeepsTheCardRecording();
};

// A recording from the card is kept, as Stop keeps it: complete, with what the microphone gave.
void TestWindowSignalsPipeWire::signalKeepsTheCardRecording()
{
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    const QString outputs = dir.filePath("out");
    QVERIFY(QDir().mkpath(outputs));
    const QString output = outputs + "/voz.wav";
    QString trouble;
    QCOMPARE(signalWindow({"recording", "-", output}, config, SIGTERM, &trouble), 128 + SIGTERM);
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    QCOMPARE(QDir(outputs).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"voz.wav"});
    QVERIFY(TestWave::sizesMatchFile(output.toStdString()));
    int rate = 0;
    QVERIFY(TestWave::read(output.toStdString(), &rate).size() >= size_t(kSessionRate / 2));
    QCOMPARE(rate, kSessionRate);
    const QSettings saved(config + "/Kestrun Research/Trevalin/Config.ini", QSettings::IniFormat);
    QCOMPARE(saved.value("Settings/currentMode").toInt(), MainWindow::CardToFile - 1);
}

int main(int argc, char* argv[])
{
    if (argc == 5 && std::strcmp(argv[1], kChildOption) == 0)
        return runWindow(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]));
    // --pipewire: the recording, on the PipeWire session the test runs in.
    const bool onPipeWire = argc >= 2 && std::strcmp(argv[1], "--pipewire") == 0;
    if (onPipeWire) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    QCoreApplication app(argc, argv);
    if (onPipeWire) {
        TestWindowSignalsPipeWire test;
        return QTest::qExec(&test, argc, argv);
    }
    TestWindowSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_signals.moc"
