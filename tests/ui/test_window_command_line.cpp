// The window's program answers --help and --version on standard output, without a window, in the
// language the environment asks for.
#include <QProcess>
#include <QtTest>

class TestWindowCommandLine : public QObject {
    Q_OBJECT

private slots:
    void helpSpeaksTheEnvironmentsLanguage_data();
    void helpSpeaksTheEnvironmentsLanguage();
    void versionNamesTheRelease();
};

namespace {

// Runs the program with the environment's language variables set as given (the others removed); its
// exit status, and its standard output in `out`.
int runWindow(const QStringList& arguments, const QMap<QString, QString>& language, QString* out)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        env.remove(name);
    for (auto it = language.begin(); it != language.end(); ++it)
        env.insert(it.key(), it.value());
    // No display: an answer that needed a window would fail.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(TREVALIN_WINDOW, arguments);
    if (!window.waitForFinished(20000))
        window.kill();
    *out = QString::fromUtf8(window.readAllStandardOutput());
    return window.exitStatus() == QProcess::NormalExit ? window.exitCode() : -1;
}

}  // namespace

void TestWindowCommandLine::helpSpeaksTheEnvironmentsLanguage_data()
{
    QTest::addColumn<QStringList>("variables");  // NAME=VALUE
    QTest::addColumn<QString>("start");
    const QString portuguese = QString::fromUtf8("Utilização: trevalin");
    const QString english = QStringLiteral("Usage: trevalin");
    QTest::newRow("LANG pt") << QStringList{"LANG=pt_PT.UTF-8"} << portuguese;
    QTest::newRow("LANG en") << QStringList{"LANG=en_US.UTF-8"} << english;
    QTest::newRow("LC_MESSAGES over LANG") << QStringList{"LANG=pt_PT.UTF-8", "LC_MESSAGES=en_GB.UTF-8"} << english;
    QTest::newRow("LC_ALL over LC_MESSAGES") << QStringList{"LC_MESSAGES=en_GB.UTF-8", "LC_ALL=pt_BR.UTF-8"} << portuguese;
    QTest::newRow("LANGUAGE over LANG") << QStringList{"LANG=pt_PT.UTF-8", "LANGUAGE=en_GB:pt"} << english;
    QTest::newRow("LANGUAGE's first known entry") << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=de:pt_PT"} << portuguese;
    // As in gettext, LANGUAGE means nothing under the C locale; the window's own language is then Portuguese.
    QTest::newRow("LANGUAGE under C") << QStringList{"LANG=C", "LANGUAGE=en"} << portuguese;
    QTest::newRow("another language") << QStringList{"LANG=de_DE.UTF-8"} << portuguese;
}

void TestWindowCommandLine::helpSpeaksTheEnvironmentsLanguage()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, start);
    QMap<QString, QString> language;
    for (const QString& v : variables)
        language.insert(v.section('=', 0, 0), v.section('=', 1));
    QString out;
    QCOMPARE(runWindow({"--help"}, language, &out), 0);
    QVERIFY2(out.startsWith(start), qPrintable(out));
    QVERIFY2(out.contains("--version"), qPrintable(out));
}

void TestWindowCommandLine::versionNamesTheRelease()
{
    QString out;
    QCOMPARE(runWindow({"--version"}, {{"LANG", "pt_PT.UTF-8"}}, &out), 0);
    QCOMPARE(out, QStringLiteral("trevalin " TREVALIN_PROJECT_VERSION "\n"));
    // Whatever else the line holds.
    QCOMPARE(runWindow({"-style", "Fusion", "--version", "--help"}, {}, &out), 0);
    QCOMPARE(out, QStringLiteral("trevalin " TREVALIN_PROJECT_VERSION "\n"));
}

QTEST_GUILESS_MAIN(TestWindowCommandLine)
#include "test_window_command_line.moc"
