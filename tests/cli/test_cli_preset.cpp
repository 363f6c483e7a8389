// trevalin-cli presets: --print-preset writes the options in full, a preset repeats a run exactly,
// the command line wins over it, and a preset that is not understood is refused.
#include "CliFiles.h"
#include "CliProcess.h"
#include "TestWave.h"

#include <QDir>
#include <QtTest>

// Each private slot runs as a QtTest test, with initTestCase first; a slot whose name ends in
// _data supplies rows to the test of the same name. Every input and output file lives in dir_,
// which stays in place for the whole run, so files written early can be reused by later tests.
class TestCliPreset : public QObject {
    Q_OBJECT

private slots:
    // Later tests depend on these files. warp.ini sets effect, strength and buffer but not bypass,
    // and bypass.ini sets only bypass, so printed rows can show which values come from a preset
    // and which fall back to the run's defaults.
    void initTestCase();
    void printedPresetHoldsEveryValue_data();
    void printedPresetHoldsEveryValue();
    void presetRepeatsTheRun();
    void badPresetIsRefused_data();
    void badPresetIsRefused();
    void faultySettingsAreNamedOnceAndNotUsed_data();
    void voicesAreNamedPresets_data();
    void voicesAreNamedPresets();
    void faultySettingsAreNamedOnceAndNotUsed();

private:
    // Only joins the name onto the temporary folder and does not require the file to exist; the
    // "missing file" row relies on this by pointing at none.ini, which is never written.
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Returns the written file's full path, or an empty string if the file cannot be opened or
    // fewer bytes than given were written; callers treat empty as failure. An existing file of
    // that name is overwritten, so bad.ini is reused by every row.
    QString store(const QString& name, const QByteArray& text) const;
    QTemporaryDir dir_;
};

QString TestCliPreset::store(const QString& name, const QByteArray& text) const
{
    QFile f(path(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return QString();
    return f.fileName();
}

void TestCliPreset::initTestCase()
{
    QVERIFY(TestWave::write(path("in.wav").toStdString(), CliFiles::voice(12000, 5), 16000));
    QVERIFY(!store("warp.ini", "[Preset]\neffect=Warp\nstrength=60\nbuffer=1024\n").isEmpty());
    QVERIFY(!store("bypass.ini", "[Preset]\nbypass=true\n").isEmpty());
}

void TestCliPreset::printedPresetHoldsEveryValue_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("preset");
    // Unset values are written as a run would use them: the kind's start value, the BufferSize setting.
    QTest::newRow("defaults") << QStringList{}
                              << "[Preset]\neffect=Time Pitch Shift\nstrength=0\nbypass=false\nbuffer=512\n";
    // Without --strength, Cher prints strength 1 while the default kind prints 0, so an unset
    // strength takes each kind's start value. The lower-case name is accepted and printed in its
    // listed form.
    QTest::newRow("Cher starts at 1") << QStringList{"--effect", "cher"}
                                      << "[Preset]\neffect=Cher\nstrength=1\nbypass=false\nbuffer=512\n";
    // The effect can be given by number and is printed by name. --bypass takes no value and prints
    // as true.
    QTest::newRow("every option") << QStringList{"--effect", "5", "--strength", "-30", "--bypass", "--buffer", "128"}
                                  << "[Preset]\neffect=SBB Modulation\nstrength=-30\nbypass=true\nbuffer=128\n";
    QTest::newRow("from a preset") << QStringList{"--preset", path("warp.ini")}
                                   << "[Preset]\neffect=Warp\nstrength=60\nbypass=false\nbuffer=1024\n";
    // Options both before and after --preset override it: strength -20 and buffer 256 replace
    // warp.ini's 60 and 1024, while its effect Warp stays.
    QTest::newRow("options win, before or after") << QStringList{"--strength", "-20", "--preset", path("warp.ini"), "--buffer", "256"}
                                                  << "[Preset]\neffect=Warp\nstrength=-20\nbypass=false\nbuffer=256\n";
    // Changing the effect does not reset strength to the new kind's start value, so warp.ini's 60
    // is kept.
    QTest::newRow("another effect keeps the preset's strength") << QStringList{"--preset", path("warp.ini"), "--effect", "Schroeder"}
                                                                << "[Preset]\neffect=Schroeder\nstrength=60\nbypass=false\nbuffer=1024\n";
    // bypass.ini sets neither strength nor buffer, so with Warp chosen these print as 0 and 512.
    QTest::newRow("bypass from a preset") << QStringList{"--preset", path("bypass.ini"), "--effect", "Warp"}
                                          << "[Preset]\neffect=Warp\nstrength=0\nbypass=true\nbuffer=512\n";
}

// --print-preset is appended last, and stdout is compared whole, so key order, spelling and the
// final newline all matter.
void TestCliPreset::printedPresetHoldsEveryValue()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, preset);
    CliProcess cli;
    QCOMPARE(cli.run(arguments + QStringList{"--print-preset"}), 0);
    QCOMPARE(cli.out, preset);
}

