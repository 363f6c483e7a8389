/*
 * Sets up the widget style, a pixel-sized interface font and the translators of one language for
 * the running application, and removes the translators on destruction. The static helpers turn on
 * high-DPI scaling and choose the start language. The constructor loads up to three catalogues
 * into member translators and installs each one that loaded. The installation order makes
 * Trevalin's catalogue win over the regional one, and the regional one over the base Qt catalogue.
 */
#include "InterfaceSetup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QStyle>
#include <QStyleFactory>

namespace {

constexpr int kEnglish = QLocale::English;
constexpr int kPortuguese = QLocale::Portuguese;

// Metric-compatible with the common sans-serif faces, narrow enough for the forms, and installed with
// the program's packages.
const char* const kFontFamily = "Liberation Sans";
const char* const kStyle = "Cleanlooks";

}  // namespace

InterfaceSetup::InterfaceSetup(int language)
{
    // When the style is not available, the toolkit's default style stays.
    if (QStyle* style = QStyleFactory::create(QString::fromLatin1(kStyle)))
        QApplication::setStyle(style);
    QApplication::setFont(interfaceFont());

    const QString qtFolder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // Any language other than English gets the Portuguese catalogues.
    if (language == kEnglish) {
        qtBase_.load(QStringLiteral("qtbase_en"), qtFolder);
        trevalin_.load(QStringLiteral(":translations/translations/trevalin_en"));
    } else {
        qtBase_.load(QStringLiteral("qtbase_pt_BR"), qtFolder);
        qtRegional_.load(QStringLiteral("qt_pt_PT"), qtFolder);
        trevalin_.load(QStringLiteral(":translations/translations/trevalin_pt"));
    }
    // The last one installed is searched first.
    for (QTranslator* t : {&qtBase_, &qtRegional_, &trevalin_})
        if (!t->isEmpty())
            QCoreApplication::installTranslator(t);
}

InterfaceSetup::~InterfaceSetup()
{
    // Removal runs in the reverse of the installation order; translators that never loaded are
    // passed here too.
    for (QTranslator* t : {&trevalin_, &qtRegional_, &qtBase_})
        QCoreApplication::removeTranslator(t);
}

void InterfaceSetup::scaleWithTheScreen()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

QFont InterfaceSetup::interfaceFont()
{
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPixelSize(kFontPixels);
    return font;
}

int InterfaceSetup::startLanguage(int stored, const QLocale& system)
{
    if (stored == kEnglish || stored == kPortuguese)
        return stored;
    // Any other stored value, such as an unset one, falls back to the system language, and any
    // system language but English gives Portuguese.
    return system.language() == QLocale::English ? kEnglish : kPortuguese;
}
