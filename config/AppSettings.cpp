// AppSettings: reading, checking and rewriting the settings file.
#include "AppSettings.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>
#include <iterator>

namespace {

// Indexed by the stored API number and sized kApiCount. apiNameFor and setApiNumber read it only
// after checking that the number is in range.
const char* const kApiNames[AppSettings::kApiCount] = {
    "UNSPECIFIED", "LINUX_ALSA", "LINUX_OSS",  "UNIX_JACK",
    "MACOSX_CORE", "WINDOWS_ASIO", "WINDOWS_DS", "RTAUDIO_DUMMY",
    "PipeWire",
};

const QString kAudio = QStringLiteral("AudioIO");
const QString kGui = QStringLiteral("GUI");
const QString kSettings = QStringLiteral("Settings");
const QString kInfo = QStringLiteral("IniInfo");
const QString kBackupSuffix = QStringLiteral(".bad");
// Bounds the search for a free backup name, so a folder full of old copies cannot make it endless.
constexpr int kMaxBackups = 1000;
// A file full of junk would make an endless message: the first few lines name the fault.
constexpr int kListedProblems = 5;

// Reports success with an empty map, so this format never loads values from whatever the path
// holds.
bool readNothing(QIODevice&, QSettings::SettingsMap&)
{
    return true;
}

// Reports failure, so a store of this format cannot write anything to the path.
bool writeNothing(QIODevice&, const QSettings::SettingsMap&)
{
    return false;
}

// Where the toolkit keeps this program's user-scope INI file (QSettings::setPath moves it). The
// store is asked for the name only, under a name of its own: it opens files as it is made, and the
// settings file may be anything, even a pipe that would never answer.
QString settingsPath()
{
    static const QString placeholder = QStringLiteral("trevalin-location");
    // Static, so the format is registered only once per process. With a registered format,
    // fileName ends in "." plus the format's extension. Chopping that extension and appending
    // "ini" turns ".../Config.<placeholder>" into ".../Config.ini".
    static const QSettings::Format nameOnly = QSettings::registerFormat(placeholder, readNothing, writeNothing);
    QString name = QSettings(nameOnly, QSettings::UserScope, QStringLiteral("Kestrun Research/Trevalin"),
                             QStringLiteral("Config"))
                       .fileName();
    name.chop(placeholder.size());
    return name + QStringLiteral("ini");
}

QString tr(const char* text)
{
    return QCoreApplication::translate("AppSettings", text);
}

}  // namespace

bool AppSettings::isOfferedBuffer(int size)
{
    return std::find(std::begin(kBufferSizes), std::end(kBufferSizes), size) != std::end(kBufferSizes);
}

QString AppSettings::apiNameFor(int number)
{
    if (number < 0 || number >= kApiCount)
        return QString();
    return QString::fromLatin1(kApiNames[number]);
}

// The path is resolved once; load, save and the warnings all use it.
AppSettings::AppSettings() : path_(settingsPath()) {}

AppSettings::~AppSettings() = default;

// Returns false when the file cannot be read, when any value is refused (every setting then falls
// back to defaults and devicesInvalid is set), or when IniFile ignored lines. Otherwise it returns
// true. readValues must precede checkValues, since the checks read the fields it fills. keepFile_
// must be set before composeWarning, which mentions the backup only when keepFile_ is set.
bool AppSettings::load()
{
    devicesInvalid = false;
    invalid_.clear();
    IniFile file;
    const bool unreadable = file.read(QFile::encodeName(path_)) == IniFile::Status::Unreadable;
    // Remembered so that save writes the file back with or without a byte order mark, as it was.
    byteOrderMark_ = file.byteOrderMark();
    readValues(file);
    checkValues();
    keepFile_ = unreadable || !file.problems().isEmpty() || !invalid_.isEmpty();
    composeWarning(unreadable, file);
    if (unreadable)
        return false;
    if (!invalid_.isEmpty()) {
        devicesInvalid = true;
        applyDefaults();
        return false;
    }
    return file.problems().isEmpty();
}

