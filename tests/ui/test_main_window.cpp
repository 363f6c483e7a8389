// The main window: start-up, posted events, transport states, effect scale, volume, plots, files, close.
#include "ActionButton.h"
#include "AppOptions.h"
#include "AppSettings.h"
#include "AudioApi.h"
#include "AudioOperations.h"
#include "EffectCatalogue.h"
#include "EffectProcessor.h"
#include "ErrorMessages.h"
#include "ImageExpand.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "TestWave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Runs f with standard output going to a file, and returns what was printed.
template <class F>
QString captureStdout(F f)
{
    // The temporary file receives everything written to file descriptor 1 while f runs.
    QTemporaryFile file;
    file.open();
    // Flushed first so that text buffered earlier does not end up in the capture.
    std::fflush(stdout);
    // Keeps a copy of the real standard output so it can be put back afterwards.
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    f();
    // Flushed again before restoring, so that f's buffered output reaches the file rather than the
    // terminal.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    file.seek(0);
    // The test library's own warnings go to standard output too: keep the window's lines.
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // Keeps only the lines starting with five asterisks and a space. The join plus the final
    // newline gives text comparable to the expected strings; when nothing matches, the result is a
    // single newline.
    lines = lines.filter(QRegularExpression("^\\*\\*\\*\\*\\* "));
    return lines.join('\n') + '\n';
}

}  // namespace

// Each test builds its own window through openWindow, and cleanup closes and deletes it. Because
// init removes the settings file, every test begins as a first start unless it calls
// writeSettings.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstStartWelcomesAndOpensOptions();
    void showsVersionAndDesktopId();
    void unusableDevicesBringTheErrorMessage();
    void faultySettingsFileIsShownOnceAndKept_data();
    void faultySettingsFileIsShownOnceAndKept();
    void strengthEventsCoalesce();
    void choicesReachTheFileWhenMade();
    void transportStates();
    void effectScales();
    void everyEffectShowsItsScale();
    void volumeIcons();
    void plotsResizeTheWindow();
    void sourcesAndDestinations();
    void refusedSourceSaysWhy();
    void sbbFactorFollowsTheRateInUse();
    void errorMessages();
    void streamFailureShowsTheLibrarysWords();
    void errorCauseCanBeFocusedAndRead();
    void slidersShowTheirFocus();
    void unwritableDestinationRefusedWhenChosen_data();
    void unwritableDestinationRefusedWhenChosen();
    void closeAsks();
    void sourceOfSeveralChannelsSaysWhichIsUsed();
    void languageSwitch();
    void languageBoxOfTheOptionsRestarts();

private:
    // A window whose start-up message and options dialog have been answered.
    MainWindow* openWindow(SeenMessage* message = nullptr);
    void writeSettings(int api);
    // Lets the window run as if its devices could be opened.
    void pretendDevicesUsable(MainWindow* w);

    // Holds the INI settings for the whole run; initTestCase points QSettings at it.
    QTemporaryDir configDir_;
    // Holds the WAVE files the tests write and choose.
    QTemporaryDir files_;
    // Owned here. It is set by openWindow, or directly in one test, and freed only by cleanup, so
    // each test opens at most one window.
    MainWindow* window_ = nullptr;
};

void TestMainWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir_.path());
}

void TestMainWindow::init()
{
    // Deleting the settings file makes the next window behave as on a first start.
    QFile::remove(configDir_.filePath("Kestrun Research/Trevalin/Config.ini"));
}

void TestMainWindow::cleanup()
{
    if (window_) {
        // Set before close so that the close question does not block the test.
        window_->closeConfirmed = true;
        window_->close();
        delete window_;
        window_ = nullptr;
    }
}

void TestMainWindow::writeSettings(int api)
{
    // Same organisation, application and format as the window uses, so the window reads what is
    // written here.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Kestrun Research/Trevalin", "Config");
    s.setValue("AudioIO/PlayBackDeviceName", "mic");
    s.setValue("AudioIO/PlayBackDeviceId", 0);
    s.setValue("AudioIO/PlayBackDeviceChannels", 1);
    s.setValue("AudioIO/RecordDeviceName", "speakers");
    s.setValue("AudioIO/RecordDeviceId", 0);
    s.setValue("AudioIO/RecordDeviceChannels", 2);
    s.setValue("AudioIO/SampleRate", 22050);
    s.setValue("AudioIO/BufferSize", 512);
    s.setValue("AudioIO/NmrBuffers", 3);
    s.setValue("AudioIO/APINumber", api);
    // Marks the settings as not being a first start.
    s.setValue("Settings/firstExecution", false);
    s.setValue("Settings/currentVolume", 70);
    s.setValue("Settings/currentEffect", 2);
    // Writes to disk before the window that reads the file is built.
    s.sync();
}

MainWindow* TestMainWindow::openWindow(SeenMessage* message)
{
    // Used when the caller does not need to see the message.
    SeenMessage local;
    SeenMessage* seen = message ? message : &local;
    bool optionsShown = false;
    // Both answers are registered before the window is built, because the start-up message and the
    // options dialog come up during or right after construction.
    answerMessageBox(seen);
    whenModal("AppOptions", [&optionsShown](QWidget* w) {
        optionsShown = true;
        static_cast<QDialog*>(w)->reject();
    });
    // Always Portuguese, so the texts these tests compare are the Portuguese ones.
    window_ = new MainWindow(MainWindow::Portuguese);
    // Waits up to 10 s. A dialog that never opens only warns, and the test's own checks then
    // decide the outcome.
    if (!QTest::qWaitFor([&] { return optionsShown; }, 10000))
        qWarning("the options dialog did not open after the start-up message");
    return window_;
}