// The same options run once directly and once through their printed preset; the outputs must be
// byte-identical. A run with no options must differ, because otherwise the equality would also
// hold if the options had no effect at all.
void TestCliPreset::presetRepeatsTheRun()
{
    const QStringList options = {"--effect", "Phase Vocoder", "--strength", "-45", "--buffer", "256"};
    CliProcess cli;
    QCOMPARE(cli.run(options + QStringList{"--print-preset"}), 0);
    // cli.out is text, so it is stored as UTF-8 to become the preset file.
    const QString preset = store("printed.ini", cli.out.toUtf8());
    QVERIFY(!preset.isEmpty());

    QCOMPARE(cli.run(options + QStringList{"--quiet", path("in.wav"), path("explicit.wav")}), 0);
    QCOMPARE(cli.run({"--quiet", "--preset", preset, path("in.wav"), path("preset.wav")}), 0);
    QCOMPARE(cli.run({"--quiet", path("in.wav"), path("default.wav")}), 0);
    const QByteArray explicitRun = CliFiles::bytes(path("explicit.wav"));
    // An empty result would make the equality below pass trivially.
    QVERIFY(!explicitRun.isEmpty());
    QCOMPARE(CliFiles::bytes(path("preset.wav")), explicitRun);
    QVERIFY(CliFiles::bytes(path("default.wav")) != explicitRun);
}

void TestCliPreset::badPresetIsRefused_data()
{
    // text is the preset file's contents and complaint a fragment expected in stderr; an empty
    // text means no file is written at all.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("no group") << QByteArray("[Other]\neffect=Warp\n") << "no [Preset] group";
    QTest::newRow("unknown key") << QByteArray("[Preset]\nefect=Warp\n") << "unknown key";
    QTest::newRow("unknown effect") << QByteArray("[Preset]\neffect=Chorus\n") << "unknown effect";
    QTest::newRow("strength text") << QByteArray("[Preset]\nstrength=lots\n") << "not a number";
    // Cher accepts strength 1..12, so 50 is out of range for this effect rather than for strength
    // in general.
    QTest::newRow("strength outside the effect") << QByteArray("[Preset]\neffect=Cher\nstrength=50\n") << "1..12";
    QTest::newRow("bypass") << QByteArray("[Preset]\nbypass=maybe\n") << "not true or false";
    QTest::newRow("buffer") << QByteArray("[Preset]\nbuffer=300\n") << "not 128, 256, 512 or 1024";
    QTest::newRow("missing file") << QByteArray() << "cannot read";
    // Same input as the row above; this row checks that the message names the file and the preset
    // key, not a command-line option.
    QTest::newRow("strength outside the effect, named as the preset's key")
        << QByteArray("[Preset]\neffect=Cher\nstrength=50\n") << "bad.ini: strength: 50 is outside 1..12";
    QTest::newRow("a line that is no setting") << QByteArray("[Preset]\neffect=Warp\noops\nbuffer=256\n")
                                               << "line 3: not a [group] or key=value line: \"oops\"";
    QTest::newRow("a key before the group") << QByteArray("strength=5\n[Preset]\neffect=Warp\n")
                                            << "line 1: a key before any [group]";
    QTest::newRow("a key given twice") << QByteArray("[Preset]\nstrength=10\nbuffer=256\nstrength=20\n")
                                       << "line 4: a key given twice: \"strength=20\"";
    // Values in QSettings' @Variant encoding are refused, and the message quotes the raw text.
    QTest::newRow("@Variant strength")
        << QByteArray("[Preset]\nstrength=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)\n")
        << "strength=@Variant(";
    QTest::newRow("@ByteArray effect") << QByteArray("[Preset]\neffect=@ByteArray(Warp)\n") << "an encoded value";
    // Quoting the encoded form does not get it accepted.
    QTest::newRow("quoted @Variant") << QByteArray("[Preset]\nbuffer=\"@Variant(x)\"\n") << "an encoded value";
    QTest::newRow("strength with a sign and a unit") << QByteArray("[Preset]\nstrength=+5%\n") << "not a number";
    // A number too large for int is refused rather than wrapped.
    QTest::newRow("strength beyond the int range") << QByteArray("[Preset]\nstrength=99999999999999999999\n")
                                                   << "not a number";
    // The 500000-character value is cut to 40 characters plus "..." in the message, which keeps it
    // under the 400-character limit checked below.
    QTest::newRow("a huge value") << "[Preset]\neffect=" + QByteArray(500000, 'x') + "\n"
                                  << "effect=" + QString(40, 'x') + "...: unknown effect";
    // 2 << 20 is 2097152 bytes, twice the 1 MiB (1048576-byte) limit.
    QTest::newRow("a file far too large") << "[Preset]\n" + QByteArray(2 << 20, ';') << "larger than 1 MiB";
    // The length 18 is given explicitly because the literal contains NUL bytes, where construction
    // from the pointer alone would stop.
    QTest::newRow("a garbage file") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\n\xff\xfe=\x01\n", 18) << "line 1";
}

