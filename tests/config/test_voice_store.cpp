// VoiceStore: which names can be voices, and saving: a file per name whatever its letter case, a
// saved voice in place of a shipped one, a file that is no voice left out.
#include "EffectCatalogue.h"
#include "VoiceStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestVoiceStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void names_data();
    void names();
    void savedVoicesComeBack();

private:
    QTemporaryDir config_;
};

void TestVoiceStore::initTestCase()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_.path());
    QCOMPARE(VoiceStore::folder(), config_.filePath("Kestrun Research/Trevalin/voices"));
}

void TestVoiceStore::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("a word") << "deep" << true;
    QTest::newRow("words and accents") << "voz de robô 2" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a folder") << "a/b" << false;
    QTest::newRow("up a folder") << ".." << false;
    QTest::newRow("hidden") << ".voz" << false;
    QTest::newRow("a leading space") << " voz" << false;
    QTest::newRow("a trailing space") << "voz " << false;
    QTest::newRow("a control character") << "voz\nnova" << false;
    QTest::newRow("the longest") << QString(VoiceStore::kMaxNameLength, 'v') << true;
    QTest::newRow("too long") << QString(VoiceStore::kMaxNameLength + 1, 'v') << false;
}

void TestVoiceStore::names()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(VoiceStore::isName(name), valid);
}

void TestVoiceStore::savedVoicesComeBack()
{
    VoiceStore store;
    store.load();
    const QStringList shipped = store.names();
    QCOMPARE(shipped, QStringList({"deep", "high", "robot", "hall", "tuned"}));
    for (const VoiceStore::Voice& v : store.voices()) {
        const SliderScale& scale = EffectCatalogue::entry(v.effect).scale;
        QVERIFY2(v.strength >= scale.min && v.strength <= scale.max, qPrintable(v.name));
    }

    QVERIFY(store.save({"Minha", Warp, 40, true, true}));
    QVERIFY(store.save({"HIGH", Sbb, -20, false, true}));
    // Another letter case is the same voice: its file is replaced, not doubled.
    QVERIFY(store.save({"minha", Warp, 45, false, true}));
    QVERIFY(QFile::exists(VoiceStore::pathOf("minha")));
    QVERIFY(!QFile::exists(VoiceStore::pathOf("Minha")));
    // Not voices: a file that is no preset, a strength outside its effect's range.
    QFile broken(VoiceStore::pathOf("broken"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("[Preset]\neffect=Cher\nstrength=50\n");
    broken.close();

    VoiceStore again;
    again.load();
    QCOMPARE(again.names(), QStringList({"deep", "HIGH", "robot", "hall", "tuned", "minha"}));
    const VoiceStore::Voice* minha = again.find("MINHA");
    QVERIFY(minha);
    QCOMPARE(minha->effect, unsigned(Warp));
    QCOMPARE(minha->strength, 45);
    QVERIFY(!minha->bypass);
    QVERIFY(minha->saved);
    QCOMPARE(again.nameOf(Sbb, -20, false), QString("HIGH"));
    QCOMPARE(again.nameOf(Sbb, -20, true), QString());
    QCOMPARE(again.nameOf(TimePitch, -40, false), QString("deep"));
}

QTEST_GUILESS_MAIN(TestVoiceStore)
#include "test_voice_store.moc"
