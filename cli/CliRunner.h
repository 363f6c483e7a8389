// CliRunner: drives the processing engine for trevalin-cli the way the main window does.
#pragma once

#include "AppSettings.h"
#include "AudioOperations.h"
#include "CardControl.h"
#include "CliOptions.h"
#include "EffectProcessor.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class CliEffect;

class CliRunner : public QObject {
    Q_OBJECT

public:
    enum ExitStatus { Done = 0, EngineError = 1, BadUsage = 2 };

    explicit CliRunner(const CliOptions& options);

    // Sets the engine up, runs it to the end and returns the exit status.
    int run();
    // The exit status of a run that failed with an engine error code.
    static int statusOf(int code);
    // Says, once, which channel of a source with several the effect takes (unless --quiet).
    static void noteChannels(const CliOptions& options, const QString& name, int channels);
    // A file run's ends as the options shape them (mixing, samples, the stream's format); the
    // caller names the files or streams.
    static FileRun::Ends ends(const CliOptions& options);
    // Prints the devices of the API asked for, or of every API; the exit status (1: none found).
    int listDevices();

private:
    // The devices of a run that uses the card, by name, and its rate; false (said) when a device is
    // not there.
    bool configure();
    // The settings file names the API and devices: the options dialog has confirmed some.
    bool apiStored() const;
    // The API of a run that uses the card: --api, else the settings file's when this build has it,
    // else the desktop's (said when it replaces the file's).
    void chooseCardApi();
    // The card rate of a run that uses the card: asked for, from the settings, or the devices' own.
    void chooseCardRate(unsigned output, std::optional<unsigned> input);
    class FileControl;
    // A file to a file, straight through on this thread.
    int runFiles(const CliEffect& effect);
    int fail(int code);
    int fail(int code, const QString& detail);
    void showProgress(float fraction);
    void poll();
    // The engine has ended the run: the program ends, unless the run starts again with a new effect.
    void runEnded();

    const CliOptions& options_;
    AppSettings settings_;
    EffectProcessor processor_;
    AudioOperations engine_;
    // The remote control of a run from the card.
    std::unique_ptr<CardControl> control_;
    QTimer poll_;  // stop signals and the --seconds limit
    bool settingsLoaded_ = false;
    bool interrupted_ = false;
    bool progressShown_ = false;
    bool showsProgress_ = false;
    int shownPercent_ = -1;
};
