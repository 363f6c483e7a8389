/*
 * Builds and runs the main window: it loads the settings, resolves the stored audio devices, and
 * ties the audio engine, effect processor, plots, options dialog and remote-control service to the
 * form's widgets. Most user changes store a value and post an Evento to the window. The filter
 * installed on the whole application drops any Evento that is not the latest posted of its type
 * and passes the rest to handleEvento, so a burst of changes is applied once. setMode turns the
 * mode into radio buttons, engine files and labels, and updateTransport turns the engine's run
 * state into button states. A single-shot timer writes changed settings.
 */
#include "MainWindow.h"

#include "ActionButton.h"
#include "AppOptions.h"
#include "AppSettings.h"
#include "AudioApi.h"
#include "AudioOperations.h"
#include "ControlService.h"
#include "DrawPlots.h"
#include "EffectCatalogue.h"
#include "EffectPanel.h"
#include "EffectProcessor.h"
#include "DeviceCatalog.h"
#include "DeviceDirectory.h"
#include "ErrorMessages.h"
#include "ImageExpand.h"
#include "PipeWireBackend.h"
#include "ProgressGraph.h"
#include "TrevalinVersion.h"
#include "WaveFileSelector.h"
#include "poeImagem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QVBoxLayout>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const char* const kProgramName = "Trevalin";
// Stops a run from anywhere in the window; Space starts, pauses and resumes.
constexpr Qt::Key kStopKey = Qt::Key_S;
// A burst of changes (a slider dragged) is written once, this long after the last of them.
constexpr int kSettingsSaveDelayMs = 300;

// Why a recording could not be made at path, in the system's words; empty when it can.
QString unwritableReason(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists()) {
        // Not opened: a pipe would block until someone reads it.
        const QByteArray name = QFile::encodeName(file.absoluteFilePath());
        return ::access(name.constData(), W_OK) == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    }
    // Creating a file is the one test that also knows read-only disks and the user's rights.
    QTemporaryFile probe(file.absolutePath() + QStringLiteral("/.trevalin-XXXXXX"));
    // The probe file is created beside the target and, being a QTemporaryFile, is removed again
    // when it goes out of scope; a failed open gives the toolkit's error text.
    return probe.open() ? QString() : probe.errorString();
}

QString fileNameOf(const QString& path)
{
    // Returns the text after the last slash; with no slash lastIndexOf gives -1, so the whole path
    // is kept: "/tmp/voz.wav" gives "voz.wav", and "voz.wav" stays as it is.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

ActionButton* makeTransportButton(QWidget* frame, const char* name, const QString& tip, bool toggle, bool keep)
{
    auto* b = new ActionButton(frame);
    // With name "play" the five pictures are ":/image/buttons/play-enable.png" and the "-disable",
    // "-over", "-click" and "-active" files, in the order setImages takes them.
    const QString base = QStringLiteral(":/image/buttons/%1-").arg(QLatin1String(name));
    b->setImages(base + "enable.png", base + "disable.png", base + "over.png", base + "click.png",
                 base + "active.png");
    // The button fills the placeholder frame from the form, and its pictures are scaled to the
    // same size.
    b->resize(frame->size());
    b->fitImages(frame->width(), frame->height());
    b->setToolTip(tip);
    b->isToggle = toggle;
    b->keepActive = keep;
    return b;
}

ImageExpand* plotToggle(QWidget* frame)
{
    auto* t = new ImageExpand(frame);
    // setImages leaves the toggle showing the collapse picture until the caller sets the real
    // state with setCollapsed.
    t->setImages(QStringLiteral(":/image/buttons/expand.png"), QStringLiteral(":/image/buttons/collapse.png"));
    t->resize(frame->size());
    t->fitImages(frame->width(), frame->height());
    return t;
}

void setBackground(QWidget* target, const char* path)
{
    // The object is only constructed and then discarded, so the picture is applied by its
    // constructor alone.
    poeImagem picture(target, path);
}

}  // namespace

MainWindow::MainWindow(int language)
    : QMainWindow(nullptr)
    , language(language)
{
    // Settings and engine exist before checkDevices, which loads the one and probes with the
    // other; the options dialog is created afterwards, so it starts from the checked settings.
    ui.setupUi(this);
    engine = new AudioOperations;
    settings = new AppSettings;
    checkDevices();
    // The options dialog shows the language the window runs in.
    settings->language = language;
    options = new AppOptions(this, engine, settings);
    effectProcessor = new EffectProcessor;
    engine->setEffectProcessor(effectProcessor);
    plots = new DrawPlots(ui.timePlotBox, ui.specPlotBox, engine);
    engine->setPlots(plots);
    selector = new WaveFileSelector(this);
    // Kept as a function, so closeEvent and confirmLeavingVoice ask the engine at the moment they
    // need the answer.
    voiceHasListeners = [this] { return engine->voiceHasListeners(); };
    voices.load();
    // Filtering for the whole application lets the window see key presses on every child widget,
    // as well as the Eventos it posts to itself.
    qApp->installEventFilter(this);
    initInterface();
    connectSignals();
    // Shortcuts and scripts reach the window from anywhere; without a session bus, with another
    // Trevalin holding the name or no thread for the bus (said on standard error), the window works
    // without them.
    service = new ControlService(*this, this);
    // Only a taken name or a missing thread is printed; any other failure to start leaves the
    // window without remote control, silently.
    if (!service->start() && (service->nameTaken() || service->noThread()))
        std::fprintf(stderr, "Trevalin: no remote control: %s\n", qPrintable(service->error()));
    plots->applySampleRate();
    move(200, 200);
    show();
    // While this is false, closeEvent asks before closing.
    closeConfirmed = false;
    // The start-up message needs the event loop, so that the window is visible behind it.
    postEvento(Evento::Startup);
}

MainWindow::~MainWindow()
{
    // The bus reaches the window no more.
    delete service;
    // Removed before the widgets, the engine and the settings go, because the filter uses them.
    qApp->removeEventFilter(this);
    delete playButton;
    delete pauseButton;
    delete stopButton;
    delete timeExpand;
    delete specExpand;
    delete progress;
    delete engine;
    options->close();
    delete options;
    delete settings;
    delete effectProcessor;
    delete plots;
}

void MainWindow::copyConfigurationToEngine()
{
    engine->setStreamConfig(settings->streamConfig());
}