void TestMainWindow::pretendDevicesUsable(MainWindow* w)
{
    // Clearing the flag alone does not change the buttons, hence the end-of-run call below.
    w->appSettings()->devicesInvalid = false;
    // The end of a run brings the transport back to the stopped state for the new device state.
    w->stop_audio_byaudioops();
    // Delivers the updates that the call above posted.
    QCoreApplication::processEvents();
}

void TestMainWindow::firstStartWelcomesAndOpensOptions()
{
    SeenMessage seen;
    MainWindow* w = openWindow(&seen);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("Trevalin"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QVERIFY(seen.text.startsWith("Bem vindo ao Trevalin.\nNeste momento não existem"));
    // On a first start the window is placed at 200,200, no devices can be opened yet, and the mode
    // is card to card.
    QCOMPARE(w->pos(), QPoint(200, 200));
    QVERIFY(w->appSettings()->devicesInvalid);
    QCOMPARE(w->currentMode(), int(MainWindow::CardToCard));
    QVERIFY(!w->form().bypassCheckBox->isChecked());
}

void TestMainWindow::showsVersionAndDesktopId()
{
    MainWindow* w = openWindow();
    // The version macro must expand to a string literal, since it is joined with "Trevalin " at
    // compile time.
    QCOMPARE(w->form().logoframe->toolTip(), QString("Trevalin " TREVALIN_PROJECT_VERSION));
    // The name of the installed menu entry, which desktops match the window against.
    QCOMPARE(QGuiApplication::desktopFileName(), QString("pt.kestrun.Trevalin"));
}

void TestMainWindow::unusableDevicesBringTheErrorMessage()
{
    writeSettings(6);  // an API this build of the audio library does not have
    SeenMessage seen;
    MainWindow* w = openWindow(&seen);
    QCOMPARE(seen.count, 1);
    // The desktop's API stands in for it (no sound server runs here: ALSA), and the message says so.
    QCOMPARE(w->appSettings()->APINumber, int(AudioApi::LinuxAlsa));
    QCOMPARE(w->audioEngine()->apiNumber(), unsigned(AudioApi::LinuxAlsa));
    // The message begins with the note about the replaced interface, followed by the rest of the
    // start-up text.
    QVERIFY2(seen.text.startsWith(QString::fromUtf8("As definições usam a interface de áudio WINDOWS_DS, que esta "
                                                    "versão não tem; é usada a ALSA.\n")),
             qPrintable(seen.text));
    QVERIFY(w->appSettings()->devicesInvalid);
    // The stored volume and effect are still applied with unusable devices, while the rate and
    // buffer boxes show "-".
    QCOMPARE(w->form().volumeSlider->value(), 70);
    QCOMPARE(w->form().effectCombo->currentIndex(), 2);
    QCOMPARE(w->form().fsEdit->text(), QString("-"));
    QCOMPARE(w->form().bufferEdit->text(), QString("-"));
}

void TestMainWindow::faultySettingsFileIsShownOnceAndKept_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("chooseDevices");
    QTest::addColumn<QString>("named");
    // A value that cannot be used plus a line that is not a key, so the device settings are
    // rejected and the options dialog follows. named is the part of the file the message has to
    // quote.
    QTest::newRow("BufferSize=7 and a stray line")
        << QByteArray("[AudioIO]\nBufferSize=7\noops\n[Settings]\nfirstExecution=false\n") << true << "BufferSize=7";
    // A serialised variant written as the value; it also leads to the device choice.
    QTest::newRow("@Variant") << QByteArray("[AudioIO]\nNmrBuffers=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff)\n"
                                            "[Settings]\nfirstExecution=false\n")
                              << true << "NmrBuffers=@Variant(";
    // Only the stray line is wrong, so no device choice is needed and the valid buffer size of 256
    // is kept.
    QTest::newRow("only a stray line")
        << QByteArray("[AudioIO]\nBufferSize=256\noops\n[Settings]\nfirstExecution=false\n") << false << "\"oops\"";
}

void TestMainWindow::faultySettingsFileIsShownOnceAndKept()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, chooseDevices);
    QFETCH(QString, named);
    const QString file = configDir_.filePath("Kestrun Research/Trevalin/Config.ini");
    // Removes the copy kept by an earlier row, so the check at the end sees this row's bytes.
    QFile::remove(file + ".bad");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    // Written as raw bytes so that QSettings cannot rewrite the faulty text.
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.write(text);
    raw.close();

    SeenMessage seen;
    MainWindow* w = nullptr;
    if (chooseDevices) {
        // openWindow waits for the options dialog that follows the device error.
        w = openWindow(&seen);
        QVERIFY(seen.text.startsWith("Ocorreu um erro ao carregar as definições dos dispositivos"));
        QVERIFY2(seen.informative.contains(named), qPrintable(seen.informative));
        QVERIFY2(seen.informative.contains(QDir::toNativeSeparators(file)), qPrintable(seen.informative));
        // The rejected buffer size gives way to 512.
        QCOMPARE(w->appSettings()->BufferSize, 512);
    } else {
        answerMessageBox(&seen);
        // Built directly, because no options dialog follows this message.
        w = window_ = new MainWindow(MainWindow::Portuguese);
        QVERIFY(QTest::qWaitFor([&] { return seen.count == 1; }, 10000));
        QVERIFY2(seen.text.contains(named), qPrintable(seen.text));
        QCOMPARE(w->appSettings()->BufferSize, 256);
    }
    // Waits a little longer to see that the message is not shown a second time.
    QTest::qWait(100);
    QCOMPARE(seen.count, 1);
    // An unchanged size shows that start-up left the user's file as it was.
    QCOMPARE(QFileInfo(file).size(), text.size());

    // Closing saves the settings; the user's file is kept beside them.
    cleanup();
    QFile kept(file + ".bad");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), text);
    QVERIFY(AppSettings().load());
}

