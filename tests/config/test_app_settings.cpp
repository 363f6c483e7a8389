// Loading, checking and saving the settings file, always inside a temporary configuration folder.
#include "AppSettings.h"
#include "AudioApi.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/stat.h>
#include <memory>

namespace {

// Every stored key with a reader for the matching field; the test's picture of the file.
using Field = std::function<QVariant(const AppSettings&)>;
// Built once as a static list. compareWith reads every field through it, and
// saveRewritesTheWholeFile takes it as the exact key set of a saved file. GUI/interfaceLanguage
// reads the field named language.
const QList<QPair<QString, Field>>& storedKeys()
{
    static const QList<QPair<QString, Field>> keys = {
        {"AudioIO/PlayBackDeviceName", [](const AppSettings& s) { return QVariant(s.PlayBackDeviceName); }},
        {"AudioIO/PlayBackDeviceId", [](const AppSettings& s) { return QVariant(s.PlayBackDeviceId); }},
        {"AudioIO/PlayBackDeviceChannels", [](const AppSettings& s) { return QVariant(s.PlayBackDeviceChannels); }},
        {"AudioIO/RecordDeviceName", [](const AppSettings& s) { return QVariant(s.RecordDeviceName); }},
        {"AudioIO/RecordDeviceId", [](const AppSettings& s) { return QVariant(s.RecordDeviceId); }},
        {"AudioIO/RecordDeviceChannels", [](const AppSettings& s) { return QVariant(s.RecordDeviceChannels); }},
        {"AudioIO/SampleRate", [](const AppSettings& s) { return QVariant(s.SampleRate); }},
        {"AudioIO/BufferSize", [](const AppSettings& s) { return QVariant(s.BufferSize); }},
        {"AudioIO/NmrBuffers", [](const AppSettings& s) { return QVariant(s.NmrBuffers); }},
        {"AudioIO/APINumber", [](const AppSettings& s) { return QVariant(s.APINumber); }},
        {"GUI/timeVis", [](const AppSettings& s) { return QVariant(s.timeVis); }},
        {"GUI/specVis", [](const AppSettings& s) { return QVariant(s.specVis); }},
        {"GUI/advnVis", [](const AppSettings& s) { return QVariant(s.advnVis); }},
        {"GUI/interfaceLanguage", [](const AppSettings& s) { return QVariant(s.language); }},
        {"Settings/currentMode", [](const AppSettings& s) { return QVariant(s.currentMode); }},
        {"Settings/currentVolume", [](const AppSettings& s) { return QVariant(s.currentVolume); }},
        {"Settings/currentEffect", [](const AppSettings& s) { return QVariant(s.currentEffect); }},
        {"Settings/currentBypass", [](const AppSettings& s) { return QVariant(s.currentBypass); }},
        {"Settings/currentStrength", [](const AppSettings& s) { return QVariant(s.currentStrength); }},
        {"Settings/monitorVoice", [](const AppSettings& s) { return QVariant(s.monitorVoice); }},
        {"Settings/firstExecution", [](const AppSettings& s) { return QVariant(s.firstExecution); }},
        {"IniInfo/IniVersion", [](const AppSettings& s) { return QVariant(s.IniVersion); }},
    };
    return keys;
}

// A valid file in which every value differs from its default.
QVariantMap validFile()
{
    // The keys match storedKeys one for one. The values pass every rule tested below, for example
    // 256 frames x 4 buffers, 16000 Hz and API 1.
    return {
        {"AudioIO/PlayBackDeviceName", QStringLiteral("Microfone USB (hw:1,0)")},
        {"AudioIO/PlayBackDeviceId", 3},
        {"AudioIO/PlayBackDeviceChannels", 2},
        {"AudioIO/RecordDeviceName", QStringLiteral("Colunas Áudio")},
        {"AudioIO/RecordDeviceId", 4},
        {"AudioIO/RecordDeviceChannels", 1},
        {"AudioIO/SampleRate", 16000},
        {"AudioIO/BufferSize", 256},
        {"AudioIO/NmrBuffers", 4},
        {"AudioIO/APINumber", 1},
        {"GUI/timeVis", true},
        {"GUI/specVis", true},
        {"GUI/advnVis", true},
        {"GUI/interfaceLanguage", 31},
        {"Settings/currentMode", 2},
        {"Settings/currentVolume", 70},
        {"Settings/currentEffect", 5},
        {"Settings/currentBypass", true},
        {"Settings/currentStrength", -35},
        {"Settings/monitorVoice", true},
        {"Settings/firstExecution", false},
        {"IniInfo/IniVersion", 1},
    };
}

// The defaults that applyDefaults and a rejected file leave behind. APINumber 6 goes with
// "WINDOWS_DS" in the API table. firstExecution, devicesInvalid, IniVersion, language and
// currentStrength are not compared here.
void compareDefaults(const AppSettings& s)
{
    QCOMPARE(s.APINumber, 6);
    QCOMPARE(s.apiName, QStringLiteral("WINDOWS_DS"));
    QCOMPARE(s.PlayBackDeviceName, QStringLiteral("Não definido"));
    QCOMPARE(s.RecordDeviceName, QStringLiteral("Não definido"));
    QCOMPARE(s.PlayBackDeviceId, 0);
    QCOMPARE(s.PlayBackDeviceChannels, 1);
    QCOMPARE(s.RecordDeviceId, 0);
    QCOMPARE(s.RecordDeviceChannels, 2);
    QCOMPARE(s.SampleRate, 22050);
    QCOMPARE(s.BufferSize, 512);
    QCOMPARE(s.NmrBuffers, 3);
    QCOMPARE(s.timeVis, false);
    QCOMPARE(s.specVis, false);
    QCOMPARE(s.advnVis, false);
    QCOMPARE(s.currentMode, 0);
    QCOMPARE(s.currentVolume, 50);
    QCOMPARE(s.currentEffect, 0);
    QCOMPARE(s.currentBypass, false);
    QCOMPARE(s.monitorVoice, false);
}

// Compares as strings because values read from an INI file may come back as text. For example,
// 16000 and "16000" match. A key missing from the map compares as an empty string.
void compareWith(const AppSettings& s, const QVariantMap& file)
{
    for (const auto& key : storedKeys())
        QCOMPARE(key.second(s).toString(), file.value(key.first).toString());
}

}  // namespace

class TestAppSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunGivesDefaults();
    void loadChecksEveryRule_data();
    void loadChecksEveryRule();
    void apiNumbersFollowTheTable();
    void applyDefaultsKeepsFirstExecution();
    void interfaceLanguageNeverInvalidatesTheFile_data();
    void interfaceLanguageNeverInvalidatesTheFile();
    void saveRewritesTheWholeFile();
    void everyKeySurvivesARoundTrip();
    void unreadableFileFailsToLoad_data();
    void unreadableFileFailsToLoad();
    void saveReportsAFailedWrite();
    void saveReplacesAMalformedFile();
    void faultyFilesAreReportedAndKept_data();
    void faultyFilesAreReportedAndKept();
    void unreadableFilesAreReportedWithoutWaiting_data();
    void unreadableFilesAreReportedWithoutWaiting();
    void aBackupIsNeverOverwritten();
    void saveWritesTheToolkitsOwnFile();
    void aByteOrderMarkIsReadAndKept();

private:
    // The organisation and application folders under the user-scope path. firstRunGivesDefaults
    // shows that a save creates this file.
    QString configFile() const { return dir_->path() + "/Kestrun Research/Trevalin/Config.ini"; }
    void writeFile(const QVariantMap& values) const;
    void writeRawFile(const QByteArray& text) const;
    QByteArray readRawFile(const QString& path) const;
    // What the file holds now, read from a copy of its own: QSettings caches a file's contents by its
    // name, and a file rewritten at the same size within the same millisecond would read as before.
    QSettings readBack() const
    {
        // One folder for the whole run, plus a counter. Each read gets a new file name, so
        // QSettings has nothing cached for it, and QFile::copy, which will not overwrite, never
        // meets an existing target.
        static QTemporaryDir copies;
        static int count = 0;
        const QString copy = copies.filePath(QStringLiteral("copy-%1.ini").arg(++count));
        QFile::copy(configFile(), copy);
        return QSettings(copy, QSettings::IniFormat);
    }

    // Replaced in init and deleted in cleanup, so each test starts without a configuration file.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestAppSettings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// A fresh folder per test also keeps the store's cache of parsed files from mixing tests.
void TestAppSettings::init()
{
    // A new folder first, then setPath on it. Anything AppSettings writes lands inside this test's
    // folder.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
}

void TestAppSettings::cleanup()
{
    // Destroying the QTemporaryDir removes the folder with every file the test made.
    dir_.reset();
}