void TestCliPreset::badPresetIsRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, complaint);
    const QString preset = text.isEmpty() ? path("none.ini") : store("bad.ini", text);
    CliProcess cli;
    // A refused preset must give exit status 2 even when input and output paths are given.
    QCOMPARE(cli.run({"--preset", preset, path("in.wav"), path("bad.wav")}), 2);
    // Failure messages are cut to 2000 characters because rows such as the huge value can produce
    // very long stderr.
    QVERIFY2(cli.err.contains(complaint), qPrintable(cli.err.left(2000)));
    // A preset's faults must not be reported as if they came from the --strength option.
    QVERIFY2(!cli.err.contains("--strength:"), qPrintable(cli.err.left(2000)));
    // One short message, then the usage.
    const QString message = cli.err.section('\n', 0, 0);
    // The missing-file row is exempt from having the complaint on the first line.
    QVERIFY2(message.contains(complaint) || complaint == "cannot read", qPrintable(message.left(2000)));
    QVERIFY2(message.size() < 400, qPrintable(message.left(2000)));
    // The refused run must not leave a partial output file behind.
    QVERIFY(!QFileInfo::exists(path("bad.wav")));
}

void TestCliPreset::faultySettingsAreNamedOnceAndNotUsed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("named");
    // Each row writes a settings file whose BufferSize holds a value such as zero, a negative
    // number or one beyond int, followed by a stray "oops" line; named is the quoted setting that
    // stderr must mention.
    for (const char* size : {"7", "0", "65536", "2147483647", "99999999999999999999", "-1"}) {
        QTest::newRow(size) << QByteArray("[AudioIO]\nBufferSize=") + size + "\noops\n[Settings]\nfirstExecution=false\n"
                            << QStringLiteral("BufferSize=%1").arg(size);
    }
    QTest::newRow("@Variant") << QByteArray("[AudioIO]\nBufferSize=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)\n")
                              << "BufferSize=@Variant(";
    // Here the size is valid and only the stray line is at fault.
    QTest::newRow("only a stray line") << QByteArray("[AudioIO]\nBufferSize=512\noops\n") << "\"oops\"";
    // The explicit length 8 keeps the embedded NUL bytes in the data.
    QTest::newRow("garbage") << QByteArray("\0\x01\xff\xfe\n\n=\n[", 8) << "3 \"=\"";
}

void TestCliPreset::faultySettingsAreNamedOnceAndNotUsed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, named);
    CliProcess plain;
    // A baseline run from a separate process object whose settings file this test does not write;
    // it must succeed silently.
    QCOMPARE(plain.run({"--quiet", path("in.wav"), path("plain.wav")}), 0);
    QVERIFY(plain.err.isEmpty());

    CliProcess cli;
    // The settings folder may not exist yet, so it is created before the file is written.
    QVERIFY(QDir().mkpath(QFileInfo(cli.settingsFile()).path()));
    QFile file(cli.settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Faulty settings do not stop the run: it still exits 0.
    QCOMPARE(cli.run({"--quiet", path("in.wav"), path("faulty.wav")}), 0);
    QVERIFY2(cli.err.contains(named), qPrintable(cli.err));
    QVERIFY2(cli.err.contains(cli.settingsFile()), qPrintable(cli.err));
    // The setting is named exactly once, and stderr holds only one "trevalin-cli:" message, even
    // when a row has two faults.
    QCOMPARE(cli.err.count(named), 1);
    QCOMPARE(cli.err.count("trevalin-cli:"), 1);
    // The defaults ran, and the user's file is as it was.
    QCOMPARE(CliFiles::bytes(path("faulty.wav")), CliFiles::bytes(path("plain.wav")));
    QCOMPARE(CliFiles::bytes(cli.settingsFile()), text);
}