// Chooses the start-up message and whether the devices count as invalid; every branch ends by
// passing the stream configuration to the engine. The branches are tried in this order: first
// execution, then a stored API this build cannot name, then a stored device that cannot be found,
// then a probe of the loaded settings. A settings file that did not load gets the generic device
// message.
void MainWindow::checkDevices()
{
    const bool loaded = settings->load();
    const QString program = QString::fromLatin1(kProgramName);
    const QString deviceError =
        tr("Ocorreu um erro ao carregar as definições dos dispositivos\nde áudio utilizados pelo ") + program +
        tr(".\nPor favor seleccione um dispositivo compatível do menu de opções da aplicação.");
    if (settings->firstExecution) {
        // Defaults are applied but not trusted: devicesInvalid makes the welcome message lead into
        // the options dialog.
        settings->applyDefaults();
        settings->devicesInvalid = true;
        copyConfigurationToEngine();
        startupMessage = tr("Bem vindo ao ") + program +
                         tr(".\nNeste momento não existem quaisquer dispositivos de áudio pré-definidos.\nPor favor "
                            "seleccione um dispositivo compatível do menu de opções da aplicação.");
    } else if (loaded && AudioApi::displayName(static_cast<unsigned>(settings->APINumber)).empty()) {
        // A file written by a build for another system: its devices belong to an API this one lacks.
        const QString stored = settings->apiName;
        // The desktop's API is used instead; its devices must still be chosen, hence
        // devicesInvalid.
        const unsigned api = DeviceCatalog::desktopApi();
        settings->setApiNumber(static_cast<int>(api));
        settings->devicesInvalid = true;
        copyConfigurationToEngine();
        startupMessage = tr("As definições usam a interface de áudio %1, que esta versão não tem; é usada a %2.\nPor "
                            "favor seleccione um dispositivo compatível do menu de opções da aplicação.")
                             .arg(stored, QString::fromStdString(AudioApi::displayName(api)));
    } else if (const QString gone = loaded ? findStoredDevices() : QString(); !gone.isEmpty()) {
        // findStoredDevices runs only for a loaded file, and it may already have rewritten the
        // stored device numbers before reporting the missing one.
        settings->devicesInvalid = true;
        copyConfigurationToEngine();
        startupMessage = gone;
    } else if (loaded) {
        // The configuration is tried on the engine only when both stored devices were found; a
        // failing probe gets the generic message.
        const bool usable = engine->probe(settings->streamConfig());
        settings->devicesInvalid = !usable;
        copyConfigurationToEngine();
        if (!usable)
            startupMessage = deviceError;
    } else {
        copyConfigurationToEngine();
        startupMessage = deviceError;
    }
}

// Looks up both stored devices by name and number and writes back the numbers they have now, so a
// device that was renumbered keeps working. Returns empty when both are found or when the API has
// no catalogue. Otherwise it returns a message about one missing device: the record one when the
// playback one was found, else the playback one, even if both are gone.
QString MainWindow::findStoredDevices()
{
    std::unique_ptr<DeviceCatalog> catalog;
    try {
        catalog = DeviceCatalog::forApi(static_cast<unsigned>(settings->APINumber));
    } catch (const DeviceError&) {
        // An API this build or machine lacks: the probe that follows says so.
        return QString();
    }
    const DeviceDirectory devices(*catalog);
    const DeviceDirectory::Device* input =
        devices.resolve(settings->PlayBackDeviceName, settings->PlayBackDeviceId, DeviceDirectory::Input);
    const DeviceDirectory::Device* output =
        devices.resolve(settings->RecordDeviceName, settings->RecordDeviceId, DeviceDirectory::Output);
    if (input)
        settings->PlayBackDeviceId = static_cast<int>(input->index);
    if (output)
        settings->RecordDeviceId = static_cast<int>(output->index);
    if (input && output)
        return QString();
    const QString& name = input ? settings->RecordDeviceName : settings->PlayBackDeviceName;
    const int number = input ? settings->RecordDeviceId : settings->PlayBackDeviceId;
    // A usable name is shown in quotes; otherwise the stored number is shown, e.g. 3.
    const QString device = DeviceDirectory::isName(name) ? QStringLiteral("\"%1\"").arg(name) : QString::number(number);
    return tr("O dispositivo de áudio %1 já não está disponível.\nPor favor seleccione outro no menu de opções da "
              "aplicação.")
        .arg(device);
}

