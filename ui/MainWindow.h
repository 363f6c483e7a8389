// MainWindow: the application's window; keeps the transport, source, destination, effect and plots in
// step with the processing engine.
#pragma once

#include "Evento.h"
#include "VoiceControl.h"
#include "VoiceStore.h"
#include "guiAppClass.h"

#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

class ActionButton;
class AppOptions;
class AppSettings;
class AudioOperations;
class ControlService;
class DrawPlots;
class EffectProcessor;
class ImageExpand;
class ProgressGraph;
class QKeyEvent;
class WaveFileSelector;

class MainWindow : public QMainWindow, public VoiceControl {
    Q_OBJECT

public:
    enum Language { English = 31, Portuguese = 91 };
    enum Mode { CardToCard = 1, CardToFile = 2, FileToCard = 3, FileToFile = 4, CardToMicrophone = 5, FileToMicrophone = 6 };
    // Where a run's voice goes.
    enum Destination { ToCard, ToFile, ToMicrophone };
    static int modeOf(bool fromFile, Destination to);

    explicit MainWindow(int language);
    ~MainWindow() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    int language = Portuguese;
    bool restartRequested = false;
    // Closing without asking the user.
    bool closeConfirmed = false;

    // Read access for the entry loop and for tests.
    guiAppClass& form() { return ui; }
    AudioOperations* audioEngine() const { return engine; }
    AppSettings* appSettings() const { return settings; }
    AppOptions* optionsDialog() const { return options; }
    EffectProcessor* effects() const { return effectProcessor; }
    DrawPlots* plotWorker() const { return plots; }
    WaveFileSelector* fileSelector() const { return selector; }
    ActionButton* transportButton(int i) const { return i == 0 ? playButton : (i == 1 ? pauseButton : stopButton); }
    ImageExpand* timeToggle() const { return timeExpand; }
    ImageExpand* specToggle() const { return specExpand; }
    ProgressGraph* progressBar() const { return progress; }
    int currentMode() const { return mode; }
    bool isFileSource() const { return fileSource; }
    QString startupText() const { return startupMessage; }
    const QPixmap& currentVolumeIcon() const { return volumeIcon; }
    QString currentVolumeIconPath() const { return volumeIconPath; }
    QString inputFile() const { return inputFileName; }
    QString outputFile() const { return outputFileName; }

    const VoiceStore& voiceStore() const { return voices; }
    ControlService* remoteControl() const { return service; }
    // Whether a call records the voice now: the engine's answer (tests give their own).
    std::function<bool()> voiceHasListeners;

    // The remote control's view of the window.
    QStringList voiceNames() const override { return voices.names(); }
    QString voice() const override;
    unsigned effect() const override { return static_cast<unsigned>(effectIndex); }
    int strength() const override { return factorValue; }
    bool bypass() const override { return bypassOn; }
    State state() const override;
    bool chooseVoice(const QString& name) override;
    bool chooseEffect(unsigned kind) override;
    bool chooseStrength(int value) override;
    void chooseBypass(bool on) override;
    void play() override;
    void pause() override;
    void stop() override;