void TestCliPreset::voicesAreNamedPresets_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // When status is 0 the value is compared with the whole of stdout; otherwise it only needs to
    // occur in stderr.
    QTest::addColumn<QString>("printed");  // standard output, or a part of standard error
    QTest::newRow("a shipped voice") << QStringList{"--preset", "deep", "--print-preset"} << 0
                                     << "[Preset]\neffect=Time Pitch Shift\nstrength=-40\nbypass=false\nbuffer=512\n";
    QTest::newRow("a saved voice, any letter case") << QStringList{"--preset", "Meu Robo", "--print-preset"} << 0
                                                    << "[Preset]\neffect=Cher\nstrength=4\nbypass=true\nbuffer=512\n";
    // A saved high.ini replaces the shipped voice of that name, and its values are the ones
    // printed.
    QTest::newRow("a saved voice in place of a shipped one") << QStringList{"--preset", "high", "--print-preset"} << 0
                                                             << "[Preset]\neffect=Warp\nstrength=30\nbypass=false\nbuffer=256\n";
    QTest::newRow("the command line wins") << QStringList{"--preset", "deep", "--strength", "10", "--print-preset"} << 0
                                           << "[Preset]\neffect=Time Pitch Shift\nstrength=10\nbypass=false\nbuffer=512\n";
    QTest::newRow("no such voice") << QStringList{"--preset", "nobody", "--print-preset"} << 2
                                   << "--preset: nobody is neither a file nor a voice";
    QTest::newRow("a saved voice that is no preset") << QStringList{"--preset", "broken", "--print-preset"} << 2
                                                     << "broken.ini: line 2: not a [group] or key=value line";
    // Names are padded to a column, and shipped voices are marked "(shipped)". The saved high has
    // no mark, bypass is appended when set, and neither ".ini" nor notes.txt appears.
    QTest::newRow("the list") << QStringList{"--list-voices"} << 0
                              << "deep             Time Pitch Shift, strength -40 (shipped)\n"
                                 "high             Warp, strength 30\n"
                                 "robot            Cher, strength 1 (shipped)\n"
                                 "hall             Schroeder, strength 60 (shipped)\n"
                                 "tuned            Cher, strength 12 (shipped)\n"
                                 "Meu Robo         Cher, strength 4, bypass\n";
}

// The window's voices are preset files in the settings folder, and the shipped voices go by name too.
void TestCliPreset::voicesAreNamedPresets()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, printed);
    CliProcess cli;
    // Saved voices are kept in a voices folder beside the settings file.
    const QString voices = QFileInfo(cli.settingsFile()).path() + "/voices";
    QVERIFY(QDir().mkpath(voices));
    // Works like store but writes into the voices folder, returning false on an open failure or a
    // short write.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(voices + '/' + name);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    QVERIFY(write("Meu Robo.ini", "[Preset]\neffect=Cher\nstrength=4\nbypass=true\n"));
    QVERIFY(write("high.ini", "[Preset]\neffect=Warp\nstrength=30\nbuffer=256\n"));
    QVERIFY(write("broken.ini", "[Preset]\noops\n"));
    // Not a voice: no name before the suffix, or another suffix.
    QVERIFY(write(".ini", "[Preset]\neffect=Warp\n"));
    QVERIFY(write("notes.txt", "[Preset]\neffect=Warp\n"));
    // The voice files are rewritten before every row, so each row sees the same set.
    QCOMPARE(cli.run(arguments), status);
    if (status == 0)
        QCOMPARE(cli.out, printed);
    else
        QVERIFY2(cli.err.contains(printed), qPrintable(cli.err));
}

// Builds main on a QCoreApplication without a GUI. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCliPreset)
#include "test_cli_preset.moc"
