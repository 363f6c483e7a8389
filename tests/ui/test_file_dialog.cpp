// The audio file dialog: its form, the browse actions and the folder they start in.
#include "ModalAnswer.h"
#include "WaveFileSelector.h"
#include "fileDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>


class TestFileDialog : public QObject {
    Q_OBJECT

private slots:
    void form();
    void destinationOnly();
    void sourceBrowseAndCancel();
    void lastFolderIsShared();
    void filtersOfferEveryFormat();
    void destinationWithoutExtensionIsWave();
};

// The form from fileDialog: fixed 380 by 85 size, Portuguese captions, field geometry, caption
// font and colour.
void TestFileDialog::form()
{
    QDialog dialog;
    fileDialog ui;
    ui.setupUi(&dialog);
    QCOMPARE(dialog.objectName(), QString("fileDialog"));
    QCOMPARE(dialog.size(), QSize(380, 85));
    QCOMPARE(dialog.minimumSize(), QSize(380, 85));
    QCOMPARE(dialog.maximumSize(), QSize(380, 85));
    QCOMPARE(ui.volumeLabel_5->text(), QString("Ficheiro de origem"));
    QCOMPARE(ui.volumeLabel_6->text(), QString("Ficheiro de destino"));
    QCOMPARE(ui.pushButton_browsein->text(), QString("Procurar..."));
    QCOMPARE(ui.pushButton_ok->text(), QString("Ok"));
    QCOMPARE(ui.pushButton_cancel->text(), QString("Cancelar"));
    // Ok stays disabled until a file is chosen, and the source row is read-only, so a source comes
    // only from browsing.
    QVERIFY(!ui.pushButton_ok->isEnabled());
    QVERIFY(ui.lineEditIn->isReadOnly());
    // The captions name the file fields, for screen readers too.
    QCOMPARE(ui.volumeLabel_5->buddy(), static_cast<QWidget*>(ui.lineEditIn));
    QCOMPARE(ui.volumeLabel_6->buddy(), static_cast<QWidget*>(ui.lineEditOut));
    QCOMPARE(ui.lineEditIn->geometry(), QRect(140, 2, 151, 18));
    QCOMPARE(ui.lineEditOut->geometry(), QRect(140, 2, 151, 20));
    QCOMPARE(ui.volumeLabel_6->geometry(), QRect(5, 2, 125, 20));
    QCOMPARE(ui.pushButton_ok->geometry(), QRect(300, 8, 75, 23));
    QCOMPARE(ui.volumeLabel_5->font().family(), QString("Verdana"));
    QVERIFY(ui.volumeLabel_5->font().bold());
    QCOMPARE(ui.volumeLabel_5->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 127));
    QCOMPARE(ui.frame_2->minimumSize(), QSize(301, 33));

    // Cancel is wired to the dialog's reject, which the selector takes as no choice.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ui.pushButton_cancel->click();
    QCOMPARE(rejected.count(), 1);
}

void TestFileDialog::destinationOnly()
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath("out.wav");
    QWidget window;
    WaveFileSelector selector;
    QString output;
    bool checked = false;
    // whenModal runs the callback once the dialog opens, while selectWaveFiles is still waiting in
    // it.
    whenModal("QDialog", [&](QWidget* w) {
        auto* dialog = static_cast<QDialog*>(w);
        QCOMPARE(dialog->size(), QSize(380, 63));
        QCOMPARE(dialog->windowTitle(), QString("Trevalin - Ficheiro de destino"));
        QVERIFY(!dialog->findChild<QFrame*>("frameIn")->isVisible());
        QVERIFY(dialog->findChild<QFrame*>("frameOut")->isVisible());
        // The hidden source row reads "none" when no source is asked for.
        QCOMPARE(dialog->findChild<QLineEdit*>("lineEditIn")->text(), QString("none"));
        auto* ok = dialog->findChild<QPushButton*>("pushButton_ok");
        QVERIFY(!ok->isEnabled());
        // answerFileDialog gives the answer to the file browser the next browse click opens.
        answerFileDialog(chosen);
        dialog->findChild<QPushButton*>("pushButton_browseout")->click();
        // The destination row shows native separators, while the source row (checked in the next
        // test) shows the path as chosen.
        QCOMPARE(dialog->findChild<QLineEdit*>("lineEditOut")->text(), QDir::toNativeSeparators(chosen));
        QVERIFY(ok->isEnabled());
        checked = true;
        ok->click();
    });
    // Ok makes selectWaveFiles return true, output receive the path, and lastFolder become that
    // file's folder.
    QVERIFY(selector.selectWaveFiles(&window, nullptr, &output, "Ficheiro de destino"));
    QVERIFY(checked);
    QCOMPARE(output, chosen);
    QCOMPARE(selector.lastFolder, QFileInfo(chosen).absolutePath());
}

