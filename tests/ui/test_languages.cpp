// The two interface languages: every text of the main window, the options dialog and the WAVE file
// dialog is translated in English, and Qt's own buttons speak the interface's language.
#include "AppOptions.h"
#include "FakeCatalog.h"
#include "InterfaceSetup.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "WaveFileSelector.h"
#include "WindowTour.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Texts by where they are shown: "object:role".
using Texts = QMap<QString, QString>;

// Records every visible text of one top-level window under keys made of the prefix, the widget's
// object name and a role, e.g. "main/rad_orig_card:text". Because the keys name places rather than
// words, the Portuguese and English tours can be compared key by key. Texts that are empty are not
// stored, so a text that is empty in one language but not in the other changes the set of keys.
void collect(QWidget* window, const QString& prefix, Texts* texts)
{
    const auto add = [&](QObject* o, const char* role, const QString& text) {
        if (!text.isEmpty())
            texts->insert(prefix + o->objectName() + QLatin1Char(':') + QLatin1String(role), text);
    };
    add(window, "title", window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets that sit in another top-level window, such as a dialog parented to this one, are
        // left for that window's own pass. Unnamed widgets are skipped because their keys would
        // all read just prefix plus role and collide.
        if (w->window() != window || w->objectName().isEmpty())
            continue;
        add(w, "tip", w->toolTip());
        // What screen readers call it and say of it.
        add(w, "name", w->accessibleName());
        add(w, "description", w->accessibleDescription());
        // The casts are tried in order and only the first match adds its text, so each widget
        // gives at most one kind of visible text on top of its tip, name and description.
        if (auto* l = qobject_cast<QLabel*>(w))
            add(w, "text", l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(w, "text", b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(w, "text", g->title());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                add(w, qPrintable(QStringLiteral("item%1").arg(i)), c->itemText(i));
        else if (auto* t = qobject_cast<QTreeWidget*>(w)) {
            // Only the first column of the header and of each row is taken.
            add(w, "header", t->headerItem()->text(0));
            int row = 0;
            // The iterator walks all items depth first, children included, so the row numbers run
            // on across levels rather than restarting under each parent.
            for (QTreeWidgetItemIterator it(t); *it; ++it)
                add(w, qPrintable(QStringLiteral("row%1").arg(row++)), (*it)->text(0));
        }
    }
}

// Texts that are the same in both languages: names, numbers, symbols.
bool sameInBothLanguages(const QString& text)
{
    // Matched whole and exactly: " Bypass" counts only with its leading space, and "Volume" only
    // when it stands alone. Language names stay in their own language, and device names come from
    // the fake devices.
    static const QStringList names = {"Trevalin", "Time Pitch Shift", "Freq Pitch Shift", "Warp", "Schroeder",
                                      "Phase Vocoder", "SBB Modulation", "Cher", " Bypass", "Português",
                                      "English", "ALSA", "JACK", "system", "test", "Volume"};
    // Covers texts made only of digits, signs, spaces, the characters | % . : , and the unit Hz,
    // such as "22050 Hz", "+40%" or "-".
    static const QRegularExpression symbols(QStringLiteral("^([-+0-9 |%.:,]|Hz)*$"));
    // The version tooltip of the logo, e.g. "Trevalin 1.2.3".
    static const QRegularExpression nameAndVersion(QStringLiteral("^Trevalin [0-9]+\\.[0-9]+\\.[0-9]+$"));
    // Window titles that carry a run state, card names such as "... (hw:0,0)", and sample-size
    // texts containing "bit " are treated as the same in both languages.
    return names.contains(text) || symbols.match(text).hasMatch() || nameAndVersion.match(text).hasMatch() ||
           text.startsWith("Duplex: ") ||
           text.startsWith("Trevalin - ") || text.contains("(hw:") || text.contains("bit ");
}

}  // namespace

// Checks the language chosen at start-up, then tours the windows once in each language to compare
// their texts. It also opens Qt's own dialogs to see that their buttons follow the interface
// language.
class TestLanguages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startLanguage_data();
    void startLanguage();
    void englishTranslatesEveryText();
    void qtButtonsSpeakTheInterfaceLanguage_data();
    void qtButtonsSpeakTheInterfaceLanguage();

private:
    // Runs a first start in language and collects the texts of the three windows.
    Texts firstStart(int language);

    // Set up once in initTestCase and reused by both tours. After each run it also holds the
    // welcome text.
    WindowTour tour_;
};

