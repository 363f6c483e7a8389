// trevalin-cli batches: outputs identical to single runs, a failing file reported while the others
// are done, the summary's counts, --force, and Ctrl-C leaving only complete files.
#include "CliFiles.h"
#include "CliProcess.h"
#include "ErrorMessages.h"
#include "TestWave.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

#include <cmath>
#include <csignal>

namespace {

constexpr int kFiles = 40;
constexpr int kRate = 16000;
// Both the reference single runs in initTestCase and every batch run use these same arguments,
// since their outputs are compared byte for byte.
const QStringList kEffect = {"--quiet", "--effect", "Time Pitch Shift", "--strength", "40"};

// Lengths that end in a partial block, different for every file.
int framesOf(int i)
{
    // Each file gets a different length: file 0 has 2000 frames (0.125 s at 16000 Hz) and file 39
    // has 2000 + 97·39 = 5783 frames.
    return 2000 + 97 * i;
}

}  // namespace

class TestCliBatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void batchEqualsSingleRuns();
    void failingFileIsReportedAndTheOthersDone_data();
    void failingFileIsReportedAndTheOthersDone();
    void forceReplacesAnExistingOutput();
    void interruptLeavesOnlyCompleteFiles_data();
    void interruptLeavesOnlyCompleteFiles();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The index is zero-padded to two digits, so 7 gives src/voz07.wav and the sorted names follow
    // creation order.
    QString source(int i) const { return path(QStringLiteral("src/voz%1.wav").arg(i, 2, 10, QLatin1Char('0'))); }
    QString single(const QString& name) const { return path("single/" + name); }
    // The batch's outputs are the single runs' files, name by name; besides them the folder holds
    // only the files named in others.
    void compareWithSingleRuns(const QString& out, const QStringList& expected, const QStringList& others = {});

    // Holds src/, single/ and every output folder for all test functions; sources_ is filled once
    // in initTestCase.
    QTemporaryDir dir_;
    QStringList sources_;
};

void TestCliBatch::initTestCase()
{
    CliProcess::speakEnglish();
    QVERIFY(QDir().mkpath(path("src")));
    QVERIFY(QDir().mkpath(path("single")));
    for (int i = 0; i < kFiles; ++i) {
        QVERIFY(TestWave::write(source(i).toStdString(), CliFiles::voice(framesOf(i), i), kRate));
        sources_ << source(i);
        CliProcess cli;
        // Makes one reference output per source in single/ under the same file name, each required
        // to exit with 0.
        QCOMPARE(cli.run(kEffect + QStringList{source(i), single(QFileInfo(source(i)).fileName())}), 0);
    }
}

void TestCliBatch::compareWithSingleRuns(const QString& out, const QStringList& expected, const QStringList& others)
{
    QStringList all = expected + others;
    all.sort();
    // The listing must equal the sorted union exactly, so a missing or extra file in the folder
    // fails here.
    QCOMPARE(CliFiles::names(out), all);
    for (const QString& name : expected) {
        const QByteArray written = CliFiles::bytes(out + "/" + name);
        // The emptiness check keeps two empty reads from passing as equal.
        QVERIFY2(!written.isEmpty() && written == CliFiles::bytes(single(name)), qPrintable(name));
    }
}

void TestCliBatch::batchEqualsSingleRuns()
{
    const QString out = path("out-all");
    CliProcess cli;
    // Two jobs run at once, and stderr must stay empty when every file succeeds.
    QCOMPARE(cli.run(kEffect + QStringList{"--jobs", "2", "--output-dir", out} + sources_), 0);
    QVERIFY2(cli.err.isEmpty(), qPrintable(cli.err));
    QStringList names;
    for (const QString& s : sources_)
        names << QFileInfo(s).fileName();
    compareWithSingleRuns(out, names);

    // One line per file with its length, then the summary, whose audio time is their sum.
    const QStringList lines = cli.out.split('\n', Qt::SkipEmptyParts);
    // One line per source plus the summary line.
    QCOMPARE(lines.size(), kFiles + 1);
    // Matches lines such as "name: 0.13 s in 0.02 s", capturing the name, the audio length and the
    // elapsed time.
    const QRegularExpression line(QStringLiteral("^(.+): (\\d+\\.\\d\\d) s in (\\d+\\.\\d\\d) s$"));
    QSet<QString> reported;
    double total = 0.0;
    for (int i = 0; i < kFiles; ++i) {
        const QRegularExpressionMatch m = line.match(lines[i]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[i]));
        // Lines are matched to sources by name rather than by position, since with two jobs they
        // may arrive in any order.
        const int index = sources_.indexOf(m.captured(1));
        QVERIFY2(index >= 0, qPrintable(lines[i]));
        reported.insert(m.captured(1));
        // Printed to the hundredth.
        QVERIFY2(std::fabs(m.captured(2).toDouble() - double(framesOf(index)) / kRate) <= 0.0051, qPrintable(lines[i]));
        total += double(framesOf(index)) / kRate;
    }
    // Forty distinct names means no file was reported twice.
    QCOMPARE(reported.size(), kFiles);
    // The hard-coded 40 must agree with kFiles.
    const QRegularExpression summary(QStringLiteral("^40 files: 40 done, 0 failed; (\\d+\\.\\d\\d) s of audio in "));
    const QRegularExpressionMatch m = summary.match(lines.last());
    QVERIFY2(m.hasMatch() && std::fabs(m.captured(1).toDouble() - total) <= 0.0051, qPrintable(lines.last()));
}