void TestAppSettings::writeFile(const QVariantMap& values) const
{
    // Written through QSettings so the file has the toolkit's own INI layout. "Group/Key" names
    // become [Group] sections, and UTF-8 keeps names such as "Colunas Áudio" as text.
    QSettings file(configFile(), QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    for (auto it = values.begin(); it != values.end(); ++it)
        file.setValue(it.key(), it.value());
    // sync forces the write now, and status shows whether it worked before AppSettings reads the
    // file.
    file.sync();
    QCOMPARE(file.status(), QSettings::NoError);
}

void TestAppSettings::writeRawFile(const QByteArray& text) const
{
    // QFile does not create folders, so the path up to the file is made first.
    QVERIFY(QDir().mkpath(QFileInfo(configFile()).path()));
    QFile file(configFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray TestAppSettings::readRawFile(const QString& path) const
{
    QFile file(path);
    // A marker instead of empty bytes, so comparing against a file that should exist fails with a
    // readable value.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(missing)");
    return file.readAll();
}

void TestAppSettings::firstRunGivesDefaults()
{
    AppSettings s;
    // With no file, load succeeds with defaults. firstExecution is set, IniVersion is 0 and
    // nothing counts as invalid.
    QVERIFY(s.load());
    QVERIFY(s.firstExecution);
    QVERIFY(!s.devicesInvalid);
    QCOMPARE(s.IniVersion, 0);
    compareDefaults(s);
    QVERIFY2(!QFile::exists(configFile()), "loading must not write the file");

    QVERIFY(s.save());
    QVERIFY2(QFile::exists(configFile()), qPrintable(configFile()));
}

void TestAppSettings::loadChecksEveryRule_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<bool>("valid");

    // Each row overrides some keys of validFile and says whether load accepts the result.
    auto row = [](const char* name, const QVariantMap& changes, bool valid) {
        QTest::newRow(name) << changes << valid;
    };
    row("unchanged", {}, true);
    // The border of the queue: 1024 x 4 and 512 x 8 both give 4096 frames and pass, while 1024 x 5
    // gives 5120 and fails.
    row("1024 x 4 fills the queue exactly", {{"AudioIO/BufferSize", 1024}, {"AudioIO/NmrBuffers", 4}}, true);
    row("1024 x 5 overflows the queue", {{"AudioIO/BufferSize", 1024}, {"AudioIO/NmrBuffers", 5}}, false);
    row("512 x 8", {{"AudioIO/BufferSize", 512}, {"AudioIO/NmrBuffers", 8}}, true);
    row("128 x 2", {{"AudioIO/BufferSize", 128}, {"AudioIO/NmrBuffers", 2}}, true);
    row("buffer size 1000 with 8 buffers", {{"AudioIO/BufferSize", 1000}, {"AudioIO/NmrBuffers", 8}}, false);
    // 64 frames is refused while 128 is accepted, and 1 buffer is refused.
    row("buffer size 64", {{"AudioIO/BufferSize", 64}}, false);
    row("1 buffer", {{"AudioIO/NmrBuffers", 1}}, false);
    row("9 buffers of 128", {{"AudioIO/BufferSize", 128}, {"AudioIO/NmrBuffers", 9}}, false);
    // Rates from 8000 to 48000 inclusive pass. 7999, 48001 and text fail.
    row("sample rate 8000", {{"AudioIO/SampleRate", 8000}}, true);
    row("sample rate 44100", {{"AudioIO/SampleRate", 44100}}, true);
    row("sample rate 48000", {{"AudioIO/SampleRate", 48000}}, true);
    row("sample rate 48001", {{"AudioIO/SampleRate", 48001}}, false);
    row("sample rate 7999", {{"AudioIO/SampleRate", 7999}}, false);
    row("sample rate not a number", {{"AudioIO/SampleRate", "fast"}}, false);
    row("3 input channels", {{"AudioIO/PlayBackDeviceChannels", 3}}, false);
    row("3 output channels", {{"AudioIO/RecordDeviceChannels", 3}}, false);
    // Only an upper limit is checked for channels and none for ids, so negative values load.
    row("negative channels and ids pass",
        {{"AudioIO/PlayBackDeviceChannels", -1}, {"AudioIO/RecordDeviceId", -5}}, true);
    // API numbers 0 to 8 pass, with 8 being PipeWire. 9 and -1 fail.
    row("API 0", {{"AudioIO/APINumber", 0}}, true);
    row("API 7", {{"AudioIO/APINumber", 7}}, true);
    row("API 8 (PipeWire)", {{"AudioIO/APINumber", 8}}, true);
    row("API 9", {{"AudioIO/APINumber", 9}}, false);
    row("API -1", {{"AudioIO/APINumber", -1}}, false);
    // Mode 0 to 5, volume 0 to 100 and effect 0 to 6 are the accepted ranges.
    row("mode 3", {{"Settings/currentMode", 3}}, true);
    row("mode 5: file to the microphone for other programs", {{"Settings/currentMode", 5}}, true);
    row("mode 6", {{"Settings/currentMode", 6}}, false);
    row("mode -1", {{"Settings/currentMode", -1}}, false);
    row("volume 0", {{"Settings/currentVolume", 0}}, true);
    row("volume 100", {{"Settings/currentVolume", 100}}, true);
    row("volume 101", {{"Settings/currentVolume", 101}}, false);
    row("volume -1", {{"Settings/currentVolume", -1}}, false);
    row("effect 6", {{"Settings/currentEffect", 6}}, true);
    row("effect 7", {{"Settings/currentEffect", 7}}, false);
    row("effect -1", {{"Settings/currentEffect", -1}}, false);
    // Two faults give the same single outcome as one fault.
    row("several faults at once", {{"AudioIO/SampleRate", 1}, {"Settings/currentEffect", 9}}, false);
}

void TestAppSettings::interfaceLanguageNeverInvalidatesTheFile_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("language");
    // A file written before the key existed, the two languages, and values no version writes.
    QTest::newRow("missing") << QVariant() << 0;
    QTest::newRow("English") << QVariant(31) << 31;
    QTest::newRow("Portuguese") << QVariant(91) << 91;
    QTest::newRow("another locale") << QVariant(37) << 0;
    QTest::newRow("not a number") << QVariant("pt") << 0;
}

void TestAppSettings::interfaceLanguageNeverInvalidatesTheFile()
{
    QFETCH(QVariant, stored);
    QFETCH(int, language);
    QVariantMap file = validFile();
    file.remove("GUI/interfaceLanguage");
    // An invalid QVariant means the row wants the key left out entirely.
    if (stored.isValid())
        file.insert("GUI/interfaceLanguage", stored);
    writeFile(file);

    AppSettings s;
    QVERIFY(s.load());
    // The language is read leniently: no value of it sets devicesInvalid, and the other settings,
    // such as the rate, still load.
    QVERIFY(!s.devicesInvalid);
    QCOMPARE(s.language, language);
    QCOMPARE(s.SampleRate, 16000);
    s.language = 91;
    QVERIFY(s.save());
    // A language set after loading is written back on save.
    QCOMPARE(readBack().value("GUI/interfaceLanguage").toInt(), 91);
}

void TestAppSettings::loadChecksEveryRule()
{
    QFETCH(QVariantMap, changes);
    QFETCH(bool, valid);
    QVariantMap file = validFile();
    // QVariantMap::insert replaces the valid value under the same key, so each row changes only
    // its listed keys.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        file.insert(it.key(), it.value());
    writeFile(file);

    AppSettings s;
    // load's result reports validity, and devicesInvalid is its opposite.
    QCOMPARE(s.load(), valid);
    QCOMPARE(s.devicesInvalid, !valid);
    // IniVersion and firstExecution come from the file even when the values are rejected.
    QCOMPARE(s.IniVersion, 1);
    QVERIFY2(!s.firstExecution, "firstExecution comes from the file either way");
    if (valid) {
        compareWith(s, file);
        QCOMPARE(s.apiName, AppSettings::apiNameFor(file.value("AudioIO/APINumber").toInt()));
    } else {
        // A rejected file resets all checked values to their defaults, not only the faulty one.
        compareDefaults(s);
    }
}

void TestAppSettings::apiNumbersFollowTheTable()
{
    // Indexed by API number: names[3] is "UNIX_JACK" and names[8] is "PipeWire".
    const char* const names[] = {"UNSPECIFIED", "LINUX_ALSA",   "LINUX_OSS",  "UNIX_JACK",    "MACOSX_CORE",
                                 "WINDOWS_ASIO", "WINDOWS_DS",  "RTAUDIO_DUMMY", "PipeWire"};
    AppSettings s;
    for (int number = 0; number < int(AudioApi::kCount); ++number) {
        QVERIFY(s.setApiNumber(number));
        QCOMPARE(s.APINumber, number);
        QCOMPARE(s.apiName, QString::fromLatin1(names[number]));
    }
    QCOMPARE(int(AudioApi::LinuxAlsa), 1);
    QCOMPARE(int(AudioApi::UnixJack), 3);
    QCOMPARE(int(AudioApi::PipeWire), 8);

    // An unknown number is stored all the same, and the name stays.
    for (int number : {9, -1}) {
        // An unknown number returns false but is still stored. apiName keeps "PipeWire", left from
        // the loop's last number, 8.
        QVERIFY(!s.setApiNumber(number));
        QCOMPARE(s.APINumber, number);
        QCOMPARE(s.apiName, QStringLiteral("PipeWire"));
        QVERIFY(AppSettings::apiNameFor(number).isEmpty());
    }
}

void TestAppSettings::applyDefaultsKeepsFirstExecution()
{
    writeFile(validFile());
    AppSettings s;
    QVERIFY(s.load());
    s.devicesInvalid = true;
    // 42 is only a marker that applyDefaults must leave untouched.
    s.IniVersion = 42;
    for (bool first : {false, true}) {
        s.firstExecution = first;
        // Run with firstExecution both false and true. Each time the values reset, while
        // firstExecution, devicesInvalid and IniVersion stay as set.
        s.applyDefaults();
        compareDefaults(s);
        QCOMPARE(s.firstExecution, first);
        QVERIFY(s.devicesInvalid);
        QCOMPARE(s.IniVersion, 42);
    }
}

void TestAppSettings::saveRewritesTheWholeFile()
{
    QVariantMap file = validFile();
    // Keys that AppSettings does not know; the save is expected to drop them.
    file.insert("AudioIO/LatencyHack", 12);
    file.insert("Extra/Colour", "blue");
    writeFile(file);

    AppSettings s;
    QVERIFY(s.load());
    s.setPlayBackDeviceName(QStringLiteral("Não definido"));
    QVERIFY(s.save());

    QSettings back = readBack();
    // Only the four groups of storedKeys remain, and Extra is gone.
    QCOMPARE(back.childGroups(), (QStringList{"AudioIO", "GUI", "IniInfo", "Settings"}));
    QStringList expected;
    for (const auto& key : storedKeys())
        expected << key.first;
    QStringList keys = back.allKeys();
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);

    // Names are kept as they are, so a person can read the file.
    QFile raw(configFile());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Raw bytes, not QSettings, show that the UTF-8 name is written as readable text rather than
    // escaped.
    QVERIFY(raw.readAll().contains("PlayBackDeviceName=Não definido"));
}

