// CliOptions: what trevalin-cli was asked to do, read from its command line.
#pragma once

#include "AppSettings.h"
#include "AudioApi.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

class CliOptions {
    Q_DECLARE_TR_FUNCTIONS(CliOptions)

public:
    // Fills the options from the arguments (without the program name); false with error() set
    // when an option or value is not understood.
    bool parse(const QStringList& arguments);
    QString error() const { return error_; }
    static QString usage();
    // Why "mic" cannot be the destination under another API.
    static QString microphoneNeedsPipeWire();

    bool help = false;
    bool version = false;
    bool listDevices = false;
    bool listVoices = false;
    bool quiet = false;
    bool bypass = false;
    bool printPreset = false;
    unsigned effect = 0;
    // Unset values come from the settings file (the strength: the kind's initial value).
    std::optional<int> strength;  // the effect slider's value
    QString strengthSource = QStringLiteral("--strength");  // where it came from, for messages
    std::optional<int> buffer;    // R
    int volume = 100;
    double seconds = 0.0;         // 0: a card source runs until interrupted
    std::optional<int> api;       // settings-file API number
    // A device's name or its number in --list-devices.
    std::optional<QString> inputDevice;
    std::optional<QString> outputDevice;
    std::optional<int> rate;
    QString source;         // a ".wav" path, "-" for standard input, or empty for the card
    QString destination;    // the same, "-" for standard output
    // DESTINATION "mic": the voice goes out as the PipeWire source other programs record from.
    bool toMicrophone = false;
    // With "mic": the voice also plays on the output device.
    bool monitor = false;
    // A batch: every source into outputDir under its own name.
    QStringList sources;
    QString outputDir;
    int jobs = 0;           // workers of a batch; 0: one per core
    bool force = false;     // a batch replaces existing files

    static const QString kStream;  // "-": standard input or output
    bool isBatch() const { return !outputDir.isEmpty(); }
    bool isPipe() const { return source == kStream || destination == kStream; }

    // The audio APIs --api names, in the order --list-devices shows them.
    struct ApiName {
        const char* word;
        int number;  // settings-file API number
    };
    static constexpr ApiName kApiNames[] = {
        {"pipewire", AudioApi::PipeWire},
        {"jack", AudioApi::UnixJack},
        {"alsa", AudioApi::LinuxAlsa},
    };

private:
    bool fail(const QString& message);
    bool takeValue(const QStringList& arguments, int& i, QString& value);
    bool takeInt(const QStringList& arguments, int& i, int low, int high, int& value);
    bool takeInt(const QStringList& arguments, int& i, int low, int high, std::optional<int>& value);
    bool takePaths(const QStringList& positional);

    QString error_;
};
