/*
 * Picks the language for the program's messages from the POSIX locale variables and gives the path
 * of the matching translation catalogue. fromEnvironment takes the first non-empty of LC_ALL,
 * LC_MESSAGES and LANG; a C or POSIX locale stays C, otherwise the LANGUAGE list may choose
 * English or Portuguese first.
 */
#include "MessageLanguage.h"

#include <QByteArray>
#include <QList>

#include <cstdlib>

namespace {

QByteArray variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QByteArray(value) : QByteArray();
}

QLocale::Language languageOf(const QByteArray& locale)
{
    if (locale.isEmpty() || locale == "C" || locale.startsWith("C.") || locale == "POSIX")
        return QLocale::C;
    // "pt_PT.UTF-8@euro": the language is what comes before the country, the codeset or the variant.
    int end = 0;
    while (end < locale.size() && locale[end] != '_' && locale[end] != '.' && locale[end] != '@')
        ++end;
    return QLocale(QString::fromLatin1(locale.left(end))).language();
}

}  // namespace

QLocale::Language MessageLanguage::fromEnvironment()
{
    QByteArray locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = variable(name);
        if (!locale.isEmpty())
            break;
    }
    const QLocale::Language fromLocale = languageOf(locale);
    if (fromLocale == QLocale::C)
        return QLocale::C;
    // LANGUAGE is a colon-separated preference list: "fr:pt_BR:en" gives Portuguese, the first of
    // the two catalogues' languages it names; when neither is listed, the locale's own language
    // stands.
    for (const QByteArray& entry : variable("LANGUAGE").split(':')) {
        const QLocale::Language wanted = languageOf(entry);
        if (wanted == QLocale::English || wanted == QLocale::Portuguese)
            return wanted;
    }
    return fromLocale;
}

QString MessageLanguage::catalogue(QLocale::Language language)
{
    // Every language but Portuguese, C included, gets the English catalogue.
    return language == QLocale::Portuguese ? QStringLiteral(":translations/translations/trevalin_pt")
                                           : QStringLiteral(":translations/translations/trevalin_en");
}