void TestLanguages::initTestCase()
{
    // Redirects Qt's standard locations to test folders, so the tours do not touch the user's real
    // files.
    QStandardPaths::setTestModeEnabled(true);
    // One fake ALSA card and one JACK device named "system". Their names appear untranslated in
    // the windows, which is why "system" and "(hw:" are listed in sameInBothLanguages.
    tour_.alsa.devices = {fakeDevice("HDA Intel PCH: ALC3246 Analog (hw:0,0)", 2, 2, 2, {8000, 44100}, true, true)};
    tour_.jack.devices = {fakeDevice("system", 2, 2, 2, {44100})};
}

void TestLanguages::startLanguage_data()
{
    // The stored language is 0 in the first-start rows, meaning no choice has been saved yet.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("language");
    // A first start follows the system when it speaks English or Portuguese, else Portuguese.
    QTest::newRow("first start, English system") << 0 << "en_US" << 31;
    QTest::newRow("first start, Portuguese system") << 0 << "pt_PT" << 91;
    QTest::newRow("first start, Brazilian system") << 0 << "pt_BR" << 91;
    // A system language other than English or Portuguese gives the same result as a Portuguese
    // one.
    QTest::newRow("first start, German system") << 0 << "de_DE" << 91;
    // Afterwards the stored choice holds, whatever the system says.
    QTest::newRow("English kept") << 31 << "pt_PT" << 31;
    QTest::newRow("Portuguese kept") << 91 << "en_GB" << 91;
}

void TestLanguages::startLanguage()
{
    QFETCH(int, stored);
    QFETCH(QString, system);
    QFETCH(int, language);
    // A static function of the stored value and a locale, so no window is needed for these rows.
    QCOMPARE(InterfaceSetup::startLanguage(stored, QLocale(system)), language);
}

Texts TestLanguages::firstStart(int language)
{
    Texts texts;
    // Indexed by the tour's stop value, so this order has to follow the order of WindowTour::Stop.
    const char* const prefixes[] = {"options/", "main/", "file/"};
    const bool toured = tour_.run(language, [&texts, &prefixes](WindowTour::Stop stop, QWidget* w) {
        collect(w, QString::fromLatin1(prefixes[stop]), &texts);
    });
    // A window that never showed only warns here. The missing texts then make the key comparison
    // in englishTranslatesEveryText fail.
    if (!toured)
        qWarning("a window of the tour never showed");
    // The welcome message has no widget of its own, so it gets a key without a prefix.
    texts.insert("welcome", tour_.welcome);
    return texts;
}

void TestLanguages::englishTranslatesEveryText()
{
    const Texts portuguese = firstStart(MainWindow::Portuguese);
    const Texts english = firstStart(MainWindow::English);
    // Guards against a tour that collected almost nothing, which would make the comparisons below
    // pass trivially.
    QVERIFY(portuguese.size() > 100);
    // Equal key lists mean the same widgets show non-empty texts in both languages.
    QCOMPARE(english.keys(), portuguese.keys());

    QStringList untranslated;
    // A text is reported when the English value is identical to the Portuguese one and is not a
    // name or symbol. Every offender is listed on its own line in the failure message.
    for (auto it = portuguese.begin(); it != portuguese.end(); ++it)
        if (!sameInBothLanguages(it.value()) && english.value(it.key()) == it.value())
            untranslated << it.key() + QStringLiteral(" \"") + it.value() + QLatin1Char('"');
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));

    // A few texts read as they should, in both languages.
    QCOMPARE(portuguese.value("main/rad_orig_card:text"), QStringLiteral("Placa de som"));
    QCOMPARE(english.value("main/rad_orig_card:text"), QStringLiteral("Sound card"));
    QCOMPARE(english.value("options/okBtn:text"), QStringLiteral("Confirm"));
    QCOMPARE(english.value("file/pushButton_browsein:text"), QStringLiteral("Browse..."));
    QVERIFY(english.value("welcome").startsWith("Welcome to Trevalin."));
}

