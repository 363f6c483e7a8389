// The pictures and catalogues compiled into the program: present, loadable, at the sizes the controls expect.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTranslator>
#include <QtTest>

// QtTest runs each private slot as a test; a slot ending in _data fills rows for the slot of the
// same name, which then runs once per row.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void pictureLoadsAtItsSize_data();
    void pictureLoadsAtItsSize();
    void noPictureOutsideTheList();
    void catalogueLoads_data();
    void catalogueLoads();

private:
    static QList<QPair<QString, QSize>> pictures();
};

// The one expected list of resource pictures. Both the size test and the completeness test read
// it, so a picture added to the resources needs an entry here too.
QList<QPair<QString, QSize>> TestResources::pictures()
{
    QList<QPair<QString, QSize>> list;
    // Three glyphs times five looks give 15 button pictures, e.g.
    // ":/image/buttons/pause-over.png", each 128 x 128.
    for (const char *glyph : {"play", "pause", "stop"}) {
        for (const char *look : {"enable", "disable", "over", "click", "active"})
            list.append({QStringLiteral(":/image/buttons/%1-%2.png").arg(glyph, look), QSize(128, 128)});
    }
    const QList<QPair<QString, QSize>> others = {
        {":/image/buttons/expand.png", {11, 11}},
        {":/image/buttons/collapse.png", {11, 11}},
        {":/image/buttons/options_16x16.png", {16, 16}},
        {":/image/buttons/close.png", {16, 16}},
        {":/image/options/warningexpand.png", {16, 16}},
        {":/image/options/warningcollapse.png", {16, 16}},
        {":/image/options/logo-som.png", {80, 86}},
        {":/image/logotipo.png", {494, 60}},
        {":/image/logotipo_en.png", {494, 60}},
        {":/image/kestruncopyright.png", {179, 27}},
        {":/image/plots/timeplot.png", {489, 130}},
        {":/image/plots/specplot.png", {489, 130}},
        {":/image/plots/innerplot.png", {446, 92}},
        {":/image/volume_bg.png", {184, 20}},
        {":/image/volume_bg_.png", {184, 20}},
        {":/image/volume_bg_dis.png", {184, 20}},
        {":/image/volume_mute.png", {24, 16}},
        {":/image/volume_mute_.png", {24, 16}},
        {":/image/volume_level0_.png", {24, 16}},
        {":/image/volume_level1.png", {24, 16}},
        {":/image/volume_level1_.png", {24, 16}},
        {":/image/volume_level2.png", {24, 16}},
        {":/image/volume_level2_.png", {24, 16}},
        {":/image/volume_level3.png", {24, 16}},
        {":/image/volume_level3_.png", {24, 16}},
    };
    // The 15 generated entries come first, then the 25 listed ones, 40 paths in all.
    return list + others;
}

void TestResources::pictureLoadsAtItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // The row takes the path as its name, so a failing row names its picture.
    for (const auto &picture : pictures())
        QTest::newRow(qPrintable(picture.first)) << picture.first << picture.second;
}

void TestResources::pictureLoadsAtItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // Checked before loading, so a missing file fails here, apart from a file that exists but does
    // not decode to a non-null image.
    QVERIFY(QFile::exists(path));
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
}

void TestResources::noPictureOutsideTheList()
{
    QSet<QString> listed;
    for (const auto &picture : pictures())
        listed.insert(picture.first);
    QStringList unlisted;
    // QDirIterator returns each file's path starting with the ":/image" it was given, the same
    // form the list uses, so a plain string match finds it.
    QDirIterator it(QStringLiteral(":/image"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!listed.contains(path))
            unlisted.append(path);
    }
    // Reports every unlisted path on one line, separated by spaces. A listed picture that is
    // missing is left to pictureLoadsAtItsSize.
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join(' ')));
}

void TestResources::catalogueLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("restart");
    // Each row holds the catalogue's name and then the expected results for three source texts, in
    // the order the test translates them.
    QTest::newRow("Portuguese") << QStringLiteral("trevalin_pt") << QString::fromUtf8("Origem do áudio")
                                << QStringLiteral("Sair do ") << QString::fromUtf8("Esta operação vai reiniciar o %1.\nConfirma?");
    QTest::newRow("English") << QStringLiteral("trevalin_en") << QStringLiteral("Audio source")
                             << QStringLiteral("Quit ") << QStringLiteral("This operation will restart %1.\nConfirm?");
}

// The Portuguese texts stay as they are in the Portuguese catalogue, which translates only the few
// English source texts; the English catalogue translates them all.
void TestResources::catalogueLoads()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(QString, leave);
    QFETCH(QString, restart);
    QTranslator translator;
    // The name has no suffix, and QTranslator also tries it with ".qm" appended. A false return
    // means no catalogue was found or read.
    QVERIFY(translator.load(QStringLiteral(":translations/translations/") + name));
    // Once installed, the catalogue answers QCoreApplication::translate. The contexts below must
    // match the ones it was built with.
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(QCoreApplication::translate("guiAppClass", "Origem do áudio"), source);
    QCOMPARE(QCoreApplication::translate("MainWindow", "Sair do "), leave);
    QCOMPARE(QCoreApplication::translate("MainWindow", "This operation will restart %1.\nConfirm?"), restart);
    // Taking the catalogue out again leaves the next row's catalogue as the only one installed.
    // The true result also shows the install took effect.
    QVERIFY(QCoreApplication::removeTranslator(&translator));
}

// Creates the application object that image loading and translators rely on, then runs the test
// slots.
QTEST_MAIN(TestResources)
#include "test_resources.moc"