    // Bring up a WAVE file dialog in the window: see WaveFileSelector.
    bool selectWaveFiles(QString* inputName, QString* outputName, const QString& title);

public slots:
    void open_option_dialog();
    void stop_audio();
    void start_audio();
    void pause_audio();
    void update_bypass(bool state);
    void show_hide_timePlot();
    void show_hide_specPlot();
    void orig_card_selected();
    void orig_file_selected();
    void dest_card_selected();
    void dest_file_selected();
    void dest_mic_selected();
    void update_monitor(bool state);
    void stop_audio_byaudioops();
    void decode_error_message();
    void update_dynamic_factor(int value);
    void update_effect(int index);
    void update_volume(int value);
    void open_input_file(QString* s = nullptr, void* ui_ = nullptr, void* dlg_ = nullptr);
    void open_output_file(QString* s = nullptr, void* ui_ = nullptr, void* dlg_ = nullptr);
    void call_select_language_english();
    void call_select_language_portuguese();
    // Saves the current effect, strength and bypass as a voice, under a name the user gives.
    void save_voice();
    void voice_selected(int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void checkDevices();
    // Finds the stored devices by name (the API numbers devices by their place in a list that
    // changes as devices come and go); the text that names one that is gone, else an empty one.
    QString findStoredDevices();
    void copyConfigurationToEngine();
    void initInterface();
    void setKeyboardOrder();
    // Media-player keys anywhere in the window: Space starts, pauses and resumes; S stops. True when
    // the key press was one of them and has been carried out.
    bool transportKey(QObject* target, QKeyEvent* event);
    // Number keys 1 to 9 anywhere in the window recall the first nine voices; true when carried out.
    bool voiceKey(QObject* target, QKeyEvent* event);
    // The voice list shows the voice the settings are, and the remote control announces them.
    void voiceChanged();
    void listVoices();
    // True when the voice may go: no call records it, or the user agrees to leave the call with the
    // real microphone.
    bool confirmLeavingVoice();
    void connectSignals();
    void postEvento(int type);
    bool handleEvento(int type);

    void setMode(int value);
    Destination chosenDestination() const;
    // The microphone for other programs is a PipeWire source: it needs PipeWire's devices.
    bool microphoneAvailable() const;
    void updateTransport();
    void showRateAndBuffer(int bufferSize, int rate);
    // The title tells the xruns of the current or last sound-card run, when there were any.
    void showXruns(unsigned count);
    // The run's state where a screen reader finds it: the title and the play button's name.
    void showRunState();
    void updateVolumeIcon(bool hover);
    void layoutPlots();
    void togglePlot(QWidget* box, ImageExpand* toggle);
    void switchLanguage(int newLanguage);
    // A warning box titled with the program's name; the cause, when known, is its details.
    void showWarning(const QString& message, const QString& cause);
    // The rate the effect runs at while stopped: the source file's, else the card's.
    int rateInUse() const;

    // The window's choices into the settings, and the file written.
    void storeSettings();
    // The settings file follows a change shortly after it (changes in a burst, one write).
    void settingsChanged();

    void startRun();
    void showSourceChannels();
    // Another effect can be chosen: while stopped, or during a run from the card (a run from a file
    // would start the file again).
    bool effectChangeable() const;
    // The processor takes the chosen kind and strength (only while no run uses it).
    void applyEffectKind();
    void chooseInputFile();
    void chooseOutputFile();
    void showStartupMessage();

    guiAppClass ui;
    int mode = CardToCard;
    QString inputFileName;
    QString outputFileName;
    ActionButton* playButton = nullptr;
    ActionButton* pauseButton = nullptr;
    ActionButton* stopButton = nullptr;
    ImageExpand* timeExpand = nullptr;
    ImageExpand* specExpand = nullptr;
    ProgressGraph* progress = nullptr;
    AudioOperations* engine = nullptr;
    AppOptions* options = nullptr;
    AppSettings* settings = nullptr;
    EffectProcessor* effectProcessor = nullptr;
    DrawPlots* plots = nullptr;
    WaveFileSelector* selector = nullptr;
    QPixmap volumeIcon;
    QString volumeIconPath;
    QString startupMessage;
    bool bypassOn = false;
    int factorValue = 0;
    int volumeValue = 0;
    int effectIndex = 0;
    VoiceStore voices;
    ControlService* service = nullptr;
    QTimer settingsSaver;
    // Set once the window shows what the settings hold: changes from then on are the user's.
    bool settingsShown = false;
    bool fileSource = false;
    unsigned xrunCount = 0;
    int baseHeight = 0;
    int windowWidth = 0;
    std::array<int, Evento::kLastType - Evento::kFirstType + 1> sequences{};
};