void AppSettings::readValues(const IniFile& file)
{
    // Records the refused key with its raw text quoted, for the warning.
    auto refuse = [&](const QString& key, const QString& text) {
        invalid_ << key + QLatin1Char('=') + IniFile::quoted(text);
    };
    // A missing key quietly gives the fallback. A present key that does not parse is refused and
    // also keeps the fallback: "SampleRate=abc" leaves the default rate and adds SampleRate="abc"
    // to the refusals.
    auto number = [&](const QString& group, const char* name, int fallback) {
        const QString key = QLatin1String(name);
        if (!file.contains(group, key))
            return fallback;
        const QString text = file.value(group, key);
        int value = fallback;
        if (!IniFile::toInt(text, value))
            refuse(key, text);
        return value;
    };
    auto flag = [&](const QString& group, const char* name, bool fallback) {
        const QString key = QLatin1String(name);
        if (!file.contains(group, key))
            return fallback;
        const QString text = file.value(group, key);
        bool value = fallback;
        if (!IniFile::toBool(text, value))
            refuse(key, text);
        return value;
    };
    // Only reads the AudioIO group. Text that IniFile::isEncoded reports is refused in favour of
    // the fallback; other text is kept as it stands.
    auto name = [&](const char* name, const QString& fallback) {
        const QString key = QLatin1String(name);
        if (!file.contains(kAudio, key))
            return fallback;
        const QString text = file.value(kAudio, key);
        if (!IniFile::isEncoded(text))
            return text;
        refuse(key, text);
        return fallback;
    };

    IniVersion = number(kInfo, "IniVersion", 0);

    PlayBackDeviceName = name("PlayBackDeviceName", defaultPlayBackDeviceName);
    PlayBackDeviceId = number(kAudio, "PlayBackDeviceId", defaultPlayBackDeviceId);
    PlayBackDeviceChannels = number(kAudio, "PlayBackDeviceChannels", defaultPlayBackDeviceChannels);
    RecordDeviceName = name("RecordDeviceName", defaultRecordDeviceName);
    RecordDeviceId = number(kAudio, "RecordDeviceId", defaultRecordDeviceId);
    RecordDeviceChannels = number(kAudio, "RecordDeviceChannels", defaultRecordDeviceChannels);
    SampleRate = number(kAudio, "SampleRate", defaultSampleRate);
    BufferSize = number(kAudio, "BufferSize", defaultBufferSize);
    NmrBuffers = number(kAudio, "NmrBuffers", defaultNmrBuffers);
    APINumber = number(kAudio, "APINumber", defaultAPINumber);

    timeVis = flag(kGui, "timeVis", defaultTimeVis);
    specVis = flag(kGui, "specVis", defaultSpecVis);
    advnVis = flag(kGui, "advnVis", defaultAdvnVis);
    // Not checked with the rest: an unknown value only means "follow the system".
    const QString chosen = file.value(kGui, QStringLiteral("interfaceLanguage"));
    // Only the two listed languages survive; any other number, or text that is not a number,
    // becomes kFollowSystem.
    if (!IniFile::toInt(chosen, language) || (language != kEnglish && language != kPortuguese))
        language = kFollowSystem;

    currentMode = number(kSettings, "currentMode", defaultCurrentMode);
    currentVolume = number(kSettings, "currentVolume", defaultCurrentVolume);
    currentEffect = number(kSettings, "currentEffect", defaultCurrentEffect);
    currentBypass = flag(kSettings, "currentBypass", defaultCurrentBypass);
    // Not checked with the rest: its range is the stored effect's, which the window knows.
    if (!IniFile::toInt(file.value(kSettings, QStringLiteral("currentStrength")), currentStrength))
        currentStrength = defaultCurrentStrength;
    monitorVoice = flag(kSettings, "monitorVoice", defaultMonitorVoice);
    firstExecution = flag(kSettings, "firstExecution", defaultFirstExecution);
}

void AppSettings::checkValues()
{
    // Adds "key=value" to the refusals when the check fails. Refusals from parsing and from range
    // checks end up in the same list.
    auto rule = [&](bool failed, const char* key, int value) {
        if (failed)
            invalid_ << QStringLiteral("%1=%2").arg(QLatin1String(key)).arg(value);
    };
    rule(SampleRate < kMinSampleRate || SampleRate > kMaxSampleRate, "SampleRate", SampleRate);
    rule(!isOfferedBuffer(BufferSize), "BufferSize", BufferSize);
    // The product check runs only when nothing has been refused so far. With BufferSize 1024 and
    // NmrBuffers 8, for example, 8192 queued samples are compared against kMaxQueuedSamples.
    rule(NmrBuffers < kMinBuffers || NmrBuffers > kMaxBuffers, "NmrBuffers", NmrBuffers);
    // Only meaningful once both factors are known to be in range.
    if (invalid_.isEmpty() && BufferSize * NmrBuffers > kMaxQueuedSamples)
        invalid_ << QStringLiteral("BufferSize=%1 x NmrBuffers=%2").arg(BufferSize).arg(NmrBuffers);
    // Channel counts are checked against the upper limit only.
    rule(PlayBackDeviceChannels > kMaxChannels, "PlayBackDeviceChannels", PlayBackDeviceChannels);
    rule(RecordDeviceChannels > kMaxChannels, "RecordDeviceChannels", RecordDeviceChannels);
    // Called for its effect too: an in-range number also updates apiName.
    rule(!setApiNumber(APINumber), "APINumber", APINumber);
    rule(currentMode < 0 || currentMode >= kModeCount, "currentMode", currentMode);
    rule(currentVolume < 0 || currentVolume > kMaxVolume, "currentVolume", currentVolume);
    rule(currentEffect < 0 || currentEffect >= kEffectCount, "currentEffect", currentEffect);
}