void TestAppSettings::everyKeySurvivesARoundTrip()
{
    const QVariantMap file = validFile();
    {
        AppSettings s;
        QVERIFY(s.load());
        s.setPlayBackDeviceName(file.value("AudioIO/PlayBackDeviceName").toString());
        s.PlayBackDeviceId = 3;
        s.PlayBackDeviceChannels = 2;
        s.setRecordDeviceName(file.value("AudioIO/RecordDeviceName").toString());
        s.RecordDeviceId = 4;
        s.RecordDeviceChannels = 1;
        s.SampleRate = 16000;
        s.BufferSize = 256;
        s.NmrBuffers = 4;
        // setApiNumber sets both APINumber and apiName, which the read-back checks as
        // "LINUX_ALSA".
        QVERIFY(s.setApiNumber(AudioApi::LinuxAlsa));
        s.timeVis = s.specVis = s.advnVis = true;
        s.language = 31;
        s.currentMode = 2;
        s.currentVolume = 70;
        s.currentEffect = 5;
        s.currentBypass = true;
        s.currentStrength = -35;
        s.monitorVoice = true;
        s.firstExecution = false;
        QVERIFY(s.save());
        compareWith(s, file);
    }
    AppSettings back;
    QVERIFY(back.load());
    compareWith(back, file);
    QCOMPARE(back.apiName, QStringLiteral("LINUX_ALSA"));
}

