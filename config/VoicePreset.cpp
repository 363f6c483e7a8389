// VoicePreset: a voice's effect settings as a small INI file, read and written: the files of
// trevalin-cli --preset and the voices of the window alike.
#include "VoicePreset.h"

#include "AppSettings.h"
#include "EffectCatalogue.h"
#include "FileName.h"
#include "IniFile.h"

// The only group read() looks in and text() writes; any other group in a file is passed over.
const char* const VoicePreset::kGroup = "Preset";
const char* const VoicePreset::kStrengthKey = "strength";

namespace {

const QString kEffect = QStringLiteral("effect");
// Built from the public kStrengthKey so the key compared here and the name other code uses stay
// one string.
const QString kStrength = QLatin1String(VoicePreset::kStrengthKey);
const QString kBypass = QStringLiteral("bypass");
const QString kBuffer = QStringLiteral("buffer");

// Turns the first problem IniFile found into the translated phrase of read()'s message; the
// trailing empty string is reached only for a value outside the enum.
QString faultText(IniFile::Fault fault)
{
    switch (fault) {
    case IniFile::Fault::NotKeyValue: return VoicePreset::tr("not a [group] or key=value line");
    case IniFile::Fault::OutsideGroup: return VoicePreset::tr("a key before any [group]");
    case IniFile::Fault::DuplicateKey: return VoicePreset::tr("a key given twice");
    case IniFile::Fault::EmptyKey: return VoicePreset::tr("a value without a key");
    }
    return QString();
}

}  // namespace

// A text that parses as an integer is tried first as a catalogue index, then every text is
// compared with each kind's name; kind is written only on success.
bool VoicePreset::effectIndex(const QString& text, unsigned& kind)
{
    bool isIndex = false;
    const int index = text.toInt(&isIndex);
    // The sign test comes before the cast, since a negative number cast to unsigned would wrap to
    // a huge index.
    if (isIndex && index >= 0 && EffectCatalogue::contains(static_cast<unsigned>(index))) {
        kind = static_cast<unsigned>(index);
        return true;
    }
    for (unsigned k = 0; k < EffectCatalogue::kindCount; ++k)
        if (text.compare(QLatin1String(effectName(k)), Qt::CaseInsensitive) == 0) {
            kind = k;
            return true;
        }
    return false;
}

const char* VoicePreset::effectName(unsigned kind)
{
    return EffectCatalogue::entry(kind).name;
}

// Keeps the message for error() and returns false, so each failure in read() is a single return
// statement.
bool VoicePreset::fail(const QString& message)
{
    error_ = message;
    return false;
}

bool VoicePreset::read(const QString& path)
{
    IniFile file;
    if (file.read(FileName::toBytes(path)) != IniFile::Status::Read)
        return fail(tr("--preset: cannot read %1: %2").arg(path, file.failure()));
    // A preset says exactly what a run does: a line that cannot be read, or two values for one
    // key, leave that in doubt.
    if (!file.problems().isEmpty()) {
        // Only the first problem is reported, with its line and text.
        const IniFile::Problem& p = file.problems().first();
        return fail(tr("--preset: %1: line %2: %3: \"%4\"").arg(path).arg(p.line).arg(faultText(p.fault), p.text));
    }
    const QString group = QLatin1String(kGroup);
    if (!file.groups().contains(group))
        return fail(tr("--preset: %1 has no [%2] group").arg(path, group));
    // Keys are checked in the order keys() gives them and the first bad one ends the read; fields
    // assigned by earlier keys keep their new values.
    for (const QString& key : file.keys(group)) {
        const QString value = file.value(group, key);
        const QString where = tr("--preset: %1: line %2: %3=%4")
                                  .arg(path)
                                  .arg(file.line(group, key))
                                  .arg(IniFile::quoted(key), IniFile::quoted(value));
        // An encoded value is refused before its key is even looked at.
        if (IniFile::isEncoded(value))
            return fail(tr("%1: an encoded value, not read").arg(where));
        if (key == kEffect) {
            unsigned kind = 0;
            if (!effectIndex(value, kind))
                return fail(tr("%1: unknown effect").arg(where));
            effect = kind;
        } else if (key == kStrength) {
            int v = 0;
            if (!IniFile::toInt(value, v))
                return fail(tr("%1: not a number").arg(where));
            strength = v;
        } else if (key == kBypass) {
            bool v = false;
            if (!IniFile::toBool(value, v))
                return fail(tr("%1: not true or false").arg(where));
            bypass = v;
        } else if (key == kBuffer) {
            int v = 0;
            // Both tests must pass: a number such as 300 parses but is not an offered buffer size.
            if (!IniFile::toInt(value, v) || !AppSettings::isOfferedBuffer(v))
                return fail(tr("%1: not 128, 256, 512 or 1024").arg(where));
            buffer = v;
        } else {
            return fail(tr("%1: unknown key").arg(where));
        }
    }
    return true;
}

QString VoicePreset::text() const
{
    // Lines come in a fixed order and only for fields that are set; e.g. strength -40 and bypass
    // false alone give "[Preset]\nstrength=-40\nbypass=false\n".
    QString text = QStringLiteral("[%1]\n").arg(QLatin1String(kGroup));
    // These tests ask whether the optional holds a value, so kind 0, strength 0 and bypass false
    // are still written; the effect goes out by name, which effectIndex reads back.
    if (effect)
        text += QStringLiteral("%1=%2\n").arg(kEffect, QLatin1String(effectName(*effect)));
    if (strength)
        text += QStringLiteral("%1=%2\n").arg(kStrength).arg(*strength);
    if (bypass)
        text += QStringLiteral("%1=%2\n").arg(kBypass, *bypass ? QStringLiteral("true") : QStringLiteral("false"));
    if (buffer)
        text += QStringLiteral("%1=%2\n").arg(kBuffer).arg(*buffer);
    return text;
}
