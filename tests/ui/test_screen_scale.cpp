// On a high-resolution screen the window grows with the desktop's scale: under an X server of 192
// dpi, two device pixels to every pixel of the fixed-size forms, instead of a window of half the size.
#include "InterfaceSetup.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kHighDpi = 192;

// An Xvfb of its own at the given dpi, on the first free display number.
class VirtualScreen {
public:
    explicit VirtualScreen(int dpi)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string dots = std::to_string(dpi);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-dpi", dots.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        char number[16] = {};
        ssize_t got = 0;
        while (got < static_cast<ssize_t>(sizeof number) - 1) {
            const ssize_t n = read(fds[0], number + got, sizeof number - 1 - static_cast<size_t>(got));
            if (n <= 0 || number[got + n - 1] == '\n') {
                got += n > 0 ? n : 0;
                break;
            }
            got += n;
        }
        close(fds[0]);
        if (got > 0)
            display = ":" + std::string(number, static_cast<size_t>(got - 1));
    }
    ~VirtualScreen()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string display;  // empty when the server did not start

private:
    pid_t pid_ = -1;
};

}  // namespace

class TestScreenScale : public QObject {
    Q_OBJECT

private slots:
    void formsGrowWithTheScreen();
};

void TestScreenScale::formsGrowWithTheScreen()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    QLabel form(QStringLiteral("Tamanho do buffer"));
    form.setFixedSize(514, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.devicePixelRatioF(), 2.0);
    QCOMPARE(form.windowHandle()->size() * form.devicePixelRatioF(), QSize(1028, 200));
    // The font keeps its size in the forms' own pixels.
    QCOMPARE(QFontInfo(form.font()).pixelSize(), InterfaceSetup::kFontPixels);
}

int main(int argc, char* argv[])
{
    VirtualScreen screen(kHighDpi);
    if (screen.display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", QByteArray::fromStdString(screen.display));
    // The desktop's own scale settings must not decide the outcome.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        qunsetenv(name);
    InterfaceSetup::scaleWithTheScreen();
    QApplication app(argc, argv);
    QApplication::setFont(InterfaceSetup::interfaceFont());
    TestScreenScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_screen_scale.moc"
