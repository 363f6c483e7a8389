// CliOptions: what trevalin-cli was asked to do, read from its command line.
#pragma once

#include "AppSettings.h"
#include "AudioApi.h"
#include "SinkFormat.h"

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
    // Why --bits does not apply to a destination of this container; empty when it does.
    QString bitsRefusal(SinkFormat::Container container) const;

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
    // The destination's samples (--bits); unset: the format's own default.
    std::optional<SinkFormat::Sample> bits;
    bool mix = false;       // all channels mixed to one, rather than the first
    // A batch's outputs' extension (--output-format), without the dot; empty: the source's.
    QString outputFormat;
    // Standard output's format (--format); WAVE unless given.
    SinkFormat::Container streamFormat = SinkFormat::Container::Wave;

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
    // Fails with bitsRefusal() for the destination's container, when its name gives one.
    bool checkBits(std::optional<SinkFormat::Container> container);
    // The container an extension option's value names; none with error() set.
    std::optional<SinkFormat::Container> takeExtension(const QString& option, const QString& value);

    bool formatGiven_ = false;

    QString error_;
};