void TestMainWindow::strengthEventsCoalesce()
{
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    w->update_effect(0);
    QCoreApplication::processEvents();
    QSignalSpy edits(w->form().effectEdit, &QLineEdit::textChanged);
    // Fifteen calls, from -100 to +40 in steps of 10, all made before any event is processed.
    for (int v = -100; v <= 40; v += 10)
        w->update_dynamic_factor(v);
    QCoreApplication::processEvents();
    // A single change of the edit box shows that the posted updates were merged into one carrying
    // the last value.
    QCOMPARE(edits.count(), 1);
    QCOMPARE(w->form().effectEdit->text(), QString("+40%"));
    // For effect 0 the factor is two to the power of strength/100: at +40 this gives 2^0.4, about
    // 1.32.
    QCOMPARE(w->effects()->factor(), static_cast<float>(std::pow(2.0, 0.4)));
}

// The settings file follows the user's choices while the window is open (a crash or a killed
// session loses none), and the next start shows the effect with its strength again; a strength
// outside the effect's range is not taken.
void TestMainWindow::choicesReachTheFileWhenMade()
{
    // Full settings, so the window does not start as on a first run.
    writeSettings(1);
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    w->update_effect(0);
    w->update_dynamic_factor(-30);
    w->update_volume(44);
    w->update_bypass(true);
    const QString file = configDir_.filePath("Kestrun Research/Trevalin/Config.ini");
    auto stored = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Waits up to 3 s because the strength may reach the file only some time after the change.
    QTRY_VERIFY_WITH_TIMEOUT(stored().contains("currentStrength=-30"), 3000);
    for (const char* line : {"currentVolume=44", "currentEffect=0", "currentBypass=true"})
        QVERIFY2(stored().contains(line), line);

    cleanup();
    w = openWindow();
    QCOMPARE(w->form().effectCombo->currentIndex(), 0);
    QCOMPARE(w->form().effectEdit->text(), QString("-30%"));
    // Reopened, effect 0 with -30% gives 2^-0.3, about 0.81.
    QCOMPARE(w->effects()->factor(), static_cast<float>(std::pow(2.0, -0.3)));

    cleanup();
    // Read after cleanup, so the text includes what the close wrote.
    QString text = stored();
    text.replace("currentStrength=-30", "currentStrength=500");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();
    w = openWindow();
    // The out-of-range strength of 500 is refused and the edit box shows 0%.
    QCOMPARE(w->form().effectEdit->text(), QString("0%"));
}

void TestMainWindow::transportStates()
{
    MainWindow* w = openWindow();
    guiAppClass& ui = w->form();
    // Button 0 is the start button, whose accessible name begins "Iniciar", and button 1 becomes
    // active on pause.
    auto states = [w] {
        return QList<int>{w->transportButton(0)->state(), w->transportButton(1)->state(),
                          w->transportButton(2)->state()};
    };
    // Stopped with devices that cannot be opened: nothing to start, only the options.
    QCOMPARE(states(), QList<int>({ActionButton::Disabled, ActionButton::Disabled, ActionButton::Disabled}));
    QVERIFY(!ui.paramGroupBox->isEnabled());
    QVERIFY(!ui.effectGroupBox->isEnabled());
    QVERIFY(ui.optButton->isEnabled());

    pretendDevicesUsable(w);
    QCOMPARE(states(), QList<int>({ActionButton::Enabled, ActionButton::Disabled, ActionButton::Disabled}));
    QVERIFY(ui.paramGroupBox->isEnabled());
    QVERIFY(ui.effectCombo->isEnabled());
    QCOMPARE(ui.bufferEdit->text(), QString("512"));
    QCOMPARE(ui.fsEdit->text(), QString("22050 Hz"));

    // A long file to a file keeps the engine busy without a sound card.
    const QString source = files_.filePath("long.wav");
    // 16000 × 120 samples at 16 kHz, i.e. two minutes, so the run cannot end by itself during the
    // test.
    QVERIFY(TestWave::write(source.toStdString(), std::vector<float>(16000 * 120, 0.1f), 16000));
    // The answer is queued before the click because the click opens the file dialog.
    chooseInFileDialog(source);
    ui.rad_orig_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToCard));
    chooseInFileDialog(files_.filePath("out.wav"));
    ui.rad_dest_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToFile));

    QCOMPARE(w->transportButton(0)->accessibleName(), QString("Iniciar"));
    w->start_audio();
    // The run state is 2 after start_audio, 1 after pause_audio and 0 once stopped, as the checks
    // below show.
    QTRY_COMPARE(w->audioEngine()->runState(), 2);
    QCOMPARE(states(), QList<int>({ActionButton::Active, ActionButton::Enabled, ActionButton::Enabled}));
    // The state is told in words too, for those who cannot see the colours.
    QCOMPARE(w->transportButton(0)->accessibleName(), QString("Iniciar (A processar)"));
    QCOMPARE(w->windowTitle(), QString("Trevalin - A processar"));
    QVERIFY(!ui.optButton->isEnabled());
    QVERIFY(!ui.effectCombo->isEnabled());
    QVERIFY(!ui.rad_orig_card->isEnabled());
    // While running, only the strength, bypass and volume stay adjustable; the options, the effect
    // choice and the sources are locked.
    QVERIFY(ui.effectSlider->isEnabled());
    QVERIFY(ui.bypassCheckBox->isEnabled());
    QVERIFY(ui.volumeSlider->isEnabled());

    w->pause_audio();
    QCOMPARE(w->audioEngine()->runState(), 1);
    QCOMPARE(states(), QList<int>({ActionButton::Enabled, ActionButton::Active, ActionButton::Enabled}));
    QVERIFY(!ui.optButton->isEnabled());
    QCOMPARE(w->transportButton(0)->accessibleName(), QString("Iniciar (Em pausa)"));
    QCOMPARE(w->windowTitle(), QString("Trevalin - Em pausa"));

    w->start_audio();
    QCOMPARE(w->audioEngine()->runState(), 2);
    w->stop_audio();
    QTRY_COMPARE(w->transportButton(0)->state(), ActionButton::Enabled);
    QCOMPARE(states(), QList<int>({ActionButton::Enabled, ActionButton::Disabled, ActionButton::Disabled}));
    QVERIFY(ui.optButton->isEnabled());
    QCOMPARE(w->transportButton(0)->accessibleName(), QString("Iniciar"));
    QCOMPARE(w->windowTitle(), QString("Trevalin"));
    // After this stop the destination file does not exist.
    QVERIFY(!QFile::exists(files_.filePath("out.wav")));
    // Back in the stopped state, the rate box shows the file's rate of 16000, not the card's.
    QCOMPARE(ui.fsEdit->text(), QString("16000 Hz"));
}