void TestFileDialog::sourceBrowseAndCancel()
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath("in.wav");
    // An empty file is enough for the source browse to accept the name.
    QFile f(chosen);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    QWidget window;
    WaveFileSelector selector;
    // "previous" shows that a browse overwrites the caller's string at once, before Ok.
    QString input = "previous";
    bool checked = false;
    whenModal("QDialog", [&](QWidget* w) {
        auto* dialog = static_cast<QDialog*>(w);
        QCOMPARE(dialog->height(), 63);
        QCOMPARE(dialog->windowTitle(), QString("Trevalin - Ficheiro de origem"));
        auto* ok = dialog->findChild<QPushButton*>("pushButton_ok");
        auto* row = dialog->findChild<QLineEdit*>("lineEditIn");
        auto* browse = dialog->findChild<QPushButton*>("pushButton_browsein");
        answerFileDialog(chosen);
        browse->click();
        QCOMPARE(row->text(), chosen);
        QVERIFY(ok->isEnabled());
        QCOMPARE(input, chosen);

        // A cancelled browse empties the row and disables "Ok" again.
        answerFileDialog(QString());
        browse->click();
        QCOMPARE(row->text(), QString());
        QVERIFY(!ok->isEnabled());
        QCOMPARE(input, QString());
        checked = true;
        dialog->findChild<QPushButton*>("pushButton_cancel")->click();
    });
    // Cancel makes selectWaveFiles return false, with input already emptied by the cancelled
    // browse.
    QVERIFY(!selector.selectWaveFiles(&window, &input, nullptr, "Ficheiro de origem"));
    QVERIFY(checked);
}

void TestFileDialog::lastFolderIsShared()
{
    // Two folders show that lastFolder follows each chosen file, whether source or destination.
    QTemporaryDir first, second;
    const QString source = first.filePath("voice.wav");
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    QWidget window;
    WaveFileSelector selector;
    QString input, output;
    QString startFolder = "unset";

    // Choose a source in the first folder; a destination browse then starts there.
    whenModal("QDialog", [&](QWidget* w) {
        answerFileDialog(source);
        w->findChild<QPushButton*>("pushButton_browsein")->click();
        w->findChild<QPushButton*>("pushButton_ok")->click();
    });
    QVERIFY(selector.selectWaveFiles(&window, &input, nullptr, "Ficheiro de origem"));
    QCOMPARE(selector.lastFolder, first.path());

    whenModal("QDialog", [&](QWidget* w) {
        // startFolder receives the folder the file browser opens in.
        answerFileDialog(second.filePath("new.wav"), &startFolder);
        w->findChild<QPushButton*>("pushButton_browseout")->click();
        w->findChild<QPushButton*>("pushButton_ok")->click();
    });
    QVERIFY(selector.selectWaveFiles(&window, nullptr, &output, "Ficheiro de destino"));
    // The destination browse opened where the source was found, and its own choice then moves
    // lastFolder.
    QCOMPARE(startFolder, first.path());
    QCOMPARE(selector.lastFolder, second.path());

    // A source name that does not exist leaves the folder as it was.
    whenModal("QDialog", [&](QWidget* w) {
        // An empty answer stands for a cancelled browse.
        answerFileDialog(QString(), &startFolder);
        w->findChild<QPushButton*>("pushButton_browsein")->click();
        w->findChild<QPushButton*>("pushButton_cancel")->click();
    });
    QVERIFY(!selector.selectWaveFiles(&window, &input, nullptr, "Ficheiro de origem"));
    // The cancelled browse opened in the second folder and left lastFolder there.
    QCOMPARE(startFolder, second.path());
    QCOMPARE(selector.lastFolder, second.path());
}

