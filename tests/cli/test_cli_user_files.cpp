// trevalin-cli as a careless, hostile or unlucky user meets it: interrupted runs, full disks, the
// same file at both ends, planted links, repeated signals, closed pipes, two writers of one file,
// few descriptors, process limits, protected files and folders, other users' files, long and
// non-UTF-8 names. Every run ends on its own; the user's files stay byte for byte, and no partial
// file is left under a name.
#include "CliFiles.h"
#include "CliProcess.h"
#include "TestWave.h"

#include <QDirIterator>
#include <QtTest>

#include <cmath>

#include <unistd.h>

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

// The unprivileged user the folder and its files belong to, and another one; `user` runs a command
// as the first, with no settings file and its temporary files in tmp/.
constexpr uid_t kUser = 4242;
const QString kAsUser = QStringLiteral(
    "mkdir -p tmp; chown 4242:4242 tmp; "
    "user() { setpriv --reuid=4242 --regid=4242 --clear-groups env HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent "
    "TMPDIR=$PWD/tmp \"$@\"; }; ");
// The program, held for two seconds on entering rename, when the complete output gets its name.
const QString kSlowRename = QStringLiteral(
    "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 "
    "-e inject=rename,renameat,renameat2:delay_enter=2000000 ");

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
    // A pipe whose reader has already gone, as after `| head -1`, whatever the timing.
    QTest::newRow("batch into a pipe that closes")
        << "cp tone.wav a.wav; cp tone.wav b.wav; cp tone.wav c.wav; mkfifo gone; exec 3<>gone 4>gone 3<&-; "
           "$CLI --jobs 1 --output-dir out a.wav b.wav c.wav >&4; s=$?; exec 4>&-; rm gone; exit $s"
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

    // Limits: file runs need no thread of their own, so a process limit that leaves no room for
    // one takes nothing from them; a batch then processes its files one after another.
    QTest::newRow("no thread under the process limit")
        << kAsUser + "user bash -c 'ulimit -u 1 && exec \"$0\" --quiet long.wav new.wav' $CLI && [ -s new.wav ]" << 0
        << "";
    QTest::newRow("no thread for any file of a batch")
        << kAsUser + "user bash -c 'ulimit -u 1 && exec \"$0\" --jobs 3 --output-dir out tone.wav long.wav' $CLI && "
                     "[ -s out/tone.wav ] && [ -s out/long.wav ]"
        << 0 << "";
    QTest::newRow("many jobs under a memory limit")
        << kAsUser + "user bash -c 'ulimit -v 100000 && exec \"$0\" --jobs 8 --output-dir out tone.wav long.wav "
                     "keep.wav victim.wav'  $CLI; s=$?; [ $s = 0 ] || [ $s = 1 ] && exit 0; exit $s"
        << 0 << "";

    // Waits that another user could make endless end with a signal or do not begin.
    QTest::newRow("a FIFO at the lock's name")
        << kAsUser + "mkfifo .keep.wav.lock; user $CLI --quiet tone.wav keep.wav; s=$?; rm .keep.wav.lock; exit $s"
        << 1 << ".keep.wav.lock: not a regular file";
    QTest::newRow("a FIFO as the source")
        << kAsUser + "mkfifo in.wav; user $CLI --quiet in.wav out.wav; s=$?; rm in.wav; exit $s" << 1
        << "not a regular file";
    QTest::newRow("SIGTERM as a pipe run names its output")
        << kAsUser + kSlowRename + "setpriv --reuid=4242 --regid=4242 --clear-groups $CLI --quiet - new.wav "
                                   "< tone.wav & "
                                   "for i in $(seq 100); do cli=$(pgrep -P $!) && break; sleep 0.1; done; "
                                   "for i in $(seq 100); do [ \"$(stat -c %s .new.wav.part-* 2>/dev/null)\" = "
                                   "$(stat -c %s tone.wav) ] && break; sleep 0.1; done; "
                                   "kill -TERM $cli; wait $!; s=$?; [ $s = 143 ] && [ ! -e new.wav ] && exit 0; exit $s"
        << 0 << "";

    // What the user protected stays protected; what the system allows is done.
    QTest::newRow("a write-protected file")
        << kAsUser + "chmod 444 keep.wav; user $CLI --quiet tone.wav keep.wav; s=$?; chmod 644 keep.wav; exit $s" << 1
        << "keep.wav: Permission denied";
    QTest::newRow("a write-protected file from a pipe")
        << kAsUser + "chmod 444 keep.wav; user $CLI --quiet - keep.wav < tone.wav; s=$?; chmod 644 keep.wav; exit $s"
        << 1 << "keep.wav: Permission denied";
    QTest::newRow("a writable file in a read-only folder")
        << kAsUser + "mkdir ro; cp tone.wav ro/x.wav; chown -R 4242:4242 ro; chmod 555 ro; "
                     "user $CLI --quiet long.wav ro/x.wav; s=$?; chmod 755 ro; "
                     "[ $(stat -c %s ro/x.wav) = $(stat -c %s long.wav) ] && exit $s; exit 99"
        << 0 << "";
    QTest::newRow("a new file in a read-only folder")
        << kAsUser + "mkdir ro; chown 4242 ro; chmod 555 ro; user $CLI --quiet tone.wav ro/x.wav; s=$?; chmod 755 ro; "
                     "exit $s"
        << 1 << "ro: Permission denied";
    QTest::newRow("names near the length limit")
        << kAsUser + "n=$(printf 'n%.0s' $(seq 246)).wav; cp tone.wav $n; chown 4242 $n; "
                     "c=$(printf '\\xe5\\xa3\\xb0%.0s' $(seq 80)).wav; "
                     "user $CLI --quiet long.wav $n && user $CLI --quiet tone.wav $c && "
                     "[ $(stat -c %s $n) = $(stat -c %s long.wav) ] && [ -s $c ]"
        << 0 << "";
    QTest::newRow("another user's world-writable file in a sticky folder")
        << kAsUser + "mkdir -m 1777 shared; cp tone.wav shared/o.wav; chown 65534:65534 shared/o.wav; "
                     "chmod 666 shared/o.wav; user $CLI --quiet long.wav shared/o.wav && "
                     "[ $(stat -c %u:%s shared/o.wav) = 65534:$(stat -c %s long.wav) ]"
        << 0 << "";
    QTest::newRow("another user's stale lock in a sticky folder")
        << kAsUser + "mkdir -m 1777 shared; touch shared/.s.wav.lock; chown 65534 shared/.s.wav.lock; "
                     "chmod 600 shared/.s.wav.lock; user $CLI --quiet tone.wav shared/s.wav; s=$?; "
                     "rm shared/.s.wav.lock; [ ! -e shared/s.wav ] && exit $s; exit 99"
        << 1 << "shared/.s.wav.lock: Permission denied";
    QTest::newRow("a file with another hard link")
        << kAsUser + "cp tone.wav a.wav; chown 4242 a.wav; ln a.wav b.wav; user $CLI --quiet long.wav a.wav && cmp a.wav b.wav && "
                     "[ $(stat -c %h:%s a.wav) = 2:$(stat -c %s long.wav) ]"
        << 0 << "";
    QTest::newRow("a file with extended attributes")
        << kAsUser + "cp tone.wav x.wav; chown 4242 x.wav; setfattr -n user.note -v kept x.wav; "
                     "user $CLI --quiet long.wav x.wav && [ \"$(getfattr --only-values -n user.note x.wav)\" = kept ] && "
                     "[ $(stat -c %s x.wav) = $(stat -c %s long.wav) ]"
        << 0 << "";

    // What is said, and with which status.
    QTest::newRow("a batch of one file") << "$CLI --output-dir out tone.wav | grep -q '^1 file: 1 done, 0 failed;'"
                                         << 0 << "";
    QTest::newRow("a closed standard input") << "$CLI --quiet - o.wav <&-" << 1 << "standard input is closed";
    QTest::newRow("a closed standard output") << "$CLI --quiet tone.wav - >&-" << 1 << "standard output is closed";

    // Settings and names as the user's editor and file system have them.
    QTest::newRow("a preset that starts with a byte-order mark")
        << kAsUser + "printf '\\xef\\xbb\\xbf[Preset]\\nstrength=10\\n' > tmp/p.ini; "
                     "user $CLI --preset tmp/p.ini --print-preset > tmp/out; s=$?; grep -q '^strength=10$' tmp/out || "
                     "s=99; rm tmp/p.ini tmp/out; exit $s"
        << 0 << "";
    QTest::newRow("settings that start with a byte-order mark")
        << "mkdir -p \"cfg/Kestrun Research/Trevalin\"; "
           "printf '\\xef\\xbb\\xbf[Audio]\\nBufferSize=256\\n' > \"cfg/Kestrun Research/Trevalin/Config.ini\"; "
           "XDG_CONFIG_HOME=$PWD/cfg $CLI --print-preset > /dev/null 2> err; s=$?; [ -s err ] && s=99; "
           "rm -r cfg err; exit $s"
        << 0 << "";
    QTest::newRow("a folder and a preset whose names are no UTF-8")
        << kAsUser + "printf '[Preset]\\nstrength=10\\n' > tmp/$'rob\\xf4.ini'; "
                     "user $CLI --preset tmp/$'rob\\xf4.ini' --quiet --output-dir $'d\\xe9' tone.wav; s=$?; "
                     "rm tmp/$'rob\\xf4.ini'; [ -s $'d\\xe9/tone.wav' ] && [ ! -e d ] && [ $(ls -A $'d\\xe9') = tone.wav ] && "
                     "rm -r $'d\\xe9' && exit $s; exit 99"
        << 0 << "";
    QTest::newRow("a name that is no UTF-8 in a batch's error line")
        << "mkdir $'o\\xe9'; cp tone.wav $'o\\xe9/tone.wav'; $CLI --output-dir $'o\\xe9' tone.wav 2> err; s=$?; "
           "grep -qaF $'o\\xe9/tone.wav exists' err || s=99; rm -r err $'o\\xe9'; exit $s"
        << 1 << "";
    QTest::newRow("no sound server asked when no card is used")
        << "XDG_RUNTIME_DIR=$PWD strace -f -qq -o .trace -e trace=connect sh -c "
           "'\"$0\" --print-preset > /dev/null && \"$0\" --quiet tone.wav a.wav && "
           "\"$0\" - b.wav < tone.wav && \"$0\" --output-dir out tone.wav' $CLI; s=$?; "
           "grep -q pipewire .trace && s=99; rm .trace; exit $s"
        << 0 << "";
}

void TestCliUserFiles::usersFilesSurvive()
{
    QFETCH(QString, script);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QHash<QString, QByteArray> before;
    // The folder and the files are the unprivileged user's, as they are in a home folder.
    QCOMPARE(::chown(QFile::encodeName(dir.path()).constData(), kUser, kUser), 0);
    for (const char* name : kUserFiles) {
        const QString path = dir.filePath(name);
        QVERIFY(TestWave::write(path.toStdString(), QByteArray(name) == "long.wav" ? long_ : tone_, kRate));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kUser, kUser), 0);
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