void TestMainWindow::effectScales()
{
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    guiAppClass& ui = w->form();

    // Effect 6 has a scale of 1 to 12 semitones with a tick label for every step, and its quarter
    // labels are hidden.
    w->update_effect(6);
    QCoreApplication::processEvents();
    QCOMPARE(ui.minLabel->text(), QString("+1"));
    QCOMPARE(ui.midLabel->text(), QString("+6"));
    QCOMPARE(ui.maxLabel->text(), QString("+12"));
    QVERIFY(ui.iqtLabel->isHidden());
    QVERIFY(ui.sqtLabel->isHidden());
    QCOMPARE(ui.unitLabel->text(), QString("semitons"));
    for (int n = 1; n <= 12; ++n)
        QVERIFY2(!ui.tickLabel(n)->isHidden(), qPrintable(QString::number(n)));
    // The pixel positions of the labels are fixed by the form's layout, so a change to the form
    // changes these numbers.
    QCOMPARE(ui.tickLabel(4)->x(), 173);
    QCOMPARE(ui.effectSlider->value(), 1);
    QCOMPARE(ui.effectSlider->maximum(), 12);
    QCOMPARE(ui.effectEdit->text(), QString("+1%"));
    QCOMPARE(ui.effectCombo->currentIndex(), 6);
    QCOMPARE(w->effects()->factor(), 12.0f);

    w->update_effect(3);
    QCoreApplication::processEvents();
    QStringList labels;
    for (QLabel* l : {ui.minLabel, ui.iqtLabel, ui.midLabel, ui.sqtLabel, ui.maxLabel})
        labels << l->text();
    // Effect 3 runs from 0 to 100 in percent and shows all five scale labels.
    QCOMPARE(labels, QStringList({"0", "+25", "+50", "+75", "+100"}));
    QVERIFY(ui.effectSlider->styleSheet().contains("qlineargradient(x1:0, y1:0, x2:1, y2:0"));
    // The slider's style sheet starts with a space.
    QVERIFY(ui.effectSlider->styleSheet().startsWith(' '));
    QCOMPARE(ui.unitLabel->text(), QString("%"));
    QCOMPARE(ui.effectEdit->text(), QString("0%"));
    QVERIFY(ui.tickLabel(2)->isHidden());
    // Only some of the tick labels stay visible on this scale.
    QVERIFY(!ui.tickLabel(4)->isHidden());
    QCOMPARE(ui.minLabel->x(), 97);

    w->update_effect(1);
    QCoreApplication::processEvents();
    // Effect 1 uses a radial gradient on the slider, and its scale starts at -100.
    QVERIFY(ui.effectSlider->styleSheet().contains("qradialgradient"));
    QCOMPARE(ui.minLabel->text(), QString("-100"));
    QCOMPARE(ui.minLabel->x(), 95);
}

// Whichever effect is chosen, the box names it and the slider offers its whole scale from its start.
void TestMainWindow::everyEffectShowsItsScale()
{
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    guiAppClass& ui = w->form();
    // There is one entry in the box for every kind in the catalogue.
    QCOMPARE(ui.effectCombo->count(), static_cast<int>(EffectCatalogue::kindCount));
    // Backwards, so that every choice changes the kind.
    for (int kind = EffectCatalogue::kindCount - 1; kind >= 0; --kind) {
        const EffectEntry& effect = EffectCatalogue::entry(static_cast<unsigned>(kind));
        w->update_effect(kind);
        QCoreApplication::processEvents();
        QCOMPARE(ui.effectCombo->currentText(), QString::fromLatin1(effect.name));
        QCOMPARE(ui.effectSlider->minimum(), effect.scale.min);
        QCOMPARE(ui.effectSlider->maximum(), effect.scale.max);
        QCOMPARE(ui.effectSlider->value(), effect.scale.initial);
        QCOMPARE(ui.effectSlider->singleStep(), effect.scale.step);
        QCOMPARE(ui.midLabel->text().toInt(), effect.scale.middle);
        // The expected factor is worked out from the catalogue at the rate the effects run at, so
        // the check holds whatever that rate is.
        const int rate = w->effects()->sampleRate();
        QCOMPARE(w->effects()->factor(), static_cast<float>(effect.factor(effect.scale.initial, rate)));
    }
}

