// MessageLanguage: the language the environment asks messages in, read the way the C library picks
// its message catalogues, so that the window, its --help and the command line agree with every other
// program of the session.
#pragma once

#include <QLocale>
#include <QString>

class MessageLanguage {
public:
    // The first entry of LANGUAGE that is English or Portuguese (as gettext does, LANGUAGE counts only
    // while the locale is not "C" or "POSIX"), else the language of the first of LC_ALL, LC_MESSAGES
    // and LANG that is set; QLocale::C when none says anything.
    static QLocale::Language fromEnvironment();
    // The compiled-in catalogue that makes every text speak `language` (English: every Portuguese
    // source text; Portuguese: the few English ones).
    static QString catalogue(QLocale::Language language);
};
