// AppSettings: reading, checking and rewriting the settings file.
#include "AppSettings.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <iterator>

namespace {

const char* const kApiNames[AppSettings::kApiCount] = {
    "UNSPECIFIED", "LINUX_ALSA", "LINUX_OSS",  "UNIX_JACK",
    "MACOSX_CORE", "WINDOWS_ASIO", "WINDOWS_DS", "RTAUDIO_DUMMY",
};

// A nested folder "Kestrun Research/Trevalin" in the user's configuration folder.
std::unique_ptr<QSettings> makeStore()
{
    auto store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Kestrun Research/Trevalin"),
                                             QStringLiteral("Config"));
    // Device names are written as they are, not as escapes.
    store->setIniCodec("UTF-8");
    return store;
}

}  // namespace

QString AppSettings::apiNameFor(int number)
{
    if (number < 0 || number >= kApiCount)
        return QString();
    return QString::fromLatin1(kApiNames[number]);
}

AppSettings::AppSettings() : store_(makeStore()) {}

AppSettings::~AppSettings() = default;

bool AppSettings::load()
{
    devicesInvalid = false;
    // Picks up the file as it is now, not as it was when the store opened.
    store_->sync();

    store_->beginGroup(QStringLiteral("IniInfo"));
    IniVersion = store_->value(QStringLiteral("IniVersion"), 0).toInt();
    store_->endGroup();

    store_->beginGroup(QStringLiteral("AudioIO"));
    PlayBackDeviceName = store_->value(QStringLiteral("PlayBackDeviceName"), defaultPlayBackDeviceName).toString();
    PlayBackDeviceId = store_->value(QStringLiteral("PlayBackDeviceId"), defaultPlayBackDeviceId).toInt();
    PlayBackDeviceChannels = store_->value(QStringLiteral("PlayBackDeviceChannels"), defaultPlayBackDeviceChannels).toInt();
    RecordDeviceName = store_->value(QStringLiteral("RecordDeviceName"), defaultRecordDeviceName).toString();
    RecordDeviceId = store_->value(QStringLiteral("RecordDeviceId"), defaultRecordDeviceId).toInt();
    RecordDeviceChannels = store_->value(QStringLiteral("RecordDeviceChannels"), defaultRecordDeviceChannels).toInt();
    SampleRate = store_->value(QStringLiteral("SampleRate"), defaultSampleRate).toInt();
    BufferSize = store_->value(QStringLiteral("BufferSize"), defaultBufferSize).toInt();
    NmrBuffers = store_->value(QStringLiteral("NmrBuffers"), defaultNmrBuffers).toInt();
    APINumber = store_->value(QStringLiteral("APINumber"), defaultAPINumber).toInt();
    store_->endGroup();

    store_->beginGroup(QStringLiteral("GUI"));
    timeVis = store_->value(QStringLiteral("timeVis"), defaultTimeVis).toBool();
    specVis = store_->value(QStringLiteral("specVis"), defaultSpecVis).toBool();
    advnVis = store_->value(QStringLiteral("advnVis"), defaultAdvnVis).toBool();
    // Not validated with the rest: an unknown value only means "follow the system".
    language = store_->value(QStringLiteral("interfaceLanguage"), kFollowSystem).toInt();
    if (language != kEnglish && language != kPortuguese)
        language = kFollowSystem;
    store_->endGroup();

    store_->beginGroup(QStringLiteral("Settings"));
    currentMode = store_->value(QStringLiteral("currentMode"), defaultCurrentMode).toInt();
    currentVolume = store_->value(QStringLiteral("currentVolume"), defaultCurrentVolume).toInt();
    currentEffect = store_->value(QStringLiteral("currentEffect"), defaultCurrentEffect).toInt();
    currentBypass = store_->value(QStringLiteral("currentBypass"), defaultCurrentBypass).toBool();
    firstExecution = store_->value(QStringLiteral("firstExecution"), defaultFirstExecution).toBool();
    store_->endGroup();

    if (store_->status() != QSettings::NoError)
        return false;
    if (valuesValid())
        return true;
    devicesInvalid = true;
    applyDefaults();
    return false;
}

bool AppSettings::valuesValid()
{
    bool failed = SampleRate < kMinSampleRate || SampleRate > kMaxSampleRate;
    failed |= std::find(std::begin(kBufferSizes), std::end(kBufferSizes), BufferSize) == std::end(kBufferSizes);
    failed |= NmrBuffers < kMinBuffers || NmrBuffers > kMaxBuffers;
    // Only meaningful once both factors are known to be in range.
    if (!failed)
        failed = BufferSize * NmrBuffers > kMaxQueuedSamples;
    failed |= PlayBackDeviceChannels > kMaxChannels;
    failed |= RecordDeviceChannels > kMaxChannels;
    failed |= !setApiNumber(APINumber);
    failed |= currentMode < 0 || currentMode >= kModeCount;
    failed |= currentVolume < 0 || currentVolume > kMaxVolume;
    failed |= currentEffect < 0 || currentEffect >= kEffectCount;
    return !failed;
}

bool AppSettings::save()
{
    // A malformed file leaves its read error in the store for good, and would make a good write
    // look failed: it is rewritten below anyway, so start over from an empty store.
    if (store_->status() == QSettings::FormatError) {
        QFile::remove(store_->fileName());
        store_ = makeStore();
    }
    store_->clear();
    IniVersion = kIniVersion;

    store_->beginGroup(QStringLiteral("AudioIO"));
    store_->setValue(QStringLiteral("PlayBackDeviceName"), PlayBackDeviceName);
    store_->setValue(QStringLiteral("PlayBackDeviceId"), PlayBackDeviceId);
    store_->setValue(QStringLiteral("PlayBackDeviceChannels"), PlayBackDeviceChannels);
    store_->setValue(QStringLiteral("RecordDeviceName"), RecordDeviceName);
    store_->setValue(QStringLiteral("RecordDeviceId"), RecordDeviceId);
    store_->setValue(QStringLiteral("RecordDeviceChannels"), RecordDeviceChannels);
    store_->setValue(QStringLiteral("SampleRate"), SampleRate);
    store_->setValue(QStringLiteral("BufferSize"), BufferSize);
    store_->setValue(QStringLiteral("NmrBuffers"), NmrBuffers);
    store_->setValue(QStringLiteral("APINumber"), APINumber);
    store_->endGroup();

    store_->beginGroup(QStringLiteral("GUI"));
    store_->setValue(QStringLiteral("timeVis"), timeVis);
    store_->setValue(QStringLiteral("specVis"), specVis);
    store_->setValue(QStringLiteral("advnVis"), advnVis);
    store_->setValue(QStringLiteral("interfaceLanguage"), language);
    store_->endGroup();

    store_->beginGroup(QStringLiteral("Settings"));
    store_->setValue(QStringLiteral("currentMode"), currentMode);
    store_->setValue(QStringLiteral("currentVolume"), currentVolume);
    store_->setValue(QStringLiteral("currentEffect"), currentEffect);
    store_->setValue(QStringLiteral("currentBypass"), currentBypass);
    store_->setValue(QStringLiteral("firstExecution"), firstExecution);
    store_->endGroup();

    store_->beginGroup(QStringLiteral("IniInfo"));
    store_->setValue(QStringLiteral("IniVersion"), IniVersion);
    store_->endGroup();

    store_->sync();
    return store_->status() == QSettings::NoError;
}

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
}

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
