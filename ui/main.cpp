// Program entry: runs the main window, and rebuilds the application when it asks for another language.
#include "MainWindow.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTranslator>

#include <memory>

int main(int argc, char* argv[])
{
    int language = MainWindow::Portuguese;
    for (;;) {
        QApplication app(argc, argv);
        QTranslator translator;
        translator.load(language == MainWindow::English ? QStringLiteral(":translations/translations/trevalin_en")
                                                        : QStringLiteral(":translations/translations/trevalin_pt"));
        app.installTranslator(&translator);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Cleanlooks")));

        auto window = std::make_unique<MainWindow>(language);
        window->show();
        QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
        app.exec();
        if (!window->restartRequested)
            return 0;
        language = window->language;
        app.removeTranslator(&translator);
    }
}