// Fills in the translated texts, builds the picture buttons into their frames, and restores the
// stored plot visibility, mode, volume, effect and strength.
void MainWindow::initInterface()
{
    const QString program = QString::fromLatin1(kProgramName);
    ui.timePlotLabel->setText(tr("Representação temporal do sinal de entrada"));
    ui.spectralPlotLabel->setText(tr("Representação espectral do sinal de entrada"));
    ui.optButton->setText(tr("Opções"));
    ui.optButton->setToolTip(tr("Opções do ") + program);
    ui.closeButton->setText(tr("Sair"));
    ui.closeButton->setToolTip(tr("Sair do ") + program);

    // The tool tips name the keys that work anywhere in the window.
    const QString playPauseKey = QStringLiteral(" (") + tr("Espaço") + QStringLiteral(")");
    // The Stop key's name comes from the key sequence in the platform's native text, so the tip
    // matches the keyboard.
    const QString stopKey = QStringLiteral(" (") + QKeySequence(kStopKey).toString(QKeySequence::NativeText) +
                            QStringLiteral(")");
    playButton = makeTransportButton(ui.frame_goButton, "play", tr("Iniciar") + playPauseKey, true, true);
    pauseButton = makeTransportButton(ui.frame_pauseButton, "pause", tr("Pausar") + playPauseKey, true, false);
    stopButton = makeTransportButton(ui.frame_stopButton, "stop", tr("Parar") + stopKey, false, false);
    // Play gets its accessible name from showRunState, which adds the run state to it.
    pauseButton->setAccessibleName(tr("Pausar"));
    stopButton->setAccessibleName(tr("Parar"));

    timeExpand = plotToggle(ui.timeExpandBtnFrame);
    specExpand = plotToggle(ui.spectralExpandBtnFrame);
    // Each toggle is named after the plot it shows and hides, for screen readers.
    timeExpand->setAccessibleName(ui.timePlotLabel->text());
    specExpand->setAccessibleName(ui.spectralPlotLabel->text());
    // Hidden until the stored visibility is applied below.
    ui.timePlotBox->hide();
    ui.specPlotBox->hide();

    progress = new ProgressGraph(ui.frameProgress);
    progress->setAccessibleName(tr("Progresso do ficheiro"));

    // layoutPlots treats this as the height with both plots shown and subtracts each hidden one.
    baseHeight = height();
    // As wide as the form, so that the layout keeps its right margin.
    windowWidth = width();

    ui.vboxLayout->setContentsMargins(5, 0, 5, 0);
    ui.centralwidget->setContentsMargins(0, 0, 0, 0);

    setBackground(ui.copyright, ":/image/kestruncopyright.png");
    setBackground(ui.timePlotBox, ":/image/plots/timeplot.png");
    setBackground(ui.specPlotBox, ":/image/plots/specplot.png");
    // English gets its own logo; every other language gets the Portuguese one.
    setBackground(ui.logoframe, language == English ? ":/image/logotipo_en.png" : ":/image/logotipo.png");
    ui.logoframe->setToolTip(program + QLatin1Char(' ') + QString::fromLatin1(kTrevalinVersion));
    // Ties the window to its menu entry and icon once installed.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kTrevalinAppId));
    setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kTrevalinAppId)));

    volumeIconPath = QStringLiteral(":/image/volume_level0_.png");
    volumeIcon.load(volumeIconPath);
    updateVolumeIcon(false);

    // The stored visibility drives both the box and its toggle picture; layoutPlots then sets the
    // window's fixed height.
    ui.timePlotBox->setVisible(settings->timeVis);
    timeExpand->setCollapsed(!settings->timeVis);
    ui.specPlotBox->setVisible(settings->specVis);
    specExpand->setCollapsed(!settings->specVis);
    layoutPlots();

    ui.monitorCheckBox->setChecked(settings->monitorVoice);
    // The microphone for other programs stays chosen from one call to the next; files are chosen anew,
    // so every other start is from the card to the card.
    const int stored = settings->currentMode + 1;
    setMode(stored == CardToMicrophone || stored == FileToMicrophone ? CardToMicrophone : CardToCard);

    volumeValue = settings->currentVolume;
    // Slider percent to gain: 75 gives 0.75.
    engine->setTargetGain(static_cast<float>(volumeValue) / 100.0f);
    updateVolumeIcon(false);
    ui.volumeSlider->setValue(volumeValue);

    listVoices();
    // update_effect resets the strength to the effect's initial value. The stored strength is
    // therefore applied after it, and only if it fits the scale of the effect now in the
    // processor.
    update_effect(settings->currentEffect);
    const SliderScale& scale = EffectCatalogue::entry(effectProcessor->kind()).scale;
    if (settings->currentStrength >= scale.min && settings->currentStrength <= scale.max) {
        ui.effectGroupBox->setStrength(settings->currentStrength);
        update_dynamic_factor(settings->currentStrength);
    }
    // Button states and enabled controls are set from the run state and device validity before
    // focus and tab order are fixed.
    updateTransport();
    setKeyboardOrder();

    // Single-shot and restarted by every change, so a slider drag is written once, after it ends.
    settingsSaver.setSingleShot(true);
    settingsSaver.setInterval(kSettingsSaveDelayMs);
    connect(&settingsSaver, &QTimer::timeout, this, &MainWindow::storeSettings);
    // From here on settingsChanged starts the save timer; the restoring calls above come before
    // it.
    settingsShown = true;
}

void MainWindow::settingsChanged()
{
    // Each call restarts the countdown, so only the last change of a burst leads to a write.
    if (settingsShown)
        settingsSaver.start();
}

void MainWindow::storeSettings()
{
    // Stopped first, so a direct save (options dialog, start of a run, closing) is not followed by
    // a second one from the timer.
    settingsSaver.stop();
    // Visibility is read from the boxes themselves, not from the toggles.
    settings->timeVis = !ui.timePlotBox->isHidden();
    settings->specVis = !ui.specPlotBox->isHidden();
    // Stored one below the mode's value; a mode outside the known range is stored as 0.
    settings->currentMode = mode >= CardToCard && mode <= FileToMicrophone ? mode - 1 : 0;
    settings->monitorVoice = ui.monitorCheckBox->isChecked();
    settings->currentVolume = volumeValue;
    settings->currentEffect = effectIndex;
    settings->currentStrength = factorValue;
    settings->currentBypass = bypassOn;
    settings->language = language;
    settings->save();
}

// Every listed widget takes focus by Tab and by click, and the tab chain follows the list, each
// widget leading to the next.
void MainWindow::setKeyboardOrder()
{
    // Left to right through the source, transport, volume and destination, then the effect box's rows,
    // the two plot toggles and the buttons at the bottom.
    QWidget* const order[] = {ui.rad_orig_card, ui.rad_orig_file, playButton, pauseButton, stopButton,
                              ui.volumeSlider, ui.rad_dest_card, ui.rad_dest_file, ui.rad_dest_mic,
                              ui.monitorCheckBox, ui.voiceCombo, ui.saveVoiceButton, ui.bypassCheckBox,
                              ui.effectCombo, ui.effectSlider, timeExpand, specExpand, ui.optButton,
                              ui.closeButton};
    for (QWidget* w : order)
        w->setFocusPolicy(Qt::StrongFocus);
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Space starts at once, as in a player.
    playButton->setFocus();
}

// Returns true when a key became a transport action, so the filter swallows it. Only unrepeated
// presses on widgets inside this window count, so holding Space does not toggle over and over.
// Space and the play/pause media key press play when stopped and pause otherwise; pause itself
// toggles between pause and resume. The play media key acts only when stopped. S with no modifier
// (outside combo boxes and text fields) and the stop media key press stop.
bool MainWindow::transportKey(QObject* target, QKeyEvent* event)
{
    auto* w = qobject_cast<QWidget*>(target);
    if (!w || w->window() != this || event->isAutoRepeat())
        return false;
    const int key = event->key();
    // Buttons and boxes keep Space for themselves, and a combo box its letters for searching; other
    // containers (the group boxes) would swallow Space before it reached the window. On the
    // transport buttons Space keeps its media-player meaning; Enter presses the button itself.
    const bool ownsSpace = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<ImageExpand*>(w);
    const bool ownsLetters = qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
    const bool stopped = engine->runState() == AudioOperations::Stopped;
    if ((key == Qt::Key_Space && !ownsSpace) || key == Qt::Key_MediaTogglePlayPause)
        (stopped ? playButton : pauseButton)->activate();
    else if (key == Qt::Key_MediaPlay && stopped)
        playButton->activate();
    else if ((key == kStopKey && event->modifiers() == Qt::NoModifier && !ownsLetters) || key == Qt::Key_MediaStop)
        stopButton->activate();
    else
        return false;
    return true;
}