// The browse dialogs offer every format first and then each one; a destination's, only those written.
void TestFileDialog::filtersOfferEveryFormat()
{
    // The combined pattern list for reading: sixteen patterns, in the order the first filter must
    // show them.
    const QString readable = "*.wav *.flac *.mp3 *.ogg *.opus *.m4a *.aac *.webm *.mp4 *.mka *.mkv *.aif *.aiff *.caf "
                             "*.w64 *.rf64";
    const QString written = "*.wav *.flac *.mp3 *.ogg *.opus";
    // false covers the source browse, true the destination browse, each with a fresh selector and
    // window.
    for (const bool save : {false, true}) {
        QWidget window;
        WaveFileSelector selector;
        QString name;
        QStringList seen;
        QString title;
        whenModal("QDialog", [&](QWidget* w) {
            // The inner handler is set up inside the outer one so that it catches the QFileDialog
            // that the browse click opens.
            whenModal("QFileDialog", [&](QWidget* fd) {
                seen = static_cast<QFileDialog*>(fd)->nameFilters();
                title = fd->windowTitle();
                static_cast<QDialog*>(fd)->reject();
            });
            w->findChild<QPushButton*>(save ? "pushButton_browseout" : "pushButton_browsein")->click();
            // Rejecting the outer dialog lets selectWaveFiles return; its result is not checked
            // here.
            static_cast<QDialog*>(w)->reject();
        });
        selector.selectWaveFiles(&window, save ? nullptr : &name, save ? &name : nullptr, "x");
        QCOMPARE(title, QString::fromUtf8(save ? "Guardar ficheiro de áudio..." : "Abrir ficheiro de áudio..."));
        QCOMPARE(seen, WaveFileSelector::nameFilters(save));
        QVERIFY(!seen.isEmpty());
        // The first filter joins all patterns of its side under one caption.
        QCOMPARE(seen.first(), QString::fromUtf8("Ficheiros de áudio (%1)").arg(save ? written : readable));
        QVERIFY(seen.contains("WAVE (*.wav)"));
        QVERIFY(seen.contains("FLAC (*.flac)"));
        QVERIFY(seen.contains("Ogg Opus (*.ogg *.opus)"));
        // M4A/AAC is offered for reading only.
        QCOMPARE(seen.contains("M4A/AAC (*.m4a *.aac)"), !save);
        // 13 filters when opening, 5 when saving, the combined one included.
        QCOMPARE(seen.size(), save ? 5 : 13);
    }
}

// The destination's extension says its format; a name without one is written as WAVE.
void TestFileDialog::destinationWithoutExtensionIsWave()
{
    QTemporaryDir dir;
    const struct {
        const char* typed;
        const char* chosen;
    } cases[] = {{"voice", "voice.wav"}, {"voice.flac", "voice.flac"}, {"take.2", "take.2"}, {"v.MP3", "v.MP3"}};
    for (const auto& c : cases) {
        QWidget window;
        WaveFileSelector selector;
        QString output;
        whenModal("QDialog", [&](QWidget* w) {
            answerFileDialog(dir.filePath(c.typed));
            w->findChild<QPushButton*>("pushButton_browseout")->click();
            w->findChild<QPushButton*>("pushButton_ok")->click();
        });
        QVERIFY(selector.selectWaveFiles(&window, nullptr, &output, "Ficheiro de destino"));
        QCOMPARE(output, dir.filePath(c.chosen));
    }
    // An empty name stays empty instead of becoming ".wav".
    QCOMPARE(WaveFileSelector::withExtension(QString()), QString());
}

QTEST_MAIN(TestFileDialog)
#include "test_file_dialog.moc"
