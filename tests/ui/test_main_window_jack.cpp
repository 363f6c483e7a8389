// The main window against the test JACK server, as a person uses it: the first start chooses the JACK
// devices, a card-to-card run with both plots, a file played to its end, the next start, and a
// recording whose server dies under it.
#include "ActionButton.h"
#include "AppOptions.h"
#include "AppSettings.h"
#include "AudioOperations.h"
#include "CurveData.h"
#include "EffectProcessor.h"
#include "ImageExpand.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "ProgressGraph.h"
#include "ErrorMessages.h"
#include "TestJackClient.h"
#include "TestJackServer.h"
#include "TestWave.h"
#include "ToneProbe.h"

#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr int kRate = 44100;  // the test server's rate
constexpr float kAmplitude = 0.5f;
constexpr double kRecordSeconds = 20.0;

// 441 Hz: exactly 100 samples a period, so the client's looped second joins without a step.
std::vector<float> tone(int frames)
{
    return toneprobe::sine(441.0, kRate, frames, kAmplitude);
}

// Largest magnitude among the last `frames` values (all of them by default).
template <class T>
double tailPeak(const std::vector<T>& values, size_t frames = SIZE_MAX)
{
    double m = 0.0;
    for (size_t i = values.size() > frames ? values.size() - frames : 0; i < values.size(); ++i)
        m = std::max(m, std::fabs(static_cast<double>(values[i])));
    return m;
}

// Answers every message box as a person would (its "Sim" or Ok button) and keeps what each said, so
// that an unexpected box is a failed check rather than a hang. With closeOptions set it also closes
// the options dialog, which a start with usable devices must not open.
class ModalWatch : public QObject {
public:
    ModalWatch()
    {
        connect(&timer_, &QTimer::timeout, this, &ModalWatch::answer);
        timer_.start(10);
    }

    QStringList texts;
    bool closeOptions = false;
    int optionsClosed = 0;

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (closeOptions && qobject_cast<AppOptions*>(modal)) {
            ++optionsClosed;
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->isVisible() || box == last_)
            return;
        last_ = box;
        texts << box->text();
        QAbstractButton* press = box->button(QMessageBox::Ok);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("Sim"))
                press = b;
        if (press)
            press->click();
        else
            box->reject();
    }

    QTimer timer_;
    QPointer<QMessageBox> last_;
};

QList<int> transportStates(MainWindow* w)
{
    return {w->transportButton(0)->state(), w->transportButton(1)->state(), w->transportButton(2)->state()};
}

const QList<int> kRunning{ActionButton::Active, ActionButton::Enabled, ActionButton::Enabled};
const QList<int> kPaused{ActionButton::Enabled, ActionButton::Active, ActionButton::Enabled};
const QList<int> kStopped{ActionButton::Enabled, ActionButton::Disabled, ActionButton::Disabled};

}  // namespace

class TestMainWindowJack : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartChoosesTheJackDevices();
    void keyboardAlone();
    void arrowsMoveThroughTheChoicesAndReturnConfirms();
    void cardToCardWithBothPlots();
    void fileToCardPlaysToItsEnd();
    void closeSavesAndTheNextStartIsReady();
    void deadServerEndsTheRecordingAndTheWindowCloses();
    void storedDevicesAreFoundByName();

private:
    bool ready() const { return window_ && !window_->appSettings()->devicesInvalid; }
    void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

    QTemporaryDir configDir_;
    QTemporaryDir files_;
    MainWindow* window_ = nullptr;
    ModalWatch* modals_ = nullptr;
};

void TestMainWindowJack::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir_.path());
    modals_ = new ModalWatch;
}

void TestMainWindowJack::cleanupTestCase()
{
    if (window_) {
        window_->closeConfirmed = true;
        window_->close();
        delete window_;
        window_ = nullptr;
    }
    delete modals_;
}

