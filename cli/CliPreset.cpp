// CliPreset: the effect settings of a trevalin-cli run as a small INI file, read and written.
#include "CliPreset.h"

#include "CliOptions.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

const char* const CliPreset::kGroup = "Preset";

namespace {

const QString kEffect = QStringLiteral("effect");
const QString kStrength = QStringLiteral("strength");
const QString kBypass = QStringLiteral("bypass");
const QString kBuffer = QStringLiteral("buffer");

}  // namespace

bool CliPreset::fail(const QString& message)
{
    error_ = message;
    return false;
}

bool CliPreset::read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(QStringLiteral("--preset: cannot read %1").arg(path));
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return fail(QStringLiteral("--preset: %1 is not an INI file").arg(path));
    if (!file.childGroups().contains(QLatin1String(kGroup)))
        return fail(QStringLiteral("--preset: %1 has no [%2] group").arg(path, QLatin1String(kGroup)));
    file.beginGroup(QLatin1String(kGroup));
    for (const QString& key : file.childKeys()) {
        // A value with a comma comes back as a list: joined, it is refused below like any bad value.
        const QVariant raw = file.value(key);
        const QString value = (raw.type() == QVariant::StringList ? raw.toStringList().join(QLatin1Char(','))
                                                                   : raw.toString()).trimmed();
        const QString where = QStringLiteral("--preset: %1: %2=%3").arg(path, key, value);
        bool ok = false;
        if (key == kEffect) {
            unsigned kind = 0;
            if (!CliOptions::effectIndex(value, kind))
                return fail(QStringLiteral("%1: unknown effect").arg(where));
            effect = kind;
        } else if (key == kStrength) {
            const int v = value.toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("%1: not a number").arg(where));
            strength = v;
        } else if (key == kBypass) {
            const QString v = value.toLower();
            if (v == QLatin1String("true") || v == QLatin1String("1"))
                bypass = true;
            else if (v == QLatin1String("false") || v == QLatin1String("0"))
                bypass = false;
            else
                return fail(QStringLiteral("%1: not true or false").arg(where));
        } else if (key == kBuffer) {
            const int v = value.toInt(&ok);
            if (!ok || !CliOptions::isOfferedBuffer(v))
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
    return QStringLiteral("[%1]\n%2=%3\n%4=%5\n%6=%7\n%8=%9\n")
        .arg(QLatin1String(kGroup), kEffect, QLatin1String(CliOptions::effectName(effect.value_or(0))), kStrength)
        .arg(strength.value_or(0))
        .arg(kBypass, bypass.value_or(false) ? QStringLiteral("true") : QStringLiteral("false"), kBuffer)
        .arg(buffer.value_or(0));
}