// Both signals of the pause button go to pause_audio, which reads the run state to decide between
// pausing and resuming. The engine's stop signal only posts a Stopped Evento through
// stop_audio_byaudioops.
void MainWindow::connectSignals()
{
    connect(ui.optButton, &QPushButton::clicked, this, &MainWindow::open_option_dialog);
    connect(stopButton, &ActionButton::actived, this, &MainWindow::stop_audio);
    connect(playButton, &ActionButton::actived, this, &MainWindow::start_audio);
    connect(pauseButton, &ActionButton::actived, this, &MainWindow::pause_audio);
    connect(pauseButton, &ActionButton::disactived, this, &MainWindow::pause_audio);
    connect(ui.bypassCheckBox, &QCheckBox::toggled, this, &MainWindow::update_bypass);
    connect(timeExpand, &ImageExpand::shownew, this, &MainWindow::show_hide_timePlot);
    connect(specExpand, &ImageExpand::shownew, this, &MainWindow::show_hide_specPlot);
    connect(ui.rad_orig_card, &QRadioButton::clicked, this, &MainWindow::orig_card_selected);
    connect(ui.rad_orig_file, &QRadioButton::clicked, this, &MainWindow::orig_file_selected);
    connect(ui.rad_dest_card, &QRadioButton::clicked, this, &MainWindow::dest_card_selected);
    connect(ui.rad_dest_file, &QRadioButton::clicked, this, &MainWindow::dest_file_selected);
    connect(ui.rad_dest_mic, &QRadioButton::clicked, this, &MainWindow::dest_mic_selected);
    connect(ui.monitorCheckBox, &QCheckBox::toggled, this, &MainWindow::update_monitor);
    connect(engine, &AudioOperations::audioStop, this, &MainWindow::stop_audio_byaudioops);
    connect(engine, &AudioOperations::xrunsChanged, this, &MainWindow::showXruns);
    connect(engine, &AudioOperations::throwErrorSignal, this, &MainWindow::decode_error_message);
    connect(ui.effectSlider, &QSlider::valueChanged, this, &MainWindow::update_dynamic_factor);
    // QOverload picks the int form of the overloaded signal.
    connect(ui.effectCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MainWindow::update_effect);
    connect(ui.volumeSlider, &QSlider::valueChanged, this, &MainWindow::update_volume);
    connect(engine, &AudioOperations::percentageChanged, progress, &ProgressGraph::setValue);
    connect(ui.closeButton, &QPushButton::clicked, this, &QWidget::close);
    // activated, unlike currentIndexChanged, comes only from the user, so setting the index in
    // voiceChanged selects no voice.
    connect(ui.voiceCombo, QOverload<int>::of(&QComboBox::activated), this, &MainWindow::voice_selected);
    connect(ui.saveVoiceButton, &QPushButton::clicked, this, &MainWindow::save_voice);
}

// Each type has its own counter, stepped and wrapped at kSequenceModulo, and the event carries the
// new value. Two Volume posts made before the loop runs carry n+1 and n+2. The first arrives while
// the counter says n+2 and is dropped; only the second is applied, with the values the slots
// stored last.
void MainWindow::postEvento(int type)
{
    int& counter = sequences[type - Evento::kFirstType];
    counter = (counter + 1) % Evento::kSequenceModulo;
    QCoreApplication::postEvent(this, new Evento(type, counter));
}

// Sees the events of every object in the application, since it is installed on qApp.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const int type = event->type();
    // An Evento whose number is no longer the current one for its type is swallowed without
    // effect.
    if (Evento::isOwnType(type)) {
        const auto* e = static_cast<const Evento*>(event);
        if (e->sequence != sequences[type - Evento::kFirstType])
            return true;
        return handleEvento(type);
    }
    // Key presses anywhere in the window go first to the transport keys, then to the number keys
    // for voices; a key either one takes goes no further.
    if (type == QEvent::KeyPress && (transportKey(watched, static_cast<QKeyEvent*>(event)) ||
                                     voiceKey(watched, static_cast<QKeyEvent*>(event))))
        return true;
    // Entering or leaving the volume picture or its slider frame swaps the hover pictures unless
    // the devices are invalid, and the event is consumed either way.
    if ((type == QEvent::Enter || type == QEvent::Leave) &&
        (watched == ui.volImage || watched == ui.volSliderFrame)) {
        if (!settings->devicesInvalid)
            updateVolumeIcon(type == QEvent::Enter);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Applies an Evento using the values the slots stored last; returns false for a type it does not
// know, so the event goes on.
bool MainWindow::handleEvento(int type)
{
    switch (type) {
    case Evento::Factor:
        // Shows the strength, gives it to the processor, then updates the voice combo and the
        // published state.
        ui.effectGroupBox->showStrength(factorValue);
        effectProcessor->setFactorFromSlider(factorValue);
        voiceChanged();
        return true;
    case Evento::Bypass:
        ui.bypassCheckBox->setChecked(bypassOn);
        engine->setBypass(bypassOn);
        voiceChanged();
        return true;
    case Evento::Volume:
        engine->setTargetGain(static_cast<float>(volumeValue) / 100.0f);
        updateVolumeIcon(true);
        return true;
    case Evento::Start:
        startRun();
        return true;
    // Handled on the window's event loop, whatever sent the engine's stop signal.
    case Evento::Stopped:
        plots->stopDisplay();
        updateTransport();
        return true;
    case Evento::Startup:
        showStartupMessage();
        return true;
    case Evento::InputFile:
        chooseInputFile();
        return true;
    case Evento::OutputFile:
        chooseOutputFile();
        return true;
    default:
        return false;
    }
}

void MainWindow::showStartupMessage()
{
    // What was wrong with the settings file goes with the start-up message, or alone when the
    // devices need no choosing: either way it is shown once.
    const QString warning = settings->loadWarning();
    const bool chooseDevices = settings->firstExecution || settings->devicesInvalid;
    if (!chooseDevices && warning.isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kProgramName),
                    chooseDevices ? startupMessage : warning, QMessageBox::Ok, this);
    if (chooseDevices)
        box.setInformativeText(warning);
    box.exec();
    // After the message, the options dialog opens so the devices can be chosen.
    if (chooseDevices) {
        open_option_dialog();
        // Space starts at once, as in a player.
        playButton->setFocus();
    }
}

int MainWindow::rateInUse() const
{
    // A file source runs at the rate the engine reports, a sound card at the configured rate.
    return fileSource ? engine->effectiveSampleRate() : settings->SampleRate;
}