void TestMainWindowJack::firstStartChoosesTheJackDevices()
{
    QVERIFY(!QFile::exists(configDir_.filePath("Kestrun Research/Trevalin/Config.ini")));
    // What the options dialog showed; shared, since the answer may come after a failed wait.
    struct Seen {
        bool shown = false;
        bool listFocused = false;
        bool confirmIsDefault = false;
        QString input;
        QString output;
        QStringList rates;
    };
    auto seen = std::make_shared<Seen>();
    // A newcomer presses only "Confirmar": the dialog's own choice must work.
    whenModal("AppOptions", [seen](QWidget* w) {
        auto* dialog = static_cast<AppOptions*>(w);
        seen->shown = true;
        seen->listFocused = dialog->focusWidget() == dialog->ui.audioDeviceInpList;
        seen->confirmIsDefault = dialog->ui.okBtn->isDefault();
        seen->input = dialog->ui.audioDeviceInpEdit->text();
        seen->output = dialog->ui.audioDeviceOutEdit->text();
        for (int i = 0; i < dialog->ui.sampleRateBox->count(); ++i)
            seen->rates << dialog->ui.sampleRateBox->itemText(i);
        dialog->ui.okBtn->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    window_ = new MainWindow(MainWindow::Portuguese);
    MainWindow* w = window_;
    QTRY_VERIFY_WITH_TIMEOUT(seen->shown, 10000);
    QTRY_VERIFY(!w->optionsDialog()->isVisible());

    // The server's ports are the system's default devices; its rate is offered for them at once.
    QCOMPARE(seen->input, QString("system"));
    QCOMPARE(seen->output, QString("system"));
    QCOMPARE(seen->rates, QStringList({"44100 Hz"}));
    // The keyboard starts at the devices, Return confirms them, and then Play waits for Space.
    QVERIFY(seen->listFocused);
    QVERIFY(seen->confirmIsDefault);
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->transportButton(0)));
    // The welcome, and no failure after it.
    QCOMPARE(modals_->texts.size(), 1);
    QVERIFY(modals_->texts.first().startsWith("Bem vindo ao Trevalin."));

    QVERIFY(!w->appSettings()->devicesInvalid);
    QVERIFY(!w->appSettings()->firstExecution);
    QCOMPARE(w->appSettings()->APINumber, 3);
    QCOMPARE(w->audioEngine()->apiNumber(), 3u);
    QCOMPARE(transportStates(w), kStopped);
    QCOMPARE(w->form().fsEdit->text(), QString("44100 Hz"));
    QCOMPARE(w->form().bufferEdit->text(), QString::number(w->appSettings()->BufferSize));
    QVERIFY(w->form().paramGroupBox->isEnabled());
    QVERIFY(w->form().effectCombo->isEnabled());
}