void TestCliBatch::failingFileIsReportedAndTheOthersDone_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("complaint");
    QTest::addColumn<bool>("force");
    // Each row's fault picks a setup branch in the test. The complaint lists alternatives
    // separated by '|', and force adds --force.
    QTest::newRow("unreadable") << "broken.wav" << ErrorMessages::text(2) + "|" + ErrorMessages::text(7) << false;
    QTest::newRow("missing") << "missing.wav" << ErrorMessages::text(2) << false;
    // Read by its content: no audio, whatever its name, said in the reader's words or as a format
    // this build does not read.
    QTest::newRow("not audio") << "notes.txt" << ErrorMessages::text(2) + "|" + ErrorMessages::text(7) << false;
    QTest::newRow("output exists") << "exists" << "exists (--force replaces it)" << false;
    QTest::newRow("same name twice") << "twice" << "same name" << false;
    // The source sits in the output folder, so its output path is the source itself, which fails
    // even with --force.
    QTest::newRow("its own output, even forced") << "own" << "would replace it" << true;
}

// The fault takes the place of one of the 40 sources, or joins them.
void TestCliBatch::failingFileIsReportedAndTheOthersDone()
{
    QFETCH(QString, fault);
    QFETCH(QString, complaint);
    QFETCH(bool, force);
    // Each row gets its own folder, e.g. "output exists" becomes out-output-exists.
    const QString out = path("out-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(QDir().mkpath(out));
    // Index 17 is voz17.wav.
    constexpr int kVictim = 17;
    QStringList sources = sources_;
    QString failing = sources[kVictim];
    const QByteArray kept = "not to be replaced";
    if (fault == QLatin1String("exists")) {
        QFile f(out + "/" + QFileInfo(failing).fileName());
        // The source stays in the list, but its output name is already taken by a file holding the
        // kept bytes.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kept) == kept.size());
    } else if (fault == QLatin1String("twice")) {
        QVERIFY(QDir().mkpath(path("again")));
        failing = path("again/" + QFileInfo(sources[kVictim]).fileName());
        QVERIFY(QFile::copy(sources[kVictim], failing));
        // The copy is appended, making 41 sources with two named voz17.wav; the appended one is
        // the file expected to fail.
        sources << failing;
    } else if (fault == QLatin1String("own")) {
        failing = out + "/" + QFileInfo(sources[kVictim]).fileName();
        QVERIFY(QFile::copy(sources[kVictim], failing));
        // The copy inside the output folder replaces source 17.
        sources[kVictim] = failing;
    } else {
        failing = path(fault);
        if (fault == QLatin1String("broken.wav") || fault == QLatin1String("notes.txt")) {
            QFile f(failing);
            // broken.wav and notes.txt get 300 bytes of 'x', while missing.wav is never created.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(300, 'x')) == 300);
        }
        sources[kVictim] = failing;
    }
    // Snapshot used later to show the failing input was left untouched.
    const QByteArray before = CliFiles::bytes(failing);

    CliProcess cli;
    const QStringList extra = force ? QStringList{"--force"} : QStringList{};
    // Exit status 1 when any file failed, even though the others completed.
    QCOMPARE(cli.run(kEffect + extra + QStringList{"--jobs", "2", "--output-dir", out} + sources), 1);

    const QStringList errors = cli.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 1);
    // One of the complaints the row allows ("a|b").
    const QStringList allowed = complaint.split('|');
    const bool said = std::any_of(allowed.begin(), allowed.end(), [&](const QString& c) { return errors[0].contains(c); });
    QVERIFY2(errors[0].startsWith(failing + ": ") && said, qPrintable(errors[0]));
    // This gives 39 done, or 40 in the "twice" row with its 41 sources.
    const int done = sources.size() - 1;
    QVERIFY2(cli.out.contains(QStringLiteral("\n%1 files: %2 done, 1 failed; ").arg(sources.size()).arg(done)),
             qPrintable(cli.out));
    // One line per done file plus the summary; the failure goes only to stderr.
    QCOMPARE(cli.out.count('\n'), done + 1);

    // The 39 (or 40) good files are done as single runs do them; the failing one left nothing.
    QStringList expected;
    for (int i = 0; i < kFiles; ++i)
        expected << QFileInfo(source(i)).fileName();
    // In these rows a file named like the victim is in the folder without being a single-run
    // output: either the kept bytes or the copied source.
    if (fault == QLatin1String("exists") || fault == QLatin1String("own")) {
        expected.removeAt(kVictim);
        compareWithSingleRuns(out, expected, {QFileInfo(failing).fileName()});
    } else {
        if (fault != QLatin1String("twice"))
            expected.removeAt(kVictim);
        compareWithSingleRuns(out, expected);
    }
    // For the missing row both reads are of a file that does not exist.
    QCOMPARE(CliFiles::bytes(failing), before);
    if (fault == QLatin1String("exists"))
        QCOMPARE(CliFiles::bytes(out + "/" + QFileInfo(failing).fileName()), kept);
}

