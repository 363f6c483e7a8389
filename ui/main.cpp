// Program entry: runs the main window, and rebuilds the application when it asks for another language.
#include "AppSettings.h"
#include "InterfaceSetup.h"
#include "MainWindow.h"
#include "MessageLanguage.h"
#include "TrevalinVersion.h"
#include "WindowInterrupt.h"

#include <QApplication>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// --help and --version are answered on standard output, in the language a first start would show,
// without a window; every other argument is left to the toolkit. True when one was answered.
bool answerOptions(int argc, char* argv[])
{
    // Each flag is looked for among all the arguments, not only the first. If both appear,
    // --version is answered and --help is ignored, so trevalin --help --version prints just the
    // version line.
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        help = help || std::strcmp(argv[i], "--help") == 0;
        version = version || std::strcmp(argv[i], "--version") == 0;
    }
    if (version) {
        std::printf("trevalin %s\n", kTrevalinVersion);
        return true;
    }
    if (!help)
        return false;
    // A QCoreApplication is enough to install the translator and translate the text without a
    // window. It and the catalogue end at return, before main builds its own application.
    QCoreApplication app(argc, argv);
    const bool english = InterfaceSetup::startLanguage(AppSettings::kFollowSystem) == AppSettings::kEnglish;
    QTranslator catalogue;
    // When the catalogue fails to load, no translator is installed and translate returns the
    // Portuguese text as written.
    if (catalogue.load(MessageLanguage::catalogue(english ? QLocale::English : QLocale::Portuguese)))
        QCoreApplication::installTranslator(&catalogue);
    std::printf("%s", QCoreApplication::translate(
                          "main",
                          "Utilização: trevalin [--help] [--version] [opções do Qt]\n"
                          "Abre a janela do Trevalin, que põe efeitos de voz na fala, ao vivo da placa de som ou em\n"
                          "ficheiros WAVE. O trevalin-cli faz o mesmo na linha de comandos (trevalin-cli --help).\n"
                          "\n"
                          "  --help     mostra este texto\n"
                          "  --version  mostra a versão\n")
                          .toLocal8Bit()
                          .constData());
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (answerOptions(argc, argv))
        return 0;
    // Both run once per process, before the first QApplication is created, and are not repeated
    // when the loop restarts.
    InterfaceSetup::scaleWithTheScreen();
    WindowInterrupt::install();
    int language = AppSettings::kFollowSystem;
    for (;;) {
        // Each pass builds a fresh application. Because window is declared after app, the window
        // is destroyed before the application at the end of the pass.
        QApplication app(argc, argv);
        // Stored settings are read only while language is kFollowSystem. After a restart, the
        // language the window chose is used directly.
        if (language == AppSettings::kFollowSystem) {
            AppSettings stored;
            stored.load();
            language = InterfaceSetup::startLanguage(stored.language);
        }
        InterfaceSetup setup(language);

        auto window = std::make_unique<MainWindow>(language);
        window->show();
        QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
        WindowInterrupt::exec(*window);
        // An interrupt ends the program even if a restart was also asked for.
        if (WindowInterrupt::requested())
            return WindowInterrupt::exitStatus();
        if (!window->restartRequested)
            return 0;
        language = window->language;
    }
}