void TestMainWindowJack::keyboardAlone()
{
    QVERIFY2(ready(), "the first start left no usable devices");
    MainWindow* w = window_;
    guiAppClass& ui = w->form();
    AudioOperations* engine = w->audioEngine();
    const int boxesBefore = modals_->texts.size();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Keys go where a keyboard sends them: to the control that has the focus.
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    };

    // Tab walks every control, in the order of the layout, and comes round again.
    const QList<QWidget*> order{ui.rad_orig_card, w->transportButton(0), w->transportButton(1),
                                w->transportButton(2), ui.volumeSlider, ui.rad_dest_card, ui.voiceCombo,
                                ui.saveVoiceButton, ui.bypassCheckBox,
                                ui.effectCombo, ui.effectSlider, w->timeToggle(), w->specToggle(),
                                ui.optButton, ui.closeButton};
    ui.rad_orig_card->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), ui.rad_orig_card);
    // Named by their place in the order, so that a failure says where the walk went astray.
    const auto place = [&order](QWidget* x) {
        return x ? QStringLiteral("%1 %2 %3").arg(order.indexOf(x)).arg(x->metaObject()->className(), x->objectName())
                 : QStringLiteral("nothing");
    };
    QStringList expected, visited{place(QApplication::focusWidget())};
    for (QWidget* x : order)
        expected << place(x);
    expected << place(order.first());
    for (int i = 1; i < expected.size(); ++i) {
        press(Qt::Key_Tab);
        visited << place(QApplication::focusWidget());
    }
    QCOMPARE(visited, expected);

    // Choose an effect: to the effect box, one entry down.
    while (QApplication::focusWidget() != ui.effectCombo)
        press(Qt::Key_Tab);
    const int effect = ui.effectCombo->currentIndex();
    press(Qt::Key_Down);
    QCOMPARE(ui.effectCombo->currentIndex(), effect + 1);
    QTRY_COMPARE(int(w->effects()->kind()), effect + 1);

    // On the effect slider Space starts, pauses and resumes, S stops.
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui.effectSlider);
    press(Qt::Key_Space);
    QTRY_COMPARE(engine->runState(), 2);
    QCOMPARE(transportStates(w), kRunning);
    QTRY_VERIFY_WITH_TIMEOUT(engine->streamFrames() > kRate / 10, 10000);
    press(Qt::Key_Space);
    QCOMPARE(engine->runState(), 1);
    QCOMPARE(transportStates(w), kPaused);
    press(Qt::Key_Space);
    QCOMPARE(engine->runState(), 2);
    QCOMPARE(transportStates(w), kRunning);

    // Back to the volume slider, where the arrows and Page Up change the volume while it runs.
    while (QApplication::focusWidget() != ui.volumeSlider)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    const int volume = ui.volumeSlider->value();
    press(Qt::Key_Left);
    press(Qt::Key_PageDown);
    QCOMPARE(ui.volumeSlider->value(), volume - 1 - ui.volumeSlider->pageStep());
    QTRY_COMPARE(engine->targetGain(), static_cast<float>(ui.volumeSlider->value()) / 100.0f);

    press(Qt::Key_S);
    QTRY_COMPARE_WITH_TIMEOUT(transportStates(w), kStopped, 10000);
    QCOMPARE(engine->runState(), 0);
    // The tool tips name the keys.
    QCOMPARE(w->transportButton(0)->toolTip(), QString::fromUtf8("Iniciar (Espaço)"));
    QCOMPARE(w->transportButton(2)->toolTip(), QString("Parar (S)"));
    QCOMPARE(modals_->texts.mid(boxesBefore), QStringList());
}

// The arrows move between the source (and destination) choices and choose as they go, except a WAVE
// file, which is chosen in a dialog: that one waits for Space or Return. Return in the options dialog
// confirms a change, which the settings file then holds.
void TestMainWindowJack::arrowsMoveThroughTheChoicesAndReturnConfirms()
{
    QVERIFY2(ready(), "the first start left no usable devices");
    MainWindow* w = window_;
    guiAppClass& ui = w->form();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    const auto press = [](int key) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key)); };

    // Down from the card moves onto the file without a dialog and goes round to the card again (the
    // microphone needs PipeWire), in the sources and in the destinations.
    const std::array<std::pair<QRadioButton*, QRadioButton*>, 2> groups{
        {{ui.rad_orig_card, ui.rad_orig_file}, {ui.rad_dest_card, ui.rad_dest_file}}};
    for (const auto& [card, file] : groups) {
        QApplication::setActiveWindow(w);
        card->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), card);
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), file);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(card->isChecked());
        QCOMPARE(w->currentMode(), int(MainWindow::CardToCard));
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), card);
        QVERIFY(card->isChecked());
    }
    // Return on the file choice opens its dialog.
    press(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), ui.rad_dest_file);
    bool dialogShown = false;
    whenModal("QDialog", [&](QWidget* dialog) {
        dialogShown = true;
        static_cast<QDialog*>(dialog)->reject();
    });
    press(Qt::Key_Return);
    QTRY_VERIFY(dialogShown);
    QTRY_COMPARE(w->currentMode(), int(MainWindow::CardToCard));

    // Return after a change in the options dialog: the new buffer size is stored.
    const int before = w->appSettings()->BufferSize;
    const int changed = before == 512 ? 256 : 512;
    bool confirmed = false;
    whenModal("AppOptions", [&](QWidget* dialog) {
        auto* options = static_cast<AppOptions*>(dialog);
        QComboBox* box = options->ui.bufferSizeBox;
        box->setFocus();
        box->setCurrentIndex(box->findText(QString::number(changed)));
        QTest::keyClick(box, Qt::Key_Return);
        confirmed = !options->isVisible();
        if (options->isVisible())
            options->reject();
    });
    QApplication::setActiveWindow(w);
    ui.optButton->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), ui.optButton);
    press(Qt::Key_Return);
    QTRY_VERIFY(!w->optionsDialog()->isVisible());
    QVERIFY(confirmed);
    QCOMPARE(w->appSettings()->BufferSize, changed);
    {
        QSettings stored(QSettings::IniFormat, QSettings::UserScope, "Kestrun Research/Trevalin", "Config");
        QCOMPARE(stored.value("AudioIO/BufferSize").toInt(), changed);
    }
    QCOMPARE(ui.bufferEdit->text(), QString::number(changed));
}