void TestMainWindow::volumeIcons()
{
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    const struct {
        int value;
        const char* icon;
    } cases[] = {{0, ":/image/volume_mute_.png"},
                 {50, ":/image/volume_level1_.png"},
                 {51, ":/image/volume_level2_.png"},
                 {76, ":/image/volume_level3_.png"}};
    for (const auto& c : cases) {
        w->form().volumeSlider->setValue(c.value);
        QCoreApplication::processEvents();
        QCOMPARE(w->currentVolumeIconPath(), QString(c.icon));
        // The engine's gain follows the slider as value/100, so 76 gives 0.76.
        QCOMPARE(w->audioEngine()->targetGain(), c.value / 100.0f);
    }
    // sendEvent delivers the event at once, so the icon can be checked right after.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->form().volImage, &leave);
    // After the pointer leaves, the icon without the trailing underscore is shown; entering the
    // slider frame brings the underscored one back.
    QCOMPARE(w->currentVolumeIconPath(), QString(":/image/volume_level3.png"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w->form().volSliderFrame, &enter);
    QCOMPARE(w->currentVolumeIconPath(), QString(":/image/volume_level3_.png"));
    QVERIFY(!w->form().volImage->pixmap(Qt::ReturnByValue).isNull());
}

void TestMainWindow::plotsResizeTheWindow()
{
    // An API this build lacks keeps the devices unusable, so no run starts while the window is
    // measured.
    writeSettings(6);
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Kestrun Research/Trevalin", "Config");
        s.setValue("GUI/timeVis", true);
        s.setValue("GUI/specVis", true);
    }
    MainWindow* w = openWindow();
    const int full = w->maximumHeight();
    // The window has a fixed height, with the minimum equal to the maximum.
    QCOMPARE(w->minimumHeight(), full);
    // As wide as the form, whose layout keeps a margin at either side.
    QCOMPARE(w->maximumWidth(), 514);
    const int boxes = w->form().timePlotBox->height() + w->form().specPlotBox->height();

    // Each toggle prints the state of both plots, so the two calls give four lines: time hidden
    // first, then both hidden.
    const QString printed = captureStdout([w] {
        w->show_hide_timePlot();
        w->show_hide_specPlot();
    });
    // Hiding both plots removes their two boxes plus 8 more pixels: full − (time + spectrum) − 8.
    QCOMPARE(w->maximumHeight(), full - boxes - 8);
    QCOMPARE(printed, QString("***** TEMPO ESCONDIDO\n***** FREQU VISIVEL\n"
                              "***** TEMPO ESCONDIDO\n***** FREQU ESCONDIDO\n"));
    QVERIFY(w->timeToggle()->isCollapsed());

    w->show_hide_timePlot();
    w->show_hide_specPlot();
    QCOMPARE(w->maximumHeight(), full);
    QVERIFY(!w->specToggle()->isCollapsed());
}

void TestMainWindow::sourcesAndDestinations()
{
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    guiAppClass& ui = w->form();

    // A cancelled choice puts the radio buttons back.
    chooseInFileDialog(files_.filePath("unused.wav"), false);
    ui.rad_orig_file->click();
    QTRY_VERIFY(ui.rad_orig_card->isChecked());
    QCOMPARE(w->currentMode(), int(MainWindow::CardToCard));

    const QString source = files_.filePath("voice.wav");
    // 5000 samples at 11025 Hz, a rate that differs from the card's 22050.
    QVERIFY(TestWave::write(source.toStdString(), std::vector<float>(5000, 0.1f), 11025));
    chooseInFileDialog(source);
    ui.rad_orig_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToCard));
    QVERIFY(ui.rad_orig_file->isChecked());
    QCOMPARE(ui.msg_source->text(), QString("voice.wav"));
    QCOMPARE(ui.msg_dest->text(), QString("Placa de som"));
    // Played to the card, the file is converted to the card's rate, and the effect runs at that rate.
    QCOMPARE(ui.fsEdit->text(), QString("22050 Hz"));
    QVERIFY(w->isFileSource());
    // The card keeps its own rate for the next start-up.
    QCOMPARE(w->appSettings()->SampleRate, 22050);

    // Once a destination file is chosen, the run goes file to file.
    const QString out = files_.filePath("out.wav");
    chooseInFileDialog(out);
    ui.rad_dest_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToFile));
    // File to file keeps the file's rate.
    QCOMPARE(ui.fsEdit->text(), QString("11025 Hz"));

    // The source chosen as destination: message 11, the previous destination stays.
    SeenMessage seen;
    answerMessageBox(&seen);
    // Choosing the source as the destination is refused, so the mode stays file to file.
    chooseInFileDialog(source);
    ui.rad_dest_file->click();
    QTRY_COMPARE(seen.count, 1);
    QCOMPARE(seen.text, QString("Os ficheiros de origem e destino são idênticos"));
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToFile));
    QCOMPARE(ui.msg_dest->text(), QString("out.wav"));

    ui.rad_orig_card->click();
    QCOMPARE(w->currentMode(), int(MainWindow::CardToFile));
    // With the card as source again, the card's rate is back in use.
    QCOMPARE(ui.fsEdit->text(), QString("22050 Hz"));
}

