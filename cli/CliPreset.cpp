// CliPreset: the effect settings of a trevalin-cli run as a small INI file, read and written.
#include "CliPreset.h"

#include "CliOptions.h"
#include "FileName.h"
#include "IniFile.h"

// Reads and writes the effect settings of a run as one INI group holding four keys: effect,
// strength, bypass and buffer. read() loads the file through IniFile, refuses it on the first line
// IniFile could not parse or when the group is absent, then checks each key in turn and stores its
// value in the matching optional member. text() goes the other way and writes every key, putting a
// default in place of any that is unset. Effect names are converted through CliOptions in both
// directions, and buffer sizes are checked with CliOptions::isOfferedBuffer.
const char* const CliPreset::kGroup = "Preset";
const char* const CliPreset::kStrengthKey = "strength";

namespace {

const QString kEffect = QStringLiteral("effect");
// Built from kStrengthKey, so the key read() matches and the key text() writes always have the
// same spelling.
const QString kStrength = QLatin1String(CliPreset::kStrengthKey);
const QString kBypass = QStringLiteral("bypass");
const QString kBuffer = QStringLiteral("buffer");

// The empty string is only reached for a value outside the four listed faults.
QString faultText(IniFile::Fault fault)
{
    switch (fault) {
    case IniFile::Fault::NotKeyValue: return QStringLiteral("not a [group] or key=value line");
    case IniFile::Fault::OutsideGroup: return QStringLiteral("a key before any [group]");
    case IniFile::Fault::DuplicateKey: return QStringLiteral("a key given twice");
    case IniFile::Fault::EmptyKey: return QStringLiteral("a value without a key");
    }
    return QString();
}

}  // namespace

bool CliPreset::fail(const QString& message)
{
    error_ = message;
    return false;
}

bool CliPreset::read(const QString& path)
{
    IniFile file;
    // Any status but Read fails, and the message carries IniFile's own failure text.
    if (file.read(FileName::toBytes(path)) != IniFile::Status::Read)
        return fail(QStringLiteral("--preset: cannot read %1: %2").arg(path, file.failure()));
    // A preset says exactly what a run does: a line that cannot be read, or two values for one
    // key, leave that in doubt.
    if (!file.problems().isEmpty()) {
        // Only the first problem is reported, even when the file has several.
        const IniFile::Problem& p = file.problems().first();
        return fail(QStringLiteral("--preset: %1: line %2: %3: \"%4\"").arg(path).arg(p.line).arg(faultText(p.fault), p.text));
    }
    const QString group = QLatin1String(kGroup);
    if (!file.groups().contains(group))
        return fail(QStringLiteral("--preset: %1 has no [%2] group").arg(path, group));
    // The loop stops at the first bad key, but keys read before it have already been stored in the
    // members.
    for (const QString& key : file.keys(group)) {
        const QString value = file.value(group, key);
        const QString where = QStringLiteral("--preset: %1: line %2: %3=%4")
                                  .arg(path)
                                  .arg(file.line(group, key))
                                  .arg(IniFile::quoted(key), IniFile::quoted(value));
        // Encoded values are refused before the key is even looked at, so an encoded value fails
        // even under an unknown key.
        if (IniFile::isEncoded(value))
            return fail(QStringLiteral("%1: an encoded value, not read").arg(where));
        if (key == kEffect) {
            unsigned kind = 0;
            if (!CliOptions::effectIndex(value, kind))
                return fail(QStringLiteral("%1: unknown effect").arg(where));
            effect = kind;
        } else if (key == kStrength) {
            int v = 0;
            if (!IniFile::toInt(value, v))
                return fail(QStringLiteral("%1: not a number").arg(where));
            strength = v;
        } else if (key == kBypass) {
            bool v = false;
            if (!IniFile::toBool(value, v))
                return fail(QStringLiteral("%1: not true or false").arg(where));
            bypass = v;
        } else if (key == kBuffer) {
            int v = 0;
            // The value must parse as a number and also be a size CliOptions offers.
            if (!IniFile::toInt(value, v) || !CliOptions::isOfferedBuffer(v))
                return fail(QStringLiteral("%1: not 128, 256, 512 or 1024").arg(where));
            buffer = v;
        } else {
            return fail(QStringLiteral("%1: unknown key").arg(where));
        }
    }
    return true;
}

QString CliPreset::text() const
{
    // Each chained arg() fills the lowest placeholders still open: the first fills %1 to %4, then
    // strength fills %5, the next fills %6 to %8 and buffer fills %9. Unset members are written as
    // effect 0's name, strength 0, false and buffer 0.
    return QStringLiteral("[%1]\n%2=%3\n%4=%5\n%6=%7\n%8=%9\n")
        .arg(QLatin1String(kGroup), kEffect, QLatin1String(CliOptions::effectName(effect.value_or(0))), kStrength)
        .arg(strength.value_or(0))
        .arg(kBypass, bypass.value_or(false) ? QStringLiteral("true") : QStringLiteral("false"), kBuffer)
        .arg(buffer.value_or(0));
}