void TestAppSettings::unreadableFileFailsToLoad_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("section without its bracket") << QByteArray("[AudioIO\nSampleRate=8000\n");
    QTest::newRow("line without a value") << QByteArray("[AudioIO]\nSampleRate\n");
    // Empty bytes stand for the folder case in the test below.
    QTest::newRow("a folder in place of the file") << QByteArray();
}

void TestAppSettings::unreadableFileFailsToLoad()
{
    QFETCH(QByteArray, text);
    // mkpath on the file's own path makes a folder where the file should be.
    if (text.isEmpty())
        QVERIFY(QDir().mkpath(configFile()));
    else
        writeRawFile(text);

    AppSettings s;
    QVERIFY(!s.load());
    // A file that cannot be parsed is never checked, so devicesInvalid stays false.
    QVERIFY2(!s.devicesInvalid, "an unreadable file is not checked");
}

void TestAppSettings::saveReportsAFailedWrite()
{
    // A plain file where the settings folder should be.
    QFile blocker(dir_->path() + "/Kestrun Research");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    AppSettings s;
    // load still succeeds, because there is no configuration file to read. Only the save fails.
    QVERIFY(s.load());
    QVERIFY(!s.save());
}

void TestAppSettings::saveReplacesAMalformedFile()
{
    writeRawFile("[AudioIO\nSampleRate=8000\n");
    AppSettings s;
    QVERIFY(!s.load());
    // After a failed load, applyDefaults then save overwrites the malformed file. The next load
    // reads the new rate, and IniVersion becomes kIniVersion.
    s.applyDefaults();
    s.SampleRate = 11025;
    QVERIFY(s.save());

    AppSettings back;
    QVERIFY(back.load());
    QCOMPARE(back.SampleRate, 11025);
    QCOMPARE(back.IniVersion, AppSettings::kIniVersion);
}

