// The main window on a PipeWire desktop session, as a person in a call uses it: a first start on the
// desktop's own devices, the voice sent as the microphone "Trevalin voice" that a PulseAudio client
// records with its pitch moved, heard on the speakers too when asked, and both choices kept for the
// next start; under another API the microphone cannot be chosen, and a stored one gives way to the card.
#include "ActionButton.h"
#include "AppOptions.h"
#include "AppSettings.h"
#include "AudioOperations.h"
#include "ControlService.h"
#include "EffectProcessor.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "PipeWireNodes.h"
#include "PulseRecorder.h"
#include "SpeechFeed.h"
#include "TestWave.h"
#include "ToneProbe.h"
#include "VoiceStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusInterface>
#include <QFile>
#include <QInputDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

constexpr int kSlider = 50;  // Time Pitch Shift: half an octave up
constexpr double kPitchTolerance = 0.03;
constexpr const char* kVoiceNode = "trevalin-voice";
// Well below the speech's level, well above the silence of a sink nobody plays to.
constexpr double kHeardRms = 0.005;

bool voiceNodeListed()
{
    PipeWireNodes nodes;
    return nodes.list() && nodes.find(kVoiceNode, true);
}

double rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += double(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / double(x.size()));
}

// The speech with its pitch moved as the slider asks.
void verifyShiftedSpeech(const std::vector<float>& recorded, int rate)
{
    const double expected = std::pow(2.0, kSlider / 100.0);
    const double ratio = SpeechFeed::pitchRatio(recorded, rate);
    QVERIFY2(std::abs(ratio / expected - 1.0) < kPitchTolerance,
             qPrintable(QStringLiteral("pitch ratio %1, expected %2").arg(ratio).arg(expected)));
}

}  // namespace

class TestMainWindowPipeWire : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartTakesTheDesktopDevices();
    void voiceAsMicrophoneInACall();
    void monitorPlaysTheVoiceOnTheSpeakers();
    void voicesChangeDuringACall();
    void leavingAVoiceACallRecordsIsAsked();
    void nextStartKeepsTheMicrophone();
    void callNeverHearsTheRealVoice();
    void otherApiCannotChooseTheMicrophone();

private:
    void closeWindow();
    // Plays the speech into the session's microphone during a run of the window, recording the voice
    // and the speakers.
    void runWithSpeech(const QString& voicePath, const QString& speakersPath);
    QString settingsFile() const { return configDir_.filePath("Kestrun Research/Trevalin/Config.ini"); }

    QTemporaryDir configDir_;
    QTemporaryDir files_;
    MainWindow* window_ = nullptr;
};

void TestMainWindowPipeWire::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir_.path());
}

void TestMainWindowPipeWire::cleanupTestCase()
{
    closeWindow();
}

void TestMainWindowPipeWire::closeWindow()
{
    if (!window_)
        return;
    window_->closeConfirmed = true;
    window_->close();
    delete window_;
    window_ = nullptr;
}