void TestMainWindowJack::cardToCardWithBothPlots()
{
    QVERIFY2(ready(), "the first start left no usable devices");
    MainWindow* w = window_;
    guiAppClass& ui = w->form();
    AudioOperations* engine = w->audioEngine();
    const int boxesBefore = modals_->texts.size();

    click(w->timeToggle());
    click(w->specToggle());
    QVERIFY(ui.timePlotBox->isVisible());
    QVERIFY(ui.specPlotBox->isVisible());
    // Bypass lets the tone through unchanged, so what the client hears is the tone times the volume.
    ui.bypassCheckBox->click();
    QTRY_VERIFY(engine->bypass());
    const double level = kAmplitude * engine->targetGain();
    QVERIFY(level > 0.0);

    TestJackClient client(tone(kRate), kRecordSeconds);
    QVERIFY(client.isOpen());
    click(w->transportButton(0));
    QTRY_COMPARE(engine->runState(), 2);
    QCOMPARE(transportStates(w), kRunning);
    QVERIFY(!ui.optButton->isEnabled());
    QVERIFY(client.connectEngine());

    QTRY_VERIFY_WITH_TIMEOUT(tailPeak(curveData(ui.timePlotBox)) > 0.9 * level, 10000);
    QVERIFY(tailPeak(curveData(ui.timePlotBox)) <= 1.01 * level);
    const std::vector<double> spectrum = curveData(ui.specPlotBox);
    const auto top = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    // 441 Hz lies between levels 9 and 10 ((k + 0.5) * 44100 / 1024 Hz).
    QVERIFY2(top == 9 || top == 10, qPrintable(QString::number(top)));
    QTRY_VERIFY_WITH_TIMEOUT(tailPeak(client.received(0), kRate / 10) > 0.9 * level, 10000);
    QVERIFY(tailPeak(client.received(0), kRate / 10) <= 1.01 * level);

    // Paused, the card plays silence.
    click(w->transportButton(1));
    QCOMPARE(engine->runState(), 1);
    QCOMPARE(transportStates(w), kPaused);
    QTest::qWait(200);
    const int pausedFrom = client.recorded();
    QTRY_VERIFY_WITH_TIMEOUT(client.recorded() > pausedFrom + kRate / 4, 10000);
    std::vector<float> heard = client.received(0);
    heard.erase(heard.begin(), heard.begin() + pausedFrom);
    QCOMPARE(tailPeak(heard), 0.0);

    // Play resumes.
    click(w->transportButton(0));
    QCOMPARE(engine->runState(), 2);
    QCOMPARE(transportStates(w), kRunning);
    QTRY_VERIFY_WITH_TIMEOUT(tailPeak(client.received(0), kRate / 10) > 0.9 * level, 10000);

    // The server changes its period (and gets its own back): the run goes on, and the title counts
    // the gaps.
    QVERIFY2(w->windowTitle() == "Trevalin - A processar" || engine->xruns() > 0, qPrintable(w->windowTitle()));
    struct PeriodBack {
        ~PeriodBack() { QProcess::execute("jack_bufsize", {"1024"}); }
    } periodBack;
    QCOMPARE(QProcess::execute("jack_bufsize", {"512"}), 0);
    // At least the change; a busy machine may add xruns of its own.
    const QRegularExpression counted("^Trevalin - A processar - [1-9][0-9]* xruns?$");
    QTRY_VERIFY_WITH_TIMEOUT(counted.match(w->windowTitle()).hasMatch(), 5000);
    const int changedAt = client.recorded();
    QTRY_VERIFY_WITH_TIMEOUT(client.recorded() > changedAt + kRate / 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(tailPeak(client.received(0), kRate / 10) > 0.9 * level, 10000);
    QCOMPARE(engine->runState(), 2);

    click(w->transportButton(2));
    QTRY_COMPARE_WITH_TIMEOUT(transportStates(w), kStopped, 10000);
    QCOMPARE(engine->runState(), 0);
    QVERIFY(ui.optButton->isEnabled());
    QTRY_VERIFY(allZero(curveData(ui.timePlotBox)));
    QVERIFY(allZero(curveData(ui.specPlotBox)));
    QCOMPARE(modals_->texts.mid(boxesBefore), QStringList());
}

void TestMainWindowJack::fileToCardPlaysToItsEnd()
{
    QVERIFY2(ready(), "the first start left no usable devices");
    MainWindow* w = window_;
    guiAppClass& ui = w->form();
    AudioOperations* engine = w->audioEngine();
    const int boxesBefore = modals_->texts.size();

    const QString source = files_.filePath("tone.wav");
    QVERIFY(TestWave::write(source.toStdString(), tone(2 * kRate), kRate));
    chooseInFileDialog(source);
    ui.rad_orig_file->click();
    QTRY_COMPARE_WITH_TIMEOUT(w->currentMode(), int(MainWindow::FileToCard), 10000);
    QCOMPARE(ui.msg_source->text(), QString("tone.wav"));
    QCOMPARE(ui.fsEdit->text(), QString("44100 Hz"));
    QVERIFY(w->progressBar()->isVisible());

    TestJackClient client({}, kRecordSeconds);
    QVERIFY(client.isOpen());
    click(w->transportButton(0));
    // The new stream's ports exist once the run has started.
    QTRY_COMPARE(engine->runState(), 2);
    QVERIFY(client.connectEngine());
    QTRY_VERIFY_WITH_TIMEOUT(tailPeak(client.received(0), kRate / 10) > 0.9 * kAmplitude * engine->targetGain(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w->progressBar()->progress() > 0.5f, 10000);
    // Screen readers read the same as a percentage of a progress bar.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w->progressBar());
    QCOMPARE(bar->role(), QAccessible::ProgressBar);
    QVERIFY(bar->valueInterface()->currentValue().toInt() >= 50);
    QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 100);

    // The end of the file brings the window back to stopped on its own.
    QTRY_COMPARE_WITH_TIMEOUT(transportStates(w), kStopped, 15000);
    QCOMPARE(engine->runState(), 0);
    QVERIFY(ui.rad_orig_file->isChecked());
    QVERIFY(ui.rad_orig_file->isEnabled());
    QCOMPARE(modals_->texts.mid(boxesBefore), QStringList());
}

void TestMainWindowJack::closeSavesAndTheNextStartIsReady()
{
    QVERIFY2(ready(), "the first start left no usable devices");
    QVERIFY(window_->close());
    QCOMPARE(modals_->texts.last(), QString("Escolheu terminar o Trevalin. Tem a certeza?         "));
    delete window_;
    window_ = nullptr;
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Kestrun Research/Trevalin", "Config");
        QCOMPARE(s.value("AudioIO/APINumber").toInt(), 3);
        QCOMPARE(s.value("AudioIO/SampleRate").toInt(), kRate);
        QCOMPARE(s.value("Settings/firstExecution").toBool(), false);
        QCOMPARE(s.value("GUI/timeVis").toBool(), true);
    }

    const int boxesBefore = modals_->texts.size();
    modals_->closeOptions = true;
    window_ = new MainWindow(MainWindow::Portuguese);
    MainWindow* w = window_;
    // Time for the start-up event, which must show nothing.
    QTest::qWait(500);
    QCOMPARE(modals_->texts.mid(boxesBefore), QStringList());
    QCOMPARE(modals_->optionsClosed, 0);
    QVERIFY(!w->appSettings()->devicesInvalid);
    QCOMPARE(transportStates(w), kStopped);
    QCOMPARE(w->form().fsEdit->text(), QString("44100 Hz"));
    QVERIFY(w->form().timePlotBox->isVisible());

    // The saved devices play.
    click(w->transportButton(0));
    QTRY_COMPARE(w->audioEngine()->runState(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(w->audioEngine()->streamFrames() > kRate / 10, 10000);
    click(w->transportButton(2));
    QTRY_COMPARE_WITH_TIMEOUT(transportStates(w), kStopped, 10000);
    QCOMPARE(modals_->texts.mid(boxesBefore), QStringList());
}

void TestMainWindowJack::deadServerEndsTheRecordingAndTheWindowCloses()
{
    QVERIFY2(ready(), "the first start left no usable devices");
    MainWindow* w = window_;
    guiAppClass& ui = w->form();
    // A server of this test's own at the saved rate, which it kills in the middle of a recording.
    TestJackServer server(TestJackServer::nameFor("window-dying"), kRate, 1024);
    QVERIFY2(server.start(), server.log().c_str());
    const int boxesBefore = modals_->texts.size();

    const QString recording = files_.filePath("cut.wav");
    ui.rad_orig_card->click();
    chooseInFileDialog(recording);
    ui.rad_dest_file->click();
    QTRY_COMPARE_WITH_TIMEOUT(w->currentMode(), int(MainWindow::CardToFile), 10000);
    click(w->transportButton(0));
    QTRY_COMPARE(w->audioEngine()->runState(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(w->audioEngine()->streamFrames() > kRate / 2, 10000);

    server.kill();
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(transportStates(w), kStopped, 2000);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(modals_->texts.mid(boxesBefore),
                 QStringList({ErrorMessages::text(AudioOperations::ServerLost)}));
    // The recording holds what came before the server went, with sizes to match.
    QVERIFY(TestWave::sizesMatchFile(recording.toStdString()));
    QVERIFY(TestWave::read(recording.toStdString()).size() >= size_t(kRate / 2));

    // The window stays usable and closes as always.
    QVERIFY(ui.optButton->isEnabled());
    window_->closeConfirmed = true;
    QElapsedTimer closing;
    closing.start();
    QVERIFY(window_->close());
    delete window_;
    window_ = nullptr;
    QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
}

// The settings keep a device's number and name; the number is only the device's place in the
// server's list, which moves. The name finds it; a device that has gone is named to the user.
void TestMainWindowJack::storedDevicesAreFoundByName()
{
    const QString file = configDir_.filePath("Kestrun Research/Trevalin/Config.ini");
    auto read = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    auto write = [&file](const QString& text) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) > 0;
    };
    auto closeWindow = [this] {
        window_->closeConfirmed = true;
        window_->close();
        delete window_;
        window_ = nullptr;
    };
    const QString saved = read();
    const QRegularExpressionMatch id = QRegularExpression("PlayBackDeviceId=(\\d+)").match(saved);
    QVERIFY2(id.hasMatch() && saved.contains("PlayBackDeviceName="), qPrintable(saved));
    modals_->closeOptions = true;

    QVERIFY(write(QString(saved).replace(id.captured(0), "PlayBackDeviceId=9")));
    int boxesBefore = modals_->texts.size();
    window_ = new MainWindow(MainWindow::Portuguese);
    QTest::qWait(500);
    QCOMPARE(modals_->texts.mid(boxesBefore), QStringList());
    QVERIFY(ready());
    QCOMPARE(window_->appSettings()->PlayBackDeviceId, id.captured(1).toInt());
    closeWindow();

    QVERIFY(write(QString(saved).replace(QRegularExpression("PlayBackDeviceName=[^\n]*"), "PlayBackDeviceName=USB Mic")));
    boxesBefore = modals_->texts.size();
    const int optionsBefore = modals_->optionsClosed;
    window_ = new MainWindow(MainWindow::Portuguese);
    QTRY_VERIFY_WITH_TIMEOUT(modals_->texts.size() > boxesBefore, 5000);
    QVERIFY2(modals_->texts.last().startsWith("O dispositivo de áudio \"USB Mic\" já não está disponível."),
             qPrintable(modals_->texts.last()));
    QTRY_VERIFY(modals_->optionsClosed > optionsBefore);
    QVERIFY(!ready());
    closeWindow();
}

QTEST_MAIN(TestMainWindowJack)
#include "test_main_window_jack.moc"