namespace {

// validFile() as a person or another program might have written it by hand, with one line per
// value (text as given) and `extra` lines right after the [AudioIO] header.
QByteArray handWritten(const QMap<QString, QByteArray>& values, const QByteArray& before = {},
                       const QByteArray& extra = {}, const QByteArray& after = {})
{
    QByteArray text = before;
    QString group;
    const QVariantMap file = validFile();
    // QVariantMap iterates in key order, so groups come out sorted as AudioIO, GUI, IniInfo and
    // Settings, each written once when the group changes.
    for (auto it = file.begin(); it != file.end(); ++it) {
        const QString g = it.key().section('/', 0, 0);
        const QString key = it.key().section('/', 1);
        if (g != group) {
            group = g;
            text += "\n[" + g.toUtf8() + "]\n";
            if (g == "AudioIO")
                text += extra;
        }
        // A value in values replaces the one from validFile. Otherwise validFile's value is
        // written as text, for example true as "true".
        text += key.toUtf8() + '=' + values.value(it.key(), it.value().toString().toUtf8()) + '\n';
    }
    return text + after;
}

QByteArray garbage()
{
    QByteArray bytes;
    // A fixed seed gives the same 3000 bytes on every run, so a failure can be repeated.
    quint32 x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        bytes += static_cast<char>(x >> 23);
    }
    return bytes;
}

}  // namespace