void TestMainWindowPipeWire::firstStartTakesTheDesktopDevices()
{
    whenModal("QMessageBox", [](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
    whenModal("AppOptions", [](QWidget* w) {
        auto* dialog = static_cast<AppOptions*>(w);
        dialog->ui.okBtn->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    window_ = new MainWindow(MainWindow::Portuguese);
    QTRY_VERIFY_WITH_TIMEOUT(!window_->appSettings()->devicesInvalid, 10000);
    QCOMPARE(window_->appSettings()->APINumber, int(AppSettings::ApiPipeWire));
    const guiAppClass& ui = window_->form();
    QVERIFY(ui.rad_dest_mic->isEnabled());
    QVERIFY2(ui.rad_dest_mic->toolTip().contains("\"Trevalin voice\""), qPrintable(ui.rad_dest_mic->toolTip()));
    // Nothing about the microphone shows until it is chosen.
    QVERIFY(ui.monitorCheckBox->isHidden());
}

void TestMainWindowPipeWire::runWithSpeech(const QString& voicePath, const QString& speakersPath)
{
    MainWindow* w = window_;
    PulseRecorder voice, speakers;
    SpeechFeed feed;
    w->transportButton(0)->activate();
    QTRY_COMPARE_WITH_TIMEOUT(w->audioEngine()->runState(), int(AudioOperations::Running), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(voiceNodeListed(), 5000);
    QVERIFY2(voice.start(kVoiceNode, voicePath), qPrintable(voice.errors()));
    QVERIFY2(speakers.start("Speakers.monitor", speakersPath), qPrintable(speakers.errors()));
    QVERIFY(feed.play());
    QVERIFY2(feed.finish(), qPrintable(feed.errors()));
    QTest::qWait(300);
    QVERIFY(voice.stop());
    QVERIFY(speakers.stop());
    w->transportButton(2)->activate();
    QTRY_COMPARE_WITH_TIMEOUT(w->audioEngine()->runState(), int(AudioOperations::Stopped), 5000);
    // The microphone stays for the call, silent, while it is the destination.
    QVERIFY(voiceNodeListed());
    // The window offers its choices again.
    QTRY_VERIFY(w->form().rad_dest_mic->isEnabled());
    QVERIFY(w->form().monitorCheckBox->isEnabled());
}

void TestMainWindowPipeWire::voiceAsMicrophoneInACall()
{
    QVERIFY2(window_ && !window_->appSettings()->devicesInvalid, "the first start left no usable devices");
    MainWindow* w = window_;
    guiAppClass& ui = w->form();
    ui.effectCombo->setCurrentIndex(0);
    ui.effectSlider->setValue(kSlider);
    QTest::mouseClick(ui.rad_dest_mic, Qt::LeftButton);
    QVERIFY(ui.rad_dest_mic->isChecked());
    QVERIFY(!ui.rad_dest_card->isChecked());
    QCOMPARE(w->currentMode(), int(MainWindow::CardToMicrophone));
    QCOMPARE(ui.msg_dest->text(), QString("Trevalin voice"));
    QVERIFY(ui.monitorCheckBox->isVisibleTo(w));
    QVERIFY(!ui.monitorCheckBox->isChecked());

    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // From the volume slider Tab reaches the chosen destination, then the monitor beside the effect.
    ui.volumeSlider->setFocus();
    QTest::keyClick(ui.volumeSlider, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui.rad_dest_mic);
    QTest::keyClick(ui.rad_dest_mic, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui.monitorCheckBox);

    const QString voicePath = files_.filePath("voice.wav");
    const QString speakersPath = files_.filePath("speakers.wav");
    runWithSpeech(voicePath, speakersPath);
    if (QTest::currentTestFailed())
        return;

    int rate = 0;
    const std::vector<float> voice = TestWave::read(voicePath.toStdString(), &rate);
    QCOMPARE(rate, PulseRecorder::kRate);
    verifyShiftedSpeech(voice, rate);
    // Without the monitor the voice goes to the call only.
    const std::vector<float> speakers = TestWave::read(speakersPath.toStdString(), &rate);
    QVERIFY(!speakers.empty());
    QVERIFY2(rms(speakers) < kHeardRms / 10, qPrintable(QString::number(rms(speakers))));
}

void TestMainWindowPipeWire::monitorPlaysTheVoiceOnTheSpeakers()
{
    QVERIFY2(window_ && window_->form().rad_dest_mic->isChecked(), "the voice is not going to the microphone");
    MainWindow* w = window_;
    // On its box, where a person clicks.
    QTest::mouseClick(w->form().monitorCheckBox, Qt::LeftButton, {}, QPoint(8, w->form().monitorCheckBox->height() / 2));
    QVERIFY(w->form().monitorCheckBox->isChecked());
    const QString voicePath = files_.filePath("voice-monitored.wav");
    const QString speakersPath = files_.filePath("speakers-monitored.wav");
    runWithSpeech(voicePath, speakersPath);
    if (QTest::currentTestFailed())
        return;
    int rate = 0;
    const std::vector<float> voice = TestWave::read(voicePath.toStdString(), &rate);
    const std::vector<float> speakers = TestWave::read(speakersPath.toStdString(), &rate);
    QVERIFY2(rms(voice) > kHeardRms, qPrintable(QString::number(rms(voice))));
    // The speakers play what the call hears.
    QVERIFY2(rms(speakers) > rms(voice) / 2, qPrintable(QStringLiteral("%1 / %2").arg(rms(speakers)).arg(rms(voice))));
    verifyShiftedSpeech(speakers, rate);
}

// During a run the effect box and the slider stay usable and the run follows them; a voice saved from
// the settings comes back by its number key, and the remote control on the session bus reaches the
// same settings.
void TestMainWindowPipeWire::voicesChangeDuringACall()
{
    QVERIFY2(window_ && window_->form().rad_dest_mic->isChecked(), "the voice is not going to the microphone");
    MainWindow* w = window_;
    guiAppClass& ui = w->form();
    ui.effectCombo->setCurrentIndex(TimePitch);
    w->transportButton(0)->activate();
    QTRY_COMPARE_WITH_TIMEOUT(w->audioEngine()->runState(), int(AudioOperations::Running), 5000);
    QVERIFY(ui.effectCombo->isEnabled());
    QVERIFY(ui.effectSlider->isEnabled());
    QVERIFY(ui.voiceCombo->isEnabled());

    ui.effectSlider->setValue(-30);
    QTRY_VERIFY(std::abs(w->effects()->factor() - std::pow(2.0, -0.3)) < 1e-6);
    QCOMPARE(w->audioEngine()->runState(), int(AudioOperations::Running));
    // Another effect: the run goes on with it.
    ui.effectCombo->setCurrentIndex(Schroeder);
    QTRY_COMPARE_WITH_TIMEOUT(w->effects()->kind(), unsigned(Schroeder), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(w->audioEngine()->runState(), int(AudioOperations::Running), 5000);
    ui.effectSlider->setValue(80);
    QTRY_COMPARE(w->strength(), 80);

    whenModal("QInputDialog", [](QWidget* dialog) {
        static_cast<QInputDialog*>(dialog)->setTextValue(QStringLiteral("sala grande"));
        static_cast<QInputDialog*>(dialog)->accept();
    });
    ui.saveVoiceButton->click();
    const VoiceStore::Voice* saved = w->voiceStore().find("sala grande");
    QVERIFY(saved);
    QVERIFY(QFile::exists(VoiceStore::pathOf("sala grande")));
    const int number = w->voiceNames().indexOf("sala grande") + 1;
    QVERIFY(number >= 1 && number <= 9);
    QCOMPARE(ui.voiceCombo->currentText(), QStringLiteral("%1 sala grande").arg(number));

    // Other settings, then the voice again by its number key, from wherever the focus is.
    ui.effectCombo->setCurrentIndex(TimePitch);
    QTRY_COMPARE_WITH_TIMEOUT(w->effects()->kind(), unsigned(TimePitch), 5000);
    QCOMPARE(w->voice(), QString());
    QTest::keyClick(ui.effectSlider, static_cast<Qt::Key>(Qt::Key_0 + number));
    QCOMPARE(w->effect(), unsigned(Schroeder));
    QCOMPARE(w->strength(), 80);
    QCOMPARE(w->voice(), QStringLiteral("sala grande"));
    QTRY_COMPARE_WITH_TIMEOUT(w->effects()->kind(), unsigned(Schroeder), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(w->audioEngine()->runState(), int(AudioOperations::Running), 5000);
    QCOMPARE(ui.effectSlider->value(), 80);
    QCOMPARE(ui.voiceCombo->currentText(), QStringLiteral("%1 sala grande").arg(number));

    // The remote control: the window answers on the session bus with the same settings.
    QVERIFY2(w->remoteControl()->started(), qPrintable(w->remoteControl()->error()));
    QDBusInterface remote(ControlService::kServiceName, ControlService::kObjectPath, ControlService::kInterface);
    QCOMPARE(remote.property("Voice").toString(), QStringLiteral("sala grande"));
    QCOMPARE(remote.property("State").toString(), QStringLiteral("running"));
    QVERIFY(remote.setProperty("Strength", 20));
    QCOMPARE(w->strength(), 20);
    QTRY_COMPARE(ui.effectSlider->value(), 20);
    QCOMPARE(remote.property("Voice").toString(), QString());
    QVERIFY(remote.call("Pause").type() == QDBusMessage::ReplyMessage);
    QTRY_COMPARE(w->audioEngine()->runState(), int(AudioOperations::Paused));
    QCOMPARE(remote.property("State").toString(), QStringLiteral("paused"));
    QVERIFY(remote.call("Stop").type() == QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(w->audioEngine()->runState(), int(AudioOperations::Stopped), 5000);
    QTRY_VERIFY(w->form().rad_dest_mic->isEnabled());
}

// While a call records the voice, quitting or another destination is asked first, and "no" keeps
// the voice going to the call.
void TestMainWindowPipeWire::leavingAVoiceACallRecordsIsAsked()
{
    QVERIFY2(window_ && window_->form().rad_dest_mic->isChecked(), "the voice is not going to the microphone");
    MainWindow* w = window_;
    w->voiceHasListeners = [] { return true; };
    SeenMessage seen;
    answerMessageBox(&seen);
    QVERIFY(!w->close());
    QCOMPARE(seen.count, 1);
    QVERIFY2(seen.informative.contains("\"Trevalin voice\"") && seen.informative.contains("microfone"),
             qPrintable(seen.informative));
    QVERIFY(w->isVisible());

    SeenMessage asked;
    answerMessageBox(&asked);
    QTest::mouseClick(w->form().rad_dest_card, Qt::LeftButton);
    QCOMPARE(asked.count, 1);
    QVERIFY2(asked.text.contains("\"Trevalin voice\""), qPrintable(asked.text));
    QVERIFY(w->form().rad_dest_mic->isChecked());
    QCOMPARE(w->currentMode(), int(MainWindow::CardToMicrophone));

    // Nobody records: the destination changes without a question.
    w->voiceHasListeners = [] { return false; };
    SeenMessage none;
    QTest::mouseClick(w->form().rad_dest_card, Qt::LeftButton);
    QCOMPARE(none.count, 0);
    QCOMPARE(w->currentMode(), int(MainWindow::CardToCard));
    QTest::mouseClick(w->form().rad_dest_mic, Qt::LeftButton);
    QCOMPARE(w->currentMode(), int(MainWindow::CardToMicrophone));
}

void TestMainWindowPipeWire::nextStartKeepsTheMicrophone()
{
    QVERIFY(window_);
    closeWindow();
    AppSettings stored;
    QVERIFY(stored.load());
    QCOMPARE(stored.currentMode, int(MainWindow::CardToMicrophone) - 1);
    QVERIFY(stored.monitorVoice);

    window_ = new MainWindow(MainWindow::Portuguese);
    QVERIFY(!window_->appSettings()->devicesInvalid);
    // Ready for the next call: the card's microphone to "Trevalin voice", heard too.
    QCOMPARE(window_->currentMode(), int(MainWindow::CardToMicrophone));
    QVERIFY(window_->form().rad_dest_mic->isChecked());
    QCOMPARE(window_->form().msg_dest->text(), QString("Trevalin voice"));
    QVERIFY(window_->form().monitorCheckBox->isChecked());
    QVERIFY(window_->form().monitorCheckBox->isVisibleTo(window_));
    closeWindow();
}

// A call records "Trevalin voice" while the user plays, pauses, stops, starts a run that fails and
// plays again: the node is there throughout, and the call never hears the real microphone's tone.
void TestMainWindowPipeWire::callNeverHearsTheRealVoice()
{
    QVERIFY(!window_);
    window_ = new MainWindow(MainWindow::Portuguese);
    MainWindow* w = window_;
    QVERIFY2(!w->appSettings()->devicesInvalid, qPrintable(w->startupText()));
    guiAppClass& ui = w->form();
    ui.effectCombo->setCurrentIndex(0);
    ui.effectSlider->setValue(kSlider);
    if (ui.monitorCheckBox->isChecked())
        ui.monitorCheckBox->click();
    ui.rad_dest_card->click();
    QTRY_VERIFY_WITH_TIMEOUT(!voiceNodeListed(), 5000);
    // Chosen, the microphone is there before any run.
    ui.rad_dest_mic->click();
    QCOMPARE(w->currentMode(), int(MainWindow::CardToMicrophone));
    QTRY_VERIFY_WITH_TIMEOUT(voiceNodeListed(), 5000);

    constexpr double kToneHz = 440.0;
    const QString tonePath = files_.filePath("tone.wav");
    QVERIFY(TestWave::write(tonePath.toStdString(), toneprobe::sine(kToneHz, PulseRecorder::kRate,
                                                                     40 * PulseRecorder::kRate, 0.5f),
                            PulseRecorder::kRate));
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QString::fromLatin1(SpeechFeed::kSink), tonePath});
    QVERIFY(player.waitForStarted(5000));
    const QString callPath = files_.filePath("call.wav");
    PulseRecorder call;
    QVERIFY2(call.start(kVoiceNode, callPath), qPrintable(call.errors()));

    auto hold = [&](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QVERIFY(voiceNodeListed());
            QTest::qWait(100);
        }
    };
    auto press = [&](int button, int state) {
        w->transportButton(button)->activate();
        QTRY_COMPARE_WITH_TIMEOUT(w->audioEngine()->runState(), state, 5000);
    };
    press(0, AudioOperations::Running);
    hold(2000);
    press(1, AudioOperations::Paused);
    hold(1000);
    press(0, AudioOperations::Running);
    hold(1000);
    press(2, AudioOperations::Stopped);
    hold(1000);
    // A run that cannot begin (its microphone is not there) leaves the voice as it was.
    whenModal("QMessageBox", [](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
    w->audioEngine()->setDeviceNames(QStringLiteral("no-such-microphone"), QString());
    w->transportButton(0)->activate();
    QTRY_COMPARE_WITH_TIMEOUT(w->audioEngine()->errorCode(), int(AudioOperations::StreamOpenFailed), 5000);
    hold(1000);
    w->audioEngine()->setStreamConfig(w->appSettings()->streamConfig());
    press(0, AudioOperations::Running);
    hold(2000);
    QVERIFY(call.stop());
    press(2, AudioOperations::Stopped);
    player.kill();
    player.waitForFinished(5000);

    int rate = 0;
    const std::vector<float> heard = TestWave::read(callPath.toStdString(), &rate);
    QVERIFY2(heard.size() > size_t(7 * rate), qPrintable(QString::number(heard.size())));
    // The real tone would come through at its own level, 0.5; the effect's onsets leave a trace of it
    // far below that.
    constexpr double kRealToneFound = 0.1;
    const int window = 4096;
    double shifted = 0.0;
    for (size_t at = 0; at + window <= heard.size(); at += window / 2) {
        const double raw = toneprobe::level(heard, int(at), window, kToneHz, rate);
        QVERIFY2(raw < kRealToneFound, qPrintable(QStringLiteral("the real tone at %1 s: %2").arg(double(at) / rate).arg(raw)));
        shifted = std::max(shifted, toneprobe::level(heard, int(at), window, kToneHz * std::pow(2.0, kSlider / 100.0), rate));
    }
    // What the call heard while playing was the voice.
    QVERIFY2(shifted > 0.1, qPrintable(QString::number(shifted)));
    closeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!voiceNodeListed(), 5000);
}

void TestMainWindowPipeWire::otherApiCannotChooseTheMicrophone()
{
    // PipeWire's JACK side: the same session's devices, by another API, and the microphone stored from
    // a run before.
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[AudioIO]\nPlayBackDeviceName=Microphone\nPlayBackDeviceChannels=1\nRecordDeviceName=Speakers\n"
               "RecordDeviceChannels=2\nSampleRate=48000\nBufferSize=512\nNmrBuffers=3\nAPINumber=3\n"
               "[Settings]\ncurrentMode=4\nmonitorVoice=true\nfirstExecution=false\n");
    file.close();
    window_ = new MainWindow(MainWindow::Portuguese);
    QVERIFY2(!window_->appSettings()->devicesInvalid, qPrintable(window_->startupText()));
    const guiAppClass& ui = window_->form();
    QVERIFY(!ui.rad_dest_mic->isEnabled());
    QVERIFY2(ui.rad_dest_mic->toolTip().contains("PipeWire"), qPrintable(ui.rad_dest_mic->toolTip()));
    QVERIFY(ui.rad_dest_card->isChecked());
    QCOMPARE(window_->currentMode(), int(MainWindow::CardToCard));
    QVERIFY(ui.monitorCheckBox->isHidden());
    closeWindow();
}

QTEST_MAIN(TestMainWindowPipeWire)
#include "test_main_window_pipewire.moc"