void TestLanguages::qtButtonsSpeakTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("fileButtons");
    QTest::addColumn<QStringList>("questionButtons");
    // The ampersands mark keyboard mnemonics, exactly as the button texts are read back.
    QTest::newRow("Portuguese") << int(MainWindow::Portuguese) << QStringList{"&Abrir", "Cancelar"}
                                << QStringList{"&Sim", "&Não"};
    QTest::newRow("English") << int(MainWindow::English) << QStringList{"&Open", "Cancel"}
                             << QStringList{"&Yes", "&No"};
}

// The standard open dialog of the WAVE file dialog, and the question of the language switch.
void TestLanguages::qtButtonsSpeakTheInterfaceLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, fileButtons);
    QFETCH(QStringList, questionButtons);
    // A throwaway settings folder for this test alone, removed when the function returns.
    QTemporaryDir configDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir.path());
    // Created before the window and kept alive to the end of the test.
    InterfaceSetup setup(language);
    MainWindow window(language);
    // The start-up message and the options dialog are not what this test looks at.
    window.optionsDialog()->setDeviceBackend({}, [](unsigned) -> std::unique_ptr<DeviceCatalog> { return {}; });
    SeenMessage welcome;
    answerMessageBox(&welcome);
    // Registered before the wait below, so the options dialog that follows the welcome box is
    // turned down as soon as it becomes modal.
    whenModal("AppOptions", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QTRY_COMPARE_WITH_TIMEOUT(welcome.count, 1, 10000);
    QTRY_VERIFY(!window.optionsDialog()->isVisible());

    // The banner's words are in the window's language too.
    const QImage banner = window.form().logoframe->palette().brush(QPalette::Window).textureImage();
    const QString bannerPath = language == MainWindow::English ? ":/image/logotipo_en.png" : ":/image/logotipo.png";
    // Both images are converted to one pixel format so that only the pixels are compared, not how
    // each image was stored.
    QCOMPARE(banner.convertToFormat(QImage::Format_ARGB32), QImage(bannerPath).convertToFormat(QImage::Format_ARGB32));

    QStringList seenFile;
    // The first modal QDialog is the WAVE file dialog. The handler for the standard open dialog
    // must be registered before Browse is clicked, because the click opens that dialog modally.
    // Its buttons are recorded, then it is rejected, and after that the WAVE dialog is rejected
    // too.
    whenModal("QDialog", [&](QWidget* w) {
        whenModal("QFileDialog", [&](QWidget* fd) {
            // Reads the buttons in the box's own order, which the data rows list as open, then
            // cancel.
            for (QAbstractButton* b : fd->findChild<QDialogButtonBox*>()->buttons())
                seenFile << b->text();
            static_cast<QDialog*>(fd)->reject();
        });
        w->findChild<QAbstractButton*>("pushButton_browsein")->click();
        static_cast<QDialog*>(w)->reject();
    });
    QString in;
    // Returns once the handler above has rejected the WAVE dialog.
    window.fileSelector()->selectWaveFiles(&window, &in, nullptr, QStringLiteral("x"));
    QCOMPARE(seenFile, fileButtons);

    QStringList seenQuestion;
    whenModal("QMessageBox", [&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        seenQuestion << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
        // Answering No leaves the language as it is.
        box->button(QMessageBox::No)->click();
    });
    // The switch goes to the other language, because choosing the language already in use asks
    // nothing.
    if (language == MainWindow::English)
        window.call_select_language_portuguese();
    else
        window.call_select_language_english();
    QCOMPARE(seenQuestion, questionButtons);
    QVERIFY(!window.restartRequested);

    // Lets the close go through without asking for confirmation.
    window.closeConfirmed = true;
    window.close();
}

QTEST_MAIN(TestLanguages)
#include "test_languages.moc"