// Only an accepted dialog re-applies the mode (the API may no longer offer the microphone),
// reconfigures the effect and saves at once. The chosen language is checked either way, and
// switchLanguage ignores the language already in use.
void MainWindow::open_option_dialog()
{
    if (options->execOptions(fileSource)) {
        setMode(mode);
        effectProcessor->configure(settings->BufferSize, rateInUse());
        updateTransport();
        storeSettings();
    }
    // The language box asks for the restart through the window's own language slots.
    const int chosen = options->chosenLanguage();
    if (chosen == English)
        call_select_language_english();
    else if (chosen == Portuguese)
        call_select_language_portuguese();
}

void MainWindow::stop_audio()
{
    // Stop acts only on a running or paused engine.
    if (engine->runState() != AudioOperations::Stopped)
        engine->stop();
}

void MainWindow::start_audio()
{
    // A paused engine resumes at once, and a running one is left alone. A stopped engine starts
    // through a Start Evento, after the plots know which views are visible.
    switch (engine->runState()) {
    case AudioOperations::Paused:
        engine->resume();
        updateTransport();
        break;
    case AudioOperations::Running:
        break;
    default:
        plots->showViews(ui.timePlotBox->isVisible(), ui.specPlotBox->isVisible());
        postEvento(Evento::Start);
        break;
    }
}

void MainWindow::stop_audio_byaudioops()
{
    // The stop is handled on the event loop, as the latest Stopped Evento.
    postEvento(Evento::Stopped);
}

void MainWindow::startRun()
{
    // A save still waiting on the timer is written before the run starts.
    if (settingsSaver.isActive())
        storeSettings();
    plots->applySampleRate();
    // The display starts and the source label changes only for a run the engine started; the
    // transport is updated either way.
    if (engine->start()) {
        plots->startDisplay();
        showSourceChannels();
    }
    updateTransport();
}

void MainWindow::showSourceChannels()
{
    // The source's label says, for the run, which of several channels the effect takes.
    const int channels = engine->inputChannels();
    // A stereo file voz.wav reads "voz.wav (canal 1 de 2)"; setMode later puts back the plain
    // name.
    if (fileSource && channels > 1)
        ui.msg_source->setText(tr("%1 (canal 1 de %2)").arg(fileNameOf(inputFileName)).arg(channels));
}

void MainWindow::pause_audio()
{
    switch (engine->runState()) {
    case AudioOperations::Running:
        engine->pause();
        break;
    case AudioOperations::Paused:
        engine->resume();
        break;
    default:
        break;
    }
    updateTransport();
}

void MainWindow::update_bypass(bool state)
{
    // The Bypass Evento applies the value to the engine and the checkbox.
    bypassOn = state;
    postEvento(Evento::Bypass);
    settingsChanged();
}

void MainWindow::togglePlot(QWidget* box, ImageExpand* toggle)
{
    // The new state comes from the box, not from the toggle's signal argument, which the slots do
    // not take.
    const bool show = !box->isVisible();
    box->setVisible(show);
    toggle->setCollapsed(!show);
    layoutPlots();
}

void MainWindow::show_hide_timePlot()
{
    togglePlot(ui.timePlotBox, timeExpand);
}

void MainWindow::show_hide_specPlot()
{
    togglePlot(ui.specPlotBox, specExpand);
}

// The window has a fixed size: the full height less each hidden plot box plus its 4 pixels of
// spacing. A base of 600 with a hidden 150-pixel time box gives 446. The plots are told which
// views to draw, and both states are written to standard output.
void MainWindow::layoutPlots()
{
    int h = baseHeight;
    for (QWidget* box : {ui.specPlotBox, ui.timePlotBox})
        if (box->isHidden())
            h -= box->height() + 4;
    setMinimumSize(windowWidth, h);
    setMaximumSize(windowWidth, h);
    const bool timeShown = !ui.timePlotBox->isHidden();
    const bool specShown = !ui.specPlotBox->isHidden();
    plots->showViews(timeShown, specShown);
    std::fputs(timeShown ? "***** TEMPO VISIVEL\n" : "***** TEMPO ESCONDIDO\n", stdout);
    std::fputs(specShown ? "***** FREQU VISIVEL\n" : "***** FREQU ESCONDIDO\n", stdout);
    std::fflush(stdout);
}

// Any destination other than file or microphone means the card.
int MainWindow::modeOf(bool fromFile, Destination to)
{
    switch (to) {
    case ToFile:
        return fromFile ? FileToFile : CardToFile;
    case ToMicrophone:
        return fromFile ? FileToMicrophone : CardToMicrophone;
    default:
        return fromFile ? FileToCard : CardToCard;
    }
}

MainWindow::Destination MainWindow::chosenDestination() const
{
    if (ui.rad_dest_file->isChecked())
        return ToFile;
    return ui.rad_dest_mic->isChecked() ? ToMicrophone : ToCard;
}

bool MainWindow::microphoneAvailable() const
{
    // Only the PipeWire API offers the microphone for other programs.
    return settings->APINumber == AudioApi::PipeWire;
}

void MainWindow::orig_card_selected()
{
    // Choosing the card drops the input file from both engine and window, so setMode labels the
    // source as the card.
    engine->clearInputFile();
    inputFileName.clear();
    setMode(modeOf(false, chosenDestination()));
}

void MainWindow::orig_file_selected()
{
    // The file dialog opens from the event loop, after the radio click has been handled.
    postEvento(Evento::InputFile);
}

void MainWindow::dest_card_selected()
{
    // When the user keeps the microphone, setMode(mode) puts the radio buttons back on the current
    // mode.
    if (!confirmLeavingVoice()) {
        setMode(mode);
        return;
    }
    engine->clearOutputFile();
    outputFileName.clear();
    // The source comes from the radio buttons, which setMode keeps in line with the mode.
    setMode(modeOf(!ui.rad_orig_card->isChecked(), ToCard));
}

void MainWindow::dest_file_selected()
{
    if (!confirmLeavingVoice()) {
        setMode(mode);
        return;
    }
    postEvento(Evento::OutputFile);
}

void MainWindow::dest_mic_selected()
{
    // No question here: the voice is at risk only when leaving the microphone.
    engine->clearOutputFile();
    outputFileName.clear();
    setMode(modeOf(!ui.rad_orig_card->isChecked(), ToMicrophone));
}

void MainWindow::update_monitor(bool state)
{
    engine->setMonitor(state);
    settingsChanged();
}

bool MainWindow::selectWaveFiles(QString* inputName, QString* outputName, const QString& title)
{
    return selector->selectWaveFiles(this, inputName, outputName, title);
}

void MainWindow::open_input_file(QString* s, void* ui_, void* dlg_)
{
    selector->open_input_file(s, ui_, dlg_);
}

