// Program entry: runs the main window, and rebuilds the application when it asks for another language.
#include "AppSettings.h"
#include "InterfaceSetup.h"
#include "MainWindow.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    InterfaceSetup::scaleWithTheScreen();
    int language = AppSettings::kFollowSystem;
    for (;;) {
        QApplication app(argc, argv);
        if (language == AppSettings::kFollowSystem) {
            AppSettings stored;
            stored.load();
            language = InterfaceSetup::startLanguage(stored.language);
        }
        InterfaceSetup setup(language);

        auto window = std::make_unique<MainWindow>(language);
        window->show();
        QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
        app.exec();
        if (!window->restartRequested)
            return 0;
        language = window->language;
    }
}