void AppSettings::composeWarning(bool unreadable, const IniFile& file)
{
    const QString where = QDir::toNativeSeparators(path_);
    QStringList parts;
    if (unreadable)
        parts << tr("%1 não pode ser lido; são usadas as definições predefinidas.").arg(where);
    if (!file.problems().isEmpty()) {
        QStringList lines;
        // At most kListedProblems lines are named. Seven ignored lines give five "line \"text\""
        // entries followed by "...".
        for (const IniFile::Problem& p : file.problems().mid(0, kListedProblems))
            lines << QStringLiteral("%1 \"%2\"").arg(p.line).arg(p.text);
        if (file.problems().size() > kListedProblems)
            lines << QStringLiteral("...");
        parts << tr("%1: linhas ignoradas: %2.").arg(where, lines.join(QStringLiteral(", ")));
    }
    if (!invalid_.isEmpty())
        parts << tr("%1: valor inválido: %2; são usadas as definições predefinidas.")
                     .arg(where, invalid_.join(QStringLiteral(", ")));
    // A missing file has nothing to keep, so the backup note is left out even when the file was
    // unreadable.
    if (keepFile_ && QFileInfo(path_).isFile())
        parts << tr("%1 fica como está até as definições serem guardadas; nessa altura é guardada uma cópia em %2.")
                     .arg(where, QDir::toNativeSeparators(backupName()));
    // Empty when the file was read without any fault.
    loadWarning_ = parts.join(QLatin1Char('\n'));
}

// Tries path.bad first, then path.bad.2, path.bad.3 and so on. Returns an empty string when every
// candidate within kMaxBackups is taken.
QString AppSettings::backupName() const
{
    QString name = path_ + kBackupSuffix;
    for (int n = 2; n <= kMaxBackups; ++n) {
        const QFileInfo taken(name);
        // A dangling symbolic link does not "exist" for QFileInfo, so it is tested separately and
        // counted as taken.
        if (!taken.exists() && !taken.isSymLink())
            return name;
        name = path_ + kBackupSuffix + QLatin1Char('.') + QString::number(n);
    }
    return QString();
}