void MainWindow::open_output_file(QString* s, void* ui_, void* dlg_)
{
    selector->open_output_file(s, ui_, dlg_);
}

// A cancelled dialog or a file the engine refuses ends in setMode(0). That keeps the mode and
// gives the engine back inputFileName, the file used before, or none.
void MainWindow::chooseInputFile()
{
    QString path;
    if (selectWaveFiles(&path, nullptr, tr("Ficheiro de origem"))) {
        engine->clearInputFile();
        if (engine->setInputFile(path) && engine->checkInputFile(true)) {
            inputFileName = path;
            setMode(modeOf(true, chosenDestination()));
            return;
        }
    }
    setMode(0);
}

void MainWindow::chooseOutputFile()
{
    QString path;
    if (selectWaveFiles(nullptr, &path, tr("Ficheiro de destino"))) {
        // Checked before the engine sees the path, so the system's reason can be shown as the
        // warning's details.
        const QString refusal = unwritableReason(path);
        if (!refusal.isEmpty()) {
            showWarning(ErrorMessages::text(AudioOperations::OutputUnwritable), refusal);
            setMode(0);
            return;
        }
        engine->clearOutputFile();
        if (engine->setOutputFile(path)) {
            outputFileName = path;
            setMode(modeOf(!ui.rad_orig_card->isChecked(), ToFile));
            return;
        }
    }
    setMode(0);
}

// A value of 0 keeps the current mode; callers use it to restore the radio buttons after a
// cancelled choice. The mode first moves off the microphone when the API lacks it. The engine then
// gets the window's file names again, and the input file is rechecked. Last, the radio buttons,
// tool tip, monitor box, progress graph and labels are set to match the mode.
void MainWindow::setMode(int value)
{
    if (value != 0)
        mode = value;
    const bool microphone = microphoneAvailable();
    // Devices of another API chosen since: the voice goes to the card instead.
    if (!microphone && (mode == CardToMicrophone || mode == FileToMicrophone))
        mode = mode == FileToMicrophone ? FileToCard : CardToCard;
    if (!inputFileName.isEmpty())
        engine->setInputFile(inputFileName);
    else
        engine->clearInputFile();
    if (!outputFileName.isEmpty())
        engine->setOutputFile(outputFileName);
    else
        engine->clearOutputFile();
    engine->checkInputFile(false);

    const bool sourceIsFile = mode == FileToCard || mode == FileToFile || mode == FileToMicrophone;
    const bool destIsFile = mode == CardToFile || mode == FileToFile;
    const bool destIsMicrophone = mode == CardToMicrophone || mode == FileToMicrophone;
    ui.rad_orig_file->setChecked(sourceIsFile);
    ui.rad_orig_card->setChecked(!sourceIsFile);
    ui.rad_dest_file->setChecked(destIsFile);
    ui.rad_dest_mic->setChecked(destIsMicrophone);
    ui.rad_dest_card->setChecked(!destIsFile && !destIsMicrophone);
    ui.rad_dest_mic->setToolTip(
        microphone ? tr("Microfone para outros programas: a voz com o efeito é o microfone \"%1\"")
                         .arg(QString::fromLatin1(PipeWireBackend::kVoiceDescription))
                   : tr("Microfone para outros programas: escolha dispositivos PipeWire nas opções"));
    // The monitor box counts only for the microphone destination; elsewhere monitoring is off in
    // the engine, while the box keeps its tick for later.
    ui.monitorCheckBox->setVisible(destIsMicrophone);
    engine->setOutputToMicrophone(destIsMicrophone);
    engine->setMonitor(destIsMicrophone && ui.monitorCheckBox->isChecked());
    progress->setVisible(sourceIsFile);
    // fileSource decides which sample rate rateInUse reports.
    fileSource = sourceIsFile;

    const QString card = tr("Placa de som");
    ui.msg_source->setText(inputFileName.isEmpty() ? card : fileNameOf(inputFileName));
    if (destIsMicrophone)
        ui.msg_dest->setText(QString::fromLatin1(PipeWireBackend::kVoiceDescription));
    else
        ui.msg_dest->setText(outputFileName.isEmpty() ? card : fileNameOf(outputFileName));

    plots->applySampleRate();
    updateTransport();
}

// Running: play shows active, and pause and stop are enabled. Paused: pause shows active. Stopped
// with usable devices: only play is enabled. Stopped with invalid devices: none of the three is
// enabled.
void MainWindow::updateTransport()
{
    showRunState();
    const int state = engine->runState();
    const bool stopped = state == AudioOperations::Stopped;
    const bool usable = !settings->devicesInvalid;
    QWidget* const choices[] = {ui.rad_orig_card, ui.rad_orig_file, ui.rad_dest_card, ui.rad_dest_file,
                                ui.monitorCheckBox};

    if (state == AudioOperations::Running) {
        playButton->setActive();
        pauseButton->setEnable();
        stopButton->setEnable();
    } else if (state == AudioOperations::Paused) {
        playButton->setEnable();
        pauseButton->setActive();
        stopButton->setEnable();
    } else if (usable) {
        playButton->setEnable();
        pauseButton->setDisable();
        stopButton->setDisable();
    } else {
        playButton->setDisable();
        pauseButton->setDisable();
        stopButton->setDisable();
    }
    // During a run the effect and parameter boxes stay usable even if the devices count as
    // invalid.
    ui.paramGroupBox->setEnabled(!stopped || usable);
    ui.effectGroupBox->setEnabled(!stopped || usable);
    // Options are available only while stopped. Source, destination and monitor choices also need
    // usable devices, and the microphone also needs the PipeWire API.
    ui.optButton->setEnabled(stopped);
    for (QWidget* w : choices)
        w->setEnabled(stopped && usable);
    ui.rad_dest_mic->setEnabled(stopped && usable && microphoneAvailable());
    // While stopped the effect can be chosen when the devices are usable; during a run, only when
    // the effect can change live.
    ui.effectCombo->setEnabled(stopped ? usable : effectChangeable());
    voiceChanged();

    // What follows refreshes a stopped window and prepares the processor for the next run.
    if (!stopped)
        return;
    if (usable) {
        updateVolumeIcon(false);
        showRateAndBuffer(settings->BufferSize, rateInUse());
        effectProcessor->configure(settings->BufferSize, rateInUse());
    } else {
        setBackground(ui.volSliderFrame, ":/image/volume_bg_dis.png");
        // Invalid devices also turn bypass off, which posts a Bypass Evento and schedules a save.
        update_bypass(false);
        showRateAndBuffer(-1, -1);
    }
}