void TestCliBatch::forceReplacesAnExistingOutput()
{
    const QString out = path("out-force");
    QVERIFY(QDir().mkpath(out));
    // The first three sources, whose outputs are pre-filled with "old".
    const QStringList three = sources_.mid(0, 3);
    for (const QString& s : three) {
        QFile f(out + "/" + QFileInfo(s).fileName());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
    }
    CliProcess cli;
    QCOMPARE(cli.run(kEffect + QStringList{"--force", "--output-dir", out} + three), 0);
    QVERIFY(cli.out.contains("3 files: 3 done, 0 failed"));
    // Matching the single runs proves each "old" file was replaced.
    compareWithSingleRuns(out, {"voz00.wav", "voz01.wav", "voz02.wav"});
}

void TestCliBatch::interruptLeavesOnlyCompleteFiles_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("afterAFile");
    // Rows vary the signal and whether it arrives before or after the first file finishes.
    QTest::newRow("Ctrl-C while the first files run") << int(SIGINT) << false;
    QTest::newRow("Ctrl-C after a file is done") << int(SIGINT) << true;
    QTest::newRow("SIGTERM after a file is done") << int(SIGTERM) << true;
    QTest::newRow("SIGHUP while the first files run") << int(SIGHUP) << false;
}

void TestCliBatch::interruptLeavesOnlyCompleteFiles()
{
    QFETCH(int, signal);
    QFETCH(bool, afterAFile);
    constexpr int kLong = 6;
    // Six files of 8 s at 44100 Hz, 352800 frames each, long enough for the signal to land
    // mid-batch.
    constexpr int kLongFrames = 8 * 44100;
    const QString out = path(QStringLiteral("out-stopped-%1-%2").arg(signal).arg(afterAFile));
    QStringList sources;
    for (int i = 0; i < kLong; ++i) {
        sources << path(QStringLiteral("long%1.wav").arg(i));
        // Written only once and reused by later rows.
        if (!QFileInfo::exists(sources.last()))
            QVERIFY(TestWave::write(sources.last().toStdString(), CliFiles::voice(kLongFrames, i), 44100));
    }
    CliProcess cli;
    cli.start(kEffect + QStringList{"--jobs", "2", "--output-dir", out} + sources);
    if (afterAFile)
        QVERIFY(cli.waitForOutput(" s in "));
    else
        QTRY_VERIFY_WITH_TIMEOUT(!CliFiles::names(out).filter(QRegularExpression("^\\.")).isEmpty(), 30000);
    ::kill(static_cast<pid_t>(cli.process.processId()), signal);
    // Stopped by the signal, as a shell reports it.
    QCOMPARE(cli.finish(), 128 + signal);

    // Whatever is in the folder is whole: no hidden partial file, every output as long as its source.
    const QStringList names = CliFiles::names(out);
    // No dot-prefixed leftover may survive the stop.
    QVERIFY2(names.filter(QRegularExpression("^\\.")).isEmpty(), qPrintable(names.join(' ')));
    // At least one file must have been cut short by the signal.
    QVERIFY(names.size() < kLong);
    for (const QString& name : names) {
        const std::string file = (out + "/" + name).toStdString();
        QCOMPARE(TestWave::read(file).size(), size_t(kLongFrames));
        unsigned riff = 0;
        unsigned data = 0;
        QVERIFY(TestWave::headerSizes(file, &riff, &data));
        // The header's data size must be two bytes per frame, 705600, matching the samples read.
        QCOMPARE(data, unsigned(2 * kLongFrames));
    }
    // Every file present was reported, and none was reported without its file.
    QCOMPARE(cli.out.count(" s in "), names.size());
    QVERIFY2(cli.out.contains(QStringLiteral("%1 files: %2 done, 0 failed, ").arg(kLong).arg(names.size())),
             qPrintable(cli.out));
    QVERIFY(cli.out.contains(" stopped"));
}

QTEST_GUILESS_MAIN(TestCliBatch)
#include "test_cli_batch.moc"
