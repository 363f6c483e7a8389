// trevalin-cli as a careless, hostile or unlucky user meets it: interrupted runs, full disks, the
// same file at both ends, planted links, repeated signals, closed pipes, two writers of one file,
// few descriptors. The user's files stay byte for byte, and no partial file is left under a name.
#include "CliFiles.h"
#include "CliProcess.h"
#include "TestWave.h"

#include <QDirIterator>
#include <QtTest>

#include <cmath>

namespace {

constexpr int kRate = 16000;
constexpr int kHeaderBytes = 44;

// The files the user had before the run, with their contents.
const char* const kUserFiles[] = {"tone.wav", "keep.wav", "victim.wav", "long.wav"};

quint32 le32(const QByteArray& bytes, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A WAVE file whose header's sizes say exactly what the file holds: written to its end.
bool isComplete(const QString& path)
{
    const QByteArray bytes = CliFiles::bytes(path);
    return bytes.size() >= kHeaderBytes && bytes.startsWith("RIFF") && le32(bytes, 4) == quint32(bytes.size() - 8) &&
           le32(bytes, 40) == quint32(bytes.size() - kHeaderBytes);
}

// Starts a run from a source that sends its first part and then stalls, as a slow pipe does, so
// that a signal or a second run meets it in the middle.
const QString kStalling = QStringLiteral("(head -c 200000 long.wav; sleep 4) | ");
// Waits until a run writes under a hidden name beside NAME.
const QString kWaitForPart = QStringLiteral(
    "for i in $(seq 100); do ls -a | grep -q '^\\.%1\\.part-' && break; sleep 0.1; done; ");

}  // namespace

class TestCliUserFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void usersFilesSurvive_data();
    void usersFilesSurvive();

private:
    std::vector<float> long_;
    std::vector<float> tone_;
};

void TestCliUserFiles::initTestCase()
{
    long_ = CliFiles::voice(kRate * 20, 1);
    tone_ = CliFiles::voice(kRate / 2, 2);
}

void TestCliUserFiles::usersFilesSurvive_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");  // on standard error, when not empty

    const QString waitKeep = kWaitForPart.arg("keep\\.wav");
    QTest::newRow("Ctrl-C over an existing file")
        << kStalling + "$CLI --quiet - keep.wav & " + waitKeep + "kill -INT $!; wait $!" << 130 << "";
    QTest::newRow("SIGTERM from a file source over an existing file")
        << "sox -n -r 16000 -b 16 big.wav synth 900 sine 200; "
           "$CLI --quiet --effect 'Phase Vocoder' big.wav keep.wav & " + waitKeep + "kill -TERM $!; wait $!"
        << 143 << "";
    QTest::newRow("disk full over an existing file") << "ulimit -f 100; $CLI --quiet long.wav keep.wav" << 1
                                                      << "File too large";
    QTest::newRow("same file through standard input") << "$CLI --quiet - tone.wav < tone.wav" << 1 << "are the same";
    QTest::newRow("same file through standard output") << "$CLI --quiet tone.wav - 1<>tone.wav" << 1
                                                        << "are the same";
    QTest::newRow("link planted at the lock's name")
        << "ln -s victim.wav .keep.wav.lock; $CLI --quiet tone.wav keep.wav; s=$?; rm .keep.wav.lock; exit $s" << 1
        << "Too many levels of symbolic links";
    QTest::newRow("timeout signals the run and then its group")
        << kStalling + "timeout 1 $CLI --quiet - keep.wav" << 124 << "";
    QTest::newRow("batch into a pipe that closes")
        << "cp tone.wav a.wav; cp tone.wav b.wav; cp tone.wav c.wav; "
           "$CLI --jobs 1 --output-dir out a.wav b.wav c.wav | head -1 > /dev/null"
        << 0 << "3 files: 3 done";
    QTest::newRow("file size limit in a batch")
        << "ulimit -f 100; $CLI --output-dir out long.wav tone.wav" << 1 << "File too large";
    QTest::newRow("two runs into one file")
        << kStalling + "$CLI --quiet - both.wav & " + kWaitForPart.arg("both\\.wav") +
               "$CLI --quiet tone.wav both.wav; second=$?; wait $!; first=$?; "
               "[ $first = 0 ] && [ -s both.wav ] && exit $second; exit 99"
        << 1 << "another run is writing this file";
    QTest::newRow("few descriptors for many jobs")
        << "ulimit -n 64; for i in $(seq 12); do cp tone.wav t$i.wav; done; "
           "$CLI --jobs 60 --output-dir out t*.wav"
        << 0 << "--jobs 60 lowered to";
    QTest::newRow("more jobs than the machine holds")
        << "$CLI --jobs 1024 --output-dir out tone.wav" << 0 << "--jobs 1024 lowered to";
    QTest::newRow("names that only differ in case are two files") << "$CLI --quiet tone.wav TONE.WAV" << 0 << "";
    QTest::newRow("a name that is no UTF-8") << "cp tone.wav $'\\xff.wav'; $CLI --quiet $'\\xff.wav' $'o\\xfe.wav' && "
                                                "[ -s $'o\\xfe.wav' ]"
                                             << 0 << "";
    QTest::newRow("-- ends the options") << "cp tone.wav ./-x.wav; $CLI --quiet -- -x.wav y.wav && [ -s y.wav ]" << 0
                                          << "";
}

void TestCliUserFiles::usersFilesSurvive()
{
    QFETCH(QString, script);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QHash<QString, QByteArray> before;
    for (const char* name : kUserFiles) {
        const QString path = dir.filePath(name);
        QVERIFY(TestWave::write(path.toStdString(), QByteArray(name) == "long.wav" ? long_ : tone_, kRate));
        before.insert(path, CliFiles::bytes(path));
    }
    CliProcess cli;
    cli.process.setWorkingDirectory(dir.path());
    QCOMPARE(cli.runShell(script, 60000), status);
    if (!said.isEmpty())
        QVERIFY2(cli.err.contains(said), qPrintable(cli.err));

    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(CliFiles::bytes(it.key()) == it.value(), qPrintable(it.key()));
    QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = files.fileName();
        QVERIFY2(!name.startsWith('.'), qPrintable(path + " is left behind"));
        if (!before.contains(path))
            QVERIFY2(isComplete(path), qPrintable(path + " is not a complete WAVE file"));
    }
}

QTEST_GUILESS_MAIN(TestCliUserFiles)
#include "test_cli_user_files.moc"