void TestMainWindow::refusedSourceSaysWhy()
{
    // A WAVE file of a sample size no reader takes: refused when chosen, with the reason as the box's details.
    const QString source = files_.filePath("odd.wav");
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        out.setByteOrder(QDataStream::LittleEndian);
        // The RIFF size is 36 header bytes plus the data. The fmt fields follow in the WAVE order:
        // chunk size, PCM tag, channels, rate, byte rate, block align and bits per sample.
        const quint32 dataBytes = 300;
        out.writeRawData("RIFF", 4);
        out << quint32(36 + dataBytes);
        out.writeRawData("WAVEfmt ", 8);
        // No reader takes samples of 0 bits.
        out << quint32(16) << quint16(1) << quint16(1) << quint32(16000) << quint32(48000) << quint16(3)
            << quint16(0);
        out.writeRawData("data", 4);
        out << dataBytes;
        out.writeRawData(QByteArray(int(dataBytes), '\0').constData(), int(dataBytes));
    }
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    SeenMessage seen;
    answerMessageBox(&seen);
    chooseInFileDialog(source);
    w->form().rad_orig_file->click();
    QTRY_COMPARE(seen.count, 1);
    // The text is whatever ErrorMessages gives for the engine's own error code, so the check
    // follows the engine.
    QCOMPARE(seen.text, ErrorMessages::text(w->audioEngine()->errorCode()));
    QVERIFY(!seen.text.isEmpty());
    QVERIFY2(seen.detail.contains(QStringLiteral("0 bits")), qPrintable(seen.detail));
    // The refused file puts the source back to the card.
    QTRY_VERIFY(w->form().rad_orig_card->isChecked());
}

void TestMainWindow::sbbFactorFollowsTheRateInUse()
{
    MainWindow* w = openWindow();
    // Both the settings and the engine are set before the transport refresh, so the refresh sees
    // 44100.
    w->appSettings()->SampleRate = 44100;
    w->audioEngine()->setCardSampleRate(44100);
    pretendDevicesUsable(w);
    guiAppClass& ui = w->form();
    w->update_effect(EffectKind::Sbb);
    ui.effectSlider->setValue(70);
    QCoreApplication::processEvents();
    // Full deflection is (fs / 10) / 100 oscillator steps.
    auto factorAt = [](int rate) { return static_cast<float>(70 * static_cast<double>(rate / 10 / 100.0f) / 100.0); };
    QCOMPARE(w->effects()->factor(), factorAt(44100));

    // A 16 kHz file played to the card is converted to the card's rate: the effect stays at 44100 Hz.
    const QString source = files_.filePath("voice16k.wav");
    QVERIFY(TestWave::write(source.toStdString(), std::vector<float>(5000, 0.1f), 16000));
    chooseInFileDialog(source);
    ui.rad_orig_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToCard));
    QCOMPARE(ui.effectSlider->value(), 70);
    QCOMPARE(w->effects()->factor(), factorAt(44100));

    // Written to a file it runs at the file's own rate.
    chooseInFileDialog(files_.filePath("sbb-out.wav"));
    ui.rad_dest_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToFile));
    QCOMPARE(ui.effectSlider->value(), 70);
    QCOMPARE(w->effects()->factor(), factorAt(16000));

    ui.rad_orig_card->click();
    QCOMPARE(w->currentMode(), int(MainWindow::CardToFile));
    // With the card as source again, the factor is back at the card's rate.
    QCOMPARE(w->effects()->factor(), factorAt(44100));
}

void TestMainWindow::errorMessages()
{
    const char* const expected[] = {
        "O ficheiro não possui extensão...",
        "Ocorreu um erro durante a leitura do ficheiro Wave.",
        "Ocorreu um erro na escrita do ficheiro Wave.\nO ficheiro poderá estar a ser utilizado por outra aplicação.",
        "Não foi possível inicializar o processamento de áudio.",
        "Não foi possível inicializar o \"streaming\" de áudio.",
        "Ficheiro inválido.",
        "O formato do ficheiro de entrada não é suportado.",
        "A extensão do ficheiro de saída não indica um formato suportado (.wav, .flac, .ogg, .opus, .mp3).",
        "Ocorreu um erro durante o processamento do efeito.",
        "A frequência de amostragem deste ficheiro não é suportada pelo dispositivo de áudio actual.",
        "Os ficheiros de origem e destino são idênticos",
        "O processamento de áudio parou: o servidor de som desapareceu.",
        "O processamento de áudio parou: o dispositivo de áudio escolhido desapareceu.",
        "Não é possível escrever no ficheiro de saída.",
        "Os efeitos não funcionam à frequência de amostragem deste ficheiro.",
    };
    // Codes 1 to 15 map in order onto the list above, so code 11 is the identical-files message.
    for (int code = 1; code <= 15; ++code)
        QCOMPARE(ErrorMessages::text(code), QString::fromUtf8(expected[code - 1]));
    // Codes outside 1 to 15 give no text.
    QVERIFY(ErrorMessages::text(0).isEmpty());
    QVERIFY(ErrorMessages::text(16).isEmpty());

    // The window shows the engine's code in a warning box: a destination whose extension names no format.
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    SeenMessage seen;
    answerMessageBox(&seen);
    // ".txt" names no output format, so the choice is refused when it is made.
    chooseInFileDialog(files_.filePath("out.txt"));
    w->form().rad_dest_file->click();
    QTRY_COMPARE(seen.count, 1);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.title, QString("Trevalin"));
    QCOMPARE(seen.text, QString::fromUtf8("A extensão do ficheiro de saída não indica um formato suportado (.wav, .flac, .ogg, .opus, .mp3)."));
    QTRY_VERIFY(w->form().rad_dest_card->isChecked());
}