void TestAppSettings::faultyFilesAreReportedAndKept_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valuesInvalid");
    // Pieces the warning must hold, besides the file's name.
    QTest::addColumn<QStringList>("named");

    // The row name and the expected warning piece are both "Key=shown". The shown text can differ
    // from the file text, as with a quoted value.
    auto value = [](const char* key, const QByteArray& text, const QString& shown) {
        QTest::newRow(qPrintable(QStringLiteral("%1=%2").arg(key, shown)))
            << handWritten({{QStringLiteral("AudioIO/") + key, text}}) << true
            << QStringList{QStringLiteral("%1=%2").arg(key, shown)};
    };
    // Every form is rejected as a value: zero, too large, negative, beyond int, decimal point,
    // plus sign, hexadecimal and empty.
    for (const char* size : {"7", "0", "65536", "2147483647", "99999999999999999999", "-1", "2147483648", "512.0",
                             "+512", "0x200", ""})
        value("BufferSize", size, size);
    for (const char* rate : {"1e9", "1000000000", "fast", "16000 Hz", "-16000"})
        value("SampleRate", rate, rate);
    // Only the start "NmrBuffers=@Variant(" is expected in the warning, not the bytes in brackets.
    QTest::newRow("NmrBuffers=@Variant(...)")
        << handWritten({{"AudioIO/NmrBuffers", "@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)"}}) << true
        << QStringList{"NmrBuffers=@Variant("};
    value("PlayBackDeviceName", "@ByteArray(hw:0)", "@ByteArray(hw:0)");
    // Quoted in the file, but named in the warning without its quotes.
    value("RecordDeviceName", "\"@Variant(x)\"", "@Variant(x)");
    value("APINumber", "@Invalid()", "@Invalid()");
    const QByteArray huge(100000, '9');
    // 100000 digits. The warning quotes only IniFile::kQuotedLength of them, followed by "...".
    value("SampleRate", huge, QString(IniFile::kQuotedLength, '9') + "...");

    QTest::newRow("a flag that is no flag")
        << handWritten({{"GUI/timeVis", "maybe"}}) << true << QStringList{"timeVis=maybe"};
    QTest::newRow("a version that is no number")
        << handWritten({{"IniInfo/IniVersion", "one"}}) << true << QStringList{"IniVersion=one"};
    // A stray line and a bad value together: the warning names both.
    QTest::newRow("oops between good lines, with BufferSize=7")
        << handWritten({{"AudioIO/BufferSize", "7"}}, {}, "oops\n") << true
        << QStringList{"BufferSize=7", "\"oops\""};
    // A stray line alone keeps the values valid, but load still fails and the line is quoted.
    QTest::newRow("oops between good lines")
        << handWritten({}, {}, "oops\n") << false << QStringList{"\"oops\""};
    QTest::newRow("a line before any group")
        << handWritten({}, "SampleRate=8000\n") << false << QStringList{"\"SampleRate=8000\""};
    // The key given again after the other groups is quoted. BufferSize stays 256 from its first
    // line.
    QTest::newRow("a key given twice: the first counts")
        << handWritten({}, {}, {}, "[AudioIO]\nBufferSize=1024\n") << false << QStringList{"\"BufferSize=1024\""};
    QTest::newRow("a line without a key")
        << handWritten({}, {}, "=512\n") << false << QStringList{"\"=512\""};
    QTest::newRow("a garbage file") << garbage() << false << QStringList();
}

void TestAppSettings::faultyFilesAreReportedAndKept()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valuesInvalid);
    QFETCH(QStringList, named);
    writeRawFile(text);

    AppSettings s;
    // load fails for every row. devicesInvalid says whether values were rejected or only lines
    // were faulty.
    QVERIFY(!s.load());
    QCOMPARE(s.devicesInvalid, valuesInvalid);
    const QString warning = s.loadWarning();
    // The warning uses native separators for the file's own name. The backup below is checked with
    // "/" as written.
    QVERIFY2(warning.contains(QDir::toNativeSeparators(configFile())), qPrintable(warning));
    for (const QString& piece : named)
        QVERIFY2(warning.contains(piece), qPrintable(warning));
    // However long the file's lines, the message stays a message.
    QVERIFY2(warning.size() < 2000, qPrintable(warning.left(200)));
    QVERIFY2(warning.contains(configFile() + ".bad"), qPrintable(warning));

    // Three outcomes: rejected values give defaults; faulty lines keep the settings lines that
    // were read; garbage leaves the state of a first run.
    if (valuesInvalid) {
        compareDefaults(s);
    } else if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()) != "a garbage file") {
        // The lines that are settings still count, and they were checked.
        QCOMPARE(s.SampleRate, 16000);
        QCOMPARE(s.BufferSize, 256);
        QCOMPARE(s.NmrBuffers, 4);
        QCOMPARE(s.APINumber, 1);
    } else {
        QVERIFY(s.firstExecution);
        compareDefaults(s);
    }

    // Saving keeps the user's file as it was, next to the new one, once.
    QVERIFY(s.save());
    QCOMPARE(readRawFile(configFile() + ".bad"), text);
    QVERIFY(s.save());
    QVERIFY(!QFile::exists(configFile() + ".bad.2"));
    AppSettings back;
    QVERIFY(back.load());
    // The new file loads with no warning.
    QVERIFY(back.loadWarning().isEmpty());
}

void TestAppSettings::unreadableFilesAreReportedWithoutWaiting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    // A pipe nobody writes to would block whoever opens it.
    QTest::newRow("a pipe") << "pipe";
    // A file larger than IniFile::kMaxFileSize.
    QTest::newRow("far too large") << "large";
}