void MainWindow::showRateAndBuffer(int bufferSize, int rate)
{
    // A negative value shows a dash: (512, 48000) gives "512" and "48000 Hz", and (-1, -1) gives
    // two dashes.
    ui.bufferEdit->setText(bufferSize < 0 ? QStringLiteral("-") : QString::number(bufferSize));
    ui.fsEdit->setText(rate < 0 ? QStringLiteral("-") : QString::number(rate) + QStringLiteral(" Hz"));
}

void MainWindow::showXruns(unsigned count)
{
    // Kept so that showRunState can repeat the count in every title.
    xrunCount = count;
    showRunState();
}

void MainWindow::showRunState()
{
    const int state = engine->runState();
    QString shown;
    if (state == AudioOperations::Running)
        shown = tr("A processar");
    else if (state == AudioOperations::Paused)
        shown = tr("Em pausa");
    // A run with three xruns is titled "Trevalin - A processar - 3 xruns"; a stopped window
    // without xruns is titled just "Trevalin".
    QString title = QString::fromLatin1(kProgramName);
    if (!shown.isEmpty())
        title += QStringLiteral(" - ") + shown;
    // "xrun" is the audio people's word in either language.
    if (xrunCount > 0)
        title += QStringLiteral(" - %1 %2").arg(xrunCount).arg(xrunCount == 1 ? "xrun" : "xruns");
    setWindowTitle(title);
    // A new name is what screen readers announce of a focused button (setAccessibleName tells them).
    const QString name = shown.isEmpty() ? tr("Iniciar") : QStringLiteral("%1 (%2)").arg(tr("Iniciar"), shown);
    // Set only on a change, so an unchanged state causes no new announcement.
    if (playButton->accessibleName() != name)
        playButton->setAccessibleName(name);
}

void MainWindow::updateVolumeIcon(bool hover)
{
    // The slider frame's background changes even when the volume is outside 0 to 100; in that case
    // the icon stays as it was.
    setBackground(ui.volSliderFrame, hover ? ":/image/volume_bg_.png" : ":/image/volume_bg.png");
    const char* level;
    // 0 is mute, 1 to 50 level1, 51 to 75 level2, 76 to 100 level3; hovered, 60 gives
    // ":/image/volume_level2_.png".
    if (volumeValue == 0)
        level = "mute";
    else if (volumeValue >= 1 && volumeValue <= 50)
        level = "level1";
    else if (volumeValue >= 51 && volumeValue <= 75)
        level = "level2";
    else if (volumeValue >= 76 && volumeValue <= 100)
        level = "level3";
    else
        return;
    volumeIconPath = QStringLiteral(":/image/volume_%1%2.png").arg(QLatin1String(level), hover ? "_" : "");
    volumeIcon.load(volumeIconPath);
    ui.volImage->setPixmap(volumeIcon);
}

void MainWindow::update_dynamic_factor(int value)
{
    // Stored now; the Factor Evento applies it.
    factorValue = value;
    postEvento(Evento::Factor);
    settingsChanged();
}

void MainWindow::update_volume(int value)
{
    volumeValue = value;
    postEvento(Evento::Volume);
    settingsChanged();
}

void MainWindow::update_effect(int index)
{
    // An index outside the catalogue changes nothing.
    if (!EffectCatalogue::contains(static_cast<unsigned>(index)))
        return;
    effectIndex = index;
    ui.effectGroupBox->showScale(static_cast<unsigned>(index));
    {
        // Blocked so that setting the combo does not call this slot again.
        const QSignalBlocker block(ui.effectCombo);
        ui.effectCombo->setCurrentIndex(effectIndex);
    }
    // A new effect starts at its scale's initial strength.
    const int initial = EffectCatalogue::entry(static_cast<unsigned>(index)).scale.initial;
    factorValue = initial;
    // During a sound-card run the voice changes at once, faded over; else the next run builds it.
    if (!engine->switchEffectLive(static_cast<unsigned>(index), initial) &&
        engine->runState() == AudioOperations::Stopped)
        applyEffectKind();
    // Posts the Factor Evento and schedules a save with the new strength.
    update_dynamic_factor(initial);
}

void MainWindow::applyEffectKind()
{
    effectProcessor->setKind(static_cast<unsigned>(effectIndex));
    effectProcessor->configure(settings->BufferSize, rateInUse());
    effectProcessor->setFactorFromSlider(factorValue);
}

// Digits 1 to 9, with no modifier but the keypad one, recall the voice in that position: key 3
// picks the third voice. Returns false, letting the key pass on, when there is no such voice or
// chooseVoice refuses it.
bool MainWindow::voiceKey(QObject* target, QKeyEvent* event)
{
    auto* w = qobject_cast<QWidget*>(target);
    const int key = event->key();
    // The keypad's digits too; a text field keeps its digits.
    if (!w || w->window() != this || event->isAutoRepeat() || key < Qt::Key_1 || key > Qt::Key_9 ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || qobject_cast<QLineEdit*>(w))
        return false;
    const int index = key - Qt::Key_1;
    return index < voices.voices().size() && chooseVoice(voices.voices()[index].name);
}

void MainWindow::listVoices()
{
    // Blocked so that rebuilding the list selects no voice; voiceChanged then selects the current
    // one.
    const QSignalBlocker block(ui.voiceCombo);
    ui.voiceCombo->clear();
    const auto& list = voices.voices();
    // The first nine show the number key that recalls them.
    for (int i = 0; i < list.size(); ++i)
        ui.voiceCombo->addItem(i < 9 ? QStringLiteral("%1 %2").arg(i + 1).arg(list[i].name) : list[i].name);
    voiceChanged();
}

// Selects the first stored voice whose name matches the current effect, strength and bypass, or
// none (index -1) when no voice matches, then tells the remote-control service.
void MainWindow::voiceChanged()
{
    const QString name = voice();
    const auto& list = voices.voices();
    int index = -1;
    for (int i = 0; i < list.size() && index < 0; ++i)
        if (list[i].name == name)
            index = i;
    {
        const QSignalBlocker block(ui.voiceCombo);
        ui.voiceCombo->setCurrentIndex(index);
    }
    // During construction this runs before the service is created.
    if (service)
        service->publish();
}

void MainWindow::voice_selected(int index)
{
    if (index >= 0 && index < voices.voices().size())
        chooseVoice(voices.voices()[index].name);
}