void TestMainWindow::streamFailureShowsTheLibrarysWords()
{
    // Devices of an API this build lacks (a settings file's is replaced at the start, so it is set
    // here): the start fails, and the box says why in its details.
    writeSettings(6);
    MainWindow* w = openWindow();
    // Set directly on the engine, because start-up replaced the stored API.
    w->audioEngine()->setApiNumber(AudioApi::WindowsDs);
    pretendDevicesUsable(w);
    SeenMessage seen;
    answerMessageBox(&seen);
    w->start_audio();
    QTRY_COMPARE(seen.count, 1);
    QCOMPARE(seen.text, QString::fromUtf8("Não foi possível inicializar o processamento de áudio."));
    QVERIFY(!seen.detail.isEmpty());
    // The details carry the audio library's own error text.
    QCOMPARE(seen.detail, w->audioEngine()->libraryError());

    // A message whose cause the program does not know has no details.
    SeenMessage plain;
    answerMessageBox(&plain);
    chooseInFileDialog(files_.filePath("out.txt"));
    w->form().rad_dest_file->click();
    QTRY_COMPARE(plain.count, 1);
    QCOMPARE(plain.text, QString::fromUtf8("A extensão do ficheiro de saída não indica um formato suportado (.wav, .flac, .ogg, .opus, .mp3)."));
    // Details are left empty when the program has no cause to report.
    QCOMPARE(plain.detail, QString());
}

// Shown, an error's cause is a text that the keyboard reaches and a screen reader reads.
void TestMainWindow::errorCauseCanBeFocusedAndRead()
{
    writeSettings(6);
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    QString cause;
    bool focusable = false;
    whenModal("QMessageBox", [&](QWidget* box) {
        // The box is accepted whether or not it has a details view. A missing view leaves the
        // cause empty, and the wait below then fails.
        if (auto* details = box->findChild<QTextEdit*>()) {
            cause = details->toPlainText();
            focusable = details->focusPolicy() == Qt::StrongFocus && details->accessibleName() == "Causa";
        }
        static_cast<QMessageBox*>(box)->accept();
    });
    w->start_audio();
    QTRY_VERIFY(!cause.isEmpty());
    QCOMPARE(cause, w->audioEngine()->libraryError());
    QVERIFY(focusable);
}

// A focused slider looks focused: the style sheets take the style's own frame away, the handle turns
// the window's orange instead. The pictures are kept for a look by eye (TREVALIN_SHOTS=folder).
void TestMainWindow::slidersShowTheirFocus()
{
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    guiAppClass& ui = w->form();
    // hasFocus can only become true in the active window, so the window is activated first.
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QString shots = qEnvironmentVariable("TREVALIN_SHOTS");
    const auto orange = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts pixels that are mostly red with some green and little blue, i.e. the
                // orange of the focused handle.
                count += c.red() > 200 && c.green() > 100 && c.green() < 200 && c.blue() < 90;
            }
        return count;
    };
    for (QSlider* slider : {ui.volumeSlider, ui.effectSlider}) {
        // Moving the focus to the close button first makes the "before" picture an unfocused one.
        ui.closeButton->setFocus();
        QTRY_VERIFY(!slider->hasFocus());
        const QImage before = slider->grab().toImage();
        slider->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(slider->hasFocus());
        const QImage focused = slider->grab().toImage();
        if (!shots.isEmpty()) {
            w->grab().save(QStringLiteral("%1/focus-%2.png").arg(shots, slider->objectName()));
            focused.save(QStringLiteral("%1/focus-%2-alone.png").arg(shots, slider->objectName()));
        }
        // Focus must add more than 20 orange pixels.
        QVERIFY2(orange(focused) > orange(before) + 20, qPrintable(slider->objectName()));
    }
}

void TestMainWindow::unwritableDestinationRefusedWhenChosen_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("reason");
    // A folder that does not exist gives ENOENT, and a regular file used as a folder gives
    // ENOTDIR.
    QTest::newRow("missing folder") << QStringLiteral("gone") << ENOENT;
    QTest::newRow("a file, not a folder") << QStringLiteral("notes.txt") << ENOTDIR;
}

// Told when the file is chosen, with the system's reason, rather than when the run starts.
void TestMainWindow::unwritableDestinationRefusedWhenChosen()
{
    QFETCH(QString, folder);
    QFETCH(int, reason);
    // Created for each row, so that the ENOTDIR case has a file in the way.
    QFile notes(files_.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();

    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    SeenMessage seen;
    answerMessageBox(&seen);
    chooseInFileDialog(files_.filePath(folder + "/out.wav"));
    w->form().rad_dest_file->click();
    QTRY_COMPARE(seen.count, 1);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.text, QString::fromUtf8("Ocorreu um erro na escrita do ficheiro Wave.\nO ficheiro poderá estar a ser "
                                          "utilizado por outra aplicação."));
    // The details include the system's text for the reason, in the local encoding.
    QVERIFY2(seen.detail.contains(QString::fromLocal8Bit(std::strerror(reason))), qPrintable(seen.detail));
    QTRY_VERIFY(w->form().rad_dest_card->isChecked());
    // The refused path is kept neither by the window nor by the engine.
    QVERIFY(w->outputFile().isEmpty());
    QVERIFY(w->audioEngine()->outputPath().isEmpty());
}

// A run from a file of several channels says beside the file's name which one the effect takes.
void TestMainWindow::sourceOfSeveralChannelsSaysWhichIsUsed()
{
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    const QString source = files_.filePath("stereo.wav");
    // Uses the external sox program to make 60 s of a 300 Hz sine in two 16-bit channels at 16
    // kHz. The test fails unless sox runs and exits with 0.
    QCOMPARE(QProcess::execute("sox", {"-n", "-r", "16000", "-c", "2", "-b", "16", source, "synth", "60", "sine", "300"}), 0);
    chooseInFileDialog(source);
    w->form().rad_orig_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToCard));
    chooseInFileDialog(files_.filePath("stereo-out.wav"));
    w->form().rad_dest_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToFile));
    QCOMPARE(w->form().msg_source->text(), QString("stereo.wav"));
    w->start_audio();
    QTRY_COMPARE(w->audioEngine()->runState(), 2);
    // The channel note is shown only once the run has started.
    QCOMPARE(w->form().msg_source->text(), QString("stereo.wav (canal 1 de 2)"));
    w->stop_audio();
    QTRY_COMPARE(w->audioEngine()->runState(), 0);
}