void TestAppSettings::unreadableFilesAreReportedWithoutWaiting()
{
    QFETCH(QString, kind);
    QVERIFY(QDir().mkpath(QFileInfo(configFile()).path()));
    // A valid start followed by kMaxFileSize semicolons, so the size alone puts it over the limit.
    const QByteArray large = handWritten({}) + QByteArray(IniFile::kMaxFileSize, ';');
    if (kind == "folder")
        QVERIFY(QDir().mkpath(configFile()));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(configFile()).constData(), 0600), 0);
    else
        writeRawFile(large);

    AppSettings s;
    QVERIFY(!s.load());
    // Nothing was read, so nothing was checked: the result is defaults with devicesInvalid false.
    QVERIFY(!s.devicesInvalid);
    compareDefaults(s);
    QVERIFY2(s.loadWarning().contains(QDir::toNativeSeparators(configFile())), qPrintable(s.loadWarning()));
    // Only the large file can be moved aside. Saving keeps it as ".bad", and a new object then
    // loads the fresh file.
    if (kind == "large") {
        QVERIFY(s.save());
        QCOMPARE(readRawFile(configFile() + ".bad"), large);
        QVERIFY(AppSettings().load());
    } else {
        // Nothing takes the place of what is there.
        QVERIFY(!s.save());
        QVERIFY(!QFileInfo(configFile()).isFile());
    }
}

void TestAppSettings::aBackupIsNeverOverwritten()
{
    writeRawFile(handWritten({{"AudioIO/BufferSize", "7"}}));
    // ".bad" and ".bad.2" already exist, so the next free name is ".bad.3".
    for (const char* name : {".bad", ".bad.2"}) {
        QFile older(configFile() + name);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write(QByteArray("older ") + name);
    }
    AppSettings s;
    QVERIFY(!s.load());
    QVERIFY2(s.loadWarning().contains(configFile() + ".bad.3"), qPrintable(s.loadWarning()));
    QVERIFY(s.save());
    QCOMPARE(readRawFile(configFile() + ".bad"), QByteArray("older .bad"));
    QCOMPARE(readRawFile(configFile() + ".bad.2"), QByteArray("older .bad.2"));
    // The two older backups keep their contents, and ".bad.3" holds the faulty file byte for byte.
    QCOMPARE(readRawFile(configFile() + ".bad.3"), handWritten({{"AudioIO/BufferSize", "7"}}));
}

void TestAppSettings::saveWritesTheToolkitsOwnFile()
{
    // Names with every character the INI form must quote or escape.
    QVariantMap file = validFile();
    // The literal is split after \x01 so that the "1" is not read as another hex digit of the
    // escape.
    file.insert("AudioIO/PlayBackDeviceName", QStringLiteral("hw:Intel PCH,0 \"x\" \\\\ é; a=b\tc\x01" "1"));
    // Leading and trailing spaces must survive, which the INI form does only through quoting.
    file.insert("AudioIO/RecordDeviceName", QStringLiteral(" Colunas Áudio "));
    writeFile(file);
    // The bytes QSettings wrote become the reference for AppSettings's own save.
    const QByteArray byToolkit = readRawFile(configFile());

    AppSettings s;
    QVERIFY(s.load());
    compareWith(s, file);
    QVERIFY(QFile::remove(configFile()));
    QVERIFY(s.save());
    // With the file removed, the save must recreate it byte-equal to the toolkit's output.
    QCOMPARE(readRawFile(configFile()), byToolkit);
}

// Editors on some systems start the file with a UTF-8 byte-order mark: the first line is still a
// group, and the saved file starts with the mark again.
void TestAppSettings::aByteOrderMarkIsReadAndKept()
{
    writeFile(validFile());
    // Three bytes, EF BB BF, are placed before the file QSettings wrote.
    writeRawFile("\xEF\xBB\xBF" + readRawFile(configFile()));
    AppSettings s;
    QVERIFY(s.load());
    QVERIFY(s.loadWarning().isEmpty());
    QCOMPARE(s.SampleRate, 16000);
    s.SampleRate = 22050;
    QVERIFY(s.save());
    const QByteArray saved = readRawFile(configFile());
    // The saved file starts with the mark, followed directly by the first group header, [AudioIO].
    QVERIFY2(saved.startsWith("\xEF\xBB\xBF[AudioIO]\n"), saved.left(40).constData());
    AppSettings again;
    QVERIFY(again.load());
    QCOMPARE(again.SampleRate, 22050);
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "test_app_settings.moc"