// Returns false, leaving the file as it is, when the path holds something other than a plain file,
// when no backup can be made, or when the folder or the file cannot be written.
bool AppSettings::save()
{
    // What is not a plain file (a folder, a pipe) was put there on purpose: it stays.
    const QFileInfo existing(path_);
    if (existing.exists() && !existing.isFile())
        return false;
    // The user's faulty file is theirs to mend or throw away: never written over without a copy.
    if (keepFile_ && existing.isFile()) {
        const QString backup = backupName();
        // QFile::copy does not overwrite, so the backup must go to a name that backupName found
        // free.
        if (backup.isEmpty() || !QFile::copy(path_, backup))
            return false;
    }
    // Cleared once the copy exists, so later saves in this run write over the file without making
    // another copy.
    keepFile_ = false;
    IniVersion = kIniVersion;

    IniFile file;
    file.setByteOrderMark(byteOrderMark_);
    file.setValue(kAudio, QStringLiteral("PlayBackDeviceName"), PlayBackDeviceName);
    file.setValue(kAudio, QStringLiteral("PlayBackDeviceId"), PlayBackDeviceId);
    file.setValue(kAudio, QStringLiteral("PlayBackDeviceChannels"), PlayBackDeviceChannels);
    file.setValue(kAudio, QStringLiteral("RecordDeviceName"), RecordDeviceName);
    file.setValue(kAudio, QStringLiteral("RecordDeviceId"), RecordDeviceId);
    file.setValue(kAudio, QStringLiteral("RecordDeviceChannels"), RecordDeviceChannels);
    file.setValue(kAudio, QStringLiteral("SampleRate"), SampleRate);
    file.setValue(kAudio, QStringLiteral("BufferSize"), BufferSize);
    file.setValue(kAudio, QStringLiteral("NmrBuffers"), NmrBuffers);
    file.setValue(kAudio, QStringLiteral("APINumber"), APINumber);

    file.setValue(kGui, QStringLiteral("timeVis"), timeVis);
    file.setValue(kGui, QStringLiteral("specVis"), specVis);
    file.setValue(kGui, QStringLiteral("advnVis"), advnVis);
    file.setValue(kGui, QStringLiteral("interfaceLanguage"), language);

    file.setValue(kSettings, QStringLiteral("currentMode"), currentMode);
    file.setValue(kSettings, QStringLiteral("currentVolume"), currentVolume);
    file.setValue(kSettings, QStringLiteral("currentEffect"), currentEffect);
    file.setValue(kSettings, QStringLiteral("currentBypass"), currentBypass);
    file.setValue(kSettings, QStringLiteral("currentStrength"), currentStrength);
    file.setValue(kSettings, QStringLiteral("monitorVoice"), monitorVoice);
    file.setValue(kSettings, QStringLiteral("firstExecution"), firstExecution);

    file.setValue(kInfo, QStringLiteral("IniVersion"), IniVersion);

    // Creates any missing parent folders; a first run may have none.
    if (!QDir().mkpath(QFileInfo(path_).path()))
        return false;
    // Written whole under another name and then renamed: a failed write leaves the old file.
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(file.text());
    // commit replaces the old file only if every byte was written.
    return out.commit();
}

// Resets the audio, view and effect settings. language, firstExecution and IniVersion keep the
// values that were read.
void AppSettings::applyDefaults()
{
    PlayBackDeviceName = defaultPlayBackDeviceName;
    RecordDeviceName = defaultRecordDeviceName;
    apiName = defaultApiName;
    PlayBackDeviceId = defaultPlayBackDeviceId;
    PlayBackDeviceChannels = defaultPlayBackDeviceChannels;
    RecordDeviceId = defaultRecordDeviceId;
    RecordDeviceChannels = defaultRecordDeviceChannels;
    SampleRate = defaultSampleRate;
    BufferSize = defaultBufferSize;
    NmrBuffers = defaultNmrBuffers;
    APINumber = defaultAPINumber;
    timeVis = defaultTimeVis;
    specVis = defaultSpecVis;
    advnVis = defaultAdvnVis;
    currentMode = defaultCurrentMode;
    currentVolume = defaultCurrentVolume;
    currentEffect = defaultCurrentEffect;
    currentBypass = defaultCurrentBypass;
    currentStrength = defaultCurrentStrength;
    monitorVoice = defaultMonitorVoice;
}

// The number is stored even when out of range; apiName then keeps its previous value and the
// caller gets false.
bool AppSettings::setApiNumber(int number)
{
    APINumber = number;
    if (number < 0 || number >= kApiCount)
        return false;
    apiName = apiNameFor(number);
    return true;
}

void AppSettings::setPlayBackDeviceName(const QString& name)
{
    PlayBackDeviceName = name;
}

void AppSettings::setRecordDeviceName(const QString& name)
{
    RecordDeviceName = name;
}

StreamConfig AppSettings::streamConfig() const
{
    StreamConfig config;
    // The casts assume the values passed checkValues or are the defaults; a negative id would wrap
    // to a large unsigned value.
    config.api = static_cast<unsigned>(APINumber);
    // The file keeps the capture device under PlayBack... and the playback device under Record...
    config.inputDevice = static_cast<unsigned>(PlayBackDeviceId);
    config.inputChannels = static_cast<unsigned>(PlayBackDeviceChannels);
    config.outputDevice = static_cast<unsigned>(RecordDeviceId);
    config.outputChannels = static_cast<unsigned>(RecordDeviceChannels);
    // The placeholder for no device opens the API's default.
    const auto opened = [](const QString& name) {
        // An empty name string lets the stream open by id or the API default instead of by name.
        return name.isEmpty() || name == noDeviceName() ? std::string() : name.toStdString();
    };
    config.inputName = opened(PlayBackDeviceName);
    config.outputName = opened(RecordDeviceName);
    config.rate = SampleRate;
    config.blockSize = BufferSize;
    config.bufferCount = static_cast<unsigned>(NmrBuffers);
    return config;
}
