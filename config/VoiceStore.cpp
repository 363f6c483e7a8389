// VoiceStore: the voices by name: a few shipped with the program and the user's own, saved as
// preset files in the settings folder, where trevalin-cli --preset finds them too.
#include "VoiceStore.h"

#include "AppSettings.h"
#include "EffectCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString kSuffix = QStringLiteral(".ini");

// One of each character: a step down and up in pitch, the one-note robot, a room, the tuned singer.
QVector<VoiceStore::Voice> shippedVoices()
{
    // The robot and tuned voices take Cher's scale minimum and maximum, so they follow the
    // catalogue if its range changes.
    return {
        {QStringLiteral("deep"), TimePitch, -40, false, false},
        {QStringLiteral("high"), TimePitch, 50, false, false},
        {QStringLiteral("robot"), Cher, EffectCatalogue::entry(Cher).scale.min, false, false},
        {QStringLiteral("hall"), Schroeder, 60, false, false},
        {QStringLiteral("tuned"), Cher, EffectCatalogue::entry(Cher).scale.max, false, false},
    };
}

// Both ends of the effect's scale count as inside.
bool inRange(unsigned effect, int strength)
{
    const SliderScale& scale = EffectCatalogue::entry(effect).scale;
    return strength >= scale.min && strength <= scale.max;
}

}  // namespace

// Only effect, strength and bypass are copied; buffer stays unset, so a saved voice's file never
// has a buffer line.
VoicePreset VoiceStore::Voice::preset() const
{
    VoicePreset preset;
    preset.effect = effect;
    preset.strength = strength;
    preset.bypass = bypass;
    return preset;
}

QString VoiceStore::folder()
{
    // A fresh AppSettings is made on each call only to learn where the settings file lives.
    return QFileInfo(AppSettings().fileName()).path() + QStringLiteral("/voices");
}

QString VoiceStore::pathOf(const QString& name)
{
    return folder() + QLatin1Char('/') + name + kSuffix;
}

bool VoiceStore::isName(const QString& name)
{
    // The category test turns away tabs, newlines and other control characters, which the other
    // tests let through.
    return !name.isEmpty() && name.size() <= kMaxNameLength && !name.contains(QLatin1Char('/')) &&
           !name.startsWith(QLatin1Char('.')) && !name.at(0).isSpace() && !name.at(name.size() - 1).isSpace() &&
           std::none_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

void VoiceStore::load()
{
    // Starting again from the shipped list each time means a deleted file's voice disappears and
    // the shipped voice it replaced comes back.
    voices_ = shippedVoices();
    const QFileInfoList files = QDir(folder()).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.completeBaseName();
        VoicePreset preset;
        if (!isName(name) || !preset.read(file.filePath()))
            continue;
        // Missing keys fall back to TimePitch, no bypass, and (next line) the effect's initial
        // strength, which can only be read once the effect is known.
        Voice voice{name, preset.effect.value_or(TimePitch), 0, preset.bypass.value_or(false), true};
        voice.strength = preset.strength.value_or(EffectCatalogue::entry(voice.effect).scale.initial);
        if (!inRange(voice.effect, voice.strength))
            continue;
        // Only an entry that is still shipped is replaced: once a file has taken "deep", a second
        // file "Deep" is appended as a voice of its own.
        auto shipped = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
            return !v.saved && v.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (shipped != voices_.end())
            *shipped = voice;
        else
            voices_ << voice;
    }
}

QStringList VoiceStore::names() const
{
    QStringList names;
    for (const Voice& v : voices_)
        names << v.name;
    return names;
}

// The pointer points into voices_ and is no longer valid after load(), which save() calls.
const VoiceStore::Voice* VoiceStore::find(const QString& name) const
{
    for (const Voice& v : voices_)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

QString VoiceStore::nameOf(unsigned effect, int strength, bool bypass) const
{
    // The list order decides ties: a shipped voice is found before a user's voice with the same
    // settings.
    for (const Voice& v : voices_)
        if (v.effect == effect && v.strength == strength && v.bypass == bypass)
            return v.name;
    return QString();
}

bool VoiceStore::save(const Voice& voice)
{
    error_.clear();
    // One file per name whatever its letter case: the old spelling goes.
    const Voice* old = find(voice.name);
    // A shipped voice has no file, so there is nothing to remove for it.
    const QString oldPath = old && old->saved ? pathOf(old->name) : QString();
    QSaveFile file(pathOf(voice.name));
    // QSaveFile writes aside and replaces the file only on commit(), so a failed write leaves any
    // earlier file as it was.
    if (!QDir().mkpath(folder()) || !file.open(QIODevice::WriteOnly) ||
        file.write(voice.preset().text().toUtf8()) < 0 || !file.commit()) {
        error_ = file.errorString();
        return false;
    }
    // Saving "HALL" over a saved "hall" writes HALL.ini and then removes hall.ini.
    if (!oldPath.isEmpty() && oldPath != pathOf(voice.name))
        QFile::remove(oldPath);
    // Reloading from the folder is what adds the new voice and sets its saved flag.
    load();
    return true;
}