void MainWindow::save_voice()
{
    bool ok = false;
    // The current voice's name is offered, and surrounding spaces are removed from the answer.
    const QString name = QInputDialog::getText(this, QString::fromLatin1(kProgramName), tr("Nome da voz:"),
                                               QLineEdit::Normal, voice(), &ok)
                             .trimmed();
    if (!ok)
        return;
    if (!VoiceStore::isName(name)) {
        showWarning(tr("\"%1\" não serve de nome de uma voz: até %2 caracteres, sem \"/\" e sem \".\" no início.")
                        .arg(name)
                        .arg(VoiceStore::kMaxNameLength),
                    QString());
        return;
    }
    // The saved voice keeps the current effect, strength and bypass.
    if (!voices.save({name, static_cast<unsigned>(effectIndex), factorValue, bypassOn, true})) {
        showWarning(tr("Não foi possível guardar a voz."), voices.error());
        return;
    }
    // Relisted so that the new voice appears and, when it matches, is selected.
    listVoices();
}

QString MainWindow::voice() const
{
    // The name comes from the store's lookup of the current effect, strength and bypass.
    return voices.nameOf(static_cast<unsigned>(effectIndex), factorValue, bypassOn);
}

VoiceControl::State MainWindow::state() const
{
    // The engine's run-state number is passed on unchanged as the VoiceControl state.
    return static_cast<State>(engine->runState());
}

bool MainWindow::effectChangeable() const
{
    // A sound-card run changes its effect live; a file render keeps the one it began with.
    return engine->runState() == AudioOperations::Stopped || engine->usesStream();
}

// Refuses an unknown name, and a voice with another effect while the effect cannot change. The
// effect is set first because update_effect resets the strength; the voice's strength and bypass
// follow.
bool MainWindow::chooseVoice(const QString& name)
{
    const VoiceStore::Voice* found = voices.find(name);
    if (!found || (static_cast<int>(found->effect) != effectIndex && !effectChangeable()))
        return false;
    const VoiceStore::Voice v = *found;
    if (static_cast<int>(v.effect) != effectIndex)
        update_effect(static_cast<int>(v.effect));
    chooseStrength(v.strength);
    chooseBypass(v.bypass);
    return true;
}

bool MainWindow::chooseEffect(unsigned kind)
{
    if (!EffectCatalogue::contains(kind) || !effectChangeable())
        return false;
    update_effect(static_cast<int>(kind));
    return true;
}

bool MainWindow::chooseStrength(int value)
{
    const SliderScale& scale = EffectCatalogue::entry(static_cast<unsigned>(effectIndex)).scale;
    // Checked against the scale of the current effect.
    if (value < scale.min || value > scale.max)
        return false;
    ui.effectGroupBox->setStrength(value);
    update_dynamic_factor(value);
    return true;
}

void MainWindow::chooseBypass(bool on)
{
    // The checkbox emits toggled only on a change, which runs update_bypass.
    ui.bypassCheckBox->setChecked(on);
}

// Goes through the buttons' activate, so remote play, pause and stop take the same path as a
// click.
void MainWindow::play()
{
    if (engine->runState() != AudioOperations::Running)
        playButton->activate();
}

void MainWindow::pause()
{
    if (engine->runState() == AudioOperations::Running)
        pauseButton->activate();
}

void MainWindow::stop()
{
    if (engine->runState() != AudioOperations::Stopped)
        stopButton->activate();
}

bool MainWindow::confirmLeavingVoice()
{
    // Asks only in a microphone mode while something listens to the voice.
    if ((mode != CardToMicrophone && mode != FileToMicrophone) || !voiceHasListeners())
        return true;
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kProgramName),
                    VoiceControl::listenersWarning(QString::fromLatin1(PipeWireBackend::kVoiceDescription)),
                    QMessageBox::NoButton, this);
    box.setInformativeText(tr("Mudar mesmo assim de destino?"));
    QPushButton* yes = box.addButton(tr("Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(tr("Não"), QMessageBox::NoRole);
    // No is the default, so Enter keeps the voice.
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void MainWindow::decode_error_message()
{
    const int code = engine->errorCode();
    const QString message = ErrorMessages::text(code);
    // Error codes without a text show nothing.
    if (message.isEmpty())
        return;
    showWarning(message, engine->errorDetail());
}

void MainWindow::showWarning(const QString& message, const QString& cause)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kProgramName), message, QMessageBox::Ok, this);
    // Without a cause the box has no details button.
    box.setDetailedText(cause);
    // Shown, the cause can be reached with Tab and read out like any text.
    if (auto* details = box.findChild<QTextEdit*>()) {
        details->setFocusPolicy(Qt::StrongFocus);
        details->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        details->setAccessibleName(tr("Causa"));
    }
    box.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const QString program = QString::fromLatin1(kProgramName);
    // Unless confirmed before, the user is asked, and only Yes lets the close go on.
    if (!closeConfirmed) {
        QMessageBox box(QMessageBox::Question, program,
                        tr("Escolheu terminar o ") + program + tr(". Tem a certeza?         "), QMessageBox::NoButton,
                        this);
        QPushButton* yes = box.addButton(tr("Sim"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(tr("Não"), QMessageBox::NoRole);
        // Yes is the default unless something is listening to the voice.
        box.setDefaultButton(yes);
        // Closing takes the voice from a call that records it: the call would hear the real microphone.
        if ((mode == CardToMicrophone || mode == FileToMicrophone) && voiceHasListeners()) {
            box.setInformativeText(
                VoiceControl::listenersWarning(QString::fromLatin1(PipeWireBackend::kVoiceDescription)));
            box.setDefaultButton(no);
        }
        box.exec();
        if (box.clickedButton() != yes) {
            event->ignore();
            return;
        }
    }
    // A running or paused engine is stopped and waited for before the settings are written.
    if (engine->runState() != AudioOperations::Stopped) {
        engine->stop();
        // The stopped state rebuilds the effect, which the run uses until its current block is done.
        engine->waitForRunEnd();
        updateTransport();
    }
    // Written directly; this also cancels a pending timed save.
    storeSettings();
    event->accept();
}

void MainWindow::switchLanguage(int newLanguage)
{
    // Nothing happens for the language already in use.
    if (language == newLanguage)
        return;
    const QString program = QString::fromLatin1(kProgramName);
    const auto answer = QMessageBox::question(this, program + tr(" Change Language"),
                                              tr("This operation will restart %1.\nConfirm?").arg(program),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    language = newLanguage;
    // language and restartRequested are set before close(), which still goes through closeEvent
    // and its question.
    restartRequested = true;
    close();
}

void MainWindow::call_select_language_english()
{
    switchLanguage(English);
}

void MainWindow::call_select_language_portuguese()
{
    switchLanguage(Portuguese);
}
