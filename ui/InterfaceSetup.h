// InterfaceSetup: what every window of the application shares: the widget style, the font that the
// fixed-size forms are drawn for, and the translation catalogues of one interface language.
#pragma once

#include "MessageLanguage.h"

#include <QLocale>
#include <QTranslator>

class QFont;

class InterfaceSetup {
public:
    // The forms place their texts in fixed rectangles: their font has a size in pixels, so that the
    // screen's resolution setting cannot make a text outgrow its place.
    static constexpr int kFontPixels = 10;

    // Installs the style, the font and the catalogues of `language` (English or Portuguese, as the
    // toolkit numbers locale languages) in the running application.
    explicit InterfaceSetup(int language);
    // Removes the catalogues again.
    ~InterfaceSetup();
    InterfaceSetup(const InterfaceSetup&) = delete;
    InterfaceSetup& operator=(const InterfaceSetup&) = delete;

    // Before the application object exists: the whole window, its fixed-size forms, pixel-sized
    // font and pictures, grows with the scale the desktop sets for a high-resolution screen, instead
    // of shrinking to half its size on it.
    static void scaleWithTheScreen();

    static QFont interfaceFont();
    // The language a start uses: the one the settings keep, else the system's (the environment's
    // message language) when it is English or Portuguese, else Portuguese.
    static int startLanguage(int stored, const QLocale& system = QLocale(MessageLanguage::fromEnvironment()));

private:
    // Qt's own texts: the complete Brazilian catalogue, overridden by the European one where it
    // has an entry; Trevalin's catalogue is searched first.
    QTranslator qtBase_;
    QTranslator qtRegional_;
    QTranslator trevalin_;
};