void TestMainWindow::closeAsks()
{
    MainWindow* w = openWindow();
    pretendDevicesUsable(w);
    const QString source = files_.filePath("long2.wav");
    QVERIFY(TestWave::write(source.toStdString(), std::vector<float>(16000 * 120, 0.1f), 16000));
    chooseInFileDialog(source);
    w->form().rad_orig_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToCard));
    chooseInFileDialog(files_.filePath("out2.wav"));
    w->form().rad_dest_file->click();
    QTRY_COMPARE(w->currentMode(), int(MainWindow::FileToFile));
    w->update_volume(33);
    w->start_audio();
    QTRY_COMPARE(w->audioEngine()->runState(), 2);

    // Records the question, counts it and clicks the button labelled with the given text.
    auto answerClose = [](const QString& button, SeenMessage* seen) {
        whenModal("QMessageBox", [button, seen](QWidget* box) {
            seen->text = static_cast<QMessageBox*>(box)->text();
            ++seen->count;
            for (QAbstractButton* b : static_cast<QMessageBox*>(box)->buttons())
                if (b->text() == button)
                    b->click();
        });
    };
    SeenMessage seen;
    answerClose("Não", &seen);
    // Answering No refuses the close and the run goes on.
    QVERIFY(!w->close());
    // The question text ends with trailing spaces, and the match must be exact.
    QCOMPARE(seen.text, QString("Escolheu terminar o Trevalin. Tem a certeza?         "));
    QCOMPARE(w->audioEngine()->runState(), 2);

    answerClose("Sim", &seen);
    QVERIFY(w->close());
    // The same record is reused, so the second question brings the count to 2.
    QCOMPARE(seen.count, 2);
    QTRY_COMPARE(w->audioEngine()->runState(), 0);
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Kestrun Research/Trevalin", "Config");
    // The close stops the run and saves the volume and the mode in use.
    QCOMPARE(s.value("Settings/currentVolume").toInt(), 33);
    QCOMPARE(s.value("Settings/currentMode").toInt(), 3);
}

void TestMainWindow::languageSwitch()
{
    MainWindow* w = openWindow();
    int boxes = 0;
    // Choosing the language already in use must show no box at all.
    whenModal("QMessageBox", [&boxes](QWidget*) { ++boxes; });
    w->call_select_language_portuguese();
    QTest::qWait(50);
    QCOMPARE(boxes, 0);

    SeenMessage question;
    whenModal("QMessageBox", [&question](QWidget* box) {
        question.title = box->windowTitle();
        question.text = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        // The restart goes through the close question, which is still in Portuguese and is
        // answered "Sim".
        whenModal("QMessageBox", [](QWidget* closeBox) {
            for (QAbstractButton* b : static_cast<QMessageBox*>(closeBox)->buttons())
                if (b->text() == "Sim")
                    b->click();
        });
    });
    // Changed just before the switch, to show that the restart saves it.
    w->update_volume(12);
    QCoreApplication::processEvents();
    w->call_select_language_english();
    QCOMPARE(question.title, QString("Trevalin Change Language"));
    QCOMPARE(question.text, QString("This operation will restart Trevalin.\nConfirm?"));
    QVERIFY(w->restartRequested);
    QCOMPARE(w->language, int(MainWindow::English));
    // After the restart is requested, the window is hidden.
    QVERIFY(!w->isVisible());
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Kestrun Research/Trevalin", "Config");
    QCOMPARE(s.value("Settings/currentVolume").toInt(), 12);
}

// The options dialog's language box goes through the window's language slot, its question and
// the restart; the choice is kept in the settings file.
void TestMainWindow::languageBoxOfTheOptionsRestarts()
{
    MainWindow* w = openWindow();
    int shownLanguage = 0;
    whenModal("AppOptions", [&shownLanguage](QWidget* d) {
        auto* dialog = static_cast<AppOptions*>(d);
        shownLanguage = dialog->ui.languageBox->currentData().toInt();
        dialog->ui.languageBox->setCurrentIndex(dialog->ui.languageBox->findData(int(MainWindow::English)));
        // The dialog is rejected, yet the language still changes, so the box acts at once rather
        // than on confirm.
        dialog->reject();
    });
    QStringList questions;
    whenModal("QMessageBox", [&questions](QWidget* box) {
        questions << static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        whenModal("QMessageBox", [&questions](QWidget* closeBox) {
            questions << static_cast<QMessageBox*>(closeBox)->text();
            for (QAbstractButton* b : static_cast<QMessageBox*>(closeBox)->buttons())
                if (b->text() == "Sim")
                    b->click();
        });
    });
    w->open_option_dialog();
    QCOMPARE(shownLanguage, int(MainWindow::Portuguese));
    // The restart question is already in English, while the close question that follows is still
    // Portuguese.
    QCOMPARE(questions, QStringList({"This operation will restart Trevalin.\nConfirm?",
                                     "Escolheu terminar o Trevalin. Tem a certeza?         "}));
    QVERIFY(w->restartRequested);
    QCOMPARE(w->language, int(MainWindow::English));
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Kestrun Research/Trevalin", "Config");
    // The new language is kept under GUI/interfaceLanguage for the next start.
    QCOMPARE(s.value("GUI/interfaceLanguage").toInt(), int(MainWindow::English));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
