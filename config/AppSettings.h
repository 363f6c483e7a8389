// AppSettings: the audio, window and effect settings kept between runs in the user's INI file.
#pragma once

#include "StreamConfig.h"

#include <QString>
#include <QStringList>

class IniFile;

class AppSettings {
public:
    // Audio API numbers as stored in the file; files already written rely on this numbering.
    enum Api : int {
        ApiUnspecified = 0,
        ApiLinuxAlsa = 1,
        ApiLinuxOss = 2,
        ApiUnixJack = 3,
        ApiMacosxCore = 4,
        ApiWindowsAsio = 5,
        ApiWindowsDs = 6,
        ApiRtaudioDummy = 7,
        ApiPipeWire = 8,  // not RtAudio's: the engine's own PipeWire client
    };
    static constexpr int kApiCount = 9;
    // What the device name keys hold while no device has been chosen.
    static QString noDeviceName() { return QStringLiteral("Não definido"); }
    // The stored API's name, or an empty string for a number outside the table.
    static QString apiNameFor(int number);

    // Limits that load() checks.
    static constexpr int kMinSampleRate = 8000;
    static constexpr int kMaxSampleRate = 48000;
    static constexpr int kBufferSizes[] = {128, 256, 512, 1024};
    static bool isOfferedBuffer(int size);
    static constexpr int kMinBuffers = 2;
    static constexpr int kMaxBuffers = 8;
    static constexpr int kMaxQueuedSamples = 4096;  // BufferSize x NmrBuffers
    static constexpr int kMaxChannels = 2;
    // Card or file to card, file or the microphone for other programs.
    static constexpr int kModeCount = 6;
    static constexpr int kMaxVolume = 100;
    static constexpr int kEffectCount = 7;
    // Interface languages, numbered as the toolkit's locale languages.
    static constexpr int kFollowSystem = 0;
    static constexpr int kEnglish = 31;
    static constexpr int kPortuguese = 91;

    // Layout of the file's groups and keys; save() stamps it as IniVersion.
    static constexpr int kIniVersion = 1;

    // Finds the file's place only; the current values come from load().
    AppSettings();
    // Writes nothing: the file changes only through save().
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Reads and checks the file. False when it cannot be read or has lines that are no settings
    // (those are skipped, the rest is checked all the same), or when a value is invalid or out of
    // range; then every value returns to its default and devicesInvalid is set.
    bool load();
    // One text for the user when load() returned false for the file's sake: what was wrong, naming
    // the file and the keys, and where the file will be kept; empty otherwise.
    QString loadWarning() const { return loadWarning_; }
    QString fileName() const { return path_; }
    // Rewrites the whole file from the current values; false when the write failed. A file that
    // load() found faulty is first copied next to itself (Config.ini.bad, or .bad.2 and on when
    // that is taken); without that copy nothing is written.
    bool save();
    // Restores every default except firstExecution, devicesInvalid and IniVersion.
    void applyDefaults();
    // Always stores the number; sets apiName and returns true only for a known API.
    bool setApiNumber(int number);
    // The capture device's name (stored under PlayBackDeviceName).
    void setPlayBackDeviceName(const QString& name);
    // The output device's name (stored under RecordDeviceName).
    void setRecordDeviceName(const QString& name);

    // The stored devices and stream as the engine takes them (names as the API opens them).
    StreamConfig streamConfig() const;

    // Current values. PlayBackDevice... is the input (capture) device and RecordDevice... the
    // output device, whatever the key names suggest.
    int APINumber = 0;
    QString PlayBackDeviceName;
    QString RecordDeviceName;
    QString apiName;
    int PlayBackDeviceId = 0;
    int PlayBackDeviceChannels = 0;
    int RecordDeviceId = 0;
    int RecordDeviceChannels = 0;
    int SampleRate = 0;
    int BufferSize = 0;
    int NmrBuffers = 0;
    bool timeVis = false;
    bool specVis = false;
    bool advnVis = false;
    // Interface language: kEnglish, kPortuguese, or kFollowSystem when none was chosen yet.
    int language = kFollowSystem;
    int currentMode = 0;
    int currentVolume = 0;
    int currentEffect = 0;
    bool currentBypass = false;
    // The effect slider's position; the window takes it only within the stored effect's range.
    int currentStrength = 0;
    // The voice sent to other programs as a microphone also plays on the output device.
    bool monitorVoice = false;
    bool devicesInvalid = false;
    bool firstExecution = true;
    int IniVersion = 0;

    // Defaults: what a missing key reads as and what applyDefaults() restores.
    const int defaultAPINumber = ApiWindowsDs;
    const QString defaultPlayBackDeviceName = noDeviceName();
    const QString defaultRecordDeviceName = noDeviceName();
    const QString defaultApiName = apiNameFor(ApiWindowsDs);
    const int defaultPlayBackDeviceId = 0;
    const int defaultPlayBackDeviceChannels = 1;
    const int defaultRecordDeviceId = 0;
    const int defaultRecordDeviceChannels = 2;
    const int defaultSampleRate = 22050;
    const int defaultBufferSize = 512;
    const int defaultNmrBuffers = 3;
    const bool defaultTimeVis = false;
    const bool defaultSpecVis = false;
    const bool defaultAdvnVis = false;
    const int defaultCurrentMode = 0;
    const int defaultCurrentVolume = 50;
    const int defaultCurrentEffect = 0;
    const bool defaultCurrentBypass = false;
    const int defaultCurrentStrength = 0;
    const bool defaultMonitorVoice = false;
    const bool defaultFirstExecution = true;

    // The name save() keeps a faulty file under: the first of FILE.bad, FILE.bad.2, ... not taken.
    QString backupName() const;

private:
    // The stored values, each checked for its type; the keys whose text is no value of the type
    // go to invalid_ and their fields keep the default.
    void readValues(const IniFile& file);
    // The range rules, each failed one added to invalid_.
    void checkValues();
    void composeWarning(bool unreadable, const IniFile& file);

    QString path_;
    QString loadWarning_;
    QStringList invalid_;  // "Key=value" of every value that failed
    bool keepFile_ = false;  // the file on disk is faulty: save() keeps a copy first
    bool byteOrderMark_ = false;  // the file on disk starts with one, and keeps it when saved
};
